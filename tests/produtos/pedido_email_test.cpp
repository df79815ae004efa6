// The purchase order's e-mail through a local SMTP server.
#include "core/segredo.h"
#include "platform/caminhos.h"
#include "produtos/pedido_compra.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "support/servidor_ftp.h"
#include "support/servidor_smtp.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Seguranca = teste::ServidorSmtp::Seguranca;

// The same pair goes into the settings file and into most of the test servers. The user name is
// also the sender name and address expected in the message.
const QString kUsuario = QStringLiteral("compras@loja.com.br");
const QString kSenha = QStringLiteral("s3nha-da-conta");

// Each test gets a database with one saved order and a temporary folder that acts as the
// application directory. The scripted dialogs record what the user would be told and supply typed
// answers, so results are read from the server's messages, the folder and the recorded calls.
class PedidoEmail : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    db::Conexao conn{db::Modo::Espera};
    QTemporaryDir pasta;
    teste::RoteiroInstalado roteiro;
    QString codigo;

    void SetUp() override {
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        conn.abrir(banco.parametros());
        // Both calls change settings of the whole process, so they come before any work that uses
        // the application folder or the key file, and TearDown has to undo them.
        platform::definirDiretorioAplicacao(pasta.path());
        core::definirArquivoChaveInstalacao(pasta.filePath(QStringLiteral("ombrisa.chave")));
        QDir().mkpath(pasta.filePath(QStringLiteral("rel")));
        // OMBRISA_FONTES must name the root of the source tree, because the report layout is
        // copied from there into the folder the application will look in.
        QFile::copy(qEnvironmentVariable("OMBRISA_FONTES") + QStringLiteral("/rel/f000132_2.xml"),
                    pasta.filePath(QStringLiteral("rel/f000132_2.xml")));
        // The slash in the supplier's name is deliberate: pdf() expects it as an underscore, so
        // every test that looks for the file also checks the renaming.
        conexao.executar(QStringLiteral("insert into c000009 (CODIGO, NOME, EMAIL) values ('000001', "
                                        "'DISTRIBUIDORA SUL/NORTE', 'vendas@sul.com.br')"));
        conexao.executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOCUSTO, SITUACAO) values "
                                        "('000001', 'PARAFUSO', 'UN', 2.5, 0)"));
        conexao.confirmar();
        produtos::PedidoCompra p = produtos::novoPedido(econexao2, QDateTime::currentDateTime());
        p.CODFORNECEDOR = QStringLiteral("000001");
        produtos::ItemPedido i = produtos::novoItemPedido(econexao2);
        produtos::preencherItem(i, *produtos::produtoPedido(conexao, QStringLiteral("1")), 10);
        produtos::postarItem(p, i, true, {});
        produtos::gravarPedido({conexao, econexao2, conn, 0}, p, true);
        // Only the code is kept, since sending starts from the saved order and not from this
        // object. In a new database the first code is 000001, which pdf() relies on.
        codigo = p.CODIGO;
    }
    // Runs before the members are destroyed, so the global paths are reset before the temporary
    // folder they point to is removed.
    void TearDown() override {
        core::definirArquivoChaveInstalacao(QString());
        platform::definirDiretorioAplicacao({});
    }
    // Rewrites the whole settings file on each call and returns its path, so nothing carries over
    // from an earlier case. The security and authority keys are written only when given, which
    // lets a test cover the default that applies when a key is absent.
    QString comIni(const QString& host, int porta, const QString& seguranca = {}, const QString& autoridades = {}) {
        const QString arquivo = pasta.filePath(QStringLiteral("ini/com.ini"));
        QDir().mkpath(pasta.filePath(QStringLiteral("ini")));
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The first two calls fill %1 and %2, and the last fills %3 and %4 in a single pass, so a
        // percent sign in the user name cannot be taken for a marker. The user name lands in both
        // UserCot and PadraoCot, and the password is stored in protected form.
        QString t = QStringLiteral("999-001 BASE.FDB\r\n[Email]\r\nHostCot=%1\r\nPortCot=%2\r\nUserCot=%3\r\n"
                                   "PassCot=%4\r\nAssuntCot=Pedido de Compra\r\nMensagemCot=Segue nosso pedido.\r\n"
                                   "PadraoCot=%3\r\n")
                        .arg(host)
                        .arg(porta)
                        .arg(kUsuario, core::proteger(kSenha));
        if (!seguranca.isEmpty())
            t += QStringLiteral("SegurancaCot=%1\r\n").arg(seguranca);
        if (!autoridades.isEmpty())
            t += QStringLiteral("AutoridadesCot=%1\r\n").arg(autoridades);
        f.write(t.toUtf8());
        return arquivo;
    }
    void enviar(const QString& ini) {
        produtos::enviarPedidoEmail(conexao, conexao, codigo, ini, pasta.path(), QStringLiteral("###,###,##0.00"),
                                    QStringLiteral("###,###,##0.00"));
    }
    QString pdf() const { return pasta.filePath(QStringLiteral("PDF/000001-DISTRIBUIDORA SUL_NORTE.pdf")); }
    // Returns an empty text when no dialog was shown, so a failing check can print it without
    // reading the back of an empty list.
    QString ultimoTexto() { return roteiro->chamadas.empty() ? QString() : roteiro->chamadas.back().texto; }
};

