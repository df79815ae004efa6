/*
 * Runs the accounts receivable screen, which lists installments by client, status and dates or by
 * slip or booklet number, and starts receipt, renegotiation, changes, deletion, reversal and bank
 * slips on them. filtrar and pesquisar each build a ListaParcelas and pass it to mostrarLista,
 * which shows the first rows and lets a timer fetch the rest through lerMais. Ticks live in FILTRO
 * of each row and their sums in selecao_, so both must change together. Work that needs the whole
 * list calls completarLista first. Most operations end in filtrar, which rereads the list and
 * drops the ticks. Two small dialogs edit one installment and the interest settings.
 */
#include "financeiro/ui/contasreceber.h"

#include "cadastros/ui/xloc_cliente.h"
#include "core/dialogos.h"
#include "core/indisponivel.h"
#include "core/logs.h"
#include "core/ui/campos.h"
#include "core/ui/direitos_controles.h"
#include "core/ui/teclado.h"
#include "db/erro.h"
#include "financeiro/plano.h"
#include "financeiro/ui/falhas.h"
#include "financeiro/ui/recebimento.h"
#include "caixa/movimento_caixa.h"
#include "core/logs.h"
#include "financeiro/ui/lancamento_manual.h"
#include "financeiro/ui/renegociacao.h"
#include "core/configuracoes.h"
#include "core/modulo.h"
#include "financeiro/duplicata_receber.h"
#include "financeiro/ui/config_cobranca.h"
#include "financeiro/ui/contasreceber_boleto.h"
#include "financeiro/ui/contasreceber_cedente.h"
#include "financeiro/ui/contasreceber_duplicata.h"
#include "financeiro/ui/contasreceber_impressao.h"
#include "financeiro/ui/contasreceber_tipoboleto.h"
#include "financeiro/ui/lista_receber2.h"
#include "platform/ui/visualizador.h"
#include "platform/impressora_bruta.h"
#include "platform/mascara.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <tuple>

