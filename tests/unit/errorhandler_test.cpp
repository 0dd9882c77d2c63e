/*
 * Checks how an error text decides whether the program goes on. A text recognised as a lost
 * connection leads to a question, and the answer either lets the user continue or forces the exit;
 * other texts are shown with the support line and end the program. The fixture replaces the
 * dialogs with scripted answers and counts the calls of the close callback.
 */
#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "shell/errorhandler.h"

#include <gtest/gtest.h>

using namespace fv;

TEST(ErrorHandler, RecognisesLostConnectionsWhateverTheCase)
{
    struct Case {
        const char *message;
        bool lost;
    };
    // The "gone away" text must match from end to end, so an added '!' is enough to fail it, while
    // "Lost Connection" may be followed by more text. One missing letter, as in "Lost Connectio",
    // is not accepted.
    for (const Case &c : {Case{"SQL Error: MySQL server has gone away", true},
                          Case{"sql error: mysql server has gone away", true},
                          Case{"SQL Error: MySQL server has gone away!", false}, // whole text must match
                          Case{"SQL Error: Lost Connection to server during query", true},
                          Case{"SQL ERROR: LOST CONNECTION", true},
                          Case{"SQL Error: Lost Connectio", false},
                          Case{"Access violation", false}, Case{"", false}})
        EXPECT_EQ(shell::ErrorHandler::isLostConnection(c.message), c.lost) << c.message;
}

struct ErrorHandlerFixture : testing::Test {
    ScriptedMessageService messages;
    SessionSettings session;
    int closes = 0;
    // Declared last, so the message service, the session and the counter exist before the handler
    // and outlive it.
    shell::ErrorHandler handler{messages, session, "(31) 3025-4410", [this] { ++closes; }};
};

TEST_F(ErrorHandlerFixture, LostConnectionAnsweredYesGoesOn)
{
    // The answer is queued first because handle() asks its question before it returns.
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
    // Refusing to reconnect both marks the session and calls the close callback, once; code that
    // looks at only one of them still sees the exit.
    EXPECT_EQ(session.saidaForcada, kForcedExit);
    EXPECT_EQ(closes, 1);
}

TEST_F(ErrorHandlerFixture, AnyOtherErrorIsShownWithTheSupportLineAndEndsTheProgram)
{
    handler.handle("Campo não encontrado: Nome");
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown()[0].kind, ScriptedMessageService::Kind::Error);
    EXPECT_EQ(messages.shown()[0].text, "Campo não encontrado: Nome\r\n\nEntre em contato com o Suporte Técnico "
                                        "(31) 3025-4410 \r\nO Sistema será finalizado! ");
    EXPECT_EQ(session.saidaForcada, kForcedExit);
    EXPECT_EQ(closes, 1);
}
