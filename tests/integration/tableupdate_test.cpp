#include "support/tableupdaterig.h"
#include "support/warninglog.h"
#include "wire/builtincredentials.h"

#include <QElapsedTimer>
#include <QSet>
#include <QThread>

#include <functional>
#include <gtest/gtest.h>

using namespace fv;
using sync::UpdateMode;
using sync::UpdateOutcome;

namespace {

using TableUpdateTest = test::TableUpdateRig;
using test::RecordingObserver;

// The company's order keys start at 1, where the device's provisional keys start too.
class CollidingOrderKeysTest : public TableUpdateTest {
protected:
    CollidingOrderKeysTest() : TableUpdateTest(1) {}

    // An order of seller 002 stored by the company; its key.
    QString sendOrder(int total)
    {
        remote::ClientModule::NewOrder sent;
        EXPECT_TRUE(client.incluiPedidoNovo(
            QStringLiteral(R"({"xref":"00000001","cp":"000002","vendedor":"002","emissao":"2026-12-14",)"
                           R"("entradasaida":"2026-12-14","datalancamento":"2026-12-14",)"
                           R"("dataalteracao":"2026-12-14","hora":"09:00:00","total":%1})")
                .arg(total)
                .toUtf8(),
            {}, R"([{"codigo":"10002","data":"2026-12-14","qtde":1}])", {}, "dispositivo-teste", "NB", sent));
        return sent.xref;
    }
    // An order typed here and never sent, as the order entry leaves it: its
    // reservation, a line, an installment, an occurrence, a quotation link and
    // an e-mail.
    void addLocalOrder(const QString &xref, int total)
    {
        data.db().execute(u"INSERT INTO auxmovim (id_movim, filial, status, Controle) VALUES (?, '01', 'N', 'A')",
                          {xref.toLongLong()});
        data.db().execute(u"INSERT INTO movim (xref, CP, ID_Situacao, Emissao, EntradaSaida, DataLancamento, "
                          u"DataAlteracao, Hora, Total) VALUES (?, '000002', 1, '2026-12-14', '2026-12-14', "
                          u"'2026-12-14', '2026-12-14', '10:00:00', ?)",
                          {xref, total});
        data.db().execute(u"INSERT INTO movimmater (xref, codigo, data, Qtde) VALUES (?, '10004', '2026-12-14', 3)",
                          {xref});
        data.db().execute(u"INSERT INTO movimdupls (Xref, parcela, Valor, Dias, Vencimento, VencOriginal) "
                          u"VALUES (?, 1, 50, 30, '2027-01-13', '2027-01-13')",
                          {xref});
        data.db().execute(u"INSERT INTO movimocorrencia (XRef, Obs) VALUES (?, 'ligar amanhã')", {xref});
        data.db().execute(u"INSERT INTO movimpedido (xref, xrefpedido) VALUES ('00000900', ?)", {xref});
        data.db().execute(u"INSERT INTO email (assunto, xref) VALUES ('pedido', ?)", {xref});
    }
    // The local order of this total, still never transmitted and whole; its key.
    QString expectIntact(int total)
    {
        const store::RowSet found = data.db().query(u"SELECT xref, ID_Situacao FROM movim WHERE Total = ?", {total});
        EXPECT_EQ(found.size(), 1) << total;
        if (found.size() != 1)
            return {};
        const QString xref = found.value(0, 0).toString();
        EXPECT_EQ(found.value(0, 1).toInt(), 1) << xref.toStdString();
        for (const char16_t *count :
             {u"SELECT count(*) FROM movimmater WHERE xref = ?", u"SELECT count(*) FROM movimdupls WHERE Xref = ?",
              u"SELECT count(*) FROM movimocorrencia WHERE XRef = ?",
              u"SELECT count(*) FROM movimpedido WHERE xrefpedido = ?", u"SELECT count(*) FROM email WHERE xref = ?",
              u"SELECT count(*) FROM auxmovim WHERE id_movim = ?"})
            EXPECT_EQ(data.db().scalar(count, {xref}).toInt(), 1) << QString::fromUtf16(count).toStdString();
        return xref;
    }
    static QString moveText(const QString &from, const QString &to)
    {
        return QStringLiteral("O pedido não transmitido %1 passou para a chave provisória %2: a chave %1 é de um "
                              "pedido do servidor.")
            .arg(from, to);
    }
};

} // namespace

