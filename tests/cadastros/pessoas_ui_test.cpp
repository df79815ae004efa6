/*
 * Works the supplier, employee and carrier screens through their public widgets and methods, then
 * checks field texts, editing state, recorded messages and the rows left in the database. The
 * fixture installs a global module with its connections open, which the screens use, while a
 * separate connection plays the other workstation. Scripted answers must be set before the action
 * that asks, and the recorded messages are read in batches, each read emptying the list. The last
 * fixture-free test renders the password card and reads its bar code back with external tools.
 */
#include "cadastros/ui/cartao_senha.h"
#include "cadastros/ui/fornecedor.h"
#include "cadastros/ui/funcionario.h"
#include "cadastros/ui/transportador.h"
#include "core/cadastro.h"
#include "core/cript.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QCheckBox>
#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Holds what the tests share: the database, the recorded dialogs and a temporary folder. The
// folder receives the encryption key and the exported file, and is removed with the fixture.
class TelasPessoas : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado roteiro;
    QTemporaryDir pasta;
    // The authorisation stub reads this at the moment of each call, so a test can change the
    // answer halfway through.
    bool liberar = true;

    void SetUp() override {
        // The expected texts below, such as R$ 1.500,00, depend on these formats and not on the
        // locale of the machine.
        core::adotarFormatosBrasileiros();
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        m->cod_usuario = QStringLiteral("000001");
        core::definirModulo(std::move(m));
        core::definirAutentica([this](const QString&, int) { return liberar; });
        // The path is set before the key is ensured, so the key belongs to this test's folder and
        // not to the default place.
        core::definirArquivoChaveCript(pasta.filePath(QStringLiteral("cript.chave")));
        core::garantirChaveCript();
    }
    // The settings are global and the authorisation lambda holds this fixture's address, so they
    // are emptied before the fixture is destroyed.
    void TearDown() override {
        core::definirArquivoChaveCript(QString());
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }
    // Uses a connection of its own and confirms, so the screens see the change as one made by
    // somebody else.
    void sql(const QString& texto) {
        db::Conexao outra;
        outra.abrir(banco.parametros());
        outra.executar(texto);
        outra.confirmar();
    }
    // Returns the first column of the first row, or -1 when the query gives no row, which keeps
    // "no answer" apart from a count of zero.
    qint64 contar(const QString& select) {
        db::Consulta q(core::frmmodulo().econexao2, select);
        return q.proxima() ? q.inteiro(q.nomeColuna(0)) : -1;
    }
    // Hands over the messages recorded since the last call and empties the list. A message nobody
    // expected therefore shows up in the next comparison.
    QStringList textos() {
        QStringList r;
        for (const auto& c : roteiro->chamadas)
            r << c.texto;
        roteiro->chamadas.clear();
        return r;
    }
    // Leaves a field the way Enter does.
    static void sair(QLineEdit* e, const QString& texto) {
        // The order matters: setText clears the modified flag, so it is raised afterwards to make
        // the field look typed in when Enter leaves it.
        e->setFocus();
        e->setText(texto);
        e->setModified(true);
        QTest::keyClick(e, Qt::Key_Return);
    }
};

