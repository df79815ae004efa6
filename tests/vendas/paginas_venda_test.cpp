/*
 * These tests check how a sale becomes printed pages: which report templates a print choice
 * selects, what goes into the work row they read, and what the resulting documents contain. The
 * fixture seeds a sale, its instalments and the matching coupon data. Tests alter those rows or
 * that data, prepare the pages for a model index, and then inspect the prepared result or pass it
 * on to be shown. Preparing fills and saves the work row and carries a copy in its result, and
 * showing works from that copy. Data must therefore be changed before preparing, not between
 * preparing and showing.
 */
#include "core/modulo.h"
#include "core/relatorios.h"
#include "platform/caminhos.h"
#include "support/dialogos_roteiro.h"
#include "vendas/banco_venda.h"
#include "vendas/paginas_venda.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <array>
#include <gtest/gtest.h>

namespace {

using core::Moeda;
using vendas::DadosCupom;
using vendas::PaginasVenda;

// Instalment codes are built from this value as sale code, slash and two digits, so literals such
// as 000123/01 further down must change along with it.
const QString kVenda = QStringLiteral("000123");

Moeda reais(double v) { return Moeda::deDouble(v); }

// A sale of 300,00 dated Monday 06/01/2025, in three instalments of 100,00 due
// on the 10th of January, February and March; the report row lives in the
// same test database, reached through its own connection as at a workstation.
class PaginasVendaBanco : public ::testing::Test {
protected:
    // Holds the sale tables and is the connection handed over for reading the sale. The second
    // connection below reads and writes the work row, so the row must really be saved for the
    // other side to see it.
    teste::BancoVenda b;
    db::Conexao local{db::Modo::Explicito};
    DadosCupom dados;

