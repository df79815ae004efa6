/*
 * Drives the export memorandum's list, edit and print screens against a seeded test database. Each
 * test sets up rows, opens the list through the fixture and registers a handler for the modal
 * screen before the click or key that opens it, since that call returns only once the screen is
 * closed. Afterwards the test compares the messages shown, the rows stored and the contents of the
 * grids. The scripted dialogs supply the answers to questions, and a replaced release callback
 * decides whether a supervisor would agree. Two further paths skip the edit screen: the printer
 * text and the Windows page are built straight from a prepared memorandum and checked line by line
 * or through a PDF.
 */
#include "fiscal/ui/memorando.h"
#include "fiscal/ui/memorando_impressao.h"
#include "fiscal/ui/memorando_menu.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "support/janela_modal.h"
#include "memorando_semente.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using fiscal::Memorando;
using fiscal::Tfrmmemorando;
using fiscal::Tfrmmemorando_menu;
using teste::executar;

// The order of the members matters: the connection reference is initialised by a method that
// already reads the test database's parameters, so the database has to be declared above it.
class TelasMemorando : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;
    // Refers to a connection owned by the installed module, not by the fixture, so it is of use
    // only while that module stays installed.
    db::Conexao& c = modulo();
    // A separate connection to the same test database, opened in SetUp. The Windows page test
    // reads the report's working row back through it.
    db::Conexao local{db::Modo::Explicito};
    // The release callback's answer. It starts as refused, so a test that needs a release has to
    // set it to true first.
    bool liberar = false;
    // Collects each release request as operation and level, for example "Exluir NF/4", whether it
    // was granted or refused.
    QStringList pedidos;
    // Filled by gravarUm; it stays blank in tests that never call it, and preparar depends on it.
    Memorando memorando;

    // Opens the module's three connections on the one test database and then installs it. The
    // result is fetched through core::frmmodulo() because the local pointer is empty after the
    // move.
    db::Conexao& modulo() {
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->ConexaoLocal.abrir(banco.parametros());
        core::definirModulo(std::move(m));
        return core::frmmodulo().Conexao;
    }
    void SetUp() override {
        core::adotarFormatosBrasileiros();
        // The callback captures the fixture, which is why TearDown puts an empty one in its place
        // before the fixture is destroyed.
        core::definirAutentica([this](const QString& operacao, int nivel) {
            pedidos << QStringLiteral("%1/%2").arg(operacao).arg(nivel);
            return liberar;
        });
        local.abrir(banco.parametros());
        teste::semear(c);
    }
    void TearDown() override {
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }
    // Returns the dialogs shown since the previous call as "title: text" and empties the record,
    // so each phase of a test sees just its own messages. Code that needs other details of a call
    // has to read them before calling this.
    QStringList mensagens() {
        QStringList r;
        for (const teste::ChamadaDialogo& k : dialogos->chamadas)
            r << k.titulo + QStringLiteral(": ") + k.texto;
        dialogos->chamadas.clear();
        return r;
    }
    QString linhas(const QString& sql) { return teste::linhasConsulta(c, sql); }
    // Opens the list and filters it to December 2026, the month of the seeded invoice 12. The wait
    // for an active window is needed because the focus and key checks depend on it.
    std::unique_ptr<Tfrmmemorando_menu> abrir() {
        auto t = std::make_unique<Tfrmmemorando_menu>();
        t->show();
        QApplication::setActiveWindow(t.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(t.get()));
        t->edata1->setText(QStringLiteral("01/12/2026"));
        t->edata2->setText(QStringLiteral("31/12/2026"));
        t->BfiltrarClick();
        return t;
    }
    // Stores one memorandum with the sender's invoices 30 and 31 and reads it back. The seed must
    // hold both, as the results are dereferenced at once. The rollbacks only end the reads: the
    // memorandum is still there for the list afterwards, so the write is committed by then.
    // Changes a test has made on this connection must be committed before the call, or the first
    // rollback drops them.
    void gravarUm() {
        fiscal::NotaRemetente a = *fiscal::lerNotaRemetente(c, QStringLiteral("30"), QStringLiteral("000001"));
        fiscal::NotaRemetente b = *fiscal::lerNotaRemetente(c, QStringLiteral("31"), QStringLiteral("000001"));
        c.desfazer();
        memorando = *fiscal::lerMemorando(c, fiscal::gravarMemorando(c, teste::novoMemorando(), {a, b}, true));
        c.desfazer();
    }
    fiscal::ImpressaoMemorando preparar() {
        gravarUm();
        fiscal::ImpressaoMemorando r = fiscal::prepararImpressaoMemorando(c, memorando, {20, 25, 22, 23});
        c.desfazer();
        return r;
    }
    // Reads one column from top to bottom. The column must have an item in each row, since
    // QTableWidget returns null for a cell that was never set.
    static QStringList grade(QTableWidget* g, int coluna) {
        QStringList r;
        for (int i = 0; i < g->rowCount(); ++i)
            r << g->item(i, coluna)->text();
        return r;
    }
};

