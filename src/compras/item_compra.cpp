/*
 * Looks up products, grids, serials and yield parts for a line of a purchase note, fills and
 * checks that line, and saves it with its effects on product, price and stock. Saving runs in two
 * phases: gravarItemCompra first checks the figures, works out the taxes and draws new codes
 * through econexao2, then does the table writes inside core::postar. Since the posting may run
 * more than once, the helpers take their code lists by value and compare against what is stored at
 * that moment. Refusals the user can act on leave as Recusa.
 */
#include "compras/item_compra.h"

#include "compras/calculo_item.h"
#include "core/codigos.h"
#include "core/conferencia_postagem.h"
#include "core/postagem.h"
#include "produtos/movimento_estoque.h"

#include <cmath>

namespace compras {

namespace {

const QString kProdutoNaoCadastrado = QStringLiteral("Produto não cadastrado!");
const QString kAviso = QStringLiteral("Aviso");

// Pads on the left to six digits, so "123" becomes "000123" and blank text becomes "000000", which
// buscarProduto takes as nothing typed. Text longer than six characters comes back at full length,
// since rightJustified does not cut by default.
QString seis(const QString& texto) { return texto.trimmed().rightJustified(6, QLatin1Char('0')); }

// Shared reader for the lookups by code and by barcode. The column name is placed into the SQL
// text itself, so it must be a literal from the code and not something typed; the value goes in as
// a parameter. When several products share a barcode, the order by makes the lowest CODIGO win on
// each call.
std::optional<ProdutoCompra> lerProdutoPor(db::Conexao& conexao, const char* coluna, const QString& valor) {
    db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO, PRODUTO, UNIDADE, CST, CLASSIFICACAO_FISCAL, "
                                           "CODMARCA, PISCOFINS, QTDE_EMBALAGEM, PRECOCUSTO, PRECOVENDA, USA_SERIAL, "
                                           "USA_GRADE, USA_RENTABILIDADE from c000025 where %1 = :V order by CODIGO")
                                .arg(QLatin1String(coluna)));
    q.param(QStringLiteral("V"), valor);
    if (!q.proxima())
        return std::nullopt;
    ProdutoCompra p;
    p.codigo = q.texto(QStringLiteral("CODIGO"));
    p.produto = q.texto(QStringLiteral("PRODUTO"));
    p.unidade = q.texto(QStringLiteral("UNIDADE"));
    p.cst = q.texto(QStringLiteral("CST"));
    p.classificacao_fiscal = q.texto(QStringLiteral("CLASSIFICACAO_FISCAL"));
    p.codmarca = q.texto(QStringLiteral("CODMARCA"));
    p.piscofins = q.texto(QStringLiteral("PISCOFINS"));
    p.qtde_embalagem = q.real(QStringLiteral("QTDE_EMBALAGEM"));
    p.precocusto = q.moeda(QStringLiteral("PRECOCUSTO"));
    p.precovenda = q.moeda(QStringLiteral("PRECOVENDA"));
    p.usa_serial = q.inteiro(QStringLiteral("USA_SERIAL")) == 1;
    p.usa_grade = q.inteiro(QStringLiteral("USA_GRADE")) == 1;
    p.usa_rentabilidade = q.inteiro(QStringLiteral("USA_RENTABILIDADE")) == 1;
    return p;
}

// Fields arrive as formatted text with a decimal comma, so a zero can look like "0,00", "0,000" or
// "0,000000". Other spellings, such as "0" or "0,0", count as filled.
bool vazioOuZero(const QString& s) {
    const QString t = s.trimmed();
    return t.isEmpty() || t == QLatin1String("0,00") || t == QLatin1String("0,000000") || t == QLatin1String("0,000");
}

// --- the writes of the posting ---

struct Codigos {
    QString lote;            // a new batch row
    QString preco;           // a new build-up row
    // Sized by a count made before the posting. remarcarGrupo takes from its own copy, so a
    // repeated run starts again with the full list.
    QStringList precosGrupo;  // build-up rows of the group's products that have none
    // One code for each yield part that names a product, plus one for the whole item.
    QStringList movimentos;
};

// The batch stock by the change only: what a stored item had recorded is taken
// back from its own batch and the new quantity added to the item's batch.
void escreverLote(db::Conexao& conexao, const std::optional<ItemEntrada>& antes, const ItemEntrada& i,
                  const QString& codigoNovo) {
    // Tries the update first and inserts just when no row matched and a code was supplied. With a
    // stored 10 and a new 12 in the same batch, the two calls add -10 and +12, a net change of 2;
    // if the batch was changed, the old one loses 10 and the new one gains 12.
    const auto somar = [&](const QString& produto, const QString& lote, double q, const QString& codigo) {
        // A zero change has nothing to update, but with a code in hand the call goes on, so a new
        // batch gets its row even at zero stock.
        if (q == 0 && codigo.isEmpty())
            return;
        // A null LOTE and an empty one are the same batch here. loteExiste compares in the same
        // way, and the two must stay alike or a batch would be judged missing and then found, or
        // the reverse.
        db::Consulta& u = conexao.preparada(QStringLiteral(
            "update c000131 set ESTOQUE = coalesce(ESTOQUE, 0) + :Q where CODPRODUTO = :P and coalesce(LOTE, '') = :L"));
        u.param(QStringLiteral("Q"), q).param(QStringLiteral("P"), produto).param(QStringLiteral("L"), lote);
        if (u.executar() > 0 || codigo.isEmpty())
            return;
        db::Consulta& n = conexao.preparada(
            QStringLiteral("insert into c000131 (CODIGO, CODPRODUTO, LOTE, ESTOQUE) values (:C, :P, :L, :Q)"));
        n.param(QStringLiteral("C"), codigo).param(QStringLiteral("P"), produto).param(QStringLiteral("L"), lote);
        n.param(QStringLiteral("Q"), q).executar();
    };
    // No code is passed for the old batch, so taking stock back can change a row but not create
    // one with a negative balance.
    if (antes && !antes->codproduto.isEmpty())
        somar(antes->codproduto, antes->lote_fabricacao, -antes->qtde, {});
    somar(i.codproduto, i.lote_fabricacao, i.qtde, codigoNovo);
}

