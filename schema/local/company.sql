-- base
-- aTabela: _EMPRESAS
CREATE TABLE empresas (Codigo VARCHAR(3) NOT NULL, Empresa VARCHAR(60), apelido VARCHAR(30), filial VARCHAR(2) NOT NULL, Endereco VARCHAR(60), Numero VARCHAR(10), Complemento VARCHAR(30), Bairro VARCHAR(40), Cidade VARCHAR(40), UF VARCHAR(2), Tel VARCHAR(20), Fax VARCHAR(20), cnpj VARCHAR(18), cgf VARCHAR(20), IM VARCHAR(20), site VARCHAR(60), email VARCHAR(60), cep VARCHAR(9), logonfeleft INT, logonfetop INT, PRIMARY KEY (Codigo, filial));

-- base
-- aTabela: _PARAMETROS
CREATE TABLE parametros (filial VARCHAR(2) NOT NULL PRIMARY KEY, GeraIDNaIclusao VARCHAR(3), AutoNumeracaoCP VARCHAR(3), UtilizaTabelaPrecos VARCHAR(3), QtdeDigitosUnitario INT, DoAuditoria VARCHAR(3), PathNFeProcNFe VARCHAR(120), TabelaPrecosPorClasse VARCHAR(3), CalculaDesctoporValor VARCHAR(3), ICMSMateriaPrimaImportada VARCHAR(3), CalculoICMSSTCargaLiquida VARCHAR(3), AutoNumeracaoProdutos VARCHAR(3), QtdeDigitosMaterial INT, QtdeDigitosQtde INT, FormulaCalcQtdePorPesoTam VARCHAR(3), OptIPI VARCHAR(3), OptSupersimples VARCHAR(3), TipoDescontoLancamento VARCHAR(1));

-- base
CREATE TABLE usuarios (id_user INTEGER PRIMARY KEY AUTOINCREMENT, login VARCHAR(100) NOT NULL UNIQUE, senha VARCHAR(255), senha2 VARCHAR(255), nome_completo VARCHAR(100), email VARCHAR(100), cel VARCHAR(20), departamento VARCHAR(40), funcao VARCHAR(40), User_Vendedor VARCHAR(3), User_Segmento VARCHAR(60), User_Conta VARCHAR(20), User_Email VARCHAR(100), User_Email_Senha VARCHAR(255), User_Email_Servidor VARCHAR(100));

-- base
CREATE TABLE auditoria (id INTEGER PRIMARY KEY AUTOINCREMENT, Empresa VARCHAR(3), Filial VARCHAR(2), user_id VARCHAR(10), user VARCHAR(100), data VARCHAR(10), hora VARCHAR(8), form VARCHAR(100), acesso VARCHAR(40), Chave VARCHAR(50), Descricao VARCHAR(255), acao VARCHAR(255));

-- server
-- aTabela: _PARAMETROSEMAIL
CREATE TABLE parametros_email (ID INTEGER PRIMARY KEY, AssuntoPedido VARCHAR(120), EmailBodyPedido TEXT);

CREATE TABLE auxgrid2 (ID INTEGER PRIMARY KEY AUTOINCREMENT, filial VARCHAR(2), NomeColuna VARCHAR(60), acesso INT, Desconto VARCHAR(3));

CREATE TABLE acessos (ID INTEGER PRIMARY KEY AUTOINCREMENT, Acao VARCHAR(100), Operacao VARCHAR(20), Permitido VARCHAR(3));

CREATE TABLE email (id INTEGER PRIMARY KEY AUTOINCREMENT, "from" VARCHAR(255), "to" VARCHAR(255), cc VARCHAR(255), assunto VARCHAR(255), body TEXT, anexos VARCHAR(255), xref VARCHAR(10), CP VARCHAR(10));
