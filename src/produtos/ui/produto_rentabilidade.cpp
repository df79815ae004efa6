/*
 * Keeps the split of a bought product into other products and a loss, one percentage per row, and
 * lets the user edit it as part of the product's edit. carregar reads the rows into lida_ and
 * atual_; the handlers change atual_ and set alterada_, and mostrar draws the table again from it.
 * Each change first asks garantirEdicao, so one made while browsing starts the edit or is dropped.
 * The rows reach the database with the product's save, which collects the box through lerColunas
 * and both lists through pendentes.
 */
#include "produtos/ui/produto_rentabilidade.h"

#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/ui/teclado.h"
#include "db/erro.h"
#include "platform/mascara.h"
#include "produtos/ui/pagina_dados.h"
#include "produtos/ui/xloc_produto.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace produtos {

namespace {

// The sign becomes part of the cell's text, so whoever parses that text must take it off again, as
// percentualMudou and adicionar do.
QString percentual(double v, const QString& mascara) { return platform::formatarMascara(v, mascara) + QLatin1Char('%'); }

}  // namespace

PaginaRentabilidade::PaginaRentabilidade(QWidget* pai) : PaginaProduto(pai) {
    setObjectName(QStringLiteral("prentabilidade"));
    auto* l = new QVBoxLayout(this);
    cusa_rentabilidade = new QCheckBox(QStringLiteral("Utiliza Rentabilidade"));
    cusa_rentabilidade->setObjectName(QStringLiteral("cusa_rentabilidade"));
    l->addWidget(cusa_rentabilidade);
    auto* explica = new QLabel(QStringLiteral(
        "Um produto que utiliza rentabilidade não entra no estoque ao ser comprado: a quantidade comprada é repartida "
        "entre os produtos da lista pelos seus percentuais. Exemplo: um boi comprado inteiro rende os seus cortes "
        "(picanha, alcatra, costela...) e uma perda."));
    explica->setWordWrap(true);
    l->addWidget(explica);

    auto* entrada = new QGroupBox;
    auto* le = new QHBoxLayout(entrada);
    rproduto = new QRadioButton(QStringLiteral("Produto:"));
    rperda = new QRadioButton(QStringLiteral("Perda:"));
    rproduto->setChecked(true);
    ecodigo = new QLineEdit;
    ecodigo->setObjectName(QStringLiteral("ecodproduto_rentabilidade"));
    ecodigo->setMaxLength(6);
    ecodigo->setMaximumWidth(110);
    QAction* loc = ecodigo->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    loc->setObjectName(QStringLiteral("blocalizar_produto"));
    lproduto = new QLabel;
    lproduto->setObjectName(QStringLiteral("lproduto_rentabilidade"));
    lproduto->setMinimumWidth(240);
    epercentual = new QLineEdit(QStringLiteral("0,00"));
    epercentual->setObjectName(QStringLiteral("epercentual"));
    core::campoNumerico(epercentual);
    epercentual->setMaximumWidth(100);
    badicionar = paginas::botao(QStringLiteral("Incluir"));
    badicionar->setObjectName(QStringLiteral("badicionar_rentabilidade"));
    le->addWidget(rproduto);
    le->addWidget(rperda);
    le->addWidget(ecodigo);
    le->addWidget(lproduto, 1);
    le->addWidget(new QLabel(QStringLiteral("Rentabilidade %:")));
    le->addWidget(epercentual);
    le->addWidget(badicionar);
    l->addWidget(entrada);

    lista = new QTableWidget(0, 3);
    lista->setObjectName(QStringLiteral("wwDBGrid_rentabilidade"));
    lista->setHorizontalHeaderLabels({QStringLiteral("Cód.Produto"), QStringLiteral("Produto"), QStringLiteral("Rentabilidade %")});
    // only the percentage is typed in the list
    lista->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista->setSelectionMode(QAbstractItemView::SingleSelection);
    lista->verticalHeader()->hide();
    lista->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    l->addWidget(lista, 1);
    auto* rodape = new QHBoxLayout;
    blimpar = paginas::botao(QStringLiteral("Limpar"));
    bexcluir = paginas::botao(QStringLiteral("Excluir"));
    rodape->addWidget(blimpar);
    rodape->addWidget(bexcluir);
    rodape->addStretch(1);
    rodape->addWidget(new QLabel(QStringLiteral("Total dos Percentuais:")));
    ltotal = new QLabel;
    ltotal->setObjectName(QStringLiteral("ltotal_rentabilidade"));
    ltotal->setStyleSheet(QStringLiteral("font-weight: bold;"));
    rodape->addWidget(ltotal);
    l->addLayout(rodape);

    // clicked comes only from the user; the setChecked in mostrar does not emit it, so drawing the
    // page cannot mark the product as changed.
    connect(cusa_rentabilidade, &QCheckBox::clicked, this, [this](bool m) {
        // The box has already flipped when this runs. On a refusal mostrar sets it back to what
        // usa() says.
        if (codigo_.isEmpty() || !garantirEdicao()) {
            mostrar();
            return;
        }
        // unchecking only closes the list; its rows stay
        marca_ = m;
        mostrar();
    });
    // Filling the table emits itemChanged as well. Without the preenchendo_ test mostrar would be
    // taken for typing, and each redraw would queue another one.
    connect(lista, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) {
        if (!preenchendo_ && i->column() == 2)
            percentualMudou(i->row(), i->text());
    });
    connect(rproduto, &QRadioButton::clicked, this, [this] { escolherPerda(false); });
    connect(rperda, &QRadioButton::clicked, this, [this] { escolherPerda(true); });
    connect(loc, &QAction::triggered, this, [this] { abrirLocalizarProduto(); });
    new paginas::AoEnter(ecodigo, [this] { buscarProduto(); });
    new paginas::AoEnter(epercentual, [this] { badicionar->setFocus(); });
    connect(badicionar, &QPushButton::clicked, this, [this] { adicionar(); });
    connect(bexcluir, &QPushButton::clicked, this, [this] { excluir(); });
    connect(blimpar, &QPushButton::clicked, this, [this] { limpar(); });
    mostrar();
}