// Decides before the posting whether escreverLote will need a code for a new row.
bool loteExiste(db::Conexao& conexao, const QString& produto, const QString& lote) {
    db::Consulta q(conexao, QStringLiteral("select first 1 1 from c000131 where CODPRODUTO = :P and "
                                           "coalesce(LOTE, '') = :L"));
    q.param(QStringLiteral("P"), produto).param(QStringLiteral("L"), lote);
    return q.proxima();
}

void escreverProduto(db::Conexao& conexao, const NotaEntrada& n, const GravacaoItem& g) {
    const ItemEntrada& i = g.item;
    // The cost column enters the statement just when alterarCusto is set, and the matching
    // parameter below hangs on the same condition. The two tests must change together, or the SQL
    // and its parameters no longer fit.
    QString sql = QStringLiteral("update c000025 set ");
    if (g.alterarCusto)
        sql += QStringLiteral("precocusto = :precocusto, ");
    sql += QStringLiteral("DATA_ULTIMACOMPRA = :DATA_ULTIMACOMPRA, notafiscal = :notafiscal, "
                          "CLASSIFICACAO_FISCAL = :CLASSIFICACAO_FISCAL, codfornecedor = :codfornecedor "
                          "where codigo = :codigo");
    db::Consulta q(conexao, sql);
    // The purchase price is for the purchase unit while the product keeps its cost per fraction: a
    // box at 60.00 with fracao 12 gives 5.00. A fracao of zero or less means no split, and guards
    // the division.
    if (g.alterarCusto)
        q.param(QStringLiteral("precocusto"), i.fracao > 0 ? i.unitario / i.fracao : i.unitario);
    // An invalid date is stored as null through an empty QVariant.
    q.param(QStringLiteral("DATA_ULTIMACOMPRA"),
            n.data_lancamento.isValid() ? QVariant(n.data_lancamento.startOfDay()) : QVariant());
    q.param(QStringLiteral("notafiscal"), n.numero);
    q.param(QStringLiteral("CLASSIFICACAO_FISCAL"), i.classificacao_fiscal);
    q.param(QStringLiteral("codfornecedor"), n.codfornecedor);
    q.param(QStringLiteral("codigo"), i.codproduto);
    q.executar();
}

// The build-up columns of the purchase that the product page does not edit.
void escreverEntradasPreco(db::Conexao& conexao, const PrecoCompra& p) {
    // A plain update by CODIGO that does nothing when the row is absent, so gravarItemCompra calls
    // it after escreverCalculoPreco has written the build-up.
    db::Consulta q(conexao, QStringLiteral("update c000026 set PIS_ENTRADA_P = :PP, PIS_ENTRADA = :PV, "
                                           "COFINS_ENTRADA_P = :CP, COFINS_ENTRADA = :CV, FRETE_IPI_OUTRAS = :F "
                                           "where CODIGO = :C"));
    q.param(QStringLiteral("PP"), p.pisEntradaP).param(QStringLiteral("PV"), p.pisEntrada);
    q.param(QStringLiteral("CP"), p.cofinsEntradaP).param(QStringLiteral("CV"), p.cofinsEntrada);
    q.param(QStringLiteral("F"), p.calculo.freteIpiOutras).param(QStringLiteral("C"), p.calculo.codigo);
    q.executar();
}

// Used both for the purchased product and for the members of its price group; the callers choose
// which cost goes in, custoCompra for the former and valorUltimaCompra for the latter.
void precoNoProduto(db::Conexao& conexao, const QString& codigo, const QDateTime& data, Moeda venda, Moeda custo) {
    db::Consulta& q = conexao.preparada(QStringLiteral(
        "update c000025 set DATA_REMARCACAO_VENDA = :DATA_REMARCACAO_VENDA, precovenda = :PRECOVENDA, "
        "precocusto = :precocusto where codigo = :codigo"));
    q.param(QStringLiteral("DATA_REMARCACAO_VENDA"), data.isValid() ? QVariant(data) : QVariant());
    q.param(QStringLiteral("PRECOVENDA"), venda).param(QStringLiteral("precocusto"), custo);
    q.param(QStringLiteral("codigo"), codigo).executar();
}

// Returns the complete list before the callers start their own statements for each product. An
// empty group gives an empty list, and the loops over it then do nothing.
QStringList produtosDoGrupo(db::Conexao& conexao, const QString& codmarca) {
    QStringList r;
    db::Consulta q(conexao, QStringLiteral("select codigo from c000025 where codmarca = :M order by codigo"));
    q.param(QStringLiteral("M"), codmarca);
    while (q.proxima())
        r << q.texto(QStringLiteral("codigo"));
    return r;
}

