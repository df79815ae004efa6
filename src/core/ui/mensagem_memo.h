// TKernel_MensagemMemo, the message window with a coloured heading over a
// scrollable text.
#pragma once

#include "core/dialogos.h"

#include <QColor>
#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;

namespace core {

class TKernel_MensagemMemo : public QDialog {
    Q_OBJECT
public:
    explicit TKernel_MensagemMemo(QWidget* pai = nullptr);

    // Shows the window modally; true when it closed with "&Ok", "&Sim" or
    // "&Enviar    ".
    static bool Mensagem(const QString& Titulo, const QString& Texto, const std::vector<TMyButtons>& Botoes,
                         TMyIconeMensagemMemo Tipo);

    void preparar(const QString& Titulo, const QString& Texto, const std::vector<TMyButtons>& Botoes,
                  TMyIconeMensagemMemo Tipo);
    bool confirmou() const { return confirmou_; }

    static QColor corTitulo(TMyIconeMensagemMemo Tipo);

    QLabel* imagem;
    QTextEdit* memo;
    QWidget* painelSimNao;
    QPushButton* bsim;
    QPushButton* bnao;
    QWidget* painelOk;
    QPushButton* bok;
    QPushButton* benviar;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void responder(bool confirmou);
    bool confirmou_ = false;
};

}  // namespace core
