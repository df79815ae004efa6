/*
 * Checks how a supplier's electronic invoice becomes a purchase: first the pure conversions of tax
 * codes, costs, margins and grid edits, then the whole path against a Firebird test database. That
 * path has a fixed order: the XML is read and imported into an in-memory object, the review checks
 * that object and asks its questions through scripted dialogs, and the save writes supplier, note,
 * items, stock and payables. The database tests work with two connections, one with explicit
 * transactions and one with auto-commit, and read results through a third that sees committed
 * rows. The last test runs two stations in threads, so that their saves compete.
 */
#include "compras/importa_nfe.h"
#include "core/codigos.h"
#include "core/formatos.h"
#include "nfe/conversao_impostos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "support/servidor_firebird.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace compras;
using core::Moeda;

Moeda m(double v) { return Moeda::deDouble(v); }

// Reads the sample note afresh on each call, so a test can alter its own copy of the bytes. A
// failed open is recorded as a test failure but doesn't stop the function, and the caller then
// goes on with whatever readAll returns.
QByteArray fixture() {
    // OMBRISA_FONTES must hold the root of the source tree, because the path below it is appended
    // as it stands.
    QFile f(qEnvironmentVariable("OMBRISA_FONTES") + QStringLiteral("/tests/compras/xml/nota_fornecedor.xml"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// The date handed to the item builder, the import and the save, so their date argument is the same
// on every run.
const QDate kHoje{2026, 12, 15};

// Three lookups driven by tables. An empty expected CST means that the note's tax group has no
// code to carry over, as for cst45 and cstPart10.
TEST(ItensImportados, CodigosDeImpostoEDeOperacao) {
    const struct {
        nfe::TpcnCSTIcms cst;
        nfe::TpcnCSOSNIcms csosn;
        const char* esperado;
    } csts[] = {
        {nfe::cst00, nfe::csosnVazio, "000"}, {nfe::cst10, nfe::csosnVazio, "010"},
        {nfe::cst41, nfe::csosnVazio, "041"}, {nfe::cst60, nfe::csosnVazio, "060"},
        {nfe::cst90, nfe::csosnVazio, "090"}, {nfe::cst45, nfe::csosnVazio, ""},
        {nfe::cstPart10, nfe::csosnVazio, ""}, {nfe::cst00, nfe::csosn102, ""},  // Simples Nacional: no CST
    };
    for (const auto& c : csts) {
        nfe::TICMS icms;
        icms.CST = c.cst;
        icms.CSOSN = c.csosn;
        EXPECT_EQ(cstDaNota(icms), QLatin1String(c.esperado)) << nfe::CSTIcmsToStr(c.cst).toStdString();
    }
    // Outgoing operations of the supplier become incoming ones: a leading 5 turns into 1 and a
    // leading 6 into 2. The rest isn't kept digit by digit, since 5405 gives 1403 and 6910 gives
    // 2102. A code such as 5949 comes back unchanged.
    const std::pair<const char*, const char*> cfops[] = {
        {"5403", "1403"}, {"5405", "1403"}, {"5401", "1401"}, {"5102", "1102"}, {"6102", "2102"},
        {"6910", "2102"}, {"5911", "1102"}, {"6403", "2403"}, {"6401", "2401"}, {"5949", "5949"},
    };
    for (const auto& [de, para] : cfops)
        EXPECT_EQ(cfopEntradaDaNota(QLatin1String(de)), QLatin1String(para)) << de;
    // The CST picks both the situation letter and the CSOSN. The empty CST gives the same pair as
    // 020, so a note line without a code still gets a usable T and 102.
    const std::pair<const char*, SituacaoDoCst> situacoes[] = {
        {"060", {u"F"_qs, u"101"_qs}}, {"010", {u"F"_qs, u"101"_qs}}, {"030", {u"I"_qs, u"300"_qs}},
        {"090", {u"N"_qs, u"400"_qs}}, {"041", {u"N"_qs, u"400"_qs}}, {"", {u"T"_qs, u"102"_qs}},
        {"020", {u"T"_qs, u"102"_qs}},
    };
    for (const auto& [cst, s] : situacoes) {
        EXPECT_EQ(situacaoDoCst(QLatin1String(cst)).situacao, s.situacao) << cst;
        EXPECT_EQ(situacaoDoCst(QLatin1String(cst)).csosn, s.csosn) << cst;
    }
}

// Builds one note line with item number 3 and no medicine batch. Quantity, goods total, freight
// and substitution tax vary by parameter; the other values are fixed, and the tests below expect
// results derived from them.
nfe::TDetCollectionItem det(double qtde, double total, double frete, double st) {
    nfe::TDetCollectionItem d;
    d.Prod.nItem = 3;
    d.Prod.cProd = QStringLiteral("CX-1");
    d.Prod.xProd = QStringLiteral("Biscoito");
    // the taxable side counts the units inside the box: only the commercial side is taken
    d.Prod.uCom = QStringLiteral("CXA12");
    d.Prod.uTrib = QStringLiteral("UN");
    d.Prod.qTrib = m(qtde * 12);
    d.Prod.CFOP = QStringLiteral("5102");
    d.Prod.qCom = m(qtde);
    d.Prod.vProd = m(total);
    d.Prod.vFrete = m(frete);
    d.Imposto.ICMS.CST = nfe::cst10;
    d.Imposto.ICMS.pRedBC = m(61.11);
    d.Imposto.ICMS.vICMSST = m(st);
    return d;
}

// The cost is goods plus freight plus substitution, divided by the quantity and then by the
// fraction, which is the number of stock units in one purchased unit. The margin is taken over the
// cost: 13.20 against 11 is 2.20 / 11, or 20 percent.
TEST(ItensImportados, CustoPorUnidadeDeEstoquePrecoEMargem) {
    const struct {
        const char* caso;
        double fracao, st, precoCasado;
        OrigemArquivo origem;
        double custo, preco, margem, unitario;
    } casos[] = {
        // (120 + 12) / 1 / 12
        {"caixa de 12 sem preço: preço = custo", 12, 0, 0, OrigemArquivo::Computador, 11, 11, 0, 120},
        // the substitution share per stock unit too: (132 + 24) / 12
        {"com substituição", 12, 24, 0, OrigemArquivo::Computador, 13, 13, 0, 120},
        {"arquivo baixado: o unitário leva a substituição", 12, 24, 0, OrigemArquivo::Baixado, 13, 13, 0, 144},
        {"preço do produto casado", 12, 0, 13.2, OrigemArquivo::Computador, 11, 13.2, 20, 120},
        {"fração 1", 1, 0, 0, OrigemArquivo::Computador, 132, 132, 0, 120},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ProdutoCasado casado;
        casado.fracao = c.fracao;
        // A zero here stands for a matched product without a price, and the expected sale price is
        // then the cost, with margin 0.
        casado.precoVenda = m(c.precoCasado);
        casado.codbarra = QStringLiteral("7891000100103");
        QStringList log;
        const ItemEntrada i = itemDaNota(det(1, 120, 12, c.st), casado, u"000777"_qs, u"000050"_qs, u"000123"_qs,
                                         u"000001"_qs, kHoje, c.origem, &log);
        EXPECT_EQ(i.precocusto, m(c.custo));
        EXPECT_EQ(i.precovenda, m(c.preco));
        EXPECT_NEAR(i.pmargem, c.margem, 1e-9);
        // The unit value is per purchased box and leaves freight out: 120 for a file from the
        // computer. For a downloaded file the substitution is added, 120 + 24 = 144, while the
        // cost is 13 either way.
        EXPECT_EQ(i.unitario, m(c.unitario));
        EXPECT_EQ(i.item, QStringLiteral("003"));
        EXPECT_EQ(i.cst, QStringLiteral("010"));
        EXPECT_EQ(i.cfop, QStringLiteral("1102"));
        // The note's reduction of 61.11 isn't copied as it stands: the item field is expected to
        // hold 7.
        EXPECT_EQ(i.icms_reducao, 7);
        EXPECT_EQ(i.un_compra, QStringLiteral("CXA12"));
        EXPECT_EQ(i.un_fracao, QStringLiteral("CX"));
        EXPECT_EQ(i.codlancamento, QStringLiteral("CX-1"));
        EXPECT_EQ(i.produto, QStringLiteral("Biscoito"));
        EXPECT_TRUE(log.isEmpty());
    }
}

// Both values must be above zero before an item is built, since the quantity divides the cost. The
// refusal names the item by its padded number and description, so the user can find the line. In
// the second case freight and substitution are zero too, otherwise the cost wouldn't be zero.
TEST(ItensImportados, QuantidadeOuCustoZeroRecusaNomeandoOItem) {
    for (const auto& [qtde, total, trecho] :
         {std::tuple{0.0, 120.0, "quantidade zero"}, std::tuple{2.0, 0.0, "custo zero"}}) {
        try {
            itemDaNota(det(qtde, total, 0, 0), ProdutoCasado{}, u"000777"_qs, u"000050"_qs, u"000123"_qs,
                       u"000001"_qs, kHoje, OrigemArquivo::Computador);
            ADD_FAILURE() << trecho;
        } catch (const Recusa& r) {
            EXPECT_TRUE(r.texto().contains(QStringLiteral("003 (Biscoito)"))) << r.texto().toStdString();
            EXPECT_TRUE(r.texto().contains(QLatin1String(trecho))) << r.texto().toStdString();
        }
    }
}

// The steps share one item and build on each other: each edit reads the fields left by the step
// before it, so their order matters.
TEST(ItensImportados, EdicoesDaGradeDeMargemPrecoEFracao) {
    ItemEntrada i;
    i.qtde = 1;
    i.fracao = 1;
    i.total = m(10);
    i.precocusto = m(10);
    i.pmargem = 30;
    // The margin edit works over the cost: 10 plus 30 percent is 13. The price edit below is its
    // inverse, (13 - 10) / 10, and must restore the 30 that was cleared.
    editarMargem(i);
    EXPECT_EQ(i.precovenda, m(13));
    i.pmargem = 0;
    editarPreco(i);
    EXPECT_NEAR(i.pmargem, 30, 1e-9);
    // the fraction cell takes the margin on the sale price
    i.fracao = 0;
    // A fraction of zero is raised to 1 before it divides. With margin 30 the price becomes 10 /
    // 0.7, about 14.29, where the margin edit gave 13 for the same figures.
    editarFracao(i);
    EXPECT_EQ(i.fracao, 1);
    EXPECT_EQ(i.precovenda, m(10) / 0.7);
    i.fracao = 2;
    i.pmargem = 0;
    // The cost is worked out again from the line total: 10 / 1 / 2 = 5. With margin 0 the price
    // equals it.
    editarFracao(i);
    EXPECT_EQ(i.precocusto, m(5));
    EXPECT_EQ(i.precovenda, m(5));
    i.precocusto = Moeda();
    i.precovenda = m(13);
    // With a zero cost there is nothing to divide the price by, so the margin must be 0 and not an
    // infinite value.
    editarPreco(i);
    EXPECT_EQ(i.pmargem, 0);

    QList<ItemEntrada> itens(3, ItemEntrada{});
    for (ItemEntrada& x : itens)
        x.precocusto = m(8);
    // One margin is applied to the whole list, each price coming from its own cost: 8 plus 25
    // percent is 10.
    aplicarMargem(itens, 25);
    for (const ItemEntrada& x : itens) {
        EXPECT_EQ(x.precovenda, m(10));
        EXPECT_EQ(x.pmargem, 25);
    }
}

// The batch number is cut to fit the item but goes to the log whole. The log lines have a fixed
// order and hold formatted text: three decimals for the quantity, two for the price, day first for
// the date.
TEST(ItensImportados, ItemDeMedicamentoLevaOLoteEAsLinhasDoLog) {
    nfe::TDetCollectionItem d = det(1, 10, 0, 0);
    // New adds the batch to the collection inside the note line and the reference points at that
    // element, so filling it in changes the line itself.
    auto& med = d.Prod.med.New();
    med.nLote = QStringLiteral("L-2026-XYZ-000001");
    med.qLote = m(5);
    med.vPMC = m(19.9);
    med.dVal = nfe::DataHora::de(QDate(2027, 6, 30));
    QStringList log;
    const ItemEntrada i = itemDaNota(d, ProdutoCasado{}, u"000777"_qs, u"000050"_qs, u"000123"_qs, u"000001"_qs,
                                     kHoje, OrigemArquivo::Computador, &log);
    EXPECT_EQ(i.lote_fabricacao, QStringLiteral("L-2026-XYZ-0000"));  // the column's 15 characters
    EXPECT_EQ(i.lote_validade, QDate(2027, 6, 30));
    EXPECT_EQ(log, (QStringList{u"L-2026-XYZ-000001"_qs, u"5,000"_qs, u"19,90"_qs, QString(), u"30/06/2027"_qs}));
}

// The rows every import test starts from, committed.
void semear(db::Conexao& econexao2) {
    // Each statement runs on its own over the auto-commit connection. The two updates change rows
    // that the test database must already contain; without them they would change nothing and
    // raise no error. The product starts with a stock of 3, which the later totals of 27 and 51
    // include.
    for (const char* texto : {
             "insert into c000082 (CODIGO, MODELO, SIGLA, SINTEGRA) values ('01', 'NOTA FISCAL', 'NF', '01')",
             "update c000001 set PLANO_PAGTO_FORN = '000030', PLANO_DUPLICATA_NFE = '000031'",
             "update c000004 set PIS = 1.65, COFINS = 7.6 where CODIGO = '000001'",
             // the note's second item (GTIN 7891000100103), sold by the unit out of boxes of 12
             "insert into c000025 (CODIGO, PRODUTO, CODBARRA, PRECOVENDA, QTDE_EMBALAGEM, ESTOQUE, PISCOFINS) values "
             "('000900', 'REFRIGERANTE COLA 2 L', '7891000100103', 5.5, 12, 3, 'N')",
             "insert into c000026 (CODIGO, CODPRODUTO, PRECOVAREJO1) values ('000400', '000900', 5.5)",
         })
        db::Consulta(econexao2, QString::fromUtf8(texto)).executar();
}

// Gives each test its own database, the two connections that the import and the save take, and
// helpers to write and read around them.
class ImportacaoNfe : public ::testing::Test {
protected:
    // Declared before the connections so that it is destroyed after them, since C++ destroys
    // members in reverse order.
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};

    void SetUp() override {
        // The Brazilian formats are set before any note is handled. Seeding comes last because it
        // needs the auto-commit connection open.
        core::adotarFormatosBrasileiros();
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        semear(econexao2);
    }

    // Runs over the auto-commit connection, so a change made in the middle of a test is committed
    // before the next step looks at it.
    void sql(const QString& texto) { db::Consulta(econexao2, texto).executar(); }
    void sql(const char* texto) { sql(QString::fromUtf8(texto)); }
    // what another workstation sees: only committed rows
    QVariant valor(const QString& texto) {
        db::Conexao outra{db::Modo::Explicito};
        outra.abrir(banco.parametros());
        db::Consulta q(outra, texto);
        // A query without rows gives a null QVariant, which converts to 0 or to an empty string.
        return q.proxima() ? q.valor(0) : QVariant();
    }
    QVariant valor(const char* texto) { return valor(QString::fromUtf8(texto)); }
    // The table name is put into the text because SQL doesn't accept a table name as a bound
    // parameter.
    qint64 contar(const char* tabela) {
        return valor(QStringLiteral("select count(*) from %1").arg(QLatin1String(tabela))).toLongLong();
    }

    // Covers reading and importing only. A refusal leaves as a Recusa exception, and nothing is
    // saved until the test calls the save itself.
    Importacao importar(const QByteArray& xml) {
        return importarNota(conexao, econexao2, lerNotaFornecedor(xml), kHoje);
    }
};

// Follows one note of two items from import to save: the first product is unknown, the second
// matches the seeded one by barcode. It then checks each table the save touches.
TEST_F(ImportacaoNfe, NotaGravadaInteiraNumaSoTransacao) {
    Importacao imp = importar(fixture());
    ASSERT_EQ(imp.itens.size(), 2);
    EXPECT_TRUE(imp.fornecedorNovo);
    EXPECT_EQ(imp.cabecalho.cfop, QStringLiteral("1102"));  // the first item's
    EXPECT_EQ(imp.cabecalho.conf_totalnota, m(1308.55));
    EXPECT_EQ(imp.log.size(), 2);
    // A copy, so these checks see the item as imported, before the margin edit further down.
    const ItemEntrada novo = imp.itens[0];
    EXPECT_TRUE(novo.codproduto.isEmpty());
    // An item without a product gets a barcode made of 978100 and the last six digits of its own
    // code. Only the first twelve characters are compared.
    EXPECT_EQ(novo.codbarra.left(12), QStringLiteral("978100") + novo.codigo.right(6));
    EXPECT_EQ(novo.precocusto, m(121.2));  // (1200 + 12) / 10
    const ItemEntrada casado = imp.itens[1];
    EXPECT_EQ(casado.codproduto, QStringLiteral("000900"));
    EXPECT_EQ(casado.cfop, QStringLiteral("1403"));
    // Two boxes of 12 make 24 stock units, and the cost includes 6.55 on top of the goods: 96.55 /
    // 24, about 4.02.
    EXPECT_EQ(casado.precocusto, m((90 + 6.55) / 24));
    EXPECT_EQ(casado.precovenda, m(5.5));
    ASSERT_EQ(imp.duplicatas.size(), 2);
    EXPECT_EQ(contar("c000009"), 0);  // nothing written before the save
    EXPECT_EQ(contar("c000087"), 0);

    // 121.20 plus 25 percent is 151.50, the price expected further down on the product that the
    // save creates.
    imp.itens[0].pmargem = 25;
    editarMargem(imp.itens[0]);
    teste::DialogosRoteiro d;
    d.respostas = {true};  // model 55 registered
    conferirImportacao(conexao, d, imp);
    gravarImportacao(conexao, econexao2, imp, kHoje);

    const QString nota = imp.cabecalho.codigo;
    EXPECT_EQ(valor("select CNPJ from c000009").toString(), QStringLiteral("12.345.678/0001-95"));
    EXPECT_EQ(valor("select SIGLA from c000082 where SINTEGRA = '55'").toString(), QStringLiteral("NFE"));
    EXPECT_EQ(valor("select CODIGO from c000082 where SINTEGRA = '55'").toString(), QStringLiteral("02"));
    // Several columns are joined into one string and compared at once. The carrier's name needs
    // coalesce because joining a null in SQL makes the whole result null.
    EXPECT_EQ(valor(QStringLiteral("select NUMERO || '|' || CODFORNECEDOR || '|' || ESPECIE || '|' || CFOP || '|' || "
                                   "SITUACAO || '|' || CHAVE || '|' || coalesce(TRANSP_NOME, '') from c000087"))
                  .toString(),
              QStringLiteral("000123|%1|NFE|1102|2|35261212345678000195550010000001231123456781|")
                  .arg(imp.codfornecedor));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from c000088 where CODNOTA = '%1'").arg(nota)).toInt(), 2);

    // The seeded product is 000900, so the one other code belongs to the product the save created.
    const QString criado = valor("select CODIGO from c000025 where CODIGO <> '000900'").toString();
    EXPECT_EQ(valor(QStringLiteral("select SITUACAO_TRIBUTARIA || CSOSN || '|' || TIPO || '|' || cast(ESTOQUE as "
                                   "integer) || '|' || cast(QTDE_EMBALAGEM as integer) || '|' || CODORIGINAL from "
                                   "c000025 where CODIGO = '%1'")
                        .arg(criado))
                  .toString(),
              QStringLiteral("T102|00 - Mercadoria para Revenda|10|1|A-77"));
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("select PRECOVENDA from c000025 where CODIGO = '%1'").arg(criado)).toDouble(),
                     151.5);
    // the existing product keeps its price; stock grows by quantity × fraction
    EXPECT_DOUBLE_EQ(valor("select PRECOVENDA from c000025 where CODIGO = '000900'").toDouble(), 5.5);
    // 3 in stock plus 2 boxes of 12 gives 27. The stock table read next must agree with the
    // product row.
    EXPECT_DOUBLE_EQ(valor("select ESTOQUE from c000025 where CODIGO = '000900'").toDouble(), 27);
    EXPECT_EQ(valor("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000900'").toDouble(), 27);

    // one entry movement per item, signed, pointing at its item
    db::Conexao outra{db::Modo::Explicito};
    outra.abrir(banco.parametros());
    db::Consulta q(outra, QStringLiteral("select m.QTDE, m.MOVIMENTO_ESTOQUE, m.UNITARIO, m.MOVIMENTO, m.CODPRODUTO, "
                                         "i.CODPRODUTO as DOITEM from c000032 m join c000088 i on i.CODIGO = m.SERIAL "
                                         "where m.CODNOTA = :N order by i.ITEM"));
    // Movements store the note's code with NE appended, so a search by the bare code would find
    // none.
    q.param(QStringLiteral("N"), nota + QStringLiteral("NE"));
    // Each row holds quantity, signed quantity and unit value. The unit value is per stock unit
    // without the added charges, hence 3.75 here against a cost of about 4.02.
    const double esperadas[][3] = {{10, 10, 120}, {24, 24, 3.75}};  // (91 - 1) / 2 / 12
    for (const auto& e : esperadas) {
        ASSERT_TRUE(q.proxima());
        EXPECT_DOUBLE_EQ(q.real(QStringLiteral("QTDE")), e[0]);
        EXPECT_DOUBLE_EQ(q.real(QStringLiteral("MOVIMENTO_ESTOQUE")), e[1]);
        EXPECT_NEAR(q.real(QStringLiteral("UNITARIO")), e[2], 1e-4);
        EXPECT_EQ(q.inteiro(QStringLiteral("MOVIMENTO")), 1);
        EXPECT_EQ(q.texto(QStringLiteral("CODPRODUTO")), q.texto(QStringLiteral("DOITEM")));
    }
    // A third row would mean that an item was moved twice.
    EXPECT_FALSE(q.proxima());

    // the build-up row keeps its code; the new product gets one
    EXPECT_EQ(valor("select count(*) from c000026").toInt(), 2);
    EXPECT_EQ(valor("select CODIGO from c000026 where CODPRODUTO = '000900'").toString(), QStringLiteral("000400"));
    EXPECT_DOUBLE_EQ(valor("select VD_PPIS from c000026 where CODPRODUTO = '000900'").toDouble(), 1.65);
    // the supplier's references with the last unit value
    EXPECT_EQ(valor(QStringLiteral("select list(CODIGO || '=' || CODPRODUTO, ' ') from (select CODIGO, CODPRODUTO "
                                   "from FORNECEDOR_CODIGO order by CODIGO)"))
                  .toString(),
              QStringLiteral("A-77=%1 B-12=000900").arg(criado));
    // The reference keeps the price per purchased box, 90 / 2 = 45, not the 3.75 per stock unit.
    EXPECT_DOUBLE_EQ(valor("select PRECO from FORNECEDOR_CODIGO where CODIGO = 'B-12'").toDouble(), 45);
    // the bills as payables
    EXPECT_EQ(valor(QStringLiteral("select list(DOCUMENTO || ':' || cast(VALOR as numeric(18, 2)) || ':' || CODCONTA || "
                                   "':' || CODCAIXA, ' ') "
                                   "from (select * from c000046 where CODNOTA = '%1' order by DATA_VENCIMENTO)")
                        .arg(nota))
                  .toString(),
              QStringLiteral("001:654.27:000030:000099 002:654.28:000030:000099"));

    // the same note again
    try {
        // The repeat is refused at import, before any review or save.
        importar(fixture());
        ADD_FAILURE();
    } catch (const Recusa& r) {
        EXPECT_EQ(r.texto(), QStringLiteral("Nota Fiscal Já Importada! Verifique!"));
    }
}

