// Tfrmnotas_venda_impressao, "Pedido de Venda - Reimpressão": prints a sale
// closed earlier, every value taken from the stored sale.
#pragma once

#include "vendas/ui/venda_impressao.h"

namespace vendas {

class Tfrmnotas_venda_impressao : public DialogoImpressaoVenda {
    Q_OBJECT
public:
    // dados as lerVendaGravada reads them.
    Tfrmnotas_venda_impressao(db::Conexao& conexao, const DadosCupom& dados, QWidget* pai = nullptr);

protected:
    void imprimirModelo(int indice) override;
};

// The sales manager's reprint of the sale with this code; a code no sale has
// is told to the user and nothing opens.
void reimprimirVenda(QWidget* pai, const QString& codigoVenda);

}  // namespace vendas
