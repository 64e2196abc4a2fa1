/*
 * Turns the source list into slider marks, one per pixel column. Every change of interest
 * (arranged, relevant dataChanged, width, from, to, source) goes through scheduleLayOut(), which
 * queues at most one layOut() per turn of the event loop. layOut() sorts each visible entry within
 * [from, to] into a column, keeping that column's earliest entry and a count of its entries, and
 * resets the model only when the marks differ from the ones shown. markNear(), timeNear(),
 * timeAt() and toolTipAt() read the marks laid out last and the current width and range.
 */
#include "annotations/AnnotationMarks.h"

#include <cmath>

#include "annotations/Annotation.h"
#include "timetext/TimeText.h"

namespace {

// Limits for firstWords(): at most this many words, then this many UTF-16 units.
constexpr int kTipWords = 8;
constexpr int kTipCharacters = 60;

} // namespace

bool AnnotationMarks::Mark::operator==(const Mark& other) const {
    // Every field is compared so that layOut() can skip the reset when nothing visible changed.
    return x == other.x && color == other.color && time == other.time && words == other.words &&
           entries == other.entries;
}

AnnotationMarks::AnnotationMarks(QObject* parent) : QAbstractListModel(parent) {}

int AnnotationMarks::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant AnnotationMarks::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) {
        return QVariant();
    }
    const Mark& mark = m_marks.at(static_cast<size_t>(index.row()));
    switch (role) {
    case XRole:
        return mark.x;
    case ColorRole:
        return mark.color;
    case TimeValueRole:
        return mark.time;
    case EntriesRole:
        return mark.entries;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> AnnotationMarks::roleNames() const {
    return {
        {XRole, "x"}, {ColorRole, "color"}, {TimeValueRole, "timeValue"}, {EntriesRole, "entries"}};
}

void AnnotationMarks::setSource(AnnotationListModel* source) {
    if (source == m_source) {
        return;
    }
    if (m_source != nullptr) {
        // Drops every connection from the old source to this object, the destroyed handler
        // included.
        disconnect(m_source, nullptr, this, nullptr);
    }
    m_source = source;
    if (m_source != nullptr) {
        // Once per change of the rows, not once per step of it.
        connect(m_source, &AnnotationListModel::arranged, this, &AnnotationMarks::scheduleLayOut);
        connect(m_source, &QAbstractItemModel::dataChanged, this, &AnnotationMarks::onDataChanged);
        // The list's entries are gone by then: the marks empty at once, since
        // they may not name an entry that no longer exists.
        connect(m_source, &QObject::destroyed, this, [this]() {
            m_source = nullptr;
            layOut();
        });
    }
    Q_EMIT sourceChanged();
    // Scheduled even for a null source, so the marks empty.
    scheduleLayOut();
}

void AnnotationMarks::setWidth(qreal width) {
    if (qFuzzyCompare(width, m_width)) {
        return;
    }
    m_width = width;
    Q_EMIT widthChanged();
    scheduleLayOut();
}

void AnnotationMarks::setFrom(qreal from) {
    if (qFuzzyCompare(from, m_from)) {
        return;
    }
    m_from = from;
    Q_EMIT fromChanged();
    scheduleLayOut();
}

void AnnotationMarks::setTo(qreal to) {
    if (qFuzzyCompare(to, m_to)) {
        return;
    }
    m_to = to;
    Q_EMIT toChanged();
    scheduleLayOut();
}

void AnnotationMarks::onDataChanged(const QModelIndex&, const QModelIndex&,
                                    const QVector<int>& roles) {
    // The phrase being spoken changes nothing on the slider; a moved,
    // recoloured, hidden or edited entry does.
    if (roles.isEmpty() || roles.contains(AnnotationListModel::TimeValueRole) ||
        roles.contains(AnnotationListModel::ColorRole) ||
        roles.contains(AnnotationListModel::HiddenRole) ||
        roles.contains(AnnotationListModel::PlainTextRole)) {
        // An empty role list means any role may have changed.
        scheduleLayOut();
    }
}

void AnnotationMarks::scheduleLayOut() {
    // The flag is cleared at the start of layOut(), so a change arriving after that schedules a
    // new layout.
    if (m_layOutScheduled) {
        return;
    }
    m_layOutScheduled = true;
    QMetaObject::invokeMethod(this, &AnnotationMarks::layOut, Qt::QueuedConnection);
}

void AnnotationMarks::layOut() {
    m_layOutScheduled = false;
    std::vector<Mark> marks;
    // A width below one pixel gives no columns and so no marks.
    const int columns = static_cast<int>(std::floor(m_width));
    const double span = m_to - m_from;
    if (m_source != nullptr && columns > 0 && span > 0) {
        // The entry of each pixel column, and how many the column holds.
        std::vector<const Annotation*> earliest(static_cast<size_t>(columns) + 1, nullptr);
        std::vector<int> entries(static_cast<size_t>(columns) + 1, 0);
        for (const Annotation* entry : m_source->entries()) {
            const double time = static_cast<double>(entry->timeValue());
            // The range is inclusive at both ends.
            if (entry->hidden() || time < m_from || time > m_to) {
                continue;
            }
            const auto x = static_cast<size_t>(std::lround((time - m_from) / span * columns));
            const Annotation*& first = earliest[x];
            // On equal times, the entry seen first in row order stays.
            if (first == nullptr || entry->timeValue() < first->timeValue()) {
                first = entry;
            }
            ++entries[x];
        }
        // Pushed in rising x, so marks are ordered left to right.
        for (size_t x = 0; x < earliest.size(); ++x) {
            if (const Annotation* first = earliest[x]) {
                marks.push_back({static_cast<int>(x), first->color(), first->timeValue(),
                                 firstWords(first->plainText()), entries[x]});
            }
        }
    }
    // A change that moves no mark leaves the slider's items alone.
    if (marks == m_marks) {
        return;
    }
    const int before = count();
    // A full reset: marks are built anew, not matched row by row.
    beginResetModel();
    m_marks.swap(marks);
    endResetModel();
    if (count() != before) {
        Q_EMIT countChanged();
    }
}

int AnnotationMarks::markNear(qreal x, qreal reach) const {
    int nearest = -1;
    qreal distance = reach;
    // Few enough (one per pixel at most) to look at each.
    for (size_t i = 0; i < m_marks.size(); ++i) {
        const qreal d = std::abs(m_marks[i].x - x);
        // Inclusive, and on equal distance the later mark wins. Example: marks at 10 and 14, x 12,
        // reach 3: both are 2 away, so the mark at 14 is returned. A negative reach finds nothing.
        if (d <= distance) {
            nearest = static_cast<int>(i);
            distance = d;
        }
    }
    return nearest;
}

qreal AnnotationMarks::timeNear(qreal x, qreal reach) const {
    const int near = markNear(x, reach);
    return near < 0 ? -1 : static_cast<qreal>(m_marks.at(static_cast<size_t>(near)).time);
}

qint64 AnnotationMarks::timeAt(qreal x) const {
    // A zero width or an empty range maps every x to `from`.
    if (m_width <= 0 || m_to <= m_from) {
        return static_cast<qint64>(m_from);
    }
    // x is clamped to the groove. Example: width 200, range 0 to 60000, x 50 gives 0.25, so 15000
    // ms.
    const qreal fraction = qBound<qreal>(0, x / m_width, 1);
    return static_cast<qint64>(std::llround(m_from + fraction * (m_to - m_from)));
}

QString AnnotationMarks::toolTipAt(qreal x, qreal reach) const {
    const int near = markNear(x, reach);
    if (near < 0) {
        return TimeText::clock(timeAt(x));
    }
    const Mark& mark = m_marks.at(static_cast<size_t>(near));
    QString tip = TimeText::clock(mark.time) + QLatin1Char(' ') + mark.words;
    if (mark.entries > 1) {
        // Counts the column's other entries. Example: three entries give " (+2)".
        tip += QStringLiteral(" (+%1)").arg(mark.entries - 1);
    }
    return tip;
}

QString AnnotationMarks::firstWords(const QString& text) {
    // simplified() collapses all whitespace; empty text gives no words and an empty result.
    const QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString result = words.mid(0, kTipWords).join(QLatin1Char(' '));
    bool cut = words.size() > kTipWords;
    // The character limit counts UTF-16 units, so a surrogate pair counts as two.
    if (result.size() > kTipCharacters) {
        result.truncate(kTipCharacters);
        // Not in the middle of a surrogate pair.
        if (result.at(result.size() - 1).isHighSurrogate()) {
            result.chop(1);
        }
        cut = true;
    }
    return cut ? result + QChar(0x2026) : result;
}
