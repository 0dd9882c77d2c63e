#include "products/productsearchindex.h"

#include "store/database.h"

namespace fv::products {

namespace {

const store::SubstringIndex &productIndex()
{
    static const store::SubstringIndex index{
        QStringLiteral("produto"),
        {QStringLiteral("produto_busca"), QStringLiteral("produto_busca_codigo")},
        {QStringLiteral("produto_busca_ai"), QStringLiteral("produto_busca_au"), QStringLiteral("produto_busca_ad")},
        kProductSearchCacheMiB};
    return index;
}

// The trigger steps that take a product's entry out, and put one in for `row`
// ("old" or "new"). A REPLACE removes the old row without its delete
// trigger, so adding first takes out whatever the code still has.
QString removeEntry(const QString &row)
{
    return QStringLiteral("DELETE FROM produto_busca WHERE rowid = (SELECT id FROM produto_busca_codigo WHERE codigo "
                          "= %1.codigo); DELETE FROM produto_busca_codigo WHERE codigo = %1.codigo;")
        .arg(row);
}

QString addEntry(const QString &row)
{
    return removeEntry(row) +
           QStringLiteral(" INSERT INTO produto_busca_codigo (codigo) VALUES (%1.codigo); INSERT INTO produto_busca "
                          "(rowid, texto) VALUES ((SELECT id FROM produto_busca_codigo WHERE codigo = %1.codigo), "
                          "%2);")
               .arg(row, searchedText(row));
}

void build(store::Database &db)
{
    db.execute(u"CREATE TABLE produto_busca_codigo (id INTEGER PRIMARY KEY, codigo TEXT NOT NULL UNIQUE)");
    db.execute(u"CREATE VIRTUAL TABLE produto_busca USING fts5(texto, content='', contentless_delete=1, "
               u"tokenize='trigram')");
    db.execute(u"INSERT INTO produto_busca_codigo (codigo) SELECT codigo FROM produto WHERE codigo IS NOT NULL");
    db.execute(QStringLiteral("INSERT INTO produto_busca (rowid, texto) SELECT c.id, %1 FROM produto p JOIN "
                              "produto_busca_codigo c ON c.codigo = p.codigo")
                   .arg(searchedText(QStringLiteral("p"))));
    db.execute(QStringLiteral("CREATE TRIGGER produto_busca_ai AFTER INSERT ON produto BEGIN %1 END")
                   .arg(addEntry(QStringLiteral("new"))));
    db.execute(QStringLiteral("CREATE TRIGGER produto_busca_au AFTER UPDATE ON produto BEGIN %1 %2 END")
                   .arg(removeEntry(QStringLiteral("old")), addEntry(QStringLiteral("new"))));
    db.execute(QStringLiteral("CREATE TRIGGER produto_busca_ad AFTER DELETE ON produto BEGIN %1 END")
                   .arg(removeEntry(QStringLiteral("old"))));
}

} // namespace

bool prepareProductSearches(store::Database &db)
{
    return store::prepareSubstringIndex(db, productIndex(), [&db] { build(db); });
}

void forgetProductSearchIndex(store::Database &db)
{
    store::dropSubstringIndex(db, productIndex());
}

QString searchedText(const QString &alias)
{
    return QStringLiteral("ifnull(%1.Codigo, '')||char(31)||ifnull(%1.Descricao, '')||char(31)||"
                          "ifnull(%1.Referencia, '')||char(31)||ifnull(%1.CodigoFabricante, '')")
        .arg(alias);
}

QString narrowedByIndex(const QString &alias)
{
    // By the row number the description index holds, so the rows not listed
    // are passed over without reading them; the codes turn into row numbers here.
    return QStringLiteral("+%1.rowid in (select pb.rowid from produto pb where pb.codigo in (select c.codigo from "
                          "produto_busca_codigo c where c.id in (select rowid from produto_busca where produto_busca "
                          "match ?)))")
        .arg(alias);
}

} // namespace fv::products
