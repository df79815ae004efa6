// The price query screen and the product picture window.
#include "produtos/ui/produto_consultapreco.h"

#include "cadastros/ui/xloc_servico.h"
#include "core/configuracoes.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "platform/caminhos.h"
#include "platform/mascara.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace produtos {

// The bytes are tried as an image first and read as a UTF-8 path only when that fails. An empty
// FOTO returns at once, so no empty path is looked up.
QImage imagemDoProduto(const QByteArray& foto) {
    QImage i;
    if (foto.isEmpty() || i.loadFromData(foto))
        return i;
    // the screens that keep a path in FOTO
    i.load(platform::mapearCaminho(QString::fromUtf8(foto).trimmed()));
    return i;
}

Tfrmproduto_foto::Tfrmproduto_foto(const QImage& img, QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmproduto_foto"));
    setWindowTitle(QStringLiteral("PRODUTO"));
    auto* l = new QVBoxLayout(this);
    imagem = new QLabel;
    imagem->setAlignment(Qt::AlignCenter);
    // The picture is fitted into 480 by 480 with its proportions kept, and small ones are
    // enlarged: 1200x800 becomes 480x320, and 100x200 becomes 240x480.
    imagem->setPixmap(QPixmap::fromImage(img.scaled(480, 480, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    l->addWidget(imagem);
}

// Lays out the search row, the result grid with the supplier and brand list beside it, and the
// detail labels, then connects them. The grid's current row drives the labels and the photo button
// through mostrarAtual.
Tfrmproduto_consultapreco::Tfrmproduto_consultapreco(db::Conexao& conexao, QWidget* pai)
    : QDialog(pai), conexao_(conexao) {
    setObjectName(QStringLiteral("frmproduto_consultapreco"));
    setWindowTitle(QStringLiteral("PRODUTO | Consulta de Preço e Estoque"));
    auto* l = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("CONSULTA DE PREÇOS"));
    QFont ft = titulo->font();
    ft.setBold(true);
    ft.setPointSize(ft.pointSize() + 6);
    titulo->setFont(ft);
    l->addWidget(titulo);
    auto* busca = new QHBoxLayout;
    localizarPor = new QComboBox;
    // busca() casts the position in this combo to BuscaPreco, so the order here and in the enum
    // must agree. showEvent also selects CÓD.BARRAS by its position, 2.
    localizarPor->addItems({QStringLiteral("NOME"), QStringLiteral("CODIGO"), QStringLiteral("CÓD.BARRAS"),
                            QStringLiteral("FORNECEDOR"), QStringLiteral("MARCA")});
    referencia = new QComboBox;
    // Position 1, PARTE, is what the searches pass on as true; a new entry placed before it would
    // change their meaning.
    referencia->addItems({QStringLiteral("INÍCIO"), QStringLiteral("PARTE")});
    eloc = new QLineEdit;
    auto* c1 = new QVBoxLayout;
    c1->addWidget(new QLabel(QStringLiteral("F3 | LOCALIZAR POR")));
    c1->addWidget(localizarPor);
    auto* c2 = new QVBoxLayout;
    c2->addWidget(new QLabel(QStringLiteral("F4 | REFERÊNCIA")));
    c2->addWidget(referencia);
    auto* c3 = new QVBoxLayout;
    c3->addWidget(new QLabel(QStringLiteral("F5 | INFORME OS PARÂMETROS DA PESQUISA")));
    c3->addWidget(eloc);
    busca->addLayout(c1);
    busca->addLayout(c2);
    busca->addLayout(c3, 1);
    busca->addWidget(new QLabel(QStringLiteral("* | TODOS\nESC | FECHAR/VOLTAR")));
    l->addLayout(busca);
    auto* meio = new QHBoxLayout;
    grade = new QTableWidget(0, 6);
    grade->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Cód.Barras"), QStringLiteral("Produto"),
                                      QStringLiteral("Un."), QStringLiteral("Estoque"), QStringLiteral("Preço-R$")});
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    lista = new QListWidget;
    lista->setMaximumWidth(260);
    lista->hide();
    meio->addWidget(grade, 1);
    meio->addWidget(lista);
    l->addLayout(meio, 1);
    auto* det = new QFormLayout;
    auto rotulo = [&](const QString& t) {
        auto* r = new QLabel;
        det->addRow(t, r);
        return r;
    };
    lfornecedor = rotulo(QStringLiteral("Fornecedor:"));
    llocalizacao = rotulo(QStringLiteral("Localização:"));
    lcodbarra = rotulo(QStringLiteral("Cód.Barras:"));
    lsecao = rotulo(QStringLiteral("Seção:"));
    lpreco = rotulo(QStringLiteral("Preço - R$:"));
    lestoque = rotulo(QStringLiteral("Estoque:"));
    for (QLabel* g : {lpreco, lestoque}) {
        QFont f = g->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 6);
        g->setFont(f);
        // Without this the label would not paint its background, and the stock colour set in
        // mostrarAtual would not show.
        g->setAutoFillBackground(true);
    }
    auto* baixo = new QHBoxLayout;
    baixo->addLayout(det, 1);
    bfoto = new QPushButton(QStringLiteral("FOTO DO PRODUTO"));
    bservicos = new QPushButton(QStringLiteral("Serviços - Consulta de Preço"));
    auto* cb = new QVBoxLayout;
    cb->addWidget(bfoto);
    cb->addWidget(bservicos);
    cb->addStretch();
    baixo->addLayout(cb);
    l->addLayout(baixo);
    // Stays off until mostrarAtual meets a row with a picture; F8 obeys the same state.
    bfoto->setEnabled(false);
    connect(bfoto, &QPushButton::clicked, this, &Tfrmproduto_consultapreco::mostrarFoto);
    connect(bservicos, &QPushButton::clicked, this, [this] {
        cadastros::Tfrmxloc_servico(this).exec();
        eloc->setFocus();
    });
    connect(eloc, &QLineEdit::textChanged, this, &Tfrmproduto_consultapreco::listarCadastros);
    connect(grade, &QTableWidget::currentCellChanged, this, &Tfrmproduto_consultapreco::mostrarAtual);
    connect(localizarPor, &QComboBox::currentIndexChanged, this, [this] {
        // The listed names belong to the previous kind of search, so they must not stay selectable
        // under the new one.
        lista->hide();
        eloc->setFocus();
    });
    // The filter takes Enter before the dialog sees it; QDialog would otherwise use that key to
    // press its default button.
    eloc->installEventFilter(this);
    lista->installEventFilter(this);
    grade->installEventFilter(this);
    resize(980, 600);
}

