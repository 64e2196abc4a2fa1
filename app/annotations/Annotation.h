#pragma once

#include <QColor>
#include <QObject>
#include <QString>

class QFile;

// One entry of the annotation list: a note at a moment of the recording, read
// from an annotation file or added by the user. Transcript entries derive from
// it. Lives on the user-interface thread; the manager owns it and the file it
// points to.
class Annotation : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE editText NOTIFY textChanged)
    Q_PROPERTY(QString timeString READ timeString NOTIFY timeStringChanged)
    Q_PROPERTY(qint64 timeValue READ timeValue NOTIFY timeValueChanged)
    Q_PROPERTY(bool system READ system NOTIFY systemChanged)
    Q_PROPERTY(bool protocol READ protocol NOTIFY protocolChanged)
    Q_PROPERTY(bool custom READ custom NOTIFY customChanged)
    Q_PROPERTY(Type type READ type NOTIFY typeChanged)
    Q_PROPERTY(QColor color READ color NOTIFY colorChanged)
    Q_PROPERTY(bool hidden READ hidden NOTIFY hiddenChanged)

public:
    enum Type { TYPE_UNKNOWN = 0, TYPE_ANNOTATION = 1, TYPE_TRANSCRIPT = 2 };
    Q_ENUM(Type)

    explicit Annotation(QObject* parent = nullptr);

    // The time text "HH:MM:SS.mmm" of a time in ms; hours are not wrapped.
    static QString timeStringOf(qint64 ms);

    QString text() const { return m_text; }
    QString timeString() const { return m_timeString; }
    qint64 timeValue() const { return m_timeValue; }
    qint64 rawTime() const { return m_rawTime; }
    qint64 timeShift() const { return m_timeShift; }
    bool system() const { return m_system; }
    bool protocol() const { return m_protocol; }
    bool custom() const { return m_custom; }
    QString timeText() const { return m_timeText; }
    Type type() const { return m_type; }
    QColor color() const { return m_color; }
    bool hidden() const { return m_hidden; }
    QFile* file() const { return m_file; }

    // The text on one line without the program's own markup, for searching
    // and listing outside the window.
    virtual QString plainText() const;
    // The text with the program's markup but with the file's texts as they
    // are (not escaped for the list row); what the PDF export prints.
    virtual QString printedText() const;

    // Stores the text without its "]" characters (they would end the CDATA
    // section the file keeps it in); emits textChanged() unless `text` equals
    // the stored text.
    void setText(const QString& text);
    // Both recompute the time value and time string on a change and emit
    // timeStringChanged() then timeValueChanged().
    void setRawTime(qint64 ms);
    void setTimeShift(qint64 ms);
    // Each emits its signal only on a change.
    void setSystem(bool system);
    void setProtocol(bool protocol);
    void setCustom(bool custom);
    void setHidden(bool hidden);
    void setColor(const QColor& color);
    // No signal. The file is not owned.
    void setFile(QFile* file);
    void setTimeText(const QString& timeText);

public Q_SLOTS:
    // Custom entries only: stores the text ("]" removed) and rewrites the
    // entry's element in its file. A failed save is logged and reported
    // through saveFileFailed; the new text stays in memory either way.
    void editText(const QString& text);
    // Custom entries only: removes the entry's element from its file. False
    // when the file could not be opened or rewritten, so that it still holds
    // the entry; true otherwise (also for entries that no file holds as
    // editable). The object itself stays; the manager deletes it.
    bool remove();

Q_SIGNALS:
    void textChanged();
    void timeStringChanged();
    void timeValueChanged();
    void systemChanged();
    void protocolChanged();
    void customChanged();
    // Declared for QML; the type never changes.
    void typeChanged();
    void colorChanged();
    void hiddenChanged();
    void saveFileFailed(const QString& fileName, const QString& errorText);

protected:
    Annotation(Type type, QObject* parent);
    // `text` with every line break as a space.
    static QString oneLine(QString text);
    // Stores a text built by a derived class as it is and emits textChanged().
    void storeText(const QString& text);

private:
    void updateTime();
    QString saveEdit();

    QString m_text;
    QString m_timeString;
    qint64 m_timeValue = 0;
    qint64 m_rawTime = 0;
    bool m_system = false;
    bool m_protocol = false;
    bool m_custom = false;
    QString m_timeText;
    qint64 m_timeShift = 0;
    Type m_type = TYPE_ANNOTATION;
    QColor m_color;
    bool m_hidden = false;
    QFile* m_file = nullptr;
};
