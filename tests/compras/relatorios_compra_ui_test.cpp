/*
 * Drives the purchase report dialog and the service-invoice window through key events and button
 * clicks, against a test database. The fixture publishes a module whose three connections all open
 * that database, and the tests read back the dialog calls recorded in dialogos. The screens reach
 * the outside through replaceable callbacks, mostrar for the preview and abrirEndereco for the
 * browser, so a test can capture what would have been shown. Where focus or modality matters, the
 * window has to be active before a key is sent.
 */
#include "compras/ui/compra_menu.h"
#include "compras/ui/lista_notacompra.h"
#include "compras/ui/nota_fiscal_servico.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Fixture members are destroyed after TearDown, so banco still exists when the module connected to
// it is replaced by null.
class TelasCompraRelatorio : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->ConexaoLocal.abrir(banco.parametros());
        // Published only after its three connections are opened. The move gives up ownership, so
        // from here on tests reach the module through core::frmmodulo().
        core::definirModulo(std::move(m));
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
    }
    void TearDown() override {
        // The callback set by a test captures that test's locals by reference, so it must not
        // survive into the next one.
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }
    static void ativar(QWidget& w) {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
};

// F7 on the purchase list opens the reports modally, on the report of notes
// ordered by date over the previous and the current month; Esc closes it.
TEST_F(TelasCompraRelatorio, F7DaListaAbreOsRelatorios) {
    compras::Tfrmcompra_menu lista;
    ativar(lista);
    bool viu = false;
    // The dialog is modal and keeps the F7 keyClick from returning, so the checks are queued first
    // and run inside the dialog's event loop. The Escape at the end is what lets keyClick return.
    QTimer::singleShot(0, [&] {
        auto* t = qobject_cast<compras::Tfrmlista_notacompra*>(QApplication::activeModalWidget());
        ASSERT_NE(t, nullptr);
        viu = true;
        EXPECT_EQ(t->windowTitle(), QStringLiteral("NOTA DE ENTRADA | Relatórios"));
        EXPECT_EQ(t->size(), QSize(531, 219));
        // The sum of both axes may reach 2, such as one pixel each way: 531 and 219 are odd, so
        // their centres fall on half pixels and get rounded.
        EXPECT_LE((t->frameGeometry().center() - lista.frameGeometry().center()).manhattanLength(), 2);
        EXPECT_EQ(t->cbrelatorio->currentText(), QStringLiteral("RELAÇÃO DE NOTAS FISCAIS"));
        EXPECT_EQ(t->cbrelatorio->count(), 4);
        EXPECT_EQ(t->cbordem->currentText(), QStringLiteral("DATA"));
        // The default period moves with today's date, so the expected dates are computed here and
        // not written as constants.
        const auto [inicio, fim] = compras::periodoInicialRelatorioCompra(QDate::currentDate());
        EXPECT_EQ(t->edatai->date(), inicio);
        EXPECT_EQ(t->edataf->date(), fim);
        QTest::keyClick(t, Qt::Key_Escape);
    });
    QTest::keyClick(&lista, Qt::Key_F7);
    // Guards against the lambda never running or stopping at its first assert, in which case none
    // of its later checks would have counted.
    EXPECT_TRUE(viu);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Enter goes from field to field; "Visualizar" previews the chosen report over
// the period typed and leaves its lines in the work row.
TEST_F(TelasCompraRelatorio, TecladoEVisualizar) {
    core::Tfrmmodulo& m = core::frmmodulo();
    // The three rows hang together by code: the note names supplier 000001 and the item names note
    // 0000000001. The item is worth 50 at 12 per cent, hence ICMS_VALOR 6.
    for (const char* sql : {"insert into c000009 (CODIGO, NOME, UF) values ('000001', 'DISTRIBUIDORA SUL', 'RS')",
                            "insert into c000087 (CODIGO, NUMERO, CODFORNECEDOR, CFOP, DATA_LANCAMENTO) values "
                            "('0000000001', '000777', '000001', '1102', '2026-03-05')",
                            "insert into c000088 (CODIGO, CODNOTA, CODPRODUTO, TOTAL, ICMS_ALIQUOTA, ICMS_BASE, "
                            "ICMS_VALOR, CST, CFOP) values ('0000000011', '0000000001', '000010', 50, 12, 50, 6, "
                            "'000', '1102')"})
        m.Conexao.executar(QString::fromLatin1(sql));
    // Other connections do not see uncommitted rows, so the data is committed before the screen
    // looks for it.
    m.Conexao.confirmar();

    compras::Tfrmlista_notacompra t;
    QStringList impresso;
    // Flattens the pages to a list of texts, so a value is found wherever the report prints it.
    t.mostrar = [&](const platform::Documento& d) {
        for (const auto& pagina : d.paginas)
            for (const platform::Operacao& o : pagina)
                impresso << o.texto;
    };
    ativar(t);
    t.cbrelatorio->setFocus();
    // Expected stops after cbrelatorio. Return is sent to whichever widget holds the focus at that
    // moment, so one wrong stop also upsets the ones after it.
    const QList<QWidget*> ordem = {t.cbordem, t.edatai, t.edataf, t.ecfop, t.bvisualizar};
    for (QWidget* proximo : ordem) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), proximo) << proximo->objectName().toStdString();
    }
    // Index 3 is the last of the four reports, and the March period encloses the note's date,
    // 2026-03-05.
    t.cbrelatorio->setCurrentIndex(3);
    t.edatai->setDate(QDate(2026, 3, 1));
    t.edataf->setDate(QDate(2026, 3, 31));
    t.bvisualizar->click();
    EXPECT_TRUE(impresso.contains(QStringLiteral("000777"))) << impresso.join(u'|').toStdString();
    EXPECT_TRUE(impresso.contains(QStringLiteral("RS"))) << impresso.join(u'|').toStdString();
    EXPECT_TRUE(dialogos->chamadas.empty());
    // The work row holds the period in two forms, with a lower-case "a" in LINHA[0] and in
    // capitals after a label in LINHA[6].
    const core::LinhaRelatorio l = core::lerLinhaRelatorio(m.ConexaoLocal);
    EXPECT_EQ(l.LINHA[0], QStringLiteral("01/03/2026 a 31/03/2026"));
    EXPECT_EQ(l.LINHA[6], QStringLiteral("PERIODO: 01/03/2026 A 31/03/2026"));
}

