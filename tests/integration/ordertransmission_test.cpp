#include "common/scriptedmessageservice.h"
#include "orders/ordernumbering.h"
#include "orders/orderserver.h"
#include "orders/ordertransmission.h"
#include "orders/ordertransmissionpresenter.h"
#include "remote/clientmodule.h"
#include "serverdatabase.h"
#include "support/loopbackserver.h"
#include "support/orderfixture.h"
#include "support/rawhttpserver.h"
#include "support/testhome.h"
#include "support/warninglog.h"
#include "wire/builtincredentials.h"

#include <QTcpServer>

#include <gtest/gtest.h>
#include <thread>

using namespace fv;

namespace {

using orders::Inclusion;

// Local orders with two items, an installment, an occurrence, a quotation
// link and an e-mail sent, transmitted to a reference server with the demo
// company. Their keys come from the device's numbering register.
class TransmissionTest : public testing::Test {
protected:
    TransmissionTest() = default;
    // A server whose order keys start at `firstOrderKey`.
    explicit TransmissionTest(qint64 firstOrderKey)
        : server(test::LoopbackServer::demoCompany(),
                 [firstOrderKey](appserver::ServerConfig &config) { config.firstOrderKey = firstOrderKey; })
    {}

    void SetUp() override
    {
        db->execute(u"INSERT INTO versao (ID_Device, Device_Nome) VALUES ('dev-1', 'NOTEBOOK-DO-BRUNO')");
        db->execute(u"INSERT INTO cp (codigo, nome, email) VALUES ('0000000001', 'Mercearia Ana', NULL)");
    }

    // A new local order in situation 1; `tag` makes its content unique.
    QString addOrder(const QString &tag)
    {
        const QString xref = orders::reservaNumeroPedido(*db, {});
        db->execute(u"INSERT INTO movim (xref, Tipomov, CP, ID_TipoLancamento, NFiscal, Emissao, EntradaSaida, "
                    u"DataLancamento, DataAlteracao, Hora, Total, ID_Situacao, Vendedor, Obs_New) VALUES "
                    u"(?, '010', '0000000001', 1, NULL, '2026-12-14', '2026-12-14', '2026-12-14', '2026-12-14', "
                    u"'10:00:00', 30, 1, '002', ?)",
                    {xref, tag});
        for (const char *code : {"10001", "10002"})
            db->execute(u"INSERT INTO movimmater (xref, codigo, data, Qtde, unitario, total) "
                        u"VALUES (?, ?, '2026-12-14', 1, 15, 15)",
                        {xref, QString::fromLatin1(code)});
        db->execute(u"INSERT INTO movimdupls (Xref, parcela, Valor, Dias, Vencimento, VencOriginal) "
                    u"VALUES (?, 1, 30, 30, '2027-01-13', '2027-01-13')",
                    {xref});
        db->execute(u"INSERT INTO movimocorrencia (XRef, Obs) VALUES (?, 'ligar amanhã')", {xref});
        db->execute(u"INSERT INTO movimpedido (xref, xrefpedido) VALUES ('00000900', ?)", {xref});
        db->execute(
            u"INSERT INTO email (\"to\", assunto, xref, CP) VALUES ('ana@mercearia.com.br', ?, ?, '0000000001')",
            {tag, xref});
        return xref;
    }

    // How many orders with this tag the company holds.
    int onServer(const QString &tag)
    {
        auto database = appserver::ServerDatabase::open(server.databaseFile());
        // Searches by tag because after a failed attempt the definitive key is unknown on the
        // client side.
        return database.value()->company().db.scalar(u"SELECT count(*) FROM movim WHERE Obs_New = ?", {tag}).toInt();
    }
    // The statement takes one parameter, which is a key or a tag depending on its WHERE clause.
    int local(QStringView sql, const QString &key) { return db->scalar(sql, {key}).toInt(); }

