/*
 * Drives the two windows that choose a print model for a sale: the one shown at closing and the
 * one used for reprints. The fixture points the module's printer port at a file in a temporary
 * directory, so pressing "Imprimir" leaves bytes that can be compared with what the layout
 * builders return for the same data. The closing window prints mostly from the record handed to
 * it, the reprint window from the stored sale. Both get a fixed time before printing, since
 * otherwise the bytes would change from run to run. Messages are caught by the scripted dialogs
 * and counted.
 */
#include "arquivos_impressao.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "vendas/formulario_venda.h"
#include "vendas/ui/notas_venda_impressao.h"
#include "vendas/ui/venda_impressao.h"
#include "vendas/venda_gravada.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using vendas::DadosCupom;

class ImpressaoVendaTela : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;
    QTemporaryDir pasta;
    QString alvo;
    QTime hora{11, 20, 0};

    void SetUp() override {
        core::ajustarFormatosProcesso(core::formatosProcesso());
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->vmascara_valor = QStringLiteral("###,###,##0.00");
        m->vmascara_qtde = QStringLiteral("###,###,##0.00");
        alvo = pasta.filePath(QStringLiteral("porta.txt"));
        // The windows take their target from the module, so this has to be set before one is
        // built; a test can still override it through the window's porta.
        m->vporta_impressora = alvo;
        core::definirModulo(std::move(m));
        // The stored sale agrees with fechamento() in number, date, client, item and amounts. It
        // differs in the salesman, which shows where a printout took its data from.
        for (const char* s : {
                 "update c000001 set VENDA_TIPONOTA = 2, VENDA_QTDE_VIAS_NOTA = 3, BOBINA_SUBIRPAPEL = 2",
                 "insert into c000008 (CODIGO, NOME, F_VENDEDOR, SITUACAO) values ('000001', 'ANA VENDEDORA', 1, 1)",
                 "insert into c000007 (CODIGO, NOME, SITUACAO) values ('000001', 'JOAO CLIENTE', 1)",
                 "insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO) values ('000123', 'ARROZ TIPO 1', 'UN', 0)",
                 "insert into c000048 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, SUBTOTAL, DESCONTO, ACRESCIMO, TOTAL, "
                 "MEIO_DINHEIRO) values ('000501', '2025-03-20 10:31:00', '000001', '000001', 20, 0, 0, 20, 20)",
                 "insert into c000032 (CODIGO, CODNOTA, CODCLIENTE, CODPRODUTO, QTDE, UNIDADE, UNITARIO, TOTAL, "
                 "MOVIMENTO) values ('0000000001', '000501', '000001', '000123', 2, 'UN', 10, 20, 2)",
             }) {
            db::Consulta q(core::frmmodulo().Conexao, QString::fromLatin1(s));
            q.executar();
        }
        // The rows are committed together once the last one is in.
        core::frmmodulo().Conexao.confirmar();
    }
    // Runs before the fixture's members are destroyed, so the module is taken down while the test
    // database still exists.
    void TearDown() override { core::definirModulo(nullptr); }

    // The closing's record of the same sale, with a salesman label the stored row does not have.
    DadosCupom fechamento() const {
        DadosCupom d;
        d.codigo = QStringLiteral("000501");
        d.data = QStringLiteral("20/03/2025");
        d.vendedor = QStringLiteral("RÓTULO DA TELA");
        d.cliente.codigo = QStringLiteral("000001");
        d.cliente.nome = QStringLiteral("JOAO CLIENTE");
        d.itens = {{QStringLiteral("000123"), QStringLiteral("ARROZ TIPO 1"), QString(), 2, QStringLiteral("P"),
                    core::Moeda::deCentavos(1000), core::Moeda::deCentavos(2000)}};
        // One assignment keeps subtotal, total and cash equal at 20.00, matching the item's 2 x
        // 10.00.
        d.subtotal = d.total = d.meios[vendas::Dinheiro] = core::Moeda::deCentavos(2000);
        return d;
    }

    vendas::FormatoCupom formato() const {
        // Has to match the BOBINA_SUBIRPAPEL that SetUp stores, because the windows read the
        // setting and the expected bytes are built from this value.
        vendas::FormatoCupom f;
        f.subirPapel = 2;
        return f;
    }

    // Shows the dialog, picks the model and copies and presses "Imprimir".
    void imprimir(vendas::DialogoImpressaoVenda& t, int modelo, int vias) {
        t.hora = hora;
        t.show();
        // Must come after show(), which selects the configured model and would overwrite an
        // earlier choice.
        t.combo_modelo->setCurrentIndex(modelo);
        t.evias->setValue(vias);
        t.bgravar->click();
    }
};

