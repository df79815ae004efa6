// The page models of a service order, "05 - A4" and "06 - Razão (Laser)":
// the template each takes in the business line and the datasets the
// templates read.
#pragma once

#include "db/conexao.h"
#include "os/impressao_os.h"
#include "platform/relatorio.h"

#include <QString>
#include <optional>

namespace os {

// "rel\f000066.fr3" and so on; empty for a model without a page template and
// for a business line other than 1 and 3.
QString modeloPaginaOS(ModeloOS modelo, int ramo);

struct FormatoPaginaOS {
    QString mascaraValor = QStringLiteral("###,###,##0.00");
    QString mascaraQtde = QStringLiteral("###,###,##0.000");
};

// "fsos" (the order's row and names), "fsos_servico" and "fsos_servico_AUTO"
// (the order's services in their order), "fsos_receber" (model 05 every
// receivable of the order, 06 the open ones), "fsos_produto", "fxemitente" and
// "fxrelatorio" (the work row as it stands, or an empty one without the report
// connection: the print writes nothing), with the masks as variables.
platform::Dados dadosPaginaOS(db::Conexao& conexao, db::Conexao* ConexaoLocal, const Ordem& ordem, ModeloOS modelo,
                              const FormatoPaginaOS& formato);

// The laid-out report of a page model; nullopt when the model prints nothing
// in the line. A missing template gives an empty report.
std::optional<platform::Documento> montarPaginaOS(db::Conexao& conexao, db::Conexao* ConexaoLocal, const Ordem& ordem,
                                                  ModeloOS modelo, int ramo, const FormatoPaginaOS& formato);

}  // namespace os
