/*
 * Draws a notification as a coloured panel with a title and a message, placed directly on the main
 * window. A counter shared by all calls holds the height already used, so each new panel lands
 * above the one before.
 */
#include "core/ui/notificacao.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>

namespace core {

namespace {
// Height already taken by earlier notifications, program-wide.
int alturaOcupada = 0;

constexpr int kLargura = 421;
}  // namespace

// principal must not be null. It becomes the parent of the panel and so owns it; the returned
// pointer is only for reference.
QFrame* ExibirMensagemNotificacao(QWidget* principal, const QString& Mensagem, const QString& Titulo,
                                  const QColor& Cor, bool, int Altura) {
    // Placed by the screen's size, as on the maximised main window; the
    // main window's picture img3 sits below the pile.
    const QScreen* tela = principal->screen() ? principal->screen() : QGuiApplication::primaryScreen();
    const QSize t = tela->geometry().size();
    const QWidget* img3 = principal->findChild<QWidget*>(QStringLiteral("img3"));
    const int alturaImagem = img3 ? img3->height() : 0;

    auto* painel = new QFrame(principal);
    painel->setAutoFillBackground(true);
    QPalette p = painel->palette();
    p.setColor(QPalette::Window, Cor);
    painel->setPalette(p);
    // On a 1920 by 1080 screen without img3, a first panel with Altura 100 goes to x 1920-421-20 =
    // 1479 and y 1080-100-100 = 880. The counter then stands at 120, so the next one goes to y 760
    // and ends 20 pixels above the first.
    painel->setGeometry(t.width() - kLargura - 20, t.height() - Altura - alturaImagem - alturaOcupada - 100, kLargura,
                        Altura);
    alturaOcupada += Altura + 20;

    // The text takes the main window's background colour, to stand out from Cor.
    const QColor corTexto = principal->palette().color(QPalette::Window);
    auto rotulo = [&](const QString& texto, int pixels) {
        auto* l = new QLabel(texto, painel);
        QFont f = l->font();
        f.setPixelSize(pixels);
        l->setFont(f);
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        QPalette pl = l->palette();
        pl.setColor(QPalette::WindowText, corTexto);
        l->setPalette(pl);
        return l;
    };
    QLabel* titulo = rotulo(Titulo, 30);
    titulo->setObjectName(QStringLiteral("titulo"));
    titulo->setGeometry(0, 0, kLargura, 40);
    QLabel* mensagem = rotulo(Mensagem, 14);
    mensagem->setObjectName(QStringLiteral("mensagem"));
    // 405 is the panel width less 8 on each side. The label starts at 47 and also leaves 8 below,
    // so Altura must be more than 55 for any text to show.
    mensagem->setGeometry(8, 47, 405, Altura - 55);
    painel->show();
    return painel;
}

}  // namespace core
