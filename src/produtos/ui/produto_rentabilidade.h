// The product screen's page "Rentabilidade": the products (and the loss) that
// share the quantity bought of the product, held until the product's save.
#pragma once

#include "produtos/rentabilidade.h"
#include "produtos/ui/pagina_produto.h"

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace produtos {

class PaginaRentabilidade : public PaginaProduto {
    Q_OBJECT
public:
    explicit PaginaRentabilidade(QWidget* pai = nullptr);

    QCheckBox* cusa_rentabilidade;
    QRadioButton *rproduto, *rperda;
    QLineEdit *ecodigo, *epercentual;
    QLabel *lproduto, *ltotal;
    QPushButton *badicionar, *blimpar, *bexcluir;
    QTableWidget* lista;

    void carregar(const Produto& p) override;
    void editar(bool editando) override;
    void lerColunas(Produto& p) const override;
    void pendentes(QList<EscritaProduto>& escritas) const override;
    void descartar() override;

    const QList<ItemRentabilidade>& itens() const { return atual_; }

    // Enter in the product code.
    void buscarProduto();
    void abrirLocalizarProduto();
    void adicionar();
    void excluir();
    void limpar();

private:
    void mostrar();
    void escolherPerda(bool perda);
    void percentualMudou(int linha, const QString& texto);
    bool pendente() const { return alterada_ || marca_.has_value(); }
    bool usa() const { return marca_.value_or(usaLida_); }

    QString codigo_;
    QList<ItemRentabilidade> lida_, atual_;
    std::optional<bool> marca_;
    bool usaLida_ = false;
    bool alterada_ = false;
    bool preenchendo_ = false;
};

}  // namespace produtos
