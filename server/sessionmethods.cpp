/*
 * Registers the handlers of the session service as lambdas that the dispatcher calls with the
 * request's context. Some answer a single value for the result envelope; the variable getters and
 * the credit position answer a raw body instead. The variable handlers share state through the
 * session store, under the caller's session id. The credit handler captures the database by
 * reference, so the database must outlive the registry.
 */
#include "sessionmethods.h"

#include "methodregistry.h"
#include "serverdatabase.h"
#include "sessionstore.h"
#include "wire/jsonwriter.h"

#include <algorithm>

namespace fv::appserver {

namespace {

// QMap iterates in key order, so the members come out sorted. An empty map gives an empty object.
QByteArray object(const QMap<QString, QString> &members)
{
    wire::JsonWriter json;
    json.beginObject();
    for (auto member = members.begin(); member != members.end(); ++member)
        json.key(member.key()).value(member.value());
    json.endObject();
    return json.text();
}

} // namespace

void registerSessionMethods(MethodRegistry &registry, ServerDatabase &database)
{
    // The dispatcher has opened the session by the time the login runs.
    registry.add(QStringLiteral("TSM2"), QStringLiteral("login"), 0, [](const CallContext &call) -> Result<MethodResult> {
        // The parameters are read from the query, not from the inputs, which is why the method is
        // registered with none. The first one missing or empty is named in the failure.
        for (const char *name : {"ID_User", "Login", "Empresa", "Filial"})
            if (call.query.value(QString::fromLatin1(name)).isEmpty())
                return Failure{QStringLiteral("Parâmetro %1 ausente").arg(QLatin1String(name))};
        return singleValue("true");
    });
    registry.add(QStringLiteral("TServerMethods1"), QStringLiteral("ReverseString"), 1,
                 [](const CallContext &call) -> Result<MethodResult> {
                     QString text = call.text(0);
                     std::reverse(text.begin(), text.end());
                     return singleValue(jsonString(text));
                 });
    registry.add(QStringLiteral("TSM"), QStringLiteral("SetVar"), 2, [](const CallContext &call) -> Result<MethodResult> {
        // Input 0 is the variable's name, input 1 its value; setting the same name again replaces
        // the value.
        call.sessions.setVariable(call.sessionId, call.text(0), call.text(1));
        return singleValue("true");
    });
    // Variables come back as a bare object, the variable's name its member.
    registry.add(QStringLiteral("TSM"), QStringLiteral("GetVar"), 1, [](const CallContext &call) -> Result<MethodResult> {
        // An unset variable gives an object without members, so a client can tell it from one
        // holding an empty text.
        const auto value = call.sessions.variable(call.sessionId, call.text(0));
        return MethodResult{{}, object(value ? QMap<QString, QString>{{call.text(0), *value}} : QMap<QString, QString>{})};
    });
    registry.add(QStringLiteral("TSM"), QStringLiteral("GetVars"), 0, [](const CallContext &call) -> Result<MethodResult> {
        return MethodResult{{}, object(call.sessions.variables(call.sessionId))};
    });

    // The credit position answers a bare object with the member LimiteCredito.
    registry.add(QStringLiteral("TSMCadastros"), QStringLiteral("_LimiteCredito"), 1,
                 [&database](const CallContext &call) -> Result<MethodResult> {
                     // The lock and the time limit last until the lambda returns, covering the
                     // query and the building of the answer.
                     auto locked = database.company();
                     // coalesce turns NULL amounts into 0 before the arithmetic below. An unknown
                     // code gives no rows and so an empty array.
                     const store::RowSet rows = locked.db.query(
                         u"SELECT coalesce(limitecredito, 0) AS LimiteCredito, coalesce(debitopendente, 0) AS EmAberto, "
                         u"coalesce(saldoatual, 0) AS Vencidos FROM cp WHERE codigo = ?",
                         {call.text(0)});
                     wire::JsonWriter json;
                     json.beginObject().key("LimiteCredito").beginArray();
                     for (int i = 0; i < rows.size(); ++i) {
                         const double limit = rows.value(i, u"LimiteCredito").toDouble();
                         const double open = rows.value(i, u"EmAberto").toDouble();
                         const double overdue = rows.value(i, u"Vencidos").toDouble();
                         json.beginObject().key("LimiteCredito").value(limit).key("EmAberto").value(open);
                         // With a limit of 15000, 3250 open and 1000 overdue, AVencer is 2250 and
                         // Disponivel is 11750. Disponivel goes below zero when the open amount
                         // exceeds the limit.
                         json.key("AVencer").value(open - overdue).key("Vencidos").value(overdue);
                         json.key("Disponivel").value(limit - open).endObject();
                     }
                     json.endArray().endObject();
                     return MethodResult{{}, json.text()};
                 });
}

} // namespace fv::appserver
