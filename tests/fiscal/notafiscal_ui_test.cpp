/*
 * Works the outgoing invoice screen by keyboard, from the header boxes through items, payment,
 * saving and printing, and compares the stored rows after each stage. The fixture seeds a store,
 * clients, CFOPs, document models, products and one existing invoice, and later totals and row
 * counts rest on those seeds. Windows opened by a key are modal, so their handler is registered
 * before the key is sent. Database reads made by the helpers end their transaction, so a later
 * read sees what the screen committed. Dialogs are recorded, and reading them also clears them.
 */
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "db/conexao.h"
#include "db/erro.h"
#include "fiscal/gravacao_nota.h"
#include "fiscal/leitura_nota.h"
#include "fiscal/regras_notafiscal.h"
#include "fiscal/ui/notafiscal.h"
#include "fiscal/ui/notafiscal_impressao.h"
#include "fiscal/ui/notafiscal_importacupom.h"
#include "fiscal/ui/notafiscal_item.h"
#include "fiscal/ui/notafiscal_pagamento.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "support/janela_modal.h"
#include "vendas/arquivos_impressao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using fiscal::NotaSaida;
using fiscal::Tfrmnotafiscal;

// A new fixture object is built for each test, so the release flag and the request list start
// fresh. The seeds are inserted through the module's main connection once the module is installed.
class NotaFiscalTela : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;
    // Answer given by the supervisor check. It is read at call time, so one test can first be
    // refused and then released.
    bool liberar = false;
    // What the supervisor was asked, as operation/level, for example "Excluir produto NF/4".
    QStringList pedidos;

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        auto mod = std::make_unique<core::Tfrmmodulo>();
        mod->Conexao.abrir(banco.parametros());
        mod->econexao2.abrir(banco.parametros());
        mod->conn.abrir(banco.parametros());
        // The seeds give the two products no stock quantity, so sales that take the stock below
        // zero have to be allowed.
        mod->vestoque_negativo = true;
        core::definirModulo(std::move(mod));
        // Captures the fixture, so TearDown has to clear it before the fixture goes away.
        core::definirAutentica([this](const QString& operacao, int nivel) {
            pedidos << QStringLiteral("%1/%2").arg(operacao).arg(nivel);
            return liberar;
        });
        // Values the tests count on: next invoice number 41 in a store in SP, client 5 complete, 6
        // without RG and address, 7 without a state, CFOPs 5102 and 6102, products at 10 and 8,
        // and one stored invoice with number 50. That last row is why an unchanged invoice table
        // counts 1, not 0.
        for (const char* s : {
                 "update c000004 set NOTAFISCAL = '41', CONHECIMENTO = 1, UF = 'SP', FILIAL = 'LOJA CENTRO', "
                 "OPTANTE_SIMPLES = 'N', SUBSTITUTO_TRIBUTARIO = 'N', CRT = '3' where CODIGO = '000001'",
                 "update c000001 set BAIXAR_ESTOQUE_NOTA_SAIDA = 1, NF_GERAR_RECEBER = 0, NF_GERAR_DUPLICATA = 0, "
                 "VENDA_LIMITE_CLIENTE = 0, VENDA_CADASTRO_CHEQUE = 0, VENDA_CADASTRO_CARTAO = 0, CONTROLA_ENTREGA = 0",
                 "insert into c000007 (CODIGO, NOME, SITUACAO, UF, CPF, RG, ENDERECO) values ('000005', "
                 "'MARIA COMPRADORA', 1, 'SP', '123.456.789-09', '12345', 'RUA A, 10')",
                 "insert into c000007 (CODIGO, NOME, SITUACAO, UF, CPF) values ('000006', 'JOSE SEM RG', 1, 'RJ', "
                 "'987.654.321-00')",
                 "insert into c000007 (CODIGO, NOME, SITUACAO) values ('000007', 'SEM ESTADO', 1)",
                 "insert into c000030 (CFOP, NATUREZA, TIPO, OBS1) values ('5102', 'VENDA DE MERCADORIA', 2, "
                 "'TEXTO DO CFOP')",
                 "insert into c000030 (CFOP, NATUREZA, TIPO) values ('6102', 'VENDA FORA DO ESTADO', 2)",
                 "insert into c000082 (CODIGO, MODELO, SIGLA, SINTEGRA) values ('000001', 'NOTA FISCAL ELETRONICA', "
                 "'NFE', '55')",
                 "insert into c000082 (CODIGO, MODELO, SIGLA, SINTEGRA) values ('000002', 'NOTA FISCAL', 'NF', '01')",
                 "insert into c000083 (CODIGO, SITUACAO) values ('000', 'TRIBUTADA INTEGRALMENTE')",
                 "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, CST, CSOSN, ALIQUOTA) "
                 "values ('000123', '7891000100103', 'ARROZ TIPO 1', 'UN', 0, 10, '000', '102', 18)",
                 "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, CST, CSOSN) values "
                 "('000124', '7891000100110', 'FEIJAO', 'UN', 0, 8, '000', '102')",
                 "insert into c000061 (CODIGO, NUMERO, SITUACAO, DATA, CODCLIENTE) values ('OUTRA', '000050', 1, "
                 "date '2026-01-05', '000005')",
             })
            executar(s);
    }
    // Drops the module with its connections while the test database member is still alive.
    void TearDown() override {
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }
    // A failing statement is reported as a test failure and rolled back, so the connection stays
    // usable and the remaining seeds still run.
    void executar(const char* sql) {
        db::Conexao& c = core::frmmodulo().Conexao;
        try {
            db::Consulta(c, QString::fromUtf8(sql)).executar();
            c.confirmar();
        } catch (const db::Erro& x) {
            ADD_FAILURE() << x.detalhe().toStdString();
            c.desfazer();
        }
    }
    // Gives columns joined by "|" and rows by ";". The rollback ends the read, so the next call
    // starts a new transaction and sees rows committed in between.
    QString linhas(const QString& sql) {
        const QString r = teste::linhasConsulta(core::frmmodulo().Conexao, sql);
        core::frmmodulo().Conexao.desfazer();
        return r;
    }
    // Returns the dialogs since the last call as "title: text" and forgets them. A dialog without
    // a title therefore starts with ": ".
    QStringList mensagens() {
        QStringList r;
        for (const teste::ChamadaDialogo& c : dialogos->chamadas)
            r << c.titulo + QStringLiteral(": ") + c.texto;
        dialogos->chamadas.clear();
        return r;
    }
    // Prepares a new invoice with its code and the store's next number already filled in. The
    // rollback closes the transaction this opened; the invoice itself is held in memory alone
    // until the screen saves it.
    static NotaSaida nova() {
        core::Tfrmmodulo& m = core::frmmodulo();
        NotaSaida n = fiscal::novaNotaTela(m.Conexao, m.econexao2, QDate::currentDate(), QStringLiteral("venda"));
        m.Conexao.desfazer();
        return n;
    }
    // Keys and focus checks need the window active. A failed ASSERT ends this helper, not the test
    // that called it.
    static void ativar(QWidget& w) {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    static void digitar(QLineEdit* e, const QString& texto) {
        e->setFocus();
        // Makes the typed text replace the old one; the Enter that follows leaves the box and so
        // triggers its check.
        e->selectAll();
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Return);
    }
    // Has to be called before the action that opens the window, because that action blocks until
    // the modal window is closed.
    template <class T>
    static void naProxima(std::function<void(T*)> f) {
        teste::quandoAbrir<T>(std::move(f));
    }
    // One item entered by the product's code, then the next item screen left by Esc.
    static void itemPorCodigo(const QString& codigo, const QString& qtde) {
        // The code and quantity are captured by value, as the handler runs after this function has
        // returned. The inner handler is registered before F2, since saving one item opens the
        // next item screen straight away.
        naProxima<fiscal::TfrmNotaFiscal_Item2>([codigo, qtde](fiscal::TfrmNotaFiscal_Item2* t) {
            digitar(t->ed_produto, codigo);
            digitar(t->ed_qtde, qtde);
            naProxima<fiscal::TfrmNotaFiscal_Item2>([](fiscal::TfrmNotaFiscal_Item2* x) { x->reject(); });
            QTest::keyClick(t->focusWidget(), Qt::Key_F2);
        });
    }
    // The payment step confirmed as it opens (nothing typed: the total in cash).
    static void pagarEmDinheiro(QString* total = nullptr) {
        // The total is read before the click closes the window. The pointer is used later, so the
        // string must outlive the key that opens the payment.
        naProxima<fiscal::Tfrmnotafiscal_pagamento>([total](fiscal::Tfrmnotafiscal_pagamento* p) {
            if (total)
                *total = p->rtotal->text();
            p->bconfirmar->click();
        });
    }
};

