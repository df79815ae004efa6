/*
 * Runs production batches and production orders against a test database and compares the stored
 * rows with figures worked out by hand. A batch is created, saved, processed and cancelled:
 * processing takes raw material out of stock and puts the finished product in, and cancelling
 * posts the opposite movements, so later steps of a test depend on the state the earlier ones
 * left. Writes go through conexao and the code draws through econexao2, while the checks mostly
 * read through a third connection, so they show only what was committed. The order tests build on
 * the same fixture and add customers, a representative and order items, ending in the cutting plan
 * and its report data.
 */
#include "core/codigos.h"
#include "produtos/lote_producao.h"
#include "produtos/pedido_producao.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using core::Moeda;

// Fixture with a small stock of raw materials and two finished products whose figures the tests
// rely on. banco is declared first so that it is destroyed after the connections that use it.
class ProducaoBanco : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    db::Conexao outra{db::Modo::Explicito};  // another workstation

    void SetUp() override {
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        outra.abrir(banco.parametros());
        // raw materials A and B (and C, which has no balance row), finished product F, grid product G
        produto(QStringLiteral("000001"), QStringLiteral("FARINHA"), QStringLiteral("KG"), 100, 0);
        produto(QStringLiteral("000002"), QStringLiteral("ACUCAR"), QStringLiteral("KG"), 50, 0);
        produto(QStringLiteral("000003"), QStringLiteral("ESSENCIA"), QStringLiteral("LT"), 0, 0);
        // Inserting a product leaves a balance row in c000100; removing this one produces the raw
        // material without balance that the batch tests need.
        sql(QStringLiteral("delete from c000100 where CODPRODUTO = '000003'"));
        produto(QStringLiteral("000010"), QStringLiteral("BOLO"), QStringLiteral("UN"), 0, 0);
        produto(QStringLiteral("000020"), QStringLiteral("CAMISETA"), QStringLiteral("PC"), 0, 1);
        // One BOLO takes 2 of 000001, 0.5 of 000002 and 0.1 of 000003. The last argument is the
        // cost stored with the formation, and a new batch of the product offers it as its value.
        formacao(QStringLiteral("000010"), QStringLiteral("000001"), 2, 1.2);
        formacao(QStringLiteral("000010"), QStringLiteral("000002"), 0.5, 1.2);
        formacao(QStringLiteral("000010"), QStringLiteral("000003"), 0.1, 1.2);
        formacao(QStringLiteral("000020"), QStringLiteral("000001"), 1, 3);
        // Three grid entries start with a stock of 1 each, and the last two digits of the code
        // serve as the size: 000138 is size 38.
        for (const char* g : {"000138", "000140", "000142"})
            sql(QStringLiteral("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values "
                               "('%1', '000020', '%2', 1)")
                    .arg(QLatin1String(g), QLatin1String(g).right(2)));
    }
    // Commits each statement, so data and triggers set here are in force for the other connections
    // before the next step.
    void sql(const QString& texto) {
        conexao.executar(texto);
        conexao.confirmar();
    }
    void produto(const QString& codigo, const QString& nome, const QString& un, double estoque, int grade) {
        db::Consulta(conexao, QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOCUSTO, USA_GRADE, "
                                             "SITUACAO, ESTOQUE, TIPO) values (:c, :n, :u, 1, :g, 0, :e, :t)"))
            .param(QStringLiteral("c"), codigo)
            .param(QStringLiteral("n"), nome)
            .param(QStringLiteral("u"), un)
            .param(QStringLiteral("g"), grade)
            .param(QStringLiteral("e"), estoque)
            .param(QStringLiteral("t"), codigo < QStringLiteral("000010") ? QStringLiteral("01 - Materia-Prima")
                                                                         : QStringLiteral("00 - Mercadoria para Revenda"))
            .executar();
        conexao.confirmar();
    }
    // Copies the name and unit from the finished product's own row, so that product must be
    // inserted first; if it is missing, the select finds nothing and no formation row is written.
    void formacao(const QString& acabado, const QString& materia, double qtde, double custoUnitario) {
        db::Consulta(conexao, QStringLiteral("insert into c000079 (CODIGO, PRODUTO, UNIDADE_PRODUTO, CODPRODUTO, "
                                             "UNIDADE_MATERIAPRIMA, QUANTIDADE, CUSTO, PRECOCUSTO) select :a, "
                                             "PRODUTO, UNIDADE, :m, 'KG', :q, 0, :p from c000025 where CODIGO = :a"))
            .param(QStringLiteral("a"), acabado)
            .param(QStringLiteral("m"), materia)
            .param(QStringLiteral("q"), qtde)
            .param(QStringLiteral("p"), custoUnitario)
            .executar();
        conexao.confirmar();
    }
    // Creates the batch by the same calls the tests check, then overrides the quantity and value
    // offered with the product. The batch is returned after saving because gravarLote may give it
    // another number.
    produtos::LoteProducao lote(const QString& codproduto, double qtde, double valor) {
        produtos::LoteProducao l = produtos::novoLote(conexao, QDate(2026, 3, 10));
        produtos::preencherProdutoLote(l, *produtos::produtoAcabado(conexao, codproduto));
        l.QUANTIDADE = qtde;
        l.VALOR = Moeda::de(valor);
        produtos::gravarLote(conexao, l, true);
        return l;
    }
    // What another workstation sees (committed rows only).
    QStringList visto(const QString& consulta) {
        // Rows come out joined with '|', and a null reads as an empty field. Queries that have to
        // tell a null from an empty text use coalesce with a visible marker.
        db::Consulta q(outra, consulta);
        QStringList r;
        while (q.proxima()) {
            QStringList campos;
            for (int i = 0; i < q.colunas(); ++i)
                campos << q.valor(i).toString();
            r << campos.join(QLatin1Char('|'));
        }
        return r;
    }
    QStringList saldos() {
        return visto(QStringLiteral("select CODPRODUTO, ENTRADAS, SAIDAS, ESTOQUE_ATUAL from c000100 order by 1"));
    }
    // One flat list of what processing and cancelling touch: balances, batch state, cost prices,
    // number of movements, grid stock and the split. Comparing it before and after a refused or
    // failed step shows whether anything was left behind.
    QStringList estado() {
        return saldos() + visto(QStringLiteral("select LOTE, SITUACAO, LANCAMENTO from c000092 order by 1")) +
               visto(QStringLiteral("select CODIGO, PRECOCUSTO from c000025 order by 1")) +
               visto(QStringLiteral("select count(*) from c000032")) +
               visto(QStringLiteral("select CODIGO, ESTOQUE from c000021 order by 1")) +
               visto(QStringLiteral("select CODITEM, CODGRADE, QTDE from c000033 order by 1, 2"));
    }
    // Requires both a refusal and its exact text. An exception of an unrelated type is not caught
    // here and fails the test by itself.
    template <class F>
    void recusa(F&& f, const QString& texto) {
        try {
            f();
            ADD_FAILURE() << "nao recusou: " << texto.toStdString();
        } catch (const core::Erro& e) {
            EXPECT_EQ(e.texto(), texto);
        }
    }
};

