/*
 * Shows a client's past sales in an upper grid and the products of the chosen sale in a lower one.
 * The constructor only builds and wires the widgets; the first showEvent takes the client from the
 * shared module object and loads historico_, so the caller must set cod_cli_orc and orc_cliente
 * before opening the dialog. Rows of gvendas stand in the same order as historico_.vendas, and
 * mostrarProdutos relies on that to turn a row into a sale.
 */
#include "orcamentos/ui/historico.h"

#include "cadastros/historico_cliente.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "vendas/ui/apoio_telas_venda.h"
#include "vendas/ui/grade_lista.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orcamentos {

TfrmHistorico::TfrmHistorico(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmHistorico"));
    setWindowTitle(QStringLiteral("Historico de Vendas"));
    auto* l = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    ltitulo = new QLabel(QStringLiteral("Histórico de Vendas | Cliente : "));
    QFont negrito = ltitulo->font();
    negrito.setBold(true);
    ltitulo->setFont(negrito);
    topo->addWidget(ltitulo, 1);
    auto* rotuloTotal = new QLabel(QStringLiteral("TOTAL"));
    rotuloTotal->setFont(negrito);
    topo->addWidget(rotuloTotal);
    ltotal = new QLabel;
    ltotal->setFont(negrito);
    ltotal->setMinimumWidth(120);
    ltotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    topo->addWidget(ltotal);
    l->addLayout(topo);

    gvendas = gradeLista({QStringLiteral("CODIGO"), QStringLiteral("CLIENTE"), QStringLiteral("DATA"),
                         QStringLiteral("TOTAL")},
                        this);
    gvendas->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    l->addWidget(gvendas, 1);
    gprodutos = gradeLista({QStringLiteral("CODIGO"), QStringLiteral("PRODUTO"), QStringLiteral("UN"),
                           QStringLiteral("QTDE"), QStringLiteral("PREÇO"), QStringLiteral("TOTAL"),
                           QStringLiteral("SERIAL")},
                          this);
    gprodutos->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    gprodutos->setColumnWidth(0, 70);
    gprodutos->setColumnWidth(2, 40);
    l->addWidget(gprodutos, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    bfechar = new QPushButton(QStringLiteral("Fechar"));
    // Without this, Enter in the dialog could press the button and close the window, because
    // QDialog makes its push buttons auto-default.
    bfechar->setAutoDefault(false);
    botoes->addWidget(bfechar);
    l->addLayout(botoes);
    connect(bfechar, &QPushButton::clicked, this, &QDialog::accept);
    connect(gvendas, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) { mostrarProdutos(linha); });
    resize(760, 560);
}

void TfrmHistorico::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Qt sends a show event each time the window is shown again. The flag is raised before the
    // read, so a failed read is not repeated by a later show either.
    if (mostrado_)
        return;
    mostrado_ = true;
    core::Tfrmmodulo& m = core::frmmodulo();
    codcliente_ = m.cod_cli_orc;
    ltitulo->setText(QStringLiteral("Histórico de Vendas | Cliente : ") + m.orc_cliente);
    try {
        historico_ = historicoDoCliente(m.Conexao, codcliente_);
        // The read is closed with confirmar when it succeeds and with desfazer when it fails;
        // mostrarProdutos follows the same pattern.
        m.Conexao.confirmar();
    } catch (const std::exception& ex) {
        m.Conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Erro"), vendas::apoio::textoErro(ex));
        return;
    }
    ltotal->setText(core::textoMascara(historico_.total, QStringLiteral("###,###,##0.00")));
    gvendas->setRowCount(int(historico_.vendas.size()));
    for (int r = 0; r < int(historico_.vendas.size()); ++r) {
        const VendaHistorico& v = historico_.vendas[std::size_t(r)];
        celulaLista(gvendas, r, 0, v.CODIGO);
        celulaLista(gvendas, r, 1, v.CODCLIENTE);
        celulaLista(gvendas, r, 2, v.DATA.toString(QStringLiteral("dd/MM/yyyy")));
        celulaLista(gvendas, r, 3, vendas::apoio::textoValor(v.TOTAL), true);
    }
    // The total has already been written at this point; the product grid is left as built, since
    // there is no sale to open.
    if (historico_.vendas.empty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Não foi encontrado nenhum registro!"));
        return;
    }
    gvendas->setCurrentCell(0, 0);
    gvendas->setFocus();
    // Moving the current cell does not raise cellDoubleClicked, so the first sale's products have
    // to be asked for here.
    mostrarProdutos(0);
}

// A row outside the loaded sales is ignored. The products are read before the grid is touched, so
// after a failed read it still holds those of the sale shown earlier.
void TfrmHistorico::mostrarProdutos(int linha) {
    if (linha < 0 || linha >= int(historico_.vendas.size()))
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    QList<cadastros::ProdutoComprado> produtos;
    try {
        produtos = cadastros::produtosComprados(m.Conexao, codcliente_, historico_.vendas[std::size_t(linha)].CODIGO);
        m.Conexao.confirmar();
    } catch (const std::exception& ex) {
        m.Conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Erro"), vendas::apoio::textoErro(ex));
        return;
    }
    // Setting the count first also drops leftover rows: going from a sale of five products to one
    // of two removes the last three.
    gprodutos->setRowCount(int(produtos.size()));
    for (int r = 0; r < produtos.size(); ++r) {
        const cadastros::ProdutoComprado& p = produtos[r];
        celulaLista(gprodutos, r, 0, p.CODPRODUTO);
        celulaLista(gprodutos, r, 1, p.PRODUTO);
        celulaLista(gprodutos, r, 2, p.UNIDADE);
        celulaLista(gprodutos, r, 3, vendas::apoio::textoQtde(p.QTDE), true);
        celulaLista(gprodutos, r, 4, vendas::apoio::textoValor(p.UNITARIO), true);
        celulaLista(gprodutos, r, 5, vendas::apoio::textoValor(p.TOTAL), true);
        celulaLista(gprodutos, r, 6, p.SERIAL);
    }
}

}  // namespace orcamentos
