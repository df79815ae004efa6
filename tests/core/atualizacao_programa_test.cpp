/*
 * Runs the program updater against a local FTP server and checks the resulting files, log,
 * failures and final message; it also covers the progress texts and the copying of a newer program
 * from a server folder to a client. In the updater tests, files are published under the server
 * folder, an updater runs on the local folder, and the outcome is then inspected. Modification
 * dates decide what is fetched, so a file's date is set after it is written, since writing changes
 * it.
 */
#include "core/atualizacao.h"
#include "core/atualizacao_programa.h"
#include "core/configuracao_local.h"
#include "core/erro.h"
#include "core/segredo.h"
#include "platform/caminhos.h"
#include "support/assinatura_teste.h"
#include "support/servidor_ftp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using teste::gravarArquivo;
using teste::lerArquivo;

const QDateTime kAntes(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC);
const QDateTime kDepois(QDate(2025, 6, 1), QTime(10, 0), Qt::UTC);

// Append mode opens the file for writing without truncating it, so only the date changes.
// ASSERT_TRUE returns from this function alone, and the calling test goes on after a failure.
void datar(const QString& arquivo, const QDateTime& quando) {
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::Append)) << arquivo.toStdString();
    ASSERT_TRUE(f.setFileTime(quando.toLocalTime(), QFileDevice::FileModificationTime));
}

// A zip with the given entries, made by Python's zipfile so that names such
// as "../x" can be written as they are.
QByteArray zip(const QList<QPair<QString, QByteArray>>& entradas) {
    QTemporaryDir d;
    const QString saida = d.filePath(QStringLiteral("a.zip"));
    QStringList args{QStringLiteral("-c"),
                     QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n"
                                    "for i in range(2, len(sys.argv), 2): z.writestr(sys.argv[i], sys.argv[i + 1])\nz.close()"),
                     saida};
    // Python sees "-c" as argv[0] and the output path as argv[1], so the pairs start at index 2:
    // two entries give six arguments and the loop visits 2 and 4. Contents travel as text on the
    // command line, so they must be UTF-8 without null bytes.
    for (const auto& e : entradas)
        args << e.first << QString::fromUtf8(e.second);
    QProcess::execute(QStringLiteral("/usr/bin/python3"), args);
    return lerArquivo(saida);
}

// Keeps a server tree and an installation in two temporary folders. Members are destroyed in
// reverse order, so the FTP server and the key go before the folders they use. Both pointers are
// filled in SetUp because their objects need paths inside those folders.
class AtualizacaoPrograma : public ::testing::Test {
protected:
    QTemporaryDir servidor, local;
    std::unique_ptr<teste::ChaveAssinatura> chave;
    std::unique_ptr<teste::ServidorFtp> ftp;
    QStringList avisosStatus;
    int chamadasBanco = 0;
    bool respostaBanco = true;

    void SetUp() override {
        // Made at the same path that atualizar hands to the updater, so what publicar signs is
        // checked against the matching key.
        chave = std::make_unique<teste::ChaveAssinatura>(local.filePath(QStringLiteral("ini/atualizacao.pem")));
        QDir(servidor.path()).mkpath(QStringLiteral("Downloads/atualizacao/varlento/BD/Update"));
        QDir(servidor.path()).mkpath(QStringLiteral("Downloads/atualizacao/Ferramentas"));
        ftp = std::make_unique<teste::ServidorFtp>(servidor.path(), QStringLiteral("ombrisa"), QStringLiteral("s3nh@"));
        ASSERT_TRUE(ftp->ativo()) << ftp->erro().toStdString();
        gravarArquivo(programa(), "programa antigo");
    }

    QString noServidor(const QString& relativo) const {
        return servidor.filePath(QStringLiteral("Downloads/atualizacao/") + relativo);
    }
    QString programa() const { return local.filePath(QStringLiteral("varlento")); }

    // A signed file on the server with its date.
    void publicar(const QString& relativo, const QByteArray& dados, const QDateTime& quando = kDepois) {
        // Signed first and dated second: writing gives the file the current time, which would
        // replace the date asked for.
        chave->gravarAssinado(noServidor(relativo), dados);
        datar(noServidor(relativo), quando);
    }

