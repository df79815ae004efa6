// The access key of a fiscal document and the routines every fiscal document shares: numeric code, number
// checks, signature template, Id extraction, municipality table files and the technical responsible's hash.
#include "nfe/chave.h"

#include "core/codigo_pagina.h"
#include "core/documentos.h"
#include "core/texto.h"
#include "nfe/codigos.h"
#include "nfe/documentos.h"
#include "nfe/municipios.h"
#include "nfe/textos.h"
#include "nfe/uf.h"
#include "platform/caminhos.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QRandomGenerator>

namespace nfe {

namespace {

// Builds the 44-digit access key from fixed-width fields closed by a modulo-11 digit, and takes
// the same positions apart again to validate or read it. parte reads by 1-based position, campo
// writes by width, and Modulo11 serves the key as well as the import, drawback and RECOPI numbers.
// The key builder raises on bad input, while the key readers do not raise on a malformed key. The
// municipality lookups rely on the line layout gravarArquivosMunicipios writes. The draw source
// held by fonte is the only state that lasts between calls.
QString digitos(const QString& t) { return core::somenteNumero(t); }

bool todosDigitos(const QString& t) { return !t.isEmpty() && digitos(t).size() == t.size(); }

// Characters p..p+n-1 (1-based) as a number; -1 when they are not all digits.
int parte(const QString& t, int p, int n) {
    const QString s = t.mid(p - 1, n);
    // mid returns fewer characters when the text ends early, so the size test turns a short text
    // into -1 instead of a smaller number.
    if (s.size() != n || !todosDigitos(s))
        return -1;
    return s.toInt();
}

// For the readers, which answer 0 for a missing field; the validators use parte, where -1 stays
// distinct from a real 0.
int parteOuZero(const QString& t, int p, int n) { return std::max(parte(t, p, n), 0); }

// Left-padded with "0" to its width, or cut to its leftmost digits when longer.
QString campo(qint64 valor, int largura) {
    QString s = QString::number(valor);
    return s.size() > largura ? s.left(largura) : s.rightJustified(largura, u'0');
}

// Compared as numbers, so 0 stands for eight zeros and 1234567 for 01234567; written with its
// leading zero, C++ would read that literal as octal.
const int kProibidos[] = {0,        11111111, 22222222, 33333333, 44444444, 55555555, 66666666,
                          77777777, 88888888, 99999999, 12345678, 23456789, 34567890, 45678901,
                          56789012, 67890123, 78901234, 89012345, 90123456, 1234567};

// Holds the replaceable draw source; while the function is empty, GerarCodigoDFe uses the system
// generator.
std::function<quint32(quint32)>& fonte() {
    static std::function<quint32(quint32)> f;
    return f;
}

int doisDigitosAno(const QDate& hoje) { return hoje.year() % 100; }

// Compares two-digit years: with hoje in 2025 and folga 1, 24 to 26 pass.
bool anoNaJanela(int aa, const QDate& hoje, int folga) {
    const int yy = doisDigitosAno(hoje);
    return aa >= yy - folga && aa <= yy + folga;
}

// The writer and both lookups build the path here, so they agree on folder and file name.
QString arquivoMunicipios(const QString& xUF, const QString& pasta) {
    QString p = pasta.isEmpty() ? platform::sDiretorioAplicacao() + QStringLiteral("/MunIBGE") : pasta;
    if (!p.endsWith(u'/'))
        p += u'/';
    return p + QStringLiteral("MunIBGE-UF") + QString::number(CodigoUFDaSigla(xUF)) + QStringLiteral(".txt");
}

// False means the file could not be opened, and linhas is then untouched. A final line break
// leaves one empty last entry.
bool lerLinhas(const QString& arquivo, QStringList& linhas) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    linhas = QString::fromUtf8(f.readAll()).split(u'\n');
    for (QString& l : linhas)
        if (l.endsWith(u'\r'))
            l.chop(1);
    return true;
}

}  // namespace

