/*
 * Drives the customer registration form and the customer list with simulated keys and clicks, then
 * checks the presenter's state, the messages, the focus and the stored rows. Each test builds its
 * own Fixture, which puts the list in an active MDI area over newly seeded tables and lets the
 * registration screen add its form beside it. Input goes through the fixture's helpers or straight
 * to the focused widget, the presenter carries it to the database, and SQL reads it back. Messages
 * pile up in the scripted service until a test clears them, so a comparison of all texts covers
 * everything said since the last clear.
 */
#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "customers/customerlistpresenter.h"
#include "customers/ui/customerdetailpages.h"
#include "customers/ui/customerlistwindow.h"
#include "customers/ui/customerregistrationscreen.h"
#include "lookups/lookupmodule.h"
#include "presentation/querymodel.h"
#include "support/customerfixture.h"
#include "support/qtestmain.h"
#include "support/testhome.h"
#include "support/toolbarkeys.h"
#include "support/warninglog.h"
#include "widgets/lookupcombo.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QtTest>

using namespace fv;
using customers::CustomerPage;
using customers::ui::CustomerRegistrationWindow;
using State = customers::CustomerRegistrationPresenter::State;

namespace {

// The customer list and the registration form as children of one MDI area,
// over the fixture's customers.
struct Fixture {
    // The order of these members matters: db is made from home, lookups from db and session, and
    // the screen from most of them. Destruction runs the other way, so the screen goes before what
    // it was built from.
    test::TestHome home;
    // The shared customer tables plus the ones used here beyond them: contatos receives the
    // contact cards, and historico is renamed in one test to make the printed sheet fail.
    std::unique_ptr<store::Database> db = home.createDatabaseWithTables(
        test::customerFixtureTables() +
        QStringList{"contatos", "relacionamentocp", "vendedoruf", "tabelaprecosvendedor", "historico", "cfop"});
    SessionSettings session;
    ScriptedMessageService messages;
    lookups::LookupModule lookups{*db, session};
    QMdiArea area;
    std::unique_ptr<customers::ui::CustomerRegistrationScreen> registration;
    // Neither pointer is deleted by the fixture. The presenter is made a child of its window, and
    // the window belongs to the frame the area puts around it, so Qt's parent ownership frees
    // both.
    customers::CustomerListPresenter *list = nullptr;
    customers::ui::CustomerListWindow *listWindow = nullptr;

    Fixture()
    {
        test::seedCustomers(*db);
        db->executeScript(
            u"INSERT INTO parametros (filial, GeraIDNaIclusao, AutoNumeracaoCP, DoAuditoria) "
            u"VALUES ('00', 'Não', 'Sim', 'Não');"
            u"INSERT INTO empresas (Codigo, filial, Empresa, UF) VALUES ('010', '00', 'Vesmarino', 'CE');");
        // Both rows inserted above carry filial '00', so the session has to name the same one to
        // agree with them.
        session.filialAtual = "00";
        // The screen builds its form but does not place it; the callback decides where the window
        // goes, here into the same area as the list.
        registration = std::make_unique<customers::ui::CustomerRegistrationScreen>(
            customers::ui::CustomerRegistrationServices{
                *db, messages, session, home.settings(), lookups, {}, {}, nullptr},
            [this](QWidget *child) {
                // A closed form is deleted, not just hidden, which is why the tests that try to
                // close one watch it through a QPointer.
                child->setAttribute(Qt::WA_DeleteOnClose);
                area.addSubWindow(child)->show();
            });
        // The list presenter is handed the registration screen, so the screen must exist first.
        // This is the link by which "Novo" or Enter in the list opens the form.
        list = new customers::CustomerListPresenter(*db, messages, lookups, *registration);
        listWindow = new customers::ui::CustomerListWindow(*list, home.settings());
        list->setParent(listWindow);
        area.addSubWindow(listWindow)->show();
        area.resize(1000, 760);
        area.show();
        QApplication::setActiveWindow(&area);
        // The focus checks need an active window, since QApplication::focusWidget() answers for
        // the active one. A QVERIFY in a constructor would merely return from it and let the test
        // run on, so the failure stops the whole program.
        if (!QTest::qWaitForWindowActive(&area))
            qFatal("main area not active");
    }
    // The body of a destructor runs before the members go, so the windows close while the
    // presenters, the messages and the database they use are still there.
    ~Fixture() { area.closeAllSubWindows(); }

