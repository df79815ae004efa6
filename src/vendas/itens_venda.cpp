// The item work table CL00001 and the stock its rows take and give back.
#include "vendas/itens_venda.h"

#include "core/codigos.h"
#include "core/conferencia_postagem.h"
#include "financeiro/plano.h"

#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace vendas {

// Being const at namespace scope, this would have internal linkage by default; the extern
// declaration in the included header is what lets other sources use the same text.
const char* const kSemTerminal = "Não foi configurado o número do terminal! Esta venda será finalizada!";

namespace {

// One column list serves both the select in itensDe and the insert in escreverItem. A new column
// also needs its place in that insert's values, a param there and a read in lerLinha.
const QString kColunas = QStringLiteral(
    "ITEM, CODPRODUTO, PRODUTO, CODBARRAS, SERIAL, NUMERACAO, QTDE, UNITARIO, TOTAL, DESCONTO, ACRESCIMO, CODGRADE, "
    "TIPO, ALIQUOTA, CST, TERMINAL, CODSUBGRUPO, PISCOFINS");

// The terminal is what keeps one desk's rows apart from another's in CL00001, so a blank one,
// spaces included, is refused before a statement runs with it.
void exigirTerminal(const QString& terminal) {
    if (terminal.trimmed().isEmpty())
        throw RecusaVenda(QStringLiteral("Erro"), QString::fromUtf8(kSemTerminal));
}

// One short transaction beside the standing one, committed at once. Another
// terminal's short write on the same grid or serial row is a lock conflict for
// a moment only: the whole write runs again for about a second, and then
// sees what that terminal committed.
template <class F>
void emTransacaoCurta(db::Conexao& conexao, F&& escrever) {
    using namespace std::chrono;
    // The steady clock keeps the limit at a second and a half even if the system time is changed
    // meanwhile.
    const auto limite = steady_clock::now() + milliseconds(1500);
    // `escrever` may run several times, each in a new transaction, so it must read its rows again
    // through `t` and leave nothing changed outside the database. That is why callers number and
    // prepare new items before coming here.
    for (;;) {
        try {
            db::Transacao t(conexao);
            escrever(t);
            t.confirmar();
            return;
        } catch (const db::Erro& e) {
            // Only a lock conflict is worth repeating. Another database error, or a conflict still
            // there after the limit, goes to the caller, and a RecusaVenda is passed on at the
            // first attempt.
            if (!e.ehConflitoDeBloqueio() || steady_clock::now() > limite)
                throw;
        }
        // The wait is 20 to 59 ms, random so that two terminals in conflict do not retry in step.
        // The transaction went out of scope with the try block, so none of ours is open during the
        // wait.
        QThread::msleep(20 + QRandomGenerator::global()->bounded(40));
    }
}

// Reads the row the query stands on, so proxima must have returned true first. Fields are found by
// column name, not by their position in kColunas.
ItemVenda lerLinha(const db::Consulta& q) {
    ItemVenda i;
    i.ITEM = q.texto(QStringLiteral("ITEM"));
    i.CODPRODUTO = q.texto(QStringLiteral("CODPRODUTO"));
    i.PRODUTO = q.texto(QStringLiteral("PRODUTO"));
    i.CODBARRAS = q.texto(QStringLiteral("CODBARRAS"));
    i.SERIAL = q.texto(QStringLiteral("SERIAL"));
    i.NUMERACAO = q.texto(QStringLiteral("NUMERACAO"));
    i.QTDE = q.real(QStringLiteral("QTDE"));
    i.UNITARIO = q.moeda(QStringLiteral("UNITARIO"));
    i.TOTAL = q.moeda(QStringLiteral("TOTAL"));
    i.DESCONTO = q.moeda(QStringLiteral("DESCONTO"));
    i.ACRESCIMO = q.moeda(QStringLiteral("ACRESCIMO"));
    i.CODGRADE = q.texto(QStringLiteral("CODGRADE"));
    i.TIPO = static_cast<int>(q.inteiro(QStringLiteral("TIPO")));
    i.ALIQUOTA = q.real(QStringLiteral("ALIQUOTA"));
    i.CST = q.texto(QStringLiteral("CST"));
    i.TERMINAL = q.texto(QStringLiteral("TERMINAL"));
    i.CODSUBGRUPO = q.texto(QStringLiteral("CODSUBGRUPO"));
    i.PISCOFINS = q.texto(QStringLiteral("PISCOFINS"));
    return i;
}

// `alvo` is a connection or a short transaction; inside emTransacaoCurta pass the transaction, so
// that the read belongs to the same unit as the writes. A null `item` means all the terminal's
// rows. The rows come back as a list, so callers can change the table while going through them.
template <class Alvo>
QList<ItemVenda> itensDe(Alvo& alvo, const QString& terminal, const QString& item = {}) {
    QString sql = QStringLiteral("select ") + kColunas + QStringLiteral(" from CL00001 where TERMINAL = :terminal");
    if (!item.isNull())
        sql += QStringLiteral(" and ITEM = :item");
    sql += QStringLiteral(" order by ITEM");
    db::Consulta q(alvo, sql);
    q.param(QStringLiteral("terminal"), terminal);
    if (!item.isNull())
        q.param(QStringLiteral("item"), item);
    QList<ItemVenda> l;
    while (q.proxima())
        l << lerLinha(q);
    return l;
}

// An exchange row of a serial took it back into stock: it is sold again, to
// this sale's client when the sale is known. Returns false when the row names
// no serial. A serial that left stock again meanwhile (another sale took it)
// cannot be undone: refused, unless `tolerante` (the leftovers of an
// unfinished sale, which must not keep the next sale from starting).
bool desfazerTrocaSerial(db::Transacao& t, const ItemVenda& i, const CabecalhoVenda* venda, bool tolerante) {
    {
        // CODGRADE holds a serial's code or a grid row's code, and the two tables may use the same
        // number. Product and serial number must match too before the row is taken for a serial;
        // otherwise the caller goes on to the grid.
        db::Consulta q(t, QStringLiteral("select CODIGO from c000022 where CODIGO = :codigo and CODPRODUTO = :produto "
                                         "and SERIAL = :serial"));
        q.param(QStringLiteral("codigo"), i.CODGRADE);
        q.param(QStringLiteral("produto"), i.CODPRODUTO);
        q.param(QStringLiteral("serial"), i.SERIAL);
        if (!q.proxima())
            return false;
    }
    // SITUACAO = 1 in the where clause makes test and change one statement: a serial that is no
    // longer in stock matches no row, and the count shows it.
    db::Consulta q(t, QStringLiteral("update c000022 set SITUACAO = 2, CLIENTE = :cliente, CODCLIENTE = :codcliente, "
                                     "DATAVENDA = :data, CODVENDA = :codvenda, PRECOVENDA = :preco "
                                     "where CODIGO = :codigo and CODPRODUTO = :produto and SITUACAO = 1"));
    // Gives a null for the column when there is no sale. Both arguments are evaluated before the
    // call, so each use below still needs its own test of `tem` to avoid reading through a null
    // `venda`.
    auto ou = [](bool tem, const QVariant& v) { return tem ? v : QVariant(); };
    const bool tem = venda != nullptr;
    q.param(QStringLiteral("cliente"), ou(tem, tem ? venda->lcliente_nome.left(80) : QString()));
    q.param(QStringLiteral("codcliente"), ou(tem, tem ? venda->lcliente_codigo : QString()));
    q.param(QStringLiteral("data"), ou(tem && venda->data.isValid(), tem ? QVariant(venda->data.startOfDay()) : QVariant()));
    q.param(QStringLiteral("codvenda"), ou(tem, tem ? venda->lvenda_codigo : QString()));
    q.param(QStringLiteral("preco"), i.UNITARIO);
    q.param(QStringLiteral("codigo"), i.CODGRADE);
    q.param(QStringLiteral("produto"), i.CODPRODUTO);
    if (q.executar() != 1 && !tolerante)
        throw RecusaVenda(QStringLiteral("Atenção"),
                          QStringLiteral("O serial %1 desta devolução já foi vendido novamente! A devolução não pode "
                                         "ser desfeita.")
                              .arg(i.SERIAL));
    // True also when `tolerante` let a failed update pass: the row did name a serial, so the
    // caller must not try the grid with its code.
    return true;
}

// What the row took, given back: a serial returns to stock; a row that names
// a grid row of its product (whatever its kind: a negative grid item is kind 7)
// gives its quantity back. An exchange row's negative quantity takes back what
// the exchange gave, by the same relative update as an item entry.
void devolverEstoque(db::Transacao& t, const ItemVenda& i, const CabecalhoVenda* venda = nullptr,
                     bool tolerante = false) {
    // When this returns false, the exchange row is of a grid and falls through to the c000021
    // update below, since its kind is not kItemSerial.
    if (i.TIPO == kItemTroca && !i.CODGRADE.isEmpty() && desfazerTrocaSerial(t, i, venda, tolerante))
        return;
    if (i.TIPO == kItemSerial) {
        // the serial row the item marked; a row without one by its number
        const bool porCodigo = !i.CODGRADE.isEmpty();
        // Both forms of the where clause use the name :serial, so one param below serves the code
        // and the serial number alike.
        db::Consulta q(t, QStringLiteral("update c000022 set SITUACAO = 1, CLIENTE = null, CODCLIENTE = null, "
                                         "DATAVENDA = null, CODVENDA = null, PRECOVENDA = 0 "
                                         "where CODPRODUTO = :produto and ") +
                              (porCodigo ? QStringLiteral("CODIGO = :serial") : QStringLiteral("SERIAL = :serial")));
        q.param(QStringLiteral("produto"), i.CODPRODUTO);
        q.param(QStringLiteral("serial"), porCodigo ? i.CODGRADE : i.SERIAL);
        q.executar();
        return;
    }
    // An item without serial or grid row moved no stock in escreverItem, so there is nothing to
    // give back.
    if (i.CODGRADE.isEmpty())
        return;
    // The sum is made by the database on the current value, so changes by other terminals are
    // kept. A sale of 3 took stock from 10 to 7 and this brings it to 10; an exchange of -2 raised
    // it from 10 to 12 and adding -2 returns it to 10.
    db::Consulta q(t, QStringLiteral("update c000021 set ESTOQUE = coalesce(ESTOQUE, 0) + :qtde "
                                     "where CODIGO = :grade and CODPRODUTO = :produto"));
    q.param(QStringLiteral("qtde"), i.QTDE);
    q.param(QStringLiteral("grade"), i.CODGRADE);
    q.param(QStringLiteral("produto"), i.CODPRODUTO);
    q.executar();
}

// Runs in the caller's transaction, so the rows disappear together with the stock they gave back,
// or neither happens.
void apagarItens(db::Transacao& t, const QString& terminal) {
    db::Consulta q(t, QStringLiteral("delete from CL00001 where TERMINAL = :terminal"));
    q.param(QStringLiteral("terminal"), terminal);
    q.executar();
}

}  // namespace

