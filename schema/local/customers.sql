-- aTabela: _CLIENTES
CREATE TABLE cp (codigo VARCHAR(10) NOT NULL PRIMARY KEY, CodigoPalm INTEGER, nome VARCHAR(60), apelido VARCHAR(60), cliente VARCHAR(5), Fornecedor VARCHAR(5), ativo VARCHAR(5), TipoPessoa VARCHAR(3), cnpj VARCHAR(18), cgf VARCHAR(18), im VARCHAR(18), tipologr VARCHAR(10), logradouro VARCHAR(50), logrnumero VARCHAR(8), logrcomplemento VARCHAR(30), endereco VARCHAR(60), bairro VARCHAR(40), municipio VARCHAR(8), cidade VARCHAR(50), uf VARCHAR(2), cep VARCHAR(9), fone1 VARCHAR(16), fone2 VARCHAR(16), cel VARCHAR(16), fax VARCHAR(16), email VARCHAR(60), www VARCHAR(100), contato VARCHAR(10), vendedor VARCHAR(3), grupo VARCHAR(3), itinerario VARCHAR(3), tabela VARCHAR(3), CondicaoEspecial VARCHAR(3), desconto DOUBLE, formapgto VARCHAR(3), CondicaoPagamento VARCHAR(3), portador VARCHAR(3), tp_cliente VARCHAR(1), Categoria VARCHAR(1), SuspensaoIPI VARCHAR(3), IsencaoPisCofins VARCHAR(3), ReterISS VARCHAR(3), CPSimplesNacional VARCHAR(3), CliSuframa VARCHAR(20), limitecredito DOUBLE, debitopendente DOUBLE, saldoatual DOUBLE, datacadastro VARCHAR(10) NOT NULL DEFAULT '', cobnome VARCHAR(60), cobcgc VARCHAR(18), cobtipologr VARCHAR(10), coblogradouro VARCHAR(50), coblogrnumero VARCHAR(8), coblogrcomplemento VARCHAR(30), cobendereco VARCHAR(60), cobbairro VARCHAR(40), cobcidade VARCHAR(50), cobuf VARCHAR(2), cobcep VARCHAR(9), Enttipologr VARCHAR(10), EntLogradouro VARCHAR(50), entlogrnumero VARCHAR(8), entlogrcomplemento VARCHAR(30), entendereco VARCHAR(60), entbairro VARCHAR(40), entcidade VARCHAR(50), entuf VARCHAR(2), entcep VARCHAR(9), historico TEXT, cfop_s VARCHAR(5), cfop_e VARCHAR(5), nascimento VARCHAR(10), nomemae VARCHAR(60), DHUA VARCHAR(20));

CREATE INDEX cp_nome ON cp (nome);

CREATE INDEX cp_cnpj ON cp (cnpj);

-- server
-- aTabela: _CLIENTESCONTATO
CREATE TABLE contatos (cliente VARCHAR(10) NOT NULL, seq INTEGER PRIMARY KEY AUTOINCREMENT, contato_nome VARCHAR(100), contato_funcao VARCHAR(100), contato_email VARCHAR(255), contato_msn VARCHAR(255), contato_telefone VARCHAR(15), contato_celular VARCHAR(15), contato_celular1 VARCHAR(15), contato_celular2 VARCHAR(15), contato_obs TEXT, DHUA DATETIME);

-- server
-- aTabela: _CLIENTESRELACIONAMENTO
CREATE TABLE relacionamentocp (id INTEGER PRIMARY KEY AUTOINCREMENT, cliente VARCHAR(10) NOT NULL, clienterel VARCHAR(10), DHUA DATETIME);
