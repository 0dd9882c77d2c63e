/*
 * Runs the first access of a device against a loopback server and compares what it leaves behind:
 * local tables, session values, message boxes and the stored connection user. Each test works
 * through a Device, whose define() fills the presenter's fields and starts the attempt. For
 * attempts that must fail, localState() is taken before and after, and the two texts must be
 * equal. The fixture tests share one server through s_server and steer it with planned faults, so
 * a fault has to be cleared before the next attempt that should succeed. The test with two sellers
 * on one login starts its own server, because it needs an extra row.
 */
#include "appserver.h"
#include "common/scriptedmessageservice.h"
#include "demodata.h"
#include "remote/clientmodule.h"
#include "store/maindatamodule.h"
#include "store/passwords.h"
#include "support/demoserversuite.h"
#include "support/qtprinters.h"
#include "support/testdevice.h"
#include "sync/credentialspresenter.h"
#include "sync/transfermodule.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fv;
using Presenter = sync::CredentialsPresenter;

namespace {

// A device on its first start, talking to a reference server.
struct Device : test::TestDevice {
    // Built from data and transfer of the base class. Bases are initialised before members, so
    // both exist by the time the presenter takes them, also when an inherited constructor is used.
    Presenter presenter{data, transfer};

    using TestDevice::TestDevice;
    // Both fields for the new password get the same text, so the tests here don't reach the case
    // of two differing entries. The default suits tests that don't look at the new password.
    Presenter::Outcome define(const QString &email, const QString &current, const QString &fresh = "nova-senha")
    {
        presenter.email = email;
        presenter.senhaAntiga = current;
        presenter.senha = presenter.senha2 = fresh;
        return presenter.definirAcesso();
    }
    // Everything a first access may change, as text.
    QString localState()
    {
        // Each row becomes one line led by its table's name: values a and b in vendedor read
        // "vendedor:a|b". An empty table adds no line, so a first inserted row shows up as a
        // difference. Null and empty text look the same here, since toString() gives an empty
        // string for both.
        QStringList lines;
        for (const char *table : {"versao", "vendedorsegmento", "usuarios", "vendedor"}) {
            const store::RowSet rows = data.db().query(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)));
            for (int r = 0; r < rows.size(); ++r) {
                QStringList values;
                const store::Row row = rows.row(r);
                for (const QVariant &value : row.values())
                    values.append(value.toString());
                lines.append(QLatin1String(table) + u':' + values.join(u'|'));
            }
        }
        // The connection user is kept outside the four tables, so it is appended separately;
        // without it, a failed attempt that had already stored the e-mail would go unnoticed.
        return lines.join(u'\n') + u'\n' + home.connectionValue("usuario");
    }
    // Gives each row as seller/segment, for example "002/1". ORDER BY 2 sorts on the second
    // selected column, ID_Segmento, which lets tests compare the whole list without depending on
    // insertion order.
    QStringList segments()
    {
        QStringList rows;
        const store::RowSet found = data.db().query(u"SELECT Vendedor, ID_Segmento FROM vendedorsegmento ORDER BY 2");
        for (int i = 0; i < found.size(); ++i)
            rows.append(found.value(i, 0).toString() + u'/' + found.value(i, 1).toString());
        return rows;
    }
};

class FirstAccessTest : public test::DemoServerSuite {
protected:
    // The server outlives a single test, so a fault left in its plan would strike the next one.
    // TearDown also runs when an ASSERT has ended the test early.
    void TearDown() override { s_server->faults().clear(); }
    Device device{s_server->port()};
};

// Asks the server through the device's client, so a test can check what the server stored rather
// than the local copy.
store::RowSet serverRows(remote::ClientModule &client, const QString &statement)
{
    return client.getTabela(statement, false);
}

} // namespace

