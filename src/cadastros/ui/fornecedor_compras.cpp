/*
 * Shows what was bought from one supplier in a date range, one table row per purchased item. The
 * constructor builds the widgets, sets the range to the current month and runs the query once, so
 * the dialog opens already filled. After that the table changes only when the filter button is
 * clicked or filtrar is called directly; editing a date or the invoice number does not refresh it
 * by itself. The supplier code is fixed at construction, while the period and invoice number are
 * read from the widgets at each query.
 */
#include "cadastros/ui/fornecedor_compras.h"

#include "cadastros/fornecedor.h"
#include "core/dialogos.h"
#include "core/modulo.h"

#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cadastros {

// The code is kept for every later query; the name is used only in the heading. The closing call
// to filtrar reads the date and invoice widgets and fills the table, so it has to stay after all
// of them exist and the dates are set.
Tfrmfornecedor_compras::Tfrmfornecedor_compras(const QString& codigo, const QString& nome, QWidget* pai)
    : QDialog(pai), codigo_(codigo) {
    setObjectName(QStringLiteral("frmfornecedor_compras"));
    setWindowTitle(QStringLiteral("Fornecedores | Compras"));
    resize(1000, 560);
    auto* l = new QVBoxLayout(this);
    auto* cabecalho = new QLabel(codigo + QStringLiteral(" - ") + nome);
    cabecalho->setObjectName(QStringLiteral("lfornecedor"));
    QFont f = cabecalho->font();
    f.setBold(true);
    cabecalho->setFont(f);
    l->addWidget(cabecalho);

    auto* filtro = new QHBoxLayout;
    dinicio = new QDateEdit;
    dfim = new QDateEdit;
    for (QDateEdit* d : {dinicio, dfim}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    enota = new QLineEdit;
    enota->setMaxLength(10);
    // Accepts digits only, including none at all, up to the ten allowed above.
    enota->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), enota));
    // Lets this dialog see the field's focus-out event in eventFilter without subclassing
    // QLineEdit.
    enota->installEventFilter(this);
    bfiltrar = new QPushButton(QStringLiteral("Filtrar"));
    // Push buttons in a QDialog are auto-default, so without this Enter in a field could trigger
    // the query.
    bfiltrar->setAutoDefault(false);
    lquantidade = new QLabel;
    filtro->addWidget(new QLabel(QStringLiteral("Período:")));
    filtro->addWidget(dinicio);
    filtro->addWidget(new QLabel(QStringLiteral("a")));
    filtro->addWidget(dfim);
    filtro->addWidget(new QLabel(QStringLiteral("F6 | Nota Fiscal:")));
    filtro->addWidget(enota);
    filtro->addWidget(bfiltrar);
    filtro->addStretch();
    filtro->addWidget(lquantidade);
    l->addLayout(filtro);

    auto* titulos = new QHBoxLayout;
    titulos->addWidget(new QLabel(QStringLiteral("Informações do Produto")), 3);
    titulos->addWidget(new QLabel(QStringLiteral("Informações da Nota")), 2);
    l->addLayout(titulos);
    // The ten columns follow the order of the valores list in filtrar; a column added or moved
    // here must change there as well, along with the alignment test.
    gcompras = new QTableWidget(0, 10);
    gcompras->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Un."),
                                         QStringLiteral("NF"), QStringLiteral("Lançamento"),
                                         QStringLiteral("Quantidade"), QStringLiteral("Unitário"),
                                         QStringLiteral("Estoque"), QStringLiteral("Custo"), QStringLiteral("Venda")});
    gcompras->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gcompras->setSelectionBehavior(QAbstractItemView::SelectRows);
    gcompras->verticalHeader()->hide();
    gcompras->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call that sets every column, which would otherwise overwrite the stretch on
    // the name column.
    gcompras->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    l->addWidget(gcompras, 1);

    connect(bfiltrar, &QPushButton::clicked, this, &Tfrmfornecedor_compras::filtrar);

    // the current month: day 1, then 32 days on and back to the month before's last day
    const QDate hoje = QDate::currentDate();
    const QDate primeiro(hoje.year(), hoje.month(), 1);
    // Since no month exceeds 31 days, 32 days after day 1 is always in the next month. From 1
    // February 2024 it gives 4 March, then 1 March, and one day back is 29 February; from 1
    // December it crosses into January and ends on 31 December.
    const QDate seguinte = primeiro.addDays(32);
    dinicio->setDate(primeiro);
    dfim->setDate(QDate(seguinte.year(), seguinte.month(), 1).addDays(-1));
    filtrar();
    dinicio->setFocus();
}

// The query runs before the table is touched, so when it throws db::Erro the earlier rows and
// count stay on screen behind the error message.
void Tfrmfornecedor_compras::filtrar() {
    try {
        const QList<CompraFornecedor> l =
            comprasFornecedor(core::frmmodulo().Conexao, codigo_, dinicio->date(), dfim->date(), enota->text());
        gcompras->setRowCount(int(l.size()));
        const QLocale loc;
        for (int i = 0; i < l.size(); ++i) {
            const CompraFornecedor& c = l.at(i);
            // Numbers are formatted by the default locale: with a Brazilian one, a quantity of
            // 1234.5 reads 1.234,500 and a price of 1234.5 reads 1.234,50.
            const QStringList valores{c.CODPRODUTO,
                                      c.PRODUTO,
                                      c.UNIDADE,
                                      c.NOTAFISCAL,
                                      c.DATA_LANCAMENTO.date().toString(QStringLiteral("dd/MM/yyyy")),
                                      loc.toString(c.QTDE, 'f', 3),
                                      loc.toString(c.UNITARIO.toDouble(), 'f', 2),
                                      loc.toString(c.estoque, 'f', 3),
                                      loc.toString(c.PRECOCUSTO.toDouble(), 'f', 2),
                                      loc.toString(c.PRECOVENDA.toDouble(), 'f', 2)};
            for (int k = 0; k < valores.size(); ++k) {
                auto* item = new QTableWidgetItem(valores.at(k));
                // Columns 5 to 9, quantity through sale price, are numeric and align right.
                if (k >= 5)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                // The table takes ownership of the item and deletes the one it replaces, so
                // repeated queries do not pile up cells.
                gcompras->setItem(i, k, item);
            }
        }
        lquantidade->setText(QStringLiteral("Quantidade: %1").arg(l.size()));
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
}

void Tfrmfornecedor_compras::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F6) {
        enota->setFocus();
        return;
    }
    // Other keys must reach QDialog, which among other things closes the dialog on Escape.
    QDialog::keyPressEvent(e);
}

bool Tfrmfornecedor_compras::eventFilter(QObject* o, QEvent* e) {
    // an empty number reads "000000", which filters no invoice
    if (o == enota && e->type() == QEvent::FocusOut)
        enota->setText(enota->text().rightJustified(6, QLatin1Char('0')));
    // The base call lets the event continue to the field, which still needs its own focus-out
    // handling. The padding turns 123 into 000123 and leaves numbers of six or more digits as
    // typed.
    return QDialog::eventFilter(o, e);
}

}  // namespace cadastros