TEST_F(TableUpdateTest, InitialLoadBringsTheSellersRows)
{
    ASSERT_EQ(run(UpdateMode::CargaInicialCadastros), UpdateOutcome::Completed);
    EXPECT_EQ(messages.texts(), QStringList{"Arquivos Atualizados."});
    const int customers =
        client
            .getTabela("SELECT count(*) FROM cp WHERE uf IN ('MG','SP') AND Disponivel_FV = 'Sim' "
                       "AND codigo IN (SELECT Cliente FROM cpsegmentos WHERE ID_Segmento IN ('1','2'))",
                       false)
            .value(0, 0)
            .toInt();
    EXPECT_EQ(rows("SELECT count(*) FROM cp"), customers);
    EXPECT_GT(rows("SELECT count(*) FROM produto"), 0);
    EXPECT_EQ(rows("SELECT count(*) FROM vendedorsegmento"), 2);
    EXPECT_GT(rows("SELECT count(*) FROM contatos"), 0);
    EXPECT_EQ(rows("SELECT count(*) FROM controlecache WHERE ID <> 3"), 0); // every key at the server's counter
    EXPECT_EQ(data.db().scalar(u"SELECT ImportaCadastros FROM versao").toString(), "N");
    EXPECT_TRUE(observer.obs.contains(QString("Atualizando Tabela _CLIENTES [%1]").arg(customers)));
    // The sellers' passwords that come with their table are not kept.
    EXPECT_GT(rows("SELECT count(*) FROM vendedor"), 0);
    EXPECT_EQ(rows("SELECT count(*) FROM vendedor WHERE SenhaKTR_FV IS NOT NULL"), 0);
    const store::RowSet device = client.getTabela("SELECT DHUA_Cadastros FROM dispositivos WHERE Dispositivo = "
                                                  "'dispositivo-teste'",
                                                  false);
    EXPECT_TRUE(device.isEmpty() || !device.value(0, 0).isNull());
}

// Cancelling during the third key keeps the first two; the next run goes on from there.
TEST_F(TableUpdateTest, CancelDuringTheThirdKeyKeepsTheFirstTwoAndTheNextRunResumes)
{
    run(UpdateMode::CargaInicialCadastros); // seeds and loads once
    // One below the server's 3, so every key counts as stale and is due again.
    data.db().execute(u"UPDATE controlecache SET ID = 2");
    data.db().execute(u"UPDATE versao SET ImportaCadastros = 'S'");
    const store::RowSet keys = data.db().query(u"SELECT * FROM controlecache"); // in the order the run takes them
    const QString third = keys.value(2, 0).toString();
    // Sets cancel when the third key is announced, so the update stops with two keys finished and
    // one begun.
    onTable = [&](const QString &name) { cancel = name == third; };
    EXPECT_EQ(run(UpdateMode::CargaInicialCadastros), UpdateOutcome::Cancelled);
    EXPECT_EQ(messages.texts(), QStringList{"Atualização cancelada pelo usuário."});
    EXPECT_EQ(localCounter(keys.value(0, 0).toString()), 3);
    EXPECT_EQ(localCounter(keys.value(1, 0).toString()), 3);
    EXPECT_EQ(localCounter(third), 2); // rolled back with its rows
    // The load is still owed after a cancel, so the flag must stay set.
    EXPECT_EQ(data.db().scalar(u"SELECT ImportaCadastros FROM versao").toString(), "S");

    // run() clears neither of these, so the second run would be cancelled at the same key.
    cancel = false;
    onTable = {};
    ASSERT_EQ(run(UpdateMode::CargaInicialCadastros), UpdateOutcome::Completed);
    // The first key already stands at the server's 3 and is skipped, while the third is still at 2
    // and is loaded.
    EXPECT_FALSE(observer.loaded(keys.value(0, 0).toString())); // not loaded again
    EXPECT_TRUE(observer.loaded(third));
    EXPECT_EQ(data.db().scalar(u"SELECT ImportaCadastros FROM versao").toString(), "N");
}

