/*
 * Works the customer search dialog from the keyboard and checks what it finds, where the focus
 * goes and what it hands to its caller. The dialog collects the text and the options, the
 * presenter runs the search into its model, and choosing a row passes the customer to the target
 * set on the presenter. The targets are callbacks, filled here with lambdas, so a choice shows up
 * in local variables. Most tests use a Fixture, whose open() can rebuild dialog and presenter over
 * the same settings to see what was remembered. The last one goes through openCustomerSearch(),
 * the modal way in.
 */
#include "common/scriptedmessageservice.h"
#include "customers/customersearchpresenter.h"
#include "customers/ui/customersearchdialog.h"
#include "presentation/querymodel.h"
#include "support/qtestmain.h"
#include "support/testhome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace fv;
using customers::CustomerSearchPresenter;
using customers::ui::CustomerSearchDialog;

namespace {

// Three customers, one of them inactive.
std::unique_ptr<store::Database> customerDatabase(test::TestHome &home)
{
    // The rows let the counts tell the filters apart: "ana" is in Ana and in Joana, which gives 2
    // rows, or 1 when the inactive Joana is left out. The same two live in Fortaleza, so a search
    // by city finds both.
    auto db = home.createDatabaseWithTables({"cp"});
    db->execute(u"INSERT INTO cp (codigo, nome, apelido, cliente, ativo, TipoPessoa, cidade, uf, SuspensaoIPI, "
                u"tp_cliente, datacadastro) VALUES "
                u"('000001', 'Ana Maria Souza', 'Ana', 'True', 'True', 'F', 'Fortaleza', 'CE', 'Não', 'C', "
                u"'2024-03-05'), "
                u"('000002', 'Mercado Bom Preço Ltda', 'Bom Preço', 'True', 'True', 'J', 'Teresina', 'PI', 'Sim', "
                u"'R', '2023-11-20'), "
                u"('000003', 'Joana Ribeiro', 'Joana', 'True', 'False', 'F', 'Fortaleza', 'CE', 'Não', 'C', "
                u"'2022-01-10')");
    return db;
}

struct Fixture {
    test::TestHome home;
    std::unique_ptr<store::Database> db = customerDatabase(home);
    ScriptedMessageService messages;
    // The dialog works on the presenter, so it is declared after it and destroyed before it.
    std::unique_ptr<CustomerSearchPresenter> presenter;
    std::unique_ptr<CustomerSearchDialog> dialog;

    Fixture() { open(); }

    // A new dialog over the same settings, as the next time a screen opens it.
    void open()
    {
        // The old dialog goes first, since it was built on the presenter that the next line
        // replaces.
        dialog.reset();
        presenter = std::make_unique<CustomerSearchPresenter>(*db, messages);
        dialog = std::make_unique<CustomerSearchDialog>(*presenter, home.settings());
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        // Without an active window the focus checks would fail for a reason of their own, so the
        // run stops here.
        if (!QTest::qWaitForWindowActive(dialog.get()))
            qFatal("search dialog not active");
    }

    // Return in either search edit starts the search, so by the end of this call the results or
    // the message are there.
    void type(QLineEdit *edit, const QString &text)
    {
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    int rows() const { return presenter->model()->rowCount(); }
    // Cells are read by column name from the presenter's model, so the order of the grid's columns
    // does not matter.
    QString value(int row, QStringView column) const { return presenter->model()->value(row, column).toString(); }
};

} // namespace

class CustomerSearchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void functionKeysSwitchPagesAndFocusTheirEdits()
    {
        Fixture f;
        CustomerSearchDialog &dialog = *f.dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Clientes e Fornecedores"));
        QCOMPARE(dialog.pages()->tabText(0), QStringLiteral("[F2] - Pesquisa por Contexto"));
        QCOMPARE(dialog.pages()->tabText(1), QStringLiteral("[F3] - Pesquisa por Campos"));
        QCOMPARE(dialog.searchTypeCombo()->currentText(), QStringLiteral("Nome"));
        QCOMPARE(dialog.searchInCombo()->currentText(), QStringLiteral("Meio do Campo"));
        QCOMPARE(QApplication::focusWidget(), dialog.contextEdit());

