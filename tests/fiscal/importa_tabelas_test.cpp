/*
 * Checks the imports that fill the CFOP and NCM tables from semicolon-separated text files. Each
 * test writes small files to a temporary folder, runs an import on the fixture's connection and
 * reads the tables back as text. The CFOP and NCM imports replace the old rows, while the CEST
 * import only completes NCM rows already present, so it has to run after the NCM one.
 */
#include "fiscal/importa_tabelas.h"
#include "support/banco_teste.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ImportaTabelas : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    QTemporaryDir pasta;

    // Leaves one recognisable old row in each table, to tell replaced contents from kept ones. The
    // commit matters: undoing a failed import on this same connection would otherwise take these
    // rows with it.
    void SetUp() override {
        conexao.abrir(banco.parametros());
        conexao.executar(QStringLiteral("delete from c000030"));
        conexao.executar(QStringLiteral("delete from ncm"));
        conexao.executar(QStringLiteral("insert into c000030 (CFOP, NATUREZA) values ('9999', 'ANTIGA')"));
        conexao.executar(QStringLiteral("insert into ncm (NCM, DESCRICAO) values ('00000000', 'ANTIGO')"));
        conexao.confirmar();
    }
    // Takes bytes, not text, so a test can write Latin-1 exactly as given. The file is closed when
    // f goes out of scope, which puts the contents on disk before the import opens it.
    QString arquivo(const QByteArray& conteudo) {
        const QString nome = pasta.filePath(QString::number(++n_) + QStringLiteral(".txt"));
        QFile f(nome);
        f.open(QIODevice::WriteOnly);
        f.write(conteudo);
        return nome;
    }
    QString linhas(const QString& consulta) { return teste::linhasConsulta(conexao, consulta); }

private:
    int n_ = 0;
};

// The CFOP file has no heading line, and its mixed line endings and blank line must not change the
// count of 3. Tipo is 1 for "Entrada" but 2 for "entrada" with a small e.
TEST_F(ImportaTabelas, CfopNcmECestPreenchemAsTabelas) {
    EXPECT_EQ(fiscal::importarCfop(conexao, arquivo("1102;Compra para comercializacao;x;y;Entrada\r\n"
                                                    "5102;Venda de mercadoria;x;y;Saida\n"
                                                    "2102;Compra de fora;x;y;entrada\n\n")),
              3);
    EXPECT_EQ(linhas(QStringLiteral("select cfop, natureza, tipo, caixa, faturamento from c000030 order by cfop")),
              QStringLiteral("1102|Compra para comercializacao|1|0|0;2102|Compra de fora|2|0|0;"
                             "5102|Venda de mercadoria|2|0|0"));

    // The first line is a heading and is not counted. Descriptions lose their quotes and become
    // upper case, accented letters included.
    EXPECT_EQ(fiscal::importarNcm(conexao, arquivo("codigo;a;b;descricao\n"
                                                   "01012100;x;y;\"Reprodutores de raça pura\"\n"
                                                   "01012900;x;y;outros\n")),
              2);
    EXPECT_EQ(linhas(QStringLiteral("select ncm, descricao from ncm order by ncm")),
              QStringLiteral("01012100|REPRODUTORES DE RAÇA PURA;01012900|OUTROS"));

    // published in Latin-1: the accents survive
    EXPECT_EQ(fiscal::importarCest(conexao, arquivo("item;seg;desc;cest;ncm\n1;2;x;0100100;01012100\n"
                                                    "2;2;n\xe3o;0100200;99999999\n")),
              2);
    // Code 99999999 matches no NCM row: it counts towards the 2 lines read, yet no row is added.
    // 01012900 is not in the file and keeps its null cest.
    EXPECT_EQ(linhas(QStringLiteral("select ncm, coalesce(cest, '-') from ncm order by ncm")),
              QStringLiteral("01012100|0100100;01012900|-"));
}

// A failing import keeps the old rows: a line with too few values, a row the
// table refuses (a code too long) or a file that is not there.
TEST_F(ImportaTabelas, FalhaMantemAsLinhasAntigas) {
    // A good line comes before the bad one in each file, so an import that stopped without undoing
    // its work would leave 1102 or 0101 behind.
    EXPECT_ANY_THROW(fiscal::importarCfop(conexao, arquivo("1102;Compra;x;y;Entrada\n5102;Venda\n")));
    EXPECT_ANY_THROW(fiscal::importarCfop(conexao, arquivo("1102;Compra;x;y;Entrada\n5102000;Venda;x;y;Saida\n")));
    EXPECT_ANY_THROW(fiscal::importarNcm(conexao, arquivo("h\n0101;x;y;d\n01012345678901;x;y;longo\n")));
    EXPECT_ANY_THROW(fiscal::importarNcm(conexao, pasta.filePath(QStringLiteral("nada.txt"))));
    // Read on the connection that ran the imports, where a deletion not yet undone would show.
    EXPECT_EQ(linhas(QStringLiteral("select cfop from c000030")), QStringLiteral("9999"));
    EXPECT_EQ(linhas(QStringLiteral("select ncm from ncm")), QStringLiteral("00000000"));
}

}  // namespace
