/*
 * Exercises the screens that export products to text files, import them back and list shortages.
 * The fixture installs a module with open connections before a screen is created; test data is
 * written and read over short connections of its own, so the checks see committed data. Dialogs
 * are scripted and recorded, the subgroup lookup and the print output are replaced through the
 * shortage screen's callbacks, and the exported or printed files go to a temporary folder. A
 * successful import depends on an earlier export, both for its files and for the folder it
 * proposes.
 */
#include "produtos_troca/ui/produto_exportar.h"
#include "produtos_troca/ui/produto_falta.h"
#include "produtos_troca/ui/produto_importar.h"

#include "core/formatos.h"
#include "core/modulo.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace produtos_troca;

class TelasTroca : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;
    QTemporaryDir pasta;

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        m->vmascara_valor = QStringLiteral("###,###,##0.00");
        m->vmascara_qtde = QStringLiteral("###,###,##0.000");
        core::definirModulo(std::move(m));
    }
    void TearDown() override { core::definirModulo(nullptr); }
    void sql(const QString& t) {
        db::Conexao c{db::Modo::AutoCommit};
        c.abrir(banco.parametros());
        db::Consulta(c, t).executar();
    }
    QString linhas(const QString& consulta) {
        db::Conexao c{db::Modo::Explicito};
        c.abrir(banco.parametros());
        return teste::linhasConsulta(c, consulta);
    }
};

// Export by keyboard into a folder, then import it back with "Código de
// Barras" unticked: the run ends with the success text and the ticks cleared.
TEST_F(TelasTroca, ExportaEImportaPelaTela) {
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, PRECOVENDA, SITUACAO) values ('000001', 'ARROZ', 12.5, 0)"));
    sql(QStringLiteral("insert into c000017 (CODIGO, GRUPO) values ('000001', 'BEBIDAS')"));
    {
        Tfrmproduto_exportar tela;
        tela.show();
        EXPECT_EQ(tela.DateEdit1->date(), QDate::currentDate());
        // Products start ticked, so the test ticks groups alone to export both files.
        EXPECT_TRUE(tela.rproduto->isChecked());
        tela.rgrupo->setChecked(true);
        tela.edestino->setText(pasta.path());
        QTest::mouseClick(tela.BitBtn1, Qt::LeftButton);
        EXPECT_EQ(tela.GroupBox2->title(), QStringLiteral("Operação Concluida com Sucesso!"));
        EXPECT_EQ(tela.BitBtn2->text(), QStringLiteral("Fechar"));
        EXPECT_FALSE(tela.BitBtn1->isHidden());
        EXPECT_TRUE(QFileInfo::exists(pasta.filePath(QStringLiteral("cp_produto.txt"))));
        EXPECT_TRUE(QFileInfo::exists(pasta.filePath(QStringLiteral("cp_grupo.txt"))));
        QTest::keyClick(&tela, Qt::Key_Escape);
        EXPECT_FALSE(tela.isVisible());
    }
    // Both tables are altered so that the import has something to prove: the price must return
    // from 1 to 12.5 and the deleted group must reappear.
    sql(QStringLiteral("update c000025 set PRECOVENDA = 1"));
    sql(QStringLiteral("delete from c000017"));
    Tfrmproduto_importar tela;
    // The folder is read when the screen is built, so the import screen is created after the
    // export has run.
    EXPECT_EQ(tela.edestino->text(), pasta.path()) << "the folder the export last wrote to";
    EXPECT_TRUE(tela.rcodbarras->isChecked());
    tela.rcodbarras->setChecked(false);
    tela.rproduto->setChecked(true);
    tela.rgrupo->setChecked(true);
    tela.BitBtn1Click();
    // The list was never cleared, so this covers the export as well: neither run opened a box.
    EXPECT_TRUE(dialogos->chamadas.empty());
    EXPECT_EQ(tela.GroupBox2->title(), QStringLiteral("Operação Concluida com Sucesso!"));
    EXPECT_FALSE(tela.rproduto->isChecked() || tela.rgrupo->isChecked());
    EXPECT_EQ(linhas(QStringLiteral("select PRECOVENDA from c000025")), QStringLiteral("12.5"));
    EXPECT_EQ(linhas(QStringLiteral("select GRUPO from c000017")), QStringLiteral("BEBIDAS"));
    // A finished import leaves neither of its files in the folder, so the same data cannot be
    // imported twice from there.
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
}

// A missing file is an error box titled "Atenção"; closing the quantity
// file's dialog runs nothing.
TEST_F(TelasTroca, ImportacaoSemArquivos) {
    Tfrmproduto_importar tela;
    tela.edestino->setText(pasta.path());
    tela.BitBtn1Click();  // "Código de Barras" ticked: the dialog, answered with nothing
    // The dialog counts as one recorded call, and the title still reads "Progresso", which shows
    // that no import ran after it was closed.
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].tipo, QStringLiteral("arquivo"));
    EXPECT_EQ(tela.GroupBox2->title(), QStringLiteral("Progresso"));
    tela.rcodbarras->setChecked(false);
    tela.rproduto->setChecked(true);
    tela.BitBtn1Click();
    ASSERT_EQ(dialogos->chamadas.size(), 2u);
    EXPECT_EQ(dialogos->chamadas[1].tipo, QStringLiteral("erro"));
    EXPECT_EQ(dialogos->chamadas[1].titulo, QStringLiteral("Atenção"));
    EXPECT_EQ(dialogos->chamadas[1].texto, QStringLiteral("Arquivo \"cp_produto.txt\" para atualização de produtos não "
                                                          "foi encontrado! Favor verificar!"));
    EXPECT_FALSE(tela.rproduto->isChecked());
}

