/*
 * Receives one or several open instalments at the cash desk or through a bank account.
 * receberParcelas refuses what cannot be posted, has planoUnica or planoVarias work out in memory
 * the new balances, receipts, cash rows and any remainder, then draws the codes and writes it all
 * in one core::postar. The planning trusts the rows as the list showed them, which is why each
 * update checks the stored balance again. The discount check and its question are left to the
 * caller, as receberParcelas does not run them.
 */
#include "financeiro/recebimento.h"

#include "core/codigos.h"
#include "core/configuracoes.h"
#include "core/postagem.h"
#include "financeiro/credito_banco.h"
#include "financeiro/receber.h"

#include <QLocale>
#include <algorithm>

namespace financeiro {

using core::Moeda;

const QString kSemMeioDeRecebimento = QStringLiteral("Favor informar o meio do recebimento!");
const QString kNenhumaParcelaEmAberto = QStringLiteral("Nenhuma das parcelas selecionadas está em aberto");
const QString kErroNoProcessamento = QStringLiteral("Houve erro no processamento!");

QString parcelaAlteradaEmOutroTerminal(const QString& codigo) {
    return QStringLiteral("A conta %1 foi recebida ou alterada em outro terminal! "
                          "Filtre novamente e confira antes de continuar.")
        .arg(codigo);
}

// Without a row in c000001 the struct's own defaults stay. A NULL permission counts as 0, which
// conferirDesconto treats as discounts forbidden.
ConfiguracaoRecebimento lerConfiguracaoRecebimento(db::Conexao& conexao, const QString& btnRec) {
    ConfiguracaoRecebimento c;
    db::Consulta q(conexao, QStringLiteral("select CONTASRECEBER_DESCONTO_PERMITIR, CONTASRECEBER_DESCONTO_PERCENT "
                                           "from c000001"));
    if (q.proxima()) {
        c.descontoPermitir = q.ehNulo(QStringLiteral("CONTASRECEBER_DESCONTO_PERMITIR"))
                                 ? 0
                                 : int(q.inteiro(QStringLiteral("CONTASRECEBER_DESCONTO_PERMITIR")));
        c.descontoPercent = q.real(QStringLiteral("CONTASRECEBER_DESCONTO_PERCENT"));
    }
    c.restantePadraoSim = btnRec.trimmed() == QLatin1String("1");
    return c;
}

// desconto1 is a percentage and desconto2 an amount. With permission 0 an amount above zero is
// Proibido; with permission 1 and a limit of 5, a discount of 5 is Livre and 5.01 is
// PedeSupervisor.
ChecagemDesconto conferirDesconto(const ConfiguracaoRecebimento& cfg, double desconto1, Moeda desconto2) {
    if (cfg.descontoPermitir == 0 && desconto2.dm > 0)
        return ChecagemDesconto::Proibido;
    if (cfg.descontoPermitir == 1 && desconto1 > cfg.descontoPercent)
        return ChecagemDesconto::PedeSupervisor;
    return ChecagemDesconto::Livre;
}

QString perguntaDescontoMaximo(double percentual) {
    // The locale is fixed, so 5 reads "5,00" whatever the workstation's settings.
    return QStringLiteral("Desconto máximo permito:\r ---> R$ ") +
           QLocale(QLocale::Portuguese, QLocale::Brazil).toString(percentual, 'f', 2) +
           QStringLiteral("%  <--- \rÉ necessário autorização para prosseguir! \rDeseja continuar?");
}

// Positive when money is missing, negative when too much was handed over: for a total of 100,
// means of 80 give 20 and means of 120 give -20. A bank receipt counts as exactly the total, so it
// gives zero.
Moeda PagamentoParcelas::diferenca() const {
    const Moeda soma = destino == DestinoRecebimento::Banco ? total : meios.soma();
    return total - soma;
}

namespace {

Moeda cent(Moeda v) { return v.arredondar(2); }

// What the posting does to one instalment.
struct Baixa {
    // Points into the caller's PagamentoParcelas without owning it, so a Baixa must not outlive
    // that object.
    const ParcelaDaLista* lida = nullptr;
    // The new values to store, not differences to add.
    Moeda VALOR_ATUAL, VALOR_PAGO;
    int SITUACAO = 1;
    bool recebeu = false;  // gets the payment date and a receipt
};

// What the posting will write, worked out before the transaction opens; only the codes are filled
// in later, by receberParcelas.
struct Plano {
    std::vector<Baixa> parcelas;
    std::vector<Recibo> recibos;
    std::vector<caixa::Lancamento> linhas;
    std::optional<NovaParcela> restante;
    ResultadoRecebimento resultado;
};

// The sign picks the drawer side: with gaveta, 50 enters as 50, and -20 leaves as 20 while VALOR
// stays -20.
void linha(Plano& pl, const PagamentoParcelas& p, int movimento, Moeda valor, const QString& conta,
           const QString& historico, bool gaveta) {
    // cash rows carry the notes that entered or left the drawer; the other means only their VALOR
    const Moeda entrada = gaveta && valor.dm > 0 ? valor : Moeda();
    const Moeda saida = gaveta && valor.dm < 0 ? -valor : Moeda();
    caixa::Lancamento l = caixa::lancamentoNoCaixa(p.caixa, movimento, entrada, saida, valor, conta, historico);
    l.codcaixa = p.caixa.codigo;
    pl.linhas.push_back(l);
}

// With change of 20, cash 50 and card 70 give a cash row of 30 and a card row of 70; a cheque of
// 120 alone gives its own row of 120 and then a cash row of -20.
void linhasDoCaixa(Plano& pl, const PagamentoParcelas& p, const MeiosRecebimento& meios, Moeda troco,
                   const QString& conta, const QString& sufixo) {
    const QString nome = p.nomeCliente.left(20);
    const QString historico = QStringLiteral("Recebto. ") + nome + sufixo;
    if (p.destino == DestinoRecebimento::Caixa) {
        // the change leaves the drawer once: netted in the cash row, or its own row
        // right after the first row of another means
        Moeda pendente = troco;
        if (!meios.dinheiro.ehZero()) {
            linha(pl, p, 9, meios.dinheiro - pendente, conta, historico, true);
            pendente = Moeda();
        }
        // The order here is the order of the rows, and so decides which one the change follows.
        const std::pair<int, Moeda> outros[] = {
            {10, meios.chequeav}, {11, meios.chequeap}, {12, meios.cartao}, {15, meios.boleto}};
        for (const auto& [movimento, valor] : outros) {
            if (valor.ehZero())
                continue;
            linha(pl, p, movimento, valor, conta, historico, false);
            if (!pendente.ehZero()) {
                caixa::Lancamento l = caixa::lancamentoNoCaixa(p.caixa, 9, Moeda(), pendente, -pendente, conta,
                                                               QStringLiteral("Troco no Recebto. ") + nome + sufixo);
                l.codcaixa = p.caixa.codigo;
                pl.linhas.push_back(l);
                pendente = Moeda();
            }
        }
    } else {
        // A bank receipt touches no drawer: one row for the whole total.
        linha(pl, p, 15, p.total, conta, historico, false);
    }
    // Discount and interest get rows of their own for either destination, and neither moves the
    // drawer.
    if (p.desconto2.dm > 0)
        linha(pl, p, 14, p.desconto2, conta, QStringLiteral("Desc.Recebto. ") + nome + sufixo, false);
    if (p.juros.dm > 0)
        linha(pl, p, 13, p.juros, conta, QStringLiteral("Juros Recebido ") + nome + sufixo, false);
}

Recibo reciboBase(const PagamentoParcelas& p, const ParcelaDaLista& l) {
    Recibo r;
    r.CODCONTA = contaDoRecibo(l.CODIGO);
    r.DATA = p.data;
    r.CODCLIENTE = l.CODCLIENTE;
    // The enum's number is stored as it is, so renumbering DestinoRecebimento would change the
    // meaning of CAIXA_BANCO.
    r.CAIXA_BANCO = int(p.destino);
    return r;
}

// Take a balance of 100, interest of 5 and a total of 105. Paying 80 leaves 25 open; paying 120
// gives change of 15 and closes the instalment, or with p.credito leaves it open at -15.
Plano planoUnica(const PagamentoParcelas& p, const ParcelaDaLista& l, const QString& conta) {
    Plano pl;
    const bool banco = p.destino == DestinoRecebimento::Banco;
    const MeiosRecebimento meios = banco ? MeiosRecebimento() : p.meios;
    // For a bank, soma equals the total, so neither change nor credit can arise.
    const Moeda soma = banco ? p.total : meios.soma();
    const Moeda dif = p.total - soma;
    Baixa a{&l, l.VALOR_ATUAL, l.VALOR_PAGO, 1, true};
    Moeda troco, credito;
    if (dif.dm >= 0 || p.credito) {
        a.VALOR_PAGO += soma;
        a.VALOR_ATUAL = cent(l.VALOR_ATUAL + p.juros - p.desconto2 - soma);
        if (dif.dm < 0)
            credito = -dif;  // stays on the instalment as a balance below zero
    } else {
        troco = -dif;
        // soma + dif is the total again, so the change does not count as paid.
        a.VALOR_PAGO += soma + dif;
        a.VALOR_ATUAL = cent(l.VALOR_ATUAL + p.juros - (p.desconto2 + soma + dif));
    }
    a.VALOR_PAGO = cent(a.VALOR_PAGO);
    // a cent or so either way counts as paid
    if (a.VALOR_ATUAL > Moeda::deCentavos(-2) && a.VALOR_ATUAL < Moeda::deCentavos(2)) {
        // The bounds are exclusive: of the amounts in cents, -0.01, 0.00 and 0.01 get here, while
        // 0.02 stays open as a debt and -0.02 as a credit.
        a.VALOR_ATUAL = Moeda();
        a.SITUACAO = 2;
    }
    pl.parcelas.push_back(a);

    Recibo r = reciboBase(p, l);
    r.VALOR_PARCELA = p.liquido;
    r.VALOR_JUROS = p.juros;
    r.VALOR_DESCONTO = p.desconto2;
    // What was handed over, change included: 120 against a total of 105 is stored as 120 with
    // TROCO 15.
    r.VALOR_PAGO = soma;
    r.DINHEIRO = meios.dinheiro;
    r.CHEQUEAV = meios.chequeav;
    r.CHEQUEAP = meios.chequeap;
    r.CARTAO = meios.cartao;
    r.BOLETO = meios.boleto;
    r.TROCO = troco;
    r.CREDITO = credito;
    pl.recibos.push_back(r);

    linhasDoCaixa(pl, p, meios, troco, conta, QStringLiteral(" - Docto: ") + l.DOCUMENTO);
    pl.resultado.codigosRecebidos = l.CODIGO;
    pl.resultado.troco = troco;
    pl.resultado.credito = credito;
    return pl;
}

// Expects `abertas` sorted and not empty. Every instalment closes when the payment is exact,
// change was given or a remainder takes the shortfall; otherwise the money is used up one
// instalment after the other.
Plano planoVarias(const PagamentoParcelas& p, const std::vector<const ParcelaDaLista*>& abertas,
                  const QString& conta) {
    Plano pl;
    const bool banco = p.destino == DestinoRecebimento::Banco;
    MeiosRecebimento meios = banco ? MeiosRecebimento() : p.meios;
    const Moeda soma = banco ? p.total : meios.soma();
    Moeda dif = p.total - soma;
    Moeda credito, troco;
    if (dif.dm < 0) {
        if (p.credito) {
            credito = -dif;
        } else {
            // the change comes out of the cash received
            troco = -dif;
            // Cash of 120 for a total of 100 becomes 100. With less cash than change the figure
            // falls below zero and becomes a cash row leaving the drawer.
            meios.dinheiro += dif;
            dif = Moeda();
        }
    }
    // A total of 300 with 200 paid closes all the instalments and opens a new one of 100.
    const bool restante = dif.dm > 0 && p.gerarRestante;

    // the discount shared by balance, the last instalment taking what is left
    std::vector<Moeda> saldos;
    for (const ParcelaDaLista* l : abertas)
        saldos.push_back(l->VALOR_ATUAL);
    const std::vector<Moeda> descontos =
        p.desconto2.ehZero() ? std::vector<Moeda>(abertas.size()) : core::ratear(p.desconto2, saldos);

    // The discount counts as money: 90 paid with 10 off covers a balance of 100. The two counters
    // are apart because A falls by what is owed, interest included, and B by the listed balance
    // alone.
    Moeda B = soma + p.desconto2;  // what is left for the receipts
    Moeda A = B;                   // what is left for the instalments
    std::vector<Moeda> pesos;
    std::vector<size_t> comRecibo;
    for (size_t i = 0; i < abertas.size(); ++i) {
        const ParcelaDaLista& l = *abertas[i];
        Baixa a{&l, l.VALOR_ATUAL, l.VALOR_PAGO, 1, false};
        if (restante || dif.ehZero()) {
            a.VALOR_PAGO += l.VALOR_ATUAL;
            a.VALOR_ATUAL = Moeda();
            a.SITUACAO = 2;
            a.recebeu = true;
        } else if (A.dm > 0) {
            a.recebeu = true;
            const Moeda devido = p.juros.dm > 0 ? l.restante() : l.VALOR_ATUAL;
            // With interest charged, 90 left, 95 owed and 5 waived, the instalment closes and A
            // falls to -5, so the later ones are not reached.
            if (devido <= A + (p.juros.dm > 0 ? p.jurosDispensados : Moeda())) {
                a.VALOR_PAGO += l.VALOR_ATUAL;
                A -= devido;
                a.VALOR_ATUAL = Moeda();
                a.SITUACAO = 2;
            } else {
                // with interest charged, the instalment's interest and fine join its balance
                a.VALOR_PAGO += A;
                a.VALOR_ATUAL = cent(devido - A);
                A = Moeda();
            }
        }
        // an instalment the money did not reach stays as it was: no payment date, no receipt
        if (!a.recebeu)
            continue;
        a.VALOR_PAGO = cent(a.VALOR_PAGO);
        // Catches a rest lost in rounding: 10.004 owed against 10.00 leaves 0.004, which becomes
        // 0.00 and closes the instalment.
        if (a.VALOR_ATUAL.dm <= 0) {
            a.VALOR_ATUAL = Moeda();
            a.SITUACAO = 2;
        }
        pl.parcelas.push_back(a);

        Recibo r = reciboBase(p, l);
        // `l` still holds the listed values, so the receipt shows the balance before this payment.
        r.VALOR_PARCELA = l.VALOR_ATUAL;
        // A balance of 100 with a factor of 0.02 and VALOR_JUROS of 1 gives 3.00.
        r.VALOR_JUROS = p.juros.ehZero() ? Moeda() : cent(l.VALOR_ATUAL * p.fatorJuros + l.VALOR_JUROS);
        r.VALOR_DESCONTO = descontos[i];
        if (restante) {
            r.VALOR_PAGO = cent(l.VALOR_ATUAL);
        } else if (B.dm > 0) {
            // With 150 left, two balances of 100 get receipts of 100 and 50.
            r.VALOR_PAGO = cent(std::min(l.VALOR_ATUAL, B));
            B -= std::min(l.VALOR_ATUAL, B);
        }
        pl.recibos.push_back(r);
        // repartirEm matches weights to receipts by position, so both lists must grow in the same
        // pass.
        pesos.push_back(r.VALOR_PAGO + r.VALOR_JUROS - r.VALOR_DESCONTO);
        comRecibo.push_back(i);
        pl.resultado.codigosRecebidos += QStringLiteral(", ") + l.CODIGO;
    }

    // each receipt's share of every means and of the credit, by what it took;
    // the last receipt takes what is left, so the receipts add up to the payment
    auto repartirEm = [&](Moeda total, Moeda Recibo::*campo) {
        if (total.ehZero() || pl.recibos.empty())
            return;
        // Weights of 100 and 50 split cash of 90 into 60 and 30, and card of 60 into 40 and 20.
        const std::vector<Moeda> partes = core::ratear(total, pesos);
        for (size_t k = 0; k < pl.recibos.size(); ++k)
            pl.recibos[k].*campo = partes[k];
    };
    // The cash is already net of change, and TROCO stays at zero on these receipts; the change is
    // reported only in the result.
    repartirEm(meios.dinheiro, &Recibo::DINHEIRO);
    repartirEm(meios.chequeav, &Recibo::CHEQUEAV);
    repartirEm(meios.chequeap, &Recibo::CHEQUEAP);
    repartirEm(meios.cartao, &Recibo::CARTAO);
    repartirEm(meios.boleto, &Recibo::BOLETO);
    repartirEm(credito, &Recibo::CREDITO);

    if (restante) {
        // `documento` stays empty until receberParcelas draws its code. Issue and due date are
        // both midnight of the desk's date.
        NovaParcela n;
        n.origem = OrigemParcela::Restante;
        n.CODCLIENTE = abertas.front()->CODCLIENTE;
        n.CODCAIXA = p.caixa.codigo;
        n.DATA_EMISSAO = QDateTime(p.caixa.data, QTime(0, 0));
        n.DATA_VENCIMENTO = n.DATA_EMISSAO;
        n.VALOR = dif;
        pl.restante = n;
    }
    // No change is passed, as it was already taken from the cash; passing it would deduct it
    // twice.
    linhasDoCaixa(pl, p, meios, Moeda(), conta, {});
    pl.resultado.troco = troco;
    pl.resultado.credito = credito;
    return pl;
}

}  // namespace

// The refusals below come before any code is drawn or row written.
ResultadoRecebimento receberParcelas(Conexoes c, const PagamentoParcelas& p) {
    // rows ticked but not open when listed drop out; the others are received in due-date order
    std::vector<const ParcelaDaLista*> abertas;
    for (const ParcelaDaLista& l : p.parcelas)
        if (l.SITUACAO == 1)
            abertas.push_back(&l);
    // Stable, so instalments with the same due date keep the list's order, which matters when the
    // money runs out between them.
    std::stable_sort(abertas.begin(), abertas.end(), [](const ParcelaDaLista* a, const ParcelaDaLista* b) {
        return a->DATA_VENCIMENTO < b->DATA_VENCIMENTO;
    });
    if (abertas.empty())
        throw Recusa(kNenhumaParcelaEmAberto);
    if (p.destino == DestinoRecebimento::Caixa && p.meios.soma().ehZero())
        throw Recusa(kSemMeioDeRecebimento);
    if (p.destino == DestinoRecebimento::Banco && !p.lancamentoBanco)
        throw Recusa(QStringLiteral("Escolha uma Conta!"));

    const QString conta = caixa::contaConfigurada(c.Conexao, caixa::ContaConfig::RecebtoCrediario);
    // Open rows count here, not ticked ones: three ticked with one still open go through
    // planoUnica.
    Plano pl = abertas.size() == 1 ? planoUnica(p, *abertas.front(), conta) : planoVarias(p, abertas, conta);

    // codes first: the posting may run again on a lock conflict
    const QStringList codigos =
        pl.linhas.empty() ? QStringList()
                          : core::codificaBloco(c.econexao2, QStringLiteral("000044"), int(pl.linhas.size()));
    for (size_t i = 0; i < pl.linhas.size(); ++i)
        pl.linhas[i].codigo = codigos[int(i)];
    if (pl.restante) {
        pl.restante->documento = core::codifica(c.econexao2, QStringLiteral("000049"));
        // Uses the same function as the writer, so the code reported is the code stored.
        pl.resultado.codigoRestante = codigosParcela(OrigemParcela::Restante, pl.restante->documento).CODIGO;
    }
    std::optional<caixa::LancamentoBanco> banco = p.lancamentoBanco;
    // Works on a copy because p is const; a code the caller already set is kept.
    if (banco && banco->codigo.isEmpty())
        banco->codigo = core::codifica(c.econexao2, QStringLiteral("000042"));

    // The block only reads the plan and changes nothing outside the database, so running it again
    // repeats the same writes.
    core::postar(c.Conexao, [&] {
        // an instalment changes only while it is still open with the balance the
        // list showed: another workstation's receipt in between is refused by name
        db::Consulta u(c.Conexao, QStringLiteral("update c000049 set VALOR_ATUAL = :atual, VALOR_PAGO = :pago, "
                                                 "SITUACAO = :situacao, DATA_PAGAMENTO = :data, FILTRO = 0 "
                                                 "where CODIGO = :codigo and SITUACAO = 1 and "
                                                 "cast(VALOR_ATUAL as numeric(18,4)) = :lido"));
        for (const Baixa& a : pl.parcelas) {
            u.param(QStringLiteral("atual"), a.VALOR_ATUAL)
                .param(QStringLiteral("pago"), a.VALOR_PAGO)
                .param(QStringLiteral("situacao"), a.SITUACAO)
                .param(QStringLiteral("data"), p.data)
                .param(QStringLiteral("codigo"), a.lida->CODIGO)
                .param(QStringLiteral("lido"), a.lida->VALOR_ATUAL);
            // No row matches when the instalment is no longer open or its balance moved, say from
            // the 100.00 listed to 60.00. The cast makes the comparison at four decimals, so finer
            // digits in the column cause no refusal.
            if (u.executar() != 1)
                throw Recusa(parcelaAlteradaEmOutroTerminal(a.lida->CODIGO), true);
        }
        gravarRecibos(c.Conexao, pl.recibos);
        if (pl.restante)
            gravarParcelas(c.Conexao, {*pl.restante});
        for (const caixa::Lancamento& l : pl.linhas)
            caixa::inserirLancamento(c.Conexao, l);
        if (banco)
            lancarRecebimentoBanco(c.Conexao, *banco);
        if (!p.cheques.isEmpty())
            caixa::inserirCheques(c.Conexao, p.cheques);
    });
    // Filled after the posting, as a second run inside it would list the codes twice.
    for (const Baixa& a : pl.parcelas)
        pl.resultado.parcelasRecebidas.push_back(a.lida->CODIGO);
    return pl.resultado;
}

}  // namespace financeiro
