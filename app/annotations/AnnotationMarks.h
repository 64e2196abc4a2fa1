#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QPointer>

#include <vector>

#include "annotations/AnnotationListModel.h"

// The entries of the annotation list as marks along the seek slider: one mark
// per pixel column that holds at least one visible entry, in the colour of the
// earliest entry there. However many entries the list holds, the slider gets
// at most one mark per pixel of its groove, so ten thousand statements cost no
// more to draw than a few hundred.
//
// The marks follow the list: its changes of rows (once per change, on
// arranged), and of the times, colours and hidden flags of its entries. They
// are laid out again when the groove's width or the time range changes. The
// lay-out is deferred to the event loop: any number of changes in one turn of
// it cost one lay-out (one model reset, if a mark moved), made when control
// returns to the loop; until then the marks and their queries are the
// previous ones.
//
// Coordinates are pixels from the groove's start (the time `from`) to its end
// (`width`, the time `to`); entries outside the range get no mark.
//
// Thread: the user-interface thread only. The list is not owned; the marks
// empty when it goes.
class AnnotationMarks : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(AnnotationListModel* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(qreal from READ from WRITE setFrom NOTIFY fromChanged)
    Q_PROPERTY(qreal to READ to WRITE setTo NOTIFY toChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // Role names (QML): x (the pixel column), color, timeValue (ms of the
    // earliest entry in the column, what a click jumps to) and entries (how
    // many entries the column holds).
    enum Role {
        XRole = Qt::UserRole + 1,
        ColorRole,
        TimeValueRole,
        EntriesRole,
    };
    Q_ENUM(Role)

    explicit AnnotationMarks(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    AnnotationListModel* source() const { return m_source; }
    void setSource(AnnotationListModel* source);
    qreal width() const { return m_width; }
    void setWidth(qreal width);
    qreal from() const { return m_from; }
    void setFrom(qreal from);
    qreal to() const { return m_to; }
    void setTo(qreal to);
    int count() const { return static_cast<int>(m_marks.size()); }

    // The mark nearest to pixel `x` within `reach` pixels; -1 when none is.
    Q_INVOKABLE int markNear(qreal x, qreal reach) const;
    // The time (ms) of the mark nearest to `x` within `reach`; -1 when none is.
    Q_INVOKABLE qreal timeNear(qreal x, qreal reach) const;
    // The time (ms) at pixel `x`, within the range.
    Q_INVOKABLE qint64 timeAt(qreal x) const;
    // What the slider's tooltip says with the pointer at pixel `x`: the time
    // and the first words of the entry of the mark within `reach`, or else the
    // time under the pointer ("HH:MM:SS").
    Q_INVOKABLE QString toolTipAt(qreal x, qreal reach) const;

    // A note's first words for the tooltip: at most eight words and sixty
    // characters of its one-line text, "…" when cut.
    static QString firstWords(const QString& text);

Q_SIGNALS:
    void sourceChanged();
    void widthChanged();
    void fromChanged();
    void toChanged();
    void countChanged();

private:
    struct Mark {
        int x;
        QColor color;
        qint64 time;
        // The earliest entry's first words, taken when laid out: the entry
        // itself may go before the marks hear of it.
        QString words;
        int entries;

        bool operator==(const Mark& other) const;
    };

    // Asks for a lay-out in the next turn of the event loop, once.
    void scheduleLayOut();
    void layOut();
    void onDataChanged(const QModelIndex& first, const QModelIndex& last,
                       const QVector<int>& roles);

    QPointer<AnnotationListModel> m_source;
    qreal m_width = 0;
    qreal m_from = 0;
    qreal m_to = 0;
    std::vector<Mark> m_marks;
    bool m_layOutScheduled = false;
};
