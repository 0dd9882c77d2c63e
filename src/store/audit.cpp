/*
 * Records a user action as one row stamped with the session's user and the local time, and turns
 * an SqlError into a message instead of passing it on.
 */
#include "store/audit.h"

#include "common/dateformats.h"
#include "common/messageservice.h"
#include "common/sessionsettings.h"
#include "store/database.h"
#include "store/sqlerror.h"
#include "store/transaction.h"

#include <QDateTime>

namespace fv::store {

Audit::Audit(Database &db, const SessionSettings &session, MessageService &messages)
    : m_db(db), m_session(session), m_messages(messages)
{
}

void Audit::addAudit(const QString &form, const QString &acesso, const QString &acao,
                     const QString &descricao, const QString &chave)
{
    try {
        if (!m_db.tableExists(u"auditoria"))
            return;
        // One reading of the clock serves both columns, so a row written at midnight cannot pair
        // one day with the other's time.
        const QDateTime now = QDateTime::currentDateTime();
        Transaction tx(m_db);
        // The values must follow the column list, which ends with acao, not the order of the
        // parameters. Only the first 50 characters of the key are kept.
        m_db.execute(u"INSERT INTO auditoria (Empresa, Filial, user_id, user, data, hora, form, acesso, "
                     u"Chave, Descricao, acao) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {m_session.empresaAtual, m_session.filialAtual, m_session.idUsuarioAtual,
                      m_session.usuarioAtual, toDatabaseDate(now.date()),
                      now.time().toString(u"HH:mm:ss"), form, acesso, chave.left(50), descricao, acao});
        tx.commit();
    } catch (const SqlError &) {
        m_messages.error(QStringLiteral("Erro ao tentar Gravar a auditoria"));
    }
}

} // namespace fv::store
