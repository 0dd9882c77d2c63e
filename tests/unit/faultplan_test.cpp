/*
 * Checks the plan that makes chosen server methods fail on purpose, and how the service carries it
 * out. A rule names a method or the wildcard, a kind of fault, and optionally how many calls to
 * let pass and how many to fault. The first tests ask the plan directly and read the outcome call
 * by call. The later ones send requests through a RestService that holds a pointer to the same
 * plan, so a rule added between two calls applies to the next one. Asking the plan uses up a call,
 * even through a const reference, so the order and number of questions matter.
 */
#include "faultplan.h"
#include "restservice.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

using namespace fv;
using namespace fv::appserver;
using Kind = FaultPlan::Fault::Kind;

namespace {

// Successive calls of one method as a picture: 'x' faulted, '.' answered normally.
QString playCalls(const FaultPlan &plan, const QString &className, const QString &methodName, int calls)
{
    // Each question advances the count of the rule it meets, so a second picture of the same
    // method continues where the first ended.
    QString picture;
    for (int i = 0; i < calls; ++i)
        picture += plan.faultFor(className, methodName) ? u'x' : u'.';
    return picture;
}

} // namespace

TEST(FaultPlan, RulesAndTheCallsTheyFault)
{
    // The number after @ is how many calls pass first, and the one after * is how many are then
    // faulted. With "error@2*1" calls 1 and 2 pass, call 3 faults and the rest pass, giving
    // "..x..."; the two parts may come in either order. Without * the faults do not end within the
    // six calls.
    const struct {
        const char *rule;
        Kind kind;
        int delayMs;
        const char *calls;
    } cases[] = {
        {"X.Y=error", Kind::Error, 0, "xxxxxx"},
        {"X.Y=drop", Kind::Drop, 0, "xxxxxx"},
        {"X.Y=expire", Kind::ExpireSession, 0, "xxxxxx"},
        {"X.Y=delay:1500", Kind::Delay, 1500, "xxxxxx"},
        {"X.Y=lose-answer", Kind::LoseAnswer, 0, "xxxxxx"},
        {"X.Y=LOSE-ANSWER", Kind::LoseAnswer, 0, "xxxxxx"},
        {"X.Y=error@0", Kind::Error, 0, "xxxxxx"},
        {"X.Y=drop@2", Kind::Drop, 0, "..xxxx"},
        {"X.Y=lose-answer*1", Kind::LoseAnswer, 0, "x....."},
        {"X.Y=delay:20*2", Kind::Delay, 20, "xx...."},
        {"X.Y=error@2*1", Kind::Error, 0, "..x..."},
        {"X.Y=error*1@2", Kind::Error, 0, "..x..."},
        {"X.Y=expire@1*3", Kind::ExpireSession, 0, ".xxx.."},
        {"X.Y=delay:5@1*1", Kind::Delay, 5, ".x...."},
        {" X.Y = lose-answer*2 ", Kind::LoseAnswer, 0, "xx...."},
    };
    for (const auto &c : cases) {
        FaultPlan plan;
        ASSERT_TRUE(plan.add(QString::fromLatin1(c.rule))) << c.rule;
        QString played;
        for (int i = 0; i < 6; ++i) {
            const auto fault = plan.faultFor("X", "Y");
            played += fault ? u'x' : u'.';
            if (fault) {
                EXPECT_EQ(fault->kind, c.kind) << c.rule;
                EXPECT_EQ(fault->delayMs, c.delayMs) << c.rule;
            }
        }
        EXPECT_EQ(played, QString::fromLatin1(c.calls)) << c.rule;
        // A rule for X.Y must leave X.Z alone, even though the class is the same.
        EXPECT_EQ(playCalls(plan, "X", "Z", 2), "..") << c.rule << ": another method";
    }
}

TEST(FaultPlan, RulesThatDoNotReadAreRefusedAndChangeNothing)
{
    // Spaces around the name and at the ends are accepted elsewhere, but not inside the count, as
    // in "error* 1". A count of zero is refused after * although zero is accepted after @, and a
    // count too large to hold is refused as well.
    for (const char *rule : {"X.Y=explode", "X.Y=lose_answer", "X.Y=delay:soon", "X.Y=delay:-5", "X.Y=delay:",
                             "=error", "X.Y=", "X.Y", "X.Y=error@", "X.Y=error@-1", "X.Y=error@x", "X.Y=error*",
                             "X.Y=error*-1", "X.Y=error*abc", "X.Y=error*+1", "X.Y=error*1x", "X.Y=lose-answer*0",
                             "X.Y=error@1@2", "X.Y=error*1*2", "X.Y=@2*1", "X.Y=*1", "X.Y=error*99999999999",
                             "X.Y=error* 1"}) {
        FaultPlan plan;
        // A valid rule for the same method goes in first, so a refused text that had overwritten
        // or removed it would show up in the kind or the delay below.
        ASSERT_TRUE(plan.add("X.Y=delay:7"));
        EXPECT_FALSE(plan.add(QString::fromLatin1(rule))) << rule;
        const auto kept = plan.faultFor("X", "Y");
        ASSERT_TRUE(kept) << rule;
        EXPECT_EQ(kept->kind, Kind::Delay) << rule;
        EXPECT_EQ(kept->delayMs, 7) << rule;
    }
}

