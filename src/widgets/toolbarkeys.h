#pragma once

class QToolBar;
class QWidget;

namespace fv::widgets {

// A tool button shows its action's caption without the "&", so Qt makes no
// Alt+letter of it: this gives every command of `toolbar` (a menu button
// included) the Alt+letter its caption marks, active while the focus is
// anywhere in `screen`, and a tooltip naming the key. Two commands of one
// screen with the same letter are a mistake, reported in the log.
void bindToolbarKeys(QToolBar &toolbar, QWidget &screen);

} // namespace fv::widgets