// The run of 10 units of 2 kg A + 0.5 kg B (+ C without balance row) at 12.00
// and its cancellation: balances, movements column by column, cost price and
// state; each refused a second time.
TEST_F(ProducaoBanco, ProcessaECancelaLote) {
    // The value of 12 replaces the 1.2 offered with the product, so the cost price checked further
    // down can only have come from the batch.
    const produtos::LoteProducao l = lote(QStringLiteral("000010"), 10, 12);
    EXPECT_EQ(l.LOTE, QStringLiteral("0000000001"));
    const QString lancamento = produtos::processarLote(conexao, econexao2, l.LOTE);

    // 10 units use 20 of 000001 and 5 of 000002, leaving 80 and 45. Product 000003 is missing from
    // the list because it has no balance row.
    EXPECT_EQ(saldos(), (QStringList{QStringLiteral("000001|0|20|80"), QStringLiteral("000002|0|5|45"),
                                     QStringLiteral("000010|10|0|10"), QStringLiteral("000020|0|0|0")}));
    const QString colunas = QStringLiteral(
        "select MOVIMENTO, CODPRODUTO, QTDE, MOVIMENTO_ESTOQUE, UNITARIO, TOTAL, UNIDADE, coalesce(CODNOTA, ''), "
        "coalesce(LOTE_FABRICACAO, ''), CODCLIENTE, CODVENDEDOR, ALIQUOTA, cast(DATA as date) from c000032 ");
    // Movement 11 is raw material going out and 13 the finished product coming in; QTDE stays
    // positive and MOVIMENTO_ESTOQUE carries the sign. The unit price is the formation's 1.2 over
    // the quantity per unit: 1.2 / 2 = 0.6, 1.2 / 0.5 = 2.4 and 1.2 / 0.1 = 12. Product 000003 has
    // its movement in spite of having no balance.
    EXPECT_EQ(visto(colunas + QStringLiteral("order by MOVIMENTO, CODPRODUTO")),
              (QStringList{QStringLiteral("11|000001|20|-20|0.6|1.2|UN||0000000001|000000|S/VEND|0|2026-03-10"),
                           QStringLiteral("11|000002|5|-5|2.4|1.2|UN||0000000001|000000|S/VEND|0|2026-03-10"),
                           QStringLiteral("11|000003|1|-1|12|1.2|UN||0000000001|000000|S/VEND|0|2026-03-10"),
                           QStringLiteral("13|000010|10|10|12|12|UN||0000000001|000000|S/VEND|0|2026-03-10")}));
    // The value returned by processarLote is the code of the finished product's movement, and the
    // batch keeps it in LANCAMENTO.
    EXPECT_EQ(visto(QStringLiteral("select CODIGO from c000032 where MOVIMENTO = 13")), QStringList{lancamento});
    EXPECT_EQ(visto(QStringLiteral("select SITUACAO, LANCAMENTO from c000092")),
              QStringList{QStringLiteral("2|") + lancamento});
    EXPECT_EQ(visto(QStringLiteral("select PRECOCUSTO from c000025 where CODIGO = '000010'")),
              QStringList{QStringLiteral("12")});
    // Processing must not create the missing balance row either.
    EXPECT_EQ(visto(QStringLiteral("select count(*) from c000100 where CODPRODUTO = '000003'")),
              QStringList{QStringLiteral("0")});
    recusa([&] { produtos::processarLote(conexao, econexao2, l.LOTE); },
           QStringLiteral("Lote já Processado, Verifique!"));
    recusa([&] { produtos::excluirLote(conexao, l.LOTE); }, produtos::kExcluirProcessado);
    // Read again from the database so that the save meets the batch in its processed state; l
    // still holds what it was before processing.
    produtos::LoteProducao alterado = *produtos::lerLote(conexao, l.LOTE);
    recusa([&] { produtos::gravarLote(conexao, alterado, false); }, QStringLiteral("Produto já Processado, Verifique!"));

    produtos::cancelarProcessamento(conexao, econexao2, l.LOTE);
    // Cancelling does not erase the first movements, it adds opposite ones. Product 000001 ends
    // with 20 in and 20 out, back at 100, and the finished product with 10 in and 10 out, at zero.
    EXPECT_EQ(saldos(), (QStringList{QStringLiteral("000001|20|20|100"), QStringLiteral("000002|5|5|50"),
                                     QStringLiteral("000010|10|10|0"), QStringLiteral("000020|0|0|0")}));
    EXPECT_EQ(visto(colunas + QStringLiteral("where MOVIMENTO in (12, 14) order by MOVIMENTO, CODPRODUTO")),
              (QStringList{QStringLiteral("12|000001|20|20|0.6|1.2|UN|000001||000000|S/VEND|0|2026-03-10"),
                           QStringLiteral("12|000002|5|5|2.4|1.2|UN|000001||000000|S/VEND|0|2026-03-10"),
                           QStringLiteral("12|000003|1|1|12|1.2|UN|000001||000000|S/VEND|0|2026-03-10"),
                           QStringLiteral("14|000010|10|-10|12|12|UN||0000000001|000000|S/VEND|0|2026-03-10")}));
    // The state goes back to 1 but LANCAMENTO keeps the old movement code, so a filled LANCAMENTO
    // does not mean that the batch is processed; SITUACAO tells that.
    EXPECT_EQ(visto(QStringLiteral("select SITUACAO, LANCAMENTO from c000092")),
              QStringList{QStringLiteral("1|") + lancamento});
    recusa([&] { produtos::cancelarProcessamento(conexao, econexao2, l.LOTE); },
           QStringLiteral("Lote Não Processado, Verifique!"));
    // The deletion refused above goes through now that the batch is open again.
    produtos::excluirLote(conexao, l.LOTE);
    EXPECT_TRUE(visto(QStringLiteral("select LOTE from c000092")).isEmpty());
}

