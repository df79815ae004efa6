/*
 * Keeps a product's price build-up in calculo_ and shows it in fields generated from two tables,
 * one for the purchase cost and one for the sale price. Text typed in a field is read into
 * calculo_ when the field is left, the figures are recalculated by that field's trigger and the
 * page is repainted from calculo_. Touching the build-up also puts the product into editing, and
 * the cost and sale price fields elsewhere in the window feed back into it. Nothing is written by
 * the page itself: lerColunas() puts applied prices in the product and pendentes() queues the
 * build-up's write for the product's save. The function at the end updates the day's marked-down
 * prices after a permission check and a confirmation.
 */
#include "produtos/ui/produto_preco.h"

#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/ui/teclado.h"
#include "db/erro.h"
#include "core/relatorios.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace produtos {

namespace {

const QString kMascara = QStringLiteral("###,###,##0.00");
// Marks a column whose leaving recalculates nothing. The constructor gives such a field no entry
// in gatilhos_.
constexpr int kSemGatilho = -1;

// One line of the page: its caption, the sign it takes in the cost, the
// percentage and value columns (either may be absent) with their triggers.
struct LinhaPreco {
    const char* rotulo;
    const char* sinal;
    // The column name is the key of campos_ and the source of the field's object name, and it must
    // match a name in kColunasCalculo for mostrar() to fill the field. A null pointer means the
    // line has no field in that position.
    const char* colunaP;
    int gatilhoP;
    const char* colunaV;
    int gatilhoV;
};

// The tables store triggers as plain int so that kSemGatilho fits beside them; the constructor
// casts them back to CampoPreco.
int g(CampoPreco c) { return static_cast<int>(c); }

// The order of the lines is the order on screen and also the order in which fields are created,
// which Enter follows through focusNextChild(). A column name may appear once across both tables,
// since a second field would replace the first in campos_.
const LinhaPreco kCompra[] = {
    {"Valor da Nota Fiscal", "", nullptr, kSemGatilho, "VALOR_ULTIMA_COMPRA", g(CampoPreco::ValorNota)},
    {"ICMS", "(-)", "ICMS_ENTRADA_P", g(CampoPreco::IcmsPercentual), "ICMS_ENTRADA", g(CampoPreco::IcmsValor)},
    {"Desconto", "(-)", nullptr, kSemGatilho, "DESCONTO", g(CampoPreco::Desconto)},
    {"Frete", "(+)", nullptr, kSemGatilho, "FRETE", g(CampoPreco::Frete)},
    {"IPI", "(+)", "IPI_P", g(CampoPreco::IpiPercentual), "IPI", g(CampoPreco::IpiValor)},
    {"Seguro", "(+)", nullptr, kSemGatilho, "SEGURO", g(CampoPreco::Seguro)},
    {"Outras Despesas", "(+)", nullptr, kSemGatilho, "OUTRAS_DESPESAS", g(CampoPreco::OutrasDespesas)},
    {"Custo Mercadoria:", "", nullptr, kSemGatilho, "CUSTO_COMPRA", kSemGatilho},
    {"Preço de Custo", "", nullptr, kSemGatilho, "NOVO_PRECO_CUSTO", kSemGatilho},
};

// From "ICMS de Saída" to "Comissão" the trigger sits on the percentage: leaving the value beside
// it stores the figure and recalculates nothing. The line of total costs is the reverse, with its
// trigger on the value and its percentage read-only.
const LinhaPreco kVenda[] = {
    {"ICMS de Saída:", "(+)", "ICMS_SAIDA_P", g(CampoPreco::IcmsSaidaPercentual), "ICMS_SAIDA", kSemGatilho},
    {"PIS:", "(+)", "PIS_P", g(CampoPreco::PisPercentual), "PIS", kSemGatilho},
    {"COFINS:", "(+)", "COFINS_P", g(CampoPreco::CofinsPercentual), "COFINS", kSemGatilho},
    {"Contribuição Social:", "(+)", "CONTRIBUICAO_SOCIAL_P", g(CampoPreco::ContribuicaoPercentual),
     "CONTRIBUICAO_SOCIAL", kSemGatilho},
    {"Custo Operacional:", "(+)", "CUSTO_OPERACIONAL_P", g(CampoPreco::CustoOperacionalPercentual),
     "CUSTO_OPERACIONAL", kSemGatilho},
    {"Comissão:", "(+)", "COMISSAO_P", g(CampoPreco::ComissaoPercentual), "COMISSAO", kSemGatilho},
    {"Total dos Custos:", "", "TOTAL_CUSTO_P", kSemGatilho, "TOTAL_CUSTO", g(CampoPreco::TotalCustos)},
    {"Lucro Desejado:", "(+)", "LUCRO_P", g(CampoPreco::LucroPercentual), "LUCRO", kSemGatilho},
    {"Preço de Venda:", "", nullptr, kSemGatilho, "PRECO_VENDA", kSemGatilho},
    {"Novo Preço de Venda", "", nullptr, kSemGatilho, "NOVO_PRECO_VENDA", g(CampoPreco::NovoPrecoVenda)},
};

// The field holding the cursor is painted pale yellow, as on every screen.
void pintarFoco(QWidget* w, bool foco) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, foco ? QColor(248, 250, 160) : w->style()->standardPalette().color(QPalette::Base));
    w->setPalette(p);
}

