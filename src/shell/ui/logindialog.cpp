/*
 * Shows the login form and, on a second page of a stacked layout, an editor for the list of
 * servers. Typing and choices go straight to the presenter or its ServerList, and their signals
 * bring the resulting state back through the refresh methods. The presenter's finished signal
 * decides whether the dialog is accepted or rejected. Escape, the quit button and the window frame
 * all lead to quitPressed() while the presenter is not finished.
 */
#include "shell/ui/logindialog.h"

#include "shell/loginpresenter.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTableView>
#include <QToolButton>

namespace fv::shell::ui {

// Both pages are built before the presenter is connected, because the refresh methods use widgets
// that the builders create. The two calls at the end load the present state, since the connections
// only report later changes.
LoginDialog::LoginDialog(LoginPresenter &presenter, QWidget *parent) : QDialog(parent), m_presenter(presenter)
{
    setWindowTitle(QStringLiteral("Conectar ao Servidor de dados"));
    setModal(true);
    m_pages = new QStackedLayout(this);
    // The order of these two calls fixes the page numbers: 0 is the login form and 1 the server
    // editor, which showServerPanel() relies on.
    m_pages->addWidget(buildLoginPanel());
    m_pages->addWidget(buildServerPanel());
    m_pages->setCurrentIndex(0);

    connect(&m_presenter, &LoginPresenter::fieldsChanged, this, &LoginDialog::refreshFields);
    connect(&m_presenter, &LoginPresenter::focusRequested, this,
            [this](LoginPresenter::Field field) { focusField(int(field)); });
    // The base class methods are named in full so that the end of the login does not pass through
    // the reject() override, which may turn to the presenter again.
    connect(&m_presenter, &LoginPresenter::finished, this, [this](bool accepted) {
        accepted ? QDialog::accept() : QDialog::reject();
    });
    refreshFields();
    refreshServerButtons();
}

QWidget *LoginDialog::buildLoginPanel()
{
    auto *panel = new QWidget;
    auto *form = new QFormLayout;
    m_company = new QComboBox;
    m_company->setObjectName(QStringLiteral("CmbEmpresa"));
    m_company->setMinimumWidth(320);
    m_user = new QLineEdit;
    m_user->setObjectName(QStringLiteral("edtnome"));
    m_password = new QLineEdit;
    m_password->setObjectName(QStringLiteral("edtsenha"));
    m_password->setEchoMode(QLineEdit::Password);
    // 8226 is the code point of the bullet (U+2022), drawn in place of each typed character.
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 8226"));
    m_server = new QLabel(QStringLiteral("Não configurado."));
    m_server->setStyleSheet(QStringLiteral("color: red"));
    form->addRow(QStringLiteral("&Empresas:"), m_company);
    form->addRow(QStringLiteral("&Usuário:"), m_user);
    form->addRow(QStringLiteral("&Senha:"), m_password);
    form->addRow(QStringLiteral("Servidor:"), m_server);

    m_connect = new QPushButton(QStringLiteral("Conectar"));
    m_connect->setObjectName(QStringLiteral("btnconecta"));
    // Enter pressed in one of the login fields clicks this button.
    m_connect->setDefault(true);
    m_quit = new QPushButton(QStringLiteral("Sair"));
    m_quit->setObjectName(QStringLiteral("btnsair"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_connect);
    buttons->addWidget(m_quit);

    auto *layout = new QVBoxLayout(panel);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // currentIndexChanged also fires when code changes the index, so refreshFields() has to block
    // it. The line edits below use textEdited, which fires for the user's edits but not for
    // setText(), so refreshing them sends nothing back to the presenter.
    connect(m_company, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_presenter.setSelectedCompany(index); });
    connect(m_user, &QLineEdit::textEdited, this, [this](const QString &text) { m_presenter.setUserName(text); });
    connect(m_password, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_presenter.setPassword(text); });
    connect(m_connect, &QPushButton::clicked, &m_presenter, &LoginPresenter::connectPressed);
    connect(m_quit, &QPushButton::clicked, &m_presenter, &LoginPresenter::quitPressed);
    return panel;
}

