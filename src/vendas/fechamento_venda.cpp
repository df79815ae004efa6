/*
 * Checks a regular sale, settles how its total is split among the means of payment, and posts it.
 * conferirSplit works on the typed amounts and talks to the operator through dialogs, while
 * conferirFechamento and postarVenda share the checks of conferir, which refuse by exception.
 * postarVenda turns the one FechamentoVenda record into lists of cash rows, instalments, card
 * receivables and stock movements, with their codes drawn beforehand through econexao2. Only then
 * does a single core::postar write them all on the main connection, so they are kept or rolled
 * back together.
 */
#include "vendas/fechamento_venda.h"

#include "caixa/movimento_caixa.h"
#include "core/codigos.h"
#include "core/conferencia_postagem.h"
#include "core/erro.h"
#include "core/logs.h"
#include "core/postagem.h"
#include "financeiro/cartoes.h"
#include "financeiro/financeira.h"
#include "financeiro/receber.h"
#include "produtos/movimento_estoque.h"

#include <QLocale>
#include <iterator>

namespace vendas {

// The general message for a failure that is neither a refusal nor a lost connection. It holds
// accented letters in a plain char string, so it has to be read with QString::fromUtf8.
const char* const kErroPostagemVenda =
    "Esta venda não poder ser concluída por ter gerado erros! Todos os lançamentos feitos nela serão cancelados!";

using core::Moeda;

// Adds up the eight means only; total, subtotal, discount and surcharge stay out. Cash may be
// negative here: card 110.00 with cash -10.00 gives 100.00.
Moeda ValoresVenda::soma() const {
    return rdinheiro + rchequeav + rchequeap + rcartaocred + rcartaodeb + rcrediario + rconvenio + rfinanceira;
}

namespace {

QDateTime meiaNoite(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

// One means of payment on its way to the cash book. aVista chooses between the two configured sale
// accounts in postarVenda, and movimento is the kind number the later steps test.
struct MeioCaixa {
    int movimento;
    Moeda valor;
    bool aVista;
    QString historico;
};

// Lists the means used, in a fixed order. Only zero amounts are dropped, so the negative cash left
// by change keeps its row. Cash 20.00 and debit card 80.00 give two entries, kinds 3 and 8. The
// size of this list sets how many cash codes are drawn, so a new means needs only a line here to
// get its code and cash row.
std::vector<MeioCaixa> meiosDoCaixa(const FechamentoVenda& f) {
    const ValoresVenda& v = f.valores;
    const QString resto = f.codigo + QStringLiteral(" - ") + f.nomeCliente;
    const QString venda = QStringLiteral("Venda No. ") + resto;
    std::vector<MeioCaixa> todos{
        {3, v.rdinheiro, true, venda},
        {5, v.rchequeav, true, venda},
        {6, v.rchequeap, false, venda},
        {7, v.rcartaocred, false, venda},
        {8, v.rcartaodeb, false, venda},
        {4, v.rcrediario, false, QStringLiteral("Venda Crediario No. ") + resto},
        {40, v.rconvenio, false, QStringLiteral("Venda Convenio No. ") + resto},
        {42, v.rfinanceira, false,
         QStringLiteral("Venda Financeira ") + f.financeiraNome + QStringLiteral(" No. ") + resto},
    };
    std::vector<MeioCaixa> r;
    for (const MeioCaixa& m : todos)
        if (!m.valor.ehZero())
            r.push_back(m);
    return r;
}

// Without the card register a card amount still gets its cash row through meiosDoCaixa, but no
// brand is looked up and no card receivable is built.
bool cartaoUsado(const FechamentoVenda& f, bool debito) {
    return f.cadastroCartao && (debito ? f.valores.rcartaodeb : f.valores.rcartaocred) > Moeda();
}

// The receivables of the sale. A plan row 0 is the down payment received at the
// closing and is written once as the paid "/00"; without one the cash amount is
// the down payment, as it always was. Two rows never take the same code.
std::vector<financeiro::NovaParcela> parcelasDaVenda(const FechamentoVenda& f) {
    std::vector<financeiro::NovaParcela> r;
    // Fills what the down payment and the instalments have in common; number, due date, amount and
    // type are left to each caller.
    auto base = [&](financeiro::OrigemParcela origem) {
        financeiro::NovaParcela p;
        p.origem = origem;
        p.documento = f.codigo;
        p.CODVENDEDOR = f.codvendedor;
        p.CODCAIXA = f.codcaixa;
        p.CODCLIENTE = f.codcliente;
        p.CODREGIAO = f.codregiao;
        p.DATA_EMISSAO = meiaNoite(f.data.date());
        p.NUMERO_CUPOM = f.cupomFiscal;
        return p;
    };
    const financeiro::LinhaPlano* entrada = nullptr;
    // There is no break, so if the plan held several rows 0 the last one would count. The pointer
    // refers into f.plano, which stays unchanged for the whole function.
    for (const financeiro::LinhaPlano& l : f.plano)
        if (l.PRESTACAO == 0)
            entrada = &l;
    // A plan row 0 wins over the cash amount. With rows 0, 1 and 2 of 50.00, 100.00 and 100.00,
    // the result is a down payment of 50.00 followed by two instalments, whatever the cash field
    // says. With no row 0 and cash at zero, no down payment is built.
    if (entrada || !f.valores.rdinheiro.ehZero()) {
        financeiro::NovaParcela p = base(financeiro::OrigemParcela::EntradaVenda);
        p.DATA_VENCIMENTO = p.DATA_EMISSAO;
        p.VALOR = entrada ? entrada->VALOR : f.valores.rdinheiro;
        // the plan window leaves its dataset on the last row, whose type the down payment took
        p.TIPO = entrada ? entrada->TIPO : (f.plano.empty() ? QString() : f.plano.back().TIPO);
        r.push_back(p);
    }
    for (const financeiro::LinhaPlano& l : f.plano) {
        // Row 0 has already become the down payment above; taking it here too would write it
        // twice.
        if (l.PRESTACAO == 0)
            continue;
        financeiro::NovaParcela p = base(financeiro::OrigemParcela::Venda);
        p.numero = l.PRESTACAO;
        p.DATA_VENCIMENTO = l.VENCIMENTO;
        p.VALOR = l.VALOR;
        p.DOCUMENTO = l.DOCUMENTO;
        p.TIPO = l.TIPO;
        r.push_back(p);
    }
    return r;
}

// Card receivables in ten-thousandths, the remainder on the last instalment, so
// that they add up to the card amount exactly.
QList<financeiro::Cartao> cartoesDaVenda(const FechamentoVenda& f, const financeiro::Bandeira& b, bool debito,
                                        QStringList& codigos) {
    // One function serves both cards, with debito choosing amount, instalments, rate and days. It
    // expects at least one instalment, which conferir has made sure of. An amount of 100.00 in
    // three parts at four decimals becomes 33.3333, 33.3333 and 33.3334.
    const Moeda total = debito ? f.valores.rcartaodeb : f.valores.rcartaocred;
    const int n = debito ? f.debito.parcelas : f.credito.parcelas;
    const double taxa = debito ? b.comissaoDebito : b.comissaoCredito;
    const int dias = debito ? b.recDebito : b.recCredito;
    const std::vector<Moeda> partes = core::repartir(total, n, 4);
    QList<financeiro::Cartao> r;
    for (int k = 1; k <= n; ++k) {
        financeiro::Cartao c;
        // Takes the code off the caller's list, so the debit call goes on where the credit call
        // stopped. With three credit instalments and one debit, the debit row gets the fourth
        // code. The list must hold enough codes, because takeFirst may not be called on an empty
        // one.
        c.CODIGO = codigos.takeFirst();
        c.COD_VENDA = f.codigo;
        c.BANCO = b.numero.left(3);
        c.COD_CLIENTE = f.codcliente;
        c.DATA_VENDA = f.data.date();
        c.VALOR = partes[static_cast<size_t>(k - 1)];
        // The commission is worked out on each instalment, not on the whole: 100.00 at 2.5 percent
        // gives 2.50 and a net of 97.50. A rate of zero or less means no commission, and the net
        // equals the amount.
        c.COMISSAO = taxa > 0 ? c.VALOR * taxa / 100.0 : Moeda();
        c.LIQUIDO = c.VALOR - c.COMISSAO;
        // Due dates are multiples of the brand's days counted from the sale: with 30 days,
        // instalments 1, 2 and 3 fall 30, 60 and 90 days later. With 0 days they all fall on the
        // sale date.
        c.DATA_RECEBIMENTO = f.data.date().addDays(static_cast<qint64>(k) * dias);
        c.SITUACAO = financeiro::kCartaoAberto;
        c.TIPO = debito ? QStringLiteral("DEBITO") : QStringLiteral("CREDITO");
        c.PARCELA = k;
        // The full card amount is repeated on every instalment, so adding this field over the rows
        // would count it several times; VALOR is the one that adds up.
        c.VALOR_TOTAL = total;
        r << c;
    }
    return r;
}

// Builds the stock movement of one item without touching the database. Quantity and total keep the
// item's own sign here, unlike the special closing, which makes them positive. The serial and the
// grade code are set only for the types that carry them.
produtos::Movimento movimentoDoItem(const FechamentoVenda& f, const ItemVenda& i, const QString& codigo,
                                    const QDateTime& dia) {
    produtos::Movimento m;
    m.codigo = codigo;
    m.codnota = f.codigo.left(6);
    m.numeronota = QStringLiteral("000000");
    m.codproduto = i.CODPRODUTO;
    m.qtde = i.QTDE;
    m.unitario = i.UNITARIO;
    m.total = i.TOTAL;
    m.aliquota = i.ALIQUOTA;
    m.cst = i.CST;
    m.unidade = i.NUMERACAO;
    m.cupomItem = core::zerarcodigo(i.ITEM, 3);
    m.cupomNumero = f.cupomFiscal;
    m.cupomModelo = QStringLiteral("2D");
    m.codcliente = f.codcliente;
    m.codvendedor = f.codvendedor;
    m.data = dia;
    // Types 1, 21 and 11 bring the serial number, types 2, 22 and 12 the grade code. The kind is 2
    // for what is sold and 7 for what is returned.
    switch (i.TIPO) {
    case 0: case 20: m.movimento = 2; break;
    case 1: case 21: m.movimento = 2; m.serial = i.SERIAL; break;
    case 2: case 22: m.movimento = 2; m.codgrade = i.CODGRADE; break;
    case 7: case 10: m.movimento = 7; break;
    case 11: m.movimento = 7; m.serial = i.SERIAL; break;
    case 12: m.movimento = 7; m.codgrade = i.CODGRADE; break;
    default: m.movimento = std::nullopt; break;  // the plain items of returns and warranty sales
    }
    // an exit whatever the kind: a negative quantity gives an entry
    m.movimentoEstoqueExplicito = -i.QTDE;
    // Only an exact "S" makes the item taxable. A total of 200.00 at a PIS rate of 0.65 then gives
    // 1.30; any other mark stores a zero amount rather than a null.
    const bool piscofins = i.PISCOFINS == QLatin1String("S");
    m.outros.reserve(7);
    m.outros[QStringLiteral("DESCONTO")] = i.DESCONTO;
    m.outros[QStringLiteral("ACRESCIMO")] = i.ACRESCIMO;
    m.outros[QStringLiteral("CODBARRA")] = i.CODBARRAS;
    m.outros[QStringLiteral("CODSUBGRUPO")] = i.CODSUBGRUPO;
    m.outros[QStringLiteral("PIS")] = piscofins ? QVariant(i.TOTAL * f.pis / 100.0) : QVariant(Moeda());
    m.outros[QStringLiteral("COFINS")] = piscofins ? QVariant(i.TOTAL * f.cofins / 100.0) : QVariant(Moeda());
    m.outros[QStringLiteral("CREDITO_ICMS")] = 0;
    return m;
}

// Writes the sale's header row with each means in its own column. The parameter names are shorter
// than the column names, so the values are matched by the order in the SQL text, and a new column
// has to be added in the same place in both lists.
void inserirVenda(db::Conexao& conexao, const FechamentoVenda& f, const QString& lancto) {
    const ValoresVenda& v = f.valores;
    db::Consulta& q = conexao.preparada(QStringLiteral(
                                "insert into c000048 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, CODCAIXA, TOTAL, SUBTOTAL, "
                                "MEIO_DINHEIRO, MEIO_CHEQUEAV, MEIO_CHEQUEAP, MEIO_CARTAOCRED, MEIO_CARTAODEB, "
                                "MEIO_CREDIARIO, MEIO_CONVENIO, MEIO_FINANCEIRA, DESCONTO, ACRESCIMO, OBS, "
                                "NUMERO_CUPOM_FISCAL, CUPOM_FISCAL, RETIRADO, COD_FINANCEIRA, COD_FINANCEIRA_LANCTO, "
                                "SAT, SIT_NFE) values (:CODIGO, :DATA, :CODCLIENTE, :CODVENDEDOR, :CODCAIXA, :TOTAL, "
                                ":SUBTOTAL, :DIN, :CHAV, :CHAP, :CCRED, :CDEB, :CRED, :CONV, :FIN, :DESCONTO, "
                                ":ACRESCIMO, :OBS, :CUPOM, :CUPOM_FISCAL, :RETIRADO, :COD_FIN, :LANCTO, 0, 0)"));
    // CUPOM_FISCAL is a 0 or 1 flag derived from whether a coupon number is present. The finance
    // company's code is stored only when its amount is not zero, so a code chosen and then left
    // without an amount does not reach the sale.
    q.param(QStringLiteral("CODIGO"), f.codigo)
        .param(QStringLiteral("DATA"), f.data)
        .param(QStringLiteral("CODCLIENTE"), f.codcliente)
        .param(QStringLiteral("CODVENDEDOR"), f.codvendedor)
        .param(QStringLiteral("CODCAIXA"), f.codcaixa)
        .param(QStringLiteral("TOTAL"), v.rtotal)
        .param(QStringLiteral("SUBTOTAL"), v.rsubtotal)
        .param(QStringLiteral("DIN"), v.rdinheiro)
        .param(QStringLiteral("CHAV"), v.rchequeav)
        .param(QStringLiteral("CHAP"), v.rchequeap)
        .param(QStringLiteral("CCRED"), v.rcartaocred)
        .param(QStringLiteral("CDEB"), v.rcartaodeb)
        .param(QStringLiteral("CRED"), v.rcrediario)
        .param(QStringLiteral("CONV"), v.rconvenio)
        .param(QStringLiteral("FIN"), v.rfinanceira)
        .param(QStringLiteral("DESCONTO"), v.rdesconto2)
        .param(QStringLiteral("ACRESCIMO"), v.racrescimo2)
        .param(QStringLiteral("OBS"), f.obs)
        .param(QStringLiteral("CUPOM"), f.cupomFiscal)
        .param(QStringLiteral("CUPOM_FISCAL"), f.cupomFiscal.isEmpty() ? 0 : 1)
        .param(QStringLiteral("RETIRADO"), f.retirado)
        .param(QStringLiteral("COD_FIN"), v.rfinanceira.ehZero() ? QString() : f.financeiraCodigo)
        .param(QStringLiteral("LANCTO"), lancto)
        .executar();
}

void inserirEntregas(db::Conexao& conexao, const FechamentoVenda& f) {
    produtos::gravarEntregas(conexao, f.codigo, f.codcliente, f.data.date(), f.entregas);
}

RecusaVenda recusa(const QString& titulo, const QString& texto) { return RecusaVenda(titulo, texto); }

}  // namespace

namespace {

// The brands of the card means used, [0] credit and [1] debit, as the checks read them.
using BandeirasVenda = std::optional<financeiro::Bandeira>[2];

// Refuses the sale by exception before any code is drawn. Texts and amounts come first because
// they need no query; client, desk, items and card brands are looked up afterwards. The brands
// found are handed back in bandeiras, and an entry left empty means that the card is not used,
// which postarVenda relies on.
void conferir(db::Conexao& conexao, const FechamentoVenda& f, BandeirasVenda& bandeiras) {
    // the columns are 50 wide: a longer text would be refused by the database and lose the sale
    if (f.obs.size() > 50)
        throw recusa(QStringLiteral("Atenção"), QStringLiteral("A observação da venda aceita no máximo 50 caracteres!"));
    if (f.retirado.size() > 50)
        throw recusa(QStringLiteral("Atenção"),
                     QStringLiteral("O nome de quem retira a mercadoria aceita no máximo 50 caracteres!"));
    // Both fields go into the finance company's row that postarVenda writes, so they are required
    // as soon as that amount is not zero.
    if (!f.valores.rfinanceira.ehZero()) {
        if (f.financeiraCodigo.isEmpty())
            throw recusa(QStringLiteral("Erro"), QStringLiteral("É necessário informar a Instituição Financeira para "
                                                                "prosseguir com esta forma de pagamento!"));
        if (!f.financeiraData.isValid())
            throw recusa(QStringLiteral("Erro"), QStringLiteral("Data de pagamento da financeira inválida!"));
    }
    const ValoresVenda& v = f.valores;
    // The shared core checks throw their own refusal type. The catch below turns it into
    // RecusaVenda with a title, so callers have one kind of refusal to handle.
    try {
        core::conferirValores({{QStringLiteral("subtotal"), v.rsubtotal},
                               {QStringLiteral("desconto"), v.rdesconto2},
                               {QStringLiteral("acréscimo"), v.racrescimo2},
                               {QStringLiteral("total"), v.rtotal},
                               {QStringLiteral("dinheiro"), v.rdinheiro}});
        // A negative means would take money or give the client a credit that no
        // supervisor released; only the cash goes below 0, as the change handed
        // back out of an overpayment made with the other means.
        const std::vector<core::CampoValor> meios{
            {QStringLiteral("cheque à vista"), v.rchequeav},   {QStringLiteral("cheque a prazo"), v.rchequeap},
            {QStringLiteral("cartão de crédito"), v.rcartaocred}, {QStringLiteral("cartão de débito"), v.rcartaodeb},
            {QStringLiteral("crediário"), v.rcrediario},        {QStringLiteral("convênio"), v.rconvenio},
            {QStringLiteral("financeira"), v.rfinanceira}};
        core::conferirMeios(meios);
        // Total 100.00 with card 110.00 and cash -10.00 adds up to 100.00 and passes. With card
        // 105.00 and cash -10.00 the sum is 95.00, so the negative cash is not change and is
        // refused.
        if (v.rdinheiro < Moeda() && v.soma() < v.rtotal)
            throw core::RecusaPostagem(QStringLiteral("O valor de dinheiro não pode ser negativo! Favor verificar!"));
        std::vector<core::CampoValor> todos = meios;
        todos.push_back({QStringLiteral("dinheiro"), v.rdinheiro});
        core::conferirSomaPagamentos(v.rtotal, todos,
                                     QStringLiteral("O Somatório dos valores pagos é inferior ao total da venda!"));
        // the plan's row 0 is the down payment received now, not part of the amount on credit
        std::vector<Moeda> linhas;
        // With crediário 200.00 and plan rows 0, 1 and 2 of 50.00, 100.00 and 100.00, only rows 1
        // and 2 are collected, and 200.00 is compared with 200.00. Counting row 0 would give
        // 250.00 and refuse a correct plan.
        for (const financeiro::LinhaPlano& l : f.plano)
            if (l.PRESTACAO != 0)
                linhas.push_back(l.VALOR);
        core::conferirPlano(v.rcrediario + v.rconvenio, linhas,
                            QStringLiteral("Os valores informados nas parcelas não confere com o valor total desta "
                                           "venda! Favor verificar!"));
    } catch (const core::RecusaPostagem& e) {
        throw recusa(QStringLiteral("Atenção"), e.texto());
    }
    // an exchange that gives back more than it takes has a subtotal below zero and no discount
    if (v.rdesconto2 > Moeda() && v.rdesconto2 > v.rsubtotal)
        throw recusa(QStringLiteral("Atenção"),
                     QStringLiteral("O desconto não pode ser maior que o subtotal da venda! Favor verificar!"));
    // Any value other than "venda" makes the code a supplier's. postarVenda uses the same test
    // before it updates the client's last purchase, so the two conditions must change together.
    if (f.natoperacao == QLatin1String("venda"))
        exigirCodigo(conexao, "c000007", f.codcliente, "Cliente");
    else
        exigirCodigo(conexao, "c000009", f.codcliente, "Fornecedor");
    exigirCodigo(conexao, "c000045", f.codcaixa, "Caixa");
    conferirItensDaPostagem(conexao, f.itens);
    // The bool doubles as the index into bandeiras: false is 0, credit, and true is 1, debit.
    for (const bool debito : {false, true}) {
        if (!cartaoUsado(f, debito))
            continue;
        const CartaoVenda& c = debito ? f.debito : f.credito;
        const QString nome = debito ? QStringLiteral("Débito") : QStringLiteral("Crédito");
        // cartoesDaVenda splits the amount into this many parts and draws as many codes, so zero
        // or a negative number cannot go further.
        if (c.parcelas < 1)
            throw recusa(QStringLiteral("Atenção"),
                         QStringLiteral("Favor informar a quantidade de parcelas do cartão de %1!").arg(nome));
        // An empty number skips the lookup and ends in the same refusal as a number with no brand.
        if (!c.numero.isEmpty())
            bandeiras[debito] = financeiro::lerBandeira(conexao, c.numero);
        if (!bandeiras[debito])
            throw recusa(QStringLiteral("Atenção"),
                         QStringLiteral("Bandeira do cartão de %1 não encontrada! Favor verificar!").arg(nome));
    }
}

}  // namespace

// Runs the checks alone, so a caller can learn of a refusal before it commits to posting. The
// brands read are dropped; postarVenda runs everything again and so sees data that changed in
// between.
void conferirFechamento(db::Conexao& conexao, const FechamentoVenda& f) {
    BandeirasVenda bandeiras;
    conferir(conexao, f, bandeiras);
}

// Checks, prepares every row in memory, then writes. conferir stands outside the try, so its
// refusals and errors reach the caller as they are and are not replaced by the general message.
VendaPostada postarVenda(db::Conexao& conexao, db::Conexao& econexao2, const FechamentoVenda& f) {
    BandeirasVenda bandeiras;
    conferir(conexao, f, bandeiras);
    VendaPostada r;
    r.codigo = f.codigo;
    try {
        int cartoes = 0;
        // This count must match what the cartoesDaVenda calls below take from the list, one code
        // per instalment of each card used. Three credit instalments and one debit make 4.
        for (const bool debito : {false, true})
            if (bandeiras[debito])
                cartoes += debito ? f.debito.parcelas : f.credito.parcelas;
        // The lists are built before the codes are drawn because their sizes say how many codes
        // each counter has to give.
        const std::vector<MeioCaixa> meios = meiosDoCaixa(f);
        const std::vector<financeiro::NovaParcela> parcelas = parcelasDaVenda(f);
        const bool financiada = !f.valores.rfinanceira.ehZero();

        // every code of the posting drawn first, one statement per counter; each stays spent
        QStringList codCaixa = core::codificaBloco(econexao2, QStringLiteral("000044"), int(meios.size()));
        const QStringList codFinanceira = core::codificaBloco(econexao2, QStringLiteral("000123"), financiada ? 1 : 0);
        QStringList codCartao = core::codificaBloco(econexao2, QStringLiteral("000124"), cartoes);
        QStringList codMovimento = core::codificaBloco(econexao2, QStringLiteral("000032"), int(f.itens.size()));
        // The drawn code is read only when there is a finance amount. Otherwise the field stays
        // empty, and so does the sale's link to a finance row.
        r.financeiraLancto = financiada ? codFinanceira.first() : QString();

        QList<financeiro::Cartao> linhasCartao;
        for (const bool debito : {false, true})
            if (bandeiras[debito])
                linhasCartao += cartoesDaVenda(f, *bandeiras[debito], debito, codCartao);
        std::vector<produtos::Movimento> movimentos;
        movimentos.reserve(size_t(f.itens.size()));
        const QDateTime dia = meiaNoite(f.data.date());
        // Item k takes code k from a block of exactly one code per item.
        for (int k = 0; k < f.itens.size(); ++k)
            movimentos.push_back(movimentoDoItem(f, f.itens[k], codMovimento[k], dia));

        // The desk record is not read from the database here: it gets only the code and the date
        // of the sale being posted.
        caixa::Caixa desk;
        desk.codigo = f.codcaixa;
        desk.data = f.data.date();
        const QString contaAv = f.planoVendaAv.left(6), contaAp = f.planoVendaAp.left(6);

        std::vector<caixa::Lancamento> lancamentos;
        bool aPrazo = false;
        for (size_t k = 0; k < meios.size(); ++k) {
            const MeioCaixa& m = meios[k];
            // Only cash, kind 3, fills the first amount; the other means carry their value in the
            // last one alone. Cash of 20.00 gives 20.00 in both, a card of 80.00 gives 0 and
            // 80.00.
            caixa::Lancamento l = caixa::lancamentoNoCaixa(desk, m.movimento, m.movimento == 3 ? m.valor : Moeda(),
                                                           Moeda(), m.valor, m.aVista ? contaAv : contaAp, m.historico);
            l.codigo = codCaixa[int(k)];
            l.codcaixa = f.codcaixa;
            lancamentos.push_back(l);
            // Kinds 4 and 40 are crediário and convênio, the means that leave instalments to be
            // received.
            aPrazo = aPrazo || m.movimento == 4 || m.movimento == 40;
        }

        // This block may run again after a lock conflict. It only writes lists and codes prepared
        // above and changes none of them, so a repeat produces the same rows; drawing or consuming
        // codes in here would break that.
        core::postar(conexao, [&] {
            caixa::inserirLancamentos(conexao, lancamentos);
            // parcelasDaVenda builds a down payment for any sale with cash, so a sale paid only in
            // cash has a list too. Without this condition such a sale would leave a receivable
            // behind.
            if (aPrazo)
                financeiro::gravarParcelas(conexao, parcelas);
            for (const MeioCaixa& m : meios) {
                // meiosDoCaixa lists kind 42 at most once, and only with a non-zero amount, which
                // matches the single code drawn for it.
                if (m.movimento == 42) {
                    financeiro::CreditoFinanceira c;
                    c.CODIGO = r.financeiraLancto;
                    c.CODBANCO = f.financeiraCodigo;
                    c.DATA = f.data.date();
                    c.CODCLIENTE = f.codcliente;
                    c.VALOR = f.valores.rfinanceira;
                    c.DATA_PGTO = f.financeiraData;
                    c.BORDERO = f.financeiraBordero;
                    c.PROPOSTA = f.financeiraProposta;
                    c.CODVENDA = f.codigo;
                    financeiro::inserirFinanceira(conexao, c);
                }
            }
            caixa::inserirCheques(conexao, f.cheques);
            inserirVenda(conexao, f, r.financeiraLancto);
            financeiro::inserirCartoes(conexao, linhasCartao);
            produtos::gravarMovimentos(conexao, econexao2, movimentos);
            // in the supplier modes the code is a supplier's: no client row is touched
            if (f.natoperacao == QLatin1String("venda"))
                conexao.preparada(QStringLiteral("update c000007 set DATA_ULTIMACOMPRA = :D where CODIGO = :C"))
                    .param(0, meiaNoite(f.data.date()))
                    .param(1, f.codcliente)
                    .executar();
            inserirEntregas(conexao, f);
            // The work rows go in the same transaction as the sale, so a failed posting leaves the
            // items on the terminal for a new attempt.
            if (!f.terminal.isEmpty())
                apagarItensDaVenda(conexao, f.terminal);
        });
    } catch (const RecusaVenda&) {
        // This handler stands before the general one so that a refusal keeps its own title and
        // text.
        throw;
    } catch (const caixa::Recusa& e) {
        // A refusal by the cash desk is something the operator can act on, so its text is passed
        // on as a sale refusal instead of the general message.
        throw RecusaVenda(QStringLiteral("Atenção"), e.texto());
    } catch (const std::exception& e) {
        // The real cause goes only to the log, because the operator sees the general message; the
        // sale code lets the two be matched.
        core::Logtxt(QStringLiteral("Venda ") + f.codigo + QStringLiteral(" não gravada: ") +
                     QString::fromUtf8(e.what()));
        // a lost connection is said as such: the next try reconnects
        if (const auto* banco = dynamic_cast<const db::Erro*>(&e); banco && banco->ehConexaoPerdida())
            throw core::Erro(banco->texto());
        throw core::Erro(QString::fromUtf8(kErroPostagemVenda));
    }
    return r;
}

// Goes through the checks in the order the operator meets them: card brands, credit against the
// total, underpayment, discount, client's credit, and last the change. The first one that fails
// returns with the field to focus. The caller's amounts are replaced only when every step has
// passed.
ConferenciaSplit conferirSplit(ValoresVenda& valores, double rdesconto1, bool marcaCredito, bool marcaDebito,
                               const ConfigFechamento& config, const ClienteFechamento& cliente,
                               core::Dialogos& dialogos, const std::function<bool(const QString&, int)>& liberar) {
    ConferenciaSplit r;
    ValoresVenda v = valores;  // a stop leaves the fields as typed
    auto parar = [&](CampoFechamento foco) {
        r.foco = foco;
        return r;
    };
    // a sale confirmed without amounts is paid in cash
    if (v.soma().ehZero())
        v.rdinheiro = v.rtotal;
    // Positive means that money is still owed, negative that too much was entered: a total of
    // 100.00 with 120.00 entered gives -20.00. It is computed once, after the cash default, and
    // the steps below rely on the amounts staying as they are until the change is taken out.
    Moeda diferenca = v.rtotal - v.soma();
    if (config.cadastroCartao) {
        if (v.rcartaocred > Moeda() && !marcaCredito) {
            dialogos.erro(QStringLiteral("Atenção"), QStringLiteral("Favor selecionar a bandeira do cartão de Crédito!"));
            return parar(CampoFechamento::Credito);
        }
        if (v.rcartaodeb > Moeda() && !marcaDebito) {
            dialogos.erro(QStringLiteral("Atenção"), QStringLiteral("Favor selecionar a bandeira do cartão de Débito!"));
            return parar(CampoFechamento::Debito);
        }
    }
    // thresholds of the split: ten cents over the total for credit, a thousandth under it for the sum
    if (v.rcrediario + v.rconvenio > v.rtotal + Moeda::deCentavos(10)) {
        dialogos.aviso(QStringLiteral("Atenção"), QStringLiteral("Os lançamentos em crediário/convênio não pode "
                                                                  "ultrapassar o valor total da venda! Favor verificar!"));
        return parar(CampoFechamento::Crediario);
    }
    if (diferenca > Moeda::deDecimilesimos(10)) {
        dialogos.erro(QStringLiteral("Erro"), QStringLiteral("O Somatório dos valores pagos é inferior ao total da venda!"));
        return parar(CampoFechamento::Nenhum);
    }
    // A configured limit of 0 turns this check off. With a limit of 5, a discount of 5 passes and
    // one of 7 needs the release. If no liberar function was given, that counts as a refusal.
    if (rdesconto1 > 0 && config.descontoTotalNota > 0 && rdesconto1 > config.descontoTotalNota) {
        if (!(liberar && liberar(QStringLiteral("Desconto Nota"), 3))) {
            dialogos.erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
            return parar(CampoFechamento::Nenhum);
        }
    }
    // The client's credit is looked at only for crediário; a sale with convênio alone passes by
    // this whole block.
    if (v.rcrediario > Moeda()) {
        if (v.rconvenio > Moeda()) {
            dialogos.erro(QStringLiteral("Erro"), QStringLiteral("Não é possível efetuar pagamento de convênio em "
                                                                 "conjunto com crediário! Favor verificar"));
            return parar(CampoFechamento::Convenio);
        }
        if (config.limiteCliente) {
            // Situation 3 stops the sale without a question, while situation 2 shows the client's
            // notes and lets the operator decide.
            if (cliente.situacao == 3) {
                dialogos.erro(QStringLiteral("Atenção"), QStringLiteral("Cliente com crédito bloqueado! Não será "
                                                                        "possível prosseguir com o fechamento!"));
                return parar(CampoFechamento::Crediario);
            }
            if (cliente.situacao == 2) {
                const QString texto = QStringLiteral("Cliente está com cadastro em observação: \n") + cliente.obs[0] +
                                      QLatin1Char('\n') + cliente.obs[1] + QLatin1Char('\n') + cliente.obs[2] +
                                      QLatin1Char('\n') + cliente.obs[3] +
                                      QStringLiteral("\n\nDeseja prosseguir com a venda?");
                if (!dialogos.pergunta(QStringLiteral("Crédito em Observação"), texto, false, core::IconePergunta::Aviso))
                    return parar(CampoFechamento::Crediario);
            }
            // A limit of zero means that none is set, so nothing is compared. With 500.00
            // available, a crediário of 500.00 passes and 500.01 needs two steps: the operator's
            // confirmation, then a release.
            if (!cliente.limite.ehZero() && v.rcrediario > cliente.disponivel) {
                const QString texto = QStringLiteral("Este cliente possue um limite disponível de:\n ---> R$ ") +
                                      cliente.limiteMostrado +
                                      QStringLiteral("  <--- \nÉ necessário autorização para prosseguir! \n"
                                                     "Deseja continuar?");
                if (!dialogos.pergunta(QStringLiteral("Atenção"), texto, true, core::IconePergunta::Aviso))
                    return parar(CampoFechamento::Crediario);
                if (!(liberar && liberar(QStringLiteral("Liberar venda"), 3))) {
                    dialogos.erro(QStringLiteral("Aviso"), QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
                    return parar(CampoFechamento::Crediario);
                }
            }
        }
    }
    // the change comes out of the cash amount, which may become negative when the
    // overpayment was made with other means; an underpayment within a thousandth is added to it
    if (!diferenca.ehZero()) {
        // Total 100.00 with cash 120.00: the difference is -20.00, the change 20.00 and the cash
        // becomes 100.00. With card 110.00 and no cash, 0 is above -10.00, so the change is 10.00
        // and the cash becomes -10.00. Underpaid by 0.0005 with no cash, 0 is not above 0.0005,
        // and the operator gets the warning.
        if (v.rdinheiro > diferenca) {
            r.troco = -diferenca;
            v.rdinheiro += diferenca;
        } else {
            dialogos.aviso(QStringLiteral("Atenção"), QStringLiteral("Os valores informados nas formas de pagamento não "
                                                                     "confere com o valor total desta venda! Favor "
                                                                     "verificar!"));
            return parar(CampoFechamento::Dinheiro);
        }
    }
    // The cash has taken up the whole difference by now, so the amounts handed back add up to the
    // total exactly.
    valores = v;
    r.segue = true;
    return r;
}

}  // namespace vendas
