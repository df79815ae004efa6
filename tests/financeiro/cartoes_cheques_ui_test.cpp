// The card and cheque portfolio screens, offscreen, on a real database.
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "financeiro/ui/cartao.h"
#include "financeiro/ui/cheque.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using core::Moeda;

// Fixture for screens that reach the database and the dialogs through global state. BancoTeste
// supplies the database, RoteiroInstalado records dialog calls and holds scripted answers, and
// SetUp installs the module before a test builds its first screen.
class TelasCartaoCheque : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado roteiro;

    // Points the module's four connections at the one test database and then installs it. sql()
    // fetches the module through frmmodulo(), so the seed rows have to come after definirModulo().
    void SetUp() override {
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        m->ConexaoLocal.abrir(banco.parametros());
        m->vterminal = QStringLiteral("001");
        core::definirModulo(std::move(m));
        core::definirAutentica([](const QString&, int) { return true; });
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
        core::adotarFormatosBrasileiros();
        sql(QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000001', 'CLIENTE UM')"));
        // Bank 010 is the card brand: credit at 2.5 % received after 30 days, debit at 1 % after
        // 2. Bank 001 is no card and holds account 000001, number 12345-6; tests type the number
        // and expect the code.
        sql(QStringLiteral("insert into c000013 (NUMERO, BANCO, CARTAO_CREDITO, COMISSAO_CREDITO, REC_CREDITO, "
                           "COMISSAO_DEBITO, REC_DEBITO) values ('010', 'VISTA', 1, 2.5, 30, 1, 2)"));
        sql(QStringLiteral("insert into c000013 (NUMERO, BANCO, CARTAO_CREDITO) values ('001', 'BANCO UM', 0)"));
        sql(QStringLiteral("insert into c000041 (CODIGO, CODBANCO, CONTA) values ('000001', '001', '12345-6')"));
        sql(QStringLiteral("update c000045 set DATA = '2026-03-10', SITUACAO = 1 where CODIGO = '000099'"));
    }
    // Both hooks are global and would carry over into the next test. This runs before the
    // fixture's members are destroyed, so the module is taken out while banco still exists.
    void TearDown() override {
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }
    void sql(const QString& texto) { db::Consulta(core::frmmodulo().econexao2, texto).executar(); }
    // Opens a fresh connection per call and returns the first column of the first row. No row
    // gives an empty string, so a missing record shows up as a failed comparison.
    QString texto(const QString& sql) {
        db::Conexao outra{db::Modo::Explicito};  // only what was committed
        outra.abrir(banco.parametros());
        db::Consulta q(outra, sql);
        return q.proxima() ? q.valor(0).toString() : QString();
    }
    // Hands over the recorded dialog texts and empties the record, so a check covers just what
    // appeared since the previous call. An empty list means that no dialog was raised.
    QStringList mensagens() {
        QStringList r;
        for (const auto& c : roteiro->chamadas)
            r << c.texto;
        roteiro->chamadas.clear();
        return r;
    }
    static void mostrar(QWidget& w) {
        w.show();
        QApplication::processEvents();
    }
    // Adds an open credit receipt for sale 777: gross 100, commission 3, so 97 is the net that
    // agrees with them. A plain %2 is written with a decimal point whatever the default locale, as
    // SQL needs.
    void cartao(const QString& codigo, double liquido) {
        sql(QStringLiteral("insert into c000124 (CODIGO, COD_VENDA, BANCO, COD_CLIENTE, DATA_VENDA, VALOR, COMISSAO, "
                           "LIQUIDO, DATA_RECEBIMENTO, SITUACAO, TIPO, PARCELA, VALOR_TOTAL) values ('%1', '777', '010', "
                           "'000001', '2026-03-01', 100, 3, %2, '2026-03-31', 'ABERTO', 'CREDITO', 1, 100)")
                .arg(codigo)
                .arg(liquido));
    }
};

