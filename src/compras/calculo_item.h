// The item screen's value and tax calculations, run as the user leaves a
// field: subtotal and total, the item's shares of the note's freight,
// insurance, other expenses and discount, the ICMS with its reductions and
// substitution, the IPI and the three fiscal-book amounts. Each works on the
// item as the screen holds it (the typed values already stored in it) and on
// the note's conference values; none reads or writes the database.
#pragma once

#include "compras/nota_entrada.h"

namespace compras {

// The rates the business works with; anything else is refused.
bool aliquotaIcmsAceita(double aliquota);
// The substitution CSTs ("010", "020", "060", "070", "110", "210").
bool cstSubstituicao(const QString& cst);

// Leaving the quantity: subtotal, total, the shares of the note's expenses
// and, without "Desconto na Nota", of its discount.
void sairQuantidade(const NotaEntrada& n, ItemEntrada& i);
// Leaving the unit price: a zero price is refused with "Valor do Item Não
// Informado, Verifique..." and changes nothing.
void sairUnitario(const NotaEntrada& n, ItemEntrada& i);
// Leaving the discount.
void sairDesconto(const NotaEntrada& n, ItemEntrada& i);
// Leaving the discount percentage (not kept in the row).
void sairPercentualDesconto(ItemEntrada& i, double percentual);

// Leaving the ICMS rate, the reduction or the substitution margin. A rate the
// business does not use is set to 0 and refused with "Aliquota fora da
// faixa!"; nothing else changes then.
void calcularIcms(const NotaEntrada& n, ItemEntrada& i);
// Leaving the ICMS base typed by hand.
void sairBaseIcms(ItemEntrada& i);
// Leaving the substitution base typed by hand.
void sairBaseSubstituicao(const NotaEntrada& n, ItemEntrada& i);
// Leaving the products under substitution: the note's substitution base and
// amount apportioned by the item's share.
void sairProdutosSubstituicao(const NotaEntrada& n, ItemEntrada& i);

// The IPI kinds as the item row stores them and as the combo shows them.
inline const QString kIpiSem = QStringLiteral("0"), kIpiNormal = QStringLiteral("1"),
                     kIpiAproveitado = QStringLiteral("2");
QString textoTipoIpi(const QString& tipo);  // "0.Não Tem IPI", "1.IPI Normal", "2.IPI Aproveit.50%"
// The kind chosen: "0" zeroes the rate, base and amount; then the fiscal
// book. True when the IPI fields are to be enabled.
bool escolherTipoIpi(ItemEntrada& i, const QString& tipo);
// Leaving the IPI rate, the freight or the insurance.
void sairAliquotaIpi(ItemEntrada& i);
// Leaving the IPI base.
void sairBaseIpi(ItemEntrada& i);

// The fiscal-book amounts (exempt, not taxed, other operations), also run by
// the save.
void calcularLivrosFiscais(ItemEntrada& i);

// The message when the note's products value is 0 and a share would divide
// by it; nothing is written then.
extern const char* const kSemTotalProdutos;

}  // namespace compras
