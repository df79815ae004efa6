/*
 * Exercises the price tools without their windows: bulk price changes, searches by product,
 * supplier, serial and batch, expiry lists with their printout, the DBF reader and the import of a
 * pharmacy price table. Each fixture test gets its own test database, one explicit connection and
 * a temporary folder set as the application directory. The usual path is to insert rows, call the
 * function under test on the same connection and check the returned value. Where a change must
 * have been committed, the price is read back through a second connection, so test data has to be
 * confirmed before that reader can see it.
 */
#include "core/erro.h"
#include "moeda/moeda.h"
#include "platform/caminhos.h"
#include "platform/dbf.h"
#include "produtos/atualiza_preco.h"
#include "produtos/consulta_preco.h"
#include "produtos/consulta_serial.h"
#include "produtos/importa_preco.h"
#include "produtos/validade.h"
#include "support/banco_teste.h"
#include "support/tabelas_origem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

using core::Moeda;

using teste::CampoTeste;
using teste::escreverDbf;

// The rows given to escreverDbf in the import test follow this order: barcode, the two prices,
// then the two texts.
const QList<CampoTeste> kCamposTabela = {{"MED_BARRA", 'C', 13, 0}, {"MED_PCO1", 'N', 12, 2}, {"MED_PLA1", 'N', 12, 2},
                                         {"MED_PRINCI", 'C', 80, 0}, {"MED_DES", 'C', 40, 0}};

class FerramentasPreco : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};

    void SetUp() override {
        // Files written to the application directory, such as the log checked in the price search
        // test, land in the temporary folder.
        platform::definirDiretorioAplicacao(pasta.path());
        conexao.abrir(banco.parametros());
    }

    // Inserts a product without confirming it. Each key of outros serves as both column and
    // parameter name: {"CODSUBGRUPO", "000001"} adds the column CODSUBGRUPO and the marker
    // :CODSUBGRUPO. Tests that read through lidoPorOutra() must call confirmar() first.
    void produto(const QString& codigo, const QString& nome, double custo, double venda,
                 const QVariantMap& outros = {}) {
        QStringList colunas{"CODIGO", "PRODUTO", "PRECOCUSTO", "PRECOVENDA"};
        QStringList marcas{":CODIGO", ":PRODUTO", ":PRECOCUSTO", ":PRECOVENDA"};
        for (auto it = outros.cbegin(); it != outros.cend(); ++it) {
            colunas << it.key();
            marcas << QLatin1Char(':') + it.key();
        }
        db::Consulta q(conexao, QStringLiteral("insert into c000025 (") + colunas.join(QLatin1Char(','))
                                    + QStringLiteral(") values (") + marcas.join(QLatin1Char(',')) + QLatin1Char(')'));
        q.param(QStringLiteral("CODIGO"), codigo).param(QStringLiteral("PRODUTO"), nome);
        q.param(QStringLiteral("PRECOCUSTO"), custo).param(QStringLiteral("PRECOVENDA"), venda);
        for (auto it = outros.cbegin(); it != outros.cend(); ++it)
            q.param(it.key(), it.value());
        q.executar();
    }
    // What another workstation reads: only committed values.
    QVariant lidoPorOutra(const QString& codigo, const QString& coluna) {
        db::Conexao outra(db::Modo::Explicito);
        outra.abrir(banco.parametros());
        // A column name cannot be a bound parameter, so it is joined into the text; the code is
        // bound.
        db::Consulta q(outra, QStringLiteral("select ") + coluna + QStringLiteral(" from c000025 where CODIGO = :C"));
        q.param(QStringLiteral("C"), codigo);
        return q.proxima() ? q.valor(0) : QVariant();
    }
};

