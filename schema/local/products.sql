-- aTabela: _PRODUTOS
CREATE TABLE produto (codigo VARCHAR(10) NOT NULL PRIMARY KEY, CodigoPalm VARCHAR(10), descricao VARCHAR(80), referencia VARCHAR(30), codigobarras VARCHAR(14), CodigoFabricante VARCHAR(30), unidade VARCHAR(3), pesoL DOUBLE, pesoB DOUBLE, ID_Grupo VARCHAR(6), grupo VARCHAR(40), subgrupo VARCHAR(40), gruposubgrupo VARCHAR(80), classfiscal VARCHAR(10), fabricante VARCHAR(3), Categoria VARCHAR(3), Classe VARCHAR(3), ipi DOUBLE, precoVenda DOUBLE, precovendaAnterior DOUBLE, DataUltimoPreco DATE, desconto DOUBLE, QtdeEmbalagem DOUBLE, datacadastro DATE, comissao DOUBLE, ipi_sobre_icms_st VARCHAR(3), tipomater VARCHAR(3), DefinicaoBC VARCHAR(6), CalculaQtdePorPeso VARCHAR(3), PesoPorM DOUBLE, AreaTamLinear DOUBLE, TipoItem VARCHAR(2), iss DOUBLE, Ativo VARCHAR(3), DefinicaoPisCofins VARCHAR(6), Produto_Aplicacao VARCHAR(80), CSTIPIDefault VARCHAR(2), UsaMateriaPrimaImportada VARCHAR(3), Nro_FCI VARCHAR(36), Percent_FCI DOUBLE, Custo_FCI DOUBLE, NCM VARCHAR(8), ControlaMarcaModelo VARCHAR(3), DisponivelRemoto VARCHAR(3), CodigoTributario VARCHAR(3), CCusto_S VARCHAR(10), CCusto_E VARCHAR(10), ControlaEstoque VARCHAR(3), Margem_Lucro DOUBLE, DHUA DATETIME);

CREATE INDEX produto_descricao ON produto (descricao);

-- aTabela: _SALDOS
CREATE TABLE saldos (Codigo VARCHAR(10) NOT NULL PRIMARY KEY, Saldo_atual DOUBLE, Saldo_Reservado DOUBLE, DHUA DATETIME);

-- server
-- aTabela: _TABELA
CREATE TABLE tabelaprecos (Codigo VARCHAR(3) NOT NULL PRIMARY KEY, Descricao VARCHAR(40), Classe VARCHAR(3), Ativa VARCHAR(3), Percentual DOUBLE, ValorMinimo DOUBLE, ID_Segmento SMALLINT, DHUA DATETIME);

-- server
-- aTabela: _TABELAITENS
CREATE TABLE tabelaprecositens (ID INTEGER PRIMARY KEY, Codigo VARCHAR(3) NOT NULL, Classe VARCHAR(3), Desc1 DOUBLE, Desc2 DOUBLE, Desc3 DOUBLE, DHUA DATETIME);

CREATE INDEX tabelaprecositens_classe ON tabelaprecositens (Codigo, Classe);

-- server
-- aTabela: _TABELAVENDEDOR
CREATE TABLE tabelaprecosvendedor (Codigo VARCHAR(3) NOT NULL, Vendedor VARCHAR(3) NOT NULL);
