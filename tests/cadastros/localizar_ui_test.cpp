/*
 * Drives the lookup dialogs and the pickers with real key presses and clicks against a test
 * database. The fixture installs a global module, and data passes through it: a test may leave a
 * preset in vsql_localizar before building a dialog, and a choice comes back in the vretorno
 * slots, in escolhido(), or in both. Rows must be inserted before a dialog looks for them, and the
 * module must be in place before a dialog is built. Messages do not block the run; they are
 * recorded in dialogos and checked there.
 */
#include "cadastros/ui/abrir_cadastro.h"
#include "cadastros/ui/loc_cliente.h"
#include "cadastros/ui/loc_contacorrente.h"
#include "cadastros/ui/loc_fornecedor.h"
#include "cadastros/ui/loc_funci.h"
#include "cadastros/ui/loc_grupo_servico.h"
#include "cadastros/ui/loc_regiao.h"
#include "cadastros/ui/loc_setor.h"
#include "cadastros/ui/loc_transportador.h"
#include "cadastros/ui/loc_veiculo.h"
#include "cadastros/ui/xloc_cidade.h"
#include "cadastros/ui/xloc_cliente.h"
#include "cadastros/ui/xloc_cliente_veiculo.h"
#include "cadastros/ui/xloc_cnae.h"
#include "cadastros/ui/xloc_convenio.h"
#include "cadastros/ui/cliente.h"
#include "cadastros/ui/xloc_empresa.h"
#include "cadastros/ui/xloc_fornecedor.h"
#include "cadastros/ui/xloc_funcionario.h"
#include "cadastros/ui/xloc_gruposervico.h"
#include "cadastros/ui/xloc_servico.h"
#include "cadastros/ui/xloc_transportador.h"
#include "cadastros/ui/xloc_veiculo.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

namespace {

// The two members are built before SetUp and destroyed after TearDown, so the database is there
// for as long as the module installed between them. The dialogs are locals of the tests and are
// gone before TearDown drops the module.
class LookupsTela : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;

    void SetUp() override {
        // The connection is opened while m still owns the module; after the move m is null, and
        // the tests reach the module through core::frmmodulo().
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        core::definirModulo(std::move(m));
    }
    void TearDown() override {
        // The opener is global and one test installs a lambda that holds references to its own
        // locals, so it has to be emptied before the next test runs.
        cadastros::definirAbrirCliente({});
        core::definirModulo(nullptr);
    }

    // Writes through the module's own connection and confirms at once, so the rows are settled
    // before a dialog queries them. It needs the module that SetUp installs.
    static void executar(const QString& sql) {
        db::Conexao& c = core::frmmodulo().Conexao;
        c.executar(sql);
        c.confirmar();
    }

    // The three rows are chosen to tell the searches apart. SIL begins two names but is contained
    // in three; 123 begins the CPF of 000001 and 000003 but not of 000002. The first row alone
    // fills the columns that feed the later return slots.
    static void clientes() {
        executar(QStringLiteral(
            "insert into c000007 (CODIGO, NOME, APELIDO, CPF, ENDERECO, BAIRRO, CIDADE, UF, CODCONVENIO, CODREGIAO, "
            "CODVENDEDOR, RG, LIMITE) values ('000001', 'SILVA JOSE', 'ZE', '123.456.789-09', 'RUA A', 'CENTRO', "
            "'SANTOS', 'SP', '000002', '000003', '000004', '12345', 1500)"));
        executar(
            QStringLiteral("insert into c000007 (CODIGO, NOME, CPF) values ('000002', 'SILVEIRA MARIA', "
                           "'987.654.321-00')"));
        executar(
            QStringLiteral("insert into c000007 (CODIGO, NOME, CPF) values ('000003', 'ANA SILVA', "
                           "'123.111.222-33')"));
    }

