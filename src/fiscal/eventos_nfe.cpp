/*
 * Sends the events that follow an issued NF-e, the correction letter and the cancellation, and
 * asks the authority to disable unused numbers. Both events take the same path: the text is
 * checked, the note's file is loaded into the shared component, one event is filled in, and
 * respostaDoEvento sends it and gives back the result. What the authority registered is then
 * stored: a letter as a row of NFE_CCE, a cancellation on the invoice before its local reversal is
 * tried. The component's note and event lists are reused between commands, so they are cleared
 * before being filled. Refusals by the rules here leave as RecusaEvento, while the authority's
 * refusals come back as results.
 */
#include "fiscal/eventos_nfe.h"

#include "core/codigos.h"
#include "core/postagem.h"
#include "core/texto.h"
#include "fiscal/relacao_nota.h"
#include "db/conexao.h"
#include "db/erro.h"
#include "nfe/conversao.h"
#include "nfe/eventos.h"
#include "nfe/notas.h"
#include "nfe_servicos/componente.h"
#include "nfe_servicos/danfe_fr.h"
#include "nfe_servicos/evento_servico.h"
#include "nfe_servicos/webservices.h"
#include "nfe_servicos/webservices_inutilizacao.h"
#include "platform/caminhos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fiscal {

// Looks for the store in two steps: the invoice's own code, then the store with the lowest CODIGO
// when that code is blank or not found. With no store at all the result is a default LojaEvento,
// not an error.
LojaEvento lojaDaNota(db::Conexao& conexao, const QString& codFilial) {
    const auto ler = [&](const QString& sql) -> std::optional<LojaEvento> {
        db::Consulta q(conexao, sql);
        // The fallback query has no :C, so the parameter is bound just for the statement that
        // names it.
        if (sql.contains(QLatin1String(":C")))
            q.param(QStringLiteral("C"), codFilial);
        if (!q.proxima())
            return std::nullopt;
        return LojaEvento{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("CNPJ")),
                          static_cast<int>(q.inteiro(QStringLiteral("CONHECIMENTO")))};
    };
    if (!codFilial.trimmed().isEmpty())
        if (auto l = ler(QStringLiteral("select CODIGO, CNPJ, CONHECIMENTO from c000004 where CODIGO = :C")))
            return *l;
    return ler(QStringLiteral("select first 1 CODIGO, CNPJ, CONHECIMENTO from c000004 order by CODIGO"))
        .value_or(LojaEvento{});
}

void carregarNotaEvento(nfe::TDUVoNFe& componente, const QString& nfeXml) {
    auto& notas = componente.NotasFiscais();
    notas.Clear();
    const QFileInfo arquivo(nfeXml);
    // The tests run from left to right, so the load is tried only on an existing file. The list is
    // cleared again on failure because a partial load could leave notes behind, and callers take
    // Items(0) as this invoice's note.
    if (nfeXml.isEmpty() || !arquivo.isFile() || !notas.LoadFromFile(nfeXml) || notas.Count() == 0) {
        notas.Clear();
        throw RecusaEvento(QString::fromUtf8(kXmlNaoEncontrado));
    }
}

