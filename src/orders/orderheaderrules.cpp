/*
 * Carries a changed header field of the order entry through to the values that depend on it. A
 * setter writes its field through the entry presenter, and the follow-up rules (commission and
 * broker, table discounts, situation lookups) then work from the value in the document's header,
 * so the write has to come before the rule. Lookups are read from the local tables, while results
 * go to the entry's document or, for the lines, through hooks that may be unset. Flags from the
 * sales operation and the branch's parameters are compared with the exact texts "Sim" and "Não",
 * so an empty one falls on the other side of the test.
 */
#include "orders/orderheaderrules.h"

#include "common/messageservice.h"
#include "common/permission.h"
#include "common/sessionsettings.h"
#include "lookups/lookupmodule.h"
#include "orders/linepricing.h"
#include "orders/orderentrypresenter.h"
#include "store/database.h"
#include "store/sqlerror.h"

#include <QRegularExpression>

namespace fv::orders {

namespace {

// The first of the named columns the row has: the local tables follow the
// server's dictionary, whose names for a field vary between companies.
struct Source {
    const char16_t *name;
    // Null when the field goes by one name; firstOf skips it.
    const char16_t *alternative = nullptr;
};

// Presence of the column decides, not its content: a row that has `descricao` answers with it even
// when it is blank, and `Nome` is not tried. With neither column the result is an invalid
// QVariant, which setTransportadora takes as "leave the header field alone".
QVariant firstOf(const store::Row &row, const Source &source)
{
    for (const char16_t *name : {source.name, source.alternative})
        if (name && row.columns().contains(QStringView(name)))
            return row.value(QStringView(name));
    return {};
}

// "7" becomes "007" and " 12 " becomes "012"; a longer code such as "1234" is kept whole, since
// justifying does not cut. A blank text would come out as "000", so callers deal with blank input
// first.
QString paddedCode(const QString &typed)
{
    return typed.trimmed().rightJustified(3, u'0');
}

// The table combo binds its columns by name, rows or not.
store::RowSet noTables()
{
    QList<store::Column> columns;
    // The same names as the select list in tabelas(); a column added there is needed here too.
    for (const char *name : {"Codigo", "Descricao", "Percentual", "ValorMinimo"})
        columns.append({QString::fromLatin1(name), {}});
    return store::RowSet(std::make_shared<const store::ColumnSet>(std::move(columns)));
}

} // namespace

// The three references are kept, so their objects must outlive the rules. Hooks and lookups start
// unset, and the code that uses them tests for that.
OrderHeaderRules::OrderHeaderRules(store::Database &db, MessageService &messages, OrderEntryPresenter &entry)
    : m_db(db), m_messages(messages), m_entry(entry)
{}

QString OrderHeaderRules::parameter(const QString &column) const
{
    return m_entry.parameter(column);
}

QString OrderHeaderRules::operation(const QString &column) const
{
    return m_entry.operation(column);
}

std::optional<store::Row> OrderHeaderRules::customer(const QString &codigo) const
{
    return m_db.firstRow(u"SELECT * FROM cp WHERE codigo = ?", {codigo});
}

// The uf, suspensaoIpi and tpCliente given are the new customer's, compared with those of the
// customer now on the order. A false answer leaves the header values as they were, although edit()
// may already have put the order into edit state.
bool OrderHeaderRules::trocaCliente(const QString &codigo, const QString &uf, const QString &suspensaoIpi,
                                    const QString &tpCliente)
{
    if (!m_entry.edit())
        return false;
    const store::Row &header = m_entry.document().header;
    // Has to be read before CP is overwritten below, because the old customer is found through the
    // header.
    const std::optional<store::Row> current = customer(header.text(u"CP"));
    bool reprice = false;
    // Without lines, or when the present customer has no local row, there is nothing to compare
    // and the change goes through unasked. With a line posted, moving from UF "CE" to "SP" asks; a
    // customer equal in the three fields does not.
    if (!m_entry.document().lines.isEmpty() && current &&
        (current->text(u"uf") != uf || current->text(u"SuspensaoIPI") != suspensaoIpi ||
         current->text(u"tp_cliente") != tpCliente)) {
        // The second question appears only after a yes to the first, and a no to either leaves
        // before anything is written.
        if (!m_messages.confirm(
                QStringLiteral("Já existem Materiais lançados e o Cliente selecionado é de uma UF ou "
                               "Tipo_Cliente diferente.\r\nPoderá haver alterações de Valores, Impostos, "
                               "Vendedor, Descontos e Comissão.\r\nConfirma alteração?")) ||
            !m_messages.confirm(QStringLiteral("Tem certeza?")))
            return false;
        reprice = true;
    }
    const std::optional<store::Row> chosen = customer(codigo);
    m_entry.setHeaderValue(QStringLiteral("CP"), codigo);
    // A code without a local row still becomes the order's customer; there is just no row to copy
    // salesperson and payment terms from.
    if (!chosen)
        return true;
    const QString vendedor = chosen->text(u"vendedor");
    if (operation(QStringLiteral("PermiteVendasSemVendedor")) == u"Não" && vendedor.trimmed().isEmpty())
        m_messages.information(QStringLiteral("Cadastro do Cliente sem informação do Vendedor."));

    // A customer with the same salesperson leaves commission, broker, discounts and table as they
    // stand on the order.
    if (m_entry.document().header.text(u"Vendedor") != vendedor) {
        m_entry.setHeaderValue(QStringLiteral("Vendedor"), vendedor);
        // Reads the salesperson back from the header, so it must follow the write above.
        vendedorOuSegmentoMudou();
        if (parameter(QStringLiteral("UtilizaTabelaPrecos")) == u"Sim") {
            m_entry.setHeaderValue(QStringLiteral("Desconto_Vendedor"), 0.0);
            m_entry.setHeaderValue(QStringLiteral("Margem_Negociacao"), 0.0);
            // A customer with special conditions brings its own discount table; for others the
            // order's table stays. The code is written first because tabelaMudou reads it from the
            // header.
            if (chosen->text(u"CondicaoEspecial") == u"Sim") {
                m_entry.setHeaderValue(QStringLiteral("Tabela"), chosen->value(u"tabela"));
                tabelaMudou();
            }
        } else {
            // The salesperson's own discount: the lookup row of that code.
            m_entry.setHeaderValue(
                QStringLiteral("Desconto_Vendedor"),
                m_db.scalar(u"SELECT Desconto FROM vendedor WHERE Codigo = ?", {vendedor}).toDouble());
            m_entry.setHeaderValue(QStringLiteral("Margem_Negociacao"), chosen->value(u"desconto").toDouble());
        }
    }
    m_entry.setHeaderValue(QStringLiteral("CondicaoPagto"), chosen->value(u"CondicaoPagamento"));
    m_entry.setHeaderValue(QStringLiteral("FormaPagto"), chosen->value(u"formapgto"));
    m_entry.setHeaderValue(QStringLiteral("Portador"), chosen->value(u"portador"));
    // Runs after the header writes above, so the hook finds the new customer's values in the
    // document.
    if (reprice && m_lines.repriceAll)
        m_lines.repriceAll();
    return true;
}

// Both lookups go by the salesperson alone; the segment takes no part in them. With no salesperson
// on the header, commission and broker keep their values.
void OrderHeaderRules::vendedorOuSegmentoMudou()
{
    const QString vendedor = m_entry.document().header.text(u"Vendedor");
    if (vendedor.trimmed().isEmpty())
        return;
    m_entry.setHeaderValue(QStringLiteral("Comissao"),
                           m_db.scalar(u"Select Comissao from vendedor where Codigo = ?", {vendedor}).toDouble());
    const QVariant corretor =
        m_db.scalar(u"select Corretor from vendedorcodigos where VendedorExterno = ?", {vendedor});
    // A salesperson without a broker clears the field, so the previous salesperson's broker does
    // not stay on the order.
    m_entry.setHeaderValue(QStringLiteral("Corretor"),
                           corretor.isValid() && !corretor.isNull() ? corretor : QVariant());
}

void OrderHeaderRules::tabelaMudou()
{
    // Both hooks are needed: one gives the class to look up, the other applies the result.
    if (!m_lines.classOf || !m_lines.applyTableDiscount)
        return;
    // A line still waiting for its code has no class to take a discount for.
    if (m_lines.discardEmptyLines)
        m_lines.discardEmptyLines();
    const QString tabela = m_entry.document().header.text(u"Tabela");
    // Counted after the discard, which may have shortened the list. The index runs over services
    // too, as the hooks expect.
    const int lines = int(m_entry.document().lines.size());
    for (int line = 0; line < lines; ++line) {
        if (m_entry.document().isService(line))
            continue;
        // A class without a row in the table reads as no discount.
        const std::optional<store::Row> item = m_db.firstRow(
            u"Select * from tabelaprecositens where Codigo = ? and Classe = ?", {tabela, m_lines.classOf(line)});
        // The table's three discounts are combined into the single one the hook takes. A class
        // without a row is given 0.0 instead of being skipped, so a discount from the previous
        // table gets replaced.
        const double desc1 = item ? compoundDiscount(item->value(u"Desc1").toDouble(), item->value(u"Desc2").toDouble(),
                                                     item->value(u"Desc3").toDouble())
                                  : 0.0;
        m_lines.applyTableDiscount(desc1, line);
    }
}

bool OrderHeaderRules::abaixoDoValorMinimo() const
{
    if (parameter(QStringLiteral("TabelaPrecosPorClasse")) != u"Sim")
        return false;
    const store::Row &header = m_entry.document().header;
    const double subTotal = header.value(u"SubTotal").toDouble();
    // An order without a positive subtotal is not reported as under the minimum.
    if (subTotal <= 0)
        return false;
    const QVariant minimo =
        m_db.scalar(u"Select ValorMinimo from tabelaprecos where Codigo = ?", {header.text(u"Tabela")});
    // Strictly below: with a minimum of 100, a subtotal of 99.99 answers true and 100 answers
    // false. A null minimum converts to 0, which a positive subtotal cannot be under.
    return minimo.isValid() && subTotal < minimo.toDouble();
}

bool OrderHeaderRules::setTransportadora(const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return m_entry.setHeaderValue(QStringLiteral("Transportadora"), QVariant());
    const QString code = paddedCode(typed);
    const std::optional<store::Row> carrier = m_db.firstRow(u"select * from transportadora where codigo = ?", {code});
    if (!carrier) {
        m_messages.information(QStringLiteral("Código da Transportadora não encontrado! Averigue."));
        m_entry.setHeaderValue(QStringLiteral("Transportadora"), QVariant());
        return false;
    }
    // Header column on the left, the carrier table's possible names for it on the right, the
    // preferred one first.
    const std::pair<const char *, Source> fields[] = {
        {"TrNome", {u"descricao", u"Nome"}},
        {"TrCNPJ", {u"cnpj"}},
        {"TrCGF", {u"ie", u"CGF"}},
        {"TrEndereco", {u"endereco"}},
        {"TrCidade", {u"cidade"}},
        {"TrUF", {u"ufT", u"UF"}},
        {"TrPlaca", {u"placa"}},
        {"TrUFV", {u"ufV"}},
        {"TipoFrete", {u"tipo"}},
    };
    m_entry.setHeaderValue(QStringLiteral("Transportadora"), code);
    for (const auto &[column, sources] : fields) {
        const QVariant value = firstOf(*carrier, sources);
        // A field the local carrier table lacks leaves the header's value in place instead of
        // blanking it.
        if (value.isValid())
            m_entry.setHeaderValue(QString::fromLatin1(column), value);
    }
    return true;
}

bool OrderHeaderRules::setObservacao(const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return m_entry.setHeaderValue(QStringLiteral("Obs"), QVariant());
    const QString code = paddedCode(typed);
    const std::optional<store::Row> note = m_db.firstRow(u"select * from observacoes where codigo = ?", {code});
    if (!note) {
        m_messages.error(QStringLiteral("O código da Observação não existe."));
        m_entry.setHeaderValue(QStringLiteral("Obs"), QVariant());
        return false;
    }
    // The code is stored before the overwrite question, so a user who declines keeps the old text
    // under the new code, and the setter still answers true.
    m_entry.setHeaderValue(QStringLiteral("Obs"), code);
    QString text;
    // Two layouts of the note table: eight columns obs1 to obs8 joined with blanks, or one text
    // column.
    if (note->columns().contains(u"obs1")) {
        QStringList parts;
        for (int i = 1; i <= 8; ++i)
            parts << note->text(QStringLiteral("obs%1").arg(i));
        text = parts.join(u' ');
    } else {
        text = firstOf(*note, {u"Texto", u"Descricao"}).toString();
    }
    const QString current = m_entry.document().header.text(u"Obs_New");
    // The question needs both the parameter at "Não" and a text that is not blank; otherwise the
    // note's text replaces the current one unasked.
    if (parameter(QStringLiteral("UtilizaObsCFOP")) == u"Não" && !current.trimmed().isEmpty() &&
        !m_messages.confirm(QStringLiteral("Sobrescrever a observação existente?")))
        return true;
    m_entry.setHeaderValue(QStringLiteral("Obs_New"), text);
    return true;
}

bool OrderHeaderRules::setFilial(const QString &filial)
{
    // A stored order keeps the branch it was numbered in, a new one the
    // branch its lines were priced under.
    if (m_entry.state() != OrderEntryPresenter::State::Inserting || m_entry.branchAndTypeLocked())
        return false;
    // The parameters change before the header value, so code reacting to the new Filial already
    // reads that branch's.
    m_entry.useBranch(filial);
    return m_entry.setHeaderValue(QStringLiteral("Filial"), filial);
}

bool OrderHeaderRules::setTipoLancamento(int id)
{
    // The lock is tested first, so a refused change does not put the order into edit state.
    if (m_entry.branchAndTypeLocked() || !m_entry.edit())
        return false;
    if (m_entry.state() == OrderEntryPresenter::State::Inserting) {
        const QString filial = m_entry.document().header.text(u"Filial");
        // Tested before the terms are written, so a refusal leaves the new order's header
        // untouched.
        if (temPermissao(filial, operation(QStringLiteral("Action")), QStringLiteral("Incluir")) == u"Não") {
            m_messages.information(QStringLiteral("O Usuário atual não tem Permissão para Incluir..."));
            return false;
        }
        for (const auto &[column, value] : m_entry.operationTerms())
            m_entry.setHeaderValue(column, value);
        // Comes after the terms, which may have set another direction.
        openSituationLookups(m_entry.document().header.text(u"Tipo"));
    }
    return m_entry.setHeaderValue(QStringLiteral("ID_TipoLancamento"), id);
}

bool OrderHeaderRules::setTipo(const QString &tipo)
{
    if (tipo != u"E" && tipo != u"S")
        return false;
    if (!m_entry.setHeaderValue(QStringLiteral("Tipo"), tipo))
        return false;
    openSituationLookups(tipo);
    return true;
}

void OrderHeaderRules::openSituationLookups(const QString &tipo)
{
    // setTipoLancamento passes whatever the header holds, so a direction other than "E" or "S" is
    // possible here and leaves the lookups as they are.
    if (!m_lookups || (tipo != u"E" && tipo != u"S"))
        return;
    m_lookups->open(Tabela::_CSTIPI_ES, tipo);
    m_lookups->open(Tabela::_CSTPIS_ES, tipo);
}

bool OrderHeaderRules::setSegmento(const QVariant &id)
{
    if (!m_entry.setHeaderValue(QStringLiteral("ID_Segmento"), id))
        return false;
    vendedorOuSegmentoMudou();
    return true;
}

bool OrderHeaderRules::setVendedor(const QString &codigo)
{
    if (!vendedorEditavel() || !m_entry.setHeaderValue(QStringLiteral("Vendedor"), codigo))
        return false;
    vendedorOuSegmentoMudou();
    return true;
}

bool OrderHeaderRules::setTabela(const QString &codigo)
{
    if (!m_entry.setHeaderValue(QStringLiteral("Tabela"), codigo))
        return false;
    tabelaMudou();
    return true;
}

bool OrderHeaderRules::vendedorEditavel() const
{
    // A missing or empty flag leaves the salesperson editable; the user's permission is consulted
    // only when the flag is "Não".
    if (operation(QStringLiteral("AlteraVendedorVendas")) != u"Não")
        return true;
    return temPermissao(QStringLiteral("Action37"), QStringLiteral("FinBaixar")) != u"Não";
}

store::RowSet OrderHeaderRules::tabelas() const
{
    const store::Row &header = m_entry.document().header;
    // A header without columns means no order is loaded, so there is no salesperson or segment to
    // query by.
    if (header.size() == 0)
        return noTables();
    try {
        // The condition on tpv.Vendedor drops tables with no salesperson row, so the left join
        // gives what an inner join would.
        return m_db.query(u"Select tp.Codigo, tp.Descricao, tp.Percentual, tp.ValorMinimo from tabelaprecos tp "
                          u"left join tabelaprecosvendedor tpv on tp.codigo = tpv.Codigo "
                          u"where tpv.Vendedor = ? and tp.ID_Segmento = ?",
                          {header.value(u"Vendedor"), header.value(u"ID_Segmento")});
    } catch (const store::SqlError &error) {
        // A local file without these tables gives an empty combo; any other database error goes on
        // to the caller.
        if (!isMissingLocally(error))
            throw;
    }
    return noTables();
}

bool OrderHeaderRules::placaValida(const QString &typed)
{
    // Either letter case passes: "ABC-1234" and "abc-1234" match, "ABC1234" and "ABC-12345" do
    // not. An empty plate is accepted below without the pattern.
    static const QRegularExpression plate(QStringLiteral("^[A-Za-z]{3}-[0-9]{4}$"));
    if (typed.isEmpty() || plate.match(typed).hasMatch())
        return true;
    m_messages.information(
        QStringLiteral("O Valor digitado : %1 Não corresponde a um Placa Válida! Averigue.").arg(typed));
    return false;
}

} // namespace fv::orders
