/*
 * Keeps one model per lookup statement and fills it from the database on request. The constructors
 * build all entries at once, indexed both by Tabela member and by query name, so a model pointer
 * can be bound before its first open and stays the same through later ones. Opening by either
 * route ends in run(), which binds the values, queries and replaces the model's rows. The session
 * and the database or main data module are only referred to, so they must outlive this object.
 */
#include "lookups/lookupmodule.h"

#include "common/logcategories.h"
#include "store/database.h"
#include "store/maindatamodule.h"
#include "store/sqlerror.h"

#include <QDebug>

#include <sqlite3.h>

namespace fv::lookups {

namespace {

// A new installation holds only its base tables until the first download, so
// a lookup over a table it has not received yet is expected, not a fault.
bool isMissingTable(const store::SqlError &error)
{
    // SQLite keeps the primary result code in the low eight bits, so an extended code such as 513
    // still gives 1, SQLITE_ERROR. That code also covers syntax errors, hence the test on the
    // message text.
    return (error.code() & 0xff) == SQLITE_ERROR &&
           QString::fromUtf8(error.what()).startsWith(u"no such table", Qt::CaseInsensitive);
}

} // namespace

LookupModule::LookupModule(store::Database &db, const SessionSettings &session) : m_db(&db), m_session(session)
{
    build();
}

LookupModule::LookupModule(store::MainDataModule &main) : m_main(&main), m_session(main.session())
{
    build();
}

LookupModule::~LookupModule() = default;

// Entries are held by unique_ptr, so the raw pointers in both indexes stay valid while the vector
// grows. Members listed by the same query share one entry: opening _PCONTAS_F also refreshes what
// _PLANOCONTAS_F shows. A query without members is reachable by name only.
void LookupModule::build()
{
    for (const LookupQuery &query : lookupQueries()) {
        auto entry = std::make_unique<Entry>();
        entry->query = &query;
        entry->model = std::make_unique<LookupModel>(query.codeColumn.toString(), query.descriptionColumn.toString());
        for (Tabela member : query.members)
            m_byMember[std::size_t(member)] = entry.get();
        m_byName.insert(query.name.toString().toCaseFolded(), entry.get());
        m_entries.push_back(std::move(entry));
    }
}

// Each constructor sets exactly one of the two pointers, so m_db is set whenever m_main is null.
store::Database &LookupModule::database()
{
    return m_main ? m_main->db() : *m_db;
}

void LookupModule::run(Entry &entry, const QString &label, const QString &parameter)
{
    QVariantList values;
    switch (entry.query->binding) {
    case LookupBinding::None:
        break;
    case LookupBinding::Company:
        values = {m_session.empresaAtual};
        break;
    case LookupBinding::CompanyBranch:
        // The order must follow the statement: in QLKFilial :codigo appears first and takes the
        // company, then :Filial takes the branch.
        values = {m_session.empresaAtual, m_session.filialAtual};
        break;
    case LookupBinding::Parameter:
        values = {parameter};
        break;
    }
    // Rows are fetched into a local set first, so an error that is rethrown leaves the model's
    // former rows and the open flag as they were.
    store::RowSet rows;
    try {
        // Named parameters take positions in order of first appearance, so the
        // statements keep their ":name" texts and bind positionally.
        rows = database().query(entry.query->sql, values);
    } catch (const store::SqlError &error) {
        if (!isMissingTable(error))
            throw;
        qCWarning(lcLookups).noquote()
            << QStringLiteral("Tabela de consulta indisponível: %1 (%2)").arg(label, QString::fromUtf8(error.what()));
        entry.model->setRows({});
        // A lookup that was open earlier counts as closed again once its table is missing.
        entry.open = false;
        return;
    }
    entry.model->setRows(std::move(rows));
    entry.open = true;
}

void LookupModule::open(Tabela member, const QString &parameter)
{
    // Null for a member that no query lists; a value beyond the array makes at() throw
    // std::out_of_range.
    Entry *entry = m_byMember.at(std::size_t(member));
    if (!entry)
        return;
    // Open and refresh both run the statement again; a parameter is bound anew each time.
    run(*entry, tabelaName(member), parameter);
}

LookupModel *LookupModule::model(Tabela member) const
{
    const Entry *entry = m_byMember.at(std::size_t(member));
    return entry ? entry->model.get() : nullptr;
}

bool LookupModule::isOpen(Tabela member) const
{
    const Entry *entry = m_byMember.at(std::size_t(member));
    return entry && entry->open;
}

// Folds case just as build() does when it fills the index; the two must stay alike or names stop
// matching.
LookupModule::Entry *LookupModule::entryNamed(const QString &name) const
{
    return m_byName.value(name.toCaseFolded(), nullptr);
}

void LookupModule::openQuery(const QString &name, const QString &parameter)
{
    if (Entry *entry = entryNamed(name))
        run(*entry, entry->query->name.toString(), parameter);
}

LookupModel *LookupModule::queryModel(const QString &name) const
{
    const Entry *entry = entryNamed(name);
    return entry ? entry->model.get() : nullptr;
}

// Returns the model without running its statement, so it has no rows until openQuery() is called
// with this name. It is separate from the _VENDEDOR model, and opening one does not fill the
// other.
LookupModel *LookupModule::vendedorFull() const
{
    return queryModel(QStringLiteral("QLKVendedorFULL"));
}

LookupModel *LookupModule::codTribServ() const
{
    return queryModel(QStringLiteral("QLKCodTribServ"));
}

} // namespace fv::lookups
