// The notes addressed to the company (NOTAS_MANIFESTACAO): the distribution sync that lists them, the recipient's
// manifestation events, the download of a note's full XML by key and the file the import reads.
#pragma once

#include "core/modulo.h"
#include "db/conexao.h"
#include "nfe/conversao_eventos.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <exception>
#include <functional>
#include <vector>

namespace nfe {
class TDUVoNFe;
}

namespace compras {

// SIT_CONF: the manifestation state of a row.
inline const QString kSemManifestacao = QStringLiteral("0");
inline const QString kCienciaOperacao = QStringLiteral("4");
inline const QString kOperacaoConfirmada = QStringLiteral("1");
inline const QString kOperacaoNaoRealizada = QStringLiteral("3");
inline const QString kOperacaoDesconhecida = QStringLiteral("2");

// SIT_NF: the note's situation as the distribution reported it (the summary's, or a cancellation event's).
inline const QString kNotaAutorizada = QStringLiteral("0");
inline const QString kNotaDenegada = QStringLiteral("1");
inline const QString kNotaCancelada = QStringLiteral("2");

struct NotaManifestacao {
    int COD = 0;
    QString CHAVE_NOTA;
    QDate DATA_ENTRADA;
    QString EMITENTE;
    QString CNPJ_EMI;
    QString IE_EMI;
    double VALOR_NF = 0;
    QString TIPO_NF;
    QString SIT_NF;
    QString SIT_CONF;
};

// The text of a failure of the component, the database or the program, as the user reads it.
QString textoFalhaManifestacao(const std::exception& e);

// The data module's NF-e component configured from the program's INI file (nfe::Inicia_NFe), except while a sync
// is using it. False when that fails; the main connection is rolled back then.
bool configurarComponenteManifestacao(core::Tfrmmodulo& modulo);

// A listed note that the authority reports cancelled or denied takes that situation (never back to authorised),
// committed in a transaction of its own. A key not listed changes nothing.
void marcarSituacaoListada(db::Conexao& conexao, const QString& chave, const QString& situacao);

// The rows issued within the period (DATA_ENTRADA), in key order.
std::vector<NotaManifestacao> listarNotasManifestacao(db::Conexao& conexao, const QDate& inicio, const QDate& fim);

// The company's CNPJ characters (the first store), the one the distribution and the events name.
QString cnpjEmpresaManifestacao(db::Conexao& conexao);

// The choices of "Tipo Manifestação :", in the screen's order.
enum class TipoManifestacao { Ciencia, Confirmacao, NaoRealizada, Desconhecimento };

struct DadosManifestacao {
    QString nome;         // the choice's text
    nfe::TpcnTpEvento evento;
    QString situacao;     // SIT_CONF once the authority registered it
    bool irrevogavel;     // asks before sending
    bool justificada;     // the event carries the recipient's reason (15 to 255 characters)
};
const DadosManifestacao& dadosManifestacao(TipoManifestacao tipo);

// The question asked before an event that cannot be taken back.
QString perguntaManifestacao(TipoManifestacao tipo);

struct ResultadoEvento {
    bool registrado = false;  // 135: the row's new state is committed
    QString status;           // the status line's text
};

// Sends the one manifestation event of the row's key (national environment, the company's CNPJ), with the reason
// when the kind carries one. 135 commits the
// row's new state at once, in a transaction of its own: the event is already registered at the authority. Another
// result leaves the row as it was, with "ERRO : <cStat> - <xMotivo>". A failure of the service or of the transport
// (its text says whether the request may have reached the authority) raises nfe::Erro; nothing changes then.
ResultadoEvento enviarManifestacao(db::Conexao& conexao, nfe::TDUVoNFe& componente, const NotaManifestacao& nota,
                                   const QString& cnpj, TipoManifestacao tipo, const QDateTime& agora,
                                   const QString& justificativa = {});

// The reason of "Operação Não Realizada" as the event's layout takes it: 15 to 255 characters, trimmed; an empty
// text when it does not fit.
QString justificativaManifestacao(const QString& texto);

// Writes a row's manifestation state in a transaction of its own.
void gravarSituacaoManifestacao(db::Conexao& conexao, int cod, const QString& situacao);

// The file "Download XML" writes: the component's save folder + key + "-nfe.xml".
QString arquivoDownloadManifestacao(nfe::TDUVoNFe& componente, const QString& chave);

// Where the import finds the note: the month folder the distribution saves full notes to
// (<save folder>/20<yy><mm>/Down/<key>-nfe.xml, the year and month the key carries), else the file "Download XML"
// wrote. When neither exists, the first, so the import names the file it missed.
QString arquivoImportacaoManifestacao(nfe::TDUVoNFe& componente, const QString& chave);

struct ResultadoDownload {
    enum class Situacao { Nada, PrecisaManifestar, Baixado, Indisponivel, SemDocumento };
    Situacao situacao = Situacao::Nada;
    QString status;
    QString arquivo;
};

// "Download XML": only after awareness or confirmation, only when the file is not there yet. Queries the
// distribution service by key and writes each full note of a 138 answer to arquivoDownloadManifestacao. The
// component's Visualizar and Geral.Salvar are off during the query and restored afterwards. `avisar` gets the status
// shown while the query runs. A failure of the service raises nfe::Erro.
ResultadoDownload baixarXmlManifestacao(nfe::TDUVoNFe& componente, const NotaManifestacao& nota, const QString& cnpj,
                                        const std::function<void(const QString&)>& avisar = {});

// Writes a full note's XML whole or not at all; raises core::Erro naming the file.
void gravarXmlBaixado(const QString& arquivo, const QString& xml);

// The distribution sync's state that outlives one run: the data module holds it (SincronizaMani).
class SincronizaManifestacao : public core::ComponenteDoModulo {
public:
    // When the service last said there was nothing new (137) or that the company queried too much (656): the
    // national service blocks a company that queries again within the hour.
    QDateTime ultimaEspera;
};
SincronizaManifestacao& sincronizaManifestacao(core::Tfrmmodulo& modulo);

// The status line and whether the buttons are enabled.
using AvisoSincronizacao = std::function<void(const QString& mensagem, bool botoesAtivos)>;

struct ResultadoSincronizacao {
    bool executada = false;  // false: another one was running, or the hour of waiting has not passed
    bool erro = false;
    int consultas = 0;
    int notas = 0;
    QString cursor;
};

// The maximum number of queries of one run.
inline constexpr int kConsultasSincronizacao = 11;

// The sync. Does nothing while another runs (EMSincronizacaoMani). Reads the cursor (c000001.ULTNSU, "0" when
// empty) and queries the distribution service by last NSU, at most kConsultasSincronizacao times, stopping at a
// 137 (nothing new) or when the answer's ultNSU reaches its maxNSU. Each answer's new rows (one per key, a key
// already listed is counted and left alone) and the cursor it reached are committed together, in a transaction of
// their own, so an error never loses what was received nor asks for it again. A document the component skipped is
// logged and the cursor still moves past it. An error (a 656 among them) ends the run with "Erro na
// Sincronização... " and the reason. Within an hour of a 137 or a 656 no query is made.
ResultadoSincronizacao ExecutarSincronizacao(core::Tfrmmodulo& modulo, nfe::TDUVoNFe& componente,
                                             const QString& cnpj, const AvisoSincronizacao& avisar,
                                             const QDateTime& agora = QDateTime::currentDateTime());

}  // namespace compras
