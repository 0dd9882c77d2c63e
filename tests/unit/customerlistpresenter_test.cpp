/*
 * Drives the customer list presenter with no window: a test sets a search text or a filter, runs
 * the search, and reads the outcome from the grid model, the returned focus and the recorded
 * messages. The fixture seeds the database before it creates the presenter, so each test begins
 * from the same rows. The message service and the registration form are replaced by recorders, and
 * comparing their whole lists catches an extra message or call as well as a missing one. Some
 * tests alter the schema while the presenter is alive, and so expect the next search or filter to
 * work with the tables as they are then.
 */
#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "customers/customerlistpresenter.h"
#include "customers/customerregistration.h"
#include "lookups/lookupmodule.h"
#include "presentation/querymodel.h"
#include "shell/databasemaintenance.h"
#include "store/formsettings.h"
#include "support/customerfixture.h"
#include "support/testhome.h"
#include "support/warninglog.h"

#include <gtest/gtest.h>

using namespace fv;
using customers::CustomerListPresenter;
using Focus = CustomerListPresenter::Focus;

namespace {

// Takes the place of the registration form. Each action appends one entry to a single list, so one
// comparison checks which actions ran, how often and in what order.
struct RecordingRegistration : customers::CustomerRegistration {
    // Set by the test itself; the actions below never change it, so opening a customer here does
    // not count as editing one.
    bool editing = false;
    // Grows until a test clears it, which is needed between two stages of the same test.
    QStringList calls;
    bool isEditing() const override { return editing; }
    void bringToFront() override { calls << "frente"; }
    void openCustomer(const QString &codigo) override { calls << "abre " + codigo; }
    void newCustomer() override { calls << "novo"; }
};

// GoogleTest builds a new object for each test, so rows, messages and calls never pass from one
// test to the next. The members depend on their order: the later ones take references to the
// earlier ones, and destruction runs backwards, with the presenter going first.
class CustomerListPresenterTest : public testing::Test {
protected:
    // The rows go in before create(), so whatever the presenter loads at that moment finds them.
    // The test of the choice lists relies on this, as it calls nothing else before reading them.
    void SetUp() override
    {
        test::seedCustomers(*db);
        presenter.create();
    }
    // Returns the codes in grid order, so comparing the list checks the sorting too. It counts to
    // totalRows() and not rowCount(), because the model may hold only the first rows of a broad
    // result; reading to the end brings in the rest.
    QStringList codes()
    {
        QStringList found;
        for (int row = 0; row < presenter.model()->totalRows(); ++row)
            found << presenter.model()->value(row, u"codigo").toString();
        return found;
    }
    // Callers that ignore the returned focus only want the model filled. Messages are not cleared
    // here, so they add up over several searches.
    Focus searchFor(const QString &text)
    {
        presenter.setContextText(text);
        return presenter.searchContext();
    }

    test::TestHome home;
    // Only the tables listed by the fixture are created. Declared after home, the database is
    // closed before home is destroyed.
    std::unique_ptr<store::Database> db = home.createDatabaseWithTables(test::customerFixtureTables());
    SessionSettings session;
    lookups::LookupModule lookups{*db, session};
    ScriptedMessageService messages;
    RecordingRegistration registration;
    CustomerListPresenter presenter{*db, messages, lookups, registration};
};

} // namespace

// The grid shows the customers' one-letter codes as their words.
TEST_F(CustomerListPresenterTest, TheGridShowsCodesAsWords)
{
    searchFor("a");
    presentation::QueryModel &model = *presenter.model();
    // With no rows the loops below would pass without having checked a single cell.
    ASSERT_GT(model.rowCount(), 0);
    const QStringList words[] = {{"Física", "Jurídica", "Outros"},
                                 {"Não Contribuinte", "Contribuinte", "Indústria", "Outros"},
                                 {"Cliente", "Agregado"},
                                 {"Sim", "Não"}};
    // Entry c here goes with entry c of words: tp_cliente, at 1, is checked against the list
    // starting with "Não Contribuinte". The loop takes its bound from this array, so a column
    // added here needs its words at the same place.
    const char16_t *columns[] = {u"TipoPessoa", u"tp_cliente", u"Categoria", u"ativo"};
    for (int c = 0; c < int(std::size(columns)); ++c) {
        const int column = model.columnIndex(columns[c]);
        ASSERT_GE(column, 0);
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString shown = model.data(model.index(row, column)).toString();
            // The edit role gives the stored code and the default display role the word for it. A
            // customer whose code is blank has no word to show, so such a cell is left out of the
            // check.
            if (!model.data(model.index(row, column), Qt::EditRole).toString().isEmpty())
                EXPECT_TRUE(words[c].contains(shown)) << shown.toStdString();
        }
    }
}

