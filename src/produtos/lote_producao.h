// Production batches (c000092), their runs and the runs' cancellation: the
// raw materials leave stock, the finished product comes in (its balance row
// or, for a grid product, its grid entries with the split rows c000033), the
// movements of kinds 11 and 13 (12 and 14 when cancelled) and the cost price.
#pragma once

#include "moeda/moeda.h"
#include "db/conexao.h"
#include "produtos/industrializacao.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace produtos {

enum SituacaoLote { LoteNaoProcessado = 1, LoteProcessado = 2 };

struct LoteProducao {
    QString LOTE;
    int SITUACAO = LoteNaoProcessado;
    QString CODPRODUTO, UNIDADE;
    QDate FABRICACAO;
    int VALIDADE_MES = 1;
    QDate VALIDADE;
    double QUANTIDADE = 1;
    core::Moeda VALOR;
    QString TECNICO, REG_TECNICO, REG_ANVISA, LAUDO_TECNICO, OBSERVACAO, LANCAMENTO;
    // shown with the batch, from its product (not stored with it)
    QString produto, classificacaoFiscal, cst;
    double pesoLiquido = 0, pesoBruto = 0, aliquota = 0;
};

// The highest batch number of all batches + 1, ten digits ("0000000001" first).
QString proximoLote(db::Conexao& conexao);

// The manufacture date plus that many calendar months, on the month's last
// day when it is shorter (31/01 + 1 gives the end of February).
QDate validadeLote(const QDate& fabricacao, int meses);

// "Incluir": the next number, today's dates, one month, quantity 1, cost 0.
LoteProducao novoLote(db::Conexao& conexao, const QDate& hoje);

std::optional<LoteProducao> lerLote(db::Conexao& conexao, const QString& LOTE);

// The list's filter: a product code (its first six characters), a batch
// number ("0000000000" or empty: any) and a period of manufacture that
// applies when either date is given (a missing one is open).
struct FiltroLotes {
    QString codproduto, lote;
    QDate de, ate;
};
QList<LoteProducao> listarLotes(db::Conexao& conexao, const FiltroLotes& filtro = {});

// A finished product (its formation rows, c000079) with the unit cost of its
// last totalisation, the highest when rows disagree; nullopt without rows.
std::optional<ProdutoAcabado> produtoAcabado(db::Conexao& conexao, const QString& codigo);
extern const QString kSemProdutoIndustria;  // "Não há Produto com Caracteristica de Indústrialização, Verifique!"

// A product's name for the list's filter; nullopt when there is no such product.
std::optional<QString> nomeProdutoLote(db::Conexao& conexao, const QString& codigo);
// Whether the product is of a raw-material kind: never a finished product.
bool ehMateriaPrima(db::Conexao& conexao, const QString& codigo);

// Fills the batch from the finished product: code, name, unit, the unit cost.
void preencherProdutoLote(LoteProducao& lote, const ProdutoAcabado& p);

// Saves the batch, one commit. A new one whose number another workstation
// took meanwhile gets the next free number (written back into `lote`).
// Refusals: no product ("Produto não Informado, Verifique!"), quantity 0
// ("Quantidade Inválida, Verifique!"), an altered batch processed meanwhile
// ("Produto já Processado, Verifique!").
void gravarLote(db::Conexao& conexao, LoteProducao& lote, bool novo);

// Deletes an unprocessed batch, one commit; a processed one is refused (its
// run must be cancelled first, or its stock would stay moved for good).
void excluirLote(db::Conexao& conexao, const QString& LOTE);
extern const QString kExcluirProcessado;

// One line of a grid split: a grid entry of the finished product and the
// quantity it receives.
struct RateioGrade {
    QString CODIGO;    // the split row (c000033); empty until written
    QString CODGRADE;  // c000021.CODIGO
    QString NUMERACAO;
    double QTDE = 0;
};

// Whether the product is sold by size grid (USA_GRADE 1).
bool produtoUsaGrade(db::Conexao& conexao, const QString& codproduto);
// The product's grid entries by code, each at 0: the split a run starts from.
QList<RateioGrade> novaGradeLote(db::Conexao& conexao, const QString& codproduto);
// The split of a run: the rows of the finished product's movement, by code.
QList<RateioGrade> gradeDoLancamento(db::Conexao& conexao, const QString& LANCAMENTO);
double somaRateio(const QList<RateioGrade>& rateio);
extern const QString kGradeNaoConfereLote;  // the split screen's warning

// The checks before a run's question: "Lote já Processado, Verifique!" and a
// quantity of 0; returns the batch as it stands.
LoteProducao conferirProcessamento(db::Conexao& conexao, const QString& LOTE);

// The run, one posting under the lock-conflict retry: the batch goes to
// state 2 only when it still is in state 1 (a second workstation running the
// same batch is refused with "Lote já Processado, Verifique!" and writes
// nothing), the cost price, the balances, the movements of kinds 11 and 13,
// and for a grid product the split rows and the grid stock. A grid product's
// split must add up to the batch's quantity. Returns the kind-13 movement's code.
QString processarLote(db::Conexao& conexao, db::Conexao& econexao2, const QString& LOTE,
                      const QList<RateioGrade>& rateio = {});

// "Lote Não Processado, Verifique!" before the question.
LoteProducao conferirCancelamento(db::Conexao& conexao, const QString& LOTE);

// The cancellation, one posting: state 2 -> 1 (or refused as above), cost
// price, balances back, the split rows of the run and their grid stock gone,
// movements of kinds 12 and 14.
void cancelarProcessamento(db::Conexao& conexao, db::Conexao& econexao2, const QString& LOTE);

// "Editar Grade de Números" of a processed batch: the split of its run, and
// its new quantities written with the grid stock following the change, in one
// posting; the split must still add up.
QList<RateioGrade> gradeDoLote(db::Conexao& conexao, const QString& LOTE);
void gravarGradeLote(db::Conexao& conexao, const QString& LOTE, const QList<RateioGrade>& rateio);

}  // namespace produtos
