/*
 * Drives the login presenter without a window: a test prepares settings and database through
 * TestHome, starts the presenter, fills in user and password and presses connect. The outcome is
 * read from the scripted messages, the signals and the connection values left for the rest of the
 * program. Users and settings have to be in place before start(), where initialize() reads the
 * companies and the last user. A wrong password or an unknown user counts as an attempt, a missing
 * field does not, and the third counted failure ends the dialog.
 */
#include "common/scriptedmessageservice.h"
#include "shell/loginpresenter.h"
#include "store/localdatabase.h"
#include "store/passwords.h"
#include "support/testhome.h"
#include "support/warninglog.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace fv;
using Field = shell::LoginPresenter::Field;

// The presenter is declared last, so it is destroyed before the settings and the message service
// it was built from.
struct LoginPresenterTest : testing::Test {
    test::TestHome home;
    ScriptedMessageService messages;
    std::unique_ptr<shell::LoginPresenter> login;

    // Replaces the presenter of an earlier start: the new one is built first, then the old one is
    // destroyed, and only then does initialize() run. A failed ASSERT leaves this helper but not
    // the calling test.
    void start()
    {
        login = std::make_unique<shell::LoginPresenter>(home.settings(), home.paths(), messages);
        ASSERT_TRUE(login->initialize());
    }
    // Sets both fields on each call, so nothing typed in an earlier attempt carries over.
    void press(const QString &user, const QString &password)
    {
        login->setUserName(user);
        login->setPassword(password);
        login->connectPressed();
    }
    // Holds the texts of every message shown since the last clear, in order and whatever their
    // kind, so the closing information message appears here as well.
    QStringList errors() const { return messages.texts(); }
};

TEST_F(LoginPresenterTest, EmptyDatabaseLetsTheUserThroughWithoutReadingUsers)
{
    start();
    EXPECT_FALSE(login->credentialsEnabled());
    EXPECT_EQ(login->userName(), "Brelvano");
    // Checks the length of the prefilled password and not its text.
    EXPECT_EQ(login->password().size(), 3);
    EXPECT_TRUE(login->companyItems().isEmpty());
    // The spy is attached before the press because the signal comes during it.
    QSignalSpy finished(login.get(), &shell::LoginPresenter::finished);
    login->connectPressed();
    EXPECT_TRUE(login->accepted());
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished[0][0].toBool());
    EXPECT_TRUE(messages.shown().isEmpty());
    EXPECT_EQ(home.connectionValue("codigo"), ""); // nothing is handed over
}

TEST_F(LoginPresenterTest, SuccessTrimsTheUserAndHandsTheChoiceOver)
{
    home.seedCompanyAndUser("ana", store::hashPassword("abc"), "001");
    start();
    // The items read code, branch and name, and the same three parts are handed over separately
    // after the login.
    ASSERT_EQ(login->companyItems(), (QStringList{"010-00 - Vesmarino Ltda", "020-01 - Outra Empresa"}));
    // Index 1 is the second company, so the values 020, 01 and "Outra Empresa" below prove that
    // the selection counts and not the first entry.
    login->setSelectedCompany(1);
    // Spaces around both fields are dropped: the password is stored as the hash of "abc" and would
    // not match with its spaces.
    press("  ana  ", " abc ");
    EXPECT_EQ(login->userName(), "ana");
    ASSERT_TRUE(login->accepted()) << errors().join('|').toStdString();
    EXPECT_EQ(home.connectionValue("usuario"), "ana");
    EXPECT_EQ(home.connectionValue("servidor"), "Local");
    // No server was configured in this test, so the port stays empty.
    EXPECT_EQ(home.connectionValue("Porta"), "");
    EXPECT_EQ(home.connectionValue("codigo"), "020");
    EXPECT_EQ(home.connectionValue("filial"), "01");
    EXPECT_EQ(home.connectionValue("empresa"), "Outra Empresa");
    EXPECT_EQ(home.connectionValue("id_user"), "1");
    EXPECT_EQ(home.connectionValue("User_Vendedor"), "001");
    // The quote marks are part of the stored value.
    EXPECT_EQ(home.connectionValue("User_Segmento"), "\"1\"");
    EXPECT_TRUE(login->isFinished());
    // The dialog's connection is released: the main connection can take the file.
    EXPECT_TRUE(store::openLocalDatabase(home.databaseFile(), store::databaseKey(home.settings())));
}

