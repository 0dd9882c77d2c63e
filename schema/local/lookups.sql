-- Lookup tables: the server holds the same tables (-- server) and the client
-- downloads them whole ("Select * from ...").

-- server
-- aTabela: _UF
CREATE TABLE uf (UF VARCHAR(2) NOT NULL PRIMARY KEY, Nome VARCHAR(40), CodigoIBGE VARCHAR(2), AliqICMSInterna DOUBLE);

-- server
-- aTabela: _MUNICIPIOS
CREATE TABLE municipios (IBGE VARCHAR(7) NOT NULL PRIMARY KEY, Nome VARCHAR(60), UF VARCHAR(2), Pais VARCHAR(4) DEFAULT '1058');

CREATE INDEX municipios_uf ON municipios (UF);

-- server
-- aTabela: _SEGMENTO
CREATE TABLE segmento (ID_Segmento VARCHAR(3) NOT NULL PRIMARY KEY, Segmento VARCHAR(40));

-- server
-- aTabela: _FABRICANTE
CREATE TABLE fabricante (codigo VARCHAR(3) NOT NULL PRIMARY KEY, descricao VARCHAR(60));

-- server
-- aTabela: _CLASSE
CREATE TABLE classe (codigo VARCHAR(3) NOT NULL PRIMARY KEY, descricao VARCHAR(40));

-- server
-- aTabela: _GRUPOSUBGRUPO
CREATE TABLE gruposubgrupo (ID_Grupo VARCHAR(6) NOT NULL PRIMARY KEY, codigo VARCHAR(3), subgrupo VARCHAR(3), descricao VARCHAR(60), id_parent VARCHAR(6));

-- server
CREATE TABLE gruposfiscais (codigo VARCHAR(3) NOT NULL PRIMARY KEY, descricao VARCHAR(60));

-- server
-- aTabela: _CATEGORIA
CREATE TABLE categorias (categoria VARCHAR(3) NOT NULL PRIMARY KEY, descricao VARCHAR(40));

-- server
-- aTabela: _UNIDADE
CREATE TABLE unidade (codigo VARCHAR(3) NOT NULL PRIMARY KEY, descricao VARCHAR(40));

-- server
-- aTabela: _CLASSFISCAL
CREATE TABLE classfiscal (codigo VARCHAR(10) NOT NULL PRIMARY KEY, descricao VARCHAR(80), NCM VARCHAR(8), IPI DOUBLE);

-- server
-- aTabela: _CFOP
CREATE TABLE cfop (Codigo VARCHAR(5) NOT NULL PRIMARY KEY, Descricao VARCHAR(120), Tipo VARCHAR(1));

-- server
-- aTabela: _CSTICMS
CREATE TABLE codigotributario (codigo VARCHAR(3) NOT NULL PRIMARY KEY, descricao VARCHAR(120), TemICM VARCHAR(3), TemICMST VARCHAR(3), TemICMReduzido VARCHAR(3), CSOSN VARCHAR(3), Cod_Situacao_Tributaria VARCHAR(3));

-- server
-- aTabela: _CSTIPI
CREATE TABLE codigotributarioipi (CSTIPI VARCHAR(2) NOT NULL, Tipo_E_S VARCHAR(1) NOT NULL, Descricao VARCHAR(120), TemIPI VARCHAR(3), PRIMARY KEY (CSTIPI, Tipo_E_S));

-- server
-- aTabela: _CSTISS
CREATE TABLE codigotributarioiss (CST_ISS VARCHAR(2) NOT NULL PRIMARY KEY, Descricao VARCHAR(120));

-- server
-- aTabela: _CSTORIGEM
CREATE TABLE codigotributarioorigem (Codigo VARCHAR(1) NOT NULL PRIMARY KEY, Descricao VARCHAR(120));

-- server
-- aTabela: _CSTPIS
CREATE TABLE codigotributariopiscofins (Codigo VARCHAR(2) NOT NULL, CSTPIS VARCHAR(2), Tipo_E_S VARCHAR(1) NOT NULL, Descricao VARCHAR(120), TemPIS VARCHAR(3), RequerNatReceita VARCHAR(3), PRIMARY KEY (Codigo, Tipo_E_S));

-- server
-- aTabela: _NATRECEITA
CREATE TABLE codigonaturezareceita (ID INT NOT NULL PRIMARY KEY, Codigo VARCHAR(10), Descricao VARCHAR(120));

-- server
-- aTabela: _DEF_BC
CREATE TABLE basereduz (Codigo VARCHAR(6) NOT NULL PRIMARY KEY, Descricao VARCHAR(60));

