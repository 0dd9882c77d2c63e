/*
 * Checks the text side of the exchange with a DataSnap REST server. Binary documents are packed as
 * base64 over zlib, named payloads are wrapped in one of three JSON list layouts, and calls become
 * request paths, headers and bodies. Answers are sorted into kinds by status and body, and the
 * JSON writer and date helpers are checked on their own. Expected texts are mostly spelled out in
 * full, so escapes, header order and trailing slashes count as part of the behaviour.
 */
#include "support/qtprinters.h"
#include "wire/datasetlist.h"
#include "wire/jsonwriter.h"
#include "wire/payload.h"
#include "wire/restframing.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace fv::wire;

TEST(Payload, Base64LinesOverZlib)
{
    QByteArray document = "ADBS";
    quint32 state = 12345; // incompressible enough to need several lines
    for (int i = 0; i < 3000; ++i)
        document.append(char((state = state * 1103515245u + 12345u) >> 24));
    const QByteArray text = encodePayload(document);
    EXPECT_TRUE(text.startsWith("eJ")); // zlib header 78 9C
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_GT(lines.size(), 1);
    // The last line is left out because it may be shorter. Splitting at LF leaves the CR at the
    // end of the others.
    for (int i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i], lines[i].left(76) + "\r") << i; // 76 characters, then CR LF
    EXPECT_EQ(decodePayload(text).value(), document);
}

TEST(Payload, ReadingIsTolerant)
{
    // The document ends in whitespace and a "\/" pair on purpose: trimming or unescaping applied
    // to the raw document would damage it.
    const QByteArray document = "ADBS" + QByteArray(100, '\1') + "\r\n \t\\/"; // binary bytes that look like text
    const QByteArray noBreaks = deflate(document).toBase64();
    const QByteArray jsonEscaped = QByteArray(noBreaks).replace("/", "\\/");
    const QByteArray padded = "  " + encodePayload(document) + "\r\n";
    // The accepted forms are base64 without line breaks, base64 with "/" escaped as in JSON,
    // base64 of an uncompressed document, the raw document itself, and the normal form with blanks
    // around it.
    for (const QByteArray &text : QList<QByteArray>{noBreaks, jsonEscaped, document.toBase64(), document, padded})
        EXPECT_EQ(decodePayload(text).value(), document) << text.left(20).toStdString();
}

TEST(Payload, MalformedAndOversizedPayloadsAreRefused)
{
    // 8 MiB of zeros shrink to a few kilobytes, so the limit has to apply to the inflated size: 1
    // MiB refuses this payload and 16 MiB lets it through.
    const QByteArray bomb = deflate(QByteArray(8 << 20, '\0')).toBase64();
    const auto capped = decodePayload(bomb, {1 << 20});
    ASSERT_FALSE(capped);
    EXPECT_TRUE(capped.error().contains("limite")) << capped.error();
    EXPECT_TRUE(decodePayload(bomb, {16 << 20}));

    struct Bad {
        QByteArray text;
        const char *says;
    };
    // Each text fails at a different stage: characters outside the base64 alphabet, valid base64
    // around bytes that are not zlib, and a zlib stream that lost its last 6 bytes, among them its
    // 4-byte checksum.
    for (const Bad &c : {Bad{"eJ*&^%", "base64"}, Bad{QByteArray("not zlib at all").toBase64(), "zlib"},
                         Bad{deflate("ADBS" + QByteArray(1000, 'a')).chopped(6).toBase64(), "truncado"}}) {
        const auto decoded = decodePayload(c.text);
        ASSERT_FALSE(decoded) << c.text.toStdString();
        EXPECT_TRUE(decoded.error().contains(c.says)) << decoded.error();
    }
}

TEST(DataSetList, EveryLayoutReadsBackItsDatasets)
{
    const QList<NamedPayload> datasets = {{"QClientes", "eJxzdHIOAAAA//8="}, {"", "eJwDAAAAAAE="}};
    for (ListLayout layout : {ListLayout::Newer, ListLayout::Older, ListLayout::Plain}) {
        // The list is placed inside a "result" array and parsed again, so it is read the way it
        // would arrive in an answer.
        const QByteArray answer = "{\"result\":[" + writeDataSetList(datasets, layout) + "]}";
        const QJsonDocument parsed = QJsonDocument::fromJson(answer);
        ASSERT_TRUE(parsed.isObject()) << int(layout);
        const auto read = readDataSetList(parsed.object().value("result").toArray().at(0));
        ASSERT_TRUE(read) << read.error();
        ASSERT_EQ(read.value().size(), 2);
        // The plain object comes back in name order.
        const int first = layout == ListLayout::Plain ? 1 : 0;
        EXPECT_EQ(read.value()[first].name, "QClientes");
        EXPECT_EQ(read.value()[first].payload, datasets[0].payload);
        EXPECT_EQ(read.value()[1 - first].name, "");
    }
}

