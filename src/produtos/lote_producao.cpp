// Production batches, runs and their cancellation.
#include "produtos/lote_producao.h"

#include "core/codigos.h"
#include "core/postagem.h"
#include "produtos/movimento_estoque.h"

#include <cmath>

namespace produtos {

// Keeps each batch as a row of c000092 that moves between state 1 and state 2, and moves stock
// along with it. A run or a cancellation checks the batch, draws its codes through the second
// connection, then does its writing in one posting that starts with a conditional update of the
// state. That update decides which workstation proceeds, so it must stay ahead of the stock and
// movement writes. LANCAMENTO, the code of the finished product's movement, ties the batch to its
// split rows in c000033, which cancellation and grid editing use to find them. Saving and deleting
// touch a batch only in state 1.
const QString kSemProdutoIndustria =
    QStringLiteral("Não há Produto com Caracteristica de Indústrialização, Verifique!");
const QString kExcluirProcessado =
    QStringLiteral("Lote já Processado, Cancele o Processamento antes de Excluir, Verifique!");
const QString kGradeNaoConfereLote = QStringLiteral(
    "Os valores digitados nesta grade não confere com a quantidade deste produto! Caso não queira utilizar esta "
    "grade, favor zerar todos os valores no campo \"QUANTIDADE\".");

namespace {

// lerLinhaLote reads these columns by name, so a column added here needs its line there, and the
// reverse. The p. columns come from the product row and are not written back by gravarLote.
const QString kColunasLote = QStringLiteral(
    "l.LOTE, l.SITUACAO, l.CODPRODUTO, l.UNIDADE, l.FABRICACAO, l.VALIDADE_MES, l.VALIDADE, l.QUANTIDADE, l.VALOR, "
    "l.TECNICO, l.REG_TECNICO, l.REG_ANVISA, l.LAUDO_TECNICO, l.OBSERVACAO, l.LANCAMENTO, p.PRODUTO, "
    "p.CLASSIFICACAO_FISCAL, p.CST, p.ALIQUOTA, p.PESO, p.PESO_LIQUIDO");
// The left join keeps a batch in the results even when its product row is gone. The blanks at both
// ends matter, because the callers glue the select list and the where clause straight onto this
// text.
const QString kDeLote = QStringLiteral(" from c000092 l left join c000025 p on p.CODIGO = l.CODPRODUTO ");

LoteProducao lerLinhaLote(const db::Consulta& q) {
    LoteProducao l;
    l.LOTE = q.texto(QStringLiteral("LOTE"));
    l.SITUACAO = int(q.inteiro(QStringLiteral("SITUACAO")));
    l.CODPRODUTO = q.texto(QStringLiteral("CODPRODUTO"));
    l.UNIDADE = q.texto(QStringLiteral("UNIDADE"));
    l.FABRICACAO = q.data(QStringLiteral("FABRICACAO"));
    l.VALIDADE_MES = int(q.inteiro(QStringLiteral("VALIDADE_MES")));
    l.VALIDADE = q.data(QStringLiteral("VALIDADE"));
    l.QUANTIDADE = q.real(QStringLiteral("QUANTIDADE"));
    l.VALOR = q.moeda(QStringLiteral("VALOR"));
    l.TECNICO = q.texto(QStringLiteral("TECNICO"));
    l.REG_TECNICO = q.texto(QStringLiteral("REG_TECNICO"));
    l.REG_ANVISA = q.texto(QStringLiteral("REG_ANVISA"));
    l.LAUDO_TECNICO = q.texto(QStringLiteral("LAUDO_TECNICO"));
    l.OBSERVACAO = q.texto(QStringLiteral("OBSERVACAO"));
    l.LANCAMENTO = q.texto(QStringLiteral("LANCAMENTO"));
    l.produto = q.texto(QStringLiteral("PRODUTO"));
    l.classificacaoFiscal = q.texto(QStringLiteral("CLASSIFICACAO_FISCAL"));
    l.cst = q.texto(QStringLiteral("CST"));
    l.aliquota = q.real(QStringLiteral("ALIQUOTA"));
    l.pesoBruto = q.real(QStringLiteral("PESO"));
    l.pesoLiquido = q.real(QStringLiteral("PESO_LIQUIDO"));
    return l;
}

// An invalid date becomes a null QVariant, so the column is stored as NULL. A valid one is stored
// at midnight, which the period filter of listarLotes relies on only for its lower bound.
QVariant dataOuNulo(const QDate& d) {
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
}

// A formation row as the run reads it.
struct FormacaoLote {
    QString CODPRODUTO, UNIDADE_PRODUTO;
    double QUANTIDADE = 0;
    core::Moeda PRECOCUSTO;
};

// Rows are not grouped: a raw material listed twice gives two balance updates and two movements.
// The callers pair row i with drawn code i, so the list must not be reordered or resized after the
// codes are drawn.
QList<FormacaoLote> formacao(db::Conexao& conexao, const QString& codproduto) {
    db::Consulta q(conexao, QStringLiteral("select CODPRODUTO, UNIDADE_PRODUTO, QUANTIDADE, PRECOCUSTO from c000079 "
                                           "where CODIGO = :p order by CODPRODUTO"));
    q.param(QStringLiteral("p"), codproduto);
    QList<FormacaoLote> r;
    while (q.proxima())
        r.append({q.texto(QStringLiteral("CODPRODUTO")), q.texto(QStringLiteral("UNIDADE_PRODUTO")),
                  q.real(QStringLiteral("QUANTIDADE")), q.moeda(QStringLiteral("PRECOCUSTO"))});
    return r;
}

// The product's balance row (one per product) takes an entry or an exit;
// the current stock is worked out again from the opening stock. A product
// without a balance row is left alone. The triggers skip kinds 11 to 14, so
// this is the one place a run moves the balance.
void atualizaSaldo(db::Conexao& conexao, const QString& codproduto, bool entrada, double q) {
    // Exactly one of the two is nonzero, so a single statement serves both directions. The
    // right-hand sides read the row's values from before the update, which is why ESTOQUE_ATUAL
    // adds :e and :s again. With opening 10, entries 5 and exits 3, an exit of 2 gives SAIDAS 5
    // and ESTOQUE_ATUAL 10 + 5 - 3 - 2 = 10.
    const double e = entrada ? q : 0, s = entrada ? 0 : q;
    db::Consulta(conexao, QStringLiteral("update c000100 set ENTRADAS = coalesce(ENTRADAS, 0) + :e, "
                                         "SAIDAS = coalesce(SAIDAS, 0) + :s, "
                                         "ESTOQUE_ATUAL = coalesce(ESTOQUE_INICIAL, 0) + coalesce(ENTRADAS, 0) + :e "
                                         "- coalesce(SAIDAS, 0) - :s where CODPRODUTO = :p"))
        .param(QStringLiteral("e"), e)
        .param(QStringLiteral("s"), s)
        .param(QStringLiteral("p"), codproduto)
        .executar();
}

// existe separates a product that has no row from one that merely uses no grid. Without a row, the
// cost price and the finished product's balance are skipped, while the movements are still
// written.
struct ProdutoRun {
    bool existe = false, grade = false;
};

ProdutoRun lerProdutoRun(db::Conexao& conexao, const QString& codproduto) {
    db::Consulta q(conexao, QStringLiteral("select USA_GRADE from c000025 where CODIGO = :p"));
    q.param(QStringLiteral("p"), codproduto);
    if (!q.proxima())
        return {};
    return {true, q.inteiro(QStringLiteral("USA_GRADE")) == 1};
}

// Both the run and its cancellation call this with the batch's own VALOR, so the product's cost
// price ends up as the batch's unit cost in either case.
void gravarCusto(db::Conexao& conexao, const QString& codproduto, core::Moeda valor) {
    db::Consulta(conexao, QStringLiteral("update c000025 set PRECOCUSTO = :v where CODIGO = :p"))
        .param(QStringLiteral("v"), valor)
        .param(QStringLiteral("p"), codproduto)
        .executar();
}

// The fields common to kinds 11 to 14. The movement is dated by the batch's manufacture date, not
// by the day of the run, and codigo is left for the caller to fill from the codes drawn
// beforehand.
Movimento movimentoProducao(const LoteProducao& lote, int movimento) {
    Movimento m;
    m.movimento = movimento;
    m.data = QDateTime(lote.FABRICACAO, QTime(0, 0));
    m.codcliente = QStringLiteral("000000");
    m.codvendedor = QStringLiteral("S/VEND");
    m.aliquota = 0;
    return m;
}

// Kinds 11 and 12, one per formation row. The row's PRECOCUSTO is the
// finished product's unit cost (written into every row by the totalisation):
// it is the movement's total, as the movement lists have always shown it.
Movimento movimentoMateriaPrima(const LoteProducao& lote, const FormacaoLote& f, int movimento) {
    Movimento m = movimentoProducao(lote, movimento);
    m.codproduto = f.CODPRODUTO;
    // The formation quantity is per finished unit: 0.5 per unit in a batch of 20 moves 10.
    m.qtde = f.QUANTIDADE * lote.QUANTIDADE;
    // The unit value is the row's cost divided by its quantity per unit: 3.00 with 0.5 gives 6.00.
    // A quantity of 0 gives a zero value instead of a division by zero.
    m.unitario = f.QUANTIDADE != 0 ? f.PRECOCUSTO / f.QUANTIDADE : core::Moeda();
    m.total = f.PRECOCUSTO;
    m.unidade = f.UNIDADE_PRODUTO;
    // A cancellation carries the batch number in codnota, cut to its last six digits: "0000000123"
    // becomes "000123". A run carries the whole number in loteFabricacao instead.
    if (movimento == 12)
        m.codnota = lote.LOTE.mid(4, 6);
    else
        m.loteFabricacao = lote.LOTE;
    return m;
}

// Kinds 13 and 14: the batch's unit cost is both the unit value and the
// total, the same in the run and its cancellation.
Movimento movimentoAcabado(const LoteProducao& lote, int movimento) {
    Movimento m = movimentoProducao(lote, movimento);
    m.codproduto = lote.CODPRODUTO;
    m.qtde = lote.QUANTIDADE;
    m.unitario = lote.VALOR;
    m.total = lote.VALOR;
    m.unidade = lote.UNIDADE;
    m.loteFabricacao = lote.LOTE;
    return m;
}

// Adds to the grid entry's stock; a negative delta takes away. Cancellation passes the split
// quantity negated and grid editing passes the difference, so both share this one statement.
void somarGrade(db::Conexao& conexao, const QString& codgrade, double delta) {
    if (delta == 0)
        return;
    db::Consulta(conexao, QStringLiteral("update c000021 set ESTOQUE = coalesce(ESTOQUE, 0) + :d where CODIGO = :g"))
        .param(QStringLiteral("d"), delta)
        .param(QStringLiteral("g"), codgrade)
        .executar();
}

// Turns the missing batch that lerLote reports as nullopt into a refusal. Inside a posting it also
// serves to read the batch again once its state has been changed.
LoteProducao loteExistente(db::Conexao& conexao, const QString& LOTE) {
    std::optional<LoteProducao> l = lerLote(conexao, LOTE);
    if (!l)
        throw RecusaProducao(QStringLiteral("Lote!"), QStringLiteral("Lote não encontrado, Verifique!"), true);
    return *l;
}

// The isfinite test is needed beside the comparison with 0, because NaN is unequal to 0 and would
// otherwise go on into every stock figure multiplied by the quantity.
void conferirQuantidade(double q) {
    if (q == 0 || !std::isfinite(q))
        throw RecusaProducao(QStringLiteral("Produção!"), QStringLiteral("Quantidade Inválida, Verifique!"), true);
}

void conferirRateio(const LoteProducao& lote, const QList<RateioGrade>& rateio) {
    // Each line is checked before the sum. A NaN would make the comparison below false and so pass
    // it, and a negative line could hide in a correct total, as -5 and 15 do in a batch of 10.
    for (const RateioGrade& r : rateio)
        if (!std::isfinite(r.QTDE) || r.QTDE < 0)
            throw RecusaProducao(QStringLiteral("Atenção"), QStringLiteral("Quantidade Inválida, Verifique!"));
    // the figures are typed with the quantity's decimals: compare them at that scale
    if (std::fabs(somaRateio(rateio) - lote.QUANTIDADE) > 1e-7)
        throw RecusaProducao(QStringLiteral("Atenção"), kGradeNaoConfereLote);
}

}  // namespace

QString proximoLote(db::Conexao& conexao) {
    // The maximum of a text column follows numeric order only while the numbers are padded to the
    // same width, so the ten digits must be kept. On an empty table the query still returns one
    // row, with a null maximum; toLongLong gives 0 for text that is not a number, and the first
    // batch gets 1.
    db::Consulta q(conexao, QStringLiteral("select max(LOTE) as M from c000092"));
    qint64 n = 0;
    if (q.proxima())
        n = q.texto(QStringLiteral("M")).trimmed().toLongLong();
    return core::zerarcodigo(QString::number(n + 1), 10);
}

QDate validadeLote(const QDate& fabricacao, int meses) {
    // QDate::addMonths keeps the day and clips it to the month's last day
    return fabricacao.isValid() ? fabricacao.addMonths(meses) : QDate();
}

LoteProducao novoLote(db::Conexao& conexao, const QDate& hoje) {
    LoteProducao l;
    // The number is only an offer and nothing reserves it. gravarLote may replace it when the
    // batch is first saved.
    l.LOTE = proximoLote(conexao);
    l.FABRICACAO = hoje;
    l.VALIDADE_MES = 1;
    l.VALIDADE = hoje;
    l.QUANTIDADE = 1;
    return l;
}

std::optional<LoteProducao> lerLote(db::Conexao& conexao, const QString& LOTE) {
    db::Consulta q(conexao, QStringLiteral("select ") + kColunasLote + kDeLote + QStringLiteral("where l.LOTE = :l"));
    q.param(QStringLiteral("l"), LOTE);
    if (!q.proxima())
        return std::nullopt;
    return lerLinhaLote(q);
}

QList<LoteProducao> listarLotes(db::Conexao& conexao, const FiltroLotes& f) {
    // The always-true condition lets each filter below be appended with a plain "and", whichever
    // ones are present.
    QString sql = QStringLiteral("select ") + kColunasLote + kDeLote + QStringLiteral("where 1 = 1");
    const QString produto = f.codproduto.trimmed().left(6);
    const QString lote = f.lote.trimmed();
    const bool porLote = !lote.isEmpty() && lote != QStringLiteral("0000000000");
    const bool porPeriodo = f.de.isValid() || f.ate.isValid();
    if (!produto.isEmpty())
        sql += QStringLiteral(" and l.CODPRODUTO = :produto");
    if (porLote)
        sql += QStringLiteral(" and l.LOTE = :lote");
    if (porPeriodo)
        sql += QStringLiteral(" and l.FABRICACAO between :de and :ate");
    sql += QStringLiteral(" order by l.LOTE");
    // Parameters are bound under the same three conditions that added their placeholders. Changing
    // a condition in one place and not the other leaves a placeholder unbound or binds one that is
    // not in the statement.
    db::Consulta q(conexao, sql);
    if (!produto.isEmpty())
        q.param(QStringLiteral("produto"), produto);
    if (porLote)
        q.param(QStringLiteral("lote"), lote);
    if (porPeriodo) {
        // a missing date is open on its side; the last day counts whole
        q.param(QStringLiteral("de"), QDateTime(f.de.isValid() ? f.de : QDate(1900, 1, 1), QTime(0, 0)));
        q.param(QStringLiteral("ate"),
                QDateTime(f.ate.isValid() ? f.ate : QDate(9999, 12, 31), QTime(23, 59, 59, 999)));
    }
    QList<LoteProducao> r;
    while (q.proxima())
        r.append(lerLinhaLote(q));
    return r;
}

std::optional<ProdutoAcabado> produtoAcabado(db::Conexao& conexao, const QString& codigo) {
    // Formation rows of one product can carry different costs, so the highest is taken; "nulls
    // last" keeps a row without a cost from winning over one that has it.
    db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO, PRODUTO, UNIDADE_PRODUTO, PRECOCUSTO from c000079 "
                                           "where CODIGO = :c order by PRECOCUSTO desc nulls last"));
    q.param(QStringLiteral("c"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return ProdutoAcabado{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("PRODUTO")),
                          q.texto(QStringLiteral("UNIDADE_PRODUTO")), q.moeda(QStringLiteral("PRECOCUSTO"))};
}

