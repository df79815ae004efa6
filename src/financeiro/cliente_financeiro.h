// The clients' financial summary: overdue open instalments with interest,
// their sums per client, what each client owes on store credit, cheques and
// finance companies, the ABC curve of purchases, the clients who stopped
// buying, blocking and observation, and the summary's reports.
#pragma once

#include "moeda/moeda.h"
#include "db/conexao.h"
#include "financeiro/parcelas.h"
#include "platform/relatorio.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace financeiro {

enum class FiltroClientes { Todos, Selecionar, Regiao };

struct FiltroFinanceiro {
    FiltroClientes clientes = FiltroClientes::Todos;
    QString codigo;        // client or region code
    bool porDias = true;   // "Por dias"; otherwise "Por período"
    int dias = 0;
    QDate inicial{2001, 1, 1}, final{2099, 12, 31};
    bool ordemCliente = true;  // "Cliente"; otherwise "Data"
};

struct ParcelaFinanceiro {
    QString CODIGO, CODVENDA, CODCLIENTE, NOME;
    QDateTime DATA_EMISSAO, DATA_VENCIMENTO;
    core::Moeda VALOR_ORIGINAL, VALOR_ATUAL;
    CalculoParcela calculo;
};

struct ListaDetalhada {
    QList<ParcelaFinanceiro> parcelas;
    core::Moeda saldo, juros, liquido;  // the three total boxes
};

// The first page: open instalments with a positive balance under the filter.
ListaDetalhada listaDetalhada(db::Conexao& conexao, const FiltroFinanceiro& f, const QDate& hoje,
                              const ConfiguracaoJuros& cfg);

struct ResumoCliente {
    QString CODIGO, NOME;
    int SITUACAO = 0;
    core::Moeda TOTAL, totalgeral;  // "Total sem Juros", "Total com Juros"
};
// The second page. Without a filter (entering the page): every client owing
// anything due up to today, zero or negative balances included.
QList<ResumoCliente> resumoPorCliente(db::Conexao& conexao, const std::optional<FiltroFinanceiro>& f,
                                      const QDate& hoje, const ConfiguracaoJuros& cfg);

struct ResumoGeral {
    QString CODIGO, NOME;
    int SITUACAO = 0;
    core::Moeda CREDIARIO, CHEQUE, FINANCEIRA;
    core::Moeda total() const { return CREDIARIO + CHEQUE + FINANCEIRA; }
};
// "Resumo": clients not blocked, with what they owe in the period.
QList<ResumoGeral> resumoGeral(db::Conexao& conexao, const QDate& vdat1, const QDate& vdat2);

struct LinhaABC {
    QString CODIGO, CLIENTE;
    core::Moeda total;
    int situacao = 0;
    std::optional<double> percentual;
    QString abc;  // "A", "B", "C" or empty
};
struct CurvaABC {
    core::Moeda totalGeral;  // every client's sales in the period
    QList<LinhaABC> linhas;  // largest first
};
// The third page: refills CL00006 on the report connection and reads it back.
// With a region the shares stay of all clients' sales.
CurvaABC curvaABC(db::Conexao& conexao, db::Conexao& ConexaoLocal, const QDate& inicio, const QDate& fim,
                  const QString& regiao = {});
QString classeABC(double percentual);

struct ClienteInativo {
    QString CODIGO, NOME;
    QDateTime DATA_ULTIMACOMPRA;
    int SITUACAO = 0;
};
QList<ClienteInativo> clientesInativos(db::Conexao& conexao, int dias, const QDate& hoje);

enum class AcaoCliente { Bloquear, Observacao, Desbloquear, TirarObservacao };
QString operacaoAcao(AcaoCliente a);   // the supervisor release's name
QString perguntaAcao(AcaoCliente a);   // the question before it
// Updates each distinct client of the listed instalments once, in one posting
// on the main connection, and returns the log lines to write (one per client).
// A failure rolls everything back and leaves the error to the caller.
QStringList aplicarAcaoClientes(db::Conexao& conexao, AcaoCliente a, const QStringList& clientes);

// "CIDADE/UF, quarta-feira, 16 de dezembro de 2026": weekday and month in
// Portuguese whatever the system's locale.
QString linhaData(const QString& cidade, const QDate& hoje);

// The reports dialog's list, in its order.
QStringList relatoriosClienteFinanceiro();
QString modeloClienteFinanceiro(const QString& relatorio);  // "rel\F000056.fr3", ...

struct PedidoRelatorioFinanceiro {
    QString relatorio;
    FiltroFinanceiro filtro;        // the first page's filter (letters and lists)
    QString nomeFiltro;             // the chosen client's or region's name
    int diasInativos = 0;           // fourth page
    QString cidade;                 // the emitting company's city line
    QDate hoje;
};
platform::Documento gerarRelatorioClienteFinanceiro(db::Conexao& conexao, db::Conexao& ConexaoLocal,
                                                    const PedidoRelatorioFinanceiro& p,
                                                    const ConfiguracaoJuros& cfg);

}  // namespace financeiro

namespace financeiro {
// The name of a client (c000007) or region (c000005) by its code; none when absent.
std::optional<QString> nomePorCodigo(db::Conexao& conexao, bool regiao, const QString& codigo);
}  // namespace financeiro
