#include "fiscal/ui/notafiscal_item.h"

#include "cadastros/ui/xloc_fiscal.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/ui/teclado.h"
#include "produtos/ficha_produto.h"
#include "produtos/ui/xloc_produto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace fiscal {

using core::Moeda;

TfrmNotaFiscal_Item_Serial::TfrmNotaFiscal_Item_Serial(const QList<produtos::SerialVenda>& linhas, QWidget* pai)
    : produtos::Tfrmvenda_serial(linhas, pai) {
    setObjectName(QStringLiteral("frmNotaFiscal_Item_Serial"));
    setWindowTitle(QStringLiteral(" Seriais Disponíveis"));
    grade->setHorizontalHeaderLabels({QStringLiteral("Nº de Série")});
}

TfrmNotaFiscal_Item_grade::TfrmNotaFiscal_Item_grade(const QList<produtos::LinhaGradeVenda>& linhas, QWidget* pai)
    : produtos::Tfrmvenda_grade(linhas, pai) {
    setObjectName(QStringLiteral("frmNotaFiscal_Item_grade"));
    setWindowTitle(QStringLiteral("Grades Disponíveis"));
    grade->setHorizontalHeaderLabels({QStringLiteral("Grade"), QStringLiteral("Estoque")});
    grade->setColumnHidden(2, true);
}

namespace {

const QString kMascaraValor = QStringLiteral("###,###,##0.00");

QString mascaraValor() {
    const QString& m = core::frmmodulo().vmascara_valor;
    return m.isEmpty() ? kMascaraValor : m;
}

QString textoValor(Moeda v) { return core::textoMascara(v, mascaraValor()); }
QString textoNumero(double v, int casas) { return QLocale().toString(v, 'f', casas); }

QLineEdit* campo(const char* nome, QWidget* pai, bool leitura = false) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(leitura);
    if (leitura)
        e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// Figures only: digits, the process's separators, a sign.
QLineEdit* campoNumero(const char* nome, QWidget* pai, bool leitura = false) {
    QLineEdit* e = campo(nome, pai, leitura);
    core::campoNumerico(e);
    const QString sep = QRegularExpression::escape(QString(QLocale().decimalPoint()) + QLocale().groupSeparator());
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9%1]*").arg(sep)), e));
    return e;
}

}  // namespace

