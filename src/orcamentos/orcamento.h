// A quote held in memory while it is edited: its header, items and instalment
// plan, the totals, the save's checks and the one posting that writes it; the
// alter and delete rules; the plan built from a payment condition and its edit;
// the item line made from a found product. The quote screen holds one of these;
// tests drive it with no window.
#pragma once

#include "core/erro.h"
#include "db/conexao.h"
#include "financeiro/plano.h"
#include "moeda/moeda.h"
#include "produtos/produto_venda.h"
#include "vendas/inicio.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace orcamentos {

using core::Moeda;

// A check that stops an operation: the text and title the user sees; `erro`
// chooses the error icon over the warning one.
class Recusa : public core::Erro {
public:
    Recusa(const QString& texto, const QString& titulo, bool erro = false)
        : core::Erro(texto), titulo_(titulo), erro_(erro) {}
    QString titulo() const { return titulo_; }
    bool erro() const { return erro_; }

private:
    QString titulo_;
    bool erro_;
};

struct CabecalhoOrcamento {
    QString CODIGO;
    QDateTime DATA;
    QString CODCLIENTE, CODVENDEDOR;
    Moeda SUBTOTAL, DESCONTO, ACRESCIMO, TOTAL;
    std::array<QString, 4> OBS;
    QString CODNF, CODVENDA;
    int GERA_NF = 0;
    QString CONDPAGTOCLIENTE;
};

// Item kinds of c000057.
enum TipoItem { kItemVenda = 0, kItemSerial = 1, kItemGrade = 2, kItemForaDeVenda = 4, kItemDevolvido = 7 };

struct ItemOrcamento {
    QString ITEM;  // "001", …: renumbered by position
    QString CODPRODUTO, CODBARRA, PRODUTO, UNIDADE, NUMERACAO;
    double QTDE = 0;
    Moeda UNITARIO, DESCONTO, ACRESCIMO, TOTAL;
    QString CST;
    double ALIQUOTA = 0;
    QString SERIAL, CODGRADE;
    int TIPO = kItemVenda;
    QString TERMINAL, CODSUBGRUPO, PISCOFINS;
    QString LOTE;  // the manufacturing batch the item leaves from, kept through a save
};

struct Parcela {
    int PRESTACAO = 0;  // from 1
    Moeda VALOR;
    QString DOCUMENTO, TIPO;
    QDateTime VENCIMENTO;
};
// A row of instalments with these columns (the quote's plan, the point of sale's).
Parcela parcelaLida(const db::Consulta& q);

class Orcamento {
public:
    CabecalhoOrcamento cabecalho;
    QList<ItemOrcamento> itens;
    std::vector<Parcela> plano;
    bool novo = true;

    // "F2 | Incluir": the code drawn for "000056" on the auto-commit connection
    // (spent even if the quote is never saved), today's date, GERA_NF 0.
    static Orcamento incluir(db::Conexao& econexao2, const QDateTime& agora);
    // A stored quote with its items and plan; nullopt when there is none.
    // Without items, a caller reads them its own way (itemLido for each row).
    static std::optional<Orcamento> abrir(db::Conexao& conexao, const QString& codigo, bool comItens = true);

    // SUBTOTAL = the items' totals, TOTAL = SUBTOTAL + ACRESCIMO − DESCONTO.
    void totalizar();
    // The percentage boxes: the money of that percentage of the subtotal.
    void descontoPercentual(double percentual);
    void acrescimoPercentual(double percentual);

    // An item confirmed in the item entry, numbered after the last; totals follow.
    void adicionarItem(ItemOrcamento item);
    // The later items move up one number; totals follow.
    void removerItem(int indice);
    // A grid edit of an item's quantity, price, discount or surcharge: TOTAL =
    // QTDE × UNITARIO − DESCONTO + ACRESCIMO; totals follow.
    void alterarItem(int indice, double qtde, Moeda unitario, Moeda desconto, Moeda acrescimo);

    // The save's checks on the plan, in their order; Recusa on the first that fails.
    void conferir() const;
    // conferir, the totals from the items, then header, items and plan in one
    // posting (the stored items and plan replaced). A database failure rolls
    // back and leaves this quote as it was, still to be saved.
    void gravar(db::Conexao& conexao);

private:
    void numerar();
};

// A c000057 row of a query that selects its columns by name.
ItemOrcamento itemLido(const db::Consulta& q);

