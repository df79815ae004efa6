// The batch authorisation, receipt and protocol query services.
#include "core/texto.h"
#include "nfe_servicos/webservices_recepcao.h"

#include "nfe/chave.h"
#include "nfe/certificado.h"
#include "nfe/configuracoes.h"
#include "nfe/notas.h"
#include "nfe/textos.h"
#include "nfe/uf.h"
#include "nfe_servicos/componente.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSaveFile>
#include <QThread>

#include <zlib.h>

#include <algorithm>

namespace nfe {

namespace {

QString codigoAmbiente(TpcnTipoAmbiente tp) { return tp == taProducao ? QStringLiteral("1") : QStringLiteral("2"); }

// The result goes inside another element, where XML allows no declaration. Text without one comes
// back untouched, spaces included, and so does a declaration that never closes with "?>"; the
// trimmed form is returned only when something was cut.
QString semDeclaracao(const QString& texto) {
    const QString t = texto.trimmed();
    if (!t.startsWith(QStringLiteral("<?")))
        return texto;
    const qsizetype f = t.indexOf(QStringLiteral("?>"));
    return f < 0 ? texto : t.mid(f + 2);
}

// The layout version a batch runs with: the first note's, else the configured one.
TpcnVersaoDF versaoDasNotas(TNotasFiscais& notas, const TConfiguracoesNFe& c) {
    if (notas.Count() == 0)
        return c.Geral.VersaoDF;
    // The version is a double, so each limit sits 1e-9 lower to keep a value such as 3.10, stored
    // slightly below its decimal form, from falling one layout back. For example 2.00 gives ve200,
    // 3.10 passes the first two tests and gives ve310, and 4.00 gives ve400.
    const double v = notas.Items(0).NFe().infNFe.Versao();
    if (v < 3.0 - 1e-9)
        return ve200;
    if (v < 3.10 - 1e-9)
        return ve300;
    if (v < 4.0 - 1e-9)
        return ve310;
    return ve400;
}

// The gzip form the authorities accept for a zipped batch: no name, no time in the header.
QByteArray gzip(const QByteArray& dados) {
    z_stream z{};
    // Adding 16 to the 15 window bits makes zlib write a gzip header and trailer instead of its
    // own zlib wrapper.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EDUVoNFeException(QStringLiteral("Falha ao compactar o lote"));
    // deflateBound is the worst case for this input, so a single deflate call with Z_FINISH has
    // room to reach the end of the stream and no output loop is needed.
    QByteArray saida(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(dados.size()))) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    z.avail_in = static_cast<uInt>(dados.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = static_cast<uInt>(saida.size());
    const int r = deflate(&z, Z_FINISH);
    const auto total = static_cast<qsizetype>(z.total_out);
    // zlib's state is released before the result is tested, so the throw below does not leak it.
    deflateEnd(&z);
    if (r != Z_STREAM_END)
        throw EDUVoNFeException(QStringLiteral("Falha ao compactar o lote"));
    saida.truncate(total);
    return saida;
}

// What the lookup settles besides the address. The batch and receipt services copy it into Layout,
// TpAmb and cUF, and their later steps read those instead of the configuration.
struct RotaDasNotas {
    TLayOut layout;
    TpcnTipoAmbiente tpAmb;
    int cUF;
};

// Address of a batch service: the first note's model and state decide it, not the configuration's.
RotaDasNotas definirURLDasNotas(TDUVoNFe& comp, TNotasFiscais& notas, TpcnVersaoDF versaoDF, TLayOut autorizacao,
                                TLayOut antigo, QString& URL, QString& Servico, QString& SoapAction,
                                QString& VersaoServico) {
    const auto& c = comp.Configuracoes();
    TpcnModeloDF modelo = c.Geral.ModeloDF;
    int cUF = c.WebServices.UFCodigo;
    // With an empty list the configured model and state stand, which lets a receipt be queried
    // without its notes loaded. With notes, only the first is looked at, so the batch is taken to
    // share one model, state and environment; an environment other than the configured one stops
    // the run before anything is addressed.
    if (notas.Count() > 0) {
        const TNFe& n = notas.Items(0).NFe();
        modelo = n.Ide.modelo == 65 ? moNFCe : moNFe;
        cUF = n.Ide.cUF;
        if (n.Ide.tpAmb != c.WebServices.Ambiente)
            throw EDUVoNFeException(QString::fromUtf8("Ambiente do XML (tpAmb) é diferente do configurado no "
                                                      "Componente (Configuracoes.WebServices.Ambiente)"));
    }
    // The choice depends on version, model and state together. The layout picked here selects the
    // address below and later the service name, so both come from the same decision.
    RotaDasNotas rota{TDUVoDFe::EhAutorizacao(versaoDF, modelo, cUF) ? autorizacao : antigo,
                      c.WebServices.Ambiente, cUF};
    // The outputs are emptied first so that an address or action from an earlier run cannot
    // survive a lookup that finds nothing.
    VersaoServico.clear();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    QString secao = SiglaUFDoCodigo(cUF);
    // In SVC contingency the virtual authority's section replaces the state's, but the returned
    // cUF stays the note's own state.
    if (c.Geral.FormaEmissao == teSVCAN)
        secao = QStringLiteral("SVC-AN");
    else if (c.Geral.FormaEmissao == teSVCRS)
        secao = QStringLiteral("SVC-RS");
    double versao = VersaoDFToDbl(versaoDF);
    comp.LerServicoDeParams(ModeloDFToPrefixo(modelo), secao, rota.tpAmb, LayOutToServico(rota.layout), versao, URL,
                            Servico, SoapAction);
    // The text is made after the lookup, from the same variable that was handed to it, and becomes
    // the versao attribute of the request.
    VersaoServico = TDUVoDFe::TextoVersaoSchema(versao);
    return rota;
}

}  // namespace

// Returns the wait function rather than waiting. Without an application object, or off its main
// thread, it simply sleeps. On the main thread it alternates event handling and short sleeps, so
// slots and user input can run in the middle of a service call; code that waits must tolerate
// that.
Aguardador AguardadorPadrao() {
    return [](unsigned ms) {
        // The screens stay painted while the authority is waited for.
        if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()) {
            QThread::msleep(ms);
            return;
        }
        QDeadlineTimer prazo(static_cast<qint64>(ms));
        while (!prazo.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            // The sleep never passes the deadline: with 200 ms left it sleeps 20, with 5 ms left
            // it sleeps 5. An expired timer reports 0, so the argument does not go negative.
            QThread::msleep(static_cast<unsigned long>(std::min<qint64>(20, prazo.remainingTime())));
        }
    };
}

