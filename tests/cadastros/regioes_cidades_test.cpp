/*
 * Checks saving and deleting in four small lookup tables (region, city, CNAE and sector) against a
 * test database. Each test calls the save or delete functions with a row held as a list of column
 * texts, then reads the table back through a connection opened afterwards. Passing core::linhaNova
 * asks for a new row, while passing the row as read asks for an update. The code sequences and the
 * user log are checked as well, because a refused operation must leave both untouched.
 */
#include "cadastros/erro.h"
#include "cadastros/regioes_cidades.h"
#include "core/cadastro.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

using cadastros::TabelaApoio;

namespace {

class Apoio : public ::testing::Test {
protected:
    // Declared first so that it is destroyed last, after the connections that were opened on it.
    teste::BancoTeste banco;
    db::Conexao principal{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    db::Conexao conn{db::Modo::Espera};
    void SetUp() override {
        principal.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        conn.abrir(banco.parametros());
    }
    // Reads through a fresh connection: only committed rows.
    QList<cadastros::LinhaApoio> comprometidas(TabelaApoio t) {
        db::Conexao outra;
        outra.abrir(banco.parametros());
        return cadastros::lerApoio(outra, t);
    }
    QStringList log() {
        db::Consulta q(econexao2, QStringLiteral("select UCMsg, UCNivel from UCLog"));
        QStringList l;
        while (q.proxima())
            l << q.texto(QStringLiteral("UCMSG")) + QLatin1Char('/') + q.texto(QStringLiteral("UCNIVEL"));
        return l;
    }
};

TEST_F(Apoio, CidadesDoIbgeVemNoBancoNovo) {
    const QList<cadastros::LinhaApoio> cidades = comprometidas(TabelaApoio::Cidade);
    // The last save of this test depends on this count: with 5571 cities already numbered, the
    // next code is 005572.
    EXPECT_EQ(cidades.size(), 5571);
    // The text searched for is lower case and the stored name upper case, so a hit also needs the
    // accented letter to match regardless of case.
    const int i = cadastros::localizarInicio(cidades, 1, QStringLiteral("são paulo"));
    ASSERT_GE(i, 0);
    // order by name: "SÃO PAULO" comes before "SÃO PAULO DAS MISSÕES"
    EXPECT_EQ(cidades[i], (QStringList{cidades[i][0], QStringLiteral("SÃO PAULO"), QStringLiteral("SP"), QString(),
                                       QStringLiteral("3550308"), QStringLiteral("50308"), QStringLiteral("35")}));

    // Only three of the seven columns are given. The save writes the code and the upper-case name
    // back into this same row, which is why the checks read nova.
    cadastros::LinhaApoio nova{QString(), QStringLiteral("cidade nova"), QStringLiteral("SP")};
    cadastros::gravarApoio(principal, econexao2, TabelaApoio::Cidade, nova, core::linhaNova);
    EXPECT_EQ(nova[0], QStringLiteral("005572"));
    EXPECT_EQ(nova[1], QStringLiteral("CIDADE NOVA"));
}

TEST_F(Apoio, NomeEmMaiusculasComCodigoDaSequenciaEConfirmado) {
    const struct {
        TabelaApoio tabela;
        const char* digitado;
        const char* gravado;
    } casos[] = {{TabelaApoio::Regiao, "zona norte", "ZONA NORTE"},
                 {TabelaApoio::Cnae, "comércio varejista", "COMÉRCIO VAREJISTA"},
                 {TabelaApoio::Setor, "oficina", "OFICINA"}};
    for (const auto& c : casos) {
        // The tables differ in their columns, so the name is located through the definition and
        // not by a fixed index.
        const auto& d = cadastros::definicaoApoio(c.tabela);
        // This first row uses up code 1, so the row under test must get 000002. The sequence
        // stores the next code to hand out and must then read 3.
        cadastros::LinhaApoio primeira{QString(), QStringLiteral("a")};
        cadastros::gravarApoio(principal, econexao2, c.tabela, primeira, core::linhaNova);
        cadastros::LinhaApoio linha(d.colunas.size());
        linha[d.colunas.indexOf(d.colunaNome)] = QString::fromUtf8(c.digitado);
        cadastros::gravarApoio(principal, econexao2, c.tabela, linha, core::linhaNova);
        EXPECT_EQ(linha[0], QStringLiteral("000002")) << c.digitado;
        db::Consulta seq(econexao2, QStringLiteral("select SEQUENCIA from c000000 where CODIGO = :C"));
        seq.param(QStringLiteral("C"), d.sequencia);
        ASSERT_TRUE(seq.proxima()) << d.sequencia.toStdString();  // "000005", "CNAE", "000052"
        EXPECT_EQ(seq.inteiro(QStringLiteral("SEQUENCIA")), 3);
        const auto lidas = comprometidas(c.tabela);
        ASSERT_EQ(lidas.size(), 2);
        EXPECT_TRUE(lidas.contains(linha)) << c.digitado;
        EXPECT_EQ(linha[d.colunas.indexOf(d.colunaNome)], QString::fromUtf8(c.gravado));

        // Changing a row keeps its code.
        const cadastros::LinhaApoio lida = linha;
        linha[d.colunas.indexOf(d.colunaNome)] = QStringLiteral("outro");
        // Handing over the row as read turns the save into an update. lida was copied before the
        // name changed, so it still matches what is stored.
        cadastros::gravarApoio(principal, econexao2, c.tabela, linha, &lida);
        EXPECT_EQ(linha[0], QStringLiteral("000002"));
        EXPECT_TRUE(comprometidas(c.tabela).contains(linha));
    }
}

TEST_F(Apoio, SetorEmBrancoNaoEGravado) {
    cadastros::LinhaApoio linha{QString(), QStringLiteral("   ")};
    try {
        cadastros::gravarApoio(principal, econexao2, TabelaApoio::Setor, linha, core::linhaNova);
        ADD_FAILURE();
    } catch (const cadastros::ErroCadastro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Setor Não Pode Ficar em Branco, Verifique!"));
        EXPECT_EQ(e.titulo(), QStringLiteral("Atenção!"));
    }
    EXPECT_TRUE(comprometidas(TabelaApoio::Setor).isEmpty());
    // The sequence has no row at all, so the name must be checked before a code is taken; the
    // other order would leave a gap for each refused save.
    db::Consulta q(econexao2, QStringLiteral("select 1 from c000000 where CODIGO = '000052'"));
    EXPECT_FALSE(q.proxima());  // no code spent
}

TEST_F(Apoio, ExclusoesComLiberacaoELog) {
    cadastros::LinhaApoio regiao{QString(), QStringLiteral("SUL")};
    cadastros::LinhaApoio cnae{QString(), QStringLiteral("4711302"), QStringLiteral("SUPERMERCADOS"), QString()};
    cadastros::LinhaApoio setor{QString(), QStringLiteral("OFICINA")};
    cadastros::gravarApoio(principal, econexao2, TabelaApoio::Regiao, regiao, core::linhaNova);
    cadastros::gravarApoio(principal, econexao2, TabelaApoio::Cnae, cnae, core::linhaNova);
    cadastros::gravarApoio(principal, econexao2, TabelaApoio::Setor, setor, core::linhaNova);

    try {
        cadastros::excluirApoio(principal, conn, TabelaApoio::Setor, setor, 7, [](const QString&, int) { return false; });
        ADD_FAILURE();
    } catch (const cadastros::ErroCadastro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Acesso não permitido!"));
        EXPECT_EQ(e.titulo(), QStringLiteral("Erro!"));
    }
    EXPECT_EQ(comprometidas(TabelaApoio::Setor).size(), 1);

    QString pedido;
    // The callback receives the operation and its level, joined here into one text: "Excluir
    // setor" and 4 give "Excluir setor4".
    cadastros::excluirApoio(principal, conn, TabelaApoio::Setor, setor, 7, [&](const QString& f, int n) {
        pedido = f + QString::number(n);
        return true;
    });
    EXPECT_EQ(pedido, QStringLiteral("Excluir setor4"));
    cadastros::excluirApoio(principal, conn, TabelaApoio::Cnae, cnae, 7);
    cadastros::excluirApoio(principal, conn, TabelaApoio::Regiao, regiao, 7);
    // Counted beforehand because deleting a city raises no error yet must leave the table as it
    // was.
    const int cidades = static_cast<int>(comprometidas(TabelaApoio::Cidade).size());
    cadastros::excluirApoio(principal, conn, TabelaApoio::Cidade, comprometidas(TabelaApoio::Cidade).first(), 7);

    for (TabelaApoio t : {TabelaApoio::Regiao, TabelaApoio::Cnae, TabelaApoio::Setor})
        EXPECT_TRUE(comprometidas(t).isEmpty());
    EXPECT_EQ(comprometidas(TabelaApoio::Cidade).size(), cidades);
    // Two lines for five delete calls: the refused sector, the region and the city leave no entry.
    EXPECT_EQ(log(), (QStringList{QStringLiteral("Excluiu Setor - OFICINA/3"), QStringLiteral("Excluiu CNAE - 4711302/3")}));
}

}  // namespace