// A second load of the same product while changes are held only redraws, so a refresh of the
// screen does not lose them. Any other product, or the same one with nothing held, is read afresh.
void PaginaRentabilidade::carregar(const Produto& p) {
    const QString codigo = p.value(QStringLiteral("CODIGO")).toString();
    if (pendente() && codigo == codigo_) {
        mostrar();
        return;
    }
    codigo_ = codigo;
    marca_.reset();
    alterada_ = false;
    usaLida_ = p.value(QStringLiteral("USA_RENTABILIDADE")).toInt() == 1;
    // Without a code there is nothing to query, and the page stands with an empty list.
    lida_ = codigo.isEmpty() ? QList<ItemRentabilidade>() : lerRentabilidade(core::frmmodulo().Conexao, codigo);
    // Both lists start equal. lida_ then stays as read, because the save is given the old rows
    // together with the new ones.
    atual_ = lida_;
    mostrar();
}

// Starting an edit on a product this page has not loaded loads it first; otherwise the changes
// would be held under the previous code. Leaving the edit does nothing here.
void PaginaRentabilidade::editar(bool editando) {
    if (editando && produtoAtual().value(QStringLiteral("CODIGO")).toString() != codigo_)
        carregar(produtoAtual());
}

void PaginaRentabilidade::lerColunas(Produto& p) const {
    // The test asks whether the box was touched at all, and *marca_ gives its value: unticking
    // writes 0, while an untouched box leaves the column out.
    if (marca_)
        p.insert(QStringLiteral("USA_RENTABILIDADE"), *marca_ ? 1 : 0);
}

void PaginaRentabilidade::pendentes(QList<EscritaProduto>& escritas) const {
    if (alterada_)
        escritas << escritaRentabilidade(lida_, atual_);
}

void PaginaRentabilidade::descartar() {
    marca_.reset();
    alterada_ = false;
    atual_ = lida_;
    // The empty code differs from that of a product on screen, so the next editar(true) loads the
    // page again. Until then adicionar and limpar refuse to work. Nothing is redrawn here.
    codigo_.clear();
}

// Draws the rows in the order of atual_, without sorting. percentualMudou and excluir depend on
// this, since they use the table's row number as the index into atual_.
void PaginaRentabilidade::mostrar() {
    cusa_rentabilidade->setChecked(usa());
    // an unchecked box shows the list closed, with a total of 0
    const QList<ItemRentabilidade> itens = usa() ? atual_ : QList<ItemRentabilidade>();
    preenchendo_ = true;
    lista->setRowCount(static_cast<int>(itens.size()));
    for (int i = 0; i < itens.size(); ++i) {
        const ItemRentabilidade& it = itens.at(i);
        for (int c = 0; c < 2; ++c) {
            auto* item = new QTableWidgetItem(c == 0 ? it.codproduto : it.produto);
            // The code and name columns lose the editable flag; column 2 keeps it, which leaves
            // the percentage as the only cell that opens for typing.
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            lista->setItem(i, c, item);
        }
        auto* r = new QTableWidgetItem(percentual(it.rendimento, QStringLiteral("###,##0.00")));
        r->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lista->setItem(i, 2, r);
    }
    preenchendo_ = false;
    ltotal->setText(percentual(totalRentabilidade(itens), QStringLiteral("###,###,##0.00")));
}

// Takes a typed percentage into atual_. The cell may still carry its sign: "35,00%" is parsed as
// "35,00", and an emptied cell counts as 0. Invalid text or a refused edit leaves atual_ alone, so
// the redraw at the end brings the former value back.
void PaginaRentabilidade::percentualMudou(int linha, const QString& texto) {
    const QString t = QString(texto).remove(QLatin1Char('%')).trimmed();
    const std::optional<double> v = t.isEmpty() ? std::optional<double>(0.0) : core::numeroDigitado(t);
    if (!v)
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Percentual inválido!"));
    else if (linha < atual_.size() && garantirEdicao()) {
        atual_[linha].rendimento = *v;
        alterada_ = true;
    }
    // the list is drawn again once the edited cell is done with
    QMetaObject::invokeMethod(this, [this] { mostrar(); }, Qt::QueuedConnection);
}

