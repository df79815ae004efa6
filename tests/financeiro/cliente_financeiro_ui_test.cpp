/*
 * Drives the client finance screen through its real widgets against a test database, with every
 * message box answered from a script. The fixture opens the module's connections on that database,
 * seeds two clients and their instalments, and installs a release callback that logs each request
 * and answers with a flag. A test then clicks, and checks grids, labels, recorded dialogs and
 * stored rows. The module and the callback are global to the process, so they are set before a
 * window is built and cleared after each test.
 */
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "financeiro/ui/cliente_financeiro.h"
#include "financeiro/ui/contasreceber.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class TelaClienteFinanceiro : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    // Answers are taken from respostas, and each dialog shown is appended to chamadas, which the
    // tests index from 0.
    teste::RoteiroInstalado roteiro;
    // Release requests in the order they were made, as "operation/level". Refused ones are here
    // too, because the callback appends before it answers.
    QStringList liberacoes;
    // Read when the callback runs, so a test can flip it between two clicks.
    bool libera = true;

    void SetUp() override {
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        m->ConexaoLocal.abrir(banco.parametros());
        // The module is handed over only after its connections are open; from here on m is empty
        // and it is reached through core::frmmodulo().
        core::definirModulo(std::move(m));
        core::definirAutentica([this](const QString& op, int nivel) {
            liberacoes << op + QStringLiteral("/") + QString::number(nivel);
            return libera;
        });
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
        core::adotarFormatosBrasileiros();
        // Dates are counted back from today, so P0 is due today and P3 three days ago whatever day
        // the test runs.
        const QDate hoje = QDate::currentDate();
        sql(QStringLiteral("insert into c000007 (CODIGO, NOME, SITUACAO) values ('000001', 'ANA', 1)"));
        sql(QStringLiteral("insert into c000007 (CODIGO, NOME, SITUACAO) values ('000002', 'BRUNO', 1)"));
        // i % 2 + 1 alternates the clients: P0 and P2 go to 000001, P1 and P3 to 000002. Four
        // instalments of 10 make the 40,00 balance checked below.
        for (int i = 0; i < 4; ++i)
            sql(QStringLiteral("insert into c000049 (CODIGO, CODCLIENTE, DATA_VENCIMENTO, VALOR_ORIGINAL, VALOR_ATUAL, "
                               "SITUACAO) values ('P%1', '00000%2', '%3', 10, 10, 1)")
                    .arg(i)
                    .arg(i % 2 + 1)
                    .arg(hoje.addDays(-i).toString(Qt::ISODate)));
        sql(QStringLiteral("insert into c000048 (CODIGO, CODCLIENTE, DATA, TOTAL, SITUACAO) values ('V1', '000001', '%1', 80, 1)")
                .arg(hoje.toString(Qt::ISODate)));
    }
    void TearDown() override {
        // The callback holds this fixture's address, so it has to go before the fixture does.
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }
    // Commits at once, so that the row is visible to the module's other connections as well.
    void sql(const QString& t) {
        db::Conexao& c = core::frmmodulo().Conexao;
        c.executar(t);
        c.confirmar();
    }
    // Reads through a connection of its own, so it sees only what the screen has committed. Gives
    // -1 when the client does not exist.
    int situacao(const char* codigo) {
        db::Conexao outra;
        outra.abrir(banco.parametros());
        db::Consulta q(outra, QStringLiteral("select SITUACAO from c000007 where CODIGO = '%1'").arg(QLatin1String(codigo)));
        return q.proxima() ? int(q.inteiro(QStringLiteral("SITUACAO"))) : -1;
    }
};

