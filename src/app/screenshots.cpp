// Renders every screen built so far to PNG files, offscreen, for review.
#include "app/startup.h"
#include "common/dateformats.h"
#include "common/scriptedmessageservice.h"
#include "customers/creditposition.h"
#include "customers/customerlistpresenter.h"
#include "customers/customerregistration.h"
#include "customers/customersearchpresenter.h"
#include "customers/ui/customerlistwindow.h"
#include "customers/ui/customerregistrationscreen.h"
#include "customers/ui/customersearchdialog.h"
#include "lookups/lookupmodule.h"
#include "mail/mailbox.h"
#include "mail/ordermailpresenter.h"
#include "mail/ui/composerdialog.h"
#include "mail/ui/mailboxdialog.h"
#include "lookups/lookupmodel.h"
#include "orders/cataloguepresenter.h"
#include "orders/orderentrypresenter.h"
#include "orders/orderentrypresenters.h"
#include "orders/orderitemsmodel.h"
#include "orders/orderoccurrencespresenter.h"
#include "orders/orderheaderrules.h"
#include "orders/orderinstallmentspresenter.h"
#include "orders/orderitemspresenter.h"
#include "orders/orderservicespresenter.h"
#include "orders/orderslistpresenter.h"
#include "orders/ordertransmission.h"
#include "orders/ordertransmissionpresenter.h"
#include "orders/stockmovement.h"
#include "orders/ui/cataloguewindow.h"
#include "orders/ui/orderentrywindow.h"
#include "orders/ui/orderitemspage.h"
#include "orders/ui/orderslistwindow.h"
#include "orders/ui/transmissiondialog.h"
#include "orders/ui/stockmovementdialog.h"
#include "presentation/querymodel.h"
#include "printing/customersheet.h"
#include "printing/orderrenderer.h"
#include "printing/printpresenter.h"
#include "printing/ui/printdialog.h"
#include "products/pricelookuppresenter.h"
#include "products/ui/pricelookupwindow.h"
#include "shell/loginpresenter.h"
#include "shell/ui/databaseconsoledialog.h"
#include "shell/ui/logindialog.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/ribbonbar.h"
#include "shell/ui/skins.h"
#include "store/audit.h"
#include "store/formsettings.h"
#include "store/localdatabase.h"
#include "store/localschema.h"
#include "store/maindatamodule.h"
#include "store/passwords.h"
#include "store/programpaths.h"
#include "store/settings.h"
#include "sync/cachecontrolpresenter.h"
#include "sync/credentialspresenter.h"
#include "sync/transfermodule.h"
#include "sync/ui/cachecontroldialog.h"
#include "sync/ui/credentialsdialog.h"
#include "sync/ui/updatewizard.h"
#include "sync/updatewizardpresenter.h"
#include "remote/clientmodule.h"
#include "widgets/groupingbar.h"
#include "widgets/programicon.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QToolBar>
#include <QToolTip>
#include <QTranslator>
#include <QTreeView>

using namespace fv;

namespace {

// Shows the widget, lets Qt settle it, grabs its contents and writes them as a PNG named after the
// screen, then prints the path. show() does not block, even for a dialog, so no event loop waits
// for a user. The widget is still visible on return; a caller that goes on to use another window
// in its place hides it itself.
void save(QWidget &widget, const QString &folder, const QString &name)
{
    widget.show();
    // Delivers the events that show() only posts, so the picture is taken of a widget that has
    // been laid out and has reacted to being shown.
    QApplication::processEvents();
    const QString file = folder + u'/' + name + QStringLiteral(".png");
    widget.grab().save(file);
    QTextStream(stdout) << file << Qt::endl;
}

// The window with a drop-down's list open over it: the list is a window of its
// own, so it is painted onto the window's image where it stands.
void saveWithListOpen(QWidget &window, QComboBox &combo, const QString &folder, const QString &name)
{
    // The window must be on screen before its combo box opens, because the list is placed relative
    // to it and both positions are compared in global coordinates below.
    window.show();
    QApplication::processEvents();
    combo.showPopup();
    QApplication::processEvents();
    // The view sits inside a popup container; window() climbs to that container, so its frame is
    // pictured along with the rows.
    QWidget *list = combo.view()->window();
    // The list's top left corner is taken to global coordinates and back into the window's own,
    // since the two windows share no parent coordinates that could be compared directly.
    const QRect listRect(window.mapFromGlobal(list->mapToGlobal(QPoint(0, 0))), list->size());
    // For a window of 600 by 400 and a list of 200 by 120 at (500, 350), the union is 700 by 470
    // and nothing is cut off. If the list began at y = -20, the union would begin there too, and
    // the window would be drawn 20 pixels down to make room.
    const QRect whole = window.rect().united(listRect); // the list may reach past the window's edge
    QPixmap image(whole.size());
    // A new QPixmap has undefined contents, and the union has corners that neither window covers;
    // they come out white.
    image.fill(Qt::white);
    QPainter painter(&image);
    // Subtracting the union's top left corner moves both pictures into the image's coordinates,
    // which start at zero even when the union starts above or left of the window.
    painter.drawPixmap(-whole.topLeft(), window.grab());
    painter.drawPixmap(listRect.topLeft() - whole.topLeft(), list->grab());
    // Painting has to be finished before the pixmap is saved; the painter itself lives until the
    // function returns.
    painter.end();
    // Closes the list so that it does not stay open over whatever is pictured next.
    combo.hidePopup();
    const QString file = folder + u'/' + name + QStringLiteral(".png");
    image.save(file);
    QTextStream(stdout) << file << Qt::endl;
}

// The window with the tooltip of one of its toolbar commands, which names the
// command's key. A tooltip is a window of its own: it is drawn onto the picture.
void saveWithToolTip(QWidget &window, QAction *command, const QString &folder, const QString &name)
{
    // The button's global position is needed for the tooltip, so the window is shown and its
    // toolbars laid out first.
    window.show();
    QApplication::processEvents();
    // Looks through every toolbar of the window, because an action does not say where it is shown;
    // widgetForAction gives null for a toolbar that lacks it. If several toolbars hold the
    // command, the last one found is used.
    QWidget *button = nullptr;
    for (QToolBar *toolbar : window.findChildren<QToolBar *>())
        if (QWidget *found = toolbar->widgetForAction(command))
            button = found;
    // A command that stands on no toolbar has no button to hang the tooltip on, so no picture is
    // written and no path is printed.
    if (!button)
        return;
    // The middle of the button's width, four pixels under its lower edge, in the global
    // coordinates that showText expects.
    const QPoint below = button->mapToGlobal(QPoint(button->width() / 2, button->height() + 4));
    QToolTip::showText(below, command->toolTip(), button);
    QApplication::processEvents();
    QPixmap picture = window.grab();
    // QToolTip gives no access to its label, so the label is found among the top-level widgets by
    // its class name. That name is internal to Qt, which is why inherits() is used with a string
    // instead of a cast.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->inherits("QTipLabel") && top->isVisible()) {
            // The painter is scoped to this block, so it has let go of the picture before the file
            // is saved.
            QPainter painter(&picture);
            // The position of a top-level widget is already global. The picture keeps the window's
            // size, so any part of the tooltip beyond the window's edge is clipped;
            // saveWithListOpen enlarges its image instead.
            painter.drawPixmap(window.mapFromGlobal(top->pos()), top->grab());
        }
    QToolTip::hideText();
    const QString file = folder + u'/' + name + QStringLiteral(".png");
    picture.save(file);
    QTextStream(stdout) << file << Qt::endl;
}

// A printout as its preview window shows it.
void savePreview(const QString &folder, const QString &name, const std::function<void(QPrinter &)> &paint)
{
    // The page is set up on the printer before the preview is built over it. The preview keeps a
    // pointer to the printer, so the printer is declared first and outlives it.
    QPrinter printer(QPrinter::HighResolution);
    printing::setUpA4(printer);
    QPrintPreviewDialog preview(&printer);
    // The preview asks for its pages through this signal once it is shown, which happens inside
    // save(), so the connection has to be made before that call. Capturing paint by reference is
    // enough because the preview does not outlive this function.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [&paint](QPrinter *device) { paint(*device); });
    preview.resize(900, 1100);
    save(preview, folder, name);
}

// The credit position the server would give for the demo customer.
class DemoCreditSource : public customers::CreditSource {
public:
    // Answers the same figures whichever customer is asked for. They agree with one another:
    // 2810.4 not yet due plus 440 overdue makes 3250.4 open, and 15000 less 3250.4 leaves 11749.6.
    // saveCustomerForm writes the same limit, open amount and balance to the customer's row;
    // change both together.
    QString limiteCredito(const QString &) override
    {
        return QStringLiteral(R"({"LimiteCredito":[{"LimiteCredito":15000,"EmAberto":3250.4,"AVencer":2810.4,)"
                              R"("Vencidos":440,"Disponivel":11749.6}]})");
    }
};

