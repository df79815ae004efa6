/*
 * Builds the instalment plan of a service order, settles change and credit limit, and posts the
 * closing in one transaction. The screen first obtains a plan and the means after change, then
 * puts them in a FechamentoOS for postarFechamento. That call checks the figures again, prepares
 * the order, builds the cash-book rows and receivables in memory, and only then opens the posting
 * that writes them all. The periodic schedule row can be written inside that posting or later on
 * its own, and both ways share the same row builder and insert.
 */
#include "os/fechamento_os.h"

#include "cadastros/agenda_servicos.h"
#include "caixa/movimento_caixa.h"
#include "core/codigos.h"
#include "core/conferencia_postagem.h"
#include "core/configuracoes.h"
#include "core/numeros.h"
#include "core/postagem.h"
#include "financeiro/receber.h"

namespace os {

namespace {

// The order's rows carry the order code + "s" + n, the receivables its padded form.
QString documentoParcela(const QString& codigo, int n) { return codigo + QLatin1Char('s') + QString::number(n); }

// The values of one schedule row before its STATUS is known; the counter is left to the insert.
struct LinhaPeriodica {
    QString CODCLIENTE, CODSERVICO, CODTECNICO, MARCA, MODELO, SERIE;
    QDate data;
    int PERIODO = 0;
};

// Empty text is stored as null, so an order without brand, model or serial leaves those columns
// unset.
QVariant nulo(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// The counter is worked out here, inside the writer's transaction, so a retry
// after a conflict counts again.
void inserirPeriodico(db::Conexao& conexao, const LinhaPeriodica& l) {
    const QString status = proximoStatusPeriodico(conexao, l.CODCLIENTE, l.SERIE);
    // One bound date fills both PRIMEIRA_MANUTENCAO and ULTIMA_MANUTENCAO, so a new row starts
    // with its first maintenance as its latest.
    db::Consulta q(conexao, QStringLiteral("insert into SERVICOS_PERIODICOS (CODCLIENTE, CODSERVICO, CODTECNICO, MARCA, "
                                           "MODELO, SERIE, PRIMEIRA_MANUTENCAO, ULTIMA_MANUTENCAO, PERIODO, STATUS) "
                                           "values (:CODCLIENTE, :CODSERVICO, :CODTECNICO, :MARCA, :MODELO, :SERIE, "
                                           ":DATA, :DATA, :PERIODO, :STATUS)"));
    q.param(QStringLiteral("CODCLIENTE"), nulo(l.CODCLIENTE))
        .param(QStringLiteral("CODSERVICO"), l.CODSERVICO)
        .param(QStringLiteral("CODTECNICO"), l.CODTECNICO)
        .param(QStringLiteral("MARCA"), nulo(l.MARCA))
        .param(QStringLiteral("MODELO"), nulo(l.MODELO))
        .param(QStringLiteral("SERIE"), nulo(l.SERIE))
        .param(QStringLiteral("DATA"), l.data.isValid() ? QVariant(l.data) : QVariant())
        .param(QStringLiteral("PERIODO"), l.PERIODO)
        .param(QStringLiteral("STATUS"), status);
    q.executar();
}

// Only the first service of the list gives its code and technician; the others leave no trace in
// the schedule. Without services both stay empty, while the equipment and the date still come from
// the order.
LinhaPeriodica linhaPeriodica(const OrdemServico& o, const QList<ServicoOS>& servicos, int dias) {
    LinhaPeriodica l;
    l.CODCLIENTE = o.CODCLIENTE;
    if (!servicos.isEmpty()) {
        l.CODSERVICO = servicos.first().CODSERVICO;
        l.CODTECNICO = servicos.first().CODTECNICO;
    }
    l.MARCA = o.MARCA;
    l.MODELO = o.MODELO;
    l.SERIE = o.SERIAL;
    l.data = o.DATA.date();
    l.PERIODO = dias;
    return l;
}

}  // namespace

PlanoOS planoOSDaCondicao(const financeiro::CondicaoPagamento& condicao, const QString& codigo, const QDate& data,
                          Moeda crediario) {
    PlanoOS p;
    p.linhas = financeiro::planoDaCondicao(condicao, codigo, data, crediario,
                                           [] { return QStringLiteral("CARTEIRA"); });
    p.alvo = crediario;
    for (std::size_t i = 0; i < p.linhas.size(); ++i) {
        financeiro::LinhaPlano& l = p.linhas[i];
        const int n = int(i) + 1;
        l.PRESTACAO = n;
        // The document is built from the order code as it is given: code 000123 and row 2 make
        // "000123s2".
        l.DOCUMENTO = documentoParcela(codigo, n);
        l.TIPO = QStringLiteral("CARTEIRA");
        // The condition is indexed by the plan's position, so the plan must keep one row per
        // condition row, in the same order.
        const double juros = condicao.linhas[i].JUROS;
        if (juros > 0) {
            // the interest is the client's to pay: the plan's target grows by it
            const Moeda acrescimo = (l.VALOR * juros / 100).arredondar(2);
            l.VALOR += acrescimo;
            p.alvo += acrescimo;
        }
    }
    return p;
}

// No interest is added here, so the target stays at the crediário amount. The instalment numbers
// come from planoIgual, and only the document is replaced with the order's form.
PlanoOS planoOSIgual(int n, const QString& codigo, const QDate& data, Moeda crediario) {
    PlanoOS p;
    p.linhas = financeiro::planoIgual(n, codigo, data, crediario, Moeda());
    p.alvo = crediario;
    for (financeiro::LinhaPlano& l : p.linhas)
        l.DOCUMENTO = documentoParcela(codigo, l.PRESTACAO);
    return p;
}

Moeda diferencaPlanoOS(const PlanoOS& plano) { return financeiro::diferencaPlano(plano.alvo, plano.linhas); }

Moeda limiteDisponivel(db::Conexao& conexao, const QString& codcliente) {
    // The sum and the limit come from a single statement, so both belong to the same reading of
    // the data. A limit of 500.00 with 620.00 open gives -120.00, and a client that is not found
    // gives zero.
    db::Consulta q(conexao, QStringLiteral("select c.LIMITE, (select coalesce(sum(r.VALOR_ATUAL), 0) from c000049 r "
                                           "where r.CODCLIENTE = c.CODIGO and r.SITUACAO = 1) as ABERTO "
                                           "from c000007 c where c.CODIGO = :c"));
    q.param(QStringLiteral("c"), codcliente);
    if (!q.proxima())
        return Moeda();
    return q.moeda(QStringLiteral("LIMITE")) - q.moeda(QStringLiteral("ABERTO"));
}

bool verificaLimite(db::Conexao& conexao) { return core::configInteiro(conexao, QStringLiteral("VENDA_LIMITE_CLIENTE")) == 1; }

// The comparison is strict: 200.00 on credit against 200.00 available passes without a question,
// and 200.01 asks.
bool precisaLiberarCredito(bool verificar, Moeda crediario, Moeda disponivel) {
    return verificar && crediario > disponivel;
}

QString perguntaLimite(Moeda disponivel) {
    return QStringLiteral("Este cliente possue um limite disponível de:\r ---> R$ ") +
           core::textoMascara(disponivel, QStringLiteral("###,###,##0.00")) +
           QStringLiteral("  <--- \rÉ necessário autorização para prosseguir! \rDeseja continuar?");
}

ResultadoTroco aplicarTroco(const MeiosOS& meios, Moeda total) {
    // a figure past the columns is named, not summed into the money type's overflow
    try {
        core::conferirValores({{QStringLiteral("total"), total},
                               {QStringLiteral("dinheiro"), meios.dinheiro},
                               {QStringLiteral("cheque à vista"), meios.chequeav},
                               {QStringLiteral("cheque a prazo"), meios.chequeap},
                               {QStringLiteral("cartão de crédito"), meios.cartaocred},
                               {QStringLiteral("cartão de débito"), meios.cartaodeb},
                               {QStringLiteral("crediário"), meios.crediario}});
    } catch (const core::RecusaPostagem& e) {
        throw Recusa(e.texto(), QStringLiteral("Atenção"));
    }
    ResultadoTroco r;
    r.meios = meios;
    // Negative when the client handed over more than the total, which is the case where change may
    // be due.
    const Moeda diferenca = total - meios.soma();
    if (diferenca.ehZero())
        return r;
    // With a total of 80.00, 70.00 on card and 20.00 in cash leave -10.00: the change is 10.00 and
    // the cash kept is 10.00. With 90.00 on card and 5.00 in cash the excess is larger than the
    // cash, so no change can be given and the payment is refused.
    if (diferenca < Moeda() && meios.dinheiro >= -diferenca) {
        r.troco = -diferenca;
        r.meios.dinheiro += diferenca;
        return r;
    }
    throw Recusa(kMsgFormasNaoConferem, QStringLiteral("Atenção"));
}

namespace {

// The posting's own checks of what the screen (or the agenda) collected:
// figures the columns keep, no negative means, the means equal to the total
// (the change step has run), a plan that reaches the amount on credit.
void conferirFechamento(const FechamentoOS& f) {
    // The core checks throw their own refusal type; it is turned into Recusa here so that callers
    // of the closing have one type to catch.
    try {
        core::conferirValores({{QStringLiteral("subtotal"), f.subtotal},
                               {QStringLiteral("desconto"), f.desconto},
                               {QStringLiteral("acréscimo"), f.acrescimo},
                               {QStringLiteral("total"), f.total}});
        const std::vector<core::CampoValor> meios{
            {QStringLiteral("dinheiro"), f.meios.dinheiro},        {QStringLiteral("cheque à vista"), f.meios.chequeav},
            {QStringLiteral("cheque a prazo"), f.meios.chequeap},  {QStringLiteral("cartão de crédito"), f.meios.cartaocred},
            {QStringLiteral("cartão de débito"), f.meios.cartaodeb}, {QStringLiteral("crediário"), f.meios.crediario}};
        core::conferirMeios(meios);
        core::conferirSomaPagamentos(f.total, meios, kMsgFormasNaoConferem, true);
        std::vector<Moeda> linhas;
        for (const financeiro::LinhaPlano& l : f.plano)
            linhas.push_back(l.VALOR);
        // The rows are set against the crediário amount in the means. A FechamentoOS does not
        // carry PlanoOS::alvo, so this check knows nothing of interest counted only there.
        core::conferirPlano(f.meios.crediario, linhas,
                            QStringLiteral("Os valores informados nas parcelas não confere com o valor total desta "
                                           "O.S.! Favor verificar!"));
    } catch (const core::RecusaPostagem& e) {
        throw Recusa(e.texto(), QStringLiteral("Atenção"));
    }
}

}  // namespace

void postarFechamento(db::Conexao& conexao, db::Conexao& econexao2, FechamentoOS& f) {
    conferirFechamento(f);
    // The desk is looked up before the order is prepared, so an unknown one is refused before the
    // rest of the work begins.
    const auto caixa = caixa::lerCaixa(conexao, f.codcaixa);
    if (!caixa)
        throw Recusa(QStringLiteral("Caixa %1 não encontrado!").arg(f.codcaixa), QStringLiteral("Atenção"), true);

    // The closing figures are set on the prepared write, not on f.ordem. That object takes part
    // again only in concluirGravacao, after the posting has gone through.
    Ordem::Gravacao g = f.ordem.prepararGravacao(conexao, f.hora, &econexao2);
    OrdemServico& o = g.o;
    o.SUBTOTAL = f.subtotal;
    o.TOTAL = f.total;
    o.DESCONTO = f.desconto;
    o.ACRESCIMO = f.acrescimo;
    o.MEIO_DINHEIRO = f.meios.dinheiro;
    o.MEIO_CHEQUEAV = f.meios.chequeav;
    o.MEIO_CHEQUEAP = f.meios.chequeap;
    o.MEIO_CARTAOCRED = f.meios.cartaocred;
    o.MEIO_CARTAODEB = f.meios.cartaodeb;
    o.MEIO_CREDIARIO = f.meios.crediario;
    o.CODCAIXA = caixa->codigo;
    o.SITUACAO = kFechada;
    o.ST = kStFechada;
    // A vehicle order goes to the cash book whatever lancarNoCaixa says; only the general order
    // follows the flag.
    const bool comCaixa = f.ordem.veiculo || f.lancarNoCaixa;
    // the general order keeps here whether its delete reverses cash-book rows
    if (!f.ordem.veiculo)
        o.COMBUSTIVEL = comCaixa ? QStringLiteral("CAIXA_SIM") : QStringLiteral("CAIXA_NAO");

    std::vector<caixa::Lancamento> lancamentos;
    if (comCaixa) {
        const QString av = caixa::contaConfigurada(conexao, caixa::ContaConfig::OrdemServicoAvista);
        const QString ap = caixa::contaConfigurada(conexao, caixa::ContaConfig::OrdemServicoAprazo);
        const QString historico =
            QStringLiteral("O.S. No. ") + o.CODIGO + QStringLiteral(" - ") + nomeCliente(conexao, o.CODCLIENTE);
        // Each row ties a means to its movement number and account. The table's order is the order
        // in which the cash-book rows are built and receive their codes. The conta members refer
        // to av and ap, which therefore have to outlive the table.
        const struct {
            Moeda valor;
            int movimento;
            const QString& conta;
        } meios[] = {{o.MEIO_DINHEIRO, 18, av},  {o.MEIO_CHEQUEAV, 20, av},  {o.MEIO_CHEQUEAP, 21, ap},
                     {o.MEIO_CARTAOCRED, 22, ap}, {o.MEIO_CARTAODEB, 23, ap}, {o.MEIO_CREDIARIO, 19, ap}};
        for (const auto& m : meios) {
            if (m.valor.ehZero())
                continue;
            // only cash goes into the drawer
            const Moeda entrada = m.movimento == 18 ? m.valor : Moeda();
            // The full amount is passed for each means, while entrada is set for cash only: 50.00
            // by card goes in with an entrada of zero and a value of 50.00. The text is cut to 60
            // characters because the client's name can make it longer.
            caixa::Lancamento l =
                caixa::lancamentoNoCaixa(*caixa, m.movimento, entrada, Moeda(), m.valor, m.conta, historico.left(60));
            l.codcaixa = caixa->codigo;
            lancamentos.push_back(l);
        }
        // One block of codes is drawn for all the rows through econexao2, before the posting opens
        // on the other connection, and is then handed out by position.
        const QStringList codigos = core::codificaBloco(econexao2, QStringLiteral("000044"), int(lancamentos.size()));
        for (std::size_t i = 0; i < lancamentos.size(); ++i)
            lancamentos[i].codigo = codigos[int(i)];
    }

    // The client's debt is written whatever becomes of the cash book.
    std::vector<financeiro::NovaParcela> parcelas;
    if (!o.MEIO_CREDIARIO.ehZero()) {
        financeiro::NovaParcela base;
        base.documento = o.CODIGO;
        base.CODVENDEDOR = o.CODATENDENTE;
        base.CODCAIXA = caixa->codigo;
        base.CODCLIENTE = o.CODCLIENTE;
        base.DATA_EMISSAO = o.DATA;
        // Cash paid beside a crediário amount is recorded as a down payment due on the order's own
        // date. It borrows its TIPO from the first plan row, so the plan must not be empty here.
        if (!o.MEIO_DINHEIRO.ehZero()) {
            financeiro::NovaParcela e = base;
            e.origem = financeiro::OrigemParcela::EntradaOrdemServico;
            e.DATA_VENCIMENTO = o.DATA;
            e.VALOR = o.MEIO_DINHEIRO;
            e.TIPO = f.plano.front().TIPO;
            parcelas.push_back(e);
        }
        for (const financeiro::LinhaPlano& l : f.plano) {
            financeiro::NovaParcela p = base;
            p.origem = financeiro::OrigemParcela::OrdemServico;
            p.numero = l.PRESTACAO;
            p.DATA_VENCIMENTO = l.VENCIMENTO;
            p.VALOR = l.VALOR;
            p.DOCUMENTO = l.DOCUMENTO;
            p.TIPO = l.TIPO;
            parcelas.push_back(p);
        }
    }

    // Everything inside this call stands or falls together: a refusal thrown by any step leaves
    // none of the rows behind. Reads and code draws that need no transaction were done beforehand.
    core::postar(conexao, [&] {
        // first the order, so a second workstation closing it stops here
        f.ordem.escreverGravacao(conexao, &econexao2, g);
        if (!lancamentos.empty())
            caixa::inserirLancamentos(conexao, lancamentos);
        financeiro::gravarParcelas(conexao, parcelas);
        // The schedule row is built from the prepared order and its services, so it matches what
        // this posting has just written. A vehicle order gets none, even with the flag set.
        if (f.periodico && !f.ordem.veiculo)
            inserirPeriodico(conexao, linhaPeriodica(o, g.servicos, f.diasPeriodico));
        // Concluding the booking comes last and can still fail if another terminal finished it
        // first. Throwing here also undoes the order, the cash-book rows and the receivables.
        if (!f.codagenda.isEmpty() && !cadastros::concluirAgendamento(conexao, f.codagenda, f.agora))
            throw Recusa(QStringLiteral("Este agendamento foi finalizado em outro terminal! Nada foi gravado."),
                         QStringLiteral("Atenção"), true);
    });
    // Reached only when the posting did not throw, so the order in memory is not marked as saved
    // after a failure.
    f.ordem.concluirGravacao(g);
}

// STATUS is read as text and converted here, because as text "9" would rank above "10". Rows
// holding "2", "10" and "x" give "11": what does not convert is skipped.
QString proximoStatusPeriodico(db::Conexao& conexao, const QString& codcliente, const QString& serie) {
    db::Consulta q(conexao, QStringLiteral("select STATUS from SERVICOS_PERIODICOS where CODCLIENTE = :c and SERIE = :s"));
    q.param(QStringLiteral("c"), codcliente).param(QStringLiteral("s"), serie);
    int maior = 0;
    while (q.proxima()) {
        bool ok = false;
        const int n = q.texto(QStringLiteral("STATUS")).trimmed().toInt(&ok);
        if (ok && n > maior)
            maior = n;
    }
    return QString::number(maior + 1);
}

// Surrounding spaces are accepted and so is 0. Empty text, "1.5" and "-1" are refused.
int diasDigitados(const QString& texto) {
    bool ok = false;
    const int dias = texto.trimmed().toInt(&ok);
    if (!ok || dias < 0)
        throw Recusa(QStringLiteral("Quantidade de dias inválida! Informe um número inteiro de dias."),
                     QStringLiteral("Atenção"));
    return dias;
}

// The order is read before the posting opens, while the counter is still worked out inside it by
// the insert. A missing order returns false before anything is written.
bool lancarPeriodico(db::Conexao& conexao, const QString& codigoOrdem, int dias) {
    const auto ordem = Ordem::abrir(conexao, codigoOrdem, false);
    if (!ordem)
        return false;
    const LinhaPeriodica l = linhaPeriodica(ordem->ordem, ordem->servicos, dias);
    core::postar(conexao, [&] { inserirPeriodico(conexao, l); });
    return true;
}

}  // namespace os
