// The customer searches bind every typed value. For harmless texts they must
// find exactly what the same statement finds with the values typed into its
// text, which is how the searches were always written; for an apostrophe, "%",
// "_" or "\" they search the text literally instead of failing or matching more.
#include "customers/customersearch.h"
#include "store/database.h"
#include "store/likepattern.h"
#include "store/sqlerror.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace fv;
using namespace fv::customers;

namespace {

// The members stand in the order of the values in each kCustomers row, and a null pointer means
// SQL NULL, which is not the same as an empty text. Adding a member means extending the rows, the
// column list and the bound values in SetUp together.
struct Customer {
    const char *codigo, *nome, *apelido, *cliente, *fornecedor, *ativo, *tipoPessoa, *cnpj, *cgf, *cidade, *uf,
        *vendedor, *grupo, *itinerario, *datacadastro, *tpCliente, *categoria;
};

// Each row stands for a case: a field alone holding "ana", NULLs, both kinds
// of party, every category, tax situation, person type, and the characters
// that are wildcards in a LIKE pattern.
const Customer kCustomers[] = {
    {"0000000001", "ANA MARIA SILVA", "MERCEARIA BOA VISTA", "True", "False", "True", "F", "123.456.789-09", "2001234",
     "FORTALEZA", "CE", "001", "G01", "R01", "2024-01-15", "C", "C"},
    {"0000000002", "COMERCIAL SANTOS LTDA", "SANTANA", "True", "False", "True", "J", "12.345.678/0001-95",
     "06.123.456-7", "TERESINA", "PI", "002", "G02", "R02", "2024-03-01", "R", "C"},
    {"BANANA0003", "PEDRO ALVES", "PEDRINHO", "True", "False", "True", "F", "529.982.247-25", "3004567", "CRATO", "CE",
     "001", "G01", "R01", "2023-12-31", "C", "A"},
    {"0000000004", "FORNECEDORA ALFA", "ALFA", "False", "True", "True", "J", "11.222.333/0001-81", "18.100.200-3",
     "RECIFE", "PE", "003", "G03", "R03", "2022-06-10", "I", "C"},
    {"0000000005", "D'AVILA MATERIAIS", "DAVILA", "True", "False", "True", "J", "11.444.777/0001-61", "06.999.888-1",
     "JUAZEIRO DO NORTE", "CE", "002", "G02", "R02", "2024-03-31", "R", "C"},
    {"0000000006", "LOJA 50%OFF", "LOJA_1", "True", "False", "False", "O", nullptr, nullptr, "SANTANA DO IPANEMA", "AL",
     "003", "G03", "R03", "2024-02-29", "I", "C"},
    {"0000000007", "LOJA 500 OFF", "LOJAX1", "True", "True", "True", "J", "22.333.444/0001-05", "CGF ANA", "PARNAIBA",
     "PI", "001", "G01", "R02", "2021-01-01", "R", "A"},
    {"0000000008", "MARIANA COSTA", nullptr, "True", "False", "False", "F", "111.444.777-35", nullptr, nullptr, nullptr,
     "002", "G01", "R01", "2024-04-01", "C", "C"},
    {"0000000009", "CASA\\BELA", "CASA BELA", "False", "False", "True", "O", "", "", "TERESINA", "PI", "003", "G02",
     "R03", "2020-05-05", "C", "C"},
    {"0000000010", "ZULMIRA ANAGRAMAS", "ZU", "True", "False", "True", "F", "987.654.321-00", "ANA-1", "FORTALEZA",
     "CE", "001", "G03", "R01", "2024-01-15", "I", "A"},
};

// GoogleTest builds a new fixture object for each test and runs SetUp on it, so rows or columns
// added by one test are not counted on by another.
class CustomerSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // movim and movimdupls start empty; the search for overdue customers joins them, and the
        // test for it fills them itself.
        db = home.createDatabaseWithTables({"cp", "municipios", "movim", "movimdupls"});
        for (const Customer &c : kCustomers) {
            // A null pointer becomes an invalid QVariant, bound as NULL, while "" stays an empty
            // text. Customer 8 relies on the first for its missing city, customer 9 on the second
            // for its document.
            auto text = [](const char *value) { return value ? QVariant(QString::fromUtf8(value)) : QVariant(); };
            // The seventeen values are bound by position, so their order must follow the column
            // list exactly.
            db->execute(u"INSERT INTO cp (codigo, nome, apelido, cliente, Fornecedor, ativo, TipoPessoa, cnpj, cgf, "
                        u"cidade, uf, vendedor, grupo, itinerario, datacadastro, tp_cliente, Categoria) "
                        u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        {text(c.codigo), text(c.nome), text(c.apelido), text(c.cliente), text(c.fornecedor),
                         text(c.ativo), text(c.tipoPessoa), text(c.cnpj), text(c.cgf), text(c.cidade), text(c.uf),
                         text(c.vendedor), text(c.grupo), text(c.itinerario), text(c.datacadastro), text(c.tpCliente),
                         text(c.categoria)});
        }
        // RECIFE lies outside CE and PI, which lets the city test show that other states are left
        // out. CRATO comes after FORTALEZA here, so the sorting shows too.
        db->execute(u"INSERT INTO municipios (IBGE, Nome, UF) VALUES ('2304400', 'FORTALEZA', 'CE'), "
                    u"('2303709', 'CRATO', 'CE'), ('2207702', 'PARNAIBA', 'PI'), ('2211001', 'TERESINA', 'PI'), "
                    u"('2611606', 'RECIFE', 'PE')");
    }

    // The codes a statement returns, in its order.
    QStringList codes(const QString &sql, const QVariantList &params = {})
    {
        // A statement the database rejects throws store::SqlError from here, which one test
        // expects.
        const store::RowSet rows = db->query(sql, params);
        QStringList found;
        // Rows keep the order of the statement, so comparing two lists checks the sorting as well
        // as the matches. The names in the fixture all differ, so sorting by name leaves no ties.
        for (int i = 0; i < rows.size(); ++i)
            found.append(rows.value(i, QStringLiteral("codigo")).toString());
        return found;
    }
    QStringList codes(const BoundStatement &statement) { return codes(statement.sql, statement.params); }

    // home comes before db because members are destroyed in reverse order, and the database must
    // be closed before its home goes away.
    test::TestHome home;
    std::unique_ptr<store::Database> db;
};