TEST_F(TelasCartaoCheque, ContaDoRecebimentoExigeConta) {
    using financeiro::TfrmContasreceber_banco;
    TfrmContasreceber_banco receber(TfrmContasreceber_banco::Modo::Receber, QDate(2026, 3, 10), QString(),
                                    QStringLiteral("Recebto. CLIENTE UM"));
    mostrar(receber);
    EXPECT_EQ(receber.windowTitle(), QStringLiteral("CONTAS A RECEBER | Banco"));
    receber.bgravar->click();
    EXPECT_EQ(mensagens(), QStringList{"Escolha uma Conta!"});
    EXPECT_TRUE(receber.isVisible());
    // Just the visible number is typed and no leave-field method is called, so saving must itself
    // resolve 12345-6 to code 000001. The ASSERT stops the test before an empty result is
    // dereferenced.
    receber.econta->setText(QStringLiteral("12345-6"));
    receber.bgravar->click();
    ASSERT_TRUE(receber.resultado());
    EXPECT_EQ(receber.resultado()->codcontacorrente, QStringLiteral("000001"));
    EXPECT_EQ(receber.resultado()->data, QDate(2026, 3, 10));
    EXPECT_EQ(receber.resultado()->historico, QStringLiteral("Recebto. CLIENTE UM"));

    TfrmContasreceber_banco outro(TfrmContasreceber_banco::Modo::Receber, QDate(2026, 3, 10), {}, {});
    mostrar(outro);
    QTest::keyClick(&outro, Qt::Key_Escape);
    EXPECT_FALSE(outro.isVisible());
    EXPECT_FALSE(outro.resultado());

    TfrmContasreceber_banco cartao(TfrmContasreceber_banco::Modo::Cartao, QDate(2026, 3, 10), {}, {});
    mostrar(cartao);
    EXPECT_EQ(cartao.windowTitle(), QStringLiteral("BAIXA DE CARTOES | Banco"));
    cartao.bcancelar->click();
    EXPECT_FALSE(cartao.resultado());
}

TEST_F(TelasCartaoCheque, FichaCalculaComissaoEFechaQuandoOSomatorioSeEsgota) {
    // The sale total to share out is 100.00. setText() moves no focus, so the sair methods are
    // called directly.
    financeiro::Tfrmcartao_ficha ficha(Moeda::deCentavos(10000), QStringLiteral("000555"));
    mostrar(ficha);
    ficha.ebandeira->setText(QStringLiteral("010"));
    ficha.sairBandeira();
    EXPECT_EQ(ficha.lbandeira->text(), QStringLiteral("VISTA"));
    // REC_CREDITO is 30, so the receipt date is today plus 30 days; the debit figure would give
    // plus 2.
    EXPECT_EQ(ficha.edt_recebimento->text(), QDate::currentDate().addDays(30).toString(QStringLiteral("dd/MM/yyyy")));
    ficha.ecliente->setText(QStringLiteral("1"));
    ficha.sairCliente();
    EXPECT_EQ(ficha.lcliente->text(), QStringLiteral("CLIENTE UM"));
    // 2.5 % of 200.00 is 5.00, leaving 195.00. The amount is above the 100.00 total, yet leaving
    // the field still computes.
    ficha.evalor->setText(QStringLiteral("200,00"));
    ficha.sairValor();
    EXPECT_EQ(ficha.ecomissao->text(), QStringLiteral("5,00"));
    EXPECT_EQ(ficha.eliquido->text(), QStringLiteral("195,00"));

    // 60.00 of 100.00 leaves 40.00 to allot, so confirming keeps the form open and moves on to
    // instalment 2. Confirming the other 40.00 uses up the total and closes it.
    ficha.evalor->setText(QStringLiteral("60,00"));
    ficha.sairValor();
    ficha.bconfirmar->click();
    EXPECT_TRUE(ficha.isVisible());
    EXPECT_EQ(ficha.eparcela->value(), 2);
    ficha.evalor->setText(QStringLiteral("40,00"));
    ficha.sairValor();
    ficha.bconfirmar->click();
    EXPECT_FALSE(ficha.isVisible());
    ASSERT_EQ(ficha.confirmados().size(), 2);
    // The brand is not typed again for the second instalment, yet its 2.5 % still applies: 40.00
    // less 1.00 is 39.00.
    EXPECT_EQ(ficha.confirmados()[1].LIQUIDO, Moeda::deCentavos(3900));
    EXPECT_EQ(ficha.confirmados()[0].COD_VENDA, QStringLiteral("000555"));
}