        // The key is sent to the dialog itself, so the shortcut has to work for the window and not
        // just inside one edit.
        QTest::keyClick(&dialog, Qt::Key_F3);
        QCOMPARE(dialog.pages()->currentIndex(), 1);
        QCOMPARE(f.presenter->page(), CustomerSearchPresenter::Page::Campos);
        QCOMPARE(QApplication::focusWidget(), dialog.fieldEdit());
        QCOMPARE(dialog.fieldCaption()->text(), QStringLiteral("[F4] - Pesquisar por: NOME/RAZÃO SOCIAL"));
        // The entry is picked by its text, so the test does not depend on its place in the list.
        // The caption must follow the choice at once.
        dialog.searchTypeCombo()->setCurrentIndex(dialog.searchTypeCombo()->findText(QStringLiteral("Cidade")));
        QCOMPARE(dialog.fieldCaption()->text(), QStringLiteral("[F4] - Pesquisar por: CIDADE"));
        QTest::keyClick(&dialog, Qt::Key_F4); // only on the context page
        QCOMPARE(QApplication::focusWidget(), dialog.fieldEdit());

        QTest::keyClick(&dialog, Qt::Key_F2);
        QCOMPARE(dialog.pages()->currentIndex(), 0);
        QCOMPARE(QApplication::focusWidget(), dialog.contextEdit());
    }

