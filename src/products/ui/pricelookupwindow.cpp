#include "products/ui/pricelookupwindow.h"

#include "presentation/querymodel.h"
#include "store/settings.h"
#include "widgets/columnfooter.h"
#include "widgets/gridcolumns.h"
#include "widgets/resultgrid.h"
#include "widgets/screenlayout.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace fv::products::ui {

namespace {

using widgets::GridColumn;
using widgets::utf16;

// The grid's columns in their first order; the "Material" band (code,
// description, unit) stays at the left.
constexpr GridColumn kColumns[] = {
    {u"codigo", u"Código"},
    {u"descricao", u"Descrição"},
    {u"unidade", u"UN"},
    {u"precovenda", u"Preço de Venda"},
    {u"desconto", u"Descto Max %"},
    {u"saldo_reservado", u"Reservado"},
    {u"saldo_atual", u"Saldo"},
    {u"SaldoFinal", u"Saldo Final"},
    {u"Fabricante", u"Fabricante"},
    {u"Classe", u"Classe"},
    {u"Categoria", u"Categoria"},
    {u"ID_Grupo", u"Grupo"},
    {u"ativo", u"Ativo"},
    {u"definicaobc", u"Definição de ICMS"},
    {u"DefinicaopisCofins", u"Definicao PIS/COFINS"},
    {u"NCM", u"NCM"},
    {u"IPI", u"IPI"},
    {u"Comissao", u"Comissão"},
    {u"codigobarras", u"Código de Barras"},
    {u"referencia", u"Referência"},
    {u"codigofabricante", u"ID Fabricante"},
    {u"PesoL", u"Peso Líq"},
};
constexpr int kFrozenColumns = 3;
// A first result of short texts still leaves room for the longer ones of the next.
constexpr int kDescriptionWidth = 240;
constexpr int kLookupWidth = 130;
constexpr const char16_t *kHiddenColumns[] = {u"codigobarras", u"referencia", u"codigofabricante", u"SaldoFinal",
                                              u"PesoL"};
// Columns that show the description of their code.
constexpr const char16_t *kLookupColumns[] = {u"ID_Grupo",  u"Fabricante",         u"Classe",
                                              u"Categoria", u"DefinicaopisCofins", u"definicaobc"};

} // namespace

PriceLookupWindow::PriceLookupWindow(PriceLookupPresenter &presenter, store::Settings &settings, QWidget *parent)
    : QWidget(parent), m_presenter(presenter), m_form(settings, PriceLookupPresenter::kFormKey)
{
    setWindowTitle(QStringLiteral("Consulta Saldos e Preços de Venda"));
    setObjectName(QStringLiteral("FRMconsultaPrecos"));
    widgets::setCaptions(*m_presenter.model(), kColumns);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(buildToolbar());
    layout->addWidget(buildSearchBox());
    layout->addWidget(buildGridPanel(), 1);
    resize(1000, 600);

    bind();
    m_presenter.create();
    // The end of creation: what the screen remembers.
    m_presenter.restore(m_form);
    m_gridLayout->restore(m_form);
    showOptions();
    showResult();
}

PriceLookupWindow::~PriceLookupWindow() = default;

QTableView *PriceLookupWindow::grid() const
{
    return m_grid;
}

QWidget *PriceLookupWindow::buildToolbar()
{
    auto *toolbar = new QToolBar;
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_refresh = toolbar->addAction(QStringLiteral("Refresh"));

    auto *options = new QMenu(this);
    for (const char16_t *caption : {u"Código", u"Descrição", u"Descrição Reduzida", u"Referência", u"ID Fabricante",
                                    u"Outros Códigos equivalentes"}) {
        QAction *action = options->addAction(utf16(caption));
        action->setCheckable(true);
        m_fieldActions.append(action);
    }
    m_fieldActions.last()->setEnabled(false);
    options->addSeparator();
    const widgets::GridDisplayItems display = widgets::addGridDisplayItems(*options);
    m_grouping = display.grouping;
    m_footerOption = display.footer;
    m_gridTitleOption = display.gridTitle;
    m_searchTitleOption = display.searchTitle;
    m_optionsButton = widgets::addOptionsButton(*toolbar, options);
    m_close = toolbar->addAction(QStringLiteral("Fechar"));
    return toolbar;
}