QString GerarChaveAcesso(int AUF, const DataHora& ADataEmissao, const QString& ACNPJ, int ASerie, int ANumero,
                         int ATipoEmissao, int ACodigo, int AModelo, bool codigoAceito) {
    const QString caracteres = core::caracteresCnpj(ACNPJ);
    for (QChar c : caracteres)
        if (c.isLetter())
            throw EDUVoDFeException(QString::fromUtf8("CNPJ do emitente com letras (%1): a chave de acesso só "
                                                      "aceita dígitos").arg(caracteres));
    // 0 and -1 ask for a drawn code; -2 is a read note's "00000000", kept so the note is written as it was
    // issued. Any other code the authority refuses (forbidden, the note's number, more than eight digits,
    // negative) is refused here rather than cut or zeroed into a key that names another code.
    int codigo = ACodigo;
    // Must run before the range test, which would refuse -1 and -2 as negative.
    if (codigo == 0 || codigo == -1)
        codigo = GerarCodigoDFe(ANumero);
    else if (codigo == -2)
        codigo = 0;
    else if (codigo < 0 || codigo > 99999999 || (!codigoAceito && !ValidarCodigoDFe(codigo, ANumero)))
        throw EDUVoDFeException(
            QString::fromUtf8("Código numérico da chave de acesso (cNF) inválido: %1").arg(ACodigo));
    // A CPF's 11 digits get three zeros in front, which is why ValidarChaveAcesso reads a CPF
    // three places into this field.
    QString cnpj = digitos(ACNPJ);
    cnpj = cnpj.size() > 14 ? cnpj.left(14) : cnpj.rightJustified(14, u'0');
    const QDate d = ADataEmissao.data();
    const QString aamm = campo(d.year() % 100, 2) + campo(d.month(), 2);
    // Widths 2+4+14+2+3+9+1+8 give the 43 digits the check digit covers. The readers' fixed
    // positions follow from this order: model at 21, series at 23, number at 26, emission kind at
    // 35, code at 36.
    const QString corpo = campo(AUF, 2) + aamm + cnpj + campo(AModelo, 2) + campo(ASerie, 3) + campo(ANumero, 9) +
                          campo(ATipoEmissao, 1) + campo(codigo, 8);
    return corpo + QString::number(Modulo11(corpo));
}

int GerarCodigoDFe(int ANumeroDoDocumento) {
    for (;;) {
        const quint32 limite = 99999999;
        // The remainder keeps a replaced source within 0..99999998. Refused values are drawn
        // again, so a source that keeps answering a refused value, such as a constant 0, would
        // never let the loop end.
        const quint32 v = fonte() ? fonte()(limite) % limite : QRandomGenerator::system()->bounded(limite);
        if (ValidarCodigoDFe(static_cast<int>(v), ANumeroDoDocumento))
            return static_cast<int>(v);
    }
}

void DefinirFonteCodigoDFe(std::function<quint32(quint32)> f) { fonte() = std::move(f); }

bool ValidarCodigoDFe(int AcNF, int ANumeroDoDocumento) {
    // eight digits at most, never negative: what the key builder refuses is never valid here either
    if (AcNF < 0 || AcNF > 99999999 || AcNF == ANumeroDoDocumento)
        return false;
    for (int p : kProibidos)
        if (AcNF == p)
            return false;
    return true;
}

// Expects digits only. For "261" the sum is 1*2 + 6*3 + 2*4 = 28, the remainder 6 and the digit 5.
// An empty text gives 0.
int Modulo11(const QString& d, int pesoInicial, int pesoFinal) {
    int soma = 0, peso = pesoInicial;
    for (qsizetype i = d.size() - 1; i >= 0; --i) {
        soma += (d[i].unicode() - u'0') * peso;
        peso = peso >= pesoFinal ? pesoInicial : peso + 1;
    }
    const int r = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which do not fit one digit, so both become 0.
    return r <= 1 ? 0 : 11 - r;
}

// Digito is set even when the result is false: a full 44-digit key gets the digit of its first 43
// but still answers false.
bool GerarDigitoChave(const QString& AChave, int& Digito) {
    const QString d = digitos(AChave);
    Digito = Modulo11(d.left(43));
    return d.size() == 43;
}