TEST_F(FerramentasPreco, AtualizacaoPorSelecaoMarcaOCustoOuSobeAVendaOuFixaOValor) {
    // The old sale price of 99 is far from the result on purpose: the range update works from the
    // cost, 10 + 50 % = 15, and ignores it.
    produto(QStringLiteral("000010"), QStringLiteral("A"), 10, 99, {{"CODSUBGRUPO", "000001"}});
    produto(QStringLiteral("000011"), QStringLiteral("B"), 3.333, 20, {{"CODSUBGRUPO", "000001"}});
    produto(QStringLiteral("000012"), QStringLiteral("C"), 1, 1);
    produto(QStringLiteral("000013"), QStringLiteral("FORA"), 1, 7);
    conexao.confirmar();

    produtos::AtualizacaoPreco a;
    a.de = QStringLiteral("000010");
    a.ate = QStringLiteral("000012");
    a.percentual = 50;
    // Both ends of the range count, so 000010 to 000012 is three products and 000013 stays at 7.
    EXPECT_EQ(produtos::atualizarPrecos(conexao, a), 3);
    EXPECT_DOUBLE_EQ(lidoPorOutra(QStringLiteral("000010"), QStringLiteral("PRECOVENDA")).toDouble(), 15);
    // no rounding to cents: 3.333 + 50 %
    EXPECT_DOUBLE_EQ(lidoPorOutra(QStringLiteral("000011"), QStringLiteral("PRECOVENDA")).toDouble(), 4.9995);
    EXPECT_DOUBLE_EQ(lidoPorOutra(QStringLiteral("000013"), QStringLiteral("PRECOVENDA")).toDouble(), 7);

    // By subgroup the percentage goes on the current sale price instead of the cost: 15 + 10 % =
    // 16.5, where the cost would have given 11.
    produtos::AtualizacaoPreco s;
    s.selecao = produtos::SelecaoPreco::Subgrupo;
    s.codigo = QStringLiteral("000001");
    s.percentual = 10;
    produtos::atualizarPrecos(conexao, s);
    EXPECT_DOUBLE_EQ(lidoPorOutra(QStringLiteral("000010"), QStringLiteral("PRECOVENDA")).toDouble(), 16.5);
    EXPECT_DOUBLE_EQ(lidoPorOutra(QStringLiteral("000010"), QStringLiteral("PRECOCUSTO")).toDouble(), 10);

    // With a fixed value set, the price becomes 9.90 for the whole range, whatever the cost, and
    // the -1 is not applied as a percentage.
    a.percentual = -1;
    a.valor = Moeda::deCentavos(990);
    produtos::atualizarPrecos(conexao, a);
    for (const char* c : {"000010", "000011", "000012"})
        EXPECT_DOUBLE_EQ(lidoPorOutra(QString::fromLatin1(c), QStringLiteral("PRECOVENDA")).toDouble(), 9.9);
    // Without a value, -1 still gets past the check that refuses an unset percentage in the next
    // test. The range now takes in 000013, hence four products counted.
    a.valor = Moeda();
    a.ate = QStringLiteral("000013");
    EXPECT_EQ(produtos::atualizarPrecos(conexao, a), 4);  // walks them, changes nothing
    EXPECT_DOUBLE_EQ(lidoPorOutra(QStringLiteral("000013"), QStringLiteral("PRECOVENDA")).toDouble(), 7);
}

TEST_F(FerramentasPreco, AtualizacaoRecusaAntesDeGravarEFalhaDesfazTudo) {
    produto(QStringLiteral("000010"), QStringLiteral("A"), 10, 10);
    // A cost of 1e300 makes the calculation fail on the second product, after the first has had
    // its turn.
    produto(QStringLiteral("000011"), QStringLiteral("B"), 1e300, 10);
    conexao.confirmar();
    produtos::AtualizacaoPreco a;
    a.de = QStringLiteral("000010");
    a.ate = QStringLiteral("000011");
    // A try block instead of EXPECT_THROW, because the text of the message is checked too. FAIL()
    // returns from the test and throws nothing, so the catch below does not swallow it.
    try {
        produtos::atualizarPrecos(conexao, a);
        FAIL();
    } catch (const core::Erro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Favor informar o percentual!"));
    }
    a.percentual = 10;
    // The start now lies beyond the end, 000011, so the selection is empty; that is reported as an
    // error and not as a count of zero.
    a.de = QStringLiteral("000012");
    try {
        produtos::atualizarPrecos(conexao, a);
        FAIL();
    } catch (const core::Erro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Nenhum produto encontrado!"));
    }
    // the second product's price cannot be computed: the first one's change goes too
    a.de = QStringLiteral("000010");
    EXPECT_ANY_THROW(produtos::atualizarPrecos(conexao, a));
    EXPECT_DOUBLE_EQ(lidoPorOutra(QStringLiteral("000010"), QStringLiteral("PRECOVENDA")).toDouble(), 10);
    // This connection would see its own uncommitted 11 (10 + 10 %), which the other one cannot, so
    // both reads are needed to show that the change was undone.
    db::Consulta q(conexao, QStringLiteral("select PRECOVENDA from c000025 where CODIGO = '000010'"));
    ASSERT_TRUE(q.proxima());
    EXPECT_DOUBLE_EQ(q.real(QStringLiteral("PRECOVENDA")), 10);  // nothing left pending either
}

