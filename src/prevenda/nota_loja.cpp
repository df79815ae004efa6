/*
 * Prepares in memory the paper invoices that go with a pre-sale's closing. The items' signs
 * suggest the model, and prepararNotasLoja then either hands the sale to vendas::prepararParNotas
 * or fills a single exit invoice itself. For the single invoice the number is asked before any
 * code is drawn, so cancelling the prompt spends no code.
 */
#include "prevenda/nota_loja.h"

#include "core/codigos.h"
#include "fiscal/numeracao_nota.h"

namespace prevenda {

using core::Moeda;

// One item below zero is enough for the exchange. A quantity of exactly 0 does not count, and an
// empty list gives the single invoice.
ModeloNotaLoja modeloNotaInicial(const std::vector<ItemPrevenda>& itens) {
    for (const ItemPrevenda& i : itens)
        if (i.QTDE < 0)
            return ModeloNotaLoja::Troca;
    return ModeloNotaLoja::NotaFiscal;
}

std::optional<std::vector<vendas::NotaPapel>> prepararNotasLoja(db::Conexao& conexao, db::Conexao& econexao2,
                                                                ModeloNotaLoja modelo, const VendaNotaLoja& venda,
                                                                const vendas::PedirNumeroNota& pedirNumero,
                                                                const QTime& agora) {
    if (modelo == ModeloNotaLoja::Troca) {
        vendas::VendaTroca troca;
        troca.codigo = venda.codigo;
        troca.data = venda.data;
        troca.codcliente = venda.codcliente;
        troca.desconto = venda.desconto;
        troca.vfil_simples = venda.vfil_simples;
        troca.vfil_ssimples = venda.vfil_ssimples;
        for (const ItemPrevenda& i : venda.itens)
            troca.itens.push_back({i.CODPRODUTO, i.QTDE, i.TOTAL, i.CST, i.ALIQUOTA});
        const std::optional<vendas::ParNotas> par =
            vendas::prepararParNotas(conexao, econexao2, troca, pedirNumero, agora);
        if (!par)
            return std::nullopt;
        // The entry invoice stands first in the list and the exit invoice second.
        return std::vector<vendas::NotaPapel>{par->entrada, par->saida};
    }

    const std::optional<QString> numero = vendas::pedirNumeroNotaPapel(
        conexao, pedirNumero, core::zerarcodigo(QString::number(fiscal::numeroNotaAtual(conexao)), 6));
    if (!numero)
        return std::nullopt;
    vendas::NotaPapel n;
    n.codigo = core::codificaBloco(econexao2, QStringLiteral("000061"), 1).first();
    // One code per item, drawn as a block; codItens[k] belongs to venda.itens[k].
    const QStringList codItens = core::codificaBloco(econexao2, QStringLiteral("000062"), int(venda.itens.size()));
    n.numero = *numero;
    n.cfop = QStringLiteral("5102");
    n.movimento = QStringLiteral("S");
    n.data = venda.data;
    n.hora = agora.toString(QStringLiteral("hh:mm"));
    n.codcliente = venda.codcliente;
    n.desconto = venda.desconto;
    // Taken from the sale and not summed from the items.
    n.valorProdutos = venda.subtotal;
    n.totalNota = venda.total;
    n.inf2 = vendas::textoSimplesNota(venda.vfil_simples, venda.vfil_ssimples);
    for (size_t k = 0; k < venda.itens.size(); ++k) {
        const ItemPrevenda& i = venda.itens[k];
        vendas::ItemNotaPapel it;
        it.codigo = codItens[int(k)];
        it.codproduto = i.CODPRODUTO;
        it.cst = i.CST;
        it.cfop = n.cfop;
        it.qtde = i.QTDE;  // a returned item keeps its sign; its unit price comes out positive
        it.total = i.TOTAL;
        it.icms = i.ALIQUOTA;
        // Items without a rate stay out of both sums. A total of 200.00 at 18 adds 200.00 to the
        // base and 36.00 to the tax; a negative total lowers both.
        if (i.ALIQUOTA > 0) {
            n.baseCalculo += i.TOTAL;
            n.valorIcms += i.TOTAL * i.ALIQUOTA / 100.0;
        }
        n.itens.push_back(it);
    }
    return std::vector<vendas::NotaPapel>{n};
}

}  // namespace prevenda
