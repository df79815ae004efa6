/*
 * Starts the main window TfrmPrincipal on a temporary installation and drives it through login,
 * store choice, ribbon commands and closing. All tests but the one on the access list share a
 * fixture that answers dialogs and modal windows. A modal window blocks the call that opens it, so
 * whatever is to happen inside is armed first, by a zero timer or teste::quandoAbrir, and runs in
 * that window's event loop. The later tests follow a purchase note, a CFOP and two invoices from
 * the ribbon down to the stored rows, reaching the database through the global core::frmmodulo().
 */
#include "app/principal.h"
#include "compras/ui/compra.h"
#include "compras/ui/compra_menu.h"
#include "fiscal/costuras_nota.h"
#include "cadastros/ui/cfop.h"
#include "fiscal/ui/notafiscal.h"
#include "fiscal/ui/notafiscal_item.h"
#include "fiscal/ui/notafiscal_menu.h"
#include "fiscal/ui/notafiscal_cancelar.h"
#include "fiscal/ui/correcao.h"
#include "fiscal/ui/nfe_status.h"
#include "fiscal/ui/notafiscal_pagamento.h"
#include "cadastros/ui/xloc_fiscal.h"
#include "vendas/contexto.h"
#include "core/acesso.h"
#include "core/configuracao_local.h"
#include "core/cript.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/processos.h"
#include "core/relatorios.h"
#include "core/controles_acesso.h"
#include "core/lojas.h"
#include "core/segredo.h"
#include "core/ui/frmsenha_caixa.h"
#include "core/ui/direitos_controles.h"
#include "core/ui/frmgerenciamento.h"
#include "app/frmusuario.h"
#include "core/ui/frmsenha.h"
#include "cadastros/ui/abrir_cadastro.h"
#include "cadastros/ui/loc_funci.h"
#include "financeiro/ui/historico_cliente.h"
#include "produtos/ui/xloc_produto.h"
#include "platform/caminhos.h"
#include "platform/terminal.h"
#include "programa_teste.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "support/janela_modal.h"
#include "support/eventos_nfe_teste.h"
#include "support/nfe_emissao_teste.h"
#include "platform/relatorio.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QButtonGroup>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

namespace {

// Adds to the installed-program fixture the steps that these tests share. Its fields abertas and
// modalFechada are written by callbacks that run later, inside the window's commands, so a test
// reads them only after the command has returned.
class Principal : public teste::ProgramaInstalado {
protected:
    // The server's stores; `copiarBanco` gives a store its own database file.
    void lojasNoServidor(const QStringList& cnpjs) {
        db::Conexao& c = core::frmmodulo().Conexao;
        // Goes back to the single store 000001 first, so the result depends only on the list given
        // and not on what the database held.
        db::Consulta(c, QStringLiteral("delete from c000004 where CODIGO <> '000001'")).executar();
        // An empty list removes store 000001 as well, which leaves an installation without any
        // store.
        if (cnpjs.isEmpty())
            db::Consulta(c, QStringLiteral("delete from c000004")).executar();
        for (int i = 0; i < cnpjs.size(); ++i) {
            // The first CNPJ goes to the row that exists; each later one is a new row. For i = 1
            // that is code 000002 with the name LOJA 2.
            db::Consulta q(c, i == 0 ? QStringLiteral("update c000004 set CNPJ = :CNPJ where CODIGO = '000001'")
                                     : QStringLiteral("insert into c000004 (CODIGO, FILIAL, CNPJ) values (:COD, :NOME, :CNPJ)"));
            // CNPJ is a parameter of both statements, whereas the code and the name exist only in
            // the insert and are therefore bound only from the second store on.
            q.param(QStringLiteral("CNPJ"), cnpjs[i]);
            if (i > 0)
                q.param(QStringLiteral("COD"), QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')))
                    .param(QStringLiteral("NOME"), QStringLiteral("LOJA %1").arg(i + 1));
            q.executar();
        }
        // Committed so that connections opened later, on their own, find the stores.
        c.confirmar();
    }
    void copiarBanco(const QString& cnpj) {
        // The file name is derived from the CNPJ, so the store and its database find each other
        // only when both helpers are given the same number.
        const QString arquivo = platform::mapearCaminho(core::arquivoBancoLoja(cnpj));
        ASSERT_TRUE(QFile::copy(banco.arquivo(), arquivo));
        // Keeps the test database's connection settings and changes only the file.
        db::Parametros p = banco.parametros();
        p.arquivo = arquivo;
        // Setting the administrator takes two connections to the same file, one that commits
        // explicitly and one that commits by itself. Both belong to this helper and close when it
        // returns.
        db::Conexao c{db::Modo::Explicito}, e{db::Modo::AutoCommit};
        c.abrir(p);
        e.abrir(p);
        // The password is the one janelaLogada() types by default, so the login also works after
        // switching to this store.
        core::definirAdmin(c, e, QStringLiteral("1234"));
    }

    // A logged-in window: admin, or the given login.
    std::unique_ptr<TfrmPrincipal> janelaLogada(const QString& login = QStringLiteral("admin"),
                                                const QString& senha = QStringLiteral("1234")) {
        // The login is armed before FormShow(), which opens the login window and returns only when
        // that window has been dealt with.
        auto w = janela();
        logarCom(login, senha);
        w->FormShow();
        // An EXPECT and not an ASSERT, because GoogleTest's ASSERT macros can only be used in
        // functions that return void.
        EXPECT_FALSE(w->programaEncerrado());
        return w;
    }
    // The screens opened, by class name, instead of the real ones.
    QStringList abertas;
    // Puts a recorder under each class name in the window's table of screens. Inserting under an
    // existing key replaces it, so the real screen no longer opens; names not listed keep theirs.
    void registrarTelas(TfrmPrincipal& w, const QStringList& classes) {
        for (const QString& c : classes)
            w.telas.insert(c, [this, c] { abertas << c; });
    }
    // Runs the statement on the module's main connection and commits it. It therefore reaches the
    // store whose database is open at that moment, and the other connections can see the change.
    void executarSql(const QString& sql) {
        db::Conexao& c = core::frmmodulo().Conexao;
        db::Consulta(c, sql).executar();
        c.confirmar();
    }
    // Closes the next modal window without accepting it; records its class.
    QString modalFechada;
    void fecharProximaModal() {
        // Must be armed before the command that opens the window. The timer fires in the first
        // event loop that runs, so when no window opened it records "nenhuma" instead of a class
        // name.
        QTimer::singleShot(0, [this] {
            QWidget* j = QApplication::activeModalWidget();
            modalFechada = j ? QString::fromLatin1(j->metaObject()->className()) : QStringLiteral("nenhuma");
            if (auto* d = qobject_cast<QDialog*>(j))
                d->reject();
        });
    }
    void fechar(TfrmPrincipal& w) {
        // Replaces any replies left over, so that the question about ending the program is the one
        // answered with yes.
        dialogos->respostas = {true};
        w.close();
    }

    // Types into the login window once it is shown.
    static void logarCom(const QString& login, const QString& senha) {
        // The texts are captured by value because the timer fires after this function has
        // returned, once the login window runs its own loop.
        QTimer::singleShot(0, [login, senha] {
            auto* j = qobject_cast<core::Tfrmsenha*>(QApplication::activeModalWidget());
            // An ASSERT inside the lambda leaves only the lambda: it records the failure, but the
            // test body itself goes on.
            ASSERT_NE(j, nullptr);
            j->EditUsuario->setText(login);
            j->EditSenha->setText(senha);
            j->bentrar->click();
        });
    }
};

// A new installation's store reads "EMPRESA" until its sheet is filled in:
// once saved there, the status bar names the company without a restart.
TEST_F(Principal, BarraDeStatusNomeiaAEmpresaGravadaNaFicha) {
    auto w = janelaLogada();
    w->show();
    ASSERT_EQ(w->spnl147->text(), QStringLiteral("EMPRESA"));
    // Runs while abrir() below is blocked in the company window, so the name changes in the
    // database while that window is still open.
    QTimer::singleShot(0, [this] {
        // what the sheet's save leaves in the store's row
        executarSql(QStringLiteral("update c000004 set FILIAL = 'PADARIA BOM PÃO' where CODIGO = '000001'"));
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            d->reject();
    });
    // Returns once the window is closed. The label is compared after that, so this covers the
    // refresh that follows the closing.
    w->abrir(QStringLiteral("Tfrmempresa"));
    EXPECT_EQ(w->spnl147->text(), QStringLiteral("PADARIA BOM PÃO"));
    fechar(*w);
}

// The plain path with one store: login, the labels of the status bar, the rights of the
// administrator, and then closing, which a "no" stops and a "yes" completes.
TEST_F(Principal, IniciaPedeLoginMostraAJanelaEFechaComConfirmacao) {
    auto w = janela();
    logarCom(QStringLiteral("admin"), QStringLiteral("1234"));
    w->FormShow();
    w->show();
    EXPECT_FALSE(w->programaEncerrado());
    EXPECT_EQ(w->spnlUsu->text(), QStringLiteral("admin"));
    EXPECT_EQ(w->spnl47->text(), QStringLiteral("LOCALHOST"));
    EXPECT_EQ(w->spnl147->text(), QStringLiteral("EMPRESA"));
    // With a single store there is nothing to choose, so the group of store buttons stays hidden.
    EXPECT_TRUE(w->rgmultiloja->isHidden());
    EXPECT_TRUE(w->acUsuarios->isEnabled());
    EXPECT_TRUE(w->Action76->isEnabled());
    EXPECT_EQ(core::frmmodulo().cod_usuario.isEmpty(), false);
    // the terminal asked after the login (the proposed one) joins the caption
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Ombri - Server    Terminal: 001"));

    // Each reply list is set just before its close(), so the first attempt meets a "no" and the
    // second a "yes".
    dialogos->respostas = {false};
    w->close();
    EXPECT_TRUE(w->isVisible());
    dialogos->respostas = {true};
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(dialogos->chamadas.back().texto, QStringLiteral("Confirma o encerramento do Sistema?"));
}

TEST_F(Principal, SenhaErradaENaoEncerraOPrograma) {
    auto w = janela();
    // This "no" answers the offer to try again and is what ends the program. It is set before
    // FormShow(), because the question comes up while that call is still running.
    dialogos->respostas = {false};
    logarCom(QStringLiteral("admin"), QStringLiteral("errada"));
    w->FormShow();
    EXPECT_TRUE(w->programaEncerrado());
    ASSERT_FALSE(dialogos->chamadas.empty());
    EXPECT_EQ(dialogos->chamadas[0].titulo, QStringLiteral("Atenção"));
    // The comparison is exact, including the carriage return between the two sentences and the run
    // of blanks at the end.
    EXPECT_EQ(dialogos->chamadas[0].texto,
              QStringLiteral("Usuário ou Senha inválida, ou usuário não tem permissão!\rDeseja tentar outra vez?          "));
}

// A login that exists but has no rights at all: the window opens, its commands are disabled, and
// changing the user stays possible.
TEST_F(Principal, UsuarioSemDireitoTemAcoesDesabilitadas) {
    db::Conexao& c = core::frmmodulo().Conexao;
    // Creates only the login. The commit that follows makes it visible to the login check
    // whichever connection that uses.
    core::gravarLogin(c, QStringLiteral("ze"), QStringLiteral("55"));
    c.confirmar();
    auto w = janela();
    logarCom(QStringLiteral("ze"), QStringLiteral("55"));
    w->FormShow();
    EXPECT_FALSE(w->acUsuarios->isEnabled());
    EXPECT_FALSE(w->Action76->isEnabled());
    EXPECT_TRUE(w->trocausuario->isEnabled());
    dialogos->respostas = {true};
    w->close();
}

// With two stores the window logs in to the first by itself and offers both as buttons. Choosing
// the second switches the database and asks for the login again.
TEST_F(Principal, DuasLojasMostraAEscolhaELogaNaPrimeira) {
    // The second CNPJ contains letters, so the naming of the store's file has to cope with more
    // than digits.
    const QString a = QStringLiteral("11.222.333/0001-81"), b = QStringLiteral("12.ABC.345/01DE-35");
    lojasNoServidor({a, b});
    copiarBanco(a);
    copiarBanco(b);
    auto w = janela();
    logarCom(QStringLiteral("admin"), QStringLiteral("1234"));
    w->FormShow();
    // An ASSERT, since the store buttons used below mean nothing if the start was abandoned.
    ASSERT_FALSE(w->programaEncerrado());
    EXPECT_FALSE(w->rgmultiloja->isHidden());
    ASSERT_EQ(w->grupoLojas->buttons().size(), 2);
    // The buttons are numbered from zero by store position, so button 1 is the second store.
    EXPECT_EQ(w->grupoLojas->button(1)->text(), QStringLiteral("LOJA 2"));
    EXPECT_EQ(w->MultilojaIndexAtual, 0);
    EXPECT_EQ(core::frmmodulo().Conexao.parametros().arquivo, platform::mapearCaminho(core::arquivoBancoLoja(a)));
    EXPECT_EQ(w->spnlUsu->text(), QStringLiteral("admin"));

    // The second store: its own database and a new login.
    logarCom(QStringLiteral("admin"), QStringLiteral("1234"));
    // The click returns only after the second login has been answered, so the index and the
    // connection can be compared straight away.
    w->grupoLojas->button(1)->click();
    EXPECT_EQ(w->MultilojaIndexAtual, 1);
    EXPECT_EQ(core::frmmodulo().Conexao.parametros().arquivo, platform::mapearCaminho(core::arquivoBancoLoja(b)));
    dialogos->respostas = {true};
    w->close();
}

// Choosing a store whose database cannot be opened must not end the program: it reports the error
// and goes back to the first store.
TEST_F(Principal, LojaSemBancoDaErroEVoltaAPrimeira) {
    const QString a = QStringLiteral("11.222.333/0001-81"), b = QStringLiteral("22.333.444/0001-90");
    lojasNoServidor({a, b});
    // Only the first store gets a file, which makes the second one impossible to open.
    copiarBanco(a);
    auto w = janela();
    logarCom(QStringLiteral("admin"), QStringLiteral("1234"));
    w->FormShow();
    ASSERT_FALSE(w->programaEncerrado());
    // Cleared so that entry 0 is the first message caused by the click and not one from the start.
    dialogos->chamadas.clear();
    // Armed ahead of the click, because a login window that comes up during it would otherwise
    // block the test.
    logarCom(QStringLiteral("admin"), QStringLiteral("1234"));
    w->grupoLojas->button(1)->click();
    ASSERT_FALSE(dialogos->chamadas.empty());
    EXPECT_TRUE(dialogos->chamadas[0].texto.startsWith(QStringLiteral("Não foi possível abrir o banco de dados da loja.")));
    EXPECT_FALSE(w->programaEncerrado());
    EXPECT_EQ(w->MultilojaIndexAtual, 0);
    // The button has to follow the return to the first store too; a click alone would leave the
    // second one checked.
    EXPECT_TRUE(w->grupoLojas->button(0)->isChecked());
    EXPECT_EQ(core::frmmodulo().Conexao.parametros().arquivo, platform::mapearCaminho(core::arquivoBancoLoja(a)));
    EXPECT_EQ(w->spnlUsu->text(), QStringLiteral("admin"));
    dialogos->respostas = {true};
    w->close();
}

TEST_F(Principal, SemLojaNaoPedeLoginEEncerra) {
    lojasNoServidor({});
    // No login is armed here. If the window asked for one, FormShow() would not return, so
    // reaching the next line is part of the check.
    auto w = janela();
    w->FormShow();
    EXPECT_TRUE(w->programaEncerrado());
    EXPECT_TRUE(w->grupoLojas->buttons().isEmpty());
    // The session may not exist at all when the start ends this early, so the pointer is tested
    // before its user.
    EXPECT_FALSE(w->sessao() && w->sessao()->usuario());
}

// As the program starts: the login window comes up once the main database is
// open and the report database attaches behind it. One that cannot be opened
// ends the program at "ENTRAR" with the start's message, never the question
// of a wrong password.
TEST_F(Principal, RelatorioInacessivelEncerraAoEntrar) {
    // The module in use goes first, so that it no longer holds the report database when that file
    // is removed.
    core::definirModulo(nullptr);
    ASSERT_TRUE(QFile::remove(pasta.filePath(QStringLiteral("C/Ombrisa/Server/BD/RELATORIO.fdb"))));
    // The opening is started on its own and its result is handed to criarModulo(), the two-step
    // way in which the report database is attached behind the login.
    auto preparo = core::iniciarModulo();
    core::definirModulo(core::criarModulo(preparo));
    auto w = janela();
    // Name and password are right, so the refusal that follows can only come from the report
    // database.
    logarCom(QStringLiteral("admin"), QStringLiteral("1234"));
    w->FormShow();
    EXPECT_TRUE(w->programaEncerrado());
    EXPECT_FALSE(w->sessao() && w->sessao()->usuario());
    // Exactly one dialog: the start's message, with no question about another attempt after it.
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].tipo, QStringLiteral("Mensagem"));
    EXPECT_EQ(dialogos->chamadas[0].titulo, QStringLiteral("Varlento"));
    // The main database did open, but ending the program closes it as well.
    EXPECT_FALSE(core::frmmodulo().Conexao.aberta());
}

