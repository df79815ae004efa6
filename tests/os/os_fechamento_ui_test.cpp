/*
 * Drives the closing of a service order through its real screens, against a test database, and
 * checks both what the widgets show and which rows remain. The order screen opens the closing
 * form, which can open the instalment plan and, for a vehicle order, leads on to the print choice.
 * Each of those steps goes through a replaceable callback, so a test types and clicks inside a
 * lambda while the outer click is still running. The fixture's order and the scripted answers are
 * shared state that a test must set before the click that uses them.
 */
#include "ambiente_os_ui.h"

#include "financeiro/ui/venda_troco.h"
#include "vendas/arquivos_impressao.h"
#include "os/ui/os_fechamento.h"
#include "os/ui/os_impressao.h"
#include "os/ui/os_tela.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

using os::Tfrmos_contasreceber;
using os::Tfrmos_fechamento;

// Fixture with one order of 100 for a client whose credit limit is 50, so half cash and half
// credit lands exactly on the limit. Tests either go through the order screen with ambiente() or
// build the closing form directly with contexto().
class TelasFechamentoOS : public teste::AmbienteOSUi {
protected:
    void SetUp() override {
        AmbienteOSUi::SetUp();
        sql("insert into c000007 (CODIGO, NOME, LIMITE) values ('000001', 'ANA', 50)");
        sql("insert into c000008 (CODIGO, NOME, SITUACAO, F_TECNICO) values ('000001', 'BETO', 1, 1)");
        sql("update c000001 set PLANO_OS_AV = '000010', PLANO_OS_AP = '000011'");
        // Cash box 000099 is the one contexto() passes on and the one expected in CODCAIXA after a
        // closing.
        sql("update c000045 set SITUACAO = 1, DATA = '2026-03-10' where CODIGO = '000099'");
        // The order date is the last day of January on purpose: monthly due dates counted from it
        // have to cope with shorter months.
        sql("insert into c000051 (CODIGO, DATA, CODCLIENTE, CODATENDENTE, SITUACAO, ST, SUBTOTAL, TOTAL, "
            "SERVICO_SUBTOTAL, SERVICO_TOTAL) values ('000123', '2026-01-31', '000001', '000001', "
            "'ABERTA - Executando Serviços', 3, 100, 100, 100, 100)");
        sql("insert into c000053 (CODOS, CODSERVICO, SERVICO, VALOR, CODTECNICO) values ('000123', '000001', "
            "'FORMATACAO', 100, '000001')");
        ordem = *os::Ordem::abrir(conexao, QStringLiteral("000123"), false);
        // The closed status and the conclusion date are set in memory only. The stored row stays
        // at ST 3, "ABERTA - Executando Serviços", which lets the failure test recognise an order
        // that was not written.
        ordem.ordem.SITUACAO = os::kFechada;
        ordem.ordem.CONCLUSAO_DATA = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
    }

    os::Ordem ordem;

    os::ContextoFechamento contexto() {
        // The fields are filled by position, so their order must follow the struct. The lambda
        // holds this fixture's pointer and reads liberar at each call, so a test can change the
        // answer while the form is open.
        return os::ContextoFechamento{conexao, econexao2, QStringLiteral("001"),
                                      [this](const QString& op, int nivel) {
                                          // Operation and level are joined into one string, for
                                          // example "Caixa" with level 4 is recorded as "Caixa4".
                                          operacoes << op + QString::number(nivel);
                                          return liberar;
                                      },
                                      QStringLiteral("000099"), false, 0, {}};
    }
    QStringList operacoes;

