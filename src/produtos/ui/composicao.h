// Recipes: the screen Tfrmcomposicao ("Receita / Composição de Produtos"),
// the recipe picker Tfrmloc_receita, the picker of a composition's component
// and the item list both the screen and the product page show.
#pragma once

#include "core/ui/cadastro.h"
#include "core/ui/localizar.h"
#include "produtos/composicao.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace produtos {

class Tfrmloc_receita : public core::ListaLocalizar {
    Q_OBJECT
public:
    explicit Tfrmloc_receita(QWidget* pai = nullptr);
};

class Tfrmloc_produto_composicao : public core::ListaLocalizar {
    Q_OBJECT
public:
    explicit Tfrmloc_produto_composicao(QWidget* pai = nullptr);
};

// The lists "Cód.", "Nome do Produto", "Quantidade": the component is PRODUTO
// in a recipe's items and CODPRODUTO in a product's composition.
QTableWidget* novaListaItens(QWidget* pai = nullptr);
void mostrarItens(QTableWidget* lista, const QList<ItemComposicao>& itens, bool componenteEmProduto);
// The quantity typed in a row: empty is none; nullopt with a message when it is no number.
std::optional<std::optional<double>> quantidadeDigitada(const QString& texto);
QString mostrarQuantidade(const std::optional<double>& q);

class Tfrmcomposicao : public core::TelaCadastro {
    Q_OBJECT
public:
    explicit Tfrmcomposicao(QWidget* pai = nullptr);

    QLineEdit* ereceita;
    QGroupBox* gitens;
    QTableWidget* grade;
    QPushButton *bincluir_produto, *bexcluir_produto;
    QPushButton *bprimeiro, *banterior, *bproximo, *bultimo;

    void irPara(const QString& codigo);
    QString codigoAtual() const { return atual_.codigo; }
    void incluirProduto();
    void excluirProduto();

protected:
    bool aoIncluir() override;
    bool aoAlterar() override;
    bool aoGravar() override;
    void aoCancelar() override;
    void aoExcluir() override;
    void aoLocalizar() override;
    void aplicarEstado(core::EstadoCadastro estado) override;
    bool teclaPropria(QKeyEvent* e) override;

private:
    void recarregarLista();
    void mover(int posicao);
    void mostrar();
    void quantidadeMudou(int linha, int coluna);

    QStringList codigos_;
    int posicao_ = -1;
    Receita atual_;
    QList<ItemComposicao> itens_;
    QStringList excluidos_;
    bool mostrando_ = false;
};

}  // namespace produtos