std::optional<QString> nomeProdutoLote(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select PRODUTO from c000025 where CODIGO = :c"));
    q.param(QStringLiteral("c"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return q.texto(QStringLiteral("PRODUTO"));
}

bool ehMateriaPrima(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select TIPO from c000025 where CODIGO = :c"));
    q.param(QStringLiteral("c"), codigo);
    // Calls the overload that takes the TIPO text, not itself. An unknown product gives false.
    return q.proxima() && ehMateriaPrima(q.texto(QStringLiteral("TIPO")));
}

// Changes only the batch in memory. The tax and weight fields that lerLote takes from the product
// are not touched here and keep what they held before.
void preencherProdutoLote(LoteProducao& lote, const ProdutoAcabado& p) {
    lote.CODPRODUTO = p.codigo;
    lote.produto = p.produto;
    lote.UNIDADE = p.unidade;
    // A formation that has no cost yet gives the batch a cost of zero.
    lote.VALOR = p.precocusto.value_or(core::Moeda());
}

void gravarLote(db::Conexao& conexao, LoteProducao& lote, bool novo) {
    if (lote.CODPRODUTO.trimmed().isEmpty())
        throw RecusaProducao(QStringLiteral("Produção!"), QStringLiteral("Produto não Informado, Verifique!"), true);
    conferirQuantidade(lote.QUANTIDADE);
    // Captures lote by reference, so when the loop below changes the number, the next attempt
    // binds the new one.
    auto escrever = [&] {
        // Only the update uses this list; the insert spells out its own. A new column has to be
        // added here, to both halves of the insert and to the parameters. LANCAMENTO is absent
        // because only a run sets it.
        const QString colunas = QStringLiteral(
            "CODPRODUTO = :CODPRODUTO, UNIDADE = :UNIDADE, FABRICACAO = :FABRICACAO, VALIDADE = :VALIDADE, "
            "VALIDADE_MES = :VALIDADE_MES, QUANTIDADE = :QUANTIDADE, TECNICO = :TECNICO, REG_TECNICO = :REG_TECNICO, "
            "LAUDO_TECNICO = :LAUDO_TECNICO, REG_ANVISA = :REG_ANVISA, VALOR = :VALOR, OBSERVACAO = :OBSERVACAO");
        const QString sql =
            novo ? QStringLiteral("insert into c000092 (LOTE, SITUACAO, CODPRODUTO, UNIDADE, FABRICACAO, VALIDADE, "
                                  "VALIDADE_MES, QUANTIDADE, TECNICO, REG_TECNICO, LAUDO_TECNICO, REG_ANVISA, VALOR, "
                                  "OBSERVACAO) values (:LOTE, 1, :CODPRODUTO, :UNIDADE, :FABRICACAO, :VALIDADE, "
                                  ":VALIDADE_MES, :QUANTIDADE, :TECNICO, :REG_TECNICO, :LAUDO_TECNICO, :REG_ANVISA, "
                                  ":VALOR, :OBSERVACAO)")
                 : QStringLiteral("update c000092 set ") + colunas +
                       QStringLiteral(" where LOTE = :LOTE and SITUACAO = 1");
        db::Consulta q(conexao, sql);
        q.param(QStringLiteral("LOTE"), lote.LOTE)
            .param(QStringLiteral("CODPRODUTO"), lote.CODPRODUTO)
            .param(QStringLiteral("UNIDADE"), lote.UNIDADE)
            .param(QStringLiteral("FABRICACAO"), dataOuNulo(lote.FABRICACAO))
            .param(QStringLiteral("VALIDADE"), dataOuNulo(lote.VALIDADE))
            .param(QStringLiteral("VALIDADE_MES"), lote.VALIDADE_MES)
            .param(QStringLiteral("QUANTIDADE"), lote.QUANTIDADE)
            .param(QStringLiteral("TECNICO"), lote.TECNICO)
            .param(QStringLiteral("REG_TECNICO"), lote.REG_TECNICO)
            .param(QStringLiteral("LAUDO_TECNICO"), lote.LAUDO_TECNICO)
            .param(QStringLiteral("REG_ANVISA"), lote.REG_ANVISA)
            .param(QStringLiteral("VALOR"), lote.VALOR)
            .param(QStringLiteral("OBSERVACAO"), lote.OBSERVACAO);
        // processed meanwhile (on another workstation): its figures belong to the run now
        if (q.executar() != 1 && !novo)
            throw RecusaProducao(QStringLiteral("Lote!"), QStringLiteral("Produto já Processado, Verifique!"));
    };
    if (!novo) {
        core::postar(conexao, escrever);
        return;
    }
    // Two workstations may offer the same next number: the key refuses the
    // second, which takes the number after the highest one.
    for (int tentativa = 0;; ++tentativa) {
        try {
            core::postar(conexao, escrever);
            lote.SITUACAO = LoteNaoProcessado;
            return;
        } catch (const db::Erro& e) {
            // Only a duplicate key is retried; other errors go straight to the caller. The limit
            // allows 21 attempts, that is the offered number and up to 20 new ones, so a key that
            // keeps failing cannot loop forever.
            if (!e.ehChaveDuplicada() || tentativa >= 20)
                throw;
            lote.LOTE = proximoLote(conexao);
        }
    }
}

void excluirLote(db::Conexao& conexao, const QString& LOTE) {
    core::postar(conexao, [&] {
        // The state is tested in the delete itself, so a batch processed a moment earlier on
        // another workstation is not removed.
        db::Consulta q(conexao, QStringLiteral("delete from c000092 where LOTE = :l and SITUACAO = 1"));
        q.param(QStringLiteral("l"), LOTE);
        if (q.executar() == 1)
            return;
        // Nothing was deleted: either the batch is processed, which is refused, or it does not
        // exist, which counts as already deleted and passes silently.
        if (lerLote(conexao, LOTE))
            throw RecusaProducao(QStringLiteral("Lote!"), kExcluirProcessado, true);
    });
}

bool produtoUsaGrade(db::Conexao& conexao, const QString& codproduto) {
    return lerProdutoRun(conexao, codproduto).grade;
}

QList<RateioGrade> novaGradeLote(db::Conexao& conexao, const QString& codproduto) {
    db::Consulta q(conexao,
                   QStringLiteral("select CODIGO, NUMERACAO from c000021 where CODPRODUTO = :p order by CODIGO"));
    q.param(QStringLiteral("p"), codproduto);
    QList<RateioGrade> r;
    while (q.proxima())
        r.append({QString(), q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("NUMERACAO")), 0});
    return r;
}

QList<RateioGrade> gradeDoLancamento(db::Conexao& conexao, const QString& LANCAMENTO) {
    // The left join keeps split rows whose grid entry has been deleted, with only the NUMERACAO
    // missing, so the split still shows its full quantity.
    db::Consulta q(conexao, QStringLiteral("select s.CODIGO, s.CODGRADE, g.NUMERACAO, s.QTDE from c000033 s "
                                           "left join c000021 g on g.CODIGO = s.CODGRADE "
                                           "where s.CODITEM = :i order by s.CODIGO"));
    q.param(QStringLiteral("i"), LANCAMENTO);
    QList<RateioGrade> r;
    while (q.proxima())
        r.append({q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("CODGRADE")),
                  q.texto(QStringLiteral("NUMERACAO")), q.real(QStringLiteral("QTDE"))});
    return r;
}