TEST_F(FerramentasPreco, ConsultaDePrecoListaSoAtivosComSaldo) {
    db::Consulta(conexao, QStringLiteral("insert into c000009 (CODIGO, NOME) values ('000001', 'DISTRIBUIDORA SOL')"))
        .executar();
    produto(QStringLiteral("000001"), QStringLiteral("ARROZ"), 1, 5, {{"CODFORNECEDOR", "000001"}, {"CODBARRA", "789100"}});
    // SITUACAO 1 alone keeps this product out of the lists below.
    produto(QStringLiteral("000002"), QStringLiteral("FEIJAO"), 1, 6, {{"SITUACAO", 1}});
    produto(QStringLiteral("000003"), QStringLiteral("ARROZ INTEGRAL"), 1, 7, {{"CODFORNECEDOR", "000001"}});
    // Without its c000100 row a product is not listed: "ARROZ INTEGRAL" also matches "arr" and has
    // the same supplier, yet no result below contains it.
    db::Consulta(conexao, QStringLiteral("delete from c000100 where CODPRODUTO = '000003'")).executar();
    produto(QStringLiteral("000004"), QStringLiteral("AÇÚCAR 100%"), 1, 8, {{"CODFORNECEDOR", "000001"}});
    conexao.confirmar();
    // Reduces the lines to their codes in the order received, so the comparisons check the sorting
    // as well.
    const auto codigos = [](const QList<produtos::LinhaConsultaPreco>& l) {
        QStringList r;
        for (const auto& x : l)
            r << x.codigo;
        return r;
    };
    using produtos::BuscaPreco;
    // "*" lists all that qualify, sorted by name: "AÇÚCAR" (000004) comes before "ARROZ" (000001).
    // An empty text, by contrast, lists nothing.
    EXPECT_EQ(codigos(produtos::consultarPrecos(conexao, BuscaPreco::Nome, QStringLiteral("*"), false)),
              (QStringList{"000004", "000001"}));
    EXPECT_TRUE(produtos::consultarPrecos(conexao, BuscaPreco::Nome, QString(), true).isEmpty());
    // Lower case finds the upper-case name.
    EXPECT_EQ(codigos(produtos::consultarPrecos(conexao, BuscaPreco::Nome, QStringLiteral("arr"), false)),
              QStringList{"000001"});
    // the typed text is a value, never a piece of the statement
    EXPECT_TRUE(produtos::consultarPrecos(conexao, BuscaPreco::Nome, QStringLiteral("' or 1=1 --"), true).isEmpty());
    // With true as the last argument the text may sit inside the value: "9100" is the tail of
    // "789100".
    EXPECT_EQ(codigos(produtos::consultarPrecos(conexao, BuscaPreco::CodBarras, QStringLiteral("9100"), true)),
              QStringList{"000001"});
    // a whole code, with the pattern's "%" around it
    EXPECT_EQ(codigos(produtos::consultarPrecos(conexao, BuscaPreco::Codigo, QStringLiteral("000001"), true)),
              QStringList{"000001"});
    const auto forn = produtos::consultarFornecedoresMarcas(conexao, BuscaPreco::Fornecedor, QStringLiteral("dist"), false);
    ASSERT_EQ(forn.size(), 1);
    // The first member of the pair is the key that selects the supplier's products, so the two
    // calls work as a chain.
    const auto doForn = produtos::produtosDoCadastro(conexao, BuscaPreco::Fornecedor, forn[0].first);
    EXPECT_EQ(codigos(doForn), (QStringList{"000004", "000001"}));
    // Index 1 is "ARROZ", second by name; its supplier's name comes from c000009 through the code
    // stored in the product.
    EXPECT_EQ(doForn[1].fornecedor, QStringLiteral("DISTRIBUIDORA SOL"));
    EXPECT_EQ(doForn[1].precovenda, Moeda::deCentavos(500));
    // a statement that fails lists nothing and is written to the log
    EXPECT_TRUE(produtos::consultarPrecos(conexao, BuscaPreco::Codigo, QString(300, u'\''), false).isEmpty());
    // The failure does not reach the caller as an exception, so the log in the application
    // directory is the only trace of it checked here.
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("logMANAGER.txt"))));
}