TEST(DataSetList, NewerLayoutHasTheMarshalledShape)
{
    const QByteArray json = writeDataSetList({{"Q", "eJ/+"}}, ListLayout::Newer);
    // The ids count objects in the order they open: the outer object is 1, the member list's owner
    // 2, the pair 3, its name 4 and its value 5. The slash of "eJ/+" is written as "\/".
    EXPECT_EQ(json, "{\"type\":\"Data.FireDACJSONReflect.TFDJSONDataSets\",\"id\":1,\"fields\":{"
                    "\"FDataSets\":{\"type\":\"System.JSON.TJSONObject\",\"id\":2,\"fields\":{\"FMembers\":["
                    "{\"type\":\"System.JSON.TJSONPair\",\"id\":3,\"fields\":{"
                    "\"FJsonString\":{\"type\":\"System.JSON.TJSONString\",\"id\":4,\"fields\":{\"FValue\":\"Q\","
                    "\"FIsNull\":false,\"FOwned\":true}},"
                    "\"FJsonValue\":{\"type\":\"System.JSON.TJSONString\",\"id\":5,\"fields\":{\"FValue\":\"eJ\\/+\","
                    "\"FIsNull\":false,\"FOwned\":true}},\"FOwned\":true}}],\"FOwned\":true}}}}");
    // The older layout keeps the text in a nested string builder, which takes id 5 for itself;
    // FLength is 1 for the single character "Q".
    const QByteArray older = writeDataSetList({{"Q", "eJ"}}, ListLayout::Older);
    EXPECT_TRUE(older.contains("\"FStrBuffer\":{\"type\":\"System.SysUtils.TStringBuilder\",\"id\":5,"
                               "\"fields\":{\"FData\":\"Q\",\"FLength\":1,\"FMaxCapacity\":2147483647}}"))
        << older.toStdString();
}

TEST(DataSetList, RepeatedObjectsByReferenceAndWrongShapes)
{
    // The second pair has no strings of its own but refers to ids 4 and 5 from the first, so both
    // datasets read as "A" with payload "eJ". The reader has to remember objects by id as it meets
    // them.
    const QByteArray withRef =
        R"({"type":"x","id":1,"fields":{"FDataSets":{"type":"o","id":2,"fields":{"FMembers":[
        {"type":"p","id":3,"fields":{"FJsonString":{"type":"s","id":4,"fields":{"FValue":"A"}},
                                     "FJsonValue":{"type":"s","id":5,"fields":{"FValue":"eJ"}}}},
        {"type":"p","id":6,"fields":{"FJsonString":{"type":"s","ref":4},"FJsonValue":{"type":"s","ref":5}}}]}}}})";
    const auto read = readDataSetList(QJsonDocument::fromJson(withRef).object());
    ASSERT_TRUE(read) << read.error();
    ASSERT_EQ(read.value().size(), 2);
    EXPECT_EQ(read.value()[1].name, "A");
    EXPECT_EQ(read.value()[1].payload, "eJ");

    for (const char *bad : {R"([1,2])", R"({"fields":{}})", R"({"a":1})",
                            R"({"fields":{"FDataSets":{"fields":{"FMembers":[{"fields":{}}]}}}})"}) {
        // Wrapping the text as member "v" lets arrays and objects alike be handed over as a
        // QJsonValue.
        const QJsonValue value = QJsonDocument::fromJson(QByteArray("{\"v\":") + bad + "}").object().value("v");
        const auto result = readDataSetList(value);
        ASSERT_FALSE(result) << bad;
        EXPECT_TRUE(result.error().startsWith("Lista de datasets mal formada")) << result.error();
    }
}

TEST(RestFraming, PathSegmentsAreFullyPercentEncoded)
{
    struct Case {
        QString text;
        const char *encoded;
    };
    // Non-ASCII characters are encoded from their UTF-8 bytes, so á becomes %C3%A1. The slash is
    // encoded too, or it would split the segment in two.
    for (const Case &c : {Case{"Olá mundo/1", "Ol%C3%A1%20mundo%2F1"}, Case{"", ""}, Case{"a+b", "a%2Bb"},
                          Case{"\"x\"", "%22x%22"}, Case{"A-z_0.9~", "A-z_0.9~"}, Case{"100%", "100%25"}}) {
        EXPECT_EQ(encodePathSegment(c.text), c.encoded) << c.text;
        EXPECT_EQ(decodePathSegment(c.encoded), c.text);
    }
    EXPECT_EQ(decodePathSegment("a+b"), "a+b"); // "+" is not a space
}

