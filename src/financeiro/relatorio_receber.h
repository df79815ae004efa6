// The receivables reports of "CONTAS A RECEBER | Relatórios": the seven
// reports, their filters as parameters, the header lines of the work row and
// the computed columns of the instalments.
#pragma once

#include "db/conexao.h"
#include "financeiro/parcelas.h"
#include "platform/relatorio.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace financeiro {

enum class PeriodoReceber { Vencimento, Compra, Recebimento };

// What the screen's filters hold. A choice of "Cliente:", "Vendedor:" and
// "Caixa:" is "TODOS" or code + " " + name; "Cedente:" is the chosen
// configuration's description with its code beside it, or empty.
struct PedidoRelatorioReceber {
    int relatorio = 0;  // position in relatoriosReceber()
    QString cliente = QStringLiteral("TODOS"), vendedor = QStringLiteral("TODOS"), caixa = QStringLiteral("TODOS");
    QString situacao = QStringLiteral("A RECEBER");  // "A RECEBER", "RECEBIDAS", "TODAS"
    QString forma = QStringLiteral("TODAS");
    QString cedente, codigoCedente;
    PeriodoReceber periodo = PeriodoReceber::Vencimento;
    QDate inicio, fim;
    QDate hoje;
};

QStringList relatoriosReceber();
QString modeloRelatorioReceber(int relatorio);
// "RELAÇÃO DE RECEBIMENTOS" shows only the client and period filters.
bool relatorioDeRecebimentos(int relatorio);

// The report laid out over its datasets ("fscontas_receber", "fscontasreceber1"
// or "fsresumo", with "fxemitente" and "fxrelatorio"); the header lines are
// written to the work row of the report connection. A missing template raises.
platform::Documento gerarRelatorioReceber(db::Conexao& conexao, db::Conexao& ConexaoLocal,
                                          const PedidoRelatorioReceber& p, const ConfiguracaoJuros& cfg);

}  // namespace financeiro
