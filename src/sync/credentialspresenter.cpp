/*
 * Sets a salesperson's password on this device. definirAcesso checks the typed fields, puts the
 * login in the session and takes one of two paths: with a permitted seller already in the local
 * database it only changes the password stored there, otherwise it looks the login up on the
 * server and binds the device to the matching seller. Local writes of either path sit in one
 * transaction, and the session's seller data changes after the commit. Outcome tells the caller
 * whether the run finished or the user stays to correct something.
 */
#include "sync/credentialspresenter.h"

#include "common/messageservice.h"
#include "remote/clientmodule.h"
#include "remote/computername.h"
#include "remote/tabledownload.h"
#include "store/maindatamodule.h"
#include "store/passwords.h"
#include "store/settings.h"
#include "store/shownfailure.h"
#include "store/transaction.h"
#include "sync/transfermodule.h"

#include <stdexcept>

namespace fv::sync {

namespace {

const auto kDone = QStringLiteral("OK. Cadastro do Vendedor Atualizado!");

QString wrongPassword(const QString &email)
{
    return QStringLiteral("Senha incorreta para o Login [") + email + QStringLiteral("]!");
}

} // namespace

CredentialsPresenter::CredentialsPresenter(store::MainDataModule &data, TransferModule &transfer, QObject *parent)
    : QObject(parent), m_data(data), m_transfer(transfer)
{}

// The constant false lets checkFields report, move the focus and fail in one return; the other
// callers ignore it and return Stayed themselves.
bool CredentialsPresenter::refuse(const QString &text, Field field)
{
    m_data.messages().error(text);
    Q_EMIT focusRequested(field);
    return false;
}

bool CredentialsPresenter::checkFields()
{
    // The first failing check decides the message and the focus, so one problem is shown at a
    // time. Trimming serves this test alone: the e-mail is used later exactly as typed.
    if (email.trimmed().isEmpty())
        return refuse(QStringLiteral("O e-mail deve ser informada!"), Field::Email);
    if (senhaAntiga.isEmpty())
        return refuse(QStringLiteral("A Senha deve ser informada!"), Field::SenhaAntiga);
    if (senha.isEmpty())
        return refuse(QStringLiteral("A Nova Senha deve ser informada!"), Field::Senha);
    if (senha != senha2)
        return refuse(QStringLiteral("A Senha informada e a Confirmação da Nova Senha são diferentes!"), Field::Senha2);
    return true;
}

CredentialsPresenter::Outcome CredentialsPresenter::definirAcesso()
{
    if (!checkFields())
        return Outcome::Stayed;
    SessionSettings &session = m_data.session();
    // Set before either path runs, and left in place when the path fails or refuses.
    session.loginCredencial = email;
    session.senhaCredencial = senhaAntiga; // in memory only
    try {
        // The local seller table picks the path: a single row with permission means this device
        // was set up before, and the server is not asked.
        const bool hasSeller =
            !m_data.db().query(u"select * from vendedor where PermiteAcessoKTR_FV = 'Sim'").isEmpty();
        return hasSeller ? changeLocalPassword() : firstAccess();
    } catch (const std::exception &error) {
        // Whatever the run changed locally was rolled back with its transaction.
        m_data.messages().error(store::shownFailure(error, QStringLiteral("Não foi possível definir o acesso.")));
        return Outcome::Stayed;
    }
}

CredentialsPresenter::Outcome CredentialsPresenter::changeLocalPassword()
{
    // Only who knows a login's current password may change it.
    const store::RowSet users = m_data.db().query(u"select senha from usuarios where login = ?", {email});
    // An unknown login gets the same message as a wrong password. The empty test must come first,
    // as value(0, 0) needs a row.
    if (users.isEmpty() ||
        store::checkPassword(users.value(0, 0).toString(), senhaAntiga) == store::PasswordCheck::Mismatch) {
        refuse(wrongPassword(email), Field::SenhaAntiga);
        return Outcome::Stayed;
    }
    store::Transaction tx(m_data.db());
    // Hashed once, so senha and senha2 receive the identical string.
    const QString hash = store::hashPassword(senha);
    m_data.db().execute(u"update usuarios Set senha = ?, senha2= ? where login = ?", {hash, hash, email});
    tx.commit();
    m_data.messages().information(kDone);
    return Outcome::Done;
}

CredentialsPresenter::Outcome CredentialsPresenter::firstAccess()
{
    remote::ClientModule *client = m_transfer.client();
    // Without a client or a connection the run ends with no message from here.
    if (!client || !client->servidorOnline())
        return Outcome::Stayed;
    const store::RowSet sellers =
        remote::getTabela(*client, Tabela::_VENDEDORACESSO, email, m_transfer.downloadContext());
    if (sellers.isEmpty()) {
        refuse(QStringLiteral("e-mail não cadastrado! Averigue!"), Field::Email);
        return Outcome::Stayed;
    }
    // Every row of the login is checked: the one whose password matches is the device's salesperson.
    int match = -1;
    // The scan stops at the first match: if rows 1 and 2 both hold the password, match is 1. It
    // stays -1 when none does.
    for (int i = 0; i < sellers.size() && match < 0; ++i)
        if (sellers.value(i, u"SenhaKTR_FV").toString() == senhaAntiga)
            match = i;
    if (match < 0) {
        refuse(wrongPassword(email), Field::SenhaAntiga);
        return Outcome::Stayed;
    }
    // Asked again because bindDevice downloads more while its transaction is open. bindDevice also
    // dereferences the client unchecked, relying on the null test above.
    if (!client->servidorOnline())
        return Outcome::Stayed;
    bindDevice(sellers.row(match));
    m_data.messages().information(kDone);
    return Outcome::Done;
}

void CredentialsPresenter::bindDevice(const store::Row &seller)
{
    remote::ClientModule &client = *m_transfer.client();
    const remote::DownloadContext context = m_transfer.downloadContext();
    store::Database &db = m_data.db();
    const QString code = seller.text(u"Codigo");

    // The write lock is held through the downloads below, so other writers on this database wait
    // for the server too. Any throw before the commit undoes the local rows, but not what the
    // server has already recorded.
    store::Transaction tx(db);
    const store::RowSet uuid = remote::getTabela(client, Tabela::_QGERAL, QStringLiteral("SELECT UUID();"), context);
    const QString device = uuid.isEmpty() ? QString() : uuid.value(0, 0).toString();
    if (device.isEmpty())
        throw std::runtime_error("O servidor não devolveu um identificador para o dispositivo.");
    const QString computer = remote::nomeComputador(m_data.messages());
    // The UPDATE below has no WHERE and inserts nothing, so an empty versao would lose the device
    // identifier.
    if (db.scalar(u"select count(*) from versao").toInt() == 0)
        db.execute(u"INSERT INTO versao (ImportaCadastros, ImportaPedidos) VALUES ('S', 'S')");
    db.execute(u"UPDATE versao SET ID_Device = ?,  Device_Nome = ? ", {device, computer});
    // A failed registration is reported, yet the local binding goes on; only exceptions stop it.
    if (!client.insereNovoDispositivo(device, computer, code))
        m_data.messages().error(QStringLiteral("Não foi possível gravar as informações do Dispositivo atual."));

    db.execute(u"DELETE from VendedorSegmento ;");
    // This query travels as plain text without bound values, hence the literal quoting of the
    // code.
    const store::RowSet segments = remote::getTabela(
        client, Tabela::_QGERAL,
        QStringLiteral("SELECT * FROM VendedorSegmento WHERE Vendedor = %1 ").arg(remote::mysqlLiteral(code)), context);
    QStringList quoted;
    for (int i = 0; i < segments.size(); ++i) {
        bool numeric = false;
        // Blanks around the number are accepted, but text, an empty value or one beyond int throws
        // and rolls the whole binding back, including the DELETE above.
        const int segment = segments.value(i, u"ID_Segmento").toString().trimmed().toInt(&numeric);
        if (!numeric)
            throw std::runtime_error(QStringLiteral("Segmento inválido no cadastro do vendedor: \"%1\".")
                                         .arg(segments.value(i, u"ID_Segmento").toString())
                                         .toStdString());
        db.execute(u"INSERT INTO vendedorsegmento (Vendedor, ID_Segmento) VALUES (?, ?)",
                   {segments.value(i, u"Vendedor"), segment});
        // Segments 3 and 7 give the list "3", "7" with the quotes included; no segments give an
        // empty list.
        quoted.append(u'"' + QString::number(segment) + u'"');
    }
    const QString segmentList = quoted.join(QStringLiteral(", "));

    // The local user gets the new password, while the session below keeps the server's, which
    // equals the old one typed.
    const QString hash = store::hashPassword(senha);
    db.execute(
        u"INSERT OR REPLACE INTO usuarios (login, senha, senha2, email, nome_completo, user_vendedor, user_segmento) "
        u"VALUES (?, ?, ?, ?, ?, ?, ?)",
        {email, hash, hash, email, seller.value(u"Nome"), code, segmentList});
    tx.commit();

    // The session and the hand-over change only once the device is bound.
    SessionSettings &session = m_data.session();
    session.segmentosVendedor = segmentList;
    session.vendedorAtual = code;
    session.senhaCredencial = seller.text(u"SenhaKTR_FV");
    // Both columns must read exactly "Sim"; a seller can therefore be bound and still not be
    // active, which close() then acts on.
    session.vendedorAtivo = seller.text(u"Ativo") == u"Sim" && seller.text(u"PermiteAcessoKTR_FV") == u"Sim";
    session.syncObrigatoriaAtiva = true;
    m_data.settings().setText(store::keys::connectionGroup + QStringLiteral("usuario"), email);
    m_data.refreshVersion();
}

bool CredentialsPresenter::close()
{
    // With an active seller nothing changes and the answer is false; otherwise the forced exit is
    // recorded in the session before returning true.
    if (m_data.session().vendedorAtivo)
        return false;
    m_data.session().saidaForcada = kForcedExit;
    return true;
}

} // namespace fv::sync
