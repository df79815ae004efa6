/*
 * Shows the sales of a period in a list, with totals, payment means and items, and starts their
 * cancellation, printing, invoice and reports. BFILTROClick() reads the filter band, stores totals
 * and filter and loads the list; selecting a row calls linhaMudou(), which fills both pages from
 * the loaded row, while the items are queried when the second page is on view. vendaCarregada_ is
 * the sale the printing works on and can differ from the selected row. The reads here end their
 * transaction with desfazer(), on failure too, so none stays open while the operator looks at the
 * screen.
 */
#include "vendas_admin/ui/notas_venda.h"

#include "cadastros/cliente.h"
#include "cadastros/ui/xloc_cliente.h"
#include "caixa/movimento_caixa.h"
#include "core/codigos.h"
#include "core/datas.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/ui/campos.h"
#include "db/modelo_tabela.h"
#include "fiscal/ui/notafiscal_cancelar.h"
#include "vendas/ui/notas_venda_impressao.h"
#include "vendas/ui/venda_nota_fiscal.h"
#include "vendas_admin/ui/lista_venda2.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace vendas_admin {

namespace {

const QString kMascaraValor = QStringLiteral("###,###,##0.00");
const QString kMascaraQuantidade = QStringLiteral("###,###,##0");

// The kind of a column decides in ModeloColunas::data() how its value is aligned and written, or
// whether it is shown as an icon.
enum class Tipo { Texto, Data, Valor, Quantidade, Situacao, SituacaoNfe };

// `campo` is the name of the field in the loaded rows and is read as Latin-1; `titulo` is read as
// UTF-8 so that headings may carry accents.
struct Coluna {
    const char* campo;
    const char* titulo;
    Tipo tipo;
};

// The position in this table is the column number in the grid. The constructor stretches columns 6
// and 8, CLIENTE and VENDEDOR here, so moving or inserting a column means changing those numbers
// too.
const Coluna kColunasNotas[] = {
    {"SITUACAO", "SIT", Tipo::Situacao},      {"SIT_NFE", "NFE", Tipo::SituacaoNfe},
    {"NUMERO_CUPOM_FISCAL", "CP/SAT", Tipo::Texto}, {"CODNFSAIDA", "NFSAIDA", Tipo::Texto},
    {"CODIGO", "CODIGO", Tipo::Texto},        {"DATA", "DATA", Tipo::Data},
    {"CLIENTE_NOME", "CLIENTE", Tipo::Texto}, {"TOTAL", "TOTAL", Tipo::Valor},
    {"VENDEDOR", "VENDEDOR", Tipo::Texto},    {"CODCAIXA", "CAIXA", Tipo::Texto}};

// Column 2, PRODUTO, is the one the constructor stretches.
const Coluna kColunasItens[] = {
    {"CODNOTA", "CODNOTA", Tipo::Texto},     {"CODPRODUTO", "CODPRODUTO", Tipo::Texto},
    {"PRODUTO", "PRODUTO", Tipo::Texto},     {"UNIDADE", "UD", Tipo::Texto},
    {"QTDE", "QTDE", Tipo::Quantidade},      {"UNITARIO", "UNITARIO", Tipo::Valor},
    {"DESCONTO", "DESCONTO", Tipo::Valor},   {"TOTAL", "TOTAL", Tipo::Valor},
    {"CLASSIFICACAO_FISCAL", "NCM", Tipo::Texto}};

// Null counts as zero here; the callers in this screen test for null first and leave the place
// blank.
QString valorTexto(const QVariant& v) {
    return core::textoMascara(core::Moeda::deDouble(v.isNull() ? 0.0 : v.toDouble()), kMascaraValor);
}

// The grid's columns by a fixed table: headings, masks, and the two state columns as icons.
class ModeloColunas : public db::ModeloTabela {
public:
    // Taking the array by reference lets the compiler supply its length. The model keeps just a
    // pointer to it, so the table must outlive the model, as the constant tables above do.
    template <size_t N>
    ModeloColunas(const Coluna (&colunas)[N], QObject* pai) : db::ModeloTabela(pai), colunas_(colunas), n_(int(N)) {}
    // The table sets the number of columns, not the query. Fields without a column, such as
    // RETIRADO or the MEIO_ values, can still be read by name through valor().
    int columnCount(const QModelIndex& = {}) const override { return n_; }
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override {
        if (o == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < n_)
            return QString::fromUtf8(colunas_[secao].titulo);
        return db::ModeloTabela::headerData(secao, o, papel);
    }
    // A sale cancelled here shows as cancelled until the list is read again.
    void marcarCancelada(const QString& codigo) {
        // The mark is kept by sale code and not by row, and the loaded SITUACAO value is left
        // alone: data() puts the mark over it when painting. The signal below makes the grid
        // repaint the row.
        canceladas_.insert(codigo);
        for (int r = 0; r < rowCount(); ++r)
            if (valor(r, QStringLiteral("CODIGO")).toString() == codigo)
                emit dataChanged(index(r, 0), index(r, n_ - 1));
    }
    QVariant data(const QModelIndex& i, int papel) const override {
        if (!i.isValid() || i.column() >= n_)
            return {};
        const Coluna& c = colunas_[i.column()];
        QVariant v = valor(i.row(), QLatin1String(c.campo));
        // A marked sale takes state 2, the value shown as cancelled, whatever the loaded row says.
        if (c.tipo == Tipo::Situacao && canceladas_.contains(valor(i.row(), QStringLiteral("CODIGO")).toString()))
            v = 2;
        if (c.tipo == Tipo::Situacao || c.tipo == Tipo::SituacaoNfe) {
            // A null state has a different meaning per column: a sale without SITUACAO counts as
            // active (1), one without SIT_NFE as having no NF-e (0) and gets no icon.
            const int s = v.isNull() ? (c.tipo == Tipo::Situacao ? 1 : 0) : v.toInt();
            if (papel == Qt::DecorationRole) {
                QStyle* st = QApplication::style();
                if (c.tipo == Tipo::Situacao)
                    return st->standardIcon(s == 2 ? QStyle::SP_DialogCancelButton : QStyle::SP_DialogApplyButton);
                return s == 1 ? st->standardIcon(QStyle::SP_FileIcon) : QVariant();
            }
            if (papel == Qt::ToolTipRole)
                return c.tipo == Tipo::Situacao ? (s == 2 ? QStringLiteral("Cancelada") : QStringLiteral("Ativa"))
                                                : (s == 1 ? QStringLiteral("NF-e gerada") : QString());
            // Nothing is returned for the text role, so the state's number does not appear beside
            // its icon.
            return {};
        }
        const bool numero = c.tipo == Tipo::Valor || c.tipo == Tipo::Quantidade;
        if (papel == Qt::TextAlignmentRole && numero)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (papel != Qt::DisplayRole || v.isNull())
            return {};
        switch (c.tipo) {
        case Tipo::Data: return v.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
        case Tipo::Valor: return valorTexto(v);
        // Quantities have three decimals in Brazilian notation: 1.5 is written "1,500".
        case Tipo::Quantidade: return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v.toDouble(), 'f', 3);
        default: return v;
        }
    }

private:
    QSet<QString> canceladas_;
    const Coluna* colunas_;
    int n_;
};

