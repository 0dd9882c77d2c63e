/*
 * Owns the local connection and holds rows read from it in memory. openConnection has to succeed
 * before openSharedQueries, refreshVersion or openUser, which read through the connection
 * directly, and openUser also needs the user id already in the session. The held rows are
 * snapshots: they stay set after closeConnection and change only when their query runs again.
 */
#include "store/maindatamodule.h"

#include "store/localdatabase.h"
#include "store/settings.h"

namespace fv::store {

MainDataModule::MainDataModule(Settings &settings, MessageService &messages)
    : m_settings(settings), m_messages(messages), m_paths(ProgramPaths::resolve(settings))
{
}

// Members are destroyed in reverse order of declaration, so the audit goes before the connection
// it was built on.
MainDataModule::~MainDataModule() = default;

Result<void> MainDataModule::openConnection()
{
    auto opened = openLocalDatabase(m_paths.databaseFile(), databaseKey(m_settings));
    if (!opened)
        return Failure{opened.error()};
    // Reached only on success; a failed open leaves any earlier connection and audit in place.
    m_db = std::move(opened).value();
    m_audit = std::make_unique<Audit>(*m_db, m_session, m_messages);
    return {};
}

void MainDataModule::closeConnection()
{
    // The audit was built on the connection, so it is released first.
    m_audit.reset();
    m_db.reset();
}

std::optional<Row> MainDataModule::firstRow(QStringView sql, const QVariantList &params)
{
    return m_db->firstRow(sql, params);
}

void MainDataModule::openSharedQueries()
{
    // Nothing assigns these parameters: the rows read are always those of company
    // "010" and branch "00", whatever the login chose.
    m_parametros = firstRow(u"select * from parametros where filial = ?", {QStringLiteral("00")});
    refreshVersion();
    m_empresa = firstRow(u"SELECT empresas.Codigo, empresas.Empresa, empresas.apelido, empresas.filial, "
                         u"empresas.Endereco, empresas.Numero, empresas.Complemento, empresas.Bairro, "
                         u"empresas.Cidade, empresas.UF, empresas.Tel, empresas.Fax, empresas.cnpj, "
                         u"empresas.cgf, empresas.IM, empresas.site, empresas.email, empresas.cep "
                         u"from empresas Where Codigo = ?",
                         {QStringLiteral("010")});
}

void MainDataModule::refreshVersion()
{
    m_versao = firstRow(u"select * from versao");
}

void MainDataModule::openUser()
{
    m_usuario = firstRow(u"select * from usuarios where ID_User = ?", {m_session.idUsuarioAtual});
}

void MainDataModule::addAudit(const QString &form, const QString &acesso, const QString &acao,
                              const QString &descricao, const QString &chave)
{
    // With no open connection there is no audit object, and the entry is dropped silently.
    if (m_audit)
        m_audit->addAudit(form, acesso, acao, descricao, chave);
}

} // namespace fv::store
