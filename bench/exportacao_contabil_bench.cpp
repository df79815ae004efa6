// The accounting export's five files for a month of 10,000 clients, 5,000
// suppliers, 20,000 output and 20,000 purchase invoices, 20,000 bills and 60
// Z reductions: the writers and the files, as F2 runs them before the report.
// Against the raw reference: the same five queries fetched straight through
// Firebird's own interface, every fetched message written to a file as it
// comes. The two alternate pair by pair (the order swapped every pair); the
// medians, their ratio and the 3 s budget are printed.
//
//   bench_exportacao_contabil [pairs=5]
#include "motor_direto.h"
#include "sped/exportacao_contabil.h"
#include "support/banco_teste.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace Firebird;
using Relogio = std::chrono::steady_clock;

// There are six queries for the program's five files, and the reference writes one file per query.
// Each period is half open, from 1 February up to but not including 1 March, so rows stamped at
// any hour of the 29th are still included.
const char* const kConsultas[] = {
    "select CODIGO, NOME, APELIDO, TIPO, CPF, ENDERECO, COMPLEMENTO, CEP, BAIRRO, CIDADE, UF, NASCIMENTO, TELEFONE1, "
    "EMAIL, RG, RG_ORGAO, RG_ESTADO, RG_EMISSAO, SEXO, CNAE, IBGE, COD_MUNICIPIO_IBGE from c000007 "
    "where DATA_CADASTRO >= '2024-02-01' and DATA_CADASTRO < '2024-03-01' order by NOME, CODIGO",
    "select CODIGO, NOME, FANTASIA, TIPO, CNPJ, ENDERECO, COMPLEMENTO, CEP, BAIRRO, CIDADE, UF, DATA, TELEFONE1, FAX, "
    "EMAIL, HOMEPAGE, IE, IBGE, COD_MUNICIPIO_IBGE from c000009 where DATA >= '2024-02-01' and DATA < '2024-03-01' "
    "order by NOME, CODIGO",
    "select n.NUMERO, n.CODFORNECEDOR, n.ESPECIE, n.SERIE, n.CFOP, n.DATA_EMISSAO, n.DATA_LANCAMENTO, n.TOTAL_PRODUTOS, "
    "n.BASE_ICMS, n.VALOR_ICMS, n.ICMS_ISENTO, n.ICMS_OUTRAS, n.IPI, n.TOTAL_NOTA, n.FRETE, n.SEGURO, n.OUTRAS, "
    "n.INTEGRACAO, f.NOME, f.CNPJ, f.IE, f.UF, f.COD_MUNICIPIO_IBGE from c000087 n join c000009 f on f.CODIGO = "
    "n.CODFORNECEDOR where n.DATA_LANCAMENTO >= '2024-02-01' and n.DATA_LANCAMENTO < '2024-03-01' "
    "order by n.DATA_LANCAMENTO, n.CODIGO",
    "select n.NUMERO, n.SERIE_NF, n.CODCLIENTE, n.CFOP, n.DATA_SAIDA, n.TOTAL_NOTA, n.VALOR_PRODUTOS, n.BASE_CALCULO, "
    "n.VALOR_ICMS, n.VALOR_ISENTO_ICMS, n.OUTRAS_DESPESAS, n.VALOR_TOTAL_IPI, n.ALIQUOTA_ICMS, n.OS_TOTAL_GERAL, "
    "n.FRETE, n.SEGURO, n.OPERACAO, n.SITUACAO_A, n.INTEGRACAO, c.NOME, c.CPF, c.UF, c.COD_MUNICIPIO_IBGE from "
    "c000061 n join c000007 c on c.CODIGO = n.CODCLIENTE where n.DATA >= '2024-02-01' and n.DATA < '2024-03-01' "
    "order by n.NUMERO, n.CODIGO",
    "select p.NOTAFISCAL, cast(p.DATA_EMISSAO as date), cast(p.DATA_VENCIMENTO as date), p.DOCUMENTO, p.VALOR, "
    "p.VALORPAGO, n.SERIE, f.NOME, "
    "f.CNPJ, f.IE, f.UF from c000046 p join c000087 n on n.NUMERO = p.NOTAFISCAL and n.CODFORNECEDOR = "
    "p.CODFORNECEDOR and n.DATA_LANCAMENTO = p.DATA_EMISSAO join c000009 f on f.CODIGO = p.CODFORNECEDOR "
    "where p.DATA_EMISSAO >= '2024-02-01' and p.DATA_EMISSAO < '2024-03-01' order by p.DATA_EMISSAO, p.CODIGO",
    "select DATA_EMISSAO, NRO_ORDEM_EQP, NRO_SERIE_EQP, NRO_CONTADOR_INICIO, NRO_CONTADOR_FIM, NRO_CONTADOR_Z, "
    "CONTADOR_REINICIO, TOTAL_INICIO_DIA, TOTAL_FINAL_DIA, TOTAL_DIA, CANCELAMENTO, DESCONTO, SUBSTITUICAO_TRIBUTARIA, "
    "ISENTO, NAO_INCIDENCIA, ALIQUOTA01, VALOR_TPARCIAL01, BASE01, ALIQUOTA02, VALOR_TPARCIAL02, BASE02, ALIQUOTA03, "
    "VALOR_TPARCIAL03, BASE03, ALIQUOTA04, VALOR_TPARCIAL04, BASE04, ALIQUOTA05, VALOR_TPARCIAL05, BASE05 "
    "from sintegra_reg60 where DATA_EMISSAO >= '2024-02-01' and DATA_EMISSAO < '2024-03-01' "
    "order by DATA_EMISSAO, NRO_SERIE_EQP"};