    void SetUp() override {
        local.abrir(b.banco.parametros());
        // Templates are looked up in the rel folder under this directory. The setting outlives a
        // test, so setting it again here undoes the temporary folder that one of the tests
        // installs.
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
        b.executar(QStringLiteral("update c999999 set NOME = 'LOJA MODELO LTDA', FANTASIA = 'LOJA MODELO', "
                                  "CIDADE = 'CAMPINAS', UF = 'SP', CNPJ = '11.222.333/0001-81'"));
        b.executar(QStringLiteral(
            "insert into c000048 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, TOTAL, SUBTOTAL, MEIO_DINHEIRO, "
            "MEIO_CREDIARIO, DESCONTO, ACRESCIMO, SITUACAO) values ('%1', '2025-01-06 10:30:00', '000001', "
            "'000001', 300, 300, 0, 300, 0, 0, 1)").arg(kVenda));
        for (int m = 1; m <= 3; ++m)
            conta(m, QDate(2025, m, 10), 100, 100, 1);
        dados.codigo = kVenda;
        dados.emitente.cidade = QStringLiteral("CAMPINAS");
        dados.emitente.uf = QStringLiteral("SP");
        dados.cliente.codigo = QStringLiteral("000001");
        dados.cliente.nome = QStringLiteral("JOAO CLIENTE");
        dados.cliente.cpf = QStringLiteral("123.456.789-09");
        // The first five amounts all differ, so a swap between two payment columns shows up.
        // RazaoContinuo, for instance, expects 50,00 in its fourth column and 40,00 in its fifth,
        // while PedidoCarne expects them the other way round.
        dados.meios = {reais(10), reais(20), reais(30), reais(40), reais(50), reais(300)};
        itens(2);
    }
    // Inserts one instalment of the sale. The number is padded to two digits, so 3 gives 000123/03
    // and 0 gives 000123/00. The original and current amounts are separate because the printed
    // lists show the original one, while the filters look at what is still owed. Situation 1 is an
    // open instalment and 2 a paid one. The amounts are formatted with a decimal point whatever
    // the default locale, as the SQL needs.
    void conta(int n, const QDate& vencimento, double original, double atual, int situacao) {
        b.executar(QStringLiteral("insert into c000049 (CODIGO, CODVENDA, CODCLIENTE, DATA_VENCIMENTO, "
                                  "VALOR_ORIGINAL, VALOR_ATUAL, SITUACAO) values ('%1/%2', '%1', '000001', '%3', "
                                  "%4, %5, %6)")
                       .arg(kVenda)
                       .arg(n, 2, 10, QLatin1Char('0'))
                       .arg(vencimento.toString(Qt::ISODate))
                       .arg(original, 0, 'f', 2)
                       .arg(atual, 0, 'f', 2)
                       .arg(situacao));
    }
    // Replaces the items instead of adding to them, so a test can ask for 24 and then 25 and get
    // exactly those counts.
    void itens(int n) {
        dados.itens.clear();
        for (int i = 0; i < n; ++i)
            dados.itens.push_back({QStringLiteral("000123"), QStringLiteral("ARROZ TIPO 1"), {}, 1, QStringLiteral("UN"),
                                   reais(150), reais(150)});
    }
    // The result reflects the tables and the coupon data as they stand at this call, including the
    // reprint flag, so a test sets those first. It also overwrites the saved work row.
    PaginasVenda preparar(int indice) { return vendas::prepararPaginasVenda(b.conexao, local, indice, dados); }
    // Takes the column number as the templates name it, starting at 1, so 1 reads index 0 of the
    // array.
    QString L(const PaginasVenda& p, int n) { return p.linha.LINHA[size_t(n - 1)]; }
};

// Every text a prepared document paints, one per line.
QString textos(const platform::Documento& doc) {
    // Page boundaries and drawing order are flattened into one string, which is enough for the
    // contains checks made on it.
    QStringList t;
    for (const auto& pagina : doc.paginas)
        for (const auto& op : pagina)
            if (op.tipo == platform::TipoObjeto::Texto) t << op.texto;
    return t.join(QLatin1Char('\n'));
}

// Runs the table twice, with and without instalments. An empty string in the table means the
// choice prints no pages, and the order of the names is the order of showing.
TEST_F(PaginasVendaBanco, ModelosMostradosEmOrdemPorModeloComESemParcelas) {
    using namespace vendas;
    const struct {
        int indice;
        bool reimpressao;
        const char* comContas;
        const char* semContas;
    } casos[] = {
        {RazaoContinuo, false, "f000110", "f000110"},
        {Contrato, false, "f000048 f000049", "f000050"},
        {ContratoComCapa, false, "f000048 f000049 f000081", "f000050 f000081"},
        {PedidoCarne, false, "f000110 f000049", "f000110"},
        {ContratoCarne, false, "f000048_1 f000049", "f000050"},
        {PedidoCarneBarras, false, "f000154 f000153", "f000154"},
        {RazaoLaser, false, "f000155", "f000155"},
        {RazaoContinuo, true, "f000110", "f000110"},
        {Contrato, true, "f000074 f000153", "f000050"},
        {ContratoComCapa, true, "", ""},
        {PedidoCarne, true, "f000110 f000049", "f000110"},
        {ContratoCarne, true, "", ""},
        {PedidoCarneBarras, true, "f000154 f000153", "f000154"},
        {RazaoLaser, true, "f000155", "f000155"},
        {2, false, "", ""},  // the roll and the other text models are not page prints
        {10, false, "", ""},
    };
    for (bool comContas : {true, false}) {
        // The deletion lasts for the rest of the test, which is why the pass with instalments has
        // to come first.
        if (!comContas) b.executar(QStringLiteral("delete from c000049"));
        for (const auto& c : casos) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.indice).arg(c.reimpressao).arg(comContas).toStdString());
            dados.reimpressao = c.reimpressao;
            const PaginasVenda p = preparar(c.indice);
            EXPECT_EQ(p.modelos.join(QLatin1Char(' ')), QString::fromLatin1(comContas ? c.comContas : c.semContas));
            // The quick yes or no answer must agree with the list of templates, for reprints too:
            // ContratoComCapa is a page print on the first printing but not on a reprint.
            EXPECT_EQ(vendas::ehPaginaVenda(c.indice, c.reimpressao), !p.modelos.isEmpty());
        }
    }
}

