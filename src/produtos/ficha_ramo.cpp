/*
 * Supplies the product forms of two trades with starting values, record reading, a stock position,
 * twelve months of movement and a filtered search. Both sets of defaults start from one common
 * map, keyed by column name like the map read from the table. The monthly figures take a single
 * query whose rows are sorted into months in memory. The search collects conditions and their
 * parameters side by side, then hands the query to the table model, which fetches the rows.
 */
#include "produtos/ficha_ramo.h"

#include "core/logs.h"
#include "core/texto.h"
#include "db/erro.h"
#include "db/modelo_tabela.h"

#include <cmath>
#include <memory>

namespace produtos {

const char* const kTipoRevenda = "00 - Mercadoria para Revenda";
const char* const kAliquotaForaDaFaixa = "Aliquota fora da faixa!";

namespace {

// The inventory date is the last day of the previous year: for any day in 2024 it is 31 December
// 2023 at midnight.
Produto padroesComuns(const QDate& hoje) {
    return {
        {QStringLiteral("UNIDADE"), QStringLiteral("UN")},
        {QStringLiteral("ESTOQUE"), 0.0},
        {QStringLiteral("CST"), QStringLiteral("000")},
        {QStringLiteral("ALIQUOTA"), 17.0},
        {QStringLiteral("SITUACAO"), 0},
        {QStringLiteral("USA_BALANCA"), 2},
        {QStringLiteral("USA_SERIAL"), 0},
        {QStringLiteral("USA_GRADE"), 0},
        {QStringLiteral("TIPO"), QStringLiteral("VENDA")},
        {QStringLiteral("DATA_INVENTARIO"), QDateTime(QDate(hoje.year() - 1, 12, 31), QTime(0, 0))},
        {QStringLiteral("CUSTO_INVENTARIO"), 0.0},
        {QStringLiteral("ESTOQUE_INVENTARIO"), 0.0},
    };
}

}  // namespace

Produto padroesProdutoAuto(const QDate& hoje) { return padroesComuns(hoje); }

Produto padroesProdutoFarma(const QDate& hoje) {
    Produto p = padroesComuns(hoje);
    p.insert(QStringLiteral("CODGRUPO"), QStringLiteral("000001"));
    // Inserting under an existing key replaces its value, so this overrides the common "VENDA".
    p.insert(QStringLiteral("TIPO"), QString::fromUtf8(kTipoRevenda));
    return p;
}

// The code as second sort key keeps products of the same name in a fixed order, so a position in
// this list means the same product each time it is read from unchanged data.
QStringList codigosProdutosPorNome(db::Conexao& conexao) {
    QStringList codigos;
    db::Consulta q(conexao, QStringLiteral("select CODIGO from c000025 order by PRODUTO, CODIGO"));
    while (q.proxima())
        codigos << q.texto(QStringLiteral("CODIGO"));
    return codigos;
}

// An unknown code gives an empty map, which is how the caller can tell it was not found. Keys are
// trimmed and upper-cased to match the column names used as keys in the defaults.
Produto lerProduto(db::Conexao& conexao, const QString& codigo) {
    Produto p;
    db::Consulta q(conexao, QStringLiteral("select * from c000025 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    if (q.proxima())
        for (int i = 0; i < q.colunas(); ++i)
            p.insert(q.nomeColuna(i).trimmed().toUpper(), q.valor(i));
    return p;
}

// Exact comparison of doubles works here because whole numbers of this size are represented
// exactly. A rate such as 17.5 is refused, and so is a computed value that is off by a tiny
// fraction.
bool aliquotaPermitida(double aliquota) {
    for (const double a : {0.0, 7.0, 12.0, 17.0, 18.0, 25.0, 27.0})
        if (aliquota == a)
            return true;
    return false;
}

// nullopt stands for a product without a balance row, which differs from one whose figures are all
// zero. An empty code returns at once without a query.
std::optional<PosicaoEstoque> posicaoEstoque(db::Conexao& conexao, const QString& codproduto) {
    if (codproduto.isEmpty())
        return std::nullopt;
    db::Consulta q(conexao, QStringLiteral("select first 1 ESTOQUE_INICIAL, ENTRADAS, SAIDAS, ESTOQUE_ATUAL, "
                                           "ULTIMA_ENTRADA, ULTIMA_SAIDA, NOTA_FISCAL from c000100 where CODPRODUTO = :C"));
    q.param(QStringLiteral("C"), codproduto);
    if (!q.proxima())
        return std::nullopt;
    PosicaoEstoque p;
    p.estoqueInicial = q.real(QStringLiteral("ESTOQUE_INICIAL"));
    p.entradas = q.real(QStringLiteral("ENTRADAS"));
    p.saidas = q.real(QStringLiteral("SAIDAS"));
    p.estoqueAtual = q.real(QStringLiteral("ESTOQUE_ATUAL"));
    p.ultimaEntrada = q.dataHora(QStringLiteral("ULTIMA_ENTRADA"));
    p.ultimaSaida = q.dataHora(QStringLiteral("ULTIMA_SAIDA"));
    p.notaFiscal = q.texto(QStringLiteral("NOTA_FISCAL"));
    return p;
}

// Thirteen month starts bound twelve months, the current one last. For 10 May 2024, limites[0] is
// 1 June 2023, limites[11] is 1 May 2024 and limites[12] is 1 June 2024, which only closes the
// range and gets no label.
MovimentoMensal movimentoMensal(db::Conexao& conexao, const QString& codproduto, const QDate& hoje) {
    MovimentoMensal m;
    const QDate primeiro(hoje.year(), hoje.month(), 1);
    for (int k = 0; k < 13; ++k)
        m.limites[k] = primeiro.addMonths(k - 11);
    for (int k = 0; k < 12; ++k)
        m.rotulos << m.limites[k].toString(QStringLiteral("MM/yyyy"));
    // one pass over the product's rows of the period; each row falls in the
    // month whose bounds hold its date
    db::Consulta q(conexao, QStringLiteral("select MOVIMENTO, DATA, QTDE from c000032 where CODPRODUTO = :C and "
                                           "MOVIMENTO in (1, 2, 9) and DATA >= :DE and DATA < :ATE"));
    q.param(QStringLiteral("C"), codproduto);
    q.param(QStringLiteral("DE"), QDateTime(m.limites[0], QTime(0, 0)));
    q.param(QStringLiteral("ATE"), QDateTime(m.limites[12], QTime(0, 0)));
    while (q.proxima()) {
        const QDate d = q.dataHora(QStringLiteral("DATA")).date();
        // Counts whole months from the first bound. With that bound at June 2023, a row of 20
        // February 2024 gives 12 + 2 - 6 = 8, the entry whose label is 02/2024.
        const int mes = (d.year() - m.limites[0].year()) * 12 + d.month() - m.limites[0].month();
        // The query already limits the dates; this test keeps an unexpected one from indexing
        // outside the twelve entries.
        if (mes < 0 || mes > 11)
            continue;
        // Kind 1 adds to the purchases, while kinds 2 and 9 both add to the sales. A month without
        // rows keeps its initial value.
        const double qtde = q.real(QStringLiteral("QTDE"));
        (q.inteiro(QStringLiteral("MOVIMENTO")) == 1 ? m.compras : m.vendas)[mes] += qtde;
    }
    return m;
}

void pesquisarProdutosAuto(db::Conexao& conexao, const FiltroProdutoAuto& f, db::ModeloTabela& modelo) {
    // The name through the expression of its index on the upper-cased name,
    // and ordered by that expression alone, so the first rows come from a
    // walk of the index in name order without sorting the table.
    const QString nome = QStringLiteral("upper(p.PRODUTO)");
    // Each condition is added together with its parameter, so the names bound at the end are
    // exactly those in the statement.
    QStringList onde;
    QVariantMap params;
    const QString produto = core::maiusculas(f.produto.trimmed());
    if (!produto.isEmpty()) {
        onde << nome + (f.inicio ? QStringLiteral(" starting with :PRODUTO") : QStringLiteral(" containing :PRODUTO"));
        params.insert(QStringLiteral("PRODUTO"), produto);
    } else {
        onde << QStringLiteral("p.PRODUTO <> ''");
    }
    // A null SITUACAO counts as active: coalesce makes it 0, and it fails the test for inactive.
    // Any other choice of `situacao` adds no condition and lists both.
    if (f.situacao == SituacaoAuto::Ativos)
        onde << QStringLiteral("coalesce(p.SITUACAO, 0) <> 1");
    else if (f.situacao == SituacaoAuto::Inativos)
        onde << QStringLiteral("p.SITUACAO = 1");
    const auto contem = [&](const QString& texto, const char* coluna, const char* param) {
        const QString t = core::maiusculas(texto.trimmed());
        if (t.isEmpty())
            return;
        onde << QStringLiteral("upper(p.%1) containing :%2").arg(QString::fromLatin1(coluna), QString::fromLatin1(param));
        params.insert(QString::fromLatin1(param), t);
    };
    // Marks how many conditions exist before the narrowing filters. With no name and only active
    // products that is 2; a brand filter then makes it 3, and the larger count is what reveals
    // that some filter was given.
    const int semNome = static_cast<int>(onde.size());
    contem(f.codigo, "CODIGO", "CODIGO");
    contem(f.referencia, "CODBARRA", "REFERENCIA");
    contem(f.aplicacao, "AUTO_APLICACAO", "APLICACAO");
    contem(f.complemento, "AUTO_COMPLEMENTO", "COMPLEMENTO");
    if (!f.codfornecedor.isEmpty()) {
        onde << QStringLiteral("p.CODFORNECEDOR = :FORNECEDOR");
        params.insert(QStringLiteral("FORNECEDOR"), f.codfornecedor);
    }
    if (!f.codmarca.isEmpty()) {
        onde << QStringLiteral("p.CODMARCA = :MARCA");
        params.insert(QStringLiteral("MARCA"), f.codmarca);
    }
    // Without a name, a code or text that may sit anywhere in the table is
    // better found by one pass over it and a sort of what matched than by a
    // walk of the whole name index.
    const bool varrer = produto.isEmpty() && onde.size() > semNome;
    // Appending '' leaves the sort order as it is but makes the expression differ from the indexed
    // one, so the database sorts the matches instead of walking the name index. The query lives on
    // the heap because it must outlast this function.
    auto q = std::make_unique<db::Consulta>(
        conexao, QStringLiteral("select p.CODIGO, p.CODBARRA, p.PRODUTO, p.AUTO_APLICACAO, p.LOCALICAZAO, p.PRECOVENDA, "
                                "p.UNIDADE, f.NOME as FORNECEDOR, m.NOME as MARCA from c000025 p "
                                "left join c000009 f on f.CODIGO = p.CODFORNECEDOR "
                                "left join c000019 m on m.CODIGO = p.CODMARCA where ") +
                     onde.join(QStringLiteral(" and ")) + QStringLiteral(" order by ") + nome +
                     (varrer ? QStringLiteral(" || ''") : QString()));
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q->param(it.key(), it.value());
    // Ownership of the query passes to the model here, so `q` must not be used afterwards.
    modelo.carregarAosPoucos(std::move(q), 100);
}

namespace {

// A table name cannot be a bound parameter, so it goes into the text. Both callers below pass a
// fixed name, and a new one should do the same rather than pass typed text.
QList<QPair<QString, QString>> nomesPorNome(db::Conexao& conexao, const QString& tabela) {
    QList<QPair<QString, QString>> r;
    db::Consulta q(conexao, QStringLiteral("select CODIGO, NOME from %1 order by NOME").arg(tabela));
    while (q.proxima())
        r.append({q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("NOME"))});
    return r;
}

}  // namespace

QList<QPair<QString, QString>> fornecedoresPorNome(db::Conexao& conexao) {
    return nomesPorNome(conexao, QStringLiteral("c000009"));
}

QList<QPair<QString, QString>> marcasPorNome(db::Conexao& conexao) {
    return nomesPorNome(conexao, QStringLiteral("c000019"));
}

// Only records the exclusion, on the connection it is given; the product row itself is not touched
// here.
void registrarExclusaoProduto(db::Conexao& econexao2, const QString& usuario, const QString& codigo,
                              const QString& nome) {
    core::log(econexao2, usuario, QStringLiteral("PRODUTO"), codigo, QStringLiteral("EXCLUIU"), nome);
}

}  // namespace produtos
