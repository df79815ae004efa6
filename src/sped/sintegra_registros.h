// The Sintegra registers that read the work tables and the source tables
// after the build: 51, 53, 55, 60 (M, A, D, I), 60R, 61, 61R, 70, 71, 74
// and 75. Each turns its rows into the formatter's argument texts, hands each
// answer to the run's line writer, counts what was written and what was
// refused, and appends a block naming a refused row to the error text.
#pragma once

#include "sped/geracao_sintegra.h"
#include "sped/registro_sintegra.h"

#include <QString>

#include <optional>
#include <vector>

namespace sped {

// Texts of the formatter's arguments for an amount the register worked out
// itself (a column goes through `textoValor` and `textoQuantidade`).
QString textoValorSintegra(double valor);       // "1234,50"
QString textoQuantidadeSintegra(double valor);  // "2,500"
// The situation of an item by its CST ("F", "I", "N"), or its ICMS rate as
// four digits (18 as "1800", 0 as "0000").
QString situacaoTributariaSintegra(const QString& cst, double aliquota);

class RegistrosSintegra {
public:
    // The run's context (its transaction, period, formatter, line writer,
    // Esc and the register-75 flag) and boxes.
    RegistrosSintegra(ContextoRegistro& contexto, const OpcoesSintegra& opcoes);

    // Each takes the run's error text, accepted count and refused count,
    // only appending and adding to them, and answers true when none of its
    // lines was refused.
    bool sRegistro51(QString& erro, int& aceitos, int& recusados);
    bool sRegistro53(QString& erro, int& aceitos, int& recusados);
    bool sRegistro55(QString& erro, int& aceitos, int& recusados);
    bool sRegistro60(QString& erro, int& aceitos, int& recusados);
    bool sRegistro60R(QString& erro, int& aceitos, int& recusados);
    bool sRegistro61(QString& erro, int& aceitos, int& recusados);
    bool sRegistro61R(QString& erro, int& aceitos, int& recusados);
    bool sRegistro70(QString& erro, int& aceitos, int& recusados);
    bool sRegistro71(QString& erro, int& aceitos, int& recusados);
    bool sRegistro74(QString& erro, int& aceitos, int& recusados);
    bool sRegistro75(QString& erro, int& aceitos, int& recusados);

    // The 60D and 60I rows register 60 went past, written or not.
    int contador60D() const { return contador60D_; }
    int contador60I() const { return contador60I_; }

private:
    struct Contagem;
    // `nota`, when given, is the invoice a refusal names at the run's end.
    bool gravarLinha(const QString& resposta, Contagem& c, const std::function<QString()>& bloco,
                     const QString& nota = QString());
    bool registro51ou53(int registro, QString& erro, int& aceitos, int& recusados);
    const std::vector<LinhaSintegra>& linhas51e53(int passo);

    ContextoRegistro& contexto_;
    db::Transacao& transacao_;        // the context's
    FormatadorSintegra& formatador_;  // the context's
    const OpcoesSintegra& opcoes_;
    int contador60D_ = 0, contador60I_ = 0;
    std::optional<std::vector<LinhaSintegra>> linhas51e53_[2];
};

}  // namespace sped
