#pragma once

#include <QString>

#include <ostream>

// Readable GoogleTest failure output for Qt's text type.
inline std::ostream &operator<<(std::ostream &out, const QString &text)
{
    return out << '"' << text.toStdString() << '"';
}