// A price the product row holds (its DOUBLE column) as money; a figure past
// what money holds reads as none.
core::Moeda precoDoProduto(const Produto& p, const char* coluna) {
    try {
        return core::Moeda::deDouble(p.value(QString::fromLatin1(coluna)).toDouble());
    } catch (const std::exception&) {
        return {};
    }
}

// A price typed on the product's first page; empty is 0.
std::optional<core::Moeda> precoDigitado(const QString& texto) {
    // Empty text and unreadable text are kept apart: the first is a price of zero, which the
    // caller applies, while the second gives no value and the caller leaves the build-up alone.
    const QString t = texto.trimmed();
    return t.isEmpty() ? std::optional<core::Moeda>(core::Moeda()) : core::Moeda::deDigitado(t);
}

}  // namespace

// The page has two sheets in capa, the notice with the create button at index 0 and the figures at
// index 1. mostrar() picks them by number, so they must be added in this order.
PaginaCalculoPreco::PaginaCalculoPreco(QWidget* pai) : PaginaProduto(pai) {
    setObjectName(QStringLiteral("pcalculo_preco"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    auto* lateral = new QLabel(QStringLiteral("2 - Calculo de Preço"));
    lateral->setStyleSheet(QStringLiteral("font-weight: bold;"));
    raiz->addWidget(lateral);
    capa = new QStackedWidget;
    raiz->addWidget(capa, 1);

    auto* cobertura = new QWidget;
    auto* lc = new QVBoxLayout(cobertura);
    lc->addStretch();
    auto* aviso = new QLabel(QStringLiteral("Produto sem Cálculo de preço!"));
    aviso->setAlignment(Qt::AlignCenter);
    aviso->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold;"));
    lc->addWidget(aviso);
    bcriar = new QPushButton(QStringLiteral("F5 | Criar Calculo de Preço"));
    bcriar->setObjectName(QStringLiteral("bcriar_calculo"));
    auto* lb = new QHBoxLayout;
    lb->addStretch();
    lb->addWidget(bcriar);
    lb->addStretch();
    lc->addLayout(lb);
    lc->addStretch();
    capa->addWidget(cobertura);

    auto* figuras = new QWidget;
    auto* lf = new QHBoxLayout(figuras);
    // Builds one group from a table. The parameter is generic because the two arrays differ in
    // length and the loop needs their real type.
    const auto grupo = [this](const QString& titulo, const auto& linhas) {
        auto* box = new QGroupBox(titulo);
        auto* gl = new QGridLayout(box);
        gl->addWidget(new QLabel(QStringLiteral("%")), 0, 2);
        gl->addWidget(new QLabel(QStringLiteral("Valor")), 0, 3);
        int n = 1;
        for (const LinhaPreco& k : linhas) {
            gl->addWidget(new QLabel(QString::fromUtf8(k.rotulo)), n, 0);
            gl->addWidget(new QLabel(QString::fromUtf8(k.sinal)), n, 1);
            const auto novo = [&](const char* coluna, int gatilho, int col) {
                if (!coluna)
                    return;
                auto* e = new QLineEdit;
                // FRETE gives "efrete", for example. Code that finds fields by object name depends
                // on this pattern.
                e->setObjectName(QStringLiteral("e") + QString::fromLatin1(coluna).toLower());
                core::campoNumerico(e);
                e->setMinimumWidth(col == 2 ? 56 : 80);
                e->setMaximumWidth(col == 2 ? 70 : 110);
                e->installEventFilter(this);
                // textEdited comes from the user's typing and not from setText(), so repainting
                // the page does not mark fields as changed. When editing is refused, mostrar()
                // puts the stored figure back over the typed one.
                connect(e, &QLineEdit::textEdited, this, [this, e] {
                    e->setProperty("sujo", true);
                    // typing in the build-up puts it (and the product) into editing
                    if (!editado_ && !entrarEdicao())
                        mostrar();
                });
                campos_.insert(QString::fromLatin1(coluna), e);
                if (gatilho != kSemGatilho)
                    gatilhos_.insert(e, static_cast<CampoPreco>(gatilho));
                gl->addWidget(e, n, col);
            };
            novo(k.colunaP, k.gatilhoP, 2);
            novo(k.colunaV, k.gatilhoV, 3);
            ++n;
        }
        gl->setRowStretch(n, 1);
        return box;
    };
    lf->addWidget(grupo(QStringLiteral("Custo da Mercadoria"), kCompra));
    lf->addWidget(grupo(QStringLiteral("Preço de Venda"), kVenda));
    campos_.value(QStringLiteral("NOVO_PRECO_CUSTO"))->setReadOnly(true);
    campos_.value(QStringLiteral("TOTAL_CUSTO_P"))->setReadOnly(true);

    auto* lado = new QVBoxLayout;
    cautomatico = new QCheckBox(QStringLiteral("Cálcula Venda Automático"));
    // clicked is used because the setChecked() in mostrar() does not emit it. If there is no
    // build-up or editing is refused, the box has already changed on screen, and mostrar() sets it
    // back to the stored choice.
    connect(cautomatico, &QCheckBox::clicked, this, [this](bool marcado) {
        if (!calculo_ || (!editado_ && !entrarEdicao())) {
            mostrar();
            return;
        }
        calculo_->precoAutomatico = marcado ? 1 : 2;
    });
    lado->addWidget(cautomatico);
    ldata_alteracao = new QLabel;
    ldata_alteracao->setObjectName(QStringLiteral("ldata_alteracao"));
    ldata_alteracao->setWordWrap(true);
    lado->addWidget(ldata_alteracao);
    batualizar = new QPushButton(QStringLiteral("Atualizar Preços"));
    batualizar->setObjectName(QStringLiteral("batualizar_precos"));
    lado->addWidget(batualizar);
    lado->addSpacing(12);
    auto* ll = new QLabel(QStringLiteral("LUCRO (%)"));
    lado->addWidget(ll);
    llucro = new QLabel;
    llucro->setObjectName(QStringLiteral("llucro"));
    llucro->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold;"));
    lado->addWidget(llucro);
    lado->addStretch();
    auto* ladoW = new QWidget;
    ladoW->setLayout(lado);
    ladoW->setMaximumWidth(200);
    lf->addWidget(ladoW);
    capa->addWidget(figuras);

    connect(bcriar, &QPushButton::clicked, this, &PaginaCalculoPreco::criar);
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this, this, &PaginaCalculoPreco::criar);
    // The shortcut answers while the focus is on this page or inside it, leaving F5 free for the
    // rest of the window.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(batualizar, &QPushButton::clicked, this, &PaginaCalculoPreco::atualizarPrecos);
    mostrar();
}

// Searches the whole window, this page included. The names do not collide: the product's field is
// "eprecovenda" and the one here is "epreco_venda". The result is null while the page stands alone
// or when the window has no such field.
QLineEdit* PaginaCalculoPreco::campoDaFicha(const char* coluna) const {
    QWidget* janela = window();
    return janela == this ? nullptr : janela->findChild<QLineEdit*>(QStringLiteral("e") + QString::fromLatin1(coluna));
}

// Runs from carregar() and editar() rather than the constructor, because the page may not be
// inside its window at that point. A field already found is not searched for again.
void PaginaCalculoPreco::ligarPrecosDoProduto() {
    // The first page's cost and sale price recalculate the build-up when left.
    if (!custoFicha_ && (custoFicha_ = campoDaFicha("precocusto")))
        custoFicha_->installEventFilter(this);
    if (!vendaFicha_ && (vendaFicha_ = campoDaFicha("precovenda")))
        vendaFicha_->installEventFilter(this);
}

QLineEdit* PaginaCalculoPreco::ecusto() const { return qobject_cast<QLineEdit*>(custoFicha_.data()); }
QLineEdit* PaginaCalculoPreco::evenda() const { return qobject_cast<QLineEdit*>(vendaFicha_.data()); }

// Loads the build-up once per product. A second call with the same code returns at once, which is
// what preserves a build-up created or changed but not yet saved; another code drops the held one
// together with its flags and applied prices.
void PaginaCalculoPreco::garantirCarregado(const QString& codproduto) {
    if (carregado_ && codproduto == codproduto_)
        return;
    codproduto_ = codproduto;
    calculo_.reset();
    novo_ = editado_ = false;
    aplicado_.reset();
    // Set before reading, so a product without a build-up is remembered as such and not queried on
    // each call. descartar() clears it to force a new read.
    carregado_ = true;
    if (codproduto.isEmpty())
        return;
    try {
        calculo_ = lerCalculoPreco(core::frmmodulo().Conexao, codproduto);
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
    }
    if (calculo_)
        vendaLembrada_ = calculo_->novoPrecoVenda;
}

void PaginaCalculoPreco::carregar(const Produto& p) {
    ligarPrecosDoProduto();
    // a build-up held for this product (created or changed) stays as it is
    garantirCarregado(p.value(QStringLiteral("CODIGO")).toString());
    mostrar();
}

void PaginaCalculoPreco::editar(bool editando) {
    ligarPrecosDoProduto();
    produtoEmEdicao_ = editando;
    // The cost at the start of the edit. sairCustoDoProduto() compares with it, so passing through
    // an unchanged cost recalculates nothing.
    if (editando)
        custoProdutoLembrado_ = precoDoProduto(produtoAtual(), "PRECOCUSTO");
    mostrarLucro();
}

// Forgets the build-up with everything pending on it. Clearing carregado_ makes the next load read
// the database again even for the same product. The fields keep their contents until mostrar()
// runs.
void PaginaCalculoPreco::descartar() {
    calculo_.reset();
    carregado_ = novo_ = editado_ = false;
    aplicado_.reset();
    codproduto_.clear();
}

// Puts both the product and the build-up into editing and answers whether the build-up may be
// changed. It returns at once when editing is already on, so callers can use it freely before each
// change.
bool PaginaCalculoPreco::entrarEdicao() {
    if (!calculo_)
        return false;
    if (editado_)
        return true;
    // Starting the product's edit moves the cursor to its first field; the
    // user is typing here, so the cursor comes back and that move is no leave.
    QPointer<QWidget> foco = QApplication::focusWidget();
    bool ok;
    {
        // While this flag is up, eventFilter() ignores a build-up field losing the focus. It goes
        // down at the end of the block, even on an exception, and before the cursor is returned.
        const QScopedValueRollback<bool> guarda(entrandoEmEdicao_, true);
        ok = garantirEdicao();
    }
    if (foco && foco != QApplication::focusWidget())
        foco->setFocus(Qt::OtherFocusReason);
    if (!ok)
        return false;
    editado_ = true;
    return true;
}

// Repaints everything from calculo_ and clears the "sujo" marks, so typed text not yet read by
// lerCampo() is dropped. Several refusals rely on this to undo what the user typed. Without a
// build-up the fields are emptied and the notice is shown.
void PaginaCalculoPreco::mostrar() {
    capa->setCurrentIndex(calculo_ ? 1 : 0);
    const CalculoPreco c = calculo_.value_or(CalculoPreco{});
    for (int i = 0; i < kTotalColunasCalculo; ++i) {
        if (QLineEdit* e = campos_.value(QString::fromLatin1(kColunasCalculo[i].coluna))) {
            e->setText(calculo_ ? textoFigura(c, kColunasCalculo[i], kMascara) : QString());
            e->setProperty("sujo", false);
        }
    }
    cautomatico->setChecked(c.precoAutomatico == 1);
    // The date of the last change appears when alteraAutomatico is 2; in other cases the label is
    // hidden and emptied.
    const bool mostraData = calculo_ && c.alteraAutomatico == 2;
    ldata_alteracao->setVisible(mostraData);
    ldata_alteracao->setText(mostraData ? QStringLiteral("Data da Última Alteração:\n") +
                                              c.dataAlteracao.toString(QStringLiteral("dd/MM/yyyy hh:mm"))
                                        : QString());
    mostrarLucro();
}

// The percentage comes from the product's own prices and not from the build-up, so it can differ
// from the desired profit shown in the fields. The label is blank when no percentage can be worked
// out.
void PaginaCalculoPreco::mostrarLucro() {
    const Produto p = produtoAtual();
    const auto lucro = percentualLucro(precoDoProduto(p, "PRECOVENDA"), precoDoProduto(p, "PRECOCUSTO"));
    llucro->setText(lucro ? QString::number(*lucro) : QString());
}

bool PaginaCalculoPreco::lerCampo(QLineEdit* e) {
    // Only text the user typed is read. The fields show masked figures, so reading back an
    // untouched 12.3456 displayed with two decimals would store 12.35.
    if (!calculo_ || !e->property("sujo").toBool())
        return true;
    const ColunaCalculo* k = colunaCalculo(campos_.key(e));
    if (!k)
        return true;
    if (!lerFigura(*calculo_, *k, e->text(), kMascara)) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Valor inválido!"));
        e->setText(textoFigura(*calculo_, *k, kMascara));
        e->setProperty("sujo", false);
        return false;
    }
    e->setProperty("sujo", false);
    return true;
}

