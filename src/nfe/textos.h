// Text rules of the fiscal documents: XML field texts, entity decoding, fixed-width numbers and small text tests.
#pragma once

#include "nfe/valores.h"

#include <QString>

namespace nfe {

// Removes characters up to the blank (controls included) at both ends.
QString Aparar(const QString& texto);

// The accent rule of the field texts: through Windows-1252, accented letters to their base letter,
// every other byte outside 8, 10, 13 and 32-126 to a blank.
QString RetirarAcentos(const QString& texto);

// "&", "<", ">", the double quote and the apostrophe as "&amp;", "&lt;", "&gt;", "&quot;", "&#39;"; the controls XML
// cannot carry (all below the blank but tab, line feed and carriage return) become blanks.
QString EscaparXML(const QString& texto);

QString TratarTextoXML(bool retirarEspacos, const QString& texto, bool retirarAcentos = true,
                       bool substituirQuebrasLinha = true, const QString& quebraLinha = QStringLiteral(";"));
QString DecodificarTextoXML(const QString& texto);

// YYYY-MM-DDThh:mm:ss, without fraction or zone.
QString DataHoraISO(const DataHora& momento);
// Exactly `largura` characters: a longer number keeps its last digits.
QString NumeroComZeros(qint64 numero, int largura);
QString AjustarNro(bool ajustar, const QString& nro);

template <class T>
T EscolherValor(bool primeiro, const T& a, const T& b) {
    return primeiro ? a : b;
}

bool TextoNumerico(const QString& texto);
// `lista` holds items each closed by "|", the first also opened by one: "|item1|item2|".
bool TagIniciaComItem(const QString& tag, const QString& lista);
// 1-based position of `procurado` in `texto` at or after `inicio`, or 0.
int PosDesde(const QString& procurado, const QString& texto, int inicio);

}  // namespace nfe