// The system update loads a stale key only when the server marks it for refresh, then the
// changed customers, contacts, relationships, products and balances.
TEST_F(TableUpdateTest, SystemUpdateFollowsTheServersMarksAndBringsChanges)
{
    ASSERT_EQ(run(UpdateMode::CargaInicialCadastros), UpdateOutcome::Completed);
    onServer("UPDATE controlecache SET ID = 9 WHERE Tabela IN ('_UF', '_CFOP')");
    onServer("UPDATE controlecache SET ProcessaNaAtualizacao = 'Não' WHERE Tabela = '_CFOP'");
    backOffice({"preco", "10002", "12.34"});
    ASSERT_EQ(run(UpdateMode::AtualizaSistema), UpdateOutcome::Completed);
    EXPECT_TRUE(observer.loaded("_UF"));
    EXPECT_FALSE(observer.loaded("_CFOP"));
    EXPECT_EQ(localCounter("_UF"), 9);
    EXPECT_EQ(localCounter("_CFOP"), 3);
    EXPECT_TRUE(observer.obs.contains("Atualizando Tabela _CLIENTES_UPDATE [0]"));
    EXPECT_FALSE(observer.loaded("_CLIENTESCONTATO_UPDATE")); // no customer came: no contacts asked for
    EXPECT_TRUE(observer.obs.contains("Atualizando Tabela _PRODUTOS_UPDATE [1]"));
    EXPECT_DOUBLE_EQ(data.db().scalar(u"SELECT precoVenda FROM produto WHERE codigo = '10002'").toDouble(), 12.34);
    EXPECT_EQ(localCounter("_CLIENTES"), 4);
    EXPECT_EQ(localCounter("_PRODUTOS"), 4);
    EXPECT_EQ(messages.texts(), QStringList{"Arquivos Atualizados."});
    EXPECT_EQ(observer.obs.last(), "Atualização Finalizada");

    backOffice({"cliente", "Padaria Nova Ltda", "MG", "1"});
    ASSERT_EQ(run(UpdateMode::AtualizaSistema), UpdateOutcome::Completed);
    EXPECT_TRUE(observer.obs.contains("Atualizando Tabela _CLIENTES_UPDATE [1]"));
    EXPECT_TRUE(observer.loaded("_CLIENTESCONTATO_UPDATE"));
    EXPECT_TRUE(observer.loaded("_CLIENTESRELACIONAMENTO_UPDATE"));
    EXPECT_EQ(rows("SELECT count(*) FROM cp WHERE nome = 'Padaria Nova Ltda'"), 1);

    // After the force-update dialog put customers at 0: every customer again.
    session.forcaClientes = true;
    ASSERT_EQ(run(UpdateMode::AtualizaSistema), UpdateOutcome::Completed);
    EXPECT_TRUE(observer.obs.contains(
        QString("Atualizando Tabela _CLIENTES_UPDATE [%1]").arg(rows("SELECT count(*) FROM cp"))));
}

// A server that fails in the middle keeps what was committed and leaves the failed key as
// it was, though the failed download ran while the keys before it were still being written.
// Downloads run side by side, so which call the server sees second is not fixed: the key
// that failed is found, and every key before it must be whole and every key from it untouched.
TEST_F(TableUpdateTest, ServerFailureInTheMiddleKeepsCommittedKeys)
{
    const struct {
        const char *what;
        appserver::FaultPlan::Fault::Kind kind;
    } failures[] = {{"500", appserver::FaultPlan::Fault::Kind::Error},
                    {"dropped", appserver::FaultPlan::Fault::Kind::Drop},
                    {"expired session", appserver::FaultPlan::Fault::Kind::ExpireSession}};
    ASSERT_EQ(run(UpdateMode::CargaInicialCadastros), UpdateOutcome::Completed);
    const store::RowSet keys = data.db().query(u"SELECT * FROM controlecache"); // in the order the run takes them
    const int passed = 3;
    for (const auto &failure : failures) {
        server.server().faults().clear();
        data.db().execute(u"UPDATE controlecache SET ID = 2");
        server.server().faults().set("TdmLookUps.GetTabela", {failure.kind, 0, passed});
        EXPECT_EQ(run(UpdateMode::CargaInicialCadastros), UpdateOutcome::Failed) << failure.what;
        EXPECT_FALSE(messages.texts().isEmpty()) << failure.what;
        int failed = -1;
        for (int k = 0; k < keys.size() && failed < 0; ++k)
            if (localCounter(keys.value(k, 0).toString()) == 2)
                failed = k;
        ASSERT_GE(failed, 0) << failure.what;
        EXPECT_LE(failed, passed) << failure.what; // no more keys than answered downloads
        for (int k = 0; k < keys.size(); ++k)
            EXPECT_EQ(localCounter(keys.value(k, 0).toString()), k < failed ? 3 : 2) << failure.what << " " << k;
        EXPECT_EQ(data.db().scalar(u"PRAGMA integrity_check").toString(), "ok");
        EXPECT_FALSE(data.db().inTransaction());
    }
}