TEST_F(PaginasVendaBanco, ValoresDaLinhaDeTrabalhoPorModelo) {
    // the day and month names do not follow the process's locale
    const QLocale antes;
    // The default locale is process-wide, so it is put back at the end of the test. With English
    // set here, a weekday or month taken from it would come out as Monday or January and fail the
    // comparison.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    using namespace vendas;
    const QString lugar = QStringLiteral("CAMPINAS/SP, segunda-feira, 6 de janeiro de 2025");
    const QString extenso = QStringLiteral("TREZENTOS REAIS.");
    // Amounts are right-aligned in eight characters, which is where the extra spaces before 100,00
    // come from, and the separator also follows the last group.
    const QString crescente = QStringLiteral(
        "10/01/2025 - R$   100,00 | 10/02/2025 - R$   100,00 | 10/03/2025 - R$   100,00 | ");
    const QString decrescente = QStringLiteral(
        "10/03/2025 - R$   100,00 | 10/02/2025 - R$   100,00 | 10/01/2025 - R$   100,00 | ");
    // A marker no model would produce, so finding it in a column after preparing proves that the
    // column was left alone.
    const QString antigo = QStringLiteral("DE OUTRA IMPRESSAO");
    // LINHA1 .. LINHA8 and TEXTO_GRANDE; "=" keeps what the row held before
    const struct {
        int indice;
        bool reimpressao;
        // Positions 0 to 7 stand for LINHA1 to LINHA8 and position 8 for TEXTO_GRANDE. An empty
        // string means the model clears the column, which differs from leaving the old text there.
        std::array<QString, 9> esperado;
    } casos[] = {
        {RazaoContinuo, false, {"10,00", "20,00", "30,00", "50,00", "40,00", "=", "", "", "="}},
        {Contrato, false, {lugar, extenso, "3", "100,00", "=", "2", "=", "=", "="}},
        {ContratoComCapa, false, {lugar, extenso, "3", "100,00", "=", "2", "=", "=", "="}},
        {ContratoCarne, false, {lugar, extenso, "3", "100,00", "=", "2", "=", "=", "="}},
        {PedidoCarne, false, {"10,00", "20,00", "30,00", "40,00", "50,00", "=", "", crescente, "="}},
        {PedidoCarneBarras, false, {lugar, extenso, "3", "100,00", "=", "2", "", decrescente, "="}},
        {RazaoLaser, false,
         {lugar, extenso, "3", "100,00", "=", "1", "",
          "=", "10/01/2025 - R$   100,00 10/02/2025 - R$   100,00 10/03/2025 - R$   100,00 "}},
        {RazaoContinuo, true, {"10,00", "20,00", "30,00", "50,00", "40,00", "=", "3X SEM JUROS", crescente, "="}},
        {Contrato, true, {lugar, extenso, "3", "100,00", "=", "2", "=", "=", "="}},
        {PedidoCarne, true, {lugar, extenso, "3", "100,00", "=", "2", "=", decrescente, "="}},
        {PedidoCarneBarras, true, {lugar, extenso, "3", "100,00", "=", "2", "=", decrescente, "="}},
    };
    dados.descricaoPlano = QStringLiteral("3X SEM JUROS");
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.indice).arg(c.reimpressao).toStdString());
        // The old row is rebuilt and saved before each case. Otherwise the values written by the
        // previous model would pass for untouched ones.
        core::LinhaRelatorio velha;
        for (auto& l : velha.LINHA) l = antigo;
        velha.TEXTO_GRANDE = antigo;
        velha.VALOR[0] = reais(7);
        core::gravarLinhaRelatorio(local, velha);
        dados.reimpressao = c.reimpressao;
        const PaginasVenda p = preparar(c.indice);
        for (int n = 1; n <= 9; ++n) {
            const QString e = c.esperado[size_t(n - 1)] == QLatin1String("=") ? antigo : c.esperado[size_t(n - 1)];
            EXPECT_EQ(n <= 8 ? L(p, n) : p.linha.TEXTO_GRANDE, e) << "column " << n;
        }
        // The ninth column and the first value lie outside what these models fill, so they must
        // survive the read, change and save of the row.
        EXPECT_EQ(p.linha.LINHA[8], antigo);
        EXPECT_EQ(p.linha.VALOR[0], reais(7));
        // what the templates get is what was saved
        const core::LinhaRelatorio gravada = core::lerLinhaRelatorio(local);
        // Reads the row back through the database, so a column changed only in memory, or cut
        // short when stored, would be noticed.
        EXPECT_EQ(gravada.LINHA, p.linha.LINHA);
        EXPECT_EQ(gravada.TEXTO_GRANDE, p.linha.TEXTO_GRANDE);
        const platform::Dataset* rel = p.dados.achar(QStringLiteral("fxrelatorio"));
        // Stops the test here if the dataset is missing, since the next line dereferences the
        // pointer.
        ASSERT_NE(rel, nullptr);
        EXPECT_EQ(rel->valor(0, QStringLiteral("LINHA1")).toString(), L(p, 1));
    }
    QLocale::setDefault(antes);
}