// Handles the product's two price fields first, then the build-up's own fields. Focus events
// return false so that the field still handles them itself.
bool PaginaCalculoPreco::eventFilter(QObject* o, QEvent* e) {
    // The text is not compared here as it is for the sale price, because sairCustoDoProduto()
    // compares the amounts itself.
    if (o && o == custoFicha_.data() && e->type() == QEvent::FocusOut) {
        sairCustoDoProduto();
        return false;
    }
    if (o && o == vendaFicha_.data() && e->type() == QEvent::FocusIn) {
        vendaAoEntrar_ = evenda()->text();
        return false;
    }
    if (o && o == vendaFicha_.data() && e->type() == QEvent::FocusOut) {
        // leaving the price as it was recalculates nothing
        if (evenda()->text() != vendaAoEntrar_)
            sairVendaDoProduto();
        return false;
    }
    auto* campo = qobject_cast<QLineEdit*>(o);
    // campos_ is searched by value to find the field's column; an empty key means the widget is
    // not one of the build-up's fields.
    if (!campo || !campos_.key(campo, QString()).size())
        return PaginaProduto::eventFilter(o, e);
    if (e->type() == QEvent::FocusIn) {
        pintarFoco(campo, true);
        // The figures are remembered on entry because they are needed after the field has changed:
        // the sale price goes to sairCampoPreco() on leaving, and the cost to precosParaProduto()
        // in atualizarPrecos().
        if (calculo_ && campo == campos_.value(QStringLiteral("NOVO_PRECO_VENDA")))
            vendaLembrada_ = calculo_->novoPrecoVenda;
        if (calculo_ && campo == campos_.value(QStringLiteral("NOVO_PRECO_CUSTO")))
            custoLembrado_ = calculo_->novoPrecoCusto;
    } else if (e->type() == QEvent::FocusOut) {
        // This comes before the repainting of the background because entrarEdicao() brings the
        // cursor straight back, and the field should keep its focus colour.
        if (entrandoEmEdicao_)
            return false;
        pintarFoco(campo, false);
        // a message box or a menu taking the focus is not leaving the field
        const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
        if (!calculo_ || r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason)
            return false;
        const auto gatilho = gatilhos_.constFind(campo);
        const bool poe = gatilho != gatilhos_.constEnd() && campoPoeEmEdicao(*gatilho);
        // Typed text normally started the edit already. If it did not, the field gets another
        // chance when its trigger allows it; otherwise the typed figure is undone.
        if (campo->property("sujo").toBool() && !editado_ && !(poe && entrarEdicao())) {
            mostrar();
            return false;
        }
        // The text must be in calculo_ before the trigger runs, since sairCampoPreco() works on
        // the stored figures and does not see the fields. An invalid text ends here with its
        // earlier figure restored.
        if (!lerCampo(campo))
            return false;
        if (gatilho == gatilhos_.constEnd())
            return false;
        // A trigger that asks for editing starts it on leaving the field, even when nothing was
        // typed there.
        if (poe && !entrarEdicao())
            return false;
        if (!editado_)
            return false;
        bool recalculou = false;
        try {
            recalculou = sairCampoPreco(*calculo_, *gatilho, vendaLembrada_);
        } catch (const core::Erro& erro) {
            core::dialogos().aviso(QStringLiteral("Atenção"), erro.texto());
            mostrar();
            return false;
        }
        if (recalculou) {
            mostrar();
            if (*gatilho == CampoPreco::IpiValor)
                campos_.value(QStringLiteral("ICMS_SAIDA_P"))->setFocus();
        }
    } else if (e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // Enter on the desired profit goes to the button that applies the prices; elsewhere it
            // goes to the next field. The key is consumed in both cases.
            if (campo == campos_.value(QStringLiteral("LUCRO_P")))
                batualizar->setFocus();
            else
                focusNextChild();
            return true;
        }
    }
    return false;
}