// A user who cancels while a long answer is on its way does not wait for it: the
// download stops, and the key in progress stays as it was.
TEST_F(TableUpdateTest, CancelStopsADownloadInFlight)
{
    ASSERT_EQ(run(UpdateMode::CargaInicialCadastros), UpdateOutcome::Completed);
    data.db().execute(u"UPDATE controlecache SET ID = 2");
    const QString first = data.db().scalar(u"SELECT Tabela FROM controlecache").toString();
    // The 4 s delay is shorter than the client's 5 s timeout, so the request would succeed if it
    // were waited for. Ending within 3 s therefore shows that the cancel cut it short.
    server.server().faults().set("TdmLookUps.GetTabela", {appserver::FaultPlan::Fault::Kind::Delay, 4000});
    onTable = [&](const QString &) { cancel = true; };
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(run(UpdateMode::CargaInicialCadastros), UpdateOutcome::Cancelled);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(messages.texts(), QStringList{"Atualização cancelada pelo usuário."});
    EXPECT_EQ(localCounter(first), 2);
    server.server().faults().clear();
}

// The initial orders load replaces the server's orders and keeps those never transmitted.
TEST_F(TableUpdateTest, InitialOrdersLoadKeepsUntransmittedOrders)
{
    remote::ClientModule::NewOrder sent;
    ASSERT_TRUE(client.incluiPedidoNovo(R"({"xref":"00000001","cp":"000002","vendedor":"002","emissao":"2026-12-14",)"
                                        R"("entradasaida":"2026-12-14","datalancamento":"2026-12-14",)"
                                        R"("dataalteracao":"2026-12-14","hora":"09:00:00","total":10})",
                                        {}, R"([{"codigo":"10002","data":"2026-12-14","qtde":1}])", {},
                                        "dispositivo-teste", "NB", sent));
    const char *local =
        "INSERT INTO movim (xref, CP, ID_Situacao, Emissao, EntradaSaida, DataLancamento, DataAlteracao, "
        "Hora, Total) VALUES (?, '000002', ?, '2026-12-14', '2026-12-14', '2026-12-14', '2026-12-14', "
        "'10:00:00', 50)";
    data.db().execute(QString::fromLatin1(local), {"00000007", 1}); // typed here, never sent
    data.db().execute(QString::fromLatin1(local), {"00000008", 2}); // sent: the server's copy wins
    data.db().execute(
        u"INSERT INTO movimmater (xref, item, codigo, data, Qtde) VALUES ('00000007', 1, '10004', '2026-12-14', 3)");
    data.db().execute(u"INSERT INTO movimdupls (Xref, parcela, Valor, Dias, Vencimento, VencOriginal) "
                      u"VALUES ('00000007', 1, 50, 30, '2027-01-13', '2027-01-13')");

    ASSERT_EQ(run(UpdateMode::CargaInicialPedidos), UpdateOutcome::Completed);
    EXPECT_EQ(messages.texts(), QStringList{"Pedidos Importados."});
    EXPECT_EQ(rows("SELECT count(*) FROM movim WHERE xref = '00000007'"), 1);
    EXPECT_EQ(rows("SELECT count(*) FROM movimmater WHERE xref = '00000007'"), 1);
    EXPECT_EQ(rows("SELECT count(*) FROM movimdupls WHERE Xref = '00000007'"), 1);
    EXPECT_EQ(rows("SELECT count(*) FROM movim WHERE xref = '00000008'"), 0);
    EXPECT_EQ(data.db().scalar(u"SELECT count(*) FROM movim WHERE xref = ?", {sent.xref}).toInt(), 1);
    EXPECT_EQ(data.db().scalar(u"SELECT count(*) FROM movimmater WHERE xref = ?", {sent.xref}).toInt(), 1);
    EXPECT_EQ(data.db().scalar(u"SELECT ImportaPedidos FROM versao").toString(), "N");

    // The orders update moves the situation of the orders already here, and only of those.
    // Stamps have whole seconds and the server sends what changed after the newest one here.
    QThread::msleep(1100);
    backOffice({"situacao", sent.xref, "5"});
    ASSERT_EQ(run(UpdateMode::AtualizaPedidos), UpdateOutcome::Completed);
    EXPECT_EQ(messages.texts(), QStringList{"Pedidos Atualizados."});
    EXPECT_EQ(data.db().scalar(u"SELECT ID_Situacao FROM movim WHERE xref = ?", {sent.xref}).toInt(), 5);
    EXPECT_EQ(data.db().scalar(u"SELECT ID_Situacao FROM movim WHERE xref = '00000007'").toInt(), 1);
}

