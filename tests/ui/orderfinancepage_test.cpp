/*
 * Drives an order's finance page with simulated keys and mouse clicks over a database created in a
 * test home, then checks grid, footer, messages and saved rows. Each test builds its own Fixture,
 * which seeds the tables, starts a new order, fills its header without a payment condition and
 * shows the page as the active window. The test then sets the condition and works on the
 * installments through the page's widgets. Many keys go to whatever holds the focus, so a step
 * relies on where the one before it left off.
 */
#include "common/dateformats.h"
#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "lookups/lookupmodule.h"
#include "orders/orderentrypresenter.h"
#include "orders/orderheaderrules.h"
#include "orders/orderinstallmentsmodel.h"
#include "orders/orderinstallmentspresenter.h"
#include "orders/orderitemspresenter.h"
#include "orders/stockmovement.h"
#include "orders/ui/headerfields.h"
#include "orders/ui/orderentryparts.h"
#include "orders/ui/orderfinancepage.h"
#include "store/audit.h"
#include "store/formsettings.h"
#include "support/orderfixture.h"
#include "support/productfixture.h"
#include "support/qtestmain.h"
#include "support/testhome.h"
#include "widgets/enternavigation.h"
#include "widgets/lookupcombo.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace fv;
using Column = orders::OrderInstallmentsModel::Column;

namespace {

// Shows nothing, so no stock window can open over the page and take the focus the tests rely on.
struct NoStockDialog : orders::StockDialog {
    void show(orders::StockMovementPresenter &) override {}
};

// Members are built from top to bottom and destroyed in reverse, and later ones take references to
// earlier ones. Keep db below home, the presenters below db, messages and session, and page below
// the presenters, so that the widgets go before the objects they were given.
struct Fixture {
    test::TestHome home;
    std::unique_ptr<store::Database> db = home.createDatabaseWithTables(
        test::orderEntryTables({"condicaopagto", "formapagto", "portador"}) + test::pricedProductTables());
    SessionSettings session = test::orderSession();
    ScriptedMessageService messages;
    store::Audit audit{*db, session, messages};
    orders::OrderEntryPresenter entry{*db, messages, session, audit, nullptr};
    orders::OrderHeaderRules rules{*db, messages, entry};
    NoStockDialog stock;
    orders::OrderItemsPresenter items{entry, *db, messages, session, stock};
    orders::OrderInstallmentsPresenter installments{entry, *db, messages};
    lookups::LookupModule lookups{*db, session};
    store::FormSettings form{home.settings(), QStringLiteral("Parametros/Form/FRMPedidosLanc")};
    orders::ui::HeaderFields fields{entry};
    std::unique_ptr<orders::ui::FinancePage> page;
    int pendingLines = 0;

    Fixture()
    {
        session.empresaAtual = QStringLiteral("010");
        test::seedSalesOperation(*db);
        test::seedPricedProducts(*db, QStringLiteral("MG"));
        db->executeScript(
            u"INSERT INTO cp (codigo, nome, apelido, uf) VALUES ('00002', 'Padaria Ouro', 'Ouro', 'MG');"
            u"INSERT INTO condicaopagto (Codigo, Descricao, percentual_entrada, entrada_dias, numero_parcelas, "
            u"percentual_Parcelas, parcelas_dias) VALUES ('001', 'À vista', 100, 0, 0, 0, 0), "
            u"('002', 'Entrada + 30/60', 40, 0, 2, 30, 30);"
            u"INSERT INTO formapagto (Codigo, Descricao) VALUES ('01', 'Boleto');"
            u"INSERT INTO portador (Codigo, Descricao) VALUES ('341', 'Itaú');");
        entry.create();
        installments.setPendingLineHook([this] { ++pendingLines; });
        entry.novo();
        // CondicaoPagto is left out for the tests to set. The expected values and due dates are
        // worked out from Total and CEmissao: 100.01 does not split evenly, and 14 December
        // carries the later due dates into the next year.
        const std::pair<const char *, QVariant> header[] = {
            {"CP", "00002"},
            {"Total", 100.01},
            {"FormaPagto", "01"},
            {"Portador", "341"},
            {"CEmissao", toDateNumber(QDateTime({2026, 12, 14}, {9, 0}))}};
        for (const auto &[column, value] : header)
            entry.setHeaderValue(QString::fromLatin1(column), value);

        page = std::make_unique<orders::ui::FinancePage>(
            orders::ui::OrderEntryParts{entry, rules, items, installments, lookups, form, {}}, fields, installments, nullptr);
        widgets::EnterNavigation::install(page.get()); // as the order entry window does on its pages
        page->resize(700, 500);
        page->show();
        // Without an active window QApplication::focusWidget() is null and key clicks have no
        // target, so a page that does not become active ends the whole program instead of failing
        // one check.
        QApplication::setActiveWindow(page.get());
        if (!QTest::qWaitForWindowActive(page.get()))
            qFatal("finance page not active");
    }

