/*
 * Drives the receivables screens with real clicks and keys against a test database, then checks
 * what reached the tables, the message log and the written files. SetUp seeds one overdue and one
 * future instalment for a single client, and ambiente() hands the screen its connections, release
 * callback and printer port. Dialogs are modal, so a handler is queued on a zero timer before the
 * call that opens one. Messages pile up in dialogos until textos() drains them, and built
 * documents are collected in mostrados.
 */
#include "base_receber.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "boleto/impressao_fr.h"
#include "financeiro/ui/contasreceber.h"
#include "financeiro/ui/contasreceber_duplicata.h"
#include "financeiro/ui/contasreceber_impressao.h"
#include "financeiro/ui/contasreceber_cedente.h"
#include "financeiro/ui/contasreceber_tipoboleto.h"
#include "financeiro/ui/lista_receber2.h"
#include "platform/caminhos.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The manager's slips, duplicates, statement and reports, driven as a user would.
class TelaBoletosReceber : public teste::BaseReceber {
protected:
    // Records every message and question, and answers from queues that a test fills beforehand.
    teste::RoteiroInstalado dialogos;
    QStringList liberacoes;
    // The answer autentica gives to every release request; a test sets it to false to play a
    // refusal.
    bool liberar = true;
    QTemporaryDir pasta, programa;
    db::Conexao local{db::Modo::Explicito};
    std::vector<platform::Documento> mostrados;

    void SetUp() override {
        // The expected texts use comma decimals and day/month dates, so the process formats are
        // set before any screen is built.
        core::ajustarFormatosProcesso(core::formatosProcesso());
        BaseReceber::SetUp();
        // ambiente() passes the address of this connection, so it has to be open before a screen
        // is made and must outlive it.
        local.abrir(banco.parametros());
        // the manager writes ini/ConfigCob.ini in the program folder: a scratch one with the shipped templates
        platform::definirDiretorioAplicacao(programa.path());
        // OMBRISA_FONTES must name the source tree that holds rel; without it the link leads
        // nowhere useful and the report templates are not found.
        QFile::link(qEnvironmentVariable("OMBRISA_FONTES") + QStringLiteral("/rel"), programa.filePath(QStringLiteral("rel")));
        const QDate h = QDate::currentDate();
        // Due dates are relative to the current day, so the first instalment is 30 days late and
        // the second still to come whenever the test runs.
        parcela(QStringLiteral("000123/01"), QStringLiteral("000002"), h.addDays(-30), 100);
        parcela(QStringLiteral("000123/02"), QStringLiteral("000002"), h.addDays(5), 50);
    }
    financeiro::AmbienteReceber ambiente() {
        // The last member is the printer port. Here it is a scratch file, so a test can read back
        // the bytes sent to it.
        financeiro::AmbienteReceber a{conexoes(), {QStringLiteral("000001"), 0}, QStringLiteral("001"), 0, 4, {}, {}, {},
                                      &local, {}, pasta.filePath(QStringLiteral("porta.txt"))};
        // Each request is logged as operation/level, such as Duplicata/3, before it is answered,
        // so refused requests are logged too.
        a.autentica = [this](const QString& op, int nivel) {
            liberacoes << op + QLatin1Char('/') + QString::number(nivel);
            return liberar;
        };
        a.direito = [](const QString&) { return QStringLiteral("SIM"); };
        return a;
    }
    // Two rounds of events let work queued by showing the screen run, along with whatever that
    // work queues in turn. Only then is the client chosen, by the short code 2, which leaves both
    // seeded instalments listed.
    void abrir(financeiro::Tfrmcontasreceber& t) {
        t.mostrarRelatorio = [this](const platform::Documento& d) { mostrados.push_back(d); };
        t.resize(1366, 700);
        t.show();
        QApplication::processEvents();
        QApplication::processEvents();
        t.ecliente->setText(QStringLiteral("2"));
        t.escolherCliente();
    }
    // Returns the messages since the last call and empties the log, so each check sees only its
    // own step. Anything else needed from a call, such as its title, must be read first.
    QStringList textos() {
        QStringList r;
        for (const auto& c : dialogos->chamadas)
            r << c.texto;
        dialogos->chamadas.clear();
        return r;
    }
    // Runs `f` on the modal dialog the next exec() opens.
    template <class T>
    void noModal(std::function<void(T&)> f) {
        // A zero timer fires only when an event loop runs, and here that is the loop inside
        // exec(). Queue it right before the call that opens the dialog; a processEvents() in
        // between would fire it too early.
        QTimer::singleShot(0, [f] {
            auto* t = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!t) {
                ADD_FAILURE() << "no modal dialog";
                // A dialog of another type is closed all the same, since exec() would otherwise
                // never return and the test would hang.
                if (auto* w = QApplication::activeModalWidget())
                    w->close();
                return;
            }
            f(*t);
            // If the handler left the dialog open, rejecting it lets the blocked caller go on.
            if (t->isVisible())
                t->reject();
        });
    }
    // Queues the answer to the slip type chooser. opcao runs from 1 to 4 in the order of the
    // array, so 3 picks r[2], the duplicate. It must be called before the action that opens the
    // chooser.
    void escolher(int opcao) {
        noModal<financeiro::Tfrmcontasreceber_tipoboleto>([opcao](financeiro::Tfrmcontasreceber_tipoboleto& c) {
            QRadioButton* r[] = {c.rindividual, c.rrenegociar, c.rduplicata, c.rduplicata_renegociar};
            r[opcao - 1]->setChecked(true);
            c.ok();
        });
    }
};

