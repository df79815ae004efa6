/*
 * Turns a purchased item into a price worksheet and keeps its figures consistent while it is
 * edited. The store's rates and the product's stored row are read first; montarPrecoCompra then
 * folds the item into that row or starts a new one. From there one PrecoCompra, changed in place,
 * carries the state: leaving a field, the price apart, refreshes entry amounts from their rates
 * and recomputes cost, price and sale-side amounts. Confirmation comes last, because it copies
 * whatever price stands at that moment.
 */
#include "compras/preco_compra.h"

namespace compras {

namespace {

// `p` is a percentage, not a fraction: a base of 200 at 18 gives 36.
Moeda taxa(Moeda base, double p) { return base * (p / 100.0); }

// A flag left false keeps that entry amount as it stands, typed or stored. The base is the unit
// purchase value, never the cost, which is itself computed from these amounts.
void entradasPelasTaxas(PrecoCompra& p, bool icms, bool pis, bool cofins, bool ipi) {
    produtos::CalculoPreco& c = p.calculo;
    if (icms)
        c.icmsEntrada = taxa(c.valorUltimaCompra, c.icmsEntradaP);
    if (pis)
        p.pisEntrada = taxa(c.valorUltimaCompra, p.pisEntradaP);
    if (cofins)
        p.cofinsEntrada = taxa(c.valorUltimaCompra, p.cofinsEntradaP);
    if (ipi)
        c.ipi = taxa(c.valorUltimaCompra, c.ipiP);
}

}  // namespace

LojaCompra lerLojaCompra(db::Conexao& conexao, const QString& codempresa) {
    db::Consulta q(conexao, QStringLiteral("select UF, OPTANTE_SIMPLES, PIS, COFINS from c000004 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codempresa);
    LojaCompra l;
    if (q.proxima()) {
        l.uf = q.texto(QStringLiteral("UF"));
        // Anything but "N" counts as the simple regime, an empty text included; a store without a
        // row keeps the struct's false.
        l.optanteSimples = q.texto(QStringLiteral("OPTANTE_SIMPLES")) != QLatin1String("N");
        l.pis = q.real(QStringLiteral("PIS"));
        l.cofins = q.real(QStringLiteral("COFINS"));
    }
    return l;
}

std::optional<PrecoCompra> lerPrecoCompra(db::Conexao& conexao, const QString& codproduto) {
    std::optional<produtos::CalculoPreco> c = produtos::lerCalculoPreco(conexao, codproduto);
    if (!c)
        return std::nullopt;
    PrecoCompra p;
    p.calculo = *c;
    db::Consulta q(conexao, QStringLiteral("select PIS_ENTRADA_P, PIS_ENTRADA, COFINS_ENTRADA_P, COFINS_ENTRADA from "
                                           "c000026 where CODIGO = :C"));
    // The second read goes by the build-up row's own code, found by the first one, not by the
    // product's.
    q.param(QStringLiteral("C"), c->codigo);
    if (q.proxima()) {
        p.pisEntradaP = q.real(QStringLiteral("PIS_ENTRADA_P"));
        p.pisEntrada = q.moeda(QStringLiteral("PIS_ENTRADA"));
        p.cofinsEntradaP = q.real(QStringLiteral("COFINS_ENTRADA_P"));
        p.cofinsEntrada = q.moeda(QStringLiteral("COFINS_ENTRADA"));
    }
    return p;
}

PrecoCompra montarPrecoCompra(std::optional<PrecoCompra> existente, const ItemEntrada& i, const ProdutoCompra& p,
                              const LojaCompra& loja, const QDateTime& agora) {
    PrecoCompra r;
    // Set before the copy below, which replaces the whole worksheet, this flag included.
    r.novo = !existente;
    if (existente)
        r = *existente;
    produtos::CalculoPreco& c = r.calculo;
    c.codproduto = p.codigo;
    if (r.novo)
        c.dataAlteracao = agora;
    // Stock units bought: 10 boxes of 12 make 120, so a total of 240 gives a unit value of 2.00,
    // and expenses of 12 raise the cost to 2.10. A quantity of 0 divides by 1 instead.
    const double u0 = i.fracao > 0 ? i.qtde * i.fracao : i.qtde;
    const double u = u0 == 0 ? 1 : u0;
    const Moeda despesas = i.frete + i.seguro + i.outras;
    c.valorUltimaCompra = i.total / u;
    c.custoCompra = (i.total + despesas) / u;
    c.freteIpiOutras = despesas / u;
    if (p.piscofins == QLatin1String("S")) {
        r.pisEntradaP = c.pisP = loja.pis;
        r.cofinsEntradaP = c.cofinsP = loja.cofins;
    }
    // The early return keeps a new row out of the regime and reduction rules below: its entry and
    // sale ICMS both start at the item's plain rate.
    if (r.novo) {
        c.icmsEntradaP = c.icmsSaidaP = i.icms_aliquota;
        c.ipiP = i.ipi_aliquota;
        // a new build-up holds the item's amounts, a stored one per unit
        c.frete = i.frete;
        c.seguro = i.seguro;
        c.outrasDespesas = i.outras;
        return r;
    }
    const double qf = i.qtde * (i.fracao == 0 ? 1 : i.fracao);
    const double porUnidade = qf == 0 ? 1 : qf;
    if (i.frete > Moeda())
        c.frete = i.frete / porUnidade;
    if (i.seguro > Moeda())
        c.seguro = i.seguro / porUnidade;
    if (i.outras > Moeda())
        c.outrasDespesas = i.outras / porUnidade;
    // Without a rate, one is derived from the amount: IPI of 12 on a total of 240 gives 5 %. The
    // zero test guards the division, and with neither figure the stored rate stays.
    if (i.ipi_aliquota > 0)
        c.ipiP = i.ipi_aliquota;
    else if (i.ipi_valor > Moeda() && !i.total.ehZero())
        c.ipiP = i.ipi_valor.toDouble() * 100 / i.total.toDouble();
    if (!loja.optanteSimples)
        c.icmsEntradaP = i.icms_reducao > 0 ? i.icms_reducao : i.icms_aliquota;
    return r;
}

QString tituloPrecoCompra(bool novo) {
    return novo ? QStringLiteral("Atualização de Preço de Venda  -  Inclusão")
                : QStringLiteral("Atualização de Preço de Venda  -  Alteração");
}

// With a value of 10, freight 1, IPI 0.50 and ICMS 1.80 this shows 9.70; entry PIS of 0.17 and
// COFINS of 0.76 bring the next recalculation to 8.77.
void custoAoAbrir(PrecoCompra& p) {
    produtos::CalculoPreco& c = p.calculo;
    c.custoCompra = c.valorUltimaCompra + c.frete + c.seguro + c.outrasDespesas + c.ipi - (c.icmsEntrada + c.desconto);
}

void recalcularPrecoCompra(PrecoCompra& p) {
    // Worked on a copy, stored back only at the end, so a refusal from restoDoPreco leaves `p`
    // untouched.
    produtos::CalculoPreco c = p.calculo;
    c.totalCustoP = c.icmsSaidaP + c.pisP + c.cofinsP + c.contribuicaoSocialP + c.custoOperacionalP + c.comissaoP;
    const double resto = produtos::restoDoPreco(c.lucroP + c.totalCustoP);
    c.custoCompra = c.valorUltimaCompra + c.frete + c.seguro + c.outrasDespesas + c.ipi -
                    (c.icmsEntrada + p.pisEntrada + p.cofinsEntrada + c.desconto);
    c.novoPrecoCusto = c.custoCompra;
    // The rates are shares of the price, not of the cost, hence the division: a remainder of 0.5
    // turns a cost of 50 into a price of 100. The amounts below need this price first.
    c.precoVenda = c.custoCompra <= Moeda() ? Moeda() : c.custoCompra / resto;
    c.novoPrecoVenda = c.precoVenda;
    c.icmsSaida = taxa(c.precoVenda, c.icmsSaidaP);
    c.pis = taxa(c.precoVenda, c.pisP);
    c.cofins = taxa(c.precoVenda, c.cofinsP);
    c.contribuicaoSocial = taxa(c.precoVenda, c.contribuicaoSocialP);
    c.custoOperacional = taxa(c.precoVenda, c.custoOperacionalP);
    c.comissao = taxa(c.precoVenda, c.comissaoP);
    c.totalCusto = taxa(c.precoVenda, c.totalCustoP);
    c.lucro = taxa(c.precoVenda, c.lucroP);
    p.calculo = c;
}

void sairCampoPrecoCompra(PrecoCompra& p, CampoPrecoCompra campo) {
    using C = CampoPrecoCompra;
    // The entry amounts change before the recalculation can throw, so they too go into a copy that
    // replaces `p` only on success.
    PrecoCompra novo = p;
    switch (campo) {
    case C::PrecoVenda:
        return;  // a typed price stays until the next recalculation
    case C::IcmsEntradaP:
        entradasPelasTaxas(novo, true, false, false, false);
        break;
    case C::PisEntradaP:
        entradasPelasTaxas(novo, false, true, false, false);
        break;
    case C::CofinsEntradaP:
        entradasPelasTaxas(novo, false, false, true, false);
        break;
    case C::IpiP:
        entradasPelasTaxas(novo, false, false, false, true);
        break;
    case C::LucroP:
        // A new profit refreshes ICMS and IPI from their rates but leaves the entry PIS and COFINS
        // amounts as they are.
        entradasPelasTaxas(novo, true, false, false, true);
        break;
    default:
        // an amount typed into an entry line is replaced by its rate's
        entradasPelasTaxas(novo, true, true, true, true);
        break;
    }
    recalcularPrecoCompra(novo);
    p = novo;
}

void confirmarPrecoCompra(PrecoCompra& p, bool produtoTambem, const QDateTime& agora) {
    // A typed price never went through the recalculation, so novoPrecoVenda still holds the
    // computed one until this line.
    p.calculo.novoPrecoVenda = p.calculo.precoVenda;
    p.calculo.dataAlteracao = agora;
    p.precoDigitado = p.calculo.precoVenda;
    p.atualizarProduto = produtoTambem;
    // Updating the product cancels any group re-pricing chosen earlier; updating the grid alone
    // keeps it.
    if (produtoTambem)
        p.grupoRemarcacao.clear();
}

AjustesCompra lerAjustesCompra(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select first 1 RAMO_ATIVIDADE, CADASTRO_PRODUTO from c000001"));
    // With no settings row these defaults stay, and grupoParaRemarcar then returns no group.
    AjustesCompra a;
    if (q.proxima()) {
        a.ramoAtividade = static_cast<int>(q.inteiro(QStringLiteral("RAMO_ATIVIDADE")));
        a.cadastroProduto = q.texto(QStringLiteral("CADASTRO_PRODUTO")).trimmed();
    }
    return a;
}

// The product screen is compared exactly, so it must arrive trimmed, as lerAjustesCompra leaves
// it.
QString grupoParaRemarcar(int ramoAtividade, const QString& cadastroProduto, const QString& codmarca) {
    // an empty brand is no group: it would take every product without one
    if (ramoAtividade != 2 || cadastroProduto != QLatin1String("NORMAL") || codmarca.trimmed().isEmpty() ||
        codmarca == QLatin1String("000001"))
        return {};
    return codmarca;
}

QString perguntaGrupo(const QString& codmarca) {
    return QStringLiteral("Deseja Atualizar os Produtos do Grupo Remarcação ") + codmarca + QStringLiteral(" ?");
}

}  // namespace compras
