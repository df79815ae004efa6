// Program update window.
#include "core/ui/frmupdater.h"

#include "core/atualizacao.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/processos.h"
#include "core/ui/frmatualiza_banco.h"
#include "platform/caminhos.h"
#include "platform/mascara.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace core {

// Prepares the default folders, settings and the two replaceable actions, then builds the window.
// Nothing is contacted here: these values are used only when btnVerificarClick starts a pass.
TFrmUpdater::TFrmUpdater(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("FrmUpdater"));
    setWindowTitle(QStringLiteral("Atualização Ombrisa"));
    // Without a frame there is no title bar, hence the drawn heading with its own close button and
    // the mouse handlers that drag the window.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // stands for the workstation-wide input block: only this window takes
    // input while it is open
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(560, 330);

    pastaPrograma = platform::sDiretorioAplicacao();
    arquivoPrograma = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    chavePublica = arquivoChavePublicaAtualizacao();
    config = lerConfigFtp(arquivoConfigFtp());
    // Starts the new process first and then asks the event loop to end; exit() returns to its
    // caller, so code after it still runs.
    reiniciarPrograma = [this] {
        ExecutePrograma(pastaPrograma + QLatin1Char('/') + arquivoPrograma);
        QCoreApplication::exit(0);
    };
    // Opens the database window on top of this one and waits for it. The answer comes from
    // concluida(), because that window is also accepted when the user closes it after a failure.
    atualizarBanco = [this] {
        TfrmAtualizaBanco banco(this);
        banco.Tipo = QStringLiteral("SERVER");  // this is the management program
        banco.exec();
        return banco.concluida();
    };

    auto* moldura = new QFrame(this);
    moldura->setObjectName(QStringLiteral("moldura"));
    moldura->setFrameShape(QFrame::Box);
    auto* externo = new QVBoxLayout(this);
    // With no margins the box frame runs along the window's edge and serves as its border.
    externo->setContentsMargins(0, 0, 0, 0);
    externo->addWidget(moldura);
    auto* l = new QVBoxLayout(moldura);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    auto* titulo = new QFrame;
    titulo->setObjectName(QStringLiteral("pnlTitulo"));
    // A child widget does not paint its Window colour by itself; without this the heading's
    // palette would have no visible background.
    titulo->setAutoFillBackground(true);
    QPalette p = titulo->palette();
    p.setColor(QPalette::Window, QColor(0x1f, 0x4e, 0x79));
    p.setColor(QPalette::WindowText, Qt::white);
    titulo->setPalette(p);
    auto* lt = new QHBoxLayout(titulo);
    lblTitulo = new QLabel(QStringLiteral("Atualização Ombrisa"));
    QFont ft = lblTitulo->font();
    ft.setPointSize(ft.pointSize() + 4);
    ft.setBold(true);
    lblTitulo->setFont(ft);
    imgFechar = new QToolButton;
    imgFechar->setObjectName(QStringLiteral("imgFechar"));
    imgFechar->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    imgFechar->setToolTip(QStringLiteral("Fechar"));
    imgFechar->setAutoRaise(true);
    // Calls accept() directly, past the guards in closeEvent and reject, so hiding this button is
    // what keeps it from closing the window during a pass.
    connect(imgFechar, &QToolButton::clicked, this, &QDialog::accept);
    lt->addWidget(lblTitulo, 1);
    lt->addWidget(imgFechar);
    l->addWidget(titulo);

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(14, 10, 14, 10);
    auto* procedimento = new QLabel(QStringLiteral("Procedimento de atualização do sistema"));
    QFont fp = procedimento->font();
    fp.setBold(true);
    fp.setPointSize(fp.pointSize() + 2);
    procedimento->setFont(fp);
    corpo->addWidget(procedimento);
    auto* atencao = new QLabel(QStringLiteral(" Atenção: Não interrompa esta operação para não causar danos em  sua base de "
                                              "dados e garantir a perfeita atualização do aplicativo."));
    atencao->setWordWrap(true);
    atencao->setStyleSheet(QStringLiteral("color: #9c1c1c;"));
    corpo->addWidget(atencao);

    auto* g = new QGridLayout;
    lblBytes = new QLabel;
    lblPorcentagem = new QLabel;
    lblVelocidade = new QLabel;
    lblBytes->setObjectName(QStringLiteral("lblBytes"));
    lblPorcentagem->setObjectName(QStringLiteral("lblPorcentagem"));
    lblVelocidade->setObjectName(QStringLiteral("lblVelocidade"));
    g->addWidget(new QLabel(QStringLiteral("Bytes Transferidos: ")), 0, 0);
    g->addWidget(lblBytes, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Porcentagem: ")), 1, 0);
    g->addWidget(lblPorcentagem, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Velocidade: ")), 2, 0);
    g->addWidget(lblVelocidade, 2, 1);
    g->setColumnStretch(1, 1);
    corpo->addLayout(g);
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    corpo->addWidget(ProgressBar1);
    corpo->addSpacing(8);
    btnVerificar = new QPushButton(QStringLiteral("Verificar Atualizações"));
    btnVerificar->setObjectName(QStringLiteral("btnVerificar"));
    btnVerificar->setMinimumHeight(34);
    connect(btnVerificar, &QPushButton::clicked, this, &TFrmUpdater::btnVerificarClick);
    corpo->addWidget(btnVerificar, 0, Qt::AlignHCenter);
    l->addLayout(corpo, 1);

    StatusBar1 = new QLabel;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFrameShape(QFrame::StyledPanel);
    StatusBar1->setFrameShadow(QFrame::Sunken);
    StatusBar1->setContentsMargins(6, 2, 6, 2);
    l->addWidget(StatusBar1);

    // Centres the window on the desktop without its task bar. With 1366×728 available from 0,0 the
    // centres are 682,363 and 279,164, so the window goes to 403,199.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

// Stops a running pass before the members go. The thread must end first because it works on
// atualizador_, which is destroyed only after this body.
TFrmUpdater::~TFrmUpdater() {
    if (thread_) {
        // nothing of this window may be asked for while the pass winds down
        thread_->disconnect(this);
        // Disconnecting comes before this request: a pass that asked for the database update from
        // then on would otherwise wait for this thread, while this thread waits for the pass.
        thread_->vKill = true;
        delete thread_;  // waits for the pass to stop
    }
}

// Starts one update pass on its own thread. A non-null thread_ means that a pass is running;
// closeEvent and reject go by the same sign, and finalizar sets it back.
void TFrmUpdater::btnVerificarClick() {
    if (thread_)
        return;
    try {
        // Checked before anything on screen changes, so incomplete settings leave the window ready
        // for another click.
        validarConfigFtp(config);
    } catch (const Erro& e) {
        dialogos().informacao(QStringLiteral("Ombrisa"), e.texto());
        return;
    }
    imgFechar->hide();
    btnVerificar->setEnabled(false);
    StatusBar1->setText(QStringLiteral("Verificando atualizações...."));
    // Paints the new state at once instead of waiting for the event loop, which runs again only
    // after this method returns.
    repaint();

    // The thread gets a reference to this object, so it has to stay alive until the thread is
    // deleted; finalizar keeps that order.
    atualizador_ = std::make_unique<AtualizadorPrograma>(config, pastaPrograma, arquivoPrograma, chavePublica);
    thread_ = new TThreadConnection(*atualizador_);
    // The signals come from the pass's thread while this window lives in the GUI thread, so Qt
    // queues them and the lambdas may touch the widgets.
    connect(thread_, &TThreadConnection::status, this, [this](const QString& t) { StatusBar1->setText(t); });
    connect(thread_, &TThreadConnection::inicioTransferencia, this, [this](qint64 tamanho) {
        tamanho_ = tamanho;
        // The gauge counts in KB to fit an int. The minimum of 1 matters for small files: 500
        // bytes give 0, and a range of 0 to 0 would turn the gauge into a busy indicator.
        ProgressBar1->setMaximum(int(qMax<qint64>(tamanho / 1024, 1)));
        ProgressBar1->setValue(0);
        relogio_.start();
    });
    connect(thread_, &TThreadConnection::transferencia, this, [this](qint64 recebidos, qint64 tamanho) {
        const TextosProgresso t = textosProgresso(recebidos, tamanho);
        lblPorcentagem->setText(t.porcentagem);
        lblBytes->setText(t.transferidos);
        // Capped because QProgressBar ignores a value above its maximum and would stay at the
        // previous position.
        ProgressBar1->setValue(qMin(t.posicao, ProgressBar1->maximum()));
        // The speed is the average since the transfer began. It is skipped while no time has
        // passed or the clock never started, which avoids a division by zero.
        const qint64 ms = relogio_.isValid() ? relogio_.elapsed() : 0;
        if (ms > 0)
            lblVelocidade->setText(platform::formatarMascara(double(recebidos) / 1.024 / double(ms), QStringLiteral("##,###,##0.0"))
                                   + QStringLiteral(" KB/s"));
    });
    connect(thread_, &TThreadConnection::fimTransferencia, this, [this] { ProgressBar1->setValue(0); });
    // The blocking connection holds the pass until the database window has closed, so the result
    // is written before the pass reads it and the pointer stays valid. It may only be emitted from
    // another thread: from the GUI thread it would deadlock. With no action set the answer is
    // false.
    connect(
        thread_, &TThreadConnection::atualizarBanco, this,
        [this](bool* concluida) { *concluida = atualizarBanco ? atualizarBanco() : false; }, Qt::BlockingQueuedConnection);
    // finished also arrives through the queue, so finalizar runs in the GUI thread and may delete
    // the thread object.
    connect(thread_, &QThread::finished, this, &TFrmUpdater::finalizar);
    thread_->start(QThread::LowestPriority);
}

// Ends a pass, good or bad: frees the thread, resets the screen, reports the result and restarts
// the program if needed.
void TFrmUpdater::finalizar() {
    // Copied because the result belongs to the thread object deleted on the next line.
    const ResultadoSincronizacao r = thread_->resultado;
    delete thread_;
    // Lets the window close and a new pass start; the updater goes only after the thread that
    // refers to it.
    thread_ = nullptr;
    atualizador_.reset();
    StatusBar1->clear();
    lblBytes->clear();
    lblPorcentagem->clear();
    lblVelocidade->clear();
    ProgressBar1->setValue(0);
    btnVerificar->setEnabled(true);
    const QString mensagem = AtualizadorPrograma::mensagemFinal(r);
    dialogos().informacao(QStringLiteral("Ombrisa"), mensagem);
    // The close button returns once the user has dismissed the message.
    imgFechar->show();
    // Emitted before a possible restart, so directly connected listeners still run while the
    // program is up.
    emit terminou();
    // Restarts only when there was neither a connection error nor another error and the pass asked
    // for it; an unset action is skipped.
    if (r.erroConexao.isEmpty() && r.erro.isEmpty() && r.precisaReiniciar && reiniciarPrograma)
        reiniciarPrograma();
}

// Refuses to close while a pass runs, such as on Alt+F4.
void TFrmUpdater::closeEvent(QCloseEvent* e) {
    if (thread_)
        e->ignore();
    else
        QDialog::closeEvent(e);
}

// Esc arrives here without a close event, so it needs the same guard.
void TFrmUpdater::reject() {
    if (!thread_)
        QDialog::reject();
}

void TFrmUpdater::mousePressEvent(QMouseEvent* e) {
    // Remembers where inside the window the mouse went down. A press at 500,300 with the window at
    // 403,199 stores 97,101.
    arrasto_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(e);
}

void TFrmUpdater::mouseMoveEvent(QMouseEvent* e) {
    // Move events report held buttons in buttons(), not in button(). With the offset 97,101, a
    // move to 510,320 puts the window at 413,219, so the grabbed point stays under the cursor.
    if (e->buttons() & Qt::LeftButton)
        move(e->globalPosition().toPoint() - arrasto_);
    QDialog::mouseMoveEvent(e);
}

}  // namespace core
