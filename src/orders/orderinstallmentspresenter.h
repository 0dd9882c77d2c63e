#pragma once

#include "orders/installments.h"
#include "store/row.h"

#include <QObject>
#include <QVariant>

#include <functional>
#include <optional>

namespace fv {
class MessageService;
}
namespace fv::store {
class Database;
}

namespace fv::orders {

class OrderEntryPresenter;

// A refused edit of the installments: the text (already shown; empty when
// the order entry refused the edit and showed its own) and the header field
// the screen focuses ("FormaPagto", "CondicaoPagto", "Portador"), if any.
struct InstallmentRefusal {
    QString message;
    QString field;

    bool operator==(const InstallmentRefusal &) const = default;
};

// What an edit came to: nothing when it was taken.
using InstallmentOutcome = std::optional<InstallmentRefusal>;

// The order's payment schedule on "[F6] Financeiro": the `movimdupls` rows of
// the entry's document, generated from the payment condition ("Criar
// Parcelas") or added and edited by hand. Every edit is checked before it
// touches the row, so a refused one leaves the row as it was; a taken one
// keeps the row's days, due moment and due-date texts in step.
class OrderInstallmentsPresenter : public QObject {
    Q_OBJECT
public:
    // Beyond these a value or a count of days is a typing accident.
    static constexpr double kLargestValue = 999999999.0;
    static constexpr int kLongestTerm = 3650; // days

    OrderInstallmentsPresenter(OrderEntryPresenter &entry, store::Database &db, MessageService &messages,
                               QObject *parent = nullptr);
    ~OrderInstallmentsPresenter() override;

    // Run first by "Criar Parcelas": the window drops (or posts) an item line
    // still being typed, so the order's total is final.
    void setPendingLineHook(std::function<void()> hook) { m_pendingLineHook = std::move(hook); }

    // The rows again from the entry's document; done by itself when the
    // document is replaced or was changed under us.
    void reload();
    // Reloads when the document's installments are no longer the ones shown.
    void ensureInStep();

    int count() const { return m_count; }
    // One row as typed values; a default one for a row no longer in the document.
    Installment installment(int index) const;
    const store::Row *row(int index) const; // nullptr out of range
    // GTValor: the sum of the values, as the footer shows it.
    double totalValor() const;

    // "Criar Parcelas": the schedule of the order's payment condition replaces every row.
    InstallmentOutcome criarParcelas();
    // The unlabelled append button: a row due in 30 days; its index, -1 when refused.
    int addInstallment();
    // Numbers come as typed (text in the Brazilian or plain form) or as numbers.
    InstallmentOutcome setValor(int index, const QVariant &value);
    InstallmentOutcome setDias(int index, const QVariant &value);   // the due date follows
    InstallmentOutcome setVencimento(int index, const QDate &date); // the days follow
    InstallmentOutcome setFormaPagto(int index, const QString &code);
    InstallmentOutcome setPortador(int index, const QString &code);
    // Asks first; false when not removed.
    bool removeInstallment(int index);

Q_SIGNALS:
    void aboutToReload();
    void reloaded();
    void installmentAboutToBeInserted(int index);
    void installmentInserted(int index);
    void installmentAboutToBeRemoved(int index);
    void installmentRemoved(int index);
    void installmentChanged(int index);
    void totalChanged();
    void refused(const fv::orders::InstallmentRefusal &refusal);

private:
    bool inStep() const;
    bool mayEdit();
    InstallmentOutcome refuse(InstallmentRefusal refusal);
    QDateTime issueMoment() const;
    ScheduleRequest request() const;
    std::optional<PaymentCondition> condition(const QString &codigo) const;
    store::Row rowOf(const Installment &installment);
    void writeDue(store::Row &row, const QDateTime &due, int dias) const;
    void changed(int index, bool total);
    bool known(QStringView countStatement, const QString &code) const; // a lookup code that exists

    OrderEntryPresenter &m_entry;
    store::Database &m_db;
    MessageService &m_messages;
    std::function<void()> m_pendingLineHook;
    store::Row m_template; // an empty movimdupls row, the shape of new rows
    int m_count = 0;       // the rows the screen was told of
    QString m_xref;
};

} // namespace fv::orders
