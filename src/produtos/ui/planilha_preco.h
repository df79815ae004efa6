// The "Cálculo Preço" worksheet of the auto-parts and pharmacy product
// screens: the sale price from the purchase cost and the percentages taken
// from the price. The row is held while the user works and written with the
// product's save; "Atualizar Preço de Venda" copies cost and price into the
// product shown.
#pragma once

#include "produtos/preco.h"
#include "produtos/ui/pagina_produto.h"

#include <QHash>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace produtos {

class PaginaPlanilhaPreco : public PaginaProduto {
    Q_OBJECT
public:
    explicit PaginaPlanilhaPreco(QWidget* pai = nullptr);

    void carregar(const Produto& p) override;
    void editar(bool editando) override;
    void lerColunas(Produto& p) const override;
    void pendentes(QList<EscritaProduto>& escritas) const override;
    void descartar() override;

    QLineEdit* campo(const QString& coluna) const { return campos_.value(coluna); }
    QStackedWidget* capa;
    QPushButton *bcriar, *batualizar;

    // "F5 | Criar..." and the editing key F5: a new row for a product that
    // has none (one worksheet per product; where one exists it is shown).
    void criar();
    void atualizarPreco();
    // A box left: its figure read and its rule run.
    void sairCampo(QLineEdit* e);
    const std::optional<CalculoPreco>& calculo() const { return calculo_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void mostrar();
    QLineEdit* campoDaFicha(const char* nome) const;

    QHash<QString, QLineEdit*> campos_;
    std::optional<CalculoPreco> calculo_;
    QString codproduto_;
    bool carregado_ = false, novo_ = false, editado_ = false, produtoEmEdicao_ = false;
    std::optional<std::pair<core::Moeda, core::Moeda>> aplicado_;  // (cost, price) copied into the product
};

}  // namespace produtos
