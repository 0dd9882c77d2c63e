/*
 * Carries an order's e-mail from templates to sent and recorded. open() loads the mailbox, order,
 * company and templates and fills the public fields, which the user may then edit. enviar() runs
 * three steps, each only if the one before succeeded: prepare() checks the fields and encodes the
 * message, the given function sends it, and record() stores it. The mailbox is read in open()
 * alone, so that must have succeeded before enviar() is called.
 */
#include "mail/ordermailpresenter.h"

#include "common/dateformats.h"
#include "common/messageservice.h"
#include "common/sessionsettings.h"
#include "mail/mailaddress.h"
#include "mail/mailtext.h"
#include "store/audit.h"
#include "store/database.h"
#include "store/formsettings.h"
#include "store/sqlerror.h"
#include "store/transaction.h"

namespace fv::mail {

namespace {

namespace remembered {
// Shared by rememberChoices() and open(); renaming one loses the choice already saved under it.
const QString pdf = QStringLiteral("AnexarPDF"), model = QStringLiteral("Modelo");
} // namespace remembered

// A missing row, a missing column and a blank value all come back as an empty string, so callers
// need no checks of their own but cannot tell these cases apart.
QString column(const std::optional<store::Row> &row, QStringView name)
{
    if (!row)
        return {};
    const int index = row->columns().indexOf(name);
    return index < 0 ? QString() : row->value(index).toString().trimmed();
}

} // namespace

QString sendOrderMail(const OrderMail &mail)
{
    return sendMail(mail.server, mail.from, mail.recipients, mail.data);
}

OrderMailPresenter::OrderMailPresenter(store::Database &db, MessageService &messages, const SessionSettings &session,
                                       store::Settings &settings, QString xref, PdfExport pdf, QObject *parent)
    : QObject(parent), m_db(db), m_messages(messages), m_session(session), m_settings(settings),
      m_xref(std::move(xref)), m_pdf(std::move(pdf))
{}

void OrderMailPresenter::rememberChoices()
{
    store::FormSettings form(m_settings, kFormKey);
    form.setFlag(remembered::pdf, attachPdf);
    // Kept as its caption, which open() turns back into a model. With no model picked, an empty
    // text replaces the earlier choice.
    form.setText(remembered::model, model ? printing::modelCaption(*model) : QString());
}

bool OrderMailPresenter::open()
{
    const store::FormSettings form(m_settings, kFormKey);
    attachPdf = form.flag(remembered::pdf, true);
    model = printing::modelOfCaption(form.text(remembered::model));

    // complete() asks only that server, address and password are filled in; the form of the
    // address is checked in prepare().
    m_mailbox = readMailbox(m_db, m_settings, m_session.usuarioAtual);
    if (!m_mailbox.complete()) {
        m_messages.information(QStringLiteral("e-mail ainda não configurado!"));
        return false;
    }
    // The LEFT JOIN keeps an order whose customer is not found: number and date still fill the
    // templates, and the customer's values stay blank.
    const std::optional<store::Row> order =
        m_db.firstRow(u"SELECT m.NFiscal, m.Emissao, m.filial, cp.email, cp.nome, cp.cnpj FROM movim m "
                      u"LEFT JOIN cp ON cp.codigo = m.CP WHERE m.xref = ?",
                      {m_xref});
    // The branch is the order's own, not the session's, so the issuer named in the text is the one
    // the order belongs to.
    const std::optional<store::Row> company = m_db.firstRow(u"SELECT * FROM empresas WHERE codigo = ? AND filial = ?",
                                                            {m_session.empresaAtual, column(order, u"filial")});
    to = column(order, u"email");
    // The user's own address is offered as a copy. The closing ";" lets another be typed straight
    // after it, and copyAddresses() drops the blank piece it leaves.
    cc = m_mailbox.email.trimmed() + u';';

    // Read by name: a table from an older dictionary may lack the columns (then both are blank).
    const std::optional<store::Row> templates = m_db.firstRow(u"SELECT * FROM parametros_email");
    const QString subjectTemplate = column(templates, u"AssuntoPedido");
    const QString bodyTemplate = column(templates, u"EmailBodyPedido");
    // An empty template does not stop the composer from opening. A blank subject is refused later
    // by prepare(), while a blank body goes out as a message without an HTML part.
    if (subjectTemplate.isEmpty())
        m_messages.information(QStringLiteral("O campo Assunto do e-mail nos Parâmetros está vazio!"));
    if (bodyTemplate.isEmpty())
        m_messages.information(QStringLiteral("O campo Corpo do e-mail nos Parâmetros está vazio!"));
    const QDate emissao = fromDatabaseDate(column(order, u"Emissao"));
    // The values are matched by position to OrderMailValues, whose members are all strings: two
    // swapped here would still compile. A date that cannot be read is shown as the database holds
    // it.
    const FilledTemplates filled =
        fillTemplates(subjectTemplate, bodyTemplate,
                      {emissao.isValid() ? toDisplayDate(emissao) : column(order, u"Emissao"),
                       column(order, u"NFiscal"), column(company, u"Empresa"), column(company, u"cnpj"),
                       column(company, u"cgf"), column(order, u"nome"), column(order, u"cnpj")});
    subject = filled.subject;
    html = filled.body;
    return true;
}

// Stops at the first check that fails, after telling the user. A blank subject or addressee leaves
// refusedField() at None; a missing model or a malformed To or Cc address names its field.
std::optional<OrderMail> OrderMailPresenter::prepare()
{
    m_refusedField = Field::None;
    if (subject.trimmed().isEmpty()) {
        m_messages.error(QStringLiteral("Email sem assunto."));
        return std::nullopt;
    }
    if (to.trimmed().isEmpty()) {
        m_messages.error(QStringLiteral("Preencha o campo para: (Destinatário)."));
        return std::nullopt;
    }
    // Asked for even when no PDF is to be attached. The export below dereferences the model and
    // relies on this check.
    if (!model) {
        m_refusedField = Field::Model;
        m_messages.information(QStringLiteral("Selecione corretamente o modelo para exportar"));
        return std::nullopt;
    }
    // Every address is checked before the PDF is made or anything goes: each
    // becomes an SMTP command and a header line as it stands.
    const QStringList copies = copyAddresses(cc);
    // Checked in this order, trimmed as they will be used. With a good addressee and a malformed
    // second copy, the field becomes Cc. The sender comes from the mailbox, not from a composer
    // field, hence None.
    const std::pair<Field, QStringList> addresses[] = {
        {Field::To, {to.trimmed()}}, {Field::Cc, copies}, {Field::None, {m_mailbox.email.trimmed()}}};
    for (const auto &[field, pieces] : addresses)
        for (const QString &address : pieces)
            if (const QString problem = addressProblem(address); !problem.isEmpty()) {
                m_refusedField = field;
                m_messages.error(problem);
                return std::nullopt;
            }
    // The PDF goes in the second slot; without it the message still goes.
    const QString pdf = attachPdf && m_pdf ? m_pdf(m_xref, *model) : QString();
    MailMessage message;
    message.fromName = m_mailbox.email.trimmed();
    message.fromAddress = m_mailbox.email.trimmed();
    message.to = to.trimmed();
    message.subject = subject;
    message.html = html;
    if (!pdf.isEmpty())
        message.attachments = {pdf};
    const EncodedMessage encoded = encodeMessage(message);
    // The addresses have already passed the same check, so what can still fail here is reading the
    // PDF.
    if (!encoded.unreadable.isEmpty() || !encoded.refusal.isEmpty()) {
        m_messages.error(encoded.refusal.isEmpty()
                             ? QStringLiteral("Não foi possível ler o anexo %1.").arg(encoded.unreadable)
                             : encoded.refusal);
        return std::nullopt;
    }
    // Copies travel in the envelope alone, as encodeMessage() writes no header for them. The
    // recorded attachment text has a blank on each side: "a.pdf" becomes " a.pdf ", and no PDF
    // leaves two blanks.
    return OrderMail{message.fromAddress, QStringList{message.to} + copies, encoded.data,
                     QStringLiteral(" %1 ").arg(pdf), m_mailbox.smtpServer()};
}

// False does not always mean that nothing went out: it also covers a message the server took but
// record() could not store.
bool OrderMailPresenter::enviar(const Send &send)
{
    const std::optional<OrderMail> mail = prepare();
    if (!mail)
        return false;
    if (const QString error = send(*mail); !error.isEmpty()) {
        m_messages.error(error); // nothing is recorded: the composer keeps its text to try again
        return false;
    }
    return record(*mail);
}

// Address, copies, subject and body are taken from the composer's fields, not from the prepared
// message, so they must not change between prepare() and this call or the row would differ from
// what was sent.
bool OrderMailPresenter::record(const OrderMail &mail)
{
    const std::optional<store::Row> order = m_db.firstRow(u"SELECT CP, Tipomov FROM movim WHERE xref = ?", {m_xref});
    // Audited only when the session's branch has exactly "Sim"; a missing row or column counts as
    // no. This runs before the transaction below opens and is not part of it.
    if (column(m_db.firstRow(u"SELECT * FROM parametros WHERE filial = ?", {m_session.filialAtual}), u"DoAuditoria") ==
        u"Sim") {
        store::Audit audit(m_db, m_session, m_messages);
        audit.addAudit(column(order, u"Tipomov"), QStringLiteral("Enviar Email Pedido"), mail.anexos,
                       QStringLiteral(" Finalidade : "), m_xref);
    }
    try {
        // Both statements or neither, so an order is not marked e-mailed without its row in
        // `email`. An error in either skips the commit.
        store::Transaction transaction(m_db);
        m_db.execute(u"INSERT INTO email (\"from\", \"to\", cc, assunto, body, anexos, xref, CP) "
                     u"VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                     {mail.from, to.trimmed(), cc, subject, html, mail.anexos, m_xref, column(order, u"CP")});
        m_db.execute(u"UPDATE movim SET emailed = 'Sim' WHERE xref = ?", {m_xref});
        transaction.commit();
    } catch (const store::SqlError &) {
        m_messages.error(QStringLiteral("Não foi possível salvar o email no banco de dados...."));
        return false;
    }
    m_messages.information(QStringLiteral("Mensagem Enviada."));
    return true;
}

} // namespace fv::mail