TEST_F(FerramentasPreco, SerialMostraOPrimeiroEOPrecoDeVendaDoProprioSerial) {
    produto(QStringLiteral("000001"), QStringLiteral("CELULAR"), 500, 900);
    auto serial = [&](const char* codigo, const char* numero, int situacao, double vendido) {
        db::Consulta(conexao, QStringLiteral("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO, PRECOCUSTO, "
                                             "PRECOVENDA, CLIENTE, CODVENDA) values (:C, '000001', :S, :SIT, 500, :V, "
                                             "'JOAO', '000777')"))
            .param(QStringLiteral("C"), QString::fromLatin1(codigo))
            .param(QStringLiteral("S"), QString::fromLatin1(numero))
            .param(QStringLiteral("SIT"), situacao)
            .param(QStringLiteral("V"), vendido)
            .executar();
    };
    // Stored in reverse order, so that "ABC-1" cannot come first merely because it was inserted
    // first. Both serials match the prefix "ABC".
    serial("000002", "ABC-2", 1, 0);
    serial("000001", "ABC-1", 2, 850);
    const auto s = produtos::consultarSerial(conexao, QStringLiteral("ABC"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->serial, QStringLiteral("ABC-1"));
    EXPECT_EQ(s->situacao, 2);
    // The serial's own sale price, 850, is kept apart from the product's current price, 900.
    EXPECT_EQ(s->precoSerial, Moeda::deCentavos(85000));
    EXPECT_EQ(s->precoProduto, Moeda::deCentavos(90000));
    EXPECT_EQ(s->cliente, QStringLiteral("JOAO"));
    EXPECT_FALSE(produtos::consultarSerial(conexao, QStringLiteral("%")));  // a prefix, not a pattern
    EXPECT_FALSE(produtos::consultarSerial(conexao, QStringLiteral("XYZ")));
}

TEST_F(FerramentasPreco, LoteListaAsVendasComClienteEOEstoqueDoLote) {
    // rdb$database is Firebird's one-row system table, so each select adds one row and the union
    // creates customers 000001 to 000003.
    db::Consulta(conexao, QStringLiteral("insert into c000007 (CODIGO, NOME) select '00000' || x, 'CLIENTE ' || x from "
                                         "(select 1 as x from rdb$database union all select 2 from rdb$database "
                                         "union all select 3 from rdb$database)"))
        .executar();
    produto(QStringLiteral("000001"), QStringLiteral("DIPIRONA"), 1, 2);
    int n = 0;
    // Five sales: three with a customer in batch L-77, one in the same batch with an empty
    // customer, and one in L-OUTRO. Only the first three are expected for L-77.
    for (const char* cliente : {"000001", "000002", "000003", "", "000001"}) {
        ++n;
        db::Consulta(conexao, QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO, CODCLIENTE, LOTE_FABRICACAO, "
                                             "QTDE, MOVIMENTO) values (:C, '000001', :CLI, :L, 1, 2)"))
            .param(QStringLiteral("C"), QString::number(n).rightJustified(6, u'0'))
            .param(QStringLiteral("CLI"), QString::fromLatin1(cliente))
            .param(QStringLiteral("L"), n == 5 ? QStringLiteral("L-OUTRO") : QStringLiteral("L-77"))
            .executar();
    }
    db::Consulta(conexao, QStringLiteral("insert into c000131 (CODIGO, CODPRODUTO, LOTE, ESTOQUE) "
                                         "values ('000001', '000001', 'L-77', 12.5)"))
        .executar();
    const auto l = produtos::consultarLote(conexao, QStringLiteral("L-77"));
    EXPECT_EQ(l.vendas.size(), 3);
    ASSERT_TRUE(l.estoque);
    EXPECT_DOUBLE_EQ(*l.estoque, 12.5);
    // The batch has a sale but no c000131 row, so its stock is absent, which is not the same as a
    // stock of zero.
    EXPECT_FALSE(produtos::consultarLote(conexao, QStringLiteral("L-OUTRO")).estoque);
    EXPECT_TRUE(produtos::consultarLote(conexao, QStringLiteral("NENHUM")).vendas.isEmpty());
}

