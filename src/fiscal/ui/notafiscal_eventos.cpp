/*
 * Carries out the NF-e acts on the invoice selected in the output list: sending and printing a
 * correction letter, disabling numbers and cancelling at the tax authority. Except for the range
 * window, the acts begin by rereading the invoice through notaDaLista and leave silently when
 * there is none. Local checks and questions come before the web service call, so a refusal or a
 * dismissed prompt sends nothing. mostrandoErros turns the known exceptions of most acts into a
 * message. They all work on the list's own DUVoNFe1 component, so what one act loads there is
 * shared with the others.
 */
#include "fiscal/ui/notafiscal_eventos.h"

#include "core/dialogos.h"
#include "core/modulo.h"
#include "db/erro.h"
#include "fiscal/costuras_nota.h"
#include "fiscal/eventos_nfe.h"
#include "fiscal/ui/correcao.h"
#include "fiscal/ui/inutiliza_numeracao.h"
#include "fiscal/ui/nfe_resposta.h"
#include "fiscal/ui/notafiscal_cancelar.h"
#include "fiscal/ui/notafiscal_menu.h"
#include "nfe/erro.h"
#include "produtos/ui/telas_comuns.h"

#include <QFileInfo>

#include <functional>

namespace fiscal {

namespace {

// The invoice of the list's current row as stored now; nothing without one.
std::optional<NotaDoComando> notaDaLista(Tfrmnotafiscal_menu& lista) {
    const NotaSaidaListada* n = lista.notaAtual();
    if (!n)
        return std::nullopt;
    db::Conexao& c = core::frmmodulo().Conexao;
    // An empty result has two causes, no current row or an invoice no longer stored, and callers
    // treat them alike.
    auto nota = lerNotaDoComando(c, n->codigo);
    c.desfazer();
    return nota;
}

void mostrarErro(const QString& texto) { core::dialogos().erro(QStringLiteral("Erro"), texto); }

// Runs a command of the list: what it raises is shown, and the list stays as it was.
void mostrandoErros(const std::function<void()>& comando) {
    // Only these three error types are caught; others pass through. A return inside the command
    // leaves just the lambda, so code after the call to mostrandoErros still runs.
    try {
        comando();
    } catch (const core::Erro& e) {
        mostrarErro(e.texto());
    } catch (const nfe::Erro& e) {
        mostrarErro(e.mensagem());
    } catch (const db::Erro& e) {
        mostrarErro(e.texto());
    }
}

// The authority's answer text for the user to read. The list's answer panel (pn_nfe_log) takes this place once
// both are in one build: this is the one call to change.
void mostrarRespostaEvento(Tfrmnotafiscal_menu& lista, const QString& resposta) {
    // The panel is filled first because the message window blocks until it is closed.
    lista.pn_nfe_log->mostrarResposta(resposta);
    core::dialogos().Mensagem(QStringLiteral("Respostas"), resposta, {core::TMyButtons::mbOkmm},
                              core::TMyIconeMensagemMemo::icInformacaomm);
}

}  // namespace

void CartaCorrecaoNFe(Tfrmnotafiscal_menu& lista) {
    auto& d = core::dialogos();
    mostrandoErros([&] {
        const auto nota = notaDaLista(lista);
        // Only an accepted invoice can be corrected; in other states the command does nothing.
        if (!nota || nota->nfeSituacao != Aceita)
            return;
        // Loaded before the window opens, so an invoice file that cannot be read is reported
        // before the user writes the correction.
        carregarNotaEvento(lista.componentes.DUVoNFe1, nota->nfeXml);
        TfrmCorrecao janela(&lista);
        janela.exec();
        // The text alone tells whether to go on: an empty correction ends the command, however the
        // window was closed.
        if (janela.correcao.isEmpty())
            return;
        core::Tfrmmodulo& m = core::frmmodulo();
        const ResultadoCce r =
            enviarCartaCorrecao(m.Conexao, m.econexao2, lista.componentes.DUVoNFe1, *nota, janela.correcao);
        // Shown before the outcome of the new letter. If number 2 was already registered with
        // another text, the warning quotes 2 and that text, and says the new correction went as
        // number 3.
        if (r.sequenciaJaRegistrada > 0)
            d.aviso(QStringLiteral("Atenção"),
                    QString::fromUtf8("A carta de correção nº %1 já estava registrada na SEFAZ com outro texto:\n\"%2\""
                                      "\nÉ esse o texto que vale para ela. A nova correção foi enviada como nº %3.")
                        .arg(r.sequenciaJaRegistrada)
                        .arg(r.textoJaRegistrado)
                        .arg(r.sequencia));
        // A refusal by the authority arrives here as registrada false with its code and reason; a
        // failure to reach it arrives as an exception and is shown by mostrandoErros.
        if (r.registrada)
            d.Mensagem(QStringLiteral("Sucesso "), QString::fromUtf8("Carta de Correção Homologada"),
                       {core::TMyButtons::mbOkmm}, core::TMyIconeMensagemMemo::icInformacaomm);
        else
            d.Mensagem(
                QStringLiteral("Erro "),
                QString::fromUtf8("Ocorreu o seguinte erro ao enviar a carta de correção:\nCódigo: %1\nMotivo: %2")
                    .arg(r.cStat)
                    .arg(r.xMotivo),
                {core::TMyButtons::mbOkmm}, core::TMyIconeMensagemMemo::icErromm);
    });
}

void ImprimirCartaCorrecaoNFe(Tfrmnotafiscal_menu& lista) {
    // Declared outside the try because reading and printing have separate handlers: a database
    // error is shown as it is, a printing error with its own heading.
    QString xml;
    std::optional<NotaDoComando> nota;
    try {
        nota = notaDaLista(lista);
        if (!nota)
            return;
        db::Conexao& c = core::frmmodulo().Conexao;
        xml = ultimaCartaCorrecao(c, chaveDaNota(*nota), nota->numero);
        c.desfazer();
    } catch (const db::Erro& e) {
        mostrarErro(e.texto());
        return;
    }
    // No correction letter stored for this invoice: nothing to print, and nothing is said.
    if (xml.isEmpty())
        return;
    try {
        imprimirCartaCorrecao(lista.componentes.DUVoNFe1, lista.componentes.DUVoNFeDANFEFR1, xml, nota->nfeXml);
    } catch (const std::exception& e) {
        // nfe::Erro keeps its text in mensagem(), so it is recognised first; for other exceptions
        // what() is read as UTF-8.
        const auto* nfeErro = dynamic_cast<const nfe::Erro*>(&e);
        mostrarErro(QString::fromUtf8("Erro ao criar/imprimir CCe!\r\nMensagem: ") +
                    (nfeErro ? nfeErro->mensagem() : QString::fromUtf8(e.what())));
    }
}

void InutilizarNumeracaoNFe(Tfrmnotafiscal_menu& lista) {
    // The list is the parent and owns the window, which therefore goes away with it at the latest.
    auto* janela = new Tfrminutiliza_numeracao(lista.componentes.DUVoNFe1, &lista);
    janela->show();
}

void InutilizarNotaNFe(Tfrmnotafiscal_menu& lista) {
    mostrandoErros([&] {
        const auto nota = notaDaLista(lista);
        if (!nota)
            return;
        // an irreversible act at the tax authority: the supervisor's release, as the local cancellation asks
        if (!produtos::operacaoLiberada(QStringLiteral("Cancelar NF")))
            return;
        const auto justificativa = core::dialogos().pedirTexto(QString::fromUtf8("WebServices Inutilização "),
                                                               QStringLiteral("Justificativa"), QString());
        // Dismissing the prompt gives no value and ends the command; an empty text that was
        // confirmed still goes to pedidoDaNota.
        if (!justificativa)
            return;
        db::Conexao& c = core::frmmodulo().Conexao;
        const InutilizacaoDaNota dados = inutilizacaoDaNota(c, *nota);
        // The read is closed before the request, so the connection is not held while the authority
        // answers.
        c.desfazer();
        mostrarRespostaEvento(lista,
                              inutilizarNumeracao(lista.componentes.DUVoNFe1, pedidoDaNota(dados, *justificativa)));
    });
}

void CancelarNFe(Tfrmnotafiscal_menu& lista) {
    auto& d = core::dialogos();
    core::Tfrmmodulo& m = core::frmmodulo();
    mostrandoErros([&] {
        const auto nota = notaDaLista(lista);
        if (!nota || nota->nfeXml.isEmpty())
            return;
        // No result is looked at, so a refusal can only come as an exception. Being first, it
        // spares the supervisor a release that would lead nowhere.
        conferirCancelamentoNFe(m.Conexao, *nota);
        // an irreversible act at the tax authority: the supervisor's release, as the local cancellation asks
        if (!produtos::operacaoLiberada(QStringLiteral("Cancelar NF")))
            return;
        if (!QFileInfo(nota->nfeXml).isFile()) {
            mostrarErro(QString::fromUtf8(kXmlNaoEncontrado));
            return;
        }
        const QString caixa = QStringLiteral("WebServices Eventos: Cancelamento");
        const auto lote = d.pedirTexto(caixa, QStringLiteral("Identificador de controle do Lote de envio do Evento"),
                                       QStringLiteral("1"));
        if (!lote)
            return;
        // Converted before the justification is asked, so an exception over the batch number ends
        // the command with nothing sent.
        const qint64 numeroLote = campoInutilizacao(QStringLiteral("Lote"), *lote);
        const auto justificativa = d.pedirTexto(caixa, QStringLiteral("Justificativa"), QString());
        if (!justificativa)
            return;
        // The two fields of the result are read separately. An event may be registered while the
        // reversal in the local books is held back, in which case estornoPendente says why.
        const ResultadoCancelamento r =
            cancelarNFe(m.Conexao, lista.componentes.DUVoNFe1, *nota, numeroLote, *justificativa);
        // what happened first; the authority's answer text only for reading after
        if (!r.registrado)
            d.erro(QStringLiteral("Varlento"),
                   QStringLiteral("Cancelamento não registrado pela SEFAZ.\n%1 - %2").arg(r.cStat).arg(r.xMotivo));
        else
            d.informacao(QStringLiteral("Varlento"), r.xMotivo);
        if (!r.estornoPendente.isEmpty())
            d.erro(QStringLiteral("Atenção"), textoEstornoPendente(nota->numero, r.estornoPendente));
        lista.pn_nfe_log->mostrarResposta(r.resposta);
        // With a reversal still pending the sale is left alone and the flag is not set. The list's
        // local cancellation can later finish such an invoice.
        if (r.registrado && r.estornoPendente.isEmpty()) {
            m.cancelou_venda_nf = true;
            if (lista.Tag == 100) {
                // the sales manager cancels its sale itself
                lista.accept();
                // Leaves only the lambda; the refresh below still runs after accept.
                return;
            }
            cancelarVendaDaNota(nota->numero);
        }
    });
    // Runs on refusals, dismissed prompts and caught errors too, so the row shows the state now
    // stored.
    lista.Filtrar();
}

}  // namespace fiscal
