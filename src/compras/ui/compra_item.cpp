/*
 * Runs the entry screen for one purchase note item, on a working copy held in g_ until it is
 * posted through c_.gravarItem. The constructor builds the fields, then novoItem or carregar fills
 * g_ and mostrar writes it into them. From there each edit follows one loop: eventFilter sees
 * Enter or a lost focus, sairCampo reads the field into g_.item with lerCampo and runs that
 * field's calculation, and mostrar shows the result. gravarItem rereads the fields, checks them,
 * opens the price, grade and profitability screens as needed, and posts everything in one call.
 * The flags mostrando_ and fechando_ keep focus changes caused by the screen itself from being
 * taken as user edits.
 */
#include "compras/ui/compra_item.h"

#include "cadastros/tabelas_fiscais.h"
#include "cadastros/ui/xloc_fiscal.h"
#include "compras/calculo_item.h"
#include "compras/ui/produto_gradef.h"
#include "compras/ui/produto_preco.h"
#include "compras/ui/produto_rentabilidade.h"
#include "compras/ui/produto_serial.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/ui/campos.h"
#include "db/erro.h"
#include "platform/mascara.h"
#include "produtos/ui/xloc_produto.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace compras {

// Static, so these outlive the dialog and carry choices from one item to the next, even after the
// screen was closed and reopened. gravarItem stores all three after a successful posting; the IPI
// type is also stored as soon as it is picked, and the reduction when the ICMS rate, reduction or
// margin field is left.
int Tfrmcompra_item::ipiEscolhido_ = 0;
double Tfrmcompra_item::reducaoLembrada_ = 0;
bool Tfrmcompra_item::precoLembrado_ = false;

namespace {

const QString kAtencao = QStringLiteral("Atenção");
const QString kMascaraValor = QStringLiteral("###,###,##0.00");
const QString kMascaraFracao = QStringLiteral("###,###,##0.0000");

// The kind decides how the text is converted: Texto is kept trimmed, Valor goes through Moeda,
// Real through a double.
enum class Tipo { Texto, Valor, Real };
// Just one of the three member pointers is set, the one matching tipo; the others stay null.
// lerCampo and mostrar dereference by tipo alone, so a row whose tipo and pointer disagree would
// use a null member pointer.
struct Ligacao {
    const char* nome;
    Tipo tipo;
    QString ItemEntrada::*texto = nullptr;
    Moeda ItemEntrada::*valor = nullptr;
    double ItemEntrada::*real = nullptr;
};
// Each field and the item column it edits.
const Ligacao kLigacoes[] = {
    {"ecodproduto", Tipo::Texto, &ItemEntrada::codproduto},
    {"eun_compra", Tipo::Texto, &ItemEntrada::un_compra},
    {"efracao", Tipo::Real, nullptr, nullptr, &ItemEntrada::fracao},
    {"DBEdit5", Tipo::Texto, &ItemEntrada::un_fracao},
    {"ecfop", Tipo::Texto, &ItemEntrada::cfop},
    {"ecst", Tipo::Texto, &ItemEntrada::cst},
    {"ECLASSIF", Tipo::Texto, &ItemEntrada::classificacao_fiscal},
    {"eitem", Tipo::Texto, &ItemEntrada::item},
    {"eqtde", Tipo::Real, nullptr, nullptr, &ItemEntrada::qtde},
    {"eunitario", Tipo::Valor, nullptr, &ItemEntrada::unitario},
    {"esubtotal", Tipo::Valor, nullptr, &ItemEntrada::subtotal},
    {"edesconto", Tipo::Valor, nullptr, &ItemEntrada::desconto},
    {"etotal", Tipo::Valor, nullptr, &ItemEntrada::total},
    {"ealiquota", Tipo::Real, nullptr, nullptr, &ItemEntrada::icms_aliquota},
    {"ereducao", Tipo::Real, nullptr, nullptr, &ItemEntrada::icms_reducao},
    {"ebase_icms", Tipo::Valor, nullptr, &ItemEntrada::icms_base},
    {"evalor_icms", Tipo::Valor, nullptr, &ItemEntrada::icms_valor},
    {"emargem_sub", Tipo::Real, nullptr, nullptr, &ItemEntrada::sub_margem},
    {"eprod_sub", Tipo::Valor, nullptr, &ItemEntrada::sub_produtos},
    {"ebase_sub", Tipo::Valor, nullptr, &ItemEntrada::sub_base},
    {"evalor_sub", Tipo::Valor, nullptr, &ItemEntrada::sub_valor},
    {"eisento", Tipo::Valor, nullptr, &ItemEntrada::icms_isento},
    {"enao_trib", Tipo::Valor, nullptr, &ItemEntrada::icms_naotributado},
    {"evalor_outras", Tipo::Valor, nullptr, &ItemEntrada::icms_outras},
    {"ealiquota_ipi", Tipo::Real, nullptr, nullptr, &ItemEntrada::ipi_aliquota},
    {"ebase_ipi", Tipo::Valor, nullptr, &ItemEntrada::ipi_base},
    {"evalor_ipi", Tipo::Valor, nullptr, &ItemEntrada::ipi_valor},
    {"Efrete", Tipo::Valor, nullptr, &ItemEntrada::frete},
    {"eseguro", Tipo::Valor, nullptr, &ItemEntrada::seguro},
    {"eoutras", Tipo::Valor, nullptr, &ItemEntrada::outras},
    {"eespecial", Tipo::Valor, nullptr, &ItemEntrada::item_especial_valor},
    {"elote", Tipo::Texto, &ItemEntrada::lote_fabricacao},
};

// Null for fields with no column in the table, such as edperc, evalidade and ed_cod_fornecedor;
// lerCampo treats that as nothing to read, and those fields are handled by name elsewhere.
const Ligacao* ligacao(const QString& nome) {
    for (const Ligacao& l : kLigacoes)
        if (nome == QLatin1String(l.nome))
            return &l;
    return nullptr;
}

// the columns the required-field check names, and their fields
const std::pair<const char*, const char*> kObrigatorios[] = {
    {"CODPRODUTO", "ecodproduto"}, {"UN_COMPRA", "eun_compra"}, {"CST", "ecst"},       {"CFOP", "ecfop"},
    {"QTDE", "eqtde"},             {"SUBTOTAL", "esubtotal"},   {"UNITARIO", "eunitario"}, {"TOTAL", "etotal"},
};

// Background of the field that has the focus, set and removed by eventFilter.
const QString kAmarelo = QStringLiteral("background-color: #FFFFA8");
// Background of a required field found empty by gravarItem.
const QString kVermelho = QStringLiteral("background-color: #FFBBBB");

}  // namespace