TfrmNotaFiscal_Item2::TfrmNotaFiscal_Item2(NotaSaida& nota, int indice, QWidget* pai)
    : QDialog(pai), nota_(nota), indice_(indice),
      novo_(indice < 0 || indice >= static_cast<int>(nota.itens.size())) {
    setObjectName(QStringLiteral("frmNotaFiscal_Item2"));
    setWindowTitle(QStringLiteral("NOTA FISCAL DE SAÍDA | Edição de Item"));
    core::Tfrmmodulo& m = core::frmmodulo();
    ctx_ = contextoItem(m.Conexao, nota_, m.vestoque_negativo);

    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    pState = new QLabel(this);
    pState->setObjectName(QStringLiteral("pState"));
    pState->setAlignment(Qt::AlignCenter);
    pState->setMinimumWidth(120);
    pcodigo = new QLabel(this);
    pcodigo->setObjectName(QStringLiteral("pcodigo"));
    pstatus = new QLabel(QStringLiteral("Esta sendo usado o preço de CUSTO neste PRODUTO."), this);
    pstatus->setObjectName(QStringLiteral("pstatus"));
    pstatus->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    topo->addWidget(pState);
    topo->addWidget(pcodigo);
    topo->addStretch();
    topo->addWidget(pstatus);
    raiz->addLayout(topo);

    auto* g = new QGridLayout;
    int r = 0;
    const auto linha = [&](const QString& rotulo, QWidget* w, int col = 0, int span = 1) {
        g->addWidget(new QLabel(rotulo, this), r, col);
        g->addWidget(w, r, col + 1, 1, span);
    };
    ed_produto = campo("ed_produto", this);
    ed_codigo = campo("ed_codigo", this, true);
    ed_estoque = campoNumero("ed_estoque", this, true);
    linha(QStringLiteral("Produto:"), ed_produto, 0, 3);
    linha(QStringLiteral("Código:"), ed_codigo, 4);
    linha(QStringLiteral("Estoque:"), ed_estoque, 6);
    ++r;
    ed_serial = campo("ed_serial", this, true);
    ed_grade = campo("ed_grade", this, true);
    ed_unidade = campo("ed_unidade", this);
    ed_classific = campo("ed_classific", this);
    linha(QStringLiteral("Serial:"), ed_serial);
    linha(QStringLiteral("Numeração:"), ed_grade, 2);
    linha(QStringLiteral("Unidade:"), ed_unidade, 4);
    linha(QStringLiteral("NCM:"), ed_classific, 6);
    ++r;
    ed_cfop = campo("ed_cfop", this);
    ed_nome_cfop = campo("ed_nome_cfop", this, true);
    ed_cst = campo("ed_cst", this);
    ed_nome_cst = campo("ed_nome_cst", this, true);
    linha(QStringLiteral("CFOP:"), ed_cfop);
    g->addWidget(ed_nome_cfop, r, 2, 1, 2);
    linha(QStringLiteral("CST:"), ed_cst, 4);
    g->addWidget(ed_nome_cst, r, 6, 1, 2);
    ++r;
    ed_csosn = campo("ed_csosn", this);
    ed_nome_csosn = campo("ed_nome_csosn", this, true);
    ed_margem_agregada = campoNumero("ed_margem_agregada", this);
    linha(QStringLiteral("CSOSN:"), ed_csosn);
    g->addWidget(ed_nome_csosn, r, 2, 1, 2);
    linha(QStringLiteral("MVA:"), ed_margem_agregada, 4);
    ++r;
    cb_cstipi = new QComboBox(this);
    cb_cstipi->setObjectName(QStringLiteral("cb_cstipi"));
    cb_cstipi->addItems({QStringLiteral("50 - Saída Tributada"), QStringLiteral("51 - Saída Tributável com Alíquota Zero"),
                         QStringLiteral("52 - Saída Isenta"), QStringLiteral("53 - Saída Não-Tributada"),
                         QStringLiteral("54 - Saída Imune"), QStringLiteral("55 - Saída com Suspensão"),
                         QStringLiteral("99 - Outras Saídas")});
    cb_cstipi->setCurrentIndex(-1);
    ed_cod_enq = campo("ed_cod_enq", this);
    linha(QStringLiteral("CST - IP"), cb_cstipi, 0, 3);
    linha(QStringLiteral("Cod. Enquad:"), ed_cod_enq, 4);
    ++r;
    raiz->addLayout(g);

    auto* impostos = new QHBoxLayout;
    const auto grupo = [&](const QString& titulo, std::initializer_list<std::pair<QString, QLineEdit*>> campos) {
        auto* box = new QGroupBox(titulo, this);
        auto* f = new QGridLayout(box);
        int i = 0;
        for (const auto& [rotulo, e] : campos) {
            f->addWidget(new QLabel(rotulo, box), i, 0);
            f->addWidget(e, i, 1);
            ++i;
        }
        impostos->addWidget(box);
        return box;
    };
    ed_icms_aliquota = campoNumero("ed_icms_aliquota", this);
    ed_icms_reducao = campoNumero("ed_icms_reducao", this);
    ed_icms_base = campoNumero("ed_icms_base", this);
    ed_icms_valor = campoNumero("ed_icms_valor", this);
    grupo(QStringLiteral("ICMS"), {{QStringLiteral("Alíquota ICMS:"), ed_icms_aliquota},
                                   {QStringLiteral("Redução:"), ed_icms_reducao},
                                   {QStringLiteral("Base:"), ed_icms_base},
                                   {QStringLiteral("Valor:"), ed_icms_valor}});
    ed_sub_base = campoNumero("ed_sub_base", this);
    ed_sub_valor = campoNumero("ed_sub_valor", this);
    ed_isenta = campoNumero("ed_isenta", this);
    ed_outras = campoNumero("ed_outras", this);
    grupo(QStringLiteral("Substituição Tributária"), {{QStringLiteral("Base:"), ed_sub_base},
                                                      {QStringLiteral("Valor:"), ed_sub_valor},
                                                      {QStringLiteral("Isentas"), ed_isenta},
                                                      {QStringLiteral("Outras"), ed_outras}});
    ed_ipi_aliquota = campoNumero("ed_ipi_aliquota", this);
    ed_ipi_valor = campoNumero("ed_ipi_valor", this);
    grupo(QStringLiteral("IPI"), {{QStringLiteral("Alíquota:"), ed_ipi_aliquota}, {QStringLiteral("Valor:"), ed_ipi_valor}});
    ed_ipi_dev_qtd = campoNumero("ed_ipi_dev_qtd", this);
    ed_ipi_dev_vlr = campoNumero("ed_ipi_dev_vlr", this);
    gdevolucao = grupo(QStringLiteral("Devolução"), {{QStringLiteral("Qtd. NF"), ed_ipi_dev_qtd},
                                                     {QStringLiteral("IPI Devolvido:"), ed_ipi_dev_vlr}});
    raiz->addLayout(impostos);

    auto* contrib = new QHBoxLayout;
    impostos = contrib;
    ed_pis_aliquota = campoNumero("ed_pis_aliquota", this);
    ed_pis_base = campoNumero("ed_pis_base", this);
    ed_pis_valor = campoNumero("ed_pis_valor", this);
    grupo(QStringLiteral("PIS"), {{QStringLiteral("Alíquota:"), ed_pis_aliquota},
                                  {QStringLiteral("Base:"), ed_pis_base},
                                  {QStringLiteral("Valor:"), ed_pis_valor}});
    ed_cofins_aliquota = campoNumero("ed_cofins_aliquota", this);
    ed_cofins_base = campoNumero("ed_cofins_base", this);
    ed_cofins_valor = campoNumero("ed_cofins_valor", this);
    grupo(QStringLiteral("COFINS"), {{QStringLiteral("Alíquota:"), ed_cofins_aliquota},
                                     {QStringLiteral("Base:"), ed_cofins_base},
                                     {QStringLiteral("Valor:"), ed_cofins_valor}});
    ed_peso_bruto = campoNumero("ed_peso_bruto", this);
    ed_peso_liquido = campoNumero("ed_peso_liquido", this);
    grupo(QStringLiteral("Cód. de Enquad. e Peso Unitário"),
          {{QStringLiteral("Bruto:"), ed_peso_bruto}, {QStringLiteral("Líquido:"), ed_peso_liquido}});
    raiz->addLayout(contrib);

    auto* compl_ = new QHBoxLayout;
    ed_complemento = new QPlainTextEdit(this);
    ed_complemento->setObjectName(QStringLiteral("ed_complemento"));
    ed_complemento->setReadOnly(true);
    ed_complemento->setMaximumHeight(48);
    ed_complemento->setTabChangesFocus(true);
    balterar = new QPushButton(QStringLiteral("Alterar"), this);
    balterar->setAutoDefault(false);
    compl_->addWidget(new QLabel(QStringLiteral("Complemento:"), this));
    compl_->addWidget(ed_complemento, 1);
    compl_->addWidget(balterar);
    raiz->addLayout(compl_);

    auto* valores = new QGridLayout;
    ed_qtde = campoNumero("ed_qtde", this);
    ed_unitario = campoNumero("ed_unitario", this);
    ed_subtotal = campoNumero("ed_subtotal", this, true);
    ed_descontop = campoNumero("ed_descontop", this);
    ed_desconto = campoNumero("ed_desconto", this);
    ed_total = campoNumero("ed_total", this);
    blancar_total = new QCheckBox(QStringLiteral("Lançar pelo total?"), this);
    blancar_total->setObjectName(QStringLiteral("blancar_total"));
    const std::pair<QString, QLineEdit*> vs[] = {
        {QStringLiteral("Quantidade:"), ed_qtde},   {QStringLiteral("Valor Unitário:"), ed_unitario},
        {QStringLiteral("Subtotal:"), ed_subtotal}, {QStringLiteral("Desconto:"), ed_descontop},
        {QString(), ed_desconto},                   {QStringLiteral("Total:"), ed_total},
    };
    int c = 0;
    for (const auto& [rotulo, e] : vs) {
        valores->addWidget(new QLabel(rotulo, this), 0, c);
        valores->addWidget(e, 1, c++);
    }
    valores->addWidget(blancar_total, 1, c);
    raiz->addLayout(valores);

    auto* botoes = new QHBoxLayout;
    bgravar = new QPushButton(QStringLiteral("F2 | Gravar"), this);
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    for (QPushButton* b : {bgravar, bcancelar})
        b->setAutoDefault(false);
    botoes->addStretch();
    botoes->addWidget(bgravar);
    botoes->addWidget(bcancelar);
    raiz->addLayout(botoes);

    connect(bgravar, &QPushButton::clicked, this, &TfrmNotaFiscal_Item2::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &TfrmNotaFiscal_Item2::reject);
    connect(balterar, &QPushButton::clicked, this, [this] {
        ed_complemento->setReadOnly(false);
        ed_complemento->setStyleSheet(QStringLiteral("background: white"));
        ed_complemento->setFocus();
    });
    connect(blancar_total, &QCheckBox::clicked, this, [this](bool marcado) {
        if (!marcado)
            return;
        ed_qtde->setEnabled(false);
        ed_total->setEnabled(true);
    });
    ligarLocalizar(ed_cfop, "bloc_cfop", [](QWidget* p) { return localizarCfop(p, DirecaoCfop::Todas); },
                   [this] { sairCfop(); });

    // What each field runs when it is left (or Enter is pressed in it).
    const auto quantidade = [this] {
        lerCampos();
        if (produto_ || !item_.codProduto.isEmpty()) {
            try {
                recalcularItem(item_, ctx_.custo, pisCofins());
            } catch (const RecusaItem& x) {
                return recusa(x);
            }
        }
        mostrar();
        return true;
    };
    aoSair_[ed_qtde] = quantidade;
    aoSair_[ed_unitario] = quantidade;
    aoSair_[ed_descontop] = [this] {
        lerCampos();
        descontoPercentual(item_, numero(ed_descontop));
        mostrar();
        return true;
    };
    aoSair_[ed_desconto] = [this] {
        lerCampos();
        const double p = descontoValor(item_, valor(ed_desconto));
        mostrar();
        ed_descontop->setText(textoNumero(p, 2));
        return true;
    };
    aoSair_[ed_total] = [this] {
        if (!ed_total->isEnabled() || !blancar_total->isChecked())
            return true;
        lerCampos();
        try {
            lancarPeloTotal(item_, valor(ed_total), ctx_.custo, pisCofins());
        } catch (const RecusaItem& x) {
            return recusa(x);
        }
        mostrar();
        ed_cst->setFocus();
        return false;
    };
    aoSair_[ed_ipi_aliquota] = [this] {
        lerCampos();
        calcularIpi(item_);
        mostrar();
        return true;
    };
    const auto pis = [this] {
        lerCampos();
        calcularPisCofins(item_);
        mostrar();
        return true;
    };
    for (QLineEdit* e : {ed_pis_aliquota, ed_pis_base, ed_cofins_aliquota, ed_cofins_base})
        aoSair_[e] = pis;
    const auto icms = [this] {
        lerCampos();
        regraIcms(item_, ctx_.loja);
        mostrar();
        if (ctx_.loja.optanteSimples != QLatin1String("N")) {
            bgravar->setFocus();
            return false;
        }
        return true;
    };
    aoSair_[ed_icms_aliquota] = icms;
    aoSair_[ed_icms_reducao] = icms;
    aoSair_[ed_cfop] = [this] { return sairCfop(); };
    aoEnter_[ed_produto] = [this] { return localizarProduto(); };
    aoEnter_[ed_cst] = [this] { return enterCst(); };
    aoEnter_[ed_csosn] = [this] { return enterCsosn(); };
    aoEnter_[ed_cofins_valor] = [this] {
        bgravar->setFocus();
        return false;
    };
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->installEventFilter(this);
    ed_complemento->installEventFilter(this);

    // The invoice's CFOP and nature for a new item; the item's own fields for a change.
    if (novo_) {
        item_.cfop = nota_.cfop;
        ed_nome_cfop->setText(nota_.natureza);
        pState->setText(QStringLiteral("Inclusão"));
        pState->setStyleSheet(QStringLiteral("background: #1f4fb4; color: white; font-weight: bold"));
        pcodigo->setText(QStringLiteral("------"));
    } else {
        item_ = nota_.itens[static_cast<std::size_t>(indice_)];
        produto_ = lerProdutoNota(m.Conexao, item_.codProduto);
        pState->setText(QStringLiteral("Edição"));
        pState->setStyleSheet(QStringLiteral("background: #b41f1f; color: white; font-weight: bold"));
        pcodigo->setText(item_.codigo.isEmpty() ? QStringLiteral("------") : item_.codigo);
        ed_produto->setEnabled(false);
        if (produto_)
            ed_estoque->setText(textoNumero(produto_->estoque, 3));
        ed_nome_cst->setText(produtos::descricaoCst(m.Conexao, item_.cst).value_or(QString()));
        ed_nome_csosn->setText(descricaoCsosn(m.Conexao, item_.csosn).value_or(QString()));
        if (const auto cf = cfopDoItem(m.Conexao, item_.cfop, nota_.movimento))
            ed_nome_cfop->setText(cf->natureza);
    }
    mostrar();
    if (!novo_)
        ed_produto->setText(item_.produto);
    gdevolucao->setVisible(nota_.tipoFinalidade == 3);  // "4 - Devolução/Retorno", the purpose list's fourth entry
    pstatus->setVisible(ctx_.custo);
    blancar_total->setChecked(m.config.vlan_tot == 1);
    ed_total->setEnabled(blancar_total->isChecked());
    ed_qtde->setEnabled(!blancar_total->isChecked());
    ed_csosn->setEnabled(csosnEditavel(ctx_.loja));
    resize(1000, 560);
}

