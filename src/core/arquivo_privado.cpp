#include "core/arquivo_privado.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <sys/stat.h>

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

}  // namespace core