QWidget *LoginDialog::buildServerPanel()
{
    ServerList &servers = m_presenter.servers();
    m_serverPanel = new QGroupBox(QStringLiteral("Configuração do Servidor de Dados "));
    m_serverPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored); // the dialog fits the login panel
    m_serverGrid = new QTableView;
    // The model must be set before the column is hidden and before the selection model is
    // connected below: setModel() gives the header its columns and installs a new selection model.
    m_serverGrid->setModel(&servers);
    m_serverGrid->setColumnHidden(ServerList::Id, true);
    m_serverGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_serverGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_serverGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_serverGrid->horizontalHeader()->setStretchLastSection(true);

    m_serverAddress = new QLineEdit;
    m_serverAddress->setObjectName(QStringLiteral("edtservidor"));
    m_serverAddress->setMaxLength(40);
    m_serverPort = new QLineEdit;
    m_serverPort->setObjectName(QStringLiteral("EdtPorta"));
    // A line edit does not take ownership of its validator; making the field its parent gets it
    // deleted with the field.
    m_serverPort->setValidator(new QIntValidator(0, 65535, m_serverPort));
    m_serverDescription = new QLineEdit;
    m_serverDescription->setObjectName(QStringLiteral("EdtObs"));
    m_serverDescription->setMaxLength(40);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("IP ou Nome"), m_serverAddress);
    fields->addRow(QStringLiteral("Porta"), m_serverPort);
    fields->addRow(QStringLiteral("Descrição"), m_serverDescription);

    m_addServer = new QToolButton;
    m_addServer->setObjectName(QStringLiteral("spbtnvoltar"));
    m_addServer->setText(QStringLiteral("+"));
    m_addServer->setToolTip(QStringLiteral("Add novo Servidor"));
    m_removeServer = new QToolButton;
    m_removeServer->setObjectName(QStringLiteral("BtnRemover"));
    m_removeServer->setText(QStringLiteral("-"));
    m_removeServer->setToolTip(QStringLiteral("Remover Servidor"));
    m_saveServers = new QPushButton(QStringLiteral("Salvar"));
    m_saveServers->setObjectName(QStringLiteral("BtnSalvar"));
    m_saveServers->setToolTip(QStringLiteral("Salvar alterações"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_addServer);
    buttons->addWidget(m_removeServer);
    buttons->addStretch();
    buttons->addWidget(m_saveServers);

    auto *layout = new QVBoxLayout(m_serverPanel);
    layout->addWidget(m_serverGrid);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // Makes one handler per column. The column is captured by value because the returned lambda is
    // called long after this function has ended.
    auto edited = [this](ServerList::Column column) {
        return [this, column](const QString &text) { m_presenter.servers().setCurrentField(column, text); };
    };
    connect(m_serverAddress, &QLineEdit::textEdited, this, edited(ServerList::IpNome));
    connect(m_serverPort, &QLineEdit::textEdited, this, edited(ServerList::Porta));
    connect(m_serverDescription, &QLineEdit::textEdited, this, edited(ServerList::Descricao));
    connect(m_addServer, &QToolButton::clicked, &m_presenter, &LoginPresenter::addServer);
    connect(m_removeServer, &QToolButton::clicked, &m_presenter, &LoginPresenter::removeServer);
    connect(m_saveServers, &QPushButton::clicked, &m_presenter, &LoginPresenter::saveServers);
    connect(&servers, &ServerList::stateChanged, this, &LoginDialog::refreshServerButtons);
    connect(&servers, &ServerList::currentChanged, this, &LoginDialog::showCurrentServer);
    // The arguments of dataChanged are dropped: whichever cell changed, all three fields are
    // compared with the current server again.
    connect(&servers, &ServerList::dataChanged, this, &LoginDialog::showCurrentServer);
    // When no row is current the index is invalid and its row() is -1, so setCurrentRow() must
    // accept -1 as well as real rows.
    connect(m_serverGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &index) { m_presenter.servers().setCurrentRow(index.row()); });
    return m_serverPanel;
}

