// The payables manager and the screens it opens (the payment screens live in
// contaspagar_pgto.cpp).
#include "caixa/ui/contaspagar.h"

#include "cadastros/ui/xloc_fornecedor.h"
#include "caixa/movimento_caixa.h"
#include "caixa/pagamento_pagar.h"
#include "caixa/plano_contas.h"
#include "caixa/ui/apoio_telas.h"
#include "caixa/ui/contaspagar_pgto.h"
#include "caixa/ui/localizar_conta.h"
#include "core/acesso.h"
#include "core/codigos.h"
#include "core/dialogos.h"
#include "caixa/ui/relatorios_caixa.h"
#include "core/indisponivel.h"
#include "core/logs.h"
#include "core/modulo.h"
#include "core/ui/campos.h"
#include "core/ui/direitos_controles.h"
#include "core/ui/teclado.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace caixa {

using core::Moeda;

namespace {

const QString kFormato = QStringLiteral("dd/MM/yyyy");

// An invalid or null date gives an empty string, so a missing date shows as a blank cell or label.
// The grids, the detail labels and the delete question all go through here, which keeps them in
// one format.
QString textoData(const QDate& d) { return d.isValid() ? d.toString(kFormato) : QString(); }

// The shortcut fires wherever the focus is in the window, not just when `dono` itself has it. The
// action belongs to `dono` and the connection uses it as context, so both end with the screen.
// Without addAction the shortcut would never be active, because an action has to be attached to a
// widget first.
void atalho(QWidget* dono, QKeySequence tecla, const std::function<void()>& f) {
    auto* a = new QAction(dono);
    a->setShortcut(tecla);
    a->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(a, &QAction::triggered, dono, f);
    dono->addAction(a);
}

// There may be no session at all, or a session without a user. Both give an empty code, so the log
// call in excluir needs no check of its own.
QString codigoUsuario() {
    const core::SessaoAcesso* s = core::sessaoAtual();
    return s && s->usuario() ? s->usuario()->codigo : QString();
}

// A supplier code box: padded on leaving, empty to the lookup button, an unknown
// code through the lookup; the name shown beside it.
void conferirFornecedor(QLineEdit* e, QLabel* nome, QPushButton* botao, QWidget* pai) {
    // An empty box is not an error here. The stale name is wiped and the focus moves to the lookup
    // button, so the user can go straight on to choosing.
    if (e->text().trimmed().isEmpty()) {
        nome->clear();
        botao->setFocus();
        return;
    }
    e->setText(core::zerarcodigo(e->text().trimmed(), 6));
    const QString n = nomeFornecedor(core::frmmodulo().Conexao, e->text());
    if (!n.isEmpty()) {
        nome->setText(n);
        return;
    }
    core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
    cadastros::Tfrmxloc_fornecedor janela(pai);
    janela.exec();
    // The lookup window hands its choice back through two shared fields of the module: vretorno1
    // carries the code and vretorno2 the name. They have to be read right after exec, before
    // another screen uses them. An empty vretorno1 means nothing was chosen; the typed code then
    // stays in the box with no name beside it.
    core::Tfrmmodulo& m = core::frmmodulo();
    if (!m.vretorno1.isEmpty()) {
        e->setText(m.vretorno1);
        nome->setText(m.vretorno2);
    } else {
        nome->clear();
    }
}

// The lookup button's path. Unlike conferirFornecedor, leaving the lookup without a choice changes
// nothing: the code and the name already shown both stay.
void escolherFornecedor(QLineEdit* e, QLabel* nome, QWidget* pai) {
    cadastros::Tfrmxloc_fornecedor janela(pai);
    janela.exec();
    core::Tfrmmodulo& m = core::frmmodulo();
    if (!m.vretorno1.isEmpty()) {
        e->setText(m.vretorno1);
        nome->setText(m.vretorno2);
    }
}

// The same steps as conferirFornecedor, for the account of the chart. The difference is the
// lookup: Tfrmloc_conta returns the chosen account directly as an optional, so no shared module
// field is involved.
void conferirConta(QLineEdit* e, QLabel* nome, QPushButton* botao, QWidget* pai) {
    if (e->text().trimmed().isEmpty()) {
        nome->clear();
        botao->setFocus();
        return;
    }
    e->setText(core::zerarcodigo(e->text().trimmed(), 6));
    if (const auto c = lerConta(core::frmmodulo().Conexao, e->text())) {
        nome->setText(c->conta);
        return;
    }
    core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
    if (const auto c = Tfrmloc_conta(pai)) {
        e->setText(c->codigo);
        nome->setText(c->conta);
    } else {
        nome->clear();
    }
}

// The limit of 6 characters matches the width that conferirFornecedor and conferirConta pad to.
// The field is created without a parent and gets one when the caller's layout is installed on a
// dialog.
QLineEdit* campoCodigo(int largura = 80) {
    auto* e = new QLineEdit;
    e->setMaxLength(6);
    e->setMaximumWidth(largura);
    return e;
}

}  // namespace

