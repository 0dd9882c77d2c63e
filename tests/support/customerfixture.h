/*
 * Supplies the table list and the rows for tests of customer screens. The database has to be
 * created from the list first, as the seeding only inserts and would fail on a missing table.
 */
#pragma once

#include "store/database.h"

namespace fv::test {

// A few customers and the lookups their screens read, in a database made by
// TestHome::createDatabaseWithTables(customerFixtureTables()).
inline QStringList customerFixtureTables()
{
    // The tables from tabelaprecos on are created but get no rows from seedCustomers.
    return {"cp", "uf", "municipios", "grupoclifor", "rota", "vendedor", "tabelaprecos", "formapagto",
            "condicaopagto", "portador", "movim", "movimdupls"};
}

// The rows cover edge cases: 00002 has an apostrophe, written twice for SQL; 00003 is inactive and
// has a "%" in its name; 00004 is a supplier and not a customer; 00005 has NULL for cnpj and cgf
// and a city, Santana, that municipios lacks. Seller 003 is the one inactive seller.
inline void seedCustomers(store::Database &db)
{
    db.executeScript(uR"(
INSERT INTO uf (UF, Nome) VALUES ('CE', 'Ceará'), ('MG', 'Minas Gerais'), ('PI', 'Piauí'), ('SP', 'São Paulo');
INSERT INTO municipios (IBGE, Nome, UF) VALUES ('2304400', 'Fortaleza', 'CE'), ('2303709', 'Caucaia', 'CE'),
  ('2211001', 'Teresina', 'PI'), ('3106200', 'Belo Horizonte', 'MG');
INSERT INTO grupoclifor (codigo, descricao) VALUES ('01', 'Varejo'), ('02', 'Atacado');
INSERT INTO rota (codigo, descricao) VALUES ('01', 'Centro'), ('02', 'Norte');
INSERT INTO vendedor (Codigo, Nome, Ativo) VALUES ('001', 'Carlos', 'Sim'), ('002', 'Beatriz', 'Sim'), ('003', 'Antigo', 'Não');
INSERT INTO cp (codigo, nome, apelido, cliente, Fornecedor, ativo, TipoPessoa, cnpj, cgf, cidade, uf, vendedor, grupo,
  itinerario, datacadastro, Categoria, tp_cliente, SuspensaoIPI) VALUES
 ('00001', 'Mercearia Ana Maria', 'Ana', 'True', 'False', 'True', 'J', '11.222.333/0001-81', '0012', 'Belo Horizonte', 'MG', '001', '01', '01', '2026-01-10', 'C', 'R', 'Não'),
 ('00002', 'Padaria D''Ouro', 'Ouro', 'True', 'False', 'True', 'J', '22.333.444/0001-90', '0034', 'Fortaleza', 'CE', '002', '02', '02', '2026-03-05', 'A', 'C', 'Sim'),
 ('00003', 'João 50% Desconto', 'Joao', 'True', 'False', 'False', 'F', '123.456.789-09', '', 'Teresina', 'PI', '001', '01', '01', '2025-11-20', 'C', 'C', 'Não'),
 ('00004', 'Fornecedor Alfa_Beta', 'Alfa', 'False', 'True', 'True', 'J', '33.444.555/0001-00', '0056', 'São Paulo', 'SP', '002', '02', '02', '2026-06-30', 'C', 'I', 'Não'),
 ('00005', 'Supermercado Central', 'Super', 'True', 'False', 'True', 'O', NULL, NULL, 'Santana', 'CE', '001', '01', '02', '2026-09-01', 'C', 'R', 'Não');
)");
}

} // namespace fv::test
