/*
 * A modal message window: the static Mensagem builds a dialog, lets preparar fill it for one
 * message, runs it and returns the stored answer. The message kind passes through two separate
 * switches, one for the heading colour and one for title and icon, so a new kind has to be added
 * to both. The constructor leaves the button panels hidden and preparar only ever shows them,
 * which works because Mensagem uses a fresh window per call. Clicks and Esc end in responder,
 * which records the answer before closing.
 */
#include "core/ui/mensagem_memo.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace core {

namespace {

struct Aparencia {
    QString legenda;
    QStyle::StandardPixmap figura;
};

// icInformacaomm, and any value without a case, leaves the switch and gets the information look.
// With no default label, a compiler can warn when a new enumerator is not handled.
Aparencia aparencia(TMyIconeMensagemMemo tipo) {
    switch (tipo) {
    case TMyIconeMensagemMemo::icDeletarmm: return {QStringLiteral("Exclusão"), QStyle::SP_TrashIcon};
    case TMyIconeMensagemMemo::icQuestaomm: return {QStringLiteral("Pergunta"), QStyle::SP_MessageBoxQuestion};
    case TMyIconeMensagemMemo::icCuidadomm: return {QStringLiteral("Atenção"), QStyle::SP_MessageBoxWarning};
    case TMyIconeMensagemMemo::icErromm: return {QStringLiteral("Erro"), QStyle::SP_MessageBoxCritical};
    case TMyIconeMensagemMemo::icInformacaomm: break;
    }
    return {QStringLiteral("Informação"), QStyle::SP_MessageBoxInformation};
}

}  // namespace

// Follows the same pattern as aparencia: the information kind falls through to the dark green at
// the end, while an error, for example, gives pure red.
QColor TKernel_MensagemMemo::corTitulo(TMyIconeMensagemMemo Tipo) {
    switch (Tipo) {
    case TMyIconeMensagemMemo::icDeletarmm: return QColor(0xC0, 0xC0, 0xC0);
    case TMyIconeMensagemMemo::icQuestaomm: return QColor(0x00, 0x00, 0xFF);
    case TMyIconeMensagemMemo::icCuidadomm: return QColor(0xFF, 0x56, 0x04);
    case TMyIconeMensagemMemo::icErromm: return QColor(0xFF, 0x00, 0x00);
    case TMyIconeMensagemMemo::icInformacaomm: break;
    }
    return QColor(0x00, 0x80, 0x00);
}

