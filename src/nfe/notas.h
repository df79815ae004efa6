// The invoice container: NotaFiscal (one note with its XML texts, signing, validation and files) and the list
// TNotasFiscais of the NF-e component.
#pragma once

#include "nfe/componente.h"
#include "nfe/escrita.h"
#include "nfe/formato_txt.h"
#include "nfe/leitura.h"
#include "nfe/modelo.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace nfe {

class TNotasFiscais;

class NotaFiscal {
public:
    explicit NotaFiscal(TNotasFiscais& lista);
    NotaFiscal(const NotaFiscal&) = delete;
    NotaFiscal& operator=(const NotaFiscal&) = delete;

    TNFe& NFe() { return nfe_; }
    TNFeW& NFeW() { return nfeW_; }
    TNFeR& NFeR() { return nfeR_; }
    TConfiguracoesNFe& Configuracoes();

    QString NomeArq;
    const QString& XML() const { return xmlOriginal_; }
    void setXML(const QString& texto) { LerXML(texto); }
    const QString& XMLOriginal() const { return xmlOriginal_; }
    // A text declaring UTF-8 is kept as it is; any other gets the UTF-8 declaration in place of its own.
    void setXMLOriginal(const QString& texto);
    // Signs first when there is no signed text yet.
    const QString& XMLAssinado();
    void setXMLAssinado(const QString& texto) { xmlAssinado_ = texto; }

    int cStat() const { return nfe_.procNFe.cStat; }
    QString Msg() const { return nfe_.procNFe.xMotivo; }
    bool Confirmada() const { return TDUVoDFe::CstatConfirmada(cStat()); }
    bool Processada() const { return TDUVoDFe::CstatProcessado(cStat()); }
    bool Cancelada() const { return TDUVoDFe::CstatCancelada(cStat()); }
    QString NumID() const;
    const QString& Alertas() const { return alertas_; }
    const QString& ErroValidacao() const { return erroValidacao_; }
    const QString& ErroValidacaoCompleto() const { return erroValidacaoCompleto_; }
    const QString& ErroRegrasdeNegocios() const { return erroRegras_; }

    QString GerarXML();
    void Assinar();
    void Validar();
    bool VerificarAssinatura();
    bool LerXML(const QString& AXML);
    bool GravarXML(const QString& NomeArquivo = {}, const QString& PathArquivo = {});
    // The note's TXT form (its XML and alerts are generated with it); saved beside the XML name with ".txt".
    QString GerarTXT();
    bool GravarTXT(const QString& NomeArquivo = {}, const QString& PathArquivo = {});
    // The note's INI form; a note whose XML was never generated or read has no valid key and is refused.
    QString GerarNFeIni();
    // INI content when the text holds "[", "]" and "=", else the name of an INI file. The model is not
    // cleared first, lists are appended to, and the XML is generated again at the end.
    bool LerArqIni(const QString& AIniString);
    // The same, with no guessing of what the text is.
    bool LerIniTexto(const QString& conteudo);
    bool LerIniArquivo(const QString& caminho);
    bool GravarStream(QByteArray& destino);
    void EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem, bool EnviaPDF,
                     const QStringList& sCC = {}, const QStringList& Anexos = {},
                     const QStringList& sReplyTo = {});
    void Imprimir();
    void ImprimirPDF();
    QString CalcularNomeArquivoCompleto(QString NomeArquivo = {}, QString PathArquivo = {});
    bool ValidarConcatChave();
    // The business rules of the authorisation service; `inicio` stands for the clock read when the run starts.
    bool ValidarRegrasdeNegocios();
    bool ValidarRegrasdeNegocios(const DataHora& inicio);

private:
    TNotasFiscais& lista_;
    TNFe nfe_;
    TNFeW nfeW_{nfe_};
    TNFeR nfeR_{nfe_};
    QString xmlOriginal_;
    QString xmlAssinado_;
    QString alertas_;
    QString erroValidacao_;
    QString erroValidacaoCompleto_;
    QString erroRegras_;

    TDUVoDFe& componente();
    QString textoDaNota() const;
    void recusarSemChave();
    void configurarEscritor();
    QString gerarPelasConfiguracoes();
    void guardarGerado(const QString& idAnterior);
};

class TNotasFiscais {
public:
    // The list belongs to one NF-e component; without one it cannot exist.
    explicit TNotasFiscais(TDUVoDFe* AOwner);

    TDUVoDFe& DUVoNFe() { return *dono_; }
    TConfiguracoesNFe& Configuracoes() { return dono_->Configuracoes(); }

    NotaFiscal& Add();
    NotaFiscal& Insert(int Index);
    // An index outside the list raises std::out_of_range.
    NotaFiscal& Items(int Index);
    NotaFiscal& operator[](int Index) { return Items(Index); }
    int Count() const { return static_cast<int>(notas_.size()); }
    void Clear() { notas_.clear(); }
    void Delete(int Index);
    // Notes cannot be assigned to one another: always raises.
    [[noreturn]] void SetItem(int Index, const NotaFiscal& Value);

    void GerarNFe();
    void Assinar();
    void Validar();
    bool VerificarAssinatura(QString& Erros);
    // Erros joins the texts of the notes that break a rule.
    bool ValidarRegrasdeNegocios(QString& Erros);
    bool ValidarRegrasdeNegocios(QString& Erros, const DataHora& inicio);
    void Imprimir();
    void ImprimirCancelado();
    void ImprimirResumido();
    void ImprimirPDF();
    void ImprimirResumidoPDF();

    // True when the call added at least one note (a text holding no note answers false).
    bool LoadFromFile(const QString& CaminhoArquivo, bool AGerarNFe = false);
    bool LoadFromStream(QIODevice& AStream, bool AGerarNFe = false);
    bool LoadFromString(const QString& AXMLString, bool AGerarNFe = false);
    // One file name with several notes is refused: they would overwrite one another.
    bool GravarXML(const QString& PathNomeArquivo = {});
    // Every note's TXT in one file (NFe.TXT in the save folder when no name is given); false, and no file, when
    // no note yields TXT.
    bool GravarTXT(const QString& PathNomeArquivo = {});
    // The INI form of the first note; empty for an empty list.
    QString GerarIni();
    // Adds a note and reads the INI content or file into it (NotaFiscal::LerArqIni).
    bool LoadFromIni(const QString& AIniString);

    // Text of XML bytes: the encoding the declaration names; without one, UTF-8 when the bytes are valid
    // UTF-8, else Windows-1252.
    static QString DecodificarXML(const QByteArray& bytes);

private:
    TDUVoDFe* dono_;
    std::vector<std::unique_ptr<NotaFiscal>> notas_;
    TDUVoDFeDANFeReport& danfe();
};

// The component's error path for a failed TXT save: "Erro ao salvar." with the cause, through GerarException.
ErroAoSalvar erroAoSalvarDoComponente(TDUVoDFe& componente);

}  // namespace nfe
