#include "app/principal.h"
#include "core/acesso.h"
#include "core/cript.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/controles_acesso.h"
#include "core/lojas.h"
#include "core/segredo.h"
#include "core/ui/direitos_controles.h"
#include "core/ui/frmgerenciamento.h"
#include "core/ui/frmusuario.h"
#include "core/ui/frmsenha.h"
#include "platform/caminhos.h"
#include "platform/terminal.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QButtonGroup>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class Principal : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    teste::BancoTeste banco;
    teste::BancoTeste relatorio;
    teste::RoteiroInstalado dialogos;

    void SetUp() override {
        platform::definirDiretorioAplicacao(pasta.path());
        platform::definirRaizC(pasta.filePath(QStringLiteral("C")));
        core::definirArquivoChaveCript(pasta.filePath(QStringLiteral("cript.chave")));
        core::definirArquivoChaveInstalacao(pasta.filePath(QStringLiteral("ombrisa.chave")));
        QDir(pasta.path()).mkpath(QStringLiteral("atualizacao"));
        QDir(pasta.path()).mkpath(QStringLiteral("ini"));
        const QString bd = pasta.filePath(QStringLiteral("C/Ombrisa/Server/BD"));
        QDir().mkpath(bd);
        ASSERT_TRUE(QFile::copy(banco.arquivo(), bd + QStringLiteral("/BASE.fdb")));
        ASSERT_TRUE(QFile::copy(relatorio.arquivo(), bd + QStringLiteral("/RELATORIO.fdb")));
        QFile com(pasta.filePath(QStringLiteral("ini/com.ini")));
        ASSERT_TRUE(com.open(QIODevice::WriteOnly));
        com.write("999-001 C:\\Ombrisa\\Server\\BD\\BASE.fdb\r\nloc-001 C:\\Ombrisa\\Server\\BD\\RELATORIO.fdb\r\n");
        com.close();
        core::definirModulo(core::criarModulo());
        core::definirAdmin(core::frmmodulo().Conexao, core::frmmodulo().econexao2, QStringLiteral("1234"));
    }
    void TearDown() override {
        core::definirModulo(nullptr);
        core::definirArquivoChaveCript(QString());
        core::definirArquivoChaveInstalacao(QString());
    }

    std::unique_ptr<TfrmPrincipal> janela() {
        auto w = std::make_unique<TfrmPrincipal>();
        w->definirArmazemTerminal(
            std::make_unique<platform::ArmazemTerminalUsuario>(pasta.filePath(QStringLiteral("terminal.ini"))));
        return w;
    }

    // The server's stores; `copiarBanco` gives a store its own database file.
    void lojasNoServidor(const QStringList& cnpjs) {
        db::Conexao& c = core::frmmodulo().Conexao;
        db::Consulta(c, QStringLiteral("delete from c000004 where CODIGO <> '000001'")).executar();
        if (cnpjs.isEmpty())
            db::Consulta(c, QStringLiteral("delete from c000004")).executar();
        for (int i = 0; i < cnpjs.size(); ++i) {
            db::Consulta q(c, i == 0 ? QStringLiteral("update c000004 set CNPJ = :CNPJ where CODIGO = '000001'")
                                     : QStringLiteral("insert into c000004 (CODIGO, FILIAL, CNPJ) values (:COD, :NOME, :CNPJ)"));
            q.param(QStringLiteral("CNPJ"), cnpjs[i]);
            if (i > 0)
                q.param(QStringLiteral("COD"), QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')))
                    .param(QStringLiteral("NOME"), QStringLiteral("LOJA %1").arg(i + 1));
            q.executar();
        }
        c.confirmar();
    }
    void copiarBanco(const QString& cnpj) {
        const QString arquivo = platform::mapearCaminho(core::arquivoBancoLoja(cnpj));
        ASSERT_TRUE(QFile::copy(banco.arquivo(), arquivo));
        db::Parametros p = banco.parametros();
        p.arquivo = arquivo;
        db::Conexao c{db::Modo::Explicito}, e{db::Modo::AutoCommit};
        c.abrir(p);
        e.abrir(p);
        core::definirAdmin(c, e, QStringLiteral("1234"));
    }

    // Types into the login window once it is shown.
    static void logarCom(const QString& login, const QString& senha) {
        QTimer::singleShot(0, [login, senha] {
            auto* j = qobject_cast<core::Tfrmsenha*>(QApplication::activeModalWidget());
            ASSERT_NE(j, nullptr);
            j->EditUsuario->setText(login);
            j->EditSenha->setText(senha);
            j->bentrar->click();
        });
    }
};

