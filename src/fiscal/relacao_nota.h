// The output-invoice list: its reading with the filters, the count and total, the NF-e states with their legend
// and the NF-e buttons each state enables.
#pragma once

#include "moeda/moeda.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace db {
class Conexao;
}

namespace fiscal {

// `NFE_SITUACAO` of c000061.
enum SituacaoNFe {
    AguardandoValidacao = 3,
    Validada = 4,
    Enviada = 5,
    Aceita = 6,
    Rejeitada = 7,
    CanceladaNFe = 8,
};
// The legend's text of a state; empty for a value that is none of the six.
QString legendaSituacaoNFe(int situacao);

struct FiltroNotaSaida {
    QString cliente;  // the field's text: its first 6 characters are the client code; empty, every client
    QString numero;   // empty or "000000": no number, the dates count
    QDate de, ate;    // both included
};

struct NotaSaidaListada {
    QString codigo, numero, movimento, codcliente, nome, modelo, serie, cfop, codfilial, filial;
    QDate data;
    core::Moeda total, desconto, descontoItem, baseCalculo, valorIcms;
    int situacao = 0;
    std::optional<int> nfeSituacao;
};

struct RelacaoNotasSaida {
    QList<NotaSaidaListada> notas;  // the rows read so far, from the first
    int quantidade = 0;             // every row of the filter
    core::Moeda total;
};

// The rows the list reads at once; the rest as the grid reaches them.
inline constexpr int kBlocoNotas = 500;

// The range the list opens on: the first day of the previous month to the last day of this one.
std::pair<QDate, QDate> periodoInicialNotas(const QDate& hoje);

// The invoices with their client (one whose client row is missing is not listed), in number order: with a number,
// that number (and the client, when one is given) whatever the dates; otherwise the client and the date range.
// Every value reaches the statement as a parameter. The count and the total (each row's amount in cents) come from
// the database for the whole filter; the rows, the first `quantas` of them.
RelacaoNotasSaida listarNotasSaida(db::Conexao& conexao, const FiltroNotaSaida& f, int quantas = kBlocoNotas);
// The filter's rows from position `inicio` (0 the first), at most `quantas`.
QList<NotaSaidaListada> blocoNotasSaida(db::Conexao& conexao, const FiltroNotaSaida& f, int inicio,
                                        int quantas = kBlocoNotas);

// The NF-e buttons that follow the current row's state.
struct BotoesNFe {
    bool enviar = false, transmitir = false, danfe = false, consultar = false, cancelar = false, email = false,
         cce = false, imprimirCce = false;
    bool operator==(const BotoesNFe&) const = default;
};
// The buttons of a state; nothing for a value outside 3 to 8 (the buttons stay as they are).
std::optional<BotoesNFe> botoesDaSituacao(int situacao);
// What the buttons show before any row (and always, without NF-e in the workstation): only "Imprimir CCe".
BotoesNFe botoesIniciaisNFe();

// The client filter's Enter: the first 6 characters zero-padded to 6 read as a client code; its code and name.
std::optional<std::pair<QString, QString>> clienteDoFiltro(db::Conexao& conexao, const QString& texto);

}  // namespace fiscal
