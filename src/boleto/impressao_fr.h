// The slip printer over our report engine: the template, the logos, the three datasets, and the slips as a PDF
// (with an optional print-only password), a preview or a printout.
#pragma once

#include "boleto/erro.h"
#include "boleto/impressao.h"
#include "platform/relatorio.h"

#include <QImage>
#include <functional>

namespace boleto {

// The printer's own refusals (template not named, template file missing).
class EDUVoBoletoFCFR : public Erro {
public:
    using Erro::Erro;
};

// What the screen needs to preview or print the slips.
struct SaidaTela {
    bool preview = true;   // false: straight to the printer
    bool setup = true;     // show the printer dialog
    int copias = 1;
    QString impressora;    // empty: the default printer
    QString arquivo;       // the name offered when exporting from the preview
};
using FuncaoSaidaTela = std::function<void(const platform::Documento&, const SaidaTela&)>;

// Installed by the screens; without it a preview or printout is not available in this version.
void definirSaidaTela(FuncaoSaidaTela f);

// The three datasets a slip template reads ("Banco", "Cedente", "Titulo").
platform::Dados datasetsBoleto(const DadosBoleto& d);

// Writes the slip PDF's properties and, with a password, encrypts it for opening with that password and printing
// only; the owner password is random and never kept.
QByteArray finalizarPdf(const QByteArray& pdf, const QString& autor, const QString& senha);

class TDUVoBoletoFCFR : public TDUVoBoletoFCClass {
public:
    QString FastReportFile;  // a template file name ("rel\Boleto de Cobrança.fr3") or the template's own text
    QString Impressora;
    bool ModoThread = false;
    bool IncorporarBackgroundPdf = false;
    bool IncorporarFontesPdf = false;
    // Lets the owner supply the logo picture of a bank instead of the file.
    std::function<void(QImage& logo, int numeroBanco)> OnObterLogo;

    const TDUVoTitulo* Titulo() const;  // the first title of the list, or none

    // Loads the template, fills the datasets and lays the slips out.
    platform::Documento Preparar();
    void Imprimir() override;

    // The template as the setting names it, with the logos put into "Logo_1".."Logo_3".
    platform::Modelo CarregarModelo();

private:
    void gerarPdf(const platform::Documento& doc);
};

}  // namespace boleto
