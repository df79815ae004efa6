/*
 * Checks the product reports at two levels: the datasets montarRelatorioProduto builds from the
 * filters, and the text of the PDF gerarRelatorioProduto lays out from them. The fixture registers
 * four products chosen to fall on different sides of the filters, and the tests add movements,
 * notes, groups or tax rows as they need them. Test data goes in through the explicit connection
 * and is committed before a PDF is made, because the generator also works on other connections.
 * The last test covers the choice of the PIS and COFINS rates by store.
 */
#include "produtos/movimento_estoque.h"
#include "produtos/relatorios_produto.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using produtos::FiltrosProduto;

class RelatoriosProduto : public ::testing::Test {
protected:
    // Comes before the connections so that it outlives them: members are destroyed in reverse
    // order of declaration.
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    db::Conexao local{db::Modo::AutoCommit};
    db::Conexao conn{db::Modo::Espera};
    QTemporaryDir pasta;

    void SetUp() override {
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        local.abrir(banco.parametros());
        conn.abrir(banco.parametros());
        // The application directory comes from the environment; with the variable unset the call
        // gets an empty string.
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
        // The four products differ where the filters cut: plenty of stock, a fraction of a unit
        // under a minimum of 2, negative stock, and an inactive one (situation 1) whose name has a
        // quote in it.
        produto(QStringLiteral("000001"), QStringLiteral("ARROZ"), 10, 0, QStringLiteral("VENDA"));
        produto(QStringLiteral("000002"), QStringLiteral("FARINHA"), 0.5, 0, QStringLiteral("01 - Materia-Prima"), 2);
        produto(QStringLiteral("000003"), QStringLiteral("SEMOLA"), -1, 0, QStringLiteral("Materia-Prima"));
        produto(QStringLiteral("000004"), QStringLiteral("VELHO D'AGUA"), 4, 1, QStringLiteral("VENDA"));
        // Without this commit the other three connections would not see the products.
        conexao.confirmar();
    }
    void produto(const QString& codigo, const QString& nome, double estoque, int situacao, const QString& tipo,
                 double minimo = 0) {
        // Cost 2 and price 3 are the same for each product, and the inventory total checked
        // further down rests on that cost. The values that vary are bound as parameters, so the
        // quote in VELHO D'AGUA needs no escaping.
        db::Consulta(conexao, QStringLiteral("insert into c000025 (CODIGO, PRODUTO, SITUACAO, ESTOQUE, UNIDADE, "
                                             "PRECOCUSTO, PRECOVENDA, TIPO, CST, ALIQUOTA, ESTOQUEMINIMO, "
                                             "DATA_CADASTRO) values (:C, :N, :S, :E, 'UN', 2, 3, :T, '000', 17, :M, "
                                             "'2025-01-01')"))
            .param(QStringLiteral("C"), codigo).param(QStringLiteral("N"), nome).param(QStringLiteral("S"), situacao)
            .param(QStringLiteral("E"), estoque).param(QStringLiteral("T"), tipo).param(QStringLiteral("M"), minimo)
            .executar();
    }
    // Returns the product codes of the report's first dataset in row order, so a comparison with
    // the result checks the sorting as well as the selection.
    QStringList codigos(const FiltrosProduto& f) {
        const auto r = produtos::montarRelatorioProduto(conexao, f);
        QStringList c;
        const auto& ds = r.datasets.at(0);
        for (int i = 0; i < int(ds.linhas.size()); ++i)
            c << ds.valor(i, QStringLiteral("CODIGO")).toString();
        return c;
    }
    // Takes the report through the whole path to a PDF file and back to text with the pdftotext
    // tool, where "-" sends the text to standard output. The file name is fixed, so each call
    // overwrites the PDF before it. If the tool does not start, the result is an empty string.
    QString textoPdf(const FiltrosProduto& f) {
        const QString pdf = pasta.filePath(QStringLiteral("r.pdf"));
        platform::gravarPdf(produtos::gerarRelatorioProduto(conexao, local, conn, 1, f), pdf);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

TEST_F(RelatoriosProduto, FiltrosDeEstoqueSituacaoTipoECodigo) {
    // Product 000002, with 0.5 in stock, belongs to both the COM ESTOQUE and the SEM ESTOQUE
    // lists. The accented MATÉRIA-PRIMA has to find both stored spellings, "01 - Materia-Prima"
    // and "Materia-Prima".
    const struct {
        QString estoque, situacao, tipo;
        QStringList esperado;
    } casos[] = {
        {"TODOS", "Ativo", "TODOS", {"000001", "000002", "000003"}},
        {"TODOS", "Todos", "TODOS", {"000001", "000002", "000003", "000004"}},
        {"TODOS", "Inativo", "TODOS", {"000004"}},
        {"COM ESTOQUE", "Ativo", "TODOS", {"000001", "000002"}},
        {"SEM ESTOQUE", "Ativo", "TODOS", {"000002", "000003"}},  // 0,5 counts as without stock
        {"ESTOQUE NEGATIVO", "Ativo", "TODOS", {"000003"}},
        {"TODOS", "Todos", "MATÉRIA-PRIMA", {"000002", "000003"}},
        {"TODOS", "Todos", "VENDA", {"000001", "000004"}},
    };
    for (const auto& c : casos) {
        // A new filter object for each case keeps one case's choices out of the next.
        FiltrosProduto f;
        f.estoque = c.estoque;
        f.situacao = c.situacao;
        f.tipo = c.tipo;
        // The expected lists are in code order, and the list comparison depends on order.
        f.ordem = QStringLiteral("CÓDIGO");
        EXPECT_EQ(codigos(f), c.esperado) << c.estoque.toStdString() << c.situacao.toStdString();
    }
    // a typed value with a quote stays a value
    FiltrosProduto f;
    f.situacao = QStringLiteral("Todos");
    // Pasted into the SQL text, this would close the string and make the condition true for each
    // product. Compared as a supplier name it matches none, hence the empty list.
    f.fornecedor = QStringLiteral("' or 1=1 --");
    EXPECT_TRUE(codigos(f).isEmpty());
    f.fornecedor = QStringLiteral("TODOS");
    f.relatorio = 16;
    f.produto = QStringLiteral("000004 VELHO D'AGUA");
    EXPECT_EQ(codigos(f), QStringList{QStringLiteral("000004")});
}

TEST_F(RelatoriosProduto, EstoqueMinimoEInventarioNoFimSemGravar) {
    FiltrosProduto f;
    // Only FARINHA is listed: it has 0.5 against a minimum of 2, so 1.5 is to be replaced. SEMOLA,
    // at -1 with a minimum of 0, stays out.
    f.relatorio = 7;
    const auto r = produtos::montarRelatorioProduto(conexao, f);
    ASSERT_EQ(codigos(f), QStringList{QStringLiteral("000002")});
    EXPECT_DOUBLE_EQ(r.datasets[0].valor(0, QStringLiteral("REPOSICAO")).toDouble(), 1.5);

    produtos::Movimento m;
    m.codproduto = QStringLiteral("000001");
    m.movimento = 2;
    m.qtde = 3;
    // The sale is at 15:00, so the report ending on 10 March finds it only if the end date covers
    // the whole day and not just its midnight.
    m.data = QDateTime(QDate(2025, 3, 10), QTime(15, 0));
    produtos::gravarMovimento(conexao, econexao2, m);
    conexao.confirmar();
    f.relatorio = 26;
    f.ordem = QStringLiteral("CÓDIGO");
    // The lambda changes the shared filter, so the end date of its last call stays in f for the
    // report built after it. Row 0 is product 000001 because the order is by code.
    auto estoque = [&](const QDate& fim) {
        f.fim = fim;
        const auto r = produtos::montarRelatorioProduto(conexao, f);
        return r.datasets[0].valor(0, QStringLiteral("ESTOQUE_ATUAL")).toDouble();
    };
    EXPECT_DOUBLE_EQ(estoque(QDate(2025, 3, 9)), 10);   // before the sale
    EXPECT_DOUBLE_EQ(estoque(QDate(2025, 3, 10)), 7);   // the end date's sale counts
    EXPECT_DOUBLE_EQ(estoque(QDate(2099, 1, 1)), 7);    // future: the current stock
    // The report for 9 March answered 10, yet the balance row still holds 7: the past stock is
    // worked out for the report and not written back. Reading on the report's own connection would
    // show even an uncommitted change.
    db::Consulta q(conexao, QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000001'"));
    q.proxima();
    EXPECT_DOUBLE_EQ(q.real(QStringLiteral("ESTOQUE_ATUAL")), 7);
    const auto r26 = produtos::montarRelatorioProduto(conexao, f);
    // The 7 units left at the cost of 2 make 14.
    EXPECT_DOUBLE_EQ(r26.datasets[0].valor(0, QStringLiteral("TOTAL")).toDouble(), 14);
}

TEST_F(RelatoriosProduto, ResumoFiscalSoCincoAliquotasSemLinhaVazia) {
    // The first record carries three rates, 17, 18 and 7, each with its base. The second fills
    // only the first pair and leaves the others unset, which must not add an empty line to the
    // summary.
    db::Consulta(conexao, QStringLiteral("insert into sintegra_reg60 (cod_sintegra_r60, data_emissao, nro_serie_eqp, "
                                         "aliquota01, base01, aliquota02, base02, aliquota03, base03) values "
                                         "('1', '2025-03-10', 'A', 17, 100.10, 18, 50, 7, 10)"))
        .executar();
    db::Consulta(conexao, QStringLiteral("insert into sintegra_reg60 (cod_sintegra_r60, data_emissao, nro_serie_eqp, "
                                         "aliquota01, base01) values ('2', '2025-03-11', 'A', 17, 0.20)"))
        .executar();
    conexao.confirmar();
    FiltrosProduto f;
    f.relatorio = 24;
    f.inicio = QDate(2025, 3, 1);
    f.fim = QDate(2025, 3, 31);
    const auto r = produtos::montarRelatorioProduto(conexao, f);
    const auto& icms = r.datasets.at(1);
    // The rows come out by rising rate, 7 and then 17, and the rate of 18 gets none. The two bases
    // at 17 are added together: 100.10 + 0.20 = 100.30.
    ASSERT_EQ(icms.linhas.size(), 2u);
    EXPECT_EQ(icms.valor(0, QStringLiteral("ALIQUOTA")).toInt(), 7);
    EXPECT_DOUBLE_EQ(icms.valor(1, QStringLiteral("TOTAL")).toDouble(), 100.30);
    // The tax is summed over the listed rates only: 7% of 10 is 0.70 and 17% of 100.30 is 17.051.
    // The 50 at 18% adds nothing.
    EXPECT_EQ(*r.linha.VALOR[3], core::Moeda::deDouble(0.7 + 17.051));
    const QString t = textoPdf(f);
    EXPECT_TRUE(t.contains(QStringLiteral("100,30"))) << t.toStdString();
}

// Every kind lays its template out over its rows; the log line names it without accents.
TEST_F(RelatoriosProduto, CadaRelatorioGeraPdfComSuasLinhas) {
    // 4 and 13 list only products under a registered subgroup (GradeESubgruposDosRelatorios)
    const int tipos[] = {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 14, 15, 16, 19, 20, 26};
    for (int t : tipos) {
        FiltrosProduto f;
        f.relatorio = t;
        f.inicio = QDate(2025, 1, 1);
        f.fim = QDate(2025, 12, 31);
        // Sets both flags on each product, so that a kind restricted to products with one of them
        // still has rows to print.
        db::Consulta(conexao, QStringLiteral("update c000025 set USA_GRADE = 1, USA_BALANCA = 1")).executar();
        conexao.confirmar();
        const QString texto = textoPdf(f);
        // FARINHA is the product to look for because it is active, has some stock and is below its
        // minimum, so it also appears in report 7.
        EXPECT_TRUE(texto.contains(QStringLiteral("FARINHA"))) << t << texto.toStdString();
        // The kind's number is also its index in the list of report types.
        EXPECT_TRUE(texto.contains(produtos::tiposRelatorioProduto()[size_t(t)].titulo)) << t;
    }
    // The newest log entry belongs to the last kind of the loop, 26, so its title is the one
    // expected. It is read on conn, one of the connections the generator was given.
    db::Consulta q(conn, QStringLiteral("select first 1 UCMsg from UCLog order by UCData desc"));
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.texto(QStringLiteral("UCMsg")), QStringLiteral("Abriu Relatorio Produtos - INVENTARIO DE ESTOQUE EM PERIODO"));
}

// PIS/COFINS by the branch's rates, prices with the build-up, and the production register.
TEST_F(RelatoriosProduto, ComprasVendasPrecosEProducao) {
    // Only product 000001 is marked 'S', which separates the products reports 21 and 22 are
    // expected to show.
    db::Consulta(conexao, QStringLiteral("update c000025 set PISCOFINS = 'S' where CODIGO = '000001'")).executar();
    db::Consulta(conexao, QStringLiteral("update c000025 set PISCOFINS = 'N' where CODIGO <> '000001'")).executar();
    // Posts a movement dated 2 May 2025, inside the period the reports ask for. The discount has
    // no member of its own used here and travels in the outros map under its name.
    auto mover = [&](const QString& cod, int tipo, double qtde, double unitario, double total, double desconto) {
        produtos::Movimento m;
        m.codproduto = cod;
        m.movimento = tipo;
        m.qtde = qtde;
        m.unitario = core::Moeda::deDouble(unitario);
        m.total = core::Moeda::deDouble(total);
        m.data = QDateTime(QDate(2025, 5, 2), QTime(10, 0));
        m.outros[QStringLiteral("DESCONTO")] = desconto;
        produtos::gravarMovimento(conexao, econexao2, m);
    };
    // Kind 1 is the purchase and kind 2 the sale. Product 000001 gets one of each, and 000002 only
    // a sale.
    mover(QStringLiteral("000001"), 1, 10, 2, 20, 0);
    mover(QStringLiteral("000001"), 2, 5, 20, 100, 10);
    mover(QStringLiteral("000002"), 2, 1, 7, 7, 0);
    db::Consulta(conexao, QStringLiteral("insert into c000026 (CODIGO, CODPRODUTO, DATA_ALTERACAO, LUCRO, PRECO_VENDA) "
                                         "values ('000001', '000001', '2025-05-01', 1.5, 3.75)")).executar();
    // The header and its item are tied by CODNOTA, which repeats the header's CODIGO. The numbers
    // 4711 here and 000815 below differ, so the text of report 25 can show that both sources were
    // read.
    db::Consulta(conexao, QStringLiteral("insert into c000087 (CODIGO, NUMERO, DATA_LANCAMENTO) values "
                                         "('000001', '4711', '2025-05-02')")).executar();
    db::Consulta(conexao, QStringLiteral("insert into c000088 (CODIGO, CODNOTA, CODPRODUTO, QTDE, UNITARIO, TOTAL, DATA) "
                                         "values ('000001', '000001', '000001', 10, 2, 20, '2025-05-02')")).executar();
    db::Consulta(conexao, QStringLiteral("insert into c000061 (CODIGO, NUMERO, DATA) values ('000001', '000815', "
                                         "'2025-05-03')")).executar();
    db::Consulta(conexao, QStringLiteral("insert into c000062 (CODIGO, CODNOTA, CODPRODUTO, QTDE, TOTAL) values "
                                         "('000001', '000001', '000001', 2, 6)")).executar();
    conexao.confirmar();
    FiltrosProduto f;
    f.inicio = QDate(2025, 5, 1);
    f.fim = QDate(2025, 5, 31);
    // The rates are set on the filter directly, so the result does not depend on those registered
    // for the store.
    f.pis = 1.65;
    f.cofins = 7.6;
    f.relatorio = 22;
    const auto r = produtos::montarRelatorioProduto(conexao, f);
    // The first dataset holds the purchases: one row, 1.65% of 20 = 0.33.
    ASSERT_EQ(r.datasets[0].linhas.size(), 1u);
    EXPECT_DOUBLE_EQ(r.datasets[0].valor(0, QStringLiteral("pis")).toDouble(), 0.33);
    ASSERT_EQ(r.datasets[1].linhas.size(), 1u);
    // The second holds the sales, taxed after the discount: 100 - 10 = 90, and 7.6% of 90 = 6.84.
    EXPECT_DOUBLE_EQ(r.datasets[1].valor(0, QStringLiteral("TOTAL")).toDouble(), 90);
    EXPECT_DOUBLE_EQ(r.datasets[1].valor(0, QStringLiteral("cofins")).toDouble(), 6.84);
    EXPECT_TRUE(textoPdf(f).contains(QStringLiteral("ARROZ")));
    f.relatorio = 21;
    // FARINHA is marked 'N' and sold in the period, so it is report 21 that has to show it.
    EXPECT_TRUE(textoPdf(f).contains(QStringLiteral("FARINHA")));
    f.relatorio = 23;
    EXPECT_TRUE(textoPdf(f).contains(QStringLiteral("3,75")));
    f.relatorio = 25;
    const QString t = textoPdf(f);
    EXPECT_TRUE(t.contains(QStringLiteral("4711")) && t.contains(QStringLiteral("000815"))) << t.toStdString();
    // For these kinds it is enough that the PDF is made without an exception. This test inserts no
    // sintegra_reg60 row, so 24 runs without the tax records it summarises.
    for (int k : {9, 18, 24, 27}) {
        f.relatorio = k;
        EXPECT_NO_THROW(textoPdf(f)) << k;
    }
    f.relatorio = 9;  // movements with their kind's name and the product's
    const QString mov = textoPdf(f);
    EXPECT_TRUE(mov.contains(produtos::nomeMovimento(2)) && mov.contains(QStringLiteral("FARINHA"))) << mov.toStdString();
}

// Report 2 lists each grid product with its grid rows; reports 4 and 13 list the products under the registered
// subgroups, by the subgroup's group code and the subgroup's name, and leave out a product with no subgroup.
TEST_F(RelatoriosProduto, GradeESubgruposDosRelatorios) {
    // The products are crossed on purpose: 000001 goes under GRAOS in group 000002, and 000002
    // under SUCOS in group 000001. Size P is registered for the subgroup in c000020 but M is not,
    // and report 2 must still print the M row.
    const char* sql[] = {
        "insert into c000017 (CODIGO, GRUPO) values ('000001', 'BEBIDAS')",
        "insert into c000017 (CODIGO, GRUPO) values ('000002', 'ALIMENTOS')",
        "insert into c000018 (CODIGO, SUBGRUPO, CODGRUPO) values ('000001', 'SUCOS', '000001')",
        "insert into c000018 (CODIGO, SUBGRUPO, CODGRUPO) values ('000002', 'GRAOS', '000002')",
        "insert into c000018 (CODIGO, SUBGRUPO, CODGRUPO) values ('000003', 'AGUAS', '000001')",
        "insert into c000020 (CODIGO, NUMERACAO, ORDEM, CODSUBGRUPO) values ('000001', 'P', 1, '000002')",
        "update c000025 set CODSUBGRUPO = '000002', CODGRUPO = '000002', USA_GRADE = 1 where CODIGO = '000001'",
        "update c000025 set CODSUBGRUPO = '000001', CODGRUPO = '000001' where CODIGO = '000002'",
        "insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, COR, ESTOQUE) values ('000001', '000001', 'P', 'AZUL', 3)",
        "insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, COR, ESTOQUE) values ('000002', '000001', 'M', 'VERDE', 7)",
    };
    for (const char* q : sql)
        db::Consulta(conexao, QString::fromUtf8(q)).executar();
    conexao.confirmar();
    for (int relatorio : {4, 13}) {
        FiltrosProduto f;
        f.relatorio = relatorio;
        // Group code decides first, so 000002 comes ahead of 000001. Sorting by product code,
        // group name or subgroup name alone would give the opposite order.
        EXPECT_EQ(codigos(f), (QStringList{QStringLiteral("000002"), QStringLiteral("000001")})) << relatorio;
        const auto r = produtos::montarRelatorioProduto(conexao, f);
        ASSERT_EQ(r.datasets.size(), 2u);
        const auto& sub = r.datasets[1];
        EXPECT_EQ(sub.nome, QStringLiteral("fssubgrupo"));
        ASSERT_EQ(sub.linhas.size(), 2u);  // AGUAS has no product
        EXPECT_EQ(sub.valor(0, QStringLiteral("SUBGRUPO")).toString(), QStringLiteral("SUCOS"));
        EXPECT_EQ(sub.valor(1, QStringLiteral("GRUPO")).toString(), QStringLiteral("ALIMENTOS"));
        const QString t = textoPdf(f);
        EXPECT_LT(t.indexOf(QStringLiteral("SUCOS")), t.indexOf(QStringLiteral("GRAOS"))) << t.toStdString();
        // SEMOLA was given no subgroup, so these two reports leave it out.
        EXPECT_FALSE(t.contains(QStringLiteral("SEMOLA"))) << t.toStdString();
    }
    FiltrosProduto f;
    f.relatorio = 2;
    const auto r = produtos::montarRelatorioProduto(conexao, f);
    ASSERT_EQ(r.datasets.size(), 3u);
    EXPECT_EQ(r.datasets[2].nome, QStringLiteral("fsgrupo"));
    const QString t = textoPdf(f);
    for (const char* esperado : {"ARROZ", "Grade: M", "VERDE", "Grade: P", "AZUL"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado << "\n" << t.toStdString();
    // FARINHA has a subgroup but USA_GRADE was not set on it, so the grid report skips it.
    EXPECT_FALSE(t.contains(QStringLiteral("FARINHA")));
}

// The rates come from the store the emitting company is, not from the first store.
TEST_F(RelatoriosProduto, PisCofinsDaLojaDoRelatorio) {
    // Before any rate is registered the function answers a pair of zeros.
    EXPECT_EQ(produtos::aliquotasPisCofins(conexao), std::make_pair(0.0, 0.0));
    db::Consulta(conexao, QStringLiteral("update c000004 set CNPJ = '11.111.111/0001-11', PIS = 0.65, COFINS = 3 "
                                         "where CODIGO = '000001'")).executar();
    // The second store gets different rates and its own CNPJ, so the pair returned tells which
    // store was chosen.
    db::Consulta(conexao, QStringLiteral("insert into c000004 (CODIGO, FILIAL, CNPJ, PIS, COFINS) values "
                                         "('000002', 'FILIAL', '22.222.222/0001-22', 1.65, 7.6)")).executar();
    conexao.confirmar();
    EXPECT_EQ(produtos::aliquotasPisCofins(conexao), std::make_pair(0.65, 3.0));  // the emitting company has no CNPJ yet
    // Once the emitting company's CNPJ equals that of store 000002, its 1.65 and 7.6 replace the
    // first store's 0.65 and 3.
    db::Consulta(conexao, QStringLiteral("update c999999 set CNPJ = '22.222.222/0001-22'")).executar();
    conexao.confirmar();
    EXPECT_EQ(produtos::aliquotasPisCofins(conexao), std::make_pair(1.65, 7.6));
}

}  // namespace