// The name does three jobs: object name seen by eventFilter, key in campos_, and key in kLigacoes.
// Renaming a field in one place only cuts it off from its column without an error. The widget is
// created without a parent and gets one when its layout is attached to the dialog.
QLineEdit* Tfrmcompra_item::novoCampo(const QString& nome, bool leitura) {
    auto* e = new QLineEdit;
    e->setObjectName(nome);
    e->setReadOnly(leitura);
    // A read-only field shows a calculated value, so Tab and clicks pass it by.
    if (leitura)
        e->setFocusPolicy(Qt::NoFocus);
    e->installEventFilter(this);
    campos_.insert(nome, e);
    return e;
}

// The store and the supplier's state are read first, because the later steps use them: novoItem
// needs the store's tax regime and sairCampo compares both states for the CFOP. Nothing here
// catches exceptions, so a Recusa raised while preparing a new item reaches the caller.
Tfrmcompra_item::Tfrmcompra_item(Compra& compra, bool incluindo, const QString& codigoItem, QWidget* pai)
    : QDialog(pai), c_(compra), incluindo_(incluindo) {
    setObjectName(QStringLiteral("frmcompra_item"));
    setWindowTitle(QStringLiteral("NOTAS FISCAIS | Entrada - Item"));
    db::Conexao& con = core::frmmodulo().Conexao;
    loja_ = lerLojaCompra(con, c_.nota.codempresa);
    // If the supplier is not found the state stays empty, and the CFOP check is called with that
    // empty text.
    if (const auto f = lerFornecedor(con, c_.nota.codfornecedor))
        ufFornecedor_ = f->uf.trimmed();

    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QGridLayout;
    const auto rotulo = [](const char* t) { return new QLabel(QString::fromUtf8(t)); };
    lproduto_ = new QLabel;
    lproduto_->setObjectName(QStringLiteral("eproduto"));
    lproduto_->setMinimumWidth(260);
    topo->addWidget(rotulo("Produto:"), 0, 0);
    topo->addWidget(novoCampo(QStringLiteral("ecodproduto")), 0, 1);
    topo->addWidget(lproduto_, 0, 2, 1, 3);
    topo->addWidget(rotulo("Ref. Fornecedor:"), 0, 5);
    topo->addWidget(novoCampo(QStringLiteral("ed_cod_fornecedor")), 0, 6);
    topo->addWidget(rotulo("Unid. Compra:"), 1, 0);
    topo->addWidget(novoCampo(QStringLiteral("eun_compra")), 1, 1);
    topo->addWidget(rotulo("Fração:"), 1, 2);
    topo->addWidget(novoCampo(QStringLiteral("efracao")), 1, 3);
    topo->addWidget(novoCampo(QStringLiteral("DBEdit5"), true), 1, 4);
    rpreco = new QCheckBox(QStringLiteral("F3 | Alterar Preço de Venda"));
    rpreco->setObjectName(QStringLiteral("rpreco"));
    topo->addWidget(rpreco, 1, 5, 1, 2);
    lnatureza_ = new QLabel;
    lnatureza_->setObjectName(QStringLiteral("DBEdit6"));
    lcst_ = new QLabel;
    lcst_->setObjectName(QStringLiteral("DBEdit1"));
    topo->addWidget(rotulo("CFOP:"), 2, 0);
    topo->addWidget(novoCampo(QStringLiteral("ecfop")), 2, 1);
    topo->addWidget(lnatureza_, 2, 2, 1, 2);
    topo->addWidget(rotulo("CST:"), 2, 4);
    topo->addWidget(novoCampo(QStringLiteral("ecst")), 2, 5);
    topo->addWidget(lcst_, 2, 6);
    topo->addWidget(rotulo("Class. Fiscal:"), 3, 0);
    topo->addWidget(novoCampo(QStringLiteral("ECLASSIF")), 3, 1);
    topo->addWidget(rotulo("Item:"), 3, 2);
    topo->addWidget(novoCampo(QStringLiteral("eitem"), true), 3, 3);
    raiz->addLayout(topo);

    // Lays label and field pairs out two to a row. The fourth pair has n = 3, so it goes to row 3
    // / 2 = 1, label in column (3 % 2) * 2 = 2 and field in column 3.
    const auto grupo = [&](const char* titulo, std::initializer_list<std::pair<const char*, QWidget*>> linhas) {
        auto* g = new QGroupBox(QString::fromUtf8(titulo));
        auto* l = new QGridLayout(g);
        int n = 0;
        for (const auto& [r, w] : linhas) {
            l->addWidget(new QLabel(QString::fromUtf8(r)), n / 2, (n % 2) * 2);
            l->addWidget(w, n / 2, (n % 2) * 2 + 1);
            ++n;
        }
        return g;
    };
    combo_retido = new QComboBox;
    combo_retido->setObjectName(QStringLiteral("combo_retido"));
    // The order matters: mostrar selects index 1 for "S" and 0 for anything else.
    combo_retido->addItems({QStringLiteral("N"), QStringLiteral("S")});
    combo_ipi = new QComboBox;
    combo_ipi->setObjectName(QStringLiteral("combo_ipi"));
    // The position in this list is the type code itself: gravarItem stores the index as text and
    // mostrar turns the stored digit back into an index. Reordering the entries would change the
    // meaning of stored items.
    combo_ipi->addItems({textoTipoIpi(kIpiSem), textoTipoIpi(kIpiNormal), textoTipoIpi(kIpiAproveitado)});
    auto* meio = new QGridLayout;
    meio->addWidget(grupo("Valores",
                          {{"Quantidade:", novoCampo(QStringLiteral("eqtde"))},
                           {"Unitário:", novoCampo(QStringLiteral("eunitario"))},
                           {"Subtotal:", novoCampo(QStringLiteral("esubtotal"), true)},
                           {"Desconto %:", novoCampo(QStringLiteral("edperc"))},
                           {"Desconto:", novoCampo(QStringLiteral("edesconto"))},
                           {"Total:", novoCampo(QStringLiteral("etotal"), true)}}),
                    0, 0);
    meio->addWidget(grupo("ICMS",
                          {{"ICMS Retido:", combo_retido},
                           {"Alíquota:", novoCampo(QStringLiteral("ealiquota"))},
                           {"Redução:", novoCampo(QStringLiteral("ereducao"))},
                           {"Base:", novoCampo(QStringLiteral("ebase_icms"))},
                           {"Valor:", novoCampo(QStringLiteral("evalor_icms"))}}),
                    0, 1);
    meio->addWidget(grupo("Substituição Tributária",
                          {{"Margem:", novoCampo(QStringLiteral("emargem_sub"))},
                           {"Produtos:", novoCampo(QStringLiteral("eprod_sub"))},
                           {"Base:", novoCampo(QStringLiteral("ebase_sub"))},
                           {"Valor:", novoCampo(QStringLiteral("evalor_sub"))}}),
                    0, 2);
    meio->addWidget(grupo("IPI",
                          {{"Tipo:", combo_ipi},
                           {"Alíquota:", novoCampo(QStringLiteral("ealiquota_ipi"))},
                           {"Base:", novoCampo(QStringLiteral("ebase_ipi"))},
                           {"Valor:", novoCampo(QStringLiteral("evalor_ipi"))}}),
                    1, 0);
    meio->addWidget(grupo("Despesas",
                          {{"Frete:", novoCampo(QStringLiteral("Efrete"))},
                           {"Seguro:", novoCampo(QStringLiteral("eseguro"))},
                           {"Outras:", novoCampo(QStringLiteral("eoutras"))},
                           {"Itens Especiais:", novoCampo(QStringLiteral("eespecial"))}}),
                    1, 1);
    meio->addWidget(grupo("Livros Fiscais",
                          {{"Isento:", novoCampo(QStringLiteral("eisento"))},
                           {"Não Tributado:", novoCampo(QStringLiteral("enao_trib"))},
                           {"Outras:", novoCampo(QStringLiteral("evalor_outras"))}}),
                    1, 2);
    raiz->addLayout(meio);

    painelLote = new QWidget;
    auto* ll = new QHBoxLayout(painelLote);
    ll->addWidget(new QLabel(QStringLiteral("Lote Fabricação :")));
    ll->addWidget(novoCampo(QStringLiteral("elote")));
    ll->addWidget(new QLabel(QStringLiteral("Validade :")));
    QLineEdit* validade = novoCampo(QStringLiteral("evalidade"));
    core::campoData(validade);
    ll->addWidget(validade);
    ll->addStretch();
    raiz->addWidget(painelLote);
    // Only visibility depends on the setting; the lot and validity fields exist in either case,
    // and lerTodos reads them even when the panel is hidden.
    painelLote->setVisible(lerAjustesCompra(con).cadastroProduto == QLatin1String("FARMA"));

    auto* rod = new QHBoxLayout;
    check_atualiza = new QCheckBox(QStringLiteral("F7 | Atualizar nota..."));
    check_atualiza->setObjectName(QStringLiteral("check_atualiza"));
    bserial = new QPushButton(QStringLiteral("Editar Serial"));
    bserial->setObjectName(QStringLiteral("bserial"));
    bserial->setVisible(false);
    rod->addWidget(check_atualiza);
    rod->addWidget(bserial);
    rod->addStretch();
    bitbtn1 = new QPushButton(QStringLiteral("|<"));
    bitbtn3 = new QPushButton(QStringLiteral("<"));
    bitbtn4 = new QPushButton(QStringLiteral(">"));
    bitbtn2 = new QPushButton(QStringLiteral(">|"));
    // The number handed to navegar: 0 first, 1 previous, 2 next, 3 last. It follows the order of
    // the list below, not the digits in the button names, and is captured by value so each button
    // keeps its own.
    int onde = 0;
    for (QPushButton* b : {bitbtn1, bitbtn3, bitbtn4, bitbtn2}) {
        b->setObjectName(QStringList{QStringLiteral("bitbtn1"), QStringLiteral("bitbtn3"), QStringLiteral("bitbtn4"),
                                     QStringLiteral("bitbtn2")}[onde]);
        b->setAutoDefault(false);
        // Without focus of their own, a click on these buttons leaves the focus in the field being
        // edited.
        b->setFocusPolicy(Qt::NoFocus);
        rod->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, onde] { navegar(onde); });
        // Moving between items is switched off while vopcao_nfe is 1.
        b->setEnabled(c_.vopcao_nfe != 1);
        ++onde;
    }
    bgravar = new QPushButton(QStringLiteral("Gravar"));
    bgravar->setObjectName(QStringLiteral("bgravar"));
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"));
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    // Qt makes the push buttons of a dialog auto-default, so Enter could press one of them; on
    // this screen Enter in a field has to move on to the next one.
    for (QPushButton* b : {bserial, bgravar, bcancelar})
        b->setAutoDefault(false);
    rod->addWidget(bgravar);
    rod->addWidget(bcancelar);
    raiz->addLayout(rod);

    for (QLineEdit* e : campos_)
        e->setMinimumWidth(70);
    campos_[QStringLiteral("ecodproduto")]->setMaxLength(13);
    campos_[QStringLiteral("ecfop")]->setMaxLength(4);
    campos_[QStringLiteral("ecst")]->setMaxLength(3);
    campos_[QStringLiteral("eun_compra")]->setMaxLength(5);
    campos_[QStringLiteral("ECLASSIF")]->setMaxLength(20);
    campos_[QStringLiteral("elote")]->setMaxLength(15);
    campos_[QStringLiteral("ed_cod_fornecedor")]->setMaxLength(20);
    for (const char* n : {"ecodproduto", "eun_compra", "ed_cod_fornecedor", "elote"})
        core::campoMaiusculas(campos_[QString::fromLatin1(n)]);

    // vretorno1 is shared by the whole application, so it is emptied before the search opens;
    // otherwise a code left from an earlier search would count as a choice when this one is
    // cancelled. After a choice, enterCampo loads the product just as if Enter had been pressed.
    fiscal::ligarLocalizar(campos_[QStringLiteral("ecodproduto")], "bproduto", [](QWidget* p) {
        core::frmmodulo().vretorno1.clear();
        produtos::Tfrmxloc_produto d(p);
        d.exec();
        return !core::frmmodulo().vretorno1.isEmpty();
    }, [this] { enterCampo(QStringLiteral("ecodproduto")); });
    fiscal::ligarLocalizar(campos_[QStringLiteral("ecfop")], "bcfop",
                           [](QWidget* p) { return fiscal::localizarCfop(p, fiscal::DirecaoCfop::Entrada); },
                           [this] {
                               // The chosen code goes into the item before mostrar, which rewrites
                               // the fields from g_.item and would otherwise put the old code
                               // back. The CST search below follows the same order.
                               g_.item.cfop = campos_[QStringLiteral("ecfop")]->text();
                               mostrar();
                               campos_[QStringLiteral("eqtde")]->setFocus();
                           });
    fiscal::ligarLocalizar(campos_[QStringLiteral("ecst")], "bcst", [](QWidget* p) { return fiscal::localizarCst(p); },
                           [this] {
                               g_.item.cst = campos_[QStringLiteral("ecst")]->text();
                               mostrar();
                               campos_[QStringLiteral("ECLASSIF")]->setFocus();
                           });

    connect(bgravar, &QPushButton::clicked, this, [this] { Gravar(); });
    connect(bcancelar, &QPushButton::clicked, this, &Tfrmcompra_item::Cancelar);
    connect(bserial, &QPushButton::clicked, this, &Tfrmcompra_item::EditarSerial);
    // Qt emits activated only for a choice made by the user, so the setCurrentIndex calls in
    // mostrar do not come back through here.
    connect(combo_ipi, &QComboBox::activated, this, [this](int i) {
        ipiEscolhido_ = i;
        sairCampo(QStringLiteral("combo_ipi"));
    });
    connect(combo_retido, &QComboBox::activated, this,
            [this] { g_.item.icms_retido = combo_retido->currentText(); });
    core::tabulacaoEmOrdemDeLeitura(this);

    // Comes last because both paths end in mostrar, which touches the fields, combos and labels
    // created above.
    if (incluindo_)
        novoItem();
    else
        carregar(codigoItem);
}

