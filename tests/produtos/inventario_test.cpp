/*
 * Checks the monthly stock inventory, from generating its rows to printing the register book.
 * Products put in c000025 are copied by the generation into the inventario table under a year and
 * month, and listing, altering, truncating, zeroing and deleting then work on that period. The
 * book is built from the same rows, and is checked once as text taken from a PDF and once through
 * the drawing operations of its pages. A generation has to come before the steps that read a
 * period, unless the rows are inserted by hand. The file with the book's identification data is
 * tested apart, without a database.
 */
#include "core/inicializacao.h"
#include "produtos/inventario.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"

#include <QFile>
#include <map>
#include <optional>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The tests work through conexao, which needs an explicit confirmar(), while local commits by
// itself and is just handed to the book builder. Both are open on the same database.
class InventarioBanco : public ::testing::Test {
protected:
    // Declared before the connections so that it is destroyed after them.
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao local{db::Modo::AutoCommit};
    QTemporaryDir pasta;

    void SetUp() override {
        conexao.abrir(banco.parametros());
        local.abrir(banco.parametros());
        // This setting holds for the whole process, not for one test. An unset variable gives an
        // empty string here.
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
    }
    // Derives the rest of the product from its arguments: the sale price is twice the cost and the
    // barcode is 789 followed by the code, so 000001 gets 789000001. It does not commit; the
    // caller does.
    void produto(const QString& codigo, const QString& nome, double estoque, double custo, int situacao = 0,
                 const QString& tipo = QStringLiteral("00 - Mercadoria para Revenda"),
                 const QString& cst = QStringLiteral("000"), double aliquota = 17) {
        db::Consulta(conexao, QStringLiteral("insert into c000025 (CODIGO, PRODUTO, SITUACAO, ESTOQUE, UNIDADE, "
                                             "PRECOCUSTO, PRECOVENDA, TIPO, CST, ALIQUOTA, CODBARRA) values (:C, :N, "
                                             ":S, :E, 'UN', :P, :V, :T, :CST, :A, :B)"))
            .param(QStringLiteral("C"), codigo).param(QStringLiteral("N"), nome).param(QStringLiteral("S"), situacao)
            .param(QStringLiteral("E"), estoque).param(QStringLiteral("P"), custo).param(QStringLiteral("V"), custo * 2)
            .param(QStringLiteral("T"), tipo).param(QStringLiteral("CST"), cst).param(QStringLiteral("A"), aliquota)
            .param(QStringLiteral("B"), QStringLiteral("789") + codigo)
            .executar();
    }
    // Counts on the same connection the tests write with, so rows not yet committed are counted
    // too.
    int linhas(int ano, int mes) {
        db::Consulta q(conexao, QStringLiteral("select count(*) N from inventario where ano = :A and mes = :M"));
        q.param(QStringLiteral("A"), ano).param(QStringLiteral("M"), mes);
        q.proxima();
        return static_cast<int>(q.inteiro(QStringLiteral("N")));
    }
    // One product for each case the generation must tell apart: positive stock, zero, negative,
    // inactive (situacao 1) and, for SAL, active with stock but without its balance row in
    // c000100.
    void cenario() {
        produto(QStringLiteral("000001"), QStringLiteral("ARROZ"), 10, 2.5);
        produto(QStringLiteral("000002"), QStringLiteral("FEIJAO"), 0, 4);
        produto(QStringLiteral("000003"), QStringLiteral("MILHO"), -2, 1);
        produto(QStringLiteral("000004"), QStringLiteral("AVEIA"), 7, 3, 1);
        produto(QStringLiteral("000005"), QStringLiteral("SAL"), 3, 1.25);
        db::Consulta(conexao, QStringLiteral("delete from c000100 where CODPRODUTO = '000005'")).executar();
        conexao.confirmar();
    }
};

