/*
 * Sends real messages to a local SMTP test server and compares what arrives, what is logged and
 * what the caller gets back. The fixture starts one server for the whole suite and gives each test
 * its own directory for the log, the installation key and the attachments. Because the server's
 * messages and events pile up across tests, the checks look at the last message or at the growth
 * since a count taken before sending. The later tests cover where the account comes from: the
 * program's INI, with a password tied to the installation key, and the Email section of com.ini.
 */
#include "core/email.h"
#include "core/modulo.h"
#include "core/segredo.h"
#include "platform/caminhos.h"
#include "support/servidor_ftp.h"
#include "support/servidor_smtp.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in QString's own
// namespace, which is the global one unless Qt was built with another. Without it a failed
// comparison would not show the text as a readable string.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

const QString kUsuario = QStringLiteral("loja@exemplo.com.br");
const QString kSenha = QStringLiteral("s3cr3t0-da-conta");
// The log line is this prefix followed by the same text the caller receives in erro.
const QString kErroConexao = QStringLiteral("FEMAIL - Erro na conexão ou autenticação: ");
const QString kSucesso = QStringLiteral("FEMAIL - Mensagem enviada com sucesso!");

class Email : public testing::Test {
protected:
    static inline teste::ServidorSmtp* servidor = nullptr;
    QTemporaryDir pasta;

    // Started once per suite, not per test, so its port and authority file stay the same from test
    // to test.
    static void SetUpTestSuite() { servidor = new teste::ServidorSmtp(kUsuario, kSenha); }
    static void TearDownTestSuite() {
        delete servidor;
        servidor = nullptr;
    }

    // A fatal failure here keeps the test body from running, so no test goes on without a server.
    // The application directory has to be set before anything is sent, since linhasLog looks for
    // the log in pasta.
    void SetUp() override {
        ASSERT_TRUE(servidor->ativo()) << servidor->erro().toStdString();
        platform::definirDiretorioAplicacao(pasta.path());
        core::definirArquivoChaveInstalacao(pasta.filePath(QStringLiteral("ombrisa.chave")));
    }
    // The key path outlives the fixture object, so it is cleared before pasta is destroyed and its
    // directory removed.
    void TearDown() override { core::definirArquivoChaveInstalacao(QString()); }

    // An account that works as it stands; the failure tests spoil one field of it at a time, so
    // the cause of each refusal is known.
    core::ContaEmail conta(const QString& senha = kSenha) const {
        core::ContaEmail c;
        c.servidor = QStringLiteral("127.0.0.1");
        c.porta = servidor->porta();
        c.usuario = kUsuario;
        c.senha = senha;
        c.remetente = kUsuario;
        c.autoridades = servidor->arquivoAutoridade();
        return c;
    }

