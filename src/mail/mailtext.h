#pragma once

#include <QString>
#include <QStringList>

namespace fv::mail {

// The copy addresses typed in "Cópia para": every non-blank piece between
// ";" separators, trimmed (a short address such as "jo@ab.com" included).
QStringList copyAddresses(const QString &typed);

// What the order's e-mail templates are filled with.
struct OrderMailValues {
    QString emissao, nfiscal;
    QString emitenteNome, emitenteCnpj, emitenteIe;
    QString destinatarioNome, destinatarioCnpj;
};

struct FilledTemplates {
    QString subject;
    QString body;
};

// The placeholders, exact and case-sensitive, every occurrence, in this
// order: the body's "__TITULO__" takes the subject template as it stands
// (so a "__NUMERO__" in it stays), "__DATA_EMISSAO__"; the subject's
// "__NUMERO__"; the body's issuer and customer placeholders.
FilledTemplates fillTemplates(const QString &subjectTemplate, const QString &bodyTemplate,
                              const OrderMailValues &values);

} // namespace fv::mail
