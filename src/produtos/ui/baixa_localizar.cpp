/*
 * Searches write-off documents by number or by client and keeps the chosen one's code for the
 * caller. porNumero and porCliente set porNumero_ and show the matching input; localizar reads
 * that input, fills linhas_ and draws one grid row per entry; escolher takes the code at the
 * current row and accepts the dialog. Grid row and linhas_ index must stay equal, so sorting the
 * grid alone would return the wrong document.
 */
#include "produtos/ui/baixa_localizar.h"

#include "core/dialogos.h"
#include "core/modulo.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace produtos {

Tfrmbaixa_localizar::Tfrmbaixa_localizar(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmbaixa_localizar"));
    setWindowTitle(QStringLiteral("Baixa de Estoque - Localizar"));
    resize(620, 420);
    auto* l = new QVBoxLayout(this);
    auto* menu = new QMenuBar;
    QMenu* m = menu->addMenu(QStringLiteral("Localizar"));
    m->addAction(QStringLiteral("Localizar por Número"), QKeySequence(Qt::Key_F2), this, &Tfrmbaixa_localizar::porNumero);
    m->addAction(QStringLiteral("Localizar por Cliente"), QKeySequence(Qt::Key_F3), this, &Tfrmbaixa_localizar::porCliente);
    l->setMenuBar(menu);
    auto* opcoes = new QHBoxLayout;
    auto* bnumero = new QPushButton(QStringLiteral("F2 - Número"));
    auto* bcliente = new QPushButton(QStringLiteral("F3 - Cliente"));
    opcoes->addWidget(bnumero);
    opcoes->addWidget(bcliente);
    opcoes->addStretch();
    l->addLayout(opcoes);
    grupo = new QGroupBox(QStringLiteral("Informe o número do Orçamento"));
    auto* lg = new QHBoxLayout(grupo);
    enumero = new QLineEdit;
    ccliente = new QComboBox;
    ccliente->setEditable(true);
    // By default an editable combo adds typed text as a new entry on Enter; such an entry would
    // have no client code behind it.
    ccliente->setInsertPolicy(QComboBox::NoInsert);
    auto* blocalizar = new QPushButton(QStringLiteral("F6 | Localizar"));
    lg->addWidget(enumero, 1);
    lg->addWidget(ccliente, 1);
    lg->addWidget(blocalizar);
    ccliente->hide();
    l->addWidget(grupo);
    grade = new QTableWidget(0, 3);
    grade->setHorizontalHeaderLabels({QStringLiteral("Cliente"), QStringLiteral("Código"), QStringLiteral("Data")});
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grade->verticalHeader()->hide();
    l->addWidget(grade, 1);
    auto* bsair = new QPushButton(QStringLiteral("ESC | Sair"));
    l->addWidget(bsair, 0, Qt::AlignRight);
    // Otherwise Enter could press one of these buttons, while here eventFilter gives Enter its
    // meaning.
    for (QPushButton* b : {bnumero, bcliente, blocalizar, bsair})
        b->setAutoDefault(false);
    connect(bnumero, &QPushButton::clicked, this, &Tfrmbaixa_localizar::porNumero);
    connect(bcliente, &QPushButton::clicked, this, &Tfrmbaixa_localizar::porCliente);
    connect(blocalizar, &QPushButton::clicked, this, [this] { localizar(); });
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    connect(grade, &QTableWidget::cellDoubleClicked, this, &Tfrmbaixa_localizar::escolher);
    // These are the widgets where Enter is intercepted; an input added later needs the filter too.
    for (QWidget* w : std::initializer_list<QWidget*>{enumero, ccliente, grade})
        w->installEventFilter(this);

    // Each entry shows the name and carries the code as item data, which is what localizar
    // searches by.
    db::Consulta q(core::frmmodulo().Conexao, QStringLiteral("select CODIGO, NOME from c000007 order by NOME"));
    while (q.proxima())
        ccliente->addItem(q.texto(QStringLiteral("NOME")), q.texto(QStringLiteral("CODIGO")));
    enumero->setFocus();
}

void Tfrmbaixa_localizar::porNumero() {
    porNumero_ = true;
    grupo->setTitle(QStringLiteral("Informe o número do orçamento"));
    ccliente->hide();
    enumero->show();
    enumero->setFocus();
}

void Tfrmbaixa_localizar::porCliente() {
    porNumero_ = false;
    grupo->setTitle(QStringLiteral("Informe o nome do cliente"));
    enumero->hide();
    ccliente->show();
    ccliente->setFocus();
}

// Replaces the previous result, including when nothing is found: the grid is then emptied, a
// notice is shown, and false is returned.
bool Tfrmbaixa_localizar::localizar() {
    const QString valor = porNumero_ ? enumero->text() : ccliente->currentData().toString();
    linhas_ = localizarBaixas(core::frmmodulo().Conexao, porNumero_, valor);
    grade->setRowCount(int(linhas_.size()));
    for (int i = 0; i < linhas_.size(); ++i) {
        const LinhaBuscaBaixa& r = linhas_.at(i);
        const QStringList v = {r.cliente, r.CODIGO,
                               r.DATA.isValid() ? r.DATA.date().toString(QStringLiteral("dd/MM/yyyy")) : QString()};
        for (int c = 0; c < 3; ++c)
            grade->setItem(i, c, new QTableWidgetItem(v.at(c)));
    }
    if (linhas_.isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Não foi encontrado nenhum registro!"));
        (porNumero_ ? static_cast<QWidget*>(enumero) : ccliente)->setFocus();
        return false;
    }
    // Selects the first row and moves to the grid, so a second Enter picks the first match without
    // the mouse.
    grade->setCurrentCell(0, 0);
    grade->setFocus();
    return true;
}

void Tfrmbaixa_localizar::escolher() {
    const int i = grade->currentRow();
    // With no current row, currentRow is -1; the dialog then stays open and codigo_ is unchanged.
    if (i < 0 || i >= linhas_.size())
        return;
    codigo_ = linhas_.at(i).CODIGO;
    accept();
}

void Tfrmbaixa_localizar::keyPressEvent(QKeyEvent* e) {
    // F6 appears only in the button's text, which creates no shortcut, so the key is handled here;
    // F2 and F3 come from the menu actions.
    if (e->key() == Qt::Key_F6) {
        localizar();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool Tfrmbaixa_localizar::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // Enter picks in the grid and searches in the inputs. The cast discards localizar's
            // bool so that both branches are void, and returning true keeps the key from going any
            // further.
            o == grade ? escolher() : static_cast<void>(localizar());
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace produtos
