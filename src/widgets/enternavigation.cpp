/*
 * Turns Enter into a step along the focus chain. install() puts one filter, owned by the form, on
 * the input fields found below it, and eventFilter() looks from the field for the next widget that
 * Tab could reach.
 */
#include "widgets/enternavigation.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

namespace fv::widgets {

void EnterNavigation::install(QWidget *form, std::initializer_list<const QWidget *> except)
{
    auto *filter = new EnterNavigation(form);
    for (QWidget *field : form->findChildren<QWidget *>())
        if (std::find(except.begin(), except.end(), field) == except.end()
            && (qobject_cast<QLineEdit *>(field) || qobject_cast<QComboBox *>(field)
                || qobject_cast<QAbstractSpinBox *>(field) || qobject_cast<QCheckBox *>(field)
                || qobject_cast<QRadioButton *>(field)))
            field->installEventFilter(filter);
}

bool EnterNavigation::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // The keypad's Enter carries KeypadModifier, so that one is masked out; Shift+Enter or
    // Ctrl+Enter goes on to the field.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() & ~Qt::KeypadModifier)
        return false;
    auto *field = qobject_cast<QWidget *>(watched);
    if (auto *combo = qobject_cast<QComboBox *>(field); combo && combo->view()->isVisible())
        return false; // Enter picks the item of an open list
    // The focus chain is a ring: when no other widget qualifies, the walk comes back to the field
    // and the focus stays there.
    QWidget *next = field->nextInFocusChain();
    // A spin box's or an editable combo's own line edit is part of the field, not the next one.
    while (next && next != field
           && (!(next->focusPolicy() & Qt::TabFocus) || !next->isEnabled() || !next->isVisible()
               || field->isAncestorOf(next)))
        next = next->nextInFocusChain();
    if (next && next != field)
        next->setFocus(Qt::TabFocusReason);
    // Taken even when the focus did not move, so a dialog's default button is not pressed by it.
    return true;
}

} // namespace fv::widgets
