#include "db/modelo_tabela.h"

namespace db {

void ModeloTabela::carregar(Consulta& consulta) {
    beginResetModel();
    colunas_.clear();
    linhas_.clear();
    try {
        while (consulta.proxima()) {
            if (colunas_.isEmpty())
                for (int i = 0; i < consulta.colunas(); ++i)
                    colunas_ << consulta.nomeColuna(i);
            std::vector<QVariant> linha;
            linha.reserve(static_cast<size_t>(consulta.colunas()));
            for (int i = 0; i < consulta.colunas(); ++i)
                linha.push_back(consulta.valor(i));
            linhas_.push_back(std::move(linha));
        }
        if (colunas_.isEmpty())
            for (int i = 0; i < consulta.colunas(); ++i)
                colunas_ << consulta.nomeColuna(i);
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

void ModeloTabela::limpar() {
    beginResetModel();
    colunas_.clear();
    linhas_.clear();
    endResetModel();
}

int ModeloTabela::rowCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : static_cast<int>(linhas_.size());
}

int ModeloTabela::columnCount(const QModelIndex& pai) const { return pai.isValid() ? 0 : colunas_.size(); }

QVariant ModeloTabela::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid() || (papel != Qt::DisplayRole && papel != Qt::EditRole))
        return {};
    return linhas_[static_cast<size_t>(indice.row())][static_cast<size_t>(indice.column())];
}

QVariant ModeloTabela::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (papel != Qt::DisplayRole)
        return {};
    if (orientacao == Qt::Horizontal)
        return secao < colunas_.size() ? QVariant(colunas_[secao]) : QVariant();
    return secao + 1;
}

QVariant ModeloTabela::valor(int linha, const QString& coluna) const {
    const int c = colunas_.indexOf(coluna, 0);
    if (c < 0 || linha < 0 || linha >= rowCount())
        return {};
    return linhas_[static_cast<size_t>(linha)][static_cast<size_t>(c)];
}

}  // namespace db