    // Types as a user would: selecting everything first makes the new text replace the old value
    // instead of being added to it, and Return commits the field. The tests rely on that commit
    // for sums, messages and focus moves.
    static void digitar(QLineEdit* campo, const QString& texto) {
        campo->setFocus();
        campo->selectAll();
        QTest::keyClicks(campo, texto);
        QTest::keyClick(campo, Qt::Key_Return);
    }
    QStringList linhas(const QString& consulta) {
        // One string per row, with the columns parted by "|". Empty parts are dropped, so a query
        // without rows gives an empty list; a value containing ";" would be split in two.
        return teste::linhasConsulta(econexao2, consulta).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    QStringList linhas(const char* consulta) { return linhas(QString::fromUtf8(consulta)); }
};

TEST_F(TelasFechamentoOS, MetadeEmDinheiroMetadeNoCrediarioEmTresPelaTelaDaOrdem) {
    os::Tfrmos t(ambiente(), ordem, false);
    t.show();
    t.csituacao->setCurrentText(os::kFechada);
    // Changing a combo box from code does not emit activated, which Qt keeps for user choices, so
    // the signal is sent by hand.
    emit t.csituacao->activated(2);
    caixaLiberado = QStringLiteral("000099");
    bool planoVisto = false;
    // Runs inside the click on bgravar further down. The locals captured by reference are
    // therefore still alive, and planoVisto can be checked right after that click.
    t.mostrarFechamento = [&](Tfrmos_fechamento& f) {
        f.show();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("O.S. | Fechamento"));
        EXPECT_EQ(f.esubtotal->text(), QStringLiteral("100,00"));
        EXPECT_EQ(f.etotal->text(), QStringLiteral("100,00"));
        EXPECT_EQ(f.llimite->text(), QStringLiteral("R$ 50,00"));
        EXPECT_TRUE(f.clancar->isVisible());
        digitar(f.edinheiro, QStringLiteral("50"));
        digitar(f.ecrediario, QStringLiteral("50"));
        EXPECT_EQ(f.esoma->text(), QStringLiteral("100,00"));
        EXPECT_EQ(f.ediferenca->text(), QStringLiteral("0,00"));
        EXPECT_EQ(f.focusWidget(), f.bconfirmar);  // Enter in the crediário goes to "Confirmar"
        // Must be set before Return reaches "Confirmar", since that key press is what opens the
        // plan. The returned value tells the closing form whether the plan was accepted.
        f.mostrarPlano = [&](Tfrmos_contasreceber& p) {
            p.show();
            planoVisto = true;
            EXPECT_EQ(p.windowTitle(), QStringLiteral("O.S. | Gerar Contas a Receber"));
            p.rqtde->setValue(3);
            p.planoDeParcelasIguais();
            EXPECT_EQ(p.grade->rowCount(), 3);
            // Counted from 31/01 the dates are 28/02, 31/03 and 30/04. March returns to day 31, so
            // each date comes from the starting day and not from the shortened one before it.
            EXPECT_EQ(p.grade->item(0, 1)->text(), QStringLiteral("28/02/2026"));
            EXPECT_EQ(p.grade->item(2, 1)->text(), QStringLiteral("30/04/2026"));
            // 50 in three parts gives 16,67 twice, and the last takes the remainder: 50 - 33,34 =
            // 16,66. That keeps the sum at exactly 50,00.
            EXPECT_EQ(p.grade->item(2, 4)->text(), QStringLiteral("16,66"));
            EXPECT_EQ(p.rsoma->text(), QStringLiteral("50,00"));
            EXPECT_EQ(p.rdiferenca->text(), QStringLiteral("0,00"));
            p.grade->setFocus();
            QTest::keyClick(p.grade, Qt::Key_Return);  // Enter in the grid, then on "Confirmar"
            EXPECT_EQ(p.focusWidget(), p.bgravar);
            QTest::keyClick(p.bgravar, Qt::Key_Return);
            return p.confirmado;
        };
        QTest::keyClick(f.bconfirmar, Qt::Key_Return);
    };
    t.bgravar->click();
    EXPECT_TRUE(planoVisto);
    EXPECT_EQ(t.salvo, 1);
    EXPECT_FALSE(t.isVisible());

