#include "vendas/ui/venda_item.h"

#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/localizar_registro.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "core/ui/campos.h"
#include "db/erro.h"
#include "produtos/ui/localizar_produtos.h"
#include "produtos/ui/xloc_produto.h"
#include "vendas/ui/seletores_venda.h"
#include "vendas/ui/venda.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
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

Tfrmvenda_item_2::Tfrmvenda_item_2(ContextoVenda& contexto, Tfrmvenda* venda)
    : QDialog(venda), contexto_(contexto), venda_(venda) {
    setObjectName(QStringLiteral("frmvenda_item_2"));
    setWindowTitle(QStringLiteral("Venda - Lançamento de Item"));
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
        {"Estoque:", restoque}, {"CST:", ecst},           {"ICMS:", ealiquota},       {"Quantidade:", rqtde},
        {"Unitário:", runitario}, {"Sub-Total:", rsubtotal}, {"Desconto %:", rdesconto1}, {"Desconto R$:", rdesconto2},
        {"Total:", rtotal}};
    int n = 0;
    for (const auto& [rotulo, campo] : campos) {
        g->addWidget(new QLabel(QString::fromUtf8(rotulo)), n / 3, (n % 3) * 2);
        g->addWidget(campo, n / 3, (n % 3) * 2 + 1);
        ++n;
    }
    l->addLayout(g);

    Panel2 = new QGroupBox;
    auto* p2 = new QHBoxLayout(Panel2);
    esubgrupo = new QLineEdit;
    esubgrupo->setFixedWidth(70);
    bsubgrupo = new QPushButton(QStringLiteral("..."));
    bsubgrupo->setFixedWidth(28);
    bsubgrupo->setAutoDefault(false);
    enomesubgrupo = new QLineEdit;
    enomesubgrupo->setReadOnly(true);
    enomesubgrupo->setFocusPolicy(Qt::NoFocus);
    ecomplemento = new QLineEdit;
    core::campoMaiusculas(ecomplemento);
    p2->addWidget(new QLabel(QStringLiteral("Subgrupo:")));
    p2->addWidget(esubgrupo);
    p2->addWidget(bsubgrupo);
    p2->addWidget(enomesubgrupo, 1);
    p2->addWidget(new QLabel(QStringLiteral("Complemento:")));
    p2->addWidget(ecomplemento, 1);
    l->addWidget(Panel2);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    bgravar = new QPushButton(QStringLiteral("Confirmar"));
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"));
    for (QPushButton* b : {bgravar, bcancelar}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
        botoes->addWidget(b);
    }
    // Enter on "Confirmar" (where Enter in the discount leads) confirms
    bgravar->setAutoDefault(true);
    l->addLayout(botoes);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmvenda_item_2::bgravarClick);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(bsubgrupo, &QPushButton::clicked, this, &Tfrmvenda_item_2::localizarSubgrupo);
    for (QLineEdit* e : {eproduto, ecst, ealiquota, rqtde, runitario, rdesconto1, rdesconto2, esubgrupo, ecomplemento})
        e->installEventFilter(this);
    try {
        config_ = lerConfigItem(core::frmmodulo().Conexao);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
    }
    if (venda)
        move(venda->pos() + QPoint(350, 140));
}

void Tfrmvenda_item_2::showEvent(QShowEvent* e) {
    Panel2->hide();
    runitario->setEnabled(contexto_.valtera_unitario == 1);
    limparCampos();
    eproduto->setFocus();
    QDialog::showEvent(e);
}

void Tfrmvenda_item_2::limparCampos() {
    for (QLineEdit* e : {eproduto, restoque, ecst, ealiquota, esubgrupo, enomesubgrupo, ecomplemento})
        e->clear();
    lfornecedor->clear();
    lserial->setText(QStringLiteral("---"));
    mostrarQuantidade(0);
    for (QLineEdit* e : {runitario, rsubtotal, rdesconto2, rtotal})
        mostrarValor(e, {});
    rdesconto1->setText(QLocale().toString(0.0, 'f', 2));
    produto_.reset();
    tipo_ = NovoItem::Tipo::Simples;
    codigoEscolhido_.clear();
    codsubgrupo_.clear();
    semEstoqueLiberado_ = false;
    restoque_ = 0;
    rqtde->setEnabled(true);
}

void Tfrmvenda_item_2::mostrarQuantidade(double q) {
    rqtde->setText(core::textoMascara(core::Moeda::deDouble(q), mascaraQtde()));
}

void Tfrmvenda_item_2::mostrarValor(QLineEdit* campo, core::Moeda v) {
    campo->setText(core::textoMascara(v, mascaraValor()));
}

std::optional<double> Tfrmvenda_item_2::quantidade() const {
    return core::numeroDigitado(rqtde->text().trimmed());
}

std::optional<core::Moeda> Tfrmvenda_item_2::unitario() const {
    return core::Moeda::deDigitado(runitario->text().trimmed());
}

double Tfrmvenda_item_2::percentual() const {
    return core::numeroDigitado(rdesconto1->text().trimmed().remove(QLatin1Char('%'))).value_or(0);
}

