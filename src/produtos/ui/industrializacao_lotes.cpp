/*
 * Runs the page of production batches: a filter row, a grid of batches with details of the current
 * one, and a panel where one batch is typed. lotes_ backs the grid row for row, and atual() ties
 * the two together. lote_ and novo_ hold the batch in the panel, which lives there until gravar
 * writes it or cancelar drops it. Commands that change the database check their guards first, run
 * the step with refusals and database errors turned into messages, then reload the list and look
 * the batch up again by number. Field behaviour such as Enter, focus colour and leaving a field
 * goes through one event filter on the line edits.
 */
#include "produtos/ui/industrializacao_lotes.h"

#include "core/codigos.h"
#include "core/datas.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "core/ui/campos.h"
#include "core/ui/teclado.h"
#include "platform/mascara.h"
#include "produtos/ui/loc_producao.h"
#include "produtos/ui/produto_gradei.h"
#include "produtos/ui/telas_comuns.h"
#include "produtos/ui/xloc_produto.h"

#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

namespace produtos {

namespace {

// Background of the editable field that has the focus; eventFilter sets it and takes it away
// again.
const QColor kCorFoco(248, 250, 160);

// Asked anew on each call, so a mask changed in the module counts from the next text formatted. An
// empty setting falls back to three decimals here and to two in mascaraValor.
QString mascaraQtde() {
    const QString m = core::frmmodulo().vmascara_qtde;
    return m.isEmpty() ? QStringLiteral("###,###,##0.000") : m;
}
QString mascaraValor() {
    const QString m = core::frmmodulo().vmascara_valor;
    return m.isEmpty() ? QStringLiteral("###,###,##0.00") : m;
}
QString qtde(double v) { return platform::formatarMascara(v, mascaraQtde()); }
QString valor(core::Moeda v) { return core::textoMascara(v, mascaraValor()); }
// An invalid date gives an empty text, which leaves the detail label blank.
QString textoData(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// A text that yields no number counts as 0, and sairCampo refuses 0 as a quantity.
double numero(const QLineEdit* e) { return core::numeroDigitado(e->text().trimmed()).value_or(0); }

}  // namespace

// Builds the widgets from the top down, then sets the lookups, then the connections, and loads the
// list last. The order matters: the event filter needs the fields parented, and the first load
// already writes into the detail labels.
PaginaProducao::PaginaProducao(db::Conexao& conexao, db::Conexao& econexao2, QWidget* pai)
    : QWidget(pai), conexao_(conexao), econexao2_(econexao2) {
    setObjectName(QStringLiteral("paginaProducao"));
    auto* raiz = new QVBoxLayout(this);

    auto* filtro = new QHBoxLayout;
    eproduto_filtro = campoTela(QStringLiteral("eproduto_filtro"));
    eproduto_filtro->setMaxLength(6);
    core::larguraPara(eproduto_filtro, QStringLiteral("0000000"));
    lproduto_filtro = new QLabel;
    lproduto_filtro->setMinimumWidth(220);
    elote_filtro = campoTela(QStringLiteral("elote_filtro"));
    elote_filtro->setMaxLength(10);
    core::larguraPara(elote_filtro, QStringLiteral("00000000000"));
    edata1 = campoTela(QStringLiteral("edata1"));
    edata2 = campoTela(QStringLiteral("edata2"));
    core::campoData(edata1);
    core::campoData(edata2);
    // Line edits expand by nature; without a cap they would share the free width with the stretch
    // at the end of the row.
    for (QLineEdit* e : {eproduto_filtro, elote_filtro, edata1, edata2})
        e->setMaximumWidth(e->minimumWidth() + 16);
    bfiltrar = botaoTela(QStringLiteral("F6 | Filtrar"), QStringLiteral("bfiltrar"));
    filtro->addWidget(new QLabel(QStringLiteral("Produto:")));
    filtro->addWidget(eproduto_filtro);
    filtro->addWidget(lproduto_filtro);
    filtro->addWidget(new QLabel(QStringLiteral("Lote:")));
    filtro->addWidget(elote_filtro);
    filtro->addWidget(new QLabel(QStringLiteral("Período:")));
    filtro->addWidget(edata1);
    filtro->addWidget(new QLabel(QStringLiteral("a")));
    filtro->addWidget(edata2);
    filtro->addWidget(bfiltrar);
    filtro->addStretch();
    raiz->addLayout(filtro);

    auto* corpo = new QHBoxLayout;
    auto* info = new QGroupBox(QStringLiteral("Informações do Lote"));
    auto* fi = new QFormLayout(info);
    // Takes the member pointer by reference, so one call both creates the label and stores it
    // where mostrarAtual finds it.
    auto rotulo = [&](const QString& texto, QLabel*& l) {
        l = new QLabel;
        l->setMinimumWidth(120);
        fi->addRow(texto, l);
    };
    rotulo(QStringLiteral("CÓDIGO"), icodigo);
    rotulo(QStringLiteral("FABRICAÇÃO"), ifabricacao);
    rotulo(QStringLiteral("VALIDADE"), ivalidade);
    rotulo(QStringLiteral("TÉCNICO"), itecnico);
    rotulo(QStringLiteral("REGISTRO MA"), iregistro_ma);
    rotulo(QStringLiteral("CUSTO"), icusto);
    rotulo(QStringLiteral("CÓDIGO NCM"), incm);
    rotulo(QStringLiteral("PESO BRUTO"), ipeso_bruto);
    rotulo(QStringLiteral("PESO LÍQUIDO"), ipeso_liquido);
    corpo->addWidget(info);

    // The order of the two addWidget calls is a rule: the list becomes index 0 and the panel index
    // 1, and painelAberto, abrirPainel and fecharPainel rely on those numbers.
    paginas = new QStackedWidget;
    auto* lista = new QGroupBox(QStringLiteral("Lote de Produção"));
    auto* ll = new QVBoxLayout(lista);
    glotes = tabelaLista(QStringLiteral("glotes"), {QString(), QStringLiteral("LOTE"),
                                                    QStringLiteral("DESCRIÇÃO DO PRODUTO"), QStringLiteral("UN"),
                                                    QStringLiteral("QUANTIDADE")});
    glotes->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    glotes->setColumnWidth(0, 28);
    glotes->setColumnWidth(1, 100);
    glotes->setColumnWidth(3, 40);
    glotes->setColumnWidth(4, 110);
    ll->addWidget(glotes, 1);
    progresso = new QProgressBar;
    progresso->setValue(0);
    ll->addWidget(progresso);
    auto* nav = new QHBoxLayout;
    bprimeiro = botaoTela(QStringLiteral("|<"), QStringLiteral("bprimeiro"));
    banterior = botaoTela(QStringLiteral("<"), QStringLiteral("banterior"));
    bproximo = botaoTela(QStringLiteral(">"), QStringLiteral("bproximo"));
    bultimo = botaoTela(QStringLiteral(">|"), QStringLiteral("bultimo"));
    for (QPushButton* b : {bprimeiro, banterior, bproximo, bultimo}) {
        b->setMaximumWidth(40);
        nav->addWidget(b);
    }
    nav->addStretch();
    bgrade = botaoTela(QStringLiteral("Editar Grade de Números"), QStringLiteral("bgrade"));
    nav->addWidget(bgrade);
    ll->addLayout(nav);
    auto* comandos = new QHBoxLayout;
    bincluir = botaoTela(QStringLiteral("F2 | Incluir"), QStringLiteral("bincluir"));
    balterar = botaoTela(QStringLiteral("F3 | Alterar"), QStringLiteral("balterar"));
    bexcluir = botaoTela(QStringLiteral("Del | Excluir"), QStringLiteral("bexcluir"));
    bprocessa = botaoTela(QStringLiteral("F4 | Processa"), QStringLiteral("bprocessa"));
    bcancela = botaoTela(QStringLiteral("F5 | Cancela"), QStringLiteral("bcancela"));
    for (QPushButton* b : {bincluir, balterar, bexcluir, bprocessa, bcancela})
        comandos->addWidget(b);
    ll->addLayout(comandos);
    paginas->addWidget(lista);

    painel = new QGroupBox(QStringLiteral("Lote de Produção"));
    painel->setObjectName(QStringLiteral("painel"));
    auto* g = new QGridLayout(painel);
    elote = campoTela(QStringLiteral("elote"), true);
    eproduto = campoTela(QStringLiteral("eproduto"));
    eproduto->setMaxLength(6);
    enome = campoTela(QStringLiteral("enome"), true);
    eunidade = campoTela(QStringLiteral("eunidade"), true);
    efabricacao = campoTela(QStringLiteral("efabricacao"));
    core::campoData(efabricacao);
    emeses = campoTela(QStringLiteral("emeses"));
    evalidade = campoTela(QStringLiteral("evalidade"));
    core::campoData(evalidade);
    equantidade = campoTela(QStringLiteral("equantidade"));
    epeso_liquido = campoTela(QStringLiteral("epeso_liquido"), true);
    epeso_bruto = campoTela(QStringLiteral("epeso_bruto"), true);
    etecnico = campoTela(QStringLiteral("etecnico"));
    eregistro = campoTela(QStringLiteral("eregistro"));
    eregistro_ma = campoTela(QStringLiteral("eregistro_ma"));
    for (QLineEdit* e : {etecnico, eregistro, eregistro_ma})
        e->setMaxLength(20);
    ecusto = campoTela(QStringLiteral("ecusto"));
    elaudo = campoTela(QStringLiteral("elaudo"));
    eobservacao = campoTela(QStringLiteral("eobservacao"));
    for (QLineEdit* e : {elaudo, eobservacao})
        e->setMaxLength(200);
    ecfop = campoTela(QStringLiteral("ecfop"));
    ecfop->setMaxLength(5);
    for (QLineEdit* e : {equantidade, epeso_liquido, epeso_bruto, ecusto, emeses})
        core::campoNumerico(e);
    eunidade->setMaximumWidth(60);
    // par captures this counter by reference, so each ++linha moves the following pairs one grid
    // row down.
    int linha = 0;
    // Puts the label in `coluna` and its field in the next column. With coluna 2, "MESES VÁLIDOS"
    // sits in column 2 and emeses in 3; an extensao of 5 from column 0 stretches a field over
    // columns 1 to 5.
    auto par = [&](const QString& texto, QWidget* w, int coluna, int extensao = 1) {
        g->addWidget(new QLabel(texto), linha, coluna);
        g->addWidget(w, linha, coluna + 1, 1, extensao);
    };
    par(QStringLiteral("LOTE FABRICAÇÃO"), elote, 0);
    ++linha;
    par(QStringLiteral("PRODUTO"), eproduto, 0);
    // The name covers columns 2 to 4, which leaves column 5 for the unit on the same row.
    g->addWidget(enome, linha, 2, 1, 3);
    g->addWidget(eunidade, linha, 5);
    ++linha;
    par(QStringLiteral("FABRICAÇÃO"), efabricacao, 0);
    par(QStringLiteral("MESES VÁLIDOS"), emeses, 2);
    par(QStringLiteral("VALIDADE"), evalidade, 4);
    ++linha;
    par(QStringLiteral("QUANTIDADE"), equantidade, 0);
    par(QStringLiteral("PESO LIQUIDO"), epeso_liquido, 2);
    par(QStringLiteral("PESO BRUTO"), epeso_bruto, 4);
    ++linha;
    par(QStringLiteral("RESP.TÉCNICO"), etecnico, 0);
    par(QStringLiteral("REGISTRO"), eregistro, 2);
    par(QStringLiteral("REGISTRO MA"), eregistro_ma, 4);
    ++linha;
    par(QStringLiteral("CUSTO"), ecusto, 0);
    par(QStringLiteral("CFOP"), ecfop, 2);
    ++linha;
    par(QStringLiteral("LAUDO TÉCNICO"), elaudo, 0, 5);
    ++linha;
    par(QStringLiteral("OBSERVAÇÃO"), eobservacao, 0, 5);
    ++linha;
    auto* bp = new QHBoxLayout;
    bgravar = botaoTela(QStringLiteral("F2 | Gravar"), QStringLiteral("bgravar"));
    bcancelar = botaoTela(QStringLiteral("ESC | Cancelar"), QStringLiteral("bcancelar"));
    bp->addStretch();
    bp->addWidget(bgravar);
    bp->addWidget(bcancelar);
    g->addLayout(bp, linha, 0, 1, 6);
    // The empty row below the buttons takes the spare height, so the field rows stay together at
    // the top.
    g->setRowStretch(linha + 1, 1);
    paginas->addWidget(painel);
    corpo->addWidget(paginas, 1);
    raiz->addLayout(corpo, 1);

    // findChildren sees only fields that are already below this page, and those of the panel get
    // there when corpo joins raiz. A line edit added after this loop would have no focus colour,
    // no Enter handling and no sairCampo.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->installEventFilter(this);

    // The lookups and the split editor are held as callables, and the methods below go through
    // them instead of opening the dialogs themselves. The result of exec() is not used: what
    // counts is whether escolhido() holds a row, and nullopt means nothing was picked.
    localizarProdutoIndustria = [this]() -> std::optional<QString> {
        Tfrmloc_produto_industria loc(this);
        loc.exec();
        const std::optional<QVariantMap> r = loc.escolhido();
        if (!r)
            return std::nullopt;
        return r->value(QStringLiteral("CODIGO")).toString();
    };
    localizarProduto = [this] { return codigoDaPesquisa<Tfrmxloc_produto>(this); };
    // The callers ignore the returned value and judge the list itself once the dialog is closed:
    // processar by its sum, editarGradeLote by comparing it with a copy.
    editarGrade = [this](QList<RateioGrade>& linhas, double q) {
        Tfrmproduto_gradeI d(linhas, q, this);
        d.exec();
        return true;
    };

    connect(bfiltrar, &QPushButton::clicked, this, &PaginaProducao::filtrar);
    connect(bincluir, &QPushButton::clicked, this, &PaginaProducao::incluir);
    connect(balterar, &QPushButton::clicked, this, &PaginaProducao::alterar);
    connect(bexcluir, &QPushButton::clicked, this, &PaginaProducao::excluir);
    connect(bprocessa, &QPushButton::clicked, this, &PaginaProducao::processar);
    connect(bcancela, &QPushButton::clicked, this, &PaginaProducao::cancelarRun);
    connect(bgrade, &QPushButton::clicked, this, &PaginaProducao::editarGradeLote);
    connect(bgravar, &QPushButton::clicked, this, &PaginaProducao::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &PaginaProducao::cancelar);
    connect(bprimeiro, &QPushButton::clicked, this, [this] { glotes->selectRow(0); });
    // Without a current row atual() is -1 and the maximum still gives row 0. In the next button -1
    // + 1 gives row 0 as well, and the minimum stops at the last batch.
    connect(banterior, &QPushButton::clicked, this, [this] { glotes->selectRow(std::max(0, atual() - 1)); });
    connect(bproximo, &QPushButton::clicked, this,
            [this] { glotes->selectRow(std::min(int(lotes_.size()) - 1, atual() + 1)); });
    connect(bultimo, &QPushButton::clicked, this, [this] { glotes->selectRow(int(lotes_.size()) - 1); });
    // The details hang on the grid's current cell, so the mouse, the arrow keys, the four buttons
    // and irPara refresh them alike.
    connect(glotes, &QTableWidget::currentCellChanged, this, [this] { mostrarAtual(); });

    paginas->setCurrentIndex(0);
    // Has to stay last: filling the grid selects a row, which writes the detail labels created
    // above.
    recarregar();
}

std::pair<QDate, QDate> PaginaProducao::periodo() const {
    return {core::lerCampoData(edata1).data, core::lerCampoData(edata2).data};
}

// Index into lotes_ of the current grid row, or -1. The upper bound matters because lotes_ is
// replaced before the grid is resized: with row 8 current and only three batches left, this gives
// -1 instead of an index past the list.
int PaginaProducao::atual() const {
    const int r = glotes->currentRow();
    return r >= 0 && r < lotes_.size() ? r : -1;
}

bool PaginaProducao::painelAberto() const { return paginas->currentIndex() == 1; }

// Lists without the values of the filter row, so a list narrowed by filtrar gives way to the
// general one after a save, a deletion, a run or a cancellation.
void PaginaProducao::recarregar() {
    lotes_ = listarLotes(conexao_);
    mostrarLotes();
}

// Finds the batch by its number, since row positions may differ after a reload. If the number is
// not listed, the selection stays as it is.
void PaginaProducao::irPara(const QString& LOTE) {
    for (int i = 0; i < lotes_.size(); ++i)
        if (lotes_.at(i).LOTE == LOTE) {
            glotes->selectRow(i);
            return;
        }
}

// Draws lotes_ as it stands, so callers replace the list first. Row i of the grid is lotes_.at(i),
// an equality atual() depends on; sorting the grid by itself would break it.
void PaginaProducao::mostrarLotes() {
    glotes->setRowCount(int(lotes_.size()));
    for (int i = 0; i < lotes_.size(); ++i) {
        const LoteProducao& l = lotes_.at(i);
        // the state as a mark: a filled one for a processed batch
        const bool processado = l.SITUACAO == LoteProcessado;
        auto* estado = new QTableWidgetItem(processado ? QStringLiteral("●") : QStringLiteral("○"));
        estado->setForeground(processado ? QColor(0, 128, 0) : QColor(160, 160, 160));
        estado->setToolTip(processado ? QStringLiteral("Processado") : QStringLiteral("Não Processado"));
        estado->setTextAlignment(Qt::AlignCenter);
        // The grid owns the item from here on and deletes the one it replaces, so a redraw needs
        // no cleaning up.
        glotes->setItem(i, 0, estado);
        glotes->setItem(i, 1, new QTableWidgetItem(l.LOTE));
        glotes->setItem(i, 2, new QTableWidgetItem(l.produto));
        glotes->setItem(i, 3, new QTableWidgetItem(l.UNIDADE));
        auto* q = new QTableWidgetItem(qtde(l.QUANTIDADE));
        q->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        glotes->setItem(i, 4, q);
    }
    // A current row that survives the redraw is kept; the first batch is chosen only when there is
    // none.
    if (!lotes_.isEmpty() && atual() < 0)
        glotes->selectRow(0);
    // Called outright because the grid signals only when the current cell changes. If row 2 stays
    // current while another batch has moved into it, no signal comes and the details would still
    // be those of the old batch.
    mostrarAtual();
}

// Without a current row a default batch stands in, so the text fields need no check of their own.
// Code, cost and weights are tested with `tem`, because the formatted amounts would otherwise show
// figures for a batch that is not there.
void PaginaProducao::mostrarAtual() {
    const int i = atual();
    const LoteProducao l = i >= 0 ? lotes_.at(i) : LoteProducao{};
    const bool tem = i >= 0;
    icodigo->setText(tem ? l.CODPRODUTO : QString());
    ifabricacao->setText(textoData(l.FABRICACAO));
    ivalidade->setText(textoData(l.VALIDADE));
    itecnico->setText(l.TECNICO);
    iregistro_ma->setText(l.REG_ANVISA);
    icusto->setText(tem ? valor(l.VALOR) : QString());
    incm->setText(l.classificacaoFiscal);
    ipeso_bruto->setText(tem ? qtde(l.pesoBruto) : QString());
    ipeso_liquido->setText(tem ? qtde(l.pesoLiquido) : QString());
}

// Runs a step and gives back its own answer. A production refusal or a database error is shown
// here and becomes false, so false means either that the step stopped by itself or that it failed
// and the user has been told. Other exceptions pass through.
bool PaginaProducao::tentar(const std::function<bool()>& passo) {
    try {
        return passo();
    } catch (const RecusaProducao& r) {
        mostrarRecusa(r);
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    return false;
}

// lote_ is a copy, so typing in the panel does not touch the row in lotes_. novo_ is handed on to
// gravarLote and also decides what gravar and cancelar do afterwards. The fields are filled before
// the page is turned, and the focus is set once the page is showing.
void PaginaProducao::abrirPainel(const LoteProducao& l, bool novo) {
    lote_ = l;
    novo_ = novo;
    mostrarPainel();
    paginas->setCurrentIndex(1);
    eproduto->setFocus();
}

// Overwrites the fields from lote_. A caller that wants to keep what has been typed must run
// lerPainel first, as escolherProduto does.
void PaginaProducao::mostrarPainel() {
    elote->setText(lote_.LOTE);
    eproduto->setText(lote_.CODPRODUTO);
    enome->setText(lote_.produto);
    eunidade->setText(lote_.UNIDADE);
    core::mostrarData(efabricacao, lote_.FABRICACAO);
    emeses->setText(QString::number(lote_.VALIDADE_MES));
    core::mostrarData(evalidade, lote_.VALIDADE);
    equantidade->setText(qtde(lote_.QUANTIDADE));
    epeso_liquido->setText(qtde(lote_.pesoLiquido));
    epeso_bruto->setText(qtde(lote_.pesoBruto));
    etecnico->setText(lote_.TECNICO);
    eregistro->setText(lote_.REG_TECNICO);
    eregistro_ma->setText(lote_.REG_ANVISA);
    ecusto->setText(valor(lote_.VALOR));
    elaudo->setText(lote_.LAUDO_TECNICO);
    eobservacao->setText(lote_.OBSERVACAO);
    ecfop->clear();
}

// Brings the typed fields back into lote_. Batch number, product, name, unit and weights are left
// out: they keep the values from opening the panel or from escolherProduto, so a product code that
// was typed but not confirmed with Enter does not reach lote_.
void PaginaProducao::lerPainel() {
    lote_.FABRICACAO = core::lerCampoData(efabricacao).data;
    // toInt gives 0 for an empty or unreadable text, which means zero months.
    lote_.VALIDADE_MES = emeses->text().trimmed().toInt();
    lote_.VALIDADE = core::lerCampoData(evalidade).data;
    lote_.QUANTIDADE = numero(equantidade);
    lote_.TECNICO = etecnico->text();
    lote_.REG_TECNICO = eregistro->text();
    lote_.REG_ANVISA = eregistro_ma->text();
    // A cost that cannot be read becomes a default Moeda instead of stopping the save.
    lote_.VALOR = core::Moeda::deDigitado(ecusto->text().trimmed()).value_or(core::Moeda());
    lote_.LAUDO_TECNICO = elaudo->text();
    lote_.OBSERVACAO = eobservacao->text();
}

void PaginaProducao::fecharPainel() {
    paginas->setCurrentIndex(0);
    glotes->setFocus();
}

void PaginaProducao::incluir() {
    if (painelAberto())
        return;
    abrirPainel(novoLote(conexao_, hoje()), true);
}

// Reads the batch again from the database, so its state is checked as it is now and not as it was
// when the list was loaded. A batch that has vanished ends the command without a message; a
// processed one gets a notice and stays closed to changes.
void PaginaProducao::alterar() {
    if (painelAberto() || atual() < 0)
        return;
    const std::optional<LoteProducao> l = lerLote(conexao_, lotes_.at(atual()).LOTE);
    if (!l)
        return;
    if (l->SITUACAO == LoteProcessado) {
        core::dialogos().aviso(QStringLiteral("Lote!"), QStringLiteral("Produto já Processado, Verifique!"));
        return;
    }
    abrirPainel(*l, false);
}

// Settles the product of the batch in the panel. An empty code, "000000" or a code without a
// finished product leads to the lookup. If that brings nothing either, the panel stays as it was,
// unless there are no finished products at all: then the panel closes and mostrarFormacao is
// emitted.
void PaginaProducao::escolherProduto(const QString& codigo) {
    std::optional<ProdutoAcabado> p;
    if (!codigo.isEmpty() && codigo != QStringLiteral("000000"))
        p = produtoAcabado(conexao_, codigo);
    if (!p) {
        const std::optional<QString> escolhido = localizarProdutoIndustria();
        if (escolhido)
            p = produtoAcabado(conexao_, *escolhido);
        if (!p) {
            if (produtosAcabados(conexao_).isEmpty()) {
                core::dialogos().erro(QStringLiteral("Rendimentos!"), kSemProdutoIndustria);
                fecharPainel();
                emit mostrarFormacao();
            }
            return;
        }
    }
    // The typed values go into lote_ first; otherwise mostrarPainel below would replace them with
    // the older ones. A quantity typed before the product was chosen thus survives the choice.
    lerPainel();
    preencherProdutoLote(lote_, *p);
    // The weights are read straight from c000025. The block is called on the spot, so the query
    // ends with it, and only the two weights of the batch it returns are used. Without a row,
    // lote_ keeps the weights it has.
    if (const std::optional<LoteProducao> comPesos = [&]() -> std::optional<LoteProducao> {
            db::Consulta q(conexao_, QStringLiteral("select PESO, PESO_LIQUIDO from c000025 where CODIGO = :c"));
            q.param(QStringLiteral("c"), p->codigo);
            if (!q.proxima())
                return std::nullopt;
            LoteProducao l;
            l.pesoBruto = q.real(QStringLiteral("PESO"));
            l.pesoLiquido = q.real(QStringLiteral("PESO_LIQUIDO"));
            return l;
        }()) {
        lote_.pesoBruto = comPesos->pesoBruto;
        lote_.pesoLiquido = comPesos->pesoLiquido;
    }
    mostrarPainel();
    efabricacao->setFocus();
}

// Writes the panel through gravarLote. When that throws, the message is shown and the method ends
// with the panel open and its fields untouched, so the user can correct and save again. On success
// the list is reloaded and set to the saved batch before the panel is renewed or closed.
void PaginaProducao::gravar() {
    if (!painelAberto())
        return;
    lerPainel();
    try {
        gravarLote(conexao_, lote_, novo_);
    } catch (const RecusaProducao& r) {
        mostrarRecusa(r);
        // The refusal is recognised by its exact wording. If that text changes where it is raised,
        // the message still appears but the focus no longer goes to the quantity.
        if (r.texto() == QStringLiteral("Quantidade Inválida, Verifique!"))
            equantidade->setFocus();
        return;
    } catch (const core::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    const QString gravado = lote_.LOTE;
    recarregar();
    irPara(gravado);
    if (novo_) {
        // the panel stays open for the next batch
        abrirPainel(novoLote(conexao_, hoje()), true);
    } else {
        fecharPainel();
    }
}

// Drops lote_ without writing it. A batch being altered is selected again after the reload; a new
// one has no row to return to, hence the empty number.
void PaginaProducao::cancelar() {
    if (!painelAberto())
        return;
    const QString voltar = novo_ ? QString() : lote_.LOTE;
    fecharPainel();
    recarregar();
    if (!voltar.isEmpty())
        irPara(voltar);
}

// The permission is asked before the database is touched. The list is reloaded only if excluirLote
// went through, so after a refusal grid and selection stay as they were.
void PaginaProducao::excluir() {
    if (painelAberto() || atual() < 0)
        return;
    if (!operacaoLiberada(QStringLiteral("Excluir Produção")))
        return;
    if (tentar([&] {
            excluirLote(conexao_, lotes_.at(atual()).LOTE);
            return true;
        }))
        recarregar();
}

void PaginaProducao::processar() {
    if (painelAberto() || atual() < 0)
        return;
    // The number is copied because recarregar replaces lotes_, and irPara needs it afterwards.
    const QString LOTE = lotes_.at(atual()).LOTE;
    const bool processado = tentar([&] {
        // Comes before the question, so the user is not asked to confirm a run that would be
        // refused. No result is tested here: a refusal arrives as an exception, which tentar
        // shows.
        const LoteProducao l = conferirProcessamento(conexao_, LOTE);
        if (!core::dialogos().pergunta(QStringLiteral("Atenção"),
                                       QStringLiteral("Tem certeza que deseja Processar esse lote?")))
            return false;
        QList<RateioGrade> rateio;
        if (produtoUsaGrade(conexao_, l.CODPRODUTO)) {
            // the split is typed before the run's posting, which then holds
            // no row while the user types; left at 0 there is no run
            rateio = novaGradeLote(conexao_, l.CODPRODUTO);
            editarGrade(rateio, l.QUANTIDADE);
            // The sum is a double, so it is compared with a tolerance: 0.1 + 0.2 misses 0.3 by
            // about 5.6e-17 and passes. A split of 10 + 2 for a batch of 12.5 is off by 0.5 and
            // ends the run here, before anything is posted and without a message.
            if (std::fabs(somaRateio(rateio) - l.QUANTIDADE) > 1e-7)
                return false;
        }
        // The bar knows two states, 0 and 1. setValue(1) is reached only if processarLote did not
        // throw, and the bar goes back to 0 once the closing message has been dismissed.
        progresso->setMaximum(1);
        processarLote(conexao_, econexao2_, LOTE, rateio);
        progresso->setValue(1);
        return true;
    });
    if (!processado)
        return;
    core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Processamento concluído com sucesso!"));
    progresso->setValue(0);
    recarregar();
    irPara(LOTE);
}

// The counterpart of processar, in the same order: check, question, step, then reload and return
// to the batch. Answering no gives false, which leaves the list alone and shows nothing more.
void PaginaProducao::cancelarRun() {
    if (painelAberto() || atual() < 0)
        return;
    const QString LOTE = lotes_.at(atual()).LOTE;
    const bool cancelado = tentar([&] {
        conferirCancelamento(conexao_, LOTE);
        if (!core::dialogos().pergunta(QStringLiteral("Atenção"),
                                       QStringLiteral("Tem certeza que deseja Cancelar o Lote Processado?")))
            return false;
        cancelarProcessamento(conexao_, econexao2_, LOTE);
        return true;
    });
    if (!cancelado)
        return;
    core::dialogos().informacao(QString(), QStringLiteral("Cancelamento Processado com sucesso!"));
    progresso->setValue(0);
    recarregar();
    irPara(LOTE);
}

// Edits the stored split of a batch after the same check that a cancellation has to pass. A batch
// without a split ends here without opening the editor. The answer of tentar is not needed, since
// the grid shows nothing of the split.
void PaginaProducao::editarGradeLote() {
    if (painelAberto() || atual() < 0)
        return;
    const QString LOTE = lotes_.at(atual()).LOTE;
    tentar([&] {
        const LoteProducao l = conferirCancelamento(conexao_, LOTE);
        QList<RateioGrade> rateio = gradeDoLote(conexao_, LOTE);
        if (rateio.isEmpty())
            return false;
        // The editor changes rateio in place, so the comparison below needs this copy from before.
        const QList<RateioGrade> antes = rateio;
        editarGrade(rateio, l.QUANTIDADE);
        bool mudou = false;
        // Compares row by row by position, so the editor must keep the number and order of the
        // rows. The exact comparison is meant for values that were left alone: those are the same
        // doubles, and an untouched split is not written again.
        for (int i = 0; i < rateio.size(); ++i)
            mudou = mudou || rateio.at(i).QTDE != antes.at(i).QTDE;
        if (mudou)
            gravarGradeLote(conexao_, LOTE, rateio);
        return true;
    });
}

// Sets the period from the first to the last day of the current month; in February of a leap year
// that is 1 to 29. Whatever the two date fields held is replaced.
void PaginaProducao::presetarPeriodo() {
    const QDate h = hoje();
    core::mostrarData(edata1, QDate(h.year(), h.month(), 1));
    core::mostrarData(edata2, QDate(h.year(), h.month(), h.daysInMonth()));
}

// Resolves the product of the filter row. "000000" or a code without a name leads to the lookup;
// closing it or picking a raw material leaves the filter fields unchanged. Moving the focus on to
// the batch field counts as leaving the product field, so sairCampo then sets the period too.
void PaginaProducao::entrarProdutoFiltro() {
    QString codigo = core::zerarcodigo(eproduto_filtro->text().trimmed(), 6);
    std::optional<QString> nome;
    if (codigo != QStringLiteral("000000"))
        nome = nomeProdutoLote(conexao_, codigo);
    if (!nome) {
        const std::optional<QString> escolhido = localizarProduto();
        if (!escolhido)
            return;
        if (ehMateriaPrima(conexao_, *escolhido)) {
            core::dialogos().aviso(QStringLiteral("Rendimentos!"),
                                   QStringLiteral("Produto Inválido (Matéria-Prima), Verifique!"));
            return;
        }
        codigo = *escolhido;
        nome = nomeProdutoLote(conexao_, codigo);
    }
    eproduto_filtro->setText(codigo);
    lproduto_filtro->setText(nome.value_or(QString()));
    elote_filtro->setFocus();
}

// Leaving the batch field sets the period anew, so dates typed before it are lost; a period of
// one's own has to be entered afterwards.
void PaginaProducao::sairLoteFiltro() {
    elote_filtro->setText(core::zerarcodigo(elote_filtro->text().trimmed(), 10));
    presetarPeriodo();
}

void PaginaProducao::filtrar() {
    FiltroLotes f;
    f.codproduto = eproduto_filtro->text().trimmed().left(6);
    f.lote = elote_filtro->text().trimmed();
    const auto [de, ate] = periodo();
    f.de = de;
    f.ate = ate;
    lotes_ = listarLotes(conexao_, f);
    // Clears the current cell so that mostrarLotes starts at the first batch found. Otherwise the
    // old row number would stay current wherever the new list is long enough.
    glotes->setCurrentCell(-1, -1);
    mostrarLotes();
    // Product and batch are emptied once the query has used them, so they do not carry over into
    // the next filter; the two dates stay.
    eproduto_filtro->clear();
    lproduto_filtro->clear();
    elote_filtro->clear();
}

// Called by eventFilter when a field loses the focus for good. In the filter row this forms a
// chain: product and batch set the period, and leaving the end date runs the filter, so Enter from
// field to field is enough without the button.
void PaginaProducao::sairCampo(QWidget* w) {
    if (w == emeses || w == epeso_liquido || w == epeso_bruto || w == ecusto) {
        // Leaving one of these four fields works out the validity again from the manufacturing
        // date and the months, replacing what evalidade showed.
        core::mostrarData(evalidade, validadeLote(core::lerCampoData(efabricacao).data,
                                                  emeses->text().trimmed().toInt()));
    } else if (w == equantidade) {
        // Covers an empty or unreadable text as well, since numero turns both into 0. The focus
        // goes back to the quantity after the message.
        if (numero(equantidade) == 0) {
            core::dialogos().erro(QStringLiteral("Produção!"), QStringLiteral("Quantidade Inválida, Verifique!"));
            equantidade->setFocus();
        }
    } else if (w == elote_filtro) {
        sairLoteFiltro();
    } else if (w == eproduto_filtro && !eproduto_filtro->text().trimmed().isEmpty()) {
        presetarPeriodo();
    } else if (w == edata2) {
        filtrar();
    }
}

// Sees the events of each line edit before the field does. Returning true swallows the key;
// whatever is not handled here goes on to the field and, if the field ignores it, to keyPressEvent
// of the page.
bool PaginaProducao::eventFilter(QObject* o, QEvent* e) {
    auto* w = qobject_cast<QLineEdit*>(o);
    if (!w)
        return QWidget::eventFilter(o, e);
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
        QPalette p = w->palette();
        // Read-only fields keep their normal background even with the focus. The colour to go back
        // to comes from the style, so nothing has to be remembered for each field.
        p.setColor(QPalette::Base, e->type() == QEvent::FocusIn && !w->isReadOnly()
                                       ? kCorFoco
                                       : w->style()->standardPalette().color(QPalette::Base));
        w->setPalette(p);
        // a message box or a lookup taking the focus is no leaving of the field
        if (e->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason &&
            static_cast<QFocusEvent*>(e)->reason() != Qt::ActiveWindowFocusReason)
            sairCampo(w);
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (w == eproduto) {
            if (enter) {
                escolherProduto(core::zerarcodigo(eproduto->text().trimmed(), 6));
                return true;
            }
            // a letter opens the finished-product lookup; digits type a code
            if (!k->text().isEmpty() && k->text().front().isLetter()) {
                // The empty code sends escolherProduto straight to the lookup. The letter is
                // swallowed and never appears in the field.
                escolherProduto(QString());
                return true;
            }
        } else if (w == eproduto_filtro && enter) {
            entrarProdutoFiltro();
            return true;
        }
        // Moving on makes the old field lose the focus, which is what runs sairCampo. The key is
        // swallowed because an Enter reaching a surrounding QDialog could press its default
        // button.
        if (enter) {
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

// An open panel has its own keys: F2 and F3 both save, Escape cancels. The early return keeps F4,
// F5, F6 and Delete from acting on the list hidden behind it.
void PaginaProducao::keyPressEvent(QKeyEvent* e) {
    if (painelAberto()) {
        if (e->key() == Qt::Key_F3 || e->key() == Qt::Key_F2)
            gravar();
        else if (e->key() == Qt::Key_Escape)
            cancelar();
        else
            QWidget::keyPressEvent(e);
        return;
    }
    switch (e->key()) {
    case Qt::Key_F2: incluir(); break;
    case Qt::Key_F3: alterar(); break;
    case Qt::Key_F4: processar(); break;
    case Qt::Key_F5: cancelarRun(); break;
    case Qt::Key_F6: filtrar(); break;
    // An editable line edit uses Delete for its own text, so the key gets here only when the focus
    // is elsewhere, for instance on the grid.
    case Qt::Key_Delete: excluir(); break;
    case Qt::Key_Escape: emit sair(); break;
    // F7 "Produto", F8 "Inc Despesa", F9 "Alt Despesa", F10 "Relatorio" do nothing
    default: QWidget::keyPressEvent(e);
    }
}

}  // namespace produtos
