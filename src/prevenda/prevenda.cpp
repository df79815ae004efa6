/*
 * Takes a pre-sale from the open list to a posted sale. The readers load it, the stock, credit and
 * payment checks decide whether it may go on, the plan functions split the credit amount into
 * instalments, and postarPrevenda turns the resulting FechamentoPrevenda into sale, cash,
 * receivable, stock and invoice rows. conferirPagamento may change the cash amount, so it has to
 * run before the amounts are posted. The pre-sale's row in c000074 guards against two desks acting
 * at once: deletion, client change and closing all touch it first and refuse when it is gone.
 */
#include "prevenda/prevenda.h"

#include "caixa/movimento_caixa.h"
#include "core/codigos.h"
#include "core/erro.h"
#include "core/numeros.h"
#include "core/logs.h"
#include "core/postagem.h"
#include "financeiro/financeira.h"
#include "financeiro/receber.h"
#include "produtos/movimento_estoque.h"
#include "vendas/credito_cliente.h"
#include "vendas/itens_venda.h"

#include <algorithm>

namespace prevenda {

const char* const kPrevendaFechada = "Esta pré-venda já foi fechada ou excluída em outro caixa! Nada foi gravado.";

using core::Moeda;

namespace {

// Date columns written by the closing get a time of 00:00, so the same day always gives the same
// timestamp.
QDateTime meiaNoite(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

// Returns the refusal instead of throwing it, so the throw stays visible at each place that uses
// it.
vendas::RecusaVenda fechada() {
    return vendas::RecusaVenda(QStringLiteral("Atenção"), QString::fromUtf8(kPrevendaFechada));
}

}  // namespace

// Both joins are left ones, so a pre-sale without a registered client or seller is still listed. A
// null TIPO needs its own test in the filter, because a comparison with null is never true in SQL.
std::vector<Prevenda> listarPrevendas(db::Conexao& conexao) {
    // The point of sale's quotes (TIPO 9) pile up while the open pre-sales
    // stay few: the rows come through the index of TIPO, every value but 9,
    // and are sorted; an order by the bare key would have the engine walk
    // every key of the table to keep it. ">= 10", not "> 9": the engine
    // starts a "greater than" at the value itself and steps over every
    // entry holding it.
    db::Consulta& q = conexao.preparada(QStringLiteral(
        "select p.CODIGO, p.DATA, p.CODCLIENTE, p.CODVENDEDOR, p.OBS, p.RETIRADO, p.MEIO_DINHEIRO, p.MEIO_CHEQUEAV, "
        "p.MEIO_CHEQUEAP, p.MEIO_CARTAOCRED, p.MEIO_CARTAODEB, p.MEIO_CREDIARIO, p.MEIO_CONVENIO, p.SUBTOTAL, "
        "p.DESCONTO, p.ACRESCIMO, p.TOTAL, c.NOME as CLIENTE, v.NOME as VENDEDOR from c000074 p "
        "left join c000007 c on c.CODIGO = p.CODCLIENTE left join c000008 v on v.CODIGO = p.CODVENDEDOR "
        "where (p.TIPO < 9 or p.TIPO >= 10 or p.TIPO is null) order by p.CODIGO || ''"));
    std::vector<Prevenda> r;
    while (q.proxima()) {
        Prevenda p;
        p.CODIGO = q.texto(QStringLiteral("CODIGO"));
        p.DATA = q.dataHora(QStringLiteral("DATA"));
        p.CODCLIENTE = q.texto(QStringLiteral("CODCLIENTE"));
        p.CODVENDEDOR = q.texto(QStringLiteral("CODVENDEDOR"));
        p.OBS = q.texto(QStringLiteral("OBS"));
        p.RETIRADO = q.texto(QStringLiteral("RETIRADO"));
        p.MEIO_DINHEIRO = q.moeda(QStringLiteral("MEIO_DINHEIRO"));
        p.MEIO_CHEQUEAV = q.moeda(QStringLiteral("MEIO_CHEQUEAV"));
        p.MEIO_CHEQUEAP = q.moeda(QStringLiteral("MEIO_CHEQUEAP"));
        p.MEIO_CARTAOCRED = q.moeda(QStringLiteral("MEIO_CARTAOCRED"));
        p.MEIO_CARTAODEB = q.moeda(QStringLiteral("MEIO_CARTAODEB"));
        p.MEIO_CREDIARIO = q.moeda(QStringLiteral("MEIO_CREDIARIO"));
        p.MEIO_CONVENIO = q.moeda(QStringLiteral("MEIO_CONVENIO"));
        p.SUBTOTAL = q.moeda(QStringLiteral("SUBTOTAL"));
        p.DESCONTO = q.moeda(QStringLiteral("DESCONTO"));
        p.ACRESCIMO = q.moeda(QStringLiteral("ACRESCIMO"));
        p.TOTAL = q.moeda(QStringLiteral("TOTAL"));
        p.cliente = q.texto(QStringLiteral("CLIENTE"));
        p.vendedor = q.texto(QStringLiteral("VENDEDOR"));
        r.push_back(std::move(p));
    }
    // The statement is held by the connection and outlives this call, so its cursor is closed here
    // by hand and not by a destructor.
    q.fechar();
    return r;
}

// Keeps the selection after a reload: first by code, since rows may have moved, then by the old
// position. If the last of five rows (position 4) was closed, the new list of four gives position
// 3. An old position of -1 becomes 0, and an empty list gives -1.
int posicaoAposReler(const std::vector<Prevenda>& lista, const QString& codigoAtual, int posicaoAnterior) {
    if (lista.empty())
        return -1;
    for (size_t k = 0; k < lista.size(); ++k)
        if (lista[k].CODIGO == codigoAtual)
            return int(k);
    return std::clamp(posicaoAnterior, 0, int(lista.size()) - 1);
}

// The order of the array is the priority: the first amount above zero names the whole pre-sale.
// With 50.00 in cash and 100.00 on a credit card the result is "DINHEIRO". No amount above zero
// gives an empty text.
QString formaDaPrevenda(const Prevenda& p) {
    const std::pair<Moeda, const char*> formas[] = {
        {p.MEIO_CONVENIO, "CONVÊNIO"},     {p.MEIO_CREDIARIO, "CREDIÁRIO"},         {p.MEIO_DINHEIRO, "DINHEIRO"},
        {p.MEIO_CHEQUEAV, "CH.VISTA"},     {p.MEIO_CHEQUEAP, "CH.PRAZO"},           {p.MEIO_CARTAOCRED, "CARTÃO CRÉDITO"},
        {p.MEIO_CARTAODEB, "CARTÃO DÉBITO"},
    };
    for (const auto& [valor, nome] : formas)
        if (valor > Moeda())
            return QString::fromUtf8(nome);
    return {};
}

// Items belong to a pre-sale by number and date together, so data must be the exact DATA of its
// header row. The order by item code matters later: the posting numbers the items 001, 002 and so
// on in this order.
std::vector<ItemPrevenda> lerItens(db::Conexao& conexao, const QString& codigo, const QDateTime& data) {
    db::Consulta& q = conexao.preparada(QStringLiteral(
        "select i.CODIGO, i.CODPRODUTO, p.PRODUTO, p.CODBARRA, p.CST, p.ALIQUOTA, p.COMISSAO, i.UNIDADE, "
        "i.SERIAL, i.CODGRADE, i.DATA, i.QTDE, i.UNITARIO, i.TOTAL, i.DESCONTO, i.ACRESCIMO from c000075 i "
        "join c000025 p on p.CODIGO = i.CODPRODUTO where i.NUMERONOTA = :N and i.DATA = :D order by i.CODIGO"));
    q.param(0, codigo).param(1, data);
    std::vector<ItemPrevenda> r;
    while (q.proxima()) {
        ItemPrevenda i;
        i.CODIGO = q.texto(QStringLiteral("CODIGO"));
        i.CODPRODUTO = q.texto(QStringLiteral("CODPRODUTO"));
        i.PRODUTO = q.texto(QStringLiteral("PRODUTO"));
        i.CODBARRA = q.texto(QStringLiteral("CODBARRA"));
        i.CST = q.texto(QStringLiteral("CST"));
        i.ALIQUOTA = q.real(QStringLiteral("ALIQUOTA"));
        i.COMISSAO = q.real(QStringLiteral("COMISSAO"));
        i.UNIDADE = q.texto(QStringLiteral("UNIDADE"));
        i.SERIAL = q.texto(QStringLiteral("SERIAL"));
        i.CODGRADE = q.texto(QStringLiteral("CODGRADE"));
        i.DATA = q.dataHora(QStringLiteral("DATA"));
        i.QTDE = q.real(QStringLiteral("QTDE"));
        i.UNITARIO = q.moeda(QStringLiteral("UNITARIO"));
        i.TOTAL = q.moeda(QStringLiteral("TOTAL"));
        i.DESCONTO = q.moeda(QStringLiteral("DESCONTO"));
        i.ACRESCIMO = q.moeda(QStringLiteral("ACRESCIMO"));
        r.push_back(std::move(i));
    }
    q.fechar();
    return r;
}

// Returns the message for the first item that lacks stock, or nothing when the sale may go on. The
// check runs only when ESTOQUE_NEGATIVO is exactly 0; a null, another value or a missing settings
// row switches it off.
std::optional<QString> faltaDeEstoque(db::Conexao& conexao, const std::vector<ItemPrevenda>& itens) {
    std::optional<QString> r;
    {
        db::Consulta c(conexao, QStringLiteral("select ESTOQUE_NEGATIVO from c000001"));
        if (!c.proxima() || c.ehNulo(QStringLiteral("ESTOQUE_NEGATIVO")) ||
            c.inteiro(QStringLiteral("ESTOQUE_NEGATIVO")) != 0) {
            c.fechar();
            return r;
        }
    }
    db::Consulta& q = conexao.preparada(
        QStringLiteral("select first 1 ESTOQUE_ATUAL from c000100 where CODPRODUTO = :P"));
    for (const ItemPrevenda& i : itens) {
        q.param(0, i.CODPRODUTO);
        // A product without a stock row counts as a balance of 0. Selling exactly the balance
        // passes: 2 of 2 is accepted, 3 of 2 is reported.
        const double saldo = q.proxima() ? q.real(QStringLiteral("ESTOQUE_ATUAL")) : 0.0;
        // Closed inside the loop because the same statement runs again for the next item with a
        // new parameter.
        q.fechar();
        if (i.QTDE > saldo) {
            r = QStringLiteral("O produto %1 - %2 não possue estoque suficiente!\nQuantidade vendida: %3\n"
                               "Quantidade em Estoque: %4")
                    .arg(i.CODPRODUTO, i.PRODUTO, QString::number(i.QTDE), QString::number(saldo));
            break;
        }
    }
    return r;
}

// The header goes first and must be exactly one row; otherwise another desk has already closed or
// deleted the pre-sale, and the throw leaves the posting before any item is touched.
void excluirPrevenda(db::Conexao& conexao, const QString& codigo, const QDateTime& data) {
    core::postar(conexao, [&] {
        if (conexao.preparada(QStringLiteral("delete from c000074 where CODIGO = :C")).param(0, codigo).executar() != 1)
            throw fechada();
        conexao.preparada(QStringLiteral("delete from c000075 where NUMERONOTA = :N and DATA = :D"))
            .param(0, codigo)
            .param(1, data)
            .executar();
    });
}

// The client is stored on the header and repeated on each item, so both tables change in one
// posting. The row count of the header update tells whether the pre-sale still exists.
void trocarCliente(db::Conexao& conexao, const QString& codigo, const QDateTime& data, const QString& codcliente) {
    core::postar(conexao, [&] {
        if (conexao.preparada(QStringLiteral("update c000074 set CODCLIENTE = :CL where CODIGO = :C"))
                .param(0, codcliente)
                .param(1, codigo)
                .executar() != 1)
            throw fechada();
        conexao.preparada(QStringLiteral("update c000075 set CODCLIENTE = :CL where NUMERONOTA = :N and DATA = :D"))
            .param(0, codcliente)
            .param(1, codigo)
            .param(2, data)
            .executar();
    });
}

// Checks the discount first and the payment second. The caller's v is changed only on the
// successful path, so after a refusal the desk still sees the amounts it typed; segue is true only
// when both checks pass.
ConferenciaPagamento conferirPagamento(vendas::ValoresVenda& v, Moeda descontoPrevenda, double descontoTotalNota,
                                       const std::function<bool(const QString&, int)>& liberar) {
    ConferenciaPagamento r;
    // a discount given at the point of sale passes as it came; one raised here is the desk's,
    // limited as the sale's when DESCONTO_TOTALNOTA sets a limit (0: none)
    if (descontoTotalNota > 0 && v.rdesconto2 > descontoPrevenda && !v.rsubtotal.ehZero()) {
        // The percentage is of the subtotal: a discount of 30.00 on 200.00 is 15 and needs a
        // release when the limit is 10. The tiny margin in the comparison keeps a discount exactly
        // at the limit from failing through floating-point rounding.
        const double percentual = v.rdesconto2.toDouble() * 100.0 / v.rsubtotal.toDouble();
        if (percentual > descontoTotalNota + 1e-9 && !liberar(QStringLiteral("Desconto Nota"), 3)) {
            r.titulo = QStringLiteral("Aviso");
            r.mensagem = QStringLiteral("Desculpe! Seu acesso não foi autorizado!");
            return r;
        }
    }
    // Positive when money is missing, negative when the client paid too much. Up to 0.001 missing
    // is accepted as rounding.
    const Moeda diferenca = v.rtotal - v.soma();
    if (diferenca.toDouble() > 0.001) {
        r.titulo = QStringLiteral("Atenção");
        r.mensagem = QStringLiteral("O Somatório dos valores pagos é inferior ao total da venda!");
        return r;
    }
    // The difference is taken into the cash so that the means add up to the total again. For a
    // total of 80.00 paid with 100.00 in cash, diferenca is -20.00, the change is 20.00 and
    // rdinheiro becomes 80.00, which is what the cash book must receive.
    if (!diferenca.ehZero()) {
        r.troco = -diferenca;
        v.rdinheiro = v.rdinheiro + diferenca;
    }
    r.segue = true;
    return r;
}

namespace {

const char* const kRecusado = "Desculpe! Seu acesso não foi autorizado!";

// Used by both credit checks so that they ask in the same words. The amount shown may be zero or
// negative when the client is at or over the limit.
QString perguntaDoLimite(Moeda disponivel) {
    return QStringLiteral("Este cliente possue um limite disponível de:\r ---> R$ ") + core::textoMascara(disponivel, QStringLiteral("###,###,##0.00")) +
           QStringLiteral("  <--- \nÉ necessário autorização para prosseguir! \nDeseja continuar?");
}

}  // namespace

// The open amount and the available credit are filled before any question, so the caller has them
// even when liberado stays false. Each refused question returns at once; only the end of the
// function sets liberado.
vendas::ResultadoCredito verificarCreditoPrevenda(db::Conexao& conexao, const vendas::Contraparte& cliente,
                                                  bool limiteCliente, core::Dialogos& dialogos,
                                                  const vendas::Liberacao& liberar) {
    vendas::ResultadoCredito r;
    for (const vendas::AbertoNoVencimento& g : vendas::abertoDoCliente(conexao, cliente.codigo))
        r.aberto += g.valor;
    r.disponivel = cliente.limite - r.aberto;

    // The checkout's own situation questions, with the error icon and the
    // release at level 4 for each; no question for other situations (an
    // inactive client, overdue instalments: the sale start asks those).
    if (limiteCliente) {
        // Stays empty for situations without a question, and the empty text is what skips the
        // prompt below.
        QString pergunta;
        switch (cliente.situacao) {
        case 3: pergunta = QStringLiteral("Cliente com crédito bloqueado!, Deseja continuar?"); break;
        case 2: pergunta = QStringLiteral("Cliente com crédito em Observação!, Deseja continuar?"); break;
        case 5: pergunta = QStringLiteral("Cliente com nome no SPC!, Deseja continuar?"); break;
        default: break;
        }
        if (!pergunta.isEmpty() && !vendas::perguntarELiberar(dialogos, pergunta, 4, liberar, core::IconePergunta::Pare))
            return r;
    }
    // the limit, whatever the setting, only for a client with a LIMITE
    if (!cliente.limite.ehZero() && r.disponivel <= Moeda() &&
        !vendas::perguntarELiberar(dialogos, perguntaDoLimite(r.disponivel), 4, liberar))
        return r;
    r.liberado = true;
    return r;
}

// Concerns only sales with crediário or convênio, and only when the limit setting is on; any other
// sale passes at once. Situations 3 and 5 end the closing with an error, while 2 lets the desk
// decide and then goes on to the limit check.
bool conferirCreditoFechamento(const vendas::ValoresVenda& v, const vendas::ClienteFechamento& cliente,
                               bool limiteCliente, core::Dialogos& dialogos, const vendas::Liberacao& liberar) {
    if (!limiteCliente || (v.rcrediario <= Moeda() && v.rconvenio <= Moeda()))
        return true;
    switch (cliente.situacao) {
    case 3:
        dialogos.erro(QStringLiteral("Atenção"),
                      QStringLiteral("Cliente com crédito bloqueado! Não será possível prosseguir com o fechamento!"));
        return false;
    case 5:
        dialogos.erro(QStringLiteral("Atenção"),
                      QStringLiteral("Cliente no SPC! Não será possível prosseguir com o fechamento!"));
        return false;
    case 2: {
        QString texto = QStringLiteral("Cliente está com cadastro em observação: \r");
        for (const QString& o : cliente.obs)
            texto += o + QLatin1Char('\n');
        texto += QStringLiteral("\nDeseja prosseguir com a venda?");
        if (!dialogos.pergunta(QStringLiteral("Crédito em Observação"), texto, false, core::IconePergunta::Aviso))
            return false;
        break;
    }
    default:
        break;
    }
    // Only the crediário amount is measured against the available credit. With 100.00 available,
    // 100.00 passes and 100.01 needs both a yes from the desk and a release.
    if (!cliente.limite.ehZero() && v.rcrediario > cliente.disponivel) {
        if (!dialogos.pergunta(QStringLiteral("Atenção"), perguntaDoLimite(cliente.disponivel), true,
                               core::IconePergunta::Aviso))
            return false;
        // Without a release function there is nobody to authorise, so it counts as a refusal.
        if (!liberar || !liberar(QStringLiteral("Liberar venda"), 4)) {
            dialogos.erro(QStringLiteral("Aviso"), QString::fromUtf8(kRecusado));
            return false;
        }
    }
    return true;
}

namespace {

// One means of payment on its way to the cash book. movimento is the cash movement code, and
// aVista selects between the cash and the credit account of the sales plan.
struct MeioCaixa {
    int movimento;
    Moeda valor;
    bool aVista;
    QString historico;
};

// In the order the cash book gets them: crediário last, its receivables after it.
std::vector<MeioCaixa> meiosDoCaixa(const FechamentoPrevenda& f) {
    const vendas::ValoresVenda& v = f.valores;
    const QString resto = f.codigo + QStringLiteral(" - ") + f.nomeCliente;
    const QString venda = QStringLiteral("Venda No. ") + resto;
    const MeioCaixa todos[] = {
        {3, v.rdinheiro, true, venda},
        {5, v.rchequeav, true, venda},
        {6, v.rchequeap, false, venda},
        {7, v.rcartaocred, false, venda},
        {8, v.rcartaodeb, false, venda},
        {40, v.rconvenio, false, venda},
        {42, v.rfinanceira, false,
         QStringLiteral("Venda Financeira ") + f.financeiraNome + QStringLiteral(" No. ") + resto},
        {4, v.rcrediario, false, venda},
    };
    std::vector<MeioCaixa> r;
    // Means with a zero amount get no entry, so the size of the result is also the number of cash
    // codes to draw.
    for (const MeioCaixa& m : todos)
        if (!m.valor.ehZero())
            r.push_back(m);
    return r;
}

// The receivables: with crediário the cash received is the paid down payment
// "/00", then one row per plan row; a convênio plan becomes receivables too, as
// the agreement is charged through them.
std::vector<financeiro::NovaParcela> parcelasDaPrevenda(const FechamentoPrevenda& f) {
    std::vector<financeiro::NovaParcela> r;
    const vendas::ValoresVenda& v = f.valores;
    // Without crediário or convênio nothing is owed, so plan rows left over from an earlier choice
    // are ignored.
    if (v.rcrediario.ehZero() && v.rconvenio.ehZero())
        return r;
    // Holds the fields that the down payment and the instalments share; each caller then adds due
    // date, amount, document and type.
    auto base = [&](financeiro::OrigemParcela origem) {
        financeiro::NovaParcela p;
        p.origem = origem;
        p.documento = f.codigo;
        p.CODVENDEDOR = f.codvendedor;
        p.CODCAIXA = f.codcaixa;
        p.CODCLIENTE = f.codcliente;
        p.CODREGIAO = f.codregiao;
        p.DATA_EMISSAO = meiaNoite(f.data);
        return p;
    };
    // Cash becomes a down payment only beside crediário; beside convênio alone it stays plain
    // cash. A sale with 50.00 in cash and 300.00 in three instalments gives four rows: the 50.00
    // due on the issue date, then numbers 1 to 3.
    if (!v.rcrediario.ehZero() && !v.rdinheiro.ehZero()) {
        financeiro::NovaParcela p = base(financeiro::OrigemParcela::EntradaVenda);
        p.DATA_VENCIMENTO = p.DATA_EMISSAO;
        p.VALOR = v.rdinheiro;
        p.DOCUMENTO = QStringLiteral("ENTRADA");
        // the plan's dataset stands on its last row, whose type the down payment took
        p.TIPO = f.plano.empty() ? QString() : f.plano.back().TIPO;
        r.push_back(p);
    }
    int n = 0;
    for (const financeiro::LinhaPlano& l : f.plano) {
        financeiro::NovaParcela p = base(financeiro::OrigemParcela::Venda);
        // Numbered by position in the plan and not by the row's own PRESTACAO, matching the
        // renumbering done in conferir.
        p.numero = ++n;
        p.DATA_VENCIMENTO = l.VENCIMENTO;
        p.VALOR = l.VALOR;
        p.DOCUMENTO = l.DOCUMENTO;
        p.TIPO = l.TIPO;
        r.push_back(p);
    }
    return r;
}

void inserirVenda(db::Conexao& conexao, const FechamentoPrevenda& f, const QString& lancto, const Comissoes& c) {
    const vendas::ValoresVenda& v = f.valores;
    // Parameters are set by position, in the order of the named placeholders. OBS and
    // NUMERO_CUPOM_FISCAL are literals in the statement and take no index, so the finance
    // company's code is 17. A column added in the middle shifts every later index. Outside the
    // store mode CUPOM_FISCAL, P5 and P3 are written as null.
    conexao
        .preparada(QStringLiteral(
            "insert into c000048 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, CODCAIXA, TOTAL, SUBTOTAL, MEIO_DINHEIRO, "
            "MEIO_CHEQUEAV, MEIO_CHEQUEAP, MEIO_CARTAOCRED, MEIO_CARTAODEB, MEIO_CREDIARIO, MEIO_CONVENIO, "
            "MEIO_FINANCEIRA, DESCONTO, ACRESCIMO, OBS, NUMERO_CUPOM_FISCAL, COD_FINANCEIRA, COD_FINANCEIRA_LANCTO, "
            "CUPOM_FISCAL, P5, P3) "
            "values (:CODIGO, :DATA, :CLI, :VEND, :CAIXA, :TOTAL, :SUB, :DIN, :CHAV, :CHAP, :CCRED, :CDEB, :CRED, "
            ":CONV, :FIN, :DESC, :ACR, null, '', :CODFIN, :LANCTO, :CUPOM, :P5, :P3)"))
        .param(0, f.codigo)
        .param(1, meiaNoite(f.data))
        .param(2, f.codcliente)
        .param(3, f.codvendedor)
        .param(4, f.codcaixa)
        .param(5, v.rtotal)
        .param(6, v.rsubtotal)
        .param(7, v.rdinheiro)
        .param(8, v.rchequeav)
        .param(9, v.rchequeap)
        .param(10, v.rcartaocred)
        .param(11, v.rcartaodeb)
        .param(12, v.rcrediario)
        .param(13, v.rconvenio)
        .param(14, v.rfinanceira)
        .param(15, v.rdesconto2)
        .param(16, v.racrescimo2)
        .param(17, v.rfinanceira.ehZero() ? QString() : f.financeiraCodigo)
        .param(18, lancto)
        .param(19, f.loja ? QVariant(1) : QVariant())
        .param(20, f.loja ? QVariant(c.p5) : QVariant())
        .param(21, f.loja ? QVariant(c.p3) : QVariant())
        .executar();
}

}  // namespace

namespace {

// The sale closing's checks, before anything is drawn or written: a finance
// amount without its company or date, negative means, a discount above the
// subtotal, amounts past the columns, a client, desk or product not there.
void conferir(db::Conexao& conexao, const FechamentoPrevenda& f) {
    // Copies the closing into the sale's own structure so that both kinds of closing go through
    // the same vendas::conferirFechamento. A field that the check starts to need must be copied
    // here as well.
    vendas::FechamentoVenda v;
    v.codigo = f.codigo;
    v.codcaixa = f.codcaixa;
    v.codcliente = f.codcliente;
    v.valores = f.valores;
    v.financeiraCodigo = f.financeiraCodigo;
    v.financeiraData = f.financeiraData;
    // every plan row is an instalment here (numbered from 1 as they are written)
    for (size_t k = 0; k < f.plano.size(); ++k) {
        v.plano.push_back(f.plano[k]);
        v.plano.back().PRESTACAO = int(k) + 1;
    }
    for (size_t k = 0; k < f.itens.size(); ++k) {
        const ItemPrevenda& i = f.itens[k];
        vendas::ItemVenda iv;
        // Three digits counted from 1, the same numbering the stock movements get in cupomItem.
        iv.ITEM = core::zerarcodigo(QString::number(k + 1), 3);
        iv.CODPRODUTO = i.CODPRODUTO;
        iv.QTDE = i.QTDE;
        iv.UNITARIO = i.UNITARIO;
        iv.TOTAL = i.TOTAL;
        iv.DESCONTO = i.DESCONTO;
        iv.ACRESCIMO = i.ACRESCIMO;
        v.itens << iv;
    }
    vendas::conferirFechamento(conexao, v);
}

}  // namespace

// Works in three stages: check, then draw codes and build all rows in memory, then write
// everything in one posting. The slow or failing preparation is thus over before the first row is
// locked.
PrevendaPostada postarPrevenda(db::Conexao& conexao, db::Conexao& econexao2, const FechamentoPrevenda& f) {
    conferir(conexao, f);
    PrevendaPostada r;
    r.codigo = f.codigo;
    try {
        const std::vector<MeioCaixa> meios = meiosDoCaixa(f);
        const std::vector<financeiro::NovaParcela> parcelas = parcelasDaPrevenda(f);

        // every code drawn before the writes; each stays spent whatever becomes of the posting
        const QStringList codCaixa = core::codificaBloco(econexao2, QStringLiteral("000044"), int(meios.size()));
        // the store mode has no finance company
        if (!f.loja)
            r.financeiraLancto = core::codificaBloco(econexao2, QStringLiteral("000123"), 1).first();
        // One code per item; codMovimento, movimentos and f.itens share the same index from here
        // on, and the posting relies on it.
        const QStringList codMovimento =
            core::codificaBloco(econexao2, QStringLiteral("000032"), int(f.itens.size()));

        caixa::Caixa desk;
        desk.codigo = f.codcaixa;
        desk.data = f.data;
        std::vector<caixa::Lancamento> lancamentos;
        for (size_t k = 0; k < meios.size(); ++k) {
            const MeioCaixa& m = meios[k];
            // Every means passes its amount in the last of the three money arguments, but only
            // cash, movement 3, passes it in the first as well. The account code is cut to six
            // characters.
            caixa::Lancamento l =
                caixa::lancamentoNoCaixa(desk, m.movimento, m.movimento == 3 ? m.valor : Moeda(), Moeda(), m.valor,
                                         (m.aVista ? f.planoVendaAv : f.planoVendaAp).left(6), m.historico);
            l.codigo = codCaixa[int(k)];
            l.codcaixa = f.codcaixa;
            lancamentos.push_back(l);
        }

        std::vector<produtos::Movimento> movimentos;
        movimentos.reserve(f.itens.size());
        for (size_t k = 0; k < f.itens.size(); ++k) {
            const ItemPrevenda& i = f.itens[k];
            produtos::Movimento m;
            m.codigo = codMovimento[int(k)];
            // The movements point to the code of the new sale, not to that of the pre-sale being
            // closed.
            m.codnota = m.numeronota = f.codigo;
            m.codproduto = i.CODPRODUTO;
            m.qtde = i.QTDE;
            m.unitario = i.UNITARIO;
            m.total = i.TOTAL;
            m.unidade = i.UNIDADE;
            m.aliquota = i.ALIQUOTA;
            m.cst = i.CST;
            m.cupomItem = core::zerarcodigo(QString::number(k + 1), 3);
            m.cupomModelo = QStringLiteral("2D");
            m.codcliente = f.codcliente;
            m.codvendedor = f.codvendedor;
            m.movimento = 2;
            m.data = meiaNoite(f.data);
            m.outros[QStringLiteral("DESCONTO")] = i.DESCONTO;
            m.outros[QStringLiteral("ACRESCIMO")] = i.ACRESCIMO;
            movimentos.push_back(std::move(m));
        }

        // Computed once, so that the sale's row and its open instalments receive the same shares.
        const Comissoes partes = comissoes(f.itens, f.valores.rsubtotal);

        // All the closing's writes sit in this one posting, so a throw from any step abandons them
        // together and the pre-sale can be closed again.
        core::postar(conexao, [&] {
            // first, so that a pre-sale is closed once: another desk's closing
            // or deletion leaves nothing to delete here
            if (conexao.preparada(QStringLiteral("delete from c000074 where CODIGO = :C"))
                    .param(0, f.prevenda)
                    .executar() != 1)
                throw fechada();
            inserirVenda(conexao, f, r.financeiraLancto, partes);
            for (size_t k = 0; k < meios.size(); ++k) {
                caixa::inserirLancamento(conexao, lancamentos[k]);
                // Movement 42 is present only when the finance amount is not zero. Its credit row
                // takes the code that inserirVenda has already stored in COD_FINANCEIRA_LANCTO,
                // which links the two.
                if (meios[k].movimento == 42) {
                    financeiro::CreditoFinanceira c;
                    c.CODIGO = r.financeiraLancto;
                    c.CODBANCO = f.financeiraCodigo;
                    c.DATA = f.data;
                    c.CODCLIENTE = f.codcliente;
                    c.VALOR = f.valores.rfinanceira;
                    c.DATA_PGTO = f.financeiraData;
                    c.BORDERO = f.financeiraBordero;
                    c.PROPOSTA = f.financeiraProposta;
                    c.CODVENDA = f.codigo;
                    financeiro::inserirFinanceira(conexao, c);
                }
            }
            // The receivables must be written before the store mode's update below, which finds
            // them by sale code and open situation.
            financeiro::gravarParcelas(conexao, parcelas);
            if (f.loja && !parcelas.empty())
                // the open instalments carry the shares, the paid down payment does not
                conexao
                    .preparada(QStringLiteral(
                        "update c000049 set P5 = :P5, P3 = :P3 where CODVENDA = :V and SITUACAO = 1"))
                    .param(0, partes.p5)
                    .param(1, partes.p3)
                    .param(2, f.codigo)
                    .executar();
            caixa::inserirCheques(conexao, f.cheques);
            // Takes each item's quantity out of its grid row; a negative quantity, goods given
            // back, adds to it. This has to come before gravarMovimentos, because it also settles
            // the grid code each movement carries.
            if (f.loja) {
                db::Consulta& grade = conexao.preparada(
                    QStringLiteral("update c000021 set ESTOQUE = ESTOQUE - :Q where CODIGO = :C"));
                for (size_t k = 0; k < f.itens.size(); ++k) {
                    const ItemPrevenda& i = f.itens[k];
                    // An empty grid code skips the update. The movement keeps the code only when
                    // exactly one grid row was changed, so a code without a grid row is not
                    // recorded.
                    const bool temGrade =
                        !i.CODGRADE.isEmpty() && grade.param(0, i.QTDE).param(1, i.CODGRADE).executar() == 1;
                    movimentos[k].codgrade = temGrade ? i.CODGRADE : QString();
                }
            }
            produtos::gravarMovimentos(conexao, econexao2, movimentos);
            if (!f.loja) {
                db::Consulta& produto =
                    conexao.preparada(QStringLiteral("update c000025 set DATA_ULTIMAVENDA = :D where CODIGO = :C"));
                for (const ItemPrevenda& i : f.itens)
                    produto.param(0, meiaNoite(f.data)).param(1, i.CODPRODUTO).executar();
            }
            // last: the store counter's row stays locked only to the commit
            vendas::gravarNotasPapel(conexao, f.codigo, f.notas);
        });
    } catch (const vendas::RecusaVenda&) {
        // Refusals already carry a message for the desk, so they pass unchanged. This handler has
        // to stand before the general one, which would replace the message with the generic
        // posting error.
        throw;
    } catch (const caixa::Recusa& e) {
        throw vendas::RecusaVenda(QStringLiteral("Atenção"), e.texto());
    } catch (const std::exception& e) {
        // The technical cause goes to the log under the pre-sale's code, while the desk gets only
        // the general message.
        core::Logtxt(QStringLiteral("Pré-venda ") + f.prevenda + QStringLiteral(" não gravada: ") +
                     QString::fromUtf8(e.what()));
        throw core::Erro(QString::fromUtf8(vendas::kErroPostagemVenda));
    }
    return r;
}

// Reads the fixed row '000001'. A missing row gives the same empty text as an empty column.
QString ecfDaLoja(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select ECF from c000004 where CODIGO = '000001'"));
    return q.proxima() ? q.texto(QStringLiteral("ECF")).trimmed() : QString();
}

// Splits the items' totals in two groups by commission rate, 5 or more against less than 5, and
// turns each into a percentage of the subtotal. With a subtotal of 200.00, 150.00 at rate 5 and
// 50.00 at rate 3 give 75 and 25. With a subtotal of zero or less the division is skipped and the
// plain sums are returned.
Comissoes comissoes(const std::vector<ItemPrevenda>& itens, Moeda subtotal) {
    Comissoes r;
    for (const ItemPrevenda& i : itens)
        (i.COMISSAO >= 5 ? r.p5 : r.p3) += i.TOTAL;
    if (subtotal > Moeda()) {
        r.p5 = r.p5 * 100 / subtotal.real();
        r.p3 = r.p3 * 100 / subtotal.real();
    }
    return r;
}

// Order 123 in 2024, second instalment, gives "000123/24B". Instalments outside 1 to 26 get no
// letter, and an order longer than six digits is kept whole.
QString numeroDuplicata(qint64 ordem, const QDate& dataCaixa, int prestacao) {
    const QString letra = prestacao >= 1 && prestacao <= 26 ? QString(QChar(u'A' + prestacao - 1)) : QString();
    return QString::number(ordem).rightJustified(6, u'0') + u'/' + QString::number(dataCaixa.year()).mid(2, 2) +
           letra;
}


// Both conditions are needed: a convênio amount with any other pdvLoj value is still planned as
// "CARTEIRA".
QString tipoDoPlano(const QString& pdvLoj, Moeda convenio) {
    return pdvLoj == QLatin1String("2") && convenio > Moeda() ? QStringLiteral("CONVENIO")
                                                               : QStringLiteral("CARTEIRA");
}

namespace {

// A convênio-only closing plans the convênio: otherwise its rows would be of 0
Moeda valorPlanejado(Moeda crediario, Moeda convenio) { return crediario > Moeda() ? crediario : convenio; }

}  // namespace

// Builds the plan from a registered payment condition and adds each row's interest. A condition
// that is unknown or has no rows is refused before any calculation.
PlanoPrevenda planoPorCondicao(db::Conexao& conexao, const QString& nome, const QString& codvenda,
                               const QDate& dataCaixa, Moeda crediario, Moeda convenio, const QString& pdvLoj) {
    const std::optional<financeiro::CondicaoPagamento> c = financeiro::lerCondicao(conexao, nome);
    if (!c)
        throw vendas::RecusaVenda(QStringLiteral("Aviso"), QStringLiteral("Condição de Pagamento não encontrada!"));
    if (c->linhas.empty())
        throw vendas::RecusaVenda(QStringLiteral("Atenção"),
                                  QStringLiteral("Esta Condição de Pagamento não possue parcelas! Seu cadastro não "
                                                 "foi feito corretamente!"));
    PlanoPrevenda r;
    // The amount before interest; diferencaDoPlano adds the interest back from r.juros, so it must
    // not be included here.
    r.valor = valorPlanejado(crediario, convenio);
    // every row is an instalment here, a row of 0 days included
    financeiro::CondicaoPagamento semEntrada = *c;
    // Done on a copy, because the original days are needed again for the due dates. With at least
    // 1 day no row is taken for a down payment when the plan is calculated.
    for (financeiro::LinhaCondicao& l : semEntrada.linhas)
        l.DIAS = std::max(l.DIAS, 1);
    r.linhas = financeiro::planoDaCondicao(semEntrada, codvenda, dataCaixa, r.valor, {});
    const QString tipo = tipoDoPlano(pdvLoj, convenio);
    for (size_t k = 0; k < r.linhas.size(); ++k) {
        financeiro::LinhaPlano& l = r.linhas[k];
        // Puts back the real due date from the untouched condition, so a row of 0 days falls due
        // on the cash date itself. It relies on both lists having the same rows in the same order.
        l.VENCIMENTO = QDateTime(dataCaixa.addDays(c->linhas[k].DIAS), QTime(0, 0));
        l.TIPO = tipo;
        // Interest is a percentage of the row's own amount, rounded to cents: 100.00 at 2.5 gives
        // 2.50 and the row becomes 102.50. A rate of zero or less stores a zero, so that juros
        // keeps one entry per row.
        const Moeda juros = c->linhas[k].JUROS > 0 ? (l.VALOR * c->linhas[k].JUROS / 100).arredondar(2) : Moeda();
        l.VALOR += juros;
        r.juros.push_back(juros);
    }
    return r;
}

// Splits the amount into n instalments without interest. The list of zeros keeps juros as long as
// linhas, as in a plan made from a condition.
PlanoPrevenda planoEmParcelas(int n, const QString& codvenda, const QDate& dataCaixa, Moeda crediario,
                              Moeda convenio, const QString& pdvLoj) {
    PlanoPrevenda r;
    r.valor = valorPlanejado(crediario, convenio);
    r.linhas = financeiro::planoIgual(n, codvenda, dataCaixa, r.valor, Moeda());
    const QString tipo = tipoDoPlano(pdvLoj, convenio);
    for (financeiro::LinhaPlano& l : r.linhas)
        l.TIPO = tipo;
    r.juros.assign(r.linhas.size(), Moeda());
    return r;
}

Moeda diferencaDoPlano(const PlanoPrevenda& plano) {
    Moeda juros;
    for (const Moeda& j : plano.juros)
        juros += j;
    return financeiro::diferencaPlano(plano.valor + juros, plano.linhas);
}

// Makes one sheet per plan row, all sharing the order number and the issue date, with the
// instalment's letter telling them apart.
std::vector<financeiro::FolhaDuplicata> folhasDuplicata(const core::Emitente& emitente,
                                                        const financeiro::SacadoDuplicata& sacado,
                                                        const std::vector<financeiro::LinhaPlano>& plano,
                                                        const QDate& dataCaixa, qint64 ordem,
                                                        const financeiro::ReferenciaFatura& fatura) {
    std::vector<financeiro::FolhaDuplicata> r;
    for (const financeiro::LinhaPlano& l : plano)
        r.push_back(financeiro::folhaDuplicata(
            emitente, sacado,
            {numeroDuplicata(ordem, dataCaixa, l.PRESTACAO), l.VALOR, QDateTime(dataCaixa, QTime(0, 0)), l.VENCIMENTO},
            fatura));
    // Sorted as text, so "000123/24A" comes before "000123/24B". Rows beyond the 26th have no
    // letter and therefore equal numbers; they sort ahead of the lettered ones, and the stable
    // sort keeps them in plan order.
    std::stable_sort(r.begin(), r.end(), [](const financeiro::FolhaDuplicata& a, const financeiro::FolhaDuplicata& b) {
        return a.duplicata_numero < b.duplicata_numero;
    });
    return r;
}

}  // namespace prevenda
