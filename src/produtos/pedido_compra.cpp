// Purchase orders: c000037, c000038 and c000039.
#include "produtos/pedido_compra.h"

#include "core/codigos.h"
#include "core/configuracao_local.h"
#include "core/datas.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/logs.h"
#include "core/postagem.h"
#include "core/relatorios.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace produtos {

namespace {

QVariant dinheiro(const core::Moeda& m) { return QVariant::fromValue(m); }
// An invalid date is written as NULL. lerPedido does the reverse, so a blank date survives a read
// and a save.
QVariant dataOuNulo(const QDateTime& d) { return d.isValid() ? QVariant(d) : QVariant(); }

// The left join keeps an item whose product is not in c000025; only its product columns come back
// null. The order by CODIGO is the order postarItem keeps in memory.
const QString kItensSql = QStringLiteral(
    "select i.CODIGO, i.CODNOTA, i.CODPRODUTO, i.QTDE, i.UNITARIO, i.TOTAL, i.RECEBIDO, p.CODBARRA, p.PRODUTO, "
    "p.UNIDADE, p.USA_GRADE from c000038 i left join c000025 p on p.CODIGO = i.CODPRODUTO "
    "where i.CODNOTA = :CODNOTA order by i.CODIGO");

}  // namespace

QString nomeSituacaoPedido(int situacao) {
    switch (situacao) {
    case PedidoAberto: return QStringLiteral("Aberto");
    case PedidoRecebido: return QStringLiteral("Recebido");
    case PedidoCancelado: return QStringLiteral("Cancelado");
    default: return QStringLiteral("---");
    }
}

QStringList codigosPedidos(db::Conexao& conexao) {
    QStringList r;
    db::Consulta q(conexao, QStringLiteral("select CODIGO from c000037 order by CODIGO"));
    while (q.proxima())
        r << q.texto(QStringLiteral("CODIGO"));
    return r;
}

// Three reads build the order: the header with the supplier's name, the items, and the grade lines
// of all items together, tied to their item by CODITEM. Only a missing header gives nullopt; an
// order without items or grades comes back with empty lists.
std::optional<PedidoCompra> lerPedido(db::Conexao& conexao, const QString& CODIGO) {
    db::Consulta q(conexao, QStringLiteral("select o.CODIGO, o.NUMERO, o.DATA, o.CODFORNECEDOR, o.PREVISAO, o.CONDPGTO, "
                                           "o.TOTAL_NOTA, o.ITENS, o.SITUACAO, o.OBS1, o.OBS2, o.OBS3, o.OBS4, "
                                           "f.NOME from c000037 o left join c000009 f on f.CODIGO = o.CODFORNECEDOR "
                                           "where o.CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO"), CODIGO);
    if (!q.proxima())
        return std::nullopt;
    PedidoCompra p;
    p.CODIGO = q.texto(QStringLiteral("CODIGO"));
    p.NUMERO = q.texto(QStringLiteral("NUMERO"));
    p.DATA = q.ehNulo(QStringLiteral("DATA")) ? QDateTime() : q.dataHora(QStringLiteral("DATA"));
    p.CODFORNECEDOR = q.texto(QStringLiteral("CODFORNECEDOR"));
    p.PREVISAO = q.ehNulo(QStringLiteral("PREVISAO")) ? QDateTime() : q.dataHora(QStringLiteral("PREVISAO"));
    p.CONDPGTO = q.texto(QStringLiteral("CONDPGTO"));
    p.TOTAL_NOTA = q.moeda(QStringLiteral("TOTAL_NOTA"));
    p.ITENS = int(q.inteiro(QStringLiteral("ITENS")));
    p.SITUACAO = int(q.inteiro(QStringLiteral("SITUACAO")));
    // The array counts from 0 and the columns from 1, so OBS[0] holds OBS1 and OBS[3] holds OBS4.
    for (int i = 0; i < 4; ++i)
        p.OBS[size_t(i)] = q.texto(QStringLiteral("OBS%1").arg(i + 1));
    p.fornecedor = q.texto(QStringLiteral("NOME"));
    q.fechar();

    db::Consulta qi(conexao, kItensSql);
    qi.param(QStringLiteral("CODNOTA"), p.CODIGO);
    while (qi.proxima()) {
        ItemPedido i;
        i.CODIGO = qi.texto(QStringLiteral("CODIGO"));
        i.CODNOTA = qi.texto(QStringLiteral("CODNOTA"));
        i.CODPRODUTO = qi.texto(QStringLiteral("CODPRODUTO"));
        i.QTDE = qi.real(QStringLiteral("QTDE"));
        i.UNITARIO = qi.moeda(QStringLiteral("UNITARIO"));
        i.TOTAL = qi.moeda(QStringLiteral("TOTAL"));
        i.RECEBIDO = qi.real(QStringLiteral("RECEBIDO"));
        i.CODBARRA = qi.texto(QStringLiteral("CODBARRA"));
        i.PRODUTO = qi.texto(QStringLiteral("PRODUTO"));
        i.UNIDADE = qi.texto(QStringLiteral("UNIDADE"));
        i.usaGrade = qi.inteiro(QStringLiteral("USA_GRADE")) == 1;
        p.itens << i;
    }
    db::Consulta qg(conexao, QStringLiteral("select s.CODIGO, s.CODPRODUTO, s.CODNOTA, s.CODITEM, s.CODGRADE, s.QTDE, "
                                            "s.QTDE_REC, g.NUMERACAO from c000039 s left join c000021 g on "
                                            "g.CODIGO = s.CODGRADE where s.CODNOTA = :CODNOTA order by s.CODIGO"));
    qg.param(QStringLiteral("CODNOTA"), p.CODIGO);
    while (qg.proxima()) {
        GradePedido g;
        g.CODIGO = qg.texto(QStringLiteral("CODIGO"));
        g.CODPRODUTO = qg.texto(QStringLiteral("CODPRODUTO"));
        g.CODNOTA = qg.texto(QStringLiteral("CODNOTA"));
        g.CODITEM = qg.texto(QStringLiteral("CODITEM"));
        g.CODGRADE = qg.texto(QStringLiteral("CODGRADE"));
        g.QTDE = qg.real(QStringLiteral("QTDE"));
        g.QTDE_REC = qg.real(QStringLiteral("QTDE_REC"));
        g.NUMERACAO = qg.texto(QStringLiteral("NUMERACAO"));
        p.grades << g;
    }
    return p;
}

