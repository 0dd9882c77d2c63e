/*
 * Runs one reading SQL statement on the local database and prints its rows as JSON. The statement
 * is inspected before it is run, and the connection is switched to query-only before the
 * execution, so writing is barred at two levels. Errors go to context.err with exit code 1, a
 * wrong argument count gives 2.
 */
#include "ctl/querycommand.h"

#include "ctl/rowsetjson.h"
#include "store/database.h"
#include "store/localdatabase.h"
#include "store/programpaths.h"
#include "store/sqlerror.h"
#include "store/statementshape.h"

#include <QTextStream>

namespace fv::ctl {

int queryDatabase(const CommandContext &context, const QStringList &args)
{
    if (args.size() != 1) {
        context.err << "Uso: fvctl db query \"SELECT ...\"" << Qt::endl;
        return 2;
    }
    const QString file = store::ProgramPaths::resolve(context.settings).databaseFile();
    auto opened = store::Database::open({file, store::databaseKey(context.settings)});
    if (!opened) {
        context.err << opened.error() << Qt::endl;
        return 1;
    }
    // db refers to the object held by opened, which therefore has to stay alive until the end of
    // the function.
    store::Database &db = *opened.value();
    const QString &sql = args.first();
    const store::StatementShape shape = store::inspectStatement(db, sql);
    if (!shape.valid) {
        context.err << "Instrução inválida: " << (shape.error.isEmpty() ? QStringLiteral("vazia") : shape.error)
                    << Qt::endl;
        return 1;
    }
    static const QStringList reading = {QStringLiteral("SELECT"), QStringLiteral("WITH"), QStringLiteral("VALUES")};
    if (!shape.single || !shape.readOnly || !reading.contains(shape.keyword)) {
        context.err << "Só é aceita uma única instrução de leitura (SELECT)." << Qt::endl;
        return 1;
    }
    try {
        db.execute(u"PRAGMA query_only = ON"); // nothing the statement calls can write either
        context.out << rowSetJson(db.query(sql)) << Qt::endl;
        return 0;
    } catch (const store::SqlError &error) {
        context.err << error.what() << Qt::endl;
        return 1;
    }
}

} // namespace fv::ctl
