// The export memorandum's print: the item lines of its export invoice laid
// on the pre-printed form's pages (carry rows between forms), the report row's
// subtotal texts, and the page report rel/f000100.xml.
#pragma once

#include "core/relatorios.h"
#include "fiscal/impressao_nota.h"
#include "fiscal/memorando.h"
#include "platform/relatorio.h"

#include <QByteArray>
#include <QTime>
#include <optional>
#include <vector>

namespace fiscal {

struct ItemMemorando {
    QString codproduto, produto, unidade, classificacao, cst, cfop, codgrade;
    double qtde = 0;
    core::Moeda unitario, total;
    double icms = 0, ipi = 0;
};

// The item lines laid on the forms' pages with the invoices' page carry
// (paginarLinhasNota: no complement rows); the settings must have passed
// conferirConfigNotaPapel.
std::vector<LinhaNotaPapel> montarLinhasMemorando(const std::vector<ItemMemorando>& itens,
                                                  const ConfigNotaPapel& pagina);

// What a print of one memorandum shows: its export invoice (none when it no
// longer exists: no item lines, empty subtotals), the lines and the report
// row's LINHA4 (discount), LINHA5/LINHA6 (the subtotals of the first two
// CFOPs), LINHA8 (the CFOP list), VALOR1/VALOR2 (the two subtotals).
struct ImpressaoMemorando {
    Memorando memorando;
    std::optional<NotaExportacao> nota;
    std::vector<LinhaNotaPapel> linhas;
    core::LinhaRelatorio relatorio;
};

// Reads the memorandum's invoice and items and lays them out; a refused form
// layout is a core::Erro before anything is read. Writes nothing.
ImpressaoMemorando prepararImpressaoMemorando(db::Conexao& conexao, const Memorando& memorando,
                                              const ConfigNotaPapel& pagina);

inline const QString kModeloMemorando = QStringLiteral("rel\\f000100.fr3");

// "01 - Fonte Windows": the report row gets the entry/exit marks (LINHA9 "X"
// for an exit invoice, LINHA10 for an entry one) and is written to L000003;
// the template (an empty report when its file is missing) is laid out over
// the datasets fsmemorando, fsmemorando_entrada, fsnotafiscal_item,
// fsnotafiscal_fornecedor, fxemitente and fxrelatorio (the row just written).
platform::Documento montarMemorandoWindows(db::Conexao& conexao, db::Conexao& conexaoLocal,
                                           ImpressaoMemorando& impressao);

// "02 - Fonte MS-DOS": the invoice form of the memorandum's export invoice,
// with the sender as recipient and the memorandum's lines as items.
QByteArray documentoMemorandoMsDos(db::Conexao& conexao, const ImpressaoMemorando& impressao, const QTime& hora);

}  // namespace fiscal
