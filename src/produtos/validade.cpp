// Expiry dates of c000025 and of the purchase-invoice items c000088.
#include "produtos/validade.h"

#include "core/relatorios.h"

namespace produtos {

namespace {

// Shared by both lists, so each query must name its columns CODIGO, PRODUTO, LOTE_FABRICACAO and
// LOTE_VALIDADE; only the entry date's column differs and is passed in. Rows keep the order of the
// query.
QList<LinhaValidade> ler(db::Consulta& q, const QString& entrada) {
    QList<LinhaValidade> r;
    while (q.proxima()) {
        LinhaValidade l;
        l.codigo = q.texto(QStringLiteral("CODIGO"));
        l.produto = q.texto(QStringLiteral("PRODUTO"));
        l.lote = q.texto(QStringLiteral("LOTE_FABRICACAO"));
        l.entrada = q.dataHora(entrada);
        l.validade = q.dataHora(QStringLiteral("LOTE_VALIDADE"));
        r << l;
    }
    return r;
}

}  // namespace

QList<LinhaValidade> ultimasValidades(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, PRODUTO, LOTE_FABRICACAO, DATA_ULTIMACOMPRA, LOTE_VALIDADE "
                                           "from c000025 where LOTE_VALIDADE is not null "
                                           "order by LOTE_VALIDADE, CODIGO"));
    return ler(q, QStringLiteral("DATA_ULTIMACOMPRA"));
}

QList<LinhaValidade> validadesCompras(db::Conexao& conexao, FiltroValidade filtro, const QDate& hoje) {
    // The left join keeps invoice items whose product is no longer in c000025; they come without a
    // name.
    QString sql = QStringLiteral("select i.CODPRODUTO as CODIGO, p.PRODUTO, i.LOTE_FABRICACAO, i.DATA, i.LOTE_VALIDADE "
                                 "from c000088 i left join c000025 p on p.CODIGO = i.CODPRODUTO "
                                 "where i.LOTE_VALIDADE is not null ");
    // The two conditions share no day and leave none out: with hoje on the 10th, the 10th goes to
    // Vencidos and the 11th to AVencer.
    if (filtro == FiltroValidade::Vencidos)
        sql += QStringLiteral("and cast(i.LOTE_VALIDADE as date) <= :HOJE ");
    else if (filtro == FiltroValidade::AVencer)
        sql += QStringLiteral("and cast(i.LOTE_VALIDADE as date) > :HOJE ");
    sql += QStringLiteral("order by i.LOTE_VALIDADE, i.CODIGO");
    db::Consulta q(conexao, sql);
    if (filtro != FiltroValidade::Todos)
        q.param(QStringLiteral("HOJE"), hoje);
    return ler(q, QStringLiteral("DATA"));
}

platform::Dataset datasetValidades(const QString& nome, const QList<LinhaValidade>& linhas) {
    platform::Dataset d;
    d.nome = nome;
    d.campos = {QStringLiteral("CODIGO"), QStringLiteral("PRODUTO"), QStringLiteral("LOTE_FABRICACAO"),
                QStringLiteral("ENTRADA"), QStringLiteral("LOTE_VALIDADE")};
    // The values follow the order of d.campos. An invalid date becomes a null value, so the
    // template gets an empty field instead of an invalid date.
    for (const LinhaValidade& l : linhas)
        d.linhas.push_back({l.codigo, l.produto, l.lote, l.entrada.isValid() ? QVariant(l.entrada) : QVariant(),
                            l.validade.isValid() ? QVariant(l.validade) : QVariant()});
    return d;
}

QString modeloValidades(bool compras) {
    return compras ? QStringLiteral("rel\\f000206.fr3") : QStringLiteral("rel\\f000205.fr3");
}

// Both datasets are handed over whichever page is printed; compras selects only the template. A
// missing template is asked to be reported as an error.
platform::Documento imprimirValidades(db::Conexao& Conexao, db::Conexao& ConexaoLocal, bool compras,
                                      const QList<LinhaValidade>& produtos, const QList<LinhaValidade>& itens) {
    core::LinhaRelatorio linha;
    linha.LINHA[0] = QStringLiteral("RELAÇÃO DE PRODUTOS / DATA DE VALIDADE");
    // Has to come before datasetRelatorio below, which reads the work row back from the same local
    // connection.
    core::gravarLinhaRelatorio(ConexaoLocal, linha);
    const platform::Modelo modelo = platform::abrirModelo(modeloValidades(compras), platform::SemModelo::Erro);
    platform::Dados dados;
    dados.definir(datasetValidades(QStringLiteral("fsproduto"), produtos));
    dados.definir(datasetValidades(QStringLiteral("fsvalidade"), itens));
    dados.definir(core::datasetEmitente(Conexao));
    dados.definir(core::datasetRelatorio(ConexaoLocal));
    return platform::montar(modelo, dados);
}

}  // namespace produtos
