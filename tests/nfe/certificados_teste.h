// Throwaway A1 certificates for the signing tests, made with the openssl program when the tests start.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <stdexcept>

namespace teste {

inline const QString kSenhaCertificado = QStringLiteral("Senha-Secreta-7391");

// Builds its files in the constructor, all from one RSA key, and throws if a step fails. They sit
// in a temporary folder removed with the object, so paths from pfx() and pasta() are valid only
// while it lives.
class Certificados {
public:
    Certificados() {
        if (!dir_.isValid())
            throw std::runtime_error("temporary folder");
        openssl({"genrsa", "-out", caminho("chave.pem"), "2048"});
        // The holder's CNPJ in subjectAltName only; in the common name only; a CPF; nothing at all.
        fazer("cnpj", "/CN=EMPRESA TESTE LTDA", "otherName:2.16.76.1.3.3;UTF8:11222333000181");
        fazer("cn", "/CN=EMPRESA TESTE LTDA:11222333000181", {});
        fazer("cpf", "/CN=FULANO DE TAL", "otherName:2.16.76.1.3.1;UTF8:0101198012345678909000000000000000000000");
        fazer("nenhum", "/CN=SEM DOCUMENTO", {});
        // Packs the cnpj certificate a second time in the older PKCS#12 format; an openssl that
        // lacks the -legacy option makes the constructor throw.
        exportar("cnpj", "legado.pfx", {"-legacy"});
        // With -nokeys the file holds the certificate without its private key.
        openssl({"pkcs12", "-export", "-nokeys", "-in", caminho("cnpj.pem"), "-out", caminho("semchave.pfx"),
                 "-passout", "pass:" + kSenhaCertificado});
    }
    QString pfx(const QString& nome) const { return caminho(nome + ".pfx"); }
    QString pasta() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString caminho(const QString& nome) const { return dir_.filePath(nome); }
    void openssl(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("openssl"), args);
        // A program that cannot be started also ends up here, since waitForFinished() then returns
        // false. The limit is 30 seconds.
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            throw std::runtime_error(("openssl " + args.join(' ') + ": " + p.readAllStandardError()).toStdString());
    }
    void fazer(const QString& nome, const QString& sujeito, const QString& san) {
        QStringList args = {"req", "-new", "-x509", "-key", caminho("chave.pem"), "-out", caminho(nome + ".pem"),
                            "-days", "365", "-subj", sujeito, "-set_serial", QString::number(1000 + nome.size())};
        if (!san.isEmpty())
            args << "-addext" << "subjectAltName=" + san;
        openssl(args);
        exportar(nome, nome + ".pfx", {});
    }
    void exportar(const QString& nome, const QString& saida, const QStringList& extra) {
        openssl(QStringList{"pkcs12", "-export", "-inkey", caminho("chave.pem"), "-in", caminho(nome + ".pem"),
                            "-out", caminho(saida), "-passout", "pass:" + kSenhaCertificado} +
                extra);
    }
};

}  // namespace teste
