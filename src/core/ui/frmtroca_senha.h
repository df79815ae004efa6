// The current user's password change (F11).
#pragma once

#include "core/acesso.h"

#include <QDialog>

class QLineEdit;

namespace core {

class TfrmTrocaSenha : public QDialog {
    Q_OBJECT
public:
    TfrmTrocaSenha(SessaoAcesso& sessao, QWidget* pai = nullptr);
    QLineEdit *eatual, *enova, *econfirma;

private:
    void gravar();
    SessaoAcesso& sessao_;
};

}  // namespace core
