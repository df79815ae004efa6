// The product label queue CL00005 and the label rows CL00007 of the report
// database, and the ways products enter the queue.
#pragma once

#include "db/conexao.h"
#include "moeda/moeda.h"
#include "produtos/grade.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace produtos_troca {

// A CL00005 row. `unidade` is shown in the grid only and never stored.
struct LinhaEtiqueta {
    QString CODPRODUTO;
    std::optional<int> QTDE;
    QString PRODUTO;
    core::Moeda VALOR;
    QString CODBARRA, TAMANHO, TEXTO, GRADE;
    std::array<core::Moeda, 5> PRECOVENDA;  // PRECOVENDA1 .. PRECOVENDA5
    QString unidade;

    bool operator==(const LinhaEtiqueta&) const = default;
};

// What a label shows of its product besides the queue row (looked up by code).
struct DerivadosProduto {
    QDate ultima_compra;  // null: never bought
    QString localizacao, fornecedor, marca, complemento, auto_aplicacao;
    core::Moeda precocusto;
};

// Creates CL00005 and CL00007 in a report database made before they existed.
void garantirTabelasEtiquetas(db::Conexao& ConexaoLocal);

// The queue in the order the table returns it.
QList<LinhaEtiqueta> lerFila(db::Conexao& ConexaoLocal);
// Replaces the whole queue with `fila` and commits the report connection.
void gravarFila(db::Conexao& ConexaoLocal, const QList<LinhaEtiqueta>& fila);

QHash<QString, DerivadosProduto> lerDerivados(db::Conexao& conexao, const QList<LinhaEtiqueta>& fila);

// The product fields an entry copies into its queue row.
struct ProdutoEtiqueta {
    QString codigo, produto, codbarra, unidade;
    core::Moeda precovenda;
    std::array<core::Moeda, 5> precos;
    bool usaGrade = false;
};

// Code cell left with `digitado`: a product whose barcode equals the text
// (case ignored) wins; else the code padded to six and, unless "000000", the
// product of that code. Fills the row from the product found, else sets only
// the padded code; TEXTO becomes "3" in every case. Returns the product found,
// for the size step.
std::optional<ProdutoEtiqueta> entradaPorCodigo(db::Conexao& conexao, const QString& digitado, LinhaEtiqueta& linha);

// Name cell left with `digitado`: the first product in name order whose name
// starts with the text (case counts). TEXTO becomes "3" only for a price above 0.
std::optional<ProdutoEtiqueta> entradaPorNome(db::Conexao& conexao, const QString& digitado, LinhaEtiqueta& linha);

// The product's sizes when it is kept in a grid (none otherwise).
QList<produtos::LinhaGrade> gradeDoProduto(db::Conexao& conexao, const ProdutoEtiqueta& produto);
// The size picked: name + " " + size, TAMANHO, the entry's barcode and price.
void aplicarTamanho(LinhaEtiqueta& linha, const produtos::LinhaGrade& tamanho);

// "Remarcados": new sale price above 0 re-priced within the dates; "Promoção":
// promotion starting on or after `inicio` and ending on or before `fim`. Both
// label the regular sale price.
QList<LinhaEtiqueta> produtosRemarcados(db::Conexao& conexao, const QDate& inicio, const QDate& fim);
QList<LinhaEtiqueta> produtosPromocao(db::Conexao& conexao, const QDate& inicio, const QDate& fim);

// A purchase invoice offered by the invoice picker.
struct NotaEntradaEtiqueta {
    QString numero, modelo, especie, cfop, fornecedor;
    QDate data_emissao, data_lancamento;
    core::Moeda total_produtos, total_nota;
};
// Invoices entered between the dates, by entry date; a number other than
// empty or "000000" keeps only that number (padded to six).
QList<NotaEntradaEtiqueta> notasEntrada(db::Conexao& conexao, const QDate& inicio, const QDate& fim,
                                        const QString& numero);

// One queue row per item of the invoice whose product and supplier exist, the
// quantity rounded half to even; 1 label per row in a supermarket
// (ramoAtividade 2) with vimp_qnt 2.
QList<LinhaEtiqueta> itensNotaEntrada(db::Conexao& conexao, const QString& numero, int ramoAtividade, int vimp_qnt);

// The cost price as "########0.00" with each digit replaced through the
// ten-letter table (12.5 with "ABCDEFGHIJ" gives "BC,FA").
QString codigoRestrito(core::Moeda precocusto, const QString& tabela);
QString tabelaCodigoCusto(db::Conexao& conexao);  // the setting, "ABCDEFGHIJ" when unset or unusable

}  // namespace produtos_troca
