/*
 * Checks the service order reports from the request to the printed text: which rows the filters
 * let through and in what sequence, which header lines are written and what the page shows. Tests
 * start from pedido(), which limits the period alone, and narrow it. Row checks go through
 * datasetRelatorioOS on conexao; page checks go through gerarRelatorioOS, which also leaves its
 * header lines in table L000003 on the local connection. Seeding runs on econexao2 and orders must
 * be entered before their services.
 */
#include "os/relatorios_os.h"

#include "core/formatos.h"
#include "core/relatorios.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <functional>
#include <QTemporaryDir>

namespace {

using os::PedidoRelatorioOS;

const QDate k10{2026, 3, 10}, k11{2026, 3, 11}, k12{2026, 3, 12};

// Holds five orders and six services that the filters split in different ways; order 000005, on
// the 15th, lies outside the default period.
class RelatoriosOS : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    db::Conexao local{db::Modo::Explicito};
    QTemporaryDir pasta;

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        local.abrir(banco.parametros());
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
        sql("insert into c000007 (CODIGO, NOME) values ('000001', 'ANA')");
        sql("insert into c000007 (CODIGO, NOME) values ('000002', 'BRUNO')");
        sql("insert into c000008 (CODIGO, NOME, COMISSAO) values ('000001', 'TEC UM', 10)");
        sql("insert into c000008 (CODIGO, NOME, COMISSAO) values ('000002', 'TEC DOIS', 5)");
        sql("insert into c000052 (CODIGO, SETOR) values ('000001', 'OFICINA')");
        sql("insert into c000054 (CODIGO, NOME) values ('000001', 'KOMBI')");
        sql("insert into c000011 (CODIGO, SERVICO, VALOR, COMISSAO) values ('000001', 'FORMATACAO', 50, 20)");
        // code, opened, closed, client, technician, situation, total, type, attendance, sector, vehicle
        ordem("000001", "2026-03-10 09:30", "null", "000001", "000001", "ABERTA - Aguardando Confirmação", 0,
              "'INTERNA'", "AVULSO", "'000001'", "'000001'");
        // Opened at 18:00, so the last day of a period must count to its end. It closes with total
        // 0 on the 12th, after order 000003 although opened before it.
        ordem("000002", "2026-03-10 18:00", "'2026-03-12 10:00'", "000002", "000002", "FECHADA", 0, "'EXTERNA'",
              "GARANTIA", "null", "null");
        ordem("000003", "2026-03-11", "'2026-03-11 16:00'", "000001", "000002", "FECHADA", 150, "'INTERNA'", "CONTRATO",
              "null", "null");
        ordem("000004", "2026-03-11 08:00", "null", "000002", "000001", "ABERTA - Executando Serviços", 80, "null",
              "AVULSO", "null", "null");
        ordem("000005", "2026-03-15", "'2026-03-15'", "000001", "000001", "FECHADA", 99, "'INTERNA'", "AVULSO", "null",
              "null");
        // order, service, technician, day, value
        servico("000001", "000001", "'000001'", "2026-03-10 10:00", 50);
        // Entered before the service of technician 000001 on the same order, so the expected
        // sequence has to come from sorting, not from insertion.
        servico("000003", "000001", "'000002'", "2026-03-11", 70);
        servico("000003", "000001", "'000001'", "2026-03-11", 80);
        servico("000004", "000099", "'000001'", "2026-03-11", 90);  // not in the catalogue
        servico("000002", "000001", "null", "2026-03-10", 60);      // no technician
        servico("000005", "000001", "'000001'", "2026-03-15", 99);  // outside the period
    }

    void sql(const QString& t) { db::Consulta(econexao2, t).executar(); }
    void sql(const char* t) { sql(QString::fromUtf8(t)); }
    // conclusao, tipo, setor and veiculo go into the SQL without quotes, so the caller passes
    // either null or a literal with its own quotes; the other texts are quoted here.
    void ordem(const char* codigo, const char* data, const char* conclusao, const char* cliente, const char* tecnico,
               const char* situacao, double total, const char* tipo, const char* atendimento, const char* setor,
               const char* veiculo) {
        // The values go in by stages: six strings for %1 to %6, the total for %7, then four
        // strings for %8 to %11. An arg call takes the lowest numbers left, so the stages must
        // keep this order.
        sql(QStringLiteral("insert into c000051 (CODIGO, DATA, CONCLUSAO_DATA, CODCLIENTE, DETECTADO_CODTECNICO, "
                           "SITUACAO, TOTAL, TIPO, ATENDIMENTO, CODSETOR, CODVEICULO) values "
                           "('%1', '%2', %3, '%4', '%5', '%6', %7, %8, '%9', %10, %11)")
                .arg(QString::fromUtf8(codigo), QString::fromUtf8(data), QString::fromUtf8(conclusao),
                     QString::fromUtf8(cliente), QString::fromUtf8(tecnico), QString::fromUtf8(situacao))
                .arg(total)
                .arg(QString::fromUtf8(tipo), QString::fromUtf8(atendimento), QString::fromUtf8(setor),
                     QString::fromUtf8(veiculo)));
    }
    // Copies the client from the order through an insert with select, so the order must exist
    // already; without it no row is inserted and no error is raised. The service text is REVISAO,
    // unlike the catalogue's FORMATACAO.
    void servico(const char* os, const char* codservico, const char* tecnico, const char* data, double valor) {
        sql(QStringLiteral("insert into c000053 (CODOS, CODSERVICO, SERVICO, CODTECNICO, DATA, VALOR, CODCLIENTE) "
                           "select '%1', '%2', 'REVISAO', %3, '%4', %5, CODCLIENTE from c000051 where CODIGO = '%1'")
                .arg(QString::fromUtf8(os), QString::fromUtf8(codservico), QString::fromUtf8(tecnico),
                     QString::fromUtf8(data))
                .arg(valor));
    }
    static PedidoRelatorioOS pedido(int relatorio = os::kSintetica, QDate inicio = k10, QDate fim = k11) {
        PedidoRelatorioOS p;
        p.relatorio = relatorio;
        p.cliente = p.tecnico = p.veiculo = p.setor = p.atendimento = QStringLiteral("TODOS");
        p.tipo = p.situacao = QStringLiteral("TODAS");
        p.inicio = inicio;
        p.fim = fim;
        return p;
    }
    // One column of the dataset, row after row, joined by blanks.
    QString coluna(const PedidoRelatorioOS& p, const char* campo) {
        const platform::Dataset d = os::datasetRelatorioOS(conexao, p);
        QStringList r;
        for (int i = 0; i < int(d.linhas.size()); ++i)
            r << d.valor(i, QString::fromLatin1(campo)).toString();
        return r.join(QLatin1Char(' '));
    }
    QString textoPdf(const platform::Documento& doc) {
        const QString pdf = pasta.filePath(QStringLiteral("os.pdf"));
        platform::gravarPdf(doc, pdf);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

TEST_F(RelatoriosOS, FiltrosDasOrdens) {
    using Muda = std::function<void(PedidoRelatorioOS&)>;
    // With fim at k10, order 000002 from 18:00 that day still counts. By closing date up to k12,
    // 000003 (11th, 16:00) comes before 000002 (12th, 10:00), while open orders have no closing
    // date and drop out. Grouped by technician, 000001 and 000004 come before 000002 and 000003.
    // Quotes and % in a filter are plain characters and find nothing here.
    const struct {
        const char* caso;
        Muda muda;
        // Codes in the expected sequence, so sorting is tested together with filtering; an empty
        // text means no rows.
        const char* codigos;
    } casos[] = {
        {"todas do periodo, pela abertura", [](PedidoRelatorioOS&) {}, "000001 000002 000003 000004"},
        {"o ultimo dia inteiro", [](PedidoRelatorioOS& p) { p.fim = k10; }, "000001 000002"},
        {"fim antes do inicio", [](PedidoRelatorioOS& p) { p.inicio = k11, p.fim = k10; }, ""},
        {"ABERTA", [](PedidoRelatorioOS& p) { p.situacao = QStringLiteral("ABERTA"); }, "000001 000004"},
        // the item lacks the blank the stored situation has; it still finds those orders
        {"aguardando", [](PedidoRelatorioOS& p) { p.situacao = QStringLiteral("ABERTA- Aguardando Confirmação"); },
         "000001"},
        {"executando", [](PedidoRelatorioOS& p) { p.situacao = QStringLiteral("ABERTA - Executando Serviços"); },
         "000004"},
        {"FECHADA", [](PedidoRelatorioOS& p) { p.situacao = QStringLiteral("FECHADA"); }, "000002 000003"},
        {"zeradas", [](PedidoRelatorioOS& p) { p.situacao = QStringLiteral("FECHADA - ZERADAS"); }, "000002"},
        {"com valor", [](PedidoRelatorioOS& p) { p.situacao = QStringLiteral("FECHADA - COM VALOR"); }, "000003"},
        {"INTERNA", [](PedidoRelatorioOS& p) { p.tipo = QStringLiteral("INTERNA"); }, "000001 000003"},
        {"EXTERNA", [](PedidoRelatorioOS& p) { p.tipo = QStringLiteral("EXTERNA"); }, "000002"},
        // every type contains the empty text; an order without a type is left out
        {"tipo vazio", [](PedidoRelatorioOS& p) { p.tipo.clear(); }, "000001 000002 000003"},
        {"tipo com curinga", [](PedidoRelatorioOS& p) { p.tipo = QStringLiteral("%"); }, ""},
        {"atendimento", [](PedidoRelatorioOS& p) { p.atendimento = QStringLiteral("AVULSO"); }, "000001 000004"},
        {"cliente", [](PedidoRelatorioOS& p) { p.cliente = QStringLiteral("000001 ANA"); }, "000001 000003"},
        {"cliente com aspas", [](PedidoRelatorioOS& p) { p.cliente = QStringLiteral("' or '1'='1"); }, ""},
        {"tecnico do diagnostico", [](PedidoRelatorioOS& p) { p.tecnico = QStringLiteral("000002 TEC DOIS"); },
         "000002 000003"},
        {"setor", [](PedidoRelatorioOS& p) { p.setor = QStringLiteral("000001 OFICINA"); }, "000001"},
        {"veiculo", [](PedidoRelatorioOS& p) { p.veiculo = QStringLiteral("000001 KOMBI"); }, "000001"},
        {"pelo fechamento, na ordem do fechamento",
         [](PedidoRelatorioOS& p) { p.fechamento = true, p.fim = k12; }, "000003 000002"},
        {"agrupada por tecnico", [](PedidoRelatorioOS& p) { p.relatorio = os::kPorTecnico; },
         "000001 000004 000002 000003"},
        {"varios filtros juntos",
         [](PedidoRelatorioOS& p) {
             // The client leaves 000001 and 000003, and FECHADA leaves 000003, which is also
             // INTERNA; 000005 would pass these three but lies outside the period.
             p.cliente = QStringLiteral("000001 ANA");
             p.situacao = QStringLiteral("FECHADA");
             p.tipo = QStringLiteral("INTERNA");
         },
         "000003"},
    };
    for (const auto& c : casos) {
        PedidoRelatorioOS p = pedido();
        c.muda(p);
        EXPECT_EQ(coluna(p, "CODIGO"), QString::fromUtf8(c.codigos)) << c.caso;
    }
    // the looked-up names travel with the order
    PedidoRelatorioOS p = pedido();
    // Only order 000001 has a sector and a vehicle, so this filter gives one row on which the four
    // names can be checked.
    p.setor = QStringLiteral("000001 OFICINA");
    const platform::Dataset d = os::datasetRelatorioOS(conexao, p);
    ASSERT_EQ(d.linhas.size(), 1u);
    EXPECT_EQ(d.nome, QStringLiteral("fsos"));
    for (const auto& [campo, valor] : {std::pair{"cliente", "ANA"}, std::pair{"veiculo", "KOMBI"},
                                       std::pair{"setor", "OFICINA"}, std::pair{"detectado_tecnico", "TEC UM"}})
        EXPECT_EQ(d.valor(0, QString::fromLatin1(campo)).toString(), QString::fromLatin1(valor)) << campo;
}

// Of the six services three remain: that of 000004 has no catalogue entry, that of 000002 no
// technician, and that of 000005 falls on the 15th. The values left are 50, 80 and 70, sorted by
// technician.
TEST_F(RelatoriosOS, ServicosPorTecnico) {
    PedidoRelatorioOS p = pedido(os::kServicosPorTecnico);
    // only services with their order, catalogue service, client and technician;
    // the period (and the closing choice, ignored here) on the service's own day
    p.fechamento = true;
    EXPECT_EQ(coluna(p, "CODOS"), QStringLiteral("000001 000003 000003"));
    EXPECT_EQ(coluna(p, "CODTECNICO"), QStringLiteral("000001 000001 000002"));
    EXPECT_EQ(coluna(p, "TECNICO"), QStringLiteral("TEC UM TEC UM TEC DOIS"));
    // COMISSAO_1 is the technician's figure and COMISSAO the catalogue service's, so the first
    // drops to 5 for TEC DOIS while the second stays at 20.
    EXPECT_EQ(coluna(p, "COMISSAO_1"), QStringLiteral("10 10 5"));
    EXPECT_EQ(coluna(p, "COMISSAO"), QStringLiteral("20 20 20"));
    // Taken from the catalogue; the service rows themselves hold REVISAO.
    EXPECT_EQ(coluna(p, "SERVICO_1"), QStringLiteral("FORMATACAO FORMATACAO FORMATACAO"));
    EXPECT_EQ(coluna(p, "NOME"), QStringLiteral("ANA ANA ANA"));
    // the technician filter takes the service's technician, not the order's
    p.tecnico = QStringLiteral("000002 TEC DOIS");
    // Order 000003 has technician 000002 and two services; filtering by the order's technician
    // would bring the 80 as well.
    EXPECT_EQ(coluna(p, "VALOR"), QStringLiteral("70"));
    p.tecnico = QStringLiteral("TODOS");
    p.situacao = QStringLiteral("ABERTA- Aguardando Confirmação");
    EXPECT_EQ(coluna(p, "CODOS"), QStringLiteral("000001"));
    // The start now lies after the end, k11, which gives no rows rather than an error.
    p.inicio = k12;
    EXPECT_EQ(coluna(p, "CODOS"), QString());
}

// linhaRelatorioOS takes the current row and a request and returns a row with the first seven
// lines rewritten; the eighth is carried over from the row passed in.
TEST_F(RelatoriosOS, LinhasDoCabecalho) {
    core::LinhaRelatorio atual;
    // Old text in the ten lines tells a cleared line from one left alone.
    for (int i = 0; i < 10; ++i)
        atual.LINHA[size_t(i)] = QStringLiteral("ANTIGA%1").arg(i + 1);

    PedidoRelatorioOS p = pedido();
    core::LinhaRelatorio l = os::linhaRelatorioOS(atual, p);
    EXPECT_EQ(l.LINHA[0], QStringLiteral("RELATÓRIO DE ORDENS DE SERVIÇO - SINTÉTICO"));
    EXPECT_EQ(l.LINHA[1], QStringLiteral("PERÍODO DE ABERTURA: 10/03/2026 A 11/03/2026"));
    for (int i = 2; i < 7; ++i)
        EXPECT_EQ(l.LINHA[size_t(i)], QString()) << i;
    EXPECT_EQ(l.LINHA[7], QStringLiteral("ANTIGA8"));

    p.relatorio = os::kPorTecnico;
    p.fechamento = true;
    p.cliente = QStringLiteral("000001 ANA");
    p.tecnico = QStringLiteral("000002 TEC DOIS");
    p.veiculo = QStringLiteral("000001 KOMBI");
    p.tipo = QStringLiteral("INTERNA");
    p.atendimento = QStringLiteral("AVULSO");
    p.situacao = QStringLiteral("FECHADA - ZERADAS");
    p.setor = QStringLiteral("000001 OFICINA");
    l = os::linhaRelatorioOS(atual, p);
    const char* esperadas[] = {"RELATÓRIO DE ORDENS DE SERVIÇO - AGRUPADA POR TÉCNICO",
                               "PERÍODO DE FECHAMENTO: 10/03/2026 A 11/03/2026",
                               "CLIENTE: 000001 ANA",
                               "TÉCNICO: 000002 TEC DOIS",
                               "VEÍCULO 000001 KOMBI   TIPO: INTERNAAtendimento: AVULSO",
                               "SITUAÇÃO: FECHADA - ZERADAS",
                               "SETOR: 000001 OFICINA"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(l.LINHA[size_t(i)], QString::fromUtf8(esperadas[i])) << i;

    // the services report has its own period line whatever the kind; the
    // type's empty item still writes its label
    p = pedido(os::kServicosPorTecnico);
    // Set to show that it has no effect here: the period line names neither opening nor closing.
    p.fechamento = true;
    // TODAS writes nothing, whereas an empty type gives the label with no value after it.
    p.tipo.clear();
    l = os::linhaRelatorioOS(atual, p);
    EXPECT_EQ(l.LINHA[0], QStringLiteral("RELATÓRIO DE SERVIÇOS - AGRUPADA POR TÉCNICO"));
    EXPECT_EQ(l.LINHA[1], QStringLiteral("PERÍODO: 10/03/2026 A 11/03/2026"));
    EXPECT_EQ(l.LINHA[4], QStringLiteral("TIPO: "));

    EXPECT_EQ(os::logRelatorioOS(os::kSintetica), QStringLiteral("Abriu Relatorio Ordens Servico - RELACAO DE O.S. - SINTETICA"));
    EXPECT_EQ(os::logRelatorioOS(os::kServicosPorTecnico),
              QStringLiteral("Abriu Relatorio Ordens Servico - RELACAO DE SERVICOS AGRUPADOS POR TECNICO"));
}

// With client ANA, orders 000001 and 000003 stay; 000002 and 000004 belong to BRUNO, and 000005 is
// outside the period.
TEST_F(RelatoriosOS, CadaRelatorioMostraAsLinhasEscolhidas) {
    const struct {
        int relatorio;
        const char* presentes;
        // The technician reports do not list 000002 here, since it is also the code of TEC DOIS,
        // who does belong on the page.
        const char* ausentes;
    } casos[] = {
        {os::kSintetica, "000001|000003|ANA|RELATÓRIO DE ORDENS DE SERVIÇO - SINTÉTICO|CLIENTE: 000001 ANA",
         "000002|000004|000005|BRUNO"},
        {os::kPorTecnico, "000001|000003|TEC UM|TEC DOIS|AGRUPADA POR TÉCNICO", "000004|000005|BRUNO"},
        {os::kServicosPorTecnico, "000001|000003|TEC UM|TEC DOIS|REVISAO|RELATÓRIO DE SERVIÇOS",
         "000004|000005|BRUNO"},
    };
    for (const auto& c : casos) {
        PedidoRelatorioOS p = pedido(c.relatorio);
        p.cliente = QStringLiteral("000001 ANA");
        const QString texto = textoPdf(os::gerarRelatorioOS(conexao, local, p));
        for (const QString& t : QString::fromUtf8(c.presentes).split(QLatin1Char('|')))
            EXPECT_TRUE(texto.contains(t)) << c.relatorio << " sem " << t.toStdString() << "\n" << texto.toStdString();
        for (const QString& t : QString::fromUtf8(c.ausentes).split(QLatin1Char('|')))
            EXPECT_FALSE(texto.contains(t)) << c.relatorio << " com " << t.toStdString();
        // the work row holds the header lines written
        db::Consulta q(local, QStringLiteral("select LINHA1, LINHA3 from L000003"));
        // Read through the connection given to gerarRelatorioOS, so the row is visible whether or
        // not it was committed.
        ASSERT_TRUE(q.proxima());
        // An empty row is enough to build the expected title, as it comes from the request and not
        // from the old lines. Column LINHA1 is LINHA[0], LINHA3 is LINHA[2].
        EXPECT_EQ(q.texto(QStringLiteral("LINHA1")), os::linhaRelatorioOS({}, p).LINHA[0]);
        EXPECT_EQ(q.texto(QStringLiteral("LINHA3")), QStringLiteral("CLIENTE: 000001 ANA"));
    }
}

TEST_F(RelatoriosOS, SemModeloORelatorioSaiVazio) {
    // A folder apart from pasta, which receives the PDF, so that the application directory stays
    // empty.
    QTemporaryDir programa;
    platform::definirDiretorioAplicacao(programa.path());
    // A missing template raises no error: a document still comes back, with none of the codes or
    // clients checked below.
    const platform::Documento doc = os::gerarRelatorioOS(conexao, local, pedido());
    const QString texto = textoPdf(doc);
    EXPECT_FALSE(texto.contains(QStringLiteral("000001")));
    EXPECT_FALSE(texto.contains(QStringLiteral("ANA")));
}

}  // namespace