// The distribution list shows the note cancelled: refused when read, and when the cancellation arrives while
// the note is being reviewed, refused by the save with nothing written.
TEST_F(ImportacaoNfe, NotaCanceladaNasDestinadasNaoViraCompra) {
    const char* chave = "35261212345678000195550010000001231123456781";
    // The key is the one in the sample note. Status 0 lets the first import and review pass, so
    // the status can change afterwards.
    sql(QStringLiteral("insert into NOTAS_MANIFESTACAO (CHAVE_NOTA, SIT_NF, SIT_CONF) values ('%1', '0', '4')")
            .arg(QLatin1String(chave)));
    Importacao imp = importar(fixture());
    teste::DialogosRoteiro d;
    d.respostas = {true};
    conferirImportacao(conexao, d, imp);
    for (const auto& [situacao, trecho] : {std::pair{"2", "cancelada pelo emitente"}, std::pair{"1", "denegado"}}) {
        SCOPED_TRACE(situacao);
        sql(QStringLiteral("update NOTAS_MANIFESTACAO set SIT_NF = '%1'").arg(QLatin1String(situacao)));
        // Each status is tried on both paths, the save of the reviewed note and a fresh import.
        // The save gets a copy so that each round starts from the same reviewed state. The lambdas
        // have different types, and std::function gives the list a single one.
        for (const auto& passo : {std::function<void()>([&] { Importacao outra = imp; gravarImportacao(conexao, econexao2, outra, kHoje); }),
                                  std::function<void()>([&] { importar(fixture()); })}) {
            try {
                passo();
                ADD_FAILURE();
            } catch (const Recusa& r) {
                EXPECT_TRUE(r.texto().contains(QLatin1String(trecho))) << r.texto().toStdString();
            }
        }
    }
    for (const char* tabela : {"c000009", "c000087", "c000088", "c000032", "c000046"})
        EXPECT_EQ(contar(tabela), 0) << tabela;
}

