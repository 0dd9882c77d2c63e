/*
 * Checks how a LookupModule turns a member of Tabela into an item model over a query. The models
 * are there before the first open; open() runs the member's statement with its parameter and the
 * session's company and branch, and refills the same model, so views bound to it stay bound.
 * Members without a statement have no model, and opening them does nothing. A missing table gives
 * an empty model and a warning, while other database failures reach the caller as SqlError.
 */
#include "common/scriptedmessageservice.h"
#include "common/tabela.h"
#include "lookups/lookupmodule.h"
#include "store/maindatamodule.h"
#include "store/sqlerror.h"
#include "support/testhome.h"
#include "support/warninglog.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace fv;
using lookups::LookupModel;
using lookups::LookupModule;
using test::WarningLog;

namespace {

// Counts the resets of every model of a module, to tell which ones an open touched.
class ResetCounter {
public:
    // Connects to each distinct model once. The handlers capture this object and are not
    // disconnected, so the counter must stay in place and no model may be reset after it is gone.
    explicit ResetCounter(const LookupModule &module)
    {
        // Some members share a model. The check against the map keeps a shared model from being
        // connected twice, which would count each of its resets double.
        for (const QString &name : tabelaNames())
            if (LookupModel *model = module.model(*tabelaNamed(name)); model && !m_counts.contains(model)) {
                m_counts.insert(model, 0);
                QObject::connect(model, &QAbstractItemModel::modelReset, [this, model] { ++m_counts[model]; });
            }
    }
    // Gives 0 for a model the counter does not know.
    int of(LookupModel *model) const { return m_counts.value(model); }
    int total() const
    {
        int sum = 0;
        for (int count : m_counts)
            sum += count;
        return sum;
    }

private:
    QHash<LookupModel *, int> m_counts;
};

// The members for which the module must have no model. The set is built on the first call and
// shared by the tests after that.
const QSet<Tabela> &membersWithoutStatement()
{
    using T = Tabela;
    static const QSet<Tabela> members = [] {
        QSet<Tabela> set{T::_PARAMETROS,        T::_TIPOMOV2,           T::_CLIENTE,
                         T::_CLIENTECONTATOS,   T::_DEF_BC_ITENS,       T::_DEF_PISCOFINS_ITENS,
                         T::_DEF_BC_ITENS_TIPO, T::_DEF_PISCOFINS_TIPO, T::_PISCOFINS,
                         T::_PISCOFINS_ES,      T::_TABELAITENS,        T::_GRID,
                         T::_TABELAVENDEDOR};
        // Adds the closing range of the enumeration, positions 83 to 104, which makes 22 members.
        // A member inserted inside this range joins the set without a change here.
        for (int i = int(T::_CACHE); i <= int(T::_QGERAL); ++i)
            set.insert(Tabela(i));
        return set;
    }();
    return members;
}

// Lists the members by position, which needs an enumeration without gaps that ends at _QGERAL; a
// member placed after it would not be covered by the tests that use this list.
QList<Tabela> allMembers()
{
    QList<Tabela> members;
    for (int i = 0; i <= int(Tabela::_QGERAL); ++i)
        members.append(Tabela(i));
    return members;
}

// Reads one column as text in row order. The name may be in any letter case, and a null value
// becomes an empty string.
QStringList column(const LookupModel &model, const QString &name)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values.append(model.rows().value(row, name).toString());
    return values;
}

// The order of the members matters: the database comes from home, and lookups is built over the
// database and the session. It is therefore created last and destroyed first.
struct LookupTest : testing::Test {
    test::TestHome home;
    std::unique_ptr<store::Database> db = home.createDatabaseWithTables();
    // Tests change this after lookups was built, and the next open sees the new values.
    SessionSettings session;
    LookupModule lookups{*db, session};
};

} // namespace