TEST(RestFraming, GetRequestCarriesItsInputsInThePath)
{
    // The three inputs show how absence is written: the empty string leaves an empty segment,
    // visible as the double slash, while monostate becomes the word null.
    RestCall call{"TdmPedidos", "GetPedidosVendedor", Verb::Get, {QString("007"), QString(), std::monostate{}}};
    const HttpRequest request = buildRequest(call, {"user", "pass"});
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/datasnap/rest/TdmPedidos/GetPedidosVendedor/007//null/");
    EXPECT_TRUE(request.body.isEmpty());
    // Headers are compared as an ordered list, so a changed order fails as well as a changed
    // value.
    const QList<QPair<QByteArray, QByteArray>> expected = {
        {"Accept", "application/JSON"},
        {"Content-Type", "text/plain;charset=UTF-8"},
        {"If-Modified-Since", "Mon, 1 Oct 1990 05:00:00 GMT"},
        {"Authorization", "Basic dXNlcjpwYXNz"},
    };
    EXPECT_EQ(request.headers, expected);

    call.inputs = {qint64(-3), 2.5, true, QDateTime({2026, 12, 14}, {9, 5, 0})};
    const HttpRequest typed = buildRequest(call, {"u", "p"}, "482133.19877.903451");
    EXPECT_EQ(typed.path, "/datasnap/rest/TdmPedidos/GetPedidosVendedor/-3/2.5/True/2026-12-14%2009%3A05%3A00/");
    EXPECT_EQ(typed.headers.last(), (QPair<QByteArray, QByteArray>{"Pragma", "dssession=482133.19877.903451"}));
}

TEST(RestFraming, PostQuotesTheMethodAndPutsJsonInTheBody)
{
    RestCall call{"TServerMethods1", "IncluiPedido", Verb::Post,
                  {JsonText{R"({"xref":"1"})"}, JsonText{"{}"}, JsonText{"[]"}, JsonText{"[]"}, QString("dev/1"),
                   QString("Notebook é")}};
    const HttpRequest request = buildRequest(call, {"u", "p"});
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/datasnap/rest/TServerMethods1/%22IncluiPedido%22/");
    EXPECT_EQ(request.body, R"({"_parameters":[{"xref":"1"},{},[],[],"dev\/1","Notebook \u00E9"]})");

    // A string that comes before the JSON input goes into the path, unlike the strings that follow
    // JSON in the call above.
    RestCall single{"TServerMethods1", "ApplyClasses", Verb::Post, {QString("a"), JsonText{"[1]"}}};
    const HttpRequest one = buildRequest(single, {"u", "p"});
    EXPECT_EQ(one.path, "/datasnap/rest/TServerMethods1/%22ApplyClasses%22/a/");
    EXPECT_EQ(one.body, "[1]"); // one body input travels bare
}

TEST(RestFraming, AnswersAreClassified)
{
    using K = RestAnswer::Kind;
    struct Case {
        int status;
        QByteArray body;
        K kind;
        QString message;
    };
    // Status alone does not decide the kind. A 403 means an expired session when the body has that
    // member, and otherwise a refusal, with the server's own text if there is one. A 500 is a
    // method error with a JSON "error" member and a plain HTTP error with HTML. Status 200 is
    // still malformed without a "result".
    const Case cases[] = {
        {200, R"({"result":[5,"x",true]})", K::Ok, ""},
        {201, R"({"result":[]})", K::Ok, ""},
        {500, R"({"error":"TdmX.Y method not found in the server method list"})", K::MethodError,
         "TdmX.Y method not found in the server method list"},
        {403, R"({"SessionExpired":"The specified session has expired due to inactivity or was an invalid Session ID"})",
         K::SessionExpired, "The specified session has expired due to inactivity or was an invalid Session ID"},
        {401, "", K::Unauthorized, "Usuário ou senha do servidor recusados (HTTP 401)"},
        {403, "", K::Forbidden, "Acesso recusado pelo servidor (HTTP 403)"},
        {403, R"({"error":"sem papel"})", K::Forbidden, "sem papel"},
        {500, "<html>Internal Server Error</html>", K::HttpError, "O servidor respondeu HTTP 500: <html>Internal Server Error</html>"},
        {502, "", K::HttpError, "O servidor respondeu HTTP 502"},
        {200, "not json", K::Malformed, ""},
        {200, R"({"x":1})", K::Malformed, "Resposta do servidor sem \"result\""},
    };
    for (const Case &c : cases) {
        const RestAnswer answer = parseAnswer(c.status, c.body);
        EXPECT_EQ(answer.kind, c.kind) << c.body.toStdString();
        // Cases with no expected message are checked for their kind alone.
        if (!c.message.isEmpty()) {
            EXPECT_EQ(answer.message, c.message) << c.body.toStdString();
        }
    }
    EXPECT_EQ(parseAnswer(200, R"({"result":[5,"x",true]})").result.size(), 3);
    EXPECT_TRUE(parseAnswer(200, "not json").message.startsWith("Resposta do servidor não é JSON"));
}

