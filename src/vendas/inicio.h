// The sale start: salesman, client or supplier, the client credit check and
// the sale code.
#pragma once

#include "core/dialogos.h"
#include "moeda/moeda.h"
#include "db/conexao.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vendas {

using Liberacao = std::function<bool(const QString& operacao, int nivel)>;

struct Vendedor {
    QString codigo, nome;
};

// An active salesman (F_VENDEDOR 1, SITUACAO 1) by code.
std::optional<Vendedor> lerVendedor(db::Conexao& conexao, const QString& codigo);
// Whether any active salesman is registered: the sale start cannot go on without one.
bool haVendedor(db::Conexao& conexao);

// The counterpart of a sale: a client (c000007) or, in the supplier modes, a
// supplier (c000009); the lines the start shows.
struct Contraparte {
    QString codigo, nome, cpf;
    QString endereco, bairro, telefone1, celular;
    int situacao = 1;
    QString obs[4];
    core::Moeda limite;
};

std::optional<Contraparte> lerCliente(db::Conexao& conexao, const QString& codigo);
std::optional<Contraparte> lerFornecedor(db::Conexao& conexao, const QString& codigo);

// "Endereços: …" and "Fones: … / …  CPF/CNPJ: …"; empty for the walk-in "999999".
QString linhaEndereco(const Contraparte& c);
QString linhaTelefone(const Contraparte& c);

// The pick-up list: "O MESMO" and then "NOME - PARENTESCO" of each authorised
// person in the order read; empty when the client has none.
QStringList listaRetirada(db::Conexao& conexao, const QString& codcliente);

struct ConfigCredito {
    bool verDeb = false;       // com.ini ver_deb "1"
    int diasBloqueio = 0;      // c000001.CONTASRECEBER_BLOQUEIO
};

struct ResultadoCredito {
    bool liberado = false;
    core::Moeda aberto;      // open receivables
    core::Moeda disponivel;  // LIMITE - open
};

// The client credit check of the sale start: overdue instalments (only with
// ver_deb), then the client's situation, each with its question and release;
// the available limit is handed on, never checked here.
ResultadoCredito verificarCreditoCliente(db::Conexao& conexao, const Contraparte& cliente, const ConfigCredito& config,
                                         const QDate& hoje, core::Dialogos& dialogos, const Liberacao& liberar);

ConfigCredito lerConfigCredito(db::Conexao& conexao, const QString& verDeb);

// The business date of the desk (c000045.DATA); invalid when it has none.
QDate dataCaixa(db::Conexao& conexao, const QString& codcaixa);

// The next sale code, spent at once whatever becomes of the sale.
QString sortearCodigoVenda(db::Conexao& econexao2);

}  // namespace vendas