// ---- AnexadorProtocolo ----

void AnexadorProtocolo::anexar(NotaFiscal& nota, const TProtDFeCollectionItem& prot, const QString& versao) {
    auto& c = comp_.Configuracoes();
    // Checked before any field of the note is changed, so a protocol made for other content leaves
    // the note as it was. The comparison is exact, and it is skipped when the protocol carries no
    // digest.
    if (c.Geral.ValidarDigest && !prot.digVal.isEmpty() && prot.digVal != nota.NFe().signature.DigestValue)
        throw EDUVoNFeException(QStringLiteral("DigestValue do documento ") + nota.NumID() +
                                QString::fromUtf8(" não confere."));
    // Copied for a rejection too: the note then shows the code and reason it was refused with,
    // which AnexarProtocolos lists in its message.
    TProcNFe& b = nota.NFe().procNFe;
    b.tpAmb = prot.tpAmb;
    b.verAplic = prot.verAplic;
    b.chNFe = prot.chDFe;
    b.dhRecbto = prot.dhRecbto;
    b.nProt = prot.nProt;
    b.digVal = prot.digVal;
    b.cStat = prot.cStat;
    b.xMotivo = prot.xMotivo;
    // Only a processed status joins note and protocol into one document. The note goes in as its
    // signed text, not regenerated, since any change to the signed content would invalidate the
    // signature. If generation fails the previous XML stays in place.
    if (TDUVoDFe::CstatProcessado(prot.cStat)) {
        TProcNFe proc;
        servico_.AplicarOpcoesGerador(proc.Gerador.Opcoes);
        proc.XML_NFe = semDeclaracao(nota.XMLAssinado());
        proc.XML_prot = prot.XMLprotDFe;
        proc.Versao = versao;
        if (proc.GerarXML())
            nota.setXMLOriginal(proc.Gerador.ArquivoFormatoXML);
    }
    salvar(nota);
}

void AnexadorProtocolo::salvar(NotaFiscal& nota) {
    auto& a = comp_.Configuracoes().Arquivos;
    // A note that was not processed is written as well, unless the configuration restricts saving
    // to processed ones.
    if (!a.Salvar || (a.SalvarApenasNFeProcessadas && !nota.Processada()))
        return;
    // A note loaded from elsewhere is updated where it lies and also kept in the NF-e folder.
    if (!nota.NomeArq.isEmpty() && QFile::exists(nota.NomeArq))
        comp_.Gravar(nota.NomeArq, nota.XMLOriginal());
    // Skipped when the note already lies at its computed path, so the same file is not written
    // twice.
    if (nota.NomeArq != nota.CalcularNomeArquivoCompleto())
        nota.GravarXML();
}

// ---- TNFeRecepcao ----

TNFeRecepcao::TNFeRecepcao(TDUVoNFe* AOwner, TNotasFiscais& notas) : TNFeWebService(AOwner), notas_(notas) {
    // A base class constructor cannot reach this class's Clear, so it is called here to set the
    // status, layout and file suffixes.
    Clear();
}

// Besides emptying the last answer this puts back what a run alters: DefinirURL may change Layout,
// TpAmb and cUF, and PrefixoArquivo changes ArqResp for a synchronous batch.
void TNFeRecepcao::Clear() {
    TNFeWebService::Clear();
    Status = stNFeRecepcao;
    Layout = LayNfeRecepcao;
    ArqEnv = QStringLiteral("env-lot");
    ArqResp = QStringLiteral("rec");
    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    Recibo.clear();
    chNFe.clear();
    TMed = 0;
    cStat = 0;
    dhRecbto = {};
    if (FPConfiguracoes) {
        TpAmb = FPConfiguracoes->WebServices.Ambiente;
        cUF = FPConfiguracoes->WebServices.UFCodigo;
    }
}

void TNFeRecepcao::PrepararServico() {
    // Fixed once, from the notes, before the rest of the preparation. Address, service name,
    // request body and the reading of the answer all depend on this value and must agree on it.
    versaoDF_ = versaoDasNotas(notas_, *FPConfiguracoes);
    TNFeWebService::PrepararServico();
    // From layout 4.00 on the envelope has no header element. Older layouts take the saved name
    // back, because an earlier 4.00 run may have emptied it.
    HeaderElement = versaoDF_ < ve400 ? FOldHeaderElement : QString();
}

// Must run before DefinirServicoEAction and DefinirDadosMsg, which read the Layout and
// VersaoServico settled here.
void TNFeRecepcao::DefinirURL() {
    const RotaDasNotas r = definirURLDasNotas(*FPDFeOwnerNFe, notas_, versaoDF_, LayNfeAutorizacao, LayNfeRecepcao,
                                              URL, Servico, SoapAction, VersaoServico);
    Layout = r.layout;
    TpAmb = r.tpAmb;
    cUF = r.cUF;
}

void TNFeRecepcao::DefinirServicoEAction() {
    if (!DefinirServicoVersao4(versaoDF_, QStringLiteral("NFeAutorizacao4"), QStringLiteral("nfeAutorizacaoLote"))) {
        // Reached for layouts before 4.00, where the action equals the namespace plus the service
        // name. Both are assigned afresh, so the zip suffix added below does not pile up over
        // repeated runs.
        Servico = RaizNamespaceServico() +
                  (Layout == LayNfeAutorizacao ? QStringLiteral("NfeAutorizacao") : QStringLiteral("NfeRecepcao2"));
        SoapAction = Servico;
    }
    // A zipped batch goes to another operation of the same service and in another body element. A
    // zipped 3.10 authorisation, for example, ends in NfeAutorizacaoLoteZip.
    if (Zipado) {
        SoapAction += versaoDF_ >= ve400 ? QStringLiteral("ZIP") : QStringLiteral("LoteZip");
        BodyElement = QStringLiteral("nfeDadosMsgZip");
    } else {
        BodyElement = QStringLiteral("nfeDadosMsg");
    }
}

