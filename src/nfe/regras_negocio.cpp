// The note-wide business rules: identification, parties, places and carrier, the rules of each model, billing and
// the persons authorised to obtain the XML; then the item, total and payment rules of regras_itens.cpp.
#include "nfe/regras_negocio.h"

#include "nfe/chave.h"
#include "nfe/codigos.h"
#include "nfe/documentos.h"
#include "nfe/modelo.h"
#include "nfe/regras_comum.h"
#include "nfe/uf.h"

#include "core/documentos.h"

#include <cstdint>
#include <iterator>

namespace nfe {

namespace {

using namespace regras;

// Held in 64 bits because thirty days are 2,592,000,000 milliseconds, more than a 32-bit int can
// hold.
constexpr std::int64_t kMsPorDia = 86'400'000;
// The service takes the note as received five minutes after the run starts.
constexpr std::int64_t kMsRecebimento = 300'000;

// What a note-wide rule can look at. It holds references to the note and the configuration, so it
// must not outlive the call that builds it.
struct Contexto {
    const TNFe& n;
    const ConfiguracaoRegras& conf;
    // Fixed once for the run, so each date rule measures against the same instant.
    std::int64_t R;  // reception instant, milliseconds of DataHora
    // Worked out by the caller and only reported here, by rule 502.
    bool chaveConfere;
};

// One row of a note-wide table. quebrada returns true when the rule is broken. As a plain function
// pointer it takes only lambdas without captures, so a rule that needs more data needs a new field
// in Contexto.
struct Regra {
    const char* mensagem;
    bool (*quebrada)(const Contexto&);
};

std::int64_t ms(const DataHora& d) { return d.milissegundos(); }
// Strictly more than thirty days, so exactly thirty pass. The order of the arguments sets the
// direction: with a date first it finds one too far in the past, and with R first, as in rule 504,
// one too far in the future.
bool maisDe30Dias(std::int64_t de, std::int64_t ate) { return ate - de > 30 * kMsPorDia; }
// A date that was not filled in is held as zero milliseconds. Rules 505 and 506 test for this
// first, since zero would otherwise look like a date decades ago.
bool vazia(const DataHora& d) { return d.milissegundos() == 0; }

// The state part of a municipality code: its first two decimal characters, without leading zeros.
int uf2(int cMun) {
    // 3550308 becomes "35" and then 35, the number that is compared with the code of the state's
    // abbreviation.
    bool ok = false;
    const int v = QString::number(cMun).left(2).toInt(&ok);
    return ok ? v : 0;
}

// Counted on the CNPJ's characters, so an alphanumeric CNPJ is checked as a CNPJ and not as a CPF.
qsizetype tamanhoDocumento(const QString& documento) { return core::caracteresCnpj(Aparar(documento)).size(); }

bool ehEX(const QString& uf) { return uf == u"EX"; }

// The recipient's state as the writer writes it: an address outside Brazil goes out as "EX", municipality 9999999.
bool destinoNoExterior(const TNFe& n) { return n.Dest.EnderDest.cPais != 1058; }
// Any country code other than 1058 counts as abroad, an unfilled one included, whatever the state
// field holds.
QString ufDestino(const TNFe& n) { return destinoNoExterior(n) ? QStringLiteral("EX") : n.Dest.EnderDest.UF; }
// Goes together with ufDestino: an address abroad yields "EX" and 9999999 and passes rule 509.
// That rule therefore reacts only to an address in Brazil whose state is "EX" with another
// municipality code.
int municipioDestino(const TNFe& n) { return destinoNoExterior(n) ? 9999999 : n.Dest.EnderDest.cMun; }

// A plate, a state or an RNTC is enough to count as a vehicle, and so is any trailer entry.
bool temVeiculoOuReboque(const TTransp& t) {
    return preenchido(t.veicTransp.placa) || preenchido(t.veicTransp.UF) || preenchido(t.veicTransp.RNTC) ||
           t.Reboque.Count() > 0;
}

// Home delivery turns several NFC-e rules around: freight and carrier data, otherwise refused, are
// accepted, and the carrier's document and name become mandatory. In model 55 it is refused by
// rule 794.
bool entregaDomicilio(const Contexto& c) { return c.n.Ide.indPres == pcEntregaDomicilio; }

// Guards the access to NFref[0] in rules 269 and 678. No reference at all is reported by 254 and
// more than one by 255, so those two stay silent in both cases.
bool umaReferenciaComplementar(const Contexto& c) {
    return c.n.Ide.finNFe == fnComplementar && c.n.Ide.NFref.Count() == 1;
}

// Applied to every note before the table of its model. The rows are independent of one another and
// their order is the order of the messages.
const Regra kTodasAsNotas[] = {
    {"701-Rejeição: Versão inválida", [](const Contexto& c) { return c.n.infNFe.VersaoCentesimos() < 310; }},
    {"502-Rejeição: Erro na Chave de Acesso - Campo Id não corresponde à concatenação dos campos correspondentes",
     [](const Contexto& c) { return !c.chaveConfere; }},
    {"897-Rejeição: Código numérico em formato inválido ",
     [](const Contexto& c) { return !ValidarCodigoDFe(c.n.Ide.cNF, c.n.Ide.nNF); }},
    {"226-Rejeição: Código da UF do Emitente diverge da UF autorizadora",
     [](const Contexto& c) {
         // Compared as text: municipality 3550308 gives "35", which must equal the configured
         // state code written as a number.
         return QString::number(c.n.Emit.EnderEmit.cMun).left(2) != QString::number(c.conf.UFCodigo);
     }},
    {"703-Rejeição: Data-Hora de Emissão posterior ao horário de recebimento",
     [](const Contexto& c) { return ms(c.n.Ide.dEmi) > c.R; }},
    {"228-Rejeição: Data de Emissão muito atrasada",
     [](const Contexto& c) { return maisDe30Dias(ms(c.n.Ide.dEmi), c.R); }},
    {"253-Rejeição: Digito Verificador da chave de acesso composta inválida",
     [](const Contexto& c) { return !ValidarChaveAcesso(c.n.infNFe.ID); }},
    {"270-Rejeição: Código Município do Fato Gerador: dígito inválido",
     [](const Contexto& c) { return !ValidarCodigoMunicipio(c.n.Ide.cMunFG); }},
    {"271-Rejeição: Código Município do Fato Gerador: difere da UF do emitente",
     [](const Contexto& c) { return uf2(c.n.Ide.cMunFG) != CodigoUFDaSigla(c.n.Emit.EnderEmit.UF); }},
    {"570-Rejeição: Tipo de Emissão 3, 6 ou 7 só é válido nas contingências SCAN/SVC",
     [](const Contexto& c) {
         // These emission types need a run that is itself set to a contingency; with the
         // configuration at normal they are refused.
         const auto t = c.n.Ide.tpEmis;
         return (t == teSCAN || t == teSVCAN || t == teSVCRS) && c.conf.FormaEmissao == teNormal;
     }},
    {"571-Rejeição: Tipo de Emissão informado diferente de 3 para contingência SCAN",
     [](const Contexto& c) { return c.n.Ide.tpEmis != teSCAN && c.conf.FormaEmissao == teSCAN; }},
    {"713-Rejeição: Tipo de Emissão diferente de 6 ou 7 para contingência da SVC acessada",
     [](const Contexto& c) {
         const auto t = c.n.Ide.tpEmis;
         // When the run is set to either SVC, the note may carry either of the two SVC types; they
         // need not be the same one.
         const auto f = c.conf.FormaEmissao;
         return (f == teSVCAN || f == teSVCRS) && t != teSVCAN && t != teSVCRS;
     }},
    {"252-Rejeição: Ambiente informado diverge do Ambiente de recebimento (Tipo do ambiente da NF-e difere do "
     "ambiente do Web Service)",
     [](const Contexto& c) { return c.conf.Ambiente != c.n.Ide.tpAmb; }},
    {"370-Rejeição: Nota Fiscal Avulsa com tipo de emissão inválido",
     [](const Contexto& c) {
         // A note issued through either of the single-note procedures has no contingency: only the
         // normal emission type passes.
         const auto p = c.n.Ide.procEmi;
         return (p == peAvulsaFisco || p == peAvulsaContribuinte) && c.n.Ide.tpEmis != teNormal;
     }},
    {"556-Justificativa de entrada em contingência não deve ser informada para tipo de emissão normal",
     [](const Contexto& c) {
         // Either trace of a contingency, the reason or the entry date, breaks the rule in a
         // normal emission.
         return c.n.Ide.tpEmis == teNormal && (!c.n.Ide.xJust.isEmpty() || !vazia(c.n.Ide.dhCont));
     }},
    {"557-A Justificativa de entrada em contingência deve ser informada",
     [](const Contexto& c) {
         // Only these three types must give a reason. The entry date is not asked for here; rules
         // 558 and 569 judge it once it is filled.
         const auto t = c.n.Ide.tpEmis;
         return (t == teContingencia || t == teFSDA || t == teOffLine) && c.n.Ide.xJust.isEmpty();
     }},
    {"558-Rejeição: Data de entrada em contingência posterior a data de recebimento",
     [](const Contexto& c) { return ms(c.n.Ide.dhCont) > c.R; }},
    {"569-Rejeição: Data de entrada em contingência muito atrasada",
     [](const Contexto& c) { return ms(c.n.Ide.dhCont) > 0 && maisDe30Dias(ms(c.n.Ide.dhCont), c.R); }},
    {"207-Rejeição: CNPJ do emitente inválido", [](const Contexto& c) { return !CNPJouCPFValido(c.n.Emit.CNPJCPF); }},
    {"272-Rejeição: Código Município do Emitente: dígito inválido",
     [](const Contexto& c) { return !ValidarCodigoMunicipio(c.n.Emit.EnderEmit.cMun); }},
    {"273-Rejeição: Código Município do Emitente: difere da UF do emitente",
     [](const Contexto& c) { return uf2(c.n.Emit.EnderEmit.cMun) != CodigoUFDaSigla(c.n.Emit.EnderEmit.UF); }},
    {"229-Rejeição: IE do emitente não informada", [](const Contexto& c) { return c.n.Emit.IE.isEmpty(); }},
    {"209-Rejeição: IE do emitente inválida ",
     [](const Contexto& c) { return !IEValida(c.n.Emit.IE, c.n.Emit.EnderEmit.UF); }},
    {"208-Rejeição: CNPJ do destinatário inválido",
     [](const Contexto& c) { return tamanhoDocumento(c.n.Dest.CNPJCPF) >= 14 && !CNPJValido(c.n.Dest.CNPJCPF); }},
    {"513-Rejeição: Código Município do Local de Retirada deve ser 9999999 para UF retirada = \"EX\"",
     [](const Contexto& c) { return ehEX(c.n.Retirada.UF) && c.n.Retirada.cMun != 9999999; }},
    {"276-Rejeição: Código Município do Local de Retirada: dígito inválido",
     [](const Contexto& c) {
         // The pickup place is optional: a filled municipality name shows that it is in use, and
         // only then is the code's check digit tested. An address abroad is left to rule 513.
         const auto& r = c.n.Retirada;
         return !ehEX(r.UF) && !r.xMun.isEmpty() && !ValidarCodigoMunicipio(r.cMun);
     }},
    {"277-Rejeição: Código Município do Local de Retirada: difere da UF do Local de Retirada",
     [](const Contexto& c) {
         // Needs a state in Brazil and a positive code before comparing the two, so a place left
         // empty passes.
         const auto& r = c.n.Retirada;
         return !r.UF.isEmpty() && !ehEX(r.UF) && r.cMun > 0 && uf2(r.cMun) != CodigoUFDaSigla(r.UF);
     }},
    {"515-Rejeição: Código Município do Local de Entrega deve ser 9999999 para UF entrega = \"EX\"",
     [](const Contexto& c) { return ehEX(c.n.Entrega.UF) && c.n.Entrega.cMun != 9999999; }},
    {"278-Rejeição: Código Município do Local de Entrega: dígito inválido",
     [](const Contexto& c) {
         // The delivery place follows the same pattern as the pickup place: the name decides
         // whether the code is tested.
         const auto& e = c.n.Entrega;
         return !ehEX(e.UF) && !e.xMun.isEmpty() && !ValidarCodigoMunicipio(e.cMun);
     }},
    {"279-Rejeição: Código Município do Local de Entrega: difere da UF do Local de Entrega",
     [](const Contexto& c) {
         // As with the pickup place, an empty state, "EX" or a code of zero leaves nothing to
         // compare.
         const auto& e = c.n.Entrega;
         return !e.UF.isEmpty() && !ehEX(e.UF) && e.cMun > 0 && uf2(e.cMun) != CodigoUFDaSigla(e.UF);
     }},
    {"542-Rejeição: CNPJ do Transportador inválido",
     [](const Contexto& c) {
         // The length decides which document it is: from 14 characters on it is tested as a CNPJ
         // here, and up to 11 as a CPF by the next rule. A blank document passes both.
         const QString& d = c.n.Transp.Transporta.CNPJCPF;
         return preenchido(d) && tamanhoDocumento(d) >= 14 && !CNPJValido(d);
     }},
    {"543-Rejeição: CPF do Transportador inválido",
     [](const Contexto& c) {
         // The blank test has to come first, because an empty document has length zero and would
         // go on to the CPF test.
         const QString& d = c.n.Transp.Transporta.CNPJCPF;
         return preenchido(d) && tamanhoDocumento(d) <= 11 && !CPFValido(d);
     }},
    {"559-Rejeição: UF do Transportador não informada",
     [](const Contexto& c) { return preenchido(c.n.Transp.Transporta.IE) && branco(c.n.Transp.Transporta.UF); }},
    {"544-Rejeição: IE do Transportador inválida",
     [](const Contexto& c) {
         // The registration is judged by the rules of the carrier's own state, which is why rule
         // 559 asks for that state whenever a registration is given.
         const auto& t = c.n.Transp.Transporta;
         return preenchido(t.IE) && !IEValida(t.IE, t.UF);
     }},
};

// Model 65.
const Regra kNFCe[] = {
    {"704-Rejeição: NFC-e com Data-Hora de emissão atrasada",
     [](const Contexto& c) {
         // R lies five minutes after the start of the run, so R minus twice that span is five
         // minutes before it. In a run started at 12:00 the limit is 11:55 and a note of 11:54 is
         // late. The emission types not named here may be older.
         const auto t = c.n.Ide.tpEmis;
         return ms(c.n.Ide.dEmi) < c.R - 2 * kMsRecebimento &&
                (t == teNormal || t == teSCAN || t == teSVCAN || t == teSVCRS);
     }},
    {"705-Rejeição: NFC-e com data de entrada/saída", [](const Contexto& c) { return !vazia(c.n.Ide.dSaiEnt); }},
    {"706-Rejeição: NFC-e para operação de entrada", [](const Contexto& c) { return c.n.Ide.tpNF == tnEntrada; }},
    {"707-NFC-e para operação interestadual ou com o exterior",
     [](const Contexto& c) { return c.n.Ide.idDest != doInterna; }},
    {"709-Rejeição: NFC-e com formato de DANFE inválido",
     [](const Contexto& c) { return c.n.Ide.tpImp != tiNFCe && c.n.Ide.tpImp != tiMsgEletronica; }},
    // São Paulo is the only state that refuses the off-line contingency.
    {"712-Rejeição: NF-e com contingência off-line",
     [](const Contexto& c) { return c.n.Ide.tpEmis == teOffLine && c.n.Emit.EnderEmit.UF == u"SP"; }},
    {"782-Rejeição: NFC-e não é autorizada pelo SCAN", [](const Contexto& c) { return c.n.Ide.tpEmis == teSCAN; }},
    {"783-Rejeição: NFC-e não é autorizada pela SVC",
     [](const Contexto& c) { return c.n.Ide.tpEmis == teSVCAN || c.n.Ide.tpEmis == teSVCRS; }},
    {"715-Rejeição: Rejeição: NFC-e com finalidade inválida",
     [](const Contexto& c) { return c.n.Ide.finNFe != fnNormal; }},
    {"716-Rejeição: NFC-e em operação não destinada a consumidor final",
     [](const Contexto& c) { return c.n.Ide.indFinal == cfNao; }},
    {"717-Rejeição: NFC-e em operação não presencial",
     [](const Contexto& c) { return c.n.Ide.indPres != pcPresencial && !entregaDomicilio(c); }},
    // No state refuses home delivery: the list holds a placeholder that matches no abbreviation.
    {"785-Rejeição: NFC-e com entrega a domicílio não permitida pela UF",
     [](const Contexto& c) { return entregaDomicilio(c) && c.n.Emit.EnderEmit.UF == u"XX"; }},
    {"708-Rejeição: NFC-e não pode referenciar documento fiscal",
     [](const Contexto& c) { return c.n.Ide.NFref.Count() > 0; }},
    {"718-Rejeição: NFC-e não deve informar IE de Substituto Tributário",
     [](const Contexto& c) { return preenchido(c.n.Emit.IEST); }},
    {"787-Rejeição: NFC-e de entrega a domicílio sem a identificação do destinatário",
     [](const Contexto& c) {
         // A street in either the delivery place or the recipient's address is enough; the rule
         // breaks only when both are blank.
         return entregaDomicilio(c) && branco(c.n.Entrega.xLgr) && branco(c.n.Dest.EnderDest.xLgr);
     }},
    {"789-Rejeição: NFC-e para destinatário contribuinte de ICMS",
     [](const Contexto& c) { return TemDestinatario(c.n) && c.n.Dest.indIEDest != inNaoContribuinte; }},
    {"729-Rejeição: NFC-e com informação da IE do destinatário",
     [](const Contexto& c) { return preenchido(c.n.Dest.IE); }},
    {"730-Rejeição: NFC-e com Inscrição Suframa", [](const Contexto& c) { return preenchido(c.n.Dest.ISUF); }},
    {"753-Rejeição: NFC-e com Frete",
     [](const Contexto& c) { return c.n.Transp.modFrete != mfSemFrete && !entregaDomicilio(c); }},
    {"754-Rejeição: NFC-e com dados do Transportador",
     [](const Contexto& c) {
         // Without home delivery, any single filled field of the carrier is refused.
         const auto& t = c.n.Transp.Transporta;
         return !entregaDomicilio(c) && (preenchido(t.CNPJCPF) || preenchido(t.xNome) || preenchido(t.IE) ||
                                         preenchido(t.xEnder) || preenchido(t.xMun) || preenchido(t.UF));
     }},
    {"786-Rejeição: NFC-e de entrega a domicílio sem dados do Transportador",
     [](const Contexto& c) {
         // The counterpart of rule 754: with home delivery both the document and the name must be
         // filled, and one of them alone is not enough.
         const auto& t = c.n.Transp.Transporta;
         return entregaDomicilio(c) && (branco(t.CNPJCPF) || branco(t.xNome));
     }},
    {"755-Rejeição: NFC-e com dados de Retenção do ICMS no Transporte",
     [](const Contexto& c) {
         // A single positive amount, a CFOP or a municipality code shows that the withholding
         // group is in use.
         const auto& r = c.n.Transp.retTransp;
         return r.vServ > Moeda() || r.vBCRet > Moeda() || r.pICMSRet > Moeda() || r.vICMSRet > Moeda() ||
                preenchido(r.CFOP) || r.cMunFG > 0;
     }},
    {"756-Rejeição: NFC-e com dados do veículo de Transporte",
     [](const Contexto& c) {
         // Vehicle data is refused even with home delivery, unlike the carrier's data in rule 754.
         const auto& v = c.n.Transp.veicTransp;
         return preenchido(v.placa) || preenchido(v.UF) || preenchido(v.RNTC);
     }},
    {"757-Rejeição: NFC-e com dados de Reboque do veículo de Transporte",
     [](const Contexto& c) { return c.n.Transp.Reboque.Count() > 0; }},
    {"758-Rejeição: NFC-e com dados do Vagão de Transporte",
     [](const Contexto& c) { return preenchido(c.n.Transp.vagao); }},
    {"759-Rejeição: NFC-e com dados da Balsa de Transporte",
     [](const Contexto& c) { return preenchido(c.n.Transp.balsa); }},
    {"760-Rejeição: NFC-e com dados de cobrança (Fatura, Duplicata)",
     [](const Contexto& c) {
         // Invoice and parcels are refused together: one filled invoice field or one parcel is
         // enough.
         const auto& f = c.n.Cobr.Fat;
         return preenchido(f.nFat) || f.vOrig > Moeda() || f.vDesc > Moeda() || f.vLiq > Moeda() ||
                c.n.Cobr.Dup.Count() > 0;
     }},
    {"769-Rejeição: NFC-e deve possuir o grupo de Formas de Pagamento",
     [](const Contexto& c) { return c.n.pag.Count() == 0; }},
    {"762-Rejeição: NFC-e com dados de compras (Empenho, Pedido, Contrato)",
     [](const Contexto& c) {
         // The three texts are trimmed and joined, so the result is empty only when all of them
         // are blank.
         const auto& k = c.n.compra;
         return !(Aparar(k.xNEmp) + Aparar(k.xPed) + Aparar(k.xCont)).isEmpty();
     }},
    {"763-Rejeição: NFC-e com dados de aquisição de Cana",
     [](const Contexto& c) {
         // The group counts as present with a harvest, a reference, a daily supply or a deduction.
         const auto& k = c.n.cana;
         return preenchido(k.safra) || preenchido(k.ref) || k.fordia.Count() > 0 || k.deduc.Count() > 0;
     }},
};

// Model 55.
const Regra kNFe[] = {
    {"504-Rejeição: Data de Entrada/Saída posterior ao permitido",
     [](const Contexto& c) { return maisDe30Dias(c.R, ms(c.n.Ide.dSaiEnt)); }},
    {"505-Rejeição: Data de Entrada/Saída anterior ao permitido",
     [](const Contexto& c) { return !vazia(c.n.Ide.dSaiEnt) && maisDe30Dias(ms(c.n.Ide.dSaiEnt), c.R); }},
    {"506-Rejeição: Data de Saída menor que a Data de Emissão",
     [](const Contexto& c) { return !vazia(c.n.Ide.dSaiEnt) && c.n.Ide.dSaiEnt < c.n.Ide.dEmi; }},
    {"710-Rejeição: NF-e com formato de DANFE inválido",
     [](const Contexto& c) { return c.n.Ide.tpImp == tiNFCe || c.n.Ide.tpImp == tiMsgEletronica; }},
    {"711-Rejeição: NF-e com contingência off-line", [](const Contexto& c) { return c.n.Ide.tpEmis == teOffLine; }},
    {"254-Rejeição: NF-e complementar não possui NF referenciada",
     [](const Contexto& c) { return c.n.Ide.finNFe == fnComplementar && c.n.Ide.NFref.Count() == 0; }},
    {"255-Rejeição: NF-e complementar possui mais de uma NF referenciada",
     [](const Contexto& c) { return c.n.Ide.finNFe == fnComplementar && c.n.Ide.NFref.Count() > 1; }},
    {"269-Rejeição: CNPJ Emitente da NF Complementar difere do CNPJ da NF Referenciada",
     [](const Contexto& c) {
         // Returns before NFref[0] is read, since the list may be empty.
         if (!umaReferenciaComplementar(c))
             return false;
         const auto& r = c.n.Ide.NFref[0];
         // The documents are compared as plain text. A reference that leaves both of these
         // documents empty has nothing to compare and passes.
         const QString& emitente = c.n.Emit.CNPJCPF;
         return (!r.RefNF.CNPJ.isEmpty() && r.RefNF.CNPJ != emitente) ||
                (!r.RefNFP.CNPJCPF.isEmpty() && r.RefNFP.CNPJCPF != emitente);
     }},
    {"678-Rejeição: NF referenciada com UF diferente da NF-e complementar",
     [](const Contexto& c) {
         // The same guard as in rule 269, needed before the first reference is read.
         if (!umaReferenciaComplementar(c))
             return false;
         const auto& r = c.n.Ide.NFref[0];
         // Looked up once and compared with whichever kind of reference is filled; a document
         // number above zero tells which one it is.
         const int uf = CodigoUFDaSigla(c.n.Emit.EnderEmit.UF);
         return (r.RefNF.nNF > 0 && r.RefNF.cUF != uf) || (r.RefNFP.nNF > 0 && r.RefNFP.cUF != uf);
     }},
    {"321-Rejeição: NF-e devolução não possui NF referenciada",
     [](const Contexto& c) { return c.n.Ide.finNFe == fnDevolucao && c.n.Ide.NFref.Count() == 0; }},
    {"794-Rejeição: NF-e com indicativo de NFC-e com entrega a domicílio",
     [](const Contexto& c) { return entregaDomicilio(c); }},
    {"237-Rejeição: CPF do destinatário inválido",
     [](const Contexto& c) {
         // An empty document passes here and is left to rule 721; from 1 to 11 characters it must
         // be a valid CPF. Longer ones belong to rule 208.
         const qsizetype n = tamanhoDocumento(c.n.Dest.CNPJCPF);
         return n > 0 && n <= 11 && !CPFValido(c.n.Dest.CNPJCPF);
     }},
    {"721-Rejeição: Operação interestadual deve informar CNPJ ou CPF",
     [](const Contexto& c) { return c.n.Ide.idDest == doInterestadual && branco(c.n.Dest.CNPJCPF); }},
    {"723-Rejeição: Operação interna com idEstrangeiro informado deve ser para consumidor final",
     [](const Contexto& c) {
         // A buyer identified by a foreign document may take part in an internal operation only as
         // a final consumer.
         return c.n.Ide.idDest == doInterna && preenchido(c.n.Dest.idEstrangeiro) &&
                c.n.Ide.indFinal != cfConsumidorFinal;
     }},
    {"724-Rejeição: NF-e sem o nome do destinatário", [](const Contexto& c) { return branco(c.n.Dest.xNome); }},
    {"726-Rejeição: NF-e sem a informação de endereço do destinatário",
     [](const Contexto& c) { return branco(c.n.Dest.EnderDest.xLgr); }},
    {"509-Rejeição: Informado código de município diferente de \"9999999\" para operação com o exterior",
     [](const Contexto& c) { return ehEX(ufDestino(c.n)) && municipioDestino(c.n) != 9999999; }},
    {"727-Rejeição: Operação com Exterior e UF diferente de EX",
     [](const Contexto& c) { return c.n.Ide.idDest == doExterior && !ehEX(ufDestino(c.n)); }},
    {"771-Rejeição: Operação Interestadual e UF de destino com EX",
     [](const Contexto& c) { return c.n.Ide.idDest == doInterestadual && ehEX(ufDestino(c.n)); }},
    {"773-Rejeição: Operação Interna e UF de destino difere da UF do emitente - não presencial",
     [](const Contexto& c) {
         // An address abroad gives "EX", which differs from any state of an issuer in Brazil, so
         // it breaks the rule too unless the buyer is present.
         return c.n.Ide.idDest == doInterna && ufDestino(c.n) != c.n.Emit.EnderEmit.UF &&
                c.n.Ide.indPres != pcPresencial;
     }},
    {"790-Rejeição: Operação com Exterior para destinatário Contribuinte de ICMS",
     [](const Contexto& c) { return c.n.Ide.idDest == doExterior && c.n.Dest.indIEDest != inNaoContribuinte; }},
    {"769-Rejeição: NF-e deve possuir o grupo de Formas de Pagamento",
     [](const Contexto& c) { return versao4(c.n) && c.n.pag.Count() == 0; }},
    {"768-Rejeição: NF-e não deve possuir o grupo de Formas de Pagamento",
     [](const Contexto& c) { return !versao4(c.n) && c.n.pag.Count() > 0; }},
    {"864-Rejeição: NF-e com indicativo de Operação presencial, fora do estabelecimento e não informada NF "
     "referenciada",
     [](const Contexto& c) {
         // A sale made in person away from the premises must refer to another document, in layout
         // 4.00 and later.
         return versao4(c.n) && c.n.Ide.indPres == pcPresencialForaEstabelecimento && c.n.Ide.NFref.Count() == 0;
     }},
    {"868-Rejeição: Grupos Veiculo Transporte e Reboque não devem ser informados",
     [](const Contexto& c) {
         // From layout 4.00 on, an interstate note may carry neither vehicle nor trailer data.
         return versao4(c.n) && c.n.Ide.idDest == doInterestadual && temVeiculoOuReboque(c.n.Transp);
     }},
};

// Takes the table as a pair of pointers, so tables of different lengths share one function. Each
// broken rule adds its message and the walk goes on, which reports all the problems in one run.
void aplicar(const Contexto& c, const Regra* inicio, const Regra* fim, QString& E) {
    for (const Regra* r = inicio; r != fim; ++r)
        if (r->quebrada(c))
            acrescentar(E, r->mensagem);
}

// The three parcel rules run parcel by parcel; 872 compares the parcels' sum once, after the last one.
void regrasDeCobranca(const TNFe& n, QString& E) {
    // A note without billing holds zeros here and passes both invoice rules, so no test for the
    // group's presence is needed.
    const TFat& f = n.Cobr.Fat;
    if (f.vOrig < f.vDesc)
        acrescentar(E, "895-Rejeição: Valor do Desconto da Fatura maior que Valor Original da Fatura");
    // An original value of 1000.00 with a discount of 50.00 requires exactly 950.00.
    if (f.vLiq != f.vOrig - f.vDesc)
        acrescentar(E, "896-Rejeição: Valor Liquido da Fatura difere do Valor Original menos o Valor do Desconto");
    // Drops the time of day. Otherwise a parcel due on the day of issue would count as earlier
    // than a note issued that afternoon.
    const DataHora diaEmissao = DataHora::de(n.Ide.dEmi.data());
    // The first parcel has no predecessor and is measured against the day of issue, so a first
    // parcel that is too early gives both 894 and 867.
    DataHora anterior = diaEmissao;
    Moeda soma;
    for (int i = 0; i < n.Cobr.Dup.Count(); ++i) {
        const auto& d = n.Cobr.Dup[i];
        if (d.nDup.isEmpty())
            acrescentar(E, "857-Rejeição: Número da parcela inválido ou não informado");
        // A due date that was not filled in is zero milliseconds, earlier than the day of issue,
        // and is caught by the same comparison.
        if (d.dVenc < diaEmissao)
            acrescentar(E, "894-Rejeição: Data de vencimento da parcela não informada ou menor que Data de Emissão");
        if (d.dVenc < anterior)
            acrescentar(E,
                        "867-Rejeição: Data de vencimento da parcela não informada ou menor que a Data de "
                        "vencimento da parcela anterior");
        // Moves on even after a broken parcel, so each is measured against its direct neighbour.
        // With the issue on day 1 and due dates on days 10, 5 and 7, only the second parcel is
        // reported.
        anterior = d.dVenc;
        soma += d.vDup;
    }
    // Only a shortfall counts: with a net value of 950.00, parcels adding up to 900.00 are
    // reported and 960.00 pass. The second comparison works from the original value and the
    // discount, and so still holds when the net value was left at zero.
    if (n.Cobr.Dup.Count() > 0 && ((f.vLiq > Moeda() && f.vLiq > soma) || soma < f.vOrig - f.vDesc))
        acrescentar(E, "872-Rejeição: Soma do valor das parcelas difere do Valor Líquido da Fatura");
}

// The length alone picks the test for each authorised person, and the messages follow the order of
// the list.
void regrasDeAutorizados(const TNFe& n, QString& E) {
    for (int i = 0; i < n.autXML.Count(); ++i) {
        const QString& d = n.autXML[i].CNPJCPF;
        // Eleven characters or fewer go to the CPF test and anything longer to the CNPJ test, so
        // each entry faces exactly one of them. An empty entry goes to the CPF test.
        const qsizetype tam = tamanhoDocumento(d);
        if (tam <= 11 && !CPFValido(d))
            acrescentar(E, "325-Rejeição: CPF autorizado para download inválido");
        if (tam > 11 && !CNPJValido(d))
            acrescentar(E, "323-Rejeição: CNPJ autorizado para download inválido");
    }
}

}  // namespace

// Joins the messages of all the broken rules: first the common table, then that of the model,
// billing, authorised persons, and last items, totals and payments. An empty result means that no
// rule was broken. The caller supplies the start of the run and the outcome of the key comparison,
// so nothing here reads the clock.
QString RegrasDeNegocioQuebradas(const TNFe& nfe, const ConfiguracaoRegras& conf, const DataHora& inicio,
                                 bool chaveConfere) {
    // Adds the five minutes once, so that the rules can use R as it is.
    const Contexto c{nfe, conf, inicio.milissegundos() + kMsRecebimento, chaveConfere};
    QString E;
    aplicar(c, std::begin(kTodasAsNotas), std::end(kTodasAsNotas), E);
    // A model other than 65 and 55 gets the common rules and the steps after this branch, but no
    // table of its own.
    if (nfe.Ide.modelo == 65) {
        aplicar(c, std::begin(kNFCe), std::end(kNFCe), E);
    } else if (nfe.Ide.modelo == 55) {
        aplicar(c, std::begin(kNFe), std::end(kNFe), E);
        // Billing is checked only for normal and complementary notes of model 55 in layout 4.00 or
        // later. For model 65 rule 760 refuses the group altogether.
        if (versao4(nfe) && (nfe.Ide.finNFe == fnNormal || nfe.Ide.finNFe == fnComplementar))
            regrasDeCobranca(nfe, E);
    }
    regrasDeAutorizados(nfe, E);
    // The item rules return their own text, already ended by line breaks, so it can be appended as
    // it is.
    E += RegrasDeItensTotaisEPagamentos(nfe);
    return E;
}

// Puts a heading with the note's number above the messages. With no messages the result stays
// empty instead of being a bare heading, so a caller can still tell by emptiness that nothing was
// broken.
QString TextoErroRegrasDeNegocio(int nNF, const QString& mensagens) {
    if (mensagens.isEmpty())
        return {};
    return QString::fromUtf8("Erro(s) nas Regras de negócios da nota: ") + QString::number(nNF) +
           regras::kQuebraRegras + mensagens;
}

}  // namespace nfe
