// The Sintegra file's content against the invoices it declares: a month of
// a few invoices run through the whole generation, the written records read
// back field by field.
#include "sped/geracao_sintegra.h"
#include "sped/revisao_sintegra.h"
#include "sped_conferencia.h"

#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>

namespace {

using sped::CorLog;
using sped::FimGeracao;

// A record's field by its position in the layout (first character 1).
QString campo(const QString& linha, int inicio, int tamanho) { return linha.mid(inicio - 1, tamanho); }
// An amount field in cents.
qint64 centavos(const QString& linha, int inicio, int tamanho) { return campo(linha, inicio, tamanho).toLongLong(); }

struct Linha50 {
    QString numero, cfop, situacao, ie;
    qint64 total, base, icms, aliquota;
};
Linha50 ler50(const QString& l) {
    return {campo(l, 46, 6), campo(l, 52, 4), campo(l, 126, 1), campo(l, 17, 14).trimmed(), centavos(l, 57, 13),
            centavos(l, 70, 13), centavos(l, 83, 13), centavos(l, 122, 4)};
}
struct Linha54 {
    QString numero, cfop, item;
    qint64 produto, acessorias, base, baseSt, ipi;
};
Linha54 ler54(const QString& l) {
    return {campo(l, 22, 6), campo(l, 28, 4), campo(l, 35, 3), centavos(l, 63, 12), centavos(l, 75, 12),
            centavos(l, 87, 12), centavos(l, 99, 12), centavos(l, 111, 12)};
}

class Conteudo : public ::testing::Test {
public:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    teste::RoteiroInstalado roteiro;
    std::vector<std::pair<QString, CorLog>> log;
    sped::GeracaoSintegra run{conexao, [this](const QString& t, CorLog c) { log.emplace_back(t, c); }};
    QString arquivo;

    void SetUp() override {
        conexao.abrir(banco.parametros());
        exec("update c000004 set FILIAL = 'LOJA TESTE LTDA', CNPJ = '11.222.333/0001-81', IE = '110042490114', "
             "CIDADE = 'São Paulo', UF = 'SP', FAX = '', ENDERECO = 'Rua Três', NUMERO = '10', COMPLEMENTO = '', "
             "BAIRRO = 'Centro', CEP = '01310-100', RESPONSAVEL = 'Ana', TELEFONE = '(11) 3333-4444', ECF = 'N', "
             "CONTRIBUINTE_IPI = 'N', SUBSTITUTO_TRIBUTARIO = 'N' where CODIGO = '000001'");
        exec("insert into c000082 (CODIGO, SIGLA, SINTEGRA) values ('000001', 'NFE', '55')");
        for (const char* p : {"'000001', 'ARROZ'", "'000002', 'FEIJAO'", "'000003', 'OLEO'"})
            exec(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE) values (%1, 'UN')").arg(QLatin1String(p)));
        exec("insert into c000007 (CODIGO, NOME, TIPO, CPF, RG, UF) values ('000001', 'CLIENTE', 2, "
             "'11.222.333/0001-81', '110.042.490.114', 'SP')");
        exec("insert into c000009 (CODIGO, NOME, CNPJ, IE, UF) values ('000001', 'FORNECEDOR', "
             "'11.222.333/0001-81', '110.042.490.114', 'SP')");
        conexao.confirmar();
        arquivo = banco.pasta() + QStringLiteral("/sintegra.txt");
    }

    void exec(const QString& sql) { db::Consulta(conexao, sql).executar(); }
    void exec(const char* sql) { exec(QString::fromUtf8(sql)); }

