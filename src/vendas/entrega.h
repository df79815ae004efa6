// What leaves the shop with each sale: the delivery guide handed over at the
// sale closing or the invoice payment, the later deliveries of what a client
// still has to receive, their printouts (roll, continuous form, page) and the
// rows of the deliveries table c000115, which are only ever inserted.
#pragma once

#include "core/relatorios.h"
#include "db/conexao.h"
#include "fiscal/nota_saida.h"
#include "platform/relatorio.h"
#include "produtos/entregas.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

namespace vendas {

// The sale code of a delivery that belongs to no sale.
inline const QString kVendaAvulsa = QStringLiteral("000000");

// One line of a guide. The guide of a sale fills item, codigo … unidade and
// the three quantities; a later delivery also the sale, its date and what
// was delivered before.
struct LinhaGuia {
    QString item;      // "001", …; empty for a loose item
    QString codvenda;  // kVendaAvulsa for a loose item
    QDate dataVenda;
    QString codigo, produto, unidade;
    double qtdeVendida = 0, qtdeJaEntregue = 0, qtdeEntregue = 0, qtdeSaldo = 0;

    bool avulsa() const { return codvenda == kVendaAvulsa; }
};

// One line per item with a quantity above 0, everything leaving now, in item
// order (the opener's part of showing the guide).
struct ItemGuia {
    QString item, codigo, produto, unidade;
    double qtde = 0;
};
std::vector<LinhaGuia> linhasGuia(const std::vector<ItemGuia>& itens);

// Leaving the "Entregue" cell of a sale's guide: what exceeds the sold
// quantity comes back to it (a negative to 0) and the balance follows.
void conferirEntregueGuia(LinhaGuia& l);
// Leaving the "Entregar" cell of a later delivery: at most what remains of
// the sale. A loose item belongs to no sale and has no such cap: whatever is
// handed over is also what it sells.
void conferirEntregar(LinhaGuia& l);

// What the guide of a sale hands its opener's posting: every line, those
// with nothing delivered too (they keep the item pending), dated the sale's day.
std::vector<produtos::Entrega> entregasDaGuia(const std::vector<LinhaGuia>& linhas);

// The client as the guides print it (c000007).
struct ClienteGuia {
    QString codigo, nome, endereco, bairro, cidade, uf, cep, telefone1, celular, telefone2, complemento;
    QString telefones() const;  // telefone1/celular/telefone2
};
std::optional<ClienteGuia> lerClienteGuia(db::Conexao& conexao, const QString& codigo);
// Refusal when the guide's client is not registered.
inline const QString kClienteGuiaAusente = QStringLiteral("Houve erro na procura do cliente! Impossível prosseguir!");

// The print models in the order of "Modelo da Impressão:" (core::listaEntregaImpressao).
enum class ModeloGuia { Bobina = 0, Razao = 1, Carta = 2, Pagina = 3 };

struct CabecalhoGuia {
    bool avulsa = false;       // a later delivery: "AVULSA" in place of the sale
    QString codvenda;
    QDate dataVenda;
    QString codcaixa, vendedor;
    QString codcliente, nomeCliente;  // as the opener shows them
    ClienteGuia cliente;
};

// The guide of an output invoice at its payment: the invoice's code in the
// sale's place (the rows the invoice's posting writes carry it), its date,
// client and salesman; an invoice has no desk.
CabecalhoGuia cabecalhoGuiaNota(db::Conexao& conexao, const fiscal::NotaSaida& nota);

struct FormatoGuia {
    QString fantasia, endereco, cidade, cep, telefone;  // the emitter's vemp_ values
    QString mascaraQtde = QStringLiteral("###,###,##0.00");
    int subirPapel = 0;  // BOBINA_SUBIRPAPEL
};

// The roll and the two continuous forms, `copias` times in a row (0: no
// bytes). Only lines with something delivered now print.
QByteArray montarGuia(ModeloGuia modelo, const CabecalhoGuia& c, const std::vector<LinhaGuia>& linhas,
                      const FormatoGuia& f, int copias, const QDate& hoje, const QTime& hora);
// The same written to the sale printer's target, which is emptied even with 0
// copies; a target that cannot be written raises platform::ErroImpressora.
void imprimirGuia(const QString& porta, ModeloGuia modelo, const CabecalhoGuia& c,
                  const std::vector<LinhaGuia>& linhas, const FormatoGuia& f, int copias, const QDate& hoje,
                  const QTime& hora);

// The page model: LINHA10 (the sale, or "AVULSA"), LINHA6 (its date), LINHA9
// (the desk) and LINHA8 (the salesman) written into the work row, whose other
// columns keep what they held, and the datasets of rel/F000048_2: fs_entrega
// (the lines with something delivered now), fscliente, fxemitente and
// fxrelatorio from the row just written.
platform::Dados dadosGuiaPagina(db::Conexao& conexao, db::Conexao& ConexaoLocal, const CabecalhoGuia& c,
                                const std::vector<LinhaGuia>& linhas, const QDate& hoje);
// A missing template gives an empty page, as this print always did.
platform::Documento montarGuiaPagina(const platform::Dados& dados);

// ---- The deliveries of a client ----

// One list line: a product of one sale of the client.
struct LinhaEntregas {
    QString codproduto, produto, unidade, codvenda;
    QDate dataVenda;
    double vendido = 0, qtdeEntregue = 0, qtdeSaldo = 0;
};
// "A Entregar" (todas false): the lines with something still to deliver;
// "Todas as Notas": every line that sold something.
std::vector<LinhaEntregas> listarEntregas(db::Conexao& conexao, const QString& codcliente, bool todas);
// The same as the dataset "fsentr" of rel/F000169.
platform::Dataset datasetEntregasCliente(db::Conexao& conexao, const QString& codcliente, bool todas);
// What every client still has to receive, by client name ("fsent_todos" of rel/F000171).
platform::Dataset datasetEntregasPendentes(db::Conexao& conexao);
// The client's record as "fscliente".
platform::Dataset datasetClienteEntrega(db::Conexao& conexao, const QString& codcliente);

// The deliveries made of one list line, by date. Only the client's own: a
// loose product's line would otherwise show every client's loose deliveries.
struct EntregaRealizada {
    QDateTime data;
    double qtde = 0;
};
std::vector<EntregaRealizada> entregasRealizadas(db::Conexao& conexao, const QString& codcliente,
                                                 const QString& codproduto, const QString& codvenda);

// A client typed into the deliveries screen: the first six characters as a
// zero-filled code; failing that the clients whose name begins with the text
// (case ignored). `nomes` counts up to two of them.
struct ClienteEncontrado {
    QString codigo, nome;
};
struct BuscaClienteEntrega {
    std::optional<ClienteEncontrado> cliente;  // exactly one found
    int encontrados = 0;                       // 0, 1 or 2 (two or more)
};
BuscaClienteEntrega buscarClienteEntrega(db::Conexao& conexao, const QString& texto);
std::optional<ClienteEncontrado> lerClienteEntrega(db::Conexao& conexao, const QString& codigo);

// A new delivery's grid: one line per list line with something to deliver,
// numbered from "001", nothing handed over yet.
std::vector<LinhaGuia> linhasNovaEntrega(const std::vector<LinhaEntregas>& lista);
// A loose item of a product (c000025), dated today; nothing for an unknown code.
std::optional<LinhaGuia> linhaAvulsa(db::Conexao& conexao, const QString& codproduto, const QDate& hoje);

// The delivery written in one posting, every line, at `agora`. A line of a
// sale adds nothing to what was sold (qtde_vendida 0), so the list's sums
// stay true; a loose line sells what it hands over. Nothing is written when
// any insert fails.
void gravarEntregaAvulsa(db::Conexao& conexao, const QString& codcliente, const std::vector<LinhaGuia>& linhas,
                         const QDateTime& agora);

}  // namespace vendas
