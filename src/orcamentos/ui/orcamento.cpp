/*
 * Runs the quote screen: browsing, creating, editing, printing and e-mailing quotes, and closing
 * them as a sale, an invoice or a return. The quote on screen lives in atual_; edits change that
 * copy, the mostrar methods redraw from it, and gravar writes it. irPara loads the quote at a
 * position of codigos_, and modo switches buttons, fields and shortcuts according to editando_.
 * The event filter turns focus changes and Enter into calls of sair and enter, with ocupado_
 * blocking re-entry and preenchendo_ silencing the grids while they are redrawn. finalizarPor
 * gathers every answer first and then posts once.
 */
#include "orcamentos/ui/orcamento.h"

#include "caixa/ui/cheque_avulso.h"
#include "cadastros/cliente.h"
#include "cadastros/localizar.h"
#include "cadastros/ui/loc_funci.h"
#include "cadastros/ui/xloc_cliente.h"
#include "core/codigos.h"
#include "core/configuracoes.h"
#include "core/dialogos.h"
#include "core/indisponivel.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "core/ui/campos.h"
#include "core/ui/teclado.h"
#include "financeiro/plano.h"
#include "financeiro/ui/cartao.h"
#include "financeiro/ui/delegado_forma.h"
#include "orcamentos/email_orcamento.h"
#include "orcamentos/finalizacao.h"
#include "orcamentos/ui/historico.h"
#include "orcamentos/ui/orcamento_abrir.h"
#include "orcamentos/ui/orcamento_impressao.h"
#include "orcamentos/ui/os_item.h"
#include "platform/caminhos.h"
#include "produtos/produto_venda.h"
#include "vendas/contexto.h"
#include "vendas/inicio.h"
#include "vendas/ui/apoio_telas_venda.h"
#include "vendas/ui/orcamento_localizar.h"
#include "vendas/ui/nf_obs.h"
#include "vendas/ui/venda_nota_fiscal.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orcamentos {

using vendas::apoio::liberar;
using vendas::apoio::textoErro;
using vendas::apoio::textoQtde;
using vendas::apoio::textoValor;

namespace {

// The values are column positions, so their order must match the header labels and the textos
// array in mostrarItens. kAliq is 8, which gives the nine columns created in montar.
enum ColunaItem { kCodigo, kProduto, kCst, kNum, kSerial, kQtde, kPreco, kTotal, kAliq };
// Same agreement for the instalments grid: six columns, kPCodigo at 0 to kPVencimento at 5,
// matched by the labels in montar and the array in mostrarParcelas.
enum ColunaParcela { kPCodigo, kPPrestacao, kPValor, kPDocumento, kPTipo, kPVencimento };

// A cell keeps its item: the grids are redrawn from inside their own change
// signal, where the item that changed must outlive the redraw.
void escrever(QTableWidget* g, int linha, int coluna, const QString& texto, bool editavel, bool direita) {
    // editavel and direita take effect only when the cell is created; on a later call the existing
    // item keeps its flags and alignment. A column must therefore be written with the same two
    // values each time.
    QTableWidgetItem* it = g->item(linha, coluna);
    if (!it) {
        it = new QTableWidgetItem;
        if (!editavel)
            it->setFlags(it->flags() & ~Qt::ItemIsEditable);
        if (direita)
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The table owns the item from here on and deletes it when its row goes away.
        g->setItem(linha, coluna, it);
    }
    // This raises itemChanged on the grid, as a user's edit does. Callers hold preenchendo_ up
    // meanwhile so that itemMudou and parcelaMudou ignore it.
    it->setText(texto);
}

// A Recusa is a rule that said no, with its own title and text; erro() decides between an error
// box and a plain warning. Other exceptions are shown through textoErro instead.
void mostrarRecusa(const Recusa& r) {
    if (r.erro())
        core::dialogos().erro(r.titulo(), r.texto());
    else
        core::dialogos().aviso(r.titulo(), r.texto());
}

// Makes a display box that neither Tab nor the mouse can focus, so it stays out of the Enter
// sequence. A width of 0 leaves the size to the layout.
QLineEdit* leitura(int largura = 0) {
    auto* e = new QLineEdit;
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    if (largura)
        e->setFixedWidth(largura);
    return e;
}

}  // namespace

// The order of the steps matters. montar and criarAcoes create the widgets and fill the action
// lists that modo switches on and off, and carregarListas fills the combo box montar has made. The
// closing modo and mostrar are needed when no quote was opened, because irPara then did not call
// them.
TfrmOrcamento::TfrmOrcamento(FuncoesOrcamento funcoes, QWidget* pai) : QDialog(pai), funcoes_(std::move(funcoes)) {
    setObjectName(QStringLiteral("frmOrcamento"));
    setWindowTitle(QStringLiteral("Orçamentos"));
    core::Tfrmmodulo& m = core::frmmodulo();
    // A blank terminal cannot stop the construction, so it is only noted here: the lists are not
    // loaded, and exec refuses to open the screen.
    terminalOk_ = !m.vterminal.trimmed().isEmpty();
    vendas::ContextoVenda& c = vendas::contextoVenda();
    // The sales context is shared with the item dialog, so values left by an earlier sale are
    // reset before any item is entered.
    c.vvenda_veiculo = 0;
    c.vproximo_item = 1;
    c.vestoque_negativo = m.vestoque_negativo;
    c.vterminal_venda = m.vterminal;
    try {
        // The setting is inverted on its way in: ALTERAR_UNITARIO equal to 1 stores 0, any other
        // number stores 1.
        c.valtera_unitario = core::configInteiro(m.Conexao, QStringLiteral("ALTERAR_UNITARIO")) == 1 ? 0 : 1;
        // When the setting is 1, the payment condition comes from the client's registration: modo
        // keeps the box and the instalments disabled, and finalizarEdicao applies the client's
        // condition by itself.
        condicaoFixa_ = core::configInteiro(m.Conexao, QStringLiteral("FIXA_FORMA_PGTO_CLIENTE")) == 1;
        cadastroProduto_ = core::configTexto(m.Conexao, QStringLiteral("CADASTRO_PRODUTO"));
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
    }
    montar();
    criarAcoes();
    if (terminalOk_)
        carregarListas();
    modo();
    mostrar();
}

