// The cash reports over the cash book: the cash sheet, its summary, the summary
// of exits and the summary of receipts, with the work row's totals.
#pragma once

#include "core/relatorios.h"
#include "db/conexao.h"
#include "platform/relatorio.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace caixa {

// The screen's report list, in its order; "---" is a separator that prints nothing.
QStringList relatoriosCaixa();

struct PedidoRelatorioCaixa {
    QString relatorio;   // one of relatoriosCaixa()
    QDate inicio, fim;
    QString caixa;       // the "Caixa:" entry ("000001 ANA"); empty or "TODOS" for every desk
    QString conta;       // the "Conta:" entry; empty or "TODAS" for every account
};

// The work row of a cash report: the heading lines and every total, in fixed
// point. Reads only.
core::LinhaRelatorio linhaRelatorioCaixa(db::Conexao& Conexao, const PedidoRelatorioCaixa& p);

// The rows of "fscaixa" for the report (none for the sheet's summary).
platform::Dataset listaRelatorioCaixa(db::Conexao& Conexao, const PedidoRelatorioCaixa& p);

// Lays the chosen report out; nothing at all for the separator (no pages).
// Every read runs before the work row is written, so a failing statement or a
// missing template leaves the row as it was.
platform::Documento gerarRelatorioCaixa(db::Conexao& Conexao, db::Conexao& ConexaoLocal,
                                        const PedidoRelatorioCaixa& p);

// "Abriu Relatorio Caixa - " and the report's name without accents.
QString logRelatorioCaixa(const QString& relatorio);

// Writes the work row and lays the template out over the report's own dataset,
// "fxemitente" and "fxrelatorio"; the template is read before anything is written.
platform::Documento montarRelatorioCaixa(db::Conexao& Conexao, db::Conexao& ConexaoLocal,
                                         const core::LinhaRelatorio& linha, const QString& modelo,
                                         std::vector<platform::Dataset> proprios);

// dd/MM/yyyy as the headings show a date.
QString textoData(const QDate& d);

}  // namespace caixa
