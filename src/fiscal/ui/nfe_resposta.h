// The NF-e answer panel pn_nfe_log ("LOG Nota Fiscal Eletrônica"): the authority's answers as text and as
// indented XML, the log of the commands and the note; and MostrarRespostaXML, which shows an answer.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace fiscal {

// The XML indented two spaces; a text that is not XML comes back as it is.
QString xmlIndentado(const QString& xml);

// The answer file, rewritten by every answer shown: "temp.xml" in the user's temporary folder (the program's
// folder may be read-only).
QString arquivoRespostaXml();

class PainelRespostaNFe : public QWidget {
    Q_OBJECT
public:
    explicit PainelRespostaNFe(QWidget* pai = nullptr);

    QLabel* ltitulo;
    QPushButton* bfechar;
    QTabWidget* paginas;
    QPlainTextEdit* MemoResp;
    // the two read-only views of the answer file, in place of a web browser
    QPlainTextEdit* WBResposta;
    QPlainTextEdit* WBXmlRetorno;
    QPlainTextEdit* MemoLog;
    QPlainTextEdit* MemoNFe;

    // An answer in "Respostas" and shown in the given views.
    void mostrarResposta(const QString& texto, bool tambemXmlResposta = false);
    void registrar(const QString& linha);

signals:
    void fechar();
};

// Writes the memo's lines to the answer file and shows that file, indented, in the view.
void MostrarRespostaXML(QPlainTextEdit* memo, QPlainTextEdit* view);

}  // namespace fiscal
