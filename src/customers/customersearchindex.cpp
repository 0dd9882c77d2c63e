#include "customers/customersearchindex.h"

#include "store/database.h"

namespace fv::customers {

namespace {

// The context searches' expression with every field on, over a row of cp.
QString searchedText(const QString &row)
{
    // One NULL operand makes the whole || chain NULL, so the columns after Codigo fall back to an
    // empty string; a customer without a CGF still gets its other columns indexed.
    return QStringLiteral("%1.Codigo||ifnull(%1.CNPJ, '')||ifnull(%1.CGF, '')||ifnull(%1.Nome, '')||"
                          "ifnull(%1.Apelido, '')||ifnull(%1.Cidade, '')")
        .arg(row);
}

const store::SubstringIndex &customerIndex()
{
    static const store::SubstringIndex index{QStringLiteral("cp"),
                                             {QStringLiteral("cp_busca")},
                                             {QStringLiteral("cp_busca_bi"), QStringLiteral("cp_busca_ai"),
                                              QStringLiteral("cp_busca_au"), QStringLiteral("cp_busca_ad")},
                                             kCustomerSearchCacheMiB};
    return index;
}

void build(store::Database &db)
{
    db.execute(u"CREATE VIRTUAL TABLE cp_busca USING fts5(texto, content='', contentless_delete=1, "
               u"tokenize='trigram')");
    db.execute(QStringLiteral("INSERT INTO cp_busca (rowid, texto) SELECT rowid, %1 FROM cp c").arg(searchedText("c")));
    const QString insertNew =
        QStringLiteral("INSERT INTO cp_busca (rowid, texto) VALUES (new.rowid, %1);").arg(searchedText("new"));
    // INSERT OR REPLACE (the incremental load) removes the row it replaces
    // without its delete trigger, so the entry of the row holding the same
    // code goes first. A failed insert rolls this back with it; nothing
    // inserts into cp with OR IGNORE, which would lose the entry.
    db.execute(u"CREATE TRIGGER cp_busca_bi BEFORE INSERT ON cp BEGIN DELETE FROM cp_busca WHERE rowid IN (SELECT "
               u"rowid FROM cp WHERE codigo = new.codigo); END");
    db.execute(QStringLiteral("CREATE TRIGGER cp_busca_ai AFTER INSERT ON cp BEGIN %1 END").arg(insertNew));
    db.execute(QStringLiteral("CREATE TRIGGER cp_busca_au AFTER UPDATE ON cp BEGIN DELETE FROM cp_busca WHERE rowid "
                              "= old.rowid; %1 END")
                   .arg(insertNew));
    db.execute(
        u"CREATE TRIGGER cp_busca_ad AFTER DELETE ON cp BEGIN DELETE FROM cp_busca WHERE rowid = old.rowid; END");
}

} // namespace

bool prepareCustomerSearches(store::Database &db)
{
    return store::prepareSubstringIndex(db, customerIndex(), [&db] { build(db); });
}

void forgetCustomerSearchIndex(store::Database &db)
{
    store::dropSubstringIndex(db, customerIndex());
}

void keepCustomerSearchIndexAcross(store::Database &db, const std::function<void()> &renumbering)
{
    const bool indexed = db.tableExists(customerIndex().tables.constFirst());
    forgetCustomerSearchIndex(db);
    const auto rebuild = [&] {
        if (indexed)
            prepareCustomerSearches(db);
    };
    try {
        renumbering();
    } catch (...) {
        rebuild();
        throw;
    }
    rebuild();
}

} // namespace fv::customers
