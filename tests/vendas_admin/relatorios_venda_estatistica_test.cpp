/*
 * Checks the sales statistics, the hourly statistics, the consumer invoice list and the card
 * conciliation against one small set of seeded rows, from the computed values up to the PDF, the
 * spreadsheet and the screen. The expected numbers are worked out by hand from those rows, so a
 * change in the seed moves results in several tests. The first fixture seeds through the shared
 * base and calls the report functions directly; the second installs the program's module and
 * drives the report screen with scripted dialog answers. The conciliation test passes its own
 * "today", which keeps the instalment counts stable.
 */
#include "vendas_admin/relatorios_venda_estatistica.h"
#include "vendas_admin/ui/lista_venda2.h"

#include "core/formatos.h"
#include "core/modulo.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "vendas_admin/relatorios_venda_base.h"
#include "support/dialogos_roteiro.h"
#include "support/leitor_planilha.h"
#include "support/texto_pdf.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using teste::coluna;
using teste::pedido;

using vendas_admin::PedidoRelatorioVenda;

void executar(db::Conexao& c, const QString& sql) { db::Consulta(c, sql).executar(); }

// Sales of the 10th and 11th of March (one cancelled, one with no situation written, one with a one-digit hour,
// one with none), one on the 12th; consumer invoices around the period; card sales paid in instalments.
void semear(db::Conexao& c) {
    // Hour, situation and fiscal number go into the statement unquoted, so a text carries its own
    // quotes and null stays a real null. For the two days, S1, S2, S7, S3 and S5 make the active
    // 205.00 in 5 sales; the cancelled S4 brings it to 275.00 in 6. S6, one day late, is large
    // enough to show up in any total that lets it in.
    const struct {
        const char *codigo, *data, *hora, *cliente, *vendedor, *caixa, *situacao;
        double total, dinheiro, cartao;
        const char* cupom;
    } vendas[] = {
        {"S1", "2026-03-10 09:15", "'09:15:00'", "000001", "000001", "000001", "1", 100, 100, 0, "null"},
        {"S2", "2026-03-10 09:40", "'09:40:10'", "000002", "000002", "000002", "1", 50, 0, 50, "null"},
        {"S7", "2026-03-10 12:00", "null", "000002", "000002", "000002", "1", 5, 5, 0, "null"},
        {"S3", "2026-03-11 14:05", "'14:05:00'", "000001", "000001", "000001", "1", 30.1, 30.1, 0, "null"},
        {"S4", "2026-03-11 14:30", "'14:30:00'", "000001", "000002", "000001", "2", 70, 70, 0, "null"},
        {"S5", "2026-03-11 23:59", "'9:05'", "000002", "000001", "000003", "null", 19.9, 19.9, 0, "null"},
        {"S6", "2026-03-12 10:00", "'10:00:00'", "000001", "000001", "000001", "1", 999, 999, 0, "null"},
        // card sales: 3 instalments from 20 May; 3 from January (all behind by June); 3 ending on 15 June;
        // cancelled; no instalments; no payment row; 3 from June with no situation written
        {"K1", "2026-05-20 10:00", "'10:00:00'", "000001", "000001", "000001", "1", 300, 0, 300, "'100'"},
        {"K2", "2026-01-10 10:00", "'10:00:00'", "000001", "000001", "000001", "1", 100, 0, 100, "'101'"},
        {"K3", "2026-03-15 10:00", "'11:00:00'", "000001", "000001", "000001", "1", 100, 0, 100, "'102'"},
        {"K4", "2026-05-01 10:00", "'10:00:00'", "000001", "000001", "000001", "2", 100, 0, 100, "'103'"},
        {"K5", "2026-05-01 10:00", "'10:00:00'", "000001", "000001", "000001", "1", 100, 0, 100, "'104'"},
        {"K6", "2026-05-01 10:00", "'10:00:00'", "000001", "000001", "000001", "1", 100, 0, 100, "'105'"},
        {"K7", "2026-06-01 10:00", "'12:00:00'", "000001", "000001", "000001", "null", 100, 0, 100, "'106'"},
    };
    // The first arg call fills %1 to %7 in one pass; the single ones then take the lowest marker
    // left. The total therefore fills both %8, subtotal and total, before the two payment amounts
    // and the fiscal number.
    for (const auto& v : vendas)
        executar(c, QStringLiteral("insert into c000048 (CODIGO, DATA, HORA, CODCLIENTE, CODVENDEDOR, CODCAIXA, SITUACAO, "
                                   "SUBTOTAL, TOTAL, MEIO_DINHEIRO, MEIO_CARTAOCRED, NUMERO_CUPOM_FISCAL) values ('%1', "
                                   "'%2', %3, '%4', '%5', '%6', %7, %8, %8, %9, %10, %11)")
                        .arg(QLatin1String(v.codigo), QLatin1String(v.data), QLatin1String(v.hora),
                             QLatin1String(v.cliente), QLatin1String(v.vendedor), QLatin1String(v.caixa),
                             QLatin1String(v.situacao))
                        .arg(v.total)
                        .arg(v.dinheiro)
                        .arg(v.cartao)
                        .arg(QLatin1String(v.cupom)));
    // A payment row meets its sale by the fiscal number: 100 is K1, 101 is K2, and so on. 105 is
    // absent on purpose, which leaves K6 without a payment, while 103 belongs to the cancelled K4
    // and 104 has zero instalments.
    for (const char* s : {"insert into c000014 (CODIGO, FORMAPGTO, TIPO) values ('000003', 'VISA CREDITO', 3)",
                          "insert into C000133 (CODNOTA, CODFORMA, PARCELAS) values ('100', '000003', 3)",
                          "insert into C000133 (CODNOTA, CODFORMA, PARCELAS) values ('101', '000003', 3)",
                          "insert into C000133 (CODNOTA, CODFORMA, PARCELAS) values ('102', '000003', 3)",
                          "insert into C000133 (CODNOTA, CODFORMA, PARCELAS) values ('103', '000003', 2)",
                          "insert into C000133 (CODNOTA, CODFORMA, PARCELAS) values ('104', '000003', 0)",
                          "insert into C000133 (CODNOTA, CODFORMA, PARCELAS) values ('106', '000003', 3)"})
        executar(c, QString::fromLatin1(s));
    // number, date, total, situation: the 8 o'clock one goes first; the cancelled one and the 12th's are left out
    const struct {
        int numero;
        const char* data;
        double total;
        const char* situacao;
    } notas[] = {{1, "2026-03-10 10:00", 10.5, "1"},
                 {3, "2026-03-10 08:00", 20, "null"},
                 {2, "2026-03-11 23:30", 30, "2"},
                 {4, "2026-03-11 23:59:59", 40, "1"},
                 {5, "2026-03-12 00:00", 50, "1"}};
    // The number fills every %1, so invoice 3 also gets the key CHAVE3 and the sale S3. Note 4, at
    // 23:59:59, and note 5, at midnight, stand on either side of the period's end.
    for (const auto& n : notas)
        executar(c, QStringLiteral("insert into NFCE (NUMERO, SERIE, DATA, TOTAL, CHAVE, SITUACAO, TROCO, CODVENDA) "
                                   "values (%1, '1', '%2', %3, 'CHAVE%1', %4, 0, 'S%1')")
                        .arg(n.numero)
                        .arg(QLatin1String(n.data))
                        .arg(n.total)
                        .arg(QLatin1String(n.situacao)));
}


