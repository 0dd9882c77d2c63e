#include "products/ui/productgridpanel.h"

#include "presentation/querymodel.h"
#include "products/productsearchpresenter.h"
#include "widgets/columnfooter.h"
#include "widgets/groupingbar.h"
#include "widgets/resultgrid.h"
#include "widgets/screenlayout.h"

#include <QHeaderView>
#include <QLabel>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace fv::products::ui {

namespace {

// A first result of short texts still leaves room for the longer ones of the next.
constexpr int kDescriptionWidth = 240;
// A minimum in pixels: a column already wider keeps its width.
constexpr int kLookupWidth = 130;
constexpr int kSumWidth = 90;

} // namespace

ProductGridPanel::ProductGridPanel(ProductSearchPresenter &presenter, ProductGridColumns columns, QWidget *parent)
    : QWidget(parent), m_presenter(presenter)
{
    presentation::QueryModel *model = m_presenter.model();
    widgets::setCaptions(*model, columns.table);

    m_grid = new widgets::FrozenGrid;
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setModel(model);
    auto *delegate = new widgets::LookupCellDelegate(
        [this](const QString &column, const QVariant &code) { return m_presenter.lookupDescription(column, code); },
        m_grid);
    m_grid->setItemDelegate(delegate);
    widgets::setUpResultGrid(*m_grid, columns.frozen, [this] { placeFooter(); });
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
    m_groupedGrid = panel.groupedView;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel.panel);

    // Every new result: which columns show descriptions (so that the first
    // arrangement sizes them by what they show) and which are fixed.
    connect(model, &QAbstractItemModel::modelReset, this, [model, delegate, lookups = columns.lookups] {
        delegate->bindColumns(*model, lookups, QStringLiteral("ativo"));
    });
    const auto arrangeColumns = widgets::tableArrangement(*model, columns.table, 40, 300);
    const auto arrangeDefault = [model, arrangeColumns, columns](QHeaderView &header) {
        arrangeColumns(header);
        auto widen = [&header](int column, int width) {
            if (column >= 0)
                header.resizeSection(column, std::max(header.sectionSize(column), width));
        };
        widen(model->columnIndex(u"descricao"), kDescriptionWidth);
        widen(model->columnIndex(u"saldo_atual"), kSumWidth); // its footer holds the sum of every row
        for (const char16_t *name : columns.lookups)
            widen(model->columnIndex(widgets::utf16(name)), kLookupWidth);
        for (const char16_t *name : columns.hidden)
            if (const int column = model->columnIndex(widgets::utf16(name)); column >= 0)
                header.hideSection(column);
    };
    m_gridLayout = new widgets::GridLayoutKeeper(m_grid, QStringLiteral("Grid"), arrangeDefault);
    connect(m_gridLayout, &widgets::GridLayoutKeeper::applied, this, [this, model, columns] {
        m_grid->setFrozenColumns(widgets::columnsOf(*model, columns.table.first(size_t(columns.frozen))));
        m_footerSaldo->setColumn(model->columnIndex(u"saldo_atual"));
        m_footerCodes->setColumn(model->columnIndex(u"codigo"));
        placeFooter();
    });

    // Dragging one row's border sets the height of every row.
    QHeaderView *rows = m_grid->verticalHeader();
    connect(rows, &QHeaderView::sectionResized, this, [rows](int, int, int size) {
        if (size > 0 && size != rows->defaultSectionSize())
            rows->setDefaultSectionSize(size);
    });
    connect(m_grid->horizontalHeader(), &QHeaderView::geometriesChanged, this, &ProductGridPanel::placeFooter);
    connect(&m_presenter, &ProductSearchPresenter::resultChanged, this, &ProductGridPanel::showResult);
    showResult();
}

ProductGridPanel::~ProductGridPanel() = default;

QTableView *ProductGridPanel::grid() const
{
    return m_grid;
}

QLabel *ProductGridPanel::footerCodes() const
{
    return m_footerCodes->label();
}

QLabel *ProductGridPanel::footerSaldo() const
{
    return m_footerSaldo->label();
}

// The sum's footer stands for the whole row because the count's footer lies inside it.
QWidget *ProductGridPanel::footer() const
{
    return m_footerSaldo;
}

void ProductGridPanel::showOptions(const ProductSearchOptions &options)
{
    m_groupingBar->setVisible(options.exibirAgrupar);
    m_footerSaldo->setVisible(options.exibirRodape);
    m_gridTitle->setVisible(options.exibirTituloGrid);
}

void ProductGridPanel::focusGrid()
{
    // While grouped the tree stands in for the grid.
    if (m_groupedGrid->isVisibleTo(this)) {
        m_groupedGrid->setFocus(Qt::OtherFocusReason);
        return;
    }
    widgets::focusGrid(*m_grid);
}

void ProductGridPanel::restore(const store::FormSettings &settings)
{
    m_gridLayout->restore(settings);
}

void ProductGridPanel::save(store::FormSettings &settings) const
{
    m_gridLayout->save(settings);
}

// Both texts are emptied first, so that the old count and sum do not stand beside new rows.
void ProductGridPanel::showResult()
{
    // Summing a broad result reads all of it: the first screen of rows is painted first.
    m_footerCodes->setText({});
    m_footerSaldo->setText({});
    // Each call captures its own number. If results 4 and 5 arrive before the timers run,
    // m_resultsShown is 5, so the callback holding 4 returns and only the one holding 5 asks for
    // the sums. Passing the panel as context drops the callback if the panel is destroyed first.
    QTimer::singleShot(0, this, [this, shown = ++m_resultsShown] {
        if (shown != m_resultsShown)
            return;
        const ProductSearchPresenter::Footer footer = m_presenter.footer();
        m_footerCodes->setText(footer.codes);
        m_footerSaldo->setText(footer.saldo);
    });
}

// The count covers the fixed band, whose columns never scroll.
void ProductGridPanel::placeFooter()
{
    // The position is relative to the footer row: a row header of 30 pixels and a frame of 1 put
    // the count at x = 31, where the fixed columns begin.
    m_footerCodes->setGeometry(m_grid->verticalHeader()->width() + m_grid->frameWidth(), 0, m_grid->frozenWidth(),
                               m_footerSaldo->height());
    m_footerCodes->place();
    m_footerSaldo->place();
}

} // namespace fv::products::ui
