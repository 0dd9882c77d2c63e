#pragma once

#include <QDate>
#include <QObject>
#include <QVariantList>

namespace fv {
class MessageService;
}
namespace fv::store {
class Database;
}
namespace fv::presentation {
class QueryModel;
}

namespace fv::orders {

// "[F7] - Últimas Movimentações": the customer's sales lines since a date,
// for the catalogue's side panel. Only reads.
class RecentPurchases : public QObject {
    Q_OBJECT
public:
    RecentPurchases(store::Database &db, MessageService &messages, QObject *parent = nullptr);

    void setCustomer(const QString &cp) { m_cp = cp; }
    const QDate &date() const { return m_date; }
    void setDate(const QDate &date) { m_date = date; }

    // "Exibe as últimas compras do Material"; false when nothing ran (an empty
    // date is refused with its message, a database error shown).
    bool search();

    presentation::QueryModel *model() const { return m_model; }
    // The footer: the number of lines and the sum of their totals ("1.234,56").
    struct Footer {
        QString count;
        QString total;
    };
    Footer footer() const;

private:
    store::Database &m_db;
    MessageService &m_messages;
    presentation::QueryModel *m_model;
    QString m_cp;
    QDate m_date;
    QVariantList m_params; // of the open result
};

} // namespace fv::orders
