/*
 * Splits the typed copy addresses and fills the order mail's templates by plain text replacement,
 * working only on the strings it is given.
 */
#include "mail/mailtext.h"

namespace fv::mail {

QStringList copyAddresses(const QString &typed)
{
    QStringList addresses;
    // "a; ;b;" gives "a" and "b": the blank piece and the empty one after the last separator are
    // dropped.
    for (const QString &piece : typed.split(u';'))
        if (const QString address = piece.trimmed(); !address.isEmpty())
            addresses.append(address);
    return addresses;
}

FilledTemplates fillTemplates(const QString &subjectTemplate, const QString &bodyTemplate,
                              const OrderMailValues &values)
{
    QString body = bodyTemplate;
    // Goes first so that later replacements also reach placeholders brought in by the subject
    // template, such as "__DATA_EMISSAO__".
    body.replace(QStringLiteral("__TITULO__"), subjectTemplate);
    body.replace(QStringLiteral("__DATA_EMISSAO__"), values.emissao);
    QString subject = subjectTemplate;
    subject.replace(QStringLiteral("__NUMERO__"), values.nfiscal);
    body.replace(QStringLiteral("__EMITENTE_NOME__"), values.emitenteNome);
    body.replace(QStringLiteral("__EMITENTE_CNPJ__"), values.emitenteCnpj);
    body.replace(QStringLiteral("__EMITENTE_IE__"), values.emitenteIe);
    body.replace(QStringLiteral("__DESTINARIO_NOME__"), values.destinatarioNome);
    body.replace(QStringLiteral("__DESTINATARIO_CNPJ__"), values.destinatarioCnpj);
    return {subject, body};
}

} // namespace fv::mail
