/*
 * Tests the product rules below the screens: size grids, serial numbers, yield items and
 * nutritional data, all against a real test database. Functions that read or generate give rows
 * held in memory, and functions that build a write give a closure which touches the database only
 * when it is posted on the explicit connection. The checks read through a further connection, so
 * they tell held changes from committed ones. Several tests change a row from another connection
 * between the reading and the posting, to show what a save does with data that has become old.
 */
#include "core/codigos.h"
#include "core/erro.h"
#include "core/formatos.h"
#include "core/postagem.h"
#include "produtos/grade.h"
#include "produtos/nutricional.h"
#include "produtos/rentabilidade.h"
#include "produtos/serial.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

namespace {

// Keeps two connections open side by side. The explicit one carries the product's transaction,
// while the auto-commit one is passed to the functions that draw new codes, so a drawn number does
// not wait for the save.
class GradeSerial : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};

    void SetUp() override {
        core::ajustarFormatosProcesso(core::formatosProcesso());  // "2,5" as typed in Brazil
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
    }
    // What another desk sees: only committed rows.
    QStringList comprometido(const QString& sql) {
        db::Conexao outra(db::Modo::Explicito);
        outra.abrir(banco.parametros());
        db::Consulta q(outra, sql);
        QStringList r;
        while (q.proxima()) {
            QStringList campos;
            for (int i = 0; i < q.colunas(); ++i)
                campos << q.valor(i).toString();
            r << campos.join(QLatin1Char('|'));
        }
        return r;
    }
    // Prepares data on the test's own connection and commits at once, so the rows are visible to
    // the other connections and no transaction stays open.
    void executar(const QString& sql) {
        db::Consulta(conexao, sql).executar();
        conexao.confirmar();
    }
    // Another desk's committed change.
    void outroTerminal(const QString& sql) {
        db::Conexao outra(db::Modo::Explicito);
        outra.abrir(banco.parametros());
        db::Consulta(outra, sql).executar();
        outra.confirmar();
    }
    // Runs the prepared write inside core::postar, on the explicit connection. The product code is
    // supplied only now, so the closures do not need it when they are built.
    void postar(const produtos::EscritaProduto& escrever, const QString& produto) {
        core::postar(conexao, [&] { escrever(conexao, produto); });
    }
    // Returns the text of the refusal, or an empty string when the post goes through. Only
    // core::Erro is caught; another exception would go on and fail the test.
    QString erroAoPostar(const produtos::EscritaProduto& escrever, const QString& produto) {
        try {
            postar(escrever, produto);
        } catch (const core::Erro& e) {
            return e.texto();
        }
        return {};
    }
};

