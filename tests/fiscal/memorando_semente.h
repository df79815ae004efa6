// The export memoranda's small database: two clients, a carrier, the export
// invoice and the sender's invoices, shared by the logic and screen tests.
#pragma once

#include "fiscal/memorando.h"

namespace teste {

// Runs one statement without committing; the caller decides when to commit. Being inline, it can
// be included by several test sources.
inline void executar(db::Conexao& c, const QString& sql) { db::Consulta(c, sql).executar(); }

// Clients 000001 (the sender) and 000002; the export invoice 000012 with three
// items (CFOPs 5102, 6102, 5405); the sender's entry invoices 000030 and 000031;
// an entry invoice 000032 of the other client; an exit invoice 000033 of the sender.
inline void semear(db::Conexao& c) {
    // Values are picked for the results the tests expect. In N12, CFOP 5102 adds 1000 and 234.50
    // to 1234.50, 6102 adds 0 and 50 to 50, and 5405 is the third CFOP, which the print leaves
    // out. Item I2 is all zeros to show empty columns. E30's quantities 6 and 4.5 make 10.5. The
    // carrier's 70-letter address, district and city exceed the memorandum's widths of 50, 20 and
    // 30, so cutting can be seen.
    const QString sqls[] = {
        QStringLiteral("insert into c000007 (CODIGO, NOME, ENDERECO, CIDADE, UF, CPF, RG) values ('000001', "
                       "'AGRO REMETENTE LTDA', 'RUA DO CAFE 10', 'VITORIA', 'ES', '11.222.333/0001-81', '123')"),
        QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000002', 'OUTRO CLIENTE')"),
        QStringLiteral("insert into c000010 (CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, UF, CPF, RG) values ('000004', "
                       "'TRANSPORTES LONGOS', '%1', 'BAIRRO INDUSTRIAL DO NORTE', 'CACHOEIRO DE ITAPEMIRIM DO SUL ES', "
                       "'ES', '22.333.444/0001-55', 'ISENTO')")
            .arg(QString(70, QLatin1Char('R'))),
        QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE) values ('P00001', 'CAFE VERDE', 'SC')"),
        QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE) values ('P00002', 'PIMENTA', 'KG')"),
        QStringLiteral("insert into c000061 (CODIGO, NUMERO, DATA, CODCLIENTE, MOVIMENTO, MODELO_NF, SERIE_NF, "
                       "DESCONTO) values ('N12', '000012', date '2026-12-01', '000002', 'S', '55', '1', 0)"),
        QStringLiteral("insert into c000062 (CODIGO, CODNOTA, ITEM, CODPRODUTO, QTDE, UNITARIO, TOTAL, CFOP, CST, "
                       "ICMS, IPI, CLASSIFICACAO_FISCAL) values ('I1', 'N12', 1, 'P00001', 10, 100, 1000, '5102', "
                       "'000', 18, 0, '0901')"),
        QStringLiteral("insert into c000062 (CODIGO, CODNOTA, ITEM, CODPRODUTO, QTDE, UNITARIO, TOTAL, CFOP) values "
                       "('I2', 'N12', 2, 'P00002', 0, 0, 0, '6102')"),
        QStringLiteral("insert into c000062 (CODIGO, CODNOTA, ITEM, CODPRODUTO, QTDE, UNITARIO, TOTAL, CFOP) values "
                       "('I3', 'N12', 3, 'P00002', 2, 117.25, 234.5, '5102')"),
        QStringLiteral("insert into c000062 (CODIGO, CODNOTA, ITEM, CODPRODUTO, QTDE, UNITARIO, TOTAL, CFOP) values "
                       "('I4', 'N12', 4, 'P00002', 1, 50, 50, '6102')"),
        QStringLiteral("insert into c000062 (CODIGO, CODNOTA, ITEM, CODPRODUTO, QTDE, UNITARIO, TOTAL, CFOP) values "
                       "('I5', 'N12', 5, 'P00002', 1, 7, 7, '5405')"),
        QStringLiteral("insert into c000061 (CODIGO, NUMERO, DATA, CODCLIENTE, MOVIMENTO, MODELO_NF) values "
                       "('E30', '000030', date '2026-11-20', '000001', 'E', '55')"),
        QStringLiteral("insert into c000062 (CODIGO, CODNOTA, ITEM, CODPRODUTO, QTDE) values ('J1', 'E30', 1, 'P00001', 6)"),
        QStringLiteral("insert into c000062 (CODIGO, CODNOTA, ITEM, CODPRODUTO, QTDE) values ('J2', 'E30', 2, 'P00001', 4.5)"),
        QStringLiteral("insert into c000061 (CODIGO, NUMERO, DATA, CODCLIENTE, MOVIMENTO, MODELO_NF) values "
                       "('E31', '000031', date '2026-11-25', '000001', 'E', '01')"),
        QStringLiteral("insert into c000062 (CODIGO, CODNOTA, ITEM, CODPRODUTO, QTDE) values ('J3', 'E31', 1, 'P00001', 3)"),
        QStringLiteral("insert into c000061 (CODIGO, NUMERO, DATA, CODCLIENTE, MOVIMENTO) values "
                       "('E32', '000032', date '2026-11-25', '000002', 'E')"),
        QStringLiteral("insert into c000062 (CODIGO, CODNOTA, ITEM, CODPRODUTO, QTDE) values ('J4', 'E32', 1, 'P00001', 1)"),
        QStringLiteral("insert into c000061 (CODIGO, NUMERO, DATA, CODCLIENTE, MOVIMENTO) values "
                       "('S33', '000033', date '2026-11-25', '000001', 'S')"),
        QStringLiteral("insert into c000062 (CODIGO, CODNOTA, ITEM, CODPRODUTO, QTDE) values ('J5', 'S33', 1, 'P00001', 1)"),
    };
    // The statements run in the listed order within one transaction.
    for (const QString& s : sqls)
        executar(c, s);
    // The tests roll back after reading and open further connections; without this commit the rows
    // would be lost to the first and unseen by the second.
    c.confirmar();
}