    // Every row of a fixture order's document under `key`: two lines, an
    // installment, an occurrence, a quotation link and an e-mail.
    void expectDocumentRows(const QString &key)
    {
        EXPECT_EQ(local(u"SELECT count(*) FROM movimmater WHERE xref = ?", key), 2);
        EXPECT_EQ(local(u"SELECT count(*) FROM movimdupls WHERE Xref = ?", key), 1);
        EXPECT_EQ(local(u"SELECT count(*) FROM movimocorrencia WHERE XRef = ?", key), 1);
        EXPECT_EQ(local(u"SELECT count(*) FROM movimpedido WHERE xrefpedido = ?", key), 1);
        EXPECT_EQ(local(u"SELECT count(*) FROM email WHERE xref = ?", key), 1);
    }
    // Exactly once at the company, transmitted here with every row of its
    // document under the definitive key; that key.
    QString expectTransmittedWhole(const QString &tag)
    {
        EXPECT_EQ(onServer(tag), 1) << tag.toStdString();
        const std::optional<store::Row> header = db->firstRow(u"SELECT * FROM movim WHERE Obs_New = ?", {tag});
        EXPECT_TRUE(header) << tag.toStdString();
        if (!header)
            return {};
        const QString definitive = header->text(u"xref");
        EXPECT_EQ(header->value(u"ID_Situacao").toInt(), 2);
        EXPECT_FALSE(header->text(u"NFiscal").isEmpty());
        EXPECT_EQ(local(u"SELECT count(*) FROM movim WHERE Obs_New = ?", tag), 1);
        expectDocumentRows(definitive);
        return definitive;
    }
    // The same, re-keyed once: nothing left under its provisional key.
    void expectTransmittedOnce(const QString &provisional, const QString &tag)
    {
        EXPECT_NE(expectTransmittedWhole(tag), provisional);
        for (const char16_t *table :
             {u"SELECT count(*) FROM movimmater WHERE xref = ?", u"SELECT count(*) FROM movimdupls WHERE Xref = ?",
              u"SELECT count(*) FROM movimocorrencia WHERE XRef = ?",
              u"SELECT count(*) FROM movimpedido WHERE xrefpedido = ?", u"SELECT count(*) FROM email WHERE xref = ?",
              u"SELECT count(*) FROM transmissaopedido WHERE Xref = ?"})
            EXPECT_EQ(local(table, provisional), 0) << QString::fromUtf16(table).toStdString();
    }

    remote::ClientModule clientAt(int port, int timeoutMs = 5000)
    {
        return remote::ClientModule(
            {"127.0.0.1", port, {wire::builtin::dataSnapUser, wire::builtin::dataSnapPassword}, timeoutMs, {}},
            messages);
    }

    test::LoopbackServer server{test::LoopbackServer::demoCompany()};
    test::TestHome home;
    // The two extra tables are the ones SetUp and addOrder write besides the usual order entry
    // tables.
    std::unique_ptr<store::Database> db =
        home.createDatabaseWithTables(test::orderEntryTables({"movimpedido", "versao"}));
    ScriptedMessageService messages;
    // clientAt runs during construction and already uses messages and the server's port, so both
    // have to be declared above this line.
    remote::ClientModule client = clientAt(server.port());
    orders::ClientOrderServer<remote::ClientModule> orderServer{client};
    orders::OrderTransmitter transmitter{*db, orderServer};
    // Reads the same database as the transmitter, which lets a test see what an attempt left
    // pending.
    orders::TransmissionJournal journal{*db};
};

// The company's keys start at 1, where the device's provisional keys start too.
class CollidingKeysTest : public TransmissionTest {
protected:
    CollidingKeysTest() : TransmissionTest(1) {}

    // The local order with this tag still as it was entered, whatever its key
    // now: never transmitted, with every row of its document.
    QString expectIntact(const QString &tag)
    {
        const std::optional<store::Row> header = db->firstRow(u"SELECT * FROM movim WHERE Obs_New = ?", {tag});
        EXPECT_TRUE(header) << tag.toStdString() << " is gone";
        if (!header)
            return {};
        const QString key = header->text(u"xref");
        EXPECT_EQ(header->value(u"ID_Situacao").toInt(), 1);
        EXPECT_TRUE(header->value(u"NFiscal").isNull());
        expectDocumentRows(key);
        EXPECT_EQ(local(u"SELECT count(*) FROM auxmovim WHERE id_movim = ?", key), 1) << "its reservation";
        return key;
    }
};

} // namespace

