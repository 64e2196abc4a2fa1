#include "annotations/AnnotationFile.h"

#include <QDebug>
#include <QDomDocument>
#include <QFile>
#include <QSaveFile>

#include "annotations/Annotation.h"
#include "timetext/TimeText.h"

namespace {

const QString kRoot = QStringLiteral("ArrayOfAnnotation");
const QString kAnnotation = QStringLiteral("Annotation");
const QString kTime = QStringLiteral("Time");
const QString kText = QStringLiteral("Text");
const QString kSystem = QStringLiteral("System");
const QString kProtocol = QStringLiteral("Protocol");

bool readBoolean(const QString& text) {
    if (text == QLatin1String("true")) {
        return true;
    }
    if (text != QLatin1String("false")) {
        qWarning() << "Unknown value:" << text;
    }
    return false;
}

QString booleanText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The first Annotation element, in document order, whose Time is `timeText`.
QDomElement findByTimeText(const QDomDocument& document, const QString& timeText) {
    const QDomNodeList elements = document.elementsByTagName(kAnnotation);
    for (int i = 0; i < elements.size(); ++i) {
        const QDomElement element = elements.at(i).toElement();
        if (element.attribute(kTime) == timeText) {
            return element;
        }
    }
    return QDomElement();
}

} // namespace

bool AnnotationFile::check(const QIODevice& device, Access access) {
    if (!device.isOpen()) {
        qCritical() << "File is not opened!";
        return false;
    }
    if (access != Access::Read && !device.isWritable()) {
        qCritical() << "File is not writable!";
        return false;
    }
    if (access != Access::Write && !device.isReadable()) {
        qCritical() << "File is not readable!";
        return false;
    }
    return true;
}

bool AnnotationFile::load(QIODevice& device, Access access, QDomDocument& document) {
    if (!check(device, access)) {
        return false;
    }
    QString message;
    if (!document.setContent(&device, false, &message)) {
        qCritical().noquote() << message;
        return false;
    }
    return true;
}

bool AnnotationFile::save(QFileDevice& device, const QDomDocument& document) {
    QSaveFile target(device.fileName());
    // Where no temporary file can be made beside it (a directory the user may
    // not write to), the file is written in place as before.
    target.setDirectWriteFallback(true);
    // Unbuffered, so that a short write (a full disk, a file size limit) shows
    // in write()'s count: Qt reports it as no error, and commit() would put
    // the truncated file in place.
    if (!target.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        qCritical() << "Unable to write file:" << device.fileName() << target.errorString();
        return false;
    }
    const QByteArray content = document.toString(1).toUtf8();
    if (target.write(content) != content.size()) {
        // Without commit() the temporary file is removed and the file stays.
        target.cancelWriting();
        qCritical() << "Unable to write file:" << device.fileName() << "short write";
        return false;
    }
    if (!target.commit()) {
        qCritical() << "Unable to write file:" << device.fileName() << target.errorString();
        return false;
    }
    return true;
}

bool AnnotationFile::read(QIODevice& device, QList<Annotation*>& entries) {
    QDomDocument document;
    if (!load(device, Access::Read, document)) {
        return false;
    }
    QFile* file = qobject_cast<QFile*>(&device);
    const QDomNodeList elements = document.elementsByTagName(kAnnotation);
    for (int i = 0; i < elements.size(); ++i) {
        const QDomElement element = elements.at(i).toElement();
        auto* entry = new Annotation;
        const QString timeText = element.attribute(kTime);
        entry->setRawTime(TimeText::durationMs(timeText));
        entry->setTimeText(timeText);
        for (QDomElement child = element.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement()) {
            if (child.tagName() == kText) {
                entry->setText(child.text());
            } else if (child.tagName() == kProtocol) {
                entry->setProtocol(readBoolean(child.text()));
            } else if (child.tagName() == kSystem) {
                entry->setSystem(readBoolean(child.text()));
            }
        }
        entry->setFile(file);
        entries.append(entry);
    }
    return true;
}

bool AnnotationFile::create(QFileDevice& device) {
    if (!check(device, Access::Write)) {
        return false;
    }
    QDomDocument document;
    document.appendChild(document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
    QDomElement root = document.createElement(kRoot);
    root.setAttribute(QStringLiteral("xmlns:xsd"),
                      QStringLiteral("http://www.w3.org/2001/XMLSchema"));
    root.setAttribute(QStringLiteral("xmlns:xsi"),
                      QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    document.appendChild(root);
    return save(device, document);
}

bool AnnotationFile::append(QFileDevice& device, const Annotation& entry) {
    QDomDocument document;
    if (!load(device, Access::ReadWrite, document)) {
        return false;
    }
    QDomElement element = document.createElement(kAnnotation);
    element.setAttribute(kTime, entry.timeText());
    QDomElement text = document.createElement(kText);
    text.appendChild(document.createCDATASection(entry.text()));
    element.appendChild(text);
    QDomElement system = document.createElement(kSystem);
    system.appendChild(document.createTextNode(booleanText(entry.system())));
    element.appendChild(system);
    QDomElement protocol = document.createElement(kProtocol);
    protocol.appendChild(document.createTextNode(booleanText(entry.protocol())));
    element.appendChild(protocol);
    QDomElement root = document.documentElement();
    if (root.tagName() == kRoot) {
        root.appendChild(element);
    }
    return save(device, document);
}

bool AnnotationFile::editText(QFileDevice& device, const Annotation& entry) {
    QDomDocument document;
    if (!load(device, Access::ReadWrite, document)) {
        return false;
    }
    const QDomElement match = findByTimeText(document, entry.timeText());
    QDomElement text = match.firstChildElement(kText);
    const QDomNode old = text.firstChild();
    if (!old.isNull()) {
        text.replaceChild(document.createCDATASection(entry.text()), old);
    }
    return save(device, document);
}

bool AnnotationFile::remove(QFileDevice& device, const Annotation& entry) {
    QDomDocument document;
    if (!load(device, Access::ReadWrite, document)) {
        return false;
    }
    const QDomElement match = findByTimeText(document, entry.timeText());
    QDomElement root = document.documentElement();
    if (!match.isNull() && root.tagName() == kRoot && match.parentNode() == root) {
        root.removeChild(match);
    }
    return save(device, document);
}
