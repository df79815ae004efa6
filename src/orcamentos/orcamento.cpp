/*
 * Builds, checks and stores a quote in memory, where the header, items and instalment plan are
 * public fields that callers may change directly. The totals come from the items, so each
 * operation that changes an item or a percentage ends in totalizar, and gravar runs it once more
 * before conferir compares the plan with the total. Saving and deleting each run in one posting
 * whose statements on the header skip a quote already sold or invoiced; when no row is touched,
 * the current state is read back to choose the refusal. The free functions below prepare what goes
 * into a quote (client, salesman, item line, plan) and stop the user by throwing Recusa.
 */
#include "orcamentos/orcamento.h"

#include "core/codigos.h"
#include "core/postagem.h"
#include "produtos/pedido_producao.h"
#include "vendas/itens_venda.h"

namespace orcamentos {

namespace {

const Moeda kTolerancia = Moeda::deCentavos(1);

// Item 7 becomes "007". The fixed width matters because abrir reads the items back ordered by
// ITEM.
QString texto3(int n) { return core::zerarcodigo(QString::number(n), 3); }

// The header changed on another workstation since it was read: its refusal as
// it stands now (sold, invoiced, or gone).
[[noreturn]] void recusarEstadoAtual(db::Conexao& conexao, const QString& codigo,
                                     void (*conferir)(const CabecalhoOrcamento&)) {
    // Only the two columns that the conferir functions look at are read, so a function passed here
    // must not depend on another header field.
    db::Consulta q(conexao, QStringLiteral("select CODNF, CODVENDA from c000056 where CODIGO = :c"));
    q.param(QStringLiteral("c"), codigo);
    if (q.proxima()) {
        CabecalhoOrcamento c;
        c.CODNF = q.texto(QStringLiteral("CODNF"));
        c.CODVENDA = q.texto(QStringLiteral("CODVENDA"));
        // Throws with its own message when either field is filled. The throw after the block
        // covers the row that is gone and keeps the promise of noreturn.
        conferir(c);
    }
    throw Recusa(QStringLiteral("Orçamento não encontrado! Foi excluído em outro terminal."), QStringLiteral("Atenção!"));
}

}  // namespace

Orcamento Orcamento::incluir(db::Conexao& econexao2, const QDateTime& agora) {
    Orcamento o;
    o.cabecalho.CODIGO = core::codifica(econexao2, QStringLiteral("000056"));
    o.cabecalho.DATA = agora;
    o.cabecalho.GERA_NF = 0;
    // While this is set, gravar inserts the header row before updating it; abrir clears it for a
    // stored quote.
    o.novo = true;
    return o;
}

// Columns are fetched by name, so their order in the select is free but each one named here must
// be in it. CODORCAMENTO is not kept in the item: gravar takes it from the header.
ItemOrcamento itemLido(const db::Consulta& i) {
    ItemOrcamento it;
    it.ITEM = i.texto(QStringLiteral("ITEM"));
    it.CODPRODUTO = i.texto(QStringLiteral("CODPRODUTO"));
    it.CODBARRA = i.texto(QStringLiteral("CODBARRA"));
    it.PRODUTO = i.texto(QStringLiteral("PRODUTO"));
    it.UNIDADE = i.texto(QStringLiteral("UNIDADE"));
    it.NUMERACAO = i.texto(QStringLiteral("NUMERACAO"));
    it.QTDE = i.real(QStringLiteral("QTDE"));
    it.UNITARIO = i.moeda(QStringLiteral("UNITARIO"));
    it.DESCONTO = i.moeda(QStringLiteral("DESCONTO"));
    it.ACRESCIMO = i.moeda(QStringLiteral("ACRESCIMO"));
    it.TOTAL = i.moeda(QStringLiteral("TOTAL"));
    it.CST = i.texto(QStringLiteral("CST"));
    it.ALIQUOTA = i.real(QStringLiteral("ALIQUOTA"));
    it.SERIAL = i.texto(QStringLiteral("SERIAL"));
    it.CODGRADE = i.texto(QStringLiteral("CODGRADE"));
    it.TIPO = int(i.inteiro(QStringLiteral("TIPO")));
    it.TERMINAL = i.texto(QStringLiteral("TERMINAL"));
    it.CODSUBGRUPO = i.texto(QStringLiteral("CODSUBGRUPO"));
    it.PISCOFINS = i.texto(QStringLiteral("PISCOFINS"));
    it.LOTE = i.texto(QStringLiteral("LOTE"));
    return it;
}

std::optional<Orcamento> Orcamento::abrir(db::Conexao& conexao, const QString& codigo, bool comItens) {
    // prepared once per connection: a posting reads the quote again each time
    db::Consulta& q = conexao.preparada(QStringLiteral("select * from c000056 where CODIGO = :c"));
    q.param(QStringLiteral("c"), codigo);
    if (!q.proxima()) {
        // q refers to a statement the connection keeps, so leaving the function does not close it
        // as it would a local Consulta; each way out closes it by hand.
        q.fechar();
        return std::nullopt;
    }
    Orcamento o;
    o.novo = false;
    CabecalhoOrcamento& c = o.cabecalho;
    c.CODIGO = q.texto(QStringLiteral("CODIGO"));
    c.DATA = q.dataHora(QStringLiteral("DATA"));
    c.CODCLIENTE = q.texto(QStringLiteral("CODCLIENTE"));
    c.CODVENDEDOR = q.texto(QStringLiteral("CODVENDEDOR"));
    c.SUBTOTAL = q.moeda(QStringLiteral("SUBTOTAL"));
    c.DESCONTO = q.moeda(QStringLiteral("DESCONTO"));
    c.ACRESCIMO = q.moeda(QStringLiteral("ACRESCIMO"));
    c.TOTAL = q.moeda(QStringLiteral("TOTAL"));
    // OBS[0] to OBS[3] hold the columns OBS1 to OBS4; gravar uses the same shift.
    for (int i = 0; i < 4; ++i)
        c.OBS[i] = q.texto(QStringLiteral("OBS%1").arg(i + 1));
    c.CODNF = q.texto(QStringLiteral("CODNF"));
    c.CODVENDA = q.texto(QStringLiteral("CODVENDA"));
    c.GERA_NF = int(q.inteiro(QStringLiteral("GERA_NF")));
    c.CONDPAGTOCLIENTE = q.texto(QStringLiteral("CONDPAGTOCLIENTE"));
    q.fechar();

    // The plan is read even when the items are not. A quote opened without items needs them filled
    // in before totalizar or gravar, because the first would sum an empty list and the second
    // replaces the stored items with what is in memory.
    if (comItens) {
        db::Consulta i(conexao, QStringLiteral("select * from c000057 where CODORCAMENTO = :c order by ITEM"));
        i.param(QStringLiteral("c"), codigo);
        while (i.proxima())
            o.itens.append(itemLido(i));
    }

    db::Consulta& p =
        conexao.preparada(QStringLiteral("select * from c000060 where CODORCAMENTO = :c order by PRESTACAO"));
    p.param(QStringLiteral("c"), codigo);
    while (p.proxima())
        o.plano.push_back(parcelaLida(p));
    return o;
}

Parcela parcelaLida(const db::Consulta& q) {
    Parcela pa;
    pa.PRESTACAO = int(q.inteiro(QStringLiteral("PRESTACAO")));
    pa.VALOR = q.moeda(QStringLiteral("VALOR"));
    pa.DOCUMENTO = q.texto(QStringLiteral("DOCUMENTO"));
    pa.TIPO = q.texto(QStringLiteral("TIPO"));
    pa.VENCIMENTO = q.dataHora(QStringLiteral("VENCIMENTO"));
    return pa;
}

// DESCONTO and ACRESCIMO are inputs here and stay as they are. Items of 60.00 and 40.00 with a
// surcharge of 5.00 and a discount of 10.00 give SUBTOTAL 100.00 and TOTAL 95.00.
void Orcamento::totalizar() {
    Moeda soma;
    for (const ItemOrcamento& i : itens)
        soma += i.TOTAL;
    cabecalho.SUBTOTAL = soma;
    cabecalho.TOTAL = cabecalho.SUBTOTAL + cabecalho.ACRESCIMO - cabecalho.DESCONTO;
}

// Works on the SUBTOTAL already stored, so totalizar must have run since the last direct change to
// the items. Only the money is kept: 5% of 200.00 is stored as 10.00 and does not grow when an
// item is added later.
void Orcamento::descontoPercentual(double percentual) {
    cabecalho.DESCONTO = cabecalho.SUBTOTAL * (percentual / 100.0);
    totalizar();
}

// The base is SUBTOTAL and not the discounted total, so the order of the two percentages does not
// matter: 200.00 with 10% surcharge and 5% discount gives 200.00 + 20.00 − 10.00 = 210.00.
void Orcamento::acrescimoPercentual(double percentual) {
    cabecalho.ACRESCIMO = cabecalho.SUBTOTAL * (percentual / 100.0);
    totalizar();
}

// Numbers follow the position in the list, leaving no gaps: with the second of three items
// removed, the old "003" becomes "002".
void Orcamento::numerar() {
    for (int i = 0; i < itens.size(); ++i)
        itens[i].ITEM = texto3(i + 1);
}

void Orcamento::adicionarItem(ItemOrcamento item) {
    itens.append(std::move(item));
    numerar();
    totalizar();
}

void Orcamento::removerItem(int indice) {
    // An index outside the list, such as -1 for no selected row, is ignored without an error.
    if (indice < 0 || indice >= itens.size())
        return;
    itens.removeAt(indice);
    numerar();
    totalizar();
}

void Orcamento::alterarItem(int indice, double qtde, Moeda unitario, Moeda desconto, Moeda acrescimo) {
    if (indice < 0 || indice >= itens.size())
        return;
    ItemOrcamento& i = itens[indice];
    i.QTDE = qtde;
    i.UNITARIO = unitario;
    i.DESCONTO = desconto;
    i.ACRESCIMO = acrescimo;
    // The discount and surcharge are amounts for the whole line, not per unit: 3 × 10.00 − 2.00 +
    // 1.00 = 29.00. Positions do not change, so no renumbering follows.
    i.TOTAL = unitario * qtde - desconto + acrescimo;
    totalizar();
}

// Reads cabecalho.TOTAL as it stands, so totalizar has to come first, as gravar does. The items
// themselves are not checked.
void Orcamento::conferir() const {
    if (plano.empty())
        throw Recusa(QStringLiteral(" Defina as Condições de Pagamento!"), QStringLiteral("Atenção!"));
    // The loop goes through the whole plan before refusing, so that the message can say how many
    // instalments lack a payment type; a type of blanks counts as missing.
    int semTipo = 0;
    Moeda soma;
    for (const Parcela& p : plano) {
        soma += p.VALOR;
        if (p.TIPO.trimmed().isEmpty())
            ++semTipo;
    }
    if (semTipo > 0)
        throw Recusa(QStringLiteral("Existe %1 Condições de Pagamento Inválida!").arg(semTipo),
                     QStringLiteral("Atenção!"));
    // Both directions are tested because the plan may fall short of the total or exceed it. The
    // comparison is strict: a gap of exactly 0.01 passes and 0.02 is refused.
    if (cabecalho.TOTAL - soma > kTolerancia || soma - cabecalho.TOTAL > kTolerancia)
        throw Recusa(QStringLiteral("Valor total das parcelas difere do total da Venda.!!"), QStringLiteral("Erro"),
                     true);
}

void Orcamento::gravar(db::Conexao& conexao) {
    // checked on a copy: a refused or failed save leaves the quote as the user left it
    Orcamento o = *this;
    // The order counts: conferir needs the total worked out from the current items, and it must
    // refuse before the posting starts.
    o.totalizar();
    o.numerar();
    o.conferir();
    const CabecalhoOrcamento& c = o.cabecalho;
    core::postar(conexao, [&] {
        // A new quote gets a bare row first, so that the one update below fills new and stored
        // quotes alike. GERA_NF is set only here; the update leaves it, CODNF and CODVENDA alone.
        if (o.novo) {
            db::Consulta h(conexao, QStringLiteral("insert into c000056 (CODIGO, GERA_NF) values (:c, 0)"));
            h.param(QStringLiteral("c"), c.CODIGO);
            h.executar();
        }
        // a quote that became a sale or an invoice meanwhile keeps what it was sold with
        db::Consulta h(conexao, QStringLiteral(
                                    "update c000056 set DATA = :DATA, CODCLIENTE = :CODCLIENTE, "
                                    "CODVENDEDOR = :CODVENDEDOR, SUBTOTAL = :SUBTOTAL, DESCONTO = :DESCONTO, "
                                    "ACRESCIMO = :ACRESCIMO, TOTAL = :TOTAL, OBS1 = :OBS1, OBS2 = :OBS2, "
                                    "OBS3 = :OBS3, OBS4 = :OBS4, CONDPAGTOCLIENTE = :CONDPAGTOCLIENTE "
                                    "where CODIGO = :CODIGO and coalesce(CODVENDA, '') = '' "
                                    "and coalesce(CODNF, '') = ''"));
        h.param(QStringLiteral("DATA"), c.DATA);
        h.param(QStringLiteral("CODCLIENTE"), c.CODCLIENTE);
        h.param(QStringLiteral("CODVENDEDOR"), c.CODVENDEDOR);
        h.param(QStringLiteral("SUBTOTAL"), c.SUBTOTAL);
        h.param(QStringLiteral("DESCONTO"), c.DESCONTO);
        h.param(QStringLiteral("ACRESCIMO"), c.ACRESCIMO);
        h.param(QStringLiteral("TOTAL"), c.TOTAL);
        for (int i = 0; i < 4; ++i)
            h.param(QStringLiteral("OBS%1").arg(i + 1), c.OBS[i]);
        h.param(QStringLiteral("CONDPAGTOCLIENTE"), c.CONDPAGTOCLIENTE);
        h.param(QStringLiteral("CODIGO"), c.CODIGO);
        // No row updated means the quote is gone or its CODVENDA or CODNF is now filled. The throw
        // comes before the deletes, so the stored items and plan are not touched.
        if (h.executar() == 0)
            recusarEstadoAtual(conexao, c.CODIGO, &conferirAlteracao);
        // Items and plan are replaced whole, which spares comparing them row by row. The table
        // name is put into the text because a bound parameter can only stand for a value.
        for (const char* tabela : {"c000057", "c000060"}) {
            db::Consulta d(conexao, QStringLiteral("delete from %1 where CODORCAMENTO = :c").arg(QLatin1String(tabela)));
            d.param(QStringLiteral("c"), c.CODIGO);
            d.executar();
        }
        db::Consulta i(conexao, QStringLiteral(
                                    "insert into c000057 (CODORCAMENTO, ITEM, CODPRODUTO, CODBARRA, PRODUTO, "
                                    "UNIDADE, NUMERACAO, QTDE, UNITARIO, DESCONTO, ACRESCIMO, TOTAL, CST, ALIQUOTA, "
                                    "SERIAL, CODGRADE, TIPO, TERMINAL, CODSUBGRUPO, PISCOFINS, LOTE) values (:a0, "
                                    ":a1, :a2, :a3, :a4, :a5, :a6, :a7, :a8, :a9, :a10, :a11, :a12, :a13, :a14, "
                                    ":a15, :a16, :a17, :a18, :a19, :a20)"));
        for (const ItemOrcamento& it : o.itens) {
            // The values are bound by position, so their order must match the column list of the
            // insert. An empty LOTE is written as null.
            const QVariant v[] = {c.CODIGO,      it.ITEM,      it.CODPRODUTO, it.CODBARRA,    it.PRODUTO,
                                  it.UNIDADE,    it.NUMERACAO, it.QTDE,       it.UNITARIO,    it.DESCONTO,
                                  it.ACRESCIMO,  it.TOTAL,     it.CST,        it.ALIQUOTA,    it.SERIAL,
                                  it.CODGRADE,   it.TIPO,      it.TERMINAL,   it.CODSUBGRUPO, it.PISCOFINS,
                                  it.LOTE.isEmpty() ? QVariant() : QVariant(it.LOTE)};
            // The 21 covers :a0 to :a20; a new column needs the insert text, the array and this
            // count changed together.
            for (int n = 0; n < 21; ++n)
                i.param(n, v[n]);
            i.executar();
        }
        db::Consulta p(conexao, QStringLiteral("insert into c000060 (CODORCAMENTO, PRESTACAO, VALOR, DOCUMENTO, "
                                               "TIPO, VENCIMENTO) values (:a0, :a1, :a2, :a3, :a4, :a5)"));
        int n = 0;
        for (const Parcela& pa : o.plano) {
            // The number comes from the row's position and not from pa.PRESTACAO, so a plan whose
            // rows were added or removed is stored as 1, 2, 3 without gaps.
            const QVariant v[] = {c.CODIGO, ++n, pa.VALOR, pa.DOCUMENTO, pa.TIPO, pa.VENCIMENTO};
            for (int k = 0; k < 6; ++k)
                p.param(k, v[k]);
            p.executar();
        }
    });
    // Reached only when the posting did not throw. From here the copy is brought in line with what
    // was stored, instalment numbers included, and then takes the place of this quote; until then
    // novo stays set, so a failed new quote is inserted on the next try.
    o.novo = false;
    for (std::size_t k = 0; k < o.plano.size(); ++k)
        o.plano[k].PRESTACAO = int(k) + 1;
    *this = std::move(o);
}

QStringList codigosDosOrcamentos(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO from c000056 order by CODIGO"));
    QStringList r;
    while (q.proxima())
        r << q.texto(QStringLiteral("CODIGO"));
    return r;
}

Moeda custoDoProduto(db::Conexao& conexao, const QString& codproduto) {
    db::Consulta q(conexao, QStringLiteral("select PRECOCUSTO from c000025 where CODIGO = :c"));
    q.param(QStringLiteral("c"), codproduto);
    return q.proxima() ? q.moeda(QStringLiteral("PRECOCUSTO")) : Moeda();
}

// Also passed by pointer to recusarEstadoAtual with only CODNF and CODVENDA filled, so it may test
// nothing else. The invoice is tested first: a quote with both gets the invoice's message.
void conferirAlteracao(const CabecalhoOrcamento& c) {
    const QString linha2 = QStringLiteral("\nPara Cancelar esta Venda somente em Notas de Venda!");
    if (!c.CODNF.trimmed().isEmpty())
        throw Recusa(QStringLiteral("Nota Fiscal já emitida, não é permitido Alterar!") + linha2,
                     QStringLiteral("Atenção!"));
    if (!c.CODVENDA.trimmed().isEmpty())
        throw Recusa(QStringLiteral("Já Foi Gerado Venda, não é permitido Alterar!") + linha2,
                     QStringLiteral("Atenção!"));
}

// Same order and same limit to the two fields as conferirAlteracao, since excluir hands it to
// recusarEstadoAtual too.
void conferirExclusao(const CabecalhoOrcamento& c) {
    if (!c.CODNF.trimmed().isEmpty())
        throw Recusa(QStringLiteral("Nota Fiscal já emitida, não é permitido excluir!\n"
                                    "Para Cancelar esta Venda somente em Notas de Venda!"),
                     QStringLiteral("Atenção!"));
    if (!c.CODVENDA.trimmed().isEmpty())
        throw Recusa(QStringLiteral("Já Foi Gerado Venda, não é permitido excluir!\n"
                                    "Para Cancelar esta Venda vá em Notas de Venda!"),
                     QStringLiteral("Atenção!"));
}

void excluir(db::Conexao& conexao, const CabecalhoOrcamento& c, const Autenticar& autenticar) {
    // Tests the header as the caller last read it, so that no release is asked for a quote already
    // known to be sold; the delete below tests the stored row again.
    conferirExclusao(c);
    // An empty function counts as a refusal, so a caller that supplies no way to ask cannot
    // delete.
    if (!autenticar || !autenticar(QStringLiteral("Excluir Orçamento"), 4))
        throw Recusa(QStringLiteral("Acesso não permitido!"), QStringLiteral("Erro!"), true);
    core::postar(conexao, [&] {
        for (const char* tabela : {"c000057", "c000060"}) {
            db::Consulta d(conexao, QStringLiteral("delete from %1 where CODORCAMENTO = :c").arg(QLatin1String(tabela)));
            d.param(QStringLiteral("c"), c.CODIGO);
            d.executar();
        }
        // sold or invoiced on another workstation since it was read: it stays
        db::Consulta d(conexao, QStringLiteral("delete from c000056 where CODIGO = :c and coalesce(CODVENDA, '') = '' "
                                               "and coalesce(CODNF, '') = ''"));
        d.param(QStringLiteral("c"), c.CODIGO);
        // Thrown inside the posting so that the deletions of items and plan made just above are
        // abandoned along with it.
        if (d.executar() == 0)
            recusarEstadoAtual(conexao, c.CODIGO, &conferirExclusao);
    });
}

std::vector<Parcela> planoDaCondicao(db::Conexao& conexao, const QString& condicao, const QDate& data,
                                     Moeda total) {
    const auto c = financeiro::lerCondicao(conexao, condicao);
    if (!c)
        throw Recusa(QStringLiteral("Condição de Pagamento não encontrada!"), QStringLiteral("Aviso"), true);
    if (c->linhas.empty())
        throw Recusa(QStringLiteral("Esta Condição de Pagamento não possue parcelas! "
                                    "Seu cadastro não foi feito corretamente!"),
                     QStringLiteral("Atenção"));
    std::vector<Parcela> plano;
    int n = 0;
    for (const financeiro::LinhaCondicao& l : c->linhas) {
        Parcela p;
        p.PRESTACAO = ++n;
        // The due date is at midnight, whatever the time of the quote; DIAS counts calendar days.
        p.VENCIMENTO = QDateTime(data.addDays(l.DIAS), QTime(0, 0));
        // Each share is taken from the full total, not from what earlier lines left. For a total
        // of 300.00, a line of 50% with JUROS 2 gives 150.00 + 3.00 = 153.00.
        p.VALOR = total * (l.PERCENTUAL / 100.0);
        if (l.JUROS > 0)
            p.VALOR += p.VALOR * (l.JUROS / 100.0);
        p.TIPO = l.TIPO;
        plano.push_back(p);
    }
    return plano;
}

void conferirUltimaParcela(const std::vector<Parcela>& plano, int indice) {
    // With three rows, index 2 is refused and 0 and 1 pass; an empty plan passes for any index.
    if (!plano.empty() && indice == int(plano.size()) - 1)
        throw Recusa(QStringLiteral("A Ultima parcela é gerada automaticamente!"), QStringLiteral("Atenção!"));
}

void editarParcela(std::vector<Parcela>& plano, int indice, Moeda total, const QStringList& formas) {
    if (indice < 0 || indice >= int(plano.size()))
        return;
    // The value typed is already in plano when this runs, so a refusal leaves it there and the
    // later rows as they were.
    if (!financeiro::formaValida(formas, plano[indice].TIPO))
        throw Recusa(QStringLiteral("Forma de Pagamento Inválida!"), QStringLiteral("Atenção!"));
    Moeda anteriores;
    for (int k = 0; k < indice; ++k)
        anteriores += plano[k].VALOR;
    const Moeda v = plano[indice].VALOR;
    // Equality is refused too, because it would leave nothing for the later rows: with a total of
    // 300.00, 100.00 before and 200.00 here, the rest would be 0.00.
    if (anteriores + v >= total)
        throw Recusa(QStringLiteral("A soma das parcelas anteriores + a parcela atual\n"
                                    "é maior que o total da venda, verifique.!\n"
                                    "Pois irá gerar parcela com valor 0.00"),
                     QStringLiteral("Atenção!"));
    // Zero on the last row, where there is nobody to share the rest and the division below would
    // have a zero divisor.
    const int depois = int(plano.size()) - indice - 1;
    if (depois == 0)
        return;
    // Earlier rows keep their values and the later ones share the rest equally: 120.00 in the
    // first of three rows, with a total of 300.00, gives (300.00 − 120.00) / 2 = 90.00 each.
    const Moeda cada = (total - anteriores - v) / depois;
    for (int k = indice + 1; k < int(plano.size()); ++k)
        plano[k].VALOR = cada;
}

ItemOrcamento linhaDoProduto(const produtos::ProdutoVenda& p, double qtde, Moeda unitario, Moeda desconto,
                             const Variante& variante, const QString& natoperacao, const QString& terminal,
                             const QString& codsubgrupo) {
    ItemOrcamento i;
    i.CODPRODUTO = p.codigo;
    i.CODBARRA = p.codbarra;
    i.PRODUTO = p.produto;
    // the quote prints NUMERACAO under "UN."; UNIDADE stays empty
    i.NUMERACAO = p.unidade;
    i.ALIQUOTA = p.aliquota;
    i.CST = p.cst;
    i.TERMINAL = terminal;
    // A serial number stands for a single unit, so the quantity passed in is ignored for it.
    i.QTDE = variante.tipo == Variante::Tipo::Serial ? 1.0 : qtde;
    i.UNITARIO = unitario;
    i.DESCONTO = desconto;
    // Uses the quantity stored in the line, not the argument: a serial item asked for with 3 at
    // 50.00 and a discount of 5.00 totals 45.00.
    i.TOTAL = unitario * i.QTDE - desconto;
    // The caller's subgroup wins; the product's own is the fallback.
    i.CODSUBGRUPO = codsubgrupo.isEmpty() ? p.codsubgrupo : codsubgrupo;
    i.PISCOFINS = p.piscofins == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("N");
    // A first choice that the tests below may replace, so their order decides: serial or grid over
    // the operation, and a negative quantity over both.
    i.TIPO = natoperacao == QLatin1String("venda") ? kItemVenda : kItemForaDeVenda;
    if (variante.tipo == Variante::Tipo::Serial) {
        i.SERIAL = variante.texto;
        i.CODGRADE = variante.codigo;
        i.TIPO = kItemSerial;
    } else if (variante.tipo == Variante::Tipo::Grade) {
        i.SERIAL = variante.texto;
        i.CODGRADE = variante.codigo;
        i.TIPO = kItemGrade;
    }
    // Last on purpose: a returned grid item ends as kItemDevolvido but keeps the SERIAL and
    // CODGRADE set above.
    if (i.QTDE < 0)
        i.TIPO = kItemDevolvido;
    return i;
}

std::optional<ClienteOrcamento> escolherCliente(db::Conexao& conexao, const QString& digitado, bool condicaoFixa) {
    // "42" is looked up as "000042".
    const QString codigo = core::zerarcodigo(digitado.trimmed(), 6);
    if (codigo == QLatin1String("000000"))
        return std::nullopt;
    db::Consulta q(conexao, QStringLiteral("select CODIGO, NOME, CODVENDEDOR, CONDPGTO from c000007 where CODIGO = :c"));
    q.param(QStringLiteral("c"), codigo);
    // The length is tested first, so a code longer than 6 is refused as unknown without running
    // the query.
    if (codigo.size() > 6 || !q.proxima())
        throw Recusa(QStringLiteral("Cliente não cadastrado!"), QStringLiteral("Aviso"));
    ClienteOrcamento c{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("NOME")),
                       q.texto(QStringLiteral("CODVENDEDOR")), q.texto(QStringLiteral("CONDPGTO"))};
    if (condicaoFixa && c.condpgto.trimmed().isEmpty())
        throw Recusa(QStringLiteral("As configurações do Sistema exigem\n"
                                    "que as condições de pagamento seja fixada, no entanto\n"
                                    "este cliente não possui nenhuma forma de pagamento definida.\n"
                                    "A operação será cancelada.!!"),
                     QStringLiteral("Erro"), true);
    return c;
}

