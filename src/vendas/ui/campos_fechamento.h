// The reading and showing of the amount fields both sale closing screens
// share (the sale's and the pre-sale's) over ValoresVenda; the fields' layout
// and reading, which the invoice payment shares too, are financeiro's.
#pragma once

#include "core/numeros.h"
#include "financeiro/ui/campos_fechamento.h"
#include "moeda/moeda.h"
#include "vendas/fechamento_venda.h"

#include <QLineEdit>
#include <utility>

namespace vendas::apoio {

using namespace financeiro::fechamento;

// Every amount field of a closing screen into `v`, then the total; all fields
// are read even past a bad one, so each bad text is told.
template <class Tela>
bool lerValores(Tela& t, ValoresVenda& v, const QString& mascara) {
    bool ok = true;
    const std::pair<QLineEdit*, core::Moeda*> campos[] = {
        {t.rdesconto2, &v.rdesconto2}, {t.racrescimo2, &v.racrescimo2}, {t.rdinheiro, &v.rdinheiro},
        {t.rchequeav, &v.rchequeav},   {t.rchequeap, &v.rchequeap},     {t.rcartaocred, &v.rcartaocred},
        {t.rcartaodeb, &v.rcartaodeb}, {t.rcrediario, &v.rcrediario},   {t.rconvenio, &v.rconvenio},
        {t.rfinanceira, &v.rfinanceira},
    };
    for (const auto& [campo, destino] : campos)
        ok = lerMoeda(campo, *destino, mascara) && ok;
    v.rtotal = v.rsubtotal - v.rdesconto2 + v.racrescimo2;
    return ok;
}

// The amounts of `v` into the fields; `mostra` says which fields take them.
template <class Tela, class Mostra>
void mostrarValores(Tela& t, const ValoresVenda& v, const QString& mascara, Mostra mostra) {
    const std::pair<QLineEdit*, core::Moeda> campos[] = {
        {t.rsubtotal, v.rsubtotal},     {t.rdesconto2, v.rdesconto2},   {t.racrescimo2, v.racrescimo2},
        {t.rtotal, v.rtotal},           {t.rdinheiro, v.rdinheiro},     {t.rchequeav, v.rchequeav},
        {t.rchequeap, v.rchequeap},     {t.rcartaocred, v.rcartaocred}, {t.rcartaodeb, v.rcartaodeb},
        {t.rcrediario, v.rcrediario},   {t.rconvenio, v.rconvenio},     {t.rfinanceira, v.rfinanceira},
    };
    for (const auto& [campo, valor] : campos)
        if (mostra(campo))
            campo->setText(core::textoMascara(valor, mascara));
}

template <class Tela>
void somar(Tela& t, const ValoresVenda& v, const QString& mascara) {
    t.rsoma->setText(core::textoMascara(v.soma(), mascara));
    t.rdiferenca->setText(core::textoMascara(v.rtotal - v.soma(), mascara));
}

}  // namespace vendas::apoio