    // Port 0 means the fixture's own server; another value points the same settings at a different
    // port.
    core::ConfigFtp config(int porta = 0) const {
        core::ConfigFtp c;
        c.ftp = QStringLiteral("127.0.0.1");
        c.port = QString::number(porta ? porta : ftp->porta());
        c.usuario = QStringLiteral("ombrisa");
        c.senha = QStringLiteral("s3nh@");
        c.passivo = QStringLiteral("S");
        c.proxyTipo = QStringLiteral("fpcmNone");
        return c;
    }

    // Each call builds a new updater, so a second run in the same test knows of the first only
    // through what is on disk. The count in chamadasBanco adds up across runs.
    core::ResultadoSincronizacao atualizar(const core::ConfigFtp& c) {
        core::AtualizadorPrograma a(c, local.path(), QStringLiteral("varlento"),
                                    local.filePath(QStringLiteral("ini/atualizacao.pem")));
        core::AvisosAtualizacao avisos;
        avisos.status = [this](const QString& t) { avisosStatus << t; };
        avisos.atualizarBanco = [this] {
            ++chamadasBanco;
            return respostaBanco;
        };
        a.definirAvisos(avisos);
        return a.executar();
    }
    core::ResultadoSincronizacao atualizar() { return atualizar(config()); }
    QString log() const { return QString::fromUtf8(lerArquivo(local.filePath(QStringLiteral("logUpdate.txt")))); }
};

// Each name tells how the server's copy compares: novo is newer and is fetched, igual has the same
// date and is skipped, antigo is older and is skipped, and faltando has no local copy, so it is
// fetched despite its old date. Files from the server's varlento folder land in the installation
// root, while Ferramentas keeps its own folder.
TEST_F(AtualizacaoPrograma, BaixaSoOQueEhMaisNovoNoServidor) {
    publicar(QStringLiteral("varlento/novo.txt"), "servidor novo");
    publicar(QStringLiteral("varlento/igual.txt"), "servidor igual");
    publicar(QStringLiteral("varlento/antigo.txt"), "servidor antigo", kAntes);
    publicar(QStringLiteral("varlento/faltando.txt"), "servidor faltando", kAntes);
    publicar(QStringLiteral("Ferramentas/ferramenta.txt"), "ferramenta");
    for (const char* n : {"novo.txt", "igual.txt", "antigo.txt"})
        gravarArquivo(local.filePath(QString::fromLatin1(n)), "local");
    datar(local.filePath(QStringLiteral("novo.txt")), kAntes);
    datar(local.filePath(QStringLiteral("igual.txt")), kDepois);
    datar(local.filePath(QStringLiteral("antigo.txt")), kDepois);

    const core::ResultadoSincronizacao r = atualizar();
    EXPECT_TRUE(r.erroConexao.isEmpty()) << r.erroConexao.toStdString();
    EXPECT_TRUE(r.falhas.isEmpty()) << r.falhas.join('\n').toStdString();
    EXPECT_EQ(lerArquivo(local.filePath(QStringLiteral("novo.txt"))), "servidor novo");
    EXPECT_EQ(lerArquivo(local.filePath(QStringLiteral("igual.txt"))), "local");
    EXPECT_EQ(lerArquivo(local.filePath(QStringLiteral("antigo.txt"))), "local");
    EXPECT_EQ(lerArquivo(local.filePath(QStringLiteral("faltando.txt"))), "servidor faltando");
    EXPECT_EQ(lerArquivo(local.filePath(QStringLiteral("Ferramentas/ferramenta.txt"))), "ferramenta");
    EXPECT_TRUE(QDir(local.filePath(QStringLiteral("BD/Update"))).exists());
    EXPECT_FALSE(r.precisaReiniciar);
    EXPECT_FALSE(r.precisaAtualizarBanco);
    EXPECT_EQ(chamadasBanco, 0);
    EXPECT_EQ(core::AtualizadorPrograma::mensagemFinal(r), QStringLiteral("Sistema atualizado com sucesso!"));
    // no signature or half-written file is left beside the downloads
    EXPECT_EQ(QDir(local.path()).entryList({QStringLiteral(".~*"), QStringLiteral("*.sig")}, QDir::Files | QDir::Hidden),
              QStringList());

    const QString l = log();
    for (const char* passo : {"Verificando atualizações....", "Atualizando arquivos na Raiz.", "Atualizado arquivos na Raiz.",
                              "Atualizando arquivos de suporte.", "Atualizado arquivos de suporte.",
                              "Atualizando arquivos de banco de dados.", "Atualizado arquivos de banco de dados.",
                              "Arquivos Atualizados."})
        EXPECT_TRUE(l.contains(QStringLiteral("] : ") + QString::fromUtf8(passo))) << passo;
    // Without the multiline option "^" matches only the beginning of the text, so this checks the
    // stamp of the first log entry.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\\] : ")).match(l).hasMatch());

    // the downloads took the server's dates: a second pass fetches nothing
    gravarArquivo(local.filePath(QStringLiteral("novo.txt")), "mexido");
    // Rewriting the file gave it the current time, so its date is put back to the server's. The
    // text "mexido" then survives only if equal dates count as up to date.
    datar(local.filePath(QStringLiteral("novo.txt")), kDepois);
    atualizar();
    EXPECT_EQ(lerArquivo(local.filePath(QStringLiteral("novo.txt"))), "mexido");
}

