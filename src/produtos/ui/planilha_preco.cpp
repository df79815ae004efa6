/*
 * Shows and recalculates a product's price worksheet, held in memory as calculo_ and empty when
 * the product has none. Leaving a box runs sairCampo, which reads the figure into calculo_,
 * recalculates the rest and redraws every box through mostrar. atualizarPreco copies the resulting
 * cost and sale price to the product screen's own fields and remembers the exact figures in
 * aplicado_. At the save the screen collects those prices with lerColunas and the worksheet row
 * with pendentes; descartar then empties the page so that the next carregar reads again.
 */
#include "produtos/ui/planilha_preco.h"

#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/ui/teclado.h"
#include "db/erro.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace produtos {

namespace {

// Used to show a figure, to read it back and to tell whether a price field was changed, so all
// three must keep the same mask.
const QString kMascara = QStringLiteral("###,###,##0.00");

struct LinhaPlanilha {
    const char* sinal;
    const char* rotulo;
    const char* percentual;  // nullptr: an amount alone
    const char* valor;
};

// The signs are labels only; the arithmetic is in the planilha functions. A column name that
// colunaCalculo does not know gets a box that mostrar never fills.
const LinhaPlanilha kLinhas[] = {
    {"", "Valor Pago na\núltima compra:", nullptr, "VALOR_ULTIMA_COMPRA"},
    {"", "Frete + IPI +\nOutras Despesas:", nullptr, "FRETE_IPI_OUTRAS"},
    {"", "Custo de Compra:", nullptr, "CUSTO_COMPRA"},
    {"(-)", "ICMS de Entrada:", "ICMS_ENTRADA_P", "ICMS_ENTRADA"},
    {"(+)", "ICMS de Saída:", "ICMS_SAIDA_P", "ICMS_SAIDA"},
    {"(+)", "Custo Operacional:", "CUSTO_OPERACIONAL_P", "CUSTO_OPERACIONAL"},
    {"(+)", "Outros Impostos:", "OUTROS_IMPOSTOS_P", "OUTROS_IMPOSTOS"},
    {"(+)", "Comissão:", "COMISSAO_P", "COMISSAO"},
    {"(+)", "Lucro sobre o Preço:", "LUCRO_P", "LUCRO"},
    {"", "Total dos Custos:", "TOTAL_CUSTO_P", "TOTAL_CUSTO"},
    {"", "Preço de Venda:", nullptr, "PRECO_VENDA"},
};

// Decides both which boxes are read-only and which ones sairCampo acts on: COMISSAO_P can be typed
// in, COMISSAO cannot.
bool digitavel(const QString& coluna) {
    return coluna == QLatin1String("VALOR_ULTIMA_COMPRA") || coluna == QLatin1String("FRETE_IPI_OUTRAS") ||
           coluna.endsWith(QLatin1String("_P"));
}

}  // namespace

PaginaPlanilhaPreco::PaginaPlanilhaPreco(QWidget* pai) : PaginaProduto(pai) {
    auto* l = new QVBoxLayout(this);
    capa = new QStackedWidget(this);
    l->addWidget(capa);

    auto* semCalculo = new QWidget(capa);
    auto* ls = new QVBoxLayout(semCalculo);
    ls->addStretch();
    auto* aviso = new QLabel(QStringLiteral("Produto sem Cálculo de preço!"), semCalculo);
    aviso->setAlignment(Qt::AlignCenter);
    ls->addWidget(aviso);
    bcriar = new QPushButton(QStringLiteral("F5 | Criar..."), semCalculo);
    bcriar->setObjectName(QStringLiteral("bcriar"));
    ls->addWidget(bcriar, 0, Qt::AlignHCenter);
    ls->addStretch();
    // Added first, so it is index 0 and the figures are index 1; mostrar selects them by these
    // numbers.
    capa->addWidget(semCalculo);

    auto* figuras = new QWidget(capa);
    auto* g = new QGridLayout(figuras);
    g->addWidget(new QLabel(QStringLiteral("%"), figuras), 0, 2, Qt::AlignHCenter);
    g->addWidget(new QLabel(QStringLiteral("R$"), figuras), 0, 3, Qt::AlignHCenter);
    int linha = 1;
    const auto criarCampo = [&](const char* coluna, int col) {
        auto* e = new QLineEdit(figuras);
        const QString nome = QString::fromLatin1(coluna);
        e->setObjectName(QStringLiteral("e") + nome.toLower());
        core::campoNumerico(e);
        e->setMaximumWidth(130);
        // the amounts are worked out; the total percentage may be typed but
        // the next rule replaces it with the sum
        e->setReadOnly(!digitavel(nome));
        e->installEventFilter(this);
        campos_.insert(nome, e);
        g->addWidget(e, linha, col);
    };
    for (const LinhaPlanilha& k : kLinhas) {
        g->addWidget(new QLabel(QString::fromUtf8(k.sinal), figuras), linha, 0);
        g->addWidget(new QLabel(QString::fromUtf8(k.rotulo), figuras), linha, 1);
        if (k.percentual)
            criarCampo(k.percentual, 2);
        // Amounts go under R$ in column 3, except those without a percentage in the first three
        // rows: CUSTO_COMPRA (row 3) sits in column 2, PRECO_VENDA (row 11) in column 3.
        criarCampo(k.valor, k.percentual || linha > 3 ? 3 : 2);
        ++linha;
    }
    batualizar = new QPushButton(QStringLiteral("Atualizar Preço de Venda"), figuras);
    batualizar->setObjectName(QStringLiteral("batualizar"));
    g->addWidget(batualizar, linha, 1, 1, 3);
    g->setColumnStretch(4, 1);
    g->setRowStretch(linha + 1, 1);
    capa->addWidget(figuras);

    connect(bcriar, &QPushButton::clicked, this, [this] { criar(); });
    connect(batualizar, &QPushButton::clicked, this, &PaginaPlanilhaPreco::atualizarPreco);
}

