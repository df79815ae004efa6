/*
 * Covers the label screen, its queue of labels and the printing in its various layouts. Lines
 * typed or picked in the grid are stored in CL00005 through ConexaoLocal, while products, prices
 * and invoices come from the main connections. Printing reads the stored queue and either sends
 * printer commands to the chosen port or builds a document from a template. The first fixture
 * drives the screen, with a file as the printer port and timers answering modal pickers. The
 * second one captures the documents before they reach a printer, and its tests render them to
 * images and read the bar codes back.
 */
#include "produtos_troca/ui/etiquetador.h"

#include "core/erro.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "platform/caminhos.h"
#include "produtos_troca/ui/etiqueta_grade.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace produtos_troca;

// The three module connections open the same test database, so rows added through one can be used
// by the others once committed. The module must be installed before sql() is called, because sql()
// takes its connection from there.
class Etiquetador : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;
    QTemporaryDir pasta;

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        // The application folder becomes the temporary one. The derived fixture puts its templates
        // in rel under it.
        platform::definirDiretorioAplicacao(pasta.path());
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->ConexaoLocal.abrir(banco.parametros());
        // The sale printer port is a plain file path, so printed bytes can be read back, and a
        // missing file shows that nothing went there.
        m->vporta_impressora = pasta.filePath(QStringLiteral("porta.prn"));
        core::definirModulo(std::move(m));
        sql("insert into c000009 (CODIGO, NOME) values ('000001', 'FORNECEDOR UM')");
        sql("insert into c000025 (CODIGO, PRODUTO, PRECOVENDA, CODBARRA, USA_GRADE, CODFORNECEDOR) values "
            "('000012', 'CANETA AZUL', 2.5, '7890000000017', 0, '000001')");
        sql("insert into c000025 (CODIGO, PRODUTO, PRECOVENDA, CODBARRA, USA_GRADE, CODFORNECEDOR) values "
            "('000056', 'TENIS X', 150, '7890000000024', 1, '000001')");
        // The sizes have their own bar codes and prices: the value in DIFERENCA is used as the
        // full price of the label, 89.90 or 99.90, and is not added to the product's 150.
        sql("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, CODBARRA, DIFERENCA) values "
            "('000001', '000056', '41', '7891111111103', 89.90)");
        sql("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, CODBARRA, DIFERENCA) values "
            "('000002', '000056', '42', '7891111111110', 99.90)");
    }
    // The output handler goes first: the one set by the derived fixture captures this and must not
    // outlive the test.
    void TearDown() override {
        platform::definirSaida({});
        core::definirModulo(nullptr);
    }
    static void sql(const char* t) {
        db::Conexao& c = core::frmmodulo().econexao2;
        db::Consulta(c, QString::fromUtf8(t)).executar();
    }
    // Another workstation's view: only committed rows.
    qint64 contar(const QString& consulta) {
        // A new connection for each call also means a new transaction, so the count includes what
        // was committed since the previous call. The query must give at least one row with the
        // number in its first column.
        db::Conexao outra{db::Modo::Explicito};
        outra.abrir(banco.parametros());
        db::Consulta q(outra, consulta);
        q.proxima();
        return q.valor(0).toLongLong();
    }
    // Answers the next modal picker with a key once it shows.
    static void responderPicker(Qt::Key tecla, int linha = -1) {
        QTimer::singleShot(0, [tecla, linha] {
            QWidget* w = QApplication::activeModalWidget();
            // No dialog is up yet, so the timer is armed again for a later turn of the event loop.
            if (!w) {
                responderPicker(tecla, linha);
                return;
            }
            if (linha >= 0)
                if (auto* g = w->findChild<QTableWidget*>())
                    g->setCurrentCell(linha, 0);
            QWidget* alvo = w->focusWidget() ? w->focusWidget() : w;
            // A key that accepts must reach the grid even if another field has the focus; Escape
            // goes to the focused widget, or to the dialog itself when none has it.
            if (tecla != Qt::Key_Escape)
                if (auto* g = w->findChild<QTableWidget*>())
                    alvo = g;
            QTest::keyClick(alvo, tecla);
        });
    }
    // Setting the item's text triggers the same change handling as an edit in the cell. The row
    // must exist; the screen keeps one blank row after the filled ones, which is why tests can
    // type into rows 0, 1 and 2 in turn.
    void digitar(Tfrmetiquetador& t, int linha, int coluna, const QString& texto) {
        t.wwDBGrid1->item(linha, coluna)->setText(texto);
    }
};

