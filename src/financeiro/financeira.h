// Finance-company credits (c000123): one row per financed sale until the
// company pays it. Every statement runs on the auto-commit connection but a
// closing's own insert (inserirFinanceira), which belongs to its posting.
#pragma once

#include "moeda/moeda.h"
#include "db/conexao.h"
#include "platform/relatorio.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace financeiro {

struct CreditoFinanceira {
    QString CODIGO, CODBANCO;
    QDate DATA;
    QString CODCLIENTE;
    core::Moeda VALOR;
    int SITUACAO = 1;  // 1 open, 2 settled
    QDate DATA_PGTO;   // expected payment date while open, payment date once settled
    core::Moeda VALOR_PAGO;
    QString BORDERO, PROPOSTA, OBS, CODVENDA, CODVENDEDOR;
    QString nomeCliente, nomeBanco;  // read by the list
};

// The expected payment date a company's terms give on `hoje`: RESSARCIMENTO 1
// pays on day PRAZO of the current month (the month's last day when it has
// fewer days); any other value PRAZO days from today. Nothing without terms.
std::optional<QDate> ressarcimentoPrevisto(std::optional<int> ressarcimento, std::optional<int> prazo,
                                           const QDate& hoje);

struct Financeira {
    QString NUMERO, BANCO;
    std::optional<int> RESSARCIMENTO, PRAZO;
};
// A finance company (c000013 row with FINANCEIRA 1) by its number.
std::optional<Financeira> lerFinanceira(db::Conexao& conexao, const QString& numero);

enum class PeriodoFinanceira { Pagamento, Venda };
enum class SituacaoFinanceira { Todas, Aberto, Baixada };
struct FiltroFinanceira {
    QString codbanco;  // empty: every company
    PeriodoFinanceira periodo = PeriodoFinanceira::Pagamento;
    QDate de{1900, 1, 1}, ate{2100, 12, 31};
    SituacaoFinanceira situacao = SituacaoFinanceira::Aberto;
    QString codcliente;  // the report's client; empty: every client
};
// Rows with their client and company (rows missing either are not listed),
// by sale date (the report orders by the period's date: `ordemDoPeriodo`).
std::vector<CreditoFinanceira> listarFinanceira(db::Conexao& conexao, const FiltroFinanceira& f,
                                                bool ordemDoPeriodo = false);

// A new open credit (the sale closings and the manual entry): the code is
// drawn here, VALOR_PAGO 0, the amount in cents. Returns the code.
QString incluirFinanceira(db::Conexao& econexao2, CreditoFinanceira c);
// The same row with its code already drawn ("000123"), written in the
// connection's standing transaction: a sale closing's own posting.
void inserirFinanceira(db::Conexao& conexao, const CreditoFinanceira& c);
// The alterable columns of an open credit; a settled one is refused with
// "Este lançamento já foi baixado! Impossível alterá-lo!".
void alterarFinanceira(db::Conexao& econexao2, const CreditoFinanceira& c);
void excluirFinanceira(db::Conexao& econexao2, const QString& codigo);
// Settles an open credit with the amount and date received.
void baixarFinanceira(db::Conexao& econexao2, const QString& codigo, core::Moeda valorPago, const QDate& data);
// Opens a settled credit again: VALOR_PAGO 0, DATA_PGTO kept.
void estornarFinanceira(db::Conexao& econexao2, const QString& codigo);

// "MOVIMENTO DE FINANCEIRA": the work row (period, client, company and
// situation lines) and rel\f000182 over "fsfinanceira" (the rows with NOME,
// BANCO and SIT "ABERTO"/"BAIXADO"), "fxemitente" and "fxrelatorio". The
// texts are the combos' as shown ("000001 JOÃO", "TODOS").
struct RelatorioFinanceira {
    FiltroFinanceira filtro;
    QString textoCliente, textoFinanceira, textoSituacao;
};
platform::Documento gerarRelatorioFinanceira(db::Conexao& Conexao, db::Conexao& ConexaoLocal,
                                             const RelatorioFinanceira& r);

}  // namespace financeiro
