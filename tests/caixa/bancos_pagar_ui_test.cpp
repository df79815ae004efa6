/*
 * Drives the bank, current-account and accounts-payable screens against a test database by calling
 * their methods directly, as a user's clicks and typing would. The screens reach their connections
 * through the global module, so the fixture installs it before a test body runs and drops it
 * afterwards. A test then checks three things: what the widgets show, which dialogs the script
 * recorded, and which rows ended up in the tables. Data often goes from one screen to the next
 * through the database, so the order of saves and reloads inside a test matters.
 */
#include "caixa/conta_corrente.h"
#include "caixa/contas_pagar.h"
#include "caixa/ui/banco.h"
#include "caixa/ui/cheque_avulso.h"
#include "caixa/ui/contacorrente.h"
#include "caixa/ui/contaspagar.h"
#include "caixa/ui/contaspagar_pgto.h"
#include "core/codigos.h"
#include "core/formatos.h"
#include "core/ui/campos.h"
#include "core/modulo.h"
#include "core/postagem.h"
#include "core/relatorios.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using core::Moeda;

// GoogleTest builds a new fixture for each test, so the dialog record starts afresh every time.
// TearDown runs before the members are destroyed, so the global module is dropped while banco
// still exists.
class TelasBancosPagar : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado roteiro;

    void SetUp() override {
        // The module is filled while still local and only then handed over. The sql() calls
        // further down reach econexao2 through core::frmmodulo(), so they must come after
        // definirModulo.
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        // The local connection opens the same test database as the others; linhaRelatorio() reads
        // the printed heading lines back through it.
        m->ConexaoLocal.abrir(banco.parametros());
        m->vterminal = QStringLiteral("001");
        core::definirModulo(std::move(m));
        // The hook is process-wide and answers true whatever it is asked; TearDown puts an empty
        // one back so that it does not leak into later tests.
        core::definirAutentica([](const QString&, int) { return true; });
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
        core::adotarFormatosBrasileiros();
        sql(QStringLiteral("insert into c000009 (CODIGO, NOME) values ('000001', 'FORNECEDOR UM')"));
        sql(QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000001', 'CLIENTE UM')"));
        // This is an update, so the row 000099 must already be in the test database. If it were
        // not, no error would appear here; the tests that dereference lerCaixa for that desk would
        // fail instead. The date set here is the one the payment screen later shows.
        sql(QStringLiteral("update c000045 set DATA = '2026-03-10', SITUACAO = 1 where CODIGO = '000099'"));
    }
    void TearDown() override {
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }
    void sql(const QString& texto) { db::Consulta(core::frmmodulo().econexao2, texto).executar(); }
    // Returns the first column of the first row, or -1 when there is no row, so a missing record
    // is not mistaken for a count of 0. It reads through econexao2, not through the Conexao that
    // payments are posted on.
    qint64 numero(const QString& texto) {
        db::Consulta q(core::frmmodulo().econexao2, texto);
        return q.proxima() ? q.inteiro(q.nomeColuna(0)) : -1;
    }
    // The number is pasted into the column name because SQL cannot bind an identifier as a
    // parameter. With no row the result is an empty string, which fails the comparison instead of
    // crashing.
    QString linhaRelatorio(int n) {
        db::Consulta q(core::frmmodulo().ConexaoLocal, QStringLiteral("select LINHA%1 from L000003").arg(n));
        return q.proxima() ? q.valor(0).toString() : QString();
    }
    // Pending events are run first so that layout and painting are done before the grab. The
    // picture goes to the working directory, and the result of save() is ignored, so a failed
    // write does not fail the test.
    static void foto(QWidget& w, const char* nome) {
        QApplication::processEvents();
        w.grab().save(QString::fromLatin1(nome) + QStringLiteral(".png"));
    }
    // Texts come back in the order the dialogs appeared. Comparing the result with a one-item list
    // therefore also proves that no other dialog came up earlier in the test.
    QStringList textos() {
        QStringList r;
        for (const auto& c : roteiro->chamadas)
            r << c.texto;
        return r;
    }
};

