/*
 * Declares the dialog that shows the cache-control rows in a grid and hands the OK click to a
 * presenter, which it holds by reference and which must therefore outlive it.
 */
#pragma once

#include <QDialog>

class QPushButton;
class QTableView;

namespace fv::sync {
class CacheControlModel;
class CacheControlPresenter;
} // namespace fv::sync

namespace fv::sync::ui {

// "Forçar atualização...": the cache-control counters, edited in place.
class CacheControlDialog : public QDialog {
    Q_OBJECT
public:
    explicit CacheControlDialog(CacheControlPresenter &presenter, QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    QPushButton *okButton() const { return m_ok; }

private:
    CacheControlPresenter &m_presenter;
    // Created with the dialog as its parent, so Qt deletes it together with the dialog.
    CacheControlModel *m_model;
    QTableView *m_grid;
    QPushButton *m_ok;
};

} // namespace fv::sync::ui
