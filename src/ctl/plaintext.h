#pragma once

#include <QString>

namespace fv::ctl {

// A stored text as a row of plain output shows it: every character that would
// steer the terminal (an escape sequence, a line break, a direction override)
// written as its escape, "\x1B" or "\u202E", so what is printed is what is there.
QString plainText(const QString &text);

} // namespace fv::ctl