TEST_F(Etiquetador, AbreComFilaVaziaFormato2EPortaDaVenda) {
    // A row left over from an earlier use must be gone once the screen opens, both in the grid and
    // in the table.
    sql("insert into CL00005 (CODPRODUTO, QTDE) values ('000099', 3)");
    Tfrmetiquetador t;
    ASSERT_TRUE(t.FormShow());
    EXPECT_EQ(t.wwDBGrid1->rowCount(), 1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from CL00005")), 0);
    // The list positions start at 0, so format 2 is position 1; the tests below choose format 7
    // with position 6.
    EXPECT_EQ(t.ComboBox1->currentText(), QStringLiteral("2 - Bobina | 3,6 cm x 2,1 cm | 03 Fileiras"));
    EXPECT_EQ(t.combo_impressora->currentIndex(), -1);
    EXPECT_EQ(t.cbPorta->currentIndex(), 8);
    EXPECT_EQ(t.cbPorta->currentText(), core::frmmodulo().vporta_impressora);
    EXPECT_EQ(t.cbModelo->currentText(), QStringLiteral("etqEpl2"));
    EXPECT_FALSE(t.eAvanco->isEnabled());
    // The advance field follows the printer model: it is off for etqEpl2 and on for the second
    // entry.
    t.cbModelo->setCurrentIndex(1);
    EXPECT_TRUE(t.eAvanco->isEnabled());
}

TEST_F(Etiquetador, NomeDigitadoAbreListaDeProdutosEEscolhaPreencheALinha) {
    sql("insert into c000025 (CODIGO, PRODUTO, PRECOVENDA, CODBARRA, USA_GRADE) values "
        "('000013', 'CANETA PRETA', 3, '7890000000031', 0)");
    Tfrmetiquetador t;
    ASSERT_TRUE(t.FormShow());
    t.show();
    t.wwDBGrid1->setCurrentCell(0, 2);
    t.wwDBGrid1->editItem(t.wwDBGrid1->item(0, 2));
    // The editor exists only while the cell is being edited and is found by its object name.
    auto* editor = t.wwDBGrid1->findChild<QLineEdit*>(QStringLiteral("COMBOPRODUTO"));
    ASSERT_NE(editor, nullptr);
    // lower case still lists, in name order; a text no name begins with lists nothing
    QTest::keyClicks(editor, QStringLiteral("xyz"));
    EXPECT_FALSE(editor->completer()->popup()->isVisible());
    editor->clear();
    QTest::keyClicks(editor, QStringLiteral("can"));
    QAbstractItemView* lista = editor->completer()->popup();
    ASSERT_TRUE(lista->isVisible());
    // Both products that begin with CANETA are listed, in rows of several columns with the name in
    // column 1.
    ASSERT_EQ(lista->model()->rowCount(), 2);
    EXPECT_EQ(lista->model()->index(1, 1).data().toString(), QStringLiteral("CANETA PRETA"));
    // The list opens with nothing selected: the first Down goes to CANETA AZUL, the second to
    // CANETA PRETA.
    QTest::keyClick(lista, Qt::Key_Down);
    QTest::keyClick(lista, Qt::Key_Down);
    QTest::keyClick(lista, Qt::Key_Return);
    // The choice is handled through the event loop, so the check is repeated until the row turns
    // up or the time runs out.
    QTRY_COMPARE(t.fila().size(), 1);
    EXPECT_EQ(t.fila()[0].PRODUTO, QStringLiteral("CANETA PRETA"));
    EXPECT_EQ(t.fila()[0].CODPRODUTO, QStringLiteral("000013"));
    EXPECT_EQ(t.fila()[0].CODBARRA, QStringLiteral("7890000000031"));
    EXPECT_EQ(t.fila()[0].VALOR, core::Moeda::deDouble(3));
    EXPECT_EQ(t.wwDBGrid1->item(0, 2)->text(), QStringLiteral("CANETA PRETA"));
}

TEST_F(Etiquetador, BaseDeRelatorioForaDeAlcanceAvisaAoAbrir) {
    // Closing this one connection puts the queue out of reach while the product data stays
    // available. FormShow must report it with one message and return false.
    core::frmmodulo().ConexaoLocal.fechar();
    Tfrmetiquetador t;
    EXPECT_FALSE(t.FormShow());
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_TRUE(dialogos->chamadas[0].texto.startsWith(QStringLiteral("Não foi possível abrir a fila de etiquetas")));
}

TEST_F(Etiquetador, CodigoComGradeEscolheTamanhoEExcluirConfirmaSoABaseDeRelatorio) {
    Tfrmetiquetador t;
    ASSERT_TRUE(t.FormShow());
    t.show();
    // Row 1 of the size picker is size 42. The answer has to be armed before the code is typed,
    // since typing it opens the picker.
    responderPicker(Qt::Key_Return, 1);
    // The short code 56 finds 000056. The size then supplies the bar code and the price and is
    // appended to the name.
    digitar(t, 0, 0, QStringLiteral("56"));
    ASSERT_EQ(t.fila().size(), 1);
    EXPECT_EQ(t.fila()[0].PRODUTO, QStringLiteral("TENIS X 42"));
    EXPECT_EQ(t.fila()[0].TAMANHO, QStringLiteral("42"));
    EXPECT_EQ(t.fila()[0].CODBARRA, QStringLiteral("7891111111110"));
    EXPECT_EQ(t.fila()[0].VALOR, core::Moeda::deDouble(99.90));
    EXPECT_EQ(core::frmmodulo().vretorno1, QStringLiteral("42"));
    // Leaving the picker with Escape still adds the line, now with the product's own name, bar
    // code and price.
    responderPicker(Qt::Key_Escape);
    digitar(t, 1, 0, QStringLiteral("56"));
    ASSERT_EQ(t.fila().size(), 2);
    EXPECT_EQ(t.fila()[1].PRODUTO, QStringLiteral("TENIS X"));
    EXPECT_EQ(t.fila()[1].CODBARRA, QStringLiteral("7890000000024"));
    EXPECT_EQ(t.fila()[1].VALOR, core::Moeda::deDouble(150));
    // Product 000012 has no sizes, so no picker opens and no answer is armed.
    digitar(t, 2, 0, QStringLiteral("12"));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from CL00005")), 3);

    // pending work of the main connection stays pending when a queue row goes
    db::Consulta(core::frmmodulo().Conexao,
                 QStringLiteral("insert into c000019 (CODIGO, NOME) values ('000009', 'PENDENTE')"))
        .executar();
    t.wwDBGrid1->setCurrentCell(0, 0);
    t.bexcluirClick();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from CL00005")), 2);
    // The other connection must not see this row: if it did, deleting the queue line would have
    // committed the main connection as well.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000019 where CODIGO = '000009'")), 0);
    // The pending insert is rolled back, so the test leaves nothing open on the main connection.
    core::frmmodulo().Conexao.desfazer();
}

TEST_F(Etiquetador, NotaSemItensAvisaEDeixaAFilaVazia) {
    sql("insert into c000087 (CODIGO, NUMERO, CODFORNECEDOR, DATA_LANCAMENTO) values ('000001', '000321', "
        "'000001', current_date)");
    Tfrmetiquetador t;
    ASSERT_TRUE(t.FormShow());
    t.show();
    // A line is put in the queue first, to show that choosing an invoice clears the queue even
    // when the invoice brings no items.
    digitar(t, 0, 0, QStringLiteral("12"));
    responderPicker(Qt::Key_Return);
    t.BitBtn2Click();
    EXPECT_TRUE(t.fila().isEmpty());
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].tipo, QStringLiteral("aviso"));
    EXPECT_EQ(dialogos->chamadas[0].titulo, QStringLiteral("Atenção!"));
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Item(s) da Nota Fiscal Não Encontrado, Verifique!"));
}

