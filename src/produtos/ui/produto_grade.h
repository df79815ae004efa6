// The product screen's page "Grade": the size/colour grid with its stock,
// generated from the subgroup's numbering and held until the product's save.
#pragma once

#include "produtos/grade.h"
#include "produtos/ui/pagina_produto.h"

#include <optional>

class QCheckBox;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace produtos {

class PaginaGrade : public PaginaProduto {
    Q_OBJECT
public:
    explicit PaginaGrade(QWidget* pai = nullptr);

    QCheckBox* cusa_grade;
    QPushButton *bgerar, *blimpar;
    QTableWidget* grade;

    void carregar(const Produto& p) override;
    void editar(bool editando) override;
    void lerColunas(Produto& p) const override;
    void pendentes(QList<EscritaProduto>& escritas) const override;
    void descartar() override;

    // The record display routine enables or disables the grid and its two
    // commands by the product's USA_GRADE.
    void habilitarComandos(bool usaGrade);
    // USA_GRADE as the user set it on this page for that product; nullopt
    // while the row's value holds.
    std::optional<bool> usaGradePendente(const QString& codproduto) const;
    // The grid's stock as the page holds it, for the save's grid check
    // (compararGrade with a pending sum); nullopt when the page holds no
    // change, so the stored rows count.
    std::optional<double> estoquePendente() const;
    const QList<LinhaGrade>& linhas() const { return atual_; }

    void gerar();
    void limpar();

private:
    void mostrar();
    void marcar(bool marcado);
    void celulaMudou(QTableWidgetItem* item);
    bool pendente() const { return alterada_ || marca_.has_value(); }
    bool usaGrade() const { return marca_.value_or(usaGradeLida_); }

    QString codigo_;
    QList<LinhaGrade> lida_, atual_;
    std::optional<bool> marca_;
    bool usaGradeLida_ = false;
    bool alterada_ = false;
    bool editando_ = false;
    bool preenchendo_ = false;
};

}  // namespace produtos
