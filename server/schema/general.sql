-- The general database of the company's server: the companies.
CREATE TABLE empresas (
  Codigo VARCHAR(3) NOT NULL, Empresa VARCHAR(60), apelido VARCHAR(30), filial VARCHAR(2) NOT NULL,
  Endereco VARCHAR(60), Numero VARCHAR(10), Complemento VARCHAR(30), Bairro VARCHAR(40), Cidade VARCHAR(40),
  UF VARCHAR(2), Tel VARCHAR(20), Fax VARCHAR(20), cnpj VARCHAR(18), cgf VARCHAR(20), IM VARCHAR(20),
  site VARCHAR(60), email VARCHAR(60), cep VARCHAR(9), logonfeleft INTEGER, logonfetop INTEGER,
  PRIMARY KEY (Codigo, filial));
