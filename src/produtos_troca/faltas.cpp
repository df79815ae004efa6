/*
 * Builds the shortage report in two steps: listarFaltas reads the products moved in a period into
 * LinhaFalta rows, and montarRelatorioFaltas lays those rows, with the issuer, the heading and the
 * number masks, over the print layout. The rows pass between the two through the caller, so the
 * print does not query the products again. PESO is worked out once, while reading, by
 * quantidadePedir.
 */
#include "produtos_troca/faltas.h"

#include "db/conexao.h"

#include <QFile>

namespace produtos_troca {

// With a minimum of 10, a stock of 4 gives 6 and a stock of 12 gives 0. A negative stock raises
// the order: minimum 5 and stock -2 give 7.
double quantidadePedir(double minimo, double estoque) {
    const double d = minimo - estoque;
    return d > 0 ? d : 0;
}

std::vector<LinhaFalta> listarFaltas(db::Conexao& conexao, const FiltroFaltas& f) {
    // The movement join repeats a product once per movement; the grouping folds those rows into
    // one and sums QTDE over them. The brand is a subselect, so a product whose brand is not found
    // still comes out, with a null name.
    QString sql = QStringLiteral(
        "select p.CODIGO, p.PRODUTO, p.PRECOVENDA, p.PRECOCUSTO, s.ESTOQUE_ATUAL, p.CODMARCA, p.ESTOQUEMINIMO, "
        "(select first 1 m.NOME from c000019 m where m.CODIGO = p.CODMARCA), sum(mv.QTDE) "
        "from c000025 p join c000100 s on s.CODPRODUTO = p.CODIGO join c000032 mv on mv.CODPRODUTO = p.CODIGO "
        "where mv.DATA >= :DE and mv.DATA < :ATE");
    if (!f.subgrupo.isEmpty())
        sql += QStringLiteral(" and p.CODSUBGRUPO = :SUBGRUPO");
    // A stock of 0.5 counts as out of stock, since the test is below 1. The minimum filter takes
    // in a stock equal to the minimum, whose PESO is then 0.
    if (f.estoque == EstoqueFaltas::SemEstoque)
        sql += QStringLiteral(" and s.ESTOQUE_ATUAL < 1");
    else if (f.estoque == EstoqueFaltas::Minimo)
        sql += QStringLiteral(" and s.ESTOQUE_ATUAL <= p.ESTOQUEMINIMO");
    // A plain column added to the select has to be added to this list too.
    sql += QStringLiteral(" group by p.CODIGO, p.PRODUTO, p.PRECOVENDA, p.PRECOCUSTO, s.ESTOQUE_ATUAL, p.CODMARCA, "
                          "p.ESTOQUEMINIMO order by p.PRODUTO");
    db::Transacao t(conexao);
    db::Consulta q(t, sql);
    // whole days: a movement late on the last day is in, whatever its time
    q.param(QStringLiteral("DE"), QDateTime(f.de, QTime(0, 0)));
    // The upper bound is exclusive: for an `ate` of the 31st it is midnight of the following 1st.
    q.param(QStringLiteral("ATE"), QDateTime(f.ate.addDays(1), QTime(0, 0)));
    // Bound under the same test that put :SUBGRUPO into the text; the two must change together.
    if (!f.subgrupo.isEmpty())
        q.param(QStringLiteral("SUBGRUPO"), f.subgrupo);
    std::vector<LinhaFalta> r;
    while (q.proxima()) {
        LinhaFalta l;
        l.CODIGO = q.valor(0).toString();
        l.PRODUTO = q.valor(1).toString();
        l.PRECOVENDA = core::Moeda::deDouble(q.valor(2).toDouble());
        l.PRECOCUSTO = core::Moeda::deDouble(q.valor(3).toDouble());
        l.ESTOQUE_ATUAL = q.valor(4).toDouble();
        l.CODMARCA = q.valor(5).toString();
        l.PESO = quantidadePedir(q.valor(6).toDouble(), l.ESTOQUE_ATUAL);
        l.MARCA = q.valor(7).toString();
        l.QTDE = q.valor(8).toDouble();
        r.push_back(std::move(l));
    }
    // The cursor is closed before the commit ends the transaction it reads in.
    q.fechar();
    t.confirmar();
    return r;
}

core::LinhaRelatorio cabecalhoFaltas(const QString& de, const QString& ate, const QString& secao,
                                     const QString& estoque) {
    core::LinhaRelatorio l;
    l.LINHA[0] = QStringLiteral("RELATÓRIO DE FALTAS");
    l.LINHA[1] = QStringLiteral("PERÍODO: ") + de + QStringLiteral(" A ") + ate;
    l.LINHA[2] = QStringLiteral("SEÇÃO: ") + secao;
    l.LINHA[3] = QStringLiteral("ESTOQUE: ") + estoque;
    return l;
}

platform::Documento montarRelatorioFaltas(db::Conexao& conexao, const std::vector<LinhaFalta>& linhas,
                                          const core::LinhaRelatorio& cabecalho, const QString& mascaraValor,
                                          const QString& mascaraQtde) {
    platform::Dataset ds;
    ds.nome = QStringLiteral("fsproduto");
    using platform::TipoCampo;
    // The writes below address the fields by these names, so a rename has to reach both places;
    // ESTOQUE is filled from ESTOQUE_ATUAL.
    ds.definir({{QStringLiteral("CODIGO"), TipoCampo::Texto, 6},
                {QStringLiteral("PRODUTO"), TipoCampo::Texto, 60},
                {QStringLiteral("MARCA"), TipoCampo::Texto, 40},
                {QStringLiteral("PRECOCUSTO"), TipoCampo::Numero},
                {QStringLiteral("PRECOVENDA"), TipoCampo::Numero},
                {QStringLiteral("ESTOQUE"), TipoCampo::Numero},
                {QStringLiteral("QTDE"), TipoCampo::Numero},
                {QStringLiteral("PESO"), TipoCampo::Numero},
                {QStringLiteral("CODMARCA"), TipoCampo::Texto, 6}});
    for (const LinhaFalta& l : linhas) {
        const int n = ds.novaLinha();
        ds.gravar(n, QStringLiteral("CODIGO"), l.CODIGO);
        ds.gravar(n, QStringLiteral("PRODUTO"), l.PRODUTO);
        ds.gravar(n, QStringLiteral("MARCA"), l.MARCA);
        ds.gravar(n, QStringLiteral("PRECOCUSTO"), l.PRECOCUSTO.toDouble());
        ds.gravar(n, QStringLiteral("PRECOVENDA"), l.PRECOVENDA.toDouble());
        ds.gravar(n, QStringLiteral("ESTOQUE"), l.ESTOQUE_ATUAL);
        ds.gravar(n, QStringLiteral("QTDE"), l.QTDE);
        ds.gravar(n, QStringLiteral("PESO"), l.PESO);
        ds.gravar(n, QStringLiteral("CODMARCA"), l.CODMARCA);
    }
    platform::Dados dados;
    dados.definir(std::move(ds));
    dados.definir(core::datasetEmitente(conexao));
    dados.definir(core::datasetRelatorio(cabecalho));
    core::definirMascaras(dados, mascaraValor, mascaraQtde);
    const platform::Modelo modelo =
        platform::abrirModelo(QStringLiteral("rel\\f000084.fr3"), platform::SemModelo::LayoutProprio, [] {
            // The built-in layout comes from the program's own Qt resources, not from disk.
            QFile f(QStringLiteral(":/rel/f000084.xml"));
            f.open(QIODevice::ReadOnly);
            return platform::lerModelo(f.readAll());
        });
    return platform::montar(modelo, dados);
}

}  // namespace produtos_troca
