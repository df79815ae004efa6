/*
 * Builds a sale's instalment plan from a payment condition or as equal parts, and keeps the
 * terminal's stored rows, linhas_ and the grid in step. Leaving one of the two boxes at the top,
 * seen in the event filter, makes a plan that is stored, read back into linhas_ and drawn. Cell
 * edits and redistribution change linhas_, store it whole and draw it again. soma_ is the amount
 * the rows must add up to, and mantidos_ holds closing amounts kept beside the plan. Confirming
 * writes the totals into the caller's PlanoVenda once the difference is zero.
 */
#include "financeiro/ui/venda_contasreceber.h"

#include "core/datas.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/ui/teclado.h"
#include "financeiro/ui/delegado_forma.h"
#include "financeiro/ui/formas.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace financeiro {

namespace {

// mostrarLinhas fills its texts in this same order and loops over five columns, so a new column
// also needs a text there, a header label and a higher column count in the constructor.
enum Coluna { ColPrestacao, ColVencimento, ColValor, ColDocumento, ColTipo };

// The grid, with whether a cell is being edited in sight.
class GradePlano : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    // state() is protected in Qt's item views, hence the subclass. grade is created as a
    // GradePlano, which is what makes the static_cast in eventFilter valid.
    bool editando() const { return state() == QAbstractItemView::EditingState; }
};

// The main key arrives as Key_Return and the keypad's as Key_Enter; both must count.
bool ehEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

}  // namespace

// The connection and the plan are held by reference, so both must outlive the dialog. No query
// runs here: the database is first read in showEvent.
Tfrmvenda_contasreceber::Tfrmvenda_contasreceber(db::Conexao& econexao2, PlanoVenda& plano, QWidget* pai)
    : QDialog(pai), conexao_(econexao2), plano_(plano) {
    setObjectName(QStringLiteral("frmvenda_contasreceber"));
    setWindowTitle(QStringLiteral("PEDIDO DE VENDA | Gerar Contas a Receber"));
    if (core::temModulo()) {
        casas_ = core::frmmodulo().vcasas_valor;
        mascara_ = core::frmmodulo().vmascara_valor;
    }
    // Decimals and mask fall back together, so the redistribution rounds to the same two places
    // the grid shows.
    if (mascara_.isEmpty()) {
        casas_ = 2;
        mascara_ = QStringLiteral("###,###,##0.00");
    }
    // A public std::function, so it can be replaced after construction; planoDaCondicao receives
    // it as the way to ask for the type.
    tipoEntrada = [this] { return escolherTipoEntrada(this); };

    combocondpgto = new QComboBox(this);
    combocondpgto->setEditable(true);
    // Without NoInsert, pressing Enter on a typed name would add that text to the list of
    // conditions.
    combocondpgto->setInsertPolicy(QComboBox::NoInsert);
    combocondpgto->setMinimumWidth(260);
    rqtde = new QSpinBox(this);
    // Zero stands for no quantity chosen: planoDeParcelasIguais returns on it, and entering the
    // box turns it into 1.
    rqtde->setRange(0, 100);
    rqtde->setEnabled(plano_.qtdeHabilitada);

    grade = new GradePlano(0, 5, this);
    grade->setHorizontalHeaderLabels({QStringLiteral("."), QStringLiteral("Vencimento"), QStringLiteral("Valor"),
                                      QStringLiteral("Documento"), QStringLiteral("Tipo")});
    grade->verticalHeader()->hide();
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    grade->setItemDelegateForColumn(ColTipo, new DelegadoForma(formas_, grade));
    grade->setColumnWidth(ColPrestacao, 40);
    grade->setColumnWidth(ColVencimento, 100);
    grade->setColumnWidth(ColValor, 110);
    grade->setColumnWidth(ColDocumento, 150);
    grade->horizontalHeader()->setStretchLastSection(true);
    grade->setMinimumSize(560, 260);

    rsoma = new QLineEdit(this);
    rdiferenca = new QLineEdit(this);
    for (QLineEdit* e : {rsoma, rdiferenca}) {
        e->setReadOnly(true);
        core::campoNumerico(e);
        // With no focus policy the two sums are skipped when Enter or Tab moves through the
        // dialog.
        e->setFocusPolicy(Qt::NoFocus);
        e->setMaximumWidth(140);
    }
    bgravar = new QPushButton(QStringLiteral("Confirmar"), this);
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    for (QPushButton* b : {bgravar, bcancelar}) {
        // A QDialog presses an auto-default button on Enter; with that on, Enter in a field could
        // confirm the plan.
        b->setAutoDefault(false);
        b->setMinimumHeight(32);
    }
    auto* cancelar = new QAction(QStringLiteral("Cancelar"), this);
    cancelar->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(cancelar);
    connect(cancelar, &QAction::triggered, this, &QDialog::reject);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmvenda_contasreceber::confirmar);
    // itemChanged also fires when the program fills a cell; preenchendo_ is what lets celulaMudou
    // tell that from typing.
    connect(grade, &QTableWidget::itemChanged, this, &Tfrmvenda_contasreceber::celulaMudou);
    // closeEditor is emitted by the delegate that made the editor. The type column has its own, so
    // the grid's general delegate needs a second connection below.
    connect(grade->itemDelegateForColumn(ColTipo), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget* e, QAbstractItemDelegate::EndEditHint h) { aoFecharEditor(e, h); });
    connect(grade->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget* e, QAbstractItemDelegate::EndEditHint h) { aoFecharEditor(e, h); });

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
    rodape->addWidget(bgravar);
    rodape->addWidget(bcancelar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(topo);
    l->addWidget(grade, 1);
    l->addLayout(rodape);

    // Keys and focus may go to the line edit inside the box rather than to the box, so the filter
    // sits on both; the same holds for the spin box.
    combocondpgto->installEventFilter(this);
    if (combocondpgto->lineEdit())
        combocondpgto->lineEdit()->installEventFilter(this);
    rqtde->installEventFilter(this);
    for (QLineEdit* e : rqtde->findChildren<QLineEdit*>())
        e->installEventFilter(this);
    grade->installEventFilter(this);
    resize(700, 440);
}

