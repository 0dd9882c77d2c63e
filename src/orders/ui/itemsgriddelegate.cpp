/*
 * Gives cells that have choices a completing line editor and hands the model the code of what was
 * typed or picked. createEditor attaches the completer, and setModelData later takes its presence
 * as the sign that the text must pass through codeOfChoice; cells without choices keep the base
 * class's handling.
 */
#include "orders/ui/itemsgriddelegate.h"

#include "orders/fiscalcodes.h"
#include "orders/linesmodel.h"

#include <QCompleter>
#include <QLineEdit>
#include <QPointer>

namespace fv::orders::ui {

QWidget *ItemsGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    QWidget *editor = ExceededDiscountDelegate::createEditor(parent, option, index);
    const QStringList choices = index.data(LinesModel::ChoicesRole).toStringList();
    if (auto *line = qobject_cast<QLineEdit *>(editor); line && !choices.isEmpty()) {
        auto *completer = new QCompleter(choices, line);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        line->setCompleter(completer);
        // The Enter that picks a choice takes the edit too, as Enter in a cell does.
        auto *self = const_cast<ItemsGridDelegate *>(this);
        // Queued, so the completer finishes its own handling of the pick before the editor closes;
        // the editor may be deleted by then, hence the QPointer.
        connect(completer, qOverload<const QString &>(&QCompleter::activated), self, [self, editor = QPointer(line)] {
            QMetaObject::invokeMethod(
                self,
                [self, editor] {
                    if (!editor)
                        return;
                    // Commit comes before close, as the view reads the value from the open editor.
                    Q_EMIT self->commitData(editor);
                    Q_EMIT self->closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
                },
                Qt::QueuedConnection);
        });
    }
    return editor;
}

void ItemsGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (line && line->completer())
        model->setData(index, codeOfChoice(line->text()), Qt::EditRole);
    else
        ExceededDiscountDelegate::setModelData(editor, model, index);
}

} // namespace fv::orders::ui