// The statements with the values typed into the text, as the screens always built them.
const QString kListColumns =
    QStringLiteral("SELECT cp.codigo, cp.nome, cp.apelido, cp.cliente, cp.ativo,  \n"
                   "cp.TipoPessoa, cp.endereco, cp.logrcomplemento, cp.bairro, cp.cidade, cp.cep, cp.uf,    \n"
                   "cp.fone1, cp.fone2, cp.cel, cp.cnpj, cp.cgf, cp.im, cp.email, cp.www, cp.vendedor,      \n"
                   "cp.grupo, cp.itinerario, cp.tabela, cp.datacadastro, cp.desconto, cp.tp_cliente,        \n"
                   "cp.Categoria, cp.SuspensaoIPI, cp.IsencaoPisCofins, cp.ReterISS,  \n"
                   "cp.formapgto, cp.CondicaoPagamento, cp.CodigoPalm, cp.CPSimplesNacional, cp.portador     \n");

// Some columns carry the cp. prefix, so the table must stay reachable under that name. The
// trailing space lets "from" follow directly.
const QString kDialogColumns = QStringLiteral(
    "select codigo, nome, apelido, cnpj, cgf, grupo, vendedor, cidade, uf, cp.fone1, cp.fone2, cp.fax, cp.cel, "
    "cp.email, datacadastro, endereco, bairro, itinerario, Cliente, ativo, tipopessoa, categoria, cp.CodigoPalm, "
    "cp.tp_Cliente , cp.SuspensaoIPI ");

// Joins the chosen columns into one text to search. ifnull is needed because joining NULL with ||
// gives NULL, and customer 8, without nickname, registration or city, would then never match.
// Column order matters: a pattern can match across the border of two fields, so another order
// could find other rows.
QString typedExpression(const ContextFields &f)
{
    QString e = "Codigo||";
    if (f.cnpj)
        e += "ifnull(CNPJ, '')||";
    if (f.cgf)
        e += "ifnull(CGF, '')||";
    if (f.nome)
        e += "ifnull(Nome, '')||";
    if (f.apelido)
        e += "ifnull(Apelido, '')||";
    if (f.cidade)
        e += "ifnull(Cidade, '')||";
    // Each part ends in "||", so the last two characters must go. Codigo is always there, so with
    // no field chosen "Codigo" remains.
    e.chop(2);
    return e;
}

