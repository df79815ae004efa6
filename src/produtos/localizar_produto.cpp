#include "produtos/localizar_produto.h"

#include "core/busca_parte.h"
#include "core/texto.h"
#include "db/erro.h"

#include <memory>

namespace produtos {

namespace {

const QString kSelecao = QStringLiteral(
    "select p.CODIGO, p.PRODUTO, p.CODBARRA, p.UNIDADE, p.PRECOVENDA, s.ESTOQUE_ATUAL, p.CODGRUPO, p.CODSUBGRUPO, "
    "p.CODMARCA, p.CODFORNECEDOR, s.CODPRODUTO, s.CODFILIAL, s.ESTOQUE_INICIAL, s.ENTRADAS, s.SAIDAS, "
    "s.ULTIMA_ENTRADA, s.ULTIMA_SAIDA, s.NOTA_FISCAL from c000025 p join c000100 s on s.CODPRODUTO = p.CODIGO");

QString coluna(ModoProduto m) {
    switch (m) {
    case ModoProduto::Codigo:
        return QStringLiteral("p.CODIGO");
    case ModoProduto::CodBarras:
        return QStringLiteral("p.CODBARRA");
    default:
        return QStringLiteral("p.PRODUTO");
    }
}

QString filtroSituacao(SituacaoProduto s) {
    switch (s) {
    case SituacaoProduto::Ativos:
        return QStringLiteral("coalesce(p.SITUACAO, 0) <> 1");
    case SituacaoProduto::Inativos:
        return QStringLiteral("p.SITUACAO = 1");
    default:
        return QStringLiteral("1 = 1");
    }
}

// The text is a parameter; STARTING WITH and CONTAINING take "%" and "_" as
// the characters they are. Ordered by the indexed expression, so the first
// block comes at once.
// Codes and barcodes are compared as stored, so their plain indexes serve;
// names without case or accents ("FEIJAO" finds "FEIJÃO"), as every lookup
// compares them, through the index of that expression.
QString expressao(const QString& col) {
    return col == QLatin1String("p.PRODUTO") ? QStringLiteral("p.PRODUTO collate UNICODE_CI_AI") : col;
}

QString condicao(const QString& col, core::Referencia r) {
    return QStringLiteral("%1 %2 :T").arg(expressao(col), r == core::Referencia::Inicio ? QStringLiteral("starting with")
                                                                                         : QStringLiteral("containing"));
}

void carregar(db::Conexao& conexao, const QString& sql, const QVariantMap& params, db::ModeloTabela& modelo) {
    auto q = std::make_unique<db::Consulta>(conexao, sql);
    for (auto i = params.cbegin(); i != params.cend(); ++i)
        q->param(i.key(), i.value());
    modelo.carregarAosPoucos(std::move(q), core::kLinhasPorBloco);
}

}  // namespace

void pesquisarProdutos(db::Conexao& conexao, ModoProduto modo, core::Referencia referencia, const QString& texto,
                       SituacaoProduto situacao, db::ModeloTabela& modelo) {
    try {
        const QString t = texto.trimmed().toUpper();
        if (t.isEmpty()) {
            modelo.limpar();
            return;
        }
        const QString sit = filtroSituacao(situacao);
        if (t == QLatin1String("*")) {
            carregar(conexao, kSelecao + QStringLiteral(" where ") + sit, {}, modelo);
            return;
        }
        const QString col = coluna(modo);
        const QString ordem = QStringLiteral(" order by ") + expressao(col);
        QVariantMap params{{QStringLiteral("T"), t}};
        QString onde = QStringLiteral(" where ") + condicao(col, referencia) + QStringLiteral(" and ") + sit;
        if (modo == ModoProduto::Nome && referencia == core::Referencia::Parte)
            if (const auto j = core::juncaoParte(conexao, core::OrigemPedaco::NomeProduto, t, QStringLiteral("p.CODIGO"))) {
                onde.prepend(j->juncao);
                onde += j->restricao;
                params.insert(j->parametros);
            }
        // The first block itself tells whether anything matched: a separate
        // test for any match, with no order to walk, reads the name index
        // from the start of the walk to its end.
        carregar(conexao, kSelecao + onde + ordem, params, modelo);
        if (modelo.rowCount() > 0)
            return;
        // no match: perhaps the beginning of a size-grid item's barcode
        db::Consulta g(conexao, QStringLiteral("select first 1 CODPRODUTO from c000021 where CODBARRA starting with :T"));
        g.param(QStringLiteral("T"), t);
        if (g.proxima()) {
            const QString produto = g.texto(QStringLiteral("CODPRODUTO"));
            carregar(conexao,
                     kSelecao + QStringLiteral(" where ") + condicao(QStringLiteral("p.CODIGO"), referencia) +
                         QStringLiteral(" and ") + sit + QStringLiteral(" order by p.CODIGO"),
                     {{QStringLiteral("T"), produto}}, modelo);
            return;
        }
        carregar(conexao, kSelecao + QStringLiteral(" where ") + sit + ordem, {}, modelo);
    } catch (const db::Erro&) {
        modelo.limpar();
    }
}

const core::TabelaLista& listaProdutosPorNome() {
    static const core::TabelaLista lista{QStringLiteral("c000025"),
                                         {{QStringLiteral("CODIGO"), QStringLiteral("CÓDIGO"), {}},
                                          {QStringLiteral("PRODUTO"), QStringLiteral("PRODUTO"), {}},
                                          {QStringLiteral("UNIDADE"), QStringLiteral("UNID."), {}},
                                          {QStringLiteral("PRECOVENDA"), QStringLiteral("PREÇO "), {}}}};
    return lista;
}

void pesquisarProdutosPorNome(db::Conexao& conexao, core::Referencia referencia, const QString& texto,
                              db::ModeloTabela& modelo) {
    try {
        const QString t = core::maiusculas(texto.trimmed());
        if (t.isEmpty()) {
            modelo.limpar();
            return;
        }
        // The expression of the name's accent-insensitive index, so INÍCIO
        // walks it and the order needs no sort; the code breaks ties.
        const QString nome = QStringLiteral("PRODUTO collate UNICODE_CI_AI");
        const QString teste =
            referencia == core::Referencia::Inicio ? QStringLiteral(" starting with ") : QStringLiteral(" containing ");
        QVariantMap params{{QStringLiteral("T"), t}};
        QString juncao;
        QString limite;
        if (referencia == core::Referencia::Parte)
            if (const auto j = core::juncaoParte(conexao, core::OrigemPedaco::NomeProduto, t, QStringLiteral("c000025.CODIGO"))) {
                juncao = j->juncao;
                limite = j->restricao;
                params.insert(j->parametros);
            }
        carregar(conexao,
                 QStringLiteral("select CODIGO, PRODUTO, UNIDADE, PRECOVENDA from c000025") + juncao +
                     QStringLiteral(" where ") + nome + teste + QStringLiteral(":T") + limite + QStringLiteral(" order by ") + nome +
                     QStringLiteral(", CODIGO"),
                 params, modelo);
    } catch (const db::Erro&) {
        modelo.limpar();
    }
}

}  // namespace produtos
