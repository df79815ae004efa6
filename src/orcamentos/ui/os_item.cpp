/*
 * Builds the quote's item entry on top of the sale's screen, changing the stock figure, the
 * quantity check, the subgroup handling, the pickers and the place where an item is stored.
 * bgravarClick ends the path: it validates the fields, turns them into a quote line, adds that to
 * orcamento_ and clears the form for the next item. produto_, codigoEscolhido_ and codsubgrupo_
 * carry earlier choices to that point, while contexto_ holds the settings and the item counter.
 */
#include "orcamentos/ui/os_item.h"

#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "produtos/ui/localizar_produtos.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QWidget>

namespace orcamentos {

Tfrmorcamento_grade::Tfrmorcamento_grade(const QList<produtos::LinhaGradeVenda>& linhas, QWidget* pai)
    : produtos::Tfrmvenda_grade(linhas, pai) {
    setObjectName(QStringLiteral("frmorcamento_grade"));
    setWindowTitle(QStringLiteral("Orçamento Grade"));
    // the quote's picker shows each row's code before the sale's columns
    grade->insertColumn(0);
    // Relies on the base class having filled the grid in list order, so that row i is linhas[i].
    for (int i = 0; i < linhas.size(); ++i)
        grade->setItem(i, 0, new QTableWidgetItem(linhas[i].codigo));
    // The insertion moved the base's columns one to the right, so all four labels are set again.
    // Code that addresses a cell by column must count from this layout: stock is now 2, not 1.
    grade->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Número"), QStringLiteral("Estoque"),
                                      QStringLiteral("Cor")});
}

TfrmOrcamento_serial::TfrmOrcamento_serial(const QList<produtos::SerialVenda>& linhas, QWidget* pai)
    : produtos::Tfrmvenda_serial(linhas, pai) {
    setObjectName(QStringLiteral("frmorcamento_serial"));
    setWindowTitle(QStringLiteral("Orçamento Serial"));
}

TfrmOS_item::TfrmOS_item(vendas::ContextoVenda& contexto, Orcamento& orcamento, QWidget* pai)
    : vendas::Tfrmvenda_item_2(contexto, nullptr, pai,
                               {"Estoque:", "CST:", "Alíquota de ICMS:", "Quantidade:", "Valor Unitário:",
                                "Subtotal", "Desconto %:", "Desconto R$:", "Valor Total:"}),
      orcamento_(orcamento) {
    setObjectName(QStringLiteral("frmOS_item"));
    setWindowTitle(QStringLiteral("Orçamento - Lançamento de Item"));
}

// A quote shows the product's whole balance: no sale of this terminal holds any of it.
double TfrmOS_item::estoqueDoProduto(const QString& codigo) {
    return produtos::estoqueAtual(core::frmmodulo().Conexao, codigo);
}

// Turns a Recusa from the quote's quantity rule into a warning and puts the cursor back on the
// quantity. Other exceptions pass through to the caller. bgravarClick dereferences quantidade() on
// the strength of a true result, so an empty quantity must not get past this check.
bool TfrmOS_item::conferirQuantidade() {
    try {
        orcamentos::conferirQuantidade(quantidade(), restoque_, contexto_.vestoque_negativo,
                                       contexto_.importando_orcamento == 1);
    } catch (const Recusa& r) {
        core::dialogos().aviso(r.titulo(), r.texto());
        rqtde->setFocus();
        return false;
    }
    return true;
}

// A typed subgroup is only checked against the product's group; the item keeps
// the product's own unless one is chosen in the lookup.
void TfrmOS_item::subgrupoEnter() {
    const QString codigo = core::zerarcodigo(esubgrupo->text().trimmed(), 6);
    esubgrupo->setText(codigo);
    // Six zeros count as no code and open the lookup instead of being searched for.
    if (codigo == QLatin1String("000000")) {
        localizarSubgrupo();
        return;
    }
    // Without a product there is no group to check against, so the code is reported as not
    // registered.
    const std::optional<QString> nome =
        produto_ ? produtos::subgrupoDoGrupo(core::frmmodulo().Conexao, produto_->codgrupo, codigo) : std::nullopt;
    if (!nome) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Subgrupo não cadastrado!"));
        return;
    }
    enomesubgrupo->setText(*nome);
    ecomplemento->setFocus();
}

void TfrmOS_item::localizarSubgrupo() {
    produtos::Tfrmloc_subgrupo l(produto_ ? produto_->codgrupo : QString(), this);
    l.exec();
    // Closing the lookup without a choice keeps the previous subgroup, and the cursor still moves
    // on. The code goes into codsubgrupo_ as well as the field, because bgravarClick reads the
    // member and not the text.
    if (const auto linha = l.escolhido()) {
        codsubgrupo_ = linha->value(QStringLiteral("CODIGO")).toString();
        esubgrupo->setText(codsubgrupo_);
        enomesubgrupo->setText(linha->value(QStringLiteral("SUBGRUPO")).toString());
    }
    ecomplemento->setFocus();
}

std::optional<produtos::LinhaGradeVenda> TfrmOS_item::escolherGrade(const QList<produtos::LinhaGradeVenda>& linhas) {
    Tfrmorcamento_grade seletor(linhas, this);
    seletor.exec();
    return seletor.escolhido();
}

std::optional<produtos::SerialVenda> TfrmOS_item::escolherSerial(const QList<produtos::SerialVenda>& linhas) {
    TfrmOrcamento_serial seletor(linhas, this);
    seletor.exec();
    return seletor.escolhido();
}

void TfrmOS_item::bgravarClick() {
    Panel2->hide();
    // Checks run in the order product, quantity, price, and the first failure ends the save with
    // the quote untouched. The dereferences of produto_ and quantidade() below depend on this
    // order.
    if (!conferirProduto() || !conferirQuantidade())
        return;
    const std::optional<core::Moeda> preco = precoConferido();
    if (!preco)
        return;
    // A copy, because the vehicle test further down still needs the product after limparCampos and
    // the itemIncluido listeners have run.
    const produtos::ProdutoVenda p = *produto_;
    Variante v;
    // Maps the sale's item type to the quote's own; a type that is neither serial nor grid becomes
    // Nenhuma.
    v.tipo = tipo_ == vendas::NovoItem::Tipo::Serial  ? Variante::Tipo::Serial
             : tipo_ == vendas::NovoItem::Tipo::Grade ? Variante::Tipo::Grade
                                                      : Variante::Tipo::Nenhuma;
    v.codigo = codigoEscolhido_;
    v.texto = lserial->text();
    orcamento_.adicionarItem(linhaDoProduto(p, *quantidade(), *preco, desconto(), v, contexto_.natoperacao,
                                            core::frmmodulo().vterminal, codsubgrupo_));
    // The counter moves only after the line is in. If building or adding it throws, the number is
    // not used up, the fields keep their contents and no signal goes out.
    ++contexto_.vproximo_item;
    limparCampos();
    // Emitted after the item is added and the form cleared, so a listener that redraws the quote
    // finds the new line in it.
    emit itemIncluido();
    // in auto-parts mode a vehicle ends the entry: the quote is for that vehicle
    if (config_.cadastroProduto == QLatin1String("PECAS") && p.codreceita == QLatin1String("SIM")) {
        contexto_.vvenda_veiculo = 1;
        accept();
        return;
    }
    eproduto->setFocus();
}

}  // namespace orcamentos