QString typedListContext(const ContextFields &f, const QString &text)
{
    // The text goes in unescaped: "%" and "_" act as wildcards and an apostrophe ends the literal.
    // An empty text gives '%%', which matches each row.
    return kListColumns + "from cp\nwhere " + typedExpression(f) + " like '%" + text + "%'  \norder by cp.nome  \n";
}

QString quotedList(const QStringList &items)
{
    // {"CE", "PI"} becomes ('CE','PI'). An empty list becomes (''), still valid SQL, which matches
    // only an empty text.
    return "('" + items.join("','") + "')";
}

// Builds the reference statement for a filter: the source of the rows first, then one "and" clause
// per active choice, and last the grouping and sorting. The clauses only narrow the result, so an
// unset choice simply adds nothing.
QString typedFilter(const CustomerFilter &f)
{
    // The kind of record decides which radio groups count; a choice in a disabled group is ignored
    // below, even when it is set.
    const FilterGroupsEnabled on = enabledGroups(f.tipoCadastro);
    const bool overdue = on.situacaoFinanceira && f.situacaoFinanceira == SituacaoFinanceira::ApenasEmAtraso;
    QString s = kListColumns;
    // The overdue search starts from installments and reaches the customer through the order, so
    // one customer can appear once per open installment. DATEDIFF must be below -1: due yesterday
    // gives -1 and is left out, due 30 days ago gives -30 and is kept. The other branch starts
    // with a condition on codigo so that each later clause can begin with "and".
    if (overdue)
        s += "from movimdupls md\nleft join movim m on md.xref = m.xref\nleft join cp on m.cp = cp.codigo\nwhere\n"
             "m.tipo = 'S' and m.`status` = 'N' and m.atualiza_financeiro = 'True' and md.dataPagamento is NULL \n"
             "and md.Vencimento < now()\nand DATEDIFF(md.Vencimento, NOW()) < -1\n";
    else
        s += "from cp\nwhere cp.codigo is not null \n";
    // Year-first dates sort the same as text and as dates, which the comparisons with the stored
    // texts depend on.
    const QString d1 = "'" + f.dataInicial.toString("yyyy-MM-dd") + "'";
    const QString d2 = "'" + f.dataFinal.toString("yyyy-MM-dd") + "'";
    // Both ends are included: from 2024-01-15 to 2024-03-01 still finds customers registered on
    // either day.
    if (f.dataInicialOn && f.dataFinalOn)
        s += "and cp.DataCadastro between " + d1 + " and " + d2 + " \n";
    else if (f.dataInicialOn)
        s += "and cp.DataCadastro >= " + d1 + " \n";
    else if (f.dataFinalOn)
        s += "and cp.DataCadastro <= " + d2 + " \n";
    if (f.ufOn)
        s += "and cp.uf in " + quotedList(f.ufs) + " \n";
    // Cities count only together with states; a city list alone is ignored.
    if (f.ufOn && f.cidadeOn)
        s += "and cp.Cidade in " + quotedList(f.cidades) + " \n";
    if (f.grupoOn)
        s += "and cp.grupo in " + quotedList(f.grupos) + " \n";
    if (f.vendedorOn)
        s += "and cp.Vendedor in " + quotedList(f.vendedores) + " \n";
    if (f.rotaOn)
        s += "and cp.itinerario in " + quotedList(f.rotas) + " \n";
    if (f.tipoCadastro == TipoCadastro::Clientes)
        s += "and CP.Cliente = 'True' \n";
    if (f.tipoCadastro == TipoCadastro::Fornecedores)
        s += "and CP.Fornecedor = 'True' \n";
    const char *pessoa[] = {"J", "F", "O"};
    if (on.tipoPessoa && f.tipoPessoa != TipoPessoa::Todos)
        s += QString("and CP.TipoPessoa = '%1' \n").arg(pessoa[int(f.tipoPessoa)]);
    const char *categoria[] = {"C", "A"};
    if (on.tipoCliente && f.tipoCliente != TipoCliente::Todos)
        s += QString("and CP.Categoria = '%1' \n").arg(categoria[int(f.tipoCliente)]);
    const char *ativo[] = {"True", "False"};
    if (on.situacao && f.situacao != Situacao::Todos)
        s += QString("and CP.Ativo = '%1' \n").arg(ativo[int(f.situacao)]);
    const char *tributaria[] = {"C", "R", "I"};
    if (on.situacaoTributaria && f.situacaoTributaria != SituacaoTributaria::Todos)
        s += QString("and CP.tp_Cliente = '%1' \n").arg(tributaria[int(f.situacaoTributaria)]);
    // Folds the installments of one customer into a single row. It has to stand after the last
    // condition and before the sorting.
    if (overdue)
        s += "GROUP BY m.cp \n";
    return s + "order by cp.nome  \n";
}

