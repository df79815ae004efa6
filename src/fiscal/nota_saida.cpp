/*
 * Works out the money amounts of an output invoice held in memory, changing the caller's object in
 * place and never touching the database. Closing an invoice is a two-step path: ratearDesconto
 * writes each item's discount share and returns what was applied, then totalizarNota rebuilds the
 * header from the items and that result. The instalment and Simples Nacional text functions read
 * totalNota, so they need the totals to be current first. Payment and client credit rules work on
 * their own structures, and conferirPagamento may rewrite the cash amount it is given.
 */
#include "fiscal/nota_saida.h"

#include "core/numeros.h"

#include <algorithm>

namespace fiscal {

using core::Moeda;

namespace {

Moeda somaSubtotais(const NotaSaida& nota) {
    Moeda s;
    for (const auto& item : nota.itens) s += item.subtotal;
    return s;
}

// The item's share of the discount and its total; a share is never taken from
// anything but qtde × unitario as the item entry stored it.
void aplicarParte(ItemNota& item, Moeda parte) {
    item.desconto = parte;
    item.total = item.subtotal - parte;
}

// Returns the sum of the shares really applied, not the discount asked for. When the subtotals add
// up to zero or less there are no weights to share by, so every share is cleared and the discount
// applied is zero. Example: 10.00 over subtotals of 30.00 and 70.00 gives shares of 3.00 and 7.00,
// and item totals of 27.00 and 63.00.
Moeda espalhar(NotaSaida& nota, Moeda desconto, Moeda soma) {
    if (soma <= Moeda{}) {
        for (auto& item : nota.itens) aplicarParte(item, Moeda{});
        return Moeda{};
    }
    std::vector<Moeda> pesos;
    pesos.reserve(nota.itens.size());
    for (const auto& item : nota.itens) pesos.push_back(item.subtotal);
    const auto partes = core::ratear(desconto, pesos);
    Moeda aplicado;
    for (std::size_t i = 0; i < nota.itens.size(); ++i) {
        aplicarParte(nota.itens[i], partes[i]);
        aplicado += partes[i];
    }
    return aplicado;
}

// The ST this sale charges: an item whose ICMS was charged by substitution
// earlier keeps its amounts as the retained tax the NF-e reports, which no
// header sum and no total may take again.
Moeda stCobrada(const NotaSaida& nota, bool porCsosn) {
    Moeda s;
    for (const auto& item : nota.itens)
        if (!stRetida(item, porCsosn)) s += item.icmsSub;
    return s;
}

// Reads the two IPI totals from the header, so totalizarNota must finish its item loop before
// calling this. The ST is not included; callers that charge it add it themselves.
Moeda acrescimos(const NotaSaida& nota) {
    return nota.frete + nota.seguro + nota.outrasDespesas + nota.valorTotalIpi + nota.valorTotalIpiDev;
}

// Pads to two digits without cutting longer numbers: 3 gives "03" and 100 gives "100".
QString numeroParcela(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

Duplicata novaDuplicata(const NotaSaida& nota, int n, QDate vencimento, Moeda valor) {
    Duplicata d;
    d.numero = numeroParcela(n);
    d.vencimento = vencimento;
    d.documento = nota.numero + u'/' + QString::number(n);
    d.valor = valor;
    return d;
}

}  // namespace

bool stRetida(const ItemNota& item, bool porCsosn) {
    if (porCsosn) return item.csosn.left(3) == QLatin1String("500");
    // the CST's first character is the origin, as the NF-e reads it
    bool ok = false;
    // "060" leaves "60" once the origin is skipped and counts as retained. A CST stored without
    // its origin, "60", leaves "0" and does not; an empty one fails the conversion and does not
    // either.
    const int cst = item.cst.mid(1, 3).trimmed().toInt(&ok);
    return ok && cst == 60;
}

Moeda totalDigitado(const NotaSaida& nota) {
    return nota.valorProdutos + nota.servicosTotal - nota.desconto + acrescimos(nota);
}

ResultadoRateio ratearDesconto(NotaSaida& nota) {
    ResultadoRateio r;
    r.somaSubtotais = somaSubtotais(nota);
    // The header discount comes first; descontoItem is used only when the header has none.
    const Moeda aRatear = nota.desconto > Moeda{} ? nota.desconto : nota.descontoItem;
    if (nota.descontoPorItem) {
        // With no header amount to spread, each item keeps the discount it already has and only
        // its total is worked out again.
        if (nota.desconto + nota.descontoItem <= Moeda{}) {
            for (auto& item : nota.itens) {
                aplicarParte(item, item.desconto);
                r.descontoAplicado += item.desconto;
            }
        } else {
            r.descontoAplicado = espalhar(nota, aRatear, r.somaSubtotais);
        }
    } else {
        // When the items carry discounts, neither those nor the item totals are rewritten here.
        // Shares left by an earlier spread count as the items' own, so repeating the call with the
        // same amounts gives the same result.
        Moeda proprios;
        for (const auto& item : nota.itens) proprios += item.desconto;
        // The items' own discounts win over a header discount typed beside them.
        r.descontoAplicado = proprios > Moeda{} ? proprios : espalhar(nota, aRatear, r.somaSubtotais);
    }
    return r;
}

void totalizarNota(NotaSaida& nota, const ResultadoRateio& rateio, bool lojaSubstituta, bool porCsosn) {
    const auto n = static_cast<int>(nota.itens.size());
    const bool comPeso = std::any_of(nota.itens.begin(), nota.itens.end(),
                                     [](const ItemNota& i) { return i.pesoBruto + i.pesoLiquido > 0; });
    // When no item carries a weight, the header weights stay as they were instead of being zeroed.
    // Otherwise they are rebuilt as unit weight times quantity.
    if (comPeso) {
        nota.pesoBruto = 0;
        nota.pesoLiquido = 0;
    }
    // The loop below adds onto these fields, so they must start at zero or a second call would
    // double them. For a tax-substitute store the ICMS base and value simply stay at zero.
    nota.baseCalculo = nota.valorIcms = nota.baseSub = nota.icmsSub = Moeda{};
    nota.valorTotalIpi = nota.valorTotalIpiDev = nota.valorIsentoIcms = Moeda{};
    // Freight, insurance and other expenses enter the ICMS base evenly per item,
    // in cents with the residue on the last one.
    const auto despesas = n > 0 ? core::repartir(nota.frete + nota.seguro + nota.outrasDespesas, n)
                                : std::vector<Moeda>{};
    for (int i = 0; i < n; ++i) {
        const auto& item = nota.itens[static_cast<std::size_t>(i)];
        if (comPeso) {
            nota.pesoBruto += item.pesoBruto * item.qtde;
            nota.pesoLiquido += item.pesoLiquido * item.qtde;
        }
        nota.valorIsentoIcms += item.isento;
        if (!lojaSubstituta) {
            // The item's stored ICMS value only decides whether it counts; the amount is computed
            // again on the enlarged base. Example: 10.00 of freight over two items adds 5.00 to
            // each, so a base of 100.00 at 18 % becomes 105.00 and gives 18.90. The share of an
            // item without a base is not passed on to the others.
            const Moeda base = item.baseCalculo + despesas[static_cast<std::size_t>(i)];
            if (item.baseCalculo > Moeda{}) nota.baseCalculo += base;
            if (item.valorIcms > Moeda{}) nota.valorIcms += (base * item.aliquotaIcms / 100.0).arredondar(2);
        }
        if (!stRetida(item, porCsosn)) {
            nota.baseSub += item.baseSub;
            nota.icmsSub += item.icmsSub;
        }
        nota.valorTotalIpi += item.valorIpi;
        nota.valorTotalIpiDev += item.ipiDevolvido;
    }
    nota.itensQtde = n;
    // The discount must be taken exactly once. Per item, the products value is already net, so the
    // header discount is zeroed; per invoice, the products value stays gross and the total
    // subtracts it. Example: subtotals of 100.00, a discount of 10.00 and freight of 5.00 give
    // products of 90.00 or 100.00, and a total of 95.00 both ways.
    if (nota.descontoPorItem) {
        nota.valorProdutos = rateio.somaSubtotais - rateio.descontoAplicado;
        nota.desconto = Moeda{};
        nota.descontoItem = rateio.descontoAplicado;
        nota.totalNota = nota.valorProdutos + acrescimos(nota) + nota.icmsSub;
    } else {
        nota.valorProdutos = somaSubtotais(nota);
        nota.desconto = rateio.descontoAplicado;
        nota.descontoItem = Moeda{};
        nota.totalNota = nota.valorProdutos + acrescimos(nota) + nota.icmsSub + nota.servicosTotal - nota.desconto;
    }
    nota.valorProdutos = nota.valorProdutos.arredondar(2);
    nota.totalNota = nota.totalNota.arredondar(2);
}

void fecharTotais(NotaSaida& nota, bool lojaSubstituta, bool porCsosn) {
    // totalizarNota leaves the applied discount in this field for per-item invoices. Without
    // clearing it, closing the same invoice again would spread that sum by weight and overwrite
    // the discounts set on each item.
    nota.descontoItem = Moeda{};
    const auto rateio = ratearDesconto(nota);
    totalizarNota(nota, rateio, lojaSubstituta, porCsosn);
}

// The CSOSN is compared whole here, while stRetida looks at its first three characters. One 101
// item decides the class even when 201 items are present.
ClasseSimples classeSimples(const NotaSaida& nota) {
    const auto tem = [&](const char* csosn) {
        return std::any_of(nota.itens.begin(), nota.itens.end(),
                           [&](const ItemNota& i) { return i.csosn == QLatin1String(csosn); });
    };
    if (tem("101")) return ClasseSimples::ComCredito;
    if (tem("201")) return ClasseSimples::SemCredito;
    return ClasseSimples::Comum;
}

std::array<QString, 4> textosSimples(const NotaSaida& nota, double aliquotaCredito) {
    std::array<QString, 4> inf;
    inf[0] = QStringLiteral("DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL");
    switch (classeSimples(nota)) {
    case ClasseSimples::Comum:
        inf[1] = QStringLiteral("NÃO GERA DIREITO A CRÉDITO FISCAL DE ICMS, DE ISS E DE IPI");
        break;
    case ClasseSimples::SemCredito:
        inf[1] = QStringLiteral("NÃO GERA DIREITO A CRÉDITO FISCAL DE ISS E DE IPI");
        inf[2] = QStringLiteral("PERMITE O APROVEITAMENTO DO CRÉDITO DE ICMS,NOS TERMOS DO ART.23 DA LC 123/2006");
        break;
    case ClasseSimples::ComCredito: {
        // Example: a total of 1050.00 with 50.00 of ST at a rate of 2.5 gives a credit of 25.00.
        const Moeda credito = (nota.totalNota - nota.icmsSub) * aliquotaCredito / 100.0;
        inf[1] = QStringLiteral("NÃO GERA DIREITO A CRÉDITO FISCAL DE ISS E DE IPI");
        inf[2] = QStringLiteral("PERMITE O APROVEITAMENTO DO CRÉDITO DE ICMS NO VALOR DE R$ ") + credito.texto(2, u',');
        inf[3] = QStringLiteral("CORRESPONDENTE A ") + Moeda::deDouble(aliquotaCredito).texto(2, u',') +
                 QStringLiteral(" %, NOS TERMOS DO ART. 23 DA LC 123/2006");
        break;
    }
    }
    return inf;
}

void recalcularServicos(NotaSaida& nota, bool porCsosn) {
    nota.servicosTotal = Moeda{};
    for (auto& linha : nota.servicos) {
        linha.total = (linha.unitario * linha.qtde).arredondar(2);
        nota.servicosTotal += linha.total;
    }
    // With a rate of zero or less, the ISS amount already stored is left untouched.
    if (nota.aliquotaIss > 0) nota.servicosIss = (nota.servicosTotal * nota.aliquotaIss / 100.0).arredondar(2);
    // The ST is summed from the items again rather than read from the header, but the products
    // value, IPI totals and discount are taken as the header holds them.
    nota.totalNota = nota.valorProdutos + acrescimos(nota) + stCobrada(nota, porCsosn) + nota.servicosTotal - nota.desconto;
}

void duplicatasPorCondicao(NotaSaida& nota, const std::vector<ParcelaPlano>& plano) {
    nota.duplicatas.clear();
    int r = 0;
    for (const auto& parcela : plano) {
        // Interest applies to the instalment's own share: 50 % of 100.00 with 2 % interest gives
        // 51.00.
        Moeda valor = nota.totalNota * parcela.percentual / 100.0;
        if (parcela.juros > 0) valor += valor * parcela.juros / 100.0;
        ++r;
        nota.duplicatas.push_back(novaDuplicata(nota, r, nota.data.addDays(parcela.dias), valor.arredondar(2)));
    }
    // A plan of the whole total without interest adds up to it exactly: the
    // cent the roundings lose or gain goes to the last instalment.
    double percentuais = 0;
    bool juros = false;
    for (const auto& parcela : plano) {
        percentuais += parcela.percentual;
        juros = juros || parcela.juros > 0;
    }
    // The percentages are summed as doubles, so the comparison goes through Moeda to keep a tiny
    // binary error from missing 100. Example: 10.00 split as 33.33, 33.33 and 33.34 % rounds to
    // 3.33 three times, and the last one becomes 3.34. Plans with interest or another sum keep
    // their rounded values.
    if (!nota.duplicatas.empty() && !juros && Moeda::deDouble(percentuais) == Moeda::deCentavos(10000)) {
        Moeda antes;
        for (std::size_t i = 0; i + 1 < nota.duplicatas.size(); ++i) antes += nota.duplicatas[i].valor;
        nota.duplicatas.back().valor = nota.totalNota.arredondar(2) - antes;
    }
}

// A count of zero or less just removes the existing duplicates. Each due date is counted from the
// emission date, not from the previous one, so an invoice of 31 January falls due at the end of
// February and then on 31 March.
void duplicatasIguais(NotaSaida& nota, int k) {
    nota.duplicatas.clear();
    if (k <= 0) return;
    const auto partes = core::repartir(nota.totalNota, k);
    for (int m = 1; m <= k; ++m)
        nota.duplicatas.push_back(novaDuplicata(nota, m, nota.data.addMonths(m), partes[static_cast<std::size_t>(m - 1)]));
}

Moeda diferencaFaturamento(const NotaSaida& nota) {
    Moeda soma;
    for (const auto& d : nota.duplicatas) soma += d.valor;
    // Without duplicates, or when they sum to zero, there is nothing to compare and the whole
    // total is not reported as a difference.
    if (soma.ehZero()) return Moeda{};
    const Moeda diferenca = nota.totalNota - soma;
    const Moeda limite = Moeda::deCentavos(10);
    // A gap of 0.09 either way shows as zero, while 0.10 is shown.
    if (diferenca < limite && diferenca > -limite) return Moeda{};
    return diferenca;
}

}  // namespace fiscal

namespace fiscal {

// diferenca and the checks of conferirPagamento rest on this sum, so a new means of payment must
// be added here to count as paid.
Moeda PagamentoNota::soma() const {
    return dinheiro + chequeVista + chequePrazo + cartaoCredito + cartaoDebito + convenio + crediario + outros + boleto;
}

double percentualDoSubtotal(const PagamentoNota& pagamento, Moeda valor) {
    if (pagamento.subtotal.ehZero()) return 0;
    return valor.toDouble() * 100.0 / pagamento.subtotal.toDouble();
}

// The result is not rounded to cents here.
Moeda valorDoPercentual(const PagamentoNota& pagamento, double percentual) {
    if (percentual == 0) return Moeda{};
    return pagamento.subtotal * percentual / 100.0;
}

// The checks run in a fixed order and the first failure returns. The amounts may already have
// changed by then, since an empty breakdown is filled with cash before any check.
ConferenciaPagamento conferirPagamento(PagamentoNota& p) {
    const auto recusa = [](const char* mensagem, const char* titulo, CampoPagamento foco) {
        return ConferenciaPagamento{DesfechoPagamento::Recusado, QString::fromUtf8(mensagem), QString::fromUtf8(titulo),
                                    foco, Moeda{}};
    };
    if (p.soma().ehZero()) p.dinheiro = p.total;
    // Still zero after the fill above means the invoice total itself is zero.
    if (p.soma().ehZero())
        return {DesfechoPagamento::SemPagamento,
                QStringLiteral("Sem pagamento informado, será salvo como SEM PAGAMENTO."), QStringLiteral("Atenção"),
                CampoPagamento::Nenhum, Moeda{}};
    if (p.crediario + p.convenio > p.total + Moeda::deCentavos(10))
        return recusa("Os lançamentos em crediário/convênio não pode ultrapassar o valor total da venda! Favor verificar!",
                      "Atenção", CampoPagamento::Crediario);
    // A positive difference means the payment falls short; only a sliver below one cent is let
    // through.
    if (p.diferenca() > Moeda::deDecimilesimos(10))
        return recusa("O Somatório dos valores pagos é inferior ao total da venda!", "Erro", CampoPagamento::Nenhum);
    if (p.crediario > Moeda{} && p.convenio > Moeda{})
        return recusa("Não é possível efetuar pagamento de convênio em conjunto com crediário! Favor verificar", "Erro",
                      CampoPagamento::Convenio);
    ConferenciaPagamento ok;
    // Taken before the change comes off the cash. Example: 100.00 in cash for a total of 80.00
    // records 100.00 here and leaves 80.00 as cash. With 90.00 on card and 5.00 in cash, the
    // excess of 15.00 is more than the cash and is refused.
    ok.somaGravada = p.soma();
    const Moeda diferenca = p.diferenca();
    if (!diferenca.ehZero()) {
        // the change: a payment above the total comes off the cash only
        if (-diferenca > p.dinheiro)
            return recusa("Os valores informados nas formas de pagamento não confere com o valor total desta venda! "
                          "Favor verificar!",
                          "Atenção", CampoPagamento::Dinheiro);
        p.dinheiro += diferenca;
    }
    return ok;
}

// The client's status is tested before the limit, and a limit of zero means no limit applies.
// Example: a limit of 500.00 with 450.00 open leaves 50.00, so 50.00 passes and 50.01 is above the
// limit.
SituacaoCredito creditoCliente(const ClienteCredito& cliente, Moeda crediario) {
    if (cliente.situacao == 3) return SituacaoCredito::Bloqueado;
    if (cliente.situacao == 2) return SituacaoCredito::EmObservacao;
    if (!cliente.limite.ehZero() && crediario > cliente.limite - cliente.emAberto) return SituacaoCredito::AcimaDoLimite;
    return SituacaoCredito::Livre;
}

// Livre gives an empty text. The blocked message is a plain statement, while the other two end in
// a question for the user to answer.
QString textoCredito(SituacaoCredito situacao, const ClienteCredito& cliente) {
    switch (situacao) {
    case SituacaoCredito::Bloqueado:
        return QStringLiteral("Cliente com crédito bloqueado! Não será possível prosseguir com o fechamento!");
    case SituacaoCredito::EmObservacao: {
        QString t = QStringLiteral("Cliente está com cadastro em observação: \n");
        for (const auto& obs : cliente.observacoes) t += obs + u'\n';
        return t + QStringLiteral("\nDeseja prosseguir com a venda?");
    }
    case SituacaoCredito::AcimaDoLimite:
        return QStringLiteral("Este cliente possue um limite disponível de:\n ---> R$ ") + core::FloatToStr(cliente.limite.toDouble()) +
               QStringLiteral("  <--- \nÉ necessário autorização para prosseguir! \nDeseja continuar?");
    case SituacaoCredito::Livre:
        break;
    }
    return {};
}

// The result depends on whether conferirPagamento has run, because it takes the change off the
// cash. Example: 80.00 on credit plus 20.00 in cash for a total of 80.00 ends with no cash, hence
// no down payment.
bool temEntrada(const PagamentoNota& p) {
    return (p.crediario > Moeda{} || p.convenio > Moeda{}) && p.dinheiro > Moeda{};
}

}  // namespace fiscal
