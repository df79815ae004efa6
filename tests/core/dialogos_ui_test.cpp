/*
 * Drives the program's dialogs, notifications and keyboard helpers with real widgets and simulated
 * keys and clicks. Modal calls block until they are answered, so a test first queues its action
 * with quandoAbrir or tecla and then opens the dialog, whose own event loop runs the action.
 * Windows opened with show() do not block and are inspected directly. The keyboard tests share a
 * small form and need it to be the active window, since they depend on real focus changes.
 */
#include "core/ui/dialog.h"
#include "core/ui/dialogos_qt.h"
#include "core/ui/formulario.h"
#include "core/ui/mensagem_memo.h"
#include "core/ui/notificacao.h"
#include "core/ui/teclado.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Acts on the modal window once it is shown.
void quandoAbrir(std::function<void(QWidget*)> acao) {
    // The zero timer fires only when an event loop runs, which here is the loop of the modal
    // dialog, so this must be called before the blocking call. It serves one dialog, and the
    // action has to close it or the test waits forever. The action is captured by value because
    // this function has returned by then.
    QTimer::singleShot(0, [acao] {
        QWidget* janela = QApplication::activeModalWidget();
        // Inside the lambda a failed ASSERT leaves only the lambda; the test itself goes on.
        ASSERT_NE(janela, nullptr);
        acao(janela);
    });
}

void tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    quandoAbrir([k, m](QWidget* janela) {
        // Sends the key where a user's key would go, to the focused child, or to the window itself
        // when no child has the focus.
        QWidget* alvo = janela->focusWidget() ? janela->focusWidget() : janela;
        QTest::keyClick(alvo, k, m);
    });
}

TEST(TfrmDialog, BotoesPorTipo) {
    const struct {
        unsigned char tipo;
        const char* confirmar;
        // Whether the cancel button is expected to show: only type 0 offers it, while type 5
        // confirms like type 0 but with a single button.
        bool cancelar;
    } casos[] = {{0, "(Enter)\r\nConfirmar", true}, {1, "(Enter)\r\nSair", false}, {2, "(Enter)\r\nSair", false},
                 {5, "(Enter)\r\nConfirmar", false}};
    for (const auto& c : casos) {
        core::TfrmDialog d;
        d.preparar(QStringLiteral("Deseja confirmar as alterações?"), QStringLiteral("Agenda"), c.tipo);
        // isVisible() is false for children of a window that is not shown, so the window is shown
        // before the checks.
        d.show();
        EXPECT_EQ(d.bconfirmar->text(), QString::fromUtf8(c.confirmar)) << int(c.tipo);
        EXPECT_EQ(d.bcancelar->isVisible(), c.cancelar) << int(c.tipo);
        // The caption is set even for the types that hide the button.
        EXPECT_EQ(d.bcancelar->text(), QStringLiteral("(Esc)\r\nCancelar"));
        // The drawn title bar keeps a fixed text; the caller's title goes to the window title
        // instead.
        EXPECT_EQ(d.barraTitulo->text(), QStringLiteral("OMBRISA"));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Agenda"));
        EXPECT_EQ(d.lblmen->text(), QStringLiteral("Deseja confirmar as alterações?"));
        // Types 0, 1 and 2 carry a picture; type 5 has none.
        EXPECT_EQ(d.imagem->pixmap().isNull(), c.tipo > 2);
        EXPECT_TRUE(d.windowFlags() & Qt::FramelessWindowHint);
    }
}

