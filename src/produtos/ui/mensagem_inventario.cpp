// The yearly inventory's progress window.
#include "produtos/ui/mensagem_inventario.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace produtos {

Tfrmmensagem_inventario::Tfrmmensagem_inventario(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmmensagem_inventario"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    auto* l = new QVBoxLayout(this);
    ltexto = new QLabel(QStringLiteral("Aguarde! Criando o Inventário Anual"));
    QFont f = ltexto->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    ltexto->setFont(f);
    ltexto->setAlignment(Qt::AlignCenter);
    barra = new QProgressBar;
    barra->setValue(0);
    lproduto = new QLabel;
    l->addWidget(ltexto);
    l->addWidget(barra);
    l->addWidget(lproduto);
    setFixedWidth(460);
}

// Call it before the first avancar of a run; it also takes the bar back to zero.
void Tfrmmensagem_inventario::definirTotal(int total) {
    barra->setMaximum(total);
    barra->setValue(0);
}

void Tfrmmensagem_inventario::avancar(const QString& linha) {
    lproduto->setText(linha);
    // QProgressBar ignores a value above its maximum: with a total of 3, a fourth call changes the
    // text but leaves the bar at 3.
    barra->setValue(barra->value() + 1);
    // Lets the window repaint while the caller's loop holds the thread; clicks and keys wait, so
    // they cannot start anything in the middle of the work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace produtos