TEST_F(TransmissionTest, AnOrderIsStoredAndReKeyedWithEveryRowThatRefersToIt)
{
    const QString xref = addOrder("simples");
    const orders::TransmissionResult result = transmitter.criaPedidoJSON(xref);
    ASSERT_EQ(result.inclusion, Inclusion::Stored);
    expectTransmittedOnce(xref, "simples");
    // Number and stamp of the server's answer must be the ones stored locally. Joining them checks
    // both at once, and a NULL in either would turn the whole text into NULL.
    EXPECT_EQ(db->scalar(u"SELECT NFiscal || '/' || DHUA FROM movim WHERE xref = ?", {result.stored.xref}).toString(),
              result.stored.nfiscal + u'/' + result.stored.dhua);
}

// Each fault, then retries until the order goes: the company has it once and
// the local order is re-keyed once with all its rows.
TEST_F(TransmissionTest, EveryFaultEndsWithTheOrderAtTheCompanyExactlyOnce)
{
    const QString tag = "falha";
    // An attempt fails in one of two ways. Without a usable answer, or when the answer cannot be
    // written locally, criaPedidoJSON throws and the order stays pending. When the server answers
    // with a refusal it returns ServerError, and nothing is left to confirm.
    struct Fault {
        const char *name;
        std::function<void(const QString &xref)> play; // the first attempt, under the fault
        bool unconfirmed;                              // the order is left "not confirmed"
    };
    const Fault faults[] = {
        {"conexão recusada",
         [&](const QString &xref) {
             QTcpServer closed;
             ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
             // Read before close(), since a QTcpServer that no longer listens reports port 0.
             // Closing then leaves a port where the connection is refused.
             const int port = closed.serverPort();
             closed.close();
             remote::ClientModule nowhere = clientAt(port);
             orders::ClientOrderServer<remote::ClientModule> unreachable{nowhere};
             EXPECT_THROW(orders::OrderTransmitter(*db, unreachable).criaPedidoJSON(xref), remote::RemoteError);
         },
         true},
        {"erro 500",
         [&](const QString &xref) {
             server.server().faults().add("TServerMethods1.IncluiPedido=error*1");
             EXPECT_EQ(transmitter.criaPedidoJSON(xref).inclusion, Inclusion::ServerError);
         },
         false},
        {"resposta perdida",
         [&](const QString &xref) {
             // The company already has the order at this point, so the retry must be matched with
             // the stored one and not added as another.
             server.server().faults().add("TServerMethods1.IncluiPedido=lose-answer*1");
             EXPECT_THROW(transmitter.criaPedidoJSON(xref), remote::RemoteError);
         },
         true},
        {"tempo esgotado",
         [&](const QString &xref) {
             // A client that waits 500 ms against a delay of 1500 ms gives up first, while the
             // server still completes the call. The pause afterwards keeps that late call from
             // overlapping with the retry.
             server.server().faults().add("TServerMethods1.IncluiPedido=delay:1500*1");
             remote::ClientModule impatient = clientAt(server.port(), 500);
             orders::ClientOrderServer<remote::ClientModule> slow{impatient};
             EXPECT_THROW(orders::OrderTransmitter(*db, slow).criaPedidoJSON(xref), remote::RemoteError);
             std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // the server finishes the first call
         },
         true},
        {"sessão expirada",
         [&](const QString &xref) {
             // An expired session is reported by the server in an answer, so it counts as a
             // refusal. The retries use the same client and must still get through.
             server.server().faults().add("TServerMethods1.IncluiPedido=expire*1");
             EXPECT_EQ(transmitter.criaPedidoJSON(xref).inclusion, Inclusion::ServerError);
         },
         false},
        {"falha ao regravar localmente",
         [&](const QString &xref) {
             // Lets the server accept the order and then aborts the local re-keying at the
             // installments. The checks in the loop below still expect the header and both items
             // under the provisional key, so a partial re-keying has to be undone as a whole.
             db->execute(u"CREATE TRIGGER disco_cheio BEFORE UPDATE OF xref ON movimdupls "
                         u"BEGIN SELECT RAISE(ABORT, 'disco cheio'); END");
             EXPECT_THROW(transmitter.criaPedidoJSON(xref), std::exception);
             // Has to go before the retries, or each of them would fail in the same place.
             db->execute(u"DROP TRIGGER disco_cheio");
             ASSERT_TRUE(journal.find(xref)->answer) << "the server's answer is kept for the retry";
         },
         true},
    };
    for (const Fault &fault : faults) {
        SCOPED_TRACE(fault.name);
        // The faults run against one server and one local database, so each order needs its own
        // tag, such as "falha-erro 500". With a shared tag the counts by tag would add up.
        const QString named = tag + u'-' + QString::fromUtf8(fault.name);
        const QString xref = addOrder(named);
        fault.play(xref);
        // Removes a fault that was not used up, so the retries run undisturbed.
        server.server().faults().clear();
        EXPECT_EQ(journal.isPending(xref), fault.unconfirmed);
        EXPECT_EQ(local(u"SELECT ID_Situacao FROM movim WHERE xref = ?", xref), 1) << "still the provisional order";
        EXPECT_EQ(local(u"SELECT count(*) FROM movimmater WHERE xref = ?", xref), 2);

        // Success renames the key, so the loop ends once the provisional row is gone. The limit of
        // three keeps a retry that never succeeds from looping forever; the check below then
        // reports it.
        for (int attempt = 0; attempt < 3 && db->firstRow(u"SELECT xref FROM movim WHERE xref = ?", {xref}); ++attempt)
            transmitter.criaPedidoJSON(xref);
        expectTransmittedOnce(xref, named);
    }
}

