#pragma once

#include <QObject>

// One entry of the annotation list. (Interface placeholder: the entry's data
// and operations come with the annotation files.)
class Annotation : public QObject {
    Q_OBJECT

public:
    enum Type { TYPE_UNKNOWN = 0, TYPE_ANNOTATION = 1, TYPE_TRANSCRIPT = 2 };
    Q_ENUM(Type)

    explicit Annotation(QObject* parent = nullptr);
};
