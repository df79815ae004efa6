// A laid-out report written to PDF and read back as text (poppler's
// pdftotext, keeping the layout), for tests that check what a page shows.
#pragma once

#include "platform/relatorio.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace teste {

inline QString textoPdf(const platform::Documento& doc, const QTemporaryDir& pasta) {
    const QString pdf = pasta.filePath(QStringLiteral("relatorio.pdf"));
    platform::gravarPdf(doc, pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace teste