namespace financeiro {

using core::Moeda;

namespace {

const QString kMascara = QStringLiteral("###,###,##0.00");
// A screenful comes at once; the rest follows in blocks while the user looks.
constexpr int kPrimeiraTela = 60;
// Rows read per timer tick. The window does not answer while a block is being read, so a larger
// value means fewer but longer pauses.
constexpr int kBloco = 2000;

QString dinheiro(Moeda v) { return platform::formatarMascara(v.toDouble(), kMascara); }
// An invalid date becomes an empty text, so an installment not yet paid shows a blank payment
// date.
QString textoData(const QDateTime& d) { return d.isValid() ? d.date().toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// Indexed by situacao2 minus one, like the colours in iconeSituacao. The tooltip and the legend
// both read from here, so the order of the two lists must stay the same.
const QStringList& textosSituacao() {
    static const QStringList t = {QStringLiteral("A vencer"), QStringLiteral("Pagas"), QStringLiteral("Vencidas"),
                                  QStringLiteral("Vencendo Hoje"), QStringLiteral("Crédito do Cliente")};
    return t;
}

// The status icons: one colour per situacao2.
QIcon iconeSituacao(int s) {
    static const QColor cores[] = {QColor(30, 100, 220), QColor(40, 160, 60), QColor(210, 40, 40),
                                   QColor(240, 150, 0), QColor(140, 60, 180)};
    // Valid values run from 1 to 5. Rows without a status arrive here as 0 and get a null icon
    // instead of reading before the start of the colour array.
    if (s < 1 || s > 5)
        return {};
    QPixmap p(12, 12);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(cores[s - 1]);
    g.setPen(Qt::NoPen);
    g.drawEllipse(1, 1, 10, 10);
    return QIcon(p);
}

QPushButton* botao(const QString& texto, const char* nome, QBoxLayout* l) {
    auto* b = new QPushButton(texto);
    b->setObjectName(QLatin1String(nome));
    // In a QDialog, Enter would otherwise press an auto-default button. Here Enter belongs to the
    // text boxes and the grid, which handle it themselves.
    b->setAutoDefault(false);
    l->addWidget(b);
    return b;
}

// Creates the bold labels that carry values. A width of 0 leaves the minimum width alone; any
// other value keeps the neighbours from shifting when the text changes.
QLabel* valorRotulo(int largura = 0) {
    auto* l = new QLabel;
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    if (largura)
        l->setMinimumWidth(largura);
    return l;
}


// The order is shared by the header titles, the width table in the constructor and the switch in
// data(). cColunas comes last and so equals the number of columns, 15; a new column has to be
// added in all of these places.
enum Coluna { cS, cSit, cCliente, cVenda, cNumVenda, cFiscal, cDocumento, cVencimento, cOriginal, cPago, cDataPgto,
              cAtual, cJuros, cDias, cLiquido, cColunas };

}  // namespace

ModeloParcelas::ModeloParcelas(QObject* pai) : QAbstractTableModel(pai) {}

// Keeps a bare pointer to the vector and owns nothing. The vector may grow behind it, since the
// pointer is to the vector and not to its elements, but it must be swapped here before the list
// that holds it is destroyed.
void ModeloParcelas::definir(std::vector<ParcelaDaLista>* linhas) {
    beginResetModel();
    linhas_ = linhas;
    endResetModel();
}

// Called after the vector has already grown, with the row count from before. Only the new span is
// announced, so the current row and the scroll position survive: with 60 rows before and 2060 now,
// rows 60 to 2059 are inserted. Nothing is announced when a read brought no rows.
void ModeloParcelas::cresceu(int antes) {
    const int agora = rowCount();
    if (agora <= antes)
        return;
    beginInsertRows({}, antes, agora - 1);
    endInsertRows();
}

// Announces the whole row, because a tick may be changed together with other values of the same
// installment.
void ModeloParcelas::linhaMudou(int linha) {
    emit dataChanged(index(linha, 0), index(linha, cColunas - 1));
}

// A valid parent means a child of some cell. The table is flat, so that count is 0, as it also is
// before any vector has been set.
int ModeloParcelas::rowCount(const QModelIndex& p) const {
    return p.isValid() || !linhas_ ? 0 : int(linhas_->size());
}

int ModeloParcelas::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : cColunas; }

QVariant ModeloParcelas::headerData(int secao, Qt::Orientation o, int papel) const {
    static const QStringList titulos = {
        QStringLiteral("S"),        QStringLiteral(" ?"),         QStringLiteral("CLIENTE"),    QStringLiteral("Data Venda"),
        QStringLiteral("Venda/Nº"), QStringLiteral("C.Fiscal"),   QStringLiteral("Documento"),  QStringLiteral("Vencimento"),
        QStringLiteral("Vlr.Orignal"), QStringLiteral("Vlr.Pago"), QStringLiteral("Data Pgto"), QStringLiteral("Vlr.Atual"),
        QStringLiteral("Juros/Multa"), QStringLiteral("Dias"),     QStringLiteral("Líquido")};
    if (o == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < titulos.size())
        return titulos[secao];
    return QAbstractTableModel::headerData(secao, o, papel);
}

// Answers each role on its own and leaves only the display text to the switch. The tick and status
// columns have no text, so they fall through to the default there.
QVariant ModeloParcelas::data(const QModelIndex& i, int papel) const {
    if (!i.isValid() || !linhas_ || i.row() >= int(linhas_->size()))
        return {};
    const ParcelaDaLista& l = (*linhas_)[size_t(i.row())];
    const int c = i.column();
    // The box is only drawn from FILTRO. Ticking goes through marcar, which also brings the sums
    // in selecao_ up to date.
    if (papel == Qt::CheckStateRole && c == cS)
        return l.FILTRO == 1 ? Qt::Checked : Qt::Unchecked;
    if (papel == Qt::DecorationRole && c == cSit)
        return iconeSituacao(l.calculo.situacao2.value_or(0));
    if (papel == Qt::ToolTipRole && c == cSit) {
        const int s = l.calculo.situacao2.value_or(0);
        return s >= 1 && s <= 5 ? textosSituacao()[s - 1] : QString();
    }
    if (papel == Qt::TextAlignmentRole && (c == cOriginal || c == cPago || c == cAtual || c == cJuros || c == cDias || c == cLiquido))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // Status 3 is overdue and paints the text of the entire row red. An unset optional never
    // equals 3, so rows without a status keep the normal colour.
    if (papel == Qt::ForegroundRole && l.calculo.situacao2 == 3)
        return QColor(Qt::red);
    if (papel != Qt::DisplayRole)
        return {};
    switch (c) {
    case cCliente: return l.nome_cli;
    case cVenda: return textoData(l.DATA_EMISSAO);
    case cNumVenda: return l.CODVENDA;
    case cFiscal: return l.NUMERO_CUPOM;
    case cDocumento: return l.DOCUMENTO;
    case cVencimento: return textoData(l.DATA_VENCIMENTO);
    case cOriginal: return dinheiro(l.VALOR_ORIGINAL);
    case cPago: return dinheiro(l.VALOR_PAGO);
    case cDataPgto: return textoData(l.DATA_PAGAMENTO);
    case cAtual: return dinheiro(l.VALOR_ATUAL);
    // Interest and days are optional results of the calculation: when unset the cell stays blank,
    // which differs from a calculated zero.
    case cJuros: return l.calculo.juros ? dinheiro(*l.calculo.juros) : QString();
    case cDias: return l.calculo.DIAS ? QString::number(*l.calculo.DIAS) : QString();
    case cLiquido: return dinheiro(l.restante());
    default: return {};
    }
}

// Builds the three tabs, the filter bar and the buttons, then connects them. The list is not read
// here; that waits until showEvent has run, when the interest settings are known too.
Tfrmcontasreceber::Tfrmcontasreceber(const AmbienteReceber& ambiente, QWidget* pai) : QDialog(pai), amb_(ambiente) {
    setObjectName(QStringLiteral("frmcontasreceber"));
    setWindowTitle(QStringLiteral("CONTAS A RECEBER | Módulo de Consulta e Baixa"));
    resize(1280, 680);
    auto* l = new QVBoxLayout(this);

    // filter bar
    auto* f1 = new QHBoxLayout;
    f1->addWidget(new QLabel(QStringLiteral("Cliente:")));
    ecliente = new QLineEdit;
    ecliente->setObjectName(QStringLiteral("ecliente"));
    core::campoMaiusculas(ecliente);
    f1->addWidget(ecliente, 3);
    bcliente = new QPushButton(QStringLiteral("..."));
    bcliente->setObjectName(QStringLiteral("bcliente"));
    bcliente->setAutoDefault(false);
    bcliente->setFixedWidth(28);
    f1->addWidget(bcliente);
    f1->addWidget(new QLabel(QStringLiteral("Código:")));
    lcodigo = valorRotulo(60);
    f1->addWidget(lcodigo);
    f1->addSpacing(10);
    f1->addWidget(new QLabel(QStringLiteral("Boleto:")));
    eboleto = new QLineEdit;
    eboleto->setObjectName(QStringLiteral("eboleto"));
    f1->addWidget(eboleto, 1);
    f1->addWidget(new QLabel(QStringLiteral("Carnê:")));
    ecarne = new QLineEdit;
    ecarne->setObjectName(QStringLiteral("ecarne"));
    f1->addWidget(ecarne, 1);
    l->addLayout(f1);

    auto* f2 = new QHBoxLayout;
    f2->addWidget(new QLabel(QStringLiteral("Ordem:")));
    cordem = new QComboBox;
    cordem->addItems({QStringLiteral("Data Venda"), QStringLiteral("Venda/Nº"), QStringLiteral("Documento"),
                      QStringLiteral("Vencimento"), QStringLiteral("Data Pgto")});
    // Starts on the last entry, the payment date. The index is cast straight to Ordem when
    // filtering, so the entries must keep the order of that enum's values.
    cordem->setCurrentIndex(4);
    f2->addWidget(cordem);
    f2->addWidget(new QLabel(QStringLiteral("F10 | Situação:")));
    csituacao = new QComboBox;
    csituacao->addItems({QStringLiteral("Abertas"), QStringLiteral("Vencidas"), QStringLiteral("Recebidas"),
                         QStringLiteral("Todas")});
    f2->addWidget(csituacao);
    f2->addWidget(new QLabel(QStringLiteral("Data Filtro:")));
    cdatafiltro = new QComboBox;
    cdatafiltro->addItems({QStringLiteral("Data Venda"), QStringLiteral("Data Vencimento"), QStringLiteral("Data Pgto")});
    f2->addWidget(cdatafiltro);
    auto dataEdit = [] (const QDate& d) {
        auto* e = new QDateEdit(d);
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setCalendarPopup(true);
        return e;
    };
    // The default range is wide enough that the date filter has practically no effect until the
    // user narrows it.
    edata1 = dataEdit(QDate(2001, 1, 1));
    edata2 = dataEdit(QDate(2099, 12, 31));
    f2->addWidget(edata1);
    f2->addWidget(new QLabel(QStringLiteral("a")));
    f2->addWidget(edata2);
    bfiltrar = new QPushButton(QStringLiteral("Filtrar"));
    bfiltrar->setObjectName(QStringLiteral("bfiltrar"));
    bfiltrar->setAutoDefault(false);
    f2->addWidget(bfiltrar);
    f2->addStretch();
    l->addLayout(f2);

    auto* f3 = new QHBoxLayout;
    f3->addWidget(new QLabel(QStringLiteral("Endereço:")));
    lendereco = valorRotulo();
    f3->addWidget(lendereco, 1);
    f3->addWidget(new QLabel(QStringLiteral("CPF/CNPJ:")));
    lcpf = valorRotulo(130);
    f3->addWidget(lcpf);
    f3->addWidget(new QLabel(QStringLiteral("Limite:")));
    llimite = valorRotulo(90);
    f3->addWidget(llimite);
    l->addLayout(f3);

    paginas = new QTabWidget;
    // "F1 | Relação de Contas"
    auto* lista = new QWidget;
    auto* ll = new QVBoxLayout(lista);
    ll->setContentsMargins(2, 2, 2, 2);
    modelo = new ModeloParcelas(this);
    grade = new QTableView;
    grade->setObjectName(QStringLiteral("grade"));
    grade->setModel(modelo);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->verticalHeader()->hide();
    grade->verticalHeader()->setDefaultSectionSize(20);
    grade->horizontalHeader()->setSectionResizeMode(cCliente, QHeaderView::Stretch);
    // One width per column in the order of Coluna. The 0 belongs to the client column, which
    // stretches over the remaining space and so gets no fixed width.
    const int larguras[] = {24, 28, 0, 82, 74, 64, 120, 82, 80, 80, 82, 80, 80, 44, 84};
    for (int c = 0; c < cColunas; ++c)
        if (larguras[c])
            grade->setColumnWidth(c, larguras[c]);
    grade->installEventFilter(this);
    ll->addWidget(grade, 1);

    auto* abaixo = new QHBoxLayout;
    auto* info = new QGridLayout;
    info->addWidget(new QLabel(QStringLiteral("Retirado Por:")), 0, 0);
    lretirado = valorRotulo(160);
    info->addWidget(lretirado, 0, 1);
    info->addWidget(new QLabel(QStringLiteral("Tipo:")), 1, 0);
    ltipo = valorRotulo(160);
    info->addWidget(ltipo, 1, 1);
    abaixo->addLayout(info);
    pboleto = new QGroupBox;
    pboleto->setObjectName(QStringLiteral("pboleto"));
    auto* gb = new QGridLayout(pboleto);
    gb->setContentsMargins(6, 4, 6, 4);
    gb->addWidget(new QLabel(QStringLiteral("Nosso Número:")), 0, 0);
    lnossonumero = valorRotulo(140);
    lnossonumero->setObjectName(QStringLiteral("lnossonumero"));
    lnossonumero->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the click that edits the slip number is caught in
    // eventFilter.
    lnossonumero->installEventFilter(this);
    gb->addWidget(lnossonumero, 0, 1);
    gb->addWidget(new QLabel(QStringLiteral("Banco:")), 0, 2);
    lbanco = valorRotulo(60);
    gb->addWidget(lbanco, 0, 3);
    gb->addWidget(new QLabel(QStringLiteral("Agência:")), 1, 0);
    lagencia = valorRotulo(80);
    gb->addWidget(lagencia, 1, 1);
    gb->addWidget(new QLabel(QStringLiteral("Conta:")), 1, 2);
    lconta = valorRotulo(100);
    gb->addWidget(lconta, 1, 3);
    abaixo->addWidget(pboleto);
    abaixo->addStretch();
    pselecao = new QGroupBox(QStringLiteral("Total das Prestações Selecionadas:"));
    pselecao->setObjectName(QStringLiteral("pselecao"));
    auto* ps = new QHBoxLayout(pselecao);
    lselecao = valorRotulo(130);
    lselecao->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ps->addWidget(lselecao);
    abaixo->addWidget(pselecao);
    ll->addLayout(abaixo);

    auto* tot = new QHBoxLayout;
    auto total = [&](const QString& t) {
        tot->addWidget(new QLabel(t));
        auto* v = valorRotulo(90);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        tot->addWidget(v);
        tot->addSpacing(10);
        return v;
    };
    tot->addStretch();
    loriginal = total(QStringLiteral("Original:"));
    lpago = total(QStringLiteral("Pago:"));
    lsubtotal = total(QStringLiteral("Subtotal:"));
    ljuros = total(QStringLiteral("Juros:"));
    ltotal = total(QStringLiteral("Total:"));
    ll->addLayout(tot);
    paginas->addTab(lista, QStringLiteral("F1 | Relação de Contas"));

    // "F7 | Recebimentos"
    precebimentos = new QStackedWidget;
    lcapa_recebimentos = new QLabel;
    lcapa_recebimentos->setAlignment(Qt::AlignCenter);
    precebimentos->addWidget(lcapa_recebimentos);
    auto* rec = new QWidget;
    auto* rl = new QHBoxLayout(rec);
    grecebimentos = new QTableWidget(0, 2);
    grecebimentos->setHorizontalHeaderLabels({QStringLiteral("Data"), QStringLiteral("Valor - R$")});
    grecebimentos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grecebimentos->setSelectionBehavior(QAbstractItemView::SelectRows);
    grecebimentos->verticalHeader()->hide();
    grecebimentos->setColumnWidth(0, 110);
    grecebimentos->setColumnWidth(1, 120);
    grecebimentos->setMaximumWidth(260);
    rl->addWidget(grecebimentos);
    auto* meios = new QGridLayout;
    int linha = 0;
    auto meio = [&](const QString& t) {
        meios->addWidget(new QLabel(t), linha, 0);
        auto* v = valorRotulo(100);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        meios->addWidget(v, linha++, 1);
        return v;
    };
    ldinheiro = meio(QStringLiteral("Dinheiro:"));
    lchequeav = meio(QStringLiteral("Cheque AV:"));
    lchequeap = meio(QStringLiteral("Cheque AP:"));
    lcartao = meio(QStringLiteral("Cartão:"));
    lboleto = meio(QStringLiteral("Boleto/Dep:"));
    llancado = meio(QStringLiteral("Lançado no:"));
    meios->setRowStretch(linha, 1);
    rl->addLayout(meios);
    rl->addStretch();
    precebimentos->addWidget(rec);
    paginas->addTab(precebimentos, QStringLiteral("F7 | Recebimentos"));
    // Fills the payment means for the receipt chosen in the table. The receipts are queried again
    // and picked by row number, so this relies on the query giving the same order as when
    // mostrarRecebimentos filled the table.
    connect(grecebimentos, &QTableWidget::currentCellChanged, this, [this](int r) {
        const auto* p = linhaAtual();
        // Emptying the table leaves no current cell and reports row -1, and the list itself may
        // have no current installment.
        if (!p || r < 0)
            return;
        const auto recs = recebimentosDaParcela(amb_.conexoes.Conexao, p->CODIGO, p->CODCLIENTE);
        // The fresh query can return fewer receipts than the table shows, if some were removed in
        // the meantime.
        if (r >= recs.size())
            return;
        const Recebimento& x = recs[r];
        ldinheiro->setText(dinheiro(x.DINHEIRO));
        lchequeav->setText(dinheiro(x.CHEQUEAV));
        lchequeap->setText(dinheiro(x.CHEQUEAP));
        lcartao->setText(dinheiro(x.CARTAO));
        lboleto->setText(dinheiro(x.BOLETO));
        llancado->setText(x.CAIXA_BANCO == 1 ? QStringLiteral("Caixa") : QStringLiteral("Banco"));
    });

    // "F9 | Produtos"
    pprodutos = new QStackedWidget;
    lcapa_produtos = new QLabel;
    lcapa_produtos->setAlignment(Qt::AlignCenter);
    pprodutos->addWidget(lcapa_produtos);
    auto* prod = new QWidget;
    auto* pl = new QVBoxLayout(prod);
    gprodutos = new QTableWidget(0, 9);
    gprodutos->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Un."),
                                          QStringLiteral("Qtde"), QStringLiteral("Serial"), QStringLiteral("Unitário"),
                                          QStringLiteral("Total"), QStringLiteral("CST"), QStringLiteral("Aliq.")});
    gservicos = new QTableWidget(0, 4);
    gservicos->setHorizontalHeaderLabels(
        {QStringLiteral("Código"), QStringLiteral("Serviço"), QStringLiteral("Valor"), QStringLiteral("Técnico")});
    for (QTableWidget* g : {gprodutos, gservicos}) {
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->verticalHeader()->hide();
        g->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    }
    pl->addWidget(gprodutos, 2);
    pl->addWidget(gservicos, 1);
    pprodutos->addWidget(prod);
    paginas->addTab(pprodutos, QStringLiteral("F9 | Produtos"));
    l->addWidget(paginas, 1);

    auto* bl = new QHBoxLayout;
    breceber = botao(QStringLiteral("F2 | Receber"), "breceber", bl);
    bliquidar = botao(QStringLiteral("F3 | Liquidar"), "bliquidar", bl);
    bincluir = botao(QStringLiteral("F4 | Incluir"), "bincluir", bl);
    balterar = botao(QStringLiteral("F5 | Alterar"), "balterar", bl);
    bexcluir = botao(QStringLiteral("Del | Excluir"), "bexcluir", bl);
    bextornar = botao(QStringLiteral("F6 | Extornar"), "bextornar", bl);
    brelatorios = botao(QStringLiteral("F8 | Extrato"), "brelatorios", bl);
    AdvGlowButton2 = botao(QStringLiteral("Relatórios"), "AdvGlowButton2", bl);
    brenegociar = botao(QStringLiteral("F11 | Renegociar"), "brenegociar", bl);
    bboletos = botao(QStringLiteral("Boletos"), "bboletos", bl);
    bremessa = botao(QStringLiteral("Remessa"), "bremessa", bl);
    bl->addStretch();
    bfechar = botao(QStringLiteral("ESC | Sair"), "bfechar", bl);
    l->addLayout(bl);

    connect(brelatorios, &QPushButton::clicked, this, &Tfrmcontasreceber::extrato);
    connect(AdvGlowButton2, &QPushButton::clicked, this, &Tfrmcontasreceber::relatorios);
    auto* menuBoletos = new QMenu(bboletos);
    connect(menuBoletos->addAction(QStringLiteral("Boleto da(s) parcela(s) selecionada(s)")), &QAction::triggered, this,
            [this] { boletosEngine(ModoBoleto::BoletoAtual); });
    connect(menuBoletos->addAction(QStringLiteral("Boleto de toda a listagem")), &QAction::triggered, this,
            [this] { boletosEngine(ModoBoleto::BoletoLista); });
    connect(menuBoletos->addAction(QStringLiteral("Configuração Cobrança")), &QAction::triggered, this,
            &Tfrmcontasreceber::configuracaoCobranca);
    bboletos->setMenu(menuBoletos);
    auto* menuRemessa = new QMenu(bremessa);
    connect(menuRemessa->addAction(QStringLiteral("Remessa da(s) parcela(s) selecionada(s)")), &QAction::triggered, this,
            [this] { boletosEngine(ModoBoleto::RemessaAtual); });
    connect(menuRemessa->addAction(QStringLiteral("Remessa de toda a listagem")), &QAction::triggered, this,
            [this] { boletosEngine(ModoBoleto::RemessaLista); });
    bremessa->setMenu(menuRemessa);
    mostrarRelatorio = [this](const platform::Documento& doc) { platform::visualizarRelatorio(this, doc, windowTitle()); };
    // Asks which issuer the slips belong to and returns its code, or nothing when the dialog was
    // left without continuing or without a chosen row. boletosEngine treats an empty result as a
    // cancelled run.
    escolherCedente = [this]() -> std::optional<QString> {
        std::vector<ParcelaDaLista> escolhidas = marcadas();
        // With no tick the current row stands in. It is dereferenced without a test, so a current
        // row must exist; boletosEngine checks that before calling.
        if (escolhidas.empty())
            escolhidas.push_back(*linhaAtual());
        QStringList codigos;
        for (const ParcelaDaLista& p : escolhidas)
            codigos << p.CODIGO;
        // When the list covers all clients the code label is empty, and the client of the first
        // chosen installment is used.
        Tfrmcontasreceber_cedente tela(lcodigo->text().isEmpty() ? escolhidas.front().CODCLIENTE : lcodigo->text(),
                                       codigos, this);
        tela.exec();
        const QVariantMap* c = tela.painel->escolhido();
        if (tela.continua != 1 || !c)
            return std::nullopt;
        return c->value(QStringLiteral("CODIGO")).toString();
    };
    connect(breceber, &QPushButton::clicked, this, &Tfrmcontasreceber::receber);
    connect(bliquidar, &QPushButton::clicked, this, &Tfrmcontasreceber::liquidar);
    auto* menuIncluir = new QMenu(bincluir);
    connect(menuIncluir->addAction(QStringLiteral("Única Parcela")), &QAction::triggered, this, [this] { incluir(false); });
    connect(menuIncluir->addAction(QStringLiteral("Várias Parcelas")), &QAction::triggered, this, [this] { incluir(true); });
    bincluir->setMenu(menuIncluir);
    connect(brenegociar, &QPushButton::clicked, this, &Tfrmcontasreceber::renegociar);
    connect(balterar, &QPushButton::clicked, this, &Tfrmcontasreceber::alterar);
    connect(bexcluir, &QPushButton::clicked, this, &Tfrmcontasreceber::excluir);
    connect(bextornar, &QPushButton::clicked, this, &Tfrmcontasreceber::estornar);
    connect(bfechar, &QPushButton::clicked, this, [this] {
        if (bfechar->text() == QLatin1String("ESC | Voltar"))
            voltarDaGrade();
        else
            reject();
    });
    connect(bfiltrar, &QPushButton::clicked, this, &Tfrmcontasreceber::filtrar);
    connect(bcliente, &QPushButton::clicked, this, &Tfrmcontasreceber::localizarCliente);
    connect(ecliente, &QLineEdit::returnPressed, this, &Tfrmcontasreceber::escolherCliente);
    connect(eboleto, &QLineEdit::returnPressed, this, [this] { pesquisar(Busca::Boleto); });
    connect(ecarne, &QLineEdit::returnPressed, this, [this] { pesquisar(Busca::Carne); });
    for (QLineEdit* e : {eboleto, ecarne})
        e->installEventFilter(this);
    // activated fires only on a choice by the user, not on setCurrentIndex. proximaSituacao
    // changes the index in code and therefore calls filtrar itself, without the list being read
    // twice.
    for (QComboBox* c : {cordem, csituacao, cdatafiltro})
        connect(c, &QComboBox::activated, this, [this] { filtrar(); });
    connect(grade, &QTableView::doubleClicked, this, [this] { marcar(); });
    connect(grade->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int s) {
        if (s == cSit)
            legenda();
    });
    // The view creates a new selection model when setModel is called, so this connection has to
    // come after it. Resetting the data through definir keeps the same selection model and the
    // connection with it.
    connect(grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { linhaAtualMudou(); });
    // Receipts and products are queried only when their tab is opened. The numbers follow the
    // order of the addTab calls: 0 list, 1 receipts, 2 products.
    connect(paginas, &QTabWidget::currentChanged, this, [this](int p) {
        if (p == 1)
            mostrarRecebimentos();
        else if (p == 2)
            mostrarProdutos();
    });
    leitura_ = new QTimer(this);
    // An interval of 0 fires each time the event loop has nothing else pending, so blocks are read
    // between the user's keys and clicks.
    leitura_->setInterval(0);
    connect(leitura_, &QTimer::timeout, this, &Tfrmcontasreceber::lerMais);

    // Until the first filter the model shows the empty vector that linhas() also returns when
    // there is no list, so the grid and the screen agree.
    modelo->definir(&vazia_);
    mostrarCliente(std::nullopt);
    // Comes last because it receives the whole screen and the controls have to exist and carry
    // their names by then.
    core::aplicarDireitosControles(this, QStringLiteral("Form.Contas a Receber"));
}

