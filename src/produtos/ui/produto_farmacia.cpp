
/*
 * Builds the pharmacy's product form on top of FichaProdutoRamo and adapts how the cursor moves
 * through it. The constructor ties the editors to product columns by name, and the event methods
 * later find them by the same names through edit() and campo(), so a renamed column must change in
 * both places. The hooks for entering and leaving a field handle a few fields themselves and pass
 * the rest to the base class. The two charts stay empty until the movement page is loaded, when
 * one query result fills both.
 */
#include "core/datas.h"
#include "core/dialogos.h"
#include "core/ui/teclado.h"
#include "core/modulo.h"
#include "core/texto.h"
#include "core/ui/direitos_controles.h"
#include "db/erro.h"
#include "produtos/ficha_ramo.h"
#include "produtos/ui/baixa_estoque.h"
#include "produtos/ui/fornecedor_codigo.h"
#include "produtos/ui/grupo.h"
#include "produtos/ui/marca.h"
#include "produtos/ui/planilha_preco.h"
#include "produtos/ui/produto_atualizapreco.h"
#include "produtos/ui/produto_farma_preco.h"
#include "produtos/ui/produto_farmacia.h"

#include "cadastros/ui/xloc_fiscal.h"
#include "produtos/ui/produto_validade.h"
#include "produtos/ui/xloc_produto.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

namespace produtos {

namespace {

// Makes an empty chart in a view of its own, to be filled by preencher. The view takes ownership
// of the chart, and the legend is hidden because the single bar set has an empty name.
QChartView* novoGrafico(const QString& titulo) {
    auto* chart = new QChart;
    chart->setTitle(titulo);
    chart->legend()->hide();
    auto* v = new QChartView(chart);
    v->setRenderHint(QPainter::Antialiasing);
    v->setMinimumHeight(200);
    return v;
}

// Rebuilds the chart on each call instead of updating it: the old series and axes go first,
// otherwise a second product would add its bars and scales beside those of the first.
void preencher(QChartView* v, const QStringList& rotulos, const std::array<double, 12>& valores, const QColor& cor) {
    QChart* chart = v->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* a : chart->axes())
        chart->removeAxis(a);
    auto* barras = new QBarSet(QString());
    barras->setColor(cor);
    // Starting from 0 means that months without movement, or with negative totals, leave it at 0,
    // which the axis range below handles.
    double maior = 0;
    for (const double q : valores) {
        *barras << q;
        maior = std::max(maior, q);
    }
    auto* serie = new QBarSeries;
    serie->append(barras);
    // The series and each axis must belong to the chart before attachAxis can join them, so the
    // additions come first.
    chart->addSeries(serie);
    auto* x = new QBarCategoryAxis;
    x->append(rotulos);
    chart->addAxis(x, Qt::AlignBottom);
    serie->attachAxis(x);
    auto* y = new QValueAxis;
    // Leaves a tenth of free space above the tallest bar: a highest month of 200 gives an axis up
    // to 220. When no month is above zero the axis runs from 0 to 1, as a range from 0 to 0 would
    // have no height.
    y->setRange(0, maior > 0 ? maior * 1.1 : 1);
    y->setLabelFormat(QStringLiteral("%.0f"));
    // Widens the range to round tick values, so it has to follow setRange.
    y->applyNiceNumbers();
    chart->addAxis(y, Qt::AlignLeft);
    serie->attachAxis(y);
}

}  // namespace

