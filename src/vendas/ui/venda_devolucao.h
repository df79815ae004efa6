// Tfrmvenda_devolucao, "Venda - Devolução de Item": one item the client gives
// back in an exchange, found as on the item entry and written as an exchange
// row of the sale.
#pragma once

#include "vendas/devolucao.h"
#include "vendas/ui/tela_item_venda.h"

namespace vendas {

class Tfrmvenda_devolucao : public TelaItemVenda {
    Q_OBJECT
public:
    Tfrmvenda_devolucao(ContextoVenda& contexto, Tfrmvenda* venda);

    void bgravarClick() override;

protected:
    produtos::BuscaProduto buscar(const QString& texto) override;
    bool aceitarGradeSemEstoque() override;
    core::Moeda precoInicial(const produtos::ProdutoVenda& p) override;
    QList<produtos::SerialVenda> seriaisParaEscolher(const QString& codigo) override;
    std::optional<produtos::SerialVenda> serialDoCodigo(const QString& serial) override;
    QWidget* campoDepoisDoSerial() override;
};

}  // namespace vendas
