// Reading the point of sale's quotes.
#include "orcamentos/pdv.h"

namespace orcamentos {

// One query brings each quote with its client and salesman already joined, so no further lookup
// per row is needed. TIPO = 9 picks the point of sale's rows out of c000074. With no match the
// vector comes back empty.
std::vector<OrcamentoPdv> orcamentosPdv(db::Conexao& conexao) {
    // inner joins: a quote whose client or salesman is missing is not listed
    db::Consulta q(conexao, QStringLiteral("select orc.CODIGO, orc.DATA, orc.TOTAL, orc.CODCLIENTE, orc.CODVENDEDOR, "
                                           "cli.NOME, cli.CPF, fun.NOME as FUNCI from c000074 orc, c000007 cli, "
                                           "c000008 fun where orc.CODCLIENTE = cli.CODIGO and "
                                           "orc.CODVENDEDOR = fun.CODIGO and orc.TIPO = 9 order by orc.DATA, orc.CODIGO"));
    std::vector<OrcamentoPdv> l;
    while (q.proxima()) {
        OrcamentoPdv o;
        o.CODIGO = q.texto(QStringLiteral("CODIGO"));
        o.DATA = q.dataHora(QStringLiteral("DATA"));
        o.TOTAL = q.moeda(QStringLiteral("TOTAL"));
        o.CODCLIENTE = q.texto(QStringLiteral("CODCLIENTE"));
        o.CODVENDEDOR = q.texto(QStringLiteral("CODVENDEDOR"));
        o.cliente = q.texto(QStringLiteral("NOME"));
        o.cpf = q.texto(QStringLiteral("CPF"));
        // Both joined tables have a column NOME; the salesman's is selected under the alias FUNCI
        // so that it can be read apart from the client's.
        o.vendedor = q.texto(QStringLiteral("FUNCI"));
        l.push_back(o);
    }
    return l;
}

// Items are tied to their quote through CODNOTA, while CODIGO is the item's own code and sets the
// order. That order matters later: dadosImpressaoPdv numbers the items by their position in the
// vector it is given. A code without items gives an empty vector, not an error.
std::vector<ItemOrcamentoPdv> itensOrcamentoPdv(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select orc.CODIGO, orc.CODPRODUTO, orc.QTDE, orc.UNITARIO, orc.TOTAL, "
                                           "orc.DESCONTO, orc.SERIAL, prod.PRODUTO, prod.UNIDADE from c000075 orc, "
                                           "c000025 prod where orc.CODPRODUTO = prod.CODIGO and orc.CODNOTA = :codigo "
                                           "order by orc.CODIGO"));
    q.param(QStringLiteral("codigo"), codigo);
    std::vector<ItemOrcamentoPdv> l;
    while (q.proxima()) {
        ItemOrcamentoPdv i;
        i.CODIGO = q.texto(QStringLiteral("CODIGO"));
        i.CODPRODUTO = q.texto(QStringLiteral("CODPRODUTO"));
        i.PRODUTO = q.texto(QStringLiteral("PRODUTO"));
        i.UNIDADE = q.texto(QStringLiteral("UNIDADE"));
        i.SERIAL = q.texto(QStringLiteral("SERIAL"));
        i.QTDE = q.real(QStringLiteral("QTDE"));
        i.UNITARIO = q.moeda(QStringLiteral("UNITARIO"));
        i.TOTAL = q.moeda(QStringLiteral("TOTAL"));
        i.DESCONTO = q.moeda(QStringLiteral("DESCONTO"));
        l.push_back(i);
    }
    return l;
}

// Here the quote's code is matched against CODVENDA. parcelaLida converts the current row, so the
// column list has to keep bringing what it reads.
std::vector<Parcela> parcelasOrcamentoPdv(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select PRESTACAO, VENCIMENTO, VALOR, DOCUMENTO, TIPO from c000076 "
                                           "where CODVENDA = :codigo order by PRESTACAO"));
    q.param(QStringLiteral("codigo"), codigo);
    std::vector<Parcela> l;
    while (q.proxima())
        l.push_back(parcelaLida(q));
    return l;
}

// Reads the header again by code and joins it to the items and instalments the caller already
// loaded. The left join keeps a quote whose salesman is not registered, unlike the list of
// orcamentosPdv.
DadosImpressao dadosImpressaoPdv(db::Conexao& conexao, const QString& codigo,
                                 const std::vector<ItemOrcamentoPdv>& itens, std::vector<Parcela> parcelas) {
    db::Consulta q(conexao, QStringLiteral("select orc.CODIGO, orc.DATA, orc.CODCLIENTE, orc.CODVENDEDOR, orc.OBS, "
                                           "orc.SUBTOTAL, orc.DESCONTO, orc.ACRESCIMO, orc.TOTAL, fun.NOME "
                                           "from c000074 orc left join c000008 fun on fun.CODIGO = orc.CODVENDEDOR "
                                           "where orc.CODIGO = :codigo and orc.TIPO = 9"));
    q.param(QStringLiteral("codigo"), codigo);
    // The code is tested together with TIPO = 9, so a quote whose row has since changed type is
    // refused just like a deleted one.
    if (!q.proxima())
        throw Recusa(QStringLiteral("Registro não encontrado!"), QStringLiteral("Erro!"), true);
    DadosImpressao d;
    // c refers into d, so the header fields filled below land directly in the result.
    CabecalhoOrcamento& c = d.orcamento.cabecalho;
    c.CODIGO = q.texto(QStringLiteral("CODIGO"));
    c.DATA = q.dataHora(QStringLiteral("DATA"));
    c.CODCLIENTE = q.texto(QStringLiteral("CODCLIENTE"));
    c.CODVENDEDOR = q.texto(QStringLiteral("CODVENDEDOR"));
    c.OBS[0] = q.texto(QStringLiteral("OBS"));
    c.SUBTOTAL = q.moeda(QStringLiteral("SUBTOTAL"));
    c.DESCONTO = q.moeda(QStringLiteral("DESCONTO"));
    c.ACRESCIMO = q.moeda(QStringLiteral("ACRESCIMO"));
    c.TOTAL = q.moeda(QStringLiteral("TOTAL"));
    d.vendedor = q.texto(QStringLiteral("NOME"));
    d.orcamento.novo = false;
    int n = 0;
    for (const ItemOrcamentoPdv& i : itens) {
        ItemOrcamento o;
        // ITEM is the position padded to three digits: the first item gives 001, the twelfth 012.
        // From 1000 on the number grows wider, since arg pads but does not cut.
        o.ITEM = QStringLiteral("%1").arg(++n, 3, 10, QLatin1Char('0'));
        o.CODPRODUTO = i.CODPRODUTO;
        o.PRODUTO = i.PRODUTO;
        o.UNIDADE = i.UNIDADE;
        o.SERIAL = i.SERIAL;
        o.QTDE = i.QTDE;
        o.UNITARIO = i.UNITARIO;
        o.DESCONTO = i.DESCONTO;
        o.TOTAL = i.TOTAL;
        d.orcamento.itens << o;
    }
    d.orcamento.plano = std::move(parcelas);
    // Uses c.CODCLIENTE, so it must come after the header has been read.
    d.cliente = prevenda::clienteDaImpressao(conexao, c.CODCLIENTE, std::nullopt);
    return d;
}

}  // namespace orcamentos
