// The brand and group share report: conditions, sums, shares and header lines.
#include "vendas/relatorio_marca_grupo.h"

#include "core/datas.h"
#include "moeda/moeda.h"

#include <QHash>
#include <QTime>

namespace vendas {

namespace {

// filtros() and aplicarFiltros() both rely on this test, so a condition and its value are either
// both present or both absent.
bool semEscolha(const QString& entrada) { return entrada.isEmpty() || entrada == QStringLiteral("TODOS"); }

// Sales and sale returns; each movement's DOUBLE total is taken to the
// ten-thousandth before it is added, so the sums are exact.
const char* const kMovimentosVenda =
    "from c000032 m join c000025 p on p.CODIGO = m.CODPRODUTO "
    "where m.MOVIMENTO in (2, 9) and m.DATA >= :datai and m.DATA < :dataf";
// This needs the movement table under the alias m, as do the three statements that use it.
const char* const kSoma = "sum(cast(m.TOTAL as numeric(18, 4)))";

// The period's days whole: a movement stamped with a time of day on the last day is in it.
void periodo(db::Consulta& q, const PedidoMarcaGrupo& p) {
    q.param(QStringLiteral("datai"), QDateTime(p.inicio, QTime(0, 0)));
    // For a period ending 31/03 the exclusive bound is 01/04 at 00:00, so a movement of 31/03 at
    // 23:59 still counts.
    q.param(QStringLiteral("dataf"), QDateTime(p.fim.addDays(1), QTime(0, 0)));
}

// The conditions name the alias p, so they fit only statements that join c000025 under it. They
// start with " and" and must follow an existing where clause.
QString filtros(const PedidoMarcaGrupo& p) {
    QString sql;
    if (!semEscolha(p.marca))
        sql += QStringLiteral(" and p.CODMARCA = :marca");
    if (!semEscolha(p.grupo))
        sql += QStringLiteral(" and p.CODGRUPO = :grupo");
    return sql;
}

// Binds the markers of a statement that ends its conditions with filtros(). One without those
// conditions takes periodo() alone, as the sum per brand does.
void aplicarFiltros(db::Consulta& q, const PedidoMarcaGrupo& p) {
    periodo(q, p);
    if (!semEscolha(p.marca))
        q.param(QStringLiteral("marca"), p.marca.left(6).trimmed());
    if (!semEscolha(p.grupo))
        q.param(QStringLiteral("grupo"), p.grupo.left(6).trimmed());
}

double percentual(core::Moeda parte, core::Moeda todo) { return parte.toDouble() * 100.0 / todo.toDouble(); }

}  // namespace

core::LinhaRelatorio linhaMarcaGrupo(core::LinhaRelatorio l, const PedidoMarcaGrupo& p) {
    // All seven lines are emptied first because the stored row still holds the last report's text.
    // The group and brand lines below are then written only when chosen and stay blank otherwise.
    for (int i = 0; i < 7; ++i)
        l.LINHA[size_t(i)].clear();
    l.LINHA[0] = QStringLiteral("PERCENTUAL SOBRE VENDA (MARCA/GRUPO)");
    l.LINHA[1] = QStringLiteral("PERÍODO: ") + core::textoDataCampo(p.inicio) + QStringLiteral(" A ") +
                 core::textoDataCampo(p.fim);
    if (!semEscolha(p.grupo))
        l.LINHA[2] = QStringLiteral("GRUPO: ") + p.grupo;
    if (!semEscolha(p.marca))
        l.LINHA[3] = QStringLiteral("MARCA: ") + p.marca;
    return l;
}

platform::Dataset datasetMarcaGrupo(db::Conexao& econexao2, const PedidoMarcaGrupo& p) {
    // The total and the rows share the period and the chosen filters, so perc_total is a share of
    // the selection and not of the whole period.
    const QString condicoes = QString::fromLatin1(kMovimentosVenda) + filtros(p);

    // All sales of the selection, products without a brand or a group too.
    core::Moeda total;
    {
        db::Consulta q(econexao2, QStringLiteral("select ") + QString::fromLatin1(kSoma) + QStringLiteral(" as T ") +
                                      condicoes);
        aplicarFiltros(q, p);
        if (q.proxima())
            total = q.moeda(QStringLiteral("T"));
    }
    // The total divides every perc_total below, so a zero sum is replaced by 1.00 (100 cents) to
    // keep the division defined.
    if (total == core::Moeda())
        total = core::Moeda::deCentavos(100);

    // Each brand's sales in the period, whatever the group chosen.
    QHash<QString, core::Moeda> porMarca;
    {
        // Leaving the filters out makes perc_marca a share of the brand's whole sales. If a brand
        // sold 1000.00, of which 250.00 in the chosen group, and the selection totals 2000.00, its
        // row shows 25 for perc_marca and 12.5 for perc_total.
        db::Consulta q(econexao2, QStringLiteral("select p.CODMARCA, ") + QString::fromLatin1(kSoma) +
                                      QStringLiteral(" as B ") + QString::fromLatin1(kMovimentosVenda) +
                                      QStringLiteral(" and p.CODMARCA is not null group by p.CODMARCA"));
        periodo(q, p);
        while (q.proxima())
            porMarca.insert(q.texto(QStringLiteral("CODMARCA")), q.moeda(QStringLiteral("B")));
    }

    platform::Dataset d;
    d.nome = QStringLiteral("fsABC");
    // The names given here are the ones the gravar calls below write to, so a renamed column has
    // to change in both places.
    d.definir({{QStringLiteral("TOTAL_VENDA"), platform::TipoCampo::Numero, 0},
               {QStringLiteral("COD_MARCA"), platform::TipoCampo::Texto, 6},
               {QStringLiteral("MARCA"), platform::TipoCampo::Texto, 80},
               {QStringLiteral("COD_GRUPO"), platform::TipoCampo::Texto, 6},
               {QStringLiteral("GRUPO"), platform::TipoCampo::Texto, 30},
               {QStringLiteral("perc_marca"), platform::TipoCampo::Numero, 0},
               {QStringLiteral("perc_total"), platform::TipoCampo::Numero, 0}});
    // The joins to the brand and group tables drop products that lack either one, while the total
    // above still counts them, so the perc_total column can add up to less than 100. Grouping by
    // code keeps two brands or groups of the same name on separate rows, and the codes at the end
    // of the ordering give such rows a fixed order.
    db::Consulta q(econexao2,
                   QStringLiteral("select b.CODIGO as COD_MARCA, b.NOME as MARCA, g.CODIGO as COD_GRUPO, "
                                  "g.GRUPO as GRUPO, ") +
                       QString::fromLatin1(kSoma) +
                       QStringLiteral(" as TOTAL_VENDA from c000032 m join c000025 p on p.CODIGO = m.CODPRODUTO "
                                      "join c000019 b on b.CODIGO = p.CODMARCA "
                                      "join c000017 g on g.CODIGO = p.CODGRUPO "
                                      "where m.MOVIMENTO in (2, 9) and m.DATA >= :datai and m.DATA < :dataf") +
                       filtros(p) +
                       QStringLiteral(" group by b.CODIGO, b.NOME, g.CODIGO, g.GRUPO "
                                      "order by b.NOME, g.GRUPO, b.CODIGO, g.CODIGO"));
    aplicarFiltros(q, p);
    while (q.proxima()) {
        const int r = d.novaLinha();
        const core::Moeda venda = q.moeda(QStringLiteral("TOTAL_VENDA"));
        const QString marca = q.texto(QStringLiteral("COD_MARCA"));
        d.gravar(r, QStringLiteral("TOTAL_VENDA"), venda.toDouble());
        d.gravar(r, QStringLiteral("COD_MARCA"), marca);
        d.gravar(r, QStringLiteral("MARCA"), q.texto(QStringLiteral("MARCA")));
        d.gravar(r, QStringLiteral("COD_GRUPO"), q.texto(QStringLiteral("COD_GRUPO")));
        d.gravar(r, QStringLiteral("GRUPO"), q.texto(QStringLiteral("GRUPO")));
        // A brand absent from the hash yields a default Moeda, which fails the test below and
        // leaves both shares unwritten.
        const core::Moeda daMarca = porMarca.value(marca);
        // no share of a brand or a pair that sold nothing (or took back more than it sold)
        if (venda > core::Moeda() && daMarca > core::Moeda()) {
            d.gravar(r, QStringLiteral("perc_marca"), percentual(venda, daMarca));
            d.gravar(r, QStringLiteral("perc_total"), percentual(venda, total));
        }
    }
    return d;
}

platform::Documento gerarRelatorioMarcaGrupo(db::Conexao& econexao2, db::Conexao& ConexaoLocal,
                                             const PedidoMarcaGrupo& p) {
    const platform::Modelo modelo =
        platform::abrirModelo(QStringLiteral("rel\\f000195.fr3"), platform::SemModelo::RelatorioVazio);
    platform::Dados dados;
    // The sums are read before the work row is touched, so the steps must keep this order for a
    // failing query to leave the row as it was.
    dados.definir(datasetMarcaGrupo(econexao2, p));
    dados.definir(core::datasetEmitente(econexao2));
    // The row is read first and changed in memory, so the columns this report does not set are
    // written back with the values they held.
    const core::LinhaRelatorio linha = linhaMarcaGrupo(core::lerLinhaRelatorio(ConexaoLocal), p);
    core::gravarLinhaRelatorio(ConexaoLocal, linha);
    dados.definir(core::datasetRelatorio(linha));
    return platform::montar(modelo, dados);
}

QString logRelatorioMarcaGrupo() { return QStringLiteral("Abriu Relatorio Lista/ABC/Marca/Grupo"); }

}  // namespace vendas
