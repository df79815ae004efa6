// The page prints' entry for the print choice and the reprint: the report
// connection of the data module and the preview, one template after the other.
#include "vendas/paginas_venda.h"

#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/ui/aplicacao.h"
#include "platform/ui/visualizador.h"

namespace vendas {

void imprimirPaginaVenda(QWidget* pai, db::Conexao& conexao, int indiceModelo, const DadosCupom& dados)
{
    if (!ehPaginaVenda(indiceModelo, dados.reimpressao)) return;
    try {
        const PaginasVenda paginas =
            prepararPaginasVenda(conexao, core::frmmodulo().ConexaoLocal, indiceModelo, dados);
        mostrarPaginasVenda(paginas, [pai](const QString&, const platform::Documento& doc) {
            platform::visualizarRelatorio(pai, doc, QStringLiteral("Pedido de Venda"));
        });
    } catch (const std::exception& e) {
        // the sale was committed before: only the print is lost, and the user is told why
        core::dialogos().erro(QStringLiteral("Erro"), core::textoDoErro(e));
    }
}

}  // namespace vendas
