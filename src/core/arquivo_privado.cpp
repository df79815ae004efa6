#include "core/arquivo_privado.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

bool gravarArquivoPrivado(const QString& arquivo, const QByteArray& conteudo) {
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    QSaveFile f(arquivo);
    const mode_t antes = umask(077);
    const bool aberto = f.open(QIODevice::WriteOnly);
    umask(antes);
    if (!aberto)
        return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(conteudo);
    return f.commit();
}

CriacaoArquivo criarArquivoPrivado(const QString& arquivo, const QByteArray& conteudo) {
    const QString pasta = QFileInfo(arquivo).absolutePath();
    QDir().mkpath(pasta);
    // written whole under another name (mode 0600), then linked to its own:
    // the link fails if the name exists, and a reader never sees it half written
    QTemporaryFile temporario(pasta + QStringLiteral("/.criando-XXXXXX"));
    if (!temporario.open() || temporario.write(conteudo) != conteudo.size() || !temporario.flush())
        return CriacaoArquivo::Falhou;
    if (::fsync(temporario.handle()) != 0)
        return CriacaoArquivo::Falhou;
    if (::link(QFile::encodeName(temporario.fileName()).constData(), QFile::encodeName(arquivo).constData()) == 0)
        return CriacaoArquivo::Criado;
    return errno == EEXIST ? CriacaoArquivo::JaExistia : CriacaoArquivo::Falhou;
}

}  // namespace core
