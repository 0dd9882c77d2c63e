#include "common/scriptedmessageservice.h"
#include "lookups/lookupmodule.h"
#include "orders/orderserver.h"
#include "orders/orderslistpresenter.h"
#include "store/audit.h"
#include "store/database.h"
#include "support/orderfixture.h"
#include "support/testhome.h"
#include "support/warninglog.h"

#include <gtest/gtest.h>

using namespace fv;
using namespace fv::orders;

TEST(OrdersListFilterTest, TheMenusBuildTheListsFilterText)
{
    // Conditions from one menu are joined by OR and the two menus by AND. The text is compared to
    // the letter, so the order of the conditions, the brackets and even the double space before >=
    // are part of what is fixed here.
    const struct {
        OrdersListFilter filter;
        QString text;
    } cases[] = {
        {{.cotacoes = true, .cancelados = true, .transmitidos = true},
         "(ID_TipoLancamento = 10) AND ((ID_Situacao = 7) OR ((ID_Situacao  >= 2) AND (ID_Situacao < 7)))"},
        {{.naoTransmitidos = true}, "((ID_Situacao < 2))"},
        {{.cotacoes = true, .pedidos = true}, "(ID_TipoLancamento = 10) OR (ID_TipoLancamento = 1)"},
        {{.pedidos = true}, "(ID_TipoLancamento = 1)"},
        {{.cancelados = true, .transmitidos = true, .naoTransmitidos = true},
         "((ID_Situacao = 7) OR (ID_Situacao < 2) OR ((ID_Situacao  >= 2) AND (ID_Situacao < 7)))"},
        {{}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.filter.text(), c.text);
}

// Both menus must agree on a row, even with both types down.
TEST(OrdersListFilterTest, ARowPassesWhenBothMenusAllowIt)
{
    const OrdersListFilter both{.cotacoes = true, .pedidos = true, .naoTransmitidos = true};
    // With both types down the type lets 10 and 1 through, so the state decides: 1 is below 2 and
    // passes, while 2 and 7 do not.
    EXPECT_TRUE(both.accepts(10, 1));
    EXPECT_FALSE(both.accepts(10, 2));
    EXPECT_FALSE(both.accepts(1, 7));
    // No type is ticked, so the type does not matter. Transmitted covers states 2 to 6; 7 is
    // cancelled and has a menu entry of its own.
    const OrdersListFilter transmitted{.transmitidos = true};
    EXPECT_TRUE(transmitted.accepts(1, 2));
    EXPECT_TRUE(transmitted.accepts(1, 6));
    EXPECT_FALSE(transmitted.accepts(1, 7));
    EXPECT_FALSE(transmitted.accepts(1, 1));
    // An empty filter lets any row pass, even with codes that no menu entry knows.
    EXPECT_TRUE(OrdersListFilter{}.accepts(99, 99));
}

TEST(OrdersListQueryTest, PeriodsStartFromTheDevicesDay)
{
    const QDate today(2026, 12, 15);
    EXPECT_EQ(periodStart(OrdersPeriod::Hoje, today), today);
    EXPECT_EQ(periodStart(OrdersPeriod::Mes, today), QDate(2026, 12, 1));
    // The start is not thirty days back, which would be 15 November, but the first day of the
    // month before. The quarter, the half year and the twelve months work alike, going back 3, 6
    // and 12 months to the first of the month.
    EXPECT_EQ(periodStart(OrdersPeriod::Ultimos30Dias, today), QDate(2026, 11, 1));
    EXPECT_EQ(periodStart(OrdersPeriod::Trimestre, today), QDate(2026, 9, 1));
    EXPECT_EQ(periodStart(OrdersPeriod::Semestre, today), QDate(2026, 6, 1));
    EXPECT_EQ(periodStart(OrdersPeriod::Ano, today), QDate(2026, 1, 1));
    EXPECT_EQ(periodStart(OrdersPeriod::Ultimos12Meses, today), QDate(2025, 12, 1));
    // Without a start date the search has no lower limit.
    EXPECT_EQ(periodStart(OrdersPeriod::Todos, today), std::nullopt);
    // One text for each of the eight periods tested above; a new period needs its text as well.
    EXPECT_EQ(periodTexts().size(), 8);
}

TEST(OrdersListQueryTest, LocalizarNamesTheFirstEmptyTickedFilter)
{
    OrdersSearchPanel panel;
    EXPECT_EQ(checkPanel(panel), std::nullopt);
    // Ticked here in the reverse of the order in which the panel reports them, so the expected
    // order cannot come from the order of ticking.
    panel.dataFimOn = true;
    panel.vendedorOn = true;
    panel.situacaoOn = true;
    const struct {
        PanelField field;
        QString message;
    } expected[] = {
        {PanelField::Situacao, "Selecione a Situação corretamente ou desmarque o Filtro."},
        {PanelField::Vendedor, "Selecione o Vendedor corretamente ou desmarque o Filtro."},
        {PanelField::DataFim, "Selecione a Data Final corretamente ou desmarque o Filtro."},
    };
    // Each round fills the filter just named, so the next round must name the following one. The
    // final date comes last and needs no filling.
    for (const auto &e : expected) {
        const std::optional<PanelRefusal> refusal = checkPanel(panel);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->field, e.field);
        EXPECT_EQ(refusal->message, e.message);
        if (e.field == PanelField::Situacao)
            panel.situacoes = {"1"};
        else if (e.field == PanelField::Vendedor)
            panel.vendedores = {"002"};
    }
    // value() throws if the panel was accepted, so a missing refusal fails the test instead of
    // reading an empty optional.
    EXPECT_EQ(checkPanel({.tipoOn = true}).value().message,
              "Selecione a Natureza da Operação corretamente ou desmarque o Filtro.");
    EXPECT_EQ(checkPanel({.segmentoOn = true}).value().message, "Selecione o Segmento corretamente ou desmarque o Filtro.");
    EXPECT_EQ(checkPanel({.dataIniOn = true}).value().message,
              "Selecione a Data Inicial corretamente ou desmarque o Filtro.");
}

