#include "sped/sintegra_saida.h"

#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

namespace {

using sped::CorLog;
using sped::FimMontagem;

class TabelasSaida : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    teste::RoteiroInstalado roteiro;
    QStringList log;
    QStringList abertos;  // what the prompts asked to open
    sped::AberturasSintegra aberturas{
        [this](const QString& c) { abertos << QStringLiteral("cliente ") + c; },
        [this](const QString& n) { abertos << QStringLiteral("nota ") + n; },
        [this](const QString& f) { abertos << QStringLiteral("fornecedor ") + f; }};

    void SetUp() override {
        conexao.abrir(banco.parametros());
        exec("update c000004 set CNPJ = '11.222.333/0001-81', IE = '110042490.114', UF = 'SP' "
             "where CODIGO = '000001'");
        exec("insert into c000082 (CODIGO, SIGLA, SINTEGRA) values ('000001', 'NFE', '55')");
        for (const char* p : {"'000001', 'ARROZ', 'KG'", "'000002', 'FEIJAO', 'KG'", "'000003', 'OLEO', 'UN'"})
            exec(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE) values (%1)").arg(QLatin1String(p)));
        // 1: a company with its CNPJ; 2: a person with a formatted CPF; 3: a company exempt of IE
        exec("insert into c000007 (CODIGO, TIPO, CPF, RG, UF) values ('000001', 2, '11.222.333/0001-81', "
             "'110.042.490.114', 'SP')");
        exec("insert into c000007 (CODIGO, TIPO, CPF, RG, UF) values ('000002', 1, '529.982.247-25', '12345', 'MG')");
        exec("insert into c000007 (CODIGO, TIPO, CPF, RG, UF) values ('000003', 2, '11.222.333/0001-81', "
             "'isento ', 'RJ')");
        conexao.confirmar();
    }

    void exec(const QString& sql) { db::Consulta(conexao, sql).executar(); }
    void exec(const char* sql) { exec(QString::fromUtf8(sql)); }

    void nota(const char* codigo, const char* numero, const char* data, const char* movimento, const char* cliente,
              const char* resto) {
        exec(QStringLiteral("insert into c000061 (CODIGO, NUMERO, DATA, MOVIMENTO, CODCLIENTE, CODFILIAL, MODELO_NF, "
                            "SERIE_NF, FRETE_CONTA, VALOR_PRODUTOS, DESCONTO, FRETE, SEGURO, OUTRAS_DESPESAS, "
                            "TOTAL_NOTA, SITUACAO) values ('%1', '%2', '%3', '%4', '%5', '000001', '55', '1', 1, %6)")
                 .arg(QLatin1String(codigo), QLatin1String(numero), QLatin1String(data), QLatin1String(movimento),
                      QLatin1String(cliente), QLatin1String(resto)));
    }
    // CODIGO, CODNOTA, ITEM, CODPRODUTO, CFOP, SUBTOTAL, DESCONTO, TOTAL, ICMS, BASE_CALCULO, VALOR_ICMS, IPI, VALOR_IPI
    void item(const char* valores) {
        exec(QStringLiteral("insert into c000062 (CODIGO, CODNOTA, ITEM, CODPRODUTO, CFOP, SUBTOTAL, DESCONTO, TOTAL, "
                            "ICMS, BASE_CALCULO, VALOR_ICMS, IPI, VALOR_IPI, QTDE, CST, BASE_SUB, ICMS_SUB, ISENTO, "
                            "OUTRAS) values (%1, 1, '000', 0, 0, 0, 0)")
                 .arg(QLatin1String(valores)));
    }