Tfrmcontasreceber::~Tfrmcontasreceber() {
    // the model reads this screen's rows, which go before the base class hides
    // the grid: the grid lets go of it first
    grade->setModel(nullptr);
}

// Gives the empty vector when no list is loaded, which spares the callers a test of lista_. The
// reference is good only until the list is replaced.
std::vector<ParcelaDaLista>& Tfrmcontasreceber::linhas() { return lista_ ? lista_->linhas() : vazia_; }
const TotaisLista& Tfrmcontasreceber::totais() const { return lista_ ? lista_->totais() : totaisVazios_; }

// The grid row is also the index in the vector, as the view does not sort. The pointer can go
// stale when more rows are read or the list is replaced, so it is not to be kept across either.
ParcelaDaLista* Tfrmcontasreceber::linhaAtual() {
    const int r = grade->currentIndex().row();
    auto& l = linhas();
    return r >= 0 && r < int(l.size()) ? &l[size_t(r)] : nullptr;
}

void Tfrmcontasreceber::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A dialog can be shown more than once, for example after being hidden; the start-up work
    // below must run only the first time.
    if (aberta_)
        return;
    aberta_ = true;
    // Posted to the event loop so the window is already shown when the messages, the first query
    // or the closing of the screen happen.
    QTimer::singleShot(0, this, [this] {
        // Without a terminal number the screen closes before anything is read.
        if (amb_.terminal.trimmed().isEmpty()) {
            core::dialogos().erro(QStringLiteral("Atenção"),
                                  QStringLiteral("Não foi configurado o número do terminal! Esta venda será finalizada!"));
            reject();
            return;
        }
        selecao_.zerar();
        pselecao->hide();
        nossoNumeroLiberado_ = false;
        try {
            // Read before the first filtrar, because the list is built with cfg_ and works out its
            // interest from it. When the read fails the user is told and the list is still opened
            // with the values cfg_ already had.
            cfg_ = lerConfiguracaoJuros(amb_.conexoes.Conexao);
        } catch (const std::exception& ex) {
            mostrarFalha(ex);
        }
        ecliente->setFocus();
        filtrar();
    });
}

void Tfrmcontasreceber::done(int r) {
    // nothing this screen left uncommitted survives it
    leitura_->stop();
    // The model points into lista_, so it is moved to the empty vector before the list is
    // destroyed on the next line.
    modelo->definir(&vazia_);
    lista_.reset();
    try {
        // A failed rollback is swallowed so that the dialog still closes.
        amb_.conexoes.Conexao.desfazer();
    } catch (const std::exception&) {
    }
    QDialog::done(r);
}

void Tfrmcontasreceber::recusar(const std::exception& e) { mostrarFalha(e); }

// Without an authentication function every request is refused. Callers give the name of the
// operation and the level it needs.
bool Tfrmcontasreceber::liberar(const QString& operacao, int nivel) {
    return amb_.autentica && amb_.autentica(operacao, nivel);
}

// No value stands for the list of all clients or for a code that was not found; the header then
// shows dashes and a zero limit.
void Tfrmcontasreceber::mostrarCliente(const std::optional<ClienteReceber>& c) {
    if (!c) {
        lendereco->setText(QStringLiteral("---"));
        lcpf->setText(QStringLiteral("---"));
        llimite->setText(QStringLiteral("0,00"));
        return;
    }
    lendereco->setText(c->enderecoCompleto());
    lcpf->setText(c->CPF);
    llimite->setText(dinheiro(c->LIMITE));
}

// Name and code are both set before filtering, because filtrar falls back to all clients when
// either one is empty.
void Tfrmcontasreceber::tomarCliente(const ClienteReceber& c) {
    ecliente->setText(c.NOME);
    lcodigo->setText(c.CODIGO);
    filtrar();
}

// Runs on Enter in the client box. A star or an empty box lists all clients; other text is tried
// as a code, then as a name, and opens the search window when more than one client matches.
void Tfrmcontasreceber::escolherCliente() {
    const QString texto = ecliente->text().trimmed();
    if (texto == QLatin1String("*")) {
        lcodigo->clear();
        filtrar();
        return;
    }
    if (texto.isEmpty()) {
        filtrar();
        return;
    }
    try {
        // Codes are stored with six digits, so a typed 42 is looked up as 000042. Longer texts
        // skip the code lookup, and a short text that is no code goes on to the name search.
        const QString codigo = texto.rightJustified(6, QLatin1Char('0'));
        if (texto.size() <= 6) {
            if (const auto c = lerClienteReceber(amb_.conexoes.Conexao, codigo)) {
                tomarCliente(*c);
                return;
            }
        }
        // Two rows are enough to tell a single match from several, so no more are asked for.
        const auto achados = clientesPorNome(amb_.conexoes.Conexao, texto, 2);
        if (achados.isEmpty()) {
            core::dialogos().erro(QStringLiteral("Atenção!"), QStringLiteral("Cliente não encontrado!"));
            ecliente->setFocus();
            return;
        }
        if (achados.size() == 1) {
            tomarCliente(achados.first());
            return;
        }
    } catch (const std::exception& e) {
        recusar(e);
        return;
    }
    // Reached only when the name matches more than one client; the window opens with the typed
    // text as its search.
    localizarCliente();
}

