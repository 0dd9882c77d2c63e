#pragma once

#include <QByteArray>
#include <QtEndian>

#include <cstring>

namespace fv::wire {

// Little-endian integers at any alignment, as the binary storage writes them.
template <typename T>
T readLE(const char *at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return qFromLittleEndian(value);
}

template <typename T>
void appendLE(QByteArray &out, T value)
{
    value = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&value), sizeof(T));
}

} // namespace fv::wire