// Confirming turns the checked button into a number from 1 to 4, and cancelling leaves 0, so
// callers can tell a cancel from a choice. A fresh chooser starts on the individual slip.
TEST_F(TelaBoletosReceber, EscolhaDoTipo) {
    for (int opcao = 1; opcao <= 4; ++opcao) {
        financeiro::Tfrmcontasreceber_tipoboleto c;
        QRadioButton* r[] = {c.rindividual, c.rrenegociar, c.rduplicata, c.rduplicata_renegociar};
        r[opcao - 1]->setChecked(true);
        c.ok();
        EXPECT_EQ(c.escolha, opcao);
    }
    financeiro::Tfrmcontasreceber_tipoboleto c;
    c.show();
    QApplication::processEvents();
    c.grab().save(QStringLiteral("contasreceber_tipoboleto.png"));
    EXPECT_TRUE(c.rindividual->isChecked());
    c.bcancelar->click();
    EXPECT_EQ(c.escolha, 0);
}

// F12: the current row is ticked when none is; the sheets of the ticked
// instalments; the individual slips open the issuer dialog; the duplicate
// renegotiation asks its release, posts the plan and shows its sheets.
TEST_F(TelaBoletosReceber, GerarBoletosEDuplicatas) {
    financeiro::Tfrmcontasreceber t(ambiente());
    abrir(t);
    escolher(3);
    // The key press returns only after the chooser has been answered by the handler queued above
    // and the sheets have been handed to mostrarRelatorio.
    QTest::keyClick(&t, Qt::Key_F12);
    EXPECT_EQ(t.linhas()[0].FILTRO, 1);
    // Asserted rather than expected, because the next line indexes the vector.
    ASSERT_EQ(mostrados.size(), 1u);
    EXPECT_FALSE(mostrados[0].paginas.empty());

    escolher(1);
    bool cedente = false;
    QTimer::singleShot(0, [&cedente] {
        // Two dialogs open in a row. The outer timer fires while the chooser is up, and the inner
        // one it queues fires in the loop of the issuer dialog that follows.
        QTimer::singleShot(0, [&cedente] {
            auto* d = qobject_cast<financeiro::Tfrmcontasreceber_cedente*>(QApplication::activeModalWidget());
            cedente = d != nullptr;
            if (d)
                d->reject();
        });
    });
    t.gerarBoletos();
    EXPECT_TRUE(cedente);
    textos();  // the issuer list reads the data module's connection, which this fixture has not

    // With the release refused, the duplicate screen never opens: one message appears and
    // mostrados stays at one document, which the later count of two confirms.
    liberar = false;
    escolher(4);
    t.gerarBoletos();
    EXPECT_EQ(textos(), QStringList{"Acesso não permitido!"});
    EXPECT_EQ(liberacoes.last(), QStringLiteral("Duplicata/3"));

    liberar = true;
    escolher(4);
    QString codigo;
    QTimer::singleShot(0, [&codigo] {
        // opened after the chooser closes
        QTimer::singleShot(0, [&codigo] {
            auto* d = qobject_cast<financeiro::Tfrmcontasreceber_duplicata*>(QApplication::activeModalWidget());
            if (!d) {
                ADD_FAILURE() << "no duplicate screen";
                return;
            }
            // Only the first row is ticked, by the earlier F12. Its 100,00 is 30 days late: 30 ×
            // 0,33 % gives 9,90 of interest, and the other 2,00 is the fine.
            EXPECT_EQ(d->rliquido->text(), QStringLiteral("111,90"));
            // Two instalments starting on 1 March 2026; gerar() lays out the plan and the button
            // then saves it.
            d->rprestacao->setText(QStringLiteral("2"));
            d->DateEdit1->setText(QStringLiteral("01/03/2026"));
            d->gerar();
            d->resize(1000, 600);
            QApplication::processEvents();
            d->grab().save(QStringLiteral("contasreceber_duplicata.png"));
            d->bgravar->click();
            // Copied out here because the dialog is reachable only while it is modal.
            codigo = d->codigoNovo;
        });
    });
    t.gerarBoletos();
    EXPECT_FALSE(codigo.isEmpty());
    // One document comes from the first F12 and one from this renegotiation.
    ASSERT_EQ(mostrados.size(), 2u);
    EXPECT_FALSE(mostrados[1].paginas.empty());
    platform::gravarPdf(mostrados[1], QStringLiteral("contasreceber_duplicatas.pdf"));
    // The new plan's two instalments replace the old one, which must be gone from the table;
    // otherwise the client would owe the same debt twice.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049 where CODVENDA = '%1'").arg(codigo)), 2);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049 where CODIGO = '000123/01'")), 0);
}

