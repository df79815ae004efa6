/*
 * Drives the finance-company movement screen, its entry and payment dialogs and its report against
 * a test database, with message boxes answered from a script. The dialogs open modally inside
 * incluir() and baixar(), so a test queues the code that fills them with noModal() before making
 * the call. Message texts pile up in dialogos and authorisations in liberacoes, and the first test
 * compares both at its end, in the order they came.
 */
#include "base_receber.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/ui/campos.h"
#include "platform/caminhos.h"
#include "financeiro/ui/financeira.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>

namespace {

class TelaFinanceira : public teste::BaseReceber {
protected:
    teste::RoteiroInstalado dialogos;
    db::Conexao local{db::Modo::Explicito};
    QStringList liberacoes;

    void SetUp() override {
        core::ajustarFormatosProcesso(core::formatosProcesso());
        BaseReceber::SetUp();
        // PRAZO 31 is longer than February: with the fixed date of 10/02/2026 in ambiente(), the
        // entry dialog has to offer 28/02/2026.
        sql(QStringLiteral("insert into c000013 (NUMERO, BANCO, FINANCEIRA, RESSARCIMENTO, PRAZO) "
                           "values ('001', 'FINANCEIRA A', 1, 1, 31)"));
    }
    // Grants every authorisation and records it as operation/level, for example Excluir
    // Lançamento/4. The fixed date keeps the expected due day independent of the day the test
    // runs.
    financeiro::AmbienteFinanceira ambiente() {
        financeiro::AmbienteFinanceira a{conexao, econexao2, econexao2, local, 0,
                                         [this](const QString& op, int nivel) {
                                             liberacoes << op + QLatin1Char('/') + QString::number(nivel);
                                             return true;
                                         },
                                         QDate(2026, 2, 10)};
        return a;
    }
    template <class T>
    void noModal(std::function<void(T&)> f) {
        // A zero timer fires once an event loop runs, here the one started by the dialog's exec(),
        // so noModal() must come before the call that opens the dialog, with no processEvents() in
        // between. f is captured by copy because noModal() has returned by then.
        QTimer::singleShot(0, [f] {
            auto* t = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!t) {
                ADD_FAILURE() << "no modal dialog";
                // A dialog of another type is closed as well; otherwise its exec() would not
                // return and the test would hang.
                if (auto* w = QApplication::activeModalWidget())
                    w->close();
                return;
            }
            f(*t);
            // A dialog the callback left open, say after a refused confirmation, is rejected so
            // that the caller gets control back.
            if (t->isVisible())
                t->reject();
        });
    }
};

// Entry through the dialog (the company's fixed day clamped to February),
// settlement, reversal and deletion from the movement screen.
TEST_F(TelaFinanceira, LancaBaixaEstornaEExclui) {
    auto amb = ambiente();
    financeiro::TfrmFinanceira t(amb);
    t.show();
    QApplication::processEvents();
    EXPECT_EQ(t.combo_situacao->currentText(), QStringLiteral("Aberto"));
    EXPECT_EQ(t.grade->rowCount(), 0);

    noModal<financeiro::Tfrmfinanceira_ficha>([](financeiro::Tfrmfinanceira_ficha& f) {
        // Confirming too early, here with no finance company and below with no client, must keep
        // the dialog open; it leaves the first two messages compared at the end.
        f.confirmar();
        f.efinanceira->setText(QStringLiteral("001"));
        f.escolherFinanceira();
        EXPECT_EQ(f.lfinanceira->text(), QStringLiteral("FINANCEIRA A"));
        EXPECT_EQ(core::lerCampoData(f.eressarcimento).data, QDate(2026, 2, 28));
        f.confirmar();
        f.ecliente->setText(QStringLiteral("000001"));
        f.escolherCliente();
        f.evalor->setText(QStringLiteral("1.000,00"));
        f.evenda->setText(QStringLiteral("000321"));
        f.grab().save(QStringLiteral("financeira_ficha.png"));
        f.confirmar();
    });
    t.incluir();
    ASSERT_EQ(t.grade->rowCount(), 1);
    EXPECT_EQ(t.ltotal->text(), QStringLiteral("1.000,00"));
    t.grab().save(QStringLiteral("financeira.png"));

    noModal<financeiro::TfrmFinanceira_Pgto>([](financeiro::TfrmFinanceira_Pgto& p) {
        p.evalor->setText(QStringLiteral("980,00"));
        p.confirmar();
    });
    t.baixar();
    EXPECT_EQ(t.grade->rowCount(), 0);  // the list shows the open ones
    t.combo_situacao->setCurrentIndex(0);
    t.filtrar();
    ASSERT_EQ(t.grade->rowCount(), 1);
    EXPECT_EQ(t.atual()->VALOR_PAGO, teste::reais(980));
    t.alterar();
    // On a settled row baixar() asks whether to reverse the payment, and the scripted true agrees.
    dialogos->respostas = {true};
    t.baixar();
    EXPECT_EQ(t.atual()->SITUACAO, 1);
    t.excluir();
    EXPECT_EQ(t.grade->rowCount(), 0);
    EXPECT_EQ(liberacoes, QStringList{"Excluir Lançamento/4"});
    QStringList textos;
    for (const auto& c : dialogos->chamadas)
        textos << c.texto;
    EXPECT_EQ(textos, (QStringList{"Favor informar a Financeira!", "Favor informar o Cliente!",
                                   "Este lançamento já foi baixado! Impossível alterá-lo!",
                                   "Este lançamento já foi baixado! Deseja extornar a baixa?"}));
}

// The report lays out its rows with the situation text.
TEST_F(TelaFinanceira, RelatorioDoMovimento) {
    local.abrir(banco.parametros());
    platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
    financeiro::CreditoFinanceira c;
    c.CODBANCO = QStringLiteral("001");
    c.CODCLIENTE = QStringLiteral("000001");
    c.DATA = hoje;
    c.DATA_PGTO = hoje;
    c.VALOR = teste::reais(10);
    financeiro::incluirFinanceira(econexao2, c);
    auto amb = ambiente();
    financeiro::Tfrmlista_financeira r(amb);
    QStringList textos;
    // Collects the text of the laid-out document, so it has to be set before visualizar().
    r.mostrar = [&](const platform::Documento& d) {
        for (const auto& pagina : d.paginas)
            for (const auto& op : pagina)
                textos << op.texto;
    };
    // Both ends of the range are the entry's own DATA: a range of one day must still include it.
    core::mostrarData(r.einicio, hoje);
    core::mostrarData(r.efim, hoje);
    r.visualizar();
    EXPECT_TRUE(textos.contains(QStringLiteral("MOVIMENTO DE FINANCEIRA")));
    EXPECT_TRUE(textos.contains(QStringLiteral("JOÃO DA SILVA")));
    EXPECT_TRUE(textos.contains(QStringLiteral("ABERTO")));
}

}  // namespace
