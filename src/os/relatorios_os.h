// The service-order reports: the orders of a period (a plain list, or grouped
// by the diagnosing technician) and the services done, grouped by technician,
// each over its template under rel/.
#pragma once

#include "core/relatorios.h"
#include "db/conexao.h"
#include "platform/relatorio.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace os {

// The screen's lists in their order; the request names the report, the period
// kind and the items by their text.
QStringList relatoriosOS();
QStringList tiposRelatorioOS();        // "TODAS", "INTERNA", "EXTERNA", ""
QStringList situacoesRelatorioOS();
QStringList periodosRelatorioOS();     // "DATA DA EMISSÃO", "DATA DO FECHAMENTO"
QStringList atendimentosRelatorioOS();

enum RelatorioOS { kSintetica = 0, kPorTecnico = 1, kServicosPorTecnico = 2 };

struct PedidoRelatorioOS {
    int relatorio = kSintetica;  // position in relatoriosOS()
    // Picked entries ("000001 JOSE"): their first six characters are the code;
    // "TODOS" (or empty) sets no condition.
    QString cliente, tecnico, veiculo, setor;
    QString tipo, situacao, atendimento;  // items of their lists; "TODAS"/"TODOS" set none
    bool fechamento = false;              // period by closing date instead of opening date
    QDate inicio, fim;                    // both days whole
};

// The template of a report ("rel\f000051.fr3" ...).
QString modeloRelatorioOS(int relatorio);

// The work row: `atual` with LINHA1 to LINHA7 replaced by the title, the
// period and the filters set.
core::LinhaRelatorio linhaRelatorioOS(core::LinhaRelatorio atual, const PedidoRelatorioOS& p);

// "fsos" for the two order reports, "fsos_servico" for the services report.
platform::Dataset datasetRelatorioOS(db::Conexao& Conexao, const PedidoRelatorioOS& p);

// "fsos" of one order: the columns and names the order reports list.
platform::Dataset datasetOrdemOS(db::Conexao& Conexao, const QString& codigo);

// Reads the rows, then writes the work row and lays the template out over
// them, "fxrelatorio" and "fxemitente". A missing template gives an empty
// report; a failing statement leaves the work row untouched.
platform::Documento gerarRelatorioOS(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const PedidoRelatorioOS& p);

// The user-log line of a report shown.
QString logRelatorioOS(int relatorio);

}  // namespace os
