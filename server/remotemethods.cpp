/*
 * Registers the methods that let the client run its own SELECT statements, open named lookups and
 * test the connection with echoes. Statements from the client and those of the lookups take the
 * same path through selectResult, which checks them, rewrites the joins and builds the answer. The
 * methods differ in the file they read and the name they give the dataset. The handlers refer to
 * `database`, which must outlive the registry.
 */
#include "remotemethods.h"

#include "datasetanswer.h"
#include "derivedjoinkeys.h"
#include "methodregistry.h"
#include "serverdatabase.h"

#include <algorithm>

namespace fv::appserver {

namespace {

QString reversed(QString text)
{
    std::reverse(text.begin(), text.end());
    return text;
}

// The lookups Openlookups knows, by identifier.
QString lookupStatement(const QString &table)
{
    if (table.compare(QLatin1String("_CACHE"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Select * from ControleCache where DisponivelFV = 'Sim'");
    // An empty statement marks an unknown table, which Openlookups turns into a failure.
    return {};
}

// The client's statements run as they come, as long as they only read.
Result<MethodResult> selectResult(ServerDatabase::Locked &locked, const QString &statement, const QString &name,
                                  wire::ListLayout layout)
{
    // The check has to come before anything runs, and it sees the statement as received; only the
    // query gets the rewritten one.
    if (Result<void> checked = ServerDatabase::checkSelect(locked.db, statement); !checked)
        return Failure{checked.error()};
    return queryResult(locked.db, keyDerivedTableJoins(statement), {}, name, layout, locked.answerBytes);
}

} // namespace

void registerRemoteMethods(MethodRegistry &registry, ServerDatabase &database, wire::ListLayout layout)
{
    registry.add(QStringLiteral("DSAdmin"), QStringLiteral("GetPlatformName"), 0,
                 [](const CallContext &) -> Result<MethodResult> { return singleValue(jsonString(QStringLiteral("win32"))); });

    // The suffix is part of the registered name: TdmPedidos answers to EchoString2 and
    // ReverseString2, the other two classes to the plain names.
    for (const auto &[className, suffix] : {std::pair{"TServerMethods1", ""}, {"TdmPedidos", "2"}, {"TDMKTRApp", ""}}) {
        registry.add(QString::fromLatin1(className), QStringLiteral("EchoString") + QLatin1String(suffix), 1,
                     [](const CallContext &call) -> Result<MethodResult> { return singleValue(jsonString(call.text(0))); });
        registry.add(QString::fromLatin1(className), QStringLiteral("ReverseString") + QLatin1String(suffix), 1,
                     [](const CallContext &call) -> Result<MethodResult> { return singleValue(jsonString(reversed(call.text(0)))); });
    }

    registry.add(QStringLiteral("TdmLookUps"), QStringLiteral("GetTabela"), 2,
                 [&database, layout](const CallContext &call) -> Result<MethodResult> {
                     // The second input chooses the file: true reads the general one, while false
                     // or a missing input reads the company's.
                     auto locked = call.flag(1) ? database.generalReader() : database.companyReader();
                     return selectResult(locked, call.text(0), QStringLiteral("QTabela"), layout);
                 });

    registry.add(QStringLiteral("TdmLookUps"), QStringLiteral("Openlookups"), 3,
                 [&database, layout](const CallContext &call) -> Result<MethodResult> {
                     const QString statement = lookupStatement(call.text(0));
                     if (statement.isEmpty())
                         return Failure{QStringLiteral("Tabela de lookup desconhecida: %1").arg(call.text(0))};
                     // Filter and order inputs are refused, not ignored, so the client can't take
                     // an unfiltered answer for a filtered one. Blanks count as empty.
                     if (!call.text(1).trimmed().isEmpty() || !call.text(2).trimmed().isEmpty())
                         return Failure{QStringLiteral("Parametro e Ord não são aceitos pela tabela %1").arg(call.text(0))};
                     auto locked = database.companyReader();
                     return selectResult(locked, statement, QStringLiteral("QLookup"), layout);
                 });

    registry.add(QStringLiteral("TdmPedidos"), QStringLiteral("GetDicionario"), 1,
                 [&database, layout](const CallContext &call) -> Result<MethodResult> {
                     auto locked = database.companyReader();
                     return selectResult(locked, call.text(0), QStringLiteral("QDicionario"), layout);
                 });
}

} // namespace fv::appserver
