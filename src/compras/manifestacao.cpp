/*
 * Lists the supplier notes kept in NOTAS_MANIFESTACAO, sends the buyer's manifestation about a
 * note to the national environment, downloads a note's XML and pulls new notes from the
 * distribution service. ExecutarSincronizacao asks for documents after the cursor stored in
 * C000001 and feeds the answers to inserirNota and marcarCancelamento. From there a row moves on
 * by its SIT_CONF: enviarManifestacao sets it once the authority accepts the event, and
 * baixarXmlManifestacao refuses a note without awareness or confirmation. The NF-e component is
 * shared, so sending clears its notes and events first and the download puts back the switches it
 * changes. The running flag and the last wait live in the module object, which carries them from
 * one call to the next.
 */
#include "compras/manifestacao.h"

#include "core/documentos.h"
#include "core/erro.h"
#include "core/logs.h"
#include "core/texto.h"
#include "db/erro.h"
#include "nfe/erro.h"
#include "nfe_servicos/componente.h"
#include "nfe_servicos/evento_servico.h"
#include "nfe_servicos/inicia_nfe.h"
#include "nfe_servicos/modulo_nfe.h"
#include "nfe_servicos/webservices.h"
#include "nfe_servicos/webservices_distribuicao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace compras {

namespace {

const QString kColunas = QStringLiteral(
    "COD, CHAVE_NOTA, DATA_ENTRADA, EMITENTE, CNPJ_EMI, IE_EMI, VALOR_NF, TIPO_NF, SIT_NF, SIT_CONF");

// The national environment: manifestations are registered there whatever the emitter's state.
constexpr int kOrgaoAmbienteNacional = 91;

QString texto(const QString& s) { return s.trimmed(); }

// A key that names a file: 44 digits, nothing else (it came from the authority's answer).
bool chaveValida(const QString& chave) {
    return chave.size() == 44 && core::somenteNumero(chave) == chave;
}

// Adds a slash only when the folder lacks one: "C:/notas" becomes "C:/notas/", while "C:\notas\"
// stays as it is. An empty folder would become "/", so the caller tests for blank first.
QString comBarra(const QString& pasta) {
    return pasta.endsWith(u'/') || pasta.endsWith(u'\\') ? pasta : pasta + u'/';
}

// SIT_NF stores the enum's number as text, so renumbering TSituacaoDFe would change the meaning of
// rows already written.
QString situacaoDaNota(nfe::TSituacaoDFe s) { return QString::number(static_cast<int>(s)); }

// A note listed as authorised that the issuer cancelled (or whose use was denied) afterwards takes that situation,
// so the import refuses it; a later document never turns it back into an authorised one.
void marcarSituacao(db::Transacao& t, const QString& chave, const QString& situacao) {
    // The where clause holds the rule: only a row whose SIT_NF is null, empty or authorised is
    // changed. A row that already left that state keeps its situation, and a key with no row
    // updates nothing.
    db::Consulta q(t, QStringLiteral("update NOTAS_MANIFESTACAO set SIT_NF = :SIT_NF where CHAVE_NOTA = :CHAVE and "
                                     "coalesce(SIT_NF, '') in ('', :AUTORIZADA)"));
    q.param(QStringLiteral("SIT_NF"), situacao);
    q.param(QStringLiteral("CHAVE"), chave);
    q.param(QStringLiteral("AUTORIZADA"), kNotaAutorizada);
    q.executar();
}

bool ehCancelamento(nfe::TpcnTpEvento e) { return e == nfe::teCancelamento || e == nfe::teCancSubst; }

// The cancellation events among the documents of an answer: a summary of the event, or the event itself once
// the authority registered it.
void marcarCancelamento(db::Transacao& t, const nfe::TdocZipCollectionItem& doc) {
    // A summary comes without a result code to check, so its event type alone decides.
    if (doc.schema == nfe::schresEvento && ehCancelamento(doc.resEvento.tpEvento))
        marcarSituacao(t, texto(doc.resEvento.chDFe), kNotaCancelada);
    const int cStat = doc.procEvento.RetinfEvento.cStat;
    // The full event counts only with a registration code: 135 or 136 for a registered event, 155
    // for a cancellation accepted after the deadline. With another code the note stays as it was.
    if (doc.schema == nfe::schprocEventoNFe && ehCancelamento(doc.procEvento.tpEvento) &&
        (cStat == 135 || cStat == 136 || cStat == 155))
        marcarSituacao(t, texto(doc.procEvento.chDFe), kNotaCancelada);
}

// Inserts a note on its first appearance. The service can deliver the same key again, so a key
// already present is not duplicated: only a cancelled or denied situation is passed on to the row,
// and SIT_CONF, which records what the user has manifested, is left alone.
void inserirNota(db::Transacao& t, const nfe::TresDFe& r) {
    db::Consulta existe(t, QStringLiteral("select COD from NOTAS_MANIFESTACAO where CHAVE_NOTA = :CHAVE"));
    existe.param(QStringLiteral("CHAVE"), r.chDFe);
    if (existe.proxima()) {
        // The lookup is closed before the update runs in the same transaction.
        existe.fechar();
        if (r.cSitDFe == nfe::snCancelado || r.cSitDFe == nfe::snDenegado)
            marcarSituacao(t, r.chDFe, situacaoDaNota(r.cSitDFe));
        return;
    }
    db::Consulta q(t, QStringLiteral("insert into NOTAS_MANIFESTACAO (CHAVE_NOTA, DATA_ENTRADA, EMITENTE, CNPJ_EMI, "
                                     "IE_EMI, VALOR_NF, TIPO_NF, SIT_NF, SIT_CONF) values (:CHAVE, :DATA, :EMITENTE, "
                                     ":CNPJ, :IE, :VALOR, :TIPO, :SIT_NF, :SIT_CONF)"));
    q.param(QStringLiteral("CHAVE"), r.chDFe);
    // A missing issue date is stored as null, and a null never satisfies the date range in
    // listarNotasManifestacao.
    q.param(QStringLiteral("DATA"), r.dhEmi.dataZero() ? QVariant() : QVariant(r.dhEmi.data()));
    q.param(QStringLiteral("EMITENTE"), r.xNome.left(100));
    q.param(QStringLiteral("CNPJ"), r.CNPJCPF.left(20));
    q.param(QStringLiteral("IE"), r.IE.left(20));
    q.param(QStringLiteral("VALOR"), r.vNF.toDouble());
    q.param(QStringLiteral("TIPO"), r.tpNF == nfe::tnEntrada ? QStringLiteral("E") : QStringLiteral("S"));
    q.param(QStringLiteral("SIT_NF"), situacaoDaNota(r.cSitDFe));
    // Each new note starts without a manifestation; enviarManifestacao moves it on from there.
    q.param(QStringLiteral("SIT_CONF"), kSemManifestacao);
    q.executar();
}

// Runs in the caller's transaction so that the cursor is confirmed together with the notes it
// covers. There is no where clause: every row of C000001 gets the value, so the read in
// ExecutarSincronizacao finds it in whichever row comes first.
void gravarUltNSU(db::Transacao& t, const QString& cursor) {
    db::Consulta q(t, QStringLiteral("update C000001 set ULTNSU = :ULTNSU"));
    q.param(QStringLiteral("ULTNSU"), cursor);
    q.executar();
}

// The component's display and saving switches, as they were before a query.
struct Chaves {
    nfe::TConfiguracoesNFe& c;
    bool visualizar;
    bool salvar;
    explicit Chaves(nfe::TConfiguracoesNFe& conf)
        : c(conf), visualizar(conf.WebServices.Visualizar), salvar(conf.Geral.Salvar) {}
    // Restoring in the destructor covers the exception path too: a failed query can't leave the
    // shared component with its display and saving switched off. The configuration is held by
    // reference and must outlive this object.
    ~Chaves() {
        c.WebServices.Visualizar = visualizar;
        c.Geral.Salvar = salvar;
    }
};

}  // namespace