// The focus is set from the event loop, after the showing of the window has finished. A stored
// item starts at the purchase unit because carregar disables its product field.
void Tfrmcompra_item::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    QLineEdit* primeiro = incluindo_ ? campos_[QStringLiteral("ecodproduto")] : campos_[QStringLiteral("eun_compra")];
    QTimer::singleShot(0, primeiro, [primeiro] { primeiro->setFocus(); });
}

// Starts an empty posting and presets it with what the last item left behind. Replacing g_ as a
// whole also drops the serials, price, grade and profitability parts of the previous item.
void Tfrmcompra_item::novoItem() {
    g_ = GravacaoItem{};
    g_.item = c_.proximoItem();
    g_.incluindo = true;
    produto_.reset();
    vcusto_anterior = {};
    // The remembered reduction fills in only when the new item brings none: with 10 remembered, an
    // item arriving with 0 gets 10, while one arriving with 5 keeps 5.
    if (reducaoLembrada_ > 0 && g_.item.icms_reducao == 0)
        g_.item.icms_reducao = reducaoLembrada_;
    escolherTipoIpi(g_.item, QString::number(ipiEscolhido_));
    // the store's regime decides over what the last item kept
    rpreco->setChecked(precoLembrado_);
    rpreco->setChecked(!loja_.optanteSimples);
    campos_[QStringLiteral("ecodproduto")]->setEnabled(true);
    // This field has no row in kLigacoes, so mostrar would leave the previous item's reference in
    // it.
    campos_[QStringLiteral("ed_cod_fornecedor")]->clear();
    bserial->setVisible(false);
    mostrar();
}

