// The user activity log viewer.
#include "core/ui/frmusuario_log.h"
#include "core/ui/localizar.h"

#include "core/dialogos.h"
#include "core/log_usuarios.h"
#include "core/relatorio_log.h"
#include "platform/ui/visualizador.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace core {

// Ends by calling Filtrar, so the window opens already filled with today's rows. That call has to
// stay last, because Filtrar reads both date edits and writes to modelo and grade.
Tfrmusuario_log::Tfrmusuario_log(db::Conexao& conexao, db::Conexao& conexaoLocal, QWidget* pai)
    : QDialog(pai), conexao_(conexao), conexaoLocal_(conexaoLocal) {
    setObjectName(QStringLiteral("frmusuario_log"));
    setWindowTitle(QStringLiteral("Log de Acessos"));
    resize(900, 500);
    auto* l = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    edata1 = new QDateEdit(QDate::currentDate());
    edata2 = new QDateEdit(QDate::currentDate());
    for (QDateEdit* d : {edata1, edata2}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    bfiltrar = new QPushButton(QStringLiteral("Filtrar"));
    topo->addWidget(new QLabel(QStringLiteral("Período:")));
    topo->addWidget(edata1);
    topo->addWidget(new QLabel(QStringLiteral("a")));
    topo->addWidget(edata2);
    topo->addWidget(bfiltrar);
    topo->addStretch();
    l->addLayout(topo);
    modelo = new db::ModeloTabela(this);
    grade = new QTableView;
    grade->setModel(modelo);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->addWidget(grade);
    auto* baixo = new QHBoxLayout;
    bimprimir = new QPushButton(QStringLiteral("F7 Imprimir"));
    bsair = new QPushButton(QStringLiteral("ESC | Sair"));
    baixo->addStretch();
    baixo->addWidget(bimprimir);
    baixo->addWidget(bsair);
    l->addLayout(baixo);
    // Push buttons in a QDialog are auto-default and would be clicked by Enter; with that off,
    // Enter in a date edit can move the focus as keyPressEvent wants.
    for (QPushButton* b : {bfiltrar, bimprimir, bsair})
        b->setAutoDefault(false);
    connect(bfiltrar, &QPushButton::clicked, this, &Tfrmusuario_log::Filtrar);
    connect(bimprimir, &QPushButton::clicked, this, &Tfrmusuario_log::Imprimir);
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    Filtrar();
}

// Enter walks from edata1 to edata2 to bfiltrar without running the filter. Other keys go on to
// QDialog, where Esc closes the window.
void Tfrmusuario_log::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F7) {
        Imprimir();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && focusWidget() == edata1) {
        edata2->setFocus();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && focusWidget() == edata2) {
        bfiltrar->setFocus();
        return;
    }
    QDialog::keyPressEvent(e);
}

void Tfrmusuario_log::Filtrar() {
    db::Consulta q(conexao_, kConsultaLogUsuarios);
    abrirLogUsuarios(q, edata1->date(), edata2->date());
    modelo->carregar(q);
    const char* titulos[] = {"DATA", "HORA", "CÓDIGO", "NOME", "REGISTRO", "FUNCAO", "TABELA", "HISTORICO"};
    // Widths are in digits, not pixels: where a '0' is 7 pixels wide, the DATA column gets 12 * 7
    // = 84.
    const int larguras[] = {12, 7, 11, 22, 10, 10, 11, 32};
    const int letra = grade->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // Stops at the model's own column count too, so a result with fewer than 8 columns is not
    // addressed past its end.
    for (int i = 0; i < 8 && i < modelo->columnCount(); ++i) {
        modelo->setHeaderData(i, Qt::Horizontal, QString::fromUtf8(titulos[i]));
        grade->setColumnWidth(i, larguras[i] * letra);
    }
    // Runs after the widths are set because it only widens: a column left narrower than its
    // heading grows to fit it.
    ajustarColunasAosTitulos(grade);
}

// Reads the rows again for the dates now in the edits, not from the grid, so a date changed since
// the last Filtrar counts here.
platform::Documento Tfrmusuario_log::documentoImpressao() {
    return montarLogAcesso(conexao_, conexaoLocal_, edata1->date(), edata2->date());
}

// Either kind of error is shown and ends the method before any preview opens.
void Tfrmusuario_log::Imprimir() {
    platform::Documento doc;
    try {
        doc = documentoImpressao();
    } catch (const platform::ErroRelatorio& e) {
        dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    } catch (const db::Erro& e) {
        dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    }
    platform::visualizarRelatorio(this, doc, windowTitle());
}

}  // namespace core
