/*
 * Lists quotes in a grid and leaves the code of the chosen one in the data module. The first
 * showEvent decides by tag between the quotes of one client and the full list, which leitura_
 * delivers in blocks as the user nears the end. In the full list, localizar replaces the rows by
 * the result of a search by number or client and drops the block reading. linhas_ holds what the
 * grid shows, row for row, and escolher relies on that to find the code. The caller must set tag
 * and codcliente before the dialog is first shown.
 */
#include "vendas/ui/orcamento_localizar.h"

#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "vendas/localizar_orcamento.h"
#include "vendas/ui/apoio_telas_venda.h"
#include "vendas/ui/grade_lista.h"

#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vendas {

namespace {

const char* const kNenhum = "Não foi encontrado nenhum registro!";
// The quotes read at a time into the grid.
constexpr int kBloco = 100;

}  // namespace

TfrmOrcamento_localizar::TfrmOrcamento_localizar(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmOrcamento_localizar"));
    setWindowTitle(QStringLiteral("Venda - Localizar"));
    auto* l = new QVBoxLayout(this);

    auto* busca = new QHBoxLayout;
    plocalizar = new QGroupBox(QStringLiteral("Localizar por"));
    auto* lp = new QHBoxLayout(plocalizar);
    rnumero = new QRadioButton(QStringLiteral("F2 - Número"));
    rcliente = new QRadioButton(QStringLiteral("F3 - Cliente"));
    rnumero->setChecked(true);
    lp->addWidget(rnumero);
    lp->addWidget(rcliente);
    busca->addWidget(plocalizar);
    pcaixa = new QGroupBox(QStringLiteral("Informe o número da Venda"));
    auto* lc = new QHBoxLayout(pcaixa);
    enumero = new QLineEdit;
    enumero->setMaxLength(6);
    ecliente = new QComboBox;
    ecliente->setEditable(true);
    // Without this, Enter in the editable box could add the typed text as an entry that has no
    // client code.
    ecliente->setInsertPolicy(QComboBox::NoInsert);
    ecliente->completer()->setCompletionMode(QCompleter::PopupCompletion);
    ecliente->completer()->setFilterMode(Qt::MatchStartsWith);
    ecliente->hide();
    lc->addWidget(enumero, 1);
    lc->addWidget(ecliente, 1);
    busca->addWidget(pcaixa, 1);
    blocalizar = new QPushButton(QStringLiteral("F6 | Localizar"));
    // An auto-default button would be pressed by Enter anywhere in the dialog; here Enter is
    // handled by the event filter.
    blocalizar->setAutoDefault(false);
    busca->addWidget(blocalizar, 0, Qt::AlignBottom);
    l->addLayout(busca);
    // clicked is used because localizarPorNumero calls setChecked itself, and setChecked does not
    // emit clicked.
    connect(rnumero, &QRadioButton::clicked, this, &TfrmOrcamento_localizar::localizarPorNumero);
    connect(rcliente, &QRadioButton::clicked, this, &TfrmOrcamento_localizar::localizarPorCliente);
    connect(blocalizar, &QPushButton::clicked, this, &TfrmOrcamento_localizar::localizar);
    enumero->installEventFilter(this);
    ecliente->installEventFilter(this);

    grade = orcamentos::gradeLista(
        {QStringLiteral("Número"), QStringLiteral("Data"), QStringLiteral("Cliente"), QStringLiteral("Valor-R$")},
        this);
    grade->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    grade->setColumnWidth(0, 80);
    grade->setColumnWidth(1, 90);
    grade->setColumnWidth(3, 110);
    grade->installEventFilter(this);
    connect(grade, &QTableWidget::cellDoubleClicked, this, [this] { escolher(); });
    l->addWidget(grade, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    bfechar = new QPushButton(QStringLiteral("ESC | Sair"));
    bfechar->setAutoDefault(false);
    botoes->addWidget(bfechar);
    l->addLayout(botoes);
    connect(bfechar, &QPushButton::clicked, this, &TfrmOrcamento_localizar::reject);
    // Adds a shortcut valid in the whole window and returns its action, so that the search keys
    // can be collected in acoesBusca_ and switched off together for the import. Escape is not
    // collected and works in both modes.
    auto acao = [this](const QString& texto, const QKeySequence& tecla, auto alvo) {
        auto* a = new QAction(texto, this);
        a->setShortcut(tecla);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, alvo);
        return a;
    };
    acoesBusca_ << acao(QStringLiteral("Localizar por Número"), Qt::Key_F2, [this] { localizarPorNumero(); })
                << acao(QStringLiteral("Localizar por Cliente"), Qt::Key_F3, [this] { localizarPorCliente(); })
                << acao(QStringLiteral("Localizar"), Qt::Key_F6, [this] { localizar(); });
    acao(QStringLiteral("Fechar"), Qt::Key_Escape, [this] { reject(); });
    resize(640, 380);
    // every quote is read a block at a time: the next when the grid reaches its last row
    connect(grade->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (v == grade->verticalScrollBar()->maximum())
            lerMais();
    });
    connect(grade, &QTableWidget::currentCellChanged, this, [this](int linha) {
        // Covers moving by keyboard and lists too short to scroll. The row is -1 when the grid has
        // no current cell.
        if (linha >= 0 && linha == grade->rowCount() - 1)
            lerMais();
    });
}

