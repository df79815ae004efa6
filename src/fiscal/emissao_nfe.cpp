// The NF-e of an output invoice at the tax authority.
#include "fiscal/emissao_nfe.h"

#include "core/modulo.h"
#include "core/texto.h"
#include "db/conexao.h"
#include "db/erro.h"
#include "fiscal/comandos_nota.h"
#include "fiscal/nfe_montagem.h"
#include "nfe/erro.h"
#include "nfe/notas.h"
#include "nfe_servicos/componente.h"
#include "nfe_servicos/webservices.h"
#include "nfe_servicos/webservices_recepcao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fiscal {

namespace {

// The values this code writes to NFE_SITUACAO. A send stores 4 after the build, 5 just before
// transmission, then one of 6, 5, 7 or 4. The cases of perguntaEnvio use the same numbers as
// literals, so both places must change together.
constexpr int kAceita = 6, kValidada = 4, kEnviada = 5, kRejeitada = 7;

// Asks isFile and not merely whether the path exists, so a folder is refused too. The text is a
// parameter because a file missing after a build and a missing stored file are worded differently.
void exigirArquivo(const QString& arquivo, const char* texto) {
    if (arquivo.trimmed().isEmpty() || !QFileInfo(arquivo).isFile())
        throw ArquivoXmlAusente(QString::fromUtf8(texto));
}

// The list emptied and the note of the file loaded: every command works on that one note.
nfe::NotaFiscal& carregar(nfe::TDUVoNFe& componente, const QString& arquivo) {
    // The list belongs to the component and is shared by the commands here, so the note of an
    // earlier command must go first. The reference returned points into that list and must not be
    // used after the next Clear.
    auto& notas = componente.NotasFiscais();
    notas.Clear();
    notas.LoadFromFile(arquivo);
    // Callers take the returned note as the note of the invoice, so a file that leaves none or
    // several in the list is refused.
    if (notas.Count() != 1)
        throw core::Erro(QStringLiteral("O arquivo ") + arquivo + QString::fromUtf8(" não contém uma NF-e."));
    return notas.Items(0);
}

// An empty key counts as not pending, without asking the registry. transmitirNFe uses the answer
// to tell a lost reply from a refusal, and consultarNFe to choose which form of Consultar to call.
bool pendente(nfe::TDUVoNFe& componente, const QString& chave) {
    return !chave.isEmpty() && nfe::RegistroPendentes(componente).pendente(chave);
}

}  // namespace

// The work runs on the calling thread and its exceptions pass straight through, which is what the
// callers' catch blocks rely on.
ExecutorNFe executarNoLugar() {
    return [](const std::function<void()>& trabalho) { trabalho(); };
}

// The three error classes carry their own text and are tried first. Another standard exception,
// such as std::bad_alloc, falls through to what(), read as UTF-8.
QString textoDaFalha(const std::exception& e) {
    if (const auto* n = dynamic_cast<const nfe::Erro*>(&e))
        return n->mensagem();
    if (const auto* c = dynamic_cast<const core::Erro*>(&e))
        return c->texto();
    if (const auto* d = dynamic_cast<const db::Erro*>(&e))
        return d->texto();
    return QString::fromUtf8(e.what());
}

QString mensagemErroNFe(const QString& texto) {
    return QStringLiteral("Erro ao criar/imprimir NFe!\rMensagem: ") + texto;
}

// A code of 0 leaves the parentheses out: state 7 with code 302 starts "NF-e denegada (302): ",
// while state 4 with code 0 starts "NF-e rejeitada: ". State 6 would also land in the default
// branch, so call this for notes that were not authorised.
QString mensagemDesfechoNFe(const DesfechoNFe& d) {
    const QString codigo = d.cStat > 0 ? QStringLiteral(" (%1)").arg(d.cStat) : QString();
    switch (d.situacao) {
    case kRejeitada: return mensagemErroNFe(QStringLiteral("NF-e denegada") + codigo + QStringLiteral(": ") + d.mensagem);
    case kEnviada: return mensagemErroNFe(QStringLiteral("Resposta perdida: ") + d.mensagem);
    default: return mensagemErroNFe(QStringLiteral("NF-e rejeitada") + codigo + QStringLiteral(": ") + d.mensagem);
    }
}

