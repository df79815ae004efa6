// The deliveries of a client against a real database: the lists and their
// sums, the delivery lines, the client search, a later delivery's posting and
// the guide's page model.
#include "banco_venda.h"
#include "core/relatorios.h"
#include "vendas/entrega.h"

#include <gtest/gtest.h>

using vendas::LinhaEntregas;

namespace {

// Fixture whose deliveries cover the cases the lists must tell apart: a sale line partly delivered
// in two steps, one fully delivered, one not delivered at all, and loose items of two clients
// under the shared sale code 000000. Client 000001 and the products are not inserted here, so they
// must come with BancoVenda.
class EntregaTeste : public ::testing::Test {
protected:
    teste::BancoVenda b;

    void SetUp() override {
        // The c000115 inserts name no columns, so the values follow the table's own order: sale,
        // product, delivered, sold, client, sale date, delivery date. The later delivery of sale
        // 000010 carries 0 as sold, which keeps the sum of the sold column at 5 + 0 = 5.
        for (const char* s : {
                 "insert into c000007 (CODIGO, NOME, SITUACAO) values ('000123', 'MARIA ANTONIA', 1)",
                 "insert into c000007 (CODIGO, NOME, SITUACAO) values ('000124', 'MARIA BENTA', 1)",
                 // sale 000010 of JOAO: rice 5 sold, 2 handed over at the sale, 1 later; the shirt all at once
                 "insert into c000115 values ('000010', '000123', 2, 5, '000001', '2025-03-01', '2025-03-01 00:00')",
                 "insert into c000115 values ('000010', '000123', 1, 0, '000001', '2025-03-01', '2025-03-04 10:00')",
                 "insert into c000115 values ('000010', '000200', 2, 2, '000001', '2025-03-01', '2025-03-01 00:00')",
                 // loose rice: one to JOAO, three to MARIA ANTONIA
                 "insert into c000115 values ('000000', '000123', 1, 1, '000001', '2025-03-05', '2025-03-05 09:00')",
                 "insert into c000115 values ('000000', '000123', 3, 3, '000123', '2025-03-05', '2025-03-05 09:30')",
                 // MARIA ANTONIA's sale 000011 with nothing handed over yet
                 "insert into c000115 values ('000011', '000200', 0, 4, '000123', '2025-03-02', '2025-03-02 00:00')",
             })
            b.executar(QString::fromLatin1(s));
    }

    // Flattens a line to sale, product, day and sold/delivered/balance, so one string comparison
    // covers the sums as well.
    QString linha(const LinhaEntregas& l) {
        return QStringLiteral("%1 %2 %3 %4/%5/%6")
            .arg(l.codvenda, l.codproduto, l.dataVenda.toString(QStringLiteral("dd/MM")))
            .arg(l.vendido)
            .arg(l.qtdeEntregue)
            .arg(l.qtdeSaldo);
    }
    QStringList lista(const QString& cliente, bool todas) {
        QStringList r;
        for (const LinhaEntregas& l : vendas::listarEntregas(b.conexao, cliente, todas))
            r << linha(l);
        // The reading leaves a transaction open on b.conexao; it is ended here so that the next
        // call starts from the current state of the data.
        b.conexao.desfazer();
        return r;
    }
};

}  // namespace

TEST_F(EntregaTeste, ListasDoClienteESuasSomas) {
    // With false just the lines with a balance come back: rice sold 5, delivered 2 + 1 = 3,
    // balance 2. With true the delivered shirt and the loose rice join it, and their order is part
    // of the check.
    EXPECT_EQ(lista(QStringLiteral("000001"), false), QStringList{QStringLiteral("000010 000123 01/03 5/3/2")});
    EXPECT_EQ(lista(QStringLiteral("000001"), true),
              (QStringList{QStringLiteral("000010 000123 01/03 5/3/2"), QStringLiteral("000010 000200 01/03 2/2/0"),
                           QStringLiteral("000000 000123 05/03 1/1/0")}));
    EXPECT_TRUE(lista(QStringLiteral("000999"), true).isEmpty());

    // the loose line's deliveries are the client's own, not every client's
    const auto soltas = vendas::entregasRealizadas(b.conexao, QStringLiteral("000001"), QStringLiteral("000123"),
                                                    vendas::kVendaAvulsa);
    // Both clients have loose rice under the same sale code and product. The result is JOAO's
    // single unit; without the client in the condition MARIA ANTONIA's 3 would come too.
    ASSERT_EQ(soltas.size(), 1u);
    EXPECT_EQ(soltas[0].qtde, 1);
    const auto venda = vendas::entregasRealizadas(b.conexao, QStringLiteral("000001"), QStringLiteral("000123"),
                                                   QStringLiteral("000010"));
    ASSERT_EQ(venda.size(), 2u);
    // Index 1 is the later delivery, so the rows must come in order of delivery.
    EXPECT_EQ(venda[1].data, QDateTime(QDate(2025, 3, 4), QTime(10, 0)));
    EXPECT_TRUE(vendas::entregasRealizadas(b.conexao, QStringLiteral("000123"), QStringLiteral("000200"),
                                           QStringLiteral("000011"))
                    .empty());  // nothing handed over: no line

    const platform::Dataset todos = vendas::datasetEntregasPendentes(b.conexao);
    // Two lines are pending over the whole database: JOAO's rice with 2 and MARIA ANTONIA's with 4
    // - 0 = 4. The shirt and the loose items have balance 0 and stay out.
    ASSERT_EQ(todos.linhas.size(), 2u);
    EXPECT_EQ(todos.valor(0, QStringLiteral("NOME")).toString(), QStringLiteral("JOAO CLIENTE"));
    EXPECT_EQ(todos.valor(1, QStringLiteral("NOME")).toString(), QStringLiteral("MARIA ANTONIA"));
    EXPECT_EQ(todos.valor(1, QStringLiteral("QTDE_SALDO")).toDouble(), 4);
    const platform::Dataset cliente = vendas::datasetEntregasCliente(b.conexao, QStringLiteral("000001"), true);
    EXPECT_EQ(cliente.nome, QStringLiteral("fsentr"));
    EXPECT_EQ(cliente.linhas.size(), 3u);
    // Looks the columns up by name, so their position is free but a missing or renamed one fails.
    for (const char* campo : {"CODVENDA", "DATA_VENDA", "CODPRODUTO", "PRODUTO", "Unidade", "VENDIDO",
                              "qtde_entregue", "qtde_saldo"})
        EXPECT_GE(cliente.indice(QString::fromLatin1(campo)), 0) << campo;
}

