// The access key of a fiscal document and the routines every fiscal document shares: numeric code, number
// checks, signature template, Id extraction, municipality table files and the technical responsible's hash.
#pragma once

#include "nfe/erro.h"
#include "nfe/valores.h"

#include <QDate>
#include <QString>

#include <functional>

namespace nfe {

class EDUVoDFeException : public Erro {
public:
    using Erro::Erro;
    static EDUVoDFeException Create(const QString& msg) { return EDUVoDFeException(msg); }
    static EDUVoDFeException CreateDef(const QString& msg) { return EDUVoDFeException(msg); }
};
class EDUVoDFeExceptionNoPrivateKey : public EDUVoDFeException {
public:
    using EDUVoDFeException::EDUVoDFeException;
};

enum TSSLDgst { dgstMD2, dgstMD4, dgstMD5, dgstRMD160, dgstSHA, dgstSHA1, dgstSHA256, dgstSHA512 };

inline const QString kUriXmlDsig = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");
inline const QString kUriW3CTR = QStringLiteral("http://www.w3.org/TR");
inline const QString kUriC14N = QStringLiteral("http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
inline const QString kUriEnvelopada = QStringLiteral("http://www.w3.org/2000/09/xmldsig#enveloped-signature");
inline const QString kUriRsaSha1 = QStringLiteral("http://www.w3.org/2000/09/xmldsig#rsa-sha1");
inline const QString kUriSha1 = QStringLiteral("http://www.w3.org/2000/09/xmldsig#sha1");

// The issuer's CNPJ (or CPF, padded to 14) must be numeric: one with letters raises EDUVoDFeException, since the
// key has no room for letters and dropping them would name another company. A code of 0 or -1 is drawn, -2
// gives "00000000" (a read note's code); any other code ValidarCodigoDFe refuses, or outside 1..99999999, raises
// EDUVoDFeException.
// `codigoAceito`: the code is one the authority already accepted (a note read from a file), so only its range is
// checked.
QString GerarChaveAcesso(int AUF, const DataHora& ADataEmissao, const QString& ACNPJ, int ASerie, int ANumero,
                         int ATipoEmissao, int ACodigo, int AModelo = 55, bool codigoAceito = false);
// Drawn from the system's cryptographic source, so a key cannot be guessed from the note's public data.
int GerarCodigoDFe(int ANumeroDoDocumento);
// A code of eight digits at most, not negative, not one of the forbidden sequences and not the document's number.
bool ValidarCodigoDFe(int AcNF, int ANumeroDoDocumento);
// For tests: the source answers a number in [0, limite); an empty function restores the system source.
void DefinirFonteCodigoDFe(std::function<quint32(quint32 limite)> fonte);

bool GerarDigitoChave(const QString& AChave, int& Digito);
// The modulo-11 digit with weights pesoInicial..pesoFinal counted from the rightmost digit, wrapping around.
int Modulo11(const QString& digitos, int pesoInicial = 2, int pesoFinal = 9);
bool ValidarChaveAcesso(const QString& AChave);
// A key that must be of an NF-e or NFC-e: a valid key of model 55 or 65 whose emission kind (position 35) is
// one the layout has. ValidarChaveAcesso alone also passes CT-e and model-59 keys.
bool ValidarChaveNFe(const QString& AChave);
QString ModeloDaChave(const QString& AChave);
int CodigoUFDaChave(const QString& AChave);
QString CNPJDaChave(const QString& AChave);
int SerieDaChave(const QString& AChave);
int CodigoDaChave(const QString& AChave);
int TipoEmissaoDaChave(const QString& AChave);
int DigitoDaChave(const QString& AChave);
QString FormatarChaveAcesso(const QString& AChave);
QString FormatarNumeroNF(const QString& ANumero);

// The year windows count from `hoje`.
bool ValidarNumeroDI(const QString& ANumero, const QDate& hoje = QDate::currentDate());
bool ValidarNumeroDIDigito(const QString& ANumero, const QDate& hoje = QDate::currentDate());
bool ValidarNumeroRE(const QString& ANumero, const QDate& hoje = QDate::currentDate());
bool ValidarNumeroDrawback(const QString& ANumero, const QDate& hoje = QDate::currentDate());
bool ValidarNumeroRECOPI(const QString& ANumero);
bool ValidarNVE(const QString& ANVE);

bool XMLEstaAssinado(const QString& AXML);
QString GerarModeloAssinatura(const QString& URI, bool AddX509Data, const QString& IdSignature,
                              TSSLDgst Digest = dgstSHA1);
QString ExtrairURI(const QString& AXML, const QString& ElementName, const QString& IdAttr = QStringLiteral("Id"));

// "MunIBGE-UF" + state code + ".txt" in `pasta`, or in "MunIBGE" beside the program when it is empty.
QString ObterNomeMunicipio(const QString& xUF, int cMun, const QString& pasta = {});
// An empty name is no municipality: 0.
int ObterCodigoMunicipio(const QString& xMun, const QString& xUF, const QString& pasta = {});
// The installation: writes the files those lookups read, one per state, from
// the list built into the program, into `pasta` or "MunIBGE" beside the
// program. A file already there is kept. Returns the files written; raises
// EDUVoDFeException when one cannot be written.
QStringList gravarArquivosMunicipios(const QString& pasta = {});

// Base64 of the SHA-1 of CSRT + key, the key's characters taken in Windows-1252.
QString CalcularHashCSRT(const QString& ACSRT, const QString& AChave);

}  // namespace nfe
