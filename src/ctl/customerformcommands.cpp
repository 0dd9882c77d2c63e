/*
 * Drives the customer registration presenter from the command line to show, create, change and
 * delete customers, and writes the customer sheet. FormRun builds what the form needs, and its
 * open must succeed before form() is used. `new` and `edit` share one path: readChanges parses the
 * words, runChanges opens the customer, applyAndSave types the changes and saves, and
 * printCustomer reports. The commands return 2 for wrong usage, 1 for a failure and 0 for success.
 */
#include "ctl/customerformcommands.h"

#include "ctl/consolemessages.h"
#include "ctl/orderentryrun.h"
#include "ctl/plaintext.h"
#include "ctl/rowsetjson.h"
#include "customers/customerregistrationpresenter.h"
#include "printing/customersheet.h"
#include "remote/clientmodule.h"
#include "remote/remotesettings.h"
#include "remote/tabledownload.h"
#include "store/audit.h"
#include "store/maindatamodule.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>

#include <memory>
#include <optional>

namespace fv::ctl {

namespace {

using customers::CustomerRegistrationPresenter;

// What `customers new` and `customers edit` change, in the order typed.
struct Changes {
    QString codigo;                            // edit only
    QList<std::pair<QString, QString>> values; // --set COLUNA=VALOR
    QList<QStringList> contacts;               // --contact NOME[:CARGO[:EMAIL[:TELEFONE]]]
    QStringList removedContacts;               // --remove-contact NOME
    QStringList related, unrelated;            // --relate / --unrelate CODIGO
    bool offline = false;                      // no look-up on the server
    bool yes = false;                          // the form's questions answered yes
    bool json = false;
    // Cleared by a word that is unknown or lacks its value; runChanges then prints the usage
    // before any database is opened.
    bool valid = true;
};

// Collects each kind of change in its own list, so order is kept within a kind but not between
// kinds: applyAndSave decides which kind goes first. `withCode` is set for `edit`, which takes one
// bare word as the customer's code.
Changes readChanges(const QStringList &args, bool withCode)
{
    Changes changes;
    for (int i = 0; i < args.size(); ++i) {
        const QString &word = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (word == u"--set" && hasValue && args.at(i + 1).contains(u'=')) {
            const QString pair = args.at(++i);
            // Split at the first "=" only, so "obs=a=b" sets column "obs" to "a=b", and "obs="
            // sets it to an empty text.
            changes.values.append({pair.section(u'=', 0, 0), pair.section(u'=', 1)});
        } else if (word == u"--contact" && hasValue) {
            // Fields go by position, and a skipped one keeps its place: "ANA::X" has an empty
            // second field.
            changes.contacts.append(args.at(++i).split(u':'));
        } else if (word == u"--remove-contact" && hasValue) {
            changes.removedContacts.append(args.at(++i));
        } else if ((word == u"--relate" || word == u"--unrelate") && hasValue) {
            (word == u"--relate" ? changes.related : changes.unrelated).append(args.at(++i));
        } else if (word == u"--offline") {
            changes.offline = true;
        } else if (word == u"--yes") {
            changes.yes = true;
        } else if (word == u"--json") {
            changes.json = true;
        } else if (withCode && !word.startsWith(u"--") && changes.codigo.isEmpty()) {
            changes.codigo = word;
        } else {
            changes.valid = false;
        }
    }
    // After this check an empty code can only mean `new`, and runChanges relies on that to choose
    // between a blank form and a stored customer.
    if (withCode && changes.codigo.isEmpty())
        changes.valid = false;
    return changes;
}

// Contacts carry all the columns of their row, while a relationship is reduced to its id, sent as
// a number, the related code and the name.
QJsonObject customerJson(const customers::CustomerDocument &document)
{
    QJsonArray contacts, relationships;
    for (const store::Row &contact : document.contacts)
        contacts.append(rowObject(contact));
    for (const customers::Relationship &row : document.relationships)
        relationships.append(QJsonObject{{QStringLiteral("id"), row.id.toLongLong()},
                                         {QStringLiteral("clienterel"), row.clienteRel},
                                         {QStringLiteral("nome"), row.nome}});
    return {{QStringLiteral("cp"), rowObject(document.customer)},
            {QStringLiteral("contatos"), contacts},
            {QStringLiteral("relacionamentos"), relationships}};
}

void printCustomer(const CommandContext &context, const customers::CustomerDocument &document, bool json)
{
    if (json)
        context.out << QJsonDocument(customerJson(document)).toJson(QJsonDocument::Compact) << Qt::endl;
    else
        context.out << plainText(document.codigo()) << ' ' << plainText(document.text(u"nome")) << Qt::endl;
}

// The registration form as a command drives it: the program's database and
// session, and the server's look-up unless asked not to.
class FormRun {
public:
    // Only the message sink and the data module are made here; the rest waits for open, because it
    // needs an open database and a loaded session.
    FormRun(const CommandContext &context, bool yes)
        : m_messages(context.err, yes ? ConsoleMessages::Confirmations::Yes : ConsoleMessages::Confirmations::Default),
          m_data(context.settings, m_messages)
    {}

