// The distribution messages.
#include "nfe_servicos/mensagens_distribuicao.h"

#include "nfe/chave.h"
#include "nfe/erro.h"
#include "nfe/textos.h"

#include <QDateTime>
#include <QFile>

#include <zlib.h>

namespace nfe {

namespace {

// Asks the authority for documents addressed to a taxpayer and unpacks the batch it answers with.
// TDistDFeInt writes one of three queries, by NSU, by access key or from the last NSU on.
// TRetDistDFeInt reads the answer's header, then takes each docZip through Base64, decompression
// and lerDocumento, which fills the part of the item that fits the document's root element. A
// document that cannot be unpacked leaves a line in Avisos and the rest of the batch goes on.
// Items are appended, so each answer needs a new object.
const QString kDeclaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// A whole number of fifteen digits; anything that is not one counts as 0, so an empty last NSU asks for all.
QString nsu15(const QString& texto) {
    // "42" gives "000000000000042", while "abc", "-5" and a number too large for 64 bits give
    // fifteen zeros.
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    return NumeroComZeros(ok && n >= 0 ? n : 0, 15);
}

// windowBits: 16 + 15 gzip, 15 zlib, -15 bare deflate.
QByteArray inflar(const QByteArray& dados, int janela, qint64 limite) {
    // The braces zero the structure, which inflateInit2 needs: null allocator pointers make zlib
    // use its own, and it reads the input fields too.
    z_stream z{};
    if (inflateInit2(&z, janela) != Z_OK)
        throw Erro(QStringLiteral("Falha ao iniciar a descompactação."));
    // zlib's input pointer is not const by default, but inflate only reads through it, so the
    // caller's bytes are not changed.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    z.avail_in = static_cast<uInt>(dados.size());
    QByteArray saida;
    char bloco[65536];
    int r = Z_OK;
    do {
        z.next_out = reinterpret_cast<Bytef*>(bloco);
        z.avail_out = sizeof bloco;
        r = inflate(&z, Z_NO_FLUSH);
        // Z_BUF_ERROR with no input left means the data ended too early. It is let through here so
        // that it is reported as incomplete after the loop, not as invalid.
        if (r != Z_OK && r != Z_STREAM_END && !(r == Z_BUF_ERROR && z.avail_in == 0)) {
            inflateEnd(&z);
            throw Erro(QStringLiteral("Conteúdo compactado inválido."));
        }
        // avail_out is the room left in the block: with 65000 left, the first 536 bytes are
        // output.
        saida.append(bloco, static_cast<qsizetype>(sizeof bloco - z.avail_out));
        // Checked after every block, so a small input that expands enormously is stopped at most
        // 65536 bytes past the limit. zlib's state is freed by hand before each throw, as nothing
        // else would free it.
        if (saida.size() > limite) {
            inflateEnd(&z);
            throw Erro(QStringLiteral("Documento descompactado maior que o limite de %1 bytes.").arg(limite));
        }
        if (r == Z_BUF_ERROR)
            break;
    } while (r != Z_STREAM_END);
    inflateEnd(&z);
    // Only Z_STREAM_END shows that the stream was whole. Bytes after that end are ignored, which
    // the zip case relies on.
    if (r != Z_STREAM_END)
        throw Erro(QStringLiteral("Conteúdo compactado incompleto."));
    return saida;
}

quint16 le16(const QByteArray& b, qsizetype p) {
    // The caller makes sure that p + 1 is inside the array. The unsigned casts keep bytes from
    // 0x80 up from being sign-extended; 2C 01 reads as 0x012C, 300.
    return static_cast<quint16>(static_cast<unsigned char>(b[p]) | (static_cast<unsigned char>(b[p + 1]) << 8));
}

QString decodificado(const TLeitor& l, const QString& tag) { return l.rCampo(tcStr, tag).toString(); }

DataHora dataHora(const TLeitor& l, const QString& tag) {
    // A date that cannot be converted becomes an empty DataHora, so that one bad field does not
    // cost the whole document; data below does the same for dates without a time.
    try {
        return l.rCampo(tcDatHor, tag).value<DataHora>();
    } catch (const std::exception&) {
        return {};
    }
}

DataHora data(const TLeitor& l, const QString& tag) {
    try {
        return l.rCampo(tcDat, tag).value<DataHora>();
    } catch (const std::exception&) {
        return {};
    }
}

int inteiro(const TLeitor& l, const QString& tag) { return l.rCampo(tcInt, tag).toInt(); }

Moeda valor(const TLeitor& l, const QString& tag) { return Moeda::deDouble(l.rCampo(tcDe4, tag).toDouble()); }

QString cnpjOuCpf(const TLeitor& l) {
    // The party is identified by one or the other; CPF is looked at only when there is no CNPJ.
    const QString cnpj = decodificado(l, QStringLiteral("CNPJ"));
    return cnpj.isEmpty() ? decodificado(l, QStringLiteral("CPF")) : cnpj;
}

TpcnTpEvento tipoEvento(const TLeitor& l, const QString& tpDFe) {
    bool ok = false;
    const TpcnTpEvento t = StrToTpEventoDFe(ok, decodificado(l, QStringLiteral("tpEvento")), tpDFe);
    // An event type the program does not know still has its document read and kept, marked
    // teNaoMapeado.
    return ok ? t : teNaoMapeado;
}

TpcnTipoAmbiente ambiente(const TLeitor& l) {
    bool ok = false;
    const TpcnTipoAmbiente a = StrToTipoAmbiente(ok, decodificado(l, QStringLiteral("tpAmb")));
    return ok ? a : taProducao;
}

QString comDeclaracao(const QString& grupo) {
    // A group cut out of a larger text has no XML declaration of its own; with one added, the
    // item's XML stands as a document by itself. The test avoids a second declaration.
    return grupo.startsWith(QStringLiteral("<?xml")) ? grupo : kDeclaracao + grupo;
}

}  // namespace

// ---- TDistDFeInt ----

TDistDFeInt::TDistDFeInt(const QString& AVersao, const QString& ANameSpace, const QString& AtagGrupoMsg,
                         const QString& AtagconsChDFe, const QString& AtagchDFe, bool AGerarcUFAutor)
    : Versao(AVersao), NameSpace(ANameSpace), tagGrupoMsg(AtagGrupoMsg), tagconsChDFe(AtagconsChDFe),
      tagchDFe(AtagchDFe), GerarcUFAutor(AGerarcUFAutor) {}

bool TDistDFeInt::GerarXML() {
    // Text and alerts of an earlier call would otherwise end up in this message and in its result.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    if (!tagGrupoMsg.isEmpty())
        Gerador.wGrupo(tagGrupoMsg);
    Gerador.wGrupo(QStringLiteral("distDFeInt ") + NameSpace + QStringLiteral(" versao=\"") + Versao + u'"');
    Gerador.wCampo(tcStr, QStringLiteral("A03"), QStringLiteral("tpAmb"), 1, 1, 1, TipoAmbienteToStr(tpAmb),
                   QStringLiteral("Identificação do Ambiente"));
    if (GerarcUFAutor)
        Gerador.wCampo(tcInt, QStringLiteral("A04"), QStringLiteral("cUFAutor"), 2, 2, 0, cUFAutor,
                       QStringLiteral("Sigla da UF"));
    Gerador.wCampoCNPJCPF(QStringLiteral("A05"), QStringLiteral("A06"), CNPJCPF);
    // The first filled field picks the query: NSU wins over Chave, and ultNSU counts only when
    // both are empty. With all three empty the message asks from NSU zero.
    if (!NSU.isEmpty()) {
        Gerador.wGrupo(QStringLiteral("consNSU"));
        Gerador.wCampo(tcStr, QStringLiteral("A10"), QStringLiteral("NSU"), 1, 15, 1, nsu15(NSU),
                       QStringLiteral("NSU específico"));
        Gerador.wGrupo(QStringLiteral("/consNSU"));
    } else if (!Chave.isEmpty()) {
        Gerador.wGrupo(tagconsChDFe);
        Gerador.wCampo(tcStr, QStringLiteral("A12"), tagchDFe, 44, 44, 1, Chave, QStringLiteral("Chave do DFe"));
        // An invalid key is still written; the alert is what makes the result false.
        if (!ValidarChaveAcesso(Chave))
            Gerador.wAlerta(QStringLiteral("A12"), tagchDFe, QStringLiteral("Chave do DFe"),
                            QStringLiteral("Chave do DFe inválida"));
        // The closing tag is the same string after a slash, so tagconsChDFe has to be a bare
        // element name without attributes. The same holds for tagGrupoMsg.
        Gerador.wGrupo(u'/' + tagconsChDFe);
    } else {
        Gerador.wGrupo(QStringLiteral("distNSU"));
        Gerador.wCampo(tcStr, QStringLiteral("A08"), QStringLiteral("ultNSU"), 1, 15, 1, nsu15(ultNSU),
                       QStringLiteral("Último NSU recebido pela Empresa"));
        Gerador.wGrupo(QStringLiteral("/distNSU"));
    }
    Gerador.wGrupo(QStringLiteral("/distDFeInt"));
    if (!tagGrupoMsg.isEmpty())
        Gerador.wGrupo(u'/' + tagGrupoMsg);
    return Gerador.ListaDeAlertas.isEmpty();
}

QString TDistDFeInt::ObterNomeArquivo() const {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral("-con-dist-dfe.xml");
}

// ---- decompression ----

QByteArray DescompactarDocumento(const QByteArray& dados, qint64 limite) {
    // The format is told from the first bytes of the data, not from anything the answer declares.
    // gzip starts with 1F 8B.
    if (dados.size() >= 2 && static_cast<unsigned char>(dados[0]) == 0x1F && static_cast<unsigned char>(dados[1]) == 0x8B)
        return inflar(dados, 16 + MAX_WBITS, limite);
    // A zip entry's fixed header takes 30 bytes, so the size test keeps every le16 read below
    // inside the data.
    if (dados.size() >= 30 && dados.startsWith("PK\x03\x04")) {
        // The first entry of the archive: stored or deflated.
        const quint16 metodo = le16(dados, 8);
        // The content starts after the fixed header, the file name and the extra field, whose
        // lengths are at 26 and 28. A name of 8 bytes and no extra field put it at 38.
        const qsizetype inicio = 30 + le16(dados, 26) + le16(dados, 28);
        if (inicio > dados.size())
            throw Erro(QStringLiteral("Arquivo zip inválido."));
        const QByteArray resto = dados.mid(inicio);
        if (metodo == 0) {
            // The compressed size, a 32-bit little-endian number read in two halves; for a stored
            // entry it is also the size of the document. It cuts off the archive's directory,
            // which follows the content.
            const quint32 tamanho = static_cast<quint32>(le16(dados, 18)) | (static_cast<quint32>(le16(dados, 20)) << 16);
            if (tamanho > limite)
                throw Erro(QStringLiteral("Documento descompactado maior que o limite de %1 bytes.").arg(limite));
            return resto.left(tamanho);
        }
        if (metodo != 8)
            throw Erro(QStringLiteral("Método de compactação zip não suportado: %1.").arg(metodo));
        // resto runs to the end of the archive, directory included; inflate stops by itself where
        // the stream ends. Zip entries hold bare deflate, hence the negative window.
        return inflar(resto, -MAX_WBITS, limite);
    }
    // A zlib header: deflate method, and the two bytes a multiple of 31.
    if (dados.size() >= 2 && (static_cast<unsigned char>(dados[0]) & 0x0F) == 8 &&
        ((static_cast<unsigned char>(dados[0]) << 8) | static_cast<unsigned char>(dados[1])) % 31 == 0) {
        // For example 78 9C: the low half of 78 is 8, and 0x789C is 30876, which is 31 times 996.
        try {
            return inflar(dados, MAX_WBITS, limite);
        } catch (const Erro&) {
            // A bare deflate stream can begin with bytes that read as a zlib header.
        }
    }
    // The last resort for data with no known header, and the second try after a failed zlib
    // reading. What is not deflate either ends in an Erro here.
    return inflar(dados, -MAX_WBITS, limite);
}

// ---- TRetDistDFeInt ----

TRetDistDFeInt::TRetDistDFeInt(const QString& AtpDFe) : tpDFe(AtpDFe) {}

bool TRetDistDFeInt::LerXMLFromFile(const QString& CaminhoArquivo) {
    QFile f(CaminhoArquivo);
    // A file that cannot be opened raises Erro, while false is left to mean that the text holds no
    // retDistDFeInt.
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Não foi possível ler o arquivo ") + CaminhoArquivo + QStringLiteral(": ") +
                   f.errorString());
    Leitor.Arquivo = QString::fromUtf8(f.readAll());
    return LerXml();
}