// Turns an exception into text for the user or the log. The project's own error types are tried
// first because they carry their message as a QString; for other exceptions what() is read in the
// system's local encoding.
QString textoFalhaManifestacao(const std::exception& e) {
    if (const auto* n = dynamic_cast<const nfe::Erro*>(&e))
        return n->mensagem();
    if (const auto* c = dynamic_cast<const core::Erro*>(&e))
        return c->texto();
    if (const auto* d = dynamic_cast<const db::Erro*>(&e))
        return d->texto();
    return QString::fromLocal8Bit(e.what());
}

// While a synchronisation is running the component is in use, so it is reported as ready without
// being configured again. A failure is logged, what was pending on the connection is rolled back,
// and false tells the caller not to go on.
bool configurarComponenteManifestacao(core::Tfrmmodulo& modulo) {
    if (modulo.EMSincronizacaoMani)
        return true;
    try {
        nfe::Inicia_NFe(nfe::DUVoNFe1(modulo));
    } catch (const std::exception& e) {
        core::Logtxt(QStringLiteral("Configuração do componente NF-e: ") + textoFalhaManifestacao(e));
        modulo.Conexao.desfazer();
        return false;
    }
    return true;
}

// Same guard as in a synchronisation: a note already cancelled or denied is not overwritten. Opens
// and confirms its own transaction, so it is not meant to be called inside another one.
void marcarSituacaoListada(db::Conexao& conexao, const QString& chave, const QString& situacao) {
    db::Transacao t(conexao);
    marcarSituacao(t, texto(chave), situacao);
    t.confirmar();
}