namespace {

// Needs a loaded note, so call carregarNotaEvento first. The key in the file wins; the invoice's
// data serves when the file gives none.
QString chaveCarregada(nfe::TDUVoNFe& componente, const NotaDoComando& nota) {
    const QString chave = componente.NotasFiscais().Items(0).NumID();
    return chave.isEmpty() ? chaveDaNota(nota) : chave;
}

// The letters of the note: those of its key, and those of its number stored without a key. Another note of
// the same number (another store or series) has its own key and is never counted.
template <class F>
auto lerCartas(db::Conexao& conexao, const QString& chave, const QString& numero, const QString& colunas, F&& usar) {
    // The descending order with "first 1" picks the letter with the highest NUMCCE. The text of
    // colunas is joined into the SQL, so it must be column names fixed in the code, never input.
    db::Consulta q(conexao, QStringLiteral("select first 1 ") + colunas +
                                QStringLiteral(" from NFE_CCE where CHAVE = :K or (CODNOTA = :N and coalesce(CHAVE, "
                                               "'') = '') order by NUMCCE desc"));
    q.param(QStringLiteral("K"), chave);
    q.param(QStringLiteral("N"), numero);
    // Without a letter the result is the default of whatever usar returns: 0 for a sequence, an
    // empty text for the XML.
    return q.proxima() ? usar(q) : decltype(usar(q)){};
}

// Sends the event batch and gives the first event's result (nullptr when the authority refused the batch
// itself); cStat and xMotivo get the event's, or the batch's. The authority's refusal is a result, not a failure:
// without an answer at all, the transport's error leaves.
template <class Enviar>
const nfe::TRetInfEvento* respostaDoEvento(nfe::TDUVoNFe& componente, Enviar&& enviar, int& cStat, QString& xMotivo) {
    auto& servico = componente.WebServices().EnvEvento();
    // The service object keeps its values between sends. Without this reset an old code would make
    // a transport failure look like an answer in the catch below.
    servico.cStat = 0;
    try {
        enviar();
    } catch (const nfe::Erro&) {
        if (servico.cStat == 0)
            throw;
    }
    const auto& eventos = componente.EventoNFe().Evento;
    // The pointer goes into the component's event list, so the caller must finish with it before
    // that list is cleared or filled again.
    const nfe::TRetInfEvento* ret = eventos.Count() > 0 ? &eventos.Items(0).RetInfEvento : nullptr;
    // No event result, or one without a code, means the batch itself was answered. An event with
    // 135 returns its result and 135; a batch refused with 215 returns nullptr and 215.
    if (!ret || ret->cStat == 0) {
        cStat = servico.cStat;
        xMotivo = servico.xMotivo;
        return nullptr;
    }
    cStat = ret->cStat;
    xMotivo = ret->xMotivo;
    return ret;
}

}  // namespace

int proximaSequenciaCce(db::Conexao& conexao, const QString& chave, const QString& numero) {
    const qint64 ultima = lerCartas(conexao, chave, numero, QStringLiteral("NUMCCE"),
                                    [](db::Consulta& q) { return q.inteiro(QStringLiteral("NUMCCE")); });
    // The highest stored sequence plus one: 1 for a note without letters, 3 after letters 1 and 2.
    // A letter that was not stored is not counted, which is why enviarCarta handles code 573.
    return static_cast<int>(ultima) + 1;
}

QString ultimaCartaCorrecao(db::Conexao& conexao, const QString& chave, const QString& numero) {
    return lerCartas(conexao, chave, numero, QStringLiteral("XMLCCE"),
                     [](db::Consulta& q) { return q.texto(QStringLiteral("XMLCCE")); });
}

// The batch number is the moment down to the minute: 5 March 2024 at 14:07 gives 2403051407. That
// is already beyond a 32-bit int, hence qint64. Two letters in the same minute share the number.
qint64 loteCartaCorrecao(const QDateTime& momento) {
    return momento.toString(QStringLiteral("yyMMddHHmm")).toLongLong();
}

// This is the form that is measured, sent and stored, so spaces at the ends do not count towards
// the minimum length.
QString textoCorrecao(const QString& digitado) { return core::RemoveAcentos(digitado).trimmed(); }

namespace {

// The NFE_CCE row of a registered letter, committed.
void gravarCarta(db::Conexao& conexao, db::Conexao& econexao2, const LojaEvento& loja, const NotaDoComando& nota,
                 const QString& chave, int sequencia, const QString& texto, const nfe::TRetInfEvento& ret,
                 const QString& ambiente) {
    // The row's code is drawn on the second connection, before the posting on the main one begins.
    const QString codigo = core::codifica(econexao2, QStringLiteral("777777"));
    core::postar(conexao, [&] {
        db::Consulta q(
            conexao, QStringLiteral("insert into NFE_CCE (CODIGO, IDEMITENTE, CODNOTA, NUMCCE, CHAVE, DATA, DESCRICAO, "
                                    "PROTOCOLO, RECIBO, XMLCCE, IDSTATUS, STATUS, AMBIENTE) values (:CODIGO, :EMIT, "
                                    ":NOTA, :SEQ, :CHAVE, :DATA, :DESCRICAO, :PROT, '', :XML, :CSTAT, :MOTIVO, :AMB)"));
        q.param(QStringLiteral("CODIGO"), codigo);
        q.param(QStringLiteral("EMIT"), loja.codigo);
        q.param(QStringLiteral("NOTA"), nota.numero);
        // NUMCCE together with CHAVE is what lerCartas searches, so the next letter's sequence
        // depends on both being stored here.
        q.param(QStringLiteral("SEQ"), sequencia);
        q.param(QStringLiteral("CHAVE"), chave);
        // An answer without a registration date is stored as null rather than as a zero date.
        q.param(QStringLiteral("DATA"), ret.dhRegEvento.dataZero() ? QVariant() : QVariant(ret.dhRegEvento.momento()));
        q.param(QStringLiteral("DESCRICAO"), texto);
        q.param(QStringLiteral("PROT"), ret.nProt);
        q.param(QStringLiteral("XML"), ret.XML);
        q.param(QStringLiteral("CSTAT"), ret.cStat);
        // Cut to 255 characters, so a reason of 300 loses its last 45.
        q.param(QStringLiteral("MOTIVO"), ret.xMotivo.left(255));
        q.param(QStringLiteral("AMB"), ambiente);
        q.executar();
    });
}

// Declared ahead so that the public function can call it. The flag repetida marks the second
// attempt, which may not start a third.
ResultadoCce enviarCarta(db::Conexao& conexao, db::Conexao& econexao2, nfe::TDUVoNFe& componente,
                         const NotaDoComando& nota, const QString& correcao, const QDateTime& agora, bool repetida);

}  // namespace

