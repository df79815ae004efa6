// Production orders, their items and the cutting plan.
#include "produtos/pedido_producao.h"

#include "core/codigos.h"
#include "core/postagem.h"
#include "core/relatorios.h"

#include <QCollator>
#include <algorithm>
#include <cmath>
#include <map>

namespace produtos {

// Loads, edits in memory and saves the orders of c000126 with their items of c000127, and spreads
// the open ones over a size and colour grid for cutting. An order comes from novoPedidoProducao or
// lerPedidoProducao, its item list is changed by the add, delete and renumber functions, and
// gravarPedidoProducao draws the codes and posts both tables together. Items hang on their order
// by PEDIDO, not by CODIGO. SITUACAO = 1 selects the orders for the next number, the open list and
// the grid alike. montarGradeCorte builds the grid and dadosGradeCorte cuts it into blocks for the
// report.
const QString kClienteInconsistente = QStringLiteral("Dados de Cliente Inconsistente, Deseja Continuar?");

namespace {

// lerLinhaPedido reads these by name, so a column added here is lost until it is read there too.
// The two NOME columns need their aliases to stay apart.
const QString kColunasPedido = QStringLiteral(
    "o.CODIGO, o.PEDIDO, o.LOTE, o.CODCLIENTE, o.DATA_PEDIDO, o.DATA_ENTREGA, o.CONDICAO_PAGAMENTO, o.RESPONSAVEL, "
    "o.CODREPRESENTANTE, o.OBS1, o.OBS2, o.OBS3, o.OBS4, o.OBS5, o.SITUACAO, c.NOME as CLIENTE, "
    "f.NOME as REPRESENTANTE, f.TELEFONE");
// Left joins keep an order whose client or representative row is gone. The closing space matters,
// as the callers append their "where" directly.
const QString kDePedido = QStringLiteral(" from c000126 o left join c000007 c on c.CODIGO = o.CODCLIENTE "
                                         "left join c000008 f on f.CODIGO = o.CODREPRESENTANTE ");

// Reads the row the query stands on, so proxima() must have returned true first. The item list
// stays empty; lerPedidoProducao fills it.
PedidoProducao lerLinhaPedido(const db::Consulta& q) {
    PedidoProducao p;
    p.CODIGO = q.texto(QStringLiteral("CODIGO"));
    p.PEDIDO = q.texto(QStringLiteral("PEDIDO"));
    p.LOTE = q.texto(QStringLiteral("LOTE"));
    p.CODCLIENTE = q.texto(QStringLiteral("CODCLIENTE"));
    p.DATA_PEDIDO = q.dataHora(QStringLiteral("DATA_PEDIDO"));
    p.DATA_ENTREGA = q.dataHora(QStringLiteral("DATA_ENTREGA"));
    p.CONDICAO_PAGAMENTO = q.texto(QStringLiteral("CONDICAO_PAGAMENTO"));
    p.RESPONSAVEL = q.texto(QStringLiteral("RESPONSAVEL"));
    p.CODREPRESENTANTE = q.texto(QStringLiteral("CODREPRESENTANTE"));
    for (int i = 0; i < 5; ++i)
        p.OBS[size_t(i)] = q.texto(QStringLiteral("OBS%1").arg(i + 1));
    p.SITUACAO = int(q.inteiro(QStringLiteral("SITUACAO")));
    p.cliente = q.texto(QStringLiteral("CLIENTE"));
    p.representante = q.texto(QStringLiteral("REPRESENTANTE"));
    p.telefone = q.texto(QStringLiteral("TELEFONE"));
    return p;
}

// An unfilled date is written as SQL null instead of as an invalid value.
QVariant dataHoraOuNulo(const QDateTime& d) {
    return d.isValid() ? QVariant(d) : QVariant();
}

// A new order gets an empty LOTE and SITUACAO 1 whatever the structure holds. An update leaves
// PEDIDO, LOTE and SITUACAO as they are in the table, so changing them in memory has no effect
// here.
void escreverPedido(db::Conexao& conexao, const PedidoProducao& p, bool novo) {
    const QString sql =
        novo ? QStringLiteral("insert into c000126 (CODIGO, PEDIDO, LOTE, CODCLIENTE, DATA_PEDIDO, DATA_ENTREGA, "
                              "CONDICAO_PAGAMENTO, RESPONSAVEL, CODREPRESENTANTE, OBS1, OBS2, OBS3, OBS4, OBS5, "
                              "SITUACAO) values (:CODIGO, :PEDIDO, '', :CODCLIENTE, :DATA_PEDIDO, :DATA_ENTREGA, "
                              ":CONDICAO_PAGAMENTO, :RESPONSAVEL, :CODREPRESENTANTE, :OBS1, :OBS2, :OBS3, :OBS4, "
                              ":OBS5, 1)")
             : QStringLiteral("update c000126 set CODCLIENTE = :CODCLIENTE, DATA_PEDIDO = :DATA_PEDIDO, "
                              "DATA_ENTREGA = :DATA_ENTREGA, CONDICAO_PAGAMENTO = :CONDICAO_PAGAMENTO, "
                              "RESPONSAVEL = :RESPONSAVEL, CODREPRESENTANTE = :CODREPRESENTANTE, OBS1 = :OBS1, "
                              "OBS2 = :OBS2, OBS3 = :OBS3, OBS4 = :OBS4, OBS5 = :OBS5 where CODIGO = :CODIGO");
    db::Consulta q(conexao, sql);
    q.param(QStringLiteral("CODIGO"), p.CODIGO)
        .param(QStringLiteral("CODCLIENTE"), p.CODCLIENTE)
        .param(QStringLiteral("DATA_PEDIDO"), dataHoraOuNulo(p.DATA_PEDIDO))
        .param(QStringLiteral("DATA_ENTREGA"), dataHoraOuNulo(p.DATA_ENTREGA))
        .param(QStringLiteral("CONDICAO_PAGAMENTO"), p.CONDICAO_PAGAMENTO.toUpper())
        .param(QStringLiteral("RESPONSAVEL"), p.RESPONSAVEL.toUpper())
        .param(QStringLiteral("CODREPRESENTANTE"), p.CODREPRESENTANTE);
    for (int i = 0; i < 5; ++i)
        q.param(QStringLiteral("OBS%1").arg(i + 1), p.OBS[size_t(i)]);
    // Bound only for the insert: the update has no :PEDIDO placeholder.
    if (novo)
        q.param(QStringLiteral("PEDIDO"), p.PEDIDO);
    // An update that touches no row means the order is gone. Throwing here keeps escreverItens
    // from writing items for it.
    if (q.executar() != 1)
        throw core::Erro(QStringLiteral("Pedido não encontrado, Verifique!"));
}

// Replaces the order's rows as a whole, so an item removed in memory needs no delete of its own.
// Each item goes back with the CODIGO it already has, which keeps the codes stable from one save
// to the next.
void escreverItens(db::Conexao& conexao, const PedidoProducao& p) {
    db::Consulta(conexao, QStringLiteral("delete from c000127 where PEDIDO = :p"))
        .param(QStringLiteral("p"), p.PEDIDO)
        .executar();
    for (const ItemPedidoProducao& i : p.itens) {
        db::Consulta(conexao, QStringLiteral("insert into c000127 (CODIGO, PEDIDO, ITEM, CODPRODUTO, COR, TAMANHO, "
                                             "QUANTIDADE, VALOR, DESCONTO, TOTAL) values (:c, :p, :i, :pr, :cor, "
                                             ":tam, :q, :v, :d, :t)"))
            .param(QStringLiteral("c"), i.CODIGO)
            .param(QStringLiteral("p"), p.PEDIDO)
            .param(QStringLiteral("i"), i.ITEM)
            .param(QStringLiteral("pr"), i.CODPRODUTO)
            .param(QStringLiteral("cor"), i.COR)
            .param(QStringLiteral("tam"), i.TAMANHO)
            .param(QStringLiteral("q"), i.QUANTIDADE)
            .param(QStringLiteral("v"), i.VALOR)
            .param(QStringLiteral("d"), i.DESCONTO)
            .param(QStringLiteral("t"), i.TOTAL)
            .executar();
    }
}

// Sizes as a person reads them: 38 before 40 before 140, then texts.
bool tamanhoAntes(const QString& a, const QString& b) {
    bool na = false, nb = false;
    const double va = a.toDouble(&na), vb = b.toDouble(&nb);
    if (na && nb)
        return va < vb;
    // Just one of the two is a number, and it goes first: "40" comes before "P", whichever side it
    // is on.
    if (na != nb)
        return na;
    return a < b;
}

}  // namespace

// Computes the number without reserving it. With "000041" as the highest open number the result is
// "000042"; text that is not a number counts as 0 and gives "000001".
QString proximoNumeroPedidoProducao(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select max(PEDIDO) as M from c000126 where SITUACAO = 1"));
    qint64 n = 0;
    if (q.proxima())
        n = q.texto(QStringLiteral("M")).trimmed().toLongLong();
    return core::zerarcodigo(QString::number(n + 1), 6);
}

// CODIGO stays empty, which is the sign for gravarPedidoProducao to draw one. PEDIDO is
// provisional until the order is saved and may change then.
PedidoProducao novoPedidoProducao(db::Conexao& conexao, const QDateTime& hoje) {
    PedidoProducao p;
    p.PEDIDO = proximoNumeroPedidoProducao(conexao);
    p.DATA_PEDIDO = hoje;
    return p;
}

// These orders carry no items. Load one with lerPedidoProducao before saving it, because
// gravarPedidoProducao would replace its rows in c000127 with the empty list.
QList<PedidoProducao> pedidosProducaoAbertos(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select ") + kColunasPedido + kDePedido +
                                QStringLiteral("where o.SITUACAO = 1 order by o.PEDIDO"));
    QList<PedidoProducao> r;
    while (q.proxima())
        r.append(lerLinhaPedido(q));
    return r;
}