// Qt may send a show event more than once, for instance after the dialog is hidden and shown.
// mostrado_ limits the loading to the first, so a plan in progress is not read over.
void Tfrmvenda_contasreceber::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (mostrado_)
        return;
    mostrado_ = true;
    // Cleared at the start, so a cancelled dialog leaves it false; confirmar alone sets it to
    // true.
    plano_.confirmado = false;
    if (plano_.terminal.trimmed().isEmpty()) {
        core::dialogos().erro(QStringLiteral("Erro"),
                              QStringLiteral("Não foi configurado o número do terminal! Esta venda será finalizada!"));
        // The rejection waits for the event loop, because closing here would happen while the
        // dialog is still being shown.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    try {
        formas_ = formasPagamento(conexao_);
        preenchendo_ = true;
        combocondpgto->addItems(nomesCondicoes(conexao_));
        // addItems on an empty combo selects the first name. Clearing index and text keeps a mere
        // pass through the box from making a plan, since an empty name is ignored.
        combocondpgto->setCurrentIndex(-1);
        combocondpgto->setEditText(QString());
        preenchendo_ = false;
        // A plan already stored for this terminal comes back here. If one of the reads fails,
        // linhas_ stays empty and the dialog still opens.
        linhas_ = lerPlano(conexao_, plano_.terminal);
    } catch (const db::Erro& erro) {
        preenchendo_ = false;
        core::dialogos().erro(QStringLiteral("Erro"), erro.texto());
    }
    // Rows read back are measured against the whole total until a plan made in this dialog sets
    // another sum.
    soma_ = plano_.valores.rtotal;
    mostrarLinhas();
    combocondpgto->setFocus();
    // with nothing to choose from no plan can be made here: said now, not at a silent "Confirmar"
    if (combocondpgto->count() == 0 && linhas_.empty() && !plano_.qtdeHabilitada)
        core::dialogos().aviso(QStringLiteral("Atenção"),
                               QStringLiteral("Nenhuma condição de pagamento cadastrada! Cadastre uma em Condições de "
                                              "Pagamento para vender a prazo."));
}

