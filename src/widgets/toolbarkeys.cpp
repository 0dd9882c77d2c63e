#include "widgets/toolbarkeys.h"

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace fv::widgets {

namespace {

void bindKey(QAction &action, const QString &caption, QWidget &screen, QList<QKeySequence> &taken)
{
    const QKeySequence key = QKeySequence::mnemonic(caption);
    if (key.isEmpty())
        return;
    if (taken.contains(key))
        qWarning("toolbar: %s is given twice on one screen", qPrintable(key.toString()));
    taken.append(key);
    action.setShortcut(key);
    // Inside the main window every child shares one top-level window: the
    // key belongs to the screen that has the focus.
    action.setShortcutContext(Qt::WidgetWithChildrenShortcut);
    screen.addAction(&action);
    QString shown = caption;
    shown.remove(QLatin1Char('&'));
    action.setToolTip(QStringLiteral("%1 (%2)").arg(shown, key.toString(QKeySequence::NativeText)));
}

} // namespace

void bindToolbarKeys(QToolBar &toolbar, QWidget &screen)
{
    QList<QKeySequence> taken;
    for (QAction *action : toolbar.actions()) {
        auto *holder = qobject_cast<QWidgetAction *>(action);
        auto *menuButton = holder ? qobject_cast<QToolButton *>(holder->defaultWidget()) : nullptr;
        if (!menuButton) {
            if (!action->isSeparator() && !holder)
                bindKey(*action, action->text(), screen, taken);
            continue;
        }
        // A drop-down button placed as a widget: its key opens the menu.
        auto *open = new QAction(menuButton);
        QObject::connect(open, &QAction::triggered, menuButton, [menuButton] {
            if (menuButton->isEnabled() && menuButton->isVisible())
                menuButton->showMenu();
        });
        bindKey(*open, menuButton->text(), screen, taken);
        menuButton->setShortcut({}); // its own would be a second, window-wide owner of the key
        menuButton->setToolTip(open->toolTip());
    }
}

} // namespace fv::widgets
