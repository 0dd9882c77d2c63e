/*
 * Checks a customer's credit figures from the JSON answer up to the order entry that asks for
 * them. CreditPosition hands a request to CreditQueries, which calls the source away from the UI
 * thread; the source goes through the login session to a loopback server, and the outcome comes
 * back as the changed and finished signals. Tests therefore have to run the event loop while they
 * wait. The position is released first, then the queries, whose release waits for a running call,
 * and the session and server last.
 */
#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "customers/creditposition.h"
#include "orders/ordercredit.h"
#include "orders/orderentrypresenter.h"
#include "remote/login.h"
#include "serverdatabase.h"
#include "store/audit.h"
#include "support/loopbackserver.h"
#include "support/orderfixture.h"
#include "support/rawhttpserver.h"
#include "support/testhome.h"
#include "wire/builtincredentials.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace fv;
using customers::CreditFigures;
using customers::CreditPosition;
using customers::CreditQueries;

namespace {

// Both kinds of failure begin with this text and add their cause after it, so the tests compare
// beginnings.
const QString kError = QStringLiteral("Ocorreu um erro ao buscar os dados da Tabela: LimiteCredito\r\n");

// The session shows a failed login from the worker it runs on; the scripted
// service is for one thread, so the session gets this one.
class LockedMessages : public MessageService {
public:
    void information(const QString &text) override { add(text); }
    void warning(const QString &text) override { add(text); }
    void error(const QString &text) override { add(text); }
    // Records the question like any other text and answers no, so nothing blocks waiting for a
    // user.
    bool confirm(const QString &text, DefaultButton) override
    {
        add(text);
        return false;
    }
    // Returns a copy taken under the lock, so the test can go through it while the worker adds
    // more.
    QStringList texts() const
    {
        std::lock_guard lock(m_mutex);
        return m_texts;
    }

private:
    void add(const QString &text)
    {
        std::lock_guard lock(m_mutex);
        m_texts.append(text);
    }
    // Mutable because texts() is const and still has to lock.
    mutable std::mutex m_mutex;
    QStringList m_texts;
};

// The REST session's source, counting the calls that reached it and the ones that ended.
class CountingSource : public customers::CreditSource {
public:
    explicit CountingSource(remote::Login &session) : m_source(session) {}
    QString limiteCredito(const QString &customerCode) override
    {
        // Counted before the call goes out, so a test can wait for started to know that a query is
        // under way.
        ++started;
        // Counting in a destructor covers a return and an exception alike, and happens only after
        // the session's call is over.
        struct Guard {
            std::atomic<int> &count;
            ~Guard() { ++count; }
        } guard{ended};
        return m_source.limiteCredito(customerCode);
    }
    // Atomic because the query's thread writes the counters while the test's thread reads them.
    std::atomic<int> started = 0;
    std::atomic<int> ended = 0;

private:
    customers::SessionCreditSource<remote::Login> m_source;
};

remote::Login::Settings sessionAt(int port)
{
    // The session takes host and port as one text, unlike the ConnectionSettings of the client
    // module.
    return {QStringLiteral("127.0.0.1:%1").arg(port), wire::builtin::sessionLogin, wire::builtin::sessionServiceUser,
            wire::builtin::sessionServicePassword, 5000};
}

// Fills the two derived figures: what is not yet due is open minus overdue, and what is available
// is limit minus open. figures(800, 80, 8) gives 800, 80, 72, 8 and 720.
CreditFigures figures(double limit, double open, double overdue)
{
    return {limit, open, open - overdue, overdue, limit - open};
}

// The reference server's customer row, as its credit answer computes it.
void setCustomerCredit(test::LoopbackServer &server, const QString &code, double limit, double open, double overdue)
{
    auto database = appserver::ServerDatabase::open(server.databaseFile());
    ASSERT_TRUE(database) << database.error().toStdString();
    // The open amount is stored in debitopendente and the overdue part in saldoatual; the values
    // bind in the order of the question marks.
    database.value()->company().db.execute(
        u"UPDATE cp SET limitecredito = ?, debitopendente = ?, saldoatual = ? WHERE codigo = ?",
        {limit, open, overdue, code});
}

// Tells the two kinds of absence apart in a failure's output: no record at all, or a record with a
// dash for a figure it lacks.
std::string shown(const std::optional<CreditFigures> &f)
{
    if (!f)
        return "(sem registro)";
    auto one = [](const std::optional<double> &v) { return v ? std::to_string(*v) : std::string("-"); };
    return one(f->limiteCredito) + " " + one(f->emAberto) + " " + one(f->aVencer) + " " + one(f->vencidos) + " "
           + one(f->disponivel);
}

} // namespace

