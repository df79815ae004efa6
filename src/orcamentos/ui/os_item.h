// TfrmOS_item, "Orçamento - Lançamento de Item": the sale's item entry over a
// quote held in memory (the same search, price table, pickers and subgroup
// panel); a confirmed line joins the quote and is written only with it.
#pragma once

#include "orcamentos/orcamento.h"
#include "produtos/ui/seletores_item.h"
#include "vendas/ui/venda_item.h"

namespace orcamentos {

// "Orçamento Grade" and "Orçamento Serial": the sale's pickers under the quote's captions.
class Tfrmorcamento_grade : public produtos::Tfrmvenda_grade {
    Q_OBJECT
public:
    explicit Tfrmorcamento_grade(const QList<produtos::LinhaGradeVenda>& linhas, QWidget* pai = nullptr);
};

class TfrmOrcamento_serial : public produtos::Tfrmvenda_serial {
    Q_OBJECT
public:
    explicit TfrmOrcamento_serial(const QList<produtos::SerialVenda>& linhas, QWidget* pai = nullptr);
};

class TfrmOS_item : public vendas::Tfrmvenda_item_2 {
    Q_OBJECT
public:
    TfrmOS_item(vendas::ContextoVenda& contexto, Orcamento& orcamento, QWidget* pai = nullptr);

    void bgravarClick() override;

signals:
    // a line joined the quote
    void itemIncluido();

protected:
    double estoqueDoProduto(const QString& codigo) override;
    bool conferirQuantidade() override;
    void subgrupoEnter() override;
    void localizarSubgrupo() override;
    std::optional<produtos::LinhaGradeVenda> escolherGrade(const QList<produtos::LinhaGradeVenda>& linhas) override;
    std::optional<produtos::SerialVenda> escolherSerial(const QList<produtos::SerialVenda>& linhas) override;

private:
    Orcamento& orcamento_;
};

}  // namespace orcamentos
