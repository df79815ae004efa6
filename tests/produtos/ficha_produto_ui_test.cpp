/*
 * Drives the product screens as a user would, typing, pressing keys and clicking, then checks what
 * the fields show and what a separate connection finds committed. The windows take no connection
 * from the tests: SetUp installs a shared module with the connections and the user, and an access
 * check that agrees to everything, before a window is built. Messages are collected by the
 * installed dialog script in chamadas, in the order shown. Modal windows block the call that opens
 * them, so a zero-time timer is queued beforehand to work on the window and close it.
 */
#include "cadastros/ui/listas_fiscais.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "produtos/ui/fornecedor_codigo.h"
#include "produtos/ui/lista_movimentos.h"
#include "produtos/ui/localizar_produtos.h"
#include "produtos/ui/pagina_produto.h"
#include "produtos/ui/produto.h"
#include "produtos/ui/produto_ligth.h"
#include "produtos/ui/produto_total.h"
#include "produtos/ui/xloc_produto.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The database is the first member and so the last to be destroyed, after the dialog script and
// after TearDown has dropped the module.
class FichaTelas : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado roteiro;

    void SetUp() override {
        // The texts typed and expected below, such as "12,50" and "7,000", depend on the number
        // format of the process, so it is set before any screen exists.
        core::ajustarFormatosProcesso(core::formatosProcesso());
        // The connections are opened while the module is still held here; definirModulo then takes
        // it over, and m is empty from there on.
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        m->cod_usuario = QStringLiteral("000001");
        core::definirModulo(std::move(m));
        // Every permission is granted, so a refusal seen in these tests comes from a rule of the
        // screen and not from the user's rights.
        core::definirAutentica([](const QString&, int) { return true; });
    }
    // Runs after the windows of the test body are gone and while the test database still exists.
    // Dropping the module earlier would take the connections from under an open window.
    void TearDown() override {
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }
    // Written and committed on a connection of its own, as another workstation would.
    void outro(const QString& sql) {
        db::Conexao c(db::Modo::Explicito);
        c.abrir(banco.parametros());
        c.executar(sql);
        c.confirmar();
    }
    // Opens a new connection for each query, so a value that the screen wrote without committing
    // does not show up here.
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
    // Sends the focus-out event straight to the field. Its leaving rules then run even if the
    // field did not hold the focus or the window is not active.
    static void sair(QWidget* w) {
        QFocusEvent saida(QEvent::FocusOut);
        QApplication::sendEvent(w, &saida);
    }
    // Saves a picture of the window when the environment variable names a folder, and does nothing
    // otherwise. The folder has to exist already; a picture that cannot be written does not fail
    // the test.
    static void retrato(QWidget& w, const char* nome) {
        if (const QByteArray pasta = qgetenv("OMBRISA_RETRATOS"); !pasta.isEmpty())
            w.grab().save(QString::fromUtf8(pasta + "/" + nome + ".png"));
    }
};

// Counts the loads instead of showing a product, which lets a test see that opening a page also
// hands it the product.
class PaginaTeste : public produtos::PaginaProduto {
public:
    int cargas = 0;
    void carregar(const produtos::Produto&) override { ++cargas; }
};

