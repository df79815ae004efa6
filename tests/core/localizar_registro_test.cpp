/*
 * Checks a lookup that places a row index on a matching value in a loaded table and warns when
 * there is none, with the dialogs recorded instead of shown.
 */
#include "core/localizar_registro.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <gtest/gtest.h>

namespace {

TEST(Locregistro, PosicionaSemDiferencaDeCaixaOuAvisa) {
    teste::BancoTeste banco;
    db::Conexao c(db::Modo::AutoCommit);
    c.abrir(banco.parametros());
    c.executar(QStringLiteral("insert into c000000 (CODIGO, TABELA, SEQUENCIA) values ('000007', 'Clientes', 1)"));
    db::Consulta q(c, QStringLiteral("select CODIGO, TABELA from c000000 order by CODIGO"));
    db::ModeloTabela tabela;
    tabela.carregar(q);
    teste::RoteiroInstalado roteiro;

    int linha = -1;
    // Both the value and the column name differ in case from what is stored, and neither
    // difference may matter.
    EXPECT_TRUE(core::Locregistro(tabela, QStringLiteral("CLIENTES"), QStringLiteral("tabela"), linha));
    EXPECT_EQ(tabela.valor(linha, QStringLiteral("CODIGO")).toString(), QStringLiteral("000007"));
    EXPECT_TRUE(roteiro->chamadas.empty());

    // A failed lookup leaves the index alone, so the caller stays on the row it had; "Client" is
    // just the start of "Clientes".
    const int antes = linha;
    EXPECT_FALSE(core::Locregistro(tabela, QStringLiteral("Client"), QStringLiteral("TABELA"), linha));  // whole value only
    EXPECT_EQ(linha, antes);
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas[0].tipo, QStringLiteral("aviso"));
    EXPECT_EQ(roteiro->chamadas[0].titulo, QStringLiteral("Erro"));
    EXPECT_EQ(roteiro->chamadas[0].texto, QStringLiteral("Registro não encontrado!!"));
}

}  // namespace