void TNFeRecepcao::DefinirDadosMsg() {
    QString indSinc;
    if (Layout == LayNfeAutorizacao || FPConfiguracoes->Geral.ModeloDF == moNFCe || versaoDF_ >= ve310)
        indSinc = QStringLiteral("<indSinc>") + (Sincrono ? u'1' : u'0') + QStringLiteral("</indSinc>");
    QString notas;
    for (int i = 0; i < notas_.Count(); ++i) {
        // Ignorar holds access keys as NumID gives them. These notes stay in the list but are not
        // sent.
        if (Ignorar.contains(notas_.Items(i).NumID()))
            continue;
        const QString& xml = notas_.Items(i).XMLAssinado();
        // Only the NFe element goes into the batch: declarations and wrappers stay out.
        const qsizetype ini = xml.indexOf(QStringLiteral("<NFe"));
        if (ini < 0)
            continue;
        // The search starts at the opening tag, and the closing tag is put back afterwards because
        // the slice stops just before it. A note whose signed text lacks either tag is left out of
        // the batch without an error.
        const qsizetype fim = xml.indexOf(QStringLiteral("</NFe>"), ini);
        if (fim < 0)
            continue;
        notas += xml.mid(ini, fim - ini) + QStringLiteral("</NFe>");
    }
    DadosMsg = QStringLiteral("<enviNFe xmlns=\"") + kNamespaceNFe + QStringLiteral("\" versao=\"") + VersaoServico +
               QStringLiteral("\"><idLote>") + Lote + QStringLiteral("</idLote>") + indSinc + notas +
               QStringLiteral("</enviNFe>");
    // Base64 is plain ASCII, so the Latin-1 conversion loses nothing. From here on DadosMsg is no
    // longer readable XML.
    if (Zipado)
        DadosMsg = QString::fromLatin1(gzip(DadosMsg.toUtf8()).toBase64());
    // The limit is 500 x 1024 = 512000 and applies to what is really sent. For a zipped batch that
    // is the Base64 text, which grows by a third, so the limit corresponds to about 384000
    // compressed bytes. A text of 600000 is reported as 585 Kbytes.
    if (DadosMsg.size() > 512000)
        DispararErro(QStringLiteral("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: ") +
                     QString::number(DadosMsg.size() / 1024) + QStringLiteral(" Kbytes"));
    // A receipt left from the previous batch must not pass for this one's: TratarResposta tests it
    // for success and PrefixoArquivo names files by it.
    Recibo.clear();
}

// Tells whether the answer is read as a protocol or as a receipt. Asking for synchronous
// processing is not enough: the configured model must be 65 or the notes' layout at least 3.10,
// otherwise the answer is read as a receipt.
bool TNFeRecepcao::leituraSincrona() const {
    if (!Sincrono)
        return false;
    return FPConfiguracoes->Geral.ModeloDF == moNFCe || versaoDF_ >= ve310;
}

bool TNFeRecepcao::TratarResposta() {
    // The result element is named differently across service versions and the zipped operation, so
    // the known names are offered together.
    const QString texto = LerRetorno(
        {QStringLiteral("nfeAutorizacaoLoteResult"), QStringLiteral("nfeAutorizacaoResult"),
         QStringLiteral("nfeAutorizacaoLoteZipResult"), QStringLiteral("nfeResultMsg"),
         QStringLiteral("nfeResultMsgZip"), QStringLiteral("nfeRecepcaoLote2Result")});
    if (!leituraSincrona()) {
        TretEnvNFe ret;
        ret.Leitor.Arquivo = texto;
        if (!ret.LerXml())
            throw EDUVoNFeException(QString::fromUtf8("Resposta do lote ilegível"));
        // Cleared only once the answer has been parsed. If parsing throws, the flag set by
        // TransmitirEnvelope stays true and the caller still knows the batch may have been
        // received.
        PodeTerChegado = false;
        versao = ret.versao;
        TpAmb = ret.tpAmb;
        verAplic = ret.verAplic;
        cStat = ret.cStat;
        xMotivo = ret.xMotivo;
        cUF = ret.cUF;
        dhRecbto = ret.infRec.dhRecbto;
        TMed = ret.infRec.tMed;
        Recibo = ret.infRec.nRec.trimmed();
        Msg = xMotivo;
        // 103 means the batch was accepted and queued. Success here only says that there is a
        // receipt to query, not that a note was authorised.
        return cStat == 103;
    }

    // The synchronous answer carries the note's protocol as a protocol query answer would.
    QString lido = texto;
    const QString raiz = lido.contains(QStringLiteral("retEnviNFe"), Qt::CaseInsensitive)
                             ? QStringLiteral("retEnviNFe")
                             : QStringLiteral("retConsReciNFe");
    // Renaming the root lets the protocol query reader parse this answer. The replacement covers
    // the opening and closing tags alike, so the text stays well formed.
    lido.replace(raiz, QStringLiteral("retConsSitNFe"), Qt::CaseInsensitive);
    TRetConsSitNFe ret;
    ret.Leitor.Arquivo = lido;
    if (!ret.LerXml())
        throw EDUVoNFeException(QString::fromUtf8("Resposta do lote ilegível"));
    PodeTerChegado = false;
    versao = ret.versao;
    TpAmb = ret.tpAmb;
    verAplic = ret.verAplic;
    Recibo = ret.nRec.trimmed();
    cUF = ret.cUF;
    dhRecbto = ret.dhRecbto;
    chNFe = ret.chNfe;
    // The note's own result takes precedence over the batch's. A batch with 104 whose protocol
    // says 100 ends as 100; a batch refused as a whole has no protocol and keeps its own code and
    // reason.
    cStat = ret.protNFe.cStat > 0 ? ret.protNFe.cStat : ret.cStat;
    xMotivo = !ret.protNFe.xMotivo.isEmpty() ? ret.protNFe.xMotivo : ret.xMotivo;
    Msg = xMotivo;

    // Both levels must agree: 104 says only that the batch was processed, and the note inside it
    // may still have been rejected. Such a rejection falls through to the last return and gives
    // false.
    const bool processado = ret.cStat == 104 && TDUVoDFe::CstatProcessado(ret.protNFe.cStat);
    if (processado) {
        TProtDFeCollectionItem prot;
        prot.tpAmb = ret.tpAmb;
        prot.verAplic = ret.verAplic;
        prot.chDFe = ret.protNFe.chNFe;
        prot.dhRecbto = ret.protNFe.dhRecbto;
        prot.nProt = ret.protNFe.nProt;
        prot.digVal = ret.protNFe.digVal;
        prot.cStat = ret.protNFe.cStat;
        prot.xMotivo = ret.protNFe.xMotivo;
        prot.XMLprotDFe = ret.XMLprotNFe;
        // Reduced to digits because NumID is compared as text. The first note with this key
        // receives the protocol and the search stops.
        const QString chave = core::somenteNumero(prot.chDFe);
        for (int i = 0; i < notas_.Count(); ++i) {
            if (notas_.Items(i).NumID() == chave) {
                AnexadorProtocolo(*FPDFeOwnerNFe, *this).anexar(notas_.Items(i), prot, VersaoServico);
                break;
            }
        }
        // The result follows the authority's answer, so it is true even when no note in the list
        // has the returned key.
        return true;
    }
    // The authority may queue a batch that asked for a synchronous answer. With a receipt in hand
    // that still counts as success, and the result has to be fetched by querying the receipt.
    return ret.cStat == 103 && !Recibo.isEmpty();
}

