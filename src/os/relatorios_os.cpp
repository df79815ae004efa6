// The service-order reports: conditions, header lines, statements and templates.
#include "os/relatorios_os.h"

#include "core/datas.h"
#include "core/texto.h"
#include "os/ordem_servico.h"

#include <QTime>
#include <utility>
#include <vector>

namespace os {

namespace {

// The two "no condition" items of the screen's lists. semFiltro accepts either one, so it does not
// matter which of them a given list uses.
const QString kTodos = QStringLiteral("TODOS");
const QString kTodas = QStringLiteral("TODAS");

// Hands the number back so that it can be used directly as an index into the three-entry lists.
// Anything outside 0 to 2, such as -1 or 3, throws before an array is touched.
int relatorioValido(int r) {
    if (r < kSintetica || r > kServicosPorTecnico)
        throw platform::ErroRelatorio(QStringLiteral("Relatório inexistente: %1").arg(r));
    return r;
}

// An empty text is not "no filter" here; contem relies on that for the empty item of the type
// list.
bool semFiltro(const QString& entrada) { return entrada == kTodos || entrada == kTodas; }
// For picked entries an empty text means nobody was picked, so it sets no condition either.
bool semEscolha(const QString& entrada) { return entrada.isEmpty() || semFiltro(entrada); }

// A containment test as a LIKE over a parameter; the item's own % and _ are
// matched literally.
QString padraoContem(const QString& item) {
    // The backslash is doubled first; done last, it would also double the backslashes put before %
    // and _. "A_5%" becomes "A\_5\%" and then "%A\_5\%%".
    QString t = item;
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}

// The conditions of the filters, each with its parameter's value.
struct Filtros {
    // Each fragment starts with " and ", so the text can only follow a where clause that already
    // has a condition; the reports put the period there.
    QString sql;
    std::vector<std::pair<QString, QVariant>> valores;

