// The NF-e writer's closing groups: additional information, export, purchase, sugar cane and the technical
// responsible.
#include "nfe/escrita.h"

#include "nfe/chave.h"
#include "nfe/textos.h"
#include "nfe/uf.h"

namespace nfe {

namespace {

// Shared by the obsCont, obsFisco and deduc checks, which all stop at ten; forDia has a limit of
// 31 and so carries its own text.
const QString kMaximo10 = QString::fromUtf8("Número de ocorrências maior que o máximo permitido - Máximo 10");

// Writes one group per item of obsCont or obsFisco. It is a template so that both lists can share
// it: the list needs Count() and indexing, and its items need xCampo and xTexto. The alerts on the
// attribute are raised here by hand under idCampo, because xCampo is part of the opening tag and
// never goes through wCampo, which would otherwise take its size limits.
template <class Colecao>
void observacoes(TGerador& g, const Colecao& lista, const QString& tag, const QString& idGrupo, const QString& idCampo,
                 const QString& idTexto, const QString& descLista) {
    // The limit only raises an alert and cuts nothing: with 11 items there is one alert for the
    // list, and the loop below still writes all 11.
    if (lista.Count() > 10)
        g.wAlerta(idGrupo, tag, descLista, kMaximo10);
    for (int i = 0; i < lista.Count(); ++i) {
        const auto& o = lista[i];
        // The attribute bypasses the field writer: its text gets the same filter, trimming and escaping here.
        const QString xCampo =
            TratarTextoXML(g.Opcoes.RetirarEspacos, o.xCampo, g.Opcoes.RetirarAcentos, true, QStringLiteral(";"));
        // The attribute travels inside the group name, so an item of obsCont with the field Lote
        // opens as obsCont xCampo="Lote". The closing call below passes the bare tag, since an XML
        // end tag cannot carry attributes.
        g.wGrupo(tag + QStringLiteral(" xCampo=\"") + xCampo + u'"', idGrupo);
        // The size is measured on the decoded text, so that an escaped ampersand counts as one
        // character and not as the five it takes in the XML. Exactly 20 characters pass and 21
        // raise the alert; in either case the group is still written.
        const QString limpo = DecodificarTextoXML(xCampo);
        if (limpo.size() > 20)
            g.wAlerta(idCampo, QStringLiteral("xCampo"), QString::fromUtf8("Identificação do Campo"),
                      QString::fromUtf8("Tamanho maior que o máximo permitido"));
        else if (limpo.isEmpty())
            g.wAlerta(idCampo, QStringLiteral("xCampo"), QString::fromUtf8("Identificação do Campo"),
                      QStringLiteral("Nenhum valor informado"));
        g.wCampo(tcStr, idTexto, QStringLiteral("xTexto"), 1, 60, 1, o.xTexto, QString::fromUtf8("Conteúdo do Campo"));
        g.wGrupo(u'/' + tag);
    }
}

}  // namespace

// Writes the two free texts first, then the two observation lists through observacoes, then the
// referenced processes. This order has to stay, as the NF-e schema defines the children of infAdic
// as a sequence.
void TNFeW::GerarInfAdic() {
    const auto& a = NFe.InfAdic;
    // Texts holding only blanks count as empty, but lists are judged by their count alone: a
    // single obsCont item with no text is enough to open the group.
    if (a.infAdFisco.trimmed().isEmpty() && a.infCpl.trimmed().isEmpty() && a.obsCont.Count() == 0 &&
        a.obsFisco.Count() == 0 && a.procRef.Count() == 0)
        return;
    auto& g = Gerador;
    g.wGrupo(QStringLiteral("infAdic"), QStringLiteral("Z01"));
    g.wCampo(tcStr, QStringLiteral("Z02"), QStringLiteral("infAdFisco"), 1, 2000, 0, a.infAdFisco,
             QString::fromUtf8("Informações adicionais de interesse do Fisco"));
    g.wCampo(tcStr, QStringLiteral("Z03"), QStringLiteral("infCpl"), 1, 5000, 0, a.infCpl,
             QString::fromUtf8("Informações complementares de interesse do contribuinte"));
    observacoes(g, a.obsCont, QStringLiteral("obsCont"), QStringLiteral("Z04"), QStringLiteral("ZO5"),
                QStringLiteral("Z06"), QString::fromUtf8("Observações de interesse do contribuite"));
    observacoes(g, a.obsFisco, QStringLiteral("obsFisco"), QStringLiteral("Z07"), QStringLiteral("ZO8"),
                QStringLiteral("Z09"), QString::fromUtf8("Observações de interesse do fisco"));
    for (int i = 0; i < a.procRef.Count(); ++i) {
        g.wGrupo(QStringLiteral("procRef"), QStringLiteral("Z10"));
        g.wCampo(tcStr, QStringLiteral("Z11"), QStringLiteral("nProc"), 1, 60, 1, a.procRef[i].nProc,
                 QString::fromUtf8("Identificador do processo ou ato concessório"));
        g.wCampo(tcStr, QStringLiteral("Z12"), QStringLiteral("indProc"), 1, 1, 1,
                 IndicadorProcessoToStr(a.procRef[i].indProc), QStringLiteral("Indicador da origem do processo"));
        g.wGrupo(QStringLiteral("/procRef"));
    }
    g.wGrupo(QStringLiteral("/infAdic"));
}

// The layout version selects both the source fields and the tag names, so the same choice has to
// be made for the values and for the tags. versao() is in hundredths: layout 3.10 gives 310 and
// takes the UFSaidaPais pair, while 2.00 gives 200 and takes the UFembarq pair.
void TNFeW::GerarExporta() {
    const auto& e = NFe.exporta;
    const bool v310 = versao() >= 310;
    const QString uf = v310 ? e.UFSaidaPais : e.UFembarq;
    const QString local = v310 ? e.xLocExporta : e.xLocEmbarq;
    // Only the pair chosen by the layout counts. From 3.10 on, a note with just UFembarq or just
    // xLocDespacho filled gets no exporta group.
    if ((uf.trimmed() + local.trimmed()).isEmpty())
        return;
    auto& g = Gerador;
    const QString tagUF = v310 ? QStringLiteral("UFSaidaPais") : QStringLiteral("UFEmbarq");
    const QString dUF = QString::fromUtf8("Sigla da UF onde ocorrerá o embarque dos produtos");
    g.wGrupo(QStringLiteral("exporta"), QStringLiteral("ZA01"));
    g.wCampo(tcStr, QStringLiteral("ZA02"), tagUF, 2, 2, 1, uf, dUF);
    // The check comes after the field has been handed to the writer, so an unknown state code adds
    // an alert without holding the field back.
    if (!UFValida(uf))
        g.wAlerta(QStringLiteral("ZA02"), tagUF, dUF, QString::fromUtf8("Conteúdo inválido"));
    g.wCampo(tcStr, QStringLiteral("ZA03"), v310 ? QStringLiteral("xLocExporta") : QStringLiteral("xLocEmbarq"), 1, 60, 1,
             local, QString::fromUtf8("Local onde ocorrerá o embarque dos produtos"));
    // This field exists only from layout 3.10 on, and it is optional: it passes 0 occurrences
    // where the two fields above pass 1.
    if (v310)
        g.wCampo(tcStr, QStringLiteral("ZA04"), QStringLiteral("xLocDespacho"), 1, 60, 0, e.xLocDespacho,
                 QStringLiteral("Local de Despacho"));
    g.wGrupo(QStringLiteral("/exporta"));
}

void TNFeW::GerarCompra() {
    const auto& c = NFe.compra;
    // One filled field of the three is enough to open the group; each is then passed as optional,
    // so none is required once the group exists.
    if ((c.xNEmp.trimmed() + c.xPed.trimmed() + c.xCont.trimmed()).isEmpty())
        return;
    auto& g = Gerador;
    g.wGrupo(QStringLiteral("compra"), QStringLiteral("ZB01"));
    g.wCampo(tcStr, QStringLiteral("ZB02"), QStringLiteral("xNEmp"), 1, 22, 0, c.xNEmp, QStringLiteral("Nota de Empenho"));
    g.wCampo(tcStr, QStringLiteral("ZB03"), QStringLiteral("xPed"), 1, 60, 0, c.xPed, QStringLiteral("Pedido"));
    g.wCampo(tcStr, QStringLiteral("ZB04"), QStringLiteral("xCont"), 1, 60, 0, c.xCont, QStringLiteral("Contrato"));
    g.wGrupo(QStringLiteral("/compra"));
}

// Writes the daily supplies, the quantity totals, the deductions and the value totals, in that
// order. The totals are taken from the note as they stand: nothing here adds up forDia or deduc,
// so whoever fills the note must keep them consistent.
void TNFeW::GerarCana() {
    const auto& c = NFe.cana;
    // The totals do not take part in this test: a note with only qTotMes or vFor filled gets no
    // cana group.
    if (c.safra.trimmed().isEmpty() && c.ref.trimmed().isEmpty() && c.fordia.Count() == 0 && c.deduc.Count() == 0)
        return;
    auto& g = Gerador;
    g.wGrupo(QStringLiteral("cana"), QStringLiteral("ZC01"));
    g.wCampo(tcStr, QStringLiteral("ZC02"), QStringLiteral("safra"), 4, 9, 0, c.safra,
             QString::fromUtf8("Identificação da safra"));
    g.wCampo(tcStr, QStringLiteral("ZC03"), QStringLiteral("ref"), 4, 9, 0, c.ref,
             QString::fromUtf8("Mês e ano de referência"));
    // As with the observations, exceeding the limit only alerts; a 32nd day is still written
    // below.
    if (c.fordia.Count() > 31)
        g.wAlerta(QStringLiteral("ZC04"), QStringLiteral("forDia"), QString::fromUtf8("Grupo de Fornecimento diário de cana"),
                  QString::fromUtf8("Número de ocorrências maior que o máximo permitido - Máximo 31"));
    for (int i = 0; i < c.fordia.Count(); ++i) {
        // The day is an attribute of the opening tag. It can be joined in without the text filter
        // because a formatted number holds nothing that XML needs escaped.
        g.wGrupo(QStringLiteral("forDia dia=\"") + QString::number(c.fordia[i].dia) + u'"', QStringLiteral("ZC04"));
        g.wCampo(tcDe10, QStringLiteral("ZC06"), QStringLiteral("qtde"), 11, 21, 1, c.fordia[i].qtde,
                 QStringLiteral("Quantidade"));
        g.wGrupo(QStringLiteral("/forDia"));
    }
    g.wCampo(tcDe10, QStringLiteral("ZC07"), QStringLiteral("qTotMes"), 1, 21, 1, c.qTotMes,
             QString::fromUtf8("Quantidade Total do Mês"));
    g.wCampo(tcDe10, QStringLiteral("ZC08"), QStringLiteral("qTotAnt"), 1, 21, 1, c.qTotAnt,
             QStringLiteral("Quantidade Total Anterior"));
    g.wCampo(tcDe10, QStringLiteral("ZC09"), QStringLiteral("qTotGer"), 1, 21, 1, c.qTotGer,
             QStringLiteral("Quantidade Total Geral"));
    if (c.deduc.Count() > 10)
        g.wAlerta(QStringLiteral("ZC10"), QStringLiteral("deduc"),
                  QString::fromUtf8("Grupo de Deduções – Taxas e Contribuições"), kMaximo10);
    for (int i = 0; i < c.deduc.Count(); ++i) {
        g.wGrupo(QStringLiteral("deduc"), QStringLiteral("ZC10"));
        g.wCampo(tcStr, QStringLiteral("ZC11"), QStringLiteral("xDed"), 1, 60, 1, c.deduc[i].xDed,
                 QString::fromUtf8("Descrição da Dedução"));
        g.wCampo(tcDe2, QStringLiteral("ZC12"), QStringLiteral("vDed"), 1, 15, 1, c.deduc[i].vDed,
                 QString::fromUtf8("Valor da Dedução"));
        g.wGrupo(QStringLiteral("/deduc"));
    }
    g.wCampo(tcDe2, QStringLiteral("ZC13"), QStringLiteral("vFor"), 1, 15, 1, c.vFor, QStringLiteral("Valor dos Fornecimentos"));
    g.wCampo(tcDe2, QStringLiteral("ZC14"), QStringLiteral("vTotDed"), 1, 15, 1, c.vTotDed,
             QString::fromUtf8("Valor Total da Dedução"));
    g.wCampo(tcDe2, QStringLiteral("ZC15"), QStringLiteral("vLiqFor"), 1, 15, 1, c.vLiqFor,
             QString::fromUtf8("Valor Líquido dos Fornecimentos"));
    g.wGrupo(QStringLiteral("/cana"));
}

// The CNPJ alone decides whether the group exists: contact, email and phone without it are left
// out silently.
void TNFeW::GerarInfRespTec() {
    const auto& r = NFe.infRespTec;
    if (r.CNPJ.isEmpty())
        return;
    auto& g = Gerador;
    g.wGrupo(QStringLiteral("infRespTec"), QStringLiteral("#081"));
    g.wCampoCNPJ(QStringLiteral("#82"), r.CNPJ, 1058, true);
    g.wCampo(tcStr, QStringLiteral("#083"), QStringLiteral("xContato"), 2, 60, 1, r.xContato, QStringLiteral("Nome do Contato"));
    g.wCampo(tcStr, QStringLiteral("#084"), QStringLiteral("email"), 6, 60, 1, r.email, QStringLiteral("Endereço de Email"));
    g.wCampo(tcStr, QStringLiteral("#085"), QStringLiteral("fone"), 7, 12, 1, r.fone, QStringLiteral("Telefone"));
    // The identifier and the hash go out together or not at all. With IdCSRT 1 and an empty CSRT,
    // both are skipped and the group closes after the phone.
    if (IdCSRT != 0 && !CSRT.isEmpty()) {
        g.wCampo(tcInt, QStringLiteral("#086"), QStringLiteral("idCSRT"), 2, 2, 1, IdCSRT,
                 QString::fromUtf8("Identificador CSRT - Código de Segurança do Responsável Técnico"));
        // The hash is computed from the CSRT and the access key, so ChaveNFe must already hold the
        // final key of this note when this method runs; a key changed afterwards would leave a
        // hash that no longer matches it.
        g.wCampo(tcStr, QStringLiteral("#087"), QStringLiteral("hashCSRT"), 28, 28, 1, CalcularHashCSRT(CSRT, ChaveNFe),
                 QString::fromUtf8("Hash do CSRT - Código de Segurança do Responsável Técnico"));
    }
    g.wGrupo(QStringLiteral("/infRespTec"));
}

}  // namespace nfe