    // The focus checks and the keys that depend on focus need an active window, so this waits for
    // one. The ASSERT leaves this helper and not the calling test, which goes on with the failure
    // recorded.
    static void ativar(QWidget& w) {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    // Collects one column in the order of the model's rows, so comparing the list checks the
    // sorting as well as which rows were found.
    static QStringList nomes(const core::ModeloLocalizar& m, const char* coluna = "NOME") {
        QStringList r;
        for (int i = 0; i < m.rowCount(); ++i)
            r << m.valor(i, QString::fromLatin1(coluna)).toString();
        return r;
    }
};

// The titles are compared exactly, including the leading space of the first one. Factories are
// used because the dialogs are of different classes and must be built inside the test, once the
// module exists.
TEST_F(LookupsTela, TitulosDasVinteTelas) {
    using Fabrica = std::function<std::unique_ptr<QDialog>()>;
    struct Caso {
        Fabrica criar;
        const char* titulo;
    } casos[] = {
        {[] { return std::make_unique<cadastros::Tfrmxloc_cliente>(); }, " CLIENTE | Localizar"},
        {[] { return std::make_unique<cadastros::Tfrmxloc_fornecedor>(); }, "FORNECEDOR | Localizar"},
        {[] { return std::make_unique<cadastros::Tfrmxloc_Funcionario>(); }, "FUNCIONÁRIOS | Localizar"},
        {[] { return std::make_unique<cadastros::Tfrmxloc_cidade>(); }, "CIDADES | Localizar"},
        {[] { return std::make_unique<cadastros::Tfrmxloc_cnae>(); }, "CNAE | Localizar"},
        {[] { return std::make_unique<cadastros::Tfrmxloc_empresa>(); }, "EMPRESA | Localizar"},
        {[] { return std::make_unique<cadastros::Tfrmxloc_transportador>(); }, "TRANSPORTADOR | Localizar"},
        {[] { return std::make_unique<cadastros::Tfrmxloc_servico>(); }, "SERVIÇOS | Localizar"},
        {[] { return std::make_unique<cadastros::Tfrmxloc_gruposervico>(); }, "GRUPO DE SERVIÇOS | Localizar"},
        {[] { return std::make_unique<cadastros::Tfrmxloc_cliente_veiculo>(); }, "CLIENTES - Veículos | Localizar..."},
        {[] { return std::make_unique<cadastros::Tfrmxloc_veiculo>(); }, "VEÍCULOS | Localizar"},
        {[] { return std::make_unique<cadastros::Tfrmloc_regiao>(); }, "Localizar Região"},
        {[] { return std::make_unique<cadastros::Tfrmloc_funci>(); }, "FUNCIONÁRIO | Localizar..."},
        {[] { return std::make_unique<cadastros::Tfrmloc_veiculo>(); }, "Localizar Veículo"},
        {[] { return std::make_unique<cadastros::Tfrmloc_setor>(); }, "Localizar Setor"},
        {[] { return std::make_unique<cadastros::Tfrmloc_contacorrente>(); }, "CONTA CORRENTE | Localizar"},
        {[] { return std::make_unique<cadastros::Tfrmloc_cliente>(); }, "Localizar Cliente"},
        {[] { return std::make_unique<cadastros::TfrmLoc_fornecedor>(); }, "FORNECEDOR | Localizar"},
        {[] { return std::make_unique<cadastros::Tfrmloc_transportador>(); }, "Localizar Transportador"},
        {[] { return std::make_unique<cadastros::Tfrmloc_grupo_servico>(); }, "SERVIÇOS | Localizar Grupo"},
    };
    // The dialog is a temporary that dies at the end of the statement, so no two from the table
    // are alive together. The titles are UTF-8 bytes, hence fromUtf8 for the accented ones.
    for (const Caso& c : casos)
        EXPECT_EQ(c.criar()->windowTitle(), QString::fromUtf8(c.titulo));

    cadastros::Tfrmxloc_cliente d;
    EXPECT_EQ(d.bcadastrar->text(), QStringLiteral("F2 | Cadastrar "));
    EXPECT_EQ(d.modelo->headerData(7, Qt::Horizontal).toString(), QStringLiteral("CPF/CNPJ"));
}

// The preset opens on the names that begin with it, in the grid; Esc goes
// back to the search edit, then closes and empties slots 1 and 2 only.
TEST_F(LookupsTela, PresetAbreNaGradeEEscDuasVezesFecha) {
    // The clients go in before the dialog is built, because the preset is searched as it opens and
    // no key is pressed before the grid is checked.
    clientes();
    core::Tfrmmodulo& m = core::frmmodulo();
    m.vsql_localizar = QStringLiteral("SIL");
    m.vretorno1 = QStringLiteral("a");
    m.vretorno2 = QStringLiteral("b");
    m.vretorno3 = QStringLiteral("c");
    cadastros::Tfrmxloc_cliente d;
    ativar(d);
    // ANA SILVA contains SIL but does not begin with it, so a preset search leaves it out,
    // although the box for typed searches starts on PARTE.
    EXPECT_EQ(nomes(*d.modelo), (QStringList{"SILVA JOSE", "SILVEIRA MARIA"}));
    EXPECT_EQ(QApplication::focusWidget(), d.grade);
    EXPECT_EQ(d.lesc->text(), QStringLiteral("VOLTAR"));

    QTest::keyClick(d.grade, Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), d.epesquisa);
    EXPECT_EQ(d.lesc->text(), QStringLiteral("FECHAR"));