// The progress callback runs after an item is done and can stop the import by returning false. A
// count of 1 out of 2 shows that the second item was never reported.
TEST_F(ImportacaoNfe, CanceladaDepoisDoItemCorrenteSemEscreverNada) {
    int vistos = 0;
    try {
        importarNota(conexao, econexao2, lerNotaFornecedor(fixture()), kHoje, OrigemArquivo::Computador,
                     [&](int feitos, int total, const nfe::TProd&) {
                         EXPECT_EQ(total, 2);
                         vistos = feitos;
                         return false;
                     });
        ADD_FAILURE();
    } catch (const Recusa& r) {
        EXPECT_EQ(r.texto(), QStringLiteral("Importação Cancalada pelo usuário!"));
    }
    EXPECT_EQ(vistos, 1);
    for (const char* tabela : {"c000009", "c000087", "c000088", "c000032", "c000046"})
        EXPECT_EQ(contar(tabela), 0) << tabela;
}

TEST_F(ImportacaoNfe, ErroNoMeioDaGravacaoNaoDeixaNada) {
    Importacao imp = importar(fixture());
    teste::DialogosRoteiro d;
    d.respostas = {true};
    conferirImportacao(conexao, d, imp);
    // the payables' code the save will draw is already taken: the last write fails
    const int proximo = core::codifica(econexao2, QStringLiteral("000046")).toInt() + 1;
    sql(QStringLiteral("insert into c000046 (CODIGO, VALOR) values ('%1', 1)")
            .arg(core::zerarcodigo(QString::number(proximo), 6)));
    // Any exception type is accepted, because the failure comes from the database and not from a
    // rule of the import.
    EXPECT_ANY_THROW(gravarImportacao(conexao, econexao2, imp, kHoje));
    for (const char* tabela : {"c000009", "c000087", "c000088", "c000032", "FORNECEDOR_CODIGO"})
        EXPECT_EQ(contar(tabela), 0) << tabela;
    // Only rows that existed before the save may remain: the seeded product, the blocking payable
    // and the seeded model. The model 55 accepted in the review must be gone too, so its
    // registration belongs to the save's transaction.
    EXPECT_EQ(contar("c000025"), 1);
    EXPECT_EQ(contar("c000046"), 1);
    EXPECT_EQ(contar("c000082"), 1);
    EXPECT_DOUBLE_EQ(valor("select ESTOQUE from c000025").toDouble(), 3);
}