TEST(TabelaEnumeration, OrderAndNamesRoundTrip)
{
    // The last member is at position 104 and counting starts at 0, so there are 105 names.
    ASSERT_EQ(tabelaNames().size(), 105);
    // Fixed points along the enumeration: a member inserted or removed before one of them shifts
    // its position and fails here.
    const std::pair<Tabela, int> positions[] = {
        {Tabela::_EMPRESAS, 0}, {Tabela::_CLIENTE, 21}, {Tabela::_CFOP, 59},
        {Tabela::_OCORR, 82},   {Tabela::_CACHE, 83},   {Tabela::_QGERAL, 104},
    };
    for (const auto &[member, position] : positions)
        EXPECT_EQ(int(member), position) << tabelaName(member).toStdString();
    EXPECT_EQ(tabelaName(Tabela::_CSTIPI_ES), "_CSTIPI_ES");
    // Goes from position to name, to member and back to name, so the list of names and the
    // enumeration must agree at every position.
    for (int i = 0; i < tabelaNames().size(); ++i) {
        const std::optional<Tabela> member = tabelaNamed(tabelaNames().at(i));
        ASSERT_TRUE(member.has_value()) << tabelaNames().at(i).toStdString();
        EXPECT_EQ(int(*member), i);
        EXPECT_EQ(tabelaName(*member), tabelaNames().at(i));
    }
    // An unknown name gives no value at all, rather than some default member such as the one at
    // position 0.
    EXPECT_FALSE(tabelaNamed("_NAOEXISTE").has_value());
    EXPECT_FALSE(tabelaNamed("").has_value());
}

TEST_F(LookupTest, EveryMemberWithAStatementHasItsModel)
{
    // Checks both directions: a member in the set must have no model, and one outside it must have
    // one.
    for (Tabela member : allMembers()) {
        const bool expected = !membersWithoutStatement().contains(member);
        EXPECT_EQ(lookups.model(member) != nullptr, expected) << tabelaName(member).toStdString();
    }
    // The chart of accounts is one query reached by two names each; brand, model
    // and customer group are three queries over the same table.
    EXPECT_EQ(lookups.model(Tabela::_PLANOCONTAS_F), lookups.model(Tabela::_PCONTAS_F));
    EXPECT_EQ(lookups.model(Tabela::_PLANOCONTAS_C), lookups.model(Tabela::_PCONTAS_C));
    EXPECT_NE(lookups.model(Tabela::_PLANOCONTAS_C), lookups.model(Tabela::_PLANOCONTAS_F));
    EXPECT_NE(lookups.model(Tabela::_MARCA), lookups.model(Tabela::_MODELO));
    EXPECT_NE(lookups.model(Tabela::_MODELO), lookups.model(Tabela::_GRUPOCLIFOR));
    // The queries no member opens are reached by name.
    ASSERT_NE(lookups.vendedorFull(), nullptr);
    ASSERT_NE(lookups.codTribServ(), nullptr);
    EXPECT_NE(lookups.vendedorFull(), lookups.model(Tabela::_VENDEDOR));
    // Query names are matched in any letter case, and the models that members open can be reached
    // by query name as well.
    EXPECT_EQ(lookups.queryModel("qlkvendedorfull"), lookups.vendedorFull());
    EXPECT_EQ(lookups.queryModel("QLKUF"), lookups.model(Tabela::_UF));
    EXPECT_EQ(lookups.queryModel("QLKNada"), nullptr);
}

