// The component's verbs: send, query, events, disablement, CSC, distribution, event prints and mail.
#include "core/texto.h"
#include "nfe/danfe.h"
#include "nfe/notas.h"
#include "nfe_servicos/componente.h"
#include "nfe_servicos/evento_servico.h"
#include "nfe_servicos/webservices.h"
#include "nfe_servicos/webservices_distribuicao.h"
#include "nfe_servicos/webservices_inutilizacao.h"
#include "nfe_servicos/webservices_recepcao.h"

#include <QDateTime>

namespace nfe {

namespace {

// Carries out the component's operations on the notes and events loaded in it, by filling a
// service held by TWebServices and running it. Sending signs and validates the notes before the
// batch goes; cancellations and correction letters are first turned into events and leave through
// EnviarEvento, which completes events from the loaded notes. The query service, the note list and
// the event list are shared by these methods, so one operation can replace what an earlier one
// left there. Failures are raised through GerarException more often than returned as false.
constexpr int kMaximoNotas = 50;
constexpr int kMaximoEventos = 20;

}  // namespace

TWebServices& TDUVoNFe::WebServices() {
    if (!webServices_)
        webServices_ = std::make_unique<TWebServices>(this);
    return *webServices_;
}

bool TDUVoNFe::Enviar(qint64 ALote, bool Imprimir, bool Sincrono, bool Zipado) {
    return Enviar(QString::number(ALote), Imprimir, Sincrono, Zipado);
}

bool TDUVoNFe::Enviar(const QString& ALote, bool Imprimir, bool Sincrono, bool Zipado) {
    auto& ws = WebServices();
    // Cleared before the checks, so that a refused attempt leaves no result of an earlier batch to
    // be read as its own.
    ws.Enviar().Clear();
    ws.Retorno().Clear();
    auto& notas = NotasFiscais();
    if (notas.Count() <= 0)
        GerarException(QStringLiteral("ERRO: Nenhuma NF-e adicionada ao Lote"));
    if (notas.Count() > kMaximoNotas)
        GerarException(QStringLiteral("ERRO: Conjunto de NF-e transmitidas (máximo de %1 NF-e) excedido. Quantidade "
                                      "atual: %2")
                           .arg(kMaximoNotas)
                           .arg(notas.Count()));
    // The signature comes first because the NF-e schema requires the Signature element in the note
    // that is validated next.
    notas.Assinar();
    notas.Validar();
    // Only an authorised note is printed: a denied one has a protocol too, but no DANFE. The notes authorised
    // beside a refused or lost one are issued all the same, and printed before that failure is raised.
    const auto imprimir = [&] {
        if (DANFE && Imprimir)
            for (int i = 0; i < notas.Count(); ++i)
                if (NotaAutorizada(notas.Items(i).cStat()))
                    DANFE->ImprimirDANFE(&notas.Items(i).NFe());
    };
    bool resultado = false;
    try {
        resultado = ws.Envia(ALote, Sincrono, Zipado);
    } catch (const ENotasNaoAutorizadas&) {
        imprimir();
        throw;
    } catch (const ERespostaPerdida&) {
        imprimir();
        throw;
    }
    imprimir();
    return resultado;
}

bool TDUVoNFe::Consultar(const QString& AChave) {
    auto& notas = NotasFiscais();
    if (notas.Count() == 0 && AChave.isEmpty())
        GerarException(QStringLiteral("ERRO: Nenhuma Nota Fiscal Eletrônica ou Chave Informada!"));
    auto& consulta = WebServices().Consulta();
    RegistroPendentes pendentes(*this);
    // A note whose batch answer was lost is settled here as well: its final protocol attaches to the signed XML
    // kept when it was sent, the nfeProc is written and the pending record goes.
    const auto consultar = [&](const QString& chave) {
        consulta.setNFeChave(chave);
        consulta.Executar();
        const QString k = consulta.NFeChave();
        for (int i = 0; i < notas.Count(); ++i)
            if (notas.Items(i).NumID() == k && TDUVoDFe::CstatConfirmada(notas.Items(i).cStat()))
                pendentes.remover(k);
    };
    if (!AChave.isEmpty()) {
        // A query by key starts from an empty list: the loaded notes are dropped, and only a
        // pending note comes back, from its signed XML, so that the answer has a note to attach
        // its protocol to.
        notas.Clear();
        const QString chave = core::somenteNumero(AChave);
        if (pendentes.pendente(chave)) {
            const QString assinado = pendentes.xmlAssinado(chave);
            if (!assinado.isEmpty())
                notas.LoadFromString(assinado);
        }
        consultar(AChave);
        // True says that the query was made; what the authority answered is in
        // WebServices().Consulta().
        return true;
    }
    for (int i = 0; i < notas.Count(); ++i)
        consultar(notas.Items(i).NumID());
    return true;
}

bool TDUVoNFe::EnviarEvento(qint64 idLote) {
    auto& eventos = EventoNFe().Evento;
    if (eventos.Count() <= 0)
        GerarException(QStringLiteral("ERRO: Nenhum Evento adicionado ao Lote"));
    if (eventos.Count() > kMaximoEventos)
        GerarException(QStringLiteral("ERRO: Conjunto de Eventos transmitidos (máximo de %1) excedido. Quantidade "
                                      "atual: %2")
                           .arg(kMaximoEventos)
                           .arg(eventos.Count()));
    auto& servico = WebServices().EnvEvento();
    servico.idLote = idLote;
    auto& notas = NotasFiscais();
    for (int i = 0; i < eventos.Count(); ++i) {
        TInfEvento& ev = eventos.Items(i).InfEvento;
        // Zero means the sequence was not filled in, and the count starts at 1; a second
        // correction of the same note must arrive here with its own number.
        if (ev.nSeqEvento == 0)
            ev.nSeqEvento = 1;
        ev.tpAmb = Configuracoes().WebServices.Ambiente;
        // With no notes loaded there is nothing to complete the event from, so its key, CNPJ and
        // protocol go as the caller gave them.
        if (notas.Count() == 0)
            continue;
        const QString digitos = core::somenteNumero(ev.chNFe);
        NotaFiscal* nota = nullptr;
        if (digitos.isEmpty()) {
            // An event without a key belongs to the first loaded note, whatever the event's own
            // position: with three notes loaded, a keyless second event still gets the first
            // note's key.
            nota = &notas.Items(0);
        } else {
            for (int n = 0; n < notas.Count() && !nota; ++n)
                if (notas.Items(n).NumID() == digitos)
                    nota = &notas.Items(n);
            if (!nota)
                GerarException(QStringLiteral("Não existe NFe com a chave [") + digitos + QStringLiteral("] carregada"));
        }
        if (ev.CNPJ.trimmed().isEmpty())
            ev.CNPJ = nota->NFe().Emit.CNPJCPF;
        if (digitos.isEmpty())
            ev.chNFe = nota->NumID();
        // A cancellation's protocol is sought in three places, in this order: the event itself,
        // the loaded note, then a query to the authority. Other event types are left as they are.
        if (ev.tpEvento == teCancelamento && ev.detEvento.nProt.trimmed().isEmpty()) {
            ev.detEvento.nProt = nota->NFe().procNFe.nProt.trimmed();
            if (ev.detEvento.nProt.isEmpty()) {
                auto& consulta = WebServices().Consulta();
                consulta.setNFeChave(ev.chNFe);
                if (!consulta.Executar())
                    GerarException(consulta.Msg);
                ev.detEvento.nProt = consulta.Protocolo;
            }
        }
    }
    if (servico.Executar())
        return true;
    // Only a processed batch (128) speaks for its events; anything else is the batch's own refusal.
    if (servico.cStat != 128)
        GerarException(servico.cStat > 0 ? QString::number(servico.cStat) + u'-' + servico.xMotivo : servico.Msg);
    // Runs before the list of refusals is drawn up, since EventosNaoRegistrados judges the events
    // as this step leaves them.
    servico.ResolverDuplicados(WebServices().Consulta());
    const QString recusas = servico.EventosNaoRegistrados();
    if (!recusas.isEmpty())
        GerarException(recusas);
    return true;
}

bool TDUVoNFe::Cancelamento(const QString& AJustificativa, qint64 ALote) {
    auto& notas = NotasFiscais();
    if (notas.Count() == 0)
        GerarException(QStringLiteral("ERRO: Nenhuma Nota Fiscal Eletrônica Informada!"));
    auto& ws = WebServices();
    auto& consulta = ws.Consulta();
    // Each note takes its own query and its own event batch. A failure raised at the third note
    // therefore leaves the first two already sent and the remaining ones untouched.
    for (int i = 0; i < notas.Count(); ++i) {
        NotaFiscal& nota = notas.Items(i);
        consulta.setNFeChave(nota.NumID());
        if (!consulta.Executar())
            GerarException(consulta.Msg);
        auto& eventos = EventoNFe().Evento;
        // EnviarEvento sends the whole list, so the event of the previous note must go first;
        // events the caller had added are lost too.
        eventos.Clear();
        TInfEvento& ev = eventos.New().InfEvento;
        const QString chave = consulta.NFeChave();
        ev.CNPJ = nota.NFe().Emit.CNPJCPF;
        bool ok = false;
        // A key starts with the two-digit UF code: one beginning with 35 gives 35, and text that
        // is no number gives 0.
        const int orgao = chave.left(2).toInt(&ok);
        ev.setcOrgao(ok ? orgao : 0);
        ev.dhEvento = DataHora::de(QDateTime::currentDateTime());
        ev.tpEvento = teCancelamento;
        ev.chNFe = chave;
        // The authorisation's protocol: a note already cancelled (an earlier answer lost) answers the query with
        // the cancellation's in Protocolo.
        const QString autorizacao = consulta.protNFe.nProt.trimmed();
        ev.detEvento.nProt = autorizacao.isEmpty() ? consulta.Protocolo : autorizacao;
        ev.detEvento.xJust = AJustificativa;
        EnviarEvento(ALote);
    }
    return true;
}

// Copies the letters field by field into the common event list, replacing what it held, and sends
// them like other events. The type is set to teCCe whatever the letter says, and the environment
// copied here is overwritten by EnviarEvento with the configured one.
bool TDUVoNFe::EnviarCartaCorrecao(qint64 idLote) {
    auto& eventos = EventoNFe().Evento;
    eventos.Clear();
    const auto& cartas = CartaCorrecao().CCe.Evento;
    for (int i = 0; i < cartas.Count(); ++i) {
        const TInfEvento& de = cartas.Items(i).InfEvento;
        TInfEvento& para = eventos.New().InfEvento;
        para.id = de.id;
        para.setcOrgao(de.cOrgao());
        para.tpAmb = de.tpAmb;
        para.CNPJ = de.CNPJ;
        para.chNFe = de.chNFe;
        para.dhEvento = de.dhEvento;
        para.nSeqEvento = de.nSeqEvento;
        para.versaoEvento = de.versaoEvento;
        para.detEvento.versao = de.detEvento.versao;
        para.detEvento.descEvento = de.detEvento.descEvento;
        para.detEvento.setxCondUso(de.detEvento.xCondUso());
        para.detEvento.xCorrecao = de.detEvento.xCorrecao;
        para.tpEvento = teCCe;
    }
    return EnviarEvento(idLote);
}

bool TDUVoNFe::Inutilizar(const QString& ACNPJ, const QString& AJustificativa, int AAno, int ASerie, int ANumInicial,
                          int ANumFinal) {
    WebServices().Inutiliza(ACNPJ, AJustificativa, AAno, Configuracoes().Geral.ModeloDFCodigo(), ASerie,
                            ANumInicial, ANumFinal);
    return true;
}

bool TDUVoNFe::AdministrarCSC(const QString& ARaizCNPJ, TpcnIndOperacao AIndOP, int AIdCSC,
                              const QString& ACodigoCSC) {
    auto& s = WebServices().AdministrarCSCNFCe();
    s.RaizCNPJ = ARaizCNPJ;
    s.indOP = AIndOP;
    s.idCsc = AIdCSC;
    s.codigoCsc = ACodigoCSC;
    const bool resultado = s.Executar();
    if (!resultado)
        GerarException(s.Msg);
    return resultado;
}

// The three selectors go to the service as given, and the wrappers below each fill one and leave
// the other two empty: by last NSU, by a single NSU or by key. Empty text also overwrites the
// value of an earlier call, as the service object is reused.
bool TDUVoNFe::DistribuicaoDFe(int AcUFAutor, const QString& ACNPJCPF, const QString& AultNSU, const QString& ANSU,
                               const QString& AchNFe) {
    auto& s = WebServices().DistribuicaoDFe();
    s.cUFAutor = AcUFAutor;
    s.CNPJCPF = ACNPJCPF;
    s.ultNSU = AultNSU;
    s.NSU = ANSU;
    s.chNFe = AchNFe;
    const bool resultado = s.Executar();
    if (!resultado)
        GerarException(s.Msg);
    return resultado;
}

bool TDUVoNFe::DistribuicaoDFePorUltNSU(int AcUFAutor, const QString& ACNPJCPF, const QString& AultNSU) {
    return DistribuicaoDFe(AcUFAutor, ACNPJCPF, AultNSU, {}, {});
}

bool TDUVoNFe::DistribuicaoDFePorNSU(int AcUFAutor, const QString& ACNPJCPF, const QString& ANSU) {
    return DistribuicaoDFe(AcUFAutor, ACNPJCPF, {}, ANSU, {});
}

bool TDUVoNFe::DistribuicaoDFePorChaveNFe(int AcUFAutor, const QString& ACNPJCPF, const QString& AchNFe) {
    return DistribuicaoDFe(AcUFAutor, ACNPJCPF, {}, {}, AchNFe);
}

namespace {

// Raises a named error where the print methods would otherwise follow a null DANFE.
TDUVoDFeDANFeReport& danfeLigado(TDUVoNFe& c) {
    if (!c.DANFE)
        c.GerarException(QStringLiteral("Componente DANFE não associado."));
    return *c.DANFE;
}

}  // namespace

void TDUVoNFe::ImprimirEvento() { danfeLigado(*this).ImprimirEVENTO(nullptr); }
void TDUVoNFe::ImprimirEventoPDF() { danfeLigado(*this).ImprimirEVENTOPDF(nullptr); }
void TDUVoNFe::ImprimirInutilizacao() { danfeLigado(*this).ImprimirINUTILIZACAO(nullptr); }
void TDUVoNFe::ImprimirInutilizacaoPDF() { danfeLigado(*this).ImprimirINUTILIZACAOPDF(nullptr); }

void TDUVoNFe::EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem,
                           const QStringList& sCC, const QStringList& Anexos, const QByteArray* StreamNFe,
                           const QString& NomeArq, const QStringList& sReplyTo) {
    TMensagemEmail m;
    m.Para = sPara;
    m.Assunto = sAssunto;
    m.Mensagem = sMensagem;
    m.CC = sCC;
    m.Anexos = Anexos;
    // Without a stream the message has no document and NomeArq is ignored.
    if (StreamNFe) {
        m.Documento = *StreamNFe;
        m.NomeDocumento = NomeArq;
    }
    m.ResponderPara = sReplyTo;
    TDUVoDFe::EnviarEmail(m);
}

void TDUVoNFe::EnviarEmailEvento(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem,
                                 const QStringList& sCC, const QStringList& Anexos, const QStringList& sReplyTo) {
    QStringList anexos = Anexos;
    // The PDF must exist before the mail is put together, and this call also raises the error for
    // a missing DANFE before the pointer is used on the next line.
    ImprimirEventoPDF();
    QString pasta = DANFE->PathPDF();
    if (!pasta.endsWith(u'/') && !pasta.endsWith(u'\\'))
        pasta += u'/';
    const QString id = EventoNFe().Evento.Count() > 0 ? EventoNFe().Evento.Items(0).InfEvento.id : QString();
    // The name is rebuilt from the digits of the first event's id, so ID110111 followed by the key
    // gives 110111, the key and -procEventoNFe.pdf; it has to match the file the print step wrote.
    anexos << pasta + core::somenteNumero(id) + QStringLiteral("-procEventoNFe.pdf");
    EnviarEmail(sPara, sAssunto, sMensagem, sCC, anexos, nullptr, {}, sReplyTo);
}

}  // namespace nfe