    // An output NF-e of February 2024 as the invoice save stores it:
    // VALOR_PRODUTOS, DESCONTO, FRETE, TOTAL_NOTA, BASE_CALCULO, VALOR_ICMS, SITUACAO, NFE_SITUACAO.
    void nota(const char* codigo, const char* numero, const QString& valores) {
        exec(QStringLiteral("insert into c000061 (CODIGO, NUMERO, DATA, MOVIMENTO, CODCLIENTE, CODFILIAL, MODELO_NF, "
                            "SERIE_NF, FRETE_CONTA, SEGURO, OUTRAS_DESPESAS, VALOR_PRODUTOS, DESCONTO, FRETE, "
                            "TOTAL_NOTA, BASE_CALCULO, VALOR_ICMS, SITUACAO, NFE_SITUACAO) values ('%1', '%2', "
                            "'2024-02-10 10:00', 'S', '000001', '000001', '55', '1', 1, 0, 0, %3)")
                 .arg(QLatin1String(codigo), QLatin1String(numero), valores));
    }
    // CODIGO, CODNOTA, ITEM, CODPRODUTO, CFOP, CST, SUBTOTAL, DESCONTO, TOTAL, ICMS, BASE_CALCULO, VALOR_ICMS,
    // IPI, VALOR_IPI, BASE_SUB, ICMS_SUB
    void item(const QString& valores) {
        exec(QStringLiteral("insert into c000062 (CODIGO, CODNOTA, ITEM, CODPRODUTO, CFOP, CST, SUBTOTAL, DESCONTO, "
                            "TOTAL, ICMS, BASE_CALCULO, VALOR_ICMS, IPI, VALOR_IPI, BASE_SUB, ICMS_SUB, QTDE, ISENTO, "
                            "OUTRAS) values (%1, 2, 0, 0)")
                 .arg(valores));
    }

