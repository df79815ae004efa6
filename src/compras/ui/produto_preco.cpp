/*
 * Runs the price worksheet on a private copy, p_, which the caller reads back through preco(). The
 * table kFiguras ties each field's name to the member that holds its figure, and building, showing
 * and reading the fields all go through it. Leaving a field runs sairCampo(): the text is read
 * into p_, sairCampoPrecoCompra() recalculates, and mostrar() rewrites the fields. The update
 * buttons read the editable fields again before confirming. The flags mostrando_ and fechando_
 * keep focus changes during a redraw or a close from starting that cycle.
 */
#include "compras/ui/produto_preco.h"

#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/ui/teclado.h"
#include "platform/mascara.h"

#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace compras {

namespace {

const QString kAtencao = QStringLiteral("Atenção");
const QString kMascara = QStringLiteral("###,###,##0.00");

// Where each field keeps its figure: the build-up's amount or rate, or the
// purchase's entry PIS and COFINS beside it.
struct Figura {
    // Serves as the line edit's object name, its key in campos_ and the name used by the layout
    // tables in the constructor, so the spellings must agree.
    const char* coluna;
    // Tells sairCampoPrecoCompra() which field was left. Read-only rows carry PrecoVenda merely as
    // a filler, since sairCampo() returns before using it for them.
    CampoPrecoCompra campo;
    // Exactly one of these four member pointers is set in a row. mostrar() and lerCampo() fall
    // through to taxaCompra without testing it, so a row with none set would dereference a null
    // member pointer.
    Moeda produtos::CalculoPreco::*valor = nullptr;
    double produtos::CalculoPreco::*taxa = nullptr;
    Moeda PrecoCompra::*valorCompra = nullptr;
    double PrecoCompra::*taxaCompra = nullptr;
    // A result rather than an input: the field takes no focus, and lerCampo() never reads its text
    // back.
    bool leitura = false;
};
using C = CampoPrecoCompra;
using P = produtos::CalculoPreco;
// atualizar() reads the fields in this order, so the first invalid one here is the one reported. A
// new row also needs a place in one of the grids below, because the line edits are created without
// a parent and get one from the layout.
const Figura kFiguras[] = {
    {"VALOR_ULTIMA_COMPRA", C::ValorNota, &P::valorUltimaCompra},
    {"ICMS_ENTRADA_P", C::IcmsEntradaP, nullptr, &P::icmsEntradaP},
    {"ICMS_ENTRADA", C::IcmsEntrada, &P::icmsEntrada},
    {"PIS_ENTRADA_P", C::PisEntradaP, nullptr, nullptr, nullptr, &PrecoCompra::pisEntradaP},
    {"PIS_ENTRADA", C::PisEntrada, nullptr, nullptr, &PrecoCompra::pisEntrada},
    {"COFINS_ENTRADA_P", C::CofinsEntradaP, nullptr, nullptr, nullptr, &PrecoCompra::cofinsEntradaP},
    {"COFINS_ENTRADA", C::CofinsEntrada, nullptr, nullptr, &PrecoCompra::cofinsEntrada},
    {"DESCONTO", C::Desconto, &P::desconto},
    {"FRETE", C::Frete, &P::frete},
    {"SEGURO", C::Seguro, &P::seguro},
    {"OUTRAS_DESPESAS", C::OutrasDespesas, &P::outrasDespesas},
    {"IPI_P", C::IpiP, nullptr, &P::ipiP},
    {"IPI", C::Ipi, &P::ipi},
    {"CUSTO_COMPRA", C::PrecoVenda, &P::custoCompra, nullptr, nullptr, nullptr, true},
    {"ICMS_SAIDA_P", C::IcmsSaida, nullptr, &P::icmsSaidaP},
    {"ICMS_SAIDA", C::PrecoVenda, &P::icmsSaida, nullptr, nullptr, nullptr, true},
    {"PIS_P", C::PisSaida, nullptr, &P::pisP},
    {"PIS", C::PrecoVenda, &P::pis, nullptr, nullptr, nullptr, true},
    {"COFINS_P", C::CofinsSaida, nullptr, &P::cofinsP},
    {"COFINS", C::PrecoVenda, &P::cofins, nullptr, nullptr, nullptr, true},
    {"CONTRIBUICAO_SOCIAL_P", C::ContribuicaoSocial, nullptr, &P::contribuicaoSocialP},
    {"CONTRIBUICAO_SOCIAL", C::PrecoVenda, &P::contribuicaoSocial, nullptr, nullptr, nullptr, true},
    {"CUSTO_OPERACIONAL_P", C::CustoOperacional, nullptr, &P::custoOperacionalP},
    {"CUSTO_OPERACIONAL", C::PrecoVenda, &P::custoOperacional, nullptr, nullptr, nullptr, true},
    {"COMISSAO_P", C::Comissao, nullptr, &P::comissaoP},
    {"COMISSAO", C::PrecoVenda, &P::comissao, nullptr, nullptr, nullptr, true},
    {"TOTAL_CUSTO_P", C::PrecoVenda, nullptr, &P::totalCustoP, nullptr, nullptr, true},
    {"TOTAL_CUSTO", C::PrecoVenda, &P::totalCusto, nullptr, nullptr, nullptr, true},
    {"LUCRO_P", C::LucroP, nullptr, &P::lucroP},
    {"LUCRO", C::PrecoVenda, &P::lucro, nullptr, nullptr, nullptr, true},
    {"PRECO_VENDA", C::PrecoVenda, &P::precoVenda},
};

const Figura* figura(const QString& coluna) {
    for (const Figura& f : kFiguras)
        if (coluna == QLatin1String(f.coluna))
            return &f;
    return nullptr;
}

}  // namespace