// The context search looks in the code and the chosen fields, in name order.
TEST_F(CustomerListPresenterTest, ContextSearchLooksInTheChosenFields)
{
    const struct {
        const char *what;
        // The flags are given by position: the first is the document, the third the nickname and
        // the last the city, and {} keeps the defaults. The code has no flag of its own: with all
        // five off, "0004" still finds 00004.
        customers::ContextFields fields;
        QString text;
        // Listed as the grid sorts them, by name and not by code, which is why 00004 stands before
        // 00001 for "/0001-".
        QStringList codes;
    } cases[] = {
        {"all fields", {}, "ana", {"00001", "00005"}},                         // name; city "Santana"
        {"city off", {true, true, true, true, false}, "ana", {"00001"}},
        {"code", {false, false, false, false, false}, "0004", {"00004"}},
        {"document", {}, "/0001-", {"00004", "00001", "00002"}},
        {"document off", {false, true, true, true, true}, "/0001-", {}},
        {"nickname", {true, true, false, true, true}, "Ouro", {"00002"}},
    };
    for (const auto &c : cases) {
        // Built anew for each case, so a field switched off in one does not stay off in the next.
        customers::CustomerListOptions options;
        options.fields = c.fields;
        presenter.setOptions(options);
        // The recorder keeps everything it was told; without this the message of the "document
        // off" case would still be there when "nickname" is checked.
        messages.clear();
        const Focus focus = searchFor(c.text);
        EXPECT_EQ(codes(), c.codes) << c.what;
        // The expected codes decide the rest: rows found means focus on the grid and silence, none
        // found means the focus stays and exactly one message appears.
        EXPECT_EQ(focus, c.codes.isEmpty() ? Focus::Unchanged : Focus::Grid) << c.what;
        EXPECT_EQ(messages.texts(), c.codes.isEmpty() ? QStringList{"Nenhum registro atende a pesquisa solicitada."}
                                                      : QStringList{})
            << c.what;
    }
}

// What a user types is searched for as written: quotes, "%" and "_" included.
TEST_F(CustomerListPresenterTest, TypedTextIsSearchedLiterally)
{
    // The apostrophe would end a quoted SQL text if the input were pasted into the statement, and
    // the search would fail instead of finding the customer.
    EXPECT_EQ(searchFor("D'Ouro"), Focus::Grid);
    EXPECT_EQ(codes(), QStringList{"00002"});
    // In a LIKE pattern "%" stands for any run of characters, so an unescaped "50%" would match
    // every text containing 50. Only the customer with the sign itself may be found.
    searchFor("50%");
    EXPECT_EQ(codes(), QStringList{"00003"});
    // Likewise "_" would match any one character, so "a_B" would accept, for instance, "a-b".
    searchFor("a_B");
    EXPECT_EQ(codes(), QStringList{"00004"});
    // Pasted between quotes, this would turn into a condition that is true for every row and list
    // all customers. Taken as plain text it matches none.
    searchFor("x' OR '1'='1");
    EXPECT_TRUE(codes().isEmpty());
    EXPECT_EQ(messages.texts().last(), "Nenhum registro atende a pesquisa solicitada.");
}