// Having no build-up is a normal answer, given as nullopt: gravarItemCompra counts those products
// to draw codes, and remarcarGrupo inserts for them instead of updating. If a product has several
// rows, the lowest CODIGO is used.
std::optional<QString> codigoPrecoDe(db::Conexao& conexao, const QString& codproduto) {
    db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO from c000026 where upper(CODPRODUTO) = upper(:P) "
                                           "order by CODIGO"));
    q.param(QStringLiteral("P"), codproduto);
    if (!q.proxima())
        return std::nullopt;
    return q.texto(QStringLiteral("CODIGO"));
}

// The group's products take the purchase's unit value as cost and the typed
// price, and a copy of the worksheet in their own build-up (without the entry
// PIS and COFINS).
void remarcarGrupo(db::Conexao& conexao, const PrecoCompra& p, QStringList codigosNovos) {
    const produtos::CalculoPreco& c = p.calculo;
    for (const QString& produto : produtosDoGrupo(conexao, p.grupoRemarcacao)) {
        precoNoProduto(conexao, produto, c.dataAlteracao, p.precoDigitado, c.valorUltimaCompra);
        // The copy keeps the figures of the purchased product and changes two keys, product and
        // code. Without the new code the write would land on the build-up it was copied from.
        produtos::CalculoPreco copia = c;
        copia.codproduto = produto;
        const std::optional<QString> existente = codigoPrecoDe(conexao, produto);
        // a product that joined the brand since the codes were drawn has none here
        if (!existente && codigosNovos.isEmpty())
            throw core::Erro(QStringLiteral("O grupo de remarcação mudou durante a gravação. Grave o item novamente."));
        // A product with a build-up keeps its code and is updated; one without takes the next
        // drawn code and is inserted. The check above must come first, because takeFirst needs a
        // non-empty list.
        copia.codigo = existente ? *existente : codigosNovos.takeFirst();
        produtos::escreverCalculoPreco(conexao, copia, !existente);
        db::Consulta& q =
            conexao.preparada(QStringLiteral("update c000025 set precocusto = :C, precovenda = :V where codigo = :P"));
        q.param(QStringLiteral("C"), c.valorUltimaCompra).param(QStringLiteral("V"), c.precoVenda);
        q.param(QStringLiteral("P"), produto).executar();
    }
}

void escreverGrade(db::Conexao& conexao, const NotaEntrada& n, const ItemEntrada& i,
                   const QList<LinhaGradeCompra>& linhas) {
    // what each row holds now, read inside the posting: the grid stock moves by the change only
    QHash<QString, double> gravadas;
    {
        // The block ends this read before the loop below writes to the same table.
        db::Consulta q(conexao, QStringLiteral("select CODIGO, QTDE from c000033 where CODITEM = :I"));
        q.param(QStringLiteral("I"), i.codlancamento);
        while (q.proxima())
            gravadas.insert(q.texto(QStringLiteral("CODIGO")), q.real(QStringLiteral("QTDE")));
    }
    for (const LinhaGradeCompra& l : linhas) {
        // Stays at zero for a row not yet stored, so its full quantity goes to the grid stock.
        double antes = 0;
        if (gravadas.contains(l.codigo)) {
            antes = gravadas.value(l.codigo);
            db::Consulta& u = conexao.preparada(QStringLiteral("update c000033 set QTDE = :Q where CODIGO = :C"));
            u.param(QStringLiteral("Q"), l.qtde).param(QStringLiteral("C"), l.codigo).executar();
        } else {
            db::Consulta& ins = conexao.preparada(
                QStringLiteral("insert into c000033 (CODIGO, CODPRODUTO, CODNOTA, CODITEM, CODGRADE, QTDE) values "
                               "(:C, :P, :N, :I, :G, :Q)"));
            ins.param(QStringLiteral("C"), l.codigo).param(QStringLiteral("P"), i.codproduto);
            // The grid rows are tied to the supplier code followed by the note code, and to the
            // item by codlancamento. The serials in escreverSeriais use the note code alone and
            // the item's codigo, so a query on one table cannot borrow the keys of the other.
            ins.param(QStringLiteral("N"), n.codfornecedor + n.codigo).param(QStringLiteral("I"), i.codlancamento);
            ins.param(QStringLiteral("G"), l.codgrade).param(QStringLiteral("Q"), l.qtde).executar();
        }
        // An unchanged row needs no stock movement. For a row stored with 5 and now holding 8, the
        // update below adds 3; going from 8 to 5 adds -3. This is what lets the same item be saved
        // again without counting its stock twice.
        if (l.qtde == antes)
            continue;
        db::Consulta& e = conexao.preparada(QStringLiteral(
            "update c000021 set ESTOQUE = coalesce(ESTOQUE, 0) + :D where CODIGO = :G and CODPRODUTO = :P"));
        e.param(QStringLiteral("D"), l.qtde - antes).param(QStringLiteral("G"), l.codgrade);
        e.param(QStringLiteral("P"), i.codproduto).executar();
    }
}

// Folds two facts into one number: 0 when no row with this code was found, otherwise the stored
// SITUACAO with null read as 1, in stock. The callers use 0 to tell a new serial from a stored
// one.
int situacaoSerial(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select coalesce(SITUACAO, 1) as S from c000022 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    return q.proxima() ? static_cast<int>(q.inteiro(QStringLiteral("S"))) : 0;
}