bool TRetDistDFeInt::LerXml() {
    // Keeps the full answer, since the reader is narrowed to smaller groups from here on.
    XML = Leitor.Arquivo;
    Leitor.Grupo = Leitor.Arquivo;
    if (Leitor.rExtrai(1, QStringLiteral("retDistDFeInt")).isEmpty())
        return false;
    versao = Leitor.rAtributo(QStringLiteral("versao"), QStringLiteral("retDistDFeInt"));
    tpAmb = ambiente(Leitor);
    verAplic = decodificado(Leitor, QStringLiteral("verAplic"));
    cStat = inteiro(Leitor, QStringLiteral("cStat"));
    xMotivo = decodificado(Leitor, QStringLiteral("xMotivo"));
    dhResp = dataHora(Leitor, QStringLiteral("dhResp"));
    // Both stay text, so their leading zeros survive; nsu15 accepts such a text when it goes into
    // the next request as ultNSU.
    ultNSU = decodificado(Leitor, QStringLiteral("ultNSU"));
    maxNSU = decodificado(Leitor, QStringLiteral("maxNSU"));

    for (int n = 1;; ++n) {
        const QString grupo = Leitor.rExtrai(2, QStringLiteral("docZip"), {}, n);
        if (grupo.isEmpty())
            break;
        const QString nsu = Leitor.rAtributo(QStringLiteral("NSU"));
        const QString schema = Leitor.rAtributo(QStringLiteral("schema"));
        TSchemaDFe tipo;
        try {
            // The schema is resolved before the item is created, so a document of an unknown
            // schema leaves a notice but no entry in docZip.
            tipo = StrToSchemaDFe(schema);
        } catch (const Erro& e) {
            Avisos << QStringLiteral("NSU %1 ignorado: %2").arg(nsu, e.mensagem());
            continue;
        }
        auto& item = docZip.New();
        item.NSU = nsu;
        item.schema = tipo;
        const qsizetype abre = grupo.indexOf(u'>');
        const qsizetype fecha = grupo.indexOf(QStringLiteral("</docZip"));
        // The content lies between the end of the opening tag and the closing tag. An element
        // without a closing tag gives an empty text, which is refused below as invalid Base64.
        item.InfZip = abre >= 0 && fecha > abre ? grupo.mid(abre + 1, fecha - abre - 1).trimmed() : QString();
        QByteArray bytes;
        try {
            // By default Qt skips characters that are not Base64 and decodes the rest; with this
            // option a damaged text is an error instead of wrong bytes.
            const auto base64 = QByteArray::fromBase64Encoding(item.InfZip.toLatin1(),
                                                               QByteArray::AbortOnBase64DecodingErrors);
            if (!base64 || base64.decoded.isEmpty())
                throw Erro(QStringLiteral("Conteúdo Base64 inválido."));
            bytes = DescompactarDocumento(base64.decoded, LimiteDocumento);
        } catch (const Erro& e) {
            // Unlike an unknown schema, this leaves the item in docZip with its NSU, schema and
            // InfZip but an empty XML, so callers have to expect items without a document.
            Avisos << QStringLiteral("NSU %1 ignorado: %2").arg(nsu, e.mensagem());
            continue;
        }
        lerDocumento(item, QString::fromUtf8(bytes));
    }
    return true;
}