TEST_F(Etiquetador, NotasDoMesPorNumeroCompletadoComZeros) {
    sql("insert into c000087 (CODIGO, NUMERO, CODFORNECEDOR, DATA_LANCAMENTO) values ('000001', '000123', "
        "'000001', current_date)");
    sql("insert into c000087 (CODIGO, NUMERO, CODFORNECEDOR, DATA_LANCAMENTO) values ('000002', '000124', "
        "'000001', current_date)");
    Tfrmxloc_produto_entrada picker;
    // The picker proposes the first to the last day of the current month and lists that period as
    // soon as it is built. Both invoices are dated today and fall within it.
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(picker.edata_inicio->date(), QDate(hoje.year(), hoje.month(), 1));
    EXPECT_EQ(picker.edata_final->date(), QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    EXPECT_EQ(picker.GRID->rowCount(), 2);
    picker.ENUMERO->setText(QStringLiteral("123"));
    // Leaving the field pads 123 to 000123, filters the list by that number and empties the field
    // again.
    picker.ENUMEROExit();
    ASSERT_EQ(picker.GRID->rowCount(), 1);
    EXPECT_EQ(picker.GRID->item(0, 1)->text(), QStringLiteral("000123"));
    EXPECT_EQ(picker.GRID->item(0, 5)->text(), QStringLiteral("FORNECEDOR UM"));
    EXPECT_TRUE(picker.ENUMERO->text().isEmpty());
    picker.ENUMEROExit();  // an empty number lists the whole period
    EXPECT_EQ(picker.GRID->rowCount(), 2);
}

TEST_F(Etiquetador, RemarcadosSubstituemAFila) {
    // The product is repriced with today's date, so the period proposed by the panel must include
    // it.
    sql("update c000025 set PRECOVENDA_NOVO = 3, DATA_REMARCACAO_VENDA = current_date where CODIGO = '000012'");
    Tfrmetiquetador t;
    ASSERT_TRUE(t.FormShow());
    t.show();
    responderPicker(Qt::Key_Escape);
    // This line must vanish: the repriced products replace the queue and are not added to it.
    digitar(t, 0, 0, QStringLiteral("56"));
    // The button just opens the period panel; the search runs in bokClick, which also hides the
    // panel.
    t.BitBtn3Click();
    EXPECT_TRUE(t.pperiodo->isVisible());
    t.bokClick();
    EXPECT_FALSE(t.pperiodo->isVisible());
    ASSERT_EQ(t.fila().size(), 1);
    EXPECT_EQ(t.fila()[0].CODPRODUTO, QStringLiteral("000012"));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from CL00005")), 1);
}

TEST_F(Etiquetador, Formato7MostraATaxaDasConfiguracoesEImprimeNaPorta) {
    sql("update c000001 set DESCONTO_PRODUTO = 10");
    Tfrmetiquetador t;
    ASSERT_TRUE(t.FormShow());
    t.show();
    digitar(t, 0, 0, QStringLiteral("12"));
    t.ComboBox1->setCurrentIndex(6);
    EXPECT_TRUE(t.pdesconto->isVisible());
    // The rate is read from the settings row in c000001, where it was set to 10 above.
    EXPECT_DOUBLE_EQ(t.edesconto->value(), 10);
    t.BitBtn8Click();
    EXPECT_TRUE(dialogos->chamadas.empty());
    QFile porta(core::frmmodulo().vporta_impressora);
    ASSERT_TRUE(porta.open(QIODevice::ReadOnly));
    EXPECT_TRUE(porta.readAll().contains("121100000100026Taxa de Juros 3,70% a.m.\r\n"));
    t.ComboBox1->setCurrentIndex(1);
    EXPECT_FALSE(t.pdesconto->isVisible());
}

// The labels go to the port chosen in "Porta:" (the sale printer port unless
// changed), for every print while the screen is open.
TEST_F(Etiquetador, EtiquetasSaemNaPortaEscolhida) {
    Tfrmetiquetador t;
    ASSERT_TRUE(t.FormShow());
    t.show();
    digitar(t, 0, 0, QStringLiteral("12"));
    const QString etiquetas = pasta.filePath(QStringLiteral("etiquetas.prn"));
    // The port box is editable, so a path that is not in its list can be given.
    t.cbPorta->setEditText(etiquetas);
    for (int posicao : {1, 3}) {  // layout 2 (PPLA, three across), layout 4 (ESC/P)
        // The file is removed before each print, or the second layout could pass on the output of
        // the first.
        QFile::remove(etiquetas);
        t.ComboBox1->setCurrentIndex(posicao);
        t.BitBtn8Click();
        EXPECT_TRUE(dialogos->chamadas.empty()) << posicao;
        QFile f(etiquetas);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << posicao;
        EXPECT_TRUE(f.readAll().contains("CANETA AZUL")) << posicao;
    }
    // Neither print may touch the sale printer port, which remains the default.
    EXPECT_FALSE(QFile::exists(core::frmmodulo().vporta_impressora));

    // the placeholder is no port
    t.cbPorta->setCurrentIndex(t.cbPorta->findText(QStringLiteral("Digite a porta")));
    // The print is refused with a message and does not fall back to the sale printer port.
    t.BitBtn8Click();
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Informe a porta da impressora de etiquetas em \"Porta:\"."));
    EXPECT_FALSE(QFile::exists(core::frmmodulo().vporta_impressora));
}