// The code is 978, the product in six digits, the order in three and a check digit. For product
// 000045 and order 1 the digits are 978000045001: those in odd places add up to 22, those in even
// places to 12, times 3 is 36, and 22 + 36 = 58 needs 2 to reach 60. A product given as 45 is
// filled with zeros first.
TEST_F(GradeSerial, CodigoDeBarrasDaGradeComDigitoEan13) {
    const struct {
        const char* produto;
        int ordem;
        const char* barra;
    } casos[] = {
        {"000045", 1, "9780000450012"},
        {"000045", 2, "9780000450029"},
        {"45", 2, "9780000450029"},
        {"123456", 999, "9781234569990"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(produtos::codigoBarraGrade(QString::fromLatin1(c.produto), c.ordem), QString::fromLatin1(c.barra))
            << c.produto << "/" << c.ordem;
}

// Generated rows carry the numbering, stock 1 and the sale price; a second
// generation appends the entries again; a product without barcode gives
// entries without one.
TEST_F(GradeSerial, GerarGradeDoSubgrupoAcrescentaCadaVez) {
    // The stock of 4 is what lets the save pass: two sizes generated twice with one unit each make
    // a grid of exactly 4, which is not more than the product holds.
    executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, CODBARRA, CODSUBGRUPO, PRECOVENDA, ESTOQUE, "
                            "USA_GRADE) values ('000045', 'TENIS', '7891234567895', '000003', 89.9, 4, 1)"));
    executar(QStringLiteral("insert into c000020 (CODIGO, CODSUBGRUPO, NUMERACAO, ORDEM) values ('000010', '000003', "
                            "'38', 1)"));
    executar(QStringLiteral("insert into c000020 (CODIGO, CODSUBGRUPO, NUMERACAO, ORDEM) values ('000011', '000003', "
                            "'39', 2)"));
    QList<produtos::LinhaGrade> grade = produtos::gerarGrade(conexao, econexao2, QStringLiteral("000045"),
                                                             QStringLiteral("000003"), QStringLiteral("7891234567895"),
                                                             core::Moeda::deCentavos(8990));
    // The second call continues with codes 000003 and 000004 although nothing from the first has
    // been stored yet, so the codes do not depend on the rows in the grid table.
    grade += produtos::gerarGrade(conexao, econexao2, QStringLiteral("000045"), QStringLiteral("000003"),
                                  QStringLiteral("7891234567895"), core::Moeda::deCentavos(8990));
    EXPECT_EQ(comprometido(QStringLiteral("select count(*) from c000021")), QStringList{"0"});  // held
    // The empty first list stands for the grid as read, so all four entries count as new and are
    // inserted.
    postar(produtos::escritaGrade({}, grade, true), QStringLiteral("000045"));
    // The barcodes repeat between the two generations because they depend only on the product and
    // the order of the size. The sale price of 89.9 is kept in the DIFERENCA column.
    EXPECT_EQ(comprometido(QStringLiteral("select CODIGO, CODPRODUTO, NUMERACAO, CODBARRA, ESTOQUE, DIFERENCA from c000021 "
                                          "order by CODIGO")),
              (QStringList{"000001|000045|38|9780000450012|1|89.9", "000002|000045|39|9780000450029|1|89.9",
                           "000003|000045|38|9780000450012|1|89.9", "000004|000045|39|9780000450029|1|89.9"}));

    const auto semBarra = produtos::gerarGrade(conexao, econexao2, QStringLiteral("000045"), QStringLiteral("000003"),
                                               QString(), core::Moeda::deCentavos(1000));
    EXPECT_TRUE(semBarra.at(0).codbarra.isEmpty() && semBarra.at(1).codbarra.isEmpty());
    try {
        produtos::gerarGrade(conexao, econexao2, QStringLiteral("000045"), QStringLiteral("000099"), QString(),
                            core::Moeda::deCentavos(1000));
        // Reached only if the subgroup without sizes was accepted; the expected way out is the
        // exception.
        FAIL();
    } catch (const core::Erro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("O subgrupo a qual este produto pertence não possue grade! Favor verificar!"));
    }
}

// Only what the user changed is written: a sale's stock change on another
// desk survives a colour edit; a removed row goes; a grid left bigger than
// the product's stock refuses the whole save.
TEST_F(GradeSerial, GradeGravaSoOQueMudouERecusaEstoqueMaior) {
    executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, ESTOQUE, USA_GRADE) values ('000001', 'CAMISA', 5, 1)"));
    executar(QStringLiteral("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE, COR, DIFERENCA) values "
                            "('000001', '000001', 'P', 3, 'AZUL', 10)"));
    executar(QStringLiteral("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE, COR, DIFERENCA) values "
                            "('000002', '000001', 'M', 2, 'AZUL', 10)"));
    const QList<produtos::LinhaGrade> lida = produtos::lerGrade(conexao, QStringLiteral("000001"));
    ASSERT_EQ(lida.size(), 2);
    // Comes after the grid was read, so the list in memory still says 3 for this row while the
    // database says 2. The rest of the test depends on this gap.
    outroTerminal(QStringLiteral("update c000021 set ESTOQUE = 2 where CODIGO = '000001'"));

    QList<produtos::LinhaGrade> maior = lida;
    // Makes the held grid 3 + 9 = 12 against a product stock of 5, so the post is refused and both
    // stored rows keep their stock.
    maior[1].estoque = 9;
    EXPECT_EQ(erroAoPostar(produtos::escritaGrade(lida, maior, true), QStringLiteral("000001")),
              QString::fromUtf8(produtos::kGradeMaior));
    EXPECT_EQ(comprometido(QStringLiteral("select ESTOQUE from c000021 order by CODIGO")), (QStringList{"2", "2"}));

    // the save's check looks at the grid as held, not at the stored rows
    EXPECT_EQ(produtos::compararGrade(conexao, QStringLiteral("000001"), produtos::somaEstoqueGrade(maior)),
              produtos::ComparacaoGrade::Maior);
    // Without a held sum the stored rows are added up: 2 + 2 = 4, less than the stock of 5.
    EXPECT_EQ(produtos::compararGrade(conexao, QStringLiteral("000001"), std::nullopt), produtos::ComparacaoGrade::Menor);

    QList<produtos::LinhaGrade> held = lida;
    // Only the colour differs from what was read. The held stock is still the old 3, and the
    // expected row keeps 2, so the write compares each row with its earlier reading and leaves
    // unchanged columns alone.
    held[0].cor = QStringLiteral("VERDE");
    held.removeAt(1);
    postar(produtos::escritaGrade(lida, held, true), QStringLiteral("000001"));
    EXPECT_EQ(comprometido(QStringLiteral("select CODIGO, ESTOQUE, COR from c000021")), QStringList{"000001|2|VERDE"});
    // In binary floating point 0.1 + 0.2 comes out slightly above 0.3. The comparison has to allow
    // for that, or an equal grid would be refused as bigger.
    EXPECT_EQ(produtos::compararGrade(0.1 + 0.2, 0.3), produtos::ComparacaoGrade::Igual);
}