ResultadoCce enviarCartaCorrecao(db::Conexao& conexao, db::Conexao& econexao2, nfe::TDUVoNFe& componente,
                                 const NotaDoComando& nota, const QString& correcao, const QDateTime& agora) {
    return enviarCarta(conexao, econexao2, componente, nota, correcao, agora, false);
}

namespace {

ResultadoCce enviarCarta(db::Conexao& conexao, db::Conexao& econexao2, nfe::TDUVoNFe& componente,
                         const NotaDoComando& nota, const QString& correcao, const QDateTime& agora, bool repetida) {
    // Both limits apply to the cleaned text and are tested before the component is touched.
    // Exactly 1000 characters still pass.
    const QString texto = textoCorrecao(correcao);
    if (texto.size() < kMinimoTextoEvento)
        throw RecusaEvento(QString::fromUtf8(kCorrecaoCurta));
    if (texto.size() > 1000)
        throw RecusaEvento(QString::fromUtf8("A correção deve ter no máximo 1000 caracteres."));
    carregarNotaEvento(componente, nota.nfeXml);
    const QString chave = chaveCarregada(componente, nota);
    const LojaEvento loja = lojaDaNota(conexao, nota.codfilial);
    ResultadoCce r;
    r.sequencia = proximaSequenciaCce(conexao, chave, nota.numero);
    // The store and the sequence are already read, so the transaction ends here and is not held
    // during the send.
    conexao.desfazer();

    auto& cartas = componente.CartaCorrecao().CCe.Evento;
    // A letter left from an earlier command would otherwise go out in this batch too.
    cartas.Clear();
    nfe::TInfEvento& ev = cartas.New().InfEvento;
    ev.chNFe = chave;
    // The first two digits of an NF-e key are the state's code, so a key starting with 35 gives
    // 35.
    ev.setcOrgao(chave.left(2).toInt());
    ev.CNPJ = core::somenteNumero(loja.cnpj).trimmed();
    ev.dhEvento = nfe::DataHora::de(agora);
    ev.tpEvento = nfe::teCCe;
    ev.nSeqEvento = r.sequencia;
    ev.detEvento.descEvento = QString::fromUtf8("Carta de Correção");
    ev.detEvento.xCorrecao = texto;

    auto& servico = componente.WebServices().EnvEvento();
    // The letter is filled in under CartaCorrecao, but its result is read from the list of
    // EventoNFe, where respostaDoEvento looks.
    const nfe::TRetInfEvento* ret = respostaDoEvento(
        componente, [&] { componente.EnviarCartaCorrecao(loteCartaCorrecao(agora)); }, r.cStat, r.xMotivo);
    // NFE_CCE stores the environment as text: "1" for production, "2" for anything else.
    const QString ambiente = QString::number(servico.TpAmb == nfe::taProducao ? 1 : 2);
    // Code 573 is the authority's answer for a duplicate event. The retry also needs the
    // registered letter to be at hand and this to be the first attempt, so one call sends at most
    // twice.
    if (ret && r.cStat == 573 && !servico.OutrosRegistrados.isEmpty() && !repetida) {
        // The sequence belongs to an earlier letter of another text: that one is on record, and this text goes
        // as the next sequence.
        const auto outra = servico.OutrosRegistrados.front();
        // Storing the earlier letter is what moves the sequence on. If 2 was taken, its row makes
        // proximaSequenciaCce return 3 in the call below; without the row the retry would send 2
        // again.
        gravarCarta(conexao, econexao2, loja, nota, chave, r.sequencia, textoCorrecao(outra.xCorrecao), outra.registro,
                    ambiente);
        ResultadoCce seguinte = enviarCarta(conexao, econexao2, componente, nota, correcao, agora, true);
        // The caller gets the second attempt's result, whether registered or refused, plus the
        // sequence and text found on record, so that it can tell the user about both letters.
        seguinte.sequenciaJaRegistrada = r.sequencia;
        seguinte.textoJaRegistrado = outra.xCorrecao;
        return seguinte;
    }
    // 135 is an event registered and linked to the note, 136 one registered without the link. Both
    // count as registered; with any other code no row is written and registrada is not set.
    if (!ret || (r.cStat != 135 && r.cStat != 136))
        return r;
    gravarCarta(conexao, econexao2, loja, nota, chave, r.sequencia, texto, *ret, ambiente);
    r.registrada = true;
    return r;
}

}  // namespace

