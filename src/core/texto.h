// Text routines for fixed-width printouts and files, accents and marks.
#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

namespace core {

// Lays Texto into qtde_caracteres characters after tiraacento: tipo "E" pads
// on the left, "D" on the right, "C" centres (an odd width loses one); any
// other tipo only converts. The result holds the printer bytes as
// Windows-1252 characters: write it with paraWindows1252. Padding with an
// empty caracter is refused (std::invalid_argument): it would never end.
QString texto_justifica(const QString& Texto, int qtde_caracteres, const QString& caracter, const QString& tipo);
// texto_justifica with one fill character and tipo "E" (esquerda) or "D",
// appended to `destino`: a file of many fixed-width fields builds each line in
// one text.
void anexarJustificado(QString& destino, QStringView texto, int largura, QChar caracter, bool esquerda);

// Accented letters become the Windows-1252 character whose code is the
// printers' code of the letter, or the plain letter (see codigo_pagina.cpp).
QString tiraacento(const QString& Str);

// Exactly "àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ" become "aaeouaoaeioucuAAEOUAOAEIOUCU".
QString RemoveAcentos(const QString& Str);

// Upper case letter by letter, accents kept ("josé" gives "JOSÉ"). A letter
// whose capital would change the text's length or leave Windows-1252 (ß, µ)
// stays as it is, so fixed-width columns keep their places.
QString maiusculas(const QString& texto);

// Every letter without its accent or cedilla, case kept ("São" gives "Sao").
QString semAcentos(const QString& texto);

QString Space(int Len);
QString tbReplChar(QChar Ch, int Len);

QString somenteNumero(const QString& sNum);
QString tira_ponto(const QString& Texto);   // without "." and ","
QString tira_aspa(const QString& Texto);    // without "'"
// First five digits, "-", up to three more; empty without digits.
QString FormataCEP(const QString& CEP);

}  // namespace core
