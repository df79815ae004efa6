// The item work table CL00001: the items of the sale each terminal is putting
// together. Every statement here is filtered and stamped by the terminal, and
// every change of shared stock (grid rows c000021, serials c000022) is one
// atomic statement committed with its work row in a short transaction.
#pragma once

#include "core/erro.h"
#include "moeda/moeda.h"
#include "db/conexao.h"
#include "vendas/contexto.h"

#include <QList>
#include <QString>
#include <optional>

namespace vendas {

// Row kinds.
enum TipoItem { kItemSimples = 0, kItemSerial = 1, kItemGrade = 2, kItemDevolucao = 4, kItemNegativo = 7, kItemTroca = 10 };

struct ItemVenda {
    QString ITEM;
    QString CODPRODUTO, PRODUTO, CODBARRAS, SERIAL, NUMERACAO;
    double QTDE = 0;
    core::Moeda UNITARIO, TOTAL, DESCONTO, ACRESCIMO;
    QString CODGRADE;
    int TIPO = 0;
    double ALIQUOTA = 0;
    QString CST, TERMINAL, CODSUBGRUPO, PISCOFINS;
};

// A sale refusal with the user's text; nothing was written.
class RecusaVenda : public core::Erro {
public:
    RecusaVenda(const QString& titulo, const QString& texto) : core::Erro(texto), titulo_(titulo) {}
    QString titulo() const { return titulo_; }

private:
    QString titulo_;
};

extern const char* const kSemTerminal;  // "Não foi configurado o número do terminal! Esta venda será finalizada!"

// The terminal's rows ordered by ITEM.
QList<ItemVenda> lerItens(db::Conexao& conexao, const QString& terminal);

struct TotaisVenda {
    int ritem = 0;
    double rqtde = 0;
    core::Moeda rtotal;
};
TotaisVenda totalizar(const QList<ItemVenda>& itens);
// The item's share of the total quantity in percent; nothing when either is 0.
std::optional<double> mix(double qtde, double rqtde);

// The highest item number in use + 1 (1 on an empty list).
int proximoItem(const QList<ItemVenda>& itens);

// A new sale screen at the terminal: rows left by an unfinished sale give back
// what they took, then the terminal's item rows (main connection) and plan
// rows (cl00002, auto-commit connection) are deleted. Other terminals' rows
// are never touched. An empty terminal is RecusaVenda(kSemTerminal) and
// nothing is deleted.
void limparTerminal(db::Conexao& conexao, db::Conexao& econexao2, const QString& terminal);

// Removes one item: gives back its serial or grid stock, deletes it and
// renumbers the terminal's other rows "001", "002", … ; committed at once.
// An exchange row takes back what it gave: its grid row lowered again, its
// serial sold again to the sale's client (`venda`); a serial sold elsewhere
// meanwhile is a RecusaVenda and the row stays.
void removerItem(db::Conexao& conexao, const QString& terminal, const QString& item,
                 const CabecalhoVenda* venda = nullptr);

// Cancels the sale: every row gives back what it took and the rows go, so a
// later clearing cannot give the same stock back twice; committed at once.
// Exchange rows as in removerItem: one that cannot be undone stops the whole
// cancellation and nothing changes.
void cancelarItens(db::Conexao& conexao, const QString& terminal, const CabecalhoVenda* venda = nullptr);

// The posted sale's rows leave the terminal in the posting's own transaction
// (the standing one of `conexao`), so the next sale screen has nothing to
// give back for them.
void apagarItensDaVenda(db::Conexao& conexao, const QString& terminal);

// Whether a DOUBLE column keeps the value to the ten-thousandth (below 900
// billion, 2^53 ten-thousandths); a quantity of 1e300 would make a balance of
// -1e300.
bool cabeNaColuna(double v);
bool cabeNaColuna(core::Moeda v);

// A code of a registration table that no longer exists, as the postings name
// it: "Cliente 000077 não encontrado!". `tabela` and `nome` are fixed texts.
void exigirCodigo(db::Conexao& conexao, const char* tabela, const QString& codigo, const char* nome);

// The items' checks before a posting draws or writes anything: a quantity or
// amount a column cannot keep, a product code that does not exist; a
// RecusaVenda naming the item or the code.
void conferirItensDaPostagem(db::Conexao& conexao, const QList<ItemVenda>& itens);

// The double click's price change: refused when the settings forbid changing
// the unit price or when the text is no value; TOTAL = QTDE × UNITARIO −
// DESCONTO; committed at once.
void alterarUnitario(db::Conexao& conexao, const QString& terminal, const QString& item, const QString& digitado,
                     bool alteraUnitario);

// What the item entry writes.
struct NovoItem {
    ItemVenda item;  // ITEM, TIPO and TERMINAL are set by inserirItem
    enum class Tipo { Simples, Serial, Grade } tipo = Tipo::Simples;
    QString codigoEscolhido;  // c000022.CODIGO or c000021.CODIGO
    // Grid stock may go to 0 or below: selling without stock is allowed, a
    // supervisor released it, or a quote is being imported.
    bool semEstoqueLiberado = false;
    // Goods taken back in an exchange (QTDE negative): TIPO 10, the sold
    // serial back in stock with its sale data cleared, the grid row raised.
    bool troca = false;
};

// Writes the item with its serial mark or grid-stock change in one short
// transaction, committed at once; a grid row without stock (unless released),
// a serial no longer in stock (or, for an exchange, no longer sold) is a
// RecusaVenda and nothing is written.
// Returns the row as written.
ItemVenda inserirItem(db::Conexao& conexao, const QString& terminal, NovoItem novo, const ContextoVenda& contexto);
// Several items numbered from vproximo_item on, all or none, in one short
// transaction: the first refusal leaves nothing written.
QList<ItemVenda> inserirItens(db::Conexao& conexao, const QString& terminal, QList<NovoItem> novos,
                              const ContextoVenda& contexto);

// The stock check's threshold, exact: at least 0.01.
bool estoqueSuficiente(double restoque);

}  // namespace vendas
