/*
 * Keys items into the invoice item window as a user would and checks the fields, the messages and
 * the invoice it changes. Each window works on an invoice passed in by reference: -1 opens it for
 * a new item and an index for changing that one, and F2 saves into the invoice while Esc leaves it
 * alone. Typing a product and pressing Enter looks it up and may open a modal picker for its
 * serial or grid, so the picker's steps must be queued before that Enter. The database is filled
 * anew for each test with one product for each kind of entry.
 */
#include "core/formatos.h"
#include "core/modulo.h"
#include "db/conexao.h"
#include "db/erro.h"
#include "fiscal/ui/notafiscal_item.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using core::Moeda;
using fiscal::NotaSaida;
using fiscal::TfrmNotaFiscal_Item2;

// Reads a literal with a decimal point, as in "5.4". The result is dereferenced unchecked, so only
// valid amounts may be passed.
Moeda m(const char* t) { return *Moeda::deTexto(QString::fromLatin1(t)); }

// Sets up the products the tests rely on: 000123 is plain, 000300 has two serials, 000200 has two
// grids, and 000400 has neither a price nor a CSOSN.
class ItemNotaTela : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;

    void SetUp() override {
        // The amounts are compared as shown on screen, with a decimal comma, as in "30,00".
        core::adotarFormatosBrasileiros();
        auto mod = std::make_unique<core::Tfrmmodulo>();
        mod->Conexao.abrir(banco.parametros());
        mod->econexao2.abrir(banco.parametros());
        // The products carry no stock quantity of their own, so without this the entry would stop
        // at the stock message; one case below turns it off for that purpose.
        mod->vestoque_negativo = true;
        core::definirModulo(std::move(mod));
        for (const char* s : {
                 "update c000004 set OPTANTE_SIMPLES = 'N', SUBSTITUTO_TRIBUTARIO = 'N', CRT = '1' where CODIGO = "
                 "'000001'",
                 "insert into c000030 (CFOP, NATUREZA, TIPO) values ('5102', 'VENDA DE MERCADORIA', '2')",
                 "insert into c000083 (CODIGO, SITUACAO) values ('000', 'TRIBUTADA INTEGRALMENTE')",
                 "update or insert into CSOSN (CODIGO, DESCRICAO) values ('102', 'SEM CRÉDITO') matching (CODIGO)",
                 "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, CST, CSOSN, ALIQUOTA) "
                 "values ('000123', '7891000100103', 'ARROZ TIPO 1', 'UN', 0, 10, '000', '102', 18)",
                 "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, CST, CSOSN, "
                 "USA_SERIAL) values ('000300', '7890000000300', 'CELULAR', 'UN', 0, 900, '000', '102', 1)",
                 "insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, CST, CSOSN, USA_GRADE) values "
                 "('000200', 'CAMISA POLO', 'UN', 0, 50, '000', '102', 1)",
                 "insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, CST) values ('000400', "
                 "'BRINDE', 'UN', 0, 0, '000')",
                 "insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values ('000001', '000200', 'P', 10)",
                 "insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values ('000002', '000200', 'M', 5)",
                 "insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO, ESTOQUE) values ('000001', '000300', "
                 "'SN-001', 1, 1)",
                 "insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO, ESTOQUE) values ('000002', '000300', "
                 "'SN-002', 1, 1)",
             })
            try {
                // Decoded as UTF-8 because one of the descriptions has an accent.
                db::Consulta(core::frmmodulo().Conexao, QString::fromUtf8(s)).executar();
            } catch (const db::Erro& x) {
                // Does not stop the loop, so one run reports every statement that fails, with the
                // database's own detail.
                ADD_FAILURE() << x.detalhe().toStdString();
            }
        core::frmmodulo().Conexao.confirmar();
    }
    void TearDown() override { core::definirModulo(nullptr); }

    // A fresh invoice with its CFOP set but no items; a new item window takes its CFOP from here.
    static NotaSaida nota() {
        NotaSaida n;
        n.codigo = QStringLiteral("000077");
        n.cfop = QStringLiteral("5102");
        n.natureza = QStringLiteral("VENDA DE MERCADORIA");
        return n;
    }
    // Empties the log on reading, so each check sees just the dialogs since the one before.
    QStringList mensagens() {
        QStringList r;
        for (const teste::ChamadaDialogo& c : dialogos->chamadas)
            r << c.titulo + QStringLiteral(": ") + c.texto;
        dialogos->chamadas.clear();
        return r;
    }
    static void ativar(QWidget& w) {
        w.show();
        // Key presses and focus checks depend on the window being active, so this waits until it
        // really is.
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // Replaces the whole content and presses Enter, which is what sets off the field's lookup or
    // calculation; setting the text alone would not play that step. If Enter opens a picker, this
    // returns only after the picker closes.
    static void digitar(QLineEdit* e, const QString& texto) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Return);
    }
    // The picker the next step opens: its title, then Enter on row `linha`.
    static void escolherNoSeletor(QString* titulo, int linha) {
        // Fires inside the picker's own event loop. It writes through the pointer, so the caller's
        // string must still exist when it runs.
        QTimer::singleShot(0, [titulo, linha] {
            QWidget* w = QApplication::activeModalWidget();
            // With no picker open the title stays empty, and the caller's comparison of the title
            // then fails without a crash here.
            if (!w)
                return;
            *titulo = w->windowTitle();
            auto* g = w->findChild<QTableWidget*>();
            g->setCurrentCell(linha, 0);
            // Enter takes the row and closes the picker, which lets the blocked digitar call go
            // on.
            QTest::keyClick(g, Qt::Key_Return);
        });
    }
};

