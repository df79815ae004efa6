/*
 * Drives the agreement screens against a test database: the register, and the collection screen,
 * whose closing opens a payment screen that leads to a bank dialog and a receipt print. The
 * fixture seeds one agreement with one client, two open instalments and one product line, and
 * replaces logins, message boxes and the report viewer with hooks that record what they were
 * given. A modal window blocks the call that opens it, so the payment tests set a timer first and
 * do their work in its slot, inside the modal loop. The effects of a payment are then read back
 * from the tables with SQL.
 */
#include "base_receber.h"
#include "core/formatos.h"
#include "core/ui/campos.h"
#include "core/modulo.h"
#include "financeiro/ui/cartao.h"
#include "financeiro/ui/convenio.h"
#include "financeiro/ui/recebimento_recibo.h"
#include "platform/caminhos.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

class TelasConvenio : public teste::BaseReceber {
protected:
    // Scripted message boxes: `respostas` holds the answers to give and `chamadas` collects the
    // texts shown, so no box waits for a user.
    teste::RoteiroInstalado dialogos;
    // A second connection to the same database as the base fixture's, handed to the screens
    // through `ambiente()`.
    db::Conexao local{db::Modo::Explicito};
    QStringList liberacoes;
    QStringList relatorios;

    // The number and date formats are set first because the tests compare formatted texts such as
    // 200,00 and 10/03/2026. `local` opens after the base `SetUp`, with the parameters of the
    // base's `banco`.
    void SetUp() override {
        core::ajustarFormatosProcesso(core::formatosProcesso());
        BaseReceber::SetUp();
        local.abrir(banco.parametros());
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
        sql(QStringLiteral("insert into c000071 (CODIGO, NOME, DIA_FECHAMENTO) values ('000009', 'PREFEITURA', 10)"));
        sql(QStringLiteral("update c000007 set CODCONVENIO = '000009' where CODIGO = '000001'"));
        // Both instalments belong to client 000001, who was just tied to agreement 000009. Their
        // 120 and 80 add up to the 200,00 expected on the screens; the last argument sets a
        // further column as SQL text.
        parcela(QStringLiteral("000020/01"), QStringLiteral("000001"), hoje.addDays(20), 120, 1, 0,
                QStringLiteral("TIPO = 'CONVENIO'"));
        parcela(QStringLiteral("000021/01"), QStringLiteral("000001"), hoje.addDays(20), 80, 1, 0,
                QStringLiteral("TIPO = 'CONVENIO'"));
        sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO) values ('000050', 'CANETA AZUL')"));
        // The product line hangs on sale 000020, and its 2 x 60 equals that instalment's 120. Sale
        // 000021 has no line, so the product grid has one row while the instalment grid has two.
        sql(QStringLiteral("insert into c000032 (CODIGO, CODNOTA, CODPRODUTO, MOVIMENTO, CODCLIENTE, QTDE, UNITARIO, "
                           "TOTAL, DATA) values ('M1', '000020', '000050', 2, '000001', 2, 60, 120, '2026-01-05')"));
    }
    // The initialiser is positional, so a change in the field order of `AmbienteConvenio` must be
    // followed here. The date is fixed at 5 March 2026: with closing day 10 the screen proposes
    // 10/03/2026 whatever day the test runs.
    financeiro::AmbienteConvenio ambiente() {
        financeiro::AmbienteConvenio a{conexoes(), local, 0, {}, {}, {}, QDate(2026, 3, 5), {}};
        // Grants each release and records it as operation/level, for instance "Excluir
        // CONVENIO/3". The hooks capture the fixture, which therefore has to outlive the screens
        // built from this environment.
        a.autentica = [this](const QString& op, int nivel) {
            liberacoes << op + QLatin1Char('/') + QString::number(nivel);
            return true;
        };
        a.autenticaCaixa = [](const QString&, int) { return std::optional<QString>(QStringLiteral("000099")); };
        // Instead of opening a viewer, flattens the pages into one list of texts. Tests can then
        // look for a title or product without depending on its page or position.
        a.mostrar = [this](const platform::Documento& d, const QString&) {
            for (const auto& pagina : d.paginas)
                for (const auto& op : pagina)
                    relatorios << op.texto;
        };
        return a;
    }
    // Returns the messages shown since the previous call and empties the record, so that each
    // comparison covers only the steps just before it.
    QStringList textos() {
        QStringList r;
        for (const auto& c : dialogos->chamadas)
            r << c.texto;
        dialogos->chamadas.clear();
        return r;
    }
};

