/*
 * Drives the company sheet Tfrmempresa and the two store windows as a user would, against database
 * files copied into a temporary folder. The fixture lays out that folder, writes com.ini and
 * creates the global data module; most of the state a test touches is then reached through
 * core::frmmodulo(). A test stores the user's right before it builds the window, then works the
 * window's widgets directly. Message boxes do not block: they are recorded in dialogos->chamadas,
 * where the tests read their titles and texts. What a save did is checked in the database as well
 * as on the screen.
 */
#include "core/cadastro.h"
#include "core/formatos.h"
#include "core/lojas.h"
#include "core/modulo.h"
#include "app/frmempresa.h"
#include "core/ui/localizar.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QAction>
#include <gtest/gtest.h>

namespace {

// Holds what must outlive the windows of a test: the folder, the source database and the scripted
// dialogs. The data module is global and not a member, so SetUp and TearDown pair its creation and
// removal by hand.
class EmpresaTela : public ::testing::Test {
protected:
    // Plays two parts: the program's own folder, with ini below it, and the C: drive, whose root
    // is its C subfolder.
    QTemporaryDir pasta;
    teste::BancoTeste banco;
    // Records each dialog in chamadas. The list grows through the whole test, so a test either
    // clears it before a step or looks at back().
    teste::RoteiroInstalado dialogos;

    // Order matters here. The tests use the module's connection without opening it themselves, so
    // the path mapping, the database files and com.ini are all in place before criarModulo() runs.
    void SetUp() override {
        platform::definirDiretorioAplicacao(pasta.path());
        platform::definirRaizC(pasta.filePath(QStringLiteral("C")));
        // Must mirror the paths written to com.ini below: with the C root set above,
        // C:\Ombrisa\Server\BD\BASE.fdb stands for C/Ombrisa/Server/BD/BASE.fdb inside the
        // temporary folder.
        const QString bd = pasta.filePath(QStringLiteral("C/Ombrisa/Server/BD"));
        QDir().mkpath(bd);
        QDir(pasta.path()).mkpath(QStringLiteral("ini"));
        // The three files start as identical copies of the test database. QFile::copy does not
        // overwrite, so it relies on the folder being new for each test.
        for (const char* nome : {"BASE.fdb", "BASEREF.fdb", "RELATORIO.fdb"})
            ASSERT_TRUE(QFile::copy(banco.arquivo(), bd + QLatin1Char('/') + QString::fromLatin1(nome)));
        QFile com(pasta.filePath(QStringLiteral("ini/com.ini")));
        ASSERT_TRUE(com.open(QIODevice::WriteOnly));
        // Each line is a key, a blank and a Windows path, ended by CR LF. The close() that follows
        // puts the text on disk before the module is created.
        com.write("999-001 C:\\Ombrisa\\Server\\BD\\BASE.fdb\r\nloc-001 C:\\Ombrisa\\Server\\BD\\RELATORIO.fdb\r\n");
        com.close();
        core::definirModulo(core::criarModulo());
        // The same user code that direito() writes into the rights table; the two must be changed
        // together, or the granted right belongs to nobody in the test.
        core::frmmodulo().cod_usuario = QStringLiteral("000007");
    }
    // Runs before the fixture's members are destroyed, so the module is gone while the folder and
    // its database files still exist.
    void TearDown() override { core::definirModulo(nullptr); }

