/*
 * Checks how receivable instalments and receipts are written to the database and read back. A
 * NovaParcela carries its origin, and gravarParcelas derives from that the code, sale reference,
 * state and texts of the row in c000049. Writes run inside core::postar on one explicit
 * connection, so the caller's posting decides whether they stay. The last test joins the parts: it
 * stores settings and instalments, reads both back and passes them to calcularParcela.
 */
#include "core/postagem.h"
#include "financeiro/parcelas.h"
#include "financeiro/receber.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

using core::Moeda;
using financeiro::NovaParcela;
using financeiro::OrigemParcela;

namespace {

Moeda reais(const char* texto) { return *Moeda::deTexto(QString::fromLatin1(texto)); }

// The connection is in explicit mode and shared by writes and checks, so a test also sees its own
// uncommitted rows.
class ParcelasReceber : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};

    void SetUp() override { conexao.abrir(banco.parametros()); }

    // A table name cannot be a bound parameter, so it is joined into the SQL text; pass fixed
    // names only. The result of proxima is not needed, because count(*) without grouping returns
    // exactly one row.
    int contar(const QString& tabela) {
        db::Consulta q(conexao, QStringLiteral("select count(*) as N from ") + tabela);
        q.proxima();
        return int(q.inteiro(QStringLiteral("N")));
    }
};

// All fields except the arguments are the same for each origin, so differences between stored rows
// come from the origin. Mind the two similar names: documento goes into the code, while DOCUMENTO
// is the text shown, which some origins replace.
NovaParcela parcela(OrigemParcela origem, const char* documento, int numero, const char* valor) {
    NovaParcela n;
    n.origem = origem;
    n.documento = QString::fromLatin1(documento);
    n.numero = numero;
    n.CODCLIENTE = QStringLiteral("000010");
    n.CODVENDEDOR = QStringLiteral("000003");
    n.CODCAIXA = QStringLiteral("000001");
    n.CODREGIAO = QStringLiteral("000002");
    n.DATA_EMISSAO = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
    n.DATA_VENCIMENTO = QDateTime(QDate(2026, 4, 10), QTime(0, 0));
    n.VALOR = reais(valor);
    n.DOCUMENTO = QStringLiteral("DOC");
    n.TIPO = QStringLiteral("BOLETO BANCARIO");
    return n;
}