    QTest::keyClick(d.epesquisa, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_TRUE(m.vretorno1.isEmpty());
    EXPECT_TRUE(m.vretorno2.isEmpty());
    EXPECT_EQ(m.vretorno3, QStringLiteral("c"));
    // The preset is used up: left in the module, it would still be there for the next lookup to
    // read.
    EXPECT_TRUE(m.vsql_localizar.isEmpty());
    EXPECT_FALSE(d.escolhido());
}

// F3 and F4 step their boxes round; the client dialog searches on Enter,
// says when nothing came back, and Enter in the grid fills the ten slots.
TEST_F(LookupsTela, ClienteComTeclasPreencheOsDezRetornos) {
    // The rows exist from the start, yet the grid opens empty because no preset was given and this
    // dialog waits for Enter.
    clientes();
    cadastros::Tfrmxloc_cliente d;
    ativar(d);
    EXPECT_EQ(d.modelo->rowCount(), 0);
    EXPECT_EQ(QApplication::focusWidget(), d.epesquisa);
    EXPECT_EQ(d.creferencia->currentText(), QStringLiteral("PARTE"));
    QStringList passos;
    // Five steps make a full turn: the box leaves NOME, passes four other fields and is back on
    // NOME at the fifth press. The searches below count their F3 presses from there.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(d.epesquisa, Qt::Key_F3);
        passos << d.clocalizar->currentText();
    }
    EXPECT_EQ(passos, (QStringList{"CODIGO", "CPF/CNPJ", "RG/IE", "FANTASIA", "NOME"}));
    QTest::keyClick(d.epesquisa, Qt::Key_F4);
    EXPECT_EQ(d.creferencia->currentText(), QStringLiteral("INÍCIO"));
    QTest::keyClick(d.epesquisa, Qt::Key_F4);
    EXPECT_EQ(d.creferencia->currentText(), QStringLiteral("PARTE"));

    QTest::keyClicks(d.epesquisa, QStringLiteral("xyz"));
    EXPECT_EQ(d.epesquisa->text(), QStringLiteral("XYZ"));
    QTest::keyClick(d.epesquisa, Qt::Key_Return);
    // An ASSERT, because the lines below index the first call and would read past the end of an
    // empty list.
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].tipo, QStringLiteral("erro"));
    EXPECT_EQ(dialogos->chamadas[0].titulo, QStringLiteral("Atenção"));
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Cliente não encontrado!"));
    QTest::keyClick(d.grade, Qt::Key_Return);  // an empty grid: nothing happens
    EXPECT_TRUE(d.isVisible());

    // Two F3 presses go from NOME through CODIGO to CPF/CNPJ, and one F4 goes from PARTE to
    // INÍCIO, so the next search is for documents that begin with the text.
    QTest::keyClick(d.epesquisa, Qt::Key_F3);
    QTest::keyClick(d.epesquisa, Qt::Key_F3);
    QTest::keyClick(d.epesquisa, Qt::Key_F4);
    // XYZ is still in the box after the failed search, and the digits would be added to it.
    d.epesquisa->clear();
    QTest::keyClicks(d.epesquisa, QStringLiteral("123"));
    EXPECT_EQ(d.modelo->rowCount(), 0);  // nothing until Enter
    QTest::keyClick(d.epesquisa, Qt::Key_Return);
    // 123.111.222-33 and 123.456.789-09 begin with 123. The rows come by name and not by code, so
    // 000003 stands before 000001.
    EXPECT_EQ(nomes(*d.modelo), (QStringList{"ANA SILVA", "SILVA JOSE"}));
    EXPECT_EQ(QApplication::focusWidget(), d.grade);
    // The list of calls is not cleared between the searches, so a count still at one shows that
    // the successful search raised no message.
    EXPECT_EQ(dialogos->chamadas.size(), 1u);

    // The grid starts on ANA SILVA; one step down reaches SILVA JOSE, the row with the columns
    // filled in.
    QTest::keyClick(d.grade, Qt::Key_Down);
    QTest::keyClick(d.grade, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    core::Tfrmmodulo& m = core::frmmodulo();
    const QStringList retornos{m.vretorno1, m.vretorno2, m.vretorno3, m.vretorno4, m.vretorno5,
                               m.vretorno6, m.vretorno7, m.vretorno8, m.vretorno9, m.vretorno10};
    // The third slot joins two columns with two spaces between them: RUA A and CENTRO give "RUA A
    // CENTRO". Slots seven to nine carry the agreement, region and seller codes, and the tenth the
    // RG, so callers depend on this order.
    EXPECT_EQ(retornos, (QStringList{"000001", "SILVA JOSE", "RUA A  CENTRO", "SANTOS", "SP", "123.456.789-09",
                                     "000002", "000003", "000004", "12345"}));
    // The chosen row keeps columns that have no slot, such as APELIDO, for callers that need more
    // than the ten strings.
    ASSERT_TRUE(d.escolhido());
    EXPECT_EQ(d.escolhido()->value(QStringLiteral("APELIDO")).toString(), QStringLiteral("ZE"));
}