TEST_F(TelasMemorando, IncluiComAsChecagensDosCampos) {
    auto t = abrir();
    EXPECT_EQ(t->windowTitle(), QStringLiteral("MEMORANDO DE EXPORTAÇÃO | Relação"));
    EXPECT_EQ(t->grid->rowCount(), 0);
    // Starts as false and is set inside the handler, so the check after the click also fails when
    // the screen never opened.
    bool gravou = false;
    teste::quandoAbrir<Tfrmmemorando>([&](Tfrmmemorando* e) {
        EXPECT_EQ(e->ememorando->text(), QStringLiteral("000001"));
        EXPECT_EQ(e->esituacao->text(), QStringLiteral("1"));
        EXPECT_EQ(e->focusWidget(), e->enotafiscal_saida);
        // The leave checks are called directly here, without moving the focus. Each wrong value
        // adds one message, and the list compared after the click expects them in this order.
        e->enotafiscal_saida->clear();
        e->sairNotaSaida();
        e->enotafiscal_saida->setText(QStringLiteral("99"));
        e->sairNotaSaida();
        EXPECT_EQ(e->enotafiscal_saida->text(), QString());
        e->enotafiscal_saida->setText(QStringLiteral("12"));
        e->sairNotaSaida();
        // One comparison covers three fields: "12" is padded to "000012", followed by model "55"
        // and the invoice's date.
        EXPECT_EQ(e->enotafiscal_saida->text() + e->emodelo->text() + e->edata_nota->text(),
                  QStringLiteral("00001255") + QStringLiteral("01/12/2026"));
        EXPECT_EQ(grade(e->gprodutos, 2), (QStringList{"CAFE VERDE", "PIMENTA", "PIMENTA", "PIMENTA", "PIMENTA"}));
        e->codfornecedor->setText(QStringLiteral("1"));
        e->sairRemetente();
        EXPECT_EQ(e->efornecedor->text(), QStringLiteral("AGRO REMETENTE LTDA"));
        // No sender's invoice is listed yet, so leaving the field empty gives a warning. The
        // keyboard test does the same with one row listed and expects none.
        e->enotafiscal_entrada->clear();
        e->sairNotaEntrada();
        // another client's invoice and an output invoice of the sender are not found
        for (const char* n : {"32", "33", "30", "31"}) {
            // Two numbers are refused and two accepted, so the grid must end up with just 30 and
            // 31, in the order typed.
            e->enotafiscal_entrada->setText(QString::fromLatin1(n));
            e->sairNotaEntrada();
        }
        EXPECT_EQ(grade(e->gdocumentos, 0), (QStringList{"000030", "000031"}));
        EXPECT_EQ(grade(e->gdocumentos, 3), (QStringList{"10,500", "3,000"}));
        // Code 9 has no carrier and gives a message; code 4 then replaces it, so the save further
        // down works with a valid one.
        e->codtransportador->setText(QStringLiteral("9"));
        e->sairTransportador();
        e->codtransportador->setText(QStringLiteral("4"));
        e->sairTransportador();
        EXPECT_EQ(e->etransportador->text(), QStringLiteral("TRANSPORTES LONGOS"));
        e->cpais_transportador->setCurrentText(QStringLiteral("CHINA"));
        e->cpais->setCurrentText(QStringLiteral("ALEMANHA"));
        e->edespacho->setText(QStringLiteral("DSE-1"));
        e->edespacho_data->setText(QStringLiteral("31/02/2026"));
        EXPECT_FALSE(e->bgravarClick());  // a date that does not exist
        // The refused save leaves the screen open with its contents, so correcting the date is
        // enough for the second attempt.
        e->edespacho_data->setText(QStringLiteral("03/12/2026"));
        gravou = e->bgravarClick();
    });
    t->bincluirClick();
    EXPECT_TRUE(gravou);
    EXPECT_EQ(mensagens(), (QStringList{
                               "Memorando!: Nota Fiscal Não Informada, Verifique!",
                               "Memorando!: Nota Fiscal de Saída Não Encontrada, Verifique!",
                               "Memorando!: Nota Fiscal de Entrada Não Informada, Verifique!",
                               "Memorando!: Nota Fiscal de Entrada Não Encontrada para esse Cliente, Verifique!",
                               "Memorando!: Nota Fiscal de Entrada Não Encontrada para esse Cliente, Verifique!",
                               "Memorando!: Transportador Não Encontrado, Verifique!",
                               "Memorando!: Data inválida em \"Despacho de Exportação\", Verifique!",
                           }));
    // The codes are stored padded to six digits and the date typed as 03/12/2026 comes back as
    // 2026-12-03. The carrier's country is expected as BRASIL, not the CHINA set in the handler.
    EXPECT_EQ(linhas(QStringLiteral("select CODIGO, NOTAFISCAL, CODFORNECEDOR, DESPACHO, DESPACHO_DATA, PAIS_DESTINO, "
                                    "TRANSPORTADOR_PAIS, SITUACAO from c000094")),
              QStringLiteral("000001|000012|000001|DSE-1|2026-12-03|ALEMANHA|BRASIL|1"));
    EXPECT_EQ(linhas(QStringLiteral("select list(NOTAFISCAL) from c000095")), QStringLiteral("000030,000031"));
    // The list has to show the new memorandum without another filter click; the assert also stops
    // the test before details of a missing row are checked.
    ASSERT_EQ(t->grid->rowCount(), 1);
    EXPECT_TRUE(t->informacoes->text().contains(QStringLiteral("TRANSPORTADOR: TRANSPORTES LONGOS")));

    // including again: the invoice already has a memorandum in the list; "No" clears the field
    teste::quandoAbrir<Tfrmmemorando>([&](Tfrmmemorando* e) {
        EXPECT_EQ(e->ememorando->text(), QStringLiteral("000002"));
        // Queued before the field is left, because the question comes up during that call. False
        // is the "No" answer.
        dialogos->respostas = {false};
        e->enotafiscal_saida->setText(QStringLiteral("12"));
        e->sairNotaSaida();
        EXPECT_EQ(e->enotafiscal_saida->text(), QString());
        // Leaves without saving. The number 000002 was only proposed, so the table must still hold
        // one memorandum.
        e->bsair->click();
    });
    t->bincluirClick();
    EXPECT_EQ(mensagens(), QStringList{"Atenção: Já Existe Memorando para essa Nota Fiscal, Continua?"});
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from c000094")), QStringLiteral("1"));
}

