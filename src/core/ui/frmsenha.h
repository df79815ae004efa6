// Tfrmsenha, the login window of the start-up, log-off and supervisor releases.
#pragma once

#include "core/acesso.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace core {

class Tfrmsenha : public QDialog {
    Q_OBJECT
public:
    // A verifier that raises FimDoPrograma closes the window unauthenticated
    // (the program ends; its message was shown).
    using Verificador = std::function<ResultadoLogin(const QString& login, const QString& senha)>;
    explicit Tfrmsenha(Verificador verificar, QWidget* pai = nullptr);

    QLineEdit* EditUsuario;
    QLineEdit* EditSenha;
    QPushButton* bentrar;
    QPushButton* bcancelar;
    bool vautenticado = false;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void entrar();
    Verificador verificar_;
};

}  // namespace core
