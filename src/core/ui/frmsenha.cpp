// The login window.
#include "core/ui/frmsenha.h"

#include "core/dialogos.h"
#include "core/modulo.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace core {

// The window knows nothing about how a login is checked: it hands both texts to verificar_ and
// reports the outcome through vautenticado and the dialog result.
Tfrmsenha::Tfrmsenha(Verificador verificar, QWidget* pai) : QDialog(pai), verificar_(std::move(verificar)) {
    setObjectName(QStringLiteral("frmsenha"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("OMBRI - Manager"));
    auto* l = new QVBoxLayout(this);
    auto* cabecalho = new QLabel(QStringLiteral("OMBRI - Manager"));
    cabecalho->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold;"));
    l->addWidget(cabecalho);
    l->addWidget(new QLabel(QStringLiteral("USUÁRIO:")));
    EditUsuario = new QLineEdit;
    EditUsuario->setObjectName(QStringLiteral("EditUsuario"));
    EditUsuario->setAlignment(Qt::AlignCenter);
    EditUsuario->setMaxLength(15);
    l->addWidget(EditUsuario);
    l->addWidget(new QLabel(QStringLiteral("SENHA:")));
    EditSenha = new QLineEdit;
    EditSenha->setObjectName(QStringLiteral("EditSenha"));
    EditSenha->setAlignment(Qt::AlignCenter);
    EditSenha->setEchoMode(QLineEdit::Password);
    EditSenha->setMaxLength(10);
    l->addWidget(EditSenha);
    auto* botoes = new QHBoxLayout;
    bentrar = new QPushButton(QStringLiteral("ENTRAR"));
    bcancelar = new QPushButton(QStringLiteral("CANCELAR"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then click one
    // of them. Enter in the text boxes is handled by eventFilter alone.
    bentrar->setAutoDefault(false);
    bcancelar->setAutoDefault(false);
    botoes->addWidget(bentrar);
    botoes->addWidget(bcancelar);
    l->addLayout(botoes);
    l->addWidget(new QLabel(QStringLiteral("Identifique-se por favor")));
    l->addWidget(new QLabel(QStringLiteral("2.0")));
    // Only the two text boxes are filtered; eventFilter relies on this when it takes any target
    // other than EditUsuario for the password box.
    EditUsuario->installEventFilter(this);
    EditSenha->installEventFilter(this);
    connect(bentrar, &QPushButton::clicked, this, &Tfrmsenha::entrar);
    connect(bcancelar, &QPushButton::clicked, this, [this] {
        vautenticado = false;
        reject();
    });
}

// Clears the result of an earlier showing, so a reused window never starts out authenticated.
void Tfrmsenha::showEvent(QShowEvent* e) {
    vautenticado = false;
    EditUsuario->setFocus();
    QDialog::showEvent(e);
}

// Enter acts as Tab: user → password → ENTRAR.
bool Tfrmsenha::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        // Key_Return is the main key and Key_Enter the one on the numeric keypad; both must be
        // named to behave alike.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (alvo == EditUsuario)
                EditSenha->setFocus();
            else
                entrar();
            // Consumes the key, so neither the text box nor the dialog acts on it a second time.
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

// One login attempt: acceptance closes the window, while a refusal leads to the retry question.
// There is no limit on attempts here; the user ends them by answering no or cancelling.
void Tfrmsenha::entrar() {
    QString pergunta = QStringLiteral("Usuário ou Senha inválida, ou usuário não tem permissão!\rDeseja tentar outra vez?")
                       + QString(10, QLatin1Char(' '));
    try {
        // Every result other than Aceito falls through to the question with the text prepared
        // above.
        if (verificar_(EditUsuario->text(), EditSenha->text()) == ResultadoLogin::Aceito) {
            vautenticado = true;
            accept();
            return;
        }
    } catch (const FimDoPrograma&) {
        // the program ends: its message was shown already
        vautenticado = false;
        // Leaves without the retry question, since another attempt makes no sense once the program
        // is ending.
        reject();
        return;
    } catch (const std::exception&) {
        // Any other exception from the verifier counts as a refused login: the user gets the retry
        // question, and the exception's own text is not shown.
        pergunta = QStringLiteral("Usuário ou Senha inválida,ou usuário não tem permissão!\rDeseja tentar outra vez?")
                   + QString(10, QLatin1Char(' '));
    }
    if (dialogos().pergunta(QStringLiteral("Atenção"), pergunta, true, IconePergunta::Pare)) {
        // Both boxes are emptied and the window stays open, so a retry starts again from the user
        // name.
        EditUsuario->clear();
        EditSenha->clear();
        EditUsuario->setFocus();
    } else {
        vautenticado = false;
        reject();
    }
}

}  // namespace core
