#pragma once

#include <QWidget>

class QCheckBox;
class QPushButton;

namespace fv::widgets {
class CheckCombo;
}
namespace fv::products {
class ProductSearchPresenter;
}

namespace fv::products::ui {

// "Opções e Filtros da Pesquisa": the filter boxes and the four lists of
// chosen groups, manufacturers, classes and categories (each usable only
// while its box is ticked), the branch and location filters (not in use) and
// "[F5] - Pesquisar ". Every change is handed to the presenter at once.
class ProductFilterPanel : public QWidget {
    Q_OBJECT
public:
    explicit ProductFilterPanel(ProductSearchPresenter &presenter, QWidget *parent = nullptr);

    // After the presenter's lists were filled and its filter restored.
    void showFilter();
    void focusFirst(); // "Apenas Ativos"

    QCheckBox *apenasAtivos() const { return m_ativos; }
    QCheckBox *apenasVenda() const { return m_venda; }
    QCheckBox *apenasSaldoPositivo() const { return m_saldoPositivo; }
    QCheckBox *listBox(int list) const { return m_listBoxes.at(list); }     // by FilterList
    widgets::CheckCombo *list(int list) const { return m_lists.at(list); } // by FilterList
    QPushButton *searchButton() const { return m_search; }

Q_SIGNALS:
    void searchRequested();

private:
    void readFilter();

    ProductSearchPresenter &m_presenter;
    QCheckBox *m_ativos, *m_venda, *m_saldoPositivo;
    QList<QCheckBox *> m_listBoxes;
    QList<widgets::CheckCombo *> m_lists;
    QPushButton *m_search;
    bool m_showing = false;
};

} // namespace fv::products::ui
