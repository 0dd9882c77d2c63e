#pragma once

#include <QGroupBox>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace fv::lookups {
class LookupModule;
}
namespace fv::widgets {
class LookupCombo;
}
namespace fv::orders {
class OrderOccurrencesPresenter;
}

namespace fv::orders::ui {

class OccurrencesModel;

// "Ocorrências" on the taxes tab: the fields of the occurrence chosen in the
// grid, "Nova", "Salvar" and "Cancelar", and the grid of the order's
// occurrences (user, date, time, type, status). Every rule is the presenter's.
class OccurrencesPanel : public QGroupBox {
    Q_OBJECT
public:
    OccurrencesPanel(OrderOccurrencesPresenter &presenter, lookups::LookupModule &lookups, QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    widgets::LookupCombo *typeCombo() const { return m_type; }
    QLineEdit *field(const QString &column) const; // "Assunto", "Contato", "Tel", "email"
    QPlainTextEdit *obsEdit() const { return m_obs; }
    QPushButton *newButton() const { return m_new; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    int currentRow() const;
    void showRow();
    void write(const QString &column, const QVariant &value);

    OrderOccurrencesPresenter &m_presenter;
    OccurrencesModel *m_model;
    QTableView *m_grid;
    widgets::LookupCombo *m_type;
    QList<std::pair<QString, QLineEdit *>> m_texts;
    QPlainTextEdit *m_obs;
    QPushButton *m_new, *m_save, *m_cancel;
    bool m_showing = false; // filling the fields from the row
    bool m_writing = false; // a field's change on its way to the presenter
};

} // namespace fv::orders::ui