// Checks three habits of the user screen: the focused field is painted, Enter moves to the next
// field, and the desk code can be taken from a lookup.
TEST_F(Principal, TelaDeUsuariosPintaOFocoEEnterAvancaECaixaVemDaLista) {
    core::Tfrmusuario tela;
    tela.show();
    // Keyboard focus, and with it the painting, is only given in the active window, so the window
    // is made active and then waited for.
    QApplication::setActiveWindow(&tela);
    tela.incluir();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tela));
    tela.eusuario->setFocus();
    // This colour marks the focused field. It is checked on both fields because Enter has to move
    // it on and not just add a second painted field.
    EXPECT_EQ(tela.eusuario->palette().color(QPalette::Base), QColor(248, 250, 160));
    QTest::keyClick(tela.eusuario, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), tela.esenha);
    EXPECT_EQ(tela.esenha->palette().color(QPalette::Base), QColor(248, 250, 160));
    EXPECT_NE(tela.eusuario->palette().color(QPalette::Base), QColor(248, 250, 160));

    // Armed before the lookup button is clicked. Accepting without choosing takes the row that is
    // current when the lookup opens, desk 000099.
    QTimer::singleShot(0, [] {
        auto* j = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(j, nullptr);
        EXPECT_EQ(j->objectName(), QStringLiteral("frmloc_caixa"));
        j->accept();
    });
    tela.bloccaixa->click();
    EXPECT_EQ(tela.ecod_caixa->text(), QStringLiteral("000099"));
    // Ends the inclusion, so that nothing of it stays pending.
    tela.cancelar();
}

// An include or a change abandoned by any way out leaves nothing in the main
// connection's transaction for the next unrelated commit to make permanent.
TEST_F(Principal, TelaDeUsuariosDesfazOPendenteEmTodaSaida) {
    db::Conexao& c = core::frmmodulo().Conexao;
    // Counts the rights on the same connection the screen uses, so rows that were inserted but not
    // yet committed are counted as well.
    auto direitosGravados = [&] {
        db::Consulta q(c, QStringLiteral("select count(*) as N from c000067"));
        q.proxima();
        return q.inteiro(QStringLiteral("N"));
    };
    const auto antes = direitosGravados();
    // The last way out closes the dialog as accepted although nothing was saved, which must be
    // undone just like the other two.
    const std::function<void(core::Tfrmusuario&)> saidas[] = {
        [](core::Tfrmusuario& t) { t.close(); },
        [](core::Tfrmusuario& t) { t.reject(); },
        [](core::Tfrmusuario& t) { t.done(QDialog::Accepted); },
    };
    for (const auto& sair : saidas) {
        // A fresh screen for each way out, since each round ends with its screen closed.
        core::Tfrmusuario tela;
        tela.show();
        tela.incluir();
        tela.eusuario->setText(QStringLiteral("novo"));
        sair(tela);
        c.confirmar();  // somebody else's commit on the same connection
        // Rows left behind by the inclusion would have been committed by the line above and would
        // show here as a higher count.
        EXPECT_EQ(direitosGravados(), antes);
    }
    // the fields take what the login window takes
    core::Tfrmusuario tela;
    // Longer texts could be saved here but never typed at the login, which is why the limits of 15
    // and 10 are pinned.
    EXPECT_EQ(tela.eusuario->maxLength(), 15);
    EXPECT_EQ(tela.esenha->maxLength(), 10);
}

// "Vendedor:" takes an active salesman: a code typed is looked for among
// them, and the lookup lists only them; "Caixa Pad:" looks for the
// salesman's desk and otherwise opens the desk lookup.
TEST_F(Principal, TelaDeUsuariosVendedorECaixaAoSairDosCampos) {
    // Two active employees who differ in F_VENDEDOR: 000005 is a salesman, 000006 is not.
    executarSql(QStringLiteral("insert into c000008 (CODIGO, NOME, SITUACAO, F_VENDEDOR) values ('000005', 'ANA', 1, 1)"));
    executarSql(QStringLiteral("insert into c000008 (CODIGO, NOME, SITUACAO, F_VENDEDOR) values ('000006', 'BRUNO', 1, 0)"));
    core::Tfrmusuario tela;
    tela.show();
    tela.incluir();

    tela.ecodvendedor->setText(QStringLiteral("5"));
    // Called directly in place of moving the focus. It pads the code typed, 5 to 000005, and fills
    // in the name.
    tela.sairVendedor();
    EXPECT_EQ(tela.ecodvendedor->text(), QStringLiteral("000005"));
    EXPECT_EQ(tela.evendedor->text(), QStringLiteral("ANA"));
    EXPECT_TRUE(dialogos->chamadas.empty());

    // Starts at -1, so a lookup that never opened cannot be mistaken for an empty one.
    int linhasDoLookup = -1;
    QTimer::singleShot(0, [&] {
        auto* j = qobject_cast<cadastros::Tfrmloc_funci*>(QApplication::activeModalWidget());
        ASSERT_NE(j, nullptr);
        // Read inside the callback, while the lookup still exists.
        linhasDoLookup = j->modelo->rowCount();
        j->accept();
    });
    tela.ecodvendedor->setText(QStringLiteral("6"));  // an employee, but no salesman
    tela.sairVendedor();
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].titulo, QStringLiteral("Erro"));
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Registro não encontrado!!"));
    EXPECT_EQ(linhasDoLookup, 1);
    // The code typed was 6. What is here now came from the lookup, whose only row is the salesman
    // 000005.
    EXPECT_EQ(tela.ecodvendedor->text(), QStringLiteral("000005"));

    fecharProximaModal();  // the desk lookup: no desk belongs to the salesman
    tela.ecod_caixa->setText(QStringLiteral("000001"));
    tela.sairCaixa();
    // The desk lookup is a plain QDialog, so that is the class name recorded.
    EXPECT_EQ(modalFechada, QStringLiteral("QDialog"));
    EXPECT_EQ(dialogos->chamadas.back().texto, QStringLiteral("Registro não encontrado!!"));
    // Rejecting the lookup leaves the code as it was typed.
    EXPECT_EQ(tela.ecod_caixa->text(), QStringLiteral("000001"));
    tela.cancelar();
}

// The login windows ask again with the stop sign, in the exact words.
TEST_F(Principal, LoginsPerguntamDeNovoComOSinalDePare) {
    // The window is shown and not executed, so the test can click its button directly. The
    // question it raises gets the scripted dialogs' default answer.
    core::Tfrmsenha_caixa caixa(core::frmmodulo().Conexao);
    caixa.show();
    caixa.ecaixa->setText(QStringLiteral("777"));
    caixa.bok->click();
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].texto,
              QStringLiteral("Caixa não cadastrado!            \rDeseja tentar outra vez?         "));
    EXPECT_EQ(dialogos->chamadas[0].icone, core::IconePergunta::Pare);
    EXPECT_FALSE(caixa.isVisible());  // "No" cancels

    // This checker refuses whatever is typed, so the test needs no user in the database to reach
    // the question.
    core::Tfrmsenha senha([](const QString&, const QString&) { return core::ResultadoLogin::Recusado; });
    senha.show();
    senha.EditUsuario->setText(QStringLiteral("admin"));
    senha.EditSenha->setText(QStringLiteral("9"));
    senha.bentrar->click();
    ASSERT_EQ(dialogos->chamadas.size(), 2u);
    EXPECT_EQ(dialogos->chamadas[1].icone, core::IconePergunta::Pare);
}

// Needs no fixture, because the list of access controls is fixed data inside the program.
TEST(ControlesAcesso, ListaInteiraEmGrupos) {
    int total = 0, semDetentor = 0;
    for (const core::GrupoControles& g : core::gruposControles()) {
        total += int(g.componentes.size());
        // Counts the groups that have no holder, that is, whose detentor is null.
        semDetentor += g.detentor ? 0 : 1;
    }
    // Pins the whole list. Adding or removing a component changes this total, and the number has
    // to be updated with it.
    EXPECT_EQ(total, 393);
    EXPECT_EQ(semDetentor, 5);
    const core::GrupoControles* c = core::grupoControles(QStringLiteral("Form.Clientes"));
    ASSERT_NE(c, nullptr);
    // form and the component names are C strings, so they are compared by content and not by
    // address.
    EXPECT_STREQ(c->form, "frmcliente");
    EXPECT_EQ(c->componentes.size(), 14u);
    EXPECT_STREQ(c->componentes.front(), "btExcluiPessoasautorizadas");
    EXPECT_EQ(core::legendaControle(QStringLiteral("frmcliente"), QStringLiteral("bincluir")), QStringLiteral("F2 | Incluir"));
    const core::GrupoControles* m = core::grupoControles(QStringLiteral("Form.Modelo de Documento Fiscal"));
    ASSERT_NE(m, nullptr);
    // A group may exist without any component, so a lookup that finds a group says nothing about
    // its size.
    EXPECT_TRUE(m->componentes.empty());
}