    // Enter as the user's keyboard delivers it: to an open list first.
    void pressEnter()
    {
        // An open completion list gets the key even if the focus widget is still the field behind
        // it. One Enter therefore takes the entry from the list, and a second, sent once the list
        // has closed, reaches the field.
        QWidget *popup = QApplication::activePopupWidget();
        QTest::keyClick(popup ? popup : QApplication::focusWidget(), Qt::Key_Return);
        if (popup) {
            // The offscreen platform activates the list's window late, after it closed: the page takes it back.
            QTest::qWait(20);
            page->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(page.get()));
        }
    }

    QTableView *grid() const { return page->grid(); }
    QModelIndex current() const { return grid()->currentIndex(); }
    QString cell(int row, int column) const { return grid()->model()->index(row, column).data().toString(); }

    // Types into the cell being edited and presses Enter; the grid opens the next cell's editor.
    void typeInCell(const QString &typed)
    {
        // An editor must already be open: isAncestorOf() is false for the viewport itself, so a
        // focus resting on the grid does not pass. QVERIFY returns from this helper alone; the
        // calling test goes on with its next line.
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && grid()->viewport()->isAncestorOf(editor));
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->selectAll();
        QTest::keyClicks(editor, typed);
        // Closing the editor may delete it. QPointer then turns null instead of dangling, and the
        // wait below can still compare with it.
        QPointer<QWidget> typedIn = editor;
        QTest::keyClick(editor, Qt::Key_Return);
        // The next editor may come through the event loop, hence the retry. A fresh editor on the
        // same cell, after a refused value, satisfies this as well, so callers check current() to
        // learn which cell is being edited.
        QTRY_VERIFY(QApplication::focusWidget() != typedIn && QApplication::focusWidget() &&
                    grid()->viewport()->isAncestorOf(QApplication::focusWidget()));
    }
};

} // namespace

class OrderFinancePageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aScheduleIsCreatedAndEditedFromTheKeyboard()
    {
        Fixture f;
        orders::ui::FinancePage &page = *f.page;
        QCOMPARE(page.footer()->text(), QStringLiteral("0,00"));

        // The payment condition typed and taken with Enter, which moves on.
        auto *condition = qobject_cast<widgets::LookupCombo *>(f.fields.field("CondicaoPagto"));
        QVERIFY(condition);
        page.entered();
        QVERIFY(condition->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == condition);
        QTest::keyClicks(condition->lineEdit(), "002");
        f.pressEnter(); // in the list of what fits
        // The Enter given to the list has already stored the code in the order's header while the
        // focus is still in the combo; the next one moves the focus on.
        QCOMPARE(f.entry.document().header.text(u"CondicaoPagto"), QStringLiteral("002"));
        f.pressEnter();
        QVERIFY(!condition->isAncestorOf(QApplication::focusWidget()));

        QTest::mouseClick(page.createButton(), Qt::LeftButton);
        QVERIFY2(f.messages.texts().isEmpty(), qPrintable(f.messages.texts().join(" | ")));
        QCOMPARE(f.pendingLines, 1);
        QCOMPARE(f.grid()->model()->rowCount(), 3);
        // Condition 002 asks for 40% at once and two parts of 30% after 30 and 60 days. Of 100.01
        // that gives 40.00 and 30.00 after rounding, and the last row takes what remains, 100.01 -
        // 70.00 = 30.01, so the sum meets the total. Counted from 14/12/2026, 30 days lead to
        // 13/01/2027 and 60 days to 12/02/2027.
        const QStringList values = {"40,00", "30,00", "30,01"};
        const QStringList dates = {"14/12/2026", "13/01/2027", "12/02/2027"};
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(f.cell(row, Column::Parcela), QString::number(row + 1));
            QCOMPARE(f.cell(row, Column::Valor), values.at(row));
            QCOMPARE(f.cell(row, Column::Vencimento), dates.at(row));
            QCOMPARE(f.cell(row, Column::FormaPagto), QStringLiteral("01 - Boleto"));
            QCOMPARE(f.cell(row, Column::Portador), QStringLiteral("341 - Itaú"));
        }
        QCOMPARE(page.footer()->text(), QStringLiteral("100,01"));
        QCOMPARE(f.current(), f.grid()->model()->index(0, Column::Valor));
        QCOMPARE(QApplication::focusWidget(), f.grid());

        // A value typed the Brazilian way; Enter goes on to the days.
        QTest::keyClick(f.grid(), Qt::Key_F2);
        f.typeInCell("35,5");
        QCOMPARE(f.cell(0, Column::Valor), QStringLiteral("35,50"));
        // 35.50 + 30.00 + 30.01 = 95.51: the other rows are not adjusted to make up for the
        // change.
        QCOMPARE(page.footer()->text(), QStringLiteral("95,51"));
        QCOMPARE(f.current(), f.grid()->model()->index(0, Column::Dias));

        // Text for days is refused: the same cell is typed again.
        f.typeInCell("dez");
        QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("\"dez\" não é um número válido.")});
        QCOMPARE(f.current(), f.grid()->model()->index(0, Column::Dias));
        QCOMPARE(f.cell(0, Column::Dias), QStringLiteral("0"));
        f.messages.clear();
        f.typeInCell("10");
        QCOMPARE(f.cell(0, Column::Vencimento), QStringLiteral("24/12/2026"));
        QCOMPARE(f.current(), f.grid()->model()->index(0, Column::Vencimento));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

        // The unlabelled button appends a row and puts the value in edit.
        QVERIFY(page.appendButton()->text() == QStringLiteral("+"));
        QTest::mouseClick(page.appendButton(), Qt::LeftButton);
        QCOMPARE(f.grid()->model()->rowCount(), 4);
        QCOMPARE(f.cell(3, Column::Parcela), QStringLiteral("4"));
        // The new row starts with 30 days, although the row above it falls due after 60.
        QCOMPARE(f.cell(3, Column::Dias), QStringLiteral("30"));
        QCOMPARE(f.current(), f.grid()->model()->index(3, Column::Valor));
        f.typeInCell("4,5");
        // 95.51 + 4.50 brings the sum back to the order's total before it is saved.
        QCOMPARE(page.footer()->text(), QStringLiteral("100,01"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

        // The footer stays under "Valor".
        const QRect valor(
            f.grid()->viewport()->mapTo(&page, QPoint(f.grid()->columnViewportPosition(Column::Valor), 0)),
            QSize(f.grid()->columnWidth(Column::Valor), 1));
        // Both rectangles are mapped to the page's coordinates before they are compared. The left
        // edges may differ by two pixels, the widths not at all.
        const QRect footer(page.footer()->mapTo(&page, QPoint(0, 0)), page.footer()->size());
        QVERIFY(qAbs(footer.left() - valor.left()) <= 2);
        QCOMPARE(footer.width(), valor.width());

        QCOMPARE(f.entry.gravar(), orders::OrderEntryPresenter::Focus::Unchanged);
        QVERIFY2(f.messages.texts().isEmpty(), qPrintable(f.messages.texts().join(" | ")));
        QCOMPARE(f.db->scalar(u"SELECT count(*) FROM movimdupls").toInt(), 4);
    }

    void aRefusalFocusesTheFieldItNames()
    {
        Fixture f;
        orders::ui::FinancePage &page = *f.page;
        // Condition 001 asks for 100% at once and has no further parts, so the schedule is a
        // single row.
        f.entry.setHeaderValue("CondicaoPagto", "001");
        QTest::mouseClick(page.createButton(), Qt::LeftButton);
        QCOMPARE(f.grid()->model()->rowCount(), 1);

        f.entry.setHeaderValue("Portador", QVariant());
        // Puts the focus elsewhere first, so that finding it in Portador afterwards is the
        // refusal's doing.
        page.appendButton()->setFocus();
        QTest::mouseClick(page.createButton(), Qt::LeftButton);
        QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Campo Portador deve ser preenchido...!")});
        QWidget *portador = f.fields.field("Portador");
        QTRY_VERIFY(QApplication::focusWidget() == portador || portador->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(f.grid()->model()->rowCount(), 1); // the schedule left as it was

        // Ctrl+Del in the grid removes the current row once the user agrees.
        f.messages.clear();
        // The answer is scripted first because the question comes up while the key click is still
        // being handled.
        f.messages.answer(true);
        f.grid()->setFocus();
        f.grid()->setCurrentIndex(f.grid()->model()->index(0, Column::Valor));
        QTest::keyClick(f.grid(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Remover a parcela 1?")});
        QCOMPARE(f.grid()->model()->rowCount(), 0);
        QCOMPARE(page.footer()->text(), QStringLiteral("0,00"));
    }
};

FV_QTEST_MAIN(OrderFinancePageTest)
#include "orderfinancepage_test.moc"