core::Moeda Tfrmvenda_item_2::desconto() const {
    return core::Moeda::deDigitado(rdesconto2->text().trimmed()).value_or(core::Moeda());
}

void Tfrmvenda_item_2::calcular() {
    const core::Moeda sub = unitario().value_or(core::Moeda()) * quantidade().value_or(0);
    mostrarValor(rsubtotal, sub);
    mostrarValor(rtotal, sub - desconto());
}

void Tfrmvenda_item_2::esvaziarProduto() {
    eproduto->clear();
    produto_.reset();
    eproduto->setFocus();
}

void Tfrmvenda_item_2::localizarProduto() {
    core::Tfrmmodulo& m = core::frmmodulo();
    const QString texto = eproduto->text().trimmed();
    if (texto.isEmpty()) {
        eproduto->setFocus();
        return;
    }
    BuscaProduto b = buscarProduto(m.Conexao, texto, contexto_.vestoque_negativo);
    semEstoqueLiberado_ = contexto_.vestoque_negativo || contexto_.importando_orcamento == 1;
    switch (b.resultado) {
    case BuscaProduto::Resultado::Nenhum:
        core::dialogos().aviso(QStringLiteral("Aviso"), QStringLiteral("Produto não encontrado!"));
        esvaziarProduto();
        return;
    case BuscaProduto::Resultado::GradeSemEstoque:
        if (contexto_.importando_orcamento != 1 && !liberar(QStringLiteral("Venda Sem Estoque"), 4)) {
            esvaziarProduto();
            return;
        }
        semEstoqueLiberado_ = true;
        break;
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

void Tfrmvenda_item_2::tomarProduto(const ProdutoVenda& p, const QString& serialPreset, const QString& gradePreset) {
    core::Tfrmmodulo& m = core::frmmodulo();
    if (p.usa_tb_pc == QLatin1String("SIM")) {
        contexto_.cod_produto = p.codigo;
        Tfrm_tb_preco menu(m.Conexao, contexto_, this);
        menu.exec();
    }
    const core::Moeda preco = precoDaTabela(p, contexto_.tipo_preco);
    mostrarValor(runitario, preco);
    mostrarValor(rsubtotal, preco);
    mostrarValor(rtotal, preco);
    mostrarQuantidade(1);
    rdesconto1->setText(QLocale().toString(0.0, 'f', 2));
    mostrarValor(rdesconto2, {});
    eproduto->setText(p.produto);

    restoque_ = estoqueDisponivel(m.Conexao, contexto_.vterminal_venda, p.codigo);
    restoque->setText(core::textoMascara(core::Moeda::deDouble(restoque_), QStringLiteral("###,###,##0.000")));
    if (!contexto_.vestoque_negativo && !estoqueSuficiente(restoque_) && contexto_.importando_orcamento != 1 &&
        !liberar(QStringLiteral("Venda Sem Estoque"), 4)) {
        esvaziarProduto();
        return;
    }
    produto_ = p;
    lfornecedor->setText(p.fornecedor);
    ecst->setText(p.cst);
    ealiquota->setText(QLocale().toString(p.aliquota, 'f', 2));
    lserial->setText(QStringLiteral("---"));
    tipo_ = NovoItem::Tipo::Simples;
    codigoEscolhido_.clear();
    codsubgrupo_ = p.codsubgrupo;
    esubgrupo->setText(p.codsubgrupo);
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
        std::optional<SerialVenda> escolhido;
        if (serialPreset.isEmpty()) {
            const QList<SerialVenda> linhas = seriaisDoProduto(m.Conexao, p.codigo);
            if (linhas.isEmpty()) {
                core::dialogos().aviso(QStringLiteral("Atenção"),
                                       QStringLiteral("Produto utiliza controle de serial mas não tem nenhum serial cadastrado!"));
                esvaziarProduto();
                return;
            }
            Tfrmvenda_serial seletor(linhas, this);
            seletor.exec();
            Panel2->show();
            escolhido = seletor.escolhido();
            if (!escolhido) {
                eproduto->setFocus();
                return;
            }
        } else {
            escolhido = serialEmEstoque(m.Conexao, serialPreset);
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
        runitario->setFocus();
        return;
    }
    rqtde->setFocus();
    rqtde->selectAll();
}

bool Tfrmvenda_item_2::conferirQuantidade() {
    const std::optional<double> q = quantidade();
    if (!q || *q == 0) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Favor informar uma quantidade válida!"));
        rqtde->setFocus();
        return false;
    }
    if (produto_ && produto_->unidade != QLatin1String("OS") && !contexto_.vestoque_negativo &&
        contexto_.importando_orcamento != 1 && *q > restoque_) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Este produto não possue esta quantidade em estoque!"));
        rqtde->setFocus();
        return false;
    }
    return true;
}