// State 8 has no question because enviarNFe refuses it earlier. A row without a state is read
// there as 0 and goes on unasked.
std::optional<QString> perguntaEnvio(int situacao) {
    switch (situacao) {
    case 4: return QStringLiteral("Esta nota já foi validada! Deseja prosseguir?");
    case 5: return QStringLiteral("Esta nota já foi validada e transmitida! Deseja prosseguir?");
    case 6: return QStringLiteral("Esta nota já foi validada/aceita pela receita! Deseja prosseguir?");
    case 7: return QStringLiteral("Esta nota já foi validada e rejeitada! Deseja prosseguir?");
    default: return std::nullopt;
    }
}

// An empty result means "leave the stored state alone" to acertarNotasPendentes and consultarNFe.
// transmitirNFe uses it just to recognise a denial, so a new code added here affects all three.
std::optional<int> situacaoDaResposta(int cStat) {
    switch (cStat) {
    case 100:
    case 150: return kAceita;
    case 217: return kValidada;
    case 110:
    case 301:
    case 302:
    case 303: return kRejeitada;
    default: return std::nullopt;
    }
}

// Nothing commits here, so the connection passed must do it by itself. On the working connection
// the state would be lost at the next desfazer.
void gravarSituacaoNFe(db::Conexao& autoCommit, const QString& codigo, int situacao) {
    db::Consulta(autoCommit, QStringLiteral("update c000061 set NFE_SITUACAO = :S where CODIGO = :C"))
        .param(QStringLiteral("S"), situacao)
        .param(QStringLiteral("C"), codigo)
        .executar();
}

// File, key and state go in a single statement, so the row cannot name the new file beside the old
// key.
void gravarArquivoNFe(db::Conexao& autoCommit, const QString& codigo, const QString& arquivo, const QString& chave,
                      int situacao) {
    db::Consulta(autoCommit, QStringLiteral("update c000061 set NFE_XML = :X, CHAVE = :K, NFE_SITUACAO = :S "
                                            "where CODIGO = :C"))
        .param(QStringLiteral("X"), arquivo)
        .param(QStringLiteral("K"), chave)
        .param(QStringLiteral("S"), situacao)
        .param(QStringLiteral("C"), codigo)
        .executar();
}

QString validarNFe(db::Conexao& conexao, db::Conexao& autoCommit, nfe::TDUVoNFe& componente, const QString& codigo,
                   const QDateTime& agora) {
    const QString arquivo = MontarNFe(conexao, componente, codigo, agora);
    // Drops whatever the build left open on this connection before the other connection updates
    // the same invoice.
    conexao.desfazer();
    exigirArquivo(arquivo, kXmlNaoEncontradoAposMontar);
    nfe::NotaFiscal& nota = carregar(componente, arquivo);
    // The signature is part of the NF-e document, so it must be there before the document is
    // validated. If either step raises, the row keeps its former file, key and state.
    nota.Assinar();
    nota.Validar();
    gravarArquivoNFe(autoCommit, codigo, arquivo, nota.NumID(), kValidada);
    return arquivo;
}