// A grid product goes into its grid entries through the split, which must add
// up to the batch; the cancellation takes the split and its grid stock back;
// the split of a processed batch can be edited with the stock following.
TEST_F(ProducaoBanco, GradeDoLote) {
    const produtos::LoteProducao l = lote(QStringLiteral("000020"), 10, 30);
    ASSERT_TRUE(produtos::produtoUsaGrade(conexao, l.CODPRODUTO));
    QList<produtos::RateioGrade> rateio = produtos::novaGradeLote(conexao, l.CODPRODUTO);
    ASSERT_EQ(rateio.size(), 3);
    // 4 + 3 covers 7 of the 10 units and the third entry stays without quantity, so the run is
    // refused before anything is written.
    rateio[0].QTDE = 4;
    rateio[1].QTDE = 3;
    const QStringList antes = estado();
    recusa([&] { produtos::processarLote(conexao, econexao2, l.LOTE, rateio); }, produtos::kGradeNaoConfereLote);
    EXPECT_EQ(estado(), antes);

    rateio[2].QTDE = 3;
    const QString lancamento = produtos::processarLote(conexao, econexao2, l.LOTE, rateio);
    // Each entry had 1 in stock and gains its share: 1 + 4, 1 + 3 and 1 + 3.
    EXPECT_EQ(visto(QStringLiteral("select CODIGO, ESTOQUE from c000021 order by 1")),
              (QStringList{QStringLiteral("000138|5"), QStringLiteral("000140|4"), QStringLiteral("000142|4")}));
    // CODITEM holds the code returned by the run, which ties the split to the finished product's
    // movement. The coalesce marker 'x' does not show up, so CODNOTA is stored as empty text and
    // not as null.
    EXPECT_EQ(visto(QStringLiteral("select CODPRODUTO, coalesce(CODNOTA, 'x'), CODITEM, CODGRADE, QTDE from c000033 "
                                   "order by CODGRADE")),
              (QStringList{QStringLiteral("000020||") + lancamento + QStringLiteral("|000138|4"),
                           QStringLiteral("000020||") + lancamento + QStringLiteral("|000140|3"),
                           QStringLiteral("000020||") + lancamento + QStringLiteral("|000142|3")}));
    // the grid product's own balance row is not moved: its stock is in the grid
    EXPECT_EQ(visto(QStringLiteral("select ENTRADAS, SAIDAS from c000100 where CODPRODUTO = '000020'")),
              QStringList{QStringLiteral("0|0")});

    QList<produtos::RateioGrade> edicao = produtos::gradeDoLote(conexao, l.LOTE);
    ASSERT_EQ(edicao.size(), 3);
    EXPECT_EQ(edicao[0].NUMERACAO, QStringLiteral("38"));
    // One unit moves from size 40 to size 38 and the sum stays 10. The grid stock follows by the
    // difference, from 5 to 6 and from 4 to 3, and the third entry is left alone.
    edicao[0].QTDE = 5;
    edicao[1].QTDE = 2;
    produtos::gravarGradeLote(conexao, l.LOTE, edicao);
    EXPECT_EQ(visto(QStringLiteral("select CODIGO, ESTOQUE from c000021 order by 1")),
              (QStringList{QStringLiteral("000138|6"), QStringLiteral("000140|3"), QStringLiteral("000142|4")}));
    // 1 + 2 + 3 = 6 no longer matches the batch of 10, so an edit is held to the same rule as the
    // first split.
    edicao[0].QTDE = 1;
    recusa([&] { produtos::gravarGradeLote(conexao, l.LOTE, edicao); }, produtos::kGradeNaoConfereLote);

    produtos::cancelarProcessamento(conexao, econexao2, l.LOTE);
    // The cancellation takes out the split as edited, 5, 2 and 3, and not the first one. Using the
    // original 4, 3 and 3 would leave 2, 0 and 1 instead of 1 each.
    EXPECT_EQ(visto(QStringLiteral("select CODIGO, ESTOQUE from c000021 order by 1")),
              (QStringList{QStringLiteral("000138|1"), QStringLiteral("000140|1"), QStringLiteral("000142|1")}));
    EXPECT_TRUE(visto(QStringLiteral("select CODIGO from c000033")).isEmpty());
}

