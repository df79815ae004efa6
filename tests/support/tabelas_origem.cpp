/*
 * Builds a dBASE III file byte by byte and a Paradox file through pxlib, both from a field
 * description and a list of rows. Each writer adds up the record size from the fields, sets down
 * the field layout and then lays out every row in that same field order. The checks are gtest
 * assertions, so a failed one ends the writer but not the calling test, which goes on without a
 * complete table.
 */
#include "support/tabelas_origem.h"

#include <QFile>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>
// the library's header declares no C linkage of its own
extern "C" {
#include <paradox.h>
}

namespace teste {

void escreverDbf(const QString& arquivo, const QList<CampoTeste>& campos, const QList<QList<QByteArray>>& linhas,
                 const QList<bool>& excluidas) {
    // The 1 is the deletion mark in front of each record: fields of 6 and 10 give 17 bytes. The
    // header for those two fields is 32 + 64 + 1 = 97 bytes long.
    int tamanho = 1;
    for (const auto& c : campos)
        tamanho += c.tamanho;
    QByteArray h(32, '\0');
    h[0] = 0x03;
    h[1] = 126;  // last change 2026-01-01
    h[2] = 1;
    h[3] = 1;
    qToLittleEndian<quint32>(static_cast<quint32>(linhas.size()), h.data() + 4);
    qToLittleEndian<quint16>(static_cast<quint16>(32 + 32 * campos.size() + 1), h.data() + 8);
    qToLittleEndian<quint16>(static_cast<quint16>(tamanho), h.data() + 10);
    for (const auto& c : campos) {
        QByteArray d(32, '\0');
        // Replacing as many bytes as the name has keeps the descriptor at 32. A name of at most 10
        // characters leaves a zero before the type at offset 11.
        d.replace(0, static_cast<int>(qstrlen(c.nome)), c.nome);
        d[11] = c.tipo;
        d[16] = static_cast<char>(c.tamanho);
        d[17] = static_cast<char>(c.decimais);
        h += d;
    }
    h += '\x0D';
    for (int i = 0; i < linhas.size(); ++i) {
        // value() gives false past the end, so the default empty list marks every row as live.
        h += excluidas.value(i) ? '*' : ' ';
        for (int j = 0; j < campos.size(); ++j) {
            // A missing cell turns into blanks and a long one is cut, so the record keeps the size
            // declared in the header.
            QByteArray v = linhas[i].value(j).left(campos[j].tamanho);
            if (campos[j].tipo == 'N')
                v = v.rightJustified(campos[j].tamanho, ' ');
            else
                v = v.leftJustified(campos[j].tamanho, ' ');
            h += v;
        }
    }
    h += '\x1A';
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(h);
}

void escreverParadox(const QString& arquivo, const QList<CampoTeste>& campos, const QList<QList<QVariant>>& linhas) {
    pxdoc_t* d = PX_new();
    ASSERT_NE(d, nullptr);
    // the library takes the field list and its names, and frees them
    auto* f = static_cast<pxfield_t*>(d->malloc(d, sizeof(pxfield_t) * campos.size(), "campos"));
    int tamanho = 0;
    for (int i = 0; i < campos.size(); ++i) {
        f[i].px_fname = PX_strdup(d, campos[i].nome);
        f[i].px_fdc = 0;
        // Alpha alone takes its length from the caller; the other types have a fixed size,
        // whatever tamanho says.
        switch (campos[i].tipo) {
        case 'A': f[i].px_ftype = pxfAlpha; f[i].px_flen = campos[i].tamanho; break;
        case 'N': f[i].px_ftype = pxfNumber; f[i].px_flen = 8; break;
        case 'I': f[i].px_ftype = pxfLong; f[i].px_flen = 4; break;
        case 'D': f[i].px_ftype = pxfDate; f[i].px_flen = 4; break;
        default: FAIL() << "tipo " << campos[i].tipo;
        }
        tamanho += f[i].px_flen;
    }
    ASSERT_EQ(PX_create_file(d, f, int(campos.size()), QFile::encodeName(arquivo).constData(), pxfFileTypNonIndexDB), 0);
    QByteArray registro(tamanho, '\0');
    for (const QList<QVariant>& linha : linhas) {
        // Without the refill a null field would repeat the previous row's bytes.
        registro.fill('\0');
        int p = 0;
        for (int i = 0; i < campos.size(); ++i) {
            const QVariant v = linha.value(i);
            char* dados = registro.data() + p;
            // Moves on before the null check, so the fields after an empty one keep their offsets.
            p += f[i].px_flen;
            if (v.isNull())
                continue;
            switch (campos[i].tipo) {
            case 'A': {
                QByteArray b = v.toByteArray();
                PX_put_data_alpha(d, dados, campos[i].tamanho, b.data());
                break;
            }
            case 'N': PX_put_data_double(d, dados, 8, v.toDouble()); break;
            case 'I': PX_put_data_long(d, dados, 4, v.toInt()); break;
            // Paradox counts 1 January of year 1 as day 1, which is Julian day 1721426; 2000-01-01
            // is 2451545 and is stored as 730120.
            case 'D': PX_put_data_long(d, dados, 4, int(v.toDate().toJulianDay() - 1721425)); break;
            }
        }
        PX_put_record(d, registro.data());
    }
    PX_close(d);
    PX_delete(d);
}

}  // namespace teste
