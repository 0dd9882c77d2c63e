// The HTTP road to the server: failures in the user's words, the cap on an
// answer's size, and the raw answers kept for debugging.
#include "appserver.h"
#include "common/scriptedmessageservice.h"
#include "remote/datasnapconnection.h"
#include "remote/login.h"
#include "remote/remotesettings.h"
#include "store/settings.h"
#include "support/loopbackserver.h"
#include "support/qtprinters.h"
#include "support/rawhttpserver.h"
#include "wire/builtincredentials.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace fv;
using namespace fv::remote;

namespace {

// Settings for the method connection on this machine. The cap is a parameter so that a test can
// make an ordinary answer too large.
ConnectionSettings methodsAt(int port, int timeoutMs = 5000, qint64 maxAnswerBytes = HttpTransport::defaultMaxBodyBytes)
{
    ConnectionSettings settings{"127.0.0.1", port, {wire::builtin::dataSnapUser, wire::builtin::dataSnapPassword},
                                timeoutMs, {}};
    settings.maxAnswerBytes = maxAnswerBytes;
    return settings;
}

// A call without parameters, for tests where the content of the answer doesn't matter.
const wire::RestCall platformName{QStringLiteral("DSAdmin"), QStringLiteral("GetPlatformName"), wire::Verb::Get, {}};

// Uses the transport directly, without a DataSnapConnection around it. The path is arbitrary,
// because the raw server's handler ignores the request.
Result<HttpResponse> get(const HttpTransport &transport, int port, int timeoutMs = 5000)
{
    return transport.send(QStringLiteral("http://127.0.0.1:%1").arg(port), {"GET", "/datasnap/rest/X/Y", {}, {}},
                          timeoutMs);
}

} // namespace

TEST(HttpTransport, FailuresAreToldInPortuguese)
{
    test::LoopbackServer server;
    // Each fault is tied to its own method, so both can stay planned for the whole test: the drop
    // meets platformName and the delay meets the slow call.
    server.server().faults().add("DSAdmin.GetPlatformName=drop");
    server.server().faults().add("TdmPedidos.AtualizaDHUA_Pedidos=delay:1500");
    const wire::RestCall slow{QStringLiteral("TdmPedidos"), QStringLiteral("AtualizaDHUA_Pedidos"), wire::Verb::Get,
                              {QStringLiteral("WIN32")}};

    struct Case {
        const char *what;
        ConnectionSettings settings;
        wire::RestCall call;
        QString expected;
    };
    // The port is irrelevant here, as the failure comes while resolving the name. The top-level
    // domain .invalid is reserved and does not resolve.
    ConnectionSettings unknownHost = methodsAt(8081);
    unknownHost.host = "servidor-que-nao-existe.invalid";
    // The first case pins the whole message and the others a characteristic part. The address of
    // the server is checked separately for all of them in the loop. In the slow case, 300 ms must
    // read 0,3 with a decimal comma.
    const Case cases[] = {
        {"closed port", methodsAt(1), platformName,
         "Falha na comunicação com http://127.0.0.1:1: não foi possível conectar ao servidor."},
        {"connection dropped", methodsAt(server.port()), platformName, "o servidor encerrou a conexão"},
        {"no answer in time", methodsAt(server.port(), 300), slow,
         "o servidor não respondeu dentro do tempo limite de 0,3 segundos."},
        {"unknown host", unknownHost, platformName, "o endereço do servidor não foi encontrado."},
    };
    for (const Case &c : cases) {
        DataSnapConnection connection(c.settings);
        const Result<wire::RestAnswer> answer = connection.call(c.call);
        ASSERT_FALSE(answer) << c.what;
        EXPECT_TRUE(answer.error().contains(c.expected)) << c.what << ": " << answer.error();
        EXPECT_TRUE(answer.error().contains(QStringLiteral("http://%1:%2").arg(c.settings.host).arg(c.settings.port)))
            << answer.error();
        // Fragments of libcurl's own error texts. Finding one would mean that an untranslated
        // message had reached the user.
        for (const char *english : {"Couldn't", "Could not", "Timeout", "timed out", "Server returned", "Failure when"})
            EXPECT_FALSE(answer.error().contains(QLatin1String(english), Qt::CaseInsensitive))
                << c.what << ": " << answer.error();
    }
}