QString TNFeRecepcao::TextoLog() {
    if (leituraSincrona())
        return QString::fromUtf8("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\nStatus Código: "
                                 "%4 \r\nStatus Descrição: %5 \r\nUF: %6 \r\ndhRecbto: %7 \r\nchNFe: %8 \r\n")
            .arg(versao, codigoAmbiente(TpAmb), verAplic, QString::number(cStat), xMotivo, SiglaUFDoCodigo(cUF),
                 textoDataHora(dhRecbto), chNFe);
    return QString::fromUtf8("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\nStatus Código: %4 "
                             "\r\nStatus Descrição: %5 \r\nUF: %6 \r\nRecibo: %7 \r\nRecebimento: %8 \r\nTempo "
                             "Médio: %9 \r\n")
        .arg(versao, codigoAmbiente(TpAmb), verAplic, QString::number(cStat), xMotivo, SiglaUFDoCodigo(cUF), Recibo,
             textoDataHora(dhRecbto), QString::number(TMed));
}

void TNFeRecepcao::TransmitirEnvelope() {
    // Starts false, so a failure other than a transport one leaves it false. A transport error
    // brings its own verdict on whether the data may have reached the authority, and that is
    // copied before the error goes on.
    PodeTerChegado = false;
    try {
        TNFeWebService::TransmitirEnvelope();
    } catch (const EDFeTransporte& e) {
        PodeTerChegado = e.PodeTerChegado;
        throw;
    }
    // The authority answered; until that answer is read the batch's fate is unknown.
    PodeTerChegado = true;
}

// Also settles ArqResp as a side effect, so the response suffix is right only after this call. A
// synchronous batch is filed under its receipt when one came back, otherwise under its batch
// number.
QString TNFeRecepcao::PrefixoArquivo() {
    if (!Sincrono)
        return Lote;
    if (!Recibo.isEmpty()) {
        ArqResp = QStringLiteral("pro-rec");
        return Recibo;
    }
    ArqResp = QStringLiteral("pro-lot");
    return Lote;
}

// ---- TNFeRetRecepcao and TNFeRecibo ----

TNFeRetRecepcao::TNFeRetRecepcao(TDUVoNFe* AOwner, TNotasFiscais& notas, bool soConsulta)
    : TNFeWebService(AOwner), notas_(notas), soConsulta_(soConsulta) {
    // soConsulta_ is already set by the initialiser list, as Clear needs it to choose the status.
    // NFeRetorno is still null at this point, which is why Clear tests it.
    Clear();
}

// The same service with the query-only flag on. The flag changes the status shown, how the service
// is closed, the meaning of TratarResposta's result, the log text and the file prefix.
TNFeRecibo::TNFeRecibo(TDUVoNFe* AOwner, TNotasFiscais& notas) : TNFeRetRecepcao(AOwner, notas, true) {}

void TNFeRetRecepcao::Clear() {
    TNFeWebService::Clear();
    Status = soConsulta_ ? stNFeRecibo : stNFeRetRecepcao;
    Layout = LayNfeRetRecepcao;
    ArqEnv = QStringLiteral("ped-rec");
    ArqResp = QStringLiteral("pro-rec");
    verAplic.clear();
    xMotivo.clear();
    versao.clear();
    xMsg.clear();
    cStat = 0;
    cMsg = 0;
    if (FPConfiguracoes) {
        TpAmb = FPConfiguracoes->WebServices.Ambiente;
        cUF = FPConfiguracoes->WebServices.UFCodigo;
    }
    // A note kept in the list for the next batch must not show this batch's protocol.
    if (!soConsulta_ && NFeRetorno) {
        // The previous answer tells which notes to clean, so this must run before NFeRetorno is
        // replaced below. There is no early exit from the inner loop: every note with the key is
        // cleared.
        for (int p = 0; p < NFeRetorno->ProtDFe.Count(); ++p) {
            const QString chave = core::somenteNumero(NFeRetorno->ProtDFe.Items(p).chDFe);
            for (int i = 0; i < notas_.Count(); ++i) {
                if (notas_.Items(i).NumID() != chave)
                    continue;
                TProcNFe& b = notas_.Items(i).NFe().procNFe;
                b.verAplic.clear();
                b.chNFe.clear();
                b.nProt.clear();
                b.digVal.clear();
                b.xMotivo.clear();
                b.dhRecbto = {};
                b.cStat = 0;
            }
        }
    }
    // A new object for each round, so that protocols of an earlier receipt cannot be attached
    // again.
    NFeRetorno = std::make_unique<TRetConsReciDFe>(QStringLiteral("NFe"));
}

void TNFeRetRecepcao::PrepararServico() {
    versaoDF_ = versaoDasNotas(notas_, *FPConfiguracoes);
    TNFeWebService::PrepararServico();
    HeaderElement = versaoDF_ < ve400 ? FOldHeaderElement : QString();
}

// The waiting form skips the base closing step and only gives back the header element that
// PrepararServico may have emptied.
void TNFeRetRecepcao::EncerrarServico() {
    // The receipt query keeps its status through the whole wait; its Executar returns it to idle.
    if (soConsulta_)
        TNFeWebService::EncerrarServico();
    else
        HeaderElement = FOldHeaderElement;
}

void TNFeRetRecepcao::DefinirURL() {
    const RotaDasNotas r = definirURLDasNotas(*FPDFeOwnerNFe, notas_, versaoDF_, LayNfeRetAutorizacao,
                                              LayNfeRetRecepcao, URL, Servico, SoapAction, VersaoServico);
    Layout = r.layout;
    TpAmb = r.tpAmb;
    cUF = r.cUF;
}

void TNFeRetRecepcao::DefinirServicoEAction() {
    if (DefinirServicoVersao4(versaoDF_, QStringLiteral("NFeRetAutorizacao4"), QStringLiteral("nfeRetAutorizacaoLote")))
        return;
    Servico = RaizNamespaceServico() + (Layout == LayNfeRetAutorizacao ? QStringLiteral("NfeRetAutorizacao")
                                                                       : QStringLiteral("NfeRetRecepcao2"));
    SoapAction = Servico;
}