// Finds a field of the surrounding product screen by object name. Returns nullptr when the page is
// itself the window or the screen has no such field, so callers must test it.
QLineEdit* PaginaPlanilhaPreco::campoDaFicha(const char* nome) const {
    QWidget* janela = window();
    return janela == this ? nullptr : janela->findChild<QLineEdit*>(QString::fromLatin1(nome));
}

// Reads the database only when the code differs from the one loaded or after descartar; otherwise
// it just redraws. An empty code, as a new product may have, loads as no worksheet.
void PaginaPlanilhaPreco::carregar(const Produto& p) {
    const QString codigo = p.value(QStringLiteral("CODIGO")).toString();
    // a row held for this product (created or changed) stays as it is
    if (!(carregado_ && codigo == codproduto_)) {
        codproduto_ = codigo;
        calculo_.reset();
        novo_ = editado_ = false;
        aplicado_.reset();
        carregado_ = true;
        if (!codigo.isEmpty())
            calculo_ = lerCalculoPreco(core::frmmodulo().Conexao, codigo);
    }
    mostrar();
}

void PaginaPlanilhaPreco::editar(bool editando) { produtoEmEdicao_ = editando; }

// Clearing carregado_ is what makes the next carregar of the same product read the saved row
// instead of keeping the dropped figures. The boxes are not redrawn until then.
void PaginaPlanilhaPreco::descartar() {
    calculo_.reset();
    carregado_ = novo_ = editado_ = false;
    aplicado_.reset();
    codproduto_.clear();
}

void PaginaPlanilhaPreco::mostrar() {
    capa->setCurrentIndex(calculo_ ? 1 : 0);
    // Stands in when there is no worksheet, so the hidden boxes lose the previous product's
    // figures.
    CalculoPreco vazio;
    CalculoPreco& c = calculo_ ? *calculo_ : vazio;
    for (auto it = campos_.cbegin(); it != campos_.cend(); ++it)
        if (const ColunaCalculo* k = colunaCalculo(it.key(), true))
            it.value()->setText(textoFigura(c, *k, kMascara));
}

void PaginaPlanilhaPreco::criar() {
    const Produto p = produtoAtual();
    const QString codigo = p.value(QStringLiteral("CODIGO")).toString();
    // a product without a code has no worksheet: nothing to refuse aloud
    if (codigo.isEmpty())
        return;
    // Loads first if the page has not yet seen this product, so that an existing worksheet is
    // found and not created twice.
    if (!(carregado_ && codigo == codproduto_))
        carregar(p);
    if (calculo_)
        return;
    // Asked before the new code is requested, so a refusal to edit uses none up.
    if (!garantirEdicao())
        return;
    QString novoCodigo;
    try {
        novoCodigo = core::codifica(core::frmmodulo().econexao2, QStringLiteral("000026"));
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    }
    // The product is taken again instead of reusing p, which was read before editing started.
    calculo_ = novaPlanilhaPreco(produtoAtual(), novoCodigo);
    novo_ = true;
    editado_ = true;
    mostrar();
    campos_.value(QStringLiteral("VALOR_ULTIMA_COMPRA"))->setFocus();
}

