/*
 * Builds the tab pages for a customer's data, addresses and other details. Widgets bound to a
 * column come from the shared RowFields, which ties them to the form's values by column name, so
 * the code here mostly picks the kind of widget, its place and its length limit. The data page
 * keeps pointers to the parts that depend on the person type and updates them in showState(),
 * which has to run again when the form's state changes. The other two pages are built once by free
 * functions and returned without a parent, for the caller to own.
 */
#include "customers/ui/customerpages.h"

#include "common/tabela.h"
#include "customers/customerregistrationpresenter.h"
#include "lookups/lookupmodule.h"
#include "widgets/lookupcombo.h"
#include "widgets/rowfields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fv::customers::ui {

namespace {

// Each text serves as caption and as value alike, so changing a spelling here also changes the
// value given to the combo box.
const QStringList kStreetTypes = {
    "ACESSO",   "AEROPORTO", "ALAMEDA", "ATALHO",   "AVENIDA",  "BECO",     "BOULEVARD",  "CAMINHO", "CHACARA",
    "CONJUNTO", "CAMPO",     "CORREDOR", "ENTRONCAM", "ESPLANADA", "ESTIVA", "ESTACAO",    "ESTRADA", "FAZENDA",
    "FERROVIA", "GALERIA",   "JARDIM",  "LADEIRA",  "LAGO",     "LAGOA",    "LARGE",      "MORRO",   "PARQUE",
    "PASSAGEM", "PRACA",     "PRAIA",   "PORTO",    "PASSEIO",  "RODOVIA",  "RUA",        "RUELA",   "RIO",
    "SITIO",    "SUP QUADRA", "TRAVESSA", "VALE",   "VIADUTO",  "VIELA",    "VIA",        "VILA",    "ZONA",
};

// Makes caption and value pairs with equal halves, such as "RUA" into {"RUA", "RUA"}, the shape
// RowFields::items() takes. The order of the texts is kept.
QList<std::pair<QString, QString>> sameTexts(const QStringList &texts)
{
    QList<std::pair<QString, QString>> items;
    for (const QString &text : texts)
        items.append({text, text});
    return items;
}

QLineEdit *textField(widgets::RowFields &fields, const CustomerRegistrationPresenter &form, const QString &column)
{
    QLineEdit *edit = fields.text(column);
    // A width of zero or less leaves the edit's own limit in place; passing zero on would let
    // nothing be typed.
    if (const int width = form.maxLength(column); width > 0)
            edit->setMaxLength(width);
    return edit;
}

// Keeps a field out of the Tab order and away from mouse focus. The read-only step applies to line
// edits alone; another kind of widget just loses its focus. The same widget is returned so that
// the call can sit inside addField().
QWidget *readOnly(QWidget *field)
{
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    return field;
}

} // namespace

// A pair takes two grid columns, so pair 1 has its caption in column 2 and its field in column 3.
// The span counts pairs and must be at least 1: pair 0 with span 3 puts the field over 3 * 2 - 1 =
// 5 columns, 1 to 5. The label is returned for callers that change the caption later.
QLabel *addField(QGridLayout *grid, int row, int pair, const QString &caption, QWidget *field, int span)
{
    auto *label = new QLabel(caption);
    label->setBuddy(field);
    grid->addWidget(label, row, pair * 2, Qt::AlignRight);
    grid->addWidget(field, row, pair * 2 + 1, 1, span * 2 - 1);
    return label;
}

