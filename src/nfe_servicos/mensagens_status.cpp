// The service-status messages.
#include "nfe_servicos/mensagens_status.h"

#include <QDateTime>

namespace nfe {

// Writes the service-status question as XML and reads the answer back into fields. TConsStatServ
// sends its fields through Gerador, which collects the text and the alerts together;
// TRetConsStatServ reads from Leitor.Arquivo, so that must be filled before LerXml is called. The
// suffix kept in tagGrupoMsg is joined to the root element's name on both sides, so the answer is
// found only under the name that suffix gives.
TConsStatServ::TConsStatServ(const QString& AVersao, const QString& ANameSpace, const QString& AtagGrupoMsg,
                             bool AGerarcUF)
    : Versao(AVersao), NameSpace(ANameSpace), tagGrupoMsg(AtagGrupoMsg), GerarcUF(AGerarcUF) {}

bool TConsStatServ::GerarXML() {
    // Alerts left from an earlier call would turn the result false for a text that raised none.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    Gerador.wGrupo(QStringLiteral("consStatServ") + tagGrupoMsg + u' ' + NameSpace + QStringLiteral(" versao=\"") +
                   Versao + u'"');
    Gerador.wCampo(tcStr, QStringLiteral("FP03"), QStringLiteral("tpAmb"), 1, 1, 1, TipoAmbienteToStr(tpAmb),
                   QStringLiteral("Identificação do Ambiente"));
    if (GerarcUF)
        Gerador.wCampo(tcInt, QStringLiteral("FP04"), QStringLiteral("cUF"), 2, 2, 1, cUF,
                       QStringLiteral("Código do UF (Unidade da Federação)"));
    Gerador.wCampo(tcStr, QStringLiteral("FP05"), QStringLiteral("xServ"), 6, 6, 1, QStringLiteral("STATUS"),
                   QStringLiteral("Descrição do serviço"));
    Gerador.wGrupo(QStringLiteral("/consStatServ") + tagGrupoMsg);
    return Gerador.ListaDeAlertas.isEmpty();
}

QString TConsStatServ::ObterNomeArquivo() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral("-ped-sta.xml");
}

TRetConsStatServ::TRetConsStatServ(const QString& AtagGrupoMsg) : tagGrupoMsg(AtagGrupoMsg) {}

bool TRetConsStatServ::LerXml() {
    try {
        Leitor.Grupo = Leitor.Arquivo;
        const QString raiz = QStringLiteral("retConsStatServ") + tagGrupoMsg;
        if (Leitor.rExtrai(1, raiz).isEmpty())
            return false;
        versao = Leitor.rAtributo(QStringLiteral("versao"), raiz);
        bool ok = false;
        tpAmb = StrToTipoAmbiente(ok, Leitor.rCampo(tcStr, QStringLiteral("tpAmb")).toString());
        // A missing or unknown environment is read as production instead of failing the whole
        // answer.
        if (!ok)
            tpAmb = taProducao;
        verAplic = Leitor.rCampo(tcStr, QStringLiteral("verAplic")).toString();
        cStat = Leitor.rCampo(tcInt, QStringLiteral("cStat")).toInt();
        xMotivo = Leitor.rCampo(tcStr, QStringLiteral("xMotivo")).toString();
        cUF = Leitor.rCampo(tcInt, QStringLiteral("cUF")).toInt();
        dhRecbto = Leitor.rCampo(tcDatHor, QStringLiteral("dhRecbto")).value<DataHora>();
        tMed = Leitor.rCampo(tcInt, QStringLiteral("tMed")).toInt();
        dhRetorno = Leitor.rCampo(tcDatHor, QStringLiteral("dhRetorno")).value<DataHora>();
        xObs = Leitor.rCampo(tcStr, QStringLiteral("xObs")).toString();
        return true;
    } catch (const std::exception&) {
        // A failure halfway keeps the fields read before it: a caller that gets false must not
        // take them as one whole answer.
        return false;
    }
}

}  // namespace nfe