    // Both halves enter the cash book with VALOR 50, but ENTRADA is 50 for the cash and 0 for the
    // credit, where no money has come in yet.
    EXPECT_EQ(linhas("select MOVIMENTO, ENTRADA, VALOR, CODCAIXA, HISTORICO from c000044 order by CODIGO"),
              (QStringList{"18|50|50|000099|O.S. No. 000123 - ANA", "19|0|50|000099|O.S. No. 000123 - ANA"}));
    // The cash half is stored as receivable s00, already settled: original 50, current 0. The
    // instalments follow from s01, so the original amounts add up to the order's 100.
    EXPECT_EQ(linhas("select CODIGO, VALOR_ORIGINAL, VALOR_ATUAL, SITUACAO, DOCUMENTO, cast(DATA_VENCIMENTO as date) "
                     "from c000049 order by CODIGO"),
              (QStringList{"000123s00|50|0|2|ENTRADA|2026-01-31", "000123s01|16.67|16.67|1|000123s1|2026-02-28",
                           "000123s02|16.67|16.67|1|000123s2|2026-03-31", "000123s03|16.66|16.66|1|000123s3|2026-04-30"}));
    EXPECT_EQ(linhas("select SITUACAO, ST, MEIO_DINHEIRO, MEIO_CREDIARIO, CODCAIXA, COMBUSTIVEL from c000051"),
              QStringList{"FECHADA|4|50|50|000099|CAIXA_SIM"});
    // The three plan rows of terminal 001 are still there after the closing.
    EXPECT_EQ(linhas("select count(*) from cl00002 where TERMINAL = '001'"), QStringList{"3"});
}

TEST_F(TelasFechamentoOS, EscolhaPeriodicaDaOrdemGravaOServicoPeriodicoNoFechamento) {
    os::Tfrmos t(ambiente(), ordem, false);
    t.show();
    t.csituacao->setCurrentText(os::kFechada);
    emit t.csituacao->activated(2);
    caixaLiberado = QStringLiteral("000099");
    int aberturas = 0;
    t.mostrarFechamento = [&](Tfrmos_fechamento& f) {
        ++aberturas;
        digitar(f.edinheiro, QStringLiteral("100"));
        f.bconfirmar->click();
    };
    t.cperiodica->setCurrentText(QStringLiteral("S"));
    // With the periodic choice on "S", an empty number of days must stop the save before the
    // closing form opens; that is why aberturas is still 0 after the first click.
    t.edias->setText(QString());
    t.bgravar->click();
    EXPECT_EQ(ultimo(), QStringLiteral("Quantidade de dias inválida! Informe um número inteiro de dias."));
    EXPECT_EQ(aberturas, 0);
    t.edias->setText(QStringLiteral("45"));
    t.bgravar->click();
    EXPECT_EQ(aberturas, 1);
    // The first maintenance carries the order's date, 2026-01-31, and not the conclusion date in
    // March.
    EXPECT_EQ(linhas("select CODSERVICO, CODTECNICO, PERIODO, STATUS, PRIMEIRA_MANUTENCAO from SERVICOS_PERIODICOS"),
              QStringList{"000001|000001|45|1|2026-01-31"});
}

