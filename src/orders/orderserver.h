#pragma once

#include <QString>

namespace fv::orders {

// What the order entry asks the application server when an order it already
// transmitted is cancelled. Failures have been shown by the implementation.
class OrderServer {
public:
    virtual ~OrderServer() = default;
    virtual bool servidorOnline() = 0;
    virtual bool getSituacaoPedido(const QString &xref, int &situacao) = 0;
    virtual bool cancelaPedido(const QString &xref, const QString &user, int &situacao, int ocorrencia) = 0;
};

// The client module as the order entry's server (header-only: only callers
// that link the client module include it).
template <typename Client>
class ClientOrderServer : public OrderServer {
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

private:
    Client &m_client;
};

} // namespace fv::orders
