#pragma once

#include <functional>

class QAbstractItemView;
class QTabWidget;
class QWidget;

namespace fv::widgets {

// A value typed into a grid's cell and not yet confirmed reaches its model
// before a command, an F-key, a change of page or a close acts on what the
// grid holds.

// The grid's open editor hands its value to the model and closes, the cell
// kept. `refused`, asked after the hand-over, tells whether the model turned
// the value down (its presenter has said why): then the editor stays open on
// what was typed and the answer is false.
bool commitOpenEditor(QAbstractItemView &grid, const std::function<bool()> &refused = {});

// Every grid under `root` in turn; false at the first refusal.
bool commitOpenEdits(const QWidget &root);

// `command`, run only once the open edits under `root` are taken.
std::function<void()> afterOpenEdits(const QWidget &root, std::function<void()> command);

// A click on a tab of `tabs` first takes the open edits under `root`; after a
// refusal the page stays.
void commitEditsOnTabClick(QTabWidget &tabs, const QWidget &root);

} // namespace fv::widgets