// Reads answers directly, without server or session.
TEST(CreditAnswer, RowsOfTheLimiteCreditoMember)
{
    // The reference server's own shape: every figure a number.
    Result<QList<CreditFigures>> rows = customers::readCreditPosition(
        R"({"LimiteCredito":[{"LimiteCredito":1234.56,"EmAberto":250,"AVencer":200,"Vencidos":50,"Disponivel":984.56}]})");
    ASSERT_TRUE(rows) << rows.error().toStdString();
    ASSERT_EQ(rows->size(), 1);
    EXPECT_EQ(rows->first(), (CreditFigures{1234.56, 250.0, 200.0, 50.0, 984.56}));

    // Field names in another letter case, numbers written as texts, a figure left out or null.
    rows = customers::readCreditPosition(
        R"({"limitecredito":[{"LIMITECREDITO":"1000.5","emaberto":null,"Vencidos":"","Disponivel":7},{"LimiteCredito":1}]})");
    ASSERT_TRUE(rows) << rows.error().toStdString();
    ASSERT_EQ(rows->size(), 2);
    // The text "1000.5" becomes a number, while the null, the empty text and the absent AVencer
    // all become no value. None of them turns into 0, which would be a real figure.
    EXPECT_EQ(rows->first(), (CreditFigures{1000.5, std::nullopt, std::nullopt, std::nullopt, 7.0}));

    // No member, or no rows: the table is emptied.
    for (const char *empty : {R"({"Outra":[{"LimiteCredito":1}]})", R"({"LimiteCredito":[]})", "{}"}) {
        // An empty list is a success, not a failure. The difference matters further up, where a
        // success without rows clears the figures and a failure keeps them.
        rows = customers::readCreditPosition(QString::fromLatin1(empty));
        ASSERT_TRUE(rows) << empty;
        EXPECT_TRUE(rows->isEmpty()) << empty;
    }
}

// The cases go from the outside in: the text, the top level, the member, the record, then a single
// figure. The message names the place, and records count from 1.
TEST(CreditAnswer, WhatCannotBeReadIsAFailure)
{
    struct Case {
        const char *json;
        const char *message; // part of the failure's text
    };
    for (const Case &c : {Case{"<html>erro</html>", "não é um JSON válido"},
                          Case{R"([{"LimiteCredito":1}])", "não é um objeto JSON"},
                          Case{R"({"LimiteCredito":{"LimiteCredito":1}})", "não é uma lista"},
                          Case{R"({"LimiteCredito":[1]})", "registro 1"},
                          Case{R"({"LimiteCredito":[{"EmAberto":"muito"}]})", "\"muito\" do campo EmAberto"},
                          Case{R"({"LimiteCredito":[{"Disponivel":true}]})", "campo Disponivel"}}) {
        const Result<QList<CreditFigures>> rows = customers::readCreditPosition(QString::fromLatin1(c.json));
        ASSERT_FALSE(rows) << c.json;
        EXPECT_TRUE(rows.error().contains(QString::fromUtf8(c.message))) << rows.error().toStdString();
    }
}