// Builds the manager in a fixed order: widgets, then connections, then data. linhaMudou and listar
// touch nearly every label and button, so all of them must exist before the first load at the end.
// A failed load is reported, and the screen still opens with what was read up to then.
Tfrmcontaspagar::Tfrmcontaspagar(AutenticaCaixa autenticaCaixa, QWidget* pai)
    : QDialog(pai), autenticaCaixa_(std::move(autenticaCaixa)) {
    setObjectName(QStringLiteral("frmcontaspagar"));
    setWindowTitle(QStringLiteral("Contas a Pagar"));
    auto* raiz = new QVBoxLayout(this);

    auto* filtro = new QGroupBox(QStringLiteral("F8 | Filtro:"));
    auto* fl = new QHBoxLayout(filtro);
    csituacao = new QComboBox;
    // The order of these texts is part of the logic: filtroAtual casts the combo's index straight
    // to the filter's enum. The period combo below follows the same rule. Reordering or inserting
    // an item means changing the enum to match.
    csituacao->addItems({QStringLiteral("A Pagar"), QStringLiteral("Pagas"), QStringLiteral("Todas")});
    cfornecedor = new QComboBox;
    cfornecedor->setMinimumWidth(220);
    cperiodo = new QComboBox;
    cperiodo->addItems({QStringLiteral("Vencimento"), QStringLiteral("Emissão"), QStringLiteral("Pagamento")});
    edata1 = new QDateEdit(QDate(2001, 1, 1));
    edata2 = new QDateEdit(QDate(2099, 12, 31));
    for (QDateEdit* d : {edata1, edata2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(kFormato);
    }
    fl->addWidget(csituacao);
    fl->addWidget(new QLabel(QStringLiteral("Fornecedor:")));
    fl->addWidget(cfornecedor, 1);
    fl->addWidget(cperiodo);
    fl->addWidget(edata1);
    fl->addWidget(edata2);
    bfiltrar = botaoTela(QStringLiteral("Filtrar"), fl, "bfiltrar");
    raiz->addWidget(filtro);

    auto* busca = new QHBoxLayout;
    busca->addWidget(new QLabel(QStringLiteral("F6 | Localizar:")));
    clocalizar = new QComboBox;
    clocalizar->addItems({QStringLiteral("Documento"), QStringLiteral("Nota Fiscal")});
    elocalizar = new QLineEdit;
    busca->addWidget(clocalizar);
    busca->addWidget(elocalizar, 1);
    raiz->addLayout(busca);

    grade = new QTableWidget(0, 9);
    // The nine columns are described in three places that must agree: these headings, the cells
    // written by mostrarLinha and the column names used when a heading is clicked. Column 0 shows
    // the mark and column 1 the state of the account.
    grade->setHorizontalHeaderLabels({QStringLiteral("S"), QString(), QStringLiteral("Vencimento"),
                                      QStringLiteral("Fornecedor"), QStringLiteral("Histórico"), QStringLiteral("NF"),
                                      QStringLiteral("Documento"), QStringLiteral("Espécie"),
                                      QStringLiteral("Valor - R$")});
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->verticalHeader()->hide();
    grade->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    grade->setColumnWidth(0, 24);
    grade->setColumnWidth(1, 90);
    grade->setColumnWidth(3, 200);
    // The grid's own key handling comes after this filter, which lets eventFilter take Space to
    // mark a row and Enter to pay.
    grade->installEventFilter(this);
    raiz->addWidget(grade, 1);

    auto* detalhe = new QGridLayout;
    // Puts a caption in column `c` and its value label in `c + 1`, so the calls step by two: 0, 2,
    // 4 and 6. The label is passed as a reference to the pointer because the lambda creates it and
    // stores it in the member.
    auto rotulo = [&](const QString& t, QLabel*& l, int r, int c) {
        detalhe->addWidget(new QLabel(t), r, c);
        l = new QLabel;
        l->setMinimumWidth(90);
        detalhe->addWidget(l, r, c + 1);
    };
    rotulo(QStringLiteral("C:"), lc, 0, 0);
    rotulo(QStringLiteral("E:"), le, 0, 2);
    rotulo(QStringLiteral("Conta:"), lconta, 0, 4);
    rotulo(QStringLiteral("Data do Pagamento:"), ldata_pagamento, 1, 0);
    ldata_pagamento->setCursor(Qt::PointingHandCursor);
    // A plain label has no clicked signal. The mouse press is caught in eventFilter, which opens
    // the change of payment date.
    ldata_pagamento->installEventFilter(this);
    rotulo(QStringLiteral("Juros:"), ljuros, 1, 2);
    rotulo(QStringLiteral("Desconto:"), ldesconto, 1, 4);
    rotulo(QStringLiteral("Valor Pago:"), lvalor_pago, 1, 6);
    rotulo(QStringLiteral("A pagar:"), lapagar, 2, 0);
    rotulo(QStringLiteral("Pagas:"), lpagas, 2, 2);
    // The caption and the total share one container so that both appear and vanish together when
    // the selection becomes zero.
    pselecao = new QWidget;
    auto* ps = new QHBoxLayout(pselecao);
    ps->setContentsMargins(0, 0, 0, 0);
    ps->addWidget(new QLabel(QStringLiteral("Seleção:")));
    lselecao = new QLabel;
    ps->addWidget(lselecao);
    detalhe->addWidget(pselecao, 2, 4, 1, 2);
    bnf = new QPushButton(QStringLiteral("NF"));
    bnf->setObjectName(QStringLiteral("bnf"));
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter could then
    // press this one. Enter has its own meaning in the grid and in the filter fields.
    bnf->setAutoDefault(false);
    detalhe->addWidget(bnf, 2, 7);
    raiz->addLayout(detalhe);

    auto* botoes = new QHBoxLayout;
    bincluir = botaoTela(QStringLiteral("F2 | Incluir"), botoes, "bincluir");
    balterar = botaoTela(QStringLiteral("F3 | Alterar"), botoes, "balterar");
    bpagamento = botaoTela(QStringLiteral("F4 | Pagamento"), botoes, "bpagamento");
    bexcluir = botaoTela(QStringLiteral("Del | Excluir"), botoes, "bexcluir");
    blocalizar = botaoTela(QStringLiteral("F6 | Localizar"), botoes, "blocalizar");
    brelatorio = botaoTela(QStringLiteral("F7 | Relatórios"), botoes, "brelatorio");
    bfiltro = botaoTela(QStringLiteral("F8 | Filtro"), botoes, "bfiltro");
    bextornar = botaoTela(QStringLiteral("F9 | Extornar"), botoes, "bextornar");
    botoes->addStretch();
    bfechar = botaoTela(QStringLiteral("ESC | Sair"), botoes, "bfechar");
    raiz->addLayout(botoes);

    connect(bfiltrar, &QPushButton::clicked, this, &Tfrmcontaspagar::filtrar);
    connect(bincluir, &QPushButton::clicked, this, &Tfrmcontaspagar::incluir);
    connect(balterar, &QPushButton::clicked, this, &Tfrmcontaspagar::alterar);
    connect(bpagamento, &QPushButton::clicked, this, &Tfrmcontaspagar::pagamento);
    connect(bexcluir, &QPushButton::clicked, this, &Tfrmcontaspagar::excluir);
    connect(blocalizar, &QPushButton::clicked, this, [this] { elocalizar->setFocus(); });
    connect(brelatorio, &QPushButton::clicked, this, [this] { Tfrmlista_pagar2(this).exec(); });
    connect(bfiltro, &QPushButton::clicked, this, [this] { csituacao->setFocus(); });
    connect(bextornar, &QPushButton::clicked, this, &Tfrmcontaspagar::extornar);
    connect(bfechar, &QPushButton::clicked, this, &Tfrmcontaspagar::reject);
    connect(bnf, &QPushButton::clicked, this, &Tfrmcontaspagar::mostrarNota);
    // The clicked cell's position is dropped on purpose: marcar works on the current row, which
    // the first click of the pair has already set.
    connect(grade, &QTableWidget::cellDoubleClicked, this, [this] { marcar(); });
    connect(grade, &QTableWidget::currentCellChanged, this, [this] { linhaMudou(); });
    // Clicking a heading sorts by the database column at the same position. The two empty entries
    // stand for the mark and state columns, which cannot be sorted. For example, index 8 orders by
    // VALOR, while index 1 does nothing.
    connect(grade->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
        static const QStringList colunas = {QString(),
                                            QString(),
                                            QStringLiteral("DATA_VENCIMENTO"),
                                            QStringLiteral("CODFORNECEDOR"),
                                            QStringLiteral("HISTORICO"),
                                            QStringLiteral("NOTAFISCAL"),
                                            QStringLiteral("DOCUMENTO"),
                                            QStringLiteral("ESPECIE"),
                                            QStringLiteral("VALOR")};
        if (coluna >= 0 && coluna < colunas.size() && !colunas[coluna].isEmpty())
            ordenarPor(colunas[coluna]);
    });
    // Searches while the user types. textEdited is emitted for typing but not for setText, so code
    // that fills the box does not start a search. The list is first ordered by the searched
    // column, then the cursor goes to the first row that begins with the text, ignoring case; with
    // no match the cursor stays where it is.
    connect(elocalizar, &QLineEdit::textEdited, this, [this](const QString& t) {
        const bool nota = clocalizar->currentIndex() == 1;
        const QString coluna = nota ? QStringLiteral("NOTAFISCAL") : QStringLiteral("DOCUMENTO");
        // ordenarPor reads the whole list again from the database, so it runs when the column
        // really changes and not at every keystroke.
        if (ordem_ != coluna)
            ordenarPor(coluna);
        for (int r = 0; r < contas_.size(); ++r)
            if ((nota ? contas_[r].notafiscal : contas_[r].documento).startsWith(t, Qt::CaseInsensitive)) {
                irPara(r);
                return;
            }
    });
    // Enter walks situation, supplier, period, dates and the filter button
    const QList<QWidget*> ordem = {csituacao, cfornecedor, cperiodo, edata1, edata2, bfiltrar};
    for (QWidget* w : ordem)
        w->installEventFilter(this);

    resize(1100, 640);
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        // Marks are stored in the database, not just in the grid, so those left there must go
        // before the first listing or they would be read back as a selection.
        limparMarcas(m.Conexao);
        // The blank first item carries no data, so filtroAtual reads an empty supplier code from
        // it. The other items show the name and carry the code.
        cfornecedor->addItem(QString());
        for (const auto& f : listarFornecedores(m.Conexao))
            cfornecedor->addItem(f.second, f.first);
        listar();
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoDaFalha(e));
    }
    // Applied after the load because linhaMudou, called by listar, enables and disables buttons;
    // rights applied earlier could be overwritten by it.
    core::aplicarDireitosControles(this, QStringLiteral("Form.Contas a Pagar"));
    grade->setFocus();
}