void TfrmNotaFiscal_Item2::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    vitem_continuar = false;
    if (ed_produto->isEnabled())
        ed_produto->setFocus();
    else
        ed_qtde->setFocus();
}

bool TfrmNotaFiscal_Item2::pisCofins() const { return produto_ && produto_->piscofins == QLatin1String("S"); }

double TfrmNotaFiscal_Item2::numero(QLineEdit* campo) const {
    return core::numeroDigitado(campo->text().trimmed()).value_or(0);
}

Moeda TfrmNotaFiscal_Item2::valor(QLineEdit* campo) const { return Moeda::deDouble(numero(campo)); }

// A figure is taken from its field only when the user changed what the field
// showed: the item keeps its amounts in four decimals, the fields show cents.
void TfrmNotaFiscal_Item2::lerCampos() {
    ItemNota& i = item_;
    const auto moeda = [this](QLineEdit* e, Moeda& v) {
        if (e->text() != textoValor(v))
            v = valor(e);
    };
    const auto real = [this](QLineEdit* e, double& v, int casas) {
        if (e->text() != textoNumero(v, casas))
            v = numero(e);
    };
    i.unidade = ed_unidade->text().trimmed();
    i.classificacao = ed_classific->text().trimmed();
    i.cst = ed_cst->text().trimmed();
    i.cfop = ed_cfop->text().trimmed();
    i.csosn = ed_csosn->text().trimmed();
    i.ipiCst = cb_cstipi->currentIndex();
    i.ipiCenq = ed_cod_enq->text().trimmed();
    real(ed_icms_aliquota, i.aliquotaIcms, 2);
    real(ed_icms_reducao, i.icmsReduzido, 2);
    moeda(ed_icms_base, i.baseCalculo);
    moeda(ed_icms_valor, i.valorIcms);
    moeda(ed_sub_base, i.baseSub);
    moeda(ed_sub_valor, i.icmsSub);
    moeda(ed_isenta, i.isento);
    moeda(ed_outras, i.outras);
    real(ed_ipi_aliquota, i.aliquotaIpi, 2);
    moeda(ed_ipi_valor, i.valorIpi);
    real(ed_ipi_dev_qtd, i.ipiDevQtd, 0);
    moeda(ed_ipi_dev_vlr, i.ipiDevolvido);
    real(ed_pis_aliquota, i.pisAliquota, 2);
    moeda(ed_pis_base, i.pisBase);
    moeda(ed_pis_valor, i.pisValor);
    real(ed_cofins_aliquota, i.cofinsAliquota, 2);
    moeda(ed_cofins_base, i.cofinsBase);
    moeda(ed_cofins_valor, i.cofinsValor);
    real(ed_peso_bruto, i.pesoBruto, 3);
    real(ed_peso_liquido, i.pesoLiquido, 3);
    if (ed_qtde->text() != core::FloatToStr(i.qtde))
        i.qtde = numero(ed_qtde);
    moeda(ed_unitario, i.unitario);
    moeda(ed_desconto, i.desconto);
    i.complemento = ed_complemento->toPlainText();
}