// Fills the places the base class provides (corpo, gradePosicao, paginas, barraBotoes,
// menuTabelas). Fields come before the connections that look them up by column, and the closing
// calls at the end expect the controls to be there.
Tfrmproduto_farma::Tfrmproduto_farma(QWidget* pai)
    : FichaProdutoRamo(QStringLiteral("frmproduto_farma"), QStringLiteral("PRODUTO FARMA | Ficha de Cadastro"), pai) {
    auto* topo = new QGroupBox;
    auto* g = new QGridLayout(topo);
    QLineEdit* codigo = novoEdit(g, 0, 0, QStringLiteral("Código:"), "CODIGO", Tipo::Texto, 6);
    codigo->setReadOnly(true);
    codigo->setMaximumWidth(80);
    g->addWidget(new QLabel(QStringLiteral("Referência:")), 0, 2);
    // Made by hand instead of through novoEdit, so no column name is given here; sairReferencia
    // reads the text directly and looks it up as a bar code.
    ereferencia = new QLineEdit;
    ereferencia->setObjectName(QStringLiteral("combocodbarra"));
    ereferencia->setMaxLength(13);
    // textEdited fires for typing and not for setText, so the handler does not call itself.
    // setText moves the cursor to the end, hence the saved position: typing x into AB9 after the B
    // gives ABX9 with the cursor still at 3, not at 4.
    connect(ereferencia, &QLineEdit::textEdited, ereferencia, [this](const QString& t) {
        const int p = ereferencia->cursorPosition();
        ereferencia->setText(t.toUpper());
        ereferencia->setCursorPosition(p);
    });
    g->addWidget(ereferencia, 0, 3);
    novaLista(g, 0, 4, QStringLiteral("Classificação:"), "TIPO",
              {QStringLiteral("00 - Mercadoria para Revenda"), QStringLiteral("01 - Materia-Prima"),
               QStringLiteral("02 - Embalagem"), QStringLiteral("03 - Produto em Processo"),
               QStringLiteral("04 - Produto Acabado"), QStringLiteral("05 - Subproduto"),
               QStringLiteral("06 - Produto Intermediario"), QStringLiteral("07 - Material de Uso e Consumo"),
               QStringLiteral("08 - Ativo Imobilizado"), QStringLiteral("10 - Outros Insumos"),
               QStringLiteral("99 - Outras"), QString(), QString()});
    novoEdit(g, 0, 6, QStringLiteral("Data:"), "DATA_CADASTRO", Tipo::Data)->setMaximumWidth(100);
    g->addWidget(novaMarca(topo, QStringLiteral("Inativo"), "SITUACAO", Tipo::Marcado), 0, 8);
    // Spans columns 1 to 3, so the name box reaches as far right as the reference box above it.
    g->addWidget(novoEdit(g, 1, 0, QStringLiteral("Produto:"), "PRODUTO", Tipo::Maiusculo, 100), 1, 1, 1, 3);
    novoEdit(g, 1, 4, QStringLiteral("Unidade:"), "UNIDADE", Tipo::Maiusculo, 2)->setMaximumWidth(50);
    novoEdit(g, 1, 6, QStringLiteral("Apresentação:"), "FARMACIA_APRESENTACAO", Tipo::Inteiro)->setMaximumWidth(80);
    // The active ingredient is kept in AUTO_APLICACAO. Several labels on this form differ from
    // their column names, and lookups such as the one in aoSairCampo go by the column.
    g->addWidget(novoEdit(g, 2, 0, QStringLiteral("Princípio Ativo:"), "AUTO_APLICACAO", Tipo::Maiusculo, 60), 2, 1, 1, 3);
    auto* codigos = new QGridLayout;
    codigos->setColumnStretch(3, 1);
    // The last argument names the code that comes next: section leads to laboratory and laboratory
    // to supplier. The supplier has no successor here, because aposCodigo chooses where to go from
    // it.
    novoCodigo(codigos, 0, QStringLiteral("Seção:"), "CODSUBGRUPO", "CODMARCA");
    novoCodigo(codigos, 1, QStringLiteral("Laboratório:"), "CODMARCA", "CODFORNECEDOR");
    novoCodigo(codigos, 2, QStringLiteral("Fornecedor:"), "CODFORNECEDOR", "");
    g->addLayout(codigos, 3, 0, 3, 4);
    auto* precos = new QGroupBox(QStringLiteral("Preços"));
    auto* gp = new QGridLayout(precos);
    novoEdit(gp, 0, 0, QStringLiteral("Custo:"), "PRECOCUSTO", Tipo::Numero);
    novoEdit(gp, 1, 0, QStringLiteral("Venda:"), "PRECOVENDA", Tipo::Numero);
    g->addWidget(precos, 3, 4, 3, 2);
    auto* tributacao = new QGroupBox(QStringLiteral("Tributação"));
    auto* gt = new QGridLayout(tributacao);
    fiscal::ligarLocalizar(novoEdit(gt, 0, 0, QStringLiteral("CST:"), "CST", Tipo::Texto, 10), "bcst",
                           [](QWidget* pai) { return fiscal::localizarCst(pai); });
    novoEdit(gt, 1, 0, QStringLiteral("ICMS:"), "ALIQUOTA", Tipo::Numero);
    fiscal::ligarLocalizar(novoEdit(gt, 2, 0, QStringLiteral("CFOP:"), "IND_CFOP", Tipo::Texto, 6), "bcfop",
                           [](QWidget* pai) { return fiscal::localizarCfop(pai, fiscal::DirecaoCfop::Todas); });
    g->addWidget(tributacao, 3, 6, 3, 3);
    corpo->addWidget(topo);

    novaLista(gradePosicao, 0, 0, QStringLiteral("Classificação:"), "AUTO_COMPLEMENTO",
              {QStringLiteral("CORRELATO"), QStringLiteral("LIBERADO"), QStringLiteral("MONITORADO"),
               QStringLiteral("NÃO MONITORADO"), QStringLiteral("OUTROS")},
              Tipo::ListaLivre);
    // The generic flag lives in CODRECEITA, stored under a name that does not suggest it, as the
    // fraction below lives in PRECO_PROMOCAO.
    novaLista(gradePosicao, 0, 2, QStringLiteral("Genérico?"), "CODRECEITA", {QStringLiteral("SIM"), QStringLiteral("NÃO")});
    novoEdit(gradePosicao, 1, 0, QStringLiteral("CF / NCM:"), "CLASSIFICACAO_FISCAL", Tipo::Texto, 20);
    novoEdit(gradePosicao, 1, 2, QStringLiteral("Comissão:"), "COMISSAO", Tipo::Numero);
    novoEdit(gradePosicao, 2, 0, QStringLiteral("Validade:"), "LOTE_VALIDADE", Tipo::Data);
    novoEdit(gradePosicao, 2, 2, QStringLiteral("Fração:"), "PRECO_PROMOCAO", Tipo::Numero);
    novaLista(gradePosicao, 3, 0, QStringLiteral("Controlado?"), "FARMACIA_CONTROLADO", {QStringLiteral("S"), QStringLiteral("N")});
    novoEdit(gradePosicao, 3, 2, QStringLiteral("Registro no\nMinistério da Saúde:"), "FARMACIA_REGISTRO_MEDICAMENTO",
             Tipo::Texto, 20);
    novoEdit(gradePosicao, 4, 0, QStringLiteral("Estoque Mínimo:"), "ESTOQUEMINIMO", Tipo::Numero);
    novoEdit(gradePosicao, 4, 2, QStringLiteral("Preço Máximo\nao Consumidor:"), "FARMACIA_PMC", Tipo::Numero);
    gradePosicao->addWidget(new QLabel(QStringLiteral("Quantidade Por\nEmbalagem (COMPRA):")), 5, 0);
    // Has no column of its own; what is typed here reaches the product through the
    // FARMACIA_APRESENTACAO box it is connected to below.
    eembalagem = new QLineEdit;
    eembalagem->setObjectName(QStringLiteral("eembalagem"));
    core::campoNumerico(eembalagem);
    gradePosicao->addWidget(eembalagem, 5, 1);
    // two boxes on one column: each shows what the other holds
    QLineEdit* apresentacao = edit(QStringLiteral("FARMACIA_APRESENTACAO"));
    // textEdited carries only the user's typing across, so a text set by code in this box does not
    // travel back.
    connect(eembalagem, &QLineEdit::textEdited, apresentacao, &QLineEdit::setText);
    // textChanged also fires when code fills the field, so a loaded product shows in both boxes.
    // The comparison ends the round trip: typing 12 in eembalagem sets the other box to 12, which
    // then finds 12 already here. Without it, setText would throw the cursor to the end on each
    // key.
    connect(apresentacao, &QLineEdit::textChanged, eembalagem, [this](const QString& t) {
        if (eembalagem->text() != t)
            eembalagem->setText(t);
    });
    // The empty row 6 takes the spare height and keeps the rows above it together at the top.
    gradePosicao->setRowStretch(6, 1);

    adicionarFoto();
    adicionarObservacoes();
    // carregarPaginaPropria recognises the page by this pointer, and the charts get no data before
    // that.
    pmovimento = new QWidget;
    pmovimento->setObjectName(QStringLiteral("pmovimento"));
    auto* lm = new QVBoxLayout(pmovimento);
    gvendas = novoGrafico(QStringLiteral("V E N D A S"));
    gcompras = novoGrafico(QStringLiteral("C O M P R A S"));
    lm->addWidget(gvendas);
    lm->addWidget(gcompras);
    paginas->addTab(pmovimento, QStringLiteral("Movimento"));
    plote = new QWidget;
    auto* ll = new QVBoxLayout(plote);
    ll->addWidget(novaMarca(plote, QStringLiteral("Utilizar Lote"), "USA_LOTE", Tipo::Marcado));
    auto* lotes = new QTableWidget(0, 3);
    lotes->setHorizontalHeaderLabels({QStringLiteral("CODPRODUTO"), QStringLiteral("CODIGO"), QStringLiteral("ESTOQUE")});
    ll->addWidget(lotes);
    paginas->addTab(plote, QStringLiteral("Lote"));

    bfornecedor_codigo = new QPushButton;
    bfornecedor_codigo->setObjectName(QStringLiteral("bfornecedor_codigo"));
    bfornecedor_codigo->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    bfornecedor_codigo->setToolTip(QStringLiteral("Códigos do produto nos fornecedores"));
    // Position 9 counts the items already in the bar, so adding or removing a button ahead of it
    // in the base class moves this one.
    barraBotoes->insertWidget(9, bfornecedor_codigo);
    // Does nothing while no product is shown. The window receives the product as a code and name
    // joined in its label, for instance 000012-NAME.
    connect(bfornecedor_codigo, &QPushButton::clicked, this, [this] {
        if (codigoAtual().isEmpty())
            return;
        Tfrmfornecedor_codigo t(this);
        t.lproduto->setText(codigoAtual() + QStringLiteral("-") + atual_.value(QStringLiteral("PRODUTO")).toString());
        t.exec();
    });

    montarMenu();
    concluirMontagem();
    // Comes last because it works on the controls of this window, which must have been created by
    // then.
    core::aplicarDireitosControles(this, QStringLiteral("Form.Produto Farmacia"));
}

