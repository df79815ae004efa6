// The brand and group share report and the freight reports: rows, shares,
// header lines, the printed pages and their two screens.
#include "core/formatos.h"
#include "core/relatorios.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "vendas/relatorio_frete.h"
#include "vendas/relatorio_marca_grupo.h"
#include "vendas/ui/lista_abc_marca_grupo.h"
#include "vendas/ui/lista_frete.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using vendas::PedidoFrete;
using vendas::PedidoMarcaGrupo;

// Fixture shared by the report and screen tests. SetUp fills one database with movements and sales
// chosen so that the edges of the period, of the filters and of the shares have rows of their own.
// The helpers then flatten a report's result into one short text, so a failed comparison shows the
// whole difference at once. Changing a row here changes the numbers expected in several tests.
class RelatoriosMarcaFrete : public ::testing::Test {
protected:
    // Declared before the connections on purpose: members are destroyed in reverse order, so the
    // database object outlives the four connections opened on it.
    teste::BancoTeste banco;
    // Four connections to the same database in three modes. In the tests below the freight data is
    // read through conexao, the brand and group data through econexao2, and the header lines end
    // up in a table read through local. ambiente() hands all four to the screens.
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    db::Conexao conn{db::Modo::Espera};
    db::Conexao local{db::Modo::Explicito};
    // Collects the dialogs the screens raise. A test reads chamadas to prove that a message came
    // up, or that none did.
    teste::RoteiroInstalado roteiro;
    // Holds the PDF that textoPdf writes; the folder is removed with the fixture.
    QTemporaryDir pasta;

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        for (db::Conexao* c : {&conexao, &econexao2, &conn, &local})
            c->abrir(banco.parametros());
        // The report templates are looked up under this folder, so the page tests need
        // OMBRISA_FONTES set. It is set again for each test because CabecalhoEPaginasDoFrete
        // points it at an empty folder before it ends.
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
        // Names that the reports print beside the codes. The products, movements and sales below
        // point to these rows by code.
        for (const char* s : {
                 "insert into c000019 (CODIGO, NOME) values ('000001', 'ALFA')",
                 "insert into c000019 (CODIGO, NOME) values ('000002', 'BETA')",
                 "insert into c000019 (CODIGO, NOME) values ('000003', 'GAMA')",
                 "insert into c000017 (CODIGO, GRUPO) values ('000001', 'BEBIDAS')",
                 "insert into c000017 (CODIGO, GRUPO) values ('000002', 'LIMPEZA')",
                 "insert into c000007 (CODIGO, NOME) values ('000001', 'ANA CLIENTE')",
                 "insert into c000010 (CODIGO, NOME) values ('000001', 'JOSE MOTORISTA')",
                 "insert into c000010 (CODIGO, NOME) values ('000002', 'PEDRO TRANSPORTES')",
                 "insert into c000054 (CODIGO, NOME, PLACA) values ('000001', 'CAMINHAO', 'ABC1D23')",
                 "insert into c000054 (CODIGO, NOME, PLACA) values ('000002', 'VAN', 'XYZ9K88')",
             })
            sql(s);
        // product, brand, group
        produto("000001", "'000001'", "'000001'");
        // ALFA has one product in each group and sells 100 in both, so each of its rows is 50
        // percent of the brand.
        produto("000002", "'000001'", "'000002'");
        produto("000003", "'000002'", "'000001'");
        produto("000004", "null", "'000001'");  // no brand: counts in the whole only
        produto("000005", "'000002'", "'000002'");
        produto("000006", "'000003'", "'000001'");
        produto("000007", "'000003'", "'000002'");
        produto("000008", "null", "'000002'");
        // product, kind, total, moment; the period is 10/03 to 11/03/2026
        movimento("000001", 2, 60, "2026-03-10 09:00");
        // Kinds 2 and 9 both count as sales: 60 + 40 gives the 100 of ALFA/BEBIDAS. At 18:00 this
        // row would be lost if the period ended at midnight of its last day.
        movimento("000001", 9, 40, "2026-03-11 18:00");  // the last day whole
        movimento("000001", 1, 1000, "2026-03-10");      // not a sale
        movimento("000001", 2, 500, "2026-03-12");       // after the period
        movimento("000002", 2, 100, "2026-03-10");
        movimento("000003", 2, 150, "2026-03-10");
        movimento("000004", 2, 50, "2026-03-10");
        movimento("000005", 2, 30, "2026-03-10");
        // BETA/LIMPEZA becomes 30 - 30 = 0. The row must still be listed, with total 0.00 and
        // blank shares, so having movements is what brings a row in, not a total other than zero.
        movimento("000005", 9, -30, "2026-03-11");  // the pair sums to 0
        movimento("000006", 2, 50, "2026-03-10");
        // GAMA sums to 50 - 80 = -30 over its two groups, which blanks the shares of both rows,
        // even the BEBIDAS one that sold 50.
        movimento("000007", 2, -80, "2026-03-10");  // the brand's sales below 0
        // Brings LIMPEZA to 100 + 0 - 80 - 20 = 0, the divisor case tested below. BEBIDAS sums to
        // 100 + 150 + 50 + 50 = 350, the same as the whole, so its shares of the whole do not
        // change when that group is chosen.
        movimento("000008", 2, -20, "2026-03-10");
        // code, day, client, total, situation, carrier, vehicle, freight
        venda("0000000001", "2026-02-01 08:00", "'000001'", 1, "'000001'", "'000001'", 15);
        // On the last day at 22:00, so it is listed only if the freight period takes in its final
        // day whole. Being cancelled does not exclude it.
        venda("0000000002", "2026-03-31 22:00", "'000001'", 2, "'000002'", "'000001'", 25);  // cancelled
        venda("0000000003", "2026-03-15", "'000001'", 1, "'000001'", "null", 5);             // no vehicle
        venda("0000000004", "2026-03-10", "'000001'", 1, "null", "'000002'", 5);             // no carrier
        // One day after the end of the period; with the next row, one minute before its start, it
        // fixes both limits.
        venda("0000000005", "2026-04-01", "'000001'", 1, "'000001'", "'000001'", 5);
        venda("0000000006", "2026-01-31 23:59", "'000001'", 1, "'000001'", "'000001'", 5);
        venda("0000000007", "2026-03-01", "null", 1, "'000001'", "'000002'", 5);  // no client
        // Inserted last but dated between sales 1 and 2, so the expected order 1, 8, 2 can only
        // come from sorting by date, not by code.
        venda("0000000008", "2026-02-20", "'000001'", 1, "'000001'", "'000002'", 35);
    }

    // Writes through the auto-commit connection, so the rows are visible to the other connections
    // without a commit here.
    void sql(const QString& t) { db::Consulta(econexao2, t).executar(); }
    void sql(const char* t) { sql(QString::fromUtf8(t)); }
    // marca and grupo go into the statement as they are, so the caller passes either a quoted code
    // or the word null. codigo gets its quotes here and also makes the name, such as P000001.
    void produto(const char* codigo, const char* marca, const char* grupo) {
        sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, CODMARCA, CODGRUPO) values ('%1', 'P%1', %2, %3)")
                .arg(QLatin1String(codigo), QLatin1String(marca), QLatin1String(grupo)));
    }
    // Source of the movement codes: it is raised before use and padded to ten digits, so the first
    // row is 0000000001 and no code repeats within a test.
    int movimentos = 0;
    void movimento(const char* produto, int tipo, double total, const char* data) {
        sql(QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, TOTAL, QTDE, DATA) "
                           "values ('%1', '%2', %3, %4, 1, '%5')")
                .arg(++movimentos, 10, 10, QLatin1Char('0'))
                .arg(QLatin1String(produto))
                .arg(tipo)
                .arg(total)
                .arg(QLatin1String(data)));
    }
    // cliente, transportador and veiculo follow the same convention as in produto: a quoted code
    // or null. The total is fixed at 100 because the freight reports are checked on the freight
    // value; the note repeats the code, so a row can be recognised by it.
    void venda(const char* codigo, const char* data, const char* cliente, int situacao, const char* transportador,
               const char* veiculo, double frete) {
        sql(QStringLiteral("insert into c000048 (CODIGO, DATA, CODCLIENTE, TOTAL, SITUACAO, CODTRANSPORTADOR, "
                           "CODVEICULO, FRETE_VALOR, FRETE_OBS) values ('%1', '%2', %3, 100, %4, %5, %6, %7, "
                           "'OBS %1')")
                .arg(QLatin1String(codigo), QLatin1String(data), QLatin1String(cliente))
                .arg(situacao)
                .arg(QLatin1String(transportador), QLatin1String(veiculo))
                .arg(frete));
    }
    // Reads the first column of the first row through a connection of its own, so it sees what the
    // screens committed and not what one of their connections still holds open. Without a row the
    // result is an invalid QVariant.
    QVariant valor(const QString& t) {
        db::Conexao outra{db::Modo::Explicito};
        outra.abrir(banco.parametros());
        db::Consulta q(outra, t);
        return q.proxima() ? q.valor(0) : QVariant();
    }
    // The defaults ask for every brand and group on 10/03 and 11/03/2026. A choice has the form
    // the combo boxes use, the code followed by the name.
    static PedidoMarcaGrupo pedidoMarca(const char* marca = "TODOS", const char* grupo = "TODOS") {
        return {QString::fromUtf8(marca), QString::fromUtf8(grupo), QDate(2026, 3, 10), QDate(2026, 3, 11)};
    }
    // The period runs from 01/02 to 31/03/2026, the range the sales in SetUp are built around.
    static PedidoFrete pedidoFrete(int relatorio = vendas::kPorVeiculo, const char* veiculo = "TODOS",
                                   const char* motorista = "TODOS") {
        return {relatorio, QString::fromUtf8(veiculo), QString::fromUtf8(motorista), QDate(2026, 2, 1),
                QDate(2026, 3, 31)};
    }
    // "brand/group total share-of-brand share-of-all" per row, blanks for no share.
    QStringList linhasMarca(const PedidoMarcaGrupo& p) {
        // Rows are read in the order the dataset returns them, so comparing the joined text also
        // checks the sorting by brand and then by group.
        const platform::Dataset d = vendas::datasetMarcaGrupo(econexao2, p);
        EXPECT_EQ(d.nome, QStringLiteral("fsABC"));
        // Keeps a blank share apart from a share of zero: null becomes "-", while zero would
        // become "0.00". Two decimals hide the endless fraction of values such as 100 / 350.
        auto numero = [](const QVariant& v) { return v.isNull() ? QStringLiteral("-") : QString::number(v.toDouble(), 'f', 2); };
        QStringList r;
        for (int i = 0; i < int(d.linhas.size()); ++i)
            r << d.valor(i, QStringLiteral("COD_MARCA")).toString() + QLatin1Char(' ') +
                     d.valor(i, QStringLiteral("MARCA")).toString() + QLatin1Char('/') +
                     d.valor(i, QStringLiteral("COD_GRUPO")).toString() + QLatin1Char(' ') +
                     d.valor(i, QStringLiteral("GRUPO")).toString() + QLatin1Char(' ') +
                     numero(d.valor(i, QStringLiteral("TOTAL_VENDA"))) + QLatin1Char(' ') +
                     numero(d.valor(i, QStringLiteral("perc_marca"))) + QLatin1Char(' ') +
                     numero(d.valor(i, QStringLiteral("perc_total")));
        return r;
    }
    // Gives the sale codes in dataset order, separated by spaces, so one comparison covers both
    // which sales are listed and their order.
    QString codigosFrete(const PedidoFrete& p) {
        const platform::Dataset d = vendas::datasetRelatorioFrete(conexao, p);
        EXPECT_EQ(d.nome, QStringLiteral("fsfrete"));
        QStringList r;
        for (int i = 0; i < int(d.linhas.size()); ++i)
            r << d.valor(i, QStringLiteral("CODIGO")).toString();
        return r.join(QLatin1Char(' '));
    }
    // Prints the document to a PDF and reads the text back, which tests what reaches the page and
    // not only the dataset. Each call overwrites the same file.
    QString textoPdf(const platform::Documento& doc) {
        const QString pdf = pasta.filePath(QStringLiteral("relatorio.pdf"));
        platform::gravarPdf(doc, pdf);
        QProcess p;
        // pdftotext must be on the PATH; if it does not start, the text is empty and the checks
        // for present texts fail. "-layout" keeps the placement of the page and the final "-"
        // sends the text to standard output.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // The order matters, since three of these connections are told apart only by position. The
    // final 1 is the user number that shows up as UCIdUser in the log.
    vendas::AmbienteRelatorioVendas ambiente() { return {conexao, econexao2, local, conn, 1}; }
};