TfrmOrcamento_localizar::~TfrmOrcamento_localizar() = default;

void TfrmOrcamento_localizar::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The list is read at the first showing only; showing the same object again keeps its rows and
    // its mode.
    if (lido_)
        return;
    lido_ = true;
    const bool importacao = tag == kModoImportacao;
    plocalizar->setVisible(!importacao);
    pcaixa->setVisible(!importacao);
    blocalizar->setVisible(!importacao);
    for (QAction* a : acoesBusca_)
        a->setEnabled(!importacao);
    db::Conexao& conexao = core::frmmodulo().Conexao;
    try {
        if (importacao) {
            linhas_ = orcamentosDoCliente(conexao, codcliente);
        } else {
            leitura_ = std::make_unique<orcamentos::LeituraOrcamentos>(conexao);
            linhas_ = leitura_->proximos(kBloco);
        }
    } catch (const std::exception& ex) {
        // After a failed read the code goes on with an empty linhas_, so the notice that nothing
        // was found follows the error.
        core::dialogos().erro(QStringLiteral("Erro"), apoio::textoErro(ex));
    }
    mostrarLinhas();
    if (!importacao)
        enumero->setFocus();
    if (linhas_.isEmpty())
        core::dialogos().aviso(QStringLiteral("Atenção"), QString::fromUtf8(kNenhum));
    else if (importacao)
        grade->setFocus();
}

// leitura_ exists only while the full list is on show. In the import and after a search it is
// null, and reaching the last row adds nothing.
void TfrmOrcamento_localizar::lerMais() {
    if (!leitura_ || leitura_->fim())
        return;
    // Rows from here on are new: with 100 quotes loaded and a full block read, rows 100 to 199 are
    // filled and the earlier ones stay untouched, the current row included.
    const int desde = int(linhas_.size());
    try {
        linhas_ << leitura_->proximos(kBloco);
    } catch (const std::exception& ex) {
        // Dropping the reader ends the paging, so the error does not come back each time the last
        // row is reached.
        leitura_.reset();
        core::dialogos().erro(QStringLiteral("Erro"), apoio::textoErro(ex));
    }
    if (linhas_.size() > desde)
        mostrarLinhas(desde);
}

void TfrmOrcamento_localizar::lerClientes() {
    if (clientesLidos_)
        return;
    // Set before the read, so the list is asked for once per dialog, even if that read fails.
    clientesLidos_ = true;
    try {
        const QSignalBlocker b(ecliente);
        for (const orcamentos::ClienteDaLista& c : orcamentos::clientesPorNome(core::frmmodulo().Conexao))
            ecliente->addItem(c.nome, c.codigo);
        // Adding entries to an empty box selects the first one; -1 undoes this, so no client is
        // chosen until the user picks one.
        ecliente->setCurrentIndex(-1);
    } catch (const std::exception& ex) {
        core::dialogos().erro(QStringLiteral("Erro"), apoio::textoErro(ex));
    }
}