void Tfrmcontasreceber::localizarCliente() {
    cadastros::Tfrmxloc_cliente loc(this);
    const QString texto = ecliente->text().trimmed();
    if (!texto.isEmpty() && texto != QLatin1String("*"))
        loc.epesquisa->setText(texto);
    loc.exec();
    const auto& e = loc.escolhido();
    if (e) {
        try {
            // The search window returns only a row of its own, so the client is read again by code
            // to get the address, document and limit for the header. If it is not found, focus
            // goes back to the client box.
            if (const auto c = lerClienteReceber(amb_.conexoes.Conexao, e->value(QStringLiteral("CODIGO")).toString())) {
                tomarCliente(*c);
                return;
            }
        } catch (const std::exception& ex) {
            recusar(ex);
        }
    }
    ecliente->setFocus();
}

// Reads the list again from the filter bar. It is also the refresh after an operation, and since
// mostrarLista zeroes the selection, any tick is lost here.
void Tfrmcontasreceber::filtrar() {
    // The code decides the filter and the name only shows it. A name typed without choosing a
    // client has no code, so the box turns into a star and all clients are listed.
    if (ecliente->text().trimmed().isEmpty() || lcodigo->text().isEmpty() || ecliente->text().trimmed() == QLatin1String("*")) {
        ecliente->setText(QStringLiteral("*"));
        lcodigo->clear();
    }
    Filtro f;
    f.cliente = lcodigo->text();
    // The combo indexes are cast directly to the enums, so the entries added in the constructor
    // have to keep the order of the enum values.
    f.situacao = Situacao(csituacao->currentIndex());
    f.ordem = Ordem(cordem->currentIndex());
    f.data = DataFiltro(cdatafiltro->currentIndex());
    f.de = edata1->date();
    f.ate = edata2->date();
    f.hoje = QDate::currentDate();
    try {
        // The list only holds the filter at this point; passing false makes mostrarLista read the
        // first rows.
        mostrarLista(std::make_unique<ListaParcelas>(amb_.conexoes.Conexao, f, cfg_), false);
        if (linhas().empty() && amb_.des_cli == 1)
            desbloquearCliente(amb_.conexoes.Conexao, f.cliente);
        mostrarCliente(f.cliente.isEmpty() ? std::nullopt : lerClienteReceber(amb_.conexoes.Conexao, f.cliente));
    } catch (const std::exception& e) {
        recusar(e);
    }
}

// Searches by slip or booklet number with no client in the filter, then takes the client from what
// it found. An empty box just moves the focus to the client. When nothing is found the list on
// screen stays as it was.
void Tfrmcontasreceber::pesquisar(Busca busca) {
    QLineEdit* campo = busca == Busca::Boleto ? eboleto : ecarne;
    const QString texto = campo->text().trimmed();
    if (texto.isEmpty()) {
        ecliente->setFocus();
        return;
    }
    Filtro f;
    f.busca = busca;
    f.texto = texto;
    f.situacao = Situacao(csituacao->currentIndex());
    f.ordem = Ordem(cordem->currentIndex());
    f.data = DataFiltro(cdatafiltro->currentIndex());
    f.de = edata1->date();
    f.ate = edata2->date();
    f.hoje = QDate::currentDate();
    try {
        // Read into a local list first, so the current one is replaced only once there is
        // something to show.
        auto lista = std::make_unique<ListaParcelas>(amb_.conexoes.Conexao, f, cfg_);
        if (lista->ler(kPrimeiraTela) == 0) {
            core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Boleto não encontrado!"));
            ecarne->setFocus();
            return;
        }
        // The read above returned at least one row, so front() is valid. The header takes the
        // client of that first row.
        const QString cliente = lista->linhas().front().CODCLIENTE;
        const auto c = lerClienteReceber(amb_.conexoes.Conexao, cliente);
        ecliente->setText(c ? c->NOME : QString());
        lcodigo->setText(cliente);
        mostrarCliente(c);
        // The first rows are already in the list, and true keeps mostrarLista from reading another
        // block.
        mostrarLista(std::move(lista), true);
    } catch (const std::exception& e) {
        recusar(e);
    }
}

// Takes ownership of the list and puts it on screen. jaLida tells whether the caller has already
// read the first rows. When that read throws, the model is left on the empty vector and the caller
// reports the error.
void Tfrmcontasreceber::mostrarLista(std::unique_ptr<ListaParcelas> lista, bool jaLida) {
    leitura_->stop();
    // The move below destroys the old list, so the timer is stopped and the model let go of its
    // rows beforehand.
    modelo->definir(&vazia_);
    lista_ = std::move(lista);
    if (!jaLida)
        lista_->ler(kPrimeiraTela);
    modelo->definir(&lista_->linhas());
    // The sums belonged to rows of the previous list; kept, they would be added to the ticks made
    // in the new one.
    selecao_.zerar();
    pselecao->hide();
    mostrarTotais();
    paginas->setCurrentIndex(0);
    // A short list is finished by the first read and never starts the timer.
    if (!lista_->completa())
        leitura_->start();
    if (modelo->rowCount() > 0) {
        // Focus goes to the grid so that Space, Enter and Escape work at once. This also takes
        // focus from the slip or booklet box, which eventFilter then clears.
        grade->setCurrentIndex(modelo->index(0, cVencimento));
        grade->setFocus();
    }
    // A model reset clears the current row without a signal, and an empty list sets none
    // afterwards. Without this call the panels would keep the details of the previous list.
    linhaAtualMudou();
}

// Reads one block per timer tick until the list is complete. A list of 5000 rows grows from 60 to
// 2060, 4060 and 5000. The totals are shown again after each block, so the footer follows the rows
// read.
void Tfrmcontasreceber::lerMais() {
    if (!lista_ || lista_->completa()) {
        leitura_->stop();
        return;
    }
    try {
        // Taken before reading, because the model looks at the same vector and its count changes
        // as soon as the block arrives.
        const int antes = modelo->rowCount();
        lista_->ler(kBloco);
        modelo->cresceu(antes);
    } catch (const std::exception& e) {
        // Stopped before the message: the message box runs its own event loop, in which the timer
        // would fire again and repeat the failing read.
        leitura_->stop();
        recusar(e);
    }
    mostrarTotais();
    if (lista_->completa())
        leitura_->stop();
}

// Reads what is left in one go, for operations that walk all rows or need the sums of the whole
// list. The timer is stopped first, as nothing remains for it. It does nothing on a complete list,
// so it can be called freely.
void Tfrmcontasreceber::completarLista() {
    if (!lista_ || lista_->completa())
        return;
    leitura_->stop();
    const int antes = modelo->rowCount();
    lista_->completar();
    modelo->cresceu(antes);
    mostrarTotais();
}

void Tfrmcontasreceber::mostrarTotais() {
    const TotaisLista& t = totais();
    loriginal->setText(dinheiro(t.original));
    lpago->setText(dinheiro(t.pago));
    lsubtotal->setText(dinheiro(t.subtotal));
    ljuros->setText(dinheiro(t.juros));
    ltotal->setText(dinheiro(t.total));
}

void Tfrmcontasreceber::mostrarSelecao() {
    lselecao->setText(QStringLiteral("R$ ") + dinheiro(selecao_.total));
    // The panel shows only while the total is not zero, so unticking the last row hides it.
    pselecao->setVisible(!selecao_.total.ehZero());
}

// Refreshes what depends on the current row: the details, the slip panel and whichever detail tab
// is open. It also runs with no row, and then blanks everything.
void Tfrmcontasreceber::linhaAtualMudou() {
    const ParcelaDaLista* p = linhaAtual();
    lretirado->setText(p ? p->RETIRADO_POR : QString());
    ltipo->setText(p ? p->TIPO : QString());
    lnossonumero->setText(p ? p->NOSSONUMERO : QString());
    lbanco->setText(p ? p->BANCO : QString());
    // Joins a number with its check digit, 1234 and 5 giving 1234-5. Without a number the result
    // is empty, so no lone dash is shown.
    auto comDigito = [](const QString& v, const QString& d) { return v.isEmpty() ? QString() : v + QLatin1Char('-') + d; };
    lagencia->setText(p ? comDigito(p->AGENCIA, p->AGENCIADIG) : QString());
    lconta->setText(p ? comDigito(p->CONTA, p->CONTADIG) : QString());
    // the slip panel stands out while the row has a "nosso número"
    pboleto->setStyleSheet(p && !p->NOSSONUMERO.trimmed().isEmpty()
                               ? QStringLiteral("QGroupBox#pboleto { background: #fff3b0; }")
                               : QString());
    // Only the visible tab is queried, so moving through the list with the first tab open costs no
    // query. The other tabs load when they are opened.
    if (paginas->currentIndex() == 1)
        mostrarRecebimentos();
    else if (paginas->currentIndex() == 2)
        mostrarProdutos();
}

// Shows the receipts of the current row, or the cover page with the reason when there are none.
// The payment means are cleared first, as they would otherwise stay from the previous installment.
void Tfrmcontasreceber::mostrarRecebimentos() {
    const ParcelaDaLista* p = linhaAtual();
    grecebimentos->setRowCount(0);
    for (QLabel* l : {ldinheiro, lchequeav, lchequeap, lcartao, lboleto, llancado})
        l->clear();
    if (!p) {
        lcapa_recebimentos->setText(QStringLiteral("Não tem nenhuma conta selecionada!"));
        precebimentos->setCurrentIndex(0);
        return;
    }
    QList<Recebimento> recs;
    try {
        recs = recebimentosDaParcela(amb_.conexoes.Conexao, p->CODIGO, p->CODCLIENTE);
    } catch (const std::exception& e) {
        recusar(e);
    }
    if (recs.isEmpty()) {
        lcapa_recebimentos->setText(QStringLiteral("Esta conta não possue nenhum recebimento!"));
        precebimentos->setCurrentIndex(0);
        return;
    }
    grecebimentos->setRowCount(int(recs.size()));
    for (int i = 0; i < recs.size(); ++i) {
        grecebimentos->setItem(i, 0, new QTableWidgetItem(textoData(recs[i].DATA)));
        auto* v = new QTableWidgetItem(dinheiro(recs[i].VALOR_PAGO));
        v->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grecebimentos->setItem(i, 1, v);
    }
    precebimentos->setCurrentIndex(1);
    // Selecting the first row triggers the handler connected in the constructor, which fills the
    // payment means beside the table.
    grecebimentos->setCurrentCell(0, 0);
}

// Shows the products and services of the sale behind the current row. Unlike the receipts, a
// failure here is told on the cover page and not in a message box.
void Tfrmcontasreceber::mostrarProdutos() {
    const ParcelaDaLista* p = linhaAtual();
    gprodutos->setRowCount(0);
    gservicos->setRowCount(0);
    if (!p) {
        lcapa_produtos->setText(QStringLiteral("Não tem nenhuma conta selecionada!"));
        pprodutos->setCurrentIndex(0);
        return;
    }
    try {
        // Both queries run before any row is added, so a failure in either leaves the two tables
        // empty.
        const auto produtos = produtosDaParcela(amb_.conexoes.Conexao, p->CODVENDA, p->CODCLIENTE);
        const auto servicos = servicosDaParcela(amb_.conexoes.Conexao, p->CODVENDA, p->CODCLIENTE);
        auto item = [](const QString& t, bool direita = false) {
            auto* i = new QTableWidgetItem(t);
            if (direita)
                i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return i;
        };
        gprodutos->setRowCount(int(produtos.size()));
        for (int i = 0; i < produtos.size(); ++i) {
            const ProdutoDaVenda& x = produtos[i];
            gprodutos->setItem(i, 0, item(x.CODPRODUTO));
            gprodutos->setItem(i, 1, item(x.produto));
            gprodutos->setItem(i, 2, item(x.UNIDADE));
            gprodutos->setItem(i, 3, item(platform::formatarMascara(x.QTDE, QStringLiteral("###,###,##0.000")), true));
            gprodutos->setItem(i, 4, item(x.SERIAL));
            gprodutos->setItem(i, 5, item(dinheiro(x.UNITARIO), true));
            gprodutos->setItem(i, 6, item(dinheiro(x.TOTAL), true));
            gprodutos->setItem(i, 7, item(x.CST));
            gprodutos->setItem(i, 8, item(platform::formatarMascara(x.ALIQUOTA, QStringLiteral("##0.00")), true));
        }
        gservicos->setRowCount(int(servicos.size()));
        for (int i = 0; i < servicos.size(); ++i) {
            gservicos->setItem(i, 0, item(servicos[i].CODSERVICO));
            gservicos->setItem(i, 1, item(servicos[i].SERVICO));
            gservicos->setItem(i, 2, item(dinheiro(servicos[i].VALOR), true));
            gservicos->setItem(i, 3, item(servicos[i].tecnico));
        }
        pprodutos->setCurrentIndex(1);
    } catch (const std::exception&) {
        lcapa_produtos->setText(QStringLiteral("Houve erro no filtro! Verifique os Dados!"));
        pprodutos->setCurrentIndex(0);
    }
}