// Each case lists the complete expected result. A share of the brand divides by the brand's sales
// over all groups, whatever group is chosen; a share of the whole divides by the sales that pass
// the chosen filters. So ALFA/LIMPEZA is 100 / 200 = 50.00 of the brand in all cases, but 100 /
// 350 = 28.57 of the whole with no filter and 100 / 100 = 100.00 with both filters. The text with
// quotes matches no brand and gives no rows.
TEST_F(RelatoriosMarcaFrete, ParticipacaoDeCadaMarcaEGrupo) {
    const struct {
        const char* caso;
        PedidoMarcaGrupo pedido;
        const char* linhas;
    } casos[] = {
        // all sales 350 (the brandless ones too); ALFA 200, BETA 150, GAMA -30
        {"tudo", pedidoMarca(),
         "000001 ALFA/000001 BEBIDAS 100.00 50.00 28.57|000001 ALFA/000002 LIMPEZA 100.00 50.00 28.57|"
         "000002 BETA/000001 BEBIDAS 150.00 100.00 42.86|000002 BETA/000002 LIMPEZA 0.00 - -|"
         "000003 GAMA/000001 BEBIDAS 50.00 - -|000003 GAMA/000002 LIMPEZA -80.00 - -"},
        // the share of the brand over all its groups; of the whole over that group only
        {"um grupo", pedidoMarca("TODOS", "000001 BEBIDAS"),
         "000001 ALFA/000001 BEBIDAS 100.00 50.00 28.57|000002 BETA/000001 BEBIDAS 150.00 100.00 42.86|"
         "000003 GAMA/000001 BEBIDAS 50.00 - -"},
        // the group's sales sum to 0: the whole counts as 1
        {"grupo que soma zero", pedidoMarca("TODOS", "000002 LIMPEZA"),
         "000001 ALFA/000002 LIMPEZA 100.00 50.00 10000.00|000002 BETA/000002 LIMPEZA 0.00 - -|"
         "000003 GAMA/000002 LIMPEZA -80.00 - -"},
        {"uma marca", pedidoMarca("000002 BETA"),
         "000002 BETA/000001 BEBIDAS 150.00 100.00 100.00|000002 BETA/000002 LIMPEZA 0.00 - -"},
        {"marca e grupo", pedidoMarca("000001 ALFA", "000002 LIMPEZA"),
         "000001 ALFA/000002 LIMPEZA 100.00 50.00 100.00"},
        {"entrada com aspas", pedidoMarca("' or '1'='1"), ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(linhasMarca(c.pedido).join(QLatin1Char('|')), QString::fromUtf8(c.linhas)) << c.caso;
    // a period without sales: no rows, no division by zero
    PedidoMarcaGrupo vazio = pedidoMarca();
    // No movement is dated in January, so every sum is empty.
    vazio.inicio = vazio.fim = QDate(2026, 1, 1);
    EXPECT_TRUE(linhasMarca(vazio).isEmpty());
}

// Checks the header lines alone, then the printed page, then the header row left in the database.
TEST_F(RelatoriosMarcaFrete, CabecalhoEPaginaDaParticipacao) {
    core::LinhaRelatorio atual;
    // Old texts in all ten lines make it visible which lines the report rewrites and which it
    // leaves alone.
    for (int i = 0; i < 10; ++i)
        atual.LINHA[size_t(i)] = QStringLiteral("ANTIGA%1").arg(i + 1);
    core::LinhaRelatorio l = vendas::linhaMarcaGrupo(atual, pedidoMarca());
    EXPECT_EQ(l.LINHA[0], QStringLiteral("PERCENTUAL SOBRE VENDA (MARCA/GRUPO)"));
    EXPECT_EQ(l.LINHA[1], QStringLiteral("PERÍODO: 10/03/2026 A 11/03/2026"));
    // The group and brand lines stay blank when everything is chosen, and the old texts up to the
    // seventh line must be cleared so that they do not print under a new report. From the eighth
    // line on the old text stays.
    for (int i = 2; i < 7; ++i)
        EXPECT_EQ(l.LINHA[size_t(i)], QString()) << i;
    EXPECT_EQ(l.LINHA[7], QStringLiteral("ANTIGA8"));
    l = vendas::linhaMarcaGrupo(atual, pedidoMarca("000001 ALFA", "000002 LIMPEZA"));
    EXPECT_EQ(l.LINHA[2], QStringLiteral("GRUPO: 000002 LIMPEZA"));
    EXPECT_EQ(l.LINHA[3], QStringLiteral("MARCA: 000001 ALFA"));

    const QString texto =
        textoPdf(vendas::gerarRelatorioMarcaGrupo(econexao2, local, pedidoMarca("TODOS", "000001 BEBIDAS")));
    // 300,00 is the sum of the printed rows, 100 + 150 + 50. The 50 sold without a brand has no
    // row and is missing from it, although it does count in the 350 behind 28,57 and 42,86.
    for (const char* t : {"PERCENTUAL SOBRE VENDA (MARCA/GRUPO)", "PERÍODO: 10/03/2026 A 11/03/2026",
                          "GRUPO: 000001 BEBIDAS", "28,57", "42,86", "300,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    // The position in the extracted text stands for the order on the page.
    EXPECT_LT(texto.indexOf(QStringLiteral("ALFA")), texto.indexOf(QStringLiteral("BETA")));
    EXPECT_LT(texto.indexOf(QStringLiteral("BETA")), texto.indexOf(QStringLiteral("GAMA")));
    EXPECT_FALSE(texto.contains(QStringLiteral("LIMPEZA")));
    // The columns count from 1 and the array from 0, so LINHA3 is LINHA[2], the group. LINHA4, the
    // brand, is empty because no brand was chosen.
    db::Consulta q(local, QStringLiteral("select LINHA1, LINHA3, LINHA4 from L000003"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.texto(QStringLiteral("LINHA1")), QStringLiteral("PERCENTUAL SOBRE VENDA (MARCA/GRUPO)"));
    EXPECT_EQ(q.texto(QStringLiteral("LINHA3")), QStringLiteral("GRUPO: 000001 BEBIDAS"));
    EXPECT_EQ(q.texto(QStringLiteral("LINHA4")), QString());
    EXPECT_EQ(vendas::logRelatorioMarcaGrupo(), QStringLiteral("Abriu Relatorio Lista/ABC/Marca/Grupo"));
}

// The proposed period runs from the first day of the previous month to the last day of the current
// one. The cases cover a plain month, January reaching back into the year before, a leap February
// ending on the 29th, and a today that is itself the last day.
TEST_F(RelatoriosMarcaFrete, PeriodoPropostoDoFrete) {
    const struct {
        QDate hoje, inicio, fim;
    } casos[] = {
        {{2026, 3, 15}, {2026, 2, 1}, {2026, 3, 31}},
        {{2026, 1, 10}, {2025, 12, 1}, {2026, 1, 31}},
        {{2024, 2, 29}, {2024, 1, 1}, {2024, 2, 29}},
        {{2026, 12, 31}, {2026, 11, 1}, {2026, 12, 31}},
    };
    for (const auto& c : casos) {
        const auto [inicio, fim] = vendas::periodoInicialFrete(c.hoje);
        EXPECT_EQ(inicio, c.inicio) << c.hoje.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(fim, c.fim) << c.hoje.toString(Qt::ISODate).toStdString();
    }
}

// The kind of report does not filter: only the vehicle, the carrier and the period do, and both
// filters apply together. A choice is matched by its leading code, which is why "000001 JOSE"
// still finds JOSE MOTORISTA.
TEST_F(RelatoriosMarcaFrete, VendasComFrete) {
    const struct {
        const char* caso;
        PedidoFrete pedido;
        const char* codigos;
    } casos[] = {
        // cancelled sales too; without a vehicle, a carrier or a client, absent
        {"todas por data", pedidoFrete(), "0000000001 0000000008 0000000002"},
        {"por motorista, mesmas linhas", pedidoFrete(vendas::kPorMotorista), "0000000001 0000000008 0000000002"},
        {"um veiculo", pedidoFrete(vendas::kPorVeiculo, "000001 CAMINHAO - ABC1D23"), "0000000001 0000000002"},
        // the sale without a vehicle stays out when its carrier is chosen
        {"um transportador", pedidoFrete(vendas::kPorMotorista, "TODOS", "000001 JOSE MOTORISTA"),
         "0000000001 0000000008"},
        {"veiculo e transportador", pedidoFrete(vendas::kPorVeiculo, "000002 VAN - XYZ9K88", "000001 JOSE"),
         "0000000008"},
        {"entrada com aspas", pedidoFrete(vendas::kPorVeiculo, "' or '1'='1"), ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(codigosFrete(c.pedido), QString::fromUtf8(c.codigos)) << c.caso;
    // Row 2 is sale 0000000002, the latest by date. It is the cancelled one, so its fields also
    // show that the joined names and the situation come through for such a sale. The size is
    // asserted first because the loop reads that row by index.
    const platform::Dataset d = vendas::datasetRelatorioFrete(conexao, pedidoFrete());
    ASSERT_EQ(d.linhas.size(), 3u);
    for (const auto& [campo, esperado] :
         {std::pair{"NOME_TRANSPORTADOR", "PEDRO TRANSPORTES"}, std::pair{"NOME_VEICULO", "CAMINHAO"},
          std::pair{"PLACA", "ABC1D23"}, std::pair{"NOME_CLIENTE", "ANA CLIENTE"}, std::pair{"SITUACAO", "2"},
          std::pair{"FRETE_VALOR", "25"}, std::pair{"FRETE_OBS", "OBS 0000000002"}})
        EXPECT_EQ(d.valor(2, QString::fromLatin1(campo)).toString(), QString::fromLatin1(esperado)) << campo;
}

TEST_F(RelatoriosMarcaFrete, CabecalhoEPaginasDoFrete) {
    core::LinhaRelatorio atual;
    for (int i = 0; i < 10; ++i)
        atual.LINHA[size_t(i)] = QStringLiteral("ANTIGA%1").arg(i + 1);
    // The freight header rewrites only the first three lines, against seven in the brand report,
    // so here the fourth keeps its old text.
    core::LinhaRelatorio l = vendas::linhaRelatorioFrete(atual, pedidoFrete());
    EXPECT_EQ(l.LINHA[0], QStringLiteral("PERíODO: 01/02/2026 A 31/03/2026"));
    EXPECT_EQ(l.LINHA[1], QString());
    EXPECT_EQ(l.LINHA[2], QString());
    EXPECT_EQ(l.LINHA[3], QStringLiteral("ANTIGA4"));

    // Both lists are split at "|" and each piece is looked up on the page. The amounts are the
    // freight totals of the listed sales: 15 + 25 = 40,00 for the vehicle and 15 + 35 = 50,00 for
    // the carrier. The label of the filter that was not chosen must be absent.
    const struct {
        PedidoFrete pedido;
        const char* presentes;
        const char* ausentes;
        const char* log;
    } casos[] = {
        {pedidoFrete(vendas::kPorVeiculo, "000001 CAMINHAO - ABC1D23"),
         "RELAÇÃO POR VEÍCULO|PERíODO: 01/02/2026 A 31/03/2026|VEÍCULO: 000001 CAMINHAO - ABC1D23|"
         "0000000001|0000000002|ABC1D23|PEDRO TRANSPORTES|ANA CLIENTE|40,00",
         "0000000008|TRANSPORTADOR:", "Abriu Relatorio CTe / Frtes - RELACAO POR VEICULO"},
        {pedidoFrete(vendas::kPorMotorista, "TODOS", "000001 JOSE MOTORISTA"),
         "RELAÇÃO POR MOTORISTA|TRANSPORTADOR: 000001 JOSE MOTORISTA|0000000001|0000000008|VAN|50,00",
         "0000000002|VEÍCULO:", "Abriu Relatorio CTe / Frtes - RELACAO POR MOTORISTA"},
    };
    for (const auto& c : casos) {
        const QString texto = textoPdf(vendas::gerarRelatorioFrete(conexao, local, c.pedido));
        for (const QString& t : QString::fromUtf8(c.presentes).split(QLatin1Char('|')))
            EXPECT_TRUE(texto.contains(t)) << c.pedido.relatorio << " sem " << t.toStdString() << "\n"
                                           << texto.toStdString();
        for (const QString& t : QString::fromUtf8(c.ausentes).split(QLatin1Char('|')))
            EXPECT_FALSE(texto.contains(t)) << c.pedido.relatorio << " com " << t.toStdString();
        EXPECT_EQ(vendas::logRelatorioFrete(c.pedido.relatorio), QString::fromUtf8(c.log));
        // The header is read back after each report, so the second pass checks the row the second
        // report left.
        db::Consulta q(local, QStringLiteral("select LINHA1 from L000003"));
        ASSERT_TRUE(q.proxima());
        EXPECT_EQ(q.texto(QStringLiteral("LINHA1")), QStringLiteral("PERíODO: 01/02/2026 A 31/03/2026"));
    }
    // a missing template: an empty report
    QTemporaryDir programa;
    // Has to stay at the end of the test: from here on no template is found, and any later page
    // would come out without its rows.
    platform::definirDiretorioAplicacao(programa.path());
    EXPECT_FALSE(textoPdf(vendas::gerarRelatorioFrete(conexao, local, pedidoFrete())).contains(QStringLiteral("0000000001")));
    EXPECT_FALSE(textoPdf(vendas::gerarRelatorioMarcaGrupo(econexao2, local, pedidoMarca())).contains(QStringLiteral("ALFA")));
}

// Picks "SELECIONAR" as a user would. Qt emits activated only for a user's choice, not for
// setCurrentIndex, so the signal is sent by hand to make the screen open its lookup.
void selecionar(QComboBox* c) {
    c->setCurrentIndex(1);
    emit c->activated(1);
}

QString itens(QComboBox* c) {
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
        r << c->itemText(i);
    return r.join(QLatin1Char('|'));
}

// Runs the screen from its opening state through a choice, a print and the log, and then walks it
// by keyboard.
TEST_F(RelatoriosMarcaFrete, TelaDaParticipacao) {
    vendas::TfrmLista_ABC_Marca_Grupo t(ambiente());
    EXPECT_EQ(t.windowTitle(), QStringLiteral("Percentual sobre Venda (Marca/Grupo)"));
    EXPECT_EQ(itens(t.cbmarca), QStringLiteral("TODOS|SELECIONAR"));
    EXPECT_EQ(itens(t.cbgrupo), QStringLiteral("TODOS|SELECIONAR"));
    EXPECT_EQ(t.edatai->date(), QDate::currentDate());
    EXPECT_EQ(t.edataf->date(), QDate::currentDate());
    // The lookups are replaced by fixed answers, so no second window opens. An empty optional
    // stands for leaving the lookup without a choice.
    t.escolherMarca = [](QWidget*) { return std::optional<QString>(QStringLiteral("000002 BETA")); };
    t.escolherGrupo = [](QWidget*) { return std::optional<QString>(); };
    selecionar(t.cbmarca);
    selecionar(t.cbgrupo);  // no choice: back to "TODOS"
    EXPECT_EQ(t.cbmarca->currentText(), QStringLiteral("000002 BETA"));
    EXPECT_EQ(t.cbgrupo->currentText(), QStringLiteral("TODOS"));
    t.edatai->setDate(QDate(2026, 3, 10));
    t.edataf->setDate(QDate(2026, 3, 11));
    QString mostrado;
    // Replaces the preview and keeps the text of the page, which proves that the brand picked in
    // the combo box reached the report.
    t.mostrar = [&](const platform::Documento& doc) { mostrado = textoPdf(doc); };
    t.bimprimir->click();
    EXPECT_TRUE(mostrado.contains(QStringLiteral("MARCA: 000002 BETA"))) << mostrado.toStdString();
    EXPECT_FALSE(mostrado.contains(QStringLiteral("ALFA")));
    // One log row is expected, with level 0 and the user number 1 given by ambiente().
    EXPECT_EQ(valor(QStringLiteral("select UCMsg || '|' || UCNivel || '|' || UCIdUser from UCLog")).toString(),
              QStringLiteral("Abriu Relatorio Lista/ABC/Marca/Grupo|0|1"));
    EXPECT_TRUE(roteiro->chamadas.empty());

    // Shown only now because the key checks need an active window: focus does not move in a window
    // that is not active.
    t.show();
    QApplication::setActiveWindow(&t);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    t.cbmarca->setFocus();
    // Return is sent to whichever widget has the focus, so each step depends on the one before;
    // the first control that fails to pass the focus on breaks the rest of the chain.
    for (QWidget* proximo : std::initializer_list<QWidget*>{t.cbgrupo, t.edatai, t.edataf, t.bimprimir}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(proximo->hasFocus()) << proximo->objectName().toStdString();
    }
    QTest::keyClick(&t, Qt::Key_Escape);
    EXPECT_FALSE(t.isVisible());
}

// Follows the same path as the other screen and adds the case of a database that does not answer.
TEST_F(RelatoriosMarcaFrete, TelaDoFrete) {
    vendas::Tfrmlista_frete t(ambiente());
    EXPECT_EQ(t.windowTitle(), QStringLiteral("FRETE | Relatórios"));
    EXPECT_EQ(itens(t.cbrelatorio), QStringLiteral("RELAÇÃO POR VEÍCULO|RELAÇÃO POR MOTORISTA"));
    EXPECT_EQ(itens(t.cbveiculo), QStringLiteral("TODOS|SELECIONAR"));
    EXPECT_EQ(itens(t.cbmotorista), QStringLiteral("TODOS|SELECIONAR"));
    const auto [inicio, fim] = vendas::periodoInicialFrete(QDate::currentDate());
    EXPECT_EQ(t.edatai->date(), inicio);
    EXPECT_EQ(t.edataf->date(), fim);
    t.escolherMotorista = [](QWidget*) { return std::optional<QString>(QStringLiteral("000001 JOSE MOTORISTA")); };
    selecionar(t.cbmotorista);
    // Index 1 is the report by carrier, which is what the log text checked below must name.
    t.cbrelatorio->setCurrentIndex(1);
    // The screen proposes a period around the current date, so it is fixed here to the one that
    // holds the sales from SetUp.
    t.edatai->setDate(QDate(2026, 2, 1));
    t.edataf->setDate(QDate(2026, 3, 31));
    int mostrados = 0;
    t.mostrar = [&](const platform::Documento&) { ++mostrados; };
    t.bvisualizar->click();
    EXPECT_EQ(mostrados, 1);
    EXPECT_EQ(codigosFrete(t.pedido()), QStringLiteral("0000000001 0000000008"));
    EXPECT_EQ(valor(QStringLiteral("select UCMsg || '|' || UCNivel from UCLog")).toString(),
              QStringLiteral("Abriu Relatorio CTe / Frtes - RELACAO POR MOTORISTA|0"));

    // a database that fails: its text, no preview, no second log line
    db::Conexao fechada{db::Modo::Explicito};
    vendas::Tfrmlista_frete falha({fechada, econexao2, local, conn, 1});
    // Shares the counter through the captured reference, so a preview from the failing screen
    // would raise mostrados to 2.
    falha.mostrar = t.mostrar;
    falha.bvisualizar->click();
    EXPECT_EQ(mostrados, 1);
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_FALSE(roteiro->chamadas[0].texto.isEmpty());
    EXPECT_EQ(valor(QStringLiteral("select count(*) from UCLog")).toInt(), 1);
}

}  // namespace