void imprimirCartaCorrecao(nfe::TDUVoNFe& componente, nfe::TDUVoNFeDANFEFR& danfe, const QString& xmlEvento,
                           const QString& nfeXml) {
    auto& notas = componente.NotasFiscais();
    // Cleared even when no file is loaded afterwards, so the parties of another note do not appear
    // on this letter.
    notas.Clear();
    // The print shows the note's parties when its file is at hand; the event alone prints too.
    if (!nfeXml.isEmpty() && QFileInfo(nfeXml).isFile())
        notas.LoadFromFile(nfeXml);
    auto& eventos = componente.EventoNFe().Evento;
    eventos.Clear();
    // Text that cannot be read and text holding no event are treated alike, and nothing is
    // printed.
    if (!componente.EventoNFe().LerXMLFromString(xmlEvento) || eventos.Count() == 0)
        throw nfe::Erro(QString::fromUtf8("Carta de correção ilegível."));
    // Set on every call, because the template belongs to the DANFE object and not to the letter.
    danfe.FastFileEvento = platform::sDiretorioAplicacao() + QStringLiteral("\\nfe\\danfe\\EVENTOS.FR3");
    componente.ImprimirEvento();
}

void conferirCancelamentoNFe(db::Conexao& conexao, const NotaDoComando& nota) {
    // Either mark is enough: the invoice's own situation 2, or the cancelled state of its NF-e.
    if (nota.situacao == 2 || nota.nfeSituacao == CanceladaNFe)
        throw RecusaEvento(QString::fromUtf8(kNotaCancelada));
    // The answer is kept in a variable so that the transaction is closed on both paths, before the
    // refusal as well.
    const bool paga = temPrestacaoPaga(conexao, nota.codigo);
    conexao.desfazer();
    if (paga)
        throw RecusaEvento(QString::fromUtf8(kPrestacaoPaga));
}

namespace {

// The processed cancellation event beside the note's file; its path, or empty when it could not be written (the
// protocol is kept all the same).
QString gravarProvaCancelamento(const NotaDoComando& nota, const QString& chave, const QString& xml) {
    // Without XML no file is created, so the invoice is not given the path of an empty proof.
    // Otherwise the file goes to the folder of the note's XML, replacing one of the same name.
    if (xml.isEmpty())
        return QString();
    const QFileInfo arquivoNota(nota.nfeXml);
    const QString caminho =
        arquivoNota.absoluteDir().filePath(QStringLiteral("110111%101-procEventoNFe.xml").arg(chave));
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(xml.toUtf8()) < 0)
        return QString();
    return caminho;
}

}  // namespace

