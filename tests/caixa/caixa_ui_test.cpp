/*
 * Exercises the cash desk screens: manual entries, withdrawal, desk login, registrations and
 * closing. Each test gets its own database with one individual desk, 000001, and the general desk,
 * 000099, both open on 10 March 2026. The connections are passed to the screens directly, and some
 * tests change a desk's state in the table to see how a screen reacts once it reloads. Refusals
 * are checked through the recorded dialogs, and the results through the widgets and stored
 * entries.
 */
#include "caixa/ui/cadastros_caixa.h"
#include "caixa/ui/caixa.h"
#include "core/formatos.h"
#include "core/senha_hash.h"
#include "core/ui/frmsenha_caixa.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class TelasCaixa : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};

    void SetUp() override {
        // Done before any screen is built, because the texts expected below, such as 10/03/2026
        // and -1.234,50, depend on these formats.
        core::ajustarFormatosProcesso(core::formatosProcesso());
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        sql(QStringLiteral("insert into c000008 (CODIGO, NOME) values ('000007', 'ANA CAIXA')"));
        sql(QStringLiteral("insert into c000045 (CODIGO, DESCRICAO, CODFUNCIONARIO, SITUACAO, DATA, SENHA) values "
                           "('000001', 'CAIXA 1', '000007', 1, '2026-03-10', '%1')")
                .arg(core::gerarHashSenha(QStringLiteral("abc"), 1000)));
        sql(QStringLiteral("update c000045 set DATA = '2026-03-10', SITUACAO = 1 where CODIGO = '000099'"));
    }
    void sql(const QString& texto) { db::Consulta(econexao2, texto).executar(); }
};

TEST_F(TelasCaixa, LancamentoManualPelaTelaEEstadosDosBotoes) {
    caixa::Tfrmcaixa tela(conexao, econexao2, QStringLiteral("000001"));
    tela.resize(1366, 700);
    tela.show();
    EXPECT_EQ(tela.ldata->text(), QStringLiteral("10/03/2026"));
    EXPECT_EQ(tela.loperador->text(), QStringLiteral("000001 - ANA CAIXA"));
    EXPECT_EQ(tela.lsituacao->text(), QStringLiteral("ABERTO"));
    EXPECT_TRUE(tela.bincluir->isEnabled());
    EXPECT_FALSE(tela.mabertura->isEnabled());

    caixa::Lancamento novo;
    novo.codoperador = QStringLiteral("000001");
    // The form takes the desk already loaded by the main screen, so tela has to exist first.
    caixa::Tfrmcaixa_ficha ficha(conexao, econexao2, tela.atual, novo);
    // A zero value is refused but the form stays usable, so the same one is corrected and
    // confirmed again below.
    ficha.evalor->setText(QStringLiteral("0,00"));
    ficha.confirmar();
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Valor informar um valor válido!"));
    ficha.rsaida->setChecked(true);
    ficha.ehistorico->setText(QStringLiteral("Café"));
    // The dot separates thousands and the comma decimals. Marked as money going out, the 1.234,50
    // turns the balance of the empty desk into -1.234,50.
    ficha.evalor->setText(QStringLiteral("1.234,50"));
    ficha.confirmar();
    EXPECT_EQ(ficha.result(), QDialog::Accepted);
    // Saving the form does not refresh the main screen; mostrar() reads the desk and its entries
    // again.
    tela.mostrar();
    EXPECT_EQ(tela.grade->model()->rowCount(), 1);
    EXPECT_EQ(tela.grade->model()->index(0, 1).data().toString(), QStringLiteral("LANCTO. SAÍDA"));
    EXPECT_EQ(tela.lsaldo->text(), QStringLiteral("-1.234,50"));
    QApplication::processEvents();
    tela.grab().save(QStringLiteral("caixa_tela.png"));

    // The state is changed behind the screen's back. In SITUACAO 3 the desk may be opened but not
    // reopened, and in SITUACAO 2 it is the other way round.
    sql(QStringLiteral("update c000045 set SITUACAO = 3 where CODIGO = '000001'"));
    tela.mostrar();
    EXPECT_EQ(tela.lsituacao->text(), QStringLiteral("FECHADO"));
    EXPECT_FALSE(tela.bincluir->isEnabled());
    EXPECT_TRUE(tela.mabertura->isEnabled());
    EXPECT_FALSE(tela.mreabertura->isEnabled());
    sql(QStringLiteral("update c000045 set SITUACAO = 2 where CODIGO = '000001'"));
    tela.mostrar();
    EXPECT_FALSE(tela.mabertura->isEnabled());  // a closed individual desk is only reopened
    EXPECT_TRUE(tela.mreabertura->isEnabled());
}

