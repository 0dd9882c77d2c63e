#pragma once

#include "orders/orderdocument.h"

#include <QObject>

#include <functional>
#include <optional>

namespace fv {
class MessageService;
struct SessionSettings;
} // namespace fv
namespace fv::store {
class Database;
class Audit;
class SqlError;
} // namespace fv::store

namespace fv::orders {

// A statement that failed only because the local file lacks one of its tables
// or columns: they come with the server's dictionary, so an older or a new
// file may not have them yet, and the caller reads that as no rows.
bool isMissingLocally(const store::SqlError &error);

class OrderServer;

// The toolbar of the order entry, by the state of its header.
struct OrderCommands {
    bool novo = false, gravar = false, naoGravar = false, refresh = false, imprimir = false, email = false,
         fechar = true, adicionarRemover = false;
    bool cancelar = false; // cancelling the order: a stored order without pending edits
    bool operator==(const OrderCommands &) const = default;
};

// Behaviour of the order entry "Pedido": its lifecycle (new, open, edit,
// save, discard, close, cancel) over an order document that holds every edit
// until it is saved in one transaction. Header fields, lines, installments
// and occurrences are edited through the document; their own rules live in
// the presenters that share it.
class OrderEntryPresenter : public QObject {
    Q_OBJECT
public:
    enum class State { Closed, Browsing, Editing, Inserting };
    // Where the screen goes after a command.
    enum class Focus { Unchanged, OperationType, CustomerSearch, FirstTab, FinanceiroTab, CloseForm };

    OrderEntryPresenter(store::Database &db, MessageService &messages, const SessionSettings &session,
                        store::Audit &audit, OrderServer *server, QObject *parent = nullptr);
    ~OrderEntryPresenter() override;

    // Reads the branch's sales parameters and the sales operation type ("010").
    void create();
    // The sales parameters of another branch (a new order moved to it).
    void useBranch(const QString &filial);
    const SessionSettings &session() const { return m_session; }
    // The current user's broker (`usuarios.User_Corretor`); null when the user
    // has none or the local table does not carry the column yet.
    QVariant userCorretor() const;

    State state() const { return m_state; }
    // A new order keeps its branch and entry type once a line (material or
    // service) is posted on it: the lines were priced and taxed under them.
    bool branchAndTypeLocked() const;
    bool hasPendingChanges() const { return m_pending; }
    OrderCommands commands() const;
    QString caption() const; // "Pedido [] - Incluido" while a new order is entered
    // The order's customer as the first tab shows it (nome, apelido, cidade, uf, cnpj, cgf).
    std::optional<store::Row> customer() const;
    const OrderDocument &document() const { return m_document; }
    // A flag of the sales operation type or of the branch's parameters; one the
    // local table lacks (they come with the server's dictionary) reads as empty.
    QString operation(const QString &column) const;
    QString parameter(const QString &column) const;
    // The header columns a new order takes from the sales operation and the
    // branch's parameters, whichever entry type it is entered under.
    QList<std::pair<QString, QVariant>> operationTerms() const;

    Focus novo();
    bool abreLancamento(const QString &xref); // browse a stored order; false when it is not there
    // Puts the header into edit state, with the guards of a stored order; false when refused.
    bool edit();
    // A header value typed by the user (the screen's field rules run before).
    bool setHeaderValue(const QString &column, const QVariant &value);
    // The document's lines, installments and occurrences changed while browsing.
    OrderDocument &editableDocument();
    void markPendingChanges();

    Focus gravar();
    Focus naoGravar();
    void refresh();
    bool queryClose(); // false keeps the form open
    Focus cancelaPedido();
    // "&Imprimir": asks before printing again, shows the print window for the
    // stored order through `print` (which marks it printed), then the audit.
    void imprimir(const std::function<void(const QString &xref)> &print);
    // "&e-mail": the composer for the stored order through `email` (which
    // marks it e-mailed when the message went).
    void enviarEmail(const std::function<void(const QString &xref)> &email);

Q_SIGNALS:
    void stateChanged();
    void documentChanged();                      // anything shown may have changed
    void documentReplaced();                     // another order, or none: read it all again
    void headerValueChanged(const QString &column); // one header field set

private:
    bool transmissionUnconfirmed(); // shows why the order stays as it is
    void followStoredFlag(const QString &xref, QStringView column);
    bool zeroValueCheck();
    bool installmentsMatchTotal() const;
    void applyNewRecordDefaults(store::Row &header) const;
    void prepareHeaderForSave();
    void cancelLocally();
    void releaseReservation();
    void setState(State state);
    void replaceDocument(OrderDocument document);

    store::Database &m_db;
    MessageService &m_messages;
    const SessionSettings &m_session;
    store::Audit &m_audit;
    OrderServer *m_server;
    std::optional<store::Row> m_parameters;    // parametros of the branch
    QString m_parametersBranch;                // the branch they were read for
    std::optional<store::Row> m_operationType; // tipooperacao "010"
    OrderDocument m_document;
    State m_state = State::Closed;
    bool m_pending = false;
};

} // namespace fv::orders