// Whole rows, one at a time and read-only, because the screen works on the sale of the current
// row. The view does not own the model, which belongs to the dialog.
QTableView* novaGrade(db::ModeloTabela* modelo) {
    auto* g = new QTableView;
    g->setModel(modelo);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setDefaultSectionSize(22);
    return g;
}

// The program's own error types carry their text as a QString, so they are tried before what(),
// which is taken as UTF-8.
QString textoDe(const std::exception& e) {
    if (const auto* c = dynamic_cast<const core::Erro*>(&e))
        return c->texto();
    if (const auto* d = dynamic_cast<const db::Erro*>(&e))
        return d->texto();
    return QString::fromUtf8(e.what());
}

// A focused date field is painted light yellow (RGB 248, 250, 160) and gets the window's colour back on leaving.
class CorDoFoco : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
            // The cast relies on the filter being installed on widgets alone. It keeps no state,
            // so one object serves both date fields.
            auto* w = static_cast<QWidget*>(o);
            QPalette p = w->palette();
            p.setColor(QPalette::Base, e->type() == QEvent::FocusIn ? QColor(248, 250, 160)
                                                                    : w->style()->standardPalette().color(QPalette::Base));
            w->setPalette(p);
        }
        // The event is only watched: returning true would take the focus change away from the
        // field.
        return false;
    }
};

}  // namespace

AmbienteCancelamento ambienteDoPrograma(QWidget* pai, int idUC, const QString& codusuario,
                                        std::function<bool(const QString& operacao, int nivel)> autentica) {
    core::Tfrmmodulo& m = core::frmmodulo();
    AmbienteCancelamento a{m.Conexao, m.econexao2, m.conn, idUC, codusuario, m.config.vnivel_autorizacao,
                           std::move(autentica), {}};
    // The function keeps `pai` as a plain pointer, so the widget must live as long as the
    // environment is used.
    a.cancelarNota = [pai](const QString& numero) { return fiscal::cancelarNotaDaVenda(pai, numero); };
    return a;
}