// Creates a build-up for a product that has none. The order matters: an existing one is loaded
// first so that it is not doubled, and a code is requested after editing was granted, so a refusal
// uses none.
void PaginaCalculoPreco::criar() {
    const Produto p = produtoAtual();
    if (p.value(QStringLiteral("CODIGO")).toString().isEmpty())
        return;
    garantirCarregado(p.value(QStringLiteral("CODIGO")).toString());
    if (calculo_)
        return;
    if (!garantirEdicao())
        return;
    QString codigo;
    try {
        codigo = core::codifica(core::frmmodulo().econexao2, QStringLiteral("000026"));
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    }
    // The product is read again here instead of using p, which was taken before the edit began.
    calculo_ = novoCalculoPreco(produtoAtual(), codigo, QDateTime::currentDateTime());
    // novo_ tells pendentes() to write a new record and to keep the creation date; editado_ lets
    // later typing go on without asking for editing again.
    novo_ = editado_ = true;
    vendaLembrada_ = calculo_->novoPrecoVenda;
    mostrar();
    campos_.value(QStringLiteral("VALOR_ULTIMA_COMPRA"))->setFocus();
}

// Puts the build-up's prices into the product's fields on screen and remembers them in aplicado_.
// The product receives them later, through lerColunas().
void PaginaCalculoPreco::atualizarPrecos() {
    if (!produtoEmEdicao_) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QString::fromUtf8(kProdutoForaDeEdicao));
        return;
    }
    if (!calculo_)
        return;
    // a figure still being typed counts
    if (auto* f = qobject_cast<QLineEdit*>(QApplication::focusWidget()); f && campos_.key(f, QString()).size())
        lerCampo(f);
    // Each unrounded price is kept beside the text its field ended up showing. Comparing with that
    // text later tells whether the user has typed another price over it.
    Aplicado a;
    a.precos = precosParaProduto(*calculo_, custoLembrado_);
    if (QLineEdit* v = campoDaFicha("precovenda")) {
        v->setText(core::textoMascara(a.precos.precovenda, kMascara));
        a.textoVenda = v->text();
    }
    // The cost is optional: when precosParaProduto() gives none, the product's cost field stays as
    // it is.
    if (a.precos.precocusto) {
        if (QLineEdit* c = campoDaFicha("precocusto")) {
            c->setText(core::textoMascara(*a.precos.precocusto, kMascara));
            a.textoCusto = c->text();
        }
        custoProdutoLembrado_ = *a.precos.precocusto;
    }
    aplicado_ = a;
    mostrarLucro();
}