Tfrmcontaspagar::~Tfrmcontaspagar() {
    // the marks and anything else left uncommitted go with the screen
    if (core::temModulo())
        try {
            // The module may already be gone when the screen is destroyed, hence the test before
            // this call. An exception must not leave a destructor, since that would end the
            // program, so a failed rollback is swallowed.
            core::frmmodulo().Conexao.desfazer();
        } catch (const std::exception&) {
        }
}

// Esc, the close button and the window's own close control all end here. The rollback comes before
// the base call so that uncommitted marks are dropped as the screen closes, even if the dialog
// object lives on. A failure in it must not keep the user from leaving.
void Tfrmcontaspagar::reject() {
    try {
        core::frmmodulo().Conexao.desfazer();
    } catch (const std::exception&) {
    }
    QDialog::reject();
}

// Reads the filter from the controls on every call and keeps no copy. A change in the controls
// therefore takes effect at the next listing, whatever causes it: the filter button, a sort or the
// refresh after an edit.
FiltroPagar Tfrmcontaspagar::filtroAtual() const {
    FiltroPagar f;
    f.situacao = static_cast<FiltroPagar::Situacao>(csituacao->currentIndex());
    f.codfornecedor = cfornecedor->currentData().toString();
    f.periodo = static_cast<FiltroPagar::Periodo>(cperiodo->currentIndex());
    f.de = edata1->date();
    f.ate = edata2->date();
    return f;
}

void Tfrmcontaspagar::filtrar() {
    try {
        // Rows marked under the old filter may not appear under the new one, and a hidden mark
        // could not be seen or undone. The selection therefore starts empty after each filter, and
        // the order goes back to the due date.
        limparMarcas(core::frmmodulo().Conexao);
        ordem_ = QStringLiteral("DATA_VENCIMENTO");
        listar();
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoDaFalha(e));
    }
}

// Also serves as the general refresh: callers pass ordem_ itself to reload in the present order.
// Row numbers mean nothing after a reload, so the current account is remembered by code and looked
// up again. If code 000123 sat on row 5 and now comes on row 2, the cursor goes to row 2. If it
// has left the list, the cursor stays on the first row, where listar put it.
void Tfrmcontaspagar::ordenarPor(const QString& coluna) {
    ordem_ = coluna;
    const int antes = linhaAtual();
    const QString codigo = antes >= 0 ? contas_[antes].codigo : QString();
    try {
        listar();
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoDaFalha(e));
        return;
    }
    for (int r = 0; r < contas_.size(); ++r)
        if (contas_[r].codigo == codigo)
            irPara(r);
}

// Reads the rows and totals for the current filter and redraws everything. From here on row r of
// the grid is contas_[r], and the other methods depend on that match. Database failures are not
// caught here; each caller reports them. The cursor always ends on the first row, so callers that
// want to keep the place go through ordenarPor.
void Tfrmcontaspagar::listar() {
    core::Tfrmmodulo& m = core::frmmodulo();
    const FiltroPagar f = filtroAtual();
    contas_ = listarContasPagar(m.Conexao, f, ordem_);
    const TotaisPagar t = totaisPagar(m.Conexao, f);
    lapagar->setText(textoValor(t.aPagar));
    lpagas->setText(textoValor(t.pagas));
    // Filling the grid moves its current cell, and each move would call linhaMudou on half-drawn
    // rows. The signals stay blocked until the method returns, irPara's included, which is why
    // linhaMudou is called by hand at the end.
    const QSignalBlocker bloqueio(grade);
    grade->setRowCount(static_cast<int>(contas_.size()));
    for (int r = 0; r < contas_.size(); ++r)
        mostrarLinha(r);
    // The mark of each row has just been read from the database, so the selection total is rebuilt
    // from the rows instead of being carried over from the old list.
    somarSelecao();
    irPara(contas_.isEmpty() ? -1 : 0);
    linhaMudou();
}

void Tfrmcontaspagar::mostrarLinha(int r) {
    static const QStringList legendas = {QString(), QStringLiteral("A vencer"), QStringLiteral("Pagas"),
                                         QStringLiteral("Vencidas"), QStringLiteral("Vencendo Hoje")};
    static const QList<QColor> cores = {Qt::black, QColor(0, 100, 200), QColor(0, 130, 0), Qt::red, QColor(200, 120, 0)};
    const ContaPagar& c = contas_[r];
    grade->setItem(r, 0, celula(c.filtro == 1 ? QStringLiteral("X") : QString()));
    // The state is worked out against today's date and used as an index into both lists above,
    // which must stay in step. For example, 3 gives "Vencidas" in red. The value() calls return an
    // empty default for an index outside the lists, where operator[] would be an invalid access.
    const int s = situacao2(c, QDate::currentDate());
    auto* icone = celula(legendas.value(s));
    icone->setForeground(cores.value(s));
    grade->setItem(r, 1, icone);
    grade->setItem(r, 2, celula(textoData(c.data_vencimento)));
    grade->setItem(r, 3, celula(c.fornecedor));
    grade->setItem(r, 4, celula(c.historico));
    grade->setItem(r, 5, celula(c.notafiscal));
    grade->setItem(r, 6, celula(c.documento));
    grade->setItem(r, 7, celula(c.especie));
    grade->setItem(r, 8, celula(textoValor(c.valor), true));
}

// The one way the other methods ask for the chosen account. -1 covers both an empty selection and
// a grid row with no entry in contas_, so any result of 0 or more can be used as an index.
int Tfrmcontaspagar::linhaAtual() const {
    const int r = grade->currentRow();
    return r >= 0 && r < contas_.size() ? r : -1;
}

// Positions outside the list are ignored, which lets listar pass -1 for an empty result. The
// cursor goes to column 2, the due date, since the first two columns only show the mark and the
// state.
void Tfrmcontaspagar::irPara(int linha) {
    if (linha < 0 || linha >= contas_.size())
        return;
    grade->setCurrentCell(linha, 2);
    grade->selectRow(linha);
}

// Refreshes the detail labels and the buttons for the current row. With no row an empty account is
// used, so its texts come out blank; the money labels are tested separately because an empty
// account still has values to format.
void Tfrmcontaspagar::linhaMudou() {
    const int r = linhaAtual();
    const ContaPagar c = r >= 0 ? contas_[r] : ContaPagar{};
    lc->setText(c.c);
    le->setText(c.e);
    lconta->setText(c.conta);
    ldata_pagamento->setText(textoData(c.data_pagamento));
    ljuros->setText(r >= 0 ? textoValor(c.acrescimo) : QString());
    ldesconto->setText(r >= 0 ? textoValor(c.desconto) : QString());
    lvalor_pago->setText(r >= 0 ? textoValor(c.valorpago) : QString());
    bnf->setVisible(r >= 0 && !c.codnota.trimmed().isEmpty());
    // Situation 2 is a paid account. Paid and unpaid accounts allow opposite actions: changing and
    // paying need an unpaid one, reversing needs a paid one. Other methods test these enabled
    // states before acting, so the rule here governs the keyboard as well as the mouse.
    const bool paga = r >= 0 && c.situacao == 2;
    balterar->setEnabled(r >= 0 && !paga);
    bpagamento->setEnabled(r >= 0 && !paga);
    bextornar->setEnabled(paga);
    // Must follow the setEnabled calls above. They run at each change of row, and whatever the
    // user's rights set on these buttons would be overwritten if applied earlier.
    core::aplicarDireitosControles(this, QStringLiteral("Form.Contas a Pagar"));
}

// Rebuilds the selection total from the marks in contas_. marcar adjusts the same total by one row
// at a time, and this is the full count used after a reload or when a payment is abandoned. With
// 100,00 and 50,00 marked it gives 150,00.
void Tfrmcontaspagar::somarSelecao() {
    selecao_ = Moeda();
    for (const ContaPagar& c : contas_)
        if (c.filtro == 1)
            selecao_ += c.valor;
    lselecao->setText(textoValor(selecao_));
    pselecao->setVisible(!selecao_.ehZero());
}

