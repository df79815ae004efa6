/*
 * Maintains what a finished product is made of and works out its unit cost. The caller first
 * identifies the product, then writes raw-material lines and expense lines, each in its own
 * posting. Checks run before the posting opens, so a refusal writes nothing. The derived amounts
 * all come from escreverTotais, which runs inside the posting of gravarLinhaFormacao,
 * escolherDespesa or totalizarCustos. Nothing is kept in memory between calls: the tables hold the
 * state, and a change that does not run the totals leaves the stored VALOR and PRECOCUSTO as they
 * were.
 */
#include "produtos/industrializacao.h"

#include "core/codigos.h"
#include "core/postagem.h"
#include "db/erro.h"
#include "platform/mascara.h"

#include <cmath>

namespace produtos {

namespace {

const QString kRendimentos = QStringLiteral("Rendimentos!");

// The raw-material list: the kinds are written in the code, never typed.
const QString kSqlMateriaPrima = QStringLiteral(
    "select p.CODIGO, p.PRODUTO, p.UNIDADE, p.CLASSIFICACAO_FISCAL, p.CST, p.ALIQUOTA, p.IPI, p.ESTOQUE, "
    "p.PRECOCUSTO from c000025 p join c000100 s on s.CODPRODUTO = p.CODIGO "
    "where p.TIPO in ('01 - Materia-Prima', 'Materia-Prima')");

// c000079 has one row per raw material, so the grouping folds a product's rows into one. There is
// no order by here, because produtosAcabados appends its own and listaProdutoIndustria wraps the
// text as a subquery.
const QString kSqlAcabados = QStringLiteral(
    "select CODIGO, PRODUTO, UNIDADE_PRODUTO, PRECOCUSTO from c000079 "
    "group by CODIGO, PRODUTO, UNIDADE_PRODUTO, PRECOCUSTO");

// Keeps a cost that was never totalised (null) apart from a cost of zero.
std::optional<core::Moeda> moedaOuNada(const db::Consulta& q, const QString& coluna) {
    if (q.ehNulo(coluna))
        return std::nullopt;
    return q.moeda(coluna);
}

// Reads the columns by the names kSqlMateriaPrima selects, for both the full list and the single
// lookup. A column renamed there must be renamed here.
MateriaPrima lerMateriaPrima(const db::Consulta& q) {
    MateriaPrima m;
    m.codigo = q.texto(QStringLiteral("CODIGO"));
    m.produto = q.texto(QStringLiteral("PRODUTO"));
    m.unidade = q.texto(QStringLiteral("UNIDADE"));
    m.classificacaoFiscal = q.texto(QStringLiteral("CLASSIFICACAO_FISCAL"));
    m.cst = q.texto(QStringLiteral("CST"));
    m.aliquota = q.real(QStringLiteral("ALIQUOTA"));
    m.ipi = q.real(QStringLiteral("IPI"));
    m.estoque = q.real(QStringLiteral("ESTOQUE"));
    m.precocusto = q.moeda(QStringLiteral("PRECOCUSTO"));
    return m;
}

// When several products share the value, the lowest code wins. A raw material throws instead of
// returning nullopt, so the caller cannot mistake it for "not found" and go on to another lookup.
std::optional<ProdutoFormacao> produtoPor(db::Conexao& conexao, const QString& coluna, const QString& valor) {
    // `coluna` is one of two names written below, never typed
    db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO, PRODUTO, UNIDADE, TIPO from c000025 where ") +
                                coluna + QStringLiteral(" = :V order by CODIGO"));
    q.param(QStringLiteral("V"), valor);
    if (!q.proxima())
        return std::nullopt;
    if (ehMateriaPrima(q.texto(QStringLiteral("TIPO"))))
        throw RecusaProducao(kRendimentos, QStringLiteral("Produto Inválido (Matéria-Prima), Verifique!"));
    return ProdutoFormacao{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("PRODUTO")),
                           q.texto(QStringLiteral("UNIDADE"))};
}