// Register, alter under the release, refuse the deletion while a client points to it.
TEST_F(TelasConvenio, Cadastro) {
    financeiro::Tfrmconvenio t(ambiente());
    t.show();
    QApplication::processEvents();
    ASSERT_EQ(t.convenios().size(), 1u);
    EXPECT_EQ(t.enome->text(), QStringLiteral("PREFEITURA"));
    EXPECT_FALSE(t.bgravar->isVisible());

    // Saving with an empty name must give the message and leave the record in edit mode, since the
    // test goes on to fill the same record and save it again.
    t.incluir();
    EXPECT_TRUE(t.editando());
    t.gravar();
    EXPECT_EQ(textos(), QStringList{"Favor informar o nome do convênio!"});
    t.enome->setText(QStringLiteral("SINDICATO"));
    t.ecnpj->setText(QStringLiteral("11222333000181"));
    t.edia_fechamento->setText(QStringLiteral("15"));
    t.grab().save(QStringLiteral("convenio.png"));
    t.gravar();
    EXPECT_FALSE(t.editando());
    // The number was typed as bare digits; after saving, the field shows it punctuated.
    EXPECT_EQ(t.ecnpj->text(), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(t.convenios().size(), 2u);

    t.mover(1);  // by code: the new one comes first
    t.excluir();
    EXPECT_EQ(textos(), QStringList{"Existem clientes cadastrados para este convênio! Impossível prosseguir com "
                                    "exclusão!"});
    t.mover(0);
    // SINDICATO has no clients, so this deletion goes through and one agreement remains.
    t.excluir();
    EXPECT_EQ(t.convenios().size(), 1u);
    // Two entries although only one deletion succeeded: the release is requested even when the
    // deletion is then refused because of clients.
    EXPECT_EQ(liberacoes, (QStringList{"Excluir CONVENIO/3", "Excluir CONVENIO/3"}));
}

// Choose the agreement, see its debts and products, print, close and pay in cash.
TEST_F(TelasConvenio, CobrancaEPagamento) {
    financeiro::Tfrmconvenio_receber t(ambiente());
    t.show();
    QApplication::processEvents();
    // The exact comparison after the next search also covers this call: a message shown here would
    // appear as an extra entry in the list.
    t.fechamento();  // nothing chosen yet: nothing happens
    t.locconvenio->setText(QStringLiteral("XYZ"));
    t.escolherConvenio();
    EXPECT_EQ(textos(), QStringList{"Convênio não encontrado!"});
    // Part of the name is enough to find PREFEITURA.
    t.locconvenio->setText(QStringLiteral("PREF"));
    t.escolherConvenio();
    EXPECT_EQ(t.lcodigo->text(), QStringLiteral("000009"));
    EXPECT_EQ(t.edata->text(), QStringLiteral("10/03/2026"));
    ASSERT_EQ(t.gclientes->rowCount(), 1);
    EXPECT_EQ(t.gclientes->item(0, 1)->text(), QStringLiteral("200,00"));
    EXPECT_EQ(t.gparcelas->rowCount(), 2);
    EXPECT_EQ(t.gprodutos->rowCount(), 1);
    EXPECT_EQ(t.gprodutos_cliente->item(0, 1)->text(), QStringLiteral("CANETA AZUL"));
    t.grab().save(QStringLiteral("convenio_receber.png"));

    t.extrato();
    EXPECT_TRUE(relatorios.contains(QStringLiteral("CONVÊNIO - Extrato de Débito")));
    EXPECT_TRUE(relatorios.contains(QStringLiteral("CANETA AZUL")));
    // Emptied so that the summary title below cannot be matched by texts left from the statement.
    relatorios.clear();
    t.resumo();
    EXPECT_TRUE(relatorios.contains(QStringLiteral("CONVÊNIO - Resumo dos Débitos")));

    // Queued before `fechamento`, which does not return while the payment screen is open. The slot
    // runs in that screen's event loop, where the screen is the active modal widget.
    QTimer::singleShot(0, [this] {
        auto* p = qobject_cast<financeiro::Tfrmconvenio_pgto*>(QApplication::activeModalWidget());
        if (!p) {
            ADD_FAILURE() << "no payment screen";
            return;
        }
        EXPECT_EQ(p->rtotal->text(), QStringLiteral("200,00"));
        p->rdesconto1->setText(QStringLiteral("10"));
        // Setting the text from code does not trigger what leaving the field would, so the handler
        // is called directly. It turns 10 percent of 200,00 into a discount of 20,00 and a total
        // of 180,00.
        p->sairPercentual();
        EXPECT_EQ(p->rdesconto2->text(), QStringLiteral("20,00"));
        EXPECT_EQ(p->rtotal->text(), QStringLiteral("180,00"));
        p->rbanco->setChecked(true);
        EXPECT_FALSE(p->pinferior->isVisible());
        // the bank dialog left without an account: nothing written, the screen stays
        QTimer::singleShot(0, [] {
            if (auto* d = qobject_cast<financeiro::TfrmContasreceber_banco*>(QApplication::activeModalWidget()))
                d->cancelar();
        });
        p->gravar();
        EXPECT_TRUE(p->isVisible());
        EXPECT_EQ(contar(QStringLiteral("select count(*) from c000050")), 0);
        p->rcaixa->setChecked(true);
        p->cforma->setCurrentText(QStringLiteral("CHEQUE A VISTA"));
        p->grab().save(QStringLiteral("convenio_pgto.png"));
        // Allows discounts up to 15 percent, which covers the 10 percent entered above. It has to
        // be in the table before the second `gravar`.
        sql(QStringLiteral("update c000001 set CONTASRECEBER_DESCONTO_PERMITIR = 1, CONTASRECEBER_DESCONTO_PERCENT = 15"));
        dialogos->respostas = {false};  // no receipt print
        p->gravar();
        // Two receipts for one payment, matching the two instalments settled.
        EXPECT_EQ(p->recibos.size(), 2u);
    });
    t.fechamento();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049 where SITUACAO = 2")), 2);
    // One cash movement for the net amount, 180.00 and not 200.00. The cast fixes two decimals so
    // the text comparison is stable.
    EXPECT_EQ(valor(QStringLiteral("select MOVIMENTO || ' ' || cast(VALOR as numeric(15, 2)) from c000044")).toString(),
              QStringLiteral("10 180.00"));
    EXPECT_EQ(t.gclientes->rowCount(), 0);
    // Nothing is open any more, so the second closing ends in a message instead of a payment
    // screen. No timer is waiting this time.
    t.fechamento();
    EXPECT_EQ(textos().last(),
              QStringLiteral("Não Há Contas de Convênio na Faixa de Data Base Vencidas! Favor verificar..."));
}

// "Banco": the account chosen in the bank dialog takes the credit in the same
// posting as the receipts; after the commit the receipt prints on the roll
// printer with the agreement's name and CNPJ and this payment's instalments.
TEST_F(TelasConvenio, PagamentoNoBancoComRecibo) {
    sql(QStringLiteral("update c000071 set CNPJ = '11.222.333/0001-81' where CODIGO = '000009'"));
    sql(QStringLiteral("insert into c000041 (CODIGO, CODBANCO, CONTA) values ('000001', '001', '12345-6')"));
    sql(QStringLiteral("update c000001 set RECIBO_TIPONOTA = 1"));
    // the bank dialog finds the account through the program's data module
    auto m = std::make_unique<core::Tfrmmodulo>();
    m->Conexao.abrir(banco.parametros());
    core::definirModulo(std::move(m));
    // Clears the global module on leaving the test, also when an ASSERT returns early. It is
    // declared before the screen, so it is destroyed after it and the screen never outlives the
    // module.
    struct SemModulo {
        ~SemModulo() { core::definirModulo(nullptr); }
    } semModulo;
    QTemporaryDir pasta;
    financeiro::AmbienteConvenio a = ambiente();
    // The printer port is a file in the temporary folder, which lets the test read back the bytes
    // sent to the printer.
    a.portaImpressora = pasta.filePath(QStringLiteral("porta.txt"));
    financeiro::Tfrmconvenio_receber t(a);
    t.show();
    t.locconvenio->setText(QStringLiteral("PREF"));
    t.escolherConvenio();

    // one watcher per window: a timer does not fire again inside its own slot
    bool banco = false, recibo = false;
    QTimer vigiaPgto, vigiaBanco, vigiaRecibo;
    for (QTimer* v : {&vigiaPgto, &vigiaBanco, &vigiaRecibo})
        v->setInterval(5);
    QObject::connect(&vigiaBanco, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<financeiro::TfrmContasreceber_banco*>(QApplication::activeModalWidget())) {
            vigiaBanco.stop();
            banco = true;
            EXPECT_EQ(d->ehistorico->text(), QStringLiteral("Recebto. Convênio: PREFEITURA"));
            // nothing is written while the account is being chosen
            EXPECT_EQ(contar(QStringLiteral("select count(*) from c000050")), 0);
            d->econta->setText(QStringLiteral("12345-6"));
            d->bgravar->click();
        }
    });
    QObject::connect(&vigiaRecibo, &QTimer::timeout, [&] {
        if (auto* r = qobject_cast<financeiro::Tfrmcontasreceber_recibo*>(QApplication::activeModalWidget())) {
            vigiaRecibo.stop();
            recibo = true;
            // the payment is committed before the print screen opens
            EXPECT_EQ(contar(QStringLiteral("select count(*) from c000050 where CAIXA_BANCO = 2")), 2);
            // RECIBO_TIPONOTA = 1, set above, appears here as the model "02 - Bobina".
            EXPECT_EQ(r->combo_modelo->currentText(), QStringLiteral("02 - Bobina"));
            r->imprimir();
        }
    });
    QObject::connect(&vigiaPgto, &QTimer::timeout, [&] {
        if (auto* p = qobject_cast<financeiro::Tfrmconvenio_pgto*>(QApplication::activeModalWidget())) {
            vigiaPgto.stop();
            p->rbanco->setChecked(true);
            dialogos->respostas = {true};  // print the receipt
            // Both watchers must be running before `gravar`, which opens the bank dialog and then
            // the print screen and returns only after them.
            vigiaBanco.start();
            vigiaRecibo.start();
            p->gravar();
        }
    });
    vigiaPgto.start();
    t.fechamento();
    EXPECT_TRUE(banco);
    EXPECT_TRUE(recibo);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049 where SITUACAO = 2")), 2);
    // The bank gets one credit of 200 for the whole payment, not one per instalment. Account
    // 000001 is the code behind the number 12345-6 typed in the dialog.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000042 where CODCONTACORRENTE = '000001' and TIPO = 'C' "
                                    "and cast(VALOR as numeric(18,2)) = 200")),
              1);
    // The movement is still recorded in this table, but with an entry of 0.00, because the money
    // went to the bank.
    EXPECT_EQ(valor(QStringLiteral("select MOVIMENTO || ' ' || cast(ENTRADA as numeric(15, 2)) from c000044")).toString(),
              QStringLiteral("15 0.00"));
    QFile porta(a.portaImpressora);
    ASSERT_TRUE(porta.open(QIODevice::ReadOnly));
    const QByteArray impresso = porta.readAll();
    for (const char* trecho : {"Convenio: PREFEITURA", "CPF....: 11.222.333/0001-81", "000020/01", "000021/01"})
        EXPECT_TRUE(impresso.contains(trecho)) << trecho;
}

}  // namespace