QList<ItemVenda> lerItens(db::Conexao& conexao, const QString& terminal) {
    return itensDe(conexao, terminal);
}

// Negative rows count as items but lower the sums: quantities 5 and -2 give ritem 2 and rqtde 3.
TotaisVenda totalizar(const QList<ItemVenda>& itens) {
    TotaisVenda t;
    for (const ItemVenda& i : itens) {
        ++t.ritem;
        t.rqtde += i.QTDE;
        t.rtotal += i.TOTAL;
    }
    return t;
}

// For example, 2 out of a total of 8 gives 25. A total can be 0 even with rows present, when an
// exchange cancels a sale item, and the test also avoids that division.
std::optional<double> mix(double qtde, double rqtde) {
    if (qtde == 0 || rqtde == 0)
        return std::nullopt;
    return qtde * 100 / rqtde;
}

// Takes the highest number, not the row count, so a gap is not filled: "001" and "004" give 5. A
// text that is no number counts as 0.
int proximoItem(const QList<ItemVenda>& itens) {
    int maior = 0;
    for (const ItemVenda& i : itens)
        maior = std::max(maior, i.ITEM.toInt());
    return maior + 1;
}

// Gives back with `tolerante` set and no sale, so a serial sold again elsewhere is left as it is
// instead of stopping the clearing. The two connections commit separately: the plan goes only
// after the items are committed, and if that deletion fails, calling again gives no stock back
// twice because the item rows are gone.
void limparTerminal(db::Conexao& conexao, db::Conexao& econexao2, const QString& terminal) {
    exigirTerminal(terminal);
    emTransacaoCurta(conexao, [&](db::Transacao& t) {
        for (const ItemVenda& i : itensDe(t, terminal))
            devolverEstoque(t, i, nullptr, true);
        apagarItens(t, terminal);
    });
    financeiro::apagarPlano(econexao2, terminal);
}