TEST_F(EntregaTeste, ClientePorCodigoOuInicioDoNome) {
    // An empty codigo means that no client is expected in the result, which holds both for no
    // match and for several.
    const struct {
        const char* texto;
        int encontrados;
        const char* codigo;
    } casos[] = {
        {"1", 1, "000001"},            // the code, zero-filled
        {"000123XYZ", 1, "000123"},    // its first six characters
        {"joao", 1, "000001"},         // the name's beginning, case ignored
        {"MARIA ", 2, ""},             // several: the lookup
        {"MARIA B", 1, "000124"},
        {"ZEZINHO", 0, ""},
    };
    for (const auto& c : casos) {
        const vendas::BuscaClienteEntrega r = vendas::buscarClienteEntrega(b.conexao, QString::fromLatin1(c.texto));
        EXPECT_EQ(r.encontrados, c.encontrados) << c.texto;
        // The client is filled in when the search settles on one; otherwise the empty string
        // stands in, so the pointer is not followed when there is none.
        EXPECT_EQ(r.cliente ? r.cliente->codigo : QString(), QString::fromLatin1(c.codigo)) << c.texto;
    }
    b.conexao.desfazer();
}

TEST_F(EntregaTeste, NovaEntregaGravaSemInflarOVendido) {
    // The input is the full list of three lines, delivered ones included, so it is
    // linhasNovaEntrega that drops those without a balance.
    std::vector<vendas::LinhaGuia> l =
        vendas::linhasNovaEntrega(vendas::listarEntregas(b.conexao, QStringLiteral("000001"), true));
    ASSERT_EQ(l.size(), 1u);  // only what is still to deliver
    EXPECT_EQ(l[0].item, QStringLiteral("001"));
    EXPECT_EQ(l[0].qtdeJaEntregue, 3);
    EXPECT_EQ(l[0].qtdeSaldo, 2);
    // The quantity to hand over starts at 0, not at the balance; the user types it, as the next
    // line does.
    EXPECT_EQ(l[0].qtdeEntregue, 0);
    l[0].qtdeEntregue = 1;
    // One unit is within the balance of 2, so the typed quantity stands, as the list after the
    // posting shows.
    vendas::conferirEntregar(l[0]);
    std::optional<vendas::LinhaGuia> solta = vendas::linhaAvulsa(b.conexao, QStringLiteral("000200"), QDate(2025, 3, 9));
    ASSERT_TRUE(solta);
    // A product code that does not exist gives an empty result instead of a line.
    EXPECT_FALSE(vendas::linhaAvulsa(b.conexao, QStringLiteral("000999"), QDate(2025, 3, 9)));
    EXPECT_EQ(solta->codvenda, vendas::kVendaAvulsa);
    EXPECT_EQ(solta->unidade, QStringLiteral("UN"));
    solta->qtdeEntregue = 4;  // a loose item keeps what is typed
    vendas::conferirEntregar(*solta);
    l.push_back(*solta);
    // Ends the transaction of the reads above before the posting starts its work on the same
    // connection.
    b.conexao.desfazer();

    const QDateTime agora(QDate(2025, 3, 9), QTime(16, 20, 5));
    vendas::gravarEntregaAvulsa(b.conexao, QStringLiteral("000001"), l, agora);
    // One more unit moves the line from 5/3/2 to 5/4/1. Sold stays at 5 because the new row
    // carries 0 as sold; repeating the 5 there would double the sum to 10.
    EXPECT_EQ(lista(QStringLiteral("000001"), false), QStringList{QStringLiteral("000010 000123 01/03 5/4/1")});
    EXPECT_TRUE(lista(QStringLiteral("000001"), true).contains(QStringLiteral("000000 000200 09/03 4/4/0")));
    // The row keeps the date of the original sale and takes the moment of the posting as delivery
    // date, here 1 March against 9 March.
    EXPECT_EQ(b.texto(QStringLiteral("select CODVENDA || '|' || qtde_vendida || '|' || QTDE_ENTREGUE || '|' || "
                                     "DATA_VENDA || '|' || DATA_ENTREGA from c000115 where DATA_ENTREGA = "
                                     "'2025-03-09 16:20:05' and CODVENDA = '000010'")),
              QStringLiteral("000010|0.000000000000000|1.000000000000000|2025-03-01|2025-03-09 16:20:05.0000"));

    // a failing insert leaves nothing of the delivery
    const int antes = int(b.real(QStringLiteral("select count(*) from c000115")));
    b.executar(QStringLiteral("create exception FALHA_TESTE 'falha injetada'"));
    // The trigger refuses just the loose row of the delivery. The row for sale 000010 would pass
    // on its own, so an unchanged count proves that both are written in one transaction.
    b.executar(QStringLiteral("create trigger T_FALHA for c000115 before insert as begin if (new.CODVENDA = "
                              "'000000') then exception FALHA_TESTE; end"));
    EXPECT_ANY_THROW(vendas::gravarEntregaAvulsa(b.conexao, QStringLiteral("000001"), l, agora));
    EXPECT_EQ(int(b.real(QStringLiteral("select count(*) from c000115"))), antes);
}

