/*
 * Drives the report screen of the chart of accounts through its widgets and checks what it would
 * print, by writing the document to a PDF and reading the text back with pdftotext. The fixture
 * installs a global core::Tfrmmodulo with open connections and an authorisation callback that
 * notes each request and refuses it, and TearDown takes both away again. The tests cover the order
 * of the accounts under each root, the row left in the work table, the hidden edit button and the
 * way in from the chart of accounts.
 */
#include "caixa/ui/cadastros_caixa.h"
#include "caixa/ui/relatorio_plano.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class RelatorioPlano : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado roteiro;
    QTemporaryDir pasta;
    QStringList liberacoes;

    void SetUp() override {
        // The connections are opened before the module is handed over, as conta below already
        // reaches them through core::frmmodulo().
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        m->ConexaoLocal.abrir(banco.parametros());
        core::definirModulo(std::move(m));
        // The callback captures this, so it must not outlive the fixture. Returning false means
        // that no request is granted.
        core::definirAutentica([this](const QString& op, int nivel) {
            liberacoes << op + QStringLiteral("/") + QString::number(nivel);
            return false;
        });
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
        core::adotarFormatosBrasileiros();
        // names chosen so that the two orders differ inside each root
        conta("000010", "VENDAS", 1, 2, "1.01", "");
        conta("000011", "SERVICOS PRESTADOS", 1, 3, "1.01.001", "000010");
        conta("000012", "BALCAO", 1, 3, "1.01.002", "000010");
        conta("000020", "PESSOAL", 2, 2, "2.01", "");
        conta("000021", "SALARIOS", 2, 3, "2.01.001", "000020");
        conta("000022", "AGUA", 2, 2, "2.02", "");
    }
    // Both settings are global: left in place, the callback would point at a destroyed fixture in
    // the next test.
    void TearDown() override {
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }
    // Inserts by SQL, so level, classification and group are stored just as given, without the
    // rules of caixa::gravarConta.
    void conta(const char* codigo, const char* nome, int tipo, int nivel, const char* classificacao,
               const char* grupo) {
        db::Conexao& c = core::frmmodulo().Conexao;
        // Each arg fills the lowest places still open: the two texts take %1 and %2, tipo %3,
        // nivel %4 and the last pair %5 and %6. nullif stores an empty group as null.
        c.executar(QStringLiteral("insert into c000035 (CODIGO, CONTA, TIPO, NIVEL, CLASSIFICACAO, CODGRUPO) "
                                  "values ('%1', '%2', %3, %4, '%5', nullif('%6', ''))")
                       .arg(QLatin1String(codigo), QLatin1String(nome))
                       .arg(tipo)
                       .arg(nivel)
                       .arg(QLatin1String(classificacao), QLatin1String(grupo)));
        // Without the commit the module's other connections would not see the account.
        c.confirmar();
    }
    // The -layout option keeps a row of the page on one line of text, which nomes relies on, and
    // the final "-" sends the text to standard output. If pdftotext cannot run, the result is
    // empty and the comparisons fail.
    QString textoPdf(const platform::Documento& doc) {
        const QString pdf = pasta.filePath(QStringLiteral("plano.pdf"));
        platform::gravarPdf(doc, pdf);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // The account names as they come down the page, one per line of text.
    static QStringList nomes(const QString& texto) {
        static const QStringList todas = {"RECEITAS", "VENDAS", "SERVICOS PRESTADOS", "BALCAO",
                                          "DESPESAS", "PESSOAL", "SALARIOS", "AGUA"};
        QStringList r;
        // The space on each side keeps a name from matching inside a longer word. It also means
        // that a name at the very start or end of a line is not found.
        for (const QString& linha : texto.split(QLatin1Char('\n')))
            for (const QString& n : todas)
                if (linha.contains(QStringLiteral(" ") + n + QStringLiteral(" ")))
                    r << n;
        return r;
    }
};

