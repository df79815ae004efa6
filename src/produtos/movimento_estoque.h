// Stock movements (c000032): the kinds with their names and direction, the
// signing rule, the one writer every posting uses, and the manual movement.
#pragma once

#include "moeda/moeda.h"
#include "db/conexao.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <map>
#include <optional>
#include <vector>

namespace produtos {

enum class Direcao { Entrada, Saida, Nenhuma };

// Direction of a kind of the table (0 to 20 and 99); nullopt for any other.
// Kind 3 (a return to the supplier) is an exit here and in every list.
std::optional<Direcao> direcaoMovimento(int movimento);

// The name shown in every list of movements; empty for a kind outside the table.
QString nomeMovimento(int movimento);

// The kinds a product's entries and exits lists show, in kind order.
QList<int> movimentosEntrada();
QList<int> movimentosSaida();

// MOVIMENTO_ESTOQUE of a row: the quantity for entries, its negative for
// exits, 0 for kind 99; any other kind keeps what the writer set.
double movimentoEstoque(int movimento, double qtde, double preenchido = 0);

// The columns of a c000032 row beyond the named ones, in the order first set:
// a short list rather than a map, for the many rows of one sale.
class ColunasOutras {
public:
    QVariant& operator[](const QString& coluna);
    // The value of a column the row names; null when it names none.
    QVariant valor(const QString& coluna) const;
    void reserve(size_t n) { itens_.reserve(n); }
    size_t size() const { return itens_.size(); }
    bool empty() const { return itens_.empty(); }
    const std::pair<QString, QVariant>& operator()(size_t i) const { return itens_[i]; }
    auto begin() const { return itens_.cbegin(); }
    auto end() const { return itens_.cend(); }

private:
    std::vector<std::pair<QString, QVariant>> itens_;
};

// One row of c000032 as a posting fills it. Columns not named here go in
// `outros` by their column name.
struct Movimento {
    QString codigo;  // empty: drawn on "000032"
    QString codnota;
    QString codproduto;
    core::Moeda unitario;
    core::Moeda total;
    QDateTime data;
    QString numeronota;
    QString codcliente;
    // Empty: a row of no kind (MOVIMENTO null), signed as kind 0, so it adds.
    std::optional<int> movimento = 0;
    QString codvendedor;
    QString codgrade;
    QString serial;
    QString unidade;
    double qtde = 0;
    double movimentoEstoque = 0;  // kept only for kinds outside the table
    // A posting that signs the quantity itself (the sale closing writes -QTDE
    // whatever the kind) sets it here; the signing rule is then not applied.
    std::optional<double> movimentoEstoqueExplicito;
    QString cst;
    double aliquota = 0;
    QString cupomNumero, cupomModelo, cupomItem, ecfSerie, ecfCaixa;
    QString loteFabricacao;
    ColunasOutras outros;
};

// Inserts the row in the connection's standing transaction (the caller's
// posting commits it), with MOVIMENTO_ESTOQUE by the signing rule; a row
// without a code draws one on econexao2. Returns the row's code.
QString gravarMovimento(db::Conexao& conexao, db::Conexao& econexao2, Movimento m);
// The same for the many rows of one posting: rows without a code draw theirs
// as one block, and rows with the same columns go through one prepared statement.
void gravarMovimentos(db::Conexao& conexao, db::Conexao& econexao2, const std::vector<Movimento>& linhas);

// Rewrites the rows that already exist, each found by its CODIGO, in the
// caller's transaction: CODNOTA, CODPRODUTO, UNITARIO, TOTAL, DATA, NUMERONOTA,
// CODCLIENTE, MOVIMENTO, CODVENDEDOR, UNIDADE, QTDE, MOVIMENTO_ESTOQUE (by the
// signing rule), ALIQUOTA, CUPOM_MODELO and the columns of `outros`; SERIAL,
// CODGRADE, CST, CUPOM_NUMERO, CUPOM_ITEM, the printer's columns and the batch
// stay as they are. The stock balance follows the change (the database does it).
// Returns the rows whose code names no movement, for the caller to insert.
std::vector<Movimento> atualizarMovimentos(db::Conexao& conexao, const std::vector<Movimento>& linhas);

// The manual movement screen's posting.
struct MovimentoManual {
    QString codproduto;
    QString unidade;
    double qtde = 0;
    core::Moeda unitario;
    core::Moeda total;
    QDate data;
    bool saida = false;  // "SAÍDA": quantity, total and signed quantity change sign
};

// Refuses a zero or non-finite quantity with core::Erro "Favor informar uma
// quantidade válida!" before anything is drawn or written. The row is one
// posting (core::postar): written under the lock-conflict retry and committed;
// on any failure, the commit's included, nothing of it stays in the main
// transaction and the error reaches the caller.
QString gravarMovimentoManual(db::Conexao& conexao, db::Conexao& econexao2, const MovimentoManual& m);

}  // namespace produtos