    // `coluna` and `nome` go into the statement as text and must be names fixed in the code; what
    // the user picked travels only as a value. "000001 JOSE" on the client gives " and
    // o.CODCLIENTE = :cliente" with the value "000001".
    void igual(const QString& coluna, const QString& nome, const QString& entrada) {
        if (semEscolha(entrada))
            return;
        sql += QStringLiteral(" and ") + coluna + QStringLiteral(" = :") + nome;
        valores.emplace_back(nome, entrada.left(6).trimmed());
    }
    // The type's empty item still filters: every text contains the empty
    // text, an order without a type contains nothing.
    void contem(const QString& coluna, const QString& nome, const QString& item) {
        if (semFiltro(item))
            return;
        // the pattern is wider than the column it is matched against
        sql += QStringLiteral(" and ") + coluna + QStringLiteral(" like cast(:") + nome +
               QStringLiteral(" as varchar(100)) escape '\\'");
        valores.emplace_back(nome, padraoContem(item));
    }
    // Unlike the type, an empty situation sets no condition. Other items are matched by
    // containment, except the two closed ones that also look at the total.
    void situacao(const QString& item) {
        if (item.isEmpty() || semFiltro(item))
            return;
        // These two items are not texts an order stores, so they become an exact "FECHADA" plus a
        // test on TOTAL. An order whose TOTAL is null satisfies neither test and appears under
        // neither item.
        if (item == QStringLiteral("FECHADA - ZERADAS") || item == QStringLiteral("FECHADA - COM VALOR")) {
            sql += QStringLiteral(" and o.SITUACAO = :situacao and o.TOTAL ") +
                   (item.endsWith(QStringLiteral("ZERADAS")) ? QStringLiteral("= 0") : QStringLiteral("<> 0"));
            valores.emplace_back(QStringLiteral("situacao"), kFechada);
            return;
        }
        // The list's item lacks the blank before the hyphen that the orders
        // store; taken as written it would select nothing.
        const QString texto = item == QStringLiteral("ABERTA- Aguardando Confirmação") ? kAguardando : item;
        // Containment lets the plain item "ABERTA" take in both open states, "ABERTA - Aguardando
        // Confirmação" and "ABERTA - Executando Serviços".
        contem(QStringLiteral("o.SITUACAO"), QStringLiteral("situacao"), texto);
    }
    // Binds just the values whose placeholders were added to `sql`, so the query must have been
    // built with that same text.
    void aplicar(db::Consulta& q) const {
        for (const auto& [nome, valor] : valores)
            q.param(nome, valor);
    }
};

// The conditions use the aliases of the select they are appended to: `o` exists in both, `s` only
// in the services one. That is why `servicos` must match the statement; it also switches the
// technician from the one who diagnosed the order to the one who did the service.
Filtros filtros(const PedidoRelatorioOS& p, bool servicos) {
    Filtros f;
    f.igual(QStringLiteral("o.CODCLIENTE"), QStringLiteral("cliente"), p.cliente);
    f.igual(servicos ? QStringLiteral("s.CODTECNICO") : QStringLiteral("o.DETECTADO_CODTECNICO"),
            QStringLiteral("tecnico"), p.tecnico);
    f.igual(QStringLiteral("o.CODVEICULO"), QStringLiteral("veiculo"), p.veiculo);
    f.contem(QStringLiteral("o.TIPO"), QStringLiteral("tipo"), p.tipo);
    f.contem(QStringLiteral("o.ATENDIMENTO"), QStringLiteral("atendimento"), p.atendimento);
    f.situacao(p.situacao);
    f.igual(QStringLiteral("o.CODSETOR"), QStringLiteral("setor"), p.setor);
    return f;
}

// The period's days whole: a row stamped with a time of day on the last day is in it.
void periodo(db::Consulta& q, const PedidoRelatorioOS& p) {
    q.param(QStringLiteral("datai"), QDateTime(p.inicio, QTime(0, 0)));
    // The upper limit is the midnight after the last day and is compared with "<". A period of 1
    // to 31 March runs from 1 March 00:00 up to, but without, 1 April 00:00.
    q.param(QStringLiteral("dataf"), QDateTime(p.fim.addDays(1), QTime(0, 0)));
}

// Shared by the order reports and the single-order dataset. The joins are left joins, so an order
// whose client, vehicle, third party, employee or sector is gone still appears, with a null name.
// The text ends in a blank because each user appends its own "where".
const char* const kColunasOrdem =
    "select o.CODIGO, o.DATA, o.CODATENDENTE, o.TIPO, o.CODCLIENTE, o.SOLICITANTE, o.MARCA, o.MODELO, o.SERIAL, "
    "o.ATENDIMENTO, o.DEFEITO, o.OBS, o.DETECTADO, o.DETECTADO_DATA, o.DETECTADO_CODTECNICO, o.SITUACAO, "
    "o.CONCLUSAO_DATA, o.CONCLUSAO_ENTREGUE, o.RETIRADO_POR, o.SERVICO_SUBTOTAL, o.SERVICO_DESCONTO, "
    "o.SERVICO_TOTAL, o.PRODUTO_SUBTOTAL, o.PRODUTO_DESCONTO, o.PRODUTO_TOTAL, o.CODVEICULO, o.KM_INICIAL, "
    "o.KM_FINAL, o.DESLOC_COMBUSTIVEL, o.DESLOC_REFEICAO, o.DESLOC_HOSPEDAGEM, o.DESLOC_TOTAL, o.CODTERCEIRO, "
    "o.TERCEIRO_CONTATO, o.TERCEIRO_VALOR, o.TERCEIRO_COMISSAO, o.TERCEIRO_TOTAL, o.TERCEIRO_OBS, o.SUBTOTAL, "
    "o.DESCONTO, o.ACRESCIMO, o.TOTAL, o.MEIO_DINHEIRO, o.MEIO_CHEQUEAV, o.MEIO_CHEQUEAP, o.MEIO_CARTAOCRED, "
    "o.MEIO_CARTAODEB, o.MEIO_CREDIARIO, o.CODSETOR, o.CUPOMFISCAL, o.ST, o.CHASSI, o.COR, o.COMBUSTIVEL, "
    "o.COMBUSTIVEL_NIVEL, o.NUMERO_CUPOM_FISCAL, o.CODCAIXA, o.DETECTADO_HORA, o.HORA, o.INTERVENCOES, o.DAV, "
    "o.DAV_IMPRESSO, o.DAV_ATUAL, o.CODFUN, "
    "c.NOME as cliente, v.NOME as veiculo, t.NOME as terceiro, a.NOME as atendente, "
    "d.NOME as detectado_tecnico, e.SETOR as setor "
    "from c000051 o "
    "left join c000007 c on c.CODIGO = o.CODCLIENTE "
    "left join c000054 v on v.CODIGO = o.CODVEICULO "
    "left join c000009 t on t.CODIGO = o.CODTERCEIRO "
    "left join c000008 a on a.CODIGO = o.CODATENDENTE "
    "left join c000008 d on d.CODIGO = o.DETECTADO_CODTECNICO "
    "left join c000052 e on e.CODIGO = o.CODSETOR ";

// The catalogue's columns whose names the service row already has take "_1";
// the technician's rate follows the catalogue's COMISSAO as COMISSAO_1.
const char* const kColunasServico =
    "select s.CODOS, s.CODSERVICO, s.SERVICO, s.COMPLEMENTO, s.VALOR, s.CODTECNICO, s.DATA, s.CODCLIENTE, s.QTDE, "
    "s.UNITARIO, o.SITUACAO, g.CODIGO, g.SERVICO as SERVICO_1, g.VALOR as VALOR_1, g.CODGRUPO, g.COMISSAO, "
    "g.SALARIO_BASE, c.NOME, f.NOME as TECNICO, f.COMISSAO as COMISSAO_1 "
    "from c000053 s "
    "join c000051 o on o.CODIGO = s.CODOS "
    "join c000011 g on g.CODIGO = s.CODSERVICO "
    "join c000007 c on c.CODIGO = o.CODCLIENTE "
    "join c000008 f on f.CODIGO = s.CODTECNICO ";

}  // namespace

// The positions follow RelatorioOS and also index the templates, the titles and the log text; a
// report added or moved here must be moved in all of them.
QStringList relatoriosOS() {
    return {QStringLiteral("RELAÇÃO DE O.S. - SINTÉTICA"), QStringLiteral("RELAÇÃO DE O.S. AGRUPADA POR TÉCNICO"),
            QStringLiteral("RELAÇÃO DE SERVIÇOS AGRUPADOS POR TÉCNICO")};
}

// The last, empty item is a real filter: it selects orders that have some type text and leaves out
// those where TIPO is null.
QStringList tiposRelatorioOS() { return {kTodas, QStringLiteral("INTERNA"), QStringLiteral("EXTERNA"), QString()}; }

// Filtros::situacao compares some of these texts literally, including the one with no blank before
// its hyphen, so a spelling changed here must be changed there too.
QStringList situacoesRelatorioOS() {
    return {kTodas,
            QStringLiteral("ABERTA"),
            QStringLiteral("ABERTA- Aguardando Confirmação"),
            QStringLiteral("ABERTA - Executando Serviços"),
            QStringLiteral("FECHADA"),
            QStringLiteral("FECHADA - ZERADAS"),
            QStringLiteral("FECHADA - COM VALOR")};
}

// The request carries this choice as `fechamento`, which puts the period on CONCLUSAO_DATA instead
// of DATA.
QStringList periodosRelatorioOS() { return {QStringLiteral("DATA DA EMISSÃO"), QStringLiteral("DATA DO FECHAMENTO")}; }

// Matched by containment, so an item also selects orders whose stored text is longer than the
// item.
QStringList atendimentosRelatorioOS() {
    return {kTodos, QStringLiteral("AVULSO"), QStringLiteral("CONTRATO"), QStringLiteral("GARANTIA"),
            QStringLiteral("REINCID.")};
}

QString modeloRelatorioOS(int relatorio) {
    static const QString modelos[] = {QStringLiteral("rel\\f000051.fr3"), QStringLiteral("rel\\f000052.fr3"),
                                      QStringLiteral("rel\\f000051_2.fr3")};
    return modelos[relatorioValido(relatorio)];
}

// Takes the row by value and changes only LINHA[0] to LINHA[6]; whatever else the stored work row
// holds passes through unchanged.
core::LinhaRelatorio linhaRelatorioOS(core::LinhaRelatorio l, const PedidoRelatorioOS& p) {
    static const QString titulos[] = {QStringLiteral("RELATÓRIO DE ORDENS DE SERVIÇO - SINTÉTICO"),
                                      QStringLiteral("RELATÓRIO DE ORDENS DE SERVIÇO - AGRUPADA POR TÉCNICO"),
                                      QStringLiteral("RELATÓRIO DE SERVIÇOS - AGRUPADA POR TÉCNICO")};
    // All seven lines are emptied first because most are written only when their filter is set,
    // and LINHA[4] is built by appending. Otherwise texts of the previous report would remain.
    for (int i = 0; i < 7; ++i)
        l.LINHA[size_t(i)].clear();
    const int r = relatorioValido(p.relatorio);
    l.LINHA[0] = titulos[r];
    const QString datas = core::textoDataCampo(p.inicio) + QStringLiteral(" A ") + core::textoDataCampo(p.fim);
    // The services report always selects by the service's own date, so it ignores `fechamento` in
    // its heading as datasetRelatorioOS does in its query.
    if (r == kServicosPorTecnico)
        l.LINHA[1] = QStringLiteral("PERÍODO: ") + datas;
    else if (p.fechamento)
        l.LINHA[1] = QStringLiteral("PERÍODO DE FECHAMENTO: ") + datas;
    else
        l.LINHA[1] = QStringLiteral("PERÍODO DE ABERTURA: ") + datas;
    if (!semEscolha(p.cliente))
        l.LINHA[2] = QStringLiteral("CLIENTE: ") + p.cliente;
    if (!semEscolha(p.tecnico))
        l.LINHA[3] = QStringLiteral("TÉCNICO: ") + p.tecnico;
    // LINHA[4] is shared by the vehicle, the type and the kind of attendance; the trailing blanks
    // set the vehicle apart from what is appended.
    if (!semEscolha(p.veiculo))
        l.LINHA[4] = QStringLiteral("VEÍCULO ") + p.veiculo + QStringLiteral("   ");
    // Uses semFiltro, as the query does: the empty type does filter, so its heading is printed
    // even with nothing after it.
    if (!semFiltro(p.tipo))
        l.LINHA[4] += QStringLiteral("TIPO: ") + p.tipo;
    if (!semFiltro(p.atendimento))
        l.LINHA[4] += QStringLiteral("Atendimento: ") + p.atendimento;
    if (!p.situacao.isEmpty() && !semFiltro(p.situacao))
        l.LINHA[5] = QStringLiteral("SITUAÇÃO: ") + p.situacao;
    if (!semEscolha(p.setor))
        l.LINHA[6] = QStringLiteral("SETOR: ") + p.setor;
    return l;
}

platform::Dataset datasetRelatorioOS(db::Conexao& Conexao, const PedidoRelatorioOS& p) {
    const int r = relatorioValido(p.relatorio);
    const Filtros f = filtros(p, r == kServicosPorTecnico);
    if (r == kServicosPorTecnico) {
        // These are inner joins: a service whose order, catalogue entry, client or technician no
        // longer exists is left out of the report.
        db::Consulta q(Conexao, QString::fromLatin1(kColunasServico) +
                                    QStringLiteral("where s.DATA >= :datai and s.DATA < :dataf") + f.sql +
                                    QStringLiteral(" order by s.CODTECNICO, s.DATA"));
        periodo(q, p);
        f.aplicar(q);
        return core::datasetDeConsulta(QStringLiteral("fsos_servico"), q);
    }
    // With the closing date, an order whose CONCLUSAO_DATA is null fails both comparisons and
    // drops out of the period.
    const QString coluna = p.fechamento ? QStringLiteral("o.CONCLUSAO_DATA") : QStringLiteral("o.DATA");
    // The order code breaks ties between equal dates; the grouped report puts the technician in
    // front, so that one technician's orders come out together.
    const QString ordem = coluna + QStringLiteral(", o.CODIGO");
    db::Consulta q(Conexao, QString::fromLatin1(kColunasOrdem) + QStringLiteral("where ") + coluna +
                                QStringLiteral(" >= :datai and ") + coluna + QStringLiteral(" < :dataf") + f.sql +
                                QStringLiteral(" order by ") +
                                (r == kPorTecnico ? QStringLiteral("o.DETECTADO_CODTECNICO, ") + ordem : ordem));
    periodo(q, p);
    f.aplicar(q);
    return core::datasetDeConsulta(QStringLiteral("fsos"), q);
}

// Sets no period or filter; a code that matches no order gives a dataset without rows.
platform::Dataset datasetOrdemOS(db::Conexao& Conexao, const QString& codigo) {
    db::Consulta q(Conexao, QString::fromLatin1(kColunasOrdem) + QStringLiteral("where o.CODIGO = :c"));
    q.param(QStringLiteral("c"), codigo);
    return core::datasetDeConsulta(QStringLiteral("fsos"), q);
}

platform::Documento gerarRelatorioOS(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const PedidoRelatorioOS& p) {
    // An unknown report number throws here, before a row is read or the work row is written.
    const platform::Modelo modelo =
        platform::abrirModelo(modeloRelatorioOS(p.relatorio), platform::SemModelo::RelatorioVazio);
    platform::Dados dados;
    dados.definir(datasetRelatorioOS(Conexao, p));
    dados.definir(core::datasetEmitente(Conexao));
    // The stored row is read first so that its other columns survive; the same changed row is then
    // both written back and printed.
    const core::LinhaRelatorio linha = linhaRelatorioOS(core::lerLinhaRelatorio(ConexaoLocal), p);
    core::gravarLinhaRelatorio(ConexaoLocal, linha);
    dados.definir(core::datasetRelatorio(linha));
    return platform::montar(modelo, dados);
}

// A number outside the list throws instead of producing a log line.
QString logRelatorioOS(int relatorio) {
    return QStringLiteral("Abriu Relatorio Ordens Servico - ") + core::RemoveAcentos(relatoriosOS()[relatorioValido(relatorio)]);
}

}  // namespace os
