#pragma once

#include "store/row.h"

#include <QDateTime>
#include <QObject>

namespace fv::store {
class MainDataModule;
}

namespace fv::sync {

// The force-update dialog: the local version counters of the cache control,
// edited so that the next update reloads the chosen tables. An edit is written
// to the table at once; "OK" raises the reload flags of customers and products.
class CacheControlPresenter : public QObject {
    Q_OBJECT
public:
    explicit CacheControlPresenter(store::MainDataModule &data, QObject *parent = nullptr);

    void reload();
    const store::RowSet &rows() const { return m_rows; }
    int rowOf(const QString &tabela) const; // -1 when absent

    bool setId(int row, qint64 id);
    bool setDh(int row, const QDateTime &dh); // an invalid moment clears it
    void ok();

Q_SIGNALS:
    void rowsReset();
    void rowChanged(int row);

private:
    bool update(int row, QStringView column, const QVariant &value);

    store::MainDataModule &m_data;
    store::RowSet m_rows;
};

} // namespace fv::sync