TEST_F(ImportacaoNfe, DoisItensDoMesmoProdutoNovoFicamComUmProdutoComPreco) {
    QByteArray xml = fixture();
    // the second item becomes the same unknown product as the first
    xml.replace("<cProd>B-12</cProd><cEAN>7891000100103</cEAN>", "<cProd>A-77</cProd><cEAN>SEM GTIN</cEAN>");
    Importacao imp = importar(xml);
    // Without a GTIN each item gets a barcode from its own code, so the two would differ. Making
    // them equal is what marks both lines as one product.
    imp.itens[1].codbarra = imp.itens[0].codbarra;
    teste::DialogosRoteiro d;
    d.respostas = {true};
    conferirImportacao(conexao, d, imp);
    gravarImportacao(conexao, econexao2, imp, kHoje);
    // The seeded product plus a single new one. Both items must point to it, with one supplier
    // reference and one build-up row.
    EXPECT_EQ(contar("c000025"), 2);
    EXPECT_EQ(valor("select count(distinct CODPRODUTO) from c000088").toInt(), 1);
    EXPECT_GT(valor("select PRECOVENDA from c000025 where CODIGO <> '000900'").toDouble(), 0);
    EXPECT_EQ(contar("FORNECEDOR_CODIGO"), 1);
    EXPECT_EQ(valor("select count(*) from c000026").toInt(), 2);
}

