#pragma once

#include "orders/addmaterial.h"
#include "orders/cartrow.h"
#include "orders/stockmovement.h"

#include <functional>
#include <optional>
#include <vector>

namespace fv::orders {

// A refused cart change: the exact text, the box it is shown in and the
// cart column to focus, if any. The cart is left as it was.
struct CartRefusal {
    QString message;
    MaterialRefusal::Box box = MaterialRefusal::Box::Information;
    QString column;

    bool operator==(const CartRefusal &) const = default;
};

// Nothing when the change was taken.
using CartOutcome = std::optional<CartRefusal>;

// The stock balance check for a quantity asked in the cart; it throws when
// the balance cannot be read, as `consultaSaldoMaterial` does.
using StockCheck = std::function<StockAnswer(const StockQuery &)>;

// The row as an order line, for the order's pricing and tax rules.
MaterialLine materialLineOf(const CartRow &row);

// The figures the cart shows for a row at `position` (from 1).
CartFigures cartFigures(const CartRow &row, int position, const CartContext &context);

// "[F6] - Carrinho de Compras - (n)  -  R$ 1.234,56": the rows and the sum of
// their totals with IPI and ICMS-ST.
QString cartCaption(const CartTotals &totals);

// The catalogue's shopping cart without its window: the order's items loaded
// as they are, products added from the search, pieces, quantities and
// discounts edited, rows removed, the price table changed, and the starting
// point restored. Every change is checked on a copy of the row and taken
// whole or not at all; what it takes marks the cart changed.
class Cart {
public:
    explicit Cart(CartContext context = {});

    // The order's items, unchanged; they are also the point `restore` returns to.
    void load(CartContext context, std::vector<CartRow> rows);

    const CartContext &context() const { return m_context; }
    int rowCount() const { return int(m_rows.size()); }
    const CartRow &row(int index) const { return m_rows.at(size_t(index)); }
    CartFigures figures(int index) const;
    CartTotals totals() const;
    QString caption() const { return cartCaption(totals()); }
    // The loaded rows removed, by ascending position.
    const std::vector<CartRow> &deletedRows() const { return m_deleted; }
    // Some row differs from the order: the order has something to take.
    bool hasChanges() const;
    bool changed() const { return m_context.carrinhoAlterado; }

    // "AdicionaAoCarrinho": a product of the search result (read with the
    // cart's table, whose class discounts it carries) becomes a new row.
    // Like a typed piece, the new row's one piece is asked of the stock.
    CartOutcome add(const ProductRow &product, const MaterialLookups &lookups, const StockCheck &stock);

    // Pieces set the quantity; a quantity above 0 is asked of the stock. A
    // quantity of 0 is taken (the line stays, empty); a negative one is refused.
    CartOutcome setQtdePecas(int index, double qtdePecas, const StockCheck &stock);
    CartOutcome setQtde(int index, double qtde, const StockCheck &stock);
    CartOutcome setDescCli(int index, double percent);
    CartOutcome setDescVend(int index, double percent);
    CartOutcome setDescMater(int index, double percent);

    // Another price table: every row takes its class discounts as Desc1 and
    // its maximum, Desc2 and Desc3 start again from 0. A row the table cannot
    // price refuses the change for all of them.
    CartOutcome setTabela(const QString &tabela, const MaterialLookups &lookups);

    void remove(int index);
    // Back to the rows and table as loaded; nothing is left to send.
    void restore();

private:
    CartOutcome quantityChanged(int index, CartRow candidate, const StockCheck &stock);
    CartOutcome setDiscount(int index, double percent, Nullable CartRow::*field);
    CartOutcome checkBeforePost(const CartRow &row) const;
    void post(int index, CartRow row);
    StockQuery stockQuery(int index, const CartRow &candidate) const;

    CartContext m_context;
    std::vector<CartRow> m_rows;
    std::vector<CartRow> m_deleted;
    std::vector<CartRow> m_savePoint;
    QString m_savedTabela;
    int m_nextId = 1;
};

} // namespace fv::orders
