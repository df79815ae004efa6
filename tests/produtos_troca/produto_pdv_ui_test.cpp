/*
 * Drives the two screens for the store's terminals by key press and direct call, with message
 * boxes answered from a script and recorded. The fixture installs a module connected to the test
 * database before a screen is built and takes it down after the test. What the screens did is then
 * read from the recorded boxes and from the tables, over a separate connection.
 */
#include "produtos_troca/ui/produto_pdv.h"

#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QDateEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace produtos_troca;

class TelasPdv : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        core::definirModulo(std::move(m));
    }
    void TearDown() override {
        // The test's authorization callback holds references to its local variables, which are
        // gone by now, so it is dropped here before another test could call it.
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }
    QString linhas(const char* consulta) {
        // A connection of its own sees committed data alone, so a passing check also shows that
        // the screen committed its edit.
        db::Conexao c{db::Modo::Explicito};
        c.abrir(banco.parametros());
        return teste::linhasConsulta(c, QString::fromUtf8(consulta));
    }
    QStringList vistos() {
        QStringList v;
        for (const auto& c : dialogos->chamadas)
            v << c.titulo + QStringLiteral(": ") + c.texto;
        return v;
    }
};

TEST_F(TelasPdv, ListaEditadaPeloTecladoEFilaLimpaSoComConfirmacao) {
    Tfrmproduto_pdv2 tela;
    tela.FormShow();
    tela.bgravarClick();
    EXPECT_EQ(vistos(), QStringList{QStringLiteral("Erro: Não existe nenhum computador cadastrado!")});

    // Ins adds a terminal marked for updates; typing fills it; each edit is saved
    tela.wwDBGrid1->setFocus();
    QTest::keyClick(tela.wwDBGrid1, Qt::Key_Insert);
    tela.wwDBGrid1->item(0, 2)->setText(QStringLiteral("CAIXA1"));
    tela.wwDBGrid1->item(0, 1)->setText(QStringLiteral("1"));
    EXPECT_EQ(linhas("select HOSTNAME, ATUALIZAR, CX from c000059"), QStringLiteral("CAIXA1|SIM|1"));
    tela.wwDBGrid1->item(0, 4)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(linhas("select ATUALIZAR from c000059"), QStringLiteral("NAO"));

    db::Conexao c{db::Modo::AutoCommit};
    c.abrir(banco.parametros());
    // The insert trigger queues one row in c000058, which gives the purge below something to
    // delete.
    db::Consulta(c, QStringLiteral("insert into c000025 (CODIGO, PRODUTO) values ('000001', 'ARROZ')")).executar();
    dialogos->chamadas.clear();
    dialogos->respostas = {false};
    tela.blimpaClick();
    // The box must open with "No" as its default, so a stray Enter keeps the queue.
    EXPECT_FALSE(dialogos->chamadas[0].padraoSim);
    EXPECT_EQ(linhas("select count(*) from c000058"), QStringLiteral("1"));
    dialogos->respostas = {true};
    tela.blimpaClick();
    EXPECT_EQ(linhas("select count(*) from c000058"), QStringLiteral("0"));
    EXPECT_EQ(vistos().last(), QStringLiteral("Aviso: Processamento concluído com sucesso!"));
}

TEST_F(TelasPdv, CargaGeralDosCaixasPedeLiberacao) {
    QStringList pedidos;
    // Refuses each request and notes operation and level as one string: "Carga Geral de produtos"
    // at level 3 becomes "Carga Geral de produtos3".
    core::definirAutentica([&](const QString& operacao, int nivel) {
        pedidos << operacao + QString::number(nivel);
        return false;
    });
    Tfrmproduto_pdv tela;
    tela.FormShow();
    EXPECT_EQ(tela.DateEdit1->date(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
    QTest::keyClick(&tela, Qt::Key_F3);
    EXPECT_EQ(pedidos, QStringList{QStringLiteral("Carga Geral de produtos3")});
    EXPECT_EQ(vistos(), QStringList{QStringLiteral("Erro!: Acesso não permitido!")});
    // with nothing marked the replay has nothing to reach and ends well
    dialogos->chamadas.clear();
    QTest::keyClick(&tela, Qt::Key_F2);
    EXPECT_EQ(vistos(), QStringList{QStringLiteral("Aviso: Processamento concluído com sucesso!")});
}

}  // namespace
