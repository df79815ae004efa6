// The receivables manager's reads and writes: the filtered list of instalments
// with today's figures, the searches, the ticked sums, the receipts and goods of
// one instalment, and the postings of the screen (deletion, reversal of the
// day's receipts, "nosso número", alteration, interest settings, unblocking).
#pragma once

#include "core/erro.h"
#include "moeda/moeda.h"
#include "db/conexao.h"
#include "financeiro/parcelas.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace financeiro {

// A refusal with the user's exact text; nothing was written. `erro` chooses the
// error icon, otherwise the warning one.
class Recusa : public core::Erro {
public:
    explicit Recusa(const QString& texto, bool erro = false) : core::Erro(texto), erro_(erro) {}
    bool erro() const { return erro_; }

private:
    bool erro_;
};

// An instalment another workstation changed or removed after the screen read it.
extern const QString kParcelaAlterada;

enum class Situacao { Abertas, Vencidas, Recebidas, Todas };
enum class Ordem { DataVenda, VendaNumero, Documento, Vencimento, DataPgto };
enum class DataFiltro { DataVenda, DataVencimento, DataPgto };

// "Carnê:" (a code when it holds ";" or "/", else part of the "nosso número")
// and "Boleto:" (the internal control number).
enum class Busca { Nenhuma, Carne, Boleto };

struct Filtro {
    QString cliente;  // the client's code; empty: every client
    Situacao situacao = Situacao::Abertas;
    Ordem ordem = Ordem::DataPgto;
    DataFiltro data = DataFiltro::DataVenda;
    QDate de{2001, 1, 1};
    QDate ate{2099, 12, 31};
    Busca busca = Busca::Nenhuma;
    QString texto;  // the search text, as typed
    QDate hoje;
};

// One row of the list: the instalment's columns, the slip account's, the
// client's name and today's figures.
struct ParcelaDaLista {
    int FILTRO = 0;
    QDateTime DATA_EMISSAO;
    QString CODIGO;
    QDateTime DATA_VENCIMENTO;
    QString DOCUMENTO;
    core::Moeda VALOR_ORIGINAL, VALOR_PAGO, VALOR_ATUAL;
    QString CODCEDENTE, TIPO;
    core::Moeda VALOR_JUROS;
    QDateTime DATA_PAGAMENTO;
    QString CODVENDEDOR, CODCAIXA, CODCLIENTE;
    core::Moeda VALOR_DESCONTO;
    int SITUACAO = 0;
    QString CODVENDA, NOSSONUMERO, CODREGIAO;
    QString BANCO, AGENCIA, CONTA, AGENCIADIG, CONTADIG;
    QString NUMERO_CUPOM, CONTROLE_INTERNO, RETIRADO_POR;
    QString nome_cli;
    CalculoParcela calculo;

    core::Moeda restante() const { return calculo.RESTANTE; }
    core::Moeda juros() const { return calculo.juros.value_or(core::Moeda()); }
};

// Sums over every listed row: "Original:", "Pago:", "Subtotal:", "Juros:", "Total:".
struct TotaisLista {
    core::Moeda original, pago, subtotal, juros, total;
    void somar(const ParcelaDaLista& l);
};

// The ticked rows' sums: the selection total (RESTANTE), the selected balance
// (VALOR_ATUAL) and the selected interest. A tick on an instalment that is not
// open toggles the mark without touching the sums.
struct Selecao {
    core::Moeda total, saldo, juros;
    void alternar(ParcelaDaLista& l);
    void zerar() { *this = Selecao(); }
};

// The list, read as it is wanted: rows come in due-date order (the list's
// order whatever "Ordem:" says; "Ordem:" orders rows due on the same date),
// a screenful at once, the rest as the caller asks for it. The totals are
// those of the rows read; they are the whole list's once it is complete.
class ListaParcelas {
public:
    ListaParcelas(db::Conexao& conexao, const Filtro& filtro, const ConfiguracaoJuros& cfg);
    ~ListaParcelas();

    // Reads at least `quantidade` more rows (fewer at the end); returns how many came.
    int ler(int quantidade);
    void completar();
    bool completa() const { return fim_; }
    std::vector<ParcelaDaLista>& linhas() { return linhas_; }
    const TotaisLista& totais() const { return totais_; }

private:
    void entregarGrupo();
    std::unique_ptr<db::Consulta> q_;
    Filtro filtro_;
    ConfiguracaoJuros cfg_;
    std::vector<ParcelaDaLista> linhas_;
    std::vector<ParcelaDaLista> grupo_;  // rows of one due date waiting for their order
    TotaisLista totais_;
    bool fim_ = false;
};

// "000123;01" typed in "Carnê:" is the code "000123/01" (a scanned carnê).
QString codigoDoCarne(const QString& texto);
// The "Carnê:" text names a code rather than part of a "nosso número".
bool carnePorCodigo(const QString& texto);

// The client as the screen's header and the client choice show it.
struct ClienteReceber {
    QString CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, UF, CPF;
    core::Moeda LIMITE;
    int SITUACAO = 0;
    // "Endereço:" as address, " ", district, " - ", city, "/", state
    QString enderecoCompleto() const;
};
std::optional<ClienteReceber> lerClienteReceber(db::Conexao& conexao, const QString& codigo);
// Clients whose name starts with the text, regardless of case and accents, by name.
QList<ClienteReceber> clientesPorNome(db::Conexao& conexao, const QString& inicio, int maximo = 2);

