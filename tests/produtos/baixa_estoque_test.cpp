/*
 * Exercises stock write-off documents end to end against a test database: building, saving,
 * finalising, deleting, looking up and printing them. Each test starts from the same seeded rows,
 * makes a document in memory, passes it to the produtos functions, then checks the committed
 * tables as well as the returned structures. Only gravarBaixa stores a document, so item changes
 * made before it exist just in the local struct. Expected codes such as 000001 rely on numbering
 * that starts afresh with each test's database.
 */
#include "core/erro.h"
#include "platform/caminhos.h"
#include "platform/relatorio.h"
#include "produtos/baixa_estoque.h"
#include "support/banco_teste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using core::Moeda;

// Members are built in declaration order and destroyed in reverse, so banco must stay first,
// outliving the connections, and c must follow the three connections it is built from.
class BaixaEstoqueBanco : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    db::Conexao conn{db::Modo::Espera};
    produtos::ConexoesProduto c{conexao, econexao2, conn, 0};

    // The connections open before any insert because sql() runs on conexao. The seeded client,
    // seller and branch have different codes (000005, 000003, 000002), so a mixed-up column shows
    // in the results.
    void SetUp() override {
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        conn.abrir(banco.parametros());
        sql(QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000005', 'MARIA')"));
        sql(QStringLiteral("insert into c000008 (CODIGO, NOME) values ('000003', 'JOAO')"));
        sql(QStringLiteral("insert into c000004 (CODIGO, FILIAL) values ('000002', 'LOJA CENTRO')"));
        // Product i gets code 00000i, barcode 789i, price i.50 and a stock of 100; product 2, for
        // example, is 000002, 7892 and 2.50.
        for (int i = 1; i <= 3; ++i)
            sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, CODBARRA, UNIDADE, PRECOVENDA, ESTOQUE, SITUACAO) "
                               "values ('00000%1', 'PRODUTO %1', '789%1', 'UN', %1.5, 100, 0)")
                    .arg(i));
    }
    // conexao works with explicit transactions, so without the commit the other connections would
    // not see the row.
    void sql(const QString& texto) {
        conexao.executar(texto);
        conexao.confirmar();
    }
    // Reads through a fresh connection, which cannot see another connection's uncommitted work, so
    // a save that forgot to commit fails the check. Each row becomes one string with its columns
    // joined by a bar, such as 2|1; no rows give an empty list.
    QStringList comprometido(const QString& consulta) {
        db::Conexao outra(db::Modo::Explicito);
        outra.abrir(banco.parametros());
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
    // Returns a document that is not yet saved. Item i takes product and quantity i % 3 + 1, so
    // three items total 1 × 1.50 + 2 × 2.50 + 3 × 3.50 = 17.00, and longer documents repeat that
    // cycle.
    produtos::BaixaEstoque documento(int tipo, int itens = 3) {
        produtos::BaixaEstoque b = produtos::novaBaixa(econexao2);
        b.DATA = QDateTime(QDate(2026, 7, 1), QTime(0, 0));
        b.TIPO = tipo;
        // For a branch transfer CODCLIENTE holds the branch's code, not a client's, and CODFILIAL
        // repeats it.
        b.CODCLIENTE = tipo == produtos::kTransferenciaFilial ? QStringLiteral("000002") : QStringLiteral("000005");
        if (tipo == produtos::kTransferenciaFilial)
            b.CODFILIAL = QStringLiteral("000002");
        b.CODVENDEDOR = QStringLiteral("000003");
        for (int i = 0; i < itens; ++i) {
            produtos::ItemBaixa item = *produtos::itemBaixaPorCodigo(conexao, QString::number(i % 3 + 1));
            // The quantity goes in before the calculation because the line total depends on it,
            // and the line is posted last so that the document's subtotal takes in the finished
            // total.
            item.QTDE = i % 3 + 1;
            produtos::calcularItemBaixa(item);
            // Index -1 appends a new line; an existing line is addressed by its position, as the
            // finalised-document check does with 0.
            produtos::postarItemBaixa(b, -1, item, Moeda());
        }
        return b;
    }
};