// Only the code is drawn here; no row exists in c000037 until gravarPedido runs. The number starts
// equal to the code and may be changed before saving.
PedidoCompra novoPedido(db::Conexao& econexao2, const QDateTime& hoje) {
    PedidoCompra p;
    p.CODIGO = core::codifica(econexao2, QStringLiteral("000037"));
    p.NUMERO = p.CODIGO;
    p.DATA = hoje;
    p.SITUACAO = PedidoAberto;
    return p;
}

// The item has nothing but its code at this point. preencherItem supplies the product and the
// figures, and postarItem ties the item to its order.
ItemPedido novoItemPedido(db::Conexao& econexao2) {
    ItemPedido i;
    i.CODIGO = core::codifica(econexao2, QStringLiteral("000038"));
    return i;
}

// localizarPedidos passes the typed number through here too, so a number saved in this form is
// found by the same text.
QString numeroPedido(const QString& texto) { return core::zerarcodigo(texto.trimmed(), 6); }

// The order being edited passes its own code as the exception, otherwise saving it again would
// report itself as the duplicate. When several others share the number, the lowest code is
// returned.
std::optional<QString> pedidoMesmoNumero(db::Conexao& conexao, const QString& CODFORNECEDOR, const QString& NUMERO,
                                         const QString& excetoCODIGO) {
    db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO from c000037 where CODFORNECEDOR = :F and "
                                           "NUMERO = :N and CODIGO <> :C order by CODIGO"));
    q.param(QStringLiteral("F"), CODFORNECEDOR).param(QStringLiteral("N"), NUMERO).param(QStringLiteral("C"), excetoCODIGO);
    if (q.proxima())
        return q.texto(QStringLiteral("CODIGO"));
    return std::nullopt;
}

// nullopt means that no supplier has this code, which keeps it apart from a supplier whose name is
// blank.
std::optional<QString> nomeFornecedor(db::Conexao& conexao, const QString& CODIGO) {
    db::Consulta q(conexao, QStringLiteral("select NOME from c000009 where CODIGO = :C"));
    q.param(QStringLiteral("C"), CODIGO);
    if (q.proxima())
        return q.texto(QStringLiteral("NOME"));
    return std::nullopt;
}