// This dialog searches at each key, unlike the client one, so Enter in the search box is free to
// choose the current row. The test inserts only 000002; the row EMPRESA, 000001, is already in the
// test database.
TEST_F(LookupsTela, PesquisaADigitarEEnterNaPesquisaEscolhe) {
    executar(QStringLiteral("insert into c000004 (CODIGO, FILIAL) values ('000002', 'FILIAL NORTE')"));
    core::frmmodulo().vsql_localizar = QStringLiteral("FIL");
    cadastros::Tfrmxloc_empresa d;
    ativar(d);
    EXPECT_EQ(nomes(*d.modelo, "FILIAL"), QStringList{"FILIAL NORTE"});
    QTest::keyClick(d.grade, Qt::Key_F5);
    // After F5 the typed text must be the whole search. With FIL still in front, the box would
    // read FILEMP, which matches neither row, and the three backspaces below would not empty it.
    QTest::keyClicks(d.epesquisa, QStringLiteral("emp"));
    EXPECT_EQ(nomes(*d.modelo, "FILIAL"), QStringList{"EMPRESA"});
    QTest::keyClick(d.epesquisa, Qt::Key_Backspace);
    QTest::keyClick(d.epesquisa, Qt::Key_Backspace);
    QTest::keyClick(d.epesquisa, Qt::Key_Backspace);
    EXPECT_EQ(nomes(*d.modelo, "FILIAL"), (QStringList{"EMPRESA", "FILIAL NORTE"}));  // empty: every row
    // With the box empty both rows are listed and the first is current, so Enter returns 000001,
    // EMPRESA.
    QTest::keyClick(d.epesquisa, Qt::Key_Return);
    EXPECT_EQ(core::frmmodulo().vretorno1, QStringLiteral("000001"));
    EXPECT_EQ(core::frmmodulo().vretorno2, QStringLiteral("EMPRESA"));
    EXPECT_TRUE(core::frmmodulo().vsql_localizar.isEmpty());
}

// Typed at a till without accents, the search finds the accented name, and
// the grid shows the value under the settings' mask.
TEST_F(LookupsTela, ServicoDigitadoSemAcentoComValorNaMascara) {
    // These formats belong to the process and not to the fixture. The reference changes them in
    // place, so a copy is kept to put them back at the end.
    core::FormatosProcesso& f = core::formatosProcesso();
    const core::FormatosProcesso antes = f;
    f.DecimalSeparator = u',';
    f.ThousandSeparator = u'.';
    // In the mask the comma marks the thousands and the point the decimals, and the settings
    // decide which characters are shown. So 1234.5 becomes 1.234,50: two forced decimals, a point
    // for thousands and a comma for decimals.
    core::frmmodulo().vmascara_valor = QStringLiteral("###,###,##0.00");
    executar(QStringLiteral("insert into c000011 (CODIGO, SERVICO, VALOR) values ('000001', 'REPARAÇÃO DE MOTOR', "
                            "1234.5)"));
    cadastros::Tfrmxloc_servico d;
    ativar(d);
    d.epesquisa->setFocus();
    QTest::keyClicks(d.epesquisa, QStringLiteral("reparacao"));
    EXPECT_EQ(d.epesquisa->text(), QStringLiteral("REPARACAO"));
    ASSERT_EQ(nomes(*d.modelo, "SERVICO"), QStringList{QStringLiteral("REPARAÇÃO DE MOTOR")});
    // The column is found by name, so the check does not depend on its position in the query. A
    // missing column would give -1, an invalid index and an empty text, and the comparison would
    // fail.
    const int valor = static_cast<int>(d.modelo->nomesColunas().indexOf(QStringLiteral("VALOR")));
    EXPECT_EQ(d.modelo->data(d.modelo->index(0, valor)).toString(), QStringLiteral("1.234,50"));
    f = antes;
}

