/*
 * Shows the ten prices of the current product and stores which table the user picks. The
 * constructor reads the product once and builds two blocks of five rows, each with a button, a
 * price and a function key. Button and key both call escolher, which writes the table's code to
 * the sale context and accepts. Since closing is refused until then, a caller returning from the
 * dialog finds a choice made. The context is kept by reference and must outlive the dialog.
 */
#include "vendas/ui/seletores_venda.h"

#include "core/numeros.h"
#include "produtos/produto_venda.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

namespace vendas {

Tfrm_tb_preco::Tfrm_tb_preco(db::Conexao& conexao, ContextoVenda& contexto, QWidget* pai)
    : QDialog(pai), contexto_(contexto) {
    setObjectName(QStringLiteral("frm_tb_preco"));
    setWindowTitle(QStringLiteral("Tabela de Preços"));
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    const std::optional<produtos::ProdutoVenda> p = produtos::lerProdutoAtivo(conexao, contexto.cod_produto);
    auto* l = new QHBoxLayout(this);
    for (int bloco = 0; bloco < 2; ++bloco) {
        auto* caixa = new QGroupBox(bloco == 0 ? QStringLiteral("Atacado") : QStringLiteral("Varejo"));
        auto* g = new QGridLayout(caixa);
        for (int i = 0; i < 5; ++i) {
            // One number links key, price and code: block 1, row 2 gives n = 7, which is F8, the
            // third retail price and "vr3".
            const int n = bloco * 5 + i;
            botoes[n] = new QPushButton(QStringLiteral("F%1").arg(n + 1));
            botoes[n]->setAutoDefault(false);
            connect(botoes[n], &QPushButton::clicked, this, [this, n] { escolher(n); });
            g->addWidget(botoes[n], i, 0);
            g->addWidget(new QLabel((bloco == 0 ? QStringLiteral("Preço Atacado %1:  ") : QStringLiteral("Preço Varejo %1:  "))
                                        .arg(i + 1)),
                         i, 1);
            core::Moeda valor;
            // With no active product for the code, the rows still appear, showing the default
            // amount.
            if (p)
                valor = bloco == 0 ? p->precoatacadoN[i] : p->precovendaN[i];
            precos[n] = new QLabel(core::textoMascara(valor, QStringLiteral("###,###,##0.00")));
            precos[n]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            precos[n]->setMinimumWidth(90);
            g->addWidget(precos[n], i, 2);
            // The function key codes of Qt are consecutive, so adding n to Key_F1 gives F1 to F10.
            auto* atalho = new QShortcut(QKeySequence(Qt::Key_F1 + n), this);
            connect(atalho, &QShortcut::activated, this, [this, n] { escolher(n); });
        }
        l->addWidget(caixa);
    }
}

void Tfrm_tb_preco::escolher(int n) {
    contexto_.tipo_preco = (n < 5 ? QStringLiteral("at%1") : QStringLiteral("vr%1")).arg(n % 5 + 1);
    accept();
}

void Tfrm_tb_preco::closeEvent(QCloseEvent* e) {
    // the menu is left only by choosing a table
    if (result() != QDialog::Accepted)
        e->ignore();
}

}  // namespace vendas
