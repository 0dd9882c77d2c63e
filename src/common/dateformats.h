#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace fv {

// The program shows its own dates as dd/MM/yyyy whatever the system locale says.
inline constexpr auto kDisplayDateFormat = "dd/MM/yyyy";

// Text forms the local tables store.
QString toDatabaseDate(const QDate &date);          // YYYY-MM-DD
QString toDatabaseDateTime(const QDateTime &moment); // YYYY-MM-DD HH:MM:SS
QString toDisplayDate(const QDate &date);

} // namespace fv
