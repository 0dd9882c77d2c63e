#pragma once

#include "orders/materialline.h"
#include "orders/orderparameters.h"
#include "orders/refusal.h"
#include "orders/serviceline.h"

#include <QVariant>

#include <optional>

namespace fv::orders {

// The rows of the tax-code tables a line's codes point at.
struct TaxCodes {
    struct Icms {
        bool temIcm = true;        // TemICM is not "Não"
        bool temIcmSt = false;     // TemICMST "Sim"
        bool temIcmReduzido = false; // TemICMReduzido "Sim"
    };
    struct Ipi {
        bool temIpi = true; // TemIPI is not "Não"
    };
    struct PisCofins {
        bool temPis = true;           // TemPIS is not "Não"
        bool requerNatReceita = false; // "Sim"
        bool naoRequerNatReceita = false; // "Não"
    };
    std::optional<Icms> icms;
    std::optional<Ipi> ipi;
    std::optional<PisCofins> pisCofins;
};

// The fields a line cannot be posted without, in the order they are checked;
// the refusal names the grid column to focus.
std::optional<Refusal> missingLineField(const MaterialLine &line);

// The line's rates against its tax codes (skipped while the order is being
// recomputed, and for lines without a total).
std::optional<Refusal> taxCodeConflict(const MaterialLine &line, const LineFigures &figures, const TaxCodes &codes);

// What the checks before a post need besides the line.
struct PostContext {
    QString customerUf;
    QString orderTipo;
    QString companyUf;
    bool recalculating = false;   // the order's amounts are being distributed
    bool skipMaximumDiscount = false; // the permission lookup grants it
};

// The checks before a line is posted, in their order: maximum discount, CFOP,
// required fields, rates against tax codes.
std::optional<Refusal> lineRefusal(const MaterialLine &line, const LineFigures &figures, const TaxCodes &codes,
                                   const OrderParameters &parameters, const PostContext &context);

// A service line's figures that cannot be posted: a negative quantity, price
// or discount (the same texts as a material line's); the refusal names the
// services grid's column.
std::optional<Refusal> serviceRefusal(const ServiceLine &line);

// Beyond this a quantity or price is a typing accident, not an order.
inline constexpr double kLargestValue = 999999999.0;

// A number typed in a grid cell (text in the Brazilian or plain form) or given
// as a number; without one, `refusal` gets the text to show.
std::optional<double> typedNumber(const QVariant &value, QString &refusal);

// A number inside a message, the Brazilian way: decimal comma, no thousands
// separator, only the decimals it has ("10", "9,5", "9,99").
QString numberInMessage(double value);

// The refusal of a discount above the maximum; `what` is "item" or "Serviço".
QString descontoMaximoText(const QString &what, const QString &codigo, const QString &descricao, double maximum);

} // namespace fv::orders