// Leaves instalment 1 paid with nothing owed, instalment 2 at 100,00 and instalment 3 at 60,00, so
// the filter and the sort order of a model can be told apart by count and amount.
TEST_F(PaginasVendaBanco, FiltrosDasParcelasEValorDaUltima) {
    // a paid instalment and one with nothing left to pay
    b.executar(QStringLiteral("update c000049 set SITUACAO = 2, VALOR_ATUAL = 0 where CODIGO = '000123/01'"));
    b.executar(QStringLiteral("update c000049 set VALOR_ATUAL = 60 where CODIGO = '000123/03'"));
    dados.reimpressao = false;
    const PaginasVenda pedido = preparar(vendas::PedidoCarne);  // VALOR_ATUAL > 0
    EXPECT_EQ(pedido.dados.achar(QStringLiteral("fscontasreceber"))->linhas.size(), 2u);
    // March is listed at 100,00 although only 60,00 is still owed, because the list prints the
    // original amount.
    EXPECT_EQ(L(pedido, 8), QStringLiteral("10/02/2025 - R$   100,00 | 10/03/2025 - R$   100,00 | "));
    const PaginasVenda barras = preparar(vendas::PedidoCarneBarras);  // open ones, ascending
    EXPECT_EQ(L(barras, 3), QStringLiteral("2"));
    EXPECT_EQ(L(barras, 4), QStringLiteral("60,00"));  // the last in query order
    const PaginasVenda laser = preparar(vendas::RazaoLaser);  // open ones, descending
    // The same two open instalments as above, but sorted latest first, so the last one read is
    // February with 100,00 instead of March with 60,00.
    EXPECT_EQ(L(laser, 4), QStringLiteral("100,00"));
    // all, ascending; its first instalment is the first still open, not the paid one
    const PaginasVenda contrato = preparar(vendas::Contrato);
    EXPECT_EQ(L(contrato, 3), QStringLiteral("3"));
    EXPECT_EQ(L(contrato, 4), QStringLiteral("100,00"));
    // a down payment settled at the counter comes first by due date
    conta(0, QDate(2025, 1, 6), 50, 0, 2);
    EXPECT_EQ(L(preparar(vendas::Contrato), 4), QStringLiteral("100,00"));
    b.executar(QStringLiteral("delete from c000049"));
    // Without instalments the amount column gets a formatted zero, the laser list is empty, and
    // RazaoContinuo writes its cash sale texts.
    EXPECT_EQ(L(preparar(vendas::PedidoCarneBarras), 4), QStringLiteral("0,00"));
    EXPECT_EQ(preparar(vendas::RazaoLaser).linha.TEXTO_GRANDE, QString());
    const PaginasVenda razao = preparar(vendas::RazaoContinuo);
    EXPECT_EQ(L(razao, 8), QStringLiteral("A VISTA"));
    EXPECT_EQ(L(razao, 7), QStringLiteral("---"));
}

