// Rows of a posted sale for the tests of the sales manager and the cancellation.
#pragma once

#include "db/conexao.h"

#include <QString>

namespace teste::vendas {

// long enough that the reversal's history passes the column's 60 characters
inline const QString kCliente = QStringLiteral("JOSE DA SILVA PEREIRA DE ALBUQUERQUE MARANHAO");

// The text goes to the database exactly as the callers build it, with no bound parameters, so a
// value containing an apostrophe would end its SQL literal early.
inline void executar(db::Conexao& c, const QString& sql) { db::Consulta(c, sql).executar(); }

// A sale of client 000001 on desk 000002 of `data`: its means, receivables (the paid down payment and one
// instalment), a finance-company credit, two card rows and its movements: kind 2 from a grid row (2), kind 7 back
// to that grid row (1), kind 2 of a serial, kind 2 of a batch product (1), a kind-9 row of the same code, a
// product that no longer exists, and a movement of another client under the same code.
inline void semearVenda(db::Conexao& c, const QString& codigo, const QString& data, const QString& cupom = {}) {
    // The eight means add up to TOTAL: 30 + 12.5 + 7.25 + 70 + 5 + 40 + 9 + 11 = 184.75, so
    // changing one means changing the total too. The coupon brings its own quotes in the argument
    // because an empty one must become SQL null and not the text 'null'.
    executar(c, QStringLiteral("insert into c000048 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, CODCAIXA, CLIENTE, NRVENDA, "
                               "SITUACAO, NUMERO_CUPOM_FISCAL, MEIO_DINHEIRO, MEIO_CHEQUEAV, MEIO_CHEQUEAP, "
                               "MEIO_CARTAOCRED, MEIO_CARTAODEB, MEIO_CREDIARIO, MEIO_CONVENIO, MEIO_FINANCEIRA, TOTAL, "
                               "COD_FINANCEIRA_LANCTO) values ('%1', '%2', '000001', '000001', '000002', '%3', '%1', 1, "
                               "%4, 30, 12.5, 7.25, 70, 5, 40, 9, 11, 184.75, 'F%1')")
                        .arg(codigo, data, kCliente, cupom.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + cupom + QLatin1Char('\'')));
    // This 10 and the open 30 of the next row make up the 40 of MEIO_CREDIARIO.
    executar(c, QStringLiteral("insert into c000049 (CODIGO, CODVENDA, CODCLIENTE, VALOR_ORIGINAL, VALOR_PAGO, SITUACAO) "
                               "values ('%1/00', '%1', '000001', 10, 10, 2)").arg(codigo));
    executar(c, QStringLiteral("insert into c000049 (CODIGO, CODVENDA, CODCLIENTE, VALOR_ORIGINAL, SITUACAO) "
                               "values ('%1/01', '%1', '000001', 30, 1)").arg(codigo));
    // The code matches COD_FINANCEIRA_LANCTO of the sale and the value matches its MEIO_FINANCEIRA
    // of 11.
    executar(c, QStringLiteral("insert into c000123 (CODIGO, CODCLIENTE, VALOR) values ('F%1', '000001', 11)").arg(codigo));
    // Same client, but no field of the sale points to this code, so it tells a lookup by entry
    // code from one by client.
    executar(c, QStringLiteral("insert into c000123 (CODIGO, CODCLIENTE, VALOR) values ('O%1', '000001', 1)").arg(codigo));
    // Two rows of 35 match the 70 of MEIO_CARTAOCRED; sale 000010 gets the codes 000010C1 and
    // 000010C2.
    for (int k = 1; k <= 2; ++k)
        executar(c, QStringLiteral("insert into c000124 (CODIGO, COD_VENDA, VALOR) values ('%1C%2', '%1', 35)")
                        .arg(codigo).arg(k));
    // The rows below are filled by position, so the field order must stay in step with them. E, F
    // and G carry 4, 8 and 16, more than the other rows together, so a sum that wrongly takes one
    // in shows which it was.
    const struct {
        const char* sufixo;
        const char* produto;
        const char* cliente;
        int movimento;
        const char* grade;
        const char* serial;
        const char* lote;
        double qtde;
    } movimentos[] = {{"A", "000100", "000001", 2, "000001", "", "", 2},
                      {"B", "000100", "000001", 7, "000001", "", "", 1},
                      {"C", "000101", "000001", 2, "", "SN1", "", 1},
                      {"D", "000102", "000001", 2, "", "", "L1", 1},
                      {"E", "000100", "000001", 9, "000001", "", "", 4},
                      {"F", "000999", "000001", 2, "000001", "", "", 8},
                      {"G", "000100", "000002", 2, "000001", "", "", 16}};
    // Each arg call fills the lowest markers still left, so the calls must follow the numbering:
    // %1 to %4, %5, %6 to %8, then %9. The numbers need calls of their own because the overload
    // with several arguments takes only strings.
    for (const auto& m : movimentos)
        executar(c, QStringLiteral("insert into c000032 (CODIGO, CODNOTA, CODPRODUTO, CODCLIENTE, MOVIMENTO, CODGRADE, "
                                   "SERIAL, LOTE_FABRICACAO, QTDE, TOTAL) values ('%1%2', '%1', '%3', '%4', %5, '%6', "
                                   "'%7', '%8', %9, 10)")
                            .arg(codigo, QLatin1String(m.sufixo), QLatin1String(m.produto), QLatin1String(m.cliente))
                            .arg(m.movimento)
                            .arg(QLatin1String(m.grade), QLatin1String(m.serial), QLatin1String(m.lote))
                            .arg(m.qtde));
}

// The codes here are fixed and match those semearVenda writes, except product 000999, which is
// left out on purpose of its movement F.
inline void semearCadastros(db::Conexao& c) {
    executar(c, QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000001', '%1')").arg(kCliente));
    executar(c, QStringLiteral("insert into c000008 (CODIGO, NOME) values ('000001', 'MARIA VENDEDORA')"));
    executar(c, QStringLiteral("update c000001 set PLANO_VENDA_AV = '000010', PLANO_VENDA_AP = '000011'"));
    // An update that matches no row changes nothing and raises no error, so desk 000099 must
    // already exist, as must the row of c000001 above.
    executar(c, QStringLiteral("update c000045 set SITUACAO = 1, DATA = '2026-03-10' where CODIGO = '000099'"));
    executar(c, QStringLiteral("insert into c000045 (CODIGO, DESCRICAO, DATA, SITUACAO) values ('000002', 'CAIXA 2', "
                               "'2026-03-10', 1)"));
    executar(c, QStringLiteral("insert into c000025 (CODIGO, PRODUTO) values ('000100', 'CAMISA')"));
    executar(c, QStringLiteral("insert into c000025 (CODIGO, PRODUTO) values ('000101', 'CELULAR')"));
    executar(c, QStringLiteral("insert into c000025 (CODIGO, PRODUTO, USA_LOTE) values ('000102', 'VACINA', 1)"));
    executar(c, QStringLiteral("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values ('000001', '000100', "
                               "'M', 5)"));
    // CODVENDA is fixed, so this serial belongs to the seeded sale only when semearVenda is called
    // with codigo 000010.
    executar(c, QStringLiteral("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO, CODCLIENTE, CLIENTE, DATAVENDA, "
                               "CODVENDA, PRECOVENDA) values ('000001', '000101', 'SN1', 2, '000001', 'JOSE', "
                               "'2026-03-10', '000010', 900)"));
    // The fractional stock shows up any rounding to whole units: putting back the 1 of movement D
    // gives 3.5.
    executar(c, QStringLiteral("insert into c000131 (CODIGO, CODPRODUTO, LOTE, ESTOQUE) values ('000001', '000102', 'L1', "
                               "2.5)"));
}

}  // namespace teste::vendas
