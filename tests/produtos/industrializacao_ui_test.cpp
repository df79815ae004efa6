// The production screen's formation and expense pages and the recipe list, offscreen.
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "produtos/ui/industrializacao.h"
#include "produtos/ui/receita.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using produtos::Tfrmindustrializacao;

// Members are built before SetUp and destroyed after TearDown, so the test database outlives the
// module whose connections use it.
class TelaIndustrializacao : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    // Stands in for the message boxes: each dialog raised by a screen is recorded in chamadas, and
    // a test queues its answers in respostas beforehand.
    teste::RoteiroInstalado roteiro;
    // The release callback reads this flag at the moment it is called, so a test can refuse one
    // action and allow the next without installing a new callback.
    bool liberar = true;

    // The order matters: the module has to be in place before the first sql() call, because sql()
    // reaches its connection through core::frmmodulo().
    void SetUp() override {
        core::ajustarFormatosProcesso(core::formatosProcesso());
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        // Three decimals with a decimal comma on screen: "3,000" in the tests below is three, not
        // three thousand.
        m->vmascara_qtde = QStringLiteral("###,###,##0.000");
        core::definirModulo(std::move(m));
        core::definirAutentica([this](const QString&, int) { return liberar; });
        // The two raw materials carry their type with and without the "01 - " prefix, and the
        // formation test uses both, so both spellings have to be accepted.
        sql("insert into c000025 (CODIGO, PRODUTO, TIPO, PRECOCUSTO, UNIDADE, SITUACAO) "
            "values ('000001', 'FARINHA', '01 - Materia-Prima', 3, 'KG', 0)");
        sql("insert into c000025 (CODIGO, PRODUTO, TIPO, PRECOCUSTO, UNIDADE, SITUACAO) "
            "values ('000002', 'ACUCAR', 'Materia-Prima', 4, 'KG', 0)");
        sql("insert into c000025 (CODIGO, PRODUTO, TIPO, PRECOCUSTO, UNIDADE, SITUACAO) "
            "values ('000010', 'BOLO', '00 - Mercadoria para Revenda', 0, 'UN', 0)");
        sql("insert into c000090 (CODIGO, DESPESA, PERCENTUAL) values ('000001', 'MAO DE OBRA', 10)");
    }
    // Drops the callback, which holds this fixture's pointer, and then the module, while the
    // database still exists.
    void TearDown() override {
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }
    // Commits at once, so that rows seeded here are visible to the screens and to the separate
    // connection of comprometido().
    void sql(const char* texto) {
        db::Conexao& c = core::frmmodulo().Conexao;
        c.executar(QString::fromUtf8(texto));
        c.confirmar();
    }
    // Reads through a fresh connection, so the result shows what the screen has committed rather
    // than work still open in its own transaction. Each row becomes one string with its columns
    // joined by a bar, for example "000001|11".
    QStringList comprometido(const QString& consulta) {
        db::Conexao outra(db::Modo::Explicito);
        outra.abrir(banco.parametros());
        db::Consulta q(outra, consulta);
        QStringList r;
        while (q.proxima()) {
            QStringList campos;
            for (int i = 0; i < q.colunas(); ++i)
                campos << q.valor(i).toString();
            r << campos.join(QLatin1Char('|'));
        }
        return r;
    }
    // Return makes the screen look up the code typed. With enter false the text just stays in the
    // field, to be read when the save button or its key is used.
    static void digitar(QLineEdit* e, const QString& texto, bool enter = true) {
        e->setFocus();
        e->setText(texto);
        if (enter)
            QTest::keyClick(e, Qt::Key_Return);
    }
    // Gives the latest dialog as "title: text", or an empty string when none was raised. The
    // record is not cleared between steps.
    QString ultimaMensagem() {
        return roteiro->chamadas.empty() ? QString()
                                         : roteiro->chamadas.back().titulo + QStringLiteral(": ") +
                                               roteiro->chamadas.back().texto;
    }
};