TEST(HttpTransport, AnswerLargerThanTheLimitIsCutShort)
{
    // Announced (Content-Length) and unannounced (chunked) bodies stop at different
    // points of libcurl; both must end in the same message, and a body exactly at
    // the limit must pass.
    constexpr qint64 limit = 1024 * 1024;
    // The handler reads these two by reference, so they are declared before the server and set
    // before each get(). get() returns when the exchange is over, so they don't change under a
    // request still waiting for its answer.
    qint64 bodySize = 0;
    bool chunked = false;
    test::RawHttpServer server([&](const httplib::Request &, httplib::Response &response) {
        const std::string body(size_t(bodySize), 'x');
        if (!chunked) {
            response.set_content(body, "application/json");
            return;
        }
        // The provider is called after the handler has returned, so it keeps its own copy of the
        // body.
        response.set_chunked_content_provider("application/json", [body](size_t offset, httplib::DataSink &sink) {
            // Sends at most 64 KB at a time. With one byte over the limit, 1048577 bytes, that
            // makes 16 full pieces and a last one of a single byte.
            const size_t piece = std::min<size_t>(64 * 1024, body.size() - offset);
            // A failed write means that the client has gone, as it may once the limit is passed;
            // returning false ends the sending.
            if (piece > 0 && !sink.write(body.data() + offset, piece))
                return false;
            // A chunked body has no announced length, so done() has to mark its end. Without it
            // the client would go on waiting for more.
            if (offset + piece >= body.size())
                sink.done();
            return true;
        });
    });
    const HttpTransport transport(limit);
    for (const bool isChunked : {false, true}) {
        chunked = isChunked;
        bodySize = limit;
        const Result<HttpResponse> atLimit = get(transport, server.port());
        ASSERT_TRUE(atLimit) << "chunked " << isChunked << ": " << atLimit.error();
        EXPECT_EQ(atLimit->body.size(), limit);

        // One byte more than the size that just passed, which pins the limit as inclusive.
        bodySize = limit + 1;
        const Result<HttpResponse> beyond = get(transport, server.port());
        ASSERT_FALSE(beyond) << "chunked " << isChunked;
        EXPECT_TRUE(beyond.error().startsWith("A resposta do servidor passou do limite de 1 MB")) << beyond.error();
        EXPECT_TRUE(beyond.error().contains(QStringLiteral("http://127.0.0.1:%1").arg(server.port()))) << beyond.error();
        // The message must name the setting that holds the limit, so the user knows what to
        // change.
        EXPECT_TRUE(beyond.error().contains("Geral/Servidor/LimiteResposta")) << beyond.error();
    }
}

TEST(HttpTransport, LimitReachesTheMethodAndSessionConnections)
{
    test::LoopbackServer server;
    DataSnapConnection tight(methodsAt(server.port(), 5000, 10));
    const Result<wire::RestAnswer> refused = tight.call(platformName);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().startsWith("A resposta do servidor passou do limite de 10 bytes")) << refused.error();
    // The same call to the same server, now with the default cap. It shows that the refusal above
    // came from the 10 bytes and not from the call.
    DataSnapConnection roomy(methodsAt(server.port()));
    EXPECT_TRUE(roomy.call(platformName)) << "the default limit takes a real answer";

    ScriptedMessageService messages;
    // The last two values are the timeout in milliseconds and the cap in bytes. Login returns just
    // false on failure, so the reason is read from the message box.
    Login login({QStringLiteral("127.0.0.1:%1").arg(server.sessionPort()), wire::builtin::sessionLogin,
                 wire::builtin::sessionServiceUser, wire::builtin::sessionServicePassword, 5000, 10},
                messages);
    EXPECT_FALSE(login.doLogin());
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().at(0).startsWith("A resposta do servidor passou do limite de 10 bytes"))
        << messages.texts().at(0);

    // The setting, and the default for a value that is not a positive number.
    QTemporaryDir dir;
    auto settings = store::Settings::openFile(dir.filePath("settings.ini"));
    // Written out as a number, 536870912 bytes, so that a change of the default constant is
    // noticed here. The invalid values below are compared with the constant itself.
    EXPECT_EQ(methodConnectionSettings(*settings).maxAnswerBytes, qint64(512) * 1024 * 1024);
    settings->setText("Geral/Servidor/LimiteResposta", "2048");
    EXPECT_EQ(methodConnectionSettings(*settings).maxAnswerBytes, 2048);
    EXPECT_EQ(sessionSettings(*settings).maxAnswerBytes, 2048);
    // These overwrite the valid 2048, so the result must fall back to the default and not to the
    // last good value. Zero counts as invalid, not as "no limit".
    for (const char *invalid : {"0", "-5", "muito", ""}) {
        settings->setText("Geral/Servidor/LimiteResposta", invalid);
        EXPECT_EQ(methodConnectionSettings(*settings).maxAnswerBytes, HttpTransport::defaultMaxBodyBytes) << invalid;
        EXPECT_EQ(sessionSettings(*settings).maxAnswerBytes, HttpTransport::defaultMaxBodyBytes) << invalid;
    }

    // The row cap of a table in a dataset answer likewise.
    EXPECT_EQ(methodConnectionSettings(*settings).maxAnswerRows, 5'000'000);
    settings->setText("Geral/Servidor/LimiteLinhas", "250");
    EXPECT_EQ(methodConnectionSettings(*settings).maxAnswerRows, 250);
    for (const char *invalid : {"0", "-5", "muitas", ""}) {
        settings->setText("Geral/Servidor/LimiteLinhas", invalid);
        EXPECT_EQ(methodConnectionSettings(*settings).maxAnswerRows, ConnectionSettings::defaultMaxAnswerRows)
            << invalid;
    }
}

TEST(HttpTransport, RawAnswersAreReadableByTheUserAlone)
{
    test::LoopbackServer server;
    QTemporaryDir dir;
    ConnectionSettings settings = methodsAt(server.port());
    // The test creates just the parent folder; "respostas" has to be made by the connection when
    // it saves the answer.
    settings.rawAnswerFolder = dir.filePath("respostas");
    DataSnapConnection connection(settings);
    ASSERT_TRUE(connection.call(platformName));
    const QFileInfoList saved = QDir(settings.rawAnswerFolder).entryInfoList(QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    // The name ends with the class, the method and the HTTP status. The part before that is left
    // unchecked.
    EXPECT_TRUE(saved.at(0).fileName().endsWith("-DSAdmin.GetPlatformName-200.json")) << saved.at(0).fileName();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(saved.at(0).filePath()).constData(), &info), 0);
    // The mask keeps the nine permission bits. 0600 is read and write for the owner and nothing
    // for group or others; a file created under the common umask 022 would usually be 0644 and
    // fail here.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}