// gravarLinhaFormacao uses this to keep a raw material from appearing twice in one product, which
// matters because updates and deletes find a line by this pair of codes.
bool temLinha(db::Conexao& conexao, const QString& codigo, const QString& codproduto) {
    db::Consulta q(conexao, QStringLiteral("select 1 from c000079 where CODIGO = :C and CODPRODUTO = :P"));
    q.param(QStringLiteral("C"), codigo).param(QStringLiteral("P"), codproduto);
    return q.proxima();
}

// Steps 1 to 3 of the totalisation inside the caller's posting.
TotaisProducao escreverTotais(db::Conexao& conexao, const QString& codigo, bool gravarCusto) {
    TotaisProducao t;
    {
        // The raw-material sum must be complete before any expense is worked out, since each
        // expense is a percentage of it. Rows with a null CUSTO add nothing.
        db::Consulta q(conexao, QStringLiteral("select CUSTO from c000079 where CODIGO = :C"));
        q.param(QStringLiteral("C"), codigo);
        while (q.proxima())
            if (!q.ehNulo(QStringLiteral("CUSTO")))
                t.materiaPrima += q.moeda(QStringLiteral("CUSTO"));
    }
    // The values are gathered first and written after the query closes, so c000091 is not updated
    // while it is being read. With lines costing 10 and 30, the sum is 40 and an expense of 5
    // percent becomes 40 × 5 / 100 = 2.
    QList<QPair<QString, core::Moeda>> valores;
    {
        db::Consulta q(conexao, QStringLiteral("select CODDESPESA, PERCENTUAL from c000091 where CODIGO = :C"));
        q.param(QStringLiteral("C"), codigo);
        while (q.proxima())
            valores.append({q.texto(QStringLiteral("CODDESPESA")),
                            t.materiaPrima * q.real(QStringLiteral("PERCENTUAL")) / 100.0});
    }
    for (const auto& [coddespesa, valor] : valores) {
        db::Consulta u(conexao, QStringLiteral("update c000091 set VALOR = :V where CODIGO = :C and CODDESPESA = :D"));
        u.param(QStringLiteral("V"), valor).param(QStringLiteral("C"), codigo).param(QStringLiteral("D"), coddespesa);
        u.executar();
        // Summed from the values just computed, so the rows need not be read back.
        t.despesas += valor;
    }
    const core::Moeda custo = t.materiaPrima + t.despesas;
    // In the example above, 40 + 2 puts 42 on every row of the product. When the sum is not above
    // zero, or the caller asks for no cost, PRECOCUSTO keeps its previous content, although the
    // expense values have already been written.
    if (gravarCusto && custo > core::Moeda()) {
        db::Consulta u(conexao, QStringLiteral("update c000079 set PRECOCUSTO = :V where CODIGO = :C"));
        u.param(QStringLiteral("V"), custo).param(QStringLiteral("C"), codigo);
        u.executar();
    }
    return t;
}

}  // namespace

// The same two texts are written into kSqlMateriaPrima. A kind added in one place only would make
// the refusals and the raw-material list disagree.
QStringList tiposMateriaPrima() { return {QStringLiteral("01 - Materia-Prima"), QStringLiteral("Materia-Prima")}; }

// Surrounding spaces are ignored, but case and accents must match exactly.
bool ehMateriaPrima(const QString& tipo) { return tiposMateriaPrima().contains(tipo.trimmed()); }

QList<ProdutoAcabado> produtosAcabados(db::Conexao& conexao) {
    QList<ProdutoAcabado> r;
    // A product whose rows disagree on the cost appears more than once; the nulls last puts its
    // costed entry ahead of the one without a cost.
    db::Consulta q(conexao, kSqlAcabados + QStringLiteral(" order by PRODUTO, CODIGO, PRECOCUSTO nulls last"));
    while (q.proxima())
        r.append({q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("PRODUTO")),
                  q.texto(QStringLiteral("UNIDADE_PRODUTO")), moedaOuNada(q, QStringLiteral("PRECOCUSTO"))});
    return r;
}