// A value not filled in reads "-", which keeps it apart from a real zero, "0.0000".
QString texto(const std::optional<core::Moeda>& v) { return v ? v->texto(4) : QStringLiteral("-"); }

class RelatoriosVendaEstatistica : public teste::BaseRelatoriosVenda {
protected:
    // The qualifier is needed: the member hides the free function of the same name, and without it
    // this would call itself.
    void semear(db::Conexao& c) override { ::semear(c); }
};

using teste::Muda;

// Sum, count, average, largest and smallest under the filters; no sale gives zeros, never a division by zero.
TEST_F(RelatoriosVendaEstatistica, TotaisDoPeriodoPelosFiltros) {
    using namespace vendas_admin;
    // The first case changes nothing and shows that a request counts active sales by default, a
    // null situation included. For client 000001 that is S1 and S3, 100 + 30.10 = 130.10, average
    // 65.05; S4 is cancelled. With "TODAS" the average is 275 / 6 = 45.8333.
    const struct {
        const char* caso;
        Muda muda;
        const char* esperado;  // total|count|average|largest|smallest
    } casos[] = {
        {"ativas", [](auto&) {}, "205.0000|5|41.0000|100.0000|5.0000"},
        {"todas", [](auto& p) { p.situacao = QStringLiteral("TODAS"); }, "275.0000|6|45.8333|100.0000|5.0000"},
        {"canceladas", [](auto& p) { p.situacao = QStringLiteral("CANCELADAS"); }, "70.0000|1|70.0000|70.0000|70.0000"},
        {"cliente", [](auto& p) { p.cliente = QStringLiteral("000001 ANA"); }, "130.1000|2|65.0500|100.0000|30.1000"},
        {"vendedor", [](auto& p) { p.vendedor = QStringLiteral("000002 JOAO"); }, "55.0000|2|27.5000|50.0000|5.0000"},
        {"caixa", [](auto& p) { p.caixa = 3; }, "19.9000|1|19.9000|19.9000|19.9000"},
        {"forma", [](auto& p) { p.formaPagamento = QStringLiteral("CARTAO DE CREDITO"); },
         "50.0000|1|50.0000|50.0000|50.0000"},
        {"sem vendas", [](auto& p) { p.inicio = p.fim = QDate(2026, 1, 1); }, "0.0000|0|0.0000|0.0000|0.0000"},
    };
    for (const auto& c : casos) {
        // A fresh request for each case, so one case's filter does not carry over to the next.
        PedidoRelatorioVenda p = pedido(kEstatistica);
        c.muda(p);
        const EstatisticaVendas e = estatisticaVendas(conexao, p);
        EXPECT_EQ(QStringList({e.total.texto(4), QString::number(e.quantidade), e.media.texto(4), e.maior.texto(4),
                               e.menor.texto(4)})
                      .join(QLatin1Char('|')),
                  QString::fromLatin1(c.esperado))
            << c.caso;
    }
}

