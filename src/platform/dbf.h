// A reader of dBASE tables (versions III to 5 and FoxPro's plain tables):
// the header, the field descriptors and the fixed-width records, read whole
// into memory, and a writer of dBASE III tables. Character fields travel as
// their bytes both ways; the caller converts them with the file's code page.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <stdexcept>

namespace platform {

class ErroDbf : public std::runtime_error {
public:
    explicit ErroDbf(const QString& texto) : std::runtime_error(texto.toStdString()), texto_(texto) {}
    QString texto() const { return texto_; }

private:
    QString texto_;
};

struct CampoDbf {
    QString nome;      // as stored, upper case in practice
    char tipo = 'C';   // C, N, F, D, L, M ...
    int tamanho = 0;
    int decimais = 0;
    int deslocamento = 0;  // from the start of the record, past the deletion flag
};

class TabelaDbf {
public:
    // Reads the whole file; a missing, short or malformed file is ErroDbf.
    explicit TabelaDbf(const QString& arquivo);

    const QList<CampoDbf>& campos() const { return campos_; }
    int registros() const { return registros_; }
    // The record carries the deletion mark "*".
    bool excluido(int registro) const;
    // The field's position, its name compared without regard to case; -1 when absent.
    int indiceCampo(const QString& nome) const;

    // The field's bytes with the padding blanks on the right removed; empty
    // for a blank field. An unknown field is ErroDbf.
    QByteArray bytes(int registro, const QString& campo) const;
    // By type: N and F as double (null when blank or not a number), D as QDate
    // (null when blank), L as bool (null when "?" or blank), anything else as
    // the Latin-1 text of bytes().
    QVariant valor(int registro, const QString& campo) const;

private:
    const char* registro(int i) const;
    const CampoDbf& campo(const QString& nome) const;

    QByteArray dados_;
    QList<CampoDbf> campos_;
    int registros_ = 0;
    int inicio_ = 0;
    int tamanhoRegistro_ = 0;
};

// Writes a dBASE III table whole (version byte 0x03, no memo): every value of
// a record in the order of `campos`, C fields as bytes (cut to the width), N as
// numbers with the field's decimals, D as QDate, L as bool; a null
// value leaves the field blank. The file is built beside the target and
// replaces it only when complete. A number wider than its field, or a field
// list the format cannot hold, is ErroDbf and leaves the old file as it was.
void gravarDbf(const QString& arquivo, const QList<CampoDbf>& campos, const QList<QVariantList>& registros,
               const QDate& data = QDate::currentDate());

}  // namespace platform