void TNFeRetRecepcao::DefinirDadosMsg() {
    TConsReciDFe pedido(VersaoServico, QStringLiteral("xmlns=\"") + kNamespaceNFe + u'"', QStringLiteral("NFe"));
    pedido.tpAmb = TpAmb;
    pedido.nRec = Recibo;
    AplicarOpcoesGerador(pedido.Gerador.Opcoes);
    pedido.GerarXML();
    DadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

bool TNFeRetRecepcao::TratarResposta() {
    NFeRetorno->Leitor.Arquivo =
        LerRetorno({QStringLiteral("nfeRetAutorizacaoResult"), QStringLiteral("nfeRetAutorizacaoLoteResult"),
                    QStringLiteral("nfeResultMsg"), QStringLiteral("nfeRetRecepcao2Result")});
    if (!NFeRetorno->LerXML())
        throw EDUVoNFeException(QString::fromUtf8("Resposta do recibo ilegível"));
    // Only a finished batch settles the matter. If the attempts run out while the answer is still
    // 105, or the queries fail, the flag stays true and the notes' fate remains open.
    if (NFeRetorno->cStat == 104)
        SemRespostaFinal = false;
    versao = NFeRetorno->versao;
    TpAmb = NFeRetorno->tpAmb;
    verAplic = NFeRetorno->verAplic;
    cStat = NFeRetorno->cStat;
    xMotivo = NFeRetorno->xMotivo;
    cUF = NFeRetorno->cUF;
    cMsg = NFeRetorno->cMsg;
    xMsg = NFeRetorno->xMsg;
    Msg = xMotivo;
    // The result has two meanings. For the query-only service true says the batch is finished
    // (104). For the waiting one true says it is still being processed (105) and must be asked
    // again, so false there is not a failure.
    return soConsulta_ ? cStat == 104 : cStat == 105;
}

// Waits first, asks, and keeps asking while the batch is in process; the protocols are attached
// only after the loop. This hides the base Executar's result, which here means only "ask again".
bool TNFeRetRecepcao::Executar() {
    FPDFeOwner->SetStatus(stNFeRetRecepcao);
    // The destructor returns the component to idle on every way out, including an exception from a
    // query or from attaching a protocol.
    struct Ocioso {
        TDUVoDFe* c;
        ~Ocioso() { c->SetStatus(stIdle); }
    } ocioso{FPDFeOwner};
    const auto& ws = FPConfiguracoes->WebServices;
    Consultas = 0;
    SemRespostaFinal = true;
    Aguardar(ws.AguardarConsultaRet);
    // The interval has a floor of one second: a configured 200 ms becomes 1000, while 5000 stays
    // 5000.
    const unsigned intervalo = std::max(1000u, ws.IntervaloTentativas());
    // A receipt query changes nothing at the authority: one that drops is asked once more before the batch's
    // fate is given up as unknown.
    const auto consultar = [&] {
        // Runs at most twice. The first failure is swallowed and followed by a wait, the second is
        // rethrown. Consultas counts each try, so a query that succeeds on the repeat adds 2.
        for (bool repetida = false;; repetida = true) {
            ++Consultas;
            try {
                return TNFeWebService::Executar();
            } catch (const std::exception&) {
                if (repetida)
                    throw;
            }
            Aguardar(intervalo);
        }
    };
    bool processando = consultar();
    // The first query is not counted as an attempt. With 3 attempts and an authority that keeps
    // answering 105 there are 4 answered queries, then the loop ends with cStat still 105.
    for (int tentativas = 0; processando && tentativas < ws.Tentativas(); ++tentativas) {
        Aguardar(intervalo);
        processando = consultar();
    }
    // Any other final code, such as a refusal of the receipt, returns false and leaves cStat and
    // xMotivo for the caller to read.
    return cStat == 104 ? AnexarProtocolos() : false;
}

bool TNFeRetRecepcao::AnexarProtocolos() {
    const TProtDFeCollection& prots = NFeRetorno->ProtDFe;
    if (prots.Count() > 0) {
        Msg = prots.Items(0).xMotivo;
        xMotivo = Msg;
    }
    AnexadorProtocolo anexador(*FPDFeOwnerNFe, *this);
    // Pairs protocols and notes by key, since the answer's order need not be the list's. A digest
    // mismatch thrown by anexar ends the loop: protocols already attached stay, later ones are not
    // handled.
    for (int p = 0; p < prots.Count(); ++p) {
        const QString chave = core::somenteNumero(prots.Items(p).chDFe);
        for (int i = 0; i < notas_.Count(); ++i) {
            if (notas_.Items(i).NumID() == chave) {
                anexador.anexar(notas_.Items(i), prots.Items(p), VersaoServico);
                break;
            }
        }
    }
    // One confirmed note is enough for a true result, so the caller must look at each note to find
    // the refused ones. An empty list returns false and produces no message.
    bool algumaConfirmada = false, todasConfirmadas = true;
    for (int i = 0; i < notas_.Count(); ++i) {
        if (notas_.Items(i).Confirmada())
            algumaConfirmada = true;
        else
            todasConfirmadas = false;
    }
    if (!todasConfirmadas) {
        Msg = QString::fromUtf8("Nota(s) não confirmadas:") + QStringLiteral("\r\n");
        for (int i = 0; i < notas_.Count(); ++i) {
            NotaFiscal& n = notas_.Items(i);
            // Each unconfirmed note adds a line made of number, code and reason, as in
            // 15->539-reason.
            if (!n.Confirmada())
                Msg += QString::number(n.NFe().Ide.nNF) + QStringLiteral("->") + QString::number(n.cStat()) + u'-' +
                       n.Msg() + QStringLiteral("\r\n");
        }
    }
    // From here cStat is the first note's code, for example 100, and no longer the batch's 104.
    // Executar therefore has to test for 104 before calling this method.
    if (prots.Count() > 0) {
        ChaveNFe = prots.Items(0).chDFe;
        Protocolo = prots.Items(0).nProt;
        cStat = prots.Items(0).cStat;
    }
    return algumaConfirmada;
}

QString TNFeRetRecepcao::TextoLog() {
    const QString inicio = QString::fromUtf8("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\nRecibo: "
                                             "%4 \r\nStatus Código: %5 \r\nStatus Descrição: %6 \r\nUF: %7 \r\n")
                               .arg(versao, codigoAmbiente(TpAmb), verAplic, NFeRetorno->nRec,
                                    QString::number(cStat), xMotivo, SiglaUFDoCodigo(cUF));
    if (soConsulta_)
        return inicio;
    return inicio + QStringLiteral("cMsg: %1 \r\nxMsg: %2 \r\n").arg(QString::number(cMsg), xMsg);
}

QString TNFeRetRecepcao::PrefixoArquivo() {
    return soConsulta_ ? TNFeWebService::PrefixoArquivo() : Recibo.trimmed();
}

// ---- TNFeConsulta ----

TNFeConsulta::TNFeConsulta(TDUVoNFe* AOwner, TNotasFiscais& notas) : TNFeWebService(AOwner), notas_(notas) {
    Clear();
}

// Stores only the digits, so a key typed with spaces or dots is accepted. An invalid key throws
// and the stored one stays. A value equal to the stored key returns before validation, which also
// lets an empty value pass while no key is set.
void TNFeConsulta::setNFeChave(const QString& valor) {
    if (valor == chave_)
        return;
    const QString d = core::somenteNumero(valor);
    if (!ValidarChaveNFe(d))
        throw EDUVoNFeException(QStringLiteral("Chave \"") + valor + QString::fromUtf8("\" inválida."));
    chave_ = d;
}

// The key is not touched: it is the input of the query, while everything emptied here belongs to
// an answer.
void TNFeConsulta::Clear() {
    TNFeWebService::Clear();
    Status = stNFeConsulta;
    Layout = LayNfeConsulta;
    ArqEnv = QStringLiteral("ped-sit");
    ArqResp = QStringLiteral("sit");
    verAplic.clear();
    XMotivo.clear();
    Protocolo.clear();
    versao.clear();
    RetNFeDFe.clear();
    cStat = 0;
    DhRecbto = {};
    if (FPConfiguracoes) {
        TpAmb = FPConfiguracoes->WebServices.Ambiente;
        cUF = FPConfiguracoes->WebServices.UFCodigo;
    }
    protNFe = TProcNFe();
    retCancNFe = TRetCancNFe();
    procEventoNFe = TRetEventoNFeCollection();
}

void TNFeConsulta::DefinirURL() {
    VersaoServico.clear();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    const auto& c = *FPConfiguracoes;
    // The key describes its own note: 2 digits of state, 4 of year and month and 14 of taxpayer
    // number come first, so the model starts at position 20. A key beginning with 35 and holding
    // 65 there goes to the NFC-e service of state 35, whatever state and model are configured.
    const TpcnModeloDF modelo = chave_.mid(20, 2) == u"65" ? moNFCe : moNFe;
    cUF = chave_.left(2).toInt();
    // The first loaded note decides the environment when there is one, without the comparison with
    // the configuration that the batch services make.
    TpAmb = notas_.Count() > 0 ? notas_.Items(0).NFe().Ide.tpAmb : c.WebServices.Ambiente;
    QString secao = SiglaUFDoCodigo(cUF);
    if (c.Geral.FormaEmissao == teSVCAN)
        secao = QStringLiteral("SVC-AN");
    else if (c.Geral.FormaEmissao == teSVCRS)
        secao = QStringLiteral("SVC-RS");
    double versao = VersaoDFToDbl(c.Geral.VersaoDF);
    FPDFeOwnerNFe->LerServicoDeParams(ModeloDFToPrefixo(modelo), secao, TpAmb, LayOutToServico(Layout), versao, URL,
                                      Servico, SoapAction);
    VersaoServico = TDUVoDFe::TextoVersaoSchema(versao);
}

void TNFeConsulta::DefinirServicoEAction() {
    const auto& g = FPConfiguracoes->Geral;
    if (DefinirServicoVersao4(g.VersaoDF, QStringLiteral("NFeConsultaProtocolo4"), QStringLiteral("nfeConsultaNF")))
        return;
    // The configured state 29 names this service without the final 2, but only for model 55,
    // layout 3.10 and normal emission.
    if (FPConfiguracoes->WebServices.UFCodigo == 29 && chave_.mid(20, 2) == u"55" && g.VersaoDF == ve310 &&
        g.FormaEmissao == teNormal)
        Servico = RaizNamespaceServico() + QStringLiteral("NfeConsulta");
    else
        Servico = RaizNamespaceServico() + QStringLiteral("NfeConsulta2");
    SoapAction = Servico;
}

void TNFeConsulta::DefinirDadosMsg() {
    TConsSitNFe pedido;
    pedido.tpAmb = TpAmb;
    pedido.chNFe = chave_;
    pedido.Versao = VersaoServico;
    AplicarOpcoesGerador(pedido.Gerador.Opcoes);
    pedido.GerarXML();
    DadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

// Uses the state that DefinirURL took from the key, so the envelope agrees with the address chosen
// even when another state is configured.
QString TNFeConsulta::ConteudoUFSoap() {
    return QStringLiteral("<cUF>") + QString::number(cUF) + QStringLiteral("</cUF>");
}

bool TNFeConsulta::TratarResposta() {
    TRetConsSitNFe ret;
    const QString texto = LerRetorno({QStringLiteral("NfeConsultaNF2Result"), QStringLiteral("NfeConsultaNFResult"),
                                      QStringLiteral("nfeResultMsg")});
    ret.Leitor.Arquivo = texto;
    ret.LerXml();
    versao = ret.versao;
    TpAmb = ret.tpAmb;
    verAplic = ret.verAplic;
    cStat = ret.cStat;
    XMotivo = ret.xMotivo;
    cUF = ret.cUF;
    Msg = XMotivo;

    bool cancelada = false;
    // Sources are read from weakest to strongest claim on the outcome: this older cancellation
    // form, then the cancellation events, which overwrite it, and the authorisation only if
    // neither was found. Protocolo, DhRecbto and Msg thus describe the cancellation when there is
    // one.
    if (ret.retCancNFe.cStat > 0) {
        retCancNFe = ret.retCancNFe;
        cancelada = true;
        Protocolo = ret.retCancNFe.nProt;
        DhRecbto = ret.retCancNFe.dhRecbto;
        Msg = ret.xMotivo;
    }
    protNFe.Assign(ret.protNFe);

    if (ret.procEventoNFe && ret.procEventoNFe->Count() > 0) {
        // The collection is moved out of the answer, so from here on the events must be read from
        // the member and not from ret.
        procEventoNFe = std::move(*ret.procEventoNFe);
        for (int i = 0; i < procEventoNFe.Count(); ++i) {
            const TRetInfEventoCollection& regs = procEventoNFe.Items(i).RetEventoNFe.retEvento;
            for (int j = 0; j < regs.Count(); ++j) {
                const TRetInfEvento& r = regs.Items(j).RetInfEvento;
                // Ordinary cancellation and cancellation by substitution both count; other events
                // are kept in the collection without changing the outcome. With several matches
                // the last one stays.
                if (r.tpEvento == teCancelamento || r.tpEvento == teCancSubst) {
                    cancelada = true;
                    Protocolo = r.nProt;
                    DhRecbto = r.dhRegEvento;
                    Msg = r.xMotivo;
                }
            }
        }
    }
    if (!cancelada && !ret.protNFe.nProt.isEmpty()) {
        Protocolo = ret.protNFe.nProt;
        DhRecbto = ret.protNFe.dhRecbto;
        Msg = ret.protNFe.xMotivo;
    }
    // Judged by the status of the query itself. A cancelled note is a successful query too, so
    // true does not mean the note is valid.
    const bool resultado = TDUVoDFe::CstatProcessado(ret.cStat) || TDUVoDFe::CstatCancelada(ret.cStat);

    // Done last, because atualizarNota reads the Protocolo and DhRecbto settled above. The query
    // also works for a key with no loaded note; then only the service's own fields are filled.
    for (int i = 0; i < notas_.Count(); ++i) {
        if (notas_.Items(i).NumID() == chave_) {
            atualizarNota(notas_.Items(i), ret, resultado, texto);
            break;
        }
    }
    return resultado;
}

void TNFeConsulta::atualizarNota(NotaFiscal& nota, const TRetConsSitNFe& ret, bool resultado,
                                 const QString& respostaTexto) {
    const auto& c = *FPConfiguracoes;
    const bool cancelada = TDUVoDFe::CstatCancelada(ret.cStat);
    // Decides whether the note's protocol is rewritten. A protocol in the answer asks for it, and
    // a cancellation with AtualizarXMLCancelado off withdraws it.
    bool atualizar = !ret.XMLprotNFe.isEmpty();
    if (cancelada && !c.Geral.AtualizarXMLCancelado)
        atualizar = false;
    // A processed protocol turns the update on again. With a cancelled note, the option off and
    // protocol status 100, the flag goes true, false, true and the second branch below attaches
    // the authorisation protocol.
    if (!atualizar && TDUVoDFe::CstatProcessado(ret.protNFe.cStat))
        atualizar = true;

    const QString digestNota = nota.NFe().signature.DigestValue;
    // Compared without regard to case, and only when both sides have a digest. It throws before
    // the note is changed.
    if (c.Geral.ValidarDigest && !ret.protNFe.digVal.isEmpty() && !digestNota.isEmpty() &&
        ret.protNFe.digVal.toUpper() != digestNota.toUpper())
        throw EDUVoNFeException(QStringLiteral("DigestValue do documento ") + nota.NumID() +
                                QString::fromUtf8(" não confere."));

    TProcNFe& b = nota.NFe().procNFe;
    // Set even when nothing else is updated, so the note at least shows the status the query
    // returned.
    b.cStat = ret.cStat;
    if (atualizar && cancelada && c.Geral.AtualizarXMLCancelado) {
        b.tpAmb = ret.tpAmb;
        b.verAplic = ret.verAplic;
        b.chNFe = ret.chNfe;
        // Date and protocol come from the service's fields, which hold the cancellation's values
        // by now, and not from the authorisation in ret.protNFe.
        b.dhRecbto = DhRecbto;
        b.nProt = Protocolo;
        b.digVal = ret.protNFe.digVal;
        b.cStat = ret.cStat;
        b.xMotivo = ret.xMotivo;
        b.Versao = ret.protNFe.Versao;
        nota.GerarXML();
    } else if (atualizar) {
        b.tpAmb = ret.protNFe.tpAmb;
        b.verAplic = ret.protNFe.verAplic;
        b.chNFe = ret.protNFe.chNFe;
        b.dhRecbto = ret.protNFe.dhRecbto;
        b.nProt = ret.protNFe.nProt;
        b.digVal = ret.protNFe.digVal;
        b.cStat = ret.protNFe.cStat;
        b.xMotivo = ret.protNFe.xMotivo;
        b.Versao = ret.protNFe.Versao;
        // Joins the existing text of the note with the protocol as received instead of generating
        // the note again, which keeps the signed content unchanged.
        TProcNFe proc;
        AplicarOpcoesGerador(proc.Gerador.Opcoes);
        proc.XML_NFe = semDeclaracao(nota.XMLOriginal());
        proc.XML_prot = ret.XMLprotNFe;
        // The protocol's own version is preferred; the service's is used when the answer did not
        // state one.
        proc.Versao = ret.protNFe.Versao.isEmpty() ? VersaoServico : ret.protNFe.Versao;
        if (proc.GerarXML())
            nota.setXMLOriginal(proc.Gerador.ArquivoFormatoXML);
    }

    RetNFeDFe.clear();
    const qsizetype ini = respostaTexto.indexOf(QStringLiteral("<procEventoNFe"));
    // The events are cut from the raw answer, from the first one up to the closing root tag. If
    // that tag is not found, a length of -1 takes everything to the end.
    if (ini >= 0) {
        const qsizetype fim = respostaTexto.indexOf(QStringLiteral("</retConsSitNFe"), ini);
        const QString eventos = respostaTexto.mid(ini, fim < 0 ? -1 : fim - ini);
        const QString& xml = nota.XMLOriginal();
        // If there is no nfeProc element the inner search returns -1 and this position means
        // nothing, so the condition below tests for the element again. From an nfeProc holding NFe
        // and protNFe only those two are kept; any other text gives an empty content.
        const qsizetype a = xml.indexOf(u'>', xml.indexOf(QStringLiteral("<nfeProc")));
        const qsizetype z = xml.lastIndexOf(QStringLiteral("</nfeProc>"));
        const QString conteudo = xml.indexOf(QStringLiteral("<nfeProc")) >= 0 && a >= 0 && z > a
                                     ? xml.mid(a + 1, z - a - 1)
                                     : QString();
        RetNFeDFe = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFeDFe><procNFe versao=\"") + versao +
                    QStringLiteral("\">") + conteudo + QStringLiteral("</procNFe><procEventoNFe versao=\"") + versao +
                    QStringLiteral("\">") + eventos + QStringLiteral("</procEventoNFe></NFeDFe>");
    }

    // A query that changed nothing in the note writes no file. The folder follows the issue date
    // or today's date according to the configuration, and the combined document with events is
    // written only when one was built above.
    if (resultado && c.Arquivos.Salvar && atualizar) {
        const TNFe& n = nota.NFe();
        const DataHora data = c.Arquivos.EmissaoPathNFe ? n.Ide.dEmi : DataHora::de(Agora());
        const QString pasta = FPConfiguracoes->Arquivos.GetPathNFe(data, n.Emit.CNPJCPF, n.Ide.modelo);
        if (!RetNFeDFe.isEmpty())
            FPDFeOwner->Gravar(chave_ + QStringLiteral("-NFeDFe.xml"), RetNFeDFe, false, pasta);
        AnexadorProtocolo(*FPDFeOwnerNFe, *this).salvar(nota);
    }
}

QString TNFeConsulta::TextoLog() {
    return QString::fromUtf8("Versão Layout: %1 \r\nIdentificador: %2 \r\nAmbiente: %3 \r\nVersão Aplicativo: %4 "
                             "\r\nStatus Código: %5 \r\nStatus Descrição: %6 \r\nUF: %7 \r\nChave Acesso: %8 "
                             "\r\nRecebimento: %9 \r\n")
               .arg(versao, chave_, codigoAmbiente(TpAmb), verAplic, QString::number(cStat), XMotivo,
                    SiglaUFDoCodigo(cUF), chave_, textoDataHora(DhRecbto)) +
           QString::fromUtf8("Protocolo: %1 \r\nDigest Value: %2 \r\n").arg(Protocolo, protNFe.digVal);
}

QString TNFeConsulta::PrefixoArquivo() { return chave_.trimmed(); }

// ---- RegistroPendentes ----

namespace {

// Written to a temporary file, flushed and renamed: a crash leaves the old file or the new one, never half.
void gravarSeguro(const QString& caminho, const QByteArray& dados) {
    // QSaveFile does not create missing folders. Whatever step fails below, the temporary file is
    // dropped without replacing the old one, and the exception says nothing was sent, so this has
    // to be called before transmission.
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size() || !f.flush() || !f.commit())
        throw EDUVoNFeException(QString::fromUtf8("Não foi possível gravar ") + caminho +
                                QString::fromUtf8(": nada foi enviado"));
}

}  // namespace

