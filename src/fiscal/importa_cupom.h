// An output invoice made from a fiscal coupon: the coupon's lines, read from
// the stock movements its sale wrote, become a new invoice in memory; the
// invoice screen's save writes it.
#pragma once

#include "core/erro.h"
#include "fiscal/nota_saida.h"

#include <QString>
#include <QStringList>

namespace db {
class Conexao;
}

namespace fiscal {

inline constexpr const char* kCupomJaFaturado = "Já Foi Emitido Uma Nota Fiscal Para Esse Cupom!";
inline constexpr const char* kCupomNaoEncontrado = "Cupom Não Encontrado!";

// A coupon the import refuses; the text is the user's, word for word.
class RecusaCupom : public core::Erro {
public:
    enum class Motivo { JaFaturado, NaoEncontrado, ProdutoInexistente };
    RecusaCupom(const QString& texto, Motivo motivo) : core::Erro(texto), motivo_(motivo) {}
    Motivo motivo() const { return motivo_; }

private:
    Motivo motivo_;
};

// The fiscal printers as the screen lists them (c000081 by SERIE_EMPRESA):
// "SERIE_EMPRESA - SERIE_EQUIPAMENTO".
QStringList impressorasFiscaisCupom(db::Conexao& conexao);
// The printer's serial of such an entry: 20 characters from the seventh (after
// the three-character company number and " - ").
QString serieDaImpressora(const QString& entrada);
// The coupon number as typed, zero-filled to six.
QString numeroCupom(const QString& digitado);

// Whether an invoice already carries this coupon: any movement of its number
// and printer other than the coupon's own ("2D") lines.
bool cupomFaturado(db::Conexao& conexao, const QString& cupom, const QString& ecfSerie);

struct CupomImportado {
    NotaSaida nota;      // the new invoice: its own code, the coupon's items and totals
    QString cupom;       // for the invoice's movements (CUPOM_NUMERO)
    QString ecfSerie;    // and its printer (ECF_SERIE)
    QStringList linhas;  // what the screen's memo lists: product and line total
};

// The coupon `cupom` (zero-filled) of the printer `ecfSerie` as a new invoice
// whose header takes the store, number, CFOP, dates, client, model and series
// of `tela`. A new CODIGO is drawn on "000061"; the items take their codes at
// the save. The lines go from the highest CUPOM_ITEM down, each keeping its
// number; the save writes no stock (the coupon's sale moved it). Refused with
// RecusaCupom, nothing drawn, when the coupon already has an invoice, has no
// lines, or a line's product no longer exists (named: an invoice whose totals
// count a line it lacks would disagree with its items).
CupomImportado importarCupomFiscal(db::Conexao& conexao, db::Conexao& econexao2, const NotaSaida& tela,
                                   const QString& cupom, const QString& ecfSerie);

}  // namespace fiscal