// The dialog offers no choice of fields, so the default ContextFields, with all five chosen, is
// used. The parentheses around the conditional are needed because + binds more tightly than ?:.
QString typedDialogContext(const QString &text, bool onlyActive)
{
    return kDialogColumns + "from cp where  " + typedExpression({}) + " like '%" + text + "%' \n" +
           (onlyActive ? "and ativo = 'True' \n" : "") + " order by nome";
}

// Reference for the dialog's search in one column, where the text may have to stand at the start,
// anywhere or at the end.
QString typedDialogField(SearchType type, SearchIn in, const QString &text, bool onlyActive)
{
    // Indexed by SearchType, so the order must follow the enum. The last entry is a whole
    // condition rather than a column name, which is why no "like" may come after it.
    const char *from[] = {"codigo       ", "Nome         ", "Apelido      ",      "Cidade       ",
                          "UF           ", "Vendedor     ", "CNPJ         ",      "CGF          ",
                          "Itinerario   ", "Grupo        ", "Codigo is not null "};
    QString s = kDialogColumns + "\nfrom cp where " + from[int(type)] + "\n";
    // Showing everything ignores the text and its position; only the active flag can still narrow
    // the rows.
    if (type != SearchType::ExibirTodos) {
        if (in == SearchIn::Inicio)
            s += " like '" + text + "%' \n";
        else if (in == SearchIn::Meio)
            s += " like '%" + text + "%' \n";
        else
            s += " like '%" + text + "' \n";
    }
    if (onlyActive)
        s += " and ativo = 'True' \n";
    return s + " Order by nome";
}

// Turns a number from 0 to 31 into one combination of fields, in member order: CNPJ, CGF, name,
// nickname, city. For example 5 is 1 + 4, which chooses CNPJ and name.
ContextFields fieldsFrom(int bits)
{
    return {bool(bits & 1), bool(bits & 2), bool(bits & 4), bool(bits & 8), bool(bits & 16)};
}

// None of these holds an apostrophe, "%", "_" or "\", so typed and bound statements must agree on
// them. The empty text, which matches each row, and one that matches nothing cover both extremes.
const QStringList kHarmlessTexts = {"ana",     "ANA",     "",   "0001", "123.456", "06.",
                                    "SANTANA", "IPANEMA", "ZU", "CE",   "alfa",    "nothing at all"};

} // namespace

TEST_F(CustomerSearch, ContextSearchFindsTheTextInTheChosenFieldsOnly)
{
    // "ana" sits in a code, a name, a nickname, a city and a state registration.
    EXPECT_EQ(codes(listContextSearch({}, "ana")), (QStringList{"0000000001", "0000000002", "0000000006", "0000000007",
                                                                "0000000008", "BANANA0003", "0000000010"}));
    // With only CNPJ and CGF chosen, customers 7 and 10 match through their registration and
    // BANANA0003 through its code, which is searched whatever is chosen.
    EXPECT_EQ(codes(listContextSearch({true, true, false, false, false}, "ana")),
              (QStringList{"0000000007", "BANANA0003", "0000000010"}));
    EXPECT_EQ(codes(listContextSearch({false, false, false, false, false}, "ana")), QStringList{"BANANA0003"});

    // 32 combinations with 12 texts make 384 comparisons, so a wrong column or a missing ifnull
    // shows up under the combination printed with the failure.
    for (int bits = 0; bits < 32; ++bits) {
        const ContextFields fields = fieldsFrom(bits);
        for (const QString &text : kHarmlessTexts)
            EXPECT_EQ(codes(listContextSearch(fields, text)), codes(typedListContext(fields, text)))
                << "fields " << bits << " text " << text.toStdString();
    }
}

