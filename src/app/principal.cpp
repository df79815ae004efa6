// The main window's life cycle and the login and authorisation checks.
#include "app/principal.h"

#include "cadastros/ui/abrir_cadastro.h"
#include "cadastros/ui/cliente.h"
#include "core/atualizacao.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/inicializacao.h"
#include "core/modulo.h"
#include "core/processos.h"
#include "core/relatorios.h"
#include "core/terminal.h"
#include "core/ui/calc.h"
#include "core/ui/direitos_controles.h"
#include "core/usuarios.h"
#include "core/ui/frmgerenciamento.h"
#include "core/ui/frmsenha.h"
#include "core/ui/frmsenha_caixa.h"
#include "core/ui/frmtroca_senha.h"
#include "core/ui/frmusuario.h"
#include "core/ui/frmusuario_log.h"
#include "core/ui/notificacao.h"
#include "platform/caminhos.h"
#include "platform/terminal.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QProgressDialog>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

bool vautenticado = false;
bool vlogin_inicial = true;

namespace {

QString textoErro(const std::exception& e) {
    if (const auto* c = dynamic_cast<const core::Erro*>(&e))
        return c->texto();
    if (const auto* d = dynamic_cast<const db::Erro*>(&e))
        return d->texto();
    return QString::fromUtf8(e.what());
}

}  // namespace

TfrmPrincipal::TfrmPrincipal(QWidget* pai)
    : QMainWindow(pai), armazemTerminal_(std::make_unique<platform::ArmazemTerminalUsuario>()) {
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(QStringLiteral("Ombri - Server"));
    resize(1024, 700);
    auto* centro = new QWidget;
    auto* l = new QVBoxLayout(centro);
    rgmultiloja = new QGroupBox(QStringLiteral("Lojas"));
    rgmultiloja->setObjectName(QStringLiteral("rgmultiloja"));
    new QVBoxLayout(rgmultiloja);
    rgmultiloja->hide();
    grupoLojas = new QButtonGroup(this);
    connect(grupoLojas, &QButtonGroup::idClicked, this, &TfrmPrincipal::rgmultilojaClick);
    l->addWidget(rgmultiloja, 0, Qt::AlignLeft | Qt::AlignTop);
    l->addStretch();
    setCentralWidget(centro);
    spnl47 = new QLabel;
    spnl2569 = new QLabel;
    spnlUsu = new QLabel;
    spnl147 = new QLabel;
    for (QLabel* p : {spnl47, spnl2569, spnlUsu, spnl147})
        statusBar()->addWidget(p);
    criarAcoes();
    // the reports' "Editar" asks the same supervisor release as every screen
    core::definirAutentica([this](const QString& operacao, int nivel) { return autentica(operacao, nivel); });
    cadastros::definirAbrirCliente([](QWidget* pai) { cadastros::Tfrmcliente(pai).exec(); });
    FormCreate();
}

TfrmPrincipal::~TfrmPrincipal() {
    core::definirAutentica({});
    cadastros::definirAbrirCliente({});
    if (sessao_ && core::sessaoAtual() == sessao_.get())
        core::definirSessaoAtual(nullptr);
}

void TfrmPrincipal::definirArmazemTerminal(std::unique_ptr<platform::ArmazemTerminal> armazem) {
    armazemTerminal_ = std::move(armazem);
}

void TfrmPrincipal::criarAcoes() {
    auto criar = [this](const char* nome, const QString& texto, const QKeySequence& atalho, auto slot) {
        auto* a = new QAction(texto, this);
        a->setObjectName(QString::fromLatin1(nome));
        a->setShortcut(atalho);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        return a;
    };
    Action76 = criar("Action76", QStringLiteral("Gerenciamento"), QKeySequence(Qt::Key_F9), [this] {
        core::TfrmGerenciamento(core::frmmodulo().conn, this).exec();
    });
    trocausuario = criar("trocausuario", QStringLiteral("Trocar Usuário"), QKeySequence(Qt::Key_F10),
                         [this] { trocarUsuario(); });
    trocasenha = criar("trocasenha", QStringLiteral("Alterar Senha"), QKeySequence(Qt::Key_F11), [this] {
        if (sessao_)
            core::TfrmTrocaSenha(*sessao_, this).exec();
    });
    acUsuarios = criar("acUsuarios", QStringLiteral("Usuários"), QKeySequence(), [this] { abrirUsuarios(); });
    acLogUsuarios = criar("acLogUsuarios", QStringLiteral("Log de Usuários"), QKeySequence(), [this] { abrirLogUsuarios(); });
    Action66 = criar("Action66", QStringLiteral("Calculadora"), QKeySequence(), [this] { core::abrirCalculadora(this); });
    acSair = criar("acSair", QStringLiteral("Sair"), QKeySequence(), [this] { close(); });
    QMenu* menu = menuBar()->addMenu(QStringLiteral("Sistema"));
    for (QAction* a : {Action76, acUsuarios, acLogUsuarios, Action66, trocasenha, trocausuario, acSair})
        menu->addAction(a);
}

