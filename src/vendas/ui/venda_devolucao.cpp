#include "vendas/ui/venda_devolucao.h"

#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "core/ui/campos.h"
#include "db/erro.h"
#include "produtos/ui/xloc_produto.h"
#include "vendas/ui/seletores_venda.h"
#include "vendas/ui/venda.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vendas {

namespace {

constexpr QRgb kCorFoco = 0xFFFFC0;  // the highlight 11075583 (BGR) of the focused field

QString textoErro(const std::exception& e) {
    if (const auto* c = dynamic_cast<const core::Erro*>(&e))
        return c->texto();
    if (const auto* d = dynamic_cast<const db::Erro*>(&e))
        return d->texto();
    return QString::fromUtf8(e.what());
}

QString mascaraQtde() {
    const QString m = core::frmmodulo().vmascara_qtde;
    return m.isEmpty() ? QStringLiteral("###,###,##0.000") : m;
}

QString mascaraValor() {
    const QString m = core::frmmodulo().vmascara_valor;
    return m.isEmpty() ? QStringLiteral("###,###,##0.00") : m;
}

bool liberar(const QString& operacao, int nivel) {
    const core::FuncaoAutentica& f = core::autenticaInstalada();
    return f && f(operacao, nivel);
}

QLineEdit* numero(bool leitura = false) {
    auto* e = new QLineEdit;
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(120);
    if (leitura) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}

}  // namespace

Tfrmvenda_devolucao::Tfrmvenda_devolucao(ContextoVenda& contexto, Tfrmvenda* venda)
    : QDialog(venda), contexto_(contexto), venda_(venda) {
    setObjectName(QStringLiteral("frmvenda_devolucao"));
    setWindowTitle(QStringLiteral("Venda - Devolução de Item"));
    auto* l = new QVBoxLayout(this);
    auto* topo = new QFormLayout;
    eproduto = new QLineEdit;
    eproduto->setMinimumWidth(420);
    core::campoMaiusculas(eproduto);
    topo->addRow(QStringLiteral("Produto:"), eproduto);
    lfornecedor = new QLabel;
    topo->addRow(QStringLiteral("Fornecedor:"), lfornecedor);
    lserial = new QLabel(QStringLiteral("---"));
    topo->addRow(QStringLiteral("Serial / Grade:"), lserial);
    l->addLayout(topo);

    auto* g = new QGridLayout;
    restoque = numero(true);
    ecst = new QLineEdit;
    ecst->setFixedWidth(60);
    ealiquota = numero();
    rqtde = numero();
    runitario = numero();
    rsubtotal = numero(true);
    rdesconto1 = numero();
    rdesconto2 = numero();
    rtotal = numero(true);
    const std::pair<const char*, QWidget*> campos[] = {
        {"Estoque:", restoque},          {"CST:", ecst},         {"Alíquota de ICMS:", ealiquota},
        {"Quantidade:", rqtde},          {"Valor Unitário:", runitario}, {"Subtotal", rsubtotal},
        {"Desconto %:", rdesconto1},     {"Desconto:", rdesconto2},     {"Valor Total:", rtotal}};
    int n = 0;
    for (const auto& [rotulo, campo] : campos) {
        g->addWidget(new QLabel(QString::fromUtf8(rotulo)), n / 3, (n % 3) * 2);
        g->addWidget(campo, n / 3, (n % 3) * 2 + 1);
        ++n;
    }
    l->addLayout(g);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    bgravar = new QPushButton(QStringLiteral("Confirmar"));
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"));
    for (QPushButton* b : {bgravar, bcancelar}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
        botoes->addWidget(b);
    }
    bgravar->setAutoDefault(true);
    l->addLayout(botoes);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmvenda_devolucao::bgravarClick);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    for (QLineEdit* e : {eproduto, ecst, ealiquota, rqtde, runitario, rdesconto1, rdesconto2})
        e->installEventFilter(this);
    try {
        config_ = lerConfigItem(core::frmmodulo().Conexao);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
    }
}