// Toggles the mark of the current row. The database is changed first, and the row, the grid and
// the total follow only if that worked, so a refusal leaves the screen showing what is stored. The
// total moves by the row's value: with 150,00 selected, unmarking an account of 50,00 leaves
// 100,00.
void Tfrmcontaspagar::marcar() {
    const int r = linhaAtual();
    if (r < 0)
        return;
    ContaPagar& c = contas_[r];
    const bool marcar = c.filtro != 1;
    try {
        marcarConta(core::frmmodulo().Conexao, c.codigo, marcar);
    } catch (const Recusa& e) {
        core::dialogos().erro(QStringLiteral("Atenção"), e.texto());
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoDaFalha(e));
        return;
    }
    c.filtro = marcar ? 1 : 0;
    selecao_ += marcar ? c.valor : -c.valor;
    grade->item(r, 0)->setText(marcar ? QStringLiteral("X") : QString());
    lselecao->setText(textoValor(selecao_));
    pselecao->setVisible(!selecao_.ehZero());
}

// The terminal goes along because the entry screen keeps its instalment plan in a work table,
// cleared and written per terminal. The list is read again only if something was saved.
void Tfrmcontaspagar::incluir() {
    const QString terminal = core::frmmodulo().vterminal;
    Tfrmcontaspagar_ficha ficha(terminal, this);
    if (ficha.exec() == QDialog::Accepted)
        ordenarPor(ordem_);
}

void Tfrmcontaspagar::alterar() {
    const int r = linhaAtual();
    if (r < 0 || !balterar->isEnabled())
        return;
    // The button is already disabled for a paid account. This second test looks at the account
    // itself, so the rule does not rest on the state of a button that applying the rights may also
    // change.
    if (contas_[r].situacao == 2) {
        core::dialogos().aviso(QStringLiteral("Atenção"),
                               QStringLiteral("Esta conta já foi paga! Impossível fazer alteração!"));
        return;
    }
    Tfrmcontaspagar_fichaAlteracao ficha(contas_[r], this);
    if (ficha.exec() == QDialog::Accepted)
        ordenarPor(ordem_);
}

// Takes the marked accounts to the payment screen. The order of the checks matters: first there
// must be an account, then an authorised cash desk, then an open one, and only then does the
// payment screen open. The button's state is tested here because Enter in the grid calls this
// method directly, without a click.
void Tfrmcontaspagar::pagamento() {
    if (!bpagamento->isEnabled())
        return;
    // A total of zero is read as no selection, so the current row is marked. This is what lets the
    // user pay a single account with one key, without marking it first.
    if (selecao_.ehZero())
        marcar();
    int marcada = -1;
    for (int r = 0; r < contas_.size() && marcada < 0; ++r)
        if (contas_[r].filtro == 1)
            marcada = r;
    if (marcada < 0) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Favor selecionar uma conta!"));
        return;
    }
    if (selecao_.ehZero()) {
        irPara(marcada);
        marcar();
    }
    core::Tfrmmodulo& m = core::frmmodulo();
    // The authentication is supplied by whoever opened the screen and may be an empty function.
    // That case gives the same result as a failed login, no desk code, and so the payment is
    // refused.
    const auto codigoCaixa = autenticaCaixa_ ? autenticaCaixa_(QStringLiteral("Acesso ao Caixa"), 0) : std::nullopt;
    if (!codigoCaixa) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Acesso não autorizado!"));
        somarSelecao();
        return;
    }
    // Both a desk that cannot be found and one that is not open stop the payment here, with the
    // same message. The marks stay, so the user can try again once the desk is open.
    const auto desk = lerCaixa(m.Conexao, *codigoCaixa);
    if (!desk || desk->situacao != Aberto) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Caixa fechado! Favor verificar..."));
        somarSelecao();
        return;
    }
    // Only marked accounts in situation 1 go on, so a marked account that is already paid is left
    // out. They are sorted by due date, earliest first: accounts due on 20/03, 05/03 and 12/03 are
    // handed over as 05/03, 12/03, 20/03. Accounts due on the same day come in no particular
    // order.
    QList<ContaPagar> pagar;
    for (const ContaPagar& c : contas_)
        if (c.filtro == 1 && c.situacao == 1)
            pagar << c;
    std::sort(pagar.begin(), pagar.end(),
              [](const ContaPagar& a, const ContaPagar& b) { return a.data_vencimento < b.data_vencimento; });
    Tfrmcontaspagar_pgto tela(pagar, *desk, this);
    if (tela.exec() == QDialog::Accepted) {
        try {
            listar();
        } catch (const std::exception& e) {
            core::dialogos().erro(QStringLiteral("Erro"), textoDaFalha(e));
        }
    }
    somarSelecao();
}

// Deletes the current account after a supervisor's release, the paid test and a confirmation, in
// that order. Nothing is written to the database before the last of these.
void Tfrmcontaspagar::excluir() {
    const int r = linhaAtual();
    if (r < 0)
        return;
    if (!liberarSupervisor(QStringLiteral("Excluir Conta"), 4)) {
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    // A copy, not a reference: the question, the log and the user record all need the account's
    // details, and they should not depend on contas_, which is replaced at each reload.
    const ContaPagar c = contas_[r];
    if (c.situacao == 2) {
        core::dialogos().aviso(QStringLiteral("Atenção!!"), QStringLiteral("Esta conta já foi paga! Impossível excluir!"));
        return;
    }
    const QString pergunta = QStringLiteral("Confirma a Exclusão da Conta: \rFornecedor: ") + c.fornecedor +
                             QString(11, QLatin1Char(' ')) + QStringLiteral("\rVencimento: ") +
                             textoData(c.data_vencimento) + QStringLiteral("\rDocumento: ") + c.documento +
                             QStringLiteral("\rValor - R$: ") + textoValor(c.valor);
    if (!core::dialogos().pergunta(QStringLiteral("Atenção"), pergunta))
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        excluirContaPagar(m.Conexao, c.codigo);
    } catch (const Recusa& e) {
        core::dialogos().aviso(QStringLiteral("Atenção!!"), e.texto());
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoDaFalha(e));
        return;
    }
    // The account is already deleted at this point. A failure to write the log is therefore
    // swallowed: reporting it as an error would suggest that the deletion had not happened, and
    // would skip the refresh below.
    try {
        core::log(m.econexao2, codigoUsuario(), QStringLiteral("C.PAGAR"), c.codigo, QStringLiteral("EXCLUIU"),
                  c.fornecedor);
    } catch (const std::exception&) {
    }
    registrarUsuario(QStringLiteral("Excluiu Conta a Pagar Conta Nr: ") + c.documento + QStringLiteral(" Fornecedor: ") +
                         c.fornecedor,
                     3);
    ordenarPor(ordem_);
}

// Reverses a payment. avaliarEstorno decides which of three paths applies and supplies the text to
// show; this method only talks to the user and starts the matching action. A path that is
// declined, refused or fails returns early, so the user record and the refresh at the end run only
// for a reversal that was carried out.
void Tfrmcontaspagar::extornar() {
    const int r = linhaAtual();
    if (r < 0 || !bextornar->isEnabled())
        return;
    if (!liberarSupervisor(QStringLiteral("Extornar Conta"), 4)) {
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    const ContaPagar c = contas_[r];
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        const AvaliacaoEstorno a = avaliarEstorno(m.Conexao, c.codigo);
        switch (a.tipo) {
        case Estorno::DataDiferente:
            // The only path where the user can still say no. Declining leaves the account paid and
            // records nothing.
            if (!core::dialogos().pergunta(QStringLiteral("Atenção"), a.mensagem, false))
                return;
            reabrirConta(m.Conexao, c.codigo);
            break;
        case Estorno::SemLancamento:
            // No question here: the user is told of the situation, and the account is reopened as
            // soon as the message is closed.
            core::dialogos().informacao(QStringLiteral("Aviso"), a.mensagem);
            reabrirConta(m.Conexao, c.codigo);
            break;
        case Estorno::NoCaixa: {
            // A payment made through the cash desk has to be reversed at a desk too, so the user
            // must identify one. The login is asked only on this path, since the other two merely
            // reopen the account.
            const auto codigoCaixa =
                autenticaCaixa_ ? autenticaCaixa_(QStringLiteral("Acesso ao Caixa"), 0) : std::nullopt;
            if (!codigoCaixa) {
                core::dialogos().aviso(QStringLiteral("Aviso"), QStringLiteral("Acesso não permitido!"));
                return;
            }
            const auto desk = lerCaixa(m.Conexao, *codigoCaixa);
            // A desk that was not found is passed on as an empty Caixa, not stopped here as
            // pagamento does. What is acceptable is left to estornarNoCaixa, whose refusals arrive
            // in the Recusa handler below.
            estornarNoCaixa(m.Conexao, m.econexao2, c.codigo, desk.value_or(Caixa{}));
            break;
        }
        }
    } catch (const Recusa& e) {
        // Only the title of the message depends on this comparison. The beginning of the text is
        // the link to the place that raises the refusal, so rewording it there makes the title
        // fall back to "Aviso".
        const bool outroCaixa = e.texto().startsWith(QStringLiteral("Esta conta foi baixada pelo caixa"));
        core::dialogos().aviso(outroCaixa ? QStringLiteral("Atenção") : QStringLiteral("Aviso"), e.texto());
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoDaFalha(e));
        return;
    }
    registrarUsuario(QStringLiteral("Estornou Conta a Pagar Conta Nr: ") + c.documento +
                         QStringLiteral(" Fornecedor: ") + c.fornecedor,
                     3);
    ordenarPor(ordem_);
}