// Adds two kinds of entry: screens opened by class name through abrirTela, which need no header
// here, and dialogs built on the spot, whose exec() returns when they close.
void Tfrmproduto_farma::montarMenu() {
    // Passing the form as context ends the connection with it, so an action cannot call a lambda
    // whose captured form is gone.
    const auto entrada = [this](const QString& texto, std::function<void()> f) {
        connect(menuTabelas->addAction(texto), &QAction::triggered, this, std::move(f));
    };
    entrada(QStringLiteral("Inventário"), [] { abrirTela(QStringLiteral("TfrmInventario")); });
    entrada(QStringLiteral("Controle de Validades"),
            [this] { Tfrmproduto_validade(c_.Conexao, core::frmmodulo().ConexaoLocal, this).exec(); });
    entrada(QStringLiteral("Movimentar Estoque"), [this] { movimentarEstoque(); });
    // The pages are reloaded after the dialog closes, since the stock they show may have changed
    // meanwhile.
    entrada(QStringLiteral("Baixa no Estoque"), [this] {
        Tfrmbaixa_estoque(this).exec();
        atualizarPaginas();
    });
    entrada(QStringLiteral("Serviços"), [] { abrirTela(QStringLiteral("Tfrmservico")); });
    entrada(QStringLiteral("Grupo / Subgrupo"), [this] { Tfrmgrupo(this).exec(); });
    entrada(QStringLiteral("Fornecedor"), [] { abrirTela(QStringLiteral("Tfrmfornecedor")); });
    entrada(QStringLiteral("Laboratórios"), [this] { Tfrmmarca(this).exec(); });
    entrada(QStringLiteral("Natureza de Operação - CFOP"), [] { abrirTela(QStringLiteral("Tfrmcfop")); });
    entrada(QStringLiteral("Exportar para arquivo"), [] { abrirTela(QStringLiteral("Tfrmproduto_exportar")); });
    // An open edit refuses the import silently; the test comes first, so the supervisor is not
    // asked in vain.
    entrada(QStringLiteral("Importar de Arquivo"), [this] {
        if (!editando() && liberarSupervisor(QStringLiteral("Atualizar Produtos"), 4))
            abrirTela(QStringLiteral("Tfrmproduto_importar"));
    });
    entrada(QStringLiteral("Totalizar estoque"), [this] { totalizarEstoque(); });
    entrada(QStringLiteral("Atualização de Preços"), [this] { Tfrmproduto_atualizapreco(c_.Conexao, this).exec(); });
    entrada(QStringLiteral("Importação de Preços"), [this] { Tfrmproduto_farma_preco(c_.Conexao, this).exec(); });
}

