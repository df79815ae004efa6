/*
 * Drives the manual stock movement window against a test database and checks both the texts it
 * shows and the row it leaves in c000032. Each test builds the window on the fixture's two
 * connections, fills it through preencher, types into its public widgets and saves with the button
 * or F2. A save that is accepted is read back on a fresh connection. A refused one is judged by
 * the recorded dialog, the window staying open and the rows found in the table.
 */
#include "core/formatos.h"
#include "produtos/ui/produto_movimentar.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ProdutoMovimentar : public ::testing::Test {
protected:
    // Declared ahead of the connections, so it is built first and destroyed last: they are gone
    // before the database they opened.
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};

    void SetUp() override {
        // The tests compare formatted text such as 1.234,500, so the process formats are set
        // before a window is built.
        core::ajustarFormatosProcesso(core::formatosProcesso());
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
    }
};

TEST_F(ProdutoMovimentar, SaidaComTotalRecalculadoAoSairDoCampo) {
    produtos::Tfrmproduto_movimentar w(conexao, econexao2);
    // The price is given in centavos: 500 is 5,00, and with the starting quantity of 1,000 the
    // total opens at 5,00.
    w.preencher(QStringLiteral("000010"), QStringLiteral("PARAFUSO"), QStringLiteral("UN"), 1234.5, core::Moeda::deCentavos(500));
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("PRODUTO | Movimentar Estoque"));
    EXPECT_EQ(w.LESTOQUE->text(), QStringLiteral("1.234,500"));
    EXPECT_EQ(w.rqtde->text(), QStringLiteral("1,000"));
    EXPECT_EQ(w.rtotal->text(), QStringLiteral("5,00"));
    EXPECT_EQ(w.DateEdit1->date(), QDate::currentDate());
    EXPECT_EQ(w.ComboBox1->currentText(), QStringLiteral("ENTRADA"));

    w.ComboBox1->setCurrentIndex(1);
    // setText does not move the focus, so the event that triggers the recalculation is sent by
    // hand. sendEvent delivers it before returning, and the total can be read on the next line.
    QFocusEvent saida(QEvent::FocusOut);
    w.rqtde->setText(QStringLiteral("2,000"));
    QApplication::sendEvent(w.rqtde, &saida);
    EXPECT_EQ(w.rtotal->text(), QStringLiteral("10,00"));
    w.rtotal->setText(QStringLiteral("99,00"));
    QApplication::sendEvent(w.rtotal, &saida);  // a typed total does not stay
    EXPECT_EQ(w.rtotal->text(), QStringLiteral("10,00"));
    // the total is money: half a cent rounds up, never down through a binary fraction
    const struct {
        const char *qtde, *unitario, *total;
    } totais[] = {{"1,500", "0,150", "0,23"}, {"1,500", "0,830", "1,25"}, {"0,500", "2,010", "1,01"}};
    // The exact products end in half a cent: 1.5 x 0.15 = 0.225, 1.5 x 0.83 = 1.245 and 0.5 x 2.01
    // = 1.005. Here the event goes to the unit price field, which must recalculate as the quantity
    // field does.
    for (const auto& t : totais) {
        w.rqtde->setText(QString::fromLatin1(t.qtde));
        w.runitario->setText(QString::fromLatin1(t.unitario));
        QApplication::sendEvent(w.runitario, &saida);
        EXPECT_EQ(w.rtotal->text(), QString::fromLatin1(t.total)) << t.qtde << " x " << t.unitario;
    }
    w.rqtde->setText(QStringLiteral("2,000"));
    w.runitario->setText(QStringLiteral("5,000"));
    QApplication::sendEvent(w.rqtde, &saida);
    w.DateEdit1->setDate(QDate(2026, 3, 10));
    w.bgravar->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);

    // A second connection sees only committed rows, so finding the movement here proves that the
    // save committed it.
    db::Conexao outra{db::Modo::Explicito};
    outra.abrir(banco.parametros());
    db::Consulta q(outra, QStringLiteral("select QTDE, TOTAL, MOVIMENTO_ESTOQUE, DATA, UNIDADE from c000032"));
    ASSERT_TRUE(q.proxima());
    // An exit is typed as a positive 2 and stored with its sign turned, in the quantity, the total
    // and the stock effect alike.
    EXPECT_DOUBLE_EQ(q.real(QStringLiteral("QTDE")), -2);
    EXPECT_DOUBLE_EQ(q.real(QStringLiteral("TOTAL")), -10);
    EXPECT_DOUBLE_EQ(q.real(QStringLiteral("MOVIMENTO_ESTOQUE")), -2);
    EXPECT_EQ(q.dataHora(QStringLiteral("DATA")).date(), QDate(2026, 3, 10));
    EXPECT_EQ(q.texto(QStringLiteral("UNIDADE")), QStringLiteral("UN"));
    EXPECT_FALSE(q.proxima());
}

