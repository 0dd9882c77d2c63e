/*
 * Builds the SQL of the customer list, the search dialog and the city choice, and runs a finished
 * statement on a query model. Each builder fills a Lines object with text and bound values and
 * hands both over as a BoundStatement; what the user typed or picked goes in as a bound value,
 * never as SQL text. Placeholders are positional, so values must be bound in the order their
 * question marks appear. Context searches match one text against several joined columns,
 * optionally narrowed by the substring index, while filter and field searches put conditions on
 * single columns.
 */
#include "customers/customersearch.h"

#include "common/dateformats.h"
#include "common/messageservice.h"
#include "customers/customersearchindex.h"
#include "presentation/querymodel.h"
#include "store/database.h"
#include "store/likepattern.h"
#include "store/sqlerror.h"

namespace fv::customers {

using store::likeContaining;
using store::likeEndingWith;
using store::likeStartingWith;

namespace {

const QString kNewLine = QStringLiteral("\n");

// The column lines of the customer list's grid, each its own line.
const QStringList &listColumnLines()
{
    // The last line ends without a comma because optionalColumnsLine, which has to follow
    // directly, begins with one.
    static const QStringList lines = {
        QStringLiteral("SELECT cp.codigo, cp.nome, cp.apelido, cp.cliente, cp.ativo,  "),
        QStringLiteral("cp.TipoPessoa, cp.endereco, cp.logrcomplemento, cp.bairro, cp.cidade, cp.cep, cp.uf,    "),
        QStringLiteral("cp.fone1, cp.fone2, cp.cel, cp.cnpj, cp.cgf, cp.im, cp.email, cp.www, cp.vendedor,      "),
        QStringLiteral("cp.grupo, cp.itinerario, cp.tabela, cp.datacadastro, cp.desconto, cp.tp_cliente,        "),
        QStringLiteral("cp.Categoria, cp.SuspensaoIPI, cp.IsencaoPisCofins, cp.ReterISS,  "),
        QStringLiteral("cp.formapgto, cp.CondicaoPagamento, cp.CodigoPalm, cp.CPSimplesNacional, cp.portador     "),
    };
    return lines;
}

// After the column lines: the grid's two columns cp may lack, blank when it does.
QString optionalColumnsLine(const ListOptionalColumns &optional)
{
    // Both aliases are always selected, so the result has the same columns whether or not cp has
    // them; a lacking one reads "NULL as obrigacaoadm".
    return QStringLiteral(", %1 as obrigacaoadm, %2 as ExibirJurosSugestivos ")
        .arg(optional.obrigacaoAdm ? QStringLiteral("cp.obrigacaoadm") : QStringLiteral("NULL"),
             optional.exibirJurosSugestivos ? QStringLiteral("cp.ExibirJurosSugestivos") : QStringLiteral("NULL"));
}

const QString &dialogColumns()
{
    // The trailing space matters: dialogContextSearch appends "from cp where" straight to this
    // text.
    static const QString columns = QStringLiteral(
        "select codigo, nome, apelido, cnpj, cgf, grupo, vendedor, cidade, uf, cp.fone1, cp.fone2, cp.fax, cp.cel, "
        "cp.email, datacadastro, endereco, bairro, itinerario, Cliente, ativo, tipopessoa, categoria, cp.CodigoPalm, "
        "cp.tp_Cliente , cp.SuspensaoIPI ");
    return columns;
}

// Builds a statement line by line, every line ending in a line break.
class Lines {
public:
    Lines &operator<<(const QString &line)
    {
        m_sql += line;
        m_sql += kNewLine;
        return *this;
    }
    Lines &add(const QStringList &lines)
    {
        for (const QString &line : lines)
            *this << line;
        return *this;
    }
    // Values are matched to the question marks purely by position, so bind in the order the marks
    // enter the text.
    void bind(const QVariant &value) { m_params.append(value); }
    // "(?,?,...)" with one value per item; no item still compares with an
    // empty text, as an empty choice always has.
    QString list(const QStringList &items)
    {
        if (items.isEmpty()) {
            bind(QString());
            return QStringLiteral("(?)");
        }
        // Two items give "(?,?)": the comma is added once the text is longer than its opening
        // parenthesis. The values are bound here, before the caller has appended the returned
        // marks, so nothing else may be bound in between.
        QString marks = QStringLiteral("(");
        for (const QString &item : items) {
            if (marks.size() > 1)
                marks += u',';
            marks += u'?';
            bind(item);
        }
        return marks + u')';
    }
    // Only rows the substring index lists are looked at; the LIKE before still decides.
    void narrowByIndex(const QString &match)
    {
        *this << QStringLiteral("and +cp.rowid in (select rowid from cp_busca where cp_busca match ?) ");
        // This mark comes after the one of the LIKE, so the LIKE's pattern must already be bound
        // when this method is called. In SQLite the unary plus before rowid keeps that term from
        // being used for an index lookup.
        bind(match);
    }
    // Moves the text and the values out, which leaves the builder spent; call it last.
    BoundStatement take() { return {std::move(m_sql), std::move(m_params)}; }

private:
    QString m_sql;
    QVariantList m_params;
};

// Declares the backslash as escape character, so a pattern can carry a literal percent sign or
// underscore as \% or \_. The C++ literal's double backslash is a single one in the SQL.
const QString kLikeBound = QStringLiteral(" like ? ESCAPE '\\'");

QString contextExpression(const ContextFields &fields)
{
    // Joining with || yields NULL as soon as one part is NULL, and LIKE on NULL selects nothing;
    // ifnull therefore turns a blank column into empty text, so that a customer without, say, an
    // Apelido is still found by name.
    QString expression = QStringLiteral("Codigo||");
    if (fields.cnpj)
        expression += QStringLiteral("ifnull(CNPJ, '')||");
    if (fields.cgf)
        expression += QStringLiteral("ifnull(CGF, '')||");
    if (fields.nome)
        expression += QStringLiteral("ifnull(Nome, '')||");
    if (fields.apelido)
        expression += QStringLiteral("ifnull(Apelido, '')||");
    if (fields.cidade)
        expression += QStringLiteral("ifnull(Cidade, '')||");
    // Every part ends in "||", so the last one is cut off. With only nome chosen the result is
    // "Codigo||ifnull(Nome, '')"; with no field chosen it is plain "Codigo".
    expression.chop(2);
    return expression;
}

} // namespace

bool runSearch(presentation::QueryModel &model, store::Database &db, const BoundStatement &statement,
               MessageService &messages)
{
    return presentation::runShown(model, db, statement.sql, statement.params, messages);
}

QString contextHint(const ContextFields &fields)
{
    // Names the columns contextExpression searches, from the same flags and in the same order; a
    // field added there needs its text here too.
    QString hint = QStringLiteral("Digite parte do Codigo, ");
    if (fields.cnpj)
        hint += QStringLiteral("CPF/CNPJ, ");
    if (fields.cgf)
        hint += QStringLiteral("CGF, ");
    if (fields.nome)
        hint += QStringLiteral("Nome, ");
    if (fields.apelido)
        hint += QStringLiteral("Apelido, ");
    if (fields.cidade)
        hint += QStringLiteral("Cidadde ");
    return hint + QStringLiteral("  e tecle ENTER para pesquisar...");
}

ListOptionalColumns listOptionalColumns(store::Database &db)
{
    // Filled by position: the order must follow the members of ListOptionalColumns. The result
    // decides between the column and NULL in optionalColumnsLine.
    return {db.hasColumn(u"cp", u"obrigacaoadm"), db.hasColumn(u"cp", u"ExibirJurosSugestivos")};
}

BoundStatement listContextSearch(const ContextFields &fields, const QString &text, bool indexed,
                                 const ListOptionalColumns &optional)
{
    Lines sql;
    sql.add(listColumnLines());
    sql << optionalColumnsLine(optional);
    sql << QStringLiteral("from cp                                                               ");
    sql << QStringLiteral("where ") + contextExpression(fields) + kLikeBound + QStringLiteral("  ");
    sql.bind(likeContaining(text));
    // The index joins in only when the caller says it is available, all context fields are on and
    // the text yields a match expression. Otherwise the LIKE works alone; the index only narrows
    // the rows and the LIKE condition stays in either case.
    if (const QString match = substringMatch(text); indexed && fields.all() && !match.isEmpty())
        sql.narrowByIndex(match);
    sql << QStringLiteral("order by cp.nome  ");
    return sql.take();
}

FilterGroupsEnabled enabledGroups(TipoCadastro tipo)
{
    switch (tipo) {
    case TipoCadastro::Clientes:
        return {};
    case TipoCadastro::Fornecedores:
        return {false, true, false, false, false};
    case TipoCadastro::Todos:
        break;
    }
    return {false, true, false, false, true};
}

BoundStatement listFilterSearch(const CustomerFilter &filter, const OverdueColumns &columns,
                                const ListOptionalColumns &optional)
{
    // A group that is off for this kind of record is ignored below, whatever choice the filter
    // still holds for it.
    const FilterGroupsEnabled enabled = enabledGroups(filter.tipoCadastro);
    // Kept in a variable because it decides two distant places that belong together: the tables
    // read here and the GROUP BY near the end.
    const bool overdue = enabled.situacaoFinanceira && filter.situacaoFinanceira == SituacaoFinanceira::ApenasEmAtraso;

    Lines sql;
    sql.add(listColumnLines());
    sql << optionalColumnsLine(optional);
    if (overdue) {
        // Starts from the instalments and reaches the customer through the movement. The
        // conditions on atualiza_financeiro and dataPagamento are written only when the caller's
        // column flags allow them. With DATEDIFF counting days as in MySQL, an instalment due
        // yesterday gives -1 and is left out, while one due two days ago gives -2 and is listed.
        sql << QStringLiteral("from movimdupls md") << QStringLiteral("left join movim m on md.xref = m.xref")
            << QStringLiteral("left join cp on m.cp = cp.codigo") << QStringLiteral("where")
            << QStringLiteral("m.tipo = 'S' and m.`status` = 'N' ") +
                   (columns.atualizaFinanceiro ? QStringLiteral("and m.atualiza_financeiro = 'True' ") : QString()) +
                   (columns.dataPagamento ? QStringLiteral("and md.dataPagamento is NULL ") : QString())
            << QStringLiteral("and md.Vencimento < now()") << QStringLiteral("and DATEDIFF(md.Vencimento, NOW()) < -1");
    } else {
        // A condition on the code opens the WHERE, so that every filter below can start with
        // "and", as it can after the overdue branch.
        sql << QStringLiteral("from cp") << QStringLiteral("where cp.codigo is not null ");
    }

    // datacadastro holds 'yyyy-MM-dd' text, so the same text compares as a date does.
    if (filter.dataInicialOn && filter.dataFinalOn) {
        // BETWEEN includes both end dates, in line with the >= and <= of the one-sided cases.
        sql << QStringLiteral("and cp.DataCadastro between ? and ? ");
        sql.bind(toDatabaseDate(filter.dataInicial));
        sql.bind(toDatabaseDate(filter.dataFinal));
    } else if (filter.dataInicialOn) {
        sql << QStringLiteral("and cp.DataCadastro >= ? ");
        sql.bind(toDatabaseDate(filter.dataInicial));
    } else if (filter.dataFinalOn) {
        sql << QStringLiteral("and cp.DataCadastro <= ? ");
        sql.bind(toDatabaseDate(filter.dataFinal));
    }

    // Each list binds its values while its own line is being built, which keeps marks and values
    // in step. Two states and one group give "(?,?)" and later "(?)", with three values following
    // those of the dates.
    if (filter.ufOn)
        sql << QStringLiteral("and cp.uf in ") + sql.list(filter.ufs) + u' ';
    if (filter.ufOn && filter.cidadeOn) // the city list depends on the chosen states
        sql << QStringLiteral("and cp.Cidade in ") + sql.list(filter.cidades) + u' ';
    if (filter.grupoOn)
        sql << QStringLiteral("and cp.grupo in ") + sql.list(filter.grupos) + u' ';
    if (filter.vendedorOn)
        sql << QStringLiteral("and cp.Vendedor in ") + sql.list(filter.vendedores) + u' ';
    if (filter.rotaOn)
        sql << QStringLiteral("and cp.itinerario in ") + sql.list(filter.rotas) + u' ';

    if (filter.tipoCadastro == TipoCadastro::Clientes)
        sql << QStringLiteral("and CP.Cliente = 'True' ");
    else if (filter.tipoCadastro == TipoCadastro::Fornecedores)
        sql << QStringLiteral("and CP.Fornecedor = 'True' ");

    if (enabled.tipoPessoa) {
        switch (filter.tipoPessoa) {
        case TipoPessoa::Juridica:
            sql << QStringLiteral("and CP.TipoPessoa = 'J' ");
            break;
        case TipoPessoa::Fisica:
            sql << QStringLiteral("and CP.TipoPessoa = 'F' ");
            break;
        case TipoPessoa::Outros:
            sql << QStringLiteral("and CP.TipoPessoa = 'O' ");
            break;
        case TipoPessoa::Todos:
            break;
        }
    }
    if (enabled.tipoCliente) {
        if (filter.tipoCliente == TipoCliente::Cliente)
            sql << QStringLiteral("and CP.Categoria = 'C' ");
        else if (filter.tipoCliente == TipoCliente::Agregado)
            sql << QStringLiteral("and CP.Categoria = 'A' ");
    }
    if (enabled.situacao) {
        if (filter.situacao == Situacao::Ativo)
            sql << QStringLiteral("and CP.Ativo = 'True' ");
        else if (filter.situacao == Situacao::Inativo)
            sql << QStringLiteral("and CP.Ativo = 'False' ");
    }
    if (enabled.situacaoTributaria) {
        switch (filter.situacaoTributaria) {
        case SituacaoTributaria::ConsFinal:
            sql << QStringLiteral("and CP.tp_Cliente = 'C' ");
            break;
        case SituacaoTributaria::Revenda:
            sql << QStringLiteral("and CP.tp_Cliente = 'R' ");
            break;
        case SituacaoTributaria::Industria:
            sql << QStringLiteral("and CP.tp_Cliente = 'I' ");
            break;
        case SituacaoTributaria::Todos:
            break;
        }
    }

    // The joins give one row per overdue instalment; grouping by the movement's customer turns
    // three of them into one line of the list. It has to stand after the last condition and before
    // the ORDER BY.
    if (overdue)
        sql << QStringLiteral("GROUP BY m.cp ");
    sql << QStringLiteral("order by cp.nome  ");
    return sql.take();
}

BoundStatement citiesOf(const QStringList &ufs)
{
    Lines sql;
    // The marks come from the same list rule as the filter, so the statement is valid for an empty
    // choice of states too.
    sql << QStringLiteral("Select nome From municipios Where uf in ") + sql.list(ufs) +
               QStringLiteral("  Order By nome");
    return sql.take();
}

BoundStatement dialogContextSearch(const QString &text, bool onlyActive, bool indexed)
{
    // The dialog offers no choice of columns: the defaults of ContextFields decide what is
    // searched.
    const ContextFields everything;
    Lines sql;
    sql << dialogColumns() + QStringLiteral("from cp where  ") + contextExpression(everything) + kLikeBound + u' ';
    sql.bind(likeContaining(text));
    // Must stay after the LIKE's bind and before the "ativo" condition, because narrowByIndex adds
    // its own mark and value together.
    if (const QString match = substringMatch(text); indexed && !match.isEmpty())
        sql.narrowByIndex(match);
    if (onlyActive)
        sql << QStringLiteral("and ativo = 'True' ");
    sql << QStringLiteral(" order by nome");
    return sql.take();
}

QString searchTypeText(SearchType type)
{
    switch (type) {
    case SearchType::Codigo:
        return QStringLiteral("Código");
    case SearchType::Nome:
        return QStringLiteral("Nome");
    case SearchType::Apelido:
        return QStringLiteral("Apelido");
    case SearchType::Cidade:
        return QStringLiteral("Cidade");
    case SearchType::Uf:
        return QStringLiteral("UF");
    case SearchType::Vendedor:
        return QStringLiteral("Vendedor");
    case SearchType::Cnpj:
        return QStringLiteral("CNPJ/CPF");
    case SearchType::Cgf:
        return QStringLiteral("Inscrição Estadual");
    case SearchType::Rota:
        return QStringLiteral("Rota");
    case SearchType::Grupo:
        return QStringLiteral("Grupo");
    case SearchType::ExibirTodos:
        // Leaves the switch for the return below, so every path yields a text; searchCaption is
        // built the same way.
        break;
    }
    return QStringLiteral("Exibir Todos...");
}

QString searchCaption(SearchType type)
{
    switch (type) {
    case SearchType::Codigo:
        return QStringLiteral("[F4] - Pesquisar por: CÓDIGO");
    case SearchType::Nome:
        return QStringLiteral("[F4] - Pesquisar por: NOME/RAZÃO SOCIAL");
    case SearchType::Apelido:
        return QStringLiteral("[F4] - Pesquisar por: APELIDO/NOME FANTASIA");
    case SearchType::Cidade:
        return QStringLiteral("[F4] - Pesquisar por: CIDADE");
    case SearchType::Uf:
        return QStringLiteral("[F4] - Pesquisar por: UF");
    case SearchType::Vendedor:
        return QStringLiteral("[F4] - Pesquisar por: VENDEDOR");
    case SearchType::Cnpj:
        return QStringLiteral("[F4] - Pesquisar por: CNPJ/CPF");
    case SearchType::Cgf:
        return QStringLiteral("[F4] - Pesquisar por: INSCRIÇÃO ESTADUAL");
    case SearchType::Rota:
        return QStringLiteral("[F4] - Pesquisar por: ROTA");
    case SearchType::Grupo:
        return QStringLiteral("[F4] - Pesquisar por: GRUPO");
    case SearchType::ExibirTodos:
        break;
    }
    return QStringLiteral("[F4] - EXIBIR TODOS");
}

BoundStatement dialogFieldSearch(SearchType type, SearchIn in, const QString &text, bool onlyActive)
{
    Lines sql;
    sql << dialogColumns();
    // Apart from ExibirTodos, each case leaves its condition open after the column name, to be
    // completed by the LIKE below. The column names are fixed texts, since a bound value cannot
    // stand for a column.
    switch (type) {
    case SearchType::Codigo:
        sql << QStringLiteral("from cp where codigo       ");
        break;
    case SearchType::Nome:
        sql << QStringLiteral("from cp where Nome         ");
        break;
    case SearchType::Apelido:
        sql << QStringLiteral("from cp where Apelido      ");
        break;
    case SearchType::Cidade:
        sql << QStringLiteral("from cp where Cidade       ");
        break;
    case SearchType::Uf:
        sql << QStringLiteral("from cp where UF           ");
        break;
    case SearchType::Vendedor:
        sql << QStringLiteral("from cp where Vendedor     ");
        break;
    case SearchType::Cnpj:
        sql << QStringLiteral("from cp where CNPJ         ");
        break;
    case SearchType::Cgf:
        sql << QStringLiteral("from cp where CGF          ");
        break;
    case SearchType::Rota:
        sql << QStringLiteral("from cp where Itinerario   ");
        break;
    case SearchType::Grupo:
        sql << QStringLiteral("from cp where Grupo        ");
        break;
    case SearchType::ExibirTodos:
        // A complete condition of its own, so the "and" of the active filter still has something
        // to follow.
        sql << QStringLiteral("from cp where Codigo is not null ");
        break;
    }
    // ExibirTodos has no question mark and so must bind nothing; the typed text and the chosen
    // position are ignored. For the other types exactly one pattern is bound, matching the single
    // mark in kLikeBound.
    if (type != SearchType::ExibirTodos) {
        sql << kLikeBound + u' ';
        switch (in) {
        case SearchIn::Inicio:
            sql.bind(likeStartingWith(text));
            break;
        case SearchIn::Meio:
            sql.bind(likeContaining(text));
            break;
        case SearchIn::Fim:
            sql.bind(likeEndingWith(text));
            break;
        }
    }
    if (onlyActive)
        sql << QStringLiteral(" and ativo = 'True' ");
    sql << QStringLiteral(" Order by nome");
    return sql.take();
}

} // namespace fv::customers