    // The month's invoices: outputs 000010 (three items, two CFOPs, freight)
    // and 000011 (IPI, insurance, CFOP 6114, an item of a missing product,
    // cancelled, on the last day's evening), an own entry 000012 (invoice
    // discount and freight), an output whose charges are its whole total;
    // outside: next month's first minute and another company's.
    void fixtura() {
        nota("000001", "000010", "2019-03-05 10:30", "S", "000001", "100, 0, 10, 0, 0, 110, 1");
        item("'1', '000001', 1, '000001', '5102', 50, 0, 50, 18, 50, 9, 0, 0");
        item("'2', '000001', 2, '000002', '5102', 30, 0, 30, 18, 30, 5.4, 2, 0.6");
        item("'3', '000001', 3, '000003', '5405', 20, 0, 20, 0, 0, 0, 0, 0");
        nota("000002", "000011", "2019-03-31 18:00", "S", "000002", "35, 0, 0, 3.5, 0, 41, 2");
        item("'4', '000002', 1, '000001', '6114', 25, 0, 25, 12, 25, 3, 2.5, 2.5");
        item("'5', '000002', 2, '999999', '6114', 10, 0, 10, 12, 10, 1.2, 0, 0");
        nota("000003", "000012", "2019-03-15", "E", "000003", "100, 10, 10, 0, 0, 110, 7");
        item("'6', '000003', 1, '000001', '1202', 40, 0, 40, 0, 0, 0, 0, 0");
        item("'7', '000003', 2, '000002', '1202', 60, 0, 60, 0, 0, 0, 0, 0");
        nota("000004", "000013", "2019-03-20", "S", "000001", "5, 0, 10, 0, 0, 10, 1");
        item("'8', '000004', 1, '000001', '5102', 5, 0, 5, 0, 0, 0, 0, 0");
        nota("000005", "000014", "2019-04-01 00:00", "S", "000001", "5, 0, 0, 0, 0, 5, 1");
        item("'9', '000005', 1, '000001', '5102', 5, 0, 5, 0, 0, 0, 0, 0");
        exec("update c000061 set CODFILIAL = '000002' where CODIGO = '000004'");
        nota("000006", "000015", "2019-03-21", "S", "000001", "5, 0, 10, 0, 0, 10, 1");
        item("'10', '000006', 1, '000001', '5102', 5, 0, 5, 0, 0, 0, 0, 0");
        conexao.confirmar();
    }

    sped::EmpresaSintegra empresa() {
        for (const auto& e : sped::lerEmpresasSintegra(conexao))
            if (e.codigo == QLatin1String("000001"))
                return e;
        return {};
    }

    FimMontagem montar() {
        const sped::LogMontagem registrar = [this](const QString& t, CorLog c) {
            log << (c == CorLog::Vermelho ? QStringLiteral("red: ") : QString()) + t;
        };
        const sped::EmpresaSintegra e = empresa();
        return sped::montarTabelasSintegra(
            conexao,
            {[&](db::Transacao& t) {
                return sped::montarTabelasSaida(t, e, QDate(2019, 3, 1), QDate(2019, 3, 31), registrar, aberturas);
            }},
            registrar);
    }

    // The rows as "a|b|c" texts, read on a connection of their own (what is committed).
    QStringList linhas(const QString& sql) {
        db::Conexao outra{db::Modo::Explicito};
        outra.abrir(banco.parametros());
        db::Consulta q(outra, sql);
        QStringList r;
        while (q.proxima()) {
            QStringList campos;
            for (int i = 0; i < q.colunas(); ++i)
                campos << (q.valor(i).isNull() ? QStringLiteral("-") : q.valor(i).toString());
            r << campos.join(u'|');
        }
        return r;
    }
    QStringList itens() {
        return linhas(QStringLiteral(
            "select NOTAFISCAL, NUM_ITEM, TIPO, DATA_EMISSAO, CD_PRODUTO, CFOP, SUBTOTAL, VALOR_DESCONTO, TOTAL, "
            "ALIQUOTA_ICMS, BASE_ICMS, VALOR_ICMS, ALIQUOTA_IPI, BASE_IPI, VALOR_IPI, FRETE, SEGURO "
            "from SINTEGRA_SAIDA_ITEM order by NOTAFISCAL, NUM_ITEM, CFOP"));
    }
    QStringList cabecalhos() {
        return linhas(QStringLiteral(
            "select NOTAFISCAL, CODIGO, TIPO, CFOP, ALIQUOTA_ICMS, ESPECIE, CNPJ_CLIENTE, CPF_CLIENTE, IE_CLIENTE, "
            "UF_IE_CLIENTE, NOTA_CANCELADA, VALOR_MERCADORIAS, BASE_ICMS, VALOR_ICMS_CREDITADO, VALOR_ICMS_OUTRAS, "
            "VALOR_FRETE, VALOR_SEGURO, DESCONTO, VALOR_CONTABIL, CNPJ, INSC_ESTADUAL "
            "from SINTEGRA_SAIDA order by NOTAFISCAL, CFOP, ALIQUOTA_ICMS"));
    }
};

