#include "customers/customersearchindex.h"

#include "store/database.h"
#include "store/sqlerror.h"
#include "store/transaction.h"

#include <QDebug>

namespace fv::customers {

namespace {

// The context searches' expression with every field on, over a row of cp.
QString searchedText(const QString &row)
{
    return QStringLiteral("%1.Codigo||ifnull(%1.CNPJ, '')||ifnull(%1.CGF, '')||ifnull(%1.Nome, '')||"
                          "ifnull(%1.Apelido, '')||ifnull(%1.Cidade, '')")
        .arg(row);
}

const char *const kTriggers[] = {"cp_busca_ai", "cp_busca_au", "cp_busca_ad"};

bool triggersPresent(store::Database &db)
{
    return db.scalar(u"SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name IN "
                     u"('cp_busca_ai', 'cp_busca_au', 'cp_busca_ad')")
               .toInt()
           == int(std::size(kTriggers));
}

void dropTriggers(store::Database &db)
{
    for (const char *trigger : kTriggers)
        db.execute(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QLatin1String(trigger)));
}

void build(store::Database &db)
{
    store::Transaction tx(db);
    dropTriggers(db);
    db.execute(u"DROP TABLE IF EXISTS cp_busca");
    db.execute(u"CREATE VIRTUAL TABLE cp_busca USING fts5(texto, content='', contentless_delete=1, "
               u"tokenize='trigram')");
    db.execute(QStringLiteral("INSERT INTO cp_busca (rowid, texto) SELECT rowid, %1 FROM cp c").arg(searchedText("c")));
    const QString insertNew =
        QStringLiteral("INSERT INTO cp_busca (rowid, texto) VALUES (new.rowid, %1);").arg(searchedText("new"));
    db.execute(QStringLiteral("CREATE TRIGGER cp_busca_ai AFTER INSERT ON cp BEGIN %1 END").arg(insertNew));
    db.execute(QStringLiteral("CREATE TRIGGER cp_busca_au AFTER UPDATE ON cp BEGIN DELETE FROM cp_busca WHERE rowid "
                              "= old.rowid; %1 END")
                   .arg(insertNew));
    db.execute(u"CREATE TRIGGER cp_busca_ad AFTER DELETE ON cp BEGIN DELETE FROM cp_busca WHERE rowid = old.rowid; END");
    tx.commit();
}

} // namespace

bool prepareCustomerSearches(store::Database &db)
{
    if (db.scalar(u"PRAGMA cache_size").toLongLong() > -kCustomerSearchCacheMiB * 1024)
        db.execute(QStringLiteral("PRAGMA cache_size = -%1").arg(kCustomerSearchCacheMiB * 1024));
    if (!db.tableExists(u"cp"))
        return false;
    if (db.tableExists(u"cp_busca") && triggersPresent(db))
        return true;
    try {
        build(db);
        return true;
    } catch (const store::SqlError &error) {
        qWarning().noquote() << "customer search index not built:" << error.what();
        return false;
    }
}

void forgetCustomerSearchIndex(store::Database &db)
{
    store::Transaction tx(db);
    dropTriggers(db);
    db.execute(u"DROP TABLE IF EXISTS cp_busca");
    tx.commit();
}

QString substringMatch(const QString &text)
{
    if (text.size() < 3)
        return {};
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace fv::customers
