-- Base tables of a new installation: what start-up, login and the main window
-- read before the first synchronisation brings the full structure from the
-- server's data dictionary. All start empty but for the single version row.

CREATE TABLE empresas (
  Codigo TEXT NOT NULL, Empresa TEXT, apelido TEXT, filial TEXT NOT NULL,
  Endereco TEXT, Numero TEXT, Complemento TEXT, Bairro TEXT, Cidade TEXT, UF TEXT,
  Tel TEXT, Fax TEXT, cnpj TEXT, cgf TEXT, IM TEXT, site TEXT, email TEXT, cep TEXT,
  PRIMARY KEY (Codigo, filial));

CREATE TABLE parametros (
  filial TEXT NOT NULL PRIMARY KEY, GeraIDNaIclusao TEXT, AutoNumeracaoCP TEXT,
  UtilizaTabelaPrecos TEXT, QtdeDigitosUnitario INTEGER, DoAuditoria TEXT, PathNFeProcNFe TEXT);

CREATE TABLE usuarios (
  id_user INTEGER PRIMARY KEY AUTOINCREMENT, login TEXT NOT NULL UNIQUE, senha TEXT, senha2 TEXT,
  nome_completo TEXT, email TEXT, cel TEXT, departamento TEXT, funcao TEXT,
  User_Vendedor TEXT, User_Segmento TEXT, User_Conta TEXT,
  User_Email TEXT, User_Email_Senha TEXT, User_Email_Servidor TEXT);

CREATE TABLE versao (
  ID_Device TEXT, Device_Nome TEXT, ImportaCadastros TEXT DEFAULT 'S', ImportaPedidos TEXT DEFAULT 'S');

CREATE TABLE controlecache (
  Tabela TEXT NOT NULL PRIMARY KEY, DH TEXT, NomeTabela TEXT, ID INTEGER);

CREATE TABLE vendedor (
  Codigo TEXT NOT NULL PRIMARY KEY, Nome TEXT, LoginKTR_FV TEXT, PermiteAcessoKTR_FV TEXT,
  SyncObrigatoria TEXT, Email TEXT, UF TEXT);
CREATE TABLE vendedoracesso (Vendedor TEXT, Acesso TEXT);
CREATE TABLE vendedorclientes (Vendedor TEXT, Cliente TEXT);
CREATE TABLE vendedorcodigos (Vendedor TEXT, VendedorExterno TEXT, Codigo TEXT);
CREATE TABLE vendedorsegmento (Vendedor TEXT, ID_Segmento TEXT);
CREATE TABLE vendedoruf (Vendedor TEXT, UF TEXT);

CREATE TABLE auditoria (
  id INTEGER PRIMARY KEY AUTOINCREMENT, Empresa TEXT, Filial TEXT, user_id TEXT, user TEXT,
  data TEXT, hora TEXT, form TEXT, acesso TEXT, Chave TEXT, Descricao TEXT, acao TEXT);

INSERT INTO versao (ImportaCadastros, ImportaPedidos) VALUES ('S', 'S');