TEST(RestFraming, SessionPragma)
{
    const auto session = parseSessionPragma("dssession=482133.19877.903451,dssessionexpires=1200000");
    ASSERT_TRUE(session);
    EXPECT_EQ(session->id, "482133.19877.903451");
    EXPECT_EQ(session->expiresInMs, 1200000);
    EXPECT_EQ(sessionPragma(*session), "dssession=482133.19877.903451,dssessionexpires=1200000");
    // Other directives before the session are skipped, and the expiry may be missing.
    const auto bare = parseSessionPragma("no-cache, dssession=1.2.3");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->id, "1.2.3");
    EXPECT_FALSE(bare->expiresInMs);
    EXPECT_FALSE(parseSessionPragma("no-cache"));
    // A session key without an id counts as no session.
    EXPECT_FALSE(parseSessionPragma("dssession=,x"));
}

TEST(JsonWriter, DataSnapTextIsPureAscii)
{
    EXPECT_EQ(JsonWriter::quoted("a/b é 😀 \"q\" \\ \n\t\x01", JsonWriter::Style::DataSnap),
              "\"a\\/b \\u00E9 \\uD83D\\uDE00 \\\"q\\\" \\\\ \\n\\t\\u0001\"");
    EXPECT_EQ(JsonWriter::quoted("a/b é", JsonWriter::Style::Utf8), "\"a/b é\"");
    JsonWriter json;
    // 1 << 60 is above the range in which a double holds each integer exactly, so it must be
    // written from the integer. 1.0 / 3 stops at 15 digits, and 0.1 stays short.
    json.beginObject().key("n").value(0.1).key("big").value(qint64(1) << 60).key("x").value(1.0 / 3).key("z").null();
    json.key("a").beginArray().value(true).value("s").endArray().endObject();
    EXPECT_EQ(json.text(), R"({"n":0.1,"big":1152921504606846976,"x":0.333333333333333,"z":null,"a":[true,"s"]})");
}

TEST(JsonWriter, DateTimeTexts)
{
    // The fraction is the millisecond count without padding: 5 ms gives ".5", not ".005". The
    // parser below reads it the same way, so ".5" is 5 ms and ".123" is 123 ms.
    EXPECT_EQ(dataSnapDateTime(QDateTime({2019, 3, 1}, {10, 0, 0, 5})), "2019-03-01 10:00:00.5");
    EXPECT_EQ(dataSnapDateTime(QDateTime({2019, 3, 1}, {10, 0})), "2019-03-01 10:00:00.0");
    EXPECT_EQ(pathDateTime(QDateTime({2019, 3, 1}, {10, 0, 0, 5})), "2019-03-01 10:00:00");
    struct Case {
        const char *text;
        QDateTime moment;
    };
    // Parsed moments are in UTC, and a date without a time means midnight, even with ".0" after
    // it. A day that does not exist, such as 30 February, gives an invalid QDateTime like any
    // unreadable text.
    for (const Case &c : {Case{"2019-03-01 10:00:00.5", QDateTime({2019, 3, 1}, {10, 0, 0, 5}, Qt::UTC)},
                          Case{"2019-03-01 10:00:00.123", QDateTime({2019, 3, 1}, {10, 0, 0, 123}, Qt::UTC)},
                          Case{"2019-03-01 10:00:00", QDateTime({2019, 3, 1}, {10, 0}, Qt::UTC)},
                          Case{"2019-03-01.0", QDateTime({2019, 3, 1}, {0, 0}, Qt::UTC)},
                          Case{"2019-03-01", QDateTime({2019, 3, 1}, {0, 0}, Qt::UTC)},
                          Case{"2019-02-30 10:00:00", QDateTime()}, Case{"ontem", QDateTime()}})
        EXPECT_EQ(parseDataSnapDateTime(c.text), c.moment) << c.text;
}