// Kept lines may hold numbers the server's lines bring too: those server lines get
// numbers of their own, and no new number can be one a later server line brings.
TEST_F(TableUpdateTest, InitialOrdersLoadRenumbersServerLinesAroundKeptOnes)
{
    remote::ClientModule::NewOrder sent;
    ASSERT_TRUE(client.incluiPedidoNovo(R"({"xref":"00000001","cp":"000002","vendedor":"002","emissao":"2026-12-14",)"
                                        R"("entradasaida":"2026-12-14","datalancamento":"2026-12-14",)"
                                        R"("dataalteracao":"2026-12-14","hora":"09:00:00","total":10})",
                                        {},
                                        R"([{"codigo":"10002","data":"2026-12-14","qtde":1},)"
                                        R"({"codigo":"10003","data":"2026-12-14","qtde":2},)"
                                        R"({"codigo":"10004","data":"2026-12-14","qtde":3},)"
                                        R"({"codigo":"10002","data":"2026-12-14","qtde":4},)"
                                        R"({"codigo":"10003","data":"2026-12-14","qtde":5}])",
                                        {}, "dispositivo-teste", "NB", sent));
    const store::RowSet serverItems = client.getTabela(
        QStringLiteral("SELECT item FROM movimmater WHERE xref = '%1' ORDER BY item").arg(sent.xref), false);
    ASSERT_EQ(serverItems.size(), 5);
    data.db().execute(u"INSERT INTO movim (xref, CP, ID_Situacao, Emissao, EntradaSaida, DataLancamento, "
                      u"DataAlteracao, Hora, Total) VALUES ('00000007', '000002', 1, '2026-12-14', '2026-12-14', "
                      u"'2026-12-14', '2026-12-14', '10:00:00', 50)");
    for (int i = 0; i < 3; ++i) // the first three server numbers, held by a local order
        data.db().execute(u"INSERT INTO movimmater (xref, item, codigo, data, Qtde) VALUES ('00000007', ?, '10004', "
                          u"'2026-12-14', 1)",
                          {serverItems.value(i, 0)});

    ASSERT_EQ(run(UpdateMode::CargaInicialPedidos), UpdateOutcome::Completed)
        << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(rows("SELECT count(*) FROM movimmater WHERE xref = '00000007'"), 3);
    EXPECT_EQ(data.db().scalar(u"SELECT count(*) FROM movimmater WHERE xref = ?", {sent.xref}).toInt(), 5);
    EXPECT_EQ(data.db().scalar(u"SELECT sum(Qtde) FROM movimmater WHERE xref = ?", {sent.xref}).toInt(), 15);
    for (int i = 3; i < 5; ++i) // lines whose numbers nobody held keep them
        EXPECT_EQ(data.db().scalar(u"SELECT xref FROM movimmater WHERE item = ?", {serverItems.value(i, 0)}).toString(),
                  sent.xref);
}

