// Saving an output invoice: a new one started with its code, the header's
// required fields, and the one posting that writes everything the invoice
// holds in memory.
#pragma once

#include "caixa/cheques.h"
#include "core/erro.h"
#include "fiscal/nota_saida.h"
#include "fiscal/pagamento_nota.h"
#include "produtos/entregas.h"

#include <QList>
#include <optional>
#include <vector>

namespace db {
class Conexao;
}

namespace fiscal {

// A new invoice: its CODIGO drawn on "000061" at once (the store's number as
// the key would collide between workstations), the proposal of the store's
// counter as its number, the emission and exit dates `hoje`.
NotaSaida iniciarNotaSaida(db::Conexao& conexao, db::Conexao& econexao2, const QString& loja, const QDate& hoje);

// The referenced invoices stored for an invoice, by its code (another invoice
// with the same number never shows them).
std::vector<NotaReferenciada> lerReferenciadas(db::Conexao& conexao, const QString& codNota);

// A referenced invoice's number or key that does not fit its column: the
// refusal naming it.
std::optional<QString> conferirReferenciada(const NotaReferenciada& r);

enum class CampoNota { Cliente, Cfop, Numero, Modelo, Data, Filial };

class RecusaNota : public core::Erro {
public:
    RecusaNota(const QString& texto, CampoNota campo) : core::Erro(texto), campo_(campo) {}
    CampoNota campo() const { return campo_; }

private:
    CampoNota campo_;
};

// The required header fields in the save's order: the first one missing.
std::optional<RecusaNota> conferirCabecalhoNota(const NotaSaida& nota);

// What the payment step ended with.
struct PagamentoGravado {
    DesfechoPagamento desfecho = DesfechoPagamento::Confirmado;  // Confirmado or SemPagamento
    PagamentoNota valores;
    core::Moeda somaGravada;  // conferirPagamento's
};

struct GravacaoNota {
    bool nova = true;  // not stored yet: its number is taken and the counter moves (a stored header is an edit)
    std::optional<QString> numeroDigitado;   // a new invoice's number as typed; none: the proposal left as shown
    qint64 numeroMostrado = 0;               // the proposal shown
    std::optional<PagamentoGravado> pagamento;  // none: the breakdown is left as it is (an invoice without items)
    QList<caixa::Cheque> cheques;               // what the cheque entry collected for this save
    std::vector<produtos::Entrega> entregas;    // what the delivery control handed over
    // The coupon this invoice imported and its fiscal printer, for its
    // movements. The coupon's sale already sold the items' serials: the save
    // neither marks nor returns them (marking would find them out of stock).
    QString cupomNumero;
    QString ecfSerie;
};

struct NotaGravada {
    QString numero;
    bool numeroDiferente = false;  // another workstation took the number shown
    bool receberMantido = false;   // a receivable was paid: kReceberPago, the receivables kept
};

inline constexpr const char* kReceberPago =
    "Esta nota fiscal possue prestações que já foram feito pagamentos! Não será possível recriar as prestações!";

// Saves the invoice: the required fields first (RecusaNota, nothing drawn or
// written), then the codes its new items, movements and duplicates lack are
// drawn in blocks, and in one core::postar, in the save's order: the number
// (new invoices, tomarNumeroNota), the header with the amounts rebuilt
// (fecharTotais) and the first four duplicates, the receivables
// ("NF" + CODIGO, kept whole when one is paid), the items keyed by code with
// their grid stock and serial marks by difference from what is stored (removed
// items give theirs back), one movement per item (the one its CODLANCAMENTO
// names updated, else inserted; none for "XXXXXX"), the duplicates, the
// referenced invoices (replaced, each keyed by a drawn code), the
// payment's "/00" down payment (deleted, then written when there is one), the
// breakdown row, cheques and deliveries (after a payment step, the ones an
// earlier save wrote are replaced). Saving again rewrites the same rows.
// Any failure leaves nothing written and `nota` as it was but for the codes
// drawn; on success `nota` holds what was stored.
NotaGravada gravarNotaSaida(db::Conexao& conexao, db::Conexao& econexao2, NotaSaida& nota, const GravacaoNota& g);

// The header row and the item rows of an invoice as they stand in `nota`
// (codes drawn, amounts final), keyed by code, inside the caller's posting:
// for an import that fills the invoice itself and moves no stock.
void gravarCabecalhoNota(db::Conexao& conexao, const NotaSaida& nota);
void gravarItensNota(db::Conexao& conexao, const NotaSaida& nota);

}  // namespace fiscal