    // Gives the test's user one access word, such as SIM or LIMITADO, for the company function. It
    // inserts and does not update, so it is meant to be called once per test, before the window is
    // built.
    void direito(const QString& acesso) {
        db::Consulta(core::frmmodulo().Conexao, QStringLiteral("insert into c000067 (CODUSUARIO, FUNCAO, ACESSO) "
                                                              "values ('000007', '01.01 - EMPRESA', :A)"))
            .param(QStringLiteral("A"), acesso)
            .executar();
        // Without the commit the right would be visible to the main connection alone.
        core::frmmodulo().Conexao.confirmar();
    }
};

// A LIMITADO right opens the sheet for reading: the store is shown, but the button panel is hidden
// and F2, which starts an inclusion for a full right, has no effect.
TEST_F(EmpresaTela, LimitadoVeAsLojasSemBotoes) {
    direito(QStringLiteral("LIMITADO"));
    core::Tfrmempresa w(core::frmmodulo(), false, {});
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("EMPRESAS/EMITENTES | Ficha de Cadastro"));
    EXPECT_TRUE(w.limitado);
    EXPECT_TRUE(w.pbotoes->isHidden());
    EXPECT_EQ(w.edit(QStringLiteral("FILIAL"))->text(), QStringLiteral("EMPRESA"));
    QTest::keyClick(&w, Qt::Key_F2);  // no shortcut acts either
    EXPECT_FALSE(w.pbotoes->isVisible());
    // The store count comes from the database, so it also catches a row written without a visible
    // change on the screen.
    EXPECT_EQ(core::codigosLojas(core::frmmodulo().Conexao).size(), 1);
}

// Browsing, the pop-up menu offers the navigation commands with their keys;
// editing, only "Gravar" and "Cancelar". Its entries act like the buttons.
TEST_F(EmpresaTela, MenuDeContextoSegueOEstadoDaTela) {
    direito(QStringLiteral("SIM"));
    core::Tfrmempresa w(core::frmmodulo(), false, {});
    w.show();
    EXPECT_EQ(w.contextMenuPolicy(), Qt::ActionsContextMenu);
    // Reads the window's actions afresh on each call, because the list itself is replaced when the
    // sheet changes between browsing and editing.
    auto textos = [&] {
        QStringList r;
        for (QAction* a : w.actions())
            r << a->text();
        return r;
    };
    EXPECT_EQ(textos(), (QStringList{"Incluir\tF2", "Alterar\tF3", "Excluir\tDel", "Localizar\tF6", "Fechar\tEsc"}));
    // Entries are picked by position, and a position changes its meaning with the state: index 1
    // is the second of five commands now and the second of two after this trigger.
    w.actions().at(1)->trigger();  // "Alterar"
    EXPECT_EQ(textos(), (QStringList{"Gravar\tF2", "Cancelar\tEsc"}));
    w.actions().at(1)->trigger();  // "Cancelar"
    EXPECT_EQ(textos().size(), 5);
    w.actions().at(4)->trigger();  // "Fechar"
    EXPECT_FALSE(w.isVisible());
}