// Both dates are included in the range. COD breaks ties between notes of the same day, which keeps
// the list in a stable order.
std::vector<NotaManifestacao> listarNotasManifestacao(db::Conexao& conexao, const QDate& inicio, const QDate& fim) {
    db::Consulta q(conexao, QStringLiteral("select ") + kColunas +
                                QStringLiteral(" from NOTAS_MANIFESTACAO where DATA_ENTRADA between :DATA_INI and "
                                               ":DATA_FIM order by DATA_ENTRADA, COD"));
    q.param(QStringLiteral("DATA_INI"), inicio);
    q.param(QStringLiteral("DATA_FIM"), fim);
    std::vector<NotaManifestacao> r;
    while (q.proxima()) {
        NotaManifestacao n;
        n.COD = static_cast<int>(q.inteiro(QStringLiteral("COD")));
        n.CHAVE_NOTA = q.texto(QStringLiteral("CHAVE_NOTA"));
        n.DATA_ENTRADA = q.data(QStringLiteral("DATA_ENTRADA"));
        n.EMITENTE = q.texto(QStringLiteral("EMITENTE"));
        n.CNPJ_EMI = q.texto(QStringLiteral("CNPJ_EMI"));
        n.IE_EMI = q.texto(QStringLiteral("IE_EMI"));
        n.VALOR_NF = q.real(QStringLiteral("VALOR_NF"));
        n.TIPO_NF = q.texto(QStringLiteral("TIPO_NF"));
        n.SIT_NF = q.texto(QStringLiteral("SIT_NF"));
        n.SIT_CONF = q.texto(QStringLiteral("SIT_CONF"));
        r.push_back(n);
    }
    return r;
}

// Reads the company with code 000001; without that row the result is an empty string.
QString cnpjEmpresaManifestacao(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select CNPJ from C000004 where CODIGO = '000001'"));
    return q.proxima() ? core::caracteresCnpj(q.texto(QStringLiteral("CNPJ"))) : QString();
}

// The enum's value is the index, so the entries must stay in the order of TipoManifestacao,
// counted from 0. The table is static, which keeps the returned reference valid after the call.
const DadosManifestacao& dadosManifestacao(TipoManifestacao tipo) {
    static const DadosManifestacao dados[] = {
        {QStringLiteral("Ciência da Operação"), nfe::teManifDestCiencia, kCienciaOperacao, false, false},
        {QStringLiteral("Confirmar Operação"), nfe::teManifDestConfirmacao, kOperacaoConfirmada, false, false},
        // the event's layout requires the recipient's reason for an operation not carried out
        {QStringLiteral("Operação Não Realizada"), nfe::teManifDestOperNaoRealizada, kOperacaoNaoRealizada, true,
         true},
        {QStringLiteral("Operação Desconhecida"), nfe::teManifDestDesconhecimento, kOperacaoDesconhecida, true,
         false},
    };
    return dados[static_cast<int>(tipo)];
}

QString perguntaManifestacao(TipoManifestacao tipo) {
    return QStringLiteral("Enviar a manifestação \"%1\" para esta nota? O evento fica registrado na Receita e não "
                          "pode ser desfeito.")
        .arg(dadosManifestacao(tipo).nome);
}

// Returns the reason ready to send, or an empty string when its length is outside 15 to 255.
// Blanks are trimmed and collapsed before counting: "mercadoria  não   pedida" becomes "mercadoria
// não pedida", 21 characters, and passes; "  sem   pedido " shrinks to 10 and comes back empty.
QString justificativaManifestacao(const QString& texto) {
    const QString t = texto.simplified();
    return t.size() >= 15 && t.size() <= 255 ? t : QString();
}

