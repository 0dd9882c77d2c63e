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
        {u"QLKUF", {T::_UF}, B::None, u"UF", u"Nome",
         u"SELECT * FROM uf order by uf"},
        {u"QLKMunicipio", {T::_MUNICIPIO}, B::Parameter, u"IBGE", u"Nome",
         u"SELECT UF, Nome, IBGE, Pais \n"
         u"FROM Municipios \n"
         u"where UF = :UF\n"
         u"order by Nome"},
        {u"QLKTipoFrete", {T::_TIPOFRETE}, B::None, u"ID_TipoFrete", u"Descricao",
         u"SELECT * FROM tipofrete ORDER BY ID_TipoFrete"},
        {u"QLKTipoMov", {T::_TIPOMOV}, B::None, u"Codigo", u"Descricao",
         u"SELECT Codigo, Descricao FROM tipooperacao "},
        {u"QLKObs", {T::_OBS}, B::None, u"Codigo", u"Descricao",
         u"select * from observacoes order by descricao"},
        {u"QLKLocais", {T::_LOCAIS}, B::None, u"codigo", u"Descricao",
         u"select * from locais"},
        {u"QLKSegmento", {T::_SEGMENTO}, B::None, u"ID_Segmento", u"Segmento",
         u"SELECT * FROM segmento ORDER BY Segmento"},
        {u"QLKTipoLcto", {T::_TIPOLCTO}, B::None, u"ID_TipoLancamento", u"Descricao",
         u"SELECT * FROM tipolancamento ORDER BY Seq"},
        {u"QLKSerie", {T::_SERIE}, B::None, u"serie", u"Descricao",
         u"SELECT * FROM serie \n"
         u"order by filial, serie"},
        {u"QLKSituacaoLctoNFe", {T::_SITUACAOLCTONFE}, B::None, u"ID_Situacao", u"Situacao",
         u"SELECT ID_Situacao, Situacao FROM SituacaoLancamento where SituacaoNFe = 'Sim' ORDER BY Seq"},
        {u"QLKSituacaoLctoPed", {T::_SITUACAOLCTOPED}, B::None, u"ID_Situacao", u"Situacao",
         u"SELECT ID_Situacao, Situacao FROM SituacaoLancamento where SituacaoPed = 'Sim' ORDER BY Seq"},
        {u"QLKAmbiente", {T::_AMBIENTE}, B::None, u"Codigo", u"Descricao",
         u"SELECT * FROM nfetipoambiente"},
        {u"QLKFinalidade", {T::_FINALIDADE}, B::None, u"Codigo", u"Descricao",
         u"SELECT * FROM Nfefinalidade"},
        {u"QLKIndPresencial", {T::_INDPRESENCIAL}, B::None, u"Codigo", u"Descricao",
         u"select * from nfeindpresenca"},
        {u"QLKTpEmissao", {T::_TPEMISSAO}, B::None, u"Codigo", u"Descricao",
         u"SELECT * FROM nfetipoemissao"},
        {u"QLKNatReceita", {T::_NATRECEITA}, B::None, u"Codigo", u"Descricao",
         u"SELECT ID, Codigo, Descricao  FROM CodigoNaturezaReceita"},
        {u"QLKItemListaServico", {T::_ITEMLISTASERVICO}, B::None, u"Codigo", u"Descricao",
         u"select * from nfseitemservico"},
        {u"QLKClasse", {T::_CLASSE}, B::None, u"codigo", u"descricao",
         u"Select * from classe order by descricao"},
        {u"QLKFabricante", {T::_FABRICANTE}, B::None, u"codigo", u"descricao",
         u"Select codigo, descricao from fabricante order by descricao"},
        {u"QLKGrupoSubgrupo", {T::_GRUPOSUBGRUPO}, B::None, u"gruposubgrupo", u"descricao",
         u"select codigo, subgrupo, descricao, ID_grupo, id_parent, concat(codigo,subgrupo) as gruposubgrupo\n"
         u"from gruposubgrupo order by descricao"},
        {u"QLKGruposFiscais", {T::_GRUPOSFISCAIS}, B::None, u"codigo", u"descricao",
         u"Select  * from gruposfiscais order by descricao"},
        {u"QLKCategoria", {T::_CATEGORIA}, B::None, u"categoria", u"descricao",
         u"Select  categoria, descricao from categorias order by descricao"},
        {u"QLKUnidade", {T::_UNIDADE}, B::None, u"codigo", u"descricao",
         u"Select codigo,  descricao from unidade order by descricao"},
        {u"QLKGenero", {T::_GENERO}, B::None, u"Genero", u"Descricao",
         u"Select  * from generosprodprim order by Genero"},
        {u"QLKCores", {T::_CORES}, B::None, u"codigo", u"DESCRICAO",
         u"SELECT * FROM CORES ORDER BY DESCRICAO"},
        {u"QLKTamanhos", {T::_TAMANHOS}, B::None, u"codigo", u"DESCRICAO",
         u"SELECT * FROM TAMANHOS ORDER BY DESCRICAO"},
        {u"QLKTecidos", {T::_TECIDOS}, B::None, u"codigo", u"DESCRICAO",
         u"SELECT * FROM TECIDOS ORDER BY DESCRICAO"},
        {u"QLKColecao", {T::_COLECAO}, B::None, u"codigo", u"DESCRICAO",
         u"SELECT * FROM COLECOES ORDER BY DESCRICAO"},
        {u"QLKClassFiscal", {T::_CLASSFISCAL}, B::None, u"codigo", u"descricao",
         u"select * from classfiscal order by descricao"},
        // Brand, model and customer group read the same table, each through its own query.
        {u"QLKMarca", {T::_MARCA}, B::None, u"codigo", u"descricao",
         u"Select  codigo, descricao from grupoclifor order by descricao"},
        {u"QLKModelo", {T::_MODELO}, B::None, u"codigo", u"descricao",
         u"Select  codigo, descricao from grupoclifor order by descricao"},
        {u"QLKGrupoCliFor", {T::_GRUPOCLIFOR}, B::None, u"codigo", u"descricao",
         u"Select  codigo, descricao from grupoclifor order by descricao"},
        {u"QLKDefBC", {T::_DEF_BC}, B::None, u"Codigo", u"Descricao",
         u"select * from basereduz order by descricao"},
        {u"QLKDefPisCofins", {T::_DEF_PISCOFINS}, B::None, u"Codigo", u"Descricao",
         u"SELECT * FROM basepiscofins"},
        {u"QLKRotas", {T::_ROTAS}, B::None, u"codigo", u"descricao",
         u"Select codigo, descricao from rota order by descricao"},
        {u"QLKVendedor", {T::_VENDEDOR}, B::None, u"codigo", u"nome",
         u"Select codigo, nome, Comissao, Desconto from vendedor where Ativo = 'Sim' order by nome"},
        {u"QLKFPagto", {T::_FPAGTO}, B::None, u"Codigo", u"Descricao",
         u"Select * from formapagto order by descricao "},
        {u"QLKCPagto", {T::_CPAGTO}, B::None, u"Codigo", u"Descricao",
         u"Select  * from condicaopagto order by descricao"},
        {u"QLKMunicipios", {T::_MUNICIPIOS}, B::None, u"IBGE", u"Nome",
         u"SELECT UF, Nome, IBGE, Pais \n"
         u"FROM Municipios \n"
         u"order by Nome"},
        {u"QLKTabela", {T::_TABELA}, B::None, u"Codigo", u"Descricao",
         u"Select * from tabelaprecos order by descricao "},
        {u"QLKPContasF", {T::_PLANOCONTAS_F, T::_PCONTAS_F}, B::None, u"Codigo", u"Nome",
         u"SELECT Codigo, Nome FROM `con` where codigo like '201010101%' \n"
         u"order by Nome "},
        {u"QLKPContasC", {T::_PLANOCONTAS_C, T::_PCONTAS_C}, B::None, u"Codigo", u"Nome",
         u"SELECT Codigo, Nome FROM con where codigo like '101030101%' \n"
         u"order by Nome "},
        {u"QLKTipoCli", {T::_TIPOCLI}, B::None, u"Codigo", u"Descricao",
         u"SELECT * FROM tipocliente"},
        {u"QLKCSTICMS", {T::_CSTICMS}, B::None, u"codigo", u"descricao",
         u"Select * from codigotributario order by codigo"},
        {u"QLKCSTIPI", {T::_CSTIPI}, B::None, u"CSTIPI", u"Descricao",
         u"select * from codigotributarioIPI order by cstipi"},
        {u"QLKCSTIPI_ES", {T::_CSTIPI_ES}, B::Parameter, u"CSTIPI", u"Descricao",
         u"select * from codigotributarioIPI where tipo_e_s = :Tipo order by cstipi"},
        {u"QLKCSTISS", {T::_CSTISS}, B::None, u"CST_ISS", u"Descricao",
         u"select * from codigotributarioISS order by cst_ISS"},
        {u"QLKCFOP", {T::_CFOP}, B::None, u"Codigo", u"Descricao",
         u"select * from CFOP order by Codigo"},
        {u"QLKCSTOrigem", {T::_CSTORIGEM}, B::None, u"Codigo", u"Descricao",
         u"SELECT * FROM CodigoTributarioOrigem"},
        {u"QLKCSTPIS", {T::_CSTPIS}, B::None, u"Codigo", u"Descricao",
         u"Select * from CodigoTributarioPISCOFINS order by Codigo"},
        {u"QLKCSTPIS_ES", {T::_CSTPIS_ES}, B::Parameter, u"Codigo", u"Descricao",
         u"SELECT * FROM `codigotributariopiscofins` where Tipo_E_S = :Tipo or CSTPIS = '99';"},
        {u"QLKContas", {T::_CONTAS}, B::Parameter, u"codigo", u"descricao",
         u"SELECT * FROM Contas where tpConta = :tpConta"},
        {u"QLKBanco", {T::_BANCO}, B::None, u"codigo", u"nome",
         u"SELECT * FROM bancos ORDER BY codigo"},
        {u"QLKHistorico", {T::_HISTORICO}, B::None, u"codigo", u"descricao",
         u"Select codigo, descricao from historico order by descricao"},
        {u"QLKTipoConta", {T::_TIPOCONTA}, B::None, u"tpconta", u"descricao",
         u"SELECT * FROM tipoconta ORDER BY tpconta"},
        {u"QLKCCusto", {T::_CCUSTO}, B::None, u"ccusto", u"DescConta",
         u"select cc.*, concat_ws('-', ccusto, descricao) as DescConta from ccustos cc order by ccusto"},
        {u"QLKUA", {T::_UA}, B::None, u"conta", u"DescCCusto",
         u"Select ua.*, concat_ws('-', conta, descricao) as DescCCusto from ua order by conta"},
        {u"QLKPortador", {T::_PORTADOR}, B::None, u"Codigo", u"Descricao",
         u"SELECT * FROM portador ORDER BY DESCRICAO"},
        {u"QLKTipoParcela", {T::_TIPOPARCELA}, B::None, u"codigo", u"descricao",
         u"select * from situacoes where SituacaoF = 'True' "},
        {u"QLKSituacaoParcela", {T::_SITUACAOPARCELA}, B::None, u"codigo", u"descricao",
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
        {u"QLKExecutores", {T::_EXECUTORES}, B::None, u"Executor", u"Nome",
         u"SELECT Executor, Nome FROM executores ORDER BY Nome"},
        {u"QLKRequerentes", {T::_REQUERENTES}, B::None, u"Codigo", u"Descricao",
         u"SELECT Codigo, Descricao FROM Requerentes ORDER BY Descricao"},
        {u"QLKOcorr", {T::_OCORR}, B::None, u"ID_Ocorr", u"Descricao",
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
