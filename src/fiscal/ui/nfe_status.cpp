#include "fiscal/ui/nfe_status.h"

#include "nfe/componente.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <atomic>

namespace fiscal {

namespace {

// One window at a time, owned by the application; closing it frees it.
QPointer<TfrmStatus>& janela() {
    static QPointer<TfrmStatus> j;
    return j;
}

}  // namespace

TfrmStatus::TfrmStatus() : QDialog(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmStatus"));
    setWindowTitle(QStringLiteral("NFe"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* l = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Status da NFe"));
    QFont f = titulo->font();
    f.setBold(true);
    titulo->setFont(f);
    lblStatus = new QLabel;
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setMinimumWidth(320);
    l->addWidget(titulo);
    l->addWidget(lblStatus);
}

std::optional<QString> textoStatusNFe(nfe::TStatusDUVoNFe status) {
    switch (status) {
    case nfe::stNFeStatusServico: return QStringLiteral("Verificando Status do Servico, Aguarde...");
    case nfe::stNFeRecepcao: return QStringLiteral("Enviando dados da NFe, Aguarde...");
    case nfe::stNFeRetRecepcao: return QStringLiteral("Recebendo Dados da NFe, Aguarde...");
    case nfe::stNFeConsulta: return QStringLiteral("Consultando NFe, Aguarde...");
    case nfe::stNFeCancelamento: return QStringLiteral("Enviando Cancelamento de NFe, Aguarde...");
    case nfe::stNFeInutilizacao: return QStringLiteral("Enviando Pedido de Inutilização, Aguarde...");
    case nfe::stNFeRecibo: return QStringLiteral("Consultando Recibo de Lote, Aguarde...");
    case nfe::stNFeCadastro: return QStringLiteral("Consultando Cadastro, Aguarde...");
    case nfe::stNFeEmail: return QStringLiteral("Enviando Email, Aguarde...");
    default: return std::nullopt;
    }
}

void mostrarStatusNFe(nfe::TStatusDUVoNFe status) {
    if (status == nfe::stIdle) {
        if (janela())
            janela()->hide();
        return;
    }
    const auto texto = textoStatusNFe(status);
    if (!texto)
        return;
    if (!janela())
        janela() = new TfrmStatus;
    janela()->lblStatus->setText(*texto);
    janela()->show();
    janela()->raise();
}

TfrmStatus* janelaStatusNFe() { return janela().data(); }

namespace {
// The latest status any component reported. The window shows it when the main thread gets to it, so a command
// that ended before that (one run on the main thread, say) leaves no window behind that took the focus.
std::atomic<int> ultimoStatus{nfe::stIdle};
}  // namespace

void ligarStatusNFe(nfe::TDUVoDFe& componente) {
    componente.OnStatusChange = [&componente] {
        ultimoStatus = componente.Status();
        if (!qApp)
            return;
        QMetaObject::invokeMethod(
            qApp, [] { mostrarStatusNFe(static_cast<nfe::TStatusDUVoNFe>(ultimoStatus.load())); },
            Qt::QueuedConnection);
    };
}

}  // namespace fiscal