TEST_F(FirstAccessTest, BindsTheDeviceToTheSalesperson)
{
    // An ASSERT, because the lines below read row 0 of tables that are expected to be filled by a
    // successful access.
    ASSERT_EQ(device.define("bruno@vesmarino.com.br", "bruno123", "minha-senha"), Presenter::Outcome::Done);
    EXPECT_EQ(device.messages.texts(), QStringList{"OK. Cadastro do Vendedor Atualizado!"});

    const store::Row versao = device.data.db().query(u"SELECT * FROM versao").row(0);
    // Anchored at both ends and limited to lower-case digits: an identifier in braces, as QUuid
    // writes by default, or in capitals would not match.
    static const QRegularExpression uuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    EXPECT_TRUE(uuid.match(versao.text(u"ID_Device")).hasMatch()) << versao.text(u"ID_Device");
    EXPECT_FALSE(versao.text(u"Device_Nome").isEmpty());
    EXPECT_EQ(device.segments(), (QStringList{"002/1", "002/2"})); // exactly the server's rows for the seller

    const store::Row user = device.data.db().query(u"SELECT * FROM usuarios").row(0);
    EXPECT_EQ(user.text(u"login"), "bruno@vesmarino.com.br");
    EXPECT_EQ(user.text(u"email"), "bruno@vesmarino.com.br");
    EXPECT_EQ(user.text(u"nome_completo"), "Bruno Lima");
    EXPECT_EQ(user.text(u"user_vendedor"), "002");
    // The user's row carries the segments as one text, each code in quotes and parted by a comma
    // and a space. The session must hold the identical text, while vendedorsegmento has one row
    // per segment.
    EXPECT_EQ(user.text(u"user_segmento"), "\"1\", \"2\"");
    // Both columns must verify against the new password. They hold hashes, so the text can't be
    // compared directly and checkPassword does the matching.
    for (const char *column : {"senha", "senha2"})
        EXPECT_EQ(store::checkPassword(user.text(QString::fromLatin1(column)), "minha-senha"), store::PasswordCheck::Match);

    const SessionSettings &session = device.data.session();
    EXPECT_EQ(session.vendedorAtual, "002");
    EXPECT_EQ(session.segmentosVendedor, "\"1\", \"2\"");
    EXPECT_TRUE(session.vendedorAtivo);
    EXPECT_TRUE(session.syncObrigatoriaAtiva);
    // The session keeps the password known to the server, not the new one: "bruno123" here,
    // although "minha-senha" was just defined for local use.
    EXPECT_EQ(session.senhaCredencial, "bruno123");
    EXPECT_EQ(device.home.connectionValue("usuario"), "bruno@vesmarino.com.br");
    EXPECT_FALSE(device.presenter.close()); // an active salesperson: the program goes on

    // Looks up the registration by the identifier from the local versao row. One row with seller
    // 002 proves that both sides agree on the device and on its owner.
    const store::RowSet registered = serverRows(
        device.client, "SELECT Vendedor FROM dispositivos WHERE Dispositivo = '" + versao.text(u"ID_Device") + "'");
    ASSERT_EQ(registered.size(), 1);
    EXPECT_EQ(registered.value(0, 0), "002");
}

// The seller's password from the server stays in memory: the user's row holds only the new password's hash.
TEST_F(FirstAccessTest, TheServersPasswordIsWrittenNowhereLocally)
{
    ASSERT_EQ(device.define("ana@vesmarino.com.br", "ana123", "outra-senha"), Presenter::Outcome::Done);
    const store::RowSet users = device.data.db().query(u"SELECT * FROM usuarios");
    ASSERT_EQ(users.size(), 1);
    // Walks the columns of the result instead of a fixed list, so a column added to usuarios later
    // is checked as well.
    for (int c = 0; c < users.columns().size(); ++c)
        EXPECT_FALSE(users.value(0, c).toString().contains("ana123")) << users.columns().at(c).name.toStdString();
    for (const char *column : {"senha", "senha2"}) {
        const QString stored = users.row(0).text(QString::fromLatin1(column));
        // Three separate conditions: the store recognises the text as a hash, it is in the
        // argon2id form, and it belongs to the password just defined. A hash of some other text
        // would pass the first two.
        EXPECT_TRUE(store::isPasswordHash(stored)) << column;
        EXPECT_TRUE(stored.startsWith("$argon2id$")) << stored.toStdString();
        EXPECT_EQ(store::checkPassword(stored, "outra-senha"), store::PasswordCheck::Match) << column;
    }
}