// The plan is committed before the sheets: a sheet that cannot be laid out is
// told and the new plan stays.
TEST_F(TelaBoletosReceber, FalhaNasFolhasMantemOPlano) {
    // An empty program folder has no rel templates, so laying out the sheets must fail. The folder
    // is process-wide, and SetUp points it elsewhere again for the next test.
    QTemporaryDir semModelos;
    platform::definirDiretorioAplicacao(semModelos.path());
    financeiro::Renegociacao r;
    r.terminal = QStringLiteral("001");
    r.codcliente = QStringLiteral("000002");
    // The dialog is fed directly with the instalment not yet due, so the amount is a plain 50,00
    // without interest.
    r.marcadas = {linha(QStringLiteral("000123/02"))};
    financeiro::Tfrmcontasreceber_duplicata d(conexoes(), local, r, {teste::reais(50), {}, teste::reais(50), {}, {}});
    d.mostrar = [this](const platform::Documento& doc) { mostrados.push_back(doc); };
    d.DateEdit1->setText(QStringLiteral("01/03/2026"));
    d.gerar();
    d.bgravar->click();
    EXPECT_EQ(textos(), QStringList{"Arquivo de relatório não encontrado: rel\\f000150.fr3"});
    EXPECT_TRUE(mostrados.empty());
    ASSERT_FALSE(d.codigoNovo.isEmpty());
    // The number of instalments was not touched, so the default plan has a single one.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049 where CODVENDA = '%1'").arg(d.codigoNovo)), 1);
    // The dialog still reports success, since the plan was saved even though its sheets were not
    // shown.
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

// F8: the roll statement of the ticked rows to the printer port; the A4 models print nothing.
TEST_F(TelaBoletosReceber, ExtratoNaBobina) {
    financeiro::Tfrmcontasreceber t(ambiente());
    abrir(t);
    const QString porta = pasta.filePath(QStringLiteral("porta.txt"));
    // Index 1 is one of the A4 models. The port file must not even be created, and no question is
    // asked.
    noModal<financeiro::Tfrmcontasreceber_impressao>([](financeiro::Tfrmcontasreceber_impressao& d) {
        d.cmodelo->setCurrentIndex(1);
        d.bimprimir->click();
    });
    QTest::keyClick(&t, Qt::Key_F8);
    EXPECT_FALSE(QFile::exists(porta));
    EXPECT_TRUE(textos().isEmpty());

    // The model is left at its default this time, which is the roll.
    noModal<financeiro::Tfrmcontasreceber_impressao>([](financeiro::Tfrmcontasreceber_impressao& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Avisode Impressão"));
        d.bimprimir->click();
    });
    // Answers no to the question whether only the ticked rows are printed. It must be in the queue
    // before extrato() asks.
    dialogos->respostas.push_back(false);  // every row
    t.extrato();
    EXPECT_EQ(textos(), QStringList{"Deseja imprimir apenas as contas marcadas?"});
    QFile f(porta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    EXPECT_TRUE(b.contains("Cliente...: 000002 MARIA SOUZA"));
    // 111,90 for the late instalment with its charges plus 50,00 for the other.
    EXPECT_TRUE(b.contains("TOTAL DO CLIENTE...................:      161,90")) << b.toStdString();
}

// The slip-engine route: a cancelled issuer choice and an issuer of another
// route stop before anything is built.
TEST_F(TelaBoletosReceber, RotaDoMotorDeBoletos) {
    // TIPO 2 is not a type the slip engine takes; the next test uses 3, which goes through.
    sql(QStringLiteral("insert into c000064 (CODIGO, DESCRICAO, TIPO) values ('000001', 'PRE-IMPRESSO', '2')"));
    financeiro::Tfrmcontasreceber t(ambiente());
    abrir(t);
    // Replaces the issuer dialog; an empty optional means that the user cancelled.
    t.escolherCedente = [] { return std::optional<QString>(); };
    t.boletosEngine(financeiro::ModoBoleto::RemessaLista);
    EXPECT_EQ(textos(), QStringList{"Processo cancelado!"});
    t.escolherCedente = [] { return std::optional<QString>(QStringLiteral("000001")); };
    t.boletosEngine(financeiro::ModoBoleto::BoletoLista);
    // The title is checked before textos() is called, because that call empties the log.
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].titulo, QStringLiteral("Atenção!"));
    EXPECT_EQ(textos(), QStringList{"O layout para emissão de boletos bancários esta incorreto.\r\n\r\nEntre em contato "
                                    "com Suporte Técnico!"});
    // Neither attempt may stamp a number on an instalment, as a refused run must not use one up.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000049 where NOSSONUMERO is not null")), 0);
}

