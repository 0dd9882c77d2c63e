#pragma once

#include "orders/addmaterial.h"
#include "orders/fiscalcodes.h"
#include "orders/itemsgridaccess.h"
#include "orders/linechecks.h"
#include "orders/order.h"
#include "orders/orderheaderrules.h"
#include "orders/stockmovement.h"
#include "store/row.h"

#include <QHash>
#include <QObject>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace fv {
class MessageService;
struct SessionSettings;
} // namespace fv
namespace fv::store {
class Database;
}

namespace fv::orders {

class OrderEntryPresenter;
class OrderServicesPresenter;

// A refused edit of the items or services: the text (already shown), the kind
// of box it was shown in, where the screen goes next (`MaterialsGrid`: back to
// the grid the edit was made in) and, when a rule names one, the grid column
// to focus.
struct ItemRefusal {
    QString message;
    MaterialRefusal::Box box = MaterialRefusal::Box::Information;
    MaterialRefusal::Then then = MaterialRefusal::Then::MaterialsGrid;
    QString column;

    bool operator==(const ItemRefusal &) const = default;
};

// What an edit came to: nothing when it was taken.
using ItemOutcome = std::optional<ItemRefusal>;

// A line as another screen hands it over (the product catalogue's cart): the
// product, its quantities and the three discounts, taken in one post.
struct LineEntry {
    QString codigo;
    double qtdePecas = 0;
    double qtde = 0; // the separated quantity too
    double descCli = 0;
    double descVend = 0;
    double desconto = 0;
};

// The material lines of the order entry: the rows of the entry's document
// (`movimmater`, ItemSaida "M"), each with its `MaterialLine` in an `Order`
// kept in step; the services of the same order are edited through
// `services()`, over the same `Order`. An edit is checked on a copy of the
// line, so a refused edit leaves line and row as they were; a taken one posts
// the line, and every line whose stored figures or shares moved is written
// back to its row, with the order's totals into the header row.
class OrderItemsPresenter : public QObject {
    Q_OBJECT
public:
    OrderItemsPresenter(OrderEntryPresenter &entry, store::Database &db, MessageService &messages,
                        const SessionSettings &session, StockDialog &stockDialog, QObject *parent = nullptr);
    ~OrderItemsPresenter() override;

    // The lines and totals again from the entry's document (a new, opened or
    // saved order); also done whenever the document changes under us.
    void reload();

    int lineCount() const { return int(m_order.lines.size()); }
    const MaterialLine &line(int index) const { return m_order.lines.at(size_t(index)); }
    const store::Row &row(int index) const; // the line's row in the document
    const OrderHeader &totals() const { return m_order.header; }
    const OrderParameters &parameters() const { return m_order.parameters(); }
    int qtdeDigits() const { return m_qtdeDigits; } // decimals of a quantity as shown
    // The current branch's access to the items grid's columns.
    const ItemsGridAccess &gridAccess() const { return m_gridAccess; }

    // The service lines of the same order and document.
    OrderServicesPresenter &services() { return *m_services; }
    const OrderServicesPresenter &services() const { return *m_services; }

    // The maximum-discount check (of materials and services) runs only where
    // the permission lookup denies exceeding it; this client's lookup grants,
    // so it is off unless asked.
    void setMaximumDiscountChecked(bool checked) { m_checkMaximumDiscount = checked; }
    bool maximumDiscountChecked() const { return m_checkMaximumDiscount; }

    // A new empty line at the end; -1 when the order may not be edited.
    int addLine();
    // The code typed in a line's "Código": the product priced into the line.
    ItemOutcome setCodigo(int index, const QString &typed);
    // Numbers come as typed (text in the Brazilian or plain form) or as numbers.
    ItemOutcome setQtde(int index, const QVariant &value);
    ItemOutcome setQtdePecas(int index, const QVariant &value);
    ItemOutcome setUnitario(int index, const QVariant &value);
    ItemOutcome setDescCli(int index, const QVariant &value);  // Desc1 %
    ItemOutcome setDescVend(int index, const QVariant &value); // Desc2 %
    ItemOutcome setDesconto(int index, const QVariant &value); // Desc3 %
    // A fiscal code corrected in its column: it must be one its look-up
    // offers; a CFOP must fit the customer's state and the order's direction,
    // a tax code brings its CSOSN and CST ICMS, a CST PIS whether it asks for
    // a revenue nature. Then the line is posted with the checks of any post.
    ItemOutcome setFiscalCode(int index, FiscalCode code, const QString &typed);
    // What the code's look-up offers for this order ("code - description").
    QStringList fiscalCodeChoices(FiscalCode code) const;
    // "Remover [F9]": asks first; false when not removed.
    bool removeLine(int index);
    // Removes without asking (the caller asked); false when the order may not be edited.
    bool deleteLine(int index);
    // The whole line at once: a code other than the line's is priced as typed
    // in "Código", then quantities and discounts are set and the line posted.
    // The pieces and stock rules do not run: the sender answered them.
    ItemOutcome setLine(int index, const LineEntry &entry);
    // Lines left without a code, materials and services, go when the items
    // tab is left and before a save; how many went.
    int discardEmptyLines();
    // Freight, insurance, expenses and discount of the whole order.
    ItemOutcome setAmounts(double frete, double seguro, double despesas, double desconto);