// Raw answers kept for debugging leave out the seller's row, which carries the password.
TEST_F(FirstAccessTest, KeptAnswersLeaveOutTheSellersPassword)
{
    // Declared before the device, so it is destroyed after it and the folder still exists while
    // the device is in use.
    QTemporaryDir folder;
    Device keeping(s_server->port(), 5000, folder.filePath("respostas"));
    ASSERT_EQ(keeping.define("ana@vesmarino.com.br", "ana123"), Presenter::Outcome::Done);
    QStringList statementsAnswered;
    // Counts the answers that were decoded. Without it the test would also pass if no saved file
    // matched the name below and the inner loops never ran.
    int tables = 0;
    for (const QFileInfo &saved : QDir(folder.filePath("respostas")).entryInfoList(QDir::Files)) {
        QFile file(saved.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray body = file.readAll();
        // Searches the raw bytes of each saved answer. That is enough for plain JSON, but
        // compressed rows would hide the password, hence the decoding further down.
        EXPECT_FALSE(body.contains("ana123")) << saved.fileName().toStdString();
        if (!saved.fileName().contains("TdmLookUps.GetTabela"))
            continue;
        // Dataset answers are compressed: look at their rows.
        const store::RowSet rows =
            remote::singleDataset(QJsonDocument::fromJson(body).object().value("result").toArray().at(0));
        ++tables;
        for (int c = 0; c < rows.columns().size(); ++c) {
            // compare() returns 0 for equal names, so any other result means that this column is
            // not the password column, whatever its letter case.
            EXPECT_NE(rows.columns().at(c).name.compare("SenhaKTR_FV", Qt::CaseInsensitive), 0);
            for (int r = 0; r < rows.size(); ++r)
                EXPECT_NE(rows.value(r, c).toString(), "ana123");
        }
    }
    EXPECT_EQ(tables, 2); // the device identifier and the segments; not the seller's row
}

// Refusals by the server's data leave the local file exactly as it was.
TEST_F(FirstAccessTest, RefusalsChangeNothing)
{
    // An unknown address, a wrong password, and two addresses with a quote or a backslash. The
    // last two must be looked up as plain text: they match no seller and get the same answer as an
    // unknown address.
    const struct {
        QString email, password, message;
        Presenter::Field field;
    } cases[] = {
        {"ninguem@vesmarino.com.br", "x", "e-mail não cadastrado! Averigue!", Presenter::Field::Email},
        {"ana@vesmarino.com.br", "errada", "Senha incorreta para o Login [ana@vesmarino.com.br]!", Presenter::Field::SenhaAntiga},
        {"ana@vesmarino.com.br' OR '1'='1", "ana123", "e-mail não cadastrado! Averigue!", Presenter::Field::Email},
        {"ana\\@vesmarino.com.br", "ana123", "e-mail não cadastrado! Averigue!", Presenter::Field::Email},
    };
    // Taken once for all cases, which run on the same device. A change made by one refusal would
    // therefore also show in the cases after it.
    const QString before = device.localState();
    for (const auto &c : cases) {
        device.messages.clear();
        EXPECT_EQ(device.define(c.email, c.password), Presenter::Outcome::Stayed) << c.email.toStdString();
        EXPECT_EQ(device.messages.texts(), QStringList{c.message}) << c.email.toStdString();
        EXPECT_EQ(device.localState(), before);
    }
    EXPECT_TRUE(device.presenter.close()); // still no salesperson: closing ends the program
}

TEST_F(FirstAccessTest, ADroppedConnectionRollsEverythingBack)
{
    const QString before = device.localState();
    // Drops the connection at the device registration. Whatever the attempt had written locally by
    // then must be undone, and the session must not count the seller as active.
    s_server->faults().set("TdmPedidos.InsereNovoDispositivo", {appserver::FaultPlan::Fault::Kind::Drop});
    EXPECT_EQ(device.define("ana@vesmarino.com.br", "ana123"), Presenter::Outcome::Stayed);
    ASSERT_EQ(device.messages.texts().size(), 1);
    EXPECT_TRUE(device.messages.texts().first().contains("servidor"));
    EXPECT_EQ(device.localState(), before);
    EXPECT_FALSE(device.data.session().vendedorAtivo);
}

// The server failing inside the first access, by each of its fault options: the local file stays as it
// was, the box says what failed, and the next try binds the device. The calls of a first access are the
// seller's row, the device identifier and the segments (GetTabela 1 to 3) and the device registration.
TEST_F(FirstAccessTest, ServerFaultsInsideTheFirstAccessChangeNothing)
{
    using Kind = appserver::FaultPlan::Fault::Kind;
    const QString failed = QString("Falha na comunicação com http://127.0.0.1:%1: ").arg(s_server->port());
    const QString nothing = failed + "o servidor encerrou a conexão sem responder.";
    const struct {
        const char *what;
        const char *method;
        // The second number is the delay in milliseconds, and the third is how many calls of the
        // method pass before the fault strikes. For GetTabela, 1 lets the seller's row through and
        // hits the identifier, and 2 hits the segments; 0 hits the first registration.
        appserver::FaultPlan::Fault fault;
        QString message;
    } cases[] = {
        {"identifier dropped", "TdmLookUps.GetTabela", {Kind::Drop, 0, 1, 1}, nothing},
        {"segments dropped", "TdmLookUps.GetTabela", {Kind::Drop, 0, 2, 1}, nothing},
        {"segments answer lost", "TdmLookUps.GetTabela", {Kind::LoseAnswer, 0, 2, 1}, nothing},
        {"registration answer lost", "TdmPedidos.InsereNovoDispositivo", {Kind::LoseAnswer, 0, 0, 1}, nothing},
        {"identifier too late",
         "TdmLookUps.GetTabela",
         {Kind::Delay, 1500, 1, 1},
         failed + "o servidor não respondeu dentro do tempo limite de 0,5 segundos."},
        {"registration too late",
         "TdmPedidos.InsereNovoDispositivo",
         {Kind::Delay, 1500, 0, 1},
         failed + "o servidor não respondeu dentro do tempo limite de 0,5 segundos."},
        {"session expired at the identifier",
         "TdmLookUps.GetTabela",
         {Kind::ExpireSession, 0, 1, 1},
         "The specified session has expired due to inactivity or was an invalid Session ID"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new device for each case, because a case ends with its device bound. The limit of 500
        // ms lies well below the planned delay of 1500 ms, so late answers fail, and it appears in
        // the message as 0,5 segundos.
        Device fresh(s_server->port(), 500);
        const QString before = fresh.localState();
        s_server->faults().set(c.method, c.fault);
        EXPECT_EQ(fresh.define("ana@vesmarino.com.br", "ana123"), Presenter::Outcome::Stayed);
        EXPECT_EQ(fresh.messages.texts(), QStringList{c.message});
        EXPECT_EQ(fresh.localState(), before);
        EXPECT_FALSE(fresh.data.session().vendedorAtivo);
        EXPECT_TRUE(fresh.data.session().vendedorAtual.isEmpty());

        // The retry needs a healthy server. It must succeed whatever the server did with the first
        // try, including the cases where it may have handled the call and just the answer was
        // lost.
        s_server->faults().clear();
        fresh.messages.clear();
        EXPECT_EQ(fresh.define("ana@vesmarino.com.br", "ana123"), Presenter::Outcome::Done);
        EXPECT_EQ(fresh.messages.texts(), QStringList{"OK. Cadastro do Vendedor Atualizado!"});
        EXPECT_EQ(fresh.segments(), QStringList{"001/1"});
    }
}

TEST_F(FirstAccessTest, AnUnreachableServerStopsBeforeAnything)
{
    Device offline(1); // nothing listens on port 1
    const QString before = offline.localState();
    EXPECT_EQ(offline.define("ana@vesmarino.com.br", "ana123"), Presenter::Outcome::Stayed);
    // Looks at the last box, which leaves room for others before it.
    EXPECT_EQ(offline.messages.texts().last(), "Servidor Off-Line ou sem conexão com a internet!");
    EXPECT_EQ(offline.localState(), before);
}

// The server refusing the device registration is reported, and the device is bound all the same.
TEST_F(FirstAccessTest, DeviceRegistrationRefusedIsReportedAndTheRestGoesOn)
{
    // Here the server does answer, with an error, and the access carries on to Done. A dropped,
    // lost or late answer to the same call ends in Stayed instead.
    s_server->faults().set("TdmPedidos.InsereNovoDispositivo", {appserver::FaultPlan::Fault::Kind::Error});
    EXPECT_EQ(device.define("ana@vesmarino.com.br", "ana123"), Presenter::Outcome::Done);
    const QStringList texts = device.messages.texts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].startsWith("InsereNovoDispositivo: "));
    EXPECT_EQ(texts[1], "Não foi possível gravar as informações do Dispositivo atual.");
    EXPECT_EQ(texts[2], "OK. Cadastro do Vendedor Atualizado!");
    EXPECT_EQ(device.segments(), QStringList{"001/1"});
}

