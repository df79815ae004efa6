/*
 * Checks the renumbering of open instalments directly against the database. Each test writes
 * instalments whose codes disagree with their due order, calls renumerarReceber once or more and
 * compares the whole table as one string of rows joined by semicolons. One test follows a
 * successful run, including the receipts that point to the codes; the other makes a new code
 * collide and expects the run to leave every row as it was.
 */
#include "core/erro.h"
#include "financeiro/renumerar_receber.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

namespace {

class RenumerarReceber : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    // Declared after banco, so it is destroyed before it and the connection is closed while the
    // test database object still exists. In explicit mode the statements need a commit, which
    // sql() does.
    db::Conexao conexao{db::Modo::Explicito};

    void SetUp() override {
        conexao.abrir(banco.parametros());
        for (const char* venda : {"000010", "000011", "000012"})
            sql(QStringLiteral("insert into c000048 (CODIGO) values ('%1')").arg(QLatin1String(venda)));
    }
    // Commits after every statement, so the seeded rows are already permanent when the renumbering
    // starts and are not lost if it rolls back its own work.
    void sql(const QString& texto) {
        conexao.executar(texto);
        conexao.confirmar();
    }
    void parcela(const QString& codigo, const QString& venda, int situacao, const QString& vencimento) {
        sql(QStringLiteral("insert into c000049 (CODIGO, CODVENDA, CODCLIENTE, SITUACAO, DATA_VENCIMENTO) "
                           "values ('%1', '%2', '000001', %3, '%4')")
                .arg(codigo, venda)
                .arg(situacao)
                .arg(vencimento));
    }
    void recibo(const QString& conta) {
        sql(QStringLiteral("insert into c000050 (CODCONTA, CODCLIENTE) values ('%1', '000001')").arg(conta));
    }
    QString linhas(const QString& consulta) { return teste::linhasConsulta(conexao, consulta); }
};

// Open instalments of a sale with more than one get "/01", "/02" ... in due
// order (two of them trading places), their receipts follow; a paid one and a
// sale's single open instalment keep their codes.
TEST_F(RenumerarReceber, RenumeraEMoveOsRecebimentos) {
    // The first two rows hold each other's future codes: 000010/02 is due first and must become
    // /01, while 000010/01 must become /02. Renaming them one after the other would meet a code
    // still in use. In sale 000011 one instalment is paid, which leaves a single open one.
    parcela(QStringLiteral("000010/02"), QStringLiteral("000010"), 1, QStringLiteral("2026-01-10"));
    parcela(QStringLiteral("000010/01"), QStringLiteral("000010"), 1, QStringLiteral("2026-02-10"));
    parcela(QStringLiteral("000010-X"), QStringLiteral("000010"), 1, QStringLiteral("2026-03-10"));
    parcela(QStringLiteral("000011A"), QStringLiteral("000011"), 2, QStringLiteral("2026-01-10"));
    parcela(QStringLiteral("000011B"), QStringLiteral("000011"), 1, QStringLiteral("2026-02-10"));
    recibo(QStringLiteral("000010/02"));
    recibo(QStringLiteral("000010-X"));

    // The result counts the instalments that got a new code: the three of sale 000010.
    EXPECT_EQ(financeiro::renumerarReceber(conexao), 3);
    EXPECT_EQ(linhas(QStringLiteral("select codigo || ' ' || cast(data_vencimento as date) from c000049 order by codigo")),
              QStringLiteral("000010/01 2026-01-10;000010/02 2026-02-10;000010/03 2026-03-10;"
                             "000011A 2026-01-10;000011B 2026-02-10"));
    // The receipt of the old 000010/02 now points to /01 and that of 000010-X to /03, so each one
    // still belongs to the same debt.
    EXPECT_EQ(linhas(QStringLiteral("select codconta from c000050 order by codconta")),
              QStringLiteral("000010/01;000010/03"));
    // A second run finds the codes already in due order and changes nothing, so repeating it does
    // no harm.
    EXPECT_EQ(financeiro::renumerarReceber(conexao), 0);
}

// The paid instalment keeps 000012/01, which is also the code due to the earlier of the two open
// ones, so the run must stop with an error naming that code. Sale 000010 has no conflict and could
// be renumbered, yet its rows must also keep their codes: the run succeeds or fails as a whole,
// not sale by sale.
TEST_F(RenumerarReceber, CodigoJaExistentePara) {
    parcela(QStringLiteral("000012/01"), QStringLiteral("000012"), 2, QStringLiteral("2026-01-10"));
    parcela(QStringLiteral("000012A"), QStringLiteral("000012"), 1, QStringLiteral("2026-02-10"));
    parcela(QStringLiteral("000012B"), QStringLiteral("000012"), 1, QStringLiteral("2026-03-10"));
    parcela(QStringLiteral("000010A"), QStringLiteral("000010"), 1, QStringLiteral("2026-02-10"));
    parcela(QStringLiteral("000010B"), QStringLiteral("000010"), 1, QStringLiteral("2026-03-10"));
    try {
        financeiro::renumerarReceber(conexao);
        FAIL() << "sem conflito";
    } catch (const core::Erro& e) {
        EXPECT_TRUE(e.texto().contains(QStringLiteral("000012/01"))) << e.texto().toStdString();
    }
    EXPECT_EQ(linhas(QStringLiteral("select codigo from c000049 order by codigo")),
              QStringLiteral("000010A;000010B;000012/01;000012A;000012B"));
}

}  // namespace
