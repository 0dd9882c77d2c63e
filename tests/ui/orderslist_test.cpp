/*
 * Runs the orders list inside an MDI area against a freshly seeded database and checks searching,
 * filtering, ticking, opening, transmitting and remembering its settings. The fixture seeds seven
 * orders, hands the list its services with a scripted message service, a server that accepts what
 * it is sent and a canned customer search, and reads the grid back by order number. Mouse and key
 * events go to the real widgets, so the main window must be active before a test starts. Expected
 * rows follow from the seed table, and a change to one of its orders touches several tests at
 * once.
 */
#include "common/dateformats.h"
#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "lookups/lookupmodule.h"
#include "orders/orderserver.h"
#include "orders/ordertransmission.h"
#include "orders/ordertransmissionpresenter.h"
#include "orders/ui/orderentrywindow.h"
#include "orders/ui/orderslistwindow.h"
#include "orders/ui/ordersscreen.h"
#include "orders/ui/transmissiondialog.h"
#include "support/orderfixture.h"
#include "support/productfixture.h"
#include "support/qtestmain.h"
#include "support/testhome.h"
#include "widgets/checkcombo.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace fv;
using orders::ui::OrdersListWindow;
using Command = OrdersListWindow::Command;
using PanelList = OrdersListWindow::PanelList;

namespace {

// The application server's part of a transmission: every order is stored
// under a key and number of its own.
class StoringServer : public orders::OrderServer {
public:
    // Reports itself online, while the two calls after it answer false and leave their int
    // argument as it was. Both orders of a transmission therefore have to go through
    // incluiPedidoNovo.
    bool servidorOnline() override { return true; }
    bool getSituacaoPedido(const QString &, int &) override { return false; }
    bool cancelaPedido(const QString &, const QString &, int &, int) override { return false; }
    orders::Inclusion incluiPedidoNovo(const orders::OrderMessage &message, orders::StoredOrder &answer) override
    {
        // Kept before anything is answered, so a test can count what went out and also prove that
        // nothing did.
        sent.append(message);
        // Counted up before the texts are built, so the first order gets key 90000001 and number
        // 000901, and the second 90000002 and 000902. Those numbers are what the transmission test
        // looks for in the list.
        ++m_stored;
        answer = {QStringLiteral("9%1").arg(m_stored, 7, 10, QLatin1Char('0')),
                  QStringLiteral("0009%1").arg(m_stored, 2, 10, QLatin1Char('0')),
                  QStringLiteral("2026-12-14 10:00:00")};
        return orders::Inclusion::Stored;
    }

    // In the order of arrival.
    QList<orders::OrderMessage> sent;

private:
    int m_stored = 0;
};

// Two customers and their orders of this month in every state the list
// tells apart, one quotation, one order whose transmission was never
// confirmed, and one order of two years ago.
void seedOrders(store::Database &db)
{
    // The script names the situations 0, 1, 2 and 7 only, though an order below is seeded with 6
    // and a later test sets 3. Type 10 is the quotation, which the list shows by its name.
    db.executeScript(uR"(
INSERT INTO cp (codigo, nome, apelido, cidade, uf, ativo, vendedor, tp_cliente, SuspensaoIPI) VALUES
  ('00001', 'Mercearia Ana Maria', 'Ana', 'Belo Horizonte', 'MG', 'True', '001', 'R', 'Não'),
  ('00002', 'Padaria Ouro', 'Ouro', 'Betim', 'MG', 'True', '002', 'R', 'Não');
INSERT INTO vendedor (Codigo, Nome, Ativo) VALUES ('001', 'Carlos Lima', 'Sim'), ('002', 'Rita Alves', 'Sim');
INSERT INTO tipolancamento VALUES (10, 'Cotação', 2, 'Sim');
INSERT INTO situacaolancamento (ID_Situacao, Situacao, SituacaoPed, Seq) VALUES (0, 'Incluindo', 'Sim', 1),
  (1, 'Digitado', 'Sim', 2), (2, 'Transmitido', 'Sim', 3), (7, 'Cancelado', 'Sim', 4);
INSERT INTO segmento (ID_Segmento, Segmento) VALUES ('1', 'Varejo'), ('2', 'Atacado');
)");
    // Dates hang on the current day, so the seeded orders fall in the current month whenever the
    // test runs. Two years back is outside it on any day.
    const QString today = toDatabaseDate(QDate::currentDate());
    const QString old = toDatabaseDate(QDate::currentDate().addYears(-2));
    // One row of the table below. The marcado text goes into Movimenta_Estoque, which the list
    // reads as the initial tick, and total fills both Total and SubTotal.
    struct Order {
        const char *xref, *nfiscal, *cp;
        int tipo, situacao;
        const char *status, *marcado, *printed, *emailed;
        double total;
        int segmento;
        bool old;
    };
    // The rows differ on purpose: 000101 is typed, 000102 hangs in transmission, 000103 is a
    // quotation, 000104 is transmitted and ticked, 000105 is cancelled, 000106 has situation 6 and
    // 000107 is the old one. Situations 0 and 1 are the ones the list treats as not transmitted.
    const Order orders[] = {
        {"A0000001", "000101", "00001", 1, 1, "A", "False", "True", "Sim", 150.0, 1, false},
        {"A0000002", "000102", "00002", 1, 0, "A", "False", "False", "Não", 80.5, 1, false},
        {"A0000003", "000103", "00002", 10, 1, "A", "False", "False", "Não", 99.9, 2, false},
        {"A0000004", "000104", "00001", 1, 2, "A", "True", "False", "Não", 310.0, 2, false},
        {"A0000005", "000105", "00002", 1, 7, "C", "False", "False", "Não", 45.0, 1, false},
        {"A0000006", "000106", "00001", 1, 6, "A", "False", "True", "Sim", 1200.0, 1, false},
        {"A0000007", "000107", "00001", 1, 1, "A", "False", "False", "Não", 12.0, 1, true},
    };
    for (const Order &o : orders) {
        // The same day goes into the date columns and, as a number, into CEmissao, so text and
        // numeric comparisons agree. The seller is 001 for all seven, even where the customer's
        // own seller is 002.
        const QString day = o.old ? old : today;
        db.execute(
            u"INSERT INTO movim (xref, Filial, Tipomov, Local, CP, ID_TipoLancamento, Especie, Serie, NFiscal, "
            u"Emissao, CEmissao, EntradaSaida, DataLancamento, DataAlteracao, Hora, Total, SubTotal, ID_Situacao, "
            u"Status, Movimenta_Estoque, Printed, Emailed, Vendedor, ID_Segmento, Tabela) "
            u"VALUES (?, '00', '010', '01', ?, ?, 'PED', 'VEN', ?, ?, ?, ?, ?, ?, '09:00:00', ?, ?, ?, ?, ?, ?, ?, "
            u"'001', ?, '001')",
            {o.xref, o.cp, o.tipo, o.nfiscal, day, toDateNumber(QDate::fromString(day, Qt::ISODate).startOfDay()), day,
             day, day, o.total, o.total, o.situacao, o.status, o.marcado, o.printed, o.emailed, o.segmento});
    }
    // The second order went out once and no answer came back.
    db.execute(u"INSERT INTO transmissaopedido (Xref, Dispositivo, DeviceNome, Movim, DHInicio) "
               u"VALUES ('A0000002', 'WIN32', 'NOTE-01|WIN32', '{}', '2026-12-14 09:30:00')");
    // Gives this installation the same name that opens the DeviceNome of the pending transmission
    // above.
    db.execute(u"UPDATE versao SET Device_Nome = 'NOTE-01'");
}

// Members are destroyed in reverse order, so the MDI area and the windows in it go before the
// server, lookups, session and database they refer to. Keep the area below those members. The
// window pointer is guarded because closing the list deletes it.
struct Fixture {
    test::TestHome home;
    // Only the listed tables exist, so a test that touches another one has to add it here.
    std::unique_ptr<store::Database> db = home.createDatabaseWithTables(
        test::orderEntryTables({"vendedor", "vendedorcodigos", "transportadora", "movimpedido", "situacaolancamento",
                                "segmento", "corretores"}) +
        test::pricedProductTables());
    SessionSettings session = test::orderSession();
    ScriptedMessageService messages;
    // Holds on to the database and the session, which must therefore be declared before it.
    lookups::LookupModule lookups{*db, session};
    StoringServer server;
    QStringList customerSearches;
    QMdiArea mdi;
    QPointer<OrdersListWindow> window;

