// Printer streams compared byte for byte with files kept in tests/vendas/dados;
// OMBRISA_GERAR_CUPONS=1 writes them again after a deliberate change.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <gtest/gtest.h>

namespace teste {

inline QByteArray lerBytes(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void conferirImpressao(const QString& nome, const QByteArray& bytes) {
    const QString caminho = QStringLiteral(DADOS_VENDAS_DIR "/") + nome;
    if (qEnvironmentVariableIsSet("OMBRISA_GERAR_CUPONS")) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    EXPECT_EQ(lerBytes(caminho), bytes) << nome.toStdString();
}

// The stream's lines without their CR LF.
inline QList<QByteArray> linhasImpressao(const QByteArray& bytes) {
    QList<QByteArray> l = bytes.split('\n');
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    for (QByteArray& x : l)
        if (x.endsWith('\r'))
            x.chop(1);
    return l;
}

}  // namespace teste
