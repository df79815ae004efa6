// The program update window: "Verificar Atualizações" runs one pass of the
// update worker and shows its progress; the window stays application-modal
// and cannot be closed until the pass ends.
#pragma once

#include "core/atualizacao_programa.h"

#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace core {

class TFrmUpdater : public QDialog {
    Q_OBJECT
public:
    explicit TFrmUpdater(QWidget* pai = nullptr);
    ~TFrmUpdater() override;

    // Where and what is updated; the defaults are the running program's.
    QString pastaPrograma, arquivoPrograma, chavePublica;
    ConfigFtp config;
    // Starts the program again and ends this one; tests replace it.
    std::function<void()> reiniciarPrograma;
    // Opens the database update window and answers whether it completed.
    std::function<bool()> atualizarBanco;

    QToolButton* imgFechar;
    QLabel *lblTitulo, *lblBytes, *lblPorcentagem, *lblVelocidade, *StatusBar1;
    QProgressBar* ProgressBar1;
    QPushButton* btnVerificar;

    bool executando() const { return thread_ != nullptr; }

    void btnVerificarClick();

signals:
    void terminou();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void finalizar();
    std::unique_ptr<AtualizadorPrograma> atualizador_;
    TThreadConnection* thread_ = nullptr;
    qint64 tamanho_ = 0;
    QElapsedTimer relogio_;
    QPoint arrasto_;
};

}  // namespace core