// Filter by keyboard, choose a subgroup (a cancelled lookup goes back to
// "TODOS"), delete a line (logged, nothing in the tables), print what is left.
TEST_F(TelasTroca, FaltasFiltraExcluiEImprime) {
    for (const char* p : {"('000001', 'ARROZ', '000001', 10)", "('000002', 'FEIJAO', '000002', 0)"})
        sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, CODSUBGRUPO, ESTOQUEMINIMO) values ") +
            QString::fromLatin1(p));
    sql(QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO, DATA, QTDE, MOVIMENTO) values ('1', '000001', "
                       "current_timestamp, 2, 2)"));
    sql(QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO, DATA, QTDE, MOVIMENTO) values ('2', '000002', "
                       "current_timestamp, 1, 2)"));
    // There is no where clause, so both products get a stock of 3. Against minimums of 10 and 0,
    // column 7 shows 10 - 3 = 7 for ARROZ, and 0 for FEIJAO, since 0 - 3 would be negative.
    sql(QStringLiteral("update c000100 set ESTOQUE_ATUAL = 3"));
    Tfrmproduto_falta tela;
    // Stands for the lookup's answer. It is captured by reference, so a later assignment changes
    // the next answer; empty means closed without a choice.
    std::optional<QString> escolha;
    tela.escolherSubgrupo = [&] { return escolha; };
    const QString pdf = pasta.filePath(QStringLiteral("faltas.pdf"));
    tela.mostrar = [&](const platform::Documento& d) { platform::gravarPdf(d, pdf); };
    tela.show();
    tela.activateWindow();
    // hasFocus reports true only while the window is active, so the focus checks below need this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tela));

    tela.combo_subgrupo->setFocus();
    QTest::keyClick(tela.combo_subgrupo, Qt::Key_Down);  // "SELECIONAR", the lookup closed without a choice
    emit tela.combo_subgrupo->activated(1);
    EXPECT_EQ(tela.combo_subgrupo->currentText(), QStringLiteral("TODOS"));
    QTest::keyClick(tela.combo_subgrupo, Qt::Key_Return);
    EXPECT_TRUE(tela.combo_estoque->hasFocus());
    QTest::keyClick(tela.combo_estoque, Qt::Key_Return);
    EXPECT_TRUE(tela.bfiltrar->hasFocus());
    QTest::keyClick(tela.bfiltrar, Qt::Key_Space);
    ASSERT_EQ(tela.grid->rowCount(), 2);
    EXPECT_EQ(tela.grid->item(0, 1)->text(), QStringLiteral("ARROZ"));
    EXPECT_EQ(tela.grid->item(0, 7)->text(), QStringLiteral("7,000"));
    EXPECT_EQ(tela.grid->item(1, 7)->text(), QStringLiteral("0,000"));

    // The key acts on the current line, which is ARROZ in row 0 after filtering. It leaves the
    // screen's list and goes to UCLog at level 3, while c000025 keeps both products.
    QTest::keyClick(tela.grid, Qt::Key_Delete);
    ASSERT_EQ(tela.linhas().size(), 1u);
    EXPECT_EQ(tela.linhas()[0].PRODUTO, QStringLiteral("FEIJAO"));
    EXPECT_EQ(linhas(QStringLiteral("select UCMsg, UCNivel from UCLog")), QStringLiteral("Ecluiu Produto/Faltas - ARROZ|3"));
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from c000025")), QStringLiteral("2"));

    escolha = QStringLiteral("000002 LEGUMES");
    emit tela.combo_subgrupo->activated(1);
    EXPECT_EQ(tela.combo_subgrupo->currentText(), QStringLiteral("000002 LEGUMES"));
    tela.BFILTRARClick();
    ASSERT_EQ(tela.grid->rowCount(), 1);
    EXPECT_EQ(tela.grid->item(0, 1)->text(), QStringLiteral("FEIJAO"));

    // removed lines stay out of the print
    emit tela.combo_subgrupo->activated(0);
    tela.combo_subgrupo->setCurrentIndex(0);
    // Filtering again reads the tables and brings ARROZ back, so it has to be deleted once more
    // before printing.
    tela.BFILTRARClick();
    QTest::keyClick(tela.grid, Qt::Key_Delete);
    QTest::keyClick(&tela, Qt::Key_F7);
    QProcess p;
    // Needs pdftotext on the path; without it waitForFinished returns false and the test fails.
    // The last argument sends the text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // The period was not touched, so it prints as today to today, and "1,000" is the quantity sold
    // of FEIJAO.
    for (const QString& t : {QStringLiteral("RELATÓRIO DE FALTAS"), QStringLiteral("PERÍODO: ") + hoje + QStringLiteral(" A ") + hoje,
                             QStringLiteral("SEÇÃO: TODOS"), QStringLiteral("ESTOQUE: TODOS"), QStringLiteral("QTDE.PEDIDO"),
                             QStringLiteral("FEIJAO"), QStringLiteral("1,000")})
        EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("ARROZ")));
}

}  // namespace
