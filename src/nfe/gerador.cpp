// The XML field writer every producer of fiscal XML uses: checks, formats, escapes and collects alerts.
#include "nfe/gerador.h"

#include "core/codigo_pagina.h"
#include "core/documentos.h"
#include "nfe/documentos.h"
#include "nfe/textos.h"
#include "nfe/valores.h"

#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>

namespace nfe {

namespace {

const QString kNenhumValor = QStringLiteral("Nenhum valor informado");
const QString kMenorQueMinimo = QString::fromUtf8("Tamanho menor que o mínimo permitido");
const QString kMaiorQueMaximo = QString::fromUtf8("Tamanho maior que o máximo permitido");
const QString kConteudoInvalido = QString::fromUtf8("Conteúdo inválido");
const QString kQuebra = QStringLiteral("\r\n");

// Compares the exact type held, not whether it could be converted; a text holding digits is
// therefore not taken for a number.
bool ehTipo(const QVariant& v, QMetaType t) { return v.metaType() == t; }

// Works only on a text with a comma, so "100" keeps its zeros while "1,5000" becomes "1,5" and
// "2,0000" becomes "2".
QString semZerosFinais(QString t) {
    if (t.contains(u',')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u','))
            t.chop(1);
    }
    return t;
}

// The value's text as alerts show it: decimals with ",", dates as dd/mm/yyyy, as the program's formats are set.
QString textoDoValor(const QVariant& v) {
    // wCampo also takes the content of tcStr, tcNumStr, tcStrOrig and tcEsp from this function, so
    // a change of format here reaches the XML and not only the alerts. A null value gives the
    // empty text, which those types treat as not informed.
    if (!v.isValid() || v.isNull())
        return {};
    if (ehTipo(v, QMetaType::fromType<Moeda>()))
        return semZerosFinais(v.value<Moeda>().texto(4, u','));
    if (ehTipo(v, QMetaType::fromType<double>()) || ehTipo(v, QMetaType::fromType<float>()))
        return QString::number(v.toDouble(), 'g', 15).replace(u'.', u',');
    QDateTime momento;
    if (ehTipo(v, QMetaType::fromType<DataHora>()))
        momento = v.value<DataHora>().momento();
    else if (ehTipo(v, QMetaType::fromType<QDateTime>()))
        momento = v.toDateTime();
    else if (ehTipo(v, QMetaType::fromType<QDate>()))
        momento = QDateTime(v.toDate(), QTime(0, 0));
    // An invalid date, or a value of another type, leaves momento invalid and goes on to the
    // conversions below.
    if (momento.isValid())
        return momento.time() == QTime(0, 0) ? momento.toString(QStringLiteral("dd/MM/yyyy"))
                                             : momento.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (ehTipo(v, QMetaType::fromType<bool>()))
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

bool inteiroDoValor(const QVariant& v, qint64& n) {
    bool ok = false;
    if (ehTipo(v, QMetaType::fromType<double>()) || ehTipo(v, QMetaType::fromType<float>())) {
        const double d = v.toDouble();
        // The limit keeps the rounded number inside the range of qint64, which ends near 9.22e18;
        // beyond it, and for NaN or infinity, llround has no defined result.
        ok = std::isfinite(d) && std::fabs(d) < 9.2e18;
        n = ok ? std::llround(d) : 0;
    } else if (ehTipo(v, QMetaType::fromType<Moeda>())) {
        const auto m = v.value<Moeda>().decimilesimos();
        // Rounds half away from zero in whole ten-thousandths. The added half needs the value's
        // sign because the division cuts toward zero: 2.5 is 25000, plus 5000 gives 3, and -2.5
        // gives -3.
        n = (m + (m < 0 ? -5000 : 5000)) / 10000;
        ok = true;
    } else if (ehTipo(v, QMetaType::fromType<QString>())) {
        n = Aparar(v.toString()).toLongLong(&ok);
    } else {
        n = v.toLongLong(&ok);
    }
    if (!ok)
        n = 0;
    return ok;
}

// A decimal value in one of two forms: a Moeda stays a Moeda, so amounts never pass through binary
// floating point, and anything else is held as a double. ehMoeda tells which one texto() formats.
struct Decimal {
    bool ok = false;
    bool zero = true;
    bool inteiro = true;  // no fractional part
    QString texto(int casas) const;
    Moeda moeda;
    double real = 0;
    bool ehMoeda = false;
};

QString Decimal::texto(int casas) const { return ehMoeda ? moeda.texto(casas) : TextoDecimal(real, casas); }

Decimal decimalDoValor(const QVariant& v) {
    Decimal d;
    if (ehTipo(v, QMetaType::fromType<Moeda>())) {
        d.ehMoeda = true;
        d.moeda = v.value<Moeda>();
        d.ok = true;
        d.zero = d.moeda.ehZero();
        // The amount is counted in ten-thousandths, so it is whole when nothing is left over after
        // dividing by 10000.
        d.inteiro = d.moeda.decimilesimos() % 10000 == 0;
        return d;
    }
    if (ehTipo(v, QMetaType::fromType<QString>())) {
        const QString t = Aparar(v.toString());
        // The point is tried first, the comma only when the text has no point: "1,5" is read as
        // 1.5, while "1.234,56" fails both ways and leaves ok false with the value 0.
        d.real = t.toDouble(&d.ok);
        if (!d.ok && !t.contains(u'.'))
            d.real = QString(t).replace(u',', u'.').toDouble(&d.ok);
    } else if (v.isValid() && !v.isNull()) {
        d.real = v.toDouble(&d.ok);
    }
    d.ok = d.ok && std::isfinite(d.real);
    if (!d.ok)
        d.real = 0;
    d.zero = d.real == 0;
    d.inteiro = std::trunc(d.real) == d.real;
    return d;
}

// A type outside these four, a text included, gives a default DataHora; no date is parsed from
// text here. A time alone is carried as its milliseconds since midnight.
DataHora dataHoraDoValor(const QVariant& v) {
    if (ehTipo(v, QMetaType::fromType<DataHora>()))
        return v.value<DataHora>();
    if (ehTipo(v, QMetaType::fromType<QDateTime>()))
        return DataHora::de(v.toDateTime());
    if (ehTipo(v, QMetaType::fromType<QDate>()))
        return DataHora::de(v.toDate());
    if (ehTipo(v, QMetaType::fromType<QTime>()))
        return DataHora::deMilissegundos(v.toTime().isValid() ? v.toTime().msecsSinceStartOfDay() : 0);
    return {};
}

int casasDecimais(TpcnTipoCampo t) {
    switch (t) {
    case tcDe2: return 2;
    case tcDe3: return 3;
    case tcDe4: return 4;
    case tcDe6: return 6;
    case tcDe10: return 10;
    default: return -1;
    }
}

QString doisDigitos(int n) { return NumeroComZeros(n, 2); }

// Ready XML is taken only as one CDATA section; any other text is escaped, so no field brings markup in.
QString conteudoPronto(const QString& t) {
    // Starting and ending like a CDATA section is not enough: the first "]]>" after the opening
    // must also be the last. "<![CDATA[a]]><b/><![CDATA[c]]>" fails that test and is escaped.
    static const QString abre = QStringLiteral("<![CDATA["), fecha = QStringLiteral("]]>");
    if (t.startsWith(abre) && t.endsWith(fecha) && t.size() >= abre.size() + fecha.size() &&
        t.indexOf(fecha, abre.size()) == t.size() - fecha.size())
        return t;
    return EscaparXML(t);
}

}  // namespace

