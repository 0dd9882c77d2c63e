#include "restservice.h"
#include "sessionstore.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>
#include <vector>

using namespace fv;
using namespace fv::appserver;

namespace {

// A clock the test moves by hand, so nothing sleeps.
struct FakeClock {
    qint64 now = 1'000'000;
    SessionStore::Clock clock()
    {
        return [this] { return now; };
    }
};

constexpr qint64 kLifetime = 1000;

} // namespace

TEST(SessionStoreTest, LapsedSessionsAreDroppedWithoutTheirIdsComingBack)
{
    const struct {
        qint64 elapsed;
        int heldAfterNextOpen; // the three old sessions plus the new one, or the new one alone
    } cases[] = {
        {kLifetime - 1, 4},
        {kLifetime, 1}, // a session lapses at the end of its lifetime, not one millisecond later
        {10 * kLifetime, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.elapsed);
        FakeClock time;
        SessionStore store(kLifetime, 100, time.clock());
        const QStringList old{store.open(), store.open(), store.open()};
        EXPECT_EQ(store.liveCount(), 3);
        time.now += c.elapsed;
        const QString fresh = store.open();
        EXPECT_EQ(store.liveCount(), c.heldAfterNextOpen);
        EXPECT_TRUE(store.touch(fresh));
        EXPECT_EQ(store.touch(old[0]), c.heldAfterNextOpen == 4);
    }

    // A touch of some other id sweeps as well, even one the store never gave.
    FakeClock time;
    SessionStore store(kLifetime, 100, time.clock());
    store.open();
    store.open();
    time.now += kLifetime;
    EXPECT_FALSE(store.touch(QStringLiteral("1.2.3")));
    EXPECT_EQ(store.liveCount(), 0);
}

TEST(SessionStoreTest, TouchRenewsTheWholeLifetime)
{
    FakeClock time;
    SessionStore store(kLifetime, 100, time.clock());
    const QString used = store.open();
    const QString idle = store.open();
    for (int round = 0; round < 5; ++round) {
        time.now += kLifetime - 1;
        ASSERT_TRUE(store.touch(used)) << round;
    }
    EXPECT_EQ(store.liveCount(), 1); // the idle one went with the second touch
    EXPECT_FALSE(store.touch(idle));

    time.now += kLifetime - 1;
    EXPECT_TRUE(store.touch(used)); // renewed from the last touch, not from opening
    time.now += kLifetime;
    EXPECT_FALSE(store.touch(used));
    EXPECT_EQ(store.liveCount(), 0);
}

// With a bound of three, the fourth session evicts the one used longest ago.
TEST(SessionStoreTest, OpeningBeyondTheBoundEvictsTheLeastRecentlyUsed)
{
    const struct {
        std::vector<int> touched; // among the first three, in order
        int evicted;
    } cases[] = {
        {{}, 0},           // oldest opened
        {{0}, 1},          // a touch moves the oldest behind the others
        {{0, 1}, 2},       // the only one left untouched
        {{2, 1, 0}, 2},    // touched first of all, so used longest ago
        {{1, 0, 1, 2}, 0}, // a second touch counts, not the first
    };
    for (const qint64 step : {1, 0}) { // a frozen clock still tells the order of use
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << "step " << step << ", evicted " << c.evicted);
            FakeClock time;
            SessionStore store(kLifetime, 3, time.clock());
            QStringList ids;
            for (int i = 0; i < 3; ++i) {
                ids.append(store.open());
                time.now += step;
            }
            for (const int i : c.touched) {
                ASSERT_TRUE(store.touch(ids[i]));
                time.now += step;
            }
            const QString fourth = store.open();
            EXPECT_EQ(store.liveCount(), 3);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(store.touch(ids[i]), i != c.evicted) << i;
            EXPECT_TRUE(store.touch(fourth));
        }
    }
}

TEST(SessionStoreTest, ClosedSessionsFreeTheirPlaceUnderTheBound)
{
    FakeClock time;
    SessionStore store(kLifetime, 2, time.clock());
    const QString first = store.open();
    const QString second = store.open();
    store.close(first);
    store.close(first); // twice is harmless
    EXPECT_EQ(store.liveCount(), 1);
    const QString third = store.open();
    EXPECT_TRUE(store.touch(second)); // nothing was evicted for the third
    EXPECT_TRUE(store.touch(third));

    store.expireAll();
    EXPECT_EQ(store.liveCount(), 0);
    EXPECT_FALSE(store.touch(second));
    // The store works on as new: eviction and sweeping see only what came after.
    time.now += 1;
    const QString after = store.open();
    const QString later = store.open();
    const QString latest = store.open();
    EXPECT_EQ(store.liveCount(), 2);
    EXPECT_FALSE(store.touch(after));
    EXPECT_TRUE(store.touch(later));
    EXPECT_TRUE(store.touch(latest));
    time.now += kLifetime;
    store.open();
    EXPECT_EQ(store.liveCount(), 1);
}

