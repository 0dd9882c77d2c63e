#pragma once

#include "orders/materialline.h"
#include "orders/refusal.h"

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

} // namespace fv::orders
