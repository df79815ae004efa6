/*
 * Turns a set of open instalments into a new payment plan: the user adjusts discount and
 * surcharge, generates the rows, edits them in the grid and saves. The totals live in valores_,
 * which recalcular refreshes from the fields before either generating or saving. Once gerar has
 * filled the grid, the grid itself holds the plan, and plano reads it back so that manual edits
 * count. gravar gets the complete request from pedido, passes it to renegociar and closes the
 * dialog unless the plan is refused.
 */
#include "financeiro/ui/renegociacao.h"

#include "core/dialogos.h"
#include "core/ui/campos.h"
#include "core/ui/teclado.h"
#include "db/erro.h"
#include "platform/mascara.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace financeiro {

using core::Moeda;

namespace {

const QString kMascara = QStringLiteral("###,###,##0.00");
QString dinheiro(Moeda v) { return platform::formatarMascara(v.toDouble(), kMascara); }
// Text that cannot be read as an amount becomes Moeda() instead of raising an error, so recalcular
// always has a value to work with.
Moeda lido(const QLineEdit* e) { return Moeda::deDigitado(e->text().trimmed()).value_or(Moeda()); }

QPushButton* botao(const QString& texto, const char* nome) {
    auto* b = new QPushButton(texto);
    b->setObjectName(QLatin1String(nome));
    // Enter walks from field to field in this dialog. An auto-default button would let QDialog
    // turn that same key into a click.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

Tfrmcontasreceber_renegociar::Tfrmcontasreceber_renegociar(Conexoes c, Renegociacao base,
                                                           const ValoresRenegociacao& valores, QWidget* pai)
    : QDialog(pai), c_(c), base_(std::move(base)), valores_(valores) {
    setObjectName(QStringLiteral("frmcontasreceber_renegociar"));
    setWindowTitle(QStringLiteral("CONTAS A RECEBER | Renegociação de Vencimentos/Valores"));
    resize(760, 560);
    auto* l = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    // Each logical column takes two grid columns, label then editor: coluna 1 puts its label in
    // grid column 2 and its editor in 3. The date field and the generate button below are placed
    // by hand to line up with that.
    auto campo = [&](const QString& rotulo, int linha, int coluna, bool leitura = false) {
        auto* e = new QLineEdit;
        core::campoNumerico(e);
        e->setReadOnly(leitura);
        g->addWidget(new QLabel(rotulo), linha, coluna * 2);
        g->addWidget(e, linha, coluna * 2 + 1);
        return e;
    };
    rvalor = campo(QStringLiteral("Valor das Prestações:"), 0, 0, true);
    rjuros = campo(QStringLiteral("Juros s/ vencidas:"), 1, 0, true);
    ratualizado = campo(QStringLiteral("Valor Atualizado:"), 2, 0, true);
    rdesconto = campo(QStringLiteral("Desconto:"), 3, 0);
    racrescimo = campo(QStringLiteral("Acréscimo:"), 4, 0);
    rliquido = campo(QStringLiteral("Total Líquido:"), 5, 0, true);
    rprestacao = campo(QStringLiteral("Qtde. Prestações:"), 0, 1);
    rintervalo = campo(QStringLiteral("Intervalo (dias):"), 1, 1);
    DateEdit1 = new QLineEdit;
    core::campoData(DateEdit1);
    g->addWidget(new QLabel(QStringLiteral("Data da Emissão:")), 2, 2);
    g->addWidget(DateEdit1, 2, 3);
    BitBtn1 = botao(QStringLiteral("Gerar Parcelas..."), "BitBtn1");
    g->addWidget(BitBtn1, 3, 3);
    g->setColumnStretch(4, 1);
    l->addLayout(g);

    grade = new QTableWidget(0, 5);
    grade->setObjectName(QStringLiteral("grade"));
    grade->setHorizontalHeaderLabels({QStringLiteral("Nº"), QStringLiteral("VENCIMENTO"), QStringLiteral("TIPO"),
                                      QStringLiteral("DOCUMENTO"), QStringLiteral("Valor R$")});
    grade->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    grade->setColumnWidth(2, 200);
    grade->verticalHeader()->hide();
    l->addWidget(grade, 1);

    auto* bl = new QHBoxLayout;
    bl->addStretch();
    bgravar = botao(QStringLiteral("Gravar"), "bgravar");
    bcancelar = botao(QStringLiteral("ESC | Cancelar"), "bcancelar");
    bl->addWidget(bgravar);
    bl->addWidget(bcancelar);
    l->addLayout(bl);

    rvalor->setText(dinheiro(valores_.valor));
    rjuros->setText(dinheiro(valores_.juros));
    ratualizado->setText(dinheiro(valores_.atualizado));
    rdesconto->setText(dinheiro(Moeda()));
    racrescimo->setText(dinheiro(Moeda()));
    rliquido->setText(dinheiro(valores_.liquido()));
    rprestacao->setText(QStringLiteral("1"));
    rintervalo->setText(QStringLiteral("30"));

    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmcontasreceber_renegociar::gerar);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmcontasreceber_renegociar::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    // A failed lookup does not stop the dialog from opening. The type lists can still be filled,
    // because gerar adds the type of each plan row when formas_ lacks it.
    try {
        formas_ = formasPagamento(c_.Conexao);
    } catch (const std::exception&) {
    }
    for (QWidget* w : std::initializer_list<QWidget*>{rdesconto, racrescimo, rprestacao, rintervalo, DateEdit1, grade})
        w->installEventFilter(this);
}

// Takes discount and surcharge from the fields, writes them back in the money mask and shows the
// resulting net total. It runs when either field loses focus, and again from gerar and pedido, so
// valores_ is current even if no focus change came first.
void Tfrmcontasreceber_renegociar::recalcular() {
    valores_.desconto = lido(rdesconto);
    valores_.acrescimo = lido(racrescimo);
    rdesconto->setText(dinheiro(valores_.desconto));
    racrescimo->setText(dinheiro(valores_.acrescimo));
    rliquido->setText(dinheiro(valores_.liquido()));
}

// Builds the whole plan before touching the grid, so a refusal leaves the earlier rows and their
// edits in place. A successful run replaces them all.
void Tfrmcontasreceber_renegociar::gerar() {
    recalcular();
    std::vector<LinhaPlano> linhas;
    try {
        const auto emissao = core::lerCampoData(DateEdit1);
        linhas = planoRenegociacao(valores_.liquido(), rprestacao->text().trimmed().toInt(),
                                   rintervalo->text().trimmed().replace(u',', u'.').toDouble(),
                                   emissao.estado == core::DataDigitada::Valida ? emissao.data : QDate());
    } catch (const Recusa& r) {
        core::dialogos().aviso(QStringLiteral("Atenção"), r.texto());
        // The field to correct is recognised by the first word of the refusal text, so rewording
        // that message affects where the focus goes. If the date is still empty, gaining focus
        // makes eventFilter fill in today.
        if (r.texto().startsWith(QLatin1String("Data")))
            DateEdit1->setFocus();
        return;
    }
    grade->setRowCount(0);
    for (const LinhaPlano& p : linhas) {
        const int r = grade->rowCount();
        grade->insertRow(r);
        auto* n = new QTableWidgetItem(QString::number(p.PRESTACAO));
        // The instalment number is read-only; due date, document and amount stay editable in the
        // grid.
        n->setFlags(n->flags() & ~Qt::ItemIsEditable);
        grade->setItem(r, 0, n);
        grade->setItem(r, 1, new QTableWidgetItem(p.VENCIMENTO.date().toString(QStringLiteral("dd/MM/yyyy"))));
        auto* tipo = new QComboBox;
        tipo->addItems(formas_);
        // setCurrentText on a non-editable combo box selects only an existing entry, so an
        // unlisted type has to be added first.
        if (tipo->findText(p.TIPO) < 0)
            tipo->addItem(p.TIPO);
        tipo->setCurrentText(p.TIPO);
        grade->setCellWidget(r, 2, tipo);
        grade->setItem(r, 3, new QTableWidgetItem(p.DOCUMENTO));
        auto* v = new QTableWidgetItem(dinheiro(p.VALOR));
        v->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grade->setItem(r, 4, v);
    }
    grade->setFocus();
}

// Rebuilds the plan from what the grid shows, without keeping the rows gerar received. A missing
// cell reads as empty text, and an unreadable amount becomes Moeda().
std::vector<LinhaPlano> Tfrmcontasreceber_renegociar::plano() const {
    std::vector<LinhaPlano> r;
    for (int i = 0; i < grade->rowCount(); ++i) {
        auto texto = [&](int c) { return grade->item(i, c) ? grade->item(i, c)->text().trimmed() : QString(); };
        LinhaPlano p;
        p.PRESTACAO = texto(0).toInt();
        // The pattern must match the one gerar writes. A text such as "31/02/2024" gives an
        // invalid date, which pedido looks for before anything is saved.
        p.VENCIMENTO = QDateTime(QDate::fromString(texto(1), QStringLiteral("dd/MM/yyyy")), QTime(0, 0));
        if (auto* tipo = qobject_cast<QComboBox*>(grade->cellWidget(i, 2)))
            p.TIPO = tipo->currentText();
        p.DOCUMENTO = texto(3);
        p.VALOR = Moeda::deDigitado(texto(4)).value_or(Moeda());
        r.push_back(p);
    }
    return r;
}

// Starts from a copy of base_, so a request that is turned down leaves the original untouched and
// can be built again. The net total is recomputed here, while the rows are taken as they stand in
// the grid. One invalid due date cancels the whole request with a message, and nullopt tells
// gravar to stop.
std::optional<Renegociacao> Tfrmcontasreceber_renegociar::pedido() {
    recalcular();
    Renegociacao r = base_;
    r.emissao = core::lerCampoData(DateEdit1).data;
    r.liquido = valores_.liquido();
    r.plano = plano();
    for (const LinhaPlano& p : r.plano)
        if (!p.VENCIMENTO.date().isValid()) {
            core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Data Inválida"));
            grade->setFocus();
            return std::nullopt;
        }
    return r;
}

void Tfrmcontasreceber_renegociar::gravar() {
    const auto pedida = pedido();
    if (!pedida)
        return;
    const Renegociacao& r = *pedida;
    try {
        // codigoNovo is assigned only when renegociar returns normally; an exception leaves its
        // earlier value.
        codigoNovo = renegociar(c_, r);
    } catch (const Recusa& e) {
        // a refusal keeps the screen: the user mends the plan
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        return;
    } catch (const std::exception& e) {
        // Failures other than a refusal end the dialog as rejected. A core::Erro brings its own
        // text; for the rest, what() is read as UTF-8.
        const auto* b = dynamic_cast<const core::Erro*>(&e);
        core::dialogos().erro(QStringLiteral("Erro"), b ? b->texto() : QString::fromUtf8(e.what()));
        reject();
        return;
    }
    accept();
}

bool Tfrmcontasreceber_renegociar::eventFilter(QObject* alvo, QEvent* e) {
    // Today is filled in only when the user enters the empty date field, so a date already typed
    // is not overwritten. Focus events are still passed on after this handling, while Enter is
    // consumed.
    if (e->type() == QEvent::FocusIn && alvo == DateEdit1 &&
        core::lerCampoData(DateEdit1).estado == core::DataDigitada::Vazia) {
        core::mostrarData(DateEdit1, QDate::currentDate());
    } else if (e->type() == QEvent::FocusOut && (alvo == rdesconto || alvo == racrescimo)) {
        recalcular();
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Two stops leave the normal tab order: the grid leads to the save button and the
            // interval to the generate button.
            if (alvo == grade)
                bgravar->setFocus();
            else if (alvo == rintervalo)
                BitBtn1->setFocus();
            else
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

}  // namespace financeiro
