// Copy of a newer program from the server on a client workstation.
#include "core/ui/frmcopia_arquivo.h"

#include "core/dialogos.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <limits>

namespace core {

Tfrmcopia_arquivo::Tfrmcopia_arquivo(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmcopia_arquivo"));
    setWindowTitle(QStringLiteral("Atualizando Sistema..."));
    setMinimumWidth(420);
    auto* l = new QVBoxLayout(this);
    lblArquivo = new QLabel;
    lblArquivo->setWordWrap(true);
    l->addWidget(lblArquivo);
    Gauge1 = new QProgressBar;
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    l->addWidget(Gauge1);
}

// The copy runs inside the first show event, so the call that shows the window returns only after
// the copy has ended.
void Tfrmcopia_arquivo::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (executado_)
        return;
    executado_ = true;
    executar();
}

// Sets the flag itself too, so a direct call made before the window is shown is not repeated by
// showEvent.
void Tfrmcopia_arquivo::executar() {
    executado_ = true;
    // With nothing to copy, copiou_ stays false and the gauge is left at zero.
    if (!copiaNecessaria(origem, destino))
        return;
    lblArquivo->setText(QDir::toNativeSeparators(origem));
    const ResultadoCopia r = CopyFile(
        origem, destino,
        [] {
            return dialogos().pergunta(QStringLiteral("Segurança"),
                                       QStringLiteral("O arquivo-destino da cópia de segurança já existe ") + QLatin1Char('\n')
                                           + QStringLiteral("Deseja sobrepôr o mesmo com a nova cópia ?"));
        },
        [this](qint64 copiados, qint64 tamanho) {
            // the gauge counts bytes; its range is an int, so large files count in KB
            const bool kb = tamanho > std::numeric_limits<int>::max();
            // A file of 3,221,225,472 bytes exceeds the int limit of 2,147,483,647, so the maximum
            // becomes 3,145,728 KB. Both values must use the same unit or the gauge would show a
            // wrong share.
            Gauge1->setMaximum(int(kb ? tamanho / 1024 : tamanho));
            Gauge1->setValue(int(kb ? copiados / 1024 : copiados));
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    // Any result other than Copiado, not just an error, reads as not copied.
    copiou_ = r == ResultadoCopia::Copiado;
}

}  // namespace core
