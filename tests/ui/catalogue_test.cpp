/*
 * Drives the catalogue with real key presses and mouse clicks, from the search through the product
 * grid and the cart to the order behind it. The Fixture owns the order entry, and its
 * inCatalogue() queues a test's steps before opening the modal catalogue, then returns once that
 * has closed. Checks on the window therefore stand inside the callback, and checks on the
 * resulting order after it. Answers to questions are queued in the scripted messages before the
 * key that raises them. Opening the catalogue twice in one Fixture shows what it remembers.
 */
#include "orders/cartmodel.h"
#include "orders/cataloguepresenter.h"
#include "orders/ui/cartpanel.h"
#include "orders/ui/cataloguewindow.h"
#include "presentation/querymodel.h"
#include "products/ui/productfilterpanel.h"
#include "products/ui/productgridpanel.h"
#include "products/ui/productoptionsmenu.h"
#include "support/orderentryrig.h"
#include "support/qtestmain.h"
#include "support/toolbarkeys.h"
#include "widgets/groupingbar.h"
#include "widgets/resultgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

using namespace fv;
using orders::ui::CatalogueWindow;
using Focus = orders::OrderEntryPresenter::Focus;

namespace {

// A new order for Padaria Ouro (MG) in the order entry, whose "Adicionar
// [F8]" opens the real catalogue over it.
struct Fixture : test::OrderEntryRig {
    // Counts the calls of the opener, also those that end without a catalogue on the screen.
    int opened = 0;

    explicit Fixture(bool withCustomer = true)
    {
        open({}, [this] {
            ++opened;
            return orders::ui::openCatalogue(entry, items, rules.tabelas(),
                                             {*db, messages, lookups, home.settings(), stock}, window.get());
        });
        entry.novo();
        if (withCustomer)
            entry.setHeaderValue(QStringLiteral("CP"), QStringLiteral("00002"));
        // Whatever the setup reported is dropped, so a test sees only the messages of its own
        // steps.
        messages.clear();
    }

    // Presses F8 on the items page and does in the catalogue what `user`
    // does; a catalogue the user left open is then closed without questions.
    void inCatalogue(const std::function<void(CatalogueWindow &)> &user)
    {
        QApplication::setActiveWindow(window.get()); // back from an earlier catalogue
        QTest::keyClick(window.get(), Qt::Key_F3);
        // The F8 below does not return while the modal catalogue is open, so the steps have to be
        // queued first. The timer fires in the catalogue's own event loop, when it is already the
        // active modal widget. A check that fails inside `user` returns from `user` only, and the
        // catalogue is still closed afterwards.
        QTimer::singleShot(0, window.get(), [user] {
            auto *catalogue = qobject_cast<CatalogueWindow *>(QApplication::activeModalWidget());
            QVERIFY(catalogue);
            QApplication::setActiveWindow(catalogue); // offscreen windows are not activated on their own
            QVERIFY(QTest::qWaitForWindowActive(catalogue));
            user(*catalogue);
            if (catalogue->isVisible())
                catalogue->done(QDialog::Rejected);
        });
        QTest::keyClick(window.get(), Qt::Key_F8);
    }