// Three items as a user keys them (by code, by barcode with a serial, with a
// grid), then the first changed: the invoice holds them and its header
// follows by difference.
TEST_F(ItemNotaTela, IncluiTresItensEAltera) {
    NotaSaida n = nota();
    {
        TfrmNotaFiscal_Item2 t(n, -1);
        ativar(t);
        EXPECT_EQ(t.pState->text(), QStringLiteral("Inclusão"));
        EXPECT_EQ(t.ed_cfop->text(), QStringLiteral("5102"));
        digitar(t.ed_produto, QStringLiteral("000123"));
        // The field that took the code now shows the product's name, so the code itself has to be
        // read from ed_codigo.
        EXPECT_EQ(t.ed_produto->text(), QStringLiteral("ARROZ TIPO 1"));
        EXPECT_EQ(t.focusWidget(), t.ed_qtde);
        digitar(t.ed_qtde, QStringLiteral("3"));
        // 3 units at the registered price of 10.
        EXPECT_EQ(t.ed_total->text(), QStringLiteral("30,00"));
        digitar(t.ed_cfop, QStringLiteral("5102"));  // the CFOP rule: the full rate's ICMS
        QTest::keyClick(t.focusWidget(), Qt::Key_F2);
        EXPECT_TRUE(t.alterou());
        EXPECT_TRUE(t.vitem_continuar);
    }
    {
        TfrmNotaFiscal_Item2 t(n, -1);
        ativar(t);
        QString titulo;
        // Rows count from 0, so this takes the second serial, SN-002.
        escolherNoSeletor(&titulo, 1);
        digitar(t.ed_produto, QStringLiteral("7890000000300"));
        EXPECT_EQ(titulo, QStringLiteral(" Seriais Disponíveis"));
        EXPECT_EQ(t.ed_serial->text(), QStringLiteral("SN-002"));
        QTest::keyClick(t.focusWidget(), Qt::Key_F2);
    }
    {
        TfrmNotaFiscal_Item2 t(n, -1);
        ativar(t);
        QString titulo;
        escolherNoSeletor(&titulo, 1);
        // Part of the name in lower case is enough to find CAMISA POLO.
        digitar(t.ed_produto, QStringLiteral("camisa"));
        EXPECT_EQ(titulo, QStringLiteral("Grades Disponíveis"));
        EXPECT_EQ(t.ed_grade->text(), QStringLiteral("M"));
        EXPECT_EQ(t.ed_nome_csosn->text(), QStringLiteral("SEM CRÉDITO"));
        // No IPI code is chosen yet, and the item can still be saved.
        EXPECT_EQ(t.cb_cstipi->currentIndex(), -1);
        digitar(t.ed_qtde, QStringLiteral("2"));
        QTest::keyClick(t.focusWidget(), Qt::Key_F2);
    }
    EXPECT_TRUE(mensagens().isEmpty());
    ASSERT_EQ(n.itens.size(), 3u);
    EXPECT_EQ(n.itens[0].codProduto, QStringLiteral("000123"));
    EXPECT_EQ(n.itens[0].baseCalculo, m("30"));
    // 18% of the base of 30 is 5.40.
    EXPECT_EQ(n.itens[0].valorIcms, m("5.4"));
    EXPECT_EQ(n.itens[1].serial, QStringLiteral("SN-002"));
    EXPECT_EQ(n.itens[1].codBarra, QStringLiteral("7890000000300"));
    // The field shows the grid's name, "M", while the item stores its code.
    EXPECT_EQ(n.itens[2].codGrade, QStringLiteral("000002"));
    EXPECT_EQ(n.itens[2].qtde, 2);
    EXPECT_EQ((std::vector<int>{n.itens[0].item, n.itens[1].item, n.itens[2].item}), (std::vector<int>{1, 2, 3}));
    // 3 x 10 + 1 x 900 + 2 x 50 = 1030. No quantity was typed for the item with a serial, so it
    // counts as one unit.
    EXPECT_EQ(n.valorProdutos, m("1030"));
    // All of it comes from the first item; the other two add no ICMS.
    EXPECT_EQ(n.valorIcms, m("5.4"));
    EXPECT_EQ(n.totalNota, m("1030"));

    {
        TfrmNotaFiscal_Item2 t(n, 0);
        ativar(t);
        EXPECT_EQ(t.pState->text(), QStringLiteral("Edição"));
        // An existing item keeps its product, so the entry starts at the quantity.
        EXPECT_FALSE(t.ed_produto->isEnabled());
        EXPECT_EQ(t.focusWidget(), t.ed_qtde);
        // The quantity has to come before the rate: 12% of the new total of 10 gives 1.20, while
        // the old total of 30 would give 3.60.
        digitar(t.ed_qtde, QStringLiteral("1"));
        digitar(t.ed_icms_aliquota, QStringLiteral("12"));  // the ICMS rule on the new total
        QTest::keyClick(t.focusWidget(), Qt::Key_F2);
        EXPECT_TRUE(t.alterou());
    }
    EXPECT_EQ(n.itens.size(), 3u);
    EXPECT_EQ(n.itens[0].qtde, 1);
    // The header drops the item's old value and takes the new one: 1030 - 30 + 10 = 1010. The ICMS
    // goes the same way, 5.4 - 5.4 + 1.2 = 1.2.
    EXPECT_EQ(n.valorProdutos, m("1010"));
    EXPECT_EQ(n.valorIcms, m("1.2"));
    EXPECT_EQ(n.totalNota, m("1010"));
}

