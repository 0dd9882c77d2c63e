/*
 * Keeps a menu of checkable items in step with the options that the presenter holds. showOptions
 * copies the options into the items, readOptions copies the items back through setOptions, and
 * m_showing stops the first from setting off the second.
 */
#include "products/ui/productoptionsmenu.h"

#include "products/productsearchpresenter.h"
#include "widgets/gridcolumns.h"
#include "widgets/resultgrid.h"

#include <array>

namespace fv::products::ui {

namespace {

// The field items in the menu's order.
std::array<bool *, 6> fieldsOf(SearchFields &fields)
{
    // The pointers lead into the caller's object, so one list serves both reading and writing. Its
    // order must match the constructor's captions: index 3 is "Referência" there and referencia
    // here.
    return {&fields.codigo,     &fields.descricao,    &fields.descricaoReduzida,
            &fields.referencia, &fields.idFabricante, &fields.outrosCodigos};
}

} // namespace

ProductOptionsMenu::ProductOptionsMenu(ProductSearchPresenter &presenter, QWidget *parent)
    : QMenu(parent), m_presenter(presenter)
{
    for (const char16_t *caption : {u"Código", u"Descrição", u"Descrição Reduzida", u"Referência", u"ID Fabricante",
                                    u"Outros Códigos equivalentes"}) {
        QAction *action = addAction(widgets::utf16(caption));
        action->setCheckable(true);
        m_fields.append(action);
    }
    // Though disabled, this item is still ticked and read with the others, so its option passes
    // through unchanged.
    m_fields.last()->setEnabled(false);
    addSeparator();
    const widgets::GridDisplayItems display = widgets::addGridDisplayItems(*this);
    m_grouping = display.grouping;
    m_footer = display.footer;
    m_gridTitle = display.gridTitle;
    m_searchTitle = display.searchTitle;

    // Filled before the items are connected, so the first ticks write nothing back.
    showOptions();
    for (QAction *action : actions())
        connect(action, &QAction::toggled, this, &ProductOptionsMenu::readOptions);
    connect(&m_presenter, &ProductSearchPresenter::optionsChanged, this, &ProductOptionsMenu::showOptions);
}

void ProductOptionsMenu::showOptions()
{
    ProductSearchOptions options = m_presenter.options();
    // setChecked emits toggled at once; without the flag, readOptions would store a mix of new and
    // old ticks halfway through.
    m_showing = true;
    const auto fields = fieldsOf(options.fields);
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields[i]->setChecked(*fields[size_t(i)]);
    m_grouping->setChecked(options.exibirAgrupar);
    m_footer->setChecked(options.exibirRodape);
    m_gridTitle->setChecked(options.exibirTituloGrid);
    m_searchTitle->setChecked(options.exibirTituloPesquisa);
    m_showing = false;
}

void ProductOptionsMenu::readOptions()
{
    if (m_showing)
        return;
    // Starts from the current options, so that those without a menu item keep their values.
    ProductSearchOptions options = m_presenter.options();
    const auto fields = fieldsOf(options.fields);
    for (int i = 0; i < m_fields.size(); ++i)
        *fields[size_t(i)] = m_fields[i]->isChecked();
    options.exibirAgrupar = m_grouping->isChecked();
    options.exibirRodape = m_footer->isChecked();
    options.exibirTituloGrid = m_gridTitle->isChecked();
    options.exibirTituloPesquisa = m_searchTitle->isChecked();
    m_presenter.setOptions(options);
}

} // namespace fv::products::ui