TEST_F(FerramentasPreco, ValidadeDeHojeJaEstaVencida) {
    const QDate hoje(2026, 5, 10);
    produto(QStringLiteral("000001"), QStringLiteral("COM VALIDADE"), 1, 1, {{"LOTE_VALIDADE", QDateTime(hoje, QTime(0, 0))}});
    produto(QStringLiteral("000002"), QStringLiteral("SEM VALIDADE"), 1, 1);
    auto item = [&](const char* codigo, const QVariant& validade) {
        db::Consulta(conexao, QStringLiteral("insert into c000088 (CODIGO, CODPRODUTO, LOTE_FABRICACAO, LOTE_VALIDADE) "
                                             "values (:C, '000001', 'L1', :V)"))
            .param(QStringLiteral("C"), QString::fromLatin1(codigo))
            .param(QStringLiteral("V"), validade)
            .executar();
    };
    // The time of day does not matter: 15:30 today is already expired, while midnight tomorrow is
    // still to come.
    item("000001", QDateTime(hoje, QTime(15, 30)));
    item("000002", QDateTime(hoje.addDays(1), QTime(0, 0)));
    item("000003", QVariant());
    using produtos::FiltroValidade;
    // Returns the number of lines, not their codes.
    const auto codigos = [](const QList<produtos::LinhaValidade>& l) {
        QStringList r;
        for (const auto& x : l)
            r << x.entrada.toString() + x.lote;
        return r.size();
    };
    // Takes the date from the product itself, so the product without LOTE_VALIDADE is missing.
    EXPECT_EQ(produtos::ultimasValidades(conexao).size(), 1);
    EXPECT_EQ(codigos(produtos::validadesCompras(conexao, FiltroValidade::Todos, hoje)), 2);
    const auto vencidos = produtos::validadesCompras(conexao, FiltroValidade::Vencidos, hoje);
    ASSERT_EQ(vencidos.size(), 1);
    EXPECT_EQ(vencidos[0].validade.date(), hoje);
    EXPECT_EQ(vencidos[0].produto, QStringLiteral("COM VALIDADE"));
    const auto aVencer = produtos::validadesCompras(conexao, FiltroValidade::AVencer, hoje);
    ASSERT_EQ(aVencer.size(), 1);
    EXPECT_EQ(aVencer[0].validade.date(), hoje.addDays(1));

    // the second page's printout: the work row's heading over the batches listed
    platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
    // The printout takes a second connection for its work row; here both are open on the same test
    // database. The application directory has just moved from the temporary folder to the one
    // named in OMBRISA_FONTES.
    db::Conexao local(db::Modo::Explicito);
    local.abrir(banco.parametros());
    const platform::Documento doc =
        produtos::imprimirValidades(conexao, local, true, produtos::ultimasValidades(conexao), vencidos);
    QStringList textos;
    // Flattens the drawing operations of all pages into one list of texts, so the checks do not
    // depend on position or page.
    for (const auto& pagina : doc.paginas)
        for (const auto& op : pagina)
            textos << op.texto;
    EXPECT_TRUE(textos.contains(QStringLiteral("RELAÇÃO DE PRODUTOS / DATA DE VALIDADE")));
    EXPECT_TRUE(textos.contains(QStringLiteral("COM VALIDADE")));
    EXPECT_TRUE(textos.contains(QStringLiteral("10/05/2026")));
}