TEST_F(TelasCaixa, SangriaRecusaValorZeradoEFecha) {
    caixa::Tfrmsangriacaixa tela(conexao, econexao2, *caixa::lerCaixa(conexao, QStringLiteral("000001")));
    tela.show();
    EXPECT_EQ(tela.ecaixa->text(), QStringLiteral("10/03/2026"));
    tela.evalor->setText(QStringLiteral("0"));
    tela.gravar();
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Favor informar o valor!"));
    // Unlike the entry form above, this window closes on a refused value, so a correction means
    // opening it again. The last check makes sure nothing was stored.
    EXPECT_FALSE(tela.isVisible());
    EXPECT_TRUE(caixa::lancamentosDoDia(conexao, QStringLiteral("000001"), QDate(2026, 3, 10)).isEmpty());
}

// The desk login: three wrong passwords close it; the general desk, closed,
// is still identified.
TEST_F(TelasCaixa, SenhaDoCaixaTresTentativasECaixaGeralFechado) {
    core::Tfrmsenha_caixa janela(conexao);
    janela.show();
    janela.ecaixa->setText(QStringLiteral("1"));
    // Each wrong password brings up one dialog, and the third also closes the window without
    // authenticating. The typed 1 stands for desk 000001.
    for (int i = 0; i < 3; ++i) {
        janela.esenha->setText(QStringLiteral("errada"));
        janela.bok->click();
    }
    EXPECT_FALSE(janela.isVisible());
    EXPECT_FALSE(janela.vautenticado);
    EXPECT_EQ(dialogos->chamadas.size(), 3u);

    // Sets the closed state and a known password together. The typed 99 is padded, so the window
    // must report 000099.
    sql(QStringLiteral("update c000045 set SITUACAO = 2, SENHA = '%1' where CODIGO = '000099'")
            .arg(core::gerarHashSenha(QStringLiteral("g"), 1000)));
    core::Tfrmsenha_caixa geral(conexao);
    geral.show();
    geral.ecaixa->setText(QStringLiteral("99"));
    geral.esenha->setText(QStringLiteral("g"));
    geral.bok->click();
    EXPECT_TRUE(geral.vautenticado);
    EXPECT_EQ(geral.codigoCaixa, QStringLiteral("000099"));
}

// The registration screens come up on their first record with the fields locked;
// the desk's password is never shown.
TEST_F(TelasCaixa, CadastrosAbremNoPrimeiroRegistro) {
    caixa::TfrmCaixa_operador operador(conexao);
    operador.show();
    QApplication::processEvents();
    EXPECT_EQ(operador.ecodigo->text(), QStringLiteral("000001"));
    EXPECT_EQ(operador.lfuncionario->text(), QStringLiteral("ANA CAIXA"));
    EXPECT_TRUE(operador.esenha->text().isEmpty());
    EXPECT_FALSE(operador.edescricao->isEnabled());
    operador.grab().save(QStringLiteral("caixa_operador.png"));

    caixa::Tfrmplano plano(conexao);
    plano.show();
    QApplication::processEvents();
    EXPECT_EQ(plano.CONTA->text(), QStringLiteral("DESPESAS"));  // ordered by name
    EXPECT_FALSE(plano.CONTA->isEnabled());
    plano.grab().save(QStringLiteral("caixa_plano.png"));
    plano.mostrarArvore();
    EXPECT_EQ(plano.arvore->topLevelItemCount(), 2);

    // The closing screen works from the totals it is given, not from stored entries, as none were
    // posted here: 150,00 in less 25,00 out gives 125,00.
    caixa::Totais t;
    t.entradas = core::Moeda::deCentavos(15000);
    t.saidas = core::Moeda::deCentavos(2500);
    caixa::Tfrmcaixa_fechamento fechamento(conexao, econexao2, t, QDate(2026, 3, 10));
    fechamento.show();
    QApplication::processEvents();
    EXPECT_EQ(fechamento.RSUBSALDO->text(), QStringLiteral("125,00"));
    EXPECT_EQ(fechamento.grade->rowCount(), 1);
    fechamento.grab().save(QStringLiteral("caixa_fechamento.png"));
}

}  // namespace
