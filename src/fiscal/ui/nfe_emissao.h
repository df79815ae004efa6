// The list's NF-e commands at the tax authority: "Enviar", "Transmitir", "Consultar", "DANFE", "Email" and
// "Status do Servidor", with the answer panel and the status window. While one of them talks to the authority
// the list's controls are off (a second click starts nothing) and the window keeps painting: the network part
// runs on a worker thread.
#pragma once

#include "fiscal/emissao_nfe.h"

#include <QObject>

namespace fiscal {

class Tfrmnotafiscal_menu;
class PainelRespostaNFe;

class ComandosEmissaoNFe : public QObject {
    Q_OBJECT
public:
    ComandosEmissaoNFe(Tfrmnotafiscal_menu& tela, PainelRespostaNFe& painel);

    bool ocupado() const { return ocupado_ > 0; }
    // Runs the work on a worker thread while the list's controls are off and the window keeps painting.
    ExecutorNFe executor();

    void Enviar();
    void Transmitir();
    void Consultar();
    void DANFE();
    void Email();
    void StatusServidor();
    // The notes whose answer was lost, settled when the list opens; quiet, into the panel's log.
    void acertarPendentes();
    void mostrarPainel();
    void fecharPainel();

private:
    void mostrarDesfecho(const DesfechoNFe& d);
    // The note of the current row, indented, on the panel's "NFe" page.
    void mostrarNota();
    void falha(const std::exception& e);

    Tfrmnotafiscal_menu& tela_;
    PainelRespostaNFe& painel_;
    int ocupado_ = 0;
};

}  // namespace fiscal
