/*
 * Tests the export screen: how it opens, how Enter moves through it, and how it treats keys
 * pressed while an export is running. The fixture opens three module connections on one test
 * database, commits a store and a client for the export to read, and diverts printed reports into
 * a list. The second test works from inside the running export, by reacting to a progress line,
 * and then checks what remains on the screen and on disk.
 */
#include "sped/ui/exporta.h"

#include "core/formatos.h"
#include "core/modulo.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

class TelaExportacao : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;
    std::vector<platform::Documento> relatorios;

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        core::definirModulo(std::move(m));
        db::Conexao& c = core::frmmodulo().Conexao;
        db::Consulta(c, QStringLiteral("update c000004 set FILIAL = 'LOJA TESTE', CNPJ = '11.222.333/0001-81', "
                                       "IE = '110042490114'"))
            .executar();
        db::Consulta(c, QStringLiteral("insert into c000007 (CODIGO, NOME, TIPO, CPF, DATA_CADASTRO) "
                                       "values ('000001', 'CLIENTE', 1, '123.456.789-09', '2024-02-10')"))
            .executar();
        // The commit is needed because the other two connections cannot see the rows before it.
        c.confirmar();
        platform::definirSaida([this](const platform::Documento& d, const platform::OpcoesSaida&) {
            relatorios.push_back(d);
        });
    }
    void TearDown() override {
        // The callback points at this fixture, so it is removed before the fixture is destroyed.
        platform::definirSaida({});
        core::definirModulo(nullptr);
    }
};

// The screen opens on last month with the default prefix and the first
// store; the focus rests on "Retornar"; Enter walks the boxes to F2's button.
TEST_F(TelaExportacao, AberturaEEnter) {
    sped::Tfrmexporta tela;
    const auto [primeiro, ultimo] = sped::mesAnterior(QDate::currentDate());
    EXPECT_EQ(tela.DateEdit1->text(), primeiro.toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(tela.DateEdit2->text(), ultimo.toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(tela.ecaminho->text(), QStringLiteral("c:\\Sormela\\"));
    EXPECT_EQ(tela.COMBO_EMPRESA->currentText(), QStringLiteral("LOJA TESTE"));
    EXPECT_EQ(tela.lcnpj->text() + u' ' + tela.lie->text(), QStringLiteral("11.222.333/0001-81 110042490114"));
    EXPECT_EQ(tela.btransfere->text() + u'/' + tela.bcancela->text() + u'/' + tela.bretorna->text(),
              QStringLiteral("F2 | Transferência de Dados/F3 | Cancela Operação/ESC | Retornar"));
    EXPECT_EQ(tela.BitBtn3->toolTip(), QStringLiteral("Localizar arquivo..."));
    tela.show();
    // focusWidget is null while no window of the program is active, so the window is activated
    // before focus is checked.
    QApplication::setActiveWindow(&tela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tela));
    EXPECT_EQ(QApplication::focusWidget(), tela.bretorna);
    const QList<QWidget*> ordem{tela.COMBO_EMPRESA, tela.ecaminho, tela.DateEdit1, tela.DateEdit2, tela.btransfere};
    ordem.first()->setFocus();
    for (qsizetype i = 1; i < ordem.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), ordem[i]) << i;
    }
    // the file dialog's choice becomes the prefix
    dialogos->textos = {banco.pasta() + QStringLiteral("/escolhido.txt")};
    tela.BitBtn3->click();
    EXPECT_EQ(tela.ecaminho->text(), banco.pasta() + QStringLiteral("/escolhido.txt"));
}

// F2 runs; while it runs F2 and F3 are off and Esc waits for the end, then
// closes. The report shows once and the screen keeps only the final line.
TEST_F(TelaExportacao, TeclasDuranteAExportacao) {
    auto tela = std::make_unique<sped::Tfrmexporta>();
    tela->show();
    // The prefix is put in front of the file names as it stands; the closing slash is what makes
    // the files land inside the folder.
    tela->ecaminho->setText(banco.pasta() + QStringLiteral("/"));
    tela->DateEdit1->setText(QStringLiteral("01/02/2024"));
    tela->DateEdit2->setText(QStringLiteral("29/02/2024"));
    bool visto = false;
    QObject::connect(tela->RichEdit1, &QTextEdit::textChanged, tela.get(), [&] {
        if (visto || !tela->RichEdit1->toPlainText().contains(QStringLiteral("Exportando Cadastro de Clientes...")))
            return;
        // Set before the keys are sent, so that later text changes during the run return at once.
        visto = true;
        EXPECT_TRUE(tela->exportando());
        EXPECT_FALSE(tela->btransfere->isEnabled());
        EXPECT_FALSE(tela->bcancela->isEnabled());
        // F2 and F3 must have no effect here, as one report and the end state Concluida show
        // afterwards. Esc is kept for later, so the window is still visible.
        QTest::keyClick(tela.get(), Qt::Key_F2);
        QTest::keyClick(tela.get(), Qt::Key_F3);
        QTest::keyClick(tela.get(), Qt::Key_Escape);
        EXPECT_TRUE(tela->isVisible());
    });
    // The run ends before keyClick returns, which is why the results are checked right after it
    // without waiting.
    QTest::keyClick(tela.get(), Qt::Key_F2);
    EXPECT_TRUE(visto);
    EXPECT_EQ(tela->ultimoFim(), sped::FimExportacao::Concluida);
    EXPECT_EQ(relatorios.size(), 1u);
    const QString texto = tela->RichEdit1->toPlainText();
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Exportação Concluída com Sucesso em "))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(u'\n'));
    EXPECT_EQ(tela->ProgressBar1->value(), 0);
    EXPECT_TRUE(QFile::exists(banco.pasta() + QStringLiteral("/EXP_ReducaoZ.TXT")));
    // The close asked for by Esc may come after the run has returned to the event loop, so the
    // test keeps handling events for up to 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!tela->isVisible(), 30000);
    EXPECT_TRUE(dialogos->chamadas.empty());
}

}  // namespace