BuscaPreco Tfrmproduto_consultapreco::busca() const { return static_cast<BuscaPreco>(localizarPor->currentIndex()); }

// Each showing starts with an empty grid. A RAMO_ATIVIDADE setting of 2 preselects the bar code
// search; other values leave the combo as it is.
void Tfrmproduto_consultapreco::showEvent(QShowEvent* e) {
    preencher({});
    try {
        if (core::configInteiro(conexao_, QStringLiteral("RAMO_ATIVIDADE")) == 2)
            localizarPor->setCurrentIndex(2);
    } catch (const std::exception&) {
        // a settings row that cannot be read leaves the search on the name
    }
    eloc->setFocus();
    QDialog::showEvent(e);
}

// Replaces the results. linhas_ and the grid share their row numbers, which mostrarAtual,
// pesquisar and mostrarFoto rely on, so the grid must not be sorted on its own.
void Tfrmproduto_consultapreco::preencher(const QList<LinhaConsultaPreco>& linhas) {
    // Set before the grid changes, because changing rows can fire currentCellChanged and
    // mostrarAtual would then read the old list.
    linhas_ = linhas;
    grade->setRowCount(0);
    grade->setRowCount(static_cast<int>(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        const auto& p = linhas[i];
        // The order must follow the grid's header. Positions 4 and 5, stock and price, are the
        // right-aligned ones below.
        const QStringList c{p.codigo, p.codbarra, p.produto, p.unidade,
                            platform::formatarMascara(p.estoque, QStringLiteral("###,###,##0.000")),
                            platform::formatarMascara(p.precovenda.toDouble(), QStringLiteral("###,###,##0.00"))};
        for (int j = 0; j < c.size(); ++j) {
            auto* item = new QTableWidgetItem(c[j]);
            if (j >= 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grade->setItem(i, j, item);
        }
    }
    if (!linhas.isEmpty())
        grade->setCurrentCell(0, 0);
    // Called directly because an empty result selects no cell, and the labels of the previous
    // product must still be cleared.
    mostrarAtual();
}

// Shows the current row's details. Without a valid row it works on a blank record, which empties
// the labels and turns the photo button off.
void Tfrmproduto_consultapreco::mostrarAtual() {
    const int i = grade->currentRow();
    const bool tem = i >= 0 && i < linhas_.size();
    const LinhaConsultaPreco p = tem ? linhas_[i] : LinhaConsultaPreco{};
    lfornecedor->setText(p.fornecedor);
    llocalizacao->setText(p.localizacao);
    lcodbarra->setText(p.codbarra);
    lsecao->setText(p.secao);
    lpreco->setText(tem ? platform::formatarMascara(p.precovenda.toDouble(), QStringLiteral("###,###,##0.00")) : QString());
    lestoque->setText(tem ? platform::formatarMascara(p.estoque, QStringLiteral("###,###,##0.000")) : QString());
    QPalette pal = lestoque->palette();
    // No row gives the dialog's own colour, stock of zero or less gives red, and anything above
    // gives cyan: 0 is red, 0.5 is cyan.
    pal.setColor(QPalette::Window, !tem ? palette().color(QPalette::Window) : p.estoque <= 0 ? QColor(Qt::red) : QColor(Qt::cyan));
    lestoque->setPalette(pal);
    bfoto->setEnabled(tem && p.temFoto);
}

// Runs on every change of the text, but only for supplier and brand searches; the other kinds wait
// for Enter in pesquisar.
void Tfrmproduto_consultapreco::listarCadastros() {
    if (busca() != BuscaPreco::Fornecedor && busca() != BuscaPreco::Marca)
        return;
    lista->clear();
    for (const auto& [codigo, nome] : consultarFornecedoresMarcas(conexao_, busca(), eloc->text(), referencia->currentIndex() == 1)) {
        auto* item = new QListWidgetItem(nome, lista);
        // The code travels with the item because pesquisar searches by code while the list shows
        // only the name.
        item->setData(Qt::UserRole, codigo);
    }
    lista->setVisible(lista->count() > 0);
    // With the first entry selected, Enter in the text field can take it without a visit to the
    // list.
    if (lista->count() > 0)
        lista->setCurrentRow(0);
}

// Enter has two stages for suppliers and brands. With the list open, it loads the products of the
// selected entry and closes the list; pressed again, it puts the current product's code and name
// in vretorno1 and vretorno2. The other kinds query the products directly.
void Tfrmproduto_consultapreco::pesquisar() {
    if (busca() == BuscaPreco::Fornecedor || busca() == BuscaPreco::Marca) {
        if (!lista->isVisible()) {
            const int i = grade->currentRow();
            if (i >= 0 && i < linhas_.size()) {
                core::frmmodulo().vretorno1 = linhas_[i].codigo;
                core::frmmodulo().vretorno2 = linhas_[i].produto;
            }
            return;
        }
        if (QListWidgetItem* item = lista->currentItem())
            preencher(produtosDoCadastro(conexao_, busca(), item->data(Qt::UserRole).toString()));
        lista->hide();
        eloc->setFocus();
        return;
    }
    preencher(consultarPrecos(conexao_, busca(), eloc->text().trimmed(), referencia->currentIndex() == 1));
}

// Reads the picture only on request, since the result rows carry just the temFoto flag.
void Tfrmproduto_consultapreco::mostrarFoto() {
    const int i = grade->currentRow();
    if (i < 0 || i >= linhas_.size())
        return;
    QImage img;
    try {
        img = imagemDoProduto(fotoProduto(conexao_, linhas_[i].codigo));
    } catch (const std::exception&) {
    }
    // A failed read leaves img null, so it ends in the same message as a picture that cannot be
    // loaded.
    if (img.isNull()) {
        core::dialogos().erro(QStringLiteral("Aviso"), QStringLiteral("Caminho inválido!"));
    } else {
        Tfrmproduto_foto(img, this).exec();
    }
    grade->setFocus();
}

// Handles the keys that mean something different in each widget. Returning true stops the key
// there.
bool Tfrmproduto_consultapreco::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if ((o == eloc || o == lista) && (k == Qt::Key_Return || k == Qt::Key_Enter)) {
            pesquisar();
            return true;
        }
        if (o == eloc && k == Qt::Key_Down) {
            (lista->isVisible() ? static_cast<QWidget*>(lista) : grade)->setFocus();
            return true;
        }
        // Escape in the grid or list only goes back to the text field. From the field it reaches
        // keyPressEvent, which closes the window, so leaving from the grid takes two presses.
        if ((o == grade || o == lista) && k == Qt::Key_Escape) {
            eloc->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Receives the keys that the focused widget and the filter did not use, which makes the function
// keys work across the window.
void Tfrmproduto_consultapreco::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F3:
        localizarPor->setFocus();
        localizarPor->showPopup();
        return;
    case Qt::Key_F4:
        referencia->setFocus();
        referencia->showPopup();
        return;
    case Qt::Key_F5:
        eloc->setFocus();
        return;
    case Qt::Key_F8:
        if (bfoto->isEnabled())
            mostrarFoto();
        return;
    case Qt::Key_F9:
        bservicos->click();
        return;
    case Qt::Key_Escape:
        // Clears a product left there by pesquisar, so closing with Escape hands back no choice.
        core::frmmodulo().vretorno1.clear();
        core::frmmodulo().vretorno2.clear();
        reject();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

}  // namespace produtos