// Finalising writes one movement per item, of the type's kind, with the
// document's reference and line numbers, the signed quantity taking the stock
// down, and FINALIZADO 2 with them; nothing of it can change afterwards.
TEST_F(BaixaEstoqueBanco, FinalizarGravaUmMovimentoPorItem) {
    struct Caso {
        int tipo, movimento;
        QString cliente;
    };
    // Types 1 to 4 map to movements 17 to 20. Type 5, the transfer, shares 17 with type 1 and is
    // told apart here by its client column, which carries the branch.
    const Caso casos[] = {{1, 17, "000005"}, {2, 18, "000005"}, {3, 19, "000005"}, {4, 20, "000005"}, {5, 17, "000002"}};
    for (const Caso& k : casos) {
        produtos::BaixaEstoque b = documento(k.tipo);
        EXPECT_EQ(b.SUBTOTAL, Moeda::deCentavos(150 + 2 * 250 + 3 * 350));
        EXPECT_EQ(b.TOTAL, b.SUBTOTAL);
        // The first flag marks a document not stored before, the second asks for finalising.
        produtos::gravarBaixa(c, b, true, true);
        // For the first document the opening row reads
        // 000001BE|001|000001|000001|17|1|-1|000005|000003|1.5|1.5: QTDE stays positive while
        // MOVIMENTO_ESTOQUE carries the sign.
        EXPECT_EQ(comprometido(QStringLiteral("select CODNOTA, SERIAL, NUMERONOTA, CODPRODUTO, MOVIMENTO, QTDE, "
                                              "MOVIMENTO_ESTOQUE, CODCLIENTE, CODVENDEDOR, UNITARIO, TOTAL from c000032 "
                                              "where NUMERONOTA = '%1' order by SERIAL").arg(b.CODIGO)),
                  (QStringList{QStringLiteral("%1BE|001|%1|000001|%2|1|-1|%3|000003|1.5|1.5").arg(b.CODIGO).arg(k.movimento).arg(k.cliente),
                               QStringLiteral("%1BE|002|%1|000002|%2|2|-2|%3|000003|2.5|5").arg(b.CODIGO).arg(k.movimento).arg(k.cliente),
                               QStringLiteral("%1BE|003|%1|000003|%2|3|-3|%3|000003|3.5|10.5").arg(b.CODIGO).arg(k.movimento).arg(k.cliente)}))
            << k.tipo;
        EXPECT_EQ(comprometido(QStringLiteral("select FINALIZADO, TIPO from c000096 where CODIGO = '%1'").arg(b.CODIGO)),
                  QStringList{QStringLiteral("2|%1").arg(k.tipo)});
    }
    // Five documents each took 1, 2 and 3 units, so 100 falls to 95, 90 and 85.
    EXPECT_EQ(comprometido(QStringLiteral("select ESTOQUE_ATUAL from c000100 order by CODPRODUTO")),
              (QStringList{"95", "90", "85"}));

    // the finalised document: no item may change or go, and a save is refused
    produtos::BaixaEstoque b = *produtos::lerBaixa(conexao, QStringLiteral("000001"));
    EXPECT_EQ(b.itens.size(), 3);
    // std::function lets two lambdas of different types share one loop. FAIL leaves the test if a
    // call returns without throwing.
    for (const auto& tentativa : std::initializer_list<std::function<void()>>{
             [&] { produtos::excluirItemBaixa(b, 0); },
             [&] { produtos::postarItemBaixa(b, 0, b.itens[0], b.itens[0].TOTAL); }}) {
        try {
            tentativa();
            FAIL();
        } catch (const core::Erro& e) {
            EXPECT_EQ(e.texto(), QStringLiteral("Impossível Alterar ,movimento já finalizado"));
        }
    }
    b.FINALIZADO = 1;  // as read before another workstation finalised it
    // The local copy claims to be open, so the refusal has to come from the stored state. The
    // count stays at 5 × 3 = 15, showing that the refused save left no extra movements.
    EXPECT_THROW(produtos::gravarBaixa(c, b, false, true), core::Erro);
    EXPECT_EQ(comprometido(QStringLiteral("select count(*) from c000032")), QStringList{"15"});
}