-- server
-- aTabela: _DEF_BC_ITENS
CREATE TABLE basereduzitem (ID INT NOT NULL PRIMARY KEY, Base VARCHAR(6), TipoLanc INT, TipoCP VARCHAR(1), uf VARCHAR(2), CodTrib VARCHAR(3), BaseReduzida DOUBLE, CFOP_Default VARCHAR(5), mva_uf DOUBLE, Obs_Default VARCHAR(3), Aliq_ICMS DOUBLE, Aliq_ICMS_Importacao DOUBLE, aliq_icm_st_uf DOUBLE, Aliq_ICMS_ST_CargaLiquida DOUBLE);

-- server
-- aTabela: _DEF_BC_ITENS_TIPO
CREATE TABLE basereduztipo (Tipo VARCHAR(3) NOT NULL PRIMARY KEY, Descricao VARCHAR(60));

-- server
-- aTabela: _DEF_PISCOFINS
CREATE TABLE basepiscofins (Codigo VARCHAR(6) NOT NULL PRIMARY KEY, Descricao VARCHAR(60));

-- server
-- aTabela: _DEF_PISCOFINS_ITENS
CREATE TABLE basepiscofins_itens (ID INT NOT NULL PRIMARY KEY, ID_Pai VARCHAR(6), TipoLanc INT, TipoPessoa VARCHAR(1), CSTPis VARCHAR(2), CSTCofins VARCHAR(2), PIS DOUBLE, COFINS DOUBLE, Obs_Pis_Default VARCHAR(3), NaturezaReceita VARCHAR(10));

-- server
-- aTabela: _DEF_PISCOFINS_TIPO
CREATE TABLE basepiscofinstipo (Tipo VARCHAR(3) NOT NULL PRIMARY KEY, Descricao VARCHAR(60));

-- server
-- aTabela: _FPAGTO
CREATE TABLE formapagto (Codigo VARCHAR(3) NOT NULL PRIMARY KEY, Descricao VARCHAR(40));

-- server
-- aTabela: _CPAGTO
CREATE TABLE condicaopagto (Codigo VARCHAR(3) NOT NULL PRIMARY KEY, Descricao VARCHAR(40), Parcelas INT, ExportaPalm VARCHAR(3), percentual_entrada DOUBLE, entrada_dias INT, numero_parcelas INT, percentual_Parcelas DOUBLE, parcelas_dias INT);

-- server
-- aTabela: _CPAGTOITENS
CREATE TABLE condicaopagtoitens (ID INT NOT NULL PRIMARY KEY, Codigo VARCHAR(3), Parcela INT, Dias INT, Percentual DOUBLE);

-- server
-- aTabela: _PORTADOR
CREATE TABLE portador (Codigo VARCHAR(3) NOT NULL PRIMARY KEY, Descricao VARCHAR(40));

-- server
-- aTabela: _GRUPOCLIFOR
CREATE TABLE grupoclifor (codigo VARCHAR(3) NOT NULL PRIMARY KEY, descricao VARCHAR(40));

-- server
-- aTabela: _TIPOCLI
CREATE TABLE tipocliente (Codigo VARCHAR(3) NOT NULL PRIMARY KEY, Descricao VARCHAR(40));

-- server
-- aTabela: _TIPOFRETE
CREATE TABLE tipofrete (ID_TipoFrete VARCHAR(1) NOT NULL PRIMARY KEY, Descricao VARCHAR(40));

-- server
-- aTabela: _TIPOLCTO
CREATE TABLE tipolancamento (ID_TipoLancamento INT NOT NULL PRIMARY KEY, Descricao VARCHAR(40), Seq INT, Disponivel_KTR_FV VARCHAR(3));

-- server
-- aTabela: _TIPOMOV
CREATE TABLE tipooperacao (Codigo VARCHAR(3) NOT NULL PRIMARY KEY, Descricao VARCHAR(60), Tipo VARCHAR(1), Local VARCHAR(2), Especie VARCHAR(5), Serie VARCHAR(3), Movimenta_Estoque VARCHAR(5), CFOP VARCHAR(5));

-- server
-- aTabela: _SITUACAOLCTOPED
CREATE TABLE situacaolancamento (ID_Situacao INT NOT NULL PRIMARY KEY, Situacao VARCHAR(40), SituacaoNFe VARCHAR(3), SituacaoPed VARCHAR(3), Seq INT);

-- server
-- aTabela: _OCORR
CREATE TABLE tipoocorrencia (ID_Ocorr INT NOT NULL PRIMARY KEY, Descricao VARCHAR(60));

-- server
-- aTabela: _OBS
CREATE TABLE observacoes (Codigo VARCHAR(3) NOT NULL PRIMARY KEY, Descricao VARCHAR(80), Texto TEXT);

-- server
-- aTabela: _LOCAIS
CREATE TABLE locais (codigo VARCHAR(2) NOT NULL PRIMARY KEY, Descricao VARCHAR(40));