// Sorts its own copy and takes the upper middle value when the count is even: of four times, the
// third. v must not be empty, which main ensures by running at least one pair.
double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A month of rows, each day's share spread over February 2024.
void preencher(db::Conexao& c) {
    // Wraps a loop body in a block that declares i starting at 0, then commits, so each call fills
    // its tables in one statement and one transaction.
    const auto bloco = [&](const QString& corpo) {
        c.executar(QStringLiteral("execute block as declare i integer = 0; begin ") + corpo + QStringLiteral(" end"));
        c.confirmar();
    };
    // mod(:i, 29) spreads the rows over the 29 days of February 2024: i = 0 falls on the 1st, 28
    // on the 29th and 29 on the 1st again, so no row leaves the queried month.
    bloco(QStringLiteral(
        "while (i < 10000) do begin insert into c000007 (CODIGO, NOME, APELIDO, TIPO, CPF, ENDERECO, CEP, BAIRRO, "
        "CIDADE, UF, NASCIMENTO, TELEFONE1, EMAIL, RG, RG_ORGAO, RG_ESTADO, RG_EMISSAO, SEXO, IBGE, "
        "COD_MUNICIPIO_IBGE, DATA_CADASTRO) values (lpad(:i, 6, '0'), 'CLIENTE NÚMERO ' || :i, 'CLI ' || :i, "
        "1 + mod(:i, 2), '123.456.789-09', 'RUA DAS FLORES, ' || :i, '01310100', 'CENTRO', 'SÃO PAULO', 'SP', "
        "'10/05/1980', '(11)3333-4444', 'c' || :i || '@x.com', '12.345.678-9', 'SSP', 'SP', '2010-01-01', 'F', "
        "'35503', '3550308', dateadd(mod(:i, 29) day to timestamp '2024-02-01 08:00')); i = i + 1; end"));
    bloco(QStringLiteral(
        "while (i < 5000) do begin insert into c000009 (CODIGO, NOME, FANTASIA, TIPO, CNPJ, ENDERECO, CEP, BAIRRO, "
        "CIDADE, UF, DATA, TELEFONE1, FAX, EMAIL, HOMEPAGE, IE, IBGE, COD_MUNICIPIO_IBGE) values (lpad(:i, 6, '0'), "
        "'FORNECEDOR ' || :i, 'FORN ' || :i, 2, '11.222.333/0001-81', 'AV BRASIL, ' || :i, '01310-100', 'JARDINS', "
        "'SAO PAULO', 'SP', dateadd(mod(:i, 29) day to timestamp '2024-02-01'), '(11)3333-4444', '(11)5555-6666', "
        "'f@x.com', 'www.x.com', '110.042.490.114', '35503', '3550308'); i = i + 1; end"));
    // The mod(:i, 5000) and mod(:i, 10000) codes repeat those given to the suppliers and clients
    // above, so the inner joins find a partner for every invoice. A bill carries the same number,
    // supplier and date as the purchase invoice of the same i, which gives exactly one match for
    // each. Changing one of these expressions alone would drop rows from the export.
    bloco(QStringLiteral(
        "while (i < 20000) do begin insert into c000087 (CODIGO, NUMERO, CODFORNECEDOR, ESPECIE, SERIE, CFOP, "
        "DATA_EMISSAO, DATA_LANCAMENTO, TOTAL_PRODUTOS, BASE_ICMS, VALOR_ICMS, ICMS_ISENTO, ICMS_OUTRAS, IPI, "
        "TOTAL_NOTA, FRETE, SEGURO, OUTRAS, INTEGRACAO) values (lpad(:i, 10, '0'), lpad(:i, 6, '0'), "
        "lpad(mod(:i, 5000), 6, '0'), 'NF', '1', '1102', timestamp '2024-01-31', "
        "dateadd(mod(:i, 29) day to timestamp '2024-02-01 10:00'), 100 + :i, 100, 18, 0, 0, 5, 123.45 + :i, 1, 2, 3, "
        "1); "
        "insert into c000046 (CODIGO, NOTAFISCAL, CODFORNECEDOR, DATA_EMISSAO, DATA_VENCIMENTO, DOCUMENTO, VALOR, "
        "VALORPAGO) values (lpad(:i, 6, '0'), lpad(:i, 6, '0'), lpad(mod(:i, 5000), 6, '0'), "
        "dateadd(mod(:i, 29) day to timestamp '2024-02-01 10:00'), timestamp '2024-03-30', 'D' || :i, 123.45 + :i, 0); "
        "insert into c000061 (CODIGO, NUMERO, SERIE_NF, CODCLIENTE, CFOP, DATA, DATA_SAIDA, TOTAL_NOTA, VALOR_PRODUTOS, "
        "BASE_CALCULO, VALOR_ICMS, ALIQUOTA_ICMS, OPERACAO, SITUACAO_A, INTEGRACAO) values (lpad(:i, 6, '0'), "
        "lpad(:i, 6, '0'), '1', lpad(mod(:i, 10000), 6, '0'), '5102', "
        "dateadd(mod(:i, 29) day to timestamp '2024-02-01 11:00'), dateadd(mod(:i, 29) day to timestamp '2024-02-01'), "
        "50 + :i, 50 + :i, 50, 9, 18, 'V', 'N', 1); i = i + 1; end"));
    // Sixty rows over 29 days put three on each of the first two days and two on each of the
    // others, shared between the serials BE00 and BE01.
    bloco(QStringLiteral(
        "while (i < 60) do begin insert into sintegra_reg60 (cod_sintegra_r60, data_emissao, nro_ordem_eqp, "
        "nro_serie_eqp, nro_contador_inicio, nro_contador_fim, nro_contador_z, contador_reinicio, total_inicio_dia, "
        "total_final_dia, total_dia, aliquota01, valor_tparcial01, base01) values (:i, dateadd(mod(:i, 29) day to "
        "timestamp '2024-02-01'), 1 + mod(:i, 2), 'BE0' || mod(:i, 2), :i, :i + 10, :i, 1, 1000, 1100, 100, 18, 100, "
        "100); i = i + 1; end"));
}

}  // namespace

