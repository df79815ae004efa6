/*
 * Closes a service order in two modal steps: the operator spreads the total over the means of
 * payment, then plans the installments of any crediário amount. In both dialogs the Moeda and plan
 * members hold the truth and the widgets only mirror them: an edit is parsed, rounded and stored,
 * then the fields are redrawn from the members. The plan dialog also saves its lines as work rows
 * keyed by terminal, and the closing reads the plan back from those rows, not from the dialog.
 * Confirming runs in a fixed order: credit limit, change, plan, posting. The caller's order is
 * replaced only after the posting succeeds.
 */
#include "os/ui/os_fechamento.h"

#include "core/dialogos.h"
#include "core/numeros.h"
#include "core/ui/teclado.h"
#include "financeiro/ui/delegado_forma.h"
#include "financeiro/ui/venda_troco.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTime>
#include <QVBoxLayout>

namespace os {

namespace {

const QString kMascara = QStringLiteral("###,###,##0.00");
const QString kAtencao = QStringLiteral("Atenção");

// Return is the main key and Enter the keypad one; Qt reports them as different keys, so both are
// tested.
bool ehEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

QString textoValor(Moeda v) { return core::textoMascara(v, kMascara); }

// A typed amount: digits as the user writes them ("1.500,25"); a trailing "%"
// is the percentage fields' own. Anything else is no value (never read as 0).
std::optional<Moeda> lerDigitado(const QString& texto) {
    QString t = texto.trimmed();
    // One sign is dropped, so "12,5%" is parsed as "12,5". The percentage fields are redrawn with
    // the sign, and an edited text usually still carries it.
    if (t.endsWith(QLatin1Char('%')))
        t.chop(1);
    // A cleared field counts as zero, and so does a lone "%", which is empty once the sign is
    // gone. This lets the user remove an amount by deleting it.
    if (t.isEmpty())
        return Moeda();
    // An unreadable text gives an empty optional, which campoSaiu treats apart from a typed zero.
    return Moeda::deDigitado(t);
}

QPushButton* botao(const QString& texto, QWidget* pai) {
    auto* b = new QPushButton(texto, pai);
    // QDialog makes its push buttons auto-default, and Enter would then click one of them. It is
    // turned off here and back on only for the confirming button of each dialog.
    b->setAutoDefault(false);
    b->setMinimumHeight(32);
    return b;
}

// The order must match the header labels and the textos array in mostrarLinhas, which is indexed
// by these values.
enum Coluna { ColPrestacao, ColVencimento, ColTipo, ColDocumento, ColValor };

}  // namespace

// ---------------------------------------------------------------- the plan

Tfrmos_contasreceber::Tfrmos_contasreceber(db::Conexao& econexao2, const QString& terminal, const QString& codigo,
                                           const QDate& data, Moeda crediario, QWidget* pai)
    : QDialog(pai), conexao_(econexao2), terminal_(terminal), codigo_(codigo), data_(data), crediario_(crediario) {
    setObjectName(QStringLiteral("frmos_contasreceber"));
    setWindowTitle(QStringLiteral("O.S. | Gerar Contas a Receber"));
    // Read once on opening. The same list feeds the column's delegate and the check in
    // celulaMudou, so what the editor is given and what is accepted agree.
    formas_ = financeiro::formasPagamento(conexao_);
    // The amount to be split is set before any plan exists, because mostrarTotais at the end of
    // this constructor already works out the difference.
    plano_.alvo = crediario_;

    combocondpgto = new QComboBox(this);
    combocondpgto->setEditable(true);
    // The box is editable so a name can be typed, but typed text must not become a new entry;
    // planoDaCondicaoEscolhida looks the name up instead.
    combocondpgto->setInsertPolicy(QComboBox::NoInsert);
    combocondpgto->setMinimumWidth(260);
    // The blank first entry stands for no condition chosen and sends the user on to the number of
    // installments.
    combocondpgto->addItem(QString());
    combocondpgto->addItems(financeiro::nomesCondicoes(conexao_));
    combocondpgto->setCurrentIndex(0);
    rqtde = new QSpinBox(this);
    // Zero means no count was given, and planoDeParcelasIguais then leaves the current plan alone.
    rqtde->setRange(0, 100);

    grade = new QTableWidget(0, 5, this);
    grade->setHorizontalHeaderLabels({QStringLiteral("Nº"), QStringLiteral("Vencimento"), QStringLiteral("Tipo"),
                                      QStringLiteral("Documento"), QStringLiteral("Valor-R$")});
    grade->verticalHeader()->hide();
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    grade->setItemDelegateForColumn(ColTipo, new financeiro::DelegadoForma(formas_, grade));
    grade->setColumnWidth(ColPrestacao, 40);
    grade->setColumnWidth(ColVencimento, 100);
    grade->setColumnWidth(ColTipo, 150);
    grade->setColumnWidth(ColDocumento, 120);
    grade->horizontalHeader()->setStretchLastSection(true);
    grade->setMinimumSize(560, 240);

    rsoma = new QLineEdit(this);
    rdiferenca = new QLineEdit(this);
    for (QLineEdit* e : {rsoma, rdiferenca}) {
        e->setReadOnly(true);
        core::campoNumerico(e);
        e->setFocusPolicy(Qt::NoFocus);
        e->setMaximumWidth(140);
    }
    bgravar = botao(QStringLiteral("Confirmar"), this);
    bgravar->setAutoDefault(true);  // Enter on it confirms: Enter in the grid leads here
    bcancelar = botao(QStringLiteral("ESC | Cancelar"), this);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmos_contasreceber::confirmar);
    connect(grade, &QTableWidget::itemChanged, this, &Tfrmos_contasreceber::celulaMudou);
    // The filter gives these three widgets their Enter navigation, and for the first two it also
    // turns losing focus into building a plan.
    combocondpgto->installEventFilter(this);
    rqtde->installEventFilter(this);
    grade->installEventFilter(this);

