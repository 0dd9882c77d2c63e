/*
 * Runs one SQL statement against the program's database and prints its rows as JSON. The arguments
 * become a request of text and time limit; the text is inspected under a guard that stays in force
 * while the accepted statement is compiled and stepped, each row going out as it is read. Exit
 * status 2 means the arguments were refused, 1 that opening, inspection or execution failed, 0
 * that the whole row set was written.
 */
#include "ctl/querycommand.h"

#include "common/logcategories.h"
#include "ctl/rowsetjson.h"
#include "store/database.h"
#include "store/localdatabase.h"
#include "store/programpaths.h"
#include "store/sqlerror.h"
#include "store/statement.h"
#include "store/statementshape.h"

#include <QTextStream>

#include <chrono>
#include <optional>

namespace fv::ctl {

namespace {

constexpr std::chrono::milliseconds kDefaultTimeLimit{5000};

struct QueryRequest {
    QString sql;
    std::chrono::milliseconds timeLimit = kDefaultTimeLimit;
};

std::optional<QueryRequest> parseQuery(QStringList args, QTextStream &err)
{
    QueryRequest request;
    if (const qsizetype at = args.indexOf(QStringLiteral("--timeout")); at >= 0) {
        bool ok = false;
        const double seconds = args.value(at + 1).toDouble(&ok);
        // A missing value reads as an empty string and fails the conversion. The negated
        // comparison also refuses NaN, and the ceiling is one day, 86400 s.
        if (!ok || !(seconds > 0) || seconds > 24 * 3600) {
            err << "Tempo limite inválido: " << args.value(at + 1) << " (segundos, maior que zero)" << Qt::endl;
            return std::nullopt;
        }
        // Rounded to the nearest millisecond: 0.0126 s is 12.6, plus 0.5 makes 13.1, cut to 13.
        request.timeLimit = std::chrono::milliseconds(qint64(seconds * 1000 + 0.5));
        // With the option and its value taken out, only the SQL may remain, so the option can
        // stand on either side of it.
        args.remove(at, 2);
    }
    if (args.size() != 1) {
        err << "Uso: fvctl db query [--timeout SEGUNDOS] \"SELECT ...\"" << Qt::endl;
        return std::nullopt;
    }
    request.sql = args.first();
    return request;
}

QString shownSeconds(std::chrono::milliseconds limit)
{
    // 5000 ms is shown as 5 and 1500 ms as 1.5.
    return QString::number(double(limit.count()) / 1000, 'g', 6);
}

} // namespace

int queryDatabase(const CommandContext &context, const QStringList &args)
{
    const std::optional<QueryRequest> request = parseQuery(args, context.err);
    if (!request)
        return 2;
    const QString file = store::ProgramPaths::resolve(context.settings).databaseFile();
    auto opened = store::Database::open({file, store::databaseKey(context.settings)});
    if (!opened) {
        context.err << opened.error() << Qt::endl;
        return 1;
    }
    store::Database &db = *opened.value();
    db.execute(u"PRAGMA query_only = ON"); // nothing the statement calls can write either

    // The text is judged, and compiled, under the guard: a cipher pragma acts
    // as soon as it is compiled, so none may ever reach the keyed connection.
    store::StatementGuard guard(db, store::StatementAccess::reading(), request->timeLimit);
    const store::StatementShape shape = store::inspectStatement(guard, request->sql);
    if (shape.verdict == store::StatementShape::Verdict::Invalid) {
        context.err << "Instrução inválida: " << (shape.error.isEmpty() ? QStringLiteral("vazia") : shape.error)
                    << Qt::endl;
        return 1;
    }
    if (!shape.accepted()) {
        qCWarning(lcCtl).noquote() << "db query: statement refused:" << shape.error;
        context.err << "Só é aceita uma única instrução de leitura (SELECT)." << Qt::endl;
        return 1;
    }
    try {
        store::Statement statement(db.handle(), request->sql);
        // The column names are written here, so a statement that fails at its first step has
        // already left the head of the JSON in the output.
        RowSetJsonWriter rows(context.out, statement.columns()->names());
        while (statement.step())
            rows.write(statement.values());
        rows.finish();
        context.out << Qt::endl;
        return 0;
    } catch (const store::SqlError &error) {
        context.out << Qt::endl; // what was written stays cut, and the exit status says so
        // An interruption arrives as an SqlError like any other failure; the guard is what tells
        // them apart.
        if (guard.timedOut())
            context.err << "A instrução passou do tempo limite de " << shownSeconds(request->timeLimit)
                        << " s e foi interrompida (--timeout SEGUNDOS muda o limite)." << Qt::endl;
        else
            context.err << error.what() << Qt::endl;
        return 1;
    }
}

} // namespace fv::ctl