TEST_F(TelasPessoas, FornecedorAbreNoCodigoPedidoERecusaSemEstadoMantendoAEdicao) {
    sql(QStringLiteral("insert into c000009 (CODIGO, NOME, TIPO, UF, CNPJ) values ('000001', 'A', 2, 'SP', "
                       "'11.222.333/0001-81')"));
    sql(QStringLiteral("insert into c000009 (CODIGO, NOME, TIPO, UF) values ('000002', 'B', 1, 'MG')"));
    // With the counter at 3 the next supplier becomes 000003, the code that the end of the test
    // deletes.
    sql(QStringLiteral("update or insert into c000000 (CODIGO, SEQUENCIA) values ('000009', 3) matching (CODIGO)"));
    // Code and flag together ask the screen to open on 000002 and not on the first supplier. The
    // flag is dropped once used.
    core::frmmodulo().vsql_localizar = QStringLiteral("000002");
    core::frmmodulo().vposicionar = true;
    cadastros::Tfrmfornecedor t;
    t.show();
    t.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    EXPECT_EQ(t.codigoAtual(), QStringLiteral("000002"));
    EXPECT_FALSE(core::frmmodulo().vposicionar);
    // Supplier 000002 has TIPO 1, a person, so the label reads CPF; a new record starts as
    // JURÍDICA.
    EXPECT_EQ(t.lcnpj->text(), QStringLiteral("CPF"));

    t.incluir();
    ASSERT_EQ(t.estado(), core::EstadoCadastro::Incluindo);
    EXPECT_EQ(t.cbtipo->currentText(), QStringLiteral("JURÍDICA"));
    // the document of another supplier: No empties it
    roteiro->respostas = {false};
    // The digits are typed bare while the stored document is masked as 11.222.333/0001-81, so the
    // duplicate check has to match the two forms.
    sair(t.ecnpj, QStringLiteral("11222333000181"));
    EXPECT_TRUE(t.ecnpj->text().isEmpty());
    const QStringList perguntas = textos();
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_TRUE(perguntas.first().startsWith(QStringLiteral("Existe um fornecedor cadastrado com este CNPJ/CPF!")));
    // The apostrophe and the accent check that the name reaches the database whole; the query
    // below doubles the apostrophe, as SQL requires.
    t.enome->setText(QStringLiteral("NOVO D'ÁGUA"));
    t.cbuf->setCurrentText(QString());
    t.gravar();
    // A refused save keeps the record in editing, so setting the state is enough for the second
    // try and the name need not be typed again.
    EXPECT_EQ(t.estado(), core::EstadoCadastro::Incluindo);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Favor informar um Estado válido para este fornecedor!")});
    t.cbuf->setCurrentText(QStringLiteral("PR"));
    t.gravar();
    EXPECT_EQ(t.estado(), core::EstadoCadastro::Navegando);
    // The test never fills in IE, and the row is stored with ISENTO.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000009 where NOME = 'NOVO D''ÁGUA' and IE = 'ISENTO'")), 1);

    // changed while deleted on another workstation: refused with the message, and the screen reloads
    t.alterar();
    // The delete falls between the start of the edit and the save, so the save finds its row gone.
    sql(QStringLiteral("delete from c000009 where CODIGO = '000003'"));
    t.gravar();
    // Unlike the missing state, this refusal ends the edit, since there is no row left to save to.
    // The count of zero shows that the save did not bring the row back.
    EXPECT_EQ(t.estado(), core::EstadoCadastro::Navegando);
    EXPECT_EQ(textos(), QStringList{core::RegistroAlterado().texto()});
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000009 where CODIGO = '000003'")), 0);
}

// Follows one employee through a password change. SITUACAO 2 makes the dismissal label visible,
// and the salary is shown as R$ 1.500,00 while browsing but without the currency sign while
// editing.
TEST_F(TelasPessoas, FuncionarioSenhaSalarioEDemissao) {
    sql(QStringLiteral("insert into c000008 (CODIGO, NOME, SITUACAO, FUNCAO, SALARIO) values "
                       "('000001', 'ANA', 2, 'GERENTE', 1500)"));
    sql(QStringLiteral("update or insert into c000000 (CODIGO, SEQUENCIA) values ('000008', 2) matching (CODIGO)"));
    cadastros::Tfrmfuncionario t;
    t.show();
    t.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    EXPECT_EQ(t.windowTitle(), QStringLiteral("Cadastro de Funcionario"));
    ASSERT_NE(t.findChild<QLabel*>(QStringLiteral("ltitulo")), nullptr);
    EXPECT_EQ(t.findChild<QLabel*>(QStringLiteral("ltitulo"))->text(), QStringLiteral("FUNCIONÁRIOS | Ficha de Cadastro"));
    EXPECT_TRUE(t.ldemissao->isVisible());
    EXPECT_EQ(t.lsenha->text(), QStringLiteral("Senha Gerente"));
    EXPECT_EQ(t.esalario->text(), QStringLiteral("R$ 1.500,00"));
    t.alterar();
    EXPECT_EQ(t.esalario->text(), QStringLiteral("1.500,00"));

    t.cbfuncao->setCurrentText(QStringLiteral("CAIXA"));
    EXPECT_EQ(t.lsenha->text(), QStringLiteral("Senha Caixa"));
    t.bgerar_senha->click();
    // The password is copied now because the screen forgets it after the save, and the stored
    // value is compared with it.
    const QString senha = t.senhaNova();
    EXPECT_EQ(senha.size(), 3);
    EXPECT_NE(t.esenha->text(), senha);  // shown only as mask characters
    roteiro->respostas = {true};
    t.bver_senha->click();
    EXPECT_EQ(textos(), QStringList{senha});
    t.gravar();
    ASSERT_EQ(t.estado(), core::EstadoCadastro::Navegando);
    db::Consulta q(core::frmmodulo().econexao2, QStringLiteral("select SENHA, SALARIO from c000008"));
    ASSERT_TRUE(q.proxima());
    // Decrypting the stored column gives the password back, which ties the save to the key made in
    // SetUp.
    EXPECT_EQ(core::Cript(QStringLiteral("D"), q.texto(QStringLiteral("SENHA"))), senha);
    // The salary went through the text 1.500,00 on its way back, so this catches a thousands point
    // read as a decimal one, which would give 1.5.
    EXPECT_DOUBLE_EQ(q.real(QStringLiteral("SALARIO")), 1500);
    // once saved, nothing is left to show or print
    EXPECT_TRUE(t.senhaNova().isEmpty());
    t.bver_senha->click();
    t.bimprimir_senha->click();
    EXPECT_TRUE(textos().isEmpty());
}