// Follows one grant all the way: ticked on the management screen, read by a new session, applied
// to a screen, and shown again when the management screen is reopened.
TEST_F(Principal, GerenciamentoConcedeControlesEATelaDesabilitaOsDemais) {
    db::Conexao& c = core::frmmodulo().conn;
    core::gravarLogin(c, QStringLiteral("ze"), QStringLiteral("55"));
    c.confirmar();
    QWidget principal;
    core::TfrmGerenciamento g(c, &principal);
    const auto itens = g.logins->findItems(QStringLiteral("ze"), Qt::MatchExactly);
    ASSERT_EQ(itens.size(), 1);
    // Making the login current decides whose rights the tree shows and whose rights gravar()
    // stores.
    g.logins->setCurrentItem(itens.front());
    const auto grupo = g.controles->findItems(QStringLiteral("Form.Clientes"), Qt::MatchExactly);
    ASSERT_EQ(grupo.size(), 1);
    for (int i = 0; i < grupo.front()->childCount(); ++i) {
        QTreeWidgetItem* item = grupo.front()->child(i);
        EXPECT_EQ(item->checkState(0), Qt::Unchecked);
        // The visible text is a caption, so the component is recognised by its name, kept in the
        // item's data under UserRole + 1.
        if (item->data(0, Qt::UserRole + 1).toString() == QLatin1String("bincluir"))
            item->setCheckState(0, Qt::Checked);
    }
    g.gravar();

    // Both sessions are created after gravar(), so they read the rights as they now stand.
    core::SessaoAcesso ze(c);
    ASSERT_EQ(ze.VerificaLogin(QStringLiteral("ze"), QStringLiteral("55")), core::ResultadoLogin::Aceito);
    core::SessaoAcesso admin(c);
    ASSERT_EQ(admin.VerificaLogin(QStringLiteral("admin"), QStringLiteral("1234")), core::ResultadoLogin::Aceito);

    // A screen of the group: buttons and a menu action under the listed names.
    auto montar = [](QWidget& tela) {
        // bincluir, bexcluir and the action Excluir1 are controls of the group. bsair is not, and
        // shows that controls outside the list are left alone.
        for (const char* n : {"bincluir", "bexcluir", "bsair"}) {
            auto* b = new QPushButton(&tela);
            b->setObjectName(QString::fromLatin1(n));
        }
        auto* a = new QAction(&tela);
        a->setObjectName(QStringLiteral("Excluir1"));
    };
    QWidget telaZe, telaAdmin;
    montar(telaZe);
    montar(telaAdmin);
    // The result is the number of controls disabled. Of the three listed ones bincluir was
    // granted, so 2 remain: bexcluir and Excluir1.
    EXPECT_EQ(core::aplicarDireitosControles(&telaZe, QStringLiteral("Form.Clientes"), &ze), 2);
    EXPECT_TRUE(telaZe.findChild<QPushButton*>(QStringLiteral("bincluir"))->isEnabled());
    EXPECT_FALSE(telaZe.findChild<QPushButton*>(QStringLiteral("bexcluir"))->isEnabled());
    EXPECT_TRUE(telaZe.findChild<QPushButton*>(QStringLiteral("bsair"))->isEnabled());
    EXPECT_FALSE(telaZe.findChild<QAction*>(QStringLiteral("Excluir1"))->isEnabled());
    EXPECT_EQ(core::aplicarDireitosControles(&telaAdmin, QStringLiteral("Form.Clientes"), &admin), 0);
    // Without a session nothing is disabled, and the count is 0.
    EXPECT_EQ(core::aplicarDireitosControles(&telaZe, QStringLiteral("Form.Clientes"), nullptr), 0);

    // Reopened, the screen shows the grant.
    core::TfrmGerenciamento outra(c, &principal);
    outra.logins->setCurrentItem(outra.logins->findItems(QStringLiteral("ze"), Qt::MatchExactly).front());
    const auto g2 = outra.controles->findItems(QStringLiteral("Form.Clientes"), Qt::MatchExactly).front();
    // Counts all ticks of the group, so a grant that spread to other controls would show as more
    // than 1.
    int marcados = 0;
    for (int i = 0; i < g2->childCount(); ++i)
        marcados += g2->child(i)->checkState(0) == Qt::Checked ? 1 : 0;
    EXPECT_EQ(marcados, 1);
}

// The rights keys of the window's actions, as they are stored.
const char* const kAcoes[] = {
    "Action9",  "Action10", "Action12", "Action11", "Action1",  "Action14", "Action13", "Action86",     "Action68",
    "Action18", "Action22", "Action19", "Action21", "Action20", "Action4",  "Action25", "Action28",     "Action27",
    "Action32", "Action30", "Action84", "Action33", "Action31", "Action26", "Action29", "Action5",      "Action38",
    "Action36", "Action35", "Action37", "Action41", "Action40", "Action34", "Action23", "Action45",     "Action49",
    "Action83", "Action50", "Action42", "Action6",  "Action44", "Action43", "Action85", "actManifesto", "Action72",
    "Action73", "Action71", "Action3",  "Action74", "Action75", "Action8",  "Action54", "Action53",     "Action55",
    "Action65", "Action56", "Action60", "Action58", "Action59", "Action61", "Action57", "Action62",     "Action82",
    "Action76", "trocasenha", "trocausuario", "Action24", "mensagensinternas", "Action2", "Action15", "Action79",
    "Action16", "Action17", "Action39", "Action46", "Action47", "Action48", "Action77", "Action7",  "Action51",
    "Action52", "Action63", "Action64", "Action66", "Action67", "Action70", "Action78", "acUsuarios", "acLogUsuarios"};

// Checks the names and the order of the ribbon's tabs, then takes a picture of the window to make
// sure that the ribbon is really painted.
TEST_F(Principal, FaixaDeSeteAbasFotografada) {
    auto w = janelaLogada();
    w->show();
    // The picture is taken only after the window system has shown the window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QStringList abas;
    for (int i = 0; i < w->dxRibbon1->count(); ++i)
        abas << w->dxRibbon1->tabText(i);
    EXPECT_EQ(abas, (QStringList{QStringLiteral("Principal"), QStringLiteral("Estoque"), QStringLiteral("Financeiro"),
                                 QStringLiteral("Movimento"), QStringLiteral("Fiscal"), QStringLiteral("Relatórios"),
                                 QStringLiteral("Configurações")}));
    EXPECT_EQ(w->botaoControle->text(), QStringLiteral("Controle"));
    const QImage foto = w->grab().toImage();
    ASSERT_FALSE(foto.isNull());
    // saved in the build folder (the test's working folder) for a look
    const QString arquivo = QDir::current().filePath(QStringLiteral("faixa_principal.png"));
    ASSERT_TRUE(foto.save(arquivo));
    EXPECT_GT(QFileInfo(arquivo).size(), 0);
    // the ribbon is painted: its part of the picture is not one flat colour
    const QRect faixa = w->dxRibbon1->geometry().translated(w->centralWidget()->pos());
    // Samples every third pixel along one line, 10 pixels below the ribbon's top edge, and
    // collects the different colours. A ribbon that was not painted would give just one.
    QSet<QRgb> cores;
    for (int x = faixa.left(); x < faixa.right(); x += 3)
        cores.insert(foto.pixel(x, faixa.top() + 10));
    EXPECT_GT(cores.size(), 1);
    fechar(*w);
}

// Two small things of the logged-in window: the calculator opens from its ribbon button, and the
// control menu shows the program's version.
TEST_F(Principal, CalculadoraPelaFaixaESobreComAVersao) {
    auto w = janelaLogada();
    QToolButton* calculadora = w->findChild<QToolButton*>(QStringLiteral("btAction66"));
    ASSERT_NE(calculadora, nullptr);
    EXPECT_EQ(calculadora->text(), QStringLiteral("Calculadora"));
    ASSERT_TRUE(calculadora->isEnabled());
    bool donoPrincipal = false;
    // Armed by hand instead of with fecharProximaModal(), because the parent also has to be looked
    // at while the dialog is still open.
    QTimer::singleShot(0, [&] {
        QWidget* j = QApplication::activeModalWidget();
        modalFechada = j ? QString::fromLatin1(j->metaObject()->className()) : QStringLiteral("nenhuma");
        donoPrincipal = j && j->parentWidget() == w.get();
        if (auto* d = qobject_cast<QDialog*>(j))
            d->reject();
    });
    calculadora->click();
    EXPECT_EQ(modalFechada, QStringLiteral("core::Tfrmcalc"));
    EXPECT_TRUE(donoPrincipal);

    // "Sobre" names the version the program file carries
    const QString versao = core::versaoPrograma();
    // Without this check an empty version would let a bare label pass the comparison below.
    ASSERT_FALSE(versao.isEmpty());
    QStringList textos;
    for (QLabel* l : w->menuControle->findChildren<QLabel*>())
        textos << l->text();
    EXPECT_TRUE(textos.contains(QStringLiteral("Versão ") + versao)) << textos.join(QLatin1Char('|')).toStdString();
    fechar(*w);
}

// An action's object name is also the key under which its right is stored, so the window, the
// management screen and the list above must agree name for name.
TEST_F(Principal, AcoesSaoDireitosPeloNomeEOsDireitosHabilitam) {
    // Sets are compared, so the order of the list does not matter, but one name too many or too
    // few on either side does.
    QSet<QString> esperadas;
    for (const char* n : kAcoes)
        esperadas.insert(QString::fromLatin1(n));
    {
        // The block ends this window's life before another user logs in below.
        auto w = janela();
        QSet<QString> nomes;
        // Only direct children of the window count as rights. Action81 lies deeper, which is why
        // it is absent from this set and yet found by the search through all levels further down.
        for (QAction* a : w->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
            if (!a->objectName().isEmpty())
                nomes.insert(a->objectName());
        EXPECT_EQ(nomes, esperadas);
        // the keyboard-only actions are no rights
        EXPECT_NE(w->findChild<QAction*>(QStringLiteral("Action81")), nullptr);
        EXPECT_FALSE(nomes.contains(QStringLiteral("Action80")));
        // These six are disabled from the moment they are created, before anybody has logged in.
        for (const char* n : {"Action7", "Action15", "Action38", "Action51", "Action52", "Action73"})
            EXPECT_FALSE(w->acao(QString::fromLatin1(n))->isEnabled()) << n;
        EXPECT_EQ(w->acao(QStringLiteral("Action9"))->shortcut(), QKeySequence(Qt::Key_F1));
        EXPECT_EQ(w->acao(QStringLiteral("Action10"))->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F));
        EXPECT_EQ(w->acao(QStringLiteral("Action18"))->shortcut(), QKeySequence(Qt::ALT | Qt::Key_C));
        EXPECT_EQ(w->acao(QStringLiteral("mensagensinternas"))->shortcut(), QKeySequence(Qt::Key_F12));
        EXPECT_EQ(w->acao(QStringLiteral("Action9"))->property("categoria").toString(), QStringLiteral("Cadastros"));
        // the management screen offers them under their names
        core::TfrmGerenciamento g(core::frmmodulo().conn, w.get());
        // The list shows captions; the name used for the right is kept under UserRole.
        QSet<QString> oferecidas;
        for (int i = 0; i < g.acoes->count(); ++i)
            oferecidas.insert(g.acoes->item(i)->data(Qt::UserRole).toString());
        EXPECT_EQ(oferecidas, esperadas);
    }

    // A user granted "Clientes" alone.
    db::Conexao& c = core::frmmodulo().conn;
    core::gravarLogin(c, QStringLiteral("ze"), QStringLiteral("55"));
    c.confirmar();
    // This session serves only to learn the new user's id, under which the rights are then stored.
    core::SessaoAcesso s(c);
    ASSERT_EQ(s.VerificaLogin(QStringLiteral("ze"), QStringLiteral("55")), core::ResultadoLogin::Aceito);
    // Action7 and Action38 are granted although both start disabled, which brings out the
    // difference checked below: the first stays disabled and the second is enabled.
    core::gravarDireitos(c, s.usuario()->id,
                         {QStringLiteral("Action9"), QStringLiteral("Action7"), QStringLiteral("Action38")}, {});
    auto w = janelaLogada(QStringLiteral("ze"), QStringLiteral("55"));
    EXPECT_TRUE(w->acao(QStringLiteral("Action9"))->isEnabled());
    EXPECT_FALSE(w->acao(QStringLiteral("Action10"))->isEnabled());
    EXPECT_FALSE(w->acao(QStringLiteral("Action45"))->isEnabled());
    // Each ribbon button is named "bt" plus its action's name and follows that action's state.
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("btAction45"))->isEnabled());
    EXPECT_TRUE(w->findChild<QToolButton*>(QStringLiteral("btAction9"))->isEnabled());
    // granted or not, the actions created disabled stay so, but for the client
    // summary, which has no other way in
    EXPECT_FALSE(w->acao(QStringLiteral("Action7"))->isEnabled());
    EXPECT_TRUE(w->acao(QStringLiteral("Action38"))->isEnabled());
    EXPECT_TRUE(w->trocausuario->isEnabled());
    // F5 does not go round the withheld "Vendas"
    registrarTelas(*w, {QStringLiteral("Tfrmvenda_inicio")});
    dialogos->chamadas.clear();
    // Triggered directly, as the F5 key would. Without the right to Action45 it must neither open
    // the sale nor say anything.
    w->findChild<QAction*>(QStringLiteral("Action81"))->trigger();
    EXPECT_TRUE(abertas.isEmpty());
    EXPECT_TRUE(dialogos->chamadas.empty());
    fechar(*w);
}

