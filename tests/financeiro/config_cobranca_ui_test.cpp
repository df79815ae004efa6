/*
 * Drives the billing configuration form as a user would and checks both its widgets and what
 * reaches the test database. The fixture installs a global module whose connections open that same
 * database, and the checks read the tables back through core::frmmodulo(). A form has to be shown
 * and active before a test goes on, because the account lookup and the CNPJ check are set off by
 * key and focus events. Each inclusion then ends in gravar, which keeps its code, or in cancelar,
 * which returns it to the counter.
 */
#include "core/formatos.h"
#include "core/modulo.h"
#include "financeiro/cobranca.h"
#include "financeiro/ui/config_cobranca.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class TelaConfigCobranca : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado roteiro;

    // The module must be in place before the insert, which goes through its econexao2. The account
    // row 55667 is the one the Enter key looks up later.
    void SetUp() override {
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        m->ConexaoLocal.abrir(banco.parametros());
        core::definirModulo(std::move(m));
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
        core::adotarFormatosBrasileiros();
        db::Consulta(core::frmmodulo().econexao2,
                     QStringLiteral("insert into c000041 (CODIGO, CODBANCO, AGENCIA, NOME_AGENCIA, CONTA, CONTADIG, "
                                    "TITULAR) values ('000001', '237', '1234', 'CENTRO', '55667', '8', 'LOJA EXEMPLO')"))
            .executar();
    }
    // Runs before the members are destroyed, so the module is taken out while the database it
    // opened still exists.
    void TearDown() override {
        core::definirModulo(nullptr);
    }
    // A missing counter row also gives 0, the same as a counter standing at zero.
    int sequencia() {
        db::Consulta q(core::frmmodulo().econexao2,
                       QStringLiteral("select SEQUENCIA from c000000 where CODIGO = '000064'"));
        return q.proxima() ? static_cast<int>(q.inteiro(QStringLiteral("SEQUENCIA"))) : 0;
    }
};

// A cancelled new configuration gives its code back; the saved one keeps the
// route, the positions and the account the Enter key looked up.
TEST_F(TelaConfigCobranca, IncluiCancelaEGravaFormularioPreImpresso) {
    financeiro::Tfrmconfig_cobranca t;
    t.resize(1366, 768);
    t.show();
    t.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    t.incluir();
    EXPECT_EQ(t.ecodigo->text(), QStringLiteral("000001"));
    EXPECT_TRUE(t.rlayout->isChecked());
    // Read after incluir, so it already counts the code just reserved; cancelling has to bring it
    // down by one.
    const int depois = sequencia();
    t.cancelar();
    EXPECT_EQ(sequencia(), depois - 1);

    // Getting 000001 a second time depends on the cancel above having returned it.
    t.incluir();
    ASSERT_EQ(t.ecodigo->text(), QStringLiteral("000001"));
    t.edescricao->setText(QStringLiteral("BRADESCO PRE"));
    t.ecodconta->setText(QStringLiteral("55667"));
    t.ecodconta->setFocus();
    QTest::keyClick(t.ecodconta, Qt::Key_Return);
    // The field shows the branch name (NOME_AGENCIA) of the account row, while CODBANCO goes to
    // ecodigo_banco.
    EXPECT_EQ(t.ebanco->text(), QStringLiteral("CENTRO"));
    EXPECT_EQ(t.ecodigo_banco->text(), QStringLiteral("237"));
    EXPECT_TRUE(t.ecodigo_cedente->hasFocus());
    t.rpreimpresso->setChecked(true);
    EXPECT_TRUE(t.paginas->isTabVisible(4));
    EXPECT_FALSE(t.paginas->isTabVisible(0));
    // The spin boxes are found by column name. What is entered under the CEDENTE names is read
    // back below at posicoes[SACADO].
    t.numeros.value(QStringLiteral("LIN_CEDENTE"))->setValue(20);
    t.numeros.value(QStringLiteral("COL_CEDENTE"))->setValue(10);
    t.numeros.value(QStringLiteral("ENTRE_LINHAS"))->setValue(4);
    t.grab().save(QStringLiteral("config_cobranca.png"));
    t.gravar();
    ASSERT_FALSE(t.editando());
    QApplication::processEvents();

    const financeiro::ConfigPreImpresso c = financeiro::lerConfigPreImpresso(core::frmmodulo().econexao2,
                                                                             QStringLiteral("000001"));
    EXPECT_EQ(c.posicoes[financeiro::SACADO].lin, 20);
    EXPECT_EQ(c.posicoes[financeiro::SACADO].col, 10);
    EXPECT_EQ(c.ENTRE_LINHAS, 4);
    // TITULAR was not typed into the form: it belongs to the account row inserted in SetUp,
    // reached through CODCONTA.
    const auto linhas = financeiro::listarConfigCobranca(core::frmmodulo().econexao2);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].value(QStringLiteral("TIPO")).toString(), QStringLiteral("2"));
    EXPECT_EQ(linhas[0].value(QStringLiteral("CODCONTA")).toString(), QStringLiteral("55667"));
    EXPECT_EQ(linhas[0].value(QStringLiteral("TITULAR")).toString(), QStringLiteral("LOJA EXEMPLO"));
    EXPECT_TRUE(t.rpreimpresso->isChecked());

    // a second screen sees the saved row, and an alteration cancelled leaves the counter alone
    const int antes = sequencia();
    // Unlike incluir, alterar reserves no code. If this cancel lowered the counter, the next
    // inclusion would be given the code of the saved row.
    t.alterar();
    t.cancelar();
    EXPECT_EQ(sequencia(), antes);
}

TEST_F(TelaConfigCobranca, CnpjAoSairDoCampo) {
    financeiro::Tfrmconfig_cobranca t;
    t.show();
    t.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    t.incluir();
    t.ecnpj->setText(QStringLiteral("11222333000181"));
    t.ecnpj->setFocus();
    // Leaving the field is what triggers the check; a valid number typed as bare digits gets its
    // mask.
    t.edescricao->setFocus();
    EXPECT_EQ(t.ecnpj->text(), QStringLiteral("11.222.333/0001-81"));
    EXPECT_TRUE(roteiro->chamadas.empty());

    // The last check digit is 2 where 1 is right. The mask is stripped, one message is recorded
    // and the focus returns to the field.
    t.ecnpj->setText(QStringLiteral("11.222.333/0001-82"));
    t.ecnpj->setFocus();
    t.edescricao->setFocus();
    EXPECT_EQ(t.ecnpj->text(), QStringLiteral("11222333000182"));
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas[0].texto, QStringLiteral("CNPJ Inválido!"));
    EXPECT_TRUE(t.ecnpj->hasFocus());
    t.cancelar();
}

}  // namespace