// A typed serial in stock takes its product and itself with no picker;
// leaving a picker without a choice leaves the item without serial or grid.
TEST_F(ItemNotaTela, SerialDigitadoEPickerCancelado) {
    NotaSaida n = nota();
    {
        TfrmNotaFiscal_Item2 t(n, -1);
        ativar(t);
        // No picker step is queued, so a picker opening here would block the test. The window is
        // then dropped without F2 and adds no item.
        digitar(t.ed_produto, QStringLiteral("SN-001"));
        EXPECT_EQ(t.ed_codigo->text(), QStringLiteral("000300"));
        EXPECT_EQ(t.ed_serial->text(), QStringLiteral("SN-001"));
    }
    // The first code leads to the serial picker and the second to the grid picker. The invoice is
    // shared by both rounds, so the item just saved is always the last one.
    for (const char* texto : {"000300", "000200"}) {
        SCOPED_TRACE(texto);
        TfrmNotaFiscal_Item2 t(n, -1);
        ativar(t);
        QString titulo;
        QTimer::singleShot(0, [&titulo] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                titulo = w->windowTitle();
                QTest::keyClick(w, Qt::Key_Escape);
            }
        });
        digitar(t.ed_produto, QString::fromLatin1(texto));
        EXPECT_FALSE(titulo.isEmpty());
        // Leaving the picker gives up only the serial or the grid; the product stays chosen and
        // the item can be saved.
        EXPECT_EQ(t.ed_codigo->text(), QString::fromLatin1(texto));
        EXPECT_TRUE(t.ed_serial->text().isEmpty());
        EXPECT_TRUE(t.ed_grade->text().isEmpty());
        QTest::keyClick(t.focusWidget(), Qt::Key_F2);
        ASSERT_FALSE(n.itens.empty());
        EXPECT_TRUE(n.itens.back().serial.isEmpty());
        EXPECT_TRUE(n.itens.back().codGrade.isEmpty());
    }
    EXPECT_TRUE(mensagens().isEmpty());
}