    Fixture()
    {
        // Set before the seeding and before a window is built, so the list starts with it.
        session.empresaAtual = QStringLiteral("010");
        test::seedSalesOperation(*db);
        test::seedPricedProducts(*db, QStringLiteral("MG"));
        seedOrders(*db);
        // Large enough to give the grid room, since clicks and screen grabs need their cells in
        // view.
        mdi.resize(1300, 800);
        mdi.show();
        // Focus checks and key shortcuts work in an active window only, so the setup aborts when
        // activation does not come.
        QApplication::setActiveWindow(&mdi);
        if (!QTest::qWaitForWindowActive(&mdi))
            qFatal("main window not active");
    }

    // The callbacks capture this fixture, so the windows must not outlive it; they live in its MDI
    // area, which sees to that.
    orders::ui::OrdersScreenServices services()
    {
        return {{*db, messages, session, home.settings(), lookups, &server,
                 [this](const QString &text, customers::SelectionTarget target) {
                     // The user picks Padaria Ouro in the dialog.
                     customerSearches.append(text);
                     // std::get throws if the search was started for another kind of target, so a
                     // wrong caller cannot pass unnoticed. The label's form, name and code with a
                     // bar between, is compared literally in the panel test.
                     std::get<customers::OrdersListFilterTarget>(target).setCustomerLabel(
                         QStringLiteral("Padaria Ouro|00002"));
                     return true;
                 },
                 nullptr},
                [this](QWidget *child) { return addChild(child); },
                {}};
    }

    // Used for the list itself and, through services(), for the entry windows it opens. With both
    // attributes set, closing the frame deletes it together with its content, and this is what
    // turns the guarded list pointer to null.
    QMdiSubWindow *addChild(QWidget *child)
    {
        child->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow *frame = mdi.addSubWindow(child);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        frame->show();
        return frame;
    }

    // "Pedidos" as the main window opens it.
    void open()
    {
        // May be called again once the earlier list is closed; the panel test does so to see what
        // was remembered. The list has to be placed before frame() can find its subwindow.
        window = orders::ui::createOrdersList(services());
        addChild(window);
        mdi.setActiveSubWindow(frame());
    }

