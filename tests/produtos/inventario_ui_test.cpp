/*
 * Drives the inventory screen, its entry sheet and the product list by clicking their widgets
 * against a test database. The fixture registers a process-wide module with open connections, an
 * authorisation stub and a temporary application folder, then seeds two products. Messages and
 * questions go to `roteiro`, which records their text and hands out the queued answers. The
 * screens' own hooks, such as `abrirFicha` and `mostrar`, are replaced with lambdas so that sheets
 * and previews run without a user.
 */
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "platform/caminhos.h"
#include "produtos/ui/inventario.h"
#include "produtos/ui/lista_produto.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class InventarioTelas : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado roteiro;
    QTemporaryDir pasta;
    // Answer of the authorisation stub, read at the moment of asking, so a test can switch it
    // midway.
    bool liberar = true;

    void SetUp() override {
        core::ajustarFormatosProcesso(core::formatosProcesso());
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->ConexaoLocal.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        m->cod_usuario = QStringLiteral("000001");
        core::definirModulo(std::move(m));
        // The lambda keeps `this`, so TearDown must remove it before the fixture object goes away.
        core::definirAutentica([this](const QString&, int) { return liberar; });
        platform::definirDiretorioAplicacao(pasta.path());
        // QFile::copy creates no folders, so this one must exist before a test copies a template
        // into it.
        QDir().mkpath(pasta.filePath(QStringLiteral("rel")));
        // The cost of 2.999 has a third decimal so that cutting (2,99) and rounding (3,00) give
        // different results. Barcodes end in the last three digits of the code: 000002 gets
        // 789002.
        for (const auto& [codigo, nome] : {std::pair{"000001", "FEIJAO"}, std::pair{"000002", "ARROZ"}})
            db::Consulta(core::frmmodulo().Conexao,
                         QStringLiteral("insert into c000025 (CODIGO, PRODUTO, SITUACAO, ESTOQUE, UNIDADE, PRECOCUSTO, "
                                        "PRECOVENDA, TIPO, CST, ALIQUOTA, CODBARRA) values (:C, :N, 0, 4, 'UN', 2.999, 5, "
                                        "'VENDA', '000', 17, :B)"))
                .param(QStringLiteral("C"), QString::fromLatin1(codigo))
                .param(QStringLiteral("N"), QString::fromLatin1(nome))
                .param(QStringLiteral("B"), QStringLiteral("789") + QString::fromLatin1(codigo).right(3))
                .executar();
        core::frmmodulo().Conexao.confirmar();
    }
    // Runs before the members are destroyed, so the module and its connections go while `banco`
    // still exists.
    void TearDown() override {
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }
    // Searches from the newest call backwards, skipping other kinds, and gives an empty string if
    // there was none of this kind.
    QString ultimo(const QString& tipo) {
        for (auto i = roteiro->chamadas.rbegin(); i != roteiro->chamadas.rend(); ++i)
            if (i->tipo == tipo)
                return i->texto;
        return {};
    }
};

