// The checks every posting runs on its input before it draws a code or
// writes a row: figures the columns can keep, means that are not negative,
// payments that reach the total, a plan that reaches its amount on credit,
// codes that exist. One set for every posting, so that no route takes what
// another refuses.
#pragma once

#include "core/erro.h"
#include "db/conexao.h"
#include "moeda/moeda.h"

#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace core {

// Input a posting refuses before anything is written; the text names the
// field. Each posting hands it on as its own refusal.
class RecusaPostagem : public Erro {
public:
    using Erro::Erro;
};

// Whether a DOUBLE column keeps the value to the ten-thousandth (below 900
// billion, 2^53 ten-thousandths); a quantity of 1e300 would make a balance of
// -1e300. A money figure likewise below 900 billion, so that a sum of a
// posting's figures never leaves the money type.
bool cabeNaColuna(double v);
bool cabeNaColuna(Moeda v);

using CampoValor = std::pair<QString, Moeda>;

// "O valor de <campo> está fora do limite aceito!"
void conferirValores(const std::vector<CampoValor>& campos);
// The same, and "O valor de <campo> não pode ser negativo! Favor verificar!".
void conferirMeios(const std::vector<CampoValor>& meios);
// "A quantidade <onde> está fora do limite aceito!", onde as "do item 001 (produto 000123)".
void conferirQuantidade(double qtde, const QString& onde);

// The means of payment reach the total: a sum short of it by more than a
// tenth of a cent is refused with `mensagem`, and so is one above it where the
// change was already taken out (`exata`); elsewhere what is above is change.
void conferirSomaPagamentos(Moeda total, const std::vector<CampoValor>& meios, const QString& mensagem,
                            bool exata = false);

// An amount on credit needs a plan whose rows, each above zero, add up to at
// least that amount (a condition's interest adds to the rows, never takes
// from them). Without an amount on credit the plan is not looked at.
void conferirPlano(Moeda aPrazo, const std::vector<Moeda>& linhas, const QString& mensagem);

// A code of a registration table that must exist: "<nome> <codigo> não
// encontrado!". `tabela` and `nome` are fixed texts of the code.
void exigirCodigo(db::Conexao& conexao, const char* tabela, const QString& codigo, const char* nome);

// Inside core::postar on `conexao`: `conferir` runs again just before the
// commit, after every write, and a lock it takes is held for the length of
// the commit only (a lock conflict there is retried with the commit's). One
// check per `chave`. Returns false outside a posting, where the caller checks
// at once.
bool conferirNaConfirmacao(db::Conexao& conexao, const QString& chave, std::function<void()> conferir);

// A money figure that left the money type on the way (a sum, a product): the
// user reads which figure, not the exception's own text.
[[noreturn]] void recusarForaDoLimite(const QString& campo);

}  // namespace core