// A failure at any step of a run or a cancellation leaves nothing of it, and
// nothing pending on the main connection for a later commit.
TEST_F(ProducaoBanco, FalhaEmQualquerPontoNaoDeixaNada) {
    // Each entry names a table, an event and a condition for one trigger that raises an error
    // there. The movement conditions pair the code of the run with that of the cancellation, so
    // the same entry hits both steps; the grid tables are reached only by the grid batch.
    const struct {
        const char* tabela;
        const char* evento;
        const char* condicao;
    } pontos[] = {
        {"c000032", "insert", "NEW.MOVIMENTO in (11, 12)"},
        {"c000032", "insert", "NEW.MOVIMENTO in (13, 14)"},
        {"c000100", "update", "NEW.CODPRODUTO = '000001'"},
        {"c000025", "update", "1 = 1"},
        {"c000033", "insert", "1 = 1"},
        {"c000021", "update", "1 = 1"},
        {"c000033", "delete", "1 = 1"},
    };
    // One batch with a grid and one without, so that between them they pass through each of the
    // tables listed above.
    const produtos::LoteProducao grade = lote(QStringLiteral("000020"), 3, 30);
    const produtos::LoteProducao simples = lote(QStringLiteral("000010"), 2, 12);
    QList<produtos::RateioGrade> rateio = produtos::novaGradeLote(conexao, grade.CODPRODUTO);
    // The whole batch of 3 goes to the second entry; the others keep the quantity they came with,
    // and the sum still has to match.
    rateio[1].QTDE = 3;
    // Created once for the whole loop, since only the trigger is replaced from one failure point
    // to the next.
    sql(QStringLiteral("create exception FALHA_TESTE 'falha injetada'"));
    for (const auto& p : pontos) {
        SCOPED_TRACE(std::string(p.tabela) + " " + p.evento + " " + p.condicao);
        sql(QStringLiteral("create trigger FALHA_TESTE for %1 before %2 as begin if (%3) then "
                           "exception FALHA_TESTE; end")
                .arg(QLatin1String(p.tabela), QLatin1String(p.evento), QLatin1String(p.condicao)));
        // Counts how often the trigger really fired for this failure point.
        int falhas = 0;
        // runs the step; when the failure hit it, checks that nothing of it
        // stayed and runs it again without the failure
        auto passo = [&](const std::function<void()>& f) {
            const QStringList antes = estado();
            try {
                f();
                return;
            } catch (const db::Erro&) {
                ++falhas;
            }
            // Commits on purpose after the failure: anything the failed step had left pending on
            // this connection would become visible now and break the comparison.
            conexao.confirmar();
            EXPECT_EQ(estado(), antes);
            // The step must succeed in the end, because the cancellation needs a processed batch
            // and the next failure point needs both batches open again.
            sql(QStringLiteral("alter trigger FALHA_TESTE inactive"));
            f();
            sql(QStringLiteral("alter trigger FALHA_TESTE active"));
        };
        for (const auto& l : {grade, simples}) {
            const QList<produtos::RateioGrade> r = l.LOTE == grade.LOTE ? rateio : QList<produtos::RateioGrade>();
            passo([&] { produtos::processarLote(conexao, econexao2, l.LOTE, r); });
            passo([&] { produtos::cancelarProcessamento(conexao, econexao2, l.LOTE); });
        }
        // Without this check, a trigger that never fired, say because its table is no longer
        // written, would let the entry pass without testing anything.
        EXPECT_GT(falhas, 0);
        // The next entry creates a trigger of the same name, so this one has to go first.
        sql(QStringLiteral("drop trigger FALHA_TESTE"));
    }
}