// Walks one inclusion from the first click to the stored row: refusal without a name, the rules
// that run on leaving a field, the fields tied to the tax regime, and then the save.
TEST_F(EmpresaTela, IncluirComRegrasDosCamposEGravarNoEmitente) {
    direito(QStringLiteral("SIM"));
    core::Tfrmempresa w(core::frmmodulo(), false, {});
    w.show();
    ASSERT_FALSE(w.pbotoes->isHidden());
    w.bincluir->click();
    // The copied database holds store 000001, so the next code proposed is 000002, padded to six
    // digits.
    EXPECT_EQ(w.edit(QStringLiteral("CODIGO"))->text(), QStringLiteral("000002"));
    EXPECT_FALSE(w.bincluir->isVisible());
    EXPECT_TRUE(w.bgravar->isVisible());

    w.bgravar->click();  // no name yet
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].titulo, QStringLiteral("Aviso"));
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Favor informar um nome válido para esta empresa!"));
    // The save button still showing means the refusal left the sheet in editing, so the test can
    // go on filling in the same record.
    EXPECT_TRUE(w.bgravar->isVisible());

    w.edit(QStringLiteral("FILIAL"))->setText(QStringLiteral("DEPOSITO CENTRAL"));
    QLineEdit* cep = w.edit(QStringLiteral("CEP"));
    cep->setText(QStringLiteral("12345678"));
    // The focus-out event is sent straight to the field, so its rule runs even when the test
    // window never gets the real keyboard focus. Eight digits come back with the hyphen: 12345678
    // becomes 12345-678.
    QFocusEvent saidaCep(QEvent::FocusOut);
    QApplication::sendEvent(cep, &saidaCep);
    EXPECT_EQ(cep->text(), QStringLiteral("12345-678"));
    QLineEdit* numero = w.edit(QStringLiteral("NUMERO"));
    // Leaving this field pads the number with zeros to five places: 7 becomes 00007.
    numero->setText(QStringLiteral("7"));
    QFocusEvent saida(QEvent::FocusOut);
    QApplication::sendEvent(numero, &saida);
    EXPECT_EQ(numero->text(), QStringLiteral("00007"));
    QLineEdit* cnpj = w.edit(QStringLiteral("CONTADOR_CNPJ"));
    // The check digits that belong to 112223330001 are 81. Ending in 82 the number is refused;
    // ending in 81 it is accepted and given its punctuation.
    cnpj->setText(QStringLiteral("11222333000182"));
    // One event object can serve several sends, because sendEvent delivers it at once and does not
    // take ownership.
    QApplication::sendEvent(cnpj, &saida);
    EXPECT_EQ(dialogos->chamadas.back().texto, QStringLiteral("CNPJ Inválido!"));
    cnpj->setText(QStringLiteral("11222333000181"));
    QApplication::sendEvent(cnpj, &saida);
    EXPECT_EQ(cnpj->text(), QStringLiteral("11.222.333/0001-81"));

    // Choosing an entry here drives two other controls: index 1 ticks the OPTANTE_SIMPLES box and
    // leaves the credit box usable, while index 3 unticks the first and disables the second.
    w.combo(QStringLiteral("CRT"))->setCurrentIndex(1);
    EXPECT_TRUE(w.caixa(QStringLiteral("OPTANTE_SIMPLES"))->isChecked());
    EXPECT_TRUE(w.caixa(QStringLiteral("PERMITE_CREDITO"))->isEnabled());
    // This last choice is the one that gets saved, which is why the row is expected to hold CRT 3
    // and OPTANTE_SIMPLES N further down.
    w.combo(QStringLiteral("CRT"))->setCurrentIndex(3);
    EXPECT_FALSE(w.caixa(QStringLiteral("OPTANTE_SIMPLES"))->isChecked());
    EXPECT_FALSE(w.caixa(QStringLiteral("PERMITE_CREDITO"))->isEnabled());

    w.bgravar->click();
    EXPECT_TRUE(w.bincluir->isVisible());
    // A separate connection sees only committed data, so these checks would fail if the save left
    // its transaction open.
    db::Conexao outra(db::Modo::Explicito);
    outra.abrir(core::frmmodulo().Conexao.parametros());
    const core::CamposRegistro loja = core::lerLoja(outra, QStringLiteral("000002"));
    EXPECT_EQ(loja.value(QStringLiteral("FILIAL")).toString(), QStringLiteral("DEPOSITO CENTRAL"));
    EXPECT_EQ(loja.value(QStringLiteral("CEP")).toString(), QStringLiteral("12345-678"));
    EXPECT_EQ(loja.value(QStringLiteral("CRT")).toString(), QStringLiteral("3"));
    EXPECT_EQ(loja.value(QStringLiteral("OPTANTE_SIMPLES")).toString(), QStringLiteral("N"));
    EXPECT_EQ(loja.value(QStringLiteral("TIPO")).toInt(), 1);
    // Saving the store also changes the issuer's record, which now carries the new store's name.
    EXPECT_EQ(core::lerRegistroEmitente(outra).value(QStringLiteral("NOME")).toString(), QStringLiteral("DEPOSITO CENTRAL"));
    EXPECT_EQ(w.edit(QStringLiteral("FILIAL"))->text(), QStringLiteral("DEPOSITO CENTRAL"));
}

