// Installing a new program file left in the atualizacao/ folder: only a file
// whose Ed25519 signature verifies against the installation's public key is
// installed, and only when its version is newer as numbers.
#pragma once

#include <QString>
#include <functional>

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

// A client workstation takes a newer program from the server's update
// folder: "\\host\c\Ombrisa\server\atualizacao" there. Here that share is a
// mounted folder, the setting Caminhos/AtualizacaoServidor of the program's
// INI file; by default "/mnt/" + host + "/c/Ombrisa/server/atualizacao".
QString pastaAtualizacaoServidor(const QString& host);

// The server's file is newer, its version compared as numbers.
bool copiaNecessaria(const QString& origem, const QString& destino);

enum class ResultadoCopia { Copiado, Recusado, Falhou };

// Copies `origem` to `destino` in blocks of 8194 bytes, creating the folder
// when it is missing. An existing destination is replaced only when
// `sobrepor` answers yes. The signature (".sig") travels along, and the copy
// takes the source's date. A broken copy never takes the destination's place.
ResultadoCopia CopyFile(const QString& origem, const QString& destino, const std::function<bool()>& sobrepor,
                        const std::function<void(qint64 copiados, qint64 tamanho)>& progresso = {});

}  // namespace core
