/*
 * Checks how a posted sale is read back from the database and turned into printer output. SetUp
 * stores sale 000501 with its items and instalments; lerVendaGravada gathers them into a
 * DadosCupom, which the layout builders turn into bytes and imprimirDuplicatasVenda uses for the
 * duplicates. The tests follow that path: first the fields read, then whole printouts against
 * reference files, then a sale with a missing salesman, and last the choice of output for
 * duplicates. The print time is passed in as a fixed value, so the bytes do not depend on the
 * clock.
 */
#include "arquivos_impressao.h"
#include "banco_venda.h"
#include "core/formatos.h"
#include "support/dialogos_roteiro.h"
#include "vendas/duplicata_venda.h"
#include "vendas/formulario_venda.h"
#include "vendas/venda_gravada.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using core::Moeda;
using teste::linhasImpressao;

namespace {

class VendaGravada : public ::testing::Test {
protected:
    teste::BancoVenda b;
    teste::RoteiroInstalado dialogos;
    // Differs from the sale's own time, 10:31, so the two cannot be mistaken for each other in a
    // printout.
    QTime hora{16, 45, 10};

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        // The amounts agree with each other: the client's three rows come to 140 - 10 - 10 = 120,
        // the sale's total, which is split into 20 in cash and 100 in instalments of 50 each.
        // Changing one value means changing the others and the reference files.
        for (const char* s : {
                 "update c999999 set FANTASIA = 'LOJA DA ESQUINA', ENDERECO = 'RUA DAS FLORES, 10', BAIRRO = 'CENTRO', "
                 "CIDADE = 'POUSO ALEGRE', UF = 'MG', CEP = '37550-000', TELEFONE = '(35) 3333-4444'",
                 "update c000007 set ENDERECO = 'AV. BRASIL 200', BAIRRO = 'VILA NOVA', CIDADE = 'POUSO ALEGRE', "
                 "UF = 'MG', CEP = '37550-000', TELEFONE1 = '3421-0000', CELULAR = '99999-1111', RG = 'MG-1' "
                 "where CODIGO = '000001'",
                 "insert into c000048 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, SUBTOTAL, DESCONTO, ACRESCIMO, TOTAL, "
                 "MEIO_DINHEIRO, MEIO_CREDIARIO) values ('000501', '2025-03-20 10:31:00', '000001', '000001', "
                 "120, 0, 0, 120, 20, 100)",
                 // a sale, a return as the closing stores it and one as the zero-sale closing stores it
                 "insert into c000032 (CODIGO, CODNOTA, CODCLIENTE, CODPRODUTO, QTDE, UNIDADE, UNITARIO, TOTAL, "
                 "MOVIMENTO) values ('0000000001', '000501', '000001', '000123', 14, 'UN', 10, 140, 2)",
                 "insert into c000032 (CODIGO, CODNOTA, CODCLIENTE, CODPRODUTO, QTDE, UNIDADE, UNITARIO, TOTAL, "
                 "MOVIMENTO) values ('0000000002', '000501', '000001', '000200', -1, 'PC', 10, -10, 7)",
                 "insert into c000032 (CODIGO, CODNOTA, CODCLIENTE, CODPRODUTO, QTDE, UNIDADE, UNITARIO, TOTAL, "
                 "MOVIMENTO, SERIAL) values ('0000000003', '000501', '000001', '000300', 1, 'UN', 10, 10, 7, "
                 "'SN-001')",
                 // another client's movement under the same number is not this sale's
                 "insert into c000032 (CODIGO, CODNOTA, CODCLIENTE, CODPRODUTO, QTDE, UNIDADE, UNITARIO, TOTAL, "
                 "MOVIMENTO) values ('0000000004', '000501', '000002', '000123', 5, 'UN', 10, 50, 2)",
                 "insert into c000049 (CODIGO, CODVENDA, CODCLIENTE, DATA_VENCIMENTO, VALOR_ORIGINAL, VALOR_ATUAL, "
                 "DOCUMENTO, TIPO) values ('000501/01', '000501', '000001', '2025-04-20', 50, 52.5, "
                 "'000501/01', 'CREDIARIO')",
                 "insert into c000049 (CODIGO, CODVENDA, CODCLIENTE, DATA_VENCIMENTO, VALOR_ORIGINAL, VALOR_ATUAL, "
                 "DOCUMENTO, TIPO) values ('000501/02', '000501', '000001', '2025-05-20', 50, 50, "
                 "'000501/02', 'CREDIARIO')",
             })
            b.executar(QString::fromLatin1(s));
    }
};

