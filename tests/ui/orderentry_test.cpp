#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "lookups/lookupmodule.h"
#include "orders/orderdocument.h"
#include "orders/orderentrypresenter.h"
#include "orders/orderheaderrules.h"
#include "orders/orderinstallmentsmodel.h"
#include "orders/orderinstallmentspresenter.h"
#include "orders/orderitemsmodel.h"
#include "orders/orderitemspresenter.h"
#include "orders/stockmovement.h"
#include "orders/ui/occurrencespanel.h"
#include "orders/ui/orderentrywindow.h"
#include "orders/ui/orderitemspage.h"
#include "store/audit.h"
#include "store/formsettings.h"
#include "support/orderentryrig.h"
#include "support/orderfixture.h"
#include "support/productfixture.h"
#include "support/qtestmain.h"
#include "support/testhome.h"
#include "widgets/lookupcombo.h"

#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace fv;
using Column = orders::OrderItemsModel::Column;

namespace {


// Returns a field's text as the user sees it, whichever of the three widget kinds it is. A spin
// box gives its formatted text, such as "12,50" and not 12.5. Another kind of widget, or null,
// gives an empty string, so a comparison with an expected text fails instead of crashing.
QString text(QWidget *field)
{
    if (auto *label = qobject_cast<QLabel *>(field))
        return label->text();
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        return edit->text();
    if (auto *amount = qobject_cast<QDoubleSpinBox *>(field))
        return amount->text();
    return {};
}

struct Fixture : test::OrderEntryRig {
    QString searched;

    // The carrier's SQL goes to the rig, so the row can be looked up by the tests that type its
    // code.
    Fixture() : OrderEntryRig(u"INSERT INTO transportadora (Codigo, Nome, Cidade, UF) VALUES "
                              u"('007', 'Rápido Sete', 'Betim', 'MG');")
    {
        // Called in the body because pickingOuro() captures this object, whose members are
        // complete only now.
        open();
    }

    // The dialog's part: the user picks the customer the text found.
    orders::ui::CustomerSearch pickingOuro()
    {
        // Stands in for the dialog without showing one: it records the text and picks customer
        // 00002 whatever was typed. std::get throws if the target is not an order entry.
        return [this](const QString &text, customers::SelectionTarget target) {
            searched = text;
            auto &order = std::get<customers::OrderEntryTarget>(target);
            // The order is put into edit mode before its customer is changed.
            order.edit();
            order.trocaCliente("00002", "MG", "Não", "R");
            return true;
        };
    }
    orders::ui::OrderEntryParts parts() { return OrderEntryRig::parts(pickingOuro()); }
    // Can be called again after the window was closed, to act as the next run of the program.
    void open() { OrderEntryRig::open(pickingOuro()); }

    // Asks the current window each time, so after a second open() it returns the new grid and not
    // the old one.
    QTableView *grid() const { return window->itemsGrid(); }
    QModelIndex current() const { return grid()->currentIndex(); }

    // Types into the cell being edited and presses Enter; the grid opens the next cell's editor.
    void typeInCell(const QString &typed)
    {
        // The focus widget is taken to be the open cell editor, so the caller must have a cell in
        // edit. A failed check in here returns only from this helper; the test itself goes on.
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor);
        // Typing replaces the old value: "3" over "1,000" gives 3. An empty text types nothing and
        // leaves the cell as it was.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->selectAll();
        QTest::keyClicks(editor, typed);
        // Enter may delete the editor, so it is watched through a QPointer, which then turns null
        // instead of dangling.
        QPointer<QWidget> typedIn = editor;
        QTest::keyClick(editor, Qt::Key_Return);
        // Waits until the focus is in a different widget inside the grid, that is, until the next
        // editor is open. Without this, the next typeInCell() could type into the editor that is
        // closing.
        QTRY_VERIFY(QApplication::focusWidget() != typedIn
                    && grid()->viewport()->isAncestorOf(QApplication::focusWidget()));
    }
};

} // namespace

class OrderEntryWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void anOrderIsTypedFromTheKeyboardAndSaved()
    {
        Fixture f;
        f.items.setMaximumDiscountChecked(true); // a salesperson who may not go above the product's maximum
        orders::ui::OrderEntryWindow &window = *f.window;
        QVERIFY(!window.action("&Gravar")->isEnabled());
        QVERIFY(!window.action("&Novo")->isEnabled()); // the orders list starts a new order in a closed form

        // Enabled by hand, since trigger() does nothing on a disabled action.
        window.action("&Novo")->setEnabled(true);
        window.action("&Novo")->trigger();
        QCOMPARE(window.windowTitle(), QStringLiteral("Pedido [] - Incluido"));
        QVERIFY(window.action("&Gravar")->isEnabled());
        QVERIFY(window.field("ID_TipoLancamento")->isEnabled()); // chosen only for a new order
        QCOMPARE(QApplication::focusWidget(), window.field("ID_TipoLancamento"));

        window.customerSearchEdit()->setFocus();
        QTest::keyClicks(window.customerSearchEdit(), "ouro");
        QTest::keyClick(window.customerSearchEdit(), Qt::Key_Return);
        QCOMPARE(f.searched, QStringLiteral("ouro"));
        // The search field empties itself once a customer is picked, ready for the next search.
        QVERIFY(window.customerSearchEdit()->text().isEmpty());
        QCOMPARE(text(window.field("cliente.nome")), QStringLiteral("Padaria Ouro"));

        // F3, F8: a line with its code being typed; Enter walks code, quantity and the three discounts.
        QTest::keyClick(&window, Qt::Key_F3);
        QCOMPARE(window.tabs()->currentIndex(), 1);
        QTest::keyClick(&window, Qt::Key_F8);
        QCOMPARE(f.current().column(), int(Column::Codigo));
        f.typeInCell(""); // nothing typed: Enter stays in the code
        QCOMPARE(f.current().column(), int(Column::Codigo));
        // Code and quantity of each line. The amounts they lead to are worked out further down.
        const std::pair<const char *, const char *> typed[] = {{"10001", "3"}, {"10002", "10"}, {"10003", "4"}};
        for (int line = 0; line < 3; ++line) {
            // Each pass starts in the code cell of a new line, which the Enter after the previous
            // line's third discount has opened.
            QCOMPARE(f.current().row(), line);
            f.typeInCell(QString::fromLatin1(typed[line].first));
            QVERIFY2(f.messages.texts().isEmpty(), qPrintable(f.messages.texts().join(" | ")));
            QCOMPARE(f.current().column(), int(Column::Qtde));
            // The quantity is edited with all its decimals, as the grid shows it.
            auto *qtde = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            QVERIFY(qtde);
            // One with three decimals, not a thousand: the comma is the decimal separator. A new
            // line starts with quantity 1.
            QCOMPARE(qtde->text(), QStringLiteral("1,000"));
            f.typeInCell(QString::fromLatin1(typed[line].second));
            QCOMPARE(f.current().column(), int(Column::Desc1));
            // The first two discounts stay at zero, which brings the cursor to the third.
            f.typeInCell("0");
            f.typeInCell("0");
            QCOMPARE(f.current().column(), int(Column::Desc3));
            if (line == 1) {
                // 15 % is above the product's 10 %: refused, and the same cell is typed again.
                f.typeInCell("15");
                QVERIFY(f.messages.texts().last().startsWith(
                    QStringLiteral("O Valor do desconto é maior que o permitido para este item.")));
                QCOMPARE(f.current().column(), int(Column::Desc3));
                // The -1 tells a missing discount from a real 0, so the refused 15 must have left
                // the earlier zero in place.
                QCOMPARE(f.items.line(1).desconto.value_or(-1), 0.0);
                // Cleared because the next pass expects no messages after typing its code.
                f.messages.clear();
            }
            // On the second line this is the retry in the cell that was refused; 5 % is within the
            // product's 10 %.
            f.typeInCell(line == 1 ? "5" : "0");
        }
        // The Enter after the last line's discounts opened a fourth, empty line.
        QCOMPARE(f.grid()->model()->rowCount(), 4);
        QCOMPARE(f.items.line(0).qtde.value_or(0), 3.0);
        QCOMPARE(f.items.line(1).desconto.value_or(0), 5.0);
        QCOMPARE(f.items.line(2).codigo, QStringLiteral("10003"));

        // Escape ends the editing of the open cell before F2 switches the tab.
        QTest::keyClick(f.grid(), Qt::Key_Escape);
        QTest::keyClick(&window, Qt::Key_F2); // leaving the items drops the empty line
        QCOMPARE(f.grid()->model()->rowCount(), 3);
        // 3 × 20 + 10 × 7,13 (7,50 less 5 %) + 4 × 12,34 = 60 + 71,30 + 49,36
        QCOMPARE(text(window.field("SubTotal")), QStringLiteral("180,66"));

        // Without installments the save is refused and the finance tab comes up.
        window.action("&Gravar")->trigger();
        QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Gere primeiramente o Financeiro do Pedido.")});
        QCOMPARE(window.tabs()->currentIndex(), 4);
        // The refused save must not have written any item lines.
        QCOMPARE(f.db->scalar(u"SELECT count(*) FROM movimmater").toInt(), 0);
        f.messages.clear();

        // One installment of the whole total (the installments grid has its own test).
        store::Row installment = orders::emptyRowOf(*f.db, QStringLiteral("movimdupls"));
        installment.setValue(u"parcela", 1);
        installment.setValue(u"Dias", 30);
        // Taken from the header, so the installment covers the total exactly, however it was
        // calculated.
        installment.setValue(u"Valor", f.entry.document().header.value(u"Total"));
        installment.setValue(u"Vencimento", QStringLiteral("2027-01-13"));
        installment.setValue(u"VencOriginal", QStringLiteral("2027-01-13"));
        // Put straight into the document, past the installments page, so that the second save
        // finds the financial part filled in.
        f.entry.editableDocument().installments = {installment};
        window.action("&Gravar")->trigger();
        QVERIFY2(f.messages.texts().isEmpty(), qPrintable(f.messages.texts().join(" | ")));
        // Saving replaces the empty brackets of "Pedido []" with the identification of the new
        // order.
        QVERIFY(window.windowTitle().startsWith(QStringLiteral("Lançamento [00-PED-VEN-")));
        // Three rows for three typed lines: the empty fourth one never reached the table.
        QCOMPARE(f.db->scalar(u"SELECT count(*) FROM movimmater").toInt(), 3);
        QCOMPARE(f.db->scalar(u"SELECT SubTotal FROM movim").toDouble(), 180.66);
        QCOMPARE(f.db->scalar(u"SELECT desconto FROM movimmater WHERE codigo = '10002'").toDouble(), 5.0);
        QVERIFY(window.close());
    }

    // A value typed into a grid's cell and not confirmed with Enter is saved by
    // "Gravar": the quantity that makes the total the installment pays, or the
    // installment's value that pays the total.
    void anUnconfirmedCellIsSavedByGravar_data()
    {
        QTest::addColumn<bool>("quantity"); // else the installment's value
        QTest::newRow("a line's quantity") << true;
        QTest::newRow("an installment's value") << false;
    }
    void anUnconfirmedCellIsSavedByGravar()
    {
        QFETCH(bool, quantity);
        Fixture f;
        f.entry.novo();
        f.entry.setHeaderValue(QStringLiteral("CP"), QStringLiteral("00002"));
        const int line = f.items.addLine();
        QVERIFY(!f.items.setCodigo(line, QStringLiteral("10001")));
        QVERIFY(!f.items.setQtde(line, 3.0));
        const double totalOfThree = f.entry.document().header.value(u"Total").toDouble();
        QVERIFY(!f.items.setQtde(line, 1.0));
        const double totalOfOne = f.entry.document().header.value(u"Total").toDouble();
        QVERIFY(totalOfOne < totalOfThree);
        store::Row installment = orders::emptyRowOf(*f.db, QStringLiteral("movimdupls"));
        installment.setValue(u"parcela", 1);
        installment.setValue(u"Dias", 30);
        installment.setValue(u"Valor", quantity ? totalOfThree : 1.0);
        installment.setValue(u"Vencimento", QStringLiteral("2027-01-13"));
        installment.setValue(u"VencOriginal", QStringLiteral("2027-01-13"));
        f.entry.editableDocument().installments = {installment};
        f.installments.reload();
        f.messages.clear();

        QTableView *grid = f.grid();
        QModelIndex cell = grid->model()->index(line, int(Column::Qtde));
        QString typed = QStringLiteral("3");
        if (!quantity) {
            QTest::keyClick(f.window.get(), Qt::Key_F6);
            grid = f.window->findChild<QTableView *>(QStringLiteral("cxGridFinanceiro"));
            cell = grid->model()->index(0, orders::OrderInstallmentsModel::Valor);
            typed = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(totalOfOne, 'f', 2);
        } else {
            QTest::keyClick(f.window.get(), Qt::Key_F3);
        }
        grid->setFocus();
        grid->setCurrentIndex(cell);
        grid->edit(cell); // the cell's editor, typed into without Enter
        QVERIFY(grid->indexWidget(cell));
        if (auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            edit->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), typed);

        f.window->action("&Gravar")->trigger();
        QVERIFY2(f.messages.texts().isEmpty(), qPrintable(f.messages.texts().join(" | ")));
        QCOMPARE(f.db->scalar(u"SELECT Qtde FROM movimmater").toDouble(), quantity ? 3.0 : 1.0);
        QCOMPARE(f.db->scalar(u"SELECT Valor FROM movimdupls").toDouble(), quantity ? totalOfThree : totalOfOne);
    }

    // A discount above the product's maximum, typed and not confirmed, is
    // refused before the page changes: the items page stays, its cell open.
    void aRefusedUnconfirmedCellKeepsThePage_data()
    {
        QTest::addColumn<bool>("byKey"); // else a click on the tab
        QTest::newRow("F6") << true;
        QTest::newRow("a click on the tab") << false;
    }
    void aRefusedUnconfirmedCellKeepsThePage()
    {
        QFETCH(bool, byKey);
        Fixture f;
        f.items.setMaximumDiscountChecked(true);
        f.entry.novo();
        f.entry.setHeaderValue(QStringLiteral("CP"), QStringLiteral("00002"));
        const int line = f.items.addLine();
        QVERIFY(!f.items.setCodigo(line, QStringLiteral("10002"))); // at most 10 % off
        QTest::keyClick(f.window.get(), Qt::Key_F3);
        f.messages.clear();
        const QModelIndex desc3 = f.grid()->model()->index(line, int(Column::Desc3));
        f.grid()->setFocus();
        f.grid()->setCurrentIndex(desc3);
        f.grid()->edit(desc3);
        QWidget *editor = QApplication::focusWidget();
        QCOMPARE(f.grid()->indexWidget(desc3), editor);
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->selectAll();
        QTest::keyClicks(editor, "15");

        QTabBar *tabs = f.window->tabs()->tabBar();
        if (byKey)
            QTest::keyClick(editor, Qt::Key_F6);
        else
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(4).center());
        QCOMPARE(f.messages.texts().size(), 1);
        QVERIFY(f.messages.texts().first().startsWith(
            QStringLiteral("O Valor do desconto é maior que o permitido para este item.")));
        QCOMPARE(f.window->tabs()->currentIndex(), 1);
        QCOMPARE(f.grid()->indexWidget(desc3), editor);
        QCOMPARE(QApplication::focusWidget(), editor);
        QCOMPARE(f.items.line(line).desconto.value_or(-1), 0.0);

        // Typed again within the maximum, the page changes.
        f.messages.clear();
        qobject_cast<QLineEdit *>(editor)->selectAll();
        QTest::keyClicks(editor, "5");
        QTest::keyClick(editor, Qt::Key_F6);
        QVERIFY(f.messages.texts().isEmpty());
        QCOMPARE(f.window->tabs()->currentIndex(), 4);
        QCOMPARE(f.items.line(line).desconto.value_or(-1), 5.0);
    }

    void headerFieldsAndTheCarrierFollowTheRules()
    {
        Fixture f;
        orders::ui::OrderEntryWindow &window = *f.window;
        // Starts the order through the presenter, so the disabled "Novo" action is not needed.
        f.entry.novo();
        QTest::keyClick(&window, Qt::Key_F5);
        QCOMPARE(window.tabs()->currentIndex(), 3);
        auto *carrier = qobject_cast<QLineEdit *>(window.field("Transportadora"));
        carrier->setFocus();
        // A single digit is enough: the code is filled up to "007" before the lookup, and the
        // padded form is shown in the field.
        QTest::keyClicks(carrier, "7");
        QTest::keyClick(carrier, Qt::Key_Return); // Enter moves on, and the code is looked up
        QCOMPARE(text(window.field("TrNome")), QStringLiteral("Rápido Sete"));
        QCOMPARE(carrier->text(), QStringLiteral("007"));
        QVERIFY(QApplication::focusWidget() != carrier);

        auto *plate = qobject_cast<QLineEdit *>(window.field("TrPlaca"));
        plate->setFocus();
        QTest::keyClicks(plate, "AB1");
        // The plate is checked on leaving the field; the bad text brings a message and does not
        // reach the header.
        QTest::keyClick(plate, Qt::Key_Tab);
        QVERIFY(f.messages.texts().last().contains(QStringLiteral("Não corresponde a um Placa Válida!")));
        QCOMPARE(f.entry.document().header.text(u"TrPlaca"), QString());

        // Freight typed on the first tab goes into the order's total.
        QTest::keyClick(&window, Qt::Key_F2);
        auto *freight = qobject_cast<QDoubleSpinBox *>(window.field("Frete"));
        freight->setFocus();
        freight->selectAll();
        QTest::keyClicks(freight, "12,5");
        QTest::keyClick(freight, Qt::Key_Return);
        QVERIFY(!freight->hasFocus()); // Enter went on to the next field
        QCOMPARE(f.entry.document().header.value(u"Frete").toDouble(), 12.5);
        // The order has no items, so its total is the freight alone: 0 + 12,50.
        QCOMPARE(text(window.field("Total")), QStringLiteral("12,50"));
        // Drops the unsaved order, so that it is not pending when the window is destroyed.
        f.entry.naoGravar();
    }

    void fecharClosesTheScreenInTheMainWindow()
    {
        Fixture f;
        QMdiArea area;
        auto *window = new orders::ui::OrderEntryWindow(f.parts());
        // The screen and the MDI frame around it are two widgets, and both are set to be deleted
        // on closing. The list below becomes empty only if "Fechar" closes the frame as well.
        window->setAttribute(Qt::WA_DeleteOnClose);
        area.addSubWindow(window)->setAttribute(Qt::WA_DeleteOnClose);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        window->action("&Fechar")->trigger();
        QTRY_VERIFY(area.subWindowList().isEmpty()); // no empty frame left behind
    }

    // Alt+letter runs a toolbar command wherever the focus is in the window
    // (without typing the letter), and each command's tooltip names its key.
    void toolbarCommandsAnswerTheirAltLetters()
    {
        Fixture f;
        orders::ui::OrderEntryWindow &window = *f.window;
        f.entry.novo();
        QLineEdit *search = window.customerSearchEdit();
        search->setFocus();
        QTest::keyClicks(search, "ab");
        QTest::keyClick(search, Qt::Key_G, Qt::AltModifier);
        QCOMPARE(search->text(), QStringLiteral("ab"));
        QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("O campo Cliente deve ser preenchido!")});
        f.messages.clear();
        QVERIFY(!window.action("Imprimir")->isEnabled()); // a new order is printed once saved
        QTest::keyClick(search, Qt::Key_I, Qt::AltModifier);
        QCOMPARE(search->text(), QStringLiteral("ab")); // a disabled command's key types nothing either
        QVERIFY(f.messages.texts().isEmpty());

        QCOMPARE(window.action("Gravar")->toolTip(), QStringLiteral("Gravar (Alt+G)"));
        QCOMPARE(window.action("Cancelar")->toolTip(), QStringLiteral("Cancelar (Alt+C)"));
        QCOMPARE(window.action("e-mail")->toolTip(), QStringLiteral("e-mail (Alt+E)"));
        QSet<QKeySequence> keys;
        for (QAction *action : window.actions())
            if (!action->shortcut().isEmpty())
                keys.insert(action->shortcut());
        QCOMPARE(keys.size(), 8); // every command its own
        f.entry.naoGravar();
    }

    // Inside the main window: F2 goes to the customer search and Enter there
    // opens the search; Enter on the last field of the finance tab stays in
    // the window, so its keys keep working; Ctrl+F4 closes it.
    void theKeysStayInTheOrderWindowInsideTheMainWindow()
    {
        Fixture f;
        QWidget mainWindow;
        auto *ribbon = new QLineEdit;
        auto *area = new QMdiArea;
        auto *layout = new QVBoxLayout(&mainWindow);
        layout->addWidget(ribbon);
        layout->addWidget(area);
        QPointer<orders::ui::OrderEntryWindow> window = new orders::ui::OrderEntryWindow(f.parts());
        window->setAttribute(Qt::WA_DeleteOnClose);
        area->addSubWindow(window)->setAttribute(Qt::WA_DeleteOnClose);
        mainWindow.show();
        QApplication::setActiveWindow(&mainWindow);
        QVERIFY(QTest::qWaitForWindowActive(&mainWindow));
        f.entry.novo();

        QTest::keyClick(window->tabs()->currentWidget(), Qt::Key_F6);
        QCOMPARE(window->tabs()->currentIndex(), 4);
        QWidget *portador = window->field("Portador");
        portador->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(window->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QCOMPARE(window->tabs()->currentIndex(), 0);
        QCOMPARE(QApplication::focusWidget(), window->customerSearchEdit());
        f.searched = QStringLiteral("nada");
        QTest::keyClick(window->customerSearchEdit(), Qt::Key_Return);
        QCOMPARE(f.searched, QString()); // opened with nothing typed
        QCOMPARE(text(window->field("cliente.nome")), QStringLiteral("Padaria Ouro"));

        f.entry.naoGravar();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
        QTRY_VERIFY(area->subWindowList().isEmpty());
        QTRY_VERIFY(!window);
    }

    // A line's fiscal code corrected in its cell: a CFOP that does not fit
    // the operation is refused and the cell keeps its value; one that fits is
    // taken. Enter from the last discount still goes on to the next line.
    void aFiscalCodeIsCorrectedInItsCell()
    {
        Fixture f;
        f.db->execute(u"INSERT INTO cfop VALUES ('5102', 'Venda', 'S'), ('5405', 'Venda com ST', 'S'), "
                      u"('7102', 'Exportação', 'S')");
        orders::ui::OrderEntryWindow &window = *f.window;
        f.window->startNewOrder();
        f.rules.trocaCliente("00002", "MG", "Não", "R");
        QVERIFY(window.field("Filial")->isEnabled());
        QTest::keyClick(&window, Qt::Key_F3);
        QTest::keyClick(&window, Qt::Key_F8);
        f.typeInCell("10001");
        QVERIFY2(f.messages.texts().isEmpty(), qPrintable(f.messages.texts().join(" | ")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // The posted line fixes the new order's branch and entry type.
        QVERIFY(!window.field("Filial")->isEnabled());
        QVERIFY(!window.field("ID_TipoLancamento")->isEnabled());
        const QString before = f.items.line(0).cfopMater;
        QVERIFY(before.startsWith(u'5'));

        QTableView *grid = f.grid();
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, Column::Cfop));
        grid->edit(grid->currentIndex());
        auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(cell);
        cell->selectAll();
        QTest::keyClicks(cell, "7102"); // for operations abroad, not with a customer in MG
        QTest::keyClick(cell, Qt::Key_Return);
        QTRY_COMPARE(f.messages.texts().size(), 1); // the editor commits once Enter has gone through
        QVERIFY(f.messages.texts().first().startsWith(QStringLiteral("CFOP Saída inválido para Operação")));
        QCOMPARE(f.items.row(0).text(u"CFOP_Mater"), before);
        QTRY_COMPARE(f.current().column(), int(Column::Cfop));
        f.messages.clear();

        // Typed again in the same cell, now from the look-up: "54" and the choice it offers.
        QTRY_VERIFY(grid->viewport()->isAncestorOf(QApplication::focusWidget()));
        cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(cell && cell->completer());
        cell->selectAll();
        QTest::keyClicks(cell, "54");
        QTRY_VERIFY(cell->completer()->popup()->isVisible());
        QCOMPARE(cell->completer()->completionCount(), 1);
        QTest::keyClick(cell->completer()->popup(), Qt::Key_Down);
        QTest::keyClick(cell->completer()->popup(), Qt::Key_Return);
        QTRY_COMPARE(f.items.row(0).text(u"CFOP_Mater"), QStringLiteral("5405"));
        QVERIFY2(f.messages.texts().isEmpty(), qPrintable(f.messages.texts().join(" | ")));
        QCOMPARE(grid->model()->index(0, Column::Cfop).data().toString(), QStringLiteral("5405"));
    }

    // Where a refusal sends the user: a rule that names another column moves
    // the grid there, a customer without a type goes to the first tab, and a
    // line asked for before the discount table is chosen goes to the table.
    void aRefusalSendsTheUserWhereItSays()
    {
        {
            Fixture f;
            f.items.setMaximumDiscountChecked(true);
            orders::ui::OrderEntryWindow &window = *f.window;
            f.window->startNewOrder();
            f.rules.trocaCliente("00002", "MG", "Não", "R");
            QTest::keyClick(&window, Qt::Key_F3);
            QTest::keyClick(&window, Qt::Key_F8);
            f.typeInCell("10001");
            f.typeInCell("3");
            QCOMPARE(f.current().column(), int(Column::Desc1));
            f.typeInCell("15"); // above the product's maximum: the refusal names "Desc3 %"
            QVERIFY(f.messages.texts().last().startsWith(
                QStringLiteral("O Valor do desconto é maior que o permitido para este item.")));
            QTRY_COMPARE(f.current().column(), int(Column::Desc3));
            QTRY_VERIFY(f.grid()->viewport()->isAncestorOf(QApplication::focusWidget())); // open to type again
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
        {
            Fixture f;
            f.db->execute(u"INSERT INTO cp (codigo, nome, apelido, cidade, uf, ativo, vendedor) "
                          u"VALUES ('00009', 'Sem Tipo', 'Sem', 'Betim', 'MG', 'True', '001')");
            orders::ui::OrderEntryWindow &window = *f.window;
            f.window->startNewOrder();
            f.rules.trocaCliente("00009", "MG", "Não", "");
            QTest::keyClick(&window, Qt::Key_F3);
            QTest::keyClick(&window, Qt::Key_F8);
            QWidget *editor = QApplication::focusWidget();
            QTest::keyClicks(editor, "10001");
            QTest::keyClick(editor, Qt::Key_Return);
            QTRY_COMPARE(f.messages.texts(),
                         QStringList{QStringLiteral("Selecione corretamente o Destinatário. Averigue!")});
            QTRY_COMPARE(window.tabs()->currentIndex(), 0);
        }
        {
            Fixture f;
            f.db->execute(u"UPDATE parametros SET UtilizaTabelaPrecos = 'Sim', TabelaPrecosPorClasse = 'Sim'");
            f.items.reload();
            orders::ui::OrderEntryWindow &window = *f.window;
            f.window->startNewOrder();
            f.rules.trocaCliente("00002", "MG", "Não", "R");
            QTest::keyClick(&window, Qt::Key_F3);
            f.grid()->setFocus();
            QTest::keyClick(&window, Qt::Key_F8);
            QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Selecione primeiramente a Tabela de Preços!")});
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(window.itemsPage()->tableCombo()));
        }
    }

    // The columns hidden until the user shows them, offered in the header's menu.
    void theHiddenColumnsCanBeShown()
    {
        Fixture f;
        QHeaderView *header = f.grid()->horizontalHeader();
        for (const int column : {Column::BaseIcms, Column::ValorPis, Column::PesoLiqTotal, Column::Lucratividade,
                                 Column::DescricaoComplementar})
            QVERIFY(header->isSectionHidden(column));
        QVERIFY(!header->isSectionHidden(Column::Cfop));
        QCOMPARE(header->contextMenuPolicy(), Qt::CustomContextMenu);
    }

    // A layout remembered before the hidden columns came keeps them hidden,
    // and what the user did to it.
    void anEarlierLayoutKeepsTheNewColumnsHidden()
    {
        QStandardItemModel earlier(1, Column::DescTotal);
        QTableView before;
        before.setModel(&earlier);
        before.horizontalHeader()->resizeSection(Column::Descricao, 313);
        Fixture f;
        QVERIFY(f.window->close());
        f.form.setState(QStringLiteral("GridMateriais/Header"), before.horizontalHeader()->saveState());
        f.form.setNumber(QStringLiteral("GridMateriais/Columns"), Column::DescTotal);
        f.open();
        QHeaderView *header = f.grid()->horizontalHeader();
        QCOMPARE(header->sectionSize(Column::Descricao), 313);
        for (const int column : {Column::DescTotal, Column::BaseIcms, Column::DescricaoComplementar})
            QVERIFY(header->isSectionHidden(column));
        QVERIFY(!header->isSectionHidden(Column::Cfop));
    }

    // A branch that hides a column keeps it hidden over a remembered layout.
    void theBranchHidesColumnsOverTheRememberedLayout()
    {
        Fixture f;
        QHeaderView *header = f.grid()->horizontalHeader();
        QVERIFY(!header->isSectionHidden(Column::CstCofins));
        QVERIFY(f.window->close());
        f.db->execute(
            u"INSERT INTO auxgrid2 (filial, NomeColuna, acesso, Desconto) VALUES ('00', 'CSTCOFINS', 3, 'Não')");
        f.items.reload();
        f.open();
        QVERIFY(f.grid()->horizontalHeader()->isSectionHidden(Column::CstCofins));
    }

    void theItemsGridKeepsItsColumnsBetweenRuns()
    {
        Fixture f;
        QHeaderView *header = f.grid()->horizontalHeader();
        QVERIFY(header->isSectionHidden(Column::PrecoTabela)); // hidden until the user shows it
        header->resizeSection(Column::Descricao, 313);
        // moveSection() takes visual positions while the column constants are logical ones, so the
        // current place of Total is looked up first. Position 2 is the third from the left,
        // counting hidden columns.
        header->moveSection(header->visualIndex(Column::Total), 2);
        f.window->resize(900, 700);
        QVERIFY(f.window->close());

        f.open();
        // Fetched again: the earlier pointer belongs to the grid of the closed window.
        header = f.grid()->horizontalHeader();
        QCOMPARE(header->sectionSize(Column::Descricao), 313);
        QCOMPARE(header->visualIndex(Column::Total), 2);
        QCOMPARE(f.window->size(), QSize(900, 700));
    }

    void occurrencesAreAddedSavedAndCancelledOnTheTaxesTab()
    {
        Fixture f;
        f.entry.novo();
        // Sets the customer directly, without the search; it is the same code that pickingOuro()
        // uses.
        f.entry.setHeaderValue(QStringLiteral("CP"), QStringLiteral("00002"));
        QTest::keyClick(f.window.get(), Qt::Key_F4);
        auto *panel = f.window->findChild<orders::ui::OccurrencesPanel *>();
        QVERIFY(panel);
        QVERIFY(!panel->field("Assunto")->isEnabled()); // nothing to type into before "Nova"
        panel->newButton()->click();
        QCOMPARE(panel->grid()->model()->rowCount(), 1);
        QCOMPARE(QApplication::focusWidget(), panel->typeCombo());
        QTest::keyClicks(panel->field("Assunto"), "Entrega atrasada");
        QTest::keyClicks(panel->field("Contato"), "Sr. Pedro");
        panel->saveButton()->click();
        // Joins three columns so that one scalar query checks them all. The user was not typed: it
        // is filled in from the session.
        QCOMPARE(f.db->scalar(u"SELECT Assunto || '/' || Contato || '/' || User FROM movimocorrencia").toString(),
                 QStringLiteral("Entrega atrasada/Sr. Pedro/") + f.session.usuarioAtual);

        panel->newButton()->click();
        panel->newButton()->click();
        QCOMPARE(panel->grid()->model()->rowCount(), 3);
        // One cancel drops both unsaved occurrences, taking the count from 3 back to 1, and the
        // panel shows the saved one again.
        panel->cancelButton()->click();
        QCOMPARE(panel->grid()->model()->rowCount(), 1);
        QCOMPARE(panel->field("Assunto")->text(), QStringLiteral("Entrega atrasada"));
        f.entry.naoGravar();
    }

    // On a stored order an occurrence typed is a change of the order: the
    // toolbar offers "&Gravar" instead of "&Refresh", and "&Gravar" stores it.
    void anOccurrenceTypedOnAStoredOrderIsSavedWithTheOrder()
    {
        Fixture f;
        f.entry.novo();
        f.entry.setHeaderValue(QStringLiteral("CP"), QStringLiteral("00002"));
        f.entry.gravar();
        QVERIFY(f.entry.document().stored);
        QVERIFY(f.window->action("&Refresh")->isEnabled());
        QTest::keyClick(f.window.get(), Qt::Key_F4);
        auto *panel = f.window->findChild<orders::ui::OccurrencesPanel *>();
        QVERIFY(panel);
        panel->newButton()->click();
        QTest::keyClicks(panel->field("Assunto"), "Visita na sexta");
        QVERIFY(!f.window->action("&Refresh")->isEnabled());
        QVERIFY(f.window->action("&Gravar")->isEnabled());
        f.window->action("&Gravar")->trigger();
        QCOMPARE(f.db->scalar(u"SELECT group_concat(Assunto) FROM movimocorrencia").toString(),
                 QStringLiteral("Visita na sexta"));
        QCOMPARE(panel->grid()->model()->rowCount(), 1);
    }
};

FV_QTEST_MAIN(OrderEntryWindowTest)
#include "orderentry_test.moc"