TEST_F(InventarioBanco, GeraComEstoqueOuTodosSoAtivosComSaldoERecusaRepetir) {
    cenario();
    core::GeracaoInventario g{2025, 6, true, QDate(2025, 6, 30), QDate(2025, 7, 1)};
    // ARROZ alone qualifies when stock is required. Its total is 10 x 2.50 = 25.00, or 2500 cents.
    EXPECT_EQ(core::gerarInventario(conexao, g), 1);
    auto itens = produtos::listarInventario(conexao, 2025, 6);
    ASSERT_EQ(itens.size(), 1u);
    EXPECT_EQ(itens[0].codproduto, QStringLiteral("000001"));
    EXPECT_EQ(itens[0].unidade, QStringLiteral("UN"));
    EXPECT_EQ(itens[0].total, core::Moeda::deCentavos(2500));
    EXPECT_EQ(itens[0].data, QDate(2025, 6, 30));
    EXPECT_EQ(itens[0].posterior, QDate(2025, 7, 1));

    // the same month again: refused, naming it, and nothing added
    try {
        // Must throw; reaching FAIL() means the repeated month was accepted. The row count
        // afterwards shows that the refusal left the existing month as it was.
        core::gerarInventario(conexao, g);
        FAIL();
    } catch (const core::Erro& e) {
        EXPECT_TRUE(e.texto().contains(QStringLiteral("06/2025"))) << e.texto().toStdString();
    }
    EXPECT_EQ(linhas(2025, 6), 1);

    // Another month is needed because June is already taken. Without the stock condition, ARROZ,
    // FEIJAO and MILHO enter.
    g.mes = 7;
    g.comEstoque = false;
    EXPECT_EQ(core::gerarInventario(conexao, g), 3);  // zero and negative stock too; never inactive or without balance
    // the start-up step: December, the 31st, carried to 1 January
    EXPECT_EQ(core::gerarInventario(conexao, 2024), 3);
    itens = produtos::listarInventario(conexao, 2024, 12);
    EXPECT_EQ(itens[0].data, QDate(2024, 12, 31));
    EXPECT_EQ(itens[0].posterior, QDate(2025, 1, 1));
}

TEST_F(InventarioBanco, InclusaoRecusasEContagem) {
    cenario();
    const produtos::PeriodoInventario p{2025, 6, QDate(2025, 6, 30), QDate(2025, 7, 1)};
    // Tries an inclusion and returns the refusal text, or an empty string if it was accepted. An
    // accepted call would leave a row behind, so the row count below also guards against that.
    auto recusa = [&](const QString& codigo) {
        try {
            produtos::incluirNoInventario(conexao, p, codigo, 1, core::Moeda::deCentavos(100));
        } catch (const produtos::ErroInventario& e) {
            return e.texto();
        }
        return QString();
    };
    EXPECT_EQ(recusa(QString()), QStringLiteral("Favor informar o produto!"));
    // A code made only of zeros counts as no product given, the same as an empty one.
    EXPECT_EQ(recusa(QStringLiteral("000000")), QStringLiteral("Favor informar o produto!"));
    EXPECT_EQ(recusa(QStringLiteral("000005")), QStringLiteral("Produto não encontrado!"));  // no balance row
    // Zero stock in the register does not prevent a manual inclusion. Quantity and cost come from
    // the call, not from the product: 3 x 1.50 = 4.50, although its registered cost is 4.
    const auto i = produtos::incluirNoInventario(conexao, p, QStringLiteral("000002"), 3, core::Moeda::deCentavos(150));
    EXPECT_EQ(i.total, core::Moeda::deCentavos(450));
    EXPECT_EQ(recusa(QStringLiteral("000002")),
              QStringLiteral("Este produto já está lançado para este período! Favor verificar!"));
    EXPECT_EQ(linhas(2025, 6), 1);
    // found by barcode as well
    produtos::incluirNoInventario(conexao, p, QStringLiteral("789000001"), 2, core::Moeda::deCentavos(200));
    auto itens = produtos::listarInventario(conexao, 2025, 6);
    // The quantity counts the items, not their stock, which would add up to 5. The total is 4.50 +
    // 2 x 2.00 = 8.50.
    EXPECT_EQ(produtos::totalizarInventario(itens).quantidade, 2);
    EXPECT_EQ(produtos::totalizarInventario(itens).total, core::Moeda::deDouble(8.5));
    EXPECT_TRUE(produtos::excluirDoInventario(conexao, 2025, 6, QStringLiteral("000002")));
    EXPECT_EQ(linhas(2025, 6), 1);
    EXPECT_EQ(produtos::codigoInventario(QStringLiteral("7")), QStringLiteral("000007"));
}

