/*
 * Drives the order manager window, os::TfrmOs_menu, over seeded tables and checks both what it
 * lists and what stays stored. The fixture puts one open and one closed order in place before each
 * test. The closed order is reached by listing every situation, sorting by total and selecting row
 * 1. Messages are read back through ultimo(), and the liberar flag decides whether an exclusion
 * goes through.
 */
#include "ambiente_os_ui.h"
#include "db/modelo_tabela.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

class ManagerOS : public teste::AmbienteOSUi {
protected:
    void SetUp() override {
        AmbienteOSUi::SetUp();
        sql("insert into c000007 (CODIGO, NOME) values ('000001', 'ANA')");
        sql("update c000045 set SITUACAO = 1, DATA = '2026-03-10' where CODIGO = '000099'");
        // The order is dated in the year 50, so it shows in the opening list only because the
        // period starts at 01/01/0001.
        sql("insert into c000051 (CODIGO, DATA, CODCLIENTE, SITUACAO, ST, TOTAL) values "
            "('000001', '0050-03-01', '000001', 'ABERTA - Aguardando Confirmação', 2, 10)");
        sql("insert into c000051 (CODIGO, DATA, CODCLIENTE, SITUACAO, ST, TOTAL, MEIO_DINHEIRO, CODCAIXA, "
            "CONCLUSAO_DATA, COMBUSTIVEL) values ('000002', '2026-03-02', '000001', 'FECHADA', 4, 30, 30, '000099', "
            "'2026-03-10', 'CAIXA_SIM')");
        sql("insert into c000053 (CODOS, CODSERVICO, SERVICO, VALOR) values ('000002', '000001', 'REVISAO', 30)");
    }
};

TEST_F(ManagerOS, ListaFiltraEExcluiComEstornos) {
    os::TfrmOs_menu t(ambiente());
    ASSERT_EQ(t.modelo->rowCount(), 1);  // opens on the open orders of any date
    EXPECT_EQ(t.edatai->text(), QStringLiteral("01/01/0001"));
    EXPECT_EQ(t.codigoAtual(), QStringLiteral("000001"));
    EXPECT_EQ(t.modelo->headerData(6, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Total-R$"));
    t.cbsituacao->setCurrentText(QStringLiteral("TODAS"));
    t.bfiltrar->click();
    ASSERT_EQ(t.modelo->rowCount(), 2);
    t.ordenar(6);  // by total, the closed one last
    t.grade->selectRow(1);
    EXPECT_EQ(t.codigoAtual(), QStringLiteral("000002"));

    t.balterar->click();
    EXPECT_EQ(ultimo(), QStringLiteral("Esta Ordem de Serviço está fechada! Impossível alterá-la"));

    // The refused click must leave both orders stored, so the count is taken before the same click
    // is repeated with permission.
    liberar = false;
    t.bexcluir->click();
    EXPECT_EQ(ultimo(), QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
    EXPECT_EQ(contar("c000051"), 2);

    liberar = true;
    t.bexcluir->click();
    EXPECT_EQ(contar("c000051"), 1);
    EXPECT_EQ(contar("c000053"), 0);
    // The closed order takes its service line with it, c000044 then holds one row, and the list
    // reloads without another click on the filter.
    EXPECT_EQ(contar("c000044"), 1);
    EXPECT_EQ(t.modelo->rowCount(), 1);

    t.bsuprimento->click();
    EXPECT_EQ(ultimo(), QStringLiteral("Não autorizado!"));
}

// "Lançar como Serviço Periódico" on an order another workstation deleted
// since the list was read says so instead of ending without a word.
TEST_F(ManagerOS, PeriodicoDeOrdemExcluidaAvisa) {
    os::TfrmOs_menu t(ambiente());
    t.cbsituacao->setCurrentText(QStringLiteral("TODAS"));
    t.bfiltrar->click();
    t.ordenar(6);
    t.grade->selectRow(1);
    ASSERT_EQ(t.codigoAtual(), QStringLiteral("000002"));
    // The rows leave the tables while the grid still has the order selected, so lancarPeriodico()
    // starts from a stale selection.
    sql("delete from c000053 where CODOS = '000002'");
    sql("delete from c000051 where CODIGO = '000002'");
    t.lancarPeriodico();
    EXPECT_EQ(ultimo(), QStringLiteral("Esta Ordem de Serviço foi excluída em outro terminal! Nada foi gravado."));
    EXPECT_EQ(contar("SERVICOS_PERIODICOS"), 0);
}

TEST_F(ManagerOS, RamoSemTelaNaoGeraCodigo) {
    // Branch 2 has no order screen; the count of 2 below is just the fixture's own orders.
    os::TfrmOs_menu t(ambiente(2));
    t.bincluir->click();
    EXPECT_EQ(ultimo(), QStringLiteral("Não há tela de Ordem de Serviço para o ramo de atividade desta empresa! "
                                       "Nenhuma O.S. foi incluída."));
    EXPECT_EQ(contar("c000051"), 2);
}

}  // namespace