std::optional<PedidoProducao> lerPedidoProducao(db::Conexao& conexao, const QString& CODIGO) {
    // Held outside the block so that the header's query is finished before the items' query opens
    // on the same connection.
    std::optional<PedidoProducao> p;
    {
        db::Consulta q(conexao,
                       QStringLiteral("select ") + kColunasPedido + kDePedido + QStringLiteral("where o.CODIGO = :c"));
        q.param(QStringLiteral("c"), CODIGO);
        if (!q.proxima())
            return std::nullopt;
        p = lerLinhaPedido(q);
    }
    // The left join keeps items whose product no longer exists. CODIGO as second key fixes the
    // order of rows that share an ITEM.
    db::Consulta q(conexao, QStringLiteral("select i.CODIGO, i.ITEM, i.CODPRODUTO, i.COR, i.TAMANHO, i.QUANTIDADE, "
                                           "i.VALOR, i.DESCONTO, i.TOTAL, p.PRODUTO, p.CODBARRA from c000127 i "
                                           "left join c000025 p on p.CODIGO = i.CODPRODUTO where i.PEDIDO = :p "
                                           "order by i.ITEM, i.CODIGO"));
    q.param(QStringLiteral("p"), p->PEDIDO);
    while (q.proxima()) {
        ItemPedidoProducao i;
        i.CODIGO = q.texto(QStringLiteral("CODIGO"));
        i.ITEM = int(q.inteiro(QStringLiteral("ITEM")));
        i.CODPRODUTO = q.texto(QStringLiteral("CODPRODUTO"));
        i.COR = q.texto(QStringLiteral("COR"));
        i.TAMANHO = q.texto(QStringLiteral("TAMANHO"));
        i.QUANTIDADE = int(q.inteiro(QStringLiteral("QUANTIDADE")));
        i.VALOR = q.moeda(QStringLiteral("VALOR"));
        i.DESCONTO = q.moeda(QStringLiteral("DESCONTO"));
        i.TOTAL = q.moeda(QStringLiteral("TOTAL"));
        i.produto = q.texto(QStringLiteral("PRODUTO"));
        i.codbarra = q.texto(QStringLiteral("CODBARRA"));
        p->itens.append(i);
    }
    return p;
}

