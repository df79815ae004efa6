// dBASE tables: a 32-byte header (record count at 4, header length at 8,
// record length at 10, all little-endian), 32-byte field descriptors up to
// the 0x0D mark, then records of a deletion flag (" " or "*") and the fields.
#include "platform/dbf.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>

namespace platform {

namespace {

constexpr int kCabecalho = 32;
constexpr int kDescritor = 32;

}  // namespace

// Validates the layout once, so the accessors can index the buffer without checking field bounds
// again. Only the record number is checked on each access.
TabelaDbf::TabelaDbf(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroDbf(QStringLiteral("Não foi possível abrir ") + arquivo + QStringLiteral(": ") + f.errorString());
    dados_ = f.readAll();
    const auto invalido = [&] { return ErroDbf(QStringLiteral("Arquivo dBASE inválido: ") + arquivo); };
    // Guarantees a full fixed header plus one byte, which makes the reads at offsets 4, 8 and 10
    // valid.
    if (dados_.size() < kCabecalho + 1)
        throw invalido();
    const auto* d = reinterpret_cast<const uchar*>(dados_.constData());
    const quint32 n = qFromLittleEndian<quint32>(d + 4);
    inicio_ = qFromLittleEndian<quint16>(d + 8);
    tamanhoRegistro_ = qFromLittleEndian<quint16>(d + 10);
    // The upper bound keeps the descriptor loop inside the buffer, and the record length of at
    // least 1 prevents a division by zero further down.
    if (inicio_ < kCabecalho + 1 || inicio_ > dados_.size() || tamanhoRegistro_ < 1)
        throw invalido();
    // Starts at 1 because byte 0 of each record is the deletion flag; the first field therefore
    // has offset 1.
    int usado = 1;
    // Ends at the mark, or when no whole descriptor fits before the first record.
    for (int p = kCabecalho; p + kDescritor <= inicio_ && d[p] != 0x0D; p += kDescritor) {
        CampoDbf c;
        // The name takes up to 11 bytes and ends at the first NUL, if there is one.
        const QByteArray nome(reinterpret_cast<const char*>(d + p), 11);
        c.nome = QString::fromLatin1(nome.left(nome.indexOf('\0') < 0 ? 11 : nome.indexOf('\0'))).trimmed();
        c.tipo = static_cast<char>(d[p + 11]);
        c.tamanho = d[p + 16];
        c.decimais = d[p + 17];
        // character fields past 255 bytes keep the high byte in the decimals
        if (c.tipo == 'C' && c.decimais > 0 && c.tamanho + c.decimais * 256 <= tamanhoRegistro_) {
            c.tamanho += c.decimais * 256;
            c.decimais = 0;
        }
        c.deslocamento = usado;
        usado += c.tamanho;
        campos_ << c;
    }
    // Fields may not run past the record, but a record longer than its fields is accepted.
    if (campos_.isEmpty() || usado > tamanhoRegistro_)
        throw invalido();
    // a file cut short (or a count the writer never updated) yields the whole records it holds
    const qint64 cabem = (dados_.size() - inicio_) / tamanhoRegistro_;
    // With 1000 bytes, data starting at 97 and records of 100, (1000 - 97) / 100 = 9 records fit,
    // even if the header claims 50.
    registros_ = static_cast<int>(std::min<qint64>(n, cabem));
}

// Record access goes through this check. The pointer refers to dados_ and is valid only while the
// table lives.
const char* TabelaDbf::registro(int i) const {
    if (i < 0 || i >= registros_)
        throw ErroDbf(QStringLiteral("Registro inexistente: ") + QString::number(i));
    return dados_.constData() + inicio_ + static_cast<qint64>(i) * tamanhoRegistro_;
}

bool TabelaDbf::excluido(int i) const { return registro(i)[0] == '*'; }

// When two fields share a name, the first one is found.
int TabelaDbf::indiceCampo(const QString& nome) const {
    for (int i = 0; i < campos_.size(); ++i)
        if (campos_[i].nome.compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const CampoDbf& TabelaDbf::campo(const QString& nome) const {
    const int i = indiceCampo(nome);
    if (i < 0)
        throw ErroDbf(QStringLiteral("Campo inexistente na tabela: ") + nome);
    return campos_[i];
}

// Copies the field out of the record, then drops blanks and NULs from the right only; blanks on
// the left are kept.
QByteArray TabelaDbf::bytes(int i, const QString& nome) const {
    const CampoDbf& c = campo(nome);
    QByteArray b(registro(i) + c.deslocamento, c.tamanho);
    int fim = b.size();
    while (fim > 0 && (b[fim - 1] == ' ' || b[fim - 1] == '\0'))
        --fim;
    b.truncate(fim);
    return b;
}

QVariant TabelaDbf::valor(int i, const QString& nome) const {
    const CampoDbf& c = campo(nome);
    // Numbers are padded on the left, so both ends are trimmed before conversion: "   12.50" is
    // read as 12.5.
    const QByteArray b = bytes(i, nome).trimmed();
    switch (c.tipo) {
    case 'N':
    case 'F': {
        bool ok = false;
        const double v = b.toDouble(&ok);
        return ok ? QVariant(v) : QVariant();
    }
    case 'D': {
        const QDate dt = QDate::fromString(QString::fromLatin1(b), QStringLiteral("yyyyMMdd"));
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case 'L':
        if (b.isEmpty() || b == "?")
            return {};
        // T, t, Y and y are true; any other character that reaches this point is false.
        return QVariant(QByteArrayLiteral("TtYy").contains(b[0]));
    default:
        // Uses bytes() again instead of the trimmed copy, so leading blanks in text survive.
        return QString::fromLatin1(bytes(i, nome));
    }
}

}  // namespace platform

namespace platform {

namespace {

// Returns exactly c.tamanho bytes, since a shorter or longer result would shift the fields that
// follow. A null value skips the switch and comes out as blanks.
QByteArray campoGravado(const CampoDbf& c, const QVariant& v) {
    QByteArray b;
    if (!v.isNull()) {
        switch (c.tipo) {
        case 'N':
        case 'F': {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (!ok)
                throw ErroDbf(QStringLiteral("Valor não numérico no campo ") + c.nome);
            b = QByteArray::number(d, 'f', c.decimais);
            // The width is checked after rounding to the field's decimals: 1234.5 with 2 decimals
            // becomes "1234.50", 7 characters, and is refused by a field of 6. Cutting it would
            // store a different number.
            if (b.size() > c.tamanho)
                throw ErroDbf(QStringLiteral("O valor %1 não cabe no campo %2").arg(QString::fromLatin1(b), c.nome));
            // numbers are right-aligned in their field
            b = QByteArray(c.tamanho - b.size(), ' ') + b;
            break;
        }
        case 'D':
            // An invalid date formats to empty text and so is stored as blanks.
            b = v.toDate().toString(QStringLiteral("yyyyMMdd")).toLatin1();
            break;
        case 'L':
            b = v.toBool() ? "T" : "F";
            break;
        default:
            b = v.toByteArray().left(c.tamanho);
        }
    }
    return b.leftJustified(c.tamanho, ' ', true);
}

}  // namespace

// Checks the structure, builds the whole table in memory and opens the file last, so a bad field
// or value throws before the disk is touched.
void gravarDbf(const QString& arquivo, const QList<CampoDbf>& campos, const QList<QVariantList>& registros,
               const QDate& data) {
    int tamanhoRegistro = 1;
    for (const CampoDbf& c : campos) {
        const QByteArray nome = c.nome.toLatin1();
        const bool tamanhoValido = c.tamanho >= 1 && c.tamanho <= (c.tipo == 'D' ? 8 : c.tipo == 'L' ? 1 : 254);
        // The name is limited to 10 bytes so that its 11-byte slot still ends in a NUL.
        if (nome.isEmpty() || nome.size() > 10 || !tamanhoValido || QByteArrayLiteral("CNDL").indexOf(c.tipo) < 0)
            throw ErroDbf(QStringLiteral("Campo inválido para dBASE III: ") + c.nome);
        tamanhoRegistro += c.tamanho;
    }
    // Header, descriptors and the end mark: two fields give 32 + 64 + 1 = 97, which is also where
    // the first record starts.
    const int tamanhoCabecalho = kCabecalho + kDescritor * static_cast<int>(campos.size()) + 1;
    // Both lengths are stored in 16 bits, hence the 0xFFFF limit.
    if (campos.isEmpty() || tamanhoRegistro > 0xFFFF || tamanhoCabecalho > 0xFFFF)
        throw ErroDbf(QStringLiteral("Estrutura inválida para dBASE III: ") + arquivo);

    QByteArray saida(kCabecalho, '\0');
    saida[0] = 0x03;
    // The year is stored as one byte counted from 1900, so 2024 is written as 124.
    saida[1] = static_cast<char>(data.year() - 1900);
    saida[2] = static_cast<char>(data.month());
    saida[3] = static_cast<char>(data.day());
    auto* d = reinterpret_cast<uchar*>(saida.data());
    qToLittleEndian<quint32>(static_cast<quint32>(registros.size()), d + 4);
    qToLittleEndian<quint16>(static_cast<quint16>(tamanhoCabecalho), d + 8);
    qToLittleEndian<quint16>(static_cast<quint16>(tamanhoRegistro), d + 10);
    for (const CampoDbf& c : campos) {
        // Zero filling ends the name with a NUL and leaves the bytes not set below at zero.
        QByteArray descritor(kDescritor, '\0');
        const QByteArray nome = c.nome.toLatin1();
        std::copy(nome.begin(), nome.end(), descritor.begin());
        descritor[11] = c.tipo;
        descritor[16] = static_cast<char>(c.tamanho);
        descritor[17] = static_cast<char>(c.tipo == 'N' ? c.decimais : 0);
        saida += descritor;
    }
    saida += '\x0D';
    saida.reserve(saida.size() + static_cast<qsizetype>(registros.size()) * tamanhoRegistro + 1);
    for (const QVariantList& r : registros) {
        // The loop below indexes the record by field position, so both lists must have the same
        // length.
        if (r.size() != campos.size())
            throw ErroDbf(QStringLiteral("Registro com número de campos diferente da estrutura: ") + arquivo);
        // A blank flag marks the record as not deleted.
        saida += ' ';
        for (int i = 0; i < campos.size(); ++i)
            saida += campoGravado(campos[i], r[i]);
    }
    // The dBASE end-of-file mark. It is not part of the record count in the header.
    saida += '\x1A';

    QSaveFile f(arquivo);
    // Until commit() succeeds the data sits in a temporary file, which is discarded when an
    // earlier step fails.
    if (!f.open(QIODevice::WriteOnly) || f.write(saida) != saida.size() || !f.commit())
        throw ErroDbf(QStringLiteral("Não foi possível gravar ") + arquivo + QStringLiteral(": ") + f.errorString());
}

}  // namespace platform