TEST_F(LoginPresenterTest, UserNameIsPrefilledFromTheLastLogin)
{
    home.seedCompanyAndUser("ana", store::hashPassword("abc"));
    // Has to be set before start(), since the name is taken over while the presenter starts.
    home.settings().setText("Geral/Connection/usuario", "ana");
    start();
    EXPECT_EQ(login->userName(), "ana");
    EXPECT_TRUE(login->password().isEmpty());
}

TEST_F(LoginPresenterTest, PasswordComparisonIsCaseSensitive)
{
    home.seedCompanyAndUser("ana", store::hashPassword("abc"));
    start();
    QSignalSpy focus(login.get(), &shell::LoginPresenter::focusRequested);
    press("ana", "ABC");
    EXPECT_FALSE(login->accepted());
    // The message shows the user name in upper case, though it was typed and stored in lower case.
    EXPECT_EQ(errors(), QStringList{"Senha incorreta para o Usuário ANA."});
    ASSERT_EQ(focus.size(), 1);
    // The user was found, so the focus goes to the field that was wrong, the password.
    EXPECT_EQ(focus[0][0].value<Field>(), Field::Password);
    EXPECT_EQ(login->attempts(), 1);
    EXPECT_FALSE(login->isFinished());
}

TEST_F(LoginPresenterTest, EmptyFieldChecksDoNotCountAndTheThirdFailureEndsTheProgram)
{
    home.seedCompanyAndUser("ana", store::hashPassword("abc"));
    start();
    QSignalSpy finished(login.get(), &shell::LoginPresenter::finished);
    // Of these four presses the wrong password and the unknown user count, which makes 2. The
    // password of three spaces is empty once trimmed and, like the empty user name, gives a
    // message without counting.
    press("ana", "x");
    press("bruno", "x");
    press("ana", "   ");
    press("", "abc");
    EXPECT_EQ(login->attempts(), 2);
    EXPECT_EQ(errors(), (QStringList{"Senha incorreta para o Usuário ANA.", "Usuário não cadastrado BRUNO.",
                                     "Preencha o campo Senha corretamente.", "Preencha o campo usuário corretamente."}));
    EXPECT_TRUE(finished.isEmpty());

    messages.clear();
    // The third counted failure shows its own reason first and the closing message second, then
    // emits finished once with false.
    press("ana", "y");
    EXPECT_EQ(login->attempts(), 3);
    EXPECT_EQ(errors(), (QStringList{"Senha incorreta para o Usuário ANA.", "Execução abortada por falta de credenciais!"}));
    EXPECT_EQ(messages.shown().last().kind, ScriptedMessageService::Kind::Information);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_FALSE(login->accepted());
}

TEST_F(LoginPresenterTest, CompanyMustBeSelected)
{
    home.seedCompanyAndUser("ana", store::hashPassword("abc"));
    start();
    login->setSelectedCompany(-1);
    // The credentials are right, so the refusal comes from the missing company alone, and no
    // attempt is counted.
    press("ana", "abc");
    EXPECT_EQ(errors(), QStringList{"Selecione a Empresa corretamente."});
    EXPECT_EQ(login->attempts(), 0);
}