// Changes the caller's order: CODIGO, the item codes, ITEM and, after a number clash, PEDIDO. Read
// the number back after the call before showing it. The client code is only checked for being
// filled in; whether the client exists is for clientePedido to tell.
void gravarPedidoProducao(db::Conexao& conexao, db::Conexao& econexao2, PedidoProducao& pedido, bool novo) {
    if (pedido.CODCLIENTE.trimmed().isEmpty())
        throw core::Erro(QStringLiteral("Cliente não cadastrado!"));
    // codes are drawn before the posting, which may run more than once
    if (novo && pedido.CODIGO.isEmpty())
        pedido.CODIGO = core::codifica(econexao2, QStringLiteral("000126"));
    // Counted first so that the missing codes are drawn in one call. With three items of which one
    // has a code, two are drawn and given to the other two in list order.
    int semCodigo = 0;
    for (const ItemPedidoProducao& i : pedido.itens)
        semCodigo += i.CODIGO.isEmpty() ? 1 : 0;
    const QStringList codigos = core::codificaBloco(econexao2, QStringLiteral("000127"), semCodigo);
    int n = 0;
    for (ItemPedidoProducao& i : pedido.itens)
        if (i.CODIGO.isEmpty())
            i.CODIGO = codigos[n++];
    renumerarItensPedido(pedido);

    // The number is the last open one + 1: two workstations may compute the
    // same, and the unique key sends the second to the next free one.
    for (int tentativa = 0;; ++tentativa) {
        try {
            // The lambda captures by reference, so a further attempt writes the new PEDIDO with
            // the codes already drawn.
            core::postar(conexao, [&] {
                // The order must go first. If its number is taken, the insert fails on the unique
                // key before escreverItens deletes by PEDIDO, which would otherwise hit the rows
                // of the order that owns the number.
                escreverPedido(conexao, pedido, novo);
                escreverItens(conexao, pedido);
            });
            return;
        } catch (const db::Erro& e) {
            // Only a new order can change its number, so an update's error goes straight to the
            // caller, as does any other database error. Attempts count from 0, so the 21st clash
            // is raised.
            if (!novo || !e.ehChaveDuplicada() || tentativa >= 20)
                throw;
            pedido.PEDIDO = proximoNumeroPedidoProducao(conexao);
        }
    }
}