double somaRateio(const QList<RateioGrade>& rateio) {
    double s = 0;
    for (const RateioGrade& r : rateio)
        s += r.QTDE;
    return s;
}

// Meant for before the user's question and called again by processarLote. Its answer can be out of
// date by the time of the posting, so the posting tests the state and the quantity once more.
LoteProducao conferirProcessamento(db::Conexao& conexao, const QString& LOTE) {
    LoteProducao l = loteExistente(conexao, LOTE);
    if (l.SITUACAO == LoteProcessado)
        throw RecusaProducao(QStringLiteral("Lote!"), QStringLiteral("Lote já Processado, Verifique!"), true);
    conferirQuantidade(l.QUANTIDADE);
    return l;
}

QString processarLote(db::Conexao& conexao, db::Conexao& econexao2, const QString& LOTE,
                      const QList<RateioGrade>& rateio) {
    const LoteProducao antes = conferirProcessamento(conexao, LOTE);
    const QList<FormacaoLote> linhas = formacao(conexao, antes.CODPRODUTO);
    const ProdutoRun produto = lerProdutoRun(conexao, antes.CODPRODUTO);
    // The split is checked before any code is drawn, so a refused split uses up none.
    if (produto.grade)
        conferirRateio(antes, rateio);
    // codes are drawn before the posting, which may run more than once
    const QStringList codigos = core::codificaBloco(econexao2, QStringLiteral("000032"), int(linhas.size()) + 1);
    // Every line of the split gets a code, including those at 0. Their rows are written too,
    // because gravarGradeLote changes existing rows and adds none, so a size left at 0 can still
    // receive a quantity later.
    const QStringList codigosGrade =
        produto.grade ? core::codificaBloco(econexao2, QStringLiteral("000033"), int(rateio.size())) : QStringList();
    const QString lancamento = codigos.back();

    core::postar(conexao, [&] {
        // first: it locks the batch, and only one workstation finds it in state 1
        db::Consulta marca(conexao, QStringLiteral("update c000092 set SITUACAO = 2, LANCAMENTO = :m "
                                                   "where LOTE = :l and SITUACAO = 1"));
        marca.param(QStringLiteral("m"), lancamento).param(QStringLiteral("l"), LOTE);
        if (marca.executar() != 1)
            throw RecusaProducao(QStringLiteral("Lote!"), QStringLiteral("Lote já Processado, Verifique!"), true);
        // the figures as they stand now that the batch is held
        const LoteProducao lote = loteExistente(conexao, LOTE);
        conferirQuantidade(lote.QUANTIDADE);
        if (produto.grade)
            conferirRateio(lote, rateio);
        // The cost price is written for any existing product, but the balance row only for one
        // without a grid: a grid product's entry goes to its grid entries further down, by the
        // split.
        if (produto.existe) {
            gravarCusto(conexao, lote.CODPRODUTO, lote.VALOR);
            if (!produto.grade)
                atualizaSaldo(conexao, lote.CODPRODUTO, true, lote.QUANTIDADE);
        }
        for (const FormacaoLote& f : linhas)
            atualizaSaldo(conexao, f.CODPRODUTO, false, f.QUANTIDADE * lote.QUANTIDADE);
        for (int i = 0; i < linhas.size(); ++i) {
            Movimento m = movimentoMateriaPrima(lote, linhas[i], 11);
            // The code comes from the block drawn before the posting, so a repeated posting writes
            // the same codes again.
            m.codigo = codigos[i];
            gravarMovimento(conexao, econexao2, m);
        }
        Movimento acabado = movimentoAcabado(lote, 13);
        acabado.codigo = lancamento;
        gravarMovimento(conexao, econexao2, acabado);
        if (produto.grade) {
            for (int i = 0; i < rateio.size(); ++i) {
                db::Consulta(conexao, QStringLiteral("insert into c000033 (CODIGO, CODPRODUTO, CODNOTA, CODITEM, "
                                                     "CODGRADE, QTDE) values (:c, :p, '', :i, :g, :q)"))
                    .param(QStringLiteral("c"), codigosGrade[i])
                    .param(QStringLiteral("p"), lote.CODPRODUTO)
                    .param(QStringLiteral("i"), lancamento)
                    .param(QStringLiteral("g"), rateio[i].CODGRADE)
                    .param(QStringLiteral("q"), rateio[i].QTDE)
                    .executar();
                somarGrade(conexao, rateio[i].CODGRADE, rateio[i].QTDE);
            }
        }
    });
    return lancamento;
}