void escreverSeriais(db::Conexao& conexao, const NotaEntrada& n, const GravacaoItem& g) {
    const ItemEntrada& i = g.item;
    // Deletions come before the list is written, so a serial number removed from one row can be
    // entered on another in the same save without meeting the duplicate check.
    for (const QString& codigo : g.seriaisExcluidos) {
        const int s = situacaoSerial(conexao, codigo);
        // A code that is already gone (0) is accepted, so repeating a deletion does no harm.
        // Anything other than 1 has left the stock, and its row must stay.
        if (s != 0 && s != 1)
            throw Recusa(kSerialForaDoEstoque);
        db::Consulta& d = conexao.preparada(
            QStringLiteral("delete from c000022 where CODIGO = :C and coalesce(SITUACAO, 1) = 1"));
        d.param(QStringLiteral("C"), codigo).executar();
    }
    // A missing list means the serials were not edited, which differs from an empty list only in
    // intent: neither writes a row. The deletions above have been done by this point in both
    // cases.
    if (!g.seriais)
        return;
    for (const SerialCompra& s : *g.seriais) {
        // Without this skip, a sold serial shown in the list would reach the refusal further down
        // and block saving the whole item.
        if (s.situacao != 1)
            continue;  // sold or written off: the screen shows them and changes nothing
        // the same number twice in stock for one product is one unit typed twice
        db::Consulta r(conexao, QStringLiteral("select first 1 1 from c000022 where CODPRODUTO = :P and SERIAL = :S "
                                               "and coalesce(SITUACAO, 1) = 1 and CODIGO <> :C"));
        // The row's own code is left out of the search, so saving an unchanged serial does not
        // clash with itself. A number typed twice in one list is caught too: the first is written
        // by its turn of the loop, and the second then finds it under another code.
        r.param(QStringLiteral("P"), i.codproduto).param(QStringLiteral("S"), s.serial);
        r.param(QStringLiteral("C"), s.codigo);
        if (r.proxima())
            throw Recusa(textoSerialRepetido(s.serial));
        const int situacao = situacaoSerial(conexao, s.codigo);
        const bool novo = situacao == 0;
        // The row was in stock when the list was read but is no longer so in the table;
        // overwriting it would undo that change.
        if (situacao > 1)
            throw Recusa(kSerialEditadoVendido);
        // Insert and update use the same parameter names, so one set of bindings below serves
        // both. A parameter added to one statement must be added to the other.
        db::Consulta& q = conexao.preparada(
            novo ? QStringLiteral("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, ESTOQUE, SITUACAO, PRECOCUSTO, "
                                  "CODNOTA, CODITEM, NUMERONOTA, CODFORNECEDOR, DATACOMPRA) values (:C, :P, :S, :E, "
                                  "1, :U, :N, :I, :NN, :F, :D)")
                 : QStringLiteral("update c000022 set CODPRODUTO = :P, SERIAL = :S, ESTOQUE = :E, SITUACAO = 1, "
                                  "PRECOCUSTO = :U, CODNOTA = :N, CODITEM = :I, NUMERONOTA = :NN, CODFORNECEDOR = :F, "
                                  "DATACOMPRA = :D where CODIGO = :C and coalesce(SITUACAO, 1) = 1"));
        q.param(QStringLiteral("C"), s.codigo);
        q.param(QStringLiteral("P"), i.codproduto).param(QStringLiteral("S"), s.serial);
        // A serial stands for one unit, so a stock left at zero is written as 1.
        q.param(QStringLiteral("E"), s.estoque == 0 ? 1.0 : s.estoque).param(QStringLiteral("U"), i.unitario);
        q.param(QStringLiteral("N"), n.codigo).param(QStringLiteral("I"), i.codigo);
        q.param(QStringLiteral("NN"), n.numero).param(QStringLiteral("F"), n.codfornecedor);
        q.param(QStringLiteral("D"), n.data_lancamento.isValid() ? QVariant(n.data_lancamento.startOfDay()) : QVariant());
        // The update repeats the in-stock condition, so no row touched means the serial changed
        // state after situacaoSerial read it. The throw leaves the posting before the item itself
        // is written.
        if (q.executar() == 0)
            throw Recusa(kSerialEditadoVendido);
    }
}

