/*
 * Presents two parts of the open customer as editable Qt tables: the contacts as cards, and the
 * dependants as a list of code and name. The models keep no customer data themselves; reads and
 * edits go straight to the presenter, and its documentChanged signal comes back through
 * followDocument, which picks between a repaint and a reset. What they do remember is the grid
 * size last announced to the view.
 */
#include "customers/customerdetailmodels.h"

#include "customers/customerregistrationpresenter.h"

namespace fv::customers {

CustomerGridModel::CustomerGridModel(CustomerRegistrationPresenter &form, QObject *parent)
    : QAbstractTableModel(parent), m_form(form)
{
    // The slot calls the virtual rowCount and columnCount, so it must not be run from this
    // constructor, where the derived class does not exist yet.
    connect(&form, &CustomerRegistrationPresenter::documentChanged, this, &CustomerGridModel::followDocument);
}

void CustomerGridModel::followDocument()
{
    // Width holds the columns and height the rows. m_shown starts as -1 by -1, so the first signal
    // resets the model even for an empty document. A third contact beside two changes the width
    // and resets it again.
    const QSize now(columnCount(), rowCount());
    if (now == m_shown) {
        // An empty grid has no corner cells to name in dataChanged.
        if (now.width() > 0 && now.height() > 0)
            Q_EMIT dataChanged(index(0, 0), index(now.height() - 1, now.width() - 1));
        return;
    }
    beginResetModel();
    endResetModel();
    m_shown = now;
}

ContactCardsModel::ContactCardsModel(CustomerRegistrationPresenter &form, QObject *parent) : CustomerGridModel(form, parent) {}

int ContactCardsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(contactFields().size());
}

int ContactCardsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_form.contactCount();
}

QVariant ContactCardsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // The column picks the contact and the row its field.
    return m_form.contactValue(index.column(), index.row());
}

bool ContactCardsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // An unchanged value is refused, so closing an editor without typing leaves the document
    // alone. The repaint after an edit is left to followDocument.
    if (!index.isValid() || role != Qt::EditRole || value == data(index, Qt::EditRole))
        return false;
    return m_form.setContactValue(index.column(), index.row(), value);
}

Qt::ItemFlags ContactCardsModel::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

QVariant ContactCardsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return CustomerRegistrationPresenter::contactCaption(section);
    return QStringLiteral("Contato %1").arg(section + 1);
}

RelationshipsModel::RelationshipsModel(CustomerRegistrationPresenter &form, QObject *parent) : CustomerGridModel(form, parent) {}

int RelationshipsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_form.relationshipCount();
}

int RelationshipsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant RelationshipsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const Relationship &row = m_form.relationship(index.row());
    return index.column() == Codigo ? row.clienteRel : row.nome;
}

bool RelationshipsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Codigo alone takes edits, in step with flags.
    if (!index.isValid() || role != Qt::EditRole || index.column() != Codigo || value == data(index, Qt::EditRole))
        return false;
    return m_form.setClienteRel(index.row(), value.toString());
}

Qt::ItemFlags RelationshipsModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == Codigo)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant RelationshipsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return section == Codigo ? QStringLiteral("Código") : QStringLiteral("Nome");
}

} // namespace fv::customers
