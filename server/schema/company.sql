-- The company's server database, as far as the sales-force client reads it.
-- Declared types follow MySQL's so that datasets carry the types the real
-- server's would (VARCHAR(n) -> AnsiString, DECIMAL(p,s) -> FmtBCD, ...).

CREATE TABLE controlecache (
  Tabela VARCHAR(40) NOT NULL PRIMARY KEY, DH DATETIME, NomeTabela VARCHAR(40), ID INTEGER,
  DisponivelFV VARCHAR(3), ProcessaNaAtualizacao VARCHAR(3));

CREATE TABLE dicionario (
  Nome VARCHAR(80) NOT NULL, TabelaNome VARCHAR(80) NOT NULL, Tipo VARCHAR(10) NOT NULL, SQL TEXT,
  aTabela VARCHAR(40), PRIMARY KEY (Nome, Tipo));


CREATE TABLE vendedor (
  Codigo VARCHAR(3) NOT NULL PRIMARY KEY, Nome VARCHAR(60), Email VARCHAR(60), LoginKTR_FV VARCHAR(60),
  SenhaKTR_FV VARCHAR(60), PermiteAcessoKTR_FV VARCHAR(3), Ativo VARCHAR(3), SyncObrigatoria VARCHAR(3),
  Comissao DECIMAL(5,2), Desconto DECIMAL(5,2), DHUA DATETIME);
CREATE TABLE vendedoruf (Vendedor VARCHAR(3) NOT NULL, UF VARCHAR(2) NOT NULL, PRIMARY KEY (Vendedor, UF));
CREATE TABLE vendedorsegmento (Vendedor VARCHAR(3) NOT NULL, ID_Segmento VARCHAR(3) NOT NULL, PRIMARY KEY (Vendedor, ID_Segmento));
CREATE TABLE vendedorcodigos (
  Vendedor VARCHAR(3) NOT NULL, VendedorExterno VARCHAR(3), VendedorInterno VARCHAR(3), Corretor VARCHAR(3));
CREATE TABLE vendedorclientes (Vendedor VARCHAR(3) NOT NULL, Cliente VARCHAR(6) NOT NULL);
CREATE TABLE vendedoracesso (Vendedor VARCHAR(3) NOT NULL, Acesso VARCHAR(40));

CREATE TABLE cp (
  codigo VARCHAR(6) NOT NULL PRIMARY KEY, nome VARCHAR(60), apelido VARCHAR(40), cliente VARCHAR(5), ativo VARCHAR(3),
  TipoPessoa VARCHAR(1), tipologr VARCHAR(10), logradouro VARCHAR(60), logrnumero VARCHAR(10),
  logrcomplemento VARCHAR(30), endereco VARCHAR(90), bairro VARCHAR(40), municipio VARCHAR(7), cidade VARCHAR(40),
  cep VARCHAR(9), uf VARCHAR(2), fone1 VARCHAR(20), fone2 VARCHAR(20), fax VARCHAR(20), cel VARCHAR(20),
  cnpj VARCHAR(18), cgf VARCHAR(20), im VARCHAR(20), email VARCHAR(60), www VARCHAR(60), vendedor VARCHAR(3),
  grupo VARCHAR(3), itinerario VARCHAR(3), tabela VARCHAR(3), formapgto VARCHAR(3), CondicaoPagamento VARCHAR(3),
  limitecredito DECIMAL(15,2), debitopendente DECIMAL(15,2), saldoatual DECIMAL(15,2), datacadastro DATE,
  contato VARCHAR(40), desconto DECIMAL(5,2), tp_cliente VARCHAR(3), portador VARCHAR(3), Categoria VARCHAR(1),
  SuspensaoIPI VARCHAR(3), IsencaoPisCofins VARCHAR(3), CodigoPalm VARCHAR(10), ReterISS VARCHAR(3),
  CliSuframa VARCHAR(3), CPSimplesNacional VARCHAR(3), CondicaoEspecial VARCHAR(3), Disponivel_FV VARCHAR(3),
  DHUA DATETIME);
CREATE INDEX cp_uf ON cp (uf);
CREATE TABLE cpsegmentos (Cliente VARCHAR(6) NOT NULL, ID_Segmento VARCHAR(3) NOT NULL, PRIMARY KEY (Cliente, ID_Segmento));