TEST_F(Principal, IniciaPedeLoginMostraAJanelaEFechaComConfirmacao) {
    auto w = janela();
    logarCom(QStringLiteral("admin"), QStringLiteral("1234"));
    w->FormShow();
    w->show();
    EXPECT_FALSE(w->programaEncerrado());
    EXPECT_EQ(w->spnlUsu->text(), QStringLiteral("admin"));
    EXPECT_EQ(w->spnl47->text(), QStringLiteral("LOCALHOST"));
    EXPECT_EQ(w->spnl147->text(), QStringLiteral("EMPRESA"));
    EXPECT_TRUE(w->rgmultiloja->isHidden());
    EXPECT_TRUE(w->acUsuarios->isEnabled());
    EXPECT_TRUE(w->Action76->isEnabled());
    EXPECT_EQ(core::frmmodulo().cod_usuario.isEmpty(), false);
    EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("    Terminal: ")));

    dialogos->respostas = {false};
    w->close();
    EXPECT_TRUE(w->isVisible());
    dialogos->respostas = {true};
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(dialogos->chamadas.back().texto, QStringLiteral("Confirma o encerramento do Sistema?"));
}

TEST_F(Principal, SenhaErradaENaoEncerraOPrograma) {
    auto w = janela();
    dialogos->respostas = {false};
    logarCom(QStringLiteral("admin"), QStringLiteral("errada"));
    w->FormShow();
    EXPECT_TRUE(w->programaEncerrado());
    ASSERT_FALSE(dialogos->chamadas.empty());
    EXPECT_EQ(dialogos->chamadas[0].titulo, QStringLiteral("Atenção"));
    EXPECT_EQ(dialogos->chamadas[0].texto,
              QStringLiteral("Usuário ou Senha inválida, ou usuário não tem permissão!\rDeseja tentar outra vez?          "));
}

TEST_F(Principal, UsuarioSemDireitoTemAcoesDesabilitadas) {
    db::Conexao& c = core::frmmodulo().Conexao;
    core::gravarLogin(c, QStringLiteral("ze"), QStringLiteral("55"));
    c.confirmar();
    auto w = janela();
    logarCom(QStringLiteral("ze"), QStringLiteral("55"));
    w->FormShow();
    EXPECT_FALSE(w->acUsuarios->isEnabled());
    EXPECT_FALSE(w->Action76->isEnabled());
    EXPECT_TRUE(w->trocausuario->isEnabled());
    dialogos->respostas = {true};
    w->close();
}

TEST_F(Principal, DuasLojasMostraAEscolhaELogaNaPrimeira) {
    const QString a = QStringLiteral("11.222.333/0001-81"), b = QStringLiteral("12.ABC.345/01DE-35");
    lojasNoServidor({a, b});
    copiarBanco(a);
    copiarBanco(b);
    auto w = janela();
    logarCom(QStringLiteral("admin"), QStringLiteral("1234"));
    w->FormShow();
    ASSERT_FALSE(w->programaEncerrado());
    EXPECT_FALSE(w->rgmultiloja->isHidden());
    ASSERT_EQ(w->grupoLojas->buttons().size(), 2);
    EXPECT_EQ(w->grupoLojas->button(1)->text(), QStringLiteral("LOJA 2"));
    EXPECT_EQ(w->MultilojaIndexAtual, 0);
    EXPECT_EQ(core::frmmodulo().Conexao.parametros().arquivo, platform::mapearCaminho(core::arquivoBancoLoja(a)));
    EXPECT_EQ(w->spnlUsu->text(), QStringLiteral("admin"));

    // The second store: its own database and a new login.
    logarCom(QStringLiteral("admin"), QStringLiteral("1234"));
    w->grupoLojas->button(1)->click();
    EXPECT_EQ(w->MultilojaIndexAtual, 1);
    EXPECT_EQ(core::frmmodulo().Conexao.parametros().arquivo, platform::mapearCaminho(core::arquivoBancoLoja(b)));
    dialogos->respostas = {true};
    w->close();
}

