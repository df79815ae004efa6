// The point-of-sale program's side of a pre-sale: it writes the header
// (c000074) and one c000075 row per item, NUMERONOTA = the pre-sale's code and
// DATA = the header's date, and commits, on a connection of its own.
#pragma once

#include "db/conexao.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace teste {

// Stores a pre-sale with plain SQL, without going through the program's own save. A test fills a
// PrevendaPdv with its items and hands it to gravarPrevendaPdv, which works out the totals,
// inserts the header and then the items, and commits them together. The caller keeps the item
// counter between calls.
struct ItemPdv {
    QString codproduto;
    double qtde = 1;
    double unitario = 0;
};

// codigo and data have no usable default and must be set. The payment amounts are written as given
// and are not compared with the total, so a test that needs them to agree must make them agree.
struct PrevendaPdv {
    QString codigo;
    QDateTime data;
    QString codcliente = QStringLiteral("000001");
    QString codvendedor = QStringLiteral("000001");
    int tipo = 1;
    QString obs;
    double dinheiro = 0, chequeav = 0, chequeap = 0, cartaocred = 0, cartaodeb = 0, crediario = 0, convenio = 0;
    double desconto = 0, acrescimo = 0;
    std::vector<ItemPdv> itens;
    QDateTime dataItens;  // invalid: the header's date
};

// proximoItem is read and advanced: starting at 7, two items get 000007 and 000008 and leave it at
// 9. Passing the same variable to the next call keeps item codes from repeating.
inline void gravarPrevendaPdv(db::Conexao& pdv, const PrevendaPdv& p, int& proximoItem) {
    // The header's total comes from this sum: 2 x 10 plus 1 x 5 gives 25, and with a discount of 3
    // and a surcharge of 1 TOTAL is 23.
    double subtotal = 0;
    for (const ItemPdv& i : p.itens)
        subtotal += i.qtde * i.unitario;
    {
        db::Consulta q(pdv, QStringLiteral(
                                "insert into c000074 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, CODCAIXA, OBS, "
                                "MEIO_DINHEIRO, MEIO_CHEQUEAV, MEIO_CHEQUEAP, MEIO_CARTAOCRED, MEIO_CARTAODEB, "
                                "MEIO_CREDIARIO, MEIO_CONVENIO, SUBTOTAL, DESCONTO, ACRESCIMO, TOTAL, CUPOM_FISCAL, "
                                "RETIRADO, TIPO, DAV, SITUACAO, ATACADO_VAREJO) values (:C, :D, :CL, :V, '001', :O, "
                                ":M1, :M2, :M3, :M4, :M5, :M6, :M7, :S, :DE, :A, :T, 0, 'O MESMO', :TIPO, :C, 0, 0)"));
        q.param(QStringLiteral("C"), p.codigo)
            .param(QStringLiteral("D"), p.data)
            .param(QStringLiteral("CL"), p.codcliente)
            .param(QStringLiteral("V"), p.codvendedor)
            .param(QStringLiteral("O"), p.obs)
            .param(QStringLiteral("M1"), p.dinheiro)
            .param(QStringLiteral("M2"), p.chequeav)
            .param(QStringLiteral("M3"), p.chequeap)
            .param(QStringLiteral("M4"), p.cartaocred)
            .param(QStringLiteral("M5"), p.cartaodeb)
            .param(QStringLiteral("M6"), p.crediario)
            .param(QStringLiteral("M7"), p.convenio)
            .param(QStringLiteral("S"), subtotal)
            .param(QStringLiteral("DE"), p.desconto)
            .param(QStringLiteral("A"), p.acrescimo)
            .param(QStringLiteral("T"), subtotal - p.desconto + p.acrescimo)
            .param(QStringLiteral("TIPO"), p.tipo)
            .executar();
    }
    // One statement serves all items, and :N fills both CODNOTA and NUMERONOTA with the header's
    // code.
    db::Consulta q(pdv, QStringLiteral("insert into c000075 (CODIGO, CODNOTA, CODPRODUTO, UNITARIO, TOTAL, DATA, "
                                       "NUMERONOTA, CODCLIENTE, DESCONTO, ACRESCIMO, MOVIMENTO, CODVENDEDOR, UNIDADE, "
                                       "QTDE, SITUACAO) values (:C, :N, :P, :U, :T, :D, :N, :CL, 0, 0, 2, :V, 'UN', "
                                       ":Q, 0)"));
    for (const ItemPdv& i : p.itens) {
        q.param(QStringLiteral("C"), QString::number(proximoItem++).rightJustified(6, u'0'))
            .param(QStringLiteral("N"), p.codigo)
            .param(QStringLiteral("P"), i.codproduto)
            .param(QStringLiteral("U"), i.unitario)
            .param(QStringLiteral("T"), i.qtde * i.unitario)
            .param(QStringLiteral("D"), p.dataItens.isValid() ? p.dataItens : p.data)
            .param(QStringLiteral("CL"), p.codcliente)
            .param(QStringLiteral("V"), p.codvendedor)
            .param(QStringLiteral("Q"), i.qtde)
            .executar();
    }
    // Reached only when every insert succeeded, since an exception leaves the function earlier.
    // With no items, the header alone is committed, with a subtotal of 0.
    pdv.confirmar();
}

}  // namespace teste