TEST_F(ImportacaoNfe, ConferenciaAntesDeGravarRecusaSemEscrever) {
    // Takes the import by value, so nothing the review changes reaches the base object. The result
    // tells three outcomes apart: a message, an empty text for a silent refusal, and (aceita) when
    // nothing was thrown.
    const auto recusa = [&](Importacao imp, std::deque<bool> respostas) {
        teste::DialogosRoteiro d;
        d.respostas = respostas;
        try {
            conferirImportacao(conexao, d, imp);
        } catch (const Recusa& r) {
            return r.texto();
        }
        return QStringLiteral("(aceita)");
    };
    const Importacao base = importar(fixture());
    Importacao semBarras = base;
    semBarras.itens[1].codbarra.clear();
    Importacao semPreco = base;
    semPreco.itens[0].precovenda = Moeda();
    EXPECT_EQ(recusa(semBarras, {true}), QStringLiteral("Atenção!\nExiste Produto que precisa ser localizado para "
                                                        "referenciamento ao cadastro, VERIFIQUE."));
    EXPECT_EQ(recusa(semPreco, {true}), QStringLiteral("Atenção!\nProduto Sem Preço de Venda, VERIFIQUE."));
    Importacao caixa14 = base;
    // A barcode of 14 digits is refused for an item, and the message must name both the code and
    // the item.
    caixa14.itens[1].codbarra = QStringLiteral("17891000100100");
    EXPECT_TRUE(recusa(caixa14, {true}).contains(QStringLiteral("17891000100100 do item 002")));
    EXPECT_EQ(recusa(base, {false}), QString());  // model 55 not registered: stops without a message

    Importacao semConta = base;
    // obs5 holds the account for the bills. When it is empty the review falls back to
    // PLANO_DUPLICATA_NFE, and it refuses only once that is null as well.
    semConta.cabecalho.obs5.clear();
    EXPECT_EQ(recusa(semConta, {true}), QStringLiteral("(aceita)"));  // the settings' account
    sql("update c000001 set PLANO_DUPLICATA_NFE = null");
    EXPECT_EQ(recusa(semConta, {true}), QStringLiteral("Número da Conta Não Informada, Verifique!"));
    // Even an accepted review commits nothing: the model is still absent for other connections.
    EXPECT_EQ(contar("c000082"), 1);
    EXPECT_EQ(contar("c000087"), 0);
}

