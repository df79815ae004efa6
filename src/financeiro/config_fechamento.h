// What a closing reads besides its amounts, the same for the sale's, the
// pre-sale's and the invoice payment's: the settings that steer its checks,
// the client's columns and the card brands of the lists.
#pragma once

#include "db/conexao.h"
#include "moeda/moeda.h"

#include <QString>
#include <optional>
#include <vector>

namespace financeiro {

// The closing's settings: the checks of the split, in the screen's order
// (confirm steps 1 to 8), and the accounts and rates of the posting.
struct ConfigFechamento {
    bool cadastroCartao = false;     // VENDA_CADASTRO_CARTAO
    bool cadastroCheque = false;     // VENDA_CADASTRO_CHEQUE
    bool limiteCliente = false;      // VENDA_LIMITE_CLIENTE
    double descontoTotalNota = 0;    // DESCONTO_TOTALNOTA
    bool controlaEntrega = false;    // CONTROLA_ENTREGA
    bool imprimeDuplicata = false;   // IMPRIME_DUPLICATA
    QString planoVendaAv, planoVendaAp;
    double pis = 0, cofins = 0;      // the store's rates (c000004 "000001")
};
ConfigFechamento lerConfigFechamento(db::Conexao& conexao);

// The client columns the closing and the posting need.
struct ClienteVenda {
    QString nome, codregiao, codconvenio;
    QString endereco, bairro, cidade, uf, cep, telefone1, celular, telefone2, cpf, rg;
    int situacao = 1;
    QString obs[4];
    core::Moeda limite;
};
std::optional<ClienteVenda> lerClienteVenda(db::Conexao& conexao, const QString& codigo);

// The card brands of the lists: rows of c000013 with CARTAO_CREDITO 1 by BANCO,
// each shown as NUMERO padded to 3, " - " and BANCO, with its stored NUMERO.
struct EntradaBandeira {
    QString texto, numero;
};
std::vector<EntradaBandeira> bandeirasCartao(db::Conexao& conexao);

}  // namespace financeiro