// Presses a button and serves events until `done` holds (a few seconds at most).
void pressAndWait(QAbstractButton &button, const std::function<bool()> &done)
{
    // click() runs the connected slots before it returns, so if the work is already done by then
    // the loop below is never entered.
    button.click();
    // Keeps a condition that never comes true from hanging the run. When the time is up the
    // function returns normally and the caller's picture shows whatever state was reached.
    const QDeadlineTimer deadline(5000);
    // Each pass handles pending events for about 50 ms at the most and then asks the condition
    // again, so results that arrive through the event loop can reach the widgets.
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The registration form on each of its pages over a demo customer with
// contacts and a dependant (its credit position asked), a new record, and the
// customer sheet.
void saveCustomerForm(store::MainDataModule &data, MessageService &messages, store::Settings &settings,
                      const QString &folder)
{
    // Creates just those of the listed tables that the file still lacks. seedDemoProducts runs
    // later and lists tabelaprecosvendedor as well, so it makes the same existence test.
    for (const store::SchemaObject &object : store::localSchema())
        if (QStringList{"contatos", "relacionamentocp", "tabelaprecosvendedor", "historico", "cfop", "vendedoruf"}
                .contains(object.table)
            && !data.db().tableExists(object.table))
            data.db().execute(object.sql);
    // Builds on the rows of seedDemoCustomers: the contacts and the relationship refer to
    // customers 000102 and 000103, and the UPDATE would change nothing if 000102 were missing. The
    // address parts, limit and balances fill fields which that earlier insert left out.
    data.db().executeScript(
        u"INSERT INTO contatos (cliente, contato_nome, contato_funcao, contato_email, contato_telefone, contato_celular) "
        u"VALUES ('000102', 'Raimundo Silva', 'Comprador', 'raimundo@mercadinhosilva.com.br', '(85) 3284-1101', "
        u"'(85) 99876-1234'), ('000102', 'Francisca Lima', 'Financeiro', 'financeiro@mercadinhosilva.com.br', "
        u"'(85) 3284-1102', '(85) 98765-4321');"
        u"INSERT INTO relacionamentocp (cliente, clienterel) VALUES ('000102', '000103');"
        u"INSERT INTO tabelaprecosvendedor VALUES ('T01', '001');"
        u"UPDATE cp SET municipio = '2304400', tipologr = 'AVENIDA', logradouro = 'BEZERRA DE MENEZES', "
        u"logrnumero = '1500', limitecredito = 15000, debitopendente = 3250.4, saldoatual = 11749.6, "
        u"CondicaoEspecial = 'Sim', entcidade = 'Fortaleza', entuf = 'CE', cobnome = 'Mercadinho Silva & Filhos Ltda' "
        u"WHERE codigo = '000102';");
    // The lookups, the credit source and the queries over it are handed to the form, so they are
    // declared before it, and the form is deleted by hand before they go out of scope.
    lookups::LookupModule lookups(data);
    DemoCreditSource creditSource;
    customers::CreditQueries creditQueries(creditSource);
    // The form comes back as a plain pointer and belongs to this function, which deletes it after
    // its last picture.
    auto *form = customers::ui::createCustomerRegistration(
        {data.db(), messages, data.session(), settings, lookups, {}, {}, &creditQueries});
    form->resize(900, 640);
    form->presenter().openCustomer(QStringLiteral("000102"));
    // One file name suffix per page, in the order of the form's tabs; the loop uses the same index
    // for both, so a page added or moved in the form must be matched here.
    const char *const pages[] = {"dados", "enderecos", "contatos", "outros", "credito"};
    for (int page = 0; page < int(std::size(pages)); ++page) {
        form->pages()->setCurrentIndex(page);
        // The credit page is worth picturing only with figures on it, so its button is pressed
        // first and the answer awaited.
        if (page == int(customers::CustomerPage::Credito)) { // after "Checar"
            form->show();
            const auto *limite = form->findChild<QLabel *>(QStringLiteral("EdtLimite"));
            // The wait ends when the limit label no longer reads 0,00, the zero in the Brazilian
            // number format, or when the time runs out. Both widgets are found by object name, so
            // a rename in the form has to be repeated here.
            pressAndWait(*form->findChild<QPushButton *>(QStringLiteral("btnChecarLimiteCliente")),
                         [limite] { return limite->text() != u"0,00"; });
        }
        save(*form, folder, QStringLiteral("customer-form-%1").arg(QLatin1String(pages[page])));
    }
    // Reuses the form, still on its last page, for a record of its own; the name alone is typed in
    // before the picture.
    form->startNew();
    form->presenter().setValue(QStringLiteral("nome"), QStringLiteral("Armazém Novo Horizonte"));
    save(*form, folder, QStringLiteral("customer-form-new"));
    // Ends the record begun by startNew, which was only needed for the picture, before the form is
    // deleted.
    form->presenter().cancel();
    delete form;

    // The sheet is read straight from the database, after the form's work is over. The moment
    // handed in is fixed instead of taken from the clock, so it stays the same from run to run.
    const printing::CustomerSheet sheet = printing::loadCustomerSheet(
        data.db(), QStringLiteral("000102"), QStringLiteral("Vesmarino Distribuidora"), QStringLiteral("ANA"),
        QDateTime(QDate(2026, 12, 14), QTime(10, 30)));
    savePreview(folder, QStringLiteral("customer-sheet"),
                [&sheet](QPrinter &device) { printing::renderCustomerSheet(sheet, device); });
}

// Opens the database file by itself, with the key the program will use, and adds the company and a
// user. It must run before the second login and before MainDataModule, both of which work from
// this file. The two rows share code 010 and differ in filial, 00 and 01; the demo sessions use
// 010 with 00.
void seedDemoCompany(const QString &databaseFile, const QByteArray &key)
{
    auto db = store::openLocalDatabase(databaseFile, key);
    db.value()->execute(u"INSERT INTO empresas (Codigo, Empresa, apelido, filial) VALUES "
                        u"('010', 'Vesmarino Distribuidora Ltda', 'Vesmarino', '00'), "
                        u"('010', 'Vesmarino Distribuidora Ltda - Filial Sul', 'Vesmarino Sul', '01')");
    // The password goes in as the result of hashPassword and never as the typed text; binding the
    // values also spares them any SQL quoting.
    db.value()->execute(u"INSERT INTO usuarios (login, senha, nome_completo) VALUES (?, ?, ?)",
                        {QStringLiteral("ana"), store::hashPassword(QStringLiteral("segredo")),
                         QStringLiteral("Ana Souza")});
}

// Products taxed for customers of Ceará, the order tables and their lookups, for the order screens.
void seedDemoProducts(store::Database &db)
{
    // Tables the order screens read, beyond those already made. Customers, price tables and
    // payment terms are not listed because seedDemoCustomers creates them, and the script below
    // updates cp and condicaopagto, so that function must have run first.
    const QStringList tables{"movim", "movimmater", "movimdupls", "movimocorrencia", "auxmovim", "tipooperacao",
                             "transportadora", "vendedorcodigos", "parametros", "tipolancamento", "segmento",
                             "tipofrete", "corretores", "produto", "saldos", "basereduzitem", "basepiscofins_itens",
                             "codigotributario", "codigotributarioipi", "codigotributariopiscofins",
                             "situacaolancamento", "tabelaprecositens", "tabelaprecosvendedor", "tipoocorrencia"};
    // Tables marked base are skipped, and so are those an earlier step has created, such as
    // tabelaprecosvendedor from the customer form.
    for (const store::SchemaObject &object : store::localSchema())
        if (!object.base && tables.contains(object.table) && !db.tableExists(object.table))
            db.execute(object.sql);
    // The rows hang together by code. Products name the definitions DEF01 and PC01 and the IPI
    // code 50, which have their rows further down, and the tax rows are for R and CE, the values
    // later passed to trocaCliente for customer 000102. Payment term 028 becomes 40 percent down
    // at day 0 plus two installments of 30 percent, 40 + 2 x 30 = 100. The service S01 gets no
    // balance row, unlike the four materials.
    db.executeScript(
        u"INSERT INTO tipoocorrencia VALUES (1, 'Contato com o cliente'), (2, 'Reclamação'), (3, 'Entrega');"
        u"INSERT INTO tipooperacao (Codigo, Descricao, Tipo, Local, Especie, Serie) VALUES "
        u"('010', 'Pedido de Venda', 'S', '01', 'PED', 'VEN');"
        u"INSERT INTO parametros (filial, GeraIDNaIclusao, DoAuditoria, OptIPI, OptSupersimples, "
        u"TipoDescontoLancamento, QtdeDigitosUnitario, QtdeDigitosQtde) VALUES ('00', 'Sim', 'Não', 'Sim', 'Não', 'M', "
        u"2, 0);"
        u"UPDATE empresas SET UF = 'CE';"
        u"UPDATE cp SET SuspensaoIPI = 'Não';"
        u"INSERT INTO tipolancamento VALUES (1, 'Venda de Mercadorias', 1, 'Sim'), (2, 'Bonificação', 2, 'Sim');"
        u"INSERT INTO segmento (ID_Segmento, Segmento) VALUES (1, 'Varejo'), (2, 'Atacado');"
        u"INSERT INTO tipofrete (ID_TipoFrete, Descricao) VALUES (0, 'Por conta do emitente'), "
        u"(1, 'Por conta do destinatário');"
        u"INSERT INTO situacaolancamento (ID_Situacao, Situacao, SituacaoPed, Seq) VALUES (0, 'Digitado', 'Sim', 1);"
        u"INSERT INTO transportadora (Codigo, Nome, CNPJ, Cidade, UF) VALUES "
        u"('007', 'Rápido Sete Transportes', '55.666.777/0001-30', 'Fortaleza', 'CE');"
        u"INSERT INTO produto (codigo, descricao, unidade, pesoL, pesoB, ipi, precoVenda, desconto, comissao, "
        u"DefinicaoBC, DefinicaoPisCofins, CSTIPIDefault, UsaMateriaPrimaImportada, CalculaQtdePorPeso, Ativo, "
        u"TipoItem) VALUES "
        u"('10001', 'CAFÉ TORRADO 500G', 'UN', 0.5, 0.55, 5, 18.9, 10, 2, 'DEF01', 'PC01', '50', 'Não', 'Não', 'Sim', 'M'),"
        u"('10002', 'AÇÚCAR CRISTAL 1KG', 'UN', 1, 1.02, 5, 4.79, 10, 2, 'DEF01', 'PC01', '50', 'Não', 'Não', 'Sim', 'M'),"
        u"('10003', 'ÓLEO DE SOJA 900ML', 'UN', 0.9, 0.95, 5, 7.49, 10, 2, 'DEF01', 'PC01', '50', 'Não', 'Não', 'Sim', 'M'),"
        u"('10004', 'ARROZ TIPO 1 5KG', 'FD', 5, 5.1, 5, 27.9, 10, 2, 'DEF01', 'PC01', '50', 'Não', 'Não', 'Sim', 'M');"
        u"INSERT INTO produto (codigo, descricao, unidade, precoVenda, desconto, comissao, iss, CodigoTributario, "
        u"CCusto_S, Ativo, TipoItem) VALUES ('S01', 'MONTAGEM DE GÔNDOLA', 'HR', 85, 10, 2, 5, '01', 'CC01', 'Sim', 'S');"
        u"UPDATE condicaopagto SET percentual_entrada = 40, entrada_dias = 0, numero_parcelas = 2, "
        u"percentual_Parcelas = 30, parcelas_dias = 30 WHERE Codigo = '028';"
        u"INSERT INTO saldos (Codigo, Saldo_atual, Saldo_Reservado) VALUES ('10001', 240, 0), ('10002', 500, 20), "
        u"('10003', 320, 0), ('10004', 80, 0);"
        u"INSERT INTO basereduzitem VALUES (1, 'DEF01', 1, 'R', 'CE', '00', 100, '5102', 0, 'A1', 18, NULL, 0, 0);"
        u"INSERT INTO basepiscofins_itens VALUES (1, 'PC01', 1, 'R', '01', '01', 1.65, 7.6, 'P1', NULL);"
        u"INSERT INTO codigotributario VALUES ('00', 'Tributada', 'Sim', 'Não', 'Não', '101', '00');"
        u"INSERT INTO codigotributarioipi VALUES ('50', 'S', 'Saída tributada', 'Sim');"
        u"INSERT INTO codigotributariopiscofins VALUES ('01', '01', 'S', 'Tributável', 'Sim', 'Não');");
}

// More materials beside the order screens' ones, with their groups,
// manufacturers, classes, categories and fiscal definitions, balances and
// reservations, for the price lookup. One has no balance row and is not listed.
void seedDemoMaterials(store::Database &db)
{
    // None of these six tables is created by an earlier step, so the loop below runs without an
    // existence test. A table that another seeding function also lists would need one, as in
    // seedDemoProducts.
    const QStringList tables{"gruposubgrupo", "fabricante", "classe", "categorias", "basereduz", "basepiscofins"};
    for (const store::SchemaObject &object : store::localSchema())
        if (!object.base && tables.contains(object.table))
            db.execute(object.sql);
    // The order of the statements matters. The first UPDATE gives all existing materials the same
    // group, maker and category, and the next two overrule it for 10001 and 10003; references are
    // built from the code, so 10002 gets REF-10002. Products 10005 to 10009 are inserted after
    // that and keep their own values. 10009 is the one without a balance, and 10008 is the
    // inactive one.
    db.executeScript(
        u"INSERT INTO gruposubgrupo (ID_Grupo, codigo, subgrupo, descricao) VALUES "
        u"('0101', '01', '01', 'Mercearia - Secos'), ('0102', '01', '02', 'Mercearia - Óleos'), "
        u"('0201', '02', '01', 'Bebidas - Cafés');"
        u"INSERT INTO fabricante VALUES ('151', 'Vesmarino Atacado'), ('152', 'Café Serra Azul'), "
        u"('153', 'Óleos Cariri');"
        u"INSERT INTO classe VALUES ('A', 'Curva A'), ('B', 'Curva B');"
        u"INSERT INTO categorias VALUES ('1', 'Alimentos'), ('2', 'Bebidas');"
        u"INSERT INTO basereduz VALUES ('DEF01', 'Tributado 18%'), ('DEF02', 'Cesta básica');"
        u"INSERT INTO basepiscofins VALUES ('PC01', 'Não cumulativo'), ('PC02', 'Alíquota zero');"
        u"INSERT INTO basereduzitem VALUES (5, 'DEF02', 1, 'R', 'CE', '00', 100, '5102', 0, 'A1', 7, NULL, 0, 0);"
        u"INSERT INTO basepiscofins_itens VALUES (2, 'PC02', 1, 'R', '01', '01', 0, 0, 'P1', NULL);"
        u"UPDATE produto SET ID_Grupo = '0101', grupo = '01', subgrupo = '01', fabricante = '151', Classe = 'A', "
        u"Categoria = '1', NCM = '10063021', referencia = 'REF-' || codigo WHERE TipoItem = 'M';"
        u"UPDATE produto SET ID_Grupo = '0201', fabricante = '152', Categoria = '2', NCM = '09012100' "
        u"WHERE codigo = '10001';"
        u"UPDATE produto SET ID_Grupo = '0102', fabricante = '153', NCM = '15079011' WHERE codigo = '10003';"
        u"INSERT INTO produto (codigo, descricao, referencia, CodigoFabricante, codigobarras, unidade, pesoL, ipi, "
        u"precoVenda, desconto, comissao, DefinicaoBC, DefinicaoPisCofins, ID_Grupo, grupo, subgrupo, fabricante, "
        u"Classe, Categoria, NCM, Ativo, TipoItem) VALUES "
        u"('10005', 'CAFÉ EXTRAFORTE 250G', 'REF-10005', 'SA-250', '7896005800012', 'UN', 0.25, 5, 10.9, 8, 2, "
        u"'DEF01', 'PC01', '0201', '02', '01', '152', 'A', '2', '09012100', 'Sim', 'M'),"
        u"('10006', 'FEIJÃO CARIOCA 1KG', 'REF-10006', NULL, '7891000055504', 'UN', 1, 0, 8.49, 5, 2, 'DEF02', "
        u"'PC02', '0101', '01', '01', '151', 'A', '1', '07133399', 'Sim', 'M'),"
        u"('10007', 'MACARRÃO ESPAGUETE 500G', 'REF-10007', NULL, NULL, 'UN', 0.5, 0, 4.29, 5, 2, 'DEF02', "
        u"'PC02', '0101', '01', '01', '151', 'B', '1', '19021900', 'Sim', 'M'),"
        u"('10008', 'ÓLEO DE MILHO 900ML', 'REF-10008', 'OC-900', NULL, 'UN', 0.9, 0, 11.9, 8, 3, 'DEF01', "
        u"'PC01', '0102', '01', '02', '153', 'B', '1', '15152100', 'Não', 'M'),"
        u"('10009', 'FARINHA DE MANDIOCA 1KG', 'REF-10009', NULL, NULL, 'UN', 1, 0, 6.5, 5, 2, 'DEF02', 'PC02', "
        u"'0101', '01', '01', '151', 'B', '1', '11062000', 'Sim', 'M');"
        u"UPDATE produto SET CSTIPIDefault = '50' WHERE CSTIPIDefault IS NULL;"
        u"UPDATE saldos SET Saldo_Reservado = 36 WHERE Codigo = '10001';"
        u"INSERT INTO saldos (Codigo, Saldo_atual, Saldo_Reservado) VALUES ('10005', 1250.5, 120), ('10006', 640, 0), "
        u"('10007', 0, 0), ('10008', 75, 12);");
}

// Customers of two states with their lookups, for the customer screens.
void seedDemoCustomers(store::Database &db)
{
    // The lookup tables behind a customer's coded fields, and the customer table itself. The
    // vendedor table receives rows below without being listed, so it has to be in the file
    // already.
    const QStringList tables{"cp", "uf", "municipios", "grupoclifor", "rota", "formapagto", "condicaopagto",
                             "tabelaprecos", "portador"};
    // There is no existence test here, so this function belongs before the other seeding steps
    // that add tables and may run just once per file.
    for (const store::SchemaObject &object : store::localSchema())
        if (!object.base && tables.contains(object.table))
            db.execute(object.sql);
    // The lookup rows come before the customers that use their codes. Every seller, group, route,
    // price table, payment form, payment term and bearer named in the customer rows is inserted by
    // these statements.
    db.execute(u"INSERT INTO vendedor (Codigo, Nome, Ativo) VALUES ('001', 'Carlos Lima', 'Sim'), "
               u"('002', 'Rita Alves', 'Sim')");
    db.execute(u"INSERT INTO grupoclifor (codigo, descricao) VALUES ('01', 'Varejo'), ('02', 'Atacado'), "
               u"('03', 'Supermercados')");
    db.execute(u"INSERT INTO rota (codigo, descricao) VALUES ('R1', 'Litoral'), ('R2', 'Sertão')");
    db.execute(u"INSERT INTO tabelaprecos (Codigo, Descricao) VALUES ('T01', 'Tabela Padrão')");
    db.execute(u"INSERT INTO formapagto (Codigo, Descricao) VALUES ('BOL', 'Boleto'), ('DIN', 'Dinheiro')");
    db.execute(u"INSERT INTO condicaopagto (Codigo, Descricao) VALUES ('028', '28 dias'), ('AVT', 'À vista')");
    db.execute(u"INSERT INTO portador (Codigo, Descricao) VALUES ('001', 'Banco do Brasil')");
    db.execute(u"INSERT INTO uf (UF, Nome) VALUES ('CE', 'Ceará'), ('PI', 'Piauí'), ('RN', 'Rio Grande do Norte')");
    // The municipalities carry the cities of the six customers, spelled the same way, since the
    // customer rows below name their city by text and not by the IBGE code.
    db.execute(u"INSERT INTO municipios (IBGE, Nome, UF) VALUES ('2304400', 'Fortaleza', 'CE'), "
               u"('2307304', 'Juazeiro do Norte', 'CE'), ('2303709', 'Caucaia', 'CE'), ('2211001', 'Teresina', 'PI'), "
               u"('2408102', 'Natal', 'RN')");
    // Each of the six names contains "Silv", so the context search for "silv" has all of them to
    // find, while the cities and states differ enough for the filter and grouping pictures. 000104
    // is the inactive one. 000102 is the customer that the form, the orders and the purchases go
    // on to use.
    db.execute(
        u"INSERT INTO cp (codigo, nome, apelido, cliente, ativo, TipoPessoa, Categoria, endereco, bairro, cidade, cep, "
        u"uf, fone1, cnpj, cgf, email, vendedor, grupo, itinerario, tabela, datacadastro, desconto, tp_cliente, "
        u"formapgto, CondicaoPagamento, portador) VALUES "
        u"('000101', 'Ana Maria Silva', 'Ana Silva', 'True', 'True', 'F', 'C', 'Rua das Flores, 120', 'Aldeota', "
        u"'Fortaleza', '60150-160', 'CE', '(85) 3261-4400', '111.444.777-35', 'ISENTO', 'ana@exemplo.com.br', '001', "
        u"'01', 'R1', 'T01', '2024-03-05', 0, 'C', 'DIN', 'AVT', '001'), "
        u"('000102', 'Mercadinho Silva & Filhos Ltda', 'Mercadinho Silva', 'True', 'True', 'J', 'C', "
        u"'Av. Bezerra de Menezes, 1500', 'São Gerardo', 'Fortaleza', '60325-003', 'CE', '(85) 3284-1100', "
        u"'11.222.333/0001-81', '06.123456-7', 'compras@mercadinhosilva.com.br', '001', '03', 'R1', 'T01', "
        u"'2023-11-20', 5, 'R', 'BOL', '028', '001'), "
        u"('000103', 'Distribuidora Silveira do Cariri', 'Silveira', 'True', 'True', 'J', 'A', 'Rua São Pedro, 45', "
        u"'Centro', 'Juazeiro do Norte', '63010-010', 'CE', '(88) 3511-2020', '22.333.444/0001-05', '06.765432-1', "
        u"'vendas@silveira.com.br', '002', '02', 'R2', 'T01', '2022-06-14', 3.5, 'R', 'BOL', '028', '001'), "
        u"('000104', 'Farmácia Silva Caucaia', 'Farma Silva', 'True', 'False', 'J', 'C', 'Rua Coronel Correia, 8', "
        u"'Centro', 'Caucaia', '61600-000', 'CE', '(85) 3342-0909', '33.444.555/0001-10', '06.555111-2', "
        u"'contato@farmasilva.com.br', '002', '01', 'R1', 'T01', '2021-09-02', 0, 'C', 'DIN', 'AVT', '001'), "
        u"('000105', 'José Silvestre Barros', 'Zé Barros', 'True', 'True', 'F', 'C', 'Rua Areolino de Abreu, 77', "
        u"'Centro', 'Teresina', '64000-180', 'PI', '(86) 3221-5050', '529.982.247-25', 'ISENTO', "
        u"'zebarros@exemplo.com.br', '002', '01', 'R2', 'T01', '2025-01-17', 0, 'C', 'DIN', 'AVT', '001'), "
        u"('000106', 'Supermercado Potiguar Silva', 'Potiguar', 'True', 'True', 'J', 'C', 'Av. Salgado Filho, 2233', "
        u"'Lagoa Nova', 'Natal', '59075-000', 'RN', '(84) 3206-7070', '44.555.666/0001-20', '20.111222-3', "
        u"'compras@potiguar.com.br', '001', '03', 'R1', 'T01', '2024-08-30', 7.5, 'R', 'BOL', '028', '001')");
}

// A server that keeps every order it is sent, numbering them from 900.
struct ScreenshotServer : orders::OrderServer {
    // Called inside incluiPedidoNovo with the number of the call, before the answer is filled in.
    // The transmission picture uses it to catch the dialog while an order is under way.
    std::function<void(int call)> beforeAnswer;
    int calls = 0;
    // Reports the server as reachable. The two calls after it answer false and leave their output
    // arguments untouched; storing orders is all this server does.
    bool servidorOnline() override { return true; }
    bool getSituacaoPedido(const QString &, int &) override { return false; }
    bool cancelaPedido(const QString &, const QString &, int &, int) override { return false; }
    // Stores nothing and accepts whatever it gets: it counts the call, gives the hook its chance
    // and makes up the identifiers from the count, so repeated calls yield different orders.
    orders::Inclusion incluiPedidoNovo(const orders::OrderMessage &, orders::StoredOrder &answer) override
    {
        // Counted before the hook runs, so the first order is call 1.
        ++calls;
        // The hook is empty until a picture needs it, and calling an empty std::function throws.
        if (beforeAnswer)
            beforeAnswer(calls);
        // Padded with zeros to fixed widths: the first call answers 80000001 and 000901, the
        // second 80000002 and 000902. The time is the current one, in the database's text form.
        answer = {QStringLiteral("8%1").arg(calls, 7, 10, QLatin1Char('0')), QStringLiteral("%1").arg(900 + calls, 6, 10, QLatin1Char('0')),
                  toDatabaseDateTime(QDateTime::currentDateTime())};
        return orders::Inclusion::Stored;
    }
};

// Orders of this month of the demo customers, in the situations the list
// shows, and the journal row of one whose transmission was never confirmed.
void seedDemoOrders(store::Database &db)
{
    // Adds the one table the earlier steps do not create; movim itself and the lookups filled
    // below come from seedDemoProducts, which has to run first.
    for (const store::SchemaObject &object : store::localSchema())
        if (object.table == u"movimpedido")
            db.execute(object.sql);
    // OR IGNORE leaves rows that are already there as they are. Situation 0 came with the
    // products, so the rows added here start at 1; entry type 10 is the quotation that order
    // 000416 uses.
    db.executeScript(
        u"INSERT OR IGNORE INTO tipolancamento VALUES (10, 'Cotação', 3, 'Sim');"
        u"INSERT OR IGNORE INTO situacaolancamento (ID_Situacao, Situacao, SituacaoPed, Seq) VALUES "
        u"(1, 'Digitado', 'Sim', 2), (2, 'Transmitido', 'Sim', 3), (3, 'Liberado', 'Sim', 4), "
        u"(4, 'Aprovado - FIN', 'Sim', 5), (5, 'Atendido - EST', 'Sim', 6), (6, 'Faturado - FAT', 'Sim', 7), "
        u"(7, 'Cancelado', 'Sim', 8);"
        u"INSERT OR IGNORE INTO corretores (Corretor, Nome, Comissao) VALUES ('1', 'Marcos Corretagens', 1.5);");
    // One row of the list in compact form; the insert below derives the total, the dates and the
    // numeric copies of the dates from it.
    struct Order {
        const char *xref, *nfiscal, *cp;
        int tipo, situacao, segmento, deliveryDays;
        const char *status, *printed, *emailed, *carga;
        double subtotal, servico, desconto, icms, ipi, peso;
        bool transmitted;
    };
    // The situations run from 0 to 7, each matching a row of situacaolancamento, so the list shows
    // every one of them; situation 1 appears three times. The orders marked as transmitted are
    // those in situations 3 to 6.
    const Order orders[] = {
        {"00000411", "000411", "000106", 1, 6, 2, 2, "A", "True", "Sim", "R-2231", 4820.5, 0, 120, 578.46, 241.03, 612.4, true},
        {"00000412", "000412", "000103", 1, 5, 2, 3, "A", "True", "Não", "R-2231", 2310, 170, 46.2, 277.2, 115.5, 288, true},
        {"00000413", "000413", "000102", 1, 7, 1, 3, "C", "False", "Não", "", 389.9, 0, 0, 46.79, 19.5, 41.2, false},
        {"00000414", "000414", "000101", 1, 1, 1, 4, "A", "False", "Não", "", 227.4, 0, 11.37, 27.29, 11.37, 19.8, false},
        {"00000415", "000415", "000105", 1, 0, 1, 5, "A", "False", "Não", "", 96.6, 85, 0, 11.59, 4.83, 8.5, false},
        {"00000416", "000416", "000102", 10, 1, 2, 7, "A", "True", "Sim", "", 1534.8, 0, 76.74, 184.18, 76.74, 164, false},
        {"00000417", "000417", "000104", 1, 3, 1, 2, "A", "True", "Sim", "R-2240", 712.35, 0, 0, 85.48, 35.62, 70.1, true},
        {"00000418", "000418", "000102", 1, 1, 2, 6, "A", "False", "Não", "", 1188, 170, 59.4, 142.56, 59.4, 129.6, false},
        {"00000419", "000419", "000103", 1, 4, 2, 4, "A", "True", "Não", "R-2245", 3050.75, 0, 152.54, 366.09, 152.54, 340, true},
    };
    // Everything is dated from today, so the orders fall in the month the list opens on whenever
    // the program is run. Delivery dates are counted forward from the same day.
    const QDate today = QDate::currentDate();
    const QString day = toDatabaseDate(today);
    for (const Order &o : orders) {
        // ICMS is left out of the sum while IPI is added on top. Order 000411 gives 4820.5 + 0 -
        // 120 + 241.03 = 4941.53.
        const double total = o.subtotal + o.servico - o.desconto + o.ipi;
        // Each date is stored twice, as text and as a number, and both must come from the same day
        // or the columns would disagree. The bound values follow the order of the question marks,
        // with fixed values standing between them. An order not transmitted gets NULL as its
        // transmission time; the others get today at 11:40.
        db.execute(u"INSERT INTO movim (xref, Filial, Tipomov, Local, CP, ID_TipoLancamento, Especie, Serie, NFiscal, "
                   u"Emissao, CEmissao, EntradaSaida, CEntradaSaida, DataLancamento, CDataLancamento, DataAlteracao, "
                   u"CDataAlteracao, Hora, User, SubTotal, TotalServico, Desconto, ValorICMS, ValorIPI, Total, PesoBT, "
                   u"ID_Situacao, ID_Segmento, Status, Movimenta_Estoque, Printed, Emailed, Vendedor, Corretor, Tabela, "
                   u"CargaNumero, CDHTransmissao) VALUES (?, '00', '010', '01', ?, ?, 'PED', 'VEN', ?, ?, ?, ?, ?, ?, ?, "
                   u"?, ?, '09:12:00', 'ANA', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'False', ?, ?, '001', 1, 'T01', ?, ?)",
                   {o.xref, o.cp, o.tipo, o.nfiscal, day, toDateNumber(today.startOfDay()),
                    toDatabaseDate(today.addDays(o.deliveryDays)), toDateNumber(today.addDays(o.deliveryDays).startOfDay()),
                    day, toDateNumber(today.startOfDay()), day, toDateNumber(today.startOfDay()), o.subtotal, o.servico,
                    o.desconto, o.icms, o.ipi, total, o.peso, o.situacao, o.segmento, o.status, o.printed, o.emailed,
                    o.carga, o.transmitted ? QVariant(toDateNumber(QDateTime(today, QTime(11, 40)))) : QVariant()});
    }
    // Sent once, with no answer yet: the list warns before anything else is done with it.
    db.execute(u"INSERT INTO transmissaopedido (Xref, Dispositivo, DeviceNome, Movim, DHInicio) VALUES "
               u"('00000415', 'WIN32', 'NOTE-ANA|WIN32', '{}', ?)",
               {toDatabaseDateTime(QDateTime(today, QTime(10, 5)))});
}

// The order entry's presenters over the demo file, as the screen binds them.
struct DemoOrderEntry {
    // Stands in for the stock dialog. It returns at once without touching the presenter, so adding
    // a product to an order does not stop for input and the quantity requested stands.
    struct ConfirmingStockDialog : orders::StockDialog { // the quantities typed are in stock
        void show(orders::StockMovementPresenter &) override {}
    };

    // The constructor only wires the parts together. The database, the message service and the
    // settings belong to the caller, who has to keep them alive as long as this object.
    DemoOrderEntry(store::Database &db, MessageService &messages, store::Settings &settings)
        : session(demoSession()), order(db, messages, session, stock), occurrences(order.entry, db, messages, session),
          lookups(db, session),
          form(settings, QStringLiteral("Parametros/Form/FRMPedidosLanc"))
    {}

    // Branch 00 of company 010 exists from seedDemoCompany, and the seeded orders, purchases and
    // parameters are written for the same branch.
    static SessionSettings demoSession()
    {
        SessionSettings session;
        session.filialAtual = QStringLiteral("00");
        session.empresaAtual = QStringLiteral("010");
        session.usuarioAtual = QStringLiteral("ANA");
        return session;
    }

    // Members are built in the order they are declared, whatever the initializer list says. The
    // order presenters receive the session and the stock dialog, and the occurrences receive the
    // order's entry presenter, so session and stock must stay ahead of order, and order ahead of
    // occurrences.
    SessionSettings session;
    ConfirmingStockDialog stock;
    orders::OrderEntryPresenters order;
    orders::OrderOccurrencesPresenter occurrences;
    lookups::LookupModule lookups;
    store::FormSettings form;
};

// Mercadinho Silva's invoiced purchases of the last weeks, for the catalogue's side panel.
void seedDemoPurchases(store::Database &db)
{
    // As with the orders, dates are counted back from today, so the purchases stay recent on any
    // day the program runs.
    const QDate today = QDate::currentDate();
    // At 34 and 12 days back, both invoices lie inside the two months that the purchases panel is
    // later set to.
    const std::pair<const char *, int> invoices[] = {{"00000390", 34}, {"00000401", 12}};
    // The headers mark both as belonging to customer 000102 and as situation 6, Faturado. The
    // invoice number is the last six characters of the key, so 00000390 becomes 000390.
    for (const auto &[xref, daysAgo] : invoices)
        db.execute(u"INSERT INTO movim (xref, Filial, Tipomov, CP, NFiscal, Emissao, EntradaSaida, DataLancamento, "
                   u"DataAlteracao, Hora, ID_Segmento, ID_Situacao, Status) VALUES (?, '00', '010', '000102', ?, ?, "
                   u"'', '', '', '', 1, 6, 'N')",
                   {xref, QString::fromLatin1(xref).right(6), toDatabaseDate(today.addDays(-daysAgo))});
    // Each line repeats its invoice's key and age; the ages must agree with the list above, since
    // they are turned into the lines' own dates. Product 10001 appears on both invoices.
    const struct {
        const char *xref, *codigo;
        double qtde, unitario, liquido;
        int daysAgo;
    } lines[] = {
        {"00000390", "10001", 24, 18.9, 17.01, 34}, {"00000390", "10006", 40, 8.49, 8.07, 34},
        {"00000401", "10001", 12, 18.9, 17.01, 12}, {"00000401", "10002", 30, 5.49, 5.22, 12},
        {"00000401", "10005", 10, 10.9, 10.36, 12},
    };
    // The total is the quantity times the net price, not the list price: 24 x 17.01 = 408.24 for
    // the first line.
    for (const auto &l : lines)
        db.execute(u"INSERT INTO movimmater (xref, filial, local, codigo, data, qtde, unitario, UnitarioLiquido, "
                   u"desc_cli, desc_vend, desconto, ipi, ValorICMSST, total) VALUES (?, '00', '01', ?, ?, ?, ?, ?, 5, "
                   u"0, 0, 0, 0, ?)",
                   {l.xref, l.codigo, toDatabaseDate(today.addDays(-l.daysAgo)), l.qtde, l.unitario, l.liquido,
                    l.qtde * l.liquido});
}

} // namespace

