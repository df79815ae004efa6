/*
 * Holds a query's rows in memory for Qt grids, filled whole by carregar or block by block by
 * carregarAosPoucos. In the second way the model owns the query in cursor_, and a non-null cursor_
 * is the one sign that rows may remain: canFetchMore reports it and fetchMore drains it through
 * lerBloco. Column names and rows are changed between the begin and end calls Qt requires, so
 * attached views stay in step.
 */
#include "db/modelo_tabela.h"

namespace db {

ModeloTabela::ModeloTabela(QObject* pai) : QAbstractTableModel(pai) {}

ModeloTabela::~ModeloTabela() = default;

void ModeloTabela::carregar(Consulta& consulta) {
    beginResetModel();
    // A cursor left by carregarAosPoucos goes first, or a later fetchMore would append the old
    // query's rows to this list.
    cursor_.reset();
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
        // A result without rows never entered the loop, yet the grid still needs its headings.
        if (colunas_.isEmpty())
            for (int i = 0; i < consulta.colunas(); ++i)
                colunas_ << consulta.nomeColuna(i);
    } catch (...) {
        // The reset is closed on failure too, or the views would wait for its end; the rows read
        // so far stay.
        endResetModel();
        throw;
    }
    endResetModel();
}

std::vector<std::vector<QVariant>> ModeloTabela::lerBloco(Consulta& q, int n, bool& fim) {
    std::vector<std::vector<QVariant>> r;
    fim = false;
    // With n = 100 and exactly 100 rows left, this returns them with fim false; the next call
    // returns nothing with fim true.
    while (static_cast<int>(r.size()) < n) {
        if (!q.proxima()) {
            fim = true;
            break;
        }
        std::vector<QVariant> linha;
        linha.reserve(static_cast<size_t>(q.colunas()));
        for (int i = 0; i < q.colunas(); ++i)
            linha.push_back(q.valor(i));
        r.push_back(std::move(linha));
    }
    return r;
}

void ModeloTabela::carregarAosPoucos(std::unique_ptr<Consulta> consulta, int bloco) {
    beginResetModel();
    colunas_.clear();
    linhas_.clear();
    cursor_.reset();
    // A block of zero would read nothing without reaching the end, so the cursor would never
    // drain.
    bloco_ = bloco > 0 ? bloco : 1;
    try {
        bool fim = false;
        linhas_ = lerBloco(*consulta, bloco_, fim);
        for (int i = 0; i < consulta->colunas(); ++i)
            colunas_ << consulta->nomeColuna(i);
        if (!fim)
            cursor_ = std::move(consulta);
    } catch (...) {
        linhas_.clear();
        endResetModel();
        throw;
    }
    endResetModel();
}

bool ModeloTabela::canFetchMore(const QModelIndex& pai) const { return !pai.isValid() && cursor_ != nullptr; }

void ModeloTabela::fetchMore(const QModelIndex& pai) {
    if (pai.isValid() || !cursor_)
        return;
    std::vector<std::vector<QVariant>> novas;
    bool fim = true;
    try {
        novas = lerBloco(*cursor_, bloco_, fim);
    } catch (const Erro&) {
        // novas is still empty here, so rows already read in the failing block are dropped with
        // it.
        fim = true;
    }
    if (fim)
        cursor_.reset();
    // Qt's insert range cannot be empty: its last row would come before its first.
    if (novas.empty())
        return;
    const int inicio = rowCount();
    // Announced before linhas_ grows: 100 rows held and 40 new ones give the range 100 to 139.
    beginInsertRows({}, inicio, inicio + static_cast<int>(novas.size()) - 1);
    for (auto& l : novas)
        linhas_.push_back(std::move(l));
    endInsertRows();
}

void ModeloTabela::limpar() {
    beginResetModel();
    cursor_.reset();
    colunas_.clear();
    linhas_.clear();
    endResetModel();
}

int ModeloTabela::rowCount(const QModelIndex& pai) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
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
    // Exact, case-sensitive match; rows not fetched yet count as out of range and give an empty
    // value.
    const int c = colunas_.indexOf(coluna, 0);
    if (c < 0 || linha < 0 || linha >= rowCount())
        return {};
    return linhas_[static_cast<size_t>(linha)][static_cast<size_t>(c)];
}

}  // namespace db
