// The duplicates of a sale on dot-matrix printers: one pre-printed form of
// 91 lines per instalment of the plan, each value at its fixed line and
// column of the form.
#pragma once

#include "db/conexao.h"
#include "financeiro/plano.h"
#include "vendas/cupom_venda.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace vendas {

// The bytes of the forms, in the plan's order. The emission date is the
// record's sale date, the invoice value its total, the debtor its client and
// the place of payment the emitting company's city. Forms are numbered
// numeroNota + "/01", "/02", … by their order, whatever the instalment
// numbers. An amount the words cannot spell prints without them; its message
// is added to avisos.
QByteArray montarDuplicatas(const std::vector<financeiro::LinhaPlano>& plano, const DadosCupom& dados,
                            const QString& numeroNota, QStringList* avisos = nullptr);

// Writes the forms to the sale printer target (an empty plan leaves the target
// untouched) after showing the messages of amounts out of the words' range;
// a target that cannot be opened raises platform::ErroImpressora.
void imprimirDuplicatas(const QString& porta, const std::vector<financeiro::LinhaPlano>& plano,
                        const DadosCupom& dados, const QString& numeroNota);

// The closing's duplicates, after its commit: with TIPO_DUPLICATA "LASER" the
// page duplicates the closing's screen hands in (`emPagina`; without one they
// are not in this version); otherwise the forms above. An output error is
// shown with its text, the sale having been posted already.
void imprimirDuplicatasVenda(db::Conexao& conexao, const QString& porta,
                             const std::vector<financeiro::LinhaPlano>& plano, const DadosCupom& dados,
                             const QString& numeroNota = {}, const std::function<void()>& emPagina = {});

}  // namespace vendas