// The yield batch: its number is the highest plus one, taken inside the
// posting (two desks processing at once meet on the batch's key and the
// posting's retry runs again with the next number).
QString escreverRentabilidade(db::Conexao& conexao, db::Conexao& econexao2, const NotaEntrada& n,
                              const ItemEntrada& i, const QList<ParteRentabilidade>& partes, QStringList codigos) {
    QString ultimo;
    {
        db::Consulta q(conexao, QStringLiteral("select max(LOTE) as L from c000093"));
        if (q.proxima())
            ultimo = q.texto(QStringLiteral("L"));
    }
    // An empty table leaves ultimo empty, which gives the first number.
    const QString lote = proximoLoteRentabilidade(ultimo);
    const QDateTime data = n.data_lancamento.startOfDay();
    // The batch opens with SITUACAO 1 and is moved to 2 by the last statement of this function,
    // after the movements have been recorded.
    db::Consulta b(conexao, QStringLiteral("insert into c000093 (LOTE, SITUACAO, CODPRODUTO, UNIDADE, NOTAFISCAL, "
                                           "DATA, QUANTIDADE, VALOR, OBSERVACAO) values (:L, 1, :P, :U, :N, :D, :Q, "
                                           ":V, '')"));
    b.param(QStringLiteral("L"), lote).param(QStringLiteral("P"), i.codproduto);
    b.param(QStringLiteral("U"), i.un_compra.left(2)).param(QStringLiteral("N"), n.numero.left(6));
    b.param(QStringLiteral("D"), data.isValid() ? QVariant(data) : QVariant());
    b.param(QStringLiteral("Q"), i.qtde).param(QStringLiteral("V"), i.total).executar();

    std::vector<produtos::Movimento> movimentos;
    // Collects a movement without writing it, so that all go to gravarMovimentos in one call. Each
    // call uses up one code from the list, and their number must match the count made in
    // gravarItemCompra.
    const auto movimento = [&](const QString& produto, double qtde, Moeda total, const QString& cliente, int tipo) {
        produtos::Movimento m;
        // codigos is this function's own copy; taking from it leaves the caller's list whole for
        // another run of the posting.
        m.codigo = codigos.takeFirst();
        m.loteFabricacao = lote;
        m.codnota = n.codigo;
        m.numeronota = n.numero;
        m.codproduto = produto;
        m.qtde = qtde;
        m.unitario = i.unitario;
        m.total = total;
        m.unidade = i.un_compra.left(3);
        m.codcliente = cliente;
        m.codvendedor = QStringLiteral("S/VEND");
        m.movimento = tipo;
        m.data = data;
        movimentos.push_back(m);
    };
    for (const ParteRentabilidade& p : partes) {
        db::Consulta& u = conexao.preparada(
            QStringLiteral("update c000078 set RENDIMENTO = :R, QUANTIDADE = :Q, VALOR = :V where CODIGO = :C"));
        u.param(QStringLiteral("R"), p.rendimento).param(QStringLiteral("Q"), p.quantidade);
        u.param(QStringLiteral("V"), p.valor).param(QStringLiteral("C"), p.codigo).executar();
        // A part under "000000" has its yield figures saved but moves no stock. gravarItemCompra
        // leaves such parts out when it counts codes, so both tests must stay the same.
        if (p.codproduto != QLatin1String("000000"))
            movimento(p.codproduto, p.quantidade, p.valor, n.codfornecedor, 16);
    }
    // the whole leaves in the units it was bought in
    movimento(i.codproduto, i.qtde, i.total, QStringLiteral("000000"), 15);
    produtos::gravarMovimentos(conexao, econexao2, std::move(movimentos));
    db::Consulta s(conexao, QStringLiteral("update c000093 set SITUACAO = 2 where LOTE = :L"));
    s.param(QStringLiteral("L"), lote).executar();
    return lote;
}

// The entry percentages of the product's build-up, for the item's credits.
struct Entradas {
    // Percentages, not fractions: 18 means 18%. The zeros are what a product without a build-up
    // gets, and they make its credits zero.
    double icms = 0, pis = 0, cofins = 0;
};
Entradas entradasDoPreco(db::Conexao& conexao, const GravacaoItem& g) {
    // A build-up saved together with the item has not reached the table yet at this point, so its
    // values come from memory; the stored row would still give the old percentages.
    if (g.preco)
        return {g.preco->calculo.icmsEntradaP, g.preco->pisEntradaP, g.preco->cofinsEntradaP};
    db::Consulta q(conexao, QStringLiteral("select first 1 ICMS_ENTRADA_P, PIS_ENTRADA_P, COFINS_ENTRADA_P from "
                                           "c000026 where CODPRODUTO = :P order by CODIGO"));
    q.param(QStringLiteral("P"), g.item.codproduto);
    if (!q.proxima())
        return {};
    return {q.real(QStringLiteral("ICMS_ENTRADA_P")), q.real(QStringLiteral("PIS_ENTRADA_P")),
            q.real(QStringLiteral("COFINS_ENTRADA_P"))};
}

}  // namespace

std::optional<ProdutoCompra> lerProdutoCompra(db::Conexao& conexao, const QString& codigo) {
    return lerProdutoPor(conexao, "CODIGO", codigo);
}

// The barcode is tried with the text as typed, and just after that is the text padded and read as
// a product code. Thus "123" first looks for barcode "123" and then for code "000123". Blank or
// all-zero input that matches no barcode returns an empty result rather than a refusal; an unknown
// code throws.
BuscaProduto buscarProduto(db::Conexao& conexao, const QString& digitado) {
    const QString t = digitado.trimmed();
    if (!t.isEmpty())
        if (auto p = lerProdutoPor(conexao, "CODBARRA", t))
            return {p};
    const QString codigo = seis(t);
    if (codigo == QLatin1String("000000"))
        return {};
    if (auto p = lerProdutoCompra(conexao, codigo))
        return {p};
    throw Recusa(kProdutoNaoCadastrado, QStringLiteral("CODPRODUTO"), kAviso);
}

