/*
 * Checks the client receivables functions against a real test database: overdue lists with
 * interest and fine, totals per client, ABC sales classes, bulk changes of situation, inactive
 * clients and PDF reports. Three clients and six instalments are stored before each test, and the
 * reference date and rates are fixed, so expected amounts can be worked out by hand. Data is
 * committed on the connection that the functions then use; where stored results matter, they are
 * read back on another connection, which sees only committed work.
 */
#include "financeiro/cliente_financeiro.h"

#include "platform/caminhos.h"
#include "support/banco_teste.h"

#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using core::Moeda;
using financeiro::FiltroClientes;
using financeiro::FiltroFinanceiro;

Moeda reais(double v) { return Moeda::deDouble(v); }

class ClienteFinanceiro : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    // Both connections are explicit, so work done on them reaches other connections only after a
    // commit.
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao local{db::Modo::Explicito};
    const QDate hoje{2026, 3, 20};
    financeiro::ConfiguracaoJuros cfg{0, 1.0, 2.0};  // 1 % a day, 2 % fine

    void SetUp() override {
        conexao.abrir(banco.parametros());
        local.abrir(banco.parametros());
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
        cliente("000001", "ANA", 1, "000010");
        cliente("000002", "BRUNO", 1, "000020");
        cliente("000003", "CARLA", 2, "000010");
        // Ana: 10 days late, due today, not yet due; Bruno: 30 days late; Carla: a credit (balance 0)
        parcela("A1", "000001", "2026-03-10", 100);
        parcela("A2", "000001", "2026-03-20", 50);
        parcela("A3", "000001", "2026-04-20", 70);
        parcela("B1", "000002", "2026-02-18", 200);
        parcela("C1", "000003", "2026-03-01", 0);
        parcela("C2", "000003", "2026-03-02", -5);
    }
    void sql(const QString& t) {
        conexao.executar(t);
        conexao.confirmar();
    }
    void cliente(const char* c, const char* nome, int situacao, const char* regiao) {
        sql(QStringLiteral("insert into c000007 (CODIGO, NOME, SITUACAO, CODREGIAO) values ('%1', '%2', %3, '%4')")
                .arg(QLatin1String(c), QLatin1String(nome)).arg(situacao).arg(QLatin1String(regiao)));
    }
    // Original and current value share one argument, so the balance equals the amount given, even
    // zero or negative.
    void parcela(const char* c, const char* cliente, const char* venc, double valor, int situacao = 1) {
        sql(QStringLiteral("insert into c000049 (CODIGO, CODCLIENTE, DATA_VENCIMENTO, VALOR_ORIGINAL, VALOR_ATUAL, SITUACAO) "
                           "values ('%1', '%2', '%3', %4, %4, %5)")
                .arg(QLatin1String(c), QLatin1String(cliente), QLatin1String(venc))
                .arg(valor)
                .arg(situacao));
    }
    void venda(const char* c, const char* cliente, const char* data, double total) {
        sql(QStringLiteral("insert into c000048 (CODIGO, CODCLIENTE, DATA, TOTAL, SITUACAO) values ('%1', '%2', '%3', %4, 1)")
                .arg(QLatin1String(c), QLatin1String(cliente), QLatin1String(data))
                .arg(total));
    }
    QStringList codigos(const FiltroFinanceiro& f) {
        QStringList r;
        for (const auto& p : financeiro::listaDetalhada(conexao, f, hoje, cfg).parcelas)
            r << p.CODIGO;
        return r;
    }
    // Reads the first column of the first row on a new connection, so uncommitted changes are not
    // counted. No row gives -1.
    qint64 numero(const QString& t) {
        db::Conexao outra;
        outra.abrir(banco.parametros());
        db::Consulta q(outra, t);
        return q.proxima() ? q.inteiro(q.nomeColuna(0)) : -1;
    }
};

TEST_F(ClienteFinanceiro, ListaDetalhadaPorDiasPeriodoClienteERegiao) {
    FiltroFinanceiro f;
    EXPECT_EQ(codigos(f), (QStringList{"A1", "A2", "B1"}));  // 0 days: due today or earlier, positive balance
    // The limit is inclusive: A1 is exactly 10 days late and stays, while A2 with 0 days drops
    // out.
    f.dias = 10;
    EXPECT_EQ(codigos(f), (QStringList{"A1", "B1"}));
    // Without client order the rows follow the due date: 18 February, 10 March, 20 March.
    f.ordemCliente = false;
    f.dias = 0;
    EXPECT_EQ(codigos(f), (QStringList{"B1", "A1", "A2"}));
    // By period, A3 is listed although it is not yet due, and B1 of 18 February is out. Carla's
    // two fall inside the period but have no positive balance.
    f.porDias = false;
    f.inicial = QDate(2026, 3, 1);
    f.final = QDate(2026, 4, 30);
    EXPECT_EQ(codigos(f), (QStringList{"A1", "A2", "A3"}));
    // The period is still set but no longer applies: B1 is due outside it and is listed all the
    // same.
    f.porDias = true;
    f.clientes = FiltroClientes::Regiao;
    f.codigo = QStringLiteral("000020");
    EXPECT_EQ(codigos(f), (QStringList{"B1"}));
    f.clientes = FiltroClientes::Selecionar;
    // The quotes must stay part of the searched value. If they ended the SQL literal, the
    // condition might hold for other clients and the list would not be empty.
    f.codigo = QStringLiteral("0'or'1");
    EXPECT_TRUE(codigos(f).isEmpty());

    const auto l = financeiro::listaDetalhada(conexao, FiltroFinanceiro{}, hoje, cfg);
    EXPECT_EQ(l.saldo, reais(350));
    // A1: 10 days at 1 % + 2 % fine = 12; B1: 30 days + fine = 64; A2 due today: nothing
    EXPECT_EQ(l.juros, reais(12 + 64));
    EXPECT_EQ(l.liquido, reais(350 + 76));
}

