/*
 * Drives the cash, cash flow, DRE and payables screens against a test database, with previews,
 * pickers and message boxes replaced by hooks. The fixture installs one global module before each
 * test and takes it away afterwards, so a screen must be built after SetUp and be gone before
 * TearDown. Each captured screen pushes its documents into `mostrados`, and messages land in
 * `roteiro->chamadas`, so a test checks a button by what was added to either list. Signals a user
 * would cause are emitted by hand.
 */
#include "caixa/ui/contaspagar.h"
#include "caixa/ui/relatorios_caixa.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class TelasRelatorioCaixa : public ::testing::Test {
protected:
    // Members are destroyed after TearDown has withdrawn the module, so the database is still
    // there while the module goes.
    teste::BancoTeste banco;
    teste::RoteiroInstalado roteiro;
    std::vector<platform::Documento> mostrados;

    // The module must be installed before the two sql() calls, since sql() writes through the
    // module's own connection.
    void SetUp() override {
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        m->ConexaoLocal.abrir(banco.parametros());
        core::definirModulo(std::move(m));
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
        core::adotarFormatosBrasileiros();
        // This date is the one the screens are expected to open with in their from and to fields.
        sql(QStringLiteral("update c000045 set DATA = '2026-03-10' where CODIGO = '000099'"));
        sql(QStringLiteral("insert into c000044 (CODIGO, CODOPERADOR, DATA, ENTRADA, VALOR, MOVIMENTO, HISTORICO, "
                           "SITUACAO) values ('0000000001', '000001', '2026-03-10', 10, 10, 3, 'VENDA BALCAO', 1)"));
    }
    void TearDown() override { core::definirModulo(nullptr); }
    void sql(const QString& t) {
        // The commit matters because the module's four connections are separate sessions, and a
        // row left uncommitted on this one would stay unseen by the others.
        db::Conexao& c = core::frmmodulo().Conexao;
        c.executar(t);
        c.confirmar();
    }
    template <class T>
    void capturar(T& t) {
        // The hook keeps a pointer to the fixture, so one list collects the documents of all the
        // screens a test opens.
        t.mostrar = [this](const platform::Documento& d) { mostrados.push_back(d); };
    }
};

TEST_F(TelasRelatorioCaixa, CaixaPadroesSelecaoEVisualizar) {
    caixa::Tfrmlista_caixa2 t;
    capturar(t);
    EXPECT_EQ(t.windowTitle(), QStringLiteral("CAIXA | Relatórios"));
    EXPECT_EQ(t.edatai->date(), QDate(2026, 3, 10));
    EXPECT_EQ(t.edataf->date(), QDate(2026, 3, 10));
    EXPECT_EQ(t.cbrelatorio->currentText(), QStringLiteral("FOLHA DE CAIXA"));
    EXPECT_EQ(t.cbcaixa->currentText(), QStringLiteral("TODOS"));
    EXPECT_EQ(t.cbconta->currentText(), QStringLiteral("TODAS"));

    // Two picks and then a picker closed without a choice. Each call takes one entry off the
    // front, so a fourth call would find the deque empty.
    std::deque<std::optional<QString>> escolhas{QStringLiteral("000001 ANA"), QStringLiteral("000002 RUI"), std::nullopt};
    t.escolherCaixa = [&](QWidget*) {
        auto e = escolhas.front();
        escolhas.pop_front();
        return e;
    };
    // Qt emits activated for a user's choice and not for setCurrentIndex, hence the emit. Entry 1
    // is the one that opens the picker.
    for (int i = 0; i < 2; ++i)
        emit t.cbcaixa->activated(1);
    EXPECT_EQ(t.cbcaixa->count(), 4);
    EXPECT_EQ(t.cbcaixa->currentText(), QStringLiteral("000002 RUI"));
    emit t.cbcaixa->activated(1);  // closed without a choice
    EXPECT_EQ(t.cbcaixa->currentText(), QStringLiteral("TODOS"));

    t.bvisualizar->click();
    ASSERT_EQ(mostrados.size(), 1u);
    // The separator entry is expected to give neither a preview nor a message, so the count stays
    // at 1.
    t.cbrelatorio->setCurrentText(QStringLiteral("---"));
    t.bvisualizar->click();
    EXPECT_EQ(mostrados.size(), 1u);
    EXPECT_TRUE(roteiro->chamadas.empty());

    // a missing template: its text, no preview
    QTemporaryDir vazio;
    // The application directory outlives this test's temporary folder; the next SetUp sets it
    // again.
    platform::definirDiretorioAplicacao(vazio.path());
    t.cbrelatorio->setCurrentIndex(0);
    t.bvisualizar->click();
    EXPECT_EQ(mostrados.size(), 1u);
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_TRUE(roteiro->chamadas[0].texto.contains(QStringLiteral("f000071"))) << roteiro->chamadas[0].texto.toStdString();

    t.show();
    t.grab().save(QStringLiteral("lista_caixa2.png"));
}