// Changes the tick of the current row and its sums together through selecao_, then repaints that
// row and the panel. Space, a double click and the operations that need at least one tick come
// through here.
void Tfrmcontasreceber::marcar() {
    ParcelaDaLista* p = linhaAtual();
    if (!p)
        return;
    selecao_.alternar(*p);
    modelo->linhaMudou(grade->currentIndex().row());
    mostrarSelecao();
}

void Tfrmcontasreceber::receber() {
    // With nothing selected the current row is taken. The FILTRO test matters when a ticked row
    // adds nothing to the total: passing it through marcar again would alternate its tick.
    if (selecao_.total.ehZero()) {
        ParcelaDaLista* p = linhaAtual();
        if (p && p->FILTRO != 1)
            marcar();
    }
    const ParcelaDaLista* atual = linhaAtual();
    if (!atual)
        return;
    if (atual->SITUACAO == 2) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Esta conta já foi recebida!"));
        return;
    }
    // The authentication returns the code of the cash desk, not just a yes. Without the function,
    // or without a code, the receipt is refused.
    const std::optional<QString> codigoCaixa =
        amb_.autenticaCaixa ? amb_.autenticaCaixa(QStringLiteral("Recebimento"), 0) : std::nullopt;
    if (!codigoCaixa) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Não autorizado!"));
        return;
    }
    std::optional<caixa::Caixa> desk;
    try {
        desk = caixa::lerCaixa(amb_.conexoes.Conexao, *codigoCaixa);
    } catch (const std::exception& e) {
        recusar(e);
        return;
    }
    // A desk that does not exist is handled like a closed one, because the receipt has to be
    // entered in an open desk.
    if (!desk || desk->situacao != caixa::Aberto) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Este caixa está fechado! Favor verificar..."));
        return;
    }
    // Needed before the ticked rows are gathered, so that the loop below walks the complete list.
    completarLista();
    // Filled by position, so the values must follow the order of the fields in the struct. The
    // ticked rows and the client are set below, once they are known.
    AberturaPagamento a{amb_.conexoes, amb_.ConexaoLocal, *desk, {}, selecao_.saldo, selecao_.juros, selecao_.total,
                        cfg_.taxa, {}, amb_.btnRec, amb_.portaImpressora, amb_.autentica};
    for (const ParcelaDaLista& l : linhas())
        if (l.FILTRO == 1)
            a.marcadas.push_back(l);
    try {
        // Comes from the first ticked row and not from the client box, which holds a star when the
        // list covers all clients. If the client is not found, an empty record is passed on.
        const QString cliente = a.marcadas.empty() ? QString() : a.marcadas.front().CODCLIENTE;
        a.cliente = lerClienteReceber(amb_.conexoes.Conexao, cliente).value_or(ClienteReceber());
    } catch (const std::exception& e) {
        recusar(e);
        return;
    }
    // filtrar turns the box into a star when no client code is set, so the text is kept and put
    // back afterwards.
    const QString texto = ecliente->text();
    Tfrmcontasreceber_pgto(std::move(a), this).exec();
    filtrar();
    ecliente->setText(texto);
}

void Tfrmcontasreceber::liquidar() {
    completarLista();
    // The sums are rebuilt from zero, since rows ticked earlier are counted again in the loop.
    selecao_.zerar();
    for (size_t i = 0; i < linhas().size(); ++i) {
        ParcelaDaLista& l = linhas()[i];
        l.FILTRO = 1;
        // Adds up the same three sums that receber passes on: the remaining value, the current
        // value and the interest. Two rows with 100 and 50 remaining give a total of 150.
        selecao_.total += l.restante();
        selecao_.saldo += l.VALOR_ATUAL;
        selecao_.juros += l.juros();
        modelo->linhaMudou(int(i));
        try {
            if (amb_.operador.idUC != 0)
                core::logUC(amb_.conexoes.conn, amb_.operador.idUC,
                            QStringLiteral("Liquidou Conta Nr: ") + l.CODVENDA + QStringLiteral(" do Cliente: ") +
                                ecliente->text(),
                            3);
        } catch (const std::exception&) {
        }
    }
    mostrarSelecao();
    // With a total above zero, receber skips its own ticking and takes all the rows marked here.
    // Its checks of the current row and of the cash desk still apply.
    receber();
}

// Asks for authorization first and then opens the form for one installment or for several. The
// list is read again even if the form was cancelled.
void Tfrmcontasreceber::incluir(bool varias) {
    const std::optional<QString> caixa =
        amb_.autenticaCaixa ? amb_.autenticaCaixa(QStringLiteral("Incluir Conta"), 0) : std::nullopt;
    if (!caixa) {
        core::dialogos().erro(QStringLiteral("Aviso"), QStringLiteral("Não autorizado!"));
        return;
    }
    if (varias) {
        Tfrmcontasreceber_ficha_varios(amb_.conexoes, amb_.autentica, this).exec();
    } else {
        // Only the single form receives the cash desk code; the form for several gets the
        // authentication function instead.
        Tfrmcontasreceber_ficha ficha(amb_.conexoes, *caixa, amb_.autentica, this);
        ficha.exec();
    }
    filtrar();
    ecliente->setFocus();
}

void Tfrmcontasreceber::renegociar() {
    if (!linhaAtual()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Não tem nenhuma conta selecionada!"));
        return;
    }
    // All rows are read before looking for ticks and before the ticked ones are copied into the
    // request.
    completarLista();
    bool algumaMarcada = false;
    for (const ParcelaDaLista& l : linhas())
        algumaMarcada = algumaMarcada || l.FILTRO == 1;
    if (!algumaMarcada)
        marcar();
    if (!liberar(QStringLiteral("Renegociar Prestações"), 3)) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    const ParcelaDaLista atual = *linhaAtual();
    Renegociacao r;
    r.terminal = amb_.terminal;
    // The code label is empty when all clients are listed, and the client of the current row is
    // used then.
    r.codcliente = lcodigo->text().isEmpty() ? atual.CODCLIENTE : lcodigo->text();
    r.codvendedor = atual.CODVENDEDOR;
    for (const ParcelaDaLista& l : linhas())
        if (l.FILTRO == 1)
            r.marcadas.push_back(l);
    ValoresRenegociacao v;
    // total already includes interest, so the plain value is the difference: a total of 110 with
    // 10 of interest gives 100, and atualizado stays at 110.
    v.valor = selecao_.total - selecao_.juros;
    v.juros = selecao_.juros;
    v.atualizado = selecao_.total;
    Tfrmcontasreceber_renegociar tela(amb_.conexoes, r, v, this);
    if (tela.exec() == QDialog::Accepted && amb_.operador.idUC != 0) {
        // the user log never undoes the renegotiation it records
        try {
            const auto cliente = lerClienteReceber(amb_.conexoes.Conexao, r.codcliente);
            core::logUC(amb_.conexoes.conn, amb_.operador.idUC,
                        QStringLiteral("Renegociou Conta Nr: ") + atual.DOCUMENTO + QStringLiteral(" Cliente: ") +
                            (cliente ? cliente->NOME.left(40) : QString()),
                        3);
        } catch (const std::exception&) {
        }
    }
    selecao_.zerar();
    filtrar();
}

// Returns copies, so the result stays usable after the list has been reread or replaced. Only rows
// already read are seen, which is why callers complete the list first where that matters.
std::vector<ParcelaDaLista> Tfrmcontasreceber::marcadas() {
    std::vector<ParcelaDaLista> r;
    for (const ParcelaDaLista& l : linhas())
        if (l.FILTRO == 1)
            r.push_back(l);
    return r;
}

// With nothing ticked the current row is ticked; false when the list is empty.
bool Tfrmcontasreceber::marcarSeNenhuma() {
    if (!linhaAtual()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Não tem nenhuma conta selecionada!"));
        return false;
    }
    // Completing adds rows at the end and does not move the current one, so marcar below ticks the
    // row the user was on.
    completarLista();
    if (marcadas().empty())
        marcar();
    return true;
}

void Tfrmcontasreceber::extrato() {
    // This local name hides the table model within the method. It stays 0, the first entry, when
    // the setting cannot be read.
    int modelo = 0;
    try {
        modelo = core::configInteiro(amb_.conexoes.Conexao, QStringLiteral("EXTRATO_TIPONOTA"));
    } catch (const std::exception&) {
    }
    Tfrmcontasreceber_impressao tela(modelo, this);
    if (tela.exec() != QDialog::Accepted)
        return;
    // the two A4 models print nothing yet
    if (tela.cmodelo->currentIndex() != 0)
        return;
    const bool soMarcadas = core::dialogos().pergunta(QStringLiteral("Aviso"),
                                                      QStringLiteral("Deseja imprimir apenas as contas marcadas?"));
    // The statement lists every row unless only ticked ones were asked for, so the rest of the
    // list has to be read before the loop.
    completarLista();
    try {
        ExtratoBobina e;
        e.empresa = lerEmpresaRecibo(amb_.conexoes.Conexao);
        e.hoje = QDate::currentDate();
        e.subirPapel = core::configInteiro(amb_.conexoes.Conexao, QStringLiteral("BOBINA_SUBIRPAPEL"));
        // When all clients are listed the code is empty. If no client is found, the name and
        // document fields of the statement stay blank and it is still printed.
        if (const auto c = lerSacadoDuplicata(amb_.conexoes.Conexao, lcodigo->text())) {
            e.codigo = c->CODIGO;
            e.nome = c->NOME;
            e.cpf = c->CPF;
            e.rg = c->RG;
        }
        for (const ParcelaDaLista& l : linhas())
            if (!soMarcadas || l.FILTRO == 1)
                e.linhas.push_back({l.DATA_EMISSAO, l.DATA_VENCIMENTO, l.calculo.DIAS, l.restante()});
        platform::imprimirBruto(amb_.portaImpressora, montarExtratoBobina(e));
    } catch (const std::exception& ex) {
        recusar(ex);
    }
}

void Tfrmcontasreceber::relatorios() {
    Tfrmlista_receber2 tela(this);
    tela.exec();
}