// Replaces the item being edited by the stored one and puts the screen in edit mode. If no row has
// this code, nothing is changed and the current contents stay.
void Tfrmcompra_item::carregar(const QString& codigoItem) {
    db::Conexao& con = core::frmmodulo().Conexao;
    const std::optional<ItemEntrada> lido = lerItem(con, codigoItem);
    if (!lido)
        return;
    g_ = GravacaoItem{};
    g_.item = *lido;
    g_.incluindo = false;
    c_.vopcao_item = 2;
    // May come back empty when the product is no longer registered; gravarItem then looks it up
    // again and refuses to save without it.
    produto_ = lerProdutoCompra(con, g_.item.codproduto);
    if (produto_) {
        vcusto_anterior = produto_->precocusto;
        g_.item.produto = produto_->produto;
    }
    bserial->setVisible(produto_ && produto_->usa_serial);
    // In edit mode the product field is closed to typing, which is why showEvent and navegar put
    // the focus on the purchase unit.
    campos_[QStringLiteral("ecodproduto")]->setEnabled(false);
    mostrar();
}

// Writes g_.item to the screen and looks up the CFOP and CST descriptions, never the other way
// round, so whatever was typed must be in g_.item before the call.
void Tfrmcompra_item::mostrar() {
    // Disabling the IPI fields below can take the focus away from one of them; while this flag is
    // set, eventFilter does not answer that FocusOut with sairCampo, which would call mostrar
    // again.
    mostrando_ = true;
    const ItemEntrada& i = g_.item;
    for (const Ligacao& l : kLigacoes) {
        QLineEdit* e = campos_.value(QString::fromLatin1(l.nome));
        // The field with the focus is left alone so that text being typed is not replaced. Code
        // that must change a focused field has to set it directly, as limparProduto does.
        if (!e || e->hasFocus())
            continue;
        switch (l.tipo) {
        case Tipo::Texto: e->setText(i.*l.texto); break;
        case Tipo::Valor: e->setText(core::textoMascara(i.*l.valor, kMascaraValor)); break;
        case Tipo::Real:
            // The fraction shows four decimals and the other reals two. lerTodos reads this text
            // back before a save, so for editable fields the mask also sets how many decimals are
            // kept.
            e->setText(platform::formatarMascara(i.*l.real, l.real == &ItemEntrada::fracao ? kMascaraFracao
                                                                                        : kMascaraValor));
            break;
        }
    }
    core::mostrarData(campos_[QStringLiteral("evalidade")], i.lote_validade);
    lproduto_->setText(i.produto);
    combo_retido->setCurrentIndex(i.icms_retido == QLatin1String("S") ? 1 : 0);
    // Only the first character counts: "2" selects the third entry, while an empty or non-numeric
    // type gives 0, the first entry.
    combo_ipi->setCurrentIndex(i.ipi_tipo.left(1).toInt());
    // With type 0 the rate, base and value of the IPI cannot be edited.
    const bool comIpi = combo_ipi->currentIndex() >= 1;
    for (const char* n : {"ealiquota_ipi", "ebase_ipi", "evalor_ipi"})
        campos_[QString::fromLatin1(n)]->setEnabled(comIpi);
    db::Conexao& con = core::frmmodulo().Conexao;
    // A blank CFOP skips the query and just empties the description.
    const auto cfop = i.cfop.trimmed().isEmpty() ? std::nullopt : fiscal::lerCfop(con, i.cfop.trimmed());
    lnatureza_->setText(cfop ? cfop->natureza : QString());
    lcst_->setText(i.cst.trimmed().isEmpty() ? QString() : descricaoCst(con, i.cst).value_or(QString()));
    mostrando_ = false;
}