// The header is upserted, then the item and grade rows are deleted and written again from memory,
// all in one posting. Lines removed on the screen therefore need no tracking: they are simply not
// inserted again. An order without items is refused before anything is written. core::postar may
// run the block again after a lock conflict, so it must give the same result each time, which
// upsert and delete-then-insert do.
void gravarPedido(const ConexoesProduto& c, const PedidoCompra& p, bool novo) {
    if (p.itens.isEmpty())
        throw core::Erro(QStringLiteral("Não há nenhum produto lançado para esta nota! Impossível GRAVAR!"));
    core::postar(c.Conexao, [&] {
        // Matching on CODIGO decides between insert and update, so `novo` has no part in the
        // writing and only chooses the log text and its kind.
        db::Consulta o(c.Conexao,
                       QStringLiteral("update or insert into c000037 (CODIGO, NUMERO, DATA, CODFORNECEDOR, PREVISAO, "
                                      "CONDPGTO, TOTAL_NOTA, ITENS, SITUACAO, OBS1, OBS2, OBS3, OBS4) values (:CODIGO, "
                                      ":NUMERO, :DATA, :CODFORNECEDOR, :PREVISAO, :CONDPGTO, :TOTAL_NOTA, :ITENS, "
                                      ":SITUACAO, :OBS1, :OBS2, :OBS3, :OBS4) matching (CODIGO)"));
        o.param(QStringLiteral("CODIGO"), p.CODIGO)
            .param(QStringLiteral("NUMERO"), p.NUMERO)
            .param(QStringLiteral("DATA"), dataOuNulo(p.DATA))
            .param(QStringLiteral("CODFORNECEDOR"), p.CODFORNECEDOR)
            .param(QStringLiteral("PREVISAO"), dataOuNulo(p.PREVISAO))
            .param(QStringLiteral("CONDPGTO"), p.CONDPGTO)
            .param(QStringLiteral("TOTAL_NOTA"), dinheiro(p.TOTAL_NOTA))
            .param(QStringLiteral("ITENS"), p.ITENS)
            .param(QStringLiteral("SITUACAO"), p.SITUACAO);
        for (int i = 0; i < 4; ++i)
            o.param(QStringLiteral("OBS%1").arg(i + 1), p.OBS[size_t(i)]);
        o.executar();
        // Grade rows go before the items they refer to through CODITEM. Both tables are cleared by
        // the order's code, so rows of other orders are not touched.
        for (const char* tabela : {"c000039", "c000038"})
            db::Consulta(c.Conexao, QStringLiteral("delete from %1 where CODNOTA = :C").arg(QLatin1String(tabela)))
                .param(QStringLiteral("C"), p.CODIGO)
                .executar();
        db::Consulta qi(c.Conexao, QStringLiteral("insert into c000038 (CODIGO, CODNOTA, CODPRODUTO, QTDE, UNITARIO, "
                                                  "TOTAL, RECEBIDO) values (:CODIGO, :CODNOTA, :CODPRODUTO, :QTDE, "
                                                  ":UNITARIO, :TOTAL, :RECEBIDO)"));
        // One statement serves all items, with every parameter bound again on each turn. CODNOTA
        // is taken from the order and not from the item, so each row lands in this order whatever
        // the item holds.
        for (const ItemPedido& i : p.itens) {
            qi.param(QStringLiteral("CODIGO"), i.CODIGO)
                .param(QStringLiteral("CODNOTA"), p.CODIGO)
                .param(QStringLiteral("CODPRODUTO"), i.CODPRODUTO)
                .param(QStringLiteral("QTDE"), i.QTDE)
                .param(QStringLiteral("UNITARIO"), dinheiro(i.UNITARIO))
                .param(QStringLiteral("TOTAL"), dinheiro(i.TOTAL))
                .param(QStringLiteral("RECEBIDO"), i.RECEBIDO)
                .executar();
        }
        db::Consulta qg(c.Conexao, QStringLiteral("insert into c000039 (CODIGO, CODPRODUTO, CODNOTA, CODITEM, CODGRADE, "
                                                  "QTDE, QTDE_REC) values (:CODIGO, :CODPRODUTO, :CODNOTA, :CODITEM, "
                                                  ":CODGRADE, :QTDE, :QTDE_REC)"));
        // The items were written back with the codes they had, so CODITEM still points at the
        // right row after the rewrite.
        for (const GradePedido& g : p.grades)
            qg.param(QStringLiteral("CODIGO"), g.CODIGO)
                .param(QStringLiteral("CODPRODUTO"), g.CODPRODUTO)
                .param(QStringLiteral("CODNOTA"), p.CODIGO)
                .param(QStringLiteral("CODITEM"), g.CODITEM)
                .param(QStringLiteral("CODGRADE"), g.CODGRADE)
                .param(QStringLiteral("QTDE"), g.QTDE)
                .param(QStringLiteral("QTDE_REC"), g.QTDE_REC)
                .executar();
    });
    // Logged after the posting, so an error thrown by it leaves no log line for an order that was
    // not saved.
    core::logUC(c.conn, c.idUC,
                (novo ? QStringLiteral("Incluiu Pedido Compra - ") : QStringLiteral("Alterou Pedido Compra - ")) + p.NUMERO,
                novo ? 1 : 2);
}

