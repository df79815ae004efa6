/*
 * Lays out a black 320 by 240 panel above two buttons and connects just the closing one. That
 * button calls reject(), so the dialog ends with the same result as Esc, and a caller that tests
 * for acceptance takes it as no image. The constructor is all the code there is; the panel
 * receives no picture from it.
 */
#include "produtos/ui/webcam.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace produtos {

Tfrmwebcam::Tfrmwebcam(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmwebcam"));
    setWindowTitle(QStringLiteral("Webcam - Aquisição de Imagem"));
    auto* l = new QVBoxLayout(this);
    visao = new QLabel;
    visao->setObjectName(QStringLiteral("visao"));
    visao->setFixedSize(320, 240);
    visao->setFrameShape(QFrame::StyledPanel);
    visao->setStyleSheet(QStringLiteral("background: black;"));
    l->addWidget(visao, 0, Qt::AlignCenter);
    auto* botoes = new QHBoxLayout;
    bgravar = new QPushButton(QStringLiteral("Gravar"));
    bgravar->setObjectName(QStringLiteral("bgravar"));
    // there is no capture behind it, so it is shown but cannot be pressed
    bgravar->setEnabled(false);
    bfechar = new QPushButton(QStringLiteral("Fechar"));
    bfechar->setObjectName(QStringLiteral("bfechar"));
    botoes->addStretch();
    botoes->addWidget(bgravar);
    botoes->addWidget(bfechar);
    l->addLayout(botoes);
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace produtos