void Tfrmvenda_devolucao::showEvent(QShowEvent* e) {
    // the unit price follows the same setting as on the item entry
    runitario->setEnabled(contexto_.valtera_unitario == 1);
    limparCampos();
    eproduto->setFocus();
    QDialog::showEvent(e);
}

void Tfrmvenda_devolucao::limparCampos() {
    for (QLineEdit* e : {eproduto, restoque, ecst, ealiquota})
        e->clear();
    lfornecedor->clear();
    lserial->setText(QStringLiteral("---"));
    rqtde->setText(core::textoMascara(core::Moeda(), mascaraQtde()));
    for (QLineEdit* e : {runitario, rsubtotal, rdesconto2, rtotal})
        mostrarValor(e, {});
    rdesconto1->setText(QLocale().toString(0.0, 'f', 2));
    produto_.reset();
    tipo_ = NovoItem::Tipo::Simples;
    codigoEscolhido_.clear();
    rqtde->setEnabled(true);
}

void Tfrmvenda_devolucao::mostrarValor(QLineEdit* campo, core::Moeda v) {
    campo->setText(core::textoMascara(v, mascaraValor()));
}

std::optional<double> Tfrmvenda_devolucao::quantidade() const {
    return core::numeroDigitado(rqtde->text().trimmed());
}

std::optional<core::Moeda> Tfrmvenda_devolucao::unitario() const {
    return core::Moeda::deDigitado(runitario->text().trimmed());
}

double Tfrmvenda_devolucao::percentual() const {
    return core::numeroDigitado(rdesconto1->text().trimmed().remove(QLatin1Char('%'))).value_or(0);
}

core::Moeda Tfrmvenda_devolucao::desconto() const {
    return core::Moeda::deDigitado(rdesconto2->text().trimmed()).value_or(core::Moeda());
}

void Tfrmvenda_devolucao::calcular() {
    const core::Moeda sub = unitario().value_or(core::Moeda()) * quantidade().value_or(0);
    mostrarValor(rsubtotal, sub);
    mostrarValor(rtotal, sub - desconto());
}

void Tfrmvenda_devolucao::esvaziarProduto() {
    eproduto->clear();
    produto_.reset();
    eproduto->setFocus();
}

void Tfrmvenda_devolucao::localizarProduto() {
    core::Tfrmmodulo& m = core::frmmodulo();
    const QString texto = eproduto->text().trimmed();
    if (texto.isEmpty()) {
        eproduto->setFocus();
        return;
    }
    BuscaProduto b = buscarProdutoTroca(m.Conexao, texto, contexto_.vestoque_negativo);
    switch (b.resultado) {
    case BuscaProduto::Resultado::Nenhum:
        core::dialogos().aviso(QStringLiteral("Aviso"), QStringLiteral("Produto não encontrado!"));
        esvaziarProduto();
        return;
    case BuscaProduto::Resultado::GradeSemEstoque:
        core::dialogos().erro(QStringLiteral("Atenção!"), QString::fromUtf8(kGradeSemEstoqueTroca));
        esvaziarProduto();
        return;
    case BuscaProduto::Resultado::VariosNomes: {
        contexto_.vproduto_localizado.clear();
        if (config_.cadastroProduto == QLatin1String("PECAS")) {
            Tfrmloc_venda_produto_auto l(m.Conexao, contexto_, this);
            l.eproduto->setText(texto);
            l.exec();
        } else {
            m.vretorno1.clear();
            produtos::Tfrmxloc_produto l(this);
            l.loc->setText(texto);
            l.exec();
            contexto_.vproduto_localizado = m.vretorno1;
        }
        b.produto = lerProdutoAtivo(m.Conexao, contexto_.vproduto_localizado.isEmpty() ? b.primeiroDoNome
                                                                                       : contexto_.vproduto_localizado);
        if (!b.produto) {
            core::dialogos().aviso(QStringLiteral("Aviso"), QStringLiteral("Produto não encontrado!"));
            esvaziarProduto();
            return;
        }
        break;
    }
    case BuscaProduto::Resultado::Produto:
        break;
    }
    tomarProduto(*b.produto, b.serialPreset, b.gradePreset);
}

