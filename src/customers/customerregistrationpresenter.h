#pragma once

#include "customers/customerdocument.h"
#include "customers/customerserverlookup.h"

#include <QObject>

#include <optional>

namespace fv {
class MessageService;
struct SessionSettings;
} // namespace fv
namespace fv::store {
class Audit;
class Database;
} // namespace fv::store
namespace fv::lookups {
class LookupModel;
}

namespace fv::customers {

// The pages of "Cadastro de Clientes".
enum class CustomerPage { Dados = 0, Enderecos = 1, Contatos = 2, Outros = 3, Credito = 4 };

// Where the user is sent after a refusal: a page and the column of its field.
struct CustomerFocus {
    CustomerPage page = CustomerPage::Dados;
    QString column; // empty: the page only
    bool operator==(const CustomerFocus &) const = default;
};

// The toolbar as the record's state allows it.
struct CustomerCommands {
    bool novo = false, excluir = false, salvar = false, cancelar = false, fechar = true, refresh = false,
         imprimir = false;
    bool operator==(const CustomerCommands &) const = default;
};

// What the person type sets on the form: the document's mask and the captions.
struct PersonTypeForm {
    QString documentMask; // a QLineEdit input mask; empty for "O"
    QString documento, cgf, im, nome, apelido, cliente;
};
PersonTypeForm personTypeForm(const QString &tipoPessoa);

// Which controls the record's state and values enable.
struct CustomerEnabling {
    bool pages[5] = {true, false, true, true, true};
    bool codigo = false;     // manual numbering on a new record
    bool tipoPessoa = false; // a new record only
    bool limite = false;     // "Limite de Crédito": a customer of category "C"
    bool vendedor = false, categoria = false;
    bool tabela = false;        // "Tabela de Descontos": the special condition is on
    bool relationships = false; // the grid and its buttons: category "C"
};

// Behaviour of the customer registration form: one customer with its
// contacts and dependants held as a document, the rules that react to each
// field as it changes, save, delete and cancel, and the form's state. Every
// refusal is shown through the message service; the widget binds and forwards.
class CustomerRegistrationPresenter : public QObject {
    Q_OBJECT
public:
    static inline const QString kFormKey = QStringLiteral("Parametros/Form/FCliFor");

    enum class State { Closed, Browse, Edit, Insert };

    CustomerRegistrationPresenter(store::Database &db, MessageService &messages, const SessionSettings &session,
                                  store::Audit &audit, CustomerServer server = {}, QObject *parent = nullptr);
    ~CustomerRegistrationPresenter() override;

    // Reads the branch's parameters and the company's state; at the form's creation.
    void create();

    // "Novo": a new record with its defaults; false when the database refused
    // ("O Banco de Dados não está Disponível", shown).
    bool newCustomer();
    // Opens the stored customer of a code; an empty code opens the previous one again.
    bool openCustomer(const QString &codigo);

    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    bool hasPendingChanges() const; // edits not yet saved
    const CustomerDocument &document() const { return m_document; }
    QVariant value(const QString &column) const;
    QString caption() const;
    QString statusText() const;
    CustomerCommands commands() const;
    CustomerEnabling enabling() const;
    PersonTypeForm personType() const { return personTypeForm(m_document.text(u"TipoPessoa")); }
    // The width a text column holds ("nome": 60); 0 when not a text column.
    int maxLength(const QString &column) const;

    // A field typed or chosen: its rules run; false when refused (the field
    // shows the value kept). The credit columns are the server's: refused.
    bool setValue(const QString &column, const QVariant &value);

    // Contacts ("Contatos"), each with the fields of `contactFields()`.
    static QString contactColumn(int field);  // "contato_nome", ...
    static QString contactCaption(int field); // "Nome", "Cargo", ...
    int contactCount() const { return int(m_document.contacts.size()); }
    QVariant contactValue(int contact, int field) const;
    bool setContactValue(int contact, int field, const QVariant &value);
    bool addContact();               // "Novo"; refused on a customer not yet saved
    void removeContact(int contact); // "Remover"

    // Dependent customers ("Inserir Agregado...", the grid's "Código").
    int relationshipCount() const { return int(m_document.relationships.size()); }
    const Relationship &relationship(int row) const { return m_document.relationships.at(row); }
    int addRelationship(); // a new empty row; its index
    bool setClienteRel(int row, const QString &codigo);
    void removeRelationship(int row); // "Excluir Agregado"

    // The price tables the customer's seller may use ("Tabela de Descontos").
    lookups::LookupModel *priceTables() const { return m_priceTables; }

    // "Salvar": every check in order; the focus of a refusal, none when saved.
    std::optional<CustomerFocus> save();
    // "Excluir": the refusals, two questions, then everything of the customer
    // goes; true when deleted (the form then closes).
    bool remove();
    // "Cancelar": a new record closes the form; an edit goes back to the stored values.
    void cancel();
    // The window asks to close; false keeps it open.
    bool closeRequested();

Q_SIGNALS:
    void documentChanged(); // any value, contact or relationship
    void stateChanged();
    void priceTablesChanged();
    void closeForm(); // the form has nothing more to show

private:
    bool parameterIs(const QString &column, QStringView value) const;
    void setState(State state);
    void edit();                                  // into edit state, if browsing
    bool loadDocument(CustomerDocument document); // true for an agregado without its main customer
    void changed();
    void setColumn(const QString &column, const QVariant &value);
    bool changeDocument(const QString &text);
    bool changeCategoria(const QString &categoria);
    bool changeMunicipio(const QString &ibge);
    bool changeCep(const QString &typed);
    void readPriceTables();
    QStringList otherRelatedCodes(int exceptRow) const;
    std::optional<CustomerFocus> saveChecks();
    void audit(const QString &form, const QString &acesso, const QString &descricao = {}, const QString &chave = {});

    store::Database &m_db;
    MessageService &m_messages;
    const SessionSettings &m_session;
    store::Audit &m_audit;
    CustomerServer m_server;
    std::optional<store::Row> m_parameters;
    QString m_companyUf;
    lookups::LookupModel *m_priceTables;
    State m_state = State::Closed;
    CustomerDocument m_document;
    CustomerDocument m_stored; // as loaded or last saved: what "Cancelar" goes back to
    QString m_lastCodigo;      // the code an empty `openCustomer` reopens
    QString m_caption;
};

} // namespace fv::customers
