// The report preview and direct printing.
#include "platform/ui/visualizador.h"

#include <QAction>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

namespace platform {

namespace {

void prepararImpressora(QPrinter& printer, const Documento& doc, const QString& titulo)
{
    printer.setDocName(titulo);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(doc.pagina, QPageSize::Millimeter), QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
}

void pintar(QPrinter* printer, const Documento& doc)
{
    QPainter p(printer);
    const double k = printer->resolution() / 25.4;
    for (int i = 0; i < int(doc.paginas.size()); ++i) {
        if (i > 0) printer->newPage();
        pintarPagina(p, doc, i, k);
    }
}

}  // namespace

void visualizarRelatorio(QWidget* pai, const Documento& doc, const QString& titulo)
{
    QPrinter printer(QPrinter::HighResolution);
    prepararImpressora(printer, doc, titulo);
    QPrintPreviewDialog dlg(&printer, pai);
    dlg.setWindowTitle(titulo.isEmpty() ? QStringLiteral("Visualização") : titulo);
    dlg.setWindowState(Qt::WindowMaximized);
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&doc](QPrinter* pr) { pintar(pr, doc); });
    if (auto* barra = dlg.findChild<QToolBar*>()) {
        QAction* pdf = barra->addAction(QStringLiteral("Exportar PDF"));
        QObject::connect(pdf, &QAction::triggered, &dlg, [&dlg, &doc, titulo] {
            QString arquivo = QFileDialog::getSaveFileName(&dlg, QStringLiteral("Exportar PDF"), titulo + ".pdf",
                                                           QStringLiteral("PDF (*.pdf)"));
            if (arquivo.isEmpty()) return;
            if (!arquivo.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) arquivo += QStringLiteral(".pdf");
            try {
                gravarPdf(doc, arquivo, titulo);
            } catch (const ErroRelatorio& e) {
                QMessageBox::critical(&dlg, QStringLiteral("Erro!"), e.texto());
            }
        });
    }
    dlg.exec();
}

bool imprimirRelatorio(QWidget* pai, const Documento& doc, const QString& titulo)
{
    QPrinter printer(QPrinter::HighResolution);
    prepararImpressora(printer, doc, titulo);
    QPrintDialog dlg(&printer, pai);
    if (dlg.exec() != QDialog::Accepted) return false;
    pintar(&printer, doc);
    return true;
}

}  // namespace platform
