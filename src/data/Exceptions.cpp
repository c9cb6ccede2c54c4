#include "Exceptions.h"

Exception::Exception(QString message)
    : message_(std::move(message)), utf8_(message_.toStdString()) {}