// Every statement runs over the local schema and finds its code and description columns.
TEST_F(LookupTest, EveryStatementRunsOverTheLocalTables)
{
    db->executeScript(u"INSERT INTO empresas (Codigo, Empresa, filial) VALUES ('010', 'Vesmarino', '00');");
    // The company queries filter by the session, so it has to name the seeded row.
    session.empresaAtual = "010";
    session.filialAtual = "00";
    WarningLog log;
    for (Tabela member : allMembers()) {
        LookupModel *model = lookups.model(member);
        if (!model)
            continue;
        // The same argument goes to every member; a statement that takes no parameter ignores it.
        ASSERT_NO_THROW(lookups.open(member, "E")) << tabelaName(member).toStdString();
        EXPECT_TRUE(lookups.isOpen(member)) << tabelaName(member).toStdString();
        // A column that is not found would have a negative index, so this proves that the
        // statement really returns the configured names.
        EXPECT_GE(model->codeColumn(), 0) << tabelaName(member).toStdString();
        EXPECT_GE(model->descriptionColumn(), 0) << tabelaName(member).toStdString();
    }
    for (const QString name : {"QLKVendedorFULL", "QLKCodTribServ"}) {
        // No member opens these two, so they are run through their query names.
        ASSERT_NO_THROW(lookups.openQuery(name)) << name.toStdString();
        EXPECT_GE(lookups.queryModel(name)->codeColumn(), 0);
        EXPECT_GE(lookups.queryModel(name)->descriptionColumn(), 0);
    }
    // A missing table is logged and not thrown, so the absence of exceptions alone would not show
    // that every statement found its tables.
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

TEST_F(LookupTest, ParameterIsBoundAnewOnEveryOpen)
{
    db->executeScript(u"INSERT INTO codigotributarioipi (CSTIPI, Tipo_E_S, Descricao) VALUES "
                      u"('00', 'E', 'Entrada com recuperação de crédito'), ('49', 'E', 'Outras entradas'), "
                      u"('50', 'S', 'Saída tributada');"
                      u"INSERT INTO codigotributariopiscofins (Codigo, CSTPIS, Tipo_E_S, Descricao) VALUES "
                      u"('01', '01', 'S', 'Operação tributável'), ('50', '50', 'E', 'Crédito'), "
                      u"('99', '99', 'E', 'Outras operações');");
    // The pointer is kept across both opens to show that the second one refills the same model.
    LookupModel *ipi = lookups.model(Tabela::_CSTIPI_ES);
    lookups.open(Tabela::_CSTIPI_ES, "E");
    EXPECT_EQ(column(*ipi, "cstipi"), QStringList({"00", "49"}));
    lookups.open(Tabela::_CSTIPI_ES, "S");
    EXPECT_EQ(lookups.model(Tabela::_CSTIPI_ES), ipi);
    // The two rows of direction E are replaced, not added to.
    EXPECT_EQ(column(*ipi, "CSTIPI"), QStringList({"50"}));

    // Code 99 belongs to both directions.
    lookups.open(Tabela::_CSTPIS_ES, "S");
    // Code 99 is stored with direction E and still appears for S, next to 01. For E the result is
    // 50 and 99, without 01.
    EXPECT_EQ(column(*lookups.model(Tabela::_CSTPIS_ES), "Codigo"), QStringList({"01", "99"}));
    lookups.open(Tabela::_CSTPIS_ES, "E");
    EXPECT_EQ(column(*lookups.model(Tabela::_CSTPIS_ES), "Codigo"), QStringList({"50", "99"}));
}

TEST_F(LookupTest, QuotesInAParameterAreData)
{
    // A doubled quote inside an SQL string stands for one quote, so 'M''G' stores M'G, the value
    // that the first open asks for.
    db->executeScript(
        u"INSERT INTO municipios (IBGE, Nome, UF) VALUES ('1', 'Estranha', 'M''G'), "
        u"('3106200', 'Belo Horizonte', 'MG'), ('2', 'Aurora', 'M''G');"
        u"INSERT INTO contas (codigo, descricao, tpConta) VALUES ('1', 'Caixa', 'C'), ('2', 'Banco', 'B');");
    lookups.open(Tabela::_MUNICIPIO, "M'G");
    // The rows come ordered by name: Aurora was inserted last and is listed first.
    EXPECT_EQ(column(*lookups.model(Tabela::_MUNICIPIO), "Nome"), QStringList({"Aurora", "Estranha"}));
    lookups.open(Tabela::_MUNICIPIO, "' OR '1'='1");
    // As a bound value this is just a state that no row has. Pasted into the statement it would
    // have matched all three rows.
    EXPECT_EQ(lookups.model(Tabela::_MUNICIPIO)->rowCount(), 0);
    lookups.open(Tabela::_MUNICIPIO, "MG");
    EXPECT_EQ(lookups.model(Tabela::_MUNICIPIO)->descriptionOf("3106200"), "Belo Horizonte");
    lookups.open(Tabela::_CONTAS, "B");
    EXPECT_EQ(column(*lookups.model(Tabela::_CONTAS), "descricao"), QStringList({"Banco"}));
}

TEST_F(LookupTest, OpenAgainShowsNewRowsInTheSameModel)
{
    db->execute(u"INSERT INTO cfop (Codigo, Descricao) VALUES ('5102', 'Venda de mercadoria')");
    LookupModel *cfop = lookups.model(Tabela::_CFOP);
    // Created before the first open so that both resets are seen.
    ResetCounter resets(lookups);
    EXPECT_FALSE(lookups.isOpen(Tabela::_CFOP));
    lookups.open(Tabela::_CFOP);
    EXPECT_TRUE(lookups.isOpen(Tabela::_CFOP));
    EXPECT_EQ(cfop->descriptionOf("5102"), "Venda de mercadoria");
    // An unknown code gives an empty text and no error.
    EXPECT_EQ(cfop->descriptionOf("6102"), "");

    db->execute(u"INSERT INTO cfop (Codigo, Descricao) VALUES ('6102', 'Venda para outro estado')");
    lookups.open(Tabela::_CFOP);
    EXPECT_EQ(lookups.model(Tabela::_CFOP), cfop);
    EXPECT_EQ(column(*cfop, "Codigo"), QStringList({"5102", "6102"}));
    EXPECT_EQ(cfop->descriptionOf("6102"), "Venda para outro estado"); // the code index follows the refresh
    // Two opens give two resets, and the equal total below shows that no other model was touched.
    EXPECT_EQ(resets.of(cfop), 2);
    EXPECT_EQ(resets.total(), 2);
}

TEST_F(LookupTest, MemberWithoutStatementTouchesNoModel)
{
    db->execute(u"INSERT INTO cfop (Codigo, Descricao) VALUES ('5102', 'Venda de mercadoria')");
    lookups.open(Tabela::_CFOP);
    // Attached after the open above, whose reset must not count towards the zero expected below.
    ResetCounter resets(lookups);
    for (Tabela member : membersWithoutStatement()) {
        EXPECT_EQ(lookups.model(member), nullptr);
        EXPECT_NO_THROW(lookups.open(member, "x"));
        EXPECT_FALSE(lookups.isOpen(member));
    }
    EXPECT_EQ(resets.total(), 0);
    // The model opened earlier keeps its row while the members without a statement are tried.
    EXPECT_EQ(lookups.model(Tabela::_CFOP)->rowCount(), 1);
}

TEST(LookupMissingTables, NewInstallationGivesEmptyModelsAndOneWarningEach)
{
    test::TestHome home;
    auto db = home.createDatabase(); // base tables only, as before the first download
    const SessionSettings session;
    LookupModule lookups(*db, session);
    WarningLog log;
    ASSERT_NO_THROW(lookups.open(Tabela::_CFOP));
    // The open failed quietly: the member does not count as open, but its model is there with no
    // rows, and looking up a code in it gives an empty text.
    EXPECT_FALSE(lookups.isOpen(Tabela::_CFOP));
    ASSERT_NE(lookups.model(Tabela::_CFOP), nullptr);
    EXPECT_EQ(lookups.model(Tabela::_CFOP)->rowCount(), 0);
    EXPECT_EQ(lookups.model(Tabela::_CFOP)->descriptionOf("5102"), "");
    ASSERT_EQ(log.lines().size(), 1);
    // The warning names the member and puts the database's own message in brackets.
    EXPECT_EQ(log.lines().at(0), QStringLiteral("Tabela de consulta indisponível: _CFOP (no such table: CFOP)"));

    ASSERT_NO_THROW(lookups.openQuery("QLKCodTribServ"));
    EXPECT_EQ(log.lines().size(), 2);
    // A query without a member is named by its query name in the warning.
    EXPECT_TRUE(log.lines().at(1).startsWith(u"Tabela de consulta indisponível: QLKCodTribServ (no such table"));

    // A model that held rows is emptied, not replaced: bound screens stay bound.
    db->executeScript(
        u"CREATE TABLE ccustos (ccusto TEXT, descricao TEXT); INSERT INTO ccustos VALUES ('1', 'Vendas');");
    LookupModel *ccusto = lookups.model(Tabela::_CCUSTO);
    lookups.open(Tabela::_CCUSTO);
    EXPECT_EQ(ccusto->rowCount(), 1);
    // The table disappears after it was read once, so the next open has old rows to clear away.
    db->executeScript(u"DROP TABLE ccustos;");
    ASSERT_NO_THROW(lookups.open(Tabela::_CCUSTO));
    EXPECT_EQ(lookups.model(Tabela::_CCUSTO), ccusto);
    EXPECT_EQ(ccusto->rowCount(), 0);
    // The count runs over the whole test: two warnings from above and one for the dropped table.
    // The successful open in between added none.
    EXPECT_EQ(log.lines().size(), 3);
}

TEST(LookupMissingTables, OtherDatabaseFailuresReachTheCaller)
{
    test::TestHome home;
    auto db = home.createDatabase();
    db->executeScript(u"CREATE TABLE cfop (Cod TEXT, Descricao TEXT);"); // an older shape without Codigo
    const SessionSettings session;
    LookupModule lookups(*db, session);
    WarningLog log;
    // The table exists and a column is missing, so this must not pass for a missing table and end
    // as a quietly empty model.
    EXPECT_THROW(lookups.open(Tabela::_CFOP), store::SqlError);
    // The failure is thrown and not logged as well, so it is not reported twice.
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(LookupTest, CompanyAndBranchComeFromTheSession)
{
    // Branch 01 exists in both companies, so a filter on the branch alone would return two rows.
    db->executeScript(u"INSERT INTO empresas (Codigo, Empresa, apelido, filial, Cidade) VALUES "
                      u"('010', 'Vesmarino Ltda', 'Matriz', '00', 'Fortaleza'), "
                      u"('010', 'Vesmarino Ltda', 'Sobral', '01', 'Sobral'), "
                      u"('020', 'Outra Empresa', 'Outra', '01', 'Recife');");
    session.empresaAtual = "010";
    session.filialAtual = "01";
    // This query takes its company from the session and ignores the argument.
    lookups.open(Tabela::_EMPRESAS, "ignorado");
    // Lists the branches of the current company, 00 and 01 of company 010, and leaves company 020
    // out.
    EXPECT_EQ(column(*lookups.model(Tabela::_EMPRESAS), "filial"), QStringList({"00", "01"}));
    lookups.open(Tabela::_FILIAL);
    LookupModel *filial = lookups.model(Tabela::_FILIAL);
    // Company and branch together pick one row: 010 with 01 is Sobral.
    ASSERT_EQ(filial->rowCount(), 1);
    EXPECT_EQ(filial->rows().value(0, u"Cidade"), "Sobral");
    EXPECT_EQ(filial->rows().columns().size(), 18);

    session.empresaAtual = "020"; // a change of company is seen by the next open
    lookups.open(Tabela::_EMPRESAS);
    lookups.open(Tabela::_FILIAL);
    EXPECT_EQ(column(*lookups.model(Tabela::_EMPRESAS), "Apelido"), QStringList({"Outra"}));
    // The branch is still 01, so the changed company alone moves the row from Sobral to Recife. It
    // is read through the pointer taken before the change.
    EXPECT_EQ(column(*filial, "Cidade"), QStringList({"Recife"}));
}

TEST(LookupMainDataModule, ReadsTheConnectionOpenedAfterItWasBuilt)
{
    test::TestHome home;
    home.createDatabaseWithTables({"uf"});
    ScriptedMessageService messages;
    store::MainDataModule data(home.settings(), messages);
    // The module is given the data module instead of a database, so the connection has to be
    // looked up at the open and not here.
    LookupModule lookups(data); // built before the connection, as at start-up
    ASSERT_TRUE(data.openConnection());
    data.db().execute(u"INSERT INTO uf (UF, Nome) VALUES ('CE', 'Ceará')");
    lookups.open(Tabela::_UF);
    EXPECT_EQ(lookups.model(Tabela::_UF)->descriptionOf("CE"), QStringLiteral("Ceará"));
}

TEST_F(LookupTest, ConcatColumnsOfGroupsAndCostCentres)
{
    db->executeScript(u"INSERT INTO gruposubgrupo (ID_Grupo, codigo, subgrupo, descricao) VALUES "
                      u"('1', '01', '001', 'Bebidas'), ('2', '02', NULL, 'Limpeza');"
                      u"INSERT INTO ccustos (ccusto, descricao) VALUES ('001', 'Vendas'), ('002', NULL);"
                      u"INSERT INTO ua (conta, descricao) VALUES ('9', 'Loja');");
    lookups.open(Tabela::_GRUPOSUBGRUPO);
    LookupModel *groups = lookups.model(Tabela::_GRUPOSUBGRUPO);
    // Group 01 and subgroup 001 join to 01001, and this joined column is also the code by which
    // the description is found.
    EXPECT_EQ(column(*groups, "GrupoSubgrupo"), QStringList({"01001", "02"})); // NULL joins as nothing
    EXPECT_EQ(groups->descriptionOf("01001"), "Bebidas");

    lookups.open(Tabela::_CCUSTO);
    // When the description is NULL the separator is left out too: the second row reads 002 and not
    // 002 with a dash.
    EXPECT_EQ(column(*lookups.model(Tabela::_CCUSTO), "DescConta"), QStringList({"001-Vendas", "002"}));
    // The description shown is the joined text, so it repeats the code in front of the name.
    EXPECT_EQ(lookups.model(Tabela::_CCUSTO)->descriptionOf("001"), "001-Vendas");
    lookups.open(Tabela::_UA);
    EXPECT_EQ(lookups.model(Tabela::_UA)->descriptionOf("9"), "9-Loja");
}

TEST(LookupSqlFunctions, ConcatAndConcatWsOnALocalConnection)
{
    test::TestHome home;
    auto db = home.createDatabase();
    struct Case {
        const char16_t *sql;
        QVariant expected; // invalid: NULL
    };
    // The NULL rules: both functions skip a NULL value, and concat_ws leaves no double separator
    // in its place. With nothing left to join the result is an empty text, and only a NULL
    // separator makes the whole result NULL.
    const Case cases[] = {
        {u"select concat('a', 'b', 'c')", "abc"},
        {u"select concat('a', NULL, 'b')", "ab"},
        {u"select concat(1, 2.5)", "12.5"},
        {u"select concat_ws('-', 'a', 'b')", "a-b"},
        {u"select concat_ws('-', 'a', NULL, 'b')", "a-b"},
        {u"select concat_ws('-', NULL, NULL)", ""},
        {u"select concat_ws(NULL, 'a', 'b')", QVariant()},
    };
    for (const Case &c : cases) {
        const QVariant value = db->scalar(c.sql);
        // Compared on its own because NULL and an empty text both turn into an empty string, which
        // would hide the difference between the last two cases.
        EXPECT_EQ(value.isNull(), !c.expected.isValid()) << QString::fromUtf16(c.sql).toStdString();
        if (c.expected.isValid()) {
            EXPECT_EQ(value.toString(), c.expected.toString()) << QString::fromUtf16(c.sql).toStdString();
        }
    }
}

TEST_F(LookupTest, ModelsTellCodeAndDescription)
{
    db->executeScript(
        u"INSERT INTO uf (UF, Nome) VALUES ('SP', 'São Paulo'), ('CE', 'Ceará');"
        u"INSERT INTO situacaolancamento (ID_Situacao, Situacao, SituacaoNFe, SituacaoPed, Seq) VALUES "
        u"(2, 'Aberto', 'Não', 'Sim', 1), (7, 'Cancelado', 'Sim', 'Sim', 2), (9, 'Autorizada', 'Sim', 'Não', 3);"
        u"INSERT INTO vendedor (Codigo, Nome, Ativo) VALUES ('001', 'Zélia', 'Sim'), ('002', 'Bruno', 'Não'), "
        u"('003', 'Ana', 'Sim');");
    lookups.open(Tabela::_UF);
    LookupModel *uf = lookups.model(Tabela::_UF);
    EXPECT_EQ(uf->codeColumnName(), "UF");
    EXPECT_EQ(uf->codeColumn(), 0);
    EXPECT_EQ(uf->descriptionColumn(), 1);
    EXPECT_EQ(uf->rowOfCode("CE"), 0); // ordered by UF
    // Codes are compared with their letter case, unlike the names of columns and queries.
    EXPECT_EQ(uf->rowOfCode("ce"), -1);
    EXPECT_EQ(uf->rowOfCode(QVariant()), -1);
    EXPECT_EQ(uf->descriptionOf("SP"), QStringLiteral("São Paulo"));
    const QModelIndex nameOfSp = uf->index(1, uf->descriptionColumn());
    // The index points at the name column, yet this role gives the code of its row. The next check
    // asks for the description from the code column in the same way.
    EXPECT_EQ(uf->data(nameOfSp, LookupModel::CodeRole), "SP");
    EXPECT_EQ(uf->data(uf->index(1, 0), LookupModel::DescriptionRole), QStringLiteral("São Paulo"));
    EXPECT_EQ(uf->data(nameOfSp, Qt::DisplayRole), QStringLiteral("São Paulo"));

    // Integer keys are found from their text too.
    lookups.open(Tabela::_SITUACAOLCTOPED);
    LookupModel *situations = lookups.model(Tabela::_SITUACAOLCTOPED);
    // The rows with SituacaoPed set to Sim are 2 and 7. Row 9 is left out, so its description
    // comes back empty below.
    EXPECT_EQ(situations->rowCount(), 2);
    EXPECT_EQ(situations->descriptionOf(7), "Cancelado");
    EXPECT_EQ(situations->descriptionOf("2"), "Aberto");
    EXPECT_EQ(situations->descriptionOf(9), "");

    // Sellers: code "codigo", description "nome", whatever the table's case; the
    // full list uses the same statement.
    lookups.open(Tabela::_VENDEDOR);
    lookups.openQuery("QLKVendedorFULL");
    for (LookupModel *sellers : {lookups.model(Tabela::_VENDEDOR), lookups.vendedorFull()}) {
        // Bruno is not active and is left out, and the others come ordered by name. Ana therefore
        // has row 0 and Zélia row 1, whose code is 001.
        EXPECT_EQ(column(*sellers, "Nome"), QStringList({"Ana", "Zélia"}));
        EXPECT_EQ(sellers->codeAt(1), "001");
        EXPECT_EQ(sellers->descriptionAt(0), "Ana");
        EXPECT_EQ(sellers->descriptionOf("002"), "");
    }

    // The configured names are compared letter by letter, as with the lower-case "codigo" of the
    // sellers, although the columns themselves are found in any case.
    const struct {
        Tabela member;
        const char *code, *description;
    } configured[] = {
        {Tabela::_CPAGTO, "Codigo", "Descricao"}, {Tabela::_CCUSTO, "ccusto", "DescConta"},
        {Tabela::_CFOP, "Codigo", "Descricao"},   {Tabela::_CSTIPI, "CSTIPI", "Descricao"},
        {Tabela::_VENDEDOR, "codigo", "nome"},
    };
    // Four of these five members are never opened in this test, so the names must be known from
    // the configuration before any statement has run.
    for (const auto &c : configured) {
        EXPECT_EQ(lookups.model(c.member)->codeColumnName(), c.code) << tabelaName(c.member).toStdString();
        EXPECT_EQ(lookups.model(c.member)->descriptionColumnName(), c.description);
    }
}
