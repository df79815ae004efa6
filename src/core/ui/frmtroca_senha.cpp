// Password change of the logged-in user.
#include "core/ui/frmtroca_senha.h"

#include "core/dialogos.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace core {

// Keeps a reference to the session, which must outlive this dialog and carries out the change
// itself.
TfrmTrocaSenha::TfrmTrocaSenha(SessaoAcesso& sessao, QWidget* pai) : QDialog(pai), sessao_(sessao) {
    setWindowTitle(QStringLiteral("Alterar Senha"));
    auto* l = new QFormLayout(this);
    eatual = new QLineEdit;
    enova = new QLineEdit;
    econfirma = new QLineEdit;
    for (QLineEdit* e : {eatual, enova, econfirma}) {
        e->setEchoMode(QLineEdit::Password);
        // The same limit as the password box of Tfrmsenha; a longer password accepted here could
        // not be typed in full at login.
        e->setMaxLength(10);
    }
    l->addRow(QStringLiteral("Senha atual:"), eatual);
    l->addRow(QStringLiteral("Nova senha:"), enova);
    l->addRow(QStringLiteral("Confirme:"), econfirma);
    auto* b = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    l->addRow(b);
    // OK leads to gravar and not straight to accept(), so the window stays open after a refusal.
    connect(b, &QDialogButtonBox::accepted, this, &TfrmTrocaSenha::gravar);
    connect(b, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TfrmTrocaSenha::gravar() {
    // Checked before the session is asked, so a typing slip changes nothing. An empty new password
    // is refused with the same message.
    if (enova->text().isEmpty() || enova->text() != econfirma->text()) {
        dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("A nova senha e a confirmação não conferem."));
        return;
    }
    // A false result is reported as a wrong current password, and the boxes keep their contents
    // for correction.
    if (!sessao_.trocarSenha(eatual->text(), enova->text())) {
        dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Senha atual inválida!"));
        return;
    }
    dialogos().informacao(QStringLiteral("Aviso"), QStringLiteral("Senha alterada com sucesso!"));
    accept();
}

}  // namespace core