// A failed read and a note that does not exist are told apart: the first arrives as an exception
// with its own text, the second as an empty optional. The button that leads here is shown only
// when the account has a note code.
void Tfrmcontaspagar::mostrarNota() {
    const int r = linhaAtual();
    if (r < 0)
        return;
    std::optional<NotaCompra> nota;
    try {
        nota = lerNotaCompra(core::frmmodulo().Conexao, contas_[r].codnota);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoDaFalha(e));
        return;
    }
    if (!nota) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Nota Fiscal não encontrada! Favor verificar!"));
        return;
    }
    Tfrmcontaspagar_nf(*nota, this).exec();
}

// Reached by a click on the payment date label, through eventFilter. The supervisor is asked
// before the small date dialog opens, and the list is read again only if that dialog saved.
void Tfrmcontaspagar::alterarDataPagamento() {
    const int r = linhaAtual();
    if (r < 0)
        return;
    if (!liberarSupervisor(QStringLiteral("Excluir Conta"), 4)) {
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    if (Tfrmcontaspagar_data(contas_[r], this).exec() == QDialog::Accepted)
        ordenarPor(ordem_);
}

// Function keys go through the buttons' click, so mouse and keyboard share one path and a disabled
// action stays out of reach. A key comes here only if the focused control did not use it: Delete
// in the search box edits the text and does not delete an account. Esc falls to QDialog, which
// calls reject.
void Tfrmcontaspagar::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F2: bincluir->click(); return;
    case Qt::Key_F3: if (balterar->isEnabled()) balterar->click(); return;
    case Qt::Key_F4: if (bpagamento->isEnabled()) bpagamento->click(); return;
    case Qt::Key_Delete: if (bexcluir->isEnabled()) bexcluir->click(); return;
    case Qt::Key_F6: elocalizar->setFocus(); return;
    case Qt::Key_F7: if (brelatorio->isEnabled()) brelatorio->click(); return;
    case Qt::Key_F8: csituacao->setFocus(); return;
    case Qt::Key_F9: if (bextornar->isEnabled()) bextornar->click(); return;
    default: QDialog::keyPressEvent(e);
    }
}