// One setting, CADASTRO_PRODUTO, decides which product screen and which price lookup are opened.
// The test changes it while the window is open, so it has to be read at each command.
TEST_F(Principal, ProdutosEConsultaDePrecoSeguemOCadastroDeProdutos) {
    struct Caso {
        const char* cadastro;
        const char* produtos;
        const char* consulta;
    };
    // An empty name means that no screen is expected. PECAS is the only value with a price lookup
    // of its own, and its lower-case twin shows that the comparison is exact.
    const Caso casos[] = {
        {"NORMAL", "Tfrmproduto", "Tfrmproduto_consultapreco"},
        {"LIGHT", "Tfrmproduto_ligth", "Tfrmproduto_consultapreco"},
        {"FARMA", "Tfrmproduto_farma", "Tfrmproduto_consultapreco"},
        {"PECAS", "Tfrmproduto_auto", "Tfrmloc_produto_auto"},
        {"", "", ""},
        {"pecas", "", ""},
    };
    auto w = janelaLogada();
    // The recorders take the place of the six possible screens, so none of them opens for real and
    // the names can be compared.
    registrarTelas(*w, {QStringLiteral("Tfrmproduto"), QStringLiteral("Tfrmproduto_ligth"), QStringLiteral("Tfrmproduto_farma"),
                        QStringLiteral("Tfrmproduto_auto"), QStringLiteral("Tfrmproduto_consultapreco"),
                        QStringLiteral("Tfrmloc_produto_auto")});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cadastro);
        // The value is bound as a parameter, so the empty string is stored as given, like any
        // other value.
        db::Consulta q(core::frmmodulo().Conexao, QStringLiteral("update c000001 set CADASTRO_PRODUTO = :C"));
        q.param(QStringLiteral("C"), QString::fromLatin1(c.cadastro));
        q.executar();
        core::frmmodulo().Conexao.confirmar();
        abertas.clear();
        dialogos->chamadas.clear();
        w->acao(QStringLiteral("Action4"))->trigger();
        w->acao(QStringLiteral("Action27"))->trigger();
        QStringList esperadas;
        // Skips the empty names, so a row without screens leaves an empty list to compare with.
        for (const char* e : {c.produtos, c.consulta})
            if (*e)
                esperadas << QString::fromLatin1(e);
        EXPECT_EQ(abertas, esperadas);
        // any other value opens nothing and shows nothing
        EXPECT_TRUE(dialogos->chamadas.empty());
    }
    // "Orçamentos" opens the quote screen
    core::frmmodulo().vterminal = QStringLiteral("001");
    fecharProximaModal();
    w->acao(QStringLiteral("Action49"))->trigger();
    EXPECT_EQ(modalFechada, QStringLiteral("orcamentos::TfrmOrcamento"));
    // "NF-e" opens the output-invoice list
    fecharProximaModal();
    w->acao(QStringLiteral("Action43"))->trigger();
    EXPECT_EQ(modalFechada, QStringLiteral("fiscal::Tfrmnotafiscal_menu"));
    // "Memorando de Exportação" opens the export memoranda
    fecharProximaModal();
    w->acao(QStringLiteral("Action44"))->trigger();
    EXPECT_EQ(modalFechada, QStringLiteral("fiscal::Tfrmmemorando_menu"));
    // "Notas de Vendas" opens the sales manager
    fecharProximaModal();
    w->acao(QStringLiteral("Action42"))->trigger();
    EXPECT_EQ(modalFechada, QStringLiteral("vendas_admin::Tfrmnotas_venda"));
    // every command of the ribbon has its screen; a screen the program does
    // not have answers that it is not available
    dialogos->chamadas.clear();
    // A class name that is not in the window's table, which must end in a message and not in a
    // crash or in silence.
    w->abrir(QStringLiteral("TfrmSemTelaNestaVersao"));
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Função não disponível nesta versão."));
    fechar(*w);
}

// The window installs the sale cancellation that the invoice screens call once an invoice is cancelled: no release,
// no question, and the data module's flag cleared.
TEST_F(Principal, CancelamentoDeVendaInstaladoParaAsNotas) {
    // Building the window is what installs the function called below; the invoice code itself only
    // knows the hook.
    auto w = janelaLogada();
    // The accounts for cash and credit sales, set before the cancellation has to write its entry
    // in the cash book.
    executarSql(QStringLiteral("update c000001 set PLANO_VENDA_AV = '000010', PLANO_VENDA_AP = '000011'"));
    executarSql(QStringLiteral("update c000045 set SITUACAO = 1, DATA = '2026-03-10' where CODIGO = '000099'"));
    // A sale of 25 paid wholly in cash at the desk opened above, so its cancellation has to show
    // up in that desk's cash book.
    executarSql(QStringLiteral("insert into c000048 (CODIGO, DATA, CODCLIENTE, CODCAIXA, CLIENTE, NRVENDA, SITUACAO, "
                               "NUMERO_CUPOM_FISCAL, MEIO_DINHEIRO, TOTAL) values ('000500', '2026-03-10 10:00', "
                               "'S/CLIE', '000099', 'CONSUMIDOR', '000500', 1, '000321', 25, 25)"));
    // Set to true beforehand, so that finding it false afterwards proves the function cleared it.
    core::frmmodulo().cancelou_venda_nf = true;
    dialogos->chamadas.clear();
    EXPECT_TRUE(fiscal::cancelarVenda(QStringLiteral("000500")));
    EXPECT_TRUE(dialogos->chamadas.empty());
    EXPECT_FALSE(core::frmmodulo().cancelou_venda_nf);
    // Joins the sale with its cash entry through the entry's text. 2|-25|25 reads as: the sale is
    // cancelled, the entry's value is minus 25, and 25 left the desk.
    EXPECT_EQ(teste::linhasConsulta(core::frmmodulo().Conexao,
                                    QStringLiteral("select v.SITUACAO, c.VALOR, c.SAIDA from c000048 v join c000044 c on "
                                                   "c.HISTORICO starting with 'CANCELAMENTO Venda No. 000500'")),
              QStringLiteral("2|-25|25"));
    fechar(*w);
}

// Follows F5 through the choice of the desk: no default desk, a closed one, an open one, and the
// desk login when default desks are switched off. Returns and warranties then take the same road.
TEST_F(Principal, F5TomaOCaminhoDoCaixaDaVenda) {
    auto w = janelaLogada();
    w->show();
    // Shortcuts only work in the active window, so it is activated and waited for before the first
    // key.
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    registrarTelas(*w, {QStringLiteral("Tfrmvenda_inicio")});
    const QString codigo = w->sessao()->usuario()->codigo;
    // Clears what the command is expected to set, so each value found afterwards comes from this
    // key press and not from an earlier one.
    auto f5 = [&] {
        abertas.clear();
        dialogos->chamadas.clear();
        core::frmmodulo().natoperacao.clear();
        core::frmmodulo().bcontinua_venda = false;
        QTest::keyClick(w.get(), Qt::Key_F5);
    };

    // Default desks, the user has none.
    executarSql(QStringLiteral("update c000001 set USA_CAIXA_PADRAO_USUARIO = 1"));
    f5();
    EXPECT_EQ(core::frmmodulo().natoperacao, QStringLiteral("venda"));
    EXPECT_TRUE(core::frmmodulo().bcontinua_venda);
    // Exactly one warning, and no screen: the missing default desk stops the command before
    // anything is opened.
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].tipo, QStringLiteral("aviso"));
    EXPECT_EQ(dialogos->chamadas[0].titulo, QStringLiteral("Atenção"));
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Voce não possui um caixa padrão! Favor verificar com o Administrador!"));
    EXPECT_TRUE(abertas.isEmpty());

    // A default desk that is closed, then open: no desk login is asked.
    executarSql(QStringLiteral("update c000003 set COD_CAIXA = '000099' where CODIGO = '%1'").arg(codigo));
    // In this table SITUACAO 2 is a closed desk and 1 an open one.
    executarSql(QStringLiteral("update c000045 set SITUACAO = 2 where CODIGO = '000099'"));
    // A guard, not a step: a desk login opened by mistake would be closed and its class recorded.
    fecharProximaModal();
    f5();
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Este caixa está fechado! Favor verificar..."));
    executarSql(QStringLiteral("update c000045 set SITUACAO = 1 where CODIGO = '000099'"));
    f5();
    EXPECT_TRUE(dialogos->chamadas.empty());
    EXPECT_EQ(abertas, QStringList{QStringLiteral("Tfrmvenda_inicio")});
    // Gives the guard's timer its turn if it has not fired yet. "nenhuma" then confirms that no
    // window was open.
    QCoreApplication::processEvents();
    EXPECT_EQ(modalFechada, QStringLiteral("nenhuma"));

    // Without default desks F5 asks the desk login; cancelled, it stops silently.
    executarSql(QStringLiteral("update c000001 set USA_CAIXA_PADRAO_USUARIO = 0"));
    fecharProximaModal();
    f5();
    EXPECT_EQ(modalFechada, QStringLiteral("core::Tfrmsenha_caixa"));
    EXPECT_TRUE(dialogos->chamadas.empty());
    EXPECT_TRUE(abertas.isEmpty());
    // The kind of operation is set before the desk is chosen, so it stays set even when the login
    // is cancelled.
    EXPECT_EQ(core::frmmodulo().natoperacao, QStringLiteral("venda"));

    // "Devolução" and "Garantia" open the same start in their modes, on the desk checked
    executarSql(QStringLiteral("update c000001 set USA_CAIXA_PADRAO_USUARIO = 1"));
    for (const auto& [acao, modo] : {std::pair{"Action46", "devolucao"}, std::pair{"Action47", "garantia"}}) {
        abertas.clear();
        // Emptied in each round, so that 000099 must have been put there by this very command.
        w->caixaVenda.clear();
        w->acao(QString::fromLatin1(acao))->trigger();
        EXPECT_EQ(abertas, QStringList{QStringLiteral("Tfrmvenda_inicio")}) << acao;
        EXPECT_EQ(core::frmmodulo().natoperacao, QString::fromLatin1(modo));
        // The sale's own context has to receive the mode as well, not just the data module.
        EXPECT_EQ(vendas::contextoVenda().natoperacao, QString::fromLatin1(modo));
        EXPECT_EQ(w->caixaVenda, QStringLiteral("000099"));
        EXPECT_NE(w->findChild<QToolButton*>(QStringLiteral("bt") + QString::fromLatin1(acao)), nullptr);
    }

    // Esc asks before closing; "no" keeps the window.
    dialogos->chamadas.clear();
    dialogos->respostas = {false};
    // Modal windows have been opened since the first activation, so the window is made active
    // again before Esc is sent.
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_Escape);
    ASSERT_FALSE(dialogos->chamadas.empty());
    EXPECT_EQ(dialogos->chamadas.back().texto, QStringLiteral("Confirma o encerramento do Sistema?"));
    EXPECT_TRUE(w->isVisible());
    fechar(*w);
}