TEST_F(TelasFechamentoOS, ConferenciasAntesDeGravar) {
    Tfrmos_fechamento f(contexto(), ordem);
    f.show();
    int planos = 0;
    f.mostrarPlano = [&](Tfrmos_contasreceber&) {
        ++planos;
        return false;  // cancelled: the closing stops silently
    };
    QString troco;
    // Stands in for the change window and keeps its text. As long as troco is empty, the window
    // has not been opened.
    f.mostrarTroco = [&](financeiro::Tfrmvenda_troco& t) { troco = t.ltroco->text(); };

    f.bconfirmar->click();  // nothing typed: nothing happens
    EXPECT_TRUE(roteiro->chamadas.empty());

    digitar(f.edinheiro, QStringLiteral("abc"));
    EXPECT_EQ(ultimo(), QStringLiteral("Valor inválido!"));
    EXPECT_EQ(f.edinheiro->text(), QStringLiteral("0,00"));

    digitar(f.edinheiro, QStringLiteral("60"));  // short of the total
    f.bconfirmar->click();
    EXPECT_EQ(ultimo(), os::kMsgFormasNaoConferem);
    EXPECT_TRUE(troco.isEmpty());

    // the credit question as the limit has it: equal passes, one cent more asks
    sql("update c000001 set VENDA_LIMITE_CLIENTE = 1");
    digitar(f.edinheiro, QStringLiteral("50"));
    digitar(f.ecrediario, QStringLiteral("50"));
    // Clears the earlier messages, so the empty list below proves that a credit of exactly 50
    // raised no question. The plan then opens and is cancelled, which brings planos to 1.
    roteiro->chamadas.clear();
    f.bconfirmar->click();
    EXPECT_TRUE(roteiro->chamadas.empty());
    EXPECT_EQ(planos, 1);
    // 49,99 + 50,01 is still 100, so the payment total matches and only the limit check, exceeded
    // by one cent, can stop the closing.
    digitar(f.edinheiro, QStringLiteral("49,99"));
    digitar(f.ecrediario, QStringLiteral("50,01"));
    roteiro->respostas = {false};
    f.bconfirmar->click();
    EXPECT_EQ(ultimo(), os::perguntaLimite(core::Moeda::deDouble(50)));
    EXPECT_EQ(f.focusWidget(), f.ecrediario);
    // Answering yes is not enough: the release at level 4 is asked next and refused here. The plan
    // must not open, so planos stays at 1.
    roteiro->respostas = {true};
    liberar = false;
    f.bconfirmar->click();
    EXPECT_EQ(ultimo(), QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
    EXPECT_EQ(operacoes.last(), QStringLiteral("Liberar O.S.4"));
    EXPECT_EQ(planos, 1);

    // change out of the cash
    sql("update c000001 set VENDA_LIMITE_CLIENTE = 0");
    // The credit is zeroed first, leaving the cash alone to cover the order: 120 - 100 gives 20,00
    // of change. The cash book must receive the 100 kept, not the 120 handed over.
    digitar(f.ecrediario, QStringLiteral("0"));
    digitar(f.edinheiro, QStringLiteral("120"));
    f.bconfirmar->click();
    EXPECT_EQ(troco, QStringLiteral("20,00"));
    EXPECT_TRUE(f.fechado);
    EXPECT_EQ(linhas("select MOVIMENTO, ENTRADA, VALOR from c000044"), QStringList{"18|100|100"});
}

TEST_F(TelasFechamentoOS, DesmarcarLancarNoCaixaPedeLiberacao) {
    Tfrmos_fechamento f(contexto(), ordem);
    f.show();
    liberar = false;
    f.clancar->setChecked(false);
    EXPECT_TRUE(f.clancar->isChecked());
    // Exactly one entry: putting the tick back after the refusal must not ask for the release a
    // second time.
    EXPECT_EQ(operacoes, QStringList{"Caixa4"});
    liberar = true;
    f.clancar->setChecked(false);
    EXPECT_FALSE(f.clancar->isChecked());

    // unchecked, the client's instalments are still written; the cash book is not
    f.mostrarPlano = [&](Tfrmos_contasreceber& p) {
        p.rqtde->setValue(2);
        p.planoDeParcelasIguais();
        p.confirmar();
        return p.confirmado;
    };
    digitar(f.ecrediario, QStringLiteral("100"));
    f.bconfirmar->click();
    EXPECT_TRUE(f.fechado);
    EXPECT_EQ(linhas("select count(*) from c000044"), QStringList{"0"});
    // With no cash part there is no s00 row, and the codes start at s01.
    EXPECT_EQ(linhas("select CODIGO, VALOR_ATUAL from c000049 order by CODIGO"),
              (QStringList{"000123s01|50", "000123s02|50"}));
    EXPECT_EQ(linhas("select COMBUSTIVEL from c000051"), QStringList{"CAIXA_NAO"});
}

TEST_F(TelasFechamentoOS, FalhaAoGravarMostraOErroDeCadaTelaENadaFica) {
    sql("create exception FALHA_TESTE 'falha injetada'");
    // Makes the insert into the cash book fail, so the closing breaks off while it is writing. The
    // same trigger serves both passes of the loop.
    sql("create trigger FALHA_CAIXA for c000044 before insert as begin exception FALHA_TESTE; end");
    for (const bool veiculo : {false, true}) {
        SCOPED_TRACE(veiculo);
        // Each pass works on its own copy, leaving the fixture's order unchanged for the next one.
        os::Ordem o = ordem;
        o.veiculo = veiculo;
        std::unique_ptr<Tfrmos_fechamento> f;
        if (veiculo)
            f = std::make_unique<os::Tfrmos_fechamento_auto>(contexto(), o);
        else
            f = std::make_unique<Tfrmos_fechamento>(contexto(), o);
        EXPECT_EQ(f->windowTitle(), veiculo ? QStringLiteral("O.S. AUTO | Fechamento      ")
                                            : QStringLiteral("O.S. | Fechamento"));
        // The form is not shown in this test, so isVisible() would be false for every child.
        // isVisibleTo() tells whether the box would appear once its form does.
        EXPECT_EQ(f->clancar->isVisibleTo(f.get()), !veiculo);
        digitar(f->edinheiro, QStringLiteral("100"));
        f->bconfirmar->click();
        EXPECT_TRUE(f->falhou);
        const QString mensagem = QStringLiteral("Esta O.S. não poder ser concluída por ter gerado erros! Todos os "
                                                "lançamentos feitos nela serão cancelados!");
        // The ordinary form appends the database error to the message, while the vehicle form
        // shows the message alone.
        EXPECT_EQ(ultimo(), veiculo ? mensagem : mensagem + QStringLiteral(" Erro: falha injetada"));
        // The order row is as SetUp stored it and the cash book is empty, so the failed closing
        // left nothing behind and the second pass starts from the same data.
        EXPECT_EQ(linhas("select ST, SITUACAO from c000051"), QStringList{"3|ABERTA - Executando Serviços"});
        EXPECT_EQ(linhas("select count(*) from c000044"), QStringList{"0"});
    }
}

TEST_F(TelasFechamentoOS, PlanoDaCondicaoEdicaoERecusas) {
    sql("insert into c000015 (CODIGO, CONDPGTO) values ('000001', '30/60')");
    sql("insert into c000016 (CODCONDPGTO, CODIGO, DIAS, PERCENTUAL, JUROS) values ('000001', '000001', 30, 50, 0)");
    // The 2 percent interest applies to this instalment alone: 50 percent of 100 is 50, plus 1 of
    // interest makes 51.
    sql("insert into c000016 (CODCONDPGTO, CODIGO, DIAS, PERCENTUAL, JUROS) values ('000001', '000002', 60, 50, 2)");
    sql("insert into c000015 (CODIGO, CONDPGTO) values ('000002', 'VAZIA')");
    // A row of another terminal, which must survive everything done here, and below it a leftover
    // of terminal 001, which must go only when a new plan is really made.
    sql("insert into cl00002 (TERMINAL, PRESTACAO, VALOR) values ('002', 1, 10)");
    sql("insert into cl00002 (TERMINAL, PRESTACAO, VALOR) values ('001', 9, 10)");
    Tfrmos_contasreceber p(econexao2, QStringLiteral("001"), QStringLiteral("000123"), QDate(2026, 1, 31),
                           core::Moeda::deDouble(100));
    p.show();

    p.combocondpgto->setEditText(QStringLiteral("NENHUMA"));
    p.planoDaCondicaoEscolhida();
    EXPECT_EQ(ultimo(), QStringLiteral("Condição de Pagamento não encontrada!"));
    // Lower case on purpose: the stored name is VAZIA, and reaching the "no instalments" message
    // shows that the condition was found.
    p.combocondpgto->setEditText(QStringLiteral("vazia"));
    p.planoDaCondicaoEscolhida();
    EXPECT_EQ(ultimo(), QStringLiteral("Esta Condição de Pagamento não possue parcelas! Seu cadastro não foi feito "
                                       "corretamente!"));
    EXPECT_EQ(linhas("select TERMINAL, PRESTACAO from cl00002 order by TERMINAL"),
              (QStringList{"001|9", "002|1"}));  // untouched

    p.combocondpgto->setEditText(QStringLiteral("30/60"));
    p.planoDaCondicaoEscolhida();
    EXPECT_EQ(linhas("select TERMINAL, PRESTACAO, VALOR, DOCUMENTO, TIPO from cl00002 order by TERMINAL, PRESTACAO"),
              (QStringList{"001|1|50|000123s1|CARTEIRA", "001|2|51|000123s2|CARTEIRA", "002|1|10||"}));
    EXPECT_EQ(p.rsoma->text(), QStringLiteral("101,00"));
    // The difference is measured against the plan's own total of 101, interest included, and not
    // against the 100 passed to the form.
    EXPECT_EQ(p.rdiferenca->text(), QStringLiteral("0,00"));

    // an edited row that no longer adds up is refused by name; a number only is taken
    p.grade->item(0, 4)->setText(QStringLiteral("4x"));
    EXPECT_EQ(ultimo(), QStringLiteral("Valor inválido!"));
    EXPECT_EQ(p.grade->item(0, 4)->text(), QStringLiteral("50,00"));
    // 40 + 51 = 91, which is 10 short of 101, so confirming is refused. Raising the second row to
    // 61 restores 101 and the plan is accepted.
    p.grade->item(0, 4)->setText(QStringLiteral("40"));
    EXPECT_EQ(p.rdiferenca->text(), QStringLiteral("10,00"));
    p.bgravar->click();
    EXPECT_EQ(ultimo(), QStringLiteral("Os valores informados nas parcelas não confere com o valor total desta O.S.! "
                                       "Favor verificar!"));
    EXPECT_FALSE(p.confirmado);
    p.grade->item(1, 4)->setText(QStringLiteral("61"));
    p.bgravar->click();
    EXPECT_TRUE(p.confirmado);
    // The edited amounts, not the calculated ones, are what the table holds after confirming.
    EXPECT_EQ(linhas("select VALOR from cl00002 where TERMINAL = '001' order by PRESTACAO"),
              (QStringList{"40", "61"}));
}

}  // namespace

