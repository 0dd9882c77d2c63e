#pragma once

#include <QComboBox>
#include <QList>
#include <QStringList>

#include <utility>

class QStandardItemModel;

namespace fv::widgets {

// A drop-down of check boxes: each item shows a text and stands for a code;
// the closed box lists the checked items' texts. The popup stays open while
// items are ticked.
class CheckCombo : public QComboBox {
    Q_OBJECT
public:
    using Item = std::pair<QString, QString>; // code, text

    explicit CheckCombo(QWidget *parent = nullptr);

    // Replaces the items; codes checked before stay checked when they are still listed.
    void setItems(const QList<Item> &items);
    QStringList checkedCodes() const; // in the list's order
    void setCheckedCodes(const QStringList &codes);
    void setChecked(int row, bool checked);
    QString checkedText() const; // what the closed box shows

    void showPopup() override;
    void hidePopup() override;

Q_SIGNALS:
    void checkedCodesChanged(); // by the user or in code, only when the set changed

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool sameItems(const QList<Item> &items) const;
    void toggle(int row);
    void changed();

    QStandardItemModel *m_model;
    QStringList m_lastCodes;
    int m_pressedRow = -1; // where the press of the click being made in the open list was
    bool m_keepOpen = false;
};

} // namespace fv::widgets
