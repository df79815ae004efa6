#include "app/principal.h"

TfrmPrincipal::TfrmPrincipal(QWidget* pai) : QMainWindow(pai) {
    setWindowTitle(QStringLiteral("Ombrisa Sistemas"));
    resize(1024, 700);
}
