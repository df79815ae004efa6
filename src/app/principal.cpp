// The main window's life cycle and the login and authorisation checks.
#include "app/principal.h"

#include "app/faixa.h"

#include "cadastros/ui/abrir_cadastro.h"
#include "cadastros/ui/lista_relatorio.h"
#include "cadastros/ui/servico.h"
#include "cadastros/ui/cliente.h"
#include "cadastros/ui/cidade.h"
#include "cadastros/ui/cnae.h"
#include "cadastros/ui/fornecedor.h"
#include "cadastros/ui/funcionario.h"
#include "cadastros/ui/transportador.h"
#include "caixa/ui/cadastros_caixa.h"
#include "caixa/ui/banco.h"
#include "caixa/ui/caixa.h"
#include "caixa/ui/contacorrente.h"
#include "caixa/ui/contaspagar.h"
#include "caixa/ui/relatorios_caixa.h"
#include "financeiro/ui/boleto.h"
#include "financeiro/ui/cliente_financeiro.h"
#include "financeiro/ui/contasreceber.h"
#include "financeiro/ui/lista_receber2.h"
#include "financeiro/ui/condpgto.h"
#include "financeiro/ui/formapgto.h"
#include "financeiro/ui/cartao.h"
#include "financeiro/ui/cheque.h"
#include "cadastros/ui/cfop.h"
#include "cadastros/ui/grades_fiscais.h"
#include "cadastros/ui/listas_fiscais.h"
#include "fiscal/ui/memorando_menu.h"
#include "fiscal/ui/notafiscal_menu.h"
#include "cadastros/ui/xloc_fiscal.h"
#include "financeiro/ui/convenio.h"
#include "financeiro/ui/financeira.h"
#include "financeiro/ui/historico_cliente.h"
#include "cadastros/ui/veiculo.h"
#include "os/ui/agenda.h"
#include "cadastros/ui/agenda_personalizada.h"
#include "cadastros/ui/extrato_abastecimento.h"
#include "core/ui/frmcopia_arquivo.h"
#include "app/frmempresa.h"
#include "core/ui/frmupdater.h"
#include "core/atualizacao.h"
#include "core/busca_parte.h"
#include "core/backup.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/configuracoes.h"
#include "core/ficha_empresa.h"
#include "compras/ui/compra_menu.h"
#include "compras/ui/nota_fiscal_servico.h"
#include "sped/ui/exporta.h"
#include "compras/ui/importa_nfe.h"
#include "compras/ui/manifestacao.h"
#include "sped/ui/sintegra_gerar.h"
#include "core/indisponivel.h"
#include "os/ui/os_menu.h"
#include "vendas_admin/ui/lista_venda2.h"
#include "vendas_admin/ui/notas_venda.h"
#include "fiscal/costuras_nota.h"
#include "os/ui/lista_os.h"
#include "core/inicializacao.h"
#include "core/senha_caixa.h"
#include "caixa/movimento_caixa.h"
#include "prevenda/ui/duplicata_impressao.h"
#include "prevenda/ui/prevenda.h"
#include "core/modulo.h"
#include "core/multiloja.h"
#include "core/processos.h"
#include "core/relatorios.h"
#include "core/terminal.h"
#include "core/ui/calc.h"
#include "app/config.h"
#include "core/ui/direitos_controles.h"
#include "core/usuarios.h"
#include "core/ui/frmgerenciamento.h"
#include "core/ui/frmsenha.h"
#include "core/ui/frmsenha_caixa.h"
#include "core/ui/frmtroca_senha.h"
#include "app/frmusuario.h"
#include "core/ui/frmusuario_log.h"
#include "core/ui/notificacao.h"
#include "platform/caminhos.h"
#include "platform/terminal.h"

#include "orcamentos/ui/orcamento.h"
#include "produtos/ui/composicao.h"
#include "produtos_troca/ui/balanca.h"
#include "produtos_troca/ui/etiquetador.h"
#include "produtos_troca/ui/produto_falta.h"
#include "produtos_troca/ui/produto_exportar.h"
#include "produtos_troca/ui/produto_importar.h"
#include "produtos_troca/ui/produto_pdv.h"
#include "produtos/ui/baixa_estoque.h"
#include "produtos/ui/cor_tamanho.h"
#include "produtos/ui/grupo.h"
#include "produtos/ui/industrializacao.h"
#include "produtos/ui/receita.h"
#include "produtos/ui/inventario.h"
#include "produtos/ui/lista_produto.h"
#include "produtos/ui/marca.h"
#include "produtos/ui/mensagem_inventario.h"
#include "produtos/ui/produto.h"
#include "produtos/ui/produto_autopecas.h"
#include "produtos/ui/produto_farmacia.h"
#include "produtos/ui/produto_ligth.h"
#include "produtos/ui/produto_pedido.h"
#include "produtos/ui/produto_consultapreco.h"
#include "produtos/ui/produto_consultaserial.h"
#include "produtos/ui/xloc_autopecas.h"
#include "produtos/ui/xloc_produto.h"
#include "vendas/contexto.h"
#include "vendas/ui/entrega.h"
#include "vendas/ui/venda_entrega.h"
#include "vendas/ui/venda_fechamento.h"
#include "vendas/ui/lista_abc_marca_grupo.h"
#include "vendas/ui/lista_frete.h"
#include "vendas/ui/venda_inicio.h"
#include <QApplication>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <future>
#include <utility>

// Result of the last password window whose answer counts for the program: StartLogin and
// autentica_caixa store theirs here, and alterarDadosEmpresa sets it again from the session.
// autentica leaves it alone, since a supervisor's release is not a login.
bool vautenticado = false;
// Tells StartLogin what a cancelled login means. While true, cancelling ends the program; while
// false, StartLogin just returns and its caller decides. FormCreate, FormShow and a store change
// set it to true, autentica and trocarUsuario to false.
bool vlogin_inicial = true;

namespace {

// The store list as every screen reaches it (the store selection of
// multi-store mode reads it there).
void publicarMultiloja(const TfrmPrincipal& p) {
    // The shared state is a copy, not a view of the window, so it goes stale when the store list,
    // the chosen index or the mode changes. Whoever changes one of them calls this again:
    // montarListaLojas, rgmultilojaClick and the "Tfrmempresa" entry do.
    core::EstadoMultiloja& e = core::estadoMultiloja();
    e.multiloja = p.multiloja;
    e.multiloja_cnpjs = p.multiloja_cnpjs;
    e.MultilojaIndexAtual = p.MultilojaIndexAtual;
    // The captions are rebuilt with one entry per CNPJ, so that the same index serves both lists.
    // A CNPJ without a button still adds an empty caption; skipping it would shift the stores
    // after it.
    e.rgmultiloja.clear();
    for (int i = 0; i < p.multiloja_cnpjs.size(); ++i)
        e.rgmultiloja << (p.grupoLojas->button(i) ? p.grupoLojas->button(i)->text() : QString());
}

// Turns a caught exception into text for a dialog. The two error types of the program carry their
// message as a QString, so they are tried first; anything else falls back to what(), read as
// UTF-8. Callers must catch by reference, or the casts would no longer see the real type.
QString textoErro(const std::exception& e) {
    if (const auto* c = dynamic_cast<const core::Erro*>(&e))
        return c->texto();
    if (const auto* d = dynamic_cast<const db::Erro*>(&e))
        return d->texto();
    return QString::fromUtf8(e.what());
}

}  // namespace

// Builds the parts that must exist before the first dialog: actions and screen registry, the
// hidden store group, the status labels and the hooks other modules call. The ribbon is left out;
// montarFaixa adds it on the first show or during the login check, whichever comes first.
TfrmPrincipal::TfrmPrincipal(QWidget* pai)
    : QMainWindow(pai), armazemTerminal_(std::make_unique<platform::ArmazemTerminalUsuario>()) {
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(QStringLiteral("Ombri - Server"));
    resize(1024, 700);
    setWindowState(Qt::WindowMaximized);
    auto* centro = new QWidget;
    // montarFaixa later puts the ribbon at position 0 of this layout through a cast to QBoxLayout,
    // so the central widget has to keep a box layout.
    auto* l = new QVBoxLayout(centro);
    // The actions come before anything that looks them up by name, such as criarFaixa,
    // criarMenuControle and aplicarDireitos.
    criarAcoes();
    rgmultiloja = new QGroupBox(QStringLiteral("Lojas"));
    rgmultiloja->setObjectName(QStringLiteral("rgmultiloja"));
    new QVBoxLayout(rgmultiloja);
    rgmultiloja->hide();
    grupoLojas = new QButtonGroup(this);
    // idClicked is emitted for a user's click and not for setChecked. Code that selects a store
    // itself therefore calls rgmultilojaClick right after checking the button, and
    // montarListaLojas can build the list without starting a login.
    connect(grupoLojas, &QButtonGroup::idClicked, this, &TfrmPrincipal::rgmultilojaClick);
    l->addWidget(rgmultiloja, 0, Qt::AlignLeft | Qt::AlignTop);
    l->addStretch();
    setCentralWidget(centro);
    // These four stay empty until a store or a user is known. aposLoginPassos writes the server
    // name, the database file and the login into the first three; preencherLoja writes the store
    // into spnl147.
    spnl47 = new QLabel;
    spnl2569 = new QLabel;
    spnlUsu = new QLabel;
    spnl147 = new QLabel;
    for (QLabel* p : {spnl47, spnl2569, spnlUsu, spnl147})
        statusBar()->addWidget(p);
    // the reports' "Editar" asks the same supervisor release as every screen
    core::definirAutentica([this](const QString& operacao, int nivel) { return autentica(operacao, nivel); });
    // The hooks let other modules open windows they do not link to directly. They are held outside
    // this window, which is why the destructor replaces them with empty functions.
    cadastros::definirAbrirCliente([](QWidget* pai) { cadastros::Tfrmcliente(pai).exec(); });
    cadastros::definirAbrirConvenio([](QWidget* pai, int idUC) {
        financeiro::Tfrmconvenio(financeiro::ambienteConvenioDoPrograma(idUC), pai).exec();
    });
    cadastros::definirPaginaFinanceiraCliente([] { return new cadastros::PaginaHistoricoCliente; });
    vendas::definirDuplicatasEmPagina(prevenda::duplicatasEmPagina);
    // the invoice payment's delivery guide opens over the payment window
    fiscal::definirControleEntrega([](const fiscal::NotaSaida& n, const std::vector<fiscal::LinhaEntrega>& l) {
        // The active modal window is taken when the hook runs, not when it is installed; with no
        // modal window open the parent is null.
        return vendas::guiaEntregaNota(QApplication::activeModalWidget(), n, l);
    });
    // Runs last because it can show dialogs and even end the program after an update, which goes
    // through closeEvent; every member set above must be in place by then.
    FormCreate();
}

// The release hook captures this window, so it must not stay installed after the window is gone.
// The product and sale cancellation hooks from criarAcoes are not cleared here; they hold a
// QPointer and test it on each call.
TfrmPrincipal::~TfrmPrincipal() {
    core::definirAutentica({});
    cadastros::definirAbrirCliente({});
    cadastros::definirAbrirConvenio({});
    cadastros::definirPaginaFinanceiraCliente({});
    vendas::definirDuplicatasEmPagina({});
    fiscal::definirControleEntrega({});
    // The current session is shared by the whole program, so it is cleared only while it still
    // points at the one owned here. After a normal close sessao_ is already null and this does
    // nothing.
    if (sessao_ && core::sessaoAtual() == sessao_.get())
        core::definirSessaoAtual(nullptr);
}

// Takes ownership of the given store and destroys the previous one. The terminal number is read
// from it in aposLoginPassos, so a replacement has to be made before the login to have an effect
// on it.
void TfrmPrincipal::definirArmazemTerminal(std::unique_ptr<platform::ArmazemTerminal> armazem) {
    armazemTerminal_ = std::move(armazem);
}

namespace {

// Actions created disabled: their commands are not offered.
const char* const kCriadasDesabilitadas[] = {"Action7", "Action15", "Action38", "Action51", "Action52", "Action73"};

// Actions every user keeps: logging off and changing one's own password.
const char* const kSempreHabilitadas[] = {"trocausuario", "trocasenha"};

}  // namespace

namespace {

// Runs the backup on the calling thread under a wait cursor and then offers to open its folder. A
// failure is shown with its text and ends here, so the folder is offered only after a backup that
// finished.
void fazerBackup() {
    const QString programa = QStringLiteral("Ombrisa");
    // The source is derived from the parameters of the main connection, not from a fixed path, so
    // it follows the database that connection was opened with.
    const core::OrigemBackup origem = core::origemBackupDoPrograma(core::frmmodulo().Conexao.parametros());
    QString arquivo;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        arquivo = core::realizarBackup(origem, QDateTime::currentDateTime());
    } catch (const std::exception& e) {
        // Override cursors are stacked, so the one set above needs exactly one restore on each
        // path. It happens before the dialog, or the user would answer it under the wait cursor.
        QApplication::restoreOverrideCursor();
        core::dialogos().ExibirDialogo(QStringLiteral("Erro ao realizar backup: \n") + textoErro(e), programa, 1);
        return;
    }
    QApplication::restoreOverrideCursor();
    core::dialogos().ExibirDialogo(QStringLiteral("Backup realizado em: \n") + QDir::toNativeSeparators(arquivo), programa, 2);
    if (core::dialogos().ExibirDialogo(QStringLiteral("Deseja abrir a pasta de backup?"), programa, 0))
        core::ExecutePrograma(origem.pastaBackup);
}

}  // namespace