namespace {

// The order entry window as the list sees it.
struct EntryWindow : OrderEntryAccess {
    // Tests set these flags to play a window that is closed, open, or open with an order being
    // edited.
    bool open = false, editing = false;
    // Records what the list asked of the window, in order and with the caption, so a test can also
    // see that nothing was opened.
    QStringList calls;
    bool exists() const override { return open; }
    bool isEditing() const override { return editing; }
    void bringToFront() override { calls << "front"; }
    void openOrder(const QString &xref, const QString &caption) override { calls << "open " + xref + " " + caption; }
    void newOrder(const QString &caption) override { calls << "new " + caption; }
};

struct Server : OrderServer {
    // The one answer that tests vary. The other calls refuse, so no order can change its state
    // through this server.
    bool online = true;
    bool servidorOnline() override { return online; }
    bool getSituacaoPedido(const QString &, int &) override { return false; }
    bool cancelaPedido(const QString &, const QString &, int &, int) override { return false; }
    Inclusion incluiPedidoNovo(const OrderMessage &, StoredOrder &) override { return Inclusion::Refused; }
};

// Orders in every state the list tells apart, issued this month but one.
class OrdersListTest : public testing::Test {
protected:
    // Runs before each test on a new database. The orders differ in type, state, customer and date
    // so that each filter separates some of them; changing one affects the expected keys in many
    // tests.
    void SetUp() override
    {
        // The doubled quote is SQL for a single one. The quote, the percent sign and the null
        // short name are there on purpose, for the text search.
        db->executeScript(uR"(
INSERT INTO cp (codigo, nome, apelido, cidade) VALUES ('0000000001', 'Mercearia D''Ávila', 'Ávila', 'Belo Horizonte'),
  ('0000000002', 'Padaria 50% Pão', NULL, 'Contagem');
INSERT INTO tipooperacao (Codigo, Descricao) VALUES ('010', 'Pedido de Venda');
)");
        add("00000001", "000101", "0000000001", 1, 1, "2026-12-10", "True");  // a sales order, ticked by default
        add("00000002", "000102", "0000000002", 10, 1, "2026-12-11");         // a quotation
        add("00000003", "000103", "0000000001", 1, 2, "2026-12-12");          // transmitted
        add("00000004", "000104", "0000000002", 1, 7, "2026-12-13", "False", "C"); // cancelled
        add("00000005", "000105", "0000000001", 1, 1, "2026-12-14");          // transmission not confirmed
        add("00000006", "000106", "0000000001", 1, 6, "2025-03-01");          // invoiced, last year
        // This row is all that tells order 5 from order 1 as to transmission, since both are in
        // state 1.
        db->execute(u"INSERT INTO transmissaopedido (Xref) VALUES ('00000005')");
        // A fixed day keeps the period searches independent of the clock. It has to be set before
        // create, which already searches the month.
        presenter.setToday(QDate(2026, 12, 15));
    }
    // Writes one order header. The date goes into all four date columns, and the ticked argument
    // into Movimenta_Estoque, the column that makes a row come up ticked.
    void add(const char *xref, const char *number, const char *customer, int tipo, int situacao, const char *issued,
             const char *ticked = "False", const char *status = "N")
    {
        db->execute(u"INSERT INTO movim (xref, Tipomov, Filial, Especie, Serie, NFiscal, CP, ID_TipoLancamento, "
                    u"ID_Situacao, Emissao, EntradaSaida, DataLancamento, DataAlteracao, Hora, Movimenta_Estoque, Status, "
                    u"Vendedor) VALUES (?, '010', '00', 'PED', 'VEN', ?, ?, ?, ?, ?, ?, ?, ?, '10:00:00', ?, ?, '002')",
                    {xref, number, customer, tipo, situacao, issued, issued, issued, issued, ticked, status});
    }
    // The last digit of each key, in the order shown. It is enough because the fixture's keys
    // differ only in that digit.
    QStringList shownKeys() const
    {
        QStringList keys;
        for (int row = 0; row < presenter.rowCount(); ++row)
            keys << presenter.value(row, u"xref").toString().right(1);
        return keys;
    }
    // Gives -1 for an order that is not in the list. Callers pass the result straight on, so the
    // order must be loaded and not filtered out.
    int rowOf(const char *xref) const
    {
        for (int row = 0; row < presenter.rowCount(); ++row)
            if (presenter.value(row, u"xref").toString() == QLatin1String(xref))
                return row;
        return -1;
    }
    // Clears all rows first, because order 1 comes up ticked on its own and would otherwise slip
    // into the selection.
    void tickOnly(std::initializer_list<const char *> keys)
    {
        for (int row = 0; row < presenter.rowCount(); ++row)
            presenter.setTicked(row, false);
        for (const char *key : keys)
            presenter.setTicked(rowOf(key), true);
    }

