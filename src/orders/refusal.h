#pragma once

#include <QString>

namespace fv::orders {

// A rule's refusal: the exact text to show and the field the screen focuses.
struct Refusal {
    QString message;
    QString field;

    bool operator==(const Refusal &) const = default;
};

} // namespace fv::orders
