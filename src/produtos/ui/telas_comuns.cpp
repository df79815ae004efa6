/*
 * Holds the helpers that build and drive the product and production screens: named buttons and
 * fields, list and size-grid tables, the grid footer, the permission check and the Enter filter.
 * The builders return widgets or layouts without a parent, so the calling screen has to place them
 * in its own layout to give them an owner. For a size grid, tabelaGrade makes the table,
 * linhaGrade fills rows the caller has already created, encerrarEdicao commits pending typing, and
 * mostrarRodapeGrade shows totals the caller has worked out.
 */
#include "produtos/ui/telas_comuns.h"

#include "core/dialogos.h"
#include "core/relatorios.h"
#include "platform/mascara.h"
#include "produtos/industrializacao.h"

#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace produtos {

// The filter is a child of the field and is deleted with it, so callers need not keep the pointer.
// Whatever comando captures must live as long as the field.
TeclaEnter::TeclaEnter(QWidget* campo, std::function<void()> comando)
    : QObject(campo), comando_(std::move(comando)) {
    campo->installEventFilter(this);
}

// Returning true after the command stops Enter there: filters installed earlier and the field
// itself do not see it. Other keys pass through.
bool TeclaEnter::eventFilter(QObject*, QEvent* e) {
    if (e->type() != QEvent::KeyPress)
        return false;
    const int tecla = static_cast<QKeyEvent*>(e)->key();
    if (tecla != Qt::Key_Return && tecla != Qt::Key_Enter)
        return false;
    comando_();
    return true;
}

QPushButton* botaoTela(const QString& texto, const QString& nome) {
    auto* b = new QPushButton(texto);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    return b;
}

QLineEdit* campoTela(const QString& nome, bool leitura) {
    auto* e = new QLineEdit;
    e->setObjectName(nome);
    e->setReadOnly(leitura);
    return e;
}

QTableWidget* tabelaLista(const QString& nome, const QStringList& colunas) {
    auto* t = new QTableWidget(0, int(colunas.size()));
    t->setObjectName(nome);
    t->setHorizontalHeaderLabels(colunas);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    return t;
}

// With no authentication installed the test fails and the operation is refused, so the default is
// to deny.
bool operacaoLiberada(const QString& operacao) {
    const core::FuncaoAutentica& autentica = core::autenticaInstalada();
    if (autentica && autentica(operacao, 4))
        return true;
    core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
    return false;
}

void mostrarRecusa(const RecusaProducao& r) {
    if (r.erro())
        core::dialogos().erro(r.titulo(), r.texto());
    else
        core::dialogos().aviso(r.titulo(), r.texto());
}

// The three labels are handed back through the reference parameters for mostrarRodapeGrade to
// fill. The empty column 2 takes the spare width and pushes the button, which spans all three
// rows, to the right edge.
QGridLayout* rodapeGrade(QLabel*& qtdeProduto, QLabel*& qtdeDigitada, QLabel*& diferenca, QPushButton* botao) {
    auto* g = new QGridLayout;
    qtdeProduto = new QLabel;
    qtdeDigitada = new QLabel;
    diferenca = new QLabel;
    g->addWidget(new QLabel(QStringLiteral("QTDE. DO PRODUTO:")), 0, 0);
    g->addWidget(qtdeProduto, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("QTDE. DIGITADA:")), 1, 0);
    g->addWidget(qtdeDigitada, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("DIFERENÇA:")), 2, 0);
    g->addWidget(diferenca, 2, 1);
    g->addWidget(botao, 0, 3, 3, 1);
    g->setColumnStretch(2, 1);
    return g;
}

QTableWidget* tabelaGrade(const QStringList& colunas) {
    auto* grade = new QTableWidget(0, int(colunas.size()));
    grade->setObjectName(QStringLiteral("grade"));
    grade->setHorizontalHeaderLabels(colunas);
    grade->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grade->verticalHeader()->hide();
    return grade;
}

// The row must already exist in the table. With three texts and editaveis {2}, columns 0 and 1
// lose the editable flag, column 2 keeps it, and columns 1 and 2 are right-aligned.
void linhaGrade(QTableWidget* grade, int linha, const QStringList& textos, const QList<int>& editaveis) {
    for (int c = 0; c < textos.size(); ++c) {
        auto* it = new QTableWidgetItem(textos.at(c));
        if (!editaveis.contains(c))
            it->setFlags(it->flags() & ~Qt::ItemIsEditable);
        if (c > 0)
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grade->setItem(linha, c, it);
    }
}

QString numeroGrade(double v) { return platform::formatarMascara(v, QStringLiteral("###,###,##0.00")); }

void mostrarRodapeGrade(QLabel* qtdeProduto, QLabel* qtdeDigitada, QLabel* diferenca, double produto,
                        double digitado, double valorDiferenca, bool difere) {
    qtdeProduto->setText(numeroGrade(produto));
    qtdeDigitada->setText(numeroGrade(digitado));
    diferenca->setText(numeroGrade(valorDiferenca));
    diferenca->setStyleSheet(difere ? QStringLiteral("color: red") : QStringLiteral("color: blue"));
}

// Moving the focus from the open cell editor to the grid makes the editor commit its text to the
// cell. When no editor inside the grid has the focus, nothing happens.
void encerrarEdicao(QTableWidget* grade) {
    if (QWidget* editor = grade->focusWidget(); editor && editor != grade && grade->isAncestorOf(editor))
        grade->setFocus();
}

// The bitwise test binds tighter than &&, so F4 counts whenever Ctrl is among the modifiers held,
// while F2 counts with any.
bool teclaFechaGrade(const QKeyEvent* e) {
    return e->key() == Qt::Key_F2 || (e->key() == Qt::Key_F4 && e->modifiers() & Qt::ControlModifier);
}

}  // namespace produtos
