// The distribution of the documents addressed to a company: the request distDFeInt and the answer
// retDistDFeInt with its compressed documents, each read into its summary.
#pragma once

#include "nfe/conversao.h"
#include "nfe/conversao_eventos.h"
#include "nfe/gerador.h"
#include "nfe/leitor.h"
#include "nfe/valores.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace nfe {

class TDistDFeInt {
public:
    TDistDFeInt(const QString& AVersao, const QString& ANameSpace, const QString& AtagGrupoMsg,
                const QString& AtagconsChDFe, const QString& AtagchDFe, bool AGerarcUFAutor);

    TGerador Gerador;
    TpcnTipoAmbiente tpAmb = taHomologacao;
    int cUFAutor = 0;
    QString CNPJCPF;
    QString ultNSU;
    QString NSU;
    QString Chave;
    QString Versao, NameSpace, tagGrupoMsg, tagconsChDFe, tagchDFe;
    bool GerarcUFAutor = true;

    // Writes exactly one selector: NSU, else the key, else the last NSU; true when no alert was raised.
    bool GerarXML();
    QString ObterNomeArquivo() const;
};

struct TresDFe {
    QString chDFe;
    QString CNPJCPF;
    QString xNome;
    QString IE;
    DataHora dhEmi;
    TpcnTipoNFe tpNF = tnSaida;
    Moeda vNF;
    QString digVal;
    DataHora dhRecbto;
    QString nProt;
    TSituacaoDFe cSitDFe = snAutorizado;
};

struct TresEvento {
    int cOrgao = 0;
    QString CNPJCPF;
    QString chDFe;
    DataHora dhEvento;
    TpcnTpEvento tpEvento = teNaoMapeado;
    int nSeqEvento = 0;
    QString xEvento;
    DataHora dhRecbto;
    QString nProt;
};

struct TDetEventoCTe {
    QString chCTe;
    TpcteModal modal = mdRodoviario;
    DataHora dhEmi;
    QString nProt;
    DataHora dhRecbto;
};

struct TDetEventoEmit {
    QString CNPJ;
    QString IE;
    QString xNome;
};

struct TprocEvento_DetEvento {
    QString versao;
    QString descEvento;
    QString nProt;
    QString xJust;
    QString xCorrecao;
    TDetEventoCTe CTe;
    TDetEventoEmit Emit;  // "emit" is a Qt keyword
};

struct TprocEvento_RetInfEvento {
    QString Id;
    TpcnTipoAmbiente tpAmb = taHomologacao;
    QString verAplic;
    int cOrgao = 0;
    int cStat = 0;
    QString xMotivo;
    QString chDFe;
    TpcnTpEvento tpEvento = teNaoMapeado;
    QString xEvento;
    int nSeqEvento = 0;
    QString CNPJDest;
    QString emailDest;
    int cOrgaoAutor = 0;
    DataHora dhRegEvento;
    QString nProt;
};

struct TprocEvento {
    QString Id;
    int cOrgao = 0;
    TpcnTipoAmbiente tpAmb = taHomologacao;
    QString CNPJ;
    QString chDFe;
    DataHora dhEvento;
    TpcnTpEvento tpEvento = teNaoMapeado;
    int nSeqEvento = 0;
    QString verEvento;
    TprocEvento_DetEvento detEvento;
    TprocEvento_RetInfEvento RetinfEvento;
};

struct TdocZipCollectionItem {
    QString NSU;
    TSchemaDFe schema = schresNFe;
    QString InfZip;
    TresDFe resDFe;
    TresEvento resEvento;
    TprocEvento procEvento;
    // The document's main group with the UTF-8 declaration; empty when none was recognised or it was skipped.
    QString XML;
};

class TdocZipCollection {
public:
    int Count() const { return static_cast<int>(itens_.size()); }
    // Raises std::out_of_range outside the list.
    TdocZipCollectionItem& Items(int i) { return *itens_.at(static_cast<std::size_t>(i)); }
    TdocZipCollectionItem& GetItem(int i) { return Items(i); }
    TdocZipCollectionItem& New() {
        itens_.push_back(std::make_unique<TdocZipCollectionItem>());
        return *itens_.back();
    }

private:
    std::vector<std::unique_ptr<TdocZipCollectionItem>> itens_;
};

// Decompresses a distributed document by its first bytes: gzip, a zlib stream, the first entry of a zip archive,
// else a bare deflate stream. Trailing checksums are not checked. Refuses (nfe::Erro) data that does not inflate
// or that would grow past `limite` bytes.
QByteArray DescompactarDocumento(const QByteArray& dados, qint64 limite);

class TRetDistDFeInt {
public:
    explicit TRetDistDFeInt(const QString& AtpDFe = QStringLiteral("NFe"));

    TLeitor Leitor;
    QString versao;
    TpcnTipoAmbiente tpAmb = taHomologacao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    DataHora dhResp;
    QString ultNSU;
    QString maxNSU;
    QString XML;
    TdocZipCollection docZip;
    QString tpDFe;
    // A decompressed document larger than this is skipped.
    qint64 LimiteDocumento = 16 * 1024 * 1024;
    // One line per document skipped (unknown schema, content that does not decode, too large): the reading goes
    // on, so one bad document never holds a synchronisation at its NSU.
    QStringList Avisos;

    // True when retDistDFeInt was found.
    bool LerXml();
    bool LerXMLFromFile(const QString& CaminhoArquivo);

private:
    void lerDocumento(TdocZipCollectionItem& item, const QString& documento);
};

}  // namespace nfe
