// The values a sale hands from the sale start to the sale screen, the item
// entry, the pickers and the closings, under the names the sale screens have
// always used for them. Run-wide ones (the price table) keep their value
// from one sale to the next.
#pragma once

#include "moeda/moeda.h"

#include <QDate>
#include <QString>

namespace vendas {

// The sale screen's header, as the sale start fills it.
struct CabecalhoVenda {
    QString lvenda_codigo;
    QString lvenda_data;  // the desk's business date as text (dd/MM/yyyy)
    QDate data;           // the same date
    QString lcaixa_codigo;
    QString lvendedor_codigo, lvendedor_nome;
    QString lcliente_codigo, lcliente_nome, lcliente_cpf;
    QString LRETIRADO;
    QString lcliente_limite;
    QString lvenda_cupom;
};

struct ContextoVenda {
    // "venda", "devolucao" or "garantia"
    QString natoperacao = QStringLiteral("venda");
    QString vterminal_venda;
    core::Moeda vcredito_cliente;  // the client's available limit left by the sale start
    QString vcupom_fiscal;
    // The price table the menu chose last ("at1".."at5", "vr1".."vr5"); never cleared.
    QString tipo_preco;
    QString cod_produto;  // the product the price-table menu shows
    QString vproduto_localizado, vretorno1;
    QString cod_orcamento;
    int importando_orcamento = 0;
    int vvenda_veiculo = 0;
    int vproximo_item = 1;
    int valtera_unitario = 1;
    bool vestoque_negativo = false;
    bool vvenda_finalizada = false;
    // The sale observation (Tfrmvenda_obs); cleared by each new sale screen so one
    // client's note never lands on the next client's sale.
    QString vobs_venda;
    CabecalhoVenda cabecalho;
    // The finance company of a financed sale, from Tfrmvenda_financeira;
    // vfinanceira_data as typed (dd/MM/yyyy), vfinanceira_lancto the credit
    // row the posting writes.
    QString vfinanceira_codigo, vfinanceira_nome, vfinanceira_proposta, vfinanceira_bordero, vfinanceira_data,
        vfinanceira_lancto;

    // The number the invoice prompt Tfrmvenda_nf left, and the three lines of
    // the invoice observations Tfrmnf_obs; each kept until the next closing
    // of its dialog.
    QString vnumero_nf;
    QString vnf_obs1, vnf_obs2, vnf_obs3;

    bool modoVenda() const { return natoperacao == QLatin1String("venda"); }
};

// The one context of the program.
ContextoVenda& contextoVenda();

}  // namespace vendas
