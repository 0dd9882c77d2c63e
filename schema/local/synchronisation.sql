-- base
CREATE TABLE controlecache (Tabela VARCHAR(40) NOT NULL PRIMARY KEY, DH DATETIME, NomeTabela VARCHAR(40), ID INT);

-- base
CREATE TABLE versao (ID_Device VARCHAR(40), Device_Nome VARCHAR(60), ImportaCadastros VARCHAR(1) DEFAULT 'S', ImportaPedidos VARCHAR(1) DEFAULT 'S');