// "Editar" asks the supervisor's release for the report chosen; refused, it
// says so. A missing template is an error, and no preview opens.
TEST_F(TelasCompraRelatorio, EditarPedeLiberacaoESemModeloEhErro) {
    compras::Tfrmlista_notacompra t;
    bool mostrou = false;
    t.mostrar = [&](const platform::Documento&) { mostrou = true; };
    QString operacao;
    int nivel = 0;
    // Returning false refuses the release, while the captured variables keep the operation name
    // and the level that were asked for.
    core::definirAutentica([&](const QString& o, int n) {
        operacao = o;
        nivel = n;
        return false;
    });
    t.cbrelatorio->setCurrentIndex(2);
    t.beditar->click();
    EXPECT_EQ(operacao, QStringLiteral("Editar Relatórios"));
    EXPECT_EQ(nivel, 4);
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas.back().tipo, QStringLiteral("erro"));
    EXPECT_EQ(dialogos->chamadas.back().titulo, QStringLiteral("Erro!"));
    EXPECT_EQ(dialogos->chamadas.back().texto, QStringLiteral("Acesso não permitido!"));

    // An empty folder holds no template. The directory setting is global, so it is put back right
    // after the click, before vazia is deleted.
    QTemporaryDir vazia;
    platform::definirDiretorioAplicacao(vazia.path());
    t.bvisualizar->click();
    platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
    EXPECT_FALSE(mostrou);
    ASSERT_EQ(dialogos->chamadas.size(), 2u);
    EXPECT_EQ(dialogos->chamadas.back().tipo, QStringLiteral("erro"));
    // Index 2 is still selected from the edit step, so the message must name that report's
    // template.
    EXPECT_TRUE(dialogos->chamadas.back().texto.contains(QStringLiteral("f000088_5"))) <<
        dialogos->chamadas.back().texto.toStdString();
}

// The service-invoice screen: centred, the portal's login page handed to the
// system's browser once when it shows (no browser starts here), "Maximizar"
// and "Minimizar" in turn, and Esc closing it.
TEST_F(TelasCompraRelatorio, NotaCariocaAbreOLoginNoNavegador) {
    compras::TfrmNotaFiscalServico t;
    QList<QUrl> abertos;
    t.abrirEndereco = [&](const QUrl& u) {
        abertos << u;
        return true;
    };
    EXPECT_EQ(t.windowTitle(), QStringLiteral("Nota Carioca - NFSE"));
    EXPECT_EQ(t.ltitulo->text(), QStringLiteral("Nota Carioca - NFSe"));
    EXPECT_EQ(t.size(), QSize(800, 600));
    const QRect tela = QGuiApplication::primaryScreen()->geometry();
    // Checked before the window is shown, while no window manager can have moved it. A 1920x1080
    // screen at the origin gives (560, 240).
    EXPECT_EQ(t.pos(), QPoint(tela.x() + (tela.width() - 800) / 2, tela.y() + (tela.height() - 600) / 2));
    ativar(t);
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(abertos.front().toString(), QStringLiteral("https://notacarioca.rio.gov.br/senhaweb/login.aspx"));
    EXPECT_TRUE(t.lendereco->text().contains(QStringLiteral("https://notacarioca.rio.gov.br/senhaweb/login.aspx")));

    t.bmaximizar->click();
    EXPECT_EQ(t.bmaximizar->text(), QStringLiteral("Minimizar"));
    EXPECT_TRUE(t.windowState() & Qt::WindowMaximized);
    t.bmaximizar->click();
    EXPECT_EQ(t.bmaximizar->text(), QStringLiteral("Maximizar"));
    EXPECT_FALSE(t.windowState() & Qt::WindowMaximized);
    t.hide();
    t.show();
    EXPECT_EQ(abertos.size(), 1);  // once per screen
    EXPECT_TRUE(dialogos->chamadas.empty());
    QTest::keyClick(&t, Qt::Key_Escape);
    EXPECT_FALSE(t.isVisible());
}

// A false from abrirEndereco must produce one dialog that repeats the address. The check follows
// show() directly, so the attempt has to happen during show() and not on a later event.
TEST_F(TelasCompraRelatorio, NotaCariocaSemNavegadorDiz) {
    compras::TfrmNotaFiscalServico t;
    t.abrirEndereco = [](const QUrl&) { return false; };
    t.show();
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas.back().texto,
              QStringLiteral("Não foi possível abrir o navegador em https://notacarioca.rio.gov.br/senhaweb/login.aspx"));
}

}  // namespace