// A condition divides the closing's total and empties its means; amounts the
// cashier typed there are never dropped unasked: the plan may take only
// the rest, or the whole total in their place.
Tfrmvenda_contasreceber::Divisao Tfrmvenda_contasreceber::perguntarDivisao() {
    // With a total of 100.00 and 30.00 typed, yes divides 70.00 and no divides the full 100.00.
    // With 100.00 or more typed there is no rest, so the choice is between replacing the amounts
    // and Nenhuma, which makes no plan. With nothing typed no question is asked.
    const ValoresFechamento informados = meiosInformados(plano_.valores);
    const core::Moeda digitado = somaMeios(informados);
    const core::Moeda total = plano_.valores.rtotal;
    if (digitado <= core::Moeda())
        return Divisao::Total;
    const auto r = [this](core::Moeda v) { return QStringLiteral("R$ ") + core::textoMascara(v, mascara_); };
    if (digitado < total) {
        const bool restante = core::dialogos().pergunta(
            QStringLiteral("Atenção"),
            QStringLiteral("Já foram informados %1 em outras formas de pagamento.\rDividir pela condição somente o "
                           "restante de %2?\r\rNão: a condição divide o total de %3 e substitui os valores "
                           "informados.")
                .arg(r(digitado), r(total - digitado), r(total)),
            true, core::IconePergunta::Interrogacao);
        return restante ? Divisao::Restante : Divisao::Total;
    }
    const bool substituir = core::dialogos().pergunta(
        QStringLiteral("Atenção"),
        QStringLiteral("Os valores informados (%1) já cobrem o total da venda.\rSubstituí-los pela condição, que "
                       "divide o total de %2?")
            .arg(r(digitado), r(total)),
        false, core::IconePergunta::Aviso);
    return substituir ? Divisao::Total : Divisao::Nenhuma;
}

// Every cell is made anew from linhas_, so text that was refused or not stored gives way to the
// stored value. preenchendo_ goes up before setRowCount and setItem, as setItem raises itemChanged
// and celulaMudou would otherwise store the plan again for each cell filled.
void Tfrmvenda_contasreceber::mostrarLinhas() {
    preenchendo_ = true;
    grade->setRowCount(int(linhas_.size()));
    for (int i = 0; i < int(linhas_.size()); ++i) {
        const LinhaPlano& p = linhas_[std::size_t(i)];
        const QString textos[] = {QString::number(p.PRESTACAO), core::textoDataCampo(p.VENCIMENTO.date()),
                                  core::textoMascara(p.VALOR, mascara_), p.DOCUMENTO, p.TIPO};
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(textos[c]);
            if (c == ColValor)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The instalment number is the one cell closed to typing; celulaMudou has no case for
            // it.
            if (c == ColPrestacao)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            grade->setItem(i, c, item);
        }
    }
    preenchendo_ = false;
    mostrarTotais();
}

// Both figures come from soma_ and linhas_, not from cell texts, so the mask's rounding cannot
// enter the difference.
void Tfrmvenda_contasreceber::mostrarTotais() {
    rsoma->setText(core::textoMascara(soma_, mascara_));
    rdiferenca->setText(core::textoMascara(diferencaPlano(soma_, linhas_), mascara_));
}

// Stores the whole list under the terminal. On failure the message has already been shown, and the
// caller must put linhas_ back as it was, which both callers do.
bool Tfrmvenda_contasreceber::gravarLinhas() {
    try {
        gravarPlano(conexao_, plano_.terminal, linhas_);
        return true;
    } catch (const db::Erro& erro) {
        core::dialogos().erro(QStringLiteral("Erro"), erro.texto());
        return false;
    }
}