// Include a bank, save, and find it again padded; a second one with the same
// number is refused; the report lists them.
TEST_F(TelasBancosPagar, BancoIncluiGravaEReabre) {
    {
        // The block destroys this screen before another is built, so what the second one shows has
        // been read from the database and not left over in widgets.
        caixa::Tfrmbanco tela;
        tela.show();
        EXPECT_FALSE(tela.enumero->isEnabled());
        tela.incluir();
        EXPECT_FALSE(tela.cfinanceira->isChecked());
        EXPECT_FALSE(tela.ccartao->isChecked());
        EXPECT_FALSE(tela.gcomissoes->isEnabled());  // skipped while neither box is ticked
        tela.enumero->setText(QStringLiteral("1"));
        // The apostrophe is deliberate: it would end the literal early in SQL glued together from
        // text, so the name must survive both the save and the reload.
        tela.enome->setText(QStringLiteral("BANCO D'OESTE"));
        tela.ccartao->setChecked(true);
        EXPECT_TRUE(tela.gcomissoes->isEnabled());
        tela.ecomissao_debito->setText(QStringLiteral("2,50"));
        tela.gravar();
        EXPECT_FALSE(tela.editando());
        foto(tela, "banco");

        tela.incluir();
        // The first bank was typed as 1 and is kept padded as 001, so this number collides with
        // it. The refusal leaves the screen in edit mode, which is why cancelar() follows.
        tela.enumero->setText(QStringLiteral("001"));
        tela.gravar();
        EXPECT_TRUE(tela.editando());
        EXPECT_EQ(textos(), QStringList{QStringLiteral("Já existe um banco cadastrado com este número!")});
        tela.cancelar();
    }
    caixa::Tfrmbanco reaberta;
    QApplication::processEvents();
    EXPECT_EQ(reaberta.enumero->text(), QStringLiteral("001"));
    EXPECT_EQ(reaberta.enome->text(), QStringLiteral("BANCO D'OESTE"));
    EXPECT_TRUE(reaberta.ccartao->isChecked());
    EXPECT_EQ(reaberta.ecomissao_debito->text(), QStringLiteral("2,50"));

    caixa::Tfrmlista_banco2 relatorio;
    int mostrados = 0;
    // The viewer is replaced by a counter, so nothing opens. click() runs its slot before
    // returning, and the count can be checked straight away.
    relatorio.mostrar = [&](const platform::Documento&) { ++mostrados; };
    relatorio.bvisualizar->click();
    EXPECT_EQ(mostrados, 1);
    EXPECT_EQ(linhaRelatorio(1), QStringLiteral("RELAÇÃO DE BANCOS"));
}

