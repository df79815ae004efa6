// The IBGE municipality table shipped inside the program.
#pragma once

#include <QList>
#include <QString>

namespace nfe {

struct Municipio {
    int codigo = 0;
    QString nome;
    QString uf;
};

// Every municipality, in the order of the IBGE list.
const QList<Municipio>& TabelaMunicipios();
// Null for a code not in the table.
const Municipio* MunicipioDoCodigo(int codigo);
// The name compared without accents or letter case; 0 when the state has no such municipality.
int CodigoDoMunicipio(const QString& nome, const QString& uf);

}  // namespace nfe