// A blank CPF, UF or RG is enough to mark the client inconsistent. The mark is only information
// for the caller; gravarPedidoProducao does not test it.
std::optional<ClientePedido> clientePedido(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, NOME, CPF, UF, RG from c000007 where CODIGO = :c"));
    q.param(QStringLiteral("c"), codigo);
    if (!q.proxima())
        return std::nullopt;
    ClientePedido c{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("NOME"))};
    c.inconsistente = q.texto(QStringLiteral("CPF")).trimmed().isEmpty() ||
                      q.texto(QStringLiteral("UF")).trimmed().isEmpty() ||
                      q.texto(QStringLiteral("RG")).trimmed().isEmpty();
    return c;
}

std::optional<RepresentantePedido> representantePedido(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, NOME, TELEFONE from c000008 where CODIGO = :c"));
    q.param(QStringLiteral("c"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return RepresentantePedido{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("NOME")),
                               q.texto(QStringLiteral("TELEFONE"))};
}

// The list follows the codes of c000128, not the size order that tamanhoAntes gives the cutting
// grid.
QStringList tamanhosPedido(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select TAMANHO from c000128 order by CODIGO"));
    QStringList r;
    while (q.proxima())
        r << q.texto(QStringLiteral("TAMANHO"));
    return r;
}

QStringList coresPedido(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select COR from c000129 order by CODIGO"));
    QStringList r;
    while (q.proxima())
        r << q.texto(QStringLiteral("COR"));
    return r;
}

int quantidadeItemPedido(double digitada) {
    // Converting NaN or an infinity to int is undefined in C++, so they become 0 first. Among
    // finite values 2.5 gives 2 and 3.5 gives 4.
    if (!std::isfinite(digitada))
        return 0;
    // std::nearbyint follows the default rounding mode: to nearest, a half to even
    return int(std::nearbyint(digitada));
}

// Must run after a change of price or quantity and before the two methods below, which work from
// subtotal. The discount is kept as an amount: 3 at 10.00 less 5.00 gives 30.00 and 25.00.
void ValoresItemPedido::recalcular() {
    subtotal = unitario * quantidade;
    total = subtotal - desconto;
}

void ValoresItemPedido::sairPercentual(double p) {
    percentual = p;
    // A percentage of 0 leaves an amount typed earlier in place. Otherwise the amount follows the
    // percentage: 10 on 200.00 gives 20.00 and a total of 180.00.
    if (p != 0)
        desconto = subtotal * p / 100.0;
    total = subtotal - desconto;
}

void ValoresItemPedido::sairDesconto(core::Moeda valor) {
    desconto = valor;
    // Avoids dividing by zero; with no subtotal the percentage keeps its last value. 30.00 on
    // 200.00 gives 15.
    if (!subtotal.ehZero())
        percentual = valor.toDouble() * 100.0 / subtotal.toDouble();
    total = subtotal - desconto;
}

// A product limit of 0 means no limit. Reaching the limit is allowed: with 10, a discount of 10
// passes and 10.5 asks.
bool descontoPedeLiberacao(double percentual, double descontoProduto) {
    return descontoProduto > 0 && percentual > descontoProduto;
}

// Takes the highest ITEM plus one instead of the list size, so gaps cause no duplicate: after 1, 2
// and 5 comes 6. An empty CODIGO is filled in on saving.
void adicionarItemPedido(PedidoProducao& p, ItemPedidoProducao item) {
    int ultimo = 0;
    for (const ItemPedidoProducao& i : p.itens)
        ultimo = std::max(ultimo, i.ITEM);
    item.ITEM = ultimo + 1;
    p.itens.append(item);
}

void excluirItemPedidoProducao(PedidoProducao& p, int indice) {
    // An index outside the list, such as -1 for no selection, changes nothing.
    if (indice < 0 || indice >= p.itens.size())
        return;
    p.itens.removeAt(indice);
    renumerarItensPedido(p);
}

// Leaves ITEM running from 1 without gaps. The sort is stable, so items with equal numbers keep
// their list order: 2, 2, 5 become 1, 2, 3. Positions held from before the call may no longer
// match.
void renumerarItensPedido(PedidoProducao& p) {
    std::stable_sort(p.itens.begin(), p.itens.end(),
                     [](const ItemPedidoProducao& a, const ItemPedidoProducao& b) { return a.ITEM < b.ITEM; });
    for (int i = 0; i < p.itens.size(); ++i)
        p.itens[i].ITEM = i + 1;
}

TotaisPedidoProducao totalizarPedidoProducao(const PedidoProducao& p) {
    TotaisPedidoProducao t;
    for (const ItemPedidoProducao& i : p.itens) {
        ++t.itens;
        t.pecas += i.QUANTIDADE;
        // Adds up the stored totals; nothing is recomputed from quantity, price and discount.
        t.total += i.TOTAL;
    }
    return t;
}

// Works in two passes, because the full set of columns is known only after the last row. The first
// collects lines, cells and distinct size and colour pairs; the second sorts the columns and lays
// the quantities out under them.
GradeCorte montarGradeCorte(db::Conexao& conexao) {
    // The sum merges items equal in product, colour and size. The inner join leaves out orders
    // without items, and max() only carries the names through the grouping.
    db::Consulta q(conexao, QStringLiteral(
        "select o.PEDIDO, o.CODCLIENTE, o.LOTE, i.CODPRODUTO, i.COR, i.TAMANHO, sum(i.QUANTIDADE) as QTDE, "
        "max(c.NOME) as CLIENTE, max(p.PRODUTO) as PRODUTO from c000126 o "
        "join c000127 i on i.PEDIDO = o.PEDIDO left join c000007 c on c.CODIGO = o.CODCLIENTE "
        "left join c000025 p on p.CODIGO = i.CODPRODUTO where o.SITUACAO = 1 "
        "group by o.PEDIDO, o.CODCLIENTE, o.LOTE, i.CODPRODUTO, i.COR, i.TAMANHO "
        "order by o.CODCLIENTE, o.PEDIDO, o.LOTE, i.CODPRODUTO"));
    struct Celula {
        QString tamanho, cor;
        double qtde;
    };
    GradeCorte g;
    QList<QList<Celula>> celulas;
    while (q.proxima()) {
        const QString pedido = q.texto(QStringLiteral("PEDIDO")), cliente = q.texto(QStringLiteral("CODCLIENTE")),
                      lote = q.texto(QStringLiteral("LOTE")), produto = q.texto(QStringLiteral("CODPRODUTO"));
        // A change in any of the four keys starts a new line. This relies on the query's "order
        // by" over the same four, which keeps the rows of a line together.
        if (g.linhas.isEmpty() || g.linhas.back().PEDIDO != pedido || g.linhas.back().CODCLIENTE != cliente ||
            g.linhas.back().LOTE != lote || g.linhas.back().CODPRODUTO != produto) {
            g.linhas.append(LinhaGradeCorte{cliente, q.texto(QStringLiteral("CLIENTE")), pedido, lote, produto,
                                            q.texto(QStringLiteral("PRODUTO")), {}, 0});
            // Grows in step with g.linhas, so the same index finds a line and its cells.
            celulas.append(QList<Celula>());
        }
        const Celula c{q.texto(QStringLiteral("TAMANHO")), q.texto(QStringLiteral("COR")),
                       q.real(QStringLiteral("QTDE"))};
        celulas.back().append(c);
        if (!g.colunas.contains(qMakePair(c.tamanho, c.cor)))
            g.colunas.append(qMakePair(c.tamanho, c.cor));
    }
    std::sort(g.colunas.begin(), g.colunas.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return tamanhoAntes(a.first, b.first);
        return a.second < b.second;
    });
    for (int l = 0; l < g.linhas.size(); ++l) {
        LinhaGradeCorte& linha = g.linhas[l];
        linha.quantidades = QList<double>(g.colunas.size(), 0.0);
        for (const Celula& c : celulas[l]) {
            // The pair is always found, since each cell's pair was added to the columns above.
            // Positions are looked up only now because the sort has moved them.
            linha.quantidades[g.colunas.indexOf(qMakePair(c.tamanho, c.cor))] += c.qtde;
            linha.total += c.qtde;
        }
    }
    return g;
}

