/*
 * Turns title data into the fixed-width text of bank remittance records, and throws Erro where a
 * value cannot be written faithfully. Text is softened to printable ASCII, while numbers, codes
 * and tax numbers are refused rather than cut. The functions share no state, so they can be called
 * in any order. The fine functions return scaled integers that the caller still has to pad to the
 * field's width.
 */
#include "boleto/bancos/campos.h"

#include <cmath>

#include "boleto/erro.h"
#include "core/documentos.h"
#include "core/texto.h"

namespace boleto {

// The test runs on the characters from caracteresCnpj before ApenasDigitos is applied, since
// afterwards a dropped letter would go unnoticed.
QString digitosInscricao(const QString& cnpjcpf, const QString& campo) {
    const QString caracteres = core::caracteresCnpj(cnpjcpf);
    for (QChar c : caracteres)
        if (!c.isDigit())
            throw Erro(QStringLiteral("O campo \"%1\" do arquivo de remessa é numérico e não aceita o CNPJ com letras "
                                      "%2. Este banco ainda não recebe CNPJ alfanumérico neste arquivo.")
                           .arg(campo, cnpjcpf));
    return ApenasDigitos(cnpjcpf);
}

// Only the length is checked, so the caller must pass digits. With width 5, "123" gives "00123"
// and "123456" throws.
QString campoN(const QString& v, int largura, const QString& campo) {
    if (v.size() <= largura)
        return CompletarEsquerda(v, largura, u'0');
    if (campo.isEmpty())
        throw Erro(QStringLiteral("O valor \"%1\" não cabe no campo numérico de %2 posições do arquivo de remessa.")
                       .arg(v)
                       .arg(largura));
    // The value is filled in last, so a "%1" inside it is not taken for a marker by a later arg.
    throw Erro(QStringLiteral("O campo \"%1\" do arquivo de remessa tem %2 posições e não comporta \"%3\".")
                   .arg(campo)
                   .arg(largura)
                   .arg(v));
}

// The result may be shorter than the input, because a surrogate pair shrinks to one blank; pad or
// cut only afterwards, as campoA does. Running it again changes nothing, so Registro::em can apply
// it to fields already reduced.
QString textoDoBanco(const QString& texto) {
    const qsizetype n = texto.size();
    const QChar* p = texto.constData();
    qsizetype i = 0;
    // Plain ASCII text is returned as it is; otherwise i marks the first character to replace and
    // the prefix before it is copied whole.
    while (i < n && p[i].unicode() >= 0x20 && p[i].unicode() < 0x7F)
        ++i;
    if (i == n)
        return texto;
    QString r;
    r.reserve(n);
    r.append(p, i);
    for (; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c >= 0x20 && c < 0x7F) {
            r.append(QChar(c));
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && p[i + 1].isLowSurrogate()) {
            r.append(u' ');  // one character outside the BMP, one blank
            ++i;
            continue;
        }
        // The first character of a letter's decomposition is its plain letter (ã, Ç, ª); anything else is a blank.
        const QString decomposicao = QChar(c).decomposition();
        // A character with no decomposition, a lone surrogate included, leaves a null base, which
        // fails the range test below and becomes a blank. So does "…", whose decomposition starts
        // with a full stop.
        const QChar base = decomposicao.isEmpty() ? QChar() : decomposicao.at(0);
        r.append(base.unicode() >= 0x20 && base.unicode() < 0x7F && base.isLetterOrNumber() ? base : QChar(u' '));
    }
    return r;
}

QString codigoInstrucao(const QString& codigo, int largura, const QString& campo, QChar vazio) {
    const QString c = SemBrancosNasPontas(codigo);
    if (c.isEmpty())
        return QString(largura, vazio);
    bool digitos = c.size() <= largura;
    // Compared with '0' to '9' because QChar::isDigit also accepts the digits of other scripts.
    for (QChar ch : c)
        digitos = digitos && ch >= u'0' && ch <= u'9';
    if (!digitos)
        throw Erro(QStringLiteral("O campo \"%1\" do arquivo de remessa recebe um código de instrução do banco de até "
                                  "%2 dígitos, não \"%3\". Textos de instrução vão nas mensagens do boleto.")
                       .arg(campo)
                       .arg(largura)
                       .arg(c));
    return CompletarEsquerda(c, largura, u'0');
}

