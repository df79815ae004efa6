/*
 * Checks listarFaltas against a small database whose products are chosen to fall inside or outside
 * the list. SetUp commits the rows over a connection of its own, listar runs the query over the
 * fixture's explicit connection and flattens the rows to text, and the tests compare these texts
 * filter by filter. The last test makes sure that listing leaves an open transaction alone.
 */
#include "produtos_troca/faltas.h"

#include "core/formatos.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

namespace {

using namespace produtos_troca;

class Faltas : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        conexao.abrir(banco.parametros());
        // These rows go in over an AutoCommit connection, so they are committed before a test
        // starts and conexao begins with nothing pending.
        db::Conexao c{db::Modo::AutoCommit};
        c.abrir(banco.parametros());
        const auto sql = [&](const QString& t) { db::Consulta(c, t).executar(); };
        sql(QStringLiteral("insert into c000019 (CODIGO, NOME) values ('000001', 'MARCA UM')"));
        int mov = 0;
        // code, name, subgroup, minimum, stock at the end, movements (date, quantity, kind)
        const auto produto = [&](const char* cod, const char* nome, const char* sub, double minimo, double estoque,
                                 std::vector<std::tuple<const char*, double, int>> movs) {
            sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, CODSUBGRUPO, ESTOQUEMINIMO, CODMARCA, "
                               "PRECOCUSTO, PRECOVENDA) values ('%1', '%2', '%3', %4, '000001', 2.5, 4)")
                    .arg(QString::fromLatin1(cod), QString::fromLatin1(nome), QString::fromLatin1(sub))
                    .arg(minimo));
            for (const auto& [data, qtde, tipo] : movs)
                sql(QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO, DATA, QTDE, MOVIMENTO) values "
                                   "('%1', '%2', '%3', %4, %5)")
                        .arg(++mov)
                        .arg(QString::fromLatin1(cod), QString::fromLatin1(data))
                        .arg(qtde)
                        .arg(tipo));
            // Nothing here inserts into c000100, so the balance row must exist once the product is
            // in. The update follows the movements so that the final stock is the given one,
            // whatever they did to it.
            sql(QStringLiteral("update c000100 set ESTOQUE_ATUAL = %1 where CODPRODUTO = '%2'")
                    .arg(estoque)
                    .arg(QString::fromLatin1(cod)));
        };
        // a sale and a purchase add up alike; a movement late on the last day is in
        produto("000001", "ARROZ", "000001", 10, 3, {{"2024-03-02 10:00", 2, 2}, {"2024-03-10 23:30", 5, 1}});
        produto("000002", "BISCOITO", "000002", 10, 12, {{"2024-03-05", 1, 2}});
        produto("000003", "CAFE", "000001", 0, 0, {{"2024-02-28", 1, 2}});  // no movement in the period
        produto("000004", "DOCE", "000001", 0, 0, {{"2024-03-05", 1, 2}});
        sql(QStringLiteral("delete from c000100 where CODPRODUTO = '000004'"));  // no balance row
        produto("000005", "ERVILHA", "000001", 0, 0.5, {{"2024-03-05", 3, 2}});
        produto("000006", "FARINHA", "000002", 4, 4, {{"2024-03-06", 1, 2}});
    }
    QStringList listar(EstoqueFaltas estoque, const QString& subgrupo = {}) {
        FiltroFaltas f{QDate(2024, 3, 1), QDate(2024, 3, 10), subgrupo, estoque};
        QStringList r;
        for (const LinhaFalta& l : listarFaltas(conexao, f))
            r << QStringLiteral("%1 %2 %3 %4 %5").arg(l.PRODUTO).arg(l.ESTOQUE_ATUAL).arg(l.QTDE).arg(l.PESO).arg(l.MARCA);
        return r;
    }
};

TEST_F(Faltas, ListaOsMovimentadosComSaldoEPedir) {
    // ARROZ moved 2 + 5 = 7 and needs 10 - 3 = 7. BISCOITO has 12 against a minimum of 10, and its
    // order is 0, not -2.
    EXPECT_EQ(listar(EstoqueFaltas::Todos),
              (QStringList{QStringLiteral("ARROZ 3 7 7 MARCA UM"), QStringLiteral("BISCOITO 12 1 0 MARCA UM"),
                           QStringLiteral("ERVILHA 0.5 3 0 MARCA UM"), QStringLiteral("FARINHA 4 1 0 MARCA UM")}));
    // A rest of 0.5 counts as no stock, while the 3 of ARROZ does not.
    EXPECT_EQ(listar(EstoqueFaltas::SemEstoque), QStringList{QStringLiteral("ERVILHA 0.5 3 0 MARCA UM")});
    // FARINHA has 4 with a minimum of 4, so equality is enough; ERVILHA is above its minimum of 0.
    EXPECT_EQ(listar(EstoqueFaltas::Minimo),
              (QStringList{QStringLiteral("ARROZ 3 7 7 MARCA UM"), QStringLiteral("FARINHA 4 1 0 MARCA UM")}));
    EXPECT_EQ(listar(EstoqueFaltas::Todos, QStringLiteral("000002")),
              (QStringList{QStringLiteral("BISCOITO 12 1 0 MARCA UM"), QStringLiteral("FARINHA 4 1 0 MARCA UM")}));
    // A negative stock is made up for as well: 10 - (-2) = 12.
    EXPECT_EQ(quantidadePedir(10, -2), 12);
}

// The list reads on its own: work pending on the main connection stays pending.
TEST_F(Faltas, NaoDesfazOTrabalhoDaConexaoPrincipal) {
    db::Consulta(conexao, QStringLiteral("insert into c000017 (CODIGO, GRUPO) values ('000009', 'PENDENTE')")).executar();
    listar(EstoqueFaltas::Todos);
    // Had the listing rolled conexao back, this commit would find nothing to write and the select
    // would come back empty.
    conexao.confirmar();
    EXPECT_EQ(teste::linhasConsulta(conexao, QStringLiteral("select GRUPO from c000017 where CODIGO = '000009'")),
              QStringLiteral("PENDENTE"));
}

}  // namespace