// One captured print job: the document and the options it was sent with, both kept as copies
// because the handler receives them by reference.
struct Impresso {
    platform::Documento doc;
    platform::OpcoesSaida opcoes;
};

// Replaces the printer with a handler that stores the jobs in order, so copies, preview and page
// contents can be checked without a device.
class EtiquetasRelatorio : public Etiquetador {
protected:
    std::vector<Impresso> impressos;
    void SetUp() override {
        // The base comes first: it sets up the module and the application folder that the printing
        // needs.
        Etiquetador::SetUp();
        platform::definirSaida([this](const platform::Documento& d, const platform::OpcoesSaida& o) {
            impressos.push_back({d, o});
        });
    }
    // OMBRISA_FONTES must point to the source tree that holds the rel folder. QFile::copy does not
    // overwrite, so a template can be copied once per test. A failed assertion here leaves this
    // helper and marks the test as failed, but the calling test goes on.
    void copiarModelo(const QString& nome) {
        QDir(pasta.path()).mkpath(QStringLiteral("rel"));
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("OMBRISA_FONTES") + QStringLiteral("/rel/") + nome,
                                pasta.filePath(QStringLiteral("rel/") + nome)));
    }
    // Joins the texts of the whole document. The bar after each one stops a search from matching
    // across two neighbouring texts.
    QString texto(const platform::Documento& d) {
        QString t;
        for (const auto& pagina : d.paginas)
            for (const auto& op : pagina)
                t += op.texto + QLatin1Char('|');
        return t;
    }
};