// Which keys the initial load takes: the stale ones, every one while the import is
// pending and none is stale, and never one the server does not know.
TEST_F(TableUpdateTest, InitialLoadTakesStaleKeysAndSkipsUnknownOnes)
{
    ASSERT_EQ(run(UpdateMode::CargaInicialCadastros), UpdateOutcome::Completed);
    data.db().execute(u"INSERT INTO controlecache (Tabela, DH, NomeTabela, ID) VALUES ('_NADA', NULL, 'nada', 0)");
    const int keys = rows("SELECT count(*) FROM controlecache WHERE Tabela <> '_NADA'");
    const struct {
        const char *importa;
        const char *staleKey; // its counter one below the server's, or none
        int loadedKeys;
    } cases[] = {{"N", nullptr, 0}, {"N", "_UF", 1}, {"S", nullptr, keys}, {"S", "_UF", 1}};
    for (const auto &c : cases) {
        data.db().execute(u"UPDATE versao SET ImportaCadastros = ?", {QString::fromLatin1(c.importa)});
        if (c.staleKey)
            data.db().execute(u"UPDATE controlecache SET ID = ID - 1 WHERE Tabela = ?",
                              {QString::fromLatin1(c.staleKey)});
        ASSERT_EQ(run(UpdateMode::CargaInicialCadastros), UpdateOutcome::Completed) << c.importa;
        QSet<QString> loaded;
        for (const QString &line : observer.obs)
            if (line.startsWith(u"Atualizando Tabela "))
                loaded.insert(line.section(u' ', 2, 2));
        EXPECT_EQ(int(loaded.size()), c.loadedKeys) << c.importa << " " << (c.staleKey ? c.staleKey : "-");
        if (c.staleKey) {
            EXPECT_TRUE(loaded.contains(QString::fromLatin1(c.staleKey)));
        }
        EXPECT_FALSE(loaded.contains("_NADA"));
        EXPECT_EQ(localCounter("_NADA"), 0);
        EXPECT_EQ(rows("SELECT count(*) FROM controlecache WHERE ID <> 3 AND Tabela <> '_NADA'"), 0);
        EXPECT_EQ(data.db().scalar(u"SELECT ImportaCadastros FROM versao").toString(), "N");
    }
}

// Each refresh and import step that fails says which one in its own words, changes
// nothing of its own, and keeps what the steps before it committed.
TEST_F(TableUpdateTest, AFailingStepNamesItselfAndKeepsTheStepsBefore)
{
    ASSERT_EQ(run(UpdateMode::CargaInicialCadastros), UpdateOutcome::Completed);
    ASSERT_EQ(run(UpdateMode::CargaInicialPedidos), UpdateOutcome::Completed);
    const int orders = rows("SELECT count(*) FROM movim");
    const struct {
        UpdateMode mode;
        bool changedCustomer; // so that contacts and relationships are asked for
        const char *method;
        int passCalls;
        const char *message;
        const char *counterKept; // the key whose counter must not have moved, if any
    } cases[] = {
        {UpdateMode::AtualizaSistema, false, "TdmLookUps.GetTabela", 0, "Falha ao tentar atualizar os Clientes.",
         "_CLIENTES"},
        {UpdateMode::AtualizaSistema, true, "TdmLookUps.GetTabela", 1,
         "Falha ao tentar atualizar os Contatos dos Clientes.", nullptr},
        {UpdateMode::AtualizaSistema, true, "TdmLookUps.GetTabela", 2,
         "Falha ao tentar atualizar o Relacionamento dos Clientes.", nullptr},
        {UpdateMode::AtualizaSistema, false, "TdmLookUps.GetTabela", 1, "Falha ao tentar atualizar os Produtos",
         "_PRODUTOS"},
        {UpdateMode::AtualizaSistema, false, "TdmLookUps.GetTabela", 2,
         "Falha ao tentar atualizar os Saldos dos Produtos", nullptr},
        {UpdateMode::ProdutosESaldos, false, "TdmLookUps.GetTabela", 0, "Falha ao tentar atualizar os Produtos",
         nullptr},
        {UpdateMode::CargaInicialPedidos, false, "TdmPedidos.GetPedidosVendedor", 0,
         "Falha ao tentar importar os Pedidos", nullptr},
        {UpdateMode::CargaInicialPedidos, false, "TdmPedidos.GetPedidosItensVendedor", 0,
         "Falha ao tentar importar os Itens dos Pedidos", nullptr},
        {UpdateMode::CargaInicialPedidos, false, "TdmPedidos.GetPedidosFinanVendedor", 0,
         "Falha ao tentar importar o Financeiro dos Pedidos", nullptr},
        {UpdateMode::AtualizaPedidos, false, "TdmPedidos.GetPedidosVendedor", 0, "Falha ao tentar importar os Pedidos",
         nullptr},
    };
    int customer = 0;
    for (const auto &c : cases) {
        if (c.changedCustomer) {
            QThread::msleep(1100); // stamps have whole seconds
            backOffice({"cliente", QStringLiteral("Cliente Novo %1 Ltda").arg(++customer), "MG", "1"});
        }
        const qint64 counterBefore = c.counterKept ? localCounter(QString::fromLatin1(c.counterKept)) : 0;
        server.server().faults().clear();
        server.server().faults().set(QString::fromLatin1(c.method),
                                     {appserver::FaultPlan::Fault::Kind::Error, 0, c.passCalls, 1});
        EXPECT_EQ(run(c.mode), UpdateOutcome::Failed) << c.message;
        // The orders' wrappers show the server's own message first.
        ASSERT_FALSE(messages.texts().isEmpty()) << c.message;
        EXPECT_EQ(messages.texts().last(), QString::fromUtf8(c.message));
        if (QByteArray(c.method).endsWith("GetTabela")) {
            EXPECT_EQ(messages.texts().size(), 1) << c.message;
        }
        if (c.counterKept) {
            EXPECT_EQ(localCounter(QString::fromLatin1(c.counterKept)), counterBefore) << c.message;
        }
        EXPECT_EQ(rows("SELECT count(*) FROM movim"), orders) << c.message; // the orders load rolled back whole
        EXPECT_FALSE(data.db().inTransaction());
    }
    server.server().faults().clear();
}

