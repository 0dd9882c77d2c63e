#pragma once

#include "store/row.h"

#include <QByteArray>
#include <QJsonObject>

class QTextStream;

namespace fv::ctl {

// {"columns":[...],"rows":[[...],...]}: numbers stay numbers, texts texts,
// NULL null, blobs base64.
QByteArray rowSetJson(const store::RowSet &rows);

// The text of rowSetJson written row by row, as a statement steps, so that
// no more than one row is held.
class RowSetJsonWriter {
public:
    RowSetJsonWriter(QTextStream &out, const QStringList &columns);
    void write(const QVariantList &values);
    void finish(); // closes the text; a writer left unfinished leaves it cut

private:
    QTextStream &m_out;
    bool m_first = true;
};

// One row as an object of its columns, values as above.
QJsonObject rowObject(const store::Row &row);

} // namespace fv::ctl