// One bad file must not stop the others: two downloads are refused, one for a signature made over
// other bytes and one for having none, while bom.txt still arrives.
TEST_F(AtualizacaoPrograma, AssinaturaQueNaoConfereDeixaOArquivoLocal) {
    publicar(QStringLiteral("varlento/adulterado.txt"), "original");
    // Overwrites the data but leaves the signature made for "original" beside it. The date has to
    // be set again after this write.
    gravarArquivo(noServidor(QStringLiteral("varlento/adulterado.txt")), "adulterado");
    datar(noServidor(QStringLiteral("varlento/adulterado.txt")), kDepois);
    gravarArquivo(noServidor(QStringLiteral("Ferramentas/sem_assinatura.txt")), "sem assinatura");
    datar(noServidor(QStringLiteral("Ferramentas/sem_assinatura.txt")), kDepois);
    publicar(QStringLiteral("Ferramentas/bom.txt"), "bom");
    gravarArquivo(local.filePath(QStringLiteral("adulterado.txt")), "local");
    // Older than the server's copy, so the updater has a reason to fetch it; otherwise "local"
    // would survive without the signature being checked.
    datar(local.filePath(QStringLiteral("adulterado.txt")), kAntes);

    core::ConfigFtp ativo = config();
    ativo.passivo = QStringLiteral("N");  // active transfers: the server connects back
    const core::ResultadoSincronizacao r = atualizar(ativo);
    EXPECT_EQ(lerArquivo(local.filePath(QStringLiteral("adulterado.txt"))), "local");
    EXPECT_FALSE(QFile::exists(local.filePath(QStringLiteral("Ferramentas/sem_assinatura.txt"))));
    EXPECT_EQ(lerArquivo(local.filePath(QStringLiteral("Ferramentas/bom.txt"))), "bom");
    ASSERT_EQ(r.falhas.size(), 2);
    const QString mensagem = core::AtualizadorPrograma::mensagemFinal(r);
    EXPECT_FALSE(mensagem.contains(QStringLiteral("sucesso")));
    EXPECT_TRUE(mensagem.contains(QStringLiteral("adulterado.txt")));
    EXPECT_TRUE(mensagem.contains(QStringLiteral("Não foi possível baixar sem_assinatura.txt | Motivo: ")));
    EXPECT_TRUE(log().contains(QStringLiteral("A assinatura de adulterado.txt não confere")));
    // Names that begin with a dot are hidden, so the listing needs QDir::Hidden to catch a
    // leftover temporary file.
    EXPECT_EQ(QDir(local.path()).entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden), QStringList());
}

// An archive named after the program is unpacked into the installation root. The old program ends
// up in varlento_Backup, the "varlento" entry takes its place, and the entry with a folder in its
// name lands in rel.
TEST_F(AtualizacaoPrograma, ArquivoDoProgramaTrocaOProgramaEPedeReinicio) {
    publicar(QStringLiteral("varlento/varlento.zip"),
             zip({{QStringLiteral("varlento"), "programa novo"}, {QStringLiteral("rel/f000001.xml"), "<relatorio/>"}}));
    const core::ResultadoSincronizacao r = atualizar();
    EXPECT_TRUE(r.falhas.isEmpty()) << r.falhas.join('\n').toStdString();
    EXPECT_TRUE(r.precisaReiniciar);
    EXPECT_EQ(lerArquivo(programa()), "programa novo");
    EXPECT_EQ(lerArquivo(local.filePath(QStringLiteral("varlento_Backup"))), "programa antigo");
    EXPECT_EQ(lerArquivo(local.filePath(QStringLiteral("rel/f000001.xml"))), "<relatorio/>");
    EXPECT_EQ(core::AtualizadorPrograma::mensagemFinal(r), QStringLiteral("Sistema atualizado com sucesso, e irá reiniciar."));
}