// Saved open it writes no movement and stays editable; finalised later it
// writes them once. Deleting removes its movements, items and row, and the
// stock comes back.
TEST_F(BaixaEstoqueBanco, SalvaAbertaFinalizaDepoisEExclui) {
    produtos::BaixaEstoque b = documento(2, 2);
    produtos::gravarBaixa(c, b, true, false);
    EXPECT_EQ(comprometido(QStringLiteral("select FINALIZADO from c000096")), QStringList{"1"});
    EXPECT_EQ(comprometido(QStringLiteral("select count(*) from c000032")), QStringList{"0"});

    // Reading back fills cliente and vendedor, which documento() never sets, from the registers by
    // code.
    b = *produtos::lerBaixa(conexao, b.CODIGO);
    EXPECT_EQ(b.cliente, QStringLiteral("MARIA"));
    EXPECT_EQ(b.vendedor, QStringLiteral("JOAO"));
    produtos::excluirItemBaixa(b, 0);
    // Dropping the first line leaves 2 × 2.50 = 5.00.
    EXPECT_EQ(b.SUBTOTAL, Moeda::deCentavos(500));
    // A name that matches no product still gives an item, under the catch-all code 999999 with
    // unit UN and a zero total.
    produtos::ItemBaixa livre = produtos::itemBaixaPorNome(conexao, QStringLiteral("parafuso sextavado"));
    EXPECT_EQ(livre.CODPRODUTO, QStringLiteral("999999"));
    EXPECT_EQ(livre.UNIDADE, QStringLiteral("UN"));
    EXPECT_EQ(livre.TOTAL, Moeda());
    produtos::postarItemBaixa(b, -1, livre, Moeda());
    produtos::gravarBaixa(c, b, false, true);
    // Serials follow the lines left at finalising: product 000002 was second and now gets 001.
    EXPECT_EQ(comprometido(QStringLiteral("select CODPRODUTO, SERIAL from c000032 order by SERIAL")),
              (QStringList{"000002|001", "999999|002"}));
    EXPECT_EQ(comprometido(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000002'")),
              QStringList{"98"});

    produtos::excluirBaixa(c, b.CODIGO);
    // rdb$database is Firebird's one-row system table, so the three counts come back as a single
    // row.
    EXPECT_EQ(comprometido(QStringLiteral("select (select count(*) from c000032), (select count(*) from c000097), "
                                          "(select count(*) from c000096) from rdb$database")),
              QStringList{"0|0|0"});
    EXPECT_EQ(comprometido(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000002'")),
              QStringList{"100"});
}

// A short code is matched as if zero-padded, a barcode also works, and a code matching neither
// gives an empty optional. The name search ignores case.
TEST_F(BaixaEstoqueBanco, ItemPorCodigoBarrasOuNome) {
    EXPECT_EQ(produtos::itemBaixaPorCodigo(conexao, QStringLiteral("2"))->CODPRODUTO, QStringLiteral("000002"));
    const auto porBarras = produtos::itemBaixaPorCodigo(conexao, QStringLiteral("7893"));
    ASSERT_TRUE(porBarras);
    EXPECT_EQ(porBarras->CODPRODUTO, QStringLiteral("000003"));
    // The lookup already totals one unit at 3.50, with no call to calcularItemBaixa.
    EXPECT_EQ(porBarras->TOTAL, Moeda::deCentavos(350));
    EXPECT_FALSE(produtos::itemBaixaPorCodigo(conexao, QStringLiteral("77")));
    EXPECT_EQ(produtos::itemBaixaPorNome(conexao, QStringLiteral("produto 3")).CODPRODUTO, QStringLiteral("000003"));
    produtos::ItemBaixa i = *produtos::itemBaixaPorCodigo(conexao, QStringLiteral("1"));
    i.QTDE = 4;
    i.DESCONTO = Moeda::deCentavos(100);
    i.ACRESCIMO = Moeda::deCentavos(50);
    produtos::calcularItemBaixa(i);
    // 4 × 1.50 − 1.00 + 0.50 = 5.50: discount and surcharge apply once to the line, not per unit.
    EXPECT_EQ(i.TOTAL, Moeda::deCentavos(550));
}

// The search finds by number typed short and by client; the printout picks
// the transfer's template and tells the template whether 29 items or more.
TEST_F(BaixaEstoqueBanco, BuscaEImpressao) {
    QTemporaryDir pasta;
    platform::definirDiretorioAplicacao(pasta.path());
    QDir().mkpath(pasta.filePath(QStringLiteral("rel")));
    for (const char* m : {"f000069_2.xml", "f000069_FILIAL.xml"})
        QFile::copy(qEnvironmentVariable("OMBRISA_FONTES") + QStringLiteral("/rel/") + QLatin1String(m),
                    pasta.filePath(QStringLiteral("rel/")) + QLatin1String(m));
    db::Conexao local(db::Modo::Explicito);
    local.abrir(banco.parametros());

    // 28 and 29 items sit on either side of the limit, giving LINHA8 the values 1 and 2.
    produtos::BaixaEstoque a = documento(1, 28);
    produtos::gravarBaixa(c, a, true, false);
    produtos::BaixaEstoque t = documento(produtos::kTransferenciaFilial, 29);
    produtos::gravarBaixa(c, t, true, false);

    EXPECT_EQ(produtos::localizarBaixas(conexao, true, QStringLiteral("2")).size(), 1);
    // The transfer is stored under 000002, so searching client 000005 finds only the first
    // document.
    const auto doCliente = produtos::localizarBaixas(conexao, false, QStringLiteral("000005"));
    ASSERT_EQ(doCliente.size(), 1);
    EXPECT_EQ(doCliente[0].CODIGO, a.CODIGO);
    EXPECT_EQ(doCliente[0].cliente, QStringLiteral("MARIA"));

    const struct {
        QString codigo, modelo, linha8;
    } casos[] = {{a.CODIGO, QStringLiteral("rel\\f000069_2.fr3"), QStringLiteral("1")},
                 {t.CODIGO, QStringLiteral("rel\\f000069_FILIAL.fr3"), QStringLiteral("2")}};
    for (const auto& k : casos) {
        produtos::ImpressaoBaixa imp = produtos::prepararImpressaoBaixa(conexao, local, k.codigo, {}, {});
        EXPECT_EQ(imp.modelo, k.modelo);
        // Read through the same connection that prepared the printout, so the row is visible
        // whether or not it was committed. The second pass must find its own value, not the
        // first's.
        db::Consulta q(local, QStringLiteral("select LINHA8 from L000003"));
        ASSERT_TRUE(q.proxima());
        EXPECT_EQ(q.texto(QStringLiteral("LINHA8")), k.linha8);
        q.fechar();
        const platform::Documento doc =
            platform::montar(platform::abrirModelo(imp.modelo, platform::SemModelo::Erro), imp.dados);
        ASSERT_FALSE(doc.paginas.empty());
        QStringList textos;
        for (const auto& pagina : doc.paginas)
            for (const platform::Operacao& o : pagina)
                textos << o.texto;
        // LINHA8 can stand in for the document type here only because the transfer is also the one
        // with 29 items.
        EXPECT_TRUE(textos.contains(k.linha8 == QLatin1String("2") ? QStringLiteral("Filial de destino: 000002 - LOJA CENTRO")
                                                                   : QStringLiteral("Cliente: 000005 - MARIA")));
    }
    // The application directory outlives the test, while the temporary folder is removed with
    // pasta, so the setting is cleared for later tests.
    platform::definirDiretorioAplicacao({});
}

}  // namespace