// With com.ini's des_cli at 1 and an empty list: the client the list was
// filtered on, blocked (SITUACAO 3), is approved again and committed. An empty
// code stands for every client: only a table of one client qualifies. True
// when a client was unblocked.
bool desbloquearCliente(db::Conexao& conexao, const QString& codigoCliente);

// Page "F7 | Recebimentos": the receipts of an instalment, by date.
struct Recebimento {
    QDateTime DATA;
    core::Moeda VALOR_PARCELA, VALOR_JUROS, VALOR_DESCONTO, VALOR_PAGO;
    core::Moeda DINHEIRO, CHEQUEAV, CHEQUEAP, CARTAO, BOLETO, TROCO, CREDITO;
    int CAIXA_BANCO = 1;
};
QList<Recebimento> recebimentosDaParcela(db::Conexao& conexao, const QString& codigo, const QString& cliente);

// Page "F9 | Produtos": the goods and services of the instalment's document.
struct ProdutoDaVenda {
    QString CODPRODUTO, produto, UNIDADE, SERIAL, CST;
    double QTDE = 0;
    core::Moeda UNITARIO, TOTAL;
    double ALIQUOTA = 0;
};
struct ServicoDaVenda {
    QString CODSERVICO, SERVICO, tecnico;
    core::Moeda VALOR;
};
QList<ProdutoDaVenda> produtosDaParcela(db::Conexao& conexao, const QString& codvenda, const QString& cliente);
QList<ServicoDaVenda> servicosDaParcela(db::Conexao& conexao, const QString& codvenda, const QString& cliente);

// Who acts, for the audit rows (c000003 code) and the user log (login id).
struct Operador {
    QString codigo;
    int idUC = 0;
};

// The connections a posting of the screen uses: the main one (one commit), the
// auto-commit one (codes, audit rows) and the user-control one (UCLog).
struct Conexoes {
    db::Conexao& Conexao;
    db::Conexao& econexao2;
    db::Conexao& conn;
};

// Deletion of the instalments with their receipts (by the receipt key and the
// client); cash-book rows of earlier receipts stay. Each instalment must still
// be as the list read it (state and balance), else nothing is deleted.
// `campoCliente` is the client field's text, for the audit row.
void excluirParcelas(Conexoes c, const Operador& op, const std::vector<ParcelaDaLista>& parcelas,
                     const QString& campoCliente);

// The receipts of the instalment on the general desk's date, the ones a
// reversal would undo. Refuses "Esta conta não possue recebimentos nesta data!".
struct EstornoPrevisto {
    QDate data;
    QList<Recebimento> recebimentos;
};
EstornoPrevisto recebimentosParaEstorno(db::Conexao& conexao, const ParcelaDaLista& parcela);

// Reverses the instalment's receipts of the general desk's date: one cash-book
// row per means of each receipt by its own amount (cash net of the change),
// interest and discount rows; the instalment gets back what the receipts took
// (its paid amount lowered, its balance restored net of interest and discount,
// the payment date of the receipt before) and is open again; a "/RE" remainder
// the receipt opened, still unpaid, is removed. The general desk must be open.
// A receipt into a bank account gets its kind-15 cash row reversed and a debit
// in the account its credit went to; when that credit cannot be told apart, the
// reversal is refused with a message that says where to do it.
void estornarRecebimentos(Conexoes c, const Operador& op, const ParcelaDaLista& parcela);

// The "nosso número" typed by hand, on the instalment as the list read it.
void gravarNossoNumero(db::Conexao& conexao, const ParcelaDaLista& parcela, const QString& nossoNumero);

// The alteration dialog's fields.
struct Alteracao {
    QDateTime DATA_EMISSAO, DATA_VENCIMENTO;
    QString DOCUMENTO, TIPO, CODCEDENTE, NOSSONUMERO;
    core::Moeda VALOR_ORIGINAL;
};
// The instalment's row for the alteration dialog.
struct ParcelaAlteravel {
    QString CODIGO, CODVENDA, CODCLIENTE, nome_cliente, CODVENDEDOR, nome_vendedor;
    int SITUACAO = 0;
    core::Moeda VALOR_ATUAL, VALOR_PAGO;
    Alteracao campos;
};
std::optional<ParcelaAlteravel> lerParcelaAlteravel(db::Conexao& conexao, const QString& codigo);
// The checks before a save, in their order: "Favor informar o cliente!",
// "Favor informar o vencimento!", "O valor está zerado!".
enum class CampoAlteracao { Nenhum, Cliente, Vencimento, Valor };
CampoAlteracao conferirAlteracao(const ParcelaAlteravel& p, const Alteracao& a, QString* mensagem);
// Writes the fields, reopens the instalment with its balance at the new amount,
// commits, then the audit row and the user log. Refuses an instalment that
// another workstation changed since it was read.
void alterarParcela(Conexoes c, const Operador& op, const ParcelaAlteravel& lida, const Alteracao& a);

// The slip accounts offered by "Cedente:".
struct Cedente {
    QString CODIGO, DESCRICAO, BANCO, AGENCIA, CONTA;
};
QList<Cedente> listarCedentes(db::Conexao& conexao);

// Saves the three interest settings of the settings row (stored as typed).
void gravarConfiguracaoJuros(db::Conexao& conexao, const ConfiguracaoJuros& cfg);

}  // namespace financeiro
