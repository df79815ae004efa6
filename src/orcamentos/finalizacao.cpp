/*
 * Turns a stored quote into a sale, a sale with an invoice, or a return note. The small readers
 * load the quote, client, store and settings; the check functions refuse what cannot be posted;
 * postarFinalizacao then draws the codes, assembles the rows in memory and writes them inside one
 * core::postar call. Items and their products travel as two parallel lists that share an index.
 * The invoice number is known only during the writing, so it is filled in late. Payment kinds are
 * recognised by the exact texts of one table, whose order also drives the cash book.
 */
#include "orcamentos/finalizacao.h"

#include "core/codigos.h"
#include "core/ficha_empresa.h"
#include "core/postagem.h"
#include "financeiro/receber.h"
#include "fiscal/numeracao_nota.h"
#include "produtos/movimento_estoque.h"
#include "vendas/inicio.h"

#include <cmath>

namespace orcamentos {

namespace {

const QString kAtencao = QStringLiteral("Atenção!");
const QString kModeloNota = QStringLiteral("01");
// The one store this code posts for: the invoice rows, the issuer check, the series and the number
// request all use it.
const QString kLoja = QStringLiteral("000001");

// One payment kind. A row's position in kTipos is its TipoPagamento value, because tipoDaParcela
// casts the index and textoTipoPagamento indexes by the enum; moving a row without the enum would
// post payments under the wrong kind.
struct Tipo {
    const char* texto;
    int movimento;
    // Picks the account of the cash entry: true takes PLANO_VENDA_AV, false PLANO_VENDA_AP.
    bool aVista;
};
// The cash book's order: debit (8) before credit (7), unlike the cancellation.
constexpr Tipo kTipos[kTiposPagamento] = {
    {"DINHEIRO", 3, true},          {"CHEQUE Á VISTA", 5, true},     {"CHEQUE PRÉ-DATADO", 6, false},
    {"CARTÃO DE DÉBITO", 8, false}, {"CARTÃO DE CRÉDITO", 7, false}, {"CARTEIRA", 4, false},
    {"BOLETO BANCÁRIO", 4, false},
};

// Finds the kind by exact text, with no trimming and no case folding, so "Dinheiro" or "DINHEIRO "
// yields nullopt. conferirFinalizacao relies on that to refuse rows the posting would drop.
std::optional<TipoPagamento> tipoDaParcela(const QString& tipo) {
    for (int k = 0; k < kTiposPagamento; ++k)
        if (tipo == QString::fromUtf8(kTipos[k].texto))
            return TipoPagamento(k);
    return std::nullopt;
}

QDateTime meiaNoite(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

// Empty text is stored as null, not as an empty string.
QVariant textoOuNulo(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// What a posting reads of an item's product; nullopt when the code names none
// (a service, or a product deleted after the quote was made).
struct ProdutoItem {
    QString UNIDADE, CST, CODSUBGRUPO, CODBARRA, PISCOFINS, CLASSIFICACAO_FISCAL, CSOSN, IND_CFOP;
    double ALIQUOTA = 0;
    // True only for USA_LOTE 1; such an item also gets a batch record and a batch stock update,
    // except on a return.
    bool usaLote = false;
    // the price row's entry percentages, 0 without one: never what another
    // screen happened to leave in memory
    double pisEntrada = 0, cofinsEntrada = 0;
};

// A stored quote for a posting, each item with its product (none for a code
// that names no product: a service, or a product deleted since), in one
// reading of the items.
struct OrcamentoLido {
    Orcamento o;
    std::vector<std::optional<ProdutoItem>> produtos;
};

// Opens the header and plan through Orcamento::abrir, then appends the items from its own query,
// which joins each one to its product. Gives nullopt when the quote no longer exists.
std::optional<OrcamentoLido> lerOrcamento(db::Conexao& conexao, const QString& codigo) {
    std::optional<Orcamento> o = Orcamento::abrir(conexao, codigo, false);
    if (!o)
        return std::nullopt;
    OrcamentoLido r{std::move(*o), {}};
    // The left join keeps items whose code names no product, and the trim lets a padded item code
    // still match. The two subselects take the product's price row with the lowest CODIGO. The
    // order by ITEM fixes the numbering of movements and which item counts as last when a
    // remainder is placed.
    db::Consulta& q = conexao.preparada(QStringLiteral(
        "select i.*, p.CODIGO as P_CODIGO, p.UNIDADE as P_UNIDADE, p.ALIQUOTA as P_ALIQUOTA, p.CST as P_CST, "
        "p.CODSUBGRUPO as P_CODSUBGRUPO, p.CODBARRA as P_CODBARRA, p.PISCOFINS as P_PISCOFINS, p.USA_LOTE, "
        "p.CLASSIFICACAO_FISCAL, p.CSOSN as P_CSOSN, p.IND_CFOP, "
        "(select first 1 x.PIS_ENTRADA_P from c000026 x where x.CODPRODUTO = p.CODIGO order by x.CODIGO) as PIS_E, "
        "(select first 1 x.COFINS_ENTRADA_P from c000026 x where x.CODPRODUTO = p.CODIGO order by x.CODIGO) as COFINS_E "
        "from c000057 i left join c000025 p on p.CODIGO = trim(i.CODPRODUTO) where i.CODORCAMENTO = :o "
        "order by i.ITEM"));
    q.param(QStringLiteral("o"), codigo);
    while (q.proxima()) {
        r.o.itens.append(itemLido(q));
        // The slot is added before the null test, so an item without product leaves an empty slot
        // instead of shifting the rest: itens[k] and produtos[k] must describe the same row in
        // every later loop.
        std::optional<ProdutoItem>& pr = r.produtos.emplace_back();
        if (q.ehNulo(QStringLiteral("P_CODIGO")))
            continue;
        ProdutoItem p;
        p.UNIDADE = q.texto(QStringLiteral("P_UNIDADE"));
        p.ALIQUOTA = q.real(QStringLiteral("P_ALIQUOTA"));
        p.CST = q.texto(QStringLiteral("P_CST"));
        p.CODSUBGRUPO = q.texto(QStringLiteral("P_CODSUBGRUPO"));
        p.CODBARRA = q.texto(QStringLiteral("P_CODBARRA"));
        p.PISCOFINS = q.texto(QStringLiteral("P_PISCOFINS"));
        p.usaLote = q.inteiro(QStringLiteral("USA_LOTE")) == 1;
        p.CLASSIFICACAO_FISCAL = q.texto(QStringLiteral("CLASSIFICACAO_FISCAL"));
        p.CSOSN = q.texto(QStringLiteral("P_CSOSN"));
        p.IND_CFOP = q.texto(QStringLiteral("IND_CFOP"));
        p.pisEntrada = q.real(QStringLiteral("PIS_E"));
        p.cofinsEntrada = q.real(QStringLiteral("COFINS_E"));
        pr = p;
    }
    // q is only a reference to a statement obtained from the connection, so leaving the function
    // would not close it.
    q.fechar();
    return r;
}

// False for a quote without items or made only of services. Such a quote gets no CFOP on the
// invoice header and no return observations.
bool algumProduto(const std::vector<std::optional<ProdutoItem>>& produtos) {
    for (const auto& p : produtos)
        if (p)
            return true;
    return false;
}

struct ClienteLido {
    QString nome, uf;
};
// A client without a row is not an error here: name and state come back empty, and the posting
// goes on with them.
ClienteLido lerCliente(db::Conexao& conexao, const QString& codigo) {
    db::Consulta& q = conexao.preparada(QStringLiteral("select NOME, UF from c000007 where CODIGO = :c"));
    q.param(QStringLiteral("c"), codigo);
    ClienteLido c;
    if (q.proxima()) {
        c.nome = q.texto(QStringLiteral("NOME"));
        c.uf = q.texto(QStringLiteral("UF"));
    }
    q.fechar();
    return c;
}

// The settings a posting reads: the two accounts and the four CFOPs.
struct Ajustes {
    QString planoAv, planoAp, vendaDentro, vendaFora, devolucaoDentro, devolucaoFora;
};
// Without a settings row all six texts stay empty, and the posting goes on with empty accounts and
// CFOPs.
Ajustes lerAjustes(db::Conexao& conexao) {
    db::Consulta& q = conexao.preparada(QStringLiteral(
        "select first 1 PLANO_VENDA_AV, PLANO_VENDA_AP, IND_CFOP_VENDA_DENTRO, IND_CFOP_VENDA_FORA, "
        "IND_CFOP_DEVOLUCAO_DENTRO, IND_CFOP_DEVOLUCAO_FORA from c000001"));
    Ajustes a;
    if (q.proxima()) {
        a.planoAv = q.texto(QStringLiteral("PLANO_VENDA_AV"));
        a.planoAp = q.texto(QStringLiteral("PLANO_VENDA_AP"));
        a.vendaDentro = q.texto(QStringLiteral("IND_CFOP_VENDA_DENTRO"));
        a.vendaFora = q.texto(QStringLiteral("IND_CFOP_VENDA_FORA"));
        a.devolucaoDentro = q.texto(QStringLiteral("IND_CFOP_DEVOLUCAO_DENTRO"));
        a.devolucaoFora = q.texto(QStringLiteral("IND_CFOP_DEVOLUCAO_FORA"));
    }
    q.fechar();
    return a;
}

struct LojaLida {
    QString uf, serie;
};
// State and series are both empty when the store has no row. The state decides the invoice's CFOP,
// the series goes into its header and its numbering.
LojaLida lerLoja(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select UF, CONHECIMENTO from c000004 where CODIGO = :c"));
    q.param(QStringLiteral("c"), kLoja);
    LojaLida l;
    if (q.proxima()) {
        l.uf = q.texto(QStringLiteral("UF"));
        // the series is the store's CONHECIMENTO written as a whole number
        l.serie = QString::number(q.inteiro(QStringLiteral("CONHECIMENTO")));
    }
    return l;
}

// Already sold, already invoiced: each route says it in its own words.
void conferirSituacao(const QString& codvenda, const QString& codnf, Rota rota) {
    // The invoice and the return share the second wording of each message. The sale is tested
    // before the invoice, so a quote holding both is refused for its sale.
    const bool venda = rota == Rota::Venda;
    if (!codvenda.trimmed().isEmpty())
        throw Recusa(venda ? QStringLiteral("Já Foi Gerado Venda Para Esse Orçamento!")
                           : QStringLiteral("Já Foi Gerado Venda Para Esse Orçamento,Impossível gerar NF!"),
                     kAtencao);
    if (!codnf.trimmed().isEmpty())
        throw Recusa(venda ? QStringLiteral("Já Foi Gerado Nota Fiscal Para Esse Orçamento!")
                           : QStringLiteral("Já Foi Emitido Uma Nota Fiscal Para Esse Orçamento!"),
                     kAtencao);
}

// The quote was taken meanwhile (or deleted): its refusal as it stands now.
[[noreturn]] void recusarEstado(db::Conexao& conexao, const QString& codigo, Rota rota) {
    // Reads the row again because the caller's copy dates from before its update matched nothing;
    // the message must tell what another desk has done since.
    db::Consulta q(conexao, QStringLiteral("select CODNF, CODVENDA from c000056 where CODIGO = :c"));
    q.param(QStringLiteral("c"), codigo);
    if (q.proxima())
        conferirSituacao(q.texto(QStringLiteral("CODVENDA")), q.texto(QStringLiteral("CODNF")), rota);
    throw Recusa(QStringLiteral("Orçamento não encontrado! Foi excluído em outro terminal."), kAtencao);
}

// Rows of one kind in cents, the remainder on its last row, so that they add
// up to the kind's total in cents.
std::vector<Moeda> emCentavos(const std::vector<Moeda>& brutos, Moeda total) {
    // Example: rows of 10.004, 10.004 and 10.004 with a total of 30.01 give 10.00, 10.00 and
    // 10.01. The last row is the total less what went before, so a single row receives the whole
    // total, and an empty list gives an empty result.
    std::vector<Moeda> r;
    Moeda soma;
    for (size_t k = 0; k < brutos.size(); ++k) {
        r.push_back(k + 1 == brutos.size() ? total - soma : brutos[k].arredondar(2));
        soma += r.back();
    }
    return r;
}

// The invoice of the two invoice routes, one row per quote item.
struct ItemNota {
    // CODPRODUTO comes from the quote item; the fiscal texts come from the product and stay empty
    // for a service, which gravarNota then stores as null.
    QString codigo, CODPRODUTO, CLASSIFICACAO_FISCAL, CSOSN, CODBARRA, CST, CFOP;
    double QTDE = 0;
    Moeda UNITARIO, DESCONTO, SUBTOTAL, TOTAL;
    // Unset for an item without product, so that null is stored and not a rate of 0.
    std::optional<double> ICMS;
};

// The invoice as assembled before the writing starts. Its number is absent on purpose: it is taken
// later and passed to gravarNota separately.
struct Nota {
    QString codigo, cfop, serie;
    Moeda valorProdutos, totalNota, desconto;
    // Set only on the invoice route with usaNfe; otherwise the column is null.
    std::optional<int> nfeSituacao;
    // Filled only on the return route, from the texts the caller sent; each is cut to 80
    // characters when written.
    std::array<QString, 3> inf;
    std::vector<ItemNota> itens;
};

// Builds the whole invoice from values already read, without touching the database. produtos and
// codigosItens must each hold one entry per quote item, since the loop indexes them by the item's
// position.
Nota montarNota(const Orcamento& o, const std::vector<std::optional<ProdutoItem>>& produtos, const QString& codigo,
                const QStringList& codigosItens, const QString& cfopDentro, const QString& cfopFora,
                const ClienteLido& cliente, const LojaLida& loja) {
    const CabecalhoOrcamento& c = o.cabecalho;
    Nota n;
    n.codigo = codigo;
    n.serie = loja.serie;
    n.valorProdutos = n.totalNota = c.TOTAL;
    // The net of discount and surcharge, not the quote's DESCONTO field: a subtotal of 100.00 with
    // 10.00 off and 4.00 added has a total of 94.00 and gives 6.00 here. When the total exceeds
    // the subtotal this is negative, and the items then keep their own discounts and totals.
    n.desconto = c.SUBTOTAL - c.TOTAL;
    // A client without a row compares an empty state, and takes the other state's CFOP.
    if (algumProduto(produtos))
        n.cfop = (core::mesmoEstado(cliente.uf, loja.uf) ? cfopDentro : cfopFora).left(5);
    // The quote discount shared by the items' totals, in cents with the
    // remainder on the last item so the shares add up to it; none on a zero subtotal.
    std::vector<Moeda> partes(size_t(o.itens.size()));
    // The weights are the item totals: 10.00 over items of 60.00 and 40.00 gives 6.00 and 4.00.
    // partes already has one zero per item, so the loop below can index it even when nothing was
    // shared.
    if (n.desconto > Moeda() && !c.SUBTOTAL.ehZero()) {
        std::vector<Moeda> pesos;
        for (const ItemOrcamento& i : o.itens)
            pesos.push_back(i.TOTAL);
        partes = core::ratear(n.desconto, pesos, 2);
    }
    for (int k = 0; k < o.itens.size(); ++k) {
        const ItemOrcamento& i = o.itens[k];
        ItemNota it;
        it.codigo = codigosItens[k];
        it.CODPRODUTO = i.CODPRODUTO;
        it.QTDE = i.QTDE;
        it.UNITARIO = i.UNITARIO;
        it.DESCONTO = i.DESCONTO;
        it.SUBTOTAL = i.TOTAL;
        it.TOTAL = i.TOTAL;
        // The share is added to the item's own discount and the total worked out again from the
        // gross. Example: 2 at 50.00 with 10.00 off has a SUBTOTAL of 90.00; a share of 9.00 makes
        // DESCONTO 19.00 and TOTAL 81.00, while SUBTOTAL stays 90.00.
        if (n.desconto > Moeda()) {
            it.DESCONTO = i.DESCONTO + partes[size_t(k)];
            it.TOTAL = i.UNITARIO * i.QTDE - it.DESCONTO;
        }
        if (const auto& p = produtos[size_t(k)]) {
            it.CLASSIFICACAO_FISCAL = p->CLASSIFICACAO_FISCAL;
            it.CSOSN = p->CSOSN.left(3);  // the code; the product may keep its description after it
            it.CODBARRA = p->CODBARRA;
            it.CST = p->CST;
            it.ICMS = p->ALIQUOTA;
            it.CFOP = p->IND_CFOP;
        }
        n.itens.push_back(it);
    }
    return n;
}

// Writes the header and then its items, tied to it by the invoice's CODIGO and not by its number.
// Runs inside the posting, once the number has been taken.
void gravarNota(db::Conexao& conexao, const Nota& n, const QString& numero, const QString& codcliente,
                const QDateTime& agora) {
    db::Consulta& h = conexao.preparada(QStringLiteral(
        "insert into c000061 (CODIGO, CODFILIAL, NUMERO, DATA, DATA_SAIDA, HORA, CODCLIENTE, VALOR_PRODUTOS, "
        "TOTAL_NOTA, DESCONTO, SITUACAO, SITUACAO_A, MODELO_NF, SERIE_NF, SIT, MOVIMENTO, BAIXA_ESTOQUE, "
        "NFE_SITUACAO, INF1, INF2, INF3, BASE_CALCULO, VALOR_ICMS, CFOP) values (:CODIGO, :LOJA, :NUMERO, :DATA, "
        ":DATA, :HORA, :CLIENTE, :PRODUTOS, :TOTAL, :DESCONTO, 1, 'A', :MODELO, :SERIE, 'N', 'S', 'S', :NFE, "
        ":INF1, :INF2, :INF3, 0, 0, :CFOP)"));
    h.param(QStringLiteral("CODIGO"), n.codigo)
        .param(QStringLiteral("LOJA"), kLoja)
        .param(QStringLiteral("NUMERO"), numero)
        .param(QStringLiteral("DATA"), meiaNoite(agora.date()))
        .param(QStringLiteral("HORA"), agora.time().toString(QStringLiteral("hh:mm:ss")))
        .param(QStringLiteral("CLIENTE"), codcliente)
        .param(QStringLiteral("PRODUTOS"), n.valorProdutos)
        .param(QStringLiteral("TOTAL"), n.totalNota)
        .param(QStringLiteral("DESCONTO"), n.desconto)
        .param(QStringLiteral("MODELO"), kModeloNota)
        .param(QStringLiteral("SERIE"), n.serie)
        .param(QStringLiteral("NFE"), n.nfeSituacao ? QVariant(*n.nfeSituacao) : QVariant())
        .param(QStringLiteral("INF1"), n.inf[0].left(80))
        .param(QStringLiteral("INF2"), n.inf[1].left(80))
        .param(QStringLiteral("INF3"), n.inf[2].left(80))
        .param(QStringLiteral("CFOP"), n.cfop)
        .executar();
    // One statement serves all items. Every parameter is bound again on each round, nulls
    // included, so nothing of the previous item is left in it.
    db::Consulta& i = conexao.preparada(QStringLiteral(
        "insert into c000062 (CODIGO, CODNOTA, CODPRODUTO, QTDE, UNITARIO, DESCONTO, SUBTOTAL, TOTAL, "
        "CLASSIFICACAO_FISCAL, CSOSN, CODBARRA, CST, ICMS, CFOP) values (:CODIGO, :NOTA, :PRODUTO, :QTDE, "
        ":UNITARIO, :DESCONTO, :SUBTOTAL, :TOTAL, :CLASSIFICACAO, :CSOSN, :CODBARRA, :CST, :ICMS, :CFOP)"));
    for (const ItemNota& it : n.itens)
        i.param(QStringLiteral("CODIGO"), it.codigo)
            .param(QStringLiteral("NOTA"), n.codigo)
            .param(QStringLiteral("PRODUTO"), it.CODPRODUTO)
            .param(QStringLiteral("QTDE"), it.QTDE)
            .param(QStringLiteral("UNITARIO"), it.UNITARIO)
            .param(QStringLiteral("DESCONTO"), it.DESCONTO)
            .param(QStringLiteral("SUBTOTAL"), it.SUBTOTAL)
            .param(QStringLiteral("TOTAL"), it.TOTAL)
            .param(QStringLiteral("CLASSIFICACAO"), textoOuNulo(it.CLASSIFICACAO_FISCAL))
            .param(QStringLiteral("CSOSN"), textoOuNulo(it.CSOSN))
            .param(QStringLiteral("CODBARRA"), textoOuNulo(it.CODBARRA))
            .param(QStringLiteral("CST"), textoOuNulo(it.CST))
            .param(QStringLiteral("ICMS"), it.ICMS ? QVariant(*it.ICMS) : QVariant())
            .param(QStringLiteral("CFOP"), textoOuNulo(it.CFOP))
            .executar();
}

// The sale row, filled before the posting except for numeroCupom, which receives the invoice
// number and is empty on the plain sale route.
struct Venda {
    QString codigo, codcliente, cliente, codvendedor, codcaixa, numeroCupom;
    QDateTime agora;
    Moeda total, subtotal, desconto, acrescimo;
    // Starts at zero for every kind; a return keeps it so.
    TotaisPagamento meios{};
};

// The sale's CODIGO serves as its NRVENDA too. The table has no column of its own for the boleto
// here: its total is added to CARTEIRA in MEIO_CREDIARIO, so 30.00 and 70.00 are stored as 100.00.
void gravarVenda(db::Conexao& conexao, const Venda& v) {
    db::Consulta& q = conexao.preparada(QStringLiteral(
        "insert into c000048 (CODIGO, NRVENDA, DATA, HORA, CODCLIENTE, CLIENTE, CODVENDEDOR, CODCAIXA, TOTAL, "
        "SUBTOTAL, MEIO_DINHEIRO, MEIO_CHEQUEAV, MEIO_CHEQUEAP, MEIO_CARTAOCRED, MEIO_CARTAODEB, MEIO_CREDIARIO, "
        "MEIO_CONVENIO, MEIO_FINANCEIRA, DESCONTO, ACRESCIMO, OBS, NUMERO_CUPOM_FISCAL, CUPOM_FISCAL, RETIRADO, "
        "COD_FINANCEIRA, COD_FINANCEIRA_LANCTO, SITUACAO, SIT_NFE) values (:CODIGO, :CODIGO, :DATA, :HORA, "
        ":CODCLIENTE, :CLIENTE, :CODVENDEDOR, :CODCAIXA, :TOTAL, :SUBTOTAL, :DIN, :CHAV, :CHAP, :CCRED, :CDEB, "
        ":CRED, 0, 0, :DESCONTO, :ACRESCIMO, '', :CUPOM, 0, '', '', '', 1, 0)"));
    // A quote carries no fiscal coupon: CUPOM_FISCAL 0 whatever an earlier sale left.
    q.param(QStringLiteral("CODIGO"), v.codigo)
        .param(QStringLiteral("DATA"), meiaNoite(v.agora.date()))
        .param(QStringLiteral("HORA"), v.agora.time().toString(QStringLiteral("hh:mm:ss")))
        .param(QStringLiteral("CODCLIENTE"), v.codcliente)
        .param(QStringLiteral("CLIENTE"), v.cliente.left(80))
        .param(QStringLiteral("CODVENDEDOR"), v.codvendedor)
        .param(QStringLiteral("CODCAIXA"), v.codcaixa)
        .param(QStringLiteral("TOTAL"), v.total)
        .param(QStringLiteral("SUBTOTAL"), v.subtotal)
        .param(QStringLiteral("DIN"), v.meios[kDinheiro])
        .param(QStringLiteral("CHAV"), v.meios[kChequeAvista])
        .param(QStringLiteral("CHAP"), v.meios[kChequePredatado])
        .param(QStringLiteral("CCRED"), v.meios[kCartaoCredito])
        .param(QStringLiteral("CDEB"), v.meios[kCartaoDebito])
        .param(QStringLiteral("CRED"), v.meios[kCarteira] + v.meios[kBoleto])
        .param(QStringLiteral("DESCONTO"), v.desconto)
        .param(QStringLiteral("ACRESCIMO"), v.acrescimo)
        .param(QStringLiteral("CUPOM"), v.numeroCupom)
        .executar();
}

// One batch withdrawal of an item. qtde keeps the exact quantity; rounding happens only when the
// record is written.
struct Lote {
    QString codigo, codproduto, lote;
    double qtde = 0;
};

// Writes a record for each batch and lowers that batch's stock. codnota receives the invoice
// number, not the invoice's CODIGO, and is stored as null on the plain sale route.
void gravarLotes(db::Conexao& conexao, const std::vector<Lote>& lotes, const QString& codorcamento,
                 const QString& codnota, const QString& codvenda) {
    if (lotes.empty())
        return;
    db::Consulta& r = conexao.preparada(QStringLiteral(
        "insert into c000130 (CODIGO, CODPRODUTO, LOTE, CODORCAMENTO, QTDE, CODNOTA, CODVENDA) values (:C, :P, :L, "
        ":O, :Q, :N, :V)"));
    // The coalesce on LOTE lets a stock row with a null batch compare as empty text, and the one
    // on ESTOQUE counts a null stock as 0, where a plain subtraction would leave it null.
    db::Consulta& e = conexao.preparada(QStringLiteral(
        "update c000131 set ESTOQUE = coalesce(ESTOQUE, 0) - :Q where CODPRODUTO = :P and coalesce(LOTE, '') = :L"));
    for (const Lote& l : lotes) {
        // The record keeps a whole number, halves to even (2.5 gives 2); the
        // batch's stock moves by the exact quantity, so no fraction is lost.
        r.param(QStringLiteral("C"), l.codigo)
            .param(QStringLiteral("P"), l.codproduto)
            .param(QStringLiteral("L"), textoOuNulo(l.lote))
            .param(QStringLiteral("O"), codorcamento)
            .param(QStringLiteral("Q"), std::nearbyint(l.qtde))
            .param(QStringLiteral("N"), textoOuNulo(codnota))
            .param(QStringLiteral("V"), codvenda)
            .executar();
        // no batch row: the stock stays as it is
        e.param(QStringLiteral("Q"), l.qtde)
            .param(QStringLiteral("P"), l.codproduto)
            .param(QStringLiteral("L"), l.lote)
            .executar();
    }
}

}  // namespace

// Chooses only between invoice and sale; the return route never comes from the quote and has to be
// asked for by the caller.
Rota rotaDoOrcamento(const CabecalhoOrcamento& c) { return c.GERA_NF == 1 ? Rota::NotaFiscal : Rota::Venda; }

QString textoTipoPagamento(TipoPagamento t) { return QString::fromUtf8(kTipos[t].texto); }

// Adds the raw values and rounds each kind once: two rows of 10.004 give 20.008 and so 20.01,
// where rounding the rows first would give 20.00. emCentavos later fits the receivable rows to
// this total. Rows of an unknown kind are left out, which is why conferirFinalizacao refuses them
// beforehand.
TotaisPagamento totaisDoPlano(const std::vector<Parcela>& plano) {
    TotaisPagamento t{};
    for (const Parcela& p : plano)
        if (const auto k = tipoDaParcela(p.TIPO))
            t[*k] += p.VALOR;
    for (Moeda& m : t)
        m = m.arredondar(2);
    return t;
}

// Checks run from the quote's state to its plan, and the first failure is the one reported. They
// hold for the return too, which needs a valid plan although it posts no payment.
void conferirFinalizacao(const Orcamento& o, Rota rota) {
    conferirSituacao(o.cabecalho.CODVENDA, o.cabecalho.CODNF, rota);
    if (o.plano.empty())
        throw Recusa(QStringLiteral(" Defina as Formas de Pagamento!"), kAtencao);
    // Blank kinds are counted over the whole plan and refused before the unknown ones, so the last
    // message always has a kind to quote.
    int invalidas = 0;
    for (const Parcela& p : o.plano)
        if (p.TIPO.trimmed().isEmpty())
            ++invalidas;
    if (invalidas > 0)
        throw Recusa(QStringLiteral("Existe %1 Formas de Pagamento Inválida!").arg(invalidas), kAtencao);
    // a kind the finish does not post would reach neither the cash book nor the
    // receivables: the sale would show less paid than the quote's total
    for (const Parcela& p : o.plano)
        if (!tipoDaParcela(p.TIPO))
            throw Recusa(QStringLiteral("A parcela %1 tem a forma de pagamento \"%2\", que a finalização não lança! "
                                        "Altere a forma de pagamento desta parcela.")
                             .arg(p.PRESTACAO)
                             .arg(p.TIPO.trimmed()),
                         kAtencao);
}

// NORMAL allows all three routes, FARMA only the sale and the invoice. The comparison is exact, so
// a different spelling is refused as well.
void conferirCadastroProduto(const QString& cadastroProduto, Rota rota) {
    const bool normal = cadastroProduto == QLatin1String("NORMAL");
    const bool farma = cadastroProduto == QLatin1String("FARMA");
    if (normal || (farma && rota != Rota::Devolucao))
        return;
    // The old screen ended here without a word; the user is told why instead.
    throw Recusa(rota == Rota::Devolucao
                     ? QStringLiteral("A nota de devolução do orçamento só é gerada com o cadastro de produtos "
                                      "NORMAL! O cadastro configurado é \"%1\".")
                           .arg(cadastroProduto)
                     : QStringLiteral("O orçamento só é finalizado com o cadastro de produtos NORMAL ou FARMA! O "
                                      "cadastro configurado é \"%1\".")
                           .arg(cadastroProduto),
                 kAtencao);
}

// A cash desk that does not exist is refused with the same words as a closed one; the caller
// receives the desk as just read.
caixa::Caixa caixaDaFinalizacao(db::Conexao& conexao, const QString& codigo) {
    const std::optional<caixa::Caixa> c = caixa::lerCaixa(conexao, codigo);
    if (!c || c->situacao != caixa::Aberto)
        throw Recusa(QStringLiteral("Este caixa está fechado! Favor verificar..."), QStringLiteral("Atenção"));
    return *c;
}

// Only a proposal to show: the posting takes the number itself, and numeroDiferente in its result
// tells when it is not the one shown.
QString numeroNotaProposto(db::Conexao& conexao) {
    return core::zerarcodigo(QString::number(fiscal::numeroNotaAtual(conexao)), 6);
}

// Uses the same model and series that the posting passes to tomarNumeroNota, so a typed number is
// judged within the numbering it will be used in.
std::optional<QString> conferirNumeroDigitado(db::Conexao& conexao, const QString& numero) {
    return fiscal::conferirNumeroNota(conexao, numero, kModeloNota, lerLoja(conexao).serie);
}

// Proposes the three texts of a return note, or three empty ones when the quote is gone or has no
// product. The posting does not call this: it writes whatever the caller sends back in
// observacoes.
std::array<QString, 3> observacoesDevolucao(db::Conexao& conexao, const QString& codigo) {
    const std::optional<OrcamentoLido> lido = lerOrcamento(conexao, codigo);
    if (!lido || !algumProduto(lido->produtos))
        return {};
    return {QStringLiteral("DOCUMENTO EMITIDO POR ME OU EPP"), QStringLiteral("OPTANTE PELO SIMPLES NACIOMAL"),
            QStringLiteral("NAO GERA DIREITO A CREDITO FISCAL DE ICMS , DE ISS E DE IPI")};
}

// Works in three stages: read and refuse, draw codes and assemble, then write. The counters are
// drawn on econexao2, while the rows are read and written through conexao.
Finalizacao postarFinalizacao(db::Conexao& conexao, db::Conexao& econexao2, const PedidoFinalizacao& p) {
    const std::optional<OrcamentoLido> lido = lerOrcamento(conexao, p.codigo);
    if (!lido)
        throw Recusa(QStringLiteral("Orçamento não encontrado! Foi excluído em outro terminal."), kAtencao);
    const Orcamento& o = lido->o;
    const auto& produtos = lido->produtos;
    const CabecalhoOrcamento& c = o.cabecalho;
    // The refusals come before any code is drawn, so a quote turned away here uses up none.
    conferirFinalizacao(o, p.rota);
    // Only a total below zero needs the release; zero passes, and the return is exempt.
    if (p.rota != Rota::Devolucao && c.TOTAL < Moeda() && !p.liberadoNegativo)
        throw Recusa(kMsgTotalNegativo, kAtencao);

    const bool devolucao = p.rota == Rota::Devolucao;
    const bool comNota = p.rota != Rota::Venda;
    const ClienteLido cliente = lerCliente(conexao, c.CODCLIENTE);
    if (comNota)
        if (const std::optional<QString> falta = core::faltaNaEmpresaEmitente(conexao, kLoja))
            throw Recusa(*falta, kAtencao);
    const LojaLida loja = comNota ? lerLoja(conexao) : LojaLida{};
    const Ajustes ajustes = lerAjustes(conexao);
    const QString planoAv = ajustes.planoAv, planoAp = ajustes.planoAp;
    // The return takes its own pair of CFOPs; montarNota then picks one of the two by comparing
    // states.
    const QString cfopDentro = devolucao ? ajustes.devolucaoDentro : ajustes.vendaDentro;
    const QString cfopFora = devolucao ? ajustes.devolucaoFora : ajustes.vendaFora;

    Finalizacao r;
    r.codcliente = c.CODCLIENTE;
    // the return posts no payment: every means 0
    if (!devolucao)
        r.totais = totaisDoPlano(o.plano);

    // These counts size the code blocks below and must follow the same conditions as the loops
    // that use them, or an index would run past its block. Example: cash and boleto, with a
    // product, a service and a batch product, need 2 cash codes, 2 movement codes and 1 batch
    // code.
    int nCaixa = 0, nMovimentos = 0, nLotes = 0;
    for (const Moeda& m : r.totais)
        nCaixa += m.ehZero() ? 0 : 1;
    for (int k = 0; k < o.itens.size(); ++k)
        if (const auto& pr = produtos[size_t(k)]) {
            ++nMovimentos;
            nLotes += pr->usaLote && !devolucao ? 1 : 0;
        }

    // every code first, one statement per counter; each stays spent whatever follows
    r.codvenda = p.codvenda.isEmpty() ? vendas::sortearCodigoVenda(econexao2) : p.codvenda;
    // A copy, because the request is const and each card must receive its code before it is
    // written.
    QList<financeiro::Cartao> cartoes = p.cartoes;
    const QStringList codCartoes = core::codificaBloco(econexao2, QStringLiteral("000124"), int(cartoes.size()));
    for (int k = 0; k < cartoes.size(); ++k)
        cartoes[k].CODIGO = codCartoes[k];
    QStringList codCaixa = core::codificaBloco(econexao2, QStringLiteral("000044"), nCaixa);
    const QStringList codMov = core::codificaBloco(econexao2, QStringLiteral("000032"), nMovimentos);
    const QStringList codLote = core::codificaBloco(econexao2, QStringLiteral("000130"), nLotes);
    if (comNota) {
        r.codigoNota = core::codifica(econexao2, QStringLiteral("000061"));
    }
    // Invoice items take one code for every quote item, services included, whereas movements take
    // one only for items with a product.
    const QStringList codItensNota =
        core::codificaBloco(econexao2, QStringLiteral("000062"), comNota ? int(o.itens.size()) : 0);

    Nota nota;
    if (comNota) {
        nota = montarNota(o, produtos, r.codigoNota, codItensNota, cfopDentro, cfopFora, cliente, loja);
        if (devolucao)
            nota.inf = p.observacoes;
        else if (p.usaNfe)
            nota.nfeSituacao = 3;
    }

    // cash book, in the kinds' order
    std::vector<caixa::Lancamento> lancamentos;
    {
        const QString resto = r.codvenda + QStringLiteral(" - ") + cliente.nome;
        int n = 0;
        // Posts one entry for each kind whose total is not zero; a negative total is posted as
        // well. Example: 50.00 in DINHEIRO and 30.00 in CARTÃO DE DÉBITO make two entries,
        // movement 3 under planoAv and movement 8 under planoAp.
        for (int k = 0; k < kTiposPagamento; ++k) {
            const Moeda v = r.totais[size_t(k)];
            if (v.ehZero())
                continue;
            const QString historico = (k == kBoleto ? QStringLiteral("Venda BOLETO No. ") : QStringLiteral("Venda No. ")) + resto;
            caixa::Lancamento l = caixa::lancamentoNoCaixa(p.caixa, kTipos[k].movimento, k == kDinheiro ? v : Moeda(),
                                                           Moeda(), v, (kTipos[k].aVista ? planoAv : planoAp).left(6),
                                                           historico);
            // n moves only for posted kinds, in step with nCaixa.
            l.codigo = codCaixa[n++];
            l.codcaixa = p.caixa.codigo;
            lancamentos.push_back(l);
        }
    }

    Venda venda;
    venda.codigo = r.codvenda;
    venda.codcliente = c.CODCLIENTE;
    venda.cliente = cliente.nome;
    venda.codvendedor = c.CODVENDEDOR;
    venda.codcaixa = p.caixa.codigo;
    venda.agora = p.agora;
    venda.total = c.TOTAL;
    venda.subtotal = c.SUBTOTAL;
    // The sale keeps the quote's discount and surcharge apart, while the invoice carries their
    // net.
    venda.desconto = c.DESCONTO;
    venda.acrescimo = c.ACRESCIMO;
    venda.meios = r.totais;

    // movements and batches, filled once the number is known
    std::vector<produtos::Movimento> movimentos;
    std::vector<Lote> lotes;
    {
        // n and nl count rows made, not items read: for a product, a service and a product, the
        // movements use codMov[0] and codMov[1] and are numbered 1 and 2.
        int n = 0, nl = 0;
        for (int k = 0; k < o.itens.size(); ++k) {
            const auto& pr = produtos[size_t(k)];
            if (!pr)
                continue;  // a service or a deleted product: no row, and the next item takes its number
            const ItemOrcamento& i = o.itens[k];
            produtos::Movimento m;
            m.codigo = codMov[n];
            // Despite the field names, codnota holds the sale's code and numeronota the quote's;
            // the invoice number goes into cupomNumero during the posting.
            m.codnota = r.codvenda;
            m.numeronota = c.CODIGO;
            m.codproduto = i.CODPRODUTO.trimmed();
            m.qtde = i.QTDE;
            m.unitario = i.UNITARIO;
            m.total = i.TOTAL;
            m.unidade = pr->UNIDADE;
            m.aliquota = pr->ALIQUOTA;
            m.cst = pr->CST;
            m.loteFabricacao = devolucao ? QString() : i.LOTE;
            m.cupomItem = core::zerarcodigo(QString::number(++n), 3);
            m.cupomModelo = comNota ? QStringLiteral("NF") : QString();
            m.codcliente = c.CODCLIENTE;
            m.codvendedor = c.CODVENDEDOR;
            m.movimento = 2;
            m.data = meiaNoite(p.agora.date());
            m.movimentoEstoqueExplicito = -i.QTDE;
            const bool piscofins = pr->PISCOFINS == QLatin1String("S");
            m.outros.reserve(8);
            m.outros[QStringLiteral("DESCONTO")] = i.DESCONTO;
            m.outros[QStringLiteral("ACRESCIMO")] = i.ACRESCIMO;
            m.outros[QStringLiteral("CODSUBGRUPO")] = pr->CODSUBGRUPO;
            m.outros[QStringLiteral("CODBARRA")] = pr->CODBARRA;
            m.outros[QStringLiteral("CFOP")] = QStringLiteral("5403");
            // A share of the item's total by the entry percentage, and only for products marked
            // "S": 200.00 at 1.65 gives 3.30.
            m.outros[QStringLiteral("PIS")] = piscofins ? i.TOTAL * pr->pisEntrada / 100.0 : Moeda();
            m.outros[QStringLiteral("COFINS")] = piscofins ? i.TOTAL * pr->cofinsEntrada / 100.0 : Moeda();
            m.outros[QStringLiteral("CREDITO_ICMS")] = 0;
            movimentos.push_back(std::move(m));
            if (pr->usaLote && !devolucao)
                lotes.push_back({codLote[nl++], i.CODPRODUTO.trimmed(), i.LOTE, i.QTDE});
        }
    }

    // receivables in cents, each kind's remainder on its last row
    auto parcelas = [&](const QString& numeroNota) {
        // Built through a function because every row carries the invoice number, known only inside
        // the posting. A return yields no rows.
        std::vector<financeiro::NovaParcela> lista;
        if (devolucao)
            return lista;
        // Fills what all receivables of this sale share; the origin decides how the row is coded,
        // and each caller adds value, due date and kind.
        auto base = [&](financeiro::OrigemParcela origem) {
            financeiro::NovaParcela np;
            np.origem = origem;
            np.documento = r.codvenda;
            np.CODVENDEDOR = c.CODVENDEDOR;
            np.CODCAIXA = p.caixa.codigo;
            np.CODCLIENTE = c.CODCLIENTE;
            np.DATA_EMISSAO = c.DATA;
            np.NUMERO_CUPOM = numeroNota;
            return np;
        };
        if (!r.totais[kDinheiro].ehZero()) {
            // the down payment takes the due date and kind of the plan's last row
            financeiro::NovaParcela np = base(financeiro::OrigemParcela::EntradaOrcamento);
            np.VALOR = r.totais[kDinheiro];
            // back() needs a plan with at least one row, which conferirFinalizacao has ensured.
            np.DATA_VENCIMENTO = o.plano.back().VENCIMENTO;
            np.TIPO = o.plano.back().TIPO;
            lista.push_back(np);
        }
        // Only these two kinds and the cash down payment become receivables here; cheques and
        // cards are written from the lists the caller supplies.
        for (const TipoPagamento t : {kCarteira, kBoleto}) {
            std::vector<const Parcela*> linhas;
            std::vector<Moeda> brutos;
            for (const Parcela& pa : o.plano)
                if (tipoDaParcela(pa.TIPO) == t) {
                    // linhas and brutos grow together, so valores[k] is the amount of linhas[k].
                    linhas.push_back(&pa);
                    brutos.push_back(pa.VALOR);
                }
            const std::vector<Moeda> valores = emCentavos(brutos, r.totais[t]);
            for (size_t k = 0; k < linhas.size(); ++k) {
                // the invoice route codes its "CARTEIRA" rows as the sale closing does, without "CR"
                financeiro::NovaParcela np = base(t == kBoleto ? financeiro::OrigemParcela::BoletoOrcamento
                                                  : comNota    ? financeiro::OrigemParcela::Venda
                                                               : financeiro::OrigemParcela::CarteiraOrcamento);
                // Numbering restarts for each kind: two CARTEIRA rows and one boleto are numbered
                // 1, 2 and 1.
                np.numero = int(k) + 1;
                np.VALOR = valores[k];
                np.DATA_VENCIMENTO = linhas[k]->VENCIMENTO;
                np.TIPO = textoTipoPagamento(t);
                // Only the invoice route's CARTEIRA rows have this origin; their DOCUMENTO is the
                // code of the instalment itself.
                if (np.origem == financeiro::OrigemParcela::Venda)
                    np.DOCUMENTO = financeiro::codigosParcela(np.origem, np.documento, np.numero).CODIGO;
                lista.push_back(np);
            }
        }
        return lista;
    };

    core::postar(conexao, [&] {
        // first: the quote taken while it is still open, so a second desk finds it sold
        db::Consulta& m = conexao.preparada(QStringLiteral(
            "update c000056 set CODVENDA = :V where CODIGO = :C and coalesce(CODVENDA, '') = '' and "
            "coalesce(CODNF, '') = ''"));
        // The condition sits in the update itself, so the row count decides and not the earlier
        // check on a copy. Zero rows means the quote was sold, invoiced or deleted in between, and
        // the exception leaves the block before anything else is written.
        if (m.param(QStringLiteral("V"), r.codvenda).param(QStringLiteral("C"), c.CODIGO).executar() == 0)
            recusarEstado(conexao, c.CODIGO, p.rota);
        // Stays empty on the plain sale route and goes on as such to the sale, the movements, the
        // batches and the receivables.
        QString numero;
        if (comNota) {
            fiscal::PedidoNumeroNota pedido;
            pedido.loja = kLoja;
            pedido.digitado = p.numeroDigitado;
            pedido.mostrado = p.numeroMostrado;
            pedido.modelo = kModeloNota;
            pedido.serie = loja.serie;
            // The number taken may differ from the one shown to the user, so both the number and
            // that fact are handed back in the result.
            const fiscal::NumeroNota nn = fiscal::tomarNumeroNota(conexao, pedido);
            numero = nn.numero;
            r.numeroNota = numero;
            r.numeroDiferente = nn.diferenteDoMostrado;
            // The quote stores the invoice's number, not its CODIGO. A later attempt is refused by
            // either this or CODVENDA.
            db::Consulta& nf = conexao.preparada(QStringLiteral("update c000056 set CODNF = :N where CODIGO = :C"));
            nf.param(QStringLiteral("N"), numero).param(QStringLiteral("C"), c.CODIGO).executar();
            gravarNota(conexao, nota, numero, c.CODCLIENTE, p.agora);
        }
        caixa::inserirLancamentos(conexao, lancamentos);
        venda.numeroCupom = numero;
        gravarVenda(conexao, venda);
        // A copy receives the number and is moved into gravarMovimentos, so movimentos itself
        // stays as it was built.
        std::vector<produtos::Movimento> linhas = movimentos;
        for (produtos::Movimento& mv : linhas)
            mv.cupomNumero = numero;
        produtos::gravarMovimentos(conexao, econexao2, std::move(linhas));
        gravarLotes(conexao, lotes, c.CODIGO, numero, r.codvenda);
        // A return does not count as a purchase, so the client's last purchase date is left alone.
        if (!devolucao) {
            db::Consulta& u =
                conexao.preparada(QStringLiteral("update c000007 set DATA_ULTIMACOMPRA = :D where CODIGO = :C"));
            u.param(QStringLiteral("D"), meiaNoite(p.agora.date())).param(QStringLiteral("C"), c.CODCLIENTE).executar();
        }
        financeiro::gravarParcelas(conexao, parcelas(numero));
        caixa::inserirCheques(conexao, p.cheques);
        financeiro::inserirCartoes(conexao, cartoes);
    });
    return r;
}

// Writes cheques on their own, apart from a finish; an empty list returns before any posting is
// started.
void gravarChequesFinalizacao(db::Conexao& conexao, const QList<caixa::Cheque>& cheques) {
    if (cheques.isEmpty())
        return;
    core::postar(conexao, [&] { caixa::inserirCheques(conexao, cheques); });
}

// Takes the cards by value so that it can set their codes without changing the caller's list.
void gravarCartoesFinalizacao(db::Conexao& conexao, db::Conexao& econexao2, QList<financeiro::Cartao> cartoes) {
    if (cartoes.isEmpty())
        return;
    // Draws one code per card ahead of the posting, so takeFirst below empties the block exactly
    // as the loop ends.
    QStringList codigos = core::codificaBloco(econexao2, QStringLiteral("000124"), int(cartoes.size()));
    for (financeiro::Cartao& c : cartoes)
        c.CODIGO = codigos.takeFirst();
    core::postar(conexao, [&] { financeiro::inserirCartoes(conexao, cartoes); });
}

}  // namespace orcamentos
