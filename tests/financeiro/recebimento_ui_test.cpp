/*
 * Drives the receiving screens as a user would and checks both what they show and what reaches the
 * database. The fixture prepares two instalments and builds the opening data of the payment
 * screen; the tests set its fields, call the recalculation and save methods or press keys, then
 * count rows. Message boxes are answered from a script and their texts collected for comparison. A
 * modal dialog blocks the call that opens it, so the code that operates it is queued on a timer
 * beforehand. The last two tests compare printed receipts, one byte by byte and one through the
 * text of its PDF.
 */
#include "base_receber.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "financeiro/recibo.h"
#include "financeiro/ui/cartao.h"
#include "financeiro/ui/contasreceber.h"
#include "financeiro/ui/recebimento.h"
#include "financeiro/ui/recebimento_recibo.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using teste::reais;

// Holds a customer with two open instalments of 100.00 due in 3 and 33 days, so neither is overdue
// when a screen opens.
class TelaRecebimento : public teste::BaseReceber {
protected:
    // Stands in for the message boxes: respostas holds the answers to give and chamadas the
    // questions and notices that were shown.
    teste::RoteiroInstalado dialogos;

    void SetUp() override {
        // Sets the process formats before anything is shown, because the expected texts such as
        // "200,00" depend on the decimal comma.
        core::ajustarFormatosProcesso(core::formatosProcesso());
        BaseReceber::SetUp();
        // Puts the desk on the current day, the same day from which the due dates below are
        // counted.
        sql(QStringLiteral("update c000045 set DATA = '%1' where CODIGO = '000099'")
                .arg(QDate::currentDate().toString(Qt::ISODate)));
        parcela(QStringLiteral("000123/01"), QStringLiteral("000001"), QDate::currentDate().addDays(3), 100);
        parcela(QStringLiteral("000123/02"), QStringLiteral("000001"), QDate::currentDate().addDays(33), 100);
    }
    financeiro::AberturaPagamento abertura(const QStringList& codigos) {
        // The members are filled by position, so a change in the struct's order would shift these
        // values. The 0.33 is the interest percentage per day used by the screen's calculation by
        // days. Desk and customer are dereferenced unchecked and must exist.
        financeiro::AberturaPagamento a{conexoes(), nullptr, *caixa::lerCaixa(conexao, caixa::kCaixaGeral), {}, {},
                                        {}, {}, 0.33, *financeiro::lerClienteReceber(conexao, QStringLiteral("000001")),
                                        {}, {}, {}};
        for (const QString& c : codigos) {
            auto l = linha(c);
            l.FILTRO = 1;
            a.liquido += l.VALOR_ATUAL;
            a.juros += l.juros();
            a.total += l.restante();
            a.marcadas.push_back(l);
        }
        return a;
    }
    // Empties the record after reading it, so each call returns just the messages shown since the
    // previous one.
    QStringList textos() {
        QStringList r;
        for (const auto& c : dialogos->chamadas)
            r << c.texto;
        dialogos->chamadas.clear();
        return r;
    }
};