TEST_F(CustomerSearch, TypedWildcardsAndQuotesAreSearchedLiterally)
{
    struct Case {
        QString text;
        QStringList expected;
    };
    // Each expected list names the rows that hold the characters themselves. The last text would
    // end the literal and add a statement if it were pasted into the SQL; bound, it is merely a
    // text that no customer contains.
    const Case cases[] = {
        {"D'AVILA", {"0000000005"}},  {"'", {"0000000005"}}, {"50%O", {"0000000006"}}, // as a wildcard it also finds
                                                                                       // "500 OFF"
        {"A_1", {"0000000006"}}, // as a wildcard it also finds "LOJAX1"
        {"A\\B", {"0000000009"}},     {"%", {"0000000006"}}, {"_", {"0000000006"}},    {"\\", {"0000000009"}},
        {"'; drop table cp; --", {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(codes(listContextSearch({}, c.text)), c.expected) << c.text.toStdString();
        EXPECT_EQ(codes(dialogContextSearch(c.text, false)), c.expected) << c.text.toStdString();
    }
    // These show that the typed form really differs. Customer 2 matches "50%O" because its CNPJ
    // ends in 5 and its CGF begins with 0, followed later by an O; customer 10 matches "A_1"
    // through "ANA-1".
    EXPECT_EQ(codes(typedListContext({}, "50%O")), (QStringList{"0000000002", "0000000006", "0000000007"}));
    EXPECT_EQ(codes(typedListContext({}, "A_1")), (QStringList{"0000000006", "0000000007", "0000000010"}));
    EXPECT_THROW(codes(typedListContext({}, "D'AVILA")), store::SqlError);

    // The three positions build their patterns differently, so each is tried with a special
    // character of its own.
    EXPECT_EQ(codes(dialogFieldSearch(SearchType::Nome, SearchIn::Inicio, "D'A", false)), QStringList{"0000000005"});
    EXPECT_EQ(codes(dialogFieldSearch(SearchType::Nome, SearchIn::Fim, "50%OFF", false)), QStringList{"0000000006"});
    EXPECT_EQ(codes(dialogFieldSearch(SearchType::Apelido, SearchIn::Meio, "_", false)), QStringList{"0000000006"});
    // Counts the rows after the searches above, to show that none of the texts changed the table.
    EXPECT_EQ(db->scalar(u"SELECT count(*) FROM cp").toInt(), int(std::size(kCustomers)));
}

TEST(LikePatterns, EscapeTheWildcardsAndTheEscape)
{
    // A backslash goes before "%", "_" and the backslash itself, while the apostrophe stays as it
    // is because the pattern is bound. Only the outer "%" signs remain wildcards: "50%" becomes
    // 50\%%, a literal percent sign followed by the wildcard.
    EXPECT_EQ(store::likeContaining("a%b_c\\d'e"), "%a\\%b\\_c\\\\d'e%");
    EXPECT_EQ(store::likeStartingWith("50%"), "50\\%%");
    EXPECT_EQ(store::likeEndingWith("_x"), "%\\_x");
}

TEST(ContextHint, NamesTheChosenFields)
{
    // The code is named in both hints because it is always searched. The text is compared exactly,
    // with its run of spaces and the comma that stays after Apelido when no city follows.
    EXPECT_EQ(contextHint({}), "Digite parte do Codigo, CPF/CNPJ, CGF, Nome, Apelido, Cidadde   e tecle ENTER para "
                               "pesquisar...");
    EXPECT_EQ(contextHint({false, true, false, true, false}),
              "Digite parte do Codigo, CGF, Apelido,   e tecle ENTER para pesquisar...");
}

TEST_F(CustomerSearch, FilterListsBindOneValuePerChoice)
{
    CustomerFilter filter;
    // These two are set so as not to narrow the result; the other choices keep their defaults,
    // which drop no row, as the full count at the end shows.
    filter.tipoCadastro = TipoCadastro::Todos;
    filter.tipoPessoa = TipoPessoa::Todos;
    filter.ufOn = true;
    filter.ufs = {"CE", "PI"};
    const BoundStatement statement = listFilterSearch(filter);
    // One placeholder per state, with the values in the same order. A list that grows must add to
    // both, or the binding no longer fits the statement.
    EXPECT_TRUE(statement.sql.contains("and cp.uf in (?,?) \n")) << statement.sql.toStdString();
    EXPECT_EQ(statement.params, (QVariantList{"CE", "PI"}));
    EXPECT_EQ(codes(statement), (QStringList{"0000000001", "0000000009", "0000000002", "0000000005", "0000000007",
                                             "BANANA0003", "0000000010"}));

    // Without "UF" the city list adds nothing.
    filter.ufOn = false;
    // The list is filled and switched on, so only the missing state switch can keep it out of the
    // statement.
    filter.cidadeOn = true;
    filter.cidades = {"CRATO"};
    EXPECT_FALSE(listFilterSearch(filter).sql.contains("Cidade in"));
    EXPECT_EQ(codes(listFilterSearch(filter)).size(), int(std::size(kCustomers)));
}

TEST_F(CustomerSearch, FilterSearchFindsWhatTheTypedStatementFinds)
{
    // The overdue search reads two columns the local order tables do not carry yet.
    db->execute(u"ALTER TABLE movim ADD COLUMN atualiza_financeiro VARCHAR(5)");
    db->execute(u"ALTER TABLE movimdupls ADD COLUMN dataPagamento VARCHAR(10)");
    // Due dates are counted from today because the statement compares them with now(); fixed dates
    // would change the result as time passes.
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    const QString longAgo = QDate::currentDate().addDays(-30).toString("yyyy-MM-dd");
    const QString yesterday = QDate::currentDate().addDays(-1).toString("yyyy-MM-dd");
    struct Order {
        const char *xref, *cp, *tipo, *status, *atualiza;
    };
    // Order 1 is the one that should count. Order 3 has another type, order 5 another status and
    // order 6 is not marked for the financial update; orders 2 and 4 are decided by their
    // installments.
    for (const Order &o :
         {Order{"00000001", "0000000001", "S", "N", "True"}, Order{"00000002", "0000000002", "S", "N", "True"},
          Order{"00000003", "0000000005", "E", "N", "True"}, Order{"00000004", "0000000008", "S", "N", "True"},
          Order{"00000005", "0000000010", "S", "C", "True"}, Order{"00000006", "BANANA0003", "S", "N", "False"}})
        db->execute(u"INSERT INTO movim (xref, CP, Tipo, Status, atualiza_financeiro, Emissao, EntradaSaida, "
                    u"DataLancamento, DataAlteracao, Hora) VALUES (?, ?, ?, ?, ?, '', '', '', '', '')",
                    {o.xref, o.cp, o.tipo, o.status, o.atualiza});
    struct Installment {
        const char *xref;
        int parcela;
        QString vencimento;
        // An empty QVariant is stored as NULL, which means not paid yet.
        QVariant pago;
    };
    // Order 2 is paid and order 4 was due only yesterday, so neither is overdue. Order 1 has two
    // open installments, which must still give one customer.
    for (const Installment &i :
         {Installment{"00000001", 1, longAgo, {}}, Installment{"00000001", 2, longAgo, {}}, // grouped to one row
          Installment{"00000002", 1, longAgo, today}, Installment{"00000003", 1, longAgo, {}},
          Installment{"00000004", 1, yesterday, {}}, Installment{"00000005", 1, longAgo, {}},
          Installment{"00000006", 1, longAgo, {}}})
        db->execute(u"INSERT INTO movimdupls (Xref, parcela, Valor, Dias, Vencimento, VencOriginal, dataPagamento) "
                    u"VALUES (?, ?, 10, 0, ?, ?, ?)",
                    {i.xref, i.parcela, i.vencimento, i.vencimento, i.pago});

    CustomerFilter overdue;
    overdue.situacaoFinanceira = SituacaoFinanceira::ApenasEmAtraso;
    overdue.tipoPessoa = TipoPessoa::Todos;
    // One row shows both that the five other orders are excluded and that the two installments are
    // grouped.
    EXPECT_EQ(codes(listFilterSearch(overdue)), QStringList{"0000000001"});

    // Lists and dates, each next to the typed statement under every radio choice.
    QList<CustomerFilter> filters;
    // The loops below overwrite the radio choices, so what a base filter contributes is its dates
    // and lists.
    CustomerFilter plain;
    filters << plain;
    CustomerFilter from = plain;
    from.dataInicialOn = true;
    from.dataInicial = QDate(2024, 1, 15);
    filters << from;
    CustomerFilter until = plain;
    until.dataFinalOn = true;
    until.dataFinal = QDate(2024, 3, 31);
    filters << until;
    // Copied from the filter with a start date, so both ends are set and the "between" form is
    // used.
    CustomerFilter between = from;
    between.dataFinalOn = true;
    between.dataFinal = QDate(2024, 3, 1);
    filters << between;
    CustomerFilter lists = plain;
    lists.ufOn = lists.cidadeOn = lists.grupoOn = lists.vendedorOn = lists.rotaOn = true;
    lists.ufs = {"CE", "PI", "AL"};
    lists.cidades = {"FORTALEZA", "TERESINA", "SANTANA DO IPANEMA", "CRATO"};
    lists.grupos = {"G01", "G02", "G03"};
    lists.vendedores = {"001", "002", "003"};
    lists.rotas = {"R01", "R02", "R03"};
    filters << lists;
    CustomerFilter narrow = between;
    narrow.ufOn = narrow.grupoOn = true;
    narrow.ufs = {"CE"};
    narrow.grupos = {"G01", "G03"};
    filters << narrow;
    CustomerFilter noCity = plain;
    noCity.ufOn = noCity.cidadeOn = true;
    noCity.ufs = {"CE", "PI"};
    filters << noCity; // a city filter with nothing chosen finds no one
    filters << overdue;

    // Two empty lists are equal as well, so the comparison alone could pass without finding
    // anyone. This count makes sure some filters return rows.
    int nonEmpty = 0;
    for (const CustomerFilter &base : filters) {
        // 3 * 2 * 4 * 4 * 3 * 3 gives 864 combinations for each base filter, 6912 for the eight.
        // The casts need enum values that run from 0 without gaps; a new value needs a higher
        // bound here and an entry in the arrays of typedFilter.
        for (int cadastro = 0; cadastro < 3; ++cadastro)
            for (int financeira = 0; financeira < 2; ++financeira)
                for (int pessoa = 0; pessoa < 4; ++pessoa)
                    for (int tributaria = 0; tributaria < 4; ++tributaria)
                        for (int categoria = 0; categoria < 3; ++categoria)
                            for (int situacao = 0; situacao < 3; ++situacao) {
                                CustomerFilter f = base;
                                f.tipoCadastro = TipoCadastro(cadastro);
                                f.situacaoFinanceira = SituacaoFinanceira(financeira);
                                f.tipoPessoa = TipoPessoa(pessoa);
                                f.situacaoTributaria = SituacaoTributaria(tributaria);
                                f.tipoCliente = TipoCliente(categoria);
                                f.situacao = Situacao(situacao);
                                const QStringList bound = codes(listFilterSearch(f));
                                // ASSERT stops at the first difference, which keeps one broken
                                // clause from printing thousands of failures, and the typed
                                // statement shows which filter it was.
                                ASSERT_EQ(bound, codes(typedFilter(f))) << typedFilter(f).toStdString();
                                nonEmpty += bound.isEmpty() ? 0 : 1;
                            }
    }
    EXPECT_GT(nonEmpty, 0);
}

TEST_F(CustomerSearch, SuppliersIgnoreTheCustomerOnlyChoices)
{
    CustomerFilter f;
    f.tipoCadastro = TipoCadastro::Fornecedores;
    f.tipoPessoa = TipoPessoa::Todos;
    // Taken before the customer-only choices are set, as the result that must not change.
    const QStringList suppliers = codes(listFilterSearch(f));
    EXPECT_EQ(suppliers, (QStringList{"0000000004", "0000000007"}));
    f.situacaoFinanceira = SituacaoFinanceira::ApenasEmAtraso; // else the order tables would be read
    f.tipoCliente = TipoCliente::Agregado;
    // Both suppliers are active, so if this choice counted the result would be empty.
    f.situacao = Situacao::Inativo;
    f.situacaoTributaria = SituacaoTributaria::ConsFinal;
    EXPECT_EQ(codes(listFilterSearch(f)), suppliers);

    EXPECT_EQ(enabledGroups(TipoCadastro::Todos).situacao, true);
    EXPECT_EQ(enabledGroups(TipoCadastro::Todos).tipoCliente, false);
    f.tipoCadastro = TipoCadastro::Todos;
    // Only customers 6 and 8 are inactive. Both are in category C, so a counted Agregado would
    // remove them, and customer 6 has another tax situation than 8, so a counted tax choice could
    // not keep both.
    EXPECT_EQ(codes(listFilterSearch(f)), (QStringList{"0000000006", "0000000008"})); // the status alone counts
}

TEST_F(CustomerSearch, CitiesOfTheChosenStates)
{
    const BoundStatement cities = citiesOf({"CE", "PI"});
    EXPECT_EQ(cities.params, (QVariantList{"CE", "PI"}));
    // The rows come sorted by name across both states, not state by state.
    const store::RowSet rows = db->query(cities.sql, cities.params);
    QStringList names;
    for (int i = 0; i < rows.size(); ++i)
        names << rows.value(i, 0).toString();
    EXPECT_EQ(names, (QStringList{"CRATO", "FORTALEZA", "PARNAIBA", "TERESINA"}));
    // With no state chosen the statement must still be valid and find nothing, rather than fail or
    // list each city.
    EXPECT_TRUE(db->query(citiesOf({}).sql, citiesOf({}).params).isEmpty());
}

TEST_F(CustomerSearch, DialogSearchesFindWhatTheTypedStatementsFind)
{
    for (const bool onlyActive : {false, true}) {
        for (const QString &text : kHarmlessTexts)
            EXPECT_EQ(codes(dialogContextSearch(text, onlyActive)), codes(typedDialogContext(text, onlyActive)))
                << text.toStdString();
        // Relies on ExibirTodos being the last SearchType. Eleven types, three positions and ten
        // texts give 330 comparisons for each setting of onlyActive.
        for (int type = 0; type <= int(SearchType::ExibirTodos); ++type)
            for (const SearchIn in : {SearchIn::Inicio, SearchIn::Meio, SearchIn::Fim})
                for (const char *text : {"ana", "A", "0", "SANTANA", "CE", "G0", "R03", "00", "-", "LOJA"}) {
                    const auto t = SearchType(type);
                    EXPECT_EQ(codes(dialogFieldSearch(t, in, text, onlyActive)),
                              codes(typedDialogField(t, in, text, onlyActive)))
                        << type << " " << int(in) << " " << text;
                }
    }
    // Start, middle and end differ where the fixture lets them.
    EXPECT_EQ(codes(dialogFieldSearch(SearchType::Nome, SearchIn::Inicio, "ANA", false)), QStringList{"0000000001"});
    EXPECT_EQ(codes(dialogFieldSearch(SearchType::Nome, SearchIn::Fim, "COSTA", false)), QStringList{"0000000008"});
    EXPECT_EQ(codes(dialogFieldSearch(SearchType::Nome, SearchIn::Inicio, "COSTA", false)), QStringList{});
    // In the middle position "ANA" is also found inside MARIANA and ANAGRAMAS, which do not start
    // with it.
    EXPECT_EQ(codes(dialogFieldSearch(SearchType::Nome, SearchIn::Meio, "ANA", false)),
              (QStringList{"0000000001", "0000000008", "0000000010"}));
    // The text is ignored but the active flag is not: ten customers less the inactive 6 and 8
    // leave eight.
    EXPECT_EQ(codes(dialogFieldSearch(SearchType::ExibirTodos, SearchIn::Meio, "ignored", true)).size(), 8);
}

TEST(DialogTexts, SearchTypesAndCaptions)
{
    // The list text and the caption are separate wordings: CGF is spelled out in the caption, and
    // showing everything drops the "Pesquisar por:" part because there is nothing to type.
    EXPECT_EQ(searchTypeText(SearchType::Nome), u"Nome");
    EXPECT_EQ(searchTypeText(SearchType::ExibirTodos), u"Exibir Todos...");
    EXPECT_EQ(searchCaption(SearchType::Cgf), u"[F4] - Pesquisar por: INSCRIÇÃO ESTADUAL");
    EXPECT_EQ(searchCaption(SearchType::ExibirTodos), u"[F4] - EXIBIR TODOS");
}
