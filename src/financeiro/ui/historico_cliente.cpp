/*
 * Shows what a client bought, owes and paid, in grids that are filled from queries and never
 * edited. carregar loads everything for one client; a double-click on a sale then narrows the
 * products and the open instalments to it, and a double-click on an instalment opens a side panel
 * with its receipts. The rows of the sale and instalment grids match vendas_, abertas_ and pagas_
 * by index, and the double-click handlers rely on that. Database errors are caught and shown here,
 * so they do not reach the client screen.
 */
#include "financeiro/ui/historico_cliente.h"

#include "core/dialogos.h"
#include "core/modulo.h"
#include "db/erro.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cadastros {

namespace {

// Common set-up for the page's list grids: read-only, with whole single rows selected, so that a
// double-click stands for one record. The rows are not sortable; sorting would break the match
// between row number and list index.
QTableWidget* grade(const QStringList& titulos) {
    auto* g = new QTableWidget(0, int(titulos.size()));
    g->setHorizontalHeaderLabels(titulos);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    g->verticalHeader()->setDefaultSectionSize(20);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// The caller passes the new item to setItem, which makes the table its owner.
QTableWidgetItem* celula(const QString& texto, bool numero = false) {
    auto* i = new QTableWidgetItem(texto);
    if (numero)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

// A missing date gives an empty cell.
QString dataTexto(const QDateTime& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// Three decimals in Brazilian notation: 1234.5 becomes "1.234,500".
QString quantidade(double q) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(q, 'f', 3); }

// The state icon of an instalment row: a coloured mark per situacao2.
QTableWidgetItem* estado(const std::optional<int>& s) {
    static const struct {
        const char* texto;
        Qt::GlobalColor cor;
    } estados[] = {{"", Qt::white},      {"A vencer", Qt::blue},      {"Paga", Qt::darkGreen},
                   {"Vencida", Qt::red}, {"Vence hoje", Qt::darkYellow}, {"Crédito", Qt::darkCyan}};
    // A missing state or one outside 1 to 5 falls back to entry 0, a white mark with no tooltip.
    // *s is read only after the range test has passed, which a missing value, taken as 0, cannot
    // do. State 3 gives the red "Vencida" mark.
    const int i = s.value_or(0) >= 1 && s.value_or(0) <= 5 ? *s : 0;
    auto* item = new QTableWidgetItem(QStringLiteral("●"));
    item->setForeground(estados[i].cor);
    item->setToolTip(QString::fromUtf8(estados[i].texto));
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

QLabel* rotuloValor() {
    auto* l = new QLabel;
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(90);
    l->setStyleSheet(QStringLiteral("font-weight: bold"));
    return l;
}

}  // namespace

// Builds the page from top to bottom: sales beside products, instalments beside the receipts
// panel, then the twelve months. No data is read here; carregar does that once a client is known.
PaginaHistoricoCliente::PaginaHistoricoCliente(QWidget* pai) : PaginaCliente(pai) {
    setObjectName(QStringLiteral("phistorico"));
    auto* raiz = new QVBoxLayout(this);
    auto* cima = new QHBoxLayout;

    auto* gbvendas = new QGroupBox(QStringLiteral("HISTÓRICO DE COMPRAS"));
    auto* lv = new QVBoxLayout(gbvendas);
    gvendas = grade({QStringLiteral("NÚMERO"), QStringLiteral("DATA"), QStringLiteral("TOTAL")});
    lv->addWidget(gvendas);
    auto* ltc = new QHBoxLayout;
    ltc->addWidget(new QLabel(QStringLiteral("TOTAL/COMPRAS:")));
    ltotal_compras = rotuloValor();
    ltc->addWidget(ltotal_compras);
    lv->addLayout(ltc);
    cima->addWidget(gbvendas, 2);

    gbprodutos = new QGroupBox(QStringLiteral("PRODUTOS COMPRADOS [TODAS AS NOTAS]"));
    auto* lp = new QVBoxLayout(gbprodutos);
    gprodutos = grade({QStringLiteral("CÓDIGO"), QStringLiteral("PRODUTO"), QStringLiteral("UN."),
                       QStringLiteral("QTDE"), QStringLiteral("PREÇO"), QStringLiteral("TOTAL"),
                       QStringLiteral("SERIAL")});
    gprodutos->setColumnWidth(1, 200);
    lp->addWidget(gprodutos);
    cima->addWidget(gbprodutos, 5);
    raiz->addLayout(cima, 3);

    auto* gbprestacoes = new QGroupBox(QStringLiteral("PRESTAÇÕES"));
    auto* lpr = new QVBoxLayout(gbprestacoes);
    pcprestacoes = new QTabWidget;
    auto* pabertas = new QWidget;
    auto* la = new QVBoxLayout(pabertas);
    gabertas = grade({QStringLiteral("?"), QStringLiteral("VENCTO."), QStringLiteral("DOCTO."), QStringLiteral("VALOR"),
                      QStringLiteral("V.PAGO"), QStringLiteral("LÍQUIDO"), QStringLiteral("JUROS"),
                      QStringLiteral("DIAS"), QStringLiteral("RESTANTE")});
    gabertas->setColumnWidth(0, 24);
    la->addWidget(gabertas);
    auto* lt = new QHBoxLayout;
    lt->addStretch();
    ltotal_original = rotuloValor();
    ljuros = rotuloValor();
    ltotal = rotuloValor();
    lt->addWidget(new QLabel(QStringLiteral("TOTAL ORIGINAL:")));
    lt->addWidget(ltotal_original);
    lt->addWidget(new QLabel(QStringLiteral("JUROS:")));
    lt->addWidget(ljuros);
    lt->addWidget(new QLabel(QStringLiteral("TOTAL:")));
    lt->addWidget(ltotal);
    la->addLayout(lt);
    pcprestacoes->addTab(pabertas, QStringLiteral("A RECEBER"));
    auto* ppagas = new QWidget;
    auto* lpg = new QVBoxLayout(ppagas);
    gpagas = grade({QStringLiteral("VENCTO."), QStringLiteral("DOCTO."), QStringLiteral("VALOR"),
                    QStringLiteral("V.PAGO")});
    lpg->addWidget(gpagas);
    auto* ltp = new QHBoxLayout;
    ltp->addStretch();
    ltp->addWidget(new QLabel(QStringLiteral("TOTAL:")));
    ltotal_pago = rotuloValor();
    ltp->addWidget(ltotal_pago);
    lpg->addLayout(ltp);
    pcprestacoes->addTab(ppagas, QStringLiteral("RECEBIDAS"));
    lpr->addWidget(pcprestacoes);
    auto* banner = new QLabel(QStringLiteral("DUPLO CLIQUE - Verificar pagamentos"));
    banner->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold"));
    lpr->addWidget(banner);

    auto* baixo = new QHBoxLayout;
    baixo->addWidget(gbprestacoes, 1);
    ppagamentos = new QGroupBox(QStringLiteral("PAGAMENTOS"));
    auto* lpag = new QVBoxLayout(ppagamentos);
    auto* bx = new QPushButton(QStringLiteral("X"));
    // Without this, Enter pressed elsewhere in a surrounding dialog could press this button.
    bx->setAutoDefault(false);
    bx->setMaximumWidth(28);
    lpag->addWidget(bx, 0, Qt::AlignRight);
    lpagamentos = new QListWidget;
    // A fixed-pitch font keeps any columns inside the receipt lines aligned, since each receipt is
    // one plain text line.
    lpagamentos->setFont(QFont(QStringLiteral("DejaVu Sans Mono")));
    lpag->addWidget(lpagamentos);
    ppagamentos->setMinimumWidth(240);
    // Stays hidden until mostrarPagamentos has something to show; the X button and carregar hide
    // it again.
    ppagamentos->hide();
    baixo->addWidget(ppagamentos);
    raiz->addLayout(baixo, 3);

    auto* gbmeses = new QGroupBox(QStringLiteral("Movimento de Mensal de compras (Últimos 12 Meses)"));
    auto* lm = new QVBoxLayout(gbmeses);
    // One row with a column per month. The headings are set in carregar, because they come with
    // the totals.
    gmeses = new QTableWidget(1, 12);
    gmeses->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gmeses->verticalHeader()->setVisible(false);
    gmeses->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Room for the header and one row only, so that this grid does not take height from the lists
    // above.
    gmeses->setFixedHeight(gmeses->horizontalHeader()->sizeHint().height() + 26);
    lm->addWidget(gmeses);
    raiz->addWidget(gbmeses);

    connect(bx, &QPushButton::clicked, ppagamentos, &QWidget::hide);
    // The signal carries row and column; these handlers take only the row, as any cell of it
    // stands for the same record.
    connect(gvendas, &QTableWidget::cellDoubleClicked, this, [this](int l) { restringirVenda(l); });
    connect(gabertas, &QTableWidget::cellDoubleClicked, this, [this](int l) { mostrarPagamentos(false, l); });
    connect(gpagas, &QTableWidget::cellDoubleClicked, this, [this](int l) { mostrarPagamentos(true, l); });
}

// Also undoes what restringirVenda narrowed: the title, the products and the open instalments go
// back to covering all sales. The lists are emptied before the first query, so rows of the
// previous client are not left for the double-click handlers to pick up.
void PaginaHistoricoCliente::carregar(const QString& codcliente) {
    cliente_ = codcliente;
    ppagamentos->hide();
    gbprodutos->setTitle(QStringLiteral("PRODUTOS COMPRADOS [TODAS AS NOTAS]"));
    gvendas->setRowCount(0);
    gprodutos->setRowCount(0);
    vendas_.clear();
    abertas_.clear();
    pagas_.clear();
    // Read once, so that the months, the open and the paid instalments are all worked out for the
    // same day.
    const QDate hoje = QDate::currentDate();
    try {
        db::Conexao& c = core::frmmodulo().Conexao;
        // The interest settings are read on the first load and kept as long as the page lives; a
        // later change to them is not picked up by this page.
        if (!cfg_)
            cfg_ = financeiro::lerConfiguracaoJuros(c);
        const MesesCompras meses = comprasMensais(c, codcliente, hoje);
        // titulos and totais share the index j. A month without a total is left blank, which keeps
        // it apart from a total of zero.
        for (int j = 0; j < 12; ++j) {
            gmeses->setHorizontalHeaderItem(j, new QTableWidgetItem(meses.titulos[size_t(j)]));
            const auto& t = meses.totais[size_t(j)];
            gmeses->setItem(0, j, celula(t ? formatarValor(*t) : QString(), true));
        }
        // With no client the months have already been laid out, the total is shown for an empty
        // value and the instalment grids are redrawn from the emptied lists. This return skips the
        // call at the end of the method, hence the one made here.
        if (codcliente.isEmpty()) {
            ltotal_compras->setText(formatarValor({}));
            mostrarParcelas();
            return;
        }
        ltotal_compras->setText(formatarValor(totalCompras(c, codcliente)));
        vendas_ = vendasCliente(c, codcliente);
        gvendas->setRowCount(int(vendas_.size()));
        for (int i = 0; i < vendas_.size(); ++i) {
            gvendas->setItem(i, 0, celula(vendas_[i].CODIGO));
            gvendas->setItem(i, 1, celula(dataTexto(vendas_[i].DATA)));
            gvendas->setItem(i, 2, celula(formatarValor(vendas_[i].TOTAL), true));
        }
        mostrarProdutos(produtosComprados(c, codcliente));
        // The argument 1 asks for the open instalments and 2 for the paid ones.
        abertas_ = financeiro::parcelasCliente(c, codcliente, 1, hoje, *cfg_);
        pagas_ = financeiro::parcelasCliente(c, codcliente, 2, hoje, *cfg_);
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    // Outside the try, so the grids and totals are redrawn from the lists after an error as well.
    mostrarParcelas();
}

// Replaces the whole grid. Used both for all sales and for a single one; only the caller knows
// which, so the caller sets the title of the group.
void PaginaHistoricoCliente::mostrarProdutos(const QList<ProdutoComprado>& produtos) {
    gprodutos->setRowCount(int(produtos.size()));
    for (int i = 0; i < produtos.size(); ++i) {
        const ProdutoComprado& p = produtos[i];
        gprodutos->setItem(i, 0, celula(p.CODPRODUTO));
        gprodutos->setItem(i, 1, celula(p.PRODUTO));
        gprodutos->setItem(i, 2, celula(p.UNIDADE));
        gprodutos->setItem(i, 3, celula(quantidade(p.QTDE), true));
        gprodutos->setItem(i, 4, celula(formatarValor(p.UNITARIO), true));
        gprodutos->setItem(i, 5, celula(formatarValor(p.TOTAL), true));
        gprodutos->setItem(i, 6, celula(p.SERIAL));
    }
}

// Redraws both instalment grids and the four totals from abertas_ and pagas_ without querying, so
// it must be called after either list changes.
void PaginaHistoricoCliente::mostrarParcelas() {
    gabertas->setRowCount(int(abertas_.size()));
    for (int i = 0; i < abertas_.size(); ++i) {
        const financeiro::ParcelaCliente& p = abertas_[i];
        gabertas->setItem(i, 0, estado(p.calculo.situacao2));
        gabertas->setItem(i, 1, celula(dataTexto(p.DATA_VENCIMENTO)));
        gabertas->setItem(i, 2, celula(p.DOCUMENTO));
        gabertas->setItem(i, 3, celula(formatarValor(p.VALOR_ORIGINAL), true));
        gabertas->setItem(i, 4, celula(formatarValor(p.VALOR_PAGO), true));
        gabertas->setItem(i, 5, celula(formatarValor(p.VALOR_ATUAL), true));
        // Interest and days are optional in the calculation; where they are missing the cell stays
        // blank instead of showing a zero.
        gabertas->setItem(i, 6, celula(p.calculo.juros ? formatarValor(*p.calculo.juros) : QString(), true));
        gabertas->setItem(i, 7, celula(p.calculo.DIAS ? QString::number(*p.calculo.DIAS) : QString(), true));
        gabertas->setItem(i, 8, celula(formatarValor(p.calculo.RESTANTE), true));
    }
    gpagas->setRowCount(int(pagas_.size()));
    for (int i = 0; i < pagas_.size(); ++i) {
        const financeiro::ParcelaCliente& p = pagas_[i];
        gpagas->setItem(i, 0, celula(dataTexto(p.DATA_VENCIMENTO)));
        gpagas->setItem(i, 1, celula(p.DOCUMENTO));
        gpagas->setItem(i, 2, celula(formatarValor(p.VALOR_ORIGINAL), true));
        gpagas->setItem(i, 3, celula(formatarValor(p.VALOR_PAGO), true));
    }
    // The totals come from the lists as they stand. After restringirVenda, original, interest and
    // total are therefore worked out with the open instalments of just one sale in the list.
    const financeiro::TotaisParcelas t = financeiro::totaisParcelas(abertas_, pagas_);
    ltotal_original->setText(formatarValor(t.original));
    ljuros->setText(formatarValor(t.juros));
    ltotal->setText(formatarValor(t.total));
    ltotal_pago->setText(formatarValor(t.pago));
}

void PaginaHistoricoCliente::restringirVenda(int linha) {
    // cfg_ is empty when the settings could not be read in carregar; it is dereferenced below, so
    // without it there is nothing to do.
    if (linha < 0 || linha >= vendas_.size() || !cfg_)
        return;
    const QString venda = vendas_[linha].CODIGO;
    try {
        db::Conexao& c = core::frmmodulo().Conexao;
        mostrarProdutos(produtosComprados(c, cliente_, venda));
        // The title changes only after the products were read, so a failed query does not label
        // the old products with the new sale.
        gbprodutos->setTitle(QStringLiteral("PRODUTOS COMPRADOS [NOTA: ") + venda + QLatin1Char(']'));
        // Only this call receives the sale. The paid list is read again for the whole client, so
        // the received tab is not narrowed.
        abertas_ = financeiro::parcelasCliente(c, cliente_, 1, QDate::currentDate(), *cfg_, venda);
        pagas_ = financeiro::parcelasCliente(c, cliente_, 2, QDate::currentDate(), *cfg_);
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    mostrarParcelas();
}

void PaginaHistoricoCliente::mostrarPagamentos(bool recebidas, int linha) {
    // recebidas says which grid was clicked, and so which list the row number belongs to.
    const QList<financeiro::ParcelaCliente>& lista = recebidas ? pagas_ : abertas_;
    if (linha < 0 || linha >= lista.size())
        return;
    const financeiro::ParcelaCliente& p = lista[linha];
    // An open instalment with nothing paid so far has no receipts to list, so the panel is left as
    // it is.
    if (!recebidas && p.VALOR_PAGO.ehZero())
        return;
    try {
        // The query runs before the panel is cleared: if it fails, the receipts already on display
        // stay there.
        const QStringList linhas = financeiro::pagamentosParcela(core::frmmodulo().Conexao, p);
        lpagamentos->clear();
        lpagamentos->addItems(linhas);
        ppagamentos->show();
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
}

}  // namespace cadastros