QWidget *PriceLookupWindow::buildSearchBox()
{
    auto *box = new QWidget;
    auto *label = new QLabel(QStringLiteral("Pesquisa por:"));
    m_searchEdit = new QLineEdit;
    m_searchEdit->setObjectName(QStringLiteral("edtPesquisa"));
    m_searchEdit->installEventFilter(this);
    label->setBuddy(m_searchEdit);

    // The filter panel: its title follows its option, the panel itself is never shown here.
    m_searchPanel = new QWidget(box);
    m_searchTitle = new QLabel(QStringLiteral("Opções e Filtros da Pesquisa"), m_searchPanel);
    m_searchPanel->hide();

    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(label);
    layout->addWidget(m_searchEdit, 1);
    return box;
}

QWidget *PriceLookupWindow::buildGridPanel()
{
    m_grid = new widgets::FrozenGrid;
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    presentation::QueryModel *model = m_presenter.model();
    m_grid->setModel(model);
    auto *delegate = new widgets::LookupCellDelegate(
        [this](const QString &column, const QVariant &code) { return m_presenter.lookupDescription(column, code); },
        m_grid);
    m_grid->setItemDelegate(delegate);
    widgets::setUpResultGrid(*m_grid, kFrozenColumns, [this] { placeFooter(); });
    m_grid->bindFrozen();

    m_footerSaldo = new widgets::ColumnFooter(m_grid, -1);
    m_footerSaldo->setObjectName(QStringLiteral("footer"));
    m_footerCodes = new widgets::ColumnFooter(m_grid->frozenView(), -1, m_footerSaldo);
    m_footerCodes->setFrameShape(QFrame::NoFrame);
    m_footerCodes->setAutoFillBackground(true); // a sum scrolled under the band stays hidden
    // The bands: "Material" over the fixed columns, "Dados" over the rest.
    const widgets::ResultPanel panel = widgets::buildResultPanel(
        QStringLiteral("Materiais"), QStringLiteral("Material"), m_grid, m_footerSaldo, [this](int) { placeFooter(); });
    m_gridTitle = panel.title;
    m_groupingBar = panel.groupingBar;

    // Every new result: which columns show descriptions (so that the first
    // arrangement sizes them by what they show) and which are fixed.
    connect(model, &QAbstractItemModel::modelReset, this,
            [model, delegate] { delegate->bindColumns(*model, kLookupColumns, QStringLiteral("ativo")); });
    const auto arrangeColumns = widgets::tableArrangement(*model, kColumns, 40, 300);
    const auto arrangeDefault = [model, arrangeColumns](QHeaderView &header) {
        arrangeColumns(header);
        auto widen = [&header](int column, int width) {
            if (column >= 0)
                header.resizeSection(column, std::max(header.sectionSize(column), width));
        };
        widen(model->columnIndex(u"descricao"), kDescriptionWidth);
        for (const char16_t *name : kLookupColumns)
            widen(model->columnIndex(utf16(name)), kLookupWidth);
        for (const char16_t *name : kHiddenColumns)
            if (const int column = model->columnIndex(utf16(name)); column >= 0)
                header.hideSection(column);
    };
    m_gridLayout = new widgets::GridLayoutKeeper(m_grid, QStringLiteral("Grid"), arrangeDefault);
    connect(m_gridLayout, &widgets::GridLayoutKeeper::applied, this, [this, model] {
        m_grid->setFrozenColumns(widgets::columnsOf(*model, std::span(kColumns).first(kFrozenColumns)));
        m_footerSaldo->setColumn(model->columnIndex(u"saldo_atual"));
        m_footerCodes->setColumn(model->columnIndex(u"codigo"));
        placeFooter();
    });
    return panel.panel;
}

void PriceLookupWindow::bind()
{
    connect(m_refresh, &QAction::triggered, &m_presenter, &PriceLookupPresenter::refresh);
    connect(m_close, &QAction::triggered, this, [this] { widgets::closeScreen(*this); });
    for (QAction *action : m_fieldActions)
        connect(action, &QAction::toggled, this, &PriceLookupWindow::readOptions);
    for (QAction *action : {m_grouping, m_footerOption, m_gridTitleOption, m_searchTitleOption})
        connect(action, &QAction::toggled, this, &PriceLookupWindow::readOptions);
    connect(&m_presenter, &PriceLookupPresenter::optionsChanged, this, &PriceLookupWindow::showOptions);
    connect(m_searchEdit, &QLineEdit::textChanged, &m_presenter, &PriceLookupPresenter::setSearchText);

    // Shortcuts reach the window before the focused control handles the key.
    auto *f4 = new QShortcut(QKeySequence(Qt::Key_F4), this);
    f4->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f4, &QShortcut::activated, this, [this] { applyFocus(PriceLookupPresenter::Focus::SearchBox); });
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, &m_presenter, &PriceLookupPresenter::searchFilter);
    connect(&m_presenter, &PriceLookupPresenter::resultChanged, this, &PriceLookupWindow::showResult);

    // Dragging one row's border sets the height of every row.
    QHeaderView *rows = m_grid->verticalHeader();
    connect(rows, &QHeaderView::sectionResized, this, [rows](int, int, int size) {
        if (size > 0 && size != rows->defaultSectionSize())
            rows->setDefaultSectionSize(size);
    });

    QHeaderView *header = m_grid->horizontalHeader();
    connect(header, &QHeaderView::geometriesChanged, this, &PriceLookupWindow::placeFooter);
}

