// The review of the last Sintegra build: the notes of the work tables, the
// period's transport documents and the inventory as the pages "Registros"
// and "CFOP" list them, the reviewer's mark, the inventory stamp and the
// three lists of notes printed from the review.
#pragma once

#include "db/conexao.h"
#include "moeda/moeda.h"
#include "platform/relatorio.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace sped {

enum class PaginaRevisao {
    Recebidas,   // SINTEGRA_ENTRADA
    Emitidas,    // SINTEGRA_SAIDA, own entries "E"
    Saida,       // SINTEGRA_SAIDA, outputs "S"
    Entrada70,   // the period's received freight documents (c000087)
    Saida70,     // the period's issued transport documents (c000068)
    Inventario,  // INVENTARIO
    Cfop,        // SINTEGRA_SAIDA by CFOP
};

struct ColunaRevisao {
    QString campo;   // the column as the statement names it, and the only thing a sort may name
    QString titulo;  // the grid's title
};

// The grid's columns of a page, in order.
const std::vector<ColunaRevisao>& colunasRevisao(PaginaRevisao pagina);

// What a page is asked for: "Filtrar:" with "CFOP" or "Nota Fiscal", and the
// column whose title was clicked (its position among the page's columns; -1
// the page's own order). The filter is passed as a parameter, never as text
// of the statement.
struct FiltroRevisao {
    QString texto;
    bool porNota = false;
    int ordem = -1;
};

struct LinhasRevisao {
    std::vector<QVariantList> linhas;  // the page's columns, in order
    // the notes pages' rows: what identifies a work-table header (for the mark)
    struct Chave {
        QString codigo, tipo, cfop;
        double aliquota = 0;
    };
    std::vector<Chave> chaves;
    core::Moeda total;  // "Total das Notas Fiscais:" (notes pages and "70 - Entrada")
};

// The filter's text of a number: left-filled with "0" to six, as the box shows it.
QString notaFiltroRevisao(const QString& texto);

// Reads a page; the transport pages follow the period, the others show the
// last build whatever the period.
LinhasRevisao lerPaginaRevisao(db::Conexao& conexao, PaginaRevisao pagina, const FiltroRevisao& filtro,
                               const QDate& inicio, const QDate& fim);

// The reviewer's mark of a notes page's row: 1 becomes 0, anything else 1;
// committed at once in a short transaction of its own. Answers the new mark
// (-1 when the row is no longer there: another build replaced it).
int alternarMarcaRevisao(db::Conexao& conexao, PaginaRevisao pagina, const LinhasRevisao::Chave& chave);

// The date the inventory stamp gives: 31/12 of the year a month before today.
QDate dataCarimboInventario(const QDate& hoje);
// Every product's inventory snapshot (date, stock, cost), committed in a
// transaction of its own; the rows changed.
int carimbarInventario(db::Conexao& conexao, const QDate& hoje);

// The list screen's entries and their templates.
QStringList relatoriosListaSintegra();
QString modeloListaSintegra(int relatorio);

struct PedidoListaSintegra {
    bool entrada = true;        // the input notes (else the output notes)
    int relatorio = 0;          // position in relatoriosListaSintegra()
    PaginaRevisao pagina = PaginaRevisao::Recebidas;  // the notes page the list was opened on
    FiltroRevisao filtro;       // as the page last read its rows (the first entry follows it)
    QString dataInicial, dataFinal;  // the Sintegra screen's boxes as typed
};

// The notes (`fsnota`, with the partner's name in FORNECEDOR) and the
// purchases' items (`fsnota_item`, linked by CODNOTA) of a list.
platform::Dataset notasListaSintegra(db::Conexao& conexao, const PedidoListaSintegra& p);
platform::Dataset itensListaSintegra(db::Conexao& conexao, const PedidoListaSintegra& p);

// Reads the notes, writes the report's heading row (LINHA1 the list's title,
// LINHA7 the period) and lays the template out. A missing template raises
// platform::ErroRelatorio before the heading row is written.
platform::Documento gerarListaSintegra(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const PedidoListaSintegra& p);

}  // namespace sped
