// An Ed25519 key pair for the update tests: the public key as the PEM file
// the program checks against, and detached signatures as the server ships them.
#pragma once

#include <QByteArray>
#include <QString>

namespace teste {

class ChaveAssinatura {
public:
    // Writes the public key to `arquivoPem`.
    explicit ChaveAssinatura(const QString& arquivoPem);
    ~ChaveAssinatura();
    ChaveAssinatura(const ChaveAssinatura&) = delete;
    ChaveAssinatura& operator=(const ChaveAssinatura&) = delete;

    QByteArray assinar(const QByteArray& dados) const;
    // Writes `dados` to `arquivo` and its signature to `arquivo` + ".sig".
    void gravarAssinado(const QString& arquivo, const QByteArray& dados) const;

private:
    void* chave_ = nullptr;
};

void gravarArquivo(const QString& arquivo, const QByteArray& dados);
QByteArray lerArquivo(const QString& arquivo);

}  // namespace teste