TEST(TfrmDialog, EnterConfirmaEEscCancelaEmTodosOsTipos) {
    for (unsigned char tipo : {0, 1, 2}) {
        tecla(Qt::Key_Return);
        EXPECT_TRUE(core::ExibirDialogo(QStringLiteral("Mensagem"), QStringLiteral("T"), tipo)) << int(tipo);
        // Types 1 and 2 show no cancel button, yet Esc must still close them with false.
        tecla(Qt::Key_Escape);
        EXPECT_FALSE(core::ExibirDialogo(QStringLiteral("Mensagem"), QStringLiteral("T"), tipo)) << int(tipo);
        // The keypad's Enter is a different key code from Return and has to confirm as well.
        tecla(Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_TRUE(core::ExibirDialogo(QStringLiteral("Mensagem"), QStringLiteral("T"), tipo)) << int(tipo);
    }
    // The static_cast relies on the modal window being a TfrmDialog, which ExibirDialogo opens.
    quandoAbrir([](QWidget* j) { QTest::mouseClick(static_cast<core::TfrmDialog*>(j)->bcancelar, Qt::LeftButton); });
    EXPECT_FALSE(core::ExibirDialogo(QStringLiteral("Excluir?"), QStringLiteral("T"), 0));
    quandoAbrir([](QWidget* j) { QTest::mouseClick(static_cast<core::TfrmDialog*>(j)->bconfirmar, Qt::LeftButton); });
    EXPECT_TRUE(core::ExibirDialogo(QStringLiteral("Excluir?"), QStringLiteral("T"), 0));
}

TEST(TfrmDialog, MensagemLongaAlargaAJanela) {
    core::TfrmDialog curta;
    curta.preparar(QStringLiteral("Acesso não permitido."), QStringLiteral("T"), 1);
    curta.show();
    // Thirty letters without a blank cannot wrap at a word, so the window has to widen until the
    // label holds the whole line. Sizes are compared with the short message rather than with fixed
    // pixels, as they vary with the font.
    const QString palavra(30, QLatin1Char('M'));
    core::TfrmDialog longa;
    longa.preparar(palavra, QStringLiteral("T"), 1);
    longa.show();
    EXPECT_GT(longa.width(), curta.width());
    EXPECT_GE(longa.lblmen->width(), longa.lblmen->fontMetrics().horizontalAdvance(palavra));
    core::TfrmDialog enorme;  // widens only as far as the screen allows, then wraps
    enorme.preparar(QStringLiteral("palavra ").repeated(60), QStringLiteral("T"), 1);
    enorme.show();
    EXPECT_GT(enorme.width(), curta.width());
    EXPECT_LE(enorme.width(), enorme.screen()->availableGeometry().width());
    EXPECT_GT(enorme.height(), curta.height());
    core::TfrmDialog alta;
    alta.preparar(QStringLiteral("linha\n").repeated(20), QStringLiteral("T"), 1);
    alta.show();
    EXPECT_GT(alta.height(), curta.height());
    // heightForWidth gives the height the wrapped text needs at the label's actual width; anything
    // less would cut off lines.
    EXPECT_GE(alta.lblmen->height(), alta.lblmen->heightForWidth(alta.lblmen->width()));
}

TEST(TfrmDialog, AInterfaceDeDialogosUsaOFormulario) {
    core::DialogosQt d;
    quandoAbrir([](QWidget* j) {
        // EXPECT rather than ASSERT, so that the key is still sent and the dialog closes even when
        // the type is wrong.
        EXPECT_NE(qobject_cast<core::TfrmDialog*>(j), nullptr);
        QTest::keyClick(j, Qt::Key_Return);
    });
    EXPECT_TRUE(d.ExibirDialogo(QStringLiteral("Loja criada com sucesso."), QStringLiteral("T"), 2));
    quandoAbrir([](QWidget* j) {
        EXPECT_NE(qobject_cast<core::TKernel_MensagemMemo*>(j), nullptr);
        QTest::keyClick(j, Qt::Key_Escape);
    });
    EXPECT_FALSE(d.Mensagem(QStringLiteral("T"), QStringLiteral("x"), {core::TMyButtons::mbOkmm},
                            core::TMyIconeMensagemMemo::icInformacaomm));
}

// A question shows the icon and preselects the button the caller names, so
// Enter on a "No preselected" question answers No.
TEST(DialogosQt, PerguntaComIconeEBotaoPadrao) {
    core::DialogosQt d;
    // The default button alternates between Yes and No, so a fixed answer could not pass all four
    // cases.
    const struct {
        core::IconePergunta icone;
        QMessageBox::Icon esperado;
        bool padraoSim;
    } casos[] = {
        {core::IconePergunta::Interrogacao, QMessageBox::Question, true},
        {core::IconePergunta::Aviso, QMessageBox::Warning, false},
        {core::IconePergunta::Pare, QMessageBox::Critical, true},
        {core::IconePergunta::Informacao, QMessageBox::Information, false},
    };
    for (const auto& c : casos) {
        // Capturing the loop variable by reference is sound because pergunta blocks until this
        // lambda has run.
        quandoAbrir([&c](QWidget* j) {
            auto* caixa = qobject_cast<QMessageBox*>(j);
            ASSERT_NE(caixa, nullptr);
            EXPECT_EQ(caixa->icon(), c.esperado);
            QTest::keyClick(caixa, Qt::Key_Return);
        });
        // Return is pressed without moving the focus, so the answer equals the default: for Aviso
        // that is No, and the call returns false.
        EXPECT_EQ(d.pergunta(QStringLiteral("Atenção"), QStringLiteral("Deseja prosseguir?"), c.padraoSim, c.icone),
                  c.padraoSim);
    }
}

TEST(MensagemMemo, TipoDefineLegendaCorEBotaoEnviar) {
    using core::TMyIconeMensagemMemo;
    const struct {
        TMyIconeMensagemMemo tipo;
        const char* legenda;
        QColor cor;
    } casos[] = {
        {TMyIconeMensagemMemo::icInformacaomm, "Informação", QColor(0, 0x80, 0)},
        {TMyIconeMensagemMemo::icDeletarmm, "Exclusão", QColor(0xC0, 0xC0, 0xC0)},
        {TMyIconeMensagemMemo::icQuestaomm, "Pergunta", QColor(0, 0, 0xFF)},
        {TMyIconeMensagemMemo::icCuidadomm, "Atenção", QColor(255, 86, 4)},
        {TMyIconeMensagemMemo::icErromm, "Erro", QColor(0xFF, 0, 0)},
    };
    for (const auto& c : casos) {
        core::TKernel_MensagemMemo m;
        m.preparar(QStringLiteral("Título"), QStringLiteral("Texto longo"), {core::TMyButtons::mbOkmm}, c.tipo);
        m.show();
        // The window title comes from the message type; the caller's title becomes the first line
        // of the text, followed by a blank line.
        EXPECT_EQ(m.windowTitle(), QString::fromUtf8(c.legenda));
        EXPECT_EQ(m.memo->toPlainText(), QStringLiteral("Título\n\nTexto longo"));
        QTextCursor cursor(m.memo->document());
        // charFormat() describes the character before the cursor, so after one step it gives the
        // format of the title's first letter.
        cursor.movePosition(QTextCursor::NextCharacter);
        EXPECT_EQ(cursor.charFormat().foreground().color(), c.cor) << c.legenda;
        EXPECT_EQ(cursor.charFormat().fontPointSize(), 15);
        // Only the error type offers the send button from the start.
        EXPECT_EQ(m.benviar->isVisible(), c.tipo == TMyIconeMensagemMemo::icErromm);
        EXPECT_FALSE(m.painelSimNao->isVisible());
    }
}

TEST(MensagemMemo, ComOsDoisPaineisOFocoTerminaNoOk) {
    core::TKernel_MensagemMemo m;
    m.preparar(QStringLiteral("T"), QStringLiteral("x"), {core::TMyButtons::mbSimNaomm, core::TMyButtons::mbOkmm},
               core::TMyIconeMensagemMemo::icQuestaomm);
    m.show();
    EXPECT_TRUE(m.painelSimNao->isVisible());
    EXPECT_TRUE(m.painelOk->isVisible());
    // focusWidget() gives the child that holds the focus within the window, even if the window is
    // not active, so no activation is needed here.
    EXPECT_EQ(m.focusWidget(), m.bok);
    EXPECT_EQ(m.bsim->text(), QStringLiteral("&Sim"));
    EXPECT_EQ(m.bnao->text(), QStringLiteral("Esc | Não"));

    core::TKernel_MensagemMemo s;
    s.preparar(QStringLiteral("T"), QStringLiteral("x"), {core::TMyButtons::mbSimNaomm},
               core::TMyIconeMensagemMemo::icQuestaomm);
    s.show();
    // With the yes/no panel alone the focus rests on No, so the affirmative answer is not the
    // preselected one.
    EXPECT_EQ(s.focusWidget(), s.bnao);
}

TEST(MensagemMemo, RespostasDosBotoesEDasTeclas) {
    using core::TKernel_MensagemMemo;
    using core::TMyButtons;
    using core::TMyIconeMensagemMemo;
    // Takes a pointer to a button member, since the dialog does not exist yet; the button is
    // looked up once the window is open.
    auto clicar = [](QPushButton* TKernel_MensagemMemo::*botao) {
        quandoAbrir([botao](QWidget* j) {
            auto* m = static_cast<TKernel_MensagemMemo*>(j);
            QTest::mouseClick(m->*botao, Qt::LeftButton);
        });
    };
    const std::vector<TMyButtons> ambos{TMyButtons::mbSimNaomm, TMyButtons::mbOkmm};
    clicar(&TKernel_MensagemMemo::bsim);
    EXPECT_TRUE(TKernel_MensagemMemo::Mensagem(QStringLiteral("T"), QStringLiteral("x"), ambos,
                                               TMyIconeMensagemMemo::icQuestaomm));
    clicar(&TKernel_MensagemMemo::bnao);
    EXPECT_FALSE(TKernel_MensagemMemo::Mensagem(QStringLiteral("T"), QStringLiteral("x"), ambos,
                                                TMyIconeMensagemMemo::icQuestaomm));
    clicar(&TKernel_MensagemMemo::benviar);
    // The send button closes the window with true, just as Yes does.
    EXPECT_TRUE(TKernel_MensagemMemo::Mensagem(QStringLiteral("Falha"), QStringLiteral("x"), {TMyButtons::mbOkmm},
                                               TMyIconeMensagemMemo::icErromm));
    tecla(Qt::Key_Escape);
    // Esc gives false even when OK is the only answer requested.
    EXPECT_FALSE(TKernel_MensagemMemo::Mensagem(QStringLiteral("T"), QStringLiteral("x"), {TMyButtons::mbOkmm},
                                                TMyIconeMensagemMemo::icErromm));

    core::TKernel_MensagemMemo m;
    m.preparar(QStringLiteral("T"), QStringLiteral("x"), {TMyButtons::mbOkmm}, TMyIconeMensagemMemo::icInformacaomm);
    m.show();
    EXPECT_FALSE(m.benviar->isVisible());
    // The keypad's plus reveals the send button on a type that hides it, and its minus hides it
    // again. The key goes to the OK button, yet it takes effect on the window as a whole.
    QTest::keyClick(m.bok, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_TRUE(m.benviar->isVisible());
    EXPECT_EQ(m.benviar->text(), QStringLiteral("&Enviar    "));
    QTest::keyClick(m.bok, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_FALSE(m.benviar->isVisible());
    QTest::keyClick(m.bok, Qt::Key_Plus);  // the "+" of the main keys does nothing
    EXPECT_FALSE(m.benviar->isVisible());
}

TEST(Notificacao, EmpilhamNoCantoDeBaixoADireita) {
    QWidget principal;
    principal.resize(1024, 768);
    auto* img3 = new QLabel(&principal);
    img3->setObjectName(QStringLiteral("img3"));
    // The height of 50 is one of the terms in the expected position of the first notification.
    img3->resize(200, 50);
    principal.show();
    // Positions are measured against the whole screen, not against the 1024 by 768 window.
    const QSize tela = principal.screen()->geometry().size();

    QFrame* n[3];
    for (int i = 0; i < 3; ++i)
        n[i] = core::ExibirMensagemNotificacao(&principal, QStringLiteral("Mensagem %1").arg(i),
                                               QStringLiteral("Contingência"), QColor(Qt::darkRed), true, 100);
    // the program's first notifications: nothing taken above the picture yet
    EXPECT_EQ(n[0]->geometry(), QRect(tela.width() - 421 - 20, tela.height() - 100 - 50 - 100, 421, 100));
    // Each step up is the height of 100 plus a gap of 20. On a 1920x1080 screen the first lies at
    // x 1479, y 830, and the next two at y 710 and 590.
    EXPECT_EQ(n[1]->y(), n[0]->y() - 120);
    EXPECT_EQ(n[2]->y(), n[1]->y() - 120);
    EXPECT_EQ(n[2]->x(), n[0]->x());
    EXPECT_EQ(n[0]->palette().color(QPalette::Window), QColor(Qt::darkRed));
    EXPECT_EQ(n[0]->findChildren<QPushButton*>().size(), 0);
    auto* titulo = n[0]->findChild<QLabel*>(QStringLiteral("titulo"));
    auto* mensagem = n[0]->findChild<QLabel*>(QStringLiteral("mensagem"));
    ASSERT_TRUE(titulo && mensagem);
    EXPECT_EQ(titulo->text(), QStringLiteral("Contingência"));
    EXPECT_EQ(titulo->font().pixelSize(), 30);
    // The label leaves 8 pixels on each side and below: 8 + 405 + 8 = 421 and 47 + 45 + 8 = 100.
    EXPECT_EQ(mensagem->geometry(), QRect(8, 47, 405, 45));
    EXPECT_EQ(mensagem->font().pixelSize(), 14);
    // The message is written in the background colour of the parent window.
    EXPECT_EQ(mensagem->palette().color(QPalette::WindowText), principal.palette().color(QPalette::Window));
}

TEST(Limpaedit, EsvaziaSoAsCaixasDeTexto) {
    QWidget form;
    auto* a = new QLineEdit(QStringLiteral("a"), &form);
    // Nesting one field in a group shows that the search goes below the direct children.
    auto* grupo = new QWidget(&form);
    auto* b = new QLineEdit(QStringLiteral("b"), grupo);
    auto* memo = new QTextEdit(QStringLiteral("memo"), &form);
    core::limpaedit(&form);
    EXPECT_TRUE(a->text().isEmpty());
    EXPECT_TRUE(b->text().isEmpty());
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("memo"));
}

}  // namespace

namespace {

// A small form as the screens build theirs: a name, two money fields over
// "0,00", a quantity spin box and a button Qt leaves deaf to Enter.
struct FormularioTeclado {
    // Declared first because the members below are built with it as parent; it also owns them and
    // deletes them, so the raw pointers need no cleanup.
    QDialog janela;
    QLineEdit* nome = new QLineEdit(QStringLiteral("JOAO"), &janela);
    QLineEdit* valor = new QLineEdit(QStringLiteral("0,00"), &janela);
    QLineEdit* dinheiro = new QLineEdit(QStringLiteral("0,00"), &janela);
    QSpinBox* qtde = new QSpinBox(&janela);
    QPushButton* gravar = new QPushButton(QStringLiteral("Gravar"), &janela);
    int gravado = 0;

    FormularioTeclado() {
        core::campoNumerico(valor);
        core::campoNumerico(dinheiro);
        // Done after campoNumerico, so that the mark must survive a change of alignment.
        dinheiro->setAlignment(Qt::AlignLeft);  // laid out otherwise, still an amount
        qtde->setValue(1);
        gravar->setAutoDefault(false);
        // Counts presses, so the tests can tell one press from two or from none.
        QObject::connect(gravar, &QPushButton::clicked, [this] { ++gravado; });
        janela.show();
        QApplication::setActiveWindow(&janela);
        // hasFocus() is true only in the active window, so the tests must wait for activation.
        // EXPECT is used because ASSERT returns a value-less result, which a constructor does not
        // allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&janela));
    }
};

}  // namespace

// What is typed into a figure replaces it however the field was reached:
// Tab, Enter's jump of a screen (setFocus), or the window's first field.
TEST(Teclado, CampoDeValorAlcancadoSelecionaOTexto) {
    FormularioTeclado f;
    f.nome->setFocus();
    QTest::keyClick(f.nome, Qt::Key_Tab);
    ASSERT_TRUE(f.valor->hasFocus());
    // The typed text replaces "0,00" only if arriving by Tab selected it all; otherwise the old
    // digits would remain beside the new ones.
    QTest::keyClicks(f.valor, QStringLiteral("30,77"));
    EXPECT_EQ(f.valor->text(), QStringLiteral("30,77"));

    f.dinheiro->setFocus();  // a screen's jump after Enter
    QTest::keyClicks(f.dinheiro, QStringLiteral("12,50"));
    EXPECT_EQ(f.dinheiro->text(), QStringLiteral("12,50"));

    // the focus taken away and put back while typing: what was typed stays
    f.nome->setFocus();
    f.dinheiro->setFocus();
    // With the text selected the result would be "0"; "12,500" shows that the cursor stayed at the
    // end with nothing selected.
    QTest::keyClicks(f.dinheiro, QStringLiteral("0"));
    EXPECT_EQ(f.dinheiro->text(), QStringLiteral("12,500"));

    f.qtde->setFocus();
    // The spin box starts at 1, so a digit added beside it would give 13 or 31; 3 proves the
    // replacement.
    QTest::keyClicks(f.qtde, QStringLiteral("3"));
    EXPECT_EQ(f.qtde->value(), 3);

    // a text field keeps its text: the cursor goes on where typing adds
    f.nome->setFocus();
    // Clears any selection and puts the cursor at the end, so a selection found later could only
    // come from regaining the focus.
    f.nome->end(false);
    f.valor->setFocus();
    f.nome->setFocus();
    EXPECT_FALSE(f.nome->hasSelectedText());
    EXPECT_TRUE(core::ehCampoNumerico(f.valor));
    EXPECT_TRUE(core::ehCampoNumerico(f.dinheiro));
    EXPECT_FALSE(core::ehCampoNumerico(f.nome));
    f.nome->setAlignment(Qt::AlignRight);  // the alignment alone makes no amount
    EXPECT_FALSE(core::ehCampoNumerico(f.nome));
    // A read-only field no longer counts as numeric, even though campoNumerico was applied to it.
    f.valor->setReadOnly(true);
    EXPECT_FALSE(core::ehCampoNumerico(f.valor));
}

// A click puts the cursor where it fell, to mend one digit.
TEST(Teclado, CliqueNaoSeleciona) {
    FormularioTeclado f;
    // Focus starts elsewhere so that the click really brings it to the amount field.
    f.nome->setFocus();
    // Clicks near the right edge, 4 pixels in and at half height.
    QTest::mouseClick(f.dinheiro, Qt::LeftButton, {}, QPoint(f.dinheiro->width() - 4, f.dinheiro->height() / 2));
    ASSERT_TRUE(f.dinheiro->hasFocus());
    EXPECT_FALSE(f.dinheiro->hasSelectedText());
}

// Enter on the button the screen led it to presses it; elsewhere it does not.
TEST(Teclado, EnterNoBotaoComFocoPressiona) {
    FormularioTeclado f;
    f.valor->setFocus();
    // Enter in a field must not reach the button, which is no default button of the dialog.
    QTest::keyClick(f.valor, Qt::Key_Return);
    EXPECT_EQ(f.gravado, 0);
    f.gravar->setFocus();
    // The form is a plain QDialog and the button has autoDefault off, so Qt itself would ignore
    // these keys; the press comes from the program's keyboard handling.
    QTest::keyClick(f.gravar, Qt::Key_Return);
    QTest::keyClick(f.gravar, Qt::Key_Enter);
    EXPECT_EQ(f.gravado, 2);
    f.gravar->setEnabled(false);
    // The key is sent to the button itself, wherever the focus now is, and a disabled button must
    // leave the count at 2.
    QTest::keyClick(f.gravar, Qt::Key_Return);
    EXPECT_EQ(f.gravado, 2);
}
