#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

namespace fv::lookups {
class LookupModule;
}

namespace fv::orders {
class OrderTransmissionPresenter;
class OrdersModel;
} // namespace fv::orders

namespace fv::orders::ui {

// "FRMPedidosTransmissao": the ticked orders of the list, sent one by one by
// "Transmitir" with the progress shown as they go; the dialog closes when the
// run ends. Fixed size, centred on the screen, no system buttons, and nothing
// closes it while a run is going.
class TransmissionDialog : public QDialog {
    Q_OBJECT
public:
    TransmissionDialog(OrderTransmissionPresenter &presenter, lookups::LookupModule *lookups,
                       QWidget *parent = nullptr);
    ~TransmissionDialog() override;

    QTableView *grid() const { return m_grid; }
    OrdersModel *model() const { return m_model; }
    QLabel *footer() const { return m_footer; }
    QProgressBar *progressBar() const { return m_progress; }
    QPushButton *transmitButton() const { return m_transmit; }
    QPushButton *closeButton() const { return m_close; }

    void reject() override; // Esc and "Fechar"; refused while the run goes

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void started(int orders);
    void progressed(int done);
    void rowChanged(int row);
    void finished();
    void repaintNow();

    OrderTransmissionPresenter &m_presenter;
    OrdersModel *m_model;
    QTableView *m_grid;
    QLabel *m_footer;
    QProgressBar *m_progress;
    QPushButton *m_transmit;
    QPushButton *m_close;
    bool m_centred = false;
};

} // namespace fv::orders::ui