void removerItem(db::Conexao& conexao, const QString& terminal, const QString& item, const CabecalhoVenda* venda) {
    exigirTerminal(terminal);
    emTransacaoCurta(conexao, [&](db::Transacao& t) {
        const QList<ItemVenda> linha = itensDe(t, terminal, item);
        // An item that is no longer there is not an error: the transaction ends with nothing
        // changed and the numbers stay.
        if (linha.isEmpty())
            return;
        // A refusal thrown here leaves before the delete and the commit, which is how the row
        // stays in place.
        devolverEstoque(t, linha.front(), venda);
        {
            db::Consulta d(t, QStringLiteral("delete from CL00001 where TERMINAL = :terminal and ITEM = :item"));
            d.param(QStringLiteral("terminal"), terminal);
            d.param(QStringLiteral("item"), item);
            d.executar();
        }
        int n = 0;
        // The rows come in ascending order, so each moves down to a number already vacated. With
        // "002" removed, "001" is skipped, "003" becomes "002" and then "004" becomes "003"; in
        // the opposite order two rows would hold the same number for a moment.
        for (const ItemVenda& i : itensDe(t, terminal)) {
            const QString novo = core::zerarcodigo(QString::number(++n), 3);
            if (i.ITEM == novo)
                continue;
            db::Consulta u(t, QStringLiteral("update CL00001 set ITEM = :novo where TERMINAL = :terminal and ITEM = :item"));
            u.param(QStringLiteral("novo"), novo);
            u.param(QStringLiteral("terminal"), terminal);
            u.param(QStringLiteral("item"), i.ITEM);
            u.executar();
        }
    });
}

