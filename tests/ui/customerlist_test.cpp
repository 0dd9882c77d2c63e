#include "common/scriptedmessageservice.h"
#include "common/sessionsettings.h"
#include "customers/customerlistpresenter.h"
#include "customers/customerregistration.h"
#include "customers/ui/customerlistwindow.h"
#include "lookups/lookupmodule.h"
#include "presentation/querymodel.h"
#include "support/qtestmain.h"
#include "support/testhome.h"
#include "widgets/checkcombo.h"
#include "widgets/groupingbar.h"

#include <QAbstractItemView>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <QWindow>
#include <QtTest>

using namespace fv;
using customers::ui::CustomerListWindow;
using FilterList = CustomerListWindow::FilterList;
using RadioGroup = CustomerListWindow::RadioGroup;

namespace {

// Takes the place of the registration screen and keeps the codes it is asked to open. It reports
// that nothing is being edited, so an edit in progress is not covered by these tests.
class RecordingRegistration : public customers::CustomerRegistration {
public:
    bool isEditing() const override { return false; }
    void bringToFront() override {}
    void openCustomer(const QString &codigo) override { opened.append(codigo); }
    void newCustomer() override { ++created; }

    // Grows in call order and is never cleared, so a later comparison has to include the earlier
    // codes as well.
    QStringList opened;
    int created = 0;
};

// Four customers in two states, one of them inactive, with their lookups.
void seedCustomers(store::Database &db)
{
    // The expected counts rest on these rows. "ana" occurs in Ana, Joana and Santana but not in
    // customer 000002. CE has two customers, one of type F and one of type J, while PI and RN have
    // one each.
    db.execute(u"INSERT INTO cp (codigo, nome, apelido, cliente, ativo, TipoPessoa, cnpj, cidade, uf, vendedor, grupo, "
               u"datacadastro) VALUES "
               u"('000001', 'Ana Maria Souza', 'Ana', 'True', 'True', 'F', '111.444.777-35', 'Fortaleza', 'CE', "
               u"'001', '01', '2024-03-05'), "
               u"('000002', 'Mercado Bom Preço Ltda', 'Bom Preço', 'True', 'True', 'J', '11.222.333/0001-81', "
               u"'Teresina', 'PI', '002', '02', '2023-11-20'), "
               u"('000003', 'Joana Ribeiro', 'Joana', 'True', 'False', 'F', '', 'Natal', 'RN', '001', '01', "
               u"'2022-01-10'), "
               u"('000004', 'Distribuidora Santana', 'Santana', 'True', 'True', 'J', '', 'Juazeiro do Norte', "
               u"'CE', '002', '02', '2025-07-01')");
    db.execute(u"INSERT INTO uf (UF, Nome) VALUES ('CE', 'Ceará'), ('PI', 'Piauí'), ('RN', 'Rio Grande do Norte')");
    // Two of the four cities belong to CE and one each to PI and RN, which gives the city list a
    // different length for different choices of states.
    db.execute(u"INSERT INTO municipios (IBGE, Nome, UF) VALUES ('2304400', 'Fortaleza', 'CE'), "
               u"('2307304', 'Juazeiro do Norte', 'CE'), ('2211001', 'Teresina', 'PI'), ('2408102', 'Natal', 'RN')");
    db.execute(u"INSERT INTO grupoclifor (codigo, descricao) VALUES ('01', 'Varejo'), ('02', 'Atacado')");
    db.execute(u"INSERT INTO vendedor (Codigo, Nome, Ativo) VALUES ('001', 'Carlos Lima', 'Sim'), "
               u"('002', 'Rita Alves', 'Sim')");
}

// Members are destroyed in reverse order, so the window goes before its presenter, and the
// presenter before the lookups, registration, messages and database it was given by reference.
// Keep the declarations in this order.
struct Fixture {
    test::TestHome home;
    std::unique_ptr<store::Database> db;
    SessionSettings session;
    ScriptedMessageService messages;
    RecordingRegistration registration;
    std::unique_ptr<lookups::LookupModule> lookups;
    std::unique_ptr<customers::CustomerListPresenter> presenter;
    std::unique_ptr<CustomerListWindow> window;

