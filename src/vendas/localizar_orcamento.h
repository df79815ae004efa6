// The quote lookup's searches from the quote screen: every quote, one number,
// one client's; the rows are those the sale's import lists.
#pragma once

#include "db/conexao.h"
#include "vendas/orcamento_importacao.h"

#include <QList>
#include <QString>

#include <memory>

namespace orcamentos {

QList<vendas::OrcamentoResumo> todosOrcamentos(db::Conexao& conexao);

// Every quote in the order of todosOrcamentos, read a block at a time (as the
// lookup's list scrolls): the lookup opens at once however many quotes the
// history holds. The reading ends at the last quote, or at a failure to read,
// which is raised.
class LeituraOrcamentos {
public:
    explicit LeituraOrcamentos(db::Conexao& conexao);
    ~LeituraOrcamentos();
    LeituraOrcamentos(const LeituraOrcamentos&) = delete;
    LeituraOrcamentos& operator=(const LeituraOrcamentos&) = delete;

    // Up to `n` more quotes; fewer at the end.
    QList<vendas::OrcamentoResumo> proximos(int n);
    bool fim() const { return consulta_ == nullptr; }

private:
    std::unique_ptr<db::Consulta> consulta_;
};

// The number as typed; it is zero-filled to 6 here (numeroDaBusca) and
// compared regardless of case.
QList<vendas::OrcamentoResumo> orcamentosPorNumero(db::Conexao& conexao, const QString& numero);
QList<vendas::OrcamentoResumo> orcamentosPorCliente(db::Conexao& conexao, const QString& codcliente);

// What the number box shows after a search: the text zero-filled to 6.
QString numeroDaBusca(const QString& texto);

// The client drop-down: every client by name.
struct ClienteDaLista {
    QString codigo, nome;
};
QList<ClienteDaLista> clientesPorNome(db::Conexao& conexao);

}  // namespace orcamentos