TEST_F(TabelasSaida, ItensECabecalhosDasNotasDoMes) {
    fixtura();
    ASSERT_EQ(montar(), FimMontagem::Montada) << log.join(u'\n').toStdString();
    // numero|item|tipo|mes|produto|cfop|subtotal|desconto|total|aliq|base|icms|aliq ipi|base ipi|ipi|frete|seguro
    EXPECT_EQ(itens(), (QStringList{
        // freight 10 over the goods 100: 5, 3, 2, and each CFOP's part in a row 991; the base and tax as stored;
        // an IPI value kept whatever its rate
        "000010|001|S|032019|000001|5102|50|0|50|18|50|9|-|-|-|5|0",
        "000010|002|S|032019|000002|5102|30|0|30|18|30|5.4|2|30|0.6|3|0",
        "000010|003|S|032019|000003|5405|20|0|20|-|-|-|-|-|-|2|0",
        "000010|991|S|032019||5102|8|0|8|-|-|-|-|-|-|0|0",
        "000010|991|S|032019||5405|2|0|2|-|-|-|-|-|-|0|0",
        // 000011 is cancelled: no items
        // own entry: the invoice discount 10 over 100, the freight 10 over the goods less that discount
        "000012|001|E|032019|000001|1202|40|4|36|-|-|-|-|-|-|4|0",
        "000012|002|E|032019|000002|1202|60|6|54|-|-|-|-|-|-|6|0",
        "000012|991|E|032019||1202|10|0|10|-|-|-|-|-|-|0|0",
        // the whole freight on the only item
        "000015|001|S|032019|000001|5102|5|0|5|-|-|-|-|-|-|10|0",
        "000015|991|S|032019||5102|10|0|10|-|-|-|-|-|-|0|0",
    }));
    // numero|codigo|tipo|cfop|aliq|especie|cnpj cli|cpf cli|ie|uf|cancelada|mercadorias|base|icms|icms outras|
    // frete|seguro|desconto|contabil|cnpj|ie
    EXPECT_EQ(cabecalhos(), (QStringList{
        // each group its share of the freight; the goods, IPI and freight make the value
        "000010|000001|S|5102|18|NFE|11222333000181||110042490114|SP|N|80|80|14.4|-|8|0|0|88.6|11222333000181|"
        "110042490114",
        "000010|000001|S|5405|0|NFE|11222333000181||110042490114|SP|N|20|0|0|-|2|0|0|22|11222333000181|"
        "110042490114",
        // cancelled: declared without amounts
        "000011|000002|S|6114|12|NFE|52998224725||ISENTO|MG|S|0|0|0|0|0|0|0|0|11222333000181|"
        "110042490114",
        "000012|000003|E|1202|0|NFE|11222333000181||ISENTO|RJ||100|0|0|0|-|-|10|100|11222333000181|"
        "110042490114",
        "000015|000006|S|5102|0|NFE|11222333000181||110042490114|SP|N|5|0|0|-|10|0|0|15|11222333000181|"
        "110042490114",
    }));
    EXPECT_TRUE(roteiro->chamadas.empty());
}