int main(int argc, char** argv) {
    // A schema path already in the environment wins; the default has to be in place before the
    // test database is created.
    if (qEnvironmentVariableIsEmpty("OMBRISA_SCHEMA"))
        qputenv("OMBRISA_SCHEMA", OMBRISA_SCHEMA_FONTES);
    QCoreApplication app(argc, argv);
    // A missing argument means five pairs; text that is not a number reads as 0 and is raised to
    // one pair.
    const int pares = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    conexao.abrir(banco.parametros());
    preencher(conexao);
    const QString prefixo = banco.pasta() + QStringLiteral("/programa_");

    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper st(master->getStatus());
    IProvider* provedor = master->getDispatcher();
    // The reference reads through its own attachment. It can see the rows because preencher
    // committed them.
    IAttachment* a = bench::anexarDireto(master, provedor, st, banco.parametros());
    size_t linhasReferencia = 0;
    auto cru = [&] {
        // Reset on each run, so the count compared at the end is that of one pass and not the sum
        // of all pairs.
        linhasReferencia = 0;
        int n = 0;
        for (const char* sql : kConsultas) {
            // The files are numbered from 0 to 5 in the order of the queries, and opening them for
            // writing alone empties what the previous run left.
            QFile f(banco.pasta() + QStringLiteral("/referencia_%1.TXT").arg(n++));
            f.open(QIODevice::WriteOnly);
            // The whole message is written as fetched, null indicators and padding included, so
            // the reference pays for fetching and writing but not for formatting.
            linhasReferencia += bench::lerTudo(a, st, sql, [&](const unsigned char* m, IMessageMetadata* meta) {
                f.write(reinterpret_cast<const char*>(m), meta->getMessageLength(&st));
                f.write("\r\n", 2);
            });
        }
    };
    qsizetype linhasPrograma = 0;
    // Runs the five writers one after another, each sending its records through the callback that
    // gravarArquivoExportacao supplies, and adds up the counts that function returns.
    auto programa = [&] {
        sped::LogExportacao log;
        // The last day is given here as the 29th, while the reference's queries name 1 March as an
        // excluded limit; both describe the same month.
        const QDate inicio(2024, 2, 1), fim(2024, 2, 29);
        using Escritor = QStringList (*)(db::Conexao&, const QDate&, const QDate&, sped::LogExportacao&,
                                         const sped::SaidaRegistro&);
        // Pairs each file name with its writer. The shared function pointer type makes the five
        // interchangeable, so a new file needs only one more entry here.
        const std::pair<const QString*, Escritor> arquivos[] = {
            {&sped::kArquivoTerceiros, sped::registrosTerceiros}, {&sped::kArquivoNotaEntrada, sped::registrosNotasEntrada},
            {&sped::kArquivoNotaSaida, sped::registrosNotasSaida}, {&sped::kArquivoFaturas, sped::registrosFaturas},
            {&sped::kArquivoReducaoZ, sped::registrosReducaoZ}};
        linhasPrograma = 0;
        for (const auto& [nome, escritor] : arquivos) {
            linhasPrograma += sped::gravarArquivoExportacao(
                sped::caminhoExportacao(prefixo, *nome),
                [&](const sped::SaidaRegistro& saida) { escritor(conexao, inicio, fim, log, saida); });
        }
        // Ends the transaction the queries ran in, so the next run begins with a new one. This
        // commit is part of the time measured.
        conexao.confirmar();
    };

    // Index 0 holds the program's times and index 1 the reference's, whichever of them ran first.
    std::vector<double> tempos[2];
    for (int k = 0; k < pares; ++k) {
        for (int lado = 0; lado < 2; ++lado) {
            // True for the first side in even pairs and for the second in odd ones: in pair 0 the
            // program leads, in pair 1 the reference does.
            const bool doPrograma = (lado == 0) == (k % 2 == 0);
            const auto inicio = Relogio::now();
            if (doPrograma)
                programa();
            else
                cru();
            tempos[doPrograma ? 0 : 1].push_back(
                std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count());
        }
    }
    // The attachment is closed before the provider it came from is released, and the status goes
    // last because the detach still reports through it.
    a->detach(&st);
    provedor->release();
    st.dispose();
    const double mp = mediana(tempos[0]), mr = mediana(tempos[1]);
    std::printf("exportação contábil, cinco arquivos (%lld registros; referência %zu linhas), %d pares: programa "
                "%.0f ms, referência %.0f ms, razão %.2f; limite 3000 ms: %s\n",
                static_cast<long long>(linhasPrograma), linhasReferencia, pares, mp, mr, mp / mr,
                mp <= 3000 ? "dentro" : "ACIMA");
    // The exit code depends only on both sides having the same row count. From the loops above
    // that is 10,000 + 5,000 + 3 × 20,000 + 60 = 75,060. Going over the time limit changes the
    // printed word but not the code.
    return linhasPrograma == static_cast<qsizetype>(linhasReferencia) ? 0 : 1;
}