// Adds a product with a cost of 350 and four serials, one in each situation from 1 to 4, to the
// base fixture.
class Seriais : public GradeSerial {
protected:
    void SetUp() override {
        // Has to come first, since it opens the connections that the inserts below use.
        GradeSerial::SetUp();
        executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, PRECOCUSTO, ESTOQUE, USA_SERIAL) values "
                                "('000007', 'CELULAR', 350, 3, 1)"));
        // in stock, sold, written off, hidden
        const char* linhas[] = {"'000101', 'SN-1', 1, 'AVULSO'", "'000102', 'SN-2', 2, '000040'",
                                "'000103', 'SN-3', 3, '000040'", "'000104', 'SN-4', 4, 'AVULSO'"};
        for (const char* l : linhas)
            executar(QStringLiteral("insert into c000022 (CODIGO, SERIAL, SITUACAO, CODNOTA, CODPRODUTO) values "
                                    "(%1, '000007')")
                         .arg(QLatin1String(l)));
    }
    // Reads the list again at each call and returns a copy, so changing the result does not alter
    // the stored serial. A code that is not listed, such as the hidden 000104, gives a default
    // Serial and no error.
    produtos::Serial serial(const QString& codigo) {
        for (const produtos::Serial& s : produtos::lerSeriais(conexao, QStringLiteral("000007")))
            if (s.codigo == codigo)
                return s;
        return {};
    }
    // A fixed day instead of the current one, so the dates expected from the database can be
    // written out.
    const QDateTime hoje{QDate(2026, 3, 10), QTime(0, 0)};
};

