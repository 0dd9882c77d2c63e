#pragma once

#include "common/tabela.h"
#include "store/row.h"
#include "wire/fdtables.h"

#include <QString>

#include <optional>

namespace fv::remote {

class ClientModule;

// What shapes a download besides the table and its argument.
struct DownloadContext {
    QString segmentosVendedor; // "1", "2" as the seller definition builds it
    QString loginCredencial;
};

struct TableStatement {
    QString sql;
    bool generalDatabase = false;
};

// A value inside a statement for the company's MySQL server: quoted, with
// quotes doubled and backslashes escaped, so no value can change the statement.
QString mysqlLiteral(const QString &value);

// The statement that downloads a table: what a seller may see of it.
TableStatement tableStatement(Tabela tabela, const QString &argument, const DownloadContext &context);

// Sends the statement and returns the single dataset the server answers with.
// Errors are thrown (RemoteError): the caller writes nothing when it fails.
// A caller that needs few rows caps them (the settings' cap holds anyway).
store::RowSet getTabela(ClientModule &module, Tabela tabela, const QString &argument, const DownloadContext &context,
                        std::optional<qsizetype> maximumRows = std::nullopt);
// The same answer left encoded, for writers that take its rows one at a time.
wire::FdTableRows getTabelaRows(ClientModule &module, Tabela tabela, const QString &argument,
                                const DownloadContext &context);

} // namespace fv::remote