TKernel_MensagemMemo::TKernel_MensagemMemo(QWidget* pai) : QDialog(pai) {
    imagem = new QLabel(this);
    imagem->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    memo = new QTextEdit(this);
    memo->setReadOnly(true);

    painelSimNao = new QWidget(this);
    bsim = new QPushButton(QStringLiteral("&Sim"), painelSimNao);
    bnao = new QPushButton(QStringLiteral("Esc | Não"), painelSimNao);
    auto* ls = new QHBoxLayout(painelSimNao);
    ls->setContentsMargins(0, 0, 0, 0);
    ls->addWidget(bsim);
    ls->addWidget(bnao);
    painelOk = new QWidget(this);
    bok = new QPushButton(QStringLiteral("&Ok"), painelOk);
    auto* lo = new QHBoxLayout(painelOk);
    lo->setContentsMargins(0, 0, 0, 0);
    lo->addWidget(bok);
    benviar = new QPushButton(QStringLiteral("&Enviar    "), this);
    // An explicit hide is needed: child widgets otherwise appear together with the dialog.
    // preparar then turns on what the message asks for, and showEvent reads the same hidden state
    // to choose the focus.
    painelSimNao->hide();
    painelOk->hide();
    benviar->hide();

    // Sim, Ok and Enviar give the same true answer, so a caller of Mensagem cannot tell which of
    // them was pressed.
    connect(bsim, &QPushButton::clicked, this, [this] { responder(true); });
    connect(bnao, &QPushButton::clicked, this, [this] { responder(false); });
    connect(bok, &QPushButton::clicked, this, [this] { responder(true); });
    connect(benviar, &QPushButton::clicked, this, [this] { responder(true); });

    auto* corpo = new QHBoxLayout;
    corpo->addWidget(imagem);
    corpo->addWidget(memo, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(benviar);
    botoes->addStretch();
    botoes->addWidget(painelSimNao);
    botoes->addWidget(painelOk);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(corpo, 1);
    tudo->addLayout(botoes);
    resize(560, 360);
}

void TKernel_MensagemMemo::preparar(const QString& Titulo, const QString& Texto, const std::vector<TMyButtons>& Botoes,
                                    TMyIconeMensagemMemo Tipo) {
    memo->clear();
    QTextCursor c(memo->document());
    QTextBlockFormat paragrafo;
    paragrafo.setBottomMargin(6);
    // An empty document already holds one block, so its format is set directly; insertBlock
    // formats the later ones.
    c.setBlockFormat(paragrafo);
    QTextCharFormat cabecalho;
    cabecalho.setForeground(corTitulo(Tipo));
    cabecalho.setFontPointSize(15);
    c.insertText(Titulo, cabecalho);
    // The first new block ends the heading and the second leaves an empty paragraph before the
    // text. The default character format stops the 15-point coloured style from carrying over.
    c.insertBlock(paragrafo, QTextCharFormat());
    c.insertBlock(paragrafo, QTextCharFormat());
    // Inserted as plain text, so any markup in Texto shows literally.
    c.insertText(Texto);

    // Any value other than mbSimNaomm shows the Ok panel, and a repeated value changes nothing. An
    // empty list shows neither panel, leaving Esc or closing the window, which answer false.
    for (TMyButtons b : Botoes)
        (b == TMyButtons::mbSimNaomm ? painelSimNao : painelOk)->show();
    const Aparencia a = aparencia(Tipo);
    imagem->setPixmap(style()->standardIcon(a.figura).pixmap(48, 48));
    setWindowTitle(a.legenda);
    benviar->setVisible(Tipo == TMyIconeMensagemMemo::icErromm);
}

// isHidden reads the panel's own flag, set by preparar. With Sim/Não the focus starts on Não, so a
// stray space bar does not confirm; if both panels are shown, Ok takes the focus because it is set
// last.
void TKernel_MensagemMemo::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    raise();
    activateWindow();
    if (!painelSimNao->isHidden())
        bnao->setFocus();
    if (!painelOk->isHidden())
        bok->setFocus();
}

// Esc goes through responder so that the stored answer is reset to false. Plus and minus show and
// hide Enviar for any kind of message, but only from the numeric keypad; the same signs on the
// main keys go on to QDialog.
void TKernel_MensagemMemo::keyPressEvent(QKeyEvent* e) {
    const bool teclado = e->modifiers() & Qt::KeypadModifier;
    if (e->key() == Qt::Key_Escape) {
        responder(false);
    } else if (teclado && e->key() == Qt::Key_Plus) {
        benviar->show();
    } else if (teclado && e->key() == Qt::Key_Minus) {
        benviar->hide();
    } else {
        QDialog::keyPressEvent(e);
    }
}

// The answer is stored before accept or reject, since either one ends the exec that Mensagem waits
// on. Closing the window by its frame bypasses this method and leaves confirmou_ at its initial
// false.
void TKernel_MensagemMemo::responder(bool confirmou) {
    confirmou_ = confirmou;
    if (confirmou)
        accept();
    else
        reject();
}

bool TKernel_MensagemMemo::Mensagem(const QString& Titulo, const QString& Texto, const std::vector<TMyButtons>& Botoes,
                                    TMyIconeMensagemMemo Tipo) {
    TKernel_MensagemMemo janela;
    janela.preparar(Titulo, Texto, Botoes, Tipo);
    janela.exec();
    return janela.confirmou();
}

}  // namespace core
