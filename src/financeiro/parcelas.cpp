#include "financeiro/parcelas.h"

#include "db/erro.h"

#include <cmath>

namespace financeiro {

namespace {

// Dates as the day counts the stored values are: whole days since 30/12/1899
// plus the fraction of the time of day.
double diaSerial(const QDateTime& d) {
    static const QDate zero(1899, 12, 30);
    if (!d.isValid())
        return 0;
    return double(zero.daysTo(d.date())) + d.time().msecsSinceStartOfDay() / 86400000.0;
}

}  // namespace

ConfiguracaoJuros lerConfiguracaoJuros(db::Conexao& conexao) {
    ConfiguracaoJuros c;
    db::Consulta q(conexao, QStringLiteral("select CONTASRECEBER_CARENCIA, CONTASRECEBER_TAXAJUROS, "
                                           "CONTASRECEBER_MULTA from c000001"));
    if (q.proxima()) {
        c.carencia = int(q.inteiro(QStringLiteral("CONTASRECEBER_CARENCIA")));
        c.taxa = q.real(QStringLiteral("CONTASRECEBER_TAXAJUROS"));
        c.multa = q.real(QStringLiteral("CONTASRECEBER_MULTA"));
    }
    return c;
}

CalculoParcela calcularParcela(const ParcelaReceber& p, const QDate& hoje, const ConfiguracaoJuros& cfg) {
    CalculoParcela r;
    const double T = diaSerial(QDateTime(hoje, QTime(0, 0)));
    const double V = diaSerial(p.DATA_VENCIMENTO);
    const double P = diaSerial(p.DATA_PAGAMENTO);
    const core::Moeda B = p.VALOR_ATUAL;

    if (p.SITUACAO == 2)
        r.situacao2 = 2;
    else if (p.SITUACAO == 1)
        r.situacao2 = T == V ? 4 : (T > V ? 3 : 1);

    if (p.SITUACAO != 1) {
        r.DIAS = 0;
        r.RESTANTE = B;
        r.juros = core::Moeda();
        return r;
    }
    if (B.dm <= 0) {
        r.DIAS = 0;
        r.RESTANTE = B;
        r.juros = core::Moeda();
        r.situacao2 = 5;
        return r;
    }

    int D = 0;
    core::Moeda F;
    if (P <= 0) {
        D = int(std::trunc(T - V));
        if (cfg.multa > 0)
            F = B * cfg.multa / 100;
    } else {
        // after a partial receipt the fine is not charged again; interest runs
        // from the later of the due date and that receipt
        D = int(std::trunc(T - (V >= P ? V : P)));
    }
    // the grace only decides whether anything is charged: once past it, the
    // interest counts every day since the reference date
    core::Moeda I;
    if (cfg.taxa != 0 && D - cfg.carencia > 0)
        I = B * cfg.taxa * D / 100;

    r.DIAS = D;
    if (D - cfg.carencia < 1) {
        r.RESTANTE = B;
    } else {
        r.RESTANTE = B + I + F;
        r.juros = I + F;
    }
    return r;
}

QString contaDoRecibo(const QString& codigoParcela) {
    return codigoParcela.trimmed().left(9);
}

}  // namespace financeiro