TEST_F(EtiquetasRelatorio, GondolaUmTrabalhoPorLinhaComSuasCopias) {
    copiarModelo(QStringLiteral("ETQ_001.xml"));
    QList<LinhaEtiqueta> fila;
    // Three lines of the same product must not be merged: they differ in quantity alone, and each
    // one becomes a job with its own number of copies.
    for (int q : {2, 1, 5}) {
        LinhaEtiqueta l;
        // The lookup fills the line from the bar code, so the quantity is set after it.
        entradaPorCodigo(core::frmmodulo().Conexao, QStringLiteral("7890000000017"), l);
        l.QTDE = q;
        fila << l;
    }
    gravarFila(core::frmmodulo().ConexaoLocal, fila);
    PedidoEtiquetas p;
    p.layout = 16;
    imprimirEtiquetas(core::frmmodulo().Conexao, core::frmmodulo().ConexaoLocal, p);
    ASSERT_EQ(impressos.size(), 3u);
    EXPECT_EQ(impressos[0].opcoes.copias, 2);
    EXPECT_EQ(impressos[1].opcoes.copias, 1);
    EXPECT_EQ(impressos[2].opcoes.copias, 5);
    // The job goes to the printer without a preview, unlike layout 20 in the next test.
    EXPECT_FALSE(impressos[0].opcoes.visualizar);
    EXPECT_TRUE(texto(impressos[0].doc).contains(QStringLiteral("CANETA AZUL")));
}

