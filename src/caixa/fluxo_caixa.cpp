/*
 * Builds two printed cash reports: the cash flow of a period and the income statement by
 * chart-of-accounts classification. Both take the same path: one SQL statement on the main
 * connection gathers the rows into a named dataset, and the dataset is moved, with a header line
 * stating the period, into montarRelatorioCaixa together with the layout's name. The cash flow
 * statement is put together from small select parts, some fixed and some chosen by OpcoesFluxo,
 * which must all give the same five columns. Periods run from midnight of the first day up to, but
 * excluding, midnight after the last.
 */
#include "caixa/fluxo_caixa.h"

#include "caixa/movimento_caixa.h"
#include "caixa/relatorios_caixa.h"
#include "core/relatorios.h"

#include <QTime>

namespace caixa {

namespace {

QDateTime inicioDia(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

// Each part yields its row only when it has rows, as a grouped select does.
QString parteFixa(int tipo, const char* historico, const QString& valor, const QString& de) {
    // An aggregate without group by returns one row even over no rows, with a null sum; the having
    // clause removes it. The row is dated :datai, so it sorts on the period's first day whatever
    // dates its entries have. The text casts give the columns one type across the union.
    return QStringLiteral("select %1 as TIPO, cast(:datai as timestamp) as DATA, cast('%2' as varchar(60)) as HISTORICO, "
                          "cast('' as varchar(60)) as COMPLEMENTO, %3 as VALOR from %4 having count(*) > 0")
        .arg(tipo)
        .arg(QLatin1String(historico), valor, de);
}

QString partePorDia(int tipo, const char* historico, const QString& coluna, const QString& valor, const QString& de) {
    // The date column is both selected and grouped, so each distinct date gives one row and a day
    // without entries gives none.
    return QStringLiteral("select %1 as TIPO, cast(%2 as timestamp) as DATA, cast('%3' as varchar(60)) as HISTORICO, "
                          "cast('' as varchar(60)) as COMPLEMENTO, %4 as VALOR from %5 group by %2")
        .arg(tipo)
        .arg(coluna, QLatin1String(historico), valor, de);
}

QString soma(const char* coluna, bool negativo = false) {
    // The cast makes the engine add decimals, not binary fractions. With negativo the sign is
    // turned after adding: payables of 100,00 and 50,00 come out as -150,00.
    return QStringLiteral("%1sum(cast(%2 as numeric(18,4)))")
        .arg(negativo ? QStringLiteral("-") : QString(), QLatin1String(coluna));
}

}  // namespace

QDate dataCaixaGeral(db::Conexao& Conexao) {
    db::Consulta q(Conexao, QStringLiteral("select DATA from c000045 where CODIGO = :c"));
    q.param(QStringLiteral("c"), kCaixaGeral);
    if (q.proxima() && !q.ehNulo(QStringLiteral("DATA")))
        return q.data(QStringLiteral("DATA"));
    // Reached both when the desk's row is missing and when its DATA is null.
    return QDate::currentDate();
}

platform::Dataset linhasFluxo(db::Conexao& Conexao, const QDate& inicio, const QDate& fim, const OpcoesFluxo& o) {
    QStringList partes;
    // Types 8 and 9 take settled rows (SITUACAO 2) by payment date, while the due-date parts take
    // open ones (SITUACAO 1), so one bill is never counted as paid and as due.
    partes << parteFixa(8, "Contas Recebidas", soma("VALOR_PAGO"),
                        QStringLiteral("c000049 where DATA_PAGAMENTO >= :datai and DATA_PAGAMENTO < :dataf "
                                       "and SITUACAO = 2"));
    partes << parteFixa(9, "Contas Pagas", soma("VALORPAGO", true),
                        QStringLiteral("c000046 where DATA_PAGAMENTO >= :datai and DATA_PAGAMENTO < :dataf "
                                       "and SITUACAO = 2"));
    // abrirCaixaGeral writes the previous balance as an entry of the day, so the day's sum of
    // VALOR includes that balance and not only the day's movement. No desk is filtered out.
    if (o.saldoCaixa)
        partes << partePorDia(3, "Saldo do Caixa", QStringLiteral("DATA"), soma("VALOR"),
                              QStringLiteral("c000044 where DATA >= :datai and DATA < :dataf"));
    // Overdue means due strictly before the start. A bill due on the start day itself falls in
    // type 5 below, so the two parts do not overlap.
    if (o.receberVencidas)
        partes << parteFixa(0, "Contas a Receber vencidas", soma("VALOR_ATUAL"),
                            QStringLiteral("c000049 where DATA_VENCIMENTO < :datai and SITUACAO = 1"));
    if (o.pagarVencidas)
        partes << parteFixa(1, "Contas a Pagar Vencidas", soma("LIQUIDO", true),
                            QStringLiteral("c000046 where DATA_VENCIMENTO < :datai and SITUACAO = 1"));
    if (o.chequesVencidos)
        partes << parteFixa(2, "Cheques a receber vencidos", soma("VALOR"),
                            QStringLiteral("c000040 where VENCIMENTO < :datai and SITUACAO = 1"));
    if (o.chequesReceber)
        partes << partePorDia(6, "Cheque a Receber", QStringLiteral("VENCIMENTO"), soma("VALOR"),
                              QStringLiteral("c000040 where VENCIMENTO >= :datai and VENCIMENTO < :dataf "
                                             "and SITUACAO = 1"));
    // Written out in full because it needs the join to the account and is the one part that fills
    // COMPLEMENTO. The account's code is in the grouping, so two accounts with entries on the same
    // date keep separate sums.
    if (o.saldoContas)
        partes << QStringLiteral(
            "select 4 as TIPO, cast(l.DATA as timestamp) as DATA, cast('Saldo da Conta ' as varchar(60)) as HISTORICO, "
            "cast(c.CONTA || ' - ' || c.TITULAR as varchar(60)) as COMPLEMENTO, "
            "sum(cast(l.VALOR as numeric(18,4))) as VALOR from c000042 l join c000041 c on c.CODIGO = l.CODCONTACORRENTE "
            "where l.DATA < :dataf_conta group by l.DATA, c.CODIGO, c.CONTA, c.TITULAR");
    partes << partePorDia(5, "Contas a Receber", QStringLiteral("DATA_VENCIMENTO"), soma("VALOR_ATUAL"),
                          QStringLiteral("c000049 where DATA_VENCIMENTO >= :datai and DATA_VENCIMENTO < :dataf "
                                         "and SITUACAO = 1"));
    partes << partePorDia(7, "Contas a Pagar", QStringLiteral("DATA_VENCIMENTO"), soma("LIQUIDO", true),
                          QStringLiteral("c000046 where DATA_VENCIMENTO >= :datai and DATA_VENCIMENTO < :dataf "
                                         "and SITUACAO = 1"));
    // The union is wrapped as a derived table so that the ordering can name DATA and TIPO over all
    // parts together.
    db::Consulta q(Conexao, QStringLiteral("select TIPO, DATA, HISTORICO, COMPLEMENTO, VALOR from (") +
                                partes.join(QStringLiteral(" union ")) +
                                QStringLiteral(") TMP order by DATA, TIPO"));
    q.param(QStringLiteral("datai"), inicioDia(inicio));
    q.param(QStringLiteral("dataf"), inicioDia(fim.addDays(1)));
    // The parameter exists in the text only when the account part was added, so it is bound under
    // the same condition. The other two are used by types 8 and 9, which are always present.
    if (o.saldoContas)  // "dated up to the start": the start day included
        q.param(QStringLiteral("dataf_conta"), inicioDia(inicio.addDays(1)));
    return core::datasetDeConsulta(QStringLiteral("fsfluxo"), q);
}

platform::Documento gerarFluxoCaixa(db::Conexao& Conexao, db::Conexao& econexao2, db::Conexao& ConexaoLocal,
                                    const QDate& dataCaixa, const QDate& inicio, const QDate& fim,
                                    const OpcoesFluxo& o) {
    bool temProcedimento = false;
    {
        // The system table is asked first because selecting from a procedure the database does not
        // have would fail and stop the report.
        db::Consulta q(Conexao, QStringLiteral("select 1 from RDB$PROCEDURES where RDB$PROCEDURE_NAME = 'PR_FLUXOCAIXA'"));
        temProcedimento = q.proxima();
    }
    if (temProcedimento) {
        QString tipos = QStringLiteral("3,5,7");
        if (o.receberVencidas) tipos += QStringLiteral(",0");
        if (o.pagarVencidas) tipos += QStringLiteral(",1");
        if (o.chequesVencidos) tipos += QStringLiteral(",2");
        if (o.chequesReceber) tipos += QStringLiteral(",6");
        if (o.saldoContas) tipos += QStringLiteral(",4");
        // the procedure takes its dates as text; they come from the date fields, never typed text
        auto d = [](const QDate& x) { return QStringLiteral("'") + x.toString(QStringLiteral("MM-dd-yyyy")) + QStringLiteral(" '"); };
        db::Consulta q(econexao2, QStringLiteral("SELECT * FROM PR_FLUXOCAIXA(") + d(dataCaixa) + QStringLiteral(",") +
                                      d(inicio) + QStringLiteral(",") + d(fim) + QStringLiteral(") where tipo in (") +
                                      tipos + QStringLiteral(")"));
        // Nothing executes the select before this fetch, so the fetch is what sets the procedure
        // going; the printed rows come from linhasFluxo below.
        q.proxima();
        q.fechar();
    }
    platform::Dataset linhas = linhasFluxo(Conexao, inicio, fim, o);
    core::LinhaRelatorio l;
    l.LINHA[1] = QStringLiteral("PERÍODO: ") + textoData(inicio) + QStringLiteral(" A ") + textoData(fim);
    std::vector<platform::Dataset> proprios;
    proprios.push_back(std::move(linhas));
    return montarRelatorioCaixa(Conexao, ConexaoLocal, l, QStringLiteral("rel\\f000200.fr3"), std::move(proprios));
}

// Bank and cash sums are made per account, then added per classification: 100,00 in each gives
// 200,00. Where several accounts share a classification, max picks one name for the line. The
// inner joins leave out entries without a known account.
platform::Dataset linhasDRE(db::Conexao& Conexao, const QDate& inicio, const QDate& fim) {
    // UNION ALL: a bank total and a cash total that happen to be equal for one
    // account are two amounts, not one
    db::Consulta q(Conexao, QStringLiteral(
        "select CLASSIFICACAO, max(TIPO) as TIPO, max(NOME_CONTA) as NOME_CONTA, sum(TOTAL) as TOTAL from ("
        "select p.CLASSIFICACAO, p.TIPO, p.CONTA as NOME_CONTA, sum(cast(b.VALOR as numeric(18,4))) as TOTAL "
        "from c000042 b join c000035 p on b.CODCONTA = p.CODIGO "
        "where b.DATA >= :datai and b.DATA < :dataf group by p.CLASSIFICACAO, p.TIPO, p.CONTA "
        "union all "
        "select p.CLASSIFICACAO, p.TIPO, p.CONTA as NOME_CONTA, sum(cast(c.VALOR as numeric(18,4))) as TOTAL "
        "from c000044 c join c000035 p on c.CODCONTA = p.CODIGO "
        "where c.DATA >= :datai and c.DATA < :dataf group by p.CLASSIFICACAO, p.TIPO, p.CONTA"
        ") TMP group by CLASSIFICACAO"));
    q.param(QStringLiteral("datai"), QDateTime(inicio, QTime(0, 0)));
    q.param(QStringLiteral("dataf"), QDateTime(fim.addDays(1), QTime(0, 0)));
    platform::Dataset d = core::datasetDeConsulta(QStringLiteral("fsDRE"), q);
    const int tipo = d.indice(QStringLiteral("TIPO"));
    // The new field name and the value added to each row both go last, so field positions and row
    // positions stay aligned. Any TIPO other than 1 is labelled as an expense.
    d.campos << QStringLiteral("nome_tipo");
    for (auto& linha : d.linhas)
        linha.append(linha[tipo].toInt() == 1 ? QStringLiteral("R E C E I T A S") : QStringLiteral("D E S P E S A S"));
    return d;
}

platform::Documento gerarDRE(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const QDate& inicio,
                             const QDate& fim) {
    platform::Dataset linhas = linhasDRE(Conexao, inicio, fim);
    core::LinhaRelatorio l;
    l.LINHA[1] = QStringLiteral("PERÍODO: ") + textoData(inicio) + QStringLiteral(" A ") + textoData(fim);
    std::vector<platform::Dataset> proprios;
    proprios.push_back(std::move(linhas));
    return montarRelatorioCaixa(Conexao, ConexaoLocal, l, QStringLiteral("rel\\f000201.fr3"), std::move(proprios));
}

}  // namespace caixa