void gravarSituacaoManifestacao(db::Conexao& conexao, int cod, const QString& situacao) {
    db::Transacao t(conexao);
    db::Consulta q(t, QStringLiteral("update NOTAS_MANIFESTACAO set SIT_CONF = :SIT where COD = :COD"));
    q.param(QStringLiteral("SIT"), situacao);
    q.param(QStringLiteral("COD"), cod);
    q.executar();
    t.confirmar();
}

// Sends a single event and returns whether it was accepted, with the text to show. Service
// failures without a result leave as exceptions; a refusal by the authority is a normal return
// with its code and reason.
ResultadoEvento enviarManifestacao(db::Conexao& conexao, nfe::TDUVoNFe& componente, const NotaManifestacao& nota,
                                   const QString& cnpj, TipoManifestacao tipo, const QDateTime& agora,
                                   const QString& justificativa) {
    const DadosManifestacao& d = dadosManifestacao(tipo);
    // The note is someone else's: a note of ours loaded in the shared component must not stand in for it.
    componente.NotasFiscais().Clear();
    auto& eventos = componente.EventoNFe().Evento;
    // The list belongs to the component and may hold an earlier send. Clearing it makes this event
    // the only one, which is why Items(0) below is its result.
    eventos.Clear();
    nfe::TInfEvento& ev = eventos.New().InfEvento;
    ev.chNFe = texto(nota.CHAVE_NOTA);
    ev.CNPJ = cnpj;
    ev.dhEvento = nfe::DataHora::de(agora);
    ev.setcOrgao(kOrgaoAmbienteNacional);
    ev.tpEvento = d.evento;
    if (d.justificada)
        ev.detEvento.xJust = justificativaManifestacao(justificativa);

    auto& retorno = componente.WebServices().EnvEvento();
    try {
        componente.EnviarEvento(1);
    } catch (const nfe::Erro&) {
        // A result the authority gave is shown as it gave it; anything else is the service's failure.
        if (retorno.EventoRetorno().retEvento.Count() == 0)
            throw;
    }
    auto& resultados = retorno.EventoRetorno().retEvento;
    if (resultados.Count() == 0)
        throw nfe::Erro(QStringLiteral("A resposta do serviço de eventos não trouxe o resultado do evento."));
    const nfe::TRetInfEvento& r = resultados.Items(0).RetInfEvento;
    // Only 135, event registered and linked to the note, counts as success. Any other code returns
    // before the row is touched.
    if (r.cStat != 135)
        return {false, QStringLiteral("ERRO : %1 - %2").arg(r.cStat).arg(r.xMotivo)};
    // Written after the authority's acceptance, so SIT_CONF never shows a manifestation that was
    // refused.
    gravarSituacaoManifestacao(conexao, nota.COD, d.situacao);
    return {true, QStringLiteral("Evento associado a nota com sucesso...")};
}

// PathSalvar is joined as it stands, so it must already end in a separator. The name is also how
// baixarXmlManifestacao recognises a note downloaded before.
QString arquivoDownloadManifestacao(nfe::TDUVoNFe& componente, const QString& chave) {
    return componente.Configuracoes().Arquivos.PathSalvar() + texto(chave) + QStringLiteral("-nfe.xml");
}

// Looks for the note's XML in the monthly folder, then in the distribution's folder, then where
// baixarXmlManifestacao writes. The first existing file wins; when there is none the first
// candidate is returned, so the caller must still check that the file exists.
QString arquivoImportacaoManifestacao(nfe::TDUVoNFe& componente, const QString& chave) {
    const QString k = texto(chave);
    auto& arq = componente.Configuracoes().Arquivos;
    // The month comes from the access key, whose third to sixth digits are year and month: a key
    // starting with 352405 gives "202405/Down/" followed by the key and "-nfe.xml".
    const QString mes = QStringLiteral("20") + k.mid(2, 2) + k.mid(4, 2) + QStringLiteral("/Down/") + k +
                        QStringLiteral("-nfe.xml");
    QStringList candidatos{arq.PathSalvar() + mes};
    // the distribution saves under its own download folder when one is set
    if (!arq.DownloadDFe.PathDownload.trimmed().isEmpty())
        candidatos << comBarra(arq.DownloadDFe.PathDownload.trimmed()) + mes;
    candidatos << arquivoDownloadManifestacao(componente, k);
    for (const QString& c : candidatos)
        if (QFileInfo::exists(c))
            return c;
    return candidatos.front();
}

