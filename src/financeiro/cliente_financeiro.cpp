/*
 * Works out what clients owe and prints it: open instalments with interest, totals by client, a
 * sales ranking and clients who stopped buying. condicoes writes the client, region and due-date
 * conditions and parametros binds them, as a pair, for the instalment queries. Interest comes from
 * calcularParcela, with today's date and the settings handed in by the caller.
 * gerarRelatorioClienteFinanceiro picks a report by its position in relatoriosClienteFinanceiro
 * and fills its dataset from the same functions. aplicarAcaoClientes changes the client records
 * and returns log lines for its caller.
 */
#include "financeiro/cliente_financeiro.h"

#include "core/logs.h"
#include "core/postagem.h"
#include "core/relatorios.h"
#include "core/texto.h"
#include "platform/mascara.h"

#include <QSet>
#include <QTime>

namespace financeiro {

using core::Moeda;

namespace {

QDateTime meiaNoite(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

// The client or region and the due-date conditions; codes always as parameters.
QString condicoes(const FiltroFinanceiro& f) {
    // The fragment begins with "and", so it can follow a "where 1 = 1" or the condition of a join.
    // It relies on the alias cr, and for a region also on cliente being in the query. With porDias
    // there is an upper limit only, so older debts are taken however old they are; otherwise both
    // ends of the period are included.
    QString c;
    if (f.clientes == FiltroClientes::Selecionar)
        c += QStringLiteral(" and cr.CODCLIENTE = :codigo");
    else if (f.clientes == FiltroClientes::Regiao)
        c += QStringLiteral(" and cliente.CODREGIAO = :codigo");
    if (f.porDias)
        c += QStringLiteral(" and cr.DATA_VENCIMENTO <= :datai");
    else
        c += QStringLiteral(" and cr.DATA_VENCIMENTO >= :datai and cr.DATA_VENCIMENTO <= :dataf");
    return c;
}

// Must follow the same branches as condicoes: a parameter is bound here exactly when that function
// put its name into the SQL.
void parametros(db::Consulta& q, const FiltroFinanceiro& f, const QDate& hoje) {
    if (f.clientes != FiltroClientes::Todos)
        q.param(QStringLiteral("codigo"), f.codigo);
    if (f.porDias) {
        // On 31 March with 30 days the limit is 1 March, and an instalment due that day is just
        // included. With 0 days the limit is today.
        q.param(QStringLiteral("datai"), meiaNoite(hoje.addDays(-f.dias)));
    } else {
        q.param(QStringLiteral("datai"), meiaNoite(f.inicial));
        q.param(QStringLiteral("dataf"), meiaNoite(f.final));
    }
}

// A null number counts as 0.
int inteiro(const db::Consulta& q, const char* c) {
    const QString n = QLatin1String(c);
    return q.ehNulo(n) ? 0 : int(q.inteiro(n));
}

// The query must select these four columns, and its cursor must stand on a row.
ParcelaReceber parcelaDe(const db::Consulta& q) {
    ParcelaReceber p;
    p.SITUACAO = inteiro(q, "SITUACAO");
    p.VALOR_ATUAL = q.moeda(QStringLiteral("VALOR_ATUAL"));
    p.DATA_VENCIMENTO = q.dataHora(QStringLiteral("DATA_VENCIMENTO"));
    p.DATA_PAGAMENTO = q.dataHora(QStringLiteral("DATA_PAGAMENTO"));
    return p;
}

bool existeTabela(db::Conexao& conexao, const char* tabela) {
    // Firebird lists its tables in RDB$RELATIONS and keeps unquoted names in upper case, hence the
    // toUpper: "c000123" is looked up as "C000123".
    db::Consulta q(conexao, QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = :t"));
    q.param(QStringLiteral("t"), QString::fromLatin1(tabela).toUpper());
    return q.proxima();
}

}  // namespace

ListaDetalhada listaDetalhada(db::Conexao& conexao, const FiltroFinanceiro& f, const QDate& hoje,
                              const ConfiguracaoJuros& cfg) {
    // Takes open instalments (SITUACAO 1) with something left to pay. CODIGO ends both orders, so
    // that instalments due on the same day keep a fixed sequence.
    db::Consulta q(conexao, QStringLiteral(
        "select cr.CODIGO, cr.CODVENDA, cr.CODCLIENTE, cr.DATA_EMISSAO, cr.DATA_VENCIMENTO, cr.DATA_PAGAMENTO, "
        "cr.VALOR_ORIGINAL, cr.VALOR_ATUAL, cr.SITUACAO, cliente.NOME from c000049 cr join c000007 cliente "
        "on cr.CODCLIENTE = cliente.CODIGO where 1 = 1") + condicoes(f) +
        QStringLiteral(" and cr.SITUACAO = 1 and cr.VALOR_ATUAL > 0 order by ") +
        (f.ordemCliente ? QStringLiteral("cliente.NOME, cr.DATA_VENCIMENTO, cr.CODIGO")
                        : QStringLiteral("cr.DATA_VENCIMENTO, cr.CODIGO")));
    parametros(q, f, hoje);
    ListaDetalhada l;
    while (q.proxima()) {
        ParcelaFinanceiro p;
        p.CODIGO = q.texto(QStringLiteral("CODIGO"));
        p.CODVENDA = q.texto(QStringLiteral("CODVENDA"));
        p.CODCLIENTE = q.texto(QStringLiteral("CODCLIENTE"));
        p.NOME = q.texto(QStringLiteral("NOME"));
        p.DATA_EMISSAO = q.dataHora(QStringLiteral("DATA_EMISSAO"));
        p.DATA_VENCIMENTO = q.dataHora(QStringLiteral("DATA_VENCIMENTO"));
        p.VALOR_ORIGINAL = q.moeda(QStringLiteral("VALOR_ORIGINAL"));
        p.VALOR_ATUAL = q.moeda(QStringLiteral("VALOR_ATUAL"));
        p.calculo = calcularParcela(parcelaDe(q), hoje, cfg);
        l.saldo += p.VALOR_ATUAL;
        // An instalment without interest has no value in juros and counts as zero. saldo adds the
        // stored balances, while liquido adds the RESTANTE figures that calcularParcela gives.
        l.juros += p.calculo.juros.value_or(Moeda());
        l.liquido += p.calculo.RESTANTE;
        l.parcelas << p;
    }
    return l;
}

QList<ResumoCliente> resumoPorCliente(db::Conexao& conexao, const std::optional<FiltroFinanceiro>& f,
                                      const QDate& hoje, const ConfiguracaoJuros& cfg) {
    // Without a filter the conditions come from a default FiltroFinanceiro. f itself is looked at
    // once more below, to decide whether zero and negative balances count.
    FiltroFinanceiro filtro = f.value_or(FiltroFinanceiro{});
    const QString cond = condicoes(filtro);
    // entering the page lists zero and negative balances too; "Filtrar" keeps positive ones
    const QString saldo = f ? QStringLiteral(" and cr.VALOR_ATUAL > 0") : QString();
    QList<ResumoCliente> r;
    {
        // The conditions continue the "on" clause; in an inner join they filter just as a "where"
        // would. Clients without a matching instalment therefore do not appear. The cast makes the
        // sum add fixed-point numbers with four decimals.
        db::Consulta q(conexao, QStringLiteral(
            "select cliente.CODIGO, cliente.NOME, cliente.SITUACAO, sum(cast(cr.VALOR_ATUAL as numeric(18,4))) as TOTAL "
            "from c000007 cliente join c000049 cr on cliente.CODIGO = cr.CODCLIENTE") + cond +
            QStringLiteral(" and cr.SITUACAO = 1") + saldo +
            QStringLiteral(" group by cliente.CODIGO, cliente.NOME, cliente.SITUACAO order by cliente.NOME"));
        parametros(q, filtro, hoje);
        while (q.proxima()) {
            ResumoCliente c;
            c.CODIGO = q.texto(QStringLiteral("CODIGO"));
            c.NOME = q.texto(QStringLiteral("NOME"));
            c.SITUACAO = inteiro(q, "SITUACAO");
            c.TOTAL = q.moeda(QStringLiteral("TOTAL"));
            r << c;
        }
    }
    // "Total com Juros": the client's open instalments with a positive balance
    // under the same due-date condition
    FiltroFinanceiro porCliente = filtro;
    // Needed for a region filter too: the query below does not join c000007, so a condition on
    // cliente.CODREGIAO could not be resolved. The region is still respected, as the clients in r
    // were already chosen by it.
    porCliente.clientes = FiltroClientes::Selecionar;
    db::Consulta q(conexao, QStringLiteral("select cr.SITUACAO, cr.VALOR_ATUAL, cr.DATA_VENCIMENTO, cr.DATA_PAGAMENTO "
                                           "from c000049 cr where 1 = 1") +
                                condicoes(porCliente) + QStringLiteral(" and cr.SITUACAO = 1 and cr.VALOR_ATUAL > 0"));
    // One statement runs again for each client with another code, and is closed before the next
    // binding. On entering the page, balances of 100.00 and -30.00 give a TOTAL of 70.00, while
    // totalgeral takes only the 100.00 with its interest.
    for (ResumoCliente& c : r) {
        porCliente.codigo = c.CODIGO;
        parametros(q, porCliente, hoje);
        while (q.proxima())
            c.totalgeral += calcularParcela(parcelaDe(q), hoje, cfg).RESTANTE;
        q.fechar();
    }
    return r;
}

QList<ResumoGeral> resumoGeral(db::Conexao& conexao, const QDate& vdat1, const QDate& vdat2) {
    QString financeira;
    // The third source joins in only where this database has the table. Otherwise FINANCEIRA adds
    // up the zeros of the other two parts, and the result keeps its columns.
    if (existeTabela(conexao, "c000123"))
        financeira = QStringLiteral(
            " union all select f.CODCLIENTE, 0, 0, cast(f.VALOR as numeric(18,4)) from c000123 f "
            "where f.SITUACAO = 1 and f.VALOR > 0 and f.DATA_PGTO >= :d1 and f.DATA_PGTO <= :d2");
    // Each source fills its own column and puts zero in the others; the outer sums fold them into
    // one line per client, so instalments of 100.00 and a cheque of 50.00 give 100.00, 50.00 and
    // 0. "union all" is required, because a plain union would drop equal rows, such as two
    // instalments of the same amount. The first select names the columns, so the others must keep
    // its order. Clients in state 3, the one Bloquear sets, are left out.
    db::Consulta q(conexao, QStringLiteral(
        "select cliente.CODIGO, cliente.NOME, cliente.SITUACAO, sum(t.CREDIARIO) as CREDIARIO, sum(t.CHEQUE) as CHEQUE, "
        "sum(t.FINANCEIRA) as FINANCEIRA from ("
        "select cr.CODCLIENTE, cast(cr.VALOR_ATUAL as numeric(18,4)) as CREDIARIO, cast(0 as numeric(18,4)) as CHEQUE, "
        "cast(0 as numeric(18,4)) as FINANCEIRA from c000049 cr where cr.SITUACAO = 1 and cr.VALOR_ATUAL > 0 "
        "and cr.DATA_VENCIMENTO >= :d1 and cr.DATA_VENCIMENTO <= :d2 "
        "union all select ch.CODCLIENTE, 0, cast(ch.VALOR as numeric(18,4)), 0 from c000040 ch "
        "where ch.SITUACAO = 1 and ch.VALOR > 0 and ch.VENCIMENTO >= :d1 and ch.VENCIMENTO <= :d2") +
        financeira +
        QStringLiteral(") t join c000007 cliente on cliente.CODIGO = t.CODCLIENTE where cliente.SITUACAO < 3 "
                       "group by cliente.CODIGO, cliente.NOME, cliente.SITUACAO order by cliente.NOME"));
    // Both names stand in each part of the union and are bound once.
    q.param(QStringLiteral("d1"), meiaNoite(vdat1)).param(QStringLiteral("d2"), meiaNoite(vdat2));
    QList<ResumoGeral> r;
    while (q.proxima()) {
        ResumoGeral g;
        g.CODIGO = q.texto(QStringLiteral("CODIGO"));
        g.NOME = q.texto(QStringLiteral("NOME"));
        g.SITUACAO = inteiro(q, "SITUACAO");
        g.CREDIARIO = q.moeda(QStringLiteral("CREDIARIO"));
        g.CHEQUE = q.moeda(QStringLiteral("CHEQUE"));
        g.FINANCEIRA = q.moeda(QStringLiteral("FINANCEIRA"));
        r << g;
    }
    return r;
}

QString classeABC(double percentual) {
    // Each limit belongs to the higher class: 70 is A, 69.9 is B, 20 is B and 19.9 is C. curvaABC
    // passes the client's own share of the total, not a running sum.
    if (percentual >= 70)
        return QStringLiteral("A");
    if (percentual >= 20)
        return QStringLiteral("B");
    return QStringLiteral("C");
}

CurvaABC curvaABC(db::Conexao& conexao, db::Conexao& ConexaoLocal, const QDate& inicio, const QDate& fim,
                  const QString& regiao) {
    CurvaABC c;
    {
        // This total takes no notice of the region, so the shares refer to all sales of the
        // period: a client with 500.00 out of 1000.00 has 50 percent, class B, even if the chosen
        // region sold only those 500.00.
        db::Consulta q(conexao, QStringLiteral("select sum(cast(TOTAL as numeric(18,4))) as TOTAL from c000048 "
                                               "where DATA >= :datai and DATA <= :dataf"));
        q.param(QStringLiteral("datai"), meiaNoite(inicio)).param(QStringLiteral("dataf"), meiaNoite(fim));
        if (q.proxima())
            c.totalGeral = q.moeda(QStringLiteral("TOTAL"));
    }
    QList<LinhaABC> clientes;
    {
        // The inner join leaves out clients without sales in the period. An empty regiao means all
        // regions, and the same test decides on the condition and on its parameter.
        db::Consulta q(conexao, QStringLiteral(
            "select cliente.SITUACAO, cliente.NOME, cliente.CODIGO, sum(cast(cr.TOTAL as numeric(18,4))) as TOTAL "
            "from c000007 cliente join c000048 cr on cliente.CODIGO = cr.CODCLIENTE "
            "and cr.DATA >= :datai and cr.DATA <= :dataf") +
            (regiao.isEmpty() ? QString() : QStringLiteral(" and cliente.CODREGIAO = :regiao")) +
            QStringLiteral(" group by cliente.CODIGO, cliente.NOME, cliente.SITUACAO order by cliente.NOME"));
        q.param(QStringLiteral("datai"), meiaNoite(inicio)).param(QStringLiteral("dataf"), meiaNoite(fim));
        if (!regiao.isEmpty())
            q.param(QStringLiteral("regiao"), regiao);
        while (q.proxima()) {
            LinhaABC l;
            l.CODIGO = q.texto(QStringLiteral("CODIGO"));
            l.CLIENTE = q.texto(QStringLiteral("NOME"));
            l.total = q.moeda(QStringLiteral("TOTAL"));
            l.situacao = inteiro(q, "SITUACAO");
            clientes << l;
        }
    }
    // the scratch table is replaced whole in one commit of the report connection
    core::postar(ConexaoLocal, [&] {
        db::Consulta(ConexaoLocal, QStringLiteral("DELETE FROM CL00006")).executar();
        db::Consulta ins(ConexaoLocal, QStringLiteral("insert into CL00006 (CODIGO, CAMPO1, VALOR1, VALOR2, CAMPO2) "
                                                      "values (:c, :n, :v, :s, :o)"));
        for (const LinhaABC& l : clientes) {
            // CAMPO2 holds the formatted total filled up with zeros to 20 characters, because the
            // read below sorts on this text. Without equal widths, text order would not follow the
            // amounts: descending, 900.00 would come before 1,000.00. The name is cut to 50
            // characters, and the list shows it that way since it is read back from here.
            ins.param(QStringLiteral("c"), l.CODIGO)
                .param(QStringLiteral("n"), l.CLIENTE.left(50))
                .param(QStringLiteral("v"), l.total.toDouble())
                .param(QStringLiteral("s"), l.situacao)
                .param(QStringLiteral("o"), core::texto_justifica(platform::formatarMascara(l.total.toDouble(),
                                                                                              QStringLiteral("###,###,##0.00")),
                                                                  20, QStringLiteral("0"), QStringLiteral("E")));
            ins.executar();
        }
    });
    // Reading back yields the ranking, with CODIGO deciding between equal totals. It has to come
    // after the posting, which fills the table through the same connection.
    db::Consulta q(ConexaoLocal, QStringLiteral("SELECT CODIGO, CAMPO1, VALOR1, VALOR2 FROM CL00006 "
                                                "ORDER BY CAMPO2 DESC, CODIGO"));
    while (q.proxima()) {
        LinhaABC l;
        l.CODIGO = q.texto(QStringLiteral("CODIGO"));
        l.CLIENTE = q.texto(QStringLiteral("CAMPO1"));
        l.total = q.moeda(QStringLiteral("VALOR1"));
        // The state went into a numeric column beside the total, so it is brought back to an
        // integer here.
        l.situacao = int(q.moeda(QStringLiteral("VALOR2")).toDouble());
        // Testing the overall total avoids a division by zero when the period's sales add up to
        // nothing. A client whose own total is zero also stays without percentage and class. For
        // 250.00 out of 1000.00 the share is 25, class B.
        if (c.totalGeral != Moeda() && l.total != Moeda()) {
            l.percentual = l.total.toDouble() * 100.0 / c.totalGeral.toDouble();
            l.abc = classeABC(*l.percentual);
        }
        c.linhas << l;
    }
    return c;
}

QList<ClienteInativo> clientesInativos(db::Conexao& conexao, int dias, const QDate& hoje) {
    // The comparison is strict: on 31 March with 30 days the limit is 1 March, and a client who
    // last bought that day is not listed yet. A client without a purchase date is left out too,
    // since a null never passes a comparison in SQL. State 3, blocked, is skipped.
    db::Consulta q(conexao, QStringLiteral("select NOME, CODIGO, DATA_ULTIMACOMPRA, SITUACAO from c000007 "
                                           "where SITUACAO < 3 and DATA_ULTIMACOMPRA < :datax order by NOME, CODIGO"));
    q.param(QStringLiteral("datax"), meiaNoite(hoje.addDays(-dias)));
    QList<ClienteInativo> r;
    while (q.proxima()) {
        ClienteInativo c;
        c.CODIGO = q.texto(QStringLiteral("CODIGO"));
        c.NOME = q.texto(QStringLiteral("NOME"));
        c.DATA_ULTIMACOMPRA = q.dataHora(QStringLiteral("DATA_ULTIMACOMPRA"));
        c.SITUACAO = inteiro(q, "SITUACAO");
        r << c;
    }
    return r;
}

QString operacaoAcao(AcaoCliente a) {
    // A value without a case falls through to the empty text. A new action needs a case here, in
    // perguntaAcao and in aplicarAcaoClientes.
    switch (a) {
    case AcaoCliente::Bloquear: return QStringLiteral("Bloquear Clientes");
    case AcaoCliente::Observacao: return QStringLiteral("Colocar Observação");
    case AcaoCliente::Desbloquear: return QStringLiteral("Desbloquear Clientes");
    case AcaoCliente::TirarObservacao: return QStringLiteral("Tirar Observação");
    }
    return {};
}

QString perguntaAcao(AcaoCliente a) {
    // The questions speak of instalments because the user selects those; aplicarAcaoClientes then
    // reduces them to distinct clients.
    switch (a) {
    case AcaoCliente::Bloquear:
        return QStringLiteral("Tem certeza que deseja bloquear os clientes de todas as prestações selecionadas?");
    case AcaoCliente::Observacao:
        return QStringLiteral("Tem certeza que deseja colocar observações nos clientes de todas as prestações "
                              "selecionadas?");
    case AcaoCliente::Desbloquear:
        return QStringLiteral("Tem certeza que deseja desbloquear os clientes de todas as prestações selecionadas?");
    case AcaoCliente::TirarObservacao:
        return QStringLiteral("Tem certeza que deseja tirar a observação dos clientes de todas as prestações "
                              "selecionadas?");
    }
    return {};
}

QStringList aplicarAcaoClientes(db::Conexao& conexao, AcaoCliente a, const QStringList& clientes) {
    // each client once, in list order: a client with thirty listed instalments
    // is one change and one log line, not thirty
    QStringList distintos;
    // The set only answers whether a client was seen. The list beside it keeps the order, which a
    // QSet does not.
    QSet<QString> vistos;
    for (const QString& c : clientes)
        if (!vistos.contains(c)) {
            vistos.insert(c);
            distintos << c;
        }
    QString sql, log;
    // The actions write state 3 for blocked, 2 for an observation and 1 for neither. The updates
    // do not look at the state before, so an observation put on a client in state 3 moves that
    // client to 2.
    switch (a) {
    case AcaoCliente::Bloquear:
        sql = QStringLiteral("update c000007 set SITUACAO = 3 where CODIGO = :c");
        log = QStringLiteral("Bloqueou Clientes: ");
        break;
    case AcaoCliente::Observacao:
        sql = QStringLiteral("update c000007 set SITUACAO = 2, OBS4 = 'Cliente com prestações em Atrazo!' "
                             "where CODIGO = :c");
        log = QStringLiteral("Colocou Observacoes Clientes: ");
        break;
    // OBS4 keeps its text here; TirarObservacao sets the same state and empties the note as well.
    case AcaoCliente::Desbloquear:
        sql = QStringLiteral("update c000007 set SITUACAO = 1 where CODIGO = :c");
        log = QStringLiteral("Desbloqueou Clientes: ");
        break;
    case AcaoCliente::TirarObservacao:
        sql = QStringLiteral("update c000007 set SITUACAO = 1, OBS4 = '' where CODIGO = :c");
        log = QStringLiteral("Tirou Observacoes Clientes: ");
        break;
    }
    // One commit covers the whole selection, so the clients change together or not at all. The
    // statement is prepared once and run again with each code.
    core::postar(conexao, [&] {
        db::Consulta q(conexao, sql);
        for (const QString& c : distintos) {
            q.param(QStringLiteral("c"), c);
            q.executar();
        }
    });
    // Built after the posting, so an exception there yields no lines about changes that were not
    // made. The lines are handed back, not stored here: blocking client 000012 gives "Bloqueou
    // Clientes: 000012". An empty selection gives an empty list.
    QStringList linhas;
    for (const QString& c : distintos)
        linhas << log + c;
    return linhas;
}

QString linhaData(const QString& cidade, const QDate& hoje) {
    static const char* const semana[] = {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira",
                                         "sexta-feira",   "sábado",      "domingo"};
    static const char* const meses[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                        "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
    // QDate numbers the week from Monday as 1 to Sunday as 7, which is why the table begins with
    // segunda-feira and the index is one less; March, month 3, reads index 2. The date must be
    // valid: an invalid one has day and month 0, and the index would be -1.
    return cidade + QStringLiteral(", ") + QString::fromUtf8(semana[hoje.dayOfWeek() - 1]) + QStringLiteral(", ") +
           QString::number(hoje.day()) + QStringLiteral(" de ") + QString::fromUtf8(meses[hoje.month() - 1]) +
           QStringLiteral(" de ") + QString::number(hoje.year());
}

QStringList relatoriosClienteFinanceiro() {
    // The position of a title is what counts: the templates in modeloClienteFinanceiro and the
    // branches of gerarRelatorioClienteFinanceiro both go by it. 0 and 1 are lists, 2 to 4
    // letters, 5 the summary and 6 the inactive clients, so a title put in between means changing
    // both.
    return {QStringLiteral("RELAÇÃO SINTÉTICA"),
            QStringLiteral("RELAÇÃO AGRUPADA POR CLIENTE"),
            QStringLiteral("CARTA DE COBRANÇA - 1a. Cobrança"),
            QStringLiteral("CARTA DE COBRANÇA - 2a. Cobrança"),
            QStringLiteral("CARTA DE COBRANÇA - Registro SPC/SERASA"),
            QStringLiteral("RESUMO POR CLIENTE"),
            QStringLiteral("COMPRAS")};
}

QString modeloClienteFinanceiro(const QString& relatorio) {
    // Runs parallel to the titles, one template for each: the second collection letter, position
    // 3, opens f000054.fr3. An unknown title gives an empty name and never indexes the array.
    static const char* const modelos[] = {"rel\\F000056.fr3", "rel\\F000057.fr3", "rel\\F000053.fr3",
                                          "rel\\f000054.fr3", "rel\\f000055.fr3", "rel\\f000060.fr3",
                                          "rel\\f000151.fr3"};
    const int i = relatoriosClienteFinanceiro().indexOf(relatorio);
    return i < 0 ? QString() : QString::fromLatin1(modelos[i]);
}

platform::Documento gerarRelatorioClienteFinanceiro(db::Conexao& conexao, db::Conexao& ConexaoLocal,
                                                    const PedidoRelatorioFinanceiro& p,
                                                    const ConfiguracaoJuros& cfg) {
    // An unknown title ends with an empty document before a template is opened or a heading row is
    // written.
    const int n = relatoriosClienteFinanceiro().indexOf(p.relatorio);
    if (n < 0)
        return {};
    // Opened ahead of the queries and of the heading row, so a problem with the template shows
    // before the data is collected.
    const platform::Modelo modelo = platform::abrirModelo(modeloClienteFinanceiro(p.relatorio), platform::SemModelo::Erro);
    core::LinhaRelatorio l;
    platform::Dados dados;
    platform::Dataset d;
    auto def = [](const char* nome, platform::TipoCampo t) { return platform::DefinicaoCampo{QString::fromLatin1(nome), t, 0}; };
    using T = platform::TipoCampo;
    // The lists and the letters print from the same dataset, one row per instalment. Period and
    // client lines are filled for the two lists only; the letters get just the line with place and
    // date.
    if (n <= 4) {
        l.LINHA[0] = linhaData(p.cidade, p.hoje);
        if (n <= 1) {
            l.LINHA[1] = p.filtro.porDias
                             ? QStringLiteral("DIAS DE ATRAZO: %1 DIA(S)").arg(p.filtro.dias)
                             : QStringLiteral("PERÍODO DE VENCIMENTO: ") + p.filtro.inicial.toString(QStringLiteral("dd/MM/yyyy")) +
                                   QStringLiteral(" A ") + p.filtro.final.toString(QStringLiteral("dd/MM/yyyy"));
            // With all clients chosen this line stays as it was constructed.
            if (p.filtro.clientes == FiltroClientes::Selecionar)
                l.LINHA[2] = QStringLiteral("CLIENTE ") + p.filtro.codigo + QStringLiteral(" ") + p.nomeFiltro;
            else if (p.filtro.clientes == FiltroClientes::Regiao)
                l.LINHA[2] = QStringLiteral("REGIÃO ") + p.filtro.codigo + QStringLiteral(" ") + p.nomeFiltro;
        }
        d.nome = QStringLiteral("fscontasreceber");
        // The columns are declared ahead of the rows, so a report without instalments still has
        // its fields. The names must match those given to gravar below.
        d.definir({def("CODIGO", T::Texto), def("CODVENDA", T::Texto), def("CODCLIENTE", T::Texto), def("NOME", T::Texto),
                   def("DATA_EMISSAO", T::DataHora), def("DATA_VENCIMENTO", T::DataHora), def("VALOR_ORIGINAL", T::Numero),
                   def("VALOR_ATUAL", T::Numero), def("DIAS", T::Inteiro), def("juros", T::Numero),
                   def("RESTANTE", T::Numero)});
        for (const ParcelaFinanceiro& x : listaDetalhada(conexao, p.filtro, p.hoje, cfg).parcelas) {
            const int i = d.novaLinha();
            d.gravar(i, QStringLiteral("CODIGO"), x.CODIGO);
            d.gravar(i, QStringLiteral("CODVENDA"), x.CODVENDA);
            d.gravar(i, QStringLiteral("CODCLIENTE"), x.CODCLIENTE);
            d.gravar(i, QStringLiteral("NOME"), x.NOME);
            d.gravar(i, QStringLiteral("DATA_EMISSAO"), x.DATA_EMISSAO);
            d.gravar(i, QStringLiteral("DATA_VENCIMENTO"), x.DATA_VENCIMENTO);
            d.gravar(i, QStringLiteral("VALOR_ORIGINAL"), x.VALOR_ORIGINAL.toDouble());
            d.gravar(i, QStringLiteral("VALOR_ATUAL"), x.VALOR_ATUAL.toDouble());
            // Days and interest that calcularParcela left out go in as null, so a missing figure
            // stays distinct from a zero.
            d.gravar(i, QStringLiteral("DIAS"), x.calculo.DIAS ? QVariant(*x.calculo.DIAS) : QVariant());
            d.gravar(i, QStringLiteral("juros"), x.calculo.juros ? QVariant(x.calculo.juros->toDouble()) : QVariant());
            d.gravar(i, QStringLiteral("RESTANTE"), x.calculo.RESTANTE.toDouble());
        }
    } else if (n == 5) {
        d.nome = QStringLiteral("fsresumo");
        d.definir({def("SITUACAO", T::Inteiro), def("CODIGO", T::Texto), def("NOME", T::Texto), def("TOTAL", T::Numero),
                   def("totalgeral", T::Numero)});
        // A filter is passed in every case here, so the printed summary counts positive balances
        // only, unlike the page when it is first entered.
        for (const ResumoCliente& c : resumoPorCliente(conexao, p.filtro, p.hoje, cfg)) {
            const int i = d.novaLinha();
            d.gravar(i, QStringLiteral("SITUACAO"), c.SITUACAO);
            d.gravar(i, QStringLiteral("CODIGO"), c.CODIGO);
            d.gravar(i, QStringLiteral("NOME"), c.NOME);
            d.gravar(i, QStringLiteral("TOTAL"), c.TOTAL.toDouble());
            d.gravar(i, QStringLiteral("totalgeral"), c.totalgeral.toDouble());
        }
    } else {
        // The title "COMPRAS" ends up here. This report goes by diasInativos alone and does not
        // use p.filtro.
        l.LINHA[0] = QStringLiteral("CLIENTES QUE NÃO COMPRAM A MAIS DE %1 DIA(S)").arg(p.diasInativos);
        d.nome = QStringLiteral("fsinativo");
        d.definir({def("CODIGO", T::Texto), def("NOME", T::Texto), def("DATA_ULTIMACOMPRA", T::DataHora),
                   def("SITUACAO", T::Inteiro)});
        for (const ClienteInativo& c : clientesInativos(conexao, p.diasInativos, p.hoje)) {
            const int i = d.novaLinha();
            d.gravar(i, QStringLiteral("CODIGO"), c.CODIGO);
            d.gravar(i, QStringLiteral("NOME"), c.NOME);
            d.gravar(i, QStringLiteral("DATA_ULTIMACOMPRA"), c.DATA_ULTIMACOMPRA);
            d.gravar(i, QStringLiteral("SITUACAO"), c.SITUACAO);
        }
    }
    // d is given away here and must not be used afterwards.
    dados.definir(std::move(d));
    dados.definir(core::datasetEmitente(conexao));
    // Written for every report, including the summary, which sets no line of its own. It has to
    // come before datasetRelatorio, which reads the heading back through the same connection.
    core::gravarLinhaRelatorio(ConexaoLocal, l);
    dados.definir(core::datasetRelatorio(ConexaoLocal));
    return platform::montar(modelo, dados);
}

}  // namespace financeiro

namespace financeiro {

std::optional<QString> nomePorCodigo(db::Conexao& conexao, bool regiao, const QString& codigo) {
    // The region's column is renamed to NOME, so that one read serves both tables.
    db::Consulta q(conexao, regiao ? QStringLiteral("select REGIAO as NOME from c000005 where CODIGO = :c")
                                   : QStringLiteral("select NOME from c000007 where CODIGO = :c"));
    // Only the first six characters count, so a text with the name behind the code works too.
    // nullopt means that the code does not exist, which is different from a record with an empty
    // name.
    q.param(QStringLiteral("c"), codigo.left(6));
    if (!q.proxima())
        return std::nullopt;
    return q.texto(QStringLiteral("NOME"));
}

}  // namespace financeiro