DesfechoNFe transmitirNFe(db::Conexao& autoCommit, nfe::TDUVoNFe& componente, const QString& codigo,
                          const QString& arquivo, const ExecutorNFe& executar) {
    exigirArquivo(arquivo, kXmlNaoEncontrado);
    DesfechoNFe d;
    d.chave = carregar(componente, arquivo).NumID();
    // Protocolo lives in the shared DANFE object; a value left by another note must not reach this
    // one's print.
    if (componente.DANFE)
        componente.DANFE->Protocolo.clear();
    // Stored before anything leaves: whatever happens to the answer, the row says the note may be there.
    gravarSituacaoNFe(autoCommit, codigo, kEnviada);
    auto& ws = componente.WebServices();
    int cStat = 0;
    try {
        // Printed below, on the caller's thread.
        executar([&] { componente.Enviar(qint64(0), false, false, false); });
        // Reached when the send raised nothing. The authorisation is judged by the note's own
        // code, not by the batch's.
        cStat = componente.NotasFiscais().Count() > 0 ? componente.NotasFiscais().Items(0).cStat() : 0;
        d.autorizada = nfe::NotaAutorizada(cStat);
    } catch (const std::exception& e) {
        // The exception is turned into a message, not passed on, so a final state is still chosen
        // and stored. The note's code is read here as well, since a denial may arrive as a
        // failure.
        d.mensagem = textoDaFalha(e);
        if (componente.NotasFiscais().Count() > 0)
            cStat = componente.NotasFiscais().Items(0).cStat();
    }
    // Retorno holds the result of the batch and Enviar the reply to its delivery; the delivery's
    // text serves when no result text came.
    d.resposta = !ws.Retorno().RetWS.isEmpty() ? ws.Retorno().RetWS : ws.Enviar().RetWS;
    // The order matters: a note still pending stays at 5 even if some code was read, because its
    // real outcome is unknown. Once it is not pending, 302 gives 7, and a code without an entry in
    // situacaoDaResposta, such as 225, gives 4.
    if (d.autorizada)
        d.situacao = kAceita;
    else if (pendente(componente, d.chave))
        d.situacao = kEnviada;
    else if (situacaoDaResposta(cStat) == kRejeitada)
        d.situacao = kRejeitada;
    else
        d.situacao = kValidada;
    // Empty here means that the send ended without an exception and yet without authorisation, so
    // the text comes from the services.
    if (!d.autorizada && d.mensagem.isEmpty())
        d.mensagem = ws.Retorno().Msg.isEmpty() ? ws.Enviar().Msg : ws.Retorno().Msg;
    // First code above zero among the note's, the result's and the delivery's. With 0 for the note
    // and 225 in the result, d.cStat becomes 225. The batch codes serve the message; the state
    // above was chosen from the note's code alone.
    d.cStat = cStat > 0 ? cStat : ws.Retorno().cStat > 0 ? ws.Retorno().cStat : ws.Enviar().cStat;
    gravarSituacaoNFe(autoCommit, codigo, d.situacao);
    if (d.autorizada && componente.DANFE) {
        componente.NotasFiscais().Imprimir();
        componente.NotasFiscais().ImprimirPDF();
        componente.DANFE->Protocolo.clear();
    }
    componente.NotasFiscais().Clear();
    return d;
}

// Works in three steps: the pending keys are matched to invoices in the database, the queries run
// inside the executor touching just the component, and the states are written after it returns.
// Keep database calls out of the middle step, which may be on another thread.
QStringList acertarNotasPendentes(db::Conexao& conexao, db::Conexao& autoCommit, nfe::TDUVoNFe& componente,
                                  const ExecutorNFe& executar) {
    // One pending note with its invoice. A non-empty falha marks a query that raised; otherwise
    // cStat and xMotivo hold the answer.
    struct Acerto {
        QString codigo, chave;
        int cStat = 0;
        QString xMotivo, falha;
    };
    std::vector<Acerto> acertos;
    for (const nfe::NotaPendente& p : componente.WebServices().NotasPendentes()) {
        db::Consulta q(conexao, QStringLiteral("select CODIGO from c000061 where CHAVE = :K"));
        q.param(QStringLiteral("K"), p.chave);
        // A key that no invoice holds is skipped: it is not queried and gives no line in the
        // result.
        if (q.proxima())
            acertos.push_back({q.texto(QStringLiteral("CODIGO")), p.chave, 0, {}, {}});
    }
    // Ends the reading transaction, so it is not held open during the network calls.
    conexao.desfazer();
    // Returns before the executor is called, so no worker is started when there is nothing to ask.
    if (acertos.empty())
        return {};
    executar([&] {
        auto& consulta = componente.WebServices().Consulta();
        for (Acerto& a : acertos) {
            // The try sits inside the loop so that one failed query does not stop the remaining
            // notes.
            try {
                componente.Consultar(a.chave);
                // The service object is shared by the queries, so its values are copied before the
                // next one replaces them.
                a.cStat = consulta.cStat;
                a.xMotivo = consulta.XMotivo;
            } catch (const std::exception& e) {
                a.falha = textoDaFalha(e);
            }
        }
        componente.NotasFiscais().Clear();
    });
    QStringList linhas;
    for (const Acerto& a : acertos) {
        if (!a.falha.isEmpty()) {
            linhas << a.chave + QStringLiteral(": ") + a.falha;
            continue;
        }
        // A code without a state leaves the row as it was, but the line below still reports it.
        if (const auto s = situacaoDaResposta(a.cStat))
            gravarSituacaoNFe(autoCommit, a.codigo, *s);
        linhas << a.chave + QStringLiteral(": ") + QString::number(a.cStat) + QStringLiteral(" - ") + a.xMotivo;
    }
    return linhas;
}

