/*
 * Runs the simplified product form: search, display, edit and save of c000025 rows. codigos_ holds
 * the codes of the current list and posicao_ the one shown; mover() reads that row into atual_ and
 * lido_, and mostrar() paints the form from atual_. The ao... methods are the steps of an edit:
 * aoIncluir() or aoAlterar() prepares it, lerCampos() turns the fields into a Produto, and
 * aoGravar() or aoCancelar() ends it by reloading through mover(). Extra barcodes wait in extras_
 * for the save, while a photo is written at once. With vproduto_modo at 1 the form serves another
 * screen: it opens one product for editing and closes after the save or cancel.
 */
#include "produtos/ui/produto_ligth.h"

#include "cadastros/ui/cfop.h"
#include "cadastros/ui/grades_fiscais.h"
#include "cadastros/ui/xloc_fiscal.h"
#include "core/ui/teclado.h"

#include "cadastros/ui/loc_fornecedor.h"
#include "core/codigos.h"
#include "core/datas.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/texto.h"
#include "core/ui/campos.h"
#include "core/ui/direitos_controles.h"
#include "db/erro.h"
#include "db/modelo_tabela.h"
#include "platform/mascara.h"
#include "produtos/localizar_produto.h"
#include "produtos/ui/composicao.h"
#include "produtos/ui/cor_tamanho.h"
#include "produtos/ui/fornecedor_codigo.h"
#include "produtos/ui/grupo.h"
#include "produtos/ui/industrializacao.h"
#include "produtos/ui/lista_movimentos.h"
#include "produtos/ui/localizar_produtos.h"
#include "produtos/ui/marca.h"
#include "produtos/ui/produto.h"
#include "produtos/ui/produto_movimentar.h"
#include "produtos/ui/receita.h"
#include "produtos/ui/telas_comuns.h"
#include "produtos/ui/xloc_produto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace produtos {

