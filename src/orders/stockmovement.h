#pragma once

#include <QObject>
#include <QString>

namespace fv {
class MessageService;
}

namespace fv::store {
class Database;
}

namespace fv::orders {

// The stock movement dialog's one row: a product at a stock location, its
// balance and the quantity asked of it.
struct StockMovementRow {
    QString filial;
    QString local;
    QString material;
    QString descricao;
    QString un;
    QString referencia;
    double saldo = 0;       // current balance plus what the stored order already moved
    double reservado = 0;   // reserved by other orders not yet invoiced
    double sumQtde = 0;     // asked on the order's other lines
    double movimentado = 0; // moved by the stored order
    double qtde = 0;
    double qtdePecas = 0;
    bool calculaQtdePorPeso = false; // the quantity follows from pieces × net weight
    double pesoL = 0;

    double saldoFinal() const { return saldo - sumQtde - qtde - reservado; }
};

// What the caller tells the dialog for its close checks, as the order keeps it.
struct StockMovementContext {
    QString tipo;             // "S" outgoing, "E" incoming
    QString estoqueNegativo;  // "Sim" allows a negative final balance
    QString movimentaEstoque; // "True" when the order moves stock
};

// The stock movement dialog without its widgets: the row, the pieces rule,
// the weight warning and the close rule. Messages go through `messages`.
class StockMovementPresenter : public QObject {
    Q_OBJECT
public:
    enum class Editor { Qtde, QtdePecas };
    Q_ENUM(Editor)

    explicit StockMovementPresenter(MessageService &messages, QObject *parent = nullptr);

    // Replaces the row and the context; no change rule runs.
    void fill(const StockMovementRow &row, const StockMovementContext &context);
    const StockMovementRow &row() const { return m_row; }
    const StockMovementContext &context() const { return m_context; }
    double saldoFinal() const { return m_row.saldoFinal(); }
    // Below zero beyond the last bit: 10 - 3 - 6.9 - 0.1 is no shortage.
    bool saldoFinalNegative() const;

    // Pieces are typed only when the quantity follows from them.
    bool piecesEditable() const { return m_row.calculaQtdePorPeso; }
    // Where the typing goes when the dialog becomes active.
    Editor activationEditor() const { return piecesEditable() ? Editor::QtdePecas : Editor::Qtde; }

    void setQtde(double qtde);
    // The pieces decide the quantity: one to one, or by net weight.
    void setQtdePecas(double qtdePecas);

    // Stores the row: for weight-based products, warns when the quantity falls
    // short of pieces × net weight. It only informs; the row is kept either way.
    void post();
    // The close check: false (with the message and the focus on the quantity)
    // when the quantity is negative or, where stock must not go negative, more
    // than the balance allows.
    bool mayClose();

Q_SIGNALS:
    void rowChanged();
    void focusRequested(Editor editor);

private:
    bool refuse(const QString &text);

    MessageService &m_messages;
    StockMovementRow m_row;
    StockMovementContext m_context;
};

// Shows the stock movement dialog modally over its presenter and returns when
// it has closed.
class StockDialog {
public:
    virtual ~StockDialog() = default;
    virtual void show(StockMovementPresenter &presenter) = 0;
};

// The stock balance check's arguments. Unit and reference come from the
// product; balance, reserve and moved quantity from the local tables when asked.
struct StockQuery {
    QString filial;
    QString local;
    QString codigo;
    QString descricao;
    QString xref; // a stored order's key, or empty
    StockMovementContext context;
    double sumQtde = 0; // asked for the same product and location on other lines
    double movimentado = 0;
    double saldoAtual = 0;
    double reservado = 0;
    double qtdePecas = 0;
    double qtde = 0;
    bool leSaldo = true;      // read balance and reserve from `saldos`
    bool sempreExibe = false; // show the dialog even when the balance suffices
};

struct StockAnswer {
    double qtde = 0;
    double qtdePecas = 0;
};

// The stock balance check: fills the presenter from the local tables, shows
// the dialog when the balance would go negative or when asked, and answers the
// quantity and pieces the dialog closed with. A database failure throws
// store::SqlError; the caller says "Problemas tentando consultar o saldo. Averigue".
StockAnswer consultaSaldoMaterial(store::Database &db, const StockQuery &query, StockMovementPresenter &presenter,
                                  StockDialog &dialog);

} // namespace fv::orders