// Switches the entry between a product and the loss. It sets both buttons itself because adicionar
// also calls it, without a click. The loss has a fixed code and name, so the code field is closed
// and the cursor goes straight to the percentage.
void PaginaRentabilidade::escolherPerda(bool perda) {
    rperda->setChecked(perda);
    // Qt ignores setChecked(false) on the checked button of an exclusive group, so going back from
    // the loss only takes effect here, when the other button is checked.
    rproduto->setChecked(!perda);
    ecodigo->setEnabled(!perda);
    if (perda) {
        ecodigo->setText(QString::fromLatin1(kPerdaCodigo));
        lproduto->setText(QString::fromLatin1(kPerdaNome));
        epercentual->setFocus();
    } else {
        ecodigo->clear();
        lproduto->clear();
        ecodigo->setFocus();
    }
}

void PaginaRentabilidade::buscarProduto() {
    const QString codigo = core::zerarcodigo(ecodigo->text().trimmed(), 6);
    ecodigo->setText(codigo);
    // The code reserved for the loss is not looked up as a product; entering it opens the search
    // instead.
    if (codigo == QLatin1String(kPerdaCodigo)) {
        abrirLocalizarProduto();
        return;
    }
    const std::optional<QString> nome = nomeProduto(core::frmmodulo().Conexao, codigo);
    if (!nome) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Produto não cadastrado!"));
        ecodigo->setFocus();
        return;
    }
    lproduto->setText(*nome);
    epercentual->setFocus();
}

void PaginaRentabilidade::abrirLocalizarProduto() {
    core::Tfrmmodulo& m = core::frmmodulo();
    // The search window answers through these fields shared by the application. They are emptied
    // first so that an answer left by an earlier search is not taken for a choice; still empty
    // afterwards, they mean nothing was chosen and the entry stays as it was.
    m.vretorno1.clear();
    m.vretorno2.clear();
    Tfrmxloc_produto loc(this);
    loc.exec();
    if (m.vretorno1.isEmpty())
        return;
    ecodigo->setText(m.vretorno1);
    lproduto->setText(m.vretorno2);
    epercentual->setFocus();
}

// Checks the whole entry before asking garantirEdicao, so a mistyped code or percentage does not
// put the product into edit.
void PaginaRentabilidade::adicionar() {
    if (!cusa_rentabilidade->isChecked()) {
        core::dialogos().erro(QStringLiteral("Atenção"),
                              QStringLiteral("Este produto não utiliza rentabilidade! Favor verificar!"));
        return;
    }
    const bool perda = rperda->isChecked();
    QString nome = lproduto->text();
    const QString codigo = core::zerarcodigo(ecodigo->text().trimmed(), 6);
    if (!perda) {
        // the row names a product that exists, whatever the label still shows
        const std::optional<QString> achado = nomeProduto(core::frmmodulo().Conexao, codigo);
        // The loss code typed as a product is refused even if a product is found under it; the
        // loss enters the list through its own button.
        if (!achado || codigo == QLatin1String(kPerdaCodigo)) {
            core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Produto não cadastrado!"));
            ecodigo->setFocus();
            return;
        }
        nome = *achado;
    }
    const QString texto = epercentual->text().remove(QLatin1Char('%')).trimmed();
    const std::optional<double> rendimento = texto.isEmpty() ? std::optional<double>(0.0) : core::numeroDigitado(texto);
    if (!rendimento) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Percentual inválido!"));
        epercentual->setFocus();
        return;
    }
    if (codigo_.isEmpty() || !garantirEdicao())
        return;
    // The item is built before it is appended. If that throws, atual_ and alterada_ are unchanged
    // and the typed entry stays in the fields for another try.
    try {
        atual_ << novoItemRentabilidade(core::frmmodulo().econexao2, perda, codigo, nome, *rendimento);
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    alterada_ = true;
    mostrar();
    // Returns to product entry with an empty code and the cursor in it, ready for the next row.
    escolherPerda(false);
    epercentual->setText(QStringLiteral("0,00"));
}

void PaginaRentabilidade::excluir() {
    const int linha = lista->currentRow();
    if (linha < 0 || linha >= atual_.size() || !usa())
        return;
    // The release comes before garantirEdicao, so a user who is refused it stays in browsing.
    if (!paginas::liberar(QStringLiteral("Excluir RENTABILIDADE"), 4) || !garantirEdicao())
        return;
    // Only the held list loses the row. lida_ still has it, which lets the save see the difference
    // and descartar bring it back.
    atual_.removeAt(linha);
    alterada_ = true;
    mostrar();
}

void PaginaRentabilidade::limpar() {
    // With nothing to clear it leaves at once: no release is asked and alterada_ is not set for an
    // unchanged list.
    if (codigo_.isEmpty() || !usa() || atual_.isEmpty())
        return;
    if (!paginas::liberar(QStringLiteral("Excluir RENTABILIDADE"), 4) || !garantirEdicao())
        return;
    atual_.clear();
    alterada_ = true;
    mostrar();
}

}  // namespace produtos