// The lists must end on a whole group, never in the middle of a date or amount. The thirteen
// instalments fall due monthly from 01/02/2025, and the first has an original amount too wide for
// the eight-character field.
TEST_F(PaginasVendaBanco, ListasParamNoUltimoGrupoInteiroQueCabe) {
    b.executar(QStringLiteral("delete from c000049"));
    for (int n = 1; n <= 13; ++n)
        conta(n, QDate(2025, 1, 1).addMonths(n), n == 1 ? 12345.67 : 100, 100, 1);
    const PaginasVenda pedido = preparar(vendas::PedidoCarne);
    // 27 characters a group: three fit in 100; the wide amount keeps every digit
    EXPECT_EQ(L(pedido, 8), QStringLiteral("01/02/2025 - R$ 12.345,67 | 01/03/2025 - R$   100,00 | "
                                           "01/04/2025 - R$   100,00 | "));
    const QString grande = preparar(vendas::RazaoLaser).linha.TEXTO_GRANDE;
    // 25 characters a group, the first 26: eleven of the thirteen fit in the 300
    EXPECT_EQ(grande.size(), 26 + 10 * 25);
    EXPECT_TRUE(grande.startsWith(QStringLiteral("01/02/2025 - R$ 12.345,67 01/03/2025")));
    EXPECT_TRUE(grande.endsWith(QStringLiteral("01/12/2025 - R$   100,00 ")));
    // The long text must come back from the database at full length.
    EXPECT_EQ(core::lerLinhaRelatorio(local).TEXTO_GRANDE, grande);
}

TEST_F(PaginasVendaBanco, ItensExtensoForaDoIntervaloEVendaSemCadastros) {
    // For RazaoLaser the sixth column steps from 1 to 2 between 24 and 25 items, while Contrato
    // puts the item count itself there.
    itens(24);
    EXPECT_EQ(L(preparar(vendas::RazaoLaser), 6), QStringLiteral("1"));
    itens(25);
    EXPECT_EQ(L(preparar(vendas::RazaoLaser), 6), QStringLiteral("2"));
    EXPECT_EQ(L(preparar(vendas::Contrato), 6), QStringLiteral("25"));
    // Both totals lie outside the range that is written out in words, and the column must then be
    // blank, not hold a partial or wrong text.
    for (double total : {0.0, 1000000.0}) {
        b.executar(QStringLiteral("update c000048 set TOTAL = %1").arg(total));
        EXPECT_EQ(L(preparar(vendas::PedidoCarneBarras), 2), QString()) << total;
    }
    // the salesman and client rows are gone: the sale still prints its own values
    b.executar(QStringLiteral("update c000048 set CODVENDEDOR = '000777', CODCLIENTE = '000888'"));
    const PaginasVenda p = preparar(vendas::PedidoCarneBarras);
    const platform::Dataset* venda = p.dados.achar(QStringLiteral("fsvenda"));
    // A missing client or salesman must not remove the sale from the result, as a join requiring
    // both would do. The size check also protects the read of row 0 below.
    ASSERT_EQ(venda->linhas.size(), 1u);
    EXPECT_EQ(venda->valor(0, QStringLiteral("CODIGO")).toString(), kVenda);
    EXPECT_EQ(L(p, 1), QStringLiteral("CAMPINAS/SP, segunda-feira, 6 de janeiro de 2025"));
}

// The second station saves its row after the pages are prepared but before they are shown, the
// moment at which a template rereading the table would pick up the wrong text.
TEST_F(PaginasVendaBanco, OutraEstacaoGravandoNoMeioNaoMudaOQueImprime) {
    const PaginasVenda p = preparar(vendas::PedidoCarneBarras);
    core::LinhaRelatorio outra;
    outra.LINHA[0] = QStringLiteral("OUTRA ESTACAO");
    db::Conexao estacao2{db::Modo::Explicito};
    estacao2.abrir(b.banco.parametros());
    core::gravarLinhaRelatorio(estacao2, outra);
    QStringList vistos;
    vendas::mostrarPaginasVenda(p, [&](const QString& modelo, const platform::Documento& doc) {
        vistos << modelo;
        const QString t = textos(doc);
        EXPECT_FALSE(t.contains(QStringLiteral("OUTRA ESTACAO"))) << modelo.toStdString();
        // The absence check alone would also pass on a blank page, so this template must show the
        // first column of the prepared row.
        if (modelo == QLatin1String("f000154")) {
            EXPECT_TRUE(t.contains(L(p, 1)));
        }
    });
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("f000154"), QStringLiteral("f000153")}));
}

