// Time to generate, sign and schema-validate a note of fifty items, in process, with a throwaway A1 certificate.
// First the session's first note against its next, each way in a process of its own: with the component readied
// as the program's start-up readies it (TDUVoDFe::Preparar, the user then taking a second to fill the note in),
// and without.
#include "core/segredo.h"
#include "nfe/notas.h"
#include "nfe_servicos/componente.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

// A program that cannot be started, one that runs past 30 seconds and one that ends with a nonzero
// code lead to the same exception, which carries the arguments.
void openssl(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        throw std::runtime_error("openssl " + args.join(u' ').toStdString());
}

// Fills a note whose figures agree with one another: the totals are summed from the items as they
// are written, and the payment equals the note's total.
void preencher(nfe::TNFe& n, int itens) {
    using namespace nfe;
    n.infNFe.setVersao(4.0);
    auto& i = n.Ide;
    i.cUF = 35;
    i.cNF = 87654321;
    i.natOp = QStringLiteral("VENDA");
    i.modelo = 55;
    i.serie = 1;
    i.nNF = 123;
    i.dEmi = DataHora(2019, 3, 15, 10, 0, 0);
    i.tpNF = tnSaida;
    i.cMunFG = 3550308;
    i.tpImp = tiRetrato;
    i.tpAmb = taHomologacao;
    i.indFinal = cfConsumidorFinal;
    i.indPres = pcPresencial;
    i.procEmi = peAplicativoContribuinte;
    n.Emit.CNPJCPF = QStringLiteral("11222333000181");
    n.Emit.xNome = QStringLiteral("EMPRESA TESTE LTDA");
    n.Emit.EnderEmit.xLgr = QStringLiteral("RUA DAS FLORES");
    n.Emit.EnderEmit.nro = QStringLiteral("5");
    n.Emit.EnderEmit.xBairro = QStringLiteral("CENTRO");
    n.Emit.EnderEmit.cMun = 3550308;
    n.Emit.EnderEmit.xMun = QStringLiteral("SAO PAULO");
    n.Emit.EnderEmit.UF = QStringLiteral("SP");
    n.Emit.EnderEmit.CEP = 1001000;
    n.Emit.IE = QStringLiteral("123456789110");
    n.Dest.CNPJCPF = QStringLiteral("11444777000161");
    n.Dest.xNome = QStringLiteral("CLIENTE");
    n.Dest.EnderDest.xLgr = QStringLiteral("AV BRASIL");
    n.Dest.EnderDest.nro = QStringLiteral("100");
    n.Dest.EnderDest.xBairro = QStringLiteral("JARDIM");
    n.Dest.EnderDest.cMun = 3304557;
    n.Dest.EnderDest.xMun = QStringLiteral("RIO DE JANEIRO");
    n.Dest.EnderDest.UF = QStringLiteral("RJ");
    n.Dest.indIEDest = inNaoContribuinte;
    Moeda total, icms;
    // Item numbers start at 1. Fifty items add up to 50 x 25 = 1250 of products and 50 x 4.50 =
    // 225 of ICMS.
    for (int k = 1; k <= itens; ++k) {
        auto& d = n.Det.New();
        d.Prod.nItem = k;
        d.Prod.cProd = QString::number(k);
        d.Prod.cEAN = QStringLiteral("SEM GTIN");
        d.Prod.xProd = QStringLiteral("PRODUTO DE TESTE %1").arg(k);
        d.Prod.NCM = QStringLiteral("84713012");
        d.Prod.CFOP = QStringLiteral("5102");
        d.Prod.uCom = QStringLiteral("UN");
        // Quantity, price and tax fit together: 2 x 12.50 = 25.00, and 18% of that is 4.50.
        d.Prod.qCom = Moeda::deDouble(2);
        d.Prod.vUnCom = 12.5;
        d.Prod.vProd = Moeda::deDouble(25);
        d.Prod.cEANTrib = QStringLiteral("SEM GTIN");
        d.Prod.uTrib = QStringLiteral("UN");
        d.Prod.qTrib = Moeda::deDouble(2);
        d.Prod.vUnTrib = 12.5;
        d.Prod.IndTot = itSomaTotalNFe;
        d.Imposto.ICMS.CST = cst00;
        d.Imposto.ICMS.vBC = Moeda::deDouble(25);
        d.Imposto.ICMS.pICMS = Moeda::deDouble(18);
        d.Imposto.ICMS.vICMS = Moeda::deDouble(4.5);
        d.Imposto.PIS.CST = pis07;
        d.Imposto.COFINS.CST = cof07;
        d.Imposto.IPI.CST = ipi53;
        d.Imposto.IPI.cEnq = QStringLiteral("999");
        total += d.Prod.vProd;
        icms += d.Imposto.ICMS.vICMS;
    }
    // The tax base, the product total and the note's total are one number, as each item is taxed
    // on its full value and no discount or freight is set.
    n.Total.ICMSTot.vBC = total;
    n.Total.ICMSTot.vICMS = icms;
    n.Total.ICMSTot.vProd = total;
    n.Total.ICMSTot.vNF = total;
    auto& p = n.pag.New();
    p.tPag = fpDinheiro;
    p.vPag = total;
}

