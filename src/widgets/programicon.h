#pragma once

#include <QIcon>

namespace fv::widgets {

// The program's own icon, drawn at the sizes title bars, task bars and
// task switchers ask for. Set on the application, every window shows it.
QIcon programIcon();

} // namespace fv::widgets
