// The cash-desk login window.
#include "core/ui/frmsenha_caixa.h"

#include "core/dialogos.h"
#include "core/senha_caixa.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace core {

// Holds the connection by reference for the checks of desk and password, so it must outlive the
// window.
Tfrmsenha_caixa::Tfrmsenha_caixa(db::Conexao& conexao, QWidget* pai) : QDialog(pai), conexao_(conexao) {
    setObjectName(QStringLiteral("frmsenha_caixa"));
    setWindowTitle(QStringLiteral("CAIXA"));
    auto* l = new QFormLayout(this);
    l->addRow(new QLabel(QStringLiteral("Identifique-se por favor")));
    lfuncao = new QLabel;
    lfuncao->setObjectName(QStringLiteral("lfuncao"));
    l->addRow(lfuncao);
    ecaixa = new QLineEdit;
    ecaixa->setObjectName(QStringLiteral("combobox1"));
    ecaixa->setMaxLength(6);
    esenha = new QLineEdit;
    esenha->setObjectName(QStringLiteral("edit2"));
    esenha->setEchoMode(QLineEdit::Password);
    l->addRow(QStringLiteral("CAIXA:"), ecaixa);
    l->addRow(QStringLiteral("SENHA:"), esenha);
    bok = new QPushButton(QStringLiteral("ENTRAR"));
    // With auto-default on, Enter in the password box could click ENTRAR at once; here it only
    // moves the focus to that button, through the returnPressed connection below.
    bok->setAutoDefault(false);
    bcancelar = new QPushButton(QStringLiteral("CANCELAR"));
    bcancelar->setAutoDefault(false);
    l->addRow(bok, bcancelar);
    connect(bok, &QPushButton::clicked, this, &Tfrmsenha_caixa::confirmar);
    connect(esenha, &QLineEdit::returnPressed, bok, qOverload<>(&QWidget::setFocus));
    // editingFinished comes both on Enter and on loss of focus, so the desk is checked however the
    // user leaves the box.
    connect(ecaixa, &QLineEdit::editingFinished, this, &Tfrmsenha_caixa::conferirCodigo);
    // textEdited reports typing only, not setText. A typed change therefore voids the earlier
    // check, while the rewriting of the code in conferirCodigo does not.
    connect(ecaixa, &QLineEdit::textEdited, this, [this] { codigoConferido_.clear(); });
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// the code box may lose the focus while the window is destroyed
Tfrmsenha_caixa::~Tfrmsenha_caixa() { ecaixa->blockSignals(true); }

// The count of wrong passwords starts again with each showing of the window.
void Tfrmsenha_caixa::showEvent(QShowEvent* e) {
    vautenticado = false;
    tentativas_ = 0;
    ecaixa->setFocus();
    QDialog::showEvent(e);
}

// Leaving the code box: the desk must exist and, for an individual desk, the
// general desk must be open; then the password box takes the focus.
void Tfrmsenha_caixa::conferirCodigo() {
    // The message boxes and focus changes below can take the focus from the code box and emit
    // editingFinished again; conferindo_ stops that nested call from asking twice.
    if (conferindo_ || ecaixa->text().trimmed().isEmpty())
        return;
    conferindo_ = true;
    const QString codigo = codigoCaixaDigitado(ecaixa->text());
    ecaixa->setText(codigo);
    // A code already checked needs no second query. "000000" is turned away silently and never
    // recorded as checked, so confirmar stops on it.
    if (codigo == QStringLiteral("000000") || codigo == codigoConferido_) {
        conferindo_ = false;
        return;
    }
    switch (verificarCodigoCaixa(conexao_, codigo)) {
    case ResultadoCaixa::NaoCadastrado:
        if (dialogos().pergunta(QStringLiteral("Atenção"),
                                QStringLiteral("Caixa não cadastrado!            \rDeseja tentar outra vez?         "),
                                true, IconePergunta::Pare)) {
            // The code box keeps the focus for another try; answering no closes the window
            // instead.
            ecaixa->clear();
            ecaixa->setFocus();
        } else {
            reject();
        }
        break;
    case ResultadoCaixa::CaixaGeralFechado:
        dialogos().aviso(QStringLiteral("Aviso"),
                         QStringLiteral("O Caixa Geral está fechado! Impossível acessar caixa individual!"));
        ecaixa->setFocus();
        break;
    // Any result that is not one of the two refusals above lets the user go on to the password.
    default:
        codigoConferido_ = codigo;
        esenha->setFocus();
        break;
    }
    conferindo_ = false;
}

// Repeats the desk check first, which costs no query when the code was already accepted, and then
// verifies the password.
void Tfrmsenha_caixa::confirmar() {
    conferirCodigo();
    // True when the box is empty, holds "000000" or failed its check; conferirCodigo has already
    // told the user whatever there was to tell.
    if (codigoConferido_.isEmpty() || codigoConferido_ != ecaixa->text())
        return;
    switch (verificarCaixa(conexao_, ecaixa->text(), esenha->text())) {
    case ResultadoCaixa::Aceito:
        // Stored before accept() so that the caller finds the desk as soon as the dialog returns.
        codigoCaixa = ecaixa->text();
        vautenticado = true;
        accept();
        return;
    // A desk without a password cannot be entered, and this does not count as a wrong attempt.
    case ResultadoCaixa::SemSenha:
        dialogos().aviso(QStringLiteral("Aviso"), QStringLiteral("Este caixa não tem senha. Cadastre uma senha para ele "
                                                                 "no cadastro de caixas."));
        return;
    case ResultadoCaixa::SenhaInvalida:
        // three wrong passwords in a row close the window
        if (++tentativas_ >= 3) {
            dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Senha inválida! Tentativas esgotadas."));
            reject();
            return;
        }
        dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Senha inválida!"));
        esenha->clear();
        esenha->setFocus();
        return;
    default:  // the desk or the general desk changed since the code was checked
        // Clearing the recorded code gets conferirCodigo past its shortcut, so it queries again
        // and shows the message that fits the new state.
        codigoConferido_.clear();
        conferirCodigo();
        return;
    }
}

}  // namespace core
