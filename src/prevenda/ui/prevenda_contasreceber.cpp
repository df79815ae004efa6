/*
 * Builds the instalment plan of a pre-sale, lets the user edit it and stores it under the
 * terminal. A plan comes from a payment condition or from a number of instalments, and both routes
 * end in aplicar, which writes the rows through econexao2_ before it replaces plano_ and the grid.
 * Edited types reach plano_ at once through celulaMudou; dates and values stay in the grid until
 * BGRAVARClick has lerLinhas read them. Confirming needs rows that add up to the amount, and
 * writes the plan once more with the edits.
 */
#include "prevenda/ui/prevenda_contasreceber.h"

#include "core/dialogos.h"
#include "core/numeros.h"
#include "core/ui/campos.h"
#include "financeiro/ui/delegado_forma.h"
#include "vendas/ui/apoio_telas_venda.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace prevenda {

using core::Moeda;
using vendas::apoio::mostrarErro;
using vendas::apoio::textoValor;

namespace {

// The order must match the header labels and the five columns set in the constructor, since cells
// are written and read by these numbers.
enum Coluna { cNumero, cVencimento, cTipo, cDocumento, cValor };

}  // namespace

Tfrmprevenda_contasreceber::Tfrmprevenda_contasreceber(db::Conexao& conexao, db::Conexao& econexao2,
                                                       const PedidoPlano& pedido, QWidget* pai)
    : QDialog(pai), conexao_(conexao), econexao2_(econexao2), pedido_(pedido) {
    setObjectName(QStringLiteral("frmprevenda_contasreceber"));
    setWindowTitle(QStringLiteral("PRÉ-VENDA - Lançamento de Contas a Receber"));
    setStyleSheet(QStringLiteral("QLineEdit:focus, QComboBox:focus, QSpinBox:focus { background: rgb(255, 255, 168); }"));

    combocondpgto = new QComboBox(this);
    // Must come before lineEdit() is used below: a combo box that is not editable has none.
    combocondpgto->setEditable(true);
    combocondpgto->setInsertPolicy(QComboBox::NoInsert);
    combocondpgto->setMinimumWidth(260);
    rqtde = new QSpinBox(this);
    rqtde->setRange(0, 100);
    grade = new QTableWidget(0, 5, this);
    grade->setHorizontalHeaderLabels({QStringLiteral("Nº"), QStringLiteral("Vencimento"), QStringLiteral("Tipo"),
                                      QStringLiteral("Documento"), QStringLiteral("Valor-R$")});
    grade->horizontalHeader()->setSectionResizeMode(cDocumento, QHeaderView::Stretch);
    grade->verticalHeader()->hide();
    grade->setItemDelegateForColumn(cTipo, new financeiro::DelegadoForma(formas_, grade));
    rsoma = vendas::apoio::numero(true);
    rdiferenca = vendas::apoio::numero(true);
    bgravar = new QPushButton(QStringLiteral("Confirmar"), this);
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    // Without this Enter could click a button of the dialog; eventFilter uses that key to move
    // from field to field.
    for (QPushButton* b : {bgravar, bcancelar})
        b->setAutoDefault(false);

    auto* topo = new QGridLayout;
    topo->addWidget(new QLabel(QStringLiteral("Condição de Pgto:"), this), 0, 0);
    topo->addWidget(combocondpgto, 0, 1);
    topo->addWidget(new QLabel(QStringLiteral("Qtde. Parcelas:"), this), 0, 2);
    topo->addWidget(rqtde, 0, 3);
    topo->setColumnStretch(4, 1);
    auto* totais = new QHBoxLayout;
    totais->addWidget(new QLabel(QStringLiteral("SOMATÓRIO:"), this));
    totais->addWidget(rsoma);
    totais->addSpacing(20);
    totais->addWidget(new QLabel(QStringLiteral("DIFERENÇA:"), this));
    totais->addWidget(rdiferenca);
    totais->addStretch();
    totais->addWidget(bgravar);
    totais->addWidget(bcancelar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(topo);
    l->addWidget(grade);
    l->addLayout(totais);

    connect(bgravar, &QPushButton::clicked, this, &Tfrmprevenda_contasreceber::BGRAVARClick);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(combocondpgto->lineEdit(), &QLineEdit::editingFinished, this,
            &Tfrmprevenda_contasreceber::combocondpgtoExit);
    connect(rqtde, &QSpinBox::editingFinished, this, &Tfrmprevenda_contasreceber::rqtdeExit);
    connect(grade, &QTableWidget::cellChanged, this, &Tfrmprevenda_contasreceber::celulaMudou);
    for (QWidget* w : std::initializer_list<QWidget*>{combocondpgto, rqtde, grade})
        w->installEventFilter(this);

    try {
        combocondpgto->addItems(financeiro::nomesCondicoes(conexao_));
        formas_ = financeiro::formasPagamento(conexao_);
        conexao_.confirmar();
    } catch (const std::exception& e) {
        mostrarErro(e);
    }
    // Adding items to an empty combo box selects the first one. Undone here, so that no condition
    // counts as chosen until the user picks one.
    combocondpgto->setCurrentIndex(-1);
    combocondpgto->clearEditText();
    // nothing planned yet: the amount is there, no row is
    plano_ = planoEmParcelas(0, pedido_.codvenda, pedido_.dataCaixa, pedido_.crediario, pedido_.convenio,
                             pedido_.pdvLoj);
    // Starts with the number of instalments asked for, held to the spin box's limit: 120 becomes
    // 100. rqtdeExit then builds and writes that plan as if the number had been typed.
    if (pedido_.parcelas > 0) {
        rqtde->setValue(std::min(pedido_.parcelas, 100));
        rqtdeExit();
    }
    mostrarLinhas();
    combocondpgto->setFocus();
    resize(640, 420);
}

// Makes Enter walk from the condition to the quantity, the grid and the confirm button. A quantity
// of 0 becomes 1 on entering the field, so leaving it untouched plans a single instalment.
// Returning true keeps Enter from being handled a second time by the widget.
bool Tfrmprevenda_contasreceber::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::FocusIn && alvo == rqtde && rqtde->value() == 0)
        rqtde->setValue(1);
    if (e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (alvo == combocondpgto) {
                combocondpgtoExit();
                // Only an empty condition leads on to the quantity. With a name, the focus stays
                // where combocondpgtoExit has put it.
                if (combocondpgto->currentText().trimmed().isEmpty())
                    rqtde->setFocus();
                return true;
            }
            if (alvo == rqtde) {
                rqtdeExit();
                grade->setFocus();
                return true;
            }
            // an open editor takes its own keys: Enter on the grid itself goes on
            if (alvo == grade) {
                bgravar->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(alvo, e);
}

void Tfrmprevenda_contasreceber::combocondpgtoExit() {
    const QString nome = combocondpgto->currentText().trimmed();
    // Enter and the focus leaving afterwards build the plan once
    if (nome == tratadoCondicao_)
        return;
    // Noted before the work starts, so a second call with the same name returns at once. The
    // failure paths clear it again so that the same name can be retried, and an emptied field is
    // noted too, which lets a retyped name build its plan again.
    tratadoCondicao_ = nome;
    if (nome.isEmpty())
        return;
    try {
        const PlanoPrevenda p = planoPorCondicao(conexao_, nome, pedido_.codvenda, pedido_.dataCaixa,
                                                 pedido_.crediario, pedido_.convenio, pedido_.pdvLoj);
        conexao_.confirmar();
        aplicar(p);
    } catch (const vendas::RecusaVenda& r) {
        conexao_.desfazer();
        tratadoCondicao_.clear();
        if (r.titulo() == QLatin1String("Aviso"))
            core::dialogos().erro(r.titulo(), r.texto());
        else
            core::dialogos().aviso(r.titulo(), r.texto());
        combocondpgto->setFocus();
    } catch (const std::exception& e) {
        conexao_.desfazer();
        tratadoCondicao_.clear();
        mostrarErro(e);
    }
}

// Enter and the loss of focus both end up here. With 3 typed, the first call builds three
// instalments and the second finds tratadaQtde_ already at 3 and returns, so edits made in the
// grid are not overwritten. Zero builds nothing.
void Tfrmprevenda_contasreceber::rqtdeExit() {
    const int n = rqtde->value();
    if (n <= 0 || n == tratadaQtde_)
        return;
    tratadaQtde_ = n;
    aplicar(planoEmParcelas(n, pedido_.codvenda, pedido_.dataCaixa, pedido_.crediario, pedido_.convenio,
                            pedido_.pdvLoj));
}

// Each plan replaces this terminal's rows whole.
void Tfrmprevenda_contasreceber::aplicar(const PlanoPrevenda& p) {
    // The write comes first: if it fails, plano_ and the grid still hold the previous plan.
    try {
        financeiro::gravarPlano(econexao2_, pedido_.terminal, p.linhas);
    } catch (const std::exception& e) {
        mostrarErro(e);
        return;
    }
    plano_ = p;
    mostrarLinhas();
    grade->setFocus();
}

void Tfrmprevenda_contasreceber::mostrarLinhas() {
    // Each setItem would otherwise emit cellChanged and send the screen's own filling through
    // celulaMudou as if the user had typed it.
    const QSignalBlocker calado(grade);
    grade->setRowCount(int(plano_.linhas.size()));
    for (int r = 0; r < int(plano_.linhas.size()); ++r) {
        const financeiro::LinhaPlano& l = plano_.linhas[std::size_t(r)];
        auto celula = [&](int c, const QString& t, bool editavel) {
            auto* it = new QTableWidgetItem(t);
            if (!editavel)
                it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            if (c == cValor || c == cNumero)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grade->setItem(r, c, it);
        };
        celula(cNumero, QString::number(l.PRESTACAO), false);
        celula(cVencimento, l.VENCIMENTO.date().toString(QStringLiteral("dd/MM/yyyy")), true);
        celula(cTipo, l.TIPO, true);
        celula(cDocumento, l.DOCUMENTO, false);
        celula(cValor, textoValor(l.VALOR), true);
    }
    grade->resizeColumnsToContents();
    // room for the longest form's name with the list's arrow
    int tipo = grade->columnWidth(cTipo);
    for (const QString& f : formas_)
        tipo = std::max(tipo, grade->fontMetrics().horizontalAdvance(f) + 40);
    grade->setColumnWidth(cTipo, tipo);
    // Added up from the rows, so it follows edited values once lerLinhas has stored them in
    // plano_.
    Moeda linhas;
    for (const financeiro::LinhaPlano& l : plano_.linhas)
        linhas += l.VALOR;
    rsoma->setText(textoValor(linhas));
    rdiferenca->setText(textoValor(diferencaDoPlano(plano_)));
}

// A row's type is the payment form the posting writes for its instalment: a
// name that is no form is refused and the cell shows the type it had.
void Tfrmprevenda_contasreceber::celulaMudou(int linha, int coluna) {
    // Only the type is checked while editing. Dates and values wait for lerLinhas, so they may be
    // unreadable for a while.
    if (coluna != cTipo || linha < 0 || linha >= int(plano_.linhas.size()))
        return;
    QTableWidgetItem* it = grade->item(linha, coluna);
    financeiro::LinhaPlano& l = plano_.linhas[std::size_t(linha)];
    const QString tipo = it->text().trimmed();
    if (financeiro::formaValida(formas_, tipo)) {
        l.TIPO = tipo;
        return;
    }
    {
        // Putting the old type back also changes the cell; unblocked, it would call this method
        // again from within itself.
        const QSignalBlocker calado(grade);
        it->setText(l.TIPO);
    }
    // refused once the grid's commit of the editor has returned: a message
    // opened inside it lets the editor be freed under the commit
    core::depoisDaEdicao(this, [this, linha] {
        core::dialogos().aviso(QStringLiteral("Atenção!"), QStringLiteral("Forma de Pagamento Inválida!"));
        // The message runs later, and the grid may have been rebuilt with fewer rows by then.
        if (linha < grade->rowCount())
            grade->setCurrentCell(linha, cTipo);
        grade->setFocus();
    });
}

// The rows as the grid holds them now; a value or date that does not read is
// refused with its row, nothing changed.
bool Tfrmprevenda_contasreceber::lerLinhas() {
    // Works on a copy, so a bad third row does not leave the first two already changed in plano_.
    // Types need no reading here, as celulaMudou has stored them.
    std::vector<financeiro::LinhaPlano> linhas = plano_.linhas;
    for (int r = 0; r < grade->rowCount() && r < int(linhas.size()); ++r) {
        const QString data = grade->item(r, cVencimento)->text().trimmed();
        // Gives an invalid date for text off the mask and for days that do not exist, such as
        // 31/02/2024. Below, a value of zero passes and a negative one is refused.
        const QDate d = QDate::fromString(data, QStringLiteral("dd/MM/yyyy"));
        const std::optional<Moeda> v = Moeda::deDigitado(grade->item(r, cValor)->text().trimmed());
        if (!d.isValid() || !v || *v < Moeda()) {
            core::dialogos().erro(QStringLiteral("Erro"),
                                  QStringLiteral("A parcela %1 tem vencimento ou valor inválido!").arg(r + 1));
            // When both cells are wrong the date is shown first; the value gets its turn at the
            // next attempt.
            grade->setCurrentCell(r, d.isValid() ? cValor : cVencimento);
            grade->setFocus();
            return false;
        }
        linhas[std::size_t(r)].VENCIMENTO = QDateTime(d, QTime(0, 0));
        linhas[std::size_t(r)].VALOR = *v;
    }
    plano_.linhas = std::move(linhas);
    return true;
}

// Reads the grid, checks the sum, writes and closes, in that order; a failure at one step leaves
// the dialog open. For an amount of 100.00, three rows of 33.33 come to 99.99 and are refused
// until one of them takes the missing cent.
void Tfrmprevenda_contasreceber::BGRAVARClick() {
    bgravar->setFocus();  // the cell being edited is posted as its editor loses the focus
    if (!lerLinhas())
        return;
    // Redraws before the check, so the sum and difference on screen already match the edited rows
    // when the message appears.
    mostrarLinhas();
    // the rows as edited, not the figure the builder left, must add up to the amount
    if (!diferencaDoPlano(plano_).ehZero()) {
        core::dialogos().aviso(QStringLiteral("Atenção"),
                               QStringLiteral("Os valores informados nas parcelas não confere com o valor total "
                                              "desta venda! Favor verificar!"));
        grade->setFocus();
        return;
    }
    try {
        // The rows written by aplicar lack the edits made since, so the whole plan is written
        // again.
        financeiro::gravarPlano(econexao2_, pedido_.terminal, plano_.linhas);
    } catch (const std::exception& e) {
        mostrarErro(e);
        return;
    }
    // Set only after the write has succeeded; cancelling or a failed write does not reach this
    // line.
    confirmado = true;
    accept();
}

}  // namespace prevenda
