// A program folder of its own for a main-window test: the com.ini, the main
// and report databases where it names them, the key files, the first user
// "admin" with password "1234", and the data module made from them.
#pragma once

#include "app/principal.h"
#include "core/acesso.h"
#include "core/cript.h"
#include "core/modulo.h"
#include "core/segredo.h"
#include "platform/caminhos.h"
#include "platform/terminal.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace teste {

class ProgramaInstalado : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    BancoTeste banco;
    BancoTeste relatorio;
    RoteiroInstalado dialogos;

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
        // The module goes while pasta still exists: the members are destroyed after TearDown has
        // returned.
        core::definirModulo(nullptr);
        core::definirArquivoChaveCript(QString());
        core::definirArquivoChaveInstalacao(QString());
    }

    // The terminal store is put inside pasta, so the window's settings vanish with the test. The
    // window comes back neither shown nor logged in.
    std::unique_ptr<TfrmPrincipal> janela() {
        auto w = std::make_unique<TfrmPrincipal>();
        w->definirArmazemTerminal(
            std::make_unique<platform::ArmazemTerminalUsuario>(pasta.filePath(QStringLiteral("terminal.ini"))));
        return w;
    }
};

}  // namespace teste
