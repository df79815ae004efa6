/*
 * Loads a product's price build-up, recalculates it as its figures are edited, stores it and
 * carries re-marked prices into the products. Two tables of member pointers tie column names to
 * the figures of CalculoPreco, so showing, parsing, reading and writing share one list per page.
 * The rules proper edit a CalculoPreco in place and sit in unnamed namespaces; the public
 * functions run them through semEstouro, which hands the result back only when the whole rule
 * succeeds. Recalculating touches memory alone: escreverCalculoPreco stores the build-up, and
 * atualizarPrecosRemarcados later works from the stored rows.
 */
#include "produtos/preco.h"

#include "core/postagem.h"

#include "core/numeros.h"
#include "platform/mascara.h"

#include <QStringList>
#include <stdexcept>
#include <type_traits>

namespace produtos {

// Each entry sets exactly one of the two pointers: the amount as second value, or nullptr there
// and the percentage as third. Code that walks the table tests `valor` first and otherwise
// dereferences `percentual`, so an entry with neither would dereference a null member pointer. The
// names go straight into the SQL text and must be columns of c000026.
const ColunaCalculo kColunasCalculo[] = {
    {"VALOR_ULTIMA_COMPRA", &CalculoPreco::valorUltimaCompra},
    {"ICMS_ENTRADA_P", nullptr, &CalculoPreco::icmsEntradaP},
    {"ICMS_ENTRADA", &CalculoPreco::icmsEntrada},
    {"DESCONTO", &CalculoPreco::desconto},
    {"FRETE", &CalculoPreco::frete},
    {"IPI_P", nullptr, &CalculoPreco::ipiP},
    {"IPI", &CalculoPreco::ipi},
    {"SEGURO", &CalculoPreco::seguro},
    {"OUTRAS_DESPESAS", &CalculoPreco::outrasDespesas},
    {"CUSTO_COMPRA", &CalculoPreco::custoCompra},
    {"NOVO_PRECO_CUSTO", &CalculoPreco::novoPrecoCusto},
    {"ICMS_SAIDA_P", nullptr, &CalculoPreco::icmsSaidaP},
    {"ICMS_SAIDA", &CalculoPreco::icmsSaida},
    {"PIS_P", nullptr, &CalculoPreco::pisP},
    {"PIS", &CalculoPreco::pis},
    {"COFINS_P", nullptr, &CalculoPreco::cofinsP},
    {"COFINS", &CalculoPreco::cofins},
    {"CONTRIBUICAO_SOCIAL_P", nullptr, &CalculoPreco::contribuicaoSocialP},
    {"CONTRIBUICAO_SOCIAL", &CalculoPreco::contribuicaoSocial},
    {"CUSTO_OPERACIONAL_P", nullptr, &CalculoPreco::custoOperacionalP},
    {"CUSTO_OPERACIONAL", &CalculoPreco::custoOperacional},
    {"COMISSAO_P", nullptr, &CalculoPreco::comissaoP},
    {"COMISSAO", &CalculoPreco::comissao},
    {"TOTAL_CUSTO_P", nullptr, &CalculoPreco::totalCustoP},
    {"TOTAL_CUSTO", &CalculoPreco::totalCusto},
    {"LUCRO_P", nullptr, &CalculoPreco::lucroP},
    {"LUCRO", &CalculoPreco::lucro},
    {"PRECO_VENDA", &CalculoPreco::precoVenda},
    {"NOVO_PRECO_VENDA", &CalculoPreco::novoPrecoVenda},
};

// Most of these columns also stand in kColunasCalculo and point at the same members, so both pages
// share those figures. FRETE_IPI_OUTRAS, OUTROS_IMPOSTOS_P and OUTROS_IMPOSTOS are found only
// here.
const ColunaCalculo kColunasPlanilha[] = {
    {"VALOR_ULTIMA_COMPRA", &CalculoPreco::valorUltimaCompra},
    {"FRETE_IPI_OUTRAS", &CalculoPreco::freteIpiOutras},
    {"CUSTO_COMPRA", &CalculoPreco::custoCompra},
    {"ICMS_ENTRADA_P", nullptr, &CalculoPreco::icmsEntradaP},
    {"ICMS_ENTRADA", &CalculoPreco::icmsEntrada},
    {"ICMS_SAIDA_P", nullptr, &CalculoPreco::icmsSaidaP},
    {"ICMS_SAIDA", &CalculoPreco::icmsSaida},
    {"CUSTO_OPERACIONAL_P", nullptr, &CalculoPreco::custoOperacionalP},
    {"CUSTO_OPERACIONAL", &CalculoPreco::custoOperacional},
    {"OUTROS_IMPOSTOS_P", nullptr, &CalculoPreco::outrosImpostosP},
    {"OUTROS_IMPOSTOS", &CalculoPreco::outrosImpostos},
    {"COMISSAO_P", nullptr, &CalculoPreco::comissaoP},
    {"COMISSAO", &CalculoPreco::comissao},
    {"LUCRO_P", nullptr, &CalculoPreco::lucroP},
    {"LUCRO", &CalculoPreco::lucro},
    {"TOTAL_CUSTO_P", nullptr, &CalculoPreco::totalCustoP},
    {"TOTAL_CUSTO", &CalculoPreco::totalCusto},
    {"PRECO_VENDA", &CalculoPreco::precoVenda},
};
// The header declares the tables without a bound, so other sources cannot take their size; the
// count has to be computed here, after the full definition.
const int kTotalColunasPlanilha = static_cast<int>(std::size(kColunasPlanilha));

// Takes a percentage such as 43, not a fraction such as 0.43.
double restoDoPreco(double percentual) {
    const double resto = 100 - percentual;
    // Written as a negated comparison so that a NaN percentage is refused too; `resto <= 0` would
    // let it through.
    if (!(resto > 0))
        throw core::Erro(QString::fromUtf8(kDivisorSemPreco));
    return resto / 100;
}
const int kTotalColunasCalculo = static_cast<int>(std::size(kColunasCalculo));

// The comparison is exact, case included. The pointer returned leads into a static table, so the
// caller never frees it and may keep it.
const ColunaCalculo* colunaCalculo(const QString& coluna, bool planilha) {
    const ColunaCalculo* inicio = planilha ? kColunasPlanilha : kColunasCalculo;
    const ColunaCalculo* fim = inicio + (planilha ? kTotalColunasPlanilha : kTotalColunasCalculo);
    for (const ColunaCalculo* k = inicio; k != fim; ++k)
        if (coluna == QLatin1String(k->coluna))
            return k;
    return nullptr;
}

QString textoFigura(const CalculoPreco& c, const ColunaCalculo& k, const QString& mascara) {
    return k.valor ? core::textoMascara(c.*k.valor, mascara) : platform::formatarMascara(c.*k.percentual, mascara);
}

// The three results must stay apart: nullopt for unreadable text, false for a figure left as it
// was, true for a new value. A test of the optional alone treats false as success.
std::optional<bool> lerFigura(CalculoPreco& c, const ColunaCalculo& k, const QString& texto, const QString& mascara) {
    // Must come before any parsing. With a two-decimal mask, 12.3456 is shown rounded, and parsing
    // that text back would store the rounded figure merely because the user passed through the
    // field.
    if (texto == textoFigura(c, k, mascara))
        return false;
    const QString t = texto.trimmed();
    if (k.valor) {
        const std::optional<core::Moeda> m = t.isEmpty() ? core::Moeda() : core::Moeda::deDigitado(t);
        if (!m)
            return std::nullopt;
        // Compared before the assignment; afterwards the two would always be equal.
        const bool mudou = *m != c.*k.valor;
        c.*k.valor = *m;
        return mudou;
    }
    const std::optional<double> n = t.isEmpty() ? 0.0 : core::numeroDigitado(t);
    if (!n)
        return std::nullopt;
    const bool mudou = *n != c.*k.percentual;
    c.*k.percentual = *n;
    return mudou;
}

// These texts hold accented letters as UTF-8 bytes, so they are turned into QString with fromUtf8;
// reading them as Latin-1 would garble the accents.
const char* const kDivisorSemPreco =
    "O Lucro Desejado somado aos Custos chega a 100% ou mais do preço de venda! O preço não foi alterado.";
const char* const kForaDoAlcance = "O valor calculado passa do limite de um valor em reais! O preço não foi alterado.";
const char* const kProdutoForaDeEdicao = "Produto Não Esta em Edição, Verifique! Impossível alterar preços!";
const char* const kSemRemarcacaoHoje = "Não Há Alteração de Preços para Hoje, verifique!";

namespace {

// The profit percentage is left out on purpose of the sum: divisor adds lucroP itself and margem
// solves for it, so including it here would count it twice.
double somaPercentuaisVenda(const CalculoPreco& c) {
    return c.icmsSaidaP + c.pisP + c.cofinsP + c.contribuicaoSocialP + c.custoOperacionalP + c.comissaoP;
}

// An amount from its percentage of `base`, rounded once to four decimals.
core::Moeda porcento(double percentual, core::Moeda base) { return base * (percentual / 100); }

// A value from its percentage of the purchase invoice's value.
core::Moeda sobreNota(const CalculoPreco& c, double percentual) { return porcento(percentual, c.valorUltimaCompra); }

// Sums the amounts as they stand and does not derive them from their percentages; callers refresh
// those amounts first. Invoice 100, freight 10, IPI 5, discount 3 and entry ICMS 12 give a cost of
// 100 + 10 + 5 - (3 + 12) = 100; with profit 20 and sale costs 30 the price is 150. Both proposed
// figures are overwritten, so a proposed price typed earlier survives only if `lucro` was adjusted
// to it, as margem does.
void custoMaisDespesas(CalculoPreco& c) {
    c.custoCompra = c.valorUltimaCompra + c.frete + c.seguro + c.outrasDespesas + c.ipi - (c.desconto + c.icmsEntrada);
    c.novoPrecoCusto = c.custoCompra;
    c.totalCustoP = somaPercentuaisVenda(c);
    c.totalCusto = c.icmsSaida + c.pis + c.cofins + c.contribuicaoSocial + c.custoOperacional + c.comissao;
    c.precoVenda = c.custoCompra + c.lucro + c.totalCusto;
    c.novoPrecoVenda = c.precoVenda;
}

// Here the percentages are shares of the sale price, not of the invoice value. A proposed cost of
// 57 with 20 % profit and 23 % sale costs gives 57 / 0.57 = 100, then a profit of 20 and costs of
// 23. The price must be known before any amount is derived from it.
void divisor(CalculoPreco& c) {
    const double totalP = somaPercentuaisVenda(c);
    const double resto = restoDoPreco(c.lucroP + totalP);
    c.totalCustoP = totalP;
    c.precoVenda = c.novoPrecoCusto / resto;
    c.novoPrecoVenda = c.precoVenda;
    const core::Moeda pv = c.precoVenda;
    c.icmsSaida = porcento(c.icmsSaidaP, pv);
    c.pis = porcento(c.pisP, pv);
    c.cofins = porcento(c.cofinsP, pv);
    c.contribuicaoSocial = porcento(c.contribuicaoSocialP, pv);
    c.custoOperacional = porcento(c.custoOperacionalP, pv);
    c.comissao = porcento(c.comissaoP, pv);
    // Taken from the summed percentage and rounded once, so it can differ in the last decimal from
    // the sum of the six amounts rounded separately.
    c.totalCusto = porcento(c.totalCustoP, pv);
    c.lucro = porcento(c.lucroP, pv);
}

// Uses the stored totalCustoP, custoCompra and totalCusto. With cost 60, sale costs 20 (20 %) and
// a typed price of 100, lucroP is 100 - (20 + 60) = 20 and lucro is 100 - 80 = 20. The closing
// custoMaisDespesas sums the components again, so it returns the typed price when the stored cost
// and total already agree with them.
void margem(CalculoPreco& c) {
    const core::Moeda preco = c.novoPrecoVenda;
    const bool temPreco = preco > core::Moeda();
    // Without a positive price the ratio counts as 0, which avoids dividing by zero; lucroP then
    // becomes 100 - totalCustoP and the profit amount is kept.
    const double razao = temPreco ? c.custoCompra.toDouble() / preco.toDouble() : 0;
    c.lucroP = 100 - (c.totalCustoP + razao * 100);
    // The profit value follows the typed price, else the cost-plus rule below
    // would give back the price of the old profit instead of the one typed.
    if (temPreco)
        c.lucro = preco - (c.custoCompra + c.totalCusto);
    custoMaisDespesas(c);
}

// Unlike somaPercentuaisVenda, this total includes the profit and subtracts the entry ICMS, so it
// can be zero or negative. totalPlanilha combines the amounts with the same signs; the two have to
// change together.
double totalPlanilhaP(const CalculoPreco& c) {
    return c.icmsSaidaP + c.custoOperacionalP + c.outrosImpostosP + c.comissaoP + c.lucroP - c.icmsEntradaP;
}

core::Moeda totalPlanilha(const CalculoPreco& c) {
    return c.icmsSaida + c.custoOperacional + c.outrosImpostos + c.comissao + c.lucro - c.icmsEntrada;
}

// Refreshes the cost, then the price, but not the single amounts, so totalCusto adds them as they
// were. Purchase 90 plus freight 10 is a cost of 100; a total of 20 % gives 100 / 0.8 = 125. With
// a total of 0 % the old price stays.
void sairCompra(CalculoPreco& n) {
    n.custoCompra = n.valorUltimaCompra + n.freteIpiOutras;
    n.totalCusto = totalPlanilha(n);
    n.totalCustoP = totalPlanilhaP(n);
    if (n.totalCustoP != 0)
        n.precoVenda = n.custoCompra / restoDoPreco(n.totalCustoP);
}

// The order matters: total percentage, price, amounts, total amount. With cost 100, outgoing ICMS
// 18, profit 14 and entry ICMS 12, the total is 20 % and the price 125; the outgoing ICMS is then
// 22.50 and the profit 17.50.
void sairPercentual(CalculoPreco& n) {
    n.totalCustoP = totalPlanilhaP(n);
    if (n.totalCustoP != 0)
        n.precoVenda = n.custoCompra / restoDoPreco(n.totalCustoP);
    // The entry ICMS is a share of the purchase cost, while the amounts below are shares of the
    // sale price just computed.
    if (n.icmsEntradaP != 0)
        n.icmsEntrada = porcento(n.icmsEntradaP, n.custoCompra);
    const auto sobreVenda = [&](double p, core::Moeda& valor) {
        if (p != 0)
            valor = porcento(p, n.precoVenda);
    };
    sobreVenda(n.icmsSaidaP, n.icmsSaida);
    sobreVenda(n.custoOperacionalP, n.custoOperacional);
    sobreVenda(n.outrosImpostosP, n.outrosImpostos);
    sobreVenda(n.comissaoP, n.comissao);
    sobreVenda(n.lucroP, n.lucro);
    n.totalCusto = totalPlanilha(n);
}

}  // namespace

// Builds the record in memory only; the row exists once escreverCalculoPreco has inserted it. The
// sale price stays at its default here, whereas novoCalculoPreco copies the product's.
CalculoPreco novaPlanilhaPreco(const Produto& p, const QString& codigo) {
    CalculoPreco c;
    c.codigo = codigo;
    c.codproduto = p.value(QStringLiteral("CODIGO")).toString();
    c.valorUltimaCompra = core::Moeda::deDouble(p.value(QStringLiteral("PRECOCUSTO")).toDouble());
    c.custoCompra = c.valorUltimaCompra;
    return c;
}

bool campoPoeEmEdicao(CampoPreco campo) {
    switch (campo) {
    case CampoPreco::ValorNota:
    case CampoPreco::IcmsValor:
    case CampoPreco::Desconto:
    case CampoPreco::Frete:
    case CampoPreco::Seguro:
    case CampoPreco::OutrasDespesas:
    case CampoPreco::TotalCustos:
    case CampoPreco::IpiValor:
        return true;
    default:
        return false;
    }
}

namespace {

// Edits `c` directly and is reached through sairCampoPreco, which supplies the copy. The switch
// has no default, so a compiler that checks enum switches can point out a field added to
// CampoPreco without a case.
bool sairCampo(CalculoPreco& c, CampoPreco campo, core::Moeda lembrado) {
    switch (campo) {
    case CampoPreco::ValorNota:
    case CampoPreco::IcmsValor:
    case CampoPreco::Desconto:
    case CampoPreco::Frete:
    case CampoPreco::Seguro:
    case CampoPreco::OutrasDespesas:
    case CampoPreco::TotalCustos:
        // In this group the percentages lead: the entry ICMS and the IPI are derived again from
        // the invoice value, because a new invoice value changes both. They must be ready before
        // custoMaisDespesas adds them up.
        c.icmsEntrada = sobreNota(c, c.icmsEntradaP);
        c.ipi = sobreNota(c, c.ipiP);
        custoMaisDespesas(c);
        return true;
    case CampoPreco::IpiValor:
        // without an invoice value there is no percentage of it: the
        // percentages stay as they are rather than becoming infinite
        if (!c.valorUltimaCompra.ehZero()) {
            // Here the amounts lead and the percentages follow: an IPI of 10 on an invoice of 200
            // becomes 5 %.
            c.icmsEntradaP = c.icmsEntrada.toDouble() / c.valorUltimaCompra.toDouble() * 100;
            c.ipiP = c.ipi.toDouble() / c.valorUltimaCompra.toDouble() * 100;
        }
        custoMaisDespesas(c);
        return true;
    case CampoPreco::IcmsPercentual:
        c.icmsEntrada = sobreNota(c, c.icmsEntradaP);
        custoMaisDespesas(c);
        return true;
    case CampoPreco::IpiPercentual:
        c.ipi = sobreNota(c, c.ipiP);
        // The sums are redone only when the proposed price has moved away from the remembered one.
        // The result is true either way, since the IPI amount was rewritten.
        if (c.novoPrecoVenda != lembrado)
            custoMaisDespesas(c);
        return true;
    case CampoPreco::LucroPercentual:
        // On this path the profit is a share of the invoice value, as suits the cost-plus rule: 30
        // % of 200 is 60. The divisor rule takes the same percentage from the sale price instead.
        c.lucro = sobreNota(c, c.lucroP);
        custoMaisDespesas(c);
        return true;
    case CampoPreco::ComissaoPercentual:
        c.comissao = sobreNota(c, c.comissaoP);
        custoMaisDespesas(c);
        return true;
    case CampoPreco::IcmsSaidaPercentual:
        // This case and the four after it refresh only their own amount. The totals and the price
        // take it in the next time a case or rule runs custoMaisDespesas.
        c.icmsSaida = sobreNota(c, c.icmsSaidaP);
        return true;
    case CampoPreco::PisPercentual:
        c.pis = sobreNota(c, c.pisP);
        return true;
    case CampoPreco::CofinsPercentual:
        c.cofins = sobreNota(c, c.cofinsP);
        return true;
    case CampoPreco::ContribuicaoPercentual:
        c.contribuicaoSocial = sobreNota(c, c.contribuicaoSocialP);
        return true;
    case CampoPreco::CustoOperacionalPercentual:
        c.custoOperacional = sobreNota(c, c.custoOperacionalP);
        return true;
    case CampoPreco::NovoPrecoVenda:
        // An untouched price, or one that is zero or negative, leaves the build-up alone;
        // otherwise merely passing through the field would recompute the profit.
        if (c.novoPrecoVenda == lembrado || !(c.novoPrecoVenda > core::Moeda()))
            return false;
        margem(c);
        return true;
    }
    return false;
}

// divisor starts from novoPrecoCusto, so that has to be set first; custoCompra keeps its value.
void aplicarCusto(CalculoPreco& c, core::Moeda precocusto) {
    c.novoPrecoCusto = precocusto;
    divisor(c);
}

void aplicarVenda(CalculoPreco& c, core::Moeda precovenda) {
    if (!(precovenda > core::Moeda()))
        return;
    c.novoPrecoVenda = precovenda;
    margem(c);
}

// Works on a copy: a figure past what money holds (a price divided by almost
// nothing, a percentage in the millions) is refused with kForaDoAlcance and,
// like every refusal of these rules, leaves each figure as it was.
template <class Regra>
decltype(auto) semEstouro(CalculoPreco& c, Regra&& regra) {
    // The rule sees only `n`. Whatever it throws skips the assignment `c = n`, so the caller never
    // gets a half-calculated build-up.
    CalculoPreco n = c;
    try {
        // A void rule has no result to hold, so it needs its own branch; the other one keeps the
        // result, such as sairCampo's bool, until the copy has been handed back.
        if constexpr (std::is_void_v<std::invoke_result_t<Regra, CalculoPreco&>>) {
            regra(n);
            c = n;
        } else {
            auto r = regra(n);
            c = n;
            return r;
        }
    } catch (const std::overflow_error&) {
        throw core::Erro(QString::fromUtf8(kForaDoAlcance));
    } catch (const std::out_of_range&) {
        throw core::Erro(QString::fromUtf8(kForaDoAlcance));
    } catch (const std::domain_error&) {
        throw core::Erro(QString::fromUtf8(kForaDoAlcance));
    }
}

}  // namespace

// Nested calls, such as margem into custoMaisDespesas, use the inner functions directly, so a
// whole rule shares one copy and succeeds or fails as a unit.
void regraCustoMaisDespesas(CalculoPreco& c) { semEstouro(c, custoMaisDespesas); }
void regraDivisor(CalculoPreco& c) { semEstouro(c, divisor); }
void regraMargem(CalculoPreco& c) { semEstouro(c, margem); }
void planilhaSairCompra(CalculoPreco& c) { semEstouro(c, sairCompra); }
void planilhaSairPercentual(CalculoPreco& c) { semEstouro(c, sairPercentual); }

bool sairCampoPreco(CalculoPreco& c, CampoPreco campo, core::Moeda lembrado) {
    return semEstouro(c, [&](CalculoPreco& n) { return sairCampo(n, campo, lembrado); });
}

void aplicarCustoDoProduto(CalculoPreco& c, core::Moeda precocusto) {
    semEstouro(c, [&](CalculoPreco& n) { aplicarCusto(n, precocusto); });
}

void aplicarVendaDoProduto(CalculoPreco& c, core::Moeda precovenda) {
    semEstouro(c, [&](CalculoPreco& n) { aplicarVenda(n, precovenda); });
}

std::optional<qint64> percentualLucro(core::Moeda precovenda, core::Moeda precocusto) {
    if (precocusto.ehZero())
        return std::nullopt;
    // sale × 100 / cost − 100 = (sale − cost) × 100 / cost, in whole ten-thousandths;
    // the division of integers goes toward zero, as the figure is truncated
    const __int128 diferenca = static_cast<__int128>(precovenda.decimilesimos()) - precocusto.decimilesimos();
    // Multiplying before dividing keeps the precision, and 128 bits leave room for the factor of
    // 100. A sale of 1.00 over a cost of 1.50 gives -5000 × 100 / 15000 = -33, truncated toward
    // zero.
    return static_cast<qint64>(diferenca * 100 / precocusto.decimilesimos());
}

// Reads the columns of both pages in one query, so the record can serve either one.
std::optional<CalculoPreco> lerCalculoPreco(db::Conexao& conexao, const QString& codproduto) {
    QStringList colunas{QStringLiteral("CODIGO"), QStringLiteral("CODPRODUTO"), QStringLiteral("DATA_ALTERACAO"),
                        QStringLiteral("PRECO_AUTOMATICO"), QStringLiteral("ALTERA_AUTOMATICO")};
    for (const ColunaCalculo& k : kColunasCalculo)
        colunas << QString::fromLatin1(k.coluna);
    // Columns shared by the two tables are skipped so that each name is selected once.
    for (const ColunaCalculo& k : kColunasPlanilha)
        if (!colunas.contains(QString::fromLatin1(k.coluna)))
            colunas << QString::fromLatin1(k.coluna);
    db::Consulta q(conexao, QStringLiteral("select first 1 %1 from c000026 where CODPRODUTO = :P order by CODIGO")
                                .arg(colunas.join(QStringLiteral(", "))));
    q.param(QStringLiteral("P"), codproduto);
    if (!q.proxima())
        return std::nullopt;
    CalculoPreco c;
    c.codigo = q.texto(QStringLiteral("CODIGO"));
    c.codproduto = q.texto(QStringLiteral("CODPRODUTO"));
    c.dataAlteracao = q.dataHora(QStringLiteral("DATA_ALTERACAO"));
    c.precoAutomatico = static_cast<int>(q.inteiro(QStringLiteral("PRECO_AUTOMATICO")));
    c.alteraAutomatico = static_cast<int>(q.inteiro(QStringLiteral("ALTERA_AUTOMATICO")));
    // an empty figure reads as 0
    const auto ler = [&](const ColunaCalculo& k) {
        if (k.valor)
            c.*k.valor = q.moeda(QString::fromLatin1(k.coluna));
        else
            c.*k.percentual = q.real(QString::fromLatin1(k.coluna));
    };
    for (const ColunaCalculo& k : kColunasCalculo)
        ler(k);
    // Shared columns are read a second time into the same members with the same values, which
    // changes nothing.
    for (const ColunaCalculo& k : kColunasPlanilha)
        ler(k);
    return c;
}

// The proposed cost and the proposed sale price are not filled in; they keep their defaults until
// a rule computes them.
CalculoPreco novoCalculoPreco(const Produto& p, const QString& codigo, const QDateTime& agora) {
    CalculoPreco c;
    c.codigo = codigo;
    c.codproduto = p.value(QStringLiteral("CODIGO")).toString();
    c.valorUltimaCompra = core::Moeda::deDouble(p.value(QStringLiteral("PRECOCUSTO")).toDouble());
    c.custoCompra = c.valorUltimaCompra;
    c.precoVenda = core::Moeda::deDouble(p.value(QStringLiteral("PRECOVENDA")).toDouble());
    c.dataAlteracao = agora;
    c.precoAutomatico = 1;
    c.alteraAutomatico = 2;
    return c;
}

// Column list, placeholders and bindings all come from the same table, with each parameter named
// after its column, so a new table entry is read and written without further changes here.
void escreverCalculoPreco(db::Conexao& conexao, const CalculoPreco& c, bool novo, bool planilha) {
    QStringList colunas;
    // A worksheet write leaves the change date alone, and that date is what
    // atualizarPrecosRemarcados selects by.
    if (!planilha)
        colunas << QStringLiteral("DATA_ALTERACAO") << QStringLiteral("PRECO_AUTOMATICO")
                << QStringLiteral("ALTERA_AUTOMATICO");
    const ColunaCalculo* inicio = planilha ? kColunasPlanilha : kColunasCalculo;
    const ColunaCalculo* fim = inicio + (planilha ? kTotalColunasPlanilha : kTotalColunasCalculo);
    for (const ColunaCalculo* k = inicio; k != fim; ++k)
        colunas << QString::fromLatin1(k->coluna);
    QString sql;
    if (novo) {
        // The product code is written only on insert; an update never moves a row to another
        // product.
        colunas << QStringLiteral("CODPRODUTO");
        QStringList params;
        for (const QString& col : std::as_const(colunas))
            params << QLatin1Char(':') + col;
        sql = QStringLiteral("insert into c000026 (CODIGO, %1) values (:CODIGO, %2)")
                  .arg(colunas.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
    } else {
        QStringList pares;
        for (const QString& col : std::as_const(colunas))
            pares << col + QStringLiteral(" = :") + col;
        sql = QStringLiteral("update c000026 set %1 where CODIGO = :CODIGO").arg(pares.join(QStringLiteral(", ")));
    }
    db::Consulta q(conexao, sql);
    q.param(QStringLiteral("CODIGO"), c.codigo);
    if (novo)
        q.param(QStringLiteral("CODPRODUTO"), c.codproduto);
    if (!planilha) {
        // A date that was never set is stored as null.
        q.param(QStringLiteral("DATA_ALTERACAO"), c.dataAlteracao.isValid() ? QVariant(c.dataAlteracao) : QVariant());
        q.param(QStringLiteral("PRECO_AUTOMATICO"), c.precoAutomatico);
        q.param(QStringLiteral("ALTERA_AUTOMATICO"), c.alteraAutomatico);
    }
    for (const ColunaCalculo* k = inicio; k != fim; ++k)
        q.param(QString::fromLatin1(k->coluna), k->valor ? QVariant(c.*(k->valor)) : QVariant(c.*(k->percentual)));
    // An update that matches no row means the record is gone. Throwing lets the caller abandon its
    // transaction instead of reporting a save that wrote nothing.
    if (q.executar() == 0)
        throw core::Erro(QStringLiteral("O cálculo de preço deste produto foi excluído em outro terminal."));
}

// An empty `precocusto` tells the caller to leave the product's cost alone, which differs from a
// cost of 0.
PrecosAplicados precosParaProduto(const CalculoPreco& c, core::Moeda custoLembrado) {
    PrecosAplicados r;
    r.precovenda = c.novoPrecoVenda;
    if (c.novoPrecoCusto != custoLembrado)
        r.precocusto = c.valorUltimaCompra;
    return r;
}

int atualizarPrecosRemarcados(db::Conexao& conexao, const QDate& hoje, const std::function<void(int, int)>& progresso) {
    struct Linha {
        QString codigo, codproduto;
        core::Moeda novoPreco;
        QDateTime data;
    };
    // The rows are collected first and the query goes out of scope before the updates start, so no
    // cursor is open on c000026 while its rows change.
    QList<Linha> linhas;
    {
        // A row without a proposed price would leave its product with none:
        // such rows are not re-marked.
        db::Consulta q(conexao, QStringLiteral("select CODIGO, CODPRODUTO, NOVO_PRECO_VENDA, DATA_ALTERACAO from c000026 "
                                               "where DATA_ALTERACAO >= :D and DATA_ALTERACAO < :D1 and "
                                               "NOVO_PRECO_VENDA > 0 order by CODPRODUTO, CODIGO"));
        // The range runs from midnight up to, but not including, the next midnight, so a change at
        // any time of day counts and one at 00:00 tomorrow does not.
        q.param(QStringLiteral("D"), QDateTime(hoje, QTime(0, 0)));
        q.param(QStringLiteral("D1"), QDateTime(hoje.addDays(1), QTime(0, 0)));
        while (q.proxima())
            linhas.append({q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("CODPRODUTO")),
                           q.moeda(QStringLiteral("NOVO_PRECO_VENDA")), q.dataHora(QStringLiteral("DATA_ALTERACAO"))});
    }
    if (linhas.isEmpty())
        return 0;
    // All the updates share one posting, so a failure partway is not meant to leave some products
    // re-marked and others not.
    core::postar(conexao, [&] {
        int feitas = 0;
        for (const Linha& l : std::as_const(linhas)) {
            // The previous prices are copied in the same statement that replaces PRECOVENDA, with
            // the copies listed first; a separate later update would find only the new price.
            // Where one product has several rows, they are applied in code order and the last one
            // sets the price.
            db::Consulta p(conexao, QStringLiteral("update c000025 set PRECOCUSTO_ANTERIOR = PRECOCUSTO, "
                                                   "PRECOVENDA_ANTERIOR = PRECOVENDA, PRECOVENDA = :V, "
                                                   "DATA_REMARCACAO_VENDA = :D where CODIGO = :C"));
            p.param(QStringLiteral("V"), l.novoPreco).param(QStringLiteral("D"), l.data).param(QStringLiteral("C"), l.codproduto);
            // When the product no longer exists, its build-up row keeps the old PRECO_VENDA.
            if (p.executar() > 0) {
                db::Consulta c(conexao, QStringLiteral("update c000026 set PRECO_VENDA = NOVO_PRECO_VENDA where CODIGO = :C"));
                c.param(QStringLiteral("C"), l.codigo).executar();
            }
            // Called inside the posting, before it ends, and also for rows whose product was not
            // found, so `feitas` reaches the total.
            if (progresso)
                progresso(++feitas, static_cast<int>(linhas.size()));
        }
    });
    return static_cast<int>(linhas.size());
}

}  // namespace produtos
