// The page prints of a sale (the Razão order form, the contract set with its
// carnet and cover, the order with a carnet, the barcode carnet and the Razão
// laser form): the report work row each writes, the templates it shows in
// turn and the datasets they receive.
#pragma once

#include "core/relatorios.h"
#include "db/conexao.h"
#include "platform/relatorio.h"
#include "vendas/cupom_venda.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace vendas {

// Indices of the page prints in the print choice's list (the reprint's list
// keeps the same places).
enum IndicePaginaVenda {
    RazaoContinuo = 3,         // "04 - Formulário Contínuo - Razão"
    Contrato = 6,              // "07 - Contrato/Guia de Entrega/Carnê"
    ContratoComCapa = 11,      // "12 - Contrato/Guia de Entrega/Carnê+Capa"
    PedidoCarne = 13,          // "14 - Pedido + Carnê"
    ContratoCarne = 14,        // "15 - Contrato/Carnê"
    PedidoCarneBarras = 15,    // "16 - Pedido + Carnê com código de barras"
    RazaoLaser = 16,           // "17 - Razão Laser - 2"
};

// Whether the model of that index is a page print, in the print choice or in
// the reprint (which has no cover and no "15").
bool ehPaginaVenda(int indiceModelo, bool reimpressao);

struct PaginasVenda {
    core::LinhaRelatorio linha;  // the work row as written
    QStringList modelos;         // "f000048", ... in the order they are shown
    platform::Dados dados;       // fsvenda, fsvenda_produto, FSCLIENTE, fscontasreceber, fxemitente, fxrelatorio
};

// Reads the stored sale (by dados.codigo) and its receivables, writes the
// model's columns into the work row L000003 and commits the report database;
// the other columns keep what they held. fxrelatorio is that row as written.
// An index without a page print gives no templates and writes nothing.
PaginasVenda prepararPaginasVenda(db::Conexao& conexao, db::Conexao& ConexaoLocal, int indiceModelo,
                                  const DadosCupom& dados);

// Shows the templates one after the other (each call returns when its preview
// is closed). Every template is read before the first is shown: a missing one
// raises platform::ErroRelatorio naming the file, and nothing is shown.
using MostrarPagina = std::function<void(const QString& modelo, const platform::Documento& documento)>;
void mostrarPaginasVenda(const PaginasVenda& paginas, const MostrarPagina& mostrar);

// The print choice's and the reprint's entry for their page models: prepares
// the row on the data module's report connection and previews each template
// over `pai`. Runs after the sale was committed; a failure shows its text and
// changes no sale data. (Defined with the screens.)
void imprimirPaginaVenda(QWidget* pai, db::Conexao& conexao, int indiceModelo, const DadosCupom& dados);

}  // namespace vendas