// Copies one field into g_.item and returns false only for text that is not a number, in which
// case the item keeps its old value. Names without a column and read-only fields count as read, so
// calculated values such as the subtotal are not replaced by their own formatted text.
bool Tfrmcompra_item::lerCampo(const QString& nome) {
    QLineEdit* e = campos_.value(nome);
    if (!e)
        return true;
    // The date has no row in kLigacoes; the date reader's result is stored as it comes and no
    // message is given here.
    if (nome == QLatin1String("evalidade")) {
        g_.item.lote_validade = core::lerCampoData(e).data;
        return true;
    }
    const Ligacao* l = ligacao(nome);
    if (!l || e->isReadOnly())
        return true;
    const QString t = e->text().trimmed();
    switch (l->tipo) {
    case Tipo::Texto: g_.item.*l->texto = t; return true;
    case Tipo::Valor: {
        // Blank counts as zero. For other text that does not convert, the break leads out of the
        // switch to the error message, as it does for the reals below.
        const std::optional<Moeda> v = t.isEmpty() ? std::optional<Moeda>(Moeda()) : Moeda::deDigitado(t);
        if (!v)
            break;
        g_.item.*l->valor = *v;
        return true;
    }
    case Tipo::Real: {
        const std::optional<double> v = t.isEmpty() ? std::optional<double>(0) : core::numeroDigitado(t);
        if (!v)
            break;
        g_.item.*l->real = *v;
        return true;
    }
    }
    // text that is no number is never read as 0
    core::dialogos().erro(kAtencao, QStringLiteral("Valor inválido: \"%1\". Verifique...").arg(t));
    voltarAo(e);
    return false;
}

// Needed before a save or the serial screen, since the focused field may hold text that has not
// reached the item yet. It stops at the first bad field, so one message is shown, and it only
// copies values: the calculations belong to sairCampo.
bool Tfrmcompra_item::lerTodos() {
    for (const Ligacao& l : kLigacoes)
        if (!lerCampo(QString::fromLatin1(l.nome)))
            return false;
    lerCampo(QStringLiteral("evalidade"));
    g_.item.icms_retido = combo_retido->currentText();
    return true;
}

// Delayed until the current event has been handled. It is often called while the focus is already
// moving to another widget, and that move would undo a focus set at once. Using the field as
// context drops the call if the field is destroyed first.
void Tfrmcompra_item::voltarAo(QLineEdit* e) {
    QTimer::singleShot(0, e, [e] {
        core::mostrarCampo(e);
        e->selectAll();
    });
}

// A refusal without text shows no message but still sends the user back to the field. An unknown
// or empty field name leaves the focus where it is.
void Tfrmcompra_item::mostrarRecusa(const Recusa& r, const QString& nomeCampo) {
    if (!r.texto().isEmpty()) {
        if (r.titulo() == QLatin1String("Aviso"))
            core::dialogos().aviso(r.titulo(), r.texto());
        else
            core::dialogos().erro(r.titulo(), r.texto());
    }
    if (QLineEdit* e = campos_.value(nomeCampo))
        voltarAo(e);
}

// Common end of the lookups by code and by supplier reference. The previous cost is kept aside
// here because the price screen opened by gravarItem receives it.
void Tfrmcompra_item::produtoEscolhido(const ProdutoCompra& p) {
    produto_ = p;
    vcusto_anterior = p.precocusto;
    // The last argument is true for a new item and also for a stored one while vopcao_nfe is 1.
    preencherComProduto(g_.item, p, g_.incluindo || c_.vopcao_nfe == 1);
    bserial->setVisible(p.usa_serial);
    mostrar();
    campos_[QStringLiteral("eun_compra")]->setFocus();
}

