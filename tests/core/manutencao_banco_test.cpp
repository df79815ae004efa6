/*
 * Runs the database maintenance functions of core against a scratch Firebird database and checks
 * what they leave in the tables. GoogleTest builds a new fixture for each test, so each one opens
 * its own connection before its body runs. A test seeds rows through sql(), calls the core
 * function on that same connection and reads the outcome back as text through valor().
 */
#include "core/erro.h"
#include "core/manutencao_banco.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

namespace {

class ManutencaoBanco : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    // Declared after banco, so it is destroyed first and the connection object is gone before the
    // scratch database it was opened on.
    db::Conexao conexao{db::Modo::Explicito};

    void SetUp() override { conexao.abrir(banco.parametros()); }
    // Commits straight away because the connection is in explicit mode: a rollback later in the
    // test cannot take the seeded rows with it.
    void sql(const QString& texto) {
        conexao.executar(texto);
        conexao.confirmar();
    }
    // Several rows come back as one string joined by semicolons, such as "1;9", so a query needs
    // an order by when more than one row is expected.
    QString valor(const QString& consulta) { return teste::linhasConsulta(conexao, consulta); }
};

// Registrations and movements go; the stores, the general desk, the chart of
// accounts, the settings and users stay, and only the counters of data
// cleared restart.
TEST_F(ManutencaoBanco, LimparBancoMantemLojasCaixaGeralEPlano) {
    sql(QStringLiteral("update or insert into c000004 (CODIGO, FILIAL) values ('000001', 'LOJA') matching (CODIGO)"));
    sql(QStringLiteral("update or insert into c000045 (CODIGO, DESCRICAO) values ('000099', 'GERAL') matching (CODIGO)"));
    // The second desk is the one that must go; 000099 is the one that must survive.
    sql(QStringLiteral("update or insert into c000045 (CODIGO, DESCRICAO) values ('000001', 'CAIXA 1') matching (CODIGO)"));
    sql(QStringLiteral("update or insert into c000035 (CODIGO, CONTA) values ('000001', 'VENDAS') matching (CODIGO)"));
    sql(QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000001', 'MARIA')"));
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, ESTOQUE) values ('000001', 'P', 3)"));
    sql(QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO, QTDE, MOVIMENTO_ESTOQUE, MOVIMENTO) "
                       "values ('000001', '000001', 2, 2, 1)"));
    // The two counters start at 50 and 9 so that a restart shows: the first must fall to 1, the
    // second must keep its 9.
    sql(QStringLiteral("update or insert into c000000 (CODIGO, SEQUENCIA) values ('000007', 50) matching (CODIGO)"));
    sql(QStringLiteral("update or insert into c000000 (CODIGO, SEQUENCIA) values ('000035', 9) matching (CODIGO)"));
    // The counts are taken before the clearing, so the checks hold whatever rows the scratch
    // database already brings.
    const QString usuarios = valor(QStringLiteral("select count(*) from c000001"));
    const QString lojas = valor(QStringLiteral("select count(*) from c000004"));
    const QString plano = valor(QStringLiteral("select count(*) from c000035"));

    core::limparBanco(conexao);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from c000004")), lojas);
    // There is no where clause on purpose: a second surviving desk would lengthen the string and
    // fail the comparison.
    EXPECT_EQ(valor(QStringLiteral("select codigo from c000045")), QStringLiteral("000099"));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from c000035")), plano);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from c000001")), usuarios);
    for (const char* t : {"c000007", "c000025", "c000032", "c000100"})
        EXPECT_EQ(valor(QStringLiteral("select count(*) from %1").arg(QLatin1String(t))), QStringLiteral("0")) << t;
    EXPECT_EQ(valor(QStringLiteral("select sequencia from c000000 where codigo in ('000007', '000035') order by codigo")),
              QStringLiteral("1;9"));
}

TEST_F(ManutencaoBanco, FerramentasDeCampoSoAceitamNomesExistentes) {
    sql(QStringLiteral("insert into c000007 (CODIGO, NOME, CIDADE) values ('000001', 'MARIA', 'LIMA')"));
    // Blanks around the table name and lower case in the field name are accepted.
    EXPECT_EQ(core::codificarCampo(conexao, QStringLiteral(" c000007 "), QStringLiteral("nome")),
              QStringList{QStringLiteral("MARIA")});
    // NOME is passed twice and CIDADE last; the merged text lands in NOME with the city first, so
    // MARIA and LIMA give "LIMA MARIA".
    EXPECT_EQ(core::unificarCampos(conexao, QStringLiteral("c000007"), QStringLiteral("NOME"), QStringLiteral("NOME"),
                                   QStringLiteral("CIDADE")),
              1);
    conexao.confirmar();
    EXPECT_EQ(valor(QStringLiteral("select nome from c000007")), QStringLiteral("LIMA MARIA"));

    // SQL cannot bind table or column names as parameters, so they must match existing names. The
    // cases are a second statement after the table, an assignment list as the field, an unknown
    // table, an empty field, and a system table that exists but is still refused.
    const struct {
        const char *tabela, *campo;
    } recusados[] = {{"c000007; delete from c000004", "NOME"}, {"c000007", "NOME = 'x', CIDADE"},
                     {"nada", "NOME"},                          {"c000007", ""},
                     {"rdb$relations", "rdb$relation_name"}};
    for (const auto& r : recusados) {
        EXPECT_THROW(core::codificarCampo(conexao, QLatin1String(r.tabela), QLatin1String(r.campo)), core::Erro)
            << r.tabela << " " << r.campo;
        EXPECT_THROW(core::unificarCampos(conexao, QLatin1String(r.tabela), QLatin1String(r.campo),
                                          QStringLiteral("NOME"), QStringLiteral("NOME")),
                     core::Erro);
    }
}

TEST_F(ManutencaoBanco, ProdutosEmBranco) {
    // Three products numbered from 9 get codes 000009 to 000011, padded to six digits. Each
    // expected item is the code followed by supplier 000999 and group 000001.
    core::criarProdutosEmBranco(conexao, 3, 9);
    EXPECT_EQ(valor(QStringLiteral("select codigo || codfornecedor || codgrupo from c000025 order by codigo")),
              QStringLiteral("000009000999000001;000010000999000001;000011000999000001"));
}

}  // namespace