    // Members are built in this order and destroyed in reverse. The database needs the home, and
    // the presenter refers to nearly all the others, so it must stay last.
    test::TestHome home;
    std::unique_ptr<store::Database> db = home.createDatabaseWithTables(test::orderEntryTables());
    SessionSettings session = test::orderSession();
    ScriptedMessageService messages;
    store::Audit audit{*db, session, messages};
    lookups::LookupModule lookups{*db, session};
    EntryWindow entry;
    Server server;
    // One entry for each time the list hands rows over for transmission; an empty list means that
    // it never did.
    QList<store::RowSet> transmitted;
    OrdersListPresenter presenter{*db, messages, session, audit, lookups,
                                  {entry, &server, [this](const store::RowSet &rows) { transmitted << rows; }, {}}};
};

} // namespace

TEST_F(OrdersListTest, SearchesFindByPeriodAndByAnyPartOfTheText)
{
    presenter.create();
    // Order 6 is from March 2025 and falls outside the month, which leaves five rows.
    EXPECT_EQ(shownKeys(), QStringList({"5", "4", "3", "2", "1"})) << "this month's, newest first";
    presenter.setPeriod(OrdersPeriod::Todos);
    EXPECT_TRUE(presenter.searchPeriod());
    EXPECT_EQ(presenter.rowCount(), 6);
    // The latest order is from the 14th and today is the 15th, so the day has none and the search
    // returns false.
    presenter.setPeriod(OrdersPeriod::Hoje);
    EXPECT_FALSE(presenter.searchPeriod());
    EXPECT_TRUE(messages.texts().isEmpty()) << "a period that finds nothing says nothing";

    // The text is looked for in the customer's name and city, the number and the key, without
    // regard to case, as contag shows. The period still stands at today, which has no orders, so a
    // text search does not depend on it.
    const struct {
        QString text;
        QStringList keys;
    } texts[] = {
        {"D'Á", {"1", "3", "5", "6"}}, // a quote searched for as typed
        {"50%", {"2", "4"}},           // so is a wildcard, in a name whose short name is empty
        {"000103", {"3"}},
        {"00000006", {"6"}},
        {"contag", {"2", "4"}},
    };
    for (const auto &t : texts) {
        EXPECT_TRUE(presenter.searchText(t.text)) << t.text.toStdString();
        // Sorted because this part tests which orders are found, not their order.
        QStringList keys = shownKeys();
        keys.sort();
        EXPECT_EQ(keys, t.keys) << t.text.toStdString();
    }
    // Taken as wildcards these two characters would match nearly every row; taken as typed they
    // occur in none. This is the single message of the test, so the searches that found something
    // stayed silent.
    EXPECT_FALSE(presenter.searchText("%_"));
    EXPECT_EQ(messages.texts(), QStringList{"Nenhum registro encontrado! Averigue os parâmetros da pesquisa. "});
}