std::optional<DesfechoNFe> enviarNFe(db::Conexao& conexao, db::Conexao& autoCommit, nfe::TDUVoNFe& componente,
                                     const QString& codigo, const ExecutorNFe& executar,
                                     const std::function<bool(const QString&)>& prosseguir, const QDateTime& agora) {
    // Must come before the invoice is read. A note left at 5 whose query answers 100 is then read
    // as 6, and the user gets the question for an accepted note.
    acertarNotasPendentes(conexao, autoCommit, componente, executar);
    const auto nota = lerNotaDoComando(conexao, codigo);
    // Closes the transaction before prosseguir is called, since the user may take long to answer.
    conexao.desfazer();
    if (!nota)
        return std::nullopt;
    const int situacao = nota->nfeSituacao.value_or(0);
    if (situacao == 8)
        throw RecusaEnvioNFe(QString::fromUtf8("Esta nota já foi cancelada!"));
    if (const auto pergunta = perguntaEnvio(situacao); pergunta && !prosseguir(*pergunta))
        return std::nullopt;
    const QString arquivo = validarNFe(conexao, autoCommit, componente, codigo, agora);
    // The invoice's state is already 4 at this point, so if the transmission raises before storing
    // 5, the note stays as validated.
    return transmitirNFe(autoCommit, componente, codigo, arquivo, executar);
}

ConsultaNFe consultarNFe(db::Conexao& autoCommit, nfe::TDUVoNFe& componente, const QString& codigo,
                         const QString& arquivo, const ExecutorNFe& executar) {
    exigirArquivo(arquivo, kXmlNaoEncontrado);
    const QString chave = carregar(componente, arquivo).NumID();
    auto& consulta = componente.WebServices().Consulta();
    executar([&] {
        // A pending note is queried over the bytes that went, so its protocol attaches to them.
        if (pendente(componente, chave))
            componente.Consultar(chave);
        else
            componente.Consultar();
    });
    // Read once the executor has returned, when the service object holds the finished answer. If
    // the query raised, this point is not reached and the stored state stays.
    ConsultaNFe r;
    r.cStat = consulta.cStat;
    r.xMotivo = consulta.XMotivo;
    r.resposta = consulta.RetWS;
    r.situacao = situacaoDaResposta(r.cStat);
    // An answer outside the table of situacaoDaResposta is returned to the caller without changing
    // the row.
    if (r.situacao)
        gravarSituacaoNFe(autoCommit, codigo, *r.situacao);
    componente.NotasFiscais().Clear();
    return r;
}

void imprimirDanfe(nfe::TDUVoNFe& componente, const QString& arquivo) {
    exigirArquivo(arquivo, kXmlNaoEncontrado);
    if (componente.DANFE)
        componente.DANFE->Protocolo.clear();
    carregar(componente, arquivo);
    componente.NotasFiscais().Imprimir();
    componente.NotasFiscais().ImprimirPDF();
}

