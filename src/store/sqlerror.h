#pragma once

#include <QString>

#include <stdexcept>

namespace fv::store {

// An unexpected failure of the SQLite engine; it carries the engine's code and text.
class SqlError : public std::runtime_error {
public:
    SqlError(int code, const QString &message)
        : std::runtime_error(message.toStdString()), m_code(code)
    {
    }
    int code() const { return m_code; }

private:
    int m_code;
};

} // namespace fv::store