// Searches the whole tree below the window, so it finds the rights, which are direct children, as
// well as the keyboard actions below ActionList1. An unknown name gives null; callers that use the
// result without a test depend on the name having been created in criarAcoes.
QAction* TfrmPrincipal::acao(const QString& nome) const {
    return findChild<QAction*>(nome);
}

// Opens a screen by its class name through the telas registry. A name that is not registered, or
// is registered with an empty function, gets the "unavailable" message. No right is checked here:
// that is left to the action's enabled state, to the calling method or to the registered function
// itself.
void TfrmPrincipal::abrir(const QString& classe) {
    const auto it = telas.constFind(classe);
    if (it == telas.constEnd() || !*it) {
        core::funcaoIndisponivel();
        return;
    }
    (*it)();
}

// Works in three stages: the actions that double as rights, the keyboard-only actions, and the
// telas registry of functions that open the screens. An action stores just the class name and
// looks it up when triggered, so it can be created before its screen is registered.
void TfrmPrincipal::criarAcoes() {
    // Every action of the window is a right, stored under its object name.
    auto criar = [this](const char* nome, const char* categoria, const QString& texto, const QKeySequence& atalho,
                        std::function<void()> comando) {
        // The parent must be the window itself: aplicarDireitos walks direct children only, and an
        // action placed deeper would never be given its right.
        auto* a = new QAction(texto, this);
        a->setObjectName(QString::fromLatin1(nome));
        a->setProperty("categoria", QString::fromUtf8(categoria));
        a->setShortcut(atalho);
        // An action with no command still exists as a right that can be granted, and other buttons
        // may follow its enabled state. Triggering it does nothing.
        if (comando)
            connect(a, &QAction::triggered, this, [comando = std::move(comando)] { comando(); });
        // Adding the action to the window makes its shortcut work although no menu or button shows
        // it.
        addAction(a);
        return a;
    };
    // The returned function keeps the pointer and not a copy of the text, so it may be given
    // string literals only.
    auto tela = [this](const char* classe) { return [this, classe] { abrir(QString::fromLatin1(classe)); }; };
    const QKeySequence nenhuma;

    // "Principal"
    criar("Action9", "Cadastros", QStringLiteral("Clientes"), QKeySequence(Qt::Key_F1), tela("Tfrmcliente"));
    criar("Action10", "Cadastros", QStringLiteral("Fornecedores"), QKeySequence(Qt::ALT | Qt::Key_F), tela("Tfrmfornecedor"));
    criar("Action12", "Cadastros", QStringLiteral("Funcionários"), QKeySequence(Qt::ALT | Qt::Key_U), tela("Tfrmfuncionario"));
    criar("Action11", "Cadastros", QStringLiteral("Transportadoras"), nenhuma, tela("Tfrmtransportador"));
    criar("Action1", "Cadastros", QStringLiteral("Serviços"), QKeySequence(Qt::ALT | Qt::Key_S), tela("Tfrmservico"));
    criar("Action14", "Cadastros", QStringLiteral("Plano de Contas"), nenhuma, tela("Tfrmplano"));
    criar("Action13", "Cadastros", QStringLiteral("Bancos e Financeiras"), QKeySequence(Qt::ALT | Qt::Key_B), tela("Tfrmbanco"));
    // Goes through a method and not through tela(), because formasPagamento first checks function
    // right 01.07. Opening the class name directly would skip that check.
    criar("Action86", "Cadastros", QStringLiteral("Formas de PGTO"), nenhuma, [this] { formasPagamento(); });
    criar("Action68", "Outros Cadastros", QStringLiteral("Operadores de Caixa"), nenhuma, tela("TfrmCaixa_operador"));
    criar("Action18", "Outros Cadastros", QStringLiteral("Condições de Pagamento"), QKeySequence(Qt::ALT | Qt::Key_C),
          tela("Tfrmcondpgto"));
    criar("Action22", "Outros Cadastros", QStringLiteral("Tamanho"), nenhuma, tela("Tfrmtamanho"));
    criar("Action19", "Outros Cadastros", QStringLiteral("Cidades"), nenhuma, tela("TfrmCidade"));
    criar("Action21", "Outros Cadastros", QStringLiteral("Cores"), nenhuma, tela("Tfrmcor"));
    criar("Action20", "Outros Cadastros", QStringLiteral("CNAE"), nenhuma, tela("TfrmCnae"));
    // "Estoque"
    criar("Action4", "Estoque", QStringLiteral("Produtos"), nenhuma, [this] { produtos(); });
    criar("Action25", "Estoque", QStringLiteral("Grupos e Subgrupos"), nenhuma, tela("Tfrmgrupo"));
    criar("Action28", "Estoque", QStringLiteral("Consulta Serial"), nenhuma, tela("TfrmProduto_consultaserial"));
    // Price query and product registration have no fixed class: the methods behind them pick the
    // screen from the CADASTRO_PRODUTO setting each time they run.
    criar("Action27", "Estoque", QStringLiteral("Consulta de Preço"), nenhuma, [this] { consultaPreco(); });
    criar("Action32", "Estoque", QStringLiteral("Industrialização"), nenhuma, tela("Tfrmindustrializacao"));
    criar("Action30", "Estoque", QStringLiteral("Baixa de Estoque"), nenhuma, tela("Tfrmbaixa_estoque"));
    criar("Action84", "Estoque", QStringLiteral("Composição"), nenhuma, tela("Tfrmcomposicao"));
    criar("Action33", "Estoque", QStringLiteral("Exportar Produtos Para a Balança"), nenhuma, tela("Tfrmbalanca"));
    criar("Action31", "Estoque", QStringLiteral("Pedido de Compra"), nenhuma, tela("Tfrmproduto_pedido"));
    criar("Action26", "Estoque", QStringLiteral("Nota Fiscal de Entrada"), nenhuma, tela("Tfrmcompra_menu"));
    criar("Action29", "Estoque", QStringLiteral("Produtos - Vendas/Faltas"), nenhuma, tela("Tfrmproduto_falta"));
    // "Financeiro"
    criar("Action5", "Financeiro", QStringLiteral("Caixa"), nenhuma, [this] { caixa(); });
    // Two rights meet here: the action's own, applied by aplicarDireitos, and function right
    // 04.05, which the registered screen function checks when it is opened.
    criar("Action38", "Financeiro", QStringLiteral("Clientes"), nenhuma, tela("Tfrmcliente_financeiro"));
    criar("Action36", "Financeiro", QStringLiteral("Cheques"), nenhuma, tela("Tfrmcheque_menu"));
    criar("Action35", "Financeiro", QStringLiteral("Financeiras"), nenhuma, tela("TfrmFinanceira"));
    criar("Action37", "Financeiro", QStringLiteral("Contas Correntes"), nenhuma, tela("Tfrmcontacorrente"));
    criar("Action41", "Financeiro", QStringLiteral("Convênios"), nenhuma, tela("Tfrmconvenio_receber"));
    criar("Action40", "Financeiro", QStringLiteral("Cartão de Crédito"), nenhuma, tela("TfrmCartao"));
    criar("Action34", "Financeiro", QStringLiteral("Contas a Pagar"), nenhuma, tela("Tfrmcontaspagar"));
    criar("Action23", "Financeiro", QStringLiteral("Contas a Receber"), nenhuma, tela("Tfrmcontasreceber"));
    // "Movimento"
    criar("Action45", "Movimento", QStringLiteral("Vendas"), nenhuma, [this] { vendas(QStringLiteral("venda")); });
    criar("Action49", "Movimento", QStringLiteral("Orçamentos"), nenhuma, tela("TfrmOrcamento"));
    criar("Action83", "Movimento", QStringLiteral("Agenda"), nenhuma, tela("Tfrmagendav2"));
    criar("Action50", "Movimento", QStringLiteral("Ordem de Serviço"), nenhuma, tela("TfrmOs_menu"));
    criar("Action42", "Movimento", QStringLiteral("Notas de Vendas"), nenhuma, tela("Tfrmnotas_venda"));
    criar("Action6", "Movimento", QStringLiteral("Controle de Entrega"), nenhuma, tela("Tfrmentrega"));
    criar("Action44", "Movimento", QStringLiteral("Memorando de Exportação"), nenhuma, tela("Tfrmmemorando_menu"));
    criar("Action43", "Movimento", QStringLiteral("NF-e"), nenhuma, tela("Tfrmnotafiscal_menu"));
    criar("Action85", "Movimento", QStringLiteral("NFSe (Nota Carioca)"), nenhuma, tela("TfrmNotaFiscalServico"));
    criar("actManifesto", "Movimento", QStringLiteral("Manifesto"), nenhuma, tela("TfrmManifestacao"));
    // "Fiscal"
    criar("Action72", "Tabelas Fiscais", QStringLiteral("Modelos de Documentos Fiscais"), nenhuma, tela("Tfrmmodelo_fiscal"));
    criar("Action73", "Tabelas Fiscais", QStringLiteral("ECF - Cadastro de Equipamentos"), nenhuma, {});
    criar("Action71", "Tabelas Fiscais", QStringLiteral("CST - Código da Situação Tributária"), nenhuma, tela("Tfrmcst"));
    criar("Action3", "Tabelas Fiscais", QStringLiteral("CFOP / Natureza de Operação"), nenhuma, tela("Tfrmcfop"));
    criar("Action74", "Tabelas Fiscais", QStringLiteral("NCM - Nomeclatura Comun ao Mercosul"), nenhuma, tela("TfrmNcm"));
    criar("Action75", "Tabelas Fiscais", QStringLiteral("CSOSN - Cód. de Situação da Op. Simples Nacional"), nenhuma,
          tela("Tfrmxloc_csosn"));
    // "Relatórios"
    criar("Action8", "Relatórios", QStringLiteral("Clientes"), nenhuma, tela("Tfrmlista_cliente2"));
    criar("Action54", "Relatórios", QStringLiteral("Produtos"), nenhuma, tela("Tfrmlista_produto2"));
    criar("Action53", "Relatórios", QStringLiteral("Fornecedores"), nenhuma, tela("Tfrmlista_fornecedor2"));
    criar("Action55", "Relatórios", QStringLiteral("Etiquetas de Produtos"), nenhuma, tela("Tfrmetiquetador"));
    criar("Action65", "Relatórios", QStringLiteral("DRE / Demonst. Resultados"), nenhuma, tela("TfrmDRE"));
    criar("Action56", "Relatórios", QStringLiteral("Vendas"), nenhuma, tela("Tfrmlista_venda2"));
    criar("Action60", "Relatórios", QStringLiteral("Caixa"), nenhuma, tela("Tfrmlista_caixa2"));
    criar("Action58", "Relatórios", QStringLiteral("Contas a Pagar"), nenhuma, tela("Tfrmlista_pagar2"));
    criar("Action59", "Relatórios", QStringLiteral("Contas a Receber"), nenhuma, tela("Tfrmlista_receber2"));
    criar("Action61", "Relatórios", QStringLiteral("Fluxo de Caixa"), nenhuma, tela("TfrmFluxo_Caixa"));
    criar("Action57", "Relatórios", QStringLiteral("Percentual / Vendas (Grupo/Marca)"), nenhuma,
          tela("TfrmLista_ABC_Marca_Grupo"));
    criar("Action62", "Relatórios", QStringLiteral("Ordens de Serviços"), nenhuma, tela("Tfrmlista_os"));
    criar("Action82", "Relatórios", QStringLiteral("Extrato de Abastecimento"), nenhuma, tela("Tfrmextratoabastecimento"));
    // "Configurações"
    Action76 = criar("Action76", "Usuários", QStringLiteral("Gerenciamento"), QKeySequence(Qt::Key_F9),
                     tela("TfrmGerenciamento"));
    // The session exists from FormShow until closeEvent, while the shortcut exists from the
    // constructor on; the test covers the time outside that span.
    trocasenha = criar("trocasenha", "Usuários", QStringLiteral("Trocar Senha"), QKeySequence(Qt::Key_F11), [this] {
        if (sessao_)
            core::TfrmTrocaSenha(*sessao_, this).exec();
    });
    trocausuario = criar("trocausuario", "Usuários", QStringLiteral("Trocar Usuário"), QKeySequence(Qt::Key_F10),
                         [this] { trocarUsuario(); });
    criar("Action24", "Configurações", QStringLiteral("Configurações"), nenhuma, [this] { configuracoes(); });
    criar("mensagensinternas", "Usuários", QStringLiteral("Mensagens Internas"), QKeySequence(Qt::Key_F12), {});
    acUsuarios = criar("acUsuarios", "Usuários", QStringLiteral("Usuários"), nenhuma, [this] { abrirUsuarios(); });
    acLogUsuarios = criar("acLogUsuarios", "Usuários", QStringLiteral("Log de Usuários"), nenhuma,
                          [this] { abrirLogUsuarios(); });
    // The application menu's company page.
    criar("Action2", "Cadastros", QStringLiteral("Empresa"), nenhuma, [this] { alterarDadosEmpresa(); });
    // Rights only: no button or key shows them.
    criar("Action15", "Cadastros", QStringLiteral("Convênios"), nenhuma, {});
    criar("Action79", "Cadastros", QStringLiteral("Empresas"), nenhuma, {});
    criar("Action16", "Outros Cadastros", QStringLiteral("Setor"), nenhuma, {});
    criar("Action17", "Outros Cadastros", QStringLiteral("Veículos de Terceiros"), nenhuma, {});
    // its button sits in "Finanças"
    criar("Action39", "Financeiro", QStringLiteral("Boleto Bancário"), nenhuma, tela("Tfrmboleto"));
    // Returns and warranties differ from a sale just in the text passed on. vendas stores it as
    // the nature of the operation and then runs the same desk checks for all three.
    criar("Action46", "Movimento", QStringLiteral("Devolução"), nenhuma, [this] { vendas(QStringLiteral("devolucao")); });
    criar("Action47", "Movimento", QStringLiteral("Garantia"), nenhuma, [this] { vendas(QStringLiteral("garantia")); });
    criar("Action48", "Movimento", QStringLiteral("Atendimento Pré-Venda"), nenhuma, [this] { atendimentoPrevenda(); });
    criar("Action77", "Movimento", QStringLiteral("CTe"), nenhuma, {});
    criar("Action7", "Fiscal", QStringLiteral("Sintegra - Registro Fiscal"), nenhuma, {});
    criar("Action51", "Fiscal", QStringLiteral("ECF - Sped Fiscal"), nenhuma, {});
    criar("Action52", "Fiscal", QStringLiteral("ECF - Movimento Diário"), nenhuma, {});
    criar("Action63", "Relatórios", QStringLiteral("Serviços Periódicos"), nenhuma, {});
    // the ribbon opens it from "Financeiros", though the menu gave it no button
    criar("Action64", "Relatórios", QStringLiteral("CTe - Fretes"), nenhuma, tela("Tfrmlista_frete"));
    Action66 = criar("Action66", "Configurações", QStringLiteral("Calculadora"), nenhuma, tela("Tfrmcalc"));
    criar("Action67", "Configurações", QStringLiteral("Agendamentos"), nenhuma, {});
    criar("Action70", "Configurações", QStringLiteral("Sobre o Sistema Palvex"), nenhuma, {});
    criar("Action78", "Configurações", QStringLiteral("Suporte Remoto"), nenhuma, {});
    // Runs after the creations above, since acao gives null for a name that does not exist yet.
    // aplicarDireitos uses the same list to keep these off after login, except for Action38.
    for (const char* nome : kCriadasDesabilitadas)
        acao(QString::fromLatin1(nome))->setEnabled(false);

    // Keyboard-only actions; they are not rights, so they live apart.
    auto* ActionList1 = new QObject(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    auto teclado = [this, ActionList1](const char* nome, const QString& texto, const QKeySequence& atalho,
                                       std::function<void()> comando) {
        // With ActionList1 as parent the action is not a direct child of the window, so
        // aplicarDireitos passes it by and the key keeps working for every user. addAction below
        // still ties the shortcut to the window.
        auto* a = new QAction(texto, ActionList1);
        a->setObjectName(QString::fromLatin1(nome));
        a->setShortcut(atalho);
        connect(a, &QAction::triggered, this, [comando = std::move(comando)] { comando(); });
        addAction(a);
        return a;
    };
    // close() leads to closeEvent, so Esc asks for confirmation just as the window's close button
    // does.
    acSair = teclado("Action80", QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape), [this] { close(); });
    // F5 is the "Vendas" command, and no way around the right that guards it
    teclado("Action81", QStringLiteral("Vendas"), QKeySequence(Qt::Key_F5), [this] {
        if (QAction* v = acao(QStringLiteral("Action45")); v && v->isEnabled())
            vendas(QStringLiteral("venda"));
    });

    // Screens of this version.
    telas.insert(QStringLiteral("TfrmGerenciamento"), [this] { core::TfrmGerenciamento(core::frmmodulo().conn, this).exec(); });
    telas.insert(QStringLiteral("Tfrmcalc"), [this] { core::abrirCalculadora(this); });
    telas.insert(QStringLiteral("TFrmUpdater"), [this] { core::TFrmUpdater(this).exec(); });
    telas.insert(QStringLiteral("Tfrmservico"), [this] { cadastros::Tfrmservico(this).exec(); });
    telas.insert(QStringLiteral("Tfrmentrega"), [this] { vendas::Tfrmentrega(this).exec(); });
    // caixaVenda is read when the screen opens. vendas sets it just before calling abrir, after
    // checking that the desk is open.
    telas.insert(QStringLiteral("Tfrmvenda_inicio"), [this] { vendas::Tfrmvenda_inicio(caixaVenda, this).exec(); });
    telas.insert(QStringLiteral("TfrmPrevenda"), [this] {
        QString nome;
        // The desk is read before the window opens, just for its description. A desk that is not
        // found leaves the name empty and the window still opens; a failed read shows the error
        // and opens nothing.
        try {
            core::Tfrmmodulo& m = core::frmmodulo();
            if (const std::optional<caixa::Caixa> c = caixa::lerCaixa(m.Conexao, caixaVenda))
                nome = c->descricao;
            m.Conexao.confirmar();
        } catch (const std::exception& e) {
            core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
            return;
        }
        prevenda::TfrmPrevenda(caixaVenda, nome, this).exec();
    });
    telas.insert(QStringLiteral("Tfrmlista_cliente2"), [this] { cadastros::Tfrmlista_cliente2(this).exec(); });
    telas.insert(QStringLiteral("Tfrmlista_fornecedor2"), [this] { cadastros::Tfrmlista_fornecedor2(this).exec(); });
    telas.insert(QStringLiteral("Tfrmlista_caixa2"), [this] { caixa::Tfrmlista_caixa2(this).exec(); });
    telas.insert(QStringLiteral("TfrmFluxo_Caixa"), [this] { caixa::TfrmFluxo_Caixa(this).exec(); });
    telas.insert(QStringLiteral("TfrmDRE"), [this] { caixa::TfrmDRE(this).exec(); });
    telas.insert(QStringLiteral("Tfrmlista_pagar2"), [this] { caixa::Tfrmlista_pagar2(this).exec(); });
    telas.insert(QStringLiteral("Tfrmlista_receber2"), [this] { financeiro::Tfrmlista_receber2(this).exec(); });
    telas.insert(QStringLiteral("Tfrmcliente_financeiro"), [this] {
        // The code is empty when nobody is logged in, and acesso is still asked with it. Only the
        // exact answer "NAO" refuses; any other text lets the screen open.
        const QString usuario = sessao_ && sessao_->usuario() ? sessao_->usuario()->codigo : QString();
        if (acesso(usuario, QStringLiteral("04.05")) == QLatin1String("NAO")) {
            core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Acesso não permitido!"));
            return;
        }
        financeiro::Tfrmcliente_financeiro(this).exec();
    });
    telas.insert(QStringLiteral("Tfrmboleto"), [this] { financeiro::Tfrmboleto(this).exec(); });
    telas.insert(QStringLiteral("TfrmCidade"), [this] { cadastros::TfrmCidade(this).exec(); });
    telas.insert(QStringLiteral("TfrmCnae"), [this] { cadastros::TfrmCnae(this).exec(); });
    telas.insert(QStringLiteral("Tfrmcliente"), [this] { cadastros::Tfrmcliente(this).exec(); });
    telas.insert(QStringLiteral("Tfrmfornecedor"), [this] { cadastros::Tfrmfornecedor(this).exec(); });
    telas.insert(QStringLiteral("Tfrmfuncionario"), [this] { cadastros::Tfrmfuncionario(this).exec(); });
    telas.insert(QStringLiteral("Tfrmtransportador"), [this] { cadastros::Tfrmtransportador(this).exec(); });
    telas.insert(QStringLiteral("Tfrmgrupo"), [this] { produtos::Tfrmgrupo(this).exec(); });
    telas.insert(QStringLiteral("Tfrmmarca"), [this] { produtos::Tfrmmarca(this).exec(); });
    telas.insert(QStringLiteral("Tfrmproduto"), [this] { produtos::Tfrmproduto(this).exec(); });
    telas.insert(QStringLiteral("Tfrmproduto_falta"), [this] { produtos_troca::Tfrmproduto_falta(this).exec(); });
    telas.insert(QStringLiteral("Tfrmbalanca"), [this] {
        produtos_troca::Tfrmbalanca tela(this);
        // FormShow is called by hand before exec, because the screen's start-up is a method of its
        // own and exec does not call it from here.
        tela.FormShow();
        tela.exec();
    });
    // the load files to the checkout terminals, from the "Estoque" tab
    telas.insert(QStringLiteral("Tfrmproduto_pdv2"), [this] {
        // The check sits in the registered function because the ribbon button for this screen has
        // no action behind it, so no user right is applied to it through the action loop. A
        // supervisor of level 3 or more must release it.
        if (!autentica(QStringLiteral("Exportação"), 3)) {
            core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
            return;
        }
        produtos_troca::Tfrmproduto_pdv2 tela(this);
        tela.FormShow();
        tela.exec();
    });
    // the product screens' exchange with files and checkout terminals (produtos::abrirTela)
    telas.insert(QStringLiteral("Tfrmproduto_exportar"),
                 [this] { produtos_troca::Tfrmproduto_exportar(this).exec(); });
    telas.insert(QStringLiteral("Tfrmproduto_importar"),
                 [this] { produtos_troca::Tfrmproduto_importar(this).exec(); });
    telas.insert(QStringLiteral("Tfrmproduto_pdv"), [this] {
        produtos_troca::Tfrmproduto_pdv tela(this);
        tela.FormShow();
        tela.exec();
    });
    telas.insert(QStringLiteral("Tfrmetiquetador"), [this] {
        produtos_troca::Tfrmetiquetador tela(this);
        // Here FormShow also decides whether the screen opens at all: on false the window is
        // destroyed without ever having been run.
        if (tela.FormShow())
            tela.exec();
    });
    telas.insert(QStringLiteral("TfrmNotaFiscalServico"), [this] { compras::TfrmNotaFiscalServico(this).exec(); });
    telas.insert(QStringLiteral("Tfrmcompra_menu"), [this] { compras::Tfrmcompra_menu(this).exec(); });
    telas.insert(QStringLiteral("Tfrmimporta_nfe"), [this] { compras::Tfrmimporta_nfe(this).exec(); });
    telas.insert(QStringLiteral("TfrmManifestacao"), [this] { compras::TfrmManifestacao(this).exec(); });
    telas.insert(QStringLiteral("TfrmOrcamento"), [this] {
        // The budget screen reaches other screens through these functions, which lead back to this
        // window. Products go through produtos(), so the variant chosen in the settings is used;
        // the others are opened by class name.
        orcamentos::FuncoesOrcamento f;
        f.clientes = [this] { abrir(QStringLiteral("Tfrmcliente")); };
        f.fornecedores = [this] { abrir(QStringLiteral("Tfrmfornecedor")); };
        f.produtos = [this] { produtos(); };
        f.configuracao = [this] { abrir(QStringLiteral("Tfrmconfig")); };
        f.autenticaCaixa = [this](const QString& funcao, int nivel) { return caixaLiberado(funcao, nivel); };
        orcamentos::TfrmOrcamento(std::move(f), this).exec();
    });
    telas.insert(QStringLiteral("Tfrmsintegra_gerar"), [this] {
        sped::Tfrmsintegra_gerar(
            [this] { abrir(QStringLiteral("Tfrmempresa")); }, this)
            .exec();
    });
    telas.insert(QStringLiteral("Tfrmexporta"), [this] { sped::Tfrmexporta(this).exec(); });
    telas.insert(QStringLiteral("Tfrmcfop"), [this] { fiscal::Tfrmcfop(this).exec(); });
    telas.insert(QStringLiteral("Tfrmxloc_csosn"), [this] { fiscal::localizarCsosn(this); });
    telas.insert(QStringLiteral("Tfrmcst"), [this] { fiscal::Tfrmcst(this).exec(); });
    telas.insert(QStringLiteral("Tfrmmodelo_fiscal"), [this] { fiscal::Tfrmmodelo_fiscal(this).exec(); });
    telas.insert(QStringLiteral("Tfrmnotafiscal_menu"), [this] { fiscal::Tfrmnotafiscal_menu(this).exec(); });
    telas.insert(QStringLiteral("Tfrmmemorando_menu"), [this] { fiscal::Tfrmmemorando_menu(this).exec(); });
    telas.insert(QStringLiteral("TfrmNcm"), [this] { fiscal::TfrmNcm(this).exec(); });
    telas.insert(QStringLiteral("TfrmAliquota"), [this] { fiscal::TfrmAliquota(this).exec(); });
    telas.insert(QStringLiteral("TfrmInventario"), [this] { produtos::TfrmInventario(this).exec(); });
    telas.insert(QStringLiteral("Tfrmlista_produto2"), [this] { produtos::Tfrmlista_produto2(this).exec(); });
    telas.insert(QStringLiteral("Tfrmcomposicao"), [this] { produtos::Tfrmcomposicao(this).exec(); });
    telas.insert(QStringLiteral("Tfrmindustrializacao"), [this] { produtos::Tfrmindustrializacao(this).exec(); });
    telas.insert(QStringLiteral("Tfrmreceita"), [this] { produtos::Tfrmreceita(this).exec(); });
    telas.insert(QStringLiteral("Tfrmproduto_ligth"), [this] { produtos::Tfrmproduto_ligth(this).exec(); });
    telas.insert(QStringLiteral("Tfrmproduto_auto"), [this] { produtos::Tfrmproduto_auto(this).exec(); });
    telas.insert(QStringLiteral("Tfrmproduto_farma"), [this] { produtos::Tfrmproduto_farma(this).exec(); });
    telas.insert(QStringLiteral("Tfrmloc_produto_auto"), [this] { produtos::Tfrmloc_produto_auto(this).exec(); });
    telas.insert(QStringLiteral("Tfrmproduto_pedido"), [this] { produtos::Tfrmproduto_pedido(this).exec(); });
    telas.insert(QStringLiteral("Tfrmbaixa_estoque"), [this] { produtos::Tfrmbaixa_estoque(this).exec(); });
    // The hook stays installed when the window is destroyed, so it holds a QPointer, which becomes
    // null at that moment, and then does nothing. The widget it receives is ignored: the screen
    // gets the main window as its parent.
    produtos::definirAbrirTelaProduto([janela = QPointer<TfrmPrincipal>(this)](QWidget*) {
        if (janela)
            janela->produtos();
    });
    produtos::definirAbrirTela([janela = QPointer<TfrmPrincipal>(this)](const QString& classe) {
        if (janela)
            janela->abrir(classe);
    });
    telas.insert(QStringLiteral("Tfrmcor"), [this] { produtos::Tfrmcor(produtos::conexoesDoPrograma(), this).exec(); });
    telas.insert(QStringLiteral("Tfrmtamanho"),
                 [this] { produtos::Tfrmtamanho(produtos::conexoesDoPrograma(), this).exec(); });
    telas.insert(QStringLiteral("TfrmProduto_consultaserial"),
                 [this] { produtos::TfrmProduto_consultaserial(core::frmmodulo().Conexao, this).exec(); });
    telas.insert(QStringLiteral("TfrmConsultaLote"),
                 [this] { produtos::TfrmConsultaLote(core::frmmodulo().Conexao, this).exec(); });
    telas.insert(QStringLiteral("Tfrmproduto_consultapreco"),
                 [this] { produtos::Tfrmproduto_consultapreco(core::frmmodulo().Conexao, this).exec(); });
    telas.insert(QStringLiteral("Tfrmplano"), [this] { caixa::Tfrmplano(core::frmmodulo().Conexao, this).exec(); });
    telas.insert(QStringLiteral("TfrmFormaPgto"), [this] { financeiro::TfrmFormaPgto(this).exec(); });
    telas.insert(QStringLiteral("Tfrmcondpgto"), [this] { financeiro::Tfrmcondpgto(this).exec(); });
    telas.insert(QStringLiteral("TfrmCaixa_operador"),
                 [this] { caixa::TfrmCaixa_operador(core::frmmodulo().Conexao, this).exec(); });
    // caixaAtual is the desk of the last accepted desk password. caixa() asks for that password
    // immediately before opening this entry, so the code belongs to the person who has just
    // identified himself.
    telas.insert(QStringLiteral("Tfrmcaixa"), [this] {
        caixa::Tfrmcaixa(core::frmmodulo().Conexao, core::frmmodulo().econexao2, caixaAtual, this).exec();
    });
    telas.insert(QStringLiteral("Tfrmbanco"), [this] { caixa::Tfrmbanco(this).exec(); });
    telas.insert(QStringLiteral("Tfrmcontacorrente"), [this] { caixa::Tfrmcontacorrente(this).exec(); });
    telas.insert(QStringLiteral("TfrmCartao"), [this] { financeiro::TfrmCartao(this).exec(); });
    telas.insert(QStringLiteral("Tfrmcheque_menu"), [this] { financeiro::Tfrmcheque_menu(this).exec(); });
    telas.insert(QStringLiteral("Tfrmcontaspagar"), [this] {
        // The same kind of check as for the client summary, with function right 04.02. Passing it
        // opens the list; the screen can still ask for a desk password through the function handed
        // to it.
        const QString usuario = sessao_ && sessao_->usuario() ? sessao_->usuario()->codigo : QString();
        if (acesso(usuario, QStringLiteral("04.02")) == QLatin1String("NAO")) {
            core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Acesso não permitido!"));
            return;
        }
        caixa::Tfrmcontaspagar([this](const QString& funcao, int nivel) { return caixaLiberado(funcao, nivel); }, this)
            .exec();
    });
    telas.insert(QStringLiteral("Tfrmcontasreceber"), [this] {
        core::Tfrmmodulo& m = core::frmmodulo();
        const QString usuario = sessao_ && sessao_->usuario() ? sessao_->usuario()->codigo : QString();
        if (acesso(usuario, QStringLiteral("04.07")) == QLatin1String("NAO")) {
            core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Acesso não permitido!"));
            return;
        }
        // The values are matched by position, so each empty brace holds the place of a field that
        // is left at its default. Removing one would move the values after it to the wrong fields.
        financeiro::AmbienteReceber a{{m.Conexao, m.econexao2, m.conn}, {}, m.vterminal, m.config.vdes_cli,
                                      m.config.vnivel_autorizacao, {}, {}, {}, &m.ConexaoLocal,
                                      m.config.vbtn_rec, m.vporta_impressora};
        // The user code kept by the module wins, and the session's code fills in when that one is
        // empty. With an empty cod_usuario and session code "007" the operator becomes "007"; with
        // "003" in the module it is "003".
        a.operador.codigo = m.cod_usuario.isEmpty() ? usuario : m.cod_usuario;
        a.operador.idUC = sessao_ && sessao_->usuario() ? sessao_->usuario()->id : 0;
        a.autentica = [this](const QString& operacao, int nivel) { return autentica(operacao, nivel); };
        // The user code is captured by value, so every right the screen asks for is checked
        // against the user who was logged in when it was opened.
        a.direito = [this, usuario](const QString& funcao) { return acesso(usuario, funcao); };
        a.autenticaCaixa = [this](const QString& funcao, int nivel) { return caixaLiberado(funcao, nivel); };
        financeiro::Tfrmcontasreceber(a, this).exec();
    });
    telas.insert(QStringLiteral("TfrmOs_menu"), [this] {
        core::Tfrmmodulo& m = core::frmmodulo();
        // Matched by position as well. The id falls back to 0 when nobody is logged in, and the
        // two functions lead the screen's release requests back to the supervisor and desk
        // password windows.
        os::AmbienteOS a{m.Conexao, m.econexao2, m.conn, sessao_ && sessao_->usuario() ? sessao_->usuario()->id : 0,
                         m.vramo_atividade, caixaAtual,
                         [this](const QString& operacao, int nivel) { return autentica(operacao, nivel); },
                         [this](const QString& funcao, int nivel) { return caixaLiberado(funcao, nivel); },
                         m.vterminal, &m.ConexaoLocal};
        os::TfrmOs_menu(a, this).exec();
    });
    // the sale cancellation: the manager's command, and the invoice screens' after an invoice was cancelled
    auto ambienteCancelamento = [this] {
        // The environment is built anew on each call, so it carries the user logged in at that
        // moment. The session's code is taken only if the module's is empty and somebody is logged
        // in; with no user the id is 0.
        core::Tfrmmodulo& m = core::frmmodulo();
        const std::optional<core::UsuarioLogado> u = sessao_ ? sessao_->usuario() : std::nullopt;
        return vendas_admin::ambienteDoPrograma(this, u ? u->id : 0,
                                                m.cod_usuario.isEmpty() && u ? u->codigo : m.cod_usuario,
                                                [this](const QString& operacao, int nivel) {
                                                    return autentica(operacao, nivel);
                                                });
    };
    // The helper is captured by value because it is a local of criarAcoes and would be gone by the
    // time the screen is opened.
    telas.insert(QStringLiteral("Tfrmnotas_venda"), [this, ambienteCancelamento] {
        vendas_admin::AmbienteCancelamento a = ambienteCancelamento();
        a.cancelarNota = {};  // the manager opens the invoice list over itself
        vendas_admin::Tfrmnotas_venda(a, this).exec();
    });
    // Testing the pointer first matters twice: the hook can outlive the window, and the helper it
    // calls captured the window directly. With the window gone the answer is false, the same as
    // for a cancellation that gave no result.
    fiscal::definirCancelamentoVenda([janela = QPointer<TfrmPrincipal>(this), ambienteCancelamento](const QString& v) {
        return bool(janela) && vendas_admin::cancelarVendaDoPrograma(ambienteCancelamento(), v, true).has_value();
    });
    telas.insert(QStringLiteral("TfrmLista_ABC_Marca_Grupo"), [this] {
        // The module is fetched when the screen opens and not when it is registered, because the
        // actions are created before the databases are opened.
        core::Tfrmmodulo& m = core::frmmodulo();
        vendas::TfrmLista_ABC_Marca_Grupo(
            vendas::AmbienteRelatorioVendas{m.Conexao, m.econexao2, m.ConexaoLocal, m.conn,
                                            sessao_ && sessao_->usuario() ? sessao_->usuario()->id : 0},
            this)
            .exec();
    });
    telas.insert(QStringLiteral("Tfrmlista_frete"), [this] {
        core::Tfrmmodulo& m = core::frmmodulo();
        vendas::Tfrmlista_frete(vendas::AmbienteRelatorioVendas{m.Conexao, m.econexao2, m.ConexaoLocal, m.conn,
                                                                sessao_ && sessao_->usuario() ? sessao_->usuario()->id : 0},
                                this)
            .exec();
    });
    telas.insert(QStringLiteral("Tfrmlista_venda2"), [this] {
        core::Tfrmmodulo& m = core::frmmodulo();
        vendas_admin::Tfrmlista_venda2(
            vendas_admin::AmbienteRelatorioVenda{m.Conexao, m.ConexaoLocal, m.conn,
                                                 sessao_ && sessao_->usuario() ? sessao_->usuario()->id : 0},
            this)
            .exec();
    });
    telas.insert(QStringLiteral("Tfrmlista_os"), [this] {
        core::Tfrmmodulo& m = core::frmmodulo();
        os::Tfrmlista_os(os::AmbienteRelatorioOS{m.Conexao, m.ConexaoLocal, m.conn,
                                                 sessao_ && sessao_->usuario() ? sessao_->usuario()->id : 0},
                         this)
            .exec();
    });
    telas.insert(QStringLiteral("TfrmFinanceira"), [this] {
        core::Tfrmmodulo& m = core::frmmodulo();
        financeiro::AmbienteFinanceira a{m.Conexao, m.econexao2, m.conn, m.ConexaoLocal,
                                         sessao_ && sessao_->usuario() ? sessao_->usuario()->id : 0,
                                         [this](const QString& op, int nivel) { return autentica(op, nivel); }};
        financeiro::TfrmFinanceira(a, this).exec();
    });
    telas.insert(QStringLiteral("Tfrmconvenio_receber"), [this] {
        // The environment comes from a shared function that the client screens' hook uses too;
        // just the desk password request has to be added, since it needs this window.
        auto a = financeiro::ambienteConvenioDoPrograma(sessao_ && sessao_->usuario() ? sessao_->usuario()->id : 0);
        a.autenticaCaixa = [this](const QString& funcao, int nivel) { return caixaLiberado(funcao, nivel); };
        financeiro::Tfrmconvenio_receber(a, this).exec();
    });
    telas.insert(QStringLiteral("Tfrmconvenio"), [this] {
        financeiro::Tfrmconvenio(financeiro::ambienteConvenioDoPrograma(sessao_ && sessao_->usuario() ? sessao_->usuario()->id : 0), this).exec();
    });
    telas.insert(QStringLiteral("Tfrmveiculo"), [this] { cadastros::Tfrmveiculo(this).exec(); });
    telas.insert(QStringLiteral("Tfrmcliente_veiculo"), [this] { cadastros::Tfrmcliente_veiculo(this).exec(); });
    telas.insert(QStringLiteral("Tfrmagendav2"), [this] {
        // Gives the agenda the same answer as caixaLiberado: the desk code after an accepted
        // password, nothing after a refusal. Without the optional, a refusal could not be told
        // from an empty code.
        cadastros::Tfrmagendav2 agenda(
            [this](const QString& funcao, int nivel) -> std::optional<QString> {
                if (!autentica_caixa(funcao, nivel))
                    return std::nullopt;
                return caixaAtual;
            },
            this);
        agenda.exec();
    });
    telas.insert(QStringLiteral("Tfrmagenda"), [this] {
        // The older scheduler asks for a supervisor of level 4 or more. A refusal is silent here,
        // unlike in configuracoes, which reports it.
        if (autentica(QStringLiteral("Configurações"), 4))
            cadastros::Tfrmagenda(cadastros::operadorAtual().idUC, this).exec();
    });
    telas.insert(QStringLiteral("Tfrmextratoabastecimento"),
                 [this] { cadastros::Tfrmextratoabastecimento(vfil_nome, this).exec(); });
    telas.insert(QStringLiteral("Tfrmempresa"), [this] {
        // The release function passed on is the one installed in the constructor, so the company
        // screen asks through the same supervisor window as the others.
        core::Tfrmempresa tela(core::frmmodulo(), multiloja, core::autenticaInstalada(), this);
        tela.exec();
        // a second store made here turns multi-store mode on before the
        // store list is built again
        multiloja = multiloja || tela.multiloja;
        // Other screens read the published copy and not the window's own field, so a mode switched
        // on in the company screen has to be copied out before any of them opens.
        publicarMultiloja(*this);
        // the status bar names the store as just saved: a new installation's
        // first sheet turns "EMPRESA" into the company's name
        for (const core::Loja& loja : core::lerLojas(core::frmmodulo().Conexao))
            if (loja.codigo == vfil_codigo)
                preencherLoja(loja);
    });
    telas.insert(QStringLiteral("Backup"), [] { fazerBackup(); });
    telas.insert(QStringLiteral("Trelvado"), [] {
        // a missing tool shows nothing, as the shell's failure never did
        core::ExecutePrograma(core::programaExtrairXml());
    });
    telas.insert(QStringLiteral("Tfrmconfig"), [this] {
        // The try covers the construction of the screen as well as its run. An exception must not
        // leave this function, as Qt does not support exceptions passing through its signal and
        // event code.
        try {
            core::Tfrmconfig(this).exec();
        } catch (const std::exception& e) {
            core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        }
    });
}