QString TGerador::recuo() const {
    // A level below zero gives no indentation rather than a negative length.
    const int n = Opcoes.TamanhoIdentacao * Opcoes.NivelIdentacao;
    return n > 0 ? QString(n, u' ') : QString();
}

void TGerador::wAlerta(const QString& ID, const QString& TAG, const QString& Descricao, const QString& Alerta) {
    // A blank message adds nothing, which lets wCampo call this for every field without testing
    // first.
    if (Aparar(Alerta).isEmpty())
        return;
    QString linha = Opcoes.FormatoAlerta;
    linha.replace(QStringLiteral("%TAGNIVEL%"), TagNivel)
        .replace(QStringLiteral("%TAG%"), TAG)
        .replace(QStringLiteral("%ID%"), ID)
        .replace(QStringLiteral("%MSG%"), Alerta)
        .replace(QStringLiteral("%DESCRICAO%"), Aparar(Descricao));
    ListaDeAlertas.append(linha);
}

// Appends the text as it is, with no escaping, no size check and no word to the recorder, so it
// must already be well-formed XML that fits at this point.
void TGerador::wTexto(const QString& Texto) { ArquivoFormatoXML += Texto; }

// Opens a group, or closes it when TAG starts with "/". TAG may bring attributes, already escaped,
// after the name. The recorder is told first, then TagNivel is updated, and last the tag is
// written; SomenteValidar does not hold groups back.
void TGerador::wGrupo(const QString& TAG, const QString& ID, bool Identar) {
    const bool fechamento = TAG.startsWith(u'/');
    if (Registrador) {
        // The level has to change before the attribute below is passed on, since gtCampo files a
        // value under the current level.
        Registrador->gtNivel(ID, fechamento);
        static const QRegularExpression atributo(QStringLiteral("= ?\""));
        if (TAG.contains(atributo)) {
            // Takes the first attribute only: the tag det nItem="1" reaches the recorder as the
            // field nItem with the value 1.
            const qsizetype branco = TAG.indexOf(u' ');
            const qsizetype igual = TAG.indexOf(u'=', branco + 1);
            const qsizetype aspas1 = TAG.indexOf(u'"');
            const qsizetype aspas2 = TAG.indexOf(u'"', aspas1 + 1);
            // The attribute is already XML text; the recorder takes the value itself.
            if (branco >= 0 && igual > branco && aspas2 > aspas1)
                Registrador->gtCampo(TAG.mid(branco + 1, igual - branco - 1),
                                     DecodificarTextoXML(TAG.mid(aspas1 + 1, aspas2 - aspas1 - 1)));
        }
    }
    // TagNivel is the chain of open tags as text, such as "<infNFe><det nItem="1"><prod>". Alerts
    // show it and wCampo takes the enclosing group's name from it.
    if (!TagIniciaComItem(TAG, IgnorarTagNivel)) {
        if (!fechamento) {
            TagNivel += u'<' + TAG + u'>';
        } else if (TAG.mid(1).startsWith(QStringLiteral("det"))) {
            // A det is opened with an attribute, so its closing name would not match the stored
            // tag; the chain is cut at the first "<det" instead, along with whatever was nested in
            // it. The test is on the prefix and so applies to any closing name that begins with
            // det.
            const qsizetype p = TagNivel.indexOf(QStringLiteral("<det"));
            if (p >= 0)
                TagNivel.truncate(p);
        } else {
            const QString aberta = u'<' + TAG.mid(1) + u'>';
            const qsizetype p = TagNivel.indexOf(aberta);
            if (p >= 0)
                TagNivel.remove(p, aberta.size());
        }
    }
    // The level drops before a closing tag is written and rises after an opening one, which puts
    // both at the same column and the content one step further in.
    if (Identar && fechamento)
        --Opcoes.NivelIdentacao;
    if (TagIniciaComItem(TAG, IgnorarTagIdentacao))
        --Opcoes.NivelIdentacao;
    if (Opcoes.IdentarXML)
        ArquivoFormatoXML += recuo() + u'<' + TAG + u'>' + kQuebra;
    else
        ArquivoFormatoXML += u'<' + TAG + u'>';
    if (Identar && !fechamento)
        ++Opcoes.NivelIdentacao;
}

