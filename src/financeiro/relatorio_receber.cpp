/*
 * Builds the receivables reports: from one request it picks a template, queries the instalments,
 * the receipts or a summary per client, and returns the laid-out document. The request's filters
 * become SQL conditions with named parameters, so a query's text and the values bound to it are
 * built together and must stay in step. Interest and today's amount due are worked out row by row,
 * with one calculation shared by the detail and the summary. Title and filter texts travel in a
 * work row, written on the report connection just before its dataset is read. A report is known by
 * its position, from 0 to 6.
 */
#include "financeiro/relatorio_receber.h"

#include "core/relatorios.h"

#include <QVariantMap>

namespace financeiro {

using core::Moeda;

namespace {

// Means "no filter" for client, seller and cash desk. Payment form and situation use "TODAS"
// instead, and the issuer uses an empty text.
const QString kTodos = QStringLiteral("TODOS");

struct Condicoes {
    QString periodo;   // first, with :datai and :dataf
    QString ordem;     // the period's date column
    QStringList outras;
    QVariantMap params;
    QString texto(const QStringList& extras = {}) const {
        QStringList todas{periodo};
        todas << outras << extras;
        return todas.join(QStringLiteral(" and "));
    }
};

// A condition the instalment reports and the client summary share; `semCedente`
// leaves out the issuer (the summary's "TOTAL COM JUROS").
QStringList condicoesParcela(const PedidoRelatorioReceber& p, QVariantMap& params, bool semCliente, bool semCedente) {
    // Each condition is added together with its parameter, so params holds exactly the names the
    // text uses. Values are bound and never pasted into the SQL. With semCliente the caller
    // supplies its own client condition.
    QStringList c;
    if (!semCliente && p.cliente != kTodos) {
        c << QStringLiteral("CR.CODCLIENTE = :cliente");
        // The filter text begins with the code, and its first 6 characters are what the column is
        // compared with; the rest is there for the report's heading. Seller and cash desk work the
        // same way.
        params[QStringLiteral("cliente")] = p.cliente.left(6);
    }
    if (p.vendedor != kTodos) {
        c << QStringLiteral("CR.CODVENDEDOR = :vendedor");
        params[QStringLiteral("vendedor")] = p.vendedor.left(6);
    }
    if (p.caixa != kTodos) {
        c << QStringLiteral("CR.CODCAIXA = :caixa");
        params[QStringLiteral("caixa")] = p.caixa.left(6);
    }
    // The issuer's text decides whether to filter, but the value bound is codigoCedente, so the
    // request must fill both.
    if (!semCedente && !p.cedente.isEmpty()) {
        c << QStringLiteral("CR.CODCEDENTE = :cedente");
        params[QStringLiteral("cedente")] = p.codigoCedente;
    }
    // Matches the form anywhere inside TIPO, not just as the whole text. A % or _ in the filter
    // would act as a wildcard.
    if (p.forma != QLatin1String("TODAS")) {
        c << QStringLiteral("CR.TIPO like :forma");
        params[QStringLiteral("forma")] = QStringLiteral("%") + p.forma + QStringLiteral("%");
    }
    // A situation other than these two, such as "TODAS", adds no condition and brings open and
    // received instalments alike.
    if (p.situacao == QLatin1String("A RECEBER"))
        c << QStringLiteral("CR.SITUACAO = 1");
    else if (p.situacao == QLatin1String("RECEBIDAS"))
        c << QStringLiteral("CR.SITUACAO = 2");
    return c;
}

// The result is pasted into the SQL as a column name, which cannot be a bound parameter, so it
// must come from these constants and not from user text. Other periods fall back to the due date.
QString colunaPeriodo(PeriodoReceber p) {
    switch (p) {
    case PeriodoReceber::Compra: return QStringLiteral("DATA_EMISSAO");
    case PeriodoReceber::Recebimento: return QStringLiteral("DATA_PAGAMENTO");
    default: return QStringLiteral("DATA_VENCIMENTO");
    }
}

// Binds the two dates that each query here has in its period condition, then the optional filters.
// Both dates are midnight and both ends are included, so from 01/01 to 31/01 a row stamped 31/01
// 00:00 is in.
void vincular(db::Consulta& q, const QVariantMap& params, const PedidoRelatorioReceber& p) {
    q.param(QStringLiteral("datai"), QDateTime(p.inicio, QTime(0, 0)));
    q.param(QStringLiteral("dataf"), QDateTime(p.fim, QTime(0, 0)));
    for (auto i = params.cbegin(); i != params.cend(); ++i)
        q.param(i.key(), i.value());
}

platform::DefinicaoCampo def(const char* nome, platform::TipoCampo t) {
    return {QString::fromLatin1(nome), t, 0};
}

// Copies the four columns the calculation needs, so a query whose rows come here must select all
// of them. Days and interest are counted against p.hoje, not the clock, which keeps all rows of a
// report on the same date.
CalculoParcela calcular(const db::Consulta& q, const PedidoRelatorioReceber& p, const ConfiguracaoJuros& cfg) {
    ParcelaReceber r;
    r.SITUACAO = int(q.inteiro(QStringLiteral("SITUACAO")));
    r.VALOR_ATUAL = q.moeda(QStringLiteral("VALOR_ATUAL"));
    r.DATA_VENCIMENTO = q.dataHora(QStringLiteral("DATA_VENCIMENTO"));
    r.DATA_PAGAMENTO = q.dataHora(QStringLiteral("DATA_PAGAMENTO"));
    return calcularParcela(r, p.hoje, cfg);
}

// The instalments with their client, as "fscontas_receber".
platform::Dataset parcelas(db::Conexao& conexao, const PedidoRelatorioReceber& p, const ConfiguracaoJuros& cfg,
                           const QString& ordem) {
    // ordem is joined to the SQL as it stands, so callers pass fixed names: the period's date
    // column, or "cliente", the alias of the client's name in this select.
    QVariantMap params;
    QStringList c{QStringLiteral(" CR.") + colunaPeriodo(p.periodo) + QStringLiteral(" >= :datai and CR.") +
                  colunaPeriodo(p.periodo) + QStringLiteral(" <= :dataf ")};
    c << condicoesParcela(p, params, false, false);
    // The join with the client is an inner one: an instalment whose CODCLIENTE has no match in
    // C000007 does not appear.
    db::Consulta q(conexao,
                   QStringLiteral("select CR.CODIGO, CR.CODVENDA, CR.CODCLIENTE, CR.CODVENDEDOR, CR.CODCAIXA, "
                                  "CR.CODCEDENTE, CR.DATA_EMISSAO, CR.DATA_VENCIMENTO, CR.DATA_PAGAMENTO, CR.DOCUMENTO, "
                                  "CR.TIPO, CR.VALOR_ORIGINAL, CR.VALOR_PAGO, CR.VALOR_ATUAL, CR.SITUACAO, "
                                  "CR.NOSSONUMERO, CLIENTE.NOME CLIENTE, cliente.cpf, cliente.endereco, "
                                  "cliente.bairro, cliente.cidade, cliente.uf, cliente.cep, cliente.telefone1, "
                                  "cliente.complemento from c000049 CR, C000007 CLIENTE "
                                  "where CR.CODCLIENTE = CLIENTE.CODIGO AND ") +
                       c.join(QStringLiteral(" and ")) + QStringLiteral(" order by ") + ordem);
    vincular(q, params, p);
    using T = platform::TipoCampo;
    platform::Dataset d;
    d.nome = QStringLiteral("fscontas_receber");
    // The select's columns come first, then four that are worked out in the loop: situacao2,
    // juros, DIAS and RESTANTE. A column added to the select needs its definition here too.
    d.definir({def("CODIGO", T::Texto), def("CODVENDA", T::Texto), def("CODCLIENTE", T::Texto),
               def("CODVENDEDOR", T::Texto), def("CODCAIXA", T::Texto), def("CODCEDENTE", T::Texto),
               def("DATA_EMISSAO", T::DataHora), def("DATA_VENCIMENTO", T::DataHora), def("DATA_PAGAMENTO", T::DataHora),
               def("DOCUMENTO", T::Texto), def("TIPO", T::Texto), def("VALOR_ORIGINAL", T::Numero),
               def("VALOR_PAGO", T::Numero), def("VALOR_ATUAL", T::Numero), def("SITUACAO", T::Inteiro),
               def("NOSSONUMERO", T::Texto), def("CLIENTE", T::Texto), def("CPF", T::Texto), def("ENDERECO", T::Texto),
               def("BAIRRO", T::Texto), def("CIDADE", T::Texto), def("UF", T::Texto), def("CEP", T::Texto),
               def("TELEFONE1", T::Texto), def("COMPLEMENTO", T::Texto), def("situacao2", T::Inteiro),
               def("juros", T::Numero), def("DIAS", T::Inteiro), def("RESTANTE", T::Numero)});
    while (q.proxima()) {
        // The columns are copied by name, so their order in the select does not matter. The inner
        // c is the column index and hides the list of conditions.
        const int i = d.novaLinha();
        for (int c = 0; c < q.colunas(); ++c)
            d.gravar(i, q.nomeColuna(c), q.valor(c));
        const CalculoParcela x = calcular(q, p, cfg);
        // only a balance of zero or less is marked here
        if (q.moeda(QStringLiteral("VALOR_ATUAL")) <= Moeda())
            d.gravar(i, QStringLiteral("situacao2"), 5);
        // Interest and days may have no value; they then go in as null, so the report can tell
        // "not applicable" from zero. RESTANTE has a value on each row.
        d.gravar(i, QStringLiteral("juros"), x.juros ? QVariant(x.juros->arredondar(2).toDouble()) : QVariant());
        d.gravar(i, QStringLiteral("DIAS"), x.DIAS ? QVariant(*x.DIAS) : QVariant());
        d.gravar(i, QStringLiteral("RESTANTE"), x.RESTANTE.arredondar(2).toDouble());
    }
    return d;
}

// Reads the receipts in c000050 instead of the instalments. The period is compared with the
// receipt's own date, whatever period the request names, and the client is the one other filter.
platform::Dataset recebimentos(db::Conexao& conexao, const PedidoRelatorioReceber& p) {
    QStringList c{QStringLiteral(" data >= :datai and data <= :dataf ")};
    QVariantMap params;
    if (p.cliente != kTodos) {
        c << QStringLiteral("CR.CODCLIENTE = :cliente");
        params[QStringLiteral("cliente")] = p.cliente.left(6);
    }
    db::Consulta q(conexao, QStringLiteral("select CR.CODCONTA, CR.DATA, CR.VALOR_PARCELA, CR.VALOR_JUROS, "
                                           "CR.VALOR_DESCONTO, CR.VALOR_PAGO, CR.DINHEIRO, CR.CHEQUEAV, CR.CHEQUEAP, "
                                           "CR.CARTAO, CR.BOLETO, CR.TROCO, CR.CREDITO, CR.CODCLIENTE, "
                                           "CLIENTE.NOME CLIENTE from c000050 CR, C000007 CLIENTE "
                                           "where CR.CODCLIENTE = CLIENTE.CODIGO AND ") +
                                c.join(QStringLiteral(" and ")) + QStringLiteral(" order by data,CR.codconta"));
    vincular(q, params, p);
    // The fields come from the query itself, so a column added to the select reaches the template
    // without a definition here.
    return core::datasetDeConsulta(QStringLiteral("fscontasreceber1"), q);
}

// Works in two passes: one grouped query gives a row and the plain balance for each client, then
// one query per client adds up the amounts with interest, which SQL cannot do because the
// calculation is in C++.
platform::Dataset resumo(db::Conexao& conexao, const PedidoRelatorioReceber& p, const ConfiguracaoJuros& cfg) {
    const QString periodo = QStringLiteral(" cr.") + colunaPeriodo(p.periodo) + QStringLiteral(" >= :datai and cr.") +
                            colunaPeriodo(p.periodo) + QStringLiteral(" <= :dataf ");
    QVariantMap params;
    QStringList c{periodo};
    c << condicoesParcela(p, params, false, false);
    // Zero balances are left out before grouping, so a client with nothing but settled instalments
    // gets no row. One with balances of 50 and -50 still appears, with a total of 0.
    db::Consulta q(conexao, QStringLiteral("select cliente.nome, cliente.codigo, sum(cr.valor_atual) total "
                                           "from c000007 cliente jOIN c000049 cr on cliente.codigo = cr.codcliente "
                                           " and cr.valor_atual <> 0  and ") +
                                c.join(QStringLiteral(" and ")) +
                                QStringLiteral(" group by cliente.codigo, cliente.nome order by cliente.nome"));
    vincular(q, params, p);
    using T = platform::TipoCampo;
    platform::Dataset d;
    d.nome = QStringLiteral("fsresumo");
    d.definir({def("NOME", T::Texto), def("CODIGO", T::Texto), def("TOTAL", T::Numero), def("totalgeral", T::Numero)});
    // Filled in step with the dataset, one code for each new row, so position i here is row i
    // there. The second pass relies on that to write each total in the right row.
    QStringList clientes;
    while (q.proxima()) {
        const int i = d.novaLinha();
        d.gravar(i, QStringLiteral("NOME"), q.texto(QStringLiteral("NOME")));
        d.gravar(i, QStringLiteral("CODIGO"), q.texto(QStringLiteral("CODIGO")));
        d.gravar(i, QStringLiteral("TOTAL"), q.moeda(QStringLiteral("TOTAL")).toDouble());
        clientes << q.texto(QStringLiteral("CODIGO"));
    }
    // The first query is read to its end and closed before the queries per client begin; the codes
    // kept in clientes are all they need.
    q.fechar();
    // "TOTAL COM JUROS": the client's instalments under the same conditions but
    // the issuer's, today's amount due of each summed in fixed point
    QVariantMap pc;
    // A separate parameter map is needed: the first one may hold cliente and cedente, names this
    // text does not contain. The client comes in through :codigo, bound anew for each one.
    QStringList cc{periodo};
    cc << condicoesParcela(p, pc, true, true) << QStringLiteral("CR.CODCLIENTE = :codigo");
    const QString sql = QStringLiteral("select CR.SITUACAO, CR.VALOR_ATUAL, CR.DATA_VENCIMENTO, CR.DATA_PAGAMENTO "
                                       "from c000049 CR where ") +
                        cc.join(QStringLiteral(" and "));
    for (int i = 0; i < clientes.size(); ++i) {
        db::Consulta u(conexao, sql);
        vincular(u, pc, p);
        u.param(QStringLiteral("codigo"), clientes[i]);
        // Starts at zero for each client and is rounded once, at the end: 10.004 + 10.004 gives
        // 20.008 and prints 20.01, where rounding each first would give 20.00. The detail report
        // rounds each row, so adding up its rows can differ by a cent.
        Moeda total;
        while (u.proxima())
            total += calcular(u, p, cfg).RESTANTE;
        d.gravar(i, QStringLiteral("totalgeral"), total.arredondar(2).toDouble());
    }
    return d;
}

}  // namespace

// The position in this list is the report's number. It must agree with the template table, with
// relatorioDeRecebimentos and with the cases of gerarRelatorioReceber.
QStringList relatoriosReceber() {
    return {QStringLiteral("RELAÇÃO SINTÉTICA"),
            QStringLiteral("RELAÇÃO DE RECEBIMENTOS"),
            QStringLiteral("RELAÇÃO AGRUPADA POR CLIENTE SINTÉTICA"),
            QStringLiteral("RELAÇÃO AGRUPADA POR CLIENTE SINTÉTICA - COM ENDEREÇO"),
            QStringLiteral("RESUMO POR CLIENTE"),
            QStringLiteral("RELAÇÃO AGRUPADA POR FORMA DE PAGAMENTO"),
            QStringLiteral("RELAÇÃO AGRUPADA POR CEDENTE")};
}

QString modeloRelatorioReceber(int relatorio) {
    static const char* const modelos[] = {"rel\\f000058.fr3", "rel\\f000058_1.fr3", "rel\\f000059.fr3",
                                          "rel\\f000059_2.fr3", "rel\\f000060.fr3", "rel\\f000062.fr3",
                                          "rel\\f000070.fr3"};
    // A number outside 0 to 6 gives an empty name instead of reading past the table. The 7 must
    // grow with the table, and so must the check in gerarRelatorioReceber.
    return relatorio >= 0 && relatorio < 7 ? QString::fromLatin1(modelos[relatorio]) : QString();
}

// Number 1 is the one report made from receipts; the others read instalments.
bool relatorioDeRecebimentos(int relatorio) { return relatorio == 1; }

platform::Documento gerarRelatorioReceber(db::Conexao& conexao, db::Conexao& ConexaoLocal,
                                          const PedidoRelatorioReceber& p, const ConfiguracaoJuros& cfg) {
    // An unknown report returns an empty document before a template is opened or the work row is
    // touched.
    if (p.relatorio < 0 || p.relatorio >= 7)
        return {};
    // These reports have no built-in layout, so a missing template is an error. Opening it first
    // means the failure comes before the queries run and the work row is written.
    const platform::Modelo modelo = platform::abrirModelo(modeloRelatorioReceber(p.relatorio), platform::SemModelo::Erro);

    core::LinhaRelatorio l;
    const QString intervalo = p.inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" A ") +
                              p.fim.toString(QStringLiteral("dd/MM/yyyy"));
    // The heading names the same period that colunaPeriodo filters by, with the same fallback to
    // the due date; a new period must be added in both places.
    switch (p.periodo) {
    case PeriodoReceber::Compra: l.LINHA[1] = QStringLiteral("PERÍODO DA COMPRA: ") + intervalo; break;
    case PeriodoReceber::Recebimento: l.LINHA[1] = QStringLiteral("PERÍODO DE PAGAMENTO: ") + intervalo; break;
    default: l.LINHA[1] = QStringLiteral("PERÍODO DE VENCIMENTO: ") + intervalo; break;
    }
    // Filter lines are set just for active filters, so the others stay as the fresh row has them.
    // The text shown is the whole filter, not the 6-character code used in the query.
    if (p.cliente != kTodos)
        l.LINHA[2] = QStringLiteral("CLIENTE: ") + p.cliente;
    if (p.vendedor != kTodos)
        l.LINHA[3] = QStringLiteral("VENEDEDOR: ") + p.vendedor;
    if (p.caixa != kTodos)
        l.LINHA[4] = QStringLiteral("CAIXA ") + p.caixa + QStringLiteral("   ");
    if (!p.cedente.isEmpty())
        l.LINHA[6] = QStringLiteral("CENDENTE: ") + p.cedente + QStringLiteral("   ");
    if (p.forma != QLatin1String("TODAS"))
        l.LINHA[4] += QStringLiteral("FORMA DE RECEBIMENTO: ") + p.forma;
    if (p.situacao != QLatin1String("TODAS"))
        l.LINHA[5] = QStringLiteral("SITUAÇÃO: ") + p.situacao;