namespace {

// Fallback quantity mask, with three decimals where the fallback for money has two.
const QString kQtde = QStringLiteral("###,###,##0.000");

// Both a program without the module form and an empty mask setting end in the default, so a price
// has a mask to be formatted with in either case.
QString mascaraValor() {
    const QString m = core::temModulo() ? core::frmmodulo().vmascara_valor : QString();
    return m.isEmpty() ? QStringLiteral("###,###,##0.00") : m;
}

QString mascaraQtde() {
    const QString m = core::temModulo() ? core::frmmodulo().vmascara_qtde : QString();
    return m.isEmpty() ? kQtde : m;
}

// A null price gives an empty text, which keeps "no price" apart from a stored 0.
QString dinheiro(const QVariant& v) {
    return v.isNull() || !v.isValid() ? QString() : platform::formatarMascara(v.toDouble(), mascaraValor());
}

QString dataCampo(const QVariant& v) {
    return v.isNull() || !v.isValid() ? QString() : v.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}

// The statement must take its code as parameter C and return the name in its first column. A blank
// code is answered without a query, and a code with no row gives an empty name.
QString nomeDe(db::Conexao& c, const QString& sql, const QString& codigo) {
    if (codigo.trimmed().isEmpty())
        return {};
    db::Consulta q(c, sql);
    q.param(QStringLiteral("C"), codigo.trimmed());
    return q.proxima() ? q.valor(0).toString() : QString();
}

// Tests for A-Z and a-z; pesquisar() uses it on the first character to choose between the search
// by name and the search by code or barcode.
bool letra(QChar ch) {
    return (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) || (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'));
}

// The rates aoSairCampo() accepts when the user leaves the rate field: 18 stays, while 19 brings
// the warning and is replaced by 0.
const QList<int> kAliquotas{0, 7, 12, 17, 18, 25, 27};

}  // namespace

// Builds the widgets, then the menu and the connections, and loads the first product last, because
// the load ends in mostrar(), which writes to fields, labels and history lists that must exist by
// then.
Tfrmproduto_ligth::Tfrmproduto_ligth(QWidget* pai) : core::TelaCadastro(QString(), pai), c_(conexoesDoPrograma()) {
    setObjectName(QStringLiteral("frmproduto_ligth"));
    setWindowTitle(QStringLiteral("PRODUTO SUPER | Ficha de Cadastro"));
    resize(1000, 640);

    auto* busca = new QHBoxLayout;
    busca->addWidget(new QLabel(QStringLiteral("F10 |  Pesquisar por:")));
    epesquisa = new QLineEdit;
    epesquisa->setObjectName(QStringLiteral("epesquisa"));
    busca->addWidget(epesquisa, 1);
    creferencia = new QComboBox;
    creferencia->setObjectName(QStringLiteral("creferencia"));
    creferencia->addItems({QStringLiteral("INÍCIO"), QStringLiteral("PARTE")});
    busca->addWidget(creferencia);
    corpo->addLayout(busca);

    paginas = new QTabWidget;
    paginas->setObjectName(QStringLiteral("paginas"));
    corpo->addWidget(paginas, 1);

    // "F5 | Cadastro "
    auto* cadastro = new QWidget;
    auto* hc = new QHBoxLayout(cadastro);
    auto* campos = new QWidget;
    campos->setObjectName(QStringLiteral("pcampos"));
    auto* g = new QGridLayout(campos);
    // largura is the longest text accepted, in characters, not a width on screen: 6 for the codes,
    // 120 for the product name.
    const auto edit = [](const char* nome, int largura) {
        auto* e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaxLength(largura);
        return e;
    };
    int linha = 0;
    const auto rotulo = [&g](const QString& t, int l, int c) { g->addWidget(new QLabel(t), l, c); };
    ecodigo = edit("ecodigo", 6);
    ecodigo->setReadOnly(true);
    ecodbarra = new QComboBox;
    ecodbarra->setObjectName(QStringLiteral("ecodbarra"));
    ecodbarra->setEditable(true);
    // VARIOS in place of a barcode means the product's codes are in the extra list. mostrar(),
    // verCodigos() and aoSairCampo() compare with this exact text, so it has to change in all of
    // them together.
    ecodbarra->addItem(QStringLiteral("VARIOS"));
    ecodbarra->setCurrentIndex(-1);
    // The same 13 characters to which pesquisar() cuts the text it compares with CODBARRA.
    ecodbarra->lineEdit()->setMaxLength(13);
    core::campoMaiusculas(ecodbarra->lineEdit());
    bver_codigos = new QPushButton(QStringLiteral("F6 | Ver Códigos"));
    bver_codigos->setObjectName(QStringLiteral("bver_codigos"));
    rotulo(QStringLiteral("Código:"), linha, 0);
    g->addWidget(ecodigo, linha, 1);
    rotulo(QStringLiteral("Cód.Barras:"), linha, 2);
    g->addWidget(ecodbarra, linha, 3);
    g->addWidget(bver_codigos, linha, 4);
    ++linha;
    eproduto = edit("eproduto", 120);
    core::campoMaiusculas(eproduto);
    rotulo(QStringLiteral("Produto:"), linha, 0);
    g->addWidget(eproduto, linha, 1, 1, 4);
    ++linha;
    eunidade = edit("eunidade", 2);
    core::campoMaiusculas(eunidade);
    ecst = edit("ecst", 3);
    lcst = new QLabel;
    rotulo(QStringLiteral("Unidade:"), linha, 0);
    g->addWidget(eunidade, linha, 1);
    rotulo(QStringLiteral("CST:"), linha, 2);
    g->addWidget(ecst, linha, 3);
    g->addWidget(lcst, linha, 4);
    ++linha;
    ealiquota = edit("ealiquota", 3);
    // Limits typing to whole numbers; whether the rate is one of kAliquotas is checked when the
    // field is left.
    ealiquota->setValidator(new QIntValidator(0, 999, ealiquota));
    rotulo(QStringLiteral("Alíquota ICMS:"), linha, 0);
    g->addWidget(ealiquota, linha, 1);
    ++linha;
    esecao = edit("esecao", 6);
    lsecao = new QLabel;
    rotulo(QStringLiteral("Seção:"), linha, 0);
    g->addWidget(esecao, linha, 1);
    g->addWidget(lsecao, linha, 2, 1, 3);
    ++linha;
    efornecedor = edit("efornecedor", 6);
    lfornecedor = new QLabel;
    rotulo(QStringLiteral("Fornecedor:"), linha, 0);
    g->addWidget(efornecedor, linha, 1);
    g->addWidget(lfornecedor, linha, 2, 1, 3);
    ++linha;
    auto* precos = new QGroupBox(QStringLiteral("Preços"));
    auto* gp = new QGridLayout(precos);
    ecusto = edit("ecusto", 20);
    evenda = edit("evenda", 20);
    gp->addWidget(new QLabel(QStringLiteral("Custo:")), 0, 0);
    gp->addWidget(ecusto, 0, 1);
    gp->addWidget(new QLabel(QStringLiteral("Venda:")), 1, 0);
    gp->addWidget(evenda, 1, 1);
    auto* promocao = new QGroupBox(QStringLiteral("Promoção"));
    auto* gr = new QGridLayout(promocao);
    epromocao = edit("epromocao", 20);
    ede = edit("ede", 10);
    eate = edit("eate", 10);
    core::campoData(ede);
    core::campoData(eate);
    gr->addWidget(new QLabel(QStringLiteral("Preço:")), 0, 0);
    gr->addWidget(epromocao, 0, 1);
    gr->addWidget(new QLabel(QStringLiteral("De:")), 1, 0);
    gr->addWidget(ede, 1, 1);
    gr->addWidget(new QLabel(QStringLiteral("Até:")), 2, 0);
    gr->addWidget(eate, 2, 1);
    auto* balanca = new QGroupBox(QStringLiteral("Informações para Balança"));
    auto* gb = new QGridLayout(balanca);
    cexportar = new QCheckBox(QStringLiteral("EXPORTAR"));
    evalidade = edit("evalidade", 6);
    evalidade->setValidator(new QIntValidator(0, 999999, evalidade));
    gb->addWidget(cexportar, 0, 0, 1, 3);
    gb->addWidget(new QLabel(QStringLiteral("Validade:")), 1, 0);
    gb->addWidget(evalidade, 1, 1);
    gb->addWidget(new QLabel(QStringLiteral("Dias")), 1, 2);
    auto* grupos = new QHBoxLayout;
    grupos->addWidget(precos);
    grupos->addWidget(promocao);
    grupos->addWidget(balanca);
    g->addLayout(grupos, linha, 0, 1, 5);
    ++linha;
    ereceita = edit("ereceita", 6);
    edata_cadastro = edit("edata_cadastro", 10);
    core::campoData(edata_cadastro);
    rotulo(QStringLiteral("Código da\nReceita:"), linha, 0);
    g->addWidget(ereceita, linha, 1);
    rotulo(QStringLiteral("Data Cad.:"), linha, 2);
    g->addWidget(edata_cadastro, linha, 3);
    ++linha;
    cclassificacao = new QComboBox;
    cclassificacao->setObjectName(QStringLiteral("cclassificacao"));
    // The position in this list is what gets translated: indiceTipoSimplificado() turns the stored
    // TIPO into an index and tipoGravado() turns the index back, so the three must agree on the
    // order.
    cclassificacao->addItems(tiposSimplificados());
    cpiscofins = new QComboBox;
    cpiscofins->setObjectName(QStringLiteral("cpiscofins"));
    cpiscofins->addItems({QStringLiteral("S"), QStringLiteral("N")});
    // Starts without a choice; mostrar() sets index 0 for "S" and 1 for "N", so the order of the
    // two items matters.
    cpiscofins->setCurrentIndex(-1);
    rotulo(QStringLiteral("Classificação:"), linha, 0);
    g->addWidget(cclassificacao, linha, 1);
    rotulo(QStringLiteral("Pis/Cofins:"), linha, 2);
    g->addWidget(cpiscofins, linha, 3);
    cinativo = new QCheckBox(QStringLiteral("Inativo"));
    g->addWidget(cinativo, linha, 4);
    ++linha;
    // Used for a new product alone: aplicarEstado() hides the field and its label in the other
    // states.
    eestoque_inicial = edit("eestoque_inicial", 20);
    lestoque_inicial_rotulo = new QLabel(QStringLiteral("Estoque Inicial:"));
    g->addWidget(lestoque_inicial_rotulo, linha, 0);
    g->addWidget(eestoque_inicial, linha, 1);
    g->setRowStretch(linha + 1, 1);
    for (QLineEdit* e : {ecusto, evenda, epromocao, eestoque_inicial, ealiquota})
        core::campoNumerico(e);
    hc->addWidget(campos, 3);

    // the button beside each code field opens its lookup
    const auto botao = [this](QLineEdit* e, const char* nome, std::function<void()> abrir) {
        // The icon stays clickable while browsing, so editando() is tested at the click; without
        // it a lookup could change a field outside an edit.
        QAction* a = e->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
        a->setObjectName(QString::fromLatin1(nome));
        connect(a, &QAction::triggered, this, [this, abrir = std::move(abrir)] {
            if (editando())
                abrir();
        });
    };
    botao(ecst, "bcst", [this] {
        // The lookup reports a choice by returning true and leaves the chosen code in the module
        // form's vretorno1, which has to be read before another lookup overwrites it.
        if (fiscal::localizarCst(this))
            ecst->setText(core::frmmodulo().vretorno1);
    });
    botao(ereceita, "breceita", [this] { escolherReceita(); });
    botao(esecao, "bsecao", [this] { escolherSecao(); });
    botao(efornecedor, "bfornecedor", [this] { escolherFornecedor(); });

    auto* lado = new QVBoxLayout;
    auto* estoque = new QGroupBox(QStringLiteral("Estoque"));
    auto* ge = new QGridLayout(estoque);
    // Each call adds one row at the bottom of the grid, so the order of the calls is the order on
    // screen. The label pointer comes by reference because the call creates the label and sets the
    // member.
    const auto info = [ge](const QString& t, QLabel*& l) {
        l = new QLabel;
        l->setAlignment(Qt::AlignRight);
        const int n = ge->rowCount();
        ge->addWidget(new QLabel(t), n, 0);
        ge->addWidget(l, n, 1);
    };
    info(QStringLiteral("Última Compra - Data:"), lultima_compra);
    info(QStringLiteral("Nota Fiscal:"), lnota);
    info(QStringLiteral("Última Venda"), lultima_venda);
    info(QStringLiteral("Estoque Inicial:"), lestoque_inicial);
    info(QStringLiteral("Entradas:"), lentradas);
    info(QStringLiteral("Saídas:"), lsaidas);
    info(QStringLiteral("Estoque Atual:"), lestoque_atual);
    lado->addWidget(estoque);
    auto* foto = new QGroupBox(QStringLiteral("Foto"));
    auto* gf = new QVBoxLayout(foto);
    lfoto = new QLabel(QStringLiteral("Sem Imagem"));
    lfoto->setObjectName(QStringLiteral("lfoto"));
    // The fixed size gives mostrarFoto() a constant 200 x 200 target to scale to, whatever the
    // layout does.
    lfoto->setFixedSize(200, 200);
    lfoto->setAlignment(Qt::AlignCenter);
    lfoto->setFrameShape(QFrame::StyledPanel);
    gf->addWidget(lfoto, 0, Qt::AlignHCenter);
    binserir_foto = new QPushButton(QStringLiteral("Inserir atravé de um arquivo"));
    bexcluir_foto = new QPushButton(QStringLiteral("Excluir"));
    binserir_foto->setObjectName(QStringLiteral("binserir_foto"));
    bexcluir_foto->setObjectName(QStringLiteral("bexcluir_foto"));
    auto* bf = new QHBoxLayout;
    bf->addWidget(binserir_foto);
    bf->addWidget(bexcluir_foto);
    gf->addLayout(bf);
    lado->addWidget(foto);

    pcodigos = new QGroupBox(QStringLiteral("Códigos de Barras"));
    pcodigos->setObjectName(QStringLiteral("pcodigos"));
    auto* gc = new QVBoxLayout(pcodigos);
    gcodigos = new QTableWidget(0, 1);
    gcodigos->setHorizontalHeaderLabels({QStringLiteral("Código de Barras")});
    gcodigos->horizontalHeader()->setStretchLastSection(true);
    gcodigos->verticalHeader()->hide();
    gcodigos->setSelectionBehavior(QAbstractItemView::SelectRows);
    gc->addWidget(gcodigos, 1);
    auto* novo = new QHBoxLayout;
    enovo_codigo = new QLineEdit;
    enovo_codigo->setObjectName(QStringLiteral("enovo_codigo"));
    enovo_codigo->setMaxLength(20);
    bincluir_codigo = new QPushButton(QStringLiteral("Incluir"));
    bexcluir_codigo = new QPushButton(QStringLiteral("F11 | Excluir"));
    // In a QDialog push buttons are auto-default, so Enter in a text field could press one of
    // them. Enter is given its own meaning by the TeclaEnter objects below.
    for (QPushButton* b : {bincluir_codigo, bexcluir_codigo, bver_codigos, binserir_foto, bexcluir_foto})
        b->setAutoDefault(false);
    novo->addWidget(enovo_codigo, 1);
    novo->addWidget(bincluir_codigo);
    gc->addLayout(novo);
    gc->addWidget(bexcluir_codigo);
    // Stays hidden until verCodigos() shows it; excluirCodigoBarras() relies on that state to
    // ignore F11 while the list is closed.
    pcodigos->hide();
    lado->addWidget(pcodigos, 1);
    lado->addStretch();
    hc->addLayout(lado, 2);
    paginas->addTab(cadastro, QStringLiteral("F5 | Cadastro "));

    // "F9 | Histórico/Estoque "
    phistorico = new QTabWidget;
    phistorico->setObjectName(QStringLiteral("phistorico"));
    // The flag selects the direction of the movements: false lists entries, true lists exits.
    lentradas_lista = new ListaMovimentosProduto(c_.Conexao, false);
    lsaidas_lista = new ListaMovimentosProduto(c_.Conexao, true);
    phistorico->addTab(lentradas_lista, QStringLiteral("Entradas"));
    phistorico->addTab(lsaidas_lista, QStringLiteral("Saídas"));
    paginas->addTab(phistorico, QStringLiteral("F9 | Histórico/Estoque "));
    // Changing either tab refreshes the history, since filtrarHistorico() skips the work while the
    // page is out of view.
    connect(paginas, &QTabWidget::currentChanged, this, [this] { filtrarHistorico(); });
    connect(phistorico, &QTabWidget::currentChanged, this, [this] { filtrarHistorico(); });

    bexcluir->setText(QStringLiteral("F4 | Excluir"));
    bfechar->setText(QStringLiteral("ESC | Sair"));
    brelatorios = new QPushButton(QStringLiteral("F7 | Relatórios"));
    bfuncoes = new QPushButton(QStringLiteral("Funções"));
    breferencias = new QPushButton(QStringLiteral("Referência de Fornecedores"));
    brelatorios->setObjectName(QStringLiteral("brelatorios"));
    bfuncoes->setObjectName(QStringLiteral("bfuncoes"));
    breferencias->setObjectName(QStringLiteral("breferencias"));
    for (QPushButton* b : {brelatorios, bfuncoes, breferencias}) {
        b->setAutoDefault(false);
        // Counting back from the end puts each button before the bar's last two items and keeps
        // the loop's order: with 6 items the first goes in at 4, the next, with 7, at 5.
        barraBotoes->insertWidget(barraBotoes->count() - 2, b);
    }
    connect(brelatorios, &QPushButton::clicked, this, [] { abrirTela(QStringLiteral("Tfrmlista_produto2")); });
    connect(breferencias, &QPushButton::clicked, this, [this] {
        if (codigoAtual().isEmpty())
            return;
        Tfrmfornecedor_codigo t(this);
        // The title text is the code and name joined by a dash, taken from the row read and not
        // from the fields.
        t.lproduto->setText(codigoAtual() + QLatin1Char('-') + atual_.value(QStringLiteral("PRODUTO")).toString());
        t.exec();
    });
    montarMenu();
    connect(bfuncoes, &QPushButton::clicked, this,
            [this] { menuFuncoes->exec(bfuncoes->mapToGlobal(QPoint(0, bfuncoes->height()))); });
    connect(bver_codigos, &QPushButton::clicked, this, &Tfrmproduto_ligth::verCodigos);
    connect(bincluir_codigo, &QPushButton::clicked, this, [this] {
        if (incluirCodigoBarras(enovo_codigo->text()))
            enovo_codigo->clear();
    });
    connect(bexcluir_codigo, &QPushButton::clicked, this, &Tfrmproduto_ligth::excluirCodigoBarras);
    // Handles a barcode retyped in the grid. Row i of gcodigos is element i of extras_, a pairing
    // that each insertion and removal keeps. The new text goes into extras_ alone and reaches the
    // database with the product's save.
    connect(gcodigos, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!extras_ || item->row() >= extras_->size())
            return;
        CodigoBarrasExtra& e = (*extras_)[item->row()];
        const QString novo = item->text().trimmed();
        if (novo == e.codbarra)
            return;
        // Two checks are needed: the query sees the stored codes, the loop sees those typed in
        // this edit and not stored yet. The entry's own codigo is left out of the loop, so it does
        // not count as its own duplicate.
        bool repetido = codigoBarrasExtraExiste(c_.Conexao, novo, e.codigo);
        for (const CodigoBarrasExtra& outro : std::as_const(*extras_))
            repetido = repetido || (outro.codigo != e.codigo && outro.codbarra == novo);
        // An empty text is undone silently, a repeated one with a warning; in both cases the cell
        // gets back the code held in extras_.
        if (novo.isEmpty() || repetido) {
            if (repetido)
                core::dialogos().aviso(QStringLiteral("Atenção"),
                                       QStringLiteral("Existe um produto cadastrado com este Código"));
            // Putting the old text back emits itemChanged too; the blocker keeps this handler from
            // running again inside itself.
            const QSignalBlocker b(gcodigos);
            item->setText(e.codbarra);
            return;
        }
        e.codbarra = novo;
    });
    connect(binserir_foto, &QPushButton::clicked, this, [this] {
        if (const auto f = core::dialogos().escolherArquivo(QStringLiteral("Foto do Produto"),
                                                            QStringLiteral("Imagens (*.png *.jpg *.jpeg *.bmp *.gif)"),
                                                            false, core::frmmodulo().config.vpasta_img_produto))
            inserirFoto(*f);
    });
    connect(bexcluir_foto, &QPushButton::clicked, this, &Tfrmproduto_ligth::excluirFoto);

    definirExclusao(QStringLiteral("Excluir PRODUTO"), 4);
    prepararCampos(this);
    new TeclaEnter(epesquisa, [this] { pesquisar(); });
    new TeclaEnter(enovo_codigo, [this] {
        if (incluirCodigoBarras(enovo_codigo->text()))
            enovo_codigo->clear();
    });
    // Enter follows the visible fields: the initial stock comes next while including, and in other
    // states, where that field is hidden, the focus goes to the save button.
    new TeclaEnter(ereceita, [this] {
        if (estado() == core::EstadoCadastro::Incluindo)
            eestoque_inicial->setFocus();
        else
            bgravar->setFocus();
    });
    new TeclaEnter(eestoque_inicial, [this] { bgravar->setFocus(); });

    core::Tfrmmodulo& m = core::frmmodulo();
    // Mode 1 is a request from another screen, with the wanted code in vproduto_codigo. The list
    // then holds that single product instead of the whole table.
    if (m.vproduto_modo == 1)
        carregarLista({m.vproduto_codigo});
    else
        listarTodos();
    aplicarEstado(core::EstadoCadastro::Navegando);
    core::aplicarDireitosControles(this, QStringLiteral("Form.Produto"));
    // Needs the list loaded above, because aoAlterar() refuses to start an edit without a current
    // code.
    if (m.vproduto_modo == 1)
        alterar();
    else
        epesquisa->setFocus();
}