    auto* topo = new QGridLayout;
    topo->addWidget(new QLabel(QStringLiteral("Condição de Pgto:")), 0, 0);
    topo->addWidget(combocondpgto, 1, 0);
    topo->addWidget(new QLabel(QStringLiteral("Qtde. Parcelas:")), 0, 1);
    topo->addWidget(rqtde, 1, 1);
    topo->setColumnStretch(2, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(new QLabel(QStringLiteral("SOMATÓRIO:")));
    rodape->addWidget(rsoma);
    rodape->addSpacing(12);
    rodape->addWidget(new QLabel(QStringLiteral("DIFERENÇA:")));
    rodape->addWidget(rdiferenca);
    rodape->addStretch();
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(bgravar);
    botoes->addWidget(bcancelar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(topo);
    l->addWidget(grade, 1);
    l->addLayout(rodape);
    l->addLayout(botoes);
    mostrarTotais();
}

// Saves the whole plan for this terminal. The closing later loads it with lerPlano from the same
// connection and terminal, so any change to plano_ has to be followed by this call or it will not
// reach the posting. A failure is shown here instead of thrown, since the callers run inside Qt
// event handling.
void Tfrmos_contasreceber::gravarLinhas() {
    try {
        financeiro::gravarPlano(conexao_, terminal_, plano_.linhas);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
    }
}

void Tfrmos_contasreceber::planoDaCondicaoEscolhida() {
    const QString nome = combocondpgto->currentText().trimmed();
    if (nome.isEmpty()) {
        rqtde->setFocus();
        return;
    }
    // The text may be typed freely, so the name can match no condition; the current plan is then
    // kept and the focus returns to the box.
    const auto condicao = financeiro::lerCondicao(conexao_, nome);
    if (!condicao) {
        core::dialogos().erro(QStringLiteral("Aviso"), QStringLiteral("Condição de Pagamento não encontrada!"));
        combocondpgto->setFocus();
        return;
    }
    // A condition without installment lines gives nothing to build from, so it is refused before
    // plano_ is touched.
    if (condicao->linhas.empty()) {
        core::dialogos().aviso(kAtencao, QStringLiteral("Esta Condição de Pagamento não possue parcelas! Seu cadastro "
                                                        "não foi feito corretamente!"));
        combocondpgto->setFocus();
        return;
    }
    // The new plan replaces the old one entirely, including lines corrected by hand in the grid.
    plano_ = planoOSDaCondicao(*condicao, codigo_, data_, crediario_);
    gravarLinhas();
    mostrarLinhas();
    grade->setFocus();
}

// Splits the amount into the number of installments in rqtde, replacing whatever plan was there.
// It runs when that field loses focus, so the user needs no button for it.
void Tfrmos_contasreceber::planoDeParcelasIguais() {
    const int n = rqtde->value();
    if (n <= 0)
        return;
    plano_ = planoOSIgual(n, codigo_, data_, crediario_);
    gravarLinhas();
    mostrarLinhas();
    grade->setFocus();
}

void Tfrmos_contasreceber::mostrarLinhas() {
    // Setting items raises itemChanged; without this flag celulaMudou would take each cell being
    // drawn for a user edit and save and redraw again from inside the loop.
    preenchendo_ = true;
    grade->setRowCount(int(plano_.linhas.size()));
    for (int i = 0; i < int(plano_.linhas.size()); ++i) {
        const financeiro::LinhaPlano& l = plano_.linhas[std::size_t(i)];
        const QString textos[] = {QString::number(l.PRESTACAO), l.VENCIMENTO.date().toString(QStringLiteral("dd/MM/yyyy")),
                                  l.TIPO, l.DOCUMENTO, textoValor(l.VALOR)};
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(textos[c]);
            if (c == ColValor)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The installment number is an identifier and not input; celulaMudou has no case for
            // this column.
            if (c == ColPrestacao)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            grade->setItem(i, c, item);
        }
    }
    preenchendo_ = false;
    mostrarTotais();
}

// The sum is taken from plano_ and not from the cell texts, so it reflects accepted values only.
// The difference comes from the same function confirmar tests, so the user sees the figure that
// decides.
void Tfrmos_contasreceber::mostrarTotais() {
    Moeda soma;
    for (const auto& l : plano_.linhas)
        soma += l.VALOR;
    rsoma->setText(textoValor(soma));
    rdiferenca->setText(textoValor(diferencaPlanoOS(plano_)));
}

// Carries one cell edit into plano_. The text is checked by column; an accepted value is stored
// and saved, a refused one leaves the line as it was.
void Tfrmos_contasreceber::celulaMudou(QTableWidgetItem* item) {
    if (preenchendo_ || !item)
        return;
    const int r = item->row();
    // Grid row and plan line share the same index, so a row outside the plan has no line to
    // change.
    if (r < 0 || r >= int(plano_.linhas.size()))
        return;
    financeiro::LinhaPlano& l = plano_.linhas[std::size_t(r)];
    const QString texto = item->text().trimmed();
    bool aceito = true;
    switch (item->column()) {
    case ColVencimento: {
        // Both the format and the calendar are checked: 30 February gives an invalid date and is
        // refused. The time is set to midnight because the field holds a date and time.
        const QDate d = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
        if (d.isValid())
            l.VENCIMENTO = QDateTime(d, QTime(0, 0));
        else {
            core::dialogos().aviso(kAtencao, QStringLiteral("Data inválida!"));
            aceito = false;
        }
        break;
    }
    case ColTipo:
        if (financeiro::formaValida(formas_, texto))
            l.TIPO = texto;
        else {
            core::dialogos().aviso(kAtencao, QStringLiteral("Forma de pagamento não cadastrada!"));
            aceito = false;
        }
        break;
    case ColDocumento: l.DOCUMENTO = texto; break;
    case ColValor:
        // Zero is accepted, a negative or unreadable amount is not. Rounding to cents keeps the
        // sum comparable with the amount to be split.
        if (const auto v = Moeda::deDigitado(texto); v && *v >= Moeda())
            l.VALOR = v->arredondar(2);
        else {
            core::dialogos().aviso(kAtencao, QStringLiteral("Valor inválido!"));
            aceito = false;
        }
        break;
    default: break;
    }
    if (aceito)
        gravarLinhas();
    // Redrawn in both cases: a refused text goes back to the stored value, and an accepted one
    // takes the standard format. It also refreshes the sum and the difference.
    mostrarLinhas();
}

void Tfrmos_contasreceber::confirmar() {
    // The match must be exact. For 100,00 split by hand into three lines of 33,33 the sum is
    // 99,99, and the remaining 0,01 keeps the dialog open until one line is corrected. An empty
    // plan is refused too.
    if (plano_.linhas.empty() || !diferencaPlanoOS(plano_).ehZero()) {
        core::dialogos().aviso(kAtencao, QStringLiteral("Os valores informados nas parcelas não confere com o valor "
                                                        "total desta O.S.! Favor verificar!"));
        grade->setFocus();
        return;
    }
    confirmado = true;
    accept();
}

bool Tfrmos_contasreceber::eventFilter(QObject* alvo, QEvent* e) {
    // Entering the field with no count proposes one installment, so simply passing on builds a
    // plan with a single line.
    if (e->type() == QEvent::FocusIn && alvo == rqtde && rqtde->value() == 0)
        rqtde->setValue(1);
    if (e->type() == QEvent::FocusOut) {
        const auto razao = static_cast<QFocusEvent*>(e)->reason();
        // a message box taking the focus is no leaving
        if (razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason) {
            if (alvo == combocondpgto)
                planoDaCondicaoEscolhida();
            else if (alvo == rqtde)
                planoDeParcelasIguais();
        }
    }
    // Enter moves on instead of confirming: condition, count, grid, button. Returning true keeps
    // the key from QDialog, which would click its default button. Moving the focus is also what
    // triggers the FocusOut branch above, so Enter and Tab build the plan the same way.
    if (e->type() == QEvent::KeyPress && ehEnter(static_cast<QKeyEvent*>(e))) {
        if (alvo == combocondpgto) {
            rqtde->setFocus();
            return true;
        }
        if (alvo == rqtde) {
            grade->setFocus();
            return true;
        }
        if (alvo == grade) {
            bgravar->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

// Differs from its base only in object name and title; plan, work rows and checks are inherited.
Tfrmos_contasreceber_auto::Tfrmos_contasreceber_auto(db::Conexao& econexao2, const QString& terminal,
                                                     const QString& codigo, const QDate& data, Moeda crediario,
                                                     QWidget* pai)
    : Tfrmos_contasreceber(econexao2, terminal, codigo, data, crediario, pai) {
    setObjectName(QStringLiteral("frmos_contasreceber_auto"));
    setWindowTitle(QStringLiteral("O.S. AUTO | Gerar Contas a Receber"));
}

// ------------------------------------------------------------- the closing

Tfrmos_fechamento::Tfrmos_fechamento(ContextoFechamento contexto, Ordem& ordem, QWidget* pai)
    : Tfrmos_fechamento(std::move(contexto), ordem, pai, false) {}

// Shared by both screens; `veiculo` selects the vehicle variant. The order is kept by reference,
// so it must outlive the dialog.
Tfrmos_fechamento::Tfrmos_fechamento(ContextoFechamento contexto, Ordem& ordem, QWidget* pai, bool veiculo)
    : QDialog(pai), c_(std::move(contexto)), ordem_(ordem), veiculo_(veiculo) {
    setObjectName(veiculo ? QStringLiteral("frmos_fechamento_auto") : QStringLiteral("frmos_fechamento"));
    setWindowTitle(veiculo ? QStringLiteral("O.S. AUTO | Fechamento      ") : QStringLiteral("O.S. | Fechamento"));
    // The widgets must exist before the limit label and mostrarValores use them.
    montar();
    subtotal_ = ordem_.ordem.SUBTOTAL;
    total_ = ordem_.ordem.TOTAL;
    disponivel_ = limiteDisponivel(c_.conexao, ordem_.ordem.CODCLIENTE);
    llimite->setText(QStringLiteral("R$ ") + textoValor(disponivel_));
    QPalette p = llimite->palette();
    // A limit of zero or below is shown in red, any other in the dialog's normal text colour.
    p.setColor(QPalette::WindowText, disponivel_ <= Moeda() ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    llimite->setPalette(p);
    mostrarValores();
    // Both conditions are needed: the dialog was accepted and its own checks set confirmado. The
    // two callbacks are public members, so a caller can replace the modal windows before
    // confirming.
    mostrarPlano = [](Tfrmos_contasreceber& t) { return t.exec() == QDialog::Accepted && t.confirmado; };
    mostrarTroco = [](financeiro::Tfrmvenda_troco& t) { t.exec(); };
}

void Tfrmos_fechamento::montar() {
    // Read-only fields refuse focus, so Tab and focusNextChild pass over them. Only editable ones
    // get the Enter filter and have their value taken on leaving.
    auto campo = [this](bool editavel) {
        auto* e = new QLineEdit(this);
        core::campoNumerico(e);
        e->setMaximumWidth(150);
        if (!editavel) {
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
        } else {
            e->installEventFilter(this);
            connect(e, &QLineEdit::editingFinished, this, [this, e] { campoSaiu(e); });
        }
        return e;
    };
    // Creation order is also the tab order that focusNextChild follows, so moving these lines
    // changes where Enter leads.
    esubtotal = campo(false);
    edesconto_p = campo(true);
    edesconto = campo(true);
    eacrescimo_p = campo(true);
    eacrescimo = campo(true);
    etotal = campo(false);
    edinheiro = campo(true);
    echequeav = campo(true);
    echequeap = campo(true);
    ecartaocred = campo(true);
    ecartaodeb = campo(true);
    ecrediario = campo(true);
    esoma = campo(false);
    ediferenca = campo(false);
    llimite = new QLabel(this);
    QFont f = llimite->font();
    f.setBold(true);
    llimite->setFont(f);
    clancar = new QCheckBox(QStringLiteral("Lançar no Caixa"), this);
    clancar->setChecked(true);
    clancar->setToolTip(QStringLiteral("Caso não queira que seja efetuado lançamentos no caixa,\ndesmarque esta opção."));
    // The vehicle screen hides the box, and confirmar then posts to the cash desk regardless of
    // its state.
    clancar->setVisible(!veiculo_);
    connect(clancar, &QCheckBox::toggled, this, &Tfrmos_fechamento::lancarMudou);
    bconfirmar = botao(QStringLiteral("Confirmar"), this);
    bconfirmar->setAutoDefault(true);  // Enter on it confirms: Enter in the crediário leads here
    bcancelar = botao(QStringLiteral("ESC | Cancelar"), this);
    connect(bconfirmar, &QPushButton::clicked, this, &Tfrmos_fechamento::confirmar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto* g = new QGridLayout;
    int linha = 0;
    auto par = [&](const QString& rotulo, QWidget* a, QWidget* b = nullptr) {
        g->addWidget(new QLabel(rotulo, this), linha, 0);
        g->addWidget(a, linha, 1);
        if (b)
            g->addWidget(b, linha, 2);
        ++linha;
    };
    par(QStringLiteral("Subtotal:"), esubtotal);
    par(QStringLiteral("Desconto:"), edesconto_p, edesconto);
    par(QStringLiteral("Acréscimo:"), eacrescimo_p, eacrescimo);
    par(QStringLiteral("Total:"), etotal);
    par(QStringLiteral("Dinheiro/Outros:"), edinheiro);
    par(QStringLiteral("Cheque à Vista:"), echequeav);
    par(QStringLiteral("Cheque à Prazo:"), echequeap);
    par(QStringLiteral("Cartão de Crédito:"), ecartaocred);
    par(QStringLiteral("Cartão de Débito:"), ecartaodeb);
    auto* limite = new QVBoxLayout;
    limite->addWidget(new QLabel(QStringLiteral("LIMITE DISPONÍVEL"), this));
    limite->addWidget(llimite);
    g->addWidget(new QLabel(QStringLiteral("Crediário:"), this), linha, 0);
    g->addWidget(ecrediario, linha, 1);
    g->addLayout(limite, linha, 2);
    ++linha;
    par(QStringLiteral("SOMATÓRIO:"), esoma);
    par(QStringLiteral("DIFERENÇA:"), ediferenca);
    g->setColumnStretch(3, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(clancar);
    botoes->addStretch();
    botoes->addWidget(bconfirmar);
    botoes->addWidget(bcancelar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(g);
    l->addLayout(botoes);
}

// Redraws every amount from the members, so a rejected text disappears and a derived value appears
// beside the one typed.
void Tfrmos_fechamento::mostrarValores() {
    const struct {
        QLineEdit* campo;
        Moeda valor;
        bool percentual;
    } campos[] = {{esubtotal, subtotal_, false},   {edesconto_p, desconto_p_, true}, {edesconto, desconto_, false},
                  {eacrescimo_p, acrescimo_p_, true}, {eacrescimo, acrescimo_, false},  {etotal, total_, false},
                  {edinheiro, dinheiro_, false},    {echequeav, chequeav_, false},     {echequeap, chequeap_, false},
                  {ecartaocred, cartaocred_, false}, {ecartaodeb, cartaodeb_, false},  {ecrediario, crediario_, false},
                  {esoma, soma_, false},            {ediferenca, diferenca_, false}};
    for (const auto& c : campos) {
        c.campo->setText(textoValor(c.valor) + (c.percentual ? QStringLiteral("%") : QString()));
        // Marks the text as the program's own, so campoSaiu ignores the field until the user edits
        // it again.
        c.campo->setModified(false);
    }
}

void Tfrmos_fechamento::campoSaiu(QLineEdit* campo) {
    // Only edited text is read, because the display is coarser than the stored percentage. With a
    // subtotal of 3.000,00 and a discount of 1.000,00 the percentage is kept as 33,333 but shown
    // as 33,33%; reading that back would turn the discount into 999,90. It also makes a second
    // call for the same edit harmless, as when Enter is followed by editingFinished.
    if (!campo->isModified())
        return;
    const auto v = lerDigitado(campo->text());
    if (!v || *v < Moeda()) {
        core::dialogos().aviso(kAtencao, QStringLiteral("Valor inválido!"));
        mostrarValores();
        campo->setFocus();
        return;
    }
    if (campo == edesconto_p || campo == eacrescimo_p) {
        Moeda& p = campo == edesconto_p ? desconto_p_ : acrescimo_p_;
        Moeda& valor = campo == edesconto_p ? desconto_ : acrescimo_;
        p = v->arredondar(3);
        // The percentage gives the amount: 10% of a subtotal of 200,00 is 20,00. Discount and
        // surcharge are both taken on the subtotal, not one on top of the other.
        valor = p.ehZero() ? Moeda() : (subtotal_ * p.toDouble() / 100).arredondar(2);
    } else if (campo == edesconto || campo == eacrescimo) {
        Moeda& p = campo == edesconto ? desconto_p_ : acrescimo_p_;
        Moeda& valor = campo == edesconto ? desconto_ : acrescimo_;
        valor = v->arredondar(2);
        // The reverse way: 20,00 on a subtotal of 200,00 gives 10%. A zero subtotal has no
        // percentage, and the test avoids dividing by zero.
        p = subtotal_.ehZero() ? Moeda() : (valor * 100 / subtotal_.toDouble()).arredondar(3);
    } else {
        // The two arrays are parallel: a field and its member must stand at the same position in
        // both.
        Moeda* alvos[] = {&dinheiro_, &chequeav_, &chequeap_, &cartaocred_, &cartaodeb_, &crediario_};
        QLineEdit* campos[] = {edinheiro, echequeav, echequeap, ecartaocred, ecartaodeb, ecrediario};
        for (int i = 0; i < 6; ++i)
            if (campos[i] == campo)
                *alvos[i] = v->arredondar(2);
    }
    // Recomputed after each accepted edit. Subtotal 200,00, discount 20,00 and surcharge 5,00 give
    // a total of 185,00; with 150,00 in means the difference is 35,00.
    total_ = subtotal_ - desconto_ + acrescimo_;
    soma_ = meios().soma();
    diferenca_ = total_ - soma_;
    mostrarValores();
}

MeiosOS Tfrmos_fechamento::meios() const {
    MeiosOS m;
    m.dinheiro = dinheiro_;
    m.chequeav = chequeav_;
    m.chequeap = chequeap_;
    m.cartaocred = cartaocred_;
    m.cartaodeb = cartaodeb_;
    m.crediario = crediario_;
    return m;
}

// Clearing the box needs a supervisor release, ticking it does not. Without a release function, or
// when it refuses, the box is ticked again.
void Tfrmos_fechamento::lancarMudou(bool marcado) {
    if (marcado || mostrando_)
        return;
    if (!c_.autentica || !c_.autentica(QStringLiteral("Caixa"), 4)) {
        // The flag marks the change as the program's own, so restoring the tick does not ask for a
        // release.
        mostrando_ = true;
        clancar->setChecked(true);
        mostrando_ = false;
    }
}

void Tfrmos_fechamento::confirmar() {
    // a field being left by this click has its value taken first
    if (auto* atual = qobject_cast<QLineEdit*>(focusWidget()))
        campoSaiu(atual);
    MeiosOS m = meios();
    // With no means given the general screen simply stays open; the vehicle screen goes on to the
    // later checks.
    if (!veiculo_ && m.zerados())
        return;
    // Going past the limit takes two consents: the operator's answer and then a supervisor
    // release. Refusing either returns to the crediário field with nothing posted.
    if (precisaLiberarCredito(verificaLimite(c_.conexao), m.crediario, disponivel_)) {
        if (!core::dialogos().pergunta(kAtencao, perguntaLimite(disponivel_), true, core::IconePergunta::Aviso)) {
            ecrediario->setFocus();
            return;
        }
        if (!c_.autentica || !c_.autentica(QStringLiteral("Liberar O.S."), 4)) {
            core::dialogos().erro(QStringLiteral("Aviso"), QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
            ecrediario->setFocus();
            return;
        }
    }
    // the difference is worked out again here: a total changed after the last
    // means was left would otherwise be compared with a stale one
    try {
        const ResultadoTroco r = aplicarTroco(m, total_);
        // The change is shown before the posting, so the operator sees it even if a later step is
        // cancelled.
        if (!r.troco.ehZero()) {
            financeiro::Tfrmvenda_troco troco(this);
            troco.ltroco->setText(textoValor(r.troco));
            mostrarTroco(troco);
        }
        m = r.meios;
    } catch (const Recusa& r) {
        core::dialogos().aviso(r.titulo(), r.texto());
        edinheiro->setFocus();
        return;
    }
    // Stored before the plan opens: if the plan is cancelled, this dialog stays open with the
    // adjusted cash, and the next confirmation starts from it.
    dinheiro_ = m.dinheiro;
    soma_ = m.soma();
    diferenca_ = total_ - soma_;
    mostrarValores();

    FechamentoOS f;
    if (!m.crediario.ehZero()) {
        // The dialog has a parent as well as this owner. Destroying it first removes it from the
        // parent's children, so it is deleted once, at the end of the block.
        std::unique_ptr<Tfrmos_contasreceber> plano;
        const QString& codigo = ordem_.ordem.CODIGO;
        const QDate data = ordem_.ordem.DATA.date();
        if (veiculo_)
            plano = std::make_unique<Tfrmos_contasreceber_auto>(c_.econexao2, c_.terminal, codigo, data, m.crediario, this);
        else
            plano = std::make_unique<Tfrmos_contasreceber>(c_.econexao2, c_.terminal, codigo, data, m.crediario, this);
        if (!mostrarPlano(*plano))
            return;
        // The rows are read with the connection and terminal the plan dialog wrote them with, so
        // the posting uses what was saved.
        f.plano = financeiro::lerPlano(c_.econexao2, c_.terminal);
    }
    // The posting gets a copy, so a failure leaves the caller's order as it was.
    f.ordem = ordem_;
    f.codcaixa = c_.codcaixa;
    f.hora = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    f.subtotal = subtotal_;
    f.desconto = desconto_;
    f.acrescimo = acrescimo_;
    f.total = total_;
    f.meios = m;
    // The vehicle screen always launches in the cash desk; the general one follows the box, which
    // can only stay cleared after a release.
    f.lancarNoCaixa = veiculo_ || clancar->isChecked();
    f.periodico = c_.periodico;
    f.diasPeriodico = c_.diasPeriodico;
    f.codagenda = c_.codagenda;
    f.agora = QDateTime::currentDateTime();
    try {
        postarFechamento(c_.conexao, c_.econexao2, f);
    } catch (const Recusa& r) {
        // A refusal brings its own title and text and says whether it counts as an error or a
        // warning.
        if (r.erro())
            core::dialogos().erro(r.titulo(), r.texto());
        else
            core::dialogos().aviso(r.titulo(), r.texto());
        // Set before reject so the opener can tell a failed posting from a plain cancel, which
        // closes the dialog with the same result.
        falhou = true;
        reject();
        return;
    } catch (const std::exception& e) {
        // The general screen adds the exception's text to the standard message; the vehicle screen
        // shows the standard message alone.
        const QString texto = veiculo_ ? kMsgErroFechamento
                                       : kMsgErroFechamento + QStringLiteral(" Erro: ") + QString::fromUtf8(e.what());
        core::dialogos().erro(QStringLiteral("Erro"), texto);
        falhou = true;
        reject();
        return;
    }
    // From here on the caller's order is the one that came back from the posting.
    ordem_ = f.ordem;
    fechado = true;
    accept();
}

bool Tfrmos_fechamento::eventFilter(QObject* alvo, QEvent* e) {
    auto* campo = qobject_cast<QLineEdit*>(alvo);
    if (campo && e->type() == QEvent::KeyPress && ehEnter(static_cast<QKeyEvent*>(e))) {
        // The value is taken before the focus moves, so the totals are current when the next field
        // is entered.
        campoSaiu(campo);
        if (campo == eacrescimo)
            edinheiro->setFocus();
        else if (campo == ecrediario)
            bconfirmar->setFocus();
        else
            focusNextChild();
        return true;
    }
    return QDialog::eventFilter(alvo, e);
}

void Tfrmos_fechamento::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Done on showing, after the base class, so that typing starts at the discount percentage.
    edesconto_p->setFocus();
}

// Passing true is the whole difference: it selects the vehicle titles and plan dialog, hides the
// cash desk box and lets confirmation go on with no means given.
Tfrmos_fechamento_auto::Tfrmos_fechamento_auto(ContextoFechamento contexto, Ordem& ordem, QWidget* pai)
    : Tfrmos_fechamento(std::move(contexto), ordem, pai, true) {}

}  // namespace os