// Unlike limparTerminal, this is strict: `tolerante` stays false, so one exchange serial sold
// again throws before the commit and undoes the returns already made for earlier rows.
void cancelarItens(db::Conexao& conexao, const QString& terminal, const CabecalhoVenda* venda) {
    exigirTerminal(terminal);
    emTransacaoCurta(conexao, [&](db::Transacao& t) {
        for (const ItemVenda& i : itensDe(t, terminal))
            devolverEstoque(t, i, venda);
        apagarItens(t, terminal);
    });
}

// Deletes without devolverEstoque, because the goods of a posted sale stay out of stock. It also
// avoids emTransacaoCurta, whose own commit would remove the rows even if the posting were later
// undone.
void apagarItensDaVenda(db::Conexao& conexao, const QString& terminal) {
    exigirTerminal(terminal);
    db::Consulta q(conexao, QStringLiteral("delete from CL00001 where TERMINAL = :terminal"));
    q.param(QStringLiteral("terminal"), terminal);
    q.executar();
}

bool cabeNaColuna(double v) { return core::cabeNaColuna(v); }

bool cabeNaColuna(core::Moeda v) { return core::cabeNaColuna(v); }

// Turns the posting refusal into a RecusaVenda with a title, so callers in the sale handle a
// single kind of refusal with the same text.
void exigirCodigo(db::Conexao& conexao, const char* tabela, const QString& codigo, const char* nome) {
    try {
        core::exigirCodigo(conexao, tabela, codigo, nome);
    } catch (const core::RecusaPostagem& e) {
        throw RecusaVenda(QStringLiteral("Atenção"), e.texto());
    }
}

