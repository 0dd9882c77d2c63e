#pragma once

#include <QAction>
#include <QStringList>
#include <QWidget>

namespace fv::test {

// The tooltips of the toolbar commands `screen` answers by Alt+letter, in
// the toolbar's order: each names its command and key.
inline QStringList keyTips(const QWidget &screen)
{
    QStringList tips;
    for (const QAction *action : screen.actions())
        if (action->shortcutContext() == Qt::WidgetWithChildrenShortcut && !action->shortcut().isEmpty())
            tips.append(action->toolTip());
    return tips;
}

} // namespace fv::test