// The figures the screen opens with and works out as the user types, and a
// receipt in cash of both instalments.
TEST_F(TelaRecebimento, CalculaEGrava) {
    financeiro::Tfrmcontasreceber_pgto t(abertura({QStringLiteral("000123/01"), QStringLiteral("000123/02")}));
    t.show();
    QApplication::processEvents();
    EXPECT_EQ(t.windowTitle(), QStringLiteral("CONTAS A RECEBER | Recebimento"));
    EXPECT_EQ(t.rliquido->text(), QStringLiteral("200,00"));
    EXPECT_EQ(t.rtotal->text(), QStringLiteral("200,00"));
    EXPECT_FALSE(t.rjuros->isEnabled());

    // Setting the text is not enough for the test to rely on; it calls the recalculation itself.
    // The argument true works from the percentage to the amount, 10 % of 200,00 = 20,00, and false
    // from the amount.
    t.rdesconto1->setText(QStringLiteral("10"));
    t.recalcularDesconto(true);
    EXPECT_EQ(t.rdesconto2->text(), QStringLiteral("20,00"));
    EXPECT_EQ(t.rtotal->text(), QStringLiteral("180,00"));
    t.rdias->setText(QStringLiteral("10"));
    t.recalcularDias();
    // Interest is taken on the 200,00 before the discount, so the total below is 200,00 − 20,00 +
    // 6,60 = 186,60.
    EXPECT_EQ(t.rjuros->text(), QStringLiteral("6,60"));  // 200 × 10 days × 0,33 %
    EXPECT_EQ(t.rtotal->text(), QStringLiteral("186,60"));
    // Days and discount go back to zero so that the total is 200,00 again and the means typed next
    // match it exactly.
    t.rdias->setText(QStringLiteral("0"));
    t.recalcularDias();
    t.rdesconto2->setText(QStringLiteral("0"));
    t.recalcularDesconto(false);
    t.rdinheiro->setText(QStringLiteral("150,00"));
    t.rcartao->setText(QStringLiteral("50,00"));
    t.recalcularMeios();
    EXPECT_EQ(t.rsoma->text(), QStringLiteral("200,00"));
    EXPECT_EQ(t.rdiferenca->text(), QStringLiteral("0,00"));
    // Kept for looking at; no assertion reads the picture.
    t.grab().save(QStringLiteral("recebimento_tela.png"));

    // A bank receipt takes no means, so that group disappears. The choice is then set back to the
    // desk, where the posting below must go.
    t.rbanco->setChecked(true);
    EXPECT_FALSE(t.rmeio->isVisible());
    t.rcaixa->setChecked(true);

    dialogos->respostas = {false};  // no receipt print
    t.gravar();
    // The print question is the one message of a successful save; an extra warning would make the
    // lists differ.
    EXPECT_EQ(textos(), QStringList{"Deseja imprimir o recibo?"});
    EXPECT_EQ(t.result(), QDialog::Accepted);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049 where SITUACAO = 2")), 2);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000044")), 2);  // cash and card
}

