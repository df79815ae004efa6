/*
 * Shows one product's entries or exits for a period and a kind of movement, with the total
 * quantity below. The constructor fixes the direction in saidas_, which decides the kinds offered,
 * the columns and the query. definirProduto only stores the code, so the grid keeps its old rows
 * until filtrar runs. filtrar then reads the stored code and the controls, queries the database
 * and refills the grid and the total.
 */
#include "produtos/ui/lista_movimentos.h"

#include "core/dialogos.h"
#include "db/erro.h"
#include "platform/mascara.h"
#include "produtos/ficha_produto.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace produtos {

namespace {
const QString kQtde = QStringLiteral("###,###,##0.000");
const QString kValor = QStringLiteral("###,###,##0.00");
}  // namespace

ListaMovimentosProduto::ListaMovimentosProduto(db::Conexao& conexao, bool saidas, QWidget* pai)
    : QWidget(pai), conexao_(conexao), saidas_(saidas) {
    setObjectName(saidas ? QStringLiteral("psaidas") : QStringLiteral("pentradas"));
    auto* l = new QVBoxLayout(this);
    auto* filtro = new QHBoxLayout;
    // The default period is the whole current month: opened on 10 February 2024, it runs from
    // 01/02/2024 to 29/02/2024.
    const QDate hoje = QDate::currentDate();
    ede = new QDateEdit(QDate(hoje.year(), hoje.month(), 1));
    eate = new QDateEdit(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    for (QDateEdit* d : {ede, eate}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    ctipo = new QComboBox;
    ctipo->addItems(opcoesMovimentos(saidas));
    bfiltrar = new QPushButton(QStringLiteral("Filtrar..."));
    // Inside a dialog a push button is auto-default, so without this Enter in a date field could
    // press it.
    bfiltrar->setAutoDefault(false);
    filtro->addWidget(new QLabel(QStringLiteral("Filtro | Período")));
    filtro->addWidget(ede);
    filtro->addWidget(new QLabel(QStringLiteral("a")));
    filtro->addWidget(eate);
    filtro->addWidget(ctipo, 1);
    filtro->addWidget(bfiltrar);
    l->addLayout(filtro);
    grade = new QTableWidget;
    // The titles must keep the order in which filtrar builds each row. FORNECEDOR exists only for
    // entries, which gives 11 columns against 10 for exits.
    QStringList titulos{QStringLiteral("CÓD."), QStringLiteral("DESCRIÇÃO")};
    if (!saidas)
        titulos << QStringLiteral("FORNECEDOR");
    titulos << QStringLiteral("CLIENTE") << QStringLiteral("DATA/FABR") << QStringLiteral("N.FISCAL")
            << QStringLiteral("QTDE.") << QStringLiteral("UNITÁRIO") << QStringLiteral("TOTAL") << QStringLiteral("CD.NOTA")
            << QStringLiteral("LOTE");
    grade->setColumnCount(static_cast<int>(titulos.size()));
    grade->setHorizontalHeaderLabels(titulos);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->verticalHeader()->hide();
    grade->horizontalHeader()->setStretchLastSection(true);
    l->addWidget(grade, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(new QLabel(QStringLiteral("Totalizador")));
    ltotal = new QLabel(platform::formatarMascara(0.0, kQtde));
    ltotal->setObjectName(QStringLiteral("ltotal"));
    rodape->addWidget(ltotal);
    l->addLayout(rodape);
    connect(bfiltrar, &QPushButton::clicked, this, &ListaMovimentosProduto::filtrar);
}

void ListaMovimentosProduto::filtrar() {
    // Clearing comes before the checks, so an empty code or a failed query leaves an empty grid
    // and a zero total, not the figures of an earlier product.
    grade->setRowCount(0);
    ltotal->setText(platform::formatarMascara(0.0, kQtde));
    if (codproduto_.isEmpty())
        return;
    ListaMovimentos lista;
    try {
        lista = listarMovimentos(conexao_, {codproduto_, ede->date(), eate->date(), saidas_,
                                            movimentoDaOpcao(ctipo->currentText())});
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    grade->setRowCount(static_cast<int>(lista.linhas.size()));
    for (int i = 0; i < lista.linhas.size(); ++i) {
        const LinhaMovimento& m = lista.linhas.at(i);
        QStringList v{QString::number(m.movimento), m.descricao};
        if (!saidas_)
            v << m.fornecedor;
        // A movement without a valid date gets a blank cell, which keeps the later columns in
        // place.
        v << m.cliente << (m.data.isValid() ? m.data.date().toString(QStringLiteral("dd/MM/yyyy")) : QString())
          << m.numeronota << platform::formatarMascara(m.qtde, kQtde)
          << platform::formatarMascara(m.unitario.toDouble(), kValor)
          << platform::formatarMascara(m.total.toDouble(), kValor) << m.codnota << m.lote;
        for (int c = 0; c < v.size(); ++c) {
            auto* item = new QTableWidgetItem(v.at(c));
            // Counting from the end finds QTDE., UNITÁRIO and TOTAL in both layouts: columns 6 to
            // 8 of 11 for entries, 5 to 7 of 10 for exits. A column added after TOTAL would shift
            // this range.
            if (c >= v.size() - 5 && c <= v.size() - 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grade->setItem(i, c, item);
        }
    }
    // The total comes with the listing; it is not added up from the formatted cells.
    ltotal->setText(platform::formatarMascara(lista.totalQtde, kQtde));
}

}  // namespace produtos