// Fills the "Funções" menu. Some entries open a screen by its class name through abrirTela(), the
// others construct the dialog here and run it modally with this form as parent.
void Tfrmproduto_ligth::montarMenu() {
    menuFuncoes = new QMenu(this);
    const auto entrada = [this](const QString& texto, std::function<void()> f) {
        connect(menuFuncoes->addAction(texto), &QAction::triggered, this, std::move(f));
    };
    // the registrations give the focus back to the search field
    const auto registro = [this](std::function<void()> abrir) {
        return [this, abrir = std::move(abrir)] {
            abrir();
            epesquisa->setFocus();
        };
    };
    entrada(QStringLiteral("Atualizar Check-Out (PDV)"), [] { abrirTela(QStringLiteral("Tfrmproduto_pdv")); });
    entrada(QStringLiteral("Industrialização"), [this] { Tfrmindustrializacao(this).exec(); });
    entrada(QStringLiteral("Movimentar Estoque"), [this] {
        // The order of the tests matters: the supervisor's release is requested only when there is
        // a product and no edit is open.
        if (codigoAtual().isEmpty() || editando() || !liberarSupervisor(QStringLiteral("Movimentar Estoque"), 4))
            return;
        Tfrmproduto_movimentar t(c_.Conexao, c_.econexao2, this);
        // The balance is parsed back from the formatted label, so it is the figure the user sees;
        // text that does not parse counts as 0.
        const std::optional<double> estoque = core::numeroDigitado(lestoque_atual->text());
        t.preencher(codigoAtual(), atual_.value(QStringLiteral("PRODUTO")).toString(),
                    atual_.value(QStringLiteral("UNIDADE")).toString(), estoque.value_or(0),
                    core::Moeda::deDouble(atual_.value(QStringLiteral("PRECOVENDA")).toDouble()));
        t.exec();
        // Reads the product again, so the row and the balances shown include what the movement
        // changed.
        mover(posicao_);
    });
    entrada(QStringLiteral("Inventário"), [] { abrirTela(QStringLiteral("TfrmInventario")); });
    entrada(QStringLiteral("Exportar Para Arquivo"), [] { abrirTela(QStringLiteral("Tfrmproduto_exportar")); });
    entrada(QStringLiteral("Importar de Arquivo"), [this] {
        if (editando() || !liberarSupervisor(QStringLiteral("Atualizar Produtos"), 4))
            return;
        abrirTela(QStringLiteral("Tfrmproduto_importar"));
        // The import may have changed the product on screen; this reads it again.
        mover(posicao_);
    });
    entrada(QStringLiteral("Grupo / Subgrupo"), registro([this] { Tfrmgrupo(this).exec(); }));
    entrada(QStringLiteral("Fornecedor"), registro([] { abrirTela(QStringLiteral("Tfrmfornecedor")); }));
    entrada(QStringLiteral("Marca / Fabricante / Laboratório"), registro([this] { Tfrmmarca(this).exec(); }));
    entrada(QStringLiteral("Alíquotas"), registro([this] { fiscal::TfrmAliquota(this).exec(); }));
    entrada(QStringLiteral("Receitas"), registro([this] { Tfrmreceita(this).exec(); }));
    entrada(QStringLiteral("Natureza de Operação - CFOP"), registro([this] { fiscal::Tfrmcfop(this).exec(); }));
}