// Only the first of the contract's two templates is copied, so the second is the one not found.
// The count of shown documents must stay at zero, which means that templates are resolved before
// the first one is displayed.
TEST_F(PaginasVendaBanco, ModeloAusenteDizQualArquivoENadaMostra) {
    QTemporaryDir pasta;
    QDir(pasta.path()).mkdir(QStringLiteral("rel"));
    QFile::copy(QStringLiteral("%1/rel/f000048.xml").arg(qEnvironmentVariable("OMBRISA_FONTES")),
                pasta.filePath(QStringLiteral("rel/f000048.xml")));
    platform::definirDiretorioAplicacao(pasta.path());
    // Preparing does not need the template files. The error is expected only when the pages are
    // shown.
    const PaginasVenda p = preparar(vendas::Contrato);
    int mostrados = 0;
    try {
        vendas::mostrarPaginasVenda(p, [&](const QString&, const platform::Documento&) { ++mostrados; });
        FAIL() << "no error";
    } catch (const platform::ErroRelatorio& e) {
        EXPECT_TRUE(e.texto().contains(QStringLiteral("f000049"))) << e.texto().toStdString();
    }
    EXPECT_EQ(mostrados, 0);

    // through the print choice's entry: the message, and the sale untouched
    teste::RoteiroInstalado roteiro;
    // The print entry receives only the sale connection, so the local one comes from the installed
    // module. It has to be opened and installed before the call.
    auto m = std::make_unique<core::Tfrmmodulo>();
    m->ConexaoLocal.abrir(b.banco.parametros());
    core::definirModulo(std::move(m));
    vendas::imprimirPaginaVenda(nullptr, b.conexao, vendas::Contrato, dados);
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas[0].tipo, QStringLiteral("erro"));
    // The message names the template with a backslash and the fr3 extension, although the file
    // looked for on disk is an xml in the rel folder.
    EXPECT_EQ(roteiro->chamadas[0].texto, QStringLiteral("Arquivo de relatório não encontrado: rel\\f000049.fr3"));
    EXPECT_EQ(b.real(QStringLiteral("select TOTAL from c000048")), 300.0);
}

TEST_F(PaginasVendaBanco, EntradaDaEscolhaMostraUmaVisualizacaoAposAOutra) {
    teste::RoteiroInstalado roteiro;
    auto m = std::make_unique<core::Tfrmmodulo>();
    m->ConexaoLocal.abrir(b.banco.parametros());
    core::definirModulo(std::move(m));
    QStringList titulos;
    // Previews are modal and hold up the print call until they are closed, so the test closes them
    // from a timer that fires inside their event loop. The timer must be started before the call.
    QTimer fechar;
    QObject::connect(&fechar, &QTimer::timeout, [&] {
        // There may be no modal window at a given tick, for example between two previews, and that
        // tick then does nothing.
        if (QWidget* w = QApplication::activeModalWidget()) {
            titulos << w->windowTitle();
            w->close();
        }
    });
    fechar.start(20);
    vendas::imprimirPaginaVenda(nullptr, b.conexao, vendas::ContratoComCapa, dados);
    EXPECT_EQ(titulos.size(), 3);  // contract, carnet, cover
    EXPECT_TRUE(roteiro->chamadas.empty());
    // Read through the fixture's connection, this shows that the entry also saved the work row,
    // here with the three instalments counted.
    EXPECT_EQ(core::lerLinhaRelatorio(local).LINHA[2], QStringLiteral("3"));
}