TEST_F(Principal, LojaSemBancoDaErroEVoltaAPrimeira) {
    const QString a = QStringLiteral("11.222.333/0001-81"), b = QStringLiteral("22.333.444/0001-90");
    lojasNoServidor({a, b});
    copiarBanco(a);
    auto w = janela();
    logarCom(QStringLiteral("admin"), QStringLiteral("1234"));
    w->FormShow();
    ASSERT_FALSE(w->programaEncerrado());
    dialogos->chamadas.clear();
    logarCom(QStringLiteral("admin"), QStringLiteral("1234"));
    w->grupoLojas->button(1)->click();
    ASSERT_FALSE(dialogos->chamadas.empty());
    EXPECT_TRUE(dialogos->chamadas[0].texto.startsWith(QStringLiteral("Não foi possível abrir o banco de dados da loja.")));
    EXPECT_FALSE(w->programaEncerrado());
    EXPECT_EQ(w->MultilojaIndexAtual, 0);
    EXPECT_TRUE(w->grupoLojas->button(0)->isChecked());
    EXPECT_EQ(core::frmmodulo().Conexao.parametros().arquivo, platform::mapearCaminho(core::arquivoBancoLoja(a)));
    EXPECT_EQ(w->spnlUsu->text(), QStringLiteral("admin"));
    dialogos->respostas = {true};
    w->close();
}

TEST_F(Principal, SemLojaNaoPedeLoginEEncerra) {
    lojasNoServidor({});
    auto w = janela();
    w->FormShow();
    EXPECT_TRUE(w->programaEncerrado());
    EXPECT_TRUE(w->grupoLojas->buttons().isEmpty());
    EXPECT_FALSE(w->sessao() && w->sessao()->usuario());
}

TEST_F(Principal, TelaDeUsuariosPintaOFocoEEnterAvancaECaixaVemDaLista) {
    core::Tfrmusuario tela;
    tela.show();
    QApplication::setActiveWindow(&tela);
    tela.incluir();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tela));
    tela.eusuario->setFocus();
    EXPECT_EQ(tela.eusuario->palette().color(QPalette::Base), QColor(248, 250, 160));
    QTest::keyClick(tela.eusuario, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), tela.esenha);
    EXPECT_EQ(tela.esenha->palette().color(QPalette::Base), QColor(248, 250, 160));
    EXPECT_NE(tela.eusuario->palette().color(QPalette::Base), QColor(248, 250, 160));

    QTimer::singleShot(0, [] {
        auto* j = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(j, nullptr);
        EXPECT_EQ(j->objectName(), QStringLiteral("frmloc_caixa"));
        j->accept();
    });
    tela.bloccaixa->click();
    EXPECT_EQ(tela.ecod_caixa->text(), QStringLiteral("000099"));
    tela.cancelar();
}

TEST(ControlesAcesso, ListaInteiraEmGrupos) {
    int total = 0, semDetentor = 0;
    for (const core::GrupoControles& g : core::gruposControles()) {
        total += int(g.componentes.size());
        semDetentor += g.detentor ? 0 : 1;
    }
    EXPECT_EQ(total, 393);
    EXPECT_EQ(semDetentor, 5);
    const core::GrupoControles* c = core::grupoControles(QStringLiteral("Form.Clientes"));
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->form, "frmcliente");
    EXPECT_EQ(c->componentes.size(), 14u);
    EXPECT_STREQ(c->componentes.front(), "btExcluiPessoasautorizadas");
    EXPECT_EQ(core::legendaControle(QStringLiteral("frmcliente"), QStringLiteral("bincluir")), QStringLiteral("F2 | Incluir"));
    const core::GrupoControles* m = core::grupoControles(QStringLiteral("Form.Modelo de Documento Fiscal"));
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->componentes.empty());
}

