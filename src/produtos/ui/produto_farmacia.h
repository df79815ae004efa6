// Tfrmproduto_farma, "PRODUTO FARMA | Ficha de Cadastro": the product screen of
// a pharmacy, with the medicine's data, the twelve-month sales and purchase
// charts and the batch switch.
#pragma once

#include "produtos/ui/ficha_ramo.h"

class QTableWidget;

class QChartView;

namespace produtos {

class Tfrmproduto_farma : public FichaProdutoRamo {
    Q_OBJECT
public:
    explicit Tfrmproduto_farma(QWidget* pai = nullptr);

    QChartView *gvendas, *gcompras;
    QWidget* pmovimento;
    QWidget* plote;
    QLineEdit* eembalagem;  // "Quantidade Por Embalagem (COMPRA):", the column of "Apresentação:"
    QPushButton* bfornecedor_codigo;

    // The charts of the product shown for the months ending in `hoje`'s.
    void mostrarGraficos(const QDate& hoje);

protected:
    Produto padroes(const QDate& hoje) const override;
    void sairReferencia() override;
    void sairNome() override;
    void aoSairCampo(QWidget* campo) override;
    void aoEntrarCampo(QWidget* campo) override;
    void aoLocalizar() override;
    void carregarPaginaPropria(QWidget* pagina) override;
    void aposCodigo(const QString& coluna, const QString& proximo) override;
    bool subgrupoNoGrupo() const override { return false; }
    void enterAliquota() override;
    bool conferirAliquotaAoSair(QWidget* w) const override;

private:
    void montarMenu();
};

}  // namespace produtos
