#pragma once

#include "store/row.h"

#include <QHash>
#include <QObject>

namespace fv {
class MessageService;
struct SessionSettings;
} // namespace fv
namespace fv::store {
class Database;
}

namespace fv::orders {

class OrderEntryPresenter;

// The order's occurrences ("Ocorrências"): contacts and events the
// salesperson records. "Nova" adds one, its fields are typed, "Salvar"
// stores them all in one transaction and into the order's document (so a
// later save of the order keeps them), "Cancelar" drops what was not saved.
// Rows that fail to save stay to be saved again.
class OrderOccurrencesPresenter : public QObject {
    Q_OBJECT
public:
    OrderOccurrencesPresenter(OrderEntryPresenter &entry, store::Database &db, MessageService &messages,
                              const SessionSettings &session, QObject *parent = nullptr);

    int rowCount() const { return int(m_rows.size()); }
    const store::Row &row(int index) const { return m_rows.at(index); }
    bool hasChanges() const { return m_changed; }
    QString typeName(const QVariant &idOcorr) const;       // "Ocorrência"
    QString situationName(const QVariant &idSituacao) const; // the order status of the occurrence

    // "Nova": the new row's index, or -1 when the user may not change them (said).
    int nova();
    // A field typed into a row; false (said) when the user may not change them.
    bool setValue(int index, const QString &column, const QVariant &value);
    // "Salvar": false (said) when the file refused them; they stay to be saved again.
    bool salvar();
    // "Cancelar": back to the rows last saved.
    void cancelar();

Q_SIGNALS:
    void rowsReset();
    void rowChanged(int index);

private:
    void orderReplaced(); // the lookups and the rows of another order
    void reload();        // the rows last saved
    bool permitted();

    OrderEntryPresenter &m_entry;
    store::Database &m_db;
    MessageService &m_messages;
    const SessionSettings &m_session;
    QList<store::Row> m_rows;
    bool m_changed = false;
    QHash<QString, QString> m_types, m_situations;
};

} // namespace fv::orders
