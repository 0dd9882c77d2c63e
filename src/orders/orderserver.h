#pragma once

#include "orders/orderjson.h"

#include <QString>

namespace fv::orders {

// One order as the server's `IncluiPedido` receives it.
struct OrderMessage {
    OrderJson json;
    QString dispositivo; // "WIN32"
    QString deviceNome;  // the device's name (24 characters at most), "|", the platform
    bool operator==(const OrderMessage &) const = default;
};

// The server's keys for a stored order.
struct StoredOrder {
    QString xref, nfiscal, dhua;
};

// How the server answered an order.
enum class Inclusion {
    Stored,      // the answer carries the definitive key
    Refused,     // the server answered false: it kept nothing
    ServerError, // the server answered with an error (already shown)
    BadAnswer,   // the server said yes with a key or number no order can take
};

// What the order screens ask the application server: transmitting an order,
// and its situation and cancelling once transmitted. Failures the server
// answers have been shown by the implementation; transport failures are
// thrown.
class OrderServer {
public:
    virtual ~OrderServer() = default;
    virtual bool servidorOnline() = 0;
    virtual bool getSituacaoPedido(const QString &xref, int &situacao) = 0;
    virtual bool cancelaPedido(const QString &xref, const QString &user, int &situacao, int ocorrencia) = 0;
    virtual Inclusion incluiPedidoNovo(const OrderMessage &message, StoredOrder &answer) = 0;
};

// The client module as the order screens' server (header-only: only callers
// that link the client module include it).
template <typename Client> class ClientOrderServer : public OrderServer {
public:
    explicit ClientOrderServer(Client &client) : m_client(client) {}
    bool servidorOnline() override { return m_client.servidorOnline(); }
    bool getSituacaoPedido(const QString &xref, int &situacao) override
    {
        return m_client.getSituacaoPedido(xref, situacao);
    }
    bool cancelaPedido(const QString &xref, const QString &user, int &situacao, int ocorrencia) override
    {
        return m_client.cancelaPedido(xref, user, situacao, ocorrencia);
    }
    Inclusion incluiPedidoNovo(const OrderMessage &message, StoredOrder &answer) override
    {
        typename Client::NewOrder order;
        const OrderJson &json = message.json;
        if (m_client.incluiPedidoNovo(json.movim, json.cliente, json.movimmater, json.movimdupls, message.dispositivo,
                                      message.deviceNome, order)) {
            answer = {order.xref, order.number, order.stamp};
            return Inclusion::Stored;
        }
        return order.answered ? Inclusion::Refused : Inclusion::ServerError;
    }

private:
    Client &m_client;
};

} // namespace fv::orders