// The item is emptied before mostrar so that the name label goes blank too.
void Tfrmcompra_item::limparProduto() {
    g_.item.codproduto.clear();
    g_.item.produto.clear();
    produto_.reset();
    mostrar();
    // mostrar skips this field when it has the focus, so it is cleared by hand.
    campos_[QStringLiteral("ecodproduto")]->clear();
    campos_[QStringLiteral("ecodproduto")]->setFocus();
}

// Decides where Enter leads. A return without setting a focus keeps the user in the field, which
// is how an unknown CFOP or CST holds the cursor; fields without a rule of their own fall through
// to focusNextChild.
void Tfrmcompra_item::enterCampo(const QString& nome) {
    db::Conexao& con = core::frmmodulo().Conexao;
    QLineEdit* e = campos_.value(nome);
    try {
        if (nome == QLatin1String("ecodproduto")) {
            const BuscaProduto b = buscarProduto(con, e->text());
            if (!b.produto) {
                for (QAction* a : e->actions())
                    if (a->objectName() == QLatin1String("bproduto"))
                        QTimer::singleShot(0, a, &QAction::trigger);
                return;
            }
            produtoEscolhido(*b.produto);
            return;
        }
        if (nome == QLatin1String("ed_cod_fornecedor")) {
            // The reference serves only to find a product; once a code is filled in, Enter just
            // moves on to the purchase unit.
            if (!campos_[QStringLiteral("ecodproduto")]->text().trimmed().isEmpty()) {
                campos_[QStringLiteral("eun_compra")]->setFocus();
                return;
            }
            produtoEscolhido(produtoDaReferencia(con, c_.nota.codfornecedor, e->text()));
            return;
        }
        if (nome == QLatin1String("ecfop") && !e->text().trimmed().isEmpty()) {
            // An entry CFOP must exist and have type "1"; a blank one passes here and is left to
            // the required-field check in gravarItem.
            const auto cfop = fiscal::lerCfop(con, e->text().trimmed());
            if (!cfop || cfop->tipo.trimmed() != QLatin1String("1")) {
                core::dialogos().aviso(QStringLiteral("Aviso"), QStringLiteral("CFOP não cadastrado ou não é de entrada!"));
                return;
            }
        }
        if (nome == QLatin1String("ecst") && !e->text().trimmed().isEmpty() && !descricaoCst(con, e->text())) {
            core::dialogos().aviso(QStringLiteral("Aviso"), QStringLiteral("CST não cadastrada!"));
            return;
        }
    } catch (const Recusa& r) {
        mostrarRecusa(r);
        // A refused reference empties the whole product, while a refusal in another field clears
        // only that field.
        if (nome == QLatin1String("ed_cod_fornecedor"))
            limparProduto();
        else
            e->clear();
        return;
    }
    // Enter goes from the fraction straight to the CST, passing the price check box and the CFOP
    // that stand between them on the screen.
    if (nome == QLatin1String("efracao")) {
        campos_[QStringLiteral("ecst")]->setFocus();
        return;
    }
    for (const char* n : {"eoutras", "eespecial", "evalor_outras"})
        if (nome == QLatin1String(n)) {
            // These three fields end the typing, so Enter leads to the Gravar button and not to
            // the next field.
            sairCampo(nome);
            bgravar->setFocus();
            return;
        }
    focusNextChild();
}

// Reads the field and runs the one calculation tied to it; false means the value was refused and
// the caller must not move on. Freight and insurance share the step of the IPI rate, and leaving a
// CST without substitution zeroes the substitution products. combo_ipi comes through here as well,
// but it is no line edit, so its lerCampo is skipped.
bool Tfrmcompra_item::sairCampo(const QString& nome) {
    if (nome != QLatin1String("combo_ipi") && !lerCampo(nome))
        return false;
    ItemEntrada& i = g_.item;
    const NotaEntrada& n = c_.nota;
    try {
        if (nome == QLatin1String("eqtde"))
            sairQuantidade(n, i);
        else if (nome == QLatin1String("eunitario"))
            sairUnitario(n, i);
        else if (nome == QLatin1String("edesconto"))
            sairDesconto(n, i);
        else if (nome == QLatin1String("edperc")) {
            // The discount percentage has no item column, so it is converted here: "10%" and "10"
            // both give 10, blank gives 0. Bad text is thrown as a Recusa so that the catch below
            // shows it and returns to this field.
            const QString t = campos_[nome]->text().trimmed().remove(QLatin1Char('%'));
            const auto p = t.isEmpty() ? std::optional<double>(0) : core::numeroDigitado(t);
            if (!p)
                throw Recusa(QStringLiteral("Valor inválido: \"%1\". Verifique...").arg(t));
            sairPercentualDesconto(i, *p);
        } else if (nome == QLatin1String("ealiquota") || nome == QLatin1String("ereducao") ||
                   nome == QLatin1String("emargem_sub")) {
            // Stored before the calculation, so the reduction is remembered even if calcularIcms
            // then refuses the values.
            reducaoLembrada_ = i.icms_reducao;
            calcularIcms(n, i);
        } else if (nome == QLatin1String("ebase_icms"))
            sairBaseIcms(i);
        else if (nome == QLatin1String("ebase_sub"))
            sairBaseSubstituicao(n, i);
        else if (nome == QLatin1String("eprod_sub"))
            sairProdutosSubstituicao(n, i);
        else if (nome == QLatin1String("combo_ipi")) {
            const bool com = escolherTipoIpi(i, QString::number(combo_ipi->currentIndex()));
            // Must precede setFocus: it enables the rate field when the type carries IPI, and a
            // disabled widget cannot take the focus. Without IPI there is nothing more to fill in
            // the group, so the focus goes to Gravar.
            mostrar();
            (com ? static_cast<QWidget*>(campos_[QStringLiteral("ealiquota_ipi")]) : bgravar)->setFocus();
            return true;
        } else if (nome == QLatin1String("ealiquota_ipi") || nome == QLatin1String("Efrete") ||
                   nome == QLatin1String("eseguro"))
            sairAliquotaIpi(i);
        else if (nome == QLatin1String("ebase_ipi"))
            sairBaseIpi(i);
        else if (nome == QLatin1String("ecst") && !cstSubstituicao(i.cst))
            i.sub_produtos = {};
        else if (nome == QLatin1String("ecfop") && !i.cfop.trimmed().isEmpty())
            conferirCfopEstados(i.cfop.trimmed(), loja_.uf, ufFornecedor_);
        else if ((nome == QLatin1String("eun_compra") || nome == QLatin1String("ECLASSIF")) &&
                 i.un_compra.trimmed().isEmpty()) {
            // The check also runs when the fiscal classification is left, so a blank unit skipped
            // earlier is caught there and the cursor goes back to the unit.
            core::dialogos().erro(kAtencao, QStringLiteral("Não Informado a Unidade de Compra, Verifique..."));
            voltarAo(campos_[QStringLiteral("eun_compra")]);
            return false;
        }
    } catch (const Recusa& r) {
        mostrar();
        // Rate, reduction and margin feed the same ICMS calculation, so a refusal in either of the
        // last two returns to the rate, where the group starts.
        const QString volta = nome == QLatin1String("ereducao") || nome == QLatin1String("emargem_sub")
                                  ? QStringLiteral("ealiquota")
                                  : nome;
        mostrarRecusa(r, volta);
        return false;
    } catch (const core::Erro& e) {
        core::dialogos().erro(kAtencao, e.texto());
        voltarAo(campos_.value(nome));
        return false;
    }
    // A calculation can change several other fields, so the whole screen is refreshed.
    mostrar();
    return true;
}