// The type decides how the document is checked, so it is filled in first. The fields are left with
// Enter, which runs their checks and masks.
TEST_F(TelasPessoas, TransportadorTipoNumeroEDevolucaoDoCodigo) {
    cadastros::Tfrmtransportador t;
    t.show();
    t.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    t.incluir();
    const QString codigo = t.ecodigo->text();
    t.ecidade->setText(QStringLiteral("CURITIBA"));  // no city lookup while leaving the fields
    sair(t.etipo, QStringLiteral("3"));
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Favor digitar 1 ou 2!")});
    sair(t.etipo, QStringLiteral("2"));
    EXPECT_EQ(t.lcpf->text(), QStringLiteral("CNPJ:"));
    // Eleven digits cannot be a CNPJ, which has fourteen, so with type 2 the number is refused.
    sair(t.ecpf, QStringLiteral("52998224725"));
    EXPECT_EQ(textos(), QStringList{QStringLiteral("CNPJ Inválido!")});
    sair(t.ecpf, QStringLiteral("11222333000181"));
    EXPECT_EQ(t.ecpf->text(), QStringLiteral("11.222.333/0001-81"));
    sair(t.enumero, QStringLiteral("12"));
    // The number is padded with zeros to five digits: 12 becomes 00012.
    EXPECT_EQ(t.enumero->text(), QStringLiteral("00012"));
    // an eleven-digit mobile keeps every digit
    sair(t.ecelular, QStringLiteral("41987654321"));
    sair(t.etelefone, QStringLiteral("4133334444"));
    // The mask follows the length: eleven digits split as 2, 5 and 4, ten digits as 2, 4 and 4.
    EXPECT_EQ(t.ecelular->text(), QStringLiteral("(41)98765-4321"));
    EXPECT_EQ(t.etelefone->text(), QStringLiteral("(41)3333-4444"));
    // Cancelling gives the reserved code back, so the next new record gets the same one and no
    // number is skipped.
    t.cancelar();
    t.incluir();
    EXPECT_EQ(t.ecodigo->text(), codigo);
    t.cancelar();
}

// "Funções" writes the outside NF-e emitter's carrier file beside the program's working folder.
TEST_F(TelasPessoas, TransportadorExportaArquivoDoEmissor) {
    sql(QStringLiteral("insert into c000010 (CODIGO, TIPO, NOME, CPF, CIDADE, UF) values ('000001', 2, 'RAPIDO', "
                       "'11.222.333/0001-81', 'CURITIBA', 'PR')"));
    sql(QStringLiteral("insert into c000010 (CODIGO, TIPO, NOME, CPF, CIDADE, UF) values ('000002', 1, 'JOAO', "
                       "'529.982.247-25', 'LAPA', 'PR')"));
    // The export uses a bare file name, so the working folder is moved to the temporary one and
    // put back afterwards. The checks in between are EXPECT, which do not end the test before that
    // happens.
    const QString antes = QDir::currentPath();
    QDir::setCurrent(pasta.path());
    cadastros::Tfrmtransportador t;
    t.show();
    t.posicionar(QStringLiteral("000002"));
    EXPECT_TRUE(t.bfuncoes->isEnabled());
    t.aExportarSelecionado->trigger();
    QFile um(QStringLiteral("TRANSPORTADOR.txt"));
    EXPECT_TRUE(um.open(QIODevice::ReadOnly));
    // The header carries the number of carriers, here 1. TIPO 1 gives a CPF record, and
    // 529.982.247-25 is written as digits only. Lines end in CR LF.
    EXPECT_EQ(um.readAll(), QByteArray("TRANSPORTADORA|1|\r\nA|1.01\r\nX|CPF|52998224725|JOAO|| |LAPA|PR|\r\n"));
    // Closed before the second export writes to the same name.
    um.close();
    t.aExportarTodos->trigger();
    QFile todos(QStringLiteral("TRANSPORTADOR.txt"));
    EXPECT_TRUE(todos.open(QIODevice::ReadOnly));
    // The file starts again with a count of 2, so the second export replaced the first and did not
    // add to it. TIPO 2 gives a CNPJ record.
    EXPECT_TRUE(todos.readAll().startsWith("TRANSPORTADORA|2|\r\nA|1.01\r\nX|CNPJ|11222333000181|RAPIDO|"));
    QDir::setCurrent(antes);
    EXPECT_EQ(textos(), QStringList(2, QStringLiteral("Arquivo de TRANSPORTADOR criado com sucesso!")));
    t.incluir();
    EXPECT_FALSE(t.bfuncoes->isEnabled());
    t.cancelar();
}

