// The report preview and direct printing.
#include "platform/ui/visualizador.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>

namespace platform {

namespace {

// Makes the printer's page match the document's first page, with full-page mode and zero margins:
// the objects' positions are already absolute on the page, so a printer margin would shift them.
void prepararImpressora(QPrinter& printer, const Documento& doc, const QString& titulo)
{
    printer.setDocName(titulo);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(doc.tamanho(0), QPageSize::Millimeter), QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
}

// Shared by the preview and direct printing. Raises ErroRelatorio when the painter cannot start on
// the printer.
void pintar(QPrinter* printer, const Documento& doc)
{
    QPainter p;
    if (!p.begin(printer))
        throw ErroRelatorio(QStringLiteral("Não foi possível imprimir na impressora: ") + printer->printerName());
    // Dots per millimetre: a 600 dpi printer gives 600 / 25.4, about 23.6.
    const double k = printer->resolution() / 25.4;
    for (int i = 0; i < int(doc.paginas.size()); ++i) {
        if (i > 0) {
            // The new size has to be set before newPage, since it takes effect on the page that
            // call starts. The first page already has its size from prepararImpressora.
            if (doc.tamanho(i) != doc.tamanho(i - 1))
                printer->setPageLayout(QPageLayout(QPageSize(doc.tamanho(i), QPageSize::Millimeter),
                                                   QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
            printer->newPage();
        }
        pintarPagina(p, doc, i, k);
    }
    p.end();
}

}  // namespace

void visualizarRelatorio(QWidget* pai, const Documento& doc, const QString& titulo)
{
    OpcoesSaida o;
    o.titulo = titulo;
    visualizarRelatorio(pai, doc, o);
}

void visualizarRelatorio(QWidget* pai, const Documento& doc, const OpcoesSaida& opcoes)
{
    const QString titulo = opcoes.titulo;
    QPrinter printer(QPrinter::HighResolution);
    prepararImpressora(printer, doc, titulo);
    if (!opcoes.impressora.isEmpty()) printer.setPrinterName(opcoes.impressora);
    // A count of zero or less becomes one copy.
    printer.setCopyCount(std::max(1, opcoes.copias));
    QPrintPreviewDialog dlg(&printer, pai);
    dlg.setWindowTitle(titulo.isEmpty() ? QStringLiteral("Visualização") : titulo);
    // CustomizeWindowHint turns off the default title-bar hints, so only the buttons added here
    // and below are requested.
    Qt::WindowFlags botoes = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (opcoes.menuSistema) botoes |= Qt::WindowSystemMenuHint;
    if (opcoes.minimizar) botoes |= Qt::WindowMinimizeButtonHint;
    if (opcoes.maximizar) botoes |= Qt::WindowMaximizeButtonHint;
    dlg.setWindowFlags(botoes);
    dlg.setWindowModality(Qt::ApplicationModal);
    dlg.setWindowState(Qt::WindowMaximized);
    // The dialog asks for painting whenever it builds its preview and again when it prints, so
    // pintar may run several times. Capturing doc by reference works because exec below blocks
    // until the dialog closes.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&doc](QPrinter* pr) { pintar(pr, doc); });
    // The dialog offers no accessor for its inner view or toolbar, so they are looked up among its
    // children, and each step is skipped if none is found.
    if (auto* vista = dlg.findChild<QPrintPreviewWidget*>()) {
        switch (opcoes.zoom) {
        case ZoomVisualizacao::PaginaInteira: vista->fitInView(); break;
        case ZoomVisualizacao::LarguraPagina: vista->fitToWidth(); break;
        case ZoomVisualizacao::VariasPaginas: vista->setAllPagesViewMode(); break;
        case ZoomVisualizacao::Padrao: break;
        }
    }
    if (auto* barra = dlg.findChild<QToolBar*>()) {
        if (opcoes.legendasBotoes) barra->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        QAction* pdf = barra->addAction(QStringLiteral("Exportar PDF"));
        QObject::connect(pdf, &QAction::triggered, &dlg, [&dlg, &doc, titulo] {
            QString arquivo = QFileDialog::getSaveFileName(&dlg, QStringLiteral("Exportar PDF"), titulo + ".pdf",
                                                           QStringLiteral("PDF (*.pdf)"));
            if (arquivo.isEmpty()) return;
            // "vendas" becomes "vendas.pdf", while "vendas.PDF" stays as typed.
            if (!arquivo.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) arquivo += QStringLiteral(".pdf");
            try {
                // The PDF is made from the document itself, not through the printer, so the
                // printer and copies chosen for the preview have no part in it. The error is shown
                // here because Qt does not support exceptions leaving a slot.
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
    OpcoesSaida o;
    o.titulo = titulo;
    // Unlike the options' default, this short form shows the printer dialog.
    o.dialogo = true;
    return imprimirRelatorio(pai, doc, o);
}

bool imprimirRelatorio(QWidget* pai, const Documento& doc, const OpcoesSaida& opcoes)
{
    QPrinter printer(QPrinter::HighResolution);
    prepararImpressora(printer, doc, opcoes.titulo);
    if (!opcoes.impressora.isEmpty()) printer.setPrinterName(opcoes.impressora);
    printer.setCopyCount(std::max(1, opcoes.copias));
    if (opcoes.dialogo) {
        QPrintDialog dlg(&printer, pai);
        // The dialog edits this same printer object, so the user's choices replace the name and
        // copies set above. Cancelling returns false before anything is painted.
        if (dlg.exec() != QDialog::Accepted) return false;
    }
    pintar(&printer, doc);
    return true;
}

void instalarSaida()
{
    // The active window is looked up at each call, so the dialogs get the window in use at that
    // moment as their parent.
    definirSaida([](const Documento& doc, const OpcoesSaida& o) {
        if (o.visualizar)
            visualizarRelatorio(QApplication::activeWindow(), doc, o);
        else
            imprimirRelatorio(QApplication::activeWindow(), doc, o);
    });
}

}  // namespace platform