void Tfrmvenda_item_2::sair(QObject* campo) {
    if (campo == rqtde || campo == runitario) {
        if (campo == rqtde && produto_ && !conferirQuantidade())
            return;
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

bool Tfrmvenda_item_2::eventFilter(QObject* alvo, QEvent* e) {
    auto* campo = qobject_cast<QLineEdit*>(alvo);
    if (!campo)
        return QDialog::eventFilter(alvo, e);
    if (e->type() == QEvent::FocusIn) {
        QPalette p = campo->palette();
        p.setColor(QPalette::Base, alvo == esubgrupo ? QColor(0xF8, 0xFC, 0xA0) : QColor(kCorFoco));
        campo->setPalette(p);
    } else if (e->type() == QEvent::FocusOut) {
        campo->setPalette(QPalette());
        const auto razao = static_cast<QFocusEvent*>(e)->reason();
        if (!ocupado_ && razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason) {
            ocupado_ = true;
            try {
                sair(alvo);
            } catch (const std::exception& ex) {
                core::dialogos().erro(QStringLiteral("Erro"), textoErro(ex));
            }
            ocupado_ = false;
        }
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
                    core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Favor informar uma quantidade válida!"));
                    rqtde->setFocus();
                } else {
                    ocupado_ = false;
                    focusNextChild();
                }
            } else if (alvo == rdesconto2) {
                ocupado_ = false;
                bgravar->setFocus();
            } else if (alvo == esubgrupo) {
                subgrupoEnter();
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

void Tfrmvenda_item_2::subgrupoEnter() {
    const QString codigo = core::zerarcodigo(esubgrupo->text().trimmed(), 6);
    esubgrupo->setText(codigo);
    if (codigo == QLatin1String("000000")) {
        localizarSubgrupo();
        return;
    }
    const std::optional<QString> nome =
        produto_ ? subgrupoDoGrupo(core::frmmodulo().Conexao, produto_->codgrupo, codigo) : std::nullopt;
    if (!nome) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Subgrupo não cadastrado!"));
        return;
    }
    codsubgrupo_ = codigo;
    enomesubgrupo->setText(*nome);
    ecomplemento->setFocus();
}

void Tfrmvenda_item_2::localizarSubgrupo() {
    produtos::Tfrmloc_subgrupo l(this);
    l.exec();
    if (const auto linha = l.escolhido()) {
        codsubgrupo_ = linha->value(QStringLiteral("CODIGO")).toString();
        esubgrupo->setText(codsubgrupo_);
        enomesubgrupo->setText(linha->value(QStringLiteral("SUBGRUPO")).toString());
    }
    ecomplemento->setFocus();
}

void Tfrmvenda_item_2::bgravarClick() {
    Panel2->hide();
    if (eproduto->text().trimmed().isEmpty() || !produto_) {
        core::dialogos().aviso(QStringLiteral("Atenção!"), QStringLiteral("Favor informar o produto!"));
        eproduto->setFocus();
        return;
    }
    if (!conferirQuantidade())
        return;
    const std::optional<core::Moeda> preco = unitario();
    if (!preco) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Favor informar um valor válido!"));
        runitario->setFocus();
        return;
    }
    const double pct = percentual();
    if (pct > 0 && config_.descontoProduto > 0 && pct > config_.descontoProduto &&
        !liberar(QStringLiteral("Desconto Item"), 4)) {
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    const ProdutoVenda& p = *produto_;
    NovoItem novo;
    novo.tipo = tipo_;
    novo.codigoEscolhido = codigoEscolhido_;
    novo.semEstoqueLiberado = semEstoqueLiberado_;
    ItemVenda& i = novo.item;
    i.CODPRODUTO = p.codigo;
    i.CODBARRAS = p.codbarra;
    i.PRODUTO = p.produto;
    i.NUMERACAO = p.unidade;
    i.ALIQUOTA = p.aliquota;
    i.CST = p.cst;
    i.QTDE = *quantidade();
    i.UNITARIO = *preco;
    i.CODSUBGRUPO = codsubgrupo_;
    i.DESCONTO = desconto();
    i.TOTAL = *preco * i.QTDE - i.DESCONTO;
    i.PISCOFINS = p.piscofins == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("N");
    if (tipo_ != NovoItem::Tipo::Simples)
        i.SERIAL = lserial->text();
    try {
        inserirItem(core::frmmodulo().Conexao, contexto_.vterminal_venda, novo, contexto_);
    } catch (const RecusaVenda& r) {
        core::dialogos().aviso(r.titulo(), r.texto());
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return;
    }
    ++contexto_.vproximo_item;
    const bool veiculo = config_.cadastroProduto == QLatin1String("PECAS") && p.codreceita == QLatin1String("SIM");
    QString aplicacao;
    if (veiculo) {
        try {
            aplicacao = aplicacaoProduto(core::frmmodulo().Conexao, p.codigo);
        } catch (const std::exception&) {
        }
    }
    limparCampos();
    if (venda_)
        venda_->recarregar();
    if (veiculo) {
        contexto_.vvenda_veiculo = 1;
        if (venda_)
            venda_->mostrarVeiculo(aplicacao);
        accept();
        return;
    }
    eproduto->setFocus();
}

}  // namespace vendas
