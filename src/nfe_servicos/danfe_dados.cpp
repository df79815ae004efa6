/*
 * Flattens an NF-e, its events or an inutilização reply into named tables of display-ready text
 * and numbers for the printed DANFE. One static table describes the columns of the datasets; the
 * constructor creates them from it, and the loaders look theirs up by name, define its columns
 * again and append rows. Invoice data comes from the argument, while print options, and a protocol
 * that overrides the one in the XML, come from the DANFE component held in danfe_. CarregaDadosNFe
 * runs the loaders for a whole invoice and CarregaDadosInutilizacao loads the parameters itself,
 * but CarregaDadosEventos fills its own dataset alone.
 */
#include "nfe_servicos/danfe_dados.h"

#include "core/documentos.h"
#include "nfe/chave.h"
#include "nfe/erro.h"
#include "nfe/modelo.h"
#include "nfe_servicos/componente.h"
#include "nfe_servicos/danfe_nfe.h"
#include "nfe_servicos/mensagens_inutilizacao.h"
#include "nfe/eventos.h"
#include "nfe/uf.h"
#include "platform/formatos.h"
#include "platform/mascara.h"

#include <QFile>
#include <QHash>

namespace nfe {

namespace {

// A document the DANFE prints is a whole CPF or CNPJ: one of any other length (a file from another program with
// a 12-digit CPF) is refused rather than printed cut or padded into somebody else's number.
QString documentoImpresso(const QString& documento, const char* parte) {
    // A document that comes out empty is one not informed and prints blank, without an error. That
    // lets an unidentified consumer or a missing carrier through.
    const QString caracteres = core::caracteresCnpj(documento);
    if (caracteres.isEmpty())
        return {};
    // The check is on the count alone, 11 for a CPF and 14 for a CNPJ; check digits are not
    // verified here. The error quotes the document as received, with its outer spaces trimmed.
    if (caracteres.size() != 11 && caracteres.size() != 14)
        throw Erro(QString::fromUtf8("CPF/CNPJ %1 inválido: %2").arg(QString::fromUtf8(parte), documento.trimmed()));
    return platform::formatarCnpjCpf(caracteres);
}

using platform::DefinicaoCampo;
using platform::TipoCampo;

// "Nome:T44" text of 44, "N" number, "I" integer, "D" date-time, "B" blob, "P1000" picture.
std::vector<DefinicaoCampo> layout(const char* texto) {
    // Splits the list at commas and each item at its colon. "XNome:T60" becomes a text field of
    // size 60, and "VBC:N" a number of size 0, because toInt() of the empty rest gives 0.
    std::vector<DefinicaoCampo> r;
    for (const QString& item : QString::fromUtf8(texto).split(u',', Qt::SkipEmptyParts)) {
        const QString nome = item.section(u':', 0, 0).trimmed();
        const QString tipo = item.section(u':', 1, 1).trimmed();
        TipoCampo t = TipoCampo::Texto;
        // at(0) needs at least one character, so an item in the table must have a type letter
        // after its colon.
        switch (tipo.at(0).unicode()) {
        case 'N': t = TipoCampo::Numero; break;
        case 'I': t = TipoCampo::Inteiro; break;
        case 'D': t = TipoCampo::DataHora; break;
        case 'B': t = TipoCampo::Blob; break;
        case 'P': t = TipoCampo::Imagem; break;
        // "T" has no case of its own: it ends here with the Texto set above, and so would a letter
        // the switch doesn't know.
        default: break;
        }
        r.push_back({nome, t, tipo.mid(1).toInt()});
    }
    return r;
}

// The schema shared by the constructor and the loaders. Dataset and column names are plain strings
// matched at run time, so a rename here has to be repeated in the loader that writes the column;
// the compiler won't notice a mismatch. LocalRetirada and LocalEntrega must keep the same columns,
// because one routine in CarregaLocais fills both.
const QList<QPair<QString, const char*>>& tabela() {
    // Built once, on the first call. The order of the entries is also the order of
    // NomesDatasetsDANFE and of the datasets the constructor creates.
    static const QList<QPair<QString, const char*>> t = {
        {QStringLiteral("Identificacao"),
         "Id:T44,Versao:N,Chave:T60,cUF:T2,cNF:T9,NatOp:T60,IndPag:T1,Mod_:T2,Serie:T3,NNF:T11,DEmi:T19,"
         "DSaiEnt:T10,TpNF:T1,CMunFG:T7,TpImp:T1,TpEmis:T1,CDV:T1,TpAmb:T1,FinNFe:T1,ProcEmi:T1,VerProc:T6,"
         "HoraSaida:T10,MensagemFiscal:T200,URL:T1000"},
        {QStringLiteral("Emitente"),
         "CNPJ:T18,XNome:T60,XFant:T60,XLgr:T60,Nro:T60,XCpl:T60,XBairro:T60,CMun:T7,XMun:T60,UF:T2,CEP:T9,"
         "CPais:T4,XPais:T60,Fone:T15,IE:T15,IM:T15,IEST:T15,CRT:T1,DESCR_CST:T30,DADOS_ENDERECO:T1000"},
        {QStringLiteral("Destinatario"),
         "CNPJCPF:T18,XNome:T60,XLgr:T60,Nro:T60,XCpl:T60,XBairro:T60,CMun:T7,XMun:T60,UF:T2,CEP:T9,CPais:T4,"
         "XPais:T60,Fone:T15,IE:T18,Consumidor:T150"},
        {QStringLiteral("DadosProdutos"),
         "CProd:T60,cEAN:T60,XProd:T120,infAdProd:T1000,NCM:T9,EXTIPI:T8,genero:T8,CFOP:T4,UCom:T6,QCom:N,"
         "VUnCom:N,VProd:T18,cEANTrib:T60,UTrib:T6,QTrib:N,vUnTrib:N,vFrete:T18,vOutro:T18,vSeg:T18,vDesc:T18,"
         "ORIGEM:T1,CST:T3,vBC:T18,pICMS:T18,vICMS:T18,vIPI:T18,pIPI:T18,VTotTrib:T18,ChaveNFe:T50,"
         "vISSQN:T18,vBcISSQN:T18,vBcST:T18,pMVAST:T18,pICMSST:T18,vICMSST:T18,DescricaoProduto:T2000,"
         "Unidade:T14,Quantidade:T50,ValorUnitario:T50,Valorliquido:T18,ValorAcrescimos:T18"},
        {QStringLiteral("CalculoImposto"),
         "VBC:N,VICMS:N,VBCST:N,VST:N,VProd:N,VFrete:N,VSeg:N,VDesc:N,vICMSDeson:N,VII:N,VIPI:N,VPIS:N,"
         "VCOFINS:N,VOutro:N,VNF:N,VTotTrib:N,VTribPerc:N,VTribFonte:T100,vTotPago:N,vTroco:N,ValorApagar:N,"
         "VFCP:N,VFCPST:N,VFCPSTRet:N,VIPIDevol:N"},
        {QStringLiteral("Transportador"), "ModFrete:T20,CNPJCPF:T18,XNome:T60,IE:T15,XEnder:T60,XMun:T60,UF:T2"},
        {QStringLiteral("Veiculo"), "PLACA:T8,UF:T2,RNTC:T20"},
        {QStringLiteral("Volumes"), "QVol:N,Esp:T60,Marca:T60,NVol:T60,PesoL:N,PesoB:N"},
        {QStringLiteral("Eventos"),
         "DescricaoTipoEvento:T150,Modelo:T2,Serie:T3,Numero:T9,MesAno:T5,Barras:T44,ChaveAcesso:T60,"
         "cOrgao:I,tpAmb:T100,dhEvento:D,TipoEvento:T6,DescEvento:T100,nSeqEvento:I,versaoEvento:T10,cStat:I,"
         "xMotivo:T100,nProt:T20,dhRegEvento:D,xJust:B,xCondUso:B,xCorrecao:B"},
        {QStringLiteral("ISSQN"), "vSERV:N,vBC:N,vISS:N,vDescIncond:N,vISSRet:N"},
        {QStringLiteral("Fatura"), "iForma:I,Pagamento:T20,nFat:T60,vOrig:N,vDesc:N,vLiq:N"},
        {QStringLiteral("LocalRetirada"),
         "CNPJ:T18,XLgr:T60,Nro:T60,XCpl:T60,XBairro:T60,CMun:T7,XMun:T60,UF:T2,XNome:T60,CEP:T9,CPais:T4,"
         "XPais:T60,Fone:T15,IE:T15"},
        {QStringLiteral("LocalEntrega"),
         "CNPJ:T18,XLgr:T60,Nro:T60,XCpl:T60,XBairro:T60,CMun:T7,XMun:T60,UF:T2,XNome:T60,CEP:T9,CPais:T4,"
         "XPais:T60,Fone:T15,IE:T15"},
        {QStringLiteral("InformacoesAdicionais"), "OBS:T6900,LinhasOBS:I"},
        {QStringLiteral("Pagamento"), "tPag:T50,vPag:N,vTroco:N,CNPJ:T50,tBand:T50,cAut:T20"},
        {QStringLiteral("Parametros"),
         "poscanhoto:T1,ResumoCanhoto:T200,Mensagem0:T60,Imagem:T256,Sistema:T300,Usuario:T60,Fax:T60,"
         "Site:T60,Email:T60,Desconto:T60,TotalLiquido:T60,ChaveAcesso_Descricao:T90,Contingencia_ID:T36,"
         "Contingencia_Descricao:T60,Contingencia_Valor:T60,LinhasPorPagina:I,LogoExpandido:T1,DESCR_CST:T30,"
         "ConsultaAutenticidade:T300,sDisplayFormat:T25,iFormato:I,Casas_qCom:I,Casas_vUnCom:I,Mask_qCom:T30,"
         "Mask_vUnCom:T30,LogoCarregado:B,QrCodeCarregado:P1000,QrCodeLateral:T1,ImprimeEm1Linha:T1,"
         "DescricaoViaEstabelec:T30,QtdeItens:I,ExpandirDadosAdicionaisAuto:T1,ImprimeDescAcrescItem:I,"
         "nProt:T30,dhRecbto:D,poscanhotolayout:T1"},
        {QStringLiteral("Duplicatas"), "NDup:T60,DVenc:T10,VDup:N,ChaveNFe:T50"},
        {QStringLiteral("Inutilizacao"),
         "ID:T44,CNPJ:T20,nProt:T20,Modelo:I,Serie:I,Ano:I,nNFIni:I,nNFFin:I,xJust:T50,versao:T20,TpAmb:T32,"
         "verAplic:T20,cStat:I,xMotivo:T50,cUF:T2,dhRecbto:D"},
    };
    return t;
}

const QString kFmt = QStringLiteral("###,###,##0.00");
// A bare CR is the line break used inside most multi-line fields here; CRLF serves the fiscal
// message and the additional information, and the status lines use LF then CR. They are not
// interchangeable for whoever reads the fields.
const QString CR = QStringLiteral("\r");
const QString CRLF = QStringLiteral("\r\n");

// Also used for percentages such as pICMS and pMVAST, which therefore get the same two-decimal
// mask as the amounts.
QString fmt(Moeda v) {
    return platform::formatarMascara(v.toDouble(), kFmt);
}

// Makes no check for a missing date. Callers with an optional date, such as DSaiEnt and DVenc,
// test semData first and write an empty string.
QString dataBR(const DataHora& d) {
    return d.data().toString(QStringLiteral("dd/MM/yyyy"));
}

// Drops everything that isn't a digit, so the "NFe" in front of an access key in the Id attribute
// is removed: "NFe3524" gives "3524".
QString digitos(const QString& s) {
    QString r;
    for (QChar c : s)
        if (c.isDigit())
            r += c;
    return r;
}

// A date counts as missing if either test holds. The text and the date-time conversions below both
// rely on this, so the two kinds of column agree on what is blank.
bool semData(const DataHora& d) {
    return d.milissegundos() == 0 || d.dataZero();
}

QString momentoBR(const DataHora& d) {
    return semData(d) ? QString() : d.momento().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

// For date-time columns: a missing date becomes a null QVariant, so the column doesn't receive a
// zero date that would print as a real one.
QVariant momento(const DataHora& d) {
    return semData(d) ? QVariant() : QVariant(d.momento());
}

// The wider of two tests for a cancelled note: it includes 135, which the choice of protocol
// caption in CarregaParametros leaves out.
bool cancelado(int cStat) {
    return cStat == 101 || cStat == 135 || cStat == 151 || cStat == 155;
}

bool denegado(int cStat) {
    return cStat == 110 || cStat == 301 || cStat == 302 || cStat == 303;
}

// Writes the fields of the row as name/value pairs.
void linha(platform::Dataset& d, std::initializer_list<std::pair<const char*, QVariant>> campos) {
    // Columns left out of the list are not written. The change row in CarregaCobranca relies on
    // this and gives two columns only.
    const int l = d.novaLinha();
    for (const auto& [nome, valor] : campos)
        d.gravar(l, QString::fromLatin1(nome), valor);
}

}  // namespace

// Leaves capitals A to Z, digits, space, apostrophe and hyphen. Accented letters in the table fold
// to their base letter and other characters become a space, so the length stays the same: "São
// João/Açu" gives "SAO JOAO ACU".
QString NormalizarMunicipio(const QString& nome) {
    // The map is built on the first call and then reused. Its values are capitals, so "ã" and "Ã"
    // both give "A" with no further case change.
    static const QHash<QChar, QChar> acentos = [] {
        QHash<QChar, QChar> h;
        const QPair<const char*, char> grupos[] = {
            {"ÀÁÂÃÄÅàáâãäå", 'A'}, {"Çç", 'C'},         {"ÈÉÊËèéêë", 'E'}, {"ÌÍÎÏìíîï", 'I'},
            {"Ññ", 'N'},           {"ÒÓÔÕÖòóôõö", 'O'}, {"ÙÚÛÜùúûü", 'U'}, {"Ýýÿ", 'Y'},
        };
        for (const auto& [letras, base] : grupos)
            for (QChar c : QString::fromUtf8(letras))
                h.insert(c, QLatin1Char(base));
        return h;
    }();
    QString r;
    r.reserve(nome.size());
    for (QChar c : nome) {
        const ushort u = c.unicode();
        // Plain ASCII is handled before the map, which holds accented letters alone; without this
        // test an ordinary letter would miss the map and turn into a space.
        if (c == u' ' || c == u'\'' || c == u'-' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') ||
            (u >= 'a' && u <= 'z'))
            r += c.toUpper();
        else
            r += acentos.value(c, QLatin1Char(' '));
    }
    return r;
}

QStringList NomesDatasetsDANFE() {
    QStringList r;
    for (const auto& [nome, _] : tabela())
        r << nome;
    return r;
}

// An unknown name gives an empty list here, while TDadosDANFE::Dataset throws for it.
std::vector<DefinicaoCampo> CamposDatasetDANFE(const QString& nome) {
    for (const auto& [n, campos] : tabela())
        if (n == nome)
            return layout(campos);
    return {};
}

// Creates the datasets with their columns before anything is loaded, so one that no loader fills
// still exists with its structure and no rows.
TDadosDANFE::TDadosDANFE(const TDUVoNFeDANFEClass& danfe) : danfe_(danfe) {
    for (const QString& nome : NomesDatasetsDANFE()) {
        platform::Dataset d;
        d.nome = nome;
        d.definir(CamposDatasetDANFE(nome));
        dados_.datasets.push_back(std::move(d));
    }
}

// Returns the stored dataset by reference, so the loaders write in place. The name must match
// exactly, case included. Throwing on an unknown name exposes a misspelled one at once instead of
// printing an empty section.
platform::Dataset& TDadosDANFE::Dataset(const QString& nome) {
    for (auto& d : dados_.datasets)
        if (d.nome == nome)
            return d;
    throw Erro(QStringLiteral("Dataset desconhecido: ") + nome);
}

}  // namespace nfe

namespace nfe {

void TDadosDANFE::CarregaIdentificacao(const TNFe& NFe) {
    auto& d = Dataset(QStringLiteral("Identificacao"));
    d.definir(CamposDatasetDANFE(d.nome));
    const TIde& ide = NFe.Ide;
    QString hora;
    // Layout 2.00 (200 hundredths) has the departure time in its own field, hSaiEnt; for other
    // versions it is the time part of dSaiEnt.
    if (NFe.infNFe.VersaoCentesimos() == 200) {
        // Midnight is printed if hSaiEnt carries a date, and is taken as "not informed" only when
        // the date is missing too. In the other branch 00:00:00 leaves the time blank whatever the
        // date.
        if (!semData(ide.hSaiEnt) || ide.hSaiEnt.hora() != QTime(0, 0))
            hora = ide.hSaiEnt.hora().toString(QStringLiteral("hh:mm:ss"));
    } else if (ide.dSaiEnt.hora() != QTime(0, 0)) {
        hora = ide.dSaiEnt.hora().toString(QStringLiteral("hh:mm:ss"));
    }
    QString mensagem, url;
    // Model 65 is the NFC-e, the consumer receipt. The fiscal message and the consultation URL are
    // filled for it alone and stay empty for other models.
    if (ide.modelo == 65) {
        // The contingency notice depends on the protocol as well as on the emission type: once the
        // note has a protocol number it is no longer pending and the notice goes away.
        if (ide.tpEmis != teNormal && NFe.procNFe.nProt.isEmpty())
            mensagem = QStringLiteral("EMITIDA EM CONTINGÊNCIA") + CRLF + QStringLiteral("Pendente de autorização");
        if (ide.tpAmb == taHomologacao)
            mensagem += CRLF + CRLF + QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL");
        // The generic caption is a fallback, so this test must come after both notices have had
        // their chance to fill the message.
        if (mensagem.isEmpty())
            mensagem = QStringLiteral("ÁREA DE MENSAGEM FISCAL");
        // The address stored in the XML wins. If it is empty, the NF-e component supplies it from
        // state, environment and version; with no component, or one of another type, the cast
        // gives null and the URL stays blank.
        url = NFe.infNFeSupl.urlChave;
        if (url.isEmpty())
            if (auto* comp = dynamic_cast<TDUVoNFe*>(danfe_.DUVoNFe()))
                url = comp->URLConsultaNFCe(ide.cUF, ide.tpAmb, NFe.infNFe.Versao());
        // The homologation notice starts with two CRLFs to separate it from the contingency
        // notice. When it stands alone they would be blank lines at the top, and trimming removes
        // them.
        mensagem = mensagem.trimmed();
    }
    // The NFC-e prints the time beside the date: 10 characters, a space and 8 more make 19, the
    // size declared for DEmi.
    const QString dEmi = dataBR(ide.dEmi) +
                         (ide.modelo == 65 ? u' ' + ide.dEmi.hora().toString(QStringLiteral("hh:mm:ss")) : QString());
    // The key is written twice, as bare digits in Id and grouped for reading in Chave. cNF and
    // Serie come from numbers, so zeros on the left in the XML are not reproduced: a cNF of
    // 00001234 prints as "1234".
    linha(d, {
                 {"Id", digitos(NFe.infNFe.ID)},
                 {"Versao", NFe.infNFe.Versao()},
                 {"Chave", FormatarChaveAcesso(NFe.infNFe.ID)},
                 {"cUF", QString::number(ide.cUF)},
                 {"cNF", QString::number(ide.cNF)},
                 {"NatOp", ide.natOp},
                 {"IndPag", IndicadorPagamentoToStr(ide.indPag)},
                 {"Mod_", QString::number(ide.modelo)},
                 {"Serie", QString::number(ide.serie)},
                 {"NNF", FormatarNumeroNF(QString::number(ide.nNF))},
                 {"DEmi", dEmi},
                 {"DSaiEnt", semData(ide.dSaiEnt) ? QString() : dataBR(ide.dSaiEnt)},
                 {"TpNF", TipoNFeToStr(ide.tpNF)},
                 {"CMunFG", QString::number(ide.cMunFG)},
                 {"TpImp", TipoImpressaoToStr(ide.tpImp)},
                 {"TpEmis", TipoEmissaoToStr(ide.tpEmis)},
                 {"CDV", QString::number(ide.cDV)},
                 {"TpAmb", TipoAmbienteToStr(ide.tpAmb)},
                 {"FinNFe", FinalidadeNFeToStr(ide.finNFe)},
                 {"ProcEmi", ProcessoEmissaoToStr(ide.procEmi)},
                 {"VerProc", ide.verProc},
                 {"HoraSaida", hora},
                 {"MensagemFiscal", mensagem},
                 {"URL", url},
             });
}

void TDadosDANFE::CarregaEmitente(const TNFe& NFe) {
    auto& d = Dataset(QStringLiteral("Emitente"));
    d.definir(CamposDatasetDANFE(d.nome));
    const TEmit& e = NFe.Emit;
    const TEndereco& end = e.EnderEmit;
    const QString crt = CRTToStr(e.CRT);
    const QString xMun = NormalizarMunicipio(end.xMun);
    const QString cep = platform::formatarCep(end.CEP);
    const QString fone = platform::formatarFone(end.fone);
    // Builds the address block in one string, shaped like "Rua A, 10, Sala 2 - Centro - SAO PAULO
    // - SP - CEP: ...", then a CR and the phone. The complement is skipped when blank, but the
    // other parts keep their separators even when empty.
    QString endereco = end.xLgr.trimmed() + QStringLiteral(", ") + end.nro.trimmed();
    if (!end.xCpl.trimmed().isEmpty())
        endereco += QStringLiteral(", ") + end.xCpl.trimmed();
    endereco += QStringLiteral(" - ") + end.xBairro.trimmed() + QStringLiteral(" - ") + xMun.trimmed() +
                QStringLiteral(" - ") + end.UF.trimmed() + QStringLiteral(" - CEP: ") + cep + CR +
                QStringLiteral(" Fone: ") + fone;
    // Fax, site and e-mail come from the print component and not from the invoice. Fax continues
    // the phone line, while site and e-mail each start a new one, so a blank value adds neither
    // label nor empty line.
    if (!danfe_.Fax.trimmed().isEmpty())
        endereco += QStringLiteral(" - FAX: ") + platform::formatarFone(danfe_.Fax);
    if (!danfe_.Site.trimmed().isEmpty())
        endereco += CR + danfe_.Site;
    if (!danfe_.Email.trimmed().isEmpty())
        endereco += CR + danfe_.Email;
    // documentoImpresso may throw while this list is being built, which is before linha adds the
    // row, so a bad document leaves no half-filled row. DESCR_CST is the heading of the tax code
    // column: CSOSN for CRT 1 (Simples Nacional), CST for other values.
    linha(d, {
                 {"CNPJ", documentoImpresso(e.CNPJCPF, "do emitente")},
                 {"XNome", danfe_.ManterNomeImpresso(e.xNome, e.xFant)},
                 {"XFant", e.xFant},
                 {"XLgr", end.xLgr},
                 {"Nro", end.nro},
                 {"XCpl", end.xCpl},
                 {"XBairro", end.xBairro},
                 {"CMun", QString::number(end.cMun)},
                 {"XMun", xMun},
                 {"UF", end.UF},
                 {"CEP", cep},
                 {"CPais", QString::number(end.cPais)},
                 {"XPais", end.xPais},
                 {"Fone", fone},
                 {"IE", e.IE},
                 {"IM", e.IM},
                 {"IEST", e.IEST},
                 {"CRT", crt},
                 {"DESCR_CST", crt == QStringLiteral("1") ? QStringLiteral("CSOSN") : QStringLiteral("CST")},
                 {"DADOS_ENDERECO", endereco},
             });
}

void TDadosDANFE::CarregaDestinatario(const TNFe& NFe) {
    auto& d = Dataset(QStringLiteral("Destinatario"));
    d.definir(CamposDatasetDANFE(d.nome));
    const TDest& t = NFe.Dest;
    const TEndereco& end = t.EnderDest;
    // A foreign identification takes the place of the CPF or CNPJ and skips the length check, as
    // it follows no Brazilian format.
    const QString doc = t.idEstrangeiro.isEmpty() ? documentoImpresso(t.CNPJCPF, "do destinatário") : t.idEstrangeiro;
    const QString xMun = NormalizarMunicipio(end.xMun);
    QString consumidor;
    if (NFe.Ide.modelo == 65) {
        // The consumer line has three forms: foreigner with the identification, consumer not
        // identified when there is no document, or CPF/CNPJ with the formatted number. The foreign
        // case is tested first because doc holds that identification too and would otherwise be
        // labelled as a CNPJ.
        if (!t.idEstrangeiro.trimmed().isEmpty())
            consumidor = QStringLiteral("ESTRANGEIRO: ") + t.idEstrangeiro.trimmed() + u' ' + t.xNome.trimmed();
        else if (doc.trimmed().isEmpty())
            consumidor = QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO");
        else
            consumidor = (t.CNPJCPF.size() == 11 ? QStringLiteral("CONSUMIDOR CPF: ")
                                                 : QStringLiteral("CONSUMIDOR CNPJ: ")) +
                         doc.trimmed() + u' ' + t.xNome.trimmed();
        // Address lines are added one by one, each with its CR in front, so a missing part leaves
        // no blank line. The last one depends on the city and reads like "Centro - SAO PAULO/SP".
        if (!end.xLgr.trimmed().isEmpty())
            consumidor += CR + end.xLgr.trimmed() + QStringLiteral(", ") + end.nro.trimmed();
        if (!end.xCpl.trimmed().isEmpty())
            consumidor += CR + end.xCpl.trimmed();
        if (!xMun.trimmed().isEmpty())
            consumidor +=
                CR + end.xBairro.trimmed() + QStringLiteral(" - ") + xMun.trimmed() + u'/' + end.UF.trimmed();
    }
    linha(d, {
                 {"CNPJCPF", doc},
                 {"XNome", t.xNome},
                 {"XLgr", end.xLgr},
                 {"Nro", end.nro},
                 {"XCpl", end.xCpl},
                 {"XBairro", end.xBairro},
                 {"CMun", QString::number(end.cMun)},
                 {"XMun", xMun},
                 {"UF", end.UF},
                 {"CEP", platform::formatarCep(end.CEP)},
                 {"CPais", QString::number(end.cPais)},
                 {"XPais", end.xPais},
                 {"Fone", platform::formatarFone(end.fone)},
                 {"IE", t.IE},
                 {"Consumidor", consumidor},
             });
}

void TDadosDANFE::CarregaLocais(const TNFe& NFe) {
    // One routine serves both places. It defines the columns before testing the address, so the
    // dataset has its structure even if it gets no row.
    auto carregar = [this](const QString& nome, const TLocal& l) {
        auto& d = Dataset(nome);
        d.definir(CamposDatasetDANFE(nome));
        // An empty street means the note has no separate place of this kind. The dataset then
        // stays without rows, which differs from one row of blanks.
        if (l.xLgr.isEmpty())
            return;
        // A country code of zero means not informed and prints blank instead of "0".
        linha(d, {
                     {"CNPJ", documentoImpresso(l.CNPJCPF, "do local")},
                     {"XLgr", l.xLgr},
                     {"Nro", l.nro},
                     {"XCpl", l.xCpl},
                     {"XBairro", l.xBairro},
                     {"CMun", QString::number(l.cMun)},
                     {"XMun", NormalizarMunicipio(l.xMun)},
                     {"UF", l.UF},
                     {"XNome", l.xNome},
                     {"CEP", platform::formatarCep(l.CEP)},
                     {"CPais", l.cPais > 0 ? QString::number(l.cPais) : QString()},
                     {"XPais", l.xPais},
                     {"Fone", platform::formatarFone(l.fone)},
                     {"IE", l.IE},
                 });
    };
    carregar(QStringLiteral("LocalRetirada"), NFe.Retirada);
    carregar(QStringLiteral("LocalEntrega"), NFe.Entrega);
}

void TDadosDANFE::CarregaDadosProdutos(const TNFe& NFe) {
    auto& d = Dataset(QStringLiteral("DadosProdutos"));
    d.definir(CamposDatasetDANFE(d.nome));
    for (int i = 0; i < NFe.Det.Count(); ++i) {
        const auto& det = NFe.Det[i];
        const TProd& p = det.Prod;
        const TICMS& icms = det.Imposto.ICMS;
        // A semicolon in the product name stands for a line break. The change is made on a copy,
        // so the invoice itself keeps its text.
        QString xProd = p.xProd;
        xProd.replace(u';', CR);
        QString unidade, quantidade, valor;
        // With both units requested, a product whose two units are equal is treated as commercial
        // only, so the same unit doesn't appear twice. "UN" and "UN" print one value; "CX" and
        // "UN" go to the last branch, where the component combines the pairs.
        const bool comercial = danfe_.ImprimeValor == iuComercial ||
                               (danfe_.ImprimeValor == iuComercialETributavel && p.uCom == p.uTrib);
        if (comercial) {
            unidade = p.uCom;
            quantidade = danfe_.FormatarQuantidade(p.qCom.toDouble(), true);
            valor = danfe_.FormatarValorUnitario(p.vUnCom);
        } else if (danfe_.ImprimeValor == iuTributavel) {
            unidade = p.uTrib;
            quantidade = danfe_.FormatarQuantidade(p.qTrib.toDouble(), true);
            valor = danfe_.FormatarValorUnitario(p.vUnTrib);
        } else {
            // Unit, quantity and unit price are combined by three separate calls that must receive
            // commercial first and taxable second; swapping one pair would put a quantity beside
            // the wrong unit.
            unidade = danfe_.ManterUnidades(p.uCom, p.uTrib);
            quantidade = danfe_.ManterQuantidades(p.qCom.toDouble(), p.qTrib.toDouble());
            valor = danfe_.ManterValoresUnitarios(p.vUnCom, p.vUnTrib);
        }
        // The printed discount comes from the component, which also receives price and quantity.
        // Valorliquido below subtracts the discount of the XML instead, so the two columns need
        // not use the same figure.
        const double vDesc = danfe_.ManterVDesc(p.vDesc.toDouble(), p.vUnCom, p.qCom.toDouble());
        // Most amounts go out as formatted text, but quantities and unit prices in QCom, VUnCom,
        // QTrib and vUnTrib stay numeric. Valorliquido is product less discount and
        // ValorAcrescimos is product plus other expenses: with vProd 100.00, vDesc 10.00 and
        // vOutro 5.00 they are 90.00 and 105.00. Freight and insurance are in neither.
        linha(d, {
                     {"CProd", danfe_.ManterCodigo(p.cEAN, p.cProd)},
                     {"cEAN", p.cEAN},
                     {"XProd", xProd},
                     {"infAdProd", danfe_.ManterinfAdProd(NFe, i)},
                     {"NCM", p.NCM},
                     {"EXTIPI", p.EXTIPI},
                     {"genero", QString()},
                     {"CFOP", p.CFOP},
                     {"UCom", p.uCom},
                     {"QCom", p.qCom.toDouble()},
                     {"VUnCom", p.vUnCom},
                     {"VProd", danfe_.ManterVprod(p.vProd.toDouble(), p.vDesc.toDouble())},
                     {"cEANTrib", p.cEANTrib},
                     {"UTrib", p.uTrib},
                     {"QTrib", p.qTrib.toDouble()},
                     {"vUnTrib", p.vUnTrib},
                     {"vFrete", fmt(p.vFrete)},
                     {"vOutro", fmt(p.vOutro)},
                     {"vSeg", fmt(p.vSeg)},
                     {"vDesc", platform::formatarMascara(vDesc, kFmt)},
                     {"ORIGEM", OrigemMercadoriaToStr(icms.orig)},
                     {"CST", danfe_.ManterCst(NFe.Emit.CRT, icms.CSOSN, icms.CST)},
                     {"vBC", fmt(icms.vBC)},
                     {"pICMS", fmt(icms.pICMS)},
                     {"vICMS", fmt(icms.vICMS)},
                     {"vIPI", fmt(det.Imposto.IPI.vIPI)},
                     {"pIPI", fmt(det.Imposto.IPI.pIPI)},
                     {"VTotTrib", danfe_.ManterdvTotTrib(det.Imposto.vTotTrib.toDouble())},
                     {"ChaveNFe", NFe.infNFe.ID},
                     {"vISSQN", fmt(det.Imposto.ISSQN.vISSQN)},
                     {"vBcISSQN", fmt(det.Imposto.ISSQN.vBC)},
                     {"vBcST", fmt(icms.vBCST)},
                     {"pMVAST", fmt(icms.pMVAST)},
                     {"pICMSST", fmt(icms.pICMSST)},
                     {"vICMSST", fmt(icms.vICMSST)},
                     {"DescricaoProduto", danfe_.ManterXProd(NFe, i)},
                     {"Unidade", unidade},
                     {"Quantidade", quantidade},
                     {"ValorUnitario", valor},
                     {"Valorliquido", fmt(p.vProd - p.vDesc)},
                     {"ValorAcrescimos", fmt(p.vProd + p.vOutro)},
                 });
    }
}

// The default for ConsultaAutenticidade, in two lines split by a CR. CarregaParametros blanks it
// for two of the contingency types.
QString ConsultaAutenticidadePadrao() {
    return QStringLiteral("Consulta de autenticidade no portal nacional da NF-e") + CR +
           QStringLiteral("www.nfe.fazenda.gov.br/portal ou no site da Sefaz autorizadora");
}

// Accepts a null invoice, as an inutilização may have none. In that case, or with an empty ID, the
// part that depends on the note is skipped and just the defaults and the component's options are
// written.
void TDadosDANFE::CarregaParametros(const TNFe* NFe) {
    auto& d = Dataset(QStringLiteral("Parametros"));
    d.definir(CamposDatasetDANFE(d.nome));
    // The dataset has a single row. Defaults are written first and the branches below write the
    // same columns of row l again, so a default moved after the switch would undo what the branch
    // chose.
    const int l = d.novaLinha();
    auto g = [&](const char* campo, const QVariant& v) { d.gravar(l, QString::fromLatin1(campo), v); };
    g("poscanhoto", QString::number(int(danfe_.PosCanhoto)));
    g("poscanhotolayout", QString::number(int(danfe_.PosCanhotoLayout)));
    g("ResumoCanhoto", QString());
    g("Contingencia_ID", QString());
    g("ConsultaAutenticidade", ConsultaAutenticidadePadrao());
    QString mensagem;
    if (NFe && !NFe->infNFe.ID.isEmpty()) {
        const TNFe& n = *NFe;
        const TProcNFe& prot = n.procNFe;
        // A text set on the component replaces the whole summary; otherwise it is put together
        // from issue date, recipient and total.
        if (danfe_.ExibeResumoCanhoto)
            g("ResumoCanhoto", !danfe_.TextoResumoCanhoto.isEmpty()
                                   ? danfe_.TextoResumoCanhoto
                                   : QStringLiteral("Emissão: ") + dataBR(n.Ide.dEmi) + QStringLiteral("  Dest/Reme: ") +
                                         n.Dest.xNome + QStringLiteral("  Valor Total: ") +
                                         FormatarBR(n.Total.ICMSTot.vNF.toDouble()));
        const TpcnTipoEmissao tp = n.Ide.tpEmis;
        const QString homolog = QStringLiteral("NFe sem Valor Fiscal - HOMOLOGAÇÃO");
        // The status lines are joined with LF then CR, as the templates were drawn for.
        const QString LFCR = QStringLiteral("\n\r");
        // The environment is tested first, so a homologation note shows that it has no fiscal
        // value whatever its protocol says. Emission types other than normal and offline add the
        // contingency text, with CANCELADA if the status is one of those in cancelado().
        if (n.Ide.tpAmb == taHomologacao) {
            if (tp == teNormal || tp == teOffLine)
                mensagem = homolog;
            else if (cancelado(prot.cStat))
                mensagem = homolog + u' ' + LFCR + QStringLiteral("NFe em Contingência - CANCELADA");
            else
                mensagem = homolog + LFCR + QStringLiteral("NFe em Contingência");
        } else if (tp == teContingencia || tp == teFSDA || tp == teSVCAN || tp == teSVCRS || tp == teSVCSP) {
        } else if (danfe_.Cancelada || (!prot.nProt.isEmpty() && cancelado(prot.cStat))) {
            // The empty branch above keeps production contingency notes free of a status line;
            // without it, one with no protocol would be announced as unauthorised. teDPEC and
            // teOffLine are not in that list and do go through these tests. A status code needs a
            // protocol number to count as cancelled, while the component's Cancelada flag is
            // enough alone.
            mensagem = QStringLiteral("NFe Cancelada");
        } else if (denegado(prot.cStat)) {
            mensagem = QStringLiteral("NFe denegada pelo Fisco");
        } else if (danfe_.Protocolo.isEmpty() && prot.nProt.isEmpty()) {
            // Reached when neither the component nor the XML has a protocol. A protocol in one of
            // them is enough to suppress the notice.
            mensagem = QStringLiteral("NFe sem Autorização de Uso da SEFAZ");
        } else if (n.Ide.tpImp == tiSimplificado) {
            mensagem = QStringLiteral("EMISSÃO NORMAL");
        }

        const QString recibo = prot.nProt + u' ' + momentoBR(prot.dhRecbto);
        // Chooses what the area beside the barcode shows. This is independent of the status
        // message above: the same note can have a watermark from one and a protocol caption from
        // the other.
        switch (tp) {
        case teContingencia:
        case teFSDA: {
            QString chave;
            // The second key is generated only if an NF-e component is attached. Without one chave
            // stays empty, and the empty string is what gets written to Contingencia_ID and
            // formatted for Contingencia_Valor.
            if (danfe_.DUVoNFe())
                chave = TDUVoNFe::GerarChaveContingencia(n);
            g("ChaveAcesso_Descricao", QStringLiteral("CHAVE DE ACESSO"));
            g("Contingencia_ID", chave);
            g("Contingencia_Descricao", QStringLiteral("DADOS DA NF-E"));
            g("Contingencia_Valor", FormatarChaveAcesso(chave));
            g("ConsultaAutenticidade", QString());
            break;
        }
        case teDPEC:
            // With a protocol in the XML the note is shown as authorised. Until then the
            // component's Protocolo is printed as the DPEC registration number, and if that is
            // empty too the value column is not written.
            if (!prot.nProt.isEmpty()) {
                g("Contingencia_Descricao", QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO"));
                g("Contingencia_Valor", recibo);
            } else {
                g("Contingencia_Descricao", QStringLiteral("NÚMERO DE REGISTRO DPEC"));
                if (!danfe_.Protocolo.isEmpty())
                    g("Contingencia_Valor", danfe_.Protocolo);
            }
            break;
        case teOffLine:
            g("Contingencia_Valor", recibo);
            g("nProt", prot.nProt);
            g("dhRecbto", momento(prot.dhRecbto));
            break;
        // Covers normal emission and the types with no case of their own, among them teSVCAN,
        // teSVCRS and teSVCSP: they show the protocol in the same way as a normal note.
        default: {
            g("ChaveAcesso_Descricao", QStringLiteral("CHAVE DE ACESSO"));
            g("Contingencia_ID", QString());
            QString descricao = QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO");
            // Does not call cancelado(), because 135 is left out: a note with that status keeps
            // the authorisation caption here unless the Cancelada flag is set.
            if (danfe_.Cancelada || prot.cStat == 101 || prot.cStat == 151 || prot.cStat == 155)
                descricao = QStringLiteral("PROTOCOLO DE HOMOLOGAÇÃO DO CANCELAMENTO");
            else if (denegado(prot.cStat))
                descricao = QStringLiteral("PROTOCOLO DE DENEGAÇÃO DE USO");
            g("Contingencia_Descricao", descricao);
            // A protocol set on the component wins over the one in the XML; the XML's is used when
            // the component's is empty, and the "no authorisation" text when both are.
            if (danfe_.Protocolo.isEmpty()) {
                if (prot.nProt.isEmpty()) {
                    g("Contingencia_Valor", QStringLiteral("NFe sem Autorização de Uso da SEFAZ"));
                } else {
                    g("Contingencia_Valor", recibo);
                    g("nProt", prot.nProt);
                    g("dhRecbto", momento(prot.dhRecbto));
                }
            } else {
                g("Contingencia_Valor", danfe_.Protocolo);
                // The component's protocol is free text, expected as number, hyphen, date and
                // time. It is printed as given, then split at the first hyphen to fill nProt and
                // dhRecbto: "123 - " followed by a date gives nProt "123".
                const qsizetype traco = danfe_.Protocolo.indexOf(u'-');
                if (traco >= 0) {
                    g("nProt", danfe_.Protocolo.left(traco).trimmed());
                    const QDateTime quando = QDateTime::fromString(danfe_.Protocolo.mid(traco + 1).trimmed(),
                                                                   QStringLiteral("dd/MM/yyyy hh:mm:ss"));
                    // A date that doesn't match the format exactly, with four-digit year and
                    // seconds, is stored as null. The number before the hyphen is kept all the
                    // same.
                    g("dhRecbto", quando.isValid() ? QVariant(quando) : QVariant());
                } else {
                    // Without a hyphen the whole text is the number, and dhRecbto is not written.
                    g("nProt", danfe_.Protocolo.trimmed());
                }
            }
            break;
        }
        }
        g("QtdeItens", n.Det.Count());
    }
    // Separates the status from the component's own watermark text. It is added only after a
    // status, so a watermark alone doesn't start with an empty line.
    if (!mensagem.isEmpty())
        mensagem += QStringLiteral("\n\r");
    mensagem += danfe_.MarcaDaguaMSG;
    g("Mensagem0", mensagem);
    g("LogoExpandido", danfe_.ExpandeLogoMarca ? QStringLiteral("1") : QStringLiteral("0"));
    g("Sistema", danfe_.Sistema.isEmpty() ? TDUVoDFeReport::SistemaPadrao() : danfe_.Sistema);
    // The separators belong to the values here and to the fax below, so an empty user or fax
    // leaves no dangling dash in the printed line.
    g("Usuario", danfe_.Usuario.isEmpty() ? QString() : QStringLiteral(" - ") + danfe_.Usuario);
    g("Fax", danfe_.Fax.isEmpty() ? QString() : QStringLiteral(" - FAX ") + danfe_.Fax);
    g("Site", danfe_.Site);
    g("Email", danfe_.Email);
    // Desconto and TotalLiquido carry the words themselves and not a flag, so changing these
    // strings changes the data the report receives.
    g("Desconto", danfe_.ImprimeDescPorPercentual ? QStringLiteral("%") : QStringLiteral("VALOR"));
    g("TotalLiquido", danfe_.ImprimeTotalLiquido ? QStringLiteral("LÍQUIDO") : QStringLiteral("TOTAL"));
    g("LinhasPorPagina", 0);
    // Flags in this dataset have two spellings: "S" and "N" here and in ImprimeEm1Linha, but "1"
    // and "0" in LogoExpandido. A reader of these columns has to compare with the right pair.
    g("ExpandirDadosAdicionaisAuto", danfe_.ExpandirDadosAdicionaisAuto ? QStringLiteral("S") : QStringLiteral("N"));
    // A mask still to be completed: "%.*d" takes a precision and a number, so precision 4 with
    // value 0 ends the mask in ".0000".
    g("sDisplayFormat", QStringLiteral("###,###,###,##0.%.*d"));
    g("iFormato", int(danfe_.CasasDecimais().Formato));
    g("Mask_qCom", danfe_.CasasDecimais().MaskqCom);
    g("Mask_vUnCom", danfe_.CasasDecimais().MaskvUnCom);
    g("Casas_qCom", danfe_.CasasDecimais().qCom());
    g("Casas_vUnCom", danfe_.CasasDecimais().vUnCom());
    g("ImprimeEm1Linha", danfe_.ImprimeEmUmaLinha ? QStringLiteral("S") : QStringLiteral("N"));
    // Logo may be a file path or the image content itself. A file that exists and opens is read
    // into LogoCarregado; otherwise the UTF-8 bytes of the string are stored. With no logo neither
    // column is written.
    if (!danfe_.Logo.isEmpty()) {
        g("Imagem", danfe_.Logo);
        QFile arquivo(danfe_.Logo);
        g("LogoCarregado", arquivo.exists() && arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll()
                                                                                 : danfe_.Logo.toUtf8());
    }
}

void TDadosDANFE::CarregaCalculoImposto(const TNFe& NFe) {
    auto& d = Dataset(QStringLiteral("CalculoImposto"));
    d.definir(CamposDatasetDANFE(d.nome));
    const TICMSTot& t = NFe.Total.ICMSTot;
    // Change decides two columns. With change above zero, vTotPago is products plus change, so
    // 95.00 and 5.00 give 100.00; with none, vTotPago and vTroco are null instead of zero.
    const Moeda troco = NFe.pag.vTroco;
    linha(d, {
                 {"VBC", t.vBC.toDouble()},
                 {"VICMS", t.vICMS.toDouble()},
                 {"VBCST", t.vBCST.toDouble()},
                 {"VST", t.vST.toDouble()},
                 {"VProd", t.vProd.toDouble()},
                 {"VFrete", t.vFrete.toDouble()},
                 {"VSeg", t.vSeg.toDouble()},
                 {"VDesc", t.vDesc.toDouble()},
                 {"vICMSDeson", t.vICMSDeson.toDouble()},
                 {"VII", t.vII.toDouble()},
                 {"VIPI", t.vIPI.toDouble()},
                 {"VPIS", t.vPIS.toDouble()},
                 {"VCOFINS", t.vCOFINS.toDouble()},
                 {"VOutro", t.vOutro.toDouble()},
                 {"VNF", t.vNF.toDouble()},
                 {"VTotTrib", t.vTotTrib.toDouble()},
                 {"VTribPerc",
                  danfe_.ManterVTribPerc(t.vTotTrib.toDouble(), t.vProd.toDouble(), t.vNF.toDouble())},
                 {"VTribFonte", danfe_.FonteTributos.isEmpty()
                                    ? QString()
                                    : QStringLiteral("(Fonte: ") + danfe_.FonteTributos + u')'},
                 {"vTotPago", troco > Moeda() ? QVariant((t.vProd + troco).toDouble()) : QVariant()},
                 {"vTroco", troco > Moeda() ? QVariant(troco.toDouble()) : QVariant()},
                 {"ValorApagar", t.vNF.toDouble()},
                 {"VFCP", t.vFCP.toDouble()},
                 {"VFCPST", t.vFCPST.toDouble()},
                 {"VFCPSTRet", t.vFCPSTRet.toDouble()},
                 {"VIPIDevol", t.vIPIDevol.toDouble()},
             });
    // The service totals are loaded here as well, and get one row even for a note without
    // services, with whatever the ISSQNtot fields hold.
    auto& iss = Dataset(QStringLiteral("ISSQN"));
    iss.definir(CamposDatasetDANFE(iss.nome));
    const TISSQNtot& s = NFe.Total.ISSQNtot;
    linha(iss, {
                   {"vSERV", s.vServ.toDouble()},
                   {"vBC", s.vBC.toDouble()},
                   {"vISS", s.vISS.toDouble()},
                   {"vDescIncond", s.vDescIncond.toDouble()},
                   {"vISSRet", s.vISSRet.toDouble()},
               });
}

void TDadosDANFE::CarregaTransporte(const TNFe& NFe) {
    const TTransp& t = NFe.Transp;
    bool ok = false;
    // The freight descriptions depend on the layout version. A version number the conversion
    // doesn't recognise falls back to 4.00, so the text can still be produced.
    TpcnVersaoDF versao = DblToVersaoDF(ok, NFe.infNFe.Versao());
    if (!ok)
        versao = ve400;
    auto& tr = Dataset(QStringLiteral("Transportador"));
    tr.definir(CamposDatasetDANFE(tr.nome));
    // Carrier and vehicle get exactly one row even when the note names neither; the document is
    // then empty and prints blank. A carrier document of the wrong length stops the load here.
    linha(tr, {
                  {"ModFrete", ModalidadeFreteToDescricao(t.modFrete, versao)},
                  {"CNPJCPF", documentoImpresso(t.Transporta.CNPJCPF, "do transportador")},
                  {"XNome", t.Transporta.xNome},
                  {"IE", t.Transporta.IE},
                  {"XEnder", t.Transporta.xEnder},
                  {"XMun", NormalizarMunicipio(t.Transporta.xMun)},
                  {"UF", t.Transporta.UF},
              });
    auto& v = Dataset(QStringLiteral("Veiculo"));
    v.definir(CamposDatasetDANFE(v.nome));
    linha(v, {{"PLACA", t.veicTransp.placa}, {"UF", t.veicTransp.UF}, {"RNTC", t.veicTransp.RNTC}});
    auto& vol = Dataset(QStringLiteral("Volumes"));
    vol.definir(CamposDatasetDANFE(vol.nome));
    // One row per volume group, so a note without volumes leaves this dataset empty, unlike the
    // two above.
    for (int i = 0; i < t.Vol.Count(); ++i)
        linha(vol, {
                       {"QVol", double(t.Vol[i].qVol)},
                       {"Esp", t.Vol[i].esp},
                       {"Marca", t.Vol[i].marca},
                       {"NVol", t.Vol[i].nVol},
                       {"PesoL", t.Vol[i].pesoL.toDouble()},
                       {"PesoB", t.Vol[i].pesoB.toDouble()},
                   });
}

void TDadosDANFE::CarregaCobranca(const TNFe& NFe) {
    const double versao = NFe.infNFe.Versao();
    const bool v400 = versao >= 4.0;
    const TpcnIndicadorPagamento indPag = NFe.Ide.indPag;

    auto& dup = Dataset(QStringLiteral("Duplicatas"));
    dup.definir(CamposDatasetDANFE(dup.nome));
    // Instalments are left out in one combination: invoice field shown, cash payment and a layout
    // up to 3.10. The 1e-9 absorbs the rounding of 3.10 held as a double. In 4.00 the payment
    // indicator no longer has this effect.
    if (!(danfe_.ExibeCampoFatura && indPag == ipVista && versao <= 3.10 + 1e-9))
        for (int i = 0; i < NFe.Cobr.Dup.Count(); ++i)
            linha(dup, {
                           {"NDup", NFe.Cobr.Dup[i].nDup},
                           {"DVenc", semData(NFe.Cobr.Dup[i].dVenc) ? QString() : dataBR(NFe.Cobr.Dup[i].dVenc)},
                           {"VDup", NFe.Cobr.Dup[i].vDup.toDouble()},
                           {"ChaveNFe", NFe.infNFe.ID},
                       });

    auto& fat = Dataset(QStringLiteral("Fatura"));
    fat.definir(CamposDatasetDANFE(fat.nome));
    const TFat& f = NFe.Cobr.Fat;
    // The option must be on. A bill without a number still gets a row in the layouts before 4.00
    // if payment is cash or by instalments, because the caption is useful alone; in 4.00, or with
    // ipOutras, there would be nothing to show.
    if (danfe_.ExibeCampoFatura && !(f.nFat.isEmpty() && (v400 || indPag == ipOutras))) {
        QString pagamento;
        if (v400)
            pagamento = QStringLiteral("DADOS DA FATURA");
        else if (indPag == ipVista)
            pagamento = QStringLiteral("PAGAMENTO À VISTA");
        else if (indPag == ipPrazo)
            pagamento = QStringLiteral("PAGAMENTO A PRAZO");
        else if (indPag == ipOutras)
            pagamento = QStringLiteral("OUTROS");
        const int l = fat.novaLinha();
        fat.gravar(l, QStringLiteral("iForma"), int(indPag));
        fat.gravar(l, QStringLiteral("Pagamento"), pagamento);
        // Without a bill number the amounts are not written, so the row carries just the payment
        // caption and not a set of zeros.
        if (!f.nFat.isEmpty()) {
            fat.gravar(l, QStringLiteral("nFat"), f.nFat);
            fat.gravar(l, QStringLiteral("vOrig"), f.vOrig.toDouble());
            fat.gravar(l, QStringLiteral("vDesc"), f.vDesc.toDouble());
            fat.gravar(l, QStringLiteral("vLiq"), f.vLiq.toDouble());
        }
    }

    auto& pag = Dataset(QStringLiteral("Pagamento"));
    pag.definir(CamposDatasetDANFE(pag.nome));
    for (int i = 0; i < NFe.pag.Count(); ++i) {
        const auto& p = NFe.pag[i];
        // The CNPJ goes through the plain formatter and not documentoImpresso, so the length check
        // made for the other parties does not apply to it.
        linha(pag, {
                       {"tPag", FormaPagamentoToDescricao(p.tPag)},
                       {"vPag", p.vPag.toDouble()},
                       {"CNPJ", platform::formatarCnpj(p.CNPJ)},
                       {"tBand", BandeiraCartaoToDescricao(p.tBand)},
                       {"cAut", p.cAut},
                   });
    }
    // Change is printed as one more payment line, with its amount in vPag. Whoever adds up that
    // column must leave this row out: payments of 100.00 with 5.00 of change would add to 105.00.
    if (NFe.pag.vTroco > Moeda())
        linha(pag, {{"tPag", QStringLiteral("Troco R$")}, {"vPag", NFe.pag.vTroco.toDouble()}});
}

void TDadosDANFE::CarregaInformacoesAdicionais(const TNFe& NFe) {
    auto& d = Dataset(QStringLiteral("InformacoesAdicionais"));
    d.definir(CamposDatasetDANFE(d.nome));
    // The order of this sum is the order on paper. The pieces are joined with nothing between
    // them, so a break between two of them has to come from the text of the pieces.
    const QString texto = danfe_.ManterDocreferenciados(NFe) + danfe_.ManterInfAdFisco(NFe) +
                          danfe_.ManterObsFisco(NFe) + danfe_.ManterProcreferenciado(NFe) +
                          danfe_.ManterInfContr(NFe) + danfe_.ManterInfCompl(NFe) + danfe_.ManterContingencia(NFe);
    // Blank text still gives one row, with LinhasOBS 0, so the report finds a record to read.
    if (texto.trimmed().isEmpty()) {
        linha(d, {{"OBS", QString()}, {"LinhasOBS", 0}});
        return;
    }
    // Split at ";", a part in double quotes kept whole without its quotes.
    QStringList partes;
    // A quote toggles aspas and is dropped, and a semicolon splits only while aspas is false. The
    // text a;"b;c";d gives the parts a, b;c and d. If a quote is never closed, the rest of the
    // text stays in one part.
    QString atual;
    bool aspas = false;
    for (QChar c : texto) {
        if (c == u'"')
            aspas = !aspas;
        else if (c == u';' && !aspas) {
            partes << atual;
            atual.clear();
        } else
            atual += c;
    }
    // The last part has no semicolon after it and must be added here, or it would be lost. If the
    // text ends in a semicolon this part is empty and prints as a blank line, as do two semicolons
    // in a row.
    partes << atual;
    QString obs;
    for (const QString& p : partes)
        obs += p + CRLF;
    // LinhasOBS tells whether there is text, 1 or 0; it is not the number of lines.
    linha(d, {{"OBS", obs}, {"LinhasOBS", 1}});
}

namespace {

QString ambiente(TpcnTipoAmbiente amb) {
    switch (amb) {
    case taProducao: return QStringLiteral("PRODUÇÃO");
    case taHomologacao: return QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL");
    }
    // Reached by a value outside the two cases, which then prints blank.
    return {};
}

}  // namespace

void TDadosDANFE::CarregaDadosEventos(const TEventoNFe& Eventos) {
    auto& d = Dataset(QStringLiteral("Eventos"));
    d.definir(CamposDatasetDANFE(d.nome));
    // One row per event, whatever status came back. The event and its reply are taken from the
    // same element, so they cannot get out of step.
    for (int i = 0; i < Eventos.Evento.Count(); ++i) {
        const TInfEvento& ev = Eventos.Evento[i].InfEvento;
        const TRetInfEvento& ret = Eventos.Evento[i].RetInfEvento;
        const QString& chave = ev.chNFe;
        QString condUso, correcao, just;
        // A correction letter (teCCe) has conditions of use and a correction, and other events
        // have a justification. The columns of the other kind receive empty text, so the report
        // can tell which block to print.
        if (ev.tpEvento == teCCe) {
            condUso = ev.detEvento.xCondUso();
            // Breaks the legal text before its first numbered item: "com: I" becomes "com:", a CR
            // and " I". The semicolons between items are kept and followed by a break, whereas in
            // the correction below they are replaced by it.
            condUso.replace(QStringLiteral("com: I"), QStringLiteral("com:") + CR + QStringLiteral(" I"));
            condUso.replace(u';', QStringLiteral(";") + CR);
            correcao = ev.detEvento.xCorrecao;
            correcao.replace(u';', CR);
        } else {
            just = ev.detEvento.xJust;
        }
        // Model, series, number and date are cut from the access key by position, counted from 0:
        // year at 2, month at 4, model at 20, series at 22 and number at 25. A key with "2405" at
        // position 2 gives "05/24". Series and number keep their leading zeros, and mid() on a
        // short key returns less text without failing. The last three columns are blobs, hence the
        // UTF-8 bytes.
        linha(d, {
                     {"DescricaoTipoEvento", TInfEvento::DescricaoTipoEvento(ev.tpEvento)},
                     {"Modelo", chave.mid(20, 2)},
                     {"Serie", chave.mid(22, 3)},
                     {"Numero", chave.mid(25, 9)},
                     {"MesAno", chave.mid(4, 2) + u'/' + chave.mid(2, 2)},
                     {"Barras", chave},
                     {"ChaveAcesso", FormatarChaveAcesso(chave)},
                     {"cOrgao", ev.cOrgao()},
                     {"tpAmb", ambiente(ev.tpAmb)},
                     {"dhEvento", momento(ev.dhEvento)},
                     {"TipoEvento", ev.TipoEvento()},
                     {"DescEvento", ev.DescEvento()},
                     {"nSeqEvento", ev.nSeqEvento},
                     {"versaoEvento", ev.versaoEvento},
                     {"cStat", ret.cStat},
                     {"xMotivo", ret.xMotivo},
                     {"nProt", ret.nProt},
                     {"dhRegEvento", momento(ret.dhRegEvento)},
                     {"xJust", just.toUtf8()},
                     {"xCondUso", condUso.toUtf8()},
                     {"xCorrecao", correcao.toUtf8()},
                 });
    }
}

// The reply has the data of the voided number range, and NFe, which may be null, serves the
// parameters alone.
void TDadosDANFE::CarregaDadosInutilizacao(const TRetInutNFe& Inutilizacao, const TNFe* NFe) {
    CarregaParametros(NFe);
    auto& d = Dataset(QStringLiteral("Inutilizacao"));
    d.definir(CamposDatasetDANFE(d.nome));
    const TRetInutNFe& i = Inutilizacao;
    // Id is reduced to its digits and the state code is turned into its abbreviation, while the
    // number range, series and year stay numeric. The CNPJ is formatted without the length check
    // of documentoImpresso.
    linha(d, {
                 {"ID", digitos(i.Id)},
                 {"CNPJ", platform::formatarCnpj(i.CNPJ)},
                 {"nProt", i.nProt},
                 {"Modelo", i.Modelo},
                 {"Serie", i.Serie},
                 {"Ano", i.ano},
                 {"nNFIni", i.nNFIni},
                 {"nNFFin", i.nNFFin},
                 {"xJust", i.xJust},
                 {"versao", i.versao},
                 {"TpAmb", ambiente(i.tpAmb)},
                 {"verAplic", i.verAplic},
                 {"cStat", i.cStat},
                 {"xMotivo", i.xMotivo},
                 {"cUF", SiglaUFDoCodigo(i.cUF)},
                 {"dhRecbto", momento(i.dhRecbto)},
             });
}

// No loader here reads a dataset filled by another, so the order carries no dependency between
// them. It matters if one throws: an invalid document in the carrier, issuer, recipient or place
// data ends the load with the earlier datasets already filled, so the result should not be printed
// after an exception. Eventos and Inutilizacao are not touched.
void TDadosDANFE::CarregaDadosNFe(const TNFe& NFe) {
    CarregaParametros(&NFe);
    CarregaCalculoImposto(NFe);
    CarregaTransporte(NFe);
    CarregaCobranca(NFe);
    CarregaInformacoesAdicionais(NFe);
    CarregaIdentificacao(NFe);
    CarregaEmitente(NFe);
    CarregaDestinatario(NFe);
    CarregaLocais(NFe);
    CarregaDadosProdutos(NFe);
}

}  // namespace nfe