// A Bradesco issuer of the engine route: the slip is shown, the question, the
// remittance file and its message.
TEST_F(TelaBoletosReceber, BoletoERemessaPeloMotor) {
    sql(QStringLiteral("update c000007 set CPF = '123.456.789-09', ENDERECO = 'RUA B', NUMERO = '5', CIDADE = 'MACEIO', "
                       "UF = 'AL', CEP = '57000000' where CODIGO = '000002'"));
    sql(QStringLiteral("insert into c000041 (CODIGO, CODBANCO, AGENCIA, AGENCIADIG, CONTA, CONTADIG, TITULAR) "
                       "values ('000002', '237', '1234', '5', '12345', '6', 'OMBRISA')"));
    // The next our number starts at 77 and the remittance sequence at 1; the file names and the
    // counters checked below follow from these two values.
    sql(QStringLiteral("insert into c000064 (CODIGO, DESCRICAO, CODCONTA, CODIGO_CEDENTE, CNPJ, VARIACAO_MODALIDADE, "
                       "NOSSONUMERO_PROXIMO, TIPO, REMESSA_UTILIZA, REMESSA_LAYOUT, REMESSA_SEQUENCIA) values ('000001', "
                       "'OMBRISA', '12345', '4567890', '12345678000195', '9', '77', '3', 1, 'FEBRABAN240', 1)"));
    std::vector<QString> telas;
    // Catches the slips that would go to the screen and keeps their names. The hook is global and
    // refers to the local vector, so it is removed again right after the call.
    boleto::definirSaidaTela([&telas](const platform::Documento&, const boleto::SaidaTela& s) { telas.push_back(s.arquivo); });
    financeiro::Tfrmcontasreceber t(ambiente());
    abrir(t);
    t.escolherCedente = [] { return std::optional<QString>(QStringLiteral("000001")); };
    // Says yes to the question about making the remittance now.
    dialogos->respostas.push_back(true);
    t.boletosEngine(financeiro::ModoBoleto::BoletoAtual);
    boleto::definirSaidaTela({});
    ASSERT_EQ(telas.size(), 1u);
    EXPECT_TRUE(telas[0].endsWith(QStringLiteral("Boleto de Fatura MARIA SOUZA Doc.000123"))) << telas[0].toStdString();
    EXPECT_EQ(textos(), (QStringList{"O Boleto foi gerado com Sucesso!\r\n\r\nDeseja remessa deste agora?",
                                     "Remessa gerada com sucesso!"}));
    // The name is E, the day in two digits, the sequence in four and .REM: on the 5th with
    // sequence 1 it is E050001.REM.
    EXPECT_TRUE(QFile::exists(programa.filePath(QStringLiteral("E%1").arg(QDate::currentDate().day(), 2, 10, QLatin1Char('0')) +
                                                QStringLiteral("0001.REM"))));
    // The issuer code and our number 77 padded to eleven digits make up the name.
    EXPECT_TRUE(QFile::exists(programa.filePath(QStringLiteral("pdf/000001_00000000077.pdf"))));
    // Both counters moved on by one, 1 to 2 and 77 to 78, so the next slip and the next remittance
    // cannot reuse these.
    EXPECT_EQ(contar(QStringLiteral("select REMESSA_SEQUENCIA from c000064")), 2);
    EXPECT_EQ(valor(QStringLiteral("select NOSSONUMERO_PROXIMO from c000064")).toString(), QStringLiteral("78"));
}

