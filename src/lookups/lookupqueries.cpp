#include "lookups/lookupqueries.h"

namespace fv::lookups {

namespace {
using B = LookupBinding;
using T = Tabela;
} // namespace

// The statements keep the text the server's screens use; the lines of a
// statement are joined with "\n".
const QList<LookupQuery> &lookupQueries()
{
    // clang-format off
    static const QList<LookupQuery> queries = {
        {u"QLKEmpresas", {T::_EMPRESAS}, B::Company, u"Filial", u"Empresa",
         u"select Filial, Empresa, Apelido from Empresas where Codigo = :codigo"},
        {u"QLKFilial", {T::_FILIAL}, B::CompanyBranch, u"filial", u"Empresa",
         u"SELECT e.Codigo, e.Empresa, e.apelido, e.filial, e.Endereco, e.Numero, e.Complemento, e.Bairro, "
         u"e.Cidade, e.UF, e.Tel, e.Fax, e.cnpj, e.cgf, e.IM, e.site, e.email, e.cep \n"
         u"FROM empresas AS e \n"
         u"where Codigo = :codigo and Filial = :Filial"},
        {u"QLkUF", {T::_UF}, B::None, u"UF", u"Nome",
         u"SELECT * FROM uf order by uf"},
        {u"QLKCidadePorUF", {T::_MUNICIPIO}, B::Parameter, u"IBGE", u"Nome",
         u"SELECT UF, Nome, IBGE, Pais \n"
         u"FROM Municipios \n"
         u"where UF = :UF\n"
         u"order by Nome"},
        {u"QLKTipoFrete", {T::_TIPOFRETE}, B::None, u"ID_TipoFrete", u"Descricao",
         u"SELECT * FROM tipofrete ORDER BY ID_TipoFrete"},
        {u"QLkTipoOperacao", {T::_TIPOMOV}, B::None, u"Codigo", u"Descricao",
         u"SELECT Codigo, Descricao FROM tipooperacao "},
        {u"QLkObs", {T::_OBS}, B::None, u"Codigo", u"Descricao",
         u"select * from observacoes order by descricao"},
        {u"QLkLocais", {T::_LOCAIS}, B::None, u"codigo", u"Descricao",
         u"select * from locais"},
        {u"QLKSegmento", {T::_SEGMENTO}, B::None, u"ID_Segmento", u"Segmento",
         u"SELECT * FROM segmento ORDER BY Segmento"},
        {u"QLKTipoLcto", {T::_TIPOLCTO}, B::None, u"ID_TipoLancamento", u"Descricao",
         u"SELECT * FROM tipolancamento ORDER BY Seq"},
        {u"QlkSerie", {T::_SERIE}, B::None, u"serie", u"Descricao",
         u"SELECT * FROM serie \n"
         u"order by filial, serie"},
        {u"QLKSitiuacaoLctoNFe", {T::_SITUACAOLCTONFE}, B::None, u"ID_Situacao", u"Situacao",
         u"SELECT ID_Situacao, Situacao FROM SituacaoLancamento where SituacaoNFe = 'Sim' ORDER BY Seq"},
        {u"QLKSitiuacaoLctoPED", {T::_SITUACAOLCTOPED}, B::None, u"ID_Situacao", u"Situacao",
         u"SELECT ID_Situacao, Situacao FROM SituacaoLancamento where SituacaoPed = 'Sim' ORDER BY Seq"},
        {u"QLKAmbiente", {T::_AMBIENTE}, B::None, u"Codigo", u"Descricao",
         u"SELECT * FROM nfetipoambiente"},
        {u"QLKFinalidade", {T::_FINALIDADE}, B::None, u"Codigo", u"Descricao",
         u"SELECT * FROM Nfefinalidade"},
        {u"QLKIndPresenca", {T::_INDPRESENCIAL}, B::None, u"Codigo", u"Descricao",
         u"select * from nfeindpresenca"},
        {u"QLKTipoEmissao", {T::_TPEMISSAO}, B::None, u"Codigo", u"Descricao",
         u"SELECT * FROM nfetipoemissao"},
        {u"QLKNaturezaReceita", {T::_NATRECEITA}, B::None, u"Codigo", u"Descricao",
         u"SELECT ID, Codigo, Descricao  FROM CodigoNaturezaReceita"},
        {u"QLKNFeItemListaServico", {T::_ITEMLISTASERVICO}, B::None, u"Codigo", u"Descricao",
         u"select * from nfseitemservico"},
        {u"QLKClasse", {T::_CLASSE}, B::None, u"codigo", u"descricao",
         u"Select * from classe order by descricao"},
        {u"QLkFabricante", {T::_FABRICANTE}, B::None, u"codigo", u"descricao",
         u"Select codigo, descricao from fabricante order by descricao"},
        {u"QLKGrupoSub", {T::_GRUPOSUBGRUPO}, B::None, u"gruposubgrupo", u"descricao",
         u"select codigo, subgrupo, descricao, ID_grupo, id_parent, concat(codigo,subgrupo) as gruposubgrupo\n"
         u"from gruposubgrupo order by descricao"},
        {u"QLkGrupoFiscal", {T::_GRUPOSFISCAIS}, B::None, u"codigo", u"descricao",
         u"Select  * from gruposfiscais order by descricao"},
        {u"QLkCategoria", {T::_CATEGORIA}, B::None, u"categoria", u"descricao",
         u"Select  categoria, descricao from categorias order by descricao"},
        {u"QLKUn", {T::_UNIDADE}, B::None, u"codigo", u"descricao",
         u"Select codigo,  descricao from unidade order by descricao"},
        {u"QLkGenero", {T::_GENERO}, B::None, u"Genero", u"Descricao",
         u"Select  * from generosprodprim order by Genero"},
        {u"QLKCores", {T::_CORES}, B::None, u"codigo", u"DESCRICAO",
         u"SELECT * FROM CORES ORDER BY DESCRICAO"},
        {u"QLKTamanhos", {T::_TAMANHOS}, B::None, u"codigo", u"DESCRICAO",
         u"SELECT * FROM TAMANHOS ORDER BY DESCRICAO"},
        {u"QLKTecidos", {T::_TECIDOS}, B::None, u"codigo", u"DESCRICAO",
         u"SELECT * FROM TECIDOS ORDER BY DESCRICAO"},
        {u"QLkColecao", {T::_COLECAO}, B::None, u"codigo", u"DESCRICAO",
         u"SELECT * FROM COLECOES ORDER BY DESCRICAO"},
        {u"QlkClassFiscal", {T::_CLASSFISCAL}, B::None, u"codigo", u"descricao",
         u"select * from classfiscal order by descricao"},
        // Brand, model and customer group read the same table, each through its own query.
        {u"QLKMarca", {T::_MARCA}, B::None, u"codigo", u"descricao",
         u"Select  codigo, descricao from grupoclifor order by descricao"},
        {u"QLKModelo", {T::_MODELO}, B::None, u"codigo", u"descricao",
         u"Select  codigo, descricao from grupoclifor order by descricao"},
        {u"QLKGrupo", {T::_GRUPOCLIFOR}, B::None, u"codigo", u"descricao",
         u"Select  codigo, descricao from grupoclifor order by descricao"},
        {u"QLkDefBC", {T::_DEF_BC}, B::None, u"Codigo", u"Descricao",
         u"select * from basereduz order by descricao"},
        {u"QLkDefPisCofins", {T::_DEF_PISCOFINS}, B::None, u"Codigo", u"Descricao",
         u"SELECT * FROM basepiscofins"},
        {u"QLKRota", {T::_ROTAS}, B::None, u"codigo", u"descricao",
         u"Select codigo, descricao from rota order by descricao"},
        {u"QLKVendedor", {T::_VENDEDOR}, B::None, u"codigo", u"nome",
         u"Select codigo, nome, Comissao, Desconto from vendedor where Ativo = 'Sim' order by nome"},
        {u"QLKFPagto", {T::_FPAGTO}, B::None, u"Codigo", u"Descricao",
         u"Select * from formapagto order by descricao "},
        {u"QLkcondicaoPagto", {T::_CPAGTO}, B::None, u"Codigo", u"Descricao",
         u"Select  * from condicaopagto order by descricao"},
        {u"QLkCidade", {T::_MUNICIPIOS}, B::None, u"IBGE", u"Nome",
         u"SELECT UF, Nome, IBGE, Pais \n"
         u"FROM Municipios \n"
         u"order by Nome"},
        {u"QLKTabela", {T::_TABELA}, B::None, u"Codigo", u"Descricao",
         u"Select * from tabelaprecos order by descricao "},
        {u"QLkPlanoContas_F", {T::_PLANOCONTAS_F, T::_PCONTAS_F}, B::None, u"Codigo", u"Nome",
         u"SELECT Codigo, Nome FROM `con` where codigo like '201010101%' \n"
         u"order by Nome "},
        {u"QLkPlanoContas_C", {T::_PLANOCONTAS_C, T::_PCONTAS_C}, B::None, u"Codigo", u"Nome",
         u"SELECT Codigo, Nome FROM con where codigo like '101030101%' \n"
         u"order by Nome "},
        {u"QlkTipoCliente", {T::_TIPOCLI}, B::None, u"Codigo", u"Descricao",
         u"SELECT * FROM tipocliente"},
        {u"QLKCodTrib", {T::_CSTICMS}, B::None, u"codigo", u"descricao",
         u"Select * from codigotributario order by codigo"},
        {u"QlkCSTIPI", {T::_CSTIPI}, B::None, u"CSTIPI", u"Descricao",
         u"select * from codigotributarioIPI order by cstipi"},
        {u"QlkCSTIPI_ES", {T::_CSTIPI_ES}, B::Parameter, u"CSTIPI", u"Descricao",
         u"select * from codigotributarioIPI where tipo_e_s = :Tipo order by cstipi"},
        {u"QlkCST_ISS", {T::_CSTISS}, B::None, u"CST_ISS", u"Descricao",
         u"select * from codigotributarioISS order by cst_ISS"},
        {u"QLKCFOP", {T::_CFOP}, B::None, u"Codigo", u"Descricao",
         u"select * from CFOP order by Codigo"},
        {u"QLKOrigem", {T::_CSTORIGEM}, B::None, u"Codigo", u"Descricao",
         u"SELECT * FROM CodigoTributarioOrigem"},
        {u"QLKPis", {T::_CSTPIS}, B::None, u"Codigo", u"Descricao",
         u"Select * from CodigoTributarioPISCOFINS order by Codigo"},
        {u"QLKPIS_ES", {T::_CSTPIS_ES}, B::Parameter, u"Codigo", u"Descricao",
         u"SELECT * FROM `codigotributariopiscofins` where Tipo_E_S = :Tipo or CSTPIS = '99';"},
        {u"QLKContas", {T::_CONTAS}, B::Parameter, u"codigo", u"descricao",
         u"SELECT * FROM Contas where tpConta = :tpConta"},
        {u"QLookUpBanco", {T::_BANCO}, B::None, u"codigo", u"nome",
         u"SELECT * FROM bancos ORDER BY codigo"},
        {u"QLKHistorico", {T::_HISTORICO}, B::None, u"codigo", u"descricao",
         u"Select codigo, descricao from historico order by descricao"},
        {u"QLkTipoConta", {T::_TIPOCONTA}, B::None, u"tpconta", u"descricao",
         u"SELECT * FROM tipoconta ORDER BY tpconta"},
        {u"QLkPContas", {T::_CCUSTO}, B::None, u"ccusto", u"DescConta",
         u"select cc.*, concat_ws('-', ccusto, descricao) as DescConta from ccustos cc order by ccusto"},
        {u"QLkUA", {T::_UA}, B::None, u"conta", u"DescCCusto",
         u"Select ua.*, concat_ws('-', conta, descricao) as DescCCusto from ua order by conta"},
        {u"QlkPortador", {T::_PORTADOR}, B::None, u"Codigo", u"Descricao",
         u"SELECT * FROM portador ORDER BY DESCRICAO"},
        {u"QLKSituacaoParcela", {T::_TIPOPARCELA}, B::None, u"codigo", u"descricao",
         u"select * from situacoes where SituacaoF = 'True' "},
        {u"QLKTipoParcela", {T::_SITUACAOPARCELA}, B::None, u"codigo", u"descricao",
         u"select * from situacoes where SituacaoF = 'False' order by codigo"},
        {u"QLKMotoristas", {T::_MOTORISTAS}, B::None, u"ID_Motoristas", u"MotoristaNome",
         u"SELECT\n"
         u"m.ID_Motoristas,\n"
         u"m.MotoristaNome,\n"
         u"m.MotoristaApelido\n"
         u"FROM\n"
         u"motoristas AS m\n"
         u"ORDER BY\n"
         u"m.MotoristaNome ASC"},
        {u"QLKVeiculos", {T::_VEICULOS}, B::None, u"ID_Veiculo", u"Veic_Placa",
         u"SELECT\n"
         u"v.ID_Veiculo,\n"
         u"v.Veic_Placa,\n"
         u"v.Veic_Marca,\n"
         u"v.Veic_Modelo\n"
         u"from veiculos v \n"
         u"ORDER BY v.Veic_Placa"},
        {u"QLKCorretor", {T::_CORRETOR}, B::None, u"Corretor", u"Nome",
         u"SELECT Corretor, Nome FROM Corretores order by Nome"},
        {u"QlkExecutor", {T::_EXECUTORES}, B::None, u"Executor", u"Nome",
         u"SELECT Executor, Nome FROM executores ORDER BY Nome"},
        {u"QLkRequerente", {T::_REQUERENTES}, B::None, u"Codigo", u"Descricao",
         u"SELECT Codigo, Descricao FROM Requerentes ORDER BY Descricao"},
        {u"QLKOcorrencia", {T::_OCORR}, B::None, u"ID_Ocorr", u"Descricao",
         u"SELECT * FROM TipoOcorrencia "},
        // Opened by name only: every seller, and the tax codes of services.
        {u"QLKVendedorFULL", {}, B::None, u"codigo", u"nome",
         u"Select codigo, nome, Comissao, Desconto from vendedor where Ativo = 'Sim' order by nome"},
        {u"QLKCodTribServ", {}, B::None, u"codigo", u"descricao",
         u"Select codigo, descricao from codigotributario order by codigo"},
    };
    // clang-format on
    return queries;
}

} // namespace fv::lookups