// Goes through every required field, not just the empty ones, so red left by an earlier attempt
// disappears once the field is filled.
void Tfrmcompra_item::pintarObrigatorios(const QStringList& vazios) {
    for (const auto& [coluna, nome] : kObrigatorios)
        campos_[QString::fromLatin1(nome)]->setStyleSheet(vazios.contains(QLatin1String(coluna)) ? kVermelho
                                                                                               : QString());
}

bool Tfrmcompra_item::Gravar() { return gravarItem(true); }

// Checks, asks, then posts: nothing is sent to c_ until all the extra screens are done. With
// continuar false, as navegar calls it, the item is saved and the dialog stays as it is; with
// true, a new item is followed by the next one and an edited item closes the dialog.
bool Tfrmcompra_item::gravarItem(bool continuar) {
    if (!lerTodos())
        return false;
    ItemEntrada& i = g_.item;
    const QStringList vazios = camposObrigatoriosVazios(i);
    pintarObrigatorios(vazios);
    if (!vazios.isEmpty()) {
        core::dialogos().erro(kAtencao, kCamposEmVermelho);
        return false;
    }
    // Checked apart from the empty columns because it has its own message, and it sends the user
    // to the unit price, since the total itself is read-only.
    if (i.total.ehZero()) {
        core::dialogos().erro(kAtencao, kTotalNaoInformado);
        voltarAo(campos_[QStringLiteral("eunitario")]);
        return false;
    }
    db::Conexao& con = core::frmmodulo().Conexao;
    // produto_ may be missing or belong to another code, for instance when a code was typed and
    // left without Enter; the rules below depend on the product's own settings.
    if (!produto_ || produto_->codigo != i.codproduto)
        produto_ = lerProdutoCompra(con, i.codproduto);
    if (!produto_) {
        core::dialogos().aviso(QStringLiteral("Aviso"), QStringLiteral("Produto não cadastrado!"));
        return false;
    }
    i.ipi_tipo = QString::number(combo_ipi->currentIndex());
    g_.alterarCusto = core::frmmodulo().config.valt_cus == 1;
    // A posting that failed leaves g_ as it was, so the parts of that attempt are dropped before
    // the screens are shown again. The serials are not reset, because they were typed earlier
    // through EditarSerial.
    g_.preco.reset();
    g_.grade.reset();
    g_.rentabilidade.reset();
    // the screens keep what is typed; the posting below writes it all
    if (rpreco->isChecked()) {
        PrecoCompra p = montarPrecoCompra(lerPrecoCompra(con, i.codproduto), i, *produto_, loja_,
                                          QDateTime::currentDateTime());
        Tfrmproduto_preco tela(p, vcusto_anterior, produto_->precovenda, produto_->codmarca, this);
        tela.setWindowTitle(tituloPrecoCompra(p.novo));
        // Cancelling the price screen only leaves the price out; the item is still saved. The
        // profitability screen below works the same way.
        if (tela.exec() == QDialog::Accepted)
            g_.preco = tela.preco();
    }
    if (produto_->usa_grade) {
        QList<LinhaGradeCompra> linhas = lerGradeCompra(con, i.codproduto, i.codlancamento);
        Tfrmproduto_gradeF tela(linhas, quantidadeEstoque(i), this);
        // The result is not tested: the lines go into the posting however the grade screen is
        // closed.
        tela.exec();
        g_.grade = linhas;
    }
    // Asked for new items only; editing a stored item does not open this screen.
    if (g_.incluindo && produto_->usa_rentabilidade) {
        Tfrmproduto_rentabilidade tela(con, i, c_.nota, this);
        if (tela.exec() == QDialog::Accepted)
            g_.rentabilidade = tela.partes();
    }
    const QString referencia = campos_[QStringLiteral("ed_cod_fornecedor")]->text().trimmed();
    g_.referenciaFornecedor = referencia;
    // The question appears only if referenciaNova answers true, because && stops at the first
    // false.
    g_.gravarReferencia =
        referenciaNova(con, c_.nota.codfornecedor, referencia) &&
        core::dialogos().pergunta(kAtencao, QStringLiteral("Referência do Fornecedor Não Encontrado! Deseja Grava-lo?"),
                                  false);
    // On any of these failures the dialog stays open with the typed data still in g_, so the user
    // can correct it and save again.
    try {
        c_.gravarItem(g_);
    } catch (const Recusa& r) {
        mostrarRecusa(r);
        return false;
    } catch (const core::Erro& e) {
        core::dialogos().erro(kAtencao, e.texto());
        return false;
    } catch (const db::Erro& e) {
        core::dialogos().erro(kAtencao, e.texto());
        return false;
    }
    // Remembered only now that the item is posted, ready for novoItem below.
    ipiEscolhido_ = combo_ipi->currentIndex();
    reducaoLembrada_ = i.icms_reducao;
    precoLembrado_ = rpreco->isChecked();
    if (!continuar)
        return true;
    if (g_.incluindo) {
        // The note's totals are recalculated between new items only when the user ticked this box.
        if (check_atualiza->isChecked())
            c_.totalizar();
        try {
            // The item just typed is already saved at this point. If the next one is refused, the
            // message is shown and the dialog closes as accepted, and the result is still true.
            novoItem();
        } catch (const Recusa& r) {
            mostrarRecusa(r);
            fechando_ = true;
            accept();
            return true;
        }
        campos_[QStringLiteral("ecodproduto")]->setFocus();
    } else {
        // Set before accept, because closing moves the focus out of the current field and
        // eventFilter would run sairCampo on it.
        fechando_ = true;
        accept();
    }
    return true;
}