// No server configured: the PDF is written, then the user is told, and nothing is sent.
TEST_F(PedidoEmail, SemServidorGravaOPdfEAvisa) {
    // The empty host is what counts as not configured; the port is filled in and does not change
    // that.
    enviar(comIni({}, 25));
    EXPECT_TRUE(QFile::exists(pdf()));
    // Setting OMBRISA_RETRATOS to a folder keeps a copy of the PDF for viewing, as the temporary
    // folder disappears with the test. QFile::copy does not overwrite, so an older pedido.pdf
    // there stays.
    if (const QByteArray p = qgetenv("OMBRISA_RETRATOS"); !p.isEmpty())
        QFile::copy(pdf(), QString::fromUtf8(p) + QStringLiteral("/pedido.pdf"));
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas[0].tipo, QStringLiteral("erro"));
    EXPECT_EQ(roteiro->chamadas[0].titulo, QStringLiteral("Erro"));
    EXPECT_EQ(roteiro->chamadas[0].texto, QStringLiteral("Favor configurar a conta de email!"));
}

// The message as the supplier gets it, over each kind of connection the
// settings allow; a client that wants STARTTLS never falls back to plain.
TEST_F(PedidoEmail, MensagemChegaPelaSegurancaConfigurada) {
    // servidor is what the server offers and chave is what the client is told; an empty chave
    // leaves the key out of the file. The last two rows use the same plain server, so only the
    // explicit NENHUMA decides whether the message may go unencrypted.
    const struct {
        Seguranca servidor;
        QString chave;
        bool enviado, tls;
    } casos[] = {
        {Seguranca::StartTls, {}, true, true},           // any port but 465: STARTTLS
        {Seguranca::Implicita, QStringLiteral("SSL"), true, true},
        {Seguranca::Nenhuma, QStringLiteral("NENHUMA"), true, false},
        {Seguranca::Nenhuma, {}, false, false},          // the server cannot upgrade: nothing goes in clear
    };
    for (const auto& k : casos) {
        // Each case has its own server with its own port and authority file, so the settings are
        // written again inside the loop.
        teste::ServidorSmtp servidor(kUsuario, kSenha, true, k.servidor);
        ASSERT_TRUE(servidor.ativo()) << servidor.erro().toStdString();
        // Dialogs pile up across sends; clearing them makes ultimoTexto speak for this case alone.
        roteiro->chamadas.clear();
        enviar(comIni(QStringLiteral("127.0.0.1"), servidor.porta(), k.chave, servidor.arquivoAutoridade()));
        const auto m = servidor.mensagens();
        if (!k.enviado) {
            EXPECT_TRUE(m.empty());
            EXPECT_TRUE(ultimoTexto().startsWith(QStringLiteral("Erro ao Enviar Email!\nMensagem: "))) << ultimoTexto().toStdString();
            // Besides the missing message, no login may have succeeded: the client has to give up
            // before signing in over a plain connection.
            EXPECT_FALSE(servidor.eventos().contains(QStringLiteral("login-ok")));
            continue;
        }
        ASSERT_EQ(m.size(), 1u) << ultimoTexto().toStdString();
        EXPECT_EQ(ultimoTexto(), QStringLiteral("Email enviado com sucesso"));
        EXPECT_EQ(m[0].value(QStringLiteral("tls")).toBool(), k.tls);
        EXPECT_EQ(m[0].value(QStringLiteral("assunto")).toString(), QStringLiteral("Pedido de Compra"));
        EXPECT_EQ(m[0].value(QStringLiteral("nome")).toString(), kUsuario);
        EXPECT_EQ(m[0].value(QStringLiteral("endereco")).toString(), kUsuario);
        EXPECT_EQ(m[0].value(QStringLiteral("prioridade")).toString(), QStringLiteral("1 (Highest)"));
        EXPECT_EQ(m[0].value(QStringLiteral("para")).toArray().at(0).toString(), QStringLiteral("vendas@sul.com.br"));
        const QJsonArray partes = m[0].value(QStringLiteral("partes")).toArray();
        ASSERT_EQ(partes.size(), 2);
        // The settings hold only the first sentence; the blank line and the closing thanks are
        // added when the message is built. Trimming drops the line breaks at the end of the part,
        // which are not under test.
        EXPECT_EQ(QByteArray::fromBase64(partes[0].toObject().value(QStringLiteral("base64")).toString().toLatin1()).trimmed(),
                  QByteArray("Segue nosso pedido.\r\n\r\nObrigado pela preferencia"));
        EXPECT_EQ(partes[0].toObject().value(QStringLiteral("charset")).toString(), QStringLiteral("iso-8859-1"));
        EXPECT_EQ(partes[1].toObject().value(QStringLiteral("arquivo")).toString(),
                  QStringLiteral("000001-DISTRIBUIDORA SUL_NORTE.pdf"));
        QFile f(pdf());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The attachment must equal the file on disk byte for byte, so the PDF that is kept is the
        // one the supplier receives.
        EXPECT_EQ(QByteArray::fromBase64(partes[1].toObject().value(QStringLiteral("base64")).toString().toLatin1()),
                  f.readAll());
    }
}