// A case that tests the order breaks its own rule and the next one too, so the message shows which
// check ran first. The dates case also switches on the state filter without a state, the state
// case does the same with the group, and so on down to the route.
TEST_F(CustomerListPresenterTest, FilterSearchChecksComeFirstInOrder)
{
    // A fixed day keeps the cases independent of the clock. The dates case starts on 14 December
    // and ends on the 13th, one day too early.
    const QDate today(2026, 12, 14);
    const struct {
        const char *what;
        // Changes a default filter. Switching a filter on while its list is still empty is what
        // the checks on state, group, seller and route refuse; the last case names a state, passes
        // them all and fails only for want of rows.
        std::function<void(customers::CustomerFilter &)> set;
        QString message;
        Focus focus;
    } cases[] = {
        {"dates", [&](auto &f) { f.dataInicialOn = f.dataFinalOn = true; f.dataInicial = today; f.dataFinal = today.addDays(-1); f.ufOn = true; },
         "A data inicial não pode ser maior que a final!", Focus::DataInicial},
        {"UF before group", [](auto &f) { f.ufOn = f.grupoOn = true; }, "Selecione o Estado corretamente ou desative o Filtro!", Focus::Uf},
        {"group", [](auto &f) { f.grupoOn = f.vendedorOn = true; }, "Selecione o Grupo corretamente ou desative o Filtro!", Focus::Grupo},
        {"seller", [](auto &f) { f.vendedorOn = f.rotaOn = true; }, "Escolha o Vendedor corretamente ou desmarque a opção do filtro!", Focus::Vendedor},
        {"route", [](auto &f) { f.rotaOn = true; }, "Escolha a Rota corretamente ou desmarque a opção do filtro!", Focus::Rota},
        {"nothing found", [](auto &f) { f.ufOn = true; f.ufs = {"SP"}; }, "Nenhum registro atende ao filtro solicitado.", Focus::Unchanged},
    };
    for (const auto &c : cases) {
        customers::CustomerFilter filter;
        c.set(filter);
        presenter.setFilter(filter);
        messages.clear();
        EXPECT_EQ(presenter.searchFilter(), c.focus) << c.what;
        // Comparing the whole list proves that the search stops at the first refusal: a second
        // broken rule must not add a second message.
        EXPECT_EQ(messages.texts(), QStringList{c.message}) << c.what;
    }
}

TEST_F(CustomerListPresenterTest, FilterSearchFindsTheChosenCustomers)
{
    customers::CustomerFilter filter;
    filter.ufOn = true;
    filter.ufs = {"CE", "PI"};
    // The default is Outros, which would narrow the search to that person type, so it has to be
    // widened for the states alone to decide.
    filter.tipoPessoa = customers::TipoPessoa::Todos;
    presenter.setFilter(filter);
    EXPECT_EQ(presenter.searchFilter(), Focus::Grid);
    EXPECT_EQ(codes(), (QStringList{"00003", "00002", "00005"})); // by name: João, Padaria, Supermercado
    EXPECT_EQ(presenter.footerText(), "3");

    // Suppliers: the situation choice does not apply to them.
    filter = {};
    filter.tipoCadastro = customers::TipoCadastro::Fornecedores;
    // Needed again, since the reset above brought the default person type back.
    filter.tipoPessoa = customers::TipoPessoa::Todos;
    filter.situacao = customers::Situacao::Inativo;
    presenter.setFilter(filter);
    // The enabling follows setFilter() at once; no search has run with this filter yet.
    EXPECT_FALSE(presenter.groupsEnabled().situacao);
    EXPECT_EQ(presenter.searchFilter(), Focus::Grid);
    EXPECT_EQ(codes(), QStringList{"00004"});
}

// The city list depends on three things together: the city switch, the state switch and the chosen
// states. The steps change one at a time to show that none of them is enough alone.
TEST_F(CustomerListPresenterTest, CitiesFollowTheChosenStates)
{
    customers::CustomerFilter filter;
    filter.cidadeOn = true;
    // The state is chosen but its switch is still off, and a list without its switch does not
    // count.
    filter.ufs = {"CE"};
    presenter.setFilter(filter);
    EXPECT_TRUE(presenter.cidadeItems().isEmpty()); // "Cidade" waits for "UF"
    EXPECT_FALSE(presenter.cidadeEnabled());
    filter.ufOn = true;
    presenter.setFilter(filter);
    EXPECT_TRUE(presenter.cidadeEnabled());
    // A city is both the value to filter by and the text to show, so the two halves of the item
    // are equal.
    EXPECT_EQ(presenter.cidadeItems(), (QList<customers::ChoiceItem>{{"Caucaia", "Caucaia"}, {"Fortaleza", "Fortaleza"}}));
    filter.ufs = {"CE", "PI"};
    presenter.setFilter(filter);
    // The two cities of CE stay and PI adds one.
    EXPECT_EQ(presenter.cidadeItems().size(), 3);

    // Cities the file cannot give: said in the user's words, the cause logged.
    db->execute(u"ALTER TABLE municipios RENAME TO municipios_antigos");
    // The states change after the table is gone, so the list has to be read again and that read
    // fails.
    filter.ufs = {"PI"};
    messages.clear();
    // Must exist before setFilter(), which is where the warning is written.
    test::WarningLog log;
    presenter.setFilter(filter);
    EXPECT_EQ(messages.texts(), QStringList{"Não foi possível consultar o Banco de Dados."});
    EXPECT_TRUE(log.lines().join(u'\n').contains(u"no such table: municipios"));
    // The three cities read before are dropped: after a failure the list is empty and does not
    // keep offering cities of the former states.
    EXPECT_TRUE(presenter.cidadeItems().isEmpty());
}