// Also the gate for showing and editing a run's split, since only a processed batch has one in
// force.
LoteProducao conferirCancelamento(db::Conexao& conexao, const QString& LOTE) {
    LoteProducao l = loteExistente(conexao, LOTE);
    if (l.SITUACAO != LoteProcessado)
        throw RecusaProducao(QStringLiteral("Lote!"), QStringLiteral("Lote Não Processado, Verifique!"), true);
    return l;
}

void cancelarProcessamento(db::Conexao& conexao, db::Conexao& econexao2, const QString& LOTE) {
    const LoteProducao antes = conferirCancelamento(conexao, LOTE);
    const QList<FormacaoLote> linhas = formacao(conexao, antes.CODPRODUTO);
    const ProdutoRun produto = lerProdutoRun(conexao, antes.CODPRODUTO);
    const QStringList codigos = core::codificaBloco(econexao2, QStringLiteral("000032"), int(linhas.size()) + 1);

    core::postar(conexao, [&] {
        // The mirror of the run's first step: the update holds the batch and lets one cancellation
        // through. LANCAMENTO is left in place, as the steps below need it to find the split rows;
        // the next run overwrites it.
        db::Consulta marca(conexao,
                           QStringLiteral("update c000092 set SITUACAO = 1 where LOTE = :l and SITUACAO = 2"));
        marca.param(QStringLiteral("l"), LOTE);
        if (marca.executar() != 1)
            throw RecusaProducao(QStringLiteral("Lote!"), QStringLiteral("Lote Não Processado, Verifique!"), true);
        const LoteProducao lote = loteExistente(conexao, LOTE);
        if (produto.existe) {
            gravarCusto(conexao, lote.CODPRODUTO, lote.VALOR);
            if (!produto.grade)
                atualizaSaldo(conexao, lote.CODPRODUTO, false, lote.QUANTIDADE);
        }
        // The grid stock must be taken back before the delete, because the quantities to take back
        // are read from the very rows being deleted.
        if (produto.grade && !lote.LANCAMENTO.isEmpty()) {
            for (const RateioGrade& r : gradeDoLancamento(conexao, lote.LANCAMENTO))
                somarGrade(conexao, r.CODGRADE, -r.QTDE);
            db::Consulta(conexao, QStringLiteral("delete from c000033 where CODITEM = :i"))
                .param(QStringLiteral("i"), lote.LANCAMENTO)
                .executar();
        }
        for (const FormacaoLote& f : linhas)
            atualizaSaldo(conexao, f.CODPRODUTO, true, f.QUANTIDADE * lote.QUANTIDADE);
        for (int i = 0; i < linhas.size(); ++i) {
            // The run's movements of kinds 11 and 13 stay; the cancellation adds kinds 12 and 14
            // beside them, under codes of their own.
            Movimento m = movimentoMateriaPrima(lote, linhas[i], 12);
            m.codigo = codigos[i];
            gravarMovimento(conexao, econexao2, m);
        }
        Movimento acabado = movimentoAcabado(lote, 14);
        acabado.codigo = codigos.back();
        gravarMovimento(conexao, econexao2, acabado);
    });
}

