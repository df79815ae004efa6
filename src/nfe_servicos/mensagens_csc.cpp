// The CSC administration messages.
#include "nfe_servicos/mensagens_csc.h"

#include "nfe/textos.h"
#include "nfe_servicos/webservices.h"

#include <QDateTime>

namespace nfe {

// Writes the request that queries or changes a taxpayer's NFC-e security codes, and reads the
// codes that come back. The request starts by clearing its generator, so one object can write
// several messages, and its result is whether any alert was raised. The answer is parsed from
// Leitor.Arquivo by narrowing the reader to the root and then to each dadosCsc group; its codes
// are appended, so each answer needs a new object.
bool TAdmCSCNFCe::GerarXML() {
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    Gerador.wGrupo(QStringLiteral("admCscNFCe xmlns=\"") + kNamespaceNFe + QStringLiteral("\" versao=\"") + Versao +
                   u'"');
    Gerador.wCampo(tcStr, QStringLiteral("AP03"), QStringLiteral("tpAmb"), 1, 1, 1, TipoAmbienteToStr(tpAmb),
                   QStringLiteral("Identificação do Ambiente"));
    Gerador.wCampo(tcStr, QStringLiteral("AP04"), QStringLiteral("indOp"), 1, 1, 1, IndOperacaoToStr(indOP),
                   QStringLiteral("Indicador de Operação"));
    Gerador.wCampo(tcStr, QStringLiteral("AP05"), QStringLiteral("raizCNPJ"), 8, 8, 1, raizCNPJ,
                   QStringLiteral("Raiz do CNPJ"));
    // From here the text in Gerador holds the taxpayer's code, so for a revocation the rule on
    // codigoCsc covers the whole message.
    if (indOP == ioRevogaCSC) {
        Gerador.wGrupo(QStringLiteral("dadosCsc"));
        // The field is exactly six characters long, so 1 goes out as "000001".
        Gerador.wCampo(tcStr, QStringLiteral("AP07"), QStringLiteral("idCsc"), 6, 6, 1, NumeroComZeros(idCsc, 6),
                       QStringLiteral("Identificador do CSC"));
        Gerador.wCampo(tcStr, QStringLiteral("AP08"), QStringLiteral("codigoCsc"), 16, 16, 1, codigoCsc,
                       QStringLiteral("Código do CSC"));
        Gerador.wGrupo(QStringLiteral("/dadosCsc"));
    }
    Gerador.wGrupo(QStringLiteral("/admCscNFCe"));
    return Gerador.ListaDeAlertas.isEmpty();
}

QString TAdmCSCNFCe::ObterNomeArquivo() const {
    // Local time on a 24-hour clock, as hh has no AM/PM marker beside it: 14:05:09 ends the stamp
    // with 140509.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral("-ped-csc.xml");
}

bool TRetAdmCSCNFCe::LerXml() {
    try {
        Leitor.Grupo = Leitor.Arquivo;
        if (Leitor.rExtrai(1, QStringLiteral("retAdmCscNFCe")).isEmpty())
            return false;
        versao = Leitor.rAtributo(QStringLiteral("versao"), QStringLiteral("retAdmCscNFCe"));
        bool ok = false;
        // An absent or unknown value is not a failure: the environment falls back to production,
        // and the operation below to a query.
        tpAmb = StrToTipoAmbiente(ok, Leitor.rCampo(tcStr, QStringLiteral("tpAmb")).toString());
        if (!ok)
            tpAmb = taProducao;
        indOP = StrToIndOperacao(ok, Leitor.rCampo(tcStr, QStringLiteral("indOp")).toString());
        if (!ok)
            indOP = ioConsultaCSC;
        cStat = Leitor.rCampo(tcInt, QStringLiteral("cStat")).toInt();
        xMotivo = Leitor.rCampo(tcStr, QStringLiteral("xMotivo")).toString();
        for (int n = 1;; ++n) {
            if (Leitor.rExtrai(2, QStringLiteral("dadosCsc"), {}, n).isEmpty())
                break;
            auto& i = dadosCsc.New();
            i.idCsc = Leitor.rCampo(tcInt, QStringLiteral("idCsc")).toInt();
            i.codigoCsc = Leitor.rCampo(tcStr, QStringLiteral("codigoCsc")).toString();
        }
        // Keeps Items(0) valid, so Count cannot tell that no code came; an idCsc of 0 with an
        // empty codigoCsc does.
        if (dadosCsc.Count() == 0)
            dadosCsc.New();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace nfe
