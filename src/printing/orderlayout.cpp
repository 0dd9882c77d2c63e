/*
 * Describes the printed order models as constant tables: one array of line columns per model, and
 * one list tying each model to its number and caption. The lookups scan that short list, and
 * lineColumns hands out a view of the matching array. A new model needs an entry in the list, an
 * array and a case in the switch.
 */
#include "printing/orderlayout.h"

namespace fv::printing {

namespace {

using V = LineValue;

// The widths of each array add up to 200, here 8 + 18 + 64 + 16 + 18 + 20 + 12 + 10 + 16 + 18.
// Widening one column means narrowing another by as much.
constexpr LineColumn kModelo07[] = {
    {u"Item", u"", V::Item, 8},           {u"Código", u"codigo", V::Text, 18},
    {u"Descrição", u"descricao", V::Text, 64}, {u"Qtde", u"qtde", V::Quantity, 16},
    {u"Unitário", u"UnitarioLiquido", V::UnitPrice, 18}, {u"Total", u"total", V::Money, 20},
    {u"% ICMS", u"icms", V::Percent, 12}, {u"% IPI ", u"ipi", V::Percent, 10},
    {u"R$ IPI ", u"valoripi", V::Money, 16}, {u"R$ ICMS-ST", u"adicionalicmsst", V::Money, 18},
};
// The description gives up 14, from 64 to 50, to make room for the pieces column.
constexpr LineColumn kModelo08[] = {
    {u"Item", u"", V::Item, 8},           {u"Código", u"codigo", V::Text, 18},
    {u"Descrição", u"descricao", V::Text, 50}, {u"Peças", u"QtdePecas", V::Quantity, 14},
    {u"Qtde", u"qtde", V::Quantity, 16},  {u"Unitário", u"UnitarioLiquido", V::UnitPrice, 18},
    {u"Total", u"total", V::Money, 20},   {u"% ICMS", u"icms", V::Percent, 12},
    {u"% IPI ", u"ipi", V::Percent, 10},  {u"R$ IPI ", u"valoripi", V::Money, 16},
    {u"R$ ICMS-ST", u"adicionalicmsst", V::Money, 18},
};
// Has no separate tax columns; unit price and total are read from other fields than in the other
// models, and the freed width goes to the description.
constexpr LineColumn kModelo09[] = {
    {u"Item", u"", V::Item, 8},           {u"Código", u"codigo", V::Text, 20},
    {u"Descrição", u"descricao", V::Text, 96}, {u"Peças", u"QtdePecas", V::Quantity, 16},
    {u"Qtde", u"qtde", V::Quantity, 18},  {u"Unitário", u"UnitarioLiqImp", V::UnitPrice, 20},
    {u"Total", u"totalLiqImp", V::Money, 22},
};
// Sets the ordered quantity beside the separated one, from qtde and QtdeSeparada; thirteen columns
// still total 200, so most are narrower here.
constexpr LineColumn kModelo10[] = {
    {u"Item", u"", V::Item, 7},           {u"Código", u"codigo", V::Text, 16},
    {u"Descrição", u"descricao", V::Text, 42}, {u"Solicitado", u"qtde", V::Quantity, 14},
    {u"Atendido", u"QtdeSeparada", V::Quantity, 14}, {u"Unitário", u"UnitarioLiquido", V::UnitPrice, 16},
    {u"Total", u"total", V::Money, 18},   {u"% ICMS", u"icms", V::Percent, 12},
    {u"% IPI ", u"ipi", V::Percent, 9},   {u"R$ IPI ", u"valoripi", V::Money, 14},
    {u"R$ ICMS-ST", u"adicionalicmsst", V::Money, 16}, {u"XrefPedido", u"XrefPedido", V::Text, 16},
    {u"*", u"TipoExpedicao", V::Text, 6},
};

struct Model {
    PrintModel model;
    const char16_t *number;
    const char16_t *caption;
};
constexpr Model kModels[] = {
    {PrintModel::Modelo07, u"07", u"Modelo 07 - Modelo Novo"},
    {PrintModel::Modelo08, u"08", u"Modelo 08 - Modelo Novo - Qtde de Peças"},
    {PrintModel::Modelo09, u"09", u"Modelo 09 - Modelo Novo - Totais com Impostos"},
    {PrintModel::Modelo10, u"10", u"Modelo 10 - Modelo Novo - Alterações da Expedição"},
};

} // namespace

QString modelCaption(PrintModel model)
{
    for (const Model &m : kModels)
        if (m.model == model)
            return QString::fromUtf16(m.caption);
    return {};
}

// The reverse of modelCaption. The match is exact, accents and case included, so a stored caption
// stops being recognised if its text in the list changes.
std::optional<PrintModel> modelOfCaption(const QString &caption)
{
    for (const Model &m : kModels)
        if (caption == QString::fromUtf16(m.caption))
            return m.model;
    return std::nullopt;
}

// Compares text, not numeric value: "07" is found, "7" is not.
std::optional<PrintModel> modelOfNumber(const QString &number)
{
    for (const Model &m : kModels)
        if (number == QString::fromUtf16(m.number))
            return m.model;
    return std::nullopt;
}

// The span points to constants, so callers may keep it without copying.
std::span<const LineColumn> lineColumns(PrintModel model)
{
    switch (model) {
    case PrintModel::Modelo07:
        return kModelo07;
    case PrintModel::Modelo08:
        return kModelo08;
    case PrintModel::Modelo09:
        return kModelo09;
    case PrintModel::Modelo10:
        // Leaves the switch for the final return, so every path yields columns, even for a value
        // outside the listed cases.
        break;
    }
    return kModelo10;
}

} // namespace fv::printing