// The sheet's three "Número:" say what each is: the invoice sequence's sits
// in the "Sequências" group, the address's beside the street, the
// accountant's on the accountant's page.
TEST_F(EmpresaTela, TresNumerosCadaUmNoSeuGrupo) {
    direito(QStringLiteral("SIM"));
    core::Tfrmempresa w(core::frmmodulo(), false, {});
    // Climbs from the field through its parents to the nearest group box. An empty string means
    // that no group box encloses the field.
    auto grupo = [](QWidget* campo) {
        for (QWidget* p = campo->parentWidget(); p; p = p->parentWidget())
            if (auto* g = qobject_cast<QGroupBox*>(p))
                return g->title();
        return QString();
    };
    // Finds the tab whose page contains the field at any depth, so fields nested in group boxes
    // are found too.
    auto pagina = [&w](QWidget* campo) {
        for (int i = 0; i < w.paginas->count(); ++i)
            if (w.paginas->widget(i)->isAncestorOf(campo))
                return w.paginas->tabText(i);
        return QString();
    };
    EXPECT_EQ(grupo(w.edit(QStringLiteral("NUMERO"))), QStringLiteral("Sequências"));
    for (const char* c : {"CONHECIMENTO", "NOTAFISCAL", "SERIE_CTE", "SEQ_CTE"})
        EXPECT_EQ(grupo(w.edit(QLatin1String(c))), QStringLiteral("Sequências")) << c;
    // An empty title is the expected result: the address number stands directly on its page,
    // outside any group.
    EXPECT_EQ(grupo(w.edit(QStringLiteral("ENDERECO_NUMERO"))), QString());
    EXPECT_EQ(pagina(w.edit(QStringLiteral("ENDERECO_NUMERO"))), QStringLiteral("Dados da Empresa"));
    EXPECT_EQ(pagina(w.edit(QStringLiteral("CONTADOR_NUMERO"))), QStringLiteral("Dados do Contador"));
}

// The opening date typed without slashes is read; an impossible one, or a
// rate that is no number, is refused with the field, never saved as nothing.
TEST_F(EmpresaTela, AberturaETaxasDigitadasSaoLidasOuRecusadas) {
    // f refers to the formats of the whole process, so the window sees the change at once. The
    // copy in antes is written back at the end of the body.
    core::FormatosProcesso& f = core::formatosProcesso();
    const core::FormatosProcesso antes = f;
    // With these separators 2,5 is a valid rate, while 2.5 has its point in a place where no
    // thousands separator belongs.
    f.DecimalSeparator = u',';
    f.ThousandSeparator = u'.';
    direito(QStringLiteral("SIM"));
    core::Tfrmempresa w(core::frmmodulo(), false, {});
    w.show();
    w.balterar->click();
    QLineEdit* abertura = w.edit(QStringLiteral("DATA_ABERTURA"));
    QLineEdit* ipi = w.edit(QStringLiteral("IPI"));
    // Each row spoils one thing. 31022020 has eight digits but names 31 February, 0102202 has only
    // seven digits, and the last row carries a good date so that the check of the rate is reached.
    const struct {
        const char *data, *ipi, *mensagem;
    } recusas[] = {
        {"31022020", "", "Data Inválida"},
        {"0102202", "", "Data Inválida"},
        {"01022020", "2.5", "Valor inválido no campo IPI: 2.5"},
    };
    // No row presses the change button again: a refusal keeps the sheet in editing, and the next
    // row types over the same two fields.
    for (const auto& r : recusas) {
        dialogos->chamadas.clear();
        abertura->setText(QString::fromLatin1(r.data));
        ipi->setText(QString::fromLatin1(r.ipi));
        w.bgravar->click();
        ASSERT_EQ(dialogos->chamadas.size(), 1u) << r.data;
        EXPECT_EQ(dialogos->chamadas[0].texto, QString::fromUtf8(r.mensagem));
        EXPECT_TRUE(w.bgravar->isVisible());
    }
    // The date is still the good one from the last row, so only the rate needs correcting before
    // the save goes through.
    ipi->setText(QStringLiteral("2,5"));
    w.bgravar->click();
    EXPECT_TRUE(w.bincluir->isVisible());
    const core::CamposRegistro loja = core::lerLoja(core::frmmodulo().Conexao, QStringLiteral("000001"));
    EXPECT_EQ(loja.value(QStringLiteral("DATA_ABERTURA")).toDateTime().date(), QDate(2020, 2, 1));
    EXPECT_DOUBLE_EQ(loja.value(QStringLiteral("IPI")).toDouble(), 2.5);
    // Both fields are shown again after the save in their formatted form: 01022020 comes back as
    // 01/02/2020.
    EXPECT_EQ(abertura->text(), QStringLiteral("01/02/2020"));
    EXPECT_EQ(ipi->text(), QStringLiteral("2,5"));
    f = antes;
}