// Each message of the item entry, word for word; Esc afterwards leaves the
// invoice as it was.
TEST_F(ItemNotaTela, MensagensDeixamANotaComoEstava) {
    // One wrong entry: the steps to run on a fresh window and the single message they must bring
    // up.
    struct Caso {
        const char* nome;
        std::function<void(TfrmNotaFiscal_Item2&)> passos;
        QString esperada;
        // Turns off the permission to sell without stock for this case alone.
        bool semEstoqueNegativo = false;
    };
    // Makes a step that types the given text as the product. It keeps only the pointer, so it is
    // meant for string literals.
    const auto produto = [](const char* texto) {
        return [texto](TfrmNotaFiscal_Item2& t) { digitar(t.ed_produto, QString::fromLatin1(texto)); };
    };
    const Caso casos[] = {
        {"produto inexistente", produto("FEIJAO"), QStringLiteral("Erro: Produto não localizado!")},
        {"sem estoque", produto("000123"), QStringLiteral("Atenção: Este produto não possue ESTOQUE!"), true},
        {"sem preço",
         [&](TfrmNotaFiscal_Item2& t) {
             // This product is registered with price 0, and the message comes once the quantity is
             // entered, not when the product is found.
             produto("000400")(t);
             digitar(t.ed_qtde, QStringLiteral("2"));
         },
         QStringLiteral("Atenção: Produdo Sem Preço de Venda!, Verifique")},
        {"CST", [](TfrmNotaFiscal_Item2& t) { digitar(t.ed_cst, QStringLiteral("999")); },
         QStringLiteral("Aviso: CST não cadastrada!")},
        {"CSOSN", [](TfrmNotaFiscal_Item2& t) { digitar(t.ed_csosn, QStringLiteral("999")); },
         QStringLiteral("Aviso: CSOSN não cadastrado!")},
        {"CFOP", [](TfrmNotaFiscal_Item2& t) { digitar(t.ed_cfop, QStringLiteral("9999")); },
         QStringLiteral("Erro: CFOP não encontrado!")},
        {"sem CFOP",
         [](TfrmNotaFiscal_Item2& t) {
             // The new window already holds the invoice's CFOP, so it has to be emptied to reach
             // this message.
             t.ed_cfop->setText({});
             t.gravar();
         },
         QStringLiteral("Erro: Favor informar o CFOP!")},
        {"sem CST", [](TfrmNotaFiscal_Item2& t) { t.gravar(); }, QStringLiteral("Erro: Favor informar a CST!")},
        {"sem produto",
         [](TfrmNotaFiscal_Item2& t) {
             // The checks on saving go CFOP, CST, product, CSOSN. The CFOP is filled from the
             // invoice, so giving the CST moves the refusal on to the product.
             t.ed_cst->setText(QStringLiteral("000"));
             t.gravar();
         },
         QStringLiteral("Erro: Favor informar o Produto!")},
        {"sem CSOSN",
         [&](TfrmNotaFiscal_Item2& t) {
             produto("000400")(t);
             // A price typed by hand gets past the missing one, which leaves the CSOSN as the only
             // thing lacking.
             t.ed_unitario->setText(QStringLiteral("5"));
             t.gravar();
         },
         QStringLiteral("Erro: Favor informar o CSOSN!")},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        // Set in each round, so the case without stock does not affect those after it.
        core::frmmodulo().vestoque_negativo = !k.semEstoqueNegativo;
        NotaSaida n = nota();
        TfrmNotaFiscal_Item2 t(n, -1);
        ativar(t);
        k.passos(t);
        // Exactly one message is expected: the first failed check ends the save, and later ones
        // are not reported with it.
        EXPECT_EQ(mensagens(), QStringList{k.esperada});
        EXPECT_TRUE(t.isVisible());
        QTest::keyClick(&t, Qt::Key_Escape);
        // Stays false when the window is left by Esc, whereas a save with F2 sets it.
        EXPECT_FALSE(t.vitem_continuar);
        EXPECT_FALSE(t.alterou());
        EXPECT_TRUE(n.itens.empty());
        // The totals are checked as well as the items, because the header is kept by differences
        // and could drift with no item added.
        EXPECT_TRUE(n.totalNota.ehZero());
        EXPECT_TRUE(n.valorProdutos.ehZero());
    }
}

}  // namespace
