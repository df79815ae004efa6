// Printing the label queue: each layout's route, from the queue to the sale
// printer port, the label-language writer or the report engine.
#pragma once

#include "platform/relatorio.h"
#include "produtos_troca/layouts_etiqueta.h"
#include "produtos_troca/linguagem_etiqueta.h"

namespace produtos_troca {

// The "Configurações Impressora" group as typed.
struct ConfigLinguagem {
    ModeloEtiqueta modelo = ModeloEtiqueta::etqEpl2;
    DpiEtiqueta dpi = DpiEtiqueta::dpi203;
    QString porta;
    QString avanco = QStringLiteral("600");
};

struct PedidoEtiquetas {
    int layout = 2;        // the number the caption starts with
    QString porta;         // the label printer port: the screen's "Porta:", the sale printer port unless changed
    DadosEtiqueta dados;
    ConfigLinguagem linguagem;
};

// The company and the settings the layouts print (trade name, home page,
// cost code table, the layout 7 options).
DadosEtiqueta lerDadosEtiqueta(db::Conexao& conexao);

// Layout 18: every row is checked (advance and quantity present and numeric)
// before the first command is written; core::Erro names what is wrong.
QByteArray streamLinguagem(const QList<LinhaEtiqueta>& fila, const ConfigLinguagem& config);

// The report template of a layout ("rel\ETQ_001.fr3"); empty for the others.
QString modeloDoLayout(int layout);
// The built-in 90 x 15 mm layout, printed whenever a layout's template file is missing.
platform::Modelo modeloEmbutido();
// The datasets the label templates read: "fsetiquetas" (the queue with its
// derived values), "fsproduto" (the label rows) and "fxfilial" (the company).
platform::Dados dadosRelatorio(const QList<LinhaEtiqueta>& fila, const QHash<QString, DerivadosProduto>& derivados,
                               const QList<Rotulo>& rotulos, const platform::Dataset& filial);
// The prepared report of a template layout over the given queue rows.
platform::Documento documentoEtiquetas(int layout, const platform::Dados& dados);

// Runs the layout's route over the queue as the table holds it. A raw stream
// is built whole before the port is touched: a failure sends nothing.
void imprimirEtiquetas(db::Conexao& conexao, db::Conexao& ConexaoLocal, const PedidoEtiquetas& pedido);

}  // namespace produtos_troca