// By keyboard alone: Enter leaves a field, its check runs and the focus goes on; F2 saves.
TEST_F(TelasMemorando, TecladoLevaDeCampoEmCampo) {
    auto t = abrir();
    teste::quandoAbrir<Tfrmmemorando>([&](Tfrmmemorando* e) {
        // Key events and focus are checked inside the modal screen, so it must be the active
        // window first. A failed assert here leaves the handler, not the test.
        QApplication::setActiveWindow(e);
        ASSERT_TRUE(QTest::qWaitForWindowActive(e));
        // Each call first checks that the field already has the focus, so the chain of calls
        // proves the path from outgoing invoice to sender to sender's invoice. Enter then triggers
        // the leave check and moves on.
        auto digitar = [&](QWidget* campo, const char* texto) {
            EXPECT_EQ(QApplication::focusWidget(), campo) << texto;
            QTest::keyClicks(campo, QString::fromLatin1(texto));
            QTest::keyClick(campo, Qt::Key_Return);
        };
        digitar(e->enotafiscal_saida, "12");
        EXPECT_EQ(e->emodelo->text(), QStringLiteral("55"));
        digitar(e->codfornecedor, "1");
        EXPECT_EQ(e->efornecedor->text(), QStringLiteral("AGRO REMETENTE LTDA"));
        digitar(e->enotafiscal_entrada, "30");
        EXPECT_EQ(grade(e->gdocumentos, 0), QStringList{"000030"});
        EXPECT_EQ(QApplication::focusWidget(), e->edespacho);
        // back through the sender's invoice field, left empty: no second row, no warning
        QTest::keyClick(e->edespacho, Qt::Key_Backtab);
        QTest::keyClick(e->enotafiscal_entrada, Qt::Key_Return);
        EXPECT_EQ(e->gdocumentos->rowCount(), 1);
        // F2 goes to whichever widget has the focus at that moment, so saving must not depend on a
        // particular field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    });
    t->bincluirClick();
    EXPECT_EQ(mensagens(), QStringList());
    EXPECT_EQ(linhas(QStringLiteral("select NOTAFISCAL, CODFORNECEDOR from c000094")), QStringLiteral("000012|000001"));
    EXPECT_EQ(linhas(QStringLiteral("select list(NOTAFISCAL) from c000095")), QStringLiteral("000030"));
}

TEST_F(TelasMemorando, AlteraSubstituiAsNotasEExcluiComLiberacao) {
    gravarUm();
    auto t = abrir();
    ASSERT_EQ(t->grid->rowCount(), 1);
    teste::quandoAbrir<Tfrmmemorando>([&](Tfrmmemorando* e) {
        // every stored sender's invoice comes back; altering never asks about the invoice's memorandum
        EXPECT_EQ(grade(e->gdocumentos, 0), (QStringList{"000030", "000031"}));
        EXPECT_EQ(e->efornecedor->text(), QStringLiteral("AGRO REMETENTE LTDA"));
        EXPECT_EQ(e->gprodutos->rowCount(), 5);
        // The invoice already belongs to this memorandum. Typing it again while including would
        // raise the question, and the empty message list after the click shows that altering does
        // not.
        e->enotafiscal_saida->setText(QStringLiteral("12"));
        e->sairNotaSaida();
        // The Delete key acts on the current row of the focused grid, so both are set first. Row 0
        // is 000030, which leaves 000031.
        e->gdocumentos->setFocus();
        e->gdocumentos->setCurrentCell(0, 0);
        QTest::keyClick(e->gdocumentos, Qt::Key_Delete);
        EXPECT_EQ(grade(e->gdocumentos, 0), QStringList{"000031"});
        e->cpais->setCurrentText(QStringLiteral("JAPÃO"));
        EXPECT_TRUE(e->bgravarClick());
    });
    t->balterarClick();
    EXPECT_EQ(mensagens(), QStringList());
    // Saving replaces the stored set of sender's invoices: 30 and 31 before, only 31 now.
    EXPECT_EQ(linhas(QStringLiteral("select list(NOTAFISCAL) from c000095 where MEMORANDO = '000001'")),
              QStringLiteral("000031"));
    // A count of 1 shows that the memorandum was altered in place and no second one was added.
    EXPECT_EQ(linhas(QStringLiteral("select count(*), max(PAIS_DESTINO) from c000094")), QStringLiteral("1|JAPÃO"));

    // a memorandum deleted by another workstation meanwhile: the save fails, everything rolled back, the screen open
    teste::quandoAbrir<Tfrmmemorando>([&](Tfrmmemorando* e) {
        // A second connection plays the other workstation. It deletes while the edit screen is
        // already open, so the save meets a row that is gone.
        db::Conexao outra{db::Modo::Explicito};
        outra.abrir(banco.parametros());
        fiscal::excluirMemorando(outra, memorando);
        EXPECT_FALSE(e->bgravarClick());
        EXPECT_TRUE(e->isVisible());
        e->bcancelar->click();
    });
    t->balterarClick();
    EXPECT_EQ(mensagens(), QStringList{"Atenção: Erro no processo de gravação do registro"});
    // The screen still listed 000031 when the save failed, so a zero here shows that the invoice
    // was not left behind without its memorandum.
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from c000095")), QStringLiteral("0"));

    // deleting: the question (No preselected), then the supervisor's release
    gravarUm();
    t->BfiltrarClick();
    ASSERT_EQ(t->grid->rowCount(), 1);
    // The question is answered with "Yes" but the release is still refused, so the memorandum has
    // to survive this first attempt.
    dialogos->respostas = {true};
    t->bexcluirClick();
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from c000094")), QStringLiteral("1"));
    ASSERT_FALSE(dialogos->chamadas.empty());
    // Read before mensagens() below, which empties the record of calls.
    EXPECT_FALSE(dialogos->chamadas[0].padraoSim);
    EXPECT_EQ(mensagens(), QStringList{"Excluir: Confirma a exclusão desta memorando?"});
    liberar = true;
    dialogos->respostas = {true};
    t->bexcluirClick();
    // Both attempts asked for the release; only the second, with the callback now agreeing,
    // deleted anything.
    EXPECT_EQ(pedidos, (QStringList{"Exluir NF/4", "Exluir NF/4"}));
    // One number covers both tables: the sum is 0 only when both are empty. Firebird's
    // rdb$database supplies the single row that the select needs.
    EXPECT_EQ(linhas(QStringLiteral("select (select count(*) from c000094) + (select count(*) from c000095) "
                                    "from rdb$database")),
              QStringLiteral("0"));
    EXPECT_EQ(t->grid->rowCount(), 0);
}

TEST_F(TelasMemorando, FormularioLevaORemetenteComoDestinatario) {
    const fiscal::ImpressaoMemorando r = preparar();
    // The time is passed in, so the text is the same on each run and the clock field can be
    // compared.
    const QByteArray doc = fiscal::documentoMemorandoMsDos(c, r, QTime(14, 5, 9));
    c.desfazer();
    // Splitting at the line feed leaves the carriage return on each line, which is why the
    // expected texts end in \r.
    const QList<QByteArray> l = doc.split('\n');
    ASSERT_GT(l.size(), 60);
    // The literal is split because a hexadecimal escape takes in as many hex digits as follow, so
    // "\x1b3" would be read as one escape.
    EXPECT_EQ(l[0], QByteArray("\x1b" "3\r"));
    // the number after 125 blanks; an exit invoice's mark in column 84
    EXPECT_EQ(l[3], QByteArray(125, ' ') + "\x12\x1bG\x14" "000012" "\x0f\x1bH\x14\r");
    EXPECT_EQ(l[4], QByteArray(83, ' ') + "X\r");
    // the recipient is the memorandum's sender, not the invoice's client
    EXPECT_TRUE(l[26].startsWith("AGRO REMETENTE LTDA" + QByteArray(71, ' ') + " 11.222.333/0001-81")) << l[26].constData();
    EXPECT_TRUE(l[32].startsWith("RUA DO CAFE 10")) << l[32].constData();
    EXPECT_TRUE(l[37].startsWith("VITORIA")) << l[37].constData();
    EXPECT_TRUE(l[37].endsWith("14:05:09  \r")) << l[37].constData();
    // the memorandum's lines are the item rows, two text lines each; zero values print blank
    EXPECT_EQ(l[48], "P00001    CAFE VERDE" + QByteArray(49, ' ') + "  000   SC     10,000      100,0000           1.000,00   18   0\r");
    EXPECT_EQ(l[49], QByteArray("\r"));
    // PIMENTA and 52 blanks fill the same 59 columns as CAFE VERDE and 49. The 8 blanks after them
    // take the place of "  000   ", and the run of 44 covers the empty quantity and amounts.
    EXPECT_EQ(l[50], "P00002    PIMENTA" + QByteArray(52 + 8, ' ') + "KG " + QByteArray(44, ' ') + "   0   0\r");

    // the print choice writes the same text to the settings' target; a target that cannot be opened says so
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("lpt.txt"));
    // The first target can be created. The second lies in a folder that does not exist, so opening
    // it fails and must give the single message expected below.
    for (const QString& alvo : {arquivo, pasta.filePath(QStringLiteral("nao/existe/lpt.txt"))}) {
        // NF_TIPO 1 preselects the MS-DOS model and 0 the Windows one. It is stored before the
        // dialog is built, because the choice is expected to be set right after construction.
        executar(c, QStringLiteral("update c000001 set NF_TIPO = 1, NF_IMPRESSORA = '%1'").arg(alvo));
        c.confirmar();
        fiscal::Tfrmmemorando_impressao d(r);
        EXPECT_EQ(d.combo_modelo->currentText(), QStringLiteral("02 - Fonte MS-DOS"));
        d.bgravarClick();
    }
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray escrito = f.readAll();
    // The dialog is given no fixed time, so its clock field can differ from the text built above.
    // Length and the first two lines do not depend on it.
    EXPECT_EQ(escrito.size(), doc.size());
    EXPECT_TRUE(escrito.startsWith(l[0] + '\n' + l[1] + '\n'));
    const QStringList m = mensagens();
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].startsWith(QStringLiteral("Erro: "))) << m[0].toStdString();

    // "Editar" asks the release for either model; refused, it says so
    fiscal::Tfrmmemorando_impressao d(r);
    // The release callback still refuses, so each model must record one request and show one
    // message.
    for (int modelo : {0, 1}) {
        d.combo_modelo->setCurrentIndex(modelo);
        d.BitBtn1Click();
    }
    EXPECT_EQ(pedidos, (QStringList{"Editar Relatórios/4", "Editar Relatórios/4"}));
    EXPECT_EQ(mensagens(), (QStringList(2, QStringLiteral("Erro!: Acesso não permitido!"))));
}

