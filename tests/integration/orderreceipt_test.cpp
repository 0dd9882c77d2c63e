/*
 * Checks how the server recognises an order it already holds, so that sending it again returns the
 * first key, number and stamp instead of storing a second order. orderMessage builds the JSON
 * parts, a client module sends them over a real connection, and ServerRows reads the outcome from
 * the server's database file. Together the tests show that device name, provisional key and
 * content decide whether two messages are the same order. Tests on the shared server compare order
 * counts with a value taken at their start.
 */
#include "appserver.h"
#include "common/scriptedmessageservice.h"
#include "demodata.h"
#include "remote/clientmodule.h"
#include "serverdatabase.h"
#include "support/demoserversuite.h"
#include "support/loopbackserver.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

using namespace fv;
using namespace fv::appserver;
using namespace fv::remote;

namespace {

// The JSON parts in the order in which incluiPedidoNovo takes them.
struct OrderMessage {
    QByteArray movim, customer, items, installments;
};

// Builds an order with one installment in which only the provisional key and the items vary. Equal
// arguments give identical bytes, so a test can repeat a message exactly or change just the part
// it is about.
OrderMessage orderMessage(const QString &provisional,
                          const QByteArray &items = R"([{"codigo":"10001","data":"2026-12-14","qtde":1}])")
{
    const QByteArray movim = QStringLiteral(R"({"xref":"%1","cp":"000001","vendedor":"002","emissao":"2026-12-14",)"
                                            R"("entradasaida":"2026-12-14","datalancamento":"2026-12-14",)"
                                            R"("dataalteracao":"2026-12-14","hora":"09:00:00","total":10})")
                                 .arg(provisional)
                                 .toUtf8();
    return {movim, {}, items, R"([{"parcela":1,"valor":10,"dias":30,"vencimento":"2027-01-13","vencoriginal":"2027-01-13"}])"};
}

ConnectionSettings settingsFor(int port)
{
    return {"127.0.0.1", port, {wire::builtin::dataSnapUser, wire::builtin::dataSnapPassword}, 5000, {}};
}

// Sends an order as the client does; a refusal fails the test with what was shown.
ClientModule::NewOrder send(ClientModule &module, ScriptedMessageService &messages, const OrderMessage &message,
                            const QString &deviceName)
{
    ClientModule::NewOrder order;
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns
    // void. After a refusal the caller still gets an order back and goes on to its own checks.
    EXPECT_TRUE(module.incluiPedidoNovo(message.movim, message.customer, message.items, message.installments, "WIN32",
                                        deviceName, order))
        << deviceName << ' ' << messages.texts().join(u'\n');
    return order;
}

// What the server stored, read over a connection of its own as the back office reads it.
class ServerRows {
public:
    explicit ServerRows(const QString &file) : m_database(ServerDatabase::open(file).value()) {}

    int count(const QString &statement, const QVariantList &values = {})
    {
        return m_database->company().db.scalar(statement, values).toInt();
    }
    store::RowSet rows(const QString &statement, const QVariantList &values = {})
    {
        return m_database->company().db.query(statement, values);
    }
    // The definitive key's items, "code x quantity".
    QStringList items(const QString &xref)
    {
        // Sorted by code so that the list does not depend on the order of insertion. Going through
        // a double drops trailing zeros: a stored 3.000 of item 10002 reads "10002x3".
        const store::RowSet found = rows("SELECT codigo, qtde FROM movimmater WHERE xref = ? ORDER BY codigo", {xref});
        QStringList items;
        for (int i = 0; i < found.size(); ++i)
            items.append(found.value(i, 0).toString() + u'x' + QString::number(found.value(i, 1).toDouble()));
        return items;
    }

private:
    std::unique_ptr<ServerDatabase> m_database;
};

// Every test uses device names of its own on the shared server.
class OrderReceiptTest : public test::DemoServerSuite {
protected:
    // The server outlives the single test, so a fault left over from a test that stopped early
    // would strike the next one.
    void TearDown() override { s_server->faults().clear(); }

    // Counts the orders of the other tests too, so only the difference from an earlier count means
    // anything.
    int orders() { return server.count("SELECT count(*) FROM movim"); }
    int ordersKeyed(const QString &xref) { return server.count("SELECT count(*) FROM movim WHERE xref = ?", {xref}); }

