// Database structure update window.
#include "core/ui/frmatualiza_banco.h"

#include "core/comparador_estrutura.h"
#include "core/configuracao_local.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/logs.h"
#include "core/modulo.h"
#include "platform/caminhos.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace core {

// Builds the window and picks the account for both databases; the comparison itself starts from
// showEvent. The credentials are read only when ExecutarComparer runs, so a caller may still
// change them, along with Tipo, before showing the window.
TfrmAtualizaBanco::TfrmAtualizaBanco(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmAtualizaBanco"));
    setWindowTitle(QStringLiteral("Atualização de Banco de Dados"));
    setWindowModality(Qt::ApplicationModal);
    setMinimumWidth(520);
    auto* l = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    Panel1 = new QLabel(QStringLiteral("Banco de dados"));
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setMinimumHeight(48);
    QFont f = Panel1->font();
    f.setPointSize(f.pointSize() + 3);
    f.setBold(true);
    Panel1->setFont(f);
    imgFechar = new QToolButton;
    imgFechar->setObjectName(QStringLiteral("imgFechar"));
    imgFechar->setText(QStringLiteral("✕"));
    imgFechar->setToolTip(QStringLiteral("Fechar"));
    imgFechar->setAutoRaise(true);
    // Stays hidden until a run has failed; a successful run closes the window by itself.
    imgFechar->hide();
    connect(imgFechar, &QToolButton::clicked, this, &QDialog::accept);
    topo->addWidget(Panel1, 1);
    topo->addWidget(imgFechar, 0, Qt::AlignTop);
    l->addLayout(topo);
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    l->addWidget(ProgressBar1);
    StatusBar1 = new QLabel;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFrameShape(QFrame::StyledPanel);
    StatusBar1->setFrameShadow(QFrame::Sunken);
    StatusBar1->setWordWrap(true);
    l->addWidget(StatusBar1);

    // Without a loaded module only the user name is filled in and senha stays empty.
    if (temModulo()) {
        usuario = frmmodulo().config.usuario;
        senha = frmmodulo().config.senha;
    } else {
        usuario = QStringLiteral("SYSDBA");
    }
}

// A window hidden and shown again receives another show event, so iniciado_ limits the automatic
// start to the first one.
void TfrmAtualizaBanco::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (iniciado_)
        return;
    iniciado_ = true;
    // The timer goes through the event loop, which gives the window time to paint before
    // ExecutarComparer occupies the thread. With this window as its context, the call is dropped
    // if the window is destroyed first.
    QTimer::singleShot(esperaMs, this, &TfrmAtualizaBanco::ExecutarComparer);
}

void TfrmAtualizaBanco::closeEvent(QCloseEvent* e) {
    if (executando_)
        e->ignore();
    else
        QDialog::closeEvent(e);
}

// Esc reaches a QDialog through reject() without a close event, so the guard of closeEvent has to
// be repeated here.
void TfrmAtualizaBanco::reject() {
    if (!executando_)
        QDialog::reject();
}

// Shows a step and appends it to the log. A failure to write the log is swallowed, so that it
// cannot abort a structure update halfway.
void TfrmAtualizaBanco::registrar(const QString& texto) {
    StatusBar1->setText(texto);
    try {
        gravarLogTexto(platform::sDiretorioAplicacao() + QStringLiteral("/logUpdate.txt"), texto);
    } catch (const std::exception&) {
        // the status bar still shows the step
    }
    // The update runs on the GUI thread, so the new text is painted only if events are handled
    // here. User input is left out, which keeps clicks and keys from starting anything in the
    // middle of a step.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Runs the whole comparison on the GUI thread and leaves its outcome in concluida_. Failures end
// in one place at the bottom, whatever exception type brought them.
void TfrmAtualizaBanco::ExecutarComparer() {
    const ParBancos par = parBancos(Tipo);
    // An unknown Tipo is only logged here; the empty path then makes the check inside the try
    // block throw, so it ends like any other failure.
    if (par.vivo.isEmpty())
        registrar(QStringLiteral("Nao foi especificado o tipo. Irá dar erro."));
    db::Parametros vivo, referencia;
    vivo.usuario = referencia.usuario = usuario;
    vivo.senha = referencia.senha = senha;
    // An empty path is kept empty instead of being mapped, because the check below recognises a
    // missing database by it. The reference keeps just the part after its last backslash:
    // X\Y\Z.FDB becomes BD\Update\Z.FDB.
    vivo.arquivo = par.vivo.isEmpty() ? QString() : platform::mapearCaminho(par.vivo);
    // the reference is read where the program update unpacked it: BD\Update beside the program, which is
    // C:\Ombrisa\Server\BD\Update when the program runs from the server's folder
    referencia.arquivo = par.referencia.isEmpty()
                             ? QString()
                             : platform::mapearCaminho(QStringLiteral("BD\\Update\\") + par.referencia.section(QLatin1Char('\\'), -1));

    AvisosEstrutura avisos;
    avisos.log = [this](const QString& t) { registrar(t); };
    // The maximum is set before the value because QProgressBar ignores a value outside its range.
    avisos.progresso = [this](int valor, int maximo) {
        ProgressBar1->setMaximum(maximo);
        ProgressBar1->setValue(valor);
        Panel1->setText(textoProgressoBanco(valor, maximo));
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // From here until it is cleared, closeEvent and reject refuse to close the window; the
    // callbacks handle events during the run, so a close request could otherwise arrive while it
    // is being used.
    executando_ = true;
    QString erro;
    try {
        if (vivo.arquivo.isEmpty() || referencia.arquivo.isEmpty())
            throw Erro(QStringLiteral("Os bancos de dados a comparar não foram informados."));
        atualizarEstruturaBanco(vivo, referencia, platform::mapearCaminho(QStringLiteral("C:\\Ombrisa\\Backup")), avisos);
        // Reached only when the update returned without throwing, so it is the one sign of
        // success.
        concluida_ = true;
    } catch (const db::Erro& e) {
        erro = e.texto();
    } catch (const Erro& e) {
        erro = e.texto();
    } catch (const std::exception& e) {
        erro = QString::fromUtf8(e.what());
    }
    executando_ = false;
    if (concluida_) {
        // The zero timer lets this method return to the event loop before the dialog closes.
        QTimer::singleShot(0, this, &QDialog::accept);
        return;
    }
    // After a failure the window stays open with its close button visible. That button also calls
    // accept(), so callers must tell the outcome from concluida() and not from the dialog's result
    // code.
    registrar(QStringLiteral("Erro na atualização do banco de dados: ") + erro);
    imgFechar->show();
    dialogos().erro(QStringLiteral("Atualização de Banco de Dados"),
                    QStringLiteral("Não foi possível atualizar a estrutura do banco de dados:\n") + erro);
}

}  // namespace core