ProdutoCompra produtoDaReferencia(db::Conexao& conexao, const QString& codfornecedor, const QString& referencia) {
    db::Consulta q(conexao, QStringLiteral("select first 1 CODPRODUTO from FORNECEDOR_CODIGO where CODIGO = :C and "
                                           "CODFORNECEDOR = :F"));
    q.param(QStringLiteral("C"), referencia.trimmed()).param(QStringLiteral("F"), codfornecedor);
    std::optional<ProdutoCompra> p;
    // A reference that is on file but points to a product no longer found ends in the same refusal
    // as an unknown reference.
    if (q.proxima())
        p = lerProdutoCompra(conexao, q.texto(QStringLiteral("CODPRODUTO")));
    if (!p)
        throw Recusa(QStringLiteral("Referência não Encontrado Para esse Produto!"), QStringLiteral("CODPRODUTO"),
                     kAviso);
    return *p;
}

// A blank reference is not new, which keeps empty rows out of the supplier's table.
// gravarItemCompra asks inside the posting, so a pair already stored is not inserted again.
bool referenciaNova(db::Conexao& conexao, const QString& codfornecedor, const QString& referencia) {
    if (referencia.trimmed().isEmpty())
        return false;
    db::Consulta q(conexao,
                   QStringLiteral("select first 1 1 from FORNECEDOR_CODIGO where CODIGO = :C and CODFORNECEDOR = :F"));
    q.param(QStringLiteral("C"), referencia.trimmed()).param(QStringLiteral("F"), codfornecedor);
    return !q.proxima();
}

std::optional<QString> descricaoCst(db::Conexao& conexao, const QString& cst) {
    db::Consulta q(conexao, QStringLiteral("select SITUACAO from c000083 where CODIGO = :C"));
    q.param(QStringLiteral("C"), cst.trimmed());
    if (!q.proxima())
        return std::nullopt;
    return q.texto(QStringLiteral("SITUACAO"));
}

void preencherComProduto(ItemEntrada& i, const ProdutoCompra& p, bool incluindo) {
    i.produto = p.produto;
    // On an item being edited just the description is refreshed; unit, fraction and tax data stay
    // as saved.
    if (!incluindo)
        return;
    i.codproduto = p.codigo;
    i.un_compra = p.unidade;
    // Without a package size the item is bought and stocked in the same unit, so fracao becomes 1
    // and the quantity starts at 1. With one, say 12, that figure becomes fracao.
    if (p.qtde_embalagem <= 0) {
        i.fracao = 1;
        i.un_fracao = p.unidade;
        i.cst = p.cst;
        i.classificacao_fiscal = p.classificacao_fiscal;
        i.qtde = 1;
    } else {
        i.fracao = p.qtde_embalagem;
    }
}

// Gives the column names of the fields still to be filled, in a fixed order; an empty list means
// the item may be saved. A code of "000000" counts as not filled, like a blank.
QStringList camposObrigatoriosVazios(const ItemEntrada& i) {
    QStringList r;
    const auto texto = [&](const char* coluna, const QString& v) {
        if (vazioOuZero(v) || v.trimmed() == QLatin1String("000000"))
            r << QLatin1String(coluna);
    };
    texto("CODPRODUTO", i.codproduto);
    texto("UN_COMPRA", i.un_compra);
    texto("CST", i.cst);
    texto("CFOP", i.cfop);
    if (i.qtde == 0)
        r << QStringLiteral("QTDE");
    if (i.subtotal.ehZero())
        r << QStringLiteral("SUBTOTAL");
    if (i.unitario.ehZero())
        r << QStringLiteral("UNITARIO");
    if (i.total.ehZero())
        r << QStringLiteral("TOTAL");
    return r;
}

QList<LinhaGradeCompra> lerGradeCompra(db::Conexao& conexao, const QString& codproduto, const QString& codlancamento) {
    // Maps each grid code to its size label, because the rows saved with the item hold the code
    // alone.
    QHash<QString, QString> numeracao;
    QList<LinhaGradeCompra> produto;
    {
        db::Consulta q(conexao, QStringLiteral("select CODIGO, NUMERACAO from c000021 where CODPRODUTO = :P "
                                               "order by CODIGO"));
        q.param(QStringLiteral("P"), codproduto);
        while (q.proxima()) {
            LinhaGradeCompra l;
            l.codgrade = q.texto(QStringLiteral("CODIGO"));
            l.numeracao = q.texto(QStringLiteral("NUMERACAO"));
            numeracao.insert(l.codgrade, l.numeracao);
            produto << l;
        }
    }
    QList<LinhaGradeCompra> item;
    db::Consulta q(conexao, QStringLiteral("select CODIGO, CODGRADE, QTDE from c000033 where CODITEM = :I "
                                           "order by CODIGO"));
    q.param(QStringLiteral("I"), codlancamento);
    while (q.proxima()) {
        LinhaGradeCompra l;
        l.codigo = q.texto(QStringLiteral("CODIGO"));
        l.codgrade = q.texto(QStringLiteral("CODGRADE"));
        l.numeracao = numeracao.value(l.codgrade);
        l.qtde = q.real(QStringLiteral("QTDE"));
        item << l;
    }
    // Rows saved with the item win. Otherwise the product's own grid is offered; its rows carry no
    // codigo, and that is how gravarItemCompra recognises them as new.
    return item.isEmpty() ? produto : item;
}

// Converts purchase units to stock units: 3 boxes with fracao 12 make 36. A fracao of zero or less
// leaves the quantity as it is.
double quantidadeEstoque(const ItemEntrada& i) { return i.fracao > 0 ? i.qtde * i.fracao : i.qtde; }