TEST_F(CustomerListPresenterTest, ListsShowDescriptionAndCode)
{
    // The first half is the code to filter by, the second the text to show. Groups join
    // description and code with " - ", states with a bare "-".
    EXPECT_EQ(presenter.grupoItems().first(), (customers::ChoiceItem{"02", "Atacado - 02"}));
    EXPECT_EQ(presenter.ufItems().first(), (customers::ChoiceItem{"CE", "Ceará-CE"}));
    EXPECT_EQ(presenter.vendedorItems().size(), 2); // active sellers only
    EXPECT_EQ(presenter.lookupDescription("Vendedor", "002"), "Beatriz");
    EXPECT_EQ(presenter.lookupDescription("itinerario", "02"), "Norte");
    // A route 02 exists, but "nome" is not a field with a lookup, so the answer is empty text and
    // not an error.
    EXPECT_EQ(presenter.lookupDescription("nome", "02"), "");
}

TEST_F(CustomerListPresenterTest, OpeningACustomerWhileAnotherIsEditedIsRefused)
{
    searchFor("Padaria");
    // Here the argument is a grid row, so the search above must leave 00002 in row 0;
    // openCustomerCode() takes the code itself and needs no row.
    presenter.openCustomer(0);
    presenter.openCustomerCode("00003"); // a row of the grouped grid
    // An empty code opens nothing and says nothing, so three requests leave only two calls.
    presenter.openCustomerCode({});
    EXPECT_EQ(registration.calls, (QStringList{"abre 00002", "abre 00003"}));

    registration.calls.clear();
    // From here on each of the three ways in must be refused the same way: one message, the form
    // already open brought to the front, and no customer opened.
    registration.editing = true;
    presenter.openCustomer(0);
    presenter.newCustomer();
    presenter.openCustomerCode("00003");
    const QString refusal = "Já existe um Registro sendo alterado.\r\nTermine a Edição deste para poder abrir um outro registro.";
    EXPECT_EQ(messages.texts(), (QStringList{refusal, refusal, refusal}));
    EXPECT_EQ(registration.calls, (QStringList{"frente", "frente", "frente"}));

    registration.editing = false;
    registration.calls.clear();
    presenter.newCustomer();
    EXPECT_EQ(registration.calls, QStringList{"novo"});
}

