/*
 * Keeps a list of checkable items inside a combo box and reports when the checked codes change.
 * The model's check states hold the selection; the combo's current index is not used for it.
 * Clicks and keys in the open list are caught by the event filter and go through toggle to
 * setChecked, while setItems and setCheckedCodes write the states directly. All of these paths end
 * in changed, which refreshes the display and decides whether to emit the signal.
 */
#include "widgets/checkcombo.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStylePainter>

#include <utility>

namespace fv::widgets {

namespace {
constexpr int kCodeRole = Qt::UserRole + 1;
}

CheckCombo::CheckCombo(QWidget *parent) : QComboBox(parent), m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    // Mouse events of an item view arrive at its viewport and key events at the view itself, so
    // both are watched.
    view()->viewport()->installEventFilter(this);
    view()->installEventFilter(this);
}

void CheckCombo::setItems(const QList<Item> &items)
{
    // The same list again keeps its model: it may be the open one being ticked.
    if (sameItems(items))
        return;
    // Read before clear() destroys the items. With A and B listed and B checked, a new list of B
    // and C keeps B checked; a list of A and C drops it, and B comes back unchecked if it is
    // listed again later.
    const QStringList kept = checkedCodes();
    m_model->clear();
    for (const auto &[code, text] : items) {
        auto *item = new QStandardItem(text);
        item->setData(code, kCodeRole);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setData(kept.contains(code) ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        m_model->appendRow(item);
    }
    // A combo box may make the first inserted row current by itself; here no row stands for the
    // selection.
    setCurrentIndex(-1);
    changed();
}

QStringList CheckCombo::checkedCodes() const
{
    QStringList codes;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QStandardItem *item = m_model->item(row);
        if (item->checkState() == Qt::Checked)
            codes.append(item->data(kCodeRole).toString());
    }
    return codes;
}

void CheckCombo::setCheckedCodes(const QStringList &codes)
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStandardItem *item = m_model->item(row);
        // Codes that are not in the list are ignored, and listed items missing from `codes` are
        // unchecked.
        item->setCheckState(codes.contains(item->data(kCodeRole).toString()) ? Qt::Checked : Qt::Unchecked);
    }
    changed(); // one signal for the whole change
}

void CheckCombo::setChecked(int row, bool checked)
{
    // A row outside the list gives no item and changes nothing.
    QStandardItem *item = m_model->item(row);
    if (!item)
        return;
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    // Told only now the model has finished its own change: a listener may rebuild the items.
    changed();
}

// Compares codes and texts row by row, so the same pairs in another order count as a new list.
// Check states play no part.
bool CheckCombo::sameItems(const QList<Item> &items) const
{
    if (items.size() != m_model->rowCount())
        return false;
    for (int row = 0; row < items.size(); ++row) {
        const QStandardItem *item = m_model->item(row);
        if (item->data(kCodeRole).toString() != items[row].first || item->text() != items[row].second)
            return false;
    }
    return true;
}

QString CheckCombo::checkedText() const
{
    QStringList texts;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QStandardItem *item = m_model->item(row);
        if (item->checkState() == Qt::Checked)
            texts.append(item->text());
    }
    return texts.join(QStringLiteral(", "));
}

void CheckCombo::showPopup()
{
    // Clears what an earlier opening left behind; -1 matches no row, so a release without its own
    // press cannot tick.
    m_keepOpen = false;
    m_pressedRow = -1;
    QComboBox::showPopup();
}

void CheckCombo::hidePopup()
{
    // A click on an item ticks it; the popup closes only on a click outside or Esc.
    if (m_keepOpen) {
        // The flag holds back a single request to hide; the one after it closes the list.
        m_keepOpen = false;
        return;
    }
    QComboBox::hidePopup();
}

bool CheckCombo::eventFilter(QObject *watched, QEvent *event)
{
    // A click ticks the item it was pressed and released on. The release of the
    // click that opened the list lands on whatever item opened under the
    // pointer, with no press in the list: it ticks nothing.
    if (watched == view()->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QModelIndex index = view()->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        m_pressedRow = index.isValid() ? index.row() : -1;
    }
    if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QModelIndex index = view()->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (index.isValid()) {
            // Pressing on row 2 and releasing on row 2 ticks it; releasing on row 3 ticks nothing.
            // Either way the press is used up.
            if (std::exchange(m_pressedRow, -1) == index.row()) {
                toggle(index.row());
                m_keepOpen = true;
            }
            // Ends the release here, before the combo's own handling can choose the item as
            // current and close the list.
            return true;
        }
    }
    if (watched == view() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (view()->currentIndex().isValid())
                toggle(view()->currentIndex().row());
            // The key is consumed even without a current item, so Enter and Space do not reach the
            // combo's own handling.
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void CheckCombo::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // With no current index the style would draw an empty label, so the joined texts are put in
    // its place.
    option.currentText = checkedText();
    option.currentIcon = {};
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void CheckCombo::toggle(int row)
{
    if (QStandardItem *item = m_model->item(row))
        setChecked(row, item->checkState() != Qt::Checked);
}

void CheckCombo::changed()
{
    // Repaint and tooltip come before the comparison because an item's text can change while its
    // code stays the same.
    update();
    const QStringList codes = checkedCodes();
    setToolTip(checkedText());
    // The lists are compared in order: if "1" and "2" are both checked and the items are
    // reordered, the signal is emitted as well.
    if (codes == m_lastCodes)
        return;
    // Stored before the signal, so a listener that calls back into this combo is compared with the
    // new codes and an unchanged selection does not emit again.
    m_lastCodes = codes;
    Q_EMIT checkedCodesChanged();
}

} // namespace fv::widgets
