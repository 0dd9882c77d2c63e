/*
 * Calls RestService::handle directly, mostly with requests built by the client's own wire helpers,
 * so that encoding and decoding are checked against each other. The fixture registers one method
 * under four prefixed names; each handler stores its inputs in received and answers with its own
 * name, which shows both what the verb picked and what arrived. Requests the helpers would not
 * build are written by hand.
 */
#include "restservice.h"
#include "support/qtprinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace fv;
using namespace fv::appserver;

// The verb and body rules of DataSnap's dispatch, without HTTP.
struct RestServiceTest : testing::Test {
    // Registry, sessions and credentials come before service because members are initialised in
    // this order and service is constructed from them.
    MethodRegistry registry;
    SessionStore sessions{60'000};
    wire::Credentials credentials{"u", "p"};
    // 1024 is the body limit in bytes that the oversized request below runs into.
    RestService service{registry, sessions, credentials, 1024};
    QList<QVariant> received;

    void SetUp() override
    {
        for (const char *name : {"Grava", "updateGrava", "acceptGrava", "cancelGrava"})
            registry.add("TDados", name, 3, [this, name](const CallContext &call) -> Result<MethodResult> {
                received = call.inputs;
                // The value is JSON text, hence the added quotes.
                return MethodResult{{"\"" + QByteArray(name) + "\""}, std::nullopt};
            });
    }
    HttpReply send(const wire::RestCall &call, QByteArray body = {})
    {
        wire::HttpRequest request = wire::buildRequest(call, credentials);
        // Only a null body keeps the one built for the call; an empty but non-null one would
        // replace it.
        HttpExchange exchange{request.method, request.path, {}, request.headers, body.isNull() ? request.body : body};
        return service.handle(exchange);
    }
    QString calledName(const HttpReply &reply) const
    {
        // Missing parts read as an empty string, so an error reply fails the name comparison
        // instead of crashing.
        return QJsonDocument::fromJson(reply.body).object().value("result").toArray().at(0).toString();
    }
};

TEST_F(RestServiceTest, VerbsChooseTheMethodPrefixUnlessTheNameIsQuoted)
{
    EXPECT_EQ(calledName(send({"TDados", "Grava", wire::Verb::Get, {}})), "Grava");
    EXPECT_EQ(calledName(send({"TDados", "Grava", wire::Verb::Post, {}})), "Grava"); // the client quotes POST names
    // The headers are borrowed from an empty built call for their credentials; the path leaves the
    // name unquoted.
    const wire::HttpRequest unquoted{"POST", "/datasnap/rest/TDados/Grava/", wire::buildRequest({}, credentials).headers, {}};
    EXPECT_EQ(calledName(service.handle({unquoted.method, unquoted.path, {}, unquoted.headers, {}})), "updateGrava");
    const HttpReply put = send({"TDados", "Grava", wire::Verb::Put, {}});
    EXPECT_EQ(put.status, 201);
    EXPECT_EQ(calledName(put), "acceptGrava");
    EXPECT_EQ(calledName(send({"TDados", "Grava", wire::Verb::Delete, {}})), "cancelGrava");
}

TEST_F(RestServiceTest, PathThenBodyInputsAndNulls)
{
    // The slash in a/b must not split the path, and the three inputs must arrive in their original
    // order.
    send({"TDados", "Grava", wire::Verb::Post, {QString("a/b"), wire::JsonText{R"({"k":1})"}, QString("c")}});
    ASSERT_EQ(received.size(), 3);
    EXPECT_EQ(received[0], QVariant("a/b"));
    EXPECT_EQ(received[1].value<QJsonValue>().toObject().value("k").toInt(), 1);
    EXPECT_EQ(received[2], QVariant("c"));

    send({"TDados", "Grava", wire::Verb::Post, {QString("x"), wire::JsonText{"[1,2]"}}});
    EXPECT_EQ(received[1].value<QJsonValue>().toArray().size(), 2); // one body input travels bare
    EXPECT_TRUE(received[2].isNull()); // missing inputs are NULL

    send({"TDados", "Grava", wire::Verb::Get, {std::monostate{}, QString(), QString("null")}});
    EXPECT_TRUE(received[0].isNull());
    EXPECT_EQ(received[1], QVariant(""));
    EXPECT_TRUE(received[2].isNull()); // the text "null" cannot travel in a path
}

TEST_F(RestServiceTest, MalformedRequestsAreErrorsNotCrashes)
{
    const auto error = [](const HttpReply &reply) {
        return QJsonDocument::fromJson(reply.body).object().value("error").toString();
    };
    EXPECT_EQ(send({"TDados", "Grava", wire::Verb::Post, {}}, "{not json").status, 500);
    // 2000 spaces and a 1 are valid JSON, so only the size of 2001 bytes can be refused.
    EXPECT_TRUE(error(send({"TDados", "Grava", wire::Verb::Post, {}}, QByteArray(2000, ' ') + "1")).contains("exceeds"));
    // Four inputs for a method registered with three.
    EXPECT_EQ(send({"TDados", "Grava", wire::Verb::Get, {QString("1"), QString("2"), QString("3"), QString("4")}}).status, 500);
    const auto headers = wire::buildRequest({}, credentials).headers;
    EXPECT_EQ(service.handle({"GET", "/outra/coisa", {}, headers, {}}).status, 404);
    // Under the service's prefix but naming no method, this is a 500; a path outside the prefix is
    // a 404.
    EXPECT_EQ(service.handle({"GET", "/datasnap/rest/", {}, headers, {}}).status, 500);
    registry.add("TDados", "Falha", 0, [](const CallContext &) -> Result<MethodResult> {
        throw std::runtime_error("banco fora do ar");
    });
    const HttpReply thrown = send({"TDados", "Falha", wire::Verb::Get, {}});
    EXPECT_EQ(thrown.status, 500);
    // The exception stays inside handle, and its text becomes the error message.
    EXPECT_EQ(error(thrown), "banco fora do ar");
}
