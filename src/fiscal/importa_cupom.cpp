/*
 * Turns the stock movements of a fiscal coupon into an output invoice held in memory. The padded
 * coupon number is first checked for rows that show it already invoiced; then its lines are read,
 * sorted and matched to the product register. Quantities and amounts come from the coupon,
 * descriptions and weights from the products, PIS and COFINS rates from the store, and one pass
 * builds the items and the header totals together. Both queries on the movements depend on the
 * same number and printer serial.
 */
#include "fiscal/importa_cupom.h"

#include "core/codigos.h"
#include "core/numeros.h"
#include "db/conexao.h"
#include "fiscal/item_nota.h"

#include <QTime>

#include <algorithm>
#include <map>
#include <vector>

namespace fiscal {

using core::Moeda;

namespace {

// One coupon movement as stored; `item` is the numeric form of the text CUPOM_ITEM, so that
// sorting follows numbers.
struct LinhaCupom {
    int item = 0;
    QString codProduto, codGrade, serial, codVendedor;
    double qtde = 0, ipi = 0, aliquota = 0, icmsReduzido = 0;
    Moeda unitario, total, desconto, valorIpi;
};

// Takes the number already zero-filled, since the query compares it as it is. A coupon without
// "2D" rows gives an empty vector, which the caller turns into a refusal.
std::vector<LinhaCupom> lerLinhasCupom(db::Conexao& conexao, const QString& cupom, const QString& ecfSerie) {
    db::Consulta q(conexao, QStringLiteral(
                                "select CUPOM_ITEM, CODPRODUTO, QTDE, UNITARIO, TOTAL, DESCONTO, IPI, VALOR_IPI, "
                                "ALIQUOTA, ICMS_REDUZIDO, CODGRADE, SERIAL, CODVENDEDOR from c000032 "
                                "where CUPOM_NUMERO = :N and ECF_SERIE = :E and CUPOM_MODELO = '2D'"));
    q.param(QStringLiteral("N"), cupom).param(QStringLiteral("E"), ecfSerie);
    std::vector<LinhaCupom> linhas;
    while (q.proxima()) {
        LinhaCupom l;
        // Text that is not a number becomes 0 and so sorts after the positive items.
        l.item = q.texto(QStringLiteral("CUPOM_ITEM")).trimmed().toInt();
        l.codProduto = q.texto(QStringLiteral("CODPRODUTO"));
        l.codGrade = q.texto(QStringLiteral("CODGRADE"));
        l.serial = q.texto(QStringLiteral("SERIAL"));
        l.codVendedor = q.texto(QStringLiteral("CODVENDEDOR"));
        l.qtde = q.real(QStringLiteral("QTDE"));
        l.ipi = q.real(QStringLiteral("IPI"));
        l.aliquota = q.real(QStringLiteral("ALIQUOTA"));
        l.icmsReduzido = q.real(QStringLiteral("ICMS_REDUZIDO"));
        l.unitario = q.moeda(QStringLiteral("UNITARIO"));
        l.total = q.moeda(QStringLiteral("TOTAL"));
        l.desconto = q.moeda(QStringLiteral("DESCONTO"));
        l.valorIpi = q.moeda(QStringLiteral("VALOR_IPI"));
        linhas.push_back(std::move(l));
    }
    // CUPOM_ITEM is text: "10" must come before "9"
    std::stable_sort(linhas.begin(), linhas.end(), [](const LinhaCupom& a, const LinhaCupom& b) { return a.item > b.item; });
    return linhas;
}

}  // namespace

QStringList impressorasFiscaisCupom(db::Conexao& conexao) {
    db::Consulta q(conexao,
                   QStringLiteral("select SERIE_EMPRESA, SERIE_EQUIPAMENTO from c000081 order by SERIE_EMPRESA"));
    QStringList r;
    while (q.proxima())
        r << q.texto(QStringLiteral("SERIE_EMPRESA")) + QStringLiteral(" - ") + q.texto(QStringLiteral("SERIE_EQUIPAMENTO"));
    return r;
}

// "001 - ABC123" gives "ABC123"; an entry of six characters or fewer gives an empty string.
QString serieDaImpressora(const QString& entrada) { return entrada.mid(6, 20); }

QString numeroCupom(const QString& digitado) { return core::zerarcodigo(digitado.trimmed(), 6); }

// Does no padding itself: "123" would not match a stored "000123", so pass the result of
// numeroCupom.
bool cupomFaturado(db::Conexao& conexao, const QString& cupom, const QString& ecfSerie) {
    // The coalesce matters: a null CUPOM_MODELO compared with '2D' would be neither true nor false
    // in SQL, and that row would go unnoticed.
    db::Consulta q(conexao, QStringLiteral("select first 1 1 from c000032 where CUPOM_NUMERO = :N and ECF_SERIE = :E "
                                           "and coalesce(CUPOM_MODELO, '') <> '2D'"));
    q.param(QStringLiteral("N"), cupom).param(QStringLiteral("E"), ecfSerie);
    return q.proxima();
}

CupomImportado importarCupomFiscal(db::Conexao& conexao, db::Conexao& econexao2, const NotaSaida& tela,
                                   const QString& cupom, const QString& ecfSerie) {
    CupomImportado r;
    r.cupom = numeroCupom(cupom);
    r.ecfSerie = ecfSerie;
    if (cupomFaturado(conexao, r.cupom, ecfSerie))
        throw RecusaCupom(QString::fromUtf8(kCupomJaFaturado), RecusaCupom::Motivo::JaFaturado);
    const std::vector<LinhaCupom> linhas = lerLinhasCupom(conexao, r.cupom, ecfSerie);
    if (linhas.empty())
        throw RecusaCupom(QString::fromUtf8(kCupomNaoEncontrado), RecusaCupom::Motivo::NaoEncontrado);
    // Each product is read once however many lines sell it. The key is the code exactly as the
    // line holds it, so the `at` further down finds an entry for every line.
    std::map<QString, ProdutoNota> produtos;
    for (const LinhaCupom& l : linhas) {
        if (produtos.count(l.codProduto))
            continue;
        auto p = lerProdutoNota(conexao, l.codProduto);
        if (!p)
            throw RecusaCupom(QStringLiteral("O produto %1 da linha %2 do cupom não está mais cadastrado! Nada foi "
                                             "importado.")
                                  .arg(l.codProduto.trimmed())
                                  .arg(l.item),
                              RecusaCupom::Motivo::ProdutoInexistente);
        produtos.emplace(l.codProduto, std::move(*p));
    }
    const LojaNota loja = lerLojaNota(conexao, tela.codfilial);

    // Header fields are copied one by one rather than taking `tela` whole, so items and totals
    // already on the screen do not mix with the coupon's.
    NotaSaida& n = r.nota;
    n.codfilial = tela.codfilial;
    n.numero = tela.numero;
    n.cfop = tela.cfop;
    n.natureza = tela.natureza;
    n.data = tela.data;
    n.dataSaida = tela.dataSaida;
    n.codcliente = tela.codcliente;
    n.modelo = tela.modelo;
    n.serie = tela.serie;
    n.tipoFinalidade = tela.tipoFinalidade;
    n.indpres = tela.indpres;
    n.gerarReceber = tela.gerarReceber;
    n.gerarDuplicata = tela.gerarDuplicata;
    n.hora = QTime::currentTime().toString(QStringLiteral("hh:mm"));
    n.movimento = QStringLiteral("S");
    // The lines are sorted downwards, so the seller is that of the highest item number: with items
    // 1 to 3, item 3's.
    n.codvendedor = linhas.front().codVendedor;
    n.baixarEstoque = false;  // BAIXA_ESTOQUE "N": the coupon's sale already moved the stock
    n.inf[0] = QStringLiteral("REF. AO CUPOM NÚMERO ") + r.cupom;

    for (const LinhaCupom& l : linhas) {
        r.linhas << l.codProduto + QStringLiteral(" - ") + core::textoMascara(l.total, QStringLiteral("#,###,##0.00"));
        const ProdutoNota& p = produtos.at(l.codProduto);
        ItemNota i;
        i.codProduto = l.codProduto;
        i.produto = p.produto;
        i.unidade = p.unidade;
        i.codBarra = p.codbarra;
        i.item = l.item;
        i.qtde = l.qtde;
        i.unitario = l.unitario;
        i.total = l.total;
        i.subtotal = l.total;
        i.aliquotaIpi = l.ipi;
        i.valorIpi = l.valorIpi;
        i.icmsReduzido = l.icmsReduzido;
        i.codGrade = l.codGrade;
        i.serial = l.serial;
        i.pesoBruto = p.peso;
        i.pesoLiquido = p.pesoLiquido;
        i.aliquotaIcms = p.aliquota;
        i.cst = p.cst;
        i.cfop = tela.cfop;
        // Rates are percentages: a total of 200.00 at 18 gives 36.00. A line without a rate leaves
        // value and base as ItemNota starts them.
        if (l.aliquota > 0) {
            i.valorIcms = l.total * l.aliquota / 100.0;
            i.baseCalculo = l.total;
        }
        // PIS and COFINS depend on the product's flag but use the store's rates, on the line total
        // before discount.
        if (p.piscofins.trimmed() == QLatin1String("S")) {
            i.pisAliquota = loja.pis;
            i.cofinsAliquota = loja.cofins;
            i.pisBase = i.cofinsBase = l.total;
            i.pisValor = l.total * loja.pis / 100.0;
            i.cofinsValor = l.total * loja.cofins / 100.0;
        }
        n.itens.push_back(std::move(i));

        n.valorProdutos += l.total;
        n.desconto += l.desconto;
        n.valorTotalIpi += l.valorIpi;
        // The header base is net of discount: 200.00 less 20.00 at 18 adds 180.00 to the base and
        // 32.40 to the ICMS.
        if (l.aliquota > 0) {
            n.baseCalculo += l.total - l.desconto;
            n.valorIcms += (l.total - l.desconto) * l.aliquota / 100.0;
        }
    }
    n.itensQtde = static_cast<int>(linhas.size());
    // Products of 200.00 with 20.00 of discount give 180.00; the IPI is summed in its own field
    // and stays out of this total.
    n.totalNota = n.valorProdutos - n.desconto;
    // Drawn after every refusal above, so a coupon that is turned away uses up no code.
    n.codigo = core::codifica(econexao2, QStringLiteral("000061"));
    return r;
}

}  // namespace fiscal