// Goes through the three kinds of permission in front of a command: the stored right of the user,
// the release by a supervisor, and the login at a desk.
TEST_F(Principal, AutorizacoesDosComandos) {
    auto w = janelaLogada();
    registrarTelas(*w, {QStringLiteral("TfrmFormaPgto"), QStringLiteral("Tfrmconfig"), QStringLiteral("TFrmUpdater"),
                        QStringLiteral("Tfrmcaixa"), QStringLiteral("Tfrmexporta")});
    // The rights are stored under the user's code and not the login name, so the updates below
    // need it.
    const QString codigo = w->sessao()->usuario()->codigo;
    struct Caso {
        const char* acesso;
        bool abre;
    };
    // The right is changed under the open window and obeyed at once, so the command reads it each
    // time. LIMITADO is enough to open this screen; only NAO refuses it.
    for (const Caso& c : {Caso{"NAO", false}, Caso{"LIMITADO", true}, Caso{"SIM", true}}) {
        SCOPED_TRACE(c.acesso);
        executarSql(QStringLiteral("update c000067 set ACESSO = '%1' where CODUSUARIO = '%2' and FUNCAO starting with '01.07'")
                        .arg(QString::fromLatin1(c.acesso), codigo));
        abertas.clear();
        dialogos->chamadas.clear();
        w->acao(QStringLiteral("Action86"))->trigger();
        EXPECT_EQ(abertas.contains(QStringLiteral("TfrmFormaPgto")), c.abre);
        // Only the refusal is expected to speak; the other rounds check just that the screen was
        // opened.
        if (!c.abre) {
            ASSERT_EQ(dialogos->chamadas.size(), 1u);
            EXPECT_EQ(dialogos->chamadas[0].tipo, QStringLiteral("erro"));
            EXPECT_EQ(dialogos->chamadas[0].titulo, QStringLiteral("Atenção"));
            EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Acesso não permitido!"));
        }
    }

    // A refused supervisor release: "Configurações", "Atualização" and the accounting export.
    for (const QString& botao :
         {QStringLiteral("btAction24"), QStringLiteral("dxBarLargeButton31"), QStringLiteral("ExportaodeDados1")}) {
        SCOPED_TRACE(botao.toStdString());
        abertas.clear();
        dialogos->chamadas.clear();
        // Rejecting the supervisor's login is how the release gets refused here.
        fecharProximaModal();
        // Some of these commands are known only by the name of their button, so all three are
        // found and clicked as buttons.
        w->findChild<QToolButton*>(botao)->click();
        EXPECT_EQ(modalFechada, QStringLiteral("core::Tfrmsenha"));
        EXPECT_TRUE(abertas.isEmpty());
        ASSERT_FALSE(dialogos->chamadas.empty());
        EXPECT_EQ(dialogos->chamadas.back().titulo, QStringLiteral("Erro!"));
        EXPECT_EQ(dialogos->chamadas.back().texto, QStringLiteral("Acesso não permitido!"));
    }
    // a level-4 supervisor opens the settings and the accounting export
    logarCom(QStringLiteral("admin"), QStringLiteral("1234"));
    w->acao(QStringLiteral("Action24"))->trigger();
    EXPECT_EQ(abertas, QStringList{QStringLiteral("Tfrmconfig")});
    logarCom(QStringLiteral("admin"), QStringLiteral("1234"));
    w->findChild<QToolButton*>(QStringLiteral("ExportaodeDados1"))->click();
    // The list was not cleared between the two commands, so it holds both names in the order they
    // were opened.
    EXPECT_EQ(abertas, QStringList({QStringLiteral("Tfrmconfig"), QStringLiteral("Tfrmexporta")}));

    // "Atendimento Pré-Venda": the sale's right, then the desk login (cancelled here).
    registrarTelas(*w, {QStringLiteral("TfrmPrevenda")});
    // Two barriers in a row. With NAO the right already refuses, and no login appears; with SIM
    // the desk login opens and is cancelled, which gives a different message.
    for (const Caso& c : {Caso{"NAO", false}, Caso{"SIM", true}}) {
        SCOPED_TRACE(c.acesso);
        executarSql(QStringLiteral("update c000067 set ACESSO = '%1' where CODUSUARIO = '%2' and FUNCAO starting with '03.01'")
                        .arg(QString::fromLatin1(c.acesso), codigo));
        abertas.clear();
        dialogos->chamadas.clear();
        modalFechada.clear();
        // Armed only when a login is expected. Otherwise the timer would stay pending and close
        // the first window of a later step.
        if (c.abre)
            fecharProximaModal();
        w->findChild<QToolButton*>(QStringLiteral("btAction48"))->click();
        EXPECT_TRUE(abertas.isEmpty());
        // Empty means that no window was closed at all, since the field is cleared at the start of
        // each round.
        EXPECT_EQ(modalFechada, c.abre ? QStringLiteral("core::Tfrmsenha_caixa") : QString());
        ASSERT_EQ(dialogos->chamadas.size(), 1u);
        EXPECT_EQ(dialogos->chamadas[0].texto,
                  c.abre ? QStringLiteral("Não autorizado!") : QStringLiteral("Acesso não permitido!"));
    }

    // "Caixa" with the desk login cancelled.
    abertas.clear();
    dialogos->chamadas.clear();
    // Cancelling the desk login counts as not authorised, so the cash screen must not open.
    fecharProximaModal();
    w->acao(QStringLiteral("Action5"))->trigger();
    EXPECT_EQ(modalFechada, QStringLiteral("core::Tfrmsenha_caixa"));
    EXPECT_TRUE(abertas.isEmpty());
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].titulo, QStringLiteral("Aviso"));
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Não autorizado!"));
    fechar(*w);
}

// The company page is a fixed list of caption and value pairs, filled from the current store's
// row.
TEST_F(Principal, PaginaEmpresaMostraALojaAtual) {
    executarSql(QStringLiteral("update c000004 set ENDERECO = 'RUA A', CIDADE = 'MACEIO', CNPJ = '11.222.333/0001-81', "
                               "ATIVIDADE = 'COMERCIO' where CODIGO = '000001'"));
    auto w = janelaLogada();
    // Called directly, so the page can be checked without opening the menu that shows it.
    w->preencherEmpresa();
    EXPECT_EQ(w->empresaNome->text(), QStringLiteral("EMPRESA"));
    // Twelve rows are expected before any is read by index; row 1 is the address, row 9 the CNPJ
    // and row 11 the line of business.
    ASSERT_EQ(w->empresaLinhas.size(), 12);
    EXPECT_EQ(w->empresaLinhas[1].first->text(), QStringLiteral("ENDEREÇO"));
    EXPECT_EQ(w->empresaLinhas[1].second->text(), QStringLiteral("RUA A"));
    EXPECT_EQ(w->empresaLinhas[9].second->text(), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(w->empresaLinhas[11].first->text(), QStringLiteral("RAMO ATIVIDADE"));
    EXPECT_EQ(w->empresaLinhas[11].second->text(), QStringLiteral("COMERCIO"));
    fechar(*w);
}

// After the company screen closes, the window rebuilds its store buttons from the server's file,
// while the second store stays chosen, open and logged in.
TEST_F(Principal, AlterarDadosDaEmpresaRemontaAsLojasESegueLogado) {
    const QString a = QStringLiteral("11.222.333/0001-81"), b = QStringLiteral("12.ABC.345/01DE-35");
    lojasNoServidor({a, b});
    copiarBanco(a);
    copiarBanco(b);
    auto w = janelaLogada();
    // For the switch to the second store, which asks for a new login.
    logarCom(QStringLiteral("admin"), QStringLiteral("1234"));
    w->grupoLojas->button(1)->click();
    ASSERT_EQ(w->MultilojaIndexAtual, 1);
    // the company screen adds a store to the server's main file
    w->telas.insert(QStringLiteral("Tfrmempresa"), [this] {
        // By now the module's connection points to the second store's own file, so the new store
        // has to be written through a connection of its own to the server's file.
        db::Parametros p = banco.parametros();
        p.arquivo = platform::mapearCaminho(core::kArquivoServidor);
        db::Conexao c{db::Modo::Explicito};
        c.abrir(p);
        db::Consulta(c, QStringLiteral("insert into c000004 (CODIGO, FILIAL, CNPJ) values ('000003', 'LOJA 3', "
                                       "'33.444.555/0001-81')"))
            .executar();
        c.confirmar();
    });
    // No login is armed for this command: rebuilding the stores must not ask for one, or the call
    // would not return.
    w->acao(QStringLiteral("Action2"))->trigger();
    ASSERT_EQ(w->grupoLojas->buttons().size(), 3);
    EXPECT_EQ(w->grupoLojas->button(2)->text(), QStringLiteral("LOJA 3"));
    // Both the button and the index must survive the rebuild, since the buttons themselves are
    // made anew.
    EXPECT_TRUE(w->grupoLojas->button(1)->isChecked());
    EXPECT_EQ(w->MultilojaIndexAtual, 1);
    // The connection has to be back on, or still on, the second store's file and not on the
    // server's, from which the list was read.
    EXPECT_EQ(core::frmmodulo().Conexao.parametros().arquivo, platform::mapearCaminho(core::arquivoBancoLoja(b)));
    EXPECT_TRUE(w->sessao()->usuario().has_value());
    EXPECT_TRUE(vautenticado);
    fechar(*w);
}

// Every screen the main window opens comes and goes by its corner button:
// a screen is owned by its exec() alone, so closing it frees it once.
TEST_F(Principal, CadaTelaAbreEFechaPeloBotaoDeFechar) {
    auto w = janelaLogada();
    QStringList fechadas;
    // A repeating timer and not a single shot: it fires in the loop of whichever modal window is
    // on top, so a screen that opens a second window gets both closed in turn.
    QTimer fechador;
    fechador.setInterval(10);
    QObject::connect(&fechador, &QTimer::timeout, [&] {
        if (QWidget* j = QApplication::activeModalWidget()) {
            fechadas << QString::fromLatin1(j->metaObject()->className());
            // close() takes the same way as the button in the window's corner, unlike reject().
            j->close();
        }
    });
    fechador.start();
    // The names are copied out first, so the loop does not depend on the table while the screens
    // run.
    const QStringList classes = w->telas.keys();
    for (const QString& classe : classes)
        w->abrir(classe);
    fechador.stop();
    // Only some names are checked one by one. For the rest it is enough that abrir() returned and
    // the program is still running.
    for (const char* c : {"cadastros::TfrmCidade", "cadastros::TfrmCnae", "core::Tfrmcalc"})
        EXPECT_TRUE(fechadas.contains(QString::fromLatin1(c))) << c << " " << fechadas.join(' ').toStdString();
    for (const char* c : {"cadastros::Tfrmservico", "cadastros::Tfrmlista_cliente2", "cadastros::Tfrmlista_fornecedor2"})
        EXPECT_TRUE(fechadas.contains(QString::fromLatin1(c))) << c;
    EXPECT_FALSE(w->programaEncerrado());
    fechar(*w);
    ASSERT_FALSE(dialogos->chamadas.empty());
    EXPECT_EQ(dialogos->chamadas.back().texto, QStringLiteral("Confirma o encerramento do Sistema?"));
    // The last dialog is the question about ending, so no screen left a message of its own behind
    // it.
    EXPECT_EQ(dialogos->chamadas.back().icone, core::IconePergunta::Aviso);
}

// A folder below the screens it opens gets them from the window, which hands them in at start and takes them
// back when it goes: the client screen's agreement shortcut and its financial page, the product screens'
// import, export and checkout load.
TEST_F(Principal, TelasDeCimaChegamAsPastasDeBaixoPelaJanela) {
    auto w = janelaLogada();
    // the screens by their captions (the exchange screens declare no meta-object of their own)
    const struct {
        // The captions are UTF-8 literals, hence the conversion with fromUtf8 in the comparison
        // below.
        const char* titulo;
        std::function<void()> abrir;
    } casos[] = {
        {"CONVÊNIOS | Ficha de Cadastro", [] { cadastros::abrirCadastroConvenio(nullptr, 0); }},
        {"Produtos - Exportar para arquivo", [] { produtos::abrirTela(QStringLiteral("Tfrmproduto_exportar")); }},
        {"Produtos - Atualização por meio de arquivo",
         [] { produtos::abrirTela(QStringLiteral("Tfrmproduto_importar")); }},
        {"Atualizar Check-Out (PDV)", [] { produtos::abrirTela(QStringLiteral("Tfrmproduto_pdv")); }},
    };
    for (const auto& c : casos) {
        QString fechada;
        // The title is read before reject(), while the dialog is sure to exist. If no dialog came
        // up, the title stays empty and the comparison fails.
        QTimer::singleShot(0, [&fechada] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                fechada = d->windowTitle();
                d->reject();
            }
        });
        c.abrir();
        EXPECT_EQ(fechada, QString::fromUtf8(c.titulo));
    }
    // The caller owns the page it is given, so it goes into a unique_ptr. Its dynamic type tells
    // whether the window's own page or something else was supplied.
    std::unique_ptr<cadastros::PaginaCliente> pagina(cadastros::criarPaginaFinanceiraCliente());
    EXPECT_NE(dynamic_cast<cadastros::PaginaHistoricoCliente*>(pagina.get()), nullptr);
    fechar(*w);
    // Destroying the window, not just closing it, is what takes the screens back from the lower
    // folders.
    w.reset();
    pagina.reset(cadastros::criarPaginaFinanceiraCliente());
    // Holds both when no page is created and when a different one is, because a dynamic_cast of
    // null gives null.
    EXPECT_EQ(dynamic_cast<cadastros::PaginaHistoricoCliente*>(pagina.get()), nullptr);
    dialogos->chamadas.clear();
    // The same call that opened the agreement screen above now ends in a message, so callers can
    // still make it without a window.
    cadastros::abrirCadastroConvenio(nullptr, 0);
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas.back().texto, QStringLiteral("Função não disponível nesta versão."));
}

// A caption set in the data module replaces the window's own; without one, the window keeps its
// title.
TEST_F(Principal, LegendaDoModuloExataComServidorNoComIni) {
    // Set before the window is built and handed over by aplicarLegendaDoModulo(). The text
    // includes its inner blanks, which the comparison below takes literally.
    core::frmmodulo().legendaPrincipal = core::legendaServidor(QStringLiteral("SERVIDOR1"));
    auto w = janela();
    w->aplicarLegendaDoModulo();
    EXPECT_EQ(w->windowTitle(),
              QStringLiteral("SISTEMA VARLENTO  | CLIENTE                 [ SERVIDOR: SERVIDOR1 ]"));
    // without a 999-002 line the window keeps its own caption
    core::frmmodulo().legendaPrincipal.reset();
    // A second window, because the first already carries the module's caption.
    auto sem = janela();
    sem->aplicarLegendaDoModulo();
    // and names no terminal before the login
    EXPECT_EQ(sem->windowTitle(), QStringLiteral("Ombri - Server"));
}

