#include "produtos/ui/industrializacao_pedidos.h"

#include "core/dialogos.h"
#include "core/numeros.h"
#include "produtos/ui/industrializacao_pedido.h"
#include "produtos/ui/telas_comuns.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace produtos {

namespace {

QString dinheiro(core::Moeda v) { return core::textoMascara(v, QStringLiteral("###,###,##0.00")); }

}  // namespace

PaginaPedidosProducao::PaginaPedidosProducao(db::Conexao& conexao, db::Conexao& econexao2, db::Conexao& ConexaoLocal,
                                             QWidget* pai)
    : QWidget(pai), conexao_(conexao), econexao2_(econexao2), ConexaoLocal_(ConexaoLocal) {
    setObjectName(QStringLiteral("paginaPedidos"));
    auto* raiz = new QVBoxLayout(this);
    auto* corpo = new QHBoxLayout;
    gpedidos = tabelaLista(QStringLiteral("gpedidos"), {QStringLiteral("PEDIDO"), QStringLiteral("CLIENTE")});
    gpedidos->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    gpedidos->setMinimumWidth(360);
    corpo->addWidget(gpedidos);
    auto* direita = new QVBoxLayout;
    gitens = tabelaLista(QStringLiteral("gitens"),
                         {QStringLiteral("REF."), QStringLiteral("PRODUTO"), QStringLiteral("TAM"),
                          QStringLiteral("QTDE"), QStringLiteral("VALOR"), QStringLiteral("TOTAL")});
    gitens->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    direita->addWidget(gitens, 1);
    auto* total = new QHBoxLayout;
    total->addStretch();
    total->addWidget(new QLabel(QStringLiteral("Total do Pedido - R$:")));
    ltotal = new QLabel;
    ltotal->setObjectName(QStringLiteral("ltotal"));
    ltotal->setMinimumWidth(100);
    ltotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    total->addWidget(ltotal);
    direita->addLayout(total);
    auto* dados = new QGroupBox;
    auto* f = new QFormLayout(dados);
    lrepresentante = new QLabel;
    ldata = new QLabel;
    lentrega = new QLabel;
    lcondicao = new QLabel;
    lresponsavel = new QLabel;
    f->addRow(QStringLiteral("REPRESENTANTE :"), lrepresentante);
    f->addRow(QStringLiteral("DATA DO PEDIDO :"), ldata);
    f->addRow(QStringLiteral("PREVISÃO DE ENTREGA :"), lentrega);
    f->addRow(QStringLiteral("COND. DE PAGAMENTO :"), lcondicao);
    f->addRow(QStringLiteral("RESPONSÁVEL :"), lresponsavel);
    direita->addWidget(dados);
    corpo->addLayout(direita, 1);
    raiz->addLayout(corpo, 1);
    auto* comandos = new QHBoxLayout;
    bincluir = botaoTela(QStringLiteral("Incluir"), QStringLiteral("bincluir"));
    balterar = botaoTela(QStringLiteral("Alterar"), QStringLiteral("balterar"));
    bproducao = botaoTela(QStringLiteral("M. de Produção"), QStringLiteral("bproducao"));
    bprocessa = botaoTela(QStringLiteral("Processa"), QStringLiteral("bprocessa"));
    bexcluir = botaoTela(QStringLiteral("Excluir"), QStringLiteral("bexcluir"));
    for (QPushButton* b : {bincluir, balterar, bproducao, bprocessa, bexcluir})
        comandos->addWidget(b);
    comandos->addStretch();
    raiz->addLayout(comandos);

    editarPedido = [this](PedidoProducao& p, bool novo) {
        Tfrmindustrializacao_pedido d(conexao_, econexao2_, p, novo, this);
        if (d.exec() != QDialog::Accepted)
            return false;
        p = d.pedido();
        return true;
    };
    mostrarRelatorio = [](const platform::Documento& doc) {
        if (const platform::FuncaoSaida& saida = platform::saida())
            saida(doc, platform::OpcoesSaida{});
    };
    connect(bincluir, &QPushButton::clicked, this, &PaginaPedidosProducao::incluir);
    connect(balterar, &QPushButton::clicked, this, &PaginaPedidosProducao::alterar);
    connect(bproducao, &QPushButton::clicked, this, &PaginaPedidosProducao::imprimirGradeCorte);
    // "Processa" and "Excluir" have no action on this page
    connect(gpedidos, &QTableWidget::currentCellChanged, this, [this] { mostrarAtual(); });
    recarregar();
}

