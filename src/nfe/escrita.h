// The NF-e writer TNFeW: one TNFe turned into its XML text through the field writer, with the alert list.
#pragma once

#include "nfe/conversao.h"
#include "nfe/gerador.h"
#include "nfe/modelo.h"

#include <QString>

namespace nfe {

class TNFeW {
public:
    // The NF-e writer's own options (not the field writer's).
    struct TGeradorOpcoes {
        bool AjustarTagNro = true;
        bool GerarTagIPIparaNaoTributado = true;
        bool GerarTXTSimultaneamente = false;
        bool NormatizarMunicipios = false;
        TpcnTagAssinatura GerarTagAssinatura = taSomenteSeAssinada;
        QString PathArquivoMunicipios;
        bool ValidarInscricoes = false;
        bool ValidarListaServicos = false;
        bool CamposFatObrigatorios = true;
        TForcarGeracaoTag ForcarGerarTagRejeicao938 = fgtNunca;
    };

    explicit TNFeW(TNFe& AOwner);

    TGerador Gerador;
    TNFe& NFe;
    TGeradorOpcoes Opcoes;
    bool Usar_tcDe4 = false;
    QString Versao;
    QString ChaveNFe;
    // The alert of the last generation that left the note without a valid access key; empty when the key is good.
    QString ErroChaveAcesso;
    int IdCSRT = 0;
    // A secret of the user's settings: it only feeds the hash and never reaches the XML or the alerts.
    QString CSRT;

    // Rebuilds the key, Id, cDV and cNF of the note and its XML; true when no alert was raised.
    bool GerarXml();
    QString ObterNomeArquivo() const;

private:
    int versao() const { return NFe.infNFe.VersaoCentesimos(); }
    void GerarIde();
    void GerarRefs();
    void GerarEmit();
    void GerarAvulsa();
    void GerarDest();
    void GerarLocal(const TLocal& local, bool retirada);
    void GerarAutXML();
    void GerarDet();
    void GerarProd(int i);
    void GerarImposto(int i);
    void GerarNVE(int i);
    void GerarDI(int i);
    void GerarDetExport(int i);
    void GerarRastro(int i);
    void GerarVeicProd(int i);
    void GerarMed(int i);
    void GerarArma(int i);
    void GerarComb(int i);
    void GerarICMS(int i);
    void GerarICMSSN(int i);
    void GerarIPI(int i);
    void GerarII(int i);
    void GerarPIS(int i);
    void GerarPISST(int i);
    void GerarCOFINS(int i);
    void GerarCOFINSST(int i);
    void GerarISSQN(int i);
    void GerarICMSUFDest(int i);
    void GerarImpostoDevol(int i);
    void GerarTotal();
    void GerarTransp();
    void GerarCobr();
    void GerarPag();
    void GerarInfAdic();
    void GerarExporta();
    void GerarCompra();
    void GerarCana();
    void GerarInfRespTec();
    void GerarSupl();
    QString protocolo() const;
    QString dataHoraComFuso(const DataHora& dh) const;
    // Rate fields: four decimals from layout 3.10, two before.
    void wTaxa(const QString& ID, const QString& TAG, int ocorrencias, const Moeda& valor, const QString& Descricao);
    int forcado() const;
};

}  // namespace nfe
