/*
 * Turns instalments and receipts into rows of c000049 and c000050, and reads the receipts back. An
 * instalment passes through montarParcela, which takes its codes from codigosParcela, copies the
 * caller's fields and lays the origin's fixed texts and paid state over them; gravarParcelas then
 * binds the result to one insert, run once per instalment. Receipts are written and searched under
 * the key contaDoRecibo gives, so both sides must keep using it. The writers issue no commit, so a
 * failure halfway leaves the earlier rows to the caller's transaction.
 */
#include "financeiro/receber.h"

#include "financeiro/parcelas.h"

namespace financeiro {

namespace {

// Pads but does not cut: 5 gives "05" and 100 gives "100", so the code grows by a character from
// the hundredth instalment on.
QString doisDigitos(int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); }

// An invalid QDateTime has no value to bind, so an unset date is stored as NULL.
QVariant dataOuNulo(const QDateTime& d) { return d.isValid() ? QVariant(d) : QVariant(); }

// Tests isNull, not isEmpty: a QString never assigned becomes NULL, while an empty but non-null
// one is stored as an empty text.
QVariant textoOuNulo(const QString& s) { return s.isNull() ? QVariant() : QVariant(s); }

}  // namespace

// The document is trimmed first, as a trailing blank would end up inside the code: "000123 " with
// number 2 gives "000123/02". The switch has no default, so a compiler that checks enum switches
// can point at an origin added without a case.
CodigosParcela codigosParcela(OrigemParcela origem, const QString& documento, int numero, const QString& codigoNota,
                              const QString& codvendaManual) {
    const QString doc = documento.trimmed();
    switch (origem) {
    case OrigemParcela::Venda:
        return {doc + QLatin1Char('/') + doisDigitos(numero), doc};
    case OrigemParcela::EntradaVenda:
        return {doc + QStringLiteral("/00"), doc};
    case OrigemParcela::OrdemServico:
        // The "s" goes into both values, so order "000045" is grouped under "000045s" and does not
        // mix with the rows of sale "000045".
        return {doc + QLatin1Char('s') + doisDigitos(numero), doc + QLatin1Char('s')};
    case OrigemParcela::EntradaOrdemServico:
        return {doc + QStringLiteral("s00"), doc + QLatin1Char('s')};
    case OrigemParcela::NotaFiscal:
        // CODIGO uses the invoice number but CODVENDA the record code: number "000210" with record
        // "000007" gives "000210/01" under "NF000007".
        return {doc + QLatin1Char('/') + doisDigitos(numero), QStringLiteral("NF") + codigoNota.trimmed()};
    case OrigemParcela::EntradaNotaFiscal:
        return {QStringLiteral("NF") + codigoNota.trimmed() + QStringLiteral("/00"),
                QStringLiteral("NF") + codigoNota.trimmed()};
    case OrigemParcela::Manual:
        // The one value passed on without trimming; left at its default it is a null string and is
        // stored as NULL.
        return {doc + QStringLiteral("/INC"), codvendaManual};
    case OrigemParcela::Restante:
        // Remainders all share this CODVENDA, so only the drawn code tells them apart.
        return {doc + QStringLiteral("/RE"), QStringLiteral("RESTAN")};
    case OrigemParcela::Renegociacao:
        return {doc + QLatin1Char('/') + doisDigitos(numero), doc};
    case OrigemParcela::EntradaOrcamento:
        return {doc, doc};
    case OrigemParcela::CarteiraOrcamento:
        // The prefix keeps the CR and BL rows of one sale apart when their numbers coincide.
        return {QStringLiteral("CR") + doc + QLatin1Char('/') + doisDigitos(numero), doc};
    case OrigemParcela::BoletoOrcamento:
        return {QStringLiteral("BL") + doc + QLatin1Char('/') + doisDigitos(numero), doc};
    }
    // Reached only by a value outside the enum; both codes are then null strings.
    return {};
}