// "OAdm" and "Cobrar Juros" are grid columns on every search: blank while cp
// lacks them, read once the server's dictionary brought them.
TEST_F(CustomerListPresenterTest, OptionalGridColumnsAreReadWhenCpHasThem)
{
    // Both kinds of search have to supply the optional columns, so each stage below runs both.
    // Each of them narrows the result to 00002 alone, which makes row 0 the row to read.
    const std::function<Focus()> searches[] = {
        [&] { return searchFor("Padaria"); },
        [&] {
            customers::CustomerFilter filter;
            filter.tipoPessoa = customers::TipoPessoa::Juridica;
            filter.ufOn = true;
            filter.ufs = {"CE"};
            presenter.setFilter(filter);
            return presenter.searchFilter();
        },
    };
    auto values = [&] {
        return QVariantList{presenter.model()->value(0, u"obrigacaoadm"),
                            presenter.model()->value(0, u"ExibirJurosSugestivos")};
    };
    for (const auto &search : searches) {
        ASSERT_EQ(search(), Focus::Grid);
        EXPECT_EQ(codes(), QStringList{"00002"});
        EXPECT_GE(presenter.model()->columnIndex(u"obrigacaoadm"), 0);
        EXPECT_GE(presenter.model()->columnIndex(u"ExibirJurosSugestivos"), 0);
        // A column missing from the table gives an invalid QVariant in each row, while the grid
        // still knows the column by name.
        EXPECT_EQ(values(), (QVariantList{QVariant(), QVariant()}));
    }
    // The columns arrive one at a time, to show that each is looked for separately: after this
    // step the pair reads "Sim" and blank, after the next "Sim" and "Não". The same presenter goes
    // on, so it may not rely on the columns it met earlier.
    db->executeScript(u"ALTER TABLE cp ADD COLUMN obrigacaoadm VARCHAR(3); "
                      u"UPDATE cp SET obrigacaoadm = 'Sim' WHERE codigo = '00002'");
    for (const auto &search : searches) {
        ASSERT_EQ(search(), Focus::Grid);
        EXPECT_EQ(values(), (QVariantList{"Sim", QVariant()}));
    }
    db->executeScript(u"ALTER TABLE cp ADD COLUMN ExibirJurosSugestivos VARCHAR(3); "
                      u"UPDATE cp SET ExibirJurosSugestivos = 'Não' WHERE codigo = '00002'");
    for (const auto &search : searches) {
        ASSERT_EQ(search(), Focus::Grid);
        EXPECT_EQ(values(), (QVariantList{"Sim", "Não"}));
    }
}

// "Novo" asks the permission to add a customer before anything else.
TEST_F(CustomerListPresenterTest, NewCustomerAsksThePermissionFirst)
{
    QStringList asked;
    // Notes each question as "action/operation" and answers no, so the test sees both what was
    // asked and that it was asked once.
    presenter.setPermissionLookup([&](const QString &action, const QString &operation) {
        asked << action + "/" + operation;
        return QStringLiteral("Não");
    });
    registration.editing = true; // refused before the editing check
    presenter.newCustomer();
    EXPECT_EQ(asked, QStringList{"M_CliFor/Incluir"});
    EXPECT_EQ(messages.texts(), QStringList{"O Usuário atual não tem Permissão para Excluir..."});
    // Not even "frente" is recorded, which a form in editing would have got had that check run
    // first.
    EXPECT_TRUE(registration.calls.isEmpty());

    // This client's own lookup grants it.
    CustomerListPresenter granted{*db, messages, lookups, registration};
    registration.editing = false;
    messages.clear();
    // Only the constructor has run on this presenter, with no permission lookup given to it, and
    // the request goes straight to the form.
    granted.newCustomer();
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(registration.calls, QStringList{"novo"});
}

