// Barcodes and typeable lines of 10,000 Bradesco titles, and their CNAB 240 remittance file.
#include "boleto/boleto.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

std::unique_ptr<boleto::TDUVoBoleto> boletoComTitulos(int quantidade) {
    auto b = std::make_unique<boleto::TDUVoBoleto>();
    b->Banco.setTipoCobranca(boleto::cobBradesco);
    auto& c = b->Cedente;
    c.Nome = QStringLiteral("OMBRISA COMERCIO LTDA");
    c.Convenio = QStringLiteral("1234567");
    c.setAgencia(QStringLiteral("1234"));
    c.AgenciaDigito = QStringLiteral("5");
    c.setConta(QStringLiteral("12345"));
    c.ContaDigito = QStringLiteral("6");
    c.setCNPJCPF(QStringLiteral("12345678000195"));
    for (int i = 0; i < quantidade; ++i) {
        auto& t = b->CriarTituloNaLista();
        t.setVencimento(QDate(2025, 3, 10).addDays(i % 365));
        t.DataDocumento = QDate(2025, 3, 1);
        t.NumeroDocumento = QStringLiteral("%1/01").arg(i, 6, 10, QChar(u'0'));
        t.setCarteira(QStringLiteral("09"));
        t.setNossoNumero(QString::number(i + 1));
        t.setValorDocumento(boleto::Dinheiro::de(100 + i * 0.37));
        t.PercentualMulta = 2;
        t.Sacado.NomeSacado = QStringLiteral("CLIENTE %1").arg(i);
        t.Sacado.CNPJCPF = QStringLiteral("12345678909");
        t.Sacado.Logradouro = QStringLiteral("RUA DAS FLORES");
        t.Sacado.Numero = QString::number(i);
        t.Sacado.Bairro = QStringLiteral("CENTRO");
        t.Sacado.Cidade = QStringLiteral("SÃO PAULO");
        t.Sacado.UF = QStringLiteral("SP");
        t.Sacado.CEP = QStringLiteral("01310100");
    }
    return b;
}

void BM_CodigosELinhas10000(benchmark::State& state) {
    auto b = boletoComTitulos(10000);
    for (auto _ : state) {
        for (int i = 0; i < b->ListadeBoletos.Count(); ++i) {
            const auto& t = b->ListadeBoletos[i];
            const QString cb = b->Banco.MontarCodigoBarras(t);
            benchmark::DoNotOptimize(b->Banco.MontarLinhaDigitavel(cb, t));
        }
    }
}
BENCHMARK(BM_CodigosELinhas10000)->Unit(benchmark::kMillisecond);

void BM_Remessa240De10000(benchmark::State& state) {
    QTemporaryDir dir;
    auto b = boletoComTitulos(10000);
    b->DirArqRemessa = dir.path();
    b->NomeArqRemessa = QStringLiteral("remessa.rem");
    b->LayoutRemessa = boleto::c240;
    for (auto _ : state)
        benchmark::DoNotOptimize(b->GerarRemessa(1));
}
BENCHMARK(BM_Remessa240De10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