TEST_F(TelasRelatorioCaixa, FluxoEDre) {
    caixa::TfrmFluxo_Caixa f;
    capturar(f);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Fluxo de Caixa"));
    for (QCheckBox* c : f.findChildren<QCheckBox*>())
        EXPECT_TRUE(c->isChecked()) << c->text().toStdString();
    // The count also keeps the loop above from passing on an empty list.
    EXPECT_EQ(f.findChildren<QCheckBox*>().size(), 6);
    f.bimprimir->click();
    EXPECT_EQ(mostrados.size(), 1u);
    f.show();
    f.grab().save(QStringLiteral("fluxo_caixa.png"));

    caixa::TfrmDRE d;
    capturar(d);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("DRE | Demonstração do Resultado do Exercício "));
    // The start moves to 1 April and the end field is then left, which must bring the end to the
    // same day.
    d.edatai->setDate(QDate(2026, 4, 1));
    emit d.edataf->editingFinished();
    EXPECT_EQ(d.edataf->date(), QDate(2026, 4, 1));
    d.bimprimir->click();
    // Both screens write to the same list: one document from the cash flow and one from the DRE.
    EXPECT_EQ(mostrados.size(), 2u);
    EXPECT_TRUE(roteiro->chamadas.empty());
    d.show();
    d.grab().save(QStringLiteral("dre.png"));
}

TEST_F(TelasRelatorioCaixa, PagarFornecedorDuasVezesEEditar) {
    caixa::Tfrmlista_pagar2 t;
    capturar(t);
    EXPECT_EQ(t.windowTitle(), QStringLiteral("CONTAS A PAGAR | Relatórios"));
    EXPECT_EQ(t.cbsituacao->currentText(), QStringLiteral("A PAGAR"));
    EXPECT_EQ(t.cbperiodo->currentText(), QStringLiteral("DATA DE VENCIMENTO"));
    EXPECT_EQ(t.edatai->date(), QDate(2026, 3, 10));
    int n = 0;
    // The counter drives the script: calls 1 and 2 return 000001 FORN and 000002 FORN, and later
    // calls return no choice.
    t.escolherFornecedor = [&](QWidget*) -> std::optional<QString> {
        return ++n <= 2 ? std::optional<QString>(QStringLiteral("00000%1 FORN").arg(n)) : std::nullopt;
    };
    emit t.cbfornecedor->activated(1);
    emit t.cbfornecedor->activated(1);
    EXPECT_EQ(t.cbfornecedor->count(), 4);
    EXPECT_EQ(t.cbfornecedor->currentText(), QStringLiteral("000002 FORN"));
    emit t.cbfornecedor->activated(1);
    EXPECT_EQ(t.cbfornecedor->currentText(), QStringLiteral("TODOS"));
    t.bvisualizar->click();
    EXPECT_EQ(mostrados.size(), 1u);

    t.show();
    EXPECT_FALSE(t.beditar->isVisible());
    // The button is hidden but click() still reaches its handler, so the refusal must come from
    // the authentication hook. The hook is global and is reset right after the click.
    core::definirAutentica([](const QString&, int) { return false; });
    t.beditar->click();
    core::definirAutentica({});
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas[0].texto, QStringLiteral("Acesso não permitido!"));
    t.grab().save(QStringLiteral("lista_pagar2.png"));
}

// "F7 | Relatórios" of the payables manager opens the report screen.
TEST_F(TelasRelatorioCaixa, ContasPagarF7AbreRelatorios) {
    caixa::Tfrmcontaspagar pagar(caixa::AutenticaCaixa{});
    pagar.show();
    QString aberta;
    // The click below opens a modal window and does not return until it closes. The timer is
    // queued first, so it fires inside that window's event loop, notes the class and closes it. If
    // no window opens, `aberta` stays empty and the check fails.
    QTimer::singleShot(0, [&aberta] {
        if (QWidget* j = QApplication::activeModalWidget()) {
            aberta = QString::fromLatin1(j->metaObject()->className());
            j->close();
        }
    });
    pagar.findChild<QPushButton*>(QStringLiteral("brelatorio"))->click();
    EXPECT_EQ(aberta, QStringLiteral("caixa::Tfrmlista_pagar2"));
}

}  // namespace