// A server that stops answering ends the run when the client's time is up, and the
// key that was on its way stays as it was.
TEST_F(TableUpdateTest, AServerThatStopsAnsweringEndsTheRun)
{
    ASSERT_EQ(run(UpdateMode::CargaInicialCadastros), UpdateOutcome::Completed);
    data.db().execute(u"UPDATE controlecache SET ID = 2");
    remote::ClientModule impatient{
        {"127.0.0.1", server.port(), {wire::builtin::dataSnapUser, wire::builtin::dataSnapPassword}, 500, {}},
        messages};
    server.server().faults().set("TdmLookUps.GetTabela", {appserver::FaultPlan::Fault::Kind::Delay, 3000, 2});
    messages.clear();
    observer = RecordingObserver{};
    sync::TableUpdate update(data.db(), impatient, messages, observer, session, cancel);
    EXPECT_EQ(update.run(UpdateMode::CargaInicialCadastros), UpdateOutcome::Failed);
    EXPECT_FALSE(messages.texts().isEmpty());
    EXPECT_EQ(rows("SELECT count(*) FROM controlecache WHERE ID = 3"),
              rows("SELECT count(*) FROM controlecache") - rows("SELECT count(*) FROM controlecache WHERE ID = 2"));
    EXPECT_GT(rows("SELECT count(*) FROM controlecache WHERE ID = 2"), 0);
    EXPECT_EQ(data.db().scalar(u"PRAGMA integrity_check").toString(), "ok");
    server.server().faults().clear();
}

TEST_F(TableUpdateTest, ProductsAndBalancesBringOnlyChanges)
{
    ASSERT_EQ(run(UpdateMode::CargaInicialCadastros), UpdateOutcome::Completed);
    // A new stock quantity changes a balance and no product, hence the 0 products and 1 balance
    // expected below.
    backOffice({"estoque", "10002", "77"});
    ASSERT_EQ(run(UpdateMode::ProdutosESaldos), UpdateOutcome::Completed);
    // This mode announces two tables and no others, in this order.
    EXPECT_EQ(observer.tables, (QStringList{"PRODUTOS", "SALDOS"}));
    EXPECT_TRUE(observer.obs.contains("Atualizando Tabela _PRODUTOS_UPDATE [0]"));
    EXPECT_TRUE(observer.obs.contains("Atualizando Tabela _SALDOS_UPDATE [1]"));
    EXPECT_DOUBLE_EQ(data.db().scalar(u"SELECT Saldo_atual FROM saldos WHERE Codigo = '10002'").toDouble(), 77);
    EXPECT_EQ(messages.texts(), QStringList{"Arquivos Atualizados."});
}