    // The generation over February 2024; the file's lines.
    QStringList gerar(FimGeracao esperado = FimGeracao::Concluida) {
        conexao.confirmar();
        sped::OpcoesSintegra o;
        o.empresa = sped::lerEmpresasSintegra(conexao).front();
        o.dataInicial = QStringLiteral("01/02/2024");
        o.dataFinal = QStringLiteral("29/02/2024");
        o.caminho = arquivo;
        EXPECT_EQ(run.btgerarClick(o, QStringLiteral("000001")), esperado);
        const QStringList linhas = teste::lerArquivoSintegra(arquivo);
        if (esperado == FimGeracao::Concluida || esperado == FimGeracao::ComRecusas) {
            EXPECT_EQ(teste::conferirArquivoSintegra(linhas, QDate(2024, 2, 1), QDate(2024, 2, 29)), QString());
        }
        return linhas;
    }
    static QStringList doTipo(const QStringList& linhas, const char* tipo) {
        QStringList r;
        for (const QString& l : linhas)
            if (l.startsWith(QLatin1String(tipo)))
                r << l;
        return r;
    }
    QString textoDoLog() const {
        QStringList r;
        for (const auto& [t, c] : log)
            r << t;
        return r.join(u'\n');
    }
};

// Invoice 000001: two rates, freight 10,00 and the stored base and tax of
// the invoice (the freight entered the base evenly, 5,00 per item).
void notaDuasAliquotas(Conteudo& c) {
    c.nota("000001", "000001", QStringLiteral("341, 0, 10, 351, 351, 54.42, 1, 6"));
    c.item(QStringLiteral("'1', '000001', 1, '000001', '5102', '000', 200, 0, 200, 18, 200, 36, 0, 0, 0, 0"));
    c.item(QStringLiteral("'2', '000001', 2, '000002', '5102', '000', 141, 0, 141, 12, 141, 16.92, 0, 0, 0, 0"));
}

// The freight is shared between the rate groups by their value, so the
// lines add up to the invoice's total; the base and ICMS are the ones the
// invoice stored, not recomputed by another rule.
TEST_F(Conteudo, GruposDeUmaNotaSomamSeuTotalESeuIcms) {
    notaDuasAliquotas(*this);
    const QStringList r50 = doTipo(gerar(), "50");
    ASSERT_EQ(r50.size(), 2) << r50.join(u'\n').toStdString();
    qint64 total = 0, base = 0, icms = 0;
    for (const QString& l : r50) {
        const Linha50 x = ler50(l);
        total += x.total;
        base += x.base;
        icms += x.icms;
    }
    EXPECT_EQ(total, 35100);
    EXPECT_EQ(base, 35100);
    EXPECT_EQ(icms, 5442);
    // 10,00 × 141 / 341 on the 12% group, the rest on the other
    const Linha50 a12 = ler50(r50[0]), a18 = ler50(r50[1]);
    EXPECT_EQ(a12.aliquota, 1200);
    EXPECT_EQ(a12.total, 14513);
    EXPECT_EQ(a18.total, 20587);
}

// Each field of register 54 once: the gross value of the goods, the
// discount, the ST base and the IPI in their own fields, the freight in a
// row 991 of its own; the items add up to the invoice's lines less the ST
// retained, which register 53 declares.
TEST_F(Conteudo, Registro54CadaValorUmaVez) {
    notaDuasAliquotas(*this);
    // 180,00 less 10,00 of discount, IPI 17,00, ST 12,50 on a base of 250,00
    nota("000002", "000002", QStringLiteral("180, 10, 0, 199.5, 170, 30.6, 1, 6"));
    item(QStringLiteral("'3', '000002', 1, '000003', '5401', '010', 180, 10, 170, 18, 170, 30.6, 10, 17, 250, 12.5"));
    // a purchase of 180,00 with 10,00 of discount: 170,00 net
    exec("insert into c000087 (CODIGO, NUMERO, CODEMPRESA, CODFORNECEDOR, MODELO, SERIE, CFOP, DATA_LANCAMENTO, "
         "DATA_EMISSAO) values ('C1', '777', '000001', '000001', '55', '1', '1102', '2024-02-12', '2024-02-11')");
    exec("insert into c000088 (CODIGO, CODNOTA, ITEM, CODPRODUTO, CFOP, CST, QTDE, SUBTOTAL, DESCONTO, TOTAL, "
         "ICMS_ALIQUOTA, ICMS_BASE, ICMS_VALOR) values ('1', 'C1', '001', '000001', '1102', '000', 2, 180, 10, 170, "
         "18, 170, 30.6)");
    const QStringList linhas = gerar();
    QMap<QString, Linha54> r54;
    for (const QString& l : doTipo(linhas, "54")) {
        const Linha54 x = ler54(l);
        r54.insert(x.numero + u'/' + x.item, x);
    }
    ASSERT_EQ(r54.size(), 5) << doTipo(linhas, "54").join(u'\n').toStdString();
    const Linha54 st = r54.value(QStringLiteral("000002/001"));
    EXPECT_EQ(st.produto, 18000);
    EXPECT_EQ(st.acessorias, 1000);
    EXPECT_EQ(st.base, 17000);
    EXPECT_EQ(st.baseSt, 25000);
    EXPECT_EQ(st.ipi, 1700);
    const Linha54 compra = r54.value(QStringLiteral("000777/001"));
    EXPECT_EQ(compra.produto, 18000);
    EXPECT_EQ(compra.acessorias, 1000);
    const Linha54 frete = r54.value(QStringLiteral("000001/991"));
    EXPECT_EQ(frete.cfop, QStringLiteral("5102"));
    EXPECT_EQ(frete.produto, 0);
    EXPECT_EQ(frete.acessorias, 1000);
    // per invoice: goods − discount + IPI + charges = register 50 − ST retained
    QMap<QString, qint64> soma54, soma50;
    for (const Linha54& x : r54)
        soma54[x.numero] += x.item.toInt() >= 991 ? x.acessorias : x.produto - x.acessorias + x.ipi;
    for (const QString& l : doTipo(linhas, "50"))
        soma50[ler50(l).numero] += ler50(l).total;
    EXPECT_EQ(soma50.value(QStringLiteral("000002")), 19950);
    EXPECT_EQ(soma54.value(QStringLiteral("000001")), soma50.value(QStringLiteral("000001")));
    EXPECT_EQ(soma54.value(QStringLiteral("000002")), soma50.value(QStringLiteral("000002")) - 1250);
    EXPECT_EQ(soma54.value(QStringLiteral("000777")), soma50.value(QStringLiteral("000777")));
}

// Only authorised invoices are declared as issued: a cancelled one with
// situation S, a denied one with 2, both without amounts or items; one the
// authority has not authorised (validated, sent, rejected) stays out with a
// red line. The review page totals the same.
TEST_F(Conteudo, SituacaoDaNFeDecideODeclarado) {
    struct Caso {
        const char* codigo;
        int situacao, nfe;
        const char* declarada;  // nullptr: not in the file
    };
    const Caso casos[] = {{"000011", 1, 6, "N"}, {"000012", 2, 8, "S"}, {"000013", 1, 7, "2"},
                          {"000014", 1, 4, nullptr}, {"000015", 1, 5, nullptr}};
    for (const Caso& c : casos) {
        nota(c.codigo, c.codigo, QStringLiteral("100, 0, 0, 100, 100, 18, %1, %2").arg(c.situacao).arg(c.nfe));
        item(QStringLiteral("'%1', '%1', 1, '000001', '5102', '000', 100, 0, 100, 18, 100, 18, 0, 0, 0, 0")
                 .arg(QLatin1String(c.codigo)));
    }
    // a consumer note of model 02, which register 50 does not take
    exec("insert into c000082 (CODIGO, SIGLA, SINTEGRA) values ('000002', 'NF', '02')");
    nota("000016", "000016", QStringLiteral("100, 0, 0, 100, 100, 18, 1, 6"));
    exec("update c000061 set MODELO_NF = '02' where CODIGO = '000016'");
    item(QStringLiteral("'16', '000016', 1, '000001', '5102', '000', 100, 0, 100, 18, 100, 18, 0, 0, 0, 0"));
    const QStringList linhas = gerar();
    QMap<QString, Linha50> r50;
    qint64 declarado = 0;
    for (const QString& l : doTipo(linhas, "50")) {
        r50.insert(ler50(l).numero, ler50(l));
        declarado += ler50(l).total;
    }
    // the review page's total is what the file declares
    const sped::LinhasRevisao pagina =
        sped::lerPaginaRevisao(conexao, sped::PaginaRevisao::Saida, {}, QDate(2024, 2, 1), QDate(2024, 2, 29));
    conexao.desfazer();
    EXPECT_EQ(pagina.total, core::Moeda::deDouble(declarado / 100.0));
    QStringList com54;
    for (const QString& l : doTipo(linhas, "54"))
        com54 << ler54(l).numero;
    for (const Caso& c : casos) {
        const QString n = QLatin1String(c.codigo);
        SCOPED_TRACE(n.toStdString());
        if (!c.declarada) {
            EXPECT_FALSE(r50.contains(n));
            EXPECT_FALSE(com54.contains(n));
            EXPECT_TRUE(textoDoLog().contains(QStringLiteral("Nota fiscal %1 (código %1): NF-e não autorizada").arg(n)));
            continue;
        }
        ASSERT_TRUE(r50.contains(n));
        const Linha50 x = r50.value(n);
        EXPECT_EQ(x.situacao, QLatin1String(c.declarada));
        const bool normal = x.situacao == u"N";
        EXPECT_EQ(x.total, normal ? 10000 : 0);
        EXPECT_EQ(x.base, normal ? 10000 : 0);
        EXPECT_EQ(x.icms, normal ? 1800 : 0);
        EXPECT_EQ(com54.contains(n), normal);
    }
}

}  // namespace