CREATE TABLE produto (
  codigo VARCHAR(10) NOT NULL PRIMARY KEY, CodigoPalm VARCHAR(10), descricao VARCHAR(80), referencia VARCHAR(30),
  codigobarras VARCHAR(14), CodigoFabricante VARCHAR(30), unidade VARCHAR(3), pesoL DECIMAL(12,4), pesoB DECIMAL(12,4),
  ID_Grupo VARCHAR(6), grupo VARCHAR(40), subgrupo VARCHAR(40), gruposubgrupo VARCHAR(80), classfiscal VARCHAR(10),
  fabricante VARCHAR(3), Categoria VARCHAR(3), Classe VARCHAR(3), ipi DECIMAL(5,2), precoVenda DECIMAL(15,4),
  precovendaAnterior DECIMAL(15,4), DataUltimoPreco DATE, desconto DECIMAL(5,2), QtdeEmbalagem DECIMAL(12,4),
  datacadastro DATE, comissao DECIMAL(5,2), ipi_sobre_icms_st VARCHAR(3), tipomater VARCHAR(3), DefinicaoBC VARCHAR(6),
  CalculaQtdePorPeso VARCHAR(3), PesoPorM DECIMAL(12,4), AreaTamLinear DECIMAL(12,4), TipoItem VARCHAR(2),
  iss DECIMAL(5,2), Ativo VARCHAR(3), DefinicaoPisCofins VARCHAR(6), Produto_Aplicacao VARCHAR(80),
  CSTIPIDefault VARCHAR(2), UsaMateriaPrimaImportada VARCHAR(3), Nro_FCI VARCHAR(36), Percent_FCI DECIMAL(5,2),
  Custo_FCI DECIMAL(15,4), NCM VARCHAR(8), ControlaMarcaModelo VARCHAR(3), DisponivelRemoto VARCHAR(3), DHUA DATETIME);
CREATE TABLE saldos (
  codigo VARCHAR(10) NOT NULL, filial VARCHAR(2) NOT NULL, local VARCHAR(2) NOT NULL, Saldo_atual DECIMAL(15,4),
  Saldo_Reservado DECIMAL(15,4), DHUA DATETIME, PRIMARY KEY (codigo, filial, local));


CREATE TABLE parametros (filial VARCHAR(2) NOT NULL PRIMARY KEY, GeraIDNaIclusao VARCHAR(3), AutoNumeracaoCP VARCHAR(3),
  UtilizaTabelaPrecos VARCHAR(3), QtdeDigitosUnitario INTEGER, DoAuditoria VARCHAR(3), PathNFeProcNFe VARCHAR(120),
  TabelaPrecosPorClasse VARCHAR(3), CalculaDesctoporValor VARCHAR(3), ICMSMateriaPrimaImportada VARCHAR(3),
  CalculoICMSSTCargaLiquida VARCHAR(3), AutoNumeracaoProdutos VARCHAR(3), QtdeDigitosMaterial INTEGER,
  QtdeDigitosQtde INTEGER, FormulaCalcQtdePorPesoTam VARCHAR(3), OptIPI VARCHAR(3), OptSupersimples VARCHAR(3),
  TipoDescontoLancamento VARCHAR(1));

-- The server's own bookkeeping of devices and received orders. The order and
-- lookup tables have the client's columns: they come from schema/local
-- (the statements marked "-- server").
CREATE TABLE dispositivos (
  Dispositivo VARCHAR(60) NOT NULL PRIMARY KEY, NomeComputador VARCHAR(60), Vendedor VARCHAR(3),
  DHCadastro DATETIME, DHUA_Cadastros DATETIME, DHUA_Pedidos DATETIME);
-- An order sent again (same device, provisional key and content hash) gets its first answer.
CREATE TABLE pedidosrecebidos (
  Dispositivo VARCHAR(60) NOT NULL, XrefProvisoria VARCHAR(8) NOT NULL, Conteudo VARCHAR(64) NOT NULL,
  Xref VARCHAR(8), NFiscal VARCHAR(8), DHUA DATETIME, PRIMARY KEY (Dispositivo, XrefProvisoria, Conteudo));
CREATE TABLE numeracaopedidos (ID INTEGER PRIMARY KEY AUTOINCREMENT, DH DATETIME);
