// The main window: its creation (program update), its showing (server file,
// contingency notices, store choice, login, after-login steps), the ribbon
// with its commands, the application menu, the authorisations screens ask
// for, and its closing.
#pragma once

#include "core/acesso.h"
#include "core/lojas.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QDialog;
class QTabWidget;
class QToolButton;
class QButtonGroup;
class QGroupBox;
class QLabel;

namespace platform {
class ArmazemTerminal;
}
namespace core {
class Tfrmsenha;
}

// Program-wide flags of the login windows.
extern bool vautenticado;
extern bool vlogin_inicial;

class TfrmPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmPrincipal(QWidget* pai = nullptr);
    ~TfrmPrincipal() override;

    void FormCreate();
    // The showing; the first one runs once the window is on screen.
    void FormShow();
    void rgmultilojaClick(int indice);

    // A supervisor's login of `nivel` or higher; the session stays as it is.
    bool autentica(const QString& FUNCAO, int nivel);
    bool autentica_caixa(const QString& FUNCAO, int nivel);
    // The cash-operator login for a screen: the accepted desk's code, or nullopt.
    std::optional<QString> caixaLiberado(const QString& funcao, int nivel);
    QString acesso(const QString& usuario, const QString& FUNCAO);

    core::SessaoAcesso* sessao() { return sessao_.get(); }
    bool programaEncerrado() const { return encerrado_; }
    void definirArmazemTerminal(std::unique_ptr<platform::ArmazemTerminal> armazem);
    // With a 999-002 line the caption is the data module's, exactly.
    void aplicarLegendaDoModulo();
    // The system asked the program to stop: the closing steps without the question
    // (the caller then ends the event loops).
    void encerrarPeloSistema();

    bool multiloja = false;
    QStringList multiloja_cnpjs;
    int MultilojaIndexAtual = -1;
    QString vfil_codigo, vfil_nome, vfil_cnpj, vfil_ie, vfil_cipi, vfil_cst, vfil_simples, vfil_ssimples, vfil_estadual;
    QString caixaAtual;  // the desk of the last accepted desk login
    QString caixaVenda;  // the open desk the sale start posts on

    QGroupBox* rgmultiloja;
    QButtonGroup* grupoLojas;
    QLabel *spnl47, *spnl2569, *spnlUsu, *spnl147;
    QAction *Action76, *Action66, *trocasenha, *trocausuario, *acUsuarios, *acLogUsuarios, *acSair;

    // The ribbon: seven tabs of groups of buttons bound to the actions. It is
    // built at the first login, while the password is checked (or at the
    // first showing, or by montarFaixa): the start shows the login window
    // without it.
    QTabWidget* dxRibbon1 = nullptr;
    QToolButton* botaoControle = nullptr;  // the application button "Controle"
    QDialog* menuControle = nullptr;       // its pages "Empresa" and "Sobre"
    QLabel* empresaNome = nullptr;
    QList<QPair<QLabel*, QLabel*>> empresaLinhas;
    void montarFaixa();  // once; later calls do nothing
    // The first login's window, built now (the program does it while the
    // databases attach); the login uses it or builds its own.
    void prepararLogin();
    // An action of the window by its name (the key its right is stored under).
    QAction* acao(const QString& nome) const;

    // The screens the commands open, by class name. A class that is not
    // here answers that the function is not available in this version.
    QHash<QString, std::function<void()>> telas;
    void abrir(const QString& classe);

    // Commands with more to them than opening a screen.
    // The sale start in mode "venda", "devolucao" or "garantia", after the desk checks.
    void vendas(const QString& modo);
    void atendimentoPrevenda();
    void produtos();
    void consultaPreco();
    void formasPagamento();
    void caixa();
    void configuracoes();
    void atualizacao();
    void ExportaodeDados1Click();
    void alterarDadosEmpresa();
    void preencherEmpresa();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void criarAcoes();
    void criarFaixa();
    void criarMenuControle();
    void montarListaLojas(const QList<core::Loja>& lojas);
    bool logado() const;
    // The user-control login; true when a user is logged in afterwards.
    bool StartLogin();
    core::ResultadoLogin verificarLogin(const QString& login, const QString& senha);
    void aposLogin();
    void aposLoginPassos();
    void preencherLoja(const core::Loja& loja);
    void verificarInventario();
    void aplicarDireitos();
    void encerrarPrograma();
    void trocarUsuario();
    void abrirUsuarios();
    void abrirLogUsuarios();

    std::unique_ptr<core::SessaoAcesso> sessao_;
    std::unique_ptr<core::Tfrmsenha> loginPronto_;
    std::unique_ptr<platform::ArmazemTerminal> armazemTerminal_;
    bool mostrada_ = false;
    bool encerrado_ = false;
    // the last password check also checked the "PARTE" search pieces
    bool buscaParteConferida_ = false;
};