// A write-off and a return held on the page reach the database with their
// movements and the balance only at the save.
TEST_F(Seriais, BaixaERetornoComMovimentosNaGravacao) {
    EXPECT_EQ(produtos::lerSeriais(conexao, QStringLiteral("000007")).size(), 3);  // SITUACAO 4 not listed
    produtos::Serial s1 = serial(QStringLiteral("000101"));
    // The same function works in both directions and picks one from the serial's situation: 1
    // becomes 3 as a write-off, and 3 becomes 1 as a return. It changes the serial passed to it
    // for display and returns the operation that has to be posted later.
    const auto baixa = produtos::baixarOuRetornarSerial(econexao2, s1, QStringLiteral("000002"), hoje,
                                                        core::Moeda::deDouble(350));
    ASSERT_TRUE(baixa);
    EXPECT_EQ(s1.situacao, 3);
    EXPECT_EQ(s1.cliente, QStringLiteral("BAIXADO - 000002"));
    produtos::Serial s3 = serial(QStringLiteral("000103"));
    const auto retorno = produtos::baixarOuRetornarSerial(econexao2, s3, QStringLiteral("000002"), hoje,
                                                          core::Moeda::deDouble(350));
    ASSERT_TRUE(retorno);
    EXPECT_EQ(s3.situacao, 1);
    // Both serials already look changed in memory, yet no movement exists, because nothing has
    // been posted.
    EXPECT_EQ(comprometido(QStringLiteral("select count(*) from c000032")), QStringList{"0"});

    postar(produtos::escritaSeriais({*baixa, *retorno}, econexao2), QStringLiteral("000007"));
    // The written-off serial keeps the client text and the date, while the returned one has both
    // cleared.
    EXPECT_EQ(comprometido(QStringLiteral("select CODIGO, SITUACAO, CLIENTE, cast(DATAVENDA as date) from c000022 "
                                          "where CODIGO in ('000101', '000103') order by CODIGO")),
              (QStringList{"000101|3|BAIXADO - 000002|2026-03-10", "000103|1||"}));
    // The write-off is movement 5 with one unit out and the return is movement 8 with one unit in,
    // each at the cost of 350 passed above.
    EXPECT_EQ(comprometido(QStringLiteral("select MOVIMENTO, MOVIMENTO_ESTOQUE, QTDE, UNITARIO, TOTAL, CODVENDEDOR, "
                                          "CODPRODUTO from c000032 order by MOVIMENTO")),
              (QStringList{"5|-1|1|350|350|000002|000007", "8|1|1|350|350|000002|000007"}));
    // The balance ends where it began: 3 - 1 + 1 = 3.
    EXPECT_EQ(comprometido(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000007'")),
              QStringList{"3"});
}

// A sold serial is neither written off nor returned; one sold on another
// desk while the page held its write-off refuses the save, which leaves no
// movement behind.
TEST_F(Seriais, SerialVendidoNaoBaixaNemRetorna) {
    produtos::Serial s2 = serial(QStringLiteral("000102"));
    try {
        produtos::baixarOuRetornarSerial(econexao2, s2, QStringLiteral("000002"), hoje, core::Moeda());
        FAIL();
    } catch (const core::Erro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Este serial já foi vendido! Impossível BAIXAR/RETORNAR o mesmo!"));
    }
    produtos::Serial s1 = serial(QStringLiteral("000101"));
    const auto baixa = produtos::baixarOuRetornarSerial(econexao2, s1, QStringLiteral("000002"), hoje, core::Moeda());
    // The sale is committed after the write-off was prepared but before it is posted. The save
    // therefore has to check the serial's situation in the database again and not rely on the copy
    // that was read.
    outroTerminal(QStringLiteral("update c000022 set SITUACAO = 2 where CODIGO = '000101'"));
    EXPECT_EQ(erroAoPostar(produtos::escritaSeriais({*baixa}, econexao2), QStringLiteral("000007")),
              QString::fromUtf8(produtos::kSerialVendido));
    EXPECT_EQ(comprometido(QStringLiteral("select count(*) from c000032")), QStringList{"0"});
}

TEST_F(Seriais, SoSerialAvulsoSeExclui) {
    EXPECT_TRUE(produtos::serialExcluivel(serial(QStringLiteral("000101"))));
    EXPECT_FALSE(produtos::serialExcluivel(serial(QStringLiteral("000102"))));
    produtos::OperacaoSerial ex;
    ex.acao = produtos::AcaoSerial::Excluir;
    ex.codigoSerial = QStringLiteral("000101");
    produtos::OperacaoSerial outro = ex;
    outro.codigoSerial = QStringLiteral("000102");  // never deleted, even if asked
    // The forbidden deletion is passed over without an error, so the permitted one in the same
    // post still goes through.
    postar(produtos::escritaSeriais({ex, outro}, econexao2), QStringLiteral("000007"));
    EXPECT_EQ(comprometido(QStringLiteral("select CODIGO from c000022 order by CODIGO")),
              (QStringList{"000102", "000103", "000104"}));
}

// The sheet writes all its serials or none: bad input is refused before a
// code is drawn.
TEST_F(Seriais, FichaGravaTodosOuNenhum) {
    produtos::FichaSerial f;
    f.data = hoje;
    f.numeronota = QStringLiteral("123");
    f.codfornecedor = QStringLiteral("000005");
    f.precocusto = core::Moeda::deCentavos(32050);
    // Mixes two good serials with an empty one, which is skipped, and one of 31 characters, which
    // is over the limit of 30.
    f.seriais = {QStringLiteral("A-1"), QString(), QStringLiteral("A-2"), QString(31, QLatin1Char('X'))};
    // Each entry names the field to spoil in a copy of the sheet. The last names none, so the
    // sheet goes in as it is and fails on its long serial alone. The other entries carry that
    // serial too, which shows that supplier, serial list and invoice number are checked before the
    // length.
    const struct {
        const char* campo;
        QString valor;
        QString erro;
    } recusas[] = {
        {"fornecedor", QString(), QStringLiteral("Favor informar o fornecedor!")},
        {"fornecedor", QStringLiteral("000000"), QStringLiteral("Favor informar o fornecedor!")},
        {"seriais", QString(), QStringLiteral("Favor informar um serial!")},
        {"nota", QStringLiteral("1234567"), QStringLiteral("O número da nota fiscal não pode ter mais de 6 caracteres!")},
        {"", QString(), QStringLiteral("O serial \"%1\" tem mais de 30 caracteres!").arg(QString(31, QLatin1Char('X')))},
    };
    for (const auto& r : recusas) {
        // A new copy for each case, so one spoiled field does not carry over to the next.
        produtos::FichaSerial g = f;
        const QLatin1String campo(r.campo);
        if (campo == QLatin1String("fornecedor"))
            g.codfornecedor = r.valor;
        else if (campo == QLatin1String("seriais"))
            g.seriais = {QStringLiteral("  ")};
        else if (campo == QLatin1String("nota"))
            g.numeronota = r.valor;
        try {
            produtos::gravarFichaSerial(conexao, econexao2, QStringLiteral("000007"), g);
            ADD_FAILURE() << r.campo;
        } catch (const core::Erro& e) {
            EXPECT_EQ(e.texto(), r.erro);
        }
    }
    EXPECT_EQ(comprometido(QStringLiteral("select count(*) from c000022")), QStringList{"4"});
    // Getting the first number proves that none of the refused sheets drew a code. The call uses
    // up 000001 itself, so the serials saved below start at 000002.
    EXPECT_EQ(core::codifica(econexao2, QStringLiteral("000022")), QStringLiteral("000001"));

    // Drops the serial that is too long; the empty one stays in the middle of the list and must
    // produce no row.
    f.seriais.removeLast();
    produtos::gravarFichaSerial(conexao, econexao2, QStringLiteral("000007"), f);
    // The filter on the first letter leaves out the four serials from the fixture. Each new one
    // has stock 1, situation 1 and AVULSO as its note, and the cost of 32050 cents reads 320.5.
    EXPECT_EQ(comprometido(QStringLiteral("select CODIGO, SERIAL, ESTOQUE, PRECOCUSTO, SITUACAO, cast(DATACOMPRA as date), "
                                          "NUMERONOTA, CODFORNECEDOR, CODNOTA from c000022 where SERIAL starting 'A' "
                                          "order by CODIGO")),
              (QStringList{"000002|A-1|1|320.5|1|2026-03-10|123|000005|AVULSO",
                           "000003|A-2|1|320.5|1|2026-03-10|123|000005|AVULSO"}));
}

TEST_F(GradeSerial, RentabilidadeComPerdaQueNaoSomaCem) {
    executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO) values ('000010', 'BOI')"));
    executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO) values ('000011', 'PICANHA')"));
    EXPECT_EQ(produtos::nomeProduto(conexao, QStringLiteral("000011")), QStringLiteral("PICANHA"));
    EXPECT_FALSE(produtos::nomeProduto(conexao, QStringLiteral("000099")));
    // The flag marks the second item as a loss. The product code and name passed with it are then
    // ignored, and it is stored with code 000000 and a fixed description.
    const QList<produtos::ItemRentabilidade> itens = {
        produtos::novoItemRentabilidade(econexao2, false, QStringLiteral("000011"), QStringLiteral("PICANHA"), 12.5),
        produtos::novoItemRentabilidade(econexao2, true, QStringLiteral("000011"), QStringLiteral("PICANHA"), 30),
    };
    // The total of 12.5 + 30 is only reported; it does not have to reach 100 for the save to go
    // through.
    EXPECT_DOUBLE_EQ(produtos::totalRentabilidade(itens), 42.5);
    postar(produtos::escritaRentabilidade({}, itens), QStringLiteral("000010"));
    EXPECT_EQ(comprometido(QStringLiteral("select CODIGO, RENTABILIDADE, CODPRODUTO, PRODUTO, RENDIMENTO from c000078 "
                                          "order by CODIGO")),
              (QStringList{"000001|000010|000011|PICANHA|12.5", "000002|000010|000000|P E R D A|30"}));
    const auto lidos = produtos::lerRentabilidade(conexao, QStringLiteral("000010"));
    // The first list is what was read and the second is what should remain. The item missing from
    // the second is deleted, which leaves the loss.
    postar(produtos::escritaRentabilidade(lidos, lidos.mid(1)), QStringLiteral("000010"));
    EXPECT_EQ(comprometido(QStringLiteral("select CODPRODUTO from c000078")), QStringList{"000000"});
}