// A client whose document fails and an invoice without its fiscal model:
// No goes on (the invoice without model left out, said in red); Yes opens
// the record, asks for a new run and drops the whole build, so the tables
// keep the previous one.
TEST_F(TabelasSaida, PerguntasSobreClienteENotaIncorretos) {
    fixtura();
    ASSERT_EQ(montar(), FimMontagem::Montada);
    QStringList antes = cabecalhos();
    exec("update c000007 set CPF = '111.111.111-12' where CODIGO = '000002'");
    exec("update c000061 set MODELO_NF = '2D' where CODIGO = '000006'");
    conexao.confirmar();
    const QString cpf = QStringLiteral("Cliente com CNPJ/CPF Incorreto! Deseja visualizá-lo?");
    const QString semModelo = QStringLiteral(
        "A nota fiscal no.: 000015 possue dados incorretos! Verifique o modelo, o código do cliente e o número da "
        "nota!\rDeseja visualizá-la?");
    struct Caso {
        std::deque<bool> respostas;
        FimMontagem fim;
        QStringList perguntas, abertos;
    } casos[] = {
        {{false, false}, FimMontagem::Montada, {"NF Emitida - SAI|" + semModelo, "NF EMITIDA - SAI|" + cpf}, {}},
        {{true}, FimMontagem::Corrigir,
         {"NF Emitida - SAI|" + semModelo, "Atenção|Reinicie o procedimento! Clique em Gerar..."},
         {"nota 000015"}},
        {{false, true}, FimMontagem::Corrigir,
         {"NF Emitida - SAI|" + semModelo, "NF EMITIDA - SAI|" + cpf,
          "Atenção|Reinicie o procedimento! Clique em Gerar..."},
         {"cliente 000002"}},
    };
    for (const Caso& c : casos) {
        roteiro->chamadas.clear();
        roteiro->respostas = c.respostas;
        abertos.clear();
        log.clear();
        EXPECT_EQ(montar(), c.fim);
        QStringList perguntas;
        for (const auto& ch : roteiro->chamadas)
            perguntas << ch.titulo + u'|' + ch.texto;
        EXPECT_EQ(perguntas, c.perguntas);
        EXPECT_EQ(abertos, c.abertos);
        const QStringList agora = cabecalhos();
        if (c.fim == FimMontagem::Corrigir) {
            EXPECT_EQ(agora, antes);
        } else {
            EXPECT_EQ(agora.size(), antes.size() - 1);
            EXPECT_FALSE(agora.filter(QStringLiteral("000015|")).size());
            EXPECT_TRUE(log.filter(QStringLiteral("red: Nota fiscal 000015 (código 000006, CFOP 5102)")).size())
                << log.join(u'\n').toStdString();
        }
        antes = agora;
    }
}

// A client without any document is asked about first with each pass's own
// title ("NF EMITIDA - SAI " keeps its blank); No goes on with the column
// empty, and the outputs still check the digits.
TEST_F(TabelasSaida, ClienteSemDocumentoPerguntadoComOTituloDoPasse) {
    fixtura();
    const QString cpf = QStringLiteral("Cliente com CNPJ/CPF Incorreto! Deseja visualizá-lo?");
    struct Caso {
        const char* cliente;
        QStringList titulos;
        const char* nota;
    } casos[] = {
        {"000002", {"NF EMITIDA - SAI ", "NF EMITIDA - SAI"}, "000011|"},
        {"000003", {"NF EMITIDA - ENT"}, "000012|"},
    };
    for (const Caso& c : casos) {
        exec("update c000007 set CPF = '11.222.333/0001-81'");
        exec(QStringLiteral("update c000007 set CPF = '' where CODIGO = '%1'").arg(QLatin1String(c.cliente)));
        conexao.confirmar();
        roteiro->chamadas.clear();
        roteiro->respostas = {false, false};
        ASSERT_EQ(montar(), FimMontagem::Montada);
        QStringList titulos;
        for (const auto& ch : roteiro->chamadas) {
            EXPECT_EQ(ch.texto, cpf);
            titulos << ch.titulo;
        }
        EXPECT_EQ(titulos, c.titulos);
        const QStringList linha = cabecalhos().filter(QLatin1String(c.nota));
        ASSERT_EQ(linha.size(), 1);
        EXPECT_EQ(linha[0].section(u'|', 6, 7), QStringLiteral("|"));
    }
}

