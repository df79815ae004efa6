/*
 * Shows a frameless window that sends the user to the Nota Carioca portal in the system's browser
 * and keeps the address on screen as a link. The constructor works out the address once and builds
 * the title strip, the message and the footer. The first show event then calls abrirPortal(), and
 * a click on the link calls it again, so both routes share the same checks and error messages. As
 * the window has no system frame, the event filter on the title strip takes over dragging it.
 */
#include "compras/ui/nota_fiscal_servico.h"

#include "compras/nota_servico.h"
#include "core/configuracao_local.h"
#include "core/dialogos.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace compras {

TfrmNotaFiscalServico::TfrmNotaFiscalServico(QWidget* pai) : QDialog(pai, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmNotaFiscalServico"));
    setWindowTitle(QStringLiteral("Nota Carioca - NFSE"));
    // QDesktopServices starts the browser with an argument list, no shell
    abrirEndereco = [](const QUrl& u) { return QDesktopServices::openUrl(u); };
    // Read once per window: the label below and abrirPortal() both use this stored value, so an
    // edit to the INI while the window is open does not change it.
    endereco = enderecoNotaCarioca(hostNotaCarioca(core::arquivoIniPrograma()));

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    auto* topo = new QWidget;
    topo->setObjectName(QStringLiteral("pntitulo"));
    topo->setAutoFillBackground(true);
    topo->setStyleSheet(QStringLiteral("#pntitulo { background: #1f4e79; } #pntitulo QLabel { color: white; }"));
    auto* lt = new QHBoxLayout(topo);
    ltitulo = new QLabel(QStringLiteral("Nota Carioca - NFSe"));
    ltitulo->setObjectName(QStringLiteral("ltitulo"));
    ltitulo->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 12pt"));
    bmaximizar = new QPushButton(QStringLiteral("Maximizar"));
    bmaximizar->setObjectName(QStringLiteral("bmaximizar"));
    lt->addWidget(ltitulo, 1);
    lt->addWidget(bmaximizar);
    raiz->addWidget(topo);
    // The filter goes on the strip and its caption but not on bmaximizar, whose presses must stay
    // ordinary clicks.
    topo->installEventFilter(this);
    ltitulo->installEventFilter(this);

    // the portal runs in the system's browser; the middle says where and
    // offers the address again
    lendereco = new QLabel;
    lendereco->setObjectName(QStringLiteral("lendereco"));
    lendereco->setAlignment(Qt::AlignCenter);
    lendereco->setWordWrap(true);
    lendereco->setTextFormat(Qt::RichText);
    lendereco->setTextInteractionFlags(Qt::TextBrowserInteraction);
    if (endereco.isValid()) {
        // The address goes into rich text, so characters such as "&" become "&amp;" first. One
        // arg() call fills both %1 places, so a "%20" inside the address is not taken for another
        // placeholder.
        const QString e = endereco.toString(QUrl::FullyEncoded).toHtmlEscaped();
        lendereco->setText(QStringLiteral("O portal da Nota Carioca abre no navegador do sistema.<br><br>"
                                          "<a href=\"%1\">%1</a>")
                               .arg(e));
    } else {
        lendereco->setText(QStringLiteral("Endereço do portal da Nota Carioca inválido."));
    }
    // The label does not open links by itself, it only emits this signal. Going through
    // abrirPortal() keeps the replaceable launcher and its failure message in use.
    connect(lendereco, &QLabel::linkActivated, this, [this] { abrirPortal(); });
    raiz->addWidget(lendereco, 1);

    auto* rodape = new QHBoxLayout;
    rodape->setContentsMargins(6, 6, 6, 6);
    rodape->addStretch();
    bsair = new QPushButton(QStringLiteral("ESC | Sair"));
    bsair->setObjectName(QStringLiteral("bsair"));
    rodape->addWidget(bsair);
    raiz->addLayout(rodape);

    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    connect(bmaximizar, &QPushButton::clicked, this, [this] {
        // The button's caption doubles as the state: it decides which way the next click goes, so
        // a change to either text must be made in the comparison too.
        if (bmaximizar->text() == QStringLiteral("Maximizar")) {
            showMaximized();
            bmaximizar->setText(QStringLiteral("Minimizar"));
        } else {
            showNormal();
            bmaximizar->setText(QStringLiteral("Maximizar"));
        }
    });

    // The size must be set before the move, which reads width() and height().
    resize(800, 600);
    // the middle of the screen, halves rounded towards zero
    QScreen* tela = pai ? pai->screen() : QGuiApplication::primaryScreen();
    if (tela) {
        const QRect g = tela->geometry();
        // On a 1920x1080 screen at the origin, the 800x600 window lands at x = (1920 - 800) / 2 =
        // 560 and y = (1080 - 600) / 2 = 240. Adding g.x() and g.y() keeps it on the parent's
        // screen when there are several.
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }
}

void TfrmNotaFiscalServico::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Show events can come again, for instance after the window is hidden and shown. The flag is
    // set before the call, so a show event arriving while abrirPortal() runs does not open the
    // portal twice.
    if (!aberto_) {
        aberto_ = true;
        abrirPortal();
    }
}

void TfrmNotaFiscalServico::abrirPortal() {
    if (!endereco.isValid()) {
        core::dialogos().erro(QStringLiteral("Erro!"),
                              QStringLiteral("Endereço do portal da Nota Carioca inválido: verifique a chave Host da "
                                             "seção NotaCarioca em ") +
                                  core::arquivoIniPrograma());
        return;
    }
    // An empty std::function would throw when called, so it is tested first and reported like a
    // browser that did not start.
    if (!abrirEndereco || !abrirEndereco(endereco))
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Não foi possível abrir o navegador em ") +
                                                           endereco.toString());
}

// A press on the title panel starts moving the window.
bool TfrmNotaFiscalServico::eventFilter(QObject* o, QEvent* e) {
    // The window system carries out the drag once startSystemMove() hands it over. windowHandle()
    // is null until the native window exists. A left press is consumed either way, while other
    // events take the normal path.
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        if (QWindow* w = windowHandle())
            w->startSystemMove();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace compras