// The order matters: the condition is read and checked, the division asked, the rows stored and
// read back, and after that the closing and soma_ change. A database error or a refusal on the way
// leaves soma_, mantidos_ and the typed amounts as they were. An empty name keeps the present
// plan.
void Tfrmvenda_contasreceber::planoDaCondicaoEscolhida() {
    const QString nome = combocondpgto->currentText().trimmed();
    if (nome.isEmpty())
        return;
    try {
        const std::optional<CondicaoPagamento> condicao = lerCondicao(conexao_, nome);
        if (!condicao) {
            core::dialogos().erro(QStringLiteral("Aviso"), QStringLiteral("Condição de Pagamento não encontrada!"));
            // This runs while the focus is still moving to another widget, so setting it at once
            // could be undone by that move; the zero timer sets it afterwards. The combo is the
            // timer's context, so the call is dropped if the combo is destroyed first.
            QTimer::singleShot(0, combocondpgto, [this] { combocondpgto->setFocus(); });
            return;
        }
        if (condicao->linhas.empty()) {
            core::dialogos().aviso(QStringLiteral("Atenção"),
                                   QStringLiteral("Esta Condição de Pagamento não possue parcelas! Seu cadastro não "
                                                  "foi feito corretamente!"));
            QTimer::singleShot(0, combocondpgto, [this] { combocondpgto->setFocus(); });
            return;
        }
        const Divisao divisao = perguntarDivisao();
        if (divisao == Divisao::Nenhuma) {
            QTimer::singleShot(0, combocondpgto, [this] { combocondpgto->setFocus(); });
            return;
        }
        const ValoresFechamento mantidos =
            divisao == Divisao::Restante ? meiosInformados(plano_.valores) : ValoresFechamento{};
        // For a total of 100.00 with 30.00 kept, 70.00 is divided; when the condition takes the
        // total, mantidos is empty and dividir is 100.00.
        const core::Moeda dividir = plano_.valores.rtotal - somaMeios(mantidos);
        std::vector<LinhaPlano> novas =
            planoDaCondicao(*condicao, plano_.codvenda, plano_.dataVenda, dividir, tipoEntrada);
        gravarPlano(conexao_, plano_.terminal, novas);
        // Read back rather than copied from novas, so the grid and later edits start from what the
        // database holds.
        linhas_ = lerPlano(conexao_, plano_.terminal);
        plano_.condicao = condicao->CONDPGTO;
        soma_ = dividir;
        mantidos_ = mantidos;
        // Emptied last: mantidos already holds the kept amounts, and confirmar hands them to
        // aplicarTotais with the plan's totals.
        limparMeios(plano_.valores);
    } catch (const db::Erro& erro) {
        core::dialogos().erro(QStringLiteral("Erro"), erro.texto());
        return;
    }
    mostrarLinhas();
    grade->setFocus();
    if (!linhas_.empty())
        grade->setCurrentCell(0, ColVencimento);
}

// Makes n equal instalments from the amounts already typed in the closing, without asking how to
// divide. For n = 3 the condition's text becomes "3x".
void Tfrmvenda_contasreceber::planoDeParcelasIguais() {
    const int n = rqtde->value();
    if (n <= 0)
        return;
    plano_.condicao = QString::number(n) + QLatin1Char('x');
    const ValoresFechamento& v = plano_.valores;
    std::vector<LinhaPlano> novas = planoIgual(n, plano_.codvenda, plano_.dataVenda, v.rcrediario, v.rconvenio);
    try {
        gravarPlano(conexao_, plano_.terminal, novas);
        linhas_ = lerPlano(conexao_, plano_.terminal);
    } catch (const db::Erro& erro) {
        core::dialogos().erro(QStringLiteral("Erro"), erro.texto());
        return;
    }
    // An earlier choice to divide only the rest must not reach confirmar with this plan, so the
    // kept amounts are dropped.
    mantidos_ = {};
    // soma_ is taken from rconvenio when that is above zero, otherwise from rcrediario; with
    // neither above zero it keeps its earlier value.
    if (v.rcrediario > core::Moeda())
        soma_ = v.rcrediario;
    if (v.rconvenio > core::Moeda())
        soma_ = v.rconvenio;
    mostrarLinhas();
    grade->setFocus();
    if (!linhas_.empty())
        grade->setCurrentCell(0, ColVencimento);
}

// The edit is made on a copy of the row and reaches linhas_ only when the text is valid. A refused
// date or amount therefore changes nothing stored, and the redraw brings the old text back.
void Tfrmvenda_contasreceber::celulaMudou(QTableWidgetItem* item) {
    if (preenchendo_ || !item)
        return;
    const int r = item->row();
    if (r < 0 || r >= int(linhas_.size()))
        return;
    LinhaPlano l = linhas_[std::size_t(r)];
    const QString texto = item->text().trimmed();
    bool valido = true;
    QString recusa;
    switch (item->column()) {
    case ColVencimento: {
        const core::DataDigitada d = core::lerDataDigitada(texto);
        valido = d.estado == core::DataDigitada::Valida;
        // The field holds a date and time; a due date is kept at midnight.
        if (valido)
            l.VENCIMENTO = QDateTime(d.data, QTime(0, 0));
        else
            recusa = QStringLiteral("Data Inválida");
        break;
    }
    case ColValor: {
        const std::optional<core::Moeda> v = core::Moeda::deDigitado(texto);
        valido = v.has_value();
        if (valido)
            l.VALOR = *v;
        else
            recusa = QStringLiteral("Valor Inválido!");
        break;
    }
    case ColDocumento:
        l.DOCUMENTO = texto;
        break;
    case ColTipo:
        l.TIPO = texto;
        break;
    default:
        // The number column ends here, without storing or redrawing.
        return;
    }
    if (valido) {
        // the plan is stored whole, so rows are told apart by their place
        // even when two carry the same number
        const LinhaPlano anterior = linhas_[std::size_t(r)];
        // gravarLinhas stores linhas_ itself, so the new row has to be in place before the call
        // and the old one returns if it fails.
        linhas_[std::size_t(r)] = l;
        if (!gravarLinhas())
            linhas_[std::size_t(r)] = anterior;
    }
    // what is shown is what is stored; a refusal too waits until the grid's
    // commit of the editor has returned (a message inside it lets the editor
    // be freed under the commit)
    QTimer::singleShot(0, this, [this, r, recusa, refusada = item->column()] {
        if (!recusa.isEmpty())
            core::dialogos().aviso(QStringLiteral("Atenção!"), recusa);
        // After a refusal the cursor goes back to the refused cell; otherwise it keeps the column
        // the user has moved to. The row is the edited one in both cases.
        const int coluna = recusa.isEmpty() ? grade->currentColumn() : refusada;
        mostrarLinhas();
        // The row number was captured before the timer ran, and the plan may have become shorter
        // since.
        if (r < grade->rowCount())
            grade->setCurrentCell(r, coluna < 0 ? ColVencimento : coluna);
    });
}