    // Asked of the screen at each call and not kept, because a test may open or close a form
    // between two steps.
    CustomerRegistrationWindow *form() const { return registration->window(); }
    // The cast gives null when the column has no widget or one of another class, so T has to fit:
    // a QCheckBox for CondicaoEspecial, a LookupCombo for municipio.
    template <typename T = QWidget> T *field(const QString &column) const
    {
        return qobject_cast<T *>(form()->field(column));
    }
    void type(const QString &column, const QString &text)
    {
        QWidget *edit = field(column);
        edit->setFocus();
        // With the old text selected, the first key replaces it. Other kinds of widget just
        // receive the keys.
        if (auto *line = qobject_cast<QLineEdit *>(edit))
            line->selectAll();
        QTest::keyClicks(edit, text);
        // Return confirms the field as the user's Enter does; text left without it is the case
        // tried in anUnconfirmedContactCellIsAChangeWhenClosing().
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Clicks the toolbar button that stands for the command instead of triggering the action, so
    // the button itself is tested too. A failed QVERIFY here marks the test as failed but leaves
    // just this helper: the calling test goes on with its next line.
    void trigger(const QString &command)
    {
        QAction *action = form()->command(command);
        QVERIFY(action->isEnabled());
        QTest::mouseClick(form()->findChild<QToolBar *>()->widgetForAction(action), Qt::LeftButton);
    }
};

} // namespace

class CustomerRegistrationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Follows one customer all the way: "Novo" in the list, the form filled by keyboard, a first
    // save, a contact with a second save, and the search that finds the new row.
    void aCustomerRegisteredThroughTheFormIsFoundByTheList()
    {
        Fixture f;
        auto *listBar = f.listWindow->findChild<QToolBar *>();
        // By default iconText() is the action's text without the mnemonic's ampersand, so it can
        // be compared with the plain word. If no action matched, nothing would be clicked and the
        // check for the form below would fail.
        for (QAction *action : listBar->actions())
            if (action->iconText() == u"Novo")
                QTest::mouseClick(listBar->widgetForAction(action), Qt::LeftButton);
        QVERIFY(f.form());
        QCOMPARE(f.form()->presenter().state(), State::Insert);
        // Alt+N, Alt+R and Alt+F occur in both toolbars, so the two are read while both windows
        // are open.
        QCOMPARE(test::keyTips(*f.listWindow),
                 (QStringList{"Novo (Alt+N)", "Refresh (Alt+R)", "Opções (Alt+O)", "Fechar (Alt+F)"}));
        QCOMPARE(test::keyTips(*f.form()), (QStringList{"Novo (Alt+N)", "Refresh (Alt+R)", "Salvar (Alt+S)",
                                                        "Cancelar (Alt+C)", "Imprimir (Alt+I)", "Fechar (Alt+F)"}));
        // The QTRY form keeps the event loop running until the focus arrives; a plain comparison
        // could look too early.
        QTRY_COMPARE(QApplication::focusWidget(), f.form()->findChild<QComboBox *>(QStringLiteral("CmbTipoPessoa")));
        QVERIFY(!f.form()->pages()->isTabEnabled(int(CustomerPage::Contatos)));

        // Enter walks on from the person type to the document, typed into its mask.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // past "Ativo"
        QCOMPARE(QApplication::focusWidget(), f.field("cnpj"));
        // Digits alone are typed and the mask adds the punctuation: 11444777000161 becomes
        // 11.444.777/0001-61. The check digits 61 are right for this number, so no message may
        // appear.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("11444777000161"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(f.form()->presenter().value(QStringLiteral("cnpj")).toString(), QStringLiteral("11.444.777/0001-61"));
        QVERIFY(f.messages.texts().isEmpty());

        f.type(QStringLiteral("nome"), QStringLiteral("Armazem Sertao"));
        // The form turns the name into capitals before the presenter holds it.
        QCOMPARE(f.form()->presenter().value(QStringLiteral("nome")).toString(), QStringLiteral("ARMAZEM SERTAO"));
        auto *city = f.field<widgets::LookupCombo>(QStringLiteral("municipio"));
        city->setFocus();
        // The keys go to the combo's inner line edit, which is where a lookup combo takes its
        // text.
        QTest::keyClicks(city->lineEdit(), QStringLiteral("Teresina"));
        city->completer()->popup()->hide(); // the suggestions, which offscreen keep the keyboard
        QTest::keyClick(city->lineEdit(), Qt::Key_Return);
        // One choice in "municipio" fills two columns: the city's name goes to cidade and its
        // state, PI, to uf.
        QCOMPARE(f.form()->presenter().value(QStringLiteral("cidade")).toString(), QStringLiteral("Teresina"));
        QCOMPARE(f.form()->presenter().value(QStringLiteral("uf")).toString(), QStringLiteral("PI"));

        f.trigger(QStringLiteral("Salvar"));
        // The texts are joined into the failure output, so a refused save tells why it was
        // refused.
        QVERIFY2(f.messages.texts().isEmpty(), qPrintable(f.messages.texts().join(" | ")));
        QCOMPARE(f.form()->presenter().state(), State::Browse);
        // No code was typed. The row is expected under 1144477701, which starts with the first
        // eight digits of the document, 11444777, and the contact and the list are looked up by it
        // too.
        QCOMPARE(f.db->scalar(u"SELECT cidade FROM cp WHERE codigo = '1144477701'").toString(),
                 QStringLiteral("Teresina"));

        // Saved, the contacts page opens: one contact typed down its card.
        QVERIFY(f.form()->pages()->isTabEnabled(int(CustomerPage::Contatos)));
        f.form()->pages()->setCurrentIndex(int(CustomerPage::Contatos));
        QTest::mouseClick(f.form()->findChild<QPushButton *>(QStringLiteral("BtnContatoNovo")), Qt::LeftButton);
        // The keys go to whatever has the focus, so this also proves that the button opens the
        // card's first cell and that Enter moves down to the next: "Marta" lands in contato_nome
        // and "Compras" in contato_funcao.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Marta"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Compras"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The contact alone has put the form back into Edit, so it takes a save of its own to
        // reach the table.
        QCOMPARE(f.form()->presenter().state(), State::Edit);
        f.trigger(QStringLiteral("Salvar"));
        QCOMPARE(
            f.db->scalar(u"SELECT contato_nome || '/' || contato_funcao FROM contatos WHERE cliente = '1144477701'")
                .toString(),
            QStringLiteral("Marta/Compras"));

        // The list finds the new customer by its name.
        f.listWindow->contextEdit()->setFocus();
        // Lower case and a word from the middle: "sertao" must still find "ARMAZEM SERTAO", and no
        // other customer.
        QTest::keyClicks(f.listWindow->contextEdit(), QStringLiteral("sertao"));
        QTest::keyClick(f.listWindow->contextEdit(), Qt::Key_Return);
        QCOMPARE(f.list->model()->rowCount(), 1);
        QCOMPARE(f.list->model()->value(0, u"codigo").toString(), QStringLiteral("1144477701"));
    }