namespace {

// The registry of a workstation whose profile cannot be read.
class ArmazemQuebrado : public platform::ArmazemTerminal {
public:
    // The first thing asked of the store fails, and the text thrown is the one the test expects to
    // see on the screen.
    bool chaveExiste() const override { throw std::runtime_error("registro inacessível"); }
    // The remaining methods only complete the interface: they write nothing, and reading finds
    // nothing.
    void criarChave() override {}
    std::optional<QString> ler() const override { return std::nullopt; }
    void gravar(const QString&) override {}
};

}  // namespace

// Once the login is accepted, an exception from the terminal's registry is shown as an error and
// does not end the program or undo the login.
TEST_F(Principal, FalhaDepoisDoLoginEMostradaEOProgramaSegue) {
    auto w = janela();
    // The window takes ownership of the store. It is set before FormShow(), since the terminal is
    // asked for right after the login.
    w->definirArmazemTerminal(std::make_unique<ArmazemQuebrado>());
    logarCom(QStringLiteral("admin"), QStringLiteral("1234"));
    w->FormShow();
    EXPECT_FALSE(w->programaEncerrado());
    EXPECT_TRUE(w->sessao()->usuario().has_value());
    ASSERT_FALSE(dialogos->chamadas.empty());
    EXPECT_EQ(dialogos->chamadas.back().tipo, QStringLiteral("erro"));
    EXPECT_EQ(dialogos->chamadas.back().texto, QStringLiteral("registro inacessível"));
    fechar(*w);
}

// Another workstation dating desk "000099" at the same moment holds the row
// for a while: the login waits for it instead of failing.
TEST_F(Principal, CaixaGeralOcupadoPorOutraEstacaoNoLogin) {
    db::Conexao outra{db::Modo::Explicito};
    // Opened with the module's settings only for now; it is closed and opened again on the
    // server's file below, before it locks anything.
    outra.abrir(core::frmmodulo().Conexao.parametros());
    auto w = janela();
    logarCom(QStringLiteral("admin"), QStringLiteral("1234"));
    // the first showing switches to the server file: lock that one
    db::Parametros p = banco.parametros();
    p.arquivo = platform::mapearCaminho(core::kArquivoServidor);
    // A connection has to be closed before it can be opened on another file.
    outra.fechar();
    outra.abrir(p);
    // Deliberately left without a commit: the open transaction keeps the row locked until the
    // thread below commits it.
    db::Consulta(outra, QStringLiteral("update c000045 set DATA = '2001-01-01' where CODIGO = '000099'")).executar();
    // The main thread is busy in FormShow(), so the lock has to be released from another one.
    // After 300 milliseconds the commit lets the login go on.
    std::thread liberar([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        outra.confirmar();
    });
    w->FormShow();
    // From its start until here only the thread uses this connection. The join also has to come
    // before the thread object is destroyed, which would otherwise end the process.
    liberar.join();
    EXPECT_FALSE(w->programaEncerrado());
    // Other messages are allowed; what must not appear is an error, which is how a lock conflict
    // would show.
    for (const auto& c : dialogos->chamadas)
        EXPECT_NE(c.tipo, QStringLiteral("erro")) << c.texto.toStdString();
    db::Consulta q(core::frmmodulo().Conexao, QStringLiteral("select DATA from c000045 where CODIGO = '000099'"));
    ASSERT_TRUE(q.proxima());
    // Today's date replaces the old one that the other connection committed, so the login did wait
    // and then wrote its own, and did not skip the desk.
    EXPECT_EQ(q.data(QStringLiteral("DATA")), QDate::currentDate());
    // Closes the query before the window and its connections are closed.
    q.fechar();
    fechar(*w);
}

// The way taken when the system asks the program to end: unlike close(), it puts no question and
// closes both connections of the module.
TEST_F(Principal, PedidoDeTerminoFechaAsConexoesSemPerguntar) {
    auto w = janelaLogada();
    dialogos->chamadas.clear();
    w->encerrarPeloSistema();
    EXPECT_TRUE(w->programaEncerrado());
    EXPECT_TRUE(dialogos->chamadas.empty());
    EXPECT_FALSE(core::frmmodulo().Conexao.aberta());
    EXPECT_FALSE(core::frmmodulo().econexao2.aberta());
}

// A workstation that finds a newer program in the server's folder copies it to its own update
// folder and then offers to install it.
TEST_F(Principal, EstacaoClienteTrazOProgramaNovoDoServidor) {
    QTemporaryDir servidor;
    // The file in the server's folder has to bear the name of the running program, which under
    // test is the test executable.
    const QString nome = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QFile programa(servidor.filePath(nome));
    ASSERT_TRUE(programa.open(QIODevice::WriteOnly));
    // No real program is needed: the version is found by its marker inside the file's bytes, and
    // this one is very high.
    programa.write("programa OMBRISA-VERSAO:99.0.0.1 do servidor");
    programa.close();
    // The program's own ini file tells where the server keeps new versions; here that is the
    // second temporary folder.
    QFile ini(core::arquivoIniPrograma());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Caminhos]\nAtualizacaoServidor=" + servidor.path().toUtf8() + "\n");
    ini.close();
    QFile com(pasta.filePath(QStringLiteral("ini/com.ini")));
    // Appended, because the lines already there lead to the databases. The line added names a
    // server, which makes this installation a client workstation.
    ASSERT_TRUE(com.open(QIODevice::Append));
    com.write("999-002 SERVIDOR-DA-LOJA\r\n");
    com.close();

    // Building the window is enough to start the copy; FormShow() and the login are not needed.
    auto w = janela();
    // The copy is kept under its own folder and compared by size with the file on the server.
    EXPECT_EQ(QFileInfo(pasta.filePath(QStringLiteral("atualizacao/") + nome)).size(), programa.size());
    // then the window offers to install what arrived (declined here)
    ASSERT_FALSE(dialogos->chamadas.empty());
    EXPECT_EQ(dialogos->chamadas.back().titulo, QStringLiteral("ATUALIZAÇÃO"));
    EXPECT_FALSE(w->programaEncerrado());
}

}  // namespace

namespace {

// From the ribbon: a purchase note included, posted, then listed and totalled.
TEST_F(Principal, NotaDeEntradaPelaFaixaLancadaEListada) {
    auto w = janelaLogada();
    // The store and the supplier are put in the same state, SP. The statements that follow add the
    // document model and the product that the note refers to.
    executarSql(QStringLiteral("update c000004 set UF = 'SP'"));
    executarSql(QStringLiteral("insert into c000009 (CODIGO, NOME, CNPJ, UF, IE) values ('000001', 'ATACADO', "
                               "'11.222.333/0001-81', 'SP', '1')"));
    executarSql(QStringLiteral("insert into c000082 (CODIGO, MODELO, SIGLA, SINTEGRA) values ('000001', 'NF-E', 'NFE', "
                               "'55')"));
    executarSql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE) values ('000001', 'CAFE', 'UN')"));
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // The results are collected inside the callbacks and compared after the command returns. A
    // value of -1 or an empty text shows that a callback never got that far.
    int linhas = -1;
    QString total, quantidade, titulo;
    QTimer::singleShot(0, [&] {
        auto* lista = qobject_cast<compras::Tfrmcompra_menu*>(QApplication::activeModalWidget());
        if (!lista)
            return;
        // Armed inside the first callback, before the click on the include button, so it fires in
        // the loop of the entry screen and not in that of the list.
        QTimer::singleShot(0, [&] {
            auto* tela = qobject_cast<compras::Tfrmcompra*>(QApplication::activeModalWidget());
            if (!tela)
                return;
            titulo = tela->windowTitle();
            tela->campo(QStringLiteral("NUMERO"))->setText(QStringLiteral("000123"));
            tela->campo(QStringLiteral("CODFORNECEDOR"))->setText(QStringLiteral("000001"));
            tela->campo(QStringLiteral("MODELO"))->setText(QStringLiteral("55"));
            tela->campo(QStringLiteral("DATA_EMISSAO"))->setText(hoje);
            // The totals typed from the paper note have to agree with the items: 2 boxes at 120,00
            // make 240,00.
            tela->campo(QStringLiteral("CONF_TOTALPRODUTOS"))->setText(QStringLiteral("240,00"));
            tela->campo(QStringLiteral("CONF_TOTALNOTA"))->setText(QStringLiteral("240,00"));
            // Moves the typed texts into the purchase object, which the item added next belongs
            // to.
            ASSERT_TRUE(tela->lerCampos());
            // there is no item screen yet: the item goes in through the logic
            compras::Compra& c = tela->compra();
            compras::ItemEntrada i = c.novoItem();
            i.codproduto = QStringLiteral("000001");
            // Two boxes of twelve: the price counts boxes, the stock counts units, so the movement
            // expected at the end is 2 x 12 = 24.
            i.qtde = 2;
            i.fracao = 12;
            i.un_compra = QStringLiteral("CX");
            i.unitario = core::Moeda::deDouble(120);
            i.subtotal = i.total = core::Moeda::deDouble(240);
            c.gravarItem(i);
            // Totalled after the item is stored; only then are the grid and the panel redrawn from
            // the purchase, ready for the save.
            c.totalizar();
            tela->mostrarItens();
            tela->mostrarPainel();
            tela->bgravar->click();
        });
        // Returns when the entry screen has closed, so the list read on the next lines already
        // includes the new note.
        lista->bincluir->click();
        linhas = lista->grade->rowCount();
        total = lista->ltotal->text();
        quantidade = lista->lquantidade->text();
        lista->bsair->click();
    });
    dialogos->chamadas.clear();
    w->acao(QStringLiteral("Action26"))->trigger();
    EXPECT_TRUE(titulo.startsWith(QStringLiteral("NOTAS FISCAIS | Entrada       Código: "))) << titulo.toStdString();
    EXPECT_EQ(linhas, 1);
    EXPECT_EQ(quantidade, QStringLiteral("1"));
    EXPECT_EQ(total, QStringLiteral("240,00"));
    {
        // The block ends the query's life before the transaction is rolled back below.
        db::Consulta q(core::frmmodulo().Conexao, QStringLiteral("select sum(MOVIMENTO_ESTOQUE) as Q from c000032 "
                                                                 "where CODPRODUTO = '000001'"));
        ASSERT_TRUE(q.proxima());
        EXPECT_EQ(q.real(QStringLiteral("Q")), 24);
    }
    // Only reads happened on this connection since the save, so this just ends their transaction.
    core::frmmodulo().Conexao.desfazer();
    // No dialog is expected on this road. Each one recorded becomes a failure that quotes its
    // text, which says more than a wrong count.
    for (const auto& c : dialogos->chamadas)
        ADD_FAILURE() << c.titulo.toStdString() << ": " << c.texto.toStdString();
    fechar(*w);
}

}  // namespace