// Qt's delegates close an editor with SubmitModelCache on Enter, while Tab and a loss of focus
// give other hints and so do not redistribute.
void Tfrmvenda_contasreceber::aoFecharEditor(QWidget*, int dica) {
    // Enter in an editor commits it; on any row but the last it redistributes
    if (dica != QAbstractItemDelegate::SubmitModelCache)
        return;
    // The row is taken now because the redraw queued by celulaMudou may move the current cell.
    // Enter commits before it closes, so a changed value is already in linhas_ when the timer
    // fires.
    const int linha = grade->currentRow();
    QTimer::singleShot(0, this, [this, linha] {
        if (linha >= 0 && linha < int(linhas_.size()) - 1)
            redistribuirDaLinha(linha);
    });
}

void Tfrmvenda_contasreceber::redistribuirDaLinha(int linha) {
    // A last row has no row after it to take the rest. The size is cast to int before subtracting:
    // with an empty list the limit is -1 and the call returns, where an unsigned size would wrap
    // round.
    if (linha < 0 || linha >= int(linhas_.size()) - 1)
        return;
    if (!formaValida(formas_, linhas_[std::size_t(linha)].TIPO)) {
        // with no payment form registered every type is refused: the message says what to register
        core::dialogos().aviso(QStringLiteral("Atenção!"),
                               formas_.isEmpty()
                                   ? QStringLiteral("Forma de Pagamento Inválida!\rNenhuma forma de pagamento "
                                                    "cadastrada: cadastre \"%1\" em Formas de Pagamento.")
                                         .arg(linhas_[std::size_t(linha)].TIPO)
                                   : QStringLiteral("Forma de Pagamento Inválida!"));
        grade->setFocus();
        grade->setCurrentCell(linha, ColTipo);
        return;
    }
    // redistribuir works on a copy, so its refusal leaves linhas_ untouched. With a sum of 100.00,
    // earlier rows of 80.00 and a current one of 30.00 make 110.00, the case its message
    // describes.
    std::vector<LinhaPlano> novas = linhas_;
    if (redistribuir(novas, linha, soma_, casas_) == Redistribuicao::SomaMaior) {
        core::dialogos().aviso(QStringLiteral("Atenção!"),
                               QStringLiteral("A soma das parcelas anteriores + a parcela atual\ré maior que o total "
                                              "da venda, verifique.!\rPois irá gerar parcela com valor 0.00"));
        return;
    }
    // After the swap novas holds the old plan, so a second swap restores it if storing fails.
    std::swap(linhas_, novas);
    if (!gravarLinhas()) {
        std::swap(linhas_, novas);
        return;
    }
    mostrarLinhas();
    grade->setFocus();
    // The cursor moves to the next amount, so the rows can be settled one after the other from the
    // top. The check at the start guarantees that row exists.
    grade->setCurrentCell(linha + 1, ColValor);
}

