// A read-only table model over a query's rows, for grids.
#pragma once

#include "db/conexao.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

namespace db {

class ModeloTabela : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloTabela(QObject* pai = nullptr) : QAbstractTableModel(pai) {}

    // Reads every row of the query; the query stays the caller's.
    void carregar(Consulta& consulta);
    void limpar();

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;

    const QStringList& nomesColunas() const { return colunas_; }
    QVariant valor(int linha, const QString& coluna) const;

private:
    QStringList colunas_;
    std::vector<std::vector<QVariant>> linhas_;
};

}  // namespace db