// Row r of the grid is always linhas_[r]. Sorting or removing rows in the grid alone would make
// escolher return another quote's code.
void TfrmOrcamento_localizar::mostrarLinhas(int desde) {
    grade->setRowCount(int(linhas_.size()));
    for (int r = desde; r < linhas_.size(); ++r) {
        const OrcamentoResumo& o = linhas_[r];
        const QString textos[] = {o.codigo, o.data.toString(QStringLiteral("dd/MM/yyyy")), o.cliente,
                                  core::textoMascara(o.total, QStringLiteral("###,###,##0.00"))};
        for (int c = 0; c < 4; ++c)
            orcamentos::celulaLista(grade, r, c, textos[c], c == 3);
    }
    if (desde == 0 && !linhas_.isEmpty())
        grade->setCurrentCell(0, 0);
}

QWidget* TfrmOrcamento_localizar::caixaDeBusca() const {
    return rcliente->isChecked() ? static_cast<QWidget*>(ecliente) : enumero;
}

void TfrmOrcamento_localizar::localizarPorNumero() {
    if (tag == kModoImportacao)
        return;
    // F2 arrives without a click on the radio button, so it is checked here; caixaDeBusca and
    // localizar read the search type from it.
    rnumero->setChecked(true);
    pcaixa->setTitle(QStringLiteral("Informe o número do orçamento"));
    ecliente->hide();
    enumero->show();
    enumero->setFocus();
    enumero->selectAll();
}

void TfrmOrcamento_localizar::localizarPorCliente() {
    if (tag == kModoImportacao)
        return;
    rcliente->setChecked(true);
    lerClientes();
    pcaixa->setTitle(QStringLiteral("Informe o nome do cliente"));
    enumero->hide();
    ecliente->show();
    ecliente->setFocus();
}

void TfrmOrcamento_localizar::localizar() {
    if (tag == kModoImportacao)
        return;
    db::Conexao& conexao = core::frmmodulo().Conexao;
    try {
        if (rcliente->isChecked()) {
            lerClientes();
            // the name must be one of the list's (the entry chosen, which tells two
            // clients of one name apart); a typed name that is none finds nothing
            int i = ecliente->currentIndex();
            // The entry already selected is kept if its name still matches the text, ignoring
            // case. Only otherwise does findText look for the name, and it returns the first
            // match.
            if (i < 0 || ecliente->itemText(i).compare(ecliente->currentText(), Qt::CaseInsensitive) != 0)
                i = ecliente->findText(ecliente->currentText(), Qt::MatchFixedString);
            linhas_ = i < 0 ? QList<OrcamentoResumo>{}
                            : orcamentos::orcamentosPorCliente(conexao, ecliente->itemData(i).toString());
        } else {
            // The number is written back as numeroDaBusca returns it, so the box shows what was
            // really searched.
            enumero->setText(orcamentos::numeroDaBusca(enumero->text()));
            linhas_ = orcamentos::orcamentosPorNumero(conexao, enumero->text());
        }
    } catch (const std::exception& ex) {
        // linhas_ is assigned only after a query succeeds, so on an error the old rows and their
        // paging stay valid together.
        core::dialogos().erro(QStringLiteral("Erro"), apoio::textoErro(ex));
        return;
    }
    // Must come before mostrarLinhas: selecting the first row fires currentCellChanged, and with a
    // single row found that is also the last row, so lerMais would append a block of unrelated
    // quotes.
    leitura_.reset();
    mostrarLinhas();
    if (linhas_.isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QString::fromUtf8(kNenhum));
        caixaDeBusca()->setFocus();
        return;
    }
    grade->setFocus();
}

bool TfrmOrcamento_localizar::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (alvo == grade) {
                escolher();
                return true;
            }
            if (alvo == enumero || alvo == ecliente) {
                localizar();
                return true;
            }
        }
    }
    return QDialog::eventFilter(alvo, e);
}

void TfrmOrcamento_localizar::escolher() {
    const int r = grade->currentRow();
    // Enter on an empty grid gives row -1 and leaves the dialog open.
    if (r < 0 || r >= linhas_.size())
        return;
    core::frmmodulo().cod_orcamento = linhas_[r].codigo;
    accept();
}

void TfrmOrcamento_localizar::reject() {
    // An empty cod_orcamento tells the caller that no quote was chosen, so a code from an earlier
    // search must not survive.
    core::frmmodulo().cod_orcamento.clear();
    QDialog::reject();
}

}  // namespace vendas