    // The codes in line order, which is also the order in which the cart handed them over.
    QStringList orderCodes() const
    {
        QStringList codes;
        for (int i = 0; i < items.lineCount(); ++i)
            codes << items.line(i).codigo;
        return codes;
    }
};

void searchFor(CatalogueWindow &catalogue, const char *text)
{
    // The text is typed straight into the field, so this check is what proves that the user would
    // find the focus there. When it fails, only this helper returns and the caller carries on.
    QCOMPARE(QApplication::focusWidget(), catalogue.searchEdit());
    QTest::keyClicks(catalogue.searchEdit(), text);
    QTest::keyClick(catalogue.searchEdit(), Qt::Key_Return);
}

// As a hand does it: the first click of the two is a press of its own.
void doubleClick(QAbstractItemView *view, const QModelIndex &index)
{
    const QPoint at = view->visualRect(index).center();
    // An index scrolled out of view has a rectangle outside the viewport, and a click there would
    // miss it. Callers must scroll to the item first.
    QVERIFY(view->viewport()->rect().contains(at));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

// Every test builds its own Fixture, so neither the order nor the remembered arrangement passes
// from one test to the next.
class CatalogueWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void threeProductsGoFromTheCatalogueIntoTheOrder()
    {
        Fixture f;
        f.inCatalogue([&f](CatalogueWindow &catalogue) {
            QVERIFY(catalogue.windowTitle().startsWith("Consulta Materiais - "));
            QVERIFY(catalogue.windowTitle().endsWith("] - Padaria Ouro - Ouro"));
            QCOMPARE(test::keyTips(catalogue),
                     (QStringList{"Refresh (Alt+S)", "Reservas (Alt+R)", "Pesagens (Alt+P)", "Ficha (Alt+F)",
                                  "Excel (Alt+X)", "Opções (Alt+O)", "Fechar (Alt+E)"}));
            searchFor(catalogue, "100");
            QTableView *products = catalogue.productGrid();
            QCOMPARE(QApplication::focusWidget(), products);
            QCOMPARE(products->model()->rowCount(), 3); // the inactive FARINHA is not listed
            // Enter on a product puts it in the cart; the focus stays on the products.
            QTest::keyClick(products, Qt::Key_Return);
            // The first product is already in the cart, so the loop starts at 1 and moves down
            // before each Enter, adding the products in rows 1 and 2. With the list sorted by
            // description, the cart receives 10002, 10001 and 10003.
            for (int next = 1; next < 3; ++next) {
                QTest::keyClick(products, Qt::Key_Down);
                QTest::keyClick(products, Qt::Key_Return);
            }
            QCOMPARE(QApplication::focusWidget(), products);
            // Adding products must not raise a message. If one appears, its text is printed with
            // the failure.
            QVERIFY2(f.messages.texts().isEmpty(), qPrintable(f.messages.texts().join(" | ")));

            // Three pieces of coffee typed in the cart.
            QTableView *cart = catalogue.cartPanel()->grid();
            QCOMPARE(cart->model()->rowCount(), 3);
            QCOMPARE(cart->model()->index(1, orders::CartModel::Codigo).data().toString(), QStringLiteral("10001"));
            catalogue.cartPanel()->focusGrid();
            // Row 1 is the coffee, since the cart keeps the order in which the products were
            // added.
            cart->setCurrentIndex(cart->model()->index(1, orders::CartModel::Qtde));
            QTest::keyClicks(cart, "3");
            // Typing has opened an editor in the cell and the focus is in it, so Enter goes to the
            // focused widget and not to the grid.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // The caption checked next depends on this quantity, so the test waits for it. The
            // total comes out when the IPI is rounded line by line: 7,88 + 63,00 + 12,96 = 83,84.
            // Taken once on the sum of 79,84 it would give 83,83.
            QTRY_COMPARE(cart->model()->index(1, orders::CartModel::Qtde).data().toString(), QStringLiteral("3,000"));
            // 7,50 + 3 x 20,00 + 12,34 with IPI 5 %.
            QCOMPARE(catalogue.dock(CatalogueWindow::CartPanelDock)->windowTitle(),
                     QStringLiteral("[F6] - Carrinho de Compras - (3)  -  R$ 83,84"));

            // F10 hands the cart to the order and closes the catalogue without asking anything.
            QTest::keyClick(cart, Qt::Key_F10);
            QVERIFY(!catalogue.isVisible());
        });
        QCOMPARE(f.opened, 1);
        // The order's lines follow the cart, not the numbers of the codes.
        QCOMPARE(f.orderCodes(), (QStringList{"10002", "10001", "10003"}));

        // The lines are the order's own: as if their codes and quantities had been typed.
        test::OrderEntryRig typed;
        typed.entry.novo();
        typed.entry.setHeaderValue(QStringLiteral("CP"), QStringLiteral("00002"));
        for (const auto &[code, qtde] : {std::pair{"10002", 1.0}, {"10001", 3.0}, {"10003", 1.0}}) {
            const int line = typed.items.addLine();
            // Both setters return something that tests true when a value is refused, so the
            // negation checks that it was taken.
            QVERIFY(!typed.items.setCodigo(line, QString::fromLatin1(code)));
            QVERIFY(!typed.items.setQtde(line, qtde));
        }
        // The figures are compared with those of the typed order instead of fixed numbers, so the
        // test holds as long as both ways calculate alike.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(f.items.line(i).qtde, typed.items.line(i).qtde);
            QCOMPARE(f.items.line(i).figures.unitarioLiquido, typed.items.line(i).figures.unitarioLiquido);
            QCOMPARE(f.items.line(i).figures.total, typed.items.line(i).figures.total);
            QCOMPARE(f.items.line(i).figures.valorIpi, typed.items.line(i).figures.valorIpi);
        }
        QCOMPARE(f.entry.document().header.value(u"Total").toDouble(),
                 typed.entry.document().header.value(u"Total").toDouble());
    }