// Two workstations on one batch: the one that finds it processed is refused
// whether it sees that before its question or only inside its posting (here
// the other desk's run commits while this one draws its codes).
TEST_F(ProducaoBanco, DuasEstacoesNoMesmoLote) {
    const produtos::LoteProducao l = lote(QStringLiteral("000010"), 10, 12);
    // The other desk processes through its own main connection. conexao still has to notice, so
    // the check must read the stored state and not rely on the batch in memory.
    produtos::processarLote(outra, econexao2, l.LOTE);
    recusa([&] { produtos::processarLote(conexao, econexao2, l.LOTE); },
           QStringLiteral("Lote já Processado, Verifique!"));
    // Puts the batch back to state 1, so that the second attempt passes the first check and
    // reaches the code draw.
    produtos::cancelarProcessamento(outra, econexao2, l.LOTE);
    const QStringList saldosAntes = saldos();
    const QStringList movimentosAntes = visto(QStringLiteral("select count(*) from c000032"));

    // Drawing a code updates c000000, so this trigger marks the batch as processed exactly between
    // the first check and the posting. The fixed number holds because the first batch created in
    // this database gets 0000000001.
    sql(QStringLiteral("create trigger OUTRA_ESTACAO for c000000 after update as begin "
                       "update c000092 set SITUACAO = 2 where LOTE = '0000000001'; end"));
    // the code draw's statement is prepared once per connection: a new one sees the new trigger
    econexao2.abrir(banco.parametros());
    recusa([&] { produtos::processarLote(conexao, econexao2, l.LOTE); },
           QStringLiteral("Lote já Processado, Verifique!"));
    sql(QStringLiteral("drop trigger OUTRA_ESTACAO"));
    // As in the failure test, the commit would bring to light anything the refused run had left
    // pending.
    conexao.confirmar();
    EXPECT_EQ(saldos(), saldosAntes);
    EXPECT_EQ(visto(QStringLiteral("select count(*) from c000032")), movimentosAntes);
    // 12 is the cost set by the other desk's run. Cancelling that run does not bring back the
    // former cost of 1.
    EXPECT_EQ(visto(QStringLiteral("select PRECOCUSTO from c000025 where CODIGO = '000010'")),
              QStringList{QStringLiteral("12")});
}

// Batch numbers follow the highest one and never repeat; quantity 0 and a
// missing product are refused at saving, quantity 0 also at processing.
TEST_F(ProducaoBanco, NumeracaoEGravacaoDoLote) {
    // Inserted directly because gravarLote refuses a quantity of zero; it serves both as the
    // highest number and as the batch that processing must refuse.
    sql(QStringLiteral("insert into c000092 (LOTE, SITUACAO, CODPRODUTO, QUANTIDADE) values "
                       "('0000000099', 1, '000010', 0)"));
    produtos::LoteProducao a = produtos::novoLote(conexao, QDate(2026, 1, 31));
    // Offering a number reserves nothing, so both batches start with 0000000100 and the clash is
    // settled when they are saved.
    produtos::LoteProducao b = produtos::novoLote(conexao, QDate(2026, 1, 31));
    EXPECT_EQ(a.LOTE, QStringLiteral("0000000100"));
    EXPECT_EQ(a.VALIDADE_MES, 1);
    EXPECT_DOUBLE_EQ(a.QUANTIDADE, 1);
    recusa([&] { produtos::gravarLote(conexao, a, true); }, QStringLiteral("Produto não Informado, Verifique!"));
    produtos::preencherProdutoLote(a, *produtos::produtoAcabado(conexao, QStringLiteral("000010")));
    EXPECT_EQ(a.UNIDADE, QStringLiteral("UN"));
    // The value offered is the cost stored with the product's formation, not the product's own
    // PRECOCUSTO, which is 1 here.
    EXPECT_EQ(a.VALOR, Moeda::de(1.2));
    a.QUANTIDADE = 0;
    recusa([&] { produtos::gravarLote(conexao, a, true); }, QStringLiteral("Quantidade Inválida, Verifique!"));
    a.QUANTIDADE = 5;
    produtos::gravarLote(conexao, a, true);
    // the other workstation offered the same number: it takes the next one
    produtos::preencherProdutoLote(b, *produtos::produtoAcabado(conexao, QStringLiteral("000010")));
    produtos::gravarLote(conexao, b, true);
    // The new number is written back into the object passed in. A caller has to read LOTE after
    // saving and must not keep the number offered earlier.
    EXPECT_EQ(b.LOTE, QStringLiteral("0000000101"));
    recusa([&] { produtos::processarLote(conexao, econexao2, QStringLiteral("0000000099")); },
           QStringLiteral("Quantidade Inválida, Verifique!"));
    EXPECT_EQ(visto(QStringLiteral("select LOTE, SITUACAO from c000092 order by 1")),
              (QStringList{QStringLiteral("0000000099|1"), QStringLiteral("0000000100|1"),
                           QStringLiteral("0000000101|1")}));

    EXPECT_EQ(produtos::listarLotes(conexao, {QStringLiteral("000010"), QStringLiteral("0000000100"), {}, {}}).size(), 1);
    // The date finds the two batches saved here; 0000000099 was inserted without one and stays
    // out.
    EXPECT_EQ(produtos::listarLotes(conexao, {QString(), QStringLiteral("0000000000"), QDate(2026, 1, 31), {}}).size(),
              2);
    EXPECT_EQ(produtos::listarLotes(conexao, {QStringLiteral("000020"), {}, {}, {}}).size(), 0);
    // Product 000001 exists, but as a raw material with no formation of its own, so an existing
    // row is not enough to count as a finished product.
    EXPECT_FALSE(produtos::produtoAcabado(conexao, QStringLiteral("000001")));
}