// Returns a fresh memorandum without CODIGO or MEMORANDO, because saving it as new assigns the
// number: 000001 on an empty table, then 000002.
inline fiscal::Memorando novoMemorando() {
    fiscal::Memorando m;
    // The list tests rely on this day: a search from 5 to 5 December finds it, one starting on the
    // 6th does not.
    m.DATA = QDate(2026, 12, 5);
    // Number, model, series and date repeat those of invoice N12, from which the print takes its
    // items.
    m.NOTAFISCAL = QStringLiteral("000012");
    m.NOTAFISCAL_MODELO = QStringLiteral("55");
    m.NOTAFISCAL_SERIE = QStringLiteral("1");
    m.NOTAFISCAL_DATA = QDate(2026, 12, 1);
    m.DESPACHO = QStringLiteral("DSE-77");
    m.ESTADO_FABRICANTE = QStringLiteral("ESPIRITO SANTO");
    m.PAIS_DESTINO = QStringLiteral("ALEMANHA");
    // The sender must be client 000001, who owns entry invoices 000030 and 000031; its name is
    // read back from the client table.
    m.CODFORNECEDOR = QStringLiteral("000001");
    // Only code and name are given here; address, district, city and registrations are filled from
    // the carrier's row on saving.
    m.TRANSPORTADOR_CODIGO = QStringLiteral("000004");
    m.TRANSPORTADOR_NOME = QStringLiteral("TRANSPORTES LONGOS");
    // Deliberately not Brazil: saving must store BRASIL whatever is set here.
    m.TRANSPORTADOR_PAIS = QStringLiteral("CHINA");
    m.SITUACAO = QStringLiteral("1");
    return m;
}

}  // namespace teste