// Deletes the order with its items and grades in one posting, then logs it. For a code that names
// no order the deletes match nothing and the log line carries no number.
void excluirPedido(const ConexoesProduto& c, const QString& CODIGO) {
    // Declared outside the block because the log line needs it after the posting, when the row it
    // came from is gone.
    QString numero;
    core::postar(c.Conexao, [&] {
        db::Consulta q(c.Conexao, QStringLiteral("select NUMERO from c000037 where CODIGO = :C"));
        q.param(QStringLiteral("C"), CODIGO);
        numero = q.proxima() ? q.texto(QStringLiteral("NUMERO")) : QString();
        q.fechar();
        // The dependent rows go first and the header last: grades, items, order.
        for (const char* sql : {"delete from c000039 where CODNOTA = :C", "delete from c000038 where CODNOTA = :C",
                                "delete from c000037 where CODIGO = :C"})
            db::Consulta(c.Conexao, QString::fromLatin1(sql)).param(QStringLiteral("C"), CODIGO).executar();
    });
    core::logUC(c.conn, c.idUC, QStringLiteral("Excluiu Pedido Compra - ") + numero, 3);
}

// Decides without writing: the result holds the next state, or a refusal text with no state, or a
// state together with a question to confirm first. An open order becomes cancelled at once, a
// cancelled one reopens after the question, and a received one is refused. gravarSituacaoPedido
// stores the chosen state.
MudancaSituacao cancelarPedido(int situacao) {
    switch (situacao) {
    case PedidoAberto: return {PedidoCancelado, {}, {}};
    case PedidoCancelado: return {PedidoAberto, {}, QStringLiteral("Este pedido está cancelado! Deseja ativá-lo?")};
    default: return {std::nullopt, QStringLiteral("Este pedido não está aberto!"), {}};
    }
}

// The counterpart of cancelarPedido for receiving: open becomes received, received reopens after
// the question. A cancelled order is refused, so it has to be reopened through cancelarPedido
// before it can be closed.
MudancaSituacao fecharPedido(int situacao) {
    switch (situacao) {
    case PedidoAberto: return {PedidoRecebido, {}, {}};
    case PedidoRecebido: return {PedidoAberto, {}, QStringLiteral("Este pedido está fechado! Deseja ativá-lo?")};
    default: return {std::nullopt, QStringLiteral("Este pedido não está aberto!"), {}};
    }
}

// Writes the state as given and leaves the rest of the order alone. Which changes are allowed is
// decided in cancelarPedido and fecharPedido, not here.
void gravarSituacaoPedido(db::Conexao& conexao, const QString& CODIGO, int SITUACAO) {
    core::postar(conexao, [&] {
        db::Consulta(conexao, QStringLiteral("update c000037 set SITUACAO = :S where CODIGO = :C"))
            .param(QStringLiteral("S"), SITUACAO)
            .param(QStringLiteral("C"), CODIGO)
            .executar();
    });
}

// The missing quantity is summed from each item's own falta() and not taken as ordered minus
// received, so an item received in excess counts as falta() defines it.
TotaisPedido totalizarPedido(const PedidoCompra& p) {
    TotaisPedido t;
    for (const ItemPedido& i : p.itens) {
        t.pedido += i.QTDE;
        t.recebido += i.RECEBIDO;
        t.falta += i.falta();
    }
    return t;
}