// When the target month is too short, the date stops at its last day: 31 January plus one month is
// 28 February in 2026 and 29 February in 2024. Zero months gives back the production date.
TEST(ValidadeLote, SomaMesesAteOFimDoMes) {
    const struct {
        QDate fabricacao;
        int meses;
        QDate validade;
    } casos[] = {
        {QDate(2026, 1, 31), 1, QDate(2026, 2, 28)},
        {QDate(2024, 1, 31), 1, QDate(2024, 2, 29)},
        {QDate(2026, 8, 31), 1, QDate(2026, 9, 30)},
        {QDate(2026, 3, 15), 12, QDate(2027, 3, 15)},
        {QDate(2026, 3, 15), 0, QDate(2026, 3, 15)},
    };
    for (const auto& c : casos)
        EXPECT_EQ(produtos::validadeLote(c.fabricacao, c.meses), c.validade) << c.fabricacao.toString().toStdString();
}

class PedidoProducaoBanco : public ProducaoBanco {
protected:
    void SetUp() override {
        // The base set-up comes first because it opens the connections that the inserts below
        // need.
        ProducaoBanco::SetUp();
        sql(QStringLiteral("insert into c000007 (CODIGO, NOME, CPF, UF, RG) values ('000005', 'MARIA', "
                           "'529.982.247-25', 'SP', '123')"));
        // Same kind of row as the one before but with an empty CPF and a different RG; the
        // customer test expects this one to be flagged as inconsistent.
        sql(QStringLiteral("insert into c000007 (CODIGO, NOME, CPF, UF, RG) values ('000006', 'ZECA', '', 'SP', '1')"));
        sql(QStringLiteral("insert into c000008 (CODIGO, NOME, TELEFONE) values ('000003', 'JOAO', '(11)5555-0000')"));
    }
    // Rounds the quantity before computing the total, in that order, so the total belongs to the
    // whole number that is stored. The item number is not set here, since adicionarItemPedido
    // numbers the items.
    produtos::ItemPedidoProducao item(const QString& produto, const QString& tam, const QString& cor, double qtde,
                                      double valor) {
        produtos::ItemPedidoProducao i;
        i.CODPRODUTO = produto;
        i.TAMANHO = tam;
        i.COR = cor;
        i.QUANTIDADE = produtos::quantidadeItemPedido(qtde);
        i.VALOR = Moeda::de(valor);
        i.TOTAL = i.VALOR * i.QUANTIDADE;
        return i;
    }
};