// The credit queries against the reference server's demo company, over its session service.
class CreditPositionTest : public testing::Test {
protected:
    // Each member is built from those above it, so the declaration order is required. Destruction
    // runs the other way and takes the position and the queries down while session and server
    // still exist.
    test::LoopbackServer server{test::LoopbackServer::demoCompany()};
    LockedMessages sessionMessages;
    remote::Login session{sessionAt(server.sessionPort()), sessionMessages};
    CountingSource source{session};
    // Held by pointer, like the position, so that a test can release either at a moment of its
    // choosing.
    std::unique_ptr<CreditQueries> queries = std::make_unique<CreditQueries>(source);
    ScriptedMessageService messages;
    std::unique_ptr<CreditPosition> credit = std::make_unique<CreditPosition>(queries.get(), messages);

    // Asks and waits until that customer's query has ended.
    void ask(const QString &code)
    {
        // The spy exists before the request, so a quick end cannot be missed. The wait runs the
        // event loop and looks for this customer's code, since another customer's query may end
        // first.
        QSignalSpy finished(credit.get(), &CreditPosition::finished);
        credit->request(code);
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.contains({code}); }, 15000)) << code.toStdString();
    }
};

TEST_F(CreditPositionTest, AGoodAnswerFillsTheFigures)
{
    // Gives 1234.56, 300, 254.5, 45.5 and 934.56.
    setCustomerCredit(server, "000001", 1234.56, 300, 45.5);
    QSignalSpy changed(credit.get(), &CreditPosition::changed);
    ask("000001");
    EXPECT_EQ(credit->figures(), figures(1234.56, 300, 45.5)) << shown(credit->figures());
    // One answer means one change, so a view listening to the signal redraws once.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_FALSE(credit->isRunning("000001"));
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join('|').toStdString();
    EXPECT_TRUE(sessionMessages.texts().isEmpty());

    // The demo company's own figures, unchanged, come through the same way.
    auto database = appserver::ServerDatabase::open(server.databaseFile());
    ASSERT_TRUE(database);
    // Expected values come from the database rather than from literals, so other demo figures
    // would not break the test.
    const store::Row row = *database.value()->company().db.firstRow(
        u"SELECT limitecredito, debitopendente, saldoatual FROM cp WHERE codigo = '000002'");
    ask("000002");
    EXPECT_EQ(credit->figures(), figures(row.value(0).toDouble(), row.value(1).toDouble(), row.value(2).toDouble()))
        << shown(credit->figures());
}

TEST_F(CreditPositionTest, TheUiThreadDoesNotWaitAndASecondAskWhileRunningIsIgnored)
{
    setCustomerCredit(server, "000003", 500, 100, 0);
    // Holds the answer back for 1500 ms, which leaves time to look at the state while the query
    // runs.
    server.server().faults().add("TSMCadastros._LimiteCredito=delay:1500");
    QSignalSpy finished(credit.get(), &CreditPosition::finished);
    QElapsedTimer clock;
    clock.start();
    credit->request("000003");
    credit->request("000003"); // the button pressed twice
    // Below the 1500 ms delay: a request that waited for its answer could not return this early.
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(credit->isRunning("000003"));
    EXPECT_FALSE(credit->figures());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 15000));
    QTest::qWait(100); // a second query would have ended as well by now
    EXPECT_EQ(finished.size(), 1);
    // The second request did not reach the source at all; one finished signal alone would not
    // prove that.
    EXPECT_EQ(source.started, 1);
    EXPECT_EQ(credit->figures(), figures(500, 100, 0));

    // Once it ended the customer can be asked again.
    server.server().faults().clear();
    ask("000003");
    EXPECT_EQ(source.started, 2);
}