LinhaParcela montarParcela(const NovaParcela& n) {
    LinhaParcela l;
    const CodigosParcela c = codigosParcela(n.origem, n.documento, n.numero, n.codigoNota, n.codvendaManual);
    l.CODIGO = c.CODIGO;
    l.CODVENDA = c.CODVENDA;
    l.CODVENDEDOR = n.CODVENDEDOR;
    l.CODCAIXA = n.CODCAIXA;
    l.CODCLIENTE = n.CODCLIENTE;
    l.DATA_EMISSAO = n.DATA_EMISSAO;
    l.DATA_VENCIMENTO = n.DATA_VENCIMENTO;
    // amounts written to instalments are kept in cents
    l.VALOR_ORIGINAL = n.VALOR.arredondar(2);
    l.DOCUMENTO = n.DOCUMENTO;
    l.TIPO = n.TIPO;
    l.CODREGIAO = n.CODREGIAO;
    l.CODCEDENTE = n.CODCEDENTE;
    l.NUMERO_CUPOM = n.NUMERO_CUPOM;
    l.HISTORICO = n.HISTORICO;
    // Must follow the copies above, which would otherwise put the caller's texts back over the
    // fixed ones.
    switch (n.origem) {
    case OrigemParcela::EntradaVenda:
    case OrigemParcela::EntradaOrdemServico:
    case OrigemParcela::EntradaNotaFiscal:
    case OrigemParcela::EntradaOrcamento:
        l.DOCUMENTO = QStringLiteral("ENTRADA");
        l.SITUACAO = 2;
        // Taken from the rounded original, so the amount and what was paid cannot differ by a
        // fraction of a cent. VALOR_ATUAL keeps its default, as SITUACAO 2 skips the last step.
        l.VALOR_PAGO = l.VALOR_ORIGINAL;
        break;
    case OrigemParcela::NotaFiscal:
        // Only the instalments get this region; the invoice's down payment keeps the CODREGIAO it
        // was given.
        l.CODREGIAO = QStringLiteral("000000");
        break;
    case OrigemParcela::Restante:
        l.DOCUMENTO = QStringLiteral("RESTANTE DEBITO");
        l.TIPO = QStringLiteral("CARTEIRA");
        l.CODVENDEDOR = QStringLiteral("000099");
        break;
    case OrigemParcela::Renegociacao:
        l.DOCUMENTO = QStringLiteral("RENEGO/") + doisDigitos(n.numero);
        l.TIPO = QStringLiteral("CARTEIRA");
        break;
    case OrigemParcela::CarteiraOrcamento:
    case OrigemParcela::BoletoOrcamento:
        l.DOCUMENTO = l.CODIGO;
        break;
    default:
        break;
    }
    // Relies on the SITUACAO the switch left: 1 is the default of an open row, whose whole amount
    // is still owed.
    if (l.SITUACAO == 1)
        l.VALOR_ATUAL = l.VALOR_ORIGINAL;
    return l;
}

// An empty list returns before a statement is prepared. Rows go in one at a time in the given
// order, so an error on the third leaves two inserted in the open transaction.
void gravarParcelas(db::Conexao& conexao, const std::vector<NovaParcela>& parcelas) {
    if (parcelas.empty())
        return;
    // Interest, discount and FILTRO start at a literal 0 and have no parameter to bind below.
    db::Consulta& q = conexao.preparada(
                   QStringLiteral("insert into c000049 (CODIGO, CODVENDA, CODVENDEDOR, CODCAIXA, CODCLIENTE, "
                                  "DATA_EMISSAO, DATA_VENCIMENTO, VALOR_ORIGINAL, VALOR_PAGO, VALOR_JUROS, "
                                  "VALOR_ATUAL, VALOR_DESCONTO, DOCUMENTO, TIPO, SITUACAO, FILTRO, CODREGIAO, "
                                  "CODCEDENTE, NUMERO_CUPOM, HISTORICO) values (:CODIGO, :CODVENDA, :CODVENDEDOR, "
                                  ":CODCAIXA, :CODCLIENTE, :DATA_EMISSAO, :DATA_VENCIMENTO, :VALOR_ORIGINAL, "
                                  ":VALOR_PAGO, 0, :VALOR_ATUAL, 0, :DOCUMENTO, :TIPO, :SITUACAO, 0, :CODREGIAO, "
                                  ":CODCEDENTE, :NUMERO_CUPOM, :HISTORICO)"));
    for (const NovaParcela& n : parcelas) {
        const LinhaParcela l = montarParcela(n);
        // Each pass binds every parameter again, nulls included, so nothing of the previous
        // instalment carries over to the next.
        q.param(QStringLiteral("CODIGO"), l.CODIGO)
            .param(QStringLiteral("CODVENDA"), textoOuNulo(l.CODVENDA))
            .param(QStringLiteral("CODVENDEDOR"), textoOuNulo(l.CODVENDEDOR))
            .param(QStringLiteral("CODCAIXA"), textoOuNulo(l.CODCAIXA))
            .param(QStringLiteral("CODCLIENTE"), textoOuNulo(l.CODCLIENTE))
            .param(QStringLiteral("DATA_EMISSAO"), dataOuNulo(l.DATA_EMISSAO))
            .param(QStringLiteral("DATA_VENCIMENTO"), dataOuNulo(l.DATA_VENCIMENTO))
            .param(QStringLiteral("VALOR_ORIGINAL"), l.VALOR_ORIGINAL)
            .param(QStringLiteral("VALOR_PAGO"), l.VALOR_PAGO)
            .param(QStringLiteral("VALOR_ATUAL"), l.VALOR_ATUAL)
            .param(QStringLiteral("DOCUMENTO"), textoOuNulo(l.DOCUMENTO))
            .param(QStringLiteral("TIPO"), textoOuNulo(l.TIPO))
            .param(QStringLiteral("SITUACAO"), l.SITUACAO)
            .param(QStringLiteral("CODREGIAO"), textoOuNulo(l.CODREGIAO))
            .param(QStringLiteral("CODCEDENTE"), textoOuNulo(l.CODCEDENTE))
            .param(QStringLiteral("NUMERO_CUPOM"), textoOuNulo(l.NUMERO_CUPOM))
            .param(QStringLiteral("HISTORICO"), textoOuNulo(l.HISTORICO));
        q.executar();
    }
}