// Pages reached by the side bar, the group code's lookup rules, the CST's tax
// situation, the tax and price-table columns saved and shown again, the exits
// list by kind and the stock totals.
TEST_F(FichaTelas, ProdutoComPaginasCodigosEListas) {
    // Turned off before the screen is opened; the fallback to the first page further down depends
    // on it.
    outro(QStringLiteral("update c000001 set USA_RENTABILIDADE = 0"));
    produtos::Tfrmproduto t;
    t.show();
    // Qt reports a focus widget for the application only while one of its windows is active, and
    // the check on CODSUBGRUPO below needs it.
    QApplication::setActiveWindow(&t);
    auto* preco = new PaginaTeste;
    auto* rentabilidade = new PaginaTeste;
    // Page 6 is added before page 1, so the side bar has to go by the index given and not by the
    // order of adding.
    t.adicionarPagina(6, QStringLiteral("Rentabilidade"), rentabilidade);
    t.adicionarPagina(1, QStringLiteral("Cálculo Preço"), preco);
    EXPECT_FALSE(t.lado.value(QStringLiteral("2 - Calculo de Preço"))->isHidden());
    t.lado.value(QStringLiteral("2 - Calculo de Preço"))->click();
    EXPECT_EQ(t.paginaExterna(), 1);
    EXPECT_EQ(preco->cargas, 1);
    // without the profitability setting its page falls back to the first
    t.lado.value(QStringLiteral("8 - Rentabilidade"))->click();
    EXPECT_EQ(t.paginaExterna(), 0);
    t.lado.value(QStringLiteral("14 - Imposto"))->click();
    // Button 14 leads to a page inside the first outer page: the outer index stays 0 and the inner
    // one becomes 5.
    EXPECT_EQ(t.paginaInterna(), 5);

    t.incluir();
    ASSERT_TRUE(t.editando());
    // The screen gives the code when the inclusion starts. It is kept here because the movements
    // and the second window need it after the save.
    const QString codigo = t.campo(QStringLiteral("CODIGO"))->text();
    t.lado.value(QStringLiteral("13 - Inf. Adicionais"))->click();
    QLineEdit* grupo = t.campo(QStringLiteral("CODGRUPO"));
    grupo->setText(QStringLiteral("12"));
    QTest::keyClick(grupo, Qt::Key_Return);
    EXPECT_EQ(grupo->text(), QStringLiteral("000012"));
    // An unknown group gives two messages, and the one before last is read next. Without this
    // stop, size() - 2 would wrap round on an unsigned size when fewer were recorded.
    ASSERT_GE(roteiro->chamadas.size(), 2u);
    const auto& aviso = roteiro->chamadas.at(roteiro->chamadas.size() - 2);
    EXPECT_EQ(aviso.titulo + QLatin1Char('|') + aviso.texto, QStringLiteral("Erro|Registro não encontrado!!"));
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Grupo não cadastrado!"));
    outro(QStringLiteral("insert into c000017 (CODIGO, GRUPO) values ('000012', 'FERRAGENS')"));
    const size_t antes = roteiro->chamadas.size();
    // The group was inserted by another connection while this product was being entered, and the
    // same Return now finds it: no new message, and the focus moves on to the subgroup.
    QTest::keyClick(grupo, Qt::Key_Return);
    EXPECT_EQ(roteiro->chamadas.size(), antes);
    EXPECT_EQ(QApplication::focusWidget(), t.campo(QStringLiteral("CODSUBGRUPO")));

    // The last code of the loop stays in the field, so the order matters: the saved row is
    // expected to hold 041 and N.
    QLineEdit* cst = t.campo(QStringLiteral("CST"));
    for (const auto& [codigoCst, situacao] : {std::pair{"060", "F"}, std::pair{"041", "N"}}) {
        cst->setText(QString::fromLatin1(codigoCst));
        sair(cst);
        EXPECT_EQ(t.lista(QStringLiteral("SITUACAO_TRIBUTARIA"))->currentText(), QString::fromLatin1(situacao));
    }
    EXPECT_EQ(t.ecst_imposto->text(), QStringLiteral("041"));
    t.campo(QStringLiteral("PRODUTO"))->setText(QStringLiteral("parafuso"));
    t.campo(QStringLiteral("PRECOCUSTO"))->setText(QStringLiteral("2,00"));
    t.campo(QStringLiteral("PRECOVENDA"))->setText(QStringLiteral("12,50"));
    t.campo(QStringLiteral("IND_CFOP_VENDA_DENTRO"))->setText(QStringLiteral("5102"));
    t.campo(QStringLiteral("PRECOVENDA3"))->setText(QStringLiteral("7,50"));
    t.campo(QStringLiteral("CLASSIFICACAO_FISCAL"))->setText(QStringLiteral("73181500"));
    t.lista(QStringLiteral("ORIGEM"))->setCurrentIndex(2);
    retrato(t, "produto_paginas");
    t.gravar();
    ASSERT_FALSE(t.editando());
    EXPECT_EQ(comprometido(QStringLiteral("select CODGRUPO, CST, SITUACAO_TRIBUTARIA, ORIGEM, PRECOVENDA3, "
                                          "CLASSIFICACAO_FISCAL, PRECOVENDA from c000025")),
              QStringList{"000012|041|N|2|7.5|73181500|12.5"});

    // another opening shows what was saved; the exits list by one kind
    outro(QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, DATA, QTDE, MOVIMENTO_ESTOQUE) values "
                         "('1', '%1', 1, current_date, 10, 10)").arg(codigo));
    // The stock shown follows the signed column of the three movements: 10 - 1 - 2 = 7, hence
    // "7,000" below.
    outro(QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, DATA, QTDE, MOVIMENTO_ESTOQUE) values "
                         "('2', '%1', 17, current_date, 1, -1)").arg(codigo));
    outro(QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, DATA, QTDE, MOVIMENTO_ESTOQUE) values "
                         "('3', '%1', 2, current_date, 2, -2)").arg(codigo));
    produtos::Tfrmproduto r;
    r.show();
    r.irPara(codigo);
    EXPECT_EQ(r.lista(QStringLiteral("ORIGEM"))->currentIndex(), 2);
    EXPECT_EQ(r.campo(QStringLiteral("PRECOVENDA3"))->text(), QStringLiteral("7,50"));
    EXPECT_EQ(r.lestoque_atual->text(), QStringLiteral("7,000"));
    EXPECT_FALSE(r.lcodigo_barras->pixmap().isNull());
    retrato(r, "produto_estoque");
    // The kind is chosen before the page is shown, and the list that opens already obeys it. The
    // sale of 2 pieces stays out, which leaves one row and a total of 1,000.
    r.lsaidas_lista->ctipo->setCurrentText(QStringLiteral("17-INSTALAÇÃO"));
    r.mostrarPagina(0, 2);
    ASSERT_EQ(r.lsaidas_lista->grade->rowCount(), 1);
    EXPECT_EQ(r.lsaidas_lista->grade->item(0, 1)->text(), QStringLiteral("INSTALAÇÃO/TRANSFÊNCIA"));
    EXPECT_EQ(r.lsaidas_lista->ltotal->text(), QStringLiteral("1,000"));

    QStringList totais;
    // Runs inside the totals window's own event loop. reject() is what lets totalizarEstoque
    // return; if no such window appears, the list stays empty and the comparison below fails.
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<produtos::Tfrmproduto_total*>(QApplication::activeModalWidget())) {
            totais << d->lcusto->text() << d->lvenda->text();
            d->reject();
        }
    });
    r.totalizarEstoque();
    // The 7 pieces in stock at the typed prices: 7 × 2,00 = 14,00 and 7 × 12,50 = 87,50.
    EXPECT_EQ(totais, (QStringList{"14,00", "87,50"}));
}

