/*
 * Builds the output invoice report by turning the positions picked on the screen into SQL
 * fragments, header lines and a template name. The choice lists and the fragment arrays run in
 * parallel, so a position means the same thing in the text shown and in the filter applied. The
 * invoice statement and the item statement take the same condition and the same parameters, which
 * keeps the items to the invoices listed. The datasets read this way are then laid out over the
 * template.
 */
#include "fiscal/lista_notasaida.h"

#include "core/datas.h"

#include <QTime>

namespace fiscal {

namespace {

// Positions in relatoriosNotaSaida. The code only tests for Itens, so any other value gives the
// plain invoice report.
enum Relatorio { Notas = 0, Itens = 1 };

// Parallel to ordensNotaSaida: a new order goes in both at the same position. The leading space
// matters because the fragment is glued straight onto the condition.
const char* const kOrdens[] = {" ORDER BY n.DATA, n.NUMERO", " ORDER BY n.DATA_SAIDA, n.NUMERO",
                               " ORDER BY n.NUMERO", " ORDER BY n.CFOP"};
// Parallel to situacoesNotaSaida, and kMovimentos to movimentosNotaSaida. The first entry is
// empty, so "TODAS" adds no condition at all. The others begin with " and" because the statements
// they extend already have a where clause.
const char* const kSituacoes[] = {"", " and n.situacao = 1", " and n.situacao = 2"};
const char* const kMovimentos[] = {"", " and n.movimento = 'S'", " and n.movimento = 'E'"};

// A position outside a list reads as its first entry ("TODAS", the first order).
template <size_t N>
const char* peca(const char* const (&pecas)[N], int i) {
    // With the four orders, position 3 gives the CFOP order, while 4 or -1 falls back to entry 0.
    return pecas[i >= 0 && i < int(N) ? i : 0];
}

// The invoice columns a list report prints (the header's 150 would make the
// engine sort and hand over every wide row of a month).
const QString kNotas = QStringLiteral(
    "select n.CODIGO, n.NUMERO, n.MODELO_NF, n.SERIE_NF, n.DATA, n.DATA_SAIDA, n.HORA, n.CODFILIAL, n.CODCLIENTE, "
    "n.CODVENDEDOR, n.CODTRANSPORTADOR, n.CFOP, n.NATUREZA, n.MOVIMENTO, n.SITUACAO, n.NFE_SITUACAO, n.CHAVE, "
    "n.VALOR_PRODUTOS, n.DESCONTO, n.FRETE, n.SEGURO, n.OUTRAS_DESPESAS, n.BASE_CALCULO, n.VALOR_ICMS, "
    "n.BASE_SUB, n.ICMS_SUB, n.VALOR_TOTAL_IPI, n.TOTAL_NOTA, c.NOME, t.NOME as TRANSPORTADOR "
    "from c000061 n left join c000007 c on c.CODIGO = n.CODCLIENTE "
    "left join c000010 t on t.CODIGO = n.CODTRANSPORTADOR where n.DATA >= :datai and n.DATA < :dataf");

// Binds what both statements of the report share. The end bound is midnight of the day after
// p.fim: for a period ending on 31/01 it is 01/02 00:00, so an invoice of 31/01 18:30 is in and
// one of 01/02 00:00 is out.
void parametros(db::Consulta& q, const PedidoNotaSaida& p) {
    q.param(QStringLiteral("datai"), QDateTime(p.inicio, QTime(0, 0)));
    q.param(QStringLiteral("dataf"), QDateTime(p.fim.addDays(1), QTime(0, 0)));
    // The same test as in condicaoNotaSaida: :cfop exists in the statement only when the trimmed
    // text is not empty, so the two must change together.
    if (!p.cfop.trimmed().isEmpty())
        q.param(QStringLiteral("cfop"), p.cfop.trimmed());
}

}  // namespace

QStringList relatoriosNotaSaida() {
    return {QStringLiteral("NOTA FISCAL DE SAÍDA"), QStringLiteral("ITENS DA NOTA FISCAL DE SAÍDA")};
}

// The order of these texts selects the entry of kOrdens.
QStringList ordensNotaSaida() {
    return {QStringLiteral("DATA EMISSÃO"), QStringLiteral("DATA SAÍDA"), QStringLiteral("NUMERO"),
            QStringLiteral("CFOP")};
}

QStringList situacoesNotaSaida() {
    return {QStringLiteral("TODAS"), QStringLiteral("ATIVAS"), QStringLiteral("CANCELADAS")};
}

QStringList movimentosNotaSaida() {
    return {QStringLiteral("TODAS"), QStringLiteral("SAIDAS"), QStringLiteral("ENTRADAS")};
}

// For 15/03 the period is 01/02 to 31/03. Qt shortens a day the earlier month lacks, so 31/03
// still lands in February, and a date in January goes back to December of the year before.
std::pair<QDate, QDate> periodoInicialNotaSaida(const QDate& hoje) {
    const QDate antes = hoje.addMonths(-1);
    return {QDate(antes.year(), antes.month(), 1), core::UltimoDiaMes(QDateTime(hoje, QTime(0, 0))).date()};
}

QString modeloNotaSaida(int relatorio) {
    return relatorio == Itens ? QStringLiteral("rel\\f000089_2.fr3") : QStringLiteral("rel\\f000089.fr3");
}

// The fragments use the alias n, so a statement that takes them must call c000061 by that name.
QString condicaoNotaSaida(const PedidoNotaSaida& p) {
    QString c = QString::fromLatin1(peca(kSituacoes, p.situacao)) + QString::fromLatin1(peca(kMovimentos, p.movimento));
    // the typed CFOP goes in as a parameter, never into the statement's text
    if (!p.cfop.trimmed().isEmpty())
        c += QStringLiteral(" and n.cfop = :cfop");
    return c;
}

QString ordemNotaSaida(const PedidoNotaSaida& p) { return QString::fromLatin1(peca(kOrdens, p.ordem)); }

QString consultaNotasSaida(const PedidoNotaSaida& p) { return kNotas + condicaoNotaSaida(p) + ordemNotaSaida(p); }

core::LinhaRelatorio linhaRelatorioNotaSaida(core::LinhaRelatorio l, const PedidoNotaSaida& p) {
    // Out-of-range positions read as the first text, as peca does for the filter, so the header
    // names the choice the query really applied.
    auto escolha = [](const QStringList& lista, int i) { return lista.value(i >= 0 && i < lista.size() ? i : 0); };
    l.LINHA[0] = p.relatorio == Itens ? QStringLiteral("RELAÇÃO DE ITENS DA NOTA FISCAL DE SAIDA")
                                      : QStringLiteral("RELAÇÃO DE NOTA FISCAL DE SAÍDA");
    // Lines without text of their own are emptied, otherwise what the work row held there would
    // reach the report.
    l.LINHA[1].clear();
    l.LINHA[2] = QStringLiteral("MOVIMENTO: ") + escolha(movimentosNotaSaida(), p.movimento);
    l.LINHA[3].clear();
    l.LINHA[4] = QStringLiteral("SITUACAO: ") + escolha(situacoesNotaSaida(), p.situacao);
    l.LINHA[5] = QStringLiteral("CFOP: ") + p.cfop;
    l.LINHA[6] = QStringLiteral("PERIODO: ") + core::textoDataCampo(p.inicio) + QStringLiteral(" A ") +
                 core::textoDataCampo(p.fim);
    return l;
}

// Reads the invoices, then the items when asked, then the issuer and the header lines. Each query
// lives in its own block, so it is gone before desfazer is called on its connection.
platform::Dados dadosNotaSaida(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const PedidoNotaSaida& p) {
    platform::Dados d;
    const QString condicao = condicaoNotaSaida(p);
    {
        db::Consulta q(Conexao, consultaNotasSaida(p));
        parametros(q, p);
        d.definir(core::datasetDeConsulta(QStringLiteral("fsnota"), q));
    }
    if (p.relatorio == Itens) {
        // Joined to c000061 so that the period and the condition apply to the invoice, not to the
        // item. The product's name comes from the registration, and from the item itself when the
        // registration has none or is gone.
        db::Consulta q(Conexao, QStringLiteral("select i.CODIGO, i.CODNOTA, i.ITEM, i.CODPRODUTO, "
                                               "coalesce(p.PRODUTO, i.PRODUTO) as PRODUTO, p.UNIDADE, i.QTDE, "
                                               "i.UNITARIO, i.SUBTOTAL, i.DESCONTO, i.TOTAL, i.CFOP, i.CST, i.ICMS, "
                                               "i.BASE_CALCULO, i.VALOR_ICMS, i.IPI, i.VALOR_IPI from c000062 i "
                                               "join c000061 n on n.CODIGO = i.CODNOTA "
                                               "left join c000025 p on p.CODIGO = i.CODPRODUTO "
                                               "where n.DATA >= :datai and n.DATA < :dataf") +
                                    condicao + QStringLiteral(" order by i.CODNOTA, i.ITEM, i.CODIGO"));
        parametros(q, p);
        d.definir(core::datasetDeConsulta(QStringLiteral("fsnota_item"), q));
    }
    d.definir(core::datasetEmitente(Conexao));
    Conexao.desfazer();
    d.definir(core::datasetRelatorio(linhaRelatorioNotaSaida(core::lerLinhaRelatorio(ConexaoLocal), p)));
    ConexaoLocal.desfazer();
    return d;
}

platform::Documento gerarRelatorioNotaSaida(db::Conexao& Conexao, db::Conexao& ConexaoLocal,
                                            const PedidoNotaSaida& p) {
    // The template is opened before the data is read, so a missing one fails without running the
    // queries.
    const platform::Modelo m = platform::abrirModelo(modeloNotaSaida(p.relatorio), platform::SemModelo::Erro);
    return platform::montar(m, dadosNotaSaida(Conexao, ConexaoLocal, p));
}

}  // namespace fiscal
