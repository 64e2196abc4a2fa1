#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include <memory>

class QFile;
class Transcript;

// One entry of the annotation list: a note at a moment of the recording, read
// from an annotation file or added by the user, or a statement of a
// transcript file (type TYPE_TRANSCRIPT), which it then holds.
//
// Plain data: it reads and writes no file and signals nothing. The list model
// (AnnotationListModel) owns it; the manager (Annotations) is the one that
// changes it, and the model tells the views. Not thread-safe; lives on the
// user-interface thread.
class Annotation {
    Q_GADGET

public:
    enum Type { TYPE_UNKNOWN = 0, TYPE_ANNOTATION = 1, TYPE_TRANSCRIPT = 2 };
    Q_ENUM(Type)

    // A note.
    Annotation();
    // A transcript entry holding `statement`.
    explicit Annotation(std::unique_ptr<Transcript> statement);
    ~Annotation();
    Annotation(const Annotation&) = delete;
    Annotation& operator=(const Annotation&) = delete;

    // A note's text, or a statement's rich text with the phrase being spoken
    // highlighted.
    QString text() const;
    // The text on one line without the program's own markup, for searching
    // and listing outside the window.
    QString plainText() const;
    // plainText() folded as the search compares it (TextMatcher::fold),
    // made once and kept until the text changes.
    const QString& searchText() const;
    // The text as rich text, as the list row shows it but without a
    // highlight: a note escaped with its line breaks kept, a statement's
    // speaker line and phrases. What the PDF export prints.
    QString printedText() const;
    // The time value as "HH:MM:SS.mmm"; hours are not wrapped.
    QString timeString() const;
    // Raw time + time shift: the position shown, jumped to, sorted by and
    // compared for duplicates.
    qint64 timeValue() const { return m_rawTime + m_timeShift; }
    // The time the file holds.
    qint64 rawTime() const { return m_rawTime; }
    qint64 timeShift() const { return m_timeShift; }
    bool system() const { return m_system; }
    bool protocol() const { return m_protocol; }
    // An entry of the user's own (editable) file.
    bool custom() const { return m_custom; }
    // The Time attribute exactly as the file writes it; edits and removals
    // find the entry's element by it.
    QString timeText() const { return m_timeText; }
    // The file's time could not be read: the entry is listed at 0.
    bool timeUnreadable() const { return m_timeUnreadable; }
    Type type() const { return m_statement ? TYPE_TRANSCRIPT : TYPE_ANNOTATION; }
    // What the entry is, as listings name it: "transcript", "protocol" (a
    // note marked for the protocol) or "annotation".
    QString kind() const;
    QColor color() const { return m_color; }
    // The entry's file is switched off in the filter dialog.
    bool hidden() const { return m_hidden; }
    // The file the entry came from; the manager owns it.
    QFile* file() const { return m_file; }
    QString fileName() const;
    // The statement of a transcript entry; null for a note.
    Transcript* statement() { return m_statement.get(); }
    const Transcript* statement() const { return m_statement.get(); }

    // A note's text. False when `text` equals the stored text, which then
    // stays as it is.
    bool setText(const QString& text);
    void setRawTime(qint64 ms) { m_rawTime = ms; }
    void setTimeShift(qint64 ms) { m_timeShift = ms; }
    void setSystem(bool system) { m_system = system; }
    void setProtocol(bool protocol) { m_protocol = protocol; }
    void setCustom(bool custom) { m_custom = custom; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    void setColor(const QColor& color) { m_color = color; }
    // Not owned.
    void setFile(QFile* file) { m_file = file; }
    void setTimeText(const QString& timeText) { m_timeText = timeText; }
    void setTimeUnreadable(bool unreadable) { m_timeUnreadable = unreadable; }

private:
    QString m_text;
    mutable QString m_searchText;
    mutable bool m_searchTextMade = false;
    qint64 m_rawTime = 0;
    bool m_system = false;
    bool m_protocol = false;
    bool m_custom = false;
    QString m_timeText;
    bool m_timeUnreadable = false;
    qint64 m_timeShift = 0;
    QColor m_color;
    bool m_hidden = false;
    QFile* m_file = nullptr;
    std::unique_ptr<Transcript> m_statement;
};