bool gradeConfere(const QList<LinhaGradeCompra>& linhas, double total) {
    double soma = 0;
    for (const LinhaGradeCompra& l : linhas)
        soma += l.qtde;
    // A sum of zero passes, so a grid left blank does not block the item. The small tolerance
    // absorbs rounding in sums of fractions such as 0.1 + 0.2.
    return soma == 0 || std::abs(soma - total) < 1e-9;
}

QList<SerialCompra> lerSeriaisCompra(db::Conexao& conexao, const QString& codigoItem) {
    QList<SerialCompra> r;
    db::Consulta q(conexao, QStringLiteral("select CODIGO, SERIAL, ESTOQUE, coalesce(SITUACAO, 1) as SITUACAO from "
                                           "c000022 where CODITEM = :I order by CODIGO"));
    q.param(QStringLiteral("I"), codigoItem);
    while (q.proxima())
        r << SerialCompra{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("SERIAL")),
                          q.real(QStringLiteral("ESTOQUE")), static_cast<int>(q.inteiro(QStringLiteral("SITUACAO")))};
    return r;
}

QString textoSerialRepetido(const QString& serial) {
    return QStringLiteral("O serial %1 já está no estoque deste produto! Verifique.").arg(serial);
}

bool seriaisConferem(const QList<SerialCompra>& seriais, double qtde) {
    // An empty list passes, as with a blank grid. Otherwise the number of serials must equal the
    // quantity, whatever the state of each serial.
    return seriais.isEmpty() || std::abs(seriais.size() - qtde) < 1e-9;
}

QList<ParteRentabilidade> abrirRentabilidade(db::Conexao& conexao, const ItemEntrada& i) {
    QList<ParteRentabilidade> r;
    db::Consulta q(conexao, QStringLiteral("select CODIGO, CODPRODUTO, PRODUTO, RENDIMENTO from c000078 where "
                                           "RENTABILIDADE = :P order by PRODUTO"));
    q.param(QStringLiteral("P"), i.codproduto);
    while (q.proxima()) {
        ParteRentabilidade p;
        p.codigo = q.texto(QStringLiteral("CODIGO"));
        p.codproduto = q.texto(QStringLiteral("CODPRODUTO"));
        p.produto = q.texto(QStringLiteral("PRODUTO"));
        p.rendimento = q.real(QStringLiteral("RENDIMENTO"));
        // The yield is a percentage of the purchased quantity: 50 units at 30 give 15, and at a
        // unit price of 10.00 the part is worth 150.00.
        p.quantidade = i.qtde * p.rendimento / 100;
        p.valor = i.unitario * p.quantidade;
        r << p;
    }
    return r;
}

void alterarQuantidadeParte(ParteRentabilidade& p, double quantidade, double q) {
    p.quantidade = quantidade;
    // Works the percentage back from the typed quantity: 15 out of 50 gives 30. With a total of
    // zero the old percentage is kept, which avoids a division by zero. valor is not touched here.
    if (q != 0)
        p.rendimento = quantidade * 100 / q;
}

double diferencaRateio(const QList<ParteRentabilidade>& partes, double q) {
    double soma = 0;
    for (const ParteRentabilidade& p : partes)
        soma += p.quantidade;
    // Positive means quantity still to be shared out, negative means the parts exceed the item,
    // and zero means they match.
    return q - soma;
}

QString proximoLoteRentabilidade(const QString& ultimo) {
    const qlonglong n = ultimo.trimmed().isEmpty() ? 0 : ultimo.trimmed().toLongLong();
    // Ten digits with leading zeros: "0000000041" gives "0000000042", and empty text gives
    // "0000000001". The fixed width makes text order agree with number order, which taking the
    // highest LOTE as text relies on.
    return QStringLiteral("%1").arg(n + 1, 10, 10, QLatin1Char('0'));
}