// One row per hour, the latest first, every situation counted; "9:05" is hour 9 with "09:40"; a sale without an
// hour comes last. The first work row carries the header lines, the first hour and the totals.
TEST_F(RelatoriosVendaEstatistica, VendasPorHoraNasLinhasDeTrabalho) {
    using namespace vendas_admin;
    // Flattens a work row into its first text and values 25 to 31, numbered from one while the
    // array starts at zero. In order they are the hour, its total, its count, its average, its
    // sales per minute, then the period's total and count.
    const auto linhas = [this](const PedidoRelatorioVenda& p) {
        QStringList r;
        for (const core::LinhaRelatorio& l : linhasEstatistica(conexao, p)) {
            QStringList c{l.LINHA[0]};
            for (int v = 25; v <= 31; ++v)
                c << texto(l.VALOR[size_t(v - 1)]);
            r << c.join(QLatin1Char('|'));
        }
        return r;
    };
    // Hour 14 is S3 and the cancelled S4: 30.10 + 70 = 100.10, average 50.05, and 2 / 60 = 0.0333
    // a minute. Hour 9 is S1, S2 and S5, 169.90 in 3 sales. The period totals leave the cancelled
    // sale out, so the hours add up to 275.00 while the first row says 205.00 in 5 sales.
    EXPECT_EQ(linhas(pedido(kEstatisticaHora)),
              (QStringList{
                  QStringLiteral("ESTATISTICA DE VENDAS POR HORA|14.0000|100.1000|2.0000|50.0500|0.0333|205.0000|5.0000"),
                  QStringLiteral("|9.0000|169.9000|3.0000|56.6333|0.0500|-|-"),
                  QStringLiteral("|-|5.0000|1.0000|5.0000|0.0167|-|-")}));
    // The client filter reaches both parts: hour 14 still counts the cancelled S4, while the
    // period total is S1 and S3 alone, 130.10 in 2 sales.
    PedidoRelatorioVenda cliente = pedido(kEstatisticaHora);
    cliente.cliente = QStringLiteral("000001 ANA");
    EXPECT_EQ(linhas(cliente),
              (QStringList{QStringLiteral("ESTATISTICA DE VENDAS POR HORA|14.0000|100.1000|2.0000|50.0500|0.0333|130.1000|2.0000"),
                           QStringLiteral("|9.0000|100.0000|1.0000|100.0000|0.0167|-|-")}));
    // no sale: the header row alone, totals at zero
    PedidoRelatorioVenda vazio = pedido(kEstatisticaHora);
    vazio.inicio = vazio.fim = QDate(2026, 1, 1);
    EXPECT_EQ(linhas(vazio), QStringList{QStringLiteral("ESTATISTICA DE VENDAS POR HORA|-|-|-|-|-|0.0000|0.0000")});
    // The plain statistics use the same row layout with the hour values left unset.
    EXPECT_EQ(linhas(pedido(kEstatistica)),
              QStringList{QStringLiteral("ESTATISTICA DE VENDAS|-|-|-|-|-|205.0000|5.0000")});
}

// The order is by date and time, not by number: 3 was issued at 08:00 and comes before 1, at
// 10:00. A null situation counts as valid, 2 is cancelled, and 5 falls on the first instant after
// the period.
TEST_F(RelatoriosVendaEstatistica, NfceDoPeriodoSemAsCanceladas) {
    const platform::Dataset d = vendas_admin::relacaoNfce(conexao, pedido(vendas_admin::kNfce));
    EXPECT_EQ(d.nome, QStringLiteral("fsnfce"));
    EXPECT_EQ(coluna(d, "NUMERO"), QStringLiteral("3 1 4"));
    EXPECT_EQ(coluna(d, "CHAVE"), QStringLiteral("CHAVE3 CHAVE1 CHAVE4"));
}

