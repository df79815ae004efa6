// Tfrmwebcam, "Webcam - Aquisição de Imagem": the camera window of the
// product screens. It takes no picture and hands nothing back; only "Fechar"
// acts (the program carries no camera library).
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace produtos {

class Tfrmwebcam : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmwebcam(QWidget* pai = nullptr);

    QLabel* visao;  // where the camera's picture would show
    QPushButton *bgravar, *bfechar;
};

}  // namespace produtos