// Lays the fields out first and fills in what depends on the person type last, through
// showState(). The form and the RowFields are kept by reference and must outlive the page's use of
// them.
CustomerDataPage::CustomerDataPage(CustomerRegistrationPresenter &form, widgets::RowFields &fields,
                                   lookups::LookupModule &lookups, QWidget *parent)
    : QWidget(parent), m_form(form), m_fields(fields)
{
    auto text = [&](const QString &column) { return textField(fields, form, column); };
    // Has no parent yet; the widgets put in it get theirs when the page's own layout takes it in
    // below.
    auto *grid = new QGridLayout;
    QLineEdit *codigo = text(QStringLiteral("codigo"));
    codigo->setObjectName(QStringLiteral("EdtCodigo"));
    addField(grid, 0, 0, QStringLiteral("Código"), codigo);
    m_personType = fields.items(QStringLiteral("TipoPessoa"), {{"Física", "F"}, {"Juridica", "J"}});
    m_personType->setObjectName(QStringLiteral("CmbTipoPessoa"));
    addField(grid, 0, 1, QStringLiteral("Tipo Pessoa"), m_personType);
    m_clienteFlag = fields.check(QStringLiteral("cliente"), QStringLiteral("Cliente"), "True", "False");
    m_clienteFlag->setEnabled(false); // shown, never changed here
    // Columns 4 and 5 are the third caption and field pair. A check box carries its own caption,
    // so two fit there without addField().
    grid->addWidget(m_clienteFlag, 0, 4);
    grid->addWidget(fields.check(QStringLiteral("ativo"), QStringLiteral("Ativo"), "True", "False"), 0, 5);

    m_document = text(QStringLiteral("cnpj"));
    m_document->setObjectName(QStringLiteral("EdtCNPJ"));
    // Measured in the field's font, so the width follows the font size, with 12 pixels added to
    // the text.
    m_document->setMinimumWidth(m_document->fontMetrics().horizontalAdvance(QStringLiteral("00.000.000/0000-000")) + 12);
    // This caption and the four after it start empty, because their wording depends on the person
    // type; showState() writes it.
    m_documentCaption = addField(grid, 1, 0, QString(), m_document);
    m_cgfCaption = addField(grid, 1, 1, QString(), text(QStringLiteral("cgf")));
    m_imCaption = addField(grid, 1, 2, QString(), text(QStringLiteral("im")));
    m_nomeCaption = addField(grid, 2, 0, QString(), text(QStringLiteral("nome")), 3);
    m_apelidoCaption = addField(grid, 3, 0, QString(), text(QStringLiteral("apelido")), 3);

    auto *address = new QGroupBox(QStringLiteral("Endereço de Faturamento"));
    address->setObjectName(QStringLiteral("GrEndereco"));
    auto *lines = new QGridLayout(address);
    QLineEdit *cep = text(QStringLiteral("cep"));
    // The digits are optional and the hyphen is fixed, so typing 01310100 gives the text
    // "01310-100". With nothing typed, text() is "-" and not empty. The mask also sets the field's
    // maximum length in place of the one from textField().
    cep->setInputMask(QStringLiteral("00000-000;_"));
    addField(lines, 0, 0, QStringLiteral("CEP"), cep);
    addField(lines, 0, 1, QStringLiteral("Tipo Logradouro"), fields.items(QStringLiteral("tipologr"), sameTexts(kStreetTypes), true));
    addField(lines, 1, 0, QStringLiteral("Logradouro"), text(QStringLiteral("logradouro")), 2);
    addField(lines, 1, 2, QStringLiteral("Número"), text(QStringLiteral("logrnumero")));
    addField(lines, 2, 0, QStringLiteral("Endereço"), readOnly(text(QStringLiteral("endereco"))), 2);
    addField(lines, 2, 2, QStringLiteral("Complemento"), text(QStringLiteral("logrcomplemento")));
    addField(lines, 3, 0, QStringLiteral("Fone"), text(QStringLiteral("fone1")));
    addField(lines, 3, 1, QStringLiteral("Fone2"), text(QStringLiteral("fone2")));
    addField(lines, 3, 2, QStringLiteral("CEL"), text(QStringLiteral("cel")));
    addField(lines, 4, 0, QStringLiteral("Fax"), text(QStringLiteral("fax")));
    addField(lines, 4, 1, QStringLiteral("Bairro"), text(QStringLiteral("bairro")), 2);
    // The table is opened before its model is handed to the combo box; otherPage() keeps the same
    // order.
    lookups.open(Tabela::_MUNICIPIOS);
    widgets::LookupCombo *city = fields.lookup(QStringLiteral("municipio"), lookups.model(Tabela::_MUNICIPIOS));
    city->setObjectName(QStringLiteral("CmbLkCidade"));
    addField(lines, 5, 0, QStringLiteral("Cidade"), city, 2);
    addField(lines, 5, 2, QStringLiteral("UF"), readOnly(fields.label(QStringLiteral("uf"))));
    // The label shows the form's "municipio" value, not a column of its own name, so it follows
    // the chosen city. The function holds the form by reference and runs later, so the form must
    // still exist then.
    addField(lines, 6, 2, QStringLiteral("IBGE"), readOnly(fields.label(QStringLiteral("IBGE"), [&form] {
                 return form.value(QStringLiteral("municipio"));
             })));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(address);
    layout->addStretch();
    // Comes last because it writes to the captions, the document field and the person type box
    // created above.
    showState();
}

