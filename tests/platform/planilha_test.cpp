/*
 * Writes datasets to an .xlsx file with gravarPlanilha and reads them back through lerPlanilha as
 * lines of sheet name and cells. The tests cover the contents, a destination that cannot be
 * written and the replacement of an older file.
 */
#include "platform/planilha.h"

#include "support/leitor_planilha.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using teste::lerPlanilha;

// The second row has a null client and an integer total, so empty cells and both number types are
// covered.
platform::Dataset vendas() {
    platform::Dataset d;
    d.nome = QStringLiteral("fsvenda");
    d.campos = {QStringLiteral("CODIGO"), QStringLiteral("DATA"), QStringLiteral("CLIENTE"), QStringLiteral("TOTAL")};
    d.linhas.push_back({QStringLiteral("000001"), QDate(2026, 3, 10), QStringLiteral("JOÃO ÇA"), 184.75});
    d.linhas.push_back({QStringLiteral("000002"), QDate(2026, 3, 11), QVariant(), qlonglong(20)});
    return d;
}

TEST(Planilha, GuardaAsLinhasEColunasDeCadaConjuntoNaSuaFolha) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("vendas.xlsx"));
    platform::Dataset vazio;
    vazio.nome = QStringLiteral("fsvenda_produto2");
    vazio.campos = {QStringLiteral("CODPRODUTO")};
    platform::gravarPlanilha(arquivo, {vendas(), vazio});
    // Numbers come back with an n in front, which tells them from text such as 000001; the null
    // client leaves nothing between its semicolons, and a dataset without rows still gets its
    // headings.
    EXPECT_EQ(lerPlanilha(arquivo),
              QStringLiteral("fsvenda|CODIGO;DATA;CLIENTE;TOTAL\n"
                             "fsvenda|000001;10/03/2026;JOÃO ÇA;n184.75\n"
                             "fsvenda|000002;11/03/2026;;n20\n"
                             "fsvenda_produto2|CODPRODUTO\n"));
    // nothing but the file asked for is left in the folder
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("vendas.xlsx")});
}

TEST(Planilha, ArquivoQueNaoPodeSerGravadoDizOMotivoENaoDeixaPedaco) {
    QTemporaryDir pasta;
    // a folder where the file should be, and a folder that does not exist
    const QString ocupado = pasta.filePath(QStringLiteral("ocupado.xlsx"));
    ASSERT_TRUE(QDir().mkdir(ocupado));
    for (const QString& destino : {ocupado, pasta.filePath(QStringLiteral("nao/existe.xlsx"))}) {
        try {
            platform::gravarPlanilha(destino, {vendas()});
            ADD_FAILURE() << destino.toStdString();
        } catch (const platform::ErroRelatorio& e) {
            EXPECT_TRUE(e.texto().startsWith(QStringLiteral("Não foi possível gravar a planilha "))) << e.what();
        }
    }
    // The filter lists files and not folders, so ocupado itself does not count and any partial
    // file would show.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

TEST(Planilha, SubstituiUmArquivoAnteriorDoMesmoNome) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("v.xlsx"));
    {
        // The inner block closes the file, and so flushes it, before it is replaced.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antigo");
    }
    platform::gravarPlanilha(arquivo, {vendas()});
    EXPECT_TRUE(lerPlanilha(arquivo).startsWith(QStringLiteral("fsvenda|CODIGO;DATA;CLIENTE;TOTAL\n")));
}

}  // namespace