void Tfrmvenda_devolucao::tomarProduto(const ProdutoVenda& p, const QString& serialPreset, const QString& gradePreset) {
    core::Tfrmmodulo& m = core::frmmodulo();
    // a return is priced at the product's own price: no price table
    mostrarValor(runitario, p.precovenda);
    mostrarValor(rsubtotal, p.precovenda);
    mostrarValor(rtotal, p.precovenda);
    rqtde->setText(core::textoMascara(core::Moeda::deDouble(1), mascaraQtde()));
    rdesconto1->setText(QLocale().toString(0.0, 'f', 2));
    mostrarValor(rdesconto2, {});
    eproduto->setText(p.produto);
    // shown as on the item entry; goods coming back need no stock
    const double disponivel = estoqueDisponivel(m.Conexao, contexto_.vterminal_venda, p.codigo);
    restoque->setText(core::textoMascara(core::Moeda::deDouble(disponivel), QStringLiteral("###,###,##0.000")));
    produto_ = p;
    lfornecedor->setText(p.fornecedor);
    ecst->setText(p.cst);
    ealiquota->setText(QLocale().toString(p.aliquota, 'f', 2));
    lserial->setText(QStringLiteral("---"));
    tipo_ = NovoItem::Tipo::Simples;
    codigoEscolhido_.clear();
    rqtde->setEnabled(true);

    if (p.usa_grade) {
        std::optional<LinhaGradeVenda> escolhida;
        if (gradePreset.isEmpty()) {
            const QList<LinhaGradeVenda> linhas = gradesDoProduto(m.Conexao, p.codigo, contexto_.vestoque_negativo);
            if (linhas.isEmpty()) {
                core::dialogos().erro(QStringLiteral("Erro"),
                                      QStringLiteral("Não foi encontrado nenhum registro de grade para este produto!"));
                limparCampos();
                eproduto->setFocus();
                return;
            }
            Tfrmvenda_grade seletor(linhas, this);
            seletor.exec();
            escolhida = seletor.escolhido();
            if (!escolhida) {
                eproduto->setFocus();
                return;
            }
        } else {
            escolhida = gradePorCodigo(m.Conexao, gradePreset);
            if (!escolhida) {
                core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Grade não encontrada!"));
                esvaziarProduto();
                return;
            }
        }
        tipo_ = NovoItem::Tipo::Grade;
        lserial->setText(escolhida->numeracao);
        codigoEscolhido_ = escolhida->codigo;
        rqtde->setFocus();
        rqtde->selectAll();
        return;
    }
    if (p.usa_serial) {
        // only a serial that was sold can come back
        std::optional<SerialVenda> escolhido;
        if (serialPreset.isEmpty()) {
            Tfrmvenda_serial seletor(seriaisVendidosDoProduto(m.Conexao, p.codigo), this);
            seletor.exec();
            escolhido = seletor.escolhido();
            if (!escolhido) {
                eproduto->setFocus();
                return;
            }
        } else {
            escolhido = serialVendido(m.Conexao, serialPreset);
            if (!escolhido) {
                core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Serial não encontrado!"));
                esvaziarProduto();
                return;
            }
        }
        tipo_ = NovoItem::Tipo::Serial;
        lserial->setText(escolhido->serial);
        codigoEscolhido_ = escolhido->codigo;
        rqtde->setEnabled(false);
        (runitario->isEnabled() ? runitario : rdesconto1)->setFocus();
        return;
    }
    rqtde->setFocus();
    rqtde->selectAll();
}

