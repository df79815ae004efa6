/*
 * Recomputes a purchase item's amounts in place as the user leaves its fields, from the note's
 * conference values and what the item already holds. Nothing is kept between calls, so order
 * matters: the subtotal, total and expense shares come first, calcularIcms builds the ICMS and
 * substitution figures on them, and calcularLivrosFiscais closes by reading the ICMS base and the
 * IPI amount. Shares follow the item's part of the note's products value, which is tested for zero
 * before the division. Input that cannot be used is thrown as Recusa, with the name of a field.
 */
#include "compras/calculo_item.h"

#include <array>

namespace compras {

const char* const kSemTotalProdutos =
    "Valor dos Produtos da Nota Não Informado! Não é possível ratear frete, seguro, outras despesas e desconto.";

namespace {

bool umDe(const QString& v, std::initializer_list<const char*> lista) {
    for (const char* s : lista)
        if (v == QLatin1String(s))
            return true;
    return false;
}

// a × b ÷ c, for the apportioning of the note's values by the item's share
Moeda proporcao(Moeda a, Moeda b, Moeda c) { return (a * b.toDouble()) / c.toDouble(); }
Moeda percentual(Moeda base, double p) { return base * (p / 100.0); }

// Every share below divides by the note's products value: refused before any
// column is written.
void exigirTotalProdutos(const NotaEntrada& n) {
    if (n.conf_totalprodutos.ehZero())
        throw Recusa(QString::fromUtf8(kSemTotalProdutos), QStringLiteral("QTDE"));
}

// With the flag set, calcularIcms takes the item's share of the note's discount off the base;
// without it nothing more is subtracted there, as the item's own discount is already off its
// total.
bool descontoNaNota(const NotaEntrada& n) { return n.desconto_incidente != 0; }
bool baseComDespesas(const NotaEntrada& n) { return n.baseicms_produtos != 0; }

void ratearDespesas(const NotaEntrada& n, ItemEntrada& i) {
    // An item of 200.00 in products of 1000.00 takes a fifth: 10.00 of a 50.00 freight. Callers
    // run exigirTotalProdutos first, since the divisor is not tested here.
    i.frete = proporcao(n.conf_frete, i.total, n.conf_totalprodutos);
    i.seguro = proporcao(n.conf_seguro, i.total, n.conf_totalprodutos);
    i.outras = proporcao(n.conf_outras, i.total, n.conf_totalprodutos);
}

// A = T + F + O with the base flag, T without it
Moeda baseReduzivel(const NotaEntrada& n, const ItemEntrada& i) {
    return baseComDespesas(n) ? i.total + i.frete + i.outras : i.total;
}

// the reduction read as the effective rate
void reducaoComoAliquota(const NotaEntrada& n, ItemEntrada& i) {
    // On 100.00, a reduction of 7 and a rate of 18 give a base of 38.89 and a tax of 7.00, which
    // is 7% of the whole. It divides by the rate, so calcularIcms returns on a zero rate before
    // coming here.
    i.icms_base = baseReduzivel(n, i) * (i.icms_reducao / i.icms_aliquota);
    i.icms_valor = percentual(i.icms_base, i.icms_aliquota);
}

}  // namespace

bool aliquotaIcmsAceita(double aliquota) {
    static constexpr std::array kAceitas{0.0, 7.0, 12.0, 17.0, 18.0, 25.0, 27.0};
    // Exact comparison works because the listed rates are whole numbers, which a double holds
    // exactly; 17.5 is refused.
    for (double a : kAceitas)
        if (aliquota == a)
            return true;
    return false;
}

bool cstSubstituicao(const QString& cst) { return umDe(cst, {"010", "020", "060", "070", "110", "210"}); }

void sairQuantidade(const NotaEntrada& n, ItemEntrada& i) {
    // Both amounts wait in locals until the check has passed, so a refusal leaves the item
    // untouched.
    const Moeda subtotal = i.unitario * i.qtde;
    const Moeda total = subtotal - i.desconto;
    const bool rateia = total > Moeda();
    if (rateia)
        exigirTotalProdutos(n);
    i.subtotal = subtotal;
    i.total = total;
    if (!rateia)
        return;
    ratearDespesas(n, i);
    // The share follows the subtotal, the value before discount: 200.00 of 1000.00 takes 6.00 of a
    // 30.00 discount.
    if (n.conf_desconto > Moeda() && !descontoNaNota(n))
        i.desconto = proporcao(n.conf_desconto, i.subtotal, n.conf_totalprodutos);
}

void sairUnitario(const NotaEntrada& n, ItemEntrada& i) {
    if (i.unitario.ehZero())
        throw Recusa(QStringLiteral("Valor do Item Não Informado, Verifique..."), QStringLiteral("UNITARIO"));
    if (n.conf_desconto > Moeda())
        exigirTotalProdutos(n);
    i.subtotal = i.unitario * i.qtde;
    if (n.conf_desconto > Moeda())
        i.desconto = proporcao(n.conf_desconto, i.subtotal, n.conf_totalprodutos);
    i.total = descontoNaNota(n) ? i.subtotal : i.subtotal - i.desconto;
}

void sairDesconto(const NotaEntrada& n, ItemEntrada& i) {
    const Moeda subtotal = i.unitario * i.qtde;
    const Moeda total = descontoNaNota(n) ? i.total : subtotal - i.desconto;
    if (total > Moeda())
        exigirTotalProdutos(n);
    i.subtotal = subtotal;
    i.total = total;
    if (i.total > Moeda())
        ratearDespesas(n, i);
}

void sairPercentualDesconto(ItemEntrada& i, double p) {
    if (p > 0)
        i.desconto = percentual(i.subtotal, p);
}

void calcularIcms(const NotaEntrada& n, ItemEntrada& i) {
    if (!aliquotaIcmsAceita(i.icms_aliquota)) {
        i.icms_aliquota = 0;
        throw Recusa(QStringLiteral("Aliquota fora da faixa!"), QStringLiteral("ICMS_ALIQUOTA"));
    }
    const Moeda t = i.total, f = i.frete, o = i.outras;
    Moeda d;
    if (descontoNaNota(n)) {
        exigirTotalProdutos(n);
        d = proporcao(n.conf_desconto, i.subtotal, n.conf_totalprodutos);
    }
    // With a total of 200.00, freight 10.00, other expenses 4.00 and a discount share of 6.00, the
    // base is 208.00 with the base flag and 194.00 without it.
    i.icms_base = baseComDespesas(n) ? t + f + o - d : t - d;
    i.icms_valor = percentual(i.icms_base, i.icms_aliquota);
    if (i.icms_aliquota == 0) {
        i.sub_margem = 0;
        i.icms_base = i.sub_base = i.sub_valor = i.icms_valor = {};
        return;
    }
    const QString& cst = i.cst;
    if (cstSubstituicao(cst)) {
        const bool reduzida = umDe(cst, {"020", "070"});
        if (reduzida && i.icms_reducao > 0 && !i.icms_base.ehZero()) {
            reducaoComoAliquota(n, i);
            // above 7 the same field is the share cut from the base
            if (i.icms_reducao > 7) {
                const Moeda tfo = t + f + o;
                // A reduction of 30 on 200.00 cuts 60.00, leaving 140.00 with the base flag; this
                // replaces the figures reducaoComoAliquota has just set.
                const Moeda corte = percentual(tfo, i.icms_reducao);
                i.icms_base = baseComDespesas(n) ? tfo - corte : t - corte;
                i.icms_valor = percentual(i.icms_base, i.icms_aliquota);
            }
        }
        if (!reduzida && i.icms_retido == QLatin1String("S") && n.conf_icmsredito_perc > 0) {
            if (i.sub_margem == 0)
                i.sub_base = (t + f + o + n.item_especial_total) * (1 + n.conf_icmsredito_perc / 100.0);
        } else if (i.sub_margem > 0 && i.icms_aliquota > 0) {
            if (i.icms_base.ehZero()) {
                i.icms_base = baseComDespesas(n) ? t + f + o : t + f;
                i.icms_valor = percentual(i.icms_base, i.icms_aliquota);
            }
            // A total of 200.00 with a margin of 40 gives 280.00; at 18% that is 50.40, and taking
            // off the item's own ICMS of 36.00 leaves 14.40.
            i.sub_base = t + percentual(t, i.sub_margem);
            i.sub_valor = percentual(i.sub_base, i.icms_aliquota) - i.icms_valor;
        } else if (i.icms_base.ehZero()) {
            i.icms_base = baseComDespesas(n) ? t + f + o : t;
            i.icms_valor = percentual(i.icms_base, i.icms_aliquota);
        }
    } else if (umDe(cst, {"040", "030"})) {
        // calcularLivrosFiscais below replaces this by the item's value less the ICMS base, except
        // under the CFOPs of its first list, where it stands.
        i.icms_isento = t;
    } else if (umDe(cst, {"041", "050", "090"})) {
        i.icms_naotributado = t;
    } else if (i.icms_reducao > 0) {
        reducaoComoAliquota(n, i);
    }
    calcularLivrosFiscais(i);
}

void sairBaseIcms(ItemEntrada& i) { i.icms_valor = percentual(i.icms_base, i.icms_aliquota); }

void sairBaseSubstituicao(const NotaEntrada& n, ItemEntrada& i) {
    if (i.sub_margem != 0)
        return;
    const Moeda tfo = i.total + i.frete + i.outras;
    if (i.icms_retido == QLatin1String("S") && n.conf_icmsredito_perc > 0)
        i.sub_base = (tfo + i.sub_produtos) + tfo * (n.conf_icmsredito_perc / 100.0);
    else if (i.sub_produtos.ehZero() && i.sub_base > Moeda())
        i.sub_valor = percentual(i.sub_base, i.icms_aliquota) - i.icms_valor;
}

void sairProdutosSubstituicao(const NotaEntrada& n, ItemEntrada& i) {
    if (i.icms_retido == QLatin1String("S") && n.conf_icmsredito_perc > 0) {
        if (i.sub_margem == 0)
            i.sub_base =
                (i.total + i.frete + i.outras + n.item_especial_total) * (1 + n.conf_icmsredito_perc / 100.0);
    } else if (i.sub_produtos > Moeda()) {
        // An item of 200.00 among 1000.00 of products under substitution takes a fifth of the
        // note's base and amount: 280.00 of 1400.00 and 14.40 of 72.00.
        i.sub_base = proporcao(i.total, n.conf_basesub, i.sub_produtos);
        i.sub_valor = proporcao(i.total, n.conf_valorsub, i.sub_produtos);
    }
}

QString textoTipoIpi(const QString& tipo) {
    if (tipo.startsWith(kIpiNormal))
        return QStringLiteral("1.IPI Normal");
    if (tipo.startsWith(kIpiAproveitado))
        return QStringLiteral("2.IPI Aproveit.50%");
    return QStringLiteral("0.Não Tem IPI");
}

bool escolherTipoIpi(ItemEntrada& i, const QString& tipo) {
    // rows written before kept the combo's text; its first character is the kind
    i.ipi_tipo = tipo.isEmpty() ? kIpiSem : tipo.left(1);
    // Any other first character falls back to kIpiSem, so the row holds just one of the three
    // kinds.
    const bool com = i.ipi_tipo == kIpiNormal || i.ipi_tipo == kIpiAproveitado;
    if (!com) {
        i.ipi_tipo = kIpiSem;
        i.ipi_aliquota = 0;
        i.ipi_base = i.ipi_valor = {};
    }
    calcularLivrosFiscais(i);
    return com;
}

void sairAliquotaIpi(ItemEntrada& i) {
    if (i.ipi_aliquota > 0) {
        i.ipi_base = i.total;
        i.ipi_valor = percentual(i.ipi_base, i.ipi_aliquota);
    }
}

void sairBaseIpi(ItemEntrada& i) {
    if (i.ipi_aliquota > 0)
        i.ipi_valor = percentual(i.ipi_base, i.ipi_aliquota);
    calcularLivrosFiscais(i);
}

void calcularLivrosFiscais(ItemEntrada& i) {
    const Moeda s = i.subtotal - i.desconto + i.frete + i.seguro + i.outras;
    const Moeda b = i.icms_base;
    const QString& cst = i.cst;
    // Cleared on each run because the IPI is added to it at the end; without this, repeated runs
    // would pile it up.
    i.icms_outras = {};
    if (umDe(i.cfop, {"1152", "1102", "2102", "1403", "2403"})) {
        if (umDe(cst, {"020", "070"}))
            i.icms_isento = s - b;
        else if (umDe(cst, {"010", "060", "110", "210"}))
            i.icms_outras = s;
    } else if (umDe(cst, {"040", "030"})) {
        i.icms_isento = s - b;
    } else if (umDe(cst, {"041", "050", "090"})) {
        i.icms_naotributado = s - b;
    }
    // Assigns over what the CFOP and CST chose above, so the IPI has to be added after it.
    if ((cst == QLatin1String("000") && i.icms_valor.ehZero()) ||
        umDe(i.cfop, {"1553", "1653", "1556", "2352", "2556", "1407", "2407", "1303", "1253", "1551", "2551"}))
        i.icms_outras = s;
    if (i.ipi_valor > Moeda())
        i.icms_outras += i.ipi_valor;
}

}  // namespace compras