    // A quantity typed into a cart cell and not confirmed with Enter goes with
    // the command that follows; a refused one stops the command, its cell open.
    void anUnconfirmedCartCellGoesWithTheCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("ordered"); // the coffee's quantity in the order; -1: the catalogue stays open
        QTest::newRow("F10") << "F10"
                             << "3" << 3.0;
        QTest::newRow("the send button") << "button"
                                         << "3" << 3.0;
        QTest::newRow("F9 declined, then F10") << "F9"
                                               << "3" << 3.0;
        QTest::newRow("closing, then F10") << "close"
                                           << "3" << 3.0;
        // Zero is a valid entry here: the product still becomes a line of the order. Its quantity
        // may be 0 or unset, as the comparison at the end reads both as 0.
        QTest::newRow("no quantity") << "F10"
                                     << "0" << 0.0;
        QTest::newRow("a refused quantity") << "F10"
                                            << "a" << -1.0;
    }
    void anUnconfirmedCartCellGoesWithTheCommand()
    {
        QFETCH(QString, command);
        QFETCH(QString, typed);
        QFETCH(double, ordered);
        Fixture f;
        f.inCatalogue([&](CatalogueWindow &catalogue) {
            searchFor(catalogue, "100");
            QTableView *products = catalogue.productGrid();
            // Selecting each row directly gives the same cart as walking down the list: one piece
            // each of 10002, 10001 and 10003.
            for (int row = 0; row < 3; ++row) {
                products->setCurrentIndex(products->model()->index(row, 0));
                QTest::keyClick(products, Qt::Key_Return);
            }
            QTableView *cart = catalogue.cartPanel()->grid();
            QCOMPARE(cart->model()->index(1, orders::CartModel::Codigo).data().toString(), QStringLiteral("10001"));
            catalogue.cartPanel()->focusGrid();
            const QModelIndex qtde = cart->model()->index(1, orders::CartModel::Qtde);
            cart->setCurrentIndex(qtde);
            QTest::keyClicks(cart, qPrintable(typed)); // no Enter: the cell's editor stays open
            QWidget *editor = QApplication::focusWidget();
            // Proves that the focused widget is the cell's open editor. Without this the test
            // could pass on a value that had already been stored.
            QCOMPARE(cart->indexWidget(qtde), editor);
            f.messages.clear();

            // "F10" and "F9" differ in when the cell is stored. F10 has no branch of its own here
            // and meets the editor still open, while F9 and closing store the value first and are
            // then declined.
            if (command == u"button") {
                catalogue.cartPanel()->sendButton()->click();
            } else if (command == u"F9") {
                // The answer has to be queued before the key, because the question is asked while
                // the key is being handled.
                f.messages.answer(false); // "Remover o Material?"
                QTest::keyClick(editor, Qt::Key_F9);
                QCOMPARE(f.messages.texts().size(), 1);
                QCOMPARE(cart->model()->rowCount(), 3);
                // Declining the removal keeps the line, and the typed 3 has been stored although
                // Enter was never pressed.
                QCOMPARE(qtde.data().toString(), QStringLiteral("3,000"));
            } else if (command == u"close") {
                f.messages.answer(false); // "Existem alterações não enviadas ... Sair mesmo assim?"
                catalogue.close();
                // One "no" is enough to keep the catalogue open, and the quantity has been stored
                // by then.
                QVERIFY(catalogue.isVisible());
                QCOMPARE(qtde.data().toString(), QStringLiteral("3,000"));
            }
            // The button has already sent the cart. The other commands finish with F10, sent to
            // whichever widget has the focus now, since the editor may be gone.
            if (command != u"button")
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);

            if (ordered < 0) {
                QCOMPARE(f.messages.texts(), QStringList{"\"a\" não é um número válido."});
                QVERIFY(catalogue.isVisible());
                // It must be the same editor object, not a new one opened over the cell. The model
                // still holds the 1,000 the product was added with.
                QCOMPARE(cart->indexWidget(qtde), editor); // typed again in its cell
                QCOMPARE(QApplication::focusWidget(), editor);
                QCOMPARE(qtde.data().toString(), QStringLiteral("1,000"));
            } else {
                QVERIFY(!catalogue.isVisible());
            }
        });
        if (ordered < 0) {
            // The refused F10 sent nothing at all, not even the two lines whose quantities were in
            // order.
            QCOMPARE(f.items.lineCount(), 0);
            return;
        }
        QCOMPARE(f.orderCodes(), (QStringList{"10002", "10001", "10003"}));
        QCOMPARE(f.items.line(1).qtde.value_or(0), ordered);
    }

    // Every place a product shows in: the fixed "Material" band (Código,
    // Descrição, UN), the other columns, and the grouped view.
    void aProductGoesIntoTheCartFromEveryPlaceItShows_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("name"); // of the result's column, for the grid
        QTest::newRow("Código") << "band"
                                << "codigo";
        QTest::newRow("Descrição") << "band"
                                   << "descricao";
        QTest::newRow("UN") << "band"
                            << "unidade";
        QTest::newRow("Preço de Venda") << "grid"
                                        << "precovenda";
        QTest::newRow("grouped, double-click") << "grouped" << QString();
        QTest::newRow("grouped, Enter") << "grouped Enter" << QString();
    }
    void aProductGoesIntoTheCartFromEveryPlaceItShows()
    {
        QFETCH(QString, place);
        QFETCH(QString, name);
        Fixture f;
        f.inCatalogue([&](CatalogueWindow &catalogue) {
            searchFor(catalogue, "100");
            // The grid is handed out as a plain table view. The cast reaches the fixed band, which
            // is a view of its own laid over the grid.
            auto *products = static_cast<widgets::FrozenGrid *>(catalogue.productGrid());
            auto *result = qobject_cast<presentation::QueryModel *>(products->model());
            QCOMPARE(result->rowCount(), 3);
            QTableView *cart = catalogue.cartPanel()->grid();
            QCOMPARE(cart->model()->rowCount(), 0);
            // Columns are looked up by their name in the result, so the test does not depend on
            // their position.
            const int codigo = result->columnIndex(u"codigo");
            // By description: ACUCAR, CAFE, OLEO; the second one is chosen.
            const QString chosen = products->model()->index(1, codigo).data().toString();
            QCOMPARE(chosen, QStringLiteral("10001"));

            // The widget expected to have the focus at the end. It stays the product grid even
            // when the click lands on the fixed band.
            QAbstractItemView *view = products;
            if (place == u"band" || place == u"grid") {
                QTableView *on = place == u"band" ? products->frozenView() : products;
                const int column = result->columnIndex(name);
                // A column shown in the other view has no area here to click on, so this makes
                // sure the place under test is really visible.
                QVERIFY(!on->isColumnHidden(column));
                // Grid and band show the same model, so one index serves both. Row 1 is the
                // product chosen above.
                doubleClick(on, result->index(1, column));
            } else {
                catalogue.optionsMenu()->groupingAction()->trigger();
                auto *bar = static_cast<widgets::GroupingBar *>(catalogue.productPanel()->groupingBar());
                // All three products share one unit, so grouping by it gives a single group that
                // holds them all. The column is matched without regard to case.
                bar->columnBox()->setCurrentIndex(
                    bar->columnBox()->findData("unidade", Qt::UserRole, Qt::MatchFixedString));
                QTreeView *tree = catalogue.productPanel()->groupedGrid();
                view = tree;
                QVERIFY(tree->isVisible());
                const QModelIndex group = tree->model()->index(0, 0);
                // A group's row holds no product: a double-click opens it, Enter closes it again.
                doubleClick(tree, group);
                QVERIFY(tree->isExpanded(group));
                // Waits for the group's rows, which need not be there the moment it opens.
                QTRY_COMPARE(tree->model()->rowCount(group), 3);
                QCOMPARE(cart->model()->rowCount(), 0);
                QVERIFY(f.messages.texts().isEmpty());
                // Inside the group the products keep the order of the flat list, so row 1 is again
                // the chosen one.
                const QModelIndex product = tree->model()->index(1, 0, group);
                QCOMPARE(product.data().toString(), chosen);
                if (place == u"grouped") {
                    // The product may lie below the visible part of the tree, and doubleClick()
                    // needs it inside the viewport.
                    tree->scrollTo(product);
                    doubleClick(tree, product);
                } else {
                    tree->setFocus();
                    // The group is still open from the double-click, so Enter closes it and must
                    // leave the cart empty. It is then opened again to reach the product.
                    tree->setCurrentIndex(group);
                    QTest::keyClick(tree, Qt::Key_Return);
                    QVERIFY(!tree->isExpanded(group));
                    QCOMPARE(cart->model()->rowCount(), 0);
                    tree->expand(group);
                    tree->setCurrentIndex(product);
                    QTest::keyClick(tree, Qt::Key_Return);
                }
            }
            QVERIFY2(f.messages.texts().isEmpty(), qPrintable(f.messages.texts().join(" | ")));
            // Exactly one line: the single click that comes before a double-click must not add the
            // product a second time.
            QCOMPARE(cart->model()->rowCount(), 1);
            QCOMPARE(cart->model()->index(0, orders::CartModel::Codigo).data().toString(), chosen);
            // Adding a product leaves the cart in view, whichever place it was picked from.
            QVERIFY(!catalogue.dock(CatalogueWindow::CartPanelDock)->isHidden());
            QCOMPARE(QApplication::focusWidget(), view); // the next product is picked where this one was
        });
    }

    // F6 shows the cart again as large as the user left it, also in the next
    // catalogue when it was hidden as the last one closed; so does a product
    // added while it is hidden.
    void theCartKeepsItsSizeWhenHiddenAndShown()
    {
        Fixture f;
        // Measured in the first catalogue and compared in the two that follow.
        int height = 0;
        f.inCatalogue([&height](CatalogueWindow &catalogue) {
            QDockWidget *cart = catalogue.dock(CatalogueWindow::CartPanelDock);
            // A taller window whose products take most of it, as a user arranges it.
            catalogue.resize(catalogue.width(), 960);
            // The layout settles some time after the resize. The cart has to pass 400 here and
            // fall below it after the products have grown, which shows that the height kept is the
            // user's and not the one the window started with.
            QTRY_VERIFY(cart->height() > 400);
            // The docks live in a main window inside the catalogue, and only that window can
            // resize them.
            auto *main = qobject_cast<QMainWindow *>(cart->parentWidget());
            main->resizeDocks({catalogue.dock(CatalogueWindow::ProductsPanel)}, {600}, Qt::Vertical);
            QTRY_VERIFY(cart->height() < 400);
            height = cart->height();

            QTest::keyClick(catalogue.searchEdit(), Qt::Key_F6);
            QVERIFY(cart->isHidden());
            // The cart's grid can no longer hold the focus once it is hidden, so from here on the
            // keys go to whatever widget has it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
            QVERIFY(!cart->isHidden());
            QCOMPARE(QApplication::focusWidget(), catalogue.cartPanel()->grid());
            QTRY_COMPARE(cart->height(), height);
            cart->close(); // its title bar's button
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
            QTRY_COMPARE(cart->height(), height);
            // Leaves the cart hidden and empty, so Escape closes without a question and the next
            // catalogue has to start with it hidden.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        // The first round shows the cart by F6 and hides it again before leaving, which gives the
        // second round the same start. The second shows it by adding a product, and inCatalogue()
        // closes that catalogue with its cart unsent.
        for (const bool byKey : {true, false})
            f.inCatalogue([&height, byKey](CatalogueWindow &catalogue) {
                QDockWidget *cart = catalogue.dock(CatalogueWindow::CartPanelDock);
                QVERIFY(cart->isHidden());
                if (byKey) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
                } else {
                    searchFor(catalogue, "CAFE");
                    QTest::keyClick(catalogue.productGrid(), Qt::Key_Return);
                }
                QVERIFY(!cart->isHidden());
                QTRY_COMPARE(cart->height(), height);
                if (byKey) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6); // hidden for the next one
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                }
            });
    }

    // No catalogue appears, so inCatalogue() cannot be used and the keys are sent directly. The
    // opener is still called once, and the refusal comes from within it. The user is taken back to
    // the first page, to the field that has to be filled.
    void withoutACustomerTheCatalogueDoesNotOpen()
    {
        Fixture f(false);
        QTest::keyClick(f.window.get(), Qt::Key_F3);
        QTest::keyClick(f.window.get(), Qt::Key_F8);
        QCOMPARE(f.opened, 1);
        QCOMPARE(f.messages.texts(),
                 QStringList{"Preencha primeiramente o campo Destinatário para que \r\no sistema determine a "
                             "alíquota de ICMS. "});
        QCOMPARE(f.window->tabs()->currentIndex(), 0);
        QCOMPARE(QApplication::focusWidget(), f.window->customerSearchEdit());
    }

    // Escape asks two questions in a row. The answers yes and no keep the catalogue open, and only
    // yes and yes close it. The order stays empty, as nothing was sent.
    void unsentChangesAreGivenUpOnlyAfterTwoYeses()
    {
        Fixture f;
        f.inCatalogue([&f](CatalogueWindow &catalogue) {
            searchFor(catalogue, "CAFE");
            QTest::keyClick(catalogue.productGrid(), Qt::Key_Return);
            // Only the questions raised by Escape are to be compared below.
            f.messages.clear();
            f.messages.answer(true);
            f.messages.answer(false);
            QTest::keyClick(catalogue.productGrid(), Qt::Key_Escape);
            QCOMPARE(f.messages.texts(),
                     (QStringList{"Existem alterações não enviadas para a tela de Pedidos. Sair mesmo assim?",
                                  "Tem certeza?"}));
            QVERIFY(catalogue.isVisible());
            f.messages.answer(true);
            f.messages.answer(true);
            QTest::keyClick(catalogue.productGrid(), Qt::Key_Escape);
            QVERIFY(!catalogue.isVisible());
        });
        QCOMPARE(f.items.lineCount(), 0);
    }

    void functionKeysShowAndHideThePanelsAndTheArrangementIsRemembered()
    {
        Fixture f;
        f.inCatalogue([](CatalogueWindow &catalogue) {
            QDockWidget *filters = catalogue.dock(CatalogueWindow::FilterPanel);
            QDockWidget *purchases = catalogue.dock(CatalogueWindow::PurchasesPanel);
            QDockWidget *cart = catalogue.dock(CatalogueWindow::CartPanelDock);
            // The filters start hidden, so the first F4 shows them and moves the focus to their
            // first choice.
            QVERIFY(filters->isHidden());
            QTest::keyClick(catalogue.searchEdit(), Qt::Key_F4);
            QVERIFY(!filters->isHidden());
            QCOMPARE(QApplication::focusWidget(), catalogue.filterPanel()->apenasAtivos());
            QVERIFY(catalogue.filterPanel()->apenasAtivos()->isChecked());
            // F5 with the filters shown: every active material.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
            QCOMPARE(catalogue.productGrid()->model()->rowCount(), 3);
            QCOMPARE(QApplication::focusWidget(), catalogue.productGrid());
            // Hiding the filters must not take the focus away from the products, where F5 had put
            // it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
            QVERIFY(filters->isHidden());
            QCOMPARE(QApplication::focusWidget(), catalogue.productGrid());

            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
            QVERIFY(cart->isHidden());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
            QVERIFY(!purchases->isHidden());
            // Within the catalogue F8 leads back to the search field. The same key opens the
            // catalogue from the order entry.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
            QCOMPARE(QApplication::focusWidget(), catalogue.searchEdit());
            QTest::keyClick(catalogue.searchEdit(), Qt::Key_Escape); // nothing in the cart: no question
            QVERIFY(!catalogue.isVisible());
        });
        // The second catalogue must start as the first was left: cart hidden, purchases shown.
        // Both differ from the first start, so a default arrangement would fail here.
        f.inCatalogue([](CatalogueWindow &catalogue) {
            QVERIFY(catalogue.dock(CatalogueWindow::CartPanelDock)->isHidden());
            QVERIFY(!catalogue.dock(CatalogueWindow::PurchasesPanel)->isHidden());
        });
        QCOMPARE(f.opened, 2);
    }
};

FV_QTEST_MAIN(CatalogueWindowTest)
#include "catalogue_test.moc"