// Opened with F12. Ensures at least one ticked row, lets the user pick the kind of document and
// goes to the matching method.
void Tfrmcontasreceber::gerarBoletos() {
    if (!marcarSeNenhuma())
        return;
    Tfrmcontasreceber_tipoboleto tela(this);
    tela.exec();
    // Choices 2 and 4 build a renegotiation from the ticked rows and so ask for authorization at
    // level 3 first; 1 and 3 do not. Another value, such as when the window was closed without a
    // choice, does nothing.
    switch (tela.escolha) {
    case 1: rotaComponente(1); break;
    case 2:
        if (!liberar(QStringLiteral("Boleto Prestações"), 3)) {
            core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Acesso não permitido!"));
            return;
        }
        rotaComponente(2);
        break;
    case 3: duplicatasIndividuais(); break;
    case 4:
        if (!liberar(QStringLiteral("Duplicata"), 3)) {
            core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Acesso não permitido!"));
            return;
        }
        duplicatasRenegociar();
        break;
    default: break;
    }
}

// Choice 1 opens the issuer window for the ticked rows. The other one opens the slip screen with a
// renegotiation request, then clears the ticks and rereads the list, as the installments may have
// changed.
void Tfrmcontasreceber::rotaComponente(int escolha) {
    const std::vector<ParcelaDaLista> escolhidas = marcadas();
    QStringList codigos;
    for (const ParcelaDaLista& p : escolhidas)
        codigos << p.CODIGO;
    if (escolha == 1) {
        const QString cliente = lcodigo->text().isEmpty() && !escolhidas.empty() ? escolhidas.front().CODCLIENTE
                                                                                  : lcodigo->text();
        Tfrmcontasreceber_cedente tela(cliente, codigos, this);
        tela.exec();
        return;
    }
    const auto [r, v] = pedidoRenegociacao();
    Tfrmcontasreceber_boleto tela(amb_.conexoes, r, v, linhasNotas(codigos), this);
    tela.exec();
    selecao_.zerar();
    filtrar();
}

// Builds the request that the slip and duplicate screens share. It dereferences the current row,
// so it may only be called after marcarSeNenhuma has returned true.
std::pair<Renegociacao, ValoresRenegociacao> Tfrmcontasreceber::pedidoRenegociacao() {
    const ParcelaDaLista atual = *linhaAtual();
    Renegociacao r;
    r.terminal = amb_.terminal;
    r.codcliente = lcodigo->text().isEmpty() ? atual.CODCLIENTE : lcodigo->text();
    r.codvendedor = atual.CODVENDEDOR;
    r.marcadas = marcadas();
    ValoresRenegociacao v;
    // Principal without interest: with 215 selected, of which 15 is interest, valor is 200, juros
    // 15 and atualizado 215.
    v.valor = selecao_.total - selecao_.juros;
    v.juros = selecao_.juros;
    v.atualizado = selecao_.total;
    return {r, v};
}

void Tfrmcontasreceber::duplicatasIndividuais() {
    const std::vector<ParcelaDaLista> escolhidas = marcadas();
    try {
        const QString cliente = lcodigo->text().isEmpty() && !escolhidas.empty() ? escolhidas.front().CODCLIENTE
                                                                                  : lcodigo->text();
        const SacadoDuplicata sacado = lerSacadoDuplicata(amb_.conexoes.Conexao, cliente).value_or(SacadoDuplicata());
        // The namespace is spelled out because this method has the same name and would hide the
        // free function.
        const auto folhas = financeiro::duplicatasIndividuais(amb_.conexoes.Conexao, escolhidas, sacado);
        const platform::Documento doc = documentoDuplicatas(amb_.conexoes.Conexao, folhas);
        // The viewer is a replaceable function and may be unset; the document is then built but
        // not shown.
        if (mostrarRelatorio)
            mostrarRelatorio(doc);
    } catch (const platform::ErroRelatorio& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
    } catch (const std::exception& e) {
        recusar(e);
    }
}

void Tfrmcontasreceber::duplicatasRenegociar() {
    // The duplicate screen works with the local connection as well. It is optional in the
    // environment, and without it the function is reported as unavailable.
    if (!amb_.ConexaoLocal) {
        core::funcaoIndisponivel();
        return;
    }
    const auto [r, v] = pedidoRenegociacao();
    Tfrmcontasreceber_duplicata tela(amb_.conexoes, *amb_.ConexaoLocal, r, v, this);
    tela.mostrar = mostrarRelatorio;
    tela.exec();
    selecao_.zerar();
    filtrar();
}

void Tfrmcontasreceber::configuracaoCobranca() {
    Tfrmconfig_cobranca tela(this);
    tela.exec();
}

// Runs the slips in a fixed order: pick the issuer, complete the list, issue, print, then write
// the remittance file. The remittance modes skip printing and the question after it.
void Tfrmcontasreceber::boletosEngine(ModoBoleto modo) {
    const ParcelaDaLista* atual = linhaAtual();
    if (!atual) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Não tem nenhuma conta selecionada!"));
        return;
    }
    if (!escolherCedente) {
        core::funcaoIndisponivel();
        return;
    }
    const auto cedente = escolherCedente();
    if (!cedente) {
        core::dialogos().informacao(QStringLiteral("Atenção"), QStringLiteral("Processo cancelado!"));
        return;
    }
    completarLista();
    // Reading the remaining rows can move the vector's elements in memory, so the pointer taken at
    // the start is fetched again before use.
    atual = linhaAtual();
    PedidoBoletos p;
    p.modo = modo;
    p.cedente = *cedente;
    if (modo == ModoBoleto::BoletoAtual || modo == ModoBoleto::RemessaAtual)
        p.parcelas.push_back(*atual);
    else
        p.parcelas = linhas();
    p.codvenda = atual->CODVENDA;
    ConfigCob cfg;
    EmissaoBoletos e;
    try {
        // read (and made with its defaults) when a run needs it, so merely
        // opening the list writes nothing beside the program
        cfg = lerConfigCob();
        // One payer is read for the whole run: the client being filtered, or the client of the
        // current row when all are listed.
        const QString cliente = lcodigo->text().isEmpty() ? atual->CODCLIENTE : lcodigo->text();
        const auto sacado = lerSacadoBoleto(amb_.conexoes.Conexao, cliente);
        if (!sacado)
            throw Recusa(QStringLiteral("Cliente/Sacado não localizado!"), true);
        p.sacado = *sacado;
        e = emitirBoletos(amb_.conexoes, p, cfg);
    } catch (const Recusa& r) {
        // The wrong layout refusal is shown as a warning, the others through recusar. Either way
        // the list is reread and the run ends before anything is printed.
        if (r.texto() == kLayoutIncorreto)
            core::dialogos().aviso(QStringLiteral("Atenção!"), r.texto());
        else
            recusar(r);
        filtrar();
        return;
    } catch (const std::exception& ex) {
        recusar(ex);
        filtrar();
        return;
    }
    if (imprimeBoletos(modo)) {
        // the numbers are committed: a slip that cannot be printed is told and they stay
        try {
            imprimirBoletos(e);
        } catch (const std::exception& ex) {
            recusar(ex);
        }
        // Answering no leaves the slips issued and writes no file. The list is still reread so
        // that it shows the new numbers.
        if (!core::dialogos().pergunta(QStringLiteral("Atenção"),
                                       QStringLiteral("O Boleto foi gerado com Sucesso!\r\n\r\nDeseja remessa deste agora?"))) {
            filtrar();
            return;
        }
    }
    try {
        // Uses the result of the issue above, so the file carries the same slips that were just
        // numbered. A failure here is only reported, because the issue itself is already done.
        gerarRemessaBoletos(amb_.conexoes, e, modo, cfg, QDate::currentDate());
        core::dialogos().informacao(QStringLiteral("Atenção"), QStringLiteral("Remessa gerada com sucesso!"));
    } catch (const Recusa& r) {
        core::dialogos().aviso(QStringLiteral("Atenção"), r.texto());
    } catch (const std::exception& ex) {
        recusar(ex);
    }
    filtrar();
}

void Tfrmcontasreceber::proximaSituacao() {
    // Wraps around: from the last of the four entries, index 3, (3 + 1) % 4 returns to 0. The
    // change in code does not raise activated, so filtrar is called explicitly.
    csituacao->setCurrentIndex((csituacao->currentIndex() + 1) % csituacao->count());
    filtrar();
}

void Tfrmcontasreceber::alterar() {
    ParcelaDaLista* p = linhaAtual();
    if (!p) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Não tem nenhuma conta selecionada!"));
        return;
    }
    // Only an open installment without any payment can be changed. Both tests come before the
    // authorization, so nobody is asked for a password in vain.
    if (p->SITUACAO != 1) {
        core::dialogos().aviso(QStringLiteral("Atenção"),
                               QStringLiteral("Esta conta não está em aberto! Impossível alterar."));
        return;
    }
    if (!p->VALOR_PAGO.ehZero()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Esta conta possue lançamentos de pagamentos!"));
        return;
    }
    if (!liberar(QStringLiteral("Alterar Prestação"), amb_.nivelAlterar)) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    completarLista();
    try {
        const auto parcela = lerParcelaAlteravel(amb_.conexoes.Conexao, p->CODIGO);
        if (!parcela || parcela->SITUACAO != p->SITUACAO || parcela->VALOR_ATUAL != p->VALOR_ATUAL)
            throw Recusa(kParcelaAlterada);
        Tfrmcontasreceber_alterar tela(amb_.conexoes, amb_.operador, *parcela, this);
        if (tela.exec() == QDialog::Accepted)
            filtrar();
    } catch (const std::exception& e) {
        recusar(e);
    }
}

// Deletes the ticked rows, or the current one when nothing is ticked. The list is reread only
// after a successful deletion; on failure the rows and ticks stay as they are.
void Tfrmcontasreceber::excluir() {
    if (!linhaAtual()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Não tem nenhuma conta selecionada!"));
        return;
    }
    // Passing the authorization is not enough: a user whose right 04.07 reads LIMITADO is refused
    // as well. The right is looked up only if the function for it is set.
    if (!liberar(QStringLiteral("Excluir Prestação"), 4)
        || (amb_.direito && amb_.direito(QStringLiteral("04.07")) == QLatin1String("LIMITADO"))) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    completarLista();
    std::vector<ParcelaDaLista> escolhidas;
    for (const ParcelaDaLista& l : linhas())
        if (l.FILTRO == 1)
            escolhidas.push_back(l);
    if (escolhidas.empty())
        escolhidas.push_back(*linhaAtual());
    try {
        excluirParcelas(amb_.conexoes, amb_.operador, escolhidas, ecliente->text());
    } catch (const std::exception& e) {
        recusar(e);
        return;
    }
    filtrar();
}

void Tfrmcontasreceber::estornar() {
    const ParcelaDaLista* p = linhaAtual();
    if (!p) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Não tem nenhuma conta selecionada!"));
        return;
    }
    // A copy, because completarLista below can move the rows in memory while the reversal still
    // needs this one.
    const ParcelaDaLista parcela = *p;
    try {
        // The result is not used. An exception raised here ends the reversal before anyone is
        // asked for authorization.
        recebimentosParaEstorno(amb_.conexoes.Conexao, parcela);
    } catch (const std::exception& e) {
        recusar(e);
        return;
    }
    if (!liberar(QStringLiteral("Estornar Recebimento"), 3)) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    completarLista();
    try {
        estornarRecebimentos(amb_.conexoes, amb_.operador, parcela);
    } catch (const std::exception& e) {
        recusar(e);
        return;
    }
    core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Estorno efetuado com sucesso!"));
    filtrar();
}