TEST_F(EtiquetasRelatorio, ModeloAusenteImprimeOLayoutEmbutidoENaoOAnterior) {
    // Just the template for layout 20 is copied. Layout 21, printed next, finds none and must not
    // reuse the one loaded before.
    copiarModelo(QStringLiteral("ETQ_FLOW.xml"));
    LinhaEtiqueta l;
    entradaPorCodigo(core::frmmodulo().Conexao, QStringLiteral("7890000000017"), l);
    gravarFila(core::frmmodulo().ConexaoLocal, {l});
    PedidoEtiquetas p;
    p.layout = 20;
    imprimirEtiquetas(core::frmmodulo().Conexao, core::frmmodulo().ConexaoLocal, p);
    p.layout = 21;
    imprimirEtiquetas(core::frmmodulo().Conexao, core::frmmodulo().ConexaoLocal, p);
    ASSERT_EQ(impressos.size(), 2u);
    EXPECT_TRUE(impressos[0].opcoes.visualizar);
    // The built-in layout prints COD before the product code and the templates do not, so this
    // text shows which of the two was used.
    EXPECT_FALSE(texto(impressos[0].doc).contains(QStringLiteral("COD 000012")));
    EXPECT_EQ(impressos[1].doc.pagina, QSizeF(90, 15));
    EXPECT_EQ(texto(impressos[1].doc).count(QStringLiteral("COD 000012")), 3);
}

TEST_F(EtiquetasRelatorio, ModelosDoProgramaGeramPdfComEan13Legivel) {
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        GTEST_SKIP() << "zbarimg";
    LinhaEtiqueta l;
    entradaPorCodigo(core::frmmodulo().Conexao, QStringLiteral("7890000000017"), l);
    l.QTDE = 1;
    gravarFila(core::frmmodulo().ConexaoLocal, {l});
    for (int layout : {3, 16, 20, 21, 22, 23, 24, 25}) {
        // Drops the first four characters of the model path and swaps .fr3 for .xml, which leaves
        // a plain name such as ETQ_001.xml for copiarModelo.
        const QString arquivo = modeloDoLayout(layout).mid(4).replace(QStringLiteral(".fr3"), QStringLiteral(".xml"));
        copiarModelo(arquivo);
        impressos.clear();
        PedidoEtiquetas p;
        p.layout = layout;
        imprimirEtiquetas(core::frmmodulo().Conexao, core::frmmodulo().ConexaoLocal, p);
        ASSERT_EQ(impressos.size(), 1u) << layout;
        // its own template, not the built-in one
        EXPECT_FALSE(texto(impressos[0].doc).contains(QStringLiteral("COD 000012"))) << layout;
        const QString pdf = pasta.filePath(QStringLiteral("l%1.pdf").arg(layout));
        platform::gravarPdf(impressos[0].doc, pdf);
        const QString png = pasta.filePath(QStringLiteral("l%1").arg(layout));
        // Renders page 1 alone at 600 dpi, fine enough for the reader to tell the bars apart.
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("600"),
                                                        QStringLiteral("-png"), QStringLiteral("-f"),
                                                        QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                                        pdf, png});
        // pdftoppm adds a dash and the page number to the name it is given, hence the pattern.
        const QStringList pngs = QDir(pasta.path()).entryList({QStringLiteral("l%1-*.png").arg(layout)});
        ASSERT_EQ(pngs.size(), 1) << layout;
        QProcess z;
        z.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), pasta.filePath(pngs[0])});
        ASSERT_TRUE(z.waitForFinished(60000));
        EXPECT_TRUE(QString::fromUtf8(z.readAllStandardOutput()).contains(QStringLiteral("EAN-13:7890000000017")))
            << layout;
    }
}