// The stored quotes' codes in code order: the list the quote screen walks.
QStringList codigosDosOrcamentos(db::Conexao& conexao);
// The product's PRECOCUSTO (a double click on an item shows it); zero for none.
Moeda custoDoProduto(db::Conexao& conexao, const QString& codproduto);

// "F3 | Alterar" and "Excluir" on a quote sold or invoiced: Recusa with the two-line message.
void conferirAlteracao(const CabecalhoOrcamento& c);
void conferirExclusao(const CabecalhoOrcamento& c);

// The supervisor's release for an operation at a level.
using Autenticar = std::function<bool(const QString& operacao, int nivel)>;
// "Excluir": the state checks, the "Excluir Orçamento" release at level 4
// (refused: Recusa "Acesso não permitido!"), then items, plan and header
// deleted in one posting.
void excluir(db::Conexao& conexao, const CabecalhoOrcamento& c, const Autenticar& autenticar);

// The plan of a payment condition found by name regardless of case: one row per
// line, due on the quote's date plus DIAS, PERCENTUAL % of the total plus JUROS %
// of that share, unrounded. An unknown condition, or one without lines, is a
// Recusa and the caller's plan stays as it was.
std::vector<Parcela> planoDaCondicao(db::Conexao& conexao, const QString& condicao, const QDate& data,
                                     Moeda total);

// Enter on row `indice` (from 0) of the plan after its value was typed: the
// row's payment form must begin a form's name ("Forma de Pagamento Inválida!");
// when the rows before it plus it reach the total, the three-line warning and
// nothing changes; otherwise each later row gets (T − S − v) ÷ (n − k).
void editarParcela(std::vector<Parcela>& plano, int indice, Moeda total, const QStringList& formas);
// Any key on the last row: it is derived, never typed.
void conferirUltimaParcela(const std::vector<Parcela>& plano, int indice);

// The item line the item entry confirms. `natoperacao` other than "venda"
// makes an ordinary item kind 4; a serial or grid choice gives kind 1 or 2 and
// its row code; a negative quantity kind 7. NUMERACAO holds the product's unit.
struct Variante {
    enum class Tipo { Nenhuma, Serial, Grade } tipo = Tipo::Nenhuma;
    QString codigo;  // c000022 or c000021 row
    QString texto;   // the serial number or the grid numbering
};
ItemOrcamento linhaDoProduto(const produtos::ProdutoVenda& p, double qtde, Moeda unitario, Moeda desconto,
                             const Variante& variante, const QString& natoperacao, const QString& terminal,
                             const QString& codsubgrupo = {});

struct ClienteOrcamento {
    QString codigo, nome, codvendedor, condpgto;
};
// Enter in the client box: the code zero-filled to 6. "000000" gives nullopt
// (the lookup opens instead); an unknown code is Recusa "Cliente não
// cadastrado!" (the box is cleared). With the condition fixed to the client's
// (FIXA_FORMA_PGTO_CLIENTE 1), a client without one is the four-line Recusa
// and the caller cancels the edit.
std::optional<ClienteOrcamento> escolherCliente(db::Conexao& conexao, const QString& digitado, bool condicaoFixa);
// Leaving the salesman box: zero-filled to 6; "000000" gives nullopt (the
// lookup opens); a code that is no active salesman's is Recusa "Registro não
// encontrado!!", after which the lookup opens.
std::optional<vendas::Vendedor> escolherVendedor(db::Conexao& conexao, const QString& digitado);

// The item entry's checks, in the words the dialog shows.
// A shown stock below 0.01 with negative stock off needs the "Venda Sem
// Estoque" release (level 4), unless a quote is being imported into a sale;
// false when it was refused.
bool estoqueLiberado(double estoque, bool estoqueNegativo, bool importando, const Autenticar& autenticar);
// Enter or leaving the quantity: none or 0 is "Favor informar uma quantidade
// válida!"; above the shown stock "Este produto não possue esta quantidade em
// estoque!", unless negative stock is allowed or a quote is being imported.
void conferirQuantidade(std::optional<double> qtde, double estoque, bool estoqueNegativo, bool importando);
// "Confirmar": a percentage above DESCONTO_PRODUTO (above 0) needs the
// "Desconto Item" release (level 4); refused, Recusa "Acesso não permitido!".
void conferirDesconto(double percentual, double descontoProduto, const Autenticar& autenticar);

}  // namespace orcamentos
