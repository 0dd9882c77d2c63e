-- base
-- aTabela: _VENDEDOR
CREATE TABLE vendedor (Codigo VARCHAR(3) NOT NULL PRIMARY KEY, Nome VARCHAR(60), Email VARCHAR(60), LoginKTR_FV VARCHAR(60), SenhaKTR_FV VARCHAR(60), PermiteAcessoKTR_FV VARCHAR(3), Ativo VARCHAR(3), SyncObrigatoria VARCHAR(3), Comissao DOUBLE, Desconto DOUBLE, DHUA DATETIME);

-- base
-- aTabela: _VENDEDORUFS
CREATE TABLE vendedoruf (Vendedor VARCHAR(3) NOT NULL, UF VARCHAR(2) NOT NULL, PRIMARY KEY (Vendedor, UF));

-- base
-- aTabela: _VENDEDORSEGMENTO
CREATE TABLE vendedorsegmento (Vendedor VARCHAR(3) NOT NULL, ID_Segmento VARCHAR(3) NOT NULL, PRIMARY KEY (Vendedor, ID_Segmento));

-- base
-- aTabela: _VENDEDORCODIGOS
CREATE TABLE vendedorcodigos (Vendedor VARCHAR(3) NOT NULL, VendedorExterno VARCHAR(3), VendedorInterno VARCHAR(3), Corretor VARCHAR(3));

-- base
-- aTabela: _VENDEDORCLIENTES
CREATE TABLE vendedorclientes (Vendedor VARCHAR(3) NOT NULL, Cliente VARCHAR(6) NOT NULL);

-- base
-- aTabela: _VENDEDORACESSO
CREATE TABLE vendedoracesso (Vendedor VARCHAR(3) NOT NULL, Acesso VARCHAR(40));