// Every template of ours, rendered to PDF over the data of a model that shows
// it: the page's text holds the row's values and the sale's.
TEST_F(PaginasVendaBanco, CadaModeloGeraPdfComOsValores) {
    QTemporaryDir pasta;
    const struct {
        int indice;
        bool reimpressao;
    } casos[] = {{vendas::ContratoComCapa, false}, {vendas::ContratoCarne, false}, {vendas::PedidoCarne, false},
                 {vendas::PedidoCarneBarras, false}, {vendas::RazaoLaser, false},  {vendas::Contrato, true}};
    // Being a set, it counts a template once even when several cases show it, as happens with
    // f000049 and f000153.
    QSet<QString> feitos;
    auto pdf = [&](const QString& modelo, const platform::Documento& doc) {
        const QString arquivo = pasta.filePath(modelo + QStringLiteral(".pdf"));
        platform::gravarPdf(doc, arquivo);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {arquivo, QStringLiteral("-")});
        p.waitForFinished(60000);
        // Collapses runs of spaces and line breaks, so a text padded for alignment, such as R$
        // 100,00, is found as R$ 100,00. Expected values holding padded amounts are simplified in
        // the same way.
        return QString::fromUtf8(p.readAllStandardOutput()).simplified();
    };
    for (const auto& c : casos) {
        dados.reimpressao = c.reimpressao;
        const PaginasVenda p = preparar(c.indice);
        vendas::mostrarPaginasVenda(p, [&](const QString& modelo, const platform::Documento& doc) {
            SCOPED_TRACE(modelo.toStdString());
            feitos << modelo;
            const QString t = pdf(modelo, doc);
            EXPECT_TRUE(t.contains(QStringLiteral("000123"))) << t.toStdString();
            QStringList valores;
            // The prefix covers f000048, f000048_1 and f000049. The last is the carnet, which is
            // checked by due date and client instead of the contract's place, total in words and
            // instalment amount.
            if (modelo.startsWith(QLatin1String("f00004")) || modelo == QLatin1String("f000074"))
                valores = modelo == QLatin1String("f000049") ? QStringList{QStringLiteral("10/02/2025"),
                                                                             QStringLiteral("JOAO CLIENTE")}
                                                               : QStringList{L(p, 1), L(p, 2), L(p, 4)};
            else if (modelo == QLatin1String("f000153"))
                valores = {QStringLiteral("000123/03"), QStringLiteral("10/03/2025")};
            else if (modelo == QLatin1String("f000081"))
                valores = {QStringLiteral("3 parcela(s)"), QStringLiteral("JOAO CLIENTE")};
            else if (modelo == QLatin1String("f000110"))
                valores = {QStringLiteral("Cartão crédito"), QStringLiteral("40,00"), L(p, 8).simplified()};
            else if (modelo == QLatin1String("f000154"))
                valores = {L(p, 1), L(p, 2), L(p, 8).simplified()};
            else if (modelo == QLatin1String("f000155"))
                valores = {L(p, 1), L(p, 2), QStringLiteral("10/03/2025 - R$ 100,00")};
            for (const QString& v : valores) EXPECT_TRUE(t.contains(v)) << v.toStdString() << " in " << t.toStdString();
        });
    }
    // the contract set's guide for a sale without instalments
    b.executar(QStringLiteral("delete from c000049"));
    // The last case of the loop left the flag set to reprint.
    dados.reimpressao = false;
    vendas::mostrarPaginasVenda(preparar(vendas::Contrato), [&](const QString& modelo, const platform::Documento& doc) {
        feitos << modelo;
        EXPECT_TRUE(pdf(modelo, doc).contains(QStringLiteral("os 2 item(ns)")));
    });
    // Nine templates come from the loop and the tenth, f000050, from the sale without instalments.
    // A new template needs a case here and a higher count.
    EXPECT_EQ(feitos.size(), 10);
}

TEST_F(PaginasVendaBanco, CarneComCodigoDeBarrasDaParcelaEmCode128) {
    const PaginasVenda p = preparar(vendas::PedidoCarneBarras);
    std::vector<platform::Barras> barras;
    vendas::mostrarPaginasVenda(p, [&](const QString& modelo, const platform::Documento& doc) {
        // The order form shown before the carnet is skipped, so the count below concerns the
        // instalment slips alone.
        if (modelo != QLatin1String("f000153")) return;
        for (const auto& pagina : doc.paginas)
            for (const auto& op : pagina)
                if (op.tipo == platform::TipoObjeto::CodigoBarras) barras.push_back(op.barras);
    });
    ASSERT_EQ(barras.size(), 3u);
    for (int n = 1; n <= 3; ++n) {
        // Compares bar shapes with those generated for the expected code, so a wrong symbology, a
        // wrong instalment or slips out of order would all fail. For n = 2 the code is 000123/02.
        const auto esperado = platform::gerarBarras(platform::Simbologia::Code128, QStringLiteral("000123/0%1").arg(n));
        EXPECT_EQ(barras[size_t(n - 1)].retangulos, esperado.retangulos) << n;
    }
}

}  // namespace