// Refuses to run when the constructor found no terminal and returns Rejected, which a caller sees
// as a dialog closed without acceptance.
int TfrmOrcamento::exec() {
    if (!terminalOk_) {
        core::dialogos().erro(QStringLiteral("Erro"),
                              QStringLiteral("Não foi configurado o número do terminal! Orçamento será finalizado!"));
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void TfrmOrcamento::montar() {
    auto* raiz = new QVBoxLayout(this);
    auto* barra = new QMenuBar(this);
    raiz->setMenuBar(barra);

    // header
    auto* cab = new QGroupBox;
    auto* g = new QGridLayout(cab);
    ecodigo = leitura(80);
    edata = new QLineEdit;
    core::campoData(edata);
    ecliente = new QLineEdit;
    ecliente->setFixedWidth(80);
    bcliente = new QPushButton(QStringLiteral("..."));
    enomecliente = leitura();
    evendedor = leitura(80);
    // Still read-only, but able to take the focus: the F6 key of the editing mode opens the
    // salesman lookup only when this box has it.
    evendedor->setFocusPolicy(Qt::StrongFocus);
    bvendedor = new QPushButton(QStringLiteral("..."));
    enomevendedor = leitura();
    for (QPushButton* b : {bcliente, bvendedor}) {
        b->setFixedWidth(28);
        // Enter moves between fields through the event filter; an auto-default button would react
        // to the same key.
        b->setAutoDefault(false);
    }
    restoque = leitura(110);
    core::campoNumerico(restoque);
    ecodnf = leitura(80);
    ecodnf->setStyleSheet(QStringLiteral("color: red"));
    ecodvenda = leitura(80);
    ecodvenda->setStyleSheet(QStringLiteral("color: blue"));
    efantasia = leitura();
    eendereco = leitura();
    ecidade = leitura();
    ebairro = leitura();
    etelefone = leitura();
    ecpf = leitura();
    auto rotulo = [](const char* t) { return new QLabel(QString::fromUtf8(t)); };
    g->addWidget(rotulo("Número:"), 0, 0);
    g->addWidget(ecodigo, 0, 1);
    g->addWidget(rotulo("Data:"), 0, 2);
    g->addWidget(edata, 0, 3);
    g->addWidget(rotulo("Número Nota Fiscal"), 0, 4);
    g->addWidget(ecodnf, 0, 5);
    g->addWidget(rotulo("Número da Venda"), 0, 6);
    g->addWidget(ecodvenda, 0, 7);
    g->addWidget(rotulo("Cliente:"), 1, 0);
    auto* lc = new QHBoxLayout;
    lc->addWidget(ecliente);
    lc->addWidget(bcliente);
    lc->addWidget(enomecliente, 1);
    g->addLayout(lc, 1, 1, 1, 5);
    g->addWidget(rotulo("Fantasia:"), 1, 6);
    g->addWidget(efantasia, 1, 7);
    g->addWidget(rotulo("Vendedor:"), 2, 0);
    auto* lv = new QHBoxLayout;
    lv->addWidget(evendedor);
    lv->addWidget(bvendedor);
    lv->addWidget(enomevendedor, 1);
    g->addLayout(lv, 2, 1, 1, 5);
    g->addWidget(rotulo("Estoque:"), 2, 6);
    g->addWidget(restoque, 2, 7);
    g->addWidget(rotulo("Endereço:"), 3, 0);
    g->addWidget(eendereco, 3, 1, 1, 3);
    g->addWidget(rotulo("Bairro:"), 3, 4);
    g->addWidget(ebairro, 3, 5);
    g->addWidget(rotulo("Cidade:"), 3, 6);
    g->addWidget(ecidade, 3, 7);
    g->addWidget(rotulo("Telefone:"), 4, 0);
    g->addWidget(etelefone, 4, 1, 1, 3);
    g->addWidget(rotulo("CPF/CNPJ:"), 4, 4);
    g->addWidget(ecpf, 4, 5);
    g->setColumnStretch(5, 1);
    g->setColumnStretch(7, 1);
    raiz->addWidget(cab);

    // items
    gitens = new QTableWidget(0, 9);
    gitens->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("PRODUTO"), QStringLiteral("CST"),
                                       QStringLiteral("Num."), QStringLiteral("Serial"), QStringLiteral("Qtde"),
                                       QStringLiteral("Preço"), QStringLiteral("Total"), QStringLiteral("Aliq")});
    gitens->setSelectionBehavior(QAbstractItemView::SelectRows);
    gitens->setSelectionMode(QAbstractItemView::SingleSelection);
    // The product name takes the spare width; the other columns keep their own size.
    gitens->horizontalHeader()->setSectionResizeMode(kProduto, QHeaderView::Stretch);
    gitens->verticalHeader()->setDefaultSectionSize(22);
    gitens->setMinimumHeight(170);
    raiz->addWidget(gitens, 1);

    // the condition and remarks pages beside the totals
    auto* baixo = new QHBoxLayout;
    paginas = new QTabWidget;
    auto* pcond = new QWidget;
    auto* lcond = new QVBoxLayout(pcond);
    auto* linhaCond = new QHBoxLayout;
    econdicao = new QComboBox;
    econdicao->setEditable(true);
    econdicao->setInsertPolicy(QComboBox::NoInsert);
    econdicao->setMinimumWidth(260);
    linhaCond->addWidget(new QLabel(QStringLiteral("Condições de PGTO :")));
    linhaCond->addWidget(econdicao);
    linhaCond->addStretch();
    lcond->addLayout(linhaCond);
    gparcelas = new QTableWidget(0, 6);
    gparcelas->setHorizontalHeaderLabels({QStringLiteral("Orçamento"), QStringLiteral("Prestação"),
                                          QStringLiteral("Valor"), QStringLiteral("Documento"),
                                          QStringLiteral("Tipo"), QStringLiteral("Vencimento")});
    gparcelas->setSelectionMode(QAbstractItemView::SingleSelection);
    gparcelas->verticalHeader()->hide();
    gparcelas->verticalHeader()->setDefaultSectionSize(22);
    gparcelas->horizontalHeader()->setSectionResizeMode(kPTipo, QHeaderView::Stretch);
    // The delegate serves the payment type column alone. What is typed there is still checked by
    // parcelaMudou, whichever way it was entered.
    gparcelas->setItemDelegateForColumn(kPTipo, new financeiro::DelegadoForma(formas_, gparcelas));
    gparcelas->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                               QAbstractItemView::AnyKeyPressed);
    lcond->addWidget(gparcelas);
    paginas->addTab(pcond, QStringLiteral("F4 | Condições de Pagamento "));
    auto* pobs = new QWidget;
    auto* lobs = new QVBoxLayout(pobs);
    // The loop variable is a reference to the pointer, so each new box is stored in eobs itself
    // and not in a copy.
    for (QLineEdit*& e : eobs) {
        e = new QLineEdit;
        e->setMaxLength(80);
        core::campoMaiusculas(e);
        lobs->addWidget(e);
    }
    lobs->addStretch();
    paginas->addTab(pobs, QStringLiteral("F9 | Observações"));
    paginas->setMinimumHeight(170);
    baixo->addWidget(paginas, 1);

    auto* tot = new QGroupBox;
    auto* ft = new QGridLayout(tot);
    rsubtotal = vendas::apoio::numero(true);
    rdescontoPct = vendas::apoio::numero();
    rdescontoPct->setFixedWidth(70);
    rdesconto = vendas::apoio::numero();
    racrescimoPct = vendas::apoio::numero();
    racrescimoPct->setFixedWidth(70);
    racrescimo = vendas::apoio::numero();
    rtotal = vendas::apoio::numero(true);
    rtotal->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    ft->addWidget(rotulo("Subtotal:"), 0, 0);
    ft->addWidget(rsubtotal, 0, 2);
    ft->addWidget(rotulo("Desconto:"), 1, 0);
    ft->addWidget(rdescontoPct, 1, 1);
    ft->addWidget(rdesconto, 1, 2);
    ft->addWidget(rotulo("Acréscimo:"), 2, 0);
    ft->addWidget(racrescimoPct, 2, 1);
    ft->addWidget(racrescimo, 2, 2);
    ft->addWidget(rotulo("Total:"), 3, 0);
    ft->addWidget(rtotal, 3, 2);
    baixo->addWidget(tot);
    raiz->addLayout(baixo);

    // buttons: browsing, then editing
    auto botao = [](const char* t) {
        auto* b = new QPushButton(QString::fromUtf8(t));
        b->setAutoDefault(false);
        return b;
    };
    auto* lb = new QHBoxLayout;
    bprimeiro = botao("|<");
    banterior = botao("<");
    bproximo = botao(">");
    bultimo = botao(">|");
    for (QPushButton* b : {bprimeiro, banterior, bproximo, bultimo}) {
        b->setFixedWidth(36);
        lb->addWidget(b);
    }
    bincluir = botao("F2 | Incluir");
    balterar = botao("F3 | Alterar");
    bexcluir = botao("Excluir");
    blocalizar = botao("F6 | Localizar");
    bimprimir = botao("F7 | Imprimir");
    bemail = botao("F11 | Email");
    bfuncoes = botao("Funções");
    bsair = botao("ESC | Sair");
    for (QPushButton* b : {bincluir, balterar, bexcluir, blocalizar, bimprimir, bemail, bfuncoes})
        lb->addWidget(b);
    lb->addStretch();
    lb->addWidget(bsair);
    raiz->addLayout(lb);
    auto* le = new QHBoxLayout;
    bincluirItem = botao("Incluir Item");
    bexcluirItem = botao("Del | Excluir Item");
    bfinalizarEdicao = botao("F5 | Finalizar a Edição");
    bgravar = botao("F2 | Gravar");
    bcancelar = botao("ESC | Cancelar");
    for (QPushButton* b : {bincluirItem, bexcluirItem, bfinalizarEdicao})
        le->addWidget(b);
    le->addStretch();
    le->addWidget(bgravar);
    le->addWidget(bcancelar);
    raiz->addLayout(le);

    menuFuncoes = new QMenu(this);
    // These entries go through funcao, which reports the feature as unavailable when the program
    // that opened the screen supplied no function for it.
    menuFuncoes->addAction(QStringLiteral("Clientes"), this, [this] { funcao(funcoes_.clientes); });
    menuFuncoes->addAction(QStringLiteral("Produtos"), this, [this] { funcao(funcoes_.produtos); });
    menuFuncoes->addAction(QStringLiteral("Fornecedores"), this, [this] { funcao(funcoes_.fornecedores); });
    menuFuncoes->addAction(QStringLiteral("Históricos"), this, [this] { historicos(); });
    menuFuncoes->addAction(QStringLiteral("Configuração"), this, [this] { abrirConfiguracao(); });
    menuFuncoes->addAction(QStringLiteral("Abrir PDV"), this, [this] { TfrmOrcamento_Abrir(this).exec(); });
    bfuncoes->setMenu(menuFuncoes);

    connect(bprimeiro, &QPushButton::clicked, this, [this] { irPara(0); });
    // No bounds check is needed in these four handlers: irPara clamps the position and ignores the
    // call while editing or with an empty list.
    connect(banterior, &QPushButton::clicked, this, [this] { irPara(indice_ - 1); });
    connect(bproximo, &QPushButton::clicked, this, [this] { irPara(indice_ + 1); });
    connect(bultimo, &QPushButton::clicked, this, [this] { irPara(int(codigos_.size()) - 1); });
    connect(bincluir, &QPushButton::clicked, this, &TfrmOrcamento::incluir);
    connect(balterar, &QPushButton::clicked, this, &TfrmOrcamento::alterar);
    connect(bexcluir, &QPushButton::clicked, this, &TfrmOrcamento::excluir);
    connect(blocalizar, &QPushButton::clicked, this, [this] { localizarOrcamento(); });
    connect(bemail, &QPushButton::clicked, this, &TfrmOrcamento::enviarEmail);
    connect(bimprimir, &QPushButton::clicked, this, [this] {
        if (atual_)
            imprimir(atual_->cabecalho.CODIGO);
    });
    connect(bsair, &QPushButton::clicked, this, &QDialog::close);
    connect(bincluirItem, &QPushButton::clicked, this, &TfrmOrcamento::incluirItem);
    connect(bexcluirItem, &QPushButton::clicked, this, &TfrmOrcamento::excluirItem);
    connect(bfinalizarEdicao, &QPushButton::clicked, this, &TfrmOrcamento::finalizarEdicao);
    connect(bgravar, &QPushButton::clicked, this, &TfrmOrcamento::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &TfrmOrcamento::cancelar);
    connect(bcliente, &QPushButton::clicked, this, &TfrmOrcamento::localizarCliente);
    connect(bvendedor, &QPushButton::clicked, this, &TfrmOrcamento::localizarVendedor);
    // The signal comes for changes made by the program as well as by the user, so the slots begin
    // by testing preenchendo_.
    connect(gitens, &QTableWidget::itemChanged, this, &TfrmOrcamento::itemMudou);
    // The stock box follows the cursor: a move to another cell reads the stock of that row's
    // product again.
    connect(gitens, &QTableWidget::currentCellChanged, this, [this] { mostrarEstoque(); });
    connect(gitens, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) { custoDoItem(linha); });
    connect(gparcelas, &QTableWidget::itemChanged, this, &TfrmOrcamento::parcelaMudou);
    // The keys reach the combo box, not its line edit: a condition chosen from
    // the list or by the arrows applies where it is chosen; a typed one on
    // Enter or on leaving the box.
    connect(econdicao, &QComboBox::activated, this, [this] {
        const QString nome = econdicao->currentText().trimmed();
        // Picking the condition already applied, in whatever letter case, does nothing, so
        // instalments corrected by hand survive. With "30 DIAS" applied, choosing "30 dias" keeps
        // the plan; another name rebuilds it.
        if (!ocupado_ && !nome.isEmpty() && nome.compare(condicaoAplicada_, Qt::CaseInsensitive) != 0) {
            // the arrows leave the focus on the box; Enter then goes on to the instalments
            ocupado_ = true;
            aplicarCondicao(false);
            ocupado_ = false;
        }
    });

    for (QWidget* w : std::initializer_list<QWidget*>{edata, ecliente, evendedor, econdicao, gparcelas,
                                                       rdescontoPct, rdesconto, racrescimoPct, racrescimo, eobs[0],
                                                       eobs[1], eobs[2], eobs[3]})
        w->installEventFilter(this);
    // A table is a scroll area, so its mouse events arrive at the viewport. The double click on
    // the last instalment can only be caught there, while keys and focus arrive at the grid
    // itself.
    gparcelas->viewport()->installEventFilter(this);

    // the four actions of the bar, as the menu of each mode lists them
    auto* menu = barra->addMenu(QStringLiteral("Menu"));
    // Each action goes both into the menu and into the list of its mode. modo enables one list and
    // disables the other, which is what lets the same key have a different meaning in each mode.
    auto acao = [this, menu](const char* texto, const QKeySequence& tecla, auto alvo, QList<QAction*>& lista) {
        auto* a = new QAction(QString::fromUtf8(texto), this);
        a->setShortcut(tecla);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, alvo);
        menu->addAction(a);
        lista << a;
        return a;
    };
    // Goes through the button rather than calling imprimir: click does nothing on a disabled
    // button, so F7 without a quote has no effect.
    acao("Relatórios", Qt::Key_F7, [this] { bimprimir->click(); }, acoesNavegar_);
    acao("Orçamento PDV", Qt::Key_F8, [this] { TfrmOrcamento_Abrir(this).exec(); }, acoesNavegar_);
    acao("Finalizar", Qt::Key_F5, [this] { finalizar(); }, acoesNavegar_);
    acao("Enviar Email", Qt::Key_F11, [this] { enviarEmail(); }, acoesNavegar_);
    acao("Excluir Produto", Qt::Key_Delete, [this] { excluirItem(); }, acoesEditar_);
    acao("Condições Pagamento", Qt::Key_F4, [this] {
        paginas->setCurrentIndex(0);
        gparcelas->setFocus();
    }, acoesEditar_);
    acao("Observações", Qt::Key_F9, [this] {
        paginas->setCurrentIndex(1);
        eobs[0]->setFocus();
    }, acoesEditar_);
    // Raises refazer_ so that leaving the box builds the plan again even though the name has not
    // changed. Without the flag, sair would see the same condition and skip it.
    acao("Refazer Cond. Pagto", QKeySequence(Qt::CTRL | Qt::Key_R), [this] {
        paginas->setCurrentIndex(0);
        refazer_ = true;
        econdicao->setFocus();
    }, acoesEditar_);

    // Runs after the widgets are in their layouts, since the tab order is derived from the order
    // of reading.
    core::tabulacaoEmOrdemDeLeitura(this);
    resize(1040, 700);
}