// The client screen's agreement button: the agreements by name, the four
// slots of the chosen one, and the code handed back to the screen.
TEST_F(LookupsTela, ConvenioDoClienteEscolhidoNaLista) {
    // SINDICATO gets the lower code and ASSOCIACAO the higher, so the list by name is the reverse
    // of the list by code and the order check means something.
    executar(QStringLiteral("insert into c000071 (CODIGO, NOME, CNPJ, DIA_FECHAMENTO) values "
                            "('000001', 'SINDICATO', '11.222.333/0001-81', 10)"));
    executar(QStringLiteral("insert into c000071 (CODIGO, NOME, DIA_FECHAMENTO) values ('000002', 'ASSOCIACAO', 5)"));
    // localizarConvenio does not return until its modal dialog closes. The timer is queued first
    // and fires inside the dialog's event loop, where it can find the dialog and press its keys.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<cadastros::Tfrmxloc_convenio*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("CONVENIO | Localizar"));
        EXPECT_EQ(nomes(*d->modelo), (QStringList{"ASSOCIACAO", "SINDICATO"}));
        QTest::keyClicks(d->epesquisa, QStringLiteral("sin"));
        QTest::keyClick(d->epesquisa, Qt::Key_Return);
    });
    EXPECT_EQ(cadastros::localizarConvenio(nullptr), QStringLiteral("000001"));
    const core::Tfrmmodulo& m = core::frmmodulo();
    // The slots differ in meaning from those of the client dialog: here the third is the closing
    // day as text and the fourth the CNPJ.
    EXPECT_EQ((QStringList{m.vretorno1, m.vretorno2, m.vretorno3, m.vretorno4}),
              (QStringList{"000001", "SINDICATO", "10", "11.222.333/0001-81"}));

    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<cadastros::Tfrmxloc_convenio*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        QTest::keyClick(d->epesquisa, Qt::Key_Escape);
    });
    // Esc gives a result that tests false, so the caller can tell a cancelled lookup from a chosen
    // code.
    EXPECT_FALSE(cadastros::localizarConvenio(nullptr));
}

// With no opener installed, F2 only shows a message. With one, the button calls it and then
// repeats the search with the text still in the box.
TEST_F(LookupsTela, CadastrarAbreATelaDeClienteERefazAPesquisa) {
    cadastros::Tfrmxloc_cliente d;
    ativar(d);
    QTest::keyClick(d.epesquisa, Qt::Key_F2);
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Função não disponível nesta versão."));

    int aberturas = 0;
    // The opener receives the dialog as its parent. Inserting the clients here plays the user
    // registering them on the client screen, so they exist only once the opener has run.
    cadastros::definirAbrirCliente([&](QWidget* pai) {
        EXPECT_EQ(pai, &d);
        ++aberturas;
        clientes();
    });
    QTest::keyClicks(d.epesquisa, QStringLiteral("SIL"));
    QTest::keyClick(d.epesquisa, Qt::Key_Return);
    EXPECT_EQ(d.modelo->rowCount(), 0);
    d.bcadastrar->click();
    EXPECT_EQ(aberturas, 1);
    // The repeated search keeps the typed settings, NOME and PARTE, so SIL also finds ANA SILVA;
    // the same text as a preset would give two rows.
    EXPECT_EQ(nomes(*d.modelo), (QStringList{"ANA SILVA", "SILVA JOSE", "SILVEIRA MARIA"}));
}

