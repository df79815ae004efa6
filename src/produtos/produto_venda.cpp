// Product reads of the item entry and its pickers.
#include "produtos/produto_venda.h"

#include "core/busca_parte.h"
#include "core/codigos.h"

#include <QDateTime>

namespace produtos {

namespace {

// Needs the aliases p for c000025 and f for c000009 in the query that uses it. lerLinha reads
// these columns by name, so a field added there must be added here too.
const QString kColunasProduto = QStringLiteral(
    "p.CODIGO, p.CODBARRA, p.PRODUTO, p.UNIDADE, p.PRECOVENDA, p.PRECOVENDA1, p.PRECOVENDA2, p.PRECOVENDA3, "
    "p.PRECOVENDA4, p.PRECOVENDA5, p.PRECOATACADO1, p.PRECOATACADO2, p.PRECOATACADO3, p.PRECOATACADO4, "
    "p.PRECOATACADO5, p.USA_TB_PC, p.USA_GRADE, p.USA_SERIAL, p.CST, p.ALIQUOTA, p.PISCOFINS, p.CODGRUPO, "
    "p.CODSUBGRUPO, p.CODFORNECEDOR, f.NOME as FORNECEDOR, p.CODRECEITA");

// A lightning-promotion copy is sold only up to its end moment; after it the
// product screen removes it at its next opening, and until then the copy must
// not be found here (its promotional price would go on being offered).
const QString kEmOferta =
    QStringLiteral("(p.DATA_PROMO_RELAMPAGO is null or p.DATA_PROMO_RELAMPAGO >= :agora)");

// Reads the row the query stands on, so proxima must have returned true before the call.
ProdutoVenda lerLinha(const db::Consulta& q) {
    ProdutoVenda p;
    p.codigo = q.texto(QStringLiteral("CODIGO"));
    p.codbarra = q.texto(QStringLiteral("CODBARRA"));
    p.produto = q.texto(QStringLiteral("PRODUTO"));
    p.unidade = q.texto(QStringLiteral("UNIDADE"));
    p.precovenda = q.moeda(QStringLiteral("PRECOVENDA"));
    // The arrays start at 0 and the columns at 1: PRECOVENDA1 goes to precovendaN[0],
    // PRECOATACADO5 to precoatacadoN[4].
    for (int i = 0; i < 5; ++i) {
        p.precovendaN[i] = q.moeda(QStringLiteral("PRECOVENDA%1").arg(i + 1));
        p.precoatacadoN[i] = q.moeda(QStringLiteral("PRECOATACADO%1").arg(i + 1));
    }
    p.usa_tb_pc = q.texto(QStringLiteral("USA_TB_PC"));
    // Only the value 1 turns the flag on; 0, 2 or another number counts as no.
    p.usa_grade = q.inteiro(QStringLiteral("USA_GRADE")) == 1;
    p.usa_serial = q.inteiro(QStringLiteral("USA_SERIAL")) == 1;
    p.cst = q.texto(QStringLiteral("CST"));
    p.aliquota = q.real(QStringLiteral("ALIQUOTA"));
    p.piscofins = q.texto(QStringLiteral("PISCOFINS"));
    p.codgrupo = q.texto(QStringLiteral("CODGRUPO"));
    p.codsubgrupo = q.texto(QStringLiteral("CODSUBGRUPO"));
    p.codfornecedor = q.texto(QStringLiteral("CODFORNECEDOR"));
    p.fornecedor = q.texto(QStringLiteral("FORNECEDOR"));
    p.codreceita = q.texto(QStringLiteral("CODRECEITA"));
    return p;
}

// The first active product the condition finds (its parameter is :valor).
std::optional<ProdutoVenda> produtoOnde(db::Conexao& conexao, const QString& condicao, const QString& valor) {
    // `condicao` becomes part of the SQL, so callers pass fixed text and send what the user typed
    // through `valor`. The left join keeps products without a supplier. SITUACAO = 0 leaves out
    // null as well, unlike pesquisarAuto, which accepts it.
    db::Consulta q(conexao, QStringLiteral("select first 1 ") + kColunasProduto +
                                QStringLiteral(" from c000025 p left join c000009 f on f.CODIGO = p.CODFORNECEDOR "
                                               "where p.SITUACAO = 0 and ") +
                                kEmOferta + QStringLiteral(" and ") + condicao);
    q.param(QStringLiteral("valor"), valor);
    // The end of a promotion is judged by this machine's clock, not the server's.
    q.param(QStringLiteral("agora"), QDateTime::currentDateTime());
    if (!q.proxima())
        return std::nullopt;
    return lerLinha(q);
}

}  // namespace

// Does no padding: "42" does not find "000042", so callers complete the code first. An inactive
// product or an ended promotion gives nullopt, just like an unknown code.
std::optional<ProdutoVenda> lerProdutoAtivo(db::Conexao& conexao, const QString& codigo) {
    if (codigo.size() > 6)
        return std::nullopt;
    return produtoOnde(conexao, QStringLiteral("p.CODIGO = :valor"), codigo);
}

// Tries the text as product barcode, product code, serial, grid barcode and part of a name, in
// that order, and stops at the first hit. The length limits decide which steps run: a text of 20
// characters skips both barcodes and the code and goes to serial and name. When nothing matches,
// `b` returns as it was constructed.
BuscaProduto buscarProduto(db::Conexao& conexao, const QString& texto, bool estoqueNegativo, bool completarCodigo) {
    BuscaProduto b;
    // Changes `b` only on a hit, so a failed step leaves nothing behind for the next one. The
    // returned bool lets each lookup stand inside a condition.
    auto achou = [&b](std::optional<ProdutoVenda> p) {
        if (!p)
            return false;
        b.produto = std::move(p);
        b.resultado = BuscaProduto::Resultado::Produto;
        return true;
    };
    if (texto.isEmpty())
        return b;
    // a text longer than a column cannot be in it
    if (texto.size() <= 13 && achou(produtoOnde(conexao, QStringLiteral("p.CODBARRA = :valor"), texto)))
        return b;
    // With completarCodigo, "42" is looked up as "000042"; without it the text must equal the
    // stored code.
    if (texto.size() <= 6 &&
        achou(lerProdutoAtivo(conexao, completarCodigo ? core::zerarcodigo(texto, 6) : texto)))
        return b;
    // Finds the product through its serial. If that product is inactive or its promotion has
    // ended, the search goes on with the grid barcode.
    if (texto.size() <= 30) {
        db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO, CODPRODUTO from c000022 where SERIAL = :serial"));
        q.param(QStringLiteral("serial"), texto);
        if (q.proxima()) {
            // Kept aside and put into serialPreset only once the product itself is accepted, so a
            // preset does not appear without its product.
            const QString codigo = q.texto(QStringLiteral("CODIGO"));
            if (achou(lerProdutoAtivo(conexao, q.texto(QStringLiteral("CODPRODUTO"))))) {
                b.serialPreset = codigo;
                return b;
            }
        }
    }
    if (texto.size() <= 13) {
        db::Consulta q(conexao,
                       QStringLiteral("select first 1 CODIGO, CODPRODUTO, ESTOQUE from c000021 where CODBARRA = :barra"));
        q.param(QStringLiteral("barra"), texto);
        if (q.proxima()) {
            const QString codigo = q.texto(QStringLiteral("CODIGO"));
            // Read now, but used only after the product is found: an inactive product takes
            // precedence over the stock question.
            const bool temEstoque = q.real(QStringLiteral("ESTOQUE")) > 0;
            if (achou(lerProdutoAtivo(conexao, q.texto(QStringLiteral("CODPRODUTO"))))) {
                b.gradePreset = codigo;
                // Has to come after achou, which sets the result to Produto. Product and
                // gradePreset stay filled, so the caller still knows which item lacks stock. A
                // grid stock of 0 gives GradeSemEstoque, 0.5 stays Produto, and with
                // estoqueNegativo both stay Produto.
                if (!estoqueNegativo && !temEstoque)
                    b.resultado = BuscaProduto::Resultado::GradeSemEstoque;
                return b;
            }
        }
    }
    // a capital letter, accented ones too ("ÉGUA"); names compared without
    // case or accents, as every product lookup compares them
    const QChar primeiro = texto.front();
    // "CANETA" is searched as a name; "caneta" or a text starting with a digit ends here without a
    // result.
    if (primeiro.isLetter() && primeiro.isUpper()) {
        // The join and its restriction are optional extras: when juncaoParte returns nothing, the
        // containing condition, present in both cases, selects the rows alone.
        const auto j = core::juncaoParte(conexao, core::OrigemPedaco::NomeProduto, texto, QStringLiteral("p.CODIGO"));
        // Two rows are enough to tell a single match from several, so no more are fetched. The
        // second sort key fixes the order among products whose names compare equal.
        db::Consulta q(conexao, QStringLiteral("select first 2 p.CODIGO from c000025 p") + (j ? j->juncao : QString()) +
                                    QStringLiteral(" where p.SITUACAO = 0 and ") + kEmOferta +
                                    QStringLiteral(" and p.PRODUTO collate UNICODE_CI_AI containing :texto") +
                                    (j ? j->restricao : QString()) +
                                    QStringLiteral(" order by p.PRODUTO collate UNICODE_CI_AI, p.CODIGO"));
        if (j)
            for (auto i = j->parametros.cbegin(); i != j->parametros.cend(); ++i)
                q.param(i.key(), i.value());
        q.param(QStringLiteral("texto"), texto);
        q.param(QStringLiteral("agora"), QDateTime::currentDateTime());
        QStringList codigos;
        while (q.proxima())
            codigos << q.texto(QStringLiteral("CODIGO"));
        // This query brings only codes, so a single match is read again through lerProdutoAtivo to
        // fill in prices and the other fields.
        if (codigos.size() == 1) {
            achou(lerProdutoAtivo(conexao, codigos.front()));
        } else if (codigos.size() > 1) {
            // No product is chosen for the user here: only the first code in name order is handed
            // over, and `produto` stays unset.
            b.resultado = BuscaProduto::Resultado::VariosNomes;
            b.primeiroDoNome = codigos.front();
        }
    }
    return b;
}

// The text is a two-letter prefix and one digit: "at3" gives precoatacadoN[2], "vr5" gives
// precovendaN[4]. Other forms, such as "vr0", "at9" or a different length, fall back to the normal
// sale price. A table price of zero is returned as it is, with no fallback.
core::Moeda precoDaTabela(const ProdutoVenda& p, const QString& tipo_preco) {
    if (tipo_preco.size() == 3) {
        // toInt gives 0 when the last character is not a digit, which the range test below rejects
        // before it can index the array.
        const int n = tipo_preco.mid(2).toInt();
        if (n >= 1 && n <= 5) {
            if (tipo_preco.startsWith(QLatin1String("at")))
                return p.precoatacadoN[n - 1];
            if (tipo_preco.startsWith(QLatin1String("vr")))
                return p.precovendaN[n - 1];
        }
    }
    return p.precovenda;
}

namespace {

// The values fill LinhaGradeVenda by position, so their order must follow its fields; swapping two
// of the texts would still compile. Both grid queries have to select these five columns.
LinhaGradeVenda lerGrade(const db::Consulta& q) {
    return {q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("NUMERACAO")), q.texto(QStringLiteral("CODBARRA")),
            q.texto(QStringLiteral("COR")), q.real(QStringLiteral("ESTOQUE"))};
}

}  // namespace

