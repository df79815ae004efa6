// The list's local commands on one output invoice: delete and zero, each one posting; and the rule for the XML
// file a delete may remove.
#pragma once

#include "core/erro.h"

#include <QDate>
#include <QString>
#include <optional>

namespace db {
class Conexao;
}

namespace fiscal {

// What the commands read of an invoice before acting.
struct NotaDoComando {
    QString codigo, numero, movimento, baixaEstoque, nfeXml, chave, codfilial, modelo, serie, motivo;
    QString protocoloCancelamento, xmlCancelamento;  // the authority's registration of its cancellation
    QDate data;
    int situacao = 0;
    std::optional<int> nfeSituacao;
};
std::optional<NotaDoComando> lerNotaDoComando(db::Conexao& conexao, const QString& codigo);

// A command that met a rule; the text and title the screen shows.
class RecusaComandoNota : public core::Erro {
public:
    RecusaComandoNota(const QString& titulo, const QString& texto) : core::Erro(texto), titulo_(titulo) {}
    QString titulo() const { return titulo_; }

private:
    QString titulo_;
};

inline constexpr const char* kPrestacaoPaga =
    "Esta nota fiscal possue prestações que já foram feito pagamentos! Favor verificar!";
inline constexpr const char* kNotaEnviadaSemRetorno =
    "Nota enviada à SEFAZ e aguardando retorno: consulte-a antes de excluir, ela pode ter sido autorizada.";
inline constexpr const char* kNotaJaCancelada = "Esta nota fiscal já está CANCELADA!";
inline constexpr const char* kNotaNaoEncontrada = "Nota fiscal não encontrada! Outra estação pode tê-la excluído.";
inline constexpr const char* kNotaDenegada =
    "NF-e denegada pela SEFAZ: a nota e o seu número ficam registrados como denegados. Ela não pode ser excluída, "
    "cancelada nem ter o número inutilizado.";
inline constexpr const char* kNotaCanceladaNaSefaz =
    "NF-e cancelada na SEFAZ: ela fica registrada como cancelada e não pode ser excluída.";

// Whether the authority registered the invoice's cancellation: its protocol stored, or, for one cancelled before
// the protocol was kept, state 8 over a file that holds the authorisation.
bool canceladaNaSefaz(const NotaDoComando& n);

// What refuses deleting the invoice whatever its receivables: accepted (6), sent and not answered (5), denied (7)
// or cancelled at the authority. The authority keeps all of these; the number stays in the books.
std::optional<RecusaComandoNota> recusaExclusao(const NotaDoComando& n);

// A rejected note (left at 4, its number possibly spent at the authority) of model 55: the delete first asks to
// disable its number, as the local cancellation does.
bool inutilizarAntesDeExcluir(const NotaDoComando& n);

// Whether a receivable ("NF" + CODIGO) of the invoice has a payment.
bool temPrestacaoPaga(db::Conexao& conexao, const QString& codigo);

// Deletes the invoice in one core::postar: its duplicates and receivables (the down payment too); an active
// invoice's movements, grid stock (+ QTDE for an exit invoice, − for an entry one, when it took stock) and serials
// back in stock; the items (a cancelled invoice's too: its stock went back at the cancellation); then the header.
// Inside the posting, read again: recusaExclusao (states 5, 6, 7, or cancelled at the authority), a paid
// receivable or an invoice gone meanwhile refuse it (RecusaComandoNota) and nothing changes. Returns the invoice as
// it was, for the XML file.
NotaDoComando excluirNotaSaida(db::Conexao& conexao, const QString& codigo);

// The invoice's XML file, removed only when it is a regular file inside the NF-e folder whose name ends in
// "-nfe.xml" and that holds no authorisation: a path read from the database never removes anything else, and an
// authorised note's file stays, as the law keeps it. True when it was removed.
bool excluirXmlNota(const QString& arquivo, const QString& pastaNFe);

// Zeroes a cancelled invoice's values, items and header, in one core::postar; an active one is refused
// ("Esta nota fiscal não está cancelada!"). The states are not touched.
void zerarNotaSaida(db::Conexao& conexao, const QString& codigo);

// Who cancels: the list's local command, or the answer 135 of the authority to the cancellation event.
enum class OrigemCancelamento { Local, Autoridade };

// Cancels the invoice in one core::postar, the header locked and read again first: its duplicates and receivables
// deleted; each item's movement deleted, its grid stock given back (+ QTDE for an exit invoice, − for an entry one,
// when the invoice took stock) and its serial back in stock; the items kept; then MOTIVO (its first 40 characters),
// SITUACAO_A "C", SITUACAO 2 and NFE_SITUACAO 8. The reason is asked before the call.
// Refused (RecusaComandoNota, nothing changed): an invoice gone, a paid receivable (kPrestacaoPaga: the authority's
// caller checks temPrestacaoPaga before sending the event, as nothing here can undo that), and for the local
// command an invoice already cancelled (kNotaJaCancelada), accepted meanwhile (state 6) or denied (7, kNotaDenegada:
// the authority keeps it denied, it cannot be cancelled nor its number disabled). From the authority an invoice
// cancelled before only takes the states and the reason, as its stock went back already; one the authority
// cancelled and whose reversal was held back (state 8, SITUACAO 1) is finished by either origin.
// Returns the invoice as it was before.
NotaDoComando cancelarNotaSaida(db::Conexao& conexao, const QString& codigo, const QString& motivo,
                                OrigemCancelamento origem = OrigemCancelamento::Local);

// The authority registered the cancellation: NFE_SITUACAO 8, its protocol, the file of the processed event and
// the justification as MOTIVO (40), committed at once on their own, before the reversal (which may be refused, by
// a receivable paid meanwhile).
void registrarCancelamentoNaSefaz(db::Conexao& conexao, const QString& codigo, const QString& protocolo,
                                  const QString& arquivo, const QString& motivo);

// The access key of an invoice: CHAVE, or the 44 digits the name of its NFE_XML file begins with; empty without.
QString chaveDaNota(const NotaDoComando& n);

// The authority answered that the note is authorised: NFE_SITUACAO 6, nothing else.
void marcarNotaAceita(db::Conexao& conexao, const QString& codigo);

// The sale an invoice was made from: not cancelled, NUMERO_CUPOM_FISCAL (the paper invoice's link) or CODNFSAIDA
// (the NF-e conversion's) equal to the invoice's number, the first by date and code; nothing without one.
std::optional<QString> vendaDaNota(db::Conexao& conexao, const QString& numero);

// What the disablement of a cancelled invoice's number sends.
struct InutilizacaoDaNota {
    QString cnpj;
    int ano = 0, modelo = 55, serie = 0, numero = 0;
};
inline constexpr const char* kJustificativaInutilizacao = "Inutilizacao por conta de cancelamento";
// The year of DATA, the invoice's number and series (the store's CONHECIMENTO when it has none) and its own store's
// CNPJ: the number was drawn in that store and series. core::Erro naming what is missing or not a number.
InutilizacaoDaNota inutilizacaoDaNota(db::Conexao& conexao, const NotaDoComando& n);

}  // namespace fiscal