namespace {

// From the ribbon: a CFOP included on its screen, then found through the
// screen's lookup by a piece of its nature; the other tax tables' commands
// open their screens.
TEST_F(Principal, CfopPelaFaixaIncluidaEAchadaPorParte) {
    auto w = janelaLogada();
    // Two separate results: what the lookup listed, and what the screen showed after the choice.
    QString achado, naTela;
    QTimer::singleShot(0, [&] {
        auto* t = qobject_cast<fiscal::Tfrmcfop*>(QApplication::activeModalWidget());
        if (!t)
            return;
        t->bincluir->click();
        t->campo(QStringLiteral("CFOP"))->setText(QStringLiteral("5949"));
        t->campo(QStringLiteral("NATUREZA"))->setText(QStringLiteral("OUTRA SAIDA NAO ESPECIFICADA"));
        t->campo(QStringLiteral("TIPO"))->setText(QStringLiteral("2"));
        t->bgravar->click();
        // The lookup opens inside the screen's own callback, so its timer is armed here, right
        // before the button that opens it.
        QTimer::singleShot(0, [&] {
            auto* l = qobject_cast<fiscal::Tfrmxloc_cfop*>(QApplication::activeModalWidget());
            if (!l)
                return;
            // A piece from the middle of the text, in lower case, against a nature stored in upper
            // case.
            QTest::keyClicks(l->epesquisa, QStringLiteral("nao espec"));
            // The code is taken only when the piece leaves exactly one row, so an unfiltered list
            // leaves the result empty and fails the test.
            if (l->modelo->rowCount() == 1)
                achado = l->modelo->valor(0, QStringLiteral("CFOP")).toString();
            QTest::keyClick(l->epesquisa, Qt::Key_Return);
        });
        t->blocalizar->click();
        // Read after the lookup has closed: Enter there must have loaded the chosen CFOP into the
        // screen.
        naTela = t->cfopAtual();
        t->bfechar->click();
    });
    dialogos->chamadas.clear();
    w->acao(QStringLiteral("Action3"))->trigger();
    EXPECT_EQ(achado, QStringLiteral("5949"));
    EXPECT_EQ(naTela, QStringLiteral("5949"));
    for (const auto& c : dialogos->chamadas)
        ADD_FAILURE() << c.titulo.toStdString() << ": " << c.texto.toStdString();

    // For the other tables it is enough that each command opens the right class of screen.
    const struct {
        const char* acao;
        const char* tela;
    } telas[] = {{"Action71", "fiscal::Tfrmcst"}, {"Action72", "fiscal::Tfrmmodelo_fiscal"}, {"Action74", "fiscal::TfrmNcm"}};
    for (const auto& k : telas) {
        fecharProximaModal();
        w->acao(QString::fromLatin1(k.acao))->trigger();
        EXPECT_EQ(modalFechada, QString::fromLatin1(k.tela)) << k.acao;
    }
    fechar(*w);
}

// "Backup" with nothing to pack says why, never the success; a missing
// extraction tool shows nothing at all.
TEST_F(Principal, BackupSemBancoDizOErroEExtratorAusenteNadaMostra) {
    auto w = janelaLogada();
    // The dialogs from the start are kept, so the checks below count from here.
    const size_t antes = dialogos->chamadas.size();
    // Renaming the folder takes the databases away from the backup without losing them.
    QDir(platform::sDiretorioAplicacao()).rename(QStringLiteral("BD"), QStringLiteral("BD-fora"));
    w->abrir(QStringLiteral("Backup"));
    // Renamed back before the first ASSERT, which could leave the test early.
    QDir(platform::sDiretorioAplicacao()).rename(QStringLiteral("BD-fora"), QStringLiteral("BD"));
    ASSERT_EQ(dialogos->chamadas.size(), antes + 1);
    EXPECT_EQ(dialogos->chamadas.back().titulo, QStringLiteral("Ombrisa"));
    // Only the beginning is fixed; the reason that follows comes from the failure itself.
    EXPECT_TRUE(dialogos->chamadas.back().texto.startsWith(QStringLiteral("Erro ao realizar backup: \n")))
        << dialogos->chamadas.back().texto.toStdString();

    w->abrir(QStringLiteral("Trelvado"));
    // The count has not moved since the backup, so the second command passed without any dialog.
    EXPECT_EQ(dialogos->chamadas.size(), antes + 1);
    fechar(*w);
}

}  // namespace

namespace {

// From the ribbon: an output invoice included on its screen (store, client,
// CFOP, an item by code, one by barcode with a serial, one with a grid),
// saved paid in cash and listed with its total; then altered, its serial item
// removed behind a scripted release and saved: serial and grid as the
// invoice now holds them; then cancelled locally from the list, its number
// disabled at the authority: the grid's stock back, the items kept.
TEST_F(Principal, NotaDeSaidaPelaFaixaIncluidaAlteradaComItemRemovido) {
    auto w = janelaLogada();
    // A local server that answers in place of the tax authority and keeps the requests it
    // receives.
    teste::ServidorSefaz sefaz(teste::certificadosEventos());
    // Sets up everything the invoice draws on. The next number is 41, and the three products cover
    // the three kinds of item: plain at 10, with a serial at 900, and with a grid at 50 and 10
    // pieces in stock.
    for (const char* s : {
             "update c000004 set UF = 'SP', NOTAFISCAL = '41', CONHECIMENTO = 1, OPTANTE_SIMPLES = 'N', "
             "SUBSTITUTO_TRIBUTARIO = 'N', CRT = '3', CNPJ = '12.345.678/0001-95'",
             "update c000001 set BAIXAR_ESTOQUE_NOTA_SAIDA = 1, NF_GERAR_RECEBER = 0, NF_GERAR_DUPLICATA = 0, "
             "VENDA_LIMITE_CLIENTE = 0, VENDA_CADASTRO_CHEQUE = 0, VENDA_CADASTRO_CARTAO = 0, CONTROLA_ENTREGA = 0",
             "insert into c000007 (CODIGO, NOME, SITUACAO, UF, CPF, RG) values ('000005', 'MARIA COMPRADORA', 1, 'SP', "
             "'123.456.789-09', '12345')",
             "insert into c000030 (CFOP, NATUREZA, TIPO) values ('5102', 'VENDA DE MERCADORIA', 2)",
             "insert into c000083 (CODIGO, SITUACAO) values ('000', 'TRIBUTADA INTEGRALMENTE')",
             "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, CST, CSOSN) values "
             "('000123', '7891000100103', 'ARROZ TIPO 1', 'UN', 0, 10, '000', '102')",
             "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, CST, CSOSN, USA_SERIAL) "
             "values ('000300', '7890000000300', 'CELULAR', 'UN', 0, 900, '000', '102', 1)",
             "insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, CST, CSOSN, USA_GRADE) values "
             "('000200', 'CAMISA POLO', 'UN', 0, 50, '000', '102', 1)",
             "insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values ('000001', '000200', 'P', 10)",
             "insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO, ESTOQUE) values ('000001', '000300', "
             "'SN-001', 1, 1)",
         })
        executarSql(QString::fromUtf8(s));
    // Lets the items be sold although the rows above give the plain product no stock.
    core::frmmodulo().vestoque_negativo = true;
    QStringList liberacoes;
    // Grants each release and notes it as operation and level, such as "Cancelar NF/4". It
    // captures a local list, so it is taken out again after the command.
    core::definirAutentica([&liberacoes](const QString& operacao, int nivel) {
        liberacoes << QStringLiteral("%1/%2").arg(operacao).arg(nivel);
        return true;
    });
    using fiscal::TfrmNotaFiscal_Item2;
    // Types as a user would: the old text is selected first so that it gets replaced, and Enter
    // leaves the field, which runs the field's lookup.
    const auto digitar = [](QLineEdit* e, const QString& t) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, t);
        QTest::keyClick(e, Qt::Key_Return);
    };
    // the picker a product opens: its first row
    const auto primeiraLinha = [] {
        // Has to be armed before the product is typed, because the picker opens while the Enter of
        // that field is still being handled.
        teste::quandoAbrir<QDialog>([](QDialog* p) {
            auto* g = p->findChild<QTableWidget*>();
            g->setCurrentCell(0, 0);
            QTest::keyClick(g, Qt::Key_Return);
        });
    };
    const auto pagar = [] {
        teste::quandoAbrir<fiscal::Tfrmnotafiscal_pagamento>([](fiscal::Tfrmnotafiscal_pagamento* p) { p->bconfirmar->click(); });
    };
    int linhas = -1;
    QString total, quantidade, numero;
    // The item names before and after the removal are taken from the grid of the invoice screen,
    // in row order.
    QStringList itensAntes, itensDepois;
    QString estoqueAlterada;
    int situacaoListada = -1;
    // The nesting follows the windows: each handler is armed just before the key or click that
    // opens its window, and that key or click returns only when the handler is done.
    teste::quandoAbrir<fiscal::Tfrmnotafiscal_menu>([&](fiscal::Tfrmnotafiscal_menu* lista) {
        teste::quandoAbrir<fiscal::Tfrmnotafiscal>([&](fiscal::Tfrmnotafiscal* t) {
            digitar(t->efilial, QStringLiteral("1"));
            digitar(t->ecliente, QStringLiteral("5"));
            digitar(t->ecfop, QStringLiteral("5102"));
            teste::quandoAbrir<TfrmNotaFiscal_Item2>([&](TfrmNotaFiscal_Item2* i1) {
                digitar(i1->ed_produto, QStringLiteral("000123"));
                digitar(i1->ed_qtde, QStringLiteral("2"));
                // Saving an item with F2 opens a fresh item window at once, so the handler for the
                // next item is armed inside the current one.
                teste::quandoAbrir<TfrmNotaFiscal_Item2>(
                    [&](TfrmNotaFiscal_Item2* i2) {
                        primeiraLinha();
                        digitar(i2->ed_produto, QStringLiteral("7890000000300"));
                        teste::quandoAbrir<TfrmNotaFiscal_Item2>(
                            [&](TfrmNotaFiscal_Item2* i3) {
                                primeiraLinha();
                                digitar(i3->ed_produto, QStringLiteral("000200"));
                                digitar(i3->ed_qtde, QStringLiteral("3"));
                                // The fourth window comes up after the third item is saved;
                                // rejecting it ends the chain and brings the invoice back.
                                teste::quandoAbrir<TfrmNotaFiscal_Item2>([](TfrmNotaFiscal_Item2* i4) { i4->reject(); });
                                // Sent to the field that has the focus, where a user's key press
                                // would arrive.
                                QTest::keyClick(i3->focusWidget(), Qt::Key_F2);
                            });
                        QTest::keyClick(i2->focusWidget(), Qt::Key_F2);
                    });
                QTest::keyClick(i1->focusWidget(), Qt::Key_F2);
            });
            QTest::keyClick(t, Qt::Key_F5);
            // Column 2 of the invoice's grid holds the product's name.
            for (int r = 0; r < t->grid1->rowCount(); ++r)
                itensAntes << t->grid1->item(r, 2)->text();
            // The payment window opens during the save, so its confirmation is armed before F2.
            pagar();
            QTest::keyClick(t, Qt::Key_F2);
        });
        lista->bincluir->click();
        linhas = lista->grid->rowCount();
        total = lista->rtotal->text();
        quantidade = lista->rqde->text();
        numero = lista->grid->rowCount() ? lista->grid->item(0, 1)->text() : QString();
        // altered: the serial item goes
        teste::quandoAbrir<fiscal::Tfrmnotafiscal>([&](fiscal::Tfrmnotafiscal* t) {
            // Looks for the item by name, so the test does not depend on its row.
            for (int r = 0; r < t->grid1->rowCount(); ++r)
                if (t->grid1->item(r, 2)->text() == QLatin1String("CELULAR"))
                    t->grid1->setCurrentCell(r, 0);
            // F4 removes the current item, and the release callback is asked first.
            QTest::keyClick(t->grid1, Qt::Key_F4);
            for (int r = 0; r < t->grid1->rowCount(); ++r)
                itensDepois << t->grid1->item(r, 2)->text();
            pagar();
            QTest::keyClick(t, Qt::Key_F2);
        });
        lista->grid->setCurrentCell(0, 1);
        QTest::keyClick(lista->grid, Qt::Key_F3);
        // Read on the second connection, so it shows committed data. Three of the ten pieces are
        // on the invoice, which leaves 7.
        estoqueAlterada = teste::linhasConsulta(core::frmmodulo().econexao2, QStringLiteral("select ESTOQUE from c000021"));
        // cancelled locally: the release, the confirmation, the reason; then the number disabled
        teste::apontarParaSefaz(lista->componentes.DUVoNFe1, sefaz, pasta.path());
        // The answer is queued before the cancellation starts: code 102 for the range that
        // consists of number 41 alone.
        sefaz.responder(teste::kAcaoInutilizacao, {teste::respostaInutilizacao(102, QStringLiteral("Inutilizacao homologada"), 41)});
        teste::quandoAbrir<fiscal::Tfrmnotafiscal_cancelar>([](fiscal::Tfrmnotafiscal_cancelar* d) { d->bconfirmar->click(); });
        // The reason is asked for in a text dialog, and this is the scripted reply.
        dialogos->textos.push_back(QStringLiteral("CLIENTE DESISTIU"));
        lista->grid->setCurrentCell(0, 1);
        lista->bcancelar->click();
        // Reads the state from the list after its refresh; -1 tells that no invoice is listed any
        // more.
        situacaoListada = lista->notaAtual() ? lista->notaAtual()->situacao : -1;
        lista->bsair->click();
    });
    dialogos->chamadas.clear();
    w->acao(QStringLiteral("Action43"))->trigger();
    // Removes the callback while the list it captured is still alive.
    core::definirAutentica({});
    EXPECT_EQ(itensAntes, (QStringList{"ARROZ TIPO 1", "CELULAR", "CAMISA POLO"}));
    EXPECT_EQ(linhas, 1);
    EXPECT_EQ(quantidade, QStringLiteral("1"));
    // 2 x 10 for the plain item, 900 for the one with a serial and 3 x 50 for the grid: 1.070,00
    // in all.
    EXPECT_EQ(total, QStringLiteral("1.070,00"));
    EXPECT_EQ(numero, QStringLiteral("000041"));
    EXPECT_EQ(itensDepois, (QStringList{"ARROZ TIPO 1", "CAMISA POLO"}));
    // Two releases, in this order: one for removing the item and one for the cancellation, both at
    // level 4.
    EXPECT_EQ(liberacoes, (QStringList{"Excluir produto NF/4", "Cancelar NF/4"}));
    EXPECT_EQ(estoqueAlterada, QStringLiteral("7"));
    EXPECT_EQ(situacaoListada, 2);
    db::Conexao& c = core::frmmodulo().Conexao;
    // Without the item of 900 the total is 170 with 2 items left. The rest of the row shows the
    // cancelled state and the reason typed.
    EXPECT_EQ(teste::linhasConsulta(c, QStringLiteral("select TOTAL_NOTA, ITENS, SITUACAO, SITUACAO_A, NFE_SITUACAO, "
                                                      "MOTIVO from c000061")),
              QStringLiteral("170|2|2|C|8|CLIENTE DESISTIU"));
    // The items survive the cancellation, and the shirt moved up from position 3 to 2 when the
    // serial item was removed.
    EXPECT_EQ(teste::linhasConsulta(c, QStringLiteral("select ITEM, CODPRODUTO, QTDE from c000062 order by ITEM")),
              QStringLiteral("1|000123|2;2|000200|3"));
    // The serial is available again: its state is back to 1 and no sale is recorded on it.
    EXPECT_EQ(teste::linhasConsulta(c, QStringLiteral("select SITUACAO, CODVENDA from c000022")), QStringLiteral("1|"));
    EXPECT_EQ(teste::linhasConsulta(c, QStringLiteral("select ESTOQUE from c000021")), QStringLiteral("10"));
    // Removing the item took its stock movement away altogether, instead of adding a second one
    // against it.
    EXPECT_EQ(teste::linhasConsulta(c, QStringLiteral("select count(*) from c000032 where CODPRODUTO = '000300'")),
              QStringLiteral("0"));
    c.desfazer();
    const auto pedidos = sefaz.requisicoes();
    // One request in the whole test: a local cancellation sends only the one that disables the
    // number.
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_TRUE(QString::fromUtf8(pedidos[0].corpo).contains(QStringLiteral("<serie>1</serie><nNFIni>41</nNFIni><nNFFin>41</nNFFin>")))
        << pedidos[0].corpo.toStdString();
    // One dialog asks for the reason, the other shows the authority's answer.
    ASSERT_EQ(dialogos->chamadas.size(), 2u);
    EXPECT_EQ(dialogos->chamadas[0].texto, QStringLiteral("Informe o motivo do Cancelamento:"));
    EXPECT_EQ(dialogos->chamadas[1].titulo, QStringLiteral("Inutilização de numeração"));
    EXPECT_TRUE(dialogos->chamadas[1].texto.startsWith(QStringLiteral("Código: 102\n"))) << dialogos->chamadas[1].texto.toStdString();
    fechar(*w);
}

}  // namespace

