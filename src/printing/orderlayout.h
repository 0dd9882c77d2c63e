#pragma once

#include <QString>

#include <optional>
#include <span>

namespace fv::printing {

// The four printouts of an order; they differ only in the product-line columns.
enum class PrintModel { Modelo07, Modelo08, Modelo09, Modelo10 };
inline constexpr PrintModel kPrintModels[] = {PrintModel::Modelo07, PrintModel::Modelo08, PrintModel::Modelo09,
                                              PrintModel::Modelo10};

// "Modelo 07 - Modelo Novo" and so on, as the "Driver" drop-down lists them.
QString modelCaption(PrintModel model);
std::optional<PrintModel> modelOfCaption(const QString &caption);
// "07" .. "10", as the command line names them.
std::optional<PrintModel> modelOfNumber(const QString &number);

// How a line's value is shown.
enum class LineValue { Item, Text, Quantity, UnitPrice, Money, Percent };

// One column of the product lines: its caption, the line's field, how it is
// shown and its width in millimetres (the columns fill the page's 200 mm).
struct LineColumn {
    const char16_t *caption;
    const char16_t *field;
    LineValue value;
    double width;
};

std::span<const LineColumn> lineColumns(PrintModel model);

} // namespace fv::printing