// F2, F6 and Delete are used by both modes, so each is registered once per list and modo keeps
// just one of the two enabled. With both enabled Qt would treat the shortcut as ambiguous and
// trigger neither.
void TfrmOrcamento::criarAcoes() {
    // keys without a menu item
    auto tecla = [this](const QKeySequence& k, auto alvo, QList<QAction*>& lista) {
        auto* a = new QAction(this);
        a->setShortcut(k);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, alvo);
        // An action that sits in no menu must be added to the dialog itself, or its shortcut would
        // not be active.
        addAction(a);
        lista << a;
    };
    tecla(Qt::Key_F2, [this] { incluir(); }, acoesNavegar_);
    tecla(Qt::Key_F3, [this] { alterar(); }, acoesNavegar_);
    tecla(Qt::Key_Delete, [this] { excluir(); }, acoesNavegar_);
    tecla(Qt::Key_F6, [this] { localizarOrcamento(); }, acoesNavegar_);
    tecla(Qt::Key_F2, [this] { gravar(); }, acoesEditar_);
    tecla(Qt::Key_F5, [this] { finalizarEdicao(); }, acoesEditar_);
    // While editing, F6 depends on where the focus is: the client box opens the client lookup, the
    // salesman box the salesman lookup, and elsewhere it does nothing.
    tecla(Qt::Key_F6, [this] {
        if (focusWidget() == ecliente)
            localizarCliente();
        else if (focusWidget() == evendedor)
            localizarVendedor();
    }, acoesEditar_);
}

// Loads the condition names, the payment types and the codes of the quotes, then opens the first
// quote. After a failure, whatever had been loaded before it stays in use.
void TfrmOrcamento::carregarListas() {
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        // Filling the combo box changes its current entry; the blocker keeps it from sending
        // signals meanwhile.
        const QSignalBlocker b(econdicao);
        econdicao->clear();
        econdicao->addItems(financeiro::nomesCondicoes(m.Conexao));
        formas_ = financeiro::formasPagamento(m.Conexao);
        codigos_ = codigosDosOrcamentos(m.Conexao);
        m.Conexao.confirmar();
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
    }
    if (!codigos_.isEmpty())
        irPara(0);
}

// Loads the quote at that position and redraws the screen. It refuses while editing, because
// replacing atual_ would drop the unsaved changes; descartar therefore leaves the editing mode
// before calling it.
void TfrmOrcamento::irPara(int indice) {
    if (editando_ || codigos_.isEmpty())
        return;
    // A position past either end becomes the nearest valid one: with five codes, 5 turns into 4
    // and -1 into 0.
    indice = std::clamp(indice, 0, int(codigos_.size()) - 1);
    try {
        // abrir yields an empty optional when the code no longer exists; the screen then shows no
        // quote, but the position is kept and the arrows still work.
        atual_ = Orcamento::abrir(core::frmmodulo().Conexao, codigos_[indice]);
        core::frmmodulo().Conexao.confirmar();
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return;
    }
    // Moved only once the read has succeeded, so after a failure the position stays where it was.
    indice_ = indice;
    modo();
    mostrar();
}

// The single place that turns editando_ and the presence of a quote into enabled widgets. Call it
// after changing editando_, atual_, indice_ or codigos_, otherwise buttons and shortcuts stay in
// the former state.
void TfrmOrcamento::modo() {
    const bool e = editando_;
    const bool ha = atual_.has_value();
    for (QWidget* w : std::initializer_list<QWidget*>{edata, ecliente, bcliente, evendedor, bvendedor, rdescontoPct,
                                                       rdesconto, racrescimoPct, racrescimo, eobs[0], eobs[1],
                                                       eobs[2], eobs[3]})
        w->setEnabled(e);
    // With the condition fixed by the settings, box and grid stay disabled even while editing;
    // aplicarCondicao relies on this when it tests whether the grid may take the focus.
    econdicao->setEnabled(e && !condicaoFixa_);
    gparcelas->setEnabled(e && !condicaoFixa_);
    // a double click shows the item's cost, so it opens no editor
    gitens->setEditTriggers(e ? QAbstractItemView::SelectedClicked | QAbstractItemView::AnyKeyPressed
                              : QAbstractItemView::NoEditTriggers);
    for (QPushButton* b : {bincluir, bsair})
        b->setEnabled(!e);
    // These three need a quote to act on, while the lookup and the inclusion work on an empty
    // screen too.
    for (QPushButton* b : {balterar, bexcluir, bimprimir})
        b->setEnabled(!e && ha);
    blocalizar->setEnabled(!e);
    bfuncoes->setVisible(!e);
    bemail->setVisible(!e);
    // An index of -1 counts as the first position, which disables the two backward arrows. With an
    // empty list navegar is false and disables all four.
    const bool primeiro = indice_ <= 0, ultimo = indice_ >= int(codigos_.size()) - 1;
    const bool navegar = !e && !codigos_.isEmpty();
    bprimeiro->setEnabled(navegar && !primeiro);
    banterior->setEnabled(navegar && !primeiro);
    bproximo->setEnabled(navegar && !ultimo);
    bultimo->setEnabled(navegar && !ultimo);
    for (QPushButton* b : {bgravar, bcancelar, bincluirItem, bexcluirItem, bfinalizarEdicao})
        b->setEnabled(e);
    for (QAction* a : acoesNavegar_)
        a->setEnabled(!e);
    for (QAction* a : acoesEditar_)
        a->setEnabled(e);
}

