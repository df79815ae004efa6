// A read-only table model over a query's rows, for grids.
#pragma once

#include "db/conexao.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <memory>
#include <vector>

namespace db {

class ModeloTabela : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloTabela(QObject* pai = nullptr);
    ~ModeloTabela() override;

    // Reads every row of the query; the query stays the caller's.
    void carregar(Consulta& consulta);
    // Reads the first `bloco` rows now and the others as a view scrolls to
    // them (fetchMore); the model keeps the cursor open until the last row.
    // A failure after the first block ends the list where it stands.
    void carregarAosPoucos(std::unique_ptr<Consulta> consulta, int bloco = 100);
    void limpar();

    bool canFetchMore(const QModelIndex& pai = {}) const override;
    void fetchMore(const QModelIndex& pai = {}) override;

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;

    const QStringList& nomesColunas() const { return colunas_; }
    QVariant valor(int linha, const QString& coluna) const;

private:
    // Up to `n` rows of the query; `fim` after the last one.
    static std::vector<std::vector<QVariant>> lerBloco(Consulta& q, int n, bool& fim);

    QStringList colunas_;
    std::vector<std::vector<QVariant>> linhas_;
    std::unique_ptr<Consulta> cursor_;
    int bloco_ = 100;
};

}  // namespace db
