// The freight reports: period, conditions, header lines and templates.
#include "vendas/relatorio_frete.h"

#include "core/datas.h"
#include "core/texto.h"

#include <QTime>

namespace vendas {

namespace {

bool semEscolha(const QString& entrada) { return entrada.isEmpty() || entrada == QStringLiteral("TODOS"); }

int relatorioValido(int r) {
    // The bounds are the first and last enumerators, so a report added to the enum has to lie
    // between them or move the upper one. It also needs an entry in relatoriosFrete() and a
    // template.
    if (r < kPorVeiculo || r > kPorMotorista)
        throw platform::ErroRelatorio(QStringLiteral("Relatório inexistente: %1").arg(r));
    return r;
}

// Every column of the sale, then the names the templates show.
const char* const kColunasFrete =
    "select v.CODIGO, v.DATA, v.CODCLIENTE, v.CODVENDEDOR, v.CODCAIXA, v.TOTAL, v.SUBTOTAL, v.MEIO_DINHEIRO, "
    "v.MEIO_CHEQUEAV, v.MEIO_CHEQUEAP, v.MEIO_CARTAOCRED, v.MEIO_CARTAODEB, v.MEIO_CREDIARIO, v.MEIO_CONVENIO, "
    "v.MEIO_FINANCEIRA, v.DESCONTO, v.ACRESCIMO, v.OBS, v.NUMERO_CUPOM_FISCAL, v.CUPOM_FISCAL, v.RETIRADO, "
    "v.COD_FINANCEIRA, v.COD_FINANCEIRA_LANCTO, v.SAT, v.SIT_NFE, v.SITUACAO, v.P5, v.P3, v.CODNFSAIDA, v.NRVENDA, "
    "v.HORA, v.CLIENTE, v.CODTRANSPORTADOR, v.CODVEICULO, v.FRETE_VALOR, v.FRETE_OBS, v.FRETE_LANCAR, "
    "t.NOME as NOME_TRANSPORTADOR, e.NOME as NOME_VEICULO, e.PLACA, c.NOME as NOME_CLIENTE "
    "from c000048 v "
    "join c000010 t on t.CODIGO = v.CODTRANSPORTADOR "
    "join c000054 e on e.CODIGO = v.CODVEICULO "
    "join c000007 c on c.CODIGO = v.CODCLIENTE "
    "where v.DATA >= :datai and v.DATA < :dataf";

}  // namespace

QStringList relatoriosFrete() {
    return {QStringLiteral("RELAÇÃO POR VEÍCULO"), QStringLiteral("RELAÇÃO POR MOTORISTA")};
}

std::pair<QDate, QDate> periodoInicialFrete(const QDate& hoje) {
    const QDate primeiro(hoje.year(), hoje.month(), 1);
    // Stepping back from day 1 avoids any shortening of the day in a shorter month. For 15/01/2024
    // the result is 01/12/2023 to 31/01/2024.
    return {primeiro.addMonths(-1), core::UltimoDiaMes(QDateTime(hoje, QTime(0, 0))).date()};
}

// The vehicle report's template has a name of its own: rel/f000190.xml is
// the product price list's.
QString modeloRelatorioFrete(int relatorio) {
    return relatorioValido(relatorio) == kPorVeiculo ? QStringLiteral("rel\\f000190_1.fr3")
                                                     : QStringLiteral("rel\\f000190_2.fr3");
}

core::LinhaRelatorio linhaRelatorioFrete(core::LinhaRelatorio l, const PedidoFrete& p) {
    // the lower-case "í" is the stored heading's own
    l.LINHA[0] = QStringLiteral("PERíODO: ") + core::textoDataCampo(p.inicio) + QStringLiteral(" A ") +
                 core::textoDataCampo(p.fim);
    // The row comes in holding what the last report wrote, so a line without a choice is emptied
    // here; skipping it would print the old vehicle or carrier.
    l.LINHA[1] = semEscolha(p.veiculo) ? QString() : QStringLiteral("VEÍCULO: ") + p.veiculo;
    l.LINHA[2] = semEscolha(p.motorista) ? QString() : QStringLiteral("TRANSPORTADOR: ") + p.motorista;
    return l;
}

platform::Dataset datasetRelatorioFrete(db::Conexao& Conexao, const PedidoFrete& p) {
    QString sql = QString::fromLatin1(kColunasFrete);
    if (!semEscolha(p.veiculo))
        sql += QStringLiteral(" and v.CODVEICULO = :veiculo");
    if (!semEscolha(p.motorista))
        sql += QStringLiteral(" and v.CODTRANSPORTADOR = :motorista");
    // The order clause goes on last because the optional conditions extend the where clause.
    db::Consulta q(Conexao, sql + QStringLiteral(" order by v.DATA, v.CODIGO"));
    // the period's days whole: a sale made during the last day is in it
    q.param(QStringLiteral("datai"), QDateTime(p.inicio, QTime(0, 0)));
    // The upper bound is exclusive: for 01/03 to 31/03 it is 01/04 at 00:00, so a sale of 31/03 at
    // 18:40 is in and one at midnight of 01/04 is out.
    q.param(QStringLiteral("dataf"), QDateTime(p.fim.addDays(1), QTime(0, 0)));
    // Bound under the same test that added the marker. From "000001 NOME - PLACA" the value is
    // "000001"; trimming drops the blanks left by a code shorter than six characters.
    if (!semEscolha(p.veiculo))
        q.param(QStringLiteral("veiculo"), p.veiculo.left(6).trimmed());
    if (!semEscolha(p.motorista))
        q.param(QStringLiteral("motorista"), p.motorista.left(6).trimmed());
    return core::datasetDeConsulta(QStringLiteral("fsfrete"), q);
}

platform::Documento gerarRelatorioFrete(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const PedidoFrete& p) {
    // The report number is checked here, before the queries run and before the work row is
    // written.
    const platform::Modelo modelo =
        platform::abrirModelo(modeloRelatorioFrete(p.relatorio), platform::SemModelo::RelatorioVazio);
    platform::Dados dados;
    dados.definir(datasetRelatorioFrete(Conexao, p));
    dados.definir(core::datasetEmitente(Conexao));
    const core::LinhaRelatorio linha = linhaRelatorioFrete(core::lerLinhaRelatorio(ConexaoLocal), p);
    core::gravarLinhaRelatorio(ConexaoLocal, linha);
    // The dataset is made from the row just written, so the template's heading and the stored row
    // agree.
    dados.definir(core::datasetRelatorio(linha));
    return platform::montar(modelo, dados);
}

QString logRelatorioFrete(int relatorio) {
    // The check runs before the indexing, so a number outside the list raises ErroRelatorio
    // instead of reading past its end.
    return QStringLiteral("Abriu Relatorio CTe / Frtes - ") +
           core::RemoveAcentos(relatoriosFrete()[relatorioValido(relatorio)]);
}

}  // namespace vendas