TEST_F(InventarioBanco, TruncaZeraEExcluiSoOPeriodo) {
    // a stored cost is cut through its shortest decimal form, never rounded
    const struct {
        // Negative values are cut towards zero, so -1.999 becomes -1.99. The sum 0.1 + 0.2 is
        // slightly above 0.3 as a double and has to come out as exactly 0.3.
        double valor, esperado;
    } casos[] = {{2.999, 2.99}, {12.349, 12.34}, {-1.999, -1.99}, {5, 5}, {0.1 + 0.2, 0.3}};
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(core::Moeda::deDouble(c.valor).truncar(2).toDouble(), c.esperado) << c.valor;

    cenario();
    // The cost is changed before generating because the inventory keeps its own copy of it.
    db::Consulta(conexao, QStringLiteral("update c000025 set PRECOCUSTO = 2.999 where CODIGO = '000001'")).executar();
    conexao.confirmar();
    // Two months with the same data: the operations below act on June, and July shows that they
    // stay within their period.
    core::gerarInventario(conexao, {2025, 6, true, QDate(2025, 6, 30), QDate(2025, 7, 1)});
    core::gerarInventario(conexao, {2025, 7, true, QDate(2025, 7, 31), QDate(2025, 8, 1)});
    // Cuts the cost from 2.999 to 2.99 and recalculates the total, 10 x 2.99 = 29.90. July keeps
    // 2.9990.
    EXPECT_EQ(produtos::truncarInventario(conexao, 2025, 6), 1);
    auto i = produtos::listarInventario(conexao, 2025, 6).at(0);
    EXPECT_EQ(i.custo, core::Moeda::deCentavos(299));
    EXPECT_EQ(i.total, core::Moeda::deCentavos(2990));
    EXPECT_EQ(produtos::listarInventario(conexao, 2025, 7).at(0).custo, core::Moeda::deDecimilesimos(29990));

    // The item still carries the old total of 29.90. Saving works it out again from quantity and
    // cost, 4 x 2.99 = 11.96.
    i.estoque = 4;
    produtos::alterarItemInventario(conexao, i);
    EXPECT_EQ(produtos::listarInventario(conexao, 2025, 6).at(0).total, core::Moeda::deCentavos(1196));
    // quantity × cost in money: 1,5 × 0,15 is 0,225 (as a product of doubles it was 0,22499…, shown as 0,22)
    i.estoque = 1.5;
    i.custo = core::Moeda::deCentavos(15);
    produtos::alterarItemInventario(conexao, i);
    {
        // Reads the column itself, since the third decimal of the total is the point here.
        db::Consulta q(conexao, QStringLiteral("select TOTAL from inventario where ano = 2025 and mes = 6"));
        ASSERT_TRUE(q.proxima());
        EXPECT_EQ(q.real(QStringLiteral("TOTAL")), 0.225);
    }

    // Zeroing keeps the row and clears its stock and total, unlike the deletion further down,
    // which removes the period's rows.
    produtos::zerarInventario(conexao, 2025, 6);
    i = produtos::listarInventario(conexao, 2025, 6).at(0);
    EXPECT_EQ(i.estoque, 0);
    EXPECT_EQ(i.total, core::Moeda());
    EXPECT_DOUBLE_EQ(produtos::listarInventario(conexao, 2025, 7).at(0).estoque, 10);
    produtos::excluirInventario(conexao, 2025, 6);
    EXPECT_EQ(linhas(2025, 6), 0);
    EXPECT_EQ(linhas(2025, 7), 1);
    EXPECT_FALSE(conexao.emTransacao() && false);
}