// The steps build on each other: blocking both clients first is what leaves the later "Resumo"
// grid empty.
TEST_F(TelaClienteFinanceiro, PaginasBloqueioERelatorios) {
    financeiro::Tfrmcliente_financeiro t;
    t.show();
    EXPECT_EQ(t.windowTitle(), QStringLiteral("CLIENTES - Resumo Financeiro"));
    EXPECT_EQ(t.paginas->tabText(0), QStringLiteral("F9 | Relação Detalhada"));
    EXPECT_EQ(t.grade->rowCount(), 0);  // closed until the first filter
    t.bfiltrar1->click();
    EXPECT_EQ(t.grade->rowCount(), 4);
    EXPECT_EQ(t.esaldo->text(), QStringLiteral("40,00"));

    // refused release: nothing changes
    libera = false;
    t.bliquidar->click();
    // One dialog means the refusal came in place of the confirmation question, not after it.
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas[0].texto, QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
    EXPECT_EQ(situacao("000001"), 1);

    libera = true;
    // The Yes is queued before the click, because the click runs through to the closing message
    // before it returns.
    roteiro->respostas.push_back(true);
    t.bliquidar->click();
    EXPECT_EQ(liberacoes.last(), QStringLiteral("Bloquear Clientes/4"));
    EXPECT_EQ(roteiro->chamadas[1].texto,
              QStringLiteral("Tem certeza que deseja bloquear os clientes de todas as prestações selecionadas?"));
    // The question must open with No as its default button.
    EXPECT_FALSE(roteiro->chamadas[1].padraoSim);
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Processamento concluído"));
    // Both clients own listed instalments, so both go from 1 to 3.
    EXPECT_EQ(situacao("000001"), 3);
    EXPECT_EQ(situacao("000002"), 3);

    t.paginas->setCurrentIndex(1);
    EXPECT_EQ(t.grade_resumo->rowCount(), 2);
    t.subpaginas->setCurrentIndex(4);  // "Resumo" leaves out blocked clients
    EXPECT_EQ(t.grade_geral->rowCount(), 0);
    t.subpaginas->setCurrentIndex(5);
    t.paginas->setCurrentIndex(2);
    ASSERT_EQ(t.grade_abc->rowCount(), 1);
    EXPECT_EQ(t.grade_abc->item(0, 4)->text(), QStringLiteral("A"));
    t.paginas->setCurrentIndex(0);
    t.resize(1366, 720);
    t.grab().save(QStringLiteral("cliente_financeiro.png"));

    financeiro::PedidoRelatorioFinanceiro p;
    p.hoje = QDate::currentDate();
    financeiro::Tfrmlista_cliente_financeiro r(p, t.configuracao);
    EXPECT_EQ(r.windowTitle(), QStringLiteral("CLIENTES - FINANCEIRO | Relatórios"));
    EXPECT_EQ(r.cbrelatorio->count(), 7);
    int mostrados = 0;
    // Counts the documents in place of showing them; each of the seven reports must produce one.
    r.mostrar = [&](const platform::Documento&) { ++mostrados; };
    for (int i = 0; i < 7; ++i) {
        r.cbrelatorio->setCurrentIndex(i);
        r.bvisualizar->click();
    }
    EXPECT_EQ(mostrados, 7);
    r.cbrelatorio->setCurrentIndex(6);
    EXPECT_FALSE(r.beditar->isEnabled());
}

// The second page's "Alterar/Juros": refused without the release; released,
// the settings saved in the dialog show in both legends and the summary is
// listed again with them.
TEST_F(TelaClienteFinanceiro, JurosPelaSegundaPagina) {
    financeiro::Tfrmcliente_financeiro t;
    t.show();
    t.paginas->setCurrentIndex(1);
    ASSERT_EQ(t.grade_resumo->rowCount(), 2);
    // Kept from before the change, to prove that the new settings recalculated the row.
    const QString antes = t.grade_resumo->item(0, 4)->text();
    libera = false;
    t.balterar_juros2->click();
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
    libera = true;
    // The dialog is modal, so the click further down does not return until it closes. The zero
    // timer is queued first and fires inside the dialog's own event loop, where it can fill in the
    // fields and save.
    QTimer::singleShot(0, [] {
        auto* j = qobject_cast<financeiro::Tfrmcontasreceber_juros*>(QApplication::activeModalWidget());
        ASSERT_NE(j, nullptr);
        j->etaxa->setText(QStringLiteral("1"));
        j->emulta->setText(QStringLiteral("2"));
        // With no grace days even P1, one day late, counts. Both clients have an overdue
        // instalment, so row 0 must change whichever client it shows.
        j->ecarencia->setText(QStringLiteral("0"));
        j->bgravar->click();
    });
    t.balterar_juros2->click();
    EXPECT_EQ(liberacoes.last(), QStringLiteral("Alterar Juros/4"));
    EXPECT_EQ(t.ltaxa2->text(), QStringLiteral("Taxa de Juros Diária: 1.00%"));
    // Compared with the first page's label and not with a literal, since both legends must show
    // the same settings.
    EXPECT_EQ(t.lmulta2->text(), t.lmulta->text());
    EXPECT_EQ(t.paginas->currentIndex(), 1);
    EXPECT_NE(t.grade_resumo->item(0, 4)->text(), antes);
    t.resize(1366, 720);
    t.grab().save(QStringLiteral("cliente_financeiro_resumo.png"));
}

