// The product screen's grid, serial, nutrition and profitability pages: what
// they change is held until "Gravar", goes in its commit, and shows again
// when the product is opened anew.
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "produtos/ui/produto.h"
#include "produtos/ui/produto_grade.h"
#include "produtos/ui/produto_nutricional.h"
#include "produtos/ui/produto_rentabilidade.h"
#include "produtos/ui/produto_serial.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Sets up the product screen with a signed-in user 000003, whose code later shows up in serial
// write-offs. Edits are made through the widgets, and what was really saved is read back with
// `comprometido`.
class PaginasProduto : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado roteiro;
    // Answer of the authorisation stub; the lambda reads it at each call, so setting it false acts
    // out a supervisor's refusal from then on.
    bool liberar = true;

    void SetUp() override {
        // The tests compare texts such as "89,90", which depend on the process-wide number
        // formats.
        core::ajustarFormatosProcesso(core::formatosProcesso());
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        m->cod_usuario = QStringLiteral("000003");
        core::definirModulo(std::move(m));
        core::definirAutentica([this](const QString&, int) { return liberar; });
    }
    // The stub holds `this` and the module holds connections to `banco`, so both are dropped
    // before the fixture's members are destroyed.
    void TearDown() override {
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }
    void sql(const QString& texto) {
        db::Conexao& c = core::frmmodulo().Conexao;
        c.executar(texto);
        c.confirmar();
    }
    // `extra` and `valores` are spliced in after the last column and the last value, so both must
    // begin with a comma and list the same number of items. Price 89.9, cost 40 and stock 2 are
    // relied on by the checks further down.
    void produto(const QString& codigo, const QString& nome, const QString& extra = {}, const QString& valores = {}) {
        sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOVENDA, PRECOCUSTO, "
                           "IND_CFOP_VENDA_DENTRO, SITUACAO, ESTOQUE%1) values ('%2', '%3', 'UN', 89.9, 40, '5102', 0, 2%4)")
                .arg(extra, codigo, nome, valores));
    }
    // Opens a new connection for each query, so edits still held by the screen or left in an open
    // transaction do not show. Null fields become empty text: "1|" is a 1 followed by a null or an
    // empty value.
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
    // Brings a page to the front and returns it as its own type. The cast gives null if the page
    // at that index is of another type, which is why tests assert on the result.
    template <class T>
    T* mostrarPagina(produtos::Tfrmproduto& t, int indice) {
        auto* p = qobject_cast<T*>(t.pagina(indice));
        t.paginas->setCurrentWidget(p);
        return p;
    }
    // A cell without an item counts as an empty text, so positions in the list still match the
    // rows.
    static QStringList linhas(QTableWidget* g, int coluna) {
        QStringList r;
        for (int i = 0; i < g->rowCount(); ++i)
            r << (g->item(i, coluna) ? g->item(i, coluna)->text() : QString());
        return r;
    }
    // Saves a picture only when the environment variable names a folder; otherwise the widget is
    // not even resized. The size is two thirds of 1366 × 768, that is 910 × 512.
    static void retrato(QWidget& w, const char* nome) {
        if (const QByteArray pasta = qgetenv("OMBRISA_RETRATOS"); !pasta.isEmpty()) {
            w.resize(1366 * 2 / 3, 768 * 2 / 3);
            w.grab().save(QString::fromUtf8(pasta + "/" + nome + ".png"));
        }
    }
};

