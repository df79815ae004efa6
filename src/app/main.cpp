// The program block: options for the set-up scripts, then the main window,
// the data module and the message loop.
#include "app/principal.h"
#include "boleto/ui/saida_tela.h"
#include "core/configuracao_local.h"
#include "core/instalacao.h"
#include "core/modulo.h"
#include "core/segredo.h"
#include "core/ui/dialogos_qt.h"
#include "db/motor.h"
#include "platform/caminhos.h"

#include <QApplication>
#include <QTextStream>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

// Settings that must be in place before the first database call.
void prepararAmbiente() {
    const QString pasta = qEnvironmentVariable("OMBRISA_PASTA");
    if (!pasta.isEmpty())
        platform::definirDiretorioAplicacao(pasta);
    const core::ConfigExe exe = core::lerConfigExe(core::arquivoIniPrograma());
    if (!exe.raizC.isEmpty())
        platform::definirRaizC(exe.raizC);
    db::prepararMotorEmbutido(platform::sDiretorioAplicacao() + QStringLiteral("/firebird"));
}

// com.ini has no writer: this prints the protected form of a secret typed on
// the standard input, for the administrator to paste after "senha ".
int imprimirProtegido() {
    std::string linha;
    std::getline(std::cin, linha);
    std::cout << core::proteger(QString::fromStdString(linha)).toStdString() << std::endl;
    return 0;
}

int criarBancos() {
    const core::ConfigCom config = core::lerComIni(platform::mapearCaminho(QStringLiteral("ini\\com.ini")));
    for (const QString& arquivo : core::prepararInstalacao(config))
        std::cout << "Banco de dados criado: " << arquivo.toStdString() << std::endl;
    return 0;
}

bool temOpcao(int argc, char** argv, const char* opcao) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], opcao) == 0)
            return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (temOpcao(argc, argv, "--proteger") || temOpcao(argc, argv, "--criar-bancos")) {
        QCoreApplication app(argc, argv);
        try {
            prepararAmbiente();
            return temOpcao(argc, argv, "--proteger") ? imprimirProtegido() : criarBancos();
        } catch (const std::exception& e) {
            std::cerr << e.what() << std::endl;
            return 1;
        }
    }

    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Ombrisa Sistemas"));
    core::definirDialogos(std::make_unique<core::DialogosQt>());
    boleto::instalarSaidaTela();
    try {
        prepararAmbiente();
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Varlento"), QString::fromUtf8(e.what()));
        return 1;
    }

    TfrmPrincipal principal;
    QApplication::processEvents();
    try {
        core::definirModulo(core::criarModulo());
    } catch (const core::FimDoPrograma&) {
        return 1;
    }
    if (core::frmmodulo().legendaPrincipal)
        principal.setWindowTitle(*core::frmmodulo().legendaPrincipal);
    principal.show();
    const int r = app.exec();
    core::definirModulo(nullptr);
    return r;
}