// Runs at construction and again whenever the window handles a state change, so it must be
// harmless to repeat while the user is typing.
void CustomerDataPage::showState()
{
    const PersonTypeForm type = m_form.personType();
    // Only a changed mask touches the document field; resetting it on each call would replace
    // half-typed text with the form's value. The mask goes in before the text, so that the value
    // is laid out by the new mask. If the first mask is empty it equals the initial m_mask and the
    // field stays unmasked.
    if (type.documentMask != m_mask) {
        m_mask = type.documentMask;
        m_document->setInputMask(m_mask);
        m_document->setText(m_form.value(QStringLiteral("cnpj")).toString());
        // The text came from the form, so it must not count as a user's edit.
        m_document->setModified(false);
    }
    m_documentCaption->setText(type.documento);
    m_cgfCaption->setText(type.cgf);
    m_imCaption->setText(type.im);
    m_nomeCaption->setText(type.nome);
    m_apelidoCaption->setText(type.apelido);
    // The cast is unchecked: it holds as long as the constructor makes this widget with
    // RowFields::check().
    static_cast<QCheckBox *>(m_clienteFlag)->setText(type.cliente);
    const CustomerEnabling on = m_form.enabling();
    m_personType->setEnabled(on.tipoPessoa);
    // Read-only rather than disabled, so the code can still be selected and copied. The cast
    // result is used directly, which relies on "codigo" being the line edit made in the
    // constructor.
    qobject_cast<QLineEdit *>(m_fields.field(QStringLiteral("codigo")))->setReadOnly(!on.codigo);
}