// Two queries overlap and end in reverse order. The figures must belong to the customer asked
// last, not to the answer that arrives last.
TEST_F(CreditPositionTest, AnAnswerForAnEarlierCustomerIsDropped)
{
    setCustomerCredit(server, "000004", 9000, 1000, 200);
    setCustomerCredit(server, "000005", 700, 70, 7);
    QSignalSpy changed(credit.get(), &CreditPosition::changed);
    QSignalSpy finished(credit.get(), &CreditPosition::finished);

    ASSERT_TRUE(session.doLogin()); // so that the first query goes straight to the server
    server.server().faults().add("TSMCadastros._LimiteCredito=delay:1200");
    credit->request("000004"); // slow
    // Waits until the first query has reached the source; clearing the fault sooner could make it
    // fast as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.started == 1; }, 5000));
    QTest::qWait(200); // the server holds it now
    server.server().faults().clear();
    credit->request("000005"); // the order's customer changed meanwhile; this one answers first
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.contains({QStringLiteral("000005")}); }, 15000));
    EXPECT_EQ(credit->figures(), figures(700, 70, 7));
    // Remembered as a count because changing the customer may itself have raised the signal; what
    // matters is that the late answer adds nothing.
    const qsizetype changes = changed.size();

    // The dropped query still reports its end, so whoever waits for that customer is released.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.contains({QStringLiteral("000004")}); }, 15000));
    EXPECT_EQ(credit->customer(), "000005");
    EXPECT_EQ(credit->figures(), figures(700, 70, 7)) << shown(credit->figures());
    EXPECT_EQ(changed.size(), changes);
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(CreditPositionTest, ACustomerTheServerDoesNotKnowEmptiesTheFigures)
{
    setCustomerCredit(server, "000006", 100, 10, 1);
    // Figures have to be there first, or their removal could not be seen.
    ask("000006");
    ASSERT_TRUE(credit->figures());

    // The server answers {"LimiteCredito":[]} for a customer it no longer has.
    auto database = appserver::ServerDatabase::open(server.databaseFile());
    ASSERT_TRUE(database);
    database.value()->company().db.execute(u"DELETE FROM cp WHERE codigo = '000006'");
    QSignalSpy changed(credit.get(), &CreditPosition::changed);
    ask("000006");
    // An empty answer is a valid one: it clears the figures and tells the listeners, without any
    // message.
    EXPECT_FALSE(credit->figures()) << shown(credit->figures());
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(CreditPositionTest, ServerDownShowsTheMessageAndKeepsTheFigures)
{
    setCustomerCredit(server, "000007", 2000, 20, 2);
    ask("000007");
    const std::optional<CreditFigures> before = credit->figures();
    ASSERT_EQ(before, figures(2000, 20, 2));

    server.stop();
    QSignalSpy changed(credit.get(), &CreditPosition::changed);
    // finished is raised after a failure too, otherwise this wait would run out.
    ask("000007");
    ASSERT_EQ(messages.shown().size(), 1) << messages.texts().join('|').toStdString();
    EXPECT_EQ(messages.shown().first().kind, ScriptedMessageService::Kind::Error);
    EXPECT_TRUE(messages.texts().first().startsWith(kError + "Falha ao comunicar com o Servidor.\r\n"))
        << messages.texts().first().toStdString();
    // A failure leaves the last known figures in place and raises no change.
    EXPECT_EQ(credit->figures(), before);
    EXPECT_EQ(changed.size(), 0);
    EXPECT_FALSE(sessionMessages.texts().isEmpty()); // the session's new login failed too, and said so

    // Still usable: the same customer is asked again, and fails again.
    ask("000007");
    EXPECT_EQ(messages.shown().size(), 2);
    // One good query and two failed ones. The failure also ended the running state, or the last
    // request would have been ignored as a repeat.
    EXPECT_EQ(source.started, 3);
}

// Closing the screen must not wait for the server, while the end of the program must.
TEST_F(CreditPositionTest, TheScreenMayCloseWhileAQueryRuns)
{
    server.server().faults().add("TSMCadastros._LimiteCredito=delay:800");
    credit->request("000001");
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.started == 1; }, 5000));
    credit.reset(); // the window closed
    QTest::qWait(50);
    // About 50 ms have passed of an 800 ms delay, so releasing the position did not wait for the
    // answer.
    EXPECT_EQ(source.ended, 0); // still running

    // The program's end waits for it, so the session it uses outlives it.
    queries.reset();
    EXPECT_EQ(source.ended, 1);
    // Delivers whatever the query left in the event queue; with the position gone, none of it may
    // show a message.
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST_F(CreditPositionTest, WithoutQueriesNothingIsAsked)
{
    // Without queries the position still remembers its customer but starts nothing, and so is
    // never running.
    CreditPosition offline(nullptr, messages);
    offline.request("000001");
    EXPECT_EQ(offline.customer(), "000001");
    EXPECT_FALSE(offline.isRunning("000001"));
    // Gives a query started by mistake the time to show up in the counter.
    QTest::qWait(50);
    EXPECT_EQ(source.started, 0);
}

