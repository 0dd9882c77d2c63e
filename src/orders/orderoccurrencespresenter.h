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
// salesperson records, held in the order's document. Adding or typing one
// puts the order into edit state with its guards, so what is typed counts as
// an unsaved change of the order: the order's own save stores it, and
// closing asks first. "Salvar" stores the occurrences alone in one
// transaction, "Cancelar" drops what was not saved. Rows that fail to save
// stay to be saved again.
class OrderOccurrencesPresenter : public QObject {
    Q_OBJECT
public:
    OrderOccurrencesPresenter(OrderEntryPresenter &entry, store::Database &db, MessageService &messages,
                              const SessionSettings &session, QObject *parent = nullptr);

    int rowCount() const;
    const store::Row &row(int index) const;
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
    void reload();        // the document's rows are the ones last saved
    bool permitted();     // asked before every change: the permission, then the order into edit state
    QList<store::Row> &rows();

    OrderEntryPresenter &m_entry;
    store::Database &m_db;
    MessageService &m_messages;
    const SessionSettings &m_session;
    QList<store::Row> m_saved; // the rows as last stored, for "Cancelar"
    bool m_changed = false;
    QHash<QString, QString> m_types, m_situations;
};

} // namespace fv::orders
