// The slips' preview and printout on the screen.
#include "boleto/ui/saida_tela.h"

#include "boleto/impressao_fr.h"
#include "platform/ui/visualizador.h"

#include <QApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace boleto {

namespace {

// Prints all pages as one job. The printer is set up before the dialog opens, so the user starts
// from these settings; cancelling returns quietly, while a printer that cannot start raises Erro.
void imprimirDireto(const platform::Documento& doc, const SaidaTela& s) {
    QPrinter printer(QPrinter::HighResolution);
    if (!s.impressora.isEmpty())
        printer.setPrinterName(s.impressora);
    printer.setCopyCount(s.copias);
    printer.setDocName(QStringLiteral("Boleto"));
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(doc.pagina, QPageSize::Millimeter), QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
    if (s.setup) {
        QPrintDialog dlg(&printer, QApplication::activeWindow());
        if (dlg.exec() != QDialog::Accepted)
            return;
    }
    QPainter p;
    if (!p.begin(&printer))
        throw Erro(QStringLiteral("Não foi possível imprimir na impressora: ") + printer.printerName());
    for (int i = 0; i < int(doc.paginas.size()); ++i) {
        // begin() has already opened the first page, so a new one is needed only between pages.
        if (i > 0)
            printer.newPage();
        // Converts millimetres to device dots: 600 dpi / 25.4 is about 23.6 dots per millimetre.
        platform::pintarPagina(p, doc, i, printer.resolution() / 25.4);
    }
    p.end();
}

}  // namespace

// Call it before the first slip goes to the screen or printer, since the output goes through the
// function registered here.
void instalarSaidaTela() {
    definirSaidaTela([](const platform::Documento& doc, const SaidaTela& s) {
        if (s.preview)
            platform::visualizarRelatorio(QApplication::activeWindow(), doc, QStringLiteral("Boleto"));
        else
            imprimirDireto(doc, s);
    });
}

}  // namespace boleto