void gravarRecibos(db::Conexao& conexao, const std::vector<Recibo>& recibos) {
    if (recibos.empty())
        return;
    db::Consulta q(conexao, QStringLiteral("insert into c000050 (CODCONTA, DATA, VALOR_PARCELA, VALOR_JUROS, "
                                           "VALOR_DESCONTO, VALOR_PAGO, DINHEIRO, CHEQUEAV, CHEQUEAP, CARTAO, BOLETO, "
                                           "TROCO, CREDITO, CODCLIENTE, CAIXA_BANCO) values (:CODCONTA, :DATA, "
                                           ":VALOR_PARCELA, :VALOR_JUROS, :VALOR_DESCONTO, :VALOR_PAGO, :DINHEIRO, "
                                           ":CHEQUEAV, :CHEQUEAP, :CARTAO, :BOLETO, :TROCO, :CREDITO, :CODCLIENTE, "
                                           ":CAIXA_BANCO)"));
    for (const Recibo& r : recibos) {
    // The key is made here whatever the caller passed, so that lerRecibos, which searches with the
    // same function, finds the row.
    q.param(QStringLiteral("CODCONTA"), contaDoRecibo(r.CODCONTA))
        .param(QStringLiteral("DATA"), dataOuNulo(r.DATA))
        .param(QStringLiteral("VALOR_PARCELA"), r.VALOR_PARCELA)
        .param(QStringLiteral("VALOR_JUROS"), r.VALOR_JUROS)
        .param(QStringLiteral("VALOR_DESCONTO"), r.VALOR_DESCONTO)
        .param(QStringLiteral("VALOR_PAGO"), r.VALOR_PAGO)
        .param(QStringLiteral("DINHEIRO"), r.DINHEIRO)
        .param(QStringLiteral("CHEQUEAV"), r.CHEQUEAV)
        .param(QStringLiteral("CHEQUEAP"), r.CHEQUEAP)
        .param(QStringLiteral("CARTAO"), r.CARTAO)
        .param(QStringLiteral("BOLETO"), r.BOLETO)
        .param(QStringLiteral("TROCO"), r.TROCO)
        .param(QStringLiteral("CREDITO"), r.CREDITO)
        .param(QStringLiteral("CODCLIENTE"), textoOuNulo(r.CODCLIENTE))
        .param(QStringLiteral("CAIXA_BANCO"), r.CAIXA_BANCO);
    q.executar();
    }
}

void gravarRecibo(db::Conexao& conexao, const Recibo& r) { gravarRecibos(conexao, {r}); }

// Instalments with longer codes may be cut to the same key, so the client narrows the search. No
// match gives an empty vector.
std::vector<Recibo> lerRecibos(db::Conexao& conexao, const QString& codigoParcela, const QString& codcliente) {
    db::Consulta q(conexao, QStringLiteral("select CODCONTA, DATA, VALOR_PARCELA, VALOR_JUROS, VALOR_DESCONTO, "
                                           "VALOR_PAGO, DINHEIRO, CHEQUEAV, CHEQUEAP, CARTAO, BOLETO, TROCO, CREDITO, "
                                           "CODCLIENTE, CAIXA_BANCO from c000050 where CODCONTA = :CODCONTA and "
                                           "CODCLIENTE = :CODCLIENTE order by DATA"));
    q.param(QStringLiteral("CODCONTA"), contaDoRecibo(codigoParcela)).param(QStringLiteral("CODCLIENTE"), codcliente);
    std::vector<Recibo> recibos;
    while (q.proxima()) {
        Recibo r;
        r.CODCONTA = q.texto(QStringLiteral("CODCONTA"));
        r.DATA = q.dataHora(QStringLiteral("DATA"));
        r.VALOR_PARCELA = q.moeda(QStringLiteral("VALOR_PARCELA"));
        r.VALOR_JUROS = q.moeda(QStringLiteral("VALOR_JUROS"));
        r.VALOR_DESCONTO = q.moeda(QStringLiteral("VALOR_DESCONTO"));
        r.VALOR_PAGO = q.moeda(QStringLiteral("VALOR_PAGO"));
        r.DINHEIRO = q.moeda(QStringLiteral("DINHEIRO"));
        r.CHEQUEAV = q.moeda(QStringLiteral("CHEQUEAV"));
        r.CHEQUEAP = q.moeda(QStringLiteral("CHEQUEAP"));
        r.CARTAO = q.moeda(QStringLiteral("CARTAO"));
        r.BOLETO = q.moeda(QStringLiteral("BOLETO"));
        r.TROCO = q.moeda(QStringLiteral("TROCO"));
        r.CREDITO = q.moeda(QStringLiteral("CREDITO"));
        r.CODCLIENTE = q.texto(QStringLiteral("CODCLIENTE"));
        r.CAIXA_BANCO = int(q.inteiro(QStringLiteral("CAIXA_BANCO")));
        recibos.push_back(r);
    }
    return recibos;
}

}  // namespace financeiro
