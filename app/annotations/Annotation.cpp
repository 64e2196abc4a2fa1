#include "annotations/Annotation.h"

#include <QDebug>
#include <QFile>

#include "annotations/AnnotationFile.h"

Annotation::Annotation(QObject* parent) : Annotation(TYPE_ANNOTATION, parent) {}

Annotation::Annotation(Type type, QObject* parent)
    : QObject(parent), m_timeString(timeStringOf(0)), m_type(type) {}

QString Annotation::timeStringOf(qint64 ms) {
    const QChar zero(QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3.%4")
        .arg(ms / 3600000, 2, 10, zero)
        .arg((ms % 3600000) / 60000, 2, 10, zero)
        .arg((ms % 60000) / 1000, 2, 10, zero)
        .arg(ms % 1000, 3, 10, zero);
}

QString Annotation::oneLine(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

QString Annotation::plainText() const {
    return oneLine(m_text);
}

QString Annotation::printedText() const {
    return m_text;
}

void Annotation::setText(const QString& text) {
    const bool changed = text != m_text;
    m_text = text;
    m_text.remove(QLatin1Char(']'));
    if (changed) {
        Q_EMIT textChanged();
    }
}

void Annotation::storeText(const QString& text) {
    m_text = text;
    Q_EMIT textChanged();
}

void Annotation::setRawTime(qint64 ms) {
    if (ms == m_rawTime) {
        return;
    }
    m_rawTime = ms;
    updateTime();
}

void Annotation::setTimeShift(qint64 ms) {
    if (ms == m_timeShift) {
        return;
    }
    m_timeShift = ms;
    updateTime();
}

void Annotation::updateTime() {
    m_timeValue = m_rawTime + m_timeShift;
    m_timeString = timeStringOf(m_timeValue);
    Q_EMIT timeStringChanged();
    Q_EMIT timeValueChanged();
}

void Annotation::setSystem(bool system) {
    if (system != m_system) {
        m_system = system;
        Q_EMIT systemChanged();
    }
}

void Annotation::setProtocol(bool protocol) {
    if (protocol != m_protocol) {
        m_protocol = protocol;
        Q_EMIT protocolChanged();
    }
}

void Annotation::setCustom(bool custom) {
    if (custom != m_custom) {
        m_custom = custom;
        Q_EMIT customChanged();
    }
}

void Annotation::setHidden(bool hidden) {
    if (hidden != m_hidden) {
        m_hidden = hidden;
        Q_EMIT hiddenChanged();
    }
}

void Annotation::setColor(const QColor& color) {
    if (color != m_color) {
        m_color = color;
        Q_EMIT colorChanged();
    }
}

void Annotation::setFile(QFile* file) {
    m_file = file;
}

void Annotation::setTimeText(const QString& timeText) {
    m_timeText = timeText;
}

void Annotation::editText(const QString& text) {
    if (!m_custom) {
        qDebug() << "Only custom annotation may be edited!";
        return;
    }
    if (text == m_text) {
        return;
    }
    m_text = text;
    m_text.remove(QLatin1Char(']'));
    const QString error = saveEdit();
    if (error.isEmpty()) {
        Q_EMIT textChanged();
        return;
    }
    qCritical().noquote() << error;
    Q_EMIT saveFileFailed(m_file != nullptr ? m_file->fileName() : QString(), error);
}

QString Annotation::saveEdit() {
    if (m_file == nullptr) {
        return QStringLiteral("File is nullptr");
    }
    if (!m_file->open(QIODevice::ReadWrite)) {
        return QStringLiteral("Unable to open file");
    }
    const bool edited = AnnotationFile::editText(*m_file, *this);
    m_file->close();
    return edited ? QString() : QStringLiteral("xml_parser_annotation_edit failed");
}

bool Annotation::remove() {
    if (!m_custom) {
        qDebug() << "Only custom annotation may be removed!";
        return true;
    }
    if (m_file == nullptr || !m_file->open(QIODevice::ReadWrite)) {
        qDebug() << "Unable to open file!";
        return false;
    }
    const bool removed = AnnotationFile::remove(*m_file, *this);
    m_file->close();
    if (!removed) {
        qCritical() << "Unable to remove the annotation from" << m_file->fileName();
    }
    return removed;
}
