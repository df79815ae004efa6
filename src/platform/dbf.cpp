// dBASE tables: a 32-byte header (record count at 4, header length at 8,
// record length at 10, all little-endian), 32-byte field descriptors up to
// the 0x0D mark, then records of a deletion flag (" " or "*") and the fields.
#include "platform/dbf.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>

namespace platform {

namespace {

constexpr int kCabecalho = 32;
constexpr int kDescritor = 32;

}  // namespace

TabelaDbf::TabelaDbf(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroDbf(QStringLiteral("Não foi possível abrir ") + arquivo + QStringLiteral(": ") + f.errorString());
    dados_ = f.readAll();
    const auto invalido = [&] { return ErroDbf(QStringLiteral("Arquivo dBASE inválido: ") + arquivo); };
    if (dados_.size() < kCabecalho + 1)
        throw invalido();
    const auto* d = reinterpret_cast<const uchar*>(dados_.constData());
    const quint32 n = qFromLittleEndian<quint32>(d + 4);
    inicio_ = qFromLittleEndian<quint16>(d + 8);
    tamanhoRegistro_ = qFromLittleEndian<quint16>(d + 10);
    if (inicio_ < kCabecalho + 1 || inicio_ > dados_.size() || tamanhoRegistro_ < 1)
        throw invalido();
    int usado = 1;
    for (int p = kCabecalho; p + kDescritor <= inicio_ && d[p] != 0x0D; p += kDescritor) {
        CampoDbf c;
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
    if (campos_.isEmpty() || usado > tamanhoRegistro_)
        throw invalido();
    // a file cut short (or a count the writer never updated) yields the whole records it holds
    const qint64 cabem = (dados_.size() - inicio_) / tamanhoRegistro_;
    registros_ = static_cast<int>(std::min<qint64>(n, cabem));
}

const char* TabelaDbf::registro(int i) const {
    if (i < 0 || i >= registros_)
        throw ErroDbf(QStringLiteral("Registro inexistente: ") + QString::number(i));
    return dados_.constData() + inicio_ + static_cast<qint64>(i) * tamanhoRegistro_;
}

bool TabelaDbf::excluido(int i) const { return registro(i)[0] == '*'; }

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
        return QVariant(QByteArrayLiteral("TtYy").contains(b[0]));
    default:
        return QString::fromLatin1(bytes(i, nome));
    }
}

}  // namespace platform
