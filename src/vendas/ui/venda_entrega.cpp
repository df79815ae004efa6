/*
 * Shows the items of a sale with the quantity leaving now, keeps each balance in step and prints
 * the delivery guide. linhas_ is the data and the grid its view: mostrar fills the cells,
 * celulaMudou takes an edit back, and mostrando_ keeps the program's own cell writes from being
 * handled as edits. Printing goes through imprimirGuiaNaTela, which works from the context and
 * lines it is given and needs no window of this class. abrirGuiaEntrega runs the dialog modally
 * and converts its lines without looking at the result, so closing it counts the same as printing;
 * guiaEntregaNota prepares an invoice for that same route.
 */
#include "vendas/ui/venda_entrega.h"

#include "core/codigos.h"
#include "core/configuracoes.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/ui/aplicacao.h"
#include "platform/impressora_bruta.h"
#include "platform/mascara.h"
#include "platform/ui/visualizador.h"
#include "vendas/ui/apoio_telas_venda.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vendas {

// The base delegate moves the cell's value in and out through the editor's value property, so an
// edited cell stays a double and displayText keeps formatting it.
QWidget* DelegadoQtde::createEditor(QWidget* pai, const QStyleOptionViewItem&, const QModelIndex&) const {
    auto* e = new QDoubleSpinBox(pai);
    e->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    e->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Two decimals are the floor: a setting of 0 still gives 2, a setting of 3 gives 3, and 2 is
    // used when there is no module to ask.
    e->setDecimals(core::temModulo() ? std::max(core::frmmodulo().vcasas_qtde, 2) : 2);
    e->setRange(0, 999999999);
    e->setAlignment(Qt::AlignRight);
    return e;
}

QString DelegadoQtde::displayText(const QVariant& valor, const QLocale& local) const {
    // The delegate serves the whole grid, so the text columns also come through here and keep the
    // default display.
    if (valor.typeId() == QMetaType::Double)
        return apoio::textoQtde(valor.toDouble());
    return QStyledItemDelegate::displayText(valor, local);
}

// The widgets are created without a parent; the layout gives them one once it is installed on a
// window, so the caller has to install it.
OpcoesGuia montarOpcoesGuia(QBoxLayout* l) {
    OpcoesGuia o;
    o.modelo = new QComboBox;
    o.modelo->setObjectName(QStringLiteral("cbmodelo"));
    o.modelo->addItems(core::listaEntregaImpressao());
    o.vias = new QSpinBox;
    o.vias->setObjectName(QStringLiteral("evias"));
    o.vias->setRange(0, 100);
    // These defaults hold when there is no module or a read fails. If only the second read throws,
    // the configured model is kept with 1 copy.
    int modelo = 0, vias = 1;
    if (core::temModulo()) {
        core::Tfrmmodulo& m = core::frmmodulo();
        try {
            modelo = core::configInteiro(m.Conexao, QStringLiteral("ENTREGA_IMPRESSAO"));
            vias = core::configInteiro(m.Conexao, QStringLiteral("ENTREGA_VIAS"));
        } catch (const std::exception& e) {
            core::dialogos().erro(QStringLiteral("Erro"), core::textoDoErro(e));
        }
    }
    // A setting outside the list selects nothing: with three entries, 3 becomes -1, and
    // bimprimirClick then asks for a model before printing.
    o.modelo->setCurrentIndex(modelo >= 0 && modelo < o.modelo->count() ? modelo : -1);
    // The spin box clamps to its range, so a setting of 150 shows 100.
    o.vias->setValue(vias);
    auto* rotulo = new QLabel(QStringLiteral("Modelo da Impressão:"));
    rotulo->setBuddy(o.modelo);
    l->addWidget(rotulo);
    l->addWidget(o.modelo, 1);
    auto* rv = new QLabel(QStringLiteral("Vias:"));
    rv->setBuddy(o.vias);
    l->addWidget(rv);
    l->addWidget(o.vias);
    return o;
}

