#include "sync/structureupdate.h"

#include "remote/clientmodule.h"
#include "store/database.h"
#include "store/maindatamodule.h"
#include "store/sqlerror.h"
#include "store/statementshape.h"
#include "store/transaction.h"
#include "sync/devicecustomers.h"

namespace fv::sync {

namespace {

// SQLite compares table names without regard to case, so the catalogue's keys and the lookups must
// both be folded.
QString folded(const QString &name)
{
    return name.toCaseFolded();
}

QStringList columnsOf(store::Database &db, const QString &table)
{
    QStringList names;
    const store::RowSet columns = db.query(QStringLiteral("PRAGMA table_info(%1)").arg(store::sqlIdentifier(table)));
    for (int i = 0; i < columns.size(); ++i)
        names.append(columns.value(i, u"name").toString());
    return names;
}

// An entry left empty means that the dictionary has no row for the table; an empty tableSql is
// then refused by runDictionaryStatement().
struct DictionaryEntry {
    QString tableSql;
    QString cacheKey;
    QStringList indexSql;
};

// The dictionary rows that belong to one table, as the table view and the
// index view of the dictionary give them.
DictionaryEntry entryFor(const store::RowSet &dictionary, const QString &table)
{
    DictionaryEntry entry;
    bool tableSeen = false;
    for (int i = 0; i < dictionary.size(); ++i) {
        if (dictionary.value(i, u"TabelaNome").toString().compare(table, Qt::CaseInsensitive) != 0)
            continue;
        const QString kind = dictionary.value(i, u"Tipo").toString();
        // The first table row wins and later ones are ignored, while index statements are all
        // collected, in the dictionary's order.
        if (kind == u"table" && !tableSeen) {
            tableSeen = true;
            entry.tableSql = dictionary.value(i, u"SQL").toString();
            entry.cacheKey = dictionary.value(i, u"aTabela").toString();
        } else if (kind == u"index") {
            entry.indexSql.append(dictionary.value(i, u"SQL").toString());
        }
    }
    return entry;
}

} // namespace

// what() carries the fixed text and m_cause the error that led to it.
StructureError::StructureError(QString cause)
    : std::runtime_error("Erro ao atualizar estrutura do Banco de dados"), m_cause(std::move(cause))
{}

StructureUpdate::StructureUpdate(store::Database &db) : m_db(db)
{}

const QStringList &StructureUpdate::tablesKeptOnRebuild()
{
    static const QStringList tables = {
        // untransmitted orders
        QStringLiteral("movim"), QStringLiteral("movimmater"), QStringLiteral("movimdupls"),
        QStringLiteral("movimocorrencia"), QStringLiteral("movimpedido"), QStringLiteral("auxmovim"),
        // the device's own: its user (password hash, mailbox), rights, grid settings, e-mails sent, audit trail
        QStringLiteral("usuarios"), QStringLiteral("email"), QStringLiteral("acessos"), QStringLiteral("auxgrid2"),
        QStringLiteral("auditoria"),
        // customers registered here (only theirs: the company's come back with the reload)
        QStringLiteral("cp"), QStringLiteral("contatos"), QStringLiteral("relacionamentocp")};
    return tables;
}

QHash<QString, QString> StructureUpdate::readCatalogue()
{
    // The whole stored statement: a cut one could hide a difference and keep a stale table.
    const store::RowSet tables =
        m_db.query(u"SELECT M.tbl_name AS TabelaNome, M.sql AS sql FROM \"main\".sqlite_master M "
                   u"WHERE M.sql IS NOT NULL and M.type = 'table' ORDER BY M.tbl_name ASC");
    QHash<QString, QString> catalogue;
    for (int i = 0; i < tables.size(); ++i)
        catalogue.insert(folded(tables.value(i, 0).toString()), tables.value(i, 1).toString());
    return catalogue;
}

void StructureUpdate::runDictionaryStatement(const QString &table, const QString &sql)
{
    // Running the dictionary's statements is the job, but only as what they
    // claim to be: the table of their row, or an index of it, and nothing else
    // (no trigger, no view, no pragma), judged and compiled under the guard.
    store::StatementGuard guard(m_db, store::StatementAccess::creating(table));
    const store::StatementShape shape = store::inspectStatement(guard, sql);
    if (shape.verdict == store::StatementShape::Verdict::Invalid)
        throw store::SqlError(1, shape.error.isEmpty() ? QStringLiteral("instrução vazia no dicionário") : shape.error);
    if (!shape.accepted())
        throw store::SqlError(1, QStringLiteral("o dicionário traz uma instrução que não cria a tabela %1 ou um "
                                                "índice dela (%2): %3")
                                     .arg(table, shape.error, sql.left(200)));
    m_db.execute(sql);
}

StructureChanges StructureUpdate::apply(const store::RowSet &dictionary)
{
    const QHash<QString, QString> catalogue = readCatalogue(); // a failure here propagates as it is
    StructureChanges changes;
    try {
        store::Transaction tx(m_db);
        for (int i = 0; i < dictionary.size(); ++i) {
            if (dictionary.value(i, u"Tipo").toString() != u"table")
                continue;
            const QString table = dictionary.value(i, u"Nome").toString();
            const DictionaryEntry entry = entryFor(dictionary, table);
            const auto stored = catalogue.constFind(folded(table));
            if (stored == catalogue.cend()) {
                runDictionaryStatement(table, entry.tableSql);
                for (const QString &index : entry.indexSql)
                    runDictionaryStatement(table, index);
                changes.created.append(table);
            } else if (*stored == entry.tableSql) {
                changes.kept.append(table);
            } else {
                if (table.compare(u"versao", Qt::CaseInsensitive) == 0) {
                    rebuildVersion(entry.tableSql);
                } else {
                    rebuild(table, entry.tableSql, entry.cacheKey);
                    for (const QString &index : entry.indexSql)
                        runDictionaryStatement(table, index);
                }
                changes.rebuilt.append(table);
            }
        }
        tx.commit();
    } catch (const std::exception &error) {
        throw StructureError(QString::fromUtf8(error.what()));
    }
    return changes;
}

void StructureUpdate::rebuild(const QString &table, const QString &sql, const QString &cacheKey)
{
    if (tablesKeptOnRebuild().contains(table, Qt::CaseInsensitive)) {
        rebuildKeepingRows(table, sql);
    } else {
        m_db.execute(QStringLiteral("DROP TABLE %1;").arg(store::sqlIdentifier(table)));
        runDictionaryStatement(table, sql);
    }
    // The next download reloads the company's rows from the beginning.
    m_db.execute(u"UPDATE controlecache SET ID = -1 WHERE Tabela = ?", {cacheKey});
}

void StructureUpdate::rebuildKeepingRows(const QString &table, const QString &sql)
{
    const QString previous = table + QStringLiteral("_fv_anterior");
    // The old table's indexes go with it, so the new ones can take their names.
    m_db.execute(
        QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(store::sqlIdentifier(table), store::sqlIdentifier(previous)));
    runDictionaryStatement(table, sql);
    // Of the customer tables only what the device registered is its own.
    const QString kept =
        DeviceCustomers::concerns(table) ? DeviceCustomers::keptCondition(m_db, table, previous) : QStringLiteral("1");
    const QStringList before = columnsOf(m_db, previous);
    QStringList shared;
    for (const QString &column : columnsOf(m_db, table))
        if (before.contains(column, Qt::CaseInsensitive))
            shared.append(store::sqlIdentifier(column));
    if (!shared.isEmpty())
        m_db.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE %4")
                         .arg(store::sqlIdentifier(table), shared.join(QStringLiteral(", ")),
                              store::sqlIdentifier(previous), kept));
    m_db.execute(QStringLiteral("DROP TABLE %1").arg(store::sqlIdentifier(previous)));
}