// Every field from the item; the shown amounts keep the item's four decimals
// only in the item, the fields show them by their masks.
void TfrmNotaFiscal_Item2::mostrar() {
    const ItemNota& i = item_;
    ed_codigo->setText(i.codProduto);
    ed_serial->setText(i.serial);
    ed_grade->setText(i.grade);
    ed_unidade->setText(i.unidade);
    ed_classific->setText(i.classificacao);
    ed_cst->setText(i.cst);
    ed_cfop->setText(i.cfop);
    ed_csosn->setText(i.csosn);
    cb_cstipi->setCurrentIndex(i.ipiCst >= 0 && i.ipiCst < cb_cstipi->count() ? i.ipiCst : -1);
    ed_cod_enq->setText(i.ipiCenq);
    ed_margem_agregada->setText(textoNumero(i.margemAgregada, 2));
    ed_icms_aliquota->setText(textoNumero(i.aliquotaIcms, 2));
    ed_icms_reducao->setText(textoNumero(i.icmsReduzido, 2));
    ed_icms_base->setText(textoValor(i.baseCalculo));
    ed_icms_valor->setText(textoValor(i.valorIcms));
    ed_sub_base->setText(textoValor(i.baseSub));
    ed_sub_valor->setText(textoValor(i.icmsSub));
    ed_isenta->setText(textoValor(i.isento));
    ed_outras->setText(textoValor(i.outras));
    ed_ipi_aliquota->setText(textoNumero(i.aliquotaIpi, 2));
    ed_ipi_valor->setText(textoValor(i.valorIpi));
    ed_ipi_dev_qtd->setText(textoNumero(i.ipiDevQtd, 0));
    ed_ipi_dev_vlr->setText(textoValor(i.ipiDevolvido));
    ed_pis_aliquota->setText(textoNumero(i.pisAliquota, 2));
    ed_pis_base->setText(textoValor(i.pisBase));
    ed_pis_valor->setText(textoValor(i.pisValor));
    ed_cofins_aliquota->setText(textoNumero(i.cofinsAliquota, 2));
    ed_cofins_base->setText(textoValor(i.cofinsBase));
    ed_cofins_valor->setText(textoValor(i.cofinsValor));
    ed_peso_bruto->setText(textoNumero(i.pesoBruto, 3));
    ed_peso_liquido->setText(textoNumero(i.pesoLiquido, 3));
    ed_qtde->setText(core::FloatToStr(i.qtde));
    ed_unitario->setText(textoValor(i.unitario));
    ed_subtotal->setText(textoValor(i.subtotal));
    ed_desconto->setText(textoValor(i.desconto));
    ed_total->setText(textoValor(i.total));
    if (ed_complemento->toPlainText() != i.complemento)
        ed_complemento->setPlainText(i.complemento);
}

