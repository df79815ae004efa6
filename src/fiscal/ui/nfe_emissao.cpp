/*
 * Runs the list's NF-e commands on the note of the current row. Most commands read that note
 * afresh from the database, hand the network part to executor(), put the answer on the panel and
 * end with a message. ocupado_ ties them together: while it is above zero the list's pages are off
 * and a further command returns at once. Failures raised on the worker thread come back to the
 * command as if it had run there itself. Where a command may have changed a note's state, it
 * finishes with Filtrar so that the list is read again.
 */
#include "fiscal/ui/nfe_emissao.h"

#include "core/dialogos.h"
#include "core/modulo.h"
#include "fiscal/comandos_nota.h"
#include "fiscal/ui/nfe_resposta.h"
#include "fiscal/ui/nfe_status.h"
#include "fiscal/ui/notafiscal_menu.h"

#include <QEventLoop>
#include <QFile>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <exception>
#include <thread>

namespace fiscal {

namespace {

const QString kErro = QStringLiteral("Erro");

// The invoice of the current row as stored now; nothing without a row or when it is gone.
std::optional<NotaDoComando> lerAtual(Tfrmnotafiscal_menu& tela) {
    // The list's row serves only for its code; the state and the XML path come from the read
    // below, as the row may be older than the database.
    const NotaSaidaListada* n = tela.notaAtual();
    if (!n)
        return std::nullopt;
    db::Conexao& c = core::frmmodulo().Conexao;
    auto nota = lerNotaDoComando(c, n->codigo);
    c.desfazer();
    return nota;
}

}  // namespace

ComandosEmissaoNFe::ComandosEmissaoNFe(Tfrmnotafiscal_menu& tela, PainelRespostaNFe& painel)
    : QObject(&tela), tela_(tela), painel_(painel) {
    // Hooked up once here, before a command can run, so the status window follows the component
    // from the first call on.
    ligarStatusNFe(tela_.componentes.DUVoNFe1);
    connect(&painel_, &PainelRespostaNFe::fechar, this, &ComandosEmissaoNFe::fecharPainel);
}

ExecutorNFe ComandosEmissaoNFe::executor() {
    return [this](const std::function<void()>& trabalho) {
        // A counter and not a flag: a run nested in another neither switches the pages off twice
        // nor back on too early. The destructor also does its part when the work ends in an
        // exception.
        struct Ocupado {
            ComandosEmissaoNFe& c;
            explicit Ocupado(ComandosEmissaoNFe& cc) : c(cc) {
                if (c.ocupado_++ == 0)
                    c.tela_.paginas->setEnabled(false);
            }
            ~Ocupado() {
                if (--c.ocupado_ == 0)
                    c.tela_.paginas->setEnabled(true);
            }
        } ocupado(*this);
        // An exception leaving a std::thread ends the program, so it is kept here and thrown again
        // on the calling thread.
        std::exception_ptr falha;
        QEventLoop laco;
        std::thread linha([&] {
            try {
                trabalho();
            } catch (...) {
                falha = std::current_exception();
            }
            // Queued on purpose: the work may end before exec() starts, and a direct quit() would
            // then be lost and the wait would not end. The posted call stays until the loop runs.
            QMetaObject::invokeMethod(&laco, &QEventLoop::quit, Qt::QueuedConnection);
        });
        laco.exec();
        // The join comes before falha is looked at, so the worker has finished writing it.
        linha.join();
        if (falha)
            std::rethrow_exception(falha);
    };
}

void ComandosEmissaoNFe::falha(const std::exception& e) {
    // A missing XML file carries a text made for the user; other failures go through
    // mensagemErroNFe first.
    if (const auto* a = dynamic_cast<const ArquivoXmlAusente*>(&e)) {
        core::dialogos().erro(kErro, a->texto());
        return;
    }
    core::dialogos().erro(kErro, mensagemErroNFe(textoDaFalha(e)));
}

void ComandosEmissaoNFe::mostrarDesfecho(const DesfechoNFe& d) {
    painel_.mostrarResposta(d.resposta);
    // The log line reads "key: state - message", and stops after the state when there is no
    // message.
    painel_.registrar(d.chave + QStringLiteral(": ") + legendaSituacaoNFe(d.situacao) +
                      (d.mensagem.isEmpty() ? QString() : QStringLiteral(" - ") + d.mensagem));
    if (!d.autorizada)
        core::dialogos().erro(kErro, mensagemDesfechoNFe(d));
}

void ComandosEmissaoNFe::mostrarNota() {
    try {
        const auto n = lerAtual(tela_);
        // Without a note the name is empty, and the test of n comes first in the condition, so
        // nothing is opened then.
        QFile f(n ? n->nfeXml : QString());
        if (n && !n->nfeXml.trimmed().isEmpty() && f.open(QIODevice::ReadOnly))
            painel_.MemoNFe->setPlainText(xmlIndentado(QString::fromUtf8(f.readAll())));
    } catch (const std::exception& e) {
        // Showing the note is a side matter: a failure goes to the log and the command that called
        // it carries on.
        painel_.registrar(textoDaFalha(e));
    }
}

void ComandosEmissaoNFe::Enviar() {
    const NotaSaidaListada* n = tela_.notaAtual();
    if (!n || ocupado())
        return;
    // Copied because the row belongs to the list, while the command below lets events run before
    // it ends.
    const QString codigo = n->codigo;
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        const auto d = enviarNFe(m.Conexao, m.econexao2, tela_.componentes.DUVoNFe1, codigo, executor(),
                                 [](const QString& pergunta) {
                                     return core::dialogos().pergunta(QStringLiteral("Atenção"), pergunta, false,
                                                                      core::IconePergunta::Aviso);
                                 });
        // No outcome means nothing to show, and the list is left as it stands.
        if (!d)
            return;
        mostrarNota();
        mostrarDesfecho(*d);
    } catch (const RecusaEnvioNFe& r) {
        // The two refusals return without a refresh. Another failure falls through to Filtrar, as
        // the note's state may have changed before it was thrown.
        core::dialogos().erro(kErro, r.texto());
        return;
    } catch (const ArquivoXmlAusente& a) {
        core::dialogos().erro(kErro, a.texto());
        return;
    } catch (const std::exception& e) {
        falha(e);
    }
    tela_.Filtrar();
}