// "F7 | Imprimir" on the list: the settings' form layout checked before anything is built, then the print choice.
TEST_F(TelasMemorando, ImprimirPelaLista) {
    gravarUm();
    // With 20 items per page a jump of 10 is refused, while the 25 set later is accepted.
    executar(c, QStringLiteral("update c000001 set NF_ITENS_PAGINA = 20, NF_SALTO_PAGINA = 10, NF_TIPO = 0"));
    c.confirmar();
    auto t = abrir();
    ASSERT_EQ(t->grid->rowCount(), 1);
    // No handler is registered for this key press, since the print choice must not open with this
    // layout.
    QTest::keyClick(t->grid, Qt::Key_F7);
    const QStringList m = mensagens();
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].startsWith(QStringLiteral("Erro: Configuração da nota fiscal inválida"))) << m[0].toStdString();
    executar(c, QStringLiteral("update c000001 set NF_SALTO_PAGINA = 25"));
    c.confirmar();
    // Stays empty if the dialog never opens, so the comparison after the key press also proves
    // that it did.
    QString modelo;
    teste::quandoAbrir<fiscal::Tfrmmemorando_impressao>([&](fiscal::Tfrmmemorando_impressao* d) {
        modelo = d->combo_modelo->currentText();
        d->reject();
    });
    QTest::keyClick(t->grid, Qt::Key_F7);
    EXPECT_EQ(modelo, QStringLiteral("01 - Fonte Windows"));
    EXPECT_EQ(mensagens(), QStringList());
}

