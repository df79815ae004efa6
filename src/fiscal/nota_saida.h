// An output invoice while it is edited: header amounts, items, services and
// duplicates held in memory. Only the save writes them; a cancel just drops the
// object. The rules here are the screen's amount rules (total while typing,
// discount apportionment, header totals, services, duplicates), all in cents.
#pragma once

#include "moeda/moeda.h"

#include <QDate>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace fiscal {

struct ItemNota {
    QString codigo;         // c000062.CODIGO, drawn before the save
    QString codProduto;
    QString codLancamento;  // the item's stock movement; "XXXXXX" when the sale already moved it
    QString csosn;
    double qtde = 0;
    core::Moeda unitario;
    core::Moeda subtotal;  // qtde × unitario, in cents
    core::Moeda desconto;
    core::Moeda total;
    double aliquotaIcms = 0;  // percent
    core::Moeda baseCalculo;
    core::Moeda valorIcms;
    core::Moeda baseSub;
    core::Moeda icmsSub;
    core::Moeda valorIpi;
    core::Moeda ipiDevolvido;
    core::Moeda isento;
    double pesoBruto = 0;  // per unit
    double pesoLiquido = 0;

    // The rest of the item's row as the item entry filled it; the save writes
    // them as they stand.
    int item = 0;  // ITEM; 0: its place in the list
    QString codBarra, unidade, cfop, cst, classificacao, cest, ncm, produto, complemento;
    QString codGrade, grade;  // the grid row (c000021) the item takes its stock from
    QString serial;           // the serial number sold (c000022), first 25 characters
    int origem = 0;
    double icmsReduzido = 0, margemAgregada = 0, aliquotaIpi = 0;
    core::Moeda outras;
    int ipiCst = 0;
    QString ipiCenq;
    double ipiDevQtd = 0;
    double pisAliquota = 0, cofinsAliquota = 0;
    core::Moeda pisBase, pisValor, cofinsBase, cofinsValor;
};

struct Duplicata {
    QString numero;  // "01", "02" ...
    QDate vencimento;
    QString documento;  // invoice number "/" instalment without zero-fill: 000123/2
    core::Moeda valor;
    QString tipo = QStringLiteral("DUPLICATA");
    QString codigo = {};  // c000117.CODIGO, drawn on "000062" at the first save
};

struct LinhaServico {
    QString codigo;
    QString servico;
    QString complemento;
    double qtde = 0;
    core::Moeda unitario;
    core::Moeda total;
};

// One row of a payment condition's instalment plan (c000016).
struct ParcelaPlano {
    int dias = 0;
    double percentual = 0;
    double juros = 0;
};

// An invoice this NF-e refers to (NFE_COMPLEMENTAR), kept by the invoice's code.
struct NotaReferenciada {
    QString codigo;  // drawn on "NFEREF" at the save
    QString numero;  // NUMNOTAREF, the referenced invoice's number
    QString chave;   // its access key
};

enum class ClasseSimples { Comum, SemCredito, ComCredito };

struct NotaSaida {
    QString codigo;
    QString numero;  // zero-filled to 6
    QDate data;
    bool descontoPorItem = false;  // SIT "S"
    core::Moeda valorProdutos;
    core::Moeda desconto;
    core::Moeda descontoItem;
    core::Moeda frete;
    core::Moeda seguro;
    core::Moeda outrasDespesas;
    core::Moeda baseCalculo;
    core::Moeda valorIcms;
    core::Moeda baseSub;
    core::Moeda icmsSub;
    core::Moeda valorTotalIpi;
    core::Moeda valorTotalIpiDev;
    core::Moeda valorIsentoIcms;
    core::Moeda totalNota;
    int itensQtde = 0;
    double pesoBruto = 0;
    double pesoLiquido = 0;
    std::array<LinhaServico, 6> servicos;
    core::Moeda servicosTotal;  // OS_TOTAL_GERAL
    double aliquotaIss = 0;     // OS_ISS, percent
    core::Moeda servicosIss;    // OS_TOTAL_ISS
    std::vector<ItemNota> itens;
    std::vector<Duplicata> duplicatas;