TEST_F(InventarioTelas, FiltraGeraIncluiExcluiTruncaEImprime) {
    produtos::TfrmInventario t;
    t.rmes->setValue(6);
    t.rano->setValue(2025);
    roteiro->respostas = {true};
    t.bfiltrar->click();
    EXPECT_EQ(ultimo(QStringLiteral("pergunta")), QStringLiteral("Inventário não cadastrado! Deseja criá-lo?"));
    EXPECT_FALSE(t.pgerar->isHidden());
    EXPECT_EQ(t.rgmes->value(), 6);
    t.edata->setDate(QDate(2025, 6, 30));
    t.eposterior->setDate(QDate(2025, 7, 1));
    t.bgerar->click();
    EXPECT_EQ(ultimo(QStringLiteral("informacao")), QStringLiteral("Processamento concluído!"));
    EXPECT_TRUE(t.pgerar->isHidden());
    EXPECT_EQ(t.grid->rowCount(), 2);
    EXPECT_EQ(t.lquantidade->text(), QStringLiteral("2"));
    EXPECT_TRUE(t.bincluir->isEnabled());
    t.bgerar->click();  // the same month again
    EXPECT_TRUE(ultimo(QStringLiteral("erro")).contains(QStringLiteral("06/2025")));
    EXPECT_EQ(t.grid->rowCount(), 2);

    // deleting one row lowers the count; the sheet adds it back and raises it
    t.grid->sortItems(0);
    // Row 0 after sorting has to be product 000001: the sheet below enters that one again, and a
    // product still in the period would be refused.
    t.grid->setCurrentCell(0, 0);
    roteiro->respostas = {true};
    t.bexcluir->click();
    EXPECT_EQ(t.lquantidade->text(), QStringLiteral("1"));
    int aberturas = 0;
    // The screen offers the sheet again after a saved entry, so the second call answers Rejected
    // to end the round; hence two openings for one new row.
    t.abrirFicha = [&](produtos::Tfrminventario_ficha& f) {
        if (++aberturas > 1)
            return int(QDialog::Rejected);
        f.eproduto->setText(QStringLiteral("1"));
        // Return looks the product up and fills in its stock of 4, so the 3 has to be set after
        // this key.
        QTest::keyClick(f.eproduto, Qt::Key_Return);
        f.eestoque->setValue(3);
        f.bgravar->click();
        return f.result();
    };
    t.bincluir->click();
    EXPECT_EQ(aberturas, 2);
    EXPECT_EQ(t.lquantidade->text(), QStringLiteral("2"));

    // a refused release changes nothing
    liberar = false;
    t.bzerar->click();
    EXPECT_EQ(ultimo(QStringLiteral("erro")), QStringLiteral("Acesso não permitido!"));
    EXPECT_NE(t.ltotal->text(), QStringLiteral("0,00"));

    // `liberar` is still false here: cutting the costs goes through on a yes to the question,
    // without a release.
    roteiro->respostas = {true};
    t.btruncar->click();
    EXPECT_EQ(ultimo(QStringLiteral("informacao")), QStringLiteral("Processamento concluído!"));
    t.grid->sortItems(0);
    // 2.999 is cut to 2,99 and shown with three decimals; rounding would have left 3,000.
    EXPECT_EQ(t.grid->item(0, 7)->text(), QStringLiteral("2,990"));
    EXPECT_EQ(t.ltotal->text(), QStringLiteral("20,93"));  // 3 × 2,99 + 4 × 2,99

    platform::Documento livro;
    t.mostrar = [&](const platform::Documento& d) { livro = d; };
    t.abrirDados = [](produtos::Tfrmdados_inventario& d) {
        d.enumero->setText(QStringLiteral("7"));
        d.edata_inventario->setText(QStringLiteral("30/06/2025"));
        d.bimprimir->click();
        return d.result();
    };
    t.bimprimir->click();
    EXPECT_GE(livro.paginas.size(), 3u);
    QFile f(pasta.filePath(QStringLiteral("bd/eDI.inf")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("1000007\n2\n3\n4\n5\n6\n730/06/2025"));
}

TEST_F(InventarioTelas, FichaRecusaProdutoRepetidoEDesconhecido) {
    // The empty last field means no later date was given, which is why the sheet hides
    // `lposterior`.
    const produtos::PeriodoInventario p{2025, 6, QDate(2025, 6, 30), {}};
    produtos::Tfrminventario_ficha f(core::frmmodulo().Conexao, p);
    EXPECT_TRUE(f.lposterior->isHidden());
    f.bgravar->click();
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Favor informar o produto!"));
    EXPECT_EQ(roteiro->chamadas.back().titulo, QStringLiteral("Atenção"));
    f.eproduto->setText(QStringLiteral("99"));
    QTest::keyClick(f.eproduto, Qt::Key_Return);
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Produto não encontrado!"));
    // The same box takes a barcode: 789002 belongs to ARROZ.
    f.eproduto->setText(QStringLiteral("789002"));
    QTest::keyClick(f.eproduto, Qt::Key_Return);
    EXPECT_EQ(f.enome->text(), QStringLiteral("ARROZ"));
    // 4 in stock at 2.999 is 11.996, shown rounded to 12,00.
    EXPECT_EQ(f.ltotal->text(), QStringLiteral("12,00"));
    f.bgravar->click();
    ASSERT_TRUE(f.incluido());
    produtos::Tfrminventario_ficha g(core::frmmodulo().Conexao, p);
    g.eproduto->setText(QStringLiteral("000002"));
    // No Return was pressed in this second sheet, so saving itself has to resolve the product and
    // find the repeat.
    g.bgravar->click();
    EXPECT_EQ(roteiro->chamadas.back().texto,
              QStringLiteral("Este produto já está lançado para este período! Favor verificar!"));
    EXPECT_FALSE(g.incluido());
}

TEST_F(InventarioTelas, ListaDeProdutosHabilitaFiltrosEVisualiza) {
    produtos::Tfrmlista_produto2 t;
    EXPECT_TRUE(t.combo_produto->isEnabled());
    EXPECT_TRUE(t.gperiodo->isHidden());
    t.combo_relatorio->setCurrentIndex(21);
    EXPECT_FALSE(t.combo_grupo->isEnabled());
    EXPECT_TRUE(t.combo_cst->isEnabled());
    EXPECT_FALSE(t.combo_produto->isEnabled());
    t.combo_relatorio->setCurrentIndex(16);
    EXPECT_TRUE(t.combo_produto->isEnabled());
    t.combo_relatorio->setCurrentIndex(1);
    EXPECT_TRUE(t.combo_inventario->isEnabled());
    // a lookup closed without a choice puts the box back on "TODOS"
    t.escolherGrupo = [](QWidget*) { return std::nullopt; };
    t.combo_grupo->setCurrentIndex(1);
    // Qt emits `activated` for a user's choice but not for setCurrentIndex, so the test emits it
    // by hand.
    emit t.combo_grupo->activated(1);
    EXPECT_EQ(t.combo_grupo->currentText(), QStringLiteral("TODOS"));
    t.escolherMarca = [](QWidget*) { return std::optional<QString>(QStringLiteral("000001 MARCA X")); };
    t.combo_marca->setCurrentIndex(1);
    emit t.combo_marca->activated(1);
    EXPECT_EQ(t.filtros().marca, QStringLiteral("000001 MARCA X"));
    t.combo_marca->setCurrentIndex(0);

    platform::Documento doc;
    t.mostrar = [&](const platform::Documento& d) { doc = d; };
    // The template comes from the source tree named by the environment variable; without it the
    // report below would have no page to count.
    QFile::copy(QString::fromUtf8(qgetenv("OMBRISA_FONTES")) + QStringLiteral("/rel/f000026.xml"),
                pasta.filePath(QStringLiteral("rel/f000026.xml")));
    t.bvisualizar->click();
    EXPECT_EQ(doc.paginas.size(), 1u);
    t.combo_relatorio->setCurrentIndex(7);  // no template shipped in this folder
    t.bvisualizar->click();
    // With the template absent, the message has to name the one that could not be found.
    EXPECT_TRUE(roteiro->chamadas.back().texto.contains(QStringLiteral("f000101")));
}

}  // namespace