// Order numbers: the last open + 1, "000001" for the first, and never shared
// by two workstations that computed the same one. A new order's items are
// written with it and only with it.
TEST_F(PedidoProducaoBanco, NumeroEItensNaTransacaoDoPedido) {
    const QDateTime hoje(QDate(2026, 4, 2), QTime(9, 0));
    EXPECT_EQ(produtos::proximoNumeroPedidoProducao(conexao), QStringLiteral("000001"));
    // Leaves a gap at 000008 on purpose: the next number is one above the highest, 000010, and
    // does not fill the gap.
    for (const char* n : {"000007", "000009"})
        sql(QStringLiteral("insert into c000126 (CODIGO, PEDIDO, CODCLIENTE, SITUACAO) values ('%1', '%1', '000005', "
                           "1)")
                .arg(QLatin1String(n)));
    produtos::PedidoProducao a = produtos::novoPedidoProducao(conexao, hoje);
    // Both orders computed 000010, as on two workstations that opened a new order at the same
    // time.
    produtos::PedidoProducao b = produtos::novoPedidoProducao(conexao, hoje);
    EXPECT_EQ(a.PEDIDO, QStringLiteral("000010"));
    a.CODCLIENTE = b.CODCLIENTE = QStringLiteral("000005");
    produtos::adicionarItemPedido(a, item(QStringLiteral("000010"), QStringLiteral("P"), QStringLiteral("AZUL"), 2, 5));
    produtos::adicionarItemPedido(b, item(QStringLiteral("000020"), QStringLiteral("M"), QStringLiteral("VERDE"), 1, 9));
    // entered but not saved (the order cancelled): nothing of it anywhere
    EXPECT_TRUE(visto(QStringLiteral("select CODIGO from c000127")).isEmpty());

    produtos::gravarPedidoProducao(conexao, econexao2, a, true);
    produtos::gravarPedidoProducao(conexao, econexao2, b, true);
    // The order saved second takes the next number and shows it in the object. The join below
    // proves that its item was written under 000011 too.
    EXPECT_EQ(b.PEDIDO, QStringLiteral("000011"));
    EXPECT_EQ(visto(QStringLiteral("select o.PEDIDO, o.SITUACAO, coalesce(o.LOTE, 'x'), i.ITEM, i.CODPRODUTO, "
                                   "i.QUANTIDADE, i.TOTAL from c000126 o join c000127 i on i.PEDIDO = o.PEDIDO "
                                   "order by o.PEDIDO")),
              (QStringList{QStringLiteral("000010|1||1|000010|2|10"), QStringLiteral("000011|1||1|000020|1|9")}));

    // a failing item write takes the order with it
    produtos::PedidoProducao c = produtos::novoPedidoProducao(conexao, hoje);
    c.CODCLIENTE = QStringLiteral("000006");
    produtos::adicionarItemPedido(c, item(QStringLiteral("000010"), QStringLiteral("G"), QString(), 1, 5));
    sql(QStringLiteral("create exception FALHA_TESTE 'falha injetada'"));
    sql(QStringLiteral("create trigger FALHA_TESTE for c000127 before insert as begin exception FALHA_TESTE; end"));
    EXPECT_THROW(produtos::gravarPedidoProducao(conexao, econexao2, c, true), db::Erro);
    // Commits after the failure so that an order row still pending would be counted below.
    conexao.confirmar();
    // The four are 000007, 000009, 000010 and 000011; the failed order would have made five.
    EXPECT_EQ(visto(QStringLiteral("select count(*) from c000126")), QStringList{QStringLiteral("4")});
}

// Items are renumbered without gaps; the counters follow; the item's figures
// give the discount both ways; the quantity rounds halves to even.
TEST_F(PedidoProducaoBanco, ItensValoresEArredondamento) {
    produtos::PedidoProducao p = produtos::novoPedidoProducao(conexao, QDateTime::currentDateTime());
    produtos::adicionarItemPedido(p, item(QStringLiteral("000010"), QStringLiteral("P"), {}, 1, 10));
    produtos::adicionarItemPedido(p, item(QStringLiteral("000010"), QStringLiteral("M"), {}, 2, 10));
    produtos::adicionarItemPedido(p, item(QStringLiteral("000010"), QStringLiteral("G"), {}, 3, 10));
    // The argument is a position counted from zero, so this removes the second item, size M, and G
    // moves up from 3 to 2.
    produtos::excluirItemPedidoProducao(p, 1);
    ASSERT_EQ(p.itens.size(), 2);
    EXPECT_EQ(p.itens[0].ITEM, 1);
    EXPECT_EQ(p.itens[1].ITEM, 2);
    EXPECT_EQ(p.itens[1].TAMANHO, QStringLiteral("G"));
    const produtos::TotaisPedidoProducao t = produtos::totalizarPedidoProducao(p);
    EXPECT_EQ(t.itens, 2);
    // Pieces are the sum of the quantities left, 1 + 3, while itens counts the lines.
    EXPECT_EQ(t.pecas, 4);
    EXPECT_EQ(t.total, Moeda::de(40));

    produtos::ValoresItemPedido v;
    v.quantidade = 2;
    v.unitario = Moeda::de(10);
    v.recalcular();
    // 5 % of 2 × 10 is a discount of 1, leaving 19.
    v.sairPercentual(5);
    EXPECT_EQ(v.desconto, Moeda::de(1));
    EXPECT_EQ(v.total, Moeda::de(19));
    // The amount replaces the earlier percentage and does not add to it: 4 of 20 is 20 %, leaving
    // 16.
    v.sairDesconto(Moeda::de(4));
    EXPECT_DOUBLE_EQ(v.percentual, 20);
    EXPECT_EQ(v.total, Moeda::de(16));
    // Release is asked for only above the limit: a discount equal to it passes, and a limit of
    // zero never asks.
    EXPECT_TRUE(produtos::descontoPedeLiberacao(20, 10));
    EXPECT_FALSE(produtos::descontoPedeLiberacao(20, 0));
    EXPECT_FALSE(produtos::descontoPedeLiberacao(10, 10));

    // 2.5 goes down to 2 while 3.5 goes up to 4, because a half goes to the even neighbour; by the
    // same rule 0.5 becomes 0, so a typed half piece disappears.
    const std::pair<double, int> quantidades[] = {{2.5, 2}, {3.5, 4}, {2.4, 2}, {2.6, 3}, {0.5, 0}, {7, 7}};
    for (const auto& [digitada, gravada] : quantidades)
        EXPECT_EQ(produtos::quantidadeItemPedido(digitada), gravada) << digitada;
}