TEST_F(Principal, GerenciamentoConcedeControlesEATelaDesabilitaOsDemais) {
    db::Conexao& c = core::frmmodulo().conn;
    core::gravarLogin(c, QStringLiteral("ze"), QStringLiteral("55"));
    c.confirmar();
    QWidget principal;
    core::TfrmGerenciamento g(c, &principal);
    const auto itens = g.logins->findItems(QStringLiteral("ze"), Qt::MatchExactly);
    ASSERT_EQ(itens.size(), 1);
    g.logins->setCurrentItem(itens.front());
    const auto grupo = g.controles->findItems(QStringLiteral("Form.Clientes"), Qt::MatchExactly);
    ASSERT_EQ(grupo.size(), 1);
    for (int i = 0; i < grupo.front()->childCount(); ++i) {
        QTreeWidgetItem* item = grupo.front()->child(i);
        EXPECT_EQ(item->checkState(0), Qt::Unchecked);
        if (item->data(0, Qt::UserRole + 1).toString() == QLatin1String("bincluir"))
            item->setCheckState(0, Qt::Checked);
    }
    g.gravar();

    core::SessaoAcesso ze(c);
    ASSERT_EQ(ze.VerificaLogin(QStringLiteral("ze"), QStringLiteral("55")), core::ResultadoLogin::Aceito);
    core::SessaoAcesso admin(c);
    ASSERT_EQ(admin.VerificaLogin(QStringLiteral("admin"), QStringLiteral("1234")), core::ResultadoLogin::Aceito);

    // A screen of the group: buttons and a menu action under the listed names.
    auto montar = [](QWidget& tela) {
        for (const char* n : {"bincluir", "bexcluir", "bsair"}) {
            auto* b = new QPushButton(&tela);
            b->setObjectName(QString::fromLatin1(n));
        }
        auto* a = new QAction(&tela);
        a->setObjectName(QStringLiteral("Excluir1"));
    };
    QWidget telaZe, telaAdmin;
    montar(telaZe);
    montar(telaAdmin);
    EXPECT_EQ(core::aplicarDireitosControles(&telaZe, QStringLiteral("Form.Clientes"), &ze), 2);
    EXPECT_TRUE(telaZe.findChild<QPushButton*>(QStringLiteral("bincluir"))->isEnabled());
    EXPECT_FALSE(telaZe.findChild<QPushButton*>(QStringLiteral("bexcluir"))->isEnabled());
    EXPECT_TRUE(telaZe.findChild<QPushButton*>(QStringLiteral("bsair"))->isEnabled());
    EXPECT_FALSE(telaZe.findChild<QAction*>(QStringLiteral("Excluir1"))->isEnabled());
    EXPECT_EQ(core::aplicarDireitosControles(&telaAdmin, QStringLiteral("Form.Clientes"), &admin), 0);
    EXPECT_EQ(core::aplicarDireitosControles(&telaZe, QStringLiteral("Form.Clientes"), nullptr), 0);

    // Reopened, the screen shows the grant.
    core::TfrmGerenciamento outra(c, &principal);
    outra.logins->setCurrentItem(outra.logins->findItems(QStringLiteral("ze"), Qt::MatchExactly).front());
    const auto g2 = outra.controles->findItems(QStringLiteral("Form.Clientes"), Qt::MatchExactly).front();
    int marcados = 0;
    for (int i = 0; i < g2->childCount(); ++i)
        marcados += g2->child(i)->checkState(0) == Qt::Checked ? 1 : 0;
    EXPECT_EQ(marcados, 1);
}

}  // namespace