TEST_F(TelaIndustrializacao, FormaUmProdutoNovoPeloPainel) {
    Tfrmindustrializacao t;
    t.resize(1366, 740);
    t.show();
    EXPECT_EQ(t.paginas->currentIndex(), 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(t.paginas->isTabEnabled(i)) << i;  // "Pedidos" and "Outras Despesas" too

    t.bnovo_produto->click();
    ASSERT_TRUE(t.pformacao->isVisible());
    // The typed 1 stands for 000001, FARINHA. It exists but is a raw material, so it cannot be the
    // finished product and the name field stays empty.
    digitar(t.ecodigo, QStringLiteral("1"));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Rendimentos!: Produto Inválido (Matéria-Prima), Verifique!"));
    EXPECT_TRUE(t.eproduto->text().isEmpty());

    digitar(t.ecodigo, QStringLiteral("10"));
    EXPECT_EQ(t.ecodigo->text(), QStringLiteral("000010"));
    EXPECT_EQ(t.eproduto->text(), QStringLiteral("BOLO"));
    // Fills the unit value from the material's PRECOCUSTO, here 3.
    digitar(t.ecodmateria, QStringLiteral("1"));
    EXPECT_EQ(t.emateria->text(), QStringLiteral("FARINHA"));
    EXPECT_EQ(t.evalor_unitario->text(), QStringLiteral("3,000"));
    // A zero quantity has to be refused before anything is written, hence the check that c000079
    // is still empty.
    digitar(t.equantidade, QStringLiteral("0"), false);
    t.bgravar->click();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Rendimentos!: Quantidade Inválida, Verifique!"));
    EXPECT_TRUE(comprometido(QStringLiteral("select CODIGO from c000079")).isEmpty());

    digitar(t.equantidade, QStringLiteral("2"), false);
    t.bgravar->click();
    // the panel stays for the next raw material; the first line brought the expense line
    EXPECT_TRUE(t.pformacao->isVisible());
    EXPECT_TRUE(t.ecodmateria->text().isEmpty());
    digitar(t.ecodmateria, QStringLiteral("2"));
    digitar(t.equantidade, QStringLiteral("1"), false);
    // F3 saves like the button, and the key goes to the window rather than to a field. Cancelling
    // afterwards closes the panel and keeps the two lines already saved.
    QTest::keyClick(&t, Qt::Key_F3);
    t.bcancelar->click();
    EXPECT_FALSE(t.pformacao->isVisible());

    // Materials are 2 x 3 + 1 x 4 = 10, and the 10% expense on them is 1.
    EXPECT_EQ(t.ltotal_materia->text(), QStringLiteral("R$ 10,000"));
    EXPECT_EQ(t.ltotal_despesas->text(), QStringLiteral("R$ 1,000"));
    EXPECT_EQ(t.gprodutos->rowCount(), 1);
    EXPECT_EQ(t.gmaterias->rowCount(), 2);
    // PRECOCUSTO holds the cost of the whole product, 10 + 1 = 11, repeated on each of its
    // material lines.
    EXPECT_EQ(comprometido(QStringLiteral("select CODPRODUTO, PRECOCUSTO from c000079 order by CODPRODUTO")),
              (QStringList{QStringLiteral("000001|11"), QStringLiteral("000002|11")}));
    EXPECT_EQ(comprometido(QStringLiteral("select CODDESPESA, VALOR from c000091")),
              QStringList{QStringLiteral("000001|1")});

    // a second formation of the same product is refused
    t.bnovo_produto->click();
    digitar(t.ecodigo, QStringLiteral("10"));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Produção!: O Produto Já é um Produto Acabado, Verifique!"));
    t.bcancelar->click();

    // an alteration shows the line's unit value (CUSTO / QUANTIDADE) and closes after saving
    t.gmaterias->setCurrentCell(1, 0);
    // Row 1 is FARINHA although it was entered first, so the grid does not follow the order of
    // entry.
    t.balterar->click();
    EXPECT_EQ(t.ecodmateria->text(), QStringLiteral("000001"));
    EXPECT_EQ(t.evalor_unitario->text(), QStringLiteral("3,000"));
    digitar(t.equantidade, QStringLiteral("3"), false);
    t.bgravar->click();
    EXPECT_FALSE(t.pformacao->isVisible());
    // The line costs 3 x 3 = 9 and the materials 9 + 4 = 13. The expense is worked out again as
    // 1.3, which gives 14.3.
    EXPECT_EQ(comprometido(QStringLiteral("select CUSTO, PRECOCUSTO from c000079 where CODPRODUTO = '000001'")),
              QStringList{QStringLiteral("9|14.3")});

    // removing a raw material asks the release; refused, nothing goes
    liberar = false;
    t.bexcluir->click();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Erro!: Acesso não permitido!"));
    EXPECT_EQ(comprometido(QStringLiteral("select count(*) from c000079")), QStringList{QStringLiteral("2")});
    liberar = true;
    // With the release granted again, removing the product takes both of its material lines with
    // it.
    t.bexcluir_produto->click();
    EXPECT_EQ(comprometido(QStringLiteral("select count(*) from c000079")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(t.gprodutos->rowCount(), 0);
}

TEST_F(TelaIndustrializacao, IncluirSemProdutoAcabadoEDespesaPelaLista) {
    Tfrmindustrializacao t;
    t.show();
    // No formation exists yet, so there is no finished product to add a material to and the panel
    // must not open.
    t.bincluir->click();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Despesas!: Não foi Definido o Produto Acabado, Verifique!"));
    EXPECT_FALSE(t.pformacao->isVisible());

    sql("insert into c000090 (CODIGO, DESPESA, PERCENTUAL) values ('000002', 'ENERGIA', 5)");
    // Written straight to the table without PRECOCUSTO, so the value read after the second screen
    // opens can only come from that screen's own totalling.
    sql("insert into c000079 (CODIGO, PRODUTO, UNIDADE_PRODUTO, CODPRODUTO, QUANTIDADE, CUSTO) "
        "values ('000010', 'BOLO', 'UN', '000001', 1, 20)");
    // A second screen is needed because the first one was opened before this product existed.
    Tfrmindustrializacao u;
    u.show();
    // opening totalises the first product
    EXPECT_EQ(comprometido(QStringLiteral("select PRECOCUSTO from c000079")), QStringList{QStringLiteral("20")});
    ASSERT_EQ(u.gdespesas->rowCount(), 1);  // the empty line for a new one
    auto* tipos = qobject_cast<QComboBox*>(u.gdespesas->cellWidget(0, 0));
    ASSERT_TRUE(tipos);
    // Choosing a type in the blank line saves it: the 5% is copied from c000090, its value is 5%
    // of 20 = 1, and the product cost rises to 21.
    u.escolherTipoLinha(0, QStringLiteral("000002"));
    EXPECT_EQ(comprometido(QStringLiteral("select CODDESPESA, PERCENTUAL, VALOR from c000091")),
              QStringList{QStringLiteral("000002|5|1")});
    EXPECT_EQ(comprometido(QStringLiteral("select PRECOCUSTO from c000079")), QStringList{QStringLiteral("21")});
    EXPECT_EQ(u.ltotal_despesas->text(), QStringLiteral("R$ 1,000"));
    // The removal works on the current row, so the expense line is selected first.
    u.gdespesas->setCurrentCell(0, 1);
    u.bexcluir_despesa->click();
    EXPECT_TRUE(comprometido(QStringLiteral("select CODDESPESA from c000091")).isEmpty());
}

TEST_F(TelaIndustrializacao, TiposDeDespesa) {
    Tfrmindustrializacao t;
    t.show();
    t.paginas->setCurrentIndex(4);
    t.bincluir_tipo->click();
    // The code offered follows the highest one stored, 000001 from SetUp.
    EXPECT_EQ(t.ecod_despesa->text(), QStringLiteral("000002"));
    digitar(t.edespesa, QStringLiteral("frete"), false);
    digitar(t.epercentual, QStringLiteral("0"), false);
    t.bgravar_tipo->click();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Rendimentos!: Percentual Inválida, Verifique!"));
    EXPECT_EQ(roteiro->chamadas.back().tipo, QStringLiteral("erro"));
    // The comma is read as the decimal separator and stored as 2.5. The description typed in lower
    // case is stored as FRETE.
    digitar(t.epercentual, QStringLiteral("2,5"), false);
    t.bgravar_tipo->click();
    // a new row with the next code is started for the next type
    EXPECT_EQ(t.ecod_despesa->text(), QStringLiteral("000003"));
    // Escape abandons the row started with code 000003, so just two types remain in the table and
    // in the grid.
    QTest::keyClick(&t, Qt::Key_Escape);
    EXPECT_FALSE(t.pdespesa->isVisible());
    EXPECT_EQ(comprometido(QStringLiteral("select CODIGO, DESPESA, PERCENTUAL from c000090 order by CODIGO")),
              (QStringList{QStringLiteral("000001|MAO DE OBRA|10"), QStringLiteral("000002|FRETE|2.5")}));
    EXPECT_EQ(t.gtipos->rowCount(), 2);
}

TEST_F(TelaIndustrializacao, ListaDeReceitas) {
    produtos::Tfrmreceita r;
    r.show();
    // The table is empty, so the one row is the blank line for a new recipe.
    ASSERT_EQ(r.grade->rowCount(), 1);
    // Changing the cell text is enough to save: the screen gives the row its code, stores the name
    // in capitals and adds another blank line.
    r.grade->item(0, 1)->setText(QStringLiteral("pao de mel"));
    EXPECT_EQ(r.grade->item(0, 0)->text(), QStringLiteral("000001"));
    EXPECT_EQ(r.grade->rowCount(), 2);
    EXPECT_EQ(comprometido(QStringLiteral("select CODIGO, RECEITA from c000024")),
              QStringList{QStringLiteral("000001|PAO DE MEL")});

    r.grade->setCurrentCell(0, 1);
    // The answer must be queued before the key is sent, because the confirmation is raised and
    // answered inside that call. A no keeps the recipe.
    roteiro->respostas = {false};
    QTest::keyClick(&r, Qt::Key_F4);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Aviso: Confirma a exclusão desta receita?"));
    EXPECT_EQ(comprometido(QStringLiteral("select count(*) from c000024")), QStringList{QStringLiteral("1")});
    roteiro->respostas = {true};
    // The button follows the same confirmation as F4. After a yes the recipe is gone and the blank
    // line remains.
    r.bexcluir->click();
    EXPECT_EQ(comprometido(QStringLiteral("select count(*) from c000024")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(r.grade->rowCount(), 1);
}

}  // namespace