TEST_F(VendaGravada, ReadsTheStoredSaleForTheReprint) {
    // The names expected below are not in the sale's row, which holds codes; they come from the
    // client, salesman and product tables.
    const std::optional<vendas::DadosCupom> d = vendas::lerVendaGravada(b.conexao, QStringLiteral("000501"));
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->reimpressao);
    // The stored moment is 2025-03-20 10:31:00; the time of day is dropped.
    EXPECT_EQ(d->data, QStringLiteral("20/03/2025"));
    EXPECT_EQ(d->vendedor, QStringLiteral("ANA VENDEDORA"));
    EXPECT_EQ(d->cliente.nome, QStringLiteral("JOAO CLIENTE"));
    EXPECT_EQ(d->emitente.cidade, QStringLiteral("POUSO ALEGRE"));
    EXPECT_EQ(d->meios[vendas::Crediario], Moeda::deCentavos(10000));
    // both ways of storing a return read back negative; the other client's row is left out
    ASSERT_EQ(d->itens.size(), 3);
    EXPECT_EQ(d->itens[0].produto, QStringLiteral("ARROZ TIPO 1"));
    // This row has no SERIAL, and numeracao reads the same as its UNIDADE.
    EXPECT_EQ(d->itens[0].numeracao, QStringLiteral("UN"));
    EXPECT_DOUBLE_EQ(d->itens[1].qtde, -1);
    EXPECT_EQ(d->itens[1].total, -Moeda::deCentavos(1000));
    // Stored with quantity 1 and total 10 under MOVIMENTO 7, so the reader has to turn both signs.
    // The row before it is already negative and must not be turned back.
    EXPECT_DOUBLE_EQ(d->itens[2].qtde, -1);
    EXPECT_EQ(d->itens[2].total, -Moeda::deCentavos(1000));
    ASSERT_EQ(d->prestacoes.size(), 2);
    EXPECT_EQ(d->prestacoes[0].numero, 1);
    EXPECT_EQ(d->prestacoes[1].numero, 2);
    EXPECT_EQ(d->prestacoes[0].valor, Moeda::deCentavos(5000));
    // valor holds VALOR_ORIGINAL, while this parallel list holds VALOR_ATUAL: the first instalment
    // was issued at 50.00 and now stands at 52.50. Both lists must keep the same order.
    EXPECT_EQ(d->valoresAtuais, (QVector<Moeda>{Moeda::deCentavos(5250), Moeda::deCentavos(5000)}));

    // An unknown number gives an empty optional, so callers have to test the result before using
    // it.
    EXPECT_FALSE(vendas::lerVendaGravada(b.conexao, QStringLiteral("000999")));
}

TEST_F(VendaGravada, ReprintVariantsMatchTheirFiles) {
    // Dereferenced without a test because SetUp has just stored this sale.
    const vendas::DadosCupom d = *vendas::lerVendaGravada(b.conexao, QStringLiteral("000501"));
    vendas::FormatoCupom f;
    f.subirPapel = 1;
    // The comparison is made on the whole output, so a change in spacing or control bytes shows up
    // as well as a change in the data. Layouts C and D are built with three copies, the razao2
    // form with one.
    teste::conferirImpressao(QStringLiteral("reimpressao_c.prn"), vendas::montarCupom(vendas::ModeloCupom::C, d, f, 3, hora));
    teste::conferirImpressao(QStringLiteral("reimpressao_d.prn"), vendas::montarCupom(vendas::ModeloCupom::D, d, f, 3, hora));
    teste::conferirImpressao(QStringLiteral("reimpressao_razao2.prn"), vendas::montarRazao2(d, f, 1, hora));
}

