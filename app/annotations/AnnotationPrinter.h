#pragma once

#include <QList>
#include <QObject>
#include <QString>

// Writes the annotation list to a PDF file. (Interface placeholder.)
class AnnotationPrinter {
public:
    void print(const QString&, const QList<QObject*>&) {}
};
