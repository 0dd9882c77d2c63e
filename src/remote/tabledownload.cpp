/*
 * Builds the MySQL statement that downloads each client table and runs it through the client
 * module. tableStatement() maps a table, an argument and the download context to SQL text without
 * touching the network. The helpers above it supply what several statements share: column lists,
 * the seller's customer scope, the segment filter and the stock totals. getTabela() and
 * getTabelaRows() both start from that statement and differ in the form of the rows they return.
 */
#include "remote/tabledownload.h"

#include "remote/clientmodule.h"

namespace fv::remote {

namespace {

// The columns carry the prefix "cp.", so a statement using them must select from cp under that
// name. The text is built on first use and then shared; the initialisation of a local static is
// thread-safe.
QString customerColumns()
{
    static const QString columns = [] {
        QStringList list;
        for (const char *column :
             {"codigo", "nome", "apelido", "cliente", "ativo", "TipoPessoa", "tipologr", "logradouro", "logrnumero",
              "logrcomplemento", "endereco", "bairro", "municipio", "cidade", "cep", "uf", "fone1", "fone2", "fax",
              "cel", "cnpj", "cgf", "im", "email", "www", "vendedor", "grupo", "itinerario", "tabela", "formapgto",
              "CondicaoPagamento", "limitecredito", "debitopendente", "saldoatual", "datacadastro", "contato",
              "desconto", "tp_cliente", "portador", "Categoria", "SuspensaoIPI", "IsencaoPisCofins", "CodigoPalm",
              "ReterISS", "CliSuframa", "CPSimplesNacional", "CondicaoEspecial", "DHUA"})
            list.append(QStringLiteral("cp.") + QLatin1String(column));
        return list.join(QStringLiteral(", "));
    }();
    return columns;
}

// Built like customerColumns(), but with the prefix "P.", which needs the alias in "FROM produto
// AS P".
QString productColumns()
{
    static const QString columns = [] {
        QStringList list;
        for (const char *column :
             {"codigo", "CodigoPalm", "descricao", "referencia", "codigobarras", "CodigoFabricante", "unidade", "pesoL",
              "pesoB", "ID_Grupo", "grupo", "subgrupo", "gruposubgrupo", "classfiscal", "fabricante", "Categoria",
              "Classe", "ipi", "precoVenda", "precovendaAnterior", "DataUltimoPreco", "desconto", "QtdeEmbalagem",
              "datacadastro", "comissao", "ipi_sobre_icms_st", "tipomater", "DefinicaoBC", "CalculaQtdePorPeso",
              "PesoPorM", "AreaTamLinear", "TipoItem", "iss", "Ativo", "DefinicaoPisCofins", "Produto_Aplicacao",
              "CSTIPIDefault", "UsaMateriaPrimaImportada", "Nro_FCI", "Percent_FCI", "Custo_FCI", "NCM",
              "ControlaMarcaModelo", "DisponivelRemoto", "DHUA"})
            list.append(QStringLiteral("P.") + QLatin1String(column));
        return list.join(QStringLiteral(", "));
    }();
    return columns;
}

// Segment 1 sells manufacturer 152's products, segment 2 manufacturer 151's.
QString segmentFilter(const QString &segments, bool padded)
{
    // The context's text is compared exactly, double quotes included. MySQL reads the
    // double-quoted "152" as a string unless ANSI_QUOTES is on. Statements that add this filter
    // must know the product table as p.
    if (segments == u"\"1\"")
        return QStringLiteral(" AND p.fabricante in (\"152\")");
    if (segments == u"\"2\"")
        return QStringLiteral(" AND p.fabricante in (\"151\")");
    // The order and the single space after the comma matter, since "2", "1" would not match. The
    // padding is blanks before GROUP BY and does not alter the result.
    if (segments == u"\"1\", \"2\"")
        return QStringLiteral(" AND p.fabricante in (\"151\",\"152\")") + (padded ? QStringLiteral("     ") : QString());
    // An empty or unrecognised list adds no condition, so products of every manufacturer pass.
    return {};
}

// "customer scope": the seller's states, the customers released to the sales
// force, the seller's segments. `extra` goes after the release condition.
QString customerScope(const QString &seller, const QString &extra = {})
{
    // %1 occurs twice and takes the same literal. Passing both values in one arg() call replaces
    // them in a single pass, so a "%2" inside the seller's text is not expanded; two chained calls
    // would do that.
    const QString literal = mysqlLiteral(seller);
    return QStringLiteral("WHERE cp.uf IN (Select uf from vendedoruf where vendedor = %1 ) and Disponivel_FV = 'Sim'%2 "
                          "and cp.Codigo in (select Cliente from cpsegmentos where ID_Segmento in ( SELECT ID_Segmento "
                          "from vendedorsegmento where vendedor = %1 ))")
        .arg(literal, extra);
}

// `condition` lands directly before "s.filial", so it must be empty or end with "and ".
QString balances(const QString &condition, const QString &segments)
{
    // Stock is totalled by the first five characters of the code: rows "12345" with 10 and
    // "1234501" with 4 come out as one row "12345" with 14. The subselect does the adding and does
    // not see `condition`, so an update that matches one changed row still brings the full total.
    // The tests on p in the WHERE drop stock rows without a product, despite the left join.
    return QStringLiteral("select left(s.codigo,5)AS Codigo, a.Saldo_atual, a.Saldo_Reservado, a.DHUA from saldos s "
                          "left join produto p on s.codigo = p.codigo left join ( Select sum(Saldo_atual) AS "
                          "Saldo_atual, sum(Saldo_Reservado) as Saldo_Reservado, DHUA, filial, local, codigo from "
                          "saldos where filial = '00' and local = '01' GROUP BY left(codigo,5) ) as A on s.Filial = "
                          "a.Filial and s.Local = a.local and left(s.codigo,5) = left(a.codigo,5) where ")
           + condition
           + QStringLiteral("s.filial = '00' and s.local = '01' AND p.Ativo = 'Sim' AND s.Codigo not like '9%'")
           + segmentFilter(segments, false) + QStringLiteral(" GROUP BY left(s.codigo, 5) ORDER by left(s.codigo, 5)");
}

// Finds price tables in two steps: vendedorcodigos maps the seller to its vendedorexterno codes,
// and tabelaprecosvendedor maps those to table codes. `tail` follows the closing parenthesis with
// no space added.
QString sellerTables(const QString &table, const QString &seller, const QString &tail = {})
{
    return QStringLiteral("Select * from %1 Where Codigo in ( SELECT codigo from tabelaprecosvendedor where vendedor IN "
                          "( SELECT vendedorexterno from vendedorcodigos where Vendedor = %2))%3")
        .arg(table, mysqlLiteral(seller), tail);
}

} // namespace

QString mysqlLiteral(const QString &value)
{
    QString escaped = value;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("''"));
    return u'\'' + escaped + u'\'';
}