// An account with a debit typed on the entry screen: shown negative in red,
// offered positive again when altered; the statement's heading lines.
TEST_F(TelasBancosPagar, ContaCorrenteLancamentosEExtrato) {
    sql(QStringLiteral("insert into c000013 (NUMERO, BANCO) values ('001', 'BANCO UM')"));
    {
        caixa::ContaCorrente nova;
        nova.codigo = QStringLiteral("000001");
        caixa::Tfrmcontacorrente_ficha ficha(nova, true);
        ficha.show();
        ficha.ebanco->setText(QStringLiteral("1"));
        // setText does not move the focus, so the step that looks up the bank on leaving the field
        // is called by hand. The typed 1 finds the row 001.
        ficha.sairBanco();
        EXPECT_EQ(ficha.lbanco->text(), QStringLiteral("BANCO UM"));
        ficha.eagencia->setText(QStringLiteral("1234"));
        ficha.econta->setText(QStringLiteral("55555"));
        ficha.etitular->setText(QStringLiteral("LOJA"));
        foto(ficha, "contacorrente_ficha");
        ficha.gravar();
        EXPECT_EQ(ficha.result(), QDialog::Accepted);
    }
    // Built only after the account was saved, since the tree is expected to hold it already: one
    // bank at the top with the account as its child.
    caixa::Tfrmcontacorrente tela;
    tela.resize(1366, 700);
    tela.show();
    ASSERT_EQ(tela.arvore->topLevelItemCount(), 1);
    EXPECT_EQ(tela.arvore->topLevelItem(0)->child(0)->text(0), QStringLiteral("C/C: 55555   [000001]"));
    tela.filtrar();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Não há nenhuma conta selecionada!")});
    tela.escolherConta(QStringLiteral("000001"));
    // Starting a day earlier keeps entries dated on the day of the run inside the range.
    tela.edata1->setDate(QDate::currentDate().addDays(-1));
    {
        caixa::LancamentoBanco l;
        // The code for the first entry is drawn by the caller. After a successful save the screen
        // must show a different one, because it has moved on to the next entry.
        l.codigo = core::codifica(core::frmmodulo().econexao2, QStringLiteral("000042"));
        l.codcontacorrente = QStringLiteral("000001");
        caixa::Tfrmcontacorrente_lancamento entrada(l, true, *caixa::lerContaCorrente(core::frmmodulo().Conexao,
                                                                                        QStringLiteral("000001")));
        entrada.show();
        // X is not an accepted type, so the counter stays at 0. The refusal keeps the typed
        // 150,00: the retry changes only the type and the description, and the value still reaches
        // the grid.
        entrada.etipo->setText(QStringLiteral("X"));
        entrada.evalor->setText(QStringLiteral("150,00"));
        entrada.gravar();
        EXPECT_EQ(entrada.gravados(), 0);
        entrada.etipo->setText(QStringLiteral("D"));
        entrada.ehistorico->setText(QStringLiteral("TARIFA"));
        entrada.gravar();
        EXPECT_EQ(entrada.gravados(), 1);
        EXPECT_TRUE(entrada.isVisible());  // the next entry is already started
        EXPECT_NE(entrada.ecodigo->text(), l.codigo);
        entrada.etipo->setText(QStringLiteral("C"));
        entrada.evalor->setText(QStringLiteral("10,00"));
        entrada.gravar();
        EXPECT_EQ(entrada.gravados(), 2);
        foto(entrada, "contacorrente_lancamento");
    }
    tela.filtrar();
    ASSERT_EQ(tela.grade->rowCount(), 2);
    // A debit is typed as a positive amount and held as negative: 150,00 with type D becomes
    // -150,00. With the credit of 10,00 the balance is -150,00 + 10,00 = -140,00.
    EXPECT_EQ(tela.grade->item(0, 3)->text(), QStringLiteral("-150,00"));
    EXPECT_EQ(tela.grade->item(0, 3)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(tela.lsaldo->text(), QStringLiteral("-140,00"));
    foto(tela, "contacorrente");
    // The list holds -150,00 for this entry, yet the editor shows 150,00, since the type carries
    // the sign there. The empty account is enough for this check.
    caixa::Tfrmcontacorrente_lancamento alterar(tela.extratoAtual().lancamentos[0], false, caixa::ContaCorrente{});
    EXPECT_EQ(alterar.evalor->text(), QStringLiteral("150,00"));

    // the cheque write-off's entry form only completes the entry: nothing is written
    caixa::LancamentoBanco credito;
    credito.codigo = QStringLiteral("000090");
    credito.codcontacorrente = QStringLiteral("000001");
    // Despite the variable's name this is a debit of 350 centavos, held as -350. The form shows
    // 3,50 and gives -350 back on confirmation, so the sign is removed for display and restored
    // afterwards.
    credito.tipo = QStringLiteral("D");
    credito.valor = Moeda::deCentavos(-350);
    caixa::Tfrmcontacorrente_lancamento2 segunda(credito, caixa::ContaCorrente{});
    EXPECT_EQ(segunda.evalor->text(), QStringLiteral("3,50"));
    segunda.gravar();
    // An assertion that stops the test, because the next line dereferences the optional.
    ASSERT_TRUE(segunda.confirmado());
    EXPECT_EQ(segunda.confirmado()->valor, Moeda::deCentavos(-350));
    // The two rows are the debit and the credit saved earlier; 000090 is not among them.
    EXPECT_EQ(numero(QStringLiteral("select count(*) from c000042")), 2);

    int mostrados = 0;
    tela.mostrar = [&](const platform::Documento&) { ++mostrados; };
    tela.imprimir();
    EXPECT_EQ(mostrados, 1);
    EXPECT_EQ(linhaRelatorio(1), QStringLiteral("EXTRATO DE CONTA CORRENTE"));
    EXPECT_EQ(linhaRelatorio(2), QStringLiteral("BANCO: BANCO UM AGÊNCIA: 1234"));
    EXPECT_EQ(linhaRelatorio(3), QStringLiteral("CONTA: 55555  -  TITULAR: LOJA"));
}

// Entry of an invoice in three, the manager lists it, marks one, and the
// payment screen refuses 99,99 for 100,00 and takes the exact amount.
TEST_F(TelasBancosPagar, ContasPagarLancaListaEPaga) {
    {
        caixa::Tfrmcontaspagar_ficha ficha(QStringLiteral("001"));
        ficha.show();
        // 31 January is chosen because February 2026 has no day 31: the first instalment must fall
        // on the 28th and not spill over into March.
        core::mostrarData(ficha.eemissao, QDate(2026, 1, 31));
        ficha.efornecedor->setText(QStringLiteral("1"));
        ficha.sairFornecedor();
        EXPECT_EQ(ficha.lfornecedor->text(), QStringLiteral("FORNECEDOR UM"));
        ficha.enota->setText(QStringLiteral("000123"));
        ficha.ehistorico->setText(QStringLiteral("COMPRA D'ÁGUA"));
        ficha.evalor->setText(QStringLiteral("100,00"));
        ficha.eqtde->setValue(3);
        // 100,00 in three does not divide evenly. The instalments are 33,33, 33,33 and 33,34, the
        // last one taking the spare cent so that the sum is exactly 100,00.
        ficha.gerar();
        ASSERT_EQ(ficha.grade->rowCount(), 3);
        EXPECT_EQ(ficha.grade->item(0, 0)->text(), QStringLiteral("28/02/2026"));
        EXPECT_EQ(ficha.grade->item(2, 4)->text(), QStringLiteral("33,34"));
        EXPECT_EQ(ficha.ltotal->text(), QStringLiteral("100,00"));
        // Generated instalments wait in c000047 under their terminal until the form is saved.
        // gravar() then has to leave that table empty, which is checked below without the terminal
        // filter.
        EXPECT_EQ(numero(QStringLiteral("select count(*) from c000047 where TERMINAL = '001'")), 3);
        foto(ficha, "contaspagar_ficha");
        ficha.gravar();
        EXPECT_EQ(ficha.result(), QDialog::Accepted);
        EXPECT_EQ(ficha.gravados().size(), 3);
        EXPECT_EQ(numero(QStringLiteral("select count(*) from c000047")), 0);
    }
    // An empty callback stands for no desk login, and pagamento() must refuse because of it. The
    // unpaid accounts are listed on opening, without a call to filtrar().
    caixa::Tfrmcontaspagar tela(caixa::AutenticaCaixa{});
    tela.resize(1366, 700);
    tela.show();
    ASSERT_EQ(tela.grade->rowCount(), 3);
    EXPECT_EQ(tela.lapagar->text(), QStringLiteral("100,00"));
    EXPECT_FALSE(tela.pselecao->isVisible());
    // marcar() works on the current row, so one has to be chosen first. Only the first instalment
    // is marked, hence 3333 centavos.
    tela.irPara(0);
    tela.marcar();
    EXPECT_EQ(tela.selecao(), Moeda::deCentavos(3333));
    EXPECT_TRUE(tela.pselecao->isVisible());
    EXPECT_EQ(tela.grade->item(0, 0)->text(), QStringLiteral("X"));
    foto(tela, "contaspagar");
    tela.pagamento();  // no desk login offered: refused, nothing paid
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Acesso não autorizado!"));

    caixa::Caixa geral = *caixa::lerCaixa(core::frmmodulo().Conexao, QStringLiteral("000099"));
    // All three accounts are handed to the payment screen here; the mark made above plays no part.
    // The list holds copies, so reloading the manager later does not disturb it.
    QList<caixa::ContaPagar> contas = {tela.contas()[0], tela.contas()[1], tela.contas()[2]};
    caixa::Tfrmcontaspagar_pgto pgto(contas, geral);
    pgto.show();
    // The payment date offered is the desk's business date set in SetUp, not the computer's.
    EXPECT_EQ(pgto.edata->text(), QStringLiteral("10/03/2026"));
    EXPECT_EQ(pgto.lpago->text(), QStringLiteral("100,00"));
    pgto.ecaixa->setText(QStringLiteral("99,99"));
    pgto.gravar();
    EXPECT_EQ(roteiro->chamadas.back().titulo, QStringLiteral("Atençã!"));
    EXPECT_EQ(roteiro->chamadas.back().texto,
              QStringLiteral("O Valor informado não confere com o somatório das contas! Favor verificar!"));
    // Editing the cell is enough to recalculate the total: 100,00 - 0,01 = 99,99. The cash field
    // still holds the 99,99 refused a moment ago, so the second gravar() matches without retyping
    // anything.
    pgto.grade->item(0, 10)->setText(QStringLiteral("0,01"));  // a discount of one cent on the first
    EXPECT_EQ(pgto.lpago->text(), QStringLiteral("99,99"));
    foto(pgto, "contaspagar_pgto");
    pgto.gravar();
    EXPECT_EQ(pgto.result(), QDialog::Accepted);
    EXPECT_EQ(numero(QStringLiteral("select count(*) from c000046 where SITUACAO = 2 and MOVIMENTO = 25")), 3);
    // Three payables are settled, but the cash book gets a single row for the whole payment.
    EXPECT_EQ(numero(QStringLiteral("select count(*) from c000044 where MOVIMENTO = 25")), 1);

    // The manager still lists what it read before the payment, so it must be filtered again. Its
    // default view drops the paid accounts, and index 1 brings them back with the total net of the
    // discount.
    tela.filtrar();
    EXPECT_EQ(tela.grade->rowCount(), 0);
    tela.csituacao->setCurrentIndex(1);
    tela.filtrar();
    ASSERT_EQ(tela.grade->rowCount(), 3);
    tela.irPara(0);
    EXPECT_FALSE(tela.balterar->isEnabled());
    EXPECT_TRUE(tela.bextornar->isEnabled());
    EXPECT_EQ(tela.lpagas->text(), QStringLiteral("99,99"));

    // The form is opened directly, past the disabled button, to show that it refuses a paid
    // account by itself.
    caixa::Tfrmcontaspagar_fichaAlteracao alteracao(tela.contas()[0]);
    alteracao.gravar();
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Esta conta já foi paga! Impossível fazer alteração!"));
    // Unlike the other fields, the payment date can still be changed once the account is paid. The
    // new date is read back from the database because the manager's list is not reloaded here.
    caixa::Tfrmcontaspagar_data data(tela.contas()[0]);
    core::mostrarData(data.edata, QDate(2026, 3, 9));
    data.gravar();
    EXPECT_EQ(caixa::lerContaPagar(core::frmmodulo().Conexao, tela.contas()[0].codigo)->data_pagamento,
              QDate(2026, 3, 9));
    tela.mostrarNota();
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Nota Fiscal não encontrada! Favor verificar!"));

    // the reversal of one of them on the same business day, at the desk that paid it
    caixa::Tfrmcontaspagar gerente([](const QString&, int) { return std::optional<QString>(QStringLiteral("000099")); });
    gerente.csituacao->setCurrentIndex(1);
    gerente.filtrar();
    // Row 1 is the instalment paid at its full 33,33. Row 0 lost a cent to the discount and has
    // just had its payment date moved, so it would fit neither the amount nor the day expected
    // here.
    gerente.irPara(1);
    // Copied by value before the reversal, because extornar() reloads the list: it is down to two
    // rows afterwards without a call to filtrar(), and index 1 may then be another account.
    const caixa::ContaPagar estornada = gerente.contas()[1];
    gerente.extornar();
    EXPECT_EQ(caixa::lerContaPagar(core::frmmodulo().Conexao, estornada.codigo)->situacao, 1);
    // The reversal posts a row of its own in the cash book, with the same movement 25 but as money
    // coming in, and is recognised by the document number in its text.
    EXPECT_EQ(numero(QStringLiteral("select count(*) from c000044 where MOVIMENTO = 25 and HISTORICO = "
                                    "'Estorno de Pagto. Docto. %1' and ENTRADA = 33.33").arg(estornada.documento)),
              1);
    EXPECT_EQ(gerente.grade->rowCount(), 2);
}

// A payment the database refuses half-way: the user reads the failure and
// nothing of it stays, neither the cash row nor the payable's change.
TEST_F(TelasBancosPagar, FalhaNoPagamentoNaoDeixaNadaGravado) {
    sql(QStringLiteral("insert into c000046 (CODIGO, CODFORNECEDOR, DOCUMENTO, VALOR, SITUACAO, FILTRO) "
                       "values ('000001', '000001', 'DOC/1', 50, 1, 0)"));
    db::Conexao& c = core::frmmodulo().Conexao;
    c.executar(QStringLiteral("create exception E_TESTE 'recusado'"));
    // The exception is committed on its own first, since the trigger created next refers to it.
    c.confirmar();
    // The trigger lets other updates through and fails only when a payable turns to SITUACAO 2,
    // which is the change the payment makes.
    c.executar(QStringLiteral("create trigger T_TESTE for c000046 before update as begin "
                              "if (new.SITUACAO = 2) then exception E_TESTE; end"));
    c.confirmar();
    caixa::Tfrmcontaspagar_pgto pgto({*caixa::lerContaPagar(c, QStringLiteral("000001"))},
                                     *caixa::lerCaixa(c, QStringLiteral("000099")));
    pgto.show();
    pgto.ecaixa->setText(QStringLiteral("50,00"));
    pgto.gravar();
    EXPECT_NE(pgto.result(), QDialog::Accepted);
    ASSERT_FALSE(roteiro->chamadas.empty());
    EXPECT_EQ(roteiro->chamadas.back().titulo, QStringLiteral("Erro"));
    EXPECT_EQ(roteiro->chamadas.back().texto,
              QStringLiteral("Houve falha no pagamento destas contas! Este processamento foi cancelado!"));
    c.confirmar();  // nothing may be pending that a later commit would keep
    // numero() reads through another connection, so it is the commit just above that would expose
    // a cash row left pending by the failed payment.
    EXPECT_EQ(numero(QStringLiteral("select count(*) from c000044")), 0);
    EXPECT_EQ(numero(QStringLiteral("select SITUACAO from c000046")), 1);
}

// The cheque choice adds the chosen values; the payment passes them on.
TEST_F(TelasBancosPagar, ChequesDeTerceirosEscolhidosNoPagamento) {
    sql(QStringLiteral("insert into c000040 (CODIGO, SITUACAO, VALOR, NUMERO, TITULAR) values ('000001', 1, 30, '11', 'ANA')"));
    sql(QStringLiteral("insert into c000040 (CODIGO, SITUACAO, VALOR, NUMERO, TITULAR) values ('000002', 1, 20, '22', 'BIA')"));
    // The choice starts empty and alternar() flips one row at a time. 30 + 20 gives 50,00, and
    // flipping the second row again takes its 20 away, leaving 3000 centavos.
    caixa::Tfrmcontaspagar_cheque escolha({});
    escolha.show();
    ASSERT_EQ(escolha.grade->rowCount(), 2);
    escolha.alternar(0);
    escolha.alternar(1);
    EXPECT_EQ(escolha.ltotal->text(), QStringLiteral("50,00"));
    escolha.alternar(1);
    EXPECT_EQ(escolha.total(), Moeda::deCentavos(3000));
    foto(escolha, "contaspagar_cheque");
    // The choice is handed on as record codes, not as the numbers printed on the cheques.
    EXPECT_EQ(escolha.escolhidos(), QSet<QString>{QStringLiteral("000001")});
}

// Two cheques typed and the entry closed: the caller gets both and writes them
// in its own posting; a cheque of value 0 is refused before the due date.
TEST_F(TelasBancosPagar, ChequeAvulsoEntregaOsChequesAoChamador) {
    caixa::Tfrmcheque_avulso tela(QStringLiteral("000001"), QStringLiteral("000555"), Moeda::deCentavos(10000),
                                  Moeda());
    tela.show();
    EXPECT_EQ(tela.lsomatorio->text(), QStringLiteral("100,00"));
    EXPECT_EQ(tela.lcliente->text(), QStringLiteral("CLIENTE UM"));
    tela.gravar();
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Favor informar o valor!"));
    // 60,00 + 40,00 covers the 100,00 asked for. Each gravar() takes one cheque and leaves the
    // window open for the next, so every field is typed again.
    for (const char* valor : {"60,00", "40,00"}) {
        tela.etitular->setText(QStringLiteral("TITULAR DIGITADO"));
        tela.evalor->setText(QString::fromLatin1(valor));
        core::mostrarData(tela.evencimento, QDate(2026, 4, 10));
        tela.ebanco->setText(QStringLiteral("1"));
        tela.gravar();
    }
    foto(tela, "cheque_avulso");
    // Closing with reject() does not discard anything: the accepted cheques stay available from
    // cheques(), while the table is still empty.
    tela.reject();
    ASSERT_EQ(tela.cheques().size(), 2);
    EXPECT_EQ(tela.cheques()[0].titular, QStringLiteral("TITULAR DIGITADO"));
    EXPECT_EQ(tela.cheques()[1].codbanco, QStringLiteral("001"));
    EXPECT_EQ(numero(QStringLiteral("select count(*) from c000040")), 0);
    // The caller decides when the cheques are written, inside its own posting. The count that
    // follows uses another connection, so it also shows that the posting was committed.
    core::postar(core::frmmodulo().Conexao,
                 [&] { caixa::inserirCheques(core::frmmodulo().Conexao, tela.cheques()); });
    EXPECT_EQ(numero(QStringLiteral("select count(*) from c000040 where CODVENDA = '000555' and CODCLIENTE = "
                                    "'000001' and SITUACAO = 1")),
              2);

    caixa::Tfrmcheque_conta picker({{QStringLiteral("111"), QStringLiteral("001"), QStringLiteral("22"), {}, 1},
                                    {QStringLiteral("333"), QStringLiteral("237"), QStringLiteral("44"), {}, 2}});
    picker.show();
    EXPECT_EQ(picker.grade->rowCount(), 2);
    picker.grade->selectRow(1);
    // The choice comes back through the module's shared return fields and not from the call: the
    // account number in vretorno1 and the bank in vretorno2.
    picker.escolher();
    EXPECT_EQ(core::frmmodulo().vretorno1, QStringLiteral("333"));
    EXPECT_EQ(core::frmmodulo().vretorno2, QStringLiteral("237"));
}

}  // namespace