// Without estoqueNegativo, grid rows with zero, negative or null stock are left out, since null >
// 0 is not true in SQL.
QList<LinhaGradeVenda> gradesDoProduto(db::Conexao& conexao, const QString& codproduto, bool estoqueNegativo) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, NUMERACAO, CODBARRA, COR, ESTOQUE from c000021 "
                                           "where CODPRODUTO = :produto") +
                                (estoqueNegativo ? QString() : QStringLiteral(" and ESTOQUE > 0")) +
                                QStringLiteral(" order by CODIGO"));
    q.param(QStringLiteral("produto"), codproduto);
    QList<LinhaGradeVenda> l;
    while (q.proxima())
        l << lerGrade(q);
    return l;
}

// Takes the grid row's own code, not the product's, and does not filter by stock, so it also finds
// a row that gradesDoProduto leaves out.
std::optional<LinhaGradeVenda> gradePorCodigo(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, NUMERACAO, CODBARRA, COR, ESTOQUE from c000021 "
                                           "where CODIGO = :codigo"));
    q.param(QStringLiteral("codigo"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return lerGrade(q);
}

// SITUACAO reads differently per table: in c000022 the value 1 keeps a serial in this list, while
// in c000025 a 1 marks the product inactive.
QList<SerialVenda> seriaisDoProduto(db::Conexao& conexao, const QString& codproduto) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, SERIAL from c000022 where CODPRODUTO = :produto "
                                           "and SITUACAO = 1 order by CODIGO"));
    q.param(QStringLiteral("produto"), codproduto);
    QList<SerialVenda> l;
    while (q.proxima())
        l << SerialVenda{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("SERIAL"))};
    return l;
}