// The server's copy of an order whose answer was lost can arrive with an
// orders update before the retry: the order itself takes its place.
TEST_F(TransmissionTest, ARetryReplacesTheCopyAnOrdersUpdateBroughtMeanwhile)
{
    const QString xref = addOrder("copia");
    server.server().faults().add("TServerMethods1.IncluiPedido=lose-answer*1");
    EXPECT_THROW(transmitter.criaPedidoJSON(xref), remote::RemoteError);
    auto database = appserver::ServerDatabase::open(server.databaseFile());
    // The client never received the key, so it is taken from the server's own file.
    const QString definitive =
        database.value()->company().db.scalar(u"SELECT xref FROM movim WHERE Obs_New = 'copia'").toString();
    // Plays the part of the orders update: same definitive key and tag, but situation 3 and no
    // items. Left in place, it would be in the way of the re-keying or remain as a second row with
    // the tag. The final check expects one row in situation 2.
    db->execute(u"INSERT INTO movim (xref, Emissao, EntradaSaida, DataLancamento, DataAlteracao, Hora, ID_Situacao, "
                u"Obs_New) VALUES (?, '2026-12-14', '2026-12-14', '2026-12-14', '2026-12-14', '10:00:00', 3, 'copia')",
                {definitive});

    EXPECT_EQ(transmitter.criaPedidoJSON(xref).stored.xref, definitive);
    expectTransmittedOnce(xref, "copia");
}

// Three orders where the second is refused: the first goes, the others stay as they were.
TEST_F(TransmissionTest, ARunStopsAtTheFirstOrderThatDoesNotGo)
{
    // A braced list is evaluated from left to right, so the keys rise in the order um, dois, tres.
    const QStringList keys = {addOrder("um"), addOrder("dois"), addOrder("tres")};
    // "@1" lets one call pass and "*1" fails just the next, so "um" goes and "dois" is refused.
    server.server().faults().add("TServerMethods1.IncluiPedido=error@1*1");
    // Sorted by key, so rows 0, 1 and 2 are um, dois and tres. The situations below are asked for
    // by row number.
    store::RowSet rows = db->query(u"SELECT xref, NFiscal, ID_Situacao FROM movim ORDER BY xref");
    // Queued in advance for the one question transmitir() asks before it starts.
    messages.answer(true);
    orders::OrderTransmissionPresenter dialog(rows, transmitter, messages);
    EXPECT_FALSE(dialog.transmitir());
    EXPECT_EQ(messages.texts().value(0), "Deseja transmitir o(s) [ 3 ] Pedido(s) selecionado(s)?");
    EXPECT_EQ(dialog.situacao(0), 2);
    EXPECT_EQ(dialog.situacao(1), 1);
    EXPECT_EQ(dialog.situacao(2), 1);
    expectTransmittedOnce(keys[0], "um");
    for (const QString &key : {keys[1], keys[2]}) {
        EXPECT_EQ(local(u"SELECT ID_Situacao FROM movim WHERE xref = ?", key), 1);
        EXPECT_EQ(local(u"SELECT count(*) FROM movimmater WHERE xref = ?", key), 2);
        // A refusal is a definite answer and the third order was not sent, so neither waits for
        // confirmation.
        EXPECT_FALSE(journal.isPending(key));
    }
    EXPECT_EQ(onServer("dois") + onServer("tres"), 0);
}