bool imprimirGuiaNaTela(QWidget* pai, CabecalhoGuia c, const std::vector<LinhaGuia>& linhas, ModeloGuia modelo,
                        int vias) {
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        const std::optional<ClienteGuia> cliente = lerClienteGuia(m.Conexao, c.codcliente);
        if (!cliente) {
            core::dialogos().erro(QStringLiteral("Erro"), kClienteGuiaAusente);
            return false;
        }
        // c is this function's own copy, so the client read here does not reach the caller's
        // context.
        c.cliente = *cliente;
        // The page model goes to the on-screen viewer and ignores vias; the result is true once
        // the viewer call returns without throwing.
        if (modelo == ModeloGuia::Pagina) {
            const platform::Dados dados =
                dadosGuiaPagina(m.Conexao, m.ConexaoLocal, c, linhas, QDate::currentDate());
            platform::visualizarRelatorio(pai, montarGuiaPagina(dados), QStringLiteral("Guia de Entrega"));
            return true;
        }
        FormatoGuia f;
        f.fantasia = m.vemp_fantasia;
        f.endereco = m.vemp_endereco;
        f.cidade = m.vemp_cidade;
        f.cep = m.vemp_cep;
        f.telefone = m.vemp_telefone;
        f.mascaraQtde = apoio::mascaraQtde();
        f.subirPapel = core::configInteiro(m.Conexao, QStringLiteral("BOBINA_SUBIRPAPEL"));
        // One reading of the clock serves both date and time, so they cannot fall on different
        // sides of midnight.
        const QDateTime agora = QDateTime::currentDateTime();
        imprimirGuia(m.vporta_impressora, modelo, c, linhas, f, vias, agora.date(), agora.time());
        return true;
    } catch (const platform::ErroImpressora& e) {
        // Either catch ends in false, which keeps the delivery window open for another try.
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), core::textoDoErro(e));
    }
    return false;
}

namespace {

// The order must match the header labels and the valores array in mostrar, and the quantities must
// stay last because cells from cVendido on are right-aligned.
enum Coluna { cItem, cCodigo, cProduto, cUnidade, cVendido, cEntregue, cSaldo };

}  // namespace

TfrmVenda_Entrega::TfrmVenda_Entrega(const CabecalhoGuia& cabecalho, QWidget* pai)
    : QDialog(pai), cabecalho_(cabecalho) {
    setObjectName(QStringLiteral("frmVenda_Entrega"));
    setWindowTitle(QStringLiteral("VENDA | Controle de Entrega"));
    resize(820, 460);
    auto* l = new QVBoxLayout(this);

    grade = new QTableWidget(0, 7, this);
    grade->setObjectName(QStringLiteral("grade"));
    grade->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Código"), QStringLiteral("Produto"),
                                      QStringLiteral("Un."), QStringLiteral("Vendido"), QStringLiteral("Entregue"),
                                      QStringLiteral("Saldo")});
    // The grid does not take ownership of a delegate, hence the grid as its parent.
    grade->setItemDelegate(new DelegadoQtde(grade));
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    // EditKeyPressed is left out because Qt gives it the F2 key, which prints here.
    grade->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked | QAbstractItemView::AnyKeyPressed);
    grade->verticalHeader()->hide();
    grade->horizontalHeader()->setSectionResizeMode(cProduto, QHeaderView::Stretch);
    grade->setContextMenuPolicy(Qt::CustomContextMenu);
    l->addWidget(grade, 1);

    auto* opcoes = new QHBoxLayout;
    const OpcoesGuia o = montarOpcoesGuia(opcoes);
    cbmodelo = o.modelo;
    evias = o.vias;
    opcoes->addStretch();
    bimprimir = new QPushButton(QStringLiteral("F2 | Imprimir"));
    bimprimir->setObjectName(QStringLiteral("bimprimir"));
    bsair = new QPushButton(QStringLiteral("ESC | Sair"));
    bsair->setObjectName(QStringLiteral("bsair"));
    for (QPushButton* b : {bimprimir, bsair}) {
        // Push buttons in a dialog are auto-default, so without this Enter could press one of
        // them, for instance while quantities are being typed.
        b->setAutoDefault(false);
        opcoes->addWidget(b);
    }
    l->addLayout(opcoes);

    connect(bimprimir, &QPushButton::clicked, this, &TfrmVenda_Entrega::bimprimirClick);
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    connect(grade, &QTableWidget::cellChanged, this, &TfrmVenda_Entrega::celulaMudou);
    connect(grade, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Imprimir"), this, &TfrmVenda_Entrega::bimprimirClick);
        menu.addAction(QStringLiteral("Cancelar"), this, &QDialog::reject);
        // The position arrives in viewport coordinates, so it is the viewport that maps it to the
        // screen.
        menu.exec(grade->viewport()->mapToGlobal(p));
    });
}