// Active sales with instalments, whatever the period; what is still owed counts the months from today to the last
// instalment, never below zero.
TEST_F(RelatoriosVendaEstatistica, ConciliacaoDeCartao) {
    // A fixed day in the middle of a month: K3's last instalment falls exactly on it, three months
    // after 15 March, which tests the edge between pending and finished.
    const QDate hoje(2026, 6, 15);
    const platform::Dataset todas = vendas_admin::conciliacaoCartao(conexao, false, hoje);
    // K4 is cancelled, K5 has no instalments and K6 has no payment row, so none of them appears;
    // K7, with no situation written, does.
    EXPECT_EQ(coluna(todas, "CODIGO"), QStringLiteral("K2 K3 K1 K7"));
    EXPECT_EQ(coluna(todas, "FORMAPGTO"), QStringLiteral("VISA CREDITO VISA CREDITO VISA CREDITO VISA CREDITO"));
    // The sale's total over its instalments, kept to four decimals: 100 / 3 gives 33.3333.
    EXPECT_EQ(coluna(todas, "TOTAL_PARCELA"), QStringLiteral("33.3333 33.3333 100 33.3333"));
    // Calendar months are counted and days ignored. K1 ends on 20 August, 2 months after June; K7
    // ends on 1 September, 3 months. K2 ended in April, which would be -2 and becomes 0.
    EXPECT_EQ(coluna(todas, "PARCELAS_RESTANTES"), QStringLiteral("0 0 2 3"));
    // Multiplies the rounded instalment, so K7 owes 3 x 33.3333 = 99.9999 and not 100.
    EXPECT_EQ(coluna(todas, "TOTAL_RESTANTE"), QStringLiteral("0 0 200 99.9999"));
    // pending: the last instalment today or later
    EXPECT_EQ(coluna(vendas_admin::conciliacaoCartao(conexao, true, hoje), "CODIGO"), QStringLiteral("K3 K1 K7"));

    // the period goes on the header only
    PedidoRelatorioVenda p = pedido(vendas_admin::kConciliacaoCartao);
    // Reads the request by reference, so the second call sees the period changed in between.
    const auto codigos = [&] { return coluna(vendas_admin::datasetsRelatorioVenda(conexao, p).at(0), "CODIGO"); };
    const QString antes = codigos();
    p.inicio = p.fim = QDate(2020, 1, 1);
    EXPECT_EQ(codigos(), antes);
    EXPECT_EQ(vendas_admin::linhaRelatorioVenda(p).LINHA[1], QStringLiteral("PERÍODO: 01/01/2020 A 01/01/2020"));
}

