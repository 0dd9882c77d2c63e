/*
 * Gives a query model the words to show for the one-letter codes of three customer columns. The
 * words are registered per column because a letter changes meaning between them: "C" is "Não
 * Contribuinte" in tp_cliente but "Cliente" in Categoria, and "O" has a word in TipoPessoa and
 * tp_cliente only.
 */
#include "customers/customercodes.h"

#include "presentation/querymodel.h"

namespace fv::customers {

void showCustomerCodes(presentation::QueryModel &model)
{
    model.setValueTexts(QStringLiteral("TipoPessoa"), {{QStringLiteral("F"), QStringLiteral("Física")},
                                                       {QStringLiteral("J"), QStringLiteral("Jurídica")},
                                                       {QStringLiteral("O"), QStringLiteral("Outros")}});
    model.setValueTexts(QStringLiteral("tp_cliente"), {{QStringLiteral("C"), QStringLiteral("Não Contribuinte")},
                                                       {QStringLiteral("R"), QStringLiteral("Contribuinte")},
                                                       {QStringLiteral("I"), QStringLiteral("Indústria")},
                                                       {QStringLiteral("O"), QStringLiteral("Outros")}});
    model.setValueTexts(QStringLiteral("Categoria"), {{QStringLiteral("C"), QStringLiteral("Cliente")},
                                                      {QStringLiteral("A"), QStringLiteral("Agregado")}});
}

} // namespace fv::customers