std::optional<vendas::Vendedor> escolherVendedor(db::Conexao& conexao, const QString& digitado) {
    const QString codigo = core::zerarcodigo(digitado.trimmed(), 6);
    if (codigo == QLatin1String("000000"))
        return std::nullopt;
    auto v = vendas::lerVendedor(conexao, codigo);
    if (!v)
        throw Recusa(QStringLiteral("Registro não encontrado!!"), QStringLiteral("Erro"));
    return v;
}

bool estoqueLiberado(double estoque, bool estoqueNegativo, bool importando, const Autenticar& autenticar) {
    // The release is asked for only when none of these three lets the item through, so the
    // supervisor is not called needlessly. Without a function to ask, the answer is no.
    if (estoqueNegativo || importando || vendas::estoqueSuficiente(estoque))
        return true;
    return autenticar && autenticar(QStringLiteral("Venda Sem Estoque"), 4);
}

void conferirQuantidade(std::optional<double> qtde, double estoque, bool estoqueNegativo, bool importando) {
    // The empty case has to be tested before the value is read, here and in the stock test below.
    if (!qtde || *qtde == 0)
        throw Recusa(QStringLiteral("Favor informar uma quantidade válida!"), QStringLiteral("Atenção"));
    // A quantity equal to the stock passes, and so does a negative one, as on a returned item,
    // while the stock is not below it.
    if (!estoqueNegativo && !importando && *qtde > estoque)
        throw Recusa(QStringLiteral("Este produto não possue esta quantidade em estoque!"), QStringLiteral("Atenção"));
}

void conferirDesconto(double percentual, double descontoProduto, const Autenticar& autenticar) {
    // The release is requested only once descontoPedeLiberacao says the percentage needs one; a
    // missing function is treated like a refusal.
    if (produtos::descontoPedeLiberacao(percentual, descontoProduto) &&
        !(autenticar && autenticar(QStringLiteral("Desconto Item"), 4)))
        throw Recusa(QStringLiteral("Acesso não permitido!"), QStringLiteral("Erro!"), true);
}

}  // namespace orcamentos