namespace {

// The icon of each ribbon button, by its action's or its own object name.
const QHash<QString, QString>& iconesFaixa() {
    // Built on the first call and kept until the program ends. Several names share one picture, so
    // a picture file cannot be renamed or dropped by looking at a single entry.
    static const QHash<QString, QString> icones{
        {"Action9", "clientes"}, {"Action10", "fornecedores"}, {"Action12", "funcionarios"},
        {"Action11", "transportadoras"}, {"Action1", "servicos"}, {"Action14", "plano_contas"}, {"Action13", "bancos"},
        {"Action86", "formas_pgto"}, {"Action68", "operadores_caixa"}, {"Action18", "condicoes_pgto"},
        {"Action22", "tamanho"}, {"Action19", "cidades"}, {"Action21", "cores"}, {"Action20", "cnae"},
        {"Action4", "produtos"}, {"Action25", "grupos"}, {"Action28", "consulta_serial"}, {"Action27", "consulta_preco"},
        {"Action32", "industrializacao"}, {"Action30", "baixa_estoque"}, {"Action84", "composicao"},
        {"Action33", "balanca"}, {"AdvGlowButton3", "atualizacao"}, {"Action31", "pedido_compra"}, {"Action26", "nota_entrada"},
        {"Action29", "vendas_faltas"}, {"Action5", "caixa"}, {"Action38", "clientes"}, {"Action36", "cheques"},
        {"Action35", "financeiras"}, {"Action37", "contas_correntes"}, {"Action41", "convenios"}, {"Action40", "cartao"}, {"Action39", "receber"},
        {"Action34", "pagar"}, {"Action23", "receber"}, {"Action45", "vendas"}, {"Action46", "notas_vendas"}, {"Action47", "entrega"}, {"Action48", "vendas"}, {"Action49", "orcamentos"},
        {"Action83", "agenda"}, {"Action50", "ordem_servico"}, {"Action42", "notas_vendas"}, {"Action6", "entrega"},
        {"Action44", "memorando"}, {"Action43", "nfe"}, {"Action85", "nfse"}, {"actManifesto", "manifesto"},
        {"Action72", "modelos_fiscais"}, {"Action73", "ecf"}, {"Action71", "cst"}, {"Action3", "cfop"},
        {"Action74", "ncm"}, {"Action75", "csosn"}, {"dxBarButton68", "modelos_fiscais"}, {"ExportaodeDados1", "extrair_xml"}, {"Action8", "rel_clientes"}, {"Action54", "rel_produtos"},
        {"Action53", "rel_fornecedores"}, {"Action55", "etiquetas"}, {"Action65", "dre"}, {"Action56", "vendas"},
        {"Action60", "caixa"}, {"Action58", "pagar"}, {"Action59", "receber"}, {"Action61", "rel_fluxo"},
        {"Action57", "vendas_faltas"}, {"Action64", "transportadoras"}, {"Action62", "ordem_servico"}, {"Action82", "abastecimento"}, {"btnVeiculo", "entrega"}, {"btnConsultaLote", "consulta_serial"}, {"btnAgendamentos", "agenda"},
        {"btnClienteVeiculo", "transportadoras"},
        {"Action76", "gerenciamento"}, {"trocasenha", "trocar_senha"}, {"trocausuario", "trocar_usuario"},
        {"acUsuarios", "usuarios"}, {"acLogUsuarios", "log_usuarios"}, {"Action24", "configuracoes"},
        {"Action66", "calculadora"}, {"Btn_XML1", "extrair_xml"}, {"dxBarLargeButton31", "atualizacao"},
        {"dxBarLargeButton35", "backup"}};
    return icones;
}

QIcon iconeFaixa(const QString& nome) {
    // value() gives an empty text for a name without an entry, and the button is then created
    // without a picture instead of failing.
    const QString arquivo = iconesFaixa().value(nome);
    return arquivo.isEmpty() ? QIcon() : QIcon(QStringLiteral(":/icones/") + arquivo + QStringLiteral(".png"));
}

}  // namespace

