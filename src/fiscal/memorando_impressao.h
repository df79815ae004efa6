// The export memorandum's print: the item lines of its export invoice laid
// on the pre-printed form's pages (carry rows between forms), the report row's
// subtotal texts, and the page report rel/f000100.xml.
#pragma once

#include "core/relatorios.h"
#include "fiscal/memorando.h"
#include "platform/relatorio.h"

#include <optional>
#include <vector>

namespace fiscal {

// The settings' form layout, in print lines (NF_ITENS_PAGINA, NF_SALTO_PAGINA,
// NF_LINHA_TRANSPORTE, NF_LINHA_SUBTOTAL).
struct PaginaFormulario {
    int itensPagina = 0, saltoPagina = 0, linhaTransporte = 0, linhaSubtotal = 0;
};
PaginaFormulario lerPaginaFormulario(db::Conexao& conexao);
// A skip that ends before the form is full would never end: such settings are
// refused before anything is built. The refusal's text, or nothing.
std::optional<QString> conferirPaginaFormulario(const PaginaFormulario& pagina);

// One print line, as the invoice's print lines hold it (all text).
struct LinhaMemorando {
    QString CODPRODUTO, PRODUTO, QTDE, UNITARIO, TOTAL, CF, STR, UN, ICMS, IPI;
    QString TEXTO1, TEXTO2, TEXTO3, TEXTO4, TEXTO6, TEXTO7, TEXTO8;
};

struct ItemMemorando {
    QString codproduto, produto, unidade, classificacao, cst, cfop, codgrade;
    double qtde = 0;
    core::Moeda unitario, total;
    double icms = 0, ipi = 0;
};

// The lines in print order: items, the rows that skip to the next form (the
// "TRANSPORTAR" and subtotal marks), the carry-in row before the next item,
// and blank rows that fill the last form. A form counts as full once the
// counter reaches NF_ITENS_PAGINA (never skipped past), and the settings must
// have passed the check above.
std::vector<LinhaMemorando> montarLinhasMemorando(const std::vector<ItemMemorando>& itens,
                                                  const PaginaFormulario& pagina);

// What a print of one memorandum shows: its export invoice (none when it no
// longer exists: no item lines, empty subtotals), the lines and the report
// row's LINHA4 (discount), LINHA5/LINHA6 (the subtotals of the first two
// CFOPs), LINHA8 (the CFOP list), VALOR1/VALOR2 (the two subtotals).
struct ImpressaoMemorando {
    Memorando memorando;
    std::optional<NotaExportacao> nota;
    std::vector<LinhaMemorando> linhas;
    core::LinhaRelatorio relatorio;
};

// Reads the memorandum's invoice and items and lays them out; a refused form
// layout is a core::Erro before anything is read. Writes nothing.
ImpressaoMemorando prepararImpressaoMemorando(db::Conexao& conexao, const Memorando& memorando,
                                              const PaginaFormulario& pagina);

inline const QString kModeloMemorando = QStringLiteral("rel\\f000100.fr3");

// "01 - Fonte Windows": the report row gets the entry/exit marks (LINHA9 "X"
// for an exit invoice, LINHA10 for an entry one) and is written to L000003;
// the template (an empty report when its file is missing) is laid out over
// the datasets fsmemorando, fsmemorando_entrada, fsnotafiscal_item,
// fsnotafiscal_fornecedor, fxemitente and fxrelatorio (the row just written).
platform::Documento montarMemorandoWindows(db::Conexao& conexao, db::Conexao& conexaoLocal,
                                           ImpressaoMemorando& impressao);

}  // namespace fiscal
