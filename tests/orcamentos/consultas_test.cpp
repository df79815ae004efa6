// The quote lookup's searches, the point of sale's quotes and the purchase
// history, against a real database.
#include "orcamentos/historico.h"
#include "orcamentos/pdv.h"
#include "vendas/localizar_orcamento.h"

#include "support/banco_teste.h"
#include "support/leituras.h"
#include "support/pdv_prevenda.h"

#include <gtest/gtest.h>

namespace {

using core::Moeda;

// Fixture with one fresh database and one explicit-transaction connection per test. The searches
// under test all read through conexao, so rows must be committed or written on it first.
class Consultas : public ::testing::Test {
protected:
    // Declared before conexao on purpose: members are destroyed in reverse order, so the
    // connection goes before the database it points to.
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};

    // The register rows that the expected values rest on. Name order is the reverse of code order
    // for the two clients, so a list sorted by name cannot be mistaken for one sorted by code.
    void SetUp() override {
        conexao.abrir(banco.parametros());
        for (const char* s : {
                 "insert into c000007 (CODIGO, NOME, CPF) values ('000001', 'JOAO CLIENTE', '123.456.789-09')",
                 "insert into c000007 (CODIGO, NOME) values ('000002', 'ANA CLIENTE')",
                 "insert into c000008 (CODIGO, NOME) values ('000001', 'ANA VENDEDORA')",
                 "insert into c000025 (CODIGO, PRODUTO, UNIDADE) values ('000123', 'ARROZ TIPO 1', 'KG')",
             })
            sql(s);
    }
    // Commits after each statement, so the row is also visible to other connections.
    void sql(const QString& texto) {
        db::Consulta(conexao, texto).executar();
        conexao.confirmar();
    }
    void sql(const char* texto) { sql(QString::fromUtf8(texto)); }
    // The first arg call fills %1 and %2 together; the next two take the lowest marker left, so
    // total must come before geraNf although the parameters are the other way round. Date and
    // salesman are fixed, so neither can explain the order of a result.
    void orcamento(const char* codigo, const char* cliente, int geraNf, double total) {
        sql(QStringLiteral("insert into c000056 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, TOTAL, GERA_NF) "
                           "values ('%1', '2026-03-02', '%2', '000001', %3, %4)")
                .arg(QLatin1String(codigo), QLatin1String(cliente))
                .arg(total)
                .arg(geraNf));
    }
    // Keeps the order of the list, so one comparison checks both which quotes came back and how
    // they are sorted.
    static QStringList codigos(const QList<vendas::OrcamentoResumo>& l) {
        QStringList r;
        for (const auto& o : l)
            r << o.codigo;
        return r;
    }
};

// The number is zero-filled and compared regardless of case; every quote is
// listed, invoiced ones too (the sale's import leaves those out); a text that
// tries to change the statement is only a number that matches nothing.
TEST_F(Consultas, LocalizarPorNumeroEPorCliente) {
    // Stored out of code order, 46 before 45, so the ascending list expected below cannot be plain
    // insertion order.
    orcamento("000046", "000001", 1, 20);
    orcamento("000045", "000001", 0, 10.5);
    orcamento("00AB12", "000002", 0, 5);
    EXPECT_EQ(codigos(orcamentos::todosOrcamentos(conexao)), (QStringList{"000045", "000046", "00AB12"}));
    const auto todos = orcamentos::todosOrcamentos(conexao);
    EXPECT_EQ(todos[0].cliente, QStringLiteral("JOAO CLIENTE"));
    EXPECT_EQ(todos[0].total, Moeda::deCentavos(1050));

    // Typed text, the number shown for it, and the codes found. "45" gains four zeros; "0ab12"
    // gains one and keeps its lower case, yet finds 00AB12; "0'or'1" already has six characters
    // and stays as it is.
    const struct {
        const char* digitado;
        const char* mostrado;
        QStringList achados;
    } casos[] = {
        {"45", "000045", {"000045"}},
        {"000046", "000046", {"000046"}},
        {"0ab12", "00ab12", {"00AB12"}},
        {"47", "000047", {}},
        {"0'or'1", "0'or'1", {}},
    };
    // The search gets the raw typed text, not the result of numeroDaBusca, so it has to do the
    // zero-filling itself.
    for (const auto& c : casos) {
        EXPECT_EQ(orcamentos::numeroDaBusca(QString::fromUtf8(c.digitado)), QString::fromUtf8(c.mostrado));
        EXPECT_EQ(codigos(orcamentos::orcamentosPorNumero(conexao, QString::fromUtf8(c.digitado))), c.achados)
            << c.digitado;
    }
    EXPECT_EQ(codigos(orcamentos::orcamentosPorCliente(conexao, QStringLiteral("000001"))),
              (QStringList{"000045", "000046"}));
    EXPECT_TRUE(orcamentos::orcamentosPorCliente(conexao, QStringLiteral("000003")).isEmpty());

    // ANA comes first by name though her code is the higher one.
    const auto clientes = orcamentos::clientesPorNome(conexao);
    ASSERT_EQ(clientes.size(), 2);
    EXPECT_EQ(clientes[0].nome, QStringLiteral("ANA CLIENTE"));
    EXPECT_EQ(clientes[0].codigo, QStringLiteral("000002"));
}