Produto Tfrmproduto_farma::padroes(const QDate& hoje) const { return padroesProdutoFarma(hoje); }

// Both charts share the labels of one result, so the same bar position means the same month in
// sales and purchases.
void Tfrmproduto_farma::mostrarGraficos(const QDate& hoje) {
    const MovimentoMensal m = movimentoMensal(c_.Conexao, codigoAtual(), hoje);
    preencher(gvendas, m.rotulos, m.vendas, Qt::red);
    preencher(gcompras, m.rotulos, m.compras, Qt::blue);
}

void Tfrmproduto_farma::carregarPaginaPropria(QWidget* pagina) {
    if (pagina == pmovimento)
        mostrarGraficos(QDate::currentDate());
}

// An empty reference is skipped, so products without a bar code cause no warning. After a warning
// the cursor returns to the box, though nothing stops the user from moving on.
void Tfrmproduto_farma::sairReferencia() {
    const QString ref = ereferencia->text().trimmed();
    if (ref.isEmpty())
        return;
    // a warning only: the save goes ahead with the duplicate
    if (produtoComCodigoBarras(c_.Conexao, ref, atual_.value(QStringLiteral("CODIGO")).toString())) {
        core::dialogos().aviso(QStringLiteral("Atenção"),
                               QStringLiteral("Já existe um produto cadastro com este código de barra! Verifique"));
        ereferencia->setFocus();
    }
}