// The product screen's subgroup picker lists the subgroups of the product's group.
TEST_F(FichaTelas, SubgruposDoGrupoDoProduto) {
    outro(QStringLiteral("insert into c000018 (CODIGO, SUBGRUPO, CODGRUPO) values ('000001', 'PARAFUSOS', '000012')"));
    outro(QStringLiteral("insert into c000018 (CODIGO, SUBGRUPO, CODGRUPO) values ('000002', 'TINTAS', '000013')"));
    produtos::Tfrmloc_subgrupo doGrupo(QStringLiteral("000013"), nullptr);
    ASSERT_EQ(doGrupo.modelo->rowCount(), 1);
    EXPECT_EQ(doGrupo.modelo->valor(0, QStringLiteral("SUBGRUPO")).toString(), QStringLiteral("TINTAS"));
    // Built without a group, the same picker lists the subgroups of every group.
    produtos::Tfrmloc_subgrupo todos;
    EXPECT_EQ(todos.modelo->rowCount(), 2);
}

// The NCM field with nothing typed opens the NCM table, whose row gives the
// NCM and its CEST and sends the focus to the CEST; the rate group's button
// opens the rate picker of the company's state and takes its code.
TEST_F(FichaTelas, NcmEAliquotaPelasTabelasFiscais) {
    outro(QStringLiteral("insert into NCM (NCM, DESCRICAO, CEST) values ('22030000', 'CERVEJAS', '0302100')"));
    outro(QStringLiteral("insert into NCM (NCM, DESCRICAO, CEST) values ('73181500', 'PARAFUSOS', null)"));
    // The rate table has a column for each state. The company's UF, set next, decides which column
    // the picker shows and puts in its heading.
    outro(QStringLiteral("insert into c000023 (CODIGO, SP) values ('T18', 18)"));
    outro(QStringLiteral("update c999999 set UF = 'SP'"));
    produtos::Tfrmproduto t;
    t.show();
    QApplication::setActiveWindow(&t);
    t.incluir();
    ASSERT_TRUE(t.editando());
    t.lado.value(QStringLiteral("14 - Imposto"))->click();
    QString cabecalho;
    // Typing 2203 and Return finds the row, and Escape on the grid closes the table. That Escape
    // does not give the choice up: the row it stood on still fills the NCM and the CEST.
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<fiscal::TfrmNcm*>(QApplication::activeModalWidget())) {
            QTest::keyClicks(d->epesquisa, QStringLiteral("2203"));
            QTest::keyClick(d->epesquisa, Qt::Key_Return);
            QTest::keyClick(d->grade, Qt::Key_Escape);
        }
    });
    QLineEdit* ncm = t.campo(QStringLiteral("CLASSIFICACAO_FISCAL"));
    ncm->setFocus();
    // Returns only after the NCM table has been closed by the timer, so the fields can be checked
    // right away.
    QTest::keyClick(ncm, Qt::Key_Return);
    EXPECT_EQ(ncm->text(), QStringLiteral("22030000"));
    EXPECT_EQ(t.campo(QStringLiteral("CEST"))->text(), QStringLiteral("0302100"));
    // Asks the window for its own focus widget, which holds even if the window did not become
    // active again after the modal one closed.
    EXPECT_EQ(t.focusWidget(), t.campo(QStringLiteral("CEST")));

    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<fiscal::Tfrmloc_aliquota*>(QApplication::activeModalWidget())) {
            // The heading has to be read while the picker is open, before Return takes the row and
            // closes it.
            cabecalho = d->modelo->headerData(1, Qt::Horizontal).toString();
            QTest::keyClick(d->grade, Qt::Key_Return);
        }
    });
    QLineEdit* aliquota = t.campo(QStringLiteral("CODALIQUOTA"));
    // The button is an action inside the field, found by its object name. Renaming it would stop
    // the test at the check below, before a null pointer is used.
    QAction* botao = aliquota->findChild<QAction*>(QStringLiteral("bcodaliquota"));
    ASSERT_NE(botao, nullptr);
    botao->trigger();
    EXPECT_EQ(cabecalho, QStringLiteral("ICMS - SP"));
    EXPECT_EQ(aliquota->text(), QStringLiteral("T18"));
    t.cancelar();
}