QList<RateioGrade> gradeDoLote(db::Conexao& conexao, const QString& LOTE) {
    const LoteProducao l = conferirCancelamento(conexao, LOTE);
    return gradeDoLancamento(conexao, l.LANCAMENTO);
}

void gravarGradeLote(db::Conexao& conexao, const QString& LOTE, const QList<RateioGrade>& rateio) {
    core::postar(conexao, [&] {
        // Checked inside the posting, so the state, the quantity and the LANCAMENTO used below are
        // read together with the changes they govern.
        const LoteProducao lote = conferirCancelamento(conexao, LOTE);
        conferirRateio(lote, rateio);
        for (const RateioGrade& r : rateio) {
            // Matching CODITEM as well as the row's code keeps a split row of another run from
            // being changed. A line that finds no row here moves no stock.
            db::Consulta q(conexao, QStringLiteral("select QTDE from c000033 where CODIGO = :c and CODITEM = :i"));
            q.param(QStringLiteral("c"), r.CODIGO).param(QStringLiteral("i"), lote.LANCAMENTO);
            if (!q.proxima())
                continue;
            const double antes = q.real(QStringLiteral("QTDE"));
            q.fechar();
            if (antes == r.QTDE)
                continue;
            db::Consulta(conexao, QStringLiteral("update c000033 set QTDE = :q where CODIGO = :c"))
                .param(QStringLiteral("q"), r.QTDE)
                .param(QStringLiteral("c"), r.CODIGO)
                .executar();
            // Only the difference reaches the stock, since the run already entered the old
            // quantity. Moving 2 from one size to another, 6 to 4 and 4 to 6, takes 2 from the
            // first and adds 2 to the second.
            somarGrade(conexao, r.CODGRADE, r.QTDE - antes);
        }
    });
}

}  // namespace produtos
