/*
 * Reads one line from std::cin, drops a trailing carriage return and decodes the bytes as UTF-8.
 */
#include "common/standardinput.h"

#include <iostream>
#include <string>

namespace fv {

std::optional<QString> readLineOfInput()
{
    std::string line;
    if (!std::getline(std::cin, line))
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

} // namespace fv
