// The serial and batch query screens.
#include "produtos/ui/produto_consultaserial.h"

#include "core/dialogos.h"
#include "platform/mascara.h"
#include "produtos/consulta_serial.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStackedLayout>
#include <QTableWidget>
#include <QVBoxLayout>

namespace produtos {

namespace {

// Shared by both screens, so money values look the same in each.
const QString kMascaraValor = QStringLiteral("###,###,##0.00");

// An invalid date, such as one that was never filled in, gives empty text.
QString textoData(const QDateTime& d) { return d.isValid() ? d.date().toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// The button has no parent here; the layout it is added to gives it to the dialog, which then owns
// it. The ESC in its text needs no code, because QDialog itself rejects on Escape.
QPushButton* botaoSair(QDialog* d) {
    auto* b = new QPushButton(QStringLiteral("ESC | Sair"));
    QObject::connect(b, &QPushButton::clicked, d, &QDialog::reject);
    return b;
}

}  // namespace

// Builds the serial query with two stacked pages: a blank cover at index 0, shown on opening, and
// the details at index 1. The linha helper adds one captioned row and returns its value label, so
// the order of the calls is the order on screen.
TfrmProduto_consultaserial::TfrmProduto_consultaserial(db::Conexao& conexao, QWidget* pai)
    : QDialog(pai), conexao_(conexao) {
    setObjectName(QStringLiteral("frmProduto_consultaserial"));
    setWindowTitle(QStringLiteral("PRODUTO | Consulta Serial"));
    auto* l = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Informe o Número de Série:")));
    eserial = new QLineEdit;
    topo->addWidget(eserial, 1);
    l->addLayout(topo);
    // Kept as a member because pesquisar switches the page later.
    pilha_ = new QStackedLayout;
    auto* pilha = pilha_;
    capa = new QWidget;
    auto* detalhe = new QWidget;
    auto* f = new QFormLayout(detalhe);
    auto linha = [&](const QString& rotulo) {
        auto* r = new QLabel;
        f->addRow(rotulo, r);
        return r;
    };
    lproduto = linha(QStringLiteral("Produto:"));
    lunidade = linha(QStringLiteral("Unidade:"));
    lmarca = linha(QStringLiteral("Marca:"));
    lfornecedor = linha(QStringLiteral("Fornecedor:"));
    ldatacompra = linha(QStringLiteral("Data da Compra:"));
    lnota = linha(QStringLiteral("Nota Fiscal:"));
    lcusto = linha(QStringLiteral("Preço Custo:"));
    lsituacao = linha(QStringLiteral("Situação:"));
    ldatavenda = linha(QStringLiteral("Data da Venda:"));
    lnumero = linha(QStringLiteral("Número:"));
    lvalor = linha(QStringLiteral("Valor:"));
    lcliente = linha(QStringLiteral("Cliente:"));
    pilha->addWidget(capa);
    pilha->addWidget(detalhe);
    l->addLayout(pilha);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(botaoSair(this));
    l->addLayout(rodape);
    connect(eserial, &QLineEdit::returnPressed, this, &TfrmProduto_consultaserial::pesquisar);
    resize(520, 360);
}

// Looks up the trimmed serial and fills the detail page. When nothing is found it returns before
// touching the page or its labels.
void TfrmProduto_consultaserial::pesquisar() {
    const auto s = consultarSerial(conexao_, eserial->text().trimmed());
    if (!s) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Serial não encontrado!"));
        return;
    }
    // Addresses the page by position, so the detail widget must remain the second one added to the
    // stack.
    pilha_->setCurrentIndex(1);
    lproduto->setText(s->codproduto + QStringLiteral(" - ") + s->produto);
    lunidade->setText(s->unidade);
    lmarca->setText(s->marca);
    lfornecedor->setText(s->codfornecedor);
    ldatacompra->setText(textoData(s->datacompra));
    lnota->setText(s->numeronota);
    lcusto->setText(platform::formatarMascara(s->precocusto.toDouble(), kMascaraValor));
    // Only 1 counts as in stock; every other value is shown as sold. The labels are reused between
    // searches, so both branches must set the same six, or a serial in stock would keep the
    // previous one's sale data.
    if (s->situacao == 1) {
        lsituacao->setText(QStringLiteral("EM ESTOQUE"));
        lsituacao->setStyleSheet(QStringLiteral("color: blue"));
        // An unsold serial shows the product's current price field, while a sold one shows the
        // price held with the serial itself.
        lvalor->setText(platform::formatarMascara(s->precoProduto.toDouble(), kMascaraValor));
        ldatavenda->setText(QStringLiteral("---"));
        lnumero->setText(QStringLiteral("---"));
        lcliente->setText(QStringLiteral("---"));
    } else {
        lsituacao->setText(QStringLiteral("VENDIDO"));
        lsituacao->setStyleSheet(QStringLiteral("color: red"));
        lvalor->setText(platform::formatarMascara(s->precoSerial.toDouble(), kMascaraValor));
        ldatavenda->setText(textoData(s->datavenda));
        lnumero->setText(s->codvenda);
        lcliente->setText(s->cliente);
    }
}

// Builds the batch query: the number field with the count and stock beside it, and a read-only
// grid of sales below. Both figures start at 0 until a search fills them.
TfrmConsultaLote::TfrmConsultaLote(db::Conexao& conexao, QWidget* pai) : QDialog(pai), conexao_(conexao) {
    setObjectName(QStringLiteral("frmConsultaLote"));
    setWindowTitle(QStringLiteral("LOTE | CONSULTA DE VENDAS"));
    auto* l = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Informe o Número do Lote:")));
    elote = new QLineEdit;
    topo->addWidget(elote, 1);
    topo->addWidget(new QLabel(QStringLiteral("Registros:")));
    lregistros = new QLabel(QStringLiteral("0"));
    topo->addWidget(lregistros);
    topo->addWidget(new QLabel(QStringLiteral("Estoque")));
    lestoque = new QLabel(QStringLiteral("0"));
    topo->addWidget(lestoque);
    l->addLayout(topo);
    grade = new QTableWidget(0, 10);
    // The ten captions must stay in step with the list of cells in pesquisar, which is placed by
    // position alone.
    grade->setHorizontalHeaderLabels({QStringLiteral("CÓDIGO"), QStringLiteral("NOME"), QStringLiteral("CODPRODUTO"),
                                      QStringLiteral("LOTE"), QStringLiteral("UNIT"), QStringLiteral("QTDE"),
                                      QStringLiteral("TOTAL"), QStringLiteral("DATA"), QStringLiteral("NOTA FISCAL"),
                                      QStringLiteral("NR. VENDA")});
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->horizontalHeader()->setDefaultSectionSize(78);
    // NOME takes the width the others leave. Nine columns of 78 use 702 of the window's 900, so
    // about 190 remain for the name before margins.
    grade->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    l->addWidget(grade, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(botaoSair(this));
    l->addLayout(rodape);
    connect(elote, &QLineEdit::returnPressed, this, &TfrmConsultaLote::pesquisar);
    resize(900, 480);
}

// Fills the grid with the sales of the trimmed batch number. An empty sales list is what counts as
// not found.
void TfrmConsultaLote::pesquisar() {
    const ConsultaLote r = consultarLote(conexao_, elote->text().trimmed());
    // Emptied before the result is checked, so rows of the previous batch do not stay under a new
    // number.
    grade->setRowCount(0);
    lregistros->setText(QString::number(r.vendas.size()));
    if (r.vendas.isEmpty()) {
        lestoque->setText(QStringLiteral("0"));
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Lote não encontrado!"));
        return;
    }
    // The stock is optional: a missing value shows as blank, which keeps it apart from a real 0.
    lestoque->setText(r.estoque ? QString::number(*r.estoque) : QString());
    for (const VendaLote& v : r.vendas) {
        // The row count before the insert is the index of the new last row: with 3 rows present,
        // the new one is row 3. The sales so keep the order of the query result.
        const int i = grade->rowCount();
        grade->insertRow(i);
        const QStringList celulas{v.codcliente, v.nome, v.codproduto, v.lote,
                                  platform::formatarMascara(v.unitario.toDouble(), kMascaraValor),
                                  QString::number(v.qtde),
                                  platform::formatarMascara(v.total.toDouble(), kMascaraValor), textoData(v.data), v.cupom,
                                  v.codnota};
        // The table takes ownership of each item it is given, so nothing is deleted here.
        for (int c = 0; c < celulas.size(); ++c)
            grade->setItem(i, c, new QTableWidgetItem(celulas[c]));
    }
}

}  // namespace produtos