// Answers the reference server has no reason to give, from a server written by hand.
class OddAnswersTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The session service logs in and pings; the credit query gets `body`.
        raw = std::make_unique<test::RawHttpServer>([this](const httplib::Request &request,
                                                           httplib::Response &response) {
            if (request.path.find("TSM2/login") != std::string::npos) {
                // The session id runs up to the comma, here 1.2.3, and the expiry is 1200000 ms.
                response.set_header("Pragma", "dssession=1.2.3,dssessionexpires=1200000");
                response.set_content(R"({"result":[true]})", "application/json");
            } else if (request.path.find("ReverseString") != std::string::npos) {
                response.set_content(R"({"result":["321"]})", "application/json");
            } else {
                // The handler runs on the server's threads while answer() changes the body from
                // the test's thread.
                std::lock_guard lock(mutex);
                response.set_content(body, "application/json");
            }
        });
        session = std::make_unique<remote::Login>(sessionAt(raw->port()), sessionMessages);
        source = std::make_unique<CountingSource>(*session);
        queries = std::make_unique<CreditQueries>(*source);
        credit = std::make_unique<CreditPosition>(queries.get(), messages);
    }
    // Ends the queries while the source, session, server and messages they work with are all still
    // there. Left to member order, messages would go before queries.
    void TearDown() override
    {
        credit.reset();
        queries.reset();
    }
    // Sets what the credit query gets from now on; login and ping keep their own answers.
    void answer(const std::string &text)
    {
        std::lock_guard lock(mutex);
        body = text;
    }
    void ask(const QString &code)
    {
        QSignalSpy finished(credit.get(), &CreditPosition::finished);
        credit->request(code);
        // Any finished signal will do, because these tests have one query running at a time.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 15000));
    }

    std::mutex mutex;
    std::string body;
    std::unique_ptr<test::RawHttpServer> raw;
    LockedMessages sessionMessages;
    std::unique_ptr<remote::Login> session;
    std::unique_ptr<CountingSource> source;
    std::unique_ptr<CreditQueries> queries;
    ScriptedMessageService messages;
    std::unique_ptr<CreditPosition> credit;
};

TEST_F(OddAnswersTest, WithoutTheMemberTheFiguresGoAndBadJsonIsShown)
{
    answer(R"({"LimiteCredito":[{"LimiteCredito":10,"EmAberto":1,"AVencer":1,"Vencidos":0,"Disponivel":9}]})");
    ask("1");
    // The answer's five figures agree with figures(10, 1, 0): 1 not yet due and 9 available.
    ASSERT_EQ(credit->figures(), figures(10, 1, 0));

    answer(R"({"Outra":[]})");
    ask("1");
    // A missing member counts as an answer without rows, so the figures go and nothing is shown.
    EXPECT_FALSE(credit->figures());
    EXPECT_TRUE(messages.shown().isEmpty());

    // Puts the figures back, so that the failures below have something to keep.
    answer(R"({"LimiteCredito":[{"LimiteCredito":10,"EmAberto":1,"AVencer":1,"Vencidos":0,"Disponivel":9}]})");
    ask("1");
    answer("<html>Servidor em manutenção</html>");
    ask("1");
    ASSERT_EQ(messages.shown().size(), 1);
    // Text that is not JSON is reported as a communication failure, with the same beginning as
    // when the server is down.
    EXPECT_TRUE(messages.texts().first().startsWith(kError + "Falha ao comunicar com o Servidor.\r\n"))
        << messages.texts().first().toStdString();
    EXPECT_EQ(credit->figures(), figures(10, 1, 0)); // kept

    // A JSON answer the figures cannot be read from.
    answer(R"({"LimiteCredito":[{"LimiteCredito":"muito"}]})");
    ask("1");
    ASSERT_EQ(messages.shown().size(), 2);
    // This answer is proper JSON, so it passes the session and fails only when the figures are
    // read. The cause follows the prefix directly, without the communication line.
    EXPECT_TRUE(messages.texts().last().startsWith(kError + "O valor \"muito\""))
        << messages.texts().last().toStdString();
    EXPECT_EQ(credit->figures(), figures(10, 1, 0));
}

