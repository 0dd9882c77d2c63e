#pragma once

#include "orders/orderitemspresenter.h"

namespace fv::orders {

// The service lines of the order entry: rows of the entry's document
// (`movimmater`, ItemSaida "S") and services of the one `Order` the items
// presenter keeps with the material lines, so both share the totals and the
// distribution of the order's discount. The items presenter owns it
// (`OrderItemsPresenter::services()`) and reads it with the document.
// As with the materials, an edit is checked on a copy of the service, so a
// refused edit leaves service and row as they were; a taken one posts the
// service: its figures into its row, the order's totals into the header,
// every line's share of the discount into the rows it moved.
class OrderServicesPresenter : public QObject {
    Q_OBJECT
public:
    ~OrderServicesPresenter() override;

    int lineCount() const;
    const ServiceLine &line(int index) const;
    const store::Row &row(int index) const; // the service's row in the document
    const OrderHeader &totals() const;

    // A new empty service at the end (the one still empty when there is
    // one); -1 when the order may not be edited.
    int addLine();
    // The code typed in "Código": the service's product priced into the line.
    ItemOutcome setCodigo(int index, const QString &typed);
    // Numbers come as typed (text in the Brazilian or plain form) or as numbers.
    ItemOutcome setQtde(int index, const QVariant &value);
    ItemOutcome setUnitario(int index, const QVariant &value);
    // Above the service's maximum it is refused where the items presenter
    // checks maximum discounts (`setMaximumDiscountChecked`).
    ItemOutcome setDesconto(int index, const QVariant &value);
    ItemOutcome setDescricaoComplementar(int index, const QString &text);
    // "Remover [F9]": asks first; false when not removed.
    bool removeLine(int index);
    // Services left without a code go (no question asked); how many went.
    int discardEmptyLines();

Q_SIGNALS:
    void aboutToReload();
    void reloaded();
    void lineAboutToBeInserted(int index);
    void lineInserted(int index);
    void lineAboutToBeRemoved(int index);
    void lineRemoved(int index);
    void linesChanged(int first, int last); // services whose shown values moved
    void totalsChanged();
    void refused(const fv::orders::ItemRefusal &refusal);

private:
    friend class OrderItemsPresenter;
    explicit OrderServicesPresenter(OrderItemsPresenter &items);

    // A stored service as the grid shows it: its columns and its product's
    // description and unit.
    static ServiceLine lineOf(const store::Row &row, store::Database &db);

    std::vector<ServiceLine> &services();
    store::Row &rowOf(int index);
    bool inRange(int index) const { return index >= 0 && index < lineCount(); }
    ItemOutcome refuse(ItemRefusal refusal);
    ItemOutcome refuse(const Refusal &refusal);
    ItemOutcome editNumber(int index, const QVariant &value, void (*apply)(ServiceLine &, double), bool percent);
    void commit(int index);
    // Every service's share of the discount into its row; the edited service
    // (-1 for none) and those whose share moved repaint.
    void writeBack(int edited);
    void removeAt(int index);
    int discardEmptyLinesBut(int keep); // the kept service's index afterwards

    OrderItemsPresenter &m_items;
};

} // namespace fv::orders
