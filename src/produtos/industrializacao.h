// The formation of finished products (c000079: the raw materials one unit
// consumes), the expense types (c000090) and a finished product's expense lines
// (c000091), with the cost totalisation. Every write commits on its own.
#pragma once

#include "core/erro.h"
#include "core/localizar.h"
#include "moeda/moeda.h"
#include "db/conexao.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace produtos {

// A refusal of the production screen, with the caption of its message box;
// `erro` asks for the error icon instead of the warning sign.
class RecusaProducao : public core::Erro {
public:
    RecusaProducao(const QString& titulo, const QString& texto, bool erro = false)
        : core::Erro(texto), titulo_(titulo), erro_(erro) {}
    QString titulo() const { return titulo_; }
    bool erro() const { return erro_; }

private:
    QString titulo_;
    bool erro_;
};

// The kinds under which the product screens store a raw material: the full
// screen's item type and the simplified screen's short kind.
QStringList tiposMateriaPrima();
bool ehMateriaPrima(const QString& tipo);

// A finished product as its formation rows list it; `precocusto` is empty for
// rows added since the last totalisation.
struct ProdutoAcabado {
    QString codigo, produto, unidade;
    std::optional<core::Moeda> precocusto;
};
// The formation rows grouped by code, name, unit and unit cost, ordered by
// name: rows that disagree on the cost list the product once per cost.
QList<ProdutoAcabado> produtosAcabados(db::Conexao& conexao);
// The same list for the finished-product lookup.
const core::DefinicaoLista& listaProdutoIndustria();

// A raw material: a product of a raw-material kind that has a stock-balance row.
struct MateriaPrima {
    QString codigo, produto, unidade, classificacaoFiscal, cst;
    double aliquota = 0, ipi = 0, estoque = 0;
    core::Moeda precocusto;
};
QList<MateriaPrima> materiasPrimas(db::Conexao& conexao);
// The raw material of a typed code (zero-padded to 6), when it is in the list.
std::optional<MateriaPrima> materiaPrima(db::Conexao& conexao, const QString& codigo);
// The same list for the raw-material lookup (PRECOCUSTO as "CUSTO").
const core::DefinicaoLista& listaMateriaPrima();

// The product a new formation is for: by barcode, then by the code zero-padded
// to 6 ("000000" counts as nothing). nullopt: nothing found, the caller opens
// the product lookup. A raw material is refused ("Produto Inválido
// (Matéria-Prima), Verifique!").
struct ProdutoFormacao {
    QString codigo, produto, unidade;
};
std::optional<ProdutoFormacao> identificarProdutoAcabado(db::Conexao& conexao, const QString& texto);
// A code chosen in the product lookup, under the same refusal; nullopt when
// no product has it.
std::optional<ProdutoFormacao> produtoAcabadoPorCodigo(db::Conexao& conexao, const QString& codigo);
// Refuses a product that already has a formation ("O Produto Já é um Produto
// Acabado, Verifique!").
void conferirProdutoNovo(db::Conexao& conexao, const QString& codigo);

struct LinhaFormacao {
    QString codigo, produto, unidadeProduto;  // the finished product
    QString codproduto, unidadeMateriaPrima;  // the raw material
    QString nomeMateriaPrima;                 // read, not written
    double quantidade = 0;
    core::Moeda custo;  // quantidade × the raw material's unit cost
    std::optional<core::Moeda> precocusto;
};
QList<LinhaFormacao> formacaoProduto(db::Conexao& conexao, const QString& codigo);
// The line cost: quantity × unit value, kept to four decimals and not rounded further.
core::Moeda custoLinha(double quantidade, core::Moeda unitario);
// The unit value an alteration shows: CUSTO / QUANTIDADE.
core::Moeda unitarioLinha(const LinhaFormacao& l);

// Writes one raw material line ("Gravar" of the formation panel) and commits.
// `codprodutoAnterior` names the line being altered; empty includes one. The
// first line of a new finished product (`primeiraDeNovo`) also gets one
// expense line per expense type and the product's costs totalised, in the
// same commit. Refused: a quantity of 0 ("Quantidade Inválida, Verifique!"),
// a raw material outside the raw-material list, a raw-material finished
// product, a raw material the product already has.
void gravarLinhaFormacao(db::Conexao& conexao, const LinhaFormacao& linha, const QString& codprodutoAnterior,
                         bool primeiraDeNovo);
void excluirLinhaFormacao(db::Conexao& conexao, const QString& codigo, const QString& codproduto);
// The whole formation of a finished product: its rows and its expense lines.
void excluirFormacao(db::Conexao& conexao, const QString& codigo);

struct TotaisProducao {
    core::Moeda materiaPrima;  // M, the sum of CUSTO
    core::Moeda despesas;      // E, the sum of the expense lines' VALOR
};
// M, then each expense line's VALOR = M × PERCENTUAL / 100, then, with
// `gravarCusto` and M + E > 0, PRECOCUSTO = M + E on every formation row of the
// product; one commit. No rounding beyond the four decimals money keeps.
TotaisProducao totalizarCustos(db::Conexao& conexao, const QString& codigo, bool gravarCusto = true);
// "R$ " and the value as "###,###,###,##0.000".
QString textoTotal(core::Moeda valor);

struct TipoDespesa {
    QString codigo, despesa;
    double percentual = 0;
};
QList<TipoDespesa> tiposDespesa(db::Conexao& conexao);
// The highest code + 1, zero-padded to 6 ("000001" for none).
QString proximoCodigoDespesa(db::Conexao& conexao);
// Inserts (`novo`) or updates the type, its name in upper case, and commits. A
// percentage of 0 is refused ("Percentual Inválida, Verifique!").
void gravarTipoDespesa(db::Conexao& conexao, const TipoDespesa& tipo, bool novo);

struct LinhaDespesa {
    QString codigo, coddespesa;
    QString despesa;  // the type's name, read
    double percentual = 0;
    core::Moeda valor;
};
QList<LinhaDespesa> despesasProduto(db::Conexao& conexao, const QString& codigo);
// A type chosen on a line of the product: the line (the one of
// `coddespesaAnterior` when it had a type, else a new one) takes the type and
// its percentage; committed, then the costs are totalised. Refused without a
// product ("Não foi Definido o Produto Acabado, Verifique!") or with a type the
// product already has.
void escolherDespesa(db::Conexao& conexao, const QString& codigo, const QString& coddespesa,
                     const QString& coddespesaAnterior);
void excluirLinhaDespesa(db::Conexao& conexao, const QString& codigo, const QString& coddespesa);
void limparDespesas(db::Conexao& conexao, const QString& codigo);

}  // namespace produtos
