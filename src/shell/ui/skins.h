#pragma once

#include <QStringList>

namespace fv::shell::ui {

// The look choices of the ribbon's gallery, realised as Qt styles and palettes.
// The choice is not stored: every start begins with the default.
QStringList skinNames();
QString defaultSkin();
void applySkin(const QString &name);

} // namespace fv::shell::ui