TEST_F(PaginasProduto, GradeGeradaEGravadaComOProduto) {
    produto(QStringLiteral("000045"), QStringLiteral("TENIS"), QStringLiteral(", CODBARRA, CODSUBGRUPO"),
            QStringLiteral(", '7891234567895', '000003'"));
    produto(QStringLiteral("000046"), QStringLiteral("RELOGIO"), QStringLiteral(", USA_SERIAL"), QStringLiteral(", 1"));
    // The two sizes of subgroup 000003, from which one grid row each will be generated for the
    // product of that subgroup.
    sql(QStringLiteral("insert into c000020 (CODIGO, CODSUBGRUPO, NUMERACAO, ORDEM) values ('000010', '000003', '38', 1)"));
    sql(QStringLiteral("insert into c000020 (CODIGO, CODSUBGRUPO, NUMERACAO, ORDEM) values ('000011', '000003', '39', 2)"));
    {
        produtos::Tfrmproduto t;
        t.show();
        t.irPara(QStringLiteral("000045"));
        auto* g = mostrarPagina<produtos::PaginaGrade>(t, 2);
        ASSERT_TRUE(g);
        EXPECT_FALSE(g->bgerar->isEnabled());
        // Generating needs both edit mode and the box checked; before that the button is disabled.
        t.alterar();
        g->cusa_grade->click();
        ASSERT_TRUE(g->bgerar->isEnabled());
        g->bgerar->click();
        // A generated barcode is 978, the product code, a three-digit row number and an EAN-13
        // check digit. For 978000045001 the odd places add up to 22 and the even ones to 12, so 22
        // + 3 × 12 = 58 and the digit is 2.
        EXPECT_EQ(linhas(g->grade, 3), (QStringList{"9780000450012", "9780000450029"}));
        EXPECT_EQ(linhas(g->grade, 4), (QStringList{"1,000", "1,000"}));
        EXPECT_EQ(linhas(g->grade, 6), (QStringList{"89,90", "89,90"}));
        g->grade->item(1, 5)->setText(QStringLiteral("preto"));
        // Generated rows and the typed colour are still held by the page at this point.
        EXPECT_EQ(comprometido(QStringLiteral("select count(*) from c000021")), QStringList{"0"});
        retrato(t, "produto_grade");
        t.gravar();
        ASSERT_FALSE(t.editando());
        EXPECT_EQ(comprometido(QStringLiteral("select NUMERACAO, CODBARRA, ESTOQUE, COR from c000021 order by CODIGO")),
                  (QStringList{"38|9780000450012|1|", "39|9780000450029|1|preto"}));
        EXPECT_EQ(comprometido(QStringLiteral("select USA_GRADE from c000025 where CODIGO = '000045'")), QStringList{"1"});

        // cleared without the supervisor: nothing; with him and then cancelled: nothing either
        liberar = false;
        g->blimpar->click();
        EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Acesso não permitido!"));
        EXPECT_FALSE(t.editando());
        liberar = true;
        g->blimpar->click();
        EXPECT_TRUE(t.editando());
        // Clearing takes the rows off the page and puts the screen in edit mode, but the database
        // keeps them, so cancelling can bring both back.
        EXPECT_EQ(g->grade->rowCount(), 0);
        t.cancelar();
        EXPECT_EQ(g->grade->rowCount(), 2);

        // a product with serials takes no grid
        t.irPara(QStringLiteral("000046"));
        t.alterar();
        g->cusa_grade->click();
        EXPECT_EQ(roteiro->chamadas.back().texto,
                  QStringLiteral("Este produto utiliza controle de seriais! Impossível usar grade!"));
        // The refusal has to undo the click as well, or the box would be saved as checked.
        EXPECT_FALSE(g->cusa_grade->isChecked());
        t.cancelar();
    }
    // A new screen, built after the first was destroyed, so what it shows can only come from the
    // database.
    produtos::Tfrmproduto t;
    t.show();
    t.irPara(QStringLiteral("000045"));
    auto* g = mostrarPagina<produtos::PaginaGrade>(t, 2);
    EXPECT_TRUE(g->cusa_grade->isChecked());
    EXPECT_EQ(linhas(g->grade, 5), (QStringList{"", "preto"}));

    // the grid just checked, not yet saved, already bars serials
    produto(QStringLiteral("000048"), QStringLiteral("BONE"));
    t.irPara(QStringLiteral("000048"));
    t.alterar();
    g->cusa_grade->click();
    auto* s = mostrarPagina<produtos::PaginaSerial>(t, 3);
    // The serial page has to look at the box on the grid page, because the database does not yet
    // know that this product uses a grid.
    s->cusa_serial->click();
    EXPECT_EQ(roteiro->chamadas.back().texto,
              QStringLiteral("Este produto utiliza grade de preços, impossível usar controle de seriais!"));
    EXPECT_FALSE(s->cusa_serial->isChecked());
    t.gravar();
    EXPECT_EQ(comprometido(QStringLiteral("select USA_GRADE, USA_SERIAL from c000025 where CODIGO = '000048'")),
              QStringList{"1|"});
}