// The progress window of the totals: one step per row; "Cancelar" closes it
// and the steps after that change nothing. The list's totals leave no window.
TEST_F(TelaClienteFinanceiro, JanelaDeProcessoDosTotais) {
    financeiro::Tfrmprocesso p(3);
    EXPECT_EQ(p.windowTitle(), QStringLiteral("Processando...Aguarde..."));
    p.show();
    p.avancar(QStringLiteral("Processando...  000001 | ANA"));
    EXPECT_EQ(p.lprocesso->text(), QStringLiteral("Processando...  000001 | ANA"));
    EXPECT_EQ(p.barra->value(), 1);
    p.bcancelar->click();
    EXPECT_FALSE(p.isVisible());
    // A step after the cancel must leave the bar at 1.
    p.avancar(QStringLiteral("Processando...  000002 | BRUNO"));
    EXPECT_EQ(p.barra->value(), 1);

    financeiro::Tfrmcliente_financeiro t;
    t.show();
    t.bfiltrar1->click();
    EXPECT_EQ(t.eliquido->text().isEmpty(), false);
    EXPECT_TRUE(t.findChildren<financeiro::Tfrmprocesso*>().isEmpty());
}

// The code field pads to six digits, shows a found client's name and, for an
// unknown code, says so and opens the lookup.
TEST_F(TelaClienteFinanceiro, CampoDeCodigo) {
    financeiro::Tfrmcliente_financeiro t;
    QStringList buscas;
    // Stands in for the lookup window: logs its two flags as 0 or 1 and picks BRUNO every time.
    t.localizar = [&](bool regiao, bool primeira, QWidget*) -> std::optional<std::pair<QString, QString>> {
        buscas << QStringLiteral("%1/%2").arg(regiao).arg(primeira);
        return std::make_pair(QStringLiteral("000002"), QStringLiteral("BRUNO"));
    };
    t.f1.rselecionar->setChecked(true);
    t.f1.ecodigo->setText(QStringLiteral("1"));
    // setText does not emit editingFinished, so leaving the field is simulated by hand.
    emit t.f1.ecodigo->editingFinished();
    EXPECT_EQ(t.f1.ecodigo->text(), QStringLiteral("000001"));
    EXPECT_EQ(t.f1.lnome->text(), QStringLiteral("ANA"));
    EXPECT_TRUE(buscas.isEmpty());
    t.f1.ecodigo->setText(QStringLiteral("77"));
    emit t.f1.ecodigo->editingFinished();
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas[0].titulo, QStringLiteral("Erro"));
    EXPECT_EQ(roteiro->chamadas[0].texto, QStringLiteral("Registro não encontrado!!"));
    // "0/1" is regiao false and primeira true; a single entry also shows that the lookup opened
    // once.
    EXPECT_EQ(buscas, QStringList{QStringLiteral("0/1")});
    EXPECT_EQ(t.f1.lnome->text(), QStringLiteral("BRUNO"));
    t.bfiltrar1->click();
    EXPECT_EQ(t.grade->rowCount(), 2);  // Bruno's two instalments
}

}  // namespace
