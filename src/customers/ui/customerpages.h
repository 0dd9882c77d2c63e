#pragma once

#include <QWidget>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace fv::widgets {
class RowFields;
}
namespace fv::lookups {
class LookupModule;
}

namespace fv::customers {
class CustomerRegistrationPresenter;
}

namespace fv::customers::ui {

// Caption and field side by side in a grid, at (row, pair).
QLabel *addField(QGridLayout *grid, int row, int pair, const QString &caption, QWidget *field, int span = 1);

// "Dados Cadastrais": code, person type, document and registrations, names
// and the billing address. Captions and the document's mask follow the person type.
class CustomerDataPage : public QWidget {
    Q_OBJECT
public:
    CustomerDataPage(CustomerRegistrationPresenter &form, widgets::RowFields &fields, lookups::LookupModule &lookups,
                     QWidget *parent = nullptr);

    QComboBox *personType() const { return m_personType; }
    void showState();

private:
    CustomerRegistrationPresenter &m_form;
    widgets::RowFields &m_fields;
    QComboBox *m_personType;
    QLineEdit *m_document;
    QLabel *m_documentCaption, *m_cgfCaption, *m_imCaption, *m_nomeCaption, *m_apelidoCaption;
    QWidget *m_clienteFlag;
    QString m_mask; // the document's mask in force
};

// "Endereços": the collection and delivery addresses, shown and never edited here.
QWidget *addressesPage(CustomerRegistrationPresenter &form, widgets::RowFields &fields);
// "Outros": route, group, the fiscal flags, SUFRAMA, e-mail, site and the tax situation.
QWidget *otherPage(CustomerRegistrationPresenter &form, widgets::RowFields &fields, lookups::LookupModule &lookups);

} // namespace fv::customers::ui
