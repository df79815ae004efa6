#include "fiscal/tabelas_fiscais.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

namespace {

int contar(db::Conexao& c, const QString& sql) {
    db::Consulta q(c, sql);
    q.proxima();
    return static_cast<int>(q.inteiro(QStringLiteral("N")));
}

// A tax table write is seen by another workstation at once, while the
// posting the main connection holds stays its own.
TEST(TabelasFiscais, GravamSozinhasSemConfirmarOResto) {
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito}, outra{db::Modo::Explicito};
    conexao.abrir(banco.parametros());
    outra.abrir(banco.parametros());
    db::Consulta(conexao, QStringLiteral("insert into c000025 (CODIGO, PRODUTO) values ('000001', 'PENDENTE')")).executar();

    fiscal::gravarCst(conexao, {QStringLiteral("060"), QStringLiteral("Cobrado anteriormente por st")});
    fiscal::gravarModeloFiscal(conexao, {QStringLiteral("55"), QStringLiteral("NOTA FISCAL ELETRÔNICA"),
                                         QStringLiteral("NFE"), QStringLiteral("55"), QStringLiteral("50")});
    fiscal::gravarImpressoraFiscal(conexao, {QStringLiteral("001"), QStringLiteral("BE0123456789")});
    outra.confirmar();  // a fresh view of what is committed
    {
        db::Consulta q(outra, QStringLiteral("select SITUACAO from c000083 where CODIGO = '060'"));
        ASSERT_TRUE(q.proxima());
        EXPECT_EQ(q.texto(QStringLiteral("SITUACAO")), QStringLiteral("COBRADO ANTERIORMENTE POR ST"));
    }
    EXPECT_EQ(contar(outra, QStringLiteral("select count(*) as N from c000082 where SINTEGRA = '55'")), 1);
    EXPECT_EQ(contar(outra, QStringLiteral("select count(*) as N from c000081")), 1);
    EXPECT_EQ(contar(outra, QStringLiteral("select count(*) as N from c000025")), 0);

    fiscal::gravarCst(conexao, {QStringLiteral("060"), QStringLiteral("outra")});
    fiscal::excluirModeloFiscal(conexao, QStringLiteral("55"));
    fiscal::excluirImpressoraFiscal(conexao, {QStringLiteral("001"), QStringLiteral("BE0123456789")});
    conexao.desfazer();  // the screen's work rolled back; the tax tables stay as written
    outra.confirmar();
    EXPECT_EQ(contar(outra, QStringLiteral("select count(*) as N from c000083 where SITUACAO = 'OUTRA'")), 1);
    EXPECT_EQ(contar(outra, QStringLiteral("select count(*) as N from c000082")), 0);
    EXPECT_EQ(contar(outra, QStringLiteral("select count(*) as N from c000081")), 0);
    EXPECT_EQ(contar(outra, QStringLiteral("select count(*) as N from c000025")), 0);
    fiscal::excluirCst(conexao, QStringLiteral("060"));
    outra.confirmar();
    EXPECT_EQ(contar(outra, QStringLiteral("select count(*) as N from c000083")), 0);
}

}  // namespace
