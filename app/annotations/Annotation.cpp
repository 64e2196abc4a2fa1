#include "annotations/Annotation.h"

Annotation::Annotation(QObject* parent) : QObject(parent) {}