// Serves three kinds of control: the payment date label, the grid and the filter fields. Returning
// true swallows the event, while false or the base call lets the control handle it.
bool Tfrmcontaspagar::eventFilter(QObject* o, QEvent* e) {
    if (o == ldata_pagamento && e->type() == QEvent::MouseButtonPress) {
        alterarDataPagamento();
        return true;
    }
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    if (o == grade) {
        if (k->key() == Qt::Key_Space) {
            marcar();
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            pagamento();
            return true;
        }
        // Keys the screen has no use for go on to the grid, so the arrows and paging keep working.
        return false;
    }
    // In the filter fields Enter acts like Tab, and on the filter button it runs the filter. It
    // must be swallowed in both cases, or the dialog would go on to treat Enter as a press of its
    // default button.
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        if (o == bfiltrar) {
            filtrar();
            return true;
        }
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// Builds the entry form for a note and its instalments. The plan lives in the grid while the
// screen is open, with a copy in a work table under this terminal; gravar turns the grid into
// payable accounts.
Tfrmcontaspagar_ficha::Tfrmcontaspagar_ficha(const QString& terminal, QWidget* pai)
    : QDialog(pai), terminal_(terminal) {
    setObjectName(QStringLiteral("frmcontaspagar_ficha"));
    setWindowTitle(QStringLiteral("CONTAS A PAGAR | Ficha de Lançamento"));
    auto* raiz = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    eemissao = new QLineEdit;
    core::campoData(eemissao);
    eemissao->setMaximumWidth(100);
    eemissao->installEventFilter(this);
    f->addRow(QStringLiteral("Emissão:"), eemissao);
    // Builds a row of code box, lookup button and name label, used for the supplier and for the
    // account. The three pointers are passed by reference because the widgets are created here and
    // kept in the members.
    auto linhaCodigo = [&](QLineEdit*& e, QPushButton*& b, QLabel*& l) {
        auto* h = new QHBoxLayout;
        e = campoCodigo();
        b = botaoLookup();
        l = new QLabel;
        h->addWidget(e);
        h->addWidget(b);
        h->addWidget(l, 1);
        return h;
    };
    f->addRow(QStringLiteral("Fornecedor:"), linhaCodigo(efornecedor, bfornecedor, lfornecedor));
    f->addRow(QStringLiteral("Conta:"), linhaCodigo(econta, bconta, lconta));
    enota = new QLineEdit;
    enota->setMaxLength(10);
    enota->setMaximumWidth(120);
    f->addRow(QStringLiteral("Nota Fiscal:"), enota);
    ehistorico = new QLineEdit;
    ehistorico->setMaxLength(60);
    f->addRow(QStringLiteral("Histórico:"), ehistorico);
    evalor = new QLineEdit;
    core::campoNumerico(evalor);
    evalor->setMaximumWidth(140);
    f->addRow(QStringLiteral("Valor Nota Fiscal:"), evalor);
    auto* qtde = new QHBoxLayout;
    eqtde = new QSpinBox;
    eqtde->setRange(0, 999);
    eqtde->setValue(1);
    bgerar = botaoTela(QStringLiteral("GERAR..."), qtde, "bgerar");
    // botaoTela has already put the button into the layout, so the quantity box is inserted at
    // position 0 to come before it.
    qtde->insertWidget(0, eqtde);
    qtde->addStretch();
    f->addRow(QStringLiteral("Quantidade de Prestações:"), qtde);
    raiz->addLayout(f);
    grade = new QTableWidget(0, 7);
    grade->setHorizontalHeaderLabels({QStringLiteral("Vencimento"), QStringLiteral("Documento"), QStringLiteral("Espécie"),
                                      QStringLiteral("Histórico"), QStringLiteral("Valor-R$"), QStringLiteral("C"),
                                      QStringLiteral("E")});
    grade->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    grade->setColumnWidth(2, 130);
    grade->setColumnWidth(5, 30);
    grade->setColumnWidth(6, 30);
    grade->verticalHeader()->hide();
    grade->installEventFilter(this);
    raiz->addWidget(grade, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(new QLabel(QStringLiteral("Ins: nova prestação   Ctrl+Del: excluir prestação")));
    rodape->addStretch();
    rodape->addWidget(new QLabel(QStringLiteral("Total:")));
    ltotal = new QLabel;
    rodape->addWidget(ltotal);
    raiz->addLayout(rodape);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    bgravar = botaoTela(QStringLiteral("F2 | Gravar"), botoes, "bgravar");
    bcancelar = botaoTela(QStringLiteral("ESC | Cancelar"), botoes, "bcancelar");
    raiz->addLayout(botoes);

    connect(efornecedor, &QLineEdit::editingFinished, this, &Tfrmcontaspagar_ficha::sairFornecedor);
    connect(econta, &QLineEdit::editingFinished, this, &Tfrmcontaspagar_ficha::sairConta);
    connect(bfornecedor, &QPushButton::clicked, this, [this] { escolherFornecedor(efornecedor, lfornecedor, this); });
    connect(bconta, &QPushButton::clicked, this, [this] {
        if (const auto c = Tfrmloc_conta(this)) {
            econta->setText(c->codigo);
            lconta->setText(c->conta);
        }
    });
    // The note number is padded to 6 on leaving the box, although up to 10 characters fit. An
    // empty box is left alone, because padding it would turn "no note" into a number.
    connect(enota, &QLineEdit::editingFinished, this, [this] {
        if (!enota->text().trimmed().isEmpty())
            enota->setText(core::zerarcodigo(enota->text().trimmed(), 6));
    });
    connect(bgerar, &QPushButton::clicked, this, &Tfrmcontaspagar_ficha::gerar);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmcontaspagar_ficha::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Every edit of a cell, by the user or by code, comes through here. planoMudou uses montando_
    // to tell the two apart.
    connect(grade, &QTableWidget::cellChanged, this, [this] { planoMudou(); });
    atalho(this, Qt::Key_F2, [this] { gravar(); });
    resize(860, 560);
    try {
        // Rows left in the work table by an earlier use of this terminal are dropped before the
        // screen starts with an empty plan.
        limparPlano(core::frmmodulo().econexao2, terminal_);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoDaFalha(e));
    }
    mostrarPlano({});
}

bool Tfrmcontaspagar_ficha::eventFilter(QObject* o, QEvent* e) {
    // Entering the empty emission box proposes today's date. A date already typed, even a wrong
    // one, is not touched.
    if (o == eemissao && e->type() == QEvent::FocusIn && core::lerCampoData(eemissao).estado == core::DataDigitada::Vazia)
        core::mostrarData(eemissao, QDate::currentDate());
    if (o == grade && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Insert) {
            // Insert reads the grid back into a list, adds an empty instalment and redraws the
            // whole grid, because each row also needs its own combo box. mostrarPlano keeps
            // planoMudou quiet while drawing, so the total and the stored copy are refreshed by
            // the explicit call after it.
            auto p = plano();
            p << Prestacao{};
            mostrarPlano(p);
            planoMudou();
            grade->setCurrentCell(grade->rowCount() - 1, 0);
            return true;
        }
        // Ctrl is required so that plain Delete does not remove a row by accident. The test for a
        // current row protects removeAt from an index of -1. With three rows and the cursor on row
        // 1, the former rows 0 and 2 remain.
        if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier) && grade->currentRow() >= 0) {
            auto p = plano();
            p.removeAt(grade->currentRow());
            mostrarPlano(p);
            planoMudou();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void Tfrmcontaspagar_ficha::sairFornecedor() {
    // editingFinished is also emitted when the box loses focus as the dialog is being hidden.
    // Without this test, cancelling with an unknown code could bring up an error and the lookup
    // window. sairConta has the same guard.
    if (!isVisible())
        return;
    conferirFornecedor(efornecedor, lfornecedor, bfornecedor, this);
}

void Tfrmcontaspagar_ficha::sairConta() {
    if (!isVisible())
        return;
    conferirConta(econta, lconta, bconta, this);
}

// Redraws the grid from a list. Each setItem emits cellChanged, and without montando_ every cell
// drawn would write a half-built plan to the work table. Callers that change the plan must
// therefore update the total and the stored copy themselves afterwards.
void Tfrmcontaspagar_ficha::mostrarPlano(const QList<Prestacao>& p) {
    montando_ = true;
    grade->setRowCount(static_cast<int>(p.size()));
    for (int r = 0; r < p.size(); ++r) {
        grade->setItem(r, 0, new QTableWidgetItem(textoData(p[r].vencimento)));
        grade->setItem(r, 1, new QTableWidgetItem(p[r].documento));
        auto* especie = new QComboBox;
        especie->setEditable(true);
        especie->addItems(especiesPagar());
        especie->setCurrentText(p[r].especie);
        // Combo boxes are cell widgets, and a change in them does not emit the grid's cellChanged.
        // This connection makes a new kind count as an edit; it is made after the initial text is
        // set, so drawing does not trigger it.
        connect(especie, &QComboBox::currentTextChanged, this, [this] { planoMudou(); });
        grade->setCellWidget(r, 2, especie);
        grade->setItem(r, 3, new QTableWidgetItem(p[r].historico));
        auto* v = new QTableWidgetItem(p[r].valor.ehZero() ? QStringLiteral("0,00") : textoValor(p[r].valor));
        v->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grade->setItem(r, 4, v);
        grade->setItem(r, 5, new QTableWidgetItem(p[r].c));
        grade->setItem(r, 6, new QTableWidgetItem(p[r].e));
    }
    montando_ = false;
}

// Reads the grid back into a list, cutting each text to its limit: 20 for document and kind, 60
// for the history, 1 for the two marks. It never refuses anything: a value that cannot be read,
// such as "abc", becomes zero. gravar therefore checks the texts in the cells itself before
// relying on this list.
QList<Prestacao> Tfrmcontaspagar_ficha::plano() const {
    QList<Prestacao> r;
    auto texto = [&](int linha, int coluna) {
        const QTableWidgetItem* i = grade->item(linha, coluna);
        return i ? i->text().trimmed() : QString();
    };
    for (int l = 0; l < grade->rowCount(); ++l) {
        Prestacao p;
        p.vencimento = core::lerDataDigitada(texto(l, 0)).data;
        p.documento = texto(l, 1).left(20);
        if (auto* c = qobject_cast<QComboBox*>(grade->cellWidget(l, 2)))
            p.especie = c->currentText().left(20);
        p.historico = texto(l, 3).left(60);
        p.valor = Moeda::deDigitado(texto(l, 4)).value_or(Moeda());
        p.c = texto(l, 5).left(1);
        p.e = texto(l, 6).left(1);
        r << p;
    }
    return r;
}

// Runs after each edit of the plan: it adds up the instalments and rewrites the terminal's copy in
// the work table. The early return covers the redraw done by mostrarPlano.
void Tfrmcontaspagar_ficha::planoMudou() {
    if (montando_)
        return;
    const QList<Prestacao> p = plano();
    ltotal->setText(textoValor(totalPrestacoes(p)));
    try {
        gravarPlano(core::frmmodulo().econexao2, terminal_, p);
    } catch (const std::exception&) {
        // the plan in memory is what is saved; its copy is only a work table
    }
}

// Replaces the plan with instalments worked out from the emission date, the quantity, the note
// number, the history and the note's value. Nothing on screen changes until both the calculation
// and the stored copy have succeeded, so a failure keeps the previous plan in the grid.
void Tfrmcontaspagar_ficha::gerar() {
    const core::DataDigitada emissao = core::lerCampoData(eemissao);
    const auto valor = valorDoCampo(evalor);
    QList<Prestacao> p;
    try {
        // An invalid or empty date and an unreadable value are thrown into the handler below, so
        // they give the same message as a failure while generating. The refusal carries no text
        // because that handler does not show it.
        if (emissao.estado != core::DataDigitada::Valida || !valor)
            throw Recusa(QString());
        p = gerarPrestacoes(emissao.data, eqtde->value(), enota->text().trimmed(), ehistorico->text(), *valor);
        gravarPlano(core::frmmodulo().econexao2, terminal_, p);
    } catch (const std::exception&) {
        core::dialogos().erro(QStringLiteral("Atenção"),
                              QStringLiteral("Houve erro ao tentar gerar as prestações! Verifique a quantidade "
                                             "informada ou o valor da nota fiscal!"));
        return;
    }
    mostrarPlano(p);
    // Set here because mostrarPlano suppresses planoMudou. The figure shown is the note's value;
    // the first edit of the grid replaces it with the sum of the instalments.
    ltotal->setText(textoValor(*valor));
    grade->setFocus();
    // A quantity of 0 is allowed by the box, so the plan may come back without rows and there
    // would be no cell to go to.
    if (grade->rowCount())
        grade->setCurrentCell(0, 0);
}

void Tfrmcontaspagar_ficha::gravar() {
    const QList<Prestacao> p = plano();
    core::Tfrmmodulo& m = core::frmmodulo();
    // The number is padded again because F2 saves without leaving the box, and the padding on
    // editingFinished may not have run yet. The duplicate check and the saved accounts both use
    // this padded form.
    const QString nota = enota->text().trimmed().isEmpty() ? QString() : core::zerarcodigo(enota->text().trimmed(), 6);
    const QString fornecedor = efornecedor->text().trimmed();
    const auto valorNota = valorDoCampo(evalor);
    if (!valorNota) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Valor da Nota Fiscal inválido!"));
        evalor->setFocus();
        return;
    }
    // Checks the texts in the cells, because plano turns an unreadable value into zero without
    // notice. An empty value passes and counts as zero, but the due date must be complete and
    // valid. Rows are numbered from 1 for the user: a problem in row 0 is reported as instalment
    // 1.
    for (int r = 0; r < grade->rowCount(); ++r) {
        const QTableWidgetItem* v = grade->item(r, 4);
        const QTableWidgetItem* d = grade->item(r, 0);
        if ((v && !v->text().trimmed().isEmpty() && !Moeda::deDigitado(v->text().trimmed())) ||
            (d && core::lerDataDigitada(d->text().trimmed()).estado != core::DataDigitada::Valida)) {
            core::dialogos().aviso(QStringLiteral("Atenção"),
                                   QStringLiteral("Verifique o vencimento e o valor da prestação ") +
                                       QString::number(r + 1) + QStringLiteral("!"));
            grade->setFocus();
            grade->setCurrentCell(r, 0);
            return;
        }
    }
    try {
        // The duplicate question compares the note, the supplier and the due date of the
        // instalment under the cursor. With no current row it is skipped. It is a warning the user
        // may override, not a refusal.
        const int atual = grade->currentRow();
        if (atual >= 0 && atual < p.size() &&
            existeContaIgual(m.Conexao, nota, fornecedor, p[atual].vencimento) &&
            !core::dialogos().pergunta(QStringLiteral("Aviso"),
                                       QStringLiteral("Já existe uma NOTA FISCAL Cadastrada com este Número\rpara este "
                                                      "FORNECEDOR e com esse VENCIMENTO!\rDeseja Continuar Com a "
                                                      "Operação?"),
                                       false))
            return;
        // Runs before anything is saved. If the instalments are refused against the note's value,
        // the Recusa handler shows the reason and returns the focus to the grid for correction.
        conferirTotalPrestacoes(p, *valorNota);
        LancamentoPagar l;
        l.emissao = core::lerCampoData(eemissao).data;
        l.codfornecedor = fornecedor;
        l.codconta = econta->text().trimmed();
        l.notafiscal = nota;
        l.prestacoes = p;
        gravados_ = gravarContasPagar(m.Conexao, m.econexao2, l);
        // The work copy is cleared only after the accounts have been saved. If the saving throws,
        // the plan is still in the grid and in the work table.
        limparPlano(m.econexao2, terminal_);
    } catch (const Recusa& e) {
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        grade->setFocus();
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoDaFalha(e));
        return;
    }
    // last() on an empty list is invalid, so a plan without instalments leaves no user record.
    // Otherwise the document of the last instalment stands for the whole entry.
    if (!p.isEmpty())
        registrarUsuario(QStringLiteral("Inclui Conta a Pagar Conta Nr: ") + p.last().documento +
                             QStringLiteral(" Fornecedor: ") + fornecedor,
                         3);
    accept();
}