// Redraws the whole screen from atual_, or blanks it when there is no quote. Text typed but not
// yet stored in atual_ is overwritten, so edits have to be stored first.
void TfrmOrcamento::mostrar() {
    const QSignalBlocker b(econdicao);
    if (!atual_) {
        for (QLineEdit* e : {ecodigo, edata, ecliente, enomecliente, evendedor, enomevendedor, ecodnf, ecodvenda})
            e->clear();
        for (QLineEdit* e : eobs)
            e->clear();
        econdicao->setCurrentText({});
        mostrarCliente({});
        mostrarItens();
        mostrarParcelas();
        mostrarTotais();
        return;
    }
    const CabecalhoOrcamento& c = atual_->cabecalho;
    ecodigo->setText(c.CODIGO);
    core::mostrarData(edata, c.DATA.date());
    ecliente->setText(c.CODCLIENTE);
    evendedor->setText(c.CODVENDEDOR);
    ecodnf->setText(c.CODNF);
    ecodvenda->setText(c.CODVENDA);
    for (int i = 0; i < 4; ++i)
        eobs[i]->setText(c.OBS[i]);
    econdicao->setCurrentText(c.CONDPAGTOCLIENTE);
    // Remembering the quote's own condition keeps its saved plan: merely passing through the box
    // finds the same name and does not rebuild the instalments.
    condicaoAplicada_ = c.CONDPAGTOCLIENTE;
    mostrarCliente(c.CODCLIENTE);
    mostrarVendedor(c.CODVENDEDOR);
    mostrarItens();
    mostrarParcelas();
    mostrarTotais();
}

// Fills the client's display boxes from the registration and changes nothing in the quote. A blank
// code, an unknown client or a failed read all leave them empty.
void TfrmOrcamento::mostrarCliente(const QString& codigo) {
    std::optional<cadastros::Cliente> c;
    if (!codigo.trimmed().isEmpty()) {
        try {
            c = cadastros::lerCliente(core::frmmodulo().Conexao, codigo);
        } catch (const std::exception& e) {
            core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        }
    }
    enomecliente->setText(c ? c->NOME : QString());
    efantasia->setText(c ? c->APELIDO : QString());
    eendereco->setText(c ? c->ENDERECO : QString());
    ecidade->setText(c ? c->CIDADE : QString());
    ebairro->setText(c ? c->BAIRRO : QString());
    etelefone->setText(c ? c->TELEFONE1 : QString());
    ecpf->setText(c ? c->CPF : QString());
}

// Shows only the name that goes with a code. Checking the salesman and storing the choice belong
// to conferirVendedor and localizarVendedor.
void TfrmOrcamento::mostrarVendedor(const QString& codigo) {
    std::optional<vendas::Vendedor> v;
    if (!codigo.trimmed().isEmpty()) {
        try {
            v = vendas::lerVendedor(core::frmmodulo().Conexao, codigo);
        } catch (const std::exception& e) {
            core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        }
    }
    enomevendedor->setText(v ? v->nome : QString());
}

// Rewrites the grid from atual_ and puts the cursor back near where it was. Callers that care
// about the column must restore it themselves, since the cursor ends on the product name.
void TfrmOrcamento::mostrarItens() {
    preenchendo_ = true;
    // Read before the row count changes, because shrinking the grid can move the cursor.
    const int atualLinha = gitens->currentRow();
    const int n = atual_ ? int(atual_->itens.size()) : 0;
    gitens->setRowCount(n);
    for (int r = 0; r < n; ++r) {
        const ItemOrcamento& i = atual_->itens[r];
        const QString aliquota = core::textoMascara(core::Moeda::deDouble(i.ALIQUOTA), QStringLiteral("##0.00"));
        const QString textos[] = {i.CODPRODUTO, i.PRODUTO, i.CST,    i.NUMERACAO, i.SERIAL, textoQtde(i.QTDE),
                                  textoValor(i.UNITARIO), textoValor(i.TOTAL), aliquota};
        for (int c = 0; c < 9; ++c)
            escrever(gitens, r, c, textos[c], c == kQtde || c == kPreco, c >= kQtde);
    }
    // Keeps the cursor within the rows that remain: after deleting the last of four items, row 3
    // becomes row 2, and a grid without a cursor starts at row 0.
    if (n > 0)
        gitens->setCurrentCell(std::clamp(atualLinha, 0, n - 1), kProduto);
    preenchendo_ = false;
    // Called explicitly because the cursor may not have moved although the product under it has
    // changed, as after deleting an item in the middle.
    mostrarEstoque();
}

// The instalment number shown is the position plus one, not a stored value. Code and number are
// derived and read-only; value, document, type and due date can be edited and are handled by
// parcelaMudou.
void TfrmOrcamento::mostrarParcelas() {
    preenchendo_ = true;
    const int n = atual_ ? int(atual_->plano.size()) : 0;
    gparcelas->setRowCount(n);
    for (int r = 0; r < n; ++r) {
        const Parcela& p = atual_->plano[std::size_t(r)];
        const QString textos[] = {atual_->cabecalho.CODIGO, QString::number(r + 1), textoValor(p.VALOR),
                                  p.DOCUMENTO, p.TIPO, core::textoDataCampo(p.VENCIMENTO.date())};
        for (int c = 0; c < 6; ++c)
            escrever(gparcelas, r, c, textos[c], c != kPCodigo && c != kPPrestacao, c == kPValor);
    }
    preenchendo_ = false;
}

// Takes the amounts as they stand in the header and computes nothing, so totals must be up to date
// before the call. Without a quote an empty header is shown. The percentage boxes are not touched.
void TfrmOrcamento::mostrarTotais() {
    const CabecalhoOrcamento c = atual_ ? atual_->cabecalho : CabecalhoOrcamento{};
    rsubtotal->setText(textoValor(c.SUBTOTAL));
    rdesconto->setText(textoValor(c.DESCONTO));
    racrescimo->setText(textoValor(c.ACRESCIMO));
    rtotal->setText(textoValor(c.TOTAL));
}

// Runs on each cursor move, so a failed read just clears the box; a message would come up again
// and again. The box is also cleared when no item is selected.
void TfrmOrcamento::mostrarEstoque() {
    const int r = gitens->currentRow();
    if (!atual_ || r < 0 || r >= atual_->itens.size()) {
        restoque->clear();
        return;
    }
    try {
        const double e = produtos::estoqueAtual(core::frmmodulo().Conexao, atual_->itens[r].CODPRODUTO);
        restoque->setText(core::textoMascara(core::Moeda::deDouble(e), QStringLiteral("###,###,##0.000")));
    } catch (const std::exception&) {
        restoque->clear();
    }
}

// Answers a double click in either mode. The row is checked against the items, since the grid and
// the quote are separate lists.
void TfrmOrcamento::custoDoItem(int linha) {
    if (!atual_ || linha < 0 || linha >= atual_->itens.size())
        return;
    try {
        const core::Moeda custo = custoDoProduto(core::frmmodulo().Conexao, atual_->itens[linha].CODPRODUTO);
        core::dialogos().informacao(QStringLiteral("Aviso"), QStringLiteral("Preço de Custo.: ") + textoValor(custo));
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
    }
}

// Starts a new quote with the current date and time, over the second connection. indice_ is left
// alone, so descartar can return to the quote that was on screen before.
void TfrmOrcamento::incluir() {
    if (editando_)
        return;
    try {
        atual_ = Orcamento::incluir(core::frmmodulo().econexao2, QDateTime::currentDateTime());
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return;
    }
    editando_ = true;
    // Nothing has been applied to the new quote yet, so any condition name counts as a change and
    // builds a plan.
    condicaoAplicada_.clear();
    refazer_ = false;
    vendas::contextoVenda().vproximo_item = 1;
    modo();
    mostrar();
    paginas->setCurrentIndex(0);
    edata->setFocus();
}

// Works on a fresh read rather than on the copy on screen, and enters the editing mode only after
// conferirAlteracao has let the quote through.
void TfrmOrcamento::alterar() {
    if (editando_ || !atual_)
        return;
    try {
        // the quote as it stands now: another desk may have sold it
        auto lido = Orcamento::abrir(core::frmmodulo().Conexao, atual_->cabecalho.CODIGO);
        core::frmmodulo().Conexao.confirmar();
        if (!lido)
            throw Recusa(QStringLiteral("Orçamento não encontrado! Foi excluído em outro terminal."),
                         QStringLiteral("Atenção!"));
        // Stored before the check, so that a refused change still leaves the screen showing the
        // state that caused the refusal.
        atual_ = std::move(lido);
        conferirAlteracao(atual_->cabecalho);
    } catch (const Recusa& r) {
        mostrar();
        mostrarRecusa(r);
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return;
    }
    editando_ = true;
    refazer_ = false;
    // Numbering goes on after the existing items: a quote with three items gives 4 to the next
    // one.
    vendas::contextoVenda().vproximo_item = int(atual_->itens.size()) + 1;
    modo();
    mostrar();
    edata->setFocus();
}

