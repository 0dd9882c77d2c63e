/*
 * Holds the products, balances and lookup rows that product searches and lists are tested on, with
 * the expected result of one listing. The three functions depend on each other: the tables must
 * exist before the rows go in, and materialsWithBalance() is a hand-written list that has to be
 * checked whenever a product's description, type or balance row changes.
 */
#pragma once

#include "store/database.h"

#include <QStringList>

namespace fv::test {

// The tables the product screens read: materials, balances and the lookups of
// their filter lists and grid.
inline QStringList materialFixtureTables()
{
    // seedMaterials inserts into each of these eight, so a name dropped here makes the seeding
    // fail.
    return QStringList{"produto", "saldos",     "gruposubgrupo", "fabricante",
                       "classe",  "categorias", "basereduz",     "basepiscofins"};
}

// Materials that stand for the search cases: texts with an apostrophe, "%",
// "_" and "|"; a material without a balance row (10008), an inactive one
// (10009), one with a zero (10003) and one with a negative balance (10010), a
// service (S0001); code 10001 holds 10 with 2.5 reserved.
inline void seedMaterials(store::Database &db)
{
    // Some products come in pairs that tell a literal search from a wildcard one. In a LIKE
    // pattern left unescaped, "DESCONTO 50%" would match 10007 (DESCONTO 500 ML) as well as 10004,
    // and "CAIXA_25%" would match 10006 (CAIXAX25) as well as 10005. Balance less reserved gives
    // 7.5 for 10001, 2 for 10006 and 800 for 10011. The last five inserts name no columns, so
    // their values must match the tables' column count and order.
    db.executeScript(
        u"INSERT INTO produto (codigo, descricao, referencia, CodigoFabricante, unidade, grupo, subgrupo, ID_Grupo, "
        u"fabricante, Classe, Categoria, Ativo, TipoItem, precoVenda, desconto, comissao, ipi, NCM, pesoL, "
        u"DefinicaoBC, DefinicaoPisCofins, codigobarras) VALUES "
        u"('10001', 'CAFÉ TORRADO 500G', 'CF-500', 'TR500', 'UN', '01', '01', '0101', '151', 'A', '1', 'Sim', 'M', "
        u"18.9, 10, 2, 5, '09012100', 0.5, 'DEF01', 'PC01', '7891000100011'),"
        u"('10002', 'AÇÚCAR CRISTAL 1KG', 'AC-1', NULL, 'UN', '01', '02', '0102', '152', 'B', '1', 'Sim', 'M', "
        u"4.79, 5, 2, 0, '17019900', 1, 'DEF01', 'PC01', NULL),"
        u"('10003', 'AZEITE D''OURO 500ML', NULL, 'DOURO', 'UN', '02', '01', '0201', '151', 'A', '2', 'Sim', 'M', "
        u"32.5, 5, 3, 0, '15091000', 0.5, 'DEF01', 'PC01', NULL),"
        u"('10004', 'DESCONTO 50% LIMPADOR', 'LP-50%', NULL, 'UN', '02', '01', '0201', '152', 'B', '2', 'Sim', 'M', "
        u"9.9, 0, 1, 0, '34022000', 1, 'DEF01', 'PC01', NULL),"
        u"('10005', 'CAIXA_25 PAPELAO', NULL, NULL, 'CX', '02', '01', '0201', '152', 'B', '2', 'Sim', 'M', "
        u"2.5, 0, 1, 0, '48191000', 0.2, 'DEF01', 'PC01', NULL),"
        u"('10006', 'CAIXAX25 PLASTICO', NULL, NULL, 'CX', '02', '01', '0201', '152', 'B', '2', 'Sim', 'M', "
        u"3.5, 0, 1, 0, '39231000', 0.2, 'DEF01', 'PC01', NULL),"
        u"('10007', 'DESCONTO 500 ML', NULL, NULL, 'UN', '02', '01', '0201', '152', 'B', '2', 'Sim', 'M', "
        u"6.5, 0, 1, 0, '34022000', 0.5, 'DEF01', 'PC01', NULL),"
        u"('10008', 'SEM SALDO ARROZ', NULL, NULL, 'FD', '01', '02', '0102', '151', 'A', '1', 'Sim', 'M', "
        u"27.9, 10, 2, 0, '10063021', 5, 'DEF01', 'PC01', NULL),"
        u"('10009', 'FARINHA INATIVA', NULL, NULL, 'KG', '01', '02', '0102', '151', 'A', '1', 'Não', 'M', "
        u"5.5, 0, 2, 0, '11010010', 1, 'DEF01', 'PC01', NULL),"
        u"('10010', 'NEGATIVO FEIJAO', NULL, NULL, 'KG', '01', '02', '0102', '151', 'A', '1', 'Sim', 'M', "
        u"8.9, 0, 2, 0, '07133399', 1, 'DEF01', 'PC01', NULL),"
        u"('10011', 'PARAFUSO 1|2 POL', NULL, NULL, 'UN', '02', '01', '0201', '152', 'B', '2', 'Sim', 'M', "
        u"0.35, 0, 1, 0, '73181500', 0.01, 'DEF01', 'PC01', NULL),"
        u"('S0001', 'SERVIÇO DE ENTREGA', NULL, NULL, 'UN', NULL, NULL, NULL, NULL, NULL, NULL, 'Sim', 'S', "
        u"15, 0, 0, 0, NULL, 0, NULL, NULL, NULL);"
        u"INSERT INTO saldos (Codigo, Saldo_atual, Saldo_Reservado) VALUES ('10001', 10, 2.5), ('10002', 1234.56, 0), "
        u"('10003', 0, 0), ('10004', 5, 0), ('10005', 3, 0), ('10006', 3, 1), ('10007', 12, 0), ('10009', 7, 0), "
        u"('10010', -4, 0), ('10011', 900, 100), ('S0001', 1, 0);"
        u"INSERT INTO gruposubgrupo (ID_Grupo, codigo, subgrupo, descricao) VALUES ('0101', '01', '01', "
        u"'Mercearia - Cafés'), ('0102', '01', '02', 'Mercearia - Grãos'), ('0201', '02', '01', 'Utilidades');"
        u"INSERT INTO fabricante VALUES ('151', 'Vesmarino Atacado'), ('152', 'Vesmarino Varejo');"
        u"INSERT INTO classe VALUES ('A', 'Classe A'), ('B', 'Classe B');"
        u"INSERT INTO categorias VALUES ('1', 'Alimentos'), ('2', 'Limpeza');"
        u"INSERT INTO basereduz VALUES ('DEF01', 'Tributado integral');"
        u"INSERT INTO basepiscofins VALUES ('PC01', 'Não cumulativo');");
}

// Every material (TipoItem "M") with a balance row, in description order.
inline QStringList materialsWithBalance()
{
    // The order is by character code, not by dictionary: AZEITE (10003) precedes AÇÚCAR (10002)
    // because "Z" sorts before "Ç", and CAIXAX25 (10006) precedes CAIXA_25 (10005) because "X"
    // sorts before "_". Product 10008 is absent for want of a balance row and S0001 because its
    // TipoItem is "S"; the inactive 10009 stays in.
    return QStringList{"10003", "10002", "10001", "10006", "10005", "10004", "10007", "10009", "10010", "10011"};
}

} // namespace fv::test