const core::DefinicaoLista& listaProdutoIndustria() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The parentheses and the alias let the lookup select from the grouped query as
    // if it were a table.
    static const core::DefinicaoLista d{
        .lista = {QStringLiteral("(") + kSqlAcabados + QStringLiteral(") f"),
                  {{QStringLiteral("CODIGO"), QStringLiteral("CÓDIGO"), {}},
                   {QStringLiteral("PRODUTO"), QStringLiteral("PRODUTO"), {}},
                   {QStringLiteral("UNIDADE_PRODUTO"), QStringLiteral("UN"), {}},
                   {QStringLiteral("PRECOCUSTO"), QStringLiteral("CUSTO"), {}}}},
        .chave = QStringLiteral("PRODUTO"),
        .ordem = QStringLiteral("PRODUTO, CODIGO")};
    return d;
}

QList<MateriaPrima> materiasPrimas(db::Conexao& conexao) {
    QList<MateriaPrima> r;
    db::Consulta q(conexao, kSqlMateriaPrima + QStringLiteral(" order by p.PRODUTO, p.CODIGO"));
    while (q.proxima())
        r.append(lerMateriaPrima(q));
    return r;
}

std::optional<MateriaPrima> materiaPrima(db::Conexao& conexao, const QString& codigo) {
    // A typed "45" is looked up as "000045". A text still longer than 6 after this cannot be a
    // code and returns without a query.
    const QString c = core::zerarcodigo(codigo.trimmed(), 6);
    if (c.size() > 6)
        return std::nullopt;
    // The condition is appended with "and" because the shared text already ends in a where clause;
    // adding a group or an order to that text would break this.
    db::Consulta q(conexao, kSqlMateriaPrima + QStringLiteral(" and p.CODIGO = :C"));
    q.param(QStringLiteral("C"), c);
    if (!q.proxima())
        return std::nullopt;
    return lerMateriaPrima(q);
}

const core::DefinicaoLista& listaMateriaPrima() {
    // Wrapped like the finished-product list. The alias `p` exists only inside the parentheses, so
    // `ordem` uses bare column names, unlike the order by in materiasPrimas.
    static const core::DefinicaoLista d{
        .lista = {QStringLiteral("(") + kSqlMateriaPrima + QStringLiteral(") m"),
                  {{QStringLiteral("CODIGO"), QStringLiteral("CÓDIGO"), {}},
                   {QStringLiteral("PRODUTO"), QStringLiteral("PRODUTO"), {}},
                   {QStringLiteral("UNIDADE"), QStringLiteral("UN"), {}},
                   {QStringLiteral("ESTOQUE"), QStringLiteral("ESTOQUE"), {}},
                   {QStringLiteral("PRECOCUSTO"), QStringLiteral("CUSTO"), {}}}},
        .chave = QStringLiteral("PRODUTO"),
        .ordem = QStringLiteral("PRODUTO, CODIGO")};
    return d;
}

std::optional<ProdutoFormacao> identificarProdutoAcabado(db::Conexao& conexao, const QString& texto) {
    // The barcode is tried before the code, so a text that is both finds the barcode's product. If
    // that product is a raw material the refusal ends the search, and the code is not tried.
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // a text longer than the column names no product
    if (t.size() <= 13)
        if (auto p = produtoPor(conexao, QStringLiteral("CODBARRA"), t))
            return p;
    // A typed "123" that is no barcode is searched as "000123", while "0" becomes "000000" and
    // finds nothing.
    const QString codigo = core::zerarcodigo(t, 6);
    if (codigo == QStringLiteral("000000") || codigo.size() > 6)
        return std::nullopt;
    return produtoPor(conexao, QStringLiteral("CODIGO"), codigo);
}

std::optional<ProdutoFormacao> produtoAcabadoPorCodigo(db::Conexao& conexao, const QString& codigo) {
    // The code is used as it stands, without padding, so it must already be in its stored form.
    return produtoPor(conexao, QStringLiteral("CODIGO"), codigo);
}