TEST_F(ImpressaoVendaTela, PreselectsTheSettingAndItsCopies) {
    // The list holds indexes 0 to 16, so 17 lies just past its end and -1 just before its start;
    // both must leave the list without a selection.
    for (const int tipo : {2, 17, -1}) {
        SCOPED_TRACE(tipo);
        db::Consulta q(core::frmmodulo().Conexao, QStringLiteral("update c000001 set VENDA_TIPONOTA = :t"));
        q.param(QStringLiteral("t"), tipo);
        q.executar();
        core::frmmodulo().Conexao.confirmar();
        vendas::Tfrmvenda_impressaoCP t(core::frmmodulo().Conexao, fechamento());
        t.combo_modelo->setCurrentIndex(5);  // showing selects the setting whatever was chosen before
        t.show();
        EXPECT_EQ(t.combo_modelo->currentIndex(), tipo == 2 ? 2 : -1);
        if (tipo == 2) {
            // Labels count from 1 and the setting from 0, so setting 2 is the entry that begins
            // with "03".
            EXPECT_EQ(t.combo_modelo->currentText(), QStringLiteral("03 - Bobina"));
        }
        EXPECT_EQ(t.evias->value(), 3);
        if (tipo != 2) {
            // With no model selected the button still accepts the window, but nothing reaches the
            // target.
            t.bgravar->click();
            EXPECT_EQ(t.result(), QDialog::Accepted);
            EXPECT_FALSE(QFile::exists(alvo));
        }
    }
}

TEST_F(ImpressaoVendaTela, EachModelPrintsThroughItsRoutine) {
    const DadosCupom d = fechamento();
    // Same sale with the salesman's name as the database has it. Model 10 reads the sale again, so
    // the label from the closing must not appear in its output.
    DadosCupom gravada = d;
    gravada.vendedor = QStringLiteral("ANA VENDEDORA");
    const struct {
        int modelo;
        QByteArray esperado;
    } casos[] = {
        {2, vendas::montarCupom(vendas::ModeloCupom::A, d, formato(), 2, hora)},
        {12, vendas::montarCupom(vendas::ModeloCupom::B, d, formato(), 2, hora)},
        {4, vendas::montarFormularioCarta(d, formato(), hora)},  // one copy whatever the box says
        {10, vendas::montarRazao2(gravada, formato(), 2, hora)},  // the stored sale's salesman
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modelo);
        // Each case must leave its own output; bytes from the previous model could otherwise pass
        // for it.
        QFile::remove(alvo);
        vendas::Tfrmvenda_impressaoCP t(core::frmmodulo().Conexao, d);
        imprimir(t, c.modelo, 2);
        EXPECT_EQ(t.result(), QDialog::Accepted);
        EXPECT_EQ(teste::lerBytes(alvo), c.esperado);
    }
    EXPECT_TRUE(dialogos->chamadas.empty());
}

