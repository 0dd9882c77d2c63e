#include "widgets/toolbarkeys.h"

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <functional>

namespace fv::widgets {

namespace {

// The key of `caption` on `screen`, running `run`; the tooltip that names it
// (empty when the caption marks no key).
QString bindKey(const QString &caption, QWidget &screen, std::function<void()> run, QList<QKeySequence> &taken)
{
    const QKeySequence key = QKeySequence::mnemonic(caption);
    if (key.isEmpty())
        return {};
    if (taken.contains(key))
        qWarning("toolbar: %s is given twice on one screen", qPrintable(key.toString()));
    taken.append(key);
    QString shown = caption;
    shown.remove(QLatin1Char('&'));
    const QString tip = QStringLiteral("%1 (%2)").arg(shown, key.toString(QKeySequence::NativeText));
    // A key of its own, always on: while its command is disabled the key does
    // nothing rather than reach the field being typed in as a letter. Inside
    // the main window every child shares one top-level window, so the key
    // belongs to the screen that has the focus.
    auto *binding = new QAction(&screen);
    binding->setShortcut(key);
    binding->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    binding->setToolTip(tip);
    QObject::connect(binding, &QAction::triggered, &screen, std::move(run));
    screen.addAction(binding);
    return tip;
}

} // namespace

void bindToolbarKeys(QToolBar &toolbar, QWidget &screen)
{
    QList<QKeySequence> taken;
    for (QAction *action : toolbar.actions()) {
        auto *holder = qobject_cast<QWidgetAction *>(action);
        auto *menuButton = holder ? qobject_cast<QToolButton *>(holder->defaultWidget()) : nullptr;
        if (menuButton) {
            // A drop-down button placed as a widget: its key opens the menu.
            const QString tip = bindKey(
                menuButton->text(), screen,
                [menuButton] {
                    if (menuButton->isEnabled() && menuButton->isVisible())
                        menuButton->showMenu();
                },
                taken);
            menuButton->setShortcut({}); // its own would be a second, window-wide owner of the key
            if (!tip.isEmpty())
                menuButton->setToolTip(tip);
        } else if (!holder && !action->isSeparator()) {
            const QString tip = bindKey(
                action->text(), screen,
                [action] {
                    if (action->isEnabled() && action->isVisible())
                        action->trigger();
                },
                taken);
            if (!tip.isEmpty())
                action->setToolTip(tip);
        }
    }
}

} // namespace fv::widgets