// Works in four steps: text and emptiness by type, size checks and alert, recorder, XML element.
// An alert never stops the field from being written. An empty field becomes an empty element when
// ocorrencias is 1 and is left out otherwise.
void TGerador::wCampo(TpcnTipoCampo Tipo, const QString& ID_, const QString& TAG_, int min, int max, int ocorrencias,
                      const QVariant& valor, const QString& Descricao, bool ParseTextoXML, const QString& Atributo_) {
    const QString ID = Aparar(ID_);
    const QString TAG = Aparar(TAG_);
    QString Atributo = Aparar(Atributo_);
    if (!Descricao.trimmed().isEmpty() && Atributo.isEmpty()) {
        // The enclosing group's name: the last opening tag of TagNivel, without its attributes.
        const qsizetype abre = TagNivel.lastIndexOf(u'<');
        QString grupo;
        if (abre >= 0) {
            qsizetype fim = abre + 1;
            while (fim < TagNivel.size() && TagNivel[fim] != u' ' && TagNivel[fim] != u'>')
                ++fim;
            grupo = TagNivel.mid(abre + 1, fim - abre - 1);
        }
        // Inside "<det nItem="1"><prod>" the tag cProd is filed under "prod/cProd"; the group is
        // part of the key because the same tag name can occur in several groups.
        DescricaoDosCampos.insert(grupo + u'/' + TAG, Aparar(Descricao));
    }

    QString texto;
    QString medido;  // what the size checks count
    bool filtrado = false;
    bool vazio = false;
    bool apagadoPeloFiltro = false;  // a text whose every character the filter removed
    switch (Tipo) {
    case tcStr:
    case tcNumStr:
        texto = Aparar(textoDoValor(valor));
        vazio = texto.isEmpty();
        // Emptiness and sizes count what reaches the XML: the text filter may blank characters out.
        if (Tipo == tcStr && ParseTextoXML && !vazio) {
            // The filtered text is decoded again before it is measured, so an "&" counts as one
            // character and not as the five of its escaped form.
            medido = DecodificarTextoXML(
                TratarTextoXML(Opcoes.RetirarEspacos, texto, Opcoes.RetirarAcentos, true, QStringLiteral(";")));
            filtrado = true;
            apagadoPeloFiltro = medido.isEmpty();
            vazio = apagadoPeloFiltro;
        }
        // Emptiness was settled before the padding, so a missing value stays empty even though
        // texto now holds zeros. The text "123" with min 5 becomes "00123".
        if (Tipo == tcNumStr && texto.size() < min)
            texto = texto.rightJustified(min, u'0');
        break;
    case tcStrOrig:
        // Not trimmed, unlike tcStr: a text of blanks alone is content here.
        texto = textoDoValor(valor);
        vazio = texto.isEmpty();
        break;
    case tcInt: {
        qint64 n = 0;
        inteiroDoValor(valor, n);
        texto = QString::number(n);
        if (texto.size() < min)
            texto = texto.rightJustified(min, u'0');
        // Zero counts as not informed only in an optional field; with ocorrencias 1 it is written,
        // padded to min.
        vazio = n == 0 && ocorrencias == 0;
        break;
    }
    case tcDe2:
    case tcDe3:
    case tcDe4:
    case tcDe6:
    case tcDe10: {
        const Decimal d = decimalDoValor(valor);
        // A whole value drops its decimals under this option, while one with a fraction keeps all
        // the places of its type: with tcDe2, 12 gives "12" and 12.5 gives "12.50".
        if (Opcoes.SuprimirDecimais && d.inteiro)
            texto = d.texto(0);
        else if (!d.ok)
            texto = QStringLiteral("0.00");
        else
            texto = d.texto(casasDecimais(Tipo));
        texto.replace(u'.', Opcoes.DecimalChar);
        // The caller's limits count digits without the separator: with max 6 the text "1234.50",
        // seven characters long, still passes.
        if (!Opcoes.SuprimirDecimais) {
            ++min;  // room for the separator
            ++max;
        }
        if (texto.size() < min)
            texto = texto.rightJustified(min, u'0');
        vazio = d.zero && ocorrencias == 0;
        break;
    }
    case tcDat:
    case tcDatHor:
    case tcHor:
    case tcDatCFe:
    case tcHorCFe:
    case tcDatVcto: {
        const DataHora dh = dataHoraDoValor(valor);
        const QDate d = dh.data();
        const QTime t = dh.hora();
        const QString ano = NumeroComZeros(d.year(), 4), mes = doisDigitos(d.month()), dia = doisDigitos(d.day());
        const QString h = doisDigitos(t.hour()), n = doisDigitos(t.minute()), s = doisDigitos(t.second());
        // The default case is tcDatVcto, the only type of this group not named above it.
        switch (Tipo) {
        case tcDat: texto = ano + u'-' + mes + u'-' + dia; break;
        case tcDatHor: texto = ano + u'-' + mes + u'-' + dia + u'T' + h + u':' + n + u':' + s; break;
        case tcHor: texto = h + u':' + n + u':' + s; break;
        case tcDatCFe: texto = ano + mes + dia; break;
        case tcHorCFe: texto = h + n + s; break;
        default: texto = dia + u'/' + mes + u'/' + ano; break;
        }
        // Unlike numbers, these types ignore ocorrencias: a zero date is empty even in a required
        // field. A time is tested in whole seconds, the precision it is written with, so midnight
        // counts as not informed.
        vazio = (Tipo == tcHor || Tipo == tcHorCFe) ? t.msecsSinceStartOfDay() / 1000 == 0 : dh.dataZero();
        break;
    }
    case tcEsp:
        texto = Aparar(textoDoValor(valor));
        vazio = textoDoValor(valor).isEmpty();
        // This alert comes on top of the one from the size checks below, so a single field can add
        // two.
        if (!TextoNumerico(texto))
            wAlerta(ID, TAG, Descricao, kConteudoInvalido);
        break;
    case tcBoolStr:
        // Emptiness stays false for this type, so a false value is written even in an optional
        // field.
        texto = valor.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        break;
    case tcDatHorCFe:
        break;
    }

    if (!filtrado)
        medido = texto;
    QString alerta;
    // With min 0 a required empty field raises no alert but still gets its empty element; the
    // document methods below count on this.
    if (ocorrencias == 1 && vazio && min > 0)
        alerta = kNenhumValor;
    else if (!medido.isEmpty() && medido.size() < min)
        alerta = kMenorQueMinimo;
    // Tested last on its own, so an excess of length replaces whatever message was chosen before.
    if (medido.size() > max)
        alerta = kMaiorQueMaximo;
    if (!alerta.isEmpty() && alerta != kNenhumValor && !vazio)
        alerta += QStringLiteral(" [") + textoDoValor(valor) + u']';
    // An optional text that the filter blanked out completely would otherwise vanish from the XML
    // without a word. A message already chosen, such as the one for a required field, is kept.
    if (alerta.isEmpty() && apagadoPeloFiltro)
        alerta = kConteudoInvalido + QStringLiteral(" [") + textoDoValor(valor) + u']';
    wAlerta(ID, TAG, Descricao, alerta);

    // In validation mode the alerts are the whole result of a field: neither the recorder nor the
    // XML receives it.
    if (Opcoes.SomenteValidar)
        return;
    // The recorder takes the text before filtering and escaping. An empty field is passed on too,
    // as the empty text, so that padding zeros do not reach the TXT.
    if (Registrador)
        Registrador->gtCampo(TAG, vazio ? QString() : texto);
    if (!Atributo.isEmpty())
        Atributo.prepend(u' ');

    if (vazio) {
        if (ocorrencias != 1)
            return;
        const bool curto = Opcoes.TagVaziaNoFormatoResumido;
        if (Opcoes.IdentarXML)
            ArquivoFormatoXML += recuo() +
                                 (curto ? u'<' + TAG + QStringLiteral("/>") : u'<' + TAG + QStringLiteral("></") + TAG + u'>') +
                                 kQuebra;
        else
            ArquivoFormatoXML += curto ? u'<' + TAG + Atributo + QStringLiteral("/>")
                                       : u'<' + TAG + Atributo + QStringLiteral("></") + TAG + u'>';
        return;
    }
    // The filter arguments are the same as in the measuring call for tcStr above; changing only
    // one of them would make the checked size differ from the text written. Without the filter,
    // conteudoPronto still escapes anything that is not a CDATA section.
    const QString conteudo = ParseTextoXML ? TratarTextoXML(Opcoes.RetirarEspacos, texto, Opcoes.RetirarAcentos, true,
                                                            QStringLiteral(";"))
                                           : conteudoPronto(texto);
    const QString elemento = u'<' + TAG + Atributo + u'>' + conteudo + QStringLiteral("</") + TAG + u'>';
    if (Opcoes.IdentarXML)
        ArquivoFormatoXML += recuo() + elemento + kQuebra;
    else
        ArquivoFormatoXML += elemento;
}