// The shared select ends at "where", and each kind of search adds its condition and its order. All
// of them use :A; only the date search has a :B. No match gives an empty list.
QList<LinhaBuscaPedido> localizarPedidos(db::Conexao& conexao, BuscaPedido por, const QString& texto) {
    const QString base = QStringLiteral("select o.CODIGO, o.NUMERO, o.DATA, o.TOTAL_NOTA, f.NOME from c000037 o "
                                        "left join c000009 f on f.CODIGO = o.CODFORNECEDOR where ");
    QString sql;
    QVariant a, b;
    switch (por) {
    case BuscaPedido::Numero:
        sql = base + QStringLiteral("upper(o.NUMERO) = :A order by o.NUMERO");
        a = numeroPedido(texto).toUpper();
        break;
    case BuscaPedido::Data: {
        const core::DataDigitada d = core::lerDataDigitada(texto);
        if (d.estado != core::DataDigitada::Valida)
            throw core::Erro(QStringLiteral("Data Inválida"));
        // DATA can carry a time, so the day is a half-open range: 10 March becomes from 10 March
        // 00:00 up to, but not including, 11 March 00:00. An equality would miss orders stamped
        // later in the day.
        sql = base + QStringLiteral("o.DATA >= :A and o.DATA < :B order by o.DATA");
        a = QDateTime(d.data, QTime(0, 0));
        b = QDateTime(d.data.addDays(1), QTime(0, 0));
        break;
    }
    case BuscaPedido::Fornecedor:
        sql = base + QStringLiteral("o.CODFORNECEDOR = :A order by o.NUMERO");
        // The first six characters are used as they stand, with no trimming or padding, so the
        // text must begin with the full supplier code. Anything after it is ignored.
        a = texto.left(6);
        break;
    }
    db::Consulta q(conexao, sql);
    q.param(QStringLiteral("A"), a);
    // Bound only here because the other two statements have no :B.
    if (por == BuscaPedido::Data)
        q.param(QStringLiteral("B"), b);
    QList<LinhaBuscaPedido> r;
    while (q.proxima())
        r << LinhaBuscaPedido{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("NUMERO")),
                              q.ehNulo(QStringLiteral("DATA")) ? QDateTime() : q.dataHora(QStringLiteral("DATA")),
                              q.texto(QStringLiteral("NOME")), q.moeda(QStringLiteral("TOTAL_NOTA"))};
    return r;
}

// The length of the trimmed text picks the column: up to six characters is a product code, put in
// its six-digit form first, and anything longer is a barcode compared as typed. So "123" is sought
// in CODIGO and a 13-digit text in CODBARRA. Blank text and an unknown product both give nullopt.
std::optional<ProdutoPedido> produtoPedido(db::Conexao& conexao, const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const bool porCodigo = t.size() <= 6;
    db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO, CODBARRA, PRODUTO, UNIDADE, PRECOCUSTO, USA_GRADE "
                                           "from c000025 where %1 = :T order by CODIGO")
                                .arg(porCodigo ? QStringLiteral("CODIGO") : QStringLiteral("CODBARRA")));
    q.param(QStringLiteral("T"), porCodigo ? core::zerarcodigo(t, 6) : t);
    if (!q.proxima())
        return std::nullopt;
    return ProdutoPedido{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("CODBARRA")),
                         q.texto(QStringLiteral("PRODUTO")), q.texto(QStringLiteral("UNIDADE")),
                         q.moeda(QStringLiteral("PRECOCUSTO")), q.inteiro(QStringLiteral("USA_GRADE")) == 1};
}

// Copies the product's data into the item and takes its cost price as the unit price, replacing
// one typed before. The item's code, its order and its received quantity are left alone. The total
// is computed last because it needs both the new price and the new quantity.
void preencherItem(ItemPedido& item, const ProdutoPedido& p, double qtde) {
    item.CODPRODUTO = p.CODIGO;
    item.CODBARRA = p.CODBARRA;
    item.PRODUTO = p.PRODUTO;
    item.UNIDADE = p.UNIDADE;
    item.usaGrade = p.usaGrade;
    item.UNITARIO = p.PRECOCUSTO;
    item.QTDE = qtde;
    recalcularItem(item);
}

// Has to run after any change of price or quantity, before postarItem adds TOTAL to the order. A
// price of 2.50 and a quantity of 4 give 10.00.
void recalcularItem(ItemPedido& item) { item.TOTAL = item.UNITARIO * item.QTDE; }

// Receiving exactly the ordered quantity passes: with 10 ordered, 10 is accepted and 11 is
// refused.
void conferirRecebido(const ItemPedido& item) {
    if (item.RECEBIDO > item.QTDE)
        throw core::Erro(QStringLiteral("Quantiade recebida está maior que a lançada! Favor corrigir!"));
}