TEST_F(GradeSerial, InformacoesNutricionaisDigitadasEGravadas) {
    // The expected value has three forms: an invalid QVariant means the text is refused, a null
    // one of type Int means an empty field is accepted as null, and a filled one is the value to
    // store. The same "2,5" passes for total fat and is refused for protein, so the column decides
    // whether decimals are allowed. For sodium the number is taken from the front of the text.
    const struct {
        const char* coluna;
        const char* texto;
        QVariant valor;  // invalid: refused
    } casos[] = {
        {"VALOR_CALORICO", "120", QVariant(120)},
        {"VALOR_CALORICO_VD", "6%", QVariant(QStringLiteral("6%"))},
        {"SODIO", "65533 - MENOR QUE 5mg", QVariant(65533)},
        {"GORDURASTOTAIS", "2,5", QVariant(2.5)},
        {"PROTEINAS", "2,5", QVariant()},
        {"FIBRA", "abc", QVariant()},
        {"FERRO", "", QVariant(QMetaType(QMetaType::Int))},
    };
    for (const auto& c : casos) {
        const auto v = produtos::valorNutricional(QString::fromLatin1(c.coluna), QString::fromUtf8(c.texto));
        SCOPED_TRACE(c.coluna);
        // Validity has to be tested before null, because an invalid QVariant also reports itself
        // as null and a refusal would be taken for an empty field.
        if (!c.valor.isValid()) {
            EXPECT_FALSE(v);
        } else if (c.valor.isNull()) {
            ASSERT_TRUE(v);
            EXPECT_TRUE(v->isNull());
        } else {
            ASSERT_TRUE(v);
            EXPECT_EQ(*v, c.valor);
        }
    }
    executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO) values ('000010', 'BISCOITO')"));
    // The map has no product code; the row gets 000010 from the post.
    produtos::InfNutricional linha{{QStringLiteral("CODIGO"), QStringLiteral("000001")},
                                   {QStringLiteral("PORCAO"), QStringLiteral("30g (6 biscoitos)")},
                                   {QStringLiteral("VALOR_CALORICO"), 120}};
    postar(produtos::escritaInfNutricional(linha, true), QStringLiteral("000010"));
    // Reads the stored row back so that the update starts from complete data. The result is
    // dereferenced directly, which relies on the insert just above having been posted.
    linha = *produtos::lerInfNutricional(conexao, QStringLiteral("000010"));
    linha[QStringLiteral("SODIO")] = 65535;
    // With false the existing row is updated instead of inserted. The final check finds a single
    // row, with the portion and calories kept next to the new sodium value.
    postar(produtos::escritaInfNutricional(linha, false), QStringLiteral("000010"));
    EXPECT_EQ(comprometido(QStringLiteral("select CODIGO, CODPRODUTO, PORCAO, VALOR_CALORICO, SODIO from c000028")),
              QStringList{"000001|000010|30g (6 biscoitos)|120|65535"});
    // A product without nutritional data gives no value at all, not an empty map.
    EXPECT_FALSE(produtos::lerInfNutricional(conexao, QStringLiteral("000011")));
}

}  // namespace
