/*
 * Shows the presenter's product filter as tick boxes and lists, and writes changes straight back
 * to it. showFilter() carries values from the presenter to the controls, readFilter() carries them
 * the other way, and m_showing keeps the first from setting off the second. The panel runs no
 * search: its button only emits searchRequested.
 */
#include "products/ui/productfilterpanel.h"

#include "products/productsearchpresenter.h"
#include "widgets/checkcombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace fv::products::ui {

namespace {

// The member pointers let showFilter() and readFilter() reach the same filter fields in a plain
// loop.
struct ListField {
    const char16_t *caption;
    FilterList list;
    bool ProductFilter::*on;
    QStringList ProductFilter::*values;
};
constexpr ListField kListFields[] = {
    {u"Grupo/SubGrupo", FilterList::Grupo, &ProductFilter::grupoOn, &ProductFilter::grupos},
    {u"Fabricante", FilterList::Fabricante, &ProductFilter::fabricanteOn, &ProductFilter::fabricantes},
    {u"Classe", FilterList::Classe, &ProductFilter::classeOn, &ProductFilter::classes},
    {u"Categoria", FilterList::Categoria, &ProductFilter::categoriaOn, &ProductFilter::categorias},
};

} // namespace

ProductFilterPanel::ProductFilterPanel(ProductSearchPresenter &presenter, QWidget *parent)
    : QWidget(parent), m_presenter(presenter)
{
    m_ativos = new QCheckBox(QStringLiteral("Apenas Ativos"), this);
    m_venda = new QCheckBox(QStringLiteral("Apenas destinados a Venda"), this);
    m_saldoPositivo = new QCheckBox(QStringLiteral("Apenas com Saldo positivo"), this);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_ativos, 0, 0, 1, 2);
    layout->addWidget(m_venda, 1, 0, 1, 2);
    layout->addWidget(m_saldoPositivo, 2, 0, 1, 2);
    // Rows 0 to 2 hold the boxes above. The two disabled filters take 3 and 4, the four lists 5 to
    // 8 and the button 9, which leaves row 10 to stretch and push everything up.
    int row = 3;
    // Branch and location: shown as the screen has them, with nothing to choose.
    for (const char *caption : {"Filial", "Local"}) {
        auto *box = new QCheckBox(QString::fromLatin1(caption), this);
        auto *combo = new QComboBox(this);
        box->setEnabled(false);
        combo->setEnabled(false);
        layout->addWidget(box, row, 0);
        layout->addWidget(combo, row++, 1);
    }
    for (const ListField &field : kListFields) {
        auto *box = new QCheckBox(QString::fromUtf16(field.caption), this);
        auto *list = new widgets::CheckCombo(this);
        list->setObjectName(QString::fromUtf16(field.caption));
        list->setMinimumWidth(180);
        layout->addWidget(box, row, 0);
        layout->addWidget(list, row++, 1);
        // Both lists grow in the order of kListFields, so one index serves the table, the box and
        // its list.
        m_listBoxes.append(box);
        m_lists.append(list);
        connect(box, &QCheckBox::toggled, this, &ProductFilterPanel::readFilter);
        connect(list, &widgets::CheckCombo::checkedCodesChanged, this, &ProductFilterPanel::readFilter);
    }
    m_search = new QPushButton(QStringLiteral("[F5] - Pesquisar "), this);
    layout->addWidget(m_search, row++, 0, 1, 2);
    layout->setRowStretch(row, 1);
    layout->setColumnStretch(1, 1);

    for (QCheckBox *box : {m_ativos, m_venda, m_saldoPositivo})
        connect(box, &QCheckBox::toggled, this, &ProductFilterPanel::readFilter);
    connect(m_search, &QPushButton::clicked, this, &ProductFilterPanel::searchRequested);
}

void ProductFilterPanel::showFilter()
{
    const ProductFilter &filter = m_presenter.filter();
    // Each setChecked() that changes a box fires readFilter(). Without this flag, the first would
    // store a half-filled panel: with a remembered group "10" and the lists still empty, the group
    // would be lost. The filter above is also a reference to the presenter's own, so it would
    // change while being shown.
    m_showing = true;
    m_ativos->setChecked(filter.apenasAtivos);
    m_venda->setChecked(filter.apenasVenda);
    m_saldoPositivo->setChecked(filter.apenasSaldoPositivo);
    for (int i = 0; i < int(std::size(kListFields)); ++i) {
        const ListField &field = kListFields[i];
        QList<widgets::CheckCombo::Item> items;
        for (const FilterItem &item : m_presenter.lists().of(field.list))
            items.append({item.code, item.text});
        m_lists[i]->setItems(items);
        m_lists[i]->setCheckedCodes(filter.*field.values);
        m_listBoxes[i]->setChecked(filter.*field.on);
        // Set by hand, because readFilter(), which otherwise does it, returns at once while
        // m_showing is on.
        m_lists[i]->setEnabled(filter.*field.on);
    }
    m_showing = false;
}

void ProductFilterPanel::readFilter()
{
    if (m_showing)
        return;
    // Starts from a copy of the current filter, so fields without a control here keep their
    // values.
    ProductFilter filter = m_presenter.filter();
    filter.apenasAtivos = m_ativos->isChecked();
    filter.apenasVenda = m_venda->isChecked();
    filter.apenasSaldoPositivo = m_saldoPositivo->isChecked();
    for (int i = 0; i < int(std::size(kListFields)); ++i) {
        filter.*kListFields[i].on = m_listBoxes[i]->isChecked();
        // Codes are kept even while the box is off, so ticking it again brings back the earlier
        // choice.
        filter.*kListFields[i].values = m_lists[i]->checkedCodes();
        m_lists[i]->setEnabled(m_listBoxes[i]->isChecked());
    }
    m_presenter.setFilter(filter);
}

void ProductFilterPanel::focusFirst()
{
    m_ativos->setFocus(Qt::OtherFocusReason);
}

} // namespace fv::products::ui
