#pragma once

#include "mail/mailbox.h"
#include "mail/mimemessage.h"
#include "printing/orderlayout.h"

#include <QObject>

#include <functional>

namespace fv {
class MessageService;
struct SessionSettings;
} // namespace fv
namespace fv::store {
class Database;
class Settings;
} // namespace fv::store

namespace fv::mail {

// An order's e-mail made ready to go: the envelope, the encoded message and
// what is recorded once the server took it.
struct OrderMail {
    QString from;
    QStringList recipients; // the addressee, then every copy
    QByteArray data;
    QString anexos; // the attachment slots joined by blanks
    SmtpServer server;
};

// Behaviour of the composer "Enviar e-mail...": the order's addressee, copy
// and subject and body from the templates when it opens; the checks, the
// PDF attachment and the message when it sends; and, only once the server
// accepted it, the `email` row and the order marked e-mailed in one
// transaction, the audit and "Mensagem Enviada.". A refused message keeps
// the composer as it was, with the SMTP error shown. The model of the PDF
// and whether to attach it are the user's choices, remembered between runs.
class OrderMailPresenter : public QObject {
    Q_OBJECT
public:
    static inline const QString kFormKey = QStringLiteral("Parametros/Form/FRMEnviaEmail");

    // The order's PDF in the model under the configured folder: the file name, empty on failure (said).
    using PdfExport = std::function<QString(const QString &xref, printing::PrintModel model)>;
    // Sends one message (on a worker in the window); empty when taken, else the SMTP error.
    using Send = std::function<QString(const OrderMail &mail)>;

    OrderMailPresenter(store::Database &db, MessageService &messages, const SessionSettings &session,
                       store::Settings &settings, QString xref, PdfExport pdf, QObject *parent = nullptr);

    // False (said) when the user's mailbox is not configured: the composer does not open.
    // The remembered choices are restored.
    bool open();

    QString to, cc, subject, html;
    bool attachPdf = true;
    std::optional<printing::PrintModel> model; // the PDF's model; none until the user picks one

    // The PDF tick and the model kept for the next composer.
    void rememberChoices();

    // "Enviar": true when the server took the message and it was recorded.
    bool enviar(const Send &send);

    // The field the last "Enviar" refused (an address, the missing model), for the user to correct.
    enum class Field { None, To, Cc, Model };
    Field refusedField() const { return m_refusedField; }

private:
    std::optional<OrderMail> prepare();
    bool record(const OrderMail &mail);

    store::Database &m_db;
    MessageService &m_messages;
    const SessionSettings &m_session;
    store::Settings &m_settings;
    QString m_xref;
    PdfExport m_pdf;
    Mailbox m_mailbox;
    Field m_refusedField = Field::None;
};

// The message sent on the calling thread.
QString sendOrderMail(const OrderMail &mail);

} // namespace fv::mail