// The layout's CNPJ is numeric: an alphanumeric one is written as given and alerted, never cut to its digits.
void TGerador::wCampoCNPJCPF(const QString& ID1, const QString& ID2, const QString& CNPJCPF, bool obrigatorio,
                             bool PreencheZeros) {
    QString documento = core::caracteresCnpj(CNPJCPF);
    qsizetype n = documento.size();
    const int ocorrencia = obrigatorio ? 1 : 0;
    // The length decides the kind: 1 to 11 characters are written as CPF, none or more than 11 as
    // CNPJ. A missing document is therefore handled under the CNPJ tag.
    if (n >= 1 && n <= 11) {
        if (PreencheZeros) {
            documento = documento.rightJustified(11, u'0');
            n = 11;
        }
        wCampo(tcStr, ID2, QStringLiteral("CPF"), 0, 11, ocorrencia, documento);
        if (!CPFValido(documento))
            wAlerta(ID2, QStringLiteral("CPF"), QStringLiteral("CPF"), kConteudoInvalido);
    } else {
        // An optional missing document stays empty, while a required one becomes 14 zeros. A text
        // of more than 14 characters is cut to its first 14.
        if (PreencheZeros && (obrigatorio || n > 0)) {
            documento = n < 14 ? documento.rightJustified(14, u'0') : documento.left(14);
            n = 14;
        }
        // The minimum is 0, so wCampo reports only an excess of length; short documents are caught
        // by the checks that follow.
        wCampo(tcStr, ID1, QStringLiteral("CNPJ"), 0, 14, ocorrencia, documento);
        if (n > 0 && (!CNPJValido(documento) || !TextoNumerico(documento)))
            wAlerta(ID1, QStringLiteral("CNPJ"), QStringLiteral("CNPJ"), kConteudoInvalido);
    }
    // Padding has set n to 11 or 14 by now, so this fires for lengths left as given, such as 9 or
    // 13. Zero is excluded because a missing document is not a malformed one.
    if (n != 0 && n != 11 && n != 14)
        wAlerta(ID1 + u'-' + ID2, QStringLiteral("CNPJ-CPF"), QStringLiteral("CNPJ/CPF"), kConteudoInvalido);
}

