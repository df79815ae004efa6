/*
 * Everything is prepared in a temporary folder inside the backup folder, and the archive comes
 * into its final name by renames. realizarBackup copies each database through db::backup, packs
 * the copies, then swaps the new archive in, holding the former one as .anterior until the swap is
 * done. QTemporaryDir deletes the working folder on return and on throw alike. Errors from the
 * database and packing calls are rethrown as Erro with text for the user.
 */
#include "core/backup.h"

#include "core/caminho_configurado.h"
#include "core/erro.h"
#include "db/banco.h"
#include "db/erro.h"
#include "platform/caminhos.h"
#include "platform/descompactar.h"

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace core {

QString nomeArquivoBackup(const QString& pastaBackup, const QString& programa, const QDateTime& quando) {
    // In Qt's format MM is the month and mm, next to hh, the minute: 5 March 2024 at 14:07 ends in
    // __05-03-2024__14-07.zip. Two calls within one minute get the same name, which realizarBackup
    // handles.
    return QDir(pastaBackup).filePath(QStringLiteral("Backup__") + programa + QStringLiteral("__")
                                      + quando.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral("__")
                                      + quando.toString(QStringLiteral("hh-mm")) + QStringLiteral(".zip"));
}

QString realizarBackup(const OrigemBackup& origem, const QDateTime& quando) {
    if (!QDir().mkpath(origem.pastaBackup))
        throw Erro(QStringLiteral("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(origem.pastaBackup)));
    const QDir programa(origem.pastaPrograma);
    const QDir bd(programa.filePath(QStringLiteral("BD")));
    const QFileInfoList bancos =
        bd.entryInfoList({QStringLiteral("*.fdb"), QStringLiteral("*.FDB")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    if (bancos.isEmpty())
        throw Erro(QStringLiteral("Nenhum banco de dados em %1.").arg(QDir::toNativeSeparators(bd.path())));

    QTemporaryDir trabalho(QDir(origem.pastaBackup).filePath(QStringLiteral(".backup-XXXXXX")));
    if (!trabalho.isValid())
        throw Erro(QStringLiteral("Não foi possível criar a pasta temporária em %1: %2")
                       .arg(QDir::toNativeSeparators(origem.pastaBackup), trabalho.errorString()));
    const QDir copias(trabalho.filePath(QStringLiteral("BD")));
    QDir().mkpath(copias.path());
    // One failing database aborts the whole backup, before any existing archive is touched.
    // completeBaseName drops only the last suffix, so LOJA.2024.fdb becomes LOJA.2024.fbk.
    for (const QFileInfo& banco : bancos) {
        db::Parametros p = origem.acesso;
        p.arquivo = banco.absoluteFilePath();
        try {
            db::backup(p, copias.filePath(banco.completeBaseName() + QStringLiteral(".fbk")));
        } catch (const db::Erro& e) {
            throw Erro(banco.fileName() + QStringLiteral(": ") + e.texto());
        }
    }

    const QString final = nomeArquivoBackup(origem.pastaBackup, origem.programa, quando);
    // Packing writes to this copy, so a failure midway leaves the archive under the final name as
    // it was.
    const QString parcial = trabalho.filePath(QStringLiteral("parcial.zip"));
    // the same minute adds to the archive already there
    if (QFile::exists(final) && !QFile::copy(final, parcial))
        throw Erro(QStringLiteral("Não foi possível ler %1.").arg(QDir::toNativeSeparators(final)));
    QStringList caminhos{copias.path()};
    const QString nfce = programa.filePath(QStringLiteral("NFCE"));
    if (QFileInfo(nfce).isDir())
        caminhos << nfce;
    try {
        platform::compactar(parcial, caminhos);
    } catch (const platform::ErroDescompactar& e) {
        throw Erro(e.texto());
    }
    // QFile::rename does not overwrite, so a leftover .anterior would make the next rename fail.
    QFile::remove(final + QStringLiteral(".anterior"));
    if (QFile::exists(final) && !QFile::rename(final, final + QStringLiteral(".anterior")))
        throw Erro(QStringLiteral("Não foi possível substituir %1.").arg(QDir::toNativeSeparators(final)));
    if (!QFile::rename(parcial, final)) {
        // Gives the former archive its name back; if there was none, this rename fails harmlessly.
        QFile::rename(final + QStringLiteral(".anterior"), final);
        throw Erro(QStringLiteral("Não foi possível gravar %1.").arg(QDir::toNativeSeparators(final)));
    }
    QFile::remove(final + QStringLiteral(".anterior"));
    return final;
}

QString pastaBackupConfigurada() { return caminhoConfigurado(QStringLiteral("Backup"), QStringLiteral("C:\\Ombrisa\\Backup\\")); }

QString programaExtrairXml() {
    return caminhoConfigurado(QStringLiteral("ExtrairXML"), QStringLiteral("C:\\Ombrisa\\Server\\Trelvado.exe"));
}

OrigemBackup origemBackupDoPrograma(const db::Parametros& acesso) {
    OrigemBackup origem;
    origem.pastaPrograma = platform::sDiretorioAplicacao();
    origem.programa = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    origem.pastaBackup = pastaBackupConfigurada();
    origem.acesso = acesso;
    return origem;
}

}  // namespace core
