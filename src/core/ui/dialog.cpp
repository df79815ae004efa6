/*
 * Builds a frameless message dialog that draws its own title strip, icon, text and one or two
 * buttons at computed positions, with no Qt layout. ExibirDialogo creates one per call, fills it
 * through preparar and runs it modally; its result is whether the dialog was accepted. The
 * constructor records the starting sizes, and showEvent grows the window from them to fit the
 * text, so the text has to be set before the dialog is shown. Both the constructor and showEvent
 * leave the placing of the children to dispor.
 */
#include "core/ui/dialog.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace core {

namespace {

constexpr int kLargura = 480;
constexpr int kAltura = 220;
constexpr int kBarraTitulo = 32;
constexpr int kBarraBotoes = 64;
constexpr int kMargem = 16;
constexpr int kImagem = 48;
// The text starts after the margin, the icon and a second margin: 16 + 48 + 16 = 80.
constexpr int kRotuloX = kMargem + kImagem + kMargem;

QFont fonteSegoe() {
    QFont f(QStringLiteral("Segoe UI"));
    f.setPixelSize(16);
    return f;
}

}  // namespace

// The pair is replaced first so that it gives one break; with single "\r" handled first, "a\r\nb"
// would become "a\n\nb".
QString textoTela(const QString& texto) {
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

TfrmDialog::TfrmDialog(QWidget* pai) : QDialog(pai, Qt::Dialog | Qt::FramelessWindowHint) {
    barraTitulo = new QLabel(QStringLiteral("OMBRISA"), this);
    barraTitulo->setFont(fonteSegoe());
    barraTitulo->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    barraTitulo->setIndent(kMargem);
    barraTitulo->setAutoFillBackground(true);
    barraTitulo->setStyleSheet(QStringLiteral("background-color: grey; color: white;"));

    imagem = new QLabel(this);
    lblmen = new QLabel(this);
    lblmen->setFont(fonteSegoe());
    lblmen->setWordWrap(true);
    lblmen->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);

    bconfirmar = new QPushButton(this);
    bcancelar = new QPushButton(QStringLiteral("(Esc)\r\nCancelar"), this);
    bconfirmar->setDefault(true);
    connect(bconfirmar, &QPushButton::clicked, this, &QDialog::accept);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);

    resize(kLargura, kAltura);
    tamanhoCriado_ = size();
    // At the starting size this gives 480 - 80 - 16 = 384 by 220 - 32 - 64 - 32 = 92, the same
    // label area dispor computes. The two formulas must change together, or showEvent will grow
    // the window by the wrong difference.
    rotuloCriado_ = QSize(kLargura - kRotuloX - kMargem, kAltura - kBarraTitulo - kBarraBotoes - 2 * kMargem);
    for (QObject* o : {static_cast<QObject*>(this), static_cast<QObject*>(bconfirmar), static_cast<QObject*>(bcancelar)})
        o->installEventFilter(this);  // Enter and Esc answer from anywhere in the dialog
    dispor();
}

void TfrmDialog::preparar(const QString& mensagem, const QString& titulo, unsigned char tipo) {
    lblmen->setText(textoTela(mensagem));
    setWindowTitle(titulo);
    static const QStyle::StandardPixmap figuras[] = {QStyle::SP_MessageBoxQuestion, QStyle::SP_MessageBoxCritical,
                                                     QStyle::SP_MessageBoxInformation};
    // Clearing first keeps an earlier icon from remaining when the kind is 3 or more, which has no
    // entry in the table.
    imagem->clear();
    if (tipo < 3)
        imagem->setPixmap(style()->standardIcon(figuras[tipo]).pixmap(kImagem, kImagem));
    bcancelar->setVisible(tipo == 0);
    bconfirmar->setText(QStringLiteral("(Enter)\r\n") +
                        (tipo == 1 || tipo == 2 ? QStringLiteral("Sair") : QStringLiteral("Confirmar")));
}

void TfrmDialog::showEvent(QShowEvent* e) {
    // A message wider or taller than the label was made for widens or
    // heightens the window by the difference (up to most of the screen).
    const QRect tela = (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry();
    const QFontMetrics fm(lblmen->font());
    int larguraTexto = 0;
    for (const QString& linha : lblmen->text().split(QLatin1Char('\n')))
        larguraTexto = std::max(larguraTexto, fm.horizontalAdvance(linha) + 2);
    // The upper bound is never below the starting width, as std::clamp requires even on a narrow
    // screen. On a 1920-pixel screen it is 1536 - 80 = 1456.
    const int larguraRotulo =
        std::clamp(larguraTexto, rotuloCriado_.width(), std::max(rotuloCriado_.width(), tela.width() * 4 / 5 - kRotuloX));
    const int alturaRotulo = std::max(lblmen->heightForWidth(larguraRotulo), rotuloCriado_.height());
    // Growth is measured from the recorded sizes, not the current ones, so showing the dialog
    // again does not add to it. A 500-pixel label makes the window 480 + 500 - 384 = 596 wide.
    resize(tamanhoCriado_.width() + larguraRotulo - rotuloCriado_.width(),
           tamanhoCriado_.height() + alturaRotulo - rotuloCriado_.height());
    dispor();
    move(tela.center() - rect().center());
    QDialog::showEvent(e);
}

void TfrmDialog::dispor() {
    const int w = width();
    const int h = height();
    barraTitulo->setGeometry(0, 0, w, kBarraTitulo);
    const int areaY = kBarraTitulo + kMargem;
    const int areaH = h - kBarraTitulo - kBarraBotoes - 2 * kMargem;
    imagem->setGeometry(kMargem, areaY + (areaH - kImagem) / 2, kImagem, kImagem);
    lblmen->setGeometry(kRotuloX, areaY, w - kRotuloX - kMargem, areaH);
    const QSize botao(130, kBarraBotoes - 16);
    int x = w - 8 - botao.width();
    const int y = h - kBarraBotoes + 8;
    // isHidden tells only whether the button itself was hidden; isVisible would also be false
    // while the dialog is not yet on screen, as when the constructor calls this. With a width of
    // 480, cancel sits at x = 342 and confirm at 204; without cancel, confirm takes 342.
    if (!bcancelar->isHidden()) {
        bcancelar->setGeometry(x, y, botao.width(), botao.height());
        x -= botao.width() + 8;
    }
    bconfirmar->setGeometry(x, y, botao.width(), botao.height());
}

// Keys are caught before the focused button sees them, so Enter confirms even with the focus on
// cancel, and Esc rejects even when only one button is shown.
bool TfrmDialog::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            accept();
            return true;
        }
        if (tecla == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

bool ExibirDialogo(const QString& mensagem, const QString& titulo, unsigned char tipo) {
    // Keyboard and mouse are never blocked program-wide here, so there is
    // nothing to release before showing.
    TfrmDialog dialogo;
    dialogo.preparar(mensagem, titulo, tipo);
    return dialogo.exec() == QDialog::Accepted;
}

}  // namespace core