    Fixture()
    {
        // The home creates only the tables named here or those it adds itself; a lookup or column
        // that needs a further table has to have it listed.
        db = home.createDatabaseWithTables({"cp", "uf", "municipios", "grupoclifor", "rota", "formapagto",
                                            "condicaopagto", "tabelaprecos", "portador"});
        seedCustomers(*db);
        lookups = std::make_unique<lookups::LookupModule>(*db, session);
        open();
    }

    // A new window over the same settings, as the next run of the screen.
    void open()
    {
        // The old window refers to the old presenter, so it is destroyed first; assigning the new
        // presenter beforehand would leave the window with a dangling reference.
        window.reset();
        presenter = std::make_unique<customers::CustomerListPresenter>(*db, messages, *lookups, registration);
        window = std::make_unique<CustomerListWindow>(*presenter, home.settings());
        window->show();
        QApplication::setActiveWindow(window.get());
        // The tests compare QApplication::focusWidget(), which is only meaningful in an active
        // window. A failure aborts the run here, because a QVERIFY in this helper would merely
        // return from the helper and let the test go on.
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("customer list not active");
    }

    // Replaces the text and presses Return as a user would, so the edit's own key handling is part
    // of what is tested. Filters and options already set in the window stay as they are.
    void search(const QString &text)
    {
        window->contextEdit()->clear();
        QTest::keyClicks(window->contextEdit(), text);
        QTest::keyClick(window->contextEdit(), Qt::Key_Return);
    }

    // Reads the presenter's model rather than the view, so the column is found by its field name
    // and moved or hidden grid columns do not matter.
    QString gridText(int row, QStringView column) const { return presenter->model()->value(row, column).toString(); }
};

// The header's logical sections in their visual order, hidden ones marked.
QByteArray visualOrder(const QHeaderView &header)
{
    // For three columns with the last moved to the front and column 1 hidden, the result is "2 0
    // 1h ". One comparison thus covers both position and visibility.
    QByteArray order;
    for (int visual = 0; visual < header.count(); ++visual) {
        const int logical = header.logicalIndex(visual);
        order += QByteArray::number(logical) + (header.isSectionHidden(logical) ? "h " : " ");
    }
    return order;
}

// Finds an item by the code kept in its own data role, independently of the displayed text and the
// sorting. Returns -1 when the code is not in the list.
int rowOfCode(QComboBox *combo, const QString &code)
{
    for (int row = 0; row < combo->count(); ++row)
        if (combo->model()->index(row, 0).data(Qt::UserRole + 1).toString() == code)
            return row;
    return -1;
}

} // namespace

class CustomerListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void contextSearchFillsTheGridAndEnterOpensTheRow()
    {
        Fixture f;
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Cadastro de Clientes"));
        QCOMPARE(f.window->contextEdit()->placeholderText(), f.presenter->contextHint());
        // F4 has to leave the focus in the search box, where the typing that follows goes.
        QTest::keyClick(f.window->contextEdit(), Qt::Key_F4);
        QCOMPARE(QApplication::focusWidget(), f.window->contextEdit());

        f.search(QStringLiteral("ana")); // in the name of two, the nickname of a third
        QVERIFY(f.messages.texts().isEmpty());
        // The matches come in name order: Ana Maria Souza, Distribuidora Santana, Joana Ribeiro.
        // The row numbers used below depend on that order.
        QCOMPARE(f.window->grid()->model()->rowCount(), 3);
        QCOMPARE(f.gridText(0, u"nome"), QStringLiteral("Ana Maria Souza"));
        // The search moves the focus to the grid and sets a current row, so the arrows and Return
        // work without a click.
        QCOMPARE(QApplication::focusWidget(), f.window->grid());
        QVERIFY(f.window->grid()->currentIndex().isValid());
        QTRY_COMPARE(f.window->footer()->text(), QStringLiteral("3")); // counted once the rows are shown
        QVERIFY(f.window->footer()->isVisible());
        const QHeaderView *header = f.window->grid()->horizontalHeader();
        // Headers are looked up through logicalIndex because the visual position of a column can
        // differ from its position in the model.
        QCOMPARE(f.window->grid()->model()->headerData(header->logicalIndex(0), Qt::Horizontal).toString(),
                 QStringLiteral("Código"));
        QCOMPARE(f.window->grid()->model()->headerData(header->logicalIndex(1), Qt::Horizontal).toString(),
                 QStringLiteral("Nome"));
        // The last two columns, blank while cp lacks them.
        QStringList last;
        // The loop begins three columns from the end, so "Portador" is checked as the neighbour
        // that the blank columns follow.
        for (int visual = header->count() - 3; visual < header->count(); ++visual)
            last << f.window->grid()->model()->headerData(header->logicalIndex(visual), Qt::Horizontal).toString();
        QCOMPARE(last, (QStringList{"Portador", "OAdm", "Cobrar Juros"}));
        QVERIFY(!header->isSectionHidden(header->logicalIndex(header->count() - 1)));
        QCOMPARE(f.window->grid()->model()->index(0, header->logicalIndex(header->count() - 1)).data().toString(),
                 QString());

        // Down goes from the first match to the second, Distribuidora Santana, so Return must open
        // 000004 and not the row the search selected.
        QTest::keyClick(f.window->grid(), Qt::Key_Down);
        QTest::keyClick(f.window->grid(), Qt::Key_Return);
        QCOMPARE(f.registration.opened, QStringList{f.gridText(1, u"codigo")});
        QCOMPARE(f.registration.opened, QStringList{"000004"});

        f.search(QStringLiteral("xyz"));
        // The list holds exactly this one message because the successful search before it added
        // none.
        QCOMPARE(f.messages.texts(), QStringList{"Nenhum registro atende a pesquisa solicitada."});
    }

    void filterSearchChecksTheStateListAndSearchesTheChosenStates()
    {
        Fixture f;
        QVERIFY(!f.window->isFilterPanelOpen());
        f.window->setFilterPanelOpen(true);
        // The state filter is switched on with no state ticked. The search must then stop at the
        // check: it shows the message, puts the focus on the list to be filled in and leaves the
        // grid empty.
        f.window->filterCheck(FilterList::Uf)->click();
        QVERIFY(f.window->filterList(FilterList::Uf)->isEnabled());
        QTest::keyClick(f.window->contextEdit(), Qt::Key_F5);
        QCOMPARE(f.messages.texts(), QStringList{"Selecione o Estado corretamente ou desative o Filtro!"});
        QCOMPARE(QApplication::focusWidget(), f.window->filterList(FilterList::Uf));
        QCOMPARE(f.window->grid()->model()->rowCount(), 0);

        // The messages accumulate, so the earlier warning has to be removed before the next search
        // can be shown to raise none.
        f.messages.clear();
        widgets::CheckCombo *ufs = f.window->filterList(FilterList::Uf);
        QCOMPARE(ufs->count(), 3);
        // Ticking an item passes straight into the presenter's filter; the search button is not
        // needed for that.
        ufs->setChecked(rowOfCode(ufs, QStringLiteral("CE")), true);
        QCOMPARE(f.presenter->filter().ufs, QStringList{"CE"});
        f.window->radioGroup(RadioGroup::TipoPessoa)->button(int(customers::TipoPessoa::Todos))->click();
        f.window->searchButton()->click();
        QVERIFY(f.messages.texts().isEmpty());
        QCOMPARE(f.window->grid()->model()->rowCount(), 2);
        QCOMPARE(f.gridText(0, u"uf"), QStringLiteral("CE"));
        QCOMPARE(f.gridText(1, u"uf"), QStringLiteral("CE"));
        QCOMPARE(QApplication::focusWidget(), f.window->grid());
    }

    void filterPanelFollowsTheEnablingRules()
    {
        Fixture f;
        f.window->setFilterPanelOpen(true);
        QCheckBox *cidade = f.window->filterCheck(FilterList::Cidade);
        QVERIFY(!cidade->isEnabled()); // only with "UF"
        f.window->filterCheck(FilterList::Uf)->click();
        QVERIFY(cidade->isEnabled());
        widgets::CheckCombo *ufs = f.window->filterList(FilterList::Uf);
        ufs->setChecked(rowOfCode(ufs, QStringLiteral("CE")), true);
        // The city list offers only the cities of the ticked states: with CE alone, two of the
        // four seeded ones, in name order.
        cidade->click();
        widgets::CheckCombo *cities = f.window->filterList(FilterList::Cidade);
        QVERIFY(cities->isEnabled());
        QCOMPARE(cities->count(), 2);
        QCOMPARE(cities->itemText(0), QStringLiteral("Fortaleza"));
        QCOMPARE(cities->itemText(1), QStringLiteral("Juazeiro do Norte"));
        // Switching the state filter off disables the city box and its list together, even though
        // the city box was ticked.
        f.window->filterCheck(FilterList::Uf)->click();
        QVERIFY(!cidade->isEnabled());
        QVERIFY(!cities->isEnabled());

        QVERIFY(!f.window->dataInicialEdit()->isEnabled());
        f.window->dataInicialCheck()->click();
        QVERIFY(f.window->dataInicialEdit()->isEnabled());

        QButtonGroup *tipoCadastro = f.window->radioGroup(RadioGroup::TipoCadastro);
        QCOMPARE(tipoCadastro->checkedId(), int(customers::TipoCadastro::Clientes));
        QCOMPARE(f.window->radioGroup(RadioGroup::TipoPessoa)->checkedId(), int(customers::TipoPessoa::Outros));
        tipoCadastro->button(int(customers::TipoCadastro::Fornecedores))->click();
        QVERIFY(f.window->radioBox(RadioGroup::TipoPessoa)->isEnabled());
        for (RadioGroup group : {RadioGroup::SituacaoFinanceira, RadioGroup::SituacaoTributaria,
                                 RadioGroup::TipoCliente, RadioGroup::Situacao})
            QVERIFY(!f.window->radioBox(group)->isEnabled());
        tipoCadastro->button(int(customers::TipoCadastro::Todos))->click();
        QVERIFY(f.window->radioBox(RadioGroup::Situacao)->isEnabled());
        QVERIFY(!f.window->radioBox(RadioGroup::TipoCliente)->isEnabled());
    }

    void optionsChangeTheHintAndTheGrid()
    {
        Fixture f;
        QStringList captions;
        // Fixes which index stands for which search field; the calls with 2 for "Nome" and 4 for
        // "Cidade" rely on this order.
        for (int i = 0; i < 5; ++i) {
            QVERIFY(f.window->fieldAction(i)->isChecked());
            captions.append(f.window->fieldAction(i)->text());
        }
        QCOMPARE(captions, (QStringList{"CPF/CNPJ", "I.E.", "Nome", "Apelido", "Cidade"}));
        const QString allFields = f.window->contextEdit()->placeholderText();
        f.window->fieldAction(2)->trigger(); // "Nome" off
        QVERIFY(!f.presenter->options().fields.nome);
        // The hint in the search box is built from the chosen fields, so switching one off has to
        // change it at once.
        QVERIFY(f.window->contextEdit()->placeholderText() != allFields);
        QCOMPARE(f.window->contextEdit()->placeholderText(), f.presenter->contextHint());
        // The name is no longer searched: "Joana" is found through its nickname only.
        f.search(QStringLiteral("Ribeiro"));
        // "Ribeiro" stands only in the name of customer 000003, whose nickname is Joana, so
        // without the name field nothing is left to match.
        QCOMPARE(f.messages.texts(), QStringList{"Nenhum registro atende a pesquisa solicitada."});

        QVERIFY(f.window->footer()->isVisible());
        f.window->footerAction()->trigger();
        QVERIFY(!f.window->footer()->isVisible());
        QVERIFY(!f.window->groupingBar()->isVisible());
        f.window->groupingAction()->trigger();
        QVERIFY(f.window->groupingBar()->isVisible());
        // A child of a hidden panel never counts as visible, so the panel is opened before its
        // title is checked.
        f.window->setFilterPanelOpen(true);
        QVERIFY(f.window->filterTitle()->isVisible());
        f.window->filterTitleAction()->trigger();
        QVERIFY(!f.window->filterTitle()->isVisible());
        f.window->gridTitleAction()->trigger();
        QVERIFY(!f.window->gridTitle()->isVisible());
    }

    // The group-by bar: the result's columns to choose, a tree of the values
    // with their counts, a group's customers read when it opens and opened
    // from there; none, or the bar switched off, is the flat grid again.
    void groupingByAColumnShowsATreeOfTheResult()
    {
        Fixture f;
        f.search(QStringLiteral("a"));
        // All four customers contain an "a", so the groups below are built over the whole seed.
        QCOMPARE(f.presenter->model()->rowCount(), 4);
        f.window->groupingAction()->trigger();
        QVERIFY(f.window->groupingBar()->isVisible());
        // Showing the bar alone does not group anything: the flat grid stays until a column is
        // chosen.
        QVERIFY(f.window->grid()->isVisible());
        QVERIFY(!f.window->groupedGrid()->isVisible());
        QComboBox *columns = f.window->groupingBar()->columnBox();
        QCOMPARE(columns->itemText(0), QStringLiteral("(nenhum)"));
        // findText returns -1 for a missing entry and 0 is the "(nenhum)" entry, so a real column
        // must lie above 0.
        QVERIFY(columns->findText(QStringLiteral("Cobrar Juros")) > 0);

        columns->setCurrentIndex(columns->findText(QStringLiteral("UF")));
        QTreeView *tree = f.window->groupedGrid();
        QVERIFY(tree->isVisible());
        QVERIFY(!f.window->grid()->isVisible());
        // The same model pointer is used again after the next search, so the window has to refill
        // this model rather than give the tree a new one.
        QAbstractItemModel *groups = tree->model();
        QStringList tops;
        for (int row = 0; row < groups->rowCount(); ++row)
            tops << groups->index(row, 0).data().toString();
        // The counts in the captions add up to the four rows of the result, 2 + 1 + 1, and are
        // known before a group is opened.
        QCOMPARE(tops, (QStringList{"UF: CE (2)", "UF: PI (1)", "UF: RN (1)"}));
        QVERIFY(tree->isFirstColumnSpanned(0, {}));

        const QModelIndex ce = groups->index(0, 0);
        QCOMPARE(groups->rowCount(ce), 0); // read when opened
        tree->expand(ce);
        // The customers of a group may arrive after expand() returns, so the count is retried
        // until both CE rows are there.
        QTRY_COMPARE(groups->rowCount(ce), 2);
        const int nome = f.presenter->model()->columnIndex(u"nome");
        // Below a group the columns have the same numbers as in the flat model, which is why its
        // columnIndex can be used here.
        QCOMPARE(groups->index(0, nome, ce).data().toString(), QStringLiteral("Ana Maria Souza"));
        QCOMPARE(groups->index(1, nome, ce).data().toString(), QStringLiteral("Distribuidora Santana"));
        const QModelIndex santana = groups->index(1, 0, ce);
        tree->scrollTo(santana);
        // The tree may lay out its new rows later; the click position is taken only once the row
        // has a valid rectangle.
        QTRY_VERIFY(tree->visualRect(santana).isValid());
        const QPoint at = tree->visualRect(santana).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        // One entry after a click and a double click shows that together they open the customer
        // once, not twice.
        QCOMPARE(f.registration.opened, QStringList{"000004"});
        // Return on a customer row takes the same way as the double click, and its code is
        // appended to the one already recorded.
        tree->setCurrentIndex(groups->index(0, 0, ce));
        QTest::keyClick(tree, Qt::Key_Return);
        QCOMPARE(f.registration.opened, (QStringList{"000004", "000001"}));

        // A new search keeps the grouping.
        f.search(QStringLiteral("Ana"));
        QVERIFY(tree->isVisible());
        QCOMPARE(QApplication::focusWidget(), tree);
        // "Ana" matches two customers in CE and one in RN, so the PI group disappears and RN moves
        // up to row 1. Indexes taken before this search no longer apply and are not used again.
        QCOMPARE(groups->rowCount(), 2);
        QCOMPARE(groups->index(1, 0).data().toString(), QStringLiteral("UF: RN (1)")); // Joana

        columns->setCurrentIndex(0);
        QVERIFY(f.window->grid()->isVisible());
        QVERIFY(!tree->isVisible());
        columns->setCurrentIndex(columns->findText(QStringLiteral("Vendedor")));
        QVERIFY(tree->isVisible());
        f.window->groupingAction()->trigger(); // the bar off
        QVERIFY(!f.window->groupingBar()->isVisible());
        QVERIFY(f.window->grid()->isVisible());
        // Hiding the bar also sets the choice back to "(nenhum)", so no grouping stays in force
        // without a control that shows it.
        QCOMPARE(columns->currentIndex(), 0);
    }

    void closingRemembersTheScreenInItsNormalSize()
    {
        Fixture f;
        // Declared after the fixture, the area is destroyed first, and with it any window still
        // inside, while the presenter that window uses is still alive.
        QMdiArea area;
        area.resize(1200, 800);
        area.show();
        // The sub-window takes ownership of the list window, although the fixture's unique_ptr
        // still points to it until it is released below.
        QMdiSubWindow *frame = area.addSubWindow(f.window.get());
        frame->setGeometry(10, 20, 900, 560);
        frame->show();
        f.search(QStringLiteral("ana"));
        QTableView *grid = f.window->grid();
        const int apelido = f.presenter->model()->columnIndex(u"apelido");
        // Width, row height, position and visibility are each changed to a value of their own, so
        // a setting that is not restored can be told from the others.
        grid->setColumnWidth(apelido, 123);
        grid->verticalHeader()->setDefaultSectionSize(31);
        // "Cidade" moved to the first place after the fixed band, "e-mail" hidden.
        QHeaderView *header = grid->horizontalHeader();
        const int cidade = f.presenter->model()->columnIndex(u"cidade");
        const int email = f.presenter->model()->columnIndex(u"email");
        // Visual places 0 and 1 belong to "Código" and "Nome", so 2 is the first place a column
        // can be moved to.
        header->moveSection(header->visualIndex(cidade), 2);
        header->hideSection(email);
        // Taken after both the move and the hiding, this is the complete arrangement the next
        // window has to reproduce.
        const QByteArray order = visualOrder(*header);
        f.window->setFilterPanelOpen(true);
        f.window->filterCheck(FilterList::Uf)->click();
        widgets::CheckCombo *ufs = f.window->filterList(FilterList::Uf);
        ufs->setChecked(rowOfCode(ufs, QStringLiteral("PI")), true);
        f.window->fieldAction(4)->trigger(); // "Cidade" off
        // Closing while maximized checks that the normal geometry is what gets saved; otherwise
        // the next window would open at the size of the area.
        frame->showMaximized();
        f.window->closeAction()->trigger();
        // Without the release, the fixture's pointer would delete a window that its frame also
        // deletes.
        f.window.release(); // freed with its frame
        // Deferred deletions normally wait for the event loop. Running them now makes sure the old
        // window is gone before its presenter is replaced.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(area.subWindowList().isEmpty());

        f.presenter = std::make_unique<customers::CustomerListPresenter>(*f.db, f.messages, *f.lookups, f.registration);
        // The new window gets the same settings object, through which the state saved on closing
        // comes back. It belongs to its sub-window and is therefore not put into the fixture's
        // pointer.
        auto *window = new CustomerListWindow(*f.presenter, f.home.settings());
        QMdiSubWindow *again = area.addSubWindow(window);
        again->show();
        QCOMPARE(again->geometry(), QRect(10, 20, 900, 560));
        QVERIFY(!again->isMaximized());
        QCOMPARE(window->contextEdit()->text(), QStringLiteral("ana"));
        QVERIFY(window->filterCheck(FilterList::Uf)->isChecked());
        QCOMPARE(window->filterList(FilterList::Uf)->checkedCodes(), QStringList{"PI"});
        QVERIFY(!window->fieldAction(4)->isChecked());
        // The search text was restored, so Return alone repeats the search. The column checks
        // follow it because the restored arrangement must also hold once a result is loaded.
        QTest::keyClick(window->contextEdit(), Qt::Key_Return);
        QCOMPARE(window->grid()->columnWidth(apelido), 123);
        QCOMPARE(window->grid()->verticalHeader()->defaultSectionSize(), 31);
        QHeaderView *restored = window->grid()->horizontalHeader();
        QCOMPARE(restored->visualIndex(cidade), 2);
        QVERIFY(restored->isSectionHidden(email));
        // Guards against a restore that hides columns other than "e-mail".
        QVERIFY(!restored->isSectionHidden(apelido));
        QCOMPARE(visualOrder(*restored), order);
        // A new search keeps the arrangement.
        QTest::keyClick(window->contextEdit(), Qt::Key_Return);
        QCOMPARE(restored->visualIndex(cidade), 2);
        QVERIFY(restored->isSectionHidden(email));
        again->close();
    }

    // The state list is rebuilt with the cities it chooses: ticking it with the
    // mouse and the keyboard, the open list keeps its items and the opening
    // click ticks nothing.
    void filterListsTickWithTheMouseAndTheKeyboard()
    {
        Fixture f;
        f.window->setGeometry(20, 20, 760, 540); // on the screen, where the list opens over the box
        f.window->setFilterPanelOpen(true);
        f.window->filterCheck(FilterList::Uf)->click();
        widgets::CheckCombo *ufs = f.window->filterList(FilterList::Uf);
        QVERIFY(QTest::qWaitForWindowExposed(ufs));
        // A click as the user makes it: pressed on the box, released where the list opened.
        QWindow *window = ufs->window()->windowHandle();
        // The events go to the native window and not to the combo itself, so the point is given in
        // window coordinates and Qt decides which widget receives it.
        const QPoint onBox = ufs->mapTo(ufs->window(), ufs->rect().center());
        QTest::mousePress(window, Qt::LeftButton, {}, onBox);
        QAbstractItemView *view = ufs->view();
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        // Maps the same screen point into the opened list, to prove that the release really
        // happens over an item. Without that, the check that nothing gets ticked would prove
        // nothing.
        const QPoint onList = view->viewport()->mapFromGlobal(ufs->mapToGlobal(ufs->rect().center()));
        QVERIFY(view->indexAt(onList).isValid()); // the release lands on an item
        QTest::mouseRelease(window, Qt::LeftButton, {}, onBox);
        QVERIFY(view->isVisible());
        QCOMPARE(ufs->checkedCodes(), QStringList());

        auto tick = [&](const QString &code) {
            // The row is looked up on each call, so the helper does not depend on where a code
            // stood before the list was last rebuilt.
            const QModelIndex item = view->model()->index(rowOfCode(ufs, code), 0);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
        };
        tick(QStringLiteral("CE"));
        QCOMPARE(f.presenter->filter().ufs, QStringList{"CE"});
        f.window->filterCheck(FilterList::Cidade)->click(); // the cities of the chosen states
        QCOMPARE(f.window->filterList(FilterList::Cidade)->count(), 2);
        tick(QStringLiteral("PI"));
        QVERIFY(view->isVisible());
        QCOMPARE(ufs->count(), 3);
        QCOMPARE(f.presenter->filter().ufs, (QStringList{"CE", "PI"}));
        // CE brings two cities and PI adds Teresina, so three are offered while the state list is
        // still open.
        QCOMPARE(f.window->filterList(FilterList::Cidade)->count(), 3);
        // Changes another filter while the list is open; the next tick must still reach the right
        // item and take CE out of the choice.
        f.window->dataInicialCheck()->click();
        tick(QStringLiteral("CE"));
        QCOMPARE(f.presenter->filter().ufs, QStringList{"PI"});

        // The keyboard: the arrows walk the open list, Space ticks.
        view->setFocus();
        // The states stand in the order CE, PI, RN. Down from PI reaches RN and Space ticks it; Up
        // returns to PI, where Space removes the existing tick and leaves only RN.
        view->setCurrentIndex(view->model()->index(rowOfCode(ufs, QStringLiteral("PI")), 0));
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(f.presenter->filter().ufs, (QStringList{"PI", "RN"}));
        QTest::keyClick(view, Qt::Key_Up);
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(f.presenter->filter().ufs, QStringList{"RN"});
        QCOMPARE(f.window->filterList(FilterList::Cidade)->count(), 1);
        tick(QStringLiteral("PI"));
        QTest::keyClick(view, Qt::Key_Escape); // one Esc closes the list, however it was ticked
        QVERIFY(!view->isVisible());
        // Closing with Escape keeps the ticks; it does not undo the choice.
        QCOMPARE(ufs->checkedCodes(), (QStringList{"PI", "RN"}));
    }

    void checkComboTicksItemsAndKeepsThemAcrossNewItems()
    {
        widgets::CheckCombo combo;
        combo.setItems({{"CE", "Ceará-CE"}, {"PI", "Piauí-PI"}, {"RN", "Rio Grande do Norte-RN"}});
        combo.resize(240, combo.sizeHint().height());
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        // The spy counts from here on, so filling the list above is not included in the expected
        // numbers.
        QSignalSpy changed(&combo, &widgets::CheckCombo::checkedCodesChanged);

        combo.showPopup();
        QAbstractItemView *view = combo.view();
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        // RN is clicked before CE, yet the codes and the text come back in list order and not in
        // the order of ticking.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(2, 0)).center());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
        QVERIFY(view->isVisible()); // still open for the next tick
        QCOMPARE(changed.count(), 2);
        QCOMPARE(combo.checkedCodes(), (QStringList{"CE", "RN"}));
        QCOMPARE(combo.checkedText(), QStringLiteral("Ceará-CE, Rio Grande do Norte-RN"));
        combo.hidePopup();

        // The new items no longer contain CE, so its tick is dropped and the choice shrinks from
        // CE and RN to RN. That counts as one change, the third signal.
        combo.setItems({{"PI", "Piauí-PI"}, {"RN", "Rio Grande do Norte-RN"}});
        QCOMPARE(combo.checkedCodes(), QStringList{"RN"});
        QCOMPARE(changed.count(), 3);
        combo.setCheckedCodes({"RN"});
        QCOMPARE(changed.count(), 3); // the same choice again is no change
        // An empty list clears the choice and signals once more, because RN was still ticked.
        combo.setCheckedCodes({});
        QCOMPARE(combo.checkedText(), QString());
        QCOMPARE(changed.count(), 4);
    }
};

FV_QTEST_MAIN(CustomerListTest)
#include "customerlist_test.moc"
