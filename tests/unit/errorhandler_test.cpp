/*
 * Checks how errors become a message, a log entry and possibly the end of the program. A lost
 * connection is recognised by its text and leads to a question whose answer decides whether the
 * program goes on; other errors are shown with the support line and end it. handle takes a message
 * text, while guard runs a callable and turns what it throws into the same outcomes. The tests
 * read the result from the recorded messages, the exit flag in the session and a count of close
 * calls.
 */
#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "shell/errorhandler.h"
#include "store/sqlerror.h"
#include "support/warninglog.h"

#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdexcept>

using namespace fv;

TEST(ErrorHandler, RecognisesLostConnectionsWhateverTheCase)
{
    struct Case {
        const char *message;
        bool lost;
    };
    // Two rules are told apart here: the "gone away" text must match as a whole, so one added "!"
    // fails, while "SQL Error: Lost Connection" is enough as a beginning, with anything after it.
    // "Lost Connectio" is one letter short of that beginning.
    for (const Case &c : {Case{"SQL Error: MySQL server has gone away", true},
                          Case{"sql error: mysql server has gone away", true},
                          Case{"SQL Error: MySQL server has gone away!", false}, // whole text must match
                          Case{"SQL Error: Lost Connection to server during query", true},
                          Case{"SQL ERROR: LOST CONNECTION", true},
                          Case{"SQL Error: Lost Connectio", false},
                          Case{"Access violation", false}, Case{"", false}})
        EXPECT_EQ(shell::ErrorHandler::isLostConnection(c.message), c.lost) << c.message;
}

// handler comes last because it is built from the members above it; closes counts how often it
// asks for the program to be closed.
struct ErrorHandlerFixture : testing::Test {
    ScriptedMessageService messages;
    SessionSettings session;
    int closes = 0;
    shell::ErrorHandler handler{messages, session, "(31) 3025-4410", [this] { ++closes; }};
};

TEST_F(ErrorHandlerFixture, LostConnectionAnsweredYesGoesOn)
{
    // The answer is set beforehand because handle asks and acts on the reply within the same call.
    messages.answer(true);
    handler.handle("SQL Error: Lost Connection to MySQL server");
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown()[0].kind, ScriptedMessageService::Kind::Confirmation);
    EXPECT_EQ(messages.shown()[0].text, "Banco de Dados temporariamente indisponível. \r\nTentar reconectar?");
    EXPECT_EQ(session.saidaForcada, 0);
    EXPECT_EQ(closes, 0);
}

TEST_F(ErrorHandlerFixture, LostConnectionAnsweredNoForcesTheExit)
{
    messages.answer(false);
    handler.handle("sql error: mysql server has gone away");
    // Refusing to reconnect sets the flag and also calls the close callback, once.
    EXPECT_EQ(session.saidaForcada, kForcedExit);
    EXPECT_EQ(closes, 1);
}

TEST_F(ErrorHandlerFixture, AnyOtherErrorIsShownWithTheSupportLineAndEndsTheProgram)
{
    handler.handle("Campo não encontrado: Nome");
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown()[0].kind, ScriptedMessageService::Kind::Error);
    // The mixed \r\n and \n and the spaces are part of the expected text; the phone number is the
    // one given to the constructor.
    EXPECT_EQ(messages.shown()[0].text, "Campo não encontrado: Nome\r\n\nEntre em contato com o Suporte Técnico "
                                        "(31) 3025-4410 \r\nO Sistema será finalizado! ");
    EXPECT_EQ(session.saidaForcada, kForcedExit);
    EXPECT_EQ(closes, 1);
}

// An error caught as it was thrown: the engine's own text never reaches the box,
// the program's own texts do, what ended the program is logged, and a lost
// connection still asks to reconnect.
TEST_F(ErrorHandlerFixture, ACaughtErrorShowsTheUsersTextAndLogsTheEngines)
{
    // shown is the part of the box before the support line; logged is a fragment that must appear
    // in the warnings.
    struct Case {
        std::function<void()> raise;
        QString shown, logged;
    };
    const Case cases[] = {
        {[] { throw store::SqlError(SQLITE_CORRUPT, "database disk image is malformed"); },
         "Ocorreu um erro no Banco de Dados local.", "database disk image is malformed"},
        {[] { throw std::runtime_error("Campo não encontrado: Nome"); }, "Campo não encontrado: Nome",
         "the program ends after an unexpected error: Campo não encontrado: Nome"},
    };
    for (const Case &c : cases) {
        messages.clear();
        test::WarningLog log;
        // guard lets no exception out; false tells the caller that the callable failed.
        EXPECT_FALSE(handler.guard(c.raise));
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_EQ(messages.texts()[0], c.shown + "\r\n\nEntre em contato com o Suporte Técnico (31) 3025-4410 \r\n"
                                                 "O Sistema será finalizado! ");
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(log.lines().join(u'\n').contains(c.logged)) << c.logged.toStdString();
        }
    }

    messages.clear();
    messages.answer(true);
    // A SqlError would normally get the general database text, but its message is checked for a
    // lost connection first, so the question appears instead.
    handler.guard([] { throw store::SqlError(SQLITE_ERROR, "SQL Error: Lost Connection to MySQL server"); });
    EXPECT_EQ(messages.texts(), QStringList{"Banco de Dados temporariamente indisponível. \r\nTentar reconectar?"});
}