Tfrmproduto_preco::Tfrmproduto_preco(const PrecoCompra& p, Moeda custoAnterior, Moeda vendaAnterior,
                                     const QString& codmarca, QWidget* pai)
    : QDialog(pai), p_(p), codmarca_(codmarca) {
    setObjectName(QStringLiteral("frmproduto_preco"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The fields must exist before the grids are built, as the helper c() finds them by name in
    // campos_ and gives null for an unknown one.
    for (const Figura& f : kFiguras) {
        auto* e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(f.coluna));
        e->setReadOnly(f.leitura);
        if (f.leitura)
            e->setFocusPolicy(Qt::NoFocus);
        core::campoNumerico(e);
        e->installEventFilter(this);
        campos_.insert(QString::fromLatin1(f.coluna), e);
    }
    const auto c = [this](const char* n) { return campos_.value(QString::fromLatin1(n)); };
    auto* raiz = new QVBoxLayout(this);
    auto* anteriores = new QGroupBox(QStringLiteral("Valores Anteriores"));
    auto* la = new QHBoxLayout(anteriores);
    la->addWidget(new QLabel(QStringLiteral("Preço de Custo:")));
    la->addWidget(new QLabel(core::textoMascara(custoAnterior, kMascara)));
    la->addWidget(new QLabel(QStringLiteral("Preço de Venda:")));
    la->addWidget(new QLabel(core::textoMascara(vendaAnterior, kMascara)));
    la->addStretch();
    raiz->addWidget(anteriores);

    auto* corpo = new QHBoxLayout;
    auto* custos = new QGroupBox(QStringLiteral("Custos"));
    auto* gc = new QGridLayout(custos);
    const struct {
        const char* rotulo;
        const char* taxa;
        const char* valor;
    } linhasCusto[] = {
        {"Valor da Nota Fiscal", nullptr, "VALOR_ULTIMA_COMPRA"}, {"(-) ICMS", "ICMS_ENTRADA_P", "ICMS_ENTRADA"},
        {"(-) PIS", "PIS_ENTRADA_P", "PIS_ENTRADA"},            {"(-) COFINS", "COFINS_ENTRADA_P", "COFINS_ENTRADA"},
        {"(-) Desconto", nullptr, "DESCONTO"},                  {"(+) Frete", nullptr, "FRETE"},
        {"(+) Seguro", nullptr, "SEGURO"},                      {"(+) Outras Despesas", nullptr, "OUTRAS_DESPESAS"},
        {"(+) IPI", "IPI_P", "IPI"},                            {"Custo Mercadoria:", nullptr, "CUSTO_COMPRA"},
    };
    int n = 0;
    for (const auto& l : linhasCusto) {
        gc->addWidget(new QLabel(QString::fromUtf8(l.rotulo)), n, 0);
        if (l.taxa)
            gc->addWidget(c(l.taxa), n, 1);
        gc->addWidget(c(l.valor), n, 2);
        ++n;
    }
    corpo->addWidget(custos);
    auto* venda = new QGroupBox(QStringLiteral("Comercialização"));
    auto* gv = new QGridLayout(venda);
    const std::pair<const char*, const char*> linhasVenda[] = {
        {"ICMS de Saída:", "ICMS_SAIDA"},           {"PIS:", "PIS"},
        {"COFINS:", "COFINS"},                      {"Contribuição Social:", "CONTRIBUICAO_SOCIAL"},
        {"Custo Operacional:", "CUSTO_OPERACIONAL"}, {"Comissão:", "COMISSAO"},
        {"Total dos Custos:", "TOTAL_CUSTO"},        {"Lucro Desejado:", "LUCRO"},
    };
    n = 0;
    for (const auto& [rotulo, valor] : linhasVenda) {
        gv->addWidget(new QLabel(QString::fromUtf8(rotulo)), n, 0);
        // The rate's field name is the amount's plus "_P": "PIS" gives "PIS_P". The temporary byte
        // array behind constData() lives until the end of the full expression, which is long
        // enough for the lookup.
        gv->addWidget(c((QString::fromLatin1(valor) + QStringLiteral("_P")).toLatin1().constData()), n, 1);
        gv->addWidget(c(valor), n, 2);
        ++n;
    }
    gv->addWidget(new QLabel(QStringLiteral("Preço de Venda:")), n, 0);
    // After the eight rows above, n is 8; the sale price has no rate beside it, so it spans both
    // columns.
    gv->addWidget(c("PRECO_VENDA"), n, 1, 1, 2);
    corpo->addWidget(venda);
    raiz->addLayout(corpo);

    auto* botoes = new QHBoxLayout;
    batualizar_produto = new QPushButton(QStringLiteral("Atualizar Grade e Produto"));
    batualizar_produto->setObjectName(QStringLiteral("batualizar_produto"));
    batualizar_grade = new QPushButton(QStringLiteral("Atualizar apenas a Grade"));
    batualizar_grade->setObjectName(QStringLiteral("batualizar_grade"));
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"));
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    for (QPushButton* b : {batualizar_produto, batualizar_grade, bcancelar}) {
        // Without this QDialog could make one of them its automatic default, and Enter elsewhere
        // in the dialog would press it.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    progresso = new QProgressBar;
    progresso->setMaximumHeight(6);
    progresso->setTextVisible(false);
    raiz->addWidget(progresso);
    connect(batualizar_produto, &QPushButton::clicked, this, [this] { atualizar(true); });
    connect(batualizar_grade, &QPushButton::clicked, this, [this] { atualizar(false); });
    connect(bcancelar, &QPushButton::clicked, this, [this] {
        // Calls the base class directly, so this button leaves without the sale price that
        // reject() below demands. The flag goes up first so that the focused field is not read and
        // recalculated while the window closes.
        fechando_ = true;
        QDialog::reject();
    });
    // Runs before the first display, so the fields show p_ as this call leaves it.
    custoAoAbrir(p_);
    mostrar();
}

void Tfrmproduto_preco::mostrar() {
    // While this is set, a field losing focus is not read back, so a half-finished redraw cannot
    // feed old text into p_.
    mostrando_ = true;
    for (const Figura& f : kFiguras) {
        QLineEdit* e = campos_.value(QString::fromLatin1(f.coluna));
        // PRECO_VENDA is the one editable row whose campo is PrecoVenda, and it gets three
        // decimals. The leitura test keeps the read-only rows with the same campo, such as LUCRO,
        // at two.
        if (f.valor)
            e->setText(core::textoMascara(p_.calculo.*f.valor, f.campo == C::PrecoVenda && !f.leitura
                                                                    ? QStringLiteral("###,###,##0.000")
                                                                    : kMascara));
        else if (f.valorCompra)
            e->setText(core::textoMascara(p_.*f.valorCompra, kMascara));
        else
            e->setText(platform::formatarMascara(f.taxa ? p_.calculo.*f.taxa : p_.*f.taxaCompra, kMascara));
    }
    mostrando_ = false;
}

bool Tfrmproduto_preco::lerCampo(const QString& coluna) {
    const Figura* f = figura(coluna);
    QLineEdit* e = campos_.value(coluna);
    // An unknown or read-only field counts as success: there is nothing to read, and atualizar()
    // can loop over the whole table without special cases.
    if (!f || !e || f->leitura)
        return true;
    const QString t = e->text().trimmed();
    if (f->valor || f->valorCompra) {
        // A blank field means zero, while text that does not parse yields no value and falls to
        // the error below with p_ unchanged. The rate branch follows the same rule with a double.
        const std::optional<Moeda> v = t.isEmpty() ? std::optional<Moeda>(Moeda()) : Moeda::deDigitado(t);
        if (v) {
            (f->valor ? p_.calculo.*f->valor : p_.*f->valorCompra) = *v;
            return true;
        }
    } else if (const std::optional<double> v = t.isEmpty() ? std::optional<double>(0) : core::numeroDigitado(t)) {
        (f->taxa ? p_.calculo.*f->taxa : p_.*f->taxaCompra) = *v;
        return true;
    }
    core::dialogos().erro(kAtencao, QStringLiteral("Valor inválido: \"%1\". Verifique...").arg(t));
    // This often runs inside a focus-out event, when focus is already on its way to another
    // widget. The zero timer brings it back after that move has finished, and passing e as context
    // drops the call if the field is destroyed first.
    QTimer::singleShot(0, e, [e] { e->setFocus(); });
    return false;
}

bool Tfrmproduto_preco::sairCampo(const QString& coluna) {
    if (!lerCampo(coluna))
        return false;
    // Looked up again because lerCampo() also returns true for unknown and read-only names, which
    // must not reach the recalculation.
    const Figura* f = figura(coluna);
    if (!f || f->leitura)
        return true;
    try {
        // The typed figure is already in p_ by now. If the calculation throws, the message is
        // shown and mostrar() is skipped, so the text on screen stays as it was.
        sairCampoPrecoCompra(p_, f->campo);
    } catch (const core::Erro& e) {
        core::dialogos().erro(kAtencao, e.texto());
        return false;
    }
    mostrar();
    return true;
}

void Tfrmproduto_preco::atualizar(bool produtoTambem) {
    // Picks up a field that has not lost focus yet, as can happen when this is called from code.
    // The first invalid one stops the update with the window still open. This loop reads without
    // recalculating, which is sairCampo()'s part.
    for (const Figura& f : kFiguras)
        if (!lerCampo(QString::fromLatin1(f.coluna)))
            return;
    confirmarPrecoCompra(p_, produtoTambem, QDateTime::currentDateTime());
    if (!produtoTambem) {
        const AjustesCompra a = lerAjustesCompra(core::frmmodulo().Conexao);
        const QString grupo = grupoParaRemarcar(a.ramoAtividade, a.cadastroProduto, codmarca_);
        // An empty group means there is nothing to ask. The group is recorded in p_ only on a yes;
        // any other answer leaves the field as it was.
        if (!grupo.isEmpty() &&
            core::dialogos().pergunta(kAtencao, perguntaGrupo(grupo), true, core::IconePergunta::Aviso))
            p_.grupoRemarcacao = grupo;
    }
    // Set before accept(), because hiding the window takes focus from the current field, and the
    // filter would then recalculate p_ after it had been confirmed.
    fechando_ = true;
    accept();
}

void Tfrmproduto_preco::reject() {
    // Esc leaves only with a sale price
    if (p_.calculo.precoVenda.ehZero()) {
        core::dialogos().erro(kAtencao, kPrecoNaoInformado);
        campos_[QStringLiteral("PRECO_VENDA")]->setFocus();
        return;
    }
    fechando_ = true;
    QDialog::reject();
}

bool Tfrmproduto_preco::eventFilter(QObject* alvo, QEvent* e) {
    auto* campo = qobject_cast<QLineEdit*>(alvo);
    // Read-only fields and a closing window skip the special handling and go straight to the base
    // class.
    if (campo && !fechando_ && !campo->isReadOnly()) {
        const bool preco = campo->objectName() == QLatin1String("PRECO_VENDA");
        // The focused field is tinted yellow, except PRECO_VENDA, which keeps its usual look.
        if (e->type() == QEvent::FocusIn && !preco)
            campo->setStyleSheet(QStringLiteral("background-color: #F8FAA0"));
        else if (e->type() == QEvent::FocusOut) {
            campo->setStyleSheet(QString());
            // Focus is also lost when another window is activated, so a field can be read and
            // recalculated without the user moving to the next one.
            if (!mostrando_)
                sairCampo(campo->objectName());
        } else if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            // Enter works like Tab: moving the focus on triggers the focus-out branch above, which
            // stores the figure. From PRECO_VENDA it jumps to the grid-only update button instead.
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                if (preco)
                    batualizar_grade->setFocus();
                else
                    focusNextChild();
                // Consumed here so that Enter does not travel on to the dialog's own key handling.
                return true;
            }
        }
    }
    return QDialog::eventFilter(alvo, e);
}

void Tfrmproduto_preco::keyPressEvent(QKeyEvent* e) {
    // The filter takes just Enter from the fields, so Esc typed in one arrives here and meets the
    // sale-price check in reject().
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace compras
