// Receiving ticked instalments of one client: the amounts the payment screen
// works out, its checks, and the posting that settles or lowers the
// instalments, writes their receipts, the cash-book rows (or the bank entry),
// the cheques received and the remainder instalment, all or nothing.
#pragma once

#include "caixa/cheques.h"
#include "caixa/conta_corrente.h"
#include "caixa/movimento_caixa.h"
#include "moeda/moeda.h"
#include "financeiro/contas_receber.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace financeiro {

// "Para crédito no:"
enum class DestinoRecebimento { Caixa = 1, Banco = 2 };

// The five means of the panel "TIPO" / "VALOR-R$".
struct MeiosRecebimento {
    core::Moeda dinheiro, chequeav, chequeap, cartao, boleto;
    core::Moeda soma() const { return dinheiro + chequeav + chequeap + cartao + boleto; }
};

// The settings and workstation option the payment screen reads.
struct ConfiguracaoRecebimento {
    int descontoPermitir = 2;   // 0 none, 1 up to the percentage below, other: no check
    double descontoPercent = 0;
    bool restantePadraoSim = false;  // com.ini "btn-rec" = "1"
};
ConfiguracaoRecebimento lerConfiguracaoRecebimento(db::Conexao& conexao, const QString& btnRec);

// The discount check of "Gravar".
enum class ChecagemDesconto { Livre, Proibido, PedeSupervisor };
ChecagemDesconto conferirDesconto(const ConfiguracaoRecebimento& cfg, double desconto1, core::Moeda desconto2);
// "Desconto máximo permito:" ... "Deseja continuar?"
QString perguntaDescontoMaximo(double percentual);

extern const QString kSemMeioDeRecebimento;      // "Favor informar o meio do recebimento!"
extern const QString kNenhumaParcelaEmAberto;    // "Nenhuma das parcelas selecionadas está em aberto"
extern const QString kErroNoProcessamento;       // "Houve erro no processamento!"
// The refusal of an instalment another workstation received or changed
// after the list read it; names the instalment.
QString parcelaAlteradaEmOutroTerminal(const QString& codigo);

// One receipt as the screen hands it over. The amounts are the screen's
// (cents); the answers to its questions are given here, since the posting
// asks nothing.
struct PagamentoParcelas {
    caixa::Caixa caixa;  // the open desk the cash-operator login chose
    QDateTime data;      // "Pagamento:"
    core::Moeda liquido, desconto2, juros, total;
    double desconto1 = 0;          // percent of liquido
    double fatorJuros = 0;         // extra interest per unit of balance
    core::Moeda jurosDispensados;  // interest the user took off the computed one
    DestinoRecebimento destino = DestinoRecebimento::Caixa;
    MeiosRecebimento meios;
    bool credito = false;          // an overpayment stays as the client's credit (else change)
    bool gerarRestante = false;    // several instalments paid short: open a "/RE" for the rest
    QString nomeCliente;           // the client's NOME; histories take 20 characters
    std::vector<ParcelaDaLista> parcelas;  // the ticked rows, as the list read them
    QList<caixa::Cheque> cheques;          // cheques received, written with the receipt
    std::optional<caixa::LancamentoBanco> lancamentoBanco;  // "Banco": the entry of the bank dialog

    core::Moeda diferenca() const;  // total − what was paid ("RESTANTE:")
};

struct ResultadoRecebimento {
    QString codigosRecebidos;  // ", " before each code of the several-instalment path
    core::Moeda troco, credito;
    QString codigoRestante;    // the "/RE" instalment, when one was opened
    std::vector<QString> parcelasRecebidas;
};

// Records the receipt in one posting of the main connection: codes drawn
// first on the auto-commit one. Refuses (Recusa, nothing written) a payment
// without means, no ticked instalment still open, or an instalment that is no
// longer as the list read it.
ResultadoRecebimento receberParcelas(Conexoes c, const PagamentoParcelas& p);

}  // namespace financeiro