TEST_F(ImpressaoVendaTela, ModelsWithoutARoutinePrintNothing) {
    // These entries are accepted like the others, yet they neither write to the target nor show a
    // message.
    for (const int modelo : {0, 1, 5, 7, 8, 9}) {
        vendas::Tfrmvenda_impressaoCP t(core::frmmodulo().Conexao, fechamento());
        imprimir(t, modelo, 1);
        EXPECT_EQ(t.result(), QDialog::Accepted) << modelo;
    }
    EXPECT_FALSE(QFile::exists(alvo));
    EXPECT_TRUE(dialogos->chamadas.empty());
    // the page prints all go through one routine
    for (const int modelo : {3, 6, 11, 13, 14, 15, 16}) {
        vendas::Tfrmvenda_impressaoCP t(core::frmmodulo().Conexao, fechamento());
        imprimir(t, modelo, 1);
    }
    // One dialog call for each of the seven models. The loop above added none, so the count starts
    // from zero.
    EXPECT_EQ(dialogos->chamadas.size(), 7u);
    EXPECT_FALSE(QFile::exists(alvo));
}

TEST_F(ImpressaoVendaTela, EscAndAnUnopenableTargetPrintNothing) {
    // Queued first because mostrarEscolhaImpressao() does not return until its window closes; the
    // key is delivered from inside that window's event loop.
    QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
    vendas::mostrarEscolhaImpressao(nullptr, core::frmmodulo().Conexao, fechamento());
    EXPECT_FALSE(QFile::exists(alvo));

    vendas::Tfrmvenda_impressaoCP t(core::frmmodulo().Conexao, fechamento());
    // The directory does not exist, so opening the target fails and the message has to name the
    // path.
    t.porta = QStringLiteral("/nao/existe/porta.txt");
    imprimir(t, 2, 1);
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].tipo, QStringLiteral("erro"));
    EXPECT_TRUE(dialogos->chamadas[0].texto.contains(QStringLiteral("/nao/existe/porta.txt")));
    EXPECT_TRUE(t.isVisible());  // another model may be chosen
}

TEST_F(ImpressaoVendaTela, ReprintPrintsTheStoredSale) {
    // Read through the same function that the fixture's data was stored for, so the expected bytes
    // carry the salesman and the reprint mark of the stored sale.
    const DadosCupom gravada = *vendas::lerVendaGravada(core::frmmodulo().Conexao, QStringLiteral("000501"));
    // The same index leads to another layout than at closing: 2 gives C instead of A, and 12 gives
    // D instead of B. Both ignore the four copies asked for below, while model 10 honours them.
    const struct {
        int modelo;
        QByteArray esperado;
    } casos[] = {
        {2, vendas::montarCupom(vendas::ModeloCupom::C, gravada, formato(), 1, hora)},  // one roll copy
        {12, vendas::montarCupom(vendas::ModeloCupom::D, gravada, formato(), 1, hora)},
        {10, vendas::montarRazao2(gravada, formato(), 4, hora)},
        {4, {}},   // "05" is listed and prints nothing
        {14, {}},  // "15 - Contrato/Carnê"
        {11, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modelo);
        QFile::remove(alvo);
        // Capturing by reference works because reimprimirVenda() blocks until the window closes,
        // so c is still alive when the lambda runs.
        QTimer::singleShot(0, [&] {
            auto* t = qobject_cast<vendas::Tfrmnotas_venda_impressao*>(QApplication::activeModalWidget());
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->windowTitle(), QStringLiteral("Aviso de Impressão"));
            t->hora = hora;
            t->combo_modelo->setCurrentIndex(c.modelo);
            t->evias->setValue(4);
            t->bgravar->click();
        });
        vendas::reimprimirVenda(nullptr, QStringLiteral("000501"));
        // The target was removed at the start of the round, so an empty expected value means that
        // the model wrote nothing.
        EXPECT_EQ(teste::lerBytes(alvo), c.esperado);
    }
    EXPECT_TRUE(dialogos->chamadas.empty());

    // No timer is queued this time: the sale is not found, so the message comes in place of a
    // window.
    vendas::reimprimirVenda(nullptr, QStringLiteral("000999"));
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Venda não encontrada!"));
}

}  // namespace