    // The header as the invoice screen left it; the save writes these as they
    // stand (c000061).
    QString cfop, natureza, codcliente, codfilial = QStringLiteral("000001"), codvendedor;
    QString movimento = QStringLiteral("S");  // "S" exit, "E" entry
    QString modelo, serie;                      // MODELO_NF (the model's SINTEGRA code), SERIE_NF
    QDate dataSaida;
    QString hora;  // "hh:nn"
    int tipoFinalidade = 0, indpres = 0, integracao = 0;
    QString operacao = QStringLiteral("V");  // "V" cash, "P" term, "B" bonus
    bool baixarEstoque = true;                // "Baixar Produto do Estoque"
    QString baixaEstoque;                     // BAIXA_ESTOQUE as read back; the save sets it
    QString custoVenda = QStringLiteral("V");
    QString codtransportador;
    int freteConta = 9;
    QString placa, placaUf;
    double volQtde = 0;
    QString volEspecie, volMarca, volNumero;
    QString fatFormaPgto;
    bool gerarReceber = false;   // "Lançar prestações no contas a receber"
    bool gerarDuplicata = false; // "Gerar duplicata mercantil"
    std::array<QString, 5> obs;
    std::array<QString, 5> inf;  // INF1 to INF5
    core::Moeda pis, cofins;     // kept by the item entry
    std::optional<int> nfeSituacao;
    // Read back from a stored invoice only (the save never writes them): the
    // NF-e file's path, the access key "Enviar" stored, FAT_TIPO.
    QString nfeXml, chave;
    std::optional<int> fatTipo;
    std::vector<NotaReferenciada> referenciadas;
};

// The total shown while freight, insurance, other expenses or the discount are
// typed; the ST amount only enters at the save (totalizarNota).
core::Moeda totalDigitado(const NotaSaida& nota);

struct ResultadoRateio {
    core::Moeda descontoAplicado;  // D
    core::Moeda somaSubtotais;     // S
};

// Spreads the discount over the items by their subtotals, in cents, the residue
// on the last item, so the shares always add up to the discount spread. The
// weight is the items' own subtotal sum, never a products value that may be
// out of date. Per invoice (descontoPorItem off) the items' own discounts win
// when any is set; per item, the header discount is spread unless there is
// none. Each item's total becomes qtde × unitario − its share.
ResultadoRateio ratearDesconto(NotaSaida& nota);

// Whether the item's ICMS was charged by substitution earlier (CST 60, or
// CSOSN 500 where the store's regime reads the CSOSN: CRT 1). Its BASE_SUB and
// ICMS_SUB are then the retained tax the NF-e reports (vBCSTRet, vICMSSTRet):
// this sale does not charge them, so they stay out of the header's ST and of
// the total, as they stay out of the NF-e's vST and vNF.
bool stRetida(const ItemNota& item, bool porCsosn);

// The header totals rebuilt from the items as they stand after the
// apportionment: weights (only when an item carries one), exempt amount, ICMS
// (nothing for a tax-substitute store; else freight, insurance and other
// expenses shared evenly over the items, counted on those with a base),
// ST (without the retained, stRetida), IPI, returned IPI, the item count,
// products value, discount and total, both rounded to cents. `porCsosn`: the
// store's CRT is 1.
void totalizarNota(NotaSaida& nota, const ResultadoRateio& rateio, bool lojaSubstituta, bool porCsosn = false);

// The save's amount steps in its order: the header's per-item discount is
// cleared, the discount apportioned, the header totals rebuilt.
void fecharTotais(NotaSaida& nota, bool lojaSubstituta, bool porCsosn = false);

// The Simples Nacional class of the invoice: a CSOSN 101 item gives the credit
// class, else a 201 item the class without credit.
ClasseSimples classeSimples(const NotaSaida& nota);