namespace {

// A run that refused lines says how many and which invoices, and asks before
// its file replaces the previous one: No keeps the previous file.
TEST_F(Conteudo, RecusasNomeiamAsNotasEPerguntamAntesDeSubstituir) {
    notaDuasAliquotas(*this);
    nota("000009", "000009", QStringLiteral("100, 0, 0, 100, 100, 18, 1, 6"));
    item(QStringLiteral("'9', '000009', 1, '000001', '5A02', '000', 100, 0, 100, 18, 100, 18, 0, 0, 0, 0"));
    conexao.confirmar();
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antigo\r\n");
    }
    for (bool substituir : {false, true}) {
        SCOPED_TRACE(substituir);
        log.clear();
        roteiro->chamadas.clear();
        roteiro->respostas = {substituir};
        const QStringList linhas = gerar(substituir ? FimGeracao::ComRecusas : FimGeracao::SemArquivo);
        EXPECT_TRUE(textoDoLog().contains(
            QStringLiteral("2 registro(s) recusado(s) ficaram fora do arquivo; notas fiscais: 000009.")))
            << textoDoLog().toStdString();
        ASSERT_EQ(roteiro->chamadas.size(), 1u);
        EXPECT_EQ(roteiro->chamadas[0].texto, QStringLiteral("2 registro(s) recusado(s) ficaram fora do arquivo. "
                                                             "Substituir o arquivo anterior mesmo assim?"));
        EXPECT_FALSE(roteiro->chamadas[0].padraoSim);
        if (!substituir) {
            EXPECT_EQ(linhas, QStringList{QStringLiteral("antigo")});
            EXPECT_FALSE(textoDoLog().contains(QStringLiteral("Arquivo de saída existente excluído")));
        } else {
            EXPECT_EQ(doTipo(linhas, "50").size(), 2);
            EXPECT_TRUE(textoDoLog().contains(QStringLiteral("Arquivo de saída existente excluído: ") + arquivo));
        }
    }
}

}  // namespace