// A refused send is tried once more; a second refusal, a wrong password or
// a server that is not there are told with the error, never raised.
TEST_F(PedidoEmail, FalhasSaoRepetidasUmaVezEDitas) {
    {
        // The last argument is how many sends the server refuses. With 1, the first attempt fails
        // and the second passes; two logins for one message show that the retry signs in again,
        // and the user hears only of the success.
        teste::ServidorSmtp servidor(kUsuario, kSenha, true, Seguranca::StartTls, 1);
        ASSERT_TRUE(servidor.ativo()) << servidor.erro().toStdString();
        enviar(comIni(QStringLiteral("127.0.0.1"), servidor.porta(), {}, servidor.arquivoAutoridade()));
        EXPECT_EQ(servidor.mensagens().size(), 1u);
        EXPECT_EQ(servidor.eventos().count(QStringLiteral("login-ok")), 2);
        EXPECT_EQ(ultimoTexto(), QStringLiteral("Email enviado com sucesso"));
    }
    {
        // Two refusals use up both attempts, so a third is never made. The server's 451 reply has
        // to reach the user's text, since it is the only hint at the cause.
        teste::ServidorSmtp servidor(kUsuario, kSenha, true, Seguranca::StartTls, 2);
        ASSERT_TRUE(servidor.ativo()) << servidor.erro().toStdString();
        enviar(comIni(QStringLiteral("127.0.0.1"), servidor.porta(), {}, servidor.arquivoAutoridade()));
        EXPECT_TRUE(servidor.mensagens().empty());
        EXPECT_EQ(servidor.eventos().count(QStringLiteral("recusado")), 2);
        EXPECT_EQ(roteiro->chamadas.back().titulo, QStringLiteral("Erro"));
        EXPECT_TRUE(ultimoTexto().startsWith(QStringLiteral("Erro ao Enviar Email!\nMensagem: ")));
        EXPECT_TRUE(ultimoTexto().contains(QStringLiteral("451"))) << ultimoTexto().toStdString();
    }
    {
        // The server expects another password than the one in the settings. The event list must
        // hold exactly one entry: a rejected login, unlike a refused send, is not tried again. The
        // error text must not show the password.
        teste::ServidorSmtp servidor(kUsuario, QStringLiteral("outra"), true, Seguranca::StartTls);
        ASSERT_TRUE(servidor.ativo());
        enviar(comIni(QStringLiteral("127.0.0.1"), servidor.porta(), {}, servidor.arquivoAutoridade()));
        EXPECT_EQ(servidor.eventos(), QStringList{QStringLiteral("login-recusado")});
        EXPECT_TRUE(ultimoTexto().startsWith(QStringLiteral("Erro ao Enviar Email!\nMensagem: ")));
        EXPECT_FALSE(ultimoTexto().contains(kSenha));
    }
    enviar(comIni(QStringLiteral("127.0.0.1"), teste::portaLivre()));
    EXPECT_TRUE(ultimoTexto().startsWith(QStringLiteral("Erro ao Enviar Email!\nMensagem: ")));
}

// A supplier without an address: the user types one or several, or cancels.
TEST_F(PedidoEmail, EnderecoPedidoQuandoOFornecedorNaoTem) {
    conexao.executar(QStringLiteral("update c000009 set EMAIL = null"));
    conexao.confirmar();
    teste::ServidorSmtp servidor(kUsuario, kSenha, true, Seguranca::StartTls);
    ASSERT_TRUE(servidor.ativo());
    const QString ini = comIni(QStringLiteral("127.0.0.1"), servidor.porta(), {}, servidor.arquivoAutoridade());
    // Answers are queued before the call because the prompt opens inside it. An empty optional
    // stands for cancel: nothing is sent, and the prompt stays the last dialog, so no error
    // follows the user's own choice.
    roteiro->textos.push_back(std::nullopt);
    enviar(ini);
    EXPECT_TRUE(servidor.mensagens().empty());
    ASSERT_FALSE(roteiro->chamadas.empty());
    EXPECT_EQ(roteiro->chamadas.back().tipo, QStringLiteral("texto"));
    EXPECT_EQ(roteiro->chamadas.back().titulo, QStringLiteral("Email"));
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Email do Fornecedor"));

    // The semicolon separates addresses, and both become recipients of one message rather than
    // getting a message each.
    roteiro->textos.push_back(QStringLiteral("a@sul.com.br; b@sul.com.br"));
    enviar(ini);
    const auto m = servidor.mensagens();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].value(QStringLiteral("para")).toArray().size(), 2);
}

}  // namespace
