/*
 * Drives the region, sector and city grid windows with key presses and clicks, then checks both
 * the grid and the stored rows. The fixture installs a module with open connections before a
 * window is created, since the windows are constructed without arguments. Message boxes are
 * answered and recorded by the installed script, so a test sets the answers first and inspects the
 * calls afterwards.
 */
#include "cadastros/ui/cidade.h"
#include "cadastros/ui/regiao.h"
#include "cadastros/ui/setor.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Holds the database and the dialog script for one test, and sets up the global module the windows
// depend on.
class GradeApoioTela : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado roteiro;
    void SetUp() override {
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        core::definirModulo(std::move(m));
    }
    // The authorization callback and the module are global, so both are cleared for the next test,
    // and this happens before the fixture's database is destroyed.
    void TearDown() override {
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }
    // Reads through a new connection, so the result shows what reached the database and not what a
    // window holds. The query must return two columns, joined as in "000001|OFICINA".
    QStringList gravadas(const QString& sql) {
        db::Conexao outra;
        outra.abrir(banco.parametros());
        db::Consulta q(outra, sql);
        QStringList l;
        while (q.proxima())
            l << q.valor(0).toString() + QLatin1Char('|') + q.valor(1).toString();
        return l;
    }
    static void digitar(QTableWidget* g, int linha, int coluna, const QString& texto) {
        // The cell becomes current before the text changes, as it would for a user, so moving to
        // another row later counts as leaving this one.
        g->setCurrentCell(linha, coluna);
        // A cell that was never filled has no item; setItem hands the new one to the table, which
        // then owns it.
        g->item(linha, coluna) ? g->item(linha, coluna)->setText(texto) : g->setItem(linha, coluna, new QTableWidgetItem(texto));
    }
};

TEST_F(GradeApoioTela, RegiaoDigitadaEGravadaAoDeixarALinha) {
    auto tela = std::make_unique<cadastros::Tfrmregiao>();
    tela->show();
    EXPECT_EQ(tela->windowTitle(), QStringLiteral("REGIÕES DE CLIENTE | Relação"));
    EXPECT_TRUE(tela->windowFlags() & Qt::FramelessWindowHint);
    QTableWidget* g = tela->grade;
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Down);  // an empty grid gets its first row
    ASSERT_EQ(g->rowCount(), 1);
    digitar(g, 0, 1, QStringLiteral("zona norte"));
    QTest::keyClick(g, Qt::Key_Insert);
    ASSERT_EQ(g->rowCount(), 2);
    // Insert left row 0, which stored it: the code was assigned and the text turned to upper case.
    EXPECT_EQ(gravadas(QStringLiteral("select CODIGO, REGIAO from c000005")), QStringList{QStringLiteral("000001|ZONA NORTE")});
    EXPECT_EQ(g->item(0, 0)->text(), QStringLiteral("000001"));
    EXPECT_EQ(g->item(0, 1)->text(), QStringLiteral("ZONA NORTE"));

    // Deleting asks first; "No" keeps the row.
    g->setCurrentCell(0, 1);
    // Answers are used in order: the first click gets "No", the second "Yes".
    roteiro->respostas = {false, true};
    tela->bexcluir->click();
    EXPECT_EQ(gravadas(QStringLiteral("select CODIGO, REGIAO from c000005")).size(), 1);
    tela->bexcluir->click();
    EXPECT_TRUE(gravadas(QStringLiteral("select CODIGO, REGIAO from c000005")).isEmpty());
    ASSERT_EQ(roteiro->chamadas.size(), 2u);
    EXPECT_EQ(roteiro->chamadas[0].titulo, QStringLiteral("Aviso"));
    EXPECT_EQ(roteiro->chamadas[0].texto, QStringLiteral("Confirma a exclusão desta região?"));
    tela->close();
}

TEST_F(GradeApoioTela, SetorEmBrancoDescartadoEExclusaoSoComLiberacao) {
    auto tela = std::make_unique<cadastros::TfrmSetor>();
    tela->show();
    QTableWidget* g = tela->grade;
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Down);
    digitar(g, 0, 1, QStringLiteral("oficina"));
    QTest::keyClick(g, Qt::Key_Down);  // posts and appends a row
    ASSERT_EQ(g->rowCount(), 2);
    digitar(g, 1, 1, QStringLiteral("   "));
    // Leaving the row that holds only blanks triggers the warning and drops that row, so the grid
    // is back to the stored one.
    g->setCurrentCell(0, 1);
    EXPECT_EQ(g->rowCount(), 1);
    EXPECT_EQ(g->currentRow(), 0);
    ASSERT_FALSE(roteiro->chamadas.empty());
    EXPECT_EQ(roteiro->chamadas.back().titulo, QStringLiteral("Atenção!"));
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Setor Não Pode Ficar em Branco, Verifique!"));
    EXPECT_EQ(gravadas(QStringLiteral("select CODIGO, SETOR from c000052")), QStringList{QStringLiteral("000001|OFICINA")});

    // With authorization refused the click ends in a message and the sector stays.
    core::definirAutentica([](const QString&, int) { return false; });
    tela->bexcluir->click();
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Acesso não permitido!"));
    EXPECT_EQ(roteiro->chamadas.back().titulo, QStringLiteral("Erro!"));
    // Only this operation name with level 4 is granted, so the deletion also proves which right
    // was requested.
    core::definirAutentica([](const QString& f, int n) { return f == QStringLiteral("Excluir setor") && n == 4; });
    tela->bexcluir->click();
    EXPECT_TRUE(gravadas(QStringLiteral("select CODIGO, SETOR from c000052")).isEmpty());
    tela->close();
}

TEST_F(GradeApoioTela, CidadesSemExclusaoELocalizarPeloInicio) {
    auto tela = std::make_unique<cadastros::TfrmCidade>();
    tela->show();
    EXPECT_EQ(tela->bexcluir, nullptr);
    // The whole city list is loaded at once; this number has to follow the list if its contents
    // change.
    EXPECT_EQ(tela->grade->rowCount(), 5571);
    // Typing moves the current row to the match, and column 1 holds the city name.
    QTest::keyClicks(tela->elocalizar, QStringLiteral("CURITIBA"));
    EXPECT_EQ(tela->grade->item(tela->grade->currentRow(), 1)->text(), QStringLiteral("CURITIBA"));
    QTest::keyClick(tela->elocalizar, Qt::Key_Down);
    // Qt gives keyboard focus only inside an active window, and a test display may never activate
    // one, so that case is accepted.
    EXPECT_TRUE(tela->grade->hasFocus() || !tela->isActiveWindow());
    tela->close();
}

}  // namespace