// An own entry whose fiscal model is unknown: the two messages to support,
// and the invoice left out.
TEST_F(TabelasSaida, EntradaSemModeloAvisaEFicaDeFora) {
    fixtura();
    exec("update c000061 set MODELO_NF = '2D' where CODIGO = '000003'");
    conexao.confirmar();
    ASSERT_EQ(montar(), FimMontagem::Montada);
    ASSERT_EQ(roteiro->chamadas.size(), 2u);
    EXPECT_EQ(roteiro->chamadas[0].texto,
              "Tabelas 61,07,09 ou 82 com algum campo Nulo ou em branco, Informe ao Suporte do Sistema!");
    EXPECT_EQ(roteiro->chamadas[1].texto, "CÓDIGO : 000003 NA TABELA C000061");
    EXPECT_EQ(roteiro->chamadas[0].titulo, "NF EMITIDA - ENT");
    EXPECT_TRUE(cabecalhos().filter(QStringLiteral("000012|")).isEmpty());
    EXPECT_EQ(itens().filter(QStringLiteral("000010|")).size(), 5);  // three items and two freight rows
}

// One build at a time: while a workstation builds, a second one is told why
// and touches nothing; once the first ends, the second builds.
TEST_F(TabelasSaida, SegundaEstacaoRecusadaEnquantoUmaMonta) {
    fixtura();
    ASSERT_EQ(montar(), FimMontagem::Montada);
    const QStringList antes = itens();
    db::Conexao segunda{db::Modo::Explicito};
    segunda.abrir(banco.parametros());
    bool segundaMontou = false;
    FimMontagem fimSegunda = FimMontagem::Montada;
    const auto nada = [](const QString&, CorLog) {};
    const FimMontagem fimPrimeira = sped::montarTabelasSintegra(
        conexao,
        {[&](db::Transacao& t) {
            db::Consulta(t, QStringLiteral("delete from SINTEGRA_SAIDA_ITEM")).executar();
            fimSegunda = sped::montarTabelasSintegra(
                segunda, {[&](db::Transacao&) { return segundaMontou = true; }}, nada);
            return false;
        }},
        nada);
    EXPECT_EQ(fimPrimeira, FimMontagem::Corrigir);
    EXPECT_EQ(fimSegunda, FimMontagem::EmUso);
    EXPECT_FALSE(segundaMontou);
    ASSERT_EQ(roteiro->chamadas.size(), 1u);
    EXPECT_EQ(roteiro->chamadas[0].texto, sped::kMensagemEmUso);
    EXPECT_EQ(itens(), antes);
    EXPECT_EQ(sped::montarTabelasSintegra(segunda, {[&](db::Transacao&) { return segundaMontou = true; }}, nada),
              FimMontagem::Montada);
    EXPECT_TRUE(segundaMontou);
}

}  // namespace

namespace {

// "Gerar" rebuilds the tables before the file; a client opened for
// correction ends the run there, without a file.
TEST_F(TabelasSaida, GeracaoMontaAsTabelasAntesDoArquivo) {
    fixtura();
    exec("update c000007 set CPF = '111.111.111-12' where CODIGO = '000002'");
    conexao.confirmar();
    QStringList linhasRun;
    sped::GeracaoSintegra run(conexao, [&](const QString& t, CorLog) { linhasRun << t; });
    run.limparLog = [&] { linhasRun.clear(); };
    run.aberturas = aberturas;
    sped::OpcoesSintegra o;
    o.empresa = empresa();
    o.dataInicial = QStringLiteral("01/03/2019");
    o.dataFinal = QStringLiteral("31/03/2019");
    o.caminho = banco.pasta() + QStringLiteral("/sintegra.txt");
    roteiro->respostas = {true};
    EXPECT_EQ(run.btgerarClick(o, QStringLiteral("000001")), sped::FimGeracao::Corrigir);
    EXPECT_EQ(abertos, QStringList{QStringLiteral("cliente 000002")});
    EXPECT_TRUE(cabecalhos().isEmpty());
    EXPECT_FALSE(QFile::exists(o.caminho));
    // an NF-e only validated stays out, which the build reports
    exec("update c000061 set NFE_SITUACAO = 4 where CODIGO = '000006'");
    conexao.confirmar();
    roteiro->respostas = {false};
    EXPECT_NE(run.btgerarClick(o, QStringLiteral("000001")), sped::FimGeracao::Corrigir);
    EXPECT_EQ(cabecalhos().size(), 4);
    // the build's report outlives the emptied log
    EXPECT_EQ(linhasRun.filter(QStringLiteral("Nota fiscal 000015 (código 000006): NF-e não autorizada")).size(), 1)
        << linhasRun.join(u'\n').toStdString();
}

}  // namespace
