// Paradox tables read through pxlib: the field list and every record, read
// whole into memory, each value by its field's type.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <stdexcept>

namespace platform {

class ErroParadox : public std::runtime_error {
public:
    explicit ErroParadox(const QString& texto) : std::runtime_error(texto.toStdString()), texto_(texto) {}
    QString texto() const { return texto_; }

private:
    QString texto_;
};

class TabelaParadox {
public:
    // Reads the whole file; a missing or malformed file is ErroParadox.
    explicit TabelaParadox(const QString& arquivo);

    const QStringList& campos() const { return campos_; }
    int registros() const { return int(linhas_.size()); }
    // Alpha as its bytes (QByteArray; the caller knows the code page),
    // numbers as int or double, dates as QDate, logicals as bool; an empty
    // value, and a kind of field not read here (memos, pictures), is null.
    const QList<QVariant>& linha(int registro) const { return linhas_.at(registro); }

private:
    QStringList campos_;
    QList<QList<QVariant>> linhas_;
};

// Whether the file's header is that of a Paradox table.
bool ehParadox(const QByteArray& cabecalho);

}  // namespace platform