// The company gives the second order the first one's provisional key: the
// first moves, whole, to a fresh key and the third stays as it was.
TEST_F(CollidingKeysTest, TheOrderHoldingTheServersKeyMovesToAFreshKey)
{
    const QStringList keys = {addOrder("um"), addOrder("dois"), addOrder("tres")};
    ASSERT_EQ(keys.first(), "00000001");
    const orders::TransmissionResult result = transmitter.criaPedidoJSON(keys[1]);
    ASSERT_EQ(result.inclusion, Inclusion::Stored);
    ASSERT_EQ(result.stored.xref, keys[0]) << "the server's keys do not collide";
    expectTransmittedOnce(keys[1], "dois");

    const QString moved = expectIntact("um");
    EXPECT_FALSE(keys.contains(moved)) << moved.toStdString();
    ASSERT_TRUE(result.moved);
    EXPECT_EQ(result.moved->from, keys[0]);
    EXPECT_EQ(result.moved->to, moved);
    EXPECT_EQ(local(u"SELECT count(*) FROM auxmovim WHERE id_movim = ?", keys[0]), 0);
    EXPECT_EQ(expectIntact("tres"), keys[2]);
    EXPECT_EQ(onServer("um") + onServer("tres"), 0);
}

// In one run the first order takes the key of the next one, which still goes,
// under its new key: each order reaches the company once, and the salesperson
// reads which order moved.
TEST_F(CollidingKeysTest, ARunSendsAMovedOrderUnderItsNewKey)
{
    const QString first = addOrder("primeiro");
    const QString second = addOrder("segundo");
    db->execute(u"INSERT INTO movim (xref, Emissao, EntradaSaida, DataLancamento, DataAlteracao, Hora, ID_Situacao, "
                u"Obs_New) VALUES ('00000009', '2026-12-14', '2026-12-14', '2026-12-14', '2026-12-14', '10:00:00', 3, "
                u"'antigo')"); // an order transmitted long ago
    store::RowSet rows = db->query(
        u"SELECT xref, NFiscal, ID_Situacao FROM movim WHERE xref IN (?, ?) ORDER BY xref DESC", {first, second});
    messages.answer(true);
    orders::OrderTransmissionPresenter dialog(rows, transmitter, messages);
    EXPECT_TRUE(dialog.transmitir()) << messages.texts().join(" | ").toStdString();

    ASSERT_EQ(dialog.outcomes().size(), 2);
    const orders::TransmissionOutcome &sent = dialog.outcomes().at(0);
    EXPECT_EQ(sent.stored.xref, first);
    EXPECT_EQ(expectTransmittedWhole("segundo"), first);
    ASSERT_TRUE(sent.moved);
    EXPECT_EQ(dialog.outcomes().at(1).provisional, sent.moved->to);
    EXPECT_EQ(dialog.value(1, u"xref").toString(), sent.moved->to);
    expectTransmittedOnce(sent.moved->to, "primeiro");
    EXPECT_EQ(local(u"SELECT count(*) FROM movim WHERE Obs_New = ?", "antigo"), 1);
    EXPECT_EQ(messages.texts().value(1),
              QStringLiteral("O pedido não transmitido %1 passou para a chave provisória %2: a chave %1 é de um pedido "
                             "do servidor.")
                  .arg(first, sent.moved->to));
}