    // False when the database did not open, in which case form() has nothing to return. Offline,
    // no client is made and the form receives a CustomerServer with neither function set.
    bool open(const CommandContext &context, bool offline)
    {
        if (!openDatabase(context, m_data))
            return false;
        loadSession(m_data, context.settings);
        customers::CustomerServer server;
        if (!offline) {
            m_client =
                std::make_unique<remote::ClientModule>(remote::methodConnectionSettings(context.settings), m_messages);
            // Both functions hold `this` and use m_client and m_data when called, so this object
            // must stay where it is for as long as the form lives. The session is read at each
            // call, not copied now.
            server = {[this] { return m_client->servidorOnline(); },
                      [this](Tabela tabela, const QString &argument, qsizetype maximumRows) {
                          const SessionSettings &session = m_data.session();
                          return remote::getTabela(*m_client, tabela, argument,
                                                   {session.segmentosVendedor, session.loginCredencial}, maximumRows);
                      }};
        }
        // The audit comes first because the form is built on a reference to it.
        m_audit = std::make_unique<store::Audit>(m_data.db(), m_data.session(), m_messages);
        m_form = std::make_unique<CustomerRegistrationPresenter>(m_data.db(), m_messages, m_data.session(), *m_audit,
                                                                 std::move(server));
        m_form->create();
        return true;
    }