    // Takes customer 00001 through three refusals, each of which must lead the user to the field
    // at fault, and ends with a cancel that drops all the changes.
    void aRefusedSaveShowsThePageToCorrect()
    {
        Fixture f;
        f.registration->openCustomer(QStringLiteral("00001"));
        QVERIFY(f.form());
        QCOMPARE(f.form()->windowTitle(), QStringLiteral("Cadastro de Clientes -  [ C-00001-Mercearia Ana Maria]"));
        f.form()->pages()->setCurrentIndex(int(CustomerPage::Credito));
        // Ticking the box enables "tabela", which stays empty; that gap is what the save refuses.
        f.field<QCheckBox>(QStringLiteral("CondicaoEspecial"))->click();
        QVERIFY(f.field(QStringLiteral("tabela"))->isEnabled());
        // The save starts from another page, so the check further down proves that the refusal
        // itself turns to the credit page.
        f.form()->pages()->setCurrentIndex(int(CustomerPage::Dados));
        f.trigger(QStringLiteral("Salvar"));
        QCOMPARE(f.messages.texts(), QStringList{"Cliente sem a Condição especial\r\nVerifique!"});
        QCOMPARE(f.form()->pages()->currentIndex(), int(CustomerPage::Credito));
        QCOMPARE(QApplication::focusWidget(), f.field("tabela"));

        // A document refused as it is typed keeps the user in its field.
        f.messages.clear();
        f.form()->pages()->setCurrentIndex(int(CustomerPage::Dados));
        // Another customer gets the document straight in the database while the form is already
        // open, so the check has to query the table when the document is typed.
        f.db->execute(u"UPDATE cp SET cnpj = '12.345.678/0001-95' WHERE codigo = '00002'");
        f.field(QStringLiteral("cnpj"))->setFocus();
        qobject_cast<QLineEdit *>(f.field(QStringLiteral("cnpj")))->selectAll();
        QTest::keyClicks(f.field(QStringLiteral("cnpj")), QStringLiteral("12345678000195"));
        QTest::keyClick(f.field(QStringLiteral("cnpj")), Qt::Key_Return);
        QCOMPARE(f.messages.texts().size(), 1);
        QVERIFY(f.messages.texts().first().startsWith(QStringLiteral("CNPJ já utilizado no Registro :")));
        QTRY_COMPARE(QApplication::focusWidget(), f.field("cnpj"));
        // What was typed stays in the field, to be corrected.
        QCOMPARE(f.field<QLineEdit>(QStringLiteral("cnpj"))->text(), QStringLiteral("12.345.678/0001-95"));
        // The presenter holds the refused document as well, although the stored row of 00001 keeps
        // its own until a save succeeds.
        QCOMPARE(f.form()->presenter().value(QStringLiteral("cnpj")).toString(), QStringLiteral("12.345.678/0001-95"));

        // A document whose check digits fail is refused by "Salvar", back in its field.
        f.type(QStringLiteral("cnpj"), QStringLiteral("11222333000118"));
        // The focus moves away first; otherwise finding it in the document field after the save
        // would prove nothing.
        f.field(QStringLiteral("nome"))->setFocus();
        f.messages.clear();
        f.trigger(QStringLiteral("Salvar"));
        // The digits that fit 11.222.333/0001 are 81: the weighted sums are 102 and 120, which
        // leave 3 and 10 when divided by 11, and 11 minus these gives 8 and 1. The typed 18 has
        // them swapped.
        QCOMPARE(f.messages.texts(), QStringList{"CNPJ incorreto, 11.222.333/0001-18 verifique!"});
        QCOMPARE(f.form()->pages()->currentIndex(), int(CustomerPage::Dados));
        QCOMPARE(QApplication::focusWidget(), f.field("cnpj"));
        // The refused save wrote nothing: the row still has the right document.
        QCOMPARE(f.db->scalar(u"SELECT cnpj FROM cp WHERE codigo = '00001'").toString(),
                 QStringLiteral("11.222.333/0001-81"));

        // "Cancelar" goes back to the stored customer and keeps the form.
        f.trigger(QStringLiteral("Cancelar"));
        QCOMPARE(f.form()->presenter().state(), State::Browse);
        QVERIFY(!f.field<QCheckBox>(QStringLiteral("CondicaoEspecial"))->isChecked());
        QVERIFY(!f.field(QStringLiteral("tabela"))->isEnabled());
    }

