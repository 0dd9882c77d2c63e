#pragma once

#include "store/formsettings.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QRadioButton;

namespace fv::store {
class Settings;
}
namespace fv::printing {
class PrintPresenter;
struct OrderOutputServices;
} // namespace fv::printing

namespace fv::printing::ui {

// "Imprimir": the model, the output ("&Vídeo" previews, "&Impressora"
// prints), the printer and the ordering of the materials, remembered
// between runs; "&OK" previews or prints the order and marks it printed.
class PrintDialog : public QDialog {
    Q_OBJECT
public:
    PrintDialog(PrintPresenter &presenter, QString xref, store::Settings &settings, QWidget *parent = nullptr);

    QComboBox *modelCombo() const { return m_models; }
    QComboBox *printerCombo() const { return m_printers; }
    QRadioButton *previewButton() const { return m_preview; }
    QRadioButton *printerButton() const { return m_printer; }
    QRadioButton *orderingButton(int ordering) const; // by MaterialOrdering

    // "&OK": the preview or the printer, then the printed flag; the dialog closes.
    void print();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void showChoices();
    void readChoices();
    void keepOnDesktop();

    PrintPresenter &m_presenter;
    QString m_xref;
    store::FormSettings m_form;
    QComboBox *m_models;
    QComboBox *m_printers;
    QRadioButton *m_preview;
    QRadioButton *m_printer;
    QButtonGroup *m_ordering;
    bool m_placed = false;
};

// The print window for an order, shown modally over `parent` and freed when it closes.
void showPrintDialog(const OrderOutputServices &services, const QString &xref, QWidget *parent);

} // namespace fv::printing::ui