TEST_F(ImportacaoNfe, GerarParcelasConfereAntesDeTrocar) {
    Importacao imp = importar(fixture());
    imp.cabecalho.data_emissao = QDate(2026, 1, 31);
    imp.cabecalho.conf_totalnota = m(100);
    imp.cabecalho.obs5 = QStringLiteral("000025");
    // The total is split into rounded parts and the last takes the remainder: 33.33, 33.33 and
    // 33.34. One month after 31 January falls on 28 February, the last day of that shorter month.
    gerarDuplicatasImportacao(imp, 3);
    ASSERT_EQ(imp.duplicatas.size(), 3);
    EXPECT_EQ(imp.duplicatas[0].documento, QStringLiteral("000123/01"));
    EXPECT_EQ(imp.duplicatas[0].vencimento, QDate(2026, 2, 28));
    EXPECT_EQ(imp.duplicatas[0].valor, m(33.33));
    EXPECT_EQ(imp.duplicatas[2].valor, m(33.34));
    EXPECT_EQ(imp.contaDuplicatas, QStringLiteral("000025"));

    imp.cabecalho.conf_totalnota = Moeda();
    // A zero total is refused before the existing bills are touched, so a failed attempt doesn't
    // cost the user the three already there.
    EXPECT_THROW(gerarDuplicatasImportacao(imp, 2), Recusa);
    EXPECT_EQ(imp.duplicatas.size(), 3);  // kept
}