// Fills the pages in screen order. The variable pagina points at the page under construction and
// the helpers append to it, so novaPagina has to come before the first button, and moving a call
// moves the button. It needs the actions from criarAcoes, whose names it uses.
void TfrmPrincipal::criarFaixa() {
    dxRibbon1 = new QTabWidget;
    dxRibbon1->setObjectName(QStringLiteral("dxRibbon1"));
    dxRibbon1->setDocumentMode(true);
    // With the horizontal policy Ignored, the width the buttons ask for does not count, so the
    // ribbon cannot hold the window wider than the user wants it.
    dxRibbon1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    PaginaFaixa* pagina = nullptr;
    auto novaPagina = [&](const QString& titulo) {
        pagina = new PaginaFaixa;
        dxRibbon1->addTab(pagina, titulo);
    };
    auto botao = [&](const QString& nomeAcao, const QString& texto = QString()) {
        // The name must be one created in criarAcoes: the action is used straight away, without a
        // test for null.
        QAction* a = acao(nomeAcao);
        auto* b = new QToolButton;
        b->setObjectName(QStringLiteral("bt") + nomeAcao);
        b->setText(texto.isEmpty() ? a->text() : texto);
        b->setIcon(iconeFaixa(nomeAcao));
        // The current state is copied first because enabledChanged is emitted just for changes. An
        // action that was disabled at creation would otherwise get a button that looks available.
        b->setEnabled(a->isEnabled());
        // The click triggers the action and does not repeat its command, so button and shortcut
        // share one path. With the connection below, one setEnabled on the action governs both.
        connect(b, &QToolButton::clicked, a, &QAction::trigger);
        connect(a, &QAction::enabledChanged, b, &QWidget::setEnabled);
        return b;
    };
    auto botaoSemAcao = [&](const char* nome, const QString& texto, std::function<void()> comando) {
        // With no action behind it, the button is not reached by the loop in aplicarDireitos and
        // starts enabled. Where a right should govern it, the caller connects it to an action's
        // enabledChanged; where a password should, the command itself asks for it.
        auto* b = new QToolButton;
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        b->setIcon(iconeFaixa(QString::fromLatin1(nome)));
        connect(b, &QToolButton::clicked, this, [comando = std::move(comando)] { comando(); });
        return b;
    };
    auto grandes = [&](std::initializer_list<const char*> nomes) {
        for (const char* n : nomes)
            pagina->grande(botao(QString::fromLatin1(n)));
    };
    auto pequenos = [&](std::initializer_list<const char*> nomes) {
        // The buttons are gathered and handed over in one call, so the names of one call stay
        // together as one column and two calls make two.
        QList<QToolButton*> coluna;
        for (const char* n : nomes)
            coluna << botao(QString::fromLatin1(n));
        pagina->pequenos(coluna);
    };

    novaPagina(QStringLiteral("Principal"));
    pagina->novoGrupo(QStringLiteral("Cadastros"));
    grandes({"Action9", "Action10", "Action12"});
    pequenos({"Action11", "Action1", "Action14"});
    pequenos({"Action13", "Action86"});
    pagina->novoGrupo(QStringLiteral("Outros Cadastros"));
    pequenos({"Action68", "Action18", "Action22"});
    grandes({"Action19"});
    pagina->separador();
    grandes({"Action21", "Action20"});
    {
        // both vehicle registrations answer to the "Veículos de Terceiros" right
        QAction* direito = acao(QStringLiteral("Action17"));
        // Action17 has no command; it is there for its enabled state alone. Both buttons take over
        // that state now and follow it afterwards, so granting the one right opens both
        // registrations.
        QList<QToolButton*> veiculos{
            botaoSemAcao("btnVeiculo", QStringLiteral("Veículos"), [this] { abrir(QStringLiteral("Tfrmveiculo")); }),
            botaoSemAcao("btnClienteVeiculo", QStringLiteral("Veículos de Terceiros"),
                         [this] { abrir(QStringLiteral("Tfrmcliente_veiculo")); })};
        for (QToolButton* b : veiculos) {
            b->setEnabled(direito->isEnabled());
            connect(direito, &QAction::enabledChanged, b, &QWidget::setEnabled);
        }
        pagina->pequenos(veiculos);
    }

    novaPagina(QStringLiteral("Estoque"));
    pagina->novoGrupo(QStringLiteral("Controles"));
    grandes({"Action4", "Action25"});
    {
        // the batch query answers to the serial query's right
        QAction* direito = acao(QStringLiteral("Action28"));
        QToolButton* lote = botaoSemAcao("btnConsultaLote", QStringLiteral("Consulta Lote"),
                                         [this] { abrir(QStringLiteral("TfrmConsultaLote")); });
        // As with the vehicles, the state is copied once and then followed, since no signal would
        // report a state that already holds.
        lote->setEnabled(direito->isEnabled());
        connect(direito, &QAction::enabledChanged, lote, &QWidget::setEnabled);
        pagina->pequenos({botao(QStringLiteral("Action28")), lote, botao(QStringLiteral("Action27"))});
    }
    pagina->novoGrupo(QStringLiteral("Funções"));
    grandes({"Action32"});
    // The action's own text is "Exportar Produtos Para a Balança"; the second argument shortens it
    // for this button and leaves the action's text, and with it the name of the right, unchanged.
    pagina->pequenos({botao(QStringLiteral("Action30")), botao(QStringLiteral("Action84")),
                      botao(QStringLiteral("Action33"), QStringLiteral("Exportar para Balança"))});
    // Always enabled as far as the actions are concerned: the registered function asks for a level
    // 3 supervisor before it opens the screen.
    pagina->pequenos({botaoSemAcao("AdvGlowButton3", QStringLiteral("Atualização de PDV"),
                                   [this] { abrir(QStringLiteral("Tfrmproduto_pdv2")); })});
    pagina->novoGrupo(QStringLiteral("Compras"));
    grandes({"Action31", "Action26"});
    pequenos({"Action29"});

    novaPagina(QStringLiteral("Financeiro"));
    pagina->novoGrupo(QStringLiteral("Finanças"));
    grandes({"Action5"});
    pequenos({"Action38", "Action36", "Action35"});
    pequenos({"Action37", "Action41", "Action40"});
    pequenos({"Action39"});
    pagina->novoGrupo(QStringLiteral("Pagar e Receber"));
    grandes({"Action34", "Action23"});

    novaPagina(QStringLiteral("Movimento"));
    pagina->novoGrupo(QStringLiteral("Financeiro"));
    grandes({"Action45"});
    // returns and warranties open the same sale start, beside "Vendas"; the pre-sale checkout sits with them
    pequenos({"Action46", "Action47", "Action48"});
    grandes({"Action49", "Action83", "Action50"});
    pequenos({"Action42", "Action6", "Action44"});
    pagina->novoGrupo(QStringLiteral("Movimentos"));
    grandes({"Action43"});
    pequenos({"Action85", "actManifesto"});

    novaPagina(QStringLiteral("Fiscal"));
    pagina->novoGrupo(QStringLiteral("Tabelas Fiscais"));
    pequenos({"Action72", "Action73", "Action71"});
    pequenos({"Action3", "Action74", "Action75"});
    // the button opens the screen on its own: the action beside it stays the right that is created disabled
    pagina->novoGrupo(QStringLiteral("Sintegra"));
    pagina->grande(botaoSemAcao("dxBarButton68", QStringLiteral("Sintegra - Registro Fiscal"),
                                [this] { abrir(QStringLiteral("Tfrmsintegra_gerar")); }));
    // the accounting export has no menu entry of its own: it sits beside the other fiscal file
    pagina->grande(botaoSemAcao("ExportaodeDados1", QStringLiteral("Exportação de Dados"),
                                [this] { ExportaodeDados1Click(); }));

    novaPagina(QStringLiteral("Relatórios"));
    pagina->novoGrupo(QStringLiteral("Gerenciais"));
    grandes({"Action8", "Action54", "Action53"});
    pequenos({"Action55", "Action65"});
    pagina->novoGrupo(QStringLiteral("Financeiros"));
    grandes({"Action56", "Action60"});
    pequenos({"Action58", "Action59", "Action61"});
    pequenos({"Action57", "Action62", "Action82"});
    pequenos({"Action64"});

    novaPagina(QStringLiteral("Configurações"));
    pagina->novoGrupo(QStringLiteral("Controle de Usuários"));
    grandes({"Action76"});
    pequenos({"trocasenha", "trocausuario"});
    pequenos({"acUsuarios", "acLogUsuarios"});
    pagina->novoGrupo(QStringLiteral("Configurações"));
    grandes({"Action24"});
    pagina->grande(botaoSemAcao("Btn_XML1", QStringLiteral("Extrair XML"), [this] { abrir(QStringLiteral("Trelvado")); }));
    // The button calls a method and not abrir, because atualizacao asks for a level 4 supervisor
    // before the updater is opened.
    QToolButton* atualizar = botaoSemAcao("dxBarLargeButton31", QStringLiteral("Atualização"), [this] { atualizacao(); });
    atualizar->setToolTip(QStringLiteral("Atualização do sistema"));
    pagina->grande(atualizar);
    pagina->grande(botaoSemAcao("dxBarLargeButton35", QStringLiteral("Backup"), [this] { abrir(QStringLiteral("Backup")); }));
    // the calculator has a right of its own but no place of its own: it sits
    // with the tools
    grandes({"Action66"});
    {
        // the older scheduler answers to the "Agendamentos" right
        QAction* direito = acao(QStringLiteral("Action67"));
        QToolButton* b = botaoSemAcao("btnAgendamentos", QStringLiteral("Agendamentos"),
                                      [this] { abrir(QStringLiteral("Tfrmagenda")); });
        // Action67 has no command either. It lends its right to this button, whose command then
        // still asks for a supervisor.
        b->setEnabled(direito->isEnabled());
        connect(direito, &QAction::enabledChanged, b, &QWidget::setEnabled);
        pagina->grande(b);
    }

    botaoControle = new QToolButton;
    botaoControle->setObjectName(QStringLiteral("botaoControle"));
    botaoControle->setText(QStringLiteral("Controle"));
    connect(botaoControle, &QToolButton::clicked, this, [this] {
        // The data is read again at each opening, since a store change or an edit of the company
        // sheet may have altered it since the last time. menuControle is used only at the click,
        // so it may be created after this button.
        preencherEmpresa();
        menuControle->exec();
    });
    dxRibbon1->setCornerWidget(botaoControle, Qt::TopLeftCorner);
}

