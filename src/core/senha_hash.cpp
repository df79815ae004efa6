/*
 * Builds and checks password hashes held in one text of four fields joined by "$". gerarHashSenha
 * draws a salt, derives the hash and joins the fields; separar takes such a text apart for both
 * verificarHashSenha and ehHashSenha, so the two agree on what a hash is. A check derives again
 * with the stored salt and iteration count, so hashes made with an older count stay valid.
 */
#include "core/senha_hash.h"

#include "core/erro.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace core {

namespace {

const QString kPrefixo = QStringLiteral("pbkdf2-sha256");
constexpr int kTamSal = 16;
constexpr int kTamHash = 32;

QByteArray derivar(const QString& senha, const QByteArray& sal, int iteracoes) {
    const QByteArray s = senha.toUtf8();
    QByteArray saida(kTamHash, '\0');
    if (PKCS5_PBKDF2_HMAC(s.constData(), static_cast<int>(s.size()),
                          reinterpret_cast<const unsigned char*>(sal.constData()), static_cast<int>(sal.size()),
                          iteracoes, EVP_sha256(), kTamHash, reinterpret_cast<unsigned char*>(saida.data())) != 1)
        throw Erro(QStringLiteral("Falha ao calcular o resumo da senha."));
    return saida;
}

struct Partes {
    int iteracoes = 0;
    QByteArray sal, hash;
};

// p is filled completely only when the result is true; after false it may hold the iteration count
// alone.
bool separar(const QString& valor, Partes& p) {
    const QStringList c = valor.split(QLatin1Char('$'));
    if (c.size() != 4 || c[0] != kPrefixo)
        return false;
    bool ok = false;
    p.iteracoes = c[1].toInt(&ok);
    if (!ok || p.iteracoes < 1 || p.iteracoes > kMaximoIteracoesSenha)
        return false;
    const auto sal = QByteArray::fromBase64Encoding(c[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(c[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The exact length is required because verificarHashSenha compares kTamHash bytes without
    // looking at the size again.
    if (!sal || !hash || (*sal).isEmpty() || (*hash).size() != kTamHash)
        return false;
    p.sal = *sal;
    p.hash = *hash;
    return true;
}

}  // namespace

QString gerarHashSenha(const QString& senha, int iteracoes) {
    QByteArray sal(kTamSal, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(sal.data()), kTamSal) != 1)
        throw Erro(QStringLiteral("Falha ao gerar o sal da senha."));
    // With the default count the text has 13 + 6 + 24 + 44 characters and three "$", 90 in all.
    return QStringList{kPrefixo, QString::number(iteracoes), QString::fromLatin1(sal.toBase64()),
                       QString::fromLatin1(derivar(senha, sal, iteracoes).toBase64())}
        .join(QLatin1Char('$'));
}

bool verificarHashSenha(const QString& senha, const QString& hash) {
    Partes p;
    if (!separar(hash, p))
        return false;
    const QByteArray calculado = derivar(senha, p.sal, p.iteracoes);
    // CRYPTO_memcmp takes the same time wherever the first difference lies.
    return CRYPTO_memcmp(calculado.constData(), p.hash.constData(), kTamHash) == 0;
}

bool ehHashSenha(const QString& valor) {
    Partes p;
    return separar(valor, p);
}

}  // namespace core