// The order entry asks for its customer's position.
class OrderCustomerTest : public CreditPositionTest {
protected:
    void SetUp() override
    {
        test::seedSalesOperation(*db);
        entry.create();
        // Connects the two before a customer is set, so the position hears of the first one as
        // well.
        orders::followOrderCustomer(*credit, entry);
        setCustomerCredit(server, "000008", 800, 80, 8);
        setCustomerCredit(server, "000009", 900, 90, 9);
    }
    // Is true at once when nothing runs for that customer, so a test that needs proof of a query
    // checks isRunning() or the figures as well.
    bool settled(const QString &code)
    {
        return QTest::qWaitFor([&] { return !credit->isRunning(code); }, 15000);
    }

    test::TestHome home;
    // The database comes from home and is used by audit and entry, hence the order of these
    // members.
    std::unique_ptr<store::Database> db = home.createDatabaseWithTables(test::orderEntryTables());
    SessionSettings orderSession = test::orderSession();
    store::Audit audit{*db, orderSession, messages};
    orders::OrderEntryPresenter entry{*db, messages, orderSession, audit, nullptr};
};

TEST_F(OrderCustomerTest, NewOrderChangedCustomerAndOpenedOrder)
{
    entry.novo(); // no customer yet: nothing asked
    EXPECT_EQ(source.started, 0);
    EXPECT_TRUE(credit->customer().isEmpty());

    ASSERT_TRUE(entry.setHeaderValue("CP", "000008"));
    // Setting the customer starts the query by itself; the test makes no request of its own.
    EXPECT_TRUE(credit->isRunning("000008"));
    ASSERT_TRUE(settled("000008"));
    EXPECT_EQ(credit->figures(), figures(800, 80, 8));

    // Another customer: the first one's figures go at once, the new ones follow.
    ASSERT_TRUE(entry.setHeaderValue("CP", "000009"));
    EXPECT_EQ(credit->customer(), "000009");
    // The old figures go before the new answer arrives, so one customer's credit is never shown
    // under another's code.
    EXPECT_FALSE(credit->figures());
    ASSERT_TRUE(settled("000009"));
    EXPECT_EQ(credit->figures(), figures(900, 90, 9));

    // Another header field asks nothing.
    const int asked = source.started;
    entry.setHeaderValue("Obs_New", "entregar pela manhã");
    EXPECT_EQ(source.started, asked);

    ASSERT_EQ(entry.gravar(), orders::OrderEntryPresenter::Focus::Unchanged)
        << messages.texts().join('|').toStdString();
    const QString xref = entry.document().xref();
    // Waits out a query that saving may have started, so it cannot mix with the ones below.
    ASSERT_TRUE(settled("000009"));

    // Opened in another order entry, the stored order's customer is asked.
    CreditPosition other(queries.get(), messages);
    orders::OrderEntryPresenter opening{*db, messages, orderSession, audit, nullptr};
    opening.create();
    orders::followOrderCustomer(other, opening);
    ASSERT_TRUE(opening.abreLancamento(xref));
    // The customer is known as soon as the order is open; the figures follow when the query ends.
    EXPECT_EQ(other.customer(), "000009");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !other.isRunning("000009"); }, 15000));
    EXPECT_EQ(other.figures(), figures(900, 90, 9));

    // A new order there has no customer: the figures go.
    opening.novo();
    // Having no customer clears the position at once, with no query to wait for.
    EXPECT_TRUE(other.customer().isEmpty());
    EXPECT_FALSE(other.figures());
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join('|').toStdString();
}