TEST_F(OrdersListTest, ThePanelSearchBindsEveryTickedFilter)
{
    // The customer's key follows the bar in the label. That customer has orders 1, 3, 5 and 6; the
    // states drop 3, and the final date of the 12th drops 5, issued on the 14th.
    presenter.setPanel({.clienteOn = true, .clienteLabel = "Mercearia D'Ávila|0000000001", .situacaoOn = true,
                        .situacoes = {"1", "6"}, .dataIniOn = true, .dataIni = QDate(2025, 1, 1), .dataFimOn = true,
                        .dataFim = QDate(2026, 12, 12)});
    EXPECT_EQ(presenter.localizar(), std::nullopt);
    QStringList keys = shownKeys();
    keys.sort();
    EXPECT_EQ(keys, QStringList({"1", "6"}));

    presenter.setPanel({.situacaoOn = true});
    // The answer is the field to correct, and the search does not run, so the two rows found
    // before stay.
    EXPECT_EQ(presenter.localizar(), PanelField::Situacao);
    EXPECT_EQ(presenter.rowCount(), 2) << "a refused search keeps the rows";
}

TEST_F(OrdersListTest, RefreshDropsTheTicksButStockMovingOrdersComeBackTicked)
{
    presenter.create();
    // Neither of these moves stock, so both ticks must be gone after the refresh, while order 1,
    // which does, is ticked again.
    tickOnly({"00000002", "00000003"});
    presenter.atualizar();
    for (int row = 0; row < presenter.rowCount(); ++row)
        EXPECT_EQ(presenter.ticked(row), presenter.value(row, u"xref") == "00000001") << row;
    EXPECT_TRUE(presenter.transmissionPending(rowOf("00000005")));
    EXPECT_FALSE(presenter.transmissionPending(rowOf("00000001")));
}

TEST_F(OrdersListTest, TheMenusNarrowTheLoadedRows)
{
    presenter.create();
    // States below 2 leave 5, 2 and 1. Adding the order type then drops 2, the quotation.
    presenter.setFilter({.naoTransmitidos = true});
    EXPECT_EQ(shownKeys(), QStringList({"5", "2", "1"}));
    presenter.setFilter({.pedidos = true, .naoTransmitidos = true});
    EXPECT_EQ(shownKeys(), QStringList({"5", "1"}));
    presenter.clearFilter();
    // The rows hidden by the menus come back without another search; order 6 was not loaded and
    // stays out.
    EXPECT_EQ(presenter.rowCount(), 5);
}

TEST_F(OrdersListTest, TransmitChecksTheTickedOrdersInOrder)
{
    presenter.create();
    // One unsuitable order stops the whole batch, even next to a good one like order 1. A
    // cancelled order, state 7, is reported as already transmitted, and without a connection
    // nothing is said. Order 5, whose transmission was not confirmed, may be sent again.
    const struct {
        std::initializer_list<const char *> ticked;
        bool online;
        QString message;
        int handedOver; // rows given to the transmission dialog
    } cases[] = {
        {{"00000001"}, false, "", 0},
        {{"00000002", "00000003"}, true, "Pedido já transmitido [000103]! Averigue.", 0},
        {{"00000004"}, true, "Pedido já transmitido [000104]! Averigue.", 0},
        {{"00000002", "00000001"}, true, "Cotações não podem ser transmitidas. [000102]! Averigue.", 0},
        {{}, true, "Selecione primeiramente o(s) Pedido(s).", 0},
        {{"00000001", "00000005"}, true, "", 2},
    };
    for (const auto &c : cases) {
        // The rounds share one fixture, so messages and rows of the round before would otherwise
        // count in this one.
        messages.clear();
        transmitted.clear();
        server.online = c.online;
        tickOnly(c.ticked);
        presenter.transmitir();
        EXPECT_EQ(messages.texts().join(""), c.message);
        // Must stop the test on a mismatch, because first() below needs an entry to exist.
        ASSERT_EQ(transmitted.size(), c.handedOver ? 1 : 0);
        if (c.handedOver)
            EXPECT_EQ(transmitted.first().size(), c.handedOver);
        // The flag has to be down after each outcome, refusals included; left up, the list would
        // still count as transmitting.
        EXPECT_FALSE(presenter.transmitting());
    }
}