// Every label of a queue carries its product's code: EAN-13 and EAN-8 where
// the check digit is right, Code 128 for a wrong check digit, 12 digits or
// letters; each template layout's PDF reads back to exactly those codes.
TEST_F(EtiquetasRelatorio, CadaEtiquetaLegivelComOCodigoDoSeuProduto) {
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        GTEST_SKIP() << "zbarimg";
    // For 789000000001 the EAN-13 sum is 7 + 3*8 + 9 + 3*1 = 43, so the check digit is 7 and the
    // code ending in 8 is wrong. For 9638507 the EAN-8 sum is 86, which gives 4 and makes 96385075
    // wrong.
    const QStringList codigos = {QStringLiteral("7890000000017"), QStringLiteral("7890000000018"),
                                 QStringLiteral("789000000001"), QStringLiteral("96385074"),
                                 QStringLiteral("96385075"), QStringLiteral("AB-123")};
    QList<LinhaEtiqueta> fila;
    for (int i = 0; i < codigos.size(); ++i) {
        LinhaEtiqueta l;
        l.CODPRODUTO = QStringLiteral("00010%1").arg(i);
        l.PRODUTO = QStringLiteral("PRODUTO %1").arg(i);
        l.CODBARRA = codigos[i];
        l.QTDE = 1;
        l.VALOR = core::Moeda::deDouble(1.5);
        fila << l;
    }
    gravarFila(core::frmmodulo().ConexaoLocal, fila);
    for (int layout : {3, 16, 20, 21, 22, 23, 24, 25}) {
        copiarModelo(modeloDoLayout(layout).mid(4).replace(QStringLiteral(".fr3"), QStringLiteral(".xml")));
        impressos.clear();
        PedidoEtiquetas p;
        p.layout = layout;
        imprimirEtiquetas(core::frmmodulo().Conexao, core::frmmodulo().ConexaoLocal, p);
        ASSERT_FALSE(impressos.empty()) << layout;
        QStringList pngs;
        // A layout may split the queue into several jobs, as layout 16 does with one per line, so
        // the images of all jobs are gathered before reading.
        for (std::size_t d = 0; d < impressos.size(); ++d) {
            const QString base = pasta.filePath(QStringLiteral("c%1_%2").arg(layout).arg(d));
            platform::gravarPdf(impressos[d].doc, base + QStringLiteral(".pdf"));
            // No page range is given here, unlike the test above, because the six labels may take
            // more than one page.
            QProcess::execute(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-png"),
                               base + QStringLiteral(".pdf"), base});
            for (const QString& png :
                 QDir(pasta.path()).entryList({QStringLiteral("c%1_%2-*.png").arg(layout).arg(d)}))
                pngs << pasta.filePath(png);
        }
        QProcess z;
        z.start(QStringLiteral("zbarimg"), QStringList{QStringLiteral("-q")} + pngs);
        ASSERT_TRUE(z.waitForFinished(120000));
        // A set ignores the order of the labels and repeated readings. The comparison still fails
        // on a missing code, an unexpected one or a code in the wrong symbol.
        QSet<QString> lidos;
        for (const QString& linha : QString::fromUtf8(z.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
            lidos.insert(linha.trimmed());
        const QSet<QString> esperados = {QStringLiteral("EAN-13:7890000000017"), QStringLiteral("CODE-128:7890000000018"),
                                         QStringLiteral("CODE-128:789000000001"), QStringLiteral("EAN-8:96385074"),
                                         QStringLiteral("CODE-128:96385075"), QStringLiteral("CODE-128:AB-123")};
        EXPECT_EQ(lidos, esperados) << layout << ": " << QStringList(lidos.values()).join(u' ').toStdString();
    }
}

// A code no symbol takes stops the print naming the product; nothing is shown.
TEST_F(EtiquetasRelatorio, CodigoSemSimboloRecusaAEtiquetaComONomeDoProduto) {
    copiarModelo(QStringLiteral("ETQ_002.xml"));
    LinhaEtiqueta l;
    l.CODPRODUTO = QStringLiteral("000077");
    l.PRODUTO = QStringLiteral("CAFE");
    // The accented letter is within Latin-1, so it is the euro sign alone that rules out Code 128,
    // the symbol used for codes with letters.
    l.CODBARRA = QStringLiteral("CAF\u00c9\u20ac1");  // the euro sign is no Latin-1 character
    l.QTDE = 1;
    gravarFila(core::frmmodulo().ConexaoLocal, {l});
    PedidoEtiquetas p;
    p.layout = 21;
    // The exception is caught by hand because its text is checked too; reaching FAIL means the
    // label was printed.
    try {
        imprimirEtiquetas(core::frmmodulo().Conexao, core::frmmodulo().ConexaoLocal, p);
        FAIL() << "printed";
    } catch (const core::Erro& e) {
        EXPECT_TRUE(e.texto().startsWith(QStringLiteral("O código de barras \"CAF\u00c9\u20ac1\" do produto 000077 - CAFE "
                                                        "não pode ser impresso na etiqueta.")))
            << e.texto().toStdString();
    }
    // The refusal must come before output starts, so no job has reached the handler.
    EXPECT_TRUE(impressos.empty());
}

}  // namespace