void TfrmOrcamento::excluir() {
    if (editando_ || !atual_)
        return;
    try {
        // The qualified name is needed, because the member of the same name hides the free
        // function. liberar is handed over as the function that asks for the release.
        orcamentos::excluir(core::frmmodulo().Conexao, atual_->cabecalho, &liberar);
    } catch (const Recusa& r) {
        mostrarRecusa(r);
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return;
    }
    // The old position is kept to reopen a neighbour. Deleting the last of five quotes leaves four
    // codes, and irPara turns position 4 into 3.
    const int antes = indice_;
    atual_.reset();
    indice_ = -1;
    try {
        codigos_ = codigosDosOrcamentos(core::frmmodulo().Conexao);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
    }
    if (!codigos_.isEmpty())
        irPara(antes);
    // Covers the cases in which irPara did not redraw: an empty list or a failed read.
    modo();
    mostrar();
}

void TfrmOrcamento::finalizar() { finalizarPor(false); }

void TfrmOrcamento::imprimir(const QString& codigo) {
    // A print function supplied by the caller replaces the screen's own print dialog.
    if (funcoes_.imprimir) {
        funcoes_.imprimir(codigo);
        return;
    }
    // The dialog receives a callback that closes the quote as a return, so that route is reached
    // from the print screen and not from the F5 key.
    Tfrmorcamento_impressao tela(codigo, [this] { finalizarPor(true); }, this);
    tela.exec();
}

// Sends the quote read by its code, with the masks the program uses for values and quantities.
// Since it is not available while editing, what is sent does not depend on unsaved changes.
void TfrmOrcamento::enviarEmail() {
    if (editando_ || !atual_)
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    FormatoImpressao f;
    f.mascaraValor = m.vmascara_valor;
    f.mascaraQtde = m.vmascara_qtde;
    try {
        enviarOrcamentoEmail(m.Conexao, m.ConexaoLocal, atual_->cabecalho.CODIGO, enomecliente->text(),
                             platform::mapearCaminho(QStringLiteral("ini\\com.ini")), platform::sDiretorioAplicacao(), f);
        m.Conexao.confirmar();
    } catch (const Recusa& r) {
        m.Conexao.desfazer();
        mostrarRecusa(r);
    } catch (const std::exception& e) {
        m.Conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
    }
}

