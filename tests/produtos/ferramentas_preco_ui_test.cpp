/*
 * Drives the price tool windows as a user would, setting text, clicking buttons and pressing keys,
 * then checks labels, grids and colours. The fixture builds the core module first, with its three
 * connections open on one test database, and the windows work on connections taken from it.
 * Messages are recorded by the installed script in roteiro->chamadas, where the tests read their
 * text and kind, mostly from the last entry. The final test works on the shared multi-store state
 * instead of product rows.
 */
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/multiloja.h"
#include "core/ui/multiloja_selecao.h"
#include "platform/caminhos.h"
#include "produtos/ui/mensagem_inventario.h"
#include "produtos/ui/produto_atualizapreco.h"
#include "produtos/ui/produto_consultapreco.h"
#include "produtos/ui/produto_consultaserial.h"
#include "produtos/ui/produto_farma_preco.h"
#include "produtos/ui/produto_validade.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

class TelasFerramentasPreco : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    teste::BancoTeste banco;
    teste::RoteiroInstalado roteiro;

    void SetUp() override {
        // The texts expected below, such as "850,00" and "-2,000", use a decimal comma, so the
        // formats are set before a window exists.
        core::ajustarFormatosProcesso(core::formatosProcesso());
        platform::definirDiretorioAplicacao(pasta.path());
        // Puts the C: root inside the temporary folder. The tests place nothing there, so
        // "C:\\nada.jpg" and the pharmacy table are reliably missing.
        platform::definirRaizC(pasta.filePath(QStringLiteral("C")));
        // The connections are opened before the module is handed over, since c() and the windows
        // reach them through frmmodulo().
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->ConexaoLocal.abrir(banco.parametros());
        core::definirModulo(std::move(m));
    }
    // Runs before the fixture's members are destroyed, so the module is dropped while the test
    // database still exists.
    void TearDown() override { core::definirModulo(nullptr); }
    db::Conexao& c() { return core::frmmodulo().Conexao; }
    void sql(const QString& texto) {
        c().executar(texto);
        c().confirmar();
    }
};

TEST_F(TelasFerramentasPreco, AtualizacaoDePrecosPorFaixaDeCodigos) {
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, PRECOCUSTO, PRECOVENDA) values ('000010', 'A', 10, 1)"));
    produtos::Tfrmproduto_atualizapreco w(c());
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("PRODUTOS | Atualização de Preços"));
    EXPECT_EQ(w.eprod1->text(), QStringLiteral("000000"));
    // Confirming the untouched window must give the percentage error and nothing else. The size is
    // asserted first, as index 0 is read next.
    w.bconfirmar->click();
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas[0].texto, QStringLiteral("Favor informar o percentual!"));
    EXPECT_EQ(roteiro->chamadas[0].tipo, QStringLiteral("erro"));
    w.eprod2->setText(QStringLiteral("000010"));
    // The percentage is read together with its "%" sign. The start is left at "000000", so the
    // range takes in 000010, and 10 + 50 % gives 15.
    w.eperc->setText(QStringLiteral("50,000%"));
    w.bconfirmar->click();
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Processamento Concluído!"));
    db::Consulta q(c(), QStringLiteral("select PRECOVENDA from c000025 where CODIGO = '000010'"));
    ASSERT_TRUE(q.proxima());
    EXPECT_DOUBLE_EQ(q.real(QStringLiteral("PRECOVENDA")), 15);
    // The button's id is also the index of the page it opens. With nothing chosen there, the
    // selection is empty, which is shown as a warning and not as an error.
    w.selecao->button(2)->click();
    EXPECT_EQ(w.paginas->currentIndex(), 2);
    w.bconfirmar->click();
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Nenhum produto encontrado!"));
    EXPECT_EQ(roteiro->chamadas.back().tipo, QStringLiteral("aviso"));
    w.bcancelar->click();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(TelasFerramentasPreco, ConsultaDePrecoPintaOEstoqueEFotoInvalida) {
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, PRECOVENDA, FOTO) values ('000001', 'NEGATIVO', 3, 'C:\\nada.jpg')"));
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, PRECOVENDA) values ('000002', 'POSITIVO', 4)"));
    // Sets the balance in c000100, the stock the window shows, on either side of zero to get both
    // colours.
    sql(QStringLiteral("update c000100 set ESTOQUE_ATUAL = -2 where CODPRODUTO = '000001'"));
    sql(QStringLiteral("update c000100 set ESTOQUE_ATUAL = 0.5 where CODPRODUTO = '000002'"));
    produtos::Tfrmproduto_consultapreco w(c());
    w.show();
    EXPECT_EQ(w.grade->rowCount(), 0);
    w.eloc->setText(QStringLiteral("*"));
    QTest::keyClick(w.eloc, Qt::Key_Return);
    ASSERT_EQ(w.grade->rowCount(), 2);
    // The search selects the first row by itself, "NEGATIVO" by name order, so its stock is shown
    // without a click.
    EXPECT_EQ(w.lestoque->text(), QStringLiteral("-2,000"));
    EXPECT_EQ(w.lestoque->palette().color(QPalette::Window), QColor(Qt::red));
    ASSERT_TRUE(w.bfoto->isEnabled());
    // The button is enabled because FOTO is filled in; whether the file exists is only found out
    // on the click.
    w.bfoto->click();
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Caminho inválido!"));
    // Moving to the other row must refresh both the colour and the photo button, as this product
    // has no FOTO.
    w.grade->setCurrentCell(1, 0);
    EXPECT_EQ(w.lestoque->palette().color(QPalette::Window), QColor(Qt::cyan));
    EXPECT_FALSE(w.bfoto->isEnabled());
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(TelasFerramentasPreco, ConsultaSerialELote) {
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, PRECOVENDA) values ('000001', 'CELULAR', 900)"));
    sql(QStringLiteral("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO, PRECOVENDA, CLIENTE) "
                       "values ('000001', '000001', 'SN1', 2, 850, 'MARIA')"));
    produtos::TfrmProduto_consultaserial s(c());
    s.show();
    s.eserial->setText(QStringLiteral("XX"));
    QTest::keyClick(s.eserial, Qt::Key_Return);
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Serial não encontrado!"));
    // The prefix "SN" is enough to find "SN1". SITUACAO 2 is shown as "VENDIDO", and the value is
    // the serial's 850, not the product's 900.
    s.eserial->setText(QStringLiteral("SN"));
    QTest::keyClick(s.eserial, Qt::Key_Return);
    EXPECT_EQ(s.lsituacao->text(), QStringLiteral("VENDIDO"));
    EXPECT_EQ(s.lvalor->text(), QStringLiteral("850,00"));
    EXPECT_EQ(s.lcliente->text(), QStringLiteral("MARIA"));
    s.reject();

    produtos::TfrmConsultaLote l(c());
    l.show();
    l.elote->setText(QStringLiteral("L1"));
    QTest::keyClick(l.elote, Qt::Key_Return);
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Lote não encontrado!"));
    // A batch that is not found shows a stock of "0" along with the message.
    EXPECT_EQ(l.lestoque->text(), QStringLiteral("0"));
    QTest::keyClick(&l, Qt::Key_Escape);
    EXPECT_FALSE(l.isVisible());
}

