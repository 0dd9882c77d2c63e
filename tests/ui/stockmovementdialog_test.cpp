/*
 * Drives the stock movement dialog with real key and mouse events over a presenter whose messages
 * are scripted. The first tests fill the presenter with a hand-made row, show the dialog and
 * compare the fields, the focus and the row left in the presenter. The final balance under test is
 * balance less reserved less already requested less the typed quantity, and closing is refused
 * when it falls below zero. The last test goes the whole way instead, from a query on a local
 * database through the modal dialog to the answer.
 */
#include "common/scriptedmessageservice.h"
#include "orders/stockmovement.h"
#include "orders/ui/stockmovementdialog.h"
#include "store/database.h"
#include "support/qtestmain.h"
#include "support/testhome.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace fv;
using namespace fv::orders;

namespace {

// A product whose pieces follow the quantity. With balance 10, reserved 2 and 3 already requested,
// 5 are left for qtde: 4 gives a final balance of 1, 5 gives 0 and 6 gives -1.
StockMovementRow parafuso(double qtde)
{
    StockMovementRow row;
    row.material = "P1";
    row.descricao = "PARAFUSO";
    row.un = "CX";
    row.saldo = 10;
    row.reservado = 2;
    row.sumQtde = 3;
    row.qtde = qtde;
    row.qtdePecas = qtde;
    return row;
}

// The weight-based variant: pieces are typed and the quantity is pieces times pesoL. The balance
// of 50 leaves room for 4 pieces, that is 10 by weight, with 50 - 2 - 3 - 10 = 35 remaining.
StockMovementRow chapa()
{
    StockMovementRow row = parafuso(2);
    row.qtdePecas = 1;
    row.calculaQtdePorPeso = true;
    row.pesoL = 2.5;
    row.saldo = 50;
    return row;
}

// With this context a quantity that takes the final balance below zero is refused, which
// refusedCloseKeepsTheDialogOnTheQuantity relies on.
const StockMovementContext kForbidden{"S", "Não", "True"};

} // namespace

class StockMovementDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typingAQuantityAndEnterCloses()
    {
        ScriptedMessageService messages;
        StockMovementPresenter presenter(messages);
        presenter.fill(parafuso(4), kForbidden);
        ui::StockMovementDialog dialog(presenter);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Movimentação do Material"));
        // Focus arrives through the event loop after the window is activated, so it is waited for
        // and not read at once.
        QTRY_VERIFY(dialog.qtdeEditor()->hasFocus());
        // The whole text is selected on entry, so the first key typed below replaces "4,00" and is
        // not added to it.
        QCOMPARE(dialog.qtdeEditor()->selectedText(), QStringLiteral("4,00"));
        QCOMPARE(dialog.saldoFinalField()->text(), QStringLiteral("1,00"));
        QVERIFY(dialog.qtdePecasEditor()->isReadOnly());

        QTest::keyClicks(dialog.qtdeEditor(), "4,5");
        // The balance follows the typing before the field is left: 10 - 2 - 3 - 4.5 = 0.5.
        QCOMPARE(dialog.saldoFinalField()->text(), QStringLiteral("0,50"));
        // Esc is no way out: there is nothing to cancel.
        QTest::keyClick(dialog.qtdeEditor(), Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        QTest::keyClick(dialog.qtdeEditor(), Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(presenter.row().qtde, 4.5);
        QVERIFY(messages.shown().isEmpty());
    }

    void refusedCloseKeepsTheDialogOnTheQuantity()
    {
        ScriptedMessageService messages;
        StockMovementPresenter presenter(messages);
        presenter.fill(parafuso(4), kForbidden);
        ui::StockMovementDialog dialog(presenter);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTRY_VERIFY(dialog.qtdeEditor()->hasFocus());
        QTest::keyClicks(dialog.qtdeEditor(), "6");
        QCOMPARE(dialog.saldoFinalField()->text(), QStringLiteral("-1,00"));
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);

        // The refused close shows one message and puts the focus back with "6" selected. That
        // selection is what makes the next key give 5 and not 65.
        QVERIFY(dialog.isVisible());
        QCOMPARE(messages.texts(), QStringList{"Qtde Solicitada indisponível! Averigue."});
        QVERIFY(dialog.qtdeEditor()->hasFocus());
        QCOMPARE(dialog.qtdeEditor()->selectedText(), QStringLiteral("6"));

        // 5 takes the balance to exactly 0, which is still allowed, so the dialog closes without a
        // second message. This time the keypad's Enter is used, where the first test used Return.
        QTest::keyClicks(dialog.qtdeEditor(), "5");
        QTest::keyClick(dialog.qtdeEditor(), Qt::Key_Enter);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(presenter.row().qtde, 5.0);
        QCOMPARE(messages.shown().size(), 1);
    }

    void piecesSetTheQuantityByWeight()
    {
        ScriptedMessageService messages;
        StockMovementPresenter presenter(messages);
        presenter.fill(chapa(), kForbidden);
        ui::StockMovementDialog dialog(presenter);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Weight-based: the typing goes to the pieces once the window is active.
        QTRY_VERIFY(dialog.qtdePecasEditor()->hasFocus());
        QVERIFY(!dialog.qtdePecasEditor()->isReadOnly());
        QCOMPARE(dialog.qtdePecasEditor()->selectedText(), QStringLiteral("1,00"));

        // 4 pieces at 2.5 give a quantity of 10. The field being typed in keeps its raw "4" while
        // the derived one is written with two decimals, so the cursor is not disturbed in the
        // middle of a number.
        QTest::keyClicks(dialog.qtdePecasEditor(), "4");
        QCOMPARE(dialog.qtdeEditor()->text(), QStringLiteral("10,00"));
        QCOMPARE(dialog.qtdePecasEditor()->text(), QStringLiteral("4"));
        QCOMPARE(dialog.saldoFinalField()->text(), QStringLiteral("35,00"));
        QTest::keyClick(dialog.qtdePecasEditor(), Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(presenter.row().qtde, 10.0);
        QCOMPARE(presenter.row().qtdePecas, 4.0);
    }

    void tabSkipsPiecesThatFollowTheQuantity()
    {
        ScriptedMessageService messages;
        StockMovementPresenter presenter(messages);
        presenter.fill(parafuso(4), kForbidden);
        ui::StockMovementDialog dialog(presenter);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTRY_VERIFY(dialog.qtdeEditor()->hasFocus());
        // The pieces are read-only for this row, so Tab passes over them and lands on OK.
        QTest::keyClick(dialog.qtdeEditor(), Qt::Key_Tab);
        QTRY_VERIFY(dialog.okButton()->hasFocus());
    }

    void hintsOnTheFigures()
    {
        ScriptedMessageService messages;
        StockMovementPresenter presenter(messages);
        ui::StockMovementDialog dialog(presenter);
        // The fields are looked up by object name, which therefore has to stay as it is in the
        // dialog. No row is filled in and the window is not shown, as the hints do not depend on
        // either.
        const QList<std::pair<const char *, QString>> hints = {
            {"EdtSaldo", "Saldo atual neste Local de Estoque"},
            {"EdtReservado", "Saldo reservado em outros Pedidos/OS não faturados"},
            {"EdtSumQtde", "Qtde já solicitada neste lançamento qdo é permitido produto duplicado."}};
        for (const auto &[name, hint] : hints) {
            auto *field = dialog.findChild<QLineEdit *>(QLatin1String(name));
            QVERIFY2(field, name);
            QCOMPARE(field->toolTip(), hint);
        }
    }

    // The check shows one dialog, made once, and reads back what it closed with.
    void balanceCheckThroughTheDialog()
    {
        test::TestHome home;
        auto db = home.createDatabaseWithTables({"saldos", "produto", "movimmater"});
        // 10 in balance and 2 reserved match parafuso. The reference is stored in produto alone,
        // so finding it in the dialog later shows that the check read the product row.
        db->executeScript(u"INSERT INTO saldos VALUES ('P1', 10, 2, NULL);"
                          u"INSERT INTO produto (codigo, descricao, referencia, unidade) VALUES "
                          u"('P1', 'PARAFUSO', 'REF-9', 'CX');");
        ScriptedMessageService messages;
        StockMovementPresenter presenter(messages);
        QWidget owner;
        ui::QtStockDialog stockDialog(&owner);
        StockQuery query;
        query.codigo = "P1";
        query.context = kForbidden;
        query.sumQtde = 3;

        QPointer<ui::StockMovementDialog> first;
        for (const char *typed : {"5", "2"}) {
            // Set again for each round. 6 does not fit, as 10 - 2 - 3 - 6 = -1, while the typed 5
            // and 2 leave 0 and 3.
            query.qtde = query.qtdePecas = 6;
            // The check below blocks in the dialog until it closes, so the typing has to be queued
            // beforehand and runs from the dialog's own event loop. A QVERIFY that fails in here
            // leaves just the lambda, not the test.
            QTimer::singleShot(0, this, [&stockDialog, typed] {
                ui::StockMovementDialog *dialog = stockDialog.dialog();
                QVERIFY(dialog && dialog->isVisible());
                dialog->qtdeEditor()->setFocus();
                dialog->qtdeEditor()->selectAll();
                QTest::keyClicks(dialog->qtdeEditor(), typed);
                QTest::keyClick(dialog->qtdeEditor(), Qt::Key_Return);
            });
            const StockAnswer answer = consultaSaldoMaterial(*db, query, presenter, stockDialog);
            QCOMPARE(answer.qtde, QString::fromLatin1(typed).toDouble());
            // Typing a quantity does not touch the pieces of a product that is not weight-based,
            // so the 6 of the query comes back.
            QCOMPARE(answer.qtdePecas, 6.0);
            QVERIFY(stockDialog.dialog());
            QCOMPARE(stockDialog.dialog()->parentWidget(), &owner);
            QCOMPARE(stockDialog.dialog()->findChild<QLineEdit *>("EdtReferencia")->text(), QStringLiteral("REF-9"));
            if (!first)
                first = stockDialog.dialog();
            QCOMPARE(stockDialog.dialog(), first.data());
        }
    }
};

FV_QTEST_MAIN(StockMovementDialogTest)
#include "stockmovementdialog_test.moc"
