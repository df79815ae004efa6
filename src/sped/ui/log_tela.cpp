/*
 * Turns a log text and its colour into one HTML paragraph of a text box, and creates the command
 * buttons.
 */
#include "sped/ui/log_tela.h"

#include <QPushButton>
#include <QTextEdit>

namespace sped {

namespace {

const char* corHtml(CorLog cor) {
    switch (cor) {
    case CorLog::Azul: return "#0000ff";
    case CorLog::Verde: return "#008000";
    case CorLog::Vermelho: return "#ff0000";
    case CorLog::Preto: break;
    }
    return "#000000";
}

}  // namespace

void anexarLinhaLog(QTextEdit* log, const QString& texto, CorLog cor) {
    QString html = texto.toHtmlEscaped();
    // Escaping has to come first; done afterwards, it would turn the inserted line-break tag into
    // visible text.
    html.replace(QLatin1Char('\r'), QStringLiteral("<br>"));
    // One arg() call fills both places, so a "%2" inside the log text is not taken for a
    // placeholder.
    log->append(QStringLiteral("<span style=\"color:%1; font-size:8pt\">%2</span>").arg(QLatin1String(corHtml(cor)), html));
}

QPushButton* botaoComando(const QString& texto, QWidget* pai) {
    auto* b = new QPushButton(texto, pai);
    // Buttons inside a QDialog are auto-default unless told otherwise, and Enter could then press
    // them.
    b->setAutoDefault(false);
    return b;
}

}  // namespace sped