TEST_F(VendaGravada, SpecialClientAndMissingRows) {
    // No salesman has code 000777, and S/CLIE stands for a sale without a registered client.
    b.executar(QStringLiteral("update c000048 set CODCLIENTE = 'S/CLIE', CODVENDEDOR = '000777'"));
    // Items are matched on the sale number and the client together. Just this row follows the sale
    // to the new client code; the others stay with their old clients, which is why one item is
    // left below.
    b.executar(QStringLiteral("update c000032 set CODCLIENTE = 'S/CLIE' where CODIGO = '0000000001'"));
    const vendas::DadosCupom d = *vendas::lerVendaGravada(b.conexao, QStringLiteral("000501"));
    EXPECT_EQ(d.cliente.codigo, QStringLiteral("S/CLIE"));
    EXPECT_EQ(d.cliente.nome, QStringLiteral("CLIENTE ESPECIAL"));
    EXPECT_TRUE(d.cliente.endereco.isEmpty() && d.cliente.cidade.isEmpty() && d.cliente.cpf.isEmpty());
    EXPECT_EQ(d.itens.size(), 1);
    // the salesman's row is gone: the sale still prints with its totals
    EXPECT_TRUE(d.vendedor.isEmpty());
    EXPECT_EQ(d.total, Moeda::deCentavos(12000));

    const QList<QByteArray> c = linhasImpressao(vendas::montarCupom(vendas::ModeloCupom::C, d, {}, 1, hora));
    // The length is given explicitly, so the prefix is taken as exactly these four bytes.
    const QByteArray P1("\x0F\x1B\x48\x14", 4);
    // Stops the test before the lines below are indexed if the coupon comes out too short.
    ASSERT_GT(c.size(), 11);
    EXPECT_EQ(c[7], P1 + "Cliente...: S/CLIE " + QByteArray("CLIENTE ESPECIAL").leftJustified(32));
    // An empty address still fills its field: 39 blanks, the same width as the code, a space and
    // the 32-character name on the line above (6 + 1 + 32).
    EXPECT_EQ(c[8], P1 + "Endereco..: " + QByteArray(39, ' '));
    const QList<QByteArray> r = linhasImpressao(vendas::montarRazao2(d, {}, 1, hora));
    EXPECT_TRUE(r[2].endsWith("S/CLIE " + QByteArray("CLIENTE ESPECIAL").leftJustified(32)));
}

TEST_F(VendaGravada, DuplicatesFollowTheDuplicateSetting) {
    QTemporaryDir pasta;
    const QString alvo = pasta.filePath(QStringLiteral("porta.txt"));
    // One instalment is enough, since the test is about where the duplicate goes rather than how
    // many there are.
    financeiro::LinhaPlano p;
    p.PRESTACAO = 1;
    p.VENCIMENTO = QDateTime(QDate(2025, 4, 20), QTime(0, 0));
    p.VALOR = Moeda::deCentavos(5000);
    const vendas::DadosCupom d = *vendas::lerVendaGravada(b.conexao, QStringLiteral("000501"));

    vendas::imprimirDuplicatasVenda(b.conexao, alvo, {p}, d);
    // With the setting as the test database has it, the duplicate is written straight to the
    // target, with no message.
    EXPECT_EQ(linhasImpressao(teste::lerBytes(alvo)).size(), 91);
    EXPECT_TRUE(dialogos->chamadas.empty());

    // the sale is posted already: an output that cannot be opened is told, not thrown
    vendas::imprimirDuplicatasVenda(b.conexao, QStringLiteral("/nao/existe/porta.txt"), {p}, d);
    ASSERT_EQ(dialogos->chamadas.size(), 1u);
    EXPECT_EQ(dialogos->chamadas[0].tipo, QStringLiteral("erro"));
    EXPECT_TRUE(dialogos->chamadas[0].texto.contains(QStringLiteral("/nao/existe/porta.txt")));

    b.executar(QStringLiteral("update c000001 set TIPO_DUPLICATA = 'LASER'"));
    // The first call left a file here; without removing it, the check that nothing is printed
    // would fail for the wrong reason.
    QFile::remove(alvo);
    vendas::imprimirDuplicatasVenda(b.conexao, alvo, {p}, d);
    EXPECT_FALSE(QFile::exists(alvo));
    ASSERT_EQ(dialogos->chamadas.size(), 2u);
    EXPECT_EQ(dialogos->chamadas[1].texto, QStringLiteral("Função não disponível nesta versão."));
    // the page sheets the closing's screen hands in take the place of that answer
    int paginas = 0;
    // With LASER still set, the callback runs once and the message count stays at 2.
    vendas::imprimirDuplicatasVenda(b.conexao, alvo, {p}, d, {}, [&] { ++paginas; });
    EXPECT_EQ(paginas, 1);
    EXPECT_FALSE(QFile::exists(alvo));
    EXPECT_EQ(dialogos->chamadas.size(), 2u);
}

}  // namespace
