// Card receivables (c000124): what the card administrators still owe the shop,
// one row per card instalment, from the sale until the administrator pays.
// The closings write a sale's rows with `inserirCartoes` inside their own
// posting; the card screen includes, alters, settles, reverses and deletes.
#pragma once

#include "caixa/conta_corrente.h"
#include "moeda/moeda.h"
#include "db/conexao.h"
#include "platform/relatorio.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace financeiro {

extern const QString kCartaoAberto;    // "ABERTO"
extern const QString kCartaoBaixado;   // "BAIXADO"
extern const QString kCartaoEmUso;     // another workstation holds the row
extern const QString kContaBaixaCartao;  // chart-of-accounts code of a card settlement's bank credit

// A card brand: a row of c000013 with CARTAO_CREDITO 1.
struct Bandeira {
    QString numero, nome;
    double comissaoCredito = 0, comissaoDebito = 0;
    int recCredito = 0, recDebito = 0;
};
std::optional<Bandeira> lerBandeira(db::Conexao& conexao, const QString& numero);

struct Cartao {
    QString CODIGO;
    QString COD_VENDA, BANCO, COD_CLIENTE;
    QDate DATA_VENDA, DATA_RECEBIMENTO, DATA_BAIXA;
    core::Moeda VALOR, COMISSAO, LIQUIDO, VALOR_TOTAL;
    QString SITUACAO;
    QString TIPO;  // "CREDITO" or "DEBITO"
    int PARCELA = 1;
    QString NOME, BANDEIRA;  // client's and brand's names, as listed
};

// Commission and net of a value at a percentage: nothing is charged unless both
// are above zero; the commission is brought to cents.
struct Comissao {
    core::Moeda comissao, liquido;
};
Comissao calcularComissao(core::Moeda valor, double percentual);

// The rows a sale paid by card leaves: `total` in `parcelas` instalments of the
// brand (cents on each, the remainder on the last), each due `REC_*` days per
// instalment after the sale, with the brand's commission of that kind.
QList<Cartao> parcelasDaVenda(const Bandeira& bandeira, bool debito, core::Moeda total, int parcelas,
                              const QDate& dataVenda, const QString& codvenda, const QString& codcliente);

// Writes the rows (codes drawn beforehand with codificaBloco "000124") in the
// connection's standing transaction, inside the caller's posting: a failed
// closing leaves none of them.
void inserirCartoes(db::Conexao& conexao, const QList<Cartao>& cartoes);

// The card screen's own include: every confirmed entry, one commit.
void incluirCartoes(db::Conexao& conexao, db::Conexao& econexao2, QList<Cartao> cartoes);
// Receiving date, type, instalment, value, commission and net of an open row.
void alterarCartao(db::Conexao& conexao, const Cartao& c);
void excluirCartao(db::Conexao& conexao, const QString& codigo);

enum class PeriodoCartao { Recebimento, Venda, Baixa };
enum class SituacaoCartao { Todas, Aberto, Baixada };
struct FiltroCartao {
    QString bandeira;  // empty: every brand
    PeriodoCartao periodo = PeriodoCartao::Recebimento;
    QDate de{1900, 1, 1}, ate{2100, 12, 31};
    SituacaoCartao situacao = SituacaoCartao::Aberto;
};
struct ListaCartoes {
    QList<Cartao> linhas;  // by sale date, brand, type
    core::Moeda totalLiquido;
};
// Rows whose client or brand no longer exists are not listed.
ListaCartoes listarCartoes(db::Conexao& conexao, const FiltroCartao& f);
std::optional<Cartao> lerCartao(db::Conexao& conexao, const QString& codigo);

// Where a settlement's money went: the bank account and the entry's date.
struct ContaDoRecebimento {
    QString codcontacorrente;  // CODIGO of c000041
    QDate data;
    QString documento, historico;
};

QString historicoBaixaCartao(const Cartao& c);

// Settles an open row and credits the received value to the bank account, in one
// commit: the row is "BAIXADO" with the value received and the date, and the
// account gets "Baixa Cartao <brand> Venda :<sale>". A row already settled, or
// held by another workstation, is refused and nothing is written.
void baixarCartao(db::Conexao& conexao, db::Conexao& econexao2, const QString& codigo, const QDate& dataBaixa,
                  core::Moeda recebido, const ContaDoRecebimento& conta);
// Opens a settled row again and, in the same posting, debits the account its
// settlement credited ("Estorno " + the credit's history), so settling it again
// does not credit the bank twice. The credit is found by the sale, the history
// and the amount; when it is not found in exactly one account the reversal is
// refused with a message that says where to do it. Draws the debit's code on
// econexao2.
void estornarBaixaCartao(db::Conexao& conexao, db::Conexao& econexao2, const QString& codigo);

// "MOVIMENTO DE CARTÃO": the report's filters.
struct RelatorioCartao {
    QString cliente;   // combo text: "TODOS" or code + blank + name
    QString bandeira;  // "TODAS" or number + blank + name
    QString situacao;  // "TODOS", "ABERTO", "BAIXADO"
    bool porVenda = false;
    QDate de, ate;
};
platform::Documento gerarRelatorioCartoes(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const RelatorioCartao& r);

}  // namespace financeiro
