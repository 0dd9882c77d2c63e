#include "widgets/enternavigation.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>

#include <algorithm>

namespace fv::widgets {

EnterNavigation::EnterNavigation(QWidget *form) : QObject(form), m_form(form)
{}

void EnterNavigation::install(QWidget *form, std::initializer_list<const QWidget *> except)
{
    auto *filter = new EnterNavigation(form);
    for (QWidget *field : form->findChildren<QWidget *>()) {
        if (std::find(except.begin(), except.end(), field) != except.end() ||
            !(qobject_cast<QLineEdit *>(field) || qobject_cast<QComboBox *>(field) ||
              qobject_cast<QAbstractSpinBox *>(field) || qobject_cast<QCheckBox *>(field) ||
              qobject_cast<QRadioButton *>(field)))
            continue;
        field->installEventFilter(filter);
        // The suggestions list takes the keys while it is open.
        auto *combo = qobject_cast<QComboBox *>(field);
        QCompleter *completer = combo ? combo->completer() : nullptr;
        if (completer && completer->completionMode() == QCompleter::PopupCompletion) {
            QAbstractItemView *list = completer->popup();
            list->installEventFilter(filter);
            filter->m_suggestions.insert(list, combo);
        }
    }
}

bool EnterNavigation::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() & ~Qt::KeypadModifier)
        return false;
    if (const auto suggestions = m_suggestions.constFind(watched); suggestions != m_suggestions.cend()) {
        // The completer takes the suggestion first; then the field is left.
        if (static_cast<QWidget *>(watched)->isVisible())
            QMetaObject::invokeMethod(
                this,
                [this, combo = *suggestions] {
                    if (combo && combo->hasFocus())
                        moveOn(combo);
                },
                Qt::QueuedConnection);
        return false;
    }
    auto *field = qobject_cast<QWidget *>(watched);
    if (auto *combo = qobject_cast<QComboBox *>(field); combo && combo->view()->isVisible())
        return false; // Enter picks the item of an open list
    moveOn(field);
    return true;
}

bool EnterNavigation::isField(const QWidget *widget, const QWidget *after) const
{
    // A spin box's or an editable combo's own line edit is part of the field, not the next one.
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisible() &&
           !after->isAncestorOf(widget) && m_form->isAncestorOf(widget);
}

void EnterNavigation::moveOn(QWidget *field) const
{
    QWidget *next = field->nextInFocusChain();
    while (next != field && !isField(next, field)) {
        // Past the form's last field: round to its first.
        next = m_form->isAncestorOf(next) || next == m_form ? next->nextInFocusChain() : m_form;
    }
    if (next != field)
        next->setFocus(Qt::TabFocusReason);
}

} // namespace fv::widgets