// The initial orders load brings the company's orders whose keys local orders
// never transmitted hold: those move, whole, to keys neither side holds, and
// the run's log says which.
TEST_F(CollidingOrderKeysTest, InitialOrdersLoadMovesALocalOrderOffTheServersKey)
{
    const QString first = sendOrder(10), second = sendOrder(20);
    ASSERT_EQ(first, "00000001");
    addLocalOrder("00000001", 50);
    addLocalOrder("00000003", 70);

    ASSERT_EQ(run(UpdateMode::CargaInicialPedidos), UpdateOutcome::Completed);
    EXPECT_EQ(messages.texts(), QStringList{"Pedidos Importados."});
    for (const auto &[key, total] : {std::pair{first, 10}, std::pair{second, 20}}) {
        EXPECT_EQ(data.db()
                      .scalar(u"SELECT CAST(Total AS INT) || '/' || ID_Situacao FROM movim WHERE xref = ?", {key})
                      .toString(),
                  QStringLiteral("%1/2").arg(total))
            << key.toStdString();
        EXPECT_EQ(
            data.db().scalar(u"SELECT count(*) FROM movimmater WHERE xref = ? AND codigo = '10002'", {key}).toInt(), 1);
    }
    const QString moved = expectIntact(50);
    EXPECT_FALSE((QStringList{first, second, "00000003"}).contains(moved)) << moved.toStdString();
    EXPECT_EQ(expectIntact(70), "00000003");
    EXPECT_TRUE(observer.obs.contains(moveText(first, moved))) << observer.obs.join(" | ").toStdString();
}

// The orders update gives no local order never transmitted a situation of the
// company's: the order holding the server's key moves out of its way first.
TEST_F(CollidingOrderKeysTest, OrdersUpdateMovesALocalOrderOffTheServersKey)
{
    const QString first = sendOrder(10), second = sendOrder(20);
    addLocalOrder(first, 50);
    data.db().execute(
        u"INSERT INTO movim (xref, CP, ID_Situacao, Emissao, EntradaSaida, DataLancamento, DataAlteracao, "
        u"Hora, Total) VALUES (?, '000002', 2, '2026-12-14', '2026-12-14', '2026-12-14', '2026-12-14', "
        u"'09:00:00', 20)",
        {second}); // the company's copy, brought by an earlier load
    backOffice({"situacao", first, "5"});
    backOffice({"situacao", second, "5"});

    ASSERT_EQ(run(UpdateMode::AtualizaPedidos), UpdateOutcome::Completed);
    EXPECT_EQ(messages.texts(), QStringList{"Pedidos Atualizados."});
    const QString moved = expectIntact(50);
    EXPECT_NE(moved, first);
    EXPECT_EQ(data.db().scalar(u"SELECT count(*) FROM movim WHERE xref = ?", {first}).toInt(), 0);
    EXPECT_EQ(data.db().scalar(u"SELECT ID_Situacao FROM movim WHERE xref = ?", {second}).toInt(), 5);
    EXPECT_TRUE(observer.obs.contains(moveText(first, moved))) << observer.obs.join(" | ").toStdString();
}

// A key the file refuses to take ends the run in the user's words; the engine's
// cause goes to the log.
TEST_F(TableUpdateTest, AKeyTheFileRefusesEndsTheRunInTheUsersWords)
{
    data.db().execute(
        u"CREATE TRIGGER disco_cheio BEFORE UPDATE ON controlecache BEGIN SELECT RAISE(ABORT, 'disco cheio'); END");
    test::WarningLog log;
    EXPECT_EQ(run(UpdateMode::CargaInicialCadastros), UpdateOutcome::Failed);
    EXPECT_EQ(messages.texts(), QStringList{"Falha no Banco de Dados local. A Atualização não foi concluída."});
    EXPECT_TRUE(log.lines().join(u'\n').contains(u"disco cheio"));
    EXPECT_FALSE(data.db().inTransaction());
}
