/*
 * Runs the dialog in which a finished product is composed of raw materials and expenses and its
 * cost totalled. The constructor builds the tabs, attaches the key and focus handlers, loads the
 * lists and draws the first product. After that listarProdutos refills produtos_ with its grid,
 * and mostrarProduto redraws what depends on the selected row, refilling linhas_ and despesas_.
 * Grid rows serve as indices into those lists, so each list and its grid must be refilled
 * together. Hidden panels do the editing, with their mode kept in vopcao, vopcao_item,
 * codprodutoAlterado_ and tipoNovo_, and executar turns known exceptions into messages.
 */
#include "produtos/ui/industrializacao.h"
#include "core/ui/teclado.h"
#include "produtos/ui/industrializacao_lotes.h"
#include "produtos/ui/industrializacao_pedidos.h"

#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "db/erro.h"
#include "platform/mascara.h"
#include "produtos/ui/loc_producao.h"
#include "produtos/ui/telas_comuns.h"
#include "produtos/ui/xloc_produto.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace produtos {

namespace {

const QColor kCorFoco(248, 250, 160);  // 10550008

// The field with the focus is painted light yellow and Enter moves on; a
// field with a command of its own (TeclaEnter) is asked first.
class CamposTela : public QObject {
public:
    explicit CamposTela(QWidget* dono) : QObject(dono) {}
    void preparar(QWidget* campo) { campo->installEventFilter(this); }
    // Returning false lets the event go on to the field itself, so colouring on focus changes
    // nothing else. Only Enter is swallowed.
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            return false;
        if (e->type() == QEvent::FocusIn) {
            QPalette p = w->palette();
            p.setColor(QPalette::Base, kCorFoco);
            w->setPalette(p);
        } else if (e->type() == QEvent::FocusOut) {
            // An empty palette drops the field's own colours, so it inherits the normal ones
            // again. A palette set on a field elsewhere would be lost here after its first visit.
            w->setPalette(QPalette());
        } else if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                // The made-up Tab passes through this same filter, is not Enter, and so reaches
                // the widget, which moves the focus along the tab order. Returning true afterwards
                // keeps the Enter away from the dialog, where it could press a default button.
                QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                QCoreApplication::sendEvent(w, &tab);
                return true;
            }
        }
        return false;
    }
};

// Runs `comando` when the field loses the focus.
class AoSair : public QObject {
public:
    // The field is the parent, so the filter and its command live exactly as long as the field
    // does.
    AoSair(QWidget* campo, std::function<void()> comando) : QObject(campo), comando_(std::move(comando)) {
        campo->installEventFilter(this);
    }
    // The command runs before the field handles its own loss of focus. The result is false so that
    // the other filters on the field, such as the one that resets the colour, still get the event.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::FocusOut)
            comando_();
        return false;
    }

private:
    std::function<void()> comando_;
};

// The mask comes from the program's settings; an empty setting falls back to three decimals. It is
// read at each call, so a changed setting shows on the next redraw.
QString mascaraQtde() {
    const QString m = core::frmmodulo().vmascara_qtde;
    return m.isEmpty() ? QStringLiteral("###,###,##0.000") : m;
}

QString mostrarQtde(double v) { return platform::formatarMascara(v, mascaraQtde()); }
// Unit values and line costs use the quantity mask, not a two-decimal money mask, so that small
// unit prices keep the decimals they need.
QString mostrarValor(core::Moeda v) { return platform::formatarMascara(v.toDouble(), mascaraQtde()); }
// A product without a cost shows as blank, which keeps it apart from one whose cost is zero.
QString mostrarCusto(const std::optional<core::Moeda>& v) {
    return v ? platform::formatarMascara(v->toDouble(), QStringLiteral("###,###,##0.00")) : QString();
}

// The unit value is shown with the quantity mask, which may carry more
// decimals than money keeps: it is read as a number and kept to four.
core::Moeda unitarioDigitado(const QString& texto) {
    try {
        // Blank or unreadable text counts as 0 here; only a number too large for money takes the
        // catch below.
        return core::Moeda::deDouble(core::numeroDigitado(texto).value_or(0));
    } catch (const std::out_of_range&) {
        return {};  // past what money holds: no value
    }
}

// `esticada` is the index of the column that takes up the spare width, counted from 0.
QTableWidget* novaGrade(const QStringList& titulos, int esticada) {
    auto* t = tabelaLista(QString(), titulos);
    t->horizontalHeader()->setSectionResizeMode(esticada, QHeaderView::Stretch);
    return t;
}

// setItem hands the item to the table, which deletes the one it replaces. That is why the grids
// can be refilled over their old rows without being cleared first.
void celula(QTableWidget* t, int linha, int coluna, const QString& texto, bool direita = false) {
    auto* i = new QTableWidgetItem(texto);
    if (direita)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    t->setItem(linha, coluna, i);
}

QPushButton* botao(const QString& texto, const char* nome) {
    auto* b = new QPushButton(texto);
    b->setObjectName(QString::fromLatin1(nome));
    return b;
}

}  // namespace

Tfrmindustrializacao::Tfrmindustrializacao(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmindustrializacao"));
    setWindowTitle(QStringLiteral("Industrialização de Produtos"));
    resize(1000, 660);
    auto* l = new QVBoxLayout(this);
    paginas = new QTabWidget;
    paginas->setObjectName(QStringLiteral("paginas"));
    // The order of these calls fixes the tab numbers. Index 1, the formation page, is used by
    // number both at the end of this constructor and in the handler for mostrarFormacao, so a tab
    // inserted before it means changing those two places.
    paginas->addTab(criarPaginaProducao(), QStringLiteral("Produção"));
    paginas->addTab(criarPaginaFormacao(), QStringLiteral("Formação de Produtos"));
    paginas->addTab(criarPaginaMateriaPrima(), QStringLiteral("Matéria Prima"));
    paginas->addTab(criarPaginaPedidos(), QStringLiteral("Pedidos"));
    paginas->addTab(criarPaginaDespesas(), QStringLiteral("Outras Despesas"));
    l->addWidget(paginas, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch(1);
    bsair = botao(QStringLiteral("ESC | Sair"), "bsair");
    rodape->addWidget(bsair);
    l->addLayout(rodape);
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);

    auto* campos = new CamposTela(this);
    // This has to come after the tabs are in the dialog, since findChildren sees only widgets that
    // are already its descendants. It also has to come before the handlers below: Qt calls the
    // filter installed last first, so on ecodigo and ecodmateria the TeclaEnter command gets the
    // key before it is turned into Tab.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        campos->preparar(e);
    new TeclaEnter(ecodigo, [this] { identificarProduto(); });
    new TeclaEnter(ecodmateria, [this] { identificarMateria(); });
    // The total is worked out on leaving either factor, whichever way the focus goes: Enter, Tab
    // or the mouse.
    new AoSair(equantidade, [this] { recalcularLinha(); });
    new AoSair(evalor_unitario, [this] { recalcularLinha(); });

    // listarProdutos selects a row without drawing the product, because it mutes the grid's
    // signal. The drawing waits until listarTipos has filled tipos_, since mostrarProduto builds
    // the expense drop-downs from that list.
    listarProdutos();
    listarMateriasPrimas();
    listarTipos();
    if (!produtos_.isEmpty())
        mostrarProduto(true);
    paginas->setCurrentIndex(1);
}