ResultadoCancelamento cancelarNFe(db::Conexao& conexao, nfe::TDUVoNFe& componente, const NotaDoComando& nota,
                                  qint64 lote, const QString& justificativa, const QDateTime& agora) {
    const QString texto = justificativa.trimmed();
    // Measured after trimming, and the trimmed text is the one sent and stored. Exactly 255
    // characters still pass.
    if (texto.size() < kMinimoTextoEvento)
        throw RecusaEvento(QString::fromUtf8(kJustificativaCurta));
    if (texto.size() > 255)
        throw RecusaEvento(QString::fromUtf8("A justificativa deve ter no máximo 255 caracteres."));
    // Has to come before the send: once the authority registers the cancellation, a paid
    // instalment can no longer stop it.
    conferirCancelamentoNFe(conexao, nota);
    carregarNotaEvento(componente, nota.nfeXml);

    auto& evento = componente.EventoNFe();
    // The list is emptied so that this batch carries just the one event added below.
    evento.Evento.Clear();
    evento.idLote = lote;
    nfe::TInfEvento& ev = evento.Evento.New().InfEvento;
    const QString chave = chaveCarregada(componente, nota);
    ev.chNFe = chave;
    ev.setcOrgao(ev.chNFe.left(2).toInt());
    ev.dhEvento = nfe::DataHora::de(agora);
    ev.tpEvento = nfe::teCancelamento;
    ev.detEvento.xJust = texto;

    ResultadoCancelamento r;
    const nfe::TRetInfEvento* ret = respostaDoEvento(
        componente, [&] { componente.EnviarEvento(lote); }, r.cStat, r.xMotivo);
    // Taken before the code is judged, so a refused cancellation also brings the authority's
    // answer to the caller.
    r.resposta = componente.WebServices().EnvEvento().RetWS;
    // 155: cancelled out of time, but cancelled at the authority all the same
    if (!ret || (r.cStat != 135 && r.cStat != 155))
        return r;
    r.registrado = true;
    r.protocolo = ret->nProt;
    // The authority's act is in the books before anything here may fail.
    registrarCancelamentoNaSefaz(conexao, nota.codigo, ret->nProt, gravarProvaCancelamento(nota, chave, ret->XML),
                                 texto);
    // From here on the cancellation stands whatever happens locally. A core or database error
    // becomes estornoPendente, so the caller sees registrado true together with the reason why the
    // reversal is still due.
    try {
        cancelarNotaSaida(conexao, nota.codigo, texto, OrigemCancelamento::Autoridade);
    } catch (const core::Erro& e) {
        r.estornoPendente = e.texto();
    } catch (const db::Erro& e) {
        r.estornoPendente = e.texto();
    }
    return r;
}

QString textoEstornoPendente(const QString& numero, const QString& motivo) {
    // The two-argument form of arg replaces both markers in one pass, so a "%1" inside the reason
    // would be left as it is.
    return QString::fromUtf8("A NF-e %1 está CANCELADA na SEFAZ, mas o estorno no sistema não foi feito:\n%2\n"
                             "Continuam lançados o estoque, as contas a receber e as duplicatas da nota. Resolva o "
                             "impedimento e use \"Cancelar Nota\" na lista de notas fiscais para concluir o estorno.")
        .arg(numero.trimmed(), motivo);
}

int campoInutilizacao(const QString& nome, const QString& texto) {
    bool ok = false;
    // Spaces around the number are accepted: " 15 " gives 15. Empty text, "12a" and a value too
    // large for int, such as 3000000000, are refused with the field's name in the message.
    const int v = texto.trimmed().toInt(&ok);
    if (!ok)
        throw RecusaEvento(
            QString::fromUtf8("%1 inválido: \"%2\" não é um número inteiro.").arg(nome, texto.trimmed()));
    return v;
}

PedidoInutilizacao pedidoDaNota(const InutilizacaoDaNota& dados, const QString& justificativa) {
    PedidoInutilizacao p;
    p.cnpj = dados.cnpj;
    p.justificativa = justificativa;
    p.ano = dados.ano;
    p.modelo = dados.modelo;
    p.serie = dados.serie;
    // One invoice is a range of a single number: for number 57 both ends are 57.
    p.inicial = p.final = dados.numero;
    return p;
}

QString inutilizarNumeracao(nfe::TDUVoNFe& componente, const PedidoInutilizacao& p) {
    // Checked before the service is called, so a short justification causes no request.
    if (p.justificativa.trimmed().size() < kMinimoTextoEvento)
        throw RecusaEvento(QString::fromUtf8(kJustificativaCurta));
    auto& ws = componente.WebServices();
    // What this call raises is not caught here and reaches the caller. After a normal return, the
    // text is read from the same service object.
    ws.Inutiliza(p.cnpj, p.justificativa, p.ano, p.modelo, p.serie, p.inicial, p.final);
    // disabled at the authority without its proof: what to do, not the bare "already disabled" answer
    if (ws.Inutilizacao().InutilizadaSemComprovante)
        return ws.Inutilizacao().Msg;
    return ws.Inutilizacao().RetWS;
}

}  // namespace fiscal