    void bothPagesSearchFromTheKeyboard()
    {
        Fixture f;
        CustomerSearchDialog &dialog = *f.dialog;
        // An empty text is not searched: the user gets a message and stays in the edit.
        QTest::keyClick(dialog.contextEdit(), Qt::Key_Return);
        QCOMPARE(f.messages.texts(),
                 QStringList{"Preencha o campo \"Pesquisa por\" e pressione ENTER para continuar."});
        QCOMPARE(QApplication::focusWidget(), dialog.contextEdit());

        f.messages.clear();
        f.type(dialog.contextEdit(), QStringLiteral("ana"));
        QVERIFY(f.messages.texts().isEmpty());
        // The default "Meio do Campo" looks anywhere in the name and ignores case, so "ana" fits
        // both "Ana Maria Souza" and "Joana Ribeiro".
        QCOMPARE(f.rows(), 2);
        QCOMPARE(f.value(0, u"nome"), QStringLiteral("Ana Maria Souza"));
        QCOMPARE(QApplication::focusWidget(), dialog.grid());
        QCOMPARE(dialog.grid()->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Nome / Razão Social"));

        // The search is run again after the tick, and with Joana inactive one of the two rows is
        // left.
        dialog.onlyActiveCheck()->click();
        f.type(dialog.contextEdit(), QStringLiteral("ana"));
        QCOMPARE(f.rows(), 1);

        QTest::keyClick(&dialog, Qt::Key_F3);
        dialog.searchTypeCombo()->setCurrentIndex(dialog.searchTypeCombo()->findText(QStringLiteral("Cidade")));
        dialog.searchInCombo()->setCurrentIndex(0); // "Início do Campo"
        QTest::keyClicks(dialog.fieldEdit(), QStringLiteral("Forta"));
        // The option was still ticked from the context page and is shared by both pages, so it is
        // cleared here to let Joana in again.
        dialog.onlyActiveCheck()->click();
        QTest::keyClick(&dialog, Qt::Key_F5);
        QCOMPARE(f.rows(), 2);
        QCOMPARE(f.value(1, u"nome"), QStringLiteral("Joana Ribeiro"));
        QCOMPARE(QApplication::focusWidget(), dialog.grid());

        // "leza" is inside "Fortaleza", but the search still looks at the start of the field. The
        // empty result sends the focus back to the edit, not to the grid.
        f.type(dialog.fieldEdit(), QStringLiteral("leza")); // not at the start of any city
        QCOMPARE(f.messages.texts().last(),
                 QStringLiteral("Sua consulta não retornou nenhum registro, averigue os \r\nparâmetros de pesquisa e "
                                "clique novamente em pesquisar..."));
        QCOMPARE(QApplication::focusWidget(), dialog.fieldEdit());
    }

    void orderEntryRefusesAnInactiveCustomerAndTakesAnActiveOne()
    {
        Fixture f;
        QStringList changes;
        int edits = 0;
        // The target has two callbacks: the first is counted, and the second receives four values,
        // which are joined into one string for comparison.
        f.presenter->setTarget(customers::OrderEntryTarget{
            [&] { ++edits; },
            [&](const QString &codigo, const QString &uf, const QString &suspensaoIpi, const QString &tpCliente) {
                changes.append(QStringList{codigo, uf, suspensaoIpi, tpCliente}.join(u'/'));
            }});
        f.type(f.dialog->contextEdit(), QStringLiteral("Joana"));
        // The inactive customer is found by the search; it is the choice that is refused, with the
        // dialog left open and no value handed over.
        QCOMPARE(f.rows(), 1);
        QTest::keyClick(f.dialog->grid(), Qt::Key_Return);
        QCOMPARE(f.messages.texts(), QStringList{"Este Registro não pode ser utilizado, está INATIVO!"});
        QVERIFY(f.dialog->isVisible());
        QVERIFY(changes.isEmpty());

        f.type(f.dialog->contextEdit(), QStringLiteral("Mercado"));
        QTest::keyClick(f.dialog->grid(), Qt::Key_Return);
        // The parts are the code, the state, SuspensaoIPI and tp_cliente of the Mercado row, in
        // the order of the callback.
        QCOMPARE(changes, QStringList{"000002/PI/Sim/R"});
        // One call in all, so the refused choice before it had not started an edit either.
        QCOMPARE(edits, 1);
        QVERIFY(!f.dialog->isVisible());
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
    }

    void closingClearsTheTargetAndTheDialogRemembersItsState()
    {
        Fixture f;
        QStringList labels;
        // The target stands ready to record a label, so an empty list at the end shows that the
        // closed dialog no longer reaches it.
        f.presenter->setTarget(customers::OrdersListFilterTarget{[&](const QString &label) { labels.append(label); }});
        f.dialog->onlyActiveCheck()->click();
        f.type(f.dialog->contextEdit(), QStringLiteral("Ana"));
        QTest::keyClick(f.dialog.get(), Qt::Key_F3);
        QTest::keyClicks(f.dialog->fieldEdit(), QStringLiteral("Teresina"));
        f.dialog->move(40, 60);
        f.dialog->cancelButton()->click();
        QVERIFY(!f.dialog->isVisible());
        f.presenter->select(0); // nothing: the target went with the dialog
        QVERIFY(labels.isEmpty());

        f.open();
        // The state left behind comes back: the second page, the tick, both texts and the
        // position. The new presenter has run no search, which is why the focus is in an edit and
        // not in the grid.
        QCOMPARE(f.dialog->pages()->currentIndex(), 1);
        QVERIFY(f.dialog->onlyActiveCheck()->isChecked());
        QCOMPARE(f.dialog->contextEdit()->text(), QStringLiteral("Ana"));
        QCOMPARE(f.dialog->fieldEdit()->text(), QStringLiteral("Teresina"));
        QCOMPARE(f.dialog->pos(), QPoint(40, 60));
        QCOMPARE(QApplication::focusWidget(), f.dialog->fieldEdit()); // no result yet: the page's edit
    }

    void positionStaysOnTheDesktop()
    {
        const QSize desktop(1280, 800);
        QCOMPARE(customers::ui::keptOnDesktop({100, 120}, desktop), QPoint(100, 120));
        // Each coordinate is held on its own, and negative ones become 0.
        QCOMPARE(customers::ui::keptOnDesktop({-30, -5}, desktop), QPoint(0, 0));
        // On a desktop of 1280 by 800 the furthest corner is 1280 - 165 = 1115 across and 800 -
        // 160 = 640 down, so 1200 and 700 are pulled back to these.
        QCOMPARE(customers::ui::keptOnDesktop({1200, 700}, desktop), QPoint(1280 - 165, 800 - 160));
        // The limit itself is still allowed and stays as it is.
        QCOMPARE(customers::ui::keptOnDesktop({1115, 640}, desktop), QPoint(1115, 640));
    }

    void callersOpenItWithTheirTextAndGetTheChoice()
    {
        // No Fixture here, because it would show a dialog of its own; the call below has to create
        // the one under test.
        test::TestHome home;
        auto db = customerDatabase(home);
        ScriptedMessageService messages;
        QString label;
        bool grid = false;
        // The call below blocks until the dialog closes, so the keys are scheduled first. The
        // timer fires once the dialog's own event loop runs, when it is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<CustomerSearchDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // Kept in a variable and checked after the call, since the dialog can be looked at
            // just while it is open.
            grid = dialog->focusWidget() == dialog->grid() && dialog->grid()->model()->rowCount() == 1;
            QTest::keyClick(dialog->grid(), Qt::Key_Return);
        });
        const bool chosen = customers::ui::openCustomerSearch(
            nullptr, *db, messages, home.settings(), QStringLiteral("Bom Pre"),
            customers::OrdersListFilterTarget{[&](const QString &text) { label = text; }});
        QVERIFY(chosen);
        QVERIFY(grid); // the search ran before the dialog showed, and the grid took the focus
        // This target gets one label, made of the name and the code with a bar between them.
        QCOMPARE(label, QStringLiteral("Mercado Bom Preço Ltda|000002"));
        QVERIFY(messages.texts().isEmpty());
    }
};

FV_QTEST_MAIN(CustomerSearchTest)
#include "customersearch_test.moc"