// For example, an applied price of 10.456 appears as 10.46. While the field still shows that text,
// PRECOVENDA receives 10.456; if the user typed 11.00, the value already in p stands.
// PRECOVENDA_NOVO takes the build-up's price in both cases.
void PaginaCalculoPreco::lerColunas(Produto& p) const {
    if (!aplicado_)
        return;
    // The first page shows the prices to two decimals; the product takes them
    // unrounded unless the user typed another price there since.
    const QLineEdit* v = campoDaFicha("precovenda");
    if (!v || v->text() == aplicado_->textoVenda)
        p.insert(QStringLiteral("PRECOVENDA"), aplicado_->precos.precovenda.toDouble());
    p.insert(QStringLiteral("PRECOVENDA_NOVO"), aplicado_->precos.precovenda.toDouble());
    if (aplicado_->precos.precocusto) {
        const QLineEdit* c = campoDaFicha("precocusto");
        if (!c || c->text() == aplicado_->textoCusto)
            p.insert(QStringLiteral("PRECOCUSTO"), aplicado_->precos.precocusto->toDouble());
    }
}

// Adds the write of a created or changed build-up to the product's pending writes. The lambda
// holds its own copy of the figures, so later changes on the page, or descartar(), do not affect
// it.
void PaginaCalculoPreco::pendentes(QList<EscritaProduto>& escritas) const {
    if (!calculo_ || !(novo_ || editado_))
        return;
    CalculoPreco c = *calculo_;
    // A changed build-up is dated at this moment; a new one keeps the date given by criar().
    if (!novo_)
        c.dataAlteracao = QDateTime::currentDateTime();
    const bool novo = novo_;
    escritas << [c, novo](db::Conexao& conexao, const QString& codigo) mutable {
        // The product's code is taken when the write runs, because a new product may not have had
        // it when the build-up was created.
        c.codproduto = codigo;
        escreverCalculoPreco(conexao, c, novo);
    };
}