namespace {

// Codes asked of the product table in one statement, each with the same
// comparison as a lookup of its own. A group holds a power of two of codes, up
// to 64, and a sale is split into groups adding up to its count (100 codes ask
// 64, 32 and 4): a few statements prepared once for the connection serve every
// sale, and no code is asked twice.
constexpr int kProdutosPorConsulta = 64;

// Returns those of the items' product codes that exist in c000025. The set only drops repeated
// codes; the list gives each code a fixed position, by which the answers are matched below.
QSet<QString> produtosExistentes(db::Conexao& conexao, const QList<ItemVenda>& itens) {
    QStringList codigos;
    {
        QSet<QString> vistos;
        for (const ItemVenda& i : itens)
            if (!vistos.contains(i.CODPRODUTO)) {
                vistos.insert(i.CODPRODUTO);
                codigos << i.CODPRODUTO;
            }
    }
    QSet<QString> existentes;
    if (codigos.isEmpty())
        return existentes;
    for (qsizetype inicio = 0; inicio < codigos.size();) {
        // Halves the group until it fits what is left. For 100 codes, `inicio` goes 0, 64, 96 with
        // groups of 64, 32 and 4. At least one code is left inside the loop, so the group does not
        // fall below 1.
        int grupo = kProdutosPorConsulta;
        while (grupo > codigos.size() - inicio)
            grupo /= 2;
        QStringList perguntas;
        for (int k = 0; k < grupo; ++k)
            perguntas << QStringLiteral("iif(exists(select 1 from c000025 where CODIGO = :P%1), 1, 0)").arg(k);
        // The text depends only on the group size, so there are at most seven different statements
        // (1, 2, 4 up to 64). rdb$database is Firebird's one-row system table, so the answer is
        // one row whose column k belongs to code k of the group.
        db::Consulta& q = conexao.preparada(QStringLiteral("select %1 from rdb$database")
                                                .arg(perguntas.join(QStringLiteral(", "))));
        for (int k = 0; k < grupo; ++k)
            q.param(k, codigos[inicio + k]);
        if (q.proxima())
            for (int k = 0; k < grupo; ++k)
                if (q.valor(k).toInt() == 1)
                    existentes.insert(codigos[inicio + k]);
        // The prepared statement belongs to the connection and is used again by later groups and
        // sales, so its cursor is closed before going on.
        q.fechar();
        inicio += grupo;
    }
    return existentes;
}

}  // namespace

// Writes nothing and stops at the first problem in item order; within an item the quantity comes
// first, then the amounts, then the product.
void conferirItensDaPostagem(db::Conexao& conexao, const QList<ItemVenda>& itens) {
    // the products looked up together, a few statements however long the sale
    const QSet<QString> existentes = produtosExistentes(conexao, itens);
    for (const ItemVenda& i : itens) {
        if (!core::cabeNaColuna(i.QTDE))
            throw RecusaVenda(QStringLiteral("Atenção"),
                              QStringLiteral("A quantidade do item %1 (produto %2) está fora do limite aceito!")
                                  .arg(i.ITEM, i.CODPRODUTO));
        for (const core::Moeda v : {i.UNITARIO, i.TOTAL, i.DESCONTO, i.ACRESCIMO})
            if (!core::cabeNaColuna(v))
                throw RecusaVenda(QStringLiteral("Atenção"),
                                  QStringLiteral("Os valores do item %1 (produto %2) estão fora do limite aceito!")
                                      .arg(i.ITEM, i.CODPRODUTO));
        if (!existentes.contains(i.CODPRODUTO))
            throw RecusaVenda(QStringLiteral("Atenção"), QStringLiteral("Produto %1 não encontrado!").arg(i.CODPRODUTO));
    }
}

void alterarUnitario(db::Conexao& conexao, const QString& terminal, const QString& item, const QString& digitado,
                     bool alteraUnitario) {
    exigirTerminal(terminal);
    if (!alteraUnitario)
        throw RecusaVenda(QStringLiteral("Atenção"), QStringLiteral("Não é permitido alterar o preço unitário!"));
    // The typed text is parsed before a transaction is opened, so a wrong value or a missing
    // permission does not touch the database.
    const std::optional<core::Moeda> unitario = core::Moeda::deDigitado(digitado.trimmed());
    if (!unitario)
        throw RecusaVenda(QStringLiteral("Erro"), QStringLiteral("'%1' não é um valor válido!").arg(digitado));
    emTransacaoCurta(conexao, [&](db::Transacao& t) {
        // The row is read again in the same transaction, so the total uses the stored quantity and
        // discount and not those on the screen. No stock moves, since the quantity stays the same.
        const QList<ItemVenda> linha = itensDe(t, terminal, item);
        if (linha.isEmpty())
            return;
        const ItemVenda& i = linha.front();
        db::Consulta u(t, QStringLiteral("update CL00001 set UNITARIO = :unitario, TOTAL = :total "
                                         "where TERMINAL = :terminal and ITEM = :item"));
        u.param(QStringLiteral("unitario"), *unitario);
        // For 3 units at 10.00 with a discount of 2.00, the total becomes 28.00.
        u.param(QStringLiteral("total"), *unitario * i.QTDE - i.DESCONTO);
        u.param(QStringLiteral("terminal"), terminal);
        u.param(QStringLiteral("item"), item);
        u.executar();
    });
}