// Creation: the update folder, the client test and a newer program file.
void TfrmPrincipal::FormCreate() {
    vlogin_inicial = true;
    const QString pasta = platform::sDiretorioAplicacao();
    try {
        if (!QDir(pasta + QStringLiteral("/atualizacao")).exists()
            && core::dialogos().pergunta(QStringLiteral("Aviso"),
                                         QStringLiteral("Caminho do arquivo para Atualização não encontrado, Deseja Cria-lo?"))) {
            QDir().mkpath(pasta + QStringLiteral("/atualizacao"));
            core::dialogos().informacao(QStringLiteral("Aviso!"), QStringLiteral("Caminho Criado com Sucesso!"));
        }
        // the copy from the server's share on a client workstation is made by the program update
        const QString nome = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        if (core::haAtualizacao(pasta, nome)
            && core::dialogos().pergunta(QStringLiteral("ATUALIZAÇÃO"),
                                         QStringLiteral("Foi Encontrada uma nova versão do Sistema Varlento.\rDeseja Atualizar Agora?")
                                             + QString(18, QLatin1Char(' ')))) {
            switch (core::instalarAtualizacao(pasta, nome, core::arquivoChavePublicaAtualizacao())) {
            case core::ResultadoAtualizacao::Instalada:
                core::dialogos().informacao(QStringLiteral("ATUALIZAÇÃO"), QStringLiteral("Aplicação atualizada com sucesso!"));
                core::ExecutePrograma(pasta + QLatin1Char('/') + nome);
                encerrarPrograma();
                return;
            case core::ResultadoAtualizacao::AssinaturaInvalida:
                core::dialogos().erro(QStringLiteral("ATUALIZAÇÃO"),
                                      QStringLiteral("A assinatura do arquivo de atualização não confere. "
                                                     "O arquivo não foi instalado."));
                break;
            case core::ResultadoAtualizacao::Falhou:
                break;
            }
        }
    } catch (const std::exception&) {
        // a failed update leaves the program running unchanged
    }
    setWindowTitle(windowTitle() + QStringLiteral("    Terminal: "));
}

void TfrmPrincipal::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (!mostrada_) {
        mostrada_ = true;
        QTimer::singleShot(0, this, [this] { FormShow(); });
    }
}

bool TfrmPrincipal::logado() const { return sessao_ && sessao_->usuario().has_value(); }

void TfrmPrincipal::FormShow() {
    mostrada_ = true;
    if (encerrado_)
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    if (!sessao_) {
        sessao_ = std::make_unique<core::SessaoAcesso>(m.conn);
        core::definirSessaoAtual(sessao_.get());
    }
    QList<core::Loja> lojas;
    if (!logado()) {
        try {
            core::abrirBancoPrincipal(m, core::kArquivoServidor);
            core::garantirTabelasAcesso(m.Conexao);
            lojas = core::lerLojas(m.Conexao);
            for (const QString& aviso : core::avisosContingencia(m.Conexao))
                core::ExibirMensagemNotificacao(this, aviso, QStringLiteral("Mensagem do Servidor"), QColor(176, 88, 95),
                                                false, 100);
        } catch (const std::exception& e) {
            core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
            encerrarPrograma();
            return;
        }
    }
    if (multiloja)
        rgmultiloja->show();
    if (!logado()) {
        if (lojas.size() != 1) {
            multiloja = true;
            for (QAbstractButton* b : grupoLojas->buttons())
                delete b;
            multiloja_cnpjs.clear();
            rgmultiloja->setFixedHeight(0);
            for (int i = 0; i < lojas.size(); ++i) {
                multiloja_cnpjs << lojas[i].cnpj;
                auto* b = new QRadioButton(lojas[i].filial);
                grupoLojas->addButton(b, i);
                rgmultiloja->layout()->addWidget(b);
                rgmultiloja->setFixedHeight(rgmultiloja->height() + 50);
            }
            rgmultiloja->setVisible(true);
            if (!lojas.isEmpty() && grupoLojas->checkedId() < 0) {
                grupoLojas->button(0)->setChecked(true);
                rgmultilojaClick(0);
            }
        } else {
            rgmultiloja->hide();
            vlogin_inicial = true;
            StartLogin();
        }
    }
    if (encerrado_)
        return;
    if (!logado()) {
        encerrarPrograma();
        return;
    }
    aposLogin();
}

