/*
 * Holds one customer record between loading and saving. Loading fills a working document and an
 * equal stored copy; edits go to the working one alone, and comparing the two tells whether
 * changes are pending. An accepted edit moves Browse to Edit, fits the typed value to its column
 * and signals through changed(). save() runs its checks, writes, and loads the record again so
 * both copies match the database, while cancel() copies the stored one back. create() reads the
 * parameters and company state that later steps consult, so it has to run before a customer is
 * opened or created.
 */
#include "customers/customerregistrationpresenter.h"

#include "common/messageservice.h"
#include "common/permission.h"
#include "common/sessionsettings.h"
#include "common/typedtext.h"
#include "customers/customercredit.h"
#include "customers/customerfieldvalue.h"
#include "customers/customerrules.h"
#include "customers/documents.h"
#include "customers/relationships.h"
#include "lookups/lookupmodel.h"
#include "presentation/typedvalue.h"
#include "store/audit.h"
#include "store/database.h"

#include <QDateTime>
#include <QRegularExpression>

namespace fv::customers {

namespace {

const QString kCaption = QStringLiteral("Cadastro de Clientes");
// The form text of the audit entries for saving, removing and leaving; save() adds a trailing
// space to it, and opening a customer is logged under its own text.
const QString kAuditForm = QStringLiteral("Clientes/Fornecedores");

// Texts typed in capitals, whatever the keyboard gave.
const QStringList kUpperCase = {"nome", "apelido", "logradouro"};

// Indexed by the same field number as contactFields(), so both lists must keep the same order and
// length.
const char *const kContactCaptions[] = {"Nome", "Cargo", "email", "msn", "Tel", "Cel", "Cel2", "Cel3", "Obs"};

// Column names are matched without regard to case, so "CNPJ" and "cnpj" reach the same branch of
// setValue().
bool is(const QString &column, QStringView name)
{
    return column.compare(name, Qt::CaseInsensitive) == 0;
}

// Takes the width from the column's declared type: "VARCHAR(60)" gives 60. A column the row lacks,
// or a type with no CHAR width such as "INTEGER", gives 0.
int declaredWidth(const store::Row &row, const QString &column)
{
    const int index = row.columns().indexOf(column);
    if (index < 0)
        return 0;
    static const QRegularExpression width(QStringLiteral(R"(CHAR\s*\((\d+)\))"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = width.match(row.columns().at(index).declaredType);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// Typed text as its column keeps it: without steering characters, in capitals
// where asked, cut to the column's width on whole characters.
QVariant fitted(const store::Row &row, const QString &column, const QVariant &value)
{
    // Only text is fitted; numbers, dates and nulls of other types pass through unchanged.
    if (value.typeId() != QMetaType::QString)
        return value;
    // The cut comes last because capitals can lengthen a text: Qt turns "ß" into "SS", and a text
    // cut first could outgrow its column again.
    QString text = presentation::typedValue(row, column, value).toString();
    if (kUpperCase.contains(column, Qt::CaseInsensitive))
        text = text.toUpper();
    return cutToWidth(text, declaredWidth(row, column));
}

// A masked text as the masks keep it: a mask left blank is no value.
QString typedDocument(const QString &text)
{
    // A single digit is enough to count as typed, so a half-filled mask comes back whole and is
    // left for the shape check to refuse.
    return text.contains(QRegularExpression(QStringLiteral("\\d"))) ? text : QString();
}

// Tests the shape alone, not the check digits, which documentRefusal() is asked about separately.
// Types other than "J" and "F" have no fixed shape, so any text passes for them.
bool fitsMask(const QString &tipoPessoa, const QString &document)
{
    static const QRegularExpression cnpj(QStringLiteral(R"(^\d{2}\.\d{3}\.\d{3}/\d{4}-\d{2}$)"));
    static const QRegularExpression cpf(QStringLiteral(R"(^\d{3}\.\d{3}\.\d{3}-\d{2}$)"));
    if (tipoPessoa == u"J")
        return cnpj.match(document).hasMatch();
    if (tipoPessoa == u"F")
        return cpf.match(document).hasMatch();
    return true;
}

// Codes are zero-filled to ten characters. In newCustomer() a highest code of 41 leads to
// "0000000042" and an empty table to "0000000001"; a number longer than ten digits is not
// shortened.
QString padded(qlonglong number)
{
    return QString::number(number).rightJustified(10, u'0');
}

} // namespace

// Any type other than "F" or "O", an empty one included, gets the company form. In Qt's mask
// syntax 0 is a digit that may be left out, so a mask alone does not ensure a complete document,
// and fitsMask() still has to check it.
PersonTypeForm personTypeForm(const QString &tipoPessoa)
{
    if (tipoPessoa == u"F")
        return {QStringLiteral("000.000.000-00;_"), QStringLiteral("CPF"),  QStringLiteral("Identidade"),
                QStringLiteral("Orgão Emissor"),    QStringLiteral("Nome"), QStringLiteral("Apelido"),
                QStringLiteral("Cliente")};
    if (tipoPessoa == u"O")
        return {QString(),
                QStringLiteral("CPF/CNPJ"),
                QStringLiteral("Inscrição Estadual"),
                QStringLiteral("Inscrição Municipal"),
                QStringLiteral("Nome / Razão Social"),
                QStringLiteral("Apelido / Nome de Fantasia"),
                QStringLiteral("Receita")};
    return {QStringLiteral("00.000.000/0000-00;_"),
            QStringLiteral("CNPJ"),
            QStringLiteral("Inscrição Estadual"),
            QStringLiteral("Inscrição Municipal"),
            QStringLiteral("Razão Social"),
            QStringLiteral("Nome Fantasia"),
            QStringLiteral("Cliente")};
}

// The price table model is a child of the presenter and is deleted with it. Its two column names
// must match those selected in readPriceTables().
CustomerRegistrationPresenter::CustomerRegistrationPresenter(store::Database &db, MessageService &messages,
                                                             const SessionSettings &session, store::Audit &audit,
                                                             CustomerServer server, QObject *parent)
    : QObject(parent), m_db(db), m_messages(messages), m_session(session), m_audit(audit), m_server(std::move(server)),
      m_priceTables(new lookups::LookupModel(QStringLiteral("Codigo"), QStringLiteral("Descricao"), this))
{}

CustomerRegistrationPresenter::~CustomerRegistrationPresenter() = default;

// The parameters are read once and kept, so a change to the parametros table is not seen until
// this runs again. A branch without a row is accepted: parameterIs() then answers false to
// everything.
void CustomerRegistrationPresenter::create()
{
    m_parameters = m_db.firstRow(u"select * from parametros where filial = ?", {m_session.filialAtual});
    m_companyUf = m_db.scalar(u"SELECT UF FROM empresas WHERE Codigo = ?", {QStringLiteral("010")}).toString();
}

// A missing row, a missing column and a different value all give false. Callers that test for not
// "Sim" therefore treat an absent parameter as switched off: without AutoNumeracaoCP, numbering is
// manual.
bool CustomerRegistrationPresenter::parameterIs(const QString &column, QStringView value) const
{
    return m_parameters && m_parameters->columns().contains(column) && m_parameters->text(column) == value;
}

// The parameter is tested here so that callers can log each action without asking whether auditing
// is on.
void CustomerRegistrationPresenter::audit(const QString &form, const QString &acesso, const QString &descricao,
                                          const QString &chave)
{
    if (parameterIs(QStringLiteral("DoAuditoria"), u"Sim"))
        m_audit.addAudit(form, acesso, {}, descricao, chave);
}

// Signals only on a real change. Paths that also replace the document set m_state directly and let
// changed() signal once everything is in place.
void CustomerRegistrationPresenter::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

// Insert is left alone on purpose: turning it into Edit would make save() treat a new record as an
// existing one, skipping automatic numbering and the empty code check.
void CustomerRegistrationPresenter::edit()
{
    if (m_state == State::Browse)
        setState(State::Edit);
}

// Also called after a refused value, so that listeners can show again what the document really
// holds.
void CustomerRegistrationPresenter::changed()
{
    Q_EMIT documentChanged();
    Q_EMIT stateChanged(); // the toolbar follows pending changes too
}

// Returns true when the customer is a dependent one whose main customer was not found. The caller
// decides whether to report it; openCustomer() does, newCustomer() and save() do not.
bool CustomerRegistrationPresenter::loadDocument(CustomerDocument document)
{
    // Both copies are equal from here on, which is what makes hasPendingChanges() false for a
    // freshly opened record.
    m_document = std::move(document);
    m_stored = m_document;
    // The label is read as the customer is opened or saved, not at every change shown.
    m_caption = kCaption;
    bool orphan = false;
    // Only a stored record flagged as customer gets a label; the others keep the plain caption.
    if (m_document.stored && m_document.text(u"cliente") == u"True") {
        const ClienteRelacionado label = descricaoClienteRelacionado(m_db, m_document.storedCodigo);
        m_caption += QStringLiteral(" -  [ ") + label.label + u']';
        orphan = label.orphan;
    }
    // The list depends on the document's vendedor, so it is read after the document is replaced
    // and before listeners are told.
    readPriceTables();
    changed();
    return orphan;
}

// Returns false, after a message, when anything here throws. The document is filled in a local
// first, so a query failing at that stage leaves the current record and state untouched.
bool CustomerRegistrationPresenter::newCustomer()
{
    try {
        CustomerDocument document = newCustomerDocument(m_db);
        for (const auto &[column, value] : newCustomerValues(m_companyUf, QDateTime::currentDateTime()))
            document.customer.setValue(column, value);
        // Manual numbering starts from the next free number, which the user may change.
        if (!parameterIs(QStringLiteral("AutoNumeracaoCP"), u"Sim"))
            document.customer.setValue(
                u"codigo",
                padded(m_db.scalar(u"SELECT coalesce(max(CAST(codigo AS INTEGER)), 0) + 1 FROM cp").toLongLong()));
        // Set before loadDocument(), whose signals make listeners read the state, and without
        // setState(), which would signal while the old document is still in place.
        m_state = State::Insert;
        loadDocument(std::move(document));
    } catch (const std::exception &) {
        m_messages.error(QStringLiteral("O Banco de Dados não está Disponível"));
        return false;
    }
    return true;
}

// An empty code reopens the customer last opened or saved. When the code is not found, the result
// is false and the current document, state and remembered code all stay as they were.
bool CustomerRegistrationPresenter::openCustomer(const QString &codigo)
{
    const QString code = codigo.isEmpty() ? m_lastCodigo : codigo;
    CustomerDocument document = loadCustomer(m_db, code);
    if (!document.stored)
        return false;
    m_lastCodigo = code;
    m_state = State::Browse;
    // The message comes after loading, so the customer is already in place when the user reads it;
    // the record opens all the same.
    if (loadDocument(std::move(document)))
        m_messages.error(QStringLiteral("Cliente tipado como Agregado sem o Cliente correspondente! Averigue"));
    audit(QStringLiteral("Cadastro de Clientes"), QStringLiteral("Entrada"));
    return true;
}

QString CustomerRegistrationPresenter::caption() const
{
    return m_caption;
}

// A new record always counts as pending, even with nothing typed. Otherwise the contents decide:
// changing "A" to "B" and back to "A" leaves nothing pending, although the state stays Edit.
bool CustomerRegistrationPresenter::hasPendingChanges() const
{
    return m_state == State::Insert || !(m_document == m_stored);
}

// An unknown column gives an invalid value instead of failing; converted to a number, that reads
// as 0.
QVariant CustomerRegistrationPresenter::value(const QString &column) const
{
    const store::Row &row = m_document.customer;
    return row.columns().contains(column) ? row.value(column) : QVariant();
}

int CustomerRegistrationPresenter::maxLength(const QString &column) const
{
    return declaredWidth(m_document.customer, column);
}

QString CustomerRegistrationPresenter::statusText() const
{
    switch (m_state) {
    case State::Edit:
        return QStringLiteral("Alterando o Registro corrente...");
    case State::Insert:
        return QStringLiteral("Inserindo o Registro corrente...");
    default:
        return {};
    }
}

// Commands not named take their defaults from CustomerCommands. Edit and Insert switch fechar off,
// leaving save or cancel as the way out, and Insert does not offer excluir because remove() needs
// a stored record.
CustomerCommands CustomerRegistrationPresenter::commands() const
{
    switch (m_state) {
    case State::Closed:
        return {};
    case State::Browse:
        if (hasPendingChanges())
            return {.excluir = true, .salvar = true, .cancelar = true};
        return {.novo = true, .excluir = true, .refresh = true, .imprimir = true};
    case State::Edit:
        return {.excluir = true, .salvar = true, .cancelar = true, .fechar = false};
    case State::Insert:
        return {.salvar = true, .cancelar = true, .fechar = false};
    }
    return {};
}

// Combines the state, the customer flag and the category. A customer of category "A" in Browse,
// for example, keeps vendedor and categoria but loses limite and relationships, since a dependent
// one has neither credit nor dependants of its own.
CustomerEnabling CustomerRegistrationPresenter::enabling() const
{
    CustomerEnabling on;
    if (m_state == State::Closed)
        return on;
    const bool other = m_document.text(u"TipoPessoa") == u"O";
    // Customer flag: the commercial controls belong to customers ("O" keeps them all).
    const bool customer = other || m_document.text(u"cliente") == u"True";
    const bool main = m_document.text(u"Categoria") != u"A";
    on.pages[int(CustomerPage::Enderecos)] = customer;
    // Contacts carry the customer's code, so they wait until the record is stored; addContact()
    // refuses earlier calls for the same reason.
    on.pages[int(CustomerPage::Contatos)] = m_document.stored;
    // The permission is looked up only for a stored record, because the first condition already
    // settles the others.
    on.pages[int(CustomerPage::Credito)] =
        m_document.stored && temPermissao(QStringLiteral("ActionCredito"), QStringLiteral("Acesso")) == u"Sim";
    // The code can be typed only for a new record under manual numbering; with automatic numbering
    // saveChecks() assigns it.
    on.codigo = m_state == State::Insert && !parameterIs(QStringLiteral("AutoNumeracaoCP"), u"Sim");
    on.tipoPessoa = m_state == State::Insert;
    on.limite = customer && main;
    on.vendedor = on.categoria = customer;
    on.tabela = m_document.text(u"CondicaoEspecial") == u"Sim";
    on.relationships = main;
    return on;
}

// Writes without checking or signalling, so several columns can change together before the
// caller's single changed().
void CustomerRegistrationPresenter::setColumn(const QString &column, const QVariant &value)
{
    m_document.customer.setValue(column, value);
}

// Returns whether the value was taken, with a message explaining most refusals. Columns that
// others depend on go through their own change method; the rest are written directly.
bool CustomerRegistrationPresenter::setValue(const QString &column, const QVariant &typed)
{
    if (m_state == State::Closed || !m_document.customer.columns().contains(column))
        return false;
    // Tested before edit(), so an attempt on a field kept by the server does not put the record
    // into Edit.
    if (const std::optional<QString> kept = serverKeptCaption(column)) {
        m_messages.information(
            QStringLiteral("O campo %1 é informado pelo servidor e não pode ser alterado.").arg(*kept));
        return false;
    }
    edit();
    const Result<QVariant> checked = customerFieldValue(column, typed);
    if (!checked) {
        m_messages.information(checked.error());
        changed();
        return false;
    }
    const QVariant value = fitted(m_document.customer, column, checked.value());
    bool taken = true;
    if (is(column, u"cnpj")) {
        taken = changeDocument(value.toString());
    } else if (is(column, u"Categoria")) {
        taken = changeCategoria(value.toString());
    } else if (is(column, u"municipio")) {
        taken = changeMunicipio(value.toString());
    } else if (is(column, u"cep")) {
        taken = changeCep(value.toString());
    } else if (is(column, u"TipoPessoa")) {
        // The person type is fixed once the record is stored, matching enabling().
        taken = m_state == State::Insert;
        if (taken) {
            setColumn(column, value);
            setColumn(QStringLiteral("cnpj"), QString()); // the document follows the new mask
        }
    } else {
        // Written first, because the address and the price tables below are worked out from the
        // document. endereco is rebuilt from its three parts whenever one of them changes, and
        // giving up the special condition also drops its table.
        setColumn(column, value);
        if (is(column, u"tipologr") || is(column, u"logradouro") || is(column, u"logrnumero"))
            setColumn(QStringLiteral("endereco"),
                      montaEndereco(m_document.text(u"tipologr"), m_document.text(u"logradouro"),
                                    m_document.text(u"logrnumero")));
        else if (is(column, u"CondicaoEspecial") && value.toString() == u"Não")
            setColumn(QStringLiteral("tabela"), QString());
        else if (is(column, u"vendedor") && !parameterIs(QStringLiteral("TabelaPrecosPorClasse"), u"Sim"))
            readPriceTables();
    }
    changed();
    return taken;
}

// The result says whether the user may leave the field, not whether the document is valid. A wrong
// shape is not stored and gives false; a document refused by its own check is stored and gives
// true; a duplicate is stored and gives false; a blank one clears the column.
bool CustomerRegistrationPresenter::changeDocument(const QString &text)
{
    const QString document = typedDocument(text);
    const QString tipoPessoa = m_document.text(u"TipoPessoa");
    // The shape depends on the person type: "123.456.789-09" passes for "F" and is refused for
    // "J".
    if (!document.isEmpty() && !fitsMask(tipoPessoa, document)) {
        m_messages.information(
            QStringLiteral("O Valor digitado : %1 Não corresponde a um CPF/CNPJ Válido! Averigue.").arg(text));
        return false;
    }
    // What was typed stays to be corrected, whatever the checks say; saving refuses it while it is wrong.
    setColumn(QStringLiteral("cnpj"), document);
    if (document.isEmpty())
        return true;
    if (const std::optional<QString> refusal = documentRefusal(document)) {
        m_messages.information(*refusal);
        return true;
    }
    if (const std::optional<QString> duplicate = duplicateDocument(m_db, document, m_document.storedCodigo)) {
        m_messages.information(*duplicate);
        return false; // the user stays in the field, and the server is not asked
    }
    // Asked last, once the shape, refusal and duplicate checks have passed.
    buscaClienteServidor(m_server, m_db, m_messages, m_document, document);
    return true;
}

// "12345-678" is accepted and "12345678" refused, leaving the earlier postcode in place. A blank
// one clears the column.
bool CustomerRegistrationPresenter::changeCep(const QString &typed)
{
    static const QRegularExpression cep(QStringLiteral(R"(^\d{5}-\d{3}$)"));
    const QString text = typedDocument(typed); // a mask left blank is no postcode
    if (!text.isEmpty() && !cep.match(text).hasMatch()) {
        m_messages.information(
            QStringLiteral("O Valor digitado : %1 Não corresponde a um CEP Válido! Averigue.").arg(typed));
        return false;
    }
    setColumn(QStringLiteral("cep"), text);
    return true;
}

bool CustomerRegistrationPresenter::changeCategoria(const QString &categoria)
{
    // Choosing the same category again must neither ask nor reset the credit.
    if (categoria == m_document.text(u"Categoria"))
        return true;
    // Both questions come before any change, so answering no to either leaves relationships and
    // credit intact. Without relationships the credit is reset with no question.
    if (categoria == u"A") {
        // A dependent customer has no credit of its own and no dependants.
        if (!m_document.relationships.isEmpty()) {
            if (!m_messages.confirm(QStringLiteral("Ao alterar a Categoria de Cliente para Agregado, o relacionamento "
                                                   "\r\nserá perdido e o crédito zerado, deseja continuar?")) ||
                !m_messages.confirm(QStringLiteral("Tem certeza?")))
                return false;
            m_document.relationships.clear();
        }
        // The limit falls to the pending debt, not to zero: with 150.00 pending it becomes 150.00
        // and the balance 0.00. A missing or null debt gives 0.00.
        setColumn(QStringLiteral("limitecredito"), value(QStringLiteral("debitopendente")).toDouble());
        setColumn(QStringLiteral("saldoatual"), 0.0);
    }
    setColumn(QStringLiteral("Categoria"), categoria);
    return true;
}

// City name and state are copied from the same row as the code, so the three columns always change
// together; an unknown code changes none of them.
bool CustomerRegistrationPresenter::changeMunicipio(const QString &ibge)
{
    const std::optional<store::Row> city = m_db.firstRow(u"SELECT Nome, UF FROM municipios WHERE IBGE = ?", {ibge});
    if (!city) {
        m_messages.information(QStringLiteral("Município não encontrado: %1").arg(ibge));
        return false;
    }
    setColumn(QStringLiteral("municipio"), ibge);
    setColumn(QStringLiteral("cidade"), city->value(u"Nome"));
    setColumn(QStringLiteral("uf"), city->value(u"UF"));
    return true;
}

// Must run again whenever the vendedor may have changed: on loading, on cancelling and when the
// field is edited. The condition on tpv.Vendedor keeps only the tables linked to that vendedor.
// Without UtilizaTabelaPrecos the model is left as it is.
void CustomerRegistrationPresenter::readPriceTables()
{
    if (!parameterIs(QStringLiteral("UtilizaTabelaPrecos"), u"Sim"))
        return;
    m_priceTables->setRows(
        m_db.query(u"Select tp.Codigo, tp.Descricao, tp.ValorMinimo, tp.Percentual "
                   u"from tabelaprecos tp left join tabelaprecosvendedor tpv on tp.codigo = tpv.Codigo "
                   u"where tpv.Vendedor = ?",
                   {m_document.text(u"vendedor")}));
    Q_EMIT priceTablesChanged();
}

QString CustomerRegistrationPresenter::contactColumn(int field)
{
    return contactFields().at(field);
}

// field must be 0 to 8, a position in kContactCaptions; 4 gives "Tel".
QString CustomerRegistrationPresenter::contactCaption(int field)
{
    return QString::fromLatin1(kContactCaptions[field]);
}

// The caller must pass a contact below contactCount(); unlike the setter, this does not test the
// range.
QVariant CustomerRegistrationPresenter::contactValue(int contact, int field) const
{
    return m_document.contacts.at(contact).value(contactColumn(field));
}

// Contact fields are only fitted to their column; the checks of customerFieldValue() apply to the
// customer's own fields.
bool CustomerRegistrationPresenter::setContactValue(int contact, int field, const QVariant &value)
{
    if (m_state == State::Closed || contact < 0 || contact >= contactCount())
        return false;
    edit();
    // Writing through the list detaches it from the data it shares with m_stored, so the stored
    // copy keeps the old contact for cancel().
    store::Row &row = m_document.contacts[contact];
    row.setValue(contactColumn(field), fitted(row, contactColumn(field), value));
    changed();
    return true;
}

// The new row takes the customer's code, hence the need for a stored record. Nothing is written
// until save(), which drops a new contact still without a name.
bool CustomerRegistrationPresenter::addContact()
{
    if (m_state == State::Closed)
        return false;
    if (!m_document.stored) {
        m_messages.error(QStringLiteral("Salve primeiramente o Cadastro do Cliente para Adicionar seus contatos"));
        return false;
    }
    edit();
    store::Row contact = newContactRow(m_db);
    contact.setValue(u"cliente", m_document.codigo());
    m_document.contacts.append(contact);
    changed();
    return true;
}

// Takes the contact out of the working document only, so cancel() brings it back.
void CustomerRegistrationPresenter::removeContact(int contact)
{
    if (m_state == State::Closed || contact < 0 || contact >= contactCount())
        return;
    edit();
    m_document.contacts.removeAt(contact);
    changed();
}

// Returns the index of the new empty row, or -1 when the form is closed or the category allows no
// dependants. setClienteRel() fills the row, and saveChecks() discards it if it stays empty.
int CustomerRegistrationPresenter::addRelationship()
{
    if (m_state == State::Closed || !enabling().relationships)
        return -1;
    edit();
    m_document.relationships.append(Relationship{});
    changed();
    return relationshipCount() - 1;
}

// Leaves out the row being edited, so typing its own code again is not taken for a duplicate: rows
// 10, 20, 30 without row 1 give 10 and 30.
QStringList CustomerRegistrationPresenter::otherRelatedCodes(int exceptRow) const
{
    QStringList codes;
    for (int i = 0; i < relationshipCount(); ++i)
        if (i != exceptRow)
            codes << m_document.relationships.at(i).clienteRel;
    return codes;
}

bool CustomerRegistrationPresenter::setClienteRel(int row, const QString &typed)
{
    if (m_state == State::Closed || row < 0 || row >= relationshipCount())
        return false;
    edit();
    const QString code = typed.trimmed();
    if (code.isEmpty())
        return true;
    // A customer is never its own dependant, whatever category it had when stored.
    if (code == m_document.codigo()) {
        m_messages.information(
            QStringLiteral("Para Adicionar um novo relacionamento o Registro deve estar na Categoria - Agregado."));
        return false;
    }
    // Holds the dependant's name when the code is accepted, or the reason when it is refused.
    const std::variant<QString, RelationshipRefusal> checked = checkClienteRel(m_db, code, otherRelatedCodes(row));
    if (const auto *refusal = std::get_if<RelationshipRefusal>(&checked)) {
        // Only the row is refused: the customer's other edits stay.
        m_messages.information(refusal->message);
        return false;
    }
    if (const std::optional<QString> refusal = relationshipPostRefusal(m_db, code, m_document.storedCodigo)) {
        m_messages.information(*refusal);
        return false;
    }
    // Code and name are written together after every check has passed, so a refusal leaves the
    // row's earlier pair as it was.
    Relationship &relationship = m_document.relationships[row];
    relationship.clienteRel = code;
    relationship.nome = std::get<QString>(checked);
    changed();
    return true;
}

void CustomerRegistrationPresenter::removeRelationship(int row)
{
    if (m_state == State::Closed || row < 0 || row >= relationshipCount())
        return;
    edit();
    m_document.relationships.removeAt(row);
    changed();
}

// Returns nothing when the record may be saved, otherwise the page and column to correct. It also
// changes the document, assigning a code and dropping blank rows, which is why save() signals even
// after a refusal. The code is assigned before the test for an empty one, so automatic numbering
// can satisfy it.
std::optional<CustomerFocus> CustomerRegistrationPresenter::saveChecks()
{
    const bool inserting = m_state == State::Insert;
    const QString document = m_document.text(u"cnpj");
    // A document the user typed is checked; one stored as it came (from the server, say) is not judged again.
    const bool checked = !document.isEmpty() && (inserting || document != m_stored.text(u"cnpj"));
    if (checked) {
        if (const std::optional<QString> refusal = documentRefusal(document)) {
            m_messages.information(*refusal);
            return CustomerFocus{CustomerPage::Dados, QStringLiteral("cnpj")};
        }
        // Any other record with the document refuses it.
        const store::RowSet found =
            m_db.query(u"Select Codigo, nome, Cnpj from cp where Cnpj = ? and Codigo IS NOT ?",
                       {document, m_document.stored ? QVariant(m_document.storedCodigo) : QVariant()});
        // A record not yet stored binds null, and "Codigo IS NOT NULL" holds for every row with a
        // code, where "<>" would match none. A stored record binds its own code and so leaves
        // itself out.
        if (!found.isEmpty()) {
            m_messages.error(
                QStringLiteral("Já existe um outro registro com este CPF/CNPJ:  \r\n\n %1 - %2 - %3 \r\n\nVerifique!")
                    .arg(found.value(0, 0).toString(), found.value(0, 1).toString(), found.value(0, 2).toString()));
            return CustomerFocus{CustomerPage::Dados, QStringLiteral("nome")};
        }
    }
    // A special condition means nothing without its price table, so the focus goes to that field
    // on the credit page.
    if (m_document.text(u"CondicaoEspecial") == u"Sim" && m_document.text(u"tabela").isEmpty()) {
        m_messages.error(QStringLiteral("Cliente sem a Condição especial\r\nVerifique!"));
        return CustomerFocus{CustomerPage::Credito, QStringLiteral("tabela")};
    }
    if (inserting && parameterIs(QStringLiteral("AutoNumeracaoCP"), u"Sim")) {
        const QString tipoPessoa = m_document.text(u"TipoPessoa");
        // Type "O" has no document to rely on and takes the next free code; the others derive
        // theirs from the document. An empty result leaves codigo as it was, for the check further
        // down.
        const QString code = tipoPessoa == u"O" ? nextOtherCode(m_db) : codeFromDocument(tipoPessoa, document);
        if (!code.isEmpty())
            setColumn(QStringLiteral("codigo"), code);
    }
    // A new contact without a name and a row without a dependant are not kept.
    m_document.contacts.removeIf([](const store::Row &contact) {
        // Only a contact without seq is dropped; one that already has it stays even when its name
        // was blanked.
        return contact.value(u"seq").isNull() && contact.text(u"contato_nome").trimmed().isEmpty();
    });
    m_document.relationships.removeIf([](const Relationship &row) { return row.clienteRel.isEmpty(); });
    // With GeraIDNaIclusao set to "Sim" an empty code is let through.
    if (inserting && !parameterIs(QStringLiteral("GeraIDNaIclusao"), u"Sim") &&
        m_document.codigo().trimmed().isEmpty()) {
        m_messages.information(QStringLiteral("O campo Código não pode ser vazio!"));
        return CustomerFocus{CustomerPage::Dados, QStringLiteral("codigo")};
    }
    if (m_document.text(u"nome").trimmed().isEmpty()) {
        m_messages.information(QStringLiteral("O campo Nome / Razão Social não pode ser vazio!"));
        return CustomerFocus{CustomerPage::Dados, QStringLiteral("nome")};
    }
    if (m_document.text(u"cliente") == u"True" && m_document.text(u"Categoria") == u"A" &&
        m_document.text(u"ativo") == u"False")
        m_messages.information(QStringLiteral("A situação deste cliente é Inativo, averigue também seus agregados."));
    return std::nullopt;
}

// Returns where to put the focus when saving is refused. No value means the record was saved, or
// that the form is closed and there was nothing to do.
std::optional<CustomerFocus> CustomerRegistrationPresenter::save()
{
    if (m_state == State::Closed)
        return std::nullopt;
    edit();
    if (std::optional<CustomerFocus> refused = saveChecks()) {
        changed();
        return refused;
    }
    // Only the date part is kept: "2024-03-15 10:22:00" becomes "2024-03-15". A blank or
    // unreadable date becomes today's.
    const QDate registered = QDate::fromString(m_document.text(u"datacadastro").left(10), Qt::ISODate);
    setColumn(QStringLiteral("datacadastro"),
              (registered.isValid() ? registered : QDate::currentDate()).toString(QStringLiteral("yyyy-MM-dd")));
    const bool inserting = m_state == State::Insert;
    if (const Result<void> saved = saveCustomer(m_db, m_document); !saved) {
        // The file is as it was; every edit stays on screen to be corrected.
        m_messages.error(saved.error());
        changed();
        return CustomerFocus{CustomerPage::Dados, {}};
    }
    audit(kAuditForm + u' ', inserting ? QStringLiteral("Inclusão") : QStringLiteral("Alteração"),
          m_document.text(u"nome"), m_document.codigo());
    m_lastCodigo = m_document.codigo();
    m_state = State::Browse;
    // Reading the record back makes the stored copy what the database now holds, so nothing is
    // pending and a later cancel() returns to the saved values.
    loadDocument(loadCustomer(m_db, m_lastCodigo));
    return std::nullopt;
}

// Deletes a stored record after looking for references and asking twice. The references come
// first, so the user is not asked about a deletion that cannot happen. False means nothing was
// deleted.
bool CustomerRegistrationPresenter::remove()
{
    if (m_state == State::Closed || !m_document.stored)
        return false;
    struct Reference {
        const char16_t *table, *column, *message;
    };
    // Table and column names are put into the SQL text itself, so they must stay constants; only
    // the code is bound as a value.
    static const Reference references[] = {
        {u"movim", u"cp", u"O registro não pode ser excluído! \r\nExistem movimentações que o referenciam. "},
        {u"veiculos", u"veic_cliente", u"O registro não pode ser excluído! \r\nExistem Veiculos que o referenciam. "},
        {u"movimos", u"os_cliente", u"O registro não pode ser excluído! \r\nExistem O.S. que o referenciam. "},
    };
    for (const Reference &reference : references) {
        const QString table = QString::fromUtf16(reference.table);
        const QString column = QString::fromUtf16(reference.column);
        // A table this device does not hold, or holds without the column, refers to nothing.
        if (!m_db.hasColumn(table, column))
            continue;
        // One row is enough to block the deletion, hence LIMIT 1. The stored code is used because
        // the one on screen may have been edited.
        if (!m_db.query(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(table, column),
                        {m_document.storedCodigo})
                 .isEmpty()) {
            m_messages.error(QString::fromUtf16(reference.message));
            return false;
        }
    }
    if (!m_messages.confirm(QStringLiteral("Excluir o registro corrente?")) ||
        !m_messages.confirm(QStringLiteral("Tem certeza?")))
        return false;
    // Deletes and logs the record as it was loaded, whatever unsaved edits the working document
    // holds.
    if (const Result<void> deleted = deleteCustomer(m_db, m_stored); !deleted) {
        m_messages.error(deleted.error());
        return false;
    }
    audit(kAuditForm, QStringLiteral("Exclusão"), m_stored.text(u"nome"), m_stored.storedCodigo);
    m_messages.information(QStringLiteral("Registro excluído!"));
    // The state is Closed before closeForm goes out, so a listener no longer finds an open record.
    setState(State::Closed);
    Q_EMIT closeForm();
    return true;
}

// Abandoning a new record closes the form, while abandoning changes to an existing one returns it
// to Browse.
void CustomerRegistrationPresenter::cancel()
{
    switch (m_state) {
    case State::Closed:
        return;
    case State::Insert:
        // With the stored copy back and the state no longer Insert, hasPendingChanges() is false
        // when the form closes.
        m_document = m_stored;
        setState(State::Closed);
        Q_EMIT closeForm();
        return;
    case State::Browse:
    case State::Edit:
        m_document = m_stored;
        m_state = State::Browse;
        // The discarded edits may have changed the vendedor, so the list is read again for the
        // restored one.
        readPriceTables();
        changed();
        return;
    }
}

// Returns false when the user chooses to stay. The question is asked only while editing or with
// changes that would be lost.
bool CustomerRegistrationPresenter::closeRequested()
{
    audit(kAuditForm, QStringLiteral("Saída"));
    if ((isEditing() || hasPendingChanges()) &&
        !m_messages.confirm(QStringLiteral("Existem alterações ainda não salvas.\r\nDeseja sair mesmo assim?")))
        return false;
    return true;
}

} // namespace fv::customers