// INF1 to INF4 for a Simples Nacional store; `aliquotaCredito` is the store's
// credit rate (its ISS column), the credit taken on TOTAL_NOTA − ICMS_SUB.
std::array<QString, 4> textosSimples(const NotaSaida& nota, double aliquotaCredito);

// Line totals, the services total and the ISS (only when the rate is above 0;
// the ISS never enters the invoice total), then the invoice total with the
// services in it and the ST the items charge (the retained left out, as
// totalizarNota does).
void recalcularServicos(NotaSaida& nota, bool porCsosn = false);

// The duplicates from a payment condition's plan: instalment r due `dias`
// after the emission, worth its percentage of the total plus its interest,
// rounded to cents; a plan of 100 % without interest puts the rounding's cent
// on the last one, so the duplicates add up to the total. Replaces every
// duplicate of the invoice.
void duplicatasPorCondicao(NotaSaida& nota, const std::vector<ParcelaPlano>& plano);

// k equal duplicates, monthly from the emission (a day past the month's end
// falls on its last day), in cents with the residue on the last one.
void duplicatasIguais(NotaSaida& nota, int k);

// "DIFERENÇA:" of the billing page: the total less the duplicates' sum, shown
// as 0 when it lies strictly within ten cents.
core::Moeda diferencaFaturamento(const NotaSaida& nota);

}  // namespace fiscal

namespace fiscal {

// The payment breakdown of an output invoice while its screen is open: the
// means typed, and the invoice's products value and total it splits.
struct PagamentoNota {
    core::Moeda subtotal;  // the invoice's VALOR_PRODUTOS
    core::Moeda total;     // the invoice's TOTAL_NOTA
    core::Moeda dinheiro, chequeVista, chequePrazo, cartaoCredito, cartaoDebito, crediario, convenio, outros, boleto;
    core::Moeda desconto, acrescimo;  // only stored: they never change the amount to be paid
    core::Moeda soma() const;
    core::Moeda diferenca() const { return total - soma(); }
};

// A money value as a percent of the subtotal, and back (0 on a zero subtotal
// or percent).
double percentualDoSubtotal(const PagamentoNota& pagamento, core::Moeda valor);
core::Moeda valorDoPercentual(const PagamentoNota& pagamento, double percentual);

enum class DesfechoPagamento {
    Confirmado,
    SemPagamento,  // nothing to pay: the breakdown row goes, the invoice is saved without one
    Recusado,
};

enum class CampoPagamento { Nenhum, Dinheiro, Crediario, Convenio };

struct ConferenciaPagamento {
    DesfechoPagamento desfecho = DesfechoPagamento::Confirmado;
    QString mensagem;
    QString titulo;
    CampoPagamento foco = CampoPagamento::Nenhum;
    core::Moeda somaGravada;  // TOTAL of the breakdown row: the sum as typed, the change included
};

// The confirm's checks that need nothing but the amounts, in the screen's
// order: nothing typed puts the total in cash (or, on a zero total, ends as
// no payment); credit and agreement within the total; nothing short of the
// total; credit and agreement never together; a payment above the total
// comes off the cash as change, and is refused when the cash cannot give it
// (a card paying above the total never leaves a negative cash). The client's credit is checked after this by
// the caller (creditoCliente).
ConferenciaPagamento conferirPagamento(PagamentoNota& pagamento);

// The client's credit for the part sold on credit.
enum class SituacaoCredito { Livre, Bloqueado, EmObservacao, AcimaDoLimite };
struct ClienteCredito {
    int situacao = 1;
    core::Moeda limite;
    core::Moeda emAberto;  // the open receivables' VALOR_ATUAL
    std::array<QString, 4> observacoes;
};
SituacaoCredito creditoCliente(const ClienteCredito& cliente, core::Moeda crediario);
// The question or message each outcome shows, word for word.
QString textoCredito(SituacaoCredito situacao, const ClienteCredito& cliente);

// Whether the confirm writes the paid down payment ("/00"): part sold on
// credit or on an agreement, part paid in cash.
bool temEntrada(const PagamentoNota& pagamento);

}  // namespace fiscal