// Brings a cost typed in the product's field into the build-up. It acts when the product is being
// edited, the text is a readable amount and the amount differs from the remembered one. The
// build-up is loaded here if this page has not shown the product yet.
void PaginaCalculoPreco::sairCustoDoProduto() {
    QLineEdit* campo = ecusto();
    if (!produtoEmEdicao_ || !campo)
        return;
    const std::optional<core::Moeda> custo = precoDigitado(campo->text());
    if (!custo || *custo == custoProdutoLembrado_)
        return;
    garantirCarregado(produtoAtual().value(QStringLiteral("CODIGO")).toString());
    if (calculo_ && entrarEdicao()) {
        try {
            aplicarCustoDoProduto(*calculo_, *custo);
        } catch (const core::Erro& e) {
            core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        }
        // Remembered even when the cost was refused, so leaving the field again with the same
        // amount does not repeat the warning.
        custoProdutoLembrado_ = *custo;
        mostrar();
    }
    mostrarLucro();
}

void PaginaCalculoPreco::sairVendaDoProduto() {
    QLineEdit* campo = evenda();
    if (!produtoEmEdicao_ || !campo)
        return;
    // An empty sale price gives no value and leaves the build-up untouched, unlike an empty cost,
    // which counts as zero.
    const std::optional<core::Moeda> venda =
        campo->text().trimmed().isEmpty() ? std::nullopt : core::Moeda::deDigitado(campo->text().trimmed());
    garantirCarregado(produtoAtual().value(QStringLiteral("CODIGO")).toString());
    // the price just put there by "Atualizar Preços" is the build-up's own
    const bool doCalculo = aplicado_ && campo->text() == aplicado_->textoVenda;
    if (venda && calculo_ && !doCalculo && entrarEdicao()) {
        try {
            aplicarVendaDoProduto(*calculo_, *venda);
        } catch (const core::Erro& e) {
            core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        }
        mostrar();
    }
    mostrarLucro();
}

}  // namespace produtos