// Builds both address boxes with one loop; a column name is the box's prefix plus a shared ending,
// so "cob" and "cidade" give "cobcidade". The page has no parent until the caller adds it
// somewhere.
QWidget *addressesPage(CustomerRegistrationPresenter &form, widgets::RowFields &fields)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    struct Address {
        const char *title, *prefix;
    };
    for (const Address address : {Address{"Dados para Cobrança", "cob"}, Address{"Endereço de Entrega", "ent"}}) {
        auto *box = new QGroupBox(QString::fromUtf8(address.title));
        auto *grid = new QGridLayout(box);
        const QString prefix = QString::fromLatin1(address.prefix);
        auto text = [&](const char *column) { return textField(fields, form, prefix + QLatin1String(column)); };
        // Restarts for each box. The "cob" box uses row 0 for name and CNPJ and ends on row 3; the
        // "ent" box skips that row and ends on row 2.
        int row = 0;
        if (prefix == u"cob") {
            addField(grid, row, 0, QStringLiteral("Nome"), text("nome"), 2);
            addField(grid, row++, 2, QStringLiteral("CNPJ"), text("cgc"));
        }
        addField(grid, row, 0, QStringLiteral("Tipo Logradouro"), text("tipologr"));
        addField(grid, row, 1, QStringLiteral("Logradouro"), text("logradouro"));
        addField(grid, row++, 2, QStringLiteral("Número"), text("logrnumero"));
        addField(grid, row, 0, QStringLiteral("Complemento"), text("logrcomplemento"));
        addField(grid, row, 1, QStringLiteral("Bairro"), text("bairro"));
        addField(grid, row++, 2, QStringLiteral("CEP"), text("cep"));
        addField(grid, row, 0, QStringLiteral("Cidade"), text("cidade"), 2);
        addField(grid, row, 2, QStringLiteral("UF"), text("uf"));
        // Gives the box the page as its parent, so the search for child widgets below finds its
        // fields. A field added after that search would stay enabled.
        layout->addWidget(box);
    }
    auto *copy = new QPushButton(QStringLiteral("Copiar do Faturamento"));
    layout->addWidget(copy, 0, Qt::AlignLeft);
    layout->addStretch();
    // Collection and delivery addresses are the company's to keep: shown only.
    for (QWidget *child : page->findChildren<QWidget *>())
        if (!qobject_cast<QGroupBox *>(child) && !qobject_cast<QLabel *>(child))
            child->setEnabled(false);
    return page;
}

QWidget *otherPage(CustomerRegistrationPresenter &form, widgets::RowFields &fields, lookups::LookupModule &lookups)
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout;
    lookups.open(Tabela::_ROTAS);
    lookups.open(Tabela::_GRUPOCLIFOR);
    addField(grid, 0, 0, QStringLiteral("Rota"), fields.lookup(QStringLiteral("itinerario"), lookups.model(Tabela::_ROTAS)));
    addField(grid, 1, 0, QStringLiteral("Grupo"), fields.lookup(QStringLiteral("grupo"), lookups.model(Tabela::_GRUPOCLIFOR)));

    auto *fiscal = new QGroupBox(QStringLiteral("Parâmetros Fiscais - Faturamento"));
    auto *flags = new QGridLayout(fiscal);
    // Column name first, caption second. The captions hold accented letters and are read as UTF-8;
    // the column names are plain ASCII.
    const std::pair<const char *, const char *> checks[] = {{"SuspensaoIPI", "Suspensão IPI"},
                                                            {"IsencaoPisCofins", "Isenção PIS/COFINS"},
                                                            {"ReterISS", "Reter ISSQN"},
                                                            {"CPSimplesNacional", "Optante pelo Simples"}};
    int row = 0;
    // The checked and unchecked values are "Sim" and "Não" here, unlike the "True" and "False" of
    // the data page's check boxes. Four checks leave row at 4, which is where the SUFRAMA field
    // goes.
    for (const auto &[column, caption] : checks)
        flags->addWidget(fields.check(QString::fromLatin1(column), QString::fromUtf8(caption), QStringLiteral("Sim"),
                                      QStringLiteral("Não")),
                         row++, 0);
    addField(flags, row, 0, QStringLiteral("Código SUFRAMA"), textField(fields, form, QStringLiteral("CliSuframa")));
    addField(grid, 2, 0, QStringLiteral("e-mail"), textField(fields, form, QStringLiteral("email")));
    addField(grid, 3, 0, QStringLiteral("Site"), textField(fields, form, QStringLiteral("www")));

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(fiscal);
    // Each pair is a caption and its code, so "Contribuinte" stands for "R" and not for its first
    // letter.
    bottom->addWidget(fields.choice(QStringLiteral("tp_cliente"), QStringLiteral("Tipo Cliente"),
                                    {{"Não Contribuinte", "C"}, {"Contribuinte", "R"}, {"Indústria", "I"}, {"Outros", "O"}}));
    layout->addLayout(bottom);
    layout->addStretch();
    return page;
}

} // namespace fv::customers::ui
