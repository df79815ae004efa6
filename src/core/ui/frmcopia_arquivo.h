// The copy window of a client workstation: shown while the main window is
// created, it copies a newer program file from the server's update folder
// into the local atualizacao folder, where the signed install takes it.
#pragma once

#include "core/atualizacao.h"

#include <QDialog>

class QProgressBar;
class QLabel;

namespace core {

class Tfrmcopia_arquivo : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmcopia_arquivo(QWidget* pai = nullptr);

    // The server's program file and the local copy it becomes.
    QString origem, destino;

    QProgressBar* Gauge1;
    QLabel* lblArquivo;

    // Compares the versions and copies when the server's is newer; the
    // window's showing runs it once.
    void executar();
    bool copiou() const { return copiou_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool executado_ = false;
    bool copiou_ = false;
};

}  // namespace core