namespace {

// An invoice without CFOP is refused, not declared under "0000": its lines
// are named in red and the run does not end as a plain success.
TEST_F(Conteudo, NotaSemCfopRecusada) {
    notaDuasAliquotas(*this);
    nota("000008", "000008", QStringLiteral("100, 0, 0, 100, 100, 18, 1, 6"));
    item(QStringLiteral("'8', '000008', 1, '000001', '', '000', 100, 0, 100, 18, 100, 18, 0, 0, 0, 0"));
    const QStringList linhas = gerar(FimGeracao::ComRecusas);
    for (const QString& l : doTipo(linhas, "50"))
        EXPECT_NE(ler50(l).numero, QStringLiteral("000008"));
    for (const QString& l : doTipo(linhas, "54"))
        EXPECT_NE(ler54(l).numero, QStringLiteral("000008"));
    const auto vermelho = [this](const QString& texto) {
        return std::any_of(log.begin(), log.end(),
                           [&](const auto& l) { return l.second == CorLog::Vermelho && l.first.contains(texto); });
    };
    EXPECT_TRUE(vermelho(QStringLiteral("Registro 50, campo 8 (CFOP): CFOP não informado"))) << textoDoLog().toStdString();
    EXPECT_TRUE(vermelho(QStringLiteral("2 registro(s) recusado(s) ficaram fora do arquivo; notas fiscais: 000008.")));
}

}  // namespace

namespace {

// Registers 51 and 53 have one line per invoice and CFOP, whatever its
// rates; 53 declares the invoices with ST, with their ST.
TEST_F(Conteudo, Registros51e53PorNotaECfop) {
    exec("update c000004 set CONTRIBUINTE_IPI = 'S', SUBSTITUTO_TRIBUTARIO = 'S'");
    notaDuasAliquotas(*this);
    nota("000002", "000002", QStringLiteral("180, 10, 0, 199.5, 170, 30.6, 1, 6"));
    item(QStringLiteral("'3', '000002', 1, '000003', '5401', '010', 180, 10, 170, 18, 170, 30.6, 10, 17, 250, 12.5"));
    const QStringList linhas = gerar();
    QStringList r51;
    for (const QString& l : doTipo(linhas, "51"))
        r51 << campo(l, 44, 6) + u'/' + campo(l, 50, 4) + u'/' + QString::number(centavos(l, 54, 13));
    EXPECT_EQ(r51, (QStringList{QStringLiteral("000001/5102/35100"), QStringLiteral("000002/5401/19950")}));
    const QStringList r53 = doTipo(linhas, "53");
    ASSERT_EQ(r53.size(), 1) << r53.join(u'\n').toStdString();
    EXPECT_EQ(campo(r53[0], 46, 6), QStringLiteral("000002"));
    EXPECT_EQ(centavos(r53[0], 57, 13), 25000);
    EXPECT_EQ(centavos(r53[0], 70, 13), 1250);
}

}  // namespace

