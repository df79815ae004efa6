// Writers of small tables in the earlier systems' file formats, for the
// readers' and the data transfer's fixtures.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace teste {

struct CampoTeste {
    const char* nome;
    char tipo;  // dBASE: C, N, D, L; Paradox: A (alpha), N (number), I (long), D (date)
    int tamanho, decimais;
};

// A dBASE III table; values as they are stored (numbers right-aligned by the writer).
void escreverDbf(const QString& arquivo, const QList<CampoTeste>& campos, const QList<QList<QByteArray>>& linhas,
                 const QList<bool>& excluidas = {});

// A Paradox table without index written through pxlib; a null value leaves the field empty.
void escreverParadox(const QString& arquivo, const QList<CampoTeste>& campos, const QList<QList<QVariant>>& linhas);

}  // namespace teste