// The cashier goes by Enter from field to field down to "Dinheiro" and types
// the amount over its "0,00", then Enter to "Gravar" and Enter again.
TEST_F(TelaRecebimento, DinheiroDigitadoSobreOZeroSoPeloTeclado) {
    financeiro::Tfrmcontasreceber_pgto t(abertura({QStringLiteral("000123/01")}));
    t.show();
    QApplication::setActiveWindow(&t);
    // Key events go to the widget with the focus, and there is none to find until the window is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    // Presses Enter on whatever has the focus until the target is reached. The limit of 12 steps
    // turns a broken tab order into a failed assertion, not an endless loop.
    const auto enterAte = [](QWidget* alvo) {
        for (int i = 0; i < 12 && QApplication::focusWidget() != alvo; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return QApplication::focusWidget() == alvo;
    };
    ASSERT_TRUE(enterAte(t.rdinheiro));
    // The field is not cleared first: entering it must leave the "0,00" ready to be replaced, or
    // the typed digits would mix with it and the text check below would fail.
    QTest::keyClicks(t.rdinheiro, QStringLiteral("100,00"));
    QTest::keyClick(t.rdinheiro, Qt::Key_Return);
    EXPECT_EQ(t.rdinheiro->text(), QStringLiteral("100,00"));
    // Shows that leaving the field by Enter recalculates, without a direct call as in the test
    // above.
    EXPECT_EQ(t.rdiferenca->text(), QStringLiteral("0,00"));
    ASSERT_TRUE(enterAte(t.bgravar));
    dialogos->respostas = {false};  // no receipt print
    QTest::keyClick(t.bgravar, Qt::Key_Return);
    EXPECT_EQ(textos(), QStringList{"Deseja imprimir o recibo?"});
    EXPECT_EQ(t.result(), QDialog::Accepted);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049 where SITUACAO = 2")), 1);
}

// The discount refused by the settings, no means, and the bank dialog that
// records nothing: each leaves the screen open and the database untouched.
TEST_F(TelaRecebimento, RecusasNaoGravamNada) {
    sql(QStringLiteral("update c000001 set CONTASRECEBER_DESCONTO_PERMITIR = 0"));
    financeiro::Tfrmcontasreceber_pgto t(abertura({QStringLiteral("000123/01")}));
    t.show();
    t.rdesconto2->setText(QStringLiteral("1,00"));
    t.recalcularDesconto(false);
    // Equal to the discounted total of 99,00, so the forbidden discount is the one thing wrong
    // with this payment.
    t.rdinheiro->setText(QStringLiteral("99,00"));
    t.gravar();
    EXPECT_EQ(textos(),
              QStringList{"Não é permitido dar desconto no recebimento! Favor se informar com a gerência!"});
    // With the discount gone, the same screen must get past that check and stop at the next one,
    // the missing means.
    t.rdesconto2->setText(QStringLiteral("0,00"));
    t.recalcularDesconto(false);
    t.rdinheiro->setText(QStringLiteral("0,00"));
    t.gravar();
    EXPECT_EQ(textos(), QStringList{"Favor informar o meio do recebimento!"});
    // the bank dialog left without an account records nothing
    QTimer::singleShot(0, [] {
        // Runs inside the event loop of the dialog that gravar() opens below. The cast gives null
        // if some other window is active, and then nothing is pressed.
        if (auto* d = qobject_cast<financeiro::TfrmContasreceber_banco*>(QApplication::activeModalWidget()))
            d->cancelar();
    });
    t.rbanco->setChecked(true);
    t.gravar();
    // Cancelling the bank dialog is a choice and not an error, so no message appears and the
    // payment screen stays open.
    EXPECT_TRUE(textos().isEmpty());
    EXPECT_TRUE(t.isVisible());
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000050")), 0);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000044")), 0);

    // the interest release refused
    t.zerarJuros();
    EXPECT_EQ(textos(), QStringList{"Não autorizado!"});
}

// "Banco": the account chosen in the bank dialog takes the credit, written with
// the receipt in its one posting.
TEST_F(TelaRecebimento, RecebimentoNoBancoLancaOCreditoNaConta) {
    sql(QStringLiteral("insert into c000041 (CODIGO, CODBANCO, CONTA) values ('000001', '001', '12345-6')"));
    // the bank dialog finds the account through the program's data module
    auto m = std::make_unique<core::Tfrmmodulo>();
    // The module uses the same test database as the fixture, so the dialog can find the account
    // inserted above.
    m->Conexao.abrir(banco.parametros());
    core::definirModulo(std::move(m));
    // Removes the global module on every way out of the test, so later tests do not find one with
    // a closed database. Being declared before t, it is destroyed after it, and the screen keeps
    // its module to the end.
    struct SemModulo {
        ~SemModulo() { core::definirModulo(nullptr); }
    } semModulo;
    financeiro::Tfrmcontasreceber_pgto t(abertura({QStringLiteral("000123/01")}));
    t.show();
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<financeiro::TfrmContasreceber_banco*>(QApplication::activeModalWidget())) {
            // The user types the account number; the credit checked below is stored under the
            // account's code, 000001.
            d->econta->setText(QStringLiteral("12345-6"));
            d->bgravar->click();
        }
    });
    t.rbanco->setChecked(true);
    dialogos->respostas = {false};  // no receipt print
    t.gravar();
    EXPECT_EQ(t.result(), QDialog::Accepted);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049 where SITUACAO = 2")), 1);
    // The receipt must be marked for the bank; a count on the table alone would also accept one
    // posted to the desk.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000050 where CAIXA_BANCO = 2")), 1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000042 where CODCONTACORRENTE = '000001' and TIPO = 'C' "
                                    "and cast(VALOR as numeric(18,2)) = 100")),
              1);
}