TEST(TabelaDbf, LeCamposRegistrosExcluidosETipos) {
    QTemporaryDir d;
    const QString arq = d.filePath(QStringLiteral("t.dbf"));
    // The second record is marked as deleted and holds blanks plus "?", the DBF sign for a logical
    // value not filled in.
    escreverDbf(arq, {{"NOME", 'C', 10, 0}, {"VALOR", 'N', 8, 2}, {"DIA", 'D', 8, 0}, {"OK", 'L', 1, 0}},
                {{"ABC", "12.50", "20260131", "T"}, {"", "", "", "?"}}, {false, true});
    const platform::TabelaDbf t(arq);
    // A deleted record still counts and can be read; whoever walks the table has to ask
    // excluido().
    EXPECT_EQ(t.registros(), 2);
    EXPECT_EQ(t.campos().size(), 4);
    // The field is found although its name is given in lower case.
    EXPECT_EQ(t.valor(0, QStringLiteral("nome")).toString(), QStringLiteral("ABC"));
    EXPECT_DOUBLE_EQ(t.valor(0, QStringLiteral("VALOR")).toDouble(), 12.5);
    EXPECT_EQ(t.valor(0, QStringLiteral("DIA")).toDate(), QDate(2026, 1, 31));
    EXPECT_TRUE(t.valor(0, QStringLiteral("OK")).toBool());
    EXPECT_FALSE(t.excluido(0));
    EXPECT_TRUE(t.excluido(1));
    // A blank number and a "?" logical come back null, not as 0 or false.
    EXPECT_TRUE(t.valor(1, QStringLiteral("VALOR")).isNull());
    EXPECT_TRUE(t.valor(1, QStringLiteral("OK")).isNull());
    EXPECT_THROW(t.valor(0, QStringLiteral("NADA")), platform::ErroDbf);

    // Twenty bytes are fewer than the 32 of a DBF header, so the constructor must throw, just as
    // it does for a missing file.
    QFile curto(d.filePath(QStringLiteral("curto.dbf")));
    ASSERT_TRUE(curto.open(QIODevice::WriteOnly));
    curto.write(QByteArray(20, '\x03'));
    curto.close();
    EXPECT_THROW(platform::TabelaDbf(curto.fileName()), platform::ErroDbf);
    EXPECT_THROW(platform::TabelaDbf(d.filePath(QStringLiteral("nao.dbf"))), platform::ErroDbf);
}

