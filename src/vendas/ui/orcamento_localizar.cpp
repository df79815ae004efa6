#include "vendas/ui/orcamento_localizar.h"

#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "db/erro.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vendas {

TfrmOrcamento_localizar::TfrmOrcamento_localizar(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmOrcamento_localizar"));
    setWindowTitle(QStringLiteral("Venda - Localizar"));
    auto* l = new QVBoxLayout(this);
    grade = new QTableWidget(0, 4, this);
    grade->setHorizontalHeaderLabels(
        {QStringLiteral("Número"), QStringLiteral("Data"), QStringLiteral("Cliente"), QStringLiteral("Valor-R$")});
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->verticalHeader()->hide();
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
    auto* fechar = new QAction(QStringLiteral("Fechar"), this);
    fechar->setShortcut(Qt::Key_Escape);
    addAction(fechar);
    connect(fechar, &QAction::triggered, this, &TfrmOrcamento_localizar::reject);
    resize(640, 380);
}

void TfrmOrcamento_localizar::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (lido_)
        return;
    lido_ = true;
    try {
        linhas_ = orcamentosDoCliente(core::frmmodulo().Conexao, codcliente);
    } catch (const std::exception& ex) {
        const auto* d = dynamic_cast<const db::Erro*>(&ex);
        core::dialogos().erro(QStringLiteral("Erro"), d ? d->texto() : QString::fromUtf8(ex.what()));
    }
    grade->setRowCount(int(linhas_.size()));
    for (int r = 0; r < linhas_.size(); ++r) {
        const OrcamentoResumo& o = linhas_[r];
        const QString textos[] = {o.codigo, o.data.toString(QStringLiteral("dd/MM/yyyy")), o.cliente,
                                  core::textoMascara(o.total, QStringLiteral("###,###,##0.00"))};
        for (int c = 0; c < 4; ++c) {
            auto* it = new QTableWidgetItem(textos[c]);
            if (c == 3)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grade->setItem(r, c, it);
        }
    }
    if (linhas_.isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Não foi encontrado nenhum registro!"));
        return;
    }
    grade->setCurrentCell(0, 0);
    grade->setFocus();
}

bool TfrmOrcamento_localizar::eventFilter(QObject* alvo, QEvent* e) {
    if (alvo == grade && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            escolher();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

void TfrmOrcamento_localizar::escolher() {
    const int r = grade->currentRow();
    if (r < 0 || r >= linhas_.size())
        return;
    core::frmmodulo().cod_orcamento = linhas_[r].codigo;
    accept();
}

void TfrmOrcamento_localizar::reject() {
    core::frmmodulo().cod_orcamento.clear();
    QDialog::reject();
}

}  // namespace vendas