TEST_F(PedidoProducaoBanco, ClienteERepresentante) {
    EXPECT_FALSE(produtos::clientePedido(conexao, QStringLiteral("000099")));
    // Dereferences the result directly, relying on the row inserted in SetUp.
    EXPECT_FALSE(produtos::clientePedido(conexao, QStringLiteral("000005"))->inconsistente);
    const auto zeca = produtos::clientePedido(conexao, QStringLiteral("000006"));
    ASSERT_TRUE(zeca);
    EXPECT_EQ(zeca->NOME, QStringLiteral("ZECA"));
    // An inconsistent customer is still returned with its data; the flag leaves the decision to
    // the caller, unlike the missing customer above, which gives no value.
    EXPECT_TRUE(zeca->inconsistente);
    EXPECT_FALSE(produtos::representantePedido(conexao, QStringLiteral("000004")));
    EXPECT_EQ(produtos::representantePedido(conexao, QStringLiteral("000003"))->TELEFONE,
              QStringLiteral("(11)5555-0000"));
}

// The cutting plan sums one order's items of the same product, size and
// colour into one cell; sizes go in numeric order, then colours; the report
// row carries the title, the period and the responsible person.
TEST_F(PedidoProducaoBanco, GradeDeCorte) {
    produtos::PedidoProducao p = produtos::novoPedidoProducao(conexao, QDateTime::currentDateTime());
    p.CODCLIENTE = QStringLiteral("000005");
    p.RESPONSAVEL = QStringLiteral("ana");
    // The two entries of 40 / AZUL must meet in one cell, 2 + 3 = 5. Size 138 is there to expose a
    // text sort, which would put it before 38.
    for (const auto& [tam, cor, q] : {std::tuple{"40", "AZUL", 2}, {"40", "AZUL", 3}, {"38", "AZUL", 1},
                                      {"40", "AMARELO", 4}, {"138", "AZUL", 6}})
        produtos::adicionarItemPedido(p, item(QStringLiteral("000020"), QLatin1String(tam), QLatin1String(cor), q, 1));
    // A second product in a combination that already exists: it adds a row to the plan but no
    // column.
    produtos::adicionarItemPedido(p, item(QStringLiteral("000010"), QStringLiteral("40"), QStringLiteral("AZUL"), 7, 1));
    produtos::gravarPedidoProducao(conexao, econexao2, p, true);

    const produtos::GradeCorte g = produtos::montarGradeCorte(conexao);
    ASSERT_EQ(g.colunas.size(), 4);
    EXPECT_EQ(g.colunas[0], qMakePair(QStringLiteral("38"), QStringLiteral("AZUL")));
    EXPECT_EQ(g.colunas[1], qMakePair(QStringLiteral("40"), QStringLiteral("AMARELO")));
    EXPECT_EQ(g.colunas[2], qMakePair(QStringLiteral("40"), QStringLiteral("AZUL")));
    EXPECT_EQ(g.colunas[3], qMakePair(QStringLiteral("138"), QStringLiteral("AZUL")));
    ASSERT_EQ(g.linhas.size(), 2);
    EXPECT_EQ(g.linhas[0].produto, QStringLiteral("BOLO"));
    // Every row has one place per column of the whole plan, with 0 where the product has no such
    // size and colour. Positions in quantidades therefore match those in colunas.
    EXPECT_EQ(g.linhas[0].quantidades, (QList<double>{0, 0, 7, 0}));
    EXPECT_EQ(g.linhas[1].quantidades, (QList<double>{1, 4, 5, 6}));
    // 1 + 4 + 5 + 6 = 16 pieces across all sizes and colours of this product.
    EXPECT_EQ(g.linhas[1].total, 16);
    EXPECT_EQ(g.linhas[1].cliente, QStringLiteral("MARIA"));

    db::Conexao local(db::Modo::Explicito);
    local.abrir(banco.parametros());
    // The period is only printed: the order carries the current date and still has to appear in
    // the data. The report's heading row is written through the separate connection passed second.
    const platform::Dados d =
        produtos::dadosGradeCorte(conexao, local, QDate(2026, 4, 1), QDate(2026, 4, 30), p.RESPONSAVEL.toUpper());
    // Read through the other workstation's connection, so the heading row has to be committed by
    // the time the call returns.
    EXPECT_EQ(visto(QStringLiteral("select LINHA1, LINHA8, LINHA9 from L000003")),
              QStringList{QStringLiteral("GRADE DE CORTE|01/04/2026 A 30/04/2026|ANA")});
    const platform::Dataset* fs = d.achar(QStringLiteral("fsgrade"));
    ASSERT_TRUE(fs);
    ASSERT_EQ(fs->linhas.size(), 2u);
    // Report columns are numbered from 1 and rows from 0, so T3 and Q3 of row 1 are colunas[2] and
    // quantidades[2] of the second product.
    EXPECT_EQ(fs->valor(1, QStringLiteral("T3")).toString(), QStringLiteral("40 / AZUL"));
    EXPECT_EQ(fs->valor(1, QStringLiteral("Q3")).toDouble(), 5);
    // A zero in the plan becomes null in the report data, so an empty cell can be told from a
    // quantity.
    EXPECT_TRUE(fs->valor(0, QStringLiteral("Q1")).isNull());
    EXPECT_TRUE(d.achar(QStringLiteral("fxemitente")));
}

}  // namespace