TEST(FaultPlan, MethodRulesWinOverTheWildcardAndEachRuleCountsItsOwnCalls)
{
    FaultPlan plan;
    ASSERT_TRUE(plan.add("*=error*2"));
    ASSERT_TRUE(plan.add("TServerMethods1.IncluiPedido=lose-answer*1"));
    // The method's own rule, whatever the case of the name.
    ASSERT_TRUE(plan.faultFor("tservermethods1", "INCLUIPEDIDO"));
    // The method's own rule is spent, yet the wildcard, which still has two faults to give, does
    // not step in. A method with its own rule never falls back to it here.
    EXPECT_EQ(plan.faultFor("TServerMethods1", "IncluiPedido"), std::nullopt);
    // The wildcard is one rule: its two faulted calls are shared by every other method.
    EXPECT_EQ(plan.faultFor("A", "B")->kind, Kind::Error);
    EXPECT_EQ(plan.faultFor("C", "D")->kind, Kind::Error);
    EXPECT_EQ(plan.faultFor("A", "B"), std::nullopt);
    // A method not asked about before gets no fresh allowance: A.B and C.D have used up both.
    EXPECT_EQ(plan.faultFor("E", "F"), std::nullopt);

    // Setting a rule again starts its count again; clear() removes every rule.
    ASSERT_TRUE(plan.add("TServerMethods1.IncluiPedido=lose-answer*1"));
    EXPECT_EQ(playCalls(plan, "TServerMethods1", "IncluiPedido", 3), "x..");
    // The same as a rule with @1*1: no delay, one call let through, one faulted.
    plan.set("A.B", {Kind::Drop, 0, 1, 1});
    EXPECT_EQ(playCalls(plan, "A", "B", 4), ".x..");
    plan.clear();
    EXPECT_EQ(playCalls(plan, "TServerMethods1", "IncluiPedido", 2), "..");
}

// How the service plays the faults: drop closes before the method runs,
// lose-answer after it ran, whether it succeeded or not.
struct FaultDispatchTest : testing::Test {
    MethodRegistry registry;
    SessionStore sessions{60'000};
    wire::Credentials credentials{"u", "p"};
    FaultPlan faults;
    // Takes the address of the plan, so the fixture's members must stay declared in this order,
    // with the service after what it refers to.
    RestService service{registry, sessions, credentials, 1024, &faults};
    int runs = 0;

    void SetUp() override
    {
        registry.add("TDados", "Grava", 1, [this](const CallContext &call) -> Result<MethodResult> {
            // Counted before the input is looked at, so a run that ends in a failure counts too.
            ++runs;
            if (call.text(0) == u"falha")
                return Failure{QStringLiteral("recusado")};
            return MethodResult{{"true"}, std::nullopt};
        });
    }
    // Builds the request as a client would and hands it straight to the service, so no network is
    // involved and the reply's drop flag can be read directly.
    HttpReply send(const QString &input)
    {
        const wire::HttpRequest request = wire::buildRequest({"TDados", "Grava", wire::Verb::Get, {input}}, credentials);
        return service.handle({request.method, request.path, {}, request.headers, request.body});
    }
};

TEST_F(FaultDispatchTest, DropClosesBeforeTheMethodRunsAndLoseAnswerAfter)
{
    const struct {
        const char *rule, *input;
        int runs;
    } cases[] = {
        {"TDados.Grava=drop", "ok", 0},
        {"TDados.Grava=lose-answer", "ok", 1},
        {"TDados.Grava=lose-answer", "falha", 1}, // a failed method's error is lost as well
    };
    for (const auto &c : cases) {
        // The cases share one fixture, so the earlier rule and the run count must both be cleared
        // before the next case.
        faults.clear();
        runs = 0;
        ASSERT_TRUE(faults.add(QString::fromLatin1(c.rule)));
        const HttpReply reply = send(QString::fromLatin1(c.input));
        EXPECT_TRUE(reply.dropConnection) << c.rule << ' ' << c.input;
        EXPECT_TRUE(reply.body.isEmpty()) << c.rule << ' ' << c.input;
        EXPECT_EQ(runs, c.runs) << c.rule << ' ' << c.input;
    }
}

TEST_F(FaultDispatchTest, AnswersComeBackOnceTheFaultedCallsAreSpent)
{
    ASSERT_TRUE(faults.add("TDados.Grava=lose-answer*1"));
    EXPECT_TRUE(send("ok").dropConnection);
    const HttpReply second = send("ok");
    EXPECT_FALSE(second.dropConnection);
    EXPECT_EQ(second.status, 200);
    EXPECT_EQ(second.body, "{\"result\":[true]}");
    const HttpReply failed = send("falha");
    EXPECT_FALSE(failed.dropConnection);
    EXPECT_EQ(failed.status, 500);
    // The lost answer, the good one and the refused one each ran the method. A client that repeats
    // a call after a lost answer therefore makes it run twice.
    EXPECT_EQ(runs, 3);
}