namespace {

// The text of a PDF, its blanks dropped (the key is printed in groups).
QString textoCorridoDoPdf(const QString& pdf) {
    QProcess p;
    // Needs the pdftotext tool; the dash makes it write to its standard output. If it cannot be
    // started the result is an empty text, and the search for the key fails.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(-1);
    // Removing every blank joins the groups of the printed key, so it can be searched for as one
    // run of digits.
    return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
}

// From the ribbon: a two-item invoice included and saved, sent and authorised
// (its DANFE printed with the key), corrected by a letter and cancelled at the
// authority: the stock it took is back.
TEST_F(Principal, NFePelaFaixaEnviadaCorrigidaECanceladaNaAutoridade) {
    auto w = janelaLogada();
    db::Conexao& c = core::frmmodulo().Conexao;
    // Prepares the store, client and products for the electronic invoice; the statements below
    // only add prices, the tax codes and the options this test depends on.
    teste::prepararLojaNFe(c);
    for (const char* s : {
             "update c000001 set BAIXAR_ESTOQUE_NOTA_SAIDA = 1, NF_GERAR_RECEBER = 0, NF_GERAR_DUPLICATA = 0, "
             "VENDA_LIMITE_CLIENTE = 0, VENDA_CADASTRO_CHEQUE = 0, VENDA_CADASTRO_CARTAO = 0, CONTROLA_ENTREGA = 0",
             "insert into c000030 (CFOP, NATUREZA, TIPO) values ('5102', 'VENDA DE MERCADORIA', 2)",
             "insert into c000083 (CODIGO, SITUACAO) values ('000', 'TRIBUTADA INTEGRALMENTE')",
             "update c000025 set PRECOVENDA = 100, CST = '000', CSOSN = '102'",
         })
        executarSql(QString::fromUtf8(s));
    core::frmmodulo().vestoque_negativo = true;
    QStringList liberacoes;
    core::definirAutentica([&liberacoes](const QString& operacao, int nivel) {
        liberacoes << QStringLiteral("%1/%2").arg(operacao).arg(nivel);
        return true;
    });
    // Collects the options of each print job. Because the output is redirected here, nothing goes
    // to a printer and the jobs can be counted.
    std::vector<platform::OpcoesSaida> impressos;
    platform::definirSaida([&](const platform::Documento&, const platform::OpcoesSaida& o) { impressos.push_back(o); });
    teste::ServidorSefaz sefaz(teste_nfe::certificados());
    using fiscal::TfrmNotaFiscal_Item2;
    const auto digitar = [](QLineEdit* e, const QString& t) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, t);
        QTest::keyClick(e, Qt::Key_Return);
    };
    // the row's state, file and key, and the stock the invoice holds
    const auto linha = [] {
        // Goes through the second connection, so the text shows committed data only. The order of
        // the columns matters, since file and key are cut out by position later.
        return teste::linhasConsulta(core::frmmodulo().econexao2,
                                     QStringLiteral("select SITUACAO, NFE_SITUACAO, NFE_XML, CHAVE from c000061"));
    };
    // One entry per product with the sum of its movements. When there are no movements at all the
    // text is empty, which differs from a sum of zero.
    const auto movido = [] {
        return teste::linhasConsulta(core::frmmodulo().econexao2,
                                     QStringLiteral("select CODPRODUTO, sum(MOVIMENTO_ESTOQUE) from c000032 "
                                                    "group by CODPRODUTO order by CODPRODUTO"));
    };
    QString salva, enviada, arquivo, chave, movidoSalva, corrigida, cancelada;
    QStringList mensagensCce, mensagensCancelamento;
    // Returns the dialogs shown since the last call and clears them, so each operation can be
    // judged by its own messages.
    const auto mensagens = [this] {
        QStringList r;
        for (const teste::ChamadaDialogo& x : dialogos->chamadas)
            r << x.titulo + QStringLiteral(": ") + x.texto;
        dialogos->chamadas.clear();
        return r;
    };
    teste::quandoAbrir<fiscal::Tfrmnotafiscal_menu>([&](fiscal::Tfrmnotafiscal_menu* lista) {
        // Points the components of the invoice and of its printing to the local server and to the
        // test's folder. It has to come before the first sending.
        teste_nfe::apontar(lista->componentes.DUVoNFe1, lista->componentes.DUVoNFeDANFEFR1, sefaz, pasta.path());
        teste::quandoAbrir<fiscal::Tfrmnotafiscal>([&](fiscal::Tfrmnotafiscal* t) {
            digitar(t->efilial, QStringLiteral("1"));
            digitar(t->ecliente, QStringLiteral("5"));
            digitar(t->ecfop, QStringLiteral("5102"));
            teste::quandoAbrir<TfrmNotaFiscal_Item2>([&](TfrmNotaFiscal_Item2* i1) {
                digitar(i1->ed_produto, QStringLiteral("000001"));
                digitar(i1->ed_qtde, QStringLiteral("2"));
                teste::quandoAbrir<TfrmNotaFiscal_Item2>([&](TfrmNotaFiscal_Item2* i2) {
                    // No quantity is typed for the second product, so it keeps the default of 1,
                    // as the movement -1 shows later.
                    digitar(i2->ed_produto, QStringLiteral("000002"));
                    teste::quandoAbrir<TfrmNotaFiscal_Item2>([](TfrmNotaFiscal_Item2* i3) { i3->reject(); });
                    QTest::keyClick(i2->focusWidget(), Qt::Key_F2);
                });
                QTest::keyClick(i1->focusWidget(), Qt::Key_F2);
            });
            QTest::keyClick(t, Qt::Key_F5);
            teste::quandoAbrir<fiscal::Tfrmnotafiscal_pagamento>(
                [](fiscal::Tfrmnotafiscal_pagamento* p) { p->bconfirmar->click(); });
            QTest::keyClick(t, Qt::Key_F2);
        });
        lista->bincluir->click();
        salva = linha();
        movidoSalva = movido();
        // The commands below act on the current row, so the new invoice is selected before it is
        // sent.
        lista->grid->setCurrentCell(0, 1);

        // The answer depends on the invoice's file, whose name is known only once the sending has
        // stored it. A function is handed over, therefore, which reads the name when it is needed.
        teste_nfe::autorizarProximoLote(sefaz, lista, [&] { return linha().section(QLatin1Char('|'), 2, 2); });
        lista->benviar->click();
        enviada = linha();
        // Sections are counted from 0: in state, invoice state, file and key, the file is section
        // 2 and the key section 3.
        arquivo = enviada.section(QLatin1Char('|'), 2, 2);
        chave = enviada.section(QLatin1Char('|'), 3, 3);

        // The answer to the correction letter. It carries the key just obtained, so it cannot be
        // prepared before the invoice has been authorised.
        sefaz.responder(QString(), {teste::respostaEventoSefaz(128, QStringLiteral("Lote de evento processado"),
                                                               {teste::registroEvento(135, QStringLiteral("Evento registrado"),
                                                                                      chave, "110110", 1)})});
        teste::quandoAbrir<fiscal::TfrmCorrecao>([](fiscal::TfrmCorrecao* j) {
            j->memo->setPlainText(QStringLiteral("Peso liquido correto: 12,5 kg"));
            j->bok->click();
        });
        // Throws away the messages of the sending, so that the next call returns only those of the
        // correction letter.
        mensagens();
        lista->bcce->click();
        mensagensCce = mensagens();
        corrigida = teste::linhasConsulta(core::frmmodulo().econexao2, QStringLiteral("select NUMCCE, DESCRICAO from NFE_CCE"));

        // Built from the invoice's own file, and queued before the button is clicked.
        teste::responderCancelamento(sefaz, arquivo, 135, QStringLiteral("Evento registrado e vinculado a NF-e"));
        // Two replies, used in this order; the second is the reason, which is expected in the row
        // afterwards.
        dialogos->textos = {QStringLiteral("1"), QStringLiteral("Pedido digitado em duplicidade")};
        lista->bcancelar_nfe->click();
        mensagensCancelamento = mensagens();
        // Read before the list is closed, right after the cancellation has stored its result.
        cancelada = teste::linhasConsulta(core::frmmodulo().econexao2,
                                          QStringLiteral("select SITUACAO, SITUACAO_A, NFE_SITUACAO, MOTIVO from c000061"));
        lista->bsair->click();
    });
    dialogos->chamadas.clear();
    w->acao(QStringLiteral("Action43"))->trigger();
    core::definirAutentica({});
    // Removed together with the release callback, because both refer to variables of this test.
    platform::definirSaida({});
    // Deliveries still pending are handled first; then the status window, which has no owner to
    // free it here, is deleted.
    QCoreApplication::sendPostedEvents();
    delete fiscal::janelaStatusNFe();

    // Saved but not yet sent, the invoice state is 3. After the authorisation it is 6, and after
    // the cancellation 8.
    EXPECT_TRUE(salva.startsWith(QStringLiteral("1|3|"))) << salva.toStdString();
    // Saving already takes the goods out of stock, 2 of the first product and 1 of the second,
    // before anything has been sent.
    EXPECT_EQ(movidoSalva, QStringLiteral("000001|-2;000002|-1"));
    // An ASSERT, because the key's 44 digits go into the file name and the comparisons below.
    ASSERT_EQ(chave.size(), 44) << enviada.toStdString();
    EXPECT_EQ(enviada, QStringLiteral("1|6|") + arquivo + QLatin1Char('|') + chave);
    EXPECT_EQ(impressos.size(), 1u);
    // The printed invoice is also kept as a PDF named after the key, and the key has to be
    // readable in it.
    EXPECT_TRUE(textoCorridoDoPdf(pasta.filePath(QStringLiteral("pdf/") + chave + QStringLiteral("-nfe.pdf"))).contains(chave));
    EXPECT_EQ(mensagensCce, QStringList{QStringLiteral("Sucesso : Carta de Correção Homologada")});
    EXPECT_EQ(corrigida, QStringLiteral("1|Peso liquido correto: 12,5 kg"));
    // the authority's answer, without its raw XML shown first
    ASSERT_EQ(mensagensCancelamento.size(), 3) << mensagensCancelamento.join(QLatin1Char('\n')).toStdString();
    // The first two messages are not compared; the last must be the authority's own words.
    EXPECT_EQ(mensagensCancelamento[2], QStringLiteral("Varlento: Evento registrado e vinculado a NF-e"));
    EXPECT_EQ(cancelada, QStringLiteral("2|C|8|Pedido digitado em duplicidade"));
    // The movements are gone and not balanced by opposite ones, which would give two sums of zero
    // here.
    EXPECT_EQ(movido(), QString());
    // Sending and correcting asked for no release; only the cancellation did.
    EXPECT_EQ(liberacoes, (QStringList{"Cancelar NF/4"}));
    for (const auto& x : dialogos->chamadas)
        ADD_FAILURE() << x.titulo.toStdString() << ": " << x.texto.toStdString();
    fechar(*w);
}

}  // namespace