// Every option, filter choice, list and date comes back as it was left, and
// the cities are filled again for the restored states.
TEST_F(CustomerListPresenterTest, RemembersOptionsFiltersAndText)
{
    using Filter = customers::CustomerFilter;
    using Options = customers::CustomerListOptions;
    // Each case changes a group of options and filter fields and leaves the rest at their
    // defaults, so a value that is not saved, or is read back into another field, shows up under
    // the case's name.
    const struct {
        const char *what;
        std::function<void(Options &)> options;
        std::function<void(Filter &)> filter;
    } cases[] = {
        {"states, cities, end date, Todos, Inativo",
         [](Options &o) {
             o.fields.cgf = false;
             o.exibirAgrupar = true;
             o.exibirRodape = false;
         },
         [](Filter &f) {
             f.ufOn = f.cidadeOn = true;
             f.ufs = {"CE", "PI"};
             f.cidades = {"Fortaleza"};
             f.dataFinalOn = true;
             f.dataFinal = QDate(2026, 2, 1);
             f.tipoCadastro = customers::TipoCadastro::Todos;
             f.situacao = customers::Situacao::Inativo;
         }},
        {"overdue, Jurídica, Cons Final, Agregado",
         [](Options &o) {
             o.ativos = false;
             o.fields.nome = o.fields.cidade = false;
             o.exibirTituloGrid = false;
         },
         [](Filter &f) {
             f.situacaoFinanceira = customers::SituacaoFinanceira::ApenasEmAtraso;
             f.tipoPessoa = customers::TipoPessoa::Juridica;
             f.situacaoTributaria = customers::SituacaoTributaria::ConsFinal;
             f.tipoCliente = customers::TipoCliente::Agregado;
         }},
        {"Física, Revenda, Cliente, Ativo, start date",
         [](Options &o) {
             o.fields.cnpj = o.fields.apelido = false;
             o.exibirTituloPesquisa = false;
         },
         [](Filter &f) {
             f.tipoPessoa = customers::TipoPessoa::Fisica;
             f.situacaoTributaria = customers::SituacaoTributaria::Revenda;
             f.tipoCliente = customers::TipoCliente::Cliente;
             f.situacao = customers::Situacao::Ativo;
             f.dataInicialOn = true;
             f.dataInicial = QDate(2025, 5, 17);
             // The end date is set while its switch stays off: a date must come back even when the
             // filter does not use it.
             f.dataFinal = QDate(2025, 6, 30);
         }},
        {"groups, routes, sellers, Fornecedores, Todos, Indústria", [](Options &) {},
         [](Filter &f) {
             f.grupoOn = f.rotaOn = f.vendedorOn = true;
             f.grupos = {"01", "02"};
             f.rotas = {"02"};
             f.vendedores = {"002", "001"};
             f.tipoCadastro = customers::TipoCadastro::Fornecedores;
             f.tipoPessoa = customers::TipoPessoa::Todos;
             f.situacaoTributaria = customers::SituacaoTributaria::Industria;
         }},
        {"lists remembered while switched off", [](Options &) {},
         [](Filter &f) {
             f.grupos = {"02"};
             f.rotas = {"01"};
             f.vendedores = {"001"};
             f.ufs = {"MG"};
         }},
    };
    int run = 0;
    for (const auto &c : cases) {
        Options options;
        c.options(options);
        presenter.setOptions(options);
        Filter filter;
        // A default filter carries the current day. With a fixed one, a restore that skipped the
        // dates would give today and be noticed.
        filter.dataInicial = filter.dataFinal = QDate(2026, 12, 14);
        c.filter(filter);
        presenter.setFilter(filter);
        // The number makes the text different in each case, "texto 1" to "texto 5", so text left
        // over from the case before cannot pass.
        const QString text = QStringLiteral("texto %1").arg(++run);
        presenter.setContextText(text);
        // All cases share one key, so each save must also overwrite what the former one left, such
        // as its chosen cities.
        store::FormSettings saved(home.settings(), CustomerListPresenter::kFormKey);
        presenter.save(saved);

        CustomerListPresenter again{*db, messages, lookups, registration};
        again.create();
        again.restore(saved);
        EXPECT_EQ(again.options(), options) << c.what;
        // This says only that something differs; the checks after it repeat single fields to tell
        // which. The enums are compared as int so that a failure prints their numbers.
        EXPECT_TRUE(again.filter() == filter) << c.what;
        EXPECT_EQ(again.filter().ufs, filter.ufs) << c.what;
        EXPECT_EQ(again.filter().grupos, filter.grupos) << c.what;
        EXPECT_EQ(again.filter().rotas, filter.rotas) << c.what;
        EXPECT_EQ(again.filter().vendedores, filter.vendedores) << c.what;
        EXPECT_EQ(again.filter().dataInicial, filter.dataInicial) << c.what;
        EXPECT_EQ(again.filter().dataFinal, filter.dataFinal) << c.what;
        EXPECT_EQ(int(again.filter().situacaoFinanceira), int(filter.situacaoFinanceira)) << c.what;
        EXPECT_EQ(int(again.filter().tipoPessoa), int(filter.tipoPessoa)) << c.what;
        EXPECT_EQ(int(again.filter().situacaoTributaria), int(filter.situacaoTributaria)) << c.what;
        EXPECT_EQ(int(again.filter().tipoCliente), int(filter.tipoCliente)) << c.what;
        EXPECT_EQ(again.contextText(), text) << c.what;
        // Only the first case has both switches on: two cities of CE and one of PI make 3. In the
        // other cases the list must stay empty.
        EXPECT_EQ(again.cidadeItems().size(), filter.ufOn && filter.cidadeOn ? 3 : 0) << c.what;
    }

    // Nothing saved yet: the defaults.
    CustomerListPresenter fresh{*db, messages, lookups, registration};
    // Reads from a key under which this test has saved nothing, although the settings already hold
    // the cases above under the form's own key.
    fresh.restore(store::FormSettings(home.settings(), "Parametros/Form/Outra"));
    EXPECT_EQ(fresh.options(), customers::CustomerListOptions{});
    EXPECT_EQ(fresh.filter().tipoPessoa, customers::TipoPessoa::Outros);
    EXPECT_EQ(fresh.filter().tipoCadastro, customers::TipoCadastro::Clientes);
    EXPECT_EQ(fresh.filter().situacaoFinanceira, customers::SituacaoFinanceira::Todos);
    EXPECT_EQ(fresh.filter().situacaoTributaria, customers::SituacaoTributaria::Todos);
    EXPECT_EQ(fresh.filter().tipoCliente, customers::TipoCliente::Todos);
    EXPECT_EQ(fresh.filter().dataInicial, QDate::currentDate());
    EXPECT_FALSE(fresh.filter().grupoOn || fresh.filter().rotaOn || fresh.filter().vendedorOn);
}

