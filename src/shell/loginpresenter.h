#pragma once

#include "shell/serverlist.h"
#include "store/database.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace fv {
class MessageService;
}
namespace fv::store {
class Settings;
class ProgramPaths;
} // namespace fv::store

namespace fv::shell {

// The login dialog's behaviour: checks the user against the local `usuarios`
// table, lets the user pick company and branch, and hands the choice over
// through the settings. It owns its own connection to the database file and
// releases it when it finishes, before the main data module opens the file.
class LoginPresenter : public QObject {
    Q_OBJECT
public:
    enum class Field { Company, User, Password };

    LoginPresenter(store::Settings &settings, const store::ProgramPaths &paths, MessageService &messages,
                   QObject *parent = nullptr);
    ~LoginPresenter() override;

    // false when the database cannot be opened (the message is shown): the program ends.
    bool initialize();

    const QStringList &companyItems() const { return m_companyItems; }
    int selectedCompany() const { return m_selectedCompany; }
    void setSelectedCompany(int index) { m_selectedCompany = index; }
    bool credentialsEnabled() const { return m_credentialsEnabled; }
    const QString &userName() const { return m_userName; }
    void setUserName(const QString &text) { m_userName = text; }
    const QString &password() const { return m_password; }
    void setPassword(const QString &text) { m_password = text; }
    const QString &serverText() const { return m_serverText; }

    int attempts() const { return m_attempts; }
    bool accepted() const { return m_accepted; }
    bool isFinished() const { return m_finished; }
    ServerList &servers() { return m_servers; }

    void connectPressed(); // "Conectar"
    void addServer();      // "+"
    void removeServer();   // "-"
    void saveServers();    // "Salvar"
    void quitPressed();    // "Sair"

Q_SIGNALS:
    void fieldsChanged(); // texts were trimmed or refilled
    void focusRequested(Field field);
    void finished(bool accepted);

private:
    enum class Lookup { Accepted, Refused };
    Lookup lookUpUser();
    void databaseUnavailable(const QString &cause); // the box, and the cause to the log
    void rehashClearPasswords(const store::Row &user);
    void handOver(const store::Row &user);
    void finish(bool accepted);

    store::Settings &m_settings;
    MessageService &m_messages;
    std::unique_ptr<store::Database> m_db;
    QString m_databasePath;
    ServerList m_servers;

    QStringList m_companyItems;
    int m_selectedCompany = -1;
    bool m_credentialsEnabled = true;
    QString m_userName;
    QString m_password;
    QString m_serverText;
    int m_attempts = 0;
    bool m_accepted = false;
    bool m_finished = false;
};

} // namespace fv::shell