void LoginDialog::showServerPanel()
{
    m_pages->setCurrentIndex(1);
}

// Copies the presenter's state into the login page; runs at the end of the constructor and on each
// fieldsChanged.
void LoginDialog::refreshFields()
{
    // Refilling the combo moves its index by itself: clear() sets it to -1 and the first addItem()
    // to 0. Without the blocker both would reach setSelectedCompany() before selectedCompany() is
    // read below, so a choice of 2 could be lost.
    const QSignalBlocker blocker(m_company);
    m_company->clear();
    for (const QString &item : m_presenter.companyItems())
        m_company->addItem(item.toUpper());
    // The items were added in the order of companyItems(), so the presenter's index fits the
    // combo; -1 leaves nothing selected.
    m_company->setCurrentIndex(m_presenter.selectedCompany());
    const bool enabled = m_presenter.credentialsEnabled();
    m_company->setEnabled(enabled);
    m_user->setEnabled(enabled);
    m_password->setEnabled(enabled);
    m_user->setText(m_presenter.userName());
    m_password->setText(m_presenter.password());
    m_server->setText(m_presenter.serverText());
    // With the user name already filled in, only the password is left to type. The fields are
    // enabled above first, because a disabled widget does not take the focus.
    if (enabled && !m_user->text().isEmpty())
        m_password->setFocus();
}

// Asks the server list anew for all three permissions, so it needs no knowledge of what changed.
void LoginDialog::refreshServerButtons()
{
    const ServerList &servers = m_presenter.servers();
    m_addServer->setEnabled(servers.canAdd());
    m_removeServer->setEnabled(servers.canRemove());
    m_saveServers->setEnabled(servers.canSave());
}

// Brings the three fields and the grid's selection in line with the list's current server. Without
// a current server the fields are emptied.
void LoginDialog::showCurrentServer()
{
    const ServerList::Server *server = m_presenter.servers().current();
    auto show = [](QLineEdit *edit, const QString &text) {
        if (edit->text() != text) // keeps the cursor where the user types
            edit->setText(text);
    };
    show(m_serverAddress, server ? server->ipNome : QString());
    show(m_serverPort, server ? server->porta : QString());
    show(m_serverDescription, server ? server->descricao : QString());
    const int row = m_presenter.servers().currentRow();
    // If the row was not yet current in the grid, this fires currentRowChanged, which passes the
    // same row back to setCurrentRow(). Selecting the row that is already current does not fire
    // it, which ends the exchange.
    if (row >= 0)
        m_serverGrid->selectRow(row);
}

// The field arrives as a number because the header only forward-declares LoginPresenter and cannot
// name its nested Field type. The constructor's lambda converts it to int and the switch converts
// it back.
void LoginDialog::focusField(int field)
{
    switch (LoginPresenter::Field(field)) {
    case LoginPresenter::Field::Company:
        m_company->setFocus();
        break;
    case LoginPresenter::Field::User:
        m_user->setFocus();
        // With the whole text selected, the next key replaces the old entry.
        m_user->selectAll();
        break;
    case LoginPresenter::Field::Password:
        m_password->setFocus();
        m_password->selectAll();
        break;
    }
}

// While the presenter is not finished, this does not close the dialog itself; the dialog goes away
// once finished arrives and its handler calls the base class.
void LoginDialog::reject()
{
    // Escape and "Sair" end the program alike.
    if (m_presenter.isFinished())
        QDialog::reject();
    else
        m_presenter.quitPressed();
}

// Does not call QDialog's version, which would go through reject(). The event is accepted in
// either case, so the window closes whatever quitPressed() does.
void LoginDialog::closeEvent(QCloseEvent *event)
{
    if (!m_presenter.isFinished())
        m_presenter.quitPressed();
    event->accept();
}

} // namespace fv::shell::ui