// QList::value() returns an empty string for an index outside the list, so posicao_ at -1 gives an
// empty code. The other methods use that as the test for "no product".
QString Tfrmproduto_ligth::codigoAtual() const { return codigos_.value(posicao_); }

// Loads the codes alone; the full row is read by mover() for the one product shown.
void Tfrmproduto_ligth::listarTodos() {
    QStringList codigos;
    db::Consulta q(c_.Conexao, QStringLiteral("select CODIGO from c000025 order by CODIGO"));
    while (q.proxima())
        codigos << q.texto(QStringLiteral("CODIGO"));
    carregarLista(codigos);
}

// Replaces the whole list the form moves through and shows the product at the given position.
void Tfrmproduto_ligth::carregarLista(const QStringList& codigos, int posicao) {
    codigos_ = codigos;
    mover(posicao);
}

// Makes a product current and reads it from the database. The position is clamped to the list:
// with 3 codes, 7 becomes 2 and -4 becomes 0, while an empty list gives -1 and a blank form.
// Callers use this to pass an index that may have just disappeared, and to reload by passing
// posicao_ itself.
void Tfrmproduto_ligth::mover(int posicao) {
    posicao_ = codigos_.isEmpty() ? -1 : std::clamp(posicao, 0, static_cast<int>(codigos_.size()) - 1);
    // Cleared before the query, so a code whose row is gone shows a blank form and not the
    // previous product's data.
    atual_.clear();
    if (posicao_ >= 0) {
        db::Consulta q(c_.Conexao, QStringLiteral("select * from c000025 where CODIGO = :C"));
        q.param(QStringLiteral("C"), codigos_.at(posicao_));
        if (q.proxima())
            for (int i = 0; i < q.colunas(); ++i)
                atual_.insert(q.nomeColuna(i).trimmed().toUpper(), q.valor(i));
    }
    // Keeps the row as it was read; aoGravar() hands this copy to the save next to the values
    // typed.
    lido_ = atual_;
    mostrar();
}

// Paints the form from atual_ and reads stock and names from their own tables. With atual_ empty
// it blanks the fields, which aoIncluir() uses to start a new product.
void Tfrmproduto_ligth::mostrar() {
    const Produto& p = atual_;
    const auto texto = [&p](const char* c) { return p.value(QString::fromLatin1(c)).toString(); };
    ecodigo->setText(texto("CODIGO"));
    ecodbarra->setEditText(texto("CODBARRA"));
    bver_codigos->setVisible(texto("CODBARRA") == QLatin1String("VARIOS"));
    eproduto->setText(texto("PRODUTO"));
    eunidade->setText(texto("UNIDADE"));
    ecst->setText(texto("CST"));
    const QVariant aliquota = p.value(QStringLiteral("ALIQUOTA"));
    // A null rate stays blank instead of turning into 0, which is a valid rate here.
    ealiquota->setText(aliquota.isNull() || !aliquota.isValid() ? QString() : QString::number(aliquota.toInt()));
    esecao->setText(texto("CODSUBGRUPO"));
    efornecedor->setText(texto("CODFORNECEDOR"));
    ecusto->setText(dinheiro(p.value(QStringLiteral("PRECOCUSTO"))));
    evenda->setText(dinheiro(p.value(QStringLiteral("PRECOVENDA"))));
    epromocao->setText(dinheiro(p.value(QStringLiteral("PRECO_PROMOCAO"))));
    ede->setText(dataCampo(p.value(QStringLiteral("DATA_PROMOCAO"))));
    eate->setText(dataCampo(p.value(QStringLiteral("FIM_PROMOCAO"))));
    cexportar->setChecked(p.value(QStringLiteral("USA_BALANCA")).toInt() == 1);
    evalidade->setText(texto("VALIDADE"));
    ereceita->setText(texto("CODRECEITA"));
    edata_cadastro->setText(dataCampo(p.value(QStringLiteral("DATA_CADASTRO"))));
    cclassificacao->setCurrentIndex(indiceTipoSimplificado(texto("TIPO")));
    // With no product loaded the choice is left as it is; for a loaded one, a value other than
    // "S", null included, shows as "N".
    if (!p.isEmpty())
        cpiscofins->setCurrentIndex(texto("PISCOFINS") == QLatin1String("S") ? 0 : 1);
    cinativo->setChecked(p.value(QStringLiteral("SITUACAO")).toInt() == 1);
    eestoque_inicial->clear();
    // The three names are only labels beside the codes. A database error here ends these lookups,
    // and the form still goes on to stock, photo and history.
    try {
        lsecao->setText(nomeDe(c_.Conexao, QStringLiteral("select SUBGRUPO from c000018 where CODIGO = :C"), esecao->text()));
        lfornecedor->setText(nomeDe(c_.Conexao, QStringLiteral("select NOME from c000009 where CODIGO = :C"), efornecedor->text()));
        lcst->setText(nomeDe(c_.Conexao, QStringLiteral("select SITUACAO from c000083 where CODIGO = :C"), ecst->text()));
    } catch (const db::Erro&) {
    }
    mostrarEstoque();
    mostrarFoto();
    filtrarHistorico();
}

