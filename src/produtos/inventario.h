// The inventory of a month and year (table `inventario`): listing, the rows a
// user adds, changes, zeroes, truncates and deletes, the book's data file
// bd/eDI.inf and the inventory book. Each write is one posting of its own.
#pragma once

#include "core/erro.h"
#include "core/inicializacao.h"
#include "moeda/moeda.h"
#include "db/conexao.h"
#include "platform/relatorio.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace produtos {

struct ItemInventario {
    QDate data, posterior;
    int ano = 0, mes = 0;
    QString tipo, codproduto, produto, unidade, cst;
    double aliquota = 0, estoque = 0;
    core::Moeda custo, venda, total;
};

// A row's TOTAL: the quantity times the unit cost, in money (1,5 × 0,15 is
// 0,225, never the binary 0,22499… that the list once showed as 0,22).
core::Moeda totalItemInventario(double estoque, core::Moeda custo);

// The period the inclusion sheet adds to ("Movimento:", "Data:", "Posterior:").
struct PeriodoInventario {
    int ano = 0, mes = 0;
    QDate data, posterior;  // posterior may be null
};

// A refusal with the user's text and its title.
struct ErroInventario : core::Erro {
    ErroInventario(const QString& texto, const QString& titulo) : core::Erro(texto), titulo(titulo) {}
    QString titulo;
};

// Rows of one month and year, ordered by product name.
std::vector<ItemInventario> listarInventario(db::Conexao& conexao, int ano, int mes);
// The footer: number of rows and the sum of TOTAL in fixed point.
struct TotaisInventario {
    int quantidade = 0;
    core::Moeda total;
};
TotaisInventario totalizarInventario(const std::vector<ItemInventario>& itens);


// A product as the inclusion sheet shows it, with its balance row.
struct ProdutoInventario {
    QString codigo, produto, tipo, unidade, cst;
    double aliquota = 0, estoque = 0;
    core::Moeda custo, venda;
};
// "7" → "000007"; an empty field gives "000000".
QString codigoInventario(const QString& digitado);
// By code, then by barcode; a product without a balance row is not found.
std::optional<ProdutoInventario> produtoParaInventario(db::Conexao& conexao, const QString& texto);
// The product code whose CODBARRA equals the text.
std::optional<QString> codigoPorBarras(db::Conexao& conexao, const QString& barras);

// "F2 | Gravar" of the inclusion sheet; refusals: "Favor informar o produto!",
// "Produto não encontrado!", "Este produto já está lançado para este período! Favor verificar!".
ItemInventario incluirNoInventario(db::Conexao& conexao, const PeriodoInventario& periodo, const QString& codigo,
                                   double estoque, core::Moeda custo);
// One row of the period; false when it no longer exists.
bool excluirDoInventario(db::Conexao& conexao, int ano, int mes, const QString& codproduto);
// A row changed in the list: ESTOQUE and CUSTO as typed, TOTAL recomputed.
void alterarItemInventario(db::Conexao& conexao, const ItemInventario& item);
void zerarInventario(db::Conexao& conexao, int ano, int mes);
void excluirInventario(db::Conexao& conexao, int ano, int mes);
// Every row: CUSTO truncated to two decimals, TOTAL recomputed. Returns the rows.
int truncarInventario(db::Conexao& conexao, int ano, int mes);

// The book's data kept in bd/eDI.inf beside the program.
struct DadosLivro {
    QString numero, contador, crc, registroJunta, dataRegistro, junta, dataInventario;
};
QString caminhoDadosLivro();
// Fields of the lines "1".."7"; other lines ignored; an absent file gives empty fields.
DadosLivro lerDadosLivro(const QString& arquivo);
// Rewrites the whole file, keys 1 to 7 in order, written whole or not at all.
void gravarDadosLivro(const QString& arquivo, const DadosLivro& dados);
// "Número:" left: zero-padded to 6 digits.
QString numeroLivro(const QString& digitado);
// LINHA9: the city text and the inventory date written out ("Cidade/UF, segunda-feira, 31 de dezembro de 2025").
QString localDataLivro(const QString& cidade, const QDate& data);

// The book of a month and year: the rows ordered by TIPO, CST, ALIQUOTA,
// PRODUTO ("fsinventario", with `nome_aliquota` and the printed rate), the
// sums by classification, CST and rate ("fsresumo") and by classification
// ("fsresumo_tipo"). Sums in fixed point.
std::vector<platform::Dataset> dadosLivroInventario(db::Conexao& conexao, int ano, int mes);
// The book layout the program carries; rel/f000126 replaces it when present.
QByteArray layoutLivroInventario();
// Writes the L000003 row from the book data and lays out rel/f000126 over the
// rows, the sums, the emitting company and that row.
platform::Documento montarLivroInventario(db::Conexao& Conexao, db::Conexao& ConexaoLocal, int ano, int mes,
                                         const DadosLivro& dados, const QString& cidade);

}  // namespace produtos
