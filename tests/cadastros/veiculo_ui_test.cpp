/*
 * Drives the vehicle screen as a user would, with a real window, focus changes and a scripted set
 * of dialogs. The screen finds its connections and the permission callback through the global
 * module, so the fixture installs these before any form is built and removes them afterwards.
 */
#include "cadastros/ui/veiculo.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class TelasVeiculo : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado roteiro;
    QStringList liberacoes;

    void SetUp() override {
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        // The module takes over the connections, so they are opened first; from here on they are
        // reached through frmmodulo().
        core::definirModulo(std::move(m));
        core::adotarFormatosBrasileiros();
        core::definirAutentica([this](const QString& op, int nivel) {
            liberacoes << op + QStringLiteral("/") + QString::number(nivel);
            return true;
        });
        sql(QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000012', 'JOSÉ')"));
    }
    void TearDown() override {
        // The callback holds a pointer to this fixture and must not outlive it.
        core::definirAutentica({});
        core::definirModulo(nullptr);
    }
    void sql(const QString& texto) {
        db::Conexao& c = core::frmmodulo().Conexao;
        c.executar(texto);
        // Without the commit, the screen's other connections would not see the change.
        c.confirmar();
    }
};

TEST_F(TelasVeiculo, CodigoDoClienteCompletadoComNomeEExclusaoNivelQuatro) {
    cadastros::Tfrmcliente_veiculo t;
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    QApplication::setActiveWindow(&t);
    t.incluir();
    ASSERT_TRUE(t.editando());
    // The code is completed when the field loses focus, not when its text is set. So the field
    // gets focus first, then passes it on, and processEvents lets the form react: 12 becomes
    // 000012.
    t.eCODCLIENTE->setFocus();
    QApplication::processEvents();
    t.eCODCLIENTE->setText(QStringLiteral("12"));
    t.eVEICULO->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(t.eCODCLIENTE->text(), QStringLiteral("000012"));
    EXPECT_EQ(t.lcliente->text(), QStringLiteral("JOSÉ"));
    t.eVEICULO->setText(QStringLiteral("GOL"));
    t.gravar();
    ASSERT_FALSE(t.editando());

    // the client goes away: the vehicle shows no name
    sql(QStringLiteral("delete from c000007"));
    // A new form loads the saved vehicle by itself, now with a client code that has no client
    // behind it.
    cadastros::Tfrmcliente_veiculo outra;
    EXPECT_EQ(outra.eCODCLIENTE->text(), QStringLiteral("000012"));
    EXPECT_EQ(outra.lcliente->text(), QString());
    outra.excluir();
    EXPECT_EQ(liberacoes, QStringList{QStringLiteral("Excluir veiculo/4")});
    EXPECT_EQ(outra.eCODIGO->text(), QString());
}

}  // namespace