bool TfrmNotaFiscal_Item2::recusa(const RecusaItem& r) {
    if (r.titulo() == QLatin1String("Erro"))
        core::dialogos().erro(r.titulo(), r.texto());
    else
        core::dialogos().aviso(r.titulo(), r.texto());
    focar(r.campo());
    return false;
}

void TfrmNotaFiscal_Item2::focar(CampoItem campo) {
    QLineEdit* e = nullptr;
    switch (campo) {
    case CampoItem::Produto: e = ed_produto; break;
    case CampoItem::Quantidade: e = ed_qtde; break;
    case CampoItem::Unitario: e = ed_unitario; break;
    case CampoItem::Total: e = ed_total; break;
    case CampoItem::Cst: e = ed_cst; break;
    case CampoItem::Csosn: e = ed_csosn; break;
    case CampoItem::Cfop: e = ed_cfop; break;
    case CampoItem::Nenhum: break;
    }
    if (e && e->isEnabled()) {
        e->setFocus();
        e->selectAll();
    }
}

bool TfrmNotaFiscal_Item2::localizarProduto() {
    core::Tfrmmodulo& m = core::frmmodulo();
    db::Conexao& c = m.Conexao;
    QString texto = ed_produto->text().trimmed();
    const auto escolherNaLista = [&](const QString& busca) -> QString {
        m.vretorno1.clear();
        produtos::Tfrmxloc_produto loc(this);
        loc.permitirEdicao(false);
        loc.loc->setText(busca);
        loc.exec();
        return m.vretorno1;
    };
    if (texto.isEmpty()) {
        texto = escolherNaLista({});
        if (texto.isEmpty())
            return false;
    }
    BuscaItemNota b = buscarProdutoNota(c, texto);
    if (b.resultado == BuscaItemNota::Resultado::Varios) {
        const QString codigo = escolherNaLista(texto);
        b = codigo.isEmpty() ? BuscaItemNota{} : buscarProdutoNota(c, codigo);
        if (codigo.isEmpty()) {
            ed_produto->selectAll();
            return false;
        }
    }
    if (b.resultado != BuscaItemNota::Resultado::Produto) {
        core::dialogos().erro(QStringLiteral("Erro"), kProdutoNaoLocalizado);
        ed_produto->setFocus();
        ed_produto->selectAll();
        return false;
    }
    const ProdutoNota& p = *b.produto;
    QString serial = b.serial;
    std::optional<produtos::LinhaGradeVenda> grade;
    if (serial.isEmpty()) {
        const auto seriais = produtos::seriaisDoProduto(c, p.codigo);
        if (!seriais.isEmpty()) {
            TfrmNotaFiscal_Item_Serial picker(seriais, this);
            picker.exec();
            if (const auto s = picker.escolhido())
                if (const auto lido = produtos::serialEmEstoque(c, s->codigo))
                    serial = lido->serial;
        } else if (p.usaGrade) {
            const auto linhas = produtos::gradesDoProduto(c, p.codigo, true);
            if (!linhas.isEmpty()) {
                TfrmNotaFiscal_Item_grade picker(linhas, this);
                picker.exec();
                grade = picker.escolhido();
            }
        }
    }
    const QString cfop = ed_cfop->text().trimmed();
    try {
        item_ = itemDoProduto(p, ctx_, serial, grade);
    } catch (const RecusaItem& x) {
        item_ = ItemNota{};
        produto_.reset();
        item_.cfop = cfop;
        mostrar();
        ed_produto->clear();
        ed_qtde->clear();
        ed_unitario->clear();
        return recusa(x);
    }
    produto_ = p;
    item_.cfop = cfop;
    mostrar();
    ed_produto->setText(p.produto);
    ed_estoque->setText(textoNumero(p.estoque, 3));
    ed_descontop->setText(textoNumero(0, 2));
    ed_nome_cst->setText(produtos::descricaoCst(c, item_.cst).value_or(QString()));
    ed_nome_csosn->setText(descricaoCsosn(c, item_.csosn).value_or(QString()));
    const bool porTotal = blancar_total->isChecked();
    ed_total->setEnabled(porTotal);
    ed_qtde->setEnabled(!porTotal);
    (porTotal ? ed_total : ed_qtde)->setFocus();
    (porTotal ? ed_total : ed_qtde)->selectAll();
    return false;
}