// Shows the balance row of c000100 for the product in atual_. Without a row, as for a product
// being included, quantities appear as zero in the quantity mask and the dates and invoice stay
// blank.
void Tfrmproduto_ligth::mostrarEstoque() {
    db::Consulta q(c_.Conexao, QStringLiteral("select ESTOQUE_INICIAL, ENTRADAS, SAIDAS, ESTOQUE_ATUAL, ULTIMA_ENTRADA, "
                                              "ULTIMA_SAIDA, NOTA_FISCAL from c000100 where CODPRODUTO = :C"));
    // the product shown: a new one has no balance yet
    const QString codigo = atual_.value(QStringLiteral("CODIGO")).toString();
    q.param(QStringLiteral("C"), codigo);
    // The empty code is tested first, so no query runs for a new product; the lambdas below read
    // columns only when a row was found.
    const bool achou = !codigo.isEmpty() && q.proxima();
    const auto qtde = [&](const char* c) {
        return platform::formatarMascara(achou ? q.real(QString::fromLatin1(c)) : 0.0, mascaraQtde());
    };
    const auto data = [&](const char* c) { return achou ? dataCampo(q.dataHora(QString::fromLatin1(c))) : QString(); };
    lestoque_inicial->setText(qtde("ESTOQUE_INICIAL"));
    lentradas->setText(qtde("ENTRADAS"));
    lsaidas->setText(qtde("SAIDAS"));
    lestoque_atual->setText(qtde("ESTOQUE_ATUAL"));
    lultima_compra->setText(data("ULTIMA_ENTRADA"));
    lultima_venda->setText(data("ULTIMA_SAIDA"));
    lnota->setText(achou ? q.texto(QStringLiteral("NOTA_FISCAL")) : QString());
}