void previaDanfe(db::Conexao& conexao, nfe::TDUVoNFe& componente, const QString& codigo, const QDateTime& agora) {
    const QString arquivo = MontarNFe(conexao, componente, codigo, agora);
    conexao.desfazer();
    // Loaded into the component first, because the file is removed next and the print works from
    // the loaded note.
    carregar(componente, arquivo);
    // Only the file this build wrote: an authorised note's file is never removed.
    excluirXmlNota(arquivo, QFileInfo(arquivo).absolutePath());
    if (!componente.DANFE)
        return;
    // A preview whatever the DANFE's settings: a note never sent is not printed as if it were.
    const bool preview = componente.DANFE->MostraPreview;
    // MostraPreview is a setting of the shared DANFE object. It is put back both after a normal
    // print and after a failure; otherwise later prints would go to the preview as well.
    componente.DANFE->MostraPreview = true;
    try {
        componente.NotasFiscais().Imprimir();
    } catch (...) {
        componente.DANFE->MostraPreview = preview;
        componente.NotasFiscais().Clear();
        throw;
    }
    componente.DANFE->MostraPreview = preview;
    componente.NotasFiscais().Clear();
}

QString pdfDaNFe(nfe::TDUVoNFe& componente, const QString& arquivo) {
    exigirArquivo(arquivo, kXmlNaoEncontrado);
    if (!componente.DANFE)
        throw core::Erro(QStringLiteral("Componente DANFE não associado."));
    const QString chave = carregar(componente, arquivo).NumID();
    QString pasta = componente.DANFE->PathPDF();
    // Both separators are accepted at the end. A folder "C:\pdf" becomes "C:\pdf/", which Qt opens
    // on Windows like any other path.
    if (!pasta.endsWith(u'/') && !pasta.endsWith(u'\\'))
        pasta += u'/';
    QString pdf = pasta + chave + QStringLiteral("-nfe.pdf");
    // A PDF already there under the note's key is reused as it is. When one has to be written, the
    // path comes from the DANFE itself and not from the name built above.
    if (!QFileInfo(pdf).isFile()) {
        componente.NotasFiscais().ImprimirPDF();
        pdf = componente.DANFE->ArquivoPDF();
    }
    componente.NotasFiscais().Clear();
    // Checked again after writing, so the path returned names a file that exists at that moment.
    if (pdf.isEmpty() || !QFileInfo(pdf).isFile())
        throw core::Erro(QString::fromUtf8("O PDF da nota não pôde ser gerado."));
    return pdf;
}

QString assuntoEmailNFe(const QString& numero) { return QString::fromUtf8("Nota Fiscal Eletrônica - ") + numero; }

core::ResultadoEmail enviarEmailNFe(nfe::TDUVoNFe& componente, const QString& destinatario, const QString& numero,
                                    const QString& arquivo, const ExecutorNFe& executar) {
    // The address is checked before the PDF is looked for, so a mistyped one causes no printing
    // work.
    const QString para = destinatario.trimmed();
    if (para.isEmpty())
        throw RecusaEmailNFe(QString::fromUtf8("Informe o e-mail do destinatário."));
    if (!core::enderecoEmailValido(para))
        throw RecusaEmailNFe(QString::fromUtf8("E-mail inválido: ") + para);
    const QString anexo = pdfDaNFe(componente, arquivo);
    core::ResultadoEmail r;
    // Just the mail goes through the executor; the PDF was made on the caller's thread. Capturing
    // r by reference depends on the executor returning after the work is over.
    executar([&] { r = core::frmmodulo().EnviarFEmail(para, assuntoEmailNFe(numero), QString(), anexo); });
    return r;
}

StatusServidorNFe statusServidorNFe(nfe::TDUVoNFe& componente, const ExecutorNFe& executar) {
    auto& s = componente.WebServices().StatusServico();
    StatusServidorNFe r;
    // A failure is an ordinary result here: its text goes to mensagem beside whatever answer the
    // service holds, and nothing derived from std::exception leaves the function.
    try {
        executar([&] { s.Executar(); });
    } catch (const std::exception& e) {
        r.resposta = s.RetWS;
        r.mensagem = textoDaFalha(e);
        return r;
    }
    r.resposta = s.RetWS;
    r.mensagem = s.Msg;
    return r;
}

}  // namespace fiscal