// Opened by a click on the slip number. It changes the number of the current row without rereading
// the list, so the position and the ticks are kept.
void Tfrmcontasreceber::alterarNossoNumero() {
    ParcelaDaLista* p = linhaAtual();
    if (!p)
        return;
    // Authorized once per opening of the screen: later edits go straight to the input box. A
    // refusal returns without a message.
    if (!nossoNumeroLiberado_) {
        if (!liberar(QStringLiteral("Alterar Boleto"), 3))
            return;
        nossoNumeroLiberado_ = true;
    }
    const auto novo = core::dialogos().pedirTexto(QStringLiteral("Alterar Boleto"),
                                                  QStringLiteral("Informe o \"Nosso Número\":"), p->NOSSONUMERO);
    if (!novo)
        return;
    completarLista();
    // The rows may have moved while the list was completed, so the pointer is taken again before
    // saving and before the change in memory.
    p = linhaAtual();
    try {
        gravarNossoNumero(amb_.conexoes.Conexao, *p, *novo);
    } catch (const std::exception& e) {
        recusar(e);
        return;
    }
    // Changed in memory only after the save succeeded, so the screen never shows a number that was
    // not stored.
    p->NOSSONUMERO = *novo;
    linhaAtualMudou();
}

// Opened by a click on the header of the status column. Shows the five icons with their texts and
// the interest settings in use, with a button to change them.
void Tfrmcontasreceber::legenda() {
    QDialog d(this);
    d.setObjectName(QStringLiteral("legenda"));
    d.setWindowTitle(QStringLiteral("Legenda"));
    auto* l = new QVBoxLayout(&d);
    for (int s = 1; s <= 5; ++s) {
        auto* linha = new QHBoxLayout;
        auto* icone = new QLabel;
        icone->setPixmap(iconeSituacao(s).pixmap(12, 12));
        linha->addWidget(icone);
        linha->addWidget(new QLabel(textosSituacao()[s - 1]), 1);
        l->addLayout(linha);
    }
    auto* valores = new QGridLayout;
    QLabel* rotulos[3];
    const QString textos[] = {QStringLiteral("Taxa de Juros Diária:"), QStringLiteral("Multa por Atraso:"),
                              QStringLiteral("Carência:")};
    for (int i = 0; i < 3; ++i) {
        valores->addWidget(new QLabel(textos[i]), i, 0);
        rotulos[i] = valorRotulo();
        valores->addWidget(rotulos[i], i, 1);
    }
    // Reads cfg_ each time it runs, so the same function fills the labels at first and again after
    // a change. It captures locals by reference, which holds because exec() below blocks until the
    // dialog closes.
    auto mostrar = [&] {
        rotulos[0]->setText(platform::formatarMascara(cfg_.taxa, kMascara) + QLatin1Char('%'));
        rotulos[1]->setText(platform::formatarMascara(cfg_.multa, kMascara) + QLatin1Char('%'));
        rotulos[2]->setText(QString::number(cfg_.carencia) + QStringLiteral(" dia(s)"));
    };
    mostrar();
    l->addLayout(valores);
    auto* bl = new QHBoxLayout;
    auto* bjuros = botao(QStringLiteral("Alterar/Juros"), "balterarjuros", bl);
    auto* bsair = botao(QStringLiteral("Fechar"), "bfecharlegenda", bl);
    l->addLayout(bl);
    connect(bsair, &QPushButton::clicked, &d, &QDialog::accept);
    connect(bjuros, &QPushButton::clicked, &d, [&] {
        alterarJuros();
        mostrar();
    });
    d.exec();
}

void Tfrmcontasreceber::alterarJuros() {
    if (!liberar(QStringLiteral("Alterar Juros"), 4)) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    completarLista();
    Tfrmcontasreceber_juros tela(amb_.conexoes.Conexao, cfg_, this);
    if (tela.exec() != QDialog::Accepted)
        return;
    // The list worked out its interest with the old settings, so the new ones are taken over first
    // and the list is then built again.
    cfg_ = tela.salva;
    filtrar();
}

// Escape in the grid: goes back to the filter bar instead of closing the screen. The list is
// dropped and read again, which also clears the ticks.
void Tfrmcontasreceber::voltarDaGrade() {
    leitura_->stop();
    modelo->definir(&vazia_);
    lista_.reset();
    mostrarTotais();
    filtrar();
    // Set after filtrar, which gives the grid focus when there are rows and so changes the
    // caption. Moving the focus to the client box has to come last for the same reason.
    bfechar->setText(QStringLiteral("ESC | Sair"));
    ecliente->setFocus();
}

// Watches the grid, the slip number label and the two search boxes. A key returned as handled here
// reaches neither the grid nor keyPressEvent.
bool Tfrmcontasreceber::eventFilter(QObject* alvo, QEvent* e) {
    if (alvo == grade) {
        // The caption tells what Escape does at the moment: inside the grid it returns to the
        // filter, elsewhere it closes the screen.
        if (e->type() == QEvent::FocusIn)
            bfechar->setText(QStringLiteral("ESC | Voltar"));
        else if (e->type() == QEvent::FocusOut)
            bfechar->setText(QStringLiteral("ESC | Sair"));
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Space) {
                marcar();
                return true;
            }
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                receber();
                return true;
            }
            // Must be consumed, otherwise the key would travel on to keyPressEvent, which closes
            // the screen on Escape.
            if (k->key() == Qt::Key_Escape) {
                voltarDaGrade();
                return true;
            }
        }
    } else if (alvo == lnossonumero && e->type() == QEvent::MouseButtonRelease) {
        alterarNossoNumero();
        return true;
    } else if ((alvo == eboleto || alvo == ecarne)) {
        // a search starts from no client, and the box keeps nothing once left
        if (e->type() == QEvent::FocusIn) {
            ecliente->clear();
            lcodigo->clear();
        } else if (e->type() == QEvent::FocusOut) {
            static_cast<QLineEdit*>(alvo)->clear();
        }
    }
    return QDialog::eventFilter(alvo, e);
}

// Handles the keys that the focused widget did not use itself, so Delete in an editable text box
// still erases text.
void Tfrmcontasreceber::keyPressEvent(QKeyEvent* e) {
    const auto alt = e->modifiers() & Qt::AltModifier;
    switch (e->key()) {
    case Qt::Key_F1: paginas->setCurrentIndex(0); return;
    case Qt::Key_F7: paginas->setCurrentIndex(1); return;
    case Qt::Key_F9: paginas->setCurrentIndex(2); return;
    case Qt::Key_F10: proximaSituacao(); return;
    // Each shortcut with a button tests whether that button is enabled, so a disabled operation
    // cannot be started by key. The return stands outside the test, so the key is consumed either
    // way.
    case Qt::Key_F5: if (balterar->isEnabled()) alterar(); return;
    case Qt::Key_Delete: if (bexcluir->isEnabled()) excluir(); return;
    case Qt::Key_F6: if (bextornar->isEnabled()) estornar(); return;
    case Qt::Key_F2: if (breceber->isEnabled()) receber(); return;
    case Qt::Key_F3: if (bliquidar->isEnabled()) liquidar(); return;
    case Qt::Key_F4: if (bincluir->isEnabled()) bincluir->showMenu(); return;
    case Qt::Key_F11: if (brenegociar->isEnabled()) renegociar(); return;
    case Qt::Key_F8: if (brelatorios->isEnabled()) extrato(); return;
    case Qt::Key_F12: gerarBoletos(); return;
    case Qt::Key_Escape: reject(); return;
    // Letters act only together with Alt; without it they go on to the base class like any other
    // key.
    case Qt::Key_B: if (alt) { eboleto->setFocus(); return; } break;
    case Qt::Key_C: if (alt) { ecarne->setFocus(); return; } break;
    case Qt::Key_O: if (alt) { cordem->setFocus(); return; } break;
    default: break;
    }
    QDialog::keyPressEvent(e);
}

// ---- alteration

Tfrmcontasreceber_alterar::Tfrmcontasreceber_alterar(Conexoes c, const Operador& op, const ParcelaAlteravel& parcela,
                                                     QWidget* pai)
    : QDialog(pai), c_(c), op_(op), parcela_(parcela) {
    setObjectName(QStringLiteral("frmcontasreceber_alterar"));
    setWindowTitle(QStringLiteral("CONTAS A RECEBER | Alteração de Conta"));
    auto* l = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    int r = 0;
    auto campo = [&](const QString& rotulo, QWidget* w) {
        g->addWidget(new QLabel(rotulo), r, 0);
        g->addWidget(w, r++, 1);
    };
    lvenda = valorRotulo();
    campo(QStringLiteral("No. Venda:"), lvenda);
    lcliente = valorRotulo();
    campo(QStringLiteral("Cliente:"), lcliente);
    lvendedor = valorRotulo();
    campo(QStringLiteral("Vendedor:"), lvendedor);
    eemissao = new QLineEdit;
    core::campoData(eemissao);
    campo(QStringLiteral("Emissão:"), eemissao);
    evencimento = new QLineEdit;
    core::campoData(evencimento);
    campo(QStringLiteral("Vencimento:"), evencimento);
    edocumento = new QLineEdit;
    edocumento->setMaxLength(20);
    campo(QStringLiteral("Documento:"), edocumento);
    ctipo = new QComboBox;
    campo(QStringLiteral("Tipo:"), ctipo);
    evalor = new QLineEdit;
    core::campoNumerico(evalor);
    campo(QStringLiteral("Valor:"), evalor);
    l->addLayout(g);

    auto* boleto = new QGroupBox(QStringLiteral("Informações de Boleto"));
    auto* gb = new QGridLayout(boleto);
    gb->addWidget(new QLabel(QStringLiteral("Cedente:")), 0, 0);
    ccedente = new QComboBox;
    ccedente->setEditable(true);
    ccedente->setInsertPolicy(QComboBox::NoInsert);
    gb->addWidget(ccedente, 0, 1, 1, 5);
    gb->addWidget(new QLabel(QStringLiteral("Banco:")), 1, 0);
    lbanco = valorRotulo(50);
    gb->addWidget(lbanco, 1, 1);
    gb->addWidget(new QLabel(QStringLiteral("Ag.:")), 1, 2);
    lagencia = valorRotulo(60);
    gb->addWidget(lagencia, 1, 3);
    gb->addWidget(new QLabel(QStringLiteral("Conta:")), 1, 4);
    lconta = valorRotulo(80);
    gb->addWidget(lconta, 1, 5);
    gb->addWidget(new QLabel(QStringLiteral("Nosso Número:")), 2, 0);
    enossonumero = new QLineEdit;
    enossonumero->setMaxLength(30);
    gb->addWidget(enossonumero, 2, 1, 1, 5);
    l->addWidget(boleto);

    auto* bl = new QHBoxLayout;
    bl->addStretch();
    bgravar = botao(QStringLiteral("F2 | Gravar"), "bgravar", bl);
    bcancelar = botao(QStringLiteral("ESC | Cancelar"), "bcancelar", bl);
    l->addLayout(bl);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmcontasreceber_alterar::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);

    // When the lists cannot be read the user is told and the form still opens; the stored type is
    // added to the empty combo further down.
    try {
        ctipo->addItems(formasPagamento(c_.Conexao));
        cedentes_ = listarCedentes(c_.Conexao);
    } catch (const std::exception& e) {
        mostrarFalha(e);
    }
    // Entry 0 is blank and stands for no issuer. sairCedente goes back to it when a typed name is
    // unknown.
    ccedente->addItem(QString());
    for (const Cedente& x : cedentes_)
        ccedente->addItem(x.DESCRICAO);
    const Alteracao& a = parcela_.campos;
    lvenda->setText(parcela_.CODVENDA);
    lcliente->setText(parcela_.CODCLIENTE + QStringLiteral(" - ") + parcela_.nome_cliente);
    lvendedor->setText(parcela_.CODVENDEDOR.isEmpty() ? QString()
                                                      : parcela_.CODVENDEDOR + QStringLiteral(" - ") + parcela_.nome_vendedor);
    core::mostrarData(eemissao, a.DATA_EMISSAO.date());
    core::mostrarData(evencimento, a.DATA_VENCIMENTO.date());
    edocumento->setText(a.DOCUMENTO);
    // A type no longer among the payment forms is added, because a combo that cannot be edited
    // only selects texts it contains. Without this, saving would replace the stored type with
    // another one.
    if (ctipo->findText(a.TIPO) < 0 && !a.TIPO.isEmpty())
        ctipo->addItem(a.TIPO);
    ctipo->setCurrentText(a.TIPO);
    evalor->setText(platform::formatarMascara(a.VALOR_ORIGINAL.toDouble(), kMascara));
    enossonumero->setText(a.NOSSONUMERO);
    // The code is trimmed because it is compared exactly with the codes of the issuers read above.
    CODCEDENTE = a.CODCEDENTE.trimmed();
    QString descricao;
    for (const Cedente& x : cedentes_)
        if (x.CODIGO == CODCEDENTE)
            descricao = x.DESCRICAO;
    ccedente->setCurrentText(descricao);
    mostrarCedente();

    for (QWidget* w : std::initializer_list<QWidget*>{eemissao, evencimento, edocumento, ctipo, evalor, ccedente, enossonumero})
        w->installEventFilter(this);
    // An editable combo has a line edit of its own that receives key events, so the filter is
    // needed on both.
    ccedente->lineEdit()->installEventFilter(this);
}

