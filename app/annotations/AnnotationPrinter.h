#pragma once

#include <QList>
#include <QString>

class Annotation;

// Prints the annotation list as an HTML table (time, text, protocol flag) on
// an A4 PDF. Stateless; needs a QGuiApplication (fonts) and runs on its
// thread. The entries are read, not owned.
class AnnotationPrinter {
public:
    // The table for `entries` in list order; every entry's text is escaped,
    // so markup prints as visible characters.
    static QString html(const QList<Annotation*>& entries);
    // Writes the PDF to `path`; an unwritable path gives no file and no
    // report.
    void print(const QString& path, const QList<Annotation*>& entries);
};