// Builds the ribbon once; dxRibbon1 itself is the mark that it was done. Showing the window,
// checking a login, applying rights and filling the company page all call this, so none of them
// depends on which runs first.
void TfrmPrincipal::montarFaixa() {
    if (dxRibbon1)
        return;
    criarFaixa();
    criarMenuControle();
    // Position 0 places the ribbon above the store group and the stretch added in the constructor.
    static_cast<QBoxLayout*>(centralWidget()->layout())->insertWidget(0, dxRibbon1);
}

void TfrmPrincipal::criarMenuControle() {
    // Created once as a child of the window and reused; the corner button just runs it again. The
    // labels made here are filled by preencherEmpresa before each run.
    menuControle = new QDialog(this);
    menuControle->setObjectName(QStringLiteral("menuControle"));
    menuControle->setWindowTitle(QStringLiteral("Controle"));
    auto* l = new QVBoxLayout(menuControle);
    auto* paginas = new QTabWidget;
    l->addWidget(paginas);

    auto* empresa = new QWidget;
    auto* le = new QVBoxLayout(empresa);
    auto* titulo = new QLabel(QStringLiteral("INFORMAÇÕES DA EMPRESA"));
    QFont f = titulo->font();
    f.setBold(true);
    titulo->setFont(f);
    le->addWidget(titulo);
    empresaNome = new QLabel;
    empresaNome->setObjectName(QStringLiteral("empresaNome"));
    le->addWidget(empresaNome);
    auto* AdvGlowButton1 = new QPushButton(QStringLiteral("Alterar Dados da Empresa"));
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    QAction* a2 = acao(QStringLiteral("Action2"));
    connect(AdvGlowButton1, &QPushButton::clicked, a2, &QAction::trigger);
    // No first copy of the state is needed here: Action2 is created enabled, and aplicarDireitos
    // calls montarFaixa before it touches any action, so the connection is in place before the
    // first change.
    connect(a2, &QAction::enabledChanged, AdvGlowButton1, &QWidget::setEnabled);
    le->addWidget(AdvGlowButton1, 0, Qt::AlignLeft);
    auto* linhas = new QFormLayout;
    // The order is a contract with core::fichaEmpresa: preencherEmpresa matches values to rows by
    // index and never by caption. A caption added or moved here alone would show values beside the
    // wrong name.
    for (const char* rotulo : {"EMPRESA", "ENDEREÇO", "BAIRRO", "CIDADE", "CEP", "TELEFONE", "RESPONSÁVEL", "IE", "IM",
                               "CNPJ", "E-MAIL", "RAMO ATIVIDADE"}) {
        auto* r = new QLabel(QString::fromUtf8(rotulo));
        auto* v = new QLabel;
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        linhas->addRow(r, v);
        empresaLinhas.append(qMakePair(r, v));
    }
    le->addLayout(linhas);
    le->addStretch();
    paginas->addTab(empresa, QStringLiteral("Empresa"));

    auto* sobre = new QWidget;
    auto* ls = new QVBoxLayout(sobre);
    ls->addWidget(new QLabel(QStringLiteral("Ombrisa - Sistema de Gestão")));
    ls->addWidget(new QLabel(QStringLiteral("Versão ") + core::versaoPrograma()));
    ls->addStretch();
    paginas->addTab(sobre, QStringLiteral("Sobre"));
}

