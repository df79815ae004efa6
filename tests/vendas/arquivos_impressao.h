// Printer streams compared byte for byte with files kept beside the tests
// (tests/vendas/dados, tests/os/dados); OMBRISA_GERAR_CUPONS=1 writes them
// again after a deliberate change.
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

inline void conferirImpressaoEm(const QString& pasta, const QString& nome, const QByteArray& bytes) {
    const QString caminho = pasta + QLatin1Char('/') + nome;
    if (qEnvironmentVariableIsSet("OMBRISA_GERAR_CUPONS")) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    EXPECT_EQ(lerBytes(caminho), bytes) << nome.toStdString();
}

#ifdef DADOS_VENDAS_DIR
inline void conferirImpressao(const QString& nome, const QByteArray& bytes) {
    conferirImpressaoEm(QStringLiteral(DADOS_VENDAS_DIR), nome, bytes);
}
#endif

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