TEST_F(EntregaTeste, PaginaDaGuiaLinhasDoRelatorioEItensEntregues) {
    // The report row is written through this separate connection, while clients and products are
    // read through b.conexao. Here both open the same database.
    db::Conexao local{db::Modo::Explicito};
    local.abrir(b.banco.parametros());
    core::LinhaRelatorio velha;
    for (auto& x : velha.LINHA)
        x = QStringLiteral("antigo");
    // Fills the stored row with old text first, so that the fields the page does not set can be
    // seen to keep their content.
    core::gravarLinhaRelatorio(local, velha);

    vendas::CabecalhoGuia c;
    c.codvenda = QStringLiteral("000010");
    c.dataVenda = QDate(2025, 3, 1);
    c.codcaixa = QStringLiteral("000002");
    c.vendedor = QStringLiteral("ANA VENDEDORA");
    c.codcliente = QStringLiteral("000001");
    c.cliente.codigo = QStringLiteral("000001");
    std::vector<vendas::LinhaGuia> l(2);
    l[0].codigo = QStringLiteral("000123");
    // The first item leaves now in full; the second keeps its 2 units as balance with nothing to
    // hand over, so it must not appear on the guide.
    l[0].qtdeVendida = l[0].qtdeEntregue = 5;
    l[1].codigo = QStringLiteral("000200");
    l[1].qtdeVendida = l[1].qtdeSaldo = 2;
    const QDate hoje(2025, 3, 9);
    struct Caso {
        bool avulsa;
        QStringList linhas;  // LINHA10, LINHA6, LINHA9, LINHA8
    };
    // The header stays the same in both rounds and just the avulsa flag changes. A loose delivery
    // ignores the sale's code, date, desk and seller and prints AVULSA, the day passed in, desk
    // 000099 and dashes.
    for (const Caso& k : {Caso{false, {"000010", "01/03/2025", "000002", "ANA VENDEDORA"}},
                          Caso{true, {"AVULSA", "09/03/2025", "000099", "---"}}}) {
        c.avulsa = k.avulsa;
        const platform::Dados d = vendas::dadosGuiaPagina(b.conexao, local, c, l, hoje);
        const core::LinhaRelatorio gravada = core::lerLinhaRelatorio(local);
        // LINHA counts from 0, so LINHA10 is index 9, LINHA6 index 5, LINHA9 index 8 and LINHA8
        // index 7.
        EXPECT_EQ((QStringList{gravada.LINHA[9], gravada.LINHA[5], gravada.LINHA[8], gravada.LINHA[7]}), k.linhas);
        EXPECT_EQ(gravada.LINHA[0], QStringLiteral("antigo"));
        const platform::Dataset* itens = d.achar(QStringLiteral("fs_entrega"));
        // Must stop the test when the dataset is absent, since the pointer is followed right
        // below.
        ASSERT_NE(itens, nullptr);
        ASSERT_EQ(itens->linhas.size(), 1u);  // what leaves now only
        EXPECT_EQ(itens->valor(0, QStringLiteral("Codigo")).toString(), QStringLiteral("000123"));
        EXPECT_EQ(d.achar(QStringLiteral("fscliente"))->valor(0, QStringLiteral("NOME")).toString(),
                  QStringLiteral("JOAO CLIENTE"));
        // The page model must carry the same report row that was stored, not the old content.
        EXPECT_EQ(d.achar(QStringLiteral("fxrelatorio"))->valor(0, QStringLiteral("LINHA10")).toString(), k.linhas[0]);
        ASSERT_NE(d.achar(QStringLiteral("fxemitente")), nullptr);
    }
    b.conexao.desfazer();
}
