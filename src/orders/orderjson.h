#pragma once

#include "store/row.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace fv::wire {
class JsonWriter;
}
namespace fv::store {
class Database;
}

namespace fv::orders {

// A column whose declared type has no JSON form.
class UnknownColumnType : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One row as the application server receives it: an object with a member
// per column, named in lower case, the value in the form the column's
// declared type calls for (texts as strings, integers and floats as numbers,
// currency as "0.00##", dates "YYYY-MM-DD", times "hh:nn:ss", date-times
// "yyyy-mm-dd hh:nn:ss", booleans, blobs in Base64, NULL as null).
// Throws UnknownColumnType for any other type.
void writeRow(wire::JsonWriter &out, const store::Row &row);
// The rows as an array; nothing at all (null) when there are none.
void writeRows(wire::JsonWriter &out, const store::RowSet &rows);

// An order's tables in those forms, each null when it has no rows.
struct OrderJson {
    QByteArray movim;      // one object
    QByteArray cliente;    // the order's customer (cp), one object
    QByteArray movimmater; // items and services, an array
    QByteArray movimdupls; // installments, an array
    bool operator==(const OrderJson &) const = default;
};
OrderJson orderJson(store::Database &db, const QString &xref, bool dataSnapText);

} // namespace fv::orders
