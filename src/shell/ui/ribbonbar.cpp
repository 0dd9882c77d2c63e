/*
 * Turns the flat list from ribbonItems() into tabs, captioned groups and tool buttons, creating a
 * tab or group when an item first names it. Clicks leave as triggered with the command's name, or
 * as skinChosen from the skin menu; no command is carried out here. The buttons are also stored by
 * name, which is how setCommandEnabled() and setChecked() reach them later.
 */
#include "shell/ui/ribbonbar.h"

#include "shell/ribbon.h"
#include "shell/ui/skins.h"

#include <QActionGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace fv::shell::ui {

namespace {

// Picks a stock icon of the current style; a command that is not in the table gets the plain file
// icon.
QIcon iconFor(const QString &command, const QStyle *style)
{
    static const QHash<QString, QStyle::StandardPixmap> icons = {
        {commands::pedidos, QStyle::SP_FileDialogDetailedView},
        {commands::clientes, QStyle::SP_DirHomeIcon},
        {commands::materiais, QStyle::SP_FileDialogContentsView},
        {commands::atualizaTabelas, QStyle::SP_BrowserReload},
        {commands::atualizaPedidos, QStyle::SP_ArrowDown},
        {commands::atualizaEstoque, QStyle::SP_DriveHDIcon},
        {commands::atualizaClientes, QStyle::SP_DirOpenIcon},
        {commands::atualizaFinanceiro, QStyle::SP_DialogSaveButton},
        {commands::skins, QStyle::SP_DesktopIcon},
        {commands::definirAcesso, QStyle::SP_DialogYesButton},
        {commands::configuraEmail, QStyle::SP_MessageBoxInformation},
        {commands::modoAbas, QStyle::SP_TitleBarNormalButton},
        {commands::otimizarBanco, QStyle::SP_DialogApplyButton},
        {commands::restaurarBanco, QStyle::SP_DialogResetButton},
        {commands::manutencaoBanco, QStyle::SP_ComputerIcon},
    };
    return style->standardIcon(icons.value(command, QStyle::SP_FileIcon));
}

QFrame *separator()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

RibbonBar::RibbonBar(QWidget *parent) : QTabWidget(parent)
{
    setDocumentMode(true);
    // These two tables are needed only while building: they find the layout of a tab or group that
    // an earlier item created.
    QHash<QString, QHBoxLayout *> tabRows;
    QHash<QString, QHBoxLayout *> groupRows;

    for (const RibbonItem &item : ribbonItems()) {
        QHBoxLayout *tabRow = tabRows.value(item.tab);
        if (!tabRow) {
            auto *page = new QWidget;
            tabRow = new QHBoxLayout(page);
            tabRow->setContentsMargins(4, 4, 4, 0);
            tabRow->addStretch();
            addTab(page, item.tab);
            tabRows.insert(item.tab, tabRow);
        }
        // The tab is part of the key, so groups with the same caption on two tabs stay apart.
        const QString groupKey = item.tab + u'/' + item.group;
        QHBoxLayout *groupRow = groupRows.value(groupKey);
        if (!groupRow) {
            auto *group = new QWidget;
            auto *column = new QVBoxLayout(group);
            column->setContentsMargins(2, 0, 2, 0);
            groupRow = new QHBoxLayout;
            column->addLayout(groupRow);
            auto *title = new QLabel(item.group);
            title->setAlignment(Qt::AlignCenter);
            title->setEnabled(false);
            column->addWidget(title);
            // The stretch stays last and keeps the groups to the left. With only the stretch,
            // count() is 1 and the group goes to position 0; count() is then 2 and the line goes
            // to 1, so the next group lands at 2.
            tabRow->insertWidget(tabRow->count() - 1, group);
            tabRow->insertWidget(tabRow->count() - 1, separator());
            groupRows.insert(groupKey, groupRow);
        } else if (item.startsSection) {
            // Reached only when the group already existed, so a section mark on a group's first
            // item draws no line.
            groupRow->addWidget(separator());
        }

        auto *button = new QToolButton;
        button->setObjectName(item.name);
        button->setText(item.caption);
        button->setToolTip(item.hint);
        button->setIcon(iconFor(item.name, style()));
        button->setIconSize(QSize(32, 32));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setEnabled(item.enabledAtStart);
        button->setMinimumWidth(84);
        switch (item.kind) {
        case RibbonItem::Kind::Toggle:
            button->setCheckable(true);
            // Listens to clicked rather than toggled: setChecked() does not emit clicked, so
            // showing the state from code cannot start the command again.
            connect(button, &QToolButton::clicked, this, [this, name = item.name] { Q_EMIT triggered(name); });
            break;
        case RibbonItem::Kind::SkinGallery: {
            auto *menu = new QMenu(button);
            // An action group is exclusive by default, so choosing one skin unticks the previous
            // one.
            auto *choices = new QActionGroup(menu);
            for (const QString &skin : skinNames()) {
                QAction *action = menu->addAction(skin);
                action->setCheckable(true);
                // This only ticks the entry. setChecked() does not emit triggered, so no skin is
                // applied here.
                action->setChecked(skin == defaultSkin());
                choices->addAction(action);
                connect(action, &QAction::triggered, this, [this, skin] { Q_EMIT skinChosen(skin); });
            }
            button->setMenu(menu);
            button->setPopupMode(QToolButton::InstantPopup);
            break;
        }
        case RibbonItem::Kind::Button:
            connect(button, &QToolButton::clicked, this, [this, name = item.name] { Q_EMIT triggered(name); });
            break;
        }
        groupRow->addWidget(button);
        // If a name occurred twice, both buttons would show but only the later one could be
        // reached by name.
        m_buttons.insert(item.name, button);
    }
    setCurrentIndex(0);
    // Measured only now, because the height is fixed from here on and has to fit the filled tabs.
    setFixedHeight(sizeHint().height());
}

// A command without a button is ignored.
void RibbonBar::setCommandEnabled(const QString &command, bool enabled)
{
    if (QAbstractButton *b = button(command))
        b->setEnabled(enabled);
}

// Affects only Toggle items, since a button that is not checkable ignores setChecked().
void RibbonBar::setChecked(const QString &command, bool checked)
{
    if (QAbstractButton *b = button(command))
        b->setChecked(checked);
}

} // namespace fv::shell::ui