TEST_F(TelaBoletosReceber, RelatoriosDoContasAReceber) {
    // The report screen is given no connections of its own, so the data module is set up with its
    // four connections open before the screen is built.
    auto m = std::make_unique<core::Tfrmmodulo>();
    m->Conexao.abrir(banco.parametros());
    m->econexao2.abrir(banco.parametros());
    m->conn.abrir(banco.parametros());
    m->ConexaoLocal.abrir(banco.parametros());
    core::definirModulo(std::move(m));
    {
        // The inner block destroys the screen before the module is taken away at the end.
        financeiro::Tfrmlista_receber2 r;
        std::vector<platform::Documento> vistos;
        r.mostrar = [&vistos](const platform::Documento& d) { vistos.push_back(d); };
        EXPECT_EQ(r.cbrelatorio->count(), 7);
        EXPECT_EQ(r.cbforma->itemText(0), QStringLiteral("TODAS"));
        // The screen must be shown first: isVisible() is false for every child of a hidden window,
        // and the seller check below would fail.
        r.show();
        QApplication::processEvents();
        r.grab().save(QStringLiteral("lista_receber2.png"));
        // The period runs from 60 days back to 60 days ahead, which covers both seeded due dates.
        r.edatai->setDate(QDate::currentDate().addDays(-60));
        r.edataf->setDate(QDate::currentDate().addDays(60));
        for (int i = 0; i < 7; ++i) {
            r.cbrelatorio->setCurrentIndex(i);
            // The seller filter is hidden for the second report only.
            EXPECT_EQ(r.cbvendedor->isVisible(), i != 1) << i;
            r.bvisualizar->click();
        }
        // Seven clicks gave seven documents and, as checked below, no message, so each report
        // found something to print.
        ASSERT_EQ(vistos.size(), 7u);
        platform::gravarPdf(vistos[2], QStringLiteral("lista_receber2_cliente.pdf"));
        EXPECT_TRUE(textos().isEmpty());
    }
    core::definirModulo(nullptr);
}

}  // namespace