void conferirProdutoNovo(db::Conexao& conexao, const QString& codigo) {
    // One row in c000079 is enough to make a product a finished one, so this asks only whether any
    // exists.
    db::Consulta q(conexao, QStringLiteral("select first 1 1 from c000079 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    if (q.proxima())
        throw RecusaProducao(QStringLiteral("Produção!"), QStringLiteral("O Produto Já é um Produto Acabado, Verifique!"));
}

QList<LinhaFormacao> formacaoProduto(db::Conexao& conexao, const QString& codigo) {
    QList<LinhaFormacao> r;
    // The left join keeps a line whose raw material is no longer in c000025; it is listed without
    // a matching name. An inner join would hide a line whose CUSTO still counts in the totals.
    db::Consulta q(conexao, QStringLiteral("select f.CODIGO, f.PRODUTO, f.UNIDADE_PRODUTO, f.CODPRODUTO, "
                                           "f.UNIDADE_MATERIAPRIMA, f.QUANTIDADE, f.CUSTO, f.PRECOCUSTO, p.PRODUTO as NOME "
                                           "from c000079 f left join c000025 p on p.CODIGO = f.CODPRODUTO "
                                           "where f.CODIGO = :C order by p.PRODUTO, f.CODPRODUTO"));
    q.param(QStringLiteral("C"), codigo);
    while (q.proxima()) {
        LinhaFormacao l;
        l.codigo = q.texto(QStringLiteral("CODIGO"));
        l.produto = q.texto(QStringLiteral("PRODUTO"));
        l.unidadeProduto = q.texto(QStringLiteral("UNIDADE_PRODUTO"));
        l.codproduto = q.texto(QStringLiteral("CODPRODUTO"));
        l.unidadeMateriaPrima = q.texto(QStringLiteral("UNIDADE_MATERIAPRIMA"));
        l.nomeMateriaPrima = q.texto(QStringLiteral("NOME"));
        l.quantidade = q.real(QStringLiteral("QUANTIDADE"));
        l.custo = q.moeda(QStringLiteral("CUSTO"));
        l.precocusto = moedaOuNada(q, QStringLiteral("PRECOCUSTO"));
        r.append(l);
    }
    return r;
}

core::Moeda custoLinha(double quantidade, core::Moeda unitario) { return unitario * quantidade; }

core::Moeda unitarioLinha(const LinhaFormacao& l) {
    // Avoids dividing by zero. Otherwise a CUSTO of 12 for a quantity of 4 shows 3.
    if (l.quantidade == 0)
        return {};
    try {
        return l.custo / l.quantidade;
    } catch (const std::exception&) {
        return {};  // a quotient past what money holds shows none
    }
}

void gravarLinhaFormacao(db::Conexao& conexao, const LinhaFormacao& l, const QString& codprodutoAnterior,
                         bool primeiraDeNovo) {
    if (l.codigo.isEmpty())
        throw RecusaProducao(QStringLiteral("Despesas!"), QStringLiteral("Não foi Definido o Produto Acabado, Verifique!"));
    // Infinity and NaN are refused along with zero, since neither could give a usable cost or unit
    // value.
    if (l.quantidade == 0 || !std::isfinite(l.quantidade))
        throw RecusaProducao(kRendimentos, QStringLiteral("Quantidade Inválida, Verifique!"));
    // A product may not be its own raw material. That comparison comes first and spares the query
    // when it already decides.
    if (l.codigo == l.codproduto || !materiaPrima(conexao, l.codproduto))
        throw RecusaProducao(kRendimentos, QStringLiteral("Matéria Prima não Cadastrada, Verifique!"));
    // a product that became a raw material since its formation began is refused too
    produtoAcabadoPorCodigo(conexao, l.codigo);
    // Asked of the database again at this point, so a formation begun elsewhere since the product
    // was chosen is noticed.
    if (primeiraDeNovo)
        conferirProdutoNovo(conexao, l.codigo);
    const bool inclui = codprodutoAnterior.isEmpty();
    // Skipped when an alteration keeps its raw material, because the line would then find itself.
    // Changing only the quantity of "000010" passes; switching the line to "000020" is checked.
    if ((inclui || codprodutoAnterior != l.codproduto) && temLinha(conexao, l.codigo, l.codproduto))
        throw RecusaProducao(kRendimentos, QStringLiteral("Matéria Prima já faz parte deste Produto, Verifique!"));

    // Binds the seven values both statements share. They are bound by name, so the different order
    // in each statement does not matter, and the returned query lets the update chain its extra
    // `:A`. A new column has to be added here and in both statements.
    const auto ligarLinha = [&l](db::Consulta& q) -> db::Consulta& {
        return q.param(QStringLiteral("C"), l.codigo)
            .param(QStringLiteral("P"), l.produto)
            .param(QStringLiteral("U"), l.unidadeProduto)
            .param(QStringLiteral("M"), l.codproduto)
            .param(QStringLiteral("UM"), l.unidadeMateriaPrima)
            .param(QStringLiteral("Q"), l.quantidade)
            .param(QStringLiteral("V"), l.custo);
    };
    core::postar(conexao, [&] {
        if (inclui) {
            db::Consulta q(conexao, QStringLiteral("insert into c000079 (CODIGO, PRODUTO, UNIDADE_PRODUTO, CODPRODUTO, "
                                                   "UNIDADE_MATERIAPRIMA, QUANTIDADE, CUSTO) values (:C, :P, :U, :M, :UM, :Q, :V)"));
            ligarLinha(q);
            q.executar();
        } else {
            db::Consulta q(conexao, QStringLiteral("update c000079 set PRODUTO = :P, UNIDADE_PRODUTO = :U, CODPRODUTO = :M, "
                                                   "UNIDADE_MATERIAPRIMA = :UM, QUANTIDADE = :Q, CUSTO = :V "
                                                   "where CODIGO = :C and CODPRODUTO = :A"));
            // `:A` is the raw material the line had before. The where clause needs it because
            // CODPRODUTO may itself be changing.
            ligarLinha(q).param(QStringLiteral("A"), codprodutoAnterior);
            // No row matched, so the line has gone since it was shown. Throwing leaves the posting
            // before any expense line or total is written.
            if (q.executar() == 0)
                throw core::Erro(QStringLiteral("Esta matéria prima foi excluída em outro terminal."));
        }
        if (primeiraDeNovo) {
            // Deleting formation lines one by one leaves the expense lines behind, so a product
            // that counts as new may still have some. The not exists keeps those, with their own
            // percentages, and adds only the missing types.
            db::Consulta d(conexao, QStringLiteral(
                                        "insert into c000091 (CODIGO, CODDESPESA, PERCENTUAL) "
                                        "select :C, t.CODIGO, t.PERCENTUAL from c000090 t where not exists "
                                        "(select 1 from c000091 x where x.CODIGO = :C and x.CODDESPESA = t.CODIGO)"));
            d.param(QStringLiteral("C"), l.codigo).executar();
            // Runs last because it needs both the new line's CUSTO and the expense lines just
            // inserted. It is called directly, not through totalizarCustos, which would start a
            // second posting inside this one.
            escreverTotais(conexao, l.codigo, true);
        }
    });
}

void excluirLinhaFormacao(db::Conexao& conexao, const QString& codigo, const QString& codproduto) {
    // Only the line goes. The expense lines and the costs on the remaining rows stay as they are
    // until totalizarCustos runs.
    core::postar(conexao, [&] {
        db::Consulta q(conexao, QStringLiteral("delete from c000079 where CODIGO = :C and CODPRODUTO = :P"));
        q.param(QStringLiteral("C"), codigo).param(QStringLiteral("P"), codproduto).executar();
    });
}

void excluirFormacao(db::Conexao& conexao, const QString& codigo) {
    // Both deletes share one posting, so expense lines are not left without the formation they
    // belong to.
    core::postar(conexao, [&] {
        db::Consulta q(conexao, QStringLiteral("delete from c000079 where CODIGO = :C"));
        q.param(QStringLiteral("C"), codigo).executar();
        db::Consulta d(conexao, QStringLiteral("delete from c000091 where CODIGO = :C"));
        d.param(QStringLiteral("C"), codigo).executar();
    });
}

TotaisProducao totalizarCustos(db::Conexao& conexao, const QString& codigo, bool gravarCusto) {
    // Even with `gravarCusto` false this writes and commits, because escreverTotais stores each
    // expense line's VALOR in either case.
    return core::postarComResultado(conexao, [&] { return escreverTotais(conexao, codigo, gravarCusto); });
}

QString textoTotal(core::Moeda valor) {
    // The mask shows three decimals, one fewer than money keeps, so the text is for display and
    // not for reading the value back.
    return QStringLiteral("R$ ") + platform::formatarMascara(valor.toDouble(), QStringLiteral("###,###,###,##0.000"));
}

QList<TipoDespesa> tiposDespesa(db::Conexao& conexao) {
    QList<TipoDespesa> r;
    db::Consulta q(conexao, QStringLiteral("select CODIGO, DESPESA, PERCENTUAL from c000090 order by CODIGO"));
    while (q.proxima())
        r.append({q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("DESPESA")),
                  q.real(QStringLiteral("PERCENTUAL"))});
    return r;
}

QString proximoCodigoDespesa(db::Conexao& conexao) {
    // codes are six digits, so the highest text is the highest number
    db::Consulta q(conexao, QStringLiteral("select max(CODIGO) from c000090"));
    // On an empty table max returns one row holding null, which leaves this at 0 and gives
    // "000001". A highest code of "000041" gives "000042".
    long long maior = 0;
    if (q.proxima() && !q.valor(0).isNull())
        maior = q.valor(0).toString().trimmed().toLongLong();
    return core::zerarcodigo(QString::number(maior + 1), 6);
}

void gravarTipoDespesa(db::Conexao& conexao, const TipoDespesa& t, bool novo) {
    // The final `true` asks for the error icon. Infinity and NaN are refused with zero, because
    // the percentage later multiplies the raw-material sum.
    if (t.percentual == 0 || !std::isfinite(t.percentual))
        throw RecusaProducao(kRendimentos, QStringLiteral("Percentual Inválida, Verifique!"), true);
    core::postar(conexao, [&] {
        // Both statements use the same three names, so one set of bindings serves either. The
        // update changes the type only: products already using it keep the percentage copied to
        // their own lines.
        db::Consulta q(conexao, novo ? QStringLiteral("insert into c000090 (CODIGO, DESPESA, PERCENTUAL) values (:C, :D, :P)")
                                     : QStringLiteral("update c000090 set DESPESA = :D, PERCENTUAL = :P where CODIGO = :C"));
        q.param(QStringLiteral("C"), t.codigo)
            .param(QStringLiteral("D"), t.despesa.toUpper())
            .param(QStringLiteral("P"), t.percentual);
        // An insert that succeeds affects one row, so a count of zero means the update found no
        // such code.
        if (q.executar() == 0)
            throw core::Erro(QStringLiteral("Esta despesa foi excluída em outro terminal."));
    });
}

QList<LinhaDespesa> despesasProduto(db::Conexao& conexao, const QString& codigo) {
    QList<LinhaDespesa> r;
    // PERCENTUAL is the line's own copy, and only the name comes from the type. The left join
    // still lists a line whose type is no longer in c000090.
    db::Consulta q(conexao, QStringLiteral("select d.CODIGO, d.CODDESPESA, t.DESPESA, d.PERCENTUAL, d.VALOR from c000091 d "
                                           "left join c000090 t on t.CODIGO = d.CODDESPESA where d.CODIGO = :C "
                                           "order by d.CODDESPESA"));
    q.param(QStringLiteral("C"), codigo);
    while (q.proxima())
        r.append({q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("CODDESPESA")),
                  q.texto(QStringLiteral("DESPESA")), q.real(QStringLiteral("PERCENTUAL")),
                  q.moeda(QStringLiteral("VALOR"))});
    return r;
}