// The header boxes' rules, each with its message word for word.
TEST_F(NotaFiscalTela, CabecalhoRegrasEMensagens) {
    Tfrmnotafiscal t(nova(), fiscal::kNotaNova);
    ativar(t);
    EXPECT_EQ(t.windowTitle(), QStringLiteral("Nota Fiscal de Saída"));
    EXPECT_EQ(t.tab_principal->count(), 6);
    EXPECT_EQ(t.efilial->text(), QStringLiteral("000001"));
    EXPECT_EQ(t.Edit3->text(), QStringLiteral("SP"));
    // The store's seeded number 41, zero-filled to six digits.
    EXPECT_EQ(t.ENUMERO->text(), QStringLiteral("000041"));
    // The box shows the model's SINTEGRA value 55, not its table code 000001; the kind NFE comes
    // from the same row.
    EXPECT_EQ(t.ecodmodelo->text(), QStringLiteral("55"));
    EXPECT_EQ(t.eespecie->text(), QStringLiteral("NFE"));
    EXPECT_EQ(t.eserie->text(), QStringLiteral("1"));
    EXPECT_TRUE(t.check_estoque->isChecked());
    EXPECT_TRUE(t.check_estoque->isEnabled());
    EXPECT_EQ(t.lsit->text(), QStringLiteral("ATIVA"));
    EXPECT_TRUE(t.efilial->hasFocus());

    // leaving the store resets a new invoice's number to the store's next one
    t.ENUMERO->setText(QStringLiteral("000099"));
    digitar(t.efilial, QStringLiteral("1"));
    EXPECT_EQ(t.efilial->text(), QStringLiteral("000001"));
    EXPECT_EQ(t.ENUMERO->text(), QStringLiteral("000041"));
    EXPECT_EQ(t.lfilial->text(), QStringLiteral("LOJA CENTRO"));

    // An unknown client empties the box and keeps the focus, so the next code can be typed at
    // once.
    digitar(t.ecliente, QStringLiteral("99"));
    EXPECT_EQ(mensagens(), QStringList{"Aviso: Cliente não cadastrado!"});
    EXPECT_TRUE(t.ecliente->text().isEmpty());
    EXPECT_TRUE(t.ecliente->hasFocus());
    // Client 7 exists but has no state. That is an error with no choice offered, unlike the
    // incomplete data of client 6.
    digitar(t.ecliente, QStringLiteral("7"));
    EXPECT_EQ(mensagens(), QStringList{"Erro: Não Informado o Estado do Cliente, Verifique!"});
    EXPECT_TRUE(t.ecliente->hasFocus());
    // The answer No keeps the focus on the box, although the client's state RJ has already been
    // shown.
    dialogos->respostas = {false};
    digitar(t.ecliente, QStringLiteral("6"));
    EXPECT_EQ(mensagens(), QStringList{"Aviso: Dados de Cliente Inconsistente, Deseja Continuar?"});
    EXPECT_EQ(t.Edit4->text(), QStringLiteral("RJ"));
    EXPECT_TRUE(t.ecliente->hasFocus());
    digitar(t.ecliente, QStringLiteral("5"));
    EXPECT_TRUE(mensagens().isEmpty());
    EXPECT_EQ(t.lcliente->text(), QStringLiteral("MARIA COMPRADORA"));
    EXPECT_EQ(t.lcpf->text(), QStringLiteral("123.456.789-09"));
    EXPECT_EQ(t.Edit4->text(), QStringLiteral("SP"));

    // the CFOP: the state test first, then the row of the invoice's direction
    digitar(t.ecfop, QStringLiteral("6102"));
    // 6102 is in the table, yet it is refused before the lookup because store and client are both
    // in SP.
    EXPECT_EQ(mensagens(), QStringList{": CFOP Invalido para essa Operação com Clientes de Dentro do Estado!"});
    EXPECT_TRUE(t.ecfop->hasFocus());
    // 5405 passes the state test but is not seeded, so this time the lookup is what fails.
    digitar(t.ecfop, QStringLiteral("5405"));
    EXPECT_EQ(mensagens(), QStringList{"Erro: CFOP não encontrado!"});
    digitar(t.ecfop, QStringLiteral("5102"));
    EXPECT_TRUE(mensagens().isEmpty());
    EXPECT_EQ(t.lnatureza->text(), QStringLiteral("VENDA DE MERCADORIA"));
    EXPECT_TRUE(t.ENUMERO->hasFocus());
    // The CFOP row's OBS1 is copied into the invoice's first information line.
    EXPECT_EQ(t.nota().inf[0], QStringLiteral("TEXTO DO CFOP"));

    // the number: digits only, zero-filled
    t.ENUMERO->clear();
    // Sent as keys, because setText would bypass the filtering of typed characters: "1a2" leaves
    // "12".
    QTest::keyClicks(t.ENUMERO, QStringLiteral("1a2"));
    EXPECT_EQ(t.ENUMERO->text(), QStringLiteral("12"));
    QTest::keyClick(t.ENUMERO, Qt::Key_Return);
    EXPECT_EQ(t.ENUMERO->text(), QStringLiteral("000012"));
    digitar(t.ENUMERO, QStringLiteral("0"));
    EXPECT_EQ(mensagens(), QStringList{"Atenção: Favor informar um número válido!"});
    EXPECT_TRUE(t.ENUMERO->hasFocus());
    // Number 50 belongs to the seeded invoice. Yes is queued so that the screen goes on; the test
    // after this one answers No.
    dialogos->respostas = {true};
    digitar(t.ENUMERO, QStringLiteral("50"));
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    // The default button is No. It has to be checked before mensagens() empties the record.
    EXPECT_FALSE(dialogos->chamadas[0].padraoSim);
    EXPECT_EQ(mensagens(),
              QStringList{"Atenção: Existe uma nota fiscal já emitida com este número! Deseja prosseguir?"});
    EXPECT_TRUE(t.isVisible());

    // "1" is padded to "01", which finds the other model row and changes the kind to NF.
    digitar(t.ecodmodelo, QStringLiteral("1"));
    EXPECT_EQ(t.ecodmodelo->text(), QStringLiteral("01"));
    EXPECT_EQ(t.eespecie->text(), QStringLiteral("NF"));
    // The spaces do not hide the zero: the series is refused and the focus stays.
    digitar(t.eserie, QStringLiteral(" 0 "));
    EXPECT_EQ(mensagens(), QStringList{": Série Inválida, Verifique..."});
    EXPECT_TRUE(t.eserie->hasFocus());
    digitar(t.eserie, QStringLiteral("a"));
    EXPECT_EQ(t.eserie->text(), QStringLiteral("A"));
    t.edata_cadastro->setFocus();
    EXPECT_EQ(t.edata_cadastro->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    // Digits are typed without separators. 31 February is refused and holds the focus, while 28
    // February passes.
    digitar(t.edata_cadastro, QStringLiteral("31022026"));
    EXPECT_EQ(mensagens(), QStringList{": Data Inválida"});
    EXPECT_TRUE(t.edata_cadastro->hasFocus());
    digitar(t.edata_cadastro, QStringLiteral("28022026"));
    EXPECT_TRUE(mensagens().isEmpty());

    // "Prazo" clears "À Vista"; the billing page serves only it
    t.rtipo->setCurrentIndex(0);
    t.tab_principal->setCurrentIndex(1);
    // With the first type selected, the change to page 1 is turned back to page 0.
    EXPECT_EQ(t.tab_principal->currentIndex(), 0);
    t.rtipo->setCurrentIndex(1);
    EXPECT_FALSE(t.check_avista->isChecked());
    t.tab_principal->setCurrentIndex(1);
    EXPECT_EQ(t.tab_principal->currentIndex(), 1);

    // F7 without the client's state
    Tfrmnotafiscal s(nova(), fiscal::kNotaNova);
    ativar(s);
    // No client has been chosen on this second screen, so there is no state to work with and the
    // focus goes to the client box.
    QTest::keyClick(&s, Qt::Key_F7);
    EXPECT_EQ(mensagens(), QStringList{": Informação do Estado do Cliente Inválido..."});
    EXPECT_TRUE(s.ecliente->hasFocus());
}

// A used number answered No gives the whole new invoice up: nothing is stored.
TEST_F(NotaFiscalTela, NumeroUsadoRecusadoCancelaANota) {
    Tfrmnotafiscal t(nova(), fiscal::kNotaNova);
    ativar(t);
    dialogos->respostas = {false};
    digitar(t.ENUMERO, QStringLiteral("50"));
    EXPECT_FALSE(t.isVisible());
    EXPECT_EQ(t.result(), QDialog::Rejected);
    // The single row is the seeded invoice.
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from c000061")), QStringLiteral("1"));
}

// Two items entered, saved paid in cash; opened again, one removed behind the
// supervisor's release and saved: the rows follow each step.
TEST_F(NotaFiscalTela, IncluiGravaAlteraERemoveItem) {
    // The code is assigned before the save, so it can be kept here to look up the rows afterwards.
    const NotaSaida inicial = nova();
    const QString codigo = inicial.codigo;
    {
        Tfrmnotafiscal t(inicial, fiscal::kNotaNova);
        ativar(t);
        digitar(t.ecliente, QStringLiteral("5"));
        digitar(t.ecfop, QStringLiteral("5102"));
        itemPorCodigo(QStringLiteral("000123"), QStringLiteral("3"));
        QTest::keyClick(&t, Qt::Key_F5);
        // The second product is entered by its barcode and still stored under its code 000124.
        itemPorCodigo(QStringLiteral("7891000100110"), QStringLiteral("2"));
        QTest::keyClick(&t, Qt::Key_F5);
        ASSERT_EQ(t.grid1->rowCount(), 2);
        EXPECT_EQ(t.grid1->item(1, 2)->text(), QStringLiteral("FEIJAO"));
        // 3 x 10 + 2 x 8 = 46; the freight of 4 typed next raises the invoice total to 50, and the
        // payment screen must show that same 50.
        EXPECT_EQ(t.rprodutos->text(), QStringLiteral("46,00"));
        EXPECT_EQ(t.rtotal_nota->text(), QStringLiteral("46,00"));
        digitar(t.rfrete, QStringLiteral("4"));
        EXPECT_EQ(t.rtotal_nota->text(), QStringLiteral("50,00"));
        QString total;
        pagarEmDinheiro(&total);
        QTest::keyClick(&t, Qt::Key_F2);
        EXPECT_EQ(total, QStringLiteral("50,00"));
        EXPECT_TRUE(t.gravou());
        EXPECT_FALSE(t.isVisible());
    }
    // A dialog shown anywhere in the first save is turned into a failure carrying its text.
    for (const auto& c : mensagens())
        ADD_FAILURE() << c.toStdString();
    EXPECT_EQ(linhas(QStringLiteral("select NUMERO, CODCLIENTE, CFOP, TOTAL_NOTA, ITENS, NFE_SITUACAO, BAIXA_ESTOQUE "
                                    "from c000061 where CODIGO = '%1'")
                         .arg(codigo)),
              QStringLiteral("000041|000005|5102|50|2|3|S"));
    EXPECT_EQ(linhas(QStringLiteral("select ITEM, CODPRODUTO, QTDE from c000062 where CODNOTA = '%1' order by ITEM")
                         .arg(codigo)),
              QStringLiteral("1|000123|3;2|000124|2"));
    // The stock movements are stored under the invoice code with "NF" appended, which is why the
    // lookup adds it.
    EXPECT_EQ(linhas(QStringLiteral("select CODPRODUTO, MOVIMENTO from c000032 where CODNOTA = '%1NF' order by "
                                    "CODPRODUTO")
                         .arg(codigo)),
              QStringLiteral("000123|2;000124|2"));
    // Saving number 41 moved the store's next number on to 42.
    EXPECT_EQ(linhas(QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001'")), QStringLiteral("42"));

    // The invoice is read back, so the second half starts from what was stored and not from the
    // first screen's memory.
    auto lida = fiscal::lerNotaSaida(core::frmmodulo().Conexao, codigo);
    core::frmmodulo().Conexao.desfazer();
    ASSERT_TRUE(lida);
    {
        Tfrmnotafiscal t(*lida, fiscal::kNotaAlterada);
        ativar(t);
        // The stock choice can be changed on a new invoice but is locked once the invoice is
        // stored.
        EXPECT_FALSE(t.check_estoque->isEnabled());
        EXPECT_EQ(t.lcliente->text(), QStringLiteral("MARIA COMPRADORA"));
        // F4 removes the current row, so the first item has to be selected.
        t.grid1->setCurrentCell(0, 0);
        // refused release: nothing changes
        QTest::keyClick(t.grid1, Qt::Key_F4);
        EXPECT_EQ(mensagens(), QStringList{"Erro!: Acesso não permitido!"});
        EXPECT_EQ(pedidos, QStringList{"Excluir produto NF/4"});
        EXPECT_EQ(t.grid1->rowCount(), 2);
        // The installed check sees the new value, so the same key now succeeds.
        liberar = true;
        QTest::keyClick(t.grid1, Qt::Key_F4);
        ASSERT_EQ(t.grid1->rowCount(), 1);
        // The remaining item is renumbered from 2 to 1. Its 2 x 8 = 16 plus the kept freight of 4
        // gives the new total of 20.
        EXPECT_EQ(t.grid1->item(0, 0)->text(), QStringLiteral("1"));
        EXPECT_EQ(t.grid1->item(0, 2)->text(), QStringLiteral("FEIJAO"));
        EXPECT_EQ(t.rprodutos->text(), QStringLiteral("16,00"));
        EXPECT_EQ(t.rtotal_nota->text(), QStringLiteral("20,00"));
        EXPECT_EQ(t.ritens->text(), QStringLiteral("1"));
        // nothing is written before the save
        EXPECT_EQ(linhas(QStringLiteral("select count(*) from c000062 where CODNOTA = '%1'").arg(codigo)),
                  QStringLiteral("2"));
        pagarEmDinheiro();
        QTest::keyClick(&t, Qt::Key_F2);
        EXPECT_TRUE(t.gravou());
    }
    EXPECT_EQ(linhas(QStringLiteral("select ITEM, CODPRODUTO from c000062 where CODNOTA = '%1'").arg(codigo)),
              QStringLiteral("1|000124"));
    EXPECT_EQ(linhas(QStringLiteral("select CODPRODUTO from c000032 where CODNOTA = '%1NF'").arg(codigo)),
              QStringLiteral("000124"));
    EXPECT_EQ(linhas(QStringLiteral("select NUMERO, TOTAL_NOTA, ITENS from c000061 where CODIGO = '%1'").arg(codigo)),
              QStringLiteral("000041|20|1"));
    // Altering an invoice uses up no number: it keeps 41, and the store's next one stays at 42.
    EXPECT_EQ(linhas(QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001'")), QStringLiteral("42"));
}

// Saved without items, the invoice prints on the form whatever the NF-e
// switch says: the print choice opens on the stored invoice.
TEST_F(NotaFiscalTela, GravadaSemItensImprimeNoFormulario) {
    // SetUp leaves this connection closed, so the tests that reach the print window open it
    // themselves.
    core::frmmodulo().ConexaoLocal.abrir(banco.parametros());
    Tfrmnotafiscal t(nova(), fiscal::kNotaNova);
    ativar(t);
    digitar(t.ecliente, QStringLiteral("5"));
    digitar(t.ecfop, QStringLiteral("5102"));
    // Yes to the question about saving without items.
    dialogos->respostas = {true};
    QString aviso;
    teste::quandoAbrir<fiscal::Tfrmnotafiscal_impressao>([&](fiscal::Tfrmnotafiscal_impressao* d) {
        aviso = d->windowTitle();
        // Leaving the print window does not undo the save, as gravou() shows below.
        d->reject();
    });
    QTest::keyClick(&t, Qt::Key_F2);
    EXPECT_TRUE(t.gravou());
    EXPECT_EQ(aviso, QStringLiteral(" Aviso de Impressão"));
    EXPECT_EQ(mensagens(),
              QStringList{"Atenção: Não há nenhum Produto lançado para esta Nota ou a Nota é de Correção! Continua?"});
}

// A workstation without NF-e prints the invoice it saved on the form: the
// settings' model 02 to the settings' target, with the item just entered.
TEST_F(NotaFiscalTela, SemNFeGravadaImprimeNoFormulario) {
    // The folder and the printed file are removed when this object goes out of scope.
    QTemporaryDir pasta;
    // The printer setting receives a file path, so the printed bytes can be read back.
    const QString porta = pasta.filePath(QStringLiteral("nota.prn"));
    core::frmmodulo().ConexaoLocal.abrir(banco.parametros());
    core::frmmodulo().config.vusa_nfe = QStringLiteral("0");
    // The converted bytes are a temporary that lives until the end of this statement, long enough
    // for executar to use the pointer.
    executar(QStringLiteral("update c000001 set NF_ITENS_PAGINA = 20, NF_SALTO_PAGINA = 40, NF_LINHA_TRANSPORTE = 22, "
                            "NF_LINHA_SUBTOTAL = 30, NF_TIPO = 1, NF_IMPRESSORA = '%1'")
                 .arg(porta)
                 .toUtf8()
                 .constData());
    Tfrmnotafiscal t(nova(), fiscal::kNotaNova);
    ativar(t);
    digitar(t.ecliente, QStringLiteral("5"));
    digitar(t.ecfop, QStringLiteral("5102"));
    itemPorCodigo(QStringLiteral("000123"), QStringLiteral("3"));
    QTest::keyClick(&t, Qt::Key_F5);
    pagarEmDinheiro();
    // the payment and the posting come first: a long wait for the print choice
    teste::quandoAbrir<fiscal::Tfrmnotafiscal_impressao>(
        [](fiscal::Tfrmnotafiscal_impressao* d) { d->bgravar->click(); }, 3000);
    // This one key runs the payment, the posting and the print window in turn; each window is
    // answered by its handler above.
    QTest::keyClick(&t, Qt::Key_F2);
    EXPECT_TRUE(t.gravou());
    const QList<QByteArray> l = teste::linhasImpressao(teste::lerBytes(porta));
    // 48 + 38 + 76 = 162 lines. The ASSERT guards the indexing of l[48], which holds the first
    // item.
    ASSERT_EQ(l.size(), 48 + 2 * 19 + 76);
    // Columns count from zero: twelve characters from column 10 hold the product name, and nine
    // from column 81 the quantity with three decimals.
    EXPECT_EQ(l[48].mid(10, 12), QByteArray("ARROZ TIPO 1"));
    EXPECT_EQ(l[48].mid(81, 9).trimmed(), QByteArray("3,000"));
    EXPECT_TRUE(mensagens().isEmpty());
}

// "F8 | Importar Cupom Fiscal" by keyboard: an unknown coupon told, the
// coupon's lines become the invoice's items, the save marks the coupon.
TEST_F(NotaFiscalTela, ImportaCupomFiscalPeloF8) {
    executar("insert into c000081 (SERIE_EMPRESA, SERIE_EQUIPAMENTO) values ('001', 'BE0123456789')");
    // Coupon 000077 has two lines, 2 x 10 = 20 and 1 x 8 = 8, and does not belong to an invoice
    // yet.
    executar("insert into c000032 (CODIGO, CODPRODUTO, CUPOM_NUMERO, ECF_SERIE, CUPOM_MODELO, CUPOM_ITEM, QTDE, "
             "UNITARIO, TOTAL, DESCONTO, ALIQUOTA, CODVENDEDOR) values ('CF1', '000123', '000077', 'BE0123456789', "
             "'2D', '1', 2, 10, 20, 0, 18, '000001')");
    executar("insert into c000032 (CODIGO, CODPRODUTO, CUPOM_NUMERO, ECF_SERIE, CUPOM_MODELO, CUPOM_ITEM, QTDE, "
             "UNITARIO, TOTAL, DESCONTO, ALIQUOTA, CODVENDEDOR) values ('CF2', '000124', '000077', 'BE0123456789', "
             "'2D', '2', 1, 8, 8, 0, 0, '000001')");
    Tfrmnotafiscal t(nova(), fiscal::kNotaNova);
    ativar(t);
    digitar(t.ecliente, QStringLiteral("5"));
    digitar(t.ecfop, QStringLiteral("5102"));
    // Filled inside the handler and compared after F8 returns, when the import window is gone.
    QString ecf;
    naProxima<fiscal::Tfrmnotafiscal_importacupom>([&ecf](fiscal::Tfrmnotafiscal_importacupom* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("NOTAS FISCAIS | Importa Cupom Fiscal"));
        ecf = d->combo_ecf->currentText();
        EXPECT_EQ(d->focusWidget(), d->ecupom);
        // Coupon 78 does not exist. Enter pads it to six digits, and F3 then reports it and clears
        // the box for another try.
        QTest::keyClicks(d->ecupom, QStringLiteral("78"));
        QTest::keyClick(d->ecupom, Qt::Key_Return);
        EXPECT_EQ(d->ecupom->text(), QStringLiteral("000078"));
        QTest::keyClick(d->focusWidget(), Qt::Key_F3);
        EXPECT_TRUE(d->ecupom->text().isEmpty());
        QTest::keyClicks(d->ecupom, QStringLiteral("77"));
        // F3 is pressed in the box without a prior Enter, so the search has to find 000077 from a
        // plain "77".
        QTest::keyClick(d->ecupom, Qt::Key_F3);
    });
    QTest::keyClick(&t, Qt::Key_F8);
    EXPECT_EQ(ecf, QStringLiteral("001 - BE0123456789"));
    EXPECT_EQ(mensagens(), QStringList{"Atenção!: Cupom Não Encontrado!"});
    ASSERT_EQ(t.grid1->rowCount(), 2);
    // Row 0 shows item number 2, FEIJAO, so the grid is not in item order after this import.
    EXPECT_EQ(t.grid1->item(0, 0)->text(), QStringLiteral("2"));
    EXPECT_EQ(t.grid1->item(0, 2)->text(), QStringLiteral("FEIJAO"));
    EXPECT_EQ(t.rtotal_nota->text(), QStringLiteral("28,00"));
    // The import unticks the stock box, which starts ticked on a new invoice.
    EXPECT_FALSE(t.check_estoque->isChecked());
    pagarEmDinheiro();
    QTest::keyClick(&t, Qt::Key_F2);
    ASSERT_TRUE(t.gravou());
    // Two rows carry the invoice code, both with the coupon's number and printer series, so no
    // further movements were added for the items. Their MOVIMENTO reaches 99, where items typed by
    // hand get 2.
    EXPECT_EQ(linhas(QStringLiteral("select count(*), min(CUPOM_NUMERO), min(ECF_SERIE), max(MOVIMENTO) from c000032 "
                                    "where CODNOTA = '%1NF'")
                         .arg(t.nota().codigo)),
              QStringLiteral("2|000077|BE0123456789|99"));
    // The coupon number is also written into the invoice's first information line, and the total
    // is 20 + 8 = 28.
    EXPECT_EQ(linhas(QStringLiteral("select INF1, ITENS, TOTAL_NOTA from c000061 where CODIGO = '%1'")
                         .arg(t.nota().codigo)),
              QStringLiteral("REF. AO CUPOM NÚMERO 000077|2|28"));
}

// The save's required fields in order, and the cancel writing nothing.
TEST_F(NotaFiscalTela, GravarExigeCamposECancelarNadaGrava) {
    Tfrmnotafiscal t(nova(), fiscal::kNotaNova);
    ativar(t);
    // Client, CFOP and items are checked in that order. The first missing one stops the save and
    // takes the focus, so filling one box brings up the next message.
    QTest::keyClick(&t, Qt::Key_F2);
    EXPECT_EQ(mensagens(), QStringList{"Erro: Favor informar o cliente!"});
    EXPECT_TRUE(t.ecliente->hasFocus());
    digitar(t.ecliente, QStringLiteral("5"));
    QTest::keyClick(&t, Qt::Key_F2);
    EXPECT_EQ(mensagens(), QStringList{"Erro: Favor informar o CFOP!"});
    EXPECT_TRUE(t.ecfop->hasFocus());
    digitar(t.ecfop, QStringLiteral("5102"));
    // no items: asked, No keeps the screen
    dialogos->respostas = {false};
    QTest::keyClick(&t, Qt::Key_F2);
    EXPECT_EQ(mensagens(),
              QStringList{"Atenção: Não há nenhum Produto lançado para esta Nota ou a Nota é de Correção! Continua?"});
    EXPECT_TRUE(t.isVisible());
    // After No the focus goes to the item grid, where the missing items can be entered.
    EXPECT_TRUE(t.grid1->hasFocus());
    itemPorCodigo(QStringLiteral("000123"), QStringLiteral("1"));
    QTest::keyClick(&t, Qt::Key_F5);
    ASSERT_EQ(t.grid1->rowCount(), 1);
    // Esc closes the screen although an item was entered. The counts below show that neither the
    // invoice, its item nor a stock movement reached the database.
    QTest::keyClick(&t, Qt::Key_Escape);
    EXPECT_FALSE(t.isVisible());
    EXPECT_FALSE(t.gravou());
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from c000061")), QStringLiteral("1"));
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from c000062")), QStringLiteral("0"));
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from c000032")), QStringLiteral("0"));
}

// An invoice with an access key keeps its number, series, store and date; a
// cancelled one is only looked at.
TEST_F(NotaFiscalTela, ChaveTravaNumeroECanceladaSoConsulta) {
    // SITUACAO 1 with a filled CHAVE makes an active invoice whose identifying boxes are locked;
    // the row after it has SITUACAO 2 and shows as cancelled.
    executar("insert into c000061 (CODIGO, NUMERO, SERIE_NF, MODELO_NF, SITUACAO, DATA, CODCLIENTE, CODFILIAL, CFOP, "
             "CHAVE, MOVIMENTO) values ('CHV', '000060', '1', '55', 1, date '2026-02-03', '000005', '000001', '5102', "
             "'35260211222333000181550010000000601000000601', 'S')");
    executar("insert into c000061 (CODIGO, NUMERO, SITUACAO, SITUACAO_A, DATA, CODCLIENTE, CODFILIAL, MOVIMENTO) "
             "values ('CAN', '000061', 2, 'C', date '2026-02-03', '000005', '000001', 'S')");
    {
        auto n = fiscal::lerNotaSaida(core::frmmodulo().Conexao, QStringLiteral("CHV"));
        core::frmmodulo().Conexao.desfazer();
        ASSERT_TRUE(n);
        Tfrmnotafiscal t(*n, fiscal::kNotaAlterada);
        ativar(t);
        for (QLineEdit* e : {t.ENUMERO, t.eserie, t.efilial, t.edata_cadastro}) {
            e->setFocus();
            // Read after the focus arrives, so the comparison covers just the effect of the key.
            const QString antes = e->text();
            QTest::keyClicks(e, QStringLiteral("7"));
            EXPECT_EQ(e->text(), antes) << e->objectName().toStdString();
            // Clears the record on each pass, so exactly one message is expected for each box.
            const QStringList ditos = mensagens();
            ASSERT_EQ(ditos.size(), 1) << e->objectName().toStdString();
            EXPECT_TRUE(ditos[0].startsWith(QStringLiteral("Atenção: Esta nota fiscal já tem chave de acesso")));
        }
        // The key locks these boxes, not the invoice: saving other changes stays possible.
        EXPECT_TRUE(t.bgravar->isEnabled());
    }
    auto n = fiscal::lerNotaSaida(core::frmmodulo().Conexao, QStringLiteral("CAN"));
    core::frmmodulo().Conexao.desfazer();
    ASSERT_TRUE(n);
    Tfrmnotafiscal t(*n, fiscal::kNotaAberta);
    ativar(t);
    EXPECT_EQ(t.lsit->text(), QStringLiteral("CANCELADA"));
    EXPECT_FALSE(t.bgravar->isEnabled());
    EXPECT_FALSE(t.bincluir_item->isEnabled());
    // The keyboard shortcut must respect the disabled save button too, so F2 leaves the screen
    // open.
    QTest::keyClick(&t, Qt::Key_F2);
    EXPECT_TRUE(t.isVisible());
}

// The Sintegra review opens an invoice by its number alone.
TEST_F(NotaFiscalTela, AbrePeloNumero) {
    QString aberta;
    // The texts are copied before the rejection, because the screen belongs to the function that
    // opened it.
    naProxima<Tfrmnotafiscal>([&aberta](Tfrmnotafiscal* t) {
        aberta = t->ENUMERO->text() + QLatin1Char('/') + t->lcliente->text();
        t->reject();
    });
    // False here because the opened screen was left without saving. The call for number 51 also
    // gives false, but it shows a message and opens nothing.
    EXPECT_FALSE(fiscal::abrirNotaFiscalPorNumero(nullptr, QStringLiteral("50")));
    EXPECT_EQ(aberta, QStringLiteral("000050/MARIA COMPRADORA"));
    EXPECT_TRUE(mensagens().isEmpty());
    EXPECT_FALSE(fiscal::abrirNotaFiscalPorNumero(nullptr, QStringLiteral("51")));
    // "51" is padded to six digits in the message.
    EXPECT_EQ(mensagens(), QStringList{"Atenção: Nota fiscal 000051 não encontrada!"});
}

}  // namespace