std::optional<core::Moeda> cancelarVendaDoPrograma(const AmbienteCancelamento& a, const QString& codigo,
                                                   bool pelaNota) {
    // The flag is shared program state, so it is cleared on leaving by any path, including an
    // exception from cancelarVenda(). The destructor runs after the result is formed, so the
    // cancellation still sees the flag. The test covers running without the module.
    struct Limpar {
        ~Limpar() {
            if (core::temModulo())
                core::frmmodulo().cancelou_venda_nf = false;
        }
    } limpar;
    return cancelarVenda(a, codigo, pelaNota);
}

// Builds both pages, wires keys and buttons, fills in the default actions and ends with
// FormShow(), which already runs the first filter. Whatever linhaMudou() touches must therefore
// exist before that last call.
Tfrmnotas_venda::Tfrmnotas_venda(AmbienteCancelamento ambiente, QWidget* pai) : QDialog(pai), a_(std::move(ambiente)) {
    setWindowTitle(QStringLiteral("Notas de Venda / Devolução / Garantia"));
    // The report dialog is modal and lives just for this call. It shares the sales and log
    // connections of this screen and takes the local one from the module.
    abrirRelatorios = [this] {
        Tfrmlista_venda2(AmbienteRelatorioVenda{a_.conexao, core::frmmodulo().ConexaoLocal, a_.conn, a_.idUC}, this).exec();
    };
    auto* raiz = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Notas de Vendas"));
    QFont f = titulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    titulo->setFont(f);
    raiz->addWidget(titulo);

    paginas = new QTabWidget;
    raiz->addWidget(paginas, 1);

    // "F2 | Relação de Notas"
    auto* relacao = new QWidget;
    auto* lr = new QVBoxLayout(relacao);
    auto* filtros = new QGridLayout;
    ecliente = new QLineEdit;
    core::campoMaiusculas(ecliente);
    bcliente = new QPushButton(QStringLiteral("..."));
    edata1 = new QLineEdit;
    edata2 = new QLineEdit;
    auto* foco = new CorDoFoco(this);
    for (QLineEdit* d : {edata1, edata2}) {
        core::campoData(d);
        d->installEventFilter(foco);
    }
    enumero = new QLineEdit(QStringLiteral("000000"));
    enumero->setMaxLength(10);
    cbsituacao = new QComboBox;
    cbsituacao->addItems({QStringLiteral("TODAS"), QStringLiteral("ATIVAS"), QStringLiteral("CANCELADAS")});
    BFILTRO = new QPushButton(QStringLiteral("Filtrar"));
    filtros->addWidget(new QLabel(QStringLiteral("Cliente:")), 0, 0);
    filtros->addWidget(ecliente, 0, 1, 1, 6);
    filtros->addWidget(bcliente, 0, 7);
    filtros->addWidget(new QLabel(QStringLiteral("Periodo:")), 1, 0);
    filtros->addWidget(edata1, 1, 1);
    filtros->addWidget(edata2, 1, 2);
    filtros->addWidget(new QLabel(QStringLiteral("Número:")), 1, 3);
    filtros->addWidget(enumero, 1, 4);
    filtros->addWidget(new QLabel(QStringLiteral("Situação:")), 1, 5);
    filtros->addWidget(cbsituacao, 1, 6);
    filtros->addWidget(BFILTRO, 1, 7);
    filtros->setColumnStretch(8, 1);
    lr->addLayout(filtros);

    modelo = new ModeloColunas(kColunasNotas, this);
    grade = novaGrade(modelo);
    grade->horizontalHeader()->setSectionResizeMode(6, QHeaderView::Stretch);
    grade->horizontalHeader()->setSectionResizeMode(8, QHeaderView::Stretch);
    lr->addWidget(grade, 1);

    auto* baixo = new QGridLayout;
    elocalizar = new QLineEdit;
    lquantidade = new QLabel;
    ltotal = new QLabel;
    lretirado = new QLabel;
    baixo->addWidget(new QLabel(QStringLiteral("Localizar número:")), 0, 0);
    baixo->addWidget(elocalizar, 0, 1);
    baixo->addWidget(new QLabel(QStringLiteral("Quantidade de Registros:")), 0, 2);
    baixo->addWidget(lquantidade, 0, 3);
    baixo->addWidget(new QLabel(QStringLiteral("Valor Total das Vendas:")), 0, 4);
    baixo->addWidget(ltotal, 0, 5);
    baixo->addWidget(new QLabel(QStringLiteral("Retirado por:")), 1, 0);
    baixo->addWidget(lretirado, 1, 1, 1, 5);
    lr->addLayout(baixo);
    auto* meios = new QGridLayout;
    const char* nomesMeios[] = {"Dinheiro:", "Cheque:", "Ch.Prazo:", "Cartão:", "C.Débito:", "Crediário:",
                                "Convênio:", "Financ.:"};
    QList<QLabel*> labelsMeios;
    // Four pairs of caption and value per row: k = 5, "Crediário:", lands in row 1, with the
    // caption in column 2 and the value in column 3.
    for (int k = 0; k < 8; ++k) {
        auto* l = new QLabel;
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::StyledPanel);
        meios->addWidget(new QLabel(QString::fromUtf8(nomesMeios[k])), k / 4, (k % 4) * 2);
        meios->addWidget(l, k / 4, (k % 4) * 2 + 1);
        labelsMeios << l;
    }
    lr->addLayout(meios);
    paginas->addTab(relacao, QStringLiteral("F2 | Relação de Notas"));

    // "F3 | Visualização"
    auto* visual = new QWidget;
    auto* lv = new QVBoxLayout(visual);
    auto* cab = new QGridLayout;
    const char* rotulos[] = {"Número:", "Caixa:", "NFe:", "Data:", "Cliente:", "Vendedor:"};
    QList<QLabel*> labelsCab;
    // Two pairs per row here: k = 3, "Data:", goes to row 1, columns 2 and 3.
    for (int k = 0; k < 6; ++k) {
        auto* l = new QLabel;
        l->setFrameShape(QFrame::StyledPanel);
        cab->addWidget(new QLabel(QString::fromUtf8(rotulos[k])), k / 2, (k % 2) * 2);
        cab->addWidget(l, k / 2, (k % 2) * 2 + 1);
        labelsCab << l;
    }
    cab->setColumnStretch(1, 1);
    cab->setColumnStretch(3, 2);
    lv->addLayout(cab);
    auto* formas = new QGridLayout;
    formas->addWidget(new QLabel(QStringLiteral("Formas de Pagamento")), 0, 0, 1, 8);
    QList<QLabel*> labelsFormas;
    // Stops at seven, so "Financ.:" is left out of this panel; linhaMudou() gives seven texts for
    // it as well. The rows start at 1, below the heading.
    for (int k = 0; k < 7; ++k) {
        auto* l = new QLabel;
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::StyledPanel);
        formas->addWidget(new QLabel(QString::fromUtf8(nomesMeios[k])), 1 + k / 4, (k % 4) * 2);
        formas->addWidget(l, 1 + k / 4, (k % 4) * 2 + 1);
        labelsFormas << l;
    }
    lv->addLayout(formas);
    modeloItens = new ModeloColunas(kColunasItens, this);
    gradeItens = novaGrade(modeloItens);
    gradeItens->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    lv->addWidget(gradeItens, 1);
    auto* rodape = new QGridLayout;
    auto* lregistros = new QLabel;
    rodape->addWidget(new QLabel(QStringLiteral("Registros:")), 0, 0);
    rodape->addWidget(lregistros, 0, 1);
    const char* nomesTotais[] = {"Subtotal:", "Desconto:", "Acréscimo:", "Total da Nota:"};
    QList<QLabel*> labelsTotais;
    for (int k = 0; k < 4; ++k) {
        auto* l = new QLabel;
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::StyledPanel);
        rodape->addWidget(new QLabel(QString::fromUtf8(nomesTotais[k])), 0, 2 + k * 2);
        rodape->addWidget(l, 0, 3 + k * 2);
        labelsTotais << l;
    }
    breimprimir = new QPushButton(QStringLiteral("Re-imprimir"));
    rodape->addWidget(breimprimir, 0, 10);
    lv->addLayout(rodape);
    paginas->addTab(visual, QStringLiteral("F3 | Visualização"));
    // the order linhaMudou fills them in: the means under the list, the header, the payment panel, the totals, the
    // item count
    camposVenda_ = labelsMeios + labelsCab + labelsFormas + labelsTotais;
    // This label must stay last: linhaMudou() supplies 8 + 6 + 7 + 4 = 25 texts, which end just
    // before it, and mostrarItens() reaches it as the last of the list.
    camposVenda_ << lregistros;

    auto* botoes = new QHBoxLayout;
    bcancelar = new QPushButton(QStringLiteral("F4 | Cancela Venda"));
    bnfe = new QPushButton(QStringLiteral("NFe | Gerar"));
    brelatorios = new QPushButton(QStringLiteral("F7 | Relatórios"));
    bimprimir = new QPushButton(QStringLiteral("F11 | Imprimir"));
    bsair = new QPushButton(QStringLiteral("ESC | Sair"));
    for (QPushButton* b : {bcancelar, bnfe, brelatorios, bimprimir})
        botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(bsair);
    raiz->addLayout(botoes);
    // In a dialog, Enter presses an auto-default button. Here Enter in a field moves the focus or
    // looks up the customer, so the buttons must not react to it.
    for (QPushButton* b : {BFILTRO, bcliente, bcancelar, bnfe, brelatorios, bimprimir, bsair, breimprimir})
        b->setAutoDefault(false);

    // The screen's context menu; its entries carry the keys.
    auto entrada = [this](const QString& texto, const QKeySequence& tecla, std::function<void()> f) {
        auto* a = new QAction(texto, this);
        a->setShortcut(tecla);
        // The keys work while the focus is in this window or its children; another window opened
        // over it, such as a lookup, does not set them off.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, [f = std::move(f)] { f(); });
        addAction(a);
    };
    entrada(QStringLiteral("Relação de notas"), QKeySequence(Qt::Key_F2), [this] { paginas->setCurrentIndex(0); });
    entrada(QStringLiteral("Visualizar"), QKeySequence(Qt::Key_F3), [this] { paginas->setCurrentIndex(1); });
    entrada(QStringLiteral("Cancelar Venda"), QKeySequence(Qt::Key_F4), [this] { bcancelarClick(); });
    entrada(QStringLiteral("Cliente"), QKeySequence(Qt::Key_F6), [this] { ecliente->setFocus(); });
    entrada(QStringLiteral("Relatórios"), QKeySequence(Qt::Key_F7), [this] { relatorios(); });
    entrada(QStringLiteral("Filtro"), QKeySequence(Qt::Key_F8), [this] { edata1->setFocus(); });
    entrada(QStringLiteral("Imprimir"), QKeySequence(Qt::Key_F11), [this] { imprimir(); });
    entrada(QStringLiteral("Especial"), QKeySequence(Qt::SHIFT | Qt::Key_F8), [this] { especial(); });
    // neither has a condition of its own
    entrada(QStringLiteral("Fiscal"), QKeySequence(Qt::CTRL | Qt::Key_F), [this] { BFILTROClick(); });
    entrada(QStringLiteral("Não Fiscal"), QKeySequence(Qt::CTRL | Qt::Key_N), [this] { BFILTROClick(); });
    entrada(QStringLiteral("Todos"), QKeySequence(Qt::CTRL | Qt::Key_T), [this] { todos(); });
    entrada(QStringLiteral("Fechar"), QKeySequence(Qt::Key_Escape), [this] { reject(); });
    setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(BFILTRO, &QPushButton::clicked, this, &Tfrmnotas_venda::BFILTROClick);
    connect(bcancelar, &QPushButton::clicked, this, &Tfrmnotas_venda::bcancelarClick);
    connect(bnfe, &QPushButton::clicked, this, &Tfrmnotas_venda::gerarNfe);
    connect(brelatorios, &QPushButton::clicked, this, &Tfrmnotas_venda::relatorios);
    connect(bimprimir, &QPushButton::clicked, this, &Tfrmnotas_venda::imprimir);
    connect(breimprimir, &QPushButton::clicked, this, &Tfrmnotas_venda::reimprimir);
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    // The selection model comes with setModel(), so this connection has to follow novaGrade(), and
    // giving the grid another model would lose it.
    connect(grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &Tfrmnotas_venda::linhaMudou);
    // A reset drops the current row without currentRowChanged being sent. This second connection
    // blanks the fields when the new list is empty.
    connect(modelo, &QAbstractItemModel::modelReset, this, &Tfrmnotas_venda::linhaMudou);
    // Items are read when their page comes into view, so moving through the list on the first page
    // costs no query per row.
    connect(paginas, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1)
            mostrarItens();
    });
    connect(elocalizar, &QLineEdit::textEdited, this, &Tfrmnotas_venda::localizar);
    for (QLineEdit* e : {edata1, edata2})
        connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    connect(enumero, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    connect(enumero, &QLineEdit::editingFinished, this, [this] {
        enumero->setText(core::zerarcodigo(enumero->text().trimmed(), 6));
    });
    connect(ecliente, &QLineEdit::returnPressed, this, &Tfrmnotas_venda::clienteDigitado);
    // entering the client field empties it
    ecliente->installEventFilter(this);
    cbsituacao->installEventFilter(this);
    connect(bcliente, &QPushButton::clicked, this, [this] {
        if (escolherCliente)
            if (auto c = escolherCliente(this))
                ecliente->setText(*c);
    });

    escolherCliente = [](QWidget* p) { return core::escolhaDaPesquisa<cadastros::Tfrmxloc_cliente>(p); };
    imprimirVenda = [this](const QString& codigo) { vendas::reimprimirVenda(this, codigo); };
    gerarNota = [this](const QString& codigo) { vendas::gerarNotaFiscalVenda(this, codigo); };
    // A cancellation function that came with the environment is kept; the default fills the gap.
    if (!a_.cancelarNota)
        a_.cancelarNota = [this](const QString& numero) { return fiscal::cancelarNotaDaVenda(this, numero); };
    resize(1000, 620);
    FormShow();
}

