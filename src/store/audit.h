#pragma once

#include <QString>

namespace fv {
class MessageService;
struct SessionSettings;
} // namespace fv

namespace fv::store {

class Database;

// Significant user actions; recorded in `auditoria` when the file has that table.
class Audit {
public:
    Audit(Database &db, const SessionSettings &session, MessageService &messages);

    void addAudit(const QString &form, const QString &acesso, const QString &acao = {},
                  const QString &descricao = {}, const QString &chave = {});

private:
    Database &m_db;
    const SessionSettings &m_session;
    MessageService &m_messages;
};

} // namespace fv::store