TEST_F(OrdersListTest, ApprovingAskedQuotationsMakesThemOrders)
{
    presenter.create();
    // A sales order is ticked, but no quotation, so the user is asked to select one.
    tickOnly({"00000001"});
    presenter.aprovarCotacao();
    EXPECT_EQ(messages.texts(), QStringList{"Selecione o primeiramente a Cotação!"});

    messages.clear();
    tickOnly({"00000002"});
    // The answer is queued before the command because the question is put and answered within the
    // call.
    messages.answer(true);
    presenter.aprovarCotacao();
    EXPECT_EQ(messages.texts(), QStringList{"Aprovar Cotação No. 000102?"});
    EXPECT_EQ(db->scalar(u"SELECT ID_TipoLancamento FROM movim WHERE xref = '00000002'").toInt(), 1);
    // The file was checked above; this checks that the list shows the change too, since an
    // approved quotation cannot be approved again.
    EXPECT_FALSE(presenter.aprovarCotacaoEnabled(rowOf("00000002")));
}

// What the file refuses is said in the user's words; the engine's cause goes to the log.
TEST_F(OrdersListTest, TheFilesRefusalsAreShownInTheUsersWords)
{
    presenter.create();
    // The trigger makes any update of movim fail, which stands for a file that refuses the write.
    db->execute(u"CREATE TRIGGER bloqueado BEFORE UPDATE ON movim BEGIN SELECT RAISE(ABORT, 'bloqueado'); END");
    tickOnly({"00000002"});
    messages.answer(true);
    // Created before the failing calls so that it catches the warnings of both.
    test::WarningLog log;
    presenter.aprovarCotacao();
    EXPECT_EQ(messages.texts(), (QStringList{"Aprovar Cotação No. 000102?", "A Cotação não pôde ser aprovada."}));
    EXPECT_EQ(db->scalar(u"SELECT ID_TipoLancamento FROM movim WHERE xref = '00000002'").toInt(),
              10); // still a quotation

    messages.clear();
    // With the table renamed even reading fails, so the refresh runs into an error of a different
    // kind.
    db->execute(u"ALTER TABLE movim RENAME TO movim_antigo");
    presenter.atualizar();
    EXPECT_EQ(messages.texts(), QStringList{"Não foi possível consultar o Banco de Dados."});
    // Both causes must reach the log, the trigger's text and the missing table, since the messages
    // shown to the user contain neither.
    const QString logged = log.lines().join(u'\n');
    EXPECT_TRUE(logged.contains(u"bloqueado") && logged.contains(u"no such table")) << logged.toStdString();
}

TEST_F(OrdersListTest, OpeningWaitsForTheOrderBeingEdited)
{
    presenter.create();
    presenter.abrePedido(rowOf("00000001"));
    // The caption is made of branch, kind, series and number, then the customer's name and short
    // name.
    EXPECT_EQ(entry.calls, QStringList{"open 00000001 Lançamento [00-PED-VEN-000101] - Mercearia D'Ávila - Ávila"});

    entry.calls.clear();
    // With an order being edited, both opening and creating merely bring the window forward, so
    // the unfinished order is not replaced.
    entry.open = entry.editing = true;
    presenter.abrePedido(rowOf("00000003"));
    presenter.novo();
    EXPECT_EQ(entry.calls, QStringList({"front", "front"}));
    EXPECT_EQ(messages.texts().value(0),
              "Já existe um Registro sendo alterado.\r\nTermine a Edição deste para poder abrir um outro registro.");

    // The window is still open but nothing is being edited, so a new order may take its place. It
    // has no number yet, hence the empty brackets.
    entry.editing = false;
    entry.calls.clear();
    presenter.novo();
    EXPECT_EQ(entry.calls, QStringList{"new Pedido [] - Incluido"});

    messages.clear();
    // Closing is refused as long as the entry window exists, even when no order is being edited in
    // it.
    EXPECT_FALSE(presenter.queryClose());
    EXPECT_EQ(messages.texts(), QStringList{"Feche primeiramente a tela de Pedidos!"});
    entry.open = false;
    EXPECT_TRUE(presenter.queryClose());
}