// Brazil: the number's characters as digits of a fixed size, then its check digits; abroad an empty element.
void TGerador::wCampoDocumentoNacional(const QString& ID, const QString& TAG, const QString& documento, int cPais,
                                       bool obrigatorio, int tamanho, const QString& Descricao, bool (*valido)(const QString&)) {
    if (cPais != 1058) {
        // Both limits are 0 and the occurrence is 1, which writes the empty element without an
        // alert, whatever obrigatorio says and whatever document was given.
        wCampo(tcStr, ID, TAG, 0, 0, 1, QString());
        return;
    }
    const QString caracteres = core::caracteresCnpj(documento);
    // Minimum and maximum are the same and tcEsp does not pad, so a document of any other length
    // is alerted instead of being completed with zeros.
    wCampo(tcEsp, ID, TAG, tamanho, tamanho, obrigatorio ? 1 : 0, caracteres, Descricao);
    // An empty document is not run through the check digits; when it is required, wCampo has
    // already alerted it.
    if (!caracteres.isEmpty() && !valido(caracteres))
        wAlerta(ID, TAG, Descricao, kConteudoInvalido);
}

void TGerador::wCampoCNPJ(const QString& ID, const QString& CNPJ, int cPais, bool obrigatorio) {
    wCampoDocumentoNacional(ID, QStringLiteral("CNPJ"), CNPJ, cPais, obrigatorio, 14, QStringLiteral("CNPJ(MF)"),
                            CNPJValido);
}

