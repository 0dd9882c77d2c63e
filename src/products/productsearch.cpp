/*
 * Builds the SQL for the product searches, decides when a search is refused, and fills the filter
 * lists the user picks from. A statement grows in a Lines object: the source gives the columns and
 * joins, the add functions append conditions for what is ticked or typed, and ordered() sorts and
 * hands the result over. Text and bound values grow side by side, so values must be bound in the
 * order their question marks appear. The group values made by groupItems() are the ones the group
 * condition compares with, so both must keep the same "codigo/subgrupo" form.
 */
#include "products/productsearch.h"

#include "common/tabela.h"
#include "lookups/lookupmodule.h"
#include "products/productsearchindex.h"
#include "store/database.h"
#include "store/likepattern.h"

namespace fv::products {

namespace {

// The catalogue's columns: what adding a product to the cart reads, and the grid's.
const QString kCatalogueColumns = QStringLiteral(
    "Select p.codigo, p.codigobarras, p.descricao, p.unidade, p.PesoPorM, p.AreaTamLinear, p.CSTIPIDefault, "
    "p.Percent_FCI, p.UsaMateriaPrimaImportada, p.Custo_FCI, p.pesoL, p.CalculaQtdePorPeso, p.referencia, "
    "p.codigofabricante, s.saldo_reservado, s.saldo_atual, %1, \n"
    "p.ID_Grupo, p.Fabricante, p.desconto, p.precovenda, p.Classe, p.Categoria, p.DefinicaopisCofins, p.IPI, p.ativo, "
    "p.definicaobc, p.NCM, p.Comissao \n");

// The price lookup's columns, in its grid's order.
const QString kLookupColumns = QStringLiteral(
    "select p.codigo, p.codigobarras, p.descricao, p.unidade, p.referencia, p.codigofabricante, s.saldo_reservado, "
    "s.saldo_atual, %1, \n"
    "p.ID_Grupo, p.Fabricante, p.desconto, p.precovenda, p.Classe, p.Categoria, p.DefinicaopisCofins, p.IPI, p.ativo, "
    "p.definicaobc, p.NCM, p.Comissao, p.PesoL \n");

// Balances may arrive as text: both are made real numbers before subtracting.
const QString kSaldoFinal =
    QStringLiteral("cast(s.saldo_atual as real) - cast(s.saldo_reservado as real) as SaldoFinal");

// Each column text holds a single %1, which takes the SaldoFinal expression. In the catalogue a
// product without a balance row has null balances, so its SaldoFinal is null rather than 0.
QString columnsAndFrom(ProductSource source)
{
    if (source == ProductSource::Catalogue)
        return kCatalogueColumns.arg(kSaldoFinal) +
               QStringLiteral("from produto p left join saldos s on p.codigo = s.codigo \n");
    return kLookupColumns.arg(kSaldoFinal) +
           QStringLiteral("from saldos s left join produto p on p.codigo = s.codigo \n");
}

// Builds a statement line by line with its bound values.
class Lines {
public:
    // The where clause is opened here with a condition that is always present, so each later line
    // can simply start with "and". In the price lookup it also drops balances that have no
    // product, since their TipoItem is null.
    explicit Lines(ProductSource source)
    {
        m_sql = columnsAndFrom(source);
        *this << QStringLiteral("where p.TipoItem = 'M' ");
    }
    Lines &operator<<(const QString &line)
    {
        m_sql += line;
        // The line break keeps one condition from running into the next, whatever blanks the
        // pieces carry.
        m_sql += u'\n';
        return *this;
    }
    // Values are matched to question marks by position alone: a bind out of step with the text
    // would put a value in the wrong condition.
    void bind(const QVariant &value) { m_params.append(value); }
    // "(?,?,...)" with one value per item; an empty choice never reaches here
    // (refused first), but still compares with an empty text.
    QString list(const QStringList &items)
    {
        // Two items "A" and "B" give "(?,?)" and append both values to m_params. The values are
        // bound while the caller is still composing its line, which works as long as that line has
        // no other question mark before the list.
        const QStringList values = items.isEmpty() ? QStringList{QString()} : items;
        QStringList marks;
        for (const QString &value : values) {
            marks.append(QStringLiteral("?"));
            bind(value);
        }
        return u'(' + marks.join(u',') + u')';
    }
    // Moves the text and the values out, so the object is spent afterwards.
    BoundStatement take() { return {std::move(m_sql), std::move(m_params)}; }

private:
    QString m_sql;
    QVariantList m_params;
};

// The column test matters because naming a column the table lacks would make the whole statement
// fail, not just match nothing.
void addVenda(Lines &sql, const ProductFilter &filter, const ProductColumns &columns)
{
    if (filter.apenasVenda && columns.exibirMaterialTelaVendas)
        sql << QStringLiteral(" and p.ExibirMaterialTelaVendas = 'Sim' ");
}

void addAtivos(Lines &sql, const ProductFilter &filter)
{
    if (filter.apenasAtivos)
        sql << QStringLiteral(" and p.ativo = 'Sim' ");
}

// Compares saldo_atual by itself, without taking off what is reserved: 5 in balance with 5
// reserved passes, though SaldoFinal is 0. In the catalogue it also drops products without a
// balance row, as a null is not greater than 0.
void addSaldoPositivo(Lines &sql, const ProductFilter &filter)
{
    if (filter.apenasSaldoPositivo)
        sql << QStringLiteral("and s.saldo_atual > 0 ");
}

// The typed text in any of the four columns. They are joined with a
// separator nobody can type, so a match never spans two of them.
void addContext(Lines &sql, const QString &text, bool indexed)
{
    // The doubled backslash is C++ spelling; SQL sees one. It must be the same escape character
    // that likeContaining() puts before a literal "%" or "_".
    sql << QStringLiteral("and ") + searchedText(QStringLiteral("p")) + QStringLiteral(" like ? ESCAPE '\\' ");
    sql.bind(store::likeContaining(text));
    // Only rows the index lists are looked at; the LIKE before still decides.
    if (const QString match = substringMatch(text); indexed && !match.isEmpty()) {
        // Skipped when the index is not ready or substringMatch() gives nothing to look for; the
        // LIKE then does the work alone. This value is bound after the LIKE's, as its line comes
        // second.
        sql << QStringLiteral("and ") + narrowedByIndex(QStringLiteral("p")) + u' ';
        sql.bind(match);
    }
}

// Items within one list are alternatives, while the lists restrict each other: groups "3/12" and
// "3/14" with class "A" find class A products of either group. The caller supplies the group
// expression because the two sources write it differently.
void addLists(Lines &sql, const ProductFilter &filter, const QString &groupExpression)
{
    if (filter.grupoOn)
        sql << QStringLiteral(" and ") + groupExpression + QStringLiteral(" in ") + sql.list(filter.grupos) + u' ';
    if (filter.fabricanteOn)
        sql << QStringLiteral(" and p.fabricante in ") + sql.list(filter.fabricantes) + u' ';
    if (filter.classeOn)
        sql << QStringLiteral("and p.Classe in ") + sql.list(filter.classes) + u' ';
    if (filter.categoriaOn)
        sql << QStringLiteral("and p.Categoria in ") + sql.list(filter.categorias) + u' ';
}

// Must come last: nothing can be added after the sort, and the statement leaves the builder here.
BoundStatement ordered(Lines &sql)
{
    sql << QStringLiteral(" order by p.descricao ");
    return sql.take();
}

} // namespace

ProductColumns productColumnsOf(store::Database &db)
{
    ProductColumns columns;
    columns.exibirMaterialTelaVendas = db.hasColumn(u"produto", u"exibirmaterialtelavendas");
    return columns;
}

std::optional<SearchRefusal> contextRefusal(const QString &text)
{
    // Trimming serves this test only. The empty second member names no list, which sends the user
    // back to the search text.
    if (text.trimmed().isEmpty())
        return SearchRefusal{QStringLiteral("Preencha o campo \"Pesquisa por\" e pressione ENTER para continuar."), {}};
    return std::nullopt;
}

std::optional<SearchRefusal> filterRefusal(const ProductFilter &filter)
{
    // The order of the rows decides which refusal is given: with group and class both ticked and
    // empty, the user is told about "Grupo/SubGrupo" first.
    const struct {
        bool unchosen;
        const char *name;
        FilterList list;
    } lists[] = {
        {filter.grupoOn && filter.grupos.isEmpty(), "Grupo/SubGrupo", FilterList::Grupo},
        {filter.fabricanteOn && filter.fabricantes.isEmpty(), "Fabricante", FilterList::Fabricante},
        {filter.classeOn && filter.classes.isEmpty(), "Classe", FilterList::Classe},
        {filter.categoriaOn && filter.categorias.isEmpty(), "Categoria", FilterList::Categoria},
    };
    for (const auto &list : lists)
        if (list.unchosen)
            return SearchRefusal{
                // The names are read as Latin-1, which suits these plain ASCII ones; an accented
                // name in UTF-8 source would come out garbled.
                QStringLiteral("Preencha o campo %1 corretamente ou desmarque o filtro.").arg(QLatin1String(list.name)),
                list.list};
    return std::nullopt;
}

QString emptyResultText()
{
    return QStringLiteral("Sua consulta não retornou nenhum registro...");
}

BoundStatement contextSearch(ProductSource source, const ProductFilter &filter, const QString &text,
                             const ProductColumns &columns, bool indexed)
{
    Lines sql(source);
    // Both branches add the same conditions in a different order. They are all joined by "and",
    // and addContext() alone binds values, so the order changes neither the rows nor the
    // parameters.
    if (source == ProductSource::Catalogue) {
        addVenda(sql, filter, columns);
        addAtivos(sql, filter);
        addSaldoPositivo(sql, filter);
        addContext(sql, text, indexed);
    } else {
        addContext(sql, text, indexed);
        addVenda(sql, filter, columns);
        addAtivos(sql, filter);
        addSaldoPositivo(sql, filter);
    }
    return ordered(sql);
}

// Values are bound by addLists() alone, in the order group, manufacturer, class, category. With
// nothing ticked the statement has no parameters and lists all materials of the source.
BoundStatement filterSearch(ProductSource source, const ProductFilter &filter, const ProductColumns &columns)
{
    Lines sql(source);
    if (source == ProductSource::Catalogue) {
        addVenda(sql, filter, columns);
        addAtivos(sql, filter);
        addSaldoPositivo(sql, filter);
        addLists(sql, filter, QStringLiteral("p.grupo||'/'||p.subgrupo"));
    } else {
        // "Apenas destinados a Venda" is not the lookup's filter search's.
        addAtivos(sql, filter);
        addLists(sql, filter, QStringLiteral("concat(p.grupo,'/',p.subgrupo)"));
        addSaldoPositivo(sql, filter);
    }
    return ordered(sql);
}

QList<FilterItem> groupItems(const lookups::LookupModel *model)
{
    QList<FilterItem> items;
    if (!model)
        return items;
    const store::RowSet &rows = model->rows();
    // A missing model or missing key columns give an empty list instead of entries with half a
    // value.
    if (rows.columns().indexOf(u"codigo") < 0 || rows.columns().indexOf(u"subgrupo") < 0)
        return items;
    for (int row = 0; row < rows.size(); ++row) {
        // A row with codigo 3, subgrupo 12 and descricao "PARAFUSOS" gives the value "3/12" and
        // the text "PARAFUSOS - 3/12".
        const QString value = rows.value(row, u"codigo").toString() + u'/' + rows.value(row, u"subgrupo").toString();
        items.append({value, rows.value(row, u"descricao").toString() + QStringLiteral(" - ") + value});
    }
    return items;
}

// Returns a reference into this object, valid while it lives. Categoria leaves the switch to reach
// the last return, so that every path returns a list.
const QList<FilterItem> &FilterLists::of(FilterList list) const
{
    switch (list) {
    case FilterList::Grupo:
        return grupos;
    case FilterList::Fabricante:
        return fabricantes;
    case FilterList::Classe:
        return classes;
    case FilterList::Categoria:
        break;
    }
    return categorias;
}

FilterLists openProductLookups(lookups::LookupModule &module)
{
    // All six are opened before any model is read below; the last two fill no list here.
    for (Tabela member : {Tabela::_GRUPOSUBGRUPO, Tabela::_FABRICANTE, Tabela::_CLASSE, Tabela::_CATEGORIA,
                          Tabela::_DEF_BC, Tabela::_DEF_PISCOFINS})
        module.open(member);
    // The order must follow the members of FilterLists: all four have the same type, so a swap
    // would compile and show, say, classes under manufacturers.
    return {groupItems(module.model(Tabela::_GRUPOSUBGRUPO)),
            lookups::choicesOf(module.model(Tabela::_FABRICANTE), u"-"),
            lookups::choicesOf(module.model(Tabela::_CLASSE), u"-"),
            lookups::choicesOf(module.model(Tabela::_CATEGORIA), u"-")};
}

} // namespace fv::products
