/*
 * Turns the filters chosen on a screen into a payables report. The same period choice is mapped to
 * one date column for both the heading and the query, so the printed title names the date that was
 * really filtered. The list is read first, then passed with the heading row to the assembly
 * routine shared with the cash desk reports. Filter conditions and their parameters are added
 * under the same tests and must change together.
 */
#include "caixa/relatorio_pagar.h"

#include "caixa/relatorios_caixa.h"

#include <QTime>

namespace caixa {

namespace {

bool todos(const QString& s) { return s.isEmpty() || s == QLatin1String("TODOS"); }

// The result is spliced into the SQL as a column name, so it has to come from these fixed texts
// and never from the entry itself. An unknown choice falls back to the due date.
QString colunaPeriodo(const QString& periodo) {
    if (periodo == QLatin1String("DATA DA COMPRA"))
        return QStringLiteral("DATA_EMISSAO");
    if (periodo == QLatin1String("DATA DO PAGAMENTO"))
        return QStringLiteral("DATA_PAGAMENTO");
    return QStringLiteral("DATA_VENCIMENTO");
}

}  // namespace

core::LinhaRelatorio linhaRelatorioPagar(const PedidoRelatorioPagar& p) {
    core::LinhaRelatorio l;
    l.LINHA[0] = QStringLiteral("RELATÓRIO DE CONTAS A PAGAR");
    if (!todos(p.fornecedor))
        l.LINHA[2] = QStringLiteral("FORNECEDOR: ") + p.fornecedor;
    if (!todos(p.conta))
        l.LINHA[3] = QStringLiteral("CONTA: ") + p.conta;
    if (p.situacao != QLatin1String("TODAS"))
        l.LINHA[5] = QStringLiteral("SITUAÇÃO: ") + p.situacao;
    const QString col = colunaPeriodo(p.periodo);
    const QString titulo = col == QLatin1String("DATA_EMISSAO")     ? QStringLiteral("PERÍODO DA COMPRA: ")
                           : col == QLatin1String("DATA_PAGAMENTO") ? QStringLiteral("PERÍODO DE PAGAMENTO: ")
                                                                    : QStringLiteral("PERÍODO DE VENCIMENTO: ");
    l.LINHA[1] = titulo + textoData(p.inicio) + QStringLiteral(" A ") + textoData(p.fim);
    return l;
}

// The inner join leaves out a payable whose supplier code has no row in c000009. A null date fails
// the range test, so such a row is left out too.
platform::Dataset listaRelatorioPagar(db::Conexao& Conexao, const PedidoRelatorioPagar& p) {
    const QString col = colunaPeriodo(p.periodo);
    QString sql = QStringLiteral(
        "select p.CODIGO, p.CODFORNECEDOR, p.CODCONTA, p.NOTAFISCAL, p.DOCUMENTO, p.ESPECIE, p.HISTORICO, "
        "p.DATA_EMISSAO, p.DATA_VENCIMENTO, p.DATA_PAGAMENTO, p.VALOR, p.LIQUIDO, p.DESCONTO, p.ACRESCIMO, "
        "p.VALORPAGO, p.SITUACAO, p.MOVIMENTO, p.CODCAIXA, p.CODNOTA, f.NOME as FORNECEDOR "
        "from c000046 p join c000009 f on f.CODIGO = p.CODFORNECEDOR "
        "where p.%1 >= :datai and p.%1 < :dataf").arg(col);
    if (!todos(p.fornecedor))
        sql += QStringLiteral(" and p.CODFORNECEDOR = :fornecedor");
    if (!todos(p.conta))
        sql += QStringLiteral(" and p.CODCONTA = :conta");
    // 0 stands for no restriction. By payment date the paid-only condition is added as well, so "A
    // PAGAR" with that period gives an empty list.
    int situacao = p.situacao == QLatin1String("A PAGAR") ? 1 : p.situacao == QLatin1String("PAGAS") ? 2 : 0;
    // A payable reopened by a reversal may keep its old payment date: by payment
    // date only the paid ones are listed.
    if (col == QLatin1String("DATA_PAGAMENTO"))
        sql += QStringLiteral(" and p.SITUACAO = 2");
    if (situacao)
        sql += QStringLiteral(" and p.SITUACAO = :situacao");
    // CODIGO settles the order of payables with the same date.
    sql += QStringLiteral(" order by p.%1, p.CODIGO").arg(col);
    db::Consulta q(Conexao, sql);
    q.param(QStringLiteral("datai"), QDateTime(p.inicio, QTime(0, 0)));
    // The end is exclusive and one day later: for a period ending 31/01 the limit is 01/02 at
    // 00:00, so a row dated 31/01 15:30 is included.
    q.param(QStringLiteral("dataf"), QDateTime(p.fim.addDays(1), QTime(0, 0)));
    // The code is the first six characters of the entry: "000003 NAME" binds "000003". The value
    // is bound only when its placeholder was added above.
    if (!todos(p.fornecedor))
        q.param(QStringLiteral("fornecedor"), p.fornecedor.left(6));
    if (!todos(p.conta))
        q.param(QStringLiteral("conta"), p.conta.left(6));
    if (situacao)
        q.param(QStringLiteral("situacao"), situacao);
    return core::datasetDeConsulta(QStringLiteral("fscontaspagar"), q);
}

platform::Documento gerarRelatorioPagar(db::Conexao& Conexao, db::Conexao& ConexaoLocal,
                                        const PedidoRelatorioPagar& p) {
    std::vector<platform::Dataset> proprios;
    proprios.push_back(listaRelatorioPagar(Conexao, p));
    return montarRelatorioCaixa(Conexao, ConexaoLocal, linhaRelatorioPagar(p), QStringLiteral("rel\\f000063.fr3"),
                                std::move(proprios));
}

}  // namespace caixa