// Empty or undecodable data leaves the pixmap null, and the label then shows its text instead of a
// picture.
void Tfrmproduto_ligth::mostrarFoto() {
    QPixmap foto;
    foto.loadFromData(imagemDaFoto(atual_.value(QStringLiteral("FOTO"))));
    if (foto.isNull()) {
        lfoto->setPixmap(QPixmap());
        lfoto->setText(QStringLiteral("Sem Imagem"));
    } else {
        // Fits the picture inside the label without distortion: 400 x 300 becomes 200 x 150.
        lfoto->setPixmap(foto.scaled(lfoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

// Queries the history only while its page is in view, so moving between products on the first page
// costs nothing here. Opening the page triggers the call that was skipped.
void Tfrmproduto_ligth::filtrarHistorico() {
    if (paginas->currentIndex() != 1)
        return;
    // Index 1 is the exits list because it was the second tab added.
    ListaMovimentosProduto* l = phistorico->currentIndex() == 1 ? lsaidas_lista : lentradas_lista;
    l->definirProduto(codigoAtual());
    l->filtrar();
}

// Stores a picture for the current product right away, outside the edit's save; cancelling the
// edit does not undo it.
void Tfrmproduto_ligth::inserirFoto(const QString& arquivo) {
    // Refused during an inclusion: posicao_ does not move then, so codigoAtual() still names the
    // product shown before and the photo would go to that one.
    if (codigoAtual().isEmpty() || estado() == core::EstadoCadastro::Incluindo)
        return;
    const QByteArray png = fotoDeArquivo(arquivo);
    if (png.isEmpty()) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("O arquivo escolhido não é uma imagem."));
        return;
    }
    // The copies in memory change after the write succeeded; on either error the method leaves
    // with the old photo still shown.
    try {
        gravarFotoProduto(c_.Conexao, codigoAtual(), png);
    } catch (const core::Erro& e) {
        core::dialogos().erro(QStringLiteral("Atenção"), e.texto());
        return;
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    atual_.insert(QStringLiteral("FOTO"), png);
    lido_.insert(QStringLiteral("FOTO"), png);  // stored at once, by this screen
    mostrarFoto();
}

// Removes the photo by storing an empty image, at once as in inserirFoto(), and refuses during an
// inclusion for the same reason.
void Tfrmproduto_ligth::excluirFoto() {
    if (codigoAtual().isEmpty() || estado() == core::EstadoCadastro::Incluindo)
        return;
    try {
        gravarFotoProduto(c_.Conexao, codigoAtual(), {});
    } catch (const core::Erro& e) {
        core::dialogos().erro(QStringLiteral("Atenção"), e.texto());
        return;
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    // Both copies get a null, so the row held in memory matches what was just stored.
    atual_.insert(QStringLiteral("FOTO"), QVariant());
    lido_.insert(QStringLiteral("FOTO"), QVariant());
    mostrarFoto();
}

// The list shrinks to this one product. It must be loaded before alterar(), which edits whatever
// product is current.
void Tfrmproduto_ligth::abrirEAlterar(const QString& codigo) {
    carregarLista({codigo});
    alterar();
    paginas->setCurrentIndex(0);
    eproduto->setFocus();
}

// Turns the search text into an edit. Blank text edits the product already shown, text starting
// with a letter searches by name, and the rest is looked up as a code or barcode.
void Tfrmproduto_ligth::pesquisar() {
    const QString texto = epesquisa->text().trimmed();
    if (texto.isEmpty()) {
        alterar();
        return;
    }
    const core::Referencia ref = creferencia->currentIndex() == 1 ? core::Referencia::Parte : core::Referencia::Inicio;
    if (letra(texto.at(0))) {
        db::ModeloTabela achados;
        pesquisarProdutosPorNome(c_.Conexao, ref, texto, achados);
        // The number of matches decides: none warns, exactly one goes straight to the edit, and
        // more open a list that repeats the search so the user can pick.
        if (achados.rowCount() == 0) {
            core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Produto não encontrado!"));
            epesquisa->setFocus();
            return;
        }
        if (achados.rowCount() == 1) {
            abrirEAlterar(achados.valor(0, QStringLiteral("CODIGO")).toString());
            return;
        }
        core::Tfrmmodulo& m = core::frmmodulo();
        Tfrmloc_produto_ligth lista(this);
        lista.pesquisar(ref, texto);
        lista.exec();
        // The list returns its pick through the module form; an empty value after exec() means
        // nothing was chosen.
        if (m.vproduto_escolhido.isEmpty()) {
            epesquisa->setFocus();
            return;
        }
        abrirEAlterar(m.vproduto_escolhido);
        return;
    }
    // a code or a barcode: the product's own, or one of its extra barcodes
    QStringList achados;
    {
        db::Consulta q(c_.Conexao, QStringLiteral("select CODIGO from c000025 where CODIGO = :T or CODBARRA = :B "
                                                  "order by CODIGO"));
        // CODBARRA holds at most 13 characters from this form, so a longer text is cut for that
        // comparison. The code is compared with the whole text, as are the extra barcodes further
        // down.
        q.param(QStringLiteral("T"), texto).param(QStringLiteral("B"), texto.left(13));
        while (q.proxima())
            achados << q.texto(QStringLiteral("CODIGO"));
    }
    // The extra barcodes are consulted when neither the code nor the main barcode matched.
    if (achados.isEmpty()) {
        // The left join separates two cases: no row means the barcode is unknown, while a row with
        // a null CODIGO means the barcode exists but its product is gone from c000025.
        db::Consulta e(c_.Conexao, QStringLiteral("select first 1 x.CODPRODUTO, p.CODIGO from c000055 x left join "
                                                  "c000025 p on p.CODIGO = x.CODPRODUTO where x.CODBARRA = :T"));
        e.param(QStringLiteral("T"), texto);
        if (!e.proxima()) {
            core::dialogos().aviso(QStringLiteral("AViso"), QStringLiteral("Produto não encontrado!!!"));
            epesquisa->setFocus();
            return;
        }
        if (e.ehNulo(QStringLiteral("CODIGO"))) {
            core::dialogos().aviso(QStringLiteral("AViso"), QStringLiteral("Produto não encontrado!!"));
            epesquisa->setFocus();
            return;
        }
        achados << e.texto(QStringLiteral("CODIGO"));
    }
    // Several products can match, one by code and another by barcode for instance; all of them
    // become the list.
    carregarLista(achados);
    alterar();
    paginas->setCurrentIndex(0);
    eproduto->setFocus();
}

// Prepares a new product: remembers the position for a cancel, blanks the form through an empty
// atual_, draws a code and fills the defaults. The defaults must follow mostrar(), which would
// wipe them.
bool Tfrmproduto_ligth::aoIncluir() {
    posicaoAntes_ = posicao_;
    // The Pis/Cofins choice on screen is carried over to the new product; it is read here and
    // selected again by its text below.
    const QString pis = cpiscofins->currentText();
    atual_.clear();
    mostrar();
    // the code is spent once drawn, even when the inclusion is cancelled
    const QString codigo = core::codifica(c_.econexao2, QStringLiteral("000025"));
    ecodigo->setText(codigo);
    cclassificacao->setCurrentIndex(0);
    eunidade->setText(QStringLiteral("UN"));
    ealiquota->setText(QStringLiteral("17"));
    ecst->setText(QStringLiteral("000"));
    ecusto->setText(dinheiro(0.0));
    evenda->setText(dinheiro(0.0));
    epromocao->setText(dinheiro(0.0));
    eestoque_inicial->setText(platform::formatarMascara(0.0, mascaraQtde()));
    edata_cadastro->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    cpiscofins->setCurrentIndex(cpiscofins->findText(pis));
    // Drops a barcode list left by an earlier edit, so it cannot be saved under the new code.
    extras_.reset();
    barraOriginal_.clear();
    paginas->setCurrentIndex(0);
    return true;
}

// Returning false refuses the edit. Otherwise it records what the later steps compare with: the
// position for a cancel and the barcode for the duplicate check in aoSairCampo().
bool Tfrmproduto_ligth::aoAlterar() {
    if (codigoAtual().isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Nenhum registro foi selecionado!"));
        return false;
    }
    posicaoAntes_ = posicao_;
    barraOriginal_ = ecodbarra->currentText().trimmed();
    // No value means "not loaded in this edit", which makes verCodigos() read the stored list when
    // first opened.
    extras_.reset();
    return true;
}

// Collects the fields under their column names. A number or date that cannot be read gets the
// focus and throws core::Erro, so a caller receives either a complete Produto or none.
Produto Tfrmproduto_ligth::lerCampos() const {
    const auto numero = [](QLineEdit* e, const QString& rotulo) -> QVariant {
        const QString t = e->text().trimmed();
        // Blank counts as 0, so numeric columns leave here with a number and not with a null.
        if (t.isEmpty())
            return 0.0;
        const std::optional<double> n = core::numeroDigitado(t);
        if (!n) {
            e->setFocus();
            throw core::Erro(QStringLiteral("Valor inválido em \"%1\"").arg(rotulo));
        }
        return *n;
    };
    const auto data = [](QLineEdit* e) -> QVariant {
        const core::DataDigitada d = core::lerDataDigitada(e->text());
        if (d.estado == core::DataDigitada::Invalida) {
            e->setFocus();
            throw core::Erro(QStringLiteral("Data Inválida"));
        }
        // A valid date is taken at midnight, and an empty one becomes a null value.
        return d.estado == core::DataDigitada::Valida ? QVariant(QDateTime(d.data, QTime(0, 0))) : QVariant();
    };
    Produto p;
    p.insert(QStringLiteral("CODIGO"), ecodigo->text().trimmed());
    p.insert(QStringLiteral("CODBARRA"), core::maiusculas(ecodbarra->currentText().trimmed()));
    p.insert(QStringLiteral("PRODUTO"), core::maiusculas(eproduto->text().trimmed()));
    p.insert(QStringLiteral("UNIDADE"), core::maiusculas(eunidade->text().trimmed()));
    p.insert(QStringLiteral("CST"), ecst->text().trimmed());
    p.insert(QStringLiteral("ALIQUOTA"), numero(ealiquota, QStringLiteral("Alíquota ICMS:")));
    p.insert(QStringLiteral("CODSUBGRUPO"), esecao->text().trimmed());
    p.insert(QStringLiteral("CODFORNECEDOR"), efornecedor->text().trimmed());
    p.insert(QStringLiteral("PRECOCUSTO"), numero(ecusto, QStringLiteral("Custo:")));
    p.insert(QStringLiteral("PRECOVENDA"), numero(evenda, QStringLiteral("Venda:")));
    p.insert(QStringLiteral("PRECO_PROMOCAO"), numero(epromocao, QStringLiteral("Preço:")));
    p.insert(QStringLiteral("DATA_PROMOCAO"), data(ede));
    p.insert(QStringLiteral("FIM_PROMOCAO"), data(eate));
    // The unchecked box is stored as 2, while the inactive flag below uses 0; mostrar() tests both
    // columns for 1.
    p.insert(QStringLiteral("USA_BALANCA"), cexportar->isChecked() ? 1 : 2);
    p.insert(QStringLiteral("VALIDADE"), evalidade->text().trimmed());
    p.insert(QStringLiteral("CODRECEITA"), ereceita->text().trimmed());
    p.insert(QStringLiteral("DATA_CADASTRO"), data(edata_cadastro));
    p.insert(QStringLiteral("TIPO"), tipoGravado(cclassificacao->currentIndex()));
    p.insert(QStringLiteral("PISCOFINS"), cpiscofins->currentText());
    p.insert(QStringLiteral("SITUACAO"), cinativo->isChecked() ? 1 : 0);
    // This is the opening stock of a new product. In an edit the field is hidden and mostrar() has
    // cleared it, so the value read is 0.
    p.insert(QStringLiteral("ESTOQUE"), numero(eestoque_inicial, QStringLiteral("Estoque Inicial:")));
    return p;
}

// Validates, stores and reloads. Returning false keeps the edit open with the focus on the field
// to correct; true is returned after the list and the form show the stored product.
bool Tfrmproduto_ligth::aoGravar() {
    const bool novo = estado() == core::EstadoCadastro::Incluindo;
    Produto p = lerCampos();
    // The period is checked again here because aoSairCampo() compares the dates only on leaving
    // the end date, and the start may be changed later. Equal dates pass as a one-day promotion,
    // and a missing date skips the check.
    if (const QDateTime de = p.value(QStringLiteral("DATA_PROMOCAO")).toDateTime(),
        ate = p.value(QStringLiteral("FIM_PROMOCAO")).toDateTime();
        de.isValid() && ate.isValid() && ate < de) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Data final não pode ser menor que a data inicial!"));
        eate->setFocus();
        return false;
    }
    GravacaoSimplificada o;
    o.novo = novo;
    // Has no value when the barcode list was not opened in this edit, which differs from a list
    // the user emptied.
    o.extras = extras_;
    // Passed as a pointer, so lido_ must keep the row as read until the call returns; mover()
    // replaces it afterwards.
    o.lido = &lido_;
    try {
        gravarProdutoSimplificado(c_, p, o);
    } catch (const ErroProduto& e) {
        // The error names the column at fault, which picks the field to focus: the sale price, the
        // product name, or Pis/Cofins for the remaining columns.
        const QString coluna = e.coluna;
        if (coluna == QLatin1String("PRECOVENDA")) {
            core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
            evenda->setFocus();
        } else {
            core::dialogos().erro(QStringLiteral("Atenção"), e.texto());
            (coluna == QLatin1String("PRODUTO") ? static_cast<QWidget*>(eproduto) : cpiscofins)->setFocus();
        }
        return false;
    }
    // anything else that failed reached the base, which shows it and keeps the edit
    fecharCodigos();
    const QString codigo = p.value(QStringLiteral("CODIGO")).toString();
    // A new code is not in codigos_ yet, and after a search the list may be partial, so the full
    // list is read and the product found in it by its code.
    if (novo || !codigos_.contains(codigo)) {
        listarTodos();
        mover(static_cast<int>(codigos_.indexOf(codigo)));
    } else {
        // Reading the row again replaces atual_ and lido_ with what was really stored.
        mover(posicao_);
    }
    terminarPedido(true);
    return true;
}

// Ends a request from another screen with accept or reject as the answer. In normal use, with the
// mode other than 1, it does nothing and the form stays open.
void Tfrmproduto_ligth::terminarPedido(bool aceito) {
    core::Tfrmmodulo& m = core::frmmodulo();
    if (m.vproduto_modo != 1)
        return;
    // Spends the request, so a form opened later does not take it for its own.
    m.vproduto_modo = 0;
    if (aceito)
        QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

// Throws away the typed values by reading the product again; after an inclusion this goes back to
// the one shown before it. The barcode list held in extras_ goes too.
void Tfrmproduto_ligth::aoCancelar() {
    fecharCodigos();
    extras_.reset();
    mover(posicaoAntes_ >= 0 ? posicaoAntes_ : posicao_);
    terminarPedido(false);
}

// Deletes the current product; when the deletion is refused with core::Erro the message is shown
// and the list stays as it was.
void Tfrmproduto_ligth::aoExcluir() {
    if (codigoAtual().isEmpty())
        return;
    try {
        excluirProduto(c_, codigoAtual());
    } catch (const core::Erro& e) {
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        return;
    }
    // After the removal the same index is the next product. Deleting the last of 3 passes 2, which
    // mover() clamps to 1, and deleting the only one leaves a blank form.
    const int p = posicao_;
    codigos_.removeAt(p);
    mover(p);
}

void Tfrmproduto_ligth::aoLocalizar() { epesquisa->setFocus(); }

// Sets what can be used in each state. Including and editing enable the same fields, and the
// initial stock is shown for a new product alone.
void Tfrmproduto_ligth::aplicarEstado(core::EstadoCadastro estado) {
    const bool ed = estado != core::EstadoCadastro::Navegando;
    for (QWidget* w : std::initializer_list<QWidget*>{
             ecodbarra, eproduto, eunidade, ecst, ealiquota, esecao, efornecedor, ecusto, evenda, epromocao, ede, eate,
             cexportar, evalidade, ereceita, edata_cadastro, cclassificacao, cpiscofins, cinativo, eestoque_inicial})
        w->setEnabled(ed);
    const bool incluindo = estado == core::EstadoCadastro::Incluindo;
    eestoque_inicial->setVisible(incluindo);
    lestoque_inicial_rotulo->setVisible(incluindo);
    // These buttons open other screens, so they are locked while an edit is open.
    for (QPushButton* b : {brelatorios, bfuncoes, breferencias})
        b->setEnabled(!ed);
    // The search field receives the focus only when browsing, since aoEntrarCampo() takes entering
    // it as giving up the edit.
    if (incluindo)
        ecodbarra->setFocus();
    else if (ed)
        eproduto->setFocus();
    else
        epesquisa->setFocus();
}

// Opens the extra barcodes, for a product under edit whose barcode field says VARIOS.
void Tfrmproduto_ligth::verCodigos() {
    if (!editando() || ecodbarra->currentText().trimmed() != QLatin1String("VARIOS"))
        return;
    // Loaded once per edit: opening the panel again shows the list with its unsaved changes
    // instead of reading over them.
    if (!extras_)
        extras_ = codigosBarrasExtras(c_.Conexao, ecodigo->text());
    // Filling the cells emits itemChanged, which would run the duplicate check on codes that were
    // just loaded.
    const QSignalBlocker b(gcodigos);
    gcodigos->setRowCount(static_cast<int>(extras_->size()));
    for (int i = 0; i < extras_->size(); ++i)
        gcodigos->setItem(i, 0, new QTableWidgetItem(extras_->at(i).codbarra));
    pcodigos->show();
    enovo_codigo->setFocus();
}

// Adds a barcode to the list in memory and to the grid. True means it was added, and the callers
// clear the input field only then, so a refused code stays there to be corrected.
bool Tfrmproduto_ligth::incluirCodigoBarras(const QString& texto) {
    const QString codbarra = texto.trimmed();
    if (!extras_ || codbarra.isEmpty())
        return false;
    // The query covers the stored barcodes and the loop those added or changed in this edit.
    bool repetido = codigoBarrasExtraExiste(c_.Conexao, codbarra);
    for (const CodigoBarrasExtra& e : std::as_const(*extras_))
        repetido = repetido || e.codbarra == codbarra;
    if (repetido) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Existe um produto cadastrado com este Código"));
        return false;
    }
    // The entry draws its own code now, before the save, because that code is what tells entries
    // apart in the duplicate check of the grid.
    extras_->append({core::codifica(c_.econexao2, QStringLiteral("000055")), codbarra});
    const QSignalBlocker b(gcodigos);
    // The new row goes at the end, as the entry did in extras_, which keeps row and element
    // numbers equal.
    const int n = gcodigos->rowCount();
    gcodigos->setRowCount(n + 1);
    gcodigos->setItem(n, 0, new QTableWidgetItem(codbarra));
    return true;
}

// Removes the selected barcode after a question. F11 gets here during any edit, so an unloaded
// list, a missing selection or a closed panel must be ignored.
void Tfrmproduto_ligth::excluirCodigoBarras() {
    const int linha = gcodigos->currentRow();
    if (!extras_ || linha < 0 || linha >= extras_->size() || pcodigos->isHidden())
        return;
    if (!core::dialogos().pergunta(QStringLiteral("Aviso"),
                                   QStringLiteral("Tem certeza que deseja exlcuir este código de barras?")))
        return;
    // List and grid lose the same index, or the rows after it would edit the wrong entries.
    extras_->removeAt(linha);
    gcodigos->removeRow(linha);
}

// Closes the panel and empties the grid but leaves extras_ alone; its value is dropped when the
// next edit starts or by aoCancelar().
void Tfrmproduto_ligth::fecharCodigos() {
    pcodigos->hide();
    gcodigos->setRowCount(0);
}

// Closing the lookup without a choice keeps the typed code, and the focus returns to the field
// either way.
void Tfrmproduto_ligth::escolherReceita() {
    Tfrmloc_receita l(this);
    l.exec();
    if (const auto linha = l.escolhido())
        ereceita->setText(linha->value(QStringLiteral("CODIGO")).toString());
    ereceita->setFocus();
}

// Fills code and name together, so the label needs no further query, and moves on to the supplier
// even when nothing was chosen.
void Tfrmproduto_ligth::escolherSecao() {
    Tfrmloc_subgrupo l(this);
    l.exec();
    if (const auto linha = l.escolhido()) {
        esecao->setText(linha->value(QStringLiteral("CODIGO")).toString());
        lsecao->setText(linha->value(QStringLiteral("SUBGRUPO")).toString());
    }
    efornecedor->setFocus();
}

void Tfrmproduto_ligth::escolherFornecedor() {
    cadastros::TfrmLoc_fornecedor l(this);
    l.exec();
    if (const auto linha = l.escolhido()) {
        efornecedor->setText(linha->value(QStringLiteral("CODIGO")).toString());
        lfornecedor->setText(linha->value(QStringLiteral("NOME")).toString());
    }
    ecusto->setFocus();
}

// Checks the section or supplier code when its field is left, secao telling which. The code is
// first brought to the 6-character form used for the comparison and the query. "000000" opens the
// lookup directly, an unknown code does so after a warning, and a known one refreshes the name.
void Tfrmproduto_ligth::sairCodigo(QLineEdit* campo, bool secao) {
    const QString codigo = core::zerarcodigo(campo->text().trimmed(), 6);
    campo->setText(codigo);
    const auto escolher = [this, secao] { secao ? escolherSecao() : escolherFornecedor(); };
    if (codigo == QLatin1String("000000")) {
        escolher();
        return;
    }
    if (!codigoCadastrado(c_.Conexao, secao ? CampoCodigo::Subgrupo : CampoCodigo::Fornecedor, codigo)) {
        core::dialogos().aviso(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
        escolher();
        return;
    }
    (secao ? lsecao : lfornecedor)
        ->setText(nomeDe(c_.Conexao,
                         secao ? QStringLiteral("select SUBGRUPO from c000018 where CODIGO = :C")
                               : QStringLiteral("select NOME from c000009 where CODIGO = :C"),
                         codigo));
}

void Tfrmproduto_ligth::aoEntrarCampo(QWidget* w) {
    // leaving the edit for the search bar drops it
    if (w == epesquisa) {
        cancelar();
        return;
    }
    // A text of slashes alone, "//", counts as empty, so entering a date field not filled in yet
    // offers today.
    if (w == edata_cadastro && edata_cadastro->text().trimmed().remove(QLatin1Char('/')).isEmpty())
        edata_cadastro->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
}

// Checks each field as the user leaves it, one branch per field. Most branches send the focus back
// after a warning, and nothing is checked outside an edit.
void Tfrmproduto_ligth::aoSairCampo(QWidget* w) {
    if (!editando())
        return;
    // The combo box is editable, so the widget losing the focus may be the box or the line edit
    // inside it.
    if (w == ecodbarra || w == ecodbarra->lineEdit()) {
        const QString barra = ecodbarra->currentText().trimmed();
        // VARIOS is a marker and not a barcode, so it skips the duplicate check and brings up the
        // button for the list.
        if (barra == QLatin1String("VARIOS")) {
            bver_codigos->show();
            eproduto->setFocus();
            return;
        }
        bver_codigos->hide();
        if (barra.isEmpty())
            return;
        const bool novo = estado() == core::EstadoCadastro::Incluindo;
        // In an edit the warning comes only if the barcode was changed, so a product that already
        // shares its code can be opened and left without a warning each time.
        if (produtoComCodigoBarras(c_.Conexao, barra, ecodigo->text()) && (novo || barra != barraOriginal_)) {
            core::dialogos().aviso(QStringLiteral("Atenção"),
                                   QStringLiteral("Já existe um produto cadastro com este código de barra! Verifique"));
            ecodbarra->setFocus();
        }
    } else if (w == eproduto) {
        // The name is compared with other products during an inclusion only; answering no to the
        // question cancels that inclusion.
        if (estado() != core::EstadoCadastro::Incluindo || eproduto->text().trimmed().isEmpty())
            return;
        if (const auto outro = produtoMesmoNome(c_.Conexao, eproduto->text(), ecodigo->text());
            outro && !core::dialogos().pergunta(QStringLiteral("Atenção"), perguntaProdutoDuplicado(*outro), false,
                                                core::IconePergunta::Aviso))
            cancelar();
    } else if (w == eunidade) {
        if (eunidade->text().trimmed().isEmpty()) {
            core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Favor Informar a Unidade do produto!"));
            eunidade->setFocus();
        }
    } else if (w == ecst) {
        const QString cst = ecst->text().trimmed();
        std::optional<QString> descricao = cst.isEmpty() ? std::nullopt : descricaoCst(c_.Conexao, cst);
        // an unknown code opens the lookup; its choice is stored
        if (!cst.isEmpty() && !descricao && fiscal::localizarCst(this)) {
            ecst->setText(core::frmmodulo().vretorno1);
            // The code may have come from the lookup, so its description is read again for the
            // label.
            descricao = descricaoCst(c_.Conexao, ecst->text());
        }
        if (!descricao) {
            lcst->clear();
            return;
        }
        lcst->setText(*descricao);
    } else if (w == ealiquota) {
        const QString t = ealiquota->text().trimmed();
        // Blank passes here, and lerCampos() later turns it into 0.
        if (!t.isEmpty() && !kAliquotas.contains(t.toInt())) {
            core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Aliquota fora da faixa!"));
            ealiquota->setText(QStringLiteral("0"));
            ealiquota->setFocus();
        }
    } else if (w == esecao || w == efornecedor) {
        sairCodigo(static_cast<QLineEdit*>(w), w == esecao);
    } else if (w == epromocao || w == evalidade) {
        // Without a promotion price, that is blank, unreadable or 0, a period has no meaning and
        // both dates are cleared.
        const std::optional<double> preco = core::numeroDigitado(epromocao->text().trimmed());
        if (!preco || *preco == 0) {
            ede->clear();
            eate->clear();
        }
    } else if (w == eate) {
        const core::DataDigitada de = core::lerDataDigitada(ede->text()), ate = core::lerDataDigitada(eate->text());
        // Compared only when both dates are valid; a period with one end open passes.
        if (de.estado == core::DataDigitada::Valida && ate.estado == core::DataDigitada::Valida && ate.data < de.data) {
            core::dialogos().erro(QStringLiteral("Erro"),
                                  QStringLiteral("Data final não pode ser menor que a data inicial!"));
            eate->setFocus();
        }
    }
}

// Returns true for a key it has handled. During an edit that is F6 and F11 alone, so the browsing
// keys below cannot delete, change page or open a menu while values are being typed.
bool Tfrmproduto_ligth::teclaPropria(QKeyEvent* e) {
    const int tecla = e->key();
    if (editando()) {
        if (tecla == Qt::Key_F11) {
            excluirCodigoBarras();
            return true;
        }
        if (tecla == Qt::Key_F6) {
            verCodigos();
            return true;
        }
        return false;
    }
    switch (tecla) {
    case Qt::Key_F4:
        excluir();
        return true;
    case Qt::Key_F5:
        paginas->setCurrentIndex(0);
        return true;
    case Qt::Key_F7:
        // Goes through the button, and Qt ignores click() on a disabled one, so the key follows
        // the button's state.
        brelatorios->click();
        return true;
    case Qt::Key_F8:
        bfuncoes->click();
        return true;
    case Qt::Key_F9:
        paginas->setCurrentIndex(1);
        return true;
    case Qt::Key_F10:
        // Each F10 switches between INÍCIO and PARTE before focusing the search: from index 0 to
        // 1, then back to 0.
        creferencia->setCurrentIndex(creferencia->currentIndex() == 0 ? 1 : 0);
        epesquisa->setFocus();
        return true;
    default:
        return false;
    }
}

}  // namespace produtos