// All checks come before the first write to plano_, so a refusal leaves the closing unchanged and
// the dialog open.
void Tfrmvenda_contasreceber::confirmar() {
    // Either a name or existing rows will do, because a plan of equal instalments has no condition
    // chosen in the combo.
    if (combocondpgto->currentText().trimmed().isEmpty() && linhas_.empty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Escolha a condição de pagamento!"));
        combocondpgto->setFocus();
        return;
    }
    try {
        // Read once more, so the totals come from the rows stored at this moment.
        linhas_ = lerPlano(conexao_, plano_.terminal);
    } catch (const db::Erro& erro) {
        core::dialogos().erro(QStringLiteral("Erro"), erro.texto());
        return;
    }
    mostrarLinhas();
    // the difference is worked out from the rows themselves, in cents
    const core::Moeda diferenca = diferencaPlano(soma_, linhas_);
    // The match must be exact: three rows of 33.33 against 100.00 leave 0.01 and are refused. An
    // empty plan is refused even when the sum is zero.
    if (linhas_.empty() || !diferenca.ehZero()) {
        core::dialogos().aviso(QStringLiteral("Atenção"),
                               QStringLiteral("Os valores informados nas parcelas não confere com o valor total desta "
                                              "venda! Favor verificar!"));
        grade->setFocus();
        return;
    }
    TotaisPlano totais;
    try {
        totais = somarPorForma(linhas_);
    } catch (const core::Erro& erro) {
        core::dialogos().aviso(QStringLiteral("Atenção!"), erro.texto());
        grade->setFocus();
        return;
    }
    // The plan's totals by payment form go in together with the amounts kept when only the rest
    // was divided.
    aplicarTotais(plano_.valores, totais, mantidos_);
    plano_.valores.rdiferenca = core::Moeda();
    plano_.confirmado = true;
    accept();
}

// Turns Enter into a move to the next field and the leaving of a box into a new plan; grid keys
// are handled only while no cell is being edited, as the editor needs them otherwise.
bool Tfrmvenda_contasreceber::eventFilter(QObject* alvo, QEvent* e) {
    // a box's line edit may pass its focus to the box: each leaving is seen once
    const auto de = [alvo](QWidget* caixa) {
        auto* w = qobject_cast<QWidget*>(alvo);
        return alvo == caixa || (w && w->parentWidget() == caixa && w->focusProxy() != caixa);
    };
    const bool noCombo = de(combocondpgto);
    const bool naQtde = de(rqtde);
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((noCombo || naQtde) && ehEnter(k)) {
            // Moving the focus also raises the FocusOut handled below, so Enter in a box makes its
            // plan as Tab does.
            focusNextChild();
            return true;
        }
        if (alvo == grade && !static_cast<GradePlano*>(grade)->editando()) {
            const int ultima = grade->rowCount() - 1;
            // the last row takes no typing: it is what the others leave
            if (grade->currentRow() == ultima && ultima >= 0 && !k->text().isEmpty()) {
                // Arrow keys carry no text, so they still move through the last row; Enter does
                // carry text and goes to the confirm button from here. The cursor is left on the
                // first row for a return to the grid.
                grade->setCurrentCell(0, ColVencimento);
                bgravar->setFocus();
                return true;
            }
            if (ehEnter(k)) {
                redistribuirDaLinha(grade->currentRow());
                return true;
            }
        }
    } else if (e->type() == QEvent::FocusIn && naQtde) {
        // Entering the box is enough to propose one instalment; leaving it unchanged then makes a
        // "1x" plan.
        if (rqtde->value() == 0)
            rqtde->setValue(1);
    } else if (e->type() == QEvent::FocusOut && !ocupado_ && isVisible()) {
        const auto motivo = static_cast<QFocusEvent*>(e)->reason();
        // the combo's own list, a message box or the window losing focus is no leaving of the field
        const bool saiu = motivo != Qt::PopupFocusReason && motivo != Qt::ActiveWindowFocusReason &&
                          QApplication::focusWidget() != bcancelar;
        // Focus passing between a box and its own line edit stays inside the field and makes no
        // plan.
        QWidget* foco = QApplication::focusWidget();
        const bool dentro = foco && (foco == combocondpgto || foco == combocondpgto->lineEdit() || foco == rqtde ||
                                     foco->parent() == rqtde);
        if (saiu && !dentro && (noCombo || naQtde)) {
            // Making a plan shows messages and moves the focus, which raises further FocusOut
            // events; the flag keeps them from starting a second plan inside the first.
            ocupado_ = true;
            if (noCombo)
                planoDaCondicaoEscolhida();
            else
                planoDeParcelasIguais();
            ocupado_ = false;
        }
    }
    // Focus events go on to the widgets, which need them for their cursor and drawing.
    return QDialog::eventFilter(alvo, e);
}

}  // namespace financeiro
