// What the product screens show and check besides the record itself: the
// entries and exits lists, the tax situation of a CST, the codes typed in the
// classification and tax fields, the stock totals, and the simplified
// screen's save with its extra barcodes and photo.
#pragma once

#include "moeda/moeda.h"
#include "produtos/produto.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace produtos {

// The description of a kind in the product screens' lists. Kind 99 reads
// differently in the exits list; kinds outside the table read empty.
QString descricaoMovimentoFicha(int movimento, bool saida);

// The kind list of the entries or exits list: "** TODAS AS ENTRADAS **" (or
// "... SAÍDAS ...") first, then one entry per kind of that direction.
QStringList opcoesMovimentos(bool saidas);
// The kind an entry of that list names (the number it starts with); nullopt
// for the first entry, which lists every kind of the direction.
std::optional<int> movimentoDaOpcao(const QString& opcao);

struct FiltroMovimentos {
    QString codproduto;
    QDate de, ate;  // both days included
    bool saidas = false;
    std::optional<int> movimento;  // nullopt: every kind of the direction
};

struct LinhaMovimento {
    int movimento = 0;
    QString descricao;
    QString fornecedor;  // supplier's name (entries)
    QString cliente;     // client's APELIDO on entries, NOME on exits
    QDateTime data;
    QString numeronota;
    double qtde = 0;
    core::Moeda unitario, total;
    QString codnota, lote;
};

struct ListaMovimentos {
    QList<LinhaMovimento> linhas;
    double totalQtde = 0;  // the "Totalizador"
};

ListaMovimentos listarMovimentos(db::Conexao& conexao, const FiltroMovimentos& filtro);

// SITUACAO_TRIBUTARIA that a CST sets when its field is left.
QString situacaoTributaria(const QString& cst);

// The code fields that are checked against their table.
enum class CampoCodigo { Grupo, Subgrupo, Fornecedor, Marca, Ncm, Csosn };
// The width a typed code is padded to with zeros.
int larguraCodigo(CampoCodigo campo);
// The message of a code that is not in its table ("Grupo não cadastrado!").
QString mensagemCodigoAusente(CampoCodigo campo);
// Whether the code is in its table; a subgroup counts only within `codgrupo`
// when that is given.
bool codigoCadastrado(db::Conexao& conexao, CampoCodigo campo, const QString& codigo, const QString& codgrupo = {});
// The NCM row's CEST, when the NCM is in the table.
std::optional<QString> cestDoNcm(db::Conexao& conexao, const QString& ncm);
// NATUREZA of a CFOP; nullopt when the CFOP is not in c000030.
std::optional<QString> naturezaCfop(db::Conexao& conexao, const QString& cfop);
// SITUACAO of a CST; nullopt when the CST is not in c000083.
std::optional<QString> descricaoCst(db::Conexao& conexao, const QString& cst);

// "Totalizar estoque": the current stock of every product that has a balance
// row, at cost and at sale price.
struct TotaisEstoque {
    core::Moeda custo, venda;
};
TotaisEstoque totalizarEstoque(db::Conexao& conexao);

// The simplified screen's TIPO entries and what each stores.
QStringList tiposSimplificados();
QString tipoGravado(int indice);          // "VENDA" for -1
int indiceTipoSimplificado(const QString& gravado);  // -1 when none matches

// One extra barcode of a "VARIOS" product.
struct CodigoBarrasExtra {
    QString codigo;  // drawn on "000055" when the row is added
    QString codbarra;
};

// The barcode is already in c000055 (on another row than `exceto`).
bool codigoBarrasExtraExiste(db::Conexao& conexao, const QString& codbarra, const QString& exceto = {});
QList<CodigoBarrasExtra> codigosBarrasExtras(db::Conexao& conexao, const QString& codproduto);

struct GravacaoSimplificada {
    bool novo = false;
    QDate hoje = QDate::currentDate();
    // The product's extra barcodes as the panel leaves them; nullopt when the
    // panel was not used, so they stay as stored.
    std::optional<QList<CodigoBarrasExtra>> extras;
    // The row as the screen read it, required for an update (core::linhaNova
    // only with `novo`): an update over a row changed or deleted since raises
    // core::RegistroAlterado.
    const core::LinhaLida* lido = core::linhaNova;
};

// The simplified screen's save: its checks in order (sale price, name,
// PIS/COFINS: ErroProduto with the message and the column), an empty barcode
// becomes the code without its leading zeros, ULTIMA_ALTERACAO today, a new
// product gets USA_SERIAL and USA_GRADE 0 and keeps the typed ESTOQUE, an
// alteration never writes ESTOQUE. The row and the extra barcodes go in one
// posting; a failure rolls back and reaches the caller. Logged by name.
void gravarProdutoSimplificado(const ConexoesProduto& c, Produto& p, const GravacaoSimplificada& o);

// The picture (PNG, or empty to remove it) written into FOTO at once, in a
// posting of its own.
void gravarFotoProduto(db::Conexao& conexao, const QString& codproduto, const QByteArray& foto);

}  // namespace produtos
