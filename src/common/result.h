/*
 * Carries either a value or a failure message as a function's return value. The constructors from
 * a value and from Failure are implicit, so a function returns either one directly, and the caller
 * tests ok() before reading it.
 */
#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace fv {

// An expected failure travels as a value carrying the user-facing message.
struct Failure {
    QString message;
};

template <typename T>
class Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Failure failure) : m_failure(std::move(failure.message)) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    // Needs ok(): the optional is dereferenced without a check.
    const T &value() const & { return *m_value; }
    T &value() & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    const T *operator->() const { return &*m_value; }
    T *operator->() { return &*m_value; }
    const QString &error() const { return m_failure; }

private:
    std::optional<T> m_value;
    QString m_failure;
};

// With no value to hold, a flag tells the outcome, and a default-constructed result is a success.
template <>
class Result<void> {
public:
    Result() = default;
    Result(Failure failure) : m_ok(false), m_failure(std::move(failure.message)) {}

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const QString &error() const { return m_failure; }

private:
    bool m_ok = true;
    QString m_failure;
};

} // namespace fv
