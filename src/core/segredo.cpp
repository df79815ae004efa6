/*
 * Encrypts text with AES-256-GCM under a key file that belongs to the installation, and decrypts
 * it again. proteger returns the mark followed by the Base64 of nonce, ciphertext and tag, in that
 * order, and desproteger cuts the same layout apart. Both get the key from lerChave, which may
 * create the file only while protecting, because a new key could not open values made with
 * another. Failures leave as ErroSegredo.
 */
#include "core/segredo.h"

#include "core/arquivo_privado.h"
#include "platform/caminhos.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace core {

// Part of the stored format: with a different mark, values already stored would no longer be
// recognised, and desproteger would return them still encrypted.
const QString kMarcaSegredo = QStringLiteral("ENC1:");

namespace {

// The key length of AES-256; it has to agree with the cipher chosen in proteger and desproteger.
constexpr int kTamChave = 32;
// The usual GCM nonce length. It also fixes where desproteger cuts, so values already stored
// depend on it.
constexpr int kTamNonce = 12;
constexpr int kTamTag = 16;

QString& arquivoDefinido() {
    static QString a;
    return a;
}

QByteArray lerChave(bool criar) {
    const QString arquivo = arquivoChaveInstalacao();
    QFile f(arquivo);
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly))
            throw ErroSegredo(QStringLiteral("Não foi possível ler a chave de instalação em ") + arquivo);
        const QByteArray chave = QByteArray::fromBase64(f.readAll().trimmed());
        // fromBase64 skips invalid characters by default, so the length is what shows the damage.
        // The file is not replaced, as that would make every value protected with the old key
        // unreadable.
        if (chave.size() != kTamChave)
            throw ErroSegredo(QStringLiteral("A chave de instalação em %1 está danificada.").arg(arquivo));
        return chave;
    }
    if (!criar)
        throw ErroSegredo(QStringLiteral("A chave de instalação não foi encontrada em ") + arquivo);
    QByteArray chave(kTamChave, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(chave.data()), kTamChave) != 1)
        throw ErroSegredo(QStringLiteral("Falha ao gerar a chave de instalação."));
    // The 32 bytes become 44 Base64 characters, and the newline is trimmed off again when the key
    // is read.
    switch (criarArquivoPrivado(arquivo, chave.toBase64() + '\n')) {
    case CriacaoArquivo::Criado:
        return chave;
    case CriacaoArquivo::JaExistia:  // another process made it first: its key is the one
        // With criar false this goes no deeper: the second call either reads the file or throws.
        return lerChave(false);
    case CriacaoArquivo::Falhou:
        break;
    }
    throw ErroSegredo(QStringLiteral("Não foi possível gravar a chave de instalação em ") + arquivo);
}

// Frees the OpenSSL context on every way out, the thrown errors included.
struct Contexto {
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    ~Contexto() { EVP_CIPHER_CTX_free(c); }
};

}  // namespace

// A path set by definirArquivoChaveInstalacao wins over the default. Changing it between proteger
// and desproteger means a different key file.
QString arquivoChaveInstalacao() {
    if (!arquivoDefinido().isEmpty())
        return arquivoDefinido();
    return platform::sDiretorioAplicacao() + QStringLiteral("/ini/ombrisa.chave");
}

void definirArquivoChaveInstalacao(const QString& arquivo) { arquivoDefinido() = arquivo; }

bool estaProtegido(const QString& valor) { return valor.startsWith(kMarcaSegredo); }