// Opens one existing account for change, with its present data in every field. The account is also
// kept whole in conta_, from which gravar starts.
Tfrmcontaspagar_fichaAlteracao::Tfrmcontaspagar_fichaAlteracao(const ContaPagar& c, QWidget* pai)
    : QDialog(pai), conta_(c) {
    setObjectName(QStringLiteral("frmcontaspagar_fichaAlteracao"));
    setWindowTitle(QStringLiteral("CONTAS A PAGAR | Alterar"));
    auto* raiz = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    eemissao = new QLineEdit;
    core::campoData(eemissao);
    eemissao->setMaximumWidth(100);
    core::mostrarData(eemissao, c.data_emissao);
    f->addRow(QStringLiteral("Emissão:"), eemissao);
    // The same row as in the entry form, but filled with the stored code and name. No lookup in
    // the database is needed to show them, since the account already carries both.
    auto linhaCodigo = [&](QLineEdit*& e, QPushButton*& b, QLabel*& l, const QString& codigo, const QString& nome) {
        auto* h = new QHBoxLayout;
        e = campoCodigo();
        e->setText(codigo);
        b = botaoLookup();
        l = new QLabel(nome);
        h->addWidget(e);
        h->addWidget(b);
        h->addWidget(l, 1);
        return h;
    };
    f->addRow(QStringLiteral("Fornecedor:"), linhaCodigo(efornecedor, bfornecedor, lfornecedor, c.codfornecedor, c.fornecedor));
    f->addRow(QStringLiteral("Conta:"), linhaCodigo(econta, bconta, lconta, c.codconta, c.conta));
    enota = new QLineEdit(c.notafiscal);
    enota->setMaxLength(10);
    f->addRow(QStringLiteral("Nota Fiscal:"), enota);
    ehistorico = new QLineEdit(c.historico);
    ehistorico->setMaxLength(60);
    f->addRow(QStringLiteral("Histórico:"), ehistorico);
    evalor = new QLineEdit(textoValor(c.valor));
    core::campoNumerico(evalor);
    evalor->setMaximumWidth(140);
    f->addRow(QStringLiteral("Valor:"), evalor);
    cespecie = new QComboBox;
    cespecie->setEditable(true);
    cespecie->addItems(especiesPagar());
    cespecie->setCurrentText(c.especie);
    f->addRow(QStringLiteral("Espécie:"), cespecie);
    edocumento = new QLineEdit(c.documento);
    edocumento->setMaxLength(20);
    f->addRow(QStringLiteral("Documento:"), edocumento);
    auto* ce = new QHBoxLayout;
    ec = new QLineEdit(c.c);
    ee = new QLineEdit(c.e);
    for (QLineEdit* e : {ec, ee}) {
        e->setMaxLength(1);
        e->setMaximumWidth(30);
    }
    ce->addWidget(ec);
    ce->addWidget(new QLabel(QStringLiteral("E:")));
    ce->addWidget(ee);
    ce->addStretch();
    f->addRow(QStringLiteral("C:"), ce);
    evencimento = new QLineEdit;
    core::campoData(evencimento);
    evencimento->setMaximumWidth(100);
    core::mostrarData(evencimento, c.data_vencimento);
    f->addRow(QStringLiteral("Vencimento:"), evencimento);
    raiz->addLayout(f);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    bgravar = botaoTela(QStringLiteral("F2 | Gravar"), botoes, "bgravar");
    bcancelar = botaoTela(QStringLiteral("ESC | Cancelar"), botoes, "bcancelar");
    raiz->addLayout(botoes);
    // The visibility test stops the check, and the lookup window it may open, when the box loses
    // focus because the dialog is closing.
    connect(efornecedor, &QLineEdit::editingFinished, this, [this] {
        if (isVisible())
            conferirFornecedor(efornecedor, lfornecedor, bfornecedor, this);
    });
    connect(econta, &QLineEdit::editingFinished, this, [this] {
        if (isVisible())
            conferirConta(econta, lconta, bconta, this);
    });
    connect(bfornecedor, &QPushButton::clicked, this, [this] { escolherFornecedor(efornecedor, lfornecedor, this); });
    connect(bconta, &QPushButton::clicked, this, [this] {
        if (const auto k = Tfrmloc_conta(this)) {
            econta->setText(k->codigo);
            lconta->setText(k->conta);
        }
    });
    connect(enota, &QLineEdit::editingFinished, this, [this] {
        if (!enota->text().trimmed().isEmpty())
            enota->setText(core::zerarcodigo(enota->text().trimmed(), 6));
    });
    connect(bgravar, &QPushButton::clicked, this, &Tfrmcontaspagar_fichaAlteracao::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    atalho(this, Qt::Key_F2, [this] { gravar(); });
    resize(560, sizeHint().height());
}

void Tfrmcontaspagar_fichaAlteracao::gravar() {
    // Starts from the account as it was opened and overwrites only what the screen edits. The
    // code, which tells alterarContaPagar which account to change, and the other fields not shown
    // here go through as they were.
    ContaPagar c = conta_;
    const auto valor = valorDoCampo(evalor);
    const core::DataDigitada emissao = core::lerCampoData(eemissao);
    const core::DataDigitada vencimento = core::lerCampoData(evencimento);
    if (!valor) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Valor informado inválido!"));
        evalor->setFocus();
        return;
    }
    // Only a badly typed date is refused. An empty one is a separate state, passes this test and
    // goes on with whatever date the reader returns for it.
    if (emissao.estado == core::DataDigitada::Invalida || vencimento.estado == core::DataDigitada::Invalida) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Data Inválida"));
        return;
    }
    c.data_emissao = emissao.data;
    c.codfornecedor = efornecedor->text().trimmed();
    c.codconta = econta->text().trimmed();
    c.notafiscal = enota->text().trimmed();
    c.valor = *valor;
    c.documento = edocumento->text();
    c.historico = ehistorico->text();
    // The combo box is editable and has no length limit set, so the text is cut here. The line
    // edits beside it limit their length while typing.
    c.especie = cespecie->currentText().left(20);
    c.c = ec->text();
    c.e = ee->text();
    c.data_vencimento = vencimento.data;
    try {
        alterarContaPagar(core::frmmodulo().Conexao, c);
    } catch (const Recusa& e) {
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoDaFalha(e));
        return;
    }
    registrarUsuario(QStringLiteral("Aletrou Conta a Pagar Conta Nr: ") + c.documento + QStringLiteral(" Fornecedor: ") +
                         lfornecedor->text(),
                     3);
    accept();
}