// Each root comes with its own accounts under it, in the order the screen
// asks for; the work row carries the title alone, whatever an earlier report
// left in it.
TEST_F(RelatorioPlano, RaizesComSuasContasNasDuasOrdens) {
    // Fills LINHA1 to LINHA3 beforehand, so that the check of LINHA2 to LINHA7 further down would
    // find X or Y if the old row survived.
    core::LinhaRelatorio antiga;
    antiga.LINHA = {QStringLiteral("OUTRO"), QStringLiteral("X"), QStringLiteral("Y")};
    core::gravarLinhaRelatorio(core::frmmodulo().ConexaoLocal, antiga);

    caixa::Tfrmlista_planocontas2 t;
    EXPECT_EQ(t.windowTitle(), QStringLiteral("PLANO DE CONTAS | Relatórios"));
    EXPECT_EQ(t.cbordem->currentText(), QStringLiteral("CLASSIFICACAO"));
    std::vector<platform::Documento> mostrados;
    // Collects the document instead of showing it, so the click below returns with the result at
    // hand.
    t.mostrar = [&](const platform::Documento& d) { mostrados.push_back(d); };

    struct Caso {
        int ordem;
        QStringList esperado;
    };
    // Index 0 follows the classification: 1.01, 1.01.001, 1.01.002. Index 1 sorts by name inside
    // each root without regard to level, so BALCAO comes before its own group VENDAS. RECEITAS and
    // DESPESAS head their accounts in both.
    const Caso casos[] = {
        {0, {"RECEITAS", "VENDAS", "SERVICOS PRESTADOS", "BALCAO", "DESPESAS", "PESSOAL", "SALARIOS", "AGUA"}},
        {1, {"RECEITAS", "BALCAO", "SERVICOS PRESTADOS", "VENDAS", "DESPESAS", "AGUA", "PESSOAL", "SALARIOS"}},
    };
    for (const Caso& c : casos) {
        t.cbordem->setCurrentIndex(c.ordem);
        // Emptied each time so that the count of 1 refers to this click alone.
        mostrados.clear();
        t.bvisualizar->click();
        ASSERT_EQ(mostrados.size(), 1u);
        const QString texto = textoPdf(mostrados[0]);
        EXPECT_EQ(nomes(texto), c.esperado) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("PLANO DE CONTAS")));
        EXPECT_TRUE(texto.contains(QStringLiteral("2.01.001")));
    }

    db::Consulta q(core::frmmodulo().ConexaoLocal, QStringLiteral("select * from L000003"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.texto(QStringLiteral("LINHA1")), QStringLiteral("PLANO DE CONTAS"));
    for (int i = 2; i <= 7; ++i)
        EXPECT_TRUE(q.texto(QStringLiteral("LINHA%1").arg(i)).isEmpty()) << i;
    // A second row would mean that the new line was added beside the old one instead of replacing
    // it.
    EXPECT_FALSE(q.proxima());
    EXPECT_TRUE(roteiro->chamadas.empty());
}

// "Editar" stays hidden and, reached anyway, asks the supervisor first.
TEST_F(RelatorioPlano, EditarEscondidoPedeLiberacao) {
    caixa::Tfrmlista_planocontas2 t;
    t.show();
    EXPECT_FALSE(t.beditar->isVisible());
    // click() works on a hidden button as long as it is enabled, which is how the test reaches the
    // handler.
    t.beditar->click();
    EXPECT_EQ(liberacoes, QStringList{QStringLiteral("Editar Relatórios/4")});
    // The callback refused, so exactly one dialog must follow, with the text checked below.
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas[0].titulo, QStringLiteral("Erro!"));
    EXPECT_EQ(roteiro->chamadas[0].texto, QStringLiteral("Acesso não permitido!"));
    t.resize(480, t.height());
    t.grab().save(QStringLiteral("lista_planocontas2.png"));
}

// "F7 | Relatórios" on the chart of accounts opens this screen.
TEST_F(RelatorioPlano, FichaAbreRelatorios) {
    caixa::Tfrmplano plano(core::frmmodulo().Conexao);
    plano.show();
    QString aberta;
    // Queued before the click, because the click does not return while the modal window is open;
    // that window's own event loop runs the timer, which notes the class and closes it. If no
    // modal window appears, aberta stays empty and the comparison fails.
    QTimer::singleShot(0, [&aberta] {
        if (QWidget* j = QApplication::activeModalWidget()) {
            aberta = QString::fromLatin1(j->metaObject()->className());
            j->close();
        }
    });
    plano.findChild<QPushButton*>(QStringLiteral("bitbtn5"))->click();
    EXPECT_EQ(aberta, QStringLiteral("caixa::Tfrmlista_planocontas2"));
}

}  // namespace