namespace {

// Every state registration is checked by its state's rule: the client's on
// an output invoice is questioned, and one kept (No) is refused with its
// invoice named; a supplier without one is "ISENTO"; the store's own invalid
// one refuses register 10.
TEST_F(Conteudo, InscricoesEstaduaisPelaRegraDoEstado) {
    notaDuasAliquotas(*this);
    exec("update c000007 set RG = '110.042.490.115' where CODIGO = '000001'");
    exec("update c000009 set IE = '' where CODIGO = '000001'");
    exec("insert into c000087 (CODIGO, NUMERO, CODEMPRESA, CODFORNECEDOR, MODELO, SERIE, CFOP, DATA_LANCAMENTO, "
         "DATA_EMISSAO) values ('C1', '777', '000001', '000001', '55', '1', '1102', '2024-02-12', '2024-02-11')");
    exec("insert into c000088 (CODIGO, CODNOTA, ITEM, CODPRODUTO, CFOP, CST, QTDE, SUBTOTAL, DESCONTO, TOTAL, "
         "ICMS_ALIQUOTA, ICMS_BASE, ICMS_VALOR) values ('1', 'C1', '001', '000001', '1102', '000', 1, 10, 0, 10, "
         "0, 0, 0)");
    roteiro->respostas = {false};
    const QStringList linhas = gerar(FimGeracao::ComRecusas);
    ASSERT_FALSE(roteiro->chamadas.empty());
    EXPECT_EQ(roteiro->chamadas[0].texto, QStringLiteral("Cliente com Inscrição Estadual incorreta! Deseja visualizá-lo?"));
    EXPECT_EQ(roteiro->chamadas[0].titulo, QStringLiteral("NF EMITIDA - SAI"));
    const QStringList r50 = doTipo(linhas, "50");
    ASSERT_EQ(r50.size(), 1) << r50.join(u'\n').toStdString();
    EXPECT_EQ(ler50(r50[0]).numero, QStringLiteral("000777"));
    EXPECT_EQ(ler50(r50[0]).ie, QStringLiteral("ISENTO"));
    EXPECT_TRUE(textoDoLog().contains(QStringLiteral("inscrição estadual inválida \"110042490115\" para a UF \"SP\"")))
        << textoDoLog().toStdString();
    EXPECT_TRUE(textoDoLog().contains(QStringLiteral("notas fiscais: 000001.")));

    exec("update c000007 set RG = '110.042.490.114' where CODIGO = '000001'");
    exec("update c000004 set IE = '110042490115' where CODIGO = '000001'");
    log.clear();
    roteiro->chamadas.clear();
    gerar(FimGeracao::SemArquivo);
    EXPECT_TRUE(textoDoLog().contains(QStringLiteral("Registro 10, campo 2 (Inscrição estadual): inscrição estadual "
                                                     "inválida \"110042490115\" para a UF \"SP\"")))
        << textoDoLog().toStdString();
}

}  // namespace

namespace {

// A nature or purpose the period's operations contradict is named before the
// file is written; No ends the run with the previous file kept.
TEST_F(Conteudo, NaturezaEFinalidadeConferidasComOMovimento) {
    notaDuasAliquotas(*this);  // internal sales, CFOP 5102
    conexao.confirmar();
    const struct {
        int natureza, finalidade;
        const char* motivo;  // nullptr: no question
    } casos[] = {{1, 1, "operações internas"}, {2, 1, "operações internas"}, {3, 4, "Desfazimento"},
                 {3, 1, nullptr}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.natureza * 10 + c.finalidade);
        QFile::remove(arquivo);
        roteiro->chamadas.clear();
        roteiro->respostas = {false};
        sped::OpcoesSintegra o;
        o.empresa = sped::lerEmpresasSintegra(conexao).front();
        o.dataInicial = QStringLiteral("01/02/2024");
        o.dataFinal = QStringLiteral("29/02/2024");
        o.caminho = arquivo;
        o.natureza = c.natureza;
        o.finalidade = c.finalidade;
        const FimGeracao fim = run.btgerarClick(o, QStringLiteral("000001"));
        if (!c.motivo) {
            EXPECT_EQ(fim, FimGeracao::Concluida);
            EXPECT_TRUE(roteiro->chamadas.empty());
            continue;
        }
        EXPECT_EQ(fim, FimGeracao::Encerrada);
        ASSERT_EQ(roteiro->chamadas.size(), 1u);
        EXPECT_TRUE(roteiro->chamadas[0].texto.contains(QString::fromUtf8(c.motivo)))
            << roteiro->chamadas[0].texto.toStdString();
        EXPECT_FALSE(roteiro->chamadas[0].padraoSim);
        EXPECT_FALSE(QFile::exists(arquivo));
    }
}

}  // namespace