// Settle from the card screen, then reverse: the list follows and the bank gets one credit.
TEST_F(TelasCartaoCheque, TelaDoCartaoBaixaEEstorna) {
    cartao(QStringLiteral("C1"), 97);
    financeiro::TfrmCartao tela;
    mostrar(tela);
    ASSERT_EQ(tela.grade->rowCount(), 1);
    EXPECT_EQ(tela.ltotal->text(), QStringLiteral("97,00"));
    tela.grade->selectRow(0);

    financeiro::TfrmCartao_PGTO pgto(tela.lista().linhas[0]);
    // Takes the place of the account selection. It checks the sale number and description passed
    // to it and returns account 000001 on the date it was handed.
    pgto.escolherConta = [](const QDate& data, const QString& documento, const QString& historico) {
        EXPECT_EQ(documento, QStringLiteral("777"));
        EXPECT_EQ(historico, QStringLiteral("Baixa Cartao VISTA Venda :777"));
        financeiro::ContaDoRecebimento c;
        c.codcontacorrente = QStringLiteral("000001");
        c.data = data;
        return std::optional<financeiro::ContaDoRecebimento>(c);
    };
    mostrar(pgto);
    EXPECT_EQ(pgto.evalor->text(), QStringLiteral("97,00"));
    pgto.evalor->setText(QStringLiteral("95,00"));
    pgto.bconfirmar->click();
    EXPECT_EQ(mensagens(), QStringList());
    EXPECT_EQ(texto(QStringLiteral("select SITUACAO from c000124")), QStringLiteral("BAIXADO"));
    EXPECT_EQ(texto(QStringLiteral("select VALOR from c000042")).toDouble(), 95.0);

    // At index 0 the list includes the settled card, which must be selected for baixar() to offer
    // the reversal. The answer is queued first because the question is asked inside that call.
    tela.combo_situacao->setCurrentIndex(0);
    tela.filtrar();
    tela.grade->selectRow(0);
    roteiro->respostas.push_back(true);
    tela.baixar();
    EXPECT_EQ(mensagens(), QStringList{"Este lançamento já foi baixado! Deseja extornar a baixa?"});
    EXPECT_EQ(texto(QStringLiteral("select SITUACAO from c000124")), QStringLiteral("ABERTO"));
    // Reversing reopens the card but does not bring back the first net of 97.00: it stays at the
    // 95.00 received.
    EXPECT_EQ(tela.lista().linhas[0].LIQUIDO, Moeda::deCentavos(9500));

    financeiro::Tfrmlista_cartao relatorio;
    int mostrados = 0;
    // Catches the document instead of displaying it and counts it only if it has pages, so an
    // empty report fails the test.
    relatorio.mostrar = [&](const platform::Documento& d) { mostrados += d.paginas.empty() ? 0 : 1; };
    relatorio.einicio->setDate(QDate(2026, 3, 1));
    relatorio.efim->setDate(QDate(2026, 3, 31));
    relatorio.bvisualizar->click();
    EXPECT_EQ(mostrados, 1);
    EXPECT_EQ(mensagens(), QStringList());
}

