// The named datasets a DANFE, an event print and a disablement print hand to their templates. Names, field
// order, types and sizes are the contract with the templates.
#pragma once

#include "platform/relatorio.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace nfe {

class TNFe;
class TEventoNFe;
class TRetInutNFe;
class TDUVoNFeDANFEClass;

// Municipality names as the DANFE prints them: upper case, accents dropped, any other sign a blank.
QString NormalizarMunicipio(const QString& nome);

// The 18 dataset names, in the order the renderer registers them.
QStringList NomesDatasetsDANFE();
// The layout of one of them; empty for an unknown name.
std::vector<platform::DefinicaoCampo> CamposDatasetDANFE(const QString& nome);

// The datasets of one print, each created empty with its layout; the loads recreate them and fill them from
// the DANFE's settings and the note, the event set or the disablement answer.
class TDadosDANFE {
public:
    explicit TDadosDANFE(const TDUVoNFeDANFEClass& danfe);

    platform::Dataset& Dataset(const QString& nome);

    // The document datasets for one note; without a note they stay empty.
    void CarregaIdentificacao(const TNFe& NFe);
    void CarregaEmitente(const TNFe& NFe);
    void CarregaDestinatario(const TNFe& NFe);
    void CarregaLocais(const TNFe& NFe);
    void CarregaDadosProdutos(const TNFe& NFe);
    // Print parameters; without a note only the settings.
    void CarregaParametros(const TNFe* NFe);
    void CarregaCalculoImposto(const TNFe& NFe);
    void CarregaTransporte(const TNFe& NFe);
    void CarregaCobranca(const TNFe& NFe);
    void CarregaInformacoesAdicionais(const TNFe& NFe);
    // One row per event of the set; a set without events leaves the dataset without rows.
    void CarregaDadosEventos(const TEventoNFe& Eventos);
    // "Parametros" for the current note (if any), then the disablement answer's row.
    void CarregaDadosInutilizacao(const TRetInutNFe& Inutilizacao, const TNFe* NFe);
    // Every document dataset for the note.
    void CarregaDadosNFe(const TNFe& NFe);
    const platform::Dados& Dados() const { return dados_; }
    platform::Dados& Dados() { return dados_; }

private:
    const TDUVoNFeDANFEClass& danfe_;
    platform::Dados dados_;
};

}  // namespace nfe
