// A stored output invoice of 100 items to its signed, rule-checked and
// schema-validated "<key>-nfe.xml" (MontarNFe), in process, with a throwaway A1
// certificate. The first build of the session (the schemas parsed, the
// certificate read) is printed apart; then builds alternate pair by pair with
// the raw reference, the same rows the build reads fetched straight through
// Firebird's own interface. Medians, their ratio and the goal (50 ms) printed.
//
//   bench_nfe_montagem [pairs=30]
#include "comando_direto.h"
#include "db/motor.h"
#include "fiscal/gravacao_nota.h"
#include "fiscal/nfe_montagem.h"
#include "motor_direto.h"
#include "nfe/notas.h"
#include "nfe_servicos/componente.h"
#include "support/banco_teste.h"
#include "support/servidor_sefaz.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

using Relogio = std::chrono::steady_clock;
using core::Moeda;

// The invoice total of 1010 further down is written out as a number (100 items at 10 plus 10 of
// freight), so changing this count means changing that total and the payment with it.
constexpr int kItens = 100;

// Six is a minimum width: 7 becomes "000007", while 1234567 would come out with its seven digits
// uncut.
QString codigo6(int n) { return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); }

double desde(Relogio::time_point t0) { return std::chrono::duration<double, std::milli>(Relogio::now() - t0).count(); }