// A small dialog for one date, opened with the account's present payment date. It writes the
// change itself; the manager only needs to know whether it was accepted to refresh its list.
Tfrmcontaspagar_data::Tfrmcontaspagar_data(const ContaPagar& c, QWidget* pai) : QDialog(pai), conta_(c) {
    setObjectName(QStringLiteral("frmcontaspagar_data"));
    setWindowTitle(QStringLiteral("CONTAS A PAGAR | Alterar data de Pagamento"));
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(new QLabel(QStringLiteral("Informe a nova data do Pagamento")));
    edata = new QLineEdit;
    core::campoData(edata);
    core::mostrarData(edata, c.data_pagamento);
    raiz->addWidget(edata);
    auto* botoes = new QHBoxLayout;
    bgravar = botaoTela(QStringLiteral("Gravar"), botoes, "bgravar");
    bcancelar = botaoTela(QStringLiteral("ESC | Cancelar"), botoes, "bcancelar");
    raiz->addLayout(botoes);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmcontaspagar_data::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrmcontaspagar_data::gravar() {
    const core::DataDigitada d = core::lerCampoData(edata);
    // As in the alteration form, a wrong date stops the saving and keeps the dialog open, while an
    // empty box is let through.
    if (d.estado == core::DataDigitada::Invalida) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Data Inválida"));
        return;
    }
    try {
        // Takes the connection, the account code and the date. It is not the manager's method of
        // the same name, which takes no arguments and opens this dialog.
        alterarDataPagamento(core::frmmodulo().Conexao, conta_.codigo, d.data);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoDaFalha(e));
        return;
    }
    accept();
}

// Shows a purchase note that mostrarNota has already read; nothing is fetched here. The note is
// used only while the widgets are being built, so the caller's object need not outlive the
// constructor.
Tfrmcontaspagar_nf::Tfrmcontaspagar_nf(const NotaCompra& nota, QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmcontaspagar_nf"));
    setWindowTitle(QStringLiteral("CONTAS A PAGAR | Visuzaliação de Nota Fiscal"));
    auto* raiz = new QVBoxLayout(this);
    auto* cab = new QHBoxLayout;
    lnota = new QLabel(nota.numero);
    ldata = new QLabel(textoData(nota.data));
    lfornecedor = new QLabel(nota.fornecedor);
    cab->addWidget(new QLabel(QStringLiteral("Nota Fiscal:")));
    cab->addWidget(lnota);
    cab->addWidget(new QLabel(QStringLiteral("Data:")));
    cab->addWidget(ldata);
    cab->addWidget(new QLabel(QStringLiteral("Fornecedor:")));
    cab->addWidget(lfornecedor, 1);
    raiz->addLayout(cab);
    itens = new QTableWidget(static_cast<int>(nota.itens.size()), 10);
    itens->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Un."),
                                      QStringLiteral("CFOP"), QStringLiteral("CST"), QStringLiteral("Qtde."),
                                      QStringLiteral("Unitário"), QStringLiteral("Subtotal"), QStringLiteral("Desconto"),
                                      QStringLiteral("Total")});
    itens->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    itens->verticalHeader()->hide();
    for (int r = 0; r < nota.itens.size(); ++r) {
        const ItemNotaCompra& i = nota.itens[r];
        itens->setItem(r, 0, celula(i.codproduto));
        itens->setItem(r, 1, celula(i.produto));
        itens->setItem(r, 2, celula(i.unidade));
        itens->setItem(r, 3, celula(i.cfop));
        itens->setItem(r, 4, celula(i.cst));
        // The quantity is a plain number, not money, so it is formatted with two decimals in the
        // default locale: 2.5 shows as 2,50 under Brazilian Portuguese. The money columns go
        // through textoValor.
        itens->setItem(r, 5, celula(QLocale().toString(i.qtde, 'f', 2), true));
        itens->setItem(r, 6, celula(textoValor(i.unitario), true));
        itens->setItem(r, 7, celula(textoValor(i.subtotal), true));
        itens->setItem(r, 8, celula(textoValor(i.desconto), true));
        itens->setItem(r, 9, celula(textoValor(i.total), true));
    }
    raiz->addWidget(itens, 1);
    // Each total is paired with its title, and the loop below takes both the headings and the
    // cells from this list. The column count comes from it too, so adding or moving a total means
    // changing one entry here.
    const QList<QPair<QString, Moeda>> valores = {
        {QStringLiteral("Base C. ICMS"), nota.base_icms},   {QStringLiteral("Valor ICMS"), nota.valor_icms},
        {QStringLiteral("Base C. Subst."), nota.base_sub},  {QStringLiteral("Valor Subst."), nota.valor_sub},
        {QStringLiteral("Total dos Produtos"), nota.total_produtos}, {QStringLiteral("Frete"), nota.frete},
        {QStringLiteral("Seguro"), nota.seguro},            {QStringLiteral("Outras Desp."), nota.outras},
        {QStringLiteral("Valor IPI"), nota.ipi},            {QStringLiteral("Desconto"), nota.desconto},
        {QStringLiteral("Total da Nota"), nota.total_nota}};
    totais = new QTableWidget(1, static_cast<int>(valores.size()));
    QStringList titulos;
    for (int c = 0; c < valores.size(); ++c) {
        titulos << valores[c].first;
        totais->setItem(0, c, celula(textoValor(valores[c].second), true));
    }
    totais->setHorizontalHeaderLabels(titulos);
    totais->verticalHeader()->hide();
    totais->setMaximumHeight(60);
    raiz->addWidget(totais);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    bretornar = botaoTela(QStringLiteral("ESC | Retornar"), botoes, "bretornar");
    raiz->addLayout(botoes);
    connect(bretornar, &QPushButton::clicked, this, &QDialog::reject);
    resize(1000, 500);
}

}  // namespace caixa
