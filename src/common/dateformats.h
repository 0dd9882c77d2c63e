#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace fv {

// The program shows its own dates as dd/MM/yyyy whatever the system locale says.
inline constexpr auto kDisplayDateFormat = "dd/MM/yyyy";

// Text forms the local tables store.
QString toDatabaseDate(const QDate &date);          // YYYY-MM-DD
QString toDatabaseDateTime(const QDateTime &moment); // YYYY-MM-DD HH:MM:SS
// A downloaded value as a table stores it: a date-time in the text form above,
// anything else as its text.
QString toDatabaseText(const QVariant &value);
QString toDisplayDate(const QDate &date);

// The text forms read back; invalid when the text is not in the form. Written
// by hand: QDate::fromString with a format is far too slow for bulk rows.
QDate fromDatabaseDate(QStringView text);
// The order tables' C-prefixed copies of a date: days since 1899-12-30, the
// time of day as the fraction.
double toDateNumber(const QDateTime &moment);
QDateTime fromDateNumber(double days);         // YYYY-MM-DD (a longer text: its first 10 characters)
QTime fromDatabaseTime(QStringView text);         // HH:MM:SS
// YYYY-MM-DD HH:MM:SS, or a date alone at midnight. Qt::UTC is the cheap choice
// for a wall-clock time that belongs to no zone: local time asks the system's zone.
QDateTime fromDatabaseDateTime(QStringView text, Qt::TimeSpec spec = Qt::LocalTime);

} // namespace fv
