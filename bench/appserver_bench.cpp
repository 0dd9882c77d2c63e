// The reference server builds the answer to "_CLIENTES" over the large demo
// company: the server-side time and the answer's size, next to the time the
// same SELECT takes alone.
#include "demodata.h"
#include "remotemethods.h"
#include "restservice.h"
#include "serverdatabase.h"
#include "wire/builtincredentials.h"
#include "wire/fdreader.h"
#include "wire/payload.h"
#include "wire/rowsetconversion.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

using namespace fv;
using namespace fv::appserver;

namespace {

// Builds the SELECT whose cost the whole benchmark compares. The seller code is used twice: once
// for the states the seller covers and once for the segments the seller works in, so a customer
// must match on both to be listed.
QString customersStatement(const QString &seller)
{
    QStringList columns;
    // Each name gets the prefix cp., so "uf" becomes "cp.uf" in the select list. The order here is
    // the column order of the answer.
    for (const char *column :
         {"codigo", "nome", "apelido", "cliente", "ativo", "TipoPessoa", "tipologr", "logradouro", "logrnumero",
          "logrcomplemento", "endereco", "bairro", "municipio", "cidade", "cep", "uf", "fone1", "fone2", "fax", "cel",
          "cnpj", "cgf", "im", "email", "www", "vendedor", "grupo", "itinerario", "tabela", "formapgto",
          "CondicaoPagamento", "limitecredito", "debitopendente", "saldoatual", "datacadastro", "contato", "desconto",
          "tp_cliente", "portador", "Categoria", "SuspensaoIPI", "IsencaoPisCofins", "CodigoPalm", "ReterISS",
          "CliSuframa", "CPSimplesNacional", "CondicaoEspecial", "DHUA"})
        columns.append(QStringLiteral("cp.") + QLatin1String(column));
    // Passing both texts to one arg call replaces %1 and %2 in a single pass, and %2 is filled at
    // both of its places. With seller 002 both subqueries read vendedor = '002'.
    return QStringLiteral("SELECT %1 FROM cp WHERE cp.uf IN (Select uf from vendedoruf where vendedor = '%2' ) and "
                          "Disponivel_FV = 'Sim' and cp.Codigo in (select Cliente from cpsegmentos where ID_Segmento in "
                          "( SELECT ID_Segmento from vendedorsegmento where vendedor = '%2' ))")
        .arg(columns.join(QStringLiteral(", ")), seller);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // Declared before the databases, so it is destroyed after them and the directory is removed
    // only once they are gone.
    QTemporaryDir dir;
    const QString file = dir.filePath("empresa.db");
    QElapsedTimer clock;
    clock.start();
    {
        // The block ends this seeding handle before the file is opened again below. The elapsed
        // time is read after the block, so it includes letting go of the handle.
        auto database = ServerDatabase::open(file, true).value();
        if (const Result<void> seeded = seedDatabase(*database, Scale::Large); !seeded)
            qFatal("%s", qPrintable(seeded.error()));
    }
    out << QString("large demo company seeded in %1 ms").arg(clock.elapsed()) << Qt::endl;

    // The registry, the session store and the service are built on top of one another in this
    // order. Keep it: locals are destroyed in reverse, so the service goes first and the database
    // last.
    auto database = ServerDatabase::open(file).value();
    MethodRegistry methods;
    registerRemoteMethods(methods, *database, wire::ListLayout::Newer);
    SessionStore sessions(60'000);
    const wire::Credentials credentials{wire::builtin::dataSnapUser, wire::builtin::dataSnapPassword};
    const RestService service(methods, sessions, credentials, 1 << 20);

    const QString statement = customersStatement(QStringLiteral("002"));
    // Both minimums start at the largest value, so the first run always replaces them. Keeping the
    // best of three runs leaves out delays from a cold cache or a busy machine.
    qint64 selectOnly = std::numeric_limits<qint64>::max();
    qint64 answerTime = std::numeric_limits<qint64>::max();
    qsizetype rows = 0;
    qsizetype bytes = 0;
    for (int run = 0; run < 3; ++run) {
        clock.restart();
        {
            // The inner block gives up the company handle before the service is asked for its
            // answer, so the two measurements do not overlap. The row set is a temporary, so
            // freeing it also counts in the SELECT's time.
            auto locked = database->company();
            rows = locked.db.query(statement).size();
        }
        selectOnly = std::min(selectOnly, clock.elapsed());

        // The request is built before the clock restarts, so its cost stays out of the answer's
        // time. It carries the same credentials the service was given.
        const wire::HttpRequest request =
            wire::buildRequest({"TdmLookUps", "GetTabela", wire::Verb::Get, {statement, false}}, credentials);
        clock.restart();
        // The service is called directly as a function, with no socket between, so the figure
        // holds no network time.
        const HttpReply reply = service.handle({request.method, request.path, {}, request.headers, {}});
        answerTime = std::min(answerTime, clock.elapsed());
        // Anything but 200 ends the program, so a quick refusal can never be reported as a fast
        // answer.
        if (reply.status != 200)
            qFatal("GetTabela failed: %s", reply.body.constData());
        bytes = reply.body.size();
    }
    out << QString("_CLIENTES for seller 002: %1 rows; answer built in %2 ms, %3 bytes (%4 MB)")
               .arg(rows)
               .arg(answerTime)
               .arg(bytes)
               .arg(bytes / 1e6, 0, 'f', 1)
        << Qt::endl;
    // Both times are whole milliseconds; the casts keep the fraction, so 1000 over 400 gives 2.5
    // and not 2.
    out << QString("the SELECT alone: %1 ms; answer / SELECT: %2").arg(selectOnly).arg(double(answerTime) / double(selectOnly), 0, 'f', 1)
        << Qt::endl;

    // Where the time goes, step by step, as the server does it: rows stepped and encoded together.
    QElapsedTimer step;
    step.start();
    // This handle stays alive to the end of main because the statement below works on its database
    // handle. Taking it and preparing the statement both fall in the first step's time.
    auto locked = database->company();
    store::Statement query(locked.db.handle(), statement);
    const wire::FdDocument document =
        wire::documentOf({wire::tableSourceOf(query, "QTabela", wire::FdDataType::AnsiString)}).value();
    // restart returns the time since the last start and begins the next step in the same call, so
    // no time is lost between steps. Each step consumes the result of the one before, which fixes
    // their order.
    const qint64 tRows = step.restart();
    const QByteArray adbs = wire::writeDocument(document).value();
    const qint64 tWrite = step.restart();
    const QByteArray payload = wire::encodePayload(adbs, wire::Compression::Fastest);
    const qint64 tPayload = step.restart();
    const QByteArray list = wire::writeDataSetList({{"QTabela", payload}}, wire::ListLayout::Newer);
    const qint64 tList = step.restart();
    out << QString("  rows stepped and encoded %1 ms, binary %2 ms (%3 MB), zlib + base64 %4 ms, JSON %5 ms")
               .arg(tRows).arg(tWrite).arg(adbs.size() / 1e6, 0, 'f', 1).arg(tPayload).arg(tList)
        << Qt::endl;
    return 0;
}
