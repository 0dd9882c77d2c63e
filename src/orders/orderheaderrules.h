#pragma once

#include "store/row.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace fv {
class MessageService;
}
namespace fv::store {
class Database;
} // namespace fv::store
namespace fv::lookups {
class LookupModule;
}

namespace fv::orders {

class OrderEntryPresenter;

// The rules that run when a header field of the order entry changes: the
// customer, salesperson and segment, discount table, carrier, standard note,
// vehicle plate, branch, entry type and direction. They read the local
// lookups and write the entry's document; the file changes only when the
// order is saved. What they do to the lines (pricing them again for a new
// customer or table) goes through the hooks the items presenter provides.
// A setter answers false when it refused, the field left as it was.
class OrderHeaderRules {
public:
    // `line` is an index into the document's lines (services included).
    struct LineHooks {
        std::function<void()> repriceAll;                              // every line through the product rules again
        std::function<void(double desc1, int line)> applyTableDiscount; // Desc1 and the maximum of one line
        std::function<QString(int line)> classOf;                      // the product class of a line
        std::function<void()> discardEmptyLines;                       // lines never given a code
    };

    OrderHeaderRules(store::Database &db, MessageService &messages, OrderEntryPresenter &entry);
    void setLineHooks(LineHooks hooks) { m_lines = std::move(hooks); }
    // The tax-situation lookups that follow the order's direction (optional).
    void setLookups(lookups::LookupModule *lookups) { m_lookups = lookups; }

    // Another branch for an order being entered: its sales parameters apply.
    bool setFilial(const QString &filial);
    // The entry type; a new order also takes the sales operation's terms.
    bool setTipoLancamento(int id);
    // Direction "E" or "S"; the IPI and PIS situation lookups follow it.
    bool setTipo(const QString &tipo);
    bool setSegmento(const QVariant &id);
    bool setVendedor(const QString &codigo); // false, silently, when the seller may not be changed
    bool setTabela(const QString &codigo);
    // Whether the salesperson may be changed on this order.
    bool vendedorEditavel() const;
    // The discount tables of the order's salesperson and segment (Codigo,
    // Descricao, Percentual, ValorMinimo).
    store::RowSet tabelas() const;

    // The customer chosen in the search; false when the user kept the old one.
    bool trocaCliente(const QString &codigo, const QString &uf, const QString &suspensaoIpi, const QString &tpCliente);
    // The salesperson or segment changed: commission and broker follow.
    void vendedorOuSegmentoMudou();
    // The discount table changed: every line takes the table's discounts for its class.
    void tabelaMudou();
    // The order's subtotal is under the discount table's minimum (the table combo shows it in red).
    bool abaixoDoValorMinimo() const;
    // A carrier code as typed ("7" is "007"); false when there is none (the code is cleared).
    bool setTransportadora(const QString &typed);
    // A standard note code as typed; false when there is none (the code is cleared).
    bool setObservacao(const QString &typed);
    // "ABC-1234": three letters, a dash, four digits; false with the message otherwise.
    bool placaValida(const QString &typed);


private:
    QString parameter(const QString &column) const;
    QString operation(const QString &column) const;
    std::optional<store::Row> customer(const QString &codigo) const;
    void openSituationLookups(const QString &tipo);

    store::Database &m_db;
    MessageService &m_messages;
    OrderEntryPresenter &m_entry;
    LineHooks m_lines;
    lookups::LookupModule *m_lookups = nullptr;
};

} // namespace fv::orders