TEST_F(ClienteFinanceiro, ResumoPorClienteAoEntrarEFiltrado) {
    // No filter differs from a default filter: the first keeps clients without a positive balance,
    // the second drops them. Carla's total is 0 - 5 = -5.
    const auto entrada = financeiro::resumoPorCliente(conexao, std::nullopt, hoje, cfg);
    ASSERT_EQ(entrada.size(), 3);  // Carla's zero and negative balances included
    EXPECT_EQ(entrada[2].NOME, QStringLiteral("CARLA"));
    EXPECT_EQ(entrada[2].TOTAL, reais(-5));
    // Ana's 100 + 50, without the 70 not yet due; 12 of interest and fine makes 162.
    EXPECT_EQ(entrada[0].TOTAL, reais(150));
    EXPECT_EQ(entrada[0].totalgeral, reais(162));
    const auto filtrado = financeiro::resumoPorCliente(conexao, FiltroFinanceiro{}, hoje, cfg);
    ASSERT_EQ(filtrado.size(), 2);
    // Bruno: 200 plus 30 days at 1 % (60) and the 2 % fine (4) is 264.
    EXPECT_EQ(filtrado[1].totalgeral, reais(264));
}

TEST_F(ClienteFinanceiro, CurvaABC) {
    venda("V1", "000001", "2026-03-05", 750);
    venda("V2", "000002", "2026-03-06", 200);
    venda("V3", "000003", "2026-03-07", 50);
    venda("V4", "000001", "2025-01-01", 9999);  // outside the period
    const auto c = financeiro::curvaABC(conexao, local, QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_EQ(c.totalGeral, reais(1000));
    ASSERT_EQ(c.linhas.size(), 3);
    const QStringList esperado{"A", "B", "C"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c.linhas[i].abc, esperado[i]) << i;
    EXPECT_DOUBLE_EQ(*c.linhas[0].percentual, 75);
    EXPECT_EQ(numero(QStringLiteral("select count(*) from CL00006")), 3);

    const struct { double p; const char* classe; } limites[] = {{70, "A"}, {69.99, "B"}, {20, "B"}, {19.99, "C"}};
    for (const auto& l : limites)
        EXPECT_EQ(financeiro::classeABC(l.p), QLatin1String(l.classe)) << l.p;

    // a region: shares of every client's sales, so its classes add to less than 100
    const auto r = financeiro::curvaABC(conexao, local, QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("000020"));
    ASSERT_EQ(r.linhas.size(), 1);
    EXPECT_DOUBLE_EQ(*r.linhas[0].percentual, 20);
    // The three rows of the first run are gone: this run has replaced the contents of CL00006.
    EXPECT_EQ(numero(QStringLiteral("select count(*) from CL00006")), 1);

    // no sales: no shares and no classes
    const auto v = financeiro::curvaABC(conexao, local, QDate(2024, 1, 1), QDate(2024, 1, 31));
    EXPECT_EQ(v.totalGeral, Moeda());
    EXPECT_TRUE(v.linhas.isEmpty());
}

TEST_F(ClienteFinanceiro, BloqueioUmaVezPorClienteEmUmaPostagem) {
    QStringList clientes;
    // i % 3 + 1 runs 1, 2, 3, 1 and so on, so the three codes occur ten times each, yet just three
    // log lines may come back.
    for (int i = 0; i < 30; ++i)
        clientes << QStringLiteral("00000%1").arg(i % 3 + 1);
    const QStringList logs = financeiro::aplicarAcaoClientes(conexao, financeiro::AcaoCliente::Bloquear, clientes);
    EXPECT_EQ(logs, (QStringList{"Bloqueou Clientes: 000001", "Bloqueou Clientes: 000002", "Bloqueou Clientes: 000003"}));
    EXPECT_EQ(numero(QStringLiteral("select count(*) from c000007 where SITUACAO = 3")), 3);  // committed
    financeiro::aplicarAcaoClientes(conexao, financeiro::AcaoCliente::Observacao, {QStringLiteral("000001")});
    db::Conexao outra;
    outra.abrir(banco.parametros());
    db::Consulta q(outra, QStringLiteral("select SITUACAO, OBS4 from c000007 where CODIGO = '000001'"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.inteiro(QStringLiteral("SITUACAO")), 2);
    EXPECT_EQ(q.texto(QStringLiteral("OBS4")), QStringLiteral("Cliente com prestações em Atrazo!"));

    // a failing update rolls back the ones before it
    sql(QStringLiteral("alter table c000007 add constraint CK_TESTE check (CODIGO <> '000003' or SITUACAO <> 1)"));
    // The stored rows satisfy the constraint, as 000003 is at 3. Unblocking sets 000001 to 1 and
    // then fails on 000003; if the first change were committed, the count below would be 1.
    EXPECT_THROW(financeiro::aplicarAcaoClientes(conexao, financeiro::AcaoCliente::Desbloquear,
                                                 {QStringLiteral("000001"), QStringLiteral("000003")}),
                 db::Erro);
    EXPECT_EQ(numero(QStringLiteral("select count(*) from c000007 where SITUACAO = 1")), 0);
    EXPECT_FALSE(conexao.emTransacao() && numero(QStringLiteral("select count(*) from c000007 where SITUACAO = 1")) != 0);
}

TEST_F(ClienteFinanceiro, InativosELinhaDeData) {
    sql(QStringLiteral("update c000007 set DATA_ULTIMACOMPRA = '2026-01-01' where CODIGO = '000001'"));
    sql(QStringLiteral("update c000007 set DATA_ULTIMACOMPRA = '2026-03-15' where CODIGO = '000002'"));
    sql(QStringLiteral("update c000007 set DATA_ULTIMACOMPRA = '2025-01-01', SITUACAO = 3 where CODIGO = '000003'"));
    // Ana last bought 78 days ago and Bruno 5. Carla has been away longest, but situation 3 keeps
    // her off the list.
    const auto i = financeiro::clientesInativos(conexao, 30, hoje);
    ASSERT_EQ(i.size(), 1);
    EXPECT_EQ(i[0].CODIGO, QStringLiteral("000001"));

    // With an English default, Portuguese names show that linhaData() does not depend on the
    // default locale. EXPECT goes on after a failure, so the reset below is still reached.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(financeiro::linhaData(QStringLiteral("CAMPINAS/SP"), QDate(2026, 12, 16)),
              QStringLiteral("CAMPINAS/SP, quarta-feira, 16 de dezembro de 2026"));
    EXPECT_EQ(financeiro::linhaData(QStringLiteral("X"), QDate(2026, 3, 1)), QStringLiteral("X, domingo, 1 de março de 2026"));
    QLocale::setDefault(QLocale::system());
}

TEST_F(ClienteFinanceiro, RelatoriosViramPdf) {
    QTemporaryDir pasta;
    // Without a where clause all three clients count as inactive, so Carla, in situation 2,
    // appears in the last report.
    sql(QStringLiteral("update c000007 set DATA_ULTIMACOMPRA = '2026-01-01'"));
    financeiro::PedidoRelatorioFinanceiro p;
    p.cidade = QStringLiteral("CAMPINAS/SP");
    p.hoje = hoje;
    p.filtro.dias = 5;
    p.diasInativos = 30;
    const QString data = QStringLiteral("CAMPINAS/SP, sexta-feira, 20 de março de 2026");
    // n is the position in relatoriosClienteFinanceiro(), so reordering that list breaks these
    // cases.
    const struct { int n; QStringList esperados; } casos[] = {
        {0, {data, "DIAS DE ATRAZO: 5 DIA(S)", "A1", "B1", "ANA", "TOTAL GERAL:"}},
        {1, {data, "CLIENTE: 000002 BRUNO", "TOTAL DO CLIENTE:"}},
        {2, {data, "CARTA DE COBRANÇA", "BRUNO", "TOTAL DEVIDO:"}},
        {3, {"2º AVISO", "ANA"}},
        {4, {"SPC/SERASA", "ANA"}},
        {5, {"RESUMO POR CLIENTE", "BRUNO", "264,00"}},
        {6, {"CLIENTES QUE NÃO COMPRAM A MAIS DE 30 DIA(S)", "CARLA"}}};
    for (const auto& c : casos) {
        p.relatorio = financeiro::relatoriosClienteFinanceiro()[c.n];
        const QString pdf = pasta.filePath(QStringLiteral("r.pdf"));
        platform::gravarPdf(financeiro::gerarRelatorioClienteFinanceiro(conexao, local, p, cfg), pdf);
        QProcess pr;
        // Needs pdftotext on the PATH; the final - sends the text to standard output. If it cannot
        // start, the text is empty and the checks below fail.
        pr.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        pr.waitForFinished(60000);
        const QString t = QString::fromUtf8(pr.readAllStandardOutput());
        for (const QString& e : c.esperados)
            EXPECT_TRUE(t.contains(e)) << c.n << ": " << e.toStdString() << "\n" << t.toStdString();
    }
}

}  // namespace