TEST_F(TelasCartaoCheque, BaixaDoChequeComLancamentosNaConta) {
    sql(QStringLiteral("insert into c000040 (CODIGO, SITUACAO, CODCLIENTE, VENCIMENTO, NUMERO, VALOR) "
                       "values ('000001', 1, '000001', '2026-03-20', '555', 100)"));
    sql(QStringLiteral("insert into c000040 (CODIGO, SITUACAO, CODCLIENTE, VENCIMENTO, NUMERO, VALOR) "
                       "values ('000002', 6, '000001', '2026-03-21', '556', 10)"));
    financeiro::Tfrmcheque_menu menu;
    mostrar(menu);
    EXPECT_EQ(menu.grade->rowCount(), 1);
    EXPECT_EQ(menu.ltotal->text(), QStringLiteral("100,00"));
    menu.combo_situacao->setCurrentIndex(10);  // "Todos"
    menu.filtrar();
    ASSERT_EQ(menu.grade->rowCount(), 2);

    // returned twice: only undo, stopped and other are left
    financeiro::Tfrmcheque_baixa devolvido(menu.lista().linhas[1]);
    QList<int> livres;
    for (QAbstractButton* b : devolvido.motivo->buttons())
        if (b->isEnabled())
            livres << devolvido.motivo->id(b);
    std::sort(livres.begin(), livres.end());
    EXPECT_EQ(livres, (QList<int>{0, 7, 8}));

    financeiro::Tfrmcheque_baixa baixa(menu.lista().linhas[0]);
    mostrar(baixa);
    baixa.bgravar->click();
    EXPECT_EQ(mensagens(), QStringList{"Selecione uma opção!"});
    // Option 3 asks for both a discount and an account. It is stored as situation 4, so option ids
    // and situation codes are not interchangeable.
    baixa.escolherOpcao(3);
    EXPECT_TRUE(baixa.pdesconto->isVisible());
    EXPECT_TRUE(baixa.pconta->isVisible());
    baixa.econta->setText(QStringLiteral("12345-6"));
    baixa.sairConta();
    baixa.edesconto->setText(QStringLiteral("3,50"));
    baixa.sairDesconto();
    EXPECT_EQ(baixa.eliquido->text(), QStringLiteral("96,50"));
    QStringList oferecidos;
    // Stands in for the step that completes an offered bank entry: it notes type and description
    // and fills in just codconta. A settlement with a discount offers two entries, the credit
    // first and then the debit.
    baixa.completarLancamento = [&](const financeiro::LancamentoOferecido& o) {
        oferecidos << o.tipo + QLatin1Char(' ') + o.historico;
        auto r = o;
        r.codconta = QStringLiteral("000030");
        return std::optional<financeiro::LancamentoOferecido>(r);
    };
    roteiro->respostas.push_back(true);
    baixa.bgravar->click();
    EXPECT_EQ(mensagens(), QStringList{"Deseja fazer um lançamento da movimento de Conta Corrente?"});
    EXPECT_EQ(oferecidos, (QStringList{"C DEPOSITO EM CHEQUE", "D DESCONTO DE CHEQUE"}));
    EXPECT_FALSE(baixa.isVisible());
    EXPECT_EQ(texto(QStringLiteral("select SITUACAO from c000040 where CODIGO = '000001'")), QStringLiteral("4"));
    // 100.00 credited and 3.50 debited net to 96.50; adding both as positive amounts would give
    // 103.50.
    EXPECT_EQ(texto(QStringLiteral("select sum(VALOR) from c000042")).toDouble(), 96.5);

    financeiro::Tfrmlista_cheque2 relatorio;
    int mostrados = 0;
    relatorio.mostrar = [&](const platform::Documento& d) { mostrados += d.paginas.empty() ? 0 : 1; };
    relatorio.csituacao->setCurrentIndex(2);  // BAIXADO
    relatorio.einicio->setDate(QDate(2026, 3, 1));
    relatorio.efim->setDate(QDate(2026, 3, 31));
    relatorio.combo_relatorio->setCurrentIndex(1);
    relatorio.bvisualizar->click();
    EXPECT_EQ(mostrados, 1);
    EXPECT_EQ(mensagens(), QStringList());
}

TEST_F(TelasCartaoCheque, FichaDoChequeConfereEGrava) {
    financeiro::ChequeCarteira c;
    c.codigo = QStringLiteral("000050");
    financeiro::Tfrmcheque ficha(c, true);
    mostrar(ficha);
    ficha.ecliente->setText(QStringLiteral("000001"));
    ficha.evencimento->setText(QStringLiteral("20/03/2026"));
    ficha.bgravar->click();
    EXPECT_EQ(mensagens(), QStringList{"Favor informar o valor!"});
    ficha.evalor->setText(QStringLiteral("80,00"));
    // Bank 1 is completed to 001 by the save. The amount may come back with decimals, so only the
    // first six characters, 001/80, are compared.
    ficha.ebanco->setText(QStringLiteral("1"));
    ficha.bgravar->click();
    EXPECT_EQ(mensagens(), QStringList());
    EXPECT_EQ(texto(QStringLiteral("select CODBANCO || '/' || VALOR from c000040 where CODIGO = '000050'")).left(6),
              QStringLiteral("001/80"));
}

}  // namespace
