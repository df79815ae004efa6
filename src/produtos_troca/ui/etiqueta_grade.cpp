// The label queue's pickers: a product's size and a purchase invoice.
#include "produtos_troca/ui/etiqueta_grade.h"

#include "core/modulo.h"
#include "core/numeros.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace produtos_troca {

namespace {

QTableWidget* gradeSomenteLeitura(QWidget* pai, const QStringList& titulos) {
    auto* g = new QTableWidget(0, int(titulos.size()), pai);
    g->setHorizontalHeaderLabels(titulos);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    return g;
}

bool ehEnter(QEvent* e) {
    if (e->type() != QEvent::KeyPress)
        return false;
    const int k = static_cast<QKeyEvent*>(e)->key();
    return k == Qt::Key_Return || k == Qt::Key_Enter;
}

}  // namespace

Tfrmetiqueta_grade::Tfrmetiqueta_grade(const QList<produtos::LinhaGrade>& grade, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), grade_(grade) {
    setWindowTitle(QStringLiteral("TAM."));
    resize(115, 223);
    wwDBGrid1 = gradeSomenteLeitura(this, {QStringLiteral("NUMERACAO")});
    wwDBGrid1->setRowCount(int(grade.size()));
    for (int i = 0; i < grade.size(); ++i)
        wwDBGrid1->setItem(i, 0, new QTableWidgetItem(grade[i].numeracao));
    wwDBGrid1->horizontalHeader()->setStretchLastSection(true);
    if (!grade.isEmpty())
        wwDBGrid1->selectRow(0);
    wwDBGrid1->installEventFilter(this);
    connect(wwDBGrid1, &QTableWidget::cellDoubleClicked, this, [this] { escolher(); });
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(2, 2, 2, 2);
    l->addWidget(wwDBGrid1);
}

bool Tfrmetiqueta_grade::eventFilter(QObject* o, QEvent* e) {
    if (o == wwDBGrid1 && ehEnter(e)) {
        escolher();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void Tfrmetiqueta_grade::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        core::frmmodulo().vretorno1.clear();
        core::frmmodulo().vretorno2.clear();
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

void Tfrmetiqueta_grade::escolher() {
    const int r = wwDBGrid1->currentRow();
    if (r < 0 || r >= grade_.size())
        return;
    escolhido_ = grade_[r];
    auto& m = core::frmmodulo();
    m.vretorno1 = escolhido_->numeracao;
    m.vretorno2 = escolhido_->codbarra;
    m.vretorno3 = escolhido_->diferenca.texto(2, QLatin1Char(','));
    accept();
}

Tfrmxloc_produto_entrada::Tfrmxloc_produto_entrada(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("NOTAS FISCAIS DE COMPRA | Localizar"));
    resize(760, 433);
    const QDate hoje = QDate::currentDate();
    edata_inicio = new QDateEdit(QDate(hoje.year(), hoje.month(), 1), this);
    edata_final = new QDateEdit(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()), this);
    for (QDateEdit* d : {edata_inicio, edata_final}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    ENUMERO = new QLineEdit(this);
    ENUMERO->setMaxLength(6);
    QFont negrito = ENUMERO->font();
    negrito.setBold(true);
    ENUMERO->setFont(negrito);
    auto* filtrar = new QPushButton(QStringLiteral("Filtrar"), this);
    GRID = gradeSomenteLeitura(this, {QStringLiteral("Emissão"), QStringLiteral("Número"), QStringLiteral("Mod."),
                                      QStringLiteral("Esp."), QStringLiteral("CFOP"), QStringLiteral("Fornecedor"),
                                      QStringLiteral("Entrada"), QStringLiteral("Vlr.Produtos"),
                                      QStringLiteral("Total Nota")});
    GRID->horizontalHeader()->setSectionResizeMode(5, QHeaderView::Stretch);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Data Inicial:"), this));
    topo->addWidget(edata_inicio);
    topo->addWidget(new QLabel(QStringLiteral("Data Final:"), this));
    topo->addWidget(edata_final);
    topo->addWidget(new QLabel(QStringLiteral("F6 | Nota Fiscal:"), this));
    topo->addWidget(ENUMERO);
    topo->addWidget(filtrar);
    topo->addStretch();
    auto* l = new QVBoxLayout(this);
    l->addLayout(topo);
    l->addWidget(GRID);
    connect(filtrar, &QPushButton::clicked, this, [this] { BfiltrarClick(); });
    connect(ENUMERO, &QLineEdit::editingFinished, this, [this] { ENUMEROExit(); });
    connect(GRID, &QTableWidget::cellDoubleClicked, this, [this] { escolher(true); });
    auto* f6 = new QShortcut(QKeySequence(Qt::Key_F6), this);
    connect(f6, &QShortcut::activated, this, [this] { ENUMERO->setFocus(); });
    for (QWidget* w : {static_cast<QWidget*>(edata_inicio), static_cast<QWidget*>(edata_final),
                       static_cast<QWidget*>(ENUMERO), static_cast<QWidget*>(GRID)})
        w->installEventFilter(this);
    BfiltrarClick();
}

void Tfrmxloc_produto_entrada::BfiltrarClick() {
    notas_ = notasEntrada(core::frmmodulo().Conexao, edata_inicio->date(), edata_final->date(), ENUMERO->text());
    GRID->setRowCount(int(notas_.size()));
    const QString mascara = QStringLiteral("###,###,##0.00");
    for (int i = 0; i < notas_.size(); ++i) {
        const NotaEntradaEtiqueta& n = notas_[i];
        const QStringList v = {n.data_emissao.toString(QStringLiteral("dd/MM/yyyy")), n.numero, n.modelo, n.especie,
                               n.cfop, n.fornecedor, n.data_lancamento.toString(QStringLiteral("dd/MM/yyyy")),
                               core::textoMascara(n.total_produtos, mascara), core::textoMascara(n.total_nota, mascara)};
        for (int c = 0; c < v.size(); ++c)
            GRID->setItem(i, c, new QTableWidgetItem(v[c]));
    }
    if (!notas_.isEmpty())
        GRID->selectRow(0);
    ENUMERO->blockSignals(true);
    ENUMERO->clear();
    ENUMERO->blockSignals(false);
    GRID->setFocus();
}

void Tfrmxloc_produto_entrada::ENUMEROExit() {
    if (ENUMERO->text().isEmpty())
        ENUMERO->setText(QStringLiteral("000000"));
    BfiltrarClick();
}

bool Tfrmxloc_produto_entrada::eventFilter(QObject* o, QEvent* e) {
    if (ehEnter(e)) {
        if (o == GRID) {
            escolher(false);
            return true;
        }
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void Tfrmxloc_produto_entrada::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        core::frmmodulo().vretorno1.clear();
        core::frmmodulo().vretorno2.clear();
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

void Tfrmxloc_produto_entrada::escolher(bool comData) {
    const int r = GRID->currentRow();
    if (r < 0 || r >= notas_.size())
        return;  // an empty list keeps the picker open
    escolhido_ = notas_[r].numero;
    core::frmmodulo().vretorno1 = escolhido_;
    if (comData)
        core::frmmodulo().vretorno2 = notas_[r].data_lancamento.toString(QStringLiteral("dd/MM/yyyy"));
    accept();
}

}  // namespace produtos_troca
