// The quote's e-mail through a local SMTP server: the PDF beside the program,
// the quotes' own keys of ini/com.ini, the message, the one resend, and the
// refusals that end the route before any connection.
#include "orcamentos/email_orcamento.h"

#include "core/formatos.h"
#include "core/relatorios.h"
#include "core/segredo.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "support/servidor_smtp.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Seguranca = teste::ServidorSmtp::Seguranca;

// Used as login, as sender and as PadraoOrc, so the tests compare all of these with one value.
const QString kUsuario = QStringLiteral("orcamentos@loja.com.br");
const QString kSenha = QStringLiteral("s3nha-dos-orcamentos");
// The accented letter is deliberate: the name passes through the PDF text, the file name and the
// attachment name.
const QString kCliente = QStringLiteral("JOÃO DA SILVA");

// Fixture that runs the whole e-mail route in a temporary program folder. comIni writes the
// settings, enviar runs the route, and roteiro stands in for the dialogs: it records each call and
// supplies the texts a user would type.
class EmailOrcamento : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    // Second connection the route takes; here it opens the same database, and the report work row
    // is read back through it.
    db::Conexao local{db::Modo::Explicito};
    // Plays the program folder: key file, template, settings and PDFs all live here and disappear
    // with the fixture.
    QTemporaryDir pasta;
    teste::RoteiroInstalado roteiro;

    // The program folder and the key file are set here, before a test can call comIni, whose
    // default password goes through core::proteger.
    void SetUp() override {
        core::adotarFormatosBrasileiros();
        conexao.abrir(banco.parametros());
        local.abrir(banco.parametros());
        platform::definirDiretorioAplicacao(pasta.path());
        core::definirArquivoChaveInstalacao(pasta.filePath(QStringLiteral("ombrisa.chave")));
        // QFile::copy does not create folders, so rel must exist before the template is copied.
        // OMBRISA_FONTES has to name the folder that holds rel/f000069.xml.
        QDir().mkpath(pasta.filePath(QStringLiteral("rel")));
        QFile::copy(qEnvironmentVariable("OMBRISA_FONTES") + QStringLiteral("/rel/f000069.xml"),
                    pasta.filePath(QStringLiteral("rel/f000069.xml")));
        conexao.executar(QStringLiteral("insert into c000008 (CODIGO, NOME, F_VENDEDOR, SITUACAO) values ('000001', "
                                        "'ANA VENDEDORA', 1, 1)"));
        conexao.executar(QStringLiteral("insert into c000007 (CODIGO, NOME, EMAIL, SITUACAO) values ('000001', "
                                        "'JOÃO DA SILVA', 'joao@cliente.com.br', 1)"));
        // The route also reads through local, which sees the registers only after this commit.
        conexao.confirmar();
        orcamentos::Orcamento o;
        o.cabecalho.CODIGO = QStringLiteral("000123");
        o.cabecalho.DATA = QDateTime(QDate(2026, 3, 10), QTime(9, 30));
        o.cabecalho.CODCLIENTE = QStringLiteral("000001");
        o.cabecalho.CODVENDEDOR = QStringLiteral("000001");
        orcamentos::ItemOrcamento i;
        i.CODPRODUTO = QStringLiteral("000123");
        i.PRODUTO = QStringLiteral("ARROZ TIPO 1");
        i.QTDE = 2;
        i.UNITARIO = core::Moeda::deCentavos(1050);
        i.TOTAL = core::Moeda::deCentavos(2100);
        // adicionarItem brings the header total up to date (2 x 10.50 = 21.00). The instalment
        // below copies that total, so it has to be built after this call.
        o.adicionarItem(i);
        orcamentos::Parcela p;
        p.PRESTACAO = 1;
        p.VALOR = o.cabecalho.TOTAL;
        p.TIPO = QStringLiteral("DINHEIRO");
        p.VENCIMENTO = o.cabecalho.DATA;
        o.plano.push_back(p);
        o.gravar(conexao);
    }
    // Both settings outlive the fixture object. Without the reset, the next test would start with
    // paths inside a folder already deleted.
    void TearDown() override {
        core::definirArquivoChaveInstalacao(QString());
        platform::definirDiretorioAplicacao({});
    }
    // The purchase orders' keys are there too, pointing elsewhere: the quotes must not read them.
    QString comIni(const QString& host, const QString& porta, const QString& extra = {},
                   const QString& senha = core::proteger(kSenha)) {
        const QString arquivo = pasta.filePath(QStringLiteral("ini/com.ini"));
        QDir().mkpath(pasta.filePath(QStringLiteral("ini")));
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The five-argument arg call replaces all markers in one pass, so a percent sign inside
        // the protected password is not taken for a marker. The extra lines come last and so still
        // fall under [Email]. Truncate makes each call start from a whole new file.
        f.write(QStringLiteral("999-001 BASE.FDB\r\n[Email]\r\nHostCot=cotacoes.invalid\r\nPortCot=2525\r\n"
                               "HostOrc=%1\r\nPortOrc=%2\r\nUserOrc=%3\r\nPassOrc=%4\r\nAssuntoOrc=Seu orçamento\r\n"
                               "Mensagem=Segue o orçamento pedido.\r\nPadraoOrc=%3\r\n%5")
                    .arg(host, porta, kUsuario, senha, extra)
                    .toUtf8());
        return arquivo;
    }
    // Settings for a running test server, including its own authority file for the TLS check. Mind
    // the order: senha comes before extra here, while the other overload takes extra before senha.
    QString comIni(const teste::ServidorSmtp& s, const QString& senha = core::proteger(kSenha),
                   const QString& extra = {}) {
        return comIni(QStringLiteral("127.0.0.1"), QString::number(s.porta()),
                      QStringLiteral("AutoridadesOrc=%1\r\n").arg(s.arquivoAutoridade()) + extra, senha);
    }
    // The commit is skipped when the route throws, as it does without a template.
    void enviar(const QString& ini) {
        orcamentos::FormatoImpressao f;
        orcamentos::enviarOrcamentoEmail(conexao, local, QStringLiteral("000123"), kCliente, ini, pasta.path(), f);
        conexao.confirmar();
    }
    QString pdf() const { return pasta.filePath(QStringLiteral("PDF/000123-JOÃO DA SILVA.pdf")); }
    // Gives an empty array when the file is missing, so a check for the %PDF mark fails plainly
    // instead of stopping the run.
    QByteArray lerPdf() const {
        QFile f(pdf());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Empty when no dialog was shown, since back() on an empty list is undefined.
    QString ultimoTexto() { return roteiro->chamadas.empty() ? QString() : roteiro->chamadas.back().texto; }
};