QString RegistroPendentes::pasta() const {
    // cleanPath removes a trailing slash and exactly one is added back, so callers can append a
    // file name directly.
    return QDir::cleanPath(comp_.Configuracoes().Arquivos.PathSalvar() + QStringLiteral("/Pendentes")) + u'/';
}

QList<NotaPendente> RegistroPendentes::listar() const {
    QList<NotaPendente> lista;
    const QDir d(pasta());
    // Sorted by file name, which begins with the access key. A missing folder gives an empty list,
    // and a file that cannot be opened is passed over.
    for (const QString& nome : d.entryList({QStringLiteral("*-pendente.txt")}, QDir::Files, QDir::Name)) {
        QFile f(d.filePath(nome));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        NotaPendente p;
        for (const QByteArray& linha : f.readAll().split('\n')) {
            // Split at the first equals sign, so a value may contain others. Lines without one and
            // unknown names are ignored, and a number that cannot be read becomes 0.
            const qsizetype i = linha.indexOf('=');
            if (i < 0)
                continue;
            const QString k = QString::fromUtf8(linha.left(i)), v = QString::fromUtf8(linha.mid(i + 1)).trimmed();
            if (k == u"chave")
                p.chave = v;
            else if (k == u"modelo")
                p.modelo = v.toInt();
            else if (k == u"serie")
                p.serie = v.toInt();
            else if (k == u"numero")
                p.numero = v.toInt();
            else if (k == u"cNF")
                p.cNF = v.toInt();
            else if (k == u"dhEmi")
                p.dhEmi = v;
            else if (k == u"lote")
                p.lote = v;
            else if (k == u"momento")
                p.momento = QDateTime::fromString(v, Qt::ISODate);
        }
        // The key is what the other methods find the files by, so a record without it is useless
        // and is left out.
        if (!p.chave.isEmpty())
            lista << p;
    }
    return lista;
}