// F2 in the manager: the desk login, the payment screen over the ticked row,
// and the list filtered again afterwards.
TEST_F(TelaRecebimento, GerenciadorRecebeAParcelaAtual) {
    financeiro::AmbienteReceber a{conexoes(), {QStringLiteral("000001"), 1}, QStringLiteral("001"), 0, 4, {}, {}, {},
                                  nullptr, {}, {}};
    QStringList logins;
    // Replaces the desk login: it notes the text it was called with and answers with the general
    // desk, so no login window opens.
    a.autenticaCaixa = [&](const QString& f, int) -> std::optional<QString> {
        logins << f;
        return caixa::kCaixaGeral;
    };
    financeiro::Tfrmcontasreceber t(a);
    t.resize(1366, 700);
    t.show();
    QApplication::processEvents();
    ASSERT_EQ(t.grade->model()->rowCount(), 2);
    // No row is ticked, so F2 has to work on the current one.
    t.grade->setCurrentIndex(t.grade->model()->index(0, 0));
    // Set inside the timer; without it the test could not tell a payment screen that never opened
    // from one that worked.
    bool abriu = false;
    QTimer::singleShot(0, [&] {
        auto* p = qobject_cast<financeiro::Tfrmcontasreceber_pgto*>(QApplication::activeModalWidget());
        if (!p)
            return;
        abriu = true;
        // Just one of the two instalments was handed over, so the amount is 100,00 and not 200,00.
        EXPECT_EQ(p->rliquido->text(), QStringLiteral("100,00"));
        p->rdinheiro->setText(QStringLiteral("100,00"));
        p->gravar();
    });
    // Returns after the modal payment screen has closed, so the checks that follow already see its
    // result.
    QTest::keyClick(&t, Qt::Key_F2);
    EXPECT_TRUE(abriu);
    EXPECT_EQ(logins, QStringList{"Recebimento"});
    // The settled instalment has dropped out of the list, which went from two rows to one without
    // a manual refresh.
    EXPECT_EQ(t.grade->model()->rowCount(), 1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000050")), 1);
}

// The roll receipt's bytes, in both modes, against the files kept with the tests.
TEST_F(TelaRecebimento, ReciboEmBobinaIgualAoArquivo) {
    // Filled with fixed values, dates included, because the output is compared byte for byte with
    // stored files.
    financeiro::ReciboBobina r;
    r.empresa = {QStringLiteral("LOJA EXEMPLO"), QStringLiteral("RUA DAS FLORES, 100"), QStringLiteral("CENTRO"),
                 QStringLiteral("MACEIÓ"), QStringLiteral("AL"), QStringLiteral("57000-000"),
                 QStringLiteral("(82) 3333-4444")};
    r.nome = QStringLiteral("JOÃO DA SILVA");
    r.cpf = QStringLiteral("123.456.789-09");
    r.liquido = reais(200);
    r.desconto = reais(0);
    r.juros = reais(2.5);
    r.total = reais(202.5);
    r.soma = reais(150);
    r.diferenca = reais(52.5);
    r.linhas = {{QDateTime(QDate(2026, 3, 13), QTime()), QStringLiteral("42"), QStringLiteral("DOC 000123/01"), reais(100)},
                {QDateTime(QDate(2026, 4, 12), QTime()), QString(), QStringLiteral("DOC 02"), reais(1234.5)}};
    r.subirPapel = 2;
    r.hoje = QDate(2026, 12, 16);
    for (const bool convenio : {false, true}) {
        SCOPED_TRACE(convenio);
        r.convenio = convenio;
        // The environment variable has to point to the source tree; otherwise the file is not
        // found and the assertion below prints the path it tried.
        const QString arquivo = qEnvironmentVariable("OMBRISA_FONTES") + QStringLiteral("/tests/financeiro/dados/") +
                                (convenio ? QStringLiteral("recibo_convenio.bin") : QStringLiteral("recibo_bobina.bin"));
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
        EXPECT_EQ(financeiro::montarReciboBobina(r), f.readAll());
    }

    // the print screen writes the same bytes to the configured port
    QTemporaryDir dir;
    financeiro::DadosRecibo d;
    d.bobina = r;
    // The loop above left convenio set to true, so it is put back for the plain receipt.
    d.bobina.convenio = false;
    // An ordinary file takes the place of the printer port, so the bytes sent can be read back.
    d.porta = dir.filePath(QStringLiteral("porta.txt"));
    // The default model counts from zero: 1 selects the second entry, "02 - Bobina".
    d.modeloPadrao = 1;
    financeiro::Tfrmcontasreceber_recibo tela(d);
    EXPECT_EQ(tela.combo_modelo->currentText(), QStringLiteral("02 - Bobina"));
    tela.show();
    tela.grab().save(QStringLiteral("recibo_tela.png"));
    tela.imprimir();
    QFile saida(d.porta);
    ASSERT_TRUE(saida.open(QIODevice::ReadOnly));
    EXPECT_EQ(saida.readAll(), financeiro::montarReciboBobina(d.bobina));
    financeiro::Tfrmcontasreceber_recibo ecf(d);
    ecf.combo_modelo->setCurrentIndex(0);
    ecf.imprimir();
    // Covers both screens: the roll receipt printed without a message, and the first model
    // answered with this one.
    EXPECT_EQ(textos(), QStringList{"Função não Implementada!"});
}

// The A4 receipt: the work row and a PDF whose text holds the amount in words.
TEST_F(TelaRecebimento, ReciboA4ComValorPorExtenso) {
    // The report's work table lives in a second database, apart from the one with the instalments.
    db::Conexao local{db::Modo::Explicito};
    teste::BancoTeste relatorios;
    local.abrir(relatorios.parametros());
    financeiro::ReciboA4 r;
    r.nomeCliente = QStringLiteral("JOÃO DA SILVA");
    r.liquido = reais(200);
    r.soma = reais(2500.75);
    r.codigosRecebidos = QStringLiteral(", 000123/01, 000123/02");
    auto l = linha(QStringLiteral("000123/01"));
    l.FILTRO = 1;
    r.marcadas = {l};
    r.hoje = QDate(2026, 12, 16);
    const platform::Documento doc = financeiro::montarReciboA4(conexao, local, r);
    db::Consulta q(local, QStringLiteral("select LINHA2, LINHA3 from L000003"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.texto(QStringLiteral("LINHA2")),
              QStringLiteral("(Dois Mil, Quinhentos Reais, e Setenta e Cinco Centavos.)"));
    // The received codes start with ", "; the comma is dropped but its space stays, hence the two
    // spaces after the colon.
    EXPECT_EQ(q.texto(QStringLiteral("LINHA3")),
              QStringLiteral(" recebimento da(s) prestaçõe(s) nº :  000123/01, 000123/02"));
    q.fechar();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("recibo.pdf"));
    platform::gravarPdf(doc, pdf);
    QProcess texto;
    // Needs the pdftotext program on the path; the "-" makes it write the text to standard output.
    texto.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(texto.waitForFinished(20000));
    // Collapsing the white space lets a phrase match even where the page breaks it over two lines.
    const QString t = QString::fromUtf8(texto.readAllStandardOutput()).simplified();
    // The title has to be found at least twice in the document.
    EXPECT_GE(t.count(QStringLiteral("RECIBO DE PAGAMENTO")), 2);
    EXPECT_TRUE(t.contains(QStringLiteral("Dois Mil, Quinhentos Reais, e Setenta e Cinco Centavos."))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("000123/01")));
    QFile::copy(pdf, QStringLiteral("recibo_a4.pdf"));
}

}  // namespace