-- server
-- aTabela: _CORRETOR
CREATE TABLE corretores (Corretor VARCHAR(3) NOT NULL PRIMARY KEY, Nome VARCHAR(60), Comissao DOUBLE);

-- server
-- aTabela: _ROTAS
CREATE TABLE rota (codigo VARCHAR(3) NOT NULL PRIMARY KEY, descricao VARCHAR(40));

-- server
-- aTabela: _ROTASITENS
CREATE TABLE rota_itens (ID INT NOT NULL PRIMARY KEY, Rota VARCHAR(3), Cliente VARCHAR(6), Seq INT);

-- server
CREATE TABLE serie (filial VARCHAR(2) NOT NULL, serie VARCHAR(3) NOT NULL, Descricao VARCHAR(40), PRIMARY KEY (filial, serie));

-- server
CREATE TABLE situacoes (codigo VARCHAR(3) NOT NULL PRIMARY KEY, descricao VARCHAR(40), SituacaoF VARCHAR(5));

-- server
CREATE TABLE transportadora (Codigo VARCHAR(3) NOT NULL PRIMARY KEY, Nome VARCHAR(50), CNPJ VARCHAR(18), CGF VARCHAR(18), Endereco VARCHAR(50), Cidade VARCHAR(40), UF VARCHAR(2));

-- server
CREATE TABLE bancos (codigo VARCHAR(3) NOT NULL PRIMARY KEY, nome VARCHAR(60));

-- server
CREATE TABLE historico (codigo VARCHAR(3) NOT NULL PRIMARY KEY, descricao VARCHAR(60));

-- server
CREATE TABLE tipoconta (tpconta VARCHAR(1) NOT NULL PRIMARY KEY, descricao VARCHAR(40));

-- server
CREATE TABLE contas (codigo VARCHAR(10) NOT NULL PRIMARY KEY, descricao VARCHAR(60), tpConta VARCHAR(1));

-- server
CREATE TABLE con (Codigo VARCHAR(20) NOT NULL PRIMARY KEY, Nome VARCHAR(80));

-- server
CREATE TABLE ccustos (ccusto VARCHAR(10) NOT NULL PRIMARY KEY, descricao VARCHAR(60));

-- server
CREATE TABLE ua (conta VARCHAR(10) NOT NULL PRIMARY KEY, descricao VARCHAR(60));

-- server
CREATE TABLE motoristas (ID_Motoristas INT NOT NULL PRIMARY KEY, MotoristaNome VARCHAR(60), MotoristaApelido VARCHAR(30));

-- server
CREATE TABLE veiculos (ID_Veiculo INT NOT NULL PRIMARY KEY, Veic_Placa VARCHAR(8), Veic_Marca VARCHAR(30), Veic_Modelo VARCHAR(30));

-- server
CREATE TABLE executores (Executor VARCHAR(3) NOT NULL PRIMARY KEY, Nome VARCHAR(60));

-- server
CREATE TABLE Requerentes (Codigo VARCHAR(3) NOT NULL PRIMARY KEY, Descricao VARCHAR(60));

-- server
CREATE TABLE generosprodprim (Genero VARCHAR(2) NOT NULL PRIMARY KEY, Descricao VARCHAR(120));

-- server
CREATE TABLE CORES (codigo VARCHAR(3) NOT NULL PRIMARY KEY, DESCRICAO VARCHAR(40));

-- server
CREATE TABLE TAMANHOS (codigo VARCHAR(3) NOT NULL PRIMARY KEY, DESCRICAO VARCHAR(40));

-- server
CREATE TABLE TECIDOS (codigo VARCHAR(3) NOT NULL PRIMARY KEY, DESCRICAO VARCHAR(40));

-- server
CREATE TABLE COLECOES (codigo VARCHAR(3) NOT NULL PRIMARY KEY, DESCRICAO VARCHAR(40));

-- server
CREATE TABLE Nfefinalidade (Codigo VARCHAR(1) NOT NULL PRIMARY KEY, Descricao VARCHAR(60));

-- server
CREATE TABLE nfeindpresenca (Codigo VARCHAR(1) NOT NULL PRIMARY KEY, Descricao VARCHAR(80));

-- server
CREATE TABLE nfetipoambiente (Codigo VARCHAR(1) NOT NULL PRIMARY KEY, Descricao VARCHAR(40));

-- server
CREATE TABLE nfetipoemissao (Codigo VARCHAR(1) NOT NULL PRIMARY KEY, Descricao VARCHAR(80));

-- server
CREATE TABLE nfseitemservico (Codigo VARCHAR(5) NOT NULL PRIMARY KEY, Descricao VARCHAR(200));