    ScriptedMessageService messages;
    // Its initialiser uses messages, which therefore has to be declared above it.
    ClientModule module{settingsFor(s_server->port()), messages};
    ServerRows server{s_loopback->databaseFile()};
};

} // namespace

TEST_F(OrderReceiptTest, TheSameOrderSentAgainGetsItsFirstAnswer)
{
    const int before = orders();
    const OrderMessage message = orderMessage("00000011");
    const ClientModule::NewOrder first = send(module, messages, message, "NB-REENVIO|WIN32");
    // Stops here on a bad first answer, since everything below is compared with it. Definitive
    // keys have eight characters.
    ASSERT_EQ(first.xref.size(), 8);

    OrderMessage reordered = message; // the same members written in another order are the same order
    reordered.movim = R"({"total":10,"hora":"09:00:00","vendedor":"002","cp":"000001","xref":"00000011",)"
                      R"("emissao":"2026-12-14","entradasaida":"2026-12-14","datalancamento":"2026-12-14",)"
                      R"("dataalteracao":"2026-12-14"})";
    // The first round repeats the bytes exactly, the second only the content, so a plain byte
    // comparison on the server would fail the second.
    for (const OrderMessage &again : {message, reordered}) {
        const ClientModule::NewOrder answer = send(module, messages, again, "NB-REENVIO|WIN32");
        EXPECT_EQ(answer.xref, first.xref);
        EXPECT_EQ(answer.number, first.number);
        EXPECT_EQ(answer.stamp, first.stamp);
    }
    // One row under the key and one more in total: the repeats neither added an order under
    // another key nor doubled this one.
    EXPECT_EQ(ordersKeyed(first.xref), 1);
    EXPECT_EQ(orders(), before + 1);
    EXPECT_EQ(server.items(first.xref), QStringList{"10001x1"});
    EXPECT_EQ(server.count("SELECT count(*) FROM movimdupls WHERE Xref = ?", {first.xref}), 1);
    // A recognised repeat is a normal answer, so the user sees nothing.
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(OrderReceiptTest, TwoNotebooksWithOneNameAndOneProvisionalKeyKeepTheirOrders)
{
    const int before = orders();
    // Device name and provisional key are equal below; only the items tell the two orders apart,
    // one piece of 10001 against three of 10002.
    const OrderMessage fromFirst = orderMessage("00000001", R"([{"codigo":"10001","data":"2026-12-14","qtde":1}])");
    const OrderMessage fromSecond = orderMessage("00000001", R"([{"codigo":"10002","data":"2026-12-14","qtde":3}])");
    const ClientModule::NewOrder first = send(module, messages, fromFirst, "NOTEBOOK|WIN32");
    const ClientModule::NewOrder second = send(module, messages, fromSecond, "NOTEBOOK|WIN32");
    EXPECT_NE(second.xref, first.xref);
    EXPECT_NE(second.number, first.number);
    EXPECT_EQ(orders(), before + 2);
    EXPECT_EQ(ordersKeyed(first.xref), 1);
    EXPECT_EQ(ordersKeyed(second.xref), 1);
    EXPECT_EQ(server.items(first.xref), QStringList{"10001x1"});
    EXPECT_EQ(server.items(second.xref), QStringList{"10002x3"});

    // Each notebook sending its order again gets its own key back.
    EXPECT_EQ(send(module, messages, fromSecond, "NOTEBOOK|WIN32").xref, second.xref);
    // Sent after the other order was both stored and repeated, so a server that answered with its
    // latest receipt for this name and key would return the wrong key here.
    EXPECT_EQ(send(module, messages, fromFirst, "NOTEBOOK|WIN32").xref, first.xref);
    EXPECT_EQ(orders(), before + 2);
}

TEST_F(OrderReceiptTest, TheSameContentFromAnotherDeviceIsAnotherOrder)
{
    const int before = orders();
    const OrderMessage message = orderMessage("00000021");
    const ClientModule::NewOrder first = send(module, messages, message, "NB-ANA|WIN32");
    // The message is the same down to its provisional key; the device name alone makes it a new
    // order.
    const ClientModule::NewOrder second = send(module, messages, message, "NB-BRUNO|WIN32");
    EXPECT_NE(second.xref, first.xref);
    EXPECT_EQ(orders(), before + 2);
    EXPECT_EQ(server.items(first.xref), QStringList{"10001x1"});
    EXPECT_EQ(server.items(second.xref), QStringList{"10001x1"});
}

TEST_F(OrderReceiptTest, AnOrderWhoseAnswerWasLostIsAnsweredWithItsKeyWhenSentAgain)
{
    // The server carries out the call but its answer does not arrive. The "*1" uses the fault up
    // after one call, so the repeat further down gets through.
    ASSERT_TRUE(s_server->faults().add("TServerMethods1.IncluiPedido=lose-answer*1"));
    const int before = orders();
    const OrderMessage message = orderMessage("00000031");
    ClientModule::NewOrder lost;
    // A missing answer surfaces as an exception and not as a false return, so send() would not do
    // here.
    EXPECT_THROW(module.incluiPedidoNovo(message.movim, message.customer, message.items, message.installments, "WIN32",
                                         "NB-PERDIDO|WIN32", lost),
                 RemoteError);

    // The server kept the order although the client never heard of it.
    EXPECT_EQ(orders(), before + 1);
    // The receipt links device and provisional key to the key and number that the lost answer
    // carried. The repeat has to return exactly these.
    const store::RowSet receipt = server.rows("SELECT Xref, NFiscal FROM pedidosrecebidos WHERE Dispositivo = ? "
                                              "AND XrefProvisoria = ?",
                                              {"NB-PERDIDO|WIN32", "00000031"});
    // This device name is used by no other test, so a second row could only come from this order.
    ASSERT_EQ(receipt.size(), 1);
    const QString stored = receipt.value(0, 0).toString();
    EXPECT_EQ(ordersKeyed(stored), 1);

    const ClientModule::NewOrder again = send(module, messages, message, "NB-PERDIDO|WIN32");
    EXPECT_EQ(again.xref, stored);
    EXPECT_EQ(again.number, receipt.value(0, 1).toString());
    EXPECT_EQ(orders(), before + 1);
    EXPECT_EQ(server.items(stored), QStringList{"10001x1"});
}

// A server file seeded when receipts were keyed by device and provisional key
// alone: its receipts are kept, and two orders under one name and key no longer collide.
TEST(OrderReceipt, AReceiptTableWithoutContentIsRekeyed)
{
    // Seeds the file with the demo company and then swaps the receipts table for one without the
    // Conteudo column, holding one receipt. The client later sends an order under that receipt's
    // device name and provisional key.
    test::LoopbackServer loopback([](ServerDatabase &database) {
        test::LoopbackServer::demoCompany()(database);
        database.company().db.executeScript(
            u"DROP TABLE pedidosrecebidos;"
            u"CREATE TABLE pedidosrecebidos (Dispositivo VARCHAR(60) NOT NULL, XrefProvisoria VARCHAR(8) NOT NULL, "
            u"Xref VARCHAR(8), NFiscal VARCHAR(8), DHUA DATETIME, PRIMARY KEY (Dispositivo, XrefProvisoria));"
            u"INSERT INTO pedidosrecebidos VALUES ('NOTEBOOK|WIN32', '00000001', '49999999', '999999', "
            u"'2026-12-01 08:00:00');");
    });
    ScriptedMessageService messages;
    ClientModule module(settingsFor(loopback.port()), messages);
    ServerRows server(loopback.databaseFile());

    const OrderMessage message = orderMessage("00000001");
    const ClientModule::NewOrder first = send(module, messages, message, "NOTEBOOK|WIN32");
    EXPECT_EQ(first.xref.size(), 8);
    // The old receipt matches in device and provisional key but has no content to compare.
    // Answering with its key would make the client take over the key of a different order.
    EXPECT_NE(first.xref, "49999999");
    EXPECT_EQ(send(module, messages, message, "NOTEBOOK|WIN32").xref, first.xref);
    // The old receipt was inserted without an order row, so the new order is the only one, even
    // after being sent twice.
    EXPECT_EQ(server.count("SELECT count(*) FROM movim"), 1);
    // The old receipt and the new one share device and provisional key. Under the old primary key
    // the second row would have been rejected.
    EXPECT_EQ(server.count("SELECT count(*) FROM pedidosrecebidos"), 2);
    // Naming Conteudo in the query also proves that the column now exists and that the old row was
    // carried over into the new layout.
    EXPECT_EQ(server.count("SELECT count(*) FROM pedidosrecebidos WHERE Xref = '49999999' AND Conteudo = ''"), 1);
    EXPECT_TRUE(messages.shown().isEmpty());
}