// A number finds its quote through the key, among thousands of others; a
// text with letters is still compared without case.
TEST_F(Consultas, NumeroLidoPelaChave) {
    // Codes run from 000001 (i = 0) to 003000 (i = 2999), enough rows for a full scan to stand out
    // in the read count.
    conexao.executar(QStringLiteral("execute block as declare i integer = 0; begin while (i < 3000) do begin "
                                    "insert into c000056 (CODIGO, DATA, CODCLIENTE, TOTAL) values (lpad(:i + 1, 6, "
                                    "'0'), '2026-03-02', '000001', 1); i = i + 1; end end"));
    conexao.confirmar();
    // Stored in lower case here and searched in upper case below, the reverse of the earlier test,
    // so both sides of the comparison must be folded.
    orcamento("00ab12", "000002", 0, 5);
    // the statement once first: its first preparing reads the catalogue
    orcamentos::orcamentosPorNumero(conexao, QStringLiteral("1"));
    const qint64 antes = teste::linhasLidas(conexao);
    EXPECT_EQ(codigos(orcamentos::orcamentosPorNumero(conexao, QStringLiteral("2999"))), QStringList{"002999"});
    // A scan would read at least the 3001 quotes; a lookup by key needs a handful, and 100 leaves
    // room for the joined rows.
    EXPECT_LT(teste::linhasLidas(conexao) - antes, 100);
    EXPECT_EQ(codigos(orcamentos::orcamentosPorNumero(conexao, QStringLiteral("0AB12"))), QStringList{"00ab12"});
}

// Only TIPO 9 rows whose client and salesman are registered, by date then
// code; the items whose product exists and the instalments, each by the code
// as a value.
TEST_F(Consultas, OrcamentosDoPdv) {
    // Writes on its own connection, so the searches on conexao see these rows only once they are
    // committed.
    db::Conexao pdv{db::Modo::Explicito};
    pdv.abrir(banco.parametros());
    int item = 1;
    // Each pre-sale has two items, 2 x 5 and 1 x 3, total 13. Product 000999 is not registered, so
    // it counts in the total but must be missing from the item list.
    auto gravar = [&](const char* codigo, int tipo, const char* cliente, const char* vendedor, QDateTime data) {
        teste::PrevendaPdv p;
        p.codigo = QString::fromLatin1(codigo);
        p.tipo = tipo;
        p.codcliente = QString::fromLatin1(cliente);
        p.codvendedor = QString::fromLatin1(vendedor);
        p.data = data;
        p.itens = {{QStringLiteral("000123"), 2, 5}, {QStringLiteral("000999"), 1, 3}};
        teste::gravarPrevendaPdv(pdv, p, item);
    };
    const QDateTime dia{QDate{2026, 3, 2}, QTime{10, 0}};
    gravar("000003", 9, "000001", "000001", dia);
    gravar("000002", 9, "000002", "000001", dia);
    gravar("000001", 9, "000001", "000001", dia.addDays(1));
    gravar("000004", 1, "000001", "000001", dia);  // a pre-sale
    gravar("000005", 9, "000009", "000001", dia);  // client not registered
    gravar("000006", 9, "000001", "000009", dia);  // salesman not registered
    // Instalment 2 goes in before 1, so the order checked later has to come from the query.
    sql("insert into c000076 (CODVENDA, PRESTACAO, VENCIMENTO, VALOR, TIPO) values ('000003', 2, '2026-05-02', 6.5, "
        "'CARTEIRA')");
    sql("insert into c000076 (CODVENDA, PRESTACAO, VENCIMENTO, VALOR, TIPO) values ('000003', 1, '2026-04-02', 6.5, "
        "'CARTEIRA')");
    // Belongs to another quote and must not show among the instalments of 000003.
    sql("insert into c000076 (CODVENDA, PRESTACAO, VALOR) values ('000002', 1, 13)");

    const auto lista = orcamentos::orcamentosPdv(conexao);
    QStringList vistos;
    for (const auto& o : lista)
        vistos << o.CODIGO;
    // 000002 and 000003 share a day and go by code; 000001 is one day later and comes last despite
    // the lowest code.
    EXPECT_EQ(vistos, (QStringList{"000002", "000003", "000001"}));
    EXPECT_EQ(lista[1].cliente, QStringLiteral("JOAO CLIENTE"));
    EXPECT_EQ(lista[1].cpf, QStringLiteral("123.456.789-09"));
    EXPECT_EQ(lista[1].vendedor, QStringLiteral("ANA VENDEDORA"));
    EXPECT_EQ(lista[1].TOTAL, Moeda::deCentavos(1300));

    const auto itens = orcamentos::itensOrcamentoPdv(conexao, QStringLiteral("000003"));
    ASSERT_EQ(itens.size(), 1u);
    EXPECT_EQ(itens[0].PRODUTO, QStringLiteral("ARROZ TIPO 1"));
    EXPECT_EQ(itens[0].UNIDADE, QStringLiteral("KG"));
    EXPECT_EQ(itens[0].QTDE, 2.0);
    EXPECT_EQ(itens[0].TOTAL, Moeda::deCentavos(1000));
    const auto parcelas = orcamentos::parcelasOrcamentoPdv(conexao, QStringLiteral("000003"));
    ASSERT_EQ(parcelas.size(), 2u);
    EXPECT_EQ(parcelas[0].PRESTACAO, 1);
    EXPECT_EQ(parcelas[0].VENCIMENTO.date(), QDate(2026, 4, 2));
    EXPECT_EQ(parcelas[1].VALOR, Moeda::deCentavos(650));
    // Pasted into the statement, these texts would change its condition or cut off its end; bound
    // as values they match no row.
    for (const char* codigo : {"0'or'1", "'--"}) {
        EXPECT_TRUE(orcamentos::itensOrcamentoPdv(conexao, QString::fromUtf8(codigo)).empty());
        EXPECT_TRUE(orcamentos::parcelasOrcamentoPdv(conexao, QString::fromUtf8(codigo)).empty());
    }
}