// Closes the quote in two phases. First it reads and checks the quote, asks for the releases, the
// cash desk, the invoice number and the cheque or card details, collecting all in p; then
// postarFinalizacao receives p in one call. A refusal or error in the first phase returns without
// posting. devolucao forces the return route; otherwise the header decides.
void TfrmOrcamento::finalizarPor(bool devolucao) {
    if (editando_ || !atual_ || ocupado_)
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    const QString codigo = atual_->cabecalho.CODIGO;
    PedidoFinalizacao p;
    p.codigo = codigo;
    TotaisPagamento totais{};
    QString codcliente;
    // the quote as it stands now, the refusals and the variant before the desk login
    try {
        // A separate copy, not atual_: the checks and the totals by payment type must follow the
        // record as it is now, which another desk may have changed since it was displayed.
        const std::optional<Orcamento> o = Orcamento::abrir(m.Conexao, codigo);
        const QString cadastro = core::configTexto(m.Conexao, QStringLiteral("CADASTRO_PRODUTO"));
        m.Conexao.confirmar();
        if (!o)
            throw Recusa(QStringLiteral("Orçamento não encontrado! Foi excluído em outro terminal."),
                         QStringLiteral("Atenção!"));
        p.rota = devolucao ? Rota::Devolucao : rotaDoOrcamento(o->cabecalho);
        conferirFinalizacao(*o, p.rota);
        conferirCadastroProduto(cadastro, p.rota);
        totais = totaisDoPlano(o->plano);
        codcliente = o->cabecalho.CODCLIENTE;
        if (p.rota != Rota::Devolucao && o->cabecalho.TOTAL < Moeda()) {
            // money out of the drawer: the release the sale's zero-or-negative closing asks
            const core::FuncaoAutentica& liberar = core::autenticaInstalada();
            // With no authentication function installed the release counts as denied. The local
            // name hides the liberar imported above.
            if (!liberar || !liberar(QStringLiteral("Liberar venda"), 4)) {
                core::dialogos().erro(QStringLiteral("Aviso"), QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
                return;
            }
            p.liberadoNegativo = true;
        }
    } catch (const Recusa& r) {
        mostrarRecusa(r);
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return;
    }
    // Without a desk login supplied by the caller nothing can be posted, so the closing stops
    // here.
    if (!funcoes_.autenticaCaixa) {
        core::funcaoIndisponivel();
        return;
    }
    const std::optional<QString> caixa = funcoes_.autenticaCaixa(QStringLiteral("Pedido de Venda"), 0);
    if (!caixa) {
        core::dialogos().erro(QStringLiteral("Aviso"), QStringLiteral("Não autorizado!"));
        return;
    }
    try {
        p.caixa = caixaDaFinalizacao(m.Conexao, *caixa);
        // The plain sale route needs no invoice number; the invoice and return routes both ask for
        // one.
        if (p.rota != Rota::Venda) {
            // the prompt again until the number is fit; nothing is written meanwhile
            const QString proposto = numeroNotaProposto(m.Conexao);
            m.Conexao.confirmar();
            // The number shown travels with the request, apart from any number typed in its place.
            // The posting may still use another one, which the message at the end reports.
            p.numeroMostrado = proposto.toLongLong();
            p.usaNfe = m.config.vusa_nfe == QLatin1String("1");
            QString texto = proposto;
            for (;;) {
                const QString digitado = vendas::pedirNumeroNotaFiscal(this, texto).trimmed();
                // The typed number is compared after going through zerarcodigo with width 6. If it
                // equals the proposal, the loop ends with numeroDigitado unset, so only a number
                // the user really changed is passed on as typed.
                if (core::zerarcodigo(digitado, 6) == proposto)
                    break;
                const std::optional<QString> recusa = conferirNumeroDigitado(m.Conexao, digitado);
                // The read is closed before the message and the next prompt wait for the user.
                m.Conexao.confirmar();
                if (!recusa) {
                    p.numeroDigitado = core::zerarcodigo(digitado, 6);
                    break;
                }
                core::dialogos().aviso(QStringLiteral("Atenção"), *recusa);
                // The refused number is offered again for correction instead of the original
                // proposal.
                texto = digitado;
            }
        }
        if (p.rota == Rota::Devolucao) {
            // the observations are asked before the posting, which writes them on the invoice
            const std::array<QString, 3> linhas = observacoesDevolucao(m.Conexao, codigo);
            m.Conexao.confirmar();
            vendas::Tfrmnf_obs obs(this);
            // The three lines start with the suggested texts; what stands in the boxes when the
            // dialog closes is what goes into the request.
            obs.Edit1->setText(linhas[0]);
            obs.Edit2->setText(linhas[1]);
            obs.Edit3->setText(linhas[2]);
            obs.exec();
            p.observacoes = {obs.Edit1->text(), obs.Edit2->text(), obs.Edit3->text()};
        }
        // The cheque entry, then on the invoice route the cards, before the
        // posting: it writes their rows with the sale, whose code they carry.
        if (p.rota != Rota::Devolucao) {
            // The amount is tested first, so the setting is read only when the plan holds
            // post-dated cheques. Both conditions must hold for the cheque screen to open.
            const bool cheques = !totais[kChequePredatado].ehZero() &&
                                 core::configInteiro(m.Conexao, QStringLiteral("VENDA_CADASTRO_CHEQUE")) == 1;
            // Cards are asked for on the invoice route alone, and only if the plan has a credit or
            // debit amount.
            const bool cartoes = p.rota == Rota::NotaFiscal &&
                                 (!totais[kCartaoCredito].ehZero() || !totais[kCartaoDebito].ehZero()) &&
                                 core::configInteiro(m.Conexao, QStringLiteral("VENDA_CADASTRO_CARTAO")) == 1;
            m.Conexao.confirmar();
            // The sale code is drawn ahead of the posting because the cheque and card screens need
            // it; when neither opens, p.codvenda is left as it was.
            if (cheques || cartoes)
                p.codvenda = vendas::sortearCodigoVenda(m.econexao2);
            if (cheques) {
                caixa::Tfrmcheque_avulso tela(codcliente, p.codvenda, totais[kChequePredatado], Moeda(), this);
                tela.exec();
                p.cheques = tela.cheques();
            }
            if (cartoes)
                for (const TipoPagamento t : {kCartaoCredito, kCartaoDebito}) {
                    // Credit and debit each get a screen of their own, and a type with no amount
                    // is skipped. The confirmed entries of both are added to the same list.
                    if (totais[t].ehZero())
                        continue;
                    financeiro::Tfrmcartao_ficha tela(totais[t], p.codvenda, this);
                    tela.exec();
                    p.cartoes += tela.confirmados();
                }
        }
    } catch (const Recusa& r) {
        mostrarRecusa(r);
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return;
    }
    // Taken after the dialogs, so the time is that of the posting and not that of the moment the
    // user began.
    p.agora = QDateTime::currentDateTime();
    Finalizacao r;
    // Blocks a second closing and the focus checks of the event filter while the posting runs;
    // each way out below lowers it again.
    ocupado_ = true;
    try {
        r = postarFinalizacao(m.Conexao, m.econexao2, p);
    } catch (const Recusa& x) {
        ocupado_ = false;
        mostrarRecusa(x);
        // A refusal may come from a quote that changed meanwhile, so it is read again for the user
        // to see its present state.
        irPara(indice_);
        return;
    } catch (const std::exception& e) {
        ocupado_ = false;
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return;
    }
    ocupado_ = false;
    // Reads the quote again, so the screen shows it as the posting left it.
    irPara(indice_);
    if (r.numeroDiferente)
        core::dialogos().informacao(
            QStringLiteral("Atenção"),
            QStringLiteral("O número proposto foi usado por outro terminal. A nota fiscal recebeu o número %1.")
                .arg(r.numeroNota));
}

// Collects what is still only in the fields, writes the quote and returns to browsing. Date,
// remarks and condition are copied here; items, plan and amounts are already in atual_.
void TfrmOrcamento::gravar() {
    if (!editando_ || !atual_)
        return;
    // a value typed in a cell and not yet left counts
    if (QWidget* f = focusWidget())
        f->clearFocus();
    CabecalhoOrcamento& c = atual_->cabecalho;
    const core::DataDigitada d = core::lerCampoData(edata);
    // An invalid date stops the saving with the editing mode intact. An empty box does not: the
    // header keeps the date it had.
    if (d.estado == core::DataDigitada::Invalida) {
        core::dialogos().aviso(QStringLiteral("Atenção!"), QStringLiteral("Data inválida!"));
        edata->setFocus();
        return;
    }
    // The box holds only a date, so the time of day already in the header is kept, or midnight if
    // there was none.
    if (d.estado == core::DataDigitada::Valida)
        c.DATA = QDateTime(d.data, c.DATA.isValid() ? c.DATA.time() : QTime(0, 0));
    for (int i = 0; i < 4; ++i)
        c.OBS[i] = eobs[i]->text();
    if (!condicaoFixa_)
        c.CONDPAGTOCLIENTE = econdicao->currentText().trimmed();
    try {
        atual_->gravar(core::frmmodulo().Conexao);
    } catch (const Recusa& r) {
        mostrarRecusa(r);
        return;
    } catch (const std::exception& e) {
        // the posting rolled back: the quote stays here, still to be saved
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return;
    }
    // Reached only when the write succeeded; from here on the screen is browsing again.
    editando_ = false;
    // A copy, because c refers into atual_, and printing can lead to finalizarPor, which loads the
    // quote anew.
    const QString codigo = c.CODIGO;
    try {
        codigos_ = codigosDosOrcamentos(core::frmmodulo().Conexao);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
    }
    // The position is looked up in the fresh list, since a new quote has none yet and other desks
    // may have added or removed codes.
    indice_ = int(codigos_.indexOf(codigo));
    modo();
    mostrar();
    if (gparcelas->rowCount() > 0)
        gparcelas->setCurrentCell(0, kPValor);
    if (gitens->rowCount() > 0)
        gitens->setCurrentCell(0, kProduto);
    if (core::frmmodulo().imprimir_orcamento_auto == 0 &&
        core::dialogos().pergunta(QStringLiteral("Aviso"), QStringLiteral("Deseja imprimir este orçamento?")))
        imprimir(codigo);
}

// Asks before dropping the changes. The Esc key arrives here through reject while a quote is being
// edited.
void TfrmOrcamento::cancelar() {
    if (!editando_)
        return;
    if (!core::dialogos().pergunta(QStringLiteral("Aviso"), QStringLiteral("Cancelar as alterações?")))
        return;
    descartar();
}

// Items, plan and header edits lived only here: dropping them writes nothing.
void TfrmOrcamento::descartar() {
    // Must be lowered before irPara, which does nothing while editing. irPara then reads the
    // previous quote back from the database; without a valid position the screen ends up empty.
    editando_ = false;
    atual_.reset();
    if (indice_ >= 0 && indice_ < codigos_.size())
        irPara(indice_);
    modo();
    mostrar();
}

// While editing, Esc offers to cancel the changes and leaves the window open. When the window
// itself is being closed, fechando_ lets the call through, because QDialog::closeEvent calls
// reject as well.
void TfrmOrcamento::reject() {
    if (editando_ && !fechando_) {
        cancelar();
        return;
    }
    QDialog::reject();
}

// Closing the window drops the unsaved changes without asking. fechando_ is raised first, so that
// the reject coming out of the base class does not start the cancel question.
void TfrmOrcamento::closeEvent(QCloseEvent* e) {
    fechando_ = true;
    if (editando_)
        descartar();
    QDialog::closeEvent(e);
    fechando_ = false;
}

// The dialog works directly on *atual_, so atual_ must not be replaced while it is open. Each
// inclusion it signals redraws the grid behind it and moves the cursor to the new last row.
void TfrmOrcamento::incluirItem() {
    if (!editando_ || !atual_)
        return;
    TfrmOS_item item(vendas::contextoVenda(), *atual_, this);
    connect(&item, &TfrmOS_item::itemIncluido, this, [this] {
        mostrarItens();
        mostrarTotais();
        if (gitens->rowCount() > 0)
            gitens->setCurrentCell(gitens->rowCount() - 1, kProduto);
    });
    item.exec();
    // Redrawn once more after closing, so the screen matches the quote whatever the dialog
    // signalled.
    mostrarItens();
    mostrarTotais();
}

void TfrmOrcamento::excluirItem() {
    // Delete is a shortcut of the whole window, so it also fires with the focus in the
    // instalments; there it must not remove an item.
    if (!editando_ || !atual_ || focusWidget() == gparcelas)
        return;
    const int r = gitens->currentRow();
    if (r < 0 || r >= atual_->itens.size())
        return;
    if (!core::dialogos().pergunta(QStringLiteral("Aviso"), QStringLiteral("Confirma a exclusão do registro?")))
        return;
    atual_->removerItem(r);
    // With the PECAS registration, an emptied quote goes back to the mark the constructor sets, so
    // the next item starts from the same state as in a new quote.
    if (cadastroProduto_ == QLatin1String("PECAS") && atual_->itens.isEmpty())
        vendas::contextoVenda().vvenda_veiculo = 0;
    mostrarItens();
    mostrarTotais();
}

// The last step before saving is the payment plan. With a free condition the user is sent to its
// box, and refazer_ makes the plan be rebuilt on leaving it, for the total as it then stands. With
// a fixed one the client's condition is applied at once and the focus goes to the save button.
void TfrmOrcamento::finalizarEdicao() {
    if (!editando_)
        return;
    paginas->setCurrentIndex(0);
    if (!condicaoFixa_) {
        refazer_ = true;
        econdicao->setFocus();
        return;
    }
    std::optional<cadastros::Cliente> c;
    try {
        c = cadastros::lerCliente(core::frmmodulo().Conexao, atual_->cabecalho.CODCLIENTE);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return;
    }
    // Only fills the box; changing the text from code does not raise activated. A client without a
    // condition gives an empty name, for which aplicarCondicao returns and leaves the plan alone.
    econdicao->setCurrentText(c ? c->CONDPGTO : QString());
    aplicarCondicao();
    bgravar->setFocus();
}

void TfrmOrcamento::clienteEnter() {
    tomarCliente(ecliente->text(), false);
}

void TfrmOrcamento::localizarCliente() {
    if (!editando_)
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    // Cleared first, because the lookup answers through this shared field and an earlier choice
    // would otherwise be taken as the new one.
    m.vretorno1.clear();
    {
        // The block destroys the lookup before tomarCliente goes on, which may open further
        // dialogs.
        cadastros::Tfrmxloc_cliente l(this);
        l.exec();
    }
    if (m.vretorno1.isEmpty()) {
        ecliente->setFocus();
        return;
    }
    tomarCliente(m.vretorno1, true);
}

// Puts the client into the quote along with the salesman and the condition that come with the
// registration. pelaLista tells a client chosen in the lookup from one typed in the box, which
// decides whether the plan is built at once.
void TfrmOrcamento::tomarCliente(const QString& codigo, bool pelaLista) {
    if (!editando_ || !atual_)
        return;
    std::optional<ClienteOrcamento> c;
    try {
        c = escolherCliente(core::frmmodulo().Conexao, codigo, condicaoFixa_);
    } catch (const Recusa& r) {
        mostrarRecusa(r);
        if (r.erro()) {
            // the settings fix the condition to the client's and this one has none
            descartar();
            return;
        }
        // An ordinary refusal only empties the box for another try; the client already in the
        // header stays.
        ecliente->clear();
        ecliente->setFocus();
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return;
    }
    // No client for the given code and no refusal either: the lookup opens, and its choice comes
    // back through this method.
    if (!c) {
        localizarCliente();
        return;
    }
    atual_->cabecalho.CODCLIENTE = c->codigo;
    ecliente->setText(c->codigo);
    mostrarCliente(c->codigo);
    evendedor->setText(c->codvendedor);
    // Reads its code from the box, so the text has to be set on the line before. It also replaces
    // the salesman chosen earlier.
    conferirVendedor();
    {
        // The client's condition is only displayed at this point; whether it is applied is decided
        // below.
        const QSignalBlocker b(econdicao);
        econdicao->setCurrentText(c->condpgto);
    }
    // typed, the client's condition builds the plan; chosen in the lookup, only where the settings fix it
    if ((!pelaLista || condicaoFixa_) && !c->condpgto.trimmed().isEmpty())
        aplicarCondicao();
    // Entry goes on with the items, even if aplicarCondicao has just put the focus on the
    // instalments.
    gitens->setFocus();
}

// Checks the code in the box and stores the salesman found. Both a refusal and an empty answer
// lead to the lookup, while a failed read leaves the header's salesman as it was.
void TfrmOrcamento::conferirVendedor() {
    if (!editando_ || !atual_)
        return;
    std::optional<vendas::Vendedor> v;
    try {
        v = escolherVendedor(core::frmmodulo().Conexao, evendedor->text());
    } catch (const Recusa& r) {
        mostrarRecusa(r);
        localizarVendedor();
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return;
    }
    if (!v) {
        localizarVendedor();
        return;
    }
    atual_->cabecalho.CODVENDEDOR = v->codigo;
    evendedor->setText(v->codigo);
    enomevendedor->setText(v->nome);
}

void TfrmOrcamento::localizarVendedor() {
    if (!editando_ || !atual_)
        return;
    cadastros::Tfrmloc_funci lista(cadastros::listaVendedor(), this);
    lista.exec();
    // Closing the list without a choice changes nothing. A chosen row supplies code and name
    // directly, so no further read follows.
    if (const auto linha = lista.escolhido()) {
        atual_->cabecalho.CODVENDEDOR = linha->value(QStringLiteral("CODIGO")).toString();
        evendedor->setText(atual_->cabecalho.CODVENDEDOR);
        enomevendedor->setText(linha->value(QStringLiteral("NOME")).toString());
    }
}

// Builds the instalments from the condition in the box and replaces the whole plan, including
// values corrected by hand. focarParcelas is false when the user is moving through the list with
// the arrows, so the focus stays on the box.
void TfrmOrcamento::aplicarCondicao(bool focarParcelas) {
    if (!editando_ || !atual_)
        return;
    const QString nome = econdicao->currentText().trimmed();
    if (nome.isEmpty())
        return;
    const core::DataDigitada d = core::lerCampoData(edata);
    // The date box counts before the header, since its text may not have been stored yet. An empty
    // or invalid box falls back to the header's date.
    const QDate data = d.estado == core::DataDigitada::Valida ? d.data : atual_->cabecalho.DATA.date();
    try {
        // If planoDaCondicao refuses or fails, the assignment does not happen and the former plan
        // stays in place.
        atual_->plano = planoDaCondicao(core::frmmodulo().Conexao, nome, data, atual_->cabecalho.TOTAL);
        core::frmmodulo().Conexao.confirmar();
    } catch (const Recusa& r) {
        mostrarRecusa(r);
        paginas->setCurrentIndex(0);
        econdicao->setFocus();
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return;
    }
    atual_->cabecalho.CONDPAGTOCLIENTE = nome;
    // Together with lowering refazer_, this marks the plan as current: leaving the box again with
    // the same name will not rebuild it.
    condicaoAplicada_ = nome;
    refazer_ = false;
    mostrarParcelas();
    if (focarParcelas && gparcelas->isEnabled() && gparcelas->rowCount() > 0) {
        paginas->setCurrentIndex(0);
        gparcelas->setCurrentCell(0, kPValor);
        gparcelas->setFocus();
    }
}

// The two grids' edits run inside the grid's commit of its editor: the
// message, the rebuilt grid and the cursor wait until that has returned.
void TfrmOrcamento::itemMudou(QTableWidgetItem* celula) {
    if (preenchendo_ || !editando_ || !atual_)
        return;
    const int r = celula->row();
    if (r < 0 || r >= atual_->itens.size())
        return;
    // A copy, so the value not being edited, the discount and the surcharge are passed on to
    // alterarItem as they were.
    const ItemOrcamento i = atual_->itens[r];
    double qtde = i.QTDE;
    core::Moeda unitario = i.UNITARIO;
    QString recusa;
    if (celula->column() == kQtde) {
        const std::optional<double> q = core::numeroDigitado(celula->text().trimmed());
        // Only unreadable text and zero are refused; a negative quantity gets past this test.
        if (!q || *q == 0)
            recusa = QStringLiteral("Favor informar uma quantidade válida!");
        else
            qtde = *q;
    } else if (celula->column() == kPreco) {
        const std::optional<core::Moeda> v = core::Moeda::deDigitado(celula->text().trimmed());
        if (!v)
            recusa = QStringLiteral("Favor informar um preço válido!");
        else
            unitario = *v;
    } else {
        return;
    }
    if (recusa.isEmpty())
        atual_->alterarItem(r, qtde, unitario, i.DESCONTO, i.ACRESCIMO);
    // Runs after this method has returned, so the refusal text is captured by value. After a
    // refusal the quote is unchanged, and the redraw puts the old figure back into the cell.
    core::depoisDaEdicao(this, [this, recusa] {
        if (!recusa.isEmpty())
            core::dialogos().aviso(QStringLiteral("Atenção"), recusa);
        // Read before the redraw, because mostrarItens moves the cursor to the product column.
        const int linha = gitens->currentRow(), coluna = gitens->currentColumn();
        mostrarItens();
        mostrarTotais();
        if (linha >= 0 && linha < gitens->rowCount())
            gitens->setCurrentCell(linha, coluna);
    });
}

void TfrmOrcamento::parcelaMudou(QTableWidgetItem* celula) {
    if (preenchendo_ || !editando_ || !atual_)
        return;
    const int r = celula->row();
    if (r < 0 || r >= int(atual_->plano.size()))
        return;
    // A reference into the plan: an accepted value is stored at once, a refused one leaves the
    // instalment untouched. Fitting the plan to the total is not done here but in parcelaEnter,
    // through editarParcela.
    Parcela& p = atual_->plano[std::size_t(r)];
    const QString texto = celula->text().trimmed();
    const int coluna = celula->column();
    QString recusa;
    switch (coluna) {
    case kPValor: {
        const std::optional<core::Moeda> v = core::Moeda::deDigitado(texto);
        if (!v)
            recusa = QStringLiteral("Valor da parcela inválido!");
        else
            p.VALOR = *v;
        break;
    }
    case kPDocumento:
        // Text beyond 20 characters is cut without a message: of 25 typed, the first 20 are kept,
        // and the redraw shows the shortened text.
        p.DOCUMENTO = texto.left(20);
        break;
    case kPTipo:
        if (!financeiro::formaValida(formas_, texto))
            recusa = QStringLiteral("Forma de Pagamento Inválida!");
        else
            p.TIPO = texto;
        break;
    case kPVencimento: {
        const core::DataDigitada d = core::lerDataDigitada(texto);
        if (d.estado != core::DataDigitada::Valida)
            recusa = QStringLiteral("Data de vencimento inválida!");
        else
            p.VENCIMENTO = QDateTime(d.data, QTime(0, 0));
        break;
    }
    default:
        break;
    }
    core::depoisDaEdicao(this, [this, r, coluna, recusa] {
        if (!recusa.isEmpty())
            core::dialogos().aviso(QStringLiteral("Atenção!"), recusa);
        if (coluna == kPTipo && !recusa.isEmpty())
            paginas->setCurrentIndex(0);
        // a refusal puts the cursor back on its cell; otherwise a move made since stays
        const int linha = recusa.isEmpty() ? gparcelas->currentRow() : r;
        const int c = recusa.isEmpty() ? gparcelas->currentColumn() : coluna;
        mostrarParcelas();
        if (linha >= 0 && linha < gparcelas->rowCount())
            gparcelas->setCurrentCell(linha, c);
    });
}

// Called in place of an edit on the last row. If conferirUltimaParcela refuses, its message is
// shown and the cursor goes to the first instalment's value; otherwise nothing moves.
void TfrmOrcamento::ultimaParcela() {
    try {
        conferirUltimaParcela(atual_->plano, gparcelas->currentRow());
    } catch (const Recusa& r) {
        mostrarRecusa(r);
        gparcelas->setCurrentCell(0, kPValor);
    }
}

// Enter on an instalment hands the plan, the row and the quote's total to editarParcela, then
// redraws the whole grid, since other rows may have changed too.
void TfrmOrcamento::parcelaEnter() {
    if (!editando_ || !atual_)
        return;
    const int k = gparcelas->currentRow();
    if (k < 0 || k >= int(atual_->plano.size()))
        return;
    try {
        editarParcela(atual_->plano, k, atual_->cabecalho.TOTAL, formas_);
    } catch (const Recusa& r) {
        mostrarRecusa(r);
        paginas->setCurrentIndex(0);
        // The refusal is recognised by its text to choose the cell to correct, so the wording must
        // stay equal to the one thrown.
        if (r.texto() == QLatin1String("Forma de Pagamento Inválida!"))
            gparcelas->setCurrentCell(k, kPTipo);
        else
            gparcelas->setCurrentCell(k, kPValor);
        return;
    }
    mostrarParcelas();
    // Goes one row down but never past the end: with three rows, row 0 leads to 1 and row 2 stays
    // at 2.
    gparcelas->setCurrentCell(std::min(k + 1, gparcelas->rowCount() - 1), kPValor);
}

void TfrmOrcamento::funcao(const std::function<void()>& f) {
    if (f)
        f();
    else
        core::funcaoIndisponivel();
}

// The configuration opens only after a release has been given; a denial ends here, before funcao
// looks at whether the caller supplied the screen.
void TfrmOrcamento::abrirConfiguracao() {
    if (!liberar(QStringLiteral("Configurações"), 4)) {
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    funcao(funcoes_.configuracao);
}

// Checks and stores a field as it is left. It is reached from the event filter on focus loss and
// directly from enter, and in both cases ocupado_ is up, so a message or setFocus in here does not
// start it again.
void TfrmOrcamento::sair(QObject* campo) {
    if (!editando_ || !atual_)
        return;
    CabecalhoOrcamento& c = atual_->cabecalho;
    if (campo == edata) {
        const core::DataDigitada d = core::lerCampoData(edata);
        if (d.estado == core::DataDigitada::Invalida) {
            core::dialogos().aviso(QStringLiteral("Atenção!"), QStringLiteral("Data inválida!"));
            edata->setFocus();
        } else if (d.estado == core::DataDigitada::Valida) {
            c.DATA = QDateTime(d.data, c.DATA.isValid() ? c.DATA.time() : QTime(0, 0));
        }
    } else if (campo == rdescontoPct || campo == racrescimoPct) {
        auto* e = static_cast<QLineEdit*>(campo);
        // "5%" and "5" give the same value, and an empty box counts as 0.
        const QString t = e->text().trimmed().remove(QLatin1Char('%'));
        const std::optional<double> pct = t.isEmpty() ? std::optional<double>(0) : core::numeroDigitado(t);
        if (!pct) {
            core::dialogos().aviso(QStringLiteral("Atenção!"), campo == rdescontoPct
                                                                   ? QStringLiteral("Percentual de desconto inválido!")
                                                                   : QStringLiteral("Percentual de acréscimo inválido!"));
            e->setFocus();
            return;
        }
        // Zero and negative percentages change nothing: to take a discount or surcharge away, the
        // amount box has to be edited.
        if (*pct > 0) {
            if (campo == rdescontoPct) {
                atual_->descontoPercentual(*pct);
                // Skips the amount box on purpose of keeping the percentage visible: leaving that
                // box would clear it.
                racrescimoPct->setFocus();
            } else {
                atual_->acrescimoPercentual(*pct);
                racrescimo->setFocus();
            }
            mostrarTotais();
        }
    } else if (campo == rdesconto || campo == racrescimo) {
        auto* e = static_cast<QLineEdit*>(campo);
        const std::optional<core::Moeda> v = core::Moeda::deDigitado(e->text().trimmed());
        if (!v) {
            core::dialogos().aviso(QStringLiteral("Atenção!"), campo == rdesconto
                                                                   ? QStringLiteral("Valor de desconto inválido!")
                                                                   : QStringLiteral("Valor de acréscimo inválido!"));
            e->setFocus();
            return;
        }
        (campo == rdesconto ? c.DESCONTO : c.ACRESCIMO) = *v;
        // The total follows from the amount just stored, so the recalculation comes before the
        // redraw. An amount typed by hand also clears the percentage, which no longer describes
        // it.
        atual_->totalizar();
        (campo == rdesconto ? rdescontoPct : racrescimoPct)->clear();
        mostrarTotais();
    } else if (campo == econdicao) {
        const QString nome = econdicao->currentText().trimmed();
        // An empty name leaves the plan alone. A new name builds one, and refazer_ forces it for
        // the same name too.
        if (!nome.isEmpty() && (refazer_ || nome.compare(condicaoAplicada_, Qt::CaseInsensitive) != 0))
            aplicarCondicao();
    }
}

// Decides where Enter leads from each field. The filter holds ocupado_ up during the call, so the
// focus loss caused here is ignored; that is why the amount and condition branches call sair
// themselves. The result is true for each field, which keeps the key away from the dialog.
bool TfrmOrcamento::enter(QObject* campo) {
    if (campo == ecliente) {
        clienteEnter();
    } else if (campo == rdesconto) {
        sair(campo);
        racrescimoPct->setFocus();
    } else if (campo == racrescimo) {
        sair(campo);
        paginas->setCurrentIndex(0);
        econdicao->setFocus();
    } else if (campo == eobs[3]) {
        bgravar->setFocus();
    } else if (campo == econdicao) {
        sair(campo);
        // If sair built a plan, the focus may already be on the instalments and must not move
        // again. If it is still on the box, Enter goes to the existing plan's first value, or to
        // the next field when there is none to edit.
        if (econdicao->hasFocus()) {
            if (!condicaoAplicada_.isEmpty() && gparcelas->isEnabled() && gparcelas->rowCount() > 0) {
                gparcelas->setCurrentCell(0, kPValor);
                gparcelas->setFocus();
            } else {
                focusNextChild();
            }
        }
    } else if (campo == gparcelas) {
        // the Enter that closes a cell's editor reaches the grid too: it acts
        // once the grid has committed the editor
        if (core::editandoCelula(gparcelas))
            core::depoisDaEdicao(this, [this] { parcelaEnter(); });
        else
            parcelaEnter();
    } else {
        focusNextChild();
    }
    return true;
}

// Watches the fields registered in montar. Returning true swallows the event; anything not handled
// here goes on to the base class.
bool TfrmOrcamento::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::FocusIn && alvo == edata && editando_) {
        // an empty date box becomes today on entering it
        if (core::lerCampoData(edata).estado == core::DataDigitada::Vazia)
            core::mostrarData(edata, QDate::currentDate());
    } else if (e->type() == QEvent::FocusOut && alvo != gparcelas) {
        // Switching to another window or opening a popup, such as the combo box's own list, also
        // takes the focus away, but the user has not left the field, so no check runs.
        const auto razao = static_cast<QFocusEvent*>(e)->reason();
        if (!ocupado_ && razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason) {
            // a message opened here moves the focus too: that must not run the check again
            ocupado_ = true;
            sair(alvo);
            ocupado_ = false;
        }
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool eEnter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (alvo == gparcelas && editando_ && atual_) {
            // the last instalment is derived: a key that would type into it goes to the first row instead
            const bool digita = eEnter || !k->text().trimmed().isEmpty() || k->key() == Qt::Key_Delete ||
                                k->key() == Qt::Key_Backspace || k->key() == Qt::Key_F2;
            // The test for rows is needed because an empty grid has current row -1, which would
            // equal its count minus one. With a single instalment, the first row is also the last
            // and is guarded as well.
            if (digita && gparcelas->currentRow() == gparcelas->rowCount() - 1 && gparcelas->rowCount() > 0) {
                ultimaParcela();
                return true;
            }
        }
        if (eEnter && !ocupado_) {
            // Raised around enter for the same reason as in the focus branch, and lowered before
            // the result is looked at.
            ocupado_ = true;
            const bool tratado = enter(alvo);
            ocupado_ = false;
            if (tratado)
                return true;
        }
    } else if (e->type() == QEvent::MouseButtonDblClick && alvo == gparcelas->viewport()) {
        // The press that began the double click has already moved the cursor, so the current row
        // is the one under the mouse. Swallowing the event keeps the editor from opening on the
        // last instalment.
        if (editando_ && gparcelas->currentRow() == gparcelas->rowCount() - 1) {
            ultimaParcela();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

// "F6 | Localizar": the quote chosen in the lookup becomes the current one.
void TfrmOrcamento::localizarOrcamento() {
    if (editando_)
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    // The lookup answers through this shared field; clearing it first makes an empty value mean
    // that nothing was chosen.
    m.cod_orcamento.clear();
    vendas::TfrmOrcamento_localizar(this).exec();
    const QString codigo = m.cod_orcamento;
    if (codigo.isEmpty())
        return;
    // Searches codigos_ anew on each call, ignoring letter case, so the same lambda serves before
    // and after the list is reloaded. It gives -1 when the code is absent.
    auto indice = [&] {
        for (int i = 0; i < codigos_.size(); ++i)
            if (codigos_[i].compare(codigo, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    if (indice() < 0) {
        // a quote another workstation saved since the screen read its list
        try {
            codigos_ = codigosDosOrcamentos(m.Conexao);
            m.Conexao.confirmar();
        } catch (const std::exception& e) {
            core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
            return;
        }
    }
    // If the code is not in the reloaded list either, the quote on screen stays.
    if (const int i = indice(); i >= 0)
        irPara(i);
}

// "Históricos": the purchase history of the current quote's client.
void TfrmOrcamento::historicos() {
    if (!atual_ || editando_)
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    // Both fields must be set before the dialog opens, because it reads them in its first show
    // event. The name is taken from the display box, not read again.
    m.cod_cli_orc = atual_->cabecalho.CODCLIENTE;
    m.orc_cliente = enomecliente->text();
    TfrmHistorico(this).exec();
}

}  // namespace orcamentos
