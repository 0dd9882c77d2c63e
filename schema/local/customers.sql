-- aTabela: _CLIENTES
CREATE TABLE cp (codigo VARCHAR(10) NOT NULL PRIMARY KEY, nome VARCHAR(60), apelido VARCHAR(40), cliente VARCHAR(5), ativo VARCHAR(3), TipoPessoa VARCHAR(1), tipologr VARCHAR(10), logradouro VARCHAR(60), logrnumero VARCHAR(10), logrcomplemento VARCHAR(30), endereco VARCHAR(90), bairro VARCHAR(40), municipio VARCHAR(7), cidade VARCHAR(40), cep VARCHAR(9), uf VARCHAR(2), fone1 VARCHAR(20), fone2 VARCHAR(20), fax VARCHAR(20), cel VARCHAR(20), cnpj VARCHAR(18), cgf VARCHAR(20), im VARCHAR(20), email VARCHAR(60), www VARCHAR(60), vendedor VARCHAR(3), grupo VARCHAR(3), itinerario VARCHAR(3), tabela VARCHAR(3), formapgto VARCHAR(3), CondicaoPagamento VARCHAR(3), limitecredito DOUBLE, debitopendente DOUBLE, saldoatual DOUBLE, datacadastro DATE, contato VARCHAR(40), desconto DOUBLE, tp_cliente VARCHAR(3), portador VARCHAR(3), Categoria VARCHAR(1), SuspensaoIPI VARCHAR(3), IsencaoPisCofins VARCHAR(3), CodigoPalm VARCHAR(10), ReterISS VARCHAR(3), CliSuframa VARCHAR(3), CPSimplesNacional VARCHAR(3), CondicaoEspecial VARCHAR(3), DHUA DATETIME);

CREATE INDEX cp_nome ON cp (nome);

CREATE INDEX cp_cnpj ON cp (cnpj);

-- server
-- aTabela: _CLIENTESCONTATO
CREATE TABLE contatos (ID INTEGER PRIMARY KEY, Cliente VARCHAR(6) NOT NULL, Nome VARCHAR(60), Cargo VARCHAR(40), Fone VARCHAR(20), Email VARCHAR(60), Aniversario DATE, DHUA DATETIME);

-- server
-- aTabela: _CLIENTESRELACIONAMENTO
CREATE TABLE relacionamentocp (id INTEGER PRIMARY KEY AUTOINCREMENT, cliente VARCHAR(10) NOT NULL, clienterel VARCHAR(10), DHUA DATETIME);
