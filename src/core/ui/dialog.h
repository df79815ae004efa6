// TfrmDialog, the system's confirmation dialog with keyboard answers.
#pragma once

#include <QDialog>
#include <QSize>

class QLabel;
class QPushButton;

namespace core {

class TfrmDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDialog(QWidget* pai = nullptr);

    // Kind 0 question (confirm and cancel), 1 error or refusal and 2
    // information (one button, "Sair"); any other kind one "Confirmar".
    void preparar(const QString& mensagem, const QString& titulo, unsigned char tipo);

    QLabel* barraTitulo;
    QLabel* imagem;
    QLabel* lblmen;
    QPushButton* bconfirmar;
    QPushButton* bcancelar;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void dispor();
    QSize tamanhoCriado_;
    QSize rotuloCriado_;
};

// Shows the dialog; true when the user confirmed (Enter or the confirm
// button), false after Esc or cancel, whatever the kind.
bool ExibirDialogo(const QString& mensagem, const QString& titulo, unsigned char tipo);

// Qt labels break lines only at "\n"; the system's texts also use "\r".
QString textoTela(const QString& texto);

}  // namespace core