    // Gives the log's messages in order, or an empty list when no log was written. A line without
    // the "] : " separator still counts, as an empty entry.
    QStringList linhasLog() const {
        QFile f(pasta.filePath(QStringLiteral("logMANAGER.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList r;
        // Section 1 runs to the end of the line, so a further "] : " inside the message is kept.
        for (const QString& l : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            r << l.section(QStringLiteral("] : "), 1).trimmed();  // without the date
        return r;
    }

    // The returned path is ready to use: f is closed, and its buffer written out, when it is
    // destroyed on return.
    QString arquivo(const QString& nome, const QByteArray& conteudo) const {
        QFile f(pasta.filePath(nome));
        f.open(QIODevice::WriteOnly);
        f.write(conteudo);
        return f.fileName();
    }
};

// The server hands over part contents as base64 because JSON text cannot carry arbitrary bytes. A
// part without that key gives an empty array.
QByteArray bytesDaParte(const QJsonObject& parte) {
    return QByteArray::fromBase64(parte[QStringLiteral("base64")].toString().toLatin1());
}

TEST_F(Email, MensagemDaNotaComoOServidorARecebe) {
    // 5000 bytes above ASCII without a line break would come out changed if the attachment were
    // sent as text, re-encoded or wrapped.
    const QByteArray pdf = QByteArray("%PDF-1.4\n") + QByteArray(5000, '\xA7');
    const QString anexo = arquivo(QStringLiteral("35260112345678000190550010000001231000001234-nfe.pdf"), pdf);
    const size_t antes = servidor->mensagens().size();

    const core::ResultadoEmail r = core::EnviarFEmail(conta(), QStringLiteral("cliente@exemplo.com"),
                                                      QStringLiteral("Nota Fiscal Eletrônica - 123"),
                                                      QStringLiteral("Olá, segue a nota.\nAté logo."), anexo);
    ASSERT_TRUE(r.enviado) << r.erro.toStdString();
    EXPECT_EQ(linhasLog(), QStringList{kSucesso});
    const auto msgs = servidor->mensagens();
    ASSERT_EQ(msgs.size(), antes + 1);
    const QJsonObject m = msgs.back();
    EXPECT_EQ(m[QStringLiteral("assunto")].toString(), QStringLiteral("Ombri - Nota Fiscal Eletrônica - 123"));
    EXPECT_EQ(m[QStringLiteral("nome")].toString(), QStringLiteral("Ombri Automail"));
    EXPECT_EQ(m[QStringLiteral("endereco")].toString(), kUsuario);
    EXPECT_EQ(m[QStringLiteral("responder")].toString(), kUsuario);
    EXPECT_EQ(m[QStringLiteral("para")].toArray().first().toString(), QStringLiteral("cliente@exemplo.com"));
    const QJsonArray partes = m[QStringLiteral("partes")].toArray();
    // The text comes first and the attachment second; the checks below rely on that order.
    ASSERT_EQ(partes.size(), 2);
    EXPECT_EQ(partes[0].toObject()[QStringLiteral("content_type")].toString(),
              QStringLiteral("text/plain; charset=iso-8859-1"));
    // Windows-1252 bytes, CR LF lines
    EXPECT_EQ(bytesDaParte(partes[0].toObject()), QByteArray("Ol\xE1, segue a nota.\r\nAt\xE9 logo."));
    // The recipient sees the bare file name, not the directory it was read from.
    EXPECT_EQ(partes[1].toObject()[QStringLiteral("arquivo")].toString(), QFileInfo(anexo).fileName());
    EXPECT_EQ(bytesDaParte(partes[1].toObject()), pdf);
}

// The invoice menu passes an empty body; the PDF may not have been made.
TEST_F(Email, SoOTextoQuandoOAnexoNaoExiste) {
    // A missing attachment is no error: the message still goes out, with one part instead of two.
    // An empty body still makes a text part, so the attachment stays at index 1.
    struct Caso {
        QString corpo;
        bool anexoExiste;
        QByteArray texto;
        int partes;
    };
    // The "=" and the space at the end are characters a quoted-printable body has to escape, so
    // losing either would show an encoding error.
    const Caso casos[] = {
        {QString(), false, QByteArray(), 1},
        {QString(), true, QByteArray(), 2},
        {QStringLiteral("linha com = e espaço no fim "), false, QByteArray("linha com = e espa\xE7o no fim "), 1},
    };
    for (const Caso& c : casos) {
        const QString anexo = c.anexoExiste ? arquivo(QStringLiteral("nota.pdf"), "pdf")
                                            : pasta.filePath(QStringLiteral("PDF/nao-existe-nfe.pdf"));
        const core::ResultadoEmail r =
            core::EnviarFEmail(conta(), QStringLiteral("c@exemplo.com"), QStringLiteral("t"), c.corpo, anexo);
        ASSERT_TRUE(r.enviado) << r.erro.toStdString();
        const QJsonArray partes = servidor->mensagens().back()[QStringLiteral("partes")].toArray();
        ASSERT_EQ(partes.size(), c.partes);
        EXPECT_EQ(partes[0].toObject()[QStringLiteral("charset")].toString(), QStringLiteral("iso-8859-1"));
        EXPECT_EQ(bytesDaParte(partes[0].toObject()), c.texto);
    }
}

// The prefix tells the stage of the failure: connection and login, or the message itself. The line
// break in the last case's recipient would otherwise start a header of its own, here a Bcc.
TEST_F(Email, FalhasDizemOMotivoENaoEnviamNada) {
    struct Caso {
        const char* nome;
        core::ContaEmail conta;
        QString destino;
        QString prefixo;
    };
    core::ContaEmail semServidor = conta();
    semServidor.porta = teste::portaLivre();
    core::ContaEmail semAutoridade = conta();
    semAutoridade.autoridades.clear();  // the system's store does not know the test authority
    core::ContaEmail naoConfigurada;
    const QString erroEnvio = QStringLiteral("FEMAIL - Erro ao enviar a mensagem: ");
    const Caso casos[] = {
        {"senha errada", conta(QStringLiteral("errada")), QStringLiteral("c@exemplo.com"), kErroConexao},
        {"servidor fora do ar", semServidor, QStringLiteral("c@exemplo.com"), kErroConexao},
        {"certificado sem autoridade conhecida", semAutoridade, QStringLiteral("c@exemplo.com"), kErroConexao},
        {"conta não configurada", naoConfigurada, QStringLiteral("c@exemplo.com"), kErroConexao},
        {"cabeçalho no destino", conta(), QStringLiteral("c@exemplo.com\r\nBcc: outro@exemplo.com"), erroEnvio},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // With the old log gone, the single line expected below can come from this case alone.
        QFile::remove(pasta.filePath(QStringLiteral("logMANAGER.txt")));
        const QStringList eventosAntes = servidor->eventos();
        const core::ResultadoEmail r =
            core::EnviarFEmail(c.conta, c.destino, QStringLiteral("t"), QStringLiteral("corpo"), QString());
        EXPECT_FALSE(r.enviado);
        EXPECT_FALSE(r.erro.isEmpty());
        const QStringList log = linhasLog();
        ASSERT_EQ(log.size(), 1);
        EXPECT_EQ(log[0], c.prefixo + r.erro);
        EXPECT_FALSE(log[0].contains(kSenha));
        // Keeps the events added by this attempt: with 7 before it, the list starts at index 7.
        const QStringList novos = servidor->eventos().mid(eventosAntes.size());
        // Neither the sender command nor the content may have reached the server, so the refusal
        // comes before any part of the message is handed over.
        EXPECT_FALSE(novos.contains(QStringLiteral("mail"))) << novos.join(QLatin1Char(',')).toStdString();
        EXPECT_FALSE(novos.contains(QStringLiteral("dados")));
    }
}

// The account has a password, but this server offers no login; sending must then fail rather than
// go on unauthenticated.
TEST_F(Email, ServidorQueNaoPedeLoginNaoRecebeAMensagem) {
    teste::ServidorSmtp aberto(kUsuario, kSenha, false);
    ASSERT_TRUE(aberto.ativo()) << aberto.erro().toStdString();
    core::ContaEmail c = conta();
    c.porta = aberto.porta();
    // This server's own authority is needed, or the certificate could be refused first and the
    // missing login would go untested.
    c.autoridades = aberto.arquivoAutoridade();
    const core::ResultadoEmail r =
        core::EnviarFEmail(c, QStringLiteral("c@exemplo.com"), QStringLiteral("t"), QStringLiteral("x"), QString());
    EXPECT_FALSE(r.enviado);
    EXPECT_EQ(linhasLog(), QStringList{kErroConexao + r.erro});
    EXPECT_FALSE(aberto.eventos().contains(QStringLiteral("dados")));
    EXPECT_TRUE(aberto.mensagens().empty());
}

// The account is the program INI's; its password only in protected form.
TEST_F(Email, ContaDoIniDoPrograma) {
    const QString ini = core::arquivoIniPrograma();
    // ASSERT_TRUE returns from the enclosing function, so the lambda must return void; a failure
    // leaves the lambda, not the test.
    auto gravarIni = [&](const QString& senhaGravada) {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The port fills %1 first. The three-argument arg then fills %2 to %4 in one pass, so a
        // percent sign in a value is not taken for a marker; %2 serves both user and sender.
        f.write(QStringLiteral("[Geral]\r\nSalvar=1\r\n[EmailAutomatico]\r\nServidor=127.0.0.1\r\nPorta=%1\r\n"
                               "Usuario=%2\r\nSenha=%3\r\nRemetente=%2\r\nAutoridades=%4\r\n")
                    .arg(servidor->porta())
                    .arg(kUsuario, senhaGravada, servidor->arquivoAutoridade())
                    .toUtf8());
    };
    // Protected with the key file chosen in SetUp, which must still be the current one when the
    // account is read.
    gravarIni(core::proteger(kSenha));
    QFile gravado(ini);
    ASSERT_TRUE(gravado.open(QIODevice::ReadOnly));
    EXPECT_FALSE(gravado.readAll().contains(kSenha.toUtf8()));
    const core::ContaEmail lida = core::lerContaEmail(ini);
    EXPECT_EQ(lida.senha, kSenha);
    EXPECT_EQ(lida.porta, servidor->porta());

    core::Tfrmmodulo modulo;
    const size_t antes = servidor->mensagens().size();
    // No account is passed: the module takes it from the INI written above.
    EXPECT_TRUE(modulo.EnviarFEmail(QStringLiteral("c@exemplo.com"), QStringLiteral("t"), {}, {}).enviado);
    EXPECT_EQ(servidor->mensagens().size(), antes + 1);

    // A password protected under another installation's key: nothing is sent.
    QTemporaryDir outra;
    // The order matters: the password is protected while the other key is current, and the first
    // key is put back before the INI is read, so the two do not match.
    core::definirArquivoChaveInstalacao(outra.filePath(QStringLiteral("outra.chave")));
    const QString deOutra = core::proteger(kSenha);
    core::definirArquivoChaveInstalacao(pasta.filePath(QStringLiteral("ombrisa.chave")));
    gravarIni(deOutra);
    QFile::remove(pasta.filePath(QStringLiteral("logMANAGER.txt")));
    const core::ResultadoEmail r = modulo.EnviarFEmail(QStringLiteral("c@exemplo.com"), QStringLiteral("t"), {}, {});
    EXPECT_FALSE(r.enviado);
    // The message names the section and key to mend.
    EXPECT_TRUE(r.erro.contains(QStringLiteral("EmailAutomatico/Senha"))) << r.erro.toStdString();
    EXPECT_EQ(linhasLog(), QStringList{kErroConexao + r.erro});
    // The count still includes the successful send above, hence antes + 1 and not antes.
    EXPECT_EQ(servidor->mensagens().size(), antes + 1);
}

// com.ini's Email section: the kind of connection follows the port unless
// SegurancaCot names one; bad values are refused naming the key only.
TEST(EmailCom, SegurancaPortaESenhaDaSecaoEmail) {
    // Outside the fixture, so the directory and the key are set up here and the key path is
    // cleared by hand at the end.
    QTemporaryDir pasta;
    core::definirArquivoChaveInstalacao(pasta.filePath(QStringLiteral("ombrisa.chave")));
    const QString ini = pasta.filePath(QStringLiteral("com.ini"));
    // The first line stands before any section, as the reader must get past it to find [Email].
    const auto gravar = [&](const QString& porta, const QString& seguranca, const QString& senha) {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("999-001 BASE.FDB\r\n[Email]\r\nHostCot=smtp.loja.com.br\r\nPortCot=%1\r\n"
                               "SegurancaCot=%2\r\nPassCot=%3\r\nPadraoCot=compras@loja.com.br\r\n")
                    .arg(porta, seguranca, senha)
                    .toUtf8());
    };
    using S = platform::SegurancaSmtp;
    // Without a name, 465 means TLS from the first byte and 587 or 25 means STARTTLS. A name wins
    // over the port in any case of letters: 587 with "ssl" is Implicita.
    const struct {
        QString porta, seguranca;
        S esperada;
    } casos[] = {{"465", "", S::Implicita}, {"587", "", S::StartTls}, {"25", "", S::StartTls},
                 {"587", "ssl", S::Implicita}, {"465", "STARTTLS", S::StartTls}, {"25", "NENHUMA", S::Nenhuma}};
    for (const auto& k : casos) {
        gravar(k.porta, k.seguranca, core::proteger(kSenha));
        const core::ContaEmailCom c = core::lerEmailCom(ini);
        EXPECT_EQ(c.seguranca, k.esperada) << k.porta.toStdString() << " " << k.seguranca.toStdString();
        EXPECT_EQ(c.PortCot, k.porta.toInt());
        EXPECT_EQ(c.PassCot, kSenha);
        EXPECT_EQ(c.HostCot, QStringLiteral("smtp.loja.com.br"));
    }
    // The last password carries the ENC1: mark of a protected value, but what follows cannot be
    // decoded.
    const struct {
        QString porta, seguranca, senha, chave;
    } ruins[] = {{"x25", "", "s", "Email/PortCot"},
                 {"25", "TLS1", "s", "Email/SegurancaCot"},
                 {"25", "", QStringLiteral("ENC1:quebrado"), "Email/PassCot"}};
    for (const auto& k : ruins) {
        gravar(k.porta, k.seguranca, k.senha);
        // Caught by hand rather than with EXPECT_THROW, because the text has to name the key
        // without repeating the stored password.
        try {
            core::lerEmailCom(ini);
            ADD_FAILURE() << k.chave.toStdString();
        } catch (const core::ErroConfiguracao& e) {
            EXPECT_TRUE(e.texto().contains(k.chave)) << e.texto().toStdString();
            EXPECT_FALSE(e.texto().contains(QStringLiteral("quebrado")));
        }
    }
    core::definirArquivoChaveInstalacao(QString());
}

}  // namespace