// Each template laid out over the fixture: title, period and what it shows, in order; the statistics leave their
// rows in the report database's work table, and the spreadsheet holds them once.
TEST_F(RelatoriosVendaEstatistica, CadaModeloImprimeSuasLinhas) {
    using namespace vendas_admin;
    // The invoice total 70,50 is 10.50 + 20 + 40, the three valid ones. Hours print with two
    // digits, so 9 appears as "09", and the sale without an hour closes the list with its 5,00.
    const struct {
        int relatorio;
        const char* modelo;
        QStringList emOrdem;
    } casos[] = {
        {kEstatistica, "REL\\F000197_vendas.fr3",
         {"TOTAL VENDIDO:", "205,00", "QUANTIDADE DE VENDAS:", "5", "VALOR MÉDIO POR VENDA:", "41,00", "MAIOR VENDA:",
          "100,00", "MENOR VENDA:", "5,00"}},
        {kEstatisticaHora, "REL\\F000198.fr3",
         {"205,00", "41,00", "HORA", "14", "100,10", "50,05", "09", "169,90", "56,63", "5,00"}},
        {kNfce, "REL\\F000199.fr3", {"CHAVE3", "CHAVE1", "CHAVE4", "70,50"}},
        {kConciliacaoCartao, "REL\\F000211_vendas.fr3", {"K2", "K3", "K1", "300,00", "K7", "VISA CREDITO"}},
    };
    for (const auto& c : casos) {
        const PedidoRelatorioVenda p = pedido(c.relatorio);
        EXPECT_EQ(modeloRelatorioVenda(p), QString::fromLatin1(c.modelo));
        // Collects the datasets, lays out the template and reads the finished PDF back, so a field
        // the template fails to print is noticed here and not only in the data.
        const QString t = textoPdf(p);
        EXPECT_TRUE(t.contains(linhaRelatorioVenda(p).LINHA[0])) << c.modelo << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("PERÍODO: 10/03/2026 A 11/03/2026"))) << c.modelo;
        teste::esperarEmOrdem(t, c.emOrdem, c.modelo);
    }

    const PedidoRelatorioVenda p = pedido(kEstatisticaHora);
    // The loop above already ran this report; collecting it again must replace the work rows, not
    // add to them, or the count below would be more than 3.
    const auto d = datasetsRelatorioVenda(conexao, local, p);
    // A separate connection sees only what was committed, which shows that the rows do not stay in
    // an open transaction.
    db::Conexao outra{db::Modo::Explicito};
    outra.abrir(banco.parametros());
    // Three hour rows whose counts add up to 2 + 3 + 1 = 6, cancelled sale included. The period
    // total stands on the first row alone, so its sum stays 205 instead of being multiplied by the
    // rows.
    EXPECT_EQ(teste::linhasConsulta(outra, QStringLiteral("select count(*), sum(VALOR27), sum(VALOR30) from L000003")),
              QStringLiteral("3|6|205"));
    const QString arquivo = pasta.filePath(QStringLiteral("horas.xlsx"));
    exportarRelatorioVenda(local, p, d, arquivo);
    const QStringList folhas = teste::lerPlanilha(arquivo).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // the field names, then the three hours
    EXPECT_EQ(folhas.size(), 4) << folhas.join(QLatin1Char('\n')).toStdString();
    // Row 0 holds the field names, so row 1 is the first hour, which carries the title and period
    // lines. Using value gives an empty text if the row is missing, so the check fails without
    // reading out of range.
    EXPECT_TRUE(folhas.value(1).startsWith(QStringLiteral("fxrelatorio|ESTATISTICA DE VENDAS POR HORA;PERÍODO:")))
        << folhas.value(1).toStdString();
}

// The screen asks the conciliation's question, shows the report and logs it.
class TelaRelatoriosVendaEstatistica : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado roteiro;

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
        auto m = std::make_unique<core::Tfrmmodulo>();
        for (db::Conexao* c : {&m->Conexao, &m->econexao2, &m->conn, &m->ConexaoLocal})
            c->abrir(banco.parametros());
        // The module must be in place before the seeding below, which takes its connection from
        // there.
        core::definirModulo(std::move(m));
        semear(core::frmmodulo().econexao2);
    }
    // Runs before the fixture's members are destroyed, so the module is gone while the test
    // database still exists.
    void TearDown() override { core::definirModulo(nullptr); }
};

TEST_F(TelaRelatoriosVendaEstatistica, ConciliacaoPerguntaSoPendentes) {
    core::Tfrmmodulo& m = core::frmmodulo();
    vendas_admin::Tfrmlista_venda2 t(vendas_admin::AmbienteRelatorioVenda{m.Conexao, m.ConexaoLocal, m.conn, 7});
    std::vector<platform::Documento> mostrados;
    // Replaces the display with a collector, so the test can count the documents without opening a
    // viewer.
    t.mostrar = [&](const platform::Documento& d) { mostrados.push_back(d); };
    t.cbrelatorio->setCurrentIndex(vendas_admin::kConciliacaoCartao);
    EXPECT_EQ(t.cbrelatorio->currentText(), QStringLiteral("CONCILIAÇÃO DE CARTÃO"));
    // The answer is queued before the click, because the question is asked and answered while the
    // click is being handled.
    roteiro->respostas.push_back(true);
    t.bvisualizar->click();
    // Guards the back() calls below, which are undefined on an empty list. The last recorded call
    // being the question also shows that no other message came after it.
    ASSERT_FALSE(roteiro->chamadas.empty());
    EXPECT_EQ(roteiro->chamadas.back().tipo, QStringLiteral("ExibirDialogo"));
    EXPECT_EQ(roteiro->chamadas.back().titulo, QStringLiteral("Varlento"));
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Deseja visualizar apenas os que ainda estão pendentes?"));
    EXPECT_EQ(mostrados.size(), 1u);
    db::Conexao outra{db::Modo::Explicito};
    outra.abrir(banco.parametros());
    // The query has no filter, so this also proves that a single entry was logged. The logged
    // report name has no accents, unlike the text in the combo.
    EXPECT_EQ(teste::linhasConsulta(outra, QStringLiteral("select UCMsg, UCNivel from UCLog")),
              QStringLiteral("Abriu Relatorio Vendas - CONCILIACAO DE CARTAO|0"));
}

}  // namespace