    CustomerRegistrationPresenter &form() { return *m_form; }
    store::MainDataModule &data() { return m_data; }

private:
    // The order of these members matters: m_data is constructed with m_messages, and destruction
    // runs backwards, so the form goes before the audit, client, data and messages it was built
    // on.
    ConsoleMessages m_messages;
    store::MainDataModule m_data;
    std::unique_ptr<remote::ClientModule> m_client;
    std::unique_ptr<store::Audit> m_audit;
    std::unique_ptr<CustomerRegistrationPresenter> m_form;
};

// save is true when it was refused. The state is checked as well, so a save that leaves the form
// still editing does not count as done.
bool saved(CustomerRegistrationPresenter &form)
{
    return !form.save() && form.state() == CustomerRegistrationPresenter::State::Browse;
}

// Every change as typed on the form; the contacts once the customer is stored,
// as the form allows them. True when the last save went through.
bool applyAndSave(CustomerRegistrationPresenter &form, const Changes &changes)
{
    // A refused value ends the run before any save, so the values typed ahead of it are not stored
    // either.
    for (const auto &[column, value] : changes.values)
        if (!form.setValue(column, value))
            return false;
    // Rows are walked from the last to the first, so a removal does not shift those still to be
    // checked. Every row with the code goes, and a code with no row is passed over. As this runs
    // before the additions, a code given to both options ends up related.
    for (const QString &codigo : changes.unrelated)
        for (int row = form.relationshipCount() - 1; row >= 0; --row)
            if (form.relationship(row).clienteRel == codigo)
                form.removeRelationship(row);
    // addRelationship gives the position of the new row, which setClienteRel then fills with the
    // code.
    for (const QString &codigo : changes.related)
        if (!form.setClienteRel(form.addRelationship(), codigo))
            return false;
    // A new customer with contacts is therefore saved twice, here and at the end. A customer
    // already stored skips this save, and so does a run without contact changes.
    const bool hasDetails = !changes.contacts.isEmpty() || !changes.removedContacts.isEmpty();
    if (hasDetails && !form.document().stored && !saved(form))
        return false;
    // Contact field 0 is the name, and every contact with exactly that name goes. Removals come
    // before additions, so naming ANA in both options replaces her entry with the new one.
    for (const QString &name : changes.removedContacts)
        for (int contact = form.contactCount() - 1; contact >= 0; --contact)
            if (form.contactValue(contact, 0).toString() == name)
                form.removeContact(contact);
    for (const QStringList &fields : changes.contacts) {
        if (!form.addContact())
            return false;
        // The new contact is taken to be the last one. "ANA:COMPRAS:X:123" fills fields 0, 1, 2
        // and 4; fields left off the end are not touched.
        for (int field = 0; field < fields.size() && field < int(customers::contactFields().size()); ++field)
            form.setContactValue(form.contactCount() - 1, field == 3 ? 4 : field, fields.at(field)); // 4th: "Tel"
    }
    // Runs even when no change was given, and its result decides the command's exit code.
    return saved(form);
}

// The shared body of `new` and `edit`; `usage` is the only text that differs between them.
int runChanges(const CommandContext &context, const Changes &changes, const char *usage)
{
    if (!changes.valid) {
        context.err << "Uso: " << usage << Qt::endl;
        return 2;
    }
    FormRun run(context, changes.yes);
    if (!run.open(context, changes.offline))
        return 1;
    CustomerRegistrationPresenter &form = run.form();
    if (changes.codigo.isEmpty() ? !form.newCustomer() : !form.openCustomer(changes.codigo)) {
        // Only `edit` has a code to report here; a failed newCustomer just ends with 1.
        if (!changes.codigo.isEmpty())
            context.err << QStringLiteral("Cliente %1 não encontrado.").arg(changes.codigo) << Qt::endl;
        return 1;
    }
    if (!applyAndSave(form, changes))
        return 1;
    // Printed after the save, from the form's own document, so the output shows the customer as
    // the form holds it then.
    printCustomer(context, form.document(), changes.json);
    return 0;
}

} // namespace

int customersShow(const CommandContext &context, const QStringList &args)
{
    QStringList words = args;
    const bool json = words.removeAll(QStringLiteral("--json")) > 0;
    if (words.size() != 1) {
        context.err << "Uso: fvctl customers show CODIGO [--json]" << Qt::endl;
        return 2;
    }
    FormRun run(context, false);
    // Opened offline, since showing a stored customer needs no look-up on the server.
    if (!run.open(context, true))
        return 1;
    if (!run.form().openCustomer(words.first())) {
        context.err << QStringLiteral("Cliente %1 não encontrado.").arg(words.first()) << Qt::endl;
        return 1;
    }
    const customers::CustomerDocument &document = run.form().document();
    // JSON goes through the same printer as `new` and `edit`. The text form below is fuller than
    // their single line: it lists each column that has a value, then the contacts by name and the
    // related customers.
    if (json) {
        printCustomer(context, document, true);
        return 0;
    }
    for (int c = 0; c < document.customer.size(); ++c)
        if (!document.customer.value(c).isNull())
            context.out << document.customer.columns().at(c).name.leftJustified(20) << ' '
                        << plainText(document.customer.value(c).toString()) << '\n';
    for (int contact = 0; contact < run.form().contactCount(); ++contact)
        context.out << "contato " << plainText(run.form().contactValue(contact, 0).toString()) << '\n';
    for (const customers::Relationship &row : document.relationships)
        context.out << "agregado " << plainText(row.clienteRel) << ' ' << plainText(row.nome) << '\n';
    context.out.flush();
    return 0;
}

int customersNew(const CommandContext &context, const QStringList &args)
{
    return runChanges(context, readChanges(args, false),
                      "fvctl customers new --set COLUNA=VALOR... [--contact NOME[:CARGO[:EMAIL[:TELEFONE]]]]... "
                      "[--relate CODIGO]... [--offline] [--yes] [--json]");
}

int customersEdit(const CommandContext &context, const QStringList &args)
{
    return runChanges(
        context, readChanges(args, true),
        "fvctl customers edit CODIGO [--set COLUNA=VALOR]... [--contact NOME[:CARGO[:EMAIL[:TELEFONE]]]]... "
        "[--remove-contact NOME]... [--relate CODIGO]... [--unrelate CODIGO]... [--offline] [--yes] [--json]");
}

int customersDelete(const CommandContext &context, const QStringList &args)
{
    // No option is accepted, so a stray flag gives the usage rather than a deletion.
    if (args.size() != 1 || args.first().startsWith(u"--")) {
        context.err << "Uso: fvctl customers delete CODIGO" << Qt::endl;
        return 2;
    }
    FormRun run(context, true); // the command is itself the confirmation
    if (!run.open(context, true))
        return 1;
    if (!run.form().openCustomer(args.first())) {
        context.err << QStringLiteral("Cliente %1 não encontrado.").arg(args.first()) << Qt::endl;
        return 1;
    }
    return run.form().remove() ? 0 : 1;
}

int customersSheet(const CommandContext &context, const QStringList &args)
{
    // The three words are taken by position, so "--out" must follow the code.
    if (args.size() != 3 || args.at(1) != u"--out") {
        context.err << "Uso: fvctl customers sheet CODIGO --out ARQUIVO.pdf" << Qt::endl;
        return 2;
    }
    FormRun run(context, false);
    if (!run.open(context, true))
        return 1;
    const SessionSettings &session = run.data().session();
    // The sheet is read straight from the database by code; FormRun serves here for its connection
    // and session, and no customer is opened on the form.
    const printing::CustomerSheet sheet = printing::loadCustomerSheet(
        run.data().db(), args.first(), session.nomeEmpresaAtual, session.usuarioAtual, QDateTime::currentDateTime());
    // An empty sheet means that the code was not found, and it is caught before a file is written.
    if (sheet.isEmpty()) {
        context.err << QStringLiteral("Cliente %1 não encontrado.").arg(args.first()) << Qt::endl;
        return 1;
    }
    if (!printing::writeCustomerSheetPdf(args.at(2), sheet)) {
        context.err << QStringLiteral("Não foi possível gravar o arquivo %1.").arg(args.at(2)) << Qt::endl;
        return 1;
    }
    // The path goes to the output only once the PDF is written.
    context.out << args.at(2) << Qt::endl;
    return 0;
}

} // namespace fv::ctl