// g is changed as well as read: the taxes, the codes drawn and the yield batch number go back to
// the caller. An exception can therefore leave some of these already filled in.
void gravarItemCompra(db::Conexao& conexao, db::Conexao& econexao2, const NotaEntrada& n, GravacaoItem& g) {
    ItemEntrada& i = g.item;
    if (!camposObrigatoriosVazios(i).isEmpty())
        throw Recusa(kCamposEmVermelho);
    if (i.total.ehZero())
        throw Recusa(kTotalNaoInformado, QStringLiteral("UNITARIO"));
    // figures the stock and the columns keep, before the books are worked out of them
    try {
        const QString onde = QStringLiteral("do produto %1").arg(i.codproduto);
        // Checks the quantity in stock units, by the same rule as quantidadeEstoque, since a
        // modest number of boxes can become a large number of units.
        core::conferirQuantidade(i.fracao > 0 ? i.qtde * i.fracao : i.qtde, onde);
        core::conferirValores({{QStringLiteral("unitário ") + onde, i.unitario},
                               {QStringLiteral("subtotal ") + onde, i.subtotal},
                               {QStringLiteral("desconto ") + onde, i.desconto},
                               {QStringLiteral("total ") + onde, i.total}});
    } catch (const core::RecusaPostagem& e) {
        // Turned into Recusa so callers have one kind of refusal to handle; the focus goes to QTDE
        // whichever figure failed.
        throw Recusa(e.texto(), QStringLiteral("QTDE"));
    }

    calcularLivrosFiscais(i);
    // A code already present is kept, so trying again after a failed save does not draw another.
    if (g.preco && g.preco->novo && g.preco->calculo.codigo.isEmpty()) {
        g.preco->calculo.codigo = core::codifica(econexao2, QStringLiteral("000026"));
        g.preco->calculo.codproduto = i.codproduto;
    }
    const Entradas e = entradasDoPreco(conexao, g);
    // The stored percentages are divided by 100 here: a total of 200.00 with 18 gives a credit of
    // 36.00. These lines follow calcularLivrosFiscais, so they replace whatever it left in the
    // three fields.
    i.credito_icms = i.total * (e.icms / 100);
    i.pis = i.total * (e.pis / 100);
    i.cofins = i.total * (e.cofins / 100);

    // every code the posting needs, drawn before it (the posting may run twice)
    Codigos c;
    // c.lote stays empty when the batch exists, and that is the sign for escreverLote to update
    // without inserting.
    if (!loteExiste(conexao, i.codproduto, i.lote_fabricacao))
        c.lote = core::codifica(econexao2, QStringLiteral("000131"));
    if (g.preco && !g.preco->grupoRemarcacao.isEmpty()) {
        // Counts the group's products without a build-up, so the block holds one code for each.
        // The group is read again in the posting, where remarcarGrupo stops if the codes run out.
        int semPreco = 0;
        for (const QString& p : produtosDoGrupo(conexao, g.preco->grupoRemarcacao))
            if (!codigoPrecoDe(conexao, p))
                ++semPreco;
        c.precosGrupo = core::codificaBloco(econexao2, QStringLiteral("000026"), semPreco);
    }
    // new grid and serial rows keep the code drawn here, so a second save
    // of the item finds them instead of writing them again
    if (g.grade) {
        int novas = 0;
        // The comparison adds 1 for each row without a code, so the block matches the number of
        // takeFirst calls below exactly.
        for (const LinhaGradeCompra& l : *g.grade)
            novas += l.codigo.isEmpty();
        QStringList codigos = core::codificaBloco(econexao2, QStringLiteral("000033"), novas);
        for (LinhaGradeCompra& l : *g.grade)
            if (l.codigo.isEmpty())
                l.codigo = codigos.takeFirst();
    }
    if (g.seriais) {
        int novos = 0;
        for (const SerialCompra& s : *g.seriais)
            novos += s.codigo.isEmpty();
        QStringList codigos = core::codificaBloco(econexao2, QStringLiteral("000022"), novos);
        for (SerialCompra& s : *g.seriais)
            if (s.codigo.isEmpty())
                s.codigo = codigos.takeFirst();
    }
    if (g.rentabilidade) {
        // Starts at 1 for the movement of the whole item. Two parts with products and one under
        // "000000" make 3 codes.
        int partes = 1;
        for (const ParteRentabilidade& p : *g.rentabilidade)
            partes += p.codproduto != QLatin1String("000000");
        c.movimentos = core::codificaBloco(econexao2, QStringLiteral("000032"), partes);
    }

    // Kept outside the lambda so the number survives it; a repeated run overwrites it with its own
    // batch.
    QString lote;
    core::postar(conexao, [&] {
        // Read before the item row is overwritten, because the old quantity and batch are needed
        // to take back their stock. Reading inside the posting makes each run start from what is
        // stored then.
        const std::optional<ItemEntrada> antes = lerItem(conexao, i.codigo);
        escreverLote(conexao, antes, i, c.lote);
        // Comes before the price build-up on purpose of order: both may set the product's cost,
        // and when atualizarProduto is set the one from precoNoProduto must be the last.
        escreverProduto(conexao, n, g);
        if (g.preco) {
            const PrecoCompra& p = *g.preco;
            produtos::escreverCalculoPreco(conexao, p.calculo, p.novo);
            escreverEntradasPreco(conexao, p);
            if (p.atualizarProduto)
                precoNoProduto(conexao, i.codproduto, p.calculo.dataAlteracao, p.precoDigitado, p.calculo.custoCompra);
            if (!p.grupoRemarcacao.isEmpty())
                remarcarGrupo(conexao, p, c.precosGrupo);
        }
        if (g.grade)
            escreverGrade(conexao, n, i, *g.grade);
        // Called without a test on the list, since deletions have to be applied even when no
        // serial list was given.
        escreverSeriais(conexao, n, g);
        // The stored row, not a flag from the caller, decides between update and insert, so saving
        // an item that is already there updates it.
        if (antes)
            atualizarItem(conexao, i);
        else
            inserirItem(conexao, i);
        if (g.rentabilidade)
            lote = escreverRentabilidade(conexao, econexao2, n, i, *g.rentabilidade, c.movimentos);
        if (g.gravarReferencia && referenciaNova(conexao, n.codfornecedor, g.referenciaFornecedor)) {
            db::Consulta r(conexao, QStringLiteral("insert into FORNECEDOR_CODIGO (CODFORNECEDOR, CODIGO, CODPRODUTO, "
                                                   "PRECO) values (:F, :C, :P, :U)"));
            r.param(QStringLiteral("F"), n.codfornecedor).param(QStringLiteral("C"), g.referenciaFornecedor.trimmed());
            r.param(QStringLiteral("P"), i.codproduto).param(QStringLiteral("U"), i.unitario).executar();
        }
    });
    // Reached just when the posting has returned normally, so a failed one leaves the previous
    // number in g. Without yield parts the text is empty.
    g.loteRentabilidade = lote;
}

}  // namespace compras