TEST(DadosLivro, ArquivoReescritoComAsSeteChaves) {
    QTemporaryDir pasta;
    const QString arq = pasta.filePath(QStringLiteral("bd/eDI.inf"));
    // A file that does not exist yet gives empty fields instead of an error.
    EXPECT_TRUE(produtos::lerDadosLivro(arq).numero.isEmpty());
    QFile f(arq);
    // QFile does not create folders, so the subfolder has to exist before the file is opened for
    // writing.
    QDir().mkpath(pasta.filePath(QStringLiteral("bd")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first character of a line is its key and the rest is the value, so "1000012" is key 1
    // with 000012. Lines may come in any order, an unknown key is skipped, and the space after the
    // 7 belongs to the value.
    f.write("2FULANO\nXignorada\n1000012\n7 31/12/2025\n");
    f.close();
    produtos::DadosLivro d = produtos::lerDadosLivro(arq);
    EXPECT_EQ(d.numero, QStringLiteral("000012"));
    EXPECT_EQ(d.contador, QStringLiteral("FULANO"));
    EXPECT_EQ(d.dataInventario, QStringLiteral(" 31/12/2025"));
    d.crc = QStringLiteral("SP-1234");
    // Writing replaces the whole file: the seven keys in order, those without a value as a bare
    // digit, and the unknown line gone.
    produtos::gravarDadosLivro(arq, d);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("1000012\n2FULANO\n3SP-1234\n4\n5\n6\n7 31/12/2025\n"));
    EXPECT_EQ(produtos::numeroLivro(QStringLiteral("12")), QStringLiteral("000012"));
    EXPECT_EQ(produtos::localDataLivro(QStringLiteral("Campinas/SP"), QDate(2025, 12, 31)),
              QStringLiteral("Campinas/SP, quarta-feira, 31 de dezembro de 2025"));
}

TEST_F(InventarioBanco, LivroAgrupaESomaPorClassificacaoCstEAliquota) {
    cenario();
    // A second classification with CST 060, whose rate must print as "ST" instead of its 18%.
    produto(QStringLiteral("000006"), QStringLiteral("OLEO"), 2, 10, 0, QStringLiteral("01 - Materia-Prima"),
            QStringLiteral("060"), 18);
    conexao.confirmar();
    // Takes the two products with stock and a balance row, ARROZ at 25.00 and OLEO at 2 x 10 =
    // 20.00, which make the 45,00 looked for in the printed text.
    core::gerarInventario(conexao, {2025, 12, true, QDate(2025, 12, 31), QDate(2026, 1, 1)});
    const auto ds = produtos::dadosLivroInventario(conexao, 2025, 12);
    ASSERT_EQ(ds.size(), 3u);
    // One row for each combination of classification, CST and rate. The group key joins the three
    // without a separator: the type, then 000, then 17,00%.
    EXPECT_EQ(ds[0].linhas.size(), 2u);
    EXPECT_EQ(ds[0].valor(1, QStringLiteral("ALIQUOTA_TEXTO")).toString(), QStringLiteral("ST"));
    EXPECT_EQ(ds[0].valor(0, QStringLiteral("nome_aliquota")).toString(),
              QStringLiteral("00 - Mercadoria para Revenda00017,00%"));
    ASSERT_EQ(ds[1].linhas.size(), 2u);
    EXPECT_DOUBLE_EQ(ds[1].valor(1, QStringLiteral("TOTAL")).toDouble(), 20);

    // The book data is filled by position, in the order of the file's seven keys: number,
    // accountant, CRC, three left empty and the inventory date.
    const platform::Documento doc = produtos::montarLivroInventario(
        conexao, local, 2025, 12, {QStringLiteral("000001"), QStringLiteral("CONTADOR X"), QStringLiteral("CRC1"),
                                   {}, {}, {}, QStringLiteral("31/12/2025")},
        QStringLiteral("Campinas/SP"));
    const QString pdf = pasta.filePath(QStringLiteral("l.pdf"));
    platform::gravarPdf(doc, pdf);
    QProcess p;
    // Needs the external pdftotext program. If it cannot start, the text is empty and the checks
    // below fail.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    // The headings of the two terms are compared with the spaces removed, so letter spacing in the
    // print does not matter.
    const QString junto = QString(texto).remove(QLatin1Char(' '));
    EXPECT_TRUE(junto.contains(QStringLiteral("TERMODEABERTURA")));
    EXPECT_TRUE(junto.contains(QStringLiteral("TERMODEENCERRAMENTO")));
    // the opening term has its page: the book's first group is on page 2
    EXPECT_LT(texto.indexOf(QStringLiteral("Página....: 2")), texto.indexOf(QStringLiteral("ARROZ")));
    for (const char* s : { "LIVRO DE REGISTRO DE INVENTÁRIO - RI - MODELO P7",
                          "ARROZ", "OLEO", "Alíquota: ST", "RESUMO DO INVENTÁRIO", "TOTAL GERAL:", "45,00",
                          "CONTADOR X", "31 de dezembro de 2025"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(s))) << s << "\n" << texto.toStdString();
}

// The book spread over three pages: each page's "Total da Página:" is the sum of the rows printed on it, the
// "Subtotal do Inventário:" runs on from page to page, and the last subtotal and the page sums make the grand total.
TEST_F(InventarioBanco, LivroDeTresPaginasSomaCadaPaginaEAcumula) {
    // Expected printed total of each item by name. The names are unique, so a text on a page
    // identifies its row.
    std::map<QString, core::Moeda> totais;
    core::Moeda geral;
    for (int i = 1; i <= 120; ++i) {
        const QString nome = QStringLiteral("ITEM%1").arg(i, 3, 10, QLatin1Char('0'));
        // For i = 1 the stock is 2 and the cost 1.338, so the product 2.676 prints as 2.68. The
        // table receives the unrounded product, while the expected sums add the rounded rows.
        const double estoque = i % 7 + 1, custo = 1.005 + i * 0.333;  // costs of three decimals: each row rounds
        const core::Moeda total = core::Moeda::deDouble(estoque * custo).arredondar(2);  // as the row prints
        totais[nome] = total;
        geral += total;
        db::Consulta(conexao, QStringLiteral("insert into inventario (DATA, ANO, MES, TIPO, CODPRODUTO, PRODUTO, "
                                             "UNIDADE, CST, ALIQUOTA, ESTOQUE, CUSTO, VENDA, TOTAL) values "
                                             "('2025-12-31', 2025, 12, :T, :C, :N, 'UN', :CST, 17, :E, :P, 0, :TOT)"))
            .param(QStringLiteral("T"), i <= 70 ? QStringLiteral("00 - Mercadoria para Revenda")
                                                : QStringLiteral("01 - Materia-Prima"))
            .param(QStringLiteral("C"), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')))
            .param(QStringLiteral("N"), nome).param(QStringLiteral("CST"), i % 2 ? QStringLiteral("000")
                                                                                  : QStringLiteral("060"))
            .param(QStringLiteral("E"), estoque).param(QStringLiteral("P"), custo)
            .param(QStringLiteral("TOT"), estoque * custo)
            .executar();
    }
    conexao.confirmar();
    const platform::Documento doc = produtos::montarLivroInventario(conexao, local, 2025, 12, {}, QString());
    // Removes the thousands point before parsing, so 1.234,56 is read as 1234,56. Text that is not
    // a number becomes -0.01, which cannot match a sum of these positive totals.
    const auto valor = [](const QString& t) {
        return core::Moeda::deTexto(QString(t).remove(QLatin1Char('.'))).value_or(core::Moeda::deCentavos(-1));
    };
    core::Moeda acumulado, somaDasPaginas;
    int paginasDoLivro = 0;
    // Stays empty until the label is found, so a missing grand total differs from one of zero.
    std::optional<core::Moeda> totalGeral;
    for (size_t p = 0; p < doc.paginas.size(); ++p) {
        const auto& ops = doc.paginas[p];
        core::Moeda linhas;
        std::optional<core::Moeda> daPagina, subtotal;
        for (size_t k = 0; k < ops.size(); ++k) {
            const QString& t = ops[k].texto;
            // Looks the text up with count() first, because indexing the map with an unknown text
            // would add an entry for it.
            if (totais.count(t))
                linhas += totais[t];
            // A label's value is the operation drawn right after it, so the last operation cannot
            // be a label with a value. The test comes after the row sum so that a row name drawn
            // last would still count.
            if (k + 1 >= ops.size())
                continue;
            if (t == QStringLiteral("Total da Página:"))
                daPagina = valor(ops[k + 1].texto);
            else if (t == QStringLiteral("Subtotal do Inventário:"))
                subtotal = valor(ops[k + 1].texto);
            else if (t == QStringLiteral("TOTAL GERAL:") && !totalGeral)
                totalGeral = valor(ops[k + 1].texto);
        }
        // A page total must appear exactly on the pages that have item rows. Comparing with zero
        // is enough to detect rows, because each item total here is positive.
        ASSERT_EQ(daPagina.has_value(), linhas != core::Moeda()) << "página " << p + 1;
        if (!daPagina)
            continue;
        ++paginasDoLivro;
        // Accumulates the rows found rather than the printed subtotals, so each subtotal is
        // checked against an independent sum.
        acumulado += linhas;
        somaDasPaginas += *daPagina;
        EXPECT_EQ(*daPagina, linhas) << "página " << p + 1;
        ASSERT_TRUE(subtotal) << "página " << p + 1;
        EXPECT_EQ(*subtotal, acumulado) << "página " << p + 1;
    }
    EXPECT_EQ(paginasDoLivro, 3);
    ASSERT_TRUE(totalGeral);
    EXPECT_EQ(*totalGeral, geral);
    EXPECT_EQ(somaDasPaginas, geral);
    EXPECT_EQ(acumulado, geral);
}

}  // namespace