bool TfrmNotaFiscal_Item2::sairCfop() {
    db::Conexao& c = core::frmmodulo().Conexao;
    if (ed_cfop->text().trimmed().isEmpty()) {
        const DirecaoCfop direcao = nota_.movimento == QLatin1String("S") ? DirecaoCfop::Saida : DirecaoCfop::Entrada;
        if (localizarCfop(this, direcao))
            ed_cfop->setText(core::frmmodulo().vretorno1);
        ed_cfop->setFocus();
        return false;
    }
    const auto cf = cfopDoItem(c, ed_cfop->text(), nota_.movimento);
    if (!cf) {
        core::dialogos().erro(QStringLiteral("Erro"), kCfopNaoEncontrado);
        ed_cfop->setFocus();
        ed_cfop->selectAll();
        return false;
    }
    ed_nome_cfop->setText(cf->natureza);
    lerCampos();
    regraCfop(item_, ctx_.loja, cf->margemAgregada);
    mostrar();
    return true;
}

bool TfrmNotaFiscal_Item2::enterCst() {
    db::Conexao& c = core::frmmodulo().Conexao;
    if (ed_cst->text().trimmed().isEmpty()) {
        if (!localizarCst(this))
            return false;
        ed_cst->setText(core::frmmodulo().vretorno1);
    }
    const auto nome = produtos::descricaoCst(c, ed_cst->text());
    if (!nome) {
        core::dialogos().aviso(QStringLiteral("Aviso"), kCstNaoCadastrada);
        ed_cst->setFocus();
        return false;
    }
    ed_nome_cst->setText(*nome);
    item_.cst = ed_cst->text().trimmed();
    ed_cfop->setFocus();
    return false;
}