// Two desks through the server save at the same moment what each reviewed on an empty database: the same note
// once (the other refused by name), and two notes of one new supplier with one new product registering the
// supplier and the product once.
TEST(ImportacaoNfeServidor, DuasEstacoesGravamCadaNotaEFornecedorEProdutoUmaVez) {
    if (!teste::garantirServidorFirebird())
        GTEST_SKIP() << "no Firebird server here";
    core::adotarFormatosBrasileiros();
    // Runs one station per note against the given database and returns the two outcomes, sorted,
    // followed by the row counts.
    const auto rodar = [](const QByteArray& xml0, const QByteArray& xml1, teste::BancoTeste& banco) {
        db::Parametros p = banco.parametros();
        p.host = QStringLiteral("127.0.0.1");
        p.senha = teste::senhaServidor();
        {
            // The inner block closes this connection before the stations start.
            db::Conexao c{db::Modo::AutoCommit};
            c.abrir(p);
            semear(c);
        }
        // Each thread writes only its own slot, and the slots are read after both joins, so they
        // need no lock.
        QString resultado[2];
        std::atomic<int> revisadas{0};
        const auto estacao = [&](int v) {
            // Connections are opened inside the thread, so the stations share none.
            db::Conexao conexao{db::Modo::Explicito};
            db::Conexao econexao2{db::Modo::AutoCommit};
            conexao.abrir(p);
            econexao2.abrir(p);
            try {
                Importacao imp = importarNota(conexao, econexao2, lerNotaFornecedor(v == 0 ? xml0 : xml1), kHoje);
                teste::DialogosRoteiro d;
                d.respostas = {true};
                conferirImportacao(conexao, d, imp);
                // Acts as a barrier: neither station saves until both have finished the review.
                // Both imports therefore run before either note exists, and the duplicates have to
                // be caught by the save.
                ++revisadas;
                while (revisadas < 2) {
                }
                gravarImportacao(conexao, econexao2, imp, kHoje);
                resultado[v] = QStringLiteral("gravada");
            } catch (const core::Erro& e) {
                // A station that fails before the barrier must still be counted, or the other
                // would wait forever. After a failure in the save the count passes 2, which the
                // loop's condition tolerates.
                ++revisadas;
                resultado[v] = e.texto();
            } catch (const db::Erro& e) {
                ++revisadas;
                resultado[v] = e.texto();
            }
        };
        std::thread a(estacao, 0), b(estacao, 1);
        a.join();
        b.join();
        QStringList r{resultado[0], resultado[1]};
        // Either station may win, so sorting makes the text independent of the order. The refusal
        // comes first because capitals sort before small letters.
        r.sort();
        db::Conexao c{db::Modo::Explicito};
        c.abrir(p);
        // Scalar subqueries over the one-row table rdb$database bring all the counts back in a
        // single line.
        const QString linhas = teste::linhasConsulta(
            c, QStringLiteral("select (select count(*) from c000009), (select count(*) from c000087), "
                              "(select count(*) from c000025), (select count(*) from FORNECEDOR_CODIGO), "
                              "(select count(*) from c000046), (select cast(ESTOQUE_ATUAL as integer) from c000100 "
                              "where CODPRODUTO = '000900') from rdb$database"));
        return r.join(QLatin1Char('/')) + QLatin1Char(' ') + linhas;
    };
    {
        // Each scenario has its own database, so the counts of the first don't enter the second.
        teste::BancoTeste banco(QDir::tempPath());
        // suppliers, notes, products, references, payables, stock of the known product
        EXPECT_EQ(rodar(fixture(), fixture(), banco),
                  QStringLiteral("Nota Fiscal Já Importada! Verifique!/gravada 1|1|2|2|2|27"));
    }
    {
        teste::BancoTeste banco(QDir::tempPath());
        QByteArray outra = fixture();
        // The number, the access key and its check digit change together so that the second note
        // stays consistent. Supplier and products remain the same.
        outra.replace("<nNF>123</nNF>", "<nNF>124</nNF>");
        outra.replace("0010000001231123456781", "0010000001241123456789");
        outra.replace("<cDV>1</cDV>", "<cDV>9</cDV>");
        // Both notes are saved, with four payables, but supplier, products and references aren't
        // doubled. The stock takes both entries: 3 + 24 + 24 = 51.
        EXPECT_EQ(rodar(fixture(), outra, banco), QStringLiteral("gravada/gravada 1|2|2|2|4|51"));
    }
}

}  // namespace

