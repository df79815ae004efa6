/*
 * Covers the product catalogue's text form at two levels: the record reader alone, on strings in
 * memory, and the full export and import against a test database. The database tests share one
 * explicit connection, on which the fixture confirms each change it makes and ends each read with
 * a rollback. They turn a whole query into one string, so the state of the table before and after
 * an import is compared in one step. The input files are written to a temporary folder, one by the
 * export itself and one by hand from a line the export produced.
 */
#include "produtos/catalogo.h"
#include "support/banco_teste.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Catalogo, LeValoresComESemAspas) {
    // The ";" closes a field rather than separating two, so "1;A;2,5;" gives three values and not
    // four, while "1;ultimo" still yields its unclosed last one. A blank line gives no record, and
    // line breaks inside quotes belong to the value.
    const struct {
        const char* texto;
        QList<QStringList> esperado;
    } casos[] = {
        {"1;A;2,5;\n", {{"1", "A", "2,5"}}},
        {"1;;B;\r\n2;C;\n", {{"1", QString(), "B"}, {"2", "C"}}},
        {"1;\"a;b\";\"x\"\"y\";\n", {{"1", "a;b", "x\"y"}}},
        {"1;\"linha\numa\";\"\";\n\n", {{"1", "linha\numa", ""}}},
        {"1;ultimo", {{"1", "ultimo"}}},
    };
    for (const auto& k : casos) {
        const QList<QStringList> lido = produtos::lerRegistrosCatalogo(QString::fromUtf8(k.texto));
        EXPECT_EQ(lido, k.esperado) << k.texto;
        // QString's == takes a null and an empty string as equal, so the comparison above cannot
        // tell ";;" (null) from ";\"\";" (empty). Both sizes bound the loops, so a result of the
        // wrong shape fails above without reading past a list.
        for (int i = 0; i < lido.size() && i < k.esperado.size(); ++i)
            for (int j = 0; j < lido[i].size() && j < k.esperado[i].size(); ++j)
                EXPECT_EQ(lido[i][j].isNull(), k.esperado[i][j].isNull()) << k.texto << " " << i << "," << j;
    }
}

class CatalogoBanco : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the connection goes before the database it is
    // open on.
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    QTemporaryDir pasta;

    void SetUp() override { conexao.abrir(banco.parametros()); }
    void sql(const QString& texto) {
        conexao.executar(texto);
        conexao.confirmar();
    }
    // Gives rows as "a|b;c|d", with nulls written "<null>" to keep them apart from empty strings.
    QString linhas(const QString& consulta) {
        db::Consulta q(conexao, consulta);
        QStringList r;
        while (q.proxima()) {
            QStringList campos;
            for (int i = 0; i < q.colunas(); ++i)
                campos << (q.valor(i).isNull() ? QStringLiteral("<null>") : q.valor(i).toString());
            r << campos.join(QLatin1Char('|'));
        }
        conexao.desfazer();
        return r.join(QLatin1Char(';'));
    }
};

// Exporting and importing back leaves every product as it was, names with
// ";", quotes and line breaks included; an existing product keeps its stock;
// a code shorter than six finds its own product, never one it is a prefix of.
TEST_F(CatalogoBanco, IdaEVoltaMantemOsProdutos) {
    // The first product has an empty CODBARRA and the second none at all, a difference the round
    // trip must keep.
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, PRECOVENDA, ESTOQUE, DATA_CADASTRO, APLICACAO, CODBARRA) "
                       "values ('000001', 'PARAFUSO; 3/8\"', 2.35, 4, '2026-03-01', 'uso' || ascii_char(10) || 'geral', '')"));
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, PRECOVENDA, ESTOQUE, DATA_CADASTRO) "
                       "values ('000010', 'ARRUELA', 0.1, 7, '2026-03-02 10:15:00')"));
    const QString consulta = QStringLiteral(
        "select codigo, produto, precovenda, estoque, data_cadastro, aplicacao, codbarra, precocusto from c000025 order by codigo");
    const QString antes = linhas(consulta);
    const QString arquivo = pasta.filePath(QStringLiteral("cadastro.ombri"));
    produtos::exportarCatalogo(conexao, arquivo);

    // Spoils four columns in both rows: the import must restore name, price and APLICACAO but
    // leave the 99 in stock.
    sql(QStringLiteral("update c000025 set produto = 'X', precovenda = 9, estoque = 99, aplicacao = null"));
    auto r = produtos::importarCatalogo(conexao, arquivo);
    EXPECT_EQ(r.linhas, 2);
    EXPECT_EQ(r.erros, 0);
    // The stocks 4 and 7 occur nowhere else as a whole column, so replacing "|4|" and "|7|"
    // touches the stock alone. The copy is needed because replace() changes its string in place
    // and antes is compared again below.
    EXPECT_EQ(linhas(consulta), QString(antes).replace(QStringLiteral("|4|"), QStringLiteral("|99|"))
                                    .replace(QStringLiteral("|7|"), QStringLiteral("|99|")));

    // into an empty table the products come back whole, stock included
    sql(QStringLiteral("delete from c000025"));
    r = produtos::importarCatalogo(conexao, arquivo);
    EXPECT_EQ(r.erros, 0);
    EXPECT_EQ(linhas(consulta), antes);
}

// Lines of the unquoted form load; a line with too few values or a value the
// column refuses is counted and the others still go in.
TEST_F(CatalogoBanco, LinhasRuinsSaoContadas) {
    // The stock of 3.25 is a marker: it appears as "3,25" in the exported line, which is how the
    // lambda below finds the stock column.
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, ESTOQUE) values ('000010', 'ARRUELA', 3.25)"));
    QString modelo = produtos::textoCatalogo(conexao).section(QLatin1Char('\n'), 0, 0);
    sql(QStringLiteral("delete from c000025"));
    const int colunas = int(modelo.count(QLatin1Char(';')));
    const auto linha = [&](const QString& codigo, const QString& nome, const QString& estoque) {
        // Starts from a real exported line, so each built line has the full number of values; only
        // code, name and stock are replaced.
        QStringList v = modelo.split(QLatin1Char(';'));
        v[0] = codigo;
        v[2] = nome;
        v[modelo.split(QLatin1Char(';')).indexOf(QStringLiteral("3,25"))] = estoque;
        return v.join(QLatin1Char(';'));
    };
    ASSERT_GT(colunas, 10);
    QFile f(pasta.filePath(QStringLiteral("c.ombri")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Four lines: a good one, one with "abc" as stock, one with two values, and a good one last,
    // which shows that the import goes on after the failures.
    f.write((linha(QStringLiteral("1"), QStringLiteral("UM"), QStringLiteral("1,5")) + QLatin1Char('\n')
             + linha(QStringLiteral("2"), QStringLiteral("DOIS"), QStringLiteral("abc")) + QLatin1Char('\n')
             + QStringLiteral("3;TRES;\n") + linha(QStringLiteral("10"), QStringLiteral("DEZ"), QStringLiteral("2"))
             + QLatin1Char('\n'))
                .toUtf8());
    // Closing flushes the buffered text before the import opens the file by name.
    f.close();
    const auto r = produtos::importarCatalogo(conexao, f.fileName());
    EXPECT_EQ(r.linhas, 4);
    EXPECT_EQ(r.erros, 2);
    // The short codes "1" and "10" come back padded to six digits, and "1,5" is read with a
    // decimal comma.
    EXPECT_EQ(linhas(QStringLiteral("select codigo, produto, estoque from c000025 order by codigo")),
              QStringLiteral("000001|UM|1.5;000010|DEZ|2"));
}

}  // namespace
