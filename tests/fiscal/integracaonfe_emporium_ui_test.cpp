/*
 * Drives the invoice list and the import window by keyboard and compares the dialogs they raise
 * with the expected texts. SetUp builds a sales database on a MariaDB server, with one sale dated
 * today, and opens the global module's connections on a separate test database. The first test
 * goes through the list and a saved settings file; the second builds the window directly on a
 * server it cannot reach. Both read the recorded dialogs through exibidos. TearDown drops the
 * sales database and undoes the global state that SetUp changed.
 */
#include "core/formatos.h"
#include "core/modulo.h"
#include "db/conexao.h"
#include "core/segredo.h"
#include "fiscal/nfe_configuracao.h"
#include "fiscal/ui/integracaonfe_emporium.h"
#include "fiscal/ui/nfe_status.h"
#include "fiscal/ui/notafiscal_menu.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "support/janela_modal.h"
#include "support/servidor_mariadb.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using fiscal::Tfrmintegracaonfe_emporium;

// The process id in the name keeps test runs sharing one server from creating or dropping each
// other's database.
const QString kBase = QStringLiteral("emporium_ui_%1").arg(getpid());

class IntegracaoPdvTela : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;
    QTemporaryDir pasta;
    QString diretorioAnterior;
    // Stays empty when no server can be had. TearDown checks it because GoogleTest calls TearDown
    // even after SetUp skips the test.
    std::optional<teste::AcessoMariaDB> servidor;

    void SetUp() override {
        QString motivo;
        servidor = teste::garantirServidorMariaDB(&motivo);
        if (!servidor)
            GTEST_SKIP() << motivo.toStdString();
        QString erro = teste::criarBaseEmporium(kBase);
        // The insert runs only if creating the database left no error, so the first failure is the
        // one reported. The sale is 12, dated today, one item of 2 x 25.00 = 50.00; the first test
        // types 12 and 3 and leaves the window's date at its default, today.
        if (erro.isEmpty())
            erro = teste::executarMariaDB(QStringLiteral(
                "use `%1`; insert into sale values (12, '%2 14:25:00', 4, 3, null, 50.00, 0, 0); "
                "insert into plu values (123, null, '22021000', 10, 1); insert into sale_item values "
                "(12, 4, 0, 3, '%2 14:25:00', 1, 123, 2, 25.00, 50.00, 18.00, 0, 'CERVEJA LATA', null);")
                                              .arg(kBase, QDate::currentDate().toString(Qt::ISODate)));
        ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
        core::adotarFormatosBrasileiros();
        // The application directory is global to the process, so the former one is kept for
        // TearDown to put back.
        diretorioAnterior = platform::sDiretorioAplicacao();
        platform::definirDiretorioAplicacao(pasta.path());
        core::definirArquivoChaveInstalacao(pasta.filePath(QStringLiteral("ombrisa.chave")));
        // The three connections share one test database. The module is opened and filled before it
        // becomes the global one.
        auto mod = std::make_unique<core::Tfrmmodulo>();
        mod->Conexao.abrir(banco.parametros());
        mod->econexao2.abrir(banco.parametros());
        mod->conn.abrir(banco.parametros());
        mod->config.vusa_nfe = QStringLiteral("0");
        mod->natoperacao = QStringLiteral("VENDA");
        core::definirModulo(std::move(mod));
        // the consumer an invoice of an unknown buyer names
        db::Conexao& c = core::frmmodulo().Conexao;
        db::Consulta(c, QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000001', 'CONSUMIDOR')")).executar();
        c.confirmar();
    }
    void TearDown() override {
        if (!servidor)
            return;
        teste::executarMariaDB(QStringLiteral("drop database if exists `%1`;").arg(kBase));
        // Events still queued by the windows are delivered while the module is there; the status
        // window is then deleted before the module is dropped.
        QCoreApplication::sendPostedEvents();
        delete fiscal::janelaStatusNFe();
        core::definirModulo(nullptr);
        core::definirArquivoChaveInstalacao(QString());
        platform::definirDiretorioAplicacao(diretorioAnterior);
    }

    // The settings file as the panel saves it: the integration enabled, its password protected.
    QString configurar(unsigned porta) {
        fiscal::ConfiguracaoNFe c;
        c.habIntegracao = true;
        c.dbname = kBase;
        c.hostname = servidor->servidor;
        c.port = QString::number(porta);
        c.username = servidor->usuario;
        c.password = servidor->senha;
        const QString arquivo = pasta.filePath(QStringLiteral("ombrisa.ini"));
        fiscal::GravarConfiguracaoNFe(c, arquivo);
        return arquivo;
    }

    // Each dialog becomes "title|text", in the order shown; one without a title therefore starts
    // with "|".
    std::vector<QString> exibidos() {
        std::vector<QString> r;
        for (const auto& k : dialogos->chamadas)
            r.push_back(k.titulo + QLatin1Char('|') + k.texto);
        return r;
    }
};