TEST_F(TelasFerramentasPreco, ValidadesEImportacaoSemTabela) {
    produtos::Tfrmproduto_validade v(c(), core::frmmodulo().ConexaoLocal);
    v.show();
    v.paginas->setCurrentIndex(1);
    // The table is empty here: the filter must leave an empty grid rather than fail.
    v.filtro->button(1)->click();
    EXPECT_EQ(v.gradeItens->rowCount(), 0);
    v.reject();

    produtos::Tfrmproduto_farma_preco f(c());
    f.show();
    f.bgravar->click();
    EXPECT_EQ(roteiro->chamadas.back().texto,
              QStringLiteral("Não foi possível conectar ao arquivo \"C:\\abcfarma\\tabela.dbf\"! Favor verificar!"));
    // The missing table is noticed before any product is handled, so no line reaches the log.
    EXPECT_TRUE(f.log->toPlainText().isEmpty());
    f.reject();

    produtos::Tfrmmensagem_inventario i;
    // The total is set before the first step; each avancar() then moves the bar by one and shows
    // the text unchanged, leading spaces included.
    i.definirTotal(2);
    i.show();
    i.avancar(QStringLiteral("         000001 ARROZ"));
    EXPECT_EQ(i.barra->value(), 1);
    EXPECT_EQ(i.lproduto->text(), QStringLiteral("         000001 ARROZ"));
}

TEST_F(TelasFerramentasPreco, SelecaoDeLojasDeUmaLeitura) {
    core::EstadoMultiloja& e = core::estadoMultiloja();
    // The reference leads to state shared by the whole process, so it is reset here and again at
    // the end to keep these stores out of other tests.
    e = {};
    e.multiloja = true;
    e.rgmultiloja = {QStringLiteral("CENTRO"), QStringLiteral("BAIRRO")};
    e.multiloja_cnpjs = {QStringLiteral("11.222.333/0001-81"), QStringLiteral("11.444.777/0001-61")};
    // Index 1 is the current store, so "BAIRRO" alone starts out checked. Names and CNPJs are
    // parallel lists, matched by position.
    e.MultilojaIndexAtual = 1;
    core::Tfrmmultiloja_selecao w;
    w.AddQuery({}, core::tdtler, QString(), QString());
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Multi Loja - Seleção"));
    ASSERT_EQ(w.lojas->count(), 2);
    EXPECT_EQ(w.lojas->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(w.lojas->item(1)->checkState(), Qt::Checked);
    // Checking "todas" selects both stores, and F2 accepts the dialog, which copies the chosen
    // CNPJs to multiloja_cnpjs_sel.
    w.todas->setChecked(true);
    QTest::keyClick(&w, Qt::Key_F2);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(e.multiloja_cnpjs_sel, e.multiloja_cnpjs);
    EXPECT_TRUE(roteiro->chamadas.empty());  // a read counts no store: no message
    e = {};
}

}  // namespace