// A throwaway A1 certificate of the issuer in `dir`; returns the PFX's path.
QString certificado(const QTemporaryDir& dir) {
    // These paths are good only while the caller keeps `dir`, since the folder is deleted along
    // with the object.
    const QString chave = dir.filePath(QStringLiteral("chave.pem")), cert = dir.filePath(QStringLiteral("c.pem"));
    const QString pfx = dir.filePath(QStringLiteral("c.pfx"));
    // The order matters: the certificate is signed with this key, and the PFX packs both files.
    openssl({"genrsa", "-out", chave, "2048"});
    // Self-signed, and the CNPJ in the alternative name is the same one that `preencher` writes as
    // the issuer's.
    openssl({"req", "-new", "-x509", "-key", chave, "-out", cert, "-days", "30", "-subj", "/CN=EMPRESA TESTE LTDA",
             "-addext", "subjectAltName=otherName:2.16.76.1.3.3;UTF8:11222333000181"});
    // The password has to match the one that `configurar` hands to the component.
    openssl({"pkcs12", "-export", "-inkey", chave, "-in", cert, "-out", pfx, "-passout", "pass:bench"});
    // Puts the installation key's file in the temporary folder too; both callers get here before
    // `configurar` sets the password.
    core::definirArquivoChaveInstalacao(dir.filePath(QStringLiteral("instalacao.chave")));
    return pfx;
}

// Saving is turned off, and the schemas are taken from the source tree, so the benchmark needs
// that tree at the path compiled into it.
void configurar(nfe::TDUVoNFe& componente, const QString& pfx) {
    componente.Configuracoes().Arquivos.Salvar = false;
    componente.Configuracoes().Arquivos.PathSchemas = QDir(QStringLiteral(OMBRISA_FONTES_DIR)).filePath("schemas");
    componente.SSL.ArquivoPFX = pfx;
    componente.SSL.DefinirSenha(QStringLiteral("bench"));
}

// The process's resident memory, in megabytes.
double memoriaResidente() {
    // Linux only: where this file cannot be opened, the result is 0 and not an error.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    // A line of "VmRSS: 51200 kB" gives 51200 / 1024 = 50 above; without such a line the answer is
    // 0.
    return 0;
}

// One session's first and second notes, printed in milliseconds, with the
// memory the readying took.
int primeiraNota(bool preparar) {
    // Declared ahead of the component, so the folder with the certificate is still there when the
    // component is destroyed.
    QTemporaryDir dir;
    const QString pfx = certificado(dir);
    nfe::TDUVoNFe componente;
    configurar(componente, pfx);
    // Measured once the certificate and the settings are in place, so the difference printed below
    // leaves their memory out.
    const double antes = memoriaResidente();
    if (preparar) {
        componente.Preparar();
        // The pause is not part of either note's time, and the memory is read after it.
        QThread::sleep(1);
        std::printf("%-22s memória do preparo %6.1f MB\n", "componente preparado", memoriaResidente() - antes);
    }
    double ms[2];
    // `t` refers to the array element: the first pass writes `ms[0]` and the second `ms[1]`. Both
    // passes use the same component, so the second shows the cost once the first-use work is done.
    for (double& t : ms) {
        const auto inicio = std::chrono::steady_clock::now();
        // Inside the timing on purpose: adding and filling the note count here, unlike in the
        // repeated benchmark below.
        auto& nota = componente.NotasFiscais().Add();
        preencher(nota.NFe(), 50);
        nota.Assinar();
        nota.Validar();
        benchmark::DoNotOptimize(nota.XMLOriginal());
        t = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
    }
    std::printf("%-22s primeira nota %8.1f ms   seguinte %6.1f ms\n",
                preparar ? "componente preparado" : "sem preparo", ms[0], ms[1]);
    return 0;
}

void BM_GerarAssinarValidar(benchmark::State& estado) {
    QTemporaryDir dir;
    nfe::TDUVoNFe componente;
    configurar(componente, certificado(dir));
    auto& nota = componente.NotasFiscais().Add();
    preencher(nota.NFe(), static_cast<int>(estado.range(0)));
    // One signing and one validation ahead of the loop keep the first-use cost out of the
    // measurement. The loop then signs and validates the same filled note again.
    nota.Assinar();
    nota.Validar();
    for (auto _ : estado) {
        nota.Assinar();
        nota.Validar();
        benchmark::DoNotOptimize(nota.XMLOriginal());
    }
}
// The 50 arrives as `range(0)`, the number of items.
BENCHMARK(BM_GerarAssinarValidar)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // This is the child's side: the program starts itself again with these two arguments, prints
    // one session's times and leaves before a benchmark is run. A second argument other than
    // "preparada" means without readying.
    if (argc > 2 && std::strcmp(argv[1], "--primeira-nota") == 0)
        return primeiraNota(std::strcmp(argv[2], "preparada") == 0);
    {
        // The application object is needed to find the path of the executable, and it is gone
        // before the benchmarks start.
        QCoreApplication app(argc, argv);
        // A fresh process for each way, because what the first note loads would otherwise already
        // be in memory for the other.
        for (const char* modo : {"sem-preparo", "preparada"}) {
            QProcess p;
            // The children's lines go straight to this program's own output.
            p.setProcessChannelMode(QProcess::ForwardedChannels);
            p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--primeira-nota"), QLatin1String(modo)});
            // Waits without a time limit, so the two sessions do not run at once and disturb each
            // other's times.
            p.waitForFinished(-1);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