void TfrmVenda_Entrega::definirLinhas(std::vector<LinhaGuia> linhas) {
    linhas_ = std::move(linhas);
    mostrar();
    if (!linhas_.empty())
        grade->setCurrentCell(0, cEntregue);
}

void TfrmVenda_Entrega::mostrar() {
    // setItem emits cellChanged; without the flag every cell filled would come back through
    // celulaMudou.
    mostrando_ = true;
    grade->setRowCount(int(linhas_.size()));
    for (int i = 0; i < int(linhas_.size()); ++i) {
        const LinhaGuia& g = linhas_[size_t(i)];
        const QVariant valores[] = {g.item, g.codigo, g.produto, g.unidade, g.qtdeVendida, g.qtdeEntregue, g.qtdeSaldo};
        for (int c = 0; c < 7; ++c) {
            auto* it = new QTableWidgetItem;
            // The raw value goes in, not its text, so quantities stay numbers for the delegate and
            // for the reading in celulaMudou.
            it->setData(Qt::EditRole, valores[c]);
            if (c >= cVendido)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c != cEntregue)
                it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            grade->setItem(i, c, it);
        }
    }
    grade->resizeColumnToContents(cProduto);
    mostrando_ = false;
}

void TfrmVenda_Entrega::celulaMudou(int linha, int coluna) {
    if (mostrando_ || coluna != cEntregue || linha < 0 || linha >= int(linhas_.size()))
        return;
    LinhaGuia& g = linhas_[size_t(linha)];
    g.qtdeEntregue = grade->item(linha, coluna)->data(Qt::EditRole).toDouble();
    conferirEntregueGuia(g);
    // Writing the delivered cell would call this method again. Both cells are rewritten from g
    // after conferirEntregueGuia, so the grid shows what will be printed and returned.
    mostrando_ = true;
    grade->item(linha, cEntregue)->setData(Qt::EditRole, g.qtdeEntregue);
    grade->item(linha, cSaldo)->setData(Qt::EditRole, g.qtdeSaldo);
    mostrando_ = false;
}

void TfrmVenda_Entrega::bimprimirClick() {
    // a quantity still being typed counts
    bimprimir->setFocus();
    const int modelo = cbmodelo->currentIndex();
    if (modelo < 0) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Favor escolher o modelo da impressão!"));
        return;
    }
    // The list index is cast straight to ModeloGuia, so the order of listaEntregaImpressao must
    // follow the values of that enum. Only a successful print closes the window.
    if (imprimirGuiaNaTela(this, cabecalho_, linhas_, static_cast<ModeloGuia>(modelo), evias->value()))
        accept();
}

void TfrmVenda_Entrega::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F2) {
        bimprimirClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

std::vector<produtos::Entrega> abrirGuiaEntrega(QWidget* pai, const CabecalhoGuia& cabecalho,
                                                const std::vector<ItemGuia>& itens) {
    TfrmVenda_Entrega guia(cabecalho, pai);
    guia.definirLinhas(linhasGuia(itens));
    guia.exec();
    // The dialog is on the stack and only hidden after exec, so its lines can still be read here.
    return entregasDaGuia(guia.linhas());
}

std::vector<produtos::Entrega> guiaEntregaNota(QWidget* pai, const fiscal::NotaSaida& nota,
                                               const std::vector<fiscal::LinhaEntrega>& linhas) {
    CabecalhoGuia c;
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        c = cabecalhoGuiaNota(m.Conexao, nota);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), core::textoDoErro(e));
        // The guide still opens when its context cannot be read, with just the code, date and
        // client taken from the invoice itself.
        c.codvenda = nota.codigo;
        c.dataVenda = nota.data;
        c.codcliente = nota.codcliente;
    }
    std::vector<ItemGuia> itens;
    for (const fiscal::LinhaEntrega& l : linhas)
        itens.push_back({core::zerarcodigo(QString::number(l.item), 3), l.codigo, l.produto, l.unidade, l.qtdeVendida});
    return abrirGuiaEntrega(pai, c, itens);
}

}  // namespace vendas
