// The product screen's page "Composição": the product's recipe ("RECEITA:")
// with its items, whose quantities typed here change the recipe for every
// product that uses it, and the product's own list of component products.
// Every change is held and written with the product's save.
#pragma once

#include "produtos/composicao.h"
#include "produtos/ui/pagina_produto.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace produtos {

class PaginaComposicao : public PaginaProduto {
    Q_OBJECT
public:
    explicit PaginaComposicao(QWidget* pai = nullptr);

    void carregar(const Produto& p) override;
    void editar(bool editando) override;
    void lerColunas(Produto& p) const override;
    void pendentes(QList<EscritaProduto>& escritas) const override;
    void descartar() override;

    QLineEdit* ecodreceita;
    QPushButton* blocalizar_receita;
    QLabel* lreceita;
    QTableWidget *itens_receita, *itens_composicao;
    QGroupBox* gcomposicao;
    QPushButton *blocalizar_produto, *blimpar, *bexcluir;

    void sairReceita();
    void localizarReceita();
    // "Localizar Produto...": the component chosen goes into a new row.
    void incluirComponente(const QString& codproduto);
    void localizarProduto();
    void limpar();
    void excluirLinha();
    const QList<ItemComposicao>& composicao() const { return composicao_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void mostrarReceita();
    void mostrarComposicao();
    void recarregarItensReceita();
    bool liberar();
    bool poeEmEdicao();
    QString novoCodigo();
    void quantidadeReceita(int linha, int coluna);
    void quantidadeComposicao(int linha, int coluna);

    QString codproduto_;
    bool carregado_ = false;
    bool editando_ = false;
    bool entrandoEmEdicao_ = false;
    std::optional<QString> codreceita_;  // typed or chosen, for the save
    QList<ItemComposicao> itensReceita_;
    QList<ItemComposicao> composicao_;
    QStringList excluidos_;                      // stored composition rows to delete
    QMap<QString, ItemComposicao> receitaAlterada_;  // recipe items whose quantity changed, by code
};

}  // namespace produtos