void gravarXmlBaixado(const QString& arquivo, const QString& xml) {
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves no
    // half file at the destination. That matters because baixarXmlManifestacao takes an existing
    // file as already downloaded.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(xml.toUtf8()) < 0 || !f.commit())
        throw core::Erro(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(QDir::toNativeSeparators(arquivo)));
}

// Downloads the full XML of one note. The checks run from cheap to costly: empty key,
// manifestation, key format, file already on disk, and only then the query to the service.
ResultadoDownload baixarXmlManifestacao(nfe::TDUVoNFe& componente, const NotaManifestacao& nota, const QString& cnpj,
                                        const std::function<void(const QString&)>& avisar) {
    using S = ResultadoDownload::Situacao;
    const QString chave = texto(nota.CHAVE_NOTA);
    if (chave.isEmpty())
        return {};
    if (nota.SIT_CONF != kCienciaOperacao && nota.SIT_CONF != kOperacaoConfirmada)
        return {S::PrecisaManifestar, QStringLiteral("Você precisa primeiro Manifestar ciência de operação!"), {}};
    if (!chaveValida(chave))
        throw core::Erro(QStringLiteral("Chave de acesso inválida: %1").arg(chave));
    const QString destino = arquivoDownloadManifestacao(componente, chave);
    // The file is already there: its path is returned without spending a query.
    if (QFileInfo::exists(destino))
        return {S::Nada, {}, destino};
    if (avisar)
        avisar(QStringLiteral("Download Iniciado..."));
    auto& conf = componente.Configuracoes();
    {
        // The inner block sets how long the switches stay off: the guard restores them at its
        // closing brace, before the answer is read.
        Chaves guardadas(conf);
        conf.WebServices.Visualizar = false;
        conf.Geral.Salvar = false;
        componente.DistribuicaoDFePorChaveNFe(conf.WebServices.UFCodigo, cnpj, chave);
    }
    auto& r = componente.WebServices().DistribuicaoDFe().retDistDFeInt();
    // 138 means documents were found; with any other code the authority's reason is passed on.
    if (r.cStat != 138)
        return {S::SemDocumento, r.xMotivo, {}};
    bool salvo = false;
    for (int i = 0; i < r.docZip.Count(); ++i) {
        auto& doc = r.docZip.Items(i);
        // The answer may bring only a summary or an event. Those are skipped, and if no full note
        // remains the result is Indisponivel rather than an empty file.
        if (doc.schema != nfe::schprocNFe || doc.XML.isEmpty())
            continue;
        gravarXmlBaixado(destino, doc.XML);
        salvo = true;
    }
    if (!salvo)
        return {S::Indisponivel,
                r.xMotivo + QStringLiteral(" - O XML completo da nota ainda não está disponível; tente novamente "
                                           "mais tarde."),
                {}};
    return {S::Baixado, r.xMotivo, destino};
}

// Created on first use and kept in the module, so ultimaEspera survives from one call to the next.
// The static_cast checks nothing: no other type may be stored in SincronizaMani.
SincronizaManifestacao& sincronizaManifestacao(core::Tfrmmodulo& modulo) {
    if (!modulo.SincronizaMani)
        modulo.SincronizaMani = std::make_unique<SincronizaManifestacao>();
    return static_cast<SincronizaManifestacao&>(*modulo.SincronizaMani);
}