void PaginaPedidosProducao::recarregar() {
    pedidos_ = pedidosProducaoAbertos(conexao_);
    gpedidos->setRowCount(int(pedidos_.size()));
    for (int i = 0; i < pedidos_.size(); ++i) {
        gpedidos->setItem(i, 0, new QTableWidgetItem(pedidos_.at(i).PEDIDO));
        gpedidos->setItem(i, 1, new QTableWidgetItem(pedidos_.at(i).cliente));
    }
    if (!pedidos_.isEmpty())
        gpedidos->selectRow(0);
    mostrarAtual();
}

void PaginaPedidosProducao::mostrarAtual() {
    const int i = gpedidos->currentRow();
    atual_.reset();
    if (i >= 0 && i < pedidos_.size())
        atual_ = lerPedidoProducao(conexao_, pedidos_.at(i).CODIGO);
    const PedidoProducao p = atual_.value_or(PedidoProducao{});
    gitens->setRowCount(int(p.itens.size()));
    for (int r = 0; r < p.itens.size(); ++r) {
        const ItemPedidoProducao& it = p.itens.at(r);
        const QStringList v = {it.codbarra, it.produto, it.TAMANHO, QString::number(it.QUANTIDADE), dinheiro(it.VALOR),
                               dinheiro(it.TOTAL)};
        for (int c = 0; c < v.size(); ++c) {
            auto* w = new QTableWidgetItem(v.at(c));
            if (c >= 3)
                w->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            gitens->setItem(r, c, w);
        }
    }
    ltotal->setText(atual_ ? dinheiro(totalizarPedidoProducao(p).total) : QString());
    lrepresentante->setText(p.representante);
    ldata->setText(p.DATA_PEDIDO.date().toString(QStringLiteral("dd/MM/yyyy")));
    lentrega->setText(p.DATA_ENTREGA.date().toString(QStringLiteral("dd/MM/yyyy")));
    lcondicao->setText(p.CONDICAO_PAGAMENTO);
    lresponsavel->setText(p.RESPONSAVEL);
}

void PaginaPedidosProducao::incluir() {
    PedidoProducao p = novoPedidoProducao(conexao_, agora());
    if (editarPedido(p, true)) {
        recarregar();
        gpedidos->selectRow(0);
    }
}

void PaginaPedidosProducao::alterar() {
    if (!atual_)
        return;
    PedidoProducao p = *atual_;
    const QString codigo = p.CODIGO;
    if (editarPedido(p, false)) {
        recarregar();
        for (int i = 0; i < pedidos_.size(); ++i)
            if (pedidos_.at(i).CODIGO == codigo)
                gpedidos->selectRow(i);
    }
}

void PaginaPedidosProducao::imprimirGradeCorte() {
    try {
        const auto [de, ate] = periodo();
        const platform::Dados dados =
            dadosGradeCorte(conexao_, ConexaoLocal_, de, ate, atual_ ? atual_->RESPONSAVEL : QString());
        const platform::Modelo modelo =
            platform::abrirModelo(QStringLiteral("rel\\F000194.fr3"), platform::SemModelo::Erro);
        mostrarRelatorio(platform::montar(modelo, dados));
    } catch (const platform::ErroRelatorio& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
}

}  // namespace produtos