QWidget* Tfrmindustrializacao::criarPaginaProducao() {
    core::Tfrmmodulo& m = core::frmmodulo();
    paginaProducao = new PaginaProducao(m.Conexao, m.econexao2);
    connect(paginaProducao, &PaginaProducao::mostrarFormacao, this, [this] { paginas->setCurrentIndex(1); });
    connect(paginaProducao, &PaginaProducao::sair, this, &QDialog::reject);
    return paginaProducao;
}

QWidget* Tfrmindustrializacao::criarPaginaPedidos() {
    core::Tfrmmodulo& m = core::frmmodulo();
    auto* pedidos = new PaginaPedidosProducao(m.Conexao, m.econexao2, m.ConexaoLocal);
    // the cutting plan's heading takes the production page's period
    pedidos->periodo = [this] { return paginaProducao->periodo(); };
    return pedidos;
}

QWidget* Tfrmindustrializacao::criarPaginaFormacao() {
    auto* pagina = new QWidget;
    auto* l = new QVBoxLayout(pagina);

    auto* cabecalho = new QHBoxLayout;
    lproduto = new QLabel;
    lproduto->setObjectName(QStringLiteral("lproduto"));
    QFont negrito = lproduto->font();
    negrito.setBold(true);
    lproduto->setFont(negrito);
    lunidade = new QLabel;
    lunidade->setObjectName(QStringLiteral("lunidade"));
    lcusto = new QLabel;
    lcusto->setObjectName(QStringLiteral("lcusto"));
    cabecalho->addWidget(lproduto, 1);
    cabecalho->addWidget(new QLabel(QStringLiteral("UN:")));
    cabecalho->addWidget(lunidade);
    cabecalho->addWidget(new QLabel(QStringLiteral("CUSTO:")));
    cabecalho->addWidget(lcusto);
    l->addLayout(cabecalho);

    auto* cima = new QHBoxLayout;
    // There is no code column: a product's code is found by using the row number as an index into
    // produtos_. Sorting this grid on its own would make the row point at another product.
    gprodutos = novaGrade({QStringLiteral("DESCRIÇÃO"), QStringLiteral("UN"), QStringLiteral("CUSTO")}, 0);
    gprodutos->setObjectName(QStringLiteral("gprodutos"));
    cima->addWidget(gprodutos, 1);
    auto* navegar = new QVBoxLayout;
    bprimeiro = botao(QString(), "bprimeiro");
    bprimeiro->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
    banterior = botao(QString(), "banterior");
    banterior->setIcon(style()->standardIcon(QStyle::SP_MediaSeekBackward));
    bproximo = botao(QString(), "bproximo");
    bproximo->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    bultimo = botao(QString(), "bultimo");
    bultimo->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
    bnovo_produto = botao(QString(), "bnovo_produto");
    bnovo_produto->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    bnovo_produto->setToolTip(QStringLiteral("Novo Produto Acabado"));
    bexcluir_produto = botao(QString(), "bexcluir_produto");
    bexcluir_produto->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    bexcluir_produto->setToolTip(QStringLiteral("Excluir a Formação do Produto"));
    for (QPushButton* b : {bprimeiro, banterior, bproximo, bultimo, bnovo_produto, bexcluir_produto})
        navegar->addWidget(b);
    navegar->addStretch(1);
    cima->addLayout(navegar);
    l->addLayout(cima, 2);

    auto* gm = new QGroupBox(QStringLiteral("Matéria Prima para Composição do Produto"));
    auto* lm = new QHBoxLayout(gm);
    gmaterias = novaGrade({QStringLiteral("CÓDIGO"), QStringLiteral("MATÉRIA PRIMA"), QStringLiteral("UN"),
                           QStringLiteral("QTDE"), QStringLiteral("CUSTO")},
                          1);
    gmaterias->setObjectName(QStringLiteral("gmaterias"));
    lm->addWidget(gmaterias, 1);
    auto* bm = new QVBoxLayout;
    bincluir = botao(QStringLiteral("Incluir"), "bincluir");
    balterar = botao(QStringLiteral("Alterar"), "balterar");
    bexcluir = botao(QStringLiteral("Excluir"), "bexcluir");
    for (QPushButton* b : {bincluir, balterar, bexcluir})
        bm->addWidget(b);
    bm->addStretch(1);
    bm->addWidget(new QLabel(QStringLiteral("MATÉRIA PRIMA")));
    ltotal_materia = new QLabel;
    ltotal_materia->setObjectName(QStringLiteral("ltotal_materia"));
    bm->addWidget(ltotal_materia);
    lm->addLayout(bm);
    l->addWidget(gm, 2);

    auto* gd = new QGroupBox(QStringLiteral("Despesas para Composição do Produto"));
    auto* ld = new QHBoxLayout(gd);
    gdespesas = novaGrade({QStringLiteral("CÓDIGO"), QStringLiteral("DESPESA"), QStringLiteral("%"),
                           QStringLiteral("VALOR")},
                          1);
    gdespesas->setObjectName(QStringLiteral("gdespesas"));
    gdespesas->setColumnWidth(0, 240);
    ld->addWidget(gdespesas, 1);
    auto* bd = new QVBoxLayout;
    blimpa = botao(QStringLiteral("Limpa"), "blimpa");
    bprocessa = botao(QStringLiteral("Processa"), "bprocessa");
    bexcluir_despesa = botao(QStringLiteral("Excluir"), "bexcluir_despesa");
    for (QPushButton* b : {blimpa, bprocessa, bexcluir_despesa})
        bd->addWidget(b);
    bd->addStretch(1);
    bd->addWidget(new QLabel(QStringLiteral("DESPESAS")));
    ltotal_despesas = new QLabel;
    ltotal_despesas->setObjectName(QStringLiteral("ltotal_despesas"));
    bd->addWidget(ltotal_despesas);
    ld->addLayout(bd);
    l->addWidget(gd, 2);

    pformacao = new QGroupBox(QStringLiteral("Formação de Produtos"));
    pformacao->setObjectName(QStringLiteral("pformacao"));
    auto* g = new QGridLayout(pformacao);
    // These fields serve both a new product and a line of an existing one. What differs is whether
    // ecodigo is enabled: novoProduto enables it, while incluirMateria and alterarMateria lock it.
    ecodigo = campoTela("ecodigo");
    ecodigo->setMaxLength(14);
    eproduto = campoTela("eproduto", true);
    eunidade = campoTela("eunidade", true);
    ecodmateria = campoTela("ecodmateria");
    ecodmateria->setMaxLength(6);
    emateria = campoTela("emateria", true);
    eunidade_materia = campoTela("eunidade_materia", true);
    equantidade = campoTela("equantidade");
    evalor_unitario = campoTela("evalor_unitario");
    evalor_total = campoTela("evalor_total", true);
    for (QLineEdit* e : {ecodigo, ecodmateria, eunidade, eunidade_materia})
        e->setMaximumWidth(120);
    for (QLineEdit* e : {equantidade, evalor_unitario, evalor_total}) {
        e->setMaximumWidth(140);
        core::campoNumerico(e);
    }
    // Enter works as Tab on this screen, so fields that only display a result are taken out of the
    // focus chain; otherwise the user would have to step through them. The search button below is
    // left out for the same reason.
    for (QLineEdit* e : {eproduto, emateria, eunidade, eunidade_materia, evalor_total})
        e->setFocusPolicy(Qt::NoFocus);
    blocalizar_materia = botao(QString(), "blocalizar_materia");
    blocalizar_materia->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    blocalizar_materia->setFocusPolicy(Qt::NoFocus);
    g->addWidget(new QLabel(QStringLiteral("PRODUTO ACABADO")), 0, 0);
    g->addWidget(ecodigo, 0, 1);
    g->addWidget(eproduto, 0, 3);
    g->addWidget(eunidade, 0, 4);
    g->addWidget(new QLabel(QStringLiteral("MATÉRIA PRIMA")), 1, 0);
    g->addWidget(ecodmateria, 1, 1);
    g->addWidget(blocalizar_materia, 1, 2);
    g->addWidget(emateria, 1, 3);
    g->addWidget(eunidade_materia, 1, 4);
    auto* valores = new QHBoxLayout;
    valores->addWidget(new QLabel(QStringLiteral("QUANTIDADE")));
    valores->addWidget(equantidade);
    valores->addWidget(new QLabel(QStringLiteral("VALOR UNITÁRIO")));
    valores->addWidget(evalor_unitario);
    valores->addWidget(new QLabel(QStringLiteral("VALOR TOTAL")));
    valores->addWidget(evalor_total);
    valores->addStretch(1);
    bgravar = botao(QStringLiteral("F2 | Gravar"), "bgravar");
    bcancelar = botao(QStringLiteral("ESC | Cancelar"), "bcancelar");
    valores->addWidget(bgravar);
    valores->addWidget(bcancelar);
    g->addLayout(valores, 2, 0, 1, 5);
    g->setColumnStretch(3, 1);
    // Being visible is also the sign that the panel is in use: gravarLinha and keyPressEvent test
    // it before they act.
    pformacao->hide();
    l->addWidget(pformacao);

    // Of the signal's arguments only the new row is taken. While listarProdutos fills the grid
    // mostrando_ is true, and without that test each refill would query the database for a product
    // in the middle of the loading.
    connect(gprodutos, &QTableWidget::currentCellChanged, this, [this](int linha) {
        if (!mostrando_)
            selecionarProduto(linha);
    });
    // Keeps the target inside the grid. With 5 rows, "next" on row 4 asks for 5 and stays on 4,
    // and "previous" on row 0 asks for -1 and stays on 0. The test for rows comes first because an
    // empty grid would give std::clamp an upper limit of -1, below its lower limit of 0, which is
    // undefined. Setting the current cell is enough to redraw the product, through the connection
    // above.
    const auto mover = [this](int para) {
        if (gprodutos->rowCount() > 0)
            gprodutos->setCurrentCell(std::clamp(para, 0, gprodutos->rowCount() - 1), 0);
    };
    connect(bprimeiro, &QPushButton::clicked, this, [mover] { mover(0); });
    connect(banterior, &QPushButton::clicked, this, [this, mover] { mover(gprodutos->currentRow() - 1); });
    connect(bproximo, &QPushButton::clicked, this, [this, mover] { mover(gprodutos->currentRow() + 1); });
    connect(bultimo, &QPushButton::clicked, this, [this, mover] { mover(gprodutos->rowCount() - 1); });
    connect(bnovo_produto, &QPushButton::clicked, this, &Tfrmindustrializacao::novoProduto);
    connect(bexcluir_produto, &QPushButton::clicked, this, &Tfrmindustrializacao::excluirProdutoAcabado);
    connect(bincluir, &QPushButton::clicked, this, &Tfrmindustrializacao::incluirMateria);
    connect(balterar, &QPushButton::clicked, this, &Tfrmindustrializacao::alterarMateria);
    connect(bexcluir, &QPushButton::clicked, this, &Tfrmindustrializacao::excluirMateria);
    connect(blimpa, &QPushButton::clicked, this, &Tfrmindustrializacao::limparLinhasDespesa);
    connect(bprocessa, &QPushButton::clicked, this, &Tfrmindustrializacao::processar);
    connect(bexcluir_despesa, &QPushButton::clicked, this, &Tfrmindustrializacao::excluirDespesa);
    connect(blocalizar_materia, &QPushButton::clicked, this, &Tfrmindustrializacao::localizarMateria);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmindustrializacao::gravarLinha);
    connect(bcancelar, &QPushButton::clicked, this, &Tfrmindustrializacao::sairPainel);
    return pagina;
}

