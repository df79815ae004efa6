// The output invoice list report: the invoices of a period, or the invoices
// with their items, filtered by situation, movement and CFOP, over the
// templates rel/f000089 and rel/f000089_2.
#pragma once

#include "core/relatorios.h"
#include "db/conexao.h"
#include "platform/relatorio.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <utility>

namespace fiscal {

// The screen's lists in their order; the request names them by position.
QStringList relatoriosNotaSaida();  // "NOTA FISCAL DE SAÍDA", "ITENS DA NOTA FISCAL DE SAÍDA"
QStringList ordensNotaSaida();      // "DATA EMISSÃO", "DATA SAÍDA", "NUMERO", "CFOP"
QStringList situacoesNotaSaida();   // "TODAS", "ATIVAS", "CANCELADAS"
QStringList movimentosNotaSaida();  // "TODAS", "SAIDAS", "ENTRADAS"

struct PedidoNotaSaida {
    int relatorio = 0, ordem = 0, situacao = 0, movimento = 0;  // positions in the lists above
    QDate inicio, fim;                                          // both days whole
    QString cfop;                                               // as typed; empty keeps every CFOP
};

// The period the screen opens with: the first day of the month before `hoje`
// to the last day of `hoje`'s month.
std::pair<QDate, QDate> periodoInicialNotaSaida(const QDate& hoje);

QString modeloNotaSaida(int relatorio);  // "rel\f000089.fr3", "rel\f000089_2.fr3"

// The filter and order the choices add to the invoices' statement: fixed
// fragments only, the typed CFOP a parameter (:cfop), the period the half-open
// range [:datai, :dataf), so an invoice stamped with a time on the last day
// is in.
QString condicaoNotaSaida(const PedidoNotaSaida& p);
QString ordemNotaSaida(const PedidoNotaSaida& p);
// The invoices' whole statement: their columns with the client's NOME and the
// carrier's TRANSPORTADOR, the filter and the order.
QString consultaNotasSaida(const PedidoNotaSaida& p);

// The report's header lines: `atual` with LINHA1 to LINHA7 replaced.
core::LinhaRelatorio linhaRelatorioNotaSaida(core::LinhaRelatorio atual, const PedidoNotaSaida& p);

// fsnota (with the client's `NOME` and the carrier's `TRANSPORTADOR`) and, for
// the items report, fsnota_item (linked by CODNOTA, with the product's
// `PRODUTO`), fxemitente and fxrelatorio (the header lines, held in memory:
// the shared work row is not written).
platform::Dados dadosNotaSaida(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const PedidoNotaSaida& p);

// The template laid out over those datasets; a missing template is a
// platform::ErroRelatorio naming its file.
platform::Documento gerarRelatorioNotaSaida(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const PedidoNotaSaida& p);

}  // namespace fiscal