// The dates appear only in the heading; the grid takes in every open order whatever its date.
platform::Dados dadosGradeCorte(db::Conexao& conexao, db::Conexao& ConexaoLocal, const QDate& de, const QDate& ate,
                                const QString& responsavel) {
    core::LinhaRelatorio linha;
    linha.LINHA[0] = QStringLiteral("GRADE DE CORTE");
    linha.LINHA[7] = de.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" A ") +
                     ate.toString(QStringLiteral("dd/MM/yyyy"));
    linha.LINHA[8] = responsavel;
    // Must come before datasetRelatorio below, which takes the heading from the same local
    // connection.
    core::gravarLinhaRelatorio(ConexaoLocal, linha);

    const GradeCorte g = montarGradeCorte(conexao);
    platform::Dataset d;
    d.nome = QStringLiteral("fsgrade");
    d.campos = QStringList{QStringLiteral("BLOCO"), QStringLiteral("CODCLIENTE"), QStringLiteral("CLIENTE"),
                           QStringLiteral("PEDIDO"), QStringLiteral("LOTE"), QStringLiteral("CODPRODUTO"),
                           QStringLiteral("PRODUTO"), QStringLiteral("TOTAL")};
    for (int c = 1; c <= kColunasGradeCorte; ++c)
        d.campos << QStringLiteral("T%1").arg(c) << QStringLiteral("Q%1").arg(c);
    // Rounds up: at 10 columns a block, 23 columns make (23 + 9) / 10 = 3 blocks. With no lines
    // the loop is skipped and the dataset has its fields but no rows.
    const int blocos = std::max<int>(1, int((g.colunas.size() + kColunasGradeCorte - 1) / kColunasGradeCorte));
    for (int b = 0; b < blocos && !g.linhas.isEmpty(); ++b) {
        for (const LinhaGradeCorte& l : g.linhas) {
            const int r = d.novaLinha();
            d.gravar(r, QStringLiteral("BLOCO"), b + 1);
            d.gravar(r, QStringLiteral("CODCLIENTE"), l.CODCLIENTE);
            d.gravar(r, QStringLiteral("CLIENTE"), l.cliente);
            d.gravar(r, QStringLiteral("PEDIDO"), l.PEDIDO);
            d.gravar(r, QStringLiteral("LOTE"), l.LOTE);
            d.gravar(r, QStringLiteral("CODPRODUTO"), l.CODPRODUTO);
            d.gravar(r, QStringLiteral("PRODUTO"), l.produto);
            // The total of the whole line, repeated in each block; adding it up over the blocks
            // would count it more than once.
            d.gravar(r, QStringLiteral("TOTAL"), l.total);
            for (int c = 0; c < kColunasGradeCorte; ++c) {
                // Position in the whole grid: at 10 a block, the third column of the second block
                // is 12, counting from 0.
                const int coluna = b * kColunasGradeCorte + c;
                // The last block may be short, and its remaining T and Q fields are left
                // unwritten.
                if (coluna >= g.colunas.size())
                    break;
                const auto& [tamanho, cor] = g.colunas[coluna];
                // The column's label travels in every row, as "40 / AZUL", or just "40" when there
                // is no colour.
                d.gravar(r, QStringLiteral("T%1").arg(c + 1),
                         cor.isEmpty() ? tamanho : tamanho + QStringLiteral(" / ") + cor);
                // an empty cell stays empty on paper
                if (l.quantidades[coluna] != 0)
                    d.gravar(r, QStringLiteral("Q%1").arg(c + 1), l.quantidades[coluna]);
            }
        }
    }
    platform::Dados dados;
    dados.definir(d);
    dados.definir(core::datasetRelatorio(ConexaoLocal));
    dados.definir(core::datasetEmitente(conexao));
    return dados;
}

}  // namespace produtos