void TGerador::wCampoCPF(const QString& ID, const QString& CPF, int cPais, bool obrigatorio) {
    wCampoDocumentoNacional(ID, QStringLiteral("CPF"), CPF, cPais, obrigatorio, 11, QStringLiteral("CPF"), CPFValido);
}

void TGerador::wCampoNFSe(TpcnTipoCampo Tipo, const QString& ID, const QString& TAG, int min, int max,
                          int ocorrencias, const QVariant& valor, const QString& Descricao, bool ParseTextoXML,
                          const QString& Atributo) {
    // The prefix becomes part of the tag name, so alerts, descriptions and the recorder see it as
    // well.
    wCampo(Tipo, ID, Prefixo + TAG, min, max, ocorrencias, valor, Descricao, ParseTextoXML, Atributo);
}

void TGerador::wGrupoNFSe(const QString& TAG, const QString& ID, bool Identar) {
    // The prefix goes after the slash: with the prefix "ns:", "/Rps" becomes "/ns:Rps". In front
    // of it, wGrupo would no longer recognise a closing tag.
    if (TAG.startsWith(u'/'))
        wGrupo(u'/' + Prefixo + TAG.mid(1), ID, Identar);
    else
        wGrupo(Prefixo + TAG, ID, Identar);
}

bool TGerador::SalvarArquivo(const QString& CaminhoArquivo, TpcnFormatoGravacao FormatoGravacao) const {
    // The XML declares UTF-8, so it is saved as UTF-8; the TXT layout is single-byte.
    const QByteArray conteudo = FormatoGravacao == fgXML ? (ArquivoFormatoXML + kQuebra).toUtf8()
                                                         : core::paraWindows1252(ArquivoFormatoTXT + kQuebra);
    // The target is replaced only by commit(), so a failed open or a short write leaves an earlier
    // file as it was. Missing folders are not created here, unlike in GravarTXT, and the caller
    // gets only false, without the cause.
    QSaveFile f(CaminhoArquivo);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write(conteudo) == conteudo.size() && f.commit();
}

}  // namespace nfe