// Twelve sales of the client, one cancelled: the sum takes all twelve, the
// list the ten latest, newest first.
TEST_F(Consultas, HistoricoDoCliente) {
    // The day offset is (i * 7) % 12. As 7 and 12 share no factor, the twelve offsets are all
    // different and the newest-first order has no ties. Sale 12 is the cancelled one.
    for (int i = 1; i <= 12; ++i)
        sql(QStringLiteral("insert into c000048 (CODIGO, NRVENDA, DATA, CODCLIENTE, TOTAL, SITUACAO) "
                           "values ('%1', '%1', '%2', '000001', %3, %4)")
                .arg(i, 6, 10, QLatin1Char('0'))
                .arg(QDate(2026, 1, 1).addDays(i * 7 % 12).toString(Qt::ISODate))
                .arg(i * 10)
                .arg(i == 12 ? 2 : 1));
    // Another client's sale, later and larger than the rest: without the client filter it would
    // head the list and change the sum.
    sql("insert into c000048 (CODIGO, NRVENDA, DATA, CODCLIENTE, TOTAL, SITUACAO) "
        "values ('000013', '000013', '2026-02-01', '000002', 1000, 1)");
    const orcamentos::Historico h = orcamentos::historicoDoCliente(conexao, QStringLiteral("000001"));
    EXPECT_EQ(h.total, Moeda::deCentavos(78000));  // 10 + 20 + … + 120
    ASSERT_EQ(h.vendas.size(), 10u);
    for (std::size_t i = 1; i < h.vendas.size(); ++i)
        EXPECT_GE(h.vendas[i - 1].DATA, h.vendas[i].DATA);
    // the days are i·7 mod 12 after New Year, all different: 12 and 7 are the oldest, 5 the latest
    for (const auto& v : h.vendas) {
        // With offsets 0 and 1, sales 12 and 7 are the two cut by the limit of ten. The cancelled
        // sale is missing for its age, not for its state.
        EXPECT_NE(v.CODIGO, QStringLiteral("000012"));
        EXPECT_NE(v.CODIGO, QStringLiteral("000007"));
        EXPECT_EQ(v.CODCLIENTE, QStringLiteral("000001"));
    }
    // 5 * 7 = 35, and 35 % 12 = 11, the highest offset.
    EXPECT_EQ(h.vendas[0].CODIGO, QStringLiteral("000005"));

    const orcamentos::Historico nenhum = orcamentos::historicoDoCliente(conexao, QStringLiteral("0'or'1"));
    // A sum over no rows is null in SQL; it must reach the caller as zero money.
    EXPECT_EQ(nenhum.total, Moeda{});
    EXPECT_TRUE(nenhum.vendas.empty());
}

}  // namespace
