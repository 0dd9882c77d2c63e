/*
 * Drives the login from opening the local database to handing the chosen company and user to the
 * rest of the program. initialize() opens the file and fills the company list, connectPressed()
 * checks the fields and calls lookUpUser(), and an accepted user passes through handOver() into
 * the connection registry. Acceptance, refusal after too many attempts and quitting all end in
 * finish(), which takes effect once and releases the database.
 */
#include "shell/loginpresenter.h"

#include "common/logcategories.h"
#include "common/messageservice.h"
#include "shell/connectionregistry.h"
#include "store/localdatabase.h"
#include "store/passwords.h"
#include "store/programpaths.h"
#include "store/settings.h"
#include "store/sqlerror.h"
#include "store/transaction.h"

#include <QDebug>

namespace fv::shell {

namespace {
const auto kEmptyDatabaseUser = QStringLiteral("Brelvano");
const auto kEmptyDatabasePassword = QStringLiteral("123");
constexpr int kMaximumAttempts = 3;
} // namespace

LoginPresenter::LoginPresenter(store::Settings &settings, const store::ProgramPaths &paths,
                               MessageService &messages, QObject *parent)
    : QObject(parent), m_settings(settings), m_messages(messages), m_databasePath(paths.databaseFile()),
      m_servers(paths.serverListFile())
{
}

LoginPresenter::~LoginPresenter() = default;

bool LoginPresenter::initialize()
{
    m_attempts = 0;
    applySystemShortDateFormat();
    ConnectionRegistry registry(m_settings);
    // handOver() stores this value at an accepted login, so the field starts with the last user
    // who got in that way.
    m_userName = registry.value(QStringLiteral("usuario"));
    m_serverText = QStringLiteral("Local");

    auto opened = store::openLocalDatabase(m_databasePath, store::databaseKey(m_settings), store::JournalMode::Wal);
    if (!opened) {
        databaseUnavailable(opened.error());
        return false;
    }
    m_db = std::move(opened).value();

    store::RowSet companies;
    try {
        companies = m_db->query(u"SELECT CODIGO, EMPRESA, APELIDO, FILIAL FROM empresas ORDER BY CODIGO, FILIAL");
    } catch (const store::SqlError &error) {
        // An old or damaged file without the company table: the same box as a file that does not open.
        m_db.reset();
        databaseUnavailable(QString::fromUtf8(error.what()));
        return false;
    }
    if (companies.isEmpty()) {
        // A new installation: let the user through so the first download can fill the file.
        m_credentialsEnabled = false;
        m_userName = kEmptyDatabaseUser;
        m_password = kEmptyDatabasePassword;
    } else {
        for (int i = 0; i < companies.size(); ++i)
            m_companyItems.append(companies.value(i, u"CODIGO").toString() + u'-'
                                  + companies.value(i, u"FILIAL").toString() + QStringLiteral(" - ")
                                  + companies.value(i, u"EMPRESA").toString());
        // Preselects the first company in CODIGO, FILIAL order; the index refers to
        // m_companyItems, and handOver() reads the codes back out of that item's text.
        m_selectedCompany = 0;
    }
    Q_EMIT fieldsChanged();
    return true;
}

void LoginPresenter::databaseUnavailable(const QString &cause)
{
    // The box names the server alone; support finds the engine's cause in the log.
    qCWarning(lcShell).noquote() << "Banco de dados local não disponível:" << cause;
    m_messages.error(QStringLiteral("Servidor de Banco de Dados [") + m_serverText +
                     QStringLiteral("] não disponível!"));
    // While credentials are required, the empty list stops connectPressed() at its company check,
    // before lookUpUser() would use a database that is not open.
    m_companyItems.clear();
}

void LoginPresenter::connectPressed()
{
    // finish() has released the database, so a late press must not get as far as lookUpUser().
    if (m_finished)
        return;
    // Trimming comes before the checks so that a field of spaces counts as empty, and the signal
    // lets the view show the trimmed text.
    m_userName = m_userName.trimmed();
    m_password = m_password.trimmed();
    Q_EMIT fieldsChanged();

    // With an empty company table there is no user to look up: the login finishes without counting
    // an attempt and without handOver() writing to the registry.
    if (!m_credentialsEnabled) {
        finish(true);
        return;
    }
    if (m_selectedCompany < 0 || m_selectedCompany >= m_companyItems.size()) {
        m_messages.error(QStringLiteral("Selecione a Empresa corretamente."));
        Q_EMIT focusRequested(Field::Company);
        return;
    }
    if (m_userName.isEmpty()) {
        m_messages.error(QStringLiteral("Preencha o campo usuário corretamente."));
        Q_EMIT focusRequested(Field::User);
        return;
    }
    if (m_password.isEmpty()) {
        m_messages.error(QStringLiteral("Preencha o campo Senha corretamente."));
        Q_EMIT focusRequested(Field::Password);
        return;
    }

    m_accepted = false;
    // Counted only after the field checks, so a blank password costs nothing, while an unknown
    // user or a wrong password uses up one of the three attempts. On the third refusal the user
    // sees the box from lookUpUser() first, then the closing message.
    ++m_attempts;
    // An accepted lookup has already called finish(), so nothing is left to do here.
    if (lookUpUser() == Lookup::Accepted)
        return;
    if (m_attempts == kMaximumAttempts) {
        m_messages.information(QStringLiteral("Execução abortada por falta de credenciais!"));
        finish(false);
    }
}

LoginPresenter::Lookup LoginPresenter::lookUpUser()
{
    const store::RowSet users = m_db->query(
        u"SELECT u.login, u.senha, u.senha2, u.nome_completo, u.email, u.cel, u.departamento, u.funcao, "
        u"u.User_Vendedor, u.User_Segmento, u.User_Conta, u.id_user FROM usuarios AS u WHERE u.login = ?",
        {m_userName});

    ConnectionRegistry registry(m_settings);
    const bool found = !users.isEmpty();
    // Both values are written before the password is checked; for an unknown login they become
    // empty, replacing what an earlier login left there.
    registry.setValue(QStringLiteral("User_Vendedor"), found ? users.value(0, u"User_Vendedor").toString() : QString());
    registry.setValue(QStringLiteral("User_Segmento"), found ? users.value(0, u"User_Segmento").toString() : QString());

    if (!found) {
        m_messages.error(QStringLiteral("Usuário não cadastrado ") + m_userName.toUpper() + u'.');
        Q_EMIT focusRequested(Field::User);
        return Lookup::Refused;
    }
    const store::Row user = users.row(0);
    const store::PasswordCheck check = store::checkPassword(user.text(u"senha"), m_password);
    if (check == store::PasswordCheck::Mismatch) {
        m_messages.error(QStringLiteral("Senha incorreta para o Usuário ") + m_userName.toUpper() + u'.');
        Q_EMIT focusRequested(Field::Password);
        return Lookup::Refused;
    }
    if (check == store::PasswordCheck::MatchStoredInClear)
        rehashClearPasswords(user);

    m_accepted = true;
    // Must come before finish(), which closes the database that handOver() still queries.
    handOver(user);
    finish(true);
    return Lookup::Accepted;
}

// Replaces the user's clear-text passwords with hashes once a login has matched one. Each of the
// two columns is judged by itself: an empty value stays empty, and an existing hash is skipped
// because hashing it again would stop the password from matching. The updates share one
// transaction.
void LoginPresenter::rehashClearPasswords(const store::Row &user)
{
    store::Transaction tx(*m_db);
    for (const auto column : {u"senha", u"senha2"}) {
        const QString stored = user.text(column);
        if (stored.isEmpty() || store::isPasswordHash(stored))
            continue;
        // A bound parameter can stand for a value but not for a column name, so the name is put
        // into the text; it comes from the fixed pair above.
        m_db->execute(QStringLiteral("UPDATE usuarios SET %1 = ? WHERE id_user = ?").arg(column),
                      {store::hashPassword(stored), user.value(u"id_user")});
    }
    tx.commit();
}

void LoginPresenter::handOver(const store::Row &user)
{
    // Characters 1-3 of the item are the company code, 5-6 the branch.
    const QString item = m_companyItems.at(m_selectedCompany);
    // For an item such as "001-02 - Loja", mid(0, 3) gives "001" and mid(4, 2) gives "02". This
    // relies on initialize() having joined a three-character CODIGO and a two-character FILIAL
    // with a single dash; changing that format means changing these positions.
    const store::RowSet companies = m_db->query(u"select * from empresas where codigo = ? and filial = ?",
                                                {item.mid(0, 3), item.mid(4, 2)});
    // When no company row matches, codigo, filial and empresa are stored as empty strings instead
    // of keeping the previous login's values.
    auto company = [&](QStringView column) {
        return companies.isEmpty() ? QString() : companies.value(0, column).toString();
    };

    ConnectionRegistry registry(m_settings);
    registry.setValue(QStringLiteral("usuario"), m_userName);
    registry.setValue(QStringLiteral("servidor"), m_serverText.trimmed());
    registry.setValue(QStringLiteral("Porta"), m_servers.currentPort());
    registry.setValue(QStringLiteral("codigo"), company(u"codigo"));
    registry.setValue(QStringLiteral("filial"), company(u"filial"));
    registry.setValue(QStringLiteral("empresa"), company(u"empresa"));
    registry.setValue(QStringLiteral("id_user"), user.text(u"id_user"));
    m_settings.sync();
}

void LoginPresenter::addServer()
{
    m_servers.add();
}

void LoginPresenter::removeServer()
{
    if (const Result<void> saved = m_servers.remove(); !saved)
        m_messages.error(saved.error());
}

void LoginPresenter::saveServers()
{
    if (const Result<void> saved = m_servers.save(); !saved)
        m_messages.error(saved.error());
}

void LoginPresenter::quitPressed()
{
    finish(false);
}

// Ends the login once: the first call decides the result, so quitting after an acceptance changes
// nothing. The settings are synced and the database released before the signal goes out, so a
// receiver can read the registry values and open the file itself.
void LoginPresenter::finish(bool accepted)
{
    if (m_finished)
        return;
    m_finished = true;
    m_accepted = accepted;
    m_settings.sync();
    m_db.reset(); // both connections lock the file exclusively
    Q_EMIT finished(accepted);
}

} // namespace fv::shell
