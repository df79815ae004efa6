/*
 * Loads a Paradox table into memory through pxlib and recognises such a table by its first bytes.
 * The constructor opens the file, takes the field names and walks the records, cutting each raw
 * record into pieces by adding up the field lengths and turning each piece into a QVariant.
 * Messages of the library arrive through a callback that writes to a local string, which the
 * exceptions then quote. A guard object closes and deletes the pxlib document on every way out,
 * exceptions included.
 */
#include "platform/paradox.h"

#include <QFile>
// the library's header declares no C linkage of its own
extern "C" {
#include <paradox.h>
}

namespace platform {

namespace {

// Keeps the first message, so that errors which follow from it do not hide the cause.
void anotarErro(pxdoc_t*, int, const char* texto, void* dados) {
    auto* erro = static_cast<QString*>(dados);
    if (erro->isEmpty())
        *erro = QString::fromLocal8Bit(texto);
}

// The two steps are separate because a document that was created but not opened must be deleted
// without being closed.
struct Documento {
    pxdoc_t* d = nullptr;
    bool aberto = false;
    ~Documento() {
        if (aberto)
            PX_close(d);
        if (d)
            PX_delete(d);
    }
};

QVariant valorCampo(pxdoc_t* d, const pxfield_t& f, char* dados) {
    switch (f.px_ftype) {
    case pxfAlpha: {
        char* texto = nullptr;
        if (PX_get_data_alpha(d, dados, f.px_flen, &texto) <= 0 || !texto)
            return {};
        QByteArray b(texto);
        // The text was allocated by the document's own allocator, so it goes back through the same
        // one once copied.
        d->free(d, texto);
        return b;
    }
    case pxfShort: {
        short v = 0;
        return PX_get_data_short(d, dados, f.px_flen, &v) > 0 ? QVariant(int(v)) : QVariant();
    }
    case pxfLong:
    case pxfAutoInc: {
        long v = 0;
        return PX_get_data_long(d, dados, f.px_flen, &v) > 0 ? QVariant(qlonglong(v)) : QVariant();
    }
    case pxfNumber:
    case pxfCurrency: {
        double v = 0;
        return PX_get_data_double(d, dados, f.px_flen, &v) > 0 ? QVariant(v) : QVariant();
    }
    case pxfDate: {
        long dias = 0;
        // days counted from 1 January of the year 1, which is day 1
        return PX_get_data_long(d, dados, f.px_flen, &dias) > 0 ? QVariant(QDate::fromJulianDay(dias + 1721425))
                                                                : QVariant();
    }
    case pxfLogical: {
        char v = 0;
        return PX_get_data_byte(d, dados, f.px_flen, &v) > 0 ? QVariant(v != 0) : QVariant();
    }
    default:
        return {};
    }
}

}  // namespace

bool ehParadox(const QByteArray& cabecalho) {
    if (cabecalho.size() < 0x58)
        return false;
    // Without the unsigned cast, a byte from 0x80 up could turn negative and spoil the sums of
    // shifted bytes below.
    const auto byte = [&](int i) { return static_cast<unsigned char>(cabecalho[i]); };
    const int registro = byte(0) | byte(1) << 8;
    // Low byte first: 0x00 then 0x08 gives 0x0800, 2048, a header of one block.
    const int tamanhoCabecalho = byte(2) | byte(3) << 8;
    const int tipo = byte(4);
    const int blocoKb = byte(5);
    // a data table (indexed or not) whose header fills whole blocks of 2 KB
    return registro > 0 && tamanhoCabecalho > 0 && tamanhoCabecalho % 0x800 == 0 && (tipo == 0 || tipo == 2)
           && blocoKb >= 1 && blocoKb <= 32;
}

TabelaParadox::TabelaParadox(const QString& arquivo) {
    if (!QFile::exists(arquivo))
        throw ErroParadox(QStringLiteral("Arquivo não encontrado: %1").arg(arquivo));
    // Declared before doc so that it is destroyed after it: closing the document may still call
    // anotarErro.
    QString erro;
    Documento doc;
    doc.d = PX_new3(anotarErro, nullptr, nullptr, nullptr, &erro);
    if (!doc.d)
        throw ErroParadox(QStringLiteral("Não foi possível ler %1.").arg(arquivo));
    if (PX_open_file(doc.d, QFile::encodeName(arquivo).constData()) < 0)
        throw ErroParadox(QStringLiteral("Não foi possível ler %1: %2").arg(arquivo, erro));
    doc.aberto = true;
    pxdoc_t* d = doc.d;
    const int nCampos = PX_get_num_fields(d);
    pxfield_t* campos = PX_get_fields(d);
    if (nCampos <= 0 || !campos)
        throw ErroParadox(QStringLiteral("Não foi possível ler %1: %2").arg(arquivo, erro));
    for (int i = 0; i < nCampos; ++i)
        campos_ << QString::fromLatin1(campos[i].px_fname);
    QByteArray registro(d->px_head->px_recordsize, '\0');
    const int n = PX_get_num_records(d);
    for (int r = 0; r < n; ++r) {
        if (!PX_get_record(d, r, registro.data()))
            throw ErroParadox(QStringLiteral("Não foi possível ler o registro %1 de %2: %3").arg(r + 1).arg(arquivo, erro));
        QList<QVariant> linha;
        int deslocamento = 0;
        for (int i = 0; i < nCampos; ++i) {
            linha << valorCampo(d, campos[i], registro.data() + deslocamento);
            // Fields lie one after the other: with lengths 10 and 4 they start at 0 and 10, and a
            // third starts at 14.
            deslocamento += campos[i].px_flen;
        }
        linhas_ << linha;
    }
}

}  // namespace platform
