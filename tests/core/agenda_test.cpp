/*
 * Checks that core::agenda stores a contact through the connection it is given, whatever another
 * connection has open. The fixture opens two connections on one test database: principal plays a
 * caller's transaction and econexao2 commits on its own. Each test passes econexao2 to
 * core::agenda, then looks at the contact table c000034, at its counter row in c000000, or at
 * both.
 */
#include "core/agenda.h"
#include "core/erro.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

namespace {

class Agenda : public ::testing::Test {
protected:
    // Declared ahead of the connections, so it is destroyed after them: members are torn down in
    // reverse order.
    teste::BancoTeste banco;
    db::Conexao principal{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    void SetUp() override {
        principal.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
    }
    int contatos() {
        db::Consulta q(econexao2, QStringLiteral("select count(*) as N from c000034"));
        q.proxima();
        return static_cast<int>(q.inteiro(QStringLiteral("N")));
    }
    // Gives 0 when the counter row does not exist.
    qint64 sequencia() {
        db::Consulta q(econexao2, QStringLiteral("select SEQUENCIA from c000000 where CODIGO = '000034'"));
        return q.proxima() ? q.inteiro(QStringLiteral("SEQUENCIA")) : 0;
    }
};

TEST_F(Agenda, ClienteNovoFicaGravadoMesmoComAPostagemDesfeita) {
    // Stays uncommitted in c000000, the table that also holds the counter for c000034, though in
    // another row. Both calls below must finish while it is open.
    db::Consulta postagem(principal, QStringLiteral("update c000000 set TABELA = 'POSTANDO' where CODIGO = '000004'"));
    postagem.executar();
    core::agenda(econexao2, QStringLiteral("1"), QStringLiteral("CLIENTE"), QStringLiteral("MARIA DA SILVA"),
                 QStringLiteral("(11)3333-4444"), QStringLiteral("(11)5555-6666"), QString(),
                 QStringLiteral("(11)98888-7777"), QStringLiteral("maria@exemplo.com.br"), QString(), QString(),
                 QStringLiteral("1"));
    core::agenda(econexao2, QStringLiteral("1"), QStringLiteral("CLIENTE"), QStringLiteral("MARIA DA SILVA"), {}, {},
                 {}, {}, {}, {}, {}, QStringLiteral("1"));
    principal.desfazer();

    db::Conexao outra;
    outra.abrir(banco.parametros());
    db::Consulta q(outra, QStringLiteral("select CODIGO, TIPO, CODTIPO, NOME, TELEFONE1, TELEFONE2, TELEFONE3, CELULAR, "
                                         "EMAIL, FAX, HOMEPAGE, TIPOI from c000034 order by CODIGO"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.texto(QStringLiteral("CODIGO")), QStringLiteral("000001"));
    EXPECT_EQ(q.texto(QStringLiteral("TIPO")), QStringLiteral("CLIENTE"));
    EXPECT_TRUE(q.ehNulo(QStringLiteral("CODTIPO")));
    EXPECT_EQ(q.texto(QStringLiteral("NOME")), QStringLiteral("MARIA DA SILVA"));
    EXPECT_EQ(q.texto(QStringLiteral("TELEFONE1")), QStringLiteral("(11)3333-4444"));
    EXPECT_EQ(q.texto(QStringLiteral("TELEFONE2")), QStringLiteral("(11)5555-6666"));
    EXPECT_EQ(q.texto(QStringLiteral("CELULAR")), QStringLiteral("(11)98888-7777"));
    EXPECT_EQ(q.texto(QStringLiteral("EMAIL")), QStringLiteral("maria@exemplo.com.br"));
    // Null and empty QStrings compare equal, so ehNulo is what proves that a blank argument is
    // stored as an empty string, unlike CODTIPO, which is null.
    for (const char* vazio : {"TELEFONE3", "FAX", "HOMEPAGE"}) {
        EXPECT_FALSE(q.ehNulo(QLatin1String(vazio))) << vazio;
        EXPECT_EQ(q.texto(QLatin1String(vazio)), QString()) << vazio;
    }
    EXPECT_EQ(q.inteiro(QStringLiteral("TIPOI")), 1);
    // The same name again is another contact with its own code.
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.texto(QStringLiteral("CODIGO")), QStringLiteral("000002"));
    EXPECT_FALSE(q.proxima());
}

TEST_F(Agenda, OutraSituacaoNaoGravaNemSorteiaCodigo) {
    core::agenda(econexao2, QStringLiteral("2"), QStringLiteral("FORNECEDOR"), QStringLiteral("X"), {}, {}, {}, {}, {},
                 {}, {}, QStringLiteral("3"));
    EXPECT_EQ(contatos(), 0);
    EXPECT_EQ(sequencia(), 0);
}

TEST_F(Agenda, TipoNaoNumericoFalhaAntesDeGravarComOCodigoGasto) {
    EXPECT_THROW(core::agenda(econexao2, QStringLiteral("1"), QStringLiteral("CLIENTE"), QStringLiteral("X"), {}, {},
                              {}, {}, {}, {}, {}, QStringLiteral("x")),
                 core::ErroConversao);
    EXPECT_EQ(contatos(), 0);
    // The code is drawn before "x" is converted, so the exception leaves no contact but the
    // counter has moved. It reads 2 after one draw: the first code is 000001 and the row keeps the
    // next.
    EXPECT_EQ(sequencia(), 2);
}

}  // namespace