TEST_F(ParcelasReceber, CadaOrigemGravaSeusCodigosETextosEmCentavos) {
    std::vector<NovaParcela> novas = {
        parcela(OrigemParcela::Venda, "000123", 1, "33.3333"),
        parcela(OrigemParcela::EntradaVenda, "000123", 0, "30.005"),
        parcela(OrigemParcela::OrdemServico, "000045", 2, "10"),
        parcela(OrigemParcela::EntradaOrdemServico, "000045", 0, "5"),
        parcela(OrigemParcela::NotaFiscal, "4711", 1, "20"),
        parcela(OrigemParcela::Manual, "000077", 1, "15"),
        parcela(OrigemParcela::Restante, "000078", 1, "7.5"),
        parcela(OrigemParcela::Renegociacao, "000200", 3, "50"),
        parcela(OrigemParcela::EntradaOrcamento, "000300", 0, "12.345"),
        parcela(OrigemParcela::CarteiraOrcamento, "000300", 2, "40"),
        parcela(OrigemParcela::BoletoOrcamento, "000300", 1, "60"),
    };
    // The indexes 4 and 5 point at the NotaFiscal and Manual entries above, so inserting an entry
    // before them means changing these. Both values end up in CODVENDA, the first with NF in
    // front.
    novas[4].codigoNota = QStringLiteral("000009");
    novas[5].codvendaManual = QStringLiteral("PEDIDO 9");
    core::postar(conexao, [&] { financeiro::gravarParcelas(conexao, novas); });

    const struct {
        const char* codigo;
        const char* codvenda;
        int situacao;
        const char* original;
        const char* atual;
        const char* pago;
        const char* documento;
        const char* tipo;
        const char* vendedor;
        const char* regiao;
    } esperado[] = {
        {"000123/01", "000123", 1, "33.33", "33.33", "0", "DOC", "BOLETO BANCARIO", "000003", "000002"},
        {"000123/00", "000123", 2, "30.01", "0", "30.01", "ENTRADA", "BOLETO BANCARIO", "000003", "000002"},
        {"000045s02", "000045s", 1, "10", "10", "0", "DOC", "BOLETO BANCARIO", "000003", "000002"},
        {"000045s00", "000045s", 2, "5", "0", "5", "ENTRADA", "BOLETO BANCARIO", "000003", "000002"},
        {"4711/01", "NF000009", 1, "20", "20", "0", "DOC", "BOLETO BANCARIO", "000003", "000000"},
        {"000077/INC", "PEDIDO 9", 1, "15", "15", "0", "DOC", "BOLETO BANCARIO", "000003", "000002"},
        {"000078/RE", "RESTAN", 1, "7.5", "7.5", "0", "RESTANTE DEBITO", "CARTEIRA", "000099", "000002"},
        {"000200/03", "000200", 1, "50", "50", "0", "RENEGO/03", "CARTEIRA", "000003", "000002"},
        {"000300", "000300", 2, "12.35", "0", "12.35", "ENTRADA", "BOLETO BANCARIO", "000003", "000002"},
        {"CR000300/02", "000300", 1, "40", "40", "0", "CR000300/02", "BOLETO BANCARIO", "000003", "000002"},
        {"BL000300/01", "000300", 1, "60", "60", "0", "BL000300/01", "BOLETO BANCARIO", "000003", "000002"},
    };
    for (const auto& e : esperado) {
        SCOPED_TRACE(e.codigo);
        // Rows are looked up by code, so the table above need not follow the order of storage.
        db::Consulta q(conexao, QStringLiteral("select * from c000049 where CODIGO = :CODIGO"));
        q.param(QStringLiteral("CODIGO"), QString::fromLatin1(e.codigo));
        ASSERT_TRUE(q.proxima());
        EXPECT_EQ(q.texto(QStringLiteral("CODVENDA")), QString::fromLatin1(e.codvenda));
        EXPECT_EQ(q.inteiro(QStringLiteral("SITUACAO")), e.situacao);
        EXPECT_EQ(q.inteiro(QStringLiteral("FILTRO")), 0);
        EXPECT_EQ(q.moeda(QStringLiteral("VALOR_ORIGINAL")), reais(e.original));
        EXPECT_EQ(q.moeda(QStringLiteral("VALOR_ATUAL")), reais(e.atual));
        EXPECT_EQ(q.moeda(QStringLiteral("VALOR_PAGO")), reais(e.pago));
        EXPECT_EQ(q.texto(QStringLiteral("DOCUMENTO")), QString::fromLatin1(e.documento));
        EXPECT_EQ(q.texto(QStringLiteral("TIPO")), QString::fromLatin1(e.tipo));
        EXPECT_EQ(q.texto(QStringLiteral("CODVENDEDOR")), QString::fromLatin1(e.vendedor));
        EXPECT_EQ(q.texto(QStringLiteral("CODREGIAO")), QString::fromLatin1(e.regiao));
        // The payment date stays null even for down payments, which are already in state 2.
        EXPECT_TRUE(q.ehNulo(QStringLiteral("DATA_PAGAMENTO")));
    }
}

TEST_F(ParcelasReceber, OEscritorNaoConfirmaAPostagemDeQuemChama) {
    // a failure later in the caller's posting takes the instalments with it
    EXPECT_THROW(core::postar(conexao,
                              [&] {
                                  financeiro::gravarParcelas(conexao,
                                                             {parcela(OrigemParcela::Venda, "000123", 1, "10"),
                                                              parcela(OrigemParcela::Venda, "000123", 2, "10")});
                                  // Thrown after both instalments are written, so a commit inside
                                  // gravarParcelas would leave two rows behind.
                                  throw std::runtime_error("falhou depois");
                              }),
                 std::runtime_error);
    // Counted on the same connection, which would still see rows not yet committed, so 0 means
    // they were really undone.
    EXPECT_EQ(contar(QStringLiteral("c000049")), 0);

    // a repeated code is the engine's refusal, and nothing of the posting stays
    EXPECT_THROW(core::postar(conexao,
                              [&] {
                                  // Both entries produce the code 000123/01. The first would be
                                  // valid alone, so a count of 0 shows that the batch is undone as
                                  // a whole.
                                  financeiro::gravarParcelas(conexao,
                                                             {parcela(OrigemParcela::Venda, "000123", 1, "10"),
                                                              parcela(OrigemParcela::Venda, "000123", 1, "10")});
                              }),
                 db::Erro);
    EXPECT_EQ(contar(QStringLiteral("c000049")), 0);
}