// Same SITUACAO condition as the list above, applied to one serial by its code. nullopt covers
// both an unknown code and a serial in another situation; the serial step of buscarProduto does
// not make that distinction.
std::optional<SerialVenda> serialEmEstoque(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, SERIAL from c000022 where CODIGO = :codigo and SITUACAO = 1"));
    q.param(QStringLiteral("codigo"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return SerialVenda{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("SERIAL"))};
}

// A product without a balance row counts as 0, not as an error.
double estoqueAtual(db::Conexao& conexao, const QString& codproduto) {
    db::Consulta q(conexao, QStringLiteral("select first 1 ESTOQUE_ATUAL from c000100 where CODPRODUTO = :produto"));
    q.param(QStringLiteral("produto"), codproduto);
    return q.proxima() ? q.real(QStringLiteral("ESTOQUE_ATUAL")) : 0.0;
}

// The stored balance minus the quantities this terminal holds in CL00001; lines of other terminals
// are not subtracted. With a balance of 10 and lines of 2.5 and 1, the result is 6.5; with no
// balance row it is -3.5. Each coalesce is needed because null on either side would make the whole
// difference null.
double estoqueDisponivel(db::Conexao& conexao, const QString& terminal, const QString& codproduto) {
    db::Consulta q(conexao,
                   QStringLiteral("select coalesce((select first 1 cast(ESTOQUE_ATUAL as numeric(18,4)) from c000100 "
                                  "where CODPRODUTO = :produto), 0) - coalesce((select sum(cast(QTDE as numeric(18,4))) "
                                  "from CL00001 where TERMINAL = :terminal and CODPRODUTO = :produto), 0) as DISPONIVEL "
                                  "from rdb$database"));
    q.param(QStringLiteral("produto"), codproduto);
    q.param(QStringLiteral("terminal"), terminal);
    q.proxima();
    // The value passes through core::Moeda, which counts whole ten-thousandths, so the four
    // decimals of the SQL survive: 6.5 is 65000, divided by 10000.
    return static_cast<double>(q.moeda(QStringLiteral("DISPONIVEL")).decimilesimos()) / 10000.0;
}

// Builds the statement from the filled filters only and joins them with "and". Each condition and
// its parameter are added together, because the loop before the read binds everything in `params`,
// and a name without a place in the SQL would not match the statement.
QList<LinhaAuto> pesquisarAuto(db::Conexao& conexao, const FiltroAuto& f, int limite) {
    QVariantMap params;
    std::optional<core::JuncaoParte> j;
    // The extra join serves only the search for a part of the name; a search by the beginning uses
    // "starting with" and goes without it.
    if (!f.produto.isEmpty() && !f.inicio)
        j = core::juncaoParte(conexao, core::OrigemPedaco::NomeProduto, f.produto, QStringLiteral("p.CODIGO"));
    if (j)
        params.insert(j->parametros);
    // The join text goes in at %2, before the where clause, while its restriction has to wait
    // until the conditions are added below. Only SITUACAO 1 is excluded; null counts as active.
    QString sql = QStringLiteral(
        "select first %1 p.CODIGO, p.CODBARRA, p.PRODUTO, p.AUTO_APLICACAO, p.LOCALICAZAO, p.UNIDADE, p.PRECOVENDA, "
        "f.NOME as FORNECEDOR, m.NOME as MARCA from c000025 p left join c000009 f on f.CODIGO = p.CODFORNECEDOR "
        "left join c000019 m on m.CODIGO = p.CODMARCA%2 where coalesce(p.SITUACAO, 0) <> 1")
                      .arg(limite)
                      .arg(j ? j->juncao : QString());
    // With no name filter, products whose name is null or empty are left out of the list.
    if (f.produto.isEmpty()) {
        sql += QStringLiteral(" and coalesce(p.PRODUTO, '') <> ''");
    } else {
        sql += f.inicio ? QStringLiteral(" and p.PRODUTO collate UNICODE_CI_AI starting with :produto")
                        : QStringLiteral(" and p.PRODUTO collate UNICODE_CI_AI containing :produto");
        if (j)
            sql += j->restricao;
        params[QStringLiteral("produto")] = f.produto;
    }
    // The column expressions are fixed texts from this table and may go into the SQL; the values
    // typed by the user are bound as parameters.
    const std::pair<const QString*, const char*> contem[] = {
        {&f.codigo, "p.CODIGO"},
        {&f.referencia, "upper(p.CODBARRA)"},
        {&f.aplicacao, "upper(p.AUTO_APLICACAO)"},
        {&f.complemento, "upper(p.AUTO_COMPLEMENTO)"},
    };
    int n = 0;
    for (const auto& [valor, coluna] : contem) {
        if (valor->isEmpty())
            continue;
        // The number grows only for filled filters: with `codigo` empty and `referencia` and
        // `aplicacao` filled, the parameters are c1 and c2.
        const QString nome = QStringLiteral("c%1").arg(++n);
        sql += QStringLiteral(" and %1 containing :%2").arg(QString::fromLatin1(coluna), nome);
        params[nome] = *valor;
    }
    if (!f.codfornecedor.isEmpty()) {
        sql += QStringLiteral(" and p.CODFORNECEDOR = :fornecedor");
        params[QStringLiteral("fornecedor")] = f.codfornecedor;
    }
    if (!f.codmarca.isEmpty()) {
        sql += QStringLiteral(" and p.CODMARCA = :marca");
        params[QStringLiteral("marca")] = f.codmarca;
    }
    sql += QStringLiteral(" order by p.PRODUTO");
    db::Consulta q(conexao, sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.param(it.key(), it.value());
    QList<LinhaAuto> l;
    while (q.proxima()) {
        LinhaAuto a;
        a.codigo = q.texto(QStringLiteral("CODIGO"));
        a.codbarra = q.texto(QStringLiteral("CODBARRA"));
        a.produto = q.texto(QStringLiteral("PRODUTO"));
        a.auto_aplicacao = q.texto(QStringLiteral("AUTO_APLICACAO"));
        // Field and column share this spelling; changing it in the statement alone would break the
        // read by name.
        a.localicazao = q.texto(QStringLiteral("LOCALICAZAO"));
        a.unidade = q.texto(QStringLiteral("UNIDADE"));
        a.precovenda = q.moeda(QStringLiteral("PRECOVENDA"));
        a.fornecedor = q.texto(QStringLiteral("FORNECEDOR"));
        a.marca = q.texto(QStringLiteral("MARCA"));
        l << a;
    }
    return l;
}

// An unknown code gives an empty text instead of an error, so the caller cannot tell it from a
// product without this text.
QString aplicacaoProduto(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select APLICACAO from c000025 where CODIGO = :codigo"));
    q.param(QStringLiteral("codigo"), codigo);
    return q.proxima() ? q.texto(QStringLiteral("APLICACAO")) : QString();
}

// When c000001 has no row, the result keeps the values ConfigItem is constructed with.
ConfigItem lerConfigItem(db::Conexao& conexao) {
    ConfigItem c;
    db::Consulta q(conexao, QStringLiteral("select first 1 DESCONTO_PRODUTO, CADASTRO_PRODUTO from c000001"));
    if (q.proxima()) {
        c.descontoProduto = q.real(QStringLiteral("DESCONTO_PRODUTO"));
        c.cadastroProduto = q.texto(QStringLiteral("CADASTRO_PRODUTO"));
    }
    return c;
}

// Group and code must both match, so a subgroup code that exists only under another group gives
// nullopt.
std::optional<QString> subgrupoDoGrupo(db::Conexao& conexao, const QString& codgrupo, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select SUBGRUPO from c000018 where CODGRUPO = :grupo and CODIGO = :codigo"));
    q.param(QStringLiteral("grupo"), codgrupo);
    q.param(QStringLiteral("codigo"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return q.texto(QStringLiteral("SUBGRUPO"));
}

}  // namespace produtos