void ComandosEmissaoNFe::Transmitir() {
    if (ocupado())
        return;
    try {
        const auto n = lerAtual(tela_);
        if (!n || n->nfeXml.trimmed().isEmpty())
            return;
        core::Tfrmmodulo& m = core::frmmodulo();
        // Shown before the transmission, so the note is on the panel even when the transmission
        // throws.
        mostrarNota();
        mostrarDesfecho(transmitirNFe(m.econexao2, tela_.componentes.DUVoNFe1, n->codigo, n->nfeXml, executor()));
    } catch (const std::exception& e) {
        falha(e);
    }
    tela_.Filtrar();
}

void ComandosEmissaoNFe::Consultar() {
    if (ocupado())
        return;
    try {
        const auto n = lerAtual(tela_);
        if (!n || n->nfeXml.trimmed().isEmpty())
            return;
        const ConsultaNFe r =
            consultarNFe(core::frmmodulo().econexao2, tela_.componentes.DUVoNFe1, n->codigo, n->nfeXml, executor());
        painel_.mostrarResposta(r.resposta, true);
        painel_.registrar(QString::number(r.cStat) + QStringLiteral(" - ") + r.xMotivo);
        // The list is read again only when the answer brought a state for the note.
        if (r.situacao)
            tela_.Filtrar();
        core::dialogos().ExibirDialogo(r.xMotivo, QStringLiteral("Varlento"), 2);
    } catch (const std::exception& e) {
        falha(e);
    }
}

void ComandosEmissaoNFe::DANFE() {
    if (ocupado())
        return;
    try {
        const auto n = lerAtual(tela_);
        if (!n)
            return;
        // A note with an XML path is printed from it; without one the user is told and gets a
        // preview built from the database.
        if (!n->nfeXml.trimmed().isEmpty()) {
            imprimirDanfe(tela_.componentes.DUVoNFe1, n->nfeXml);
            return;
        }
        core::dialogos().ExibirDialogo(QStringLiteral("Sem XML, nota não enviada, será gerada uma prévia."),
                                       QStringLiteral("Varlento"), 2);
        previaDanfe(core::frmmodulo().Conexao, tela_.componentes.DUVoNFe1, n->codigo);
    } catch (const std::exception& e) {
        falha(e);
    }
}

void ComandosEmissaoNFe::Email() {
    if (ocupado())
        return;
    const QString titulo = QStringLiteral("Email");
    try {
        const auto n = lerAtual(tela_);
        if (!n)
            return;
        const auto para = core::dialogos().pedirTexto(QStringLiteral("Por favor, diga o e-mail."),
                                                      QStringLiteral("E-mail"), QString());
        // Giving up the prompt ends the command without a message.
        if (!para)
            return;
        const core::ResultadoEmail r =
            enviarEmailNFe(tela_.componentes.DUVoNFe1, *para, n->numero, n->nfeXml, executor());
        if (r.enviado)
            core::dialogos().informacao(titulo, QStringLiteral("E-mail enviado com sucesso!"));
        else
            core::dialogos().erro(titulo, QStringLiteral("O e-mail não foi enviado.\rMensagem: ") + r.erro);
    } catch (const RecusaEmailNFe& r) {
        core::dialogos().aviso(titulo, r.texto());
    } catch (const std::exception& e) {
        falha(e);
    }
}

void ComandosEmissaoNFe::StatusServidor() {
    if (ocupado())
        return;
    painel_.MemoLog->clear();
    const StatusServidorNFe s = statusServidorNFe(tela_.componentes.DUVoNFe1, executor());
    mostrarPainel();
    painel_.mostrarResposta(s.resposta);
    core::dialogos().informacao(QStringLiteral("Status do Servidor"), s.mensagem.trimmed());
}

void ComandosEmissaoNFe::acertarPendentes() {
    if (ocupado())
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        const QStringList linhas = acertarNotasPendentes(m.Conexao, m.econexao2, tela_.componentes.DUVoNFe1, executor());
        for (const QString& l : linhas)
            painel_.registrar(l);
        if (!linhas.isEmpty())
            tela_.Filtrar();
    } catch (const std::exception& e) {
        // Nobody asked for this run, so even a failure goes to the log and no dialog opens.
        painel_.registrar(textoDaFalha(e));
    }
}

void ComandosEmissaoNFe::mostrarPainel() {
    // The tab is found by its widget, so its position among the pages may change.
    const int i = tela_.paginas->indexOf(&painel_);
    tela_.paginas->setTabVisible(i, true);
    tela_.paginas->setCurrentIndex(i);
}

void ComandosEmissaoNFe::fecharPainel() {
    tela_.paginas->setTabVisible(tela_.paginas->indexOf(&painel_), false);
    tela_.paginas->setCurrentIndex(0);
}

}  // namespace fiscal
