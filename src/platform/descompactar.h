// Unpacking update archives with the 7-Zip program ("7zz" of Debian's 7zip,
// a setting). The program always gets an argument list, never a shell line.
// An archive is listed first and unpacked only when every entry stays inside
// the target folder.
#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace platform {

class ErroDescompactar : public std::runtime_error {
public:
    explicit ErroDescompactar(const QString& texto) : std::runtime_error(texto.toStdString()), texto_(texto) {}
    QString texto() const { return texto_; }

private:
    QString texto_;
};

QString programa7z();
void definirPrograma7z(const QString& programa);

// The entry names of an archive as 7-Zip lists them.
QStringList entradasArquivo(const QString& arquivo);

// False for an absolute name, a drive letter or a ".." component (either
// separator): such an entry would be written outside the target folder.
bool entradaSegura(const QString& nome);

// Lists the archive, refuses it when an entry is unsafe, then extracts with
// paths into `pasta`, overwriting what is there. Raises ErroDescompactar with
// the reason; 7-Zip's own exit code is checked.
void descompactar(const QString& arquivo, const QString& pasta);

// Adds the files and folders (each under its own name) to the zip archive,
// creating it when missing. Raises ErroDescompactar on any 7-Zip failure,
// warnings (an unreadable file) included.
void compactar(const QString& arquivo, const QStringList& caminhos);

}  // namespace platform