QWidget* Tfrmindustrializacao::criarPaginaMateriaPrima() {
    auto* pagina = new QWidget;
    auto* l = new QVBoxLayout(pagina);
    gmateriaprima = novaGrade({QStringLiteral("CÓDIGO"), QStringLiteral("DESCRIÇÃO DO PRODUTO"), QStringLiteral("UN"),
                               QStringLiteral("CL.FISCAL"), QStringLiteral("CST"), QStringLiteral("ALQ"),
                               QStringLiteral("IPI"), QStringLiteral("ESTOQUE"), QStringLiteral("CUSTO")},
                              1);
    gmateriaprima->setObjectName(QStringLiteral("gmateriaprima"));
    l->addWidget(gmateriaprima);
    return pagina;
}

QWidget* Tfrmindustrializacao::criarPaginaDespesas() {
    auto* pagina = new QWidget;
    auto* l = new QVBoxLayout(pagina);
    auto* cima = new QHBoxLayout;
    gtipos = novaGrade({QStringLiteral("CÓDIGO"), QStringLiteral("DESPESA"), QStringLiteral("PERCENTUAL %")}, 1);
    gtipos->setObjectName(QStringLiteral("gtipos"));
    cima->addWidget(gtipos, 1);
    auto* b = new QVBoxLayout;
    bincluir_tipo = botao(QStringLiteral("Incluir"), "bincluir_tipo");
    balterar_tipo = botao(QStringLiteral("Alterar"), "balterar_tipo");
    bexcluir_tipo = botao(QStringLiteral("Excluir"), "bexcluir_tipo");
    for (QPushButton* x : {bincluir_tipo, balterar_tipo, bexcluir_tipo})
        b->addWidget(x);
    b->addStretch(1);
    cima->addLayout(b);
    l->addLayout(cima, 1);

    pdespesa = new QGroupBox(QStringLiteral("Despesas"));
    pdespesa->setObjectName(QStringLiteral("pdespesa"));
    auto* g = new QHBoxLayout(pdespesa);
    // The code is shown but not typed: it comes from proximoCodigoDespesa for a new type, or from
    // the selected row for an existing one.
    ecod_despesa = campoTela("ecod_despesa", true);
    ecod_despesa->setFocusPolicy(Qt::NoFocus);
    ecod_despesa->setMaximumWidth(90);
    edespesa = campoTela("edespesa");
    edespesa->setMaxLength(40);
    epercentual = campoTela("epercentual");
    epercentual->setMaximumWidth(100);
    core::campoNumerico(epercentual);
    g->addWidget(new QLabel(QStringLiteral("CÓDIGO")));
    g->addWidget(ecod_despesa);
    g->addWidget(new QLabel(QStringLiteral("DESPESA")));
    g->addWidget(edespesa, 1);
    g->addWidget(new QLabel(QStringLiteral("PERCENTUAL %")));
    g->addWidget(epercentual);
    bgravar_tipo = botao(QStringLiteral("Gravar"), "bgravar_tipo");
    bretorna_tipo = botao(QStringLiteral("Retorna/Cancela"), "bretorna_tipo");
    g->addWidget(bgravar_tipo);
    g->addWidget(bretorna_tipo);
    // As with the formation panel, visibility tells gravarTipo and keyPressEvent that a type is
    // being edited.
    pdespesa->hide();
    l->addWidget(pdespesa);

    connect(bincluir_tipo, &QPushButton::clicked, this, &Tfrmindustrializacao::incluirTipo);
    connect(balterar_tipo, &QPushButton::clicked, this, &Tfrmindustrializacao::alterarTipo);
    // as on page 1, this page's "Excluir" removes the selected product's current expense line
    connect(bexcluir_tipo, &QPushButton::clicked, this, &Tfrmindustrializacao::excluirDespesa);
    connect(bgravar_tipo, &QPushButton::clicked, this, &Tfrmindustrializacao::gravarTipo);
    connect(bretorna_tipo, &QPushButton::clicked, this, &Tfrmindustrializacao::retornarTipo);
    return pagina;
}

