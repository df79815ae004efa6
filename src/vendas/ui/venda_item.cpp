/*
 * Enters the items of a sale one after another. The base screen runs the steps and calls the
 * overrides here for the product search, price, stock, serial and subgroup; their answers depend
 * largely on the shared sale context, such as whether negative stock is allowed or a budget is
 * being imported. What they settle is kept in restoque_, semEstoqueLiberado_ and codsubgrupo_
 * until bgravarClick puts it into the new item. After a successful write the form is cleared and
 * the sale screen reloaded, so nothing carries over to the next product.
 */
#include "vendas/ui/venda_item.h"

#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/ui/campos.h"
#include "produtos/ui/localizar_produtos.h"
#include "vendas/ui/apoio_telas_venda.h"
#include "vendas/ui/seletores_venda.h"
#include "vendas/ui/venda.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vendas {

using apoio::liberar;

// The labels go to montarGrade as a fixed set, so their order matters. No parent widget is passed;
// the sale screen comes separately, for placing this window and for refreshing.
Tfrmvenda_item_2::Tfrmvenda_item_2(ContextoVenda& contexto, Tfrmvenda* venda)
    : Tfrmvenda_item_2(contexto, venda, nullptr,
                       {"Estoque:", "CST:", "ICMS:", "Quantidade:", "Unitário:", "Sub-Total:", "Desconto %:",
                        "Desconto R$:", "Total:"}) {
    setObjectName(QStringLiteral("frmvenda_item_2"));
    setWindowTitle(QStringLiteral("Venda - Lançamento de Item"));
}

Tfrmvenda_item_2::Tfrmvenda_item_2(ContextoVenda& contexto, Tfrmvenda* venda, QWidget* pai,
                                   const RotulosGrade& rotulos)
    : TelaItemVenda(contexto, venda, pai) {
    montarTopo();
    montarGrade(rotulos);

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
    // Panel2 is added between montarGrade and montarBotoes, and this order sets its place in the
    // layout.
    corpo_->addWidget(Panel2);

    montarBotoes();
    connect(bsubgrupo, &QPushButton::clicked, this, &Tfrmvenda_item_2::localizarSubgrupo);
    for (QLineEdit* e : {eproduto, ecst, ealiquota, rqtde, runitario, rdesconto1, rdesconto2, esubgrupo, ecomplemento})
        e->installEventFilter(this);
    lerConfig();
    // Opens at a fixed offset from the sale window: with that one at (100, 50), this one goes to
    // (450, 190). Without a sale screen the position is left to the system.
    if (venda)
        move(venda->pos() + QPoint(350, 140));
}

void Tfrmvenda_item_2::showEvent(QShowEvent* e) {
    // The subgroup panel starts hidden at each showing; depoisDaListaDeSeriais brings it up and
    // bgravarClick hides it again.
    Panel2->hide();
    TelaItemVenda::showEvent(e);
}

void Tfrmvenda_item_2::limparCampos() {
    TelaItemVenda::limparCampos();
    for (QLineEdit* e : {esubgrupo, enomesubgrupo, ecomplemento})
        e->clear();
    codsubgrupo_.clear();
    // A stock release counts for one item only. With restoque_ back at 0, a quantity typed for the
    // next product is not measured against the previous one's stock.
    semEstoqueLiberado_ = false;
    restoque_ = 0;
}

QColor Tfrmvenda_item_2::corDoFoco(QObject* alvo) const {
    return alvo == esubgrupo ? QColor(0xF8, 0xFC, 0xA0) : TelaItemVenda::corDoFoco(alvo);
}

produtos::BuscaProduto Tfrmvenda_item_2::buscar(const QString& texto) {
    produtos::BuscaProduto b = produtos::buscarProduto(core::frmmodulo().Conexao, texto, contexto_.vestoque_negativo);
    // Set anew at each search, so a release given for an earlier product does not pass to this
    // one.
    semEstoqueLiberado_ = contexto_.vestoque_negativo || contexto_.importando_orcamento == 1;
    return b;
}

// During a budget import the operator is not asked; otherwise liberar decides. The consent is
// noted so that the item carries it to inserirItem.
bool Tfrmvenda_item_2::aceitarGradeSemEstoque() {
    if (contexto_.importando_orcamento != 1 && !liberar(QStringLiteral("Venda Sem Estoque"), 4))
        return false;
    semEstoqueLiberado_ = true;
    return true;
}

// For products marked "SIM" the price table menu runs first, with the product code left in the
// context beforehand. The price is then read by the context's tipo_preco, however the menu was
// closed.
core::Moeda Tfrmvenda_item_2::precoInicial(const produtos::ProdutoVenda& p) {
    if (p.usa_tb_pc == QLatin1String("SIM")) {
        contexto_.cod_produto = p.codigo;
        Tfrm_tb_preco menu(core::frmmodulo().Conexao, contexto_, this);
        menu.exec();
    }
    return produtos::precoDaTabela(p, contexto_.tipo_preco);
}

