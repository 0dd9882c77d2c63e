#pragma once

#include "common/result.h"
#include "common/sessionsettings.h"
#include "store/audit.h"
#include "store/database.h"
#include "store/programpaths.h"
#include "store/row.h"

#include <memory>
#include <optional>

namespace fv {
class MessageService;
}

namespace fv::store {

class Settings;

// The hub every module works through: the one local connection, the session
// settings, the shared rows read at start (company, branch parameters,
// version, user) and the audit hook.
class MainDataModule {
public:
    MainDataModule(Settings &settings, MessageService &messages);
    ~MainDataModule();

    Result<void> openConnection();
    void closeConnection();
    bool isOpen() const { return m_db != nullptr; }
    Database &db() { return *m_db; }

    SessionSettings &session() { return m_session; }
    const SessionSettings &session() const { return m_session; }
    Settings &settings() { return m_settings; }
    MessageService &messages() { return m_messages; }
    const ProgramPaths &paths() const { return m_paths; }

    // The company row of code "010", the parameters of branch "00", the version row.
    void openSharedQueries();
    void refreshVersion();
    void openUser(); // the row of IDUsuarioAtual

    const std::optional<Row> &empresa() const { return m_empresa; }
    const std::optional<Row> &parametros() const { return m_parametros; }
    const std::optional<Row> &versao() const { return m_versao; }
    const std::optional<Row> &usuario() const { return m_usuario; }

    void addAudit(const QString &form, const QString &acesso, const QString &acao = {},
                  const QString &descricao = {}, const QString &chave = {});

private:
    std::optional<Row> firstRow(QStringView sql, const QVariantList &params = {});

    Settings &m_settings;
    MessageService &m_messages;
    ProgramPaths m_paths;
    SessionSettings m_session;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Audit> m_audit;
    std::optional<Row> m_empresa, m_parametros, m_versao, m_usuario;
};

} // namespace fv::store
