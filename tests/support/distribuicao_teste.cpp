#include "support/distribuicao_teste.h"

#include "support/servidor_sefaz.h"

#include <zlib.h>

namespace teste {

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

}  // namespace

// windowBits: 16 + 15 gzip, 15 zlib, -15 bare deflate.
QByteArray compactar(const QByteArray& dados, int janela) {
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, janela, 8, Z_DEFAULT_STRATEGY);
    QByteArray saida(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(dados.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    z.avail_in = static_cast<uInt>(dados.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = static_cast<uInt>(saida.size());
    deflate(&z, Z_FINISH);
    saida.truncate(static_cast<qsizetype>(z.total_out));
    deflateEnd(&z);
    return saida;
}

// A zip archive of one deflated entry, as some authorities' tools write it.
QByteArray zip(const QByteArray& dados) {
    const QByteArray corpo = compactar(dados, -15);
    auto le16 = [](quint16 v) {
        QByteArray b;
        b.append(char(v & 0xFF)).append(char(v >> 8));
        return b;
    };
    auto le32 = [&](quint32 v) { return le16(quint16(v & 0xFFFF)) + le16(quint16(v >> 16)); };
    const QByteArray nome = "doc.xml";
    return "PK\x03\x04" + le16(20) + le16(0) + le16(8) + le16(0) + le16(0) +
           le32(static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(dados.constData()), uInt(dados.size())))) +
           le32(quint32(corpo.size())) + le32(quint32(dados.size())) + le16(quint16(nome.size())) + le16(0) + nome +
           corpo;
}

QString docZip(const QString& nsu, const QString& schema, const QString& documento) {
    return u("<docZip NSU=\"%1\" schema=\"%2\">%3</docZip>")
        .arg(nsu, schema, QString::fromLatin1(compactar(documento.toUtf8(), 16 + 15).toBase64()));
}

QString retDist(int cStat, const QString& xMotivo, const QString& docs, const QString& ultNSU, const QString& maxNSU) {
    return u("<retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><tpAmb>2</tpAmb>"
             "<verAplic>1.7.6</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo><dhResp>2026-12-16T10:00:00-03:00"
             "</dhResp><ultNSU>%3</ultNSU><maxNSU>%4</maxNSU>%5</retDistDFeInt>")
        .arg(cStat)
        .arg(xMotivo, ultNSU, maxNSU,
             docs.isEmpty() ? QString() : u("<loteDistDFeInt>") + docs + u("</loteDistDFeInt>"));
}

QString respostaDistribuicaoSefaz(int cStat, const QString& xMotivo, const QString& docs, const QString& ultNSU,
                                  const QString& maxNSU) {
    return respostaSefaz(u("NFeDistribuicaoDFe"), retDist(cStat, xMotivo, docs, ultNSU, maxNSU));
}

QString resNFe(const QString& ch, const QString& xNome) {
    return u("<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><chNFe>%1</chNFe>"
             "<CNPJ>11222333000181</CNPJ><xNome>%2</xNome><IE>111222333444</IE>"
             "<dhEmi>2026-11-10T10:00:00-03:00</dhEmi><tpNF>1</tpNF><vNF>150.25</vNF><digVal>ZGln</digVal>"
             "<dhRecbto>2026-11-10T10:01:00-03:00</dhRecbto><nProt>135260000000010</nProt><cSitNFe>3</cSitNFe>"
             "</resNFe>")
        .arg(ch, xNome);
}

QString resEvento(const QString& ch) {
    return u("<resEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><cOrgao>35</cOrgao>"
             "<CNPJ>11222333000181</CNPJ><chNFe>%1</chNFe><dhEvento>2026-11-12T09:00:00-03:00</dhEvento>"
             "<tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><xEvento>Cancelamento</xEvento>"
             "<dhRecbto>2026-11-12T09:00:05-03:00</dhRecbto><nProt>135260000000011</nProt></resEvento>")
        .arg(ch);
}

QString procNFe(const QString& ch) {
    return u("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe Id=\"NFe%1\" "
             "versao=\"4.00\"><ide><tpNF>1</tpNF><dhEmi>2026-10-05T09:00:00-03:00</dhEmi></ide><emit>"
             "<CNPJ>11222333000181</CNPJ><xNome>Ótica Ação &amp; Cia</xNome><IE>111222333444</IE></emit><total>"
             "<ICMSTot><vNF>99.90</vNF></ICMSTot></total></infNFe></NFe><protNFe versao=\"4.00\"><infProt>"
             "<digVal>ZGln</digVal><dhRecbto>2026-10-05T09:01:00-03:00</dhRecbto><nProt>135260000000012</nProt>"
             "<cStat>150</cStat></infProt></protNFe></nfeProc>")
        .arg(ch);
}

QString procEvento(const QString& ch) {
    return u("<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><evento versao=\"1.00\">"
             "<infEvento Id=\"ID110111%1%2\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ>"
             "<chNFe>%1</chNFe><dhEvento>2026-11-12T09:00:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
             "<nSeqEvento>2</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>"
             "Cancelamento</descEvento><nProt>135260000000012</nProt><xJust>Venda desfeita pelo cliente</xJust>"
             "</detEvento></infEvento></evento><retEvento versao=\"1.00\"><infEvento Id=\"ID135260000000013\">"
             "<tpAmb>2</tpAmb><verAplic>SP</verAplic><cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento "
             "registrado</xMotivo><chNFe>%1</chNFe><tpEvento>110111</tpEvento><nSeqEvento>2</nSeqEvento>"
             "<dhRegEvento>2026-11-12T09:00:05-03:00</dhRegEvento><nProt>135260000000013</nProt></infEvento>"
             "</retEvento></procEventoNFe>")
        .arg(ch, u("02"));
}

}  // namespace teste