// The whole form, byte for byte: the invoice's fields, the sender as recipient, the memorandum's lines (a
// description cut to 59, zero values blank, the page carry) and an instalment of zero printed blank.
TEST_F(TelasMemorando, FormularioIgualAoArquivoDeReferencia) {
    // The new description has 67 characters. Cut to 59 it ends with the blank after SELECIONADA,
    // so "CLASSE A" must not appear on the form.
    executar(c, QStringLiteral("update c000025 set PRODUTO = 'PIMENTA DO REINO PRETA EM GRAO TIPO EXPORTACAO "
                               "SELECIONADA CLASSE A' where CODIGO = 'P00002'"));
    // The first instalment carries the whole 1291.5 and the second is 0, which gives the form one
    // printed and one blank value.
    executar(c, QStringLiteral("update c000061 set CFOP = '7101', VALOR_PRODUTOS = 1291.5, TOTAL_NOTA = 1291.5, "
                               "FATURAMENTO_NUMERO1 = '000012/01', FATURAMENTO_VALOR1 = 1291.5, "
                               "FATURAMENTO_DATA1 = date '2027-01-04', FATURAMENTO_NUMERO2 = '000012/02', "
                               "FATURAMENTO_VALOR2 = 0, CODTRANSPORTADOR = '000004', FRETE_CONTA = 1, "
                               "VOL_QTDE = 12, VOL_ESPECIE = 'SACOS', PESO_BRUTO = 720.5, INF1 = 'EXPORTACAO DIRETA' "
                               "where CODIGO = 'N12'"));
    executar(c, QStringLiteral("insert into c000030 (CFOP, NATUREZA) values ('7101', 'VENDA DE PRODUCAO')"));
    c.confirmar();
    gravarUm();
    // Much smaller layout numbers than in preparar, so that the lines run over a page and the
    // carry is printed.
    const fiscal::ImpressaoMemorando r = fiscal::prepararImpressaoMemorando(c, memorando, {4, 6, 5, 6});
    const QByteArray doc = fiscal::documentoMemorandoMsDos(c, r, QTime(14, 5, 9));
    c.desfazer();
    // The reference is found through the environment variable naming the source tree; without it
    // the path is wrong and the assert below stops the test.
    QFile f(qEnvironmentVariable("OMBRISA_FONTES") + QStringLiteral("/tests/fiscal/dados/memorando_formulario.prn"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> esperado = f.readAll().split('\n'), obtido = doc.split('\n');
    // Runs to the longer of the two texts. QList::value gives an empty line past the end, so
    // surplus or lacking text is reported by line without reading out of range.
    for (qsizetype i = 0; i < std::max(esperado.size(), obtido.size()); ++i)
        EXPECT_EQ(obtido.value(i), esperado.value(i)) << "line " << i + 1;
}

TEST_F(TelasMemorando, PaginaWindowsLevaOMemorandoEOsSubtotais) {
    executar(c, QStringLiteral("update c999999 set NOME = 'EXPORTADORA MODELO'"));
    c.confirmar();
    // The application directory is shared by the whole process, so it is kept here and put back at
    // the end. The checks use EXPECT, which carries on after a failure; an ASSERT would return
    // before the restore.
    const QString diretorio = platform::sDiretorioAplicacao();
    platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
    fiscal::ImpressaoMemorando r = preparar();
    const platform::Documento doc = fiscal::montarMemorandoWindows(c, local, r);
    c.desfazer();
    // the exit invoice's mark, and the row written for the report
    EXPECT_EQ(teste::linhasConsulta(local, QStringLiteral("select LINHA5, LINHA8, LINHA9, LINHA10, VALOR1 from L000003")),
              QStringLiteral("SUB-TOTAL DO CFOP 5102 = R$ 1.234,50|5102/6102|X||1234.5"));
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("memorando.pdf"));
    platform::gravarPdf(doc, arquivo);
    QProcess p;
    // Needs the pdftotext program on the path; "-" sends the text to standard output. Collapsing
    // the white space afterwards makes the search independent of how the page breaks its lines.
    p.start(QStringLiteral("pdftotext"), {arquivo, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString texto = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    for (const char* t : {"EXPORTADORA MODELO", "MEMORANDO DE EXPORTAÇÃO", "Nº 000001", "AGRO REMETENTE LTDA",
                          "DSE-77", "ESPIRITO SANTO", "ALEMANHA", "TRANSPORTES LONGOS", "CAFE VERDE", "1.000,00",
                          "117,2500", "SUB-TOTAL DO CFOP 5102 = R$ 1.234,50", "SUB-TOTAL DO CFOP 6102 = R$ 50,00",
                          "CFOP 5102/6102"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();

    // without its template the preview is empty
    QTemporaryDir vazio;
    // An empty folder as application directory means that the report's template cannot be found.
    platform::definirDiretorioAplicacao(vazio.path());
    const platform::Documento semModelo = fiscal::montarMemorandoWindows(c, local, r);
    c.desfazer();
    for (const auto& pagina : semModelo.paginas)
        EXPECT_TRUE(pagina.empty());
    platform::definirDiretorioAplicacao(diretorio);
}


}  // namespace