    // What the header rules do to the lines (another customer, another
    // discount table), bound to this presenter.
    OrderHeaderRules::LineHooks headerHooks();

Q_SIGNALS:
    void aboutToReload();
    void reloaded();
    void lineAboutToBeInserted(int index);
    void lineInserted(int index);
    void lineAboutToBeRemoved(int index);
    void lineRemoved(int index);
    void linesChanged(int first, int last); // rows whose shown values moved
    void totalsChanged();
    void refused(const fv::orders::ItemRefusal &refusal);

private:
    friend class OrderServicesPresenter;

    // The columns a post writes from the computed figures and the shares.
    static constexpr int kComputedColumns = 21;
    using Stored = std::array<double, kComputedColumns>;

    bool inStep() const;
    void ensureInStep();
    bool mayEdit();
    // The line about to be edited, once the other empty lines have gone; -1
    // when the order may not be edited or there is no such line.
    int lineToEdit(int index);
    store::Row &rowOf(int index);
    ItemOutcome refuse(ItemRefusal refusal);
    std::optional<double> number(const QVariant &value, ItemRefusal &refusal) const;
    ItemOutcome checkBeforePost(const MaterialLine &line);
    // A product code priced into the candidate of line `index` (not posted).
    ItemOutcome priceProduct(MaterialLine &candidate, int index, const QString &code);
    ItemOutcome askStock(MaterialLine &line, int index, bool alwaysShow);
    ItemOutcome editNumber(int index, const QVariant &value,
                           void (*apply)(MaterialLine &, double, const OrderParameters &), bool percent,
                           bool stockCheck);
    void commit(int index, bool wholeLine);
    void writeWholeLine(int index);
    // Computed columns into the rows; the lines from `edited` to `editedLast`
    // and the service `editedService` repaint whether or not their computed
    // columns moved.
    void writeBack(int edited, int editedLast = -1, int editedService = -1);
    void writeHeader();
    void markChanged(); // the entry learns of our change without reading the document again
    // After a change: the header's figures, the entry told (unless only
    // empty lines went) and the totals shown again.
    void publish(bool pending = true);
    store::Row newLine();       // a movimmater row of this order: its key and issue date, nulls elsewhere
    QVariant issueDate() const; // "YYYY-MM-DD", null without one
    // The document line goes; the material and service rows after it move up.
    void removeDocumentLine(int documentIndex);
    AddMaterialContext orderContext() const; // what every line of the order is added with
    AddMaterialContext addContext(int index) const;
    void repriceAll();
    void applyTableDiscount(double desc1, int documentLine);
    QString classOf(int documentLine) const;
    int materialIndexOf(int documentLine) const; // -1 for a service
    void writeProductExtras(store::Row &row);
    void removeAt(int index);
    int discardEmptyLinesBut(int keep); // the kept line's index afterwards

    OrderEntryPresenter &m_entry;
    store::Database &m_db;
    MessageService &m_messages;
    const SessionSettings &m_session;
    StockDialog &m_stockDialog;
    StockMovementPresenter m_stock;
    class RecordingLookups;
    std::unique_ptr<RecordingLookups> m_lookups;
    QHash<QString, TaxCodes> m_taxCodes;

    Order m_order;
    std::vector<int> m_rows;        // document line index of each material line
    std::vector<int> m_serviceRows; // document line index of each service
    std::vector<Stored> m_stored;   // what each line's row holds of the computed columns
    int m_documentLines = 0;        // the document's line count when last in step
    QString m_xref;
    store::Row m_template; // an empty movimmater row, the shape of new lines
    int m_qtdeDigits = 1;
    ItemsGridAccess m_gridAccess;
    bool m_checkMaximumDiscount = false;
    bool m_writing = false; // our own document changes are not reloaded
    std::unique_ptr<OrderServicesPresenter> m_services;
};

} // namespace fv::orders