void StructureUpdate::rebuildVersion(const QString &sql)
{
    // The device's identity and its pending-import flags survive: the first row is carried over.
    const store::RowSet saved = m_db.query(u"select * from versao");
    m_db.execute(u"DROP TABLE \"versao\";");
    runDictionaryStatement(QStringLiteral("versao"), sql);
    if (saved.isEmpty())
        return;
    const QStringList now = columnsOf(m_db, QStringLiteral("versao"));
    QStringList names, marks;
    QVariantList values;
    for (int c = 0; c < saved.columns().size(); ++c) {
        const QString &column = saved.columns().at(c).name;
        if (!now.contains(column, Qt::CaseInsensitive))
            continue;
        names.append(store::sqlIdentifier(column));
        marks.append(QStringLiteral("?"));
        values.append(saved.value(0, c));
    }
    if (!names.isEmpty())
        m_db.execute(QStringLiteral("INSERT INTO versao (%1) VALUES (%2)")
                         .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                     values);
}

std::optional<StructureChanges> atualizaEstruturaBD(remote::ClientModule &client, store::Database &db)
{
    store::RowSet dictionary;
    bool obtained = false;
    client.getDicionario(QString::fromLatin1(kDictionaryStatement), dictionary, &obtained);
    if (!obtained)
        return std::nullopt;
    return StructureUpdate(db).apply(dictionary);
}

std::optional<StructureChanges> atualizaEstruturaBD(remote::ClientModule &client, store::MainDataModule &data)
{
    const std::optional<StructureChanges> changes = atualizaEstruturaBD(client, data.db());
    if (changes)
        data.refreshVersion();
    return changes;
}

} // namespace fv::sync