// The simplified screen: a new product's empty barcode is its code without
// the zeros, a rate outside the list goes back to 0, a cancelled code stays
// spent, and a save that fails shows why and keeps what was typed.
TEST_F(FichaTelas, FichaSimplificadaIncluiGravaEReabre) {
    // Sets the product counter whether or not its row exists. The next inclusion takes the value
    // itself, so the first code is 000123 and not 000124.
    outro(QStringLiteral("update or insert into c000000 (CODIGO, TABELA, SEQUENCIA) values ('000025', 'PRODUTOS', 123) "
                         "matching (CODIGO)"));
    {
        // This window lives in a block of its own and is destroyed before the second one opens, so
        // what the second shows was read from the database.
        produtos::Tfrmproduto_ligth t;
        t.show();
        EXPECT_EQ(t.windowTitle(), QStringLiteral("PRODUTO SUPER | Ficha de Cadastro"));
        t.incluir();
        ASSERT_EQ(t.estado(), core::EstadoCadastro::Incluindo);
        EXPECT_EQ(t.ecodigo->text(), QStringLiteral("000123"));
        // The initial stock can be typed on an inclusion; the same field is hidden when a saved
        // product is edited, as the end of the test checks.
        EXPECT_FALSE(t.eestoque_inicial->isHidden());
        t.ealiquota->setText(QStringLiteral("4"));
        sair(t.ealiquota);
        EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Aliquota fora da faixa!"));
        EXPECT_EQ(t.ealiquota->text(), QStringLiteral("0"));
        t.eproduto->setText(QStringLiteral("arruela"));
        t.evenda->setText(QStringLiteral("3,00"));
        t.eestoque_inicial->setText(QStringLiteral("5"));
        t.cclassificacao->setCurrentIndex(2);
        // Refused for the missing PIS/COFINS, with the edit still open. The second save below goes
        // through without the other fields being typed again.
        t.gravar();
        EXPECT_TRUE(t.editando());
        EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Favor informar o PIS/COFINS do produto!"));
        t.cpiscofins->setCurrentIndex(0);
        retrato(t, "produto_ligth");
        t.gravar();
        ASSERT_FALSE(t.editando());
        // The row holds the rate put back to 0, the name in capitals though typed in small
        // letters, and the stored text of the third classification. The screen shows that
        // classification in another spelling, "MATÉRIA-PRIMA".
        EXPECT_EQ(comprometido(QStringLiteral("select CODIGO, CODBARRA, PRODUTO, ALIQUOTA, TIPO, PISCOFINS, ESTOQUE "
                                              "from c000025")),
                  QStringList{"000123|123|ARRUELA|0|Materia-Prima|S|5"});
        QString referencias;
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<produtos::Tfrmfornecedor_codigo*>(QApplication::activeModalWidget())) {
                referencias = d->lproduto->text();
                d->reject();
            }
        });
        t.breferencias->click();
        EXPECT_EQ(referencias, QStringLiteral("000123-ARRUELA"));
        // The counter moves when an inclusion starts, not when it is saved: 000124 is cancelled
        // and the next one is 000125.
        for (const char* esperado : {"000124", "000125"}) {
            t.incluir();
            EXPECT_EQ(t.ecodigo->text(), QString::fromLatin1(esperado));
            EXPECT_EQ(t.lestoque_atual->text(), QStringLiteral("0,000"));  // not the product shown before
            t.cancelar();
        }
    }

    produtos::Tfrmproduto_ligth t;
    t.show();
    // "F7 | Relatórios": the product reports, as the full product screen opens them
    QStringList abertas;
    // The function installed here refers to a local list, so it is taken out again straight after
    // the click and cannot be called once the list is gone.
    produtos::definirAbrirTela([&](const QString& classe) { abertas << classe; });
    t.brelatorios->click();
    produtos::definirAbrirTela({});
    EXPECT_EQ(abertas, QStringList{"Tfrmlista_produto2"});
    t.epesquisa->setText(QStringLiteral("000123"));
    t.pesquisar();
    ASSERT_EQ(t.estado(), core::EstadoCadastro::Editando);
    EXPECT_EQ(t.eproduto->text(), QStringLiteral("ARRUELA"));
    EXPECT_EQ(t.cclassificacao->currentText(), QStringLiteral("MATÉRIA-PRIMA"));
    EXPECT_EQ(t.lestoque_atual->text(), QStringLiteral("5,000"));
    EXPECT_TRUE(t.eestoque_inicial->isHidden());
    // Deleted by another connection after this window read it. Unlike the missing PIS/COFINS,
    // which leaves the edit open, this refusal closes it, since there is no row left to save to.
    outro(QStringLiteral("delete from c000025 where CODIGO = '000123'"));
    t.evenda->setText(QStringLiteral("4,00"));
    t.gravar();
    // a row deleted since it was read is refused like any row changed elsewhere, and the edit ends
    EXPECT_TRUE(roteiro->chamadas.back().texto.startsWith(
        QStringLiteral("Este registro foi alterado ou excluído em outro terminal")));
    EXPECT_FALSE(t.editando());
}

}  // namespace