    // An MDI child's parent widget is its frame. The list must be open, as the pointer is not
    // checked here.
    QMdiSubWindow *frame() const { return qobject_cast<QMdiSubWindow *>(window->parentWidget()); }
    QTableView *grid() const { return window->grid(); }
    int rows() const { return grid()->model()->rowCount(); }
    QString cell(int row, const QString &field) const
    {
        // Goes by field name, so the order of the columns does not matter, and returns the display
        // text: "Digitado" rather than 1.
        const orders::OrdersModel *model = window->model();
        return model->index(row, model->columnOf(field)).data().toString();
    }
    // Order numbers from the top row down, so a comparison with this list checks the sorting as
    // well as the rows.
    QStringList numbers() const
    {
        QStringList shown;
        for (int row = 0; row < rows(); ++row)
            shown.append(cell(row, QStringLiteral("NFiscal")));
        return shown;
    }
    QStringList sortedNumbers() const // for searches that give no order
    {
        QStringList shown = numbers();
        shown.sort();
        return shown;
    }
    // Gives -1 when the order is not shown. Rows shift with each search or filter, so ask again
    // after one instead of keeping the number.
    int rowOf(const QString &nfiscal) const { return numbers().indexOf(nfiscal); }
    void select(int row)
    {
        grid()->setCurrentIndex(window->model()->index(row, window->model()->columnOf(QStringLiteral("Nome"))));
    }
    // Lets a test prove that one entry window is reused, not just that one is open.
    QList<orders::ui::OrderEntryWindow *> entries() const
    {
        QList<orders::ui::OrderEntryWindow *> found;
        for (QMdiSubWindow *child : mdi.subWindowList())
            if (auto *entry = qobject_cast<orders::ui::OrderEntryWindow *>(child->widget()))
                found.append(entry);
        return found;
    }
};

// Whether a cell's painting holds the amber of the warning mark.
bool showsAmber(QTableView *grid, const QModelIndex &index)
{
    // The cell is grabbed as painted, so it has to be scrolled into view; visualRect and the grab
    // both use viewport coordinates.
    const QImage image = grid->viewport()->grab(grid->visualRect(index)).toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // One matching pixel is enough. The green range does the separating: (245, 170, 30)
            // matches, pure yellow with green 255 and pure red with green 0 do not, and white
            // fails on blue.
            if (c.red() > 230 && c.green() > 150 && c.green() < 200 && c.blue() < 60)
                return true;
        }
    return false;
}

// The style decides where the tick box sits, so it is asked instead of assuming an offset. The
// point is in viewport coordinates, and clicks at it must be sent to the viewport, not to the
// grid.
QPoint checkBoxOf(QTableView *grid, const QModelIndex &index)
{
    QStyleOptionViewItem option;
    option.initFrom(grid->viewport());
    option.rect = grid->visualRect(index);
    // Tells the style that the item has a box; without this flag it lays the cell out with no room
    // for one.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    return grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, grid).center();
}

// The submenu has to be given because the same item text occurs under several, such as "Últimos
// Pedidos Faturados" under both "Corretor" and "Vendedor". Returns null when either text is not
// found.
QAction *menuItem(QMenu *menu, const QString &submenu, const QString &item)
{
    for (QAction *action : menu->actions())
        if (action->menu() && action->text() == submenu)
            for (QAction *inner : action->menu()->actions())
                if (inner->text() == item)
                    return inner;
    return nullptr;
}

// Compared with the message in full, so the CR LF between the sentences counts.
const QString kBusyEntry = QStringLiteral("Já existe um Registro sendo alterado.\r\n"
                                          "Termine a Edição deste para poder abrir um outro registro.");

} // namespace