namespace {

// The row's number, terminal, kind and chosen serial or grid row.
void prepararItem(NovoItem& novo, const QString& terminal, int numero, const ContextoVenda& contexto) {
    ItemVenda& i = novo.item;
    i.TERMINAL = terminal;
    i.ITEM = core::zerarcodigo(QString::number(numero), 3);
    // The later tests override the earlier ones, so their order decides the kind. A grid item
    // starts as 0 or 4 by the mode, becomes 2, then 7 if its quantity is negative, and 10 if it is
    // an exchange.
    i.TIPO = contexto.modoVenda() ? kItemSimples : kItemDevolucao;
    if (novo.tipo == NovoItem::Tipo::Serial)
        i.TIPO = kItemSerial;
    else if (novo.tipo == NovoItem::Tipo::Grade)
        i.TIPO = kItemGrade;
    // Kept whatever the final kind, because devolverEstoque needs this code to find the row to
    // undo once the kind has become 7 or 10.
    if (novo.tipo != NovoItem::Tipo::Simples)
        i.CODGRADE = novo.codigoEscolhido;
    if (i.QTDE < 0)
        i.TIPO = kItemNegativo;
    if (novo.troca)
        i.TIPO = kItemTroca;
}

// The serial mark or grid change and the work row, in the caller's short transaction.
void escreverItem(db::Transacao& t, const NovoItem& novo, const CabecalhoVenda& c) {
    const ItemVenda& i = novo.item;
    // Must come before the plain serial branch, which would match too and try to sell the serial.
    // A grid exchange has no branch of its own: its negative quantity raises the stock in the grid
    // update.
    if (novo.troca && novo.tipo == NovoItem::Tipo::Serial) {
        db::Consulta q(t, QStringLiteral("update c000022 set SITUACAO = 1, CLIENTE = null, CODCLIENTE = null, "
                                         "DATAVENDA = null, CODVENDA = null, PRECOVENDA = 0 "
                                         "where CODIGO = :codigo and SITUACAO = 2"));
        q.param(QStringLiteral("codigo"), novo.codigoEscolhido);
        if (q.executar() != 1)
            throw RecusaVenda(QStringLiteral("Atenção"),
                              QStringLiteral("Este serial já voltou ao estoque! O item não foi lançado."));
    } else if (novo.tipo == NovoItem::Tipo::Serial) {
        // Of two terminals selling the same serial, only one finds it with SITUACAO = 1. The other
        // changes no row and is refused, with no separate read in between that could be out of
        // date.
        db::Consulta q(t, QStringLiteral("update c000022 set SITUACAO = 2, CLIENTE = :cliente, "
                                         "CODCLIENTE = :codcliente, DATAVENDA = :data, CODVENDA = :codvenda, "
                                         "PRECOVENDA = :preco where CODIGO = :codigo and SITUACAO = 1"));
        q.param(QStringLiteral("cliente"), c.lcliente_nome.left(80));
        q.param(QStringLiteral("codcliente"), c.lcliente_codigo);
        q.param(QStringLiteral("data"), c.data.isValid() ? QVariant(c.data.startOfDay()) : QVariant());
        q.param(QStringLiteral("codvenda"), c.lvenda_codigo);
        q.param(QStringLiteral("preco"), i.UNITARIO);
        q.param(QStringLiteral("codigo"), novo.codigoEscolhido);
        if (q.executar() != 1)
            throw RecusaVenda(QStringLiteral("Atenção"),
                              QStringLiteral("Este serial já foi vendido! O item não foi lançado."));
    } else if (novo.tipo == NovoItem::Tipo::Grade) {
        // The row qualifies if it has stock before this item, if selling without stock was
        // released, or if goods are coming back. A null ESTOQUE counts as 0 in the subtraction but
        // fails the test ESTOQUE > 0.
        db::Consulta q(t, QStringLiteral("update c000021 set ESTOQUE = coalesce(ESTOQUE, 0) - :qtde "
                                         "where CODIGO = :codigo and CODPRODUTO = :produto "
                                         "and (ESTOQUE > 0 or :livre = 1 or :qtde < 0)"));
        q.param(QStringLiteral("qtde"), i.QTDE);
        q.param(QStringLiteral("codigo"), novo.codigoEscolhido);
        q.param(QStringLiteral("produto"), i.CODPRODUTO);
        q.param(QStringLiteral("livre"), novo.semEstoqueLiberado ? 1 : 0);
        if (q.executar() != 1)
            throw RecusaVenda(QStringLiteral("Atenção"),
                              QStringLiteral("Esta grade não tem mais estoque! O item não foi lançado."));
    }
    // Reached only after the stock change succeeded; a refusal above leaves the function before
    // the work row exists. The values follow the order of kColunas.
    db::Consulta q(t, QStringLiteral("insert into CL00001 (") + kColunas +
                          QStringLiteral(") values (:ITEM, :CODPRODUTO, :PRODUTO, :CODBARRAS, :SERIAL, :NUMERACAO, "
                                         ":QTDE, :UNITARIO, :TOTAL, :DESCONTO, :ACRESCIMO, :CODGRADE, :TIPO, "
                                         ":ALIQUOTA, :CST, :TERMINAL, :CODSUBGRUPO, :PISCOFINS)"));
    q.param(QStringLiteral("ITEM"), i.ITEM);
    q.param(QStringLiteral("CODPRODUTO"), i.CODPRODUTO);
    q.param(QStringLiteral("PRODUTO"), i.PRODUTO.left(120));
    // an exchange row leaves these unset, as it always has
    const auto naTroca = [&](const QString& v) { return novo.troca ? QVariant() : QVariant(v); };
    q.param(QStringLiteral("CODBARRAS"), naTroca(i.CODBARRAS.left(13)));
    q.param(QStringLiteral("SERIAL"), i.SERIAL.left(30));
    q.param(QStringLiteral("NUMERACAO"), i.NUMERACAO.left(10));
    q.param(QStringLiteral("QTDE"), i.QTDE);
    q.param(QStringLiteral("UNITARIO"), i.UNITARIO);
    q.param(QStringLiteral("TOTAL"), i.TOTAL);
    q.param(QStringLiteral("DESCONTO"), i.DESCONTO);
    q.param(QStringLiteral("ACRESCIMO"), i.ACRESCIMO);
    q.param(QStringLiteral("CODGRADE"), i.CODGRADE);
    q.param(QStringLiteral("TIPO"), i.TIPO);
    q.param(QStringLiteral("ALIQUOTA"), i.ALIQUOTA);
    q.param(QStringLiteral("CST"), i.CST.left(3));
    q.param(QStringLiteral("TERMINAL"), i.TERMINAL);
    q.param(QStringLiteral("CODSUBGRUPO"), naTroca(i.CODSUBGRUPO));
    q.param(QStringLiteral("PISCOFINS"), naTroca(i.PISCOFINS));
    q.executar();
}

}  // namespace