bool TfrmPrincipal::StartLogin() {
    sessao_->encerrar();
    core::Tfrmsenha janela([this](const QString& l, const QString& s) { return sessao_->VerificaLogin(l, s); }, this);
    janela.exec();
    vautenticado = janela.vautenticado;
    if (!vautenticado && vlogin_inicial) {
        encerrarPrograma();
        return false;
    }
    if (logado()) {
        aplicarDireitos();
        aposLogin();  // the after-login hook
    }
    return logado();
}

void TfrmPrincipal::aplicarDireitos() {
    for (QAction* a : {Action76, acUsuarios, acLogUsuarios, Action66})
        a->setEnabled(sessao_->pode(a->objectName()));
    core::aplicarDireitosControles(this, QStringLiteral("Atalhos Menu Principal"), sessao_.get());
}

void TfrmPrincipal::aposLogin() {
    core::Tfrmmodulo& m = core::frmmodulo();
    m.vterminal = core::lerNumeroTerminal(*armazemTerminal_, core::dialogos());
    m.cod_usuario = sessao_->usuario() ? sessao_->usuario()->codigo : QString();
    const QString host = m.config.host.value_or(QString());
    spnl47->setText(host.isEmpty() ? QStringLiteral("LOCALHOST") : host);
    spnl2569->setText(m.Conexao.parametros().arquivo);
    spnlUsu->setText(sessao_->usuario() ? sessao_->usuario()->login : QString());
    const QList<core::Loja> lojas = core::lerLojas(m.Conexao);
    if (!lojas.isEmpty())
        preencherLoja(lojas.first());
    if (m.Conexao.aberta()) {
        db::Consulta q(m.Conexao, QStringLiteral("select INVENTARIO_AUTOMATICO from c000001"));
        if (q.proxima() && q.inteiro(QStringLiteral("INVENTARIO_AUTOMATICO")) == 1) {
            q.fechar();
            verificarInventario();
        }
    }
    core::datarCaixaGeral(m.Conexao);
}

void TfrmPrincipal::preencherLoja(const core::Loja& loja) {
    spnl147->setText(loja.filial);
    vfil_codigo = loja.codigo;
    vfil_nome = loja.filial;
    vfil_cnpj = loja.cnpj;
    vfil_ie = loja.ie;
    vfil_cipi = loja.contribuinteIpi;
    vfil_cst = loja.substitutoTributario;
    vfil_simples = loja.optanteSimples;
    vfil_ssimples = loja.optanteSuperSimples;
    vfil_estadual = loja.empresaEstadual;
}

void TfrmPrincipal::verificarInventario() {
    db::Conexao& c = core::frmmodulo().Conexao;
    const int ano = QDate::currentDate().year() - 1;
    if (core::inventarioGerado(c, ano)
        || !core::dialogos().pergunta(QStringLiteral("INVENTÁRIO"), core::perguntaInventario(ano)))
        return;
    try {
        QProgressDialog janela(QStringLiteral("Aguarde! Criando o Inventário Anual"), QString(), 0, 0, this);
        janela.setObjectName(QStringLiteral("frmmensagem_inventario"));
        janela.setWindowFlags(janela.windowFlags() | Qt::FramelessWindowHint);
        janela.setMinimumDuration(0);
        int n = 0;
        core::gerarInventario(c, ano, [&](const QString& texto) {
            janela.setLabelText(QStringLiteral("Aguarde! Criando o Inventário Anual\n") + texto);
            janela.setValue(++n);
        });
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Inventário!"),
                              QStringLiteral("O inventário não foi gerado: ") + textoErro(e));
        return;
    }
    core::dialogos().informacao(QStringLiteral("Inventário!"), QStringLiteral("Inventário Gerado Com sucesso!"));
}

