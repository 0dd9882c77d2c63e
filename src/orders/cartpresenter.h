#pragma once

#include "orders/cart.h"
#include "orders/stockmovement.h"

#include <QObject>

#include <memory>

namespace fv {
class MessageService;
}
namespace fv::store {
class Database;
}

namespace fv::orders {

class OrderEntryPresenter;
class OrderItemsPresenter;

// The shopping cart of the product catalogue ("Consulta Materiais") over the
// order being entered: `load` mirrors the order's material lines, the
// catalogue's commands change the cart with their questions and refusals
// shown through the message service, and `enviaItens` ("[F10] - Enviar
// itens") writes the differences into the order through the order items'
// own rules, so prices and taxes of what arrives are the order's.
class CartPresenter : public QObject {
    Q_OBJECT
public:
    CartPresenter(OrderEntryPresenter &entry, OrderItemsPresenter &items, store::Database &db, MessageService &messages,
                  StockDialog &stockDialog, QObject *parent = nullptr);
    ~CartPresenter() override;

    // The order's context and material lines into the cart, unchanged (what
    // the order entry does before showing the catalogue). Lines without a
    // code are dropped from the order first, so positions match. Whether the
    // maximum discount is checked follows the order items.
    void load();

    const Cart &cart() const { return m_cart; }
    int rowCount() const { return m_cart.rowCount(); }
    const CartRow &row(int index) const { return m_cart.row(index); }
    CartFigures figures(int index) const { return m_cart.figures(index); }
    QString caption() const { return m_cart.caption(); }

    // What the catalogue lets the user change, as the order decides it.
    bool tabelaEnabled() const { return m_cart.context().tabelaPorClasse(); }
    bool descCliEditable() const;  // Desc1% and Desc3%
    bool descVendEditable() const; // Desc2%

    // "AdicionaAoCarrinho": the product of the search result's focused row.
    CartOutcome adicionaAoCarrinho(const QString &code);
    // Values as typed in the grid (text in the Brazilian or plain form) or numbers.
    CartOutcome setQtdePecas(int index, const QVariant &value);
    CartOutcome setQtde(int index, const QVariant &value);
    CartOutcome setDescCli(int index, const QVariant &value);   // Desc1%
    CartOutcome setDescVend(int index, const QVariant &value);  // Desc2%
    CartOutcome setDescMater(int index, const QVariant &value); // Desc3%
    // The "Tabela de Descontos" drop-down.
    CartOutcome setTabela(const QString &tabela);
    // "[F9]": asks first; false when the row stays.
    bool remove(int index);
    // "[F3]": asks first; false when nothing was restored.
    bool restore();
    // "[F10] - Enviar itens": true when the catalogue may close (sent, or
    // nothing to send). A refusal of the order's rules is shown by the order
    // items and leaves the order as it was before the send and the cart as it is.
    bool enviaItens();
    // Closing the catalogue: unsent changes must be given up twice.
    bool mayClose();

Q_SIGNALS:
    void aboutToReload();
    void reloaded();
    void lineAboutToBeInserted(int index);
    void lineInserted(int index);
    void lineAboutToBeRemoved(int index);
    void lineRemoved(int index);
    void linesChanged(int first, int last);
    void totalsChanged(); // the footer and the panel caption
    void refused(const fv::orders::CartRefusal &refusal);

private:
    CartOutcome report(CartOutcome outcome);
    CartOutcome editRow(int index, const QVariant &value, CartOutcome (Cart::*edit)(int, double));
    CartOutcome editQuantity(int index, const QVariant &value,
                             CartOutcome (Cart::*edit)(int, double, const StockCheck &));
    StockAnswer askStock(const StockQuery &query);
    bool sendChanges();
    bool validIndex(int index) const { return index >= 0 && index < rowCount(); }

    OrderEntryPresenter &m_entry;
    OrderItemsPresenter &m_items;
    store::Database &m_db;
    MessageService &m_messages;
    StockDialog &m_stockDialog;
    StockMovementPresenter m_stock;
    std::unique_ptr<MaterialLookups> m_lookups;
    Cart m_cart;
};

} // namespace fv::orders
