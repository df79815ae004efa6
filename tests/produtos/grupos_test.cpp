#include "produtos/grupos.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

namespace {

class Grupos : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};

    void SetUp() override {
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
    }
    QStringList linhas(const QString& sql) {
        db::Consulta q(conexao, sql);
        QStringList r;
        while (q.proxima()) {
            QStringList campos;
            for (int i = 0; i < q.colunas(); ++i)
                campos << q.valor(i).toString();
            r << campos.join(QLatin1Char('|'));
        }
        return r;
    }
};

TEST_F(Grupos, SubgrupoNovoEmMaiusculasComCodigoEGrupoAtual) {
    produtos::Subgrupo s;
    s.subgrupo = QStringLiteral("parafusos");
    s.comissao = 2.5;
    ASSERT_TRUE(produtos::gravarSubgrupo(conexao, econexao2, s, QStringLiteral("000003")));
    EXPECT_EQ(linhas(QStringLiteral("select CODIGO, SUBGRUPO, CODGRUPO, COMISSAO from c000018")),
              QStringList{QStringLiteral("000001|PARAFUSOS|000003|2.5")});

    s.subgrupo = QStringLiteral("porcas");
    ASSERT_TRUE(produtos::gravarSubgrupo(conexao, econexao2, s, QStringLiteral("000009")));
    EXPECT_EQ(linhas(QStringLiteral("select CODIGO, SUBGRUPO, CODGRUPO, COMISSAO from c000018")),
              QStringList{QStringLiteral("000001|PORCAS|000003|2.5")});

    produtos::Subgrupo vazio;
    EXPECT_FALSE(produtos::gravarSubgrupo(conexao, econexao2, vazio, QStringLiteral("000003")));
    EXPECT_TRUE(vazio.codigo.isEmpty());  // no code drawn either
    EXPECT_EQ(linhas(QStringLiteral("select CODIGO from c000018")).size(), 1);
}

TEST_F(Grupos, NumeracaoNovaNoSubgrupoAtual) {
    produtos::NumeracaoSubgrupo n;
    n.numeracao = QStringLiteral("38");
    n.ordem = 1;
    produtos::gravarNumeracao(conexao, econexao2, n, QStringLiteral("000004"));
    produtos::NumeracaoSubgrupo m;
    m.numeracao = QStringLiteral("40");
    m.ordem = 2;
    produtos::gravarNumeracao(conexao, econexao2, m, QStringLiteral("000004"));
    n.numeracao = QStringLiteral("37");
    produtos::gravarNumeracao(conexao, econexao2, n, QStringLiteral("000099"));
    EXPECT_EQ(linhas(QStringLiteral("select CODIGO, NUMERACAO, ORDEM, CODSUBGRUPO from c000020 order by CODIGO")),
              (QStringList{QStringLiteral("000001|37|1|000004"), QStringLiteral("000002|40|2|000004")}));
}

}  // namespace