void PaginaPlanilhaPreco::sairCampo(QLineEdit* e) {
    const QString coluna = campos_.key(e);
    if (!calculo_ || coluna.isEmpty() || !digitavel(coluna))
        return;
    const ColunaCalculo* k = colunaCalculo(coluna, true);
    if (!k)
        return;
    // a figure left as shown keeps its exact value, not the two decimals shown
    CalculoPreco lido = *calculo_;
    // Tried on a copy, because editing may still be refused and calculo_ must then be unchanged.
    // Without a result, the typed text is never read into calculo_.
    const std::optional<bool> mudou = lerFigura(lido, *k, e->text(), kMascara);
    // while browsing, leaving a box changes nothing unless it was changed
    if (!editado_) {
        if (!mudou.value_or(false)) {
            mostrar();
            return;
        }
        if (!garantirEdicao()) {
            // Puts the held figure back over what was typed.
            mostrar();
            return;
        }
        editado_ = true;
    }
    if (mudou)
        lerFigura(*calculo_, *k, e->text(), kMascara);
    try {
        // The two purchase amounts and the percentages each have their own recalculation: leaving
        // FRETE_IPI_OUTRAS runs the first, leaving LUCRO_P the second.
        if (coluna == QLatin1String("VALOR_ULTIMA_COMPRA") || coluna == QLatin1String("FRETE_IPI_OUTRAS"))
            planilhaSairCompra(*calculo_);
        else
            planilhaSairPercentual(*calculo_);
    } catch (const core::Erro& erro) {
        // The typed figure was stored before the recalculation and is not taken back here; the
        // user is warned and sees what calculo_ now holds.
        core::dialogos().aviso(QStringLiteral("Atenção"), erro.texto());
    }
    mostrar();
}

void PaginaPlanilhaPreco::atualizarPreco() {
    if (!calculo_)
        return;
    // The button can be triggered while a box still has the focus; its figure must enter the
    // calculation before the prices are copied.
    if (auto* f = qobject_cast<QLineEdit*>(QApplication::focusWidget()); f && campos_.key(f, QString()).size())
        sairCampo(f);
    if (!garantirEdicao())
        return;
    // First the cost, second the sale price, unrounded; lerColunas relies on this order.
    aplicado_ = std::make_pair(calculo_->custoCompra, calculo_->precoVenda);
    if (QLineEdit* v = campoDaFicha("eprecovenda"))
        v->setText(core::textoMascara(calculo_->precoVenda, kMascara));
    if (QLineEdit* c = campoDaFicha("eprecocusto"))
        c->setText(core::textoMascara(calculo_->custoCompra, kMascara));
}

// Without atualizarPreco the row is left as it came. With 10.004 applied, the field shows two
// decimals: left untouched, 10.004 is saved; with 12 typed over it, PRECOVENDA keeps what the row
// already had. Each price is decided separately, and a missing field counts as untouched.
void PaginaPlanilhaPreco::lerColunas(Produto& p) const {
    if (!aplicado_)
        return;
    // the screen shows two decimals; the product takes the exact figures
    // unless another price was typed there since
    const QLineEdit* v = campoDaFicha("eprecovenda");
    if (!v || v->text() == core::textoMascara(aplicado_->second, kMascara))
        p.insert(QStringLiteral("PRECOVENDA"), aplicado_->second.toDouble());
    const QLineEdit* c = campoDaFicha("eprecocusto");
    if (!c || c->text() == core::textoMascara(aplicado_->first, kMascara))
        p.insert(QStringLiteral("PRECOCUSTO"), aplicado_->first.toDouble());
}

void PaginaPlanilhaPreco::pendentes(QList<EscritaProduto>& escritas) const {
    // A worksheet only looked at is not written.
    if (!calculo_ || !(novo_ || editado_))
        return;
    CalculoPreco c = *calculo_;
    const bool novo = novo_;
    // Captures copies, so the write does not depend on what the page holds when it runs. It is
    // mutable because the product's code is only filled in at that moment.
    escritas << [c, novo](db::Conexao& conexao, const QString& codigo) mutable {
        c.codproduto = codigo;
        escreverCalculoPreco(conexao, c, novo, true);
    };
}

bool PaginaPlanilhaPreco::eventFilter(QObject* o, QEvent* e) {
    auto* campo = qobject_cast<QLineEdit*>(o);
    if (campo && campos_.key(campo, QString()).size()) {
        // Not consumed: the event goes on, so the line edit still does its own focus handling.
        if (e->type() == QEvent::FocusOut)
            sairCampo(campo);
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // The last box that can be typed in: its figure is worked out at once and the
                // focus jumps to the button, past the read-only amounts. Elsewhere Enter only
                // moves on, and the loss of focus does the calculation.
                if (campo == campos_.value(QStringLiteral("TOTAL_CUSTO_P"))) {
                    sairCampo(campo);
                    batualizar->setFocus();
                } else {
                    focusNextChild();
                }
                // Keeps Enter from reaching the dialog, where it could press a default button.
                return true;
            }
        }
    }
    return PaginaProduto::eventFilter(o, e);
}

}  // namespace produtos