// Does not ask estaProtegido: a value already protected is wrapped a second time, and one
// desproteger then returns the inner marked text.
QString proteger(const QString& claro) {
    const QByteArray chave = lerChave(true);
    const QByteArray texto = claro.toUtf8();
    // Drawn anew for each call, because GCM loses its protection when a nonce repeats under one
    // key. The same text therefore gives a different result each time.
    QByteArray nonce(kTamNonce, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kTamNonce) != 1)
        throw ErroSegredo(QStringLiteral("Falha ao proteger o valor."));
    // GCM adds no padding, so the ciphertext is as long as the UTF-8 text; the extra 16 bytes take
    // the tag.
    QByteArray cifrado(texto.size() + kTamTag, '\0');
    Contexto ctx;
    int len = 0, total = 0;
    auto* saida = reinterpret_cast<unsigned char*>(cifrado.data());
    // The cipher is set first without key or nonce, because the nonce length has to be fixed
    // before the nonce is handed over.
    bool ok = EVP_EncryptInit_ex(ctx.c, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.c, EVP_CTRL_GCM_SET_IVLEN, kTamNonce, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx.c, nullptr, nullptr, reinterpret_cast<const unsigned char*>(chave.constData()),
                                 reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
              EVP_EncryptUpdate(ctx.c, saida, &len, reinterpret_cast<const unsigned char*>(texto.constData()),
                                static_cast<int>(texto.size())) == 1;
    total = len;
    ok = ok && EVP_EncryptFinal_ex(ctx.c, saida + total, &len) == 1;
    total += len;
    // The tag exists only once the final step has run, and it goes directly behind the ciphertext.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.c, EVP_CTRL_GCM_GET_TAG, kTamTag, saida + total) == 1;
    if (!ok)
        throw ErroSegredo(QStringLiteral("Falha ao proteger o valor."));
    cifrado.resize(total + kTamTag);
    // A text of 5 bytes gives 12 + 5 + 16 = 33 bytes, which are 44 Base64 characters behind the
    // mark.
    return kMarcaSegredo + QString::fromLatin1((nonce + cifrado).toBase64());
}

// Text without the mark comes back unchanged, and no key file is needed for it.
QString desproteger(const QString& valor) {
    if (!estaProtegido(valor))
        return valor;
    const QByteArray dados = QByteArray::fromBase64(valor.mid(kMarcaSegredo.size()).toLatin1());
    const QString danificado = QStringLiteral("O valor protegido está danificado ou foi protegido com outra chave.");
    // 28 bytes is what an empty text takes. Anything shorter would give the ciphertext below a
    // negative length.
    if (dados.size() < kTamNonce + kTamTag)
        throw ErroSegredo(danificado);
    const QByteArray chave = lerChave(false);
    const QByteArray nonce = dados.left(kTamNonce);
    const QByteArray cifrado = dados.mid(kTamNonce, dados.size() - kTamNonce - kTamTag);
    QByteArray tag = dados.right(kTamTag);
    // The spare byte keeps the buffer from being empty when the text is; resize cuts it off at the
    // end.
    QByteArray claro(cifrado.size() + 1, '\0');
    Contexto ctx;
    int len = 0, total = 0;
    auto* saida = reinterpret_cast<unsigned char*>(claro.data());
    bool ok = EVP_DecryptInit_ex(ctx.c, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.c, EVP_CTRL_GCM_SET_IVLEN, kTamNonce, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx.c, nullptr, nullptr, reinterpret_cast<const unsigned char*>(chave.constData()),
                                 reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
              EVP_DecryptUpdate(ctx.c, saida, &len, reinterpret_cast<const unsigned char*>(cifrado.constData()),
                                static_cast<int>(cifrado.size())) == 1;
    total = len;
    // The expected tag must be set before the final step, which compares it. Until that succeeds
    // the decrypted bytes are unverified, so nothing is returned earlier.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.c, EVP_CTRL_GCM_SET_TAG, kTamTag, tag.data()) == 1;
    ok = ok && EVP_DecryptFinal_ex(ctx.c, saida + total, &len) == 1;
    // A wrong key and altered bytes fail the same comparison, hence one message for both.
    if (!ok)
        throw ErroSegredo(danificado);
    total += len;
    claro.resize(total);
    return QString::fromUtf8(claro);
}

}  // namespace core