// Looks for another product of the same name while a new one is being entered, comparing the
// trimmed text in capitals. The question appears only when one is found; answering no cancels the
// whole inclusion, answering yes keeps it.
void Tfrmproduto_farma::sairNome() {
    QLineEdit* e = edit(QStringLiteral("PRODUTO"));
    if (estado() != core::EstadoCadastro::Incluindo || e->text().trimmed().isEmpty())
        return;
    // asked whatever the setting of repeated names holds
    if (const auto outro = produtoMesmoNome(c_.Conexao, core::maiusculas(e->text().trimmed()), codigoNovo());
        outro && !core::dialogos().pergunta(QStringLiteral("Atenção"), perguntaProdutoDuplicado(*outro), false,
                                            core::IconePergunta::Aviso))
        cancelar();
}

// Takes two cases away from the base class. Leaving the active ingredient or the presentation
// during an edit triggers the name check, and an invalid expiry date holds the cursor in its
// field. Both return early, so the base class does not see those exits.
void Tfrmproduto_farma::aoSairCampo(QWidget* w) {
    if (editando() && (w == campo(QStringLiteral("AUTO_APLICACAO")) || w == campo(QStringLiteral("FARMACIA_APRESENTACAO")))) {
        sairNome();
        return;
    }
    // Refuses just the Invalida state; any other result of reading the date goes on to the base
    // class.
    if (editando() && w == campo(QStringLiteral("LOTE_VALIDADE"))
        && core::lerDataDigitada(edit(QStringLiteral("LOTE_VALIDADE"))->text().trimmed()).estado == core::DataDigitada::Invalida) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Data Inválida"));
        w->setFocus();
        return;
    }
    FichaProdutoRamo::aoSairCampo(w);
}

// Entering the expiry date of a new product fills a different field: a blank registration date
// becomes today's, day first and with a four-digit year. A date already there is kept.
void Tfrmproduto_farma::aoEntrarCampo(QWidget* w) {
    QLineEdit* data = edit(QStringLiteral("DATA_CADASTRO"));
    if (w == campo(QStringLiteral("LOTE_VALIDADE")) && estado() == core::EstadoCadastro::Incluindo
        && data->text().trimmed().isEmpty())
        data->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    FichaProdutoRamo::aoEntrarCampo(w);
}

// The supplier ends the chain of codes, so its next stop is decided here; the other codes follow
// `proximo` in the base class.
void Tfrmproduto_farma::aposCodigo(const QString& coluna, const QString& proximo) {
    if (coluna == QLatin1String("CODFORNECEDOR")) {
        // a new product goes on to its opening stock, an altered one to its cost
        if (estado() == core::EstadoCadastro::Incluindo) {
            // Both tab sets turn to their first page before the focus moves, otherwise the cursor
            // could land in a box the user cannot see.
            paginas->setCurrentIndex(0);
            paginasEstoque->setCurrentIndex(0);
            eestoque_inicial->setFocus();
        } else {
            edit(QStringLiteral("PRECOCUSTO"))->setFocus();
        }
        return;
    }
    FichaProdutoRamo::aposCodigo(coluna, proximo);
}

// Leads from the tax rate to the classification list, the first field of gradePosicao, turning the
// tabs first for the same reason as in aposCodigo.
void Tfrmproduto_farma::enterAliquota() {
    paginas->setCurrentIndex(0);
    paginasEstoque->setCurrentIndex(0);
    campo(QStringLiteral("AUTO_COMPLEMENTO"))->setFocus();
}

bool Tfrmproduto_farma::conferirAliquotaAoSair(QWidget* w) const { return w == campo(QStringLiteral("ALIQUOTA")); }

// The search window hands its choice back through the module's shared vretorno1. It must be
// emptied beforehand: a code left by an earlier search would otherwise move the form even when the
// user closes this one without choosing.
void Tfrmproduto_farma::aoLocalizar() {
    core::Tfrmmodulo& m = core::frmmodulo();
    m.vretorno1.clear();
    Tfrmxloc_produto loc(this);
    loc.permitirEdicao(false);
    loc.exec();
    if (!m.vretorno1.isEmpty())
        irPara(m.vretorno1);
}

}  // namespace produtos