    // A contact's name typed over and not confirmed with Enter is an unsaved
    // change when the form's frame is closed: the close asks first.
    void anUnconfirmedContactCellIsAChangeWhenClosing()
    {
        Fixture f;
        f.db->execute(u"INSERT INTO contatos (cliente, contato_nome, contato_funcao) "
                      u"VALUES ('00001', 'Marta', 'Compras')");
        f.registration->openCustomer(QStringLiteral("00001"));
        // A QPointer turns null when its object is deleted, so it can be asked later whether the
        // form survived.
        QPointer<CustomerRegistrationWindow> form = f.form();
        QVERIFY(form);
        QCOMPARE(form->presenter().state(), State::Browse);
        form->pages()->setCurrentIndex(int(CustomerPage::Contatos));
        auto *cards = form->findChild<QTableView *>(QStringLiteral("CardContatos"));
        const QModelIndex name = cards->model()->index(0, 0);
        QCOMPARE(name.data().toString(), QStringLiteral("Marta"));
        cards->setFocus();
        cards->setCurrentIndex(name);
        // Opens the cell's editor, which takes the focus and is fetched from there. No Return
        // follows the typing, so the new name is still in the editor when the close begins.
        cards->edit(name);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Marta Souza"));

        // The answer is queued before the close because the question is asked, and has to be
        // answered, inside that call.
        f.messages.answer(false);                // stay
        // The form's parent is the MDI frame. Its close() returns false when the form turns the
        // close down.
        QVERIFY(!form->parentWidget()->close()); // the frame's close button, Ctrl+F4
        QCOMPARE(f.messages.texts(), QStringList{"Existem alterações ainda não salvas.\r\nDeseja sair mesmo assim?"});
        // A deletion by deleteLater() waits as a posted event. Delivering those events now makes
        // the next check fail if the form had been marked for deletion in spite of the answer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form);
        // Asking about the close has also moved the editor's text into the model, so staying does
        // not lose what was typed.
        QCOMPARE(name.data().toString(), QStringLiteral("Marta Souza"));
        QCOMPARE(form->presenter().state(), State::Edit);
    }