TEST(SessionStoreTest, VariablesGoWithTheirSession)
{
    const QString key = QStringLiteral("empresa");
    const auto set = [&](SessionStore &store, const QString &id) { store.setVariable(id, key, QStringLiteral("01")); };

    // Lapsed, then swept by another session's open.
    FakeClock time;
    SessionStore store(kLifetime, 2, time.clock());
    const QString lapsed = store.open();
    set(store, lapsed);
    EXPECT_EQ(store.variable(lapsed, key), QStringLiteral("01"));
    time.now += kLifetime;
    EXPECT_FALSE(store.variable(lapsed, key)); // lapsed but still held
    store.open();
    EXPECT_FALSE(store.variable(lapsed, key));
    EXPECT_TRUE(store.variables(lapsed).isEmpty());
    set(store, lapsed); // a write does not bring it back
    EXPECT_TRUE(store.variables(lapsed).isEmpty());
    EXPECT_FALSE(store.touch(lapsed));

    // Evicted by the bound.
    const QString evicted = store.open(); // the store now holds two
    set(store, evicted);
    time.now += 1;
    store.open();
    store.open();
    EXPECT_FALSE(store.touch(evicted));
    EXPECT_TRUE(store.variables(evicted).isEmpty());
}

TEST(SessionStoreTest, MemoryFollowsTheSessionsInUseUnderALoginFlood)
{
    // Short lifetime, clock moving a millisecond per login: only the last lifetime's logins stay.
    {
        FakeClock time;
        SessionStore store(kLifetime, SessionStore::kDefaultMaximumSessions, time.clock());
        for (int i = 0; i < 100'000; ++i) {
            store.open();
            ++time.now;
        }
        EXPECT_LE(store.liveCount(), kLifetime);
        EXPECT_GT(store.liveCount(), 0);
    }
    // Long lifetime: the bound holds, and a client that keeps working keeps its session.
    {
        FakeClock time;
        SessionStore store(60 * 60 * 1000, 1000, time.clock());
        const QString active = store.open();
        for (int i = 0; i < 100'000; ++i) {
            store.open();
            if (i % 500 == 0) {
                ASSERT_TRUE(store.touch(active)) << i;
            }
        }
        EXPECT_EQ(store.liveCount(), 1000);
        EXPECT_TRUE(store.touch(active));
    }
}

TEST(SessionStoreTest, TheDefaultStoreUsesTheDefaultBoundAndTheSteadyClock)
{
    SessionStore store(60'000);
    EXPECT_EQ(store.maximumSessions(), SessionStore::kDefaultMaximumSessions);
    EXPECT_EQ(SessionStore(60'000, 0).maximumSessions(), 1); // never below one session
    const QString id = store.open();
    EXPECT_TRUE(store.touch(id));
    SessionStore instant(0);
    EXPECT_FALSE(instant.touch(instant.open())); // no lifetime: lapsed at once
}

// Through the service: a login evicting an older session makes that one's
// next request answer SessionExpired, like a lapsed one.
TEST(SessionStoreTest, AnEvictedSessionAnswersSessionExpired)
{
    MethodRegistry registry;
    registry.add("TDados", "Eco", 0, [](const CallContext &) -> Result<MethodResult> {
        return MethodResult{{"true"}, std::nullopt};
    });
    FakeClock time;
    SessionStore sessions(kLifetime, 1, time.clock());
    const wire::Credentials credentials{"u", "p"};
    RestService service(registry, sessions, credentials, 1024);
    const auto call = [&](const QString &sessionId) {
        const wire::HttpRequest request =
            wire::buildRequest({"TDados", "Eco", wire::Verb::Get, {}}, credentials, sessionId);
        const HttpReply reply = service.handle({request.method, request.path, {}, request.headers, request.body});
        QString id;
        for (const auto &[name, value] : reply.headers)
            if (name == "Pragma")
                id = wire::parseSessionPragma(value).value_or(wire::SessionHeader{}).id;
        return std::pair{wire::parseAnswer(reply.status, reply.body).kind, id};
    };

    const auto [firstKind, first] = call({});
    ASSERT_EQ(firstKind, wire::RestAnswer::Kind::Ok);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(call(first).first, wire::RestAnswer::Kind::Ok);
    const auto [secondKind, second] = call({}); // a new login
    ASSERT_EQ(secondKind, wire::RestAnswer::Kind::Ok);
    EXPECT_NE(second, first);
    EXPECT_EQ(call(first).first, wire::RestAnswer::Kind::SessionExpired);
    EXPECT_EQ(call(second).first, wire::RestAnswer::Kind::Ok);
}