// Puts an edited or new item into the order in memory and keeps the order's total and count in
// step. `totalAnterior` is what the item already contributed to the total, so it must be zero for
// a new item.
void postarItem(PedidoCompra& p, ItemPedido item, bool novo, core::Moeda totalAnterior) {
    item.CODNOTA = p.CODIGO;
    if (novo)
        p.ITENS += 1;
    // Only the difference moves the total. With an order of 100.00 and an item going from 30.00 to
    // 45.00, the result is 100 + 45 - 30 = 115.00.
    p.TOTAL_NOTA = p.TOTAL_NOTA + item.TOTAL - totalAnterior;
    // The item's code, not `novo`, decides between replacing and adding; `novo` affects only the
    // count.
    const auto it = std::find_if(p.itens.begin(), p.itens.end(), [&](const ItemPedido& i) { return i.CODIGO == item.CODIGO; });
    if (it != p.itens.end())
        *it = item;
    else {
        p.itens << item;
        std::sort(p.itens.begin(), p.itens.end(), [](const ItemPedido& a, const ItemPedido& b) { return a.CODIGO < b.CODIGO; });
    }
}

// abrirGradeItem adds grade lines to the order before their item is posted. If that item is given
// up, its lines must go too, or gravarPedido would save them with no item behind them. Total and
// count need no correction, because postarItem is what changes them.
void descartarItemNovo(PedidoCompra& p, const QString& CODITEM) {
    p.grades.erase(std::remove_if(p.grades.begin(), p.grades.end(), [&](const GradePedido& g) { return g.CODITEM == CODITEM; }),
                   p.grades.end());
}

// A code that is not in the order changes nothing. Otherwise the item's grade lines go with it,
// and the total and the count are reduced.
void excluirItemPedido(PedidoCompra& p, const QString& CODITEM) {
    const auto it = std::find_if(p.itens.begin(), p.itens.end(), [&](const ItemPedido& i) { return i.CODIGO == CODITEM; });
    if (it == p.itens.end())
        return;
    descartarItemNovo(p, CODITEM);
    // The total is read through the iterator, so this has to come before the erase that
    // invalidates it.
    p.TOTAL_NOTA = p.TOTAL_NOTA - it->TOTAL;
    p.itens.erase(it);
    p.ITENS -= 1;
}

// Returns the item's grade lines, creating one for each grade of the product the first time. The
// pointers lead into p.grades, so typing through them changes the order directly, but they hold
// only until that list is added to, erased from or replaced. A product with no grades gives an
// empty list.
QList<GradePedido*> abrirGradeItem(db::Conexao& conexao, db::Conexao& econexao2, PedidoCompra& p,
                                   const ItemPedido& item) {
    // Sorts the pointers and leaves p.grades in its own order. Iterating the non-const list also
    // detaches it from any shared copy, so the pointers refer to this order's own data.
    const auto doItem = [&] {
        QList<GradePedido*> r;
        for (GradePedido& g : p.grades)
            if (g.CODITEM == item.CODIGO)
                r << &g;
        std::sort(r.begin(), r.end(), [](const GradePedido* a, const GradePedido* b) { return a->CODIGO < b->CODIGO; });
        return r;
    };
    // Lines already present are returned as they are, which keeps the quantities typed earlier
    // when the grade is opened again.
    if (const auto r = doItem(); !r.isEmpty())
        return r;
    // The new lines are gathered first, so their number is known and their codes can be drawn in
    // one block.
    QList<GradePedido> novas;
    db::Consulta q(conexao, QStringLiteral("select CODIGO, NUMERACAO from c000021 where CODPRODUTO = :P order by CODIGO"));
    q.param(QStringLiteral("P"), item.CODPRODUTO);
    while (q.proxima()) {
        GradePedido g;
        g.CODPRODUTO = item.CODPRODUTO;
        g.CODNOTA = p.CODIGO;
        g.CODITEM = item.CODIGO;
        g.CODGRADE = q.texto(QStringLiteral("CODIGO"));
        g.NUMERACAO = q.texto(QStringLiteral("NUMERACAO"));
        novas << g;
    }
    const QStringList codigos = core::codificaBloco(econexao2, QStringLiteral("000033"), int(novas.size()));
    for (int i = 0; i < novas.size(); ++i) {
        novas[i].CODIGO = codigos.at(i);
        p.grades << novas[i];
    }
    // The pointers are collected only after the last append, because growing the list can move its
    // elements.
    return doItem();
}

// Compares the item's quantity with the sum over its own grade lines. Lines of other items share
// the same list and are skipped by CODITEM.
SaldoGrade saldoGrade(const PedidoCompra& p, const ItemPedido& item) {
    SaldoGrade s;
    s.produto = item.QTDE;
    for (const GradePedido& g : p.grades)
        if (g.CODITEM == item.CODIGO)
            s.digitado += g.QTDE;
    return s;
}