    // A sheet the file cannot give: said in the user's words, the engine's cause logged.
    void aCustomerSheetTheFileRefusesIsShownInTheUsersWords()
    {
        Fixture f;
        f.registration->openCustomer(QStringLiteral("00001"));
        QVERIFY(f.form());
        // The table is renamed once the form is open, so the missing table is met by the printing
        // under test. The log starts after that and catches what "Imprimir" writes.
        f.db->execute(u"ALTER TABLE historico RENAME TO historico_antigo");
        test::WarningLog log;
        f.trigger(QStringLiteral("Imprimir"));
        QCOMPARE(f.messages.texts(), QStringList{"Não foi possível abrir a Ficha Cadastral."});
        QVERIFY(log.lines().join(u'\n').contains(u"no such table: historico"));
    }

    // The list opens with the search typed first; Enter on a row opens the
    // customer with the focus in its first field that takes typing.
    void theFocusIsWhereTheUserTypesNext()
    {
        Fixture f;
        QTRY_COMPARE(QApplication::focusWidget(), f.listWindow->contextEdit());
        QTest::keyClicks(f.listWindow->contextEdit(), QStringLiteral("mercearia"));
        QTest::keyClick(f.listWindow->contextEdit(), Qt::Key_Return);
        // A search with results hands the focus to the grid, so a second Enter opens the row
        // without the mouse.
        QCOMPARE(QApplication::focusWidget(), f.listWindow->grid());
        QTest::keyClick(f.listWindow->grid(), Qt::Key_Return);
        QVERIFY(f.form());
        QCOMPARE(f.form()->presenter().state(), State::Browse);
        // The code is numbered and the person type set: the document comes first.
        QTRY_COMPARE(QApplication::focusWidget(), f.field("cnpj"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f.field("cgf"));
        // Opened again from the list, behind which it was.
        f.listWindow->grid()->setFocus();
        QTRY_VERIFY(f.listWindow->grid()->hasFocus());
        QTest::keyClick(f.listWindow->grid(), Qt::Key_Return);
        // The form was left with the focus in "cgf"; opening the customer again starts over at the
        // document.
        QTRY_COMPARE(QApplication::focusWidget(), f.field("cnpj"));

        // "Novo" starts at the person type.
        f.registration->newCustomer();
        QTRY_COMPARE(QApplication::focusWidget(), f.form()->findChild<QComboBox *>(QStringLiteral("CmbTipoPessoa")));
        // Ends the insert, so the fixture closes its windows with no new customer pending.
        f.trigger(QStringLiteral("Cancelar"));
    }

    // Before "Checar" the credit page shows zero for every figure, never the
    // record's own columns, and none of them takes typing.
    void theCreditFiguresWaitForTheServer()
    {
        Fixture f;
        // None of the three stored figures is zero, so a "0,00" on the page cannot have come from
        // the record.
        f.db->execute(u"UPDATE cp SET limitecredito = 1000, debitopendente = 300, saldoatual = 700 "
                      u"WHERE codigo = '00001'");
        f.registration->openCustomer(QStringLiteral("00001"));
        QVERIFY(f.form());
        f.form()->pages()->setCurrentIndex(int(CustomerPage::Credito));
        for (const char *name : {"EdtLimite", "EdtDebito", "Vencidos", "EdtSaldo"}) {
            auto *figure = f.form()->findChild<QLabel *>(QString::fromLatin1(name));
            QVERIFY2(figure, name);
            QCOMPARE(figure->text(), QStringLiteral("0,00"));
        }
        // The column has no input widget at all, and the form as a whole has no spin box in which
        // a figure could be typed.
        QVERIFY(!f.form()->field(QStringLiteral("limitecredito")));
        QCOMPARE(f.form()->findChildren<QDoubleSpinBox *>(), QList<QDoubleSpinBox *>());
    }

    void cancellingANewCustomerClosesTheForm()
    {
        Fixture f;
        f.registration->newCustomer();
        QPointer<CustomerRegistrationWindow> form = f.form();
        f.type(QStringLiteral("nome"), QStringLiteral("Desistente"));
        // The button is asked, not the action, because it is what the user sees. During an insert
        // "Fechar" is off, and "Cancelar" is the way out.
        QCOMPARE(form->findChild<QToolBar *>()->widgetForAction(form->command(QStringLiteral("Fechar")))->isEnabled(),
                 false);
        f.trigger(QStringLiteral("Cancelar"));
        // Waits because the form may be deleted a little later, from the event loop. No question
        // may be asked on the way, although a name had been typed.
        QTRY_VERIFY(form.isNull());
        QVERIFY(f.messages.texts().isEmpty());
    }
};

// The test class is declared in a .cpp file, so the code moc generates for its Q_OBJECT has to be
// included below it.
FV_QTEST_MAIN(CustomerRegistrationTest)
#include "customerregistration_test.moc"