bool ValidarChaveAcesso(const QString& AChave) {
    const QString d = digitos(AChave);
    if (d.size() != 44)
        return false;
    int dv = 0;
    GerarDigitoChave(d.left(43), dv);
    if (dv != d[43].unicode() - u'0')
        return false;
    if (!CodigoUFValido(parte(d, 1, 2)))
        return false;
    // Positions 3 and 4 hold the year, so the month starts at 5; the year itself is not checked.
    const int mes = parte(d, 5, 2);
    if (mes < 1 || mes > 12)
        return false;
    // Series 920 to 969 mark an issuer identified by CPF, so the 11 digits after the field's three
    // padding zeros are checked instead of a CNPJ.
    const int serie = parte(d, 23, 3);
    if (serie >= 920 && serie <= 969)
        return CPFValido(d.mid(9, 11));
    return CNPJValido(d.mid(6, 14));
}

bool ValidarChaveNFe(const QString& AChave) {
    const QString d = digitos(AChave);
    if (!ValidarChaveAcesso(d))
        return false;
    const QString modelo = d.mid(20, 2);
    if (modelo != u"55" && modelo != u"65")
        return false;
    // The schema's emission kinds: 8 (SVC-SP) was never one of them.
    return QStringLiteral("12345679").contains(d[34]);
}

// Empty unless the whole key is valid. The readers below therefore use the model-59 positions only
// for a valid key and the ordinary ones otherwise.
QString ModeloDaChave(const QString& AChave) {
    const QString d = digitos(AChave);
    return ValidarChaveAcesso(d) ? d.mid(20, 2) : QString();
}

int CodigoUFDaChave(const QString& AChave) { return parteOuZero(digitos(AChave), 1, 2); }

// Returns the 14-character field unchecked; a CPF issuer's number keeps its padding zeros.
QString CNPJDaChave(const QString& AChave) { return digitos(AChave).mid(6, 14); }

// Model 59 has a nine-digit field where the other models have a three-digit series.
int SerieDaChave(const QString& AChave) {
    const QString d = digitos(AChave);
    return ModeloDaChave(d) == QStringLiteral("59") ? parteOuZero(d, 23, 9) : parteOuZero(d, 23, 3);
}

// Both layouts end the code at position 43, just before the check digit; model 59 gives it six
// digits instead of eight.
int CodigoDaChave(const QString& AChave) {
    const QString d = digitos(AChave);
    return ModeloDaChave(d) == QStringLiteral("59") ? parteOuZero(d, 38, 6) : parteOuZero(d, 36, 8);
}

int TipoEmissaoDaChave(const QString& AChave) {
    const QString d = digitos(AChave);
    return ModeloDaChave(d) == QStringLiteral("59") ? 0 : parteOuZero(d, 35, 1);
}

// Reads the last digit as it stands, without recalculating it or checking the length.
int DigitoDaChave(const QString& AChave) {
    const QString d = digitos(AChave);
    return d.isEmpty() ? 0 : d.back().unicode() - u'0';
}

QString FormatarChaveAcesso(const QString& AChave) {
    const QString d = digitos(AChave);
    QStringList grupos;
    for (qsizetype i = 0; i < d.size(); i += 4)
        grupos.append(d.mid(i, 4));
    return grupos.join(u' ');
}

// "1234" becomes "000.001.234"; a text longer than nine characters keeps its first nine.
QString FormatarNumeroNF(const QString& ANumero) {
    QString t = Aparar(ANumero);
    t = t.size() > 9 ? t.left(9) : t.rightJustified(9, u'0');
    return t.left(3) + u'.' + t.mid(3, 3) + u'.' + t.mid(6, 3);
}

bool ValidarNumeroDI(const QString& ANumero, const QDate& hoje) {
    return ANumero.size() == 12 && todosDigitos(ANumero) && anoNaJanela(parte(ANumero, 1, 2), hoje, 1);
}

// Unlike ValidarNumeroDI, accepts punctuation. The year sits at digits 2 and 3, after the leading
// 2 or 4, and the last digit checks all those before it.
bool ValidarNumeroDIDigito(const QString& ANumero, const QDate& hoje) {
    const QString d = digitos(ANumero);
    if (d.size() != 11 && d.size() != 12)
        return false;
    if (d[0] != u'2' && d[0] != u'4')
        return false;
    if (!anoNaJanela(parte(d, 2, 2), hoje, 1))
        return false;
    return Modulo11(d.left(d.size() - 1)) == d.back().unicode() - u'0';
}

