#include "core/backup.h"
#include "core/configuracao_local.h"
#include "core/erro.h"
#include "db/banco.h"
#include "platform/caminhos.h"
#include "platform/descompactar.h"
#include "support/banco_teste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Backup : public ::testing::Test {
protected:
    QTemporaryDir raiz;
    teste::BancoTeste banco;
    QString programa, pastaBackup;
    const QDateTime quando{QDate(2019, 11, 5), QTime(14, 7, 31)};

    void SetUp() override {
        programa = raiz.filePath(QStringLiteral("Pasta do Programa"));
        pastaBackup = raiz.filePath(QStringLiteral("Cópias de Segurança/Backup"));
        QDir().mkpath(programa + QStringLiteral("/NFCE/2019"));
        // the program's BD folder is the test database's own folder
        ASSERT_TRUE(QFile::link(banco.pasta(), programa + QStringLiteral("/BD")));
        QFile nota(programa + QStringLiteral("/NFCE/2019/nota \"1\".xml"));
        ASSERT_TRUE(nota.open(QIODevice::WriteOnly));
        nota.write("<nfe/>");
    }
    core::OrigemBackup origem() const {
        core::OrigemBackup o;
        o.pastaPrograma = programa;
        o.programa = QStringLiteral("Varlento");
        o.pastaBackup = pastaBackup;
        o.acesso = banco.parametros();
        return o;
    }
};

// The archive takes the program's name and the minute, holds a restorable
// copy of the database and the NFCE folder, and a second run in the same
// minute adds to it; a missing backup folder is made.
TEST_F(Backup, ArquivoComBancoENotas) {
    const QString arquivo = core::realizarBackup(origem(), quando);
    EXPECT_EQ(arquivo, QDir(pastaBackup).filePath(QStringLiteral("Backup__Varlento__05-11-2019__14-07.zip")));
    QStringList entradas = platform::entradasArquivo(arquivo);
    entradas.sort();
    EXPECT_TRUE(entradas.contains(QStringLiteral("BD/base.fbk"))) << entradas.join(u' ').toStdString();
    EXPECT_TRUE(entradas.contains(QStringLiteral("NFCE/2019/nota \"1\".xml"))) << entradas.join(u' ').toStdString();
    EXPECT_EQ(QDir(pastaBackup).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("Backup__Varlento__05-11-2019__14-07.zip")});

    // the copy in the archive restores into a working database
    QTemporaryDir fora;
    platform::descompactar(arquivo, fora.path());
    db::Parametros destino = banco.parametros();
    destino.arquivo = fora.filePath(QStringLiteral("restaurado.fdb"));
    db::restaurar(fora.filePath(QStringLiteral("BD/base.fbk")), destino);
    db::Conexao c;
    c.abrir(destino);
    db::Consulta q(c, QStringLiteral("select count(*) from c000001"));
    ASSERT_TRUE(q.proxima());

    QFile outra(programa + QStringLiteral("/NFCE/2019/segunda.xml"));
    ASSERT_TRUE(outra.open(QIODevice::WriteOnly));
    outra.close();
    EXPECT_EQ(core::realizarBackup(origem(), quando.addSecs(20)), arquivo);
    EXPECT_TRUE(platform::entradasArquivo(arquivo).contains(QStringLiteral("NFCE/2019/segunda.xml")));
}

// An archiver that fails, a folder that cannot be made or a BD folder with no
// database: an error with the reason, and no archive left behind.
TEST_F(Backup, FalhasDizemOMotivo) {
    const QString antes = platform::programa7z();
    QFile falso(raiz.filePath(QStringLiteral("7z-falha")));
    ASSERT_TRUE(falso.open(QIODevice::WriteOnly));
    falso.write("#!/bin/sh\necho 'ERROR: sem espaco' >&2\nexit 2\n");
    falso.close();
    falso.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    platform::definirPrograma7z(falso.fileName());
    try {
        core::realizarBackup(origem(), quando);
        ADD_FAILURE() << "sem erro";
    } catch (const core::Erro& e) {
        EXPECT_TRUE(e.texto().contains(QStringLiteral("código 2"))) << e.texto().toStdString();
    }
    platform::definirPrograma7z(antes);
    EXPECT_TRUE(QDir(pastaBackup).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

    QFile arquivoNoCaminho(raiz.filePath(QStringLiteral("ocupado")));
    ASSERT_TRUE(arquivoNoCaminho.open(QIODevice::WriteOnly));
    arquivoNoCaminho.close();
    core::OrigemBackup o = origem();
    o.pastaBackup = arquivoNoCaminho.fileName() + QStringLiteral("/Backup");
    EXPECT_THROW(core::realizarBackup(o, quando), core::Erro);

    o = origem();
    o.pastaPrograma = raiz.filePath(QStringLiteral("vazio"));
    EXPECT_THROW(core::realizarBackup(o, quando), core::Erro);
}

}  // namespace

namespace {

// The backup folder and the extraction tool: the program INI's paths when it
// names them, else the installation's Windows paths mapped.
TEST(CaminhosConfigurados, IniOuPadraoMapeado) {
    QTemporaryDir pasta;
    const QString aplicacao = platform::sDiretorioAplicacao(), raiz = platform::raizC();
    platform::definirDiretorioAplicacao(pasta.path());
    platform::definirRaizC(pasta.filePath(QStringLiteral("C")));
    EXPECT_EQ(core::pastaBackupConfigurada(), platform::mapearCaminho(QStringLiteral("C:\\Ombrisa\\Backup\\")));
    EXPECT_EQ(core::programaExtrairXml(), pasta.filePath(QStringLiteral("C/Ombrisa/Server/Trelvado.exe")));
    QFile ini(core::arquivoIniPrograma());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Caminhos]\r\nBackup=/srv/copias\r\nExtrairXML=C:\\Ferramentas\\xml.sh\r\n");
    ini.close();
    EXPECT_EQ(core::pastaBackupConfigurada(), QStringLiteral("/srv/copias"));
    EXPECT_EQ(core::programaExtrairXml(), pasta.filePath(QStringLiteral("C/Ferramentas/xml.sh")));
    platform::definirDiretorioAplicacao(aplicacao);
    platform::definirRaizC(raiz);
}

}  // namespace