// The process's processor time in ms (every thread, the embedded engine's too): on a loaded machine the wall
// time also holds the waits for a processor.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // Seconds and nanoseconds both become milliseconds: 2 s and 500000000 ns give 2500. Only the
    // difference between two readings is used.
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    // A value already in the environment wins; otherwise the compiled-in path is set before the
    // database code below runs.
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    db::prepararMotorEmbutido(teste::pastaDados() + QStringLiteral("/firebird"));
    // atoi gives 0 for text that is not a number, and max lifts 0 and negatives to 1, so each
    // vector of timings has at least one entry when its median is taken.
    const int pares = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    try {
        teste::CertificadosSefaz certificados;
        teste::BancoTeste banco;
        // Work on conexao stays in an open transaction until confirmar. Both connections are
        // declared after banco, so they are destroyed before it.
        db::Conexao conexao{db::Modo::Explicito};
        db::Conexao econexao2{db::Modo::AutoCommit};
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        const auto executar = [&](const QString& sql) { db::Consulta(conexao, sql).executar(); };
        // This is an update, so branch 000001 has to be in the test database already; if it were
        // not, no row would match and no error would be raised.
        executar(QStringLiteral(
            "update c000004 set NOTAFISCAL = '1', FILIAL = 'LOJA TESTE LTDA', CNPJ = '12345678000195', "
            "IE = '110042490114', CRT = '3', ENDERECO = 'RUA DAS FLORES', NUMERO = '5', BAIRRO = 'CENTRO', "
            "CIDADE = 'SAO PAULO', UF = 'SP', CEP = '01001-000', COD_MUNICIPIO_IBGE = '3550308' "
            "where CODIGO = '000001'"));
        executar(QStringLiteral(
            "insert into c000007 (CODIGO, NOME, TIPO, SITUACAO, CPF, CEP, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, "
            "COD_MUNICIPIO_IBGE) values ('000001', 'JOAO CLIENTE', 1, 1, '12345678909', '01310-100', "
            "'AV PAULISTA', '1000', 'BELA VISTA', 'SAO PAULO', 'SP', '3550308')"));
        executar(QStringLiteral("insert into c000082 (CODIGO, SIGLA, SINTEGRA) values ('000001', 'NFE', '55')"));
        // The NCM here is the one given to the products, the items and the raw IBPT query below;
        // the four have to be changed together.
        executar(QStringLiteral("insert into IBPT_ALIQUOTAS (NCM, ALIQNAC, ALIQIMP) values ('84713012', 13.45, "
                                "15.45)"));
        for (int p = 1; p <= kItens; ++p)
            executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO, CLASSIFICACAO_FISCAL) "
                                    "values ('%1', 'PRODUTO %1', 'UN', 0, '84713012')")
                         .arg(codigo6(p)));
        // The second connection runs in transactions of its own and sees these rows only once they
        // are committed, so this comes before iniciarNotaSaida gets both.
        conexao.confirmar();

        fiscal::NotaSaida n = fiscal::iniciarNotaSaida(conexao, econexao2, QStringLiteral("000001"),
                                                       QDate::currentDate());
        n.codcliente = QStringLiteral("000001");
        n.cfop = QStringLiteral("5102");
        n.natureza = QStringLiteral("VENDA");
        n.modelo = QStringLiteral("55");
        n.serie = QStringLiteral("1");
        n.frete = Moeda::de(10);
        for (int p = 1; p <= kItens; ++p) {
            fiscal::ItemNota i;
            i.codProduto = codigo6(p);
            i.qtde = 1;
            i.unitario = Moeda::de(10);
            // One unit without discount makes the four amounts equal; another qtde would need
            // subtotal, total and baseCalculo worked out here.
            i.subtotal = i.total = i.baseCalculo = i.unitario;
            i.unidade = QStringLiteral("UN");
            i.cfop = QStringLiteral("5102");
            i.cst = QStringLiteral("000");
            i.aliquotaIcms = 18;
            i.classificacao = QStringLiteral("84713012");
            i.ipiCst = -1;
            n.itens.push_back(i);
        }
        // 100 items at 10 make 1000, and the freight of 10 brings it to 1010. It is set before
        // duplicatasIguais is handed the invoice, and the cash payment below repeats it.
        n.totalNota = Moeda::de(1010);
        fiscal::duplicatasIguais(n, 3);
        fiscal::GravacaoNota g;
        g.numeroMostrado = 1;
        fiscal::PagamentoGravado pg;
        pg.valores.total = pg.valores.dinheiro = Moeda::de(1010);
        pg.somaGravada = pg.valores.total;
        g.pagamento = pg;
        fiscal::gravarNotaSaida(conexao, econexao2, n, g);

        QTemporaryDir pasta;
        nfe::TDUVoNFe componente;
        // A reference, so the settings below act on the component itself and not on a copy.
        auto& cf = componente.Configuracoes();
        cf.Arquivos.PathSchemas = QDir(QStringLiteral(OMBRISA_FONTES_DIR)).filePath(QStringLiteral("schemas"));
        cf.Arquivos.PathSalvarConfig = pasta.filePath(QStringLiteral("salvar"));
        cf.Arquivos.PathNFe = pasta.filePath(QStringLiteral("nfe"));
        cf.Arquivos.setSepararPorMes(true);
        cf.WebServices.setUF(QStringLiteral("SP"));
        cf.WebServices.Ambiente = nfe::taProducao;
        cf.Geral.Salvar = false;
        cf.Certificados.setArquivoPFX(certificados.pfxCliente());
        cf.Certificados.setSenha(teste::kSenhaPfxSefaz);

        // Run once outside the loop so that the one-time costs stay out of tMontar. Of the
        // returned path only the file name is used, in the report.
        auto t0 = Relogio::now();
        const QString arquivo = fiscal::MontarNFe(conexao, componente, n.codigo);
        const double primeira = desde(t0);
        // The raw queries run on another attachment, which sees only committed rows, so the
        // program's transaction is closed before they start.
        conexao.confirmar();

        bench::Motor motor;
        Firebird::IAttachment* a = bench::anexarDireto(motor.master, motor.provedor, motor.st, banco.parametros());
        const std::string nota = n.codigo.toStdString();
        // These have to follow what the build reads: a table added there and not here would raise
        // the ratio with no code having become slower. The invoice code is pasted into the text
        // because lerTudo is given finished SQL. The products come back from one query, 100 rows
        // for the 100 distinct codes among the items.
        const std::vector<std::string> consultas = {
            "select * from c000061 where CODIGO = '" + nota + "'",
            "select * from c000062 where CODNOTA = '" + nota + "' order by ITEM, CODIGO",
            "select * from c000117 where COD_NOTA = '" + nota + "' order by NUMERO",
            "select * from NFE_COMPLEMENTAR where CODNOTA = '" + nota + "'",
            "select * from c000004 where CODIGO = '000001'",
            "select * from c000007 where CODIGO = '000001'",
            "select * from c000025 where CODIGO in (select CODPRODUTO from c000062 where CODNOTA = '" + nota + "')",
            "select first 1 ALIQNAC, ALIQIMP from IBPT_ALIQUOTAS where NCM = '84713012'",
            "select * from c000061_1 where CODNOTA = '" + nota + "'",
            "select first 1 CADASTRO_PRODUTO from c000001"};
        std::vector<double> tMontar, tRef, tLer, tPreencher, cpuMontar;
        size_t linhas = 0;
        for (int k = 0; k < pares; ++k) {
            // Reading and filling are timed first in calls of their own, and then MontarNFe does
            // the whole job again. The two parts are therefore not cut out of its time, and it
            // starts just after the same rows were read on this connection.
            const auto montar = [&] {
                auto t = Relogio::now();
                const fiscal::FontesNFe fontes = fiscal::lerFontesNFe(conexao, n.codigo);
                tLer.push_back(desde(t));
                t = Relogio::now();
                nfe::TNFe preenchida;
                fiscal::preencherNFe(fontes, preenchida, QDateTime::currentDateTime());
                tPreencher.push_back(desde(t));
                // Committed between the timed spans, so that neither the filling nor MontarNFe is
                // charged for it.
                conexao.confirmar();
                t = Relogio::now();
                // Processor time adds up all threads, so it can exceed the wall time when several
                // run at once.
                const double c0 = cpuMs();
                fiscal::MontarNFe(conexao, componente, n.codigo);
                tMontar.push_back(desde(t));
                cpuMontar.push_back(cpuMs() - c0);
                conexao.confirmar();
            };
            const auto referencia = [&] {
                const auto t = Relogio::now();
                // Reset on each round, so the figure printed is the rows of one pass and not the
                // sum over the pairs.
                linhas = 0;
                // The callback ignores the message, so this side pays for fetching the rows but
                // not for turning columns into values.
                for (const std::string& sql : consultas)
                    linhas += bench::lerTudo(a, motor.st, sql.c_str(),
                                             [](const unsigned char*, Firebird::IMessageMetadata*) {});
                tRef.push_back(desde(t));
            };
            // Even rounds build first and odd rounds read raw first, so neither side always
            // profits from pages the other has just loaded.
            if (k % 2) {
                referencia();
                montar();
            } else {
                montar();
                referencia();
            }
        }
        a->detach(&motor.st);
        const double mm = bench::mediana(tMontar), mr = bench::mediana(tRef);
        std::printf("stored invoice of %d items to a signed, checked and validated %s, %d pairs\n", kItens,
                    qPrintable(QFileInfo(arquivo).fileName()), pares);
        std::printf("  first build (schemas parsed, certificate read) %8.2f ms\n", primeira);
        std::printf("  MontarNFe            median %8.2f ms (goal <= 50)\n", mm);
        std::printf("  MontarNFe processor  median %8.2f ms\n", bench::mediana(cpuMontar));
        // These two need not add up to the MontarNFe median: they come from separate calls, and
        // signing and validating are in neither.
        std::printf("  of which: reading %8.2f ms, filling %8.2f ms (medians, timed apart)\n", bench::mediana(tLer),
                    bench::mediana(tPreencher));
        std::printf("  raw read, %zu rows   median %8.2f ms\n  ratio %.2f\n", linhas, mr, mr > 0 ? mm / mr : 0.0);
    } catch (const Firebird::FbException& e) {
        char texto[512];
        // FbException does not derive from std::exception, hence its own handler; formatStatus
        // turns the status vector into text within the size of the buffer.
        Firebird::fb_get_master_interface()->getUtilInterface()->formatStatus(texto, sizeof texto, e.getStatus());
        std::fprintf(stderr, "%s\n", texto);
        return 1;
    } catch (const core::Erro& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.texto()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