bool Tfrmnotas_venda::eventFilter(QObject* o, QEvent* e) {
    // the user entering the field, not the focus coming back from the lookup or a message
    if (o == ecliente && e->type() == QEvent::FocusIn) {
        // Focus that returns as another window closes arrives with the active-window reason, which
        // is not listed, so the customer just written stays. F6 calls setFocus(), whose reason is
        // OtherFocusReason, so it empties the field like Tab or a click.
        const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
        if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::MouseFocusReason ||
            r == Qt::ShortcutFocusReason || r == Qt::OtherFocusReason)
            ecliente->clear();
    }
    if (o == cbsituacao && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            BFILTRO->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Sets the starting filter, the general desk's date at both ends and active sales, and runs it.
// Without a record of that desk, today's date is used.
void Tfrmnotas_venda::FormShow() {
    try {
        const auto geral = caixa::lerCaixa(a_.conexao, caixa::kCaixaGeral);
        a_.conexao.desfazer();
        const QDate dia = geral ? geral->data : QDate::currentDate();
        core::mostrarData(edata1, dia);
        core::mostrarData(edata2, dia);
    } catch (const std::exception& e) {
        a_.conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Erro"), textoDe(e));
    }
    ecliente->clear();
    cbsituacao->setCurrentText(QStringLiteral("ATIVAS"));
    BFILTROClick();
}

namespace {

// The two dates of the filter band, or the date-conversion message and nothing.
std::optional<std::pair<QDate, QDate>> periodo(const QLineEdit* de, const QLineEdit* ate) {
    // Stops at the first invalid field, so there is one message at most. The order of the two
    // dates is not checked.
    for (const QLineEdit* campo : {de, ate}) {
        if (core::lerCampoData(campo).estado != core::DataDigitada::Valida) {
            core::dialogos().erro(QStringLiteral("Erro"),
                                  QStringLiteral("'%1' não é uma data válida.").arg(campo->text().trimmed()));
            return std::nullopt;
        }
    }
    return std::make_pair(core::lerCampoData(de).data, core::lerCampoData(ate).data);
}

}  // namespace

void Tfrmnotas_venda::BFILTROClick() {
    const auto p = periodo(edata1, edata2);
    if (!p)
        return;
    const FiltroNotas f = filtroDosCampos(p->first, p->second, enumero->text(), ecliente->text(), cbsituacao->currentText());
    try {
        totais_ = totaisNotas(a_.conexao, f);
    } catch (const std::exception& e) {
        a_.conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Erro"), textoDe(e));
        return;
    }
    filtro_ = f;
    mostrarTotais();
    // the list takes the arrows once it is filled
    if (carregar(f) && modelo->rowCount() > 0)
        grade->setFocus();
}

// Reads the list again with the remembered filter, not with what the fields say now, and leaves
// the totals alone. Before a first successful filter it does nothing.
void Tfrmnotas_venda::todos() {
    if (filtro_)
        carregar(*filtro_);
}

bool Tfrmnotas_venda::carregar(const FiltroNotas& f) {
    try {
        // read whole: a cancellation ends the standing transaction, which would cut a list read in blocks
        auto q = consultaNotas(a_.conexao, f);
        modelo->carregar(*q);
        // The query must be gone before its transaction ends. When an exception is thrown, leaving
        // the try block destroys it before the handler runs.
        q.reset();
        a_.conexao.desfazer();
    } catch (const std::exception& e) {
        a_.conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Erro"), textoDe(e));
        return false;
    }
    // Selecting the first row makes it current, which fills the fields through linhaMudou().
    if (modelo->rowCount() > 0)
        grade->selectRow(0);
    return true;
}

// The count goes through Moeda just to use the same mask formatter; its own mask has no decimals.
void Tfrmnotas_venda::mostrarTotais() {
    lquantidade->setText(core::textoMascara(core::Moeda::deDouble(double(totais_.quantidade)), kMascaraQuantidade));
    ltotal->setText(core::textoMascara(totais_.total, kMascaraValor));
}

// An empty text means that no row is current; callers test for it before acting on a sale.
QString Tfrmnotas_venda::codigoAtual() const {
    const QModelIndex i = grade->currentIndex();
    return i.isValid() ? modelo->valor(i.row(), QStringLiteral("CODIGO")).toString() : QString();
}

void Tfrmnotas_venda::linhaMudou() {
    const QModelIndex i = grade->currentIndex();
    // Row -1 stands for no current row and makes the helpers below give blanks, so an empty list
    // clears the fields.
    const int r = i.isValid() ? i.row() : -1;
    auto v = [&](const char* c) { return r < 0 ? QVariant() : modelo->valor(r, QLatin1String(c)); };
    auto t = [&](const char* c) { return v(c).toString(); };
    // A null amount is left blank, which keeps it apart from a stored zero.
    auto d = [&](const char* c) { return r < 0 || v(c).isNull() ? QString() : valorTexto(v(c)); };
    lretirado->setText(t("RETIRADO"));
    // The texts match camposVenda_ by position: means, header, payment panel, totals. The payment
    // values appear twice because both pages show them. A text added here needs its label at the
    // same place in the constructor's list.
    const QStringList textos{
        d("MEIO_DINHEIRO"), d("MEIO_CHEQUEAV"), d("MEIO_CHEQUEAP"), d("MEIO_CARTAOCRED"), d("MEIO_CARTAODEB"),
        d("MEIO_CREDIARIO"), d("MEIO_CONVENIO"), d("MEIO_FINANCEIRA"),
        t("CODIGO"), t("CODCAIXA"), t("NUMERO_CUPOM_FISCAL"),
        r < 0 ? QString() : v("DATA").toDateTime().date().toString(QStringLiteral("dd/MM/yyyy")),
        r < 0 ? QString() : t("CODCLIENTE") + QStringLiteral(" - ") + t("CLIENTE_NOME"),
        r < 0 ? QString() : t("CODVENDEDOR") + QStringLiteral(" - ") + t("VENDEDOR"),
        d("MEIO_DINHEIRO"), d("MEIO_CHEQUEAV"), d("MEIO_CHEQUEAP"), d("MEIO_CARTAOCRED"), d("MEIO_CARTAODEB"),
        d("MEIO_CREDIARIO"), d("MEIO_CONVENIO"),
        d("SUBTOTAL"), d("DESCONTO"), d("ACRESCIMO"), d("TOTAL")};
    for (int k = 0; k < textos.size() && k < camposVenda_.size(); ++k)
        camposVenda_[k]->setText(textos[k]);
    if (paginas->currentIndex() == 1)
        mostrarItens();
}

void Tfrmnotas_venda::mostrarItens() {
    const QString codigo = codigoAtual();
    try {
        if (codigo.isEmpty()) {
            // With no sale there is nothing to query, but the items of the previous one must not
            // stay on screen.
            modeloItens->limpar();
        } else {
            auto q = consultaItens(a_.conexao, codigo);
            modeloItens->carregar(*q);
            q.reset();
        }
        a_.conexao.desfazer();
    } catch (const std::exception& e) {
        a_.conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Erro"), textoDe(e));
    }
    // The count is taken from the model and so agrees with the rows on screen, also after a failed
    // read.
    camposVenda_.constLast()->setText(QString::number(modeloItens->rowCount()));
}

void Tfrmnotas_venda::localizar(const QString& texto) {
    if (texto.isEmpty())
        return;
    // Finds the first code that begins with the typed text, leading zeros included: "0001" finds
    // "000123", "123" does not. Without a match the selection stays where it was.
    for (int r = 0; r < modelo->rowCount(); ++r)
        if (modelo->valor(r, QStringLiteral("CODIGO")).toString().startsWith(texto)) {
            grade->selectRow(r);
            return;
        }
}

// Replaces what was typed with the customer's full entry. If none is found, the lookup opens after
// the message, and leaving it without a choice keeps the typed text. A failed read ends here
// without opening the lookup.
void Tfrmnotas_venda::clienteDigitado() {
    const QString texto = ecliente->text().trimmed();
    if (texto.isEmpty())
        return;
    try {
        const auto c = cadastros::textoCliente(a_.conexao, texto);
        a_.conexao.desfazer();
        if (c) {
            ecliente->setText(*c);
            return;
        }
    } catch (const std::exception& e) {
        a_.conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Erro"), textoDe(e));
        return;
    }
    core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Cliente não encontrado!"));
    if (escolherCliente)
        if (auto c = escolherCliente(this))
            ecliente->setText(*c);
}

// Puts its own totals on screen and, when it finds a sale, makes it the one reimprimir() will
// print. The list and its selection do not change, and without a sale the one loaded before stays
// loaded.
void Tfrmnotas_venda::especial() {
    const auto p = periodo(edata1, edata2);
    if (!p)
        return;
    try {
        const ResultadoEspecial r =
            buscarEspecial(a_.conexao, p->first, p->second, enumero->text(), ecliente->text(), cbsituacao->currentText());
        a_.conexao.desfazer();
        totais_ = r.totais;
        mostrarTotais();
        if (r.venda)
            vendaCarregada_ = *r.venda;
    } catch (const std::exception& e) {
        a_.conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Erro"), textoDe(e));
    }
}

void Tfrmnotas_venda::bcancelarClick() {
    const QModelIndex atual = grade->currentIndex();
    const QString codigo = codigoAtual();
    if (codigo.isEmpty())
        return;
    // Set before the question, so the sale stays loaded for reprinting even if the operator then
    // declines.
    vendaCarregada_ = codigo;
    // A sale without an invoice had no question before its reversal: the
    // operator confirms it here. One with an invoice gets the invoice list's
    // question, and a cancelled one is told so by the cancellation itself.
    auto texto = [&](const char* coluna) { return modelo->valor(atual.row(), QLatin1String(coluna)).toString().trimmed(); };
    // Either number is enough to count as an invoice; the helper trims, so a field of blanks
    // counts as empty.
    const bool temNota = !texto("NUMERO_CUPOM_FISCAL").isEmpty() || !texto("CODNFSAIDA").isEmpty();
    if (!temNota && texto("SITUACAO") != QLatin1String("2") &&
        !core::dialogos().pergunta(QStringLiteral("Atenção"),
                                   QStringLiteral("Confirma o cancelamento da venda %1?").arg(codigo), false,
                                   core::IconePergunta::Aviso)) {
        grade->setFocus();
        return;
    }
    // No value means that no sale was reversed, so the totals and the row below must stay
    // untouched. The focus goes back to the list in both cases.
    const auto total = cancelarVendaDoPrograma(a_, codigo, false);
    grade->setFocus();
    if (!total)
        return;
    // The totals are adjusted in memory rather than read again: 12 sales worth 1500.00, less one
    // of 200.00, become 11 worth 1300.00.
    totais_.quantidade -= 1;
    totais_.total -= *total;
    mostrarTotais();
    // the row shows its new state at once; the list is read again at the next filter
    static_cast<ModeloColunas*>(modelo)->marcarCancelada(codigo);
}

// Prints the sale in vendaCarregada_, which the caller must have set, after checking its customer.
bool Tfrmnotas_venda::imprimirCarregada() {
    try {
        const auto existe = clienteDaVendaExiste(a_.conexao, vendaCarregada_);
        a_.conexao.desfazer();
        // Three outcomes are told apart: no value ends quietly, false brings the message about the
        // customer, and true goes on to print.
        if (!existe)
            return false;
        if (!*existe) {
            core::dialogos().erro(QStringLiteral("Atenção"),
                                  QStringLiteral("Houve erro na procura do cliente! Impossível prosseguir!"));
            return false;
        }
    } catch (const std::exception& e) {
        a_.conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Erro"), textoDe(e));
        return false;
    }
    if (imprimirVenda)
        imprimirVenda(vendaCarregada_);
    return true;
}

// Always takes the sale of the current row and makes it the loaded one, unlike reimprimir(), which
// prefers the sale already loaded.
void Tfrmnotas_venda::imprimir() {
    const QString codigo = codigoAtual();
    if (codigo.isEmpty())
        return;
    vendaCarregada_ = codigo;
    imprimirCarregada();
}

// The loaded sale may be one that was cancelled, printed or found by especial() earlier, so moving
// to another row does not change what is printed here.
void Tfrmnotas_venda::reimprimir() {
    // nothing loaded by this screen yet: the sale on screen
    if (vendaCarregada_.isEmpty())
        vendaCarregada_ = codigoAtual();
    if (!vendaCarregada_.isEmpty())
        imprimirCarregada();
}

void Tfrmnotas_venda::relatorios() {
    // With no current row this empties the loaded sale, and the next reimprimir() falls back to
    // the row on screen.
    vendaCarregada_ = codigoAtual();
    if (abrirRelatorios)
        abrirRelatorios();
}

void Tfrmnotas_venda::gerarNfe() {
    const QString codigo = codigoAtual();
    if (codigo.isEmpty())
        return;
    if (gerarNota)
        gerarNota(codigo);
    // The list is read again whatever came of the invoice, so its columns show the stored state.
    // This uses the fields as they are now and moves the selection to the first row.
    BFILTROClick();
}

}  // namespace vendas_admin
