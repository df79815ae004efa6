// The INI text of a note: an ordered key store with its exact line form, and the value formats of the INI
// form, fixed here rather than taken from the C or Qt locale, so a file reads the same on every machine.
#pragma once

#include "nfe/valores.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <vector>

namespace nfe {

// Sections and keys keep the order in which they were first written and are found without regard to case.
class TextoIni {
public:
    // Appends the key to the section (the section at the end when new); a key written again keeps its place.
    void Gravar(const QString& secao, const QString& chave, const QString& valor);
    bool TemSecao(const QString& secao) const;
    bool TemChave(const QString& secao, const QString& chave) const;
    // The value, or `padrao` when the key or its section is missing.
    QString Ler(const QString& secao, const QString& chave, const QString& padrao = {}) const;
    // The first key of the list present in the section, else `padrao` ("A > B > d").
    QString Ler(const QString& secao, std::initializer_list<const char*> chaves, const QString& padrao = {}) const;

    // Section headers and key lines, each ended by CR LF, no blank line. A line break in a value is written
    // "\x0D" / "\x0A", and a backslash as "\x5C" where it would read as an escape, so no value can start a line.
    QString Texto() const;
    // Trimmed lines; empty and ";" lines skipped; lines before the first section ignored; escapes "\xHH" of
    // values decoded after the split, so they never break a line.
    static TextoIni Ler(const QString& texto);

private:
    struct Secao {
        QString nome;
        std::vector<std::pair<QString, QString>> chaves;
        QHash<QString, int> indice;
    };
    std::vector<Secao> secoes_;
    QHash<QString, int> indice_;
    const Secao* secao(const QString& nome) const;
};

// A section name with its three-digit numbers: NomeSecaoIni("LADI", 1, 2, 3) = "LADI001002003".
QString NomeSecaoIni(const char* nome, int n1, int n2 = -1, int n3 = -1);

// Values as the INI form writes them: decimals in the general format to 15 significant digits with "," and
// no thousands separator; dates "dd/MM/yyyy" (the zero date "30/12/1899"); date-times with " hh:mm:ss"
// unless the time is midnight.
QString DecimalIni(double valor);
QString DecimalIni(Moeda valor);
QString DataIni(const DataHora& d);
QString DataHoraIni(const DataHora& d);

// Values as the import reads them. "." and "," both are the decimal separator, so "1.234,56" gives the default.
std::optional<double> LerDecimalIni(const QString& texto);
Moeda LerMoedaIni(const QString& texto, Moeda padrao = {});
double LerDoubleIni(const QString& texto, double padrao = 0);
// Decimal digits with an optional sign, or "0x" and hexadecimal digits; anything else gives the default.
int LerInteiroIni(const QString& texto, int padrao = 0);
// The same, but a text that is no integer raises nfe::Erro.
int ConverterInteiroIni(const QString& texto);
// "0" and the empty text are the zero date; "-" reads as "/"; day/month/year (or year/month/day) with an
// optional time; anything else raises nfe::Erro.
DataHora LerDataIni(const QString& texto);

// The text of an INI file: UTF-8 when the bytes are valid UTF-8, else Windows-1252.
QString DecodificarArquivoIni(const QByteArray& bytes);
// Characters with no Windows-1252 byte become "?", as the note's texts are single-byte.
QString ParaPaginaIni(const QString& texto);

}  // namespace nfe