// Writes the current store's name and data into the control menu. montarFaixa comes first because
// it creates the labels, which may not exist yet.
void TfrmPrincipal::preencherEmpresa() {
    montarFaixa();
    empresaNome->setText(vfil_nome);
    QList<QPair<QString, QString>> ficha;
    try {
        // The list stays empty when there is no module, when the connection is closed or when the
        // read fails. The loop below then clears the rows, so data of a store shown earlier does
        // not remain.
        if (core::temModulo() && core::frmmodulo().Conexao.aberta())
            ficha = core::fichaEmpresa(core::frmmodulo().Conexao, vfil_codigo);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
    }
    // Runs over the rows and not over the values. With 3 values, rows 0 to 2 are filled and rows 3
    // to 11 are blanked; values beyond the twelfth would be ignored.
    for (int i = 0; i < empresaLinhas.size(); ++i)
        empresaLinhas[i].second->setText(i < ficha.size() ? ficha[i].second : QString());
}

// Creation: the update folder, the client test and a newer program file.
void TfrmPrincipal::FormCreate() {
    vlogin_inicial = true;
    // The folder of the program is the base for the whole update: its subfolder "atualizacao"
    // receives the new file, and the file with the program's own name in the folder is the one
    // started afterwards.
    const QString pasta = platform::sDiretorioAplicacao();
    try {
        // The user is asked only while the folder is missing. A refusal is not stored, so the
        // question comes back at the next start.
        if (!QDir(pasta + QStringLiteral("/atualizacao")).exists()
            && core::dialogos().pergunta(QStringLiteral("Aviso"),
                                         QStringLiteral("Caminho do arquivo para Atualização não encontrado, Deseja Cria-lo?"),
                                         true, core::IconePergunta::Aviso)) {
            QDir().mkpath(pasta + QStringLiteral("/atualizacao"));
            core::dialogos().informacao(QStringLiteral("Aviso!"), QStringLiteral("Caminho Criado com Sucesso!"));
        }
        // The name is taken from the running program, so a renamed executable looks for an update
        // under its new name.
        const QString nome = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        // A try of its own, inside the outer one: an unreachable server or a missing com.ini ends
        // just this block, and the check of the local folder still runs.
        try {
            // a client workstation first takes a newer program from the server
            const QString host = core::lerComIni(platform::mapearCaminho(QStringLiteral("ini\\com.ini"))).host.value_or(QString());
            if (core::ehEstacaoCliente(host, core::NomeComputador(), core::GetIP())) {
                // The copy from the server comes before haAtualizacao, so a program fetched now
                // can be offered and installed in the same start and not one start later.
                core::Tfrmcopia_arquivo copia(this);
                copia.origem = core::pastaAtualizacaoServidor(host) + QLatin1Char('/') + nome;
                copia.destino = pasta + QStringLiteral("/atualizacao/") + nome;
                copia.show();
                copia.hide();
            }
        } catch (const std::exception&) {
            // without com.ini or the server's folder the local update still runs
        }
        if (core::haAtualizacao(pasta, nome)
            && core::dialogos().pergunta(QStringLiteral("ATUALIZAÇÃO"),
                                         QStringLiteral("Foi Encontrada uma nova versão do Sistema Varlento.\rDeseja Atualizar Agora?")
                                             + QString(18, QLatin1Char(' ')))) {
            // The installation is given the public key file and reports one of three results.
            // Installed starts the new program and ends this one; a signature that does not match
            // is told to the user; any other failure is passed over and the present program goes
            // on.
            switch (core::instalarAtualizacao(pasta, nome, core::arquivoChavePublicaAtualizacao())) {
            case core::ResultadoAtualizacao::Instalada:
                core::dialogos().informacao(QStringLiteral("ATUALIZAÇÃO"), QStringLiteral("Aplicação atualizada com sucesso!"));
                core::ExecutePrograma(pasta + QLatin1Char('/') + nome);
                // Still inside the constructor, so the window was never shown. encerrado_ is set
                // by this call and makes a later FormShow return before it opens a database or
                // asks for a login.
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
}

void TfrmPrincipal::showEvent(QShowEvent* e) {
    montarFaixa();
    QMainWindow::showEvent(e);
    // A window gets a show event again, for instance when it is restored after being minimised, so
    // the flag limits the start-up to the first one. The zero timer lets this event finish before
    // FormShow opens its modal windows.
    if (!mostrada_) {
        mostrada_ = true;
        QTimer::singleShot(0, this, [this] { FormShow(); });
    }
}

// True just while a session exists and holds a user: false before FormShow creates the session,
// between encerrar and an accepted login, and after closeEvent.
bool TfrmPrincipal::logado() const { return sessao_ && sessao_->usuario().has_value(); }

// Start-up sequence: session, main database, store list, login. It ends with a user logged in or
// with the program ending; there is no third outcome.
void TfrmPrincipal::FormShow() {
    // Set here as well as in showEvent, so that a direct call before the window is shown keeps the
    // later show event from running the sequence a second time.
    mostrada_ = true;
    if (encerrado_)
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    if (!sessao_) {
        // The session works on m.conn and is made once; later logins reuse it through encerrar. It
        // is published so that code outside the window can ask for the current session.
        sessao_ = std::make_unique<core::SessaoAcesso>(m.conn);
        core::definirSessaoAtual(sessao_.get());
    }
    QList<core::Loja> lojas;
    if (!logado()) {
        try {
            // The order matters: the database is opened, then the access tables are ensured, which
            // the login needs, and then the stores are read, which decide below how the login is
            // made. A failure in any of them ends the program after its message.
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
        // Exactly one store goes straight to the login. With three, the list is shown, store 0 is
        // checked and rgmultilojaClick(0) opens its database and asks for the login. With none,
        // the list stays empty, no login is asked and the test at the end closes the program.
        if (lojas.size() != 1) {
            multiloja = true;
            montarListaLojas(lojas);
            rgmultiloja->setVisible(true);
            // checkedId is -1 while no button is checked. Checking button 0 does not emit
            // idClicked, so the click handler is called by hand.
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
    // A cancelled login has already started the shutdown inside StartLogin; going on would start
    // it a second time.
    if (encerrado_)
        return;
    if (!logado())
        encerrarPrograma();
    // the login above already ran the after-login steps
}

// Replaces the whole store list. The button id, the index in multiloja_cnpjs and the position in
// the given list are the same number, and rgmultilojaClick relies on that when it receives an id.
void TfrmPrincipal::montarListaLojas(const QList<core::Loja>& lojas) {
    // buttons() returns a list of its own, so deleting the buttons does not disturb the loop. A
    // deleted button also leaves the group and the layout.
    for (QAbstractButton* b : grupoLojas->buttons())
        delete b;
    multiloja_cnpjs.clear();
    // The height starts from zero and grows by 50 for each store, so three stores end at 150.
    // Without the reset, a second build would add to the height of the first.
    rgmultiloja->setFixedHeight(0);
    for (int i = 0; i < lojas.size(); ++i) {
        multiloja_cnpjs << lojas[i].cnpj;
        auto* b = new QRadioButton(lojas[i].filial);
        grupoLojas->addButton(b, i);
        rgmultiloja->layout()->addWidget(b);
        rgmultiloja->setFixedHeight(rgmultiloja->height() + 50);
    }
    // Published at the end, when ids and captions are complete, because publicarMultiloja reads
    // the captions from the buttons.
    publicarMultiloja(*this);
}

// Creates the login window ahead of its use and keeps it until StartLogin takes it. With one
// already waiting it does nothing, so it can be called early as well as immediately before the
// login.
void TfrmPrincipal::prepararLogin() {
    if (loginPronto_)
        return;
    loginPronto_ = std::make_unique<core::Tfrmsenha>(
        [this](const QString& l, const QString& s) { return verificarLogin(l, s); }, this);
    // styled and laid out now, so that showing it has only the window to create
    loginPronto_->ensurePolished();
    loginPronto_->adjustSize();
}

// Runs one complete login: ends the present session, shows the window and, if a user came in,
// applies the rights and the after-login steps. sessao_ must exist, which FormShow ensures.
// Returns whether somebody is logged in.
bool TfrmPrincipal::StartLogin() {
    // The old session ends before the window opens, so cancelling does not bring the previous user
    // back. trocarUsuario deals with that case.
    sessao_->encerrar();
    prepararLogin();
    // Moved out of the member, so the window serves one login and is destroyed on return; the next
    // login gets a new one without the earlier entries.
    const std::unique_ptr<core::Tfrmsenha> janela = std::move(loginPronto_);
    janela->exec();
    vautenticado = janela->vautenticado;
    // Cancelling ends the program for a start or a store change. For a change of user
    // vlogin_inicial is false, and the flow reaches the return below with nobody logged in.
    if (!vautenticado && vlogin_inicial) {
        encerrarPrograma();
        return false;
    }
    // Asks the session and not vautenticado, because rights can be applied only for a user the
    // session really holds. The rights come before the after-login steps, which may show dialogs
    // or fail.
    if (logado()) {
        aplicarDireitos();
        aposLogin();  // the after-login hook
    }
    return logado();
}

core::ResultadoLogin TfrmPrincipal::verificarLogin(const QString& login, const QString& senha) {
    // The password's derivation on the login's connection and the check of
    // the "PARTE" search pieces on the main one (its first read loads the
    // engine's collation library) each take a good part of a second: they
    // run side by side on threads of their own while the main window's
    // ribbon is built here (the window shows only to a logged-in user), and
    // both are over before the answer is given.
    buscaParteConferida_ = false;
    // Without the module there is no main connection to check and no opening to finish, so the
    // password alone is verified.
    if (!core::temModulo())
        return sessao_->VerificaLogin(login, senha);
    // The start left the other connections attaching behind the login
    // window and the settings unread; a failure ends the program here, its
    // message shown.
    core::frmmodulo().concluirAbertura();
    db::Conexao& principal = core::frmmodulo().Conexao;
    // The async policy forces a thread; the default one may put the work off until get() and
    // nothing would run side by side. The future's destructor waits for its task, so the captured
    // connection is no longer in use when this method is left, even by an exception.
    auto pedacos = std::async(std::launch::async, [&principal] { core::GarantirBuscaParte(principal); });
    auto verificacao = std::async(std::launch::async, [this, login, senha] { return sessao_->VerificaLogin(login, senha); });
    // Stays on the calling thread, as Qt widgets may be created only on the GUI thread. Time that
    // would be spent waiting for the two tasks is used for it.
    montarFaixa();
    // get() waits for the check and passes on any exception it threw. The search pieces are
    // collected afterwards and cannot change the login's answer.
    const core::ResultadoLogin r = verificacao.get();
    try {
        pedacos.get();
        buscaParteConferida_ = true;
    } catch (const std::exception&) {
        // checked again after the login, where a failure is shown
    }
    return r;
}

void TfrmPrincipal::aplicarDireitos() {
    montarFaixa();  // its buttons have rights of their own
    QSet<QString> fixas, desabilitadas;
    // Two lists with opposite effects: names in fixas are left as they are, whatever the user's
    // rights, and names in desabilitadas stay off even for a user who has the right.
    for (const char* n : kSempreHabilitadas)
        fixas.insert(QString::fromLatin1(n));
    for (const char* n : kCriadasDesabilitadas)
        desabilitadas.insert(QString::fromLatin1(n));
    // The client financial summary starts disabled like the others, but it has
    // no other way in: the user's rights decide after login.
    desabilitadas.remove(QStringLiteral("Action38"));
    // Direct children are the rights; the keyboard actions sit one level lower and are not found.
    // Actions without a name have no right stored for them and are skipped.
    for (QAction* a : findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QString nome = a->objectName();
        if (nome.isEmpty() || fixas.contains(nome))
            continue;
        // Action9 is enabled if the session grants "Action9"; Action15 stays off even when
        // granted, being in the disabled list. The ribbon buttons follow through enabledChanged.
        a->setEnabled(!desabilitadas.contains(nome) && sessao_->pode(nome));
    }
    // Comes after montarFaixa and the loop, so the ribbon buttons already exist and have taken
    // their state from the actions when this second set of rights is applied.
    core::aplicarDireitosControles(this, QStringLiteral("Atalhos Menu Principal"), sessao_.get());
}

void TfrmPrincipal::aposLogin() {
    // a failed step is told and the program goes on with the user logged in
    try {
        aposLoginPassos();
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
    }
}

// Fills in what is known only with a user and an open store: terminal, operator, status bar,
// current store and the yearly inventory. The steps run in order, so an exception in one skips
// those after it; aposLogin reports it.
void TfrmPrincipal::aposLoginPassos() {
    core::Tfrmmodulo& m = core::frmmodulo();
    // The pieces the "PARTE" searches read are checked after the login, not
    // before its window: the first read of their tables loads the engine's
    // collation library. The password check did it already, unless it
    // failed. A database without them has its names cut once (minutes on a
    // large one).
    if (!buscaParteConferida_)
        core::GarantirBuscaParte(m.Conexao);
    // One check serves one login. The next may be on another store's database, so the mark must
    // not carry over.
    buscaParteConferida_ = false;
    // The list is emptied as it is read, so each notice is shown once and not again when another
    // user logs in.
    for (const QString& aviso : std::exchange(m.avisosEstrutura, {}))
        core::dialogos().aviso(QStringLiteral("Atenção"), aviso);
    m.vterminal = core::lerNumeroTerminal(*armazemTerminal_, core::dialogos());
    // the terminal is known only now: before the login the caption names none
    const QString titulo = windowTitle().section(QStringLiteral("    Terminal: "), 0, 0);
    setWindowTitle(m.vterminal.isEmpty() ? titulo : titulo + QStringLiteral("    Terminal: ") + m.vterminal);
    // Screens that need an operator, such as the receivables, take this code first, so it has to
    // change with every login and not just with the first.
    m.cod_usuario = sessao_->usuario() ? sessao_->usuario()->codigo : QString();
    const QString host = m.config.host.value_or(QString());
    // An empty or absent host means that the database is on this machine, and the status bar says
    // so.
    spnl47->setText(host.isEmpty() ? QStringLiteral("LOCALHOST") : host);
    spnl2569->setText(m.Conexao.parametros().arquivo);
    spnlUsu->setText(sessao_->usuario() ? sessao_->usuario()->login : QString());
    // The first store of the open database becomes the current one. With an empty list the earlier
    // values remain.
    const QList<core::Loja> lojas = core::lerLojas(m.Conexao);
    if (!lojas.isEmpty())
        preencherLoja(lojas.first());
    if (m.Conexao.aberta()) {
        db::Consulta q(m.Conexao, QStringLiteral("select INVENTARIO_AUTOMATICO from c000001"));
        // Only the first row is looked at, and any value but 1 switches the automatic inventory
        // off.
        if (q.proxima() && q.inteiro(QStringLiteral("INVENTARIO_AUTOMATICO")) == 1) {
            // The query is closed before the inventory starts, because that runs on the same
            // connection and can wait a long time on the user's answer.
            q.fechar();
            verificarInventario();
        }
    }
    core::datarCaixaGeral(m.Conexao);
}

// The one place where the current store's data moves into the window's fields. vfil_codigo is the
// key that preencherEmpresa and the company screen use to find the store again, so it has to
// change together with the name and the tax marks.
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
    // Always the year before the current one: a login in 2025 looks for the inventory of 2024.
    const int ano = QDate::currentDate().year() - 1;
    // An inventory that exists ends the method without a word, and so does a refusal. Nothing is
    // stored about the refusal, so the question returns at the next login until the inventory is
    // made.
    if (core::inventarioGerado(c, ano)
        || !core::dialogos().pergunta(QStringLiteral("INVENTÁRIO"), core::perguntaInventario(ano)))
        return;
    try {
        produtos::Tfrmmensagem_inventario janela(this);
        janela.definirTotal(0);
        // show() and not exec(): the window must not block, as the generation runs here and
        // reports each step to it through avancar. It is destroyed at the end of the try, before
        // the success or error message appears.
        janela.show();
        core::gerarInventario(c, ano, [&](const QString& texto) { janela.avancar(texto); });
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Inventário!"),
                              QStringLiteral("O inventário não foi gerado: ") + textoErro(e));
        return;
    }
    core::dialogos().informacao(QStringLiteral("Inventário!"), QStringLiteral("Inventário Gerado Com sucesso!"));
}

// Changes to another store: opens its database, ends the session and asks for a new login. It is
// called for a click on the store list and, by hand, wherever the code checks a button itself.
void TfrmPrincipal::rgmultilojaClick(int indice) {
    core::Tfrmmodulo& m = core::frmmodulo();
    MultilojaIndexAtual = indice;
    publicarMultiloja(*this);
    QList<core::Loja> lojas;
    try {
        // Two openings are needed. The list of stores is read from the server's main file; the
        // chosen entry gives the CNPJ, and that names the store's own database, which is opened in
        // its place.
        core::abrirBancoPrincipal(m, core::kArquivoServidor);
        const QList<core::Loja> servidor = core::lerLojas(m.Conexao);
        // The list is read fresh, so it may be shorter than the buttons on the screen; an index
        // outside it is not used.
        if (indice < 0 || indice >= servidor.size())
            return;
        core::abrirBancoPrincipal(m, core::arquivoBancoLoja(servidor[indice].cnpj));
        core::garantirTabelasAcesso(m.Conexao);
        // This list comes from the store's own database and replaces the server's: its first entry
        // is what the status bar shows.
        lojas = core::lerLojas(m.Conexao);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"),
                              QStringLiteral("Não foi possível abrir o banco de dados da loja.\r") + textoErro(e));
        // A store that cannot be opened falls back to store 0, and a failing store 0 ends the
        // program. The retry therefore happens at most once: index 2 fails, 0 is tried, and if
        // that fails too there is no further call.
        if (indice != 0 && grupoLojas->button(0)) {
            grupoLojas->button(0)->setChecked(true);
            rgmultilojaClick(0);
        } else {
            encerrarPrograma();
        }
        return;
    }
    // Reached once the store's database is open. Users belong to a login on that database, so the
    // old session ends, and with vlogin_inicial true again a cancelled login closes the program.
    sessao_->encerrar();
    vlogin_inicial = true;
    if (!lojas.isEmpty())
        preencherLoja(lojas.first());
    try {
        core::datarCaixaGeral(m.Conexao);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
    }
    StartLogin();
    // Cancelling has already started the shutdown, and the message and the return to store 0 below
    // would come too late.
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

// Asks for a supervisor's login to release one operation and says whether that user's level is
// high enough. The session, the logged-in user and vautenticado stay as they are. FUNCAO takes no
// part in the decision; just the level counts.
bool TfrmPrincipal::autentica(const QString& FUNCAO, int nivel) {
    Q_UNUSED(FUNCAO);
    vlogin_inicial = false;
    core::UsuarioLogado supervisor;
    // the supervisor's login is only checked: the session's user stays
    core::Tfrmsenha janela(
        [&](const QString& l, const QString& s) { return core::conferirLogin(core::frmmodulo().conn, l, s, &supervisor); },
        this);
    janela.exec();
    // Three conditions: the window was accepted, the user has a level, and the level is enough.
    // For level 4, a supervisor with 3 is refused, one with 4 or 5 is accepted, and one without a
    // level is refused.
    return janela.vautenticado && supervisor.nivel && *supervisor.nivel >= nivel;
}

// Joins the yes or no of autentica_caixa and the desk code into one answer for the screens'
// callbacks, so they need no access to caixaAtual.
std::optional<QString> TfrmPrincipal::caixaLiberado(const QString& funcao, int nivel) {
    return autentica_caixa(funcao, nivel) ? std::optional<QString>(caixaAtual) : std::nullopt;
}

bool TfrmPrincipal::autentica_caixa(const QString& FUNCAO, int nivel) {
    core::Tfrmsenha_caixa janela(core::frmmodulo().Conexao, this);
    // The level and the operation reach the window through this caption alone: level 0 with
    // "Pedido de Venda" shows "0 - Pedido de Venda".
    janela.lfuncao->setText(QString::number(nivel) + QStringLiteral(" - ") + FUNCAO);
    janela.exec();
    vautenticado = janela.vautenticado;
    // The desk changes only on success. After a refusal caixaAtual still names the desk accepted
    // before, so callers have to look at the result and not just at the code.
    if (vautenticado)
        caixaAtual = janela.codigoCaixa;
    return vautenticado;
}

// Checks a numbered function right, such as "04.01", for a user code on the main connection. These
// rights are separate from the action names that aplicarDireitos checks with the session, and a
// command can be subject to both.
QString TfrmPrincipal::acesso(const QString& usuario, const QString& FUNCAO) {
    return core::acesso(core::frmmodulo().Conexao, usuario, FUNCAO);
}

void TfrmPrincipal::trocarUsuario() {
    // Keeps StartLogin from ending the program by itself, so the decision is made below.
    vlogin_inicial = false;
    // Read before StartLogin, which ends the session at once; afterwards it could not be told
    // whether anybody had been logged in.
    const auto anterior = sessao_->usuario();
    StartLogin();
    if (!logado() && anterior) {
        // a cancelled log-off ends with nobody logged in: the program cannot go on
        encerrarPrograma();
    }
}

void TfrmPrincipal::abrirUsuarios() {
    // The level needed comes from the settings, unlike the fixed 4 of configuracoes. The action's
    // right brings the user this far, and a supervisor still has to release the screen.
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

// Starts a sale, return or warranty: settles on a desk, checks that it is open and hands it over
// in caixaVenda. Each early return leaves caixaVenda as it was and opens nothing.
void TfrmPrincipal::vendas(const QString& modo) {
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        m.bcontinua_venda = true;
        // The mode is written to the module and to the sale context because both are read
        // elsewhere; setting just one would let the two disagree about the operation.
        m.natoperacao = modo;
        vendas::contextoVenda().natoperacao = modo;
        QString caixa;
        // Two ways to find the desk. With the setting at 1 it is the default desk of the logged-in
        // user and no password is asked; with any other value the desk comes from the password
        // window.
        if (core::configInteiro(m.Conexao, QStringLiteral("USA_CAIXA_PADRAO_USUARIO")) == 1) {
            // A missing session, a missing user or an empty code all end in nullopt, so no lookup
            // is made with an empty code and the case is treated as having no default desk.
            const auto u = sessao_ && sessao_->usuario() && !sessao_->usuario()->codigo.isEmpty()
                               ? core::lerUsuario(m.Conexao, sessao_->usuario()->codigo)
                               : std::nullopt;
            // Trimmed because a desk code of blanks counts as none.
            caixa = u ? u->cod_caixa.trimmed() : QString();
            if (caixa.isEmpty()) {
                core::dialogos().aviso(QStringLiteral("Atenção"),
                                       QStringLiteral("Voce não possui um caixa padrão! Favor verificar com o Administrador!"));
                return;
            }
        } else {
            if (!autentica_caixa(QStringLiteral("Pedido de Venda"), 0))
                return;
            caixa = caixaAtual;
        }
        // the desk whose state is checked is the one the sale will post on
        if (!core::caixaAberto(m.Conexao, caixa)) {
            core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Este caixa está fechado! Favor verificar..."));
            return;
        }
        // Assigned last, after the checks have passed, and read by the "Tfrmvenda_inicio" entry
        // when abrir runs it below.
        caixaVenda = caixa;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return;
    }
    abrir(QStringLiteral("Tfrmvenda_inicio"));
}

namespace {

// The product screen variant of the settings row; compared exactly.
QString telaPorCadastroProduto(const QString& tipo, bool consultaPreco) {
    // PECAS is settled first because it has a price query of its own, while the other three types
    // share one. For example, "LIGHT" gives Tfrmproduto_ligth for registration and
    // Tfrmproduto_consultapreco for the query.
    if (tipo == QLatin1String("PECAS"))
        return consultaPreco ? QStringLiteral("Tfrmloc_produto_auto") : QStringLiteral("Tfrmproduto_auto");
    // The type is still tested although the screen is the same for all three, so that an unknown
    // value opens nothing here either. "light" in small letters is such a value and gives an empty
    // name.
    if (consultaPreco)
        return tipo == QLatin1String("NORMAL") || tipo == QLatin1String("LIGHT") || tipo == QLatin1String("FARMA")
                   ? QStringLiteral("Tfrmproduto_consultapreco")
                   : QString();
    if (tipo == QLatin1String("NORMAL"))
        return QStringLiteral("Tfrmproduto");
    if (tipo == QLatin1String("LIGHT"))
        return QStringLiteral("Tfrmproduto_ligth");
    if (tipo == QLatin1String("FARMA"))
        return QStringLiteral("Tfrmproduto_farma");
    return {};
}

}  // namespace

// The setting is read on each call, so a change of the registration type counts from the next
// opening, without a new login. Only the read is inside the try; the screen runs outside it.
void TfrmPrincipal::produtos() {
    QString classe;
    try {
        classe = telaPorCadastroProduto(core::configTexto(core::frmmodulo().Conexao, QStringLiteral("CADASTRO_PRODUTO")), false);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return;
    }
    // any other value opens nothing and says nothing
    if (!classe.isEmpty())
        abrir(classe);
}

// The same path as produtos, asking for the price query variant of the type.
void TfrmPrincipal::consultaPreco() {
    QString classe;
    try {
        classe = telaPorCadastroProduto(core::configTexto(core::frmmodulo().Conexao, QStringLiteral("CADASTRO_PRODUTO")), true);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return;
    }
    if (!classe.isEmpty())
        abrir(classe);
}

// Three gates in a row: function right 03.01, the desk password, and the desk being open. Each one
// that fails shows its own message and ends the command.
void TfrmPrincipal::atendimentoPrevenda() {
    const QString usuario = sessao_ && sessao_->usuario() ? sessao_->usuario()->codigo : QString();
    core::Tfrmmodulo& m = core::frmmodulo();
    // Declared outside the try because its state is judged and its code used after the reads are
    // over.
    std::optional<caixa::Caixa> desk;
    try {
        if (acesso(usuario, QStringLiteral("03.01")) == QLatin1String("NAO")) {
            core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Acesso não permitido!"));
            return;
        }
        if (!autentica_caixa(QStringLiteral("Pedido de Venda"), 0)) {
            core::dialogos().erro(QStringLiteral("Aviso"), QStringLiteral("Não autorizado!"));
            return;
        }
        desk = caixa::lerCaixa(m.Conexao, caixaAtual);
        m.Conexao.confirmar();
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return;
    }
    // A desk that was not found is treated like a closed one and gets the same message; without
    // the first test the second would read an empty optional.
    if (!desk || desk->situacao != caixa::Aberto) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Este caixa está fechado! Favor verificar..."));
        return;
    }
    // Taken from the row that was read and not from caixaAtual, so the pre-sale screen, which
    // reads caixaVenda, works on the desk whose state was checked.
    caixaVenda = desk->codigo;
    abrir(QStringLiteral("TfrmPrevenda"));
}

// Refuses only on the exact answer "NAO" for right 01.07. The check belongs here because the
// registered function opens the screen without asking.
void TfrmPrincipal::formasPagamento() {
    const QString usuario = sessao_ && sessao_->usuario() ? sessao_->usuario()->codigo : QString();
    if (acesso(usuario, QStringLiteral("01.07")) == QLatin1String("NAO")) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    abrir(QStringLiteral("TfrmFormaPgto"));
}

// Function right first, password second, so a user without the right is not asked for a password
// in vain. The password also sets caixaAtual, which the desk screen is opened with.
void TfrmPrincipal::caixa() {
    const QString usuario = sessao_ && sessao_->usuario() ? sessao_->usuario()->codigo : QString();
    if (acesso(usuario, QStringLiteral("04.01")) == QLatin1String("NAO")) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    if (!autentica_caixa(QStringLiteral("Acesso ao Caixa"), 0)) {
        core::dialogos().erro(QStringLiteral("Aviso"), QStringLiteral("Não autorizado!"));
        return;
    }
    abrir(QStringLiteral("Tfrmcaixa"));
}

// Needs a supervisor of level 4 or more. The registered "Tfrmconfig" function asks nothing, so a
// caller that goes straight to abrir, as the budget screen's function does, has no password asked
// here.
void TfrmPrincipal::configuracoes() {
    if (!autentica(QStringLiteral("Configurações"), 4)) {
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    abrir(QStringLiteral("Tfrmconfig"));
}

// Guarded like the settings, with the same caption and level. The button has no action behind it,
// so this password is the check made before the export opens.
void TfrmPrincipal::ExportaodeDados1Click() {
    if (!autentica(QStringLiteral("Configurações"), 4)) {
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    abrir(QStringLiteral("Tfrmexporta"));
}

// The updater is released under the settings' caption and level too, for the same reason: its
// ribbon button is not tied to an action.
void TfrmPrincipal::atualizacao() {
    if (!autentica(QStringLiteral("Configurações"), 4)) {
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    abrir(QStringLiteral("TFrmUpdater"));
}

// Opens the company screen and, in multi-store mode, brings the store list into line with what was
// saved. The mode is tested after the screen closes, because the screen itself may have turned it
// on.
void TfrmPrincipal::alterarDadosEmpresa() {
    abrir(QStringLiteral("Tfrmempresa"));
    if (!multiloja)
        return;
    // stores may have been added or removed: the list is built again from
    // the server's main file and the current store's file is opened again
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        // The store list is kept in the server's main file, so the main connection moves there for
        // the read and returns to the current store's file below.
        core::abrirBancoPrincipal(m, core::kArquivoServidor);
        const QList<core::Loja> lojas = core::lerLojas(m.Conexao);
        {
            // Silences the group while buttons are deleted, added and checked, so that rebuilding
            // the list cannot be taken for a choice of store, which would end the session.
            const QSignalBlocker bloqueio(grupoLojas);
            montarListaLojas(lojas);
            if (MultilojaIndexAtual >= 0 && MultilojaIndexAtual < lojas.size())
                grupoLojas->button(MultilojaIndexAtual)->setChecked(true);
        }
        // The index is tested again because the current store may have been removed from the list;
        // only one that still exists has a CNPJ to find its file by.
        if (MultilojaIndexAtual >= 0 && MultilojaIndexAtual < lojas.size())
            core::abrirBancoPrincipal(m, core::arquivoBancoLoja(lojas[MultilojaIndexAtual].cnpj));
        rgmultiloja->show();
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
    }
    // the session is kept as it was: the user stays logged in without the
    // program holding the typed password to log in again
    vautenticado = logado();
}

// Replaces the caption set in the constructor, but only if the module brings one. A terminal
// number is added after it at login, so the caption should not contain that separator itself.
void TfrmPrincipal::aplicarLegendaDoModulo() {
    if (core::temModulo() && core::frmmodulo().legendaPrincipal)
        setWindowTitle(*core::frmmodulo().legendaPrincipal);
}

void TfrmPrincipal::encerrarPeloSistema() {
    // Set before close(), so that closeEvent skips its question; nobody may be there to answer
    // when the system asks for the end.
    encerrado_ = true;
    close();
}

// Ends the program without asking. Besides closing the window it queues an exit of the event loop.
// An exit called directly before the loop runs has no effect, and the constructor can lead here,
// so the queued call waits until events are processed.
void TfrmPrincipal::encerrarPrograma() {
    encerrado_ = true;
    // tied to the window, so an exit never outlives it into another event loop
    QTimer::singleShot(0, this, [] { QCoreApplication::exit(0); });
    close();
}

// The common way out for the close button, Esc and the program's own shutdown. It asks once, then
// takes the session and the connections down.
void TfrmPrincipal::closeEvent(QCloseEvent* e) {
    // The question is left out when encerrado_ is already set. A refusal ignores the event, which
    // keeps the window and the session as they were.
    if (!encerrado_
        && !core::dialogos().pergunta(QStringLiteral("Aviso"), QStringLiteral("Confirma o encerramento do Sistema?"),
                                      true, core::IconePergunta::Aviso)) {
        e->ignore();
        return;
    }
    // Set before the clean-up, so that another close() in the meantime does not ask again and a
    // pending FormShow does not start a new login.
    encerrado_ = true;
    try {
        // The order is fixed: the session ends while its connection is still open, the shared
        // pointer is cleared before the object it points to is destroyed, and the connections are
        // closed last.
        if (sessao_)
            sessao_->encerrar();
        core::definirSessaoAtual(nullptr);
        sessao_.reset();
        if (core::temModulo())
            core::frmmodulo().fecharConexoes();
    } catch (const std::exception& ex) {
        // The failure is shown, but the event is still accepted below: an error while cleaning up
        // does not keep the window open.
        core::dialogos().Mensagem(QStringLiteral("Ombrisa Sistemas"), textoErro(ex), {core::TMyButtons::mbOkmm},
                                  core::TMyIconeMensagemMemo::icErromm);
    }
    e->accept();
}
