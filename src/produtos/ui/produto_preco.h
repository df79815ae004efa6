// The product screen's page "Cálculo Preço": the build-up of the sale price
// from the last purchase, "Atualizar Preços" into the product's prices, the
// profit percentage of the product's prices, and the recalculation when the
// product's cost or sale price is typed on the first page. The build-up is
// held while the user works and written with the product's save.
#pragma once

#include "produtos/preco.h"
#include "produtos/ui/pagina_produto.h"

#include <QHash>
#include <QPointer>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace produtos {

class PaginaCalculoPreco : public PaginaProduto {
    Q_OBJECT
public:
    explicit PaginaCalculoPreco(QWidget* pai = nullptr);

    void carregar(const Produto& p) override;
    void editar(bool editando) override;
    void lerColunas(Produto& p) const override;
    void pendentes(QList<EscritaProduto>& escritas) const override;
    void descartar() override;

    // The field of a column of c000026 shown on the page.
    QLineEdit* campo(const QString& coluna) const { return campos_.value(coluna); }
    QStackedWidget* capa;  // the cover "Produto sem Cálculo de preço!" or the figures
    QPushButton *bcriar, *batualizar;
    QCheckBox* cautomatico;
    QLabel *ldata_alteracao, *llucro;

    void criar();
    void atualizarPrecos();
    bool temCalculo() const { return calculo_.has_value(); }
    const std::optional<CalculoPreco>& calculo() const { return calculo_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void mostrar();
    void mostrarLucro();
    bool entrarEdicao();
    bool lerCampo(QLineEdit* e);
    void garantirCarregado(const QString& codproduto);
    void ligarPrecosDoProduto();
    void sairCustoDoProduto();
    void sairVendaDoProduto();
    QLineEdit* campoDaFicha(const char* coluna) const;

    QHash<QString, QLineEdit*> campos_;
    QHash<QLineEdit*, CampoPreco> gatilhos_;
    std::optional<CalculoPreco> calculo_;
    QString codproduto_;
    bool carregado_ = false;
    bool novo_ = false;       // created on this page, not yet written
    bool editado_ = false;    // the build-up is being edited
    bool produtoEmEdicao_ = false;
    bool entrandoEmEdicao_ = false;
    core::Moeda vendaLembrada_;  // proposed sale price at loading or on entering "Novo Preço de Venda"
    core::Moeda custoLembrado_;  // proposed cost on entering "Preço de Custo" (never editable: 0)
    core::Moeda custoProdutoLembrado_;  // product's cost when editing started or last recalculated
    // "Atualizar Preços": the exact prices for the save while the first page
    // still shows what was put there
    struct Aplicado {
        PrecosAplicados precos;
        QString textoVenda, textoCusto;
    };
    std::optional<Aplicado> aplicado_;
    // watched fields of the first page; held as QObject so that events during
    // their destruction compare without a cast
    QPointer<QObject> custoFicha_, vendaFicha_;
    QLineEdit* ecusto() const;
    QLineEdit* evenda() const;
    QString vendaAoEntrar_;
};

}  // namespace produtos

namespace produtos {

// "Atualizar Preços de Vendas Remarcados" of the product screen's menu: the
// supervisor's release, the question, the batch with its progress panel and
// its messages. True when prices were written (the caller shows them again).
bool atualizarPrecosRemarcadosTela(QWidget* pai, db::Conexao& conexao);

}  // namespace produtos