void TfrmPrincipal::rgmultilojaClick(int indice) {
    core::Tfrmmodulo& m = core::frmmodulo();
    MultilojaIndexAtual = indice;
    QList<core::Loja> lojas;
    try {
        core::abrirBancoPrincipal(m, core::kArquivoServidor);
        const QList<core::Loja> servidor = core::lerLojas(m.Conexao);
        if (indice < 0 || indice >= servidor.size())
            return;
        core::abrirBancoPrincipal(m, core::arquivoBancoLoja(servidor[indice].cnpj));
        core::garantirTabelasAcesso(m.Conexao);
        lojas = core::lerLojas(m.Conexao);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"),
                              QStringLiteral("Não foi possível abrir o banco de dados da loja.\r") + textoErro(e));
        if (indice != 0 && grupoLojas->button(0)) {
            grupoLojas->button(0)->setChecked(true);
            rgmultilojaClick(0);
        } else {
            encerrarPrograma();
        }
        return;
    }
    sessao_->encerrar();
    vlogin_inicial = true;
    if (!lojas.isEmpty())
        preencherLoja(lojas.first());
    core::datarCaixaGeral(m.Conexao);
    StartLogin();
    if (encerrado_)
        return;
    if (!logado()) {
        core::dialogos().ExibirDialogo(QStringLiteral("Acesso cancelado, faça login na loja inicial."), QString(), 2);
        if (grupoLojas->button(0)) {
            grupoLojas->button(0)->setChecked(true);
            rgmultilojaClick(0);
        }
    }
}

bool TfrmPrincipal::autentica(const QString& FUNCAO, int nivel) {
    Q_UNUSED(FUNCAO);
    vlogin_inicial = false;
    core::UsuarioLogado supervisor;
    // the supervisor's login is only checked: the session's user stays
    core::Tfrmsenha janela(
        [&](const QString& l, const QString& s) { return core::conferirLogin(core::frmmodulo().conn, l, s, &supervisor); },
        this);
    janela.exec();
    return janela.vautenticado && supervisor.nivel && *supervisor.nivel >= nivel;
}

bool TfrmPrincipal::autentica_caixa(const QString& FUNCAO, int nivel) {
    core::Tfrmsenha_caixa janela(core::frmmodulo().Conexao, this);
    janela.lfuncao->setText(QString::number(nivel) + QStringLiteral(" - ") + FUNCAO);
    janela.exec();
    vautenticado = janela.vautenticado;
    if (vautenticado)
        caixaAtual = janela.codigoCaixa;
    return vautenticado;
}

QString TfrmPrincipal::acesso(const QString& usuario, const QString& FUNCAO) {
    return core::acesso(core::frmmodulo().Conexao, usuario, FUNCAO);
}

void TfrmPrincipal::trocarUsuario() {
    vlogin_inicial = false;
    const auto anterior = sessao_->usuario();
    StartLogin();
    if (!logado() && anterior) {
        // a cancelled log-off ends with nobody logged in: the program cannot go on
        encerrarPrograma();
    }
}

void TfrmPrincipal::abrirUsuarios() {
    if (!autentica(QStringLiteral("Config. Usuários"), core::frmmodulo().config.vnivel_autorizacao)) {
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    core::Tfrmusuario(this).exec();
}

void TfrmPrincipal::abrirLogUsuarios() {
    if (!autentica(QStringLiteral("Log de Usuários"), core::frmmodulo().config.vnivel_autorizacao)) {
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    core::Tfrmusuario_log(core::frmmodulo().Conexao, core::frmmodulo().ConexaoLocal, this).exec();
}

void TfrmPrincipal::encerrarPrograma() {
    encerrado_ = true;
    // tied to the window, so an exit never outlives it into another event loop
    QTimer::singleShot(0, this, [] { QCoreApplication::exit(0); });
    close();
}

void TfrmPrincipal::closeEvent(QCloseEvent* e) {
    if (!encerrado_ && !core::dialogos().pergunta(QStringLiteral("Aviso"), QStringLiteral("Confirma o encerramento do Sistema?"))) {
        e->ignore();
        return;
    }
    encerrado_ = true;
    try {
        if (sessao_)
            sessao_->encerrar();
        core::definirSessaoAtual(nullptr);
        sessao_.reset();
        if (core::temModulo())
            core::frmmodulo().fecharConexoes();
    } catch (const std::exception& ex) {
        core::dialogos().Mensagem(QStringLiteral("Ombrisa Sistemas"), textoErro(ex), {core::TMyButtons::mbOkmm},
                                  core::TMyIconeMensagemMemo::icErromm);
    }
    e->accept();
}
