#include "fiscal/tabelas_fiscais.h"
#include "core/erro.h"
#include "support/banco_teste.h"
#include "support/registro_alterado.h"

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

    const fiscal::Cst lido{QStringLiteral("060"), QStringLiteral("COBRADO ANTERIORMENTE POR ST")};
    fiscal::gravarCst(conexao, {QStringLiteral("060"), QStringLiteral("outra")}, &lido);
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

// Desk B read a CST or a model, desk A then changed or deleted it: B's save
// is refused and A's work stays; a new row never overwrites a code another
// desk stored meanwhile.
TEST(TabelasFiscais, LinhaAlteradaOuExcluidaEmOutraMesaRecusaAGravacao) {
    teste::BancoTeste banco;
    db::Conexao deA{db::Modo::Explicito}, deB{db::Modo::Explicito};
    deA.abrir(banco.parametros());
    deB.abrir(banco.parametros());
    const auto valor = [&](const QString& sql) { return teste::valorEmOutraMesa(banco.parametros(), sql); };
    const fiscal::Cst cst{QStringLiteral("060"), QStringLiteral("COBRADO ANTERIORMENTE")};
    const fiscal::ModeloFiscal modelo{QStringLiteral("000001"), QStringLiteral("NOTA FISCAL"), QStringLiteral("NF"),
                                      QStringLiteral("01"), QStringLiteral("50")};

    const teste::RegistroDeDuasMesas casos[] = {
        {"cst",
         [&] {
             db::Consulta q(deB, QStringLiteral("select SITUACAO from c000083 where CODIGO = '060'"));
             q.proxima();
             const fiscal::Cst lido{cst.codigo, q.texto(QStringLiteral("SITUACAO"))};
             deB.confirmar();
             return std::function<void()>([&deB, lido] {
                 fiscal::Cst c = lido;
                 c.situacao += QStringLiteral(" POR ST");
                 fiscal::gravarCst(deB, c, &lido);
             });
         },
         [&] {
             const fiscal::Cst lido = cst;
             fiscal::gravarCst(deA, {cst.codigo, QStringLiteral("MUDADA EM A")}, &lido);
         },
         [&] { fiscal::excluirCst(deA, cst.codigo); },
         [&] { return valor(QStringLiteral("select SITUACAO from c000083 where CODIGO = '060'")); },
         [] {}, QStringLiteral("MUDADA EM A POR ST")},
        {"modelo",
         [&] {
             db::Consulta q(deB, QStringLiteral("select MODELO, SIGLA, SINTEGRA, TIPO_REGISTRO from c000082 "
                                                "where CODIGO = '000001'"));
             q.proxima();
             const fiscal::ModeloFiscal lido{modelo.codigo, q.texto(QStringLiteral("MODELO")),
                                             q.texto(QStringLiteral("SIGLA")), q.texto(QStringLiteral("SINTEGRA")),
                                             q.texto(QStringLiteral("TIPO_REGISTRO"))};
             deB.confirmar();
             return std::function<void()>([&deB, lido] {
                 fiscal::ModeloFiscal m = lido;
                 m.modelo = QStringLiteral("NOTA FISCAL MODELO 1");
                 fiscal::gravarModeloFiscal(deB, m, &lido);
             });
         },
         [&] {
             fiscal::ModeloFiscal m = modelo;
             m.sigla = QStringLiteral("NF1");
             fiscal::gravarModeloFiscal(deA, m, &modelo);
         },
         [&] { fiscal::excluirModeloFiscal(deA, modelo.codigo); },
         [&] { return valor(QStringLiteral("select SIGLA from c000082 where CODIGO = '000001'")); }},
    };
    for (const teste::RegistroDeDuasMesas& caso : casos) {
        // each case starts from the row as first stored
        fiscal::excluirCst(deA, cst.codigo);
        fiscal::excluirModeloFiscal(deA, modelo.codigo);
        fiscal::gravarCst(deA, cst);
        fiscal::gravarModeloFiscal(deA, modelo);
        teste::conferirRegistroDeDuasMesas(caso);
    }

    // B thought 060 new; A stored it first
    fiscal::excluirCst(deA, cst.codigo);
    fiscal::gravarCst(deA, cst);
    try {
        fiscal::gravarCst(deB, {cst.codigo, QStringLiteral("DE B")});
        ADD_FAILURE() << "a new CST overwrote the one another desk stored";
    } catch (const core::Erro& e) {
        EXPECT_EQ(e.texto(), fiscal::kCodigoJaCadastrado.arg(QStringLiteral("060")));
    }
    EXPECT_EQ(valor(QStringLiteral("select SITUACAO from c000083 where CODIGO = '060'")), cst.situacao);
}

}  // namespace