namespace {

// A vehicle order closed half in cash and half in three instalments opens the
// print choice; model 02 (OS_TIPONOTA 3 on a closed order) prints the plan's
// rows. Shown again from "Fechar", the instalments are the stored receivables.
TEST_F(TelasFechamentoOS, OrdemDeVeiculoFechadaAbreAImpressao) {
    sql("update c000001 set OS_TIPONOTA = 3, OS_QTDE_VIAS_NOTA = 2");
    QTemporaryDir pasta;
    const QString porta = pasta.filePath(QStringLiteral("matricial.prn"));
    // Opens the same stored order as a vehicle order; as in SetUp, the closing status is set in
    // memory only.
    os::Ordem veiculo = *os::Ordem::abrir(conexao, QStringLiteral("000123"), true);
    veiculo.ordem.SITUACAO = os::kFechada;
    veiculo.ordem.CONCLUSAO_DATA = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
    os::TfrmOS_Auto t(ambiente(3), veiculo, false);
    t.show();
    caixaLiberado = QStringLiteral("000099");
    t.mostrarFechamento = [&](Tfrmos_fechamento& f) {
        digitar(f.edinheiro, QStringLiteral("50"));
        digitar(f.ecrediario, QStringLiteral("50"));
        f.mostrarPlano = [&](Tfrmos_contasreceber& p) {
            p.rqtde->setValue(3);
            p.planoDeParcelasIguais();
            p.bgravar->click();
            return p.confirmado;
        };
        f.bconfirmar->click();
    };
    int impressoes = 0;
    t.mostrarImpressao = [&](os::Tfrmos_impressao& i) {
        ++impressoes;
        i.show();
        EXPECT_EQ(i.windowTitle(), QStringLiteral("Aviso de Impressão"));
        EXPECT_EQ(i.combo_modelo->currentIndex(), 1);
        EXPECT_EQ(i.combo_modelo->currentText(), QStringLiteral("02 - Contínuo - OS Fechada (Auto-Peças)"));
        EXPECT_EQ(i.evias->value(), 2);
        // a target that cannot be written: its error, and the screen stays
        i.porta = pasta.filePath(QStringLiteral("sem/pasta.prn"));
        i.bgravar->click();
        EXPECT_EQ(roteiro->chamadas.back().titulo, QStringLiteral("Erro"));
        EXPECT_TRUE(i.isVisible());
        i.porta = porta;
        QTest::keyClick(i.evias, Qt::Key_Return);  // Enter goes to "Imprimir"
        EXPECT_EQ(i.focusWidget(), i.bgravar);
        i.bgravar->click();
        EXPECT_FALSE(i.isVisible());
    };
    t.bgravar->click();
    // Stops the test here if the print window never opened, since the file read next would not
    // have been written.
    ASSERT_EQ(impressoes, 1);
    EXPECT_EQ(t.salvo, 1);
    const QList<QByteArray> l = teste::linhasImpressao(teste::lerBytes(porta));
    const QByteArray C("\x0F\x1B\x48\x14", 4);
    int i = int(l.indexOf(C + "No.--Vencimento---Documento-----Tipo--------Valor-R$-|"));
    // indexOf gives -1 when the heading is missing, and the rows below are addressed relative to
    // it, so the test must not go on without it.
    ASSERT_GT(i, 0);
    EXPECT_EQ(l[i + 1], C + "001  28/02/2026   000123s1      CARTEIRA       16,67 |");
    EXPECT_EQ(l[i + 3], C + "003  30/04/2026   000123s3      CARTEIRA       16,66 |");
    EXPECT_EQ(l.count(QByteArray("\x0C")), 1);  // one copy whatever "Vias:" holds

    // shown later from "Fechar": the receivables by code, at their original amounts
    const os::Ordem fechada = *os::Ordem::abrir(conexao, QStringLiteral("000123"), true);
    os::Tfrmos_impressao r(conexao, econexao2, QStringLiteral("001"), 3, fechada, true);
    // The second print uses the same path. The first heading found must belong to the new print,
    // so these checks need the file to be replaced and not extended.
    r.porta = porta;
    r.show();
    r.combo_modelo->setCurrentIndex(8);
    r.evias->setValue(1);
    r.bgravar->click();
    const QList<QByteArray> m = teste::linhasImpressao(teste::lerBytes(porta));
    i = int(m.indexOf(C + "No.--Vencimento---Documento-----Tipo--------Valor-R$-|"));
    ASSERT_GT(i, 0);
    // The cash entry now takes number 001 and moves the first instalment to 002. It prints 50,00,
    // its original amount, although its current amount was stored as 0.
    EXPECT_TRUE(m[i + 1].startsWith(C + "001  31/01/2026   ENTRADA       ")) << m[i + 1].constData();
    EXPECT_TRUE(m[i + 1].endsWith("      50,00 |")) << m[i + 1].constData();
    EXPECT_EQ(m[i + 2], C + "002  28/02/2026   000123s1      CARTEIRA       16,67 |");
}

}  // namespace