const QString kGradeNaoConfere = QStringLiteral(
    "Os valores digitados nesta grade não confere com a quantidade deste produto! Caso não queira utilizar esta "
    "grade, favor zerar todos os valores no campo \"QTDE\".");

// Checks the grade and then carries its received quantities to the item. With 10 ordered, lines of
// 4 and 6 pass, 4 and 5 are refused, and all zeros pass as a grade not in use. The tolerance
// absorbs binary rounding: 0.1 + 0.2 differs from 0.3 by about 5.6e-17. A refusal leaves the item
// unchanged.
void fecharGradeItem(const PedidoCompra& p, ItemPedido& item) {
    const SaldoGrade s = saldoGrade(p, item);
    // quantities typed with decimals are compared as the screen shows them
    if (s.digitado != 0 && std::abs(s.diferenca()) > 1e-9)
        throw core::Erro(kGradeNaoConfere);
    double recebido = 0;
    for (const GradePedido& g : p.grades)
        if (g.CODITEM == item.CODIGO)
            recebido += g.QTDE_REC;
    // Replaces the item's received quantity instead of adding to it, so closing the grade twice
    // gives the same figure. With no lines it becomes 0.
    item.RECEBIDO = recebido;
}

// Gathers the data for the printed order, each query becoming a named dataset. It reads the stored
// rows by code, so changes still held only in a PedidoCompra do not appear.
platform::Dados dadosPedido(db::Conexao& conexao, db::Conexao& ConexaoLocal, const QString& CODIGO,
                            const QString& mascaraValor, const QString& mascaraQtde) {
    platform::Dados d;
    {
        db::Consulta q(conexao, QStringLiteral("select o.CODIGO, o.NUMERO, o.DATA, o.CODFORNECEDOR, o.PREVISAO, "
                                               "o.CONDPGTO, o.TOTAL_NOTA, o.ITENS, o.SITUACAO, o.OBS1, o.OBS2, o.OBS3, "
                                               "o.OBS4, o.CFOP, f.NOME as FORNECEDOR from c000037 o left join c000009 f "
                                               "on f.CODIGO = o.CODFORNECEDOR where o.CODIGO = :C"));
        q.param(QStringLiteral("C"), CODIGO);
        d.definir(core::datasetDeConsulta(QStringLiteral("fspedido"), q));
    }
    {
        // A null quantity counts as 0 in FALTA, so 10 ordered with RECEBIDO null leaves 10 and not
        // null. The supplier's reference is a subselect limited to one row, since a join would
        // repeat the item for each reference found.
        db::Consulta q(conexao,
                       QStringLiteral("select i.CODPRODUTO, p.CODBARRA, p.PRODUTO, p.UNIDADE, i.QTDE, i.UNITARIO, "
                                      "i.TOTAL, i.RECEBIDO, coalesce(i.QTDE, 0) - coalesce(i.RECEBIDO, 0) as FALTA, "
                                      "i.CODIGO, i.CODNOTA, (select first 1 r.CODIGO from FORNECEDOR_CODIGO r where "
                                      "r.CODFORNECEDOR = o.CODFORNECEDOR and r.CODPRODUTO = i.CODPRODUTO) as REFERENCIA "
                                      "from c000038 i join c000037 o on o.CODIGO = i.CODNOTA left join c000025 p on "
                                      "p.CODIGO = i.CODPRODUTO where i.CODNOTA = :C order by i.CODIGO"));
        q.param(QStringLiteral("C"), CODIGO);
        d.definir(core::datasetDeConsulta(QStringLiteral("fsitens"), q));
    }
    {
        // An inner join from the order, so an order whose supplier is not in c000009 gives a
        // dataset with no rows.
        db::Consulta q(conexao, QStringLiteral("select f.CODIGO, f.NOME, f.FANTASIA, f.ENDERECO, f.BAIRRO, f.CIDADE, f.UF, "
                                               "f.CEP, f.COMPLEMENTO, f.TELEFONE1, f.TELEFONE2, f.FAX, f.CONTATO1, "
                                               "f.CONTATO2, f.CELULAR1, f.CELULAR2, f.EMAIL, f.HOMEPAGE, f.CNPJ, f.IE, "
                                               "f.BANCO, f.AGENCIA, f.CONTA, f.OBS1, f.OBS2, f.OBS3, f.DATA, f.TIPO, "
                                               "f.ASSISTENCIA_TECNICA from c000009 f join c000037 o on "
                                               "o.CODFORNECEDOR = f.CODIGO where o.CODIGO = :C"));
        q.param(QStringLiteral("C"), CODIGO);
        d.definir(core::datasetDeConsulta(QStringLiteral("fsfornecedor"), q));
    }
    d.definir(core::datasetEmitente(conexao));
    d.definir(core::datasetRelatorio(ConexaoLocal));
    core::definirMascaras(d, mascaraValor, mascaraQtde);
    return d;
}