// Queries the service in a loop from the stored cursor and records each answer before asking for
// the next. Nothing is thrown for a standard exception inside the loop: it is reported through
// res.erro and the notice. The second argument of the notice is false while work goes on and true
// on the last one.
ResultadoSincronizacao ExecutarSincronizacao(core::Tfrmmodulo& modulo, nfe::TDUVoNFe& componente,
                                             const QString& cnpj, const AvisoSincronizacao& avisar,
                                             const QDateTime& agora) {
    ResultadoSincronizacao res;
    // A second call during a synchronisation returns at once, with executada not set.
    if (modulo.EMSincronizacaoMani)
        return res;
    auto aviso = [&](const QString& m, bool ativos) {
        if (avisar)
            avisar(m, ativos);
    };
    SincronizaManifestacao& estado = sincronizaManifestacao(modulo);
    // With the last wait at 14:10 a call at 14:50 is refused and the notice says 15:10; at exactly
    // 15:10 the query goes ahead.
    if (estado.ultimaEspera.isValid() && agora < estado.ultimaEspera.addSecs(3600)) {
        aviso(QStringLiteral("Nenhuma consulta antes das %1: a Receita bloqueia quem consulta de novo em menos de uma "
                             "hora sem documentos novos.")
                  .arg(estado.ultimaEspera.addSecs(3600).toString(QStringLiteral("HH:mm"))),
              true);
        return res;
    }
    res.executada = true;
    modulo.EMSincronizacaoMani = true;
    // Clears the running flag on each way out, exceptions included. Without it one failure would
    // block later synchronisations and keep configurarComponenteManifestacao from configuring.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{modulo.EMSincronizacaoMani};
    aviso(QStringLiteral("Sincronizando... "), false);
    try {
        {
            // The block closes this query before the loop opens its transactions on the same
            // connection.
            db::Consulta q(modulo.Conexao, QStringLiteral("select ULTNSU from C000001"));
            res.cursor = q.proxima() ? texto(q.texto(QStringLiteral("ULTNSU"))) : QString();
        }
        // No cursor yet: 0 asks from the oldest document the service still offers.
        if (res.cursor.isEmpty())
            res.cursor = QStringLiteral("0");
        auto& c = componente.Configuracoes();
        // the service makes its answer anew at each query
        auto resposta = [&]() -> nfe::TRetDistDFeInt& { return componente.WebServices().DistribuicaoDFe().retDistDFeInt(); };
        for (int passo = 0; passo < kConsultasSincronizacao; ++passo) {
            try {
                componente.DistribuicaoDFePorUltNSU(c.WebServices.UFCodigo, cnpj, res.cursor);
            } catch (...) {
                // 656 is the authority's refusal for excessive use, so the one-hour wait starts
                // here as well. The error still goes on to the outer catch.
                if (resposta().cStat == 656)
                    estado.ultimaEspera = agora;
                throw;
            }
            nfe::TRetDistDFeInt& r = resposta();
            ++res.consultas;
            for (const QString& a : r.Avisos)
                core::Logtxt(QStringLiteral("Sincronização de notas: ") + a);
            // One transaction per answer, holding its notes and its cursor. If a write fails
            // neither is confirmed, and the next run asks again from the same point instead of
            // skipping documents.
            db::Transacao t(modulo.Conexao);
            int novas = 0;
            if (r.cStat == 138)
                for (int i = 0; i < r.docZip.Count(); ++i) {
                    marcarCancelamento(t, r.docZip.Items(i));
                    const nfe::TresDFe& d = r.docZip.Items(i).resDFe;
                    // Documents that are not note summaries, such as events, carry no key here and
                    // are not counted.
                    if (texto(d.chDFe).isEmpty())
                        continue;
                    // Counts the summaries received, including notes that inserirNota finds
                    // already recorded.
                    ++novas;
                    inserirNota(t, d);
                }
            // An answer without a cursor keeps the previous one, so the stored position is never
            // blanked.
            const QString cursor = texto(r.ultNSU).isEmpty() ? res.cursor : texto(r.ultNSU);
            gravarUltNSU(t, cursor);
            t.confirmar();
            // Moved on only after the confirmation, so the next query never starts beyond what the
            // database holds.
            res.cursor = cursor;
            res.notas += novas;
            if (r.cStat == 137) {
                estado.ultimaEspera = agora;
                aviso(QStringLiteral("Nenhum Documento Localizado para o Destinatário... "), false);
            }
            aviso(QStringLiteral("Sincronizando... %1 Notas Encontradas   %2 Consultas realizadas")
                      .arg(res.notas)
                      .arg(res.consultas),
                  false);
            // Stops when nothing was found or the cursor reached the highest number available. The
            // comparison is numeric, so leading zeros don't matter: 000000000000100 against
            // 000000000000150 goes on, 150 against 150 stops. Otherwise kConsultasSincronizacao
            // limits the run, and the next one continues from the stored cursor.
            if (r.cStat == 137 || (!texto(r.maxNSU).isEmpty() && r.ultNSU.toLongLong() >= r.maxNSU.toLongLong()))
                break;
        }
    } catch (const std::exception& e) {
        // Answers confirmed before the failure stay recorded, and res keeps their counts and
        // cursor.
        res.erro = true;
        aviso(QStringLiteral("Erro na Sincronização... ") + textoFalhaManifestacao(e).simplified(), true);
        return res;
    }
    aviso(QStringLiteral("Sincronização Finalizada! (%1) Consultas Realizadas e ( %2 ) Notas Encontradas")
              .arg(res.consultas)
              .arg(res.notas),
          true);
    return res;
}

}  // namespace compras
