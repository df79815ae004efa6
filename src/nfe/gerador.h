// The XML field writer every producer of fiscal XML uses: checks, formats, escapes and collects alerts.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace nfe {

enum TpcnTipoCampo {
    tcStr,
    tcInt,
    tcDat,
    tcDatHor,
    tcEsp,
    tcDe2,
    tcDe3,
    tcDe4,
    tcDe10,
    tcHor,
    tcDe6,
    tcDatCFe,
    tcHorCFe,
    tcDatVcto,
    tcDatHorCFe,
    tcBoolStr,
    tcStrOrig,
    tcNumStr
};

enum TpcnFormatoGravacao { fgXML, fgTXT };

struct TGeradorOpcoes {
    QChar DecimalChar = u'.';
    // Fields are checked and alerted, but none reaches the XML or the TXT recorder.
    bool SomenteValidar = false;
    bool IdentarXML = false;
    bool RetirarEspacos = true;
    bool RetirarAcentos = true;
    int NivelIdentacao = 0;
    int TamanhoIdentacao = 3;
    bool SuprimirDecimais = false;
    bool TagVaziaNoFormatoResumido = true;
    QString FormatoAlerta = QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
    QString QuebraLinha;
};

// Receives every group and field as they are written, for the TXT form of a note.
class RegistradorTXT {
public:
    virtual ~RegistradorTXT() = default;
    // Every opening and closing tag, with the group's ID (the closing tag's is not used).
    virtual void gtNivel(const QString& ID, bool fechamento) = 0;
    virtual void gtCampo(const QString& tag, const QString& conteudo) = 0;
};

class TGerador {
public:
    QString ArquivoFormatoXML;
    QString ArquivoFormatoTXT;
    QStringList LayoutArquivoTXT;
    QStringList ListaDeAlertas;
    // "group/tag" of every field written with a description, so a schema failure can name the field as the
    // writer knows it.
    QHash<QString, QString> DescricaoDosCampos;
    // The open groups' opening tags, one after the other, for "%TAGNIVEL%".
    QString TagNivel;
    QString IDNivel;
    TGeradorOpcoes Opcoes;
    QString Prefixo;
    // "|item|item|" lists of tag beginnings: left out of TagNivel / written one indentation level back.
    QString IgnorarTagNivel;
    QString IgnorarTagIdentacao;
    RegistradorTXT* Registrador = nullptr;

    // An opening tag (the name, with attributes if any) or a closing one ("/" and the name).
    void wGrupo(const QString& TAG, const QString& ID = {}, bool Identar = true);
    // ocorrencias 1: always written, as an empty element when empty; 0: written only when filled.
    void wCampo(TpcnTipoCampo Tipo, const QString& ID, const QString& TAG, int min, int max, int ocorrencias,
                const QVariant& valor, const QString& Descricao = {}, bool ParseTextoXML = true,
                const QString& Atributo = {});
    void wCampoCNPJCPF(const QString& ID1, const QString& ID2, const QString& CNPJCPF, bool obrigatorio = true,
                       bool PreencheZeros = true);
    void wCampoCNPJ(const QString& ID, const QString& CNPJ, int cPais, bool obrigatorio);
    void wCampoCPF(const QString& ID, const QString& CPF, int cPais, bool obrigatorio);
    void wAlerta(const QString& ID, const QString& TAG, const QString& Descricao, const QString& Alerta);
    // Appended as it is: the producer answers for its markup.
    void wTexto(const QString& Texto);
    void wCampoNFSe(TpcnTipoCampo Tipo, const QString& ID, const QString& TAG, int min, int max, int ocorrencias,
                    const QVariant& valor, const QString& Descricao = {}, bool ParseTextoXML = true,
                    const QString& Atributo = {});
    void wGrupoNFSe(const QString& TAG, const QString& ID = {}, bool Identar = true);
    // The XML as UTF-8, the TXT in Windows-1252, as one line and CR LF; false when the file cannot be written.
    bool SalvarArquivo(const QString& CaminhoArquivo, TpcnFormatoGravacao FormatoGravacao = fgXML) const;

private:
    QString recuo() const;
    void wCampoDocumentoNacional(const QString& ID, const QString& TAG, const QString& documento, int cPais,
                                 bool obrigatorio, int tamanho, const QString& Descricao,
                                 bool (*valido)(const QString&));
};

}  // namespace nfe