TEST(CartaoSenha, PaginaDoCartaoComCodigoLegivel) {
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    // The check needs both external programs; without them it is skipped and does not fail.
    if (zbar.isEmpty() || pdftoppm.isEmpty())
        GTEST_SKIP() << "zbarimg/pdftoppm ausentes";
    QTemporaryDir dir;
    const platform::Documento cartao = cadastros::cartaoSenha(QStringLiteral("042917"));
    EXPECT_EQ(cartao.pagina, QSizeF(95, 50));
    ASSERT_EQ(cartao.paginas.size(), 1u);
    ASSERT_EQ(cartao.paginas[0].size(), 1u);  // the bars alone, no text
    const QRectF r = cartao.paginas[0][0].ret;
    // The bars keep at least 10 free at either side of the 95 wide page, so the right limit is 95
    // - 10 = 85, and they are centred at 47.5 by 25.
    EXPECT_GE(r.left(), 10);
    EXPECT_LE(r.right(), 85);
    EXPECT_NEAR(r.center().x(), 47.5, 0.01);
    EXPECT_NEAR(r.center().y(), 25, 0.01);
    const QString pdf = dir.filePath(QStringLiteral("cartao.pdf"));
    platform::gravarPdf(cartao, pdf);
    // With -singlefile the image is named cartao.png with no page number, which is the name read
    // below. The call waits for the program, and 0 means success.
    ASSERT_EQ(QProcess::execute(pdftoppm, {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                           QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("cartao"))}),
              0);
    QProcess p;
    p.start(zbar, {QStringLiteral("-q"), dir.filePath(QStringLiteral("cartao.png"))});
    ASSERT_TRUE(p.waitForFinished(20000));
    // The reader puts the kind of code before the text. The leading zero of 042917 must survive,
    // so the code is handled as text and not as a number.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("CODE-128:042917"));
}

}  // namespace

namespace {

// The class of the modal screen a click opens (closed at once).
QString telaAbertaPor(QPushButton* botao) {
    QString aberta;
    // Queued before the click because the click does not return while the modal screen is open. If
    // no screen opens, the name stays empty and the caller's comparison fails.
    QTimer::singleShot(0, [&aberta] {
        if (QWidget* j = QApplication::activeModalWidget()) {
            aberta = QString::fromLatin1(j->metaObject()->className());
            j->close();
        }
    });
    botao->click();
    return aberta;
}

// Enter leaves a check box as it leaves a line edit: the name typed on after
// it goes to the next field, and its spaces toggle nothing.
TEST_F(TelasPessoas, EnterSaiDaCaixaDeMarcar) {
    cadastros::Tfrmfornecedor t;
    t.show();
    t.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    t.incluir();
    t.cassistencia->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), t.cassistencia);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Keys go to whichever widget has the focus, as they would from a keyboard; the space in "A B"
    // would toggle the box if Enter had left the focus there.
    QWidget* proximo = QApplication::focusWidget();
    EXPECT_NE(proximo, t.cassistencia);
    QTest::keyClicks(proximo, QStringLiteral("A B"));
    EXPECT_FALSE(t.cassistencia->isChecked());
    t.cancelar();
}

}  // namespace

// Each screen opens its own list, recognised by class name, with no message on the way.
TEST_F(TelasPessoas, RelatoriosAbremAListaDeCadaCadastro) {
    cadastros::Tfrmfornecedor fornecedor;
    fornecedor.show();
    EXPECT_EQ(telaAbertaPor(fornecedor.brelatorios), QStringLiteral("cadastros::Tfrmlista_fornecedor2"));
    cadastros::Tfrmfuncionario funcionario;
    funcionario.show();
    EXPECT_EQ(telaAbertaPor(funcionario.brelatorios), QStringLiteral("cadastros::Tfrmlista_funcionario2"));
    cadastros::Tfrmtransportador transportador;
    transportador.show();
    EXPECT_EQ(telaAbertaPor(transportador.brelatorios), QStringLiteral("cadastros::Tfrmlista_transportador2"));
    // F7 while browsing does what the button does
    QString aberta;
    // The helper only clicks buttons, so the timer is repeated here for a key, and again it must
    // be queued first.
    QTimer::singleShot(0, [&aberta] {
        if (QWidget* j = QApplication::activeModalWidget()) {
            aberta = QString::fromLatin1(j->metaObject()->className());
            j->close();
        }
    });
    QTest::keyClick(&funcionario, Qt::Key_F7);
    EXPECT_EQ(aberta, QStringLiteral("cadastros::Tfrmlista_funcionario2"));
    EXPECT_TRUE(textos().isEmpty());
}