// Saves the current item before leaving it; if that fails, the user stays on it. From then on the
// dialog is in edit mode, even if it was opened to add an item.
void Tfrmcompra_item::navegar(int onde) {
    if (!gravarItem(false))
        return;
    incluindo_ = false;
    c_.vopcao_item = 2;
    const QList<ItemEntrada>& itens = c_.itens;
    if (itens.isEmpty())
        return;
    int atual = 0;
    // Finds the saved item by its code in the note's list; if it is not there, the position stays
    // 0.
    for (int k = 0; k < itens.size(); ++k)
        if (itens[k].codigo == g_.item.codigo)
            atual = k;
    // The ends hold instead of wrapping round. With three items, previous from position 0 gives
    // max(0, -1) = 0 and next from position 2 gives min(2, 3) = 2, which reloads the same item.
    const int alvo = onde == 0 ? 0 : onde == 1 ? std::max(0, atual - 1) : onde == 2 ? std::min(int(itens.size()) - 1, atual + 1)
                                                                                  : int(itens.size()) - 1;
    carregar(itens[alvo].codigo);
    campos_[QStringLiteral("eun_compra")]->setFocus();
}

void Tfrmcompra_item::EditarSerial() {
    // The quantity is handed to the serial screen, so the fields are read first.
    if (!lerTodos())
        return;
    // Loaded once per item: opening the screen again continues with the serials already edited,
    // and novoItem and carregar empty them by replacing g_. They are posted along with the item by
    // gravarItem.
    if (!g_.seriais)
        g_.seriais = lerSeriaisCompra(core::frmmodulo().Conexao, g_.item.codigo);
    Tfrmproduto_serial tela(*g_.seriais, g_.seriaisExcluidos, g_.item.qtde, g_.incluindo, this);
    tela.exec();
    bgravar->setFocus();
}

void Tfrmcompra_item::Cancelar() {
    // Without this, the focus lost on closing would run sairCampo and could show an error for a
    // value the user is giving up.
    fechando_ = true;
    QDialog::reject();
}

// Qt sends the window's close button through reject, so that way out sets fechando_ too. Cancelar
// calls QDialog::reject by its full name; a plain reject would come back here without end.
void Tfrmcompra_item::reject() { Cancelar(); }

// Watches the line edits made by novoCampo; the combos are not among them and are served by
// keyPressEvent.
bool Tfrmcompra_item::eventFilter(QObject* alvo, QEvent* e) {
    auto* campo = qobject_cast<QLineEdit*>(alvo);
    if (campo && !fechando_) {
        const QString nome = campo->objectName();
        if (e->type() == QEvent::FocusIn) {
            campo->setStyleSheet(kAmarelo);
            // Entering the product code starts a new lookup, so the reference of the earlier one
            // is dropped.
            if (nome == QLatin1String("ecodproduto"))
                campos_[QStringLiteral("ed_cod_fornecedor")]->clear();
        } else if (e->type() == QEvent::FocusOut) {
            campo->setStyleSheet(QString());
            // The product code and the supplier reference are left out because only Enter looks
            // them up; leaving them by Tab or a click loads nothing.
            if (!mostrando_ && !campo->isReadOnly() && nome != QLatin1String("ecodproduto") &&
                nome != QLatin1String("ed_cod_fornecedor"))
                sairCampo(nome);
        } else if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // A refused value swallows the key and keeps the cursor in place. The product code
                // and the reference go directly to enterCampo, which does their lookup.
                if (nome != QLatin1String("ecodproduto") && nome != QLatin1String("ed_cod_fornecedor") &&
                    !sairCampo(nome))
                    return true;
                enterCampo(nome);
                // Consumed, so Enter does not travel on to the dialog's own key handling.
                return true;
            }
        }
    }
    return QDialog::eventFilter(alvo, e);
}

// Receives the keys the focused widget did not use, so the shortcuts work from the fields too.
void Tfrmcompra_item::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F3: rpreco->toggle(); return;
    case Qt::Key_F4: limparProduto(); return;
    case Qt::Key_F5: campos_[QStringLiteral("ed_cod_fornecedor")]->setFocus(); return;
    case Qt::Key_F7: check_atualiza->toggle(); return;
    // Escape leaves at once without saving and without a question.
    case Qt::Key_Escape: Cancelar(); return;
    default: break;
    }
    // Enter in the combos is handled here because eventFilter does not watch them.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && combo_retido->hasFocus()) {
        campos_[QStringLiteral("ealiquota")]->setFocus();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && combo_ipi->hasFocus()) {
        // sairCampo itself picks the next focus, the IPI rate or Gravar, according to the type
        // chosen.
        sairCampo(QStringLiteral("combo_ipi"));
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace compras
