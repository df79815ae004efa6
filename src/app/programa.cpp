// The program block: options for the set-up scripts, then the main window,
// the data module and the message loop.
#include "app/programa.h"
#include "app/principal.h"
#include "boleto/ui/saida_tela.h"
#include "platform/ui/visualizador.h"
#include "core/acesso.h"
#include "core/configuracao_local.h"
#include "core/cript.h"
#include "core/lojas.h"
#include "core/instalacao.h"
#include "core/modulo.h"
#include "core/segredo.h"
#include "core/ui/aplicacao.h"
#include "core/ui/dialogos_qt.h"
#include "db/motor.h"
#include "nfe/chave.h"
#include "platform/caminhos.h"
#include "platform/sinais.h"

#include <QApplication>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextStream>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <iostream>
#include <string>

namespace {

// Settings that must be in place before the first database call.
void prepararAmbiente() {
    const QString pasta = qEnvironmentVariable("OMBRISA_PASTA");
    platform::definirDiretorioAplicacao(pasta.isEmpty() ? QFileInfo(platform::arquivoDoPrograma()).path() : pasta);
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
    core::garantirChaveCript();
    for (const QString& arquivo : core::prepararInstalacao(config))
        std::cout << "Banco de dados criado: " << arquivo.toStdString() << std::endl;
    // the municipality lookups of the invoices read these files beside the program
    nfe::gravarArquivosMunicipios();
    return 0;
}

// The installation's "admin" password, set once on the first start: from
// OMBRISA_ADMIN_PASSWORD when given, otherwise drawn and printed this once.
int definirAdmin() {
    const core::ConfigCom config = core::lerComIni(platform::mapearCaminho(QStringLiteral("ini\\com.ini")));
    const db::Parametros p = core::parametrosBanco(config.host.value_or(QString()), core::kArquivoServidor, config);
    db::Conexao conexao(db::Modo::Explicito);
    db::Conexao econexao2(db::Modo::AutoCommit);
    conexao.abrir(p);
    econexao2.abrir(p);
    core::garantirTabelasAcesso(conexao);
    if (core::adminTemSenha(conexao))
        return 0;
    QString senha = qEnvironmentVariable("OMBRISA_ADMIN_PASSWORD");
    const bool sorteada = senha.isEmpty();
    if (sorteada) {
        const QString digitos = QStringLiteral("0123456789");
        for (int i = 0; i < 10; ++i)
            senha += digitos.at(QRandomGenerator::system()->bounded(10));
    }
    core::definirAdmin(conexao, econexao2, senha);
    if (sorteada)
        std::cout << "Senha inicial do usuário admin: " << senha.toStdString() << std::endl;
    return 0;
}

bool temOpcao(int argc, char** argv, const char* opcao) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], opcao) == 0)
            return true;
    return false;
}

}  // namespace

namespace app {

int executarPrograma(int argc, char** argv, const std::function<void()>& aposAplicacao) {
    platform::ignorarSigpipe();
    platform::fixarFusoLocal();
    if (temOpcao(argc, argv, "--proteger") || temOpcao(argc, argv, "--criar-bancos")
        || temOpcao(argc, argv, "--definir-admin")) {
        QCoreApplication app(argc, argv);
        try {
            prepararAmbiente();
            if (temOpcao(argc, argv, "--definir-admin"))
                return definirAdmin();
            return temOpcao(argc, argv, "--proteger") ? imprimirProtegido() : criarBancos();
        } catch (const std::exception& e) {
            std::cerr << e.what() << std::endl;
            return 1;
        }
    }

    // before any thread exists, so that every thread inherits them
    core::Aplicacao::bloquearSinalDeTermino();
    core::Aplicacao::prepararProcesso();
    // The databases are opened and checked on a thread of their own, started
    // before the application object: reaching the window system and building
    // the window take about as long as the engine's load and the attachment.
    std::future<std::unique_ptr<core::Tfrmmodulo>> modulo;
    QString falhaAmbiente;
    try {
        prepararAmbiente();
        modulo = core::iniciarModulo();
    } catch (const std::exception& e) {
        falhaAmbiente = core::textoDoErro(e);
    }
    core::Aplicacao app(argc, argv);
    if (aposAplicacao)
        aposAplicacao();
    core::definirDialogos(std::make_unique<core::DialogosQt>());
    boleto::instalarSaidaTela();
    platform::instalarSaida();
    if (!falhaAmbiente.isEmpty()) {
        core::dialogos().erro(QStringLiteral("Varlento"), falhaAmbiente);
        return 1;
    }

    // From here on an error that nothing else handles is shown and the
    // program goes on; only a failed start ends it.
    TfrmPrincipal* janela = nullptr;
    const auto encerrar = [&janela] {
        if (janela)
            janela->encerrarPeloSistema();
        // every loop ends, a modal screen's included: nothing waits on a closed connection
        QCoreApplication::exit(0);
    };
    app.aoPedidoDeTermino(encerrar);
    try {
        TfrmPrincipal principal;
        if (principal.programaEncerrado() || app.terminando())
            return 0;
        janela = &principal;
        // the login window is built while the databases attach
        principal.prepararLogin();
        QApplication::processEvents();
        try {
            core::definirModulo(core::criarModulo(modulo));
        } catch (const core::FimDoPrograma&) {
            return 1;
        }
        if (app.terminando()) {
            principal.encerrarPeloSistema();
            core::definirModulo(nullptr);
            return 0;
        }
        principal.aplicarLegendaDoModulo();
        // the login comes first: the main window and its ribbon only for a logged-in user
        principal.FormShow();
        if (principal.programaEncerrado() || app.terminando()) {
            janela = nullptr;
            core::definirModulo(nullptr);
            return 0;
        }
        principal.show();
        const int r = app.exec();
        janela = nullptr;
        core::definirModulo(nullptr);
        return r;
    } catch (const std::exception& e) {
        janela = nullptr;
        core::dialogos().Mensagem(QStringLiteral("Ombrisa Sistemas"), core::textoDoErro(e), {core::TMyButtons::mbOkmm},
                                  core::TMyIconeMensagemMemo::icErromm);
        core::definirModulo(nullptr);
        return 1;
    }
}

}  // namespace app