// The account's refusals, each after the PDF was written and before any
// connection; the report work row is not touched by this route.
TEST_F(EmailOrcamento, ContaRecusadaDepoisDoPdf) {
    // An empty host, a port that is not a number and an unknown security word. The last two
    // messages must name the setting at fault as section/key.
    const struct {
        QString host, porta, extra, mensagem;
    } casos[] = {
        {{}, QStringLiteral("587"), {}, QStringLiteral("Favor configurar a conta de email!")},
        {QStringLiteral("127.0.0.1"), QStringLiteral("vinte e cinco"), {}, QStringLiteral("Email/PortOrc")},
        {QStringLiteral("127.0.0.1"), QStringLiteral("587"), QStringLiteral("SegurancaOrc=TALVEZ\r\n"),
         QStringLiteral("Email/SegurancaOrc")},
    };
    for (const auto& k : casos) {
        // The old PDF and the old dialog calls go first, so what is found afterwards comes from
        // this case alone.
        QFile::remove(pdf());
        roteiro->chamadas.clear();
        enviar(comIni(k.host, k.porta, k.extra));
        EXPECT_TRUE(lerPdf().startsWith("%PDF")) << k.mensagem.toStdString();
        ASSERT_EQ(roteiro->chamadas.size(), 1u) << k.mensagem.toStdString();
        EXPECT_EQ(roteiro->chamadas[0].tipo, QStringLiteral("erro"));
        EXPECT_EQ(roteiro->chamadas[0].titulo, QStringLiteral("Erro"));
        EXPECT_TRUE(ultimoTexto().contains(k.mensagem)) << ultimoTexto().toStdString();
    }
    const core::LinhaRelatorio linha = core::lerLinhaRelatorio(local);
    EXPECT_TRUE(linha.LINHA[7].isEmpty());
    EXPECT_TRUE(linha.LINHA[0].isEmpty());

    // the A4 page as the client gets it
    QProcess p;
    // Needs pdftotext on the path; the last argument sends the text to standard output. The page
    // read is the PDF left by the third case.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf(), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    // Column gaps and line breaks become single spaces, so code and description match as one
    // phrase wherever the layout puts them.
    const QString texto = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    for (const char* esperado : {"ORÇAMENTO Nº:", "Orçamento 000123", "NOME / RAZÃO SOCIAL: JOÃO DA SILVA",
                                 "RESPONSÁVEL: ANA VENDEDORA", "000123 ARROZ TIPO 1", "VALOR DOS PRODUTOS - R$: 21,00",
                                 "TOTAL DO ORÇAMENTO - R$: 21,00", "DINHEIRO", "NÃO É DOCUMENTO FISCAL"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();

    // without the template nothing is written or mailed
    QFile::remove(pdf());
    QFile::remove(pasta.filePath(QStringLiteral("rel/f000069.xml")));
    // A missing template comes out as an exception, unlike the account refusals, which end in a
    // dialog.
    EXPECT_THROW(enviar(comIni(QStringLiteral("127.0.0.1"), QStringLiteral("587"))), platform::ErroRelatorio);
    EXPECT_FALSE(QFile::exists(pdf()));
}

// A send refused at DATA goes once more; the message as the client gets it;
// a second e-mail replaces the PDF; a password kept in clear in the file
// still logs in.
TEST_F(EmailOrcamento, MensagemReenviadaUmaVezEPdfSubstituido) {
    // The final 1 makes the server refuse one send, so the first try fails and the resend passes.
    teste::ServidorSmtp servidor(kUsuario, kSenha, true, Seguranca::StartTls, 1);
    ASSERT_TRUE(servidor.ativo()) << servidor.erro().toStdString();
    enviar(comIni(servidor));
    EXPECT_EQ(ultimoTexto(), QStringLiteral("Email enviado com sucesso"));
    // The resend logs in again: two logins for the single message stored below.
    EXPECT_EQ(servidor.eventos().count(QStringLiteral("login-ok")), 2);
    const auto m = servidor.mensagens();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_TRUE(m[0].value(QStringLiteral("tls")).toBool());
    EXPECT_EQ(m[0].value(QStringLiteral("nome")).toString(), kUsuario);
    EXPECT_EQ(m[0].value(QStringLiteral("endereco")).toString(), kUsuario);
    EXPECT_EQ(m[0].value(QStringLiteral("para")).toArray(), QJsonArray{QStringLiteral("joao@cliente.com.br")});
    EXPECT_EQ(m[0].value(QStringLiteral("assunto")).toString(), QStringLiteral("Seu orçamento"));
    EXPECT_EQ(m[0].value(QStringLiteral("prioridade")).toString(), QStringLiteral("1 (Highest)"));
    const QJsonArray partes = m[0].value(QStringLiteral("partes")).toArray();
    ASSERT_EQ(partes.size(), 2);
    // The body is Latin-1, where E7 is the letter ç. The literal is split after it because the a
    // that follows would be read as one more hex digit. The thanks line is not in the settings
    // file; the route adds it.
    EXPECT_EQ(QByteArray::fromBase64(partes[0].toObject().value(QStringLiteral("base64")).toString().toLatin1()).trimmed(),
              QByteArray("Segue o or\xE7" "amento pedido.\r\n\r\nObrigado pela preferencia"));
    EXPECT_EQ(partes[1].toObject().value(QStringLiteral("arquivo")).toString(), QStringLiteral("000123-JOÃO DA SILVA.pdf"));
    // The attachment must match the file on disk byte for byte.
    EXPECT_EQ(QByteArray::fromBase64(partes[1].toObject().value(QStringLiteral("base64")).toString().toLatin1()),
              lerPdf());
    EXPECT_TRUE(lerPdf().startsWith("%PDF"));

    // Known junk in place of the PDF: finding %PDF after the second send proves the file was
    // replaced, not kept or appended to.
    QFile velho(pdf());
    ASSERT_TRUE(velho.open(QIODevice::WriteOnly | QIODevice::Truncate));
    velho.write("ANTIGO");
    velho.close();
    // kSenha goes in without core::proteger, the password as plain text. The server's one refusal
    // is already used up, so this send passes at the first try.
    enviar(comIni(servidor, kSenha));
    EXPECT_EQ(ultimoTexto(), QStringLiteral("Email enviado com sucesso"));
    ASSERT_EQ(servidor.mensagens().size(), 2u);
    EXPECT_TRUE(lerPdf().startsWith("%PDF"));
}

// What ends the route: both sends refused, a wrong password (not retried and
// never shown), a client without an address and no answer, a typed address
// with a line break; the last two before any connection.
TEST_F(EmailOrcamento, FalhasERecusasDoEndereco) {
    {
        // Two refusals cover both the send and its resend, so nothing gets through.
        teste::ServidorSmtp servidor(kUsuario, kSenha, true, Seguranca::Implicita, 2);
        ASSERT_TRUE(servidor.ativo()) << servidor.erro().toStdString();
        enviar(comIni(servidor, core::proteger(kSenha), QStringLiteral("SegurancaOrc=SSL\r\n")));
        EXPECT_TRUE(servidor.mensagens().empty());
        EXPECT_EQ(servidor.eventos().count(QStringLiteral("recusado")), 2);
        EXPECT_EQ(roteiro->chamadas.back().titulo, QStringLiteral("Erro"));
        EXPECT_TRUE(ultimoTexto().startsWith(QStringLiteral("Erro ao Enviar Email!\nMensagem: ")));
        // 451 is the server's SMTP reply code; it must reach the user inside the error text.
        EXPECT_TRUE(ultimoTexto().contains(QStringLiteral("451"))) << ultimoTexto().toStdString();
    }
    {
        // The server expects a different password from the one in the settings. A single event in
        // its log shows that the login was not tried again.
        teste::ServidorSmtp servidor(kUsuario, QStringLiteral("outra"), true, Seguranca::StartTls);
        ASSERT_TRUE(servidor.ativo());
        enviar(comIni(servidor));
        EXPECT_EQ(servidor.eventos(), QStringList{QStringLiteral("login-recusado")});
        EXPECT_TRUE(ultimoTexto().startsWith(QStringLiteral("Erro ao Enviar Email!\nMensagem: ")));
        EXPECT_FALSE(ultimoTexto().contains(kSenha));
    }
    // Without a stored address the route has to ask for one.
    conexao.executar(QStringLiteral("update c000007 set EMAIL = null"));
    conexao.confirmar();
    teste::ServidorSmtp servidor(kUsuario, kSenha, true, Seguranca::StartTls);
    ASSERT_TRUE(servidor.ativo());
    roteiro->chamadas.clear();
    // One answer for each of the three sends. The blank one ends after the question; the two with
    // line breaks bring a question and an error each, so 1 + 2 + 2 = 5 calls, with the errors at
    // positions 2 and 4.
    roteiro->textos = {QStringLiteral("  "), QStringLiteral("joao@cliente.com.br\r\nBcc: outro@fora.com"),
                       QStringLiteral("joao@cliente.com.br\nRCPT TO:<outro@fora.com>")};
    for (int k = 0; k < 3; ++k)
        enviar(comIni(servidor));
    ASSERT_EQ(roteiro->chamadas.size(), 5u);
    EXPECT_EQ(roteiro->chamadas[0].tipo, QStringLiteral("texto"));
    EXPECT_EQ(roteiro->chamadas[0].titulo, QStringLiteral("Email"));
    EXPECT_EQ(roteiro->chamadas[0].texto, QStringLiteral("Email do Cliente"));
    for (const size_t k : {size_t(2), size_t(4)}) {
        EXPECT_EQ(roteiro->chamadas[k].tipo, QStringLiteral("erro"));
        EXPECT_TRUE(roteiro->chamadas[k].texto.startsWith(QStringLiteral("Endereço de e-mail inválido")));
    }
    EXPECT_TRUE(servidor.eventos().isEmpty());

    // A semicolon separates addresses, and both must arrive as recipients.
    roteiro->textos = {QStringLiteral("joao@cliente.com.br; maria@cliente.com.br")};
    enviar(comIni(servidor));
    const auto m = servidor.mensagens();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].value(QStringLiteral("para")).toArray().size(), 2);
}

