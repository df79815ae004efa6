// The NF-e acts on an accepted output invoice that go to the tax authority after it was authorised: the
// correction letter (stored in NFE_CCE) and its print, the cancellation event, and the disablement of a number
// range or of the invoice's own number.
#pragma once

#include "core/erro.h"
#include "fiscal/comandos_nota.h"
#include "fiscal/emissao_nfe.h"  // kXmlNaoEncontrado: one text for both

#include <QDateTime>
#include <QString>

namespace db {
class Conexao;
}

namespace nfe {
class TDUVoNFe;
class TDUVoNFeDANFEFR;
}  // namespace nfe

namespace fiscal {

// A request refused before anything is sent; the text names what is wrong.
class RecusaEvento : public core::Erro {
public:
    using core::Erro::Erro;
};

inline constexpr int kMinimoTextoEvento = 15;
inline constexpr const char* kCorrecaoCurta = "A correção deve ter no mínimo 15 caracteres.";
inline constexpr const char* kJustificativaCurta = "A justificativa deve ter no mínimo 15 caracteres.";
inline constexpr const char* kNotaCancelada = "Esta nota já foi cancelada!";

// The store the act speaks for: the invoice's own, or the first one when the invoice names none that exists.
struct LojaEvento {
    QString codigo, cnpj;
    int conhecimento = 0;
};
LojaEvento lojaDaNota(db::Conexao& conexao, const QString& codFilial);

// The note's file loaded alone in the component's list; RecusaEvento with kXmlNaoEncontrado when it is missing
// or holds no note.
void carregarNotaEvento(nfe::TDUVoNFe& componente, const QString& nfeXml);

// ---- correction letters

// The next letter's sequence: the largest NUMCCE stored for the note's key plus 1 (the rows of the invoice's
// number when none has the key), 1 for the first. The authority refuses a sequence it already registered.
int proximaSequenciaCce(db::Conexao& conexao, const QString& chave, const QString& numero);

// The batch number of a letter: the moment as "yymmddhhmm", ten digits that pass the 32-bit limit from 2022 on.
qint64 loteCartaCorrecao(const QDateTime& momento);

// The text as the letter carries it: accents replaced by plain letters, trimmed.
QString textoCorrecao(const QString& digitado);

struct ResultadoCce {
    bool registrada = false;  // 135 or 136: the row is stored
    int cStat = 0;
    QString xMotivo;
    int sequencia = 0;
    // The sequence first tried was held by a letter of another text whose answer was lost: that letter, stored
    // from the authority's record, and its text. This letter then went as the next sequence.
    int sequenciaJaRegistrada = 0;
    QString textoJaRegistrado;
};

// Sends the invoice's correction letter (its file loaded, the store's CNPJ, the next sequence, the batch of
// `agora`) and, when the authority registers it, stores the NFE_CCE row with every column and commits it. A
// duplicate (573) whose registered letter has another text (an earlier letter whose answer was lost) stores that
// letter's row from the authority's record, and sends this text once more as the next sequence.
// A text shorter than 15 characters or a missing file is refused before sending (RecusaEvento); the
// authority's refusal of the batch or of the letter comes back in the result; a transport failure raises
// the component's error.
ResultadoCce enviarCartaCorrecao(db::Conexao& conexao, db::Conexao& econexao2, nfe::TDUVoNFe& componente,
                                 const NotaDoComando& nota, const QString& correcao,
                                 const QDateTime& agora = QDateTime::currentDateTime());

// The processed event of the invoice's last letter (the largest sequence of its key, else of its number);
// empty when it has none.
QString ultimaCartaCorrecao(db::Conexao& conexao, const QString& chave, const QString& numero);

// Prints a letter's processed event with the event template beside the program (nfe/danfe/EVENTOS), the
// invoice's note loaded with it when its file is there. Raises the component's or the report's error.
void imprimirCartaCorrecao(nfe::TDUVoNFe& componente, nfe::TDUVoNFeDANFEFR& danfe, const QString& xmlEvento,
                           const QString& nfeXml);

// ---- cancellation at the tax authority

// What refuses the cancellation before anything is sent: an invoice cancelled already (kNotaCancelada) and a
// receivable of it with a payment (kPrestacaoPaga), as the reversal could not undo that payment.
void conferirCancelamentoNFe(db::Conexao& conexao, const NotaDoComando& nota);

struct ResultadoCancelamento {
    bool registrado = false;  // 135, or 155 (registered out of time): the invoice is cancelled at the authority
    int cStat = 0;
    QString xMotivo;
    QString resposta;  // the authority's answer text
    QString protocolo;
    // Registered but not reversed here: why (a receivable paid meanwhile, a lock); empty when reversed.
    QString estornoPendente;
};

// What is left to undo of an invoice cancelled at the authority whose reversal was held back, and how to finish it.
QString textoEstornoPendente(const QString& numero, const QString& motivo);

// Sends the cancellation event of the accepted invoice (its file loaded; the authorisation protocol from the
// file or a query) in the batch `lote`, after conferirCancelamentoNFe and a justification of 15 to 255
// characters. Registered, the authority's cancellation is committed first on its own (registrarCancelamentoNaSefaz:
// state 8, protocol, the processed event written beside the note's file as "110111<key>01-procEventoNFe.xml"),
// whatever follows; then the invoice is reversed and marked cancelled in one posting (cancelarNotaSaida from the
// authority, the justification as MOTIVO). A reversal refused or failed leaves the invoice cancelled at the
// authority and still active here, the reason in estornoPendente; the list's local cancellation finishes it. Any
// other answer changes nothing; a transport failure raises the component's error.
ResultadoCancelamento cancelarNFe(db::Conexao& conexao, nfe::TDUVoNFe& componente, const NotaDoComando& nota,
                                  qint64 lote, const QString& justificativa,
                                  const QDateTime& agora = QDateTime::currentDateTime());

// ---- number disablement

struct PedidoInutilizacao {
    QString cnpj, justificativa;
    int ano = 0, modelo = 55, serie = 0, inicial = 0, final = 0;
};

// A field of the request read as a whole number; anything else is refused naming the field and the text.
int campoInutilizacao(const QString& nome, const QString& texto);

// The request for the invoice's own number (inutilizacaoDaNota's year, number, series and store) with the reason.
PedidoInutilizacao pedidoDaNota(const InutilizacaoDaNota& dados, const QString& justificativa);

// Sends the request through the component's web services; a justification shorter than 15 characters is
// refused before anything is built; the authority's refusal raises with its message. Returns the answer's text, or,
// for a range disabled there whose proof never came (its first answer lost), the text saying so.
QString inutilizarNumeracao(nfe::TDUVoNFe& componente, const PedidoInutilizacao& pedido);

}  // namespace fiscal