// Each slot builds its own fixture with a new home and database, so the tests can run alone or in
// another order.
class OrdersListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theMonthsOrdersShowWithTheirStateAndTheSearchNarrowsThem()
    {
        Fixture f;
        f.open();
        OrdersListWindow &w = *f.window;
        QCOMPARE(w.windowTitle(), QStringLiteral("Pedidos"));
        QCOMPARE(w.periodCombo()->currentText(), QStringLiteral("Pedidos do Mês"));
        QVERIFY(!w.isPanelOpen());
        // Highest number first. 000107 is missing because it is two years old, while the cancelled
        // order and the quotation do belong to the month.
        QCOMPARE(f.numbers(), (QStringList{"000106", "000105", "000104", "000103", "000102", "000101"}));
        QCOMPARE(w.footer()->text(), QStringLiteral("6"));
        QVERIFY(w.footer()->isVisible());
        // Customer, seller and type are stored as codes in the order; these check that the joined
        // names are shown.
        QCOMPARE(f.cell(f.rowOf("000101"), "Nome"), QStringLiteral("Mercearia Ana Maria"));
        QCOMPARE(f.cell(f.rowOf("000101"), "Vendedor"), QStringLiteral("Carlos Lima"));
        QCOMPARE(f.cell(f.rowOf("000103"), "ID_TipoLancamento"), QStringLiteral("Cotação"));
        for (int column = 0; column < w.model()->columns().size(); ++column)
            QCOMPARE(f.grid()->isColumnHidden(column), w.model()->columns().at(column).hidden);

        // The order whose transmission was never confirmed reads and looks apart.
        const int situacao = w.model()->columnOf(QStringLiteral("ID_Situacao"));
        // This order is stored with situation 0, named "Incluindo" in the seed, but its row in
        // transmissaopedido takes precedence in the text.
        const QModelIndex pending = w.model()->index(f.rowOf("000102"), situacao);
        QCOMPARE(pending.data().toString(), QStringLiteral("Transmissão não confirmada"));
        QVERIFY(showsAmber(f.grid(), pending));
        // The counter-check: an ordinary typed order must not carry the mark, or the amber test
        // would prove nothing.
        const QModelIndex typed = w.model()->index(f.rowOf("000101"), situacao);
        QCOMPARE(typed.data().toString(), QStringLiteral("Digitado"));
        QVERIFY(!showsAmber(f.grid(), typed));

        QCOMPARE(w.searchEdit()->placeholderText(), QStringLiteral("Nome, Apelido, Nro Pedido, Nro Movimento"));
        QCOMPARE(w.searchEdit()->toolTip(),
                 QStringLiteral("Digite o Número ou Movimento e tecle ENTER para pesquisar"));
        // The focus is put in the grid first, so that F4 is seen to move it.
        f.grid()->setFocus();
        QTest::keyClick(f.grid(), Qt::Key_F4);
        QCOMPARE(QApplication::focusWidget(), w.searchEdit());
        QTest::keyClicks(w.searchEdit(), "ouro");
        QTest::keyClick(w.searchEdit(), Qt::Key_Return);
        // Matches the customer of three orders despite the lower case, and leaves the quotation
        // and the cancelled order in.
        QCOMPARE(f.sortedNumbers(), (QStringList{"000102", "000103", "000105"}));
        QCOMPARE(QApplication::focusWidget(), f.grid());
        QVERIFY(f.messages.texts().isEmpty());

        w.searchEdit()->setFocus();
        // Selected so that the new words replace "ouro" instead of following it.
        w.searchEdit()->selectAll();
        QTest::keyClicks(w.searchEdit(), "nada assim");
        QTest::keyClick(w.searchEdit(), Qt::Key_Return);
        QCOMPARE(f.rows(), 0);
        // The blank at the end belongs to the message. An empty result is reported for a search
        // started with Enter, unlike the period change below.
        QCOMPARE(f.messages.texts(), QStringList{"Nenhum registro encontrado! Averigue os parâmetros da pesquisa. "});

        // Choosing a period searches again, silently even when nothing comes.
        f.messages.clear();
        w.periodCombo()->setCurrentIndex(7);
        // Setting the index from code does not emit activated, which a combo box sends for a
        // user's choice, so it is emitted by hand.
        Q_EMIT w.periodCombo()->activated(7);
        QCOMPARE(w.periodCombo()->currentText(), QStringLiteral("... Todos"));
        // All seven orders come, the old one included, although the words searched last matched
        // nothing.
        QCOMPARE(f.rows(), 7);
        QCOMPARE(w.footer()->text(), QStringLiteral("7"));
        QVERIFY(f.messages.texts().isEmpty());
    }

    void theTypeAndSituationMenusFilterTheRowsAndShowWhenTheyAreDown()
    {
        Fixture f;
        f.open();
        OrdersListWindow &w = *f.window;
        QToolButton *situacao = w.situacaoButton();
        QVERIFY(!situacao->isChecked());
        QVERIFY(!situacao->font().bold());

        w.filterAction(QStringLiteral("Não transmitidos"))->trigger();
        // Situations 0 and 1 remain; 000104 with 2, 000105 with 7 and 000106 with 6 drop out.
        QCOMPARE(f.numbers(), (QStringList{"000103", "000102", "000101"}));
        QVERIFY(situacao->isChecked());
        QVERIFY(situacao->font().bold());
        QVERIFY(!w.tipoButton()->isChecked());
        QCOMPARE(w.footer()->text(), QStringLiteral("3"));

        w.filterAction(QStringLiteral("Pedidos"))->trigger(); // both menus must agree
        // The quotation 000103 is not transmitted either but fails the type menu, so two of the
        // three rows are left.
        QCOMPARE(f.numbers(), (QStringList{"000102", "000101"}));
        QVERIFY(w.tipoButton()->isChecked());
        QVERIFY(w.tipoButton()->font().bold());

        // A click on the body of "Situação" releases every item of both menus.
        QTest::mouseClick(situacao, Qt::LeftButton, {}, QPoint(6, situacao->height() / 2));
        // The click lands six pixels from the left edge, on the button's body and away from the
        // arrow that opens its menu.
        QCOMPARE(f.rows(), 6);
        QVERIFY(!situacao->isChecked());
        QVERIFY(!situacao->font().bold());
        QVERIFY(!w.tipoButton()->isChecked());
        QVERIFY(!w.filterAction(QStringLiteral("Não transmitidos"))->isChecked());
        QVERIFY(!w.filterAction(QStringLiteral("Pedidos"))->isChecked());

        // Only the quotation: "Aprovar Cotação" follows the current row.
        w.filterAction(QStringLiteral("Cotações"))->trigger();
        QCOMPARE(f.numbers(), QStringList{"000103"});
        f.select(0);
        QVERIFY(w.action(Command::AprovarCotacao)->isEnabled());
        // "Cotações" is still set, and the one cancelled order is of type 1, so no row meets both
        // menus.
        w.filterAction(QStringLiteral("Cancelados"))->trigger();
        QCOMPARE(f.rows(), 0);
        QCOMPARE(w.clearButton()->toolTip(), QStringLiteral("Limpar opções de Pesquisa..."));
        w.clearButton()->click();
        QCOMPARE(f.rows(), 6);
        QVERIFY(!w.tipoButton()->font().bold());
        // The action is checked on both kinds of row, so it cannot pass by being enabled or
        // disabled throughout.
        f.select(f.rowOf("000101"));
        QVERIFY(!w.action(Command::AprovarCotacao)->isEnabled());
        f.select(f.rowOf("000103"));
        QVERIFY(w.action(Command::AprovarCotacao)->isEnabled());
    }

    void ordersAreTickedWithTheMouseAndWithSpace()
    {
        Fixture f;
        f.open();
        OrdersListWindow &w = *f.window;
        orders::OrdersListPresenter &p = w.presenter();
        const int tick = w.model()->columnOf(QStringLiteral("Marcacao"));
        QVERIFY(w.model()->flags(w.model()->index(0, tick)) & Qt::ItemIsUserCheckable);
        // A column further on stands for the ordinary ones, which must not offer a box.
        QVERIFY(!(w.model()->flags(w.model()->index(0, tick + 4)) & Qt::ItemIsUserCheckable));
        QVERIFY(p.ticked(f.rowOf("000104"))); // ticked as its stock movement says

        // Ticking does not reorder the rows, so this index serves for both clicks.
        const QModelIndex box = w.model()->index(f.rowOf("000101"), tick);
        QTest::mouseClick(f.grid()->viewport(), Qt::LeftButton, {}, checkBoxOf(f.grid(), box));
        QVERIFY(p.ticked(f.rowOf("000101")));
        QCOMPARE(box.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QTest::mouseClick(f.grid()->viewport(), Qt::LeftButton, {}, checkBoxOf(f.grid(), box));
        QVERIFY(!p.ticked(f.rowOf("000101")));

        // Space ticks every selected row, and again releases them.
        const int first = f.rowOf("000103"), second = f.rowOf("000102");
        f.select(first);
        // Select without Clear adds the second row to the first, and Rows widens the single cell
        // to the whole row.
        f.grid()->selectionModel()->select(w.model()->index(second, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        f.grid()->setFocus();
        QTest::keyClick(f.grid(), Qt::Key_Space);
        QVERIFY(p.ticked(first));
        QVERIFY(p.ticked(second));
        // An unselected row stays as it was, so Space works on the selection and not on the whole
        // list.
        QVERIFY(!p.ticked(f.rowOf("000101")));
        QTest::keyClick(f.grid(), Qt::Key_Space);
        QVERIFY(!p.ticked(first));
        QVERIFY(!p.ticked(second));

        // "Atualizar" forgets the ticks but the stock movement's.
        QTest::keyClick(f.grid(), Qt::Key_Space);
        // The Space just before ticked 000102 and 000103 again, so there is something to forget.
        // 000104 keeps its tick because that comes from its seeded stock flag.
        w.action(Command::Atualizar)->trigger();
        QVERIFY(!p.ticked(f.rowOf("000103")));
        QVERIFY(p.ticked(f.rowOf("000104")));
    }

    void enterOpensTheOrderAndAnotherWaitsWhileItIsEdited()
    {
        Fixture f;
        f.open();
        OrdersListWindow &w = *f.window;
        QVERIFY(f.entries().isEmpty());
        f.select(f.rowOf("000102"));
        f.grid()->setFocus();
        QTest::keyClick(f.grid(), Qt::Key_Return);
        QCOMPARE(f.entries().size(), 1);
        orders::ui::OrderEntryWindow *entry = f.entries().first();
        // The bracket joins branch, kind, series and number of the order; the customer's name and
        // short name follow.
        QCOMPARE(entry->windowTitle(), QStringLiteral("Lançamento [00-PED-VEN-000102] - Padaria Ouro - Ouro"));
        // The entry has to come to the front, not merely exist behind the list.
        QCOMPARE(f.mdi.activeSubWindow()->widget(), entry);
        QVERIFY(f.messages.texts().isEmpty());
        // The first order a new entry window opens shows its customer.
        auto *customerName = qobject_cast<QLabel *>(entry->field(QStringLiteral("cliente.nome")));
        QVERIFY(customerName);
        QCOMPARE(customerName->text(), QStringLiteral("Padaria Ouro"));

        // Browsing: another order replaces it in the same window, by a double click as well.
        f.mdi.setActiveSubWindow(f.frame());
        const int other = f.rowOf("000101");
        // Taken after the list is active again, so the rectangle fits the grid as it lies on
        // screen.
        const QRect cell =
            f.grid()->visualRect(w.model()->index(other, w.model()->columnOf(QStringLiteral("NFiscal"))));
        QTest::mouseClick(f.grid()->viewport(), Qt::LeftButton, {}, cell.center()); // the first click of the two
        QTest::mouseDClick(f.grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(f.messages.texts(), QStringList());
        // Still one window: the second order was loaded into the entry already open.
        QCOMPARE(f.entries().size(), 1);
        QCOMPARE(entry->windowTitle(), QStringLiteral("Lançamento [00-PED-VEN-000101] - Mercearia Ana Maria - Ana"));

        // A new order is being entered: opening another is refused and the entry comes forward.
        entry->action(QStringLiteral("&Novo"))->trigger();
        // The brackets are empty because the new order has no number yet.
        QCOMPARE(entry->windowTitle(), QStringLiteral("Pedido [] - Incluido"));
        f.mdi.setActiveSubWindow(f.frame());
        f.select(f.rowOf("000104"));
        f.grid()->setFocus();
        QTest::keyClick(f.grid(), Qt::Key_Return);
        // The earlier checks found no messages, so this one comes from the refused opening alone.
        QCOMPARE(f.messages.texts(), QStringList{kBusyEntry});
        QCOMPARE(f.messages.shown().first().kind, ScriptedMessageService::Kind::Error);
        QCOMPARE(f.entries().size(), 1);
        // The title is unchanged, which shows that the refused order did not replace the one being
        // entered.
        QCOMPARE(entry->windowTitle(), QStringLiteral("Pedido [] - Incluido"));
        QCOMPARE(f.mdi.activeSubWindow()->widget(), entry);

        // The list stays open while the entry does.
        f.messages.clear();
        f.mdi.setActiveSubWindow(f.frame());
        w.action(Command::Fechar)->trigger();
        QCOMPARE(f.messages.texts(), QStringList{"Feche primeiramente a tela de Pedidos!"});
        // The guarded pointer would be null had the list been deleted.
        QVERIFY(f.window);
        QCOMPARE(f.mdi.activeSubWindow()->widget(), entry);
    }

    void newOrderOpensTheEntryOnANewOrder()
    {
        Fixture f;
        f.open();
        f.grid()->setFocus();
        // Sent to the grid, so it also shows that the shortcut works while a child of the window
        // has the focus.
        QTest::keyClick(f.grid(), Qt::Key_N, Qt::AltModifier); // "Novo" from the keyboard
        QCOMPARE(f.entries().size(), 1);
        QCOMPARE(f.entries().first()->windowTitle(), QStringLiteral("Pedido [] - Incluido"));
        QVERIFY(f.entries().first()->action(QStringLiteral("&Gravar"))->isEnabled());
    }

    // Each command of the toolbar has its own Alt+letter, which its tooltip names.
    void theToolbarNamesEachCommandsKey()
    {
        Fixture f;
        f.open();
        const std::pair<Command, const char *> tips[] = {
            {Command::Novo, "Novo (Alt+N)"},
            {Command::Transmitir, "Transmitir (Alt+T)"},
            {Command::AprovarCotacao, "Aprovar Cotação (Alt+O)"},
            {Command::Fechar, "Fechar (Alt+F)"},
        };
        for (const auto &[command, tip] : tips)
            QCOMPARE(f.window->action(command)->toolTip(), QString::fromUtf8(tip));
        // A set drops repeats: ten bound actions with two sharing Alt+N would leave nine keys
        // against a count of ten.
        QSet<QKeySequence> keys;
        int bound = 0;
        // Shortcuts with another context are left out of the comparison, as the toolbar's letters
        // are bound to the window and its children.
        for (QAction *action : f.window->actions())
            if (!action->shortcut().isEmpty() && action->shortcutContext() == Qt::WidgetWithChildrenShortcut) {
                keys.insert(action->shortcut());
                ++bound;
            }
        // Without a lower bound, a window with no shortcuts at all would pass, as zero keys equal
        // zero actions.
        QVERIFY(bound >= 9);
        QCOMPARE(keys.size(), bound);
    }

    void transmitirSendsTheTickedOrdersThroughTheDialog()
    {
        Fixture f;
        f.open();
        OrdersListWindow &w = *f.window;
        const int tick = w.model()->columnOf(QStringLiteral("Marcacao"));
        // 000104 starts ticked by its stock flag; released here so that exactly two orders go.
        w.model()->setData(w.model()->index(f.rowOf("000104"), tick), int(Qt::Unchecked), Qt::CheckStateRole);
        w.model()->setData(w.model()->index(f.rowOf("000101"), tick), int(Qt::Checked), Qt::CheckStateRole);
        w.model()->setData(w.model()->index(f.rowOf("000102"), tick), int(Qt::Checked), Qt::CheckStateRole);
        // Queued before the command, since the question comes up while trigger() is still running.
        f.messages.answer(true); // "Deseja transmitir ...?"

        QString title, firstSituation, secondSituation;
        // The start values differ from each other, so the comparison of progress with maximum
        // fails if the handler below never runs.
        int progress = -1, maximum = -2;
        bool progressEnabled = false;
        // trigger() does not return until the modal dialog is done, so the click has to come from
        // a timer that fires inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<orders::ui::TransmissionDialog *>(QApplication::activeModalWidget());
            // Leaves the title empty when no dialog came up, and the comparison after trigger()
            // then fails.
            if (!dialog)
                return;
            title = dialog->windowTitle();
            // The dialog's state is copied as it is accepted, because the dialog may be gone once
            // trigger() returns. The references to locals hold, as trigger() is still on the
            // stack.
            QObject::connect(dialog, &QDialog::accepted, [&, dialog] {
                firstSituation = dialog->model()->index(0, 0).data().toString();
                secondSituation = dialog->model()->index(1, 0).data().toString();
                progress = dialog->progressBar()->value();
                maximum = dialog->progressBar()->maximum();
                progressEnabled = dialog->progressBar()->isEnabled();
            });
            dialog->transmitButton()->click();
        });
        w.action(Command::Transmitir)->trigger();

        QCOMPARE(title, QStringLiteral("FRMPedidosTransmissao"));
        QCOMPARE(f.messages.texts(), QStringList{"Deseja transmitir o(s) [ 2 ] Pedido(s) selecionado(s)?"});
        QCOMPARE(firstSituation, QStringLiteral("Transmitido"));
        QCOMPARE(secondSituation, QStringLiteral("Transmitido"));
        // One step of the bar for each order.
        QCOMPARE(maximum, 2);
        QCOMPARE(progress, maximum);
        QVERIFY(progressEnabled);
        // Both went out as new orders, the one with the unconfirmed transmission included.
        QCOMPARE(f.server.sent.size(), 2);

        // The list shows the orders again under the server's numbers, transmitted.
        QCOMPARE(f.db->scalar(u"SELECT count(*) FROM movim WHERE xref IN ('A0000001', 'A0000002')").toInt(), 0);
        // The old record of 000102 must go too, or the order would keep showing as unconfirmed.
        QCOMPARE(f.db->scalar(u"SELECT count(*) FROM transmissaopedido").toInt(), 0);
        // The server's answer replaces the local number: 0009 followed by its two-digit count.
        QVERIFY(f.rowOf("000901") >= 0);
        QVERIFY(f.rowOf("000902") >= 0);
        for (const char *number : {"000901", "000902"})
            QCOMPARE(f.cell(f.rowOf(number), "ID_Situacao"), QStringLiteral("Transmitido"));
    }

    void theTransmissionDialogRunsToTheEndWithoutBeingClosed()
    {
        Fixture f;
        orders::OrderTransmitter transmitter(*f.db, f.server);
        // The dialog is built here without the list, so the query supplies the fields itself, the
        // pending flag among them. ORDER BY fixes 000101 in row 0 and 000102 in row 1, which the
        // checks below rely on.
        const store::RowSet ticked =
            f.db->query(u"SELECT m.xref, m.NFiscal, m.ID_Situacao, cp.Nome, cp.Apelido, "
                        u"exists (select 1 from transmissaopedido t where t.Xref = m.xref) as TransmissaoPendente "
                        u"FROM movim m LEFT JOIN cp ON cp.codigo = m.CP WHERE m.xref IN ('A0000001', 'A0000002') "
                        u"ORDER BY m.xref");
        orders::OrderTransmissionPresenter presenter(ticked, transmitter, f.messages);
        orders::ui::TransmissionDialog dialog(presenter, &f.lookups);
        // Shown without exec(), so the test keeps control and can act between the steps.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        QCOMPARE(dialog.windowTitle(), QStringLiteral("FRMPedidosTransmissao"));
        // Equal limits mean that the dialog cannot be resized.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowSystemMenuHint));
        QCOMPARE(dialog.model()->index(0, 1).data().toString(), QStringLiteral("000101"));
        QCOMPARE(dialog.model()->index(1, 0).data().toString(), QStringLiteral("Transmissão não confirmada"));
        QVERIFY(showsAmber(dialog.grid(), dialog.model()->index(1, 0)));
        QCOMPARE(dialog.footer()->text(), QStringLiteral("2"));
        QCOMPARE(dialog.progressBar()->format(), QStringLiteral("Transmitindo"));
        // The bar stays disabled until the orders really go, which also tells a refused start from
        // a real one.
        QVERIFY(!dialog.progressBar()->isEnabled());

        // No to the question: nothing goes, the dialog stays. Alt+T is "Transmitir"
        // (a button's letter clicks it a moment later) and Enter is too.
        f.messages.answer(false);
        QTest::keyClick(&dialog, Qt::Key_T, Qt::AltModifier);
        QTRY_COMPARE(f.messages.texts().size(), 1);
        // A second answer for the second question; each attempt asks anew.
        f.messages.answer(false);
        // Falls back to the dialog itself when no widget has the focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, Qt::Key_Return);
        QCOMPARE(f.messages.texts().size(), 2);
        QVERIFY(f.server.sent.isEmpty());
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.progressBar()->isEnabled());

        // Yes: Esc and "Fechar" do nothing while the orders go; the end closes it.
        QList<int> shown;
        // Gathers the result over both orders: once false it stays false, so a later good step
        // cannot hide a bad one.
        bool stayedOpen = true;
        // Called while the transmission is still running, which is the moment when closing has to
        // be refused. Three ways are tried: the key, the button and close() itself.
        QObject::connect(&presenter, &orders::OrderTransmissionPresenter::progressed, &dialog, [&](int) {
            shown.append(dialog.progressBar()->value());
            QTest::keyClick(&dialog, Qt::Key_Escape);
            dialog.closeButton()->click();
            dialog.close();
            stayedOpen = stayedOpen && dialog.isVisible() && dialog.result() == 0;
        });
        f.messages.answer(true);
        // Set up before the click, because the whole transmission and the accepted signal happen
        // inside it.
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        dialog.transmitButton()->click();
        // The bar has already moved when the signal is handled, so the values read are 1 and 2,
        // not 0 and 1.
        QCOMPARE(shown, (QList<int>{1, 2}));
        QVERIFY(stayedOpen);
        QCOMPARE(accepted.size(), 1);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.model()->index(0, 0).data().toString(), QStringLiteral("Transmitido"));
        QCOMPARE(dialog.model()->index(1, 0).data().toString(), QStringLiteral("Transmitido"));
        QCOMPARE(dialog.progressBar()->value(), dialog.progressBar()->maximum());
        QCOMPARE(f.server.sent.size(), 2);
    }

    void thePanelSearchesByItsFiltersAndIsRememberedNextTime()
    {
        Fixture f;
        f.open();
        OrdersListWindow &w = *f.window;
        w.action(Command::Pesquisar)->trigger();
        QVERIFY(w.isPanelOpen());
        // A filter's field is locked until its check box is ticked.
        for (PanelList list : {PanelList::Tipo, PanelList::Situacao, PanelList::Segmento, PanelList::Vendedor})
            QVERIFY(!w.panelList(list)->isEnabled());
        QVERIFY(!w.clienteEdit()->isEnabled());
        QVERIFY(!w.dataIniEdit()->isEnabled());
        // Types read code first and sellers name first, so the two lists cannot share one way of
        // splitting the text.
        QCOMPARE(w.panelList(PanelList::Tipo)->itemText(1), QStringLiteral("10-Cotação"));
        QCOMPARE(w.panelList(PanelList::Vendedor)->itemText(0), QStringLiteral("Carlos Lima-001"));

        // A ticked filter left empty is refused, its list focused.
        w.panelCheck(PanelList::Situacao)->click();
        QVERIFY(w.panelList(PanelList::Situacao)->isEnabled());
        w.localizarButton()->click();
        QCOMPARE(f.messages.texts(), QStringList{"Selecione a Situação corretamente ou desmarque o Filtro."});
        QCOMPARE(QApplication::focusWidget(), w.panelList(PanelList::Situacao));

        // Not transmitted orders of the customer chosen in the search dialog.
        f.messages.clear();
        widgets::CheckCombo *situacoes = w.panelList(PanelList::Situacao);
        // These codes alone would also let 000101 in; the customer chosen next takes it out.
        situacoes->setCheckedCodes({"0", "1"});
        w.clienteCheck()->click();
        QVERIFY(w.clienteEdit()->isEnabled());
        w.clienteEdit()->setFocus();
        QTest::keyClicks(w.clienteEdit(), "ouro");
        QTest::keyClick(w.clienteEdit(), Qt::Key_Return);
        // The typed text reaches the search callback, which answers with Padaria Ouro, and the
        // label then shows what the callback set.
        QCOMPARE(f.customerSearches, QStringList{"ouro"});
        QCOMPARE(w.clienteLabel()->text(), QStringLiteral("Padaria Ouro|00002"));
        w.localizarButton()->click();
        QVERIFY(f.messages.texts().isEmpty());
        QCOMPARE(f.sortedNumbers(), (QStringList{"000102", "000103"}));
        QCOMPARE(QApplication::focusWidget(), f.grid());

        // Enter walks the panel's fields.
        w.dataIniCheck()->click();
        // The seeded orders are dated today, so this start date will not drop them from the search
        // made after reopening.
        w.dataIniEdit()->setDate(QDate::currentDate().addDays(-3));
        w.dataIniEdit()->setFocus();
        QTest::keyClick(w.dataIniEdit(), Qt::Key_Return);
        QVERIFY(QApplication::focusWidget() != w.dataIniEdit());
        QVERIFY(w.panel()->isAncestorOf(QApplication::focusWidget()));

        // Closed and opened again: the panel as it was left, the grid's columns too.
        const int nome = w.model()->columnOf(QStringLiteral("Nome"));
        f.grid()->horizontalHeader()->resizeSection(nome, 321);
        // The panel is left open with its filters set; what follows tells which part of that is
        // kept.
        f.frame()->close();
        // The window is deleted after its close, so wait for the pointer to clear. From here on
        // the reference w is dead and must not be used.
        QTRY_VERIFY(!f.window);
        f.open();
        OrdersListWindow &again = *f.window;
        // The filters come back, but the panel itself starts closed.
        QVERIFY(!again.isPanelOpen());
        QVERIFY(again.panelCheck(PanelList::Situacao)->isChecked());
        QCOMPARE(again.panelList(PanelList::Situacao)->checkedCodes(), (QStringList{"0", "1"}));
        QVERIFY(again.panelList(PanelList::Situacao)->isEnabled());
        QVERIFY(!again.panelCheck(PanelList::Tipo)->isChecked());
        QVERIFY(again.clienteCheck()->isChecked());
        QVERIFY(again.clienteEdit()->isEnabled());
        QCOMPARE(again.clienteLabel()->text(), QStringLiteral("Padaria Ouro|00002"));
        QVERIFY(again.dataIniCheck()->isChecked());
        QCOMPARE(again.dataIniEdit()->date(), QDate::currentDate().addDays(-3));
        QCOMPARE(f.grid()->columnWidth(nome), 321);
        again.localizarButton()->click();
        // The restored filters really search: the same two orders come back, now with the start
        // date applied as well.
        QCOMPARE(f.sortedNumbers(), (QStringList{"000102", "000103"}));
    }

    void theRowMenuSearchesByTheCurrentRowsCustomerSellerOrBroker()
    {
        Fixture f;
        f.open();
        OrdersListWindow &w = *f.window;
        f.select(f.rowOf("000103"));
        // Built without a parent, so the test owns the menu and has to delete it.
        std::unique_ptr<QMenu> menu(w.buildRowMenu(nullptr));
        QAction *brokerInvoiced =
            menuItem(menu.get(), QStringLiteral("Corretor"), QStringLiteral("Últimos Pedidos Faturados"));
        QVERIFY(brokerInvoiced);
        // The seeded orders name no broker, so there is nothing to search by and the item is
        // disabled.
        QVERIFY(!brokerInvoiced->isEnabled());
        menuItem(menu.get(), QStringLiteral("Cliente"), QStringLiteral("Todos os Pedidos em aberto"))->trigger();
        QCOMPARE(f.numbers(), (QStringList{"000103", "000102"})); // the cancelled one is not open

        // The first row is 000103 after the search above.
        f.select(0);
        // Built again because a menu belongs to the row that was current when it was made.
        menu.reset(w.buildRowMenu(nullptr));
        menuItem(menu.get(), QStringLiteral("Vendedor"), QStringLiteral("Últimos Pedidos Faturados"))->trigger();
        // 000106 was not among the two rows shown before, so this is a new search and not a
        // narrowing of the last one. Of the seller's orders, it alone has situation 6.
        QCOMPARE(f.numbers(), QStringList{"000106"});
    }

    void comingBackFromAnotherWindowShowsTheListAsItIsNow()
    {
        Fixture f;
        f.open();
        QMdiSubWindow *other = f.addChild(new QLabel(QStringLiteral("outra janela")));
        f.mdi.setActiveSubWindow(other);
        // Written straight to the database, so the list gets no notice and can learn of it by
        // reading again.
        f.db->execute(u"UPDATE movim SET ID_Situacao = 3 WHERE xref = 'A0000001'");
        QCOMPARE(f.cell(f.rowOf("000101"), "ID_Situacao"), QStringLiteral("Digitado")); // not yet
        f.mdi.setActiveSubWindow(f.frame());
        // Activating the list makes it read again. The seed script has no row for situation 3, yet
        // the list can name it.
        QCOMPARE(f.cell(f.rowOf("000101"), "ID_Situacao"), QStringLiteral("Liberado"));

        // The other window closed (an order saved and its entry closed, say) brings the list back refreshed.
        f.mdi.setActiveSubWindow(other);
        f.db->execute(u"UPDATE movim SET ID_Situacao = 7, Status = 'C' WHERE xref = 'A0000001'");
        other->close();
        // The list becomes active some events after the other window closes, so this has to wait
        // before the cell is read.
        QTRY_COMPARE(f.mdi.activeSubWindow(), f.frame());
        QCOMPARE(f.cell(f.rowOf("000101"), "ID_Situacao"), QStringLiteral("Cancelado"));
    }
};

// The class is declared in this source file, so its moc output has to be included at the end.
FV_QTEST_MAIN(OrdersListTest)
#include "orderslist_test.moc"