// Makes one file name, not a path, from free text: separators, reserved characters and control
// characters each become "_", so "000012-A/B" turns into "000012-A_B". The dots are handled
// afterwards, on the replaced text.
QString nomeArquivoSeguro(const QString& nome) {
    QString n;
    for (const QChar ch : nome) {
        const char16_t u = ch.unicode();
        const bool proibido = u < 0x20 || u == 0x7F || QStringLiteral("/\\:*?\"<>|").contains(ch);
        n += proibido ? QLatin1Char('_') : ch;
    }
    // no ".." and no name that is only dots or ends in one (Windows drops it)
    while (n.contains(QLatin1String("..")))
        n.replace(QLatin1String(".."), QLatin1String("_"));
    n = n.trimmed();
    // A name that is a single dot is emptied here and becomes "_" by the check for an empty name
    // below, which therefore has to follow this loop.
    while (n.endsWith(QLatin1Char('.')))
        n.chop(1);
    if (n.startsWith(QLatin1Char('.')))
        n[0] = QLatin1Char('_');
    if (n.isEmpty())
        n = QStringLiteral("_");
    // Limits the length before the caller adds its extension, so the extension is never what gets
    // cut.
    return n.left(120);
}

// The supplier's name is free text, so number and name are cleaned together before they join the
// path. The same order and supplier name give the same path each time.
QString arquivoPdfPedido(const QString& pastaAplicacao, const QString& NUMERO, const QString& fornecedor) {
    const QString pasta = QDir(pastaAplicacao).filePath(QStringLiteral("PDF"));
    return QDir(pasta).filePath(nomeArquivoSeguro(NUMERO + QLatin1Char('-') + fornecedor) + QStringLiteral(".pdf"));
}

// Writes the stored order to a PDF and hands that file to the mail routine along with the
// supplier's address. An order that does not exist or has no supplier code ends quietly, with no
// file and no message.
void enviarPedidoEmail(db::Conexao& conexao, db::Conexao& ConexaoLocal, const QString& CODIGO,
                       const QString& arquivoComIni, const QString& pastaAplicacao, const QString& mascaraValor,
                       const QString& mascaraQtde) {
    const std::optional<PedidoCompra> p = lerPedido(conexao, CODIGO);
    if (!p || p->CODFORNECEDOR.trimmed().isEmpty())
        return;
    QString email;
    {
        // The address is read separately because lerPedido brings only the supplier's name. If
        // there is none, `email` stays empty and is passed on that way.
        db::Consulta q(conexao, QStringLiteral("select EMAIL from c000009 where CODIGO = :C"));
        q.param(QStringLiteral("C"), p->CODFORNECEDOR);
        if (q.proxima())
            email = q.texto(QStringLiteral("EMAIL")).trimmed();
    }
    const QString pdf = arquivoPdfPedido(pastaAplicacao, p->NUMERO, p->fornecedor);
    // mkpath also succeeds when the folder already exists, so only a real failure to create it
    // stops the sending.
    if (!QDir().mkpath(QFileInfo(pdf).absolutePath()))
        throw core::Erro(QStringLiteral("Não foi possível criar a pasta %1.").arg(QFileInfo(pdf).absolutePath()));
    const platform::Modelo modelo =
        platform::abrirModelo(QStringLiteral("rel\\f000132_2.fr3"), platform::SemModelo::Erro);
    // The PDF has to be complete before the next call, which receives only its path.
    platform::gravarPdf(platform::montar(modelo, dadosPedido(conexao, ConexaoLocal, CODIGO, mascaraValor, mascaraQtde)),
                        pdf, QStringLiteral("Pedido ") + p->NUMERO);
    core::enviarArquivoEmailCom(arquivoComIni, core::ContaCom::Cotacao, email, QStringLiteral("Email do Fornecedor"),
                                pdf);
}

}  // namespace produtos
