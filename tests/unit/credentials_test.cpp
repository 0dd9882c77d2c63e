/*
 * Drives the credentials presenter against a database seeded with one salesperson and one login,
 * both under the same e-mail. A password case fills the presenter through type(), calls
 * definirAcesso(), then checks the returned outcome, the texts caught by the scripted messages and
 * the senha column read back through data. The last case calls close() instead and looks at the
 * session flags that data holds.
 */
#include "common/scriptedmessageservice.h"
#include "store/maindatamodule.h"
#include "store/passwords.h"
#include "support/testhome.h"
#include "support/warninglog.h"
#include "sync/credentialspresenter.h"
#include "sync/transfermodule.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace fv;
using Presenter = sync::CredentialsPresenter;

// Declaration order matters here: data is built from home and messages, transfer from data, and
// presenter from both data and transfer, so each must come after what it uses.
struct CredentialsTest : testing::Test {
    test::TestHome home;
    ScriptedMessageService messages;
    store::MainDataModule data{home.settings(), messages};
    sync::TransferModule transfer{data}; // these cases never reach the server
    Presenter presenter{data, transfer};

    void SetUp() override
    {
        {
            // The inner block ends db's lifetime before data opens its own connection below.
            auto db = home.createDatabase();
            db->execute(u"INSERT INTO vendedor (Codigo, LoginKTR_FV, PermiteAcessoKTR_FV, Ativo) VALUES "
                    u"('001', 'ana@vesmarino.com.br', 'Sim', 'Sim')");
        db->execute(u"INSERT INTO usuarios (login, senha, senha2) VALUES (?, ?, ?)",
                    {"ana@vesmarino.com.br", store::hashPassword("antiga"), store::hashPassword("antiga")});
        }
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no case runs without an
        // open connection.
        ASSERT_TRUE(data.openConnection());
    }
    void type(const QString &email, const QString &current, const QString &fresh, const QString &confirmation)
    {
        presenter.email = email;
        presenter.senhaAntiga = current;
        presenter.senha = fresh;
        presenter.senha2 = confirmation;
    }
    // Queries the database on each call, so it shows what was really written. The login is fixed,
    // whatever e-mail the presenter holds.
    QString storedPassword()
    {
        return data.db().scalar(u"SELECT senha FROM usuarios WHERE login = 'ana@vesmarino.com.br'").toString();
    }
};

// Each blank or mismatched field is refused in order, with the focus on it and nothing changed.
TEST_F(CredentialsTest, FieldChecksInOrder)
{
    // The typed values follow type()'s order: e-mail, current, new, confirmation. The second row
    // leaves everything blank yet expects only the e-mail message, so the first failed check must
    // stop the rest, and spaces count as blank. In the last row "nova" and "Nova" differ only in
    // case, which is enough to be refused.
    const struct {
        QStringList typed;
        QString message;
        Presenter::Field field;
    } cases[] = {
        {{"", "antiga", "nova", "nova"}, "O e-mail deve ser informada!", Presenter::Field::Email},
        {{"  ", "", "", ""}, "O e-mail deve ser informada!", Presenter::Field::Email},
        {{"ana@vesmarino.com.br", "", "nova", "nova"}, "A Senha deve ser informada!", Presenter::Field::SenhaAntiga},
        {{"ana@vesmarino.com.br", "antiga", "", ""}, "A Nova Senha deve ser informada!", Presenter::Field::Senha},
        {{"ana@vesmarino.com.br", "antiga", "nova", "Nova"},
         "A Senha informada e a Confirmação da Nova Senha são diferentes!", Presenter::Field::Senha2},
    };
    const QString before = storedPassword();
    for (const auto &c : cases) {
        messages.clear();
        // A new spy per row starts its count at zero, and it must be connected before
        // definirAcesso() emits.
        QSignalSpy focus(&presenter, &Presenter::focusRequested);
        type(c.typed[0], c.typed[1], c.typed[2], c.typed[3]);
        EXPECT_EQ(presenter.definirAcesso(), Presenter::Outcome::Stayed);
        EXPECT_EQ(messages.texts(), QStringList{c.message});
        EXPECT_EQ(messages.shown().value(0).kind, ScriptedMessageService::Kind::Error);
        // Fatal, because the next line indexes focus[0].
        ASSERT_EQ(focus.size(), 1);
        EXPECT_EQ(focus[0][0].value<Presenter::Field>(), c.field);
    }
    EXPECT_EQ(storedPassword(), before);
}

// With a salesperson on the device only the login's current password allows a change.
TEST_F(CredentialsTest, LocalPasswordChangeNeedsTheCurrentPassword)
{
    // In turn: a wrong password, an unknown e-mail with the right password, and an e-mail
    // containing quotes that must be compared as plain text and match no login.
    for (const auto &[email, current] : {std::pair{"ana@vesmarino.com.br", "errada"}, {"outro@vesmarino.com.br", "antiga"},
                                         {"ana@vesmarino.com.br' OR '1'='1", "antiga"}}) {
        messages.clear();
        type(email, current, "nova", "nova");
        EXPECT_EQ(presenter.definirAcesso(), Presenter::Outcome::Stayed) << email;
        EXPECT_EQ(messages.texts(), QStringList{QString("Senha incorreta para o Login [%1]!").arg(email)});
        EXPECT_EQ(store::checkPassword(storedPassword(), "antiga"), store::PasswordCheck::Match);
    }

    messages.clear();
    type("ana@vesmarino.com.br", "antiga", "nova", "nova");
    EXPECT_EQ(presenter.definirAcesso(), Presenter::Outcome::Done);
    EXPECT_EQ(messages.texts(), QStringList{"OK. Cadastro do Vendedor Atualizado!"});
    EXPECT_EQ(store::checkPassword(storedPassword(), "nova"), store::PasswordCheck::Match);
    EXPECT_TRUE(store::isPasswordHash(storedPassword())); // never in clear
    // The session keeps the password typed as current, "antiga", not the new one.
    EXPECT_EQ(data.session().senhaCredencial, "antiga"); // held in memory for this run only
}

// A change the file refuses: the user's words in the box, the engine's in the log.
TEST_F(CredentialsTest, AChangeTheFileRefusesIsShownInTheUsersWords)
{
    // The trigger aborts updates only, so the current password can still be read and the failure
    // comes at the write.
    data.db().execute(u"CREATE TRIGGER cheio BEFORE UPDATE ON usuarios BEGIN SELECT RAISE(ABORT, 'disco cheio'); END");
    type("ana@vesmarino.com.br", "antiga", "nova", "nova");
    test::WarningLog log;
    EXPECT_EQ(presenter.definirAcesso(), Presenter::Outcome::Stayed);
    EXPECT_EQ(messages.texts(), QStringList{"Não foi possível definir o acesso."});
    EXPECT_TRUE(log.lines().join(u'\n').contains(u"disco cheio"));
    EXPECT_EQ(store::checkPassword(storedPassword(), "antiga"), store::PasswordCheck::Match);
}

TEST_F(CredentialsTest, ClosingWithoutASalespersonEndsTheProgram)
{
    EXPECT_TRUE(presenter.close());
    EXPECT_EQ(data.session().saidaForcada, kForcedExit);
    // Clears the value left by the first close(); otherwise the last check would see kForcedExit
    // again.
    data.session().saidaForcada = 0;
    data.session().vendedorAtivo = true;
    EXPECT_FALSE(presenter.close());
    EXPECT_EQ(data.session().saidaForcada, 0);
}