bool ValidarNumeroRE(const QString& ANumero, const QDate& hoje) {
    if (ANumero.size() != 12 || !todosDigitos(ANumero) || !anoNaJanela(parte(ANumero, 1, 2), hoje, 1))
        return false;
    const int n = parte(ANumero, 10, 3);
    // The last three digits are a sequence that starts at 001, so 000 is refused.
    return n >= 1 && n <= 999;
}

bool ValidarNumeroDrawback(const QString& ANumero, const QDate& hoje) {
    QString d = digitos(ANumero);
    // The 11-digit form loses its first two digits, so a year written 2025 becomes the 25 the
    // nine-digit form starts with.
    if (d.size() == 11)
        d = d.mid(2, 9);
    if (d.size() != 9 || !anoNaJanela(parte(d, 1, 2), hoje, 2))
        return false;
    return Modulo11(d.left(8)) == d[8].unicode() - u'0';
}

bool ValidarNumeroRECOPI(const QString& ANumero) {
    const QString d = digitos(ANumero);
    if (d.size() != 20)
        return false;
    // The top weights equal the lengths, 18 and 19, so the weights never wrap. The second digit
    // also covers the first.
    return Modulo11(d.left(18), 1, 18) == d[18].unicode() - u'0' &&
           Modulo11(d.left(19), 1, 19) == d[19].unicode() - u'0';
}

bool ValidarNVE(const QString& ANVE) {
    if (ANVE.size() != 6)
        return false;
    for (int i = 0; i < 2; ++i) {
        const char16_t c = ANVE[i].unicode();
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            return false;
    }
    // The length test above leaves exactly four characters here, all of which must be digits.
    return todosDigitos(ANVE.mid(2));
}

bool XMLEstaAssinado(const QString& AXML) { return AXML.toLower().contains(QStringLiteral("<signature")); }

QString GerarModeloAssinatura(const QString& URI, bool AddX509Data, const QString& IdSignature, TSSLDgst Digest) {
    QString metodo, digest;
    switch (Digest) {
    case dgstSHA256:
        metodo = QStringLiteral("http://www.w3.org/2001/04/xmldsig-more#rsa-sha256");
        digest = QStringLiteral("http://www.w3.org/2001/04/xmlenc#sha256");
        break;
    case dgstSHA512:
        metodo = QStringLiteral("http://www.w3.org/2001/04/xmldsig-more#rsa-sha512");
        digest = QStringLiteral("http://www.w3.org/2001/04/xmlenc#sha512");
        break;
    // Every digest other than SHA-256 and SHA-512 gets the SHA-1 addresses, not just dgstSHA1.
    default:
        metodo = kUriRsaSha1;
        digest = kUriSha1;
        break;
    }
    // An empty URI leaves the reference empty, which in XML-DSig means the whole document; an Id
    // becomes "#Id", escaped because it lands inside an attribute.
    const QString ref = URI.isEmpty() ? QString() : u'#' + EscaparXML(URI);
    // IdSignature goes in raw straight after the xmlns attribute, so it must bring its own leading
    // space, as in ' Id="x"'. The digest, signature and certificate elements are left empty.
    QString r = QStringLiteral("<Signature xmlns=\"") + kUriXmlDsig + u'"' + IdSignature + u'>' +
                QStringLiteral("<SignedInfo><CanonicalizationMethod Algorithm=\"") + kUriC14N + QStringLiteral("\"/>") +
                QStringLiteral("<SignatureMethod Algorithm=\"") + metodo + QStringLiteral("\"/>") +
                QStringLiteral("<Reference URI=\"") + ref + QStringLiteral("\"><Transforms>") +
                QStringLiteral("<Transform Algorithm=\"") + kUriEnvelopada + QStringLiteral("\"/>") +
                QStringLiteral("<Transform Algorithm=\"") + kUriC14N + QStringLiteral("\"/></Transforms>") +
                QStringLiteral("<DigestMethod Algorithm=\"") + digest + QStringLiteral("\"/>") +
                QStringLiteral("<DigestValue></DigestValue></Reference></SignedInfo>") +
                QStringLiteral("<SignatureValue></SignatureValue><KeyInfo>");
    if (AddX509Data)
        r += QStringLiteral("<X509Data><X509Certificate></X509Certificate></X509Data>");
    return r + QStringLiteral("</KeyInfo></Signature>");
}

