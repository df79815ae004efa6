// Barcodes and typeable lines of 10,000 Bradesco titles; remittance files of 10,000 and 100,000 CNAB 400 titles
// and of 2,500, 10,000 and 25,000 CNAB 240 titles for every bank, beside the raw reference: the same count of
// lines of the same width written the way the file is (a megabyte at a time to a temporary file, fsync,
// rename). Read the files' times against it, and the larger file against the one a tenth its size of the same
// bank and layout (linear growth gives 10x).
#include "boleto/boleto.h"
#include "boleto/erro.h"

#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

struct Banco {
    boleto::TDUVoTipoCobranca tipo;
    const char* carteira;
};

std::unique_ptr<boleto::TDUVoBoleto> boletoComTitulos(const Banco& banco, int quantidade) {
    auto b = std::make_unique<boleto::TDUVoBoleto>();
    b->Relogio = [] { return QDateTime(QDate(2025, 3, 5), QTime(14, 30, 15)); };
    b->Banco.setTipoCobranca(banco.tipo);
    auto& c = b->Cedente;
    c.Nome = QStringLiteral("OMBRISA COMÉRCIO LTDA");
    c.CodigoCedente = QStringLiteral("123456");
    c.CodigoTransmissao = QStringLiteral("1234567890");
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
        t.setCarteira(QLatin1String(banco.carteira));
        t.setNossoNumero(QString::number(i + 1));
        t.setValorDocumento(boleto::Dinheiro::deCentavos(10000 + 37LL * i));
        t.PercentualMulta = 2;
        t.Sacado.Pessoa = boleto::pFisica;
        t.Sacado.NomeSacado = QStringLiteral("CLIENTE JOÃO %1").arg(i);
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

const Banco kBradesco{boleto::cobBradesco, "09"};
const Banco kBrasil{boleto::cobBancoDoBrasil, "17"};
const Banco kItau{boleto::cobItau, "109"};
const Banco kCaixa{boleto::cobCaixaEconomica, "RG"};
const Banco kSantander{boleto::cobSantander, "101"};
const Banco kBanrisul{boleto::cobBanrisul, "1"};

void BM_CodigosELinhas10000(benchmark::State& state) {
    auto b = boletoComTitulos(kBradesco, 10000);
    for (auto _ : state) {
        for (int i = 0; i < b->ListadeBoletos.Count(); ++i) {
            const auto& t = b->ListadeBoletos[i];
            const QString cb = b->Banco.MontarCodigoBarras(t);
            benchmark::DoNotOptimize(b->Banco.MontarLinhaDigitavel(cb, t));
        }
    }
}
BENCHMARK(BM_CodigosELinhas10000)->Unit(benchmark::kMillisecond);

// The file of `titulos` titles; the records written are counted for the reference below.
void BM_Remessa(benchmark::State& state, Banco banco, boleto::TDUVoLayoutRemessa layout) {
    const int titulos = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    auto b = boletoComTitulos(banco, titulos);
    b->DirArqRemessa = dir.path();
    b->NomeArqRemessa = QStringLiteral("remessa.rem");
    b->LayoutRemessa = layout;
    qint64 bytes = 0;
    for (auto _ : state) {
        QString nome;
        try {
            nome = b->GerarRemessa(1);
        } catch (const boleto::Erro& e) {
            // Santander's four records a title pass a CNAB 240 batch's 99,999 before 25,000 titles
            state.SkipWithError(e.texto().toStdString().c_str());
            break;
        }
        state.PauseTiming();
        bytes = QFile(nome).size();
        state.ResumeTiming();
    }
    state.counters["registros"] = double(bytes) / ((layout == boleto::c240 ? 240 : 400) + 2);
}

// The raw reference: as many lines of the layout's width as the file had, written as GerarRemessa writes (a
// temporary file beside the target, a megabyte at a time from one buffer, fsync, rename).
void BM_Referencia(benchmark::State& state) {
    const qsizetype linhas = state.range(0), largura = state.range(1);
    constexpr qsizetype kFatia = qsizetype(1) << 20;
    QTemporaryDir dir;
    const QByteArray linha = QByteArray(largura, 'X') + "\r\n";
    for (auto _ : state) {
        QTemporaryFile f(dir.path() + QStringLiteral("/.remessa-XXXXXX"));
        f.open();
        QByteArray bytes;
        bytes.reserve(kFatia + linha.size());
        for (qsizetype i = 0; i < linhas; ++i) {
            bytes += linha;
            if (bytes.size() >= kFatia) {
                f.write(bytes.constData(), bytes.size());
                bytes.resize(0);
            }
        }
        f.write(bytes.constData(), bytes.size());
        f.flush();
        ::fsync(f.handle());
        f.setAutoRemove(false);
        f.close();
        std::rename(QFile::encodeName(f.fileName()).constData(),
                    QFile::encodeName(dir.path() + QStringLiteral("/remessa.rem")).constData());
    }
}

// CNAB 240 numbers a batch's records in five positions and each title takes three (four at Santander): a batch
// holds 24,999 titles at most (100,000 are refused), so its growth is read from 2,500 to 25,000, the same tenfold.
#define REMESSA(nome, banco)                                                                                       \
    BENCHMARK_CAPTURE(BM_Remessa, nome##_400, banco, boleto::c400)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(BM_Remessa, nome##_240, banco, boleto::c240)                                                 \
        ->Arg(2500)->Arg(10000)->Arg(25000)->Unit(benchmark::kMillisecond)

REMESSA(Bradesco, kBradesco);
REMESSA(BancoDoBrasil, kBrasil);
REMESSA(Itau, kItau);
REMESSA(Caixa, kCaixa);
REMESSA(Santander, kSantander);
REMESSA(Banrisul, kBanrisul);

// lines and width of the files above: 10,000 and 100,000 titles of two CNAB 400 lines; 2,500, 10,000 and 25,000
// of three CNAB 240
BENCHMARK(BM_Referencia)
    ->Args({20002, 400})
    ->Args({200002, 400})
    ->Args({7504, 240})
    ->Args({30004, 240})
    ->Args({75004, 240})
    ->Unit(benchmark::kMillisecond);

// A Bradesco CNAB 240 batch numbers its records in five positions: 33,334 titles (100,004 records) are refused.
void BM_Bradesco240AlemDe99999Registros(benchmark::State& state) {
    QTemporaryDir dir;
    auto b = boletoComTitulos(kBradesco, 33334);
    b->DirArqRemessa = dir.path();
    b->NomeArqRemessa = QStringLiteral("remessa.rem");
    b->LayoutRemessa = boleto::c240;
    for (auto _ : state) {
        try {
            b->GerarRemessa(1);
            state.SkipWithError("o arquivo foi gravado");
        } catch (const boleto::Erro& e) {
            state.SetLabel(e.texto().toStdString());
        }
    }
}
BENCHMARK(BM_Bradesco240AlemDe99999Registros)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