void TRetDistDFeInt::lerDocumento(TdocZipCollectionItem& item, const QString& documento) {
    TLeitor l;
    l.Arquivo = documento;

    // The root element decides what the document is, and each kind is tried in turn; with tpDFe
    // "NFe" this one is resNFe. A document of none of these kinds leaves the item's XML empty.
    const QString resumo = l.rExtrai(1, QStringLiteral("res") + tpDFe);
    if (!resumo.isEmpty()) {
        auto& r = item.resDFe;
        r.chDFe = decodificado(l, QStringLiteral("ch") + tpDFe);
        r.CNPJCPF = cnpjOuCpf(l);
        r.xNome = decodificado(l, QStringLiteral("xNome"));
        r.IE = decodificado(l, QStringLiteral("IE"));
        r.dhEmi = dataHora(l, QStringLiteral("dhEmi"));
        bool ok = false;
        r.tpNF = StrToTipoNFe(ok, decodificado(l, QStringLiteral("tpNF")));
        r.vNF = valor(l, QStringLiteral("vNF"));
        r.digVal = decodificado(l, QStringLiteral("digVal"));
        r.dhRecbto = dataHora(l, QStringLiteral("dhRecbto"));
        r.nProt = decodificado(l, QStringLiteral("nProt"));
        r.cSitDFe = StrToSituacaoDFe(ok, decodificado(l, QStringLiteral("cSitNFe")));
        // A missing or unknown situation counts as authorised. The ok of tpNF above is not looked
        // at, and the variable is used again here.
        if (!ok)
            r.cSitDFe = snAutorizado;
        item.XML = comDeclaracao(resumo);
    }

    const QString resumoEvento = l.rExtrai(1, QStringLiteral("resEvento"));
    if (!resumoEvento.isEmpty()) {
        auto& r = item.resEvento;
        r.cOrgao = inteiro(l, QStringLiteral("cOrgao"));
        r.CNPJCPF = cnpjOuCpf(l);
        r.chDFe = decodificado(l, QStringLiteral("chNFe"));
        r.dhEvento = dataHora(l, QStringLiteral("dhEvento"));
        r.tpEvento = tipoEvento(l, tpDFe);
        // Keeps the low eight bits, so the number stays within 0 to 255: 1 remains 1, and 257
        // would also read as 1.
        r.nSeqEvento = inteiro(l, QStringLiteral("nSeqEvento")) & 0xFF;
        r.xEvento = decodificado(l, QStringLiteral("xEvento"));
        r.dhRecbto = dataHora(l, QStringLiteral("dhRecbto"));
        r.nProt = decodificado(l, QStringLiteral("nProt"));
        item.XML = comDeclaracao(resumoEvento);
    }

    // The full document with its protocol. The root is in lower case before Proc, as in nfeProc;
    // the OSProc form is tried only when that one is absent.
    QString nota = l.rExtrai(1, tpDFe.toLower() + QStringLiteral("Proc"));
    if (nota.isEmpty())
        nota = l.rExtrai(1, tpDFe.toLower() + QStringLiteral("OSProc"));
    if (!nota.isEmpty()) {
        auto& r = item.resDFe;
        const QString inf = l.rExtrai(2, QStringLiteral("inf") + tpDFe);
        const QString marca = QStringLiteral("Id=\"") + tpDFe;
        const qsizetype p = inf.indexOf(marca);
        // The key is not a field here but part of the Id attribute. With tpDFe "NFe" the mark is
        // Id="NFe, seven characters, and the 44 after it are the key.
        if (p >= 0)
            r.chDFe = inf.mid(p + marca.size(), 44);
        // A second reader holds only the note, so that each block below can be looked for from its
        // top, whatever group was extracted before.
        TLeitor g;
        g.Arquivo = nota;
        // Narrowed to the issuer first, because the recipient of a note has CNPJ, xNome and IE
        // under the same names.
        if (!g.rExtrai(1, QStringLiteral("emit")).isEmpty()) {
            r.CNPJCPF = cnpjOuCpf(g);
            r.xNome = decodificado(g, QStringLiteral("xNome"));
            r.IE = decodificado(g, QStringLiteral("IE"));
        }
        if (!g.rExtrai(1, QStringLiteral("ide")).isEmpty()) {
            r.dhEmi = dataHora(g, QStringLiteral("dhEmi"));
            // Zero milliseconds means no usable dhEmi; layouts that carry the day alone have it in
            // dEmi.
            if (r.dhEmi.milissegundos() == 0)
                r.dhEmi = data(g, QStringLiteral("dEmi"));
            bool ok = false;
            r.tpNF = StrToTipoNFe(ok, decodificado(g, QStringLiteral("tpNF")));
        }
        if (!g.rExtrai(1, QStringLiteral("total")).isEmpty())
            r.vNF = valor(g, QStringLiteral("vNF"));
        // Transport documents have no vNF; their total is vTPrest inside vPrest, tried when the
        // amount is still zero.
        if (r.vNF == Moeda() && !g.rExtrai(1, QStringLiteral("vPrest")).isEmpty())
            r.vNF = valor(g, QStringLiteral("vTPrest"));
        if (!g.rExtrai(1, QStringLiteral("infProt")).isEmpty()) {
            r.digVal = decodificado(g, QStringLiteral("digVal"));
            r.dhRecbto = dataHora(g, QStringLiteral("dhRecbto"));
            r.nProt = decodificado(g, QStringLiteral("nProt"));
            // The protocol's status gives the situation. Another status, or a note without
            // infProt, leaves cSitDFe as the item had it.
            switch (inteiro(g, QStringLiteral("cStat"))) {
            case 100: r.cSitDFe = snAutorizado; break;
            case 101: r.cSitDFe = snCancelado; break;
            case 110: r.cSitDFe = snDenegado; break;
            case 132: r.cSitDFe = snEncerrado; break;
            default: break;
            }
        }
        item.XML = comDeclaracao(nota);
    }

    const QString evento = l.rExtrai(1, QStringLiteral("procEvento") + tpDFe);
    if (!evento.isEmpty()) {
        auto& e = item.procEvento;
        e.Id = l.rAtributo(QStringLiteral("Id"));
        // These are read while the whole procEvento is the current group. The event comes before
        // its answer there, so the first occurrence of a repeated name is the event's own.
        e.cOrgao = inteiro(l, QStringLiteral("cOrgao"));
        e.tpAmb = ambiente(l);
        e.CNPJ = decodificado(l, QStringLiteral("CNPJ"));
        e.chDFe = decodificado(l, QStringLiteral("chNFe"));
        e.dhEvento = dataHora(l, QStringLiteral("dhEvento"));
        e.tpEvento = tipoEvento(l, tpDFe);
        e.nSeqEvento = inteiro(l, QStringLiteral("nSeqEvento"));
        e.verEvento = decodificado(l, QStringLiteral("verEvento"));
        // Narrowed to the detail, since nProt here is the protocol the event refers to, while the
        // one in retEvento is the event's own registration.
        if (!l.rExtrai(2, QStringLiteral("detEvento")).isEmpty()) {
            auto& d = e.detEvento;
            d.versao = l.rAtributo(QStringLiteral("versao"));
            d.nProt = decodificado(l, QStringLiteral("nProt"));
            d.xJust = decodificado(l, QStringLiteral("xJust"));
            d.xCorrecao = decodificado(l, QStringLiteral("xCorrecao"));
            d.descEvento = decodificado(l, QStringLiteral("descEvento"));
            if (!l.rExtrai(3, QStringLiteral("CTe")).isEmpty()) {
                d.CTe.chCTe = decodificado(l, QStringLiteral("chCTe"));
                bool ok = false;
                const TpcteModal m = StrToModal(ok, decodificado(l, QStringLiteral("modal")));
                // An unknown mode keeps the field's initial value, as the converter's result has
                // no meaning when ok is false.
                if (ok)
                    d.CTe.modal = m;
                d.CTe.dhEmi = dataHora(l, QStringLiteral("dhEmi"));
                d.CTe.nProt = decodificado(l, QStringLiteral("nProt"));
                d.CTe.dhRecbto = dataHora(l, QStringLiteral("dhRecbto"));
            }
            if (!l.rExtrai(3, QStringLiteral("emit")).isEmpty()) {
                d.Emit.CNPJ = decodificado(l, QStringLiteral("CNPJ"));
                d.Emit.IE = decodificado(l, QStringLiteral("IE"));
                d.Emit.xNome = decodificado(l, QStringLiteral("xNome"));
            }
        }
        // The answer is looked for beside detEvento, at the second level, under its plain name and
        // then with the document type added, as in retEventoCTe. When both are absent RetinfEvento
        // keeps its initial values.
        QString ret = l.rExtrai(2, QStringLiteral("retEvento"));
        if (ret.isEmpty())
            ret = l.rExtrai(2, QStringLiteral("retEvento") + tpDFe);
        if (!ret.isEmpty()) {
            auto& r = e.RetinfEvento;
            r.Id = l.rAtributo(QStringLiteral("Id"), QStringLiteral("infEvento"));
            r.tpAmb = ambiente(l);
            r.verAplic = decodificado(l, QStringLiteral("verAplic"));
            r.cOrgao = inteiro(l, QStringLiteral("cOrgao"));
            r.cStat = inteiro(l, QStringLiteral("cStat"));
            r.xMotivo = decodificado(l, QStringLiteral("xMotivo"));
            r.chDFe = decodificado(l, QStringLiteral("chNFe"));
            r.tpEvento = tipoEvento(l, tpDFe);
            r.xEvento = decodificado(l, QStringLiteral("xEvento"));
            r.nSeqEvento = inteiro(l, QStringLiteral("nSeqEvento"));
            r.CNPJDest = decodificado(l, QStringLiteral("CNPJDest"));
            r.dhRegEvento = dataHora(l, QStringLiteral("dhRegEvento"));
            r.nProt = decodificado(l, QStringLiteral("nProt"));
        }
        // The event and its answer are kept together in one XML, because evento was taken before
        // the reader was narrowed.
        item.XML = comDeclaracao(evento);
    }
}

}  // namespace nfe
