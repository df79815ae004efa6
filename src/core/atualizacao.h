// Installing a new program file left in the atualizacao/ folder: only a file
// whose Ed25519 signature verifies against the installation's public key is
// installed, and only when its version is newer as numbers.
#pragma once

#include <QString>

namespace core {

// The public key (PEM) shipped with the program: ini/atualizacao.pem under
// the program folder unless set.
QString arquivoChavePublicaAtualizacao();
void definirArquivoChavePublicaAtualizacao(const QString& arquivo);

// The signature of a file lies beside it with ".sig" appended (64 raw bytes,
// or their base64 text). False for a missing key, a missing or bad signature.
bool assinaturaValida(const QString& arquivo, const QString& arquivoChavePem);

// A newer program waiting: `pasta`/atualizacao/`nome` exists and its version
// is newer (as numbers) than that of `pasta`/`nome`.
bool haAtualizacao(const QString& pasta, const QString& nome);

enum class ResultadoAtualizacao { Instalada, AssinaturaInvalida, Falhou };

// Verifies, keeps the running file as nome + ".OLD" and copies the new file
// in its place. A failed copy puts the old file back.
ResultadoAtualizacao instalarAtualizacao(const QString& pasta, const QString& nome, const QString& arquivoChavePem);

}  // namespace core