// Gives true only when the step ran to its end. The three exception types caught here become a
// message and false; others pass through to the caller. A step that assigns its result to a
// variable leaves that variable untouched when the call throws, so callers that ignore the result
// go on with the value they had before.
bool Tfrmindustrializacao::executar(const std::function<void()>& passo) {
    try {
        passo();
        return true;
    } catch (const RecusaProducao& r) {
        mostrarRecusa(r);
    } catch (const core::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    return false;
}

// Asked before deleting a line, a whole formation or expenses. The text names the operation, and
// both formation deletes share one name, so a permission for one covers the other.
bool Tfrmindustrializacao::autorizar(const QString& operacao) {
    return operacaoLiberada(operacao);
}

// An empty string means that no product is selected, and callers test for that. The upper bound
// covers a grid row with no matching entry in produtos_.
QString Tfrmindustrializacao::codigoAtual() const {
    const int l = gprodutos->currentRow();
    return l >= 0 && l < produtos_.size() ? produtos_.at(l).codigo : QString();
}

void Tfrmindustrializacao::listarProdutos(const QString& codigo) {
    // Mutes the currentCellChanged handler while rows are replaced. The price is that selecting
    // the row below draws nothing, so whoever calls this must call mostrarProduto afterwards, as
    // the methods here do.
    mostrando_ = true;
    // If the query fails, produtos_ keeps its earlier contents and the grid is simply filled with
    // them again.
    executar([&] { produtos_ = produtosAcabados(core::frmmodulo().Conexao); });
    gprodutos->setRowCount(int(produtos_.size()));
    // Row 0 is the fallback when no code is given or the code is no longer in the list; -1 leaves
    // an empty grid without a current row. The test in the loop keeps the first match: with codes
    // A, B, B and B wanted, row 1 is taken and row 2 is passed over, because the chosen row
    // already has that code.
    int atual = produtos_.isEmpty() ? -1 : 0;
    for (int i = 0; i < produtos_.size(); ++i) {
        const ProdutoAcabado& p = produtos_.at(i);
        celula(gprodutos, i, 0, p.produto);
        celula(gprodutos, i, 1, p.unidade);
        celula(gprodutos, i, 2, mostrarCusto(p.precocusto), true);
        if (!codigo.isEmpty() && p.codigo == codigo && (atual < 0 || produtos_.at(atual).codigo != codigo))
            atual = i;
    }
    gprodutos->setCurrentCell(atual, 0);
    mostrando_ = false;
}

// The row argument is not needed, since the grid's current row has already changed when the signal
// arrives. Passing false means that merely browsing the list does not ask for the cost to be
// saved.
void Tfrmindustrializacao::selecionarProduto(int linha) {
    Q_UNUSED(linha);
    mostrarProduto(false);
}

// Redraws the heading, totals, materials and expenses for the current row. The heading's cost
// comes from produtos_, not from the totals worked out below, so a newly saved cost appears there
// only after listarProdutos has run again.
void Tfrmindustrializacao::mostrarProduto(bool gravarCusto) {
    const int l = gprodutos->currentRow();
    const bool tem = l >= 0 && l < produtos_.size();
    lproduto->setText(tem ? produtos_.at(l).produto : QString());
    lunidade->setText(tem ? produtos_.at(l).unidade : QString());
    lcusto->setText(tem ? mostrarCusto(produtos_.at(l).precocusto) : QString());
    const QString codigo = codigoAtual();
    db::Conexao& c = core::frmmodulo().Conexao;
    TotaisProducao t;
    // Emptied before the query so that a failure leaves blank grids and not the lines of the
    // product shown before, which the delete and change buttons would then act on.
    linhas_.clear();
    despesas_.clear();
    if (!codigo.isEmpty())
        executar([&] {
            // The three calls share one executar, so the first failure gives one message and skips
            // the rest. Totalling goes first, so the lines read afterwards reflect whatever it
            // changed in the database.
            t = totalizarCustos(c, codigo, gravarCusto);
            linhas_ = formacaoProduto(c, codigo);
            despesas_ = despesasProduto(c, codigo);
        });
    mostrarTotais(t);

    gmaterias->setRowCount(int(linhas_.size()));
    for (int i = 0; i < linhas_.size(); ++i) {
        const LinhaFormacao& f = linhas_.at(i);
        celula(gmaterias, i, 0, f.codproduto);
        celula(gmaterias, i, 1, f.nomeMateriaPrima);
        celula(gmaterias, i, 2, f.unidadeMateriaPrima);
        celula(gmaterias, i, 3, mostrarQtde(f.quantidade), true);
        celula(gmaterias, i, 4, mostrarValor(f.custo), true);
    }
    if (!linhas_.isEmpty())
        gmaterias->setCurrentCell(0, 0);

    // one drop-down of the expense types per line, and an empty line for a new one
    gdespesas->setRowCount(int(despesas_.size()) + (codigo.isEmpty() ? 0 : 1));
    // The last row has no entry in despesas_. With 2 expenses there are 3 rows, and row 2 gets a
    // default LinhaDespesa and blank percentage and value cells. With no product selected there
    // are no rows at all.
    for (int i = 0; i < gdespesas->rowCount(); ++i) {
        const LinhaDespesa d = i < despesas_.size() ? despesas_.at(i) : LinhaDespesa{};
        auto* tipos = new QComboBox;
        tipos->addItem(QString(), QString());
        for (const TipoDespesa& t : tipos_)
            tipos->addItem(t.codigo + QStringLiteral(" - ") + t.despesa + QStringLiteral(" - ") +
                               platform::formatarMascara(t.percentual, QStringLiteral("##0.00")) + QLatin1Char('%'),
                           t.codigo);
        // findData gives -1 when the line's type is not in tipos_, and the drop-down then falls
        // back to its blank first entry.
        tipos->setCurrentIndex(std::max(0, tipos->findData(d.coddespesa)));
        // `activated` fires only when the user picks an entry, so the setCurrentIndex above saves
        // nothing. The chosen code is read before escolherTipoLinha starts, because that call
        // redraws the grid and replaces this very drop-down.
        connect(tipos, &QComboBox::activated, this, [this, i, tipos](int) {
            escolherTipoLinha(i, tipos->currentData().toString());
        });
        gdespesas->setCellWidget(i, 0, tipos);
        celula(gdespesas, i, 1, d.despesa);
        celula(gdespesas, i, 2, i < despesas_.size() ? platform::formatarMascara(d.percentual, QStringLiteral("##0.00")) : QString(), true);
        celula(gdespesas, i, 3, i < despesas_.size() ? mostrarValor(d.valor) : QString(), true);
    }
    if (!despesas_.isEmpty())
        gdespesas->setCurrentCell(0, 1);
}

void Tfrmindustrializacao::mostrarTotais(const TotaisProducao& t) {
    ltotal_materia->setText(textoTotal(t.materiaPrima));
    ltotal_despesas->setText(textoTotal(t.despesas));
}

void Tfrmindustrializacao::listarMateriasPrimas() {
    QList<MateriaPrima> lista;
    // The list is local and starts empty, so a failed query leaves this grid without rows, unlike
    // the product grid, which keeps its old ones.
    executar([&] { lista = materiasPrimas(core::frmmodulo().Conexao); });
    gmateriaprima->setRowCount(int(lista.size()));
    for (int i = 0; i < lista.size(); ++i) {
        const MateriaPrima& m = lista.at(i);
        celula(gmateriaprima, i, 0, m.codigo);
        celula(gmateriaprima, i, 1, m.produto);
        celula(gmateriaprima, i, 2, m.unidade);
        celula(gmateriaprima, i, 3, m.classificacaoFiscal);
        celula(gmateriaprima, i, 4, m.cst);
        celula(gmateriaprima, i, 5, platform::formatarMascara(m.aliquota, QStringLiteral("##0.00")), true);
        celula(gmateriaprima, i, 6, platform::formatarMascara(m.ipi, QStringLiteral("##0.00")), true);
        celula(gmateriaprima, i, 7, mostrarQtde(m.estoque), true);
        celula(gmateriaprima, i, 8, mostrarCusto(m.precocusto), true);
    }
}

void Tfrmindustrializacao::listarTipos() {
    // tipos_ feeds both this grid and the drop-downs on the formation page. The drop-downs do not
    // follow by themselves: mostrarProduto has to run after this for them to show a change.
    executar([&] { tipos_ = tiposDespesa(core::frmmodulo().Conexao); });
    gtipos->setRowCount(int(tipos_.size()));
    for (int i = 0; i < tipos_.size(); ++i) {
        celula(gtipos, i, 0, tipos_.at(i).codigo);
        celula(gtipos, i, 1, tipos_.at(i).despesa);
        celula(gtipos, i, 2, platform::formatarMascara(tipos_.at(i).percentual, QStringLiteral("##0.00")), true);
    }
    if (!tipos_.isEmpty())
        gtipos->setCurrentCell(0, 0);
}

// The formation panel.

void Tfrmindustrializacao::abrirPainel(bool inclui) {
    // 1 stands for adding a line and 2 for changing one; sairPainel puts it back to 0. It is
    // separate from vopcao, which is 1 only until the first line of a new product is saved.
    vopcao_item = inclui ? 1 : 2;
    pformacao->show();
    // With the lists locked the selected product and line cannot change under the open panel.
    habilitarLista(false);
}

void Tfrmindustrializacao::habilitarLista(bool sim) {
    // The list type is spelled out because grids and buttons are mixed, and the compiler cannot
    // deduce one common pointer type from them.
    for (QWidget* w : std::initializer_list<QWidget*>{gprodutos, gmaterias, gdespesas, bincluir, balterar, bexcluir,
                                                      bnovo_produto, bexcluir_produto, bprimeiro, banterior, bproximo,
                                                      bultimo})
        w->setEnabled(sim);
}

void Tfrmindustrializacao::limparMateria() {
    for (QLineEdit* e : {ecodmateria, emateria, eunidade_materia})
        e->clear();
    // Zeros go through the same mask as real values, so the fields look alike whether they were
    // reset or filled. The product fields are left alone, which lets gravarLinha call this between
    // two materials of one product.
    equantidade->setText(mostrarQtde(0));
    evalor_unitario->setText(mostrarValor({}));
    evalor_total->setText(mostrarValor({}));
}

void Tfrmindustrializacao::novoProduto() {
    // Makes gravarLinha pass the next line as the first one of its product.
    vopcao = 1;
    abrirPainel(true);
    for (QLineEdit* e : {ecodigo, eproduto, eunidade})
        e->clear();
    limparMateria();
    ecodigo->setEnabled(true);
    // The focus is set last, since abrirPainel disables the button just clicked and Qt then moves
    // the focus elsewhere.
    ecodigo->setFocus();
}

// Runs on Enter in ecodigo. An exception keeps the user on the field, a match fills in the
// product, and no match opens the search window. In each successful case the product must still
// pass conferirProdutoNovo before the focus goes on to the material.
void Tfrmindustrializacao::identificarProduto() {
    if (!ecodigo->isEnabled())
        return;
    db::Conexao& c = core::frmmodulo().Conexao;
    std::optional<ProdutoFormacao> p;
    if (!executar([&] { p = identificarProdutoAcabado(c, ecodigo->text()); })) {
        ecodigo->setFocus();
        return;
    }
    if (!p) {
        const std::optional<QString> escolhido =
            codigoDaPesquisa<Tfrmxloc_produto>(this, [](Tfrmxloc_produto& l) { l.permitirEdicao(false); });
        // Closing the search without a choice leaves the fields as they were.
        if (!escolhido)
            return;
        if (!executar([&] { p = produtoAcabadoPorCodigo(c, *escolhido); }) || !p) {
            ecodigo->setFocus();
            return;
        }
    }
    ecodigo->setText(p->codigo);
    eproduto->setText(p->produto);
    eunidade->setText(p->unidade);
    // Checked after the fields are filled, so that the product a refusal is about is on the screen
    // when the message appears.
    if (!executar([&] { conferirProdutoNovo(c, p->codigo); })) {
        ecodigo->setFocus();
        return;
    }
    ecodmateria->setFocus();
}

void Tfrmindustrializacao::incluirMateria() {
    const int l = gprodutos->currentRow();
    if (l < 0 || l >= produtos_.size()) {
        core::dialogos().aviso(QStringLiteral("Despesas!"), QStringLiteral("Não foi Definido o Produto Acabado, Verifique!"));
        bnovo_produto->setFocus();
        return;
    }
    vopcao = 0;
    abrirPainel(true);
    ecodigo->setText(produtos_.at(l).codigo);
    eproduto->setText(produtos_.at(l).produto);
    eunidade->setText(produtos_.at(l).unidade);
    // Locks the product for this line. It also makes identificarProduto return at once and lets
    // gravarLinha take the code as it stands.
    ecodigo->setEnabled(false);
    limparMateria();
    ecodmateria->setFocus();
}

void Tfrmindustrializacao::alterarMateria() {
    const int l = gmaterias->currentRow();
    if (l < 0 || l >= linhas_.size())
        return;
    const LinhaFormacao& f = linhas_.at(l);
    vopcao = 0;
    abrirPainel(false);
    // The material code can be edited in the panel, so the original one is kept to tell the
    // database which line is being changed. For instance, when the user replaces material A with
    // B, A is passed to gravarLinhaFormacao beside the new line holding B.
    codprodutoAlterado_ = f.codproduto;
    ecodigo->setText(f.codigo);
    eproduto->setText(f.produto);
    eunidade->setText(f.unidadeProduto);
    ecodigo->setEnabled(false);
    ecodmateria->setText(f.codproduto);
    emateria->setText(f.nomeMateriaPrima);
    eunidade_materia->setText(f.unidadeMateriaPrima);
    equantidade->setText(mostrarQtde(f.quantidade));
    // The unit value is obtained through unitarioLinha from the stored line, while the total shown
    // is the line's own cost and is not worked out again on opening.
    evalor_unitario->setText(mostrarValor(unitarioLinha(f)));
    evalor_total->setText(mostrarValor(f.custo));
    equantidade->setFocus();
}

void Tfrmindustrializacao::preencherMateria(const MateriaPrima& m) {
    ecodmateria->setText(m.codigo);
    emateria->setText(m.produto);
    eunidade_materia->setText(m.unidade);
    evalor_unitario->setText(mostrarValor(m.precocusto));
    // Called by hand because setting text from code moves no focus, so the handlers that normally
    // refresh the total do not run.
    recalcularLinha();
    equantidade->setFocus();
    // With the quantity selected, the first digit typed replaces the old value.
    equantidade->selectAll();
}

void Tfrmindustrializacao::identificarMateria() {
    // Enter on a blank code just moves on to the quantity and opens no search.
    if (ecodmateria->text().trimmed().isEmpty()) {
        equantidade->setFocus();
        return;
    }
    std::optional<MateriaPrima> m;
    // The result of executar is ignored on purpose of flow: an unknown code and a failed query
    // both leave `m` empty and lead to the search window, the failure after its message.
    executar([&] { m = materiaPrima(core::frmmodulo().Conexao, ecodmateria->text()); });
    if (m)
        preencherMateria(*m);
    else
        localizarMateria();
}

void Tfrmindustrializacao::localizarMateria() {
    Tfrmloc_materiaprima loc(this);
    loc.exec();
    const std::optional<QVariantMap> r = loc.escolhido();
    if (!r)
        return;
    MateriaPrima m;
    m.codigo = r->value(QStringLiteral("CODIGO")).toString();
    m.produto = r->value(QStringLiteral("PRODUTO")).toString();
    m.unidade = r->value(QStringLiteral("UNIDADE")).toString();
    m.precocusto = core::Moeda::deDouble(r->value(QStringLiteral("PRECOCUSTO")).toDouble());
    preencherMateria(m);
}

void Tfrmindustrializacao::recalcularLinha() {
    const double q = core::numeroDigitado(equantidade->text()).value_or(0);
    const core::Moeda u = unitarioDigitado(evalor_unitario->text());
    // Starts at zero and stays there when custoLinha throws, so the field never keeps a total that
    // belongs to earlier factors.
    core::Moeda total;
    try {
        total = custoLinha(q, u);
    } catch (const std::exception&) {
        // a product past what money holds shows no total; saving refuses it
    }
    evalor_total->setText(mostrarValor(total));
}

void Tfrmindustrializacao::gravarLinha() {
    if (!pformacao->isVisible())
        return;
    LinhaFormacao f;
    // A code typed for a new product but not confirmed has no description yet, and is passed on as
    // empty rather than as typed. Typing a code and clicking the save button without Enter
    // therefore sends no product. When ecodigo is locked its text is used as it is.
    f.codigo = ecodigo->isEnabled() && eproduto->text().isEmpty() ? QString() : ecodigo->text();
    f.produto = eproduto->text();
    f.unidadeProduto = eunidade->text();
    f.codproduto = core::zerarcodigo(ecodmateria->text().trimmed(), 6);
    f.unidadeMateriaPrima = eunidade_materia->text();
    f.quantidade = core::numeroDigitado(equantidade->text()).value_or(0);
    const core::Moeda u = unitarioDigitado(evalor_unitario->text());
    const bool primeira = vopcao == 1;
    if (!executar([&] {
            try {
                // The cost is worked out again and not read from evalor_total. F2 saves without
                // the focus leaving the field, so the total on the screen may still belong to the
                // previous quantity. The inner try holds this call alone: its exceptions become a
                // refusal that executar can show, while errors from the saving itself keep their
                // own text.
                f.custo = custoLinha(f.quantidade, u);
            } catch (const std::exception&) {
                throw RecusaProducao(QStringLiteral("Rendimentos!"), QStringLiteral("Quantidade Inválida, Verifique!"));
            }
            gravarLinhaFormacao(core::frmmodulo().Conexao, f, vopcao_item == 2 ? codprodutoAlterado_ : QString(),
                                primeira);
        })) {
        // After a refusal the panel stays open with all that was typed, ready to be corrected.
        equantidade->setFocus();
        return;
    }
    if (vopcao_item == 2) {
        sairPainel();
        return;
    }
    // After an addition the panel stays open for the next material of the same product. The
    // product now has a line, so the next one is no longer the first and the code is locked.
    vopcao = 0;
    ecodigo->setEnabled(false);
    limparMateria();
    // The grid is reloaded on the saved code so that a product formed just now appears and is
    // selected behind the panel.
    listarProdutos(f.codigo);
    mostrarProduto(false);
    ecodmateria->setFocus();
}

void Tfrmindustrializacao::sairPainel() {
    // Both codes are copied first: codprodutoAlterado_ is cleared a few lines below, yet the
    // material is still needed to find its row at the end.
    const QString codigo = ecodigo->text();
    const QString materia = codprodutoAlterado_;
    pformacao->hide();
    vopcao_item = 0;
    vopcao = 0;
    codprodutoAlterado_.clear();
    habilitarLista(true);
    // the product just formed is totalised and shown again
    if (!codigo.isEmpty())
        executar([&] { totalizarCustos(core::frmmodulo().Conexao, codigo); });
    listarProdutos(codigo);
    mostrarProduto(false);
    // Puts the cursor back on the line that was being changed. After an addition `materia` is
    // empty, and after a swap of material the old code is gone from the lines; in both cases the
    // first row set by mostrarProduto stays current.
    for (int i = 0; i < linhas_.size(); ++i)
        if (linhas_.at(i).codproduto == materia)
            gmaterias->setCurrentCell(i, 0);
    // Comes after habilitarLista(true), because a disabled grid cannot take the focus.
    gprodutos->setFocus();
}

void Tfrmindustrializacao::excluirMateria() {
    const int l = gmaterias->currentRow();
    // The row is checked before the permission, so nobody is asked to authorise a delete with
    // nothing selected.
    if (l < 0 || l >= linhas_.size() || !autorizar(QStringLiteral("Excluir Formação")))
        return;
    // Copied before the reload, which refills produtos_. The lists are read again even when the
    // delete fails, so the screen shows what the database holds.
    const QString codigo = codigoAtual();
    executar([&] { excluirLinhaFormacao(core::frmmodulo().Conexao, codigo, linhas_.at(l).codproduto); });
    listarProdutos(codigo);
    mostrarProduto(false);
}

void Tfrmindustrializacao::excluirProdutoAcabado() {
    const QString codigo = codigoAtual();
    if (codigo.isEmpty() || !autorizar(QStringLiteral("Excluir Formação")))
        return;
    executar([&] { excluirFormacao(core::frmmodulo().Conexao, codigo); });
    // No code is passed because the product should be gone from the list; the selection returns to
    // the first row.
    listarProdutos();
    mostrarProduto(false);
}

// Expense lines.

void Tfrmindustrializacao::escolherTipoLinha(int linha, const QString& coddespesa) {
    const QString codigo = codigoAtual();
    if (codigo.isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Despesas!"), QStringLiteral("Não foi Definido o Produto Acabado, Verifique!"));
        bnovo_produto->setFocus();
        return;
    }
    // An empty code tells escolherDespesa that the choice was made on the spare last row;
    // otherwise it is the type that the line had before. With 2 expenses, row 1 gives its own type
    // and row 2 gives an empty one.
    const QString anterior = linha >= 0 && linha < despesas_.size() ? despesas_.at(linha).coddespesa : QString();
    if (!coddespesa.isEmpty())
        executar([&] { escolherDespesa(core::frmmodulo().Conexao, codigo, coddespesa, anterior); });
    // Choosing the blank entry writes nothing, and this redraw then sets the drop-down back to the
    // line's type.
    mostrarProduto(false);
    // The redraw may leave fewer rows than before, hence the test.
    if (linha < gdespesas->rowCount())
        gdespesas->setCurrentCell(linha, 1);
}

void Tfrmindustrializacao::processar() {
    const QString codigo = codigoAtual();
    if (codigo.isEmpty())
        return;
    // The order matters. The first call totals with the flag to save the cost, the reload brings
    // the costs into produtos_, and the last call redraws the heading from them. Drawing only once
    // would leave the earlier cost in the heading.
    mostrarProduto(true);
    listarProdutos(codigo);
    mostrarProduto(false);
}

void Tfrmindustrializacao::excluirDespesa() {
    const QString codigo = codigoAtual();
    const int l = gdespesas->currentRow();
    if (codigo.isEmpty())
        return;
    // The spare blank row is at index despesas_.size(), so the bound keeps it from being deleted.
    // The totals are processed afterwards in either case, even when the permission was refused.
    if (autorizar(QStringLiteral("Excluir Despesas")) && l >= 0 && l < despesas_.size())
        executar([&] { excluirLinhaDespesa(core::frmmodulo().Conexao, codigo, despesas_.at(l).coddespesa); });
    processar();
}

void Tfrmindustrializacao::limparLinhasDespesa() {
    const QString codigo = codigoAtual();
    if (codigo.isEmpty())
        return;
    // Clears the expenses of the selected product only; the types themselves stay. As in
    // excluirDespesa, processing follows whatever the answer was.
    if (autorizar(QStringLiteral("Limpa Despesas")))
        executar([&] { limparDespesas(core::frmmodulo().Conexao, codigo); });
    processar();
}

// Expense types.

void Tfrmindustrializacao::mostrarTipo(const TipoDespesa& t) {
    ecod_despesa->setText(t.codigo);
    edespesa->setText(t.despesa);
    epercentual->setText(platform::formatarMascara(t.percentual, QStringLiteral("##0.00")));
    pdespesa->show();
    // Locks the grid so that the selected type stays the one in the panel until retornarTipo
    // unlocks it.
    gtipos->setEnabled(false);
    edespesa->setFocus();
}

void Tfrmindustrializacao::incluirTipo() {
    tipoNovo_ = true;
    QString codigo;
    // The code is fetched before the panel is filled, so a failure here shows its message and
    // opens no empty panel.
    if (!executar([&] { codigo = proximoCodigoDespesa(core::frmmodulo().Conexao); }))
        return;
    mostrarTipo({codigo, QString(), 0});
}

void Tfrmindustrializacao::alterarTipo() {
    const int l = gtipos->currentRow();
    if (l < 0 || l >= tipos_.size())
        return;
    tipoNovo_ = false;
    mostrarTipo(tipos_.at(l));
}

void Tfrmindustrializacao::gravarTipo() {
    if (!pdespesa->isVisible())
        return;
    // The description is trimmed, and a blank or unreadable percentage counts as 0.
    TipoDespesa t{ecod_despesa->text(), edespesa->text().trimmed(),
                  core::numeroDigitado(epercentual->text()).value_or(0)};
    if (!executar([&] { gravarTipoDespesa(core::frmmodulo().Conexao, t, tipoNovo_); })) {
        epercentual->setFocus();
        return;
    }
    // listarTipos must come first, since mostrarProduto rebuilds the drop-downs from tipos_, and
    // their text carries the name and percentage that may have just changed.
    listarTipos();
    mostrarProduto(false);
    // A new type leads straight to the next one with a new code, so several can be entered in a
    // row until the user returns. A changed type closes the panel.
    if (tipoNovo_)
        incluirTipo();
    else
        retornarTipo();
}

void Tfrmindustrializacao::retornarTipo() {
    pdespesa->hide();
    // Unlocked before setFocus, which has no effect on a disabled grid.
    gtipos->setEnabled(true);
    tipoNovo_ = false;
    gtipos->setFocus();
}

void Tfrmindustrializacao::keyPressEvent(QKeyEvent* e) {
    // while a panel is shown F3 (and F2) saves and Esc returns
    const int k = e->key();
    // isVisible is also false while another tab is in front, so the keys act only on a panel the
    // user can see. Returning without calling the base class keeps Esc from closing the whole
    // dialog.
    if (pformacao->isVisible()) {
        if (k == Qt::Key_F3 || k == Qt::Key_F2) {
            gravarLinha();
            return;
        }
        if (k == Qt::Key_Escape) {
            sairPainel();
            return;
        }
    }
    if (pdespesa->isVisible()) {
        // Only F3 saves here; F2 belongs to the formation panel and goes on to the base class.
        if (k == Qt::Key_F3) {
            gravarTipo();
            return;
        }
        if (k == Qt::Key_Escape) {
            retornarTipo();
            return;
        }
    }
    // With no panel in view Esc arrives here, and QDialog closes the window as a rejection.
    QDialog::keyPressEvent(e);
}

}  // namespace produtos