#include <QProgressDialog>

namespace produtos {

// Answers true when at least one price was updated; refusal, cancelling, an error or an empty day
// all give false, so the caller can reload on true alone.
bool atualizarPrecosRemarcadosTela(QWidget* pai, db::Conexao& conexao) {
    // Access is refused when no authentication function is installed. That is tested first, so the
    // call is not made on an empty function.
    if (const core::FuncaoAutentica& autentica = core::autenticaInstalada();
        !autentica || !autentica(QStringLiteral("Atualiza Preços Remarcados"), 4)) {
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return false;
    }
    if (!core::dialogos().pergunta(QStringLiteral("Atenção"),
                                   QStringLiteral("Deseja Atualiza os preços de venda remarcados hoje?")))
        return false;
    // The null button text leaves the dialog without a cancel button, and the zero minimum
    // duration below shows it at once. The range of 0 to 1 stands until the first callback brings
    // the real total.
    QProgressDialog painel(QStringLiteral("Processando"), QString(), 0, 1, pai);
    painel.setWindowTitle(QStringLiteral("Processando"));
    painel.setWindowModality(Qt::WindowModal);
    painel.setMinimumDuration(0);
    painel.setValue(0);
    int feitas = 0;
    try {
        feitas = atualizarPrecosRemarcados(conexao, QDate::currentDate(), [&](int n, int total) {
            // The maximum goes first because a progress dialog resets itself on reaching it: with
            // the initial maximum of 1, setting the first value of a run of 50 would close it.
            painel.setMaximum(total);
            painel.setValue(n);
        });
    } catch (const std::exception& e) {
        painel.close();
        // The project's two error types carry their message in texto(); anything else falls back
        // to what().
        const auto* erro = dynamic_cast<const core::Erro*>(&e);
        const auto* banco = dynamic_cast<const db::Erro*>(&e);
        core::dialogos().erro(QStringLiteral("Erro!"), erro    ? erro->texto()
                                                      : banco ? banco->texto()
                                                              : QString::fromUtf8(e.what()));
        return false;
    }
    painel.close();
    if (feitas == 0) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QString::fromUtf8(kSemRemarcacaoHoje));
        return false;
    }
    return true;
}

}  // namespace produtos