TEST_F(ProdutoMovimentar, QuantidadeZeroAvisaEFicaAberta) {
    produtos::Tfrmproduto_movimentar w(conexao, econexao2);
    w.preencher(QStringLiteral("000010"), QStringLiteral("PARAFUSO"), QStringLiteral("UN"), 0, core::Moeda::deCentavos(500));
    w.show();
    w.rqtde->setText(QStringLiteral("0,000"));
    QTest::keyClick(&w, Qt::Key_F2);
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].tipo, QStringLiteral("erro"));
    EXPECT_EQ(dialogos->chamadas[0].titulo, QStringLiteral("Atenção"));
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Favor informar uma quantidade válida!"));
    EXPECT_TRUE(w.isVisible());
    // This reads on the connection handed to the window, so even an uncommitted row written there
    // would be counted.
    db::Consulta q(conexao, QStringLiteral("select count(*) as N from c000032"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.inteiro(QStringLiteral("N")), 0);
}

// Only the decimal separator makes decimals: "1.5" once posted 15 units.
TEST_F(ProdutoMovimentar, QuantidadeOuValorIlegivelAvisaSemGravar) {
    produtos::Tfrmproduto_movimentar w(conexao, econexao2);
    w.preencher(QStringLiteral("000010"), QStringLiteral("PARAFUSO"), QStringLiteral("UN"), 0, core::Moeda::deCentavos(500));
    w.show();
    // Each case has one unreadable field, so the message shows which one was refused. Qt's own
    // number parsing accepts "nan" and "inf", which is why they are tried as quantities.
    const struct {
        const char *qtde, *valor, *mensagem;
    } casos[] = {
        {"1.5", "5,000", "Favor informar uma quantidade válida!"},
        {"nan", "5,000", "Favor informar uma quantidade válida!"},
        {"inf", "5,000", "Favor informar uma quantidade válida!"},
        {"1,5", "5.5", "Favor informar um valor válido!"},
    };
    // The same window serves for the four cases, since a refusal leaves it open; the recorded
    // dialogs are cleared so that each case counts only its own.
    for (const auto& c : casos) {
        dialogos->chamadas.clear();
        w.rqtde->setText(QString::fromLatin1(c.qtde));
        w.runitario->setText(QString::fromLatin1(c.valor));
        w.rtotal->setText(QStringLiteral("7,50"));
        w.bgravar->click();
        ASSERT_EQ(dialogos->chamadas.size(), 1u) << c.qtde;
        EXPECT_EQ(dialogos->chamadas[0].texto, QString::fromUtf8(c.mensagem)) << c.qtde;
        EXPECT_TRUE(w.isVisible());
    }
    // With both separators in their places the text is readable: 1.500,5 is 1500.5, and at 2,000
    // each the total is 3001.
    w.rqtde->setText(QStringLiteral("1.500,5"));
    w.runitario->setText(QStringLiteral("2,000"));
    w.rtotal->setText(QStringLiteral("3.001,00"));
    w.bgravar->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    db::Conexao outra{db::Modo::Explicito};
    outra.abrir(banco.parametros());
    db::Consulta q(outra, QStringLiteral("select QTDE, TOTAL from c000032"));
    ASSERT_TRUE(q.proxima());
    EXPECT_DOUBLE_EQ(q.real(QStringLiteral("QTDE")), 1500.5);
    EXPECT_DOUBLE_EQ(q.real(QStringLiteral("TOTAL")), 3001);
    // The single row belongs to the last save, so the four refused attempts stored nothing.
    EXPECT_FALSE(q.proxima());
}

}  // namespace