// "Integração" on the list opens the window on the settings' database; the
// sale typed is imported by F6 alone, the window closes and the list shows
// the new invoice.
TEST_F(IntegracaoPdvTela, ListaAbreEImportaPeloTeclado) {
    fiscal::Tfrmnotafiscal_menu lista(nullptr, configurar(servidor->porta));
    lista.show();
    QApplication::setActiveWindow(&lista);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&lista));
    ASSERT_EQ(lista.grid->rowCount(), 0);
    bool aberta = false;
    // The callback has to be registered before the click, which returns only once the modal window
    // has closed. The flag proves that it ran, as its expectations would otherwise be skipped
    // unnoticed.
    teste::quandoAbrir<Tfrmintegracaonfe_emporium>([&](Tfrmintegracaonfe_emporium* t) {
        aberta = true;
        QApplication::setActiveWindow(t);
        EXPECT_EQ(t->windowTitle(), QStringLiteral("Integração NFE | Emporium"));
        EXPECT_TRUE(t->windowFlags() & Qt::FramelessWindowHint);
        QTest::keyClicks(t->edtcodcupom, QStringLiteral("1x2"));  // digits only
        EXPECT_EQ(t->edtcodcupom->text(), QStringLiteral("12"));
        EXPECT_EQ(t->dtpinicio->date(), QDate::currentDate());
        QTest::keyClicks(t->edtpos_number, QStringLiteral("3"));
        QTest::keyClicks(t->edtconsumidor, QStringLiteral("12345678909"));
        QTest::keyClick(t->edtconsumidor, Qt::Key_F6);
    });
    lista.bintegracao->click();
    ASSERT_TRUE(aberta);
    EXPECT_EQ(exibidos(),
              std::vector<QString>{QStringLiteral("Integração NFE | Emporium|Nota Fiscal importada com sucesso!")});
    EXPECT_EQ(lista.grid->rowCount(), 1);
}

// A server that does not answer: the reason when the window shows; F6 on
// empty fields asks for them; Esc closes it.
TEST_F(IntegracaoPdvTela, ServidorInacessivel) {
    fiscal::AcessoPdv a;
    a.banco = kBase;
    a.servidor = QStringLiteral("127.0.0.1");
    // Nothing is expected to listen on port 1 of the loopback, so connecting fails without
    // touching the real server.
    a.porta = 1;
    a.usuario = servidor->usuario;
    // A distinctive text, so that its absence from the error message can be checked below.
    a.senha = QStringLiteral("nao-mostrar-5521");
    Tfrmintegracaonfe_emporium t(a);
    teste::quandoAbrir<Tfrmintegracaonfe_emporium>([&](Tfrmintegracaonfe_emporium* w) {
        QApplication::setActiveWindow(w);
        QTest::keyClick(w->edtcodcupom, Qt::Key_F6);
        QTest::keyClick(w->edtcodcupom, Qt::Key_Escape);
    });
    EXPECT_EQ(t.exec(), QDialog::Rejected);
    const auto vistos = exibidos();
    // An ASSERT, since the lines below index both entries.
    ASSERT_EQ(vistos.size(), 2u);
    EXPECT_TRUE(vistos[0].startsWith(QStringLiteral("|Impossível se conectar a base de dados: ")));
    // Longer than the fixed prefix means that a reason follows it.
    EXPECT_GT(vistos[0].size(), QStringLiteral("|Impossível se conectar a base de dados: ").size());
    EXPECT_FALSE(vistos[0].contains(a.senha));
    EXPECT_EQ(vistos[1], QStringLiteral("Integração NFE | Emporium|Favor preencher todos os campos."));
}

}  // namespace
