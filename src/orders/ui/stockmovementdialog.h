#pragma once

#include "orders/stockmovement.h"

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;

namespace fv::orders::ui {

// "Movimentação do Material": a product's balance at a stock location against
// the quantity asked; the quantity (and, by weight, the pieces) can be
// corrected. Enter in either editor or "OK" stores the row and tries to close.
class StockMovementDialog : public QDialog {
    Q_OBJECT
public:
    explicit StockMovementDialog(StockMovementPresenter &presenter, QWidget *parent = nullptr);

    StockMovementPresenter &presenter() const { return m_presenter; }

    QLineEdit *qtdeEditor() const { return m_qtde; }
    QLineEdit *qtdePecasEditor() const { return m_qtdePecas; }
    QLineEdit *saldoFinalField() const { return m_saldoFinal; }
    QPushButton *okButton() const { return m_ok; }

    // Every way out passes the presenter's close check.
    void done(int result) override;

    // A figure as the dialog shows it: grouped, two to four decimals.
    static QString quantityText(double value);

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void submit();
    void refresh(bool editorsToo);

    StockMovementPresenter &m_presenter;
    QLineEdit *m_material;
    QLineEdit *m_descricao;
    QLineEdit *m_referencia;
    QLineEdit *m_unidade;
    QLineEdit *m_saldo;
    QLineEdit *m_reservado;
    QLineEdit *m_sumQtde;
    QLineEdit *m_qtde;
    QLineEdit *m_qtdePecas;
    QLineEdit *m_saldoFinal;
    QPushButton *m_ok;
};

// The stock balance check's dialog on screen: one dialog over `owner`, made at
// its first use and shown again for each check.
class QtStockDialog : public StockDialog {
public:
    explicit QtStockDialog(QWidget *owner) : m_owner(owner) {}
    ~QtStockDialog() override;
    void setOwner(QWidget *owner) { m_owner = owner; } // the window the dialog centres on

    void show(StockMovementPresenter &presenter) override;
    StockMovementDialog *dialog() const { return m_dialog; }

private:
    QPointer<QWidget> m_owner;
    QPointer<StockMovementDialog> m_dialog;
};

} // namespace fv::orders::ui