bool TfrmNotaFiscal_Item2::enterCsosn() {
    db::Conexao& c = core::frmmodulo().Conexao;
    if (ed_csosn->text().trimmed().isEmpty()) {
        if (!localizarCsosn(this))
            return false;
        ed_csosn->setText(core::frmmodulo().vretorno1);
    }
    const auto nome = descricaoCsosn(c, ed_csosn->text());
    if (!nome) {
        core::dialogos().aviso(QStringLiteral("Aviso"), kCsosnNaoCadastrado);
        ed_csosn->setFocus();
        return false;
    }
    ed_nome_csosn->setText(*nome);
    item_.csosn = ed_csosn->text().trimmed();
    ed_icms_aliquota->setFocus();
    return false;
}

bool TfrmNotaFiscal_Item2::eventFilter(QObject* alvo, QEvent* e) {
    if (alvo == ed_complemento && e->type() == QEvent::FocusOut && !ed_complemento->isReadOnly()) {
        ed_complemento->setReadOnly(true);
        ed_complemento->setStyleSheet({});
        item_.complemento = ed_complemento->toPlainText();
        return QDialog::eventFilter(alvo, e);
    }
    if (ocupado_)
        return QDialog::eventFilter(alvo, e);
    if (e->type() == QEvent::FocusIn && (alvo == ed_pis_base || alvo == ed_cofins_base)) {
        // entering a base with its rate set proposes the item's total
        lerCampos();
        if (alvo == ed_pis_base && item_.pisAliquota > 0)
            item_.pisBase = item_.total;
        if (alvo == ed_cofins_base && item_.cofinsAliquota > 0)
            item_.cofinsBase = item_.total;
        mostrar();
    } else if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            ocupado_ = true;
            bool seguir = true;
            if (auto it = aoEnter_.find(alvo); it != aoEnter_.end())
                seguir = it->second();
            else if (auto s = aoSair_.find(alvo); s != aoSair_.end())
                seguir = s->second();
            ocupado_ = false;
            if (seguir)
                focusNextChild();
            return true;
        }
    } else if (e->type() == QEvent::FocusOut) {
        // A window of this screen (a message, a lookup) taking the focus is no leaving.
        const auto razao = static_cast<QFocusEvent*>(e)->reason();
        if (razao == Qt::ActiveWindowFocusReason || razao == Qt::PopupFocusReason || !isVisible() || !isActiveWindow())
            return QDialog::eventFilter(alvo, e);
        if (auto s = aoSair_.find(alvo); s != aoSair_.end()) {
            ocupado_ = true;
            s->second();
            ocupado_ = false;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

void TfrmNotaFiscal_Item2::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F2) {
        gravar();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmNotaFiscal_Item2::gravar() {
    if (ocupado_)
        return;
    vitem_continuar = true;
    lerCampos();
    if (const auto r = conferirItem(item_)) {
        recusa(*r);
        return;
    }
    aplicarItem(nota_, indice_, item_, ctx_.loja.crt == 1);
    alterou_ = true;
    accept();
}

void TfrmNotaFiscal_Item2::reject() {
    vitem_continuar = false;
    QDialog::reject();
}

bool editarItemNota(QWidget* pai, NotaSaida& nota, int indice) {
    const bool novo = indice < 0 || indice >= static_cast<int>(nota.itens.size());
    bool alterou = false;
    for (;;) {
        TfrmNotaFiscal_Item2 tela(nota, novo ? -1 : indice, pai);
        tela.exec();
        alterou = alterou || tela.alterou();
        if (!novo || !tela.vitem_continuar)
            return alterou;
    }
}

}  // namespace fiscal
