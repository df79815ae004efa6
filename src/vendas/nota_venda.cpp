/*
 * Turns a sale into an invoice of model 55. The sale, its client, the store, the movements and the
 * instalments are read first; tax codes, discount shares, totals and legal texts are then worked
 * out in memory. Codes are drawn on a second connection, and one posting locks the sale, takes the
 * number, inserts header, items and instalments, and marks the sale as converted. What the posting
 * writes was fixed before it began, apart from the invoice number, so it can run again with the
 * same figures.
 */
#include "vendas/nota_venda.h"

#include "core/codigos.h"
#include "core/ficha_empresa.h"
#include "core/postagem.h"
#include "fiscal/numeracao_nota.h"
#include "moeda/moeda.h"
#include "vendas/itens_venda.h"

#include <cmath>
#include <vector>

namespace vendas {

using core::Moeda;

// Decides in steps, where a later one may replace what an earlier one set: first the CSOSN and
// CST, from the product or a fixed pair, then CFOP and rate by the CSOSN, and last an override for
// some CSTs. The CFOP starts with 5 within the store's state and with 6 outside it.
TributacaoItem escolherTributacao(const ClienteTributacao& cliente, const QString& ufLoja, const QString& csosnProduto,
                                  const QString& cstProduto, double aliquotaMovimento, double aliquotaProduto) {
    TributacaoItem t;
    const QString rg = cliente.rg.trimmed();
    // The product's own codes are used for a client whose type is not 1 and who has a
    // registration. Blank and "ISENTO" count as none, whatever the case or the spaces around them,
    // so " isento " gets the fixed pair below.
    if (cliente.tipo != 1 && !rg.isEmpty() && rg.toUpper() != QLatin1String("ISENTO")) {
        t.csosn = csosnProduto.trimmed();
        t.cst = cstProduto.trimmed();
    } else {
        t.csosn = QStringLiteral("102");
        t.cst = QStringLiteral("000");
    }
    const bool mesmoEstado = core::mesmoEstado(cliente.uf, ufLoja);
    // Also reached by a product whose own CSOSN is 102; its CST is then replaced by 000, so the
    // override at the end cannot apply to it.
    if (t.csosn == QLatin1String("102")) {
        t.cst = QStringLiteral("000");
        t.cfop = mesmoEstado ? QStringLiteral("5102") : QStringLiteral("6102");
        t.icms = aliquotaMovimento;
    } else {
        t.cfop = mesmoEstado ? QStringLiteral("5405") : QStringLiteral("6405");
        t.icms = aliquotaProduto;
    }
    // Replaces both values set above. A product with CSOSN 500 and CST 060, sold within the state
    // to a registered client, first gets 5405 with the product's rate and ends with 5101 and the
    // movement's rate.
    if (t.cst == QLatin1String("010") || t.cst == QLatin1String("060") || t.cst == QLatin1String("070")) {
        t.cfop = mesmoEstado ? QStringLiteral("5101") : QStringLiteral("6101");
        t.icms = aliquotaMovimento;
    }
    return t;
}

// Puts the kind of error before its text. The two known types give their text through texto(); for
// others what() is plain bytes and is decoded from the local 8-bit encoding.
QString textoFalhaNota(const std::exception& e) {
    if (const auto* d = dynamic_cast<const db::Erro*>(&e))
        return QStringLiteral("db::Erro ") + d->texto();
    if (const auto* c = dynamic_cast<const core::Erro*>(&e))
        return QStringLiteral("core::Erro ") + c->texto();
    return QStringLiteral("std::exception ") + QString::fromLocal8Bit(e.what());
}

namespace {

// One invoice line while it is worked out. total is lowered by the line's share of the sale
// discount, while totalMovimento keeps the movement's value for the substitution sums. base,
// valorIcms, baseSub and icmsSub stay zero unless substitution applies.
struct ItemNota {
    QString codlancamento, codproduto, codbarra, classificacao, cest;
    double qtde = 0, margem = 0;
    int origem = 0;
    Moeda unitario, desconto, subtotal, total, totalMovimento, base, valorIcms, baseSub, icmsSub;
    TributacaoItem trib;
};

// An instalment of the sale on its way to the invoice. The due date stays a QVariant, so it passes
// from one table to the other as it was read.
struct Duplicata {
    QVariant vencimento;
    QString documento, tipo;
    Moeda valor;
};

// Which credit text the invoice needs, judged over all its items; CreditoComValor outranks
// Credito.
enum class MarcaSimples { Nenhuma, Credito, CreditoComValor };

const QString kInf1 = QStringLiteral("DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL");
const QString kInf2Credito = QStringLiteral("NÃO GERA DIREITO A CRÉDITO FISCAL DE ISS E DE IPI");

}  // namespace

// The checks that raise RecusaVenda up here run before any code is drawn or number taken. The
// figures read here are not read again in the posting; there, just the SIT_NFE mark is checked a
// second time.
NotaDaVenda converterVendaEmNota(db::Conexao& conexao, db::Conexao& econexao2, const QString& codigoVenda,
                                 const QDateTime& agora) {
    const QString titulo = QStringLiteral("Atenção");
    Moeda vSubtotal, vDesconto, vTotal;
    QString codcliente;
    {
        db::Consulta q(conexao, QStringLiteral("select CODCLIENTE, SIT_NFE, SITUACAO, SUBTOTAL, DESCONTO, TOTAL "
                                               "from c000048 where CODIGO = :codigo"));
        q.param(QStringLiteral("codigo"), codigoVenda);
        if (!q.proxima())
            throw RecusaVenda(titulo, QStringLiteral("Venda não encontrada!"));
        // An early answer for the user. It holds no lock, so the same test is made again inside
        // the posting.
        if (q.inteiro(QStringLiteral("SIT_NFE")) == 1)
            throw RecusaVenda(titulo, QString::fromLatin1(kVendaJaTemNota));
        // a cancelled sale sold nothing: an invoice for it would tax goods never sold
        if (q.inteiro(QStringLiteral("SITUACAO")) == 2)
            throw RecusaVenda(titulo, QStringLiteral("Esta venda está cancelada! Não é possível gerar a nota fiscal."));
        codcliente = q.texto(QStringLiteral("CODCLIENTE"));
        vSubtotal = q.moeda(QStringLiteral("SUBTOTAL"));
        vDesconto = q.moeda(QStringLiteral("DESCONTO"));
        vTotal = q.moeda(QStringLiteral("TOTAL"));
    }
    ClienteTributacao cliente;
    {
        db::Consulta q(conexao, QStringLiteral("select TIPO, RG, UF from c000007 where CODIGO = :codigo"));
        q.param(QStringLiteral("codigo"), codcliente);
        // A client row that is missing does not stop the conversion: the struct keeps its initial
        // values.
        if (q.proxima()) {
            cliente.tipo = static_cast<int>(q.inteiro(QStringLiteral("TIPO")));
            cliente.rg = q.texto(QStringLiteral("RG"));
            cliente.uf = q.texto(QStringLiteral("UF"));
        }
    }
    // the store's sheet, not the settings' issuer, is what the invoice reads
    if (const std::optional<QString> falta = core::faltaNaEmpresaEmitente(conexao, QStringLiteral("000001")))
        throw RecusaVenda(titulo, *falta);
    QString ufLoja;
    bool substituto = false, simples = false;
    double iss = 0;
    {
        db::Consulta q(conexao, QStringLiteral("select UF, SUBSTITUTO_TRIBUTARIO, OPTANTE_SIMPLES, ISS from c000004 "
                                               "where CODIGO = '000001'"));
        if (q.proxima()) {
            ufLoja = q.texto(QStringLiteral("UF"));
            // For both flags a capital "S" means yes; anything else, a blank included, means no.
            substituto = q.texto(QStringLiteral("SUBSTITUTO_TRIBUTARIO")) == QLatin1String("S");
            simples = q.texto(QStringLiteral("OPTANTE_SIMPLES")) == QLatin1String("S");
            iss = q.real(QStringLiteral("ISS"));
        }
    }

    std::vector<ItemNota> itens;
    // Runs parallel to itens: entry k is the product rate of item k. It is kept apart because
    // trib.icms may hold the movement's rate instead, while substitution needs the product's.
    std::vector<double> aliquotasProduto;
    {
        // the sale's own movements: the code alone may be another document's
        db::Consulta q(conexao,
                       QStringLiteral("select m.CODIGO, m.CODPRODUTO, m.QTDE, m.UNITARIO, m.DESCONTO, m.TOTAL, "
                                      "m.ALIQUOTA, p.ALIQUOTA as P_ALIQUOTA, p.MARGEM_AGREGADA, "
                                      "p.CLASSIFICACAO_FISCAL, p.CEST, p.ORIGEM, p.CSOSN, p.CST, p.CODBARRA "
                                      "from c000032 m left join c000025 p on p.CODIGO = m.CODPRODUTO "
                                      "where m.CODNOTA = :codigo and m.CODCLIENTE = :cliente order by m.CODIGO"));
        q.param(QStringLiteral("codigo"), codigoVenda).param(QStringLiteral("cliente"), codcliente);
        while (q.proxima()) {
            ItemNota i;
            i.codlancamento = q.texto(QStringLiteral("CODIGO"));
            i.codproduto = q.texto(QStringLiteral("CODPRODUTO"));
            i.qtde = q.real(QStringLiteral("QTDE"));
            i.unitario = q.moeda(QStringLiteral("UNITARIO"));
            i.desconto = q.moeda(QStringLiteral("DESCONTO"));
            i.total = q.moeda(QStringLiteral("TOTAL"));
            i.totalMovimento = i.total;
            // The value before the movement's own discount: a total of 95.00 with 5.00 off gives
            // 100.00. It is set before the sale discount is spread and does not change with it.
            i.subtotal = i.total + i.desconto;
            i.margem = q.real(QStringLiteral("MARGEM_AGREGADA"));
            i.classificacao = q.texto(QStringLiteral("CLASSIFICACAO_FISCAL"));
            i.cest = q.texto(QStringLiteral("CEST")).trimmed();
            i.origem = static_cast<int>(q.inteiro(QStringLiteral("ORIGEM")));
            i.codbarra = q.texto(QStringLiteral("CODBARRA"));
            const double aliqProduto = q.real(QStringLiteral("P_ALIQUOTA"));
            i.trib = escolherTributacao(cliente, ufLoja, q.texto(QStringLiteral("CSOSN")),
                                        q.texto(QStringLiteral("CST")), q.real(QStringLiteral("ALIQUOTA")), aliqProduto);
            aliquotasProduto.push_back(aliqProduto);
            itens.push_back(i);
        }
    }
    std::vector<Duplicata> duplicatas;
    {
        db::Consulta q(conexao, QStringLiteral("select DATA_VENCIMENTO, DOCUMENTO, VALOR_ORIGINAL, TIPO from c000049 "
                                               "where CODVENDA = :codigo order by CODIGO"));
        q.param(QStringLiteral("codigo"), codigoVenda);
        while (q.proxima())
            duplicatas.push_back({q.valor(QStringLiteral("DATA_VENCIMENTO")), q.texto(QStringLiteral("DOCUMENTO")),
                                  q.texto(QStringLiteral("TIPO")), q.moeda(QStringLiteral("VALOR_ORIGINAL"))});
    }

    // The sale discount spread over the items by their totals; the last item
    // takes the remainder, so the shares add up to the discount to the cent.
    if (vDesconto > Moeda()) {
        std::vector<Moeda> pesos;
        // The weights are the movement totals, read before the loop below changes them. That loop
        // relies on one share for each weight, in the same order.
        for (const ItemNota& i : itens)
            pesos.push_back(i.total);
        const std::vector<Moeda> partes = core::ratear(vDesconto, pesos);
        for (size_t k = 0; k < itens.size(); ++k) {
            itens[k].desconto += partes[k];
            // Worked out again from price and quantity, less both discounts. For 2 at 50.00 with
            // 5.00 off and a 9.50 share of the sale discount, the discount becomes 14.50 and the
            // total 85.50. Without a sale discount the movement's total stands as read.
            itens[k].total = itens[k].unitario * itens[k].qtde - itens[k].desconto;
        }
    }
    Moeda sDesconto, sBase, sIcms, sBaseSub, sIcmsSub;
    MarcaSimples marca = MarcaSimples::Nenhuma;
    QString cfopNota;
    for (size_t k = 0; k < itens.size(); ++k) {
        // Substitution needs three things together: CSOSN 201, a store marked as substituto and a
        // product rate that does not round to zero. Other items add nothing to the four tax sums.
        ItemNota& i = itens[k];
        // substitution on the movement's own total, before the sale discount's share
        if (i.trib.csosn == QLatin1String("201") && std::lround(aliquotasProduto[k]) != 0 && substituto) {
            const double aliq = aliquotasProduto[k];
            // With a total of 100.00, a rate of 18 and a margin of 40, the own ICMS is 18.00, the
            // substitution base 140.00, and the substitution ICMS 25.20 less 18.00, that is 7.20.
            i.base = i.totalMovimento;
            i.valorIcms = i.totalMovimento * aliq / 100.0;
            i.baseSub = i.totalMovimento + i.totalMovimento * i.margem / 100.0;
            i.icmsSub = i.baseSub * aliq / 100.0 - i.valorIcms;
        }
        // Each item overwrites it, so the header gets the CFOP of the last item in the order of
        // the movement codes.
        cfopNota = i.trib.cfop;
        sDesconto += i.desconto;
        sBase += i.base;
        sIcms += i.valorIcms;
        sBaseSub += i.baseSub;
        sIcmsSub += i.icmsSub;
        // The order of the items does not matter: one with 101 sets the stronger mark, and a later
        // 201 does not lower it.
        if (i.trib.csosn == QLatin1String("101"))
            marca = MarcaSimples::CreditoComValor;
        else if (i.trib.csosn == QLatin1String("201") && marca != MarcaSimples::CreditoComValor)
            marca = MarcaSimples::Credito;
    }
    // The substitution ICMS is charged on top of the sale: 500.00 with 7.20 of substitution makes
    // an invoice of 507.20.
    const Moeda totalNota = vTotal + sIcmsSub;
    QString inf[4];
    // For a store that is not marked as simples, the four texts stay unset.
    if (simples) {
        inf[0] = kInf1;
        switch (marca) {
        case MarcaSimples::Credito:
            inf[1] = kInf2Credito;
            inf[2] = QStringLiteral("PERMITE O APROVEITAMENTO DO CRÉDITO DE ICMS, NOS TERMOS DO ART.23 DA LC 123/2006");
            break;
        case MarcaSimples::CreditoComValor: {
            // Taking the substitution ICMS off again leaves the sale's total as the base. With
            // 500.00 and 2.5 in the store's ISS field, the text shows a credit of 12,50 and a rate
            // of 2,50%.
            const Moeda credito = ((totalNota - sIcmsSub) * iss / 100.0).arredondar(2);
            inf[1] = kInf2Credito;
            inf[2] = QStringLiteral("PERMITE O APROVEITAMENTO DO CRÉDITO DE ICMS NO VALOR DE R$ ") +
                     credito.texto(2, u',');
            inf[3] = QStringLiteral("CORRESPONDENTE A ") + Moeda::deDouble(iss).texto(2, u',') +
                     QStringLiteral("% NOS TERMOS DO ART.23 DA LC 123/2006");
            break;
        }
        case MarcaSimples::Nenhuma:
            inf[1] = QStringLiteral("NÃO GERA DIREITO A CRÉDITO FISCAL DE ICMS, DE ISS E DE IPI");
            break;
        }
    }

    // Codes first, on their own connection: the posting may run again after a
    // lock conflict and must not draw inside.
    const QString codigoNota = core::codificaBloco(econexao2, QStringLiteral("000061"), 1).front();
    // One block covers items and instalments. With 3 items and 2 instalments, the items use
    // positions 0 to 2 and the instalments 3 and 4, which is why the instalment loop below adds
    // itens.size().
    const QStringList codigos =
        core::codificaBloco(econexao2, QStringLiteral("000062"), static_cast<int>(itens.size() + duplicatas.size()));
    // Date and time come from the one moment the caller passed, so a posting that runs again
    // writes the same ones.
    const QDate hoje = agora.date();
    const QString hora = agora.time().toString(QStringLiteral("hh:mm"));

    return core::postarComResultado(conexao, [&] {
        // another workstation may have converted the sale since it was read
        {
            // The lock holds the sale's row until the transaction ends, so two workstations cannot
            // both find the mark unset and make two invoices for one sale.
            db::Consulta q(conexao, QStringLiteral("select SIT_NFE from c000048 where CODIGO = :codigo with lock"));
            q.param(QStringLiteral("codigo"), codigoVenda);
            if (q.proxima() && q.inteiro(QStringLiteral("SIT_NFE")) == 1)
                throw RecusaVenda(titulo, QString::fromLatin1(kVendaJaTemNota));
        }
        // Taken after the check above, so a sale found already converted uses up no number. It is
        // drawn inside the posting, so each run asks the counter again.
        const QString numero = core::zerarcodigo(QString::number(fiscal::avancarNumeroNota(conexao, QStringLiteral("55"), QStringLiteral("001"))), 6);

        db::Consulta cab(conexao, QStringLiteral(
            "insert into c000061 (CODIGO, CODFILIAL, NUMERO, DATA, DATA_SAIDA, HORA, CODCLIENTE, SITUACAO, "
            "NFE_SITUACAO, SITUACAO_A, MODELO_NF, SERIE_NF, NATUREZA, TIPO_FINALIDADE, ORIGEM, MOVIMENTO, "
            "BAIXA_ESTOQUE, OPERACAO, CFOP, FAT_FORMA_PGTO, FAT_QTDE_PRESTACAO, DESCONTO_ITEM, VALOR_ISENTO_ICMS, "
            "INTEGRACAO, FRETE_CONTA, PESO_LIQUIDO, PESO_BRUTO, VALOR_TOTAL_IPI, PIS, COFINS, CODTRANSPORTADOR, "
            "BASE_CALCULO, VALOR_ICMS, BASE_SUB, ICMS_SUB, TOTAL_NOTA, VALOR_PRODUTOS, DESCONTO, "
            "INF1, INF2, INF3, INF4) values (:codigo, '000001', :numero, :data, :data, :hora, :cliente, 1, "
            "3, 'A', '55', '001', 'VENDA', 0, 0, 'S', 'S', 'P', :cfop, 'DUPLICATA', :prestacoes, 0, 0, "
            "0, 0, 0, 0, 0, 0, 0, '000001', :base, :icms, :base_sub, :icms_sub, :total_nota, :produtos, "
            ":desconto, :inf1, :inf2, :inf3, :inf4)"));
        // The own base and ICMS go in as zero for a simples store, while the substitution figures
        // are written in both cases. For the products, sDesconto less vDesconto leaves the items'
        // own discounts, which are added back: 200.00 + 25.00 - 20.00 gives 205.00, and less the
        // 25.00 in DESCONTO that is 180.00.
        cab.param(QStringLiteral("codigo"), codigoNota)
            .param(QStringLiteral("numero"), numero)
            .param(QStringLiteral("data"), hoje)
            .param(QStringLiteral("hora"), hora)
            .param(QStringLiteral("cliente"), codcliente)
            .param(QStringLiteral("cfop"), cfopNota)
            .param(QStringLiteral("prestacoes"), static_cast<int>(duplicatas.size()))
            .param(QStringLiteral("base"), simples ? Moeda() : sBase)
            .param(QStringLiteral("icms"), simples ? Moeda() : sIcms)
            .param(QStringLiteral("base_sub"), sBaseSub)
            .param(QStringLiteral("icms_sub"), sIcmsSub)
            .param(QStringLiteral("total_nota"), totalNota)
            .param(QStringLiteral("produtos"), vSubtotal + sDesconto - vDesconto)
            .param(QStringLiteral("desconto"), sDesconto);
        // The array counts from 0 and the parameters from 1: inf[0] goes to :inf1.
        for (int k = 0; k < 4; ++k)
            cab.param(QStringLiteral("inf%1").arg(k + 1), inf[k]);
        cab.executar();

        // Bound by position in the order of the values list, from 0 for :codigo to 22 for
        // :icms_sub; the zeros after it are fixed in the text. A change to the list must be
        // carried over to the numbers below.
        db::Consulta& it = conexao.preparada(QStringLiteral(
            "insert into c000062 (CODIGO, CODNOTA, CODLANCAMENTO, ITEM, CODPRODUTO, QTDE, UNITARIO, DESCONTO, "
            "SUBTOTAL, TOTAL, MARGEM_AGREGADA, CLASSIFICACAO_FISCAL, ORIGEM, CODBARRA, CEST, CSOSN, CST, ICMS, "
            "CFOP, BASE_CALCULO, VALOR_ICMS, BASE_SUB, ICMS_SUB, IPI, VALOR_IPI, PESO_LIQUIDO, PESO_BRUTO, "
            "PIS_BASE, PIS_VALOR, PIS_ALIQUOTA, COFINS_BASE, COFINS_VALOR, COFINS_ALIQUOTA, ISENTO, OUTRAS) "
            "values (:codigo, :nota, :lancamento, :item, :produto, :qtde, :unitario, :desconto, :subtotal, "
            ":total, :margem, :classificacao, :origem, :codbarra, :cest, :csosn, :cst, :icms, :cfop, :base, "
            ":valor_icms, :base_sub, :icms_sub, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"));
        for (size_t k = 0; k < itens.size(); ++k) {
            const ItemNota& i = itens[k];
            // ITEM counts from 1 in the order of the movement codes, and codlancamento ties the
            // line to its stock movement. An empty CEST is stored as null.
            it.param(0, codigos[static_cast<int>(k)])
                .param(1, codigoNota)
                .param(2, i.codlancamento)
                .param(3, static_cast<int>(k + 1))
                .param(4, i.codproduto)
                .param(5, i.qtde)
                .param(6, i.unitario)
                .param(7, i.desconto)
                .param(8, i.subtotal)
                .param(9, i.total)
                .param(10, i.margem)
                .param(11, i.classificacao)
                .param(12, i.origem)
                .param(13, i.codbarra)
                .param(14, i.cest.isEmpty() ? QVariant() : QVariant(i.cest))
                .param(15, i.trib.csosn)
                .param(16, i.trib.cst)
                .param(17, i.trib.icms)
                .param(18, i.trib.cfop)
                .param(19, i.base)
                .param(20, i.valorIcms)
                .param(21, i.baseSub)
                .param(22, i.icmsSub);
            it.executar();
        }

        db::Consulta& dup = conexao.preparada(QStringLiteral(
            "insert into c000117 (CODIGO, COD_NOTA, VENCIMENTO, DOCUMENTO, VALOR, NUMERO, TIPO) "
            "values (:codigo, :nota, :vencimento, :documento, :valor, :numero, :tipo)"));
        for (size_t k = 0; k < duplicatas.size(); ++k) {
            const Duplicata& d = duplicatas[k];
            // NUMERO is the instalment's place in the sale with two digits: "01", "02" and so on,
            // following the order of the instalment codes.
            dup.param(0, codigos[static_cast<int>(itens.size() + k)])
                .param(1, codigoNota)
                .param(2, d.vencimento)
                .param(3, d.documento)
                .param(4, d.valor)
                .param(5, core::zerarcodigo(QString::number(k + 1), 2))
                .param(6, d.tipo);
            dup.executar();
        }

        // The mark set here is the one both checks above test, so a later conversion of this sale
        // is refused. It is written in the same posting as the invoice, and CODNFSAIDA takes the
        // six-digit number, not the invoice's code.
        db::Consulta venda(conexao, QStringLiteral("update c000048 set SIT_NFE = 1, CODNFSAIDA = :numero "
                                                   "where CODIGO = :codigo"));
        venda.param(QStringLiteral("numero"), numero).param(QStringLiteral("codigo"), codigoVenda);
        venda.executar();
        return NotaDaVenda{codigoNota, numero};
    });
}

}  // namespace vendas