// Takes the pictures in one run over one temporary database. The blocks depend on their order:
// each seeding step builds on the tables and rows of those before it, and a screen shows what has
// been seeded up to then, so moving a block changes its pictures or leaves it without tables. The
// screens live in scopes of their own, which closes them before the next one starts.
int main(int argc, char **argv)
{
    // Under Wine the prefix picks the windows plugin (offscreen hangs there).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while the application object is built, so the environment
    // variable has to be set before this line. A value already set by the user is kept.
    QApplication app(argc, argv);
    QApplication::setWindowIcon(widgets::programIcon());
    // An installed translator is used for as long as texts are looked up, so it lives in main
    // beside the application. It and the skin come before the first widget is created.
    QTranslator translator;
    app::installPortugueseTranslation(translator);
    shell::ui::applySkin(shell::ui::defaultSkin());

    // The pictures go to the folder given as the first argument, or to "screenshots" under the
    // current directory. It is created here because saving an image does not create missing
    // folders.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(folder);
    // The program's home for this run, deleted with its contents when main returns. It is declared
    // before the data module, so it is destroyed after it, once the database in it is no longer in
    // use.
    QTemporaryDir home;
    // Set before the paths are resolved, so that the run works in the temporary directory and
    // leaves the user's own settings and data alone.
    qputenv("FV_HOME", home.path().toLocal8Bit());
    auto settings = store::Settings::openFile(home.filePath(QStringLiteral("settings.ini")));
    const store::ProgramPaths paths = store::ProgramPaths::resolve(*settings);
    // Takes the place of message boxes, which would wait for a click that never comes in an
    // unattended run.
    ScriptedMessageService messages;

    {
        // Taken before the company is seeded and before a user name is in the settings; this state
        // cannot be pictured once the next steps have run.
        shell::LoginPresenter firstRun(*settings, paths, messages);
        firstRun.initialize();
        shell::ui::LoginDialog dialog(firstRun);
        save(dialog, folder, QStringLiteral("login-first-run"));
    }
    // Uses the file and the key that the program itself derives from the settings, so that the
    // login and the data module can open the result.
    seedDemoCompany(paths.databaseFile(), store::databaseKey(*settings));
    settings->setText(store::keys::connectionGroup + QStringLiteral("usuario"), QStringLiteral("ana"));
    {
        // A new presenter is initialized after the seeding, because the first one had read the
        // settings and the file while they were still empty.
        shell::LoginPresenter login(*settings, paths, messages);
        login.initialize();
        shell::ui::LoginDialog dialog(login);
        save(dialog, folder, QStringLiteral("login"));
        // Adds an entry and then fills it through setCurrentField, which writes to the current
        // entry, so the fields have to be set before another entry is chosen.
        login.addServer();
        login.servers().setCurrentField(shell::ServerList::Descricao, QStringLiteral("Matriz"));
        login.servers().setCurrentField(shell::ServerList::IpNome, QStringLiteral("192.168.0.10"));
        login.servers().setCurrentField(shell::ServerList::Porta, QStringLiteral("8081"));
        dialog.showServerPanel();
        dialog.resize(520, 380);
        save(dialog, folder, QStringLiteral("login-server-list"));
    }

    // Everything below shares this module and its database connection. It is created after the
    // company was seeded through a separate opening of the same file.
    store::MainDataModule data(*settings, messages);
    sync::TransferModule transfer(data);
    shell::ui::MainWindow window(data, transfer);
    window.create();
    window.resize(1280, 800);
    // Tabs count from 0 but the files from 1, so the first one is saved as main-window-tab1.
    for (int tab = 0; tab < window.ribbon()->count(); ++tab) {
        window.ribbon()->setCurrentIndex(tab);
        save(window, folder, QStringLiteral("main-window-tab%1").arg(tab + 1));
    }
    shell::ui::DatabaseConsoleDialog console(data.db(), messages);
    console.statementEdit()->setPlainText(QStringLiteral("select Codigo, filial, Empresa, apelido from empresas"));
    // Runs the statement just typed through the same button a user would press; the two company
    // rows are there to be listed.
    console.openButton()->click();
    save(console, folder, QStringLiteral("database-console"));

    {
        sync::CredentialsPresenter credentials(data, transfer);
        sync::ui::CredentialsDialog dialog(credentials, &window);
        dialog.emailField()->setText(QStringLiteral("ana@vesmarino.com.br"));
        dialog.currentPasswordField()->setText(QStringLiteral("ana123"));
        save(dialog, folder, QStringLiteral("credentials"));
    }
    // Rows for the update cache, inserted before the dialog's presenter is made so that it has
    // something to show. The dates are fixed.
    data.db().execute(u"INSERT INTO controlecache VALUES ('_CLIENTES', '2026-12-01 08:00:00', 'cp', 2), "
                      u"('_PRODUTOS', '2026-12-01 08:00:00', 'produto', 2), ('_SALDOS', '2026-12-10 17:45:00', 'saldos', 2), "
                      u"('_TABELA', '2026-11-20 09:00:00', 'tabelaprecos', 2), ('_UF', '2026-01-05 10:00:00', 'uf', 2), "
                      u"('_VENDEDOR', '2026-12-01 08:00:00', 'vendedor', 2)");
    {
        sync::CacheControlPresenter cache(data);
        sync::ui::CacheControlDialog dialog(cache, &window);
        save(dialog, folder, QStringLiteral("force-update"));
    }
    {
        // The address is the local machine at port 1, with no server behind it. The pictures do
        // not need one, because the running state below is produced by hand.
        remote::ClientModule client({QStringLiteral("127.0.0.1"), 1, {}, 1000, {}}, messages);
        sync::UpdateWizardPresenter presenter(data, client, sync::UpdateMode::CargaInicialCadastros);
        sync::ui::UpdateWizard wizard(presenter, &window);
        save(wizard, folder, QStringLiteral("update-wizard"));
        // A run in its middle, as the worker reports it.
        for (const char *line : {"Analiza estrutura das Tabelas...", "OK", "Atualizando Tabela _EMPRESAS [1]", "OK",
                                 "Atualizando Tabela _PARAMETROS [1]", "OK", "Atualizando Tabela _PARAMETROS [1]", "OK",
                                 "Atualizando Tabela _VENDEDOR [2]", "OK", "Atualizando Tabela _CLIENTES [48211]"})
            Q_EMIT presenter.obsAdded(QString::fromUtf8(line));
        // The start button was never pressed, so the presenter's signals are emitted from here,
        // just as a run would emit them. The wizard is connected to them and cannot tell the
        // difference.
        Q_EMIT presenter.tableShown(QStringLiteral("_CLIENTES"));
        Q_EMIT presenter.overallProgress(4, 39, QStringLiteral("4/39"));
        // 21400 of 48211 rows puts this bar at about 44 percent, while the overall bar stands at 4
        // of 39 tables.
        Q_EMIT presenter.tableProgress(21400, 48211);
        // The buttons do not change by themselves, since no run was started; their text and
        // disabled state are set here to match the progress shown.
        wizard.startButton()->setText(QStringLiteral("Atualizando..."));
        wizard.startButton()->setEnabled(false);
        wizard.optionsButton()->setEnabled(false);
        save(wizard, folder, QStringLiteral("update-wizard-running"));
    }
    seedDemoCustomers(data.db());
    {
        lookups::LookupModule lookups(data);
        customers::NoCustomerRegistration registration;
        customers::CustomerListPresenter presenter(data.db(), messages, lookups, registration);
        customers::ui::CustomerListWindow list(presenter, *settings);
        list.resize(1280, 640);
        list.contextEdit()->setText(QStringLiteral("silv"));
        // Calls the search directly after the text is set, so the picture does not depend on how
        // or when the window would react to typing.
        presenter.searchContext();
        save(list, folder, QStringLiteral("customer-list"));
        // Scrolled to the lookup columns: code and name stay at the left.
        list.grid()->scrollTo(presenter.model()->index(0, presenter.model()->columnIndex(u"portador")));
        save(list, folder, QStringLiteral("customer-list-scrolled"));
        // Works on a copy, which takes effect only through setFilter. A criterion has an on switch
        // as well as its values, so both are set. Among the seeded customers, 000101, 000102 and
        // 000104 live in the two cities.
        customers::CustomerFilter filter = presenter.filter();
        filter.ufOn = true;
        filter.ufs = QStringList{"CE"};
        filter.cidadeOn = true;
        filter.cidades = QStringList{"Caucaia", "Fortaleza"};
        filter.tipoPessoa = customers::TipoPessoa::Todos;
        presenter.setFilter(filter);
        presenter.searchFilter();
        list.setFilterPanelOpen(true);
        list.resize(1280, 800); // the whole panel
        save(list, folder, QStringLiteral("customer-list-filters"));
        // Grouped by city, the first city opened.
        list.setFilterPanelOpen(false);
        list.resize(1280, 640);
        // Goes back to the results of the context search, so the groups are made from that list
        // and not from the narrower filtered one.
        presenter.searchContext();
        list.groupingAction()->trigger();
        QComboBox *columns = list.groupingBar()->columnBox();
        // The column is chosen by its visible caption, so the text here must follow the caption in
        // the translated interface; findText gives -1 if there is no such entry.
        columns->setCurrentIndex(columns->findText(QStringLiteral("Cidade")));
        // The grouped model is asked for its first top-level row only after the grouping column is
        // set, since the groups do not exist before that.
        list.groupedGrid()->expand(list.groupedGrid()->model()->index(0, 0));
        save(list, folder, QStringLiteral("customer-list-grouped"));
    }
    {
        customers::CustomerSearchPresenter presenter(data.db(), messages);
        customers::ui::CustomerSearchDialog dialog(presenter, *settings, &window);
        // The search is prepared after the dialog is bound to the presenter, so the picture shows
        // the dialog following the presenter's changes.
        customers::prepareCustomerSearch(presenter, QStringLiteral("silva"), {});
        save(dialog, folder, QStringLiteral("customer-search-context"));
        presenter.setPage(customers::CustomerSearchPresenter::Page::Campos);
        dialog.searchTypeCombo()->setCurrentIndex(dialog.searchTypeCombo()->findText(QStringLiteral("Cidade")));
        dialog.fieldEdit()->setText(QStringLiteral("Fortaleza"));
        presenter.searchFields();
        save(dialog, folder, QStringLiteral("customer-search-fields"));
    }
    // Must come after the customers are seeded and before the order blocks: it completes the data
    // of 000102, which they go on to use.
    saveCustomerForm(data, messages, *settings, folder);
    {
        // A request one more than the balance allows, and a product sold by weight.
        orders::StockMovementPresenter presenter(messages);
        orders::StockMovementRow row;
        row.filial = QStringLiteral("01");
        row.local = QStringLiteral("01");
        row.material = QStringLiteral("10452");
        row.descricao = QStringLiteral("PARAFUSO SEXTAVADO ZINCADO 3/8 X 2\"");
        row.un = QStringLiteral("CX");
        row.referencia = QStringLiteral("PSZ-38-2");
        // Of the balance of 10, 2 are reserved and 3 are counted in sumQtde, which leaves 5; the 6
        // asked for below is therefore one too many.
        row.saldo = 10;
        row.reservado = 2;
        row.sumQtde = 3;
        row.qtde = 6;
        row.qtdePecas = 6;
        presenter.fill(row, {QStringLiteral("S"), QStringLiteral("Não"), QStringLiteral("True")});
        orders::ui::StockMovementDialog dialog(presenter, &window);
        save(dialog, folder, QStringLiteral("stock-movement"));
        // The same dialog and presenter serve both pictures. Hiding it first means that save()
        // shows it afresh with the second row.
        dialog.hide();
        // The row object is reused, so the fields not assigned again, filial and local, keep their
        // values from the first product.
        row.material = QStringLiteral("20318");
        row.descricao = QStringLiteral("CHAPA DE ACO 1020 2MM");
        row.un = QStringLiteral("KG");
        row.referencia = QStringLiteral("CH-1020-2");
        row.saldo = 1250.5;
        row.reservado = 120;
        row.sumQtde = 0;
        row.calculaQtdePorPeso = true;
        // Sold by weight, the quantity follows from the pieces: 4 pieces of 2.5 make the 10 set
        // below. The fields are filled by hand, so they must be kept consistent here.
        row.pesoL = 2.5;
        row.qtdePecas = 4;
        row.qtde = 10;
        presenter.fill(row, {QStringLiteral("S"), QStringLiteral("Sim"), QStringLiteral("True")});
        save(dialog, folder, QStringLiteral("stock-movement-weight"));
    }
    {
        // An order of Mercadinho Silva with four products, freight and a carrier, on every tab.
        seedDemoProducts(data.db());
        DemoOrderEntry demo(data.db(), messages, *settings);
        orders::OrderEntryPresenter &entry = demo.order.entry;
        orders::OrderHeaderRules &rules = demo.order.rules;
        orders::OrderItemsPresenter &items = demo.order.items;
        orders::OrderInstallmentsPresenter &installments = demo.order.installments;
        // Inside this block the name hides the main window. The callback stands in for the
        // customer search and always answers that nothing was chosen; the customer is set through
        // the rules instead.
        orders::ui::OrderEntryWindow window({entry, rules, items, installments, demo.lookups, demo.form,
                                             [](const QString &, customers::SelectionTarget) { return false; },
                                             {}, {}, {}, &demo.occurrences});
        entry.novo();
        // The customer goes in before the products. State CE and type R are the ones the seeded
        // tax rows were written for, and they repeat what the customer's own row says.
        rules.trocaCliente(QStringLiteral("000102"), QStringLiteral("CE"), QStringLiteral("Não"), QStringLiteral("R"));
        rules.setTransportadora(QStringLiteral("7"));
        const std::pair<const char *, double> lines[] = {
            {"10001", 12}, {"10002", 30}, {"10003", 24}, {"10004", 6}};
        // addLine returns the index of the new line, which the setters need. The product code goes
        // in first and the quantity after it, so the quantity applies to a known product.
        for (const auto &[code, qtde] : lines) {
            const int line = items.addLine();
            items.setCodigo(line, QString::fromLatin1(code));
            items.setQtde(line, qtde);
        }
        // Lines count from 0, so this gives the discount to the second product, 10002.
        items.setDescVend(1, 3.0);
        orders::OrderServicesPresenter &services = items.services();
        const int service = services.addLine();
        services.setCodigo(service, QStringLiteral("S01"));
        services.setQtde(service, 2);
        items.setAmounts(35.0, 0, 0, 10.0);
        // The installments divide the order's value, so they are made after the lines, the service
        // and the extra amounts are in.
        installments.criarParcelas();
        entry.setHeaderValue(QStringLiteral("Obs_New"), QStringLiteral("Entregar pela manhã, portão lateral."));
        const int occurrence = demo.occurrences.nova();
        demo.occurrences.setValue(occurrence, QStringLiteral("Assunto"), QStringLiteral("Confirmar horário de entrega"));
        demo.occurrences.setValue(occurrence, QStringLiteral("Contato"), QStringLiteral("Sr. Raimundo"));
        demo.occurrences.setValue(occurrence, QStringLiteral("Tel"), QStringLiteral("(85) 3284-1100"));
        // File names in the order of the window's tabs, matched by index in the loop below.
        const char *pages[] = {"order-entry", "order-entry-items", "order-entry-taxes", "order-entry-carrier",
                               "order-entry-finance"};
        for (int tab = 0; tab < int(std::size(pages)); ++tab) {
            window.tabs()->setCurrentIndex(tab);
            save(window, folder, QString::fromLatin1(pages[tab]));
        }
        // Index 1 is the items tab, as in the list of names above; the services are an inner page
        // of it.
        window.tabs()->setCurrentIndex(1);
        window.itemsPage()->showInner(orders::ui::ItemsPage::ServicesTab);
        save(window, folder, QStringLiteral("order-entry-services"));
        saveWithToolTip(window, window.action(QStringLiteral("Gravar")), folder, QStringLiteral("order-entry-keys"));
        {
            // The items grid with the columns the column menu shows on request.
            window.itemsPage()->showInner(orders::ui::ItemsPage::MaterialsTab);
            QTableView *grid = window.itemsGrid();
            QHeaderView *header = grid->horizontalHeader();
            // Shows just the columns the model hides by default and fits their widths; the loop
            // further down hides the same set again.
            for (int column = 0; column < orders::OrderItemsModel::ColumnCount; ++column)
                if (orders::OrderItemsModel::hiddenByDefault(column)) {
                    header->setSectionHidden(column, false);
                    grid->resizeColumnToContents(column);
                }
            // Only the width is changed, to make room for the extra columns; the old size is put
            // back after the picture.
            const QSize size = window.size();
            window.resize(1280, size.height());
            // From the code and description on to the first of them.
            int shownBefore = 0;
            // Walks the columns in the order they are displayed, which may differ from their
            // numbers, and counts those actually shown to the left of RedBase.
            for (int visual = 0; visual < header->visualIndex(orders::OrderItemsModel::RedBase); ++visual)
                shownBefore += header->isSectionHidden(header->logicalIndex(visual)) ? 0 : 1;
            // The scroll bar is used as counting in shown columns. With 12 of them ahead of
            // RedBase it is set to 8, so the last four stay visible before it; a result below zero
            // is brought up to the bar's minimum.
            grid->horizontalScrollBar()->setValue(shownBefore - 4);
            save(window, folder, QStringLiteral("order-entry-items-hidden-columns"));
            for (int column = 0; column < orders::OrderItemsModel::ColumnCount; ++column)
                if (orders::OrderItemsModel::hiddenByDefault(column))
                    header->setSectionHidden(column, true);
            window.resize(size);
        }
        // Ends the entry without gravar being called; this order was only built for its pictures,
        // and the orders list comes next.
        entry.naoGravar();
    }
    {
        // The month's orders of the demo customers in every situation, one
        // whose transmission was never confirmed, a quotation, two ticked.
        seedDemoOrders(data.db());
        SessionSettings session;
        session.filialAtual = QStringLiteral("00");
        session.empresaAtual = QStringLiteral("010");
        session.usuarioAtual = QStringLiteral("ANA");
        store::Audit audit(data.db(), session, messages);
        lookups::LookupModule listLookups(data.db(), session);
        orders::NoOrderEntry entry;
        ScreenshotServer server;
        // Filled by the callback passed to the presenter below, when transmitir hands over the
        // ticked rows; it is empty until then.
        store::RowSet chosen;
        orders::OrdersListPresenter presenter(data.db(), messages, session, audit, listLookups,
                                              {entry, &server, [&](const store::RowSet &rows) { chosen = rows; }, {}});
        orders::ui::OrdersListWindow list(presenter, *settings, {});
        list.resize(1280, 640);
        // Finds an order's row by its number. Rows are looked up for each use because their
        // position depends on the last search; -1 means that the order is not in the current
        // result.
        const auto rowOf = [&](const char *number) {
            for (int row = 0; row < presenter.rowCount(); ++row)
                if (presenter.value(row, u"NFiscal").toString() == QLatin1String(number))
                    return row;
            return -1;
        };
        presenter.setTicked(rowOf("000418"), true);
        presenter.setTicked(rowOf("000417"), true);
        list.grid()->selectRow(rowOf("000416"));
        save(list, folder, QStringLiteral("orders-list"));
        saveWithToolTip(list, list.action(orders::ui::OrdersListWindow::Command::Transmitir), folder,
                        QStringLiteral("orders-list-keys"));

        // Of the seeded orders, 000416 and 000418 meet all these criteria: customer 000102, seller
        // 001 and situation 0 or 1. The cancelled 000413 of the same customer is in situation 7.
        orders::OrdersSearchPanel panel;
        panel.situacaoOn = true;
        panel.situacoes = QStringList{"0", "1"};
        panel.vendedorOn = true;
        panel.vendedores = QStringList{"001"};
        panel.clienteOn = true;
        // The label holds the name and the code separated by a bar, so the code has to stay at the
        // end of it.
        panel.clienteLabel = QStringLiteral("Mercadinho Silva & Filhos Ltda|000102");
        panel.dataIniOn = true;
        // The first day of the current month: on the 14th this goes back 14 - 1 = 13 days.
        panel.dataIni = QDate::currentDate().addDays(-QDate::currentDate().day() + 1);
        presenter.setPanel(panel);
        store::FormSettings remembered(*settings, orders::OrdersListPresenter::kFormKey);
        // Must happen before the second window is created below, which is the one to show the
        // remembered panel.
        presenter.save(remembered); // as a window closed with this panel leaves it for the next one
        list.hide();
        orders::ui::OrdersListWindow searching(presenter, *settings, {});
        searching.resize(1280, 640);
        searching.setPanelOpen(true);
        searching.localizarButton()->click();
        save(searching, folder, QStringLiteral("orders-list-search"));
        searching.hide();

        // Three orders ticked for transmission; the second picture is taken
        // while the server takes the second of them.
        presenter.searchPeriod();
        // Ticked after the new search, since the earlier one had narrowed the list and rows are
        // addressed by position. None of the three is marked as transmitted in the seeded data,
        // and 000415 is the one with a journal row still lacking an answer.
        for (const char *number : {"000418", "000415", "000414"})
            presenter.setTicked(rowOf(number), true);
        // Calls back into the lambda above and so fills the chosen rows; the transmission
        // presenter takes them right after, so the two steps cannot change places.
        presenter.transmitir();
        orders::OrderTransmitter transmitter(data.db(), server);
        orders::OrderTransmissionPresenter run(chosen, transmitter, messages);
        orders::ui::TransmissionDialog dialog(run, &listLookups, &window);
        save(dialog, folder, QStringLiteral("order-transmission"));
        // Runs within the server call for the second order, when the first has been answered and
        // the third is still to come. save() shows and grabs widgets and serves events, so the
        // transmission has to call the server on the GUI thread.
        server.beforeAnswer = [&](int call) {
            if (call == 2)
                save(dialog, folder, QStringLiteral("order-transmission-running"));
        };
        // The answer is queued before the press, because a question asked during the transmission
        // needs it ready.
        messages.answer(true);
        dialog.transmitButton()->click();
    }
    {
        // The price lookup over the materials of the order screens and more.
        seedDemoMaterials(data.db());
        lookups::LookupModule lookups(data);
        products::PriceLookupPresenter presenter(data.db(), messages, lookups);
        products::ui::PriceLookupWindow lookup(presenter, *settings);
        lookup.resize(1280, 640);
        // Fits two of the seeded materials, 10001 and 10005, one from each seeding step.
        lookup.searchEdit()->setText(QStringLiteral("caf"));
        presenter.searchContext();
        QApplication::processEvents(); // the footer's figures
        save(lookup, folder, QStringLiteral("price-lookup"));
        // Called with no criteria set by this code, to picture the wider list after the narrow
        // search.
        presenter.searchFilter();
        QApplication::processEvents();
        // Scrolled to the lookup columns: code, description and unit stay at the left.
        lookup.grid()->scrollTo(presenter.model()->index(0, presenter.model()->columnIndex(u"Comissao")));
        save(lookup, folder, QStringLiteral("price-lookup-all"));
    }
    {
        // The catalogue over a new order of Mercadinho Silva that already holds
        // two products: two more added from the search, the recent purchases
        // and the filters each shown in turn.
        seedDemoPurchases(data.db());
        // A fresh set of presenters, so nothing of the earlier order carries over. Its order is
        // the one that is later saved, printed and mailed.
        DemoOrderEntry demo(data.db(), messages, *settings);
        demo.order.entry.novo();
        demo.order.rules.trocaCliente(QStringLiteral("000102"), QStringLiteral("CE"), QStringLiteral("Não"),
                                QStringLiteral("R"));
        // The first pair fixes the element type, so the second can be written in plain braces; the
        // quantities are doubles for the same reason.
        for (const auto &[code, qtde] : {std::pair{"10001", 12.0}, {"10002", 30.0}}) {
            const int line = demo.order.items.addLine();
            demo.order.items.setCodigo(line, QString::fromLatin1(code));
            demo.order.items.setQtde(line, qtde);
        }
        orders::CataloguePresenter presenter(demo.order.entry, demo.order.items, data.db(), messages, demo.lookups, demo.stock);
        lookups::LookupModel tables(QStringLiteral("Codigo"), QStringLiteral("Descricao"));
        // Read after the customer is set, and copied once: a later change in the order's price
        // tables would not reach this model.
        tables.setRows(demo.order.rules.tabelas());
        orders::ui::CatalogueWindow catalogue(presenter, &tables, *settings);
        catalogue.resize(1280, 780);
        catalogue.searchEdit()->setText(QStringLiteral("caf"));
        // Adds the product only if the current search result holds it, and does nothing otherwise.
        // That is why the order of the calls below matters: 10005 is found by the "caf" search,
        // but 10003, an oil, needs the wider searchFilter result first.
        auto addProduct = [&presenter](const QString &code) {
            presentation::QueryModel &result = *presenter.search().model();
            for (int row = 0; row < result.rowCount(); ++row)
                if (result.value(row, u"codigo").toString() == code)
                    presenter.addResultRow(row);
        };
        presenter.search().searchContext();
        addProduct(QStringLiteral("10005"));
        presenter.search().searchFilter();
        addProduct(QStringLiteral("10003"));
        // The last cart row is the product just added, 10003.
        presenter.cart().setQtde(presenter.cart().rowCount() - 1, 20);
        QApplication::processEvents();
        save(catalogue, folder, QStringLiteral("catalogue"));
        catalogue.showPanel(orders::ui::CatalogueWindow::PurchasesPanel);
        // Two calendar months are at least 59 days, enough to take in the purchases made 34 and 12
        // days ago.
        catalogue.purchasesDate()->setText(toDisplayDate(QDate::currentDate().addMonths(-2)));
        // Setting the text from code does not count as pressing Enter, so the signal is emitted by
        // hand to make the panel load.
        Q_EMIT catalogue.purchasesDate()->returnPressed();
        save(catalogue, folder, QStringLiteral("catalogue-purchases"));
        // Hidden before the next panel opens, so that each picture shows one panel at a time.
        catalogue.dock(orders::ui::CatalogueWindow::PurchasesPanel)->hide();
        catalogue.showPanel(orders::ui::CatalogueWindow::FilterPanel);
        save(catalogue, folder, QStringLiteral("catalogue-filters"));
        // The cart sent, the order saved with its installments, then printed:
        // the print window and a preview page of each model.
        presenter.cart().enviaItens();
        catalogue.done(QDialog::Accepted);
        // Term 028 was seeded with 40 percent down and two installments of 30, and criarParcelas
        // works from the term in the header, so the header value is set first.
        demo.order.entry.setHeaderValue(QStringLiteral("CondicaoPagto"), QStringLiteral("028"));
        demo.order.installments.criarParcelas();
        demo.order.entry.setHeaderValue(QStringLiteral("Obs_New"), QStringLiteral("Entregar pela manhã."));
        demo.order.entry.gravar();
        // Taken after the order is saved, because the print and mail presenters receive only this
        // key and the database and load the order for themselves.
        const QString xref = demo.order.entry.document().xref();
        printing::PrintPresenter print(data.db(), messages, demo.session, home.path());
        printing::ui::PrintDialog dialog(print, xref, *settings);
        save(dialog, folder, QStringLiteral("print-dialog"));
        dialog.hide();
        for (const printing::PrintModel model : printing::kPrintModels) {
            // The choices are copied, changed and set back before the report is made, since both
            // the report and the render options are then asked of the same presenter.
            printing::PrintChoices choices = print.choices();
            choices.model = model;
            print.setChoices(choices);
            const printing::OrderReport report = print.report(xref);
            const printing::OrderRenderer renderer(report, model, print.renderOptions());
            // The file name ends in two characters of the caption, starting at index 7. The
            // captions of the models must differ there, or one preview would overwrite another.
            savePreview(folder, QStringLiteral("print-preview-%1").arg(printing::modelCaption(model).mid(7, 2)),
                        [&renderer](QPrinter &device) { renderer.render(device); });
        }

        // The same order in the e-mail composer, from the user's mailbox and the templates.
        mail::MailboxPresenter mailbox(data.db(), messages, *settings, demo.session.usuarioAtual);
        mailbox.setMailbox({QStringLiteral("smtp.vesmarino.com.br:465"), QStringLiteral("ana@vesmarino.com.br"),
                            QStringLiteral("segredo"), mail::SmtpSecurity::ImplicitTls});
        // Confirms the account as the dialog's OK button would, before the composer is opened for
        // the same user over the same settings.
        mailbox.ok();
        for (const store::SchemaObject &object : store::localSchema())
            if ((object.table == u"parametros_email" || object.table == u"email") && !data.db().tableExists(object.table))
                data.db().execute(object.sql);
        // The words between double underscores are placeholders for the order's number, recipient,
        // issue date and issuer. The template has to be in the table before the composer's
        // presenter opens, or the message would have nothing to start from.
        data.db().execute(u"INSERT INTO parametros_email (AssuntoPedido, EmailBodyPedido) VALUES ('Pedido __NUMERO__ "
                          u"- Vesmarino', '<h2>Pedido de Venda</h2><p>Prezado(a) <b>__DESTINARIO_NOME__</b>,</p><p>segue em "
                          u"anexo o pedido emitido em __DATA_EMISSAO__.</p><p>Atenciosamente,<br>__EMITENTE_NOME__</p>')");
        mail::OrderMailPresenter composerPresenter(data.db(), messages, demo.session, *settings, xref, {});
        composerPresenter.open();
        mail::ui::ComposerDialog composer(composerPresenter);
        save(composer, folder, QStringLiteral("mail-composer"));
        // Pictures the same composer again, now with its list of models open over it.
        saveWithListOpen(composer, *composer.modelCombo(), folder, QStringLiteral("mail-composer-models"));
    }
    {
        // The mailbox of the user, as "Configurar e-mail" shows it.
        mail::MailboxPresenter presenter(data.db(), messages, *settings, QStringLiteral("ana"));
        // The account is entered again for this user name; the dialog is only pictured, so nothing
        // here confirms it.
        presenter.setMailbox({QStringLiteral("smtp.vesmarino.com.br:465"), QStringLiteral("ana@vesmarino.com.br"),
                              QStringLiteral("segredo"), mail::SmtpSecurity::ImplicitTls});
        mail::ui::MailboxDialog dialog(presenter);
        save(dialog, folder, QStringLiteral("mail-settings"));
    }
    // Marks the exit as forced while the session still exists: on return, the main window, the
    // transfer module and the data module are destroyed in that order.
    data.session().saidaForcada = kForcedExit;
    return 0;
}
