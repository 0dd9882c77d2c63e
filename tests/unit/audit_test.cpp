/*
 * Checks that an audit entry combines the caller's texts with the company and user of the session,
 * and that a failed write is reported to the user without an exception or an open transaction.
 * Both tests use a fresh database and a scripted message service.
 */
#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "store/audit.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace fv;

TEST(Audit, RecordsTheSessionAndCutsTheKeyTo50Characters)
{
    test::TestHome home;
    auto db = home.createDatabase();
    ScriptedMessageService messages;
    SessionSettings session;
    session.empresaAtual = "010";
    session.filialAtual = "00";
    session.idUsuarioAtual = "7";
    session.usuarioAtual = "ANA";
    store::Audit audit(*db, session, messages);

    // The key has 60 characters, and the stored one must have 50. The other texts are short enough
    // to be compared whole.
    audit.addAudit("Sistema", "Saída", "acao", "descricao", QString(60, u'k'));

    const store::Row row = db->query(u"select * from auditoria").row(0);
    EXPECT_EQ(row.text(u"Empresa"), "010");
    EXPECT_EQ(row.text(u"user"), "ANA");
    EXPECT_EQ(row.text(u"user_id"), "7");
    EXPECT_EQ(row.text(u"form"), "Sistema");
    EXPECT_EQ(row.text(u"acesso"), "Saída");
    EXPECT_EQ(row.text(u"Chave").size(), 50);
    EXPECT_EQ(row.text(u"data").size(), 10);
    EXPECT_TRUE(messages.shown().isEmpty());
}

TEST(Audit, FailureIsReportedAndRolledBack)
{
    test::TestHome home;
    auto db = home.createDatabase();
    // The trigger makes the insert itself fail, so the failure path runs on a normal, existing
    // table.
    db->executeScript(u"CREATE TRIGGER no_audit BEFORE INSERT ON auditoria BEGIN SELECT RAISE(ABORT, 'cheio'); END");
    ScriptedMessageService messages;
    SessionSettings session;
    store::Audit(*db, session, messages).addAudit("Sistema", "Saída");
    EXPECT_EQ(messages.texts(), QStringList{"Erro ao tentar Gravar a auditoria"});
    // A transaction left open would swallow later writes on this connection.
    EXPECT_FALSE(db->inTransaction());
}