TEST_F(AtualizacaoPrograma, NomeDoArquivoDoProgramaEmOutraCaixa) {
    // the restart flag ignores case; the rename of the running program does not,
    // and only an exact ".zip" is unpacked
    struct Caso {
        const char* nome;
        bool descompacta;
    } casos[] = {{"Varlento.zip", true}, {"VARLENTO.ZIP", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Emptied so that the previous round's archive is not offered again. The local leiame.txt
        // is removed below too, or the second case would find the first one's file.
        QDir(noServidor(QStringLiteral("varlento"))).removeRecursively();
        QDir().mkpath(noServidor(QStringLiteral("varlento")));
        publicar(QStringLiteral("varlento/") + QString::fromLatin1(c.nome), zip({{QStringLiteral("leiame.txt"), "novo"}}));
        QFile::remove(local.filePath(QStringLiteral("leiame.txt")));
        const core::ResultadoSincronizacao r = atualizar();
        EXPECT_TRUE(r.falhas.isEmpty()) << r.falhas.join('\n').toStdString();
        EXPECT_TRUE(r.precisaReiniciar);
        EXPECT_EQ(lerArquivo(programa()), "programa antigo");
        EXPECT_FALSE(QFile::exists(local.filePath(QStringLiteral("varlento_Backup"))));
        EXPECT_EQ(QFile::exists(local.filePath(QStringLiteral("leiame.txt"))), c.descompacta);
    }
}

// Four archives that must be refused, each under the exact name that replaces the program. The
// first lists a "varlento" entry before the one that leaves the folder, so a program already
// written from it would have to be put back. After each refusal the old contents are in place, no
// backup remains, no restart is asked for and a single failure gives the reason.
TEST_F(AtualizacaoPrograma, ArquivoQueSaiDaPastaOuNaoAbreDevolveOPrograma) {
    struct Caso {
        const char* nome;
        QByteArray conteudo;
        const char* motivo;
    } casos[] = {
        {"caminho para fora", zip({{QStringLiteral("varlento"), "intruso"}, {QStringLiteral("../fora.txt"), "x"}}),
         "sairia da pasta de destino"},
        {"caminho absoluto", zip({{QStringLiteral("/tmp/ombrisa_absoluto.txt"), "x"}}), "sairia da pasta de destino"},
        {"arquivo danificado", QByteArray("PK\x03\x04 isto nao e um zip"), "Não foi possível descompactar"},
        {"sem o programa", zip({{QStringLiteral("outro.txt"), "x"}}), "não trouxe o programa"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Every round publishes with the same date, so a copy kept from the previous one would
        // count as up to date and the new archive would not be fetched.
        QFile::remove(local.filePath(QStringLiteral("varlento.zip")));
        publicar(QStringLiteral("varlento/varlento.zip"), c.conteudo);
        const core::ResultadoSincronizacao r = atualizar();
        EXPECT_EQ(lerArquivo(programa()), "programa antigo");
        EXPECT_FALSE(QFile::exists(local.filePath(QStringLiteral("varlento_Backup"))));
        EXPECT_FALSE(r.precisaReiniciar);
        ASSERT_EQ(r.falhas.size(), 1);
        EXPECT_TRUE(r.falhas[0].contains(QString::fromUtf8(c.motivo))) << r.falhas[0].toStdString();
        EXPECT_FALSE(core::AtualizadorPrograma::mensagemFinal(r).contains(QStringLiteral("sucesso")));
    }
    EXPECT_FALSE(QFile::exists(QDir(local.path()).absoluteFilePath(QStringLiteral("../fora.txt"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/ombrisa_absoluto.txt")));
}

// The archive is unpacked in the folder it was downloaded to, and the atualizarBanco callback runs
// once. When it answers true, the final message is the plain success one.
TEST_F(AtualizacaoPrograma, BancoNovoAtualizaAEstruturaDepoisDaTransferencia) {
    publicar(QStringLiteral("varlento/BD/Update/BANCONOVO.zip"), zip({{QStringLiteral("basenovo.fdb"), "banco"}}));
    publicar(QStringLiteral("Ferramentas/depois.txt"), "x");
    const core::ResultadoSincronizacao r = atualizar();
    EXPECT_TRUE(r.precisaAtualizarBanco);
    EXPECT_EQ(chamadasBanco, 1);
    EXPECT_EQ(lerArquivo(local.filePath(QStringLiteral("BD/Update/basenovo.fdb"))), "banco");
    EXPECT_EQ(core::AtualizadorPrograma::mensagemFinal(r), QStringLiteral("Sistema atualizado com sucesso!"));

    // a structure update that did not complete is a failure of the run
    publicar(QStringLiteral("varlento/BD/Update/BANCONOVO.zip"), zip({{QStringLiteral("basenovo.fdb"), "banco 2"}}),
             kDepois.addDays(1));
    // The second archive is dated a day after the first; with the same date it would be skipped
    // and the callback not reached. The count of 2 below includes the first run.
    respostaBanco = false;
    const core::ResultadoSincronizacao r2 = atualizar();
    EXPECT_EQ(chamadasBanco, 2);
    EXPECT_FALSE(core::AtualizadorPrograma::mensagemFinal(r2).contains(QStringLiteral("sucesso")));
}

TEST_F(AtualizacaoPrograma, PastaDoBancoVaziaEhRecriadaEComArquivosMantida) {
    QDir().mkpath(local.filePath(QStringLiteral("BD/Update")));
    // Has no counterpart on the server, whose BD/Update is empty, and the run must leave it alone.
    gravarArquivo(local.filePath(QStringLiteral("BD/Update/guardado.txt")), "fica");
    atualizar();
    EXPECT_EQ(lerArquivo(local.filePath(QStringLiteral("BD/Update/guardado.txt"))), "fica");
}

TEST_F(AtualizacaoPrograma, ServidorInacessivelNaoMudaNada) {
    publicar(QStringLiteral("varlento/novo.txt"), "x");
    // Connection trouble comes back in erroConexao, not as an exception. Neither the new file nor
    // the Ferramentas folder may appear, so making folders has to wait for the connection as well.
    const core::ResultadoSincronizacao r = atualizar(config(teste::portaLivre()));
    ASSERT_FALSE(r.erroConexao.isEmpty());
    EXPECT_EQ(core::AtualizadorPrograma::mensagemFinal(r),
              QStringLiteral("Erro ao acessar o servidor de atualização: \nMensagem de Erro: ") + r.erroConexao);
    EXPECT_FALSE(QFile::exists(local.filePath(QStringLiteral("novo.txt"))));
    EXPECT_FALSE(QDir(local.filePath(QStringLiteral("Ferramentas"))).exists());

    // a wrong password is refused by the server the same way
    core::ConfigFtp c = config();
    c.senha = QStringLiteral("outra");
    EXPECT_FALSE(atualizar(c).erroConexao.isEmpty());
    EXPECT_FALSE(QFile::exists(local.filePath(QStringLiteral("novo.txt"))));

    // with TLS required, a server without it gets no login in the clear
    const QString ini = local.filePath(QStringLiteral("ini/FTPConfig.ini"));
    // config() does not set exigirTls, so the flag read back below has to come from this line,
    // kept through the save.
    gravarArquivo(ini, "[CONEXAO]\nExigirTLS=S\n");
    // This setting is made by a free function and outlives the test. It stays the same for the
    // save and the read, and is reset before the ASSERT below, which could leave the test early.
    core::definirArquivoChaveInstalacao(local.filePath(QStringLiteral("ombrisa.chave")));
    core::gravarConfigFtp(ini, config());  // the settings screen's save keeps the key
    c = core::lerConfigFtp(ini);
    core::definirArquivoChaveInstalacao(QString());
    ASSERT_TRUE(c.exigirTls);
    EXPECT_FALSE(atualizar(c).erroConexao.isEmpty());
    EXPECT_FALSE(QFile::exists(local.filePath(QStringLiteral("novo.txt"))));
}

TEST_F(AtualizacaoPrograma, ProxyHttpLevaAsConexoesPeloTunel) {
    publicar(QStringLiteral("Ferramentas/pelo_proxy.txt"), "tunel");
    teste::ProxyHttp proxy;
    ASSERT_GT(proxy.porta(), 0);
    core::ConfigFtp c = config();
    c.proxyTipo = QStringLiteral("fpcmHttpProxyWithFtp");
    c.proxyHost = QStringLiteral("127.0.0.1");
    c.proxyPort = QString::number(proxy.porta());
    const core::ResultadoSincronizacao r = atualizar(c);
    EXPECT_TRUE(r.erroConexao.isEmpty()) << r.erroConexao.toStdString();
    EXPECT_EQ(lerArquivo(local.filePath(QStringLiteral("Ferramentas/pelo_proxy.txt"))), "tunel");
    // The file would also arrive over a direct connection, so the proxy's own list is what proves
    // the route. The entry looked for is the FTP server's address and control port.
    EXPECT_TRUE(proxy.tuneis().contains(QStringLiteral("127.0.0.1:%1").arg(ftp->porta())));
}

// Each case spoils one thing in a valid configuration. It is tried on validarConfigFtp directly
// and then through the updater, which must throw core::Erro here instead of filling erroConexao as
// it does for an unreachable server.
TEST_F(AtualizacaoPrograma, ConfiguracaoRecusadaAntesDeConectar) {
    struct Caso {
        const char* nome;
        std::function<void(core::ConfigFtp&)> mudar;
        const char* mensagem;
    } casos[] = {
        {"senha ilegível", [](core::ConfigFtp& c) { c.senhaIlegivel = true; }, "não pôde ser lida"},
        {"sem servidor", [](core::ConfigFtp& c) { c.ftp.clear(); }, "não está configurado"},
        {"proxy de outro tipo", [](core::ConfigFtp& c) { c.proxyTipo = QStringLiteral("fpcmSite"); }, "\"fpcmSite\" não é aceito"},
        {"proxy HTTP sem endereço", [](core::ConfigFtp& c) { c.proxyTipo = QStringLiteral("fpcmHttpProxyWithFtp"); },
         "não tem endereço"},
    };
    publicar(QStringLiteral("varlento/novo.txt"), "x");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        core::ConfigFtp c = config();
        caso.mudar(c);
        try {
            core::validarConfigFtp(c);
            ADD_FAILURE() << "aceita";
        } catch (const core::Erro& e) {
            EXPECT_TRUE(e.texto().contains(QString::fromUtf8(caso.mensagem))) << e.texto().toStdString();
        }
        EXPECT_THROW(atualizar(c), core::Erro);
        EXPECT_FALSE(QFile::exists(local.filePath(QStringLiteral("novo.txt"))));
    }
    core::ConfigFtp c = config();
    // With an address the HTTP proxy is accepted, even though proxyPort is not filled in.
    c.proxyTipo = QStringLiteral("fpcmHttpProxyWithFtp");
    c.proxyHost = QStringLiteral("127.0.0.1");
    EXPECT_NO_THROW(core::validarConfigFtp(c));
}

TEST(ProgressoAtualizacao, TextosDaTransferencia) {
    // Sizes are cut to whole kilobytes: 512000 / 1024 gives 500, which is also the position, and
    // 1024000 / 1024 gives 1000, shown as "1.000". The percentage uses those kilobytes too, so
    // 1023 of 3072 bytes is 0 of 3 KB and "0%", not 33%. For a size under 1 KB the bytes serve
    // instead: 300 of 600 gives "50%".
    struct Caso {
        qint64 recebidos, tamanho;
        int posicao;
        const char *porcentagem, *transferidos;
    } casos[] = {
        {512000, 1024000, 500, "50%", "500 KB de 1.000 KB"},
        {0, 5 * 1024 * 1024, 0, "0%", "0 KB de 5.120 KB"},
        {1023, 3 * 1024, 0, "0%", "0 KB de 3 KB"},
        {3 * 1024, 3 * 1024, 3, "100%", "3 KB de 3 KB"},
        {300, 600, 0, "50%", "0 KB de 0 KB"},  // under 1 KB: no division by zero
    };
    for (const Caso& c : casos) {
        const core::TextosProgresso t = core::textosProgresso(c.recebidos, c.tamanho);
        EXPECT_EQ(t.posicao, c.posicao) << c.recebidos;
        EXPECT_EQ(t.porcentagem, QString::fromUtf8(c.porcentagem)) << c.recebidos;
        EXPECT_EQ(t.transferidos, QString::fromUtf8(c.transferidos)) << c.recebidos;
    }
}

class CopiaCliente : public ::testing::Test {
protected:
    QTemporaryDir servidor, local;
    QString origem() const { return servidor.filePath(QStringLiteral("varlento")); }
    QString destino() const { return local.filePath(QStringLiteral("atualizacao/varlento")); }
};

TEST_F(CopiaCliente, CopiaSoVersaoMaisNovaComoNumero) {
    gravarArquivo(origem(), "x OMBRISA-VERSAO:1.0.0.27 x");
    gravarArquivo(origem() + QStringLiteral(".sig"), "assinatura");
    datar(origem(), kAntes);
    // no folder, no question: the folder is made and the file copied with its signature and date
    int perguntas = 0;
    auto sobrepor = [&] {
        ++perguntas;
        return false;
    };
    ASSERT_TRUE(core::copiaNecessaria(origem(), destino()));
    EXPECT_EQ(core::CopyFile(origem(), destino(), sobrepor), core::ResultadoCopia::Copiado);
    EXPECT_EQ(perguntas, 0);
    EXPECT_EQ(lerArquivo(destino()), "x OMBRISA-VERSAO:1.0.0.27 x");
    EXPECT_EQ(lerArquivo(destino() + QStringLiteral(".sig")), "assinatura");
    EXPECT_EQ(QFileInfo(destino()).lastModified().toUTC(), kAntes);

    EXPECT_FALSE(core::copiaNecessaria(origem(), destino()));  // equal versions
    gravarArquivo(destino(), "y OMBRISA-VERSAO:1.0.0.9 y");    // ".9" is older than ".27"
    EXPECT_TRUE(core::copiaNecessaria(origem(), destino()));
    gravarArquivo(destino(), "y OMBRISA-VERSAO:1.0.1.0 y");
    EXPECT_FALSE(core::copiaNecessaria(origem(), destino()));
    EXPECT_FALSE(core::copiaNecessaria(servidor.filePath(QStringLiteral("nada")), destino()));
}

TEST_F(CopiaCliente, DestinoExistentePerguntaAntesDeSobrepor) {
    gravarArquivo(origem(), "x OMBRISA-VERSAO:2.0.0.0 x");
    gravarArquivo(destino(), "y OMBRISA-VERSAO:1.0.0.0 y");
    int perguntas = 0;
    // The comma expression counts the question and then answers false. A refusal must leave the
    // old program as it was.
    EXPECT_EQ(core::CopyFile(origem(), destino(), [&] { return ++perguntas, false; }), core::ResultadoCopia::Recusado);
    EXPECT_EQ(perguntas, 1);
    EXPECT_EQ(lerArquivo(destino()), "y OMBRISA-VERSAO:1.0.0.0 y");
    qint64 ultimo = 0;
    // The source has no .sig file in this test and the copy still succeeds. The last progress call
    // must report the full file size.
    EXPECT_EQ(core::CopyFile(origem(), destino(), [] { return true; }, [&](qint64 n, qint64) { ultimo = n; }),
              core::ResultadoCopia::Copiado);
    EXPECT_EQ(ultimo, QFileInfo(origem()).size());
    EXPECT_EQ(lerArquivo(destino()), "x OMBRISA-VERSAO:2.0.0.0 x");
}

TEST_F(CopiaCliente, PastaDoServidorEhConfiguravel) {
    platform::definirDiretorioAplicacao(local.path());
    // With no setting yet, the folder is built from the server's name under /mnt. Once the INI
    // file gives AtualizacaoServidor, that path is used as written and the name no longer matters.
    EXPECT_EQ(core::pastaAtualizacaoServidor(QStringLiteral("SERVIDOR")),
              QStringLiteral("/mnt/SERVIDOR/c/Ombrisa/server/atualizacao"));
    gravarArquivo(core::arquivoIniPrograma(), "[Caminhos]\nAtualizacaoServidor=/srv/ombrisa/atualizacao\n");
    EXPECT_EQ(core::pastaAtualizacaoServidor(QStringLiteral("SERVIDOR")), QStringLiteral("/srv/ombrisa/atualizacao"));
}

}  // namespace