// `novo` is a copy, so the caller's item keeps its old number and kind; use the returned row. The
// context is not advanced here, so the caller must update vproximo_item before the next entry.
ItemVenda inserirItem(db::Conexao& conexao, const QString& terminal, NovoItem novo, const ContextoVenda& contexto) {
    exigirTerminal(terminal);
    prepararItem(novo, terminal, contexto.vproximo_item, contexto);
    emTransacaoCurta(conexao, [&](db::Transacao& t) { escreverItem(t, novo, contexto.cabecalho); });
    return novo.item;
}

QList<ItemVenda> inserirItens(db::Conexao& conexao, const QString& terminal, QList<NovoItem> novos,
                              const ContextoVenda& contexto) {
    exigirTerminal(terminal);
    QList<ItemVenda> escritos;
    for (qsizetype n = 0; n < novos.size(); ++n) {
        // With vproximo_item 4, three items become "004", "005" and "006". Numbering is done
        // before the transaction, so a retry writes the same numbers.
        prepararItem(novos[n], terminal, contexto.vproximo_item + int(n), contexto);
        escritos << novos[n].item;
    }
    // One transaction for the whole list, so a refusal of the third item also undoes the stock
    // changes and rows of the first two.
    emTransacaoCurta(conexao, [&](db::Transacao& t) {
        for (const NovoItem& novo : novos)
            escreverItem(t, novo, contexto.cabecalho);
    });
    return escritos;
}

bool estoqueSuficiente(double restoque) {
    // Rounding to whole ten-thousandths removes binary noise: 0.06 - 0.05 comes out slightly under
    // 0.01 as a double but still rounds to 100 and passes, while 0.0099 gives 99 and does not.
    return std::llround(restoque * 10000.0) >= 100;
}

}  // namespace vendas
