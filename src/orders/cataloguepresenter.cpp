/*
 * Ties together the product search, the cart and the recent purchases for one order's catalogue.
 * refusal tells beforehand whether the order may open it; create then fills the parts and brings
 * back what save stored earlier. A row chosen in the search result goes through addResultRow to
 * the cart, whose outcome is handed back unchanged.
 */
#include "orders/cataloguepresenter.h"

#include "common/tabela.h"
#include "lookups/lookupmodule.h"
#include "orders/orderentrypresenter.h"
#include "presentation/querymodel.h"
#include "store/formsettings.h"

namespace fv::orders {

namespace {

const QString kSearchPanelHidden = QStringLiteral("PesquisaOculta");

} // namespace

products::ProductScreen CataloguePresenter::screen()
{
    products::ProductFilter first;
    first.apenasAtivos = true;
    return {products::ProductSource::Catalogue, first, true};
}

std::optional<QString> CataloguePresenter::refusal(const OrderEntryPresenter &entry)
{
    // Spaces alone count as no customer; an empty optional means the catalogue may open.
    if (entry.document().header.text(u"CP").trimmed().isEmpty())
        return QStringLiteral("Preencha primeiramente o campo Destinatário para que \r\no sistema determine a "
                              "alíquota de ICMS. ");
    return std::nullopt;
}

CataloguePresenter::CataloguePresenter(OrderEntryPresenter &entry, OrderItemsPresenter &items, store::Database &db,
                                       MessageService &messages, lookups::LookupModule &lookups,
                                       StockDialog &stockDialog, QObject *parent)
    : QObject(parent), m_entry(entry), m_lookups(lookups), m_search(screen(), db, messages, lookups),
      m_cart(entry, items, db, messages, stockDialog), m_purchases(db, messages)
{}

CataloguePresenter::~CataloguePresenter() = default;

void CataloguePresenter::create(const store::FormSettings &settings)
{
    m_search.create();
    for (const Tabela member : {Tabela::_SEGMENTO, Tabela::_SITUACAOLCTOPED})
        m_lookups.open(member);
    // Has to run before setCustomer, which takes the customer's code from the context that load
    // fills.
    m_cart.load();
    m_purchases.setCustomer(m_cart.cart().context().cp);
    m_search.restore(settings);
    m_searchPanelHidden = settings.flag(kSearchPanelHidden, false);
}

void CataloguePresenter::save(store::FormSettings &settings) const
{
    m_search.save(settings);
    settings.setFlag(kSearchPanelHidden, m_searchPanelHidden);
}

QString CataloguePresenter::caption() const
{
    const store::Row &h = m_entry.document().header;
    const std::optional<store::Row> customer = m_entry.customer();
    const QString nome = customer ? customer->text(u"nome") : QString();
    const QString apelido = customer ? customer->text(u"apelido") : QString();
    // All values go into one arg call, so a customer's name holding text such as %2 is not taken
    // for a placeholder.
    return QStringLiteral("Consulta Materiais - %1 [%2-%3-%4-%5] - %6 - %7")
        .arg(h.text(u"xref"), h.text(u"Filial"), h.text(u"Especie"), h.text(u"Serie"), h.text(u"NFiscal"), nome,
             apelido);
}

QString CataloguePresenter::purchaseDescription(const QString &column, const QVariant &code) const
{
    // Every column but ID_Segmento, matched in any letter case, is looked up among the situations;
    // a lookup without a model gives empty text.
    const Tabela member =
        column.compare(u"ID_Segmento", Qt::CaseInsensitive) == 0 ? Tabela::_SEGMENTO : Tabela::_SITUACAOLCTOPED;
    const lookups::LookupModel *model = m_lookups.model(member);
    return model ? model->descriptionOf(code) : QString();
}

CartOutcome CataloguePresenter::addResultRow(int row)
{
    presentation::QueryModel &result = *m_search.model();
    // A closed result or a row out of range is refused without a message, as the cart is never
    // asked.
    if (!result.isOpen() || row < 0 || row >= result.rowCount())
        return CartRefusal{};
    return m_cart.adicionaAoCarrinho(result.value(row, u"codigo").toString());
}

} // namespace fv::orders
