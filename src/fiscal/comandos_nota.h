// The list's local commands on one output invoice: delete and zero, each one posting; and the rule for the XML
// file a delete may remove.
#pragma once

#include "core/erro.h"

#include <QDate>
#include <QString>
#include <optional>

namespace db {
class Conexao;
}

namespace fiscal {

// What the commands read of an invoice before acting.
struct NotaDoComando {
    QString codigo, numero, movimento, baixaEstoque, nfeXml;
    QDate data;
    int situacao = 0;
    std::optional<int> nfeSituacao;
};
std::optional<NotaDoComando> lerNotaDoComando(db::Conexao& conexao, const QString& codigo);

// A command that met a rule; the text and title the screen shows.
class RecusaComandoNota : public core::Erro {
public:
    RecusaComandoNota(const QString& titulo, const QString& texto) : core::Erro(texto), titulo_(titulo) {}
    QString titulo() const { return titulo_; }

private:
    QString titulo_;
};

inline constexpr const char* kPrestacaoPaga =
    "Esta nota fiscal possue prestações que já foram feito pagamentos! Favor verificar!";
inline constexpr const char* kNotaNaoEncontrada = "Nota fiscal não encontrada! Outra estação pode tê-la excluído.";

// Whether a receivable ("NF" + CODIGO) of the invoice has a payment.
bool temPrestacaoPaga(db::Conexao& conexao, const QString& codigo);

// Deletes the invoice in one core::postar: its duplicates and receivables; an active invoice's items with their
// movements, grid stock (+ QTDE for an exit invoice, − for an entry one, when it took stock) and serials back
// in stock; then the header. A cancelled invoice keeps its items. Inside the posting, read again: an accepted
// invoice (state 6), a paid receivable or an invoice gone meanwhile refuse it (RecusaComandoNota) and nothing
// changes. Returns the invoice as it was, for the XML file.
NotaDoComando excluirNotaSaida(db::Conexao& conexao, const QString& codigo);

// The invoice's XML file, removed only when it is a regular file inside the NF-e folder whose name ends in
// "-nfe.xml" and that holds no authorisation: a path read from the database never removes anything else, and an
// authorised note's file stays, as the law keeps it. True when it was removed.
bool excluirXmlNota(const QString& arquivo, const QString& pastaNFe);

// Zeroes a cancelled invoice's values, items and header, in one core::postar; an active one is refused
// ("Esta nota fiscal não está cancelada!"). The states are not touched.
void zerarNotaSaida(db::Conexao& conexao, const QString& codigo);

}  // namespace fiscal