// Saving a second store with a CNPJ of its own gives it a database file of its own and moves the
// running module over to it.
TEST_F(EmpresaTela, SegundaLojaComCnpjAvisaQueFoiCriada) {
    direito(QStringLiteral("SIM"));
    // The first store gets a CNPJ, committed before the window is built, so the window starts from
    // a store that is already identified.
    db::Consulta(core::frmmodulo().Conexao, QStringLiteral("update c000004 set CNPJ = '11.222.333/0001-81'")).executar();
    core::frmmodulo().Conexao.confirmar();
    core::Tfrmempresa w(core::frmmodulo(), false, {});
    w.show();
    w.bincluir->click();
    w.edit(QStringLiteral("FILIAL"))->setText(QStringLiteral("SEGUNDA"));
    w.edit(QStringLiteral("CNPJ"))->setText(QStringLiteral("11.444.777/0001-61"));
    w.bgravar->click();
    ASSERT_FALSE(dialogos->chamadas.empty());
    EXPECT_EQ(dialogos->chamadas.back().texto, QStringLiteral("Loja criada com sucesso."));
    EXPECT_TRUE(w.multiloja);
    // The module's main connection itself has changed file. The name is derived from the bare
    // digits, 11.444.777/0001-61 giving 11444777000161, and mapearCaminho turns it into a path
    // below the temporary folder.
    EXPECT_EQ(core::frmmodulo().Conexao.parametros().arquivo,
              platform::mapearCaminho(core::arquivoBancoLoja(QStringLiteral("11444777000161"))));
    EXPECT_EQ(w.edit(QStringLiteral("FILIAL"))->text(), QStringLiteral("SEGUNDA"));  // the new database's only store
}

// The city button fills the store's city fields, the accountant's button the accountant's.
TEST_F(EmpresaTela, LocalizarCidadePreencheOsCamposDaLojaEDoContador) {
    direito(QStringLiteral("SIM"));
    db::Consulta(core::frmmodulo().Conexao, QStringLiteral("insert into c000006 (CODIGO, CIDADE, UF, MUNICIPIO, IBGE, ESTADO) "
                                                          "values ('777777', 'CAMPINAS TESTE', 'SP', '3509502', '09502', '35')"))
        .executar();
    core::frmmodulo().Conexao.confirmar();
    core::Tfrmempresa w(core::frmmodulo(), false, {});
    w.show();
    w.balterar->click();
    // Must be called before the click. The click blocks in the lookup's own event loop, and the
    // zero timer fires inside that loop, searches and chooses, which lets the click return.
    auto escolher = [] {
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<core::DialogoLocalizar*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            d->epesquisa->setText(QStringLiteral("CAMPINAS T"));
            d->Pesquisar();
            d->Escolher();
        });
    };
    escolher();
    w.bcidade->click();
    EXPECT_EQ(w.edit(QStringLiteral("CIDADE"))->text(), QStringLiteral("CAMPINAS TESTE"));
    EXPECT_EQ(w.combo(QStringLiteral("UF"))->currentText(), QStringLiteral("SP"));
    EXPECT_EQ(w.edit(QStringLiteral("COD_MUNICIPIO_IBGE"))->text(), QStringLiteral("3509502"));
    EXPECT_EQ(w.edit(QStringLiteral("IBGE"))->text(), QStringLiteral("09502"));
    // The timer is good for one shot, so the second lookup needs its own.
    escolher();
    w.bcidade_contador->click();
    EXPECT_EQ(w.edit(QStringLiteral("CONTADOR_CIDADE"))->text(), QStringLiteral("CAMPINAS TESTE"));
    EXPECT_EQ(w.combo(QStringLiteral("CONTADOR_UF"))->currentText(), QStringLiteral("SP"));
    // The accountant's fields are named differently from the store's: here COD_MUNICIPIO takes the
    // seven-digit code and COD_MUNICIPIO_IBGE the five-digit one, while the store keeps them in
    // COD_MUNICIPIO_IBGE and IBGE.
    EXPECT_EQ(w.edit(QStringLiteral("CONTADOR_COD_MUNICIPIO"))->text(), QStringLiteral("3509502"));
    EXPECT_EQ(w.edit(QStringLiteral("CONTADOR_COD_MUNICIPIO_IBGE"))->text(), QStringLiteral("09502"));
}