// Shows bank, branch and account for the code in CODCEDENTE. An empty or unknown code blanks the
// three labels.
void Tfrmcontasreceber_alterar::mostrarCedente() {
    const Cedente* achado = nullptr;
    for (const Cedente& x : cedentes_)
        if (x.CODIGO == CODCEDENTE)
            achado = &x;
    lbanco->setText(achado ? achado->BANCO : QString());
    lagencia->setText(achado ? achado->AGENCIA : QString());
    lconta->setText(achado ? achado->CONTA : QString());
}

// Turns the typed description into an issuer code when the box is left. CODCEDENTE and the labels
// always change together, so they cannot show different issuers.
void Tfrmcontasreceber_alterar::sairCedente() {
    const QString texto = ccedente->currentText().trimmed();
    if (texto.isEmpty()) {
        CODCEDENTE.clear();
        mostrarCedente();
        return;
    }
    // The whole description has to match, apart from spaces at the ends and with upper and lower
    // case distinguished. With equal descriptions the first one wins.
    for (const Cedente& x : cedentes_) {
        if (x.DESCRICAO.trimmed() == texto) {
            CODCEDENTE = x.CODIGO;
            mostrarCedente();
            return;
        }
    }
    core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Cedente não encontrado!"));
    // An unknown name leaves the installment without an issuer: the box, the code and the labels
    // are all cleared, so the old code does not remain under a blank box.
    ccedente->setCurrentIndex(0);
    ccedente->setCurrentText(QString());
    CODCEDENTE.clear();
    mostrarCedente();
}

bool Tfrmcontasreceber_alterar::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        // An empty issue date becomes today on entering the field. Only the empty state is filled;
        // a date that is there, even an invalid one, is left for the user to correct.
        if (alvo == eemissao && core::lerCampoData(eemissao).estado == core::DataDigitada::Vazia) {
            core::mostrarData(eemissao, QDate::currentDate());
        } else if (alvo == evencimento && core::lerCampoData(evencimento).estado == core::DataDigitada::Vazia) {
            // An empty due date is suggested one month after the issue date, 15/03 giving 15/04.
            // Without a valid issue date it stays empty.
            const auto emissao = core::lerCampoData(eemissao);
            if (emissao.estado == core::DataDigitada::Valida)
                core::mostrarData(evencimento, emissao.data.addMonths(1));  // 31/01 gives the last day of February
        }
    } else if (e->type() == QEvent::FocusOut && (alvo == ccedente || alvo == ccedente->lineEdit())) {
        // Some focus-out events come while the combo still holds the focus, so the text is checked
        // only once it has really been left.
        if (!ccedente->hasFocus())
            sairCedente();
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter walks through the fields and from the last one goes to the save button. The
            // key is consumed, so it does not also act on the dialog.
            if (alvo == enossonumero)
                bgravar->setFocus();
            else
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

void Tfrmcontasreceber_alterar::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F2) {
        gravar();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Reads the fields, checks them and saves. Each refusal shows its message and returns with the
// form still open and the typed values kept.
void Tfrmcontasreceber_alterar::gravar() {
    // F2 saves without the focus leaving the issuer box, so sairCedente may not have run yet for a
    // box that was just emptied.
    if (ccedente->currentText().trimmed().isEmpty())
        CODCEDENTE.clear();
    // Starts from the stored values, so fields this form does not edit are passed on unchanged.
    Alteracao a = parcela_.campos;
    const auto emissao = core::lerCampoData(eemissao);
    const auto vencimento = core::lerCampoData(evencimento);
    if (emissao.estado == core::DataDigitada::Invalida || vencimento.estado == core::DataDigitada::Invalida) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Data inválida!"));
        (emissao.estado == core::DataDigitada::Invalida ? eemissao : evencimento)->setFocus();
        return;
    }
    // The typed dates carry no time and are saved as midnight. An empty field gives an invalid
    // QDateTime, meaning no date; malformed dates were already refused above.
    a.DATA_EMISSAO = emissao.estado == core::DataDigitada::Valida ? QDateTime(emissao.data, QTime(0, 0)) : QDateTime();
    a.DATA_VENCIMENTO =
        vencimento.estado == core::DataDigitada::Valida ? QDateTime(vencimento.data, QTime(0, 0)) : QDateTime();
    a.DOCUMENTO = edocumento->text();
    a.TIPO = ctipo->currentText();
    a.CODCEDENTE = CODCEDENTE;
    a.NOSSONUMERO = enossonumero->text();
    const QString valor = evalor->text().trimmed();
    // An empty box counts as zero, while text that is not a number gives no value and is refused.
    const auto v = valor.isEmpty() ? std::optional<Moeda>(Moeda()) : Moeda::deDigitado(valor);
    if (!v) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Valor inválido!"));
        evalor->setFocus();
        return;
    }
    a.VALOR_ORIGINAL = *v;
    QString mensagem;
    // The check receives the row as it was read and the new values, fills the message and names
    // the field at fault, which decides where the focus goes. A problem with the client has no
    // field here, so the focus does not move.
    switch (conferirAlteracao(parcela_, a, &mensagem)) {
    case CampoAlteracao::Nenhum: break;
    case CampoAlteracao::Cliente:
        core::dialogos().aviso(QStringLiteral("Atenção"), mensagem);
        return;
    case CampoAlteracao::Vencimento:
        core::dialogos().aviso(QStringLiteral("Atenção"), mensagem);
        evencimento->setFocus();
        return;
    case CampoAlteracao::Valor:
        core::dialogos().aviso(QStringLiteral("Atenção"), mensagem);
        evalor->setFocus();
        return;
    }
    try {
        // Gets the row as it was read together with the new values. On failure the dialog stays
        // open, so the user can try again or cancel.
        alterarParcela(c_, op_, parcela_, a);
    } catch (const std::exception& e) {
        mostrarFalha(e);
        return;
    }
    // Accepted is returned only after a successful save, and it is what makes the list screen
    // filter again.
    accept();
}

// ---- interest settings

namespace {

// Reads a percentage box. Percent signs are dropped and an empty box means 0; text that is not a
// number returns no value, so the caller can tell it from a real zero.
std::optional<double> numero(const QLineEdit* e) {
    QString t = e->text().trimmed();
    t.remove(QLatin1Char('%'));
    if (t.isEmpty())
        return 0.0;
    const auto m = Moeda::deDigitado(t.trimmed());
    if (!m)
        return std::nullopt;
    return m->toDouble();
}

}  // namespace

// salva starts with the settings passed in and is replaced only after a save, so the caller can
// copy it whenever the dialog was accepted.
Tfrmcontasreceber_juros::Tfrmcontasreceber_juros(db::Conexao& conexao, const ConfiguracaoJuros& atual, QWidget* pai)
    : QDialog(pai), salva(atual), conexao_(conexao) {
    setObjectName(QStringLiteral("frmcontasreceber_juros"));
    setWindowTitle(QStringLiteral("JUROS | Configurações"));
    auto* l = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    // shown under the same separators the typed value is read with
    const QString mascara = QStringLiteral("###,###,##0.000");
    etaxa = new QLineEdit(platform::formatarMascara(atual.taxa, mascara));
    emulta = new QLineEdit(platform::formatarMascara(atual.multa, mascara));
    ecarencia = new QLineEdit(QString::number(atual.carencia));
    int r = 0;
    // The labels are plain UTF-8 literals with accented letters, hence fromUtf8 below. The row
    // number advances at the last cell of each line.
    for (auto [rotulo, campo, sufixo] : {std::tuple{"Taxa de Juros Diária:", etaxa, "%"},
                                         std::tuple{"Multa por Atraso:", emulta, "%"},
                                         std::tuple{"Carência:", ecarencia, "Dias"}}) {
        g->addWidget(new QLabel(QString::fromUtf8(rotulo)), r, 0);
        core::campoNumerico(campo);
        campo->installEventFilter(this);
        g->addWidget(campo, r, 1);
        g->addWidget(new QLabel(QString::fromUtf8(sufixo)), r++, 2);
    }
    l->addLayout(g);
    auto* bl = new QHBoxLayout;
    bl->addStretch();
    bgravar = botao(QStringLiteral("Gravar"), "bgravar", bl);
    bcancelar = botao(QStringLiteral("ESC | Cancelar"), "bcancelar", bl);
    l->addLayout(bl);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmcontasreceber_juros::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
}

bool Tfrmcontasreceber_juros::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // The grace period is the last field, so Enter goes on to the save button; from the
            // others it moves to the next box.
            if (alvo == ecarencia)
                bgravar->setFocus();
            else
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

void Tfrmcontasreceber_juros::gravar() {
    const auto taxa = numero(etaxa);
    const auto multa = numero(emulta);
    bool ok = true;
    const QString dias = ecarencia->text().trimmed();
    // ok starts as true and toInt is skipped for an empty box, so a blank grace period counts as 0
    // days. Text such as 2,5 is not a whole number and sets ok to false.
    const int carencia = dias.isEmpty() ? 0 : dias.toInt(&ok);
    // Picks the first wrong field in the order they are shown, so only one message appears and the
    // focus lands on it.
    QLineEdit* errado = !taxa ? etaxa : !multa ? emulta : !ok ? ecarencia : nullptr;
    if (errado) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Informe um número válido!"));
        errado->setFocus();
        return;
    }
    try {
        // Filled by position as days, daily rate and fine. The two rates have the same type, so
        // swapping them would still compile.
        gravarConfiguracaoJuros(conexao_, {carencia, *taxa, *multa});
        // Read back after saving, so the list screen goes on with the values as they were stored
        // and not as they were typed.
        salva = lerConfiguracaoJuros(conexao_);
    } catch (const std::exception& e) {
        mostrarFalha(e);
        return;
    }
    accept();
}

}  // namespace financeiro