QString numeroNoLote240(long long numero) {
    // 99999 still fits; 100000 would need a sixth position.
    if (numero > 99999)
        throw Erro(QStringLiteral("O arquivo de remessa CNAB 240 comporta até 99.999 registros no lote: emita os "
                                  "títulos em mais de uma remessa."));
    return InteiroZeros(numero, 5);
}

void anexar(Remessa& remessa, const QString& texto) {
    // The records hold only the banks' characters (Registro), so upper-casing is a to z.
    remessa.anexar(MaiusculasAZ(texto));
}

// PercentualMulta holds an amount when MultaValorFixo is set and a percentage otherwise. A fine of
// 2% on 150.00 is 2 * 15000 / 100 = 300 cents.
long long multaEmCentavos(const TDUVoTitulo& t) {
    if (t.MultaValorFixo)
        return Dinheiro::de(t.PercentualMulta).centavos();
    return static_cast<long long>(
        std::nearbyint(t.PercentualMulta * static_cast<double>(t.ValorDocumento().centavos()) / 100.0));
}

// The result is the percentage times 10 to the power of casas. With two decimals, a fixed fine of
// 5.00 on 300.00 is 1.6667%, returned as 167.
long long multaEmPercentual(const TDUVoTitulo& t, int casas, int largura) {
    double percentual = t.PercentualMulta;
    if (t.MultaValorFixo) {
        // Guards the division below; a fine already given as a percentage needs no title value.
        if (t.ValorDocumento().dm <= 0)
            throw Erro(
                QStringLiteral("A multa de valor fixo não pode ser convertida em percentual: o título não "
                               "tem valor."));
        percentual = t.PercentualMulta / t.ValorDocumento().real() * 100.0;
    }
    const long long n = static_cast<long long>(std::nearbyint(percentual * std::pow(10.0, casas)));
    // A fixed fine too small for the field's unit would reach the bank as "no fine".
    if (t.MultaValorFixo && t.PercentualMulta > 0 && n == 0)
        throw Erro(QStringLiteral("A multa de valor fixo de %1 fica em 0% do valor do título no campo de percentual "
                                  "de multa do arquivo de remessa deste banco: informe a multa em percentual.")
                       .arg(Dinheiro::de(t.PercentualMulta).texto(2, u',')));
    // The width counts the decimals too: with casas 2 and largura 4, 99.99% fits as 9999 but 100%
    // becomes 10000 and is refused.
    if (QString::number(n).size() > largura)
        throw Erro(QStringLiteral("A multa de %1% não cabe no campo de percentual de multa do arquivo de remessa.")
                       .arg(QString::number(percentual, 'f', casas)));
    return n;
}

QString codigoMovimento240Febraban(TDUVoTipoOcorrencia tipo) {
    switch (tipo) {
    case toRemessaBaixar: return QStringLiteral("02");
    case toRemessaConcederAbatimento: return QStringLiteral("04");
    case toRemessaCancelarAbatimento: return QStringLiteral("05");
    case toRemessaAlterarVencimento: return QStringLiteral("06");
    case toRemessaConcederDesconto: return QStringLiteral("07");
    case toRemessaCancelarDesconto: return QStringLiteral("08");
    case toRemessaProtestar: return QStringLiteral("09");
    case toRemessaCancelarInstrucaoProtestoBaixa: return QStringLiteral("10");
    case toRemessaCancelarInstrucaoProtesto: return QStringLiteral("11");
    case toRemessaDispensarJuros: return QStringLiteral("13");
    case toRemessaAlterarNomeEnderecoSacado: return QStringLiteral("31");
    // Any type not listed above goes out as "01" without an error, so a new movement needs its own
    // case.
    default: return QStringLiteral("01");
    }
}

}  // namespace boleto