// Deletion asks the release callback given to the constructor. The same window is tried twice,
// first with the release refused and then with it granted.
TEST_F(EmpresaTela, ExcluirPedeLiberacao) {
    direito(QStringLiteral("SIM"));
    core::gravarFilial(core::frmmodulo().Conexao, QStringLiteral("000002"), QStringLiteral("OUTRA"), QString(), true, core::linhaNova);
    // The callback captures this string and the flag below by reference, so both are declared
    // before the window and outlive it.
    QString pedida;
    bool libera = false;
    core::Tfrmempresa w(core::frmmodulo(), false, [&](const QString& op, int nivel) {
        // Joins operation and level into one text to compare: "Excluir EMPRESA" at level 4 becomes
        // "Excluir EMPRESA4".
        pedida = op + QString::number(nivel);
        return libera;
    });
    w.show();
    // Moves to store 000002, so that is the one deleted and 000001 is left.
    w.bultimo->click();
    w.bexcluir->click();
    EXPECT_EQ(pedida, QStringLiteral("Excluir EMPRESA4"));
    EXPECT_EQ(dialogos->chamadas.back().titulo, QStringLiteral("Erro!"));
    EXPECT_EQ(dialogos->chamadas.back().texto, QStringLiteral("Acesso não permitido!"));
    libera = true;
    w.bexcluir->click();
    EXPECT_EQ(core::codigosLojas(core::frmmodulo().Conexao), QStringList{QStringLiteral("000001")});
}

// Covers the smaller store window and the separate store lookup. Neither takes the user's right
// from the module, so direito() is not called.
TEST_F(EmpresaTela, FilialEALocalizacaoDeFilial) {
    core::Tfrmfilial w(core::frmmodulo().Conexao, core::frmmodulo().econexao2, {});
    w.show();
    w.bincluir->click();
    EXPECT_EQ(w.ecodigo->text(), QStringLiteral("000002"));
    w.efilial->setText(QStringLiteral("LOJA DO CENTRO"));
    w.enotafiscal->setText(QStringLiteral("000010"));
    w.bgravar->click();
    EXPECT_EQ(core::codigosLojas(core::frmmodulo().Conexao).size(), 2);
    w.blocalizar->click();
    // Lower case on purpose: the search has to find LOJA DO CENTRO whatever the case typed.
    w.elocalizar->setText(QStringLiteral("loja"));
    QTest::keyClick(w.elocalizar, Qt::Key_Return);
    ASSERT_EQ(w.glocalizar->rowCount(), 1);
    // Steps to the first store before choosing, so the name expected afterwards can only come from
    // the search row and not from the record that was already showing.
    w.bprimeiro->click();
    w.escolherBusca();
    EXPECT_EQ(w.efilial->text(), QStringLiteral("LOJA DO CENTRO"));

    core::Tfrmloc_filial loc(core::frmmodulo().Conexao);
    EXPECT_EQ(loc.windowTitle(), QStringLiteral("Localizar Filial"));
    ASSERT_EQ(loc.grade->rowCount(), 2);
    loc.grade->setCurrentCell(1, 0);
    // Leaving with Esc still reports the row that was current, here the second one, 000002.
    QTest::keyClick(&loc, Qt::Key_Escape);
    EXPECT_EQ(loc.escolhido(), QStringLiteral("000002"));
}

}  // namespace