void Tfrmvenda_devolucao::sair(QObject* campo) {
    if (campo == rqtde || campo == runitario) {
        calcular();
    } else if (campo == rdesconto1) {
        const core::Moeda sub = unitario().value_or(core::Moeda()) * quantidade().value_or(0);
        if (const double pct = percentual(); pct != 0)
            mostrarValor(rdesconto2, sub * pct / 100.0);
        mostrarValor(rtotal, sub - desconto());
    } else if (campo == rdesconto2) {
        const core::Moeda sub = unitario().value_or(core::Moeda()) * quantidade().value_or(0);
        if (!sub.zero())
            rdesconto1->setText(QLocale().toString(desconto().toDouble() * 100 / sub.toDouble(), 'f', 3));
        mostrarValor(rtotal, sub - desconto());
    }
}

bool Tfrmvenda_devolucao::eventFilter(QObject* alvo, QEvent* e) {
    auto* campo = qobject_cast<QLineEdit*>(alvo);
    if (!campo)
        return QDialog::eventFilter(alvo, e);
    if (e->type() == QEvent::FocusIn) {
        QPalette p = campo->palette();
        p.setColor(QPalette::Base, QColor(kCorFoco));
        campo->setPalette(p);
    } else if (e->type() == QEvent::FocusOut) {
        campo->setPalette(QPalette());
        const auto razao = static_cast<QFocusEvent*>(e)->reason();
        if (!ocupado_ && razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason)
            sair(alvo);
    } else if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k != Qt::Key_Return && k != Qt::Key_Enter)
            return QDialog::eventFilter(alvo, e);
        if (ocupado_)
            return true;
        ocupado_ = true;
        try {
            if (alvo == eproduto) {
                localizarProduto();
            } else if (alvo == rqtde || alvo == runitario || alvo == rdesconto1) {
                const std::optional<double> q = quantidade();
                if (!q || *q == 0) {
                    core::dialogos().aviso(QStringLiteral("Atenção"), QString::fromUtf8(kQuantidadeInvalida));
                    rqtde->setFocus();
                } else {
                    ocupado_ = false;
                    focusNextChild();
                }
            } else if (alvo == rdesconto2) {
                ocupado_ = false;
                bgravar->setFocus();
            } else {
                ocupado_ = false;
                focusNextChild();
            }
        } catch (const std::exception& ex) {
            core::dialogos().erro(QStringLiteral("Erro"), textoErro(ex));
        }
        ocupado_ = false;
        return true;
    }
    return QDialog::eventFilter(alvo, e);
}

void Tfrmvenda_devolucao::bgravarClick() {
    if (eproduto->text().trimmed().isEmpty() || !produto_) {
        core::dialogos().aviso(QStringLiteral("Atenção!"), QStringLiteral("Favor informar o produto!"));
        eproduto->setFocus();
        return;
    }
    const std::optional<double> q = quantidade();
    if (!q || !(*q > 0)) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QString::fromUtf8(kQuantidadeInvalida));
        rqtde->setFocus();
        return;
    }
    const std::optional<core::Moeda> preco = unitario();
    if (!preco) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Favor informar um valor válido!"));
        runitario->setFocus();
        return;
    }
    // the refund is priced by this row: the item entry's discount limit holds here too
    const double pct = percentual();
    if (pct > 0 && config_.descontoProduto > 0 && pct > config_.descontoProduto &&
        !liberar(QStringLiteral("Desconto Item"), 4)) {
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    Troca t;
    t.produto = *produto_;
    t.tipo = tipo_;
    t.codigoEscolhido = codigoEscolhido_;
    t.serialOuGrade = tipo_ == NovoItem::Tipo::Simples ? QString() : lserial->text();
    t.qtde = *q;
    t.unitario = *preco;
    t.desconto = desconto();
    try {
        lancarTroca(core::frmmodulo().Conexao, t, contexto_);
    } catch (const RecusaVenda& r) {
        core::dialogos().aviso(r.titulo(), r.texto());
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return;
    }
    if (venda_)
        venda_->recarregar();
    accept();
}

}  // namespace vendas
