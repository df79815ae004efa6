// Answers of the national distribution service for the test tax authority: compressed documents (docZip), the
// answer retDistDFeInt and the documents a company receives (note summaries, full notes, events).
#pragma once

#include <QByteArray>
#include <QString>

namespace teste {

// windowBits: 16 + 15 gzip, 15 zlib, -15 bare deflate.
QByteArray compactar(const QByteArray& dados, int janela);
// A zip archive of one deflated entry, as some authorities' tools write it.
QByteArray zip(const QByteArray& dados);

// One document of the answer, gzipped and in Base64.
QString docZip(const QString& nsu, const QString& schema, const QString& documento);
// The answer, with the documents given inside loteDistDFeInt.
QString retDist(int cStat, const QString& xMotivo, const QString& docs = {},
                const QString& ultNSU = QStringLiteral("000000000000003"),
                const QString& maxNSU = QStringLiteral("000000000000009"));
// The same inside the SOAP envelope of the distribution service.
QString respostaDistribuicaoSefaz(int cStat, const QString& xMotivo, const QString& docs = {},
                                  const QString& ultNSU = QStringLiteral("000000000000003"),
                                  const QString& maxNSU = QStringLiteral("000000000000009"));

// A note's summary (resNFe): issued by 11.222.333/0001-81 on 10/11/2026, exit, 150,25, cancelled (cSitNFe 3).
QString resNFe(const QString& chave, const QString& xNome = QString::fromUtf8("Distribuidora São João Ltda"));
// A cancellation summary (resEvento) of the key.
QString resEvento(const QString& chave);
// A small full note with its protocol (nfeProc): exit, issued on 05/10/2026, 99,90.
QString procNFe(const QString& chave);
// A processed cancellation event (procEventoNFe, sequence 2) of the key.
QString procEvento(const QString& chave);

}  // namespace teste