// Only the text record counts. A signed XML lying there alone does not make a note pending.
bool RegistroPendentes::pendente(const QString& chave) const {
    return QFile::exists(pasta() + chave + QStringLiteral("-pendente.txt"));
}

// An empty result means the file is missing or cannot be read, so callers must test for it before
// using the text.
QString RegistroPendentes::xmlAssinado(const QString& chave) const {
    QFile f(pasta() + chave + QStringLiteral("-nfe.xml"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

void RegistroPendentes::registrar(NotaFiscal& nota, const QString& lote, const QDateTime& momento) {
    const QString chave = nota.NumID();
    const TNFe& n = nota.NFe();
    // The signed XML first: a record never points at a note that is not on disk.
    gravarSeguro(pasta() + chave + QStringLiteral("-nfe.xml"), nota.XMLAssinado().toUtf8());
    // The markers are filled in order: the single calls take %1 to %5, and the last call fills %6
    // to %8 together. The names before the equals signs must match those tested in listar, and the
    // moment must keep the ISO format read there.
    const QString texto = QStringLiteral("chave=%1\nmodelo=%2\nserie=%3\nnumero=%4\ncNF=%5\ndhEmi=%6\nlote=%7\n"
                                         "momento=%8\n")
                              .arg(chave)
                              .arg(n.Ide.modelo)
                              .arg(n.Ide.serie)
                              .arg(n.Ide.nNF)
                              .arg(n.Ide.cNF)
                              .arg(DataHoraISO(n.Ide.dEmi), lote, momento.toString(Qt::ISODate));
    gravarSeguro(pasta() + chave + QStringLiteral("-pendente.txt"), texto.toUtf8());
}

// The record goes first, the reverse of registrar. An interruption in between leaves an unused
// XML, not a record whose note is gone.
void RegistroPendentes::remover(const QString& chave) {
    QFile::remove(pasta() + chave + QStringLiteral("-pendente.txt"));
    QFile::remove(pasta() + chave + QStringLiteral("-nfe.xml"));
}

// Empty when no request is kept for this Id, which is also what an unreadable file gives.
QString RegistroPendentes::pedidoInutilizacao(const QString& id) const {
    QFile f(pasta() + id + QStringLiteral("-ped-inu.xml"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Replaces an earlier request kept under the same Id. The suffix differs from the one listar looks
// for, so these requests do not appear among the pending notes.
void RegistroPendentes::registrarInutilizacao(const QString& id, const QString& xml) {
    gravarSeguro(pasta() + id + QStringLiteral("-ped-inu.xml"), xml.toUtf8());
}

void RegistroPendentes::removerInutilizacao(const QString& id) { QFile::remove(pasta() + id + QStringLiteral("-ped-inu.xml")); }

}  // namespace nfe