// The file name keeps "code-name.pdf" in the PDF folder whatever the name holds.
TEST(ArquivoPdfOrcamento, NomeSeguro) {
    // Slashes, backslashes, colons and control characters become one underscore each, and so does
    // a pair of dots: two pairs and two slashes give the four underscores before etc. An empty
    // name leaves just the code and the hyphen.
    const struct {
        QString nome, arquivo;
    } casos[] = {
        {QStringLiteral("JOÃO DA SILVA"), QStringLiteral("000123-JOÃO DA SILVA.pdf")},
        {QStringLiteral("A/B\\C:D"), QStringLiteral("000123-A_B_C_D.pdf")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("000123-____etc_passwd.pdf")},
        {QStringLiteral("LINHA\r\nDUAS\tTAB"), QStringLiteral("000123-LINHA__DUAS_TAB.pdf")},
        {QString(), QStringLiteral("000123-.pdf")},
    };
    for (const auto& k : casos) {
        // QFileInfo splits the path as text, so a separator left in the name would show up as a
        // different folder.
        const QFileInfo a(orcamentos::arquivoPdfOrcamento(QStringLiteral("/app"), QStringLiteral("000123"), k.nome));
        EXPECT_EQ(a.absolutePath(), QStringLiteral("/app/PDF")) << k.nome.toStdString();
        EXPECT_EQ(a.fileName(), k.arquivo) << k.nome.toStdString();
    }
}

}  // namespace