// The company has the order but the device cannot re-key it: the box says so in
// the user's words, the engine's cause goes to the log, and the retry can follow.
TEST_F(TransmissionTest, ALocalFailureAfterTheServerStoredTheOrderIsShownInTheUsersWords)
{
    const QString xref = addOrder("regravar");
    db->execute(u"CREATE TRIGGER disco_cheio BEFORE UPDATE OF xref ON movimdupls "
                u"BEGIN SELECT RAISE(ABORT, 'disco cheio'); END");
    store::RowSet rows = db->query(u"SELECT xref, NFiscal, ID_Situacao FROM movim WHERE xref = ?", {xref});
    messages.answer(true);
    orders::OrderTransmissionPresenter dialog(rows, transmitter, messages);
    test::WarningLog log;
    EXPECT_FALSE(dialog.transmitir());
    EXPECT_EQ(messages.texts().value(1), "O Pedido não pôde ser transmitido.")
        << messages.texts().join(" | ").toStdString();
    EXPECT_FALSE(messages.texts().join(u'\n').contains(u"disco cheio"));
    EXPECT_TRUE(log.lines().join(u'\n').contains(u"disco cheio"));
    EXPECT_EQ(dialog.situacao(0), 1);

    db->execute(u"DROP TRIGGER disco_cheio");
    transmitter.criaPedidoJSON(xref);
    expectTransmittedOnce(xref, "regravar");
}

// A yes whose key or number no order can take: the run fails with a message
// that says so, the order keeps its provisional key and every row, and the
// journal keeps the message, so the retry sends it again.
TEST_F(TransmissionTest, AYesWithAKeyOrNumberOfNoOrdersFormIsAFailedTransmission)
{
    struct Case {
        const char *name;
        std::string key, number; // JSON values
    };
    const Case cases[] = {
        {"chave nula", "null", R"("000123")"},
        {"chave vazia", R"("")", R"("000123")"},
        {"chave de 5000 caracteres", '"' + std::string(5000, '7') + '"', R"("000123")"},
        {"chave com letras", R"("0000012A")", R"("000123")"},
        {"número com ../", R"("00000077")", R"("../../000123")"},
        {"número nulo", R"("00000077")", "null"},
        {"número de 9 dígitos", R"("00000077")", R"("123456789")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = R"({"result":[)" + c.key + ',' + c.number + R"(,"2027-01-03 10:00:00.0",true]})";
        test::RawHttpServer hostile([&](const httplib::Request &, httplib::Response &response) {
            response.set_content(body, "application/json");
        });
        remote::ClientModule liar = clientAt(hostile.port());
        orders::ClientOrderServer<remote::ClientModule> liarServer{liar};
        orders::OrderTransmitter liarTransmitter{*db, liarServer};

        const QString tag = QStringLiteral("hostil-") + QString::fromUtf8(c.name);
        const QString xref = addOrder(tag);
        store::RowSet rows = db->query(u"SELECT xref, NFiscal, ID_Situacao FROM movim WHERE xref = ?", {xref});
        messages.clear();
        messages.answer(true);
        orders::OrderTransmissionPresenter dialog(rows, liarTransmitter, messages);
        test::WarningLog log;
        EXPECT_FALSE(dialog.transmitir());
        ASSERT_EQ(dialog.outcomes().size(), 1);
        EXPECT_EQ(dialog.outcomes().at(0).kind, orders::TransmissionOutcome::Kind::Failed);
        EXPECT_EQ(messages.texts().value(1),
                  QStringLiteral("O servidor respondeu à transmissão do pedido %1 com uma chave ou um número de pedido "
                                 "inválido. O pedido continua com a chave provisória, como não confirmado; transmita-o "
                                 "de novo mais tarde.")
                      .arg(xref));
        EXPECT_EQ(dialog.situacao(0), 1);

        EXPECT_EQ(local(u"SELECT ID_Situacao FROM movim WHERE xref = ?", xref), 1);
        EXPECT_TRUE(db->scalar(u"SELECT NFiscal FROM movim WHERE xref = ?", {xref}).isNull());
        EXPECT_EQ(local(u"SELECT count(*) FROM movimmater WHERE xref = ?", xref), 2);
        EXPECT_EQ(local(u"SELECT count(*) FROM movimdupls WHERE Xref = ?", xref), 1);
        EXPECT_EQ(
            db->scalar(u"SELECT count(*) FROM movim WHERE xref NOT GLOB '[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]'")
                .toInt(),
            0);
        ASSERT_TRUE(journal.isPending(xref));
        EXPECT_FALSE(journal.find(xref)->answer);

        transmitter.criaPedidoJSON(xref); // the reference server, which answers well
        expectTransmittedOnce(xref, tag);
    }
}