    platform::Dados dados;
    // The plain list goes in date order, by the same column the period filters.
    const QString ordemPeriodo = QStringLiteral("CR.") + colunaPeriodo(p.periodo);
    switch (p.relatorio) {
    case 0:
        l.LINHA[0] = QStringLiteral("RELATÓRIO DE CONTAS A RECEBER");
        dados.definir(parcelas(conexao, p, cfg, ordemPeriodo));
        break;
    case 1:
        l.LINHA[0] = QStringLiteral("RELATÓRIO DE RECEBIMENTOS");
        // The receipts query does not filter by cash desk, payment form, situation or issuer, so
        // the lines announcing them are emptied after being filled above.
        l.LINHA[4].clear();
        l.LINHA[5].clear();
        l.LINHA[6].clear();
        dados.definir(recebimentos(conexao, p));
        break;
    case 4:
        l.LINHA[0] = QStringLiteral("RELATÓRIO DE CONTAS A RECEBER - RESUMIDO POR CLIENTE");
        dados.definir(resumo(conexao, p, cfg));
        break;
    case 5:
        l.LINHA[0] = QStringLiteral("RELATÓRIO DE CONTAS A RECEBER POR FORMA DE RECEBTO.");
        dados.definir(parcelas(conexao, p, cfg, QStringLiteral("cliente")));
        break;
    case 6:
        l.LINHA[0] = QStringLiteral("RELATÓRIO DE CONTAS A RECEBER POR CEDENTE");
        dados.definir(parcelas(conexao, p, cfg, QStringLiteral("cliente")));
        break;
    // Reports 2 and 3 end up here, since the range was checked at the start. They share title and
    // data, and the address is always in the dataset; the template decides whether to print it.
    default:
        l.LINHA[0] = QStringLiteral("RELATÓRIO DE CONTAS A RECEBER");
        dados.definir(parcelas(conexao, p, cfg, QStringLiteral("cliente")));
        break;
    }
    dados.definir(core::datasetEmitente(conexao));
    // The switch above must have finished, because it sets the title and may clear lines. The
    // dataset defined next takes the row from this connection, so writing it later would print an
    // earlier report's texts.
    core::gravarLinhaRelatorio(ConexaoLocal, l);
    dados.definir(core::datasetRelatorio(ConexaoLocal));
    return platform::montar(modelo, dados);
}

}  // namespace financeiro
