#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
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

namespace fv::customers {

// A statement with every typed value bound, never spliced into the text.
struct BoundStatement {
    QString sql;
    QVariantList params;
};

// Runs a search into the screen's model; false when the database refused it
// (the error is shown and the model left empty).
bool runSearch(presentation::QueryModel &model, store::Database &db, const BoundStatement &statement,
               MessageService &messages);

// The five "Campos da Pesquisa" of the customer list: which columns the
// context search looks in (the code always).
struct ContextFields {
    bool cnpj = true;
    bool cgf = true;
    bool nome = true;
    bool apelido = true;
    bool cidade = true;
    bool all() const { return cnpj && cgf && nome && apelido && cidade; }
    bool operator==(const ContextFields &) const = default;
};

// The context edit's hint for the chosen fields ("Digite parte do Codigo, ...").
QString contextHint(const ContextFields &fields);

// Two columns of the customer list's grid that cp may lack (its columns come
// from the server's dictionary): read when cp has them, blank otherwise, so
// the grid always has them.
struct ListOptionalColumns {
    bool obrigacaoAdm = false;          // cp.obrigacaoadm, "OAdm"
    bool exibirJurosSugestivos = false; // cp.ExibirJurosSugestivos, "Cobrar Juros"
};
ListOptionalColumns listOptionalColumns(store::Database &db);

// Enter in the customer list's context edit: the code and the chosen fields,
// concatenated, contain the typed text (an apostrophe, "%" or "_" literally).
// With `indexed` (the customer search index is ready) and every field on, the
// index narrows the rows first; the rows found are the same.
BoundStatement listContextSearch(const ContextFields &fields, const QString &text, bool indexed = false,
                                 const ListOptionalColumns &optional = {});

enum class TipoCadastro { Clientes, Fornecedores, Todos };
enum class SituacaoFinanceira { ApenasEmAtraso, Todos };
enum class TipoPessoa { Juridica, Fisica, Outros, Todos };
enum class SituacaoTributaria { ConsFinal, Revenda, Industria, Todos };
enum class TipoCliente { Cliente, Agregado, Todos };
enum class Situacao { Ativo, Inativo, Todos };

// Which radio groups "Tipo Cadastro" leaves enabled.
struct FilterGroupsEnabled {
    bool situacaoFinanceira = true;
    bool tipoPessoa = true;
    bool situacaoTributaria = true;
    bool tipoCliente = true;
    bool situacao = true;
};
FilterGroupsEnabled enabledGroups(TipoCadastro tipo);

// "Opções e Filtros da Pesquisa". Lists hold the chosen codes.
struct CustomerFilter {
    bool grupoOn = false, ufOn = false, cidadeOn = false, rotaOn = false, vendedorOn = false;
    QStringList grupos, ufs, cidades, rotas, vendedores;
    bool dataInicialOn = false, dataFinalOn = false;
    QDate dataInicial, dataFinal;
    TipoCadastro tipoCadastro = TipoCadastro::Clientes;
    SituacaoFinanceira situacaoFinanceira = SituacaoFinanceira::Todos;
    TipoPessoa tipoPessoa = TipoPessoa::Outros;
    SituacaoTributaria situacaoTributaria = SituacaoTributaria::Todos;
    TipoCliente tipoCliente = TipoCliente::Todos;
    Situacao situacao = Situacao::Todos;
    bool operator==(const CustomerFilter &) const = default;
};

// The overdue search's conditions on columns the local order tables may not
// have (they come from the server's dictionary); one that is absent is left out.
struct OverdueColumns {
    bool atualizaFinanceiro = true; // movim.atualiza_financeiro
    bool dataPagamento = true;      // movimdupls.dataPagamento
};

// F5 / "Pesquisar" once the checks passed: one bound value per chosen item.
BoundStatement listFilterSearch(const CustomerFilter &filter, const OverdueColumns &columns = {},
                                const ListOptionalColumns &optional = {});

// The cities of the chosen states, for the "Cidade" list.
BoundStatement citiesOf(const QStringList &ufs);

// The search dialog's context page.
BoundStatement dialogContextSearch(const QString &text, bool onlyActive, bool indexed = false);

// The search dialog's field page ("Tipo de Pesquisa", "Procurar em").
enum class SearchType { Codigo, Nome, Apelido, Cidade, Uf, Vendedor, Cnpj, Cgf, Rota, Grupo, ExibirTodos };
enum class SearchIn { Inicio, Meio, Fim };
QString searchTypeText(SearchType type); // the drop-down's item ("Nome", "Exibir Todos...")
QString searchCaption(SearchType type);  // "[F4] - Pesquisar por: NOME/RAZÃO SOCIAL"
BoundStatement dialogFieldSearch(SearchType type, SearchIn in, const QString &text, bool onlyActive);

} // namespace fv::customers
