// The two routines every code table gets: value to code and code to value.
#pragma once

#include "nfe/conversao.h"

#define NFE_CONVERSAO(Nome, Tipo, pares)                                                          \
    QString Nome##ToStr(Tipo v) { return EnumeradoParaCodigo(v, pares); }                         \
    Tipo StrTo##Nome(bool& ok, const QString& s) { return CodigoParaEnumerado(ok, s, pares); }
