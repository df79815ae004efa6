// Agreements (c000071): firms whose members buy on the firm's account, and the
// monthly collection of their members' "CONVENIO" instalments.
#pragma once

#include "caixa/conta_corrente.h"
#include "caixa/movimento_caixa.h"
#include "moeda/moeda.h"
#include "platform/relatorio.h"
#include "financeiro/contas_receber.h"
#include "financeiro/receber.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace financeiro {

struct Convenio {
    QString CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, UF, CEP, TELEFONE1, TELEFONE2, CONTATO, CELULAR, CNPJ, IE, FAX,
        EMAIL;
    QDate DATA_CADASTRO;
    double DESCONTO = 0;
    std::optional<int> DIA_FECHAMENTO, DIA_PAGAMENTO;
    core::Moeda LIMITE;
};

std::vector<Convenio> listarConvenios(db::Conexao& conexao);
std::optional<Convenio> lerConvenio(db::Conexao& conexao, const QString& codigo);

// The lookup's search: by name or code, at the start or anywhere; an empty text
// lists every agreement by name.
enum class BuscaConvenio { Nome, Codigo };
std::vector<Convenio> buscarConvenios(db::Conexao& conexao, BuscaConvenio coluna, bool parte, const QString& texto);

// The record's own rules before a save: a name, a valid CNPJ (put under its
// mask), the postal code under its mask, upper and lower case as stored.
// Refuses with the screen's texts ("Favor informar o nome do convênio!", "CNPJ
// Inválido!").
Convenio normalizarConvenio(Convenio c);
// Saves (CODIGO drawn beforehand for a new one) and commits. Given the
// agreement as the screen read it (`lido`), an update over a row changed or
// deleted since raises core::RegistroAlterado and writes nothing.
void gravarConvenio(db::Conexao& conexao, const Convenio& c, bool inserindo, const Convenio* lido);
// Refused while a client points to it ("Existem clientes cadastrados para este
// convênio! Impossível prosseguir com exclusão!"); otherwise deleted and committed.
void excluirConvenio(db::Conexao& conexao, const QString& codigo);

// The base date of a closing: day `diaFechamento` of this month while today is
// before it, else of the next month (the month's last day when it has fewer
// days); today without a closing day.
QDate dataBaseConvenio(std::optional<int> diaFechamento, const QDate& hoje);

// An open "CONVENIO" instalment of a member bought up to the base date.
struct ParcelaConvenio {
    QString CODIGO, CODCLIENTE, CODVENDA, DOCUMENTO;
    QDate DATA_EMISSAO, DATA_VENCIMENTO;
    core::Moeda VALOR_ATUAL, VALOR_PAGO;
};
struct ClienteConvenio {
    QString CODIGO, NOME;
    core::Moeda total;
    std::vector<ParcelaConvenio> parcelas;
};
// Per member with debts, by name: the open "CONVENIO" instalments issued up to
// the base date and their sum. Each instalment appears once.
std::vector<ClienteConvenio> debitosDoConvenio(db::Conexao& conexao, const QString& codconvenio,
                                               const QDate& dataBase);

// A product movement of a member's open sale (stock movements other than kind 9,
// whose CODNOTA is an open instalment's sale).
struct ProdutoConvenio {
    QString CODCLIENTE, nomeCliente, CODNOTA, DOCUMENTO, CODPRODUTO, PRODUTO, UNIDADE;
    QDate DATA;
    double QTDE = 0;
    core::Moeda UNITARIO, DESCONTO, ACRESCIMO, TOTAL;
};
std::vector<ProdutoConvenio> produtosDoConvenio(db::Conexao& conexao, const QString& codconvenio);

// "CONVÊNIO - Extrato de Débito" (rel\f000087: fscliente, fscontasreceber,
// fsproduto) and "CONVÊNIO - Resumo dos Débitos" (rel\f000136: fsconvenio,
// per document, sale and purchase date up to the base date, any kind).
platform::Documento gerarExtratoConvenio(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const Convenio& convenio,
                                         const QDate& dataBase);
platform::Documento gerarResumoConvenio(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const Convenio& convenio,
                                        const QDate& dataBase);

// The payment screen's amounts.
struct ValoresConvenio {
    core::Moeda liquido, descontoValor, juros;
    double descontoPercentual = 0;
    // "DESCONTO:" in percent typed: the money discount follows (when not 0)
    void porPercentual(double percentual);
    // the money discount typed: the percentage follows
    void porValor(core::Moeda valor);
    core::Moeda total() const { return liquido - descontoValor + juros; }
};

enum class DestinoConvenio { Caixa, Banco };
// "DINHEIRO", "CHEQUE A VISTA", "CHEQUE A PRAZO", "CARTAO", "DEPOSITO"
extern const QStringList kFormasConvenio;

struct PagamentoConvenio {
    QString nomeConvenio;
    QString cnpjConvenio;  // printed on the receipt
    std::vector<ClienteConvenio> clientes;  // as the screen read them
    ValoresConvenio valores;
    DestinoConvenio destino = DestinoConvenio::Caixa;
    QString forma = QStringLiteral("DINHEIRO");
    caixa::Caixa caixa;                             // the identified desk, open
    std::optional<caixa::LancamentoBanco> banco;  // the bank entry of a payment into a bank account
};

// The discount permission of the settings: refusal when no discount is
// allowed; true when the percentage is above the maximum and needs the
// question and a release of "Concessão de Desconto".
bool descontoPedeLiberacao(db::Conexao& conexao, const ValoresConvenio& v, double* maximo = nullptr);

// Settles every listed instalment in full in one posting: its receipt (by the
// receipt key), the instalment paid and closed, and one cash-book row of the
// total; plus the bank entry when one is given. An instalment no longer as
// the screen read it (paid elsewhere, changed) refuses the whole payment with
// kParcelaAlterada. Returns the receipts written.
std::vector<Recibo> pagarConvenio(Conexoes c, const PagamentoConvenio& p);

}  // namespace financeiro