bool Tfrmvenda_item_2::aceitarEstoque(double disponivel) {
    // Stored before the decision, because conferirQuantidade compares the typed quantity with it
    // later. liberar stands last in the chain, so the operator is asked only when nothing else
    // already allows the product.
    restoque_ = disponivel;
    return contexto_.vestoque_negativo || estoqueSuficiente(restoque_) || contexto_.importando_orcamento == 1 ||
           liberar(QStringLiteral("Venda Sem Estoque"), 4);
}

void Tfrmvenda_item_2::produtoAceito(const produtos::ProdutoVenda& p) {
    // codsubgrupo_ is what gets written to the item, not the text in esubgrupo. A code typed there
    // counts only after subgrupoEnter has found it or the list has supplied it.
    codsubgrupo_ = p.codsubgrupo;
    esubgrupo->setText(p.codsubgrupo);
}

QList<produtos::SerialVenda> Tfrmvenda_item_2::seriaisParaEscolher(const QString& codigo) {
    return produtos::seriaisDoProduto(core::frmmodulo().Conexao, codigo);
}

bool Tfrmvenda_item_2::aceitarListaSemSeriais() {
    core::dialogos().aviso(QStringLiteral("Atenção"),
                           QStringLiteral("Produto utiliza controle de serial mas não tem nenhum serial cadastrado!"));
    return false;
}

void Tfrmvenda_item_2::depoisDaListaDeSeriais() {
    Panel2->show();
}

std::optional<produtos::SerialVenda> Tfrmvenda_item_2::serialDoCodigo(const QString& serial) {
    return produtos::serialEmEstoque(core::frmmodulo().Conexao, serial);
}

QWidget* Tfrmvenda_item_2::campoDepoisDoSerial() {
    return runitario;
}

// Refuses a missing or zero quantity, and one above the stock found for the product: with
// restoque_ at 3, a quantity of 3 passes and 5 is refused. The stock comparison is skipped for
// unit "OS", for allowed negative stock and during a budget import.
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

// With no product accepted yet there is nothing to compare with, so the user may leave the field
// freely. bgravarClick checks again.
bool Tfrmvenda_item_2::aceitarQuantidadeAoSair() {
    return !produto_ || conferirQuantidade();
}

bool Tfrmvenda_item_2::enterProprio(QObject* alvo) {
    if (alvo != esubgrupo)
        return false;
    subgrupoEnter();
    return true;
}

void Tfrmvenda_item_2::subgrupoEnter() {
    const QString codigo = core::zerarcodigo(esubgrupo->text().trimmed(), 6);
    esubgrupo->setText(codigo);
    if (codigo == QLatin1String("000000")) {
        localizarSubgrupo();
        return;
    }
    // The subgroup is looked up within the product's own group, so a code from another group is
    // not found. Without a product the outcome is the same. In both cases codsubgrupo_ keeps its
    // last accepted value and the cursor stays.
    const std::optional<QString> nome =
        produto_ ? produtos::subgrupoDoGrupo(core::frmmodulo().Conexao, produto_->codgrupo, codigo) : std::nullopt;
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
    // The row the list stands on is taken; with none, the earlier subgroup remains. The cursor
    // moves on either way.
    if (const auto linha = l.escolhido()) {
        codsubgrupo_ = linha->value(QStringLiteral("CODIGO")).toString();
        esubgrupo->setText(codsubgrupo_);
        enomesubgrupo->setText(linha->value(QStringLiteral("SUBGRUPO")).toString());
    }
    ecomplemento->setFocus();
}

void Tfrmvenda_item_2::bgravarClick() {
    Panel2->hide();
    // The order matters: produto_ and quantidade() are dereferenced below without another test,
    // which is valid only after these two checks have passed.
    if (!conferirProduto() || !conferirQuantidade())
        return;
    const std::optional<core::Moeda> preco = precoConferido();
    if (!preco)
        return;
    const produtos::ProdutoVenda& p = *produto_;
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
    // Unit price times quantity, less the discount in money: 10,00 x 3 with 2,50 off gives 27,50.
    i.TOTAL = *preco * i.QTDE - i.DESCONTO;
    i.PISCOFINS = p.piscofins == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("N");
    if (tipo_ != NovoItem::Tipo::Simples)
        i.SERIAL = lserial->text();
    // When the write does not succeed, the form stays filled and the item counter unchanged, so
    // the user can try again.
    if (!gravar([&] { inserirItem(core::frmmodulo().Conexao, contexto_.vterminal_venda, novo, contexto_); }))
        return;
    ++contexto_.vproximo_item;
    // The vehicle test and the application text are worked out before limparCampos, while p still
    // stands for the product just written.
    const bool veiculo = config_.cadastroProduto == QLatin1String("PECAS") && p.codreceita == QLatin1String("SIM");
    QString aplicacao;
    if (veiculo) {
        try {
            // The item is already written, so failing to read this text must not look like a
            // failed sale item; the vehicle screen then gets an empty text.
            aplicacao = produtos::aplicacaoProduto(core::frmmodulo().Conexao, p.codigo);
        } catch (const std::exception&) {
        }
    }
    limparCampos();
    if (venda_)
        venda_->recarregar();
    // A vehicle part marks the sale, opens the vehicle data and closes this window. Other products
    // return the cursor to the product field for the next item.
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