// A text search, not a parse: a missing element or attribute gives an empty text, a missing quote
// raises. From <infNFe versao="4.00" Id="NFe35"> it returns NFe35.
QString ExtrairURI(const QString& AXML, const QString& ElementName, const QString& IdAttr) {
    const QString atributo = IdAttr.isEmpty() ? QStringLiteral("Id") : IdAttr;
    if (ElementName.isEmpty())
        return {};
    const qsizetype inicio = AXML.indexOf(u'<' + ElementName);
    if (inicio < 0)
        return {};
    const qsizetype p = AXML.indexOf(atributo + u'=', inicio);
    if (p < 0)
        return {};
    // For Id, p + 2 is the equals sign; with a longer attribute name the search starts earlier but
    // still before the opening quote.
    const qsizetype a1 = AXML.indexOf(u'"', p + 2);
    if (a1 < 0)
        throw EDUVoDFeException(QString::fromUtf8("Não encontrei inicio do URI: aspas inicial"));
    const qsizetype a2 = AXML.indexOf(u'"', a1 + 1);
    if (a2 < 0)
        throw EDUVoDFeException(QString::fromUtf8("Não encontrei inicio do URI: aspas final"));
    return AXML.mid(a1 + 1, a2 - a1 - 1);
}

// The code is matched only as the line's first seven columns, so one code never finds another that holds it.
QString ObterNomeMunicipio(const QString& xUF, int cMun, const QString& pasta) {
    QStringList linhas;
    if (cMun <= 0 || !lerLinhas(arquivoMunicipios(xUF, pasta), linhas))
        return {};
    const QString codigo = QString::number(cMun);
    for (const QString& l : linhas)
        if (Aparar(l.left(7)) == codigo)
            return Aparar(l.mid(7));
    return {};
}

int ObterCodigoMunicipio(const QString& xMun, const QString& xUF, const QString& pasta) {
    const QString nome = RetirarAcentos(Aparar(xMun)).toUpper();
    QStringList linhas;
    if (nome.isEmpty() || !lerLinhas(arquivoMunicipios(xUF, pasta), linhas))
        return 0;
    // The name must start at column 8, after seven columns of code and one space; case and accents
    // are ignored on both sides.
    for (const QString& l : linhas)
        if (RetirarAcentos(l).toUpper().indexOf(nome, 8) == 8)
            return Aparar(l.left(7)).toInt();
    return 0;
}

QStringList gravarArquivosMunicipios(const QString& pasta) {
    QMap<QString, QByteArray> porEstado;
    // This layout is what the lookups cut by column, as in "3550308 São Paulo", and lerLinhas
    // decodes the same UTF-8.
    for (const Municipio& m : TabelaMunicipios())
        porEstado[m.uf] += (QString::number(m.codigo).rightJustified(7, u'0') + u' ' + m.nome + QStringLiteral("\r\n"))
                               .toUtf8();
    QStringList gravados;
    for (auto it = porEstado.cbegin(); it != porEstado.cend(); ++it) {
        const QString arquivo = arquivoMunicipios(it.key(), pasta);
        if (QFileInfo::exists(arquivo))
            continue;
        QDir().mkpath(QFileInfo(arquivo).absolutePath());
        // QSaveFile puts the file in place only at commit, so a failed write leaves no partial
        // file that the exists test would keep next time. Files finished earlier in the loop stay
        // when a later one raises.
        QSaveFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly) || f.write(it.value()) != it.value().size() || !f.commit())
            throw EDUVoDFeException(QStringLiteral("Não foi possível gravar o arquivo de municípios ") + arquivo);
        gravados << arquivo;
    }
    return gravados;
}

QString CalcularHashCSRT(const QString& ACSRT, const QString& AChave) {
    // The order matters: the CSRT comes first. The Base64 is taken from the 20 raw hash bytes, not
    // their hexadecimal text, so the result has 28 characters.
    const QByteArray bytes = core::paraWindows1252(ACSRT + AChave);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toBase64());
}

}  // namespace nfe