TEST_F(LoginPresenterTest, QuotesAndSqlInTheUserNameFindNobody)
{
    home.seedCompanyAndUser("ana", store::hashPassword("abc"), "001");
    // A seller left over from an earlier login; it must be gone at the end although nobody logs in
    // here.
    home.settings().setText("Geral/Connection/User_Vendedor", "antigo");
    start();
    // Pasted into a statement, the first text would make its condition true, the second would
    // comment out the rest and the third would delete the users. Each has to be looked up as a
    // plain name.
    for (const QString hostile : {"x' OR '1'='1", "ana'--", "'; DELETE FROM usuarios; --\\"}) {
        // Cleared in each round so that the first text belongs to this attempt; the third round
        // adds the closing message behind it.
        messages.clear();
        press(hostile, "abc");
        EXPECT_EQ(errors().value(0), "Usuário não cadastrado " + hostile.toUpper() + ".");
    }
    EXPECT_EQ(home.connectionValue("User_Vendedor"), "");
    EXPECT_TRUE(login->isFinished()); // the third counted failure
    // The seeded user is still there, so the DELETE was never run.
    EXPECT_EQ(home.openDatabase()->scalar(u"select count(*) from usuarios").toInt(), 1);
}

TEST_F(LoginPresenterTest, ClearTextPasswordIsAcceptedOnceAndRewrittenAsHash)
{
    // Stored as it is typed, not as a hash, which the first successful login must change.
    home.seedCompanyAndUser("ana", "abc");
    start();
    press("ana", "abc");
    ASSERT_TRUE(login->accepted());
    {
        auto db = home.openDatabase();
        const store::Row user = db->query(u"select senha, senha2 from usuarios").row(0);
        // Both password columns are rewritten by that one login.
        EXPECT_TRUE(store::isPasswordHash(user.text(u"senha")));
        EXPECT_TRUE(store::isPasswordHash(user.text(u"senha2")));
        EXPECT_EQ(store::checkPassword(user.text(u"senha"), "abc"), store::PasswordCheck::Match);
    }
    // The second login goes through the hash, which shows that the rewritten value still fits the
    // same password.
    start();
    press("ana", "abc");
    EXPECT_TRUE(login->accepted());
}

TEST_F(LoginPresenterTest, UnreadableDatabaseEndsTheProgramAndTheLogNamesTheFile)
{
    home.createDatabase();
    // The key is changed after the file was made, so the file can no longer be read with it.
    home.settings().setText("Geral/BancoDados/Chave", "errada");
    // Built by hand because start() asserts that initialize() succeeds.
    shell::LoginPresenter broken(home.settings(), home.paths(), messages);
    test::WarningLog log;
    EXPECT_FALSE(broken.initialize());
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown()[0].kind, ScriptedMessageService::Kind::Error);
    EXPECT_EQ(messages.shown()[0].text, "Servidor de Banco de Dados [Local] não disponível!");
    ASSERT_EQ(log.lines().size(), 1); // the cause, for support
    EXPECT_TRUE(log.lines()[0].contains("fvdb.3db")) << log.lines()[0].toStdString();
}

TEST_F(LoginPresenterTest, PortOfTheCurrentServerIsHandedOver)
{
    home.seedCompanyAndUser("ana", store::hashPassword("abc"));
    start();
    // The order matters: the new server becomes the current one, its port is edited there, and
    // saving makes it the port that the login hands over.
    login->addServer();
    login->servers().setCurrentField(shell::ServerList::Porta, "8081");
    login->saveServers();
    press("ana", "abc");
    EXPECT_EQ(home.connectionValue("Porta"), "8081");
}

// An old or damaged file without the company table is reported, not a crash before the event loop.
TEST_F(LoginPresenterTest, FileWithoutTheCompanyTableIsReported)
{
    // The returned pointer lives for this statement alone, so the test keeps no hold on it when
    // the presenter starts.
    home.createDatabase()->execute(u"DROP TABLE empresas");
    shell::LoginPresenter presenter(home.settings(), home.paths(), messages);
    test::WarningLog log;
    EXPECT_FALSE(presenter.initialize());
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown()[0].kind, ScriptedMessageService::Kind::Error);
    // The user sees the same text as for an unreadable file; the log line is what tells the two
    // causes apart.
    EXPECT_EQ(messages.texts()[0], "Servidor de Banco de Dados [Local] não disponível!");
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].contains("no such table: empresas")) << log.lines()[0].toStdString();
    EXPECT_TRUE(presenter.companyItems().isEmpty());
}