// Follows serials through their states in c000022: 1 is in stock, 2 sold and 3 written off. New
// ones are added on the sheet, then one is written off and one deleted on the product screen.
TEST_F(PaginasProduto, SerialBaixadoNaNavegacaoEntraEmEdicaoEGravaComOProduto) {
    produto(QStringLiteral("000007"), QStringLiteral("CELULAR"), QStringLiteral(", USA_SERIAL"), QStringLiteral(", 1"));
    sql(QStringLiteral("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO, CODNOTA, NUMERONOTA) values "
                       "('000001', '000007', 'SN-1', 1, '000040', '555')"));
    sql(QStringLiteral("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO, CODNOTA, CLIENTE) values "
                       "('000002', '000007', 'SN-2', 2, '000040', 'MARIA')"));
    // The sequence is set past the two codes inserted by hand, so the codes drawn for new serials
    // do not collide with them.
    sql(QStringLiteral("insert into c000000 (CODIGO, TABELA, SEQUENCIA) values ('000022', 'SERIAIS', 3)"));
    {
        produtos::TfrmProduto_serial_ficha f(QStringLiteral("000007"));
        f.show();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Inclusão de Serial"));
        f.efornecedor->setText(QStringLiteral("9"));
        QTest::keyClick(f.efornecedor, Qt::Key_Return);
        EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Fornecedor não cadastrado!"));
        sql(QStringLiteral("insert into c000009 (CODIGO, NOME) values ('000009', 'DISTRIBUIDORA')"));
        // The box still holds 9; the same key now finds the supplier, because the lookup goes to
        // the database each time.
        QTest::keyClick(f.efornecedor, Qt::Key_Return);
        EXPECT_EQ(f.lfornecedor->text(), QStringLiteral("DISTRIBUIDORA"));
        f.enota->setText(QStringLiteral("777"));
        f.epreco->setText(QStringLiteral("350,00"));
        // Filling the last row makes the list append an empty one, which is where the next serial
        // is typed.
        f.lista->setItem(0, 0, new QTableWidgetItem(QStringLiteral("SN-3")));
        ASSERT_EQ(f.lista->rowCount(), 2);  // a blank row waits below
        f.lista->setItem(1, 0, new QTableWidgetItem(QStringLiteral("SN-4")));
        retrato(f, "produto_serial_ficha");
        f.bgravar->click();
        EXPECT_EQ(f.result(), QDialog::Accepted);
    }
    // The sheet commits on its own, without the product screen. Both serials get the shared
    // supplier, note and price, and the blank third row is not saved.
    EXPECT_EQ(comprometido(QStringLiteral("select SERIAL, NUMERONOTA, CODFORNECEDOR, PRECOCUSTO, SITUACAO, CODNOTA from "
                                          "c000022 where CODNOTA = 'AVULSO' order by CODIGO")),
              (QStringList{"SN-3|777|000009|350|1|AVULSO", "SN-4|777|000009|350|1|AVULSO"}));
    {
        produtos::Tfrmproduto t;
        t.show();
        auto* s = mostrarPagina<produtos::PaginaSerial>(t, 3);
        ASSERT_TRUE(s);
        // No product was chosen: the screen opens on the only one there is.
        EXPECT_EQ(linhas(s->lista, 2), (QStringList{"SN-1", "SN-2", "SN-3", "SN-4"}));
        // Red marks a sold serial.
        EXPECT_EQ(s->lista->item(1, 0)->background().color(), QColor(0xFF, 0, 0));
        retrato(t, "produto_seriais");
        // Typing is enough to select the row, and case is ignored.
        s->elocalizar->setText(QStringLiteral("sn-2"));
        EXPECT_EQ(s->lista->currentRow(), 1);
        s->bbaixar_serial->click();
        EXPECT_EQ(roteiro->chamadas.back().texto,
                  QStringLiteral("Este serial já foi vendido! Impossível BAIXAR/RETORNAR o mesmo!"));

        // a refused release changes nothing
        s->elocalizar->setText(QStringLiteral("SN-1"));
        liberar = false;
        s->bbaixar_serial->click();
        EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Acesso não permitido!"));
        EXPECT_FALSE(t.editando());
        liberar = true;

        roteiro->respostas.push_back(true);
        s->bbaixar_serial->click();
        EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Tem certeza que deseja BAIXAR este serial do Estoque?"));
        // Writing off while browsing starts an edit of the product, so the change can still be
        // cancelled.
        EXPECT_TRUE(t.editando());
        EXPECT_EQ(s->lista->item(0, 5)->text(), QStringLiteral("BAIXADO - 000003"));
        // SN-3 was typed on the sheet: it may go; SN-2 came with a purchase
        s->elocalizar->setText(QStringLiteral("SN-3"));
        roteiro->respostas.push_back(true);
        s->bexcluir_serial->click();
        s->elocalizar->setText(QStringLiteral("SN-2"));
        roteiro->respostas.push_back(true);
        s->bexcluir_serial->click();
        EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Este serial não pode ser excluído!"));
        // The write-off has not posted its movement yet, and adding SN-3 and SN-4 on the sheet
        // posted none at all.
        EXPECT_EQ(comprometido(QStringLiteral("select count(*) from c000032")), QStringList{"0"});
        t.gravar();
        ASSERT_FALSE(t.editando());
    }
    EXPECT_EQ(comprometido(QStringLiteral("select SERIAL, SITUACAO, CLIENTE from c000022 order by CODIGO")),
              (QStringList{"SN-1|3|BAIXADO - 000003", "SN-2|2|MARIA", "SN-4|1|"}));
    // Saving posts kind 5 for one unit at the product's cost of 40, with the signed-in user in the
    // seller column.
    EXPECT_EQ(comprometido(QStringLiteral("select MOVIMENTO, MOVIMENTO_ESTOQUE, UNITARIO, TOTAL, CODVENDEDOR from c000032")),
              QStringList{"5|-1|40|40|000003"});
    // The opening stock of 2 less the one written off.
    EXPECT_EQ(comprometido(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000007'")),
              QStringList{"1"});

    // reopened: the write-off shows; returning it and cancelling leaves it written off
    produtos::Tfrmproduto t;
    t.show();
    auto* s = mostrarPagina<produtos::PaginaSerial>(t, 3);
    // Pale yellow marks a written-off serial.
    EXPECT_EQ(s->lista->item(0, 0)->background().color(), QColor(0xF8, 0xFA, 0xA0));
    s->lista->setCurrentCell(0, 2);
    roteiro->respostas.push_back(true);
    // The same button asks the opposite question when the serial is already written off.
    s->bbaixar_serial->click();
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Tem certeza que deseja RETORNAR este serial para o Estoque?"));
    EXPECT_TRUE(s->lista->item(0, 5)->text().isEmpty());
    t.cancelar();
    EXPECT_EQ(s->lista->item(0, 5)->text(), QStringLiteral("BAIXADO - 000003"));
    // The cancelled return left no movement behind, so the write-off is still the only one.
    EXPECT_EQ(comprometido(QStringLiteral("select count(*) from c000032")), QStringList{"1"});

    // a product not yet saved takes no committed serials: its code may still be given back
    t.incluir();
    ASSERT_TRUE(t.editando());
    // If the sheet did open, its modal loop would block the test; the timer closes it after half a
    // second so the checks below can fail instead of hanging.
    QTimer::singleShot(500, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    s->bincluir_serial->click();
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Grave o produto antes de incluir seriais!"));
    t.cancelar();
}

TEST_F(PaginasProduto, TabelaNutricionalCriadaEGravada) {
    produto(QStringLiteral("000010"), QStringLiteral("BISCOITO"));
    {
        produtos::Tfrmproduto t;
        t.show();
        auto* n = mostrarPagina<produtos::PaginaNutricional>(t, 5);
        ASSERT_TRUE(n);
        // The cover hides the fields while the product has no nutrition table; creating one
        // removes it and starts an edit.
        EXPECT_TRUE(n->capa->isVisible());
        n->bcriar->click();
        ASSERT_TRUE(t.editando());
        EXPECT_FALSE(n->capa->isVisible());
        n->eporcao->setText(QStringLiteral("30g (6 biscoitos)"));
        n->quantidade(QStringLiteral("VALOR_CALORICO"))->setEditText(QStringLiteral("120"));
        n->vd(QStringLiteral("VALOR_CALORICO"))->setText(QStringLiteral("6"));
        // An entry chosen from the list is saved as its leading number, 65533, and must come back
        // as the full text.
        n->quantidade(QStringLiteral("SODIO"))->setCurrentIndex(1);  // "65533 - MENOR QUE 5mg"
        n->quantidade(QStringLiteral("GORDURASTOTAIS"))->setEditText(QStringLiteral("2,5"));
        // The same 2,5 is accepted for total fat just above but not here: proteins take whole
        // numbers, so the save below is refused.
        n->quantidade(QStringLiteral("PROTEINAS"))->setEditText(QStringLiteral("2,5"));
        retrato(t, "produto_nutricional");
        t.gravar();
        // A refused save leaves the edit open, so the value can be corrected and saved again.
        EXPECT_TRUE(t.editando());
        EXPECT_TRUE(roteiro->chamadas.back().texto.startsWith(QStringLiteral("Valor inválido em \"PROTEÍNAS\"")));
        n->quantidade(QStringLiteral("PROTEINAS"))->setEditText(QStringLiteral("2"));
        // hasFocus holds only inside the active window, which a test has to set itself.
        QApplication::setActiveWindow(&t);
        n->vd(QStringLiteral("SODIO"))->setFocus();
        // Return in the last box leads on to the save button.
        QTest::keyClick(n->vd(QStringLiteral("SODIO")), Qt::Key_Return);
        EXPECT_TRUE(t.bgravar->hasFocus());
        t.gravar();
        ASSERT_FALSE(t.editando());
    }
    // FERRO was never filled in, so its field at the end is empty instead of 0.
    EXPECT_EQ(comprometido(QStringLiteral("select CODIGO, CODPRODUTO, PORCAO, VALOR_CALORICO, VALOR_CALORICO_VD, PROTEINAS, "
                                          "GORDURASTOTAIS, SODIO, FERRO from c000028")),
              QStringList{"000001|000010|30g (6 biscoitos)|120|6|2|2.5|65533|"});
    produtos::Tfrmproduto t;
    t.show();
    auto* n = mostrarPagina<produtos::PaginaNutricional>(t, 5);
    EXPECT_FALSE(n->capa->isVisible());
    EXPECT_EQ(n->quantidade(QStringLiteral("SODIO"))->currentText(), QStringLiteral("65533 - MENOR QUE 5mg"));
    EXPECT_EQ(n->quantidade(QStringLiteral("GORDURASTOTAIS"))->currentText(), QStringLiteral("2,5"));
}

TEST_F(PaginasProduto, RentabilidadeComProdutoEPerdaGravadaComOProduto) {
    // Switches profitability on in c000001 before the screen is built.
    sql(QStringLiteral("update c000001 set USA_RENTABILIDADE = 1"));
    produto(QStringLiteral("000001"), QStringLiteral("BOI"));
    produto(QStringLiteral("000002"), QStringLiteral("PICANHA"));
    {
        produtos::Tfrmproduto t;
        t.show();
        t.irPara(QStringLiteral("000001"));
        auto* r = mostrarPagina<produtos::PaginaRentabilidade>(t, 6);
        ASSERT_TRUE(r);
        r->badicionar->click();
        // Adding is refused until the product's own box is checked; clicking that box is also what
        // starts the edit.
        EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Este produto não utiliza rentabilidade! Favor verificar!"));
        r->cusa_rentabilidade->click();
        ASSERT_TRUE(t.editando());
        r->ecodigo->setText(QStringLiteral("9"));
        QTest::keyClick(r->ecodigo, Qt::Key_Return);
        EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Produto não cadastrado!"));
        r->ecodigo->setText(QStringLiteral("2"));
        // The short code 2 is completed to 000002 by the lookup, while 9 matched no product.
        QTest::keyClick(r->ecodigo, Qt::Key_Return);
        EXPECT_EQ(r->lproduto->text(), QStringLiteral("PICANHA"));
        r->epercentual->setText(QStringLiteral("12,5"));
        r->badicionar->click();
        // A loss is a row without a real product: code 000000 and a fixed name stand in for one,
        // and no lookup is needed.
        r->rperda->click();
        EXPECT_EQ(r->ecodigo->text(), QStringLiteral("000000"));
        EXPECT_EQ(r->lproduto->text(), QStringLiteral("P E R D A"));
        r->epercentual->setText(QStringLiteral("30"));
        r->badicionar->click();
        // 12,5 for the cut and 30 for the loss; after adding, the choice goes back to product for
        // the next row.
        EXPECT_EQ(r->ltotal->text(), QStringLiteral("42,50%"));
        EXPECT_TRUE(r->rproduto->isChecked());
        EXPECT_EQ(comprometido(QStringLiteral("select count(*) from c000078")), QStringList{"0"});
        retrato(t, "produto_rentabilidade");
        t.gravar();
        ASSERT_FALSE(t.editando());
    }
    EXPECT_EQ(comprometido(QStringLiteral("select RENTABILIDADE, CODPRODUTO, PRODUTO, RENDIMENTO from c000078 order by CODIGO")),
              (QStringList{"000001|000002|PICANHA|12.5", "000001|000000|P E R D A|30"}));
    EXPECT_EQ(comprometido(QStringLiteral("select USA_RENTABILIDADE from c000025 where CODIGO = '000001'")),
              QStringList{"1"});
    produtos::Tfrmproduto t;
    t.show();
    t.irPara(QStringLiteral("000001"));
    auto* r = mostrarPagina<produtos::PaginaRentabilidade>(t, 6);
    EXPECT_EQ(linhas(r->lista, 1), (QStringList{"PICANHA", "P E R D A"}));
    // Row 1 is the loss, so deleting it must take 30 off the total and leave 12,50%.
    r->lista->setCurrentCell(1, 0);
    liberar = false;
    r->bexcluir->click();
    // The refused release leaves both the list and the browsing state as they were.
    EXPECT_EQ(r->lista->rowCount(), 2);
    EXPECT_FALSE(t.editando());
    liberar = true;
    r->bexcluir->click();
    EXPECT_EQ(r->ltotal->text(), QStringLiteral("12,50%"));
    r->lista->item(0, 2)->setText(QStringLiteral("50"));
    // Lets any work queued by the cell change run before the total is read.
    QApplication::processEvents();
    EXPECT_EQ(r->ltotal->text(), QStringLiteral("50,00%"));
    t.gravar();
    // The row deleted and the percentage edited in the cell reach the database together, in the
    // same save.
    EXPECT_EQ(comprometido(QStringLiteral("select CODPRODUTO, RENDIMENTO from c000078")), QStringList{"000002|50"});
}

}  // namespace
