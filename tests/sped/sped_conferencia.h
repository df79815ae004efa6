// A reader of Sintegra files of the tests' own, written from the public
// layout apart from the formatter: every line read by its field positions.
#pragma once

#include <QDate>
#include <QString>
#include <QMap>
#include <QStringList>

namespace teste {

// Empty when the line has 126 characters of a known type and every field
// fits its kind (N digits only, dates valid and, where the field is the
// period's, within [inicio, fim] when given); else what is wrong.
QString conferirLinhaSintegra(const QString& linha, const QDate& inicio, const QDate& fim = {});

// Every line as above, 10 first, 11 second, 90 last, and the 90 lines
// recomputed from the file: CNPJ and IE of the 10, one count per type from
// 50 on, "99" with every line, position 126 the number of 90 lines.
QString conferirArquivoSintegra(const QStringList& linhas, const QDate& inicio, const QDate& fim);

// The lines of a file that ends every line with CR LF; an error text in the
// list's only item when the bytes break that.
QStringList lerArquivoSintegra(const QString& caminho);

}  // namespace teste

namespace teste {

// The accounting export's files, read back by the positions of the
// receiving program's import layout, written here apart from the writers.
enum class ArquivoContabil { Terceiros, NotaEntrada, NotaSaida, Faturas, ReducaoZ };

struct RegistroContabil {
    QString erro;                    // empty when the record has its length and every fixed part
    QMap<QString, QString> campos;   // the named fields, as written
    QString operator[](const QString& nome) const { return campos.value(nome, QStringLiteral("<no field>")); }
};

// Checks the record's length and every blank, zero amount and constant of
// the layout; gives the other fields by name.
RegistroContabil lerRegistroContabil(ArquivoContabil arquivo, const QString& linha);

}  // namespace teste