// The local order tables lack two columns the overdue search names: the search
// leaves those conditions out instead of failing, and finds the late payers.
TEST_F(CustomerListPresenterTest, OverdueSearchWorksOnTheLocalOrderTables)
{
    // Three orders, one of which counts. That of 00002 has two installments due in 2020, that of
    // 00001 is due only in 2999, and that of 00005 is late but has status C where the others have
    // N.
    db->executeScript(uR"(
INSERT INTO movim (xref, CP, Tipo, Status, Emissao, EntradaSaida, DataLancamento, DataAlteracao, Hora) VALUES
  ('00000001', '00002', 'S', 'N', '', '', '', '', ''), ('00000002', '00001', 'S', 'N', '', '', '', '', ''),
  ('00000003', '00005', 'S', 'C', '', '', '', '', '');
INSERT INTO movimdupls (Xref, parcela, Valor, Dias, Vencimento, VencOriginal) VALUES
  ('00000001', 1, 10, 30, '2020-01-10', '2020-01-10'), ('00000001', 2, 10, 60, '2020-02-10', '2020-02-10'),
  ('00000002', 1, 10, 30, '2999-01-01', '2999-01-01'), ('00000003', 1, 10, 30, '2020-01-10', '2020-01-10');
)");
    customers::CustomerFilter filter;
    filter.situacaoFinanceira = customers::SituacaoFinanceira::ApenasEmAtraso;
    filter.tipoPessoa = customers::TipoPessoa::Todos;
    presenter.setFilter(filter);
    EXPECT_EQ(presenter.searchFilter(), Focus::Grid);
    EXPECT_EQ(codes(), QStringList{"00002"}); // once, though two installments are late
    // A condition left out for want of a column is no error to the user, so nothing is said.
    EXPECT_TRUE(messages.texts().isEmpty());
}

// "Otimar Banco de Dados" with a broad result on the screen: the maintenance
// runs, the grid reads on to the same rows, and the searches keep their index.
TEST_F(CustomerListPresenterTest, OptimizingTheDatabaseLeavesABroadResultReadingOn)
{
    // Adds 1500 customers, codes 10001 to 11500 and names "Casa 0001" to "Casa 1500". All of them
    // contain an "a" and none contains "ana", which makes the first search broad and leaves the
    // last one with its usual two rows.
    db->execute(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
                u"INSERT INTO cp (codigo, nome, cliente, ativo) SELECT printf('1%04d', i), printf('Casa %04d', i), "
                u"'True', 'True' FROM n");
    searchFor("a");
    QStringList expected = codes(); // the whole result, read once
    // Repeated because codes() has read the first result to its end; the new one starts with rows
    // still to fetch.
    searchFor("a");
    // Without a result left half read, the maintenance would have nothing to disturb and the test
    // would prove nothing.
    ASSERT_TRUE(presenter.model()->canFetchMore({})); // rows unread, a statement pending

    EXPECT_NO_THROW(shell::optimizeDatabase(*db));
    // SQLite creates this table when ANALYZE runs, so its presence shows that the statistics were
    // really gathered.
    EXPECT_TRUE(db->tableExists(u"sqlite_stat1"));
    // Reads on from the half-read result; the codes must match in number and order, with none lost
    // or repeated.
    EXPECT_EQ(codes(), expected);

    EXPECT_EQ(searchFor("ana"), Focus::Grid); // three characters: narrowed by the index
    EXPECT_EQ(codes(), (QStringList{"00001", "00005"}));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
}