void PriceLookupWindow::showOptions()
{
    const PriceLookupOptions &options = m_presenter.options();
    m_showing = true;
    const bool fields[] = {options.fields.codigo,     options.fields.descricao,    options.fields.descricaoReduzida,
                           options.fields.referencia, options.fields.idFabricante, options.fields.outrosCodigos};
    for (int i = 0; i < m_fieldActions.size(); ++i)
        m_fieldActions[i]->setChecked(fields[i]);
    m_grouping->setChecked(options.exibirAgrupar);
    m_footerOption->setChecked(options.exibirRodape);
    m_gridTitleOption->setChecked(options.exibirTituloGrid);
    m_searchTitleOption->setChecked(options.exibirTituloPesquisa);
    m_showing = false;

    m_searchEdit->setPlaceholderText(m_presenter.searchHint());
    m_searchEdit->setToolTip(m_presenter.searchHint());
    m_groupingBar->setVisible(options.exibirAgrupar);
    m_footerSaldo->setVisible(options.exibirRodape);
    m_gridTitle->setVisible(options.exibirTituloGrid);
    m_searchTitle->setVisible(options.exibirTituloPesquisa);
}

void PriceLookupWindow::readOptions()
{
    if (m_showing)
        return;
    PriceLookupOptions options = m_presenter.options();
    bool *fields[] = {&options.fields.codigo,     &options.fields.descricao,    &options.fields.descricaoReduzida,
                      &options.fields.referencia, &options.fields.idFabricante, &options.fields.outrosCodigos};
    for (int i = 0; i < m_fieldActions.size(); ++i)
        *fields[i] = m_fieldActions[i]->isChecked();
    options.exibirAgrupar = m_grouping->isChecked();
    options.exibirRodape = m_footerOption->isChecked();
    options.exibirTituloGrid = m_gridTitleOption->isChecked();
    options.exibirTituloPesquisa = m_searchTitleOption->isChecked();
    m_presenter.setOptions(options);
}

void PriceLookupWindow::applyFocus(PriceLookupPresenter::Focus focus)
{
    using Focus = PriceLookupPresenter::Focus;
    switch (focus) {
    case Focus::Unchanged:
        return;
    case Focus::Grid:
        widgets::focusGrid(*m_grid);
        return;
    case Focus::SearchBox:
        m_searchEdit->selectAll();
        m_searchEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
}

void PriceLookupWindow::showResult()
{
    // Summing a broad result reads all of it: the first screen of rows is painted first.
    m_footerCodes->setText({});
    m_footerSaldo->setText({});
    QTimer::singleShot(0, this, [this, shown = ++m_resultsShown] {
        if (shown != m_resultsShown)
            return;
        const PriceLookupPresenter::Footer footer = m_presenter.footer();
        m_footerCodes->setText(footer.codes);
        m_footerSaldo->setText(footer.saldo);
    });
}

// The count covers the fixed band, whose columns never scroll.
void PriceLookupWindow::placeFooter()
{
    m_footerCodes->setGeometry(m_grid->verticalHeader()->width() + m_grid->frameWidth(), 0, m_grid->frozenWidth(),
                               m_footerSaldo->height());
    m_footerCodes->place();
    m_footerSaldo->place();
}

QLabel *PriceLookupWindow::footerCodes() const
{
    return m_footerCodes->label();
}

QLabel *PriceLookupWindow::footerSaldo() const
{
    return m_footerSaldo->label();
}

QWidget *PriceLookupWindow::footer() const
{
    return m_footerSaldo;
}

bool PriceLookupWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the search box searches; the key goes no further.
    if (watched == m_searchEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            applyFocus(m_presenter.searchContext());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PriceLookupWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_layoutRestored)
        return;
    m_layoutRestored = true;
    widgets::restoreWindowLayout(widgets::screenWindow(*this), m_form);
    m_searchEdit->setFocus(Qt::OtherFocusReason);
}

void PriceLookupWindow::closeEvent(QCloseEvent *event)
{
    widgets::saveScreenLayout(*this, m_form);
    m_presenter.save(m_form);
    m_gridLayout->save(m_form);
    QWidget::closeEvent(event);
}

} // namespace fv::products::ui