// The code is cut to nine characters on writing and again on reading, so callers pass the full
// 000077/INC both times. The client is part of the search: the receipt of 99 has the same key but
// belongs to 000011 and must not appear. Receipts come back by date, although the later one was
// written first.
TEST_F(ParcelasReceber, RecibosPelaChaveDeNoveCaracteresEPeloCliente) {
    const auto recibo = [](const char* conta, const char* cliente, QDate dia, const char* pago) {
        financeiro::Recibo r;
        r.CODCONTA = QString::fromLatin1(conta);
        r.CODCLIENTE = QString::fromLatin1(cliente);
        r.DATA = QDateTime(dia, QTime(0, 0));
        r.VALOR_PAGO = r.DINHEIRO = reais(pago);
        return r;
    };
    core::postar(conexao, [&] {
        financeiro::gravarRecibo(conexao, recibo("000077/INC", "000010", QDate(2026, 3, 12), "20"));
        financeiro::gravarRecibo(conexao, recibo("000077/INC", "000010", QDate(2026, 3, 11), "10"));
        financeiro::gravarRecibo(conexao, recibo("000077/INC", "000011", QDate(2026, 3, 11), "99"));
    });
    const auto recibos = financeiro::lerRecibos(conexao, QStringLiteral("000077/INC"), QStringLiteral("000010"));
    ASSERT_EQ(recibos.size(), 2u);
    EXPECT_EQ(recibos[0].CODCONTA, QStringLiteral("000077/IN"));
    EXPECT_EQ(recibos[0].VALOR_PAGO, reais("10"));
    EXPECT_EQ(recibos[1].VALOR_PAGO, reais("20"));
}

TEST_F(ParcelasReceber, SituacaoEJurosDasParcelasGravadasComAConfiguracaoDoBanco) {
    // The update has no condition and relies on c000001 already holding a row; on an empty table
    // it would change nothing.
    conexao.executar(QStringLiteral("update c000001 set CONTASRECEBER_TAXAJUROS = 0.33, CONTASRECEBER_MULTA = 2, "
                                    "CONTASRECEBER_CARENCIA = 10"));
    const QDate hoje(2026, 3, 20);
    auto n1 = parcela(OrigemParcela::Venda, "000300", 1, "100");
    n1.DATA_VENCIMENTO = QDateTime(hoje.addDays(-30), QTime(0, 0));
    auto n2 = parcela(OrigemParcela::Venda, "000300", 2, "100");
    n2.DATA_VENCIMENTO = QDateTime(hoje.addDays(-8), QTime(0, 0));
    auto n3 = parcela(OrigemParcela::Venda, "000300", 3, "100");
    n3.DATA_VENCIMENTO = QDateTime(hoje.addDays(10), QTime(0, 0));
    core::postar(conexao, [&] { financeiro::gravarParcelas(conexao, {n1, n2, n3}); });

    const financeiro::ConfiguracaoJuros cfg = financeiro::lerConfiguracaoJuros(conexao);
    EXPECT_EQ(cfg.carencia, 10);
    // 0.33 has no exact binary form, so the comparison allows for a tiny rounding difference.
    EXPECT_DOUBLE_EQ(cfg.taxa, 0.33);
    EXPECT_DOUBLE_EQ(cfg.multa, 2);

    // Sorting by code returns 000300/01 to 000300/03, the order in which the expected results are
    // listed.
    db::Consulta q(conexao, QStringLiteral("select SITUACAO, VALOR_ATUAL, DATA_VENCIMENTO, DATA_PAGAMENTO "
                                           "from c000049 order by CODIGO"));
    // The first is past the grace of 10 days: 100 at 0.33 % for 30 days is 9.90, plus a fine of 2.
    // The second is 8 days late and owes no more than its balance, and the third is not due yet.
    const struct { int situacao2; int dias; const char* restante; } esperado[] = {
        {3, 30, "111.9"}, {3, 8, "100"}, {1, -10, "100"}};
    for (const auto& e : esperado) {
        ASSERT_TRUE(q.proxima());
        financeiro::ParcelaReceber p;
        p.SITUACAO = int(q.inteiro(QStringLiteral("SITUACAO")));
        p.VALOR_ATUAL = q.moeda(QStringLiteral("VALOR_ATUAL"));
        p.DATA_VENCIMENTO = q.dataHora(QStringLiteral("DATA_VENCIMENTO"));
        // The stored null has to arrive as no payment; a real date later than the due date would
        // move the start of the count and drop the fine.
        p.DATA_PAGAMENTO = q.dataHora(QStringLiteral("DATA_PAGAMENTO"));
        const auto r = financeiro::calcularParcela(p, hoje, cfg);
        EXPECT_EQ(r.situacao2, e.situacao2);
        EXPECT_EQ(r.DIAS, e.dias);
        EXPECT_EQ(r.RESTANTE, reais(e.restante));
    }
}

}  // namespace