// What `argument` means depends on the table: a seller, "seller|stamp", a stamp alone, a
// customer's code or CNPJ, or a whole statement. The shared fragments are prepared for every call,
// though many cases use none of them.
TableStatement tableStatement(Tabela tabela, const QString &argument, const DownloadContext &context)
{
    // Update variants carry "seller|stamp": the seller before the first "|", the stamp after it.
    const qsizetype bar = argument.indexOf(u'|');
    // "017|abc" gives the seller "017" and the stamp "abc". Without a bar the whole argument is
    // the seller and the stamp is empty; further bars stay in the stamp.
    const QString seller = bar < 0 ? argument : argument.left(bar);
    const QString stamp = bar < 0 ? QString() : argument.mid(bar + 1).left(255);
    const QString segments = segmentFilter(context.segmentosVendedor, false);
    const QString scope = customerScope(seller);
    // Starts with " and" because customerScope() inserts it straight after the release condition.
    const QString changed = QStringLiteral(" and cp.DHUA > ") + mysqlLiteral(stamp);
    using T = Tabela;
    // For statements that take neither the argument nor the context.
    auto plain = [](const char *text) { return TableStatement{QString::fromUtf8(text)}; };

    switch (tabela) {
    case T::_EMPRESAS:
        // The one statement here that sets the second member, which getTabela() passes on as the
        // general database flag. Company and branch are fixed in the text.
        return {QStringLiteral("SELECT e.Codigo, e.Empresa, e.apelido, e.filial, e.Endereco, e.Numero, e.Complemento, "
                               "e.Bairro, e.Cidade, e.UF, e.Tel, e.Fax, e.cnpj, e.cgf, e.IM, e.site, e.email, e.cep, "
                               "e.logonfeleft, e.logonfetop FROM empresas AS e Where Codigo = '010' and Filial = '00'"),
                true};
    case T::_CACHE:
        return plain("Select * from ControleCache where DisponivelFV = 'Sim' ");
    case T::_CATEGORIA:
        return plain("Select * from categorias ");
    case T::_CFOP:
        return plain("Select * from cfop where codigo like '5%' or Codigo like '6%' ");
    case T::_CLASSE:
        // The join yields a row per product and GROUP BY reduces them to one per class. The
        // conditions on p remove classes without a matching product, even though the join is a
        // left join.
        return {QStringLiteral("Select c.* from classe c left join produto p on p.classe = c.codigo WHERE "
                               "LENGTH(p.Codigo) = 5 and p.DisponivelRemoto = 'Sim'")
                + segmentFilter(context.segmentosVendedor, true) + QStringLiteral(" GROUP BY p.Classe")};
    case T::_CLASSFISCAL:
        return plain("Select * from classfiscal ");
    case T::_CLIENTE:
        // Looks a customer up by CNPJ alone, without the seller's scope, so it also finds
        // customers outside it.
        return {QStringLiteral("SELECT %1 FROM cp WHERE cp.CNPJ = %2").arg(customerColumns(), mysqlLiteral(argument))};
    case T::_CLIENTES:
        return {QStringLiteral("SELECT %1 FROM cp ").arg(customerColumns()) + scope};
    case T::_CLIENTES_UPDATE:
        // The same scope as the full download, narrowed to customers whose DHUA is later than the
        // stamp.
        return {QStringLiteral("SELECT %1 FROM cp ").arg(customerColumns()) + customerScope(seller, changed)};
    case T::_CLIENTECONTATOS:
        return {QStringLiteral("select * from contatos Where Cliente = ") + mysqlLiteral(argument)};
    case T::_CLIENTESCONTATO:
        // The scope begins with WHERE and so fits directly behind "FROM cp" in the subselect,
        // which the closing parenthesis then ends.
        return {QStringLiteral("select * from contatos Where Cliente IN ( SELECT CODIGO FROM cp ") + scope + QStringLiteral(" )")};
    case T::_CLIENTESCONTATO_UPDATE:
        // The stamp is compared with the customer's DHUA, not the contact's: all contacts of a
        // changed customer are fetched.
        return {QStringLiteral("select * from contatos Where Cliente IN ( SELECT CODIGO FROM cp ") + customerScope(seller, changed)
                + QStringLiteral(" )")};
    case T::_CLIENTESRELACIONAMENTO:
        // The extra condition limits the scope to customers of category "C".
        return {QStringLiteral("SELECT * from relacionamentoCP where cliente in ( SELECT CODIGO FROM cp ")
                + customerScope(seller, QStringLiteral(" and cp.Categoria = \"C\"")) + QStringLiteral(" )")};
    case T::_CLIENTESRELACIONAMENTO_UPDATE:
        // Both extras bring their own leading " and", so they can simply be joined. As with the
        // contacts, the customer's DHUA decides.
        return {QStringLiteral("SELECT * from relacionamentoCP where cliente in ( SELECT CODIGO FROM cp ")
                + customerScope(seller, QStringLiteral(" and cp.Categoria = \"C\"") + changed) + QStringLiteral(" )")};
    case T::_CORRETOR:
        return {QStringLiteral("Select * from corretores where Corretor in ( select corretor from vendedorcodigos where "
                               "vendedor = %1 )")
                    .arg(mysqlLiteral(seller))};
    case T::_CPAGTO:
        return plain("Select * from condicaopagto where ExportaPalm = \"Sim\" ");
    case T::_CPAGTOITENS:
        return plain("Select * from condicaopagtoitens ");
    case T::_CSTICMS:
        return plain("Select * from codigotributario ");
    case T::_CSTIPI:
        return plain("Select * from codigotributarioipi WHERE Tipo_E_S = 'S' ");
    case T::_CSTISS:
        return plain("Select * from codigotributarioiss ");
    case T::_CSTORIGEM:
        return plain("Select * from codigotributarioorigem ");
    case T::_CSTPIS:
        return plain("Select * from codigotributariopiscofins WHERE Tipo_E_S = 'S' ");
    case T::_DEF_BC:
        return plain("Select * from basereduz ");
    case T::_DEF_BC_ITENS:
        // Limited to the states assigned to the seller in vendedoruf, the same list that
        // customerScope() uses.
        return {QStringLiteral("Select * from basereduzitem where UF in ( Select uf from vendedoruf where vendedor = %1 )")
                    .arg(mysqlLiteral(seller))};
    case T::_DEF_BC_ITENS_TIPO:
        return plain("Select * from basereduztipo ");
    case T::_DEF_PISCOFINS:
        return plain("Select * from basepiscofins ");
    case T::_DEF_PISCOFINS_ITENS:
        return plain("Select * from basepiscofins_itens ");
    case T::_DEF_PISCOFINS_TIPO:
        return plain("Select * from basepiscofinstipo ");
    case T::_FABRICANTE:
        return plain("Select * from fabricante WHERE codigo in (\"151\", \"152\") ");
    case T::_FPAGTO:
        return plain("Select * from formapagto ");
    case T::_GRUPOCLIFOR:
        return plain("Select * from grupoclifor ");
    case T::_GRUPOSUBGRUPO:
        // Works like the class statement, with one row for each ID_Grupo that has a matching
        // product.
        return {QStringLiteral("Select gs.* from gruposubgrupo gs left join produto p on p.ID_Grupo = gs.ID_Grupo WHERE "
                               "LENGTH(p.Codigo) = 5 and p.DisponivelRemoto = \"Sim\"")
                + segmentFilter(context.segmentosVendedor, true) + QStringLiteral(" GROUP BY p.ID_Grupo")};
    case T::_LOCAIS:
        return plain("Select * from locais where codigo = \"01\" ");
    case T::_MUNICIPIOS:
        return {QStringLiteral("Select * from municipios Where UF in ( Select uf from vendedoruf where vendedor = %1 )")
                    .arg(mysqlLiteral(seller))};
    case T::_NATRECEITA:
        return plain("Select * from codigonaturezareceita ");
    case T::_OBS:
        return plain("Select * from observacoes ");
    case T::_OCORR:
        return plain("Select * from tipoocorrencia ");
    case T::_PARAMETROS:
        return plain("Select * from parametros where filial = \"00\" ");
    case T::_PARAMETROSEMAIL:
        return plain("Select * from parametros_email ");
    case T::_PORTADOR:
        return plain("Select * from portador ");
    case T::_PRODUTOS:
        // The segment filter starts with " AND" and therefore has to follow the last condition. An
        // empty filter leaves the statement valid.
        return {QStringLiteral("SELECT %1 FROM produto AS P WHERE LENGTH(p.Codigo) = 5 and p.DisponivelRemoto = 'Sim' AND "
                               "p.Ativo = 'Sim'")
                    .arg(productColumns())
                + segments};
    case T::_PRODUTOS_UPDATE:
        // Here the argument is the stamp alone, since products do not depend on a seller. It is
        // used without the split at the bar, but cut to 255 characters like the other stamps.
        return {QStringLiteral("SELECT %1 FROM produto AS P WHERE LENGTH(p.Codigo) = 5 and p.DisponivelRemoto = 'Sim' AND "
                               "p.Ativo = 'Sim'")
                    .arg(productColumns())
                + segments + QStringLiteral(" AND DHUA > ") + mysqlLiteral(argument.left(255)) + u' '};
    case T::_ROTAS:
        // The condition is never true, so the server answers with the columns and no rows.
        return plain("Select r.* FROM Rota r where 1=2  ");
    case T::_ROTASITENS:
        return plain("Select * from rota_itens WHERE 1 = 2");
    case T::_SALDOS:
        // The empty condition selects the full stock; the update below passes one that ends in
        // "and ".
        return {balances({}, context.segmentosVendedor)};
    case T::_SALDOS_UPDATE:
        // The argument is again a bare stamp. It selects which codes are returned, not which rows
        // are added up.
        return {balances(QStringLiteral("s.DHUA > %1 and ").arg(mysqlLiteral(argument.left(255))), context.segmentosVendedor)};
    case T::_SEGMENTO:
        return plain("Select * from segmento ");
    case T::_SITUACAOLCTOPED:
        return plain("Select * from situacaolancamento where situacaoPed = \"Sim\" ");
    case T::_TABELA:
        return {sellerTables(QStringLiteral("tabelaprecos"), seller)};
    case T::_TABELAITENS:
        // Valid without a space before ORDER, because the closing parenthesis already separates
        // the two.
        return {sellerTables(QStringLiteral("tabelaprecositens"), seller, QStringLiteral("ORDER BY ID"))};
    case T::_TABELAVENDEDOR:
        return {QStringLiteral("Select * from tabelaprecosvendedor WHERE Vendedor in ( SELECT vendedorexterno from "
                               "vendedorcodigos where Vendedor = %1)")
                    .arg(mysqlLiteral(seller))};
    case T::_TIPOCLI:
        return plain("Select * from tipocliente ");
    case T::_TIPOFRETE:
        return plain("Select * from tipofrete ");
    case T::_TIPOLCTO:
        return plain("Select * from tipolancamento WHERE Disponivel_KTR_FV = 'Sim' ");
    case T::_TIPOMOV:
        return plain("Select * from tipooperacao WHERE Codigo in ('001', '010')  ");
    case T::_UF:
        return plain("Select * from uf  ");
    case T::_UNIDADE:
        return plain("Select * from unidade ");
    case T::_VENDEDOR:
        // Returns the seller's records under both its external and its internal codes; the one
        // arg() call fills in both places.
        return {QStringLiteral("Select * from vendedor where codigo in ( SELECT VendedorExterno from vendedorCodigos where "
                               "Vendedor = %1 ) or Codigo in ( SELECT VendedorInterno from vendedorCodigos where Vendedor = %1 )")
                    .arg(mysqlLiteral(seller))};
    case T::_VENDEDORACESSO:
        // Uses the login from the context and ignores the argument. Both sides are upper-cased, so
        // the case in which the user typed the login does not matter.
        return {QStringLiteral("Select Codigo, nome, LoginKTR_FV, SenhaKTR_FV, PermiteAcessoKTR_FV, Ativo, SyncObrigatoria "
                               "from vendedor where upper(LoginKTR_FV) = ")
                + mysqlLiteral(context.loginCredencial.toUpper()) + u' '};
    case T::_VENDEDORUFS:
        // In this and the next three cases the seller's code is matched directly, without going
        // through vendedorcodigos for other codes.
        return {QStringLiteral("Select * from vendedorUF where Vendedor = %1 ").arg(mysqlLiteral(seller))};
    case T::_VENDEDORCODIGOS:
        return {QStringLiteral("Select * from vendedorcodigos where Vendedor = %1 ").arg(mysqlLiteral(seller))};
    case T::_VENDEDORSEGMENTO:
        return {QStringLiteral("Select * from vendedorsegmento where Vendedor = %1 ").arg(mysqlLiteral(seller))};
    case T::_VENDEDORCLIENTES:
        return {QStringLiteral("Select * from vendedorclientes where Vendedor = %1 ").arg(mysqlLiteral(seller))};
    case T::_QGERAL:
        // Neither split nor escaped, so the caller has to quote its own values, for instance with
        // mysqlLiteral().
        return {argument}; // a complete statement of the caller's, sent as it is
    default:
        // A table without a case above gives an empty statement, which the two functions below
        // pass on without checking.
        return {};
    }
}

// `maximumRows` goes to the module unchanged and plays no part in the SQL, which has no LIMIT of
// its own.
store::RowSet getTabela(ClientModule &module, Tabela tabela, const QString &argument, const DownloadContext &context,
                        std::optional<qsizetype> maximumRows)
{
    const TableStatement statement = tableStatement(tabela, argument, context);
    return module.getTabela(statement.sql, statement.generalDatabase, maximumRows);
}

// Sends the same statement as getTabela() for the same arguments, but takes no row maximum from
// the caller.
wire::FdTableRows getTabelaRows(ClientModule &module, Tabela tabela, const QString &argument,
                                const DownloadContext &context)
{
    const TableStatement statement = tableStatement(tabela, argument, context);
    return module.getTabelaRows(statement.sql, statement.generalDatabase);
}

} // namespace fv::remote