// A double click on an empty grid closes the dialog, where Enter on the client dialog's empty grid
// leaves it open.
TEST_F(LookupsTela, DuploCliqueNaGradeVaziaFechaComRetornosVazios) {
    core::Tfrmmodulo& m = core::frmmodulo();
    // The slots are filled beforehand, so finding them empty proves that the dialog blanked them.
    m.vretorno1 = m.vretorno2 = m.vretorno3 = QStringLiteral("x");
    cadastros::Tfrmxloc_servico d;
    ativar(d);
    ASSERT_EQ(d.modelo->rowCount(), 0);
    // A table view takes its mouse events on the viewport, so the click is sent there and not to
    // the grid itself.
    QTest::mouseDClick(d.grade->viewport(), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(QStringList({m.vretorno1, m.vretorno2, m.vretorno3}), QStringList({"", "", ""}));
    EXPECT_FALSE(d.escolhido());
}

// A picker has no cancel: Esc on the third row hands that row back. The
// search box moves to the first row that begins with the text, case and all.
TEST_F(LookupsTela, SeletorDevolveALinhaEmQueFechou) {
    // The rows are checked by position below, 0 to 4 in code order. Sul is the one name in mixed
    // case, which the search for SU relies on.
    for (const char* linha :
         {"'000001', 'NORTE'", "'000002', 'Sul'", "'000003', 'LESTE'", "'000004', 'OESTE'", "'000005', 'SUDESTE'"})
        executar(QStringLiteral("insert into c000005 (CODIGO, REGIAO) values (%1)").arg(QLatin1String(linha)));
    {
        // The block ends the first picker before a second one is opened on the same rows.
        cadastros::Tfrmloc_regiao p;
        ativar(p);
        EXPECT_EQ(QApplication::focusWidget(), p.grade);
        QTest::keyClick(p.grade, Qt::Key_Down);
        QTest::keyClick(p.grade, Qt::Key_Down);
        QTest::keyClick(p.grade, Qt::Key_Escape);
        EXPECT_FALSE(p.isVisible());
        ASSERT_TRUE(p.escolhido());
        EXPECT_EQ(p.escolhido()->value(QStringLiteral("CODIGO")).toString(), QStringLiteral("000003"));
        EXPECT_EQ(p.escolhido()->value(QStringLiteral("REGIAO")).toString(), QStringLiteral("LESTE"));
    }
    cadastros::Tfrmloc_regiao p;
    ativar(p);
    p.epesquisa->setFocus();
    QTest::keyClicks(p.epesquisa, QStringLiteral("OE"));
    // Positions count from zero: OESTE, code 000004, is row 3.
    EXPECT_EQ(p.linhaAtual(), 3);
    p.epesquisa->clear();
    // Emptying the box goes back to the first row, so the next letter is looked for from a known
    // place.
    EXPECT_EQ(p.linhaAtual(), 0);
    QTest::keyClick(p.epesquisa, Qt::Key_S);
    // S is already a capital in Sul, so row 1 matches before SUDESTE in row 4 is reached.
    EXPECT_EQ(p.linhaAtual(), 1);
    QTest::keyClick(p.epesquisa, Qt::Key_U);  // the box is upper case, and "SU" is not "Sul"
    EXPECT_EQ(p.epesquisa->text(), QStringLiteral("SU"));
    EXPECT_EQ(p.linhaAtual(), 4);
    QTest::keyClick(p.epesquisa, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), p.grade);
    // From SUDESTE in row 4, one step up gives OESTE in row 3, and Enter hands back that row just
    // as Esc does.
    QTest::keyClick(p.grade, Qt::Key_Up);
    QTest::keyClick(p.grade, Qt::Key_Return);
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(p.escolhido()->value(QStringLiteral("REGIAO")).toString(), QStringLiteral("OESTE"));
}

// This picker opens in the search box, and Esc in its grid returns there, where the region picker
// would close. The second Esc closes it and still hands back the row that ANA found.
TEST_F(LookupsTela, SeletorDeClienteEscNaGradeVoltaABusca) {
    clientes();
    cadastros::Tfrmloc_cliente p;
    ativar(p);
    EXPECT_EQ(QApplication::focusWidget(), p.epesquisa);
    QTest::keyClicks(p.epesquisa, QStringLiteral("ANA"));
    QTest::keyClick(p.epesquisa, Qt::Key_Down);
    QTest::keyClick(p.grade, Qt::Key_Escape);
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), p.epesquisa);
    QTest::keyClick(p.epesquisa, Qt::Key_Escape);
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(p.escolhido()->value(QStringLiteral("CODIGO")).toString(), QStringLiteral("000003"));
}

}  // namespace
