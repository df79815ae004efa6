/*
 * Lets the user type a correction text and hands it back through `correcao`. The constructor
 * builds the window, and its button leads to confirmar, which converts the text, checks its
 * length, and either keeps the window open with a warning or stores the text and accepts. The
 * caller reads `correcao` after the window closes.
 */
#include "fiscal/ui/correcao.h"

#include "core/dialogos.h"
#include "fiscal/eventos_nfe.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fiscal {

TfrmCorrecao::TfrmCorrecao(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmCorrecao"));
    setWindowTitle(QStringLiteral("NFe- NOTAS FISCAIS DE SAÍDA |Correção"));
    // a tool window without the border's buttons: "&OK" or Esc leave it
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* l = new QVBoxLayout(this);
    titulo = new QLabel(QStringLiteral("NFe- NOTAS FISCAIS DE SAÍDA |Correção"));
    titulo->setObjectName(QStringLiteral("titulo"));
    titulo->setStyleSheet(QStringLiteral("background:#1F3C66;color:white;font-weight:bold;padding:6px"));
    l->addWidget(titulo);
    laviso = new QLabel(QString::fromUtf8(
        "“A Carta de Correção é disciplinada pelo § 1º-A do art. 7º do Convênio S/N, de 15 de dezembro de 1970 e "
        "pode ser \r\nutilizada para regularização de erro ocorrido na emissão de documento fiscal, desde que o erro "
        "não esteja relacionado \r\ncom: I - as variáveis que determinam o valor do imposto tais como: base de "
        "cálculo, alíquota, diferença de preço, \r\nquantidade, valor da operação ou da prestação; II - a correção de "
        "dados cadastrais que implique mudança do \r\nremetente ou do destinatário; III - a data de emissão ou de "
        "saída.” "));
    laviso->setObjectName(QStringLiteral("laviso"));
    l->addWidget(laviso);
    memo = new QPlainTextEdit;
    memo->setObjectName(QStringLiteral("memo"));
    // Tab moves on to the button instead of entering a tab character in the text.
    memo->setTabChangesFocus(true);
    l->addWidget(memo, 1);
    bok = new QPushButton(QStringLiteral("&OK"));
    bok->setObjectName(QStringLiteral("bok"));
    l->addWidget(bok, 0, Qt::AlignRight);
    connect(bok, &QPushButton::clicked, this, &TfrmCorrecao::confirmar);
    resize(760, 360);
}

// Puts the cursor in the text on each show, so the user can type at once.
void TfrmCorrecao::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    memo->setFocus();
}

void TfrmCorrecao::confirmar() {
    // The conversion comes before the length test, so the minimum applies to the text that will be
    // handed over, not to what was typed.
    const QString texto = textoCorrecao(memo->toPlainText());
    // A short text would only be refused by the authority: the user keeps the window and what was typed.
    if (!texto.isEmpty() && texto.size() < kMinimoTextoEvento) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QString::fromUtf8(kCorrecaoCurta));
        memo->setFocus();
        return;
    }
    // The only assignment of `correcao`, so Esc leaves it untouched. An empty text passes the test
    // above and is accepted too: a caller looking only at the string cannot tell that from leaving
    // by Esc.
    correcao = texto;
    accept();
}

}  // namespace fiscal
