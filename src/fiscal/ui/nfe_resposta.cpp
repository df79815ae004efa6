/*
 * Builds the panel that shows the authority's answers and formats XML for reading. An answer goes
 * first into MemoResp; MostrarRespostaXML then writes that text to the answer file, reads it back
 * and puts the indented form in a view. Each answer overwrites the file, so it holds the last one.
 */
#include "fiscal/ui/nfe_resposta.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace fiscal {

QString xmlIndentado(const QString& xml) {
    QXmlStreamReader leitor(xml);
    QString saida;
    QXmlStreamWriter escritor(&saida);
    escritor.setAutoFormatting(true);
    escritor.setAutoFormattingIndent(2);
    // The text is copied token by token. Old white space is dropped, since it would mix with the
    // writer's own line breaks; the document's start is dropped too, so the result has no XML
    // declaration.
    while (!leitor.atEnd()) {
        leitor.readNext();
        if (leitor.isWhitespace() || leitor.tokenType() == QXmlStreamReader::StartDocument ||
            leitor.tokenType() == QXmlStreamReader::EndDocument || leitor.tokenType() == QXmlStreamReader::Invalid)
            continue;
        escritor.writeCurrentToken(leitor);
    }
    // Also covers text that breaks off halfway: the part already written is thrown away and the
    // input comes back whole.
    if (leitor.hasError())
        return xml;
    return saida.trimmed();
}

QString arquivoRespostaXml() { return QDir(QDir::tempPath()).filePath(QStringLiteral("temp.xml")); }

void MostrarRespostaXML(QPlainTextEdit* memo, QPlainTextEdit* view) {
    const QString texto = memo->toPlainText();
    // QSaveFile replaces the old file at commit(), so a write that fails leaves no half-written
    // answer behind.
    QSaveFile f(arquivoRespostaXml());
    if (f.open(QIODevice::WriteOnly)) {
        f.write(texto.toUtf8());
        f.commit();
    }
    QFile lido(arquivoRespostaXml());
    // If the file cannot be read, the memo's text is shown instead, so the view is filled either
    // way.
    const QString conteudo = lido.open(QIODevice::ReadOnly) ? QString::fromUtf8(lido.readAll()) : texto;
    view->setPlainText(xmlIndentado(conteudo));
}

PainelRespostaNFe::PainelRespostaNFe(QWidget* pai) : QWidget(pai) {
    setObjectName(QStringLiteral("pn_nfe_log"));
    auto* l = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    ltitulo = new QLabel(QStringLiteral("LOG Nota Fiscal Eletrônica"));
    QFont negrito = ltitulo->font();
    negrito.setBold(true);
    ltitulo->setFont(negrito);
    bfechar = new QPushButton(QStringLiteral("Fechar"));
    bfechar->setObjectName(QStringLiteral("bfechar_log"));
    topo->addWidget(ltitulo, 1);
    topo->addWidget(bfechar);
    l->addLayout(topo);
    paginas = new QTabWidget;
    paginas->setObjectName(QStringLiteral("pgRespostas"));
    const QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Unwrapped lines and a fixed-width font keep the indentation of the XML readable.
    auto caixa = [&](const char* nome) {
        auto* e = new QPlainTextEdit;
        e->setObjectName(QString::fromLatin1(nome));
        e->setReadOnly(true);
        e->setFont(fixa);
        e->setLineWrapMode(QPlainTextEdit::NoWrap);
        return e;
    };
    MemoResp = caixa("MemoResp");
    WBResposta = caixa("WBResposta");
    WBXmlRetorno = caixa("WBXmlRetorno");
    MemoLog = caixa("MemoLog");
    MemoNFe = caixa("MemoNFe");
    auto* respostas = new QWidget;
    auto* lr = new QVBoxLayout(respostas);
    lr->addWidget(MemoResp, 1);
    lr->addWidget(WBResposta, 2);
    paginas->addTab(respostas, QStringLiteral("Respostas"));
    paginas->addTab(WBXmlRetorno, QStringLiteral("XML Resposta"));
    paginas->addTab(MemoLog, QStringLiteral("Log"));
    paginas->addTab(MemoNFe, QStringLiteral("NFe"));
    l->addWidget(paginas, 1);
    connect(bfechar, &QPushButton::clicked, this, &PainelRespostaNFe::fechar);
}

void PainelRespostaNFe::mostrarResposta(const QString& texto, bool tambemXmlResposta) {
    MemoResp->setPlainText(texto);
    MostrarRespostaXML(MemoResp, WBResposta);
    // Without the flag, "XML Resposta" keeps the answer it showed before.
    if (tambemXmlResposta)
        MostrarRespostaXML(MemoResp, WBXmlRetorno);
    paginas->setCurrentIndex(0);
}

void PainelRespostaNFe::registrar(const QString& linha) { MemoLog->appendPlainText(linha); }

}  // namespace fiscal
