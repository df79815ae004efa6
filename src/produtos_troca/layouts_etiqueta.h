// The 22 label layouts: their captions in list order, the label rows built
// from the queue, and the raw streams of the thermal (PPLA) and dot-matrix
// (ESC/P) layouts, built whole in memory.
#pragma once

#include "produtos_troca/etiquetas.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace produtos_troca {

// The layout list's captions, in its order.
const QStringList& legendasLayouts();
// The number a caption starts with ("17-Bobina ..." is 17); -1 for a bad position.
int numeroLayout(int posicao);
int posicaoLayout(int numero);

// A CL00007 row: one physical label.
struct Rotulo {
    QString CODIGO, CODBARRA, PRODUTO, UNIDADE, LOCALIZACAO, COMPLEMENTO, APLICACAO, FORNECEDOR, MARCA;
    core::Moeda PRECO, PRECOCUSTO;
    QDate ULTIMA_COMPRA;
    QString RESTRITO;

    bool operator==(const Rotulo&) const = default;
};

// What the layouts print besides the queue.
struct DadosEtiqueta {
    QString fantasia;           // the company's trade name, as kept
    QString homepage;
    QString tabelaCusto = QStringLiteral("ABCDEFGHIJ");
    double taxa07 = 0;          // layout 7: the rate edit's percentage / 100
    int etiqueta07 = 0, etiqueta07_1 = 0, etiqueta07_2 = 0;
};

// QTDE rows per queue row (none below 1) with the columns the layout fills.
QList<Rotulo> expandirRotulos(int layout, const QList<LinhaEtiqueta>& fila,
                              const QHash<QString, DerivadosProduto>& derivados, const DadosEtiqueta& dados);
// Replaces CL00007 with the rows and commits the report connection.
void gravarRotulos(db::Conexao& ConexaoLocal, const QList<Rotulo>& rotulos);

// True for the layouts written here as a raw stream to the sale printer port.
bool ehLayoutBruto(int layout);

// The whole stream of a raw layout, built before anything is sent.
QByteArray streamEtiquetas(int layout, const QList<LinhaEtiqueta>& fila,
                           const QHash<QString, DerivadosProduto>& derivados, const QList<Rotulo>& rotulos,
                           const DadosEtiqueta& dados);

// Instalment and interest texts of the clothing labels, empty where the
// figures would divide by zero or the count is no number.
QString textoParcelas(core::Moeda preco, const QString& complemento, bool inteiro);
QString textoJurosMensais(core::Moeda preco, double taxa, const QString& complemento);

}  // namespace produtos_troca
