#pragma once

#include <QString>

#include <optional>

namespace fv {

// One line of standard input without its line break (CR LF too); nothing at
// the end of the input. Command-line tools read passwords this way, so they
// stay out of the process list.
std::optional<QString> readLineOfInput();

} // namespace fv