// Two sellers share a login: the typed password must match one of them, and that one is bound.
TEST(FirstAccessTwoRowsTest, PasswordIsComparedAgainstEveryRow)
{
    test::LoopbackServer server([](appserver::ServerDatabase &database) {
        // Fills the usual demo company first, then adds seller 003 with the login that seller 001
        // already has, but with another password and segment.
        test::LoopbackServer::demoCompany()(database);
        auto company = database.company();
        company.db.execute(u"INSERT INTO vendedor (Codigo, Nome, LoginKTR_FV, SenhaKTR_FV, PermiteAcessoKTR_FV, Ativo, "
                           u"SyncObrigatoria) VALUES ('003', 'Ana Filial', 'ana@vesmarino.com.br', 'filial9', 'Sim', 'Sim', 'Não')");
        company.db.execute(u"INSERT INTO vendedorsegmento VALUES ('003', '3')");
    });
    Device device(server.port());
    const QString before = device.localState();
    EXPECT_EQ(device.define("ana@vesmarino.com.br", "qualquer"), Presenter::Outcome::Stayed);
    EXPECT_EQ(device.messages.texts(), QStringList{"Senha incorreta para o Login [ana@vesmarino.com.br]!"});
    EXPECT_EQ(device.localState(), before);

    device.messages.clear();
    // This password belongs to the added row. Binding 003 with segment 3 alone shows that the
    // seller is chosen by password and not by the first row found for the login.
    ASSERT_EQ(device.define("ana@vesmarino.com.br", "filial9"), Presenter::Outcome::Done);
    EXPECT_EQ(device.data.session().vendedorAtual, "003");
    EXPECT_EQ(device.segments(), QStringList{"003/3"});
}