TEST_F(FerramentasPreco, ImportacaoDaTabelaDeFarmacia) {
    QDir(pasta.path()).mkpath(QStringLiteral("abcfarma"));
    const QString arq = pasta.filePath(QStringLiteral("abcfarma/tabela.dbf"));
    // Each row sets up one case: a normal one, one whose barcode is repeated by the next with
    // other prices, one with an empty MED_DES and one with an unreadable price.
    escreverDbf(arq, kCamposTabela,
                {{"7890000000001", "50.00", "30.00", "DIPIRONA SODICA", "NOVALGINA"},
                 {"7890000000002", "12.34", "6.17", "PARACETAMOL", "TYLENOL"},
                 {"7890000000002", "99.00", "99.00", "OUTRA LINHA", "REPETIDO"},
                 {"7890000000003", "1.00", "1.00", "SEM DESCRICAO", ""},
                 {"7890000000004", "abc", "1.00", "PRECO RUIM", "QUEBRADO"}});
    // PRECO_PROMOCAO divides the table's prices: 50.00 / 10 gives a sale price of 5 and 30.00 / 10
    // a cost of 3. The product below has none and takes 12.34 whole.
    produto(QStringLiteral("000001"), QStringLiteral("NOVALGINA CX 10"), 1, 1,
            {{"CODBARRA", "7890000000001"}, {"PRECO_PROMOCAO", 10}});
    // An AUTO_APLICACAO already filled in must survive the import, while the empty one of 000001
    // receives "DIPIRONA SODICA".
    produto(QStringLiteral("000002"), QStringLiteral("TYLENOL"), 1, 1,
            {{"CODBARRA", "7890000000002"}, {"AUTO_APLICACAO", "JA TINHA"}});
    produto(QStringLiteral("000003"), QStringLiteral("SEM DESCRICAO"), 1, 1, {{"CODBARRA", "7890000000003"}});
    produto(QStringLiteral("000004"), QStringLiteral("PRECO QUEBRADO"), 2, 2, {{"CODBARRA", "7890000000004"}});
    // Five products without a barcode bring the total to ten, so 000123 is reported at index 9.
    for (int i = 5; i <= 9; ++i)
        produto(QString::number(i).rightJustified(6, u'0'), QStringLiteral("OUTRO"), 1, 1);
    produto(QStringLiteral("000123"), QStringLiteral("PRODUTO FORA DA TABELA"), 4, 4, {{"CODBARRA", "123"}});
    conexao.confirmar();

    QStringList linhas;
    // The first path is the file opened; the second is only the name shown to the user, as the
    // error at the end of the test proves.
    const auto r = produtos::importarTabelaFarmacia(conexao, arq, QStringLiteral("C:\\abcfarma\\tabela.dbf"),
                                                    [&](const QString& l, int, int) { linhas << l; });
    EXPECT_EQ(r.atualizados, 2);
    // The callback receives the same lines, in the same order, as the result returns at the end.
    EXPECT_EQ(r.linhas, linhas);
    EXPECT_EQ(linhas.size(), 10);
    // The name is padded to 40 characters, which keeps the status column aligned.
    EXPECT_EQ(linhas[0], QStringLiteral("000001 | NOVALGINA CX 10                         ...  ATUALIZADO!"));
    EXPECT_EQ(linhas[2], QStringLiteral("000003 | SEM DESCRICAO                           ...  Não atualizado!"));
    EXPECT_EQ(linhas[3], QStringLiteral("000004 | PRECO QUEBRADO                          ...  Barras inválida!"));
    EXPECT_EQ(linhas[9], QStringLiteral("000123 | ") + QStringLiteral("PRODUTO FORA DA TABELA").leftJustified(40)
                             + QStringLiteral("...  Não atualizado!"));
    EXPECT_DOUBLE_EQ(lidoPorOutra(QStringLiteral("000001"), QStringLiteral("PRECOVENDA")).toDouble(), 5);
    EXPECT_DOUBLE_EQ(lidoPorOutra(QStringLiteral("000001"), QStringLiteral("PRECOCUSTO")).toDouble(), 3);
    EXPECT_EQ(lidoPorOutra(QStringLiteral("000001"), QStringLiteral("AUTO_APLICACAO")).toString(),
              QStringLiteral("DIPIRONA SODICA"));
    // The first row for a repeated barcode wins: 12.34, not the 99.00 of the later one.
    EXPECT_DOUBLE_EQ(lidoPorOutra(QStringLiteral("000002"), QStringLiteral("PRECOVENDA")).toDouble(), 12.34);
    EXPECT_EQ(lidoPorOutra(QStringLiteral("000002"), QStringLiteral("AUTO_APLICACAO")).toString(),
              QStringLiteral("JA TINHA"));
    // The unreadable price leaves this product at 2 and does not stop the import, since later
    // products are still reported.
    EXPECT_DOUBLE_EQ(lidoPorOutra(QStringLiteral("000004"), QStringLiteral("PRECOVENDA")).toDouble(), 2);
    EXPECT_DOUBLE_EQ(lidoPorOutra(QStringLiteral("000123"), QStringLiteral("PRECOVENDA")).toDouble(), 4);
    EXPECT_EQ(produtos::mensagemImportacao(3), QStringLiteral("Atualização feita com sucesso!\nQuantidade: 3"));

    try {
        produtos::importarTabelaFarmacia(conexao, pasta.filePath(QStringLiteral("nada.dbf")),
                                         QStringLiteral("C:\\abcfarma\\tabela.dbf"));
        FAIL();
    } catch (const core::Erro& e) {
        EXPECT_EQ(e.texto(),
                  QStringLiteral("Não foi possível conectar ao arquivo \"C:\\abcfarma\\tabela.dbf\"! Favor verificar!"));
    }
}

}  // namespace
