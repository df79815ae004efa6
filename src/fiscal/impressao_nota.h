// Invoices on the pre-printed continuous form of a dot-matrix printer: the
// print lines of cl00004 with their page carry (one routine for the sale's
// paper invoice, the output invoice and the export memorandum), the ESC/P
// document of the form, and the output invoice's print with its three routes.
#pragma once

#include "core/relatorios.h"
#include "db/conexao.h"
#include "moeda/moeda.h"
#include "platform/relatorio.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>
#include <vector>

namespace fiscal {

// ---- the print lines and their page carry ----

// The settings row's form layout, all counted in cl00004 rows.
struct ConfigNotaPapel {
    int itensPagina = 0;      // NF_ITENS_PAGINA: the counter at which a form's item area is full (0: no pages)
    int saltoPagina = 0;      // NF_SALTO_PAGINA: where the skip between two forms ends
    int linhaTransporte = 0;  // NF_LINHA_TRANSPORTE
    int linhaSubtotal = 0;    // NF_LINHA_SUBTOTAL
};
ConfigNotaPapel lerConfigNotaPapel(db::Conexao& conexao);
// A skip that ends before the form is full would never end: such settings are
// refused before anything is built. The refusal's text, or nothing.
std::optional<QString> conferirConfigNotaPapel(const ConfigNotaPapel& config);

// One cl00004 row, as text (TEXTO10, the running number, is the writer's).
struct LinhaNotaPapel {
    QString CODPRODUTO, PRODUTO, CF, STR, UN, QTDE, UNITARIO, TOTAL, ICMS, IPI;
    QString TEXTO1, TEXTO2, TEXTO3, TEXTO4, TEXTO6, TEXTO7, TEXTO8, TEXTO9, CLASSIFICACAO_FISCAL;
};

// A rate or amount as the form's plain number: no trailing zeros, decimal comma.
QString numeroSimplesNota(double v);

inline const QString kLinhaTransportado = QStringLiteral("*** T R A N S P O R T A D O ***");

// An item's row and the lines of its complement text, each printed as a row of
// its own under it.
struct ItemPaginado {
    LinhaNotaPapel linha;
    QStringList complemento;
};

// The rows in print order: every item row and complement row counted on its
// form; a full form (the counter at or past NF_ITENS_PAGINA) closes with the
// skip rows up to NF_SALTO_PAGINA ("TRANSPORTAR" and subtotal marks), and the
// next form opens with the carry-in row. `semContar` (the sale invoice's
// discount) follows the items without taking a place, so its form has one row
// more; blank rows then fill the last form. The settings must have passed
// conferirConfigNotaPapel.
std::vector<LinhaNotaPapel> paginarLinhasNota(const std::vector<ItemPaginado>& itens, const ConfigNotaPapel& config,
                                              const std::optional<LinhaNotaPapel>& semContar = std::nullopt);

// The CFOP list of a form: the first item's CFOP and the first other one that
// is not empty ("5102/6102"); no third.
QString listaCfop(const QStringList& cfopsDosItens);

// Replaces this connection's cl00004 rows (a temporary table: another
// workstation's are never touched) with `linhas`, TEXTO10 numbering them in
// order, and commits. Texts longer than their column are cut to it.
void gravarLinhasNota(db::Conexao& conexaoLocal, const std::vector<LinhaNotaPapel>& linhas);
// This connection's cl00004 rows in print order.
std::vector<LinhaNotaPapel> lerLinhasNota(db::Conexao& conexaoLocal);

// ---- the form's document ----

inline constexpr int kColunaMarcaEntrada = 99;
inline constexpr int kColunaMarcaSaida = 84;
// An entry invoice ("E") marks column 99, any other 84.
int colunaMarcaNota(const QString& movimento);

struct OpcoesDocumentoNota {
    int colunaMarca = kColunaMarcaSaida;
    bool semValoresIcms = false;  // a Super Simples store prints no ICMS bases and amounts
    QString hora;                 // the time printed on the recipient's line, as it prints
    QString destinatario;         // client code of the recipient block; empty: the invoice's client
};

// The printed form of the invoice `codigoNota` (header, recipient and carrier
// read from the main connection) over `linhas`, in the printers' single-byte
// text with CR LF line ends. A missing invoice is a core::Erro.
QByteArray montarDocumentoNota(db::Conexao& conexao, const QString& codigoNota,
                               const std::vector<LinhaNotaPapel>& linhas, const OpcoesDocumentoNota& opcoes);

// ---- the output invoice's print ----

// The item masks: the settings' quantity and value masks when com.ini's
// cod_nfi is 1, else the fixed ones.
struct FormatoItensNota {
    QString qtde = QStringLiteral("###,###,##0.000");
    QString unitario = QStringLiteral("###,###,##0.0000");
    QString total = QStringLiteral("###,###,##0.00");
};
FormatoItensNota formatoItensNota(int cod_nfi, const QString& mascaraQtde, const QString& mascaraValor);

// Complement text is wrapped at this many characters: a complement row then
// prints whole in the form's 59-column description.
inline constexpr int kLarguraComplemento = 59;
// The lines of a complement: its own line breaks, then word wrap (a word
// longer than the width is cut across lines); empty lines dropped.
QStringList quebrarComplemento(const QString& texto, int largura = kLarguraComplemento);

// What the preparation leaves for the routes.
struct ImpressaoNota {
    QString codigo, movimento;
    std::vector<LinhaNotaPapel> linhas;  // as written to cl00004
    core::LinhaRelatorio relatorio;      // the L000003 row as written
    double quantidadeTotal = 0;          // the items' quantities added up
};

// The preparation: a refused layout is a core::Erro before anything; then the
// cl00004 rows (items with serial and grid, their complement rows, the page
// carry), LINHA4 (unconditional discount), LINHA5 (CFOP summary), LINHA6
// (empty) and LINHA8 (CFOP list) written into L000003, and the total quantity.
ImpressaoNota prepararImpressaoNota(db::Conexao& conexao, db::Conexao& conexaoLocal, const QString& codigoNota,
                                    const ConfigNotaPapel& config, const FormatoItensNota& formato);

// The CFOP summary over the items' totals per CFOP (in CFOP order) with the
// header's additions split evenly among the groups (the remainder on the last).
QString resumoCfop(const std::vector<std::pair<QString, core::Moeda>>& totaisPorCfop, core::Moeda acrescimos);

inline const QString kModeloNotaPagina = QStringLiteral("rel\\f000061.fr3");

// Route "01 - Fonte Windows": LINHA9/LINHA10 (the exit or entry mark) and
// VALOR1 (the total quantity) written into L000003, then the template over
// fsnotafiscal, fsnotafiscal_item (this connection's cl00004), the client, the
// carrier and fxrelatorio as just written. A missing template is a
// platform::ErroRelatorio naming the file.
platform::Documento documentoNotaPagina(db::Conexao& conexao, db::Conexao& conexaoLocal, ImpressaoNota& impressao);

// Route "02 - Fonte MS-DOS": the form over this connection's cl00004 rows, the
// time as hh:mm:ss, the mark by the invoice's movement.
QByteArray documentoNotaTexto(db::Conexao& conexao, db::Conexao& conexaoLocal, const ImpressaoNota& impressao,
                              const QTime& hora);

// Route "03 - Personalizado": cl00004 rebuilt as the numbered item list of a
// custom layout (no product "777777"; the product's fiscal classification in
// CLASSIFICACAO_FISCAL, its CSOSN in TEXTO9 and its barcode in TEXTO6), and
// the discount row when the invoice has one. Nothing is printed.
std::vector<LinhaNotaPapel> linhasPersonalizadas(db::Conexao& conexao, db::Conexao& conexaoLocal,
                                                 const QString& codigoNota, const FormatoItensNota& formato);

}  // namespace fiscal
