// A slip component with a Bradesco issuer, a fixed clock and a scratch folder, for the slip tests.
#pragma once

#include "boleto/impressao.h"
#include "support/impressao_qt.h"

#include <QTemporaryDir>
#include <memory>

namespace teste {

// The date part of remittance names (0503) and the dates and times in expected headers (050325,
// 05032025, 143015) come from this instant, so changing it breaks those literals.
inline const QDateTime kAgora(QDate(2025, 3, 5), QTime(14, 30, 15));

// The caller owns the component. Builders for other banks start from this one and then switch the
// bank, so the issuer data here also shows up in their expected records.
inline std::unique_ptr<boleto::TDUVoBoleto> boletoBradesco() {
    auto b = std::make_unique<boleto::TDUVoBoleto>();
    b->Relogio = [] { return kAgora; };
    b->Banco.setTipoCobranca(boleto::cobBradesco);
    auto& c = b->Cedente;
    c.Nome = QStringLiteral("OMBRISA COMERCIO LTDA");
    c.CodigoCedente = QStringLiteral("4567890");
    c.Convenio = QStringLiteral("1234567");
    c.setAgencia(QStringLiteral("1234"));
    c.AgenciaDigito = QStringLiteral("5");
    c.setConta(QStringLiteral("12345"));
    c.ContaDigito = QStringLiteral("6");
    c.setCNPJCPF(QStringLiteral("12345678000195"));
    return b;
}

// The title the receivables screen would make for instalment 01 of sale 000123.
inline boleto::TDUVoTitulo& tituloPadrao(boleto::TDUVoBoleto& b) {
    // The returned reference points to a title held by the component, which must outlive it.
    auto& t = b.CriarTituloNaLista();
    t.setVencimento(QDate(2025, 3, 10));
    t.DataDocumento = QDate(2025, 3, 1);
    t.EspecieDoc = QStringLiteral("DM");
    t.EspecieMod = QStringLiteral("R$");
    t.Aceite = boleto::atSim;
    t.NumeroDocumento = QStringLiteral("000123/01");
    // The wallet has to precede the our-number: the Banco do Brasil layout throws when the
    // our-number is set on a title with no wallet.
    t.setCarteira(QStringLiteral("9"));
    t.setNossoNumero(QStringLiteral("123"));
    t.setValorDocumento(boleto::Dinheiro::de(150.00));
    t.ValorMoraJuros = boleto::Dinheiro::de(0.05);
    t.DataMoraJuros = QDate(2025, 3, 11);
    // No fine date is set, and the remittance tests rely on that: they expect 11 March, the day
    // after the due date.
    t.PercentualMulta = 2;
    t.Sacado.Pessoa = boleto::pFisica;
    t.Sacado.NomeSacado = QStringLiteral("JOSÉ DA SILVA");
    t.Sacado.CNPJCPF = QStringLiteral("12345678909");
    t.Sacado.Logradouro = QStringLiteral("RUA DAS FLORES");
    t.Sacado.Numero = QStringLiteral("100");
    t.Sacado.Complemento = QStringLiteral("AP 2");
    t.Sacado.Bairro = QStringLiteral("CENTRO");
    t.Sacado.Cidade = QStringLiteral("SÃO PAULO");
    t.Sacado.UF = QStringLiteral("SP");
    t.Sacado.CEP = QStringLiteral("01310100");
    return t;
}

// Fields written one after another, as the record tables list them.
inline QString campos(std::initializer_list<QString> partes) {
    // Nothing is padded or checked here, so each piece must already have its full column width.
    QString r;
    for (const auto& p : partes)
        r += p;
    return r;
}
inline QString br(int n) { return QString(n, u' '); }
inline QString zs(int n) { return QString(n, u'0'); }
// The last argument makes leftJustified cut longer text, so the result is exactly n characters.
inline QString esq(const QString& s, int n) { return s.leftJustified(n, u' ', true); }

}  // namespace teste