void escolherDespesa(db::Conexao& conexao, const QString& codigo, const QString& coddespesa,
                     const QString& coddespesaAnterior) {
    if (codigo.isEmpty())
        throw RecusaProducao(QStringLiteral("Despesas!"), QStringLiteral("Não foi Definido o Produto Acabado, Verifique!"));
    // Read from the type now and copied to the line below, so the line no longer depends on later
    // changes to the type.
    double percentual = 0;
    {
        db::Consulta q(conexao, QStringLiteral("select PERCENTUAL from c000090 where CODIGO = :D"));
        q.param(QStringLiteral("D"), coddespesa);
        if (!q.proxima())
            throw RecusaProducao(QStringLiteral("Despesas!"), QStringLiteral("Despesa não Cadastrada, Verifique!"));
        percentual = q.real(QStringLiteral("PERCENTUAL"));
    }
    // Choosing the same type again only refreshes the totals; the line keeps its stored
    // percentage. This must come before the duplicate check, which would otherwise find the line
    // itself and refuse it.
    if (coddespesa == coddespesaAnterior) {
        totalizarCustos(conexao, codigo);
        return;
    }
    {
        db::Consulta q(conexao, QStringLiteral("select 1 from c000091 where CODIGO = :C and CODDESPESA = :D"));
        q.param(QStringLiteral("C"), codigo).param(QStringLiteral("D"), coddespesa);
        if (q.proxima())
            throw RecusaProducao(QStringLiteral("Despesas!"), QStringLiteral("Despesa já Lançada para este Produto, Verifique!"));
    }
    core::postar(conexao, [&] {
        // An empty previous type means the line is new. Otherwise the existing row is found by its
        // old type and changed in place.
        if (coddespesaAnterior.isEmpty()) {
            db::Consulta q(conexao, QStringLiteral("insert into c000091 (CODIGO, CODDESPESA, PERCENTUAL) values (:C, :D, :P)"));
            q.param(QStringLiteral("C"), codigo).param(QStringLiteral("D"), coddespesa).param(QStringLiteral("P"), percentual);
            q.executar();
        } else {
            db::Consulta q(conexao, QStringLiteral("update c000091 set CODDESPESA = :D, PERCENTUAL = :P "
                                                   "where CODIGO = :C and CODDESPESA = :A"));
            q.param(QStringLiteral("C"), codigo)
                .param(QStringLiteral("D"), coddespesa)
                .param(QStringLiteral("P"), percentual)
                .param(QStringLiteral("A"), coddespesaAnterior);
            // The line with the old type has gone since it was shown; throwing here skips the
            // totals.
            if (q.executar() == 0)
                throw core::Erro(QStringLiteral("Esta despesa foi excluída em outro terminal."));
        }
        // The statements above do not set VALOR, so this fills it before the commit. With raw
        // materials of 200, a line moved from a 5 percent type to an 8 percent one goes from 10 to
        // 16, and the unit cost follows.
        escreverTotais(conexao, codigo, true);
    });
}

void excluirLinhaDespesa(db::Conexao& conexao, const QString& codigo, const QString& coddespesa) {
    // The product's PRECOCUSTO still includes the deleted expense until the totals are run again.
    core::postar(conexao, [&] {
        db::Consulta q(conexao, QStringLiteral("delete from c000091 where CODIGO = :C and CODDESPESA = :D"));
        q.param(QStringLiteral("C"), codigo).param(QStringLiteral("D"), coddespesa).executar();
    });
}

void limparDespesas(db::Conexao& conexao, const QString& codigo) {
    // Removes every expense line but leaves the formation rows. A later totalizarCustos then finds
    // no expenses, and the cost is the raw-material sum alone.
    core::postar(conexao, [&] {
        db::Consulta q(conexao, QStringLiteral("delete from c000091 where CODIGO = :C"));
        q.param(QStringLiteral("C"), codigo).executar();
    });
}

}  // namespace produtos
