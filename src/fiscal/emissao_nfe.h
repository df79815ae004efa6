// The NF-e of an output invoice at the tax authority: build and send, transmit, query, the pending notes whose
// answer was lost, the DANFE, the mail and the server status. Headless: the list's screen asks the questions,
// shows the answers and runs the network part through an executor (a worker thread there, in place in tests).
#pragma once

#include "core/erro.h"
#include "core/email.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace db {
class Conexao;
}

namespace nfe {
class TDUVoNFe;
}

namespace fiscal {

// Runs the part that talks to the authority and returns when it is over, raising what it raised. The screen
// runs it on a worker thread with its NF-e buttons off; the work touches only the component.
using ExecutorNFe = std::function<void(const std::function<void()>&)>;
ExecutorNFe executarNoLugar();

inline constexpr const char* kXmlNaoEncontradoAposMontar = "Arquivo XML não encontrado!";
inline constexpr const char* kXmlNaoEncontrado = "Arquivo XML não econtraddo!";

// The file a command needs is not there; the text is the command's own.
class ArquivoXmlAusente : public core::Erro {
public:
    using core::Erro::Erro;
};

// "Enviar" on a cancelled note.
class RecusaEnvioNFe : public core::Erro {
public:
    using core::Erro::Erro;
};

// "Email" refused before anything is sent.
class RecusaEmailNFe : public core::Erro {
public:
    using core::Erro::Erro;
};

// The text of any failure as the screens show it.
QString textoDaFalha(const std::exception& e);
// "Erro ao criar/imprimir NFe!" + CR + "Mensagem: " + text.
QString mensagemErroNFe(const QString& texto);

// The question "Enviar" asks before acting again on a note in that state (4 to 7); none for the others.
std::optional<QString> perguntaEnvio(int situacao);

// The state an answer of the authority for one note gives: 100 and 150 authorised (6), 217 unknown there (4),
// 110, 301, 302 and 303 denied (7); nothing for any other.
std::optional<int> situacaoDaResposta(int cStat);

// The state, with the file and key when given, stored on the connection that commits at once.
void gravarSituacaoNFe(db::Conexao& autoCommit, const QString& codigo, int situacao);
void gravarArquivoNFe(db::Conexao& autoCommit, const QString& codigo, const QString& arquivo, const QString& chave,
                      int situacao);

// What became of a transmission.
struct DesfechoNFe {
    int situacao = 0;      // the state stored
    bool autorizada = false;
    int cStat = 0;         // the authority's code for the note, else for the batch; 0 without an answer
    QString mensagem;      // the failure's text; empty when authorised
    QString resposta;      // the authority's last answer text, for the answer panel
    QString chave;
};

// The box for a transmission not authorised: the same heading, and after "Mensagem:" what happened, "NF-e
// denegada" (7), "Resposta perdida" (5, sent and not answered) or "NF-e rejeitada", with the authority's code and
// text.
QString mensagemDesfechoNFe(const DesfechoNFe& d);

// The invoice's note built (MontarNFe), loaded from its file and stored as validated (4) with the file and the
// key. A refused build raises and stores nothing; a file missing after the build raises ArquivoXmlAusente with
// "Arquivo XML não encontrado!". Returns the file.
QString validarNFe(db::Conexao& conexao, db::Conexao& autoCommit, nfe::TDUVoNFe& componente, const QString& codigo,
                   const QDateTime& agora = QDateTime::currentDateTime());

// Sends the note of `arquivo` (batch 0, asynchronous, not compressed). State 5 is committed before the batch
// leaves; then 6 when authorised (the DANFE printed and written as PDF), 7 when denied, 5 while the note is left
// pending (the answer lost: it must be queried by key, never built again under another key), 4 for any other
// refusal or failure. A missing file raises ArquivoXmlAusente with "Arquivo XML não econtraddo!" and stores
// nothing. A failure of the DANFE after the authorisation raises with the state already stored.
DesfechoNFe transmitirNFe(db::Conexao& autoCommit, nfe::TDUVoNFe& componente, const QString& codigo,
                          const QString& arquivo, const ExecutorNFe& executar);

// "Enviar": the pending notes settled first; then the invoice read: a cancelled note (8) raises
// RecusaEnvioNFe ("Esta nota já foi cancelada!"), a note already validated or sent asks `prosseguir` with its
// state's question (false stops: nothing), any other is built, validated and transmitted.
std::optional<DesfechoNFe> enviarNFe(db::Conexao& conexao, db::Conexao& autoCommit, nfe::TDUVoNFe& componente,
                                     const QString& codigo, const ExecutorNFe& executar,
                                     const std::function<bool(const QString& pergunta)>& prosseguir,
                                     const QDateTime& agora = QDateTime::currentDateTime());

struct ConsultaNFe {
    int cStat = 0;
    QString xMotivo;
    QString resposta;
    std::optional<int> situacao;  // stored when the answer gives one
};

// The note of `arquivo` queried by its key (a pending note by the signed XML kept for it); the state of the
// answer stored. A missing file raises ArquivoXmlAusente ("Arquivo XML não econtraddo!").
ConsultaNFe consultarNFe(db::Conexao& autoCommit, nfe::TDUVoNFe& componente, const QString& codigo,
                         const QString& arquivo, const ExecutorNFe& executar);

// The notes whose batch answer was lost, each queried once by key when an invoice holds that key, its state
// stored from the answer. A query that fails leaves its note pending and in state 5. One line per note queried.
QStringList acertarNotasPendentes(db::Conexao& conexao, db::Conexao& autoCommit, nfe::TDUVoNFe& componente,
                                  const ExecutorNFe& executar);

// The DANFE of the note of `arquivo`, printed (preview or printer by the DANFE's settings) and written as PDF.
void imprimirDanfe(nfe::TDUVoNFe& componente, const QString& arquivo);
// An invoice without its XML: the note built only to show a preview; its file removed, the row untouched.
void previaDanfe(db::Conexao& conexao, nfe::TDUVoNFe& componente, const QString& codigo,
                 const QDateTime& agora = QDateTime::currentDateTime());

// The PDF of the note of `arquivo` in the DANFE's PDF folder, written when missing.
QString pdfDaNFe(nfe::TDUVoNFe& componente, const QString& arquivo);

// The subject of the note's mail.
QString assuntoEmailNFe(const QString& numero);
// "Email": the address checked (RecusaEmailNFe), the note's PDF as the attachment, sent through the
// installation's account (the data module's EnviarFEmail). The outcome is the caller's to show.
core::ResultadoEmail enviarEmailNFe(nfe::TDUVoNFe& componente, const QString& destinatario, const QString& numero,
                                    const QString& arquivo, const ExecutorNFe& executar);

struct StatusServidorNFe {
    QString resposta;
    QString mensagem;
};
StatusServidorNFe statusServidorNFe(nfe::TDUVoNFe& componente, const ExecutorNFe& executar);

}  // namespace fiscal
