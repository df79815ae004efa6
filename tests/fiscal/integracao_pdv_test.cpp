#include "fiscal/integracao_pdv.h"

#include "db/conexao.h"
#include "db/erro.h"
#include "support/banco_teste.h"
#include "support/servidor_mariadb.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

namespace {

using fiscal::PedidoVendaPdv;

// The outside system's database: coupon 12 of POS 3 on 2026-03-10 (two lines
// and a voided one; 95.00 due after a 10.00 discount and a 5.00 increase),
// coupon 123 of the same POS and day, coupon 7 whose only line is voided, and
// sales that differ from coupon 12 in one key only (another store, the next
// day at midnight, another POS). Customers: one living in "rio das ostras",
// one in a city no registration knows.
const char* const kVendas = R"(
insert into tax_type values (1, 1, 18.00, 'ICMS 18'), (2, 2, 0.00, 'ISENTO');
insert into plu values (123, 1, '22021000', 50.000, 5.000), (456, 2, '19053100', 7.500, 1.000);
insert into sale values
  (12, '2026-03-10 14:25:00', 4, 3, '5', 95.00, 10.00, 5.00),
  (12, '2026-03-10 10:00:00', 5, 3, null, 1.00, 0, 0),
  (12, '2026-03-11 00:00:00', 4, 3, null, 2.00, 0, 0),
  (123, '2026-03-10 16:00:00', 4, 3, null, 30.00, 0, 0),
  (7, '2026-03-10 17:00:00', 4, 3, '5', 0, 0, 0);
insert into sale_item values
  (12, 4, 0, 3, '2026-03-10 14:25:00', 1, 123, 2.000, 25.00, 50.00, 18.00, 0.00, 'CERVEJA LATA', '7891234567895'),
  (12, 4, 1, 3, '2026-03-10 14:25:00', 2, 123, 9.000, 25.00, 225.00, 18.00, 0.00, 'CERVEJA LATA', '7891234567895'),
  (12, 4, 0, 3, '2026-03-10 14:25:00', 3, 456, 1.500, 30.00, 45.00, 0.00, 0.00, 'BISCOITO', '7890000000017'),
  (12, 5, 0, 3, '2026-03-10 10:00:00', 1, 456, 1.000, 1.00, 1.00, 0.00, 0.00, 'OUTRA LOJA', null),
  (123, 4, 0, 3, '2026-03-10 16:00:00', 1, 456, 1.000, 30.00, 30.00, 0.00, 0.00, 'BISCOITO', '7890000000017'),
  (7, 4, 1, 3, '2026-03-10 17:00:00', 1, 123, 1.000, 25.00, 25.00, 18.00, 0.00, 'CERVEJA LATA', null);
insert into customer values
  (1, 'C1', 'JOANA DAS NEVES', 'Rio das Ostras', 'RJ', 'joana@exemplo.com', '2299990000', '2298880000', 55, 33, 3304524),
  (2, 'C2', 'PEDRO DE LONGE', 'Lugar Nenhum', 'RJ', null, '2100000000', null, 55, 33, null),
  (3, 'C3', 'ANA PAULISTA', null, null, null, null, null, null, null, null),
  (4, 'C4', 'RUI GAUCHO', null, null, null, null, null, null, null, null);
insert into customer_address values
  (1, 'RUA DAS GAIVOTAS', '100', 'CASA 2', 'CENTRO', 'rio das ostras', 'RJ', '28890000', '2277770000'),
  (2, 'ESTRADA VELHA', 'S/N', null, 'ROCA', 'Lugar Nenhum', 'RJ', '28000000', null),
  (3, 'AV PAULISTA', '1', null, 'BELA VISTA', 'Sao Paulo', '', '01310000', null),
  (4, 'RUA DA IGREJA', '2', null, 'CENTRO', 'bom jesus', 'RS', '95290000', null);
insert into customer_sku values (1, '12345678909', 1), (2, '11222333000181', 2), (2, '55555555555', 9),
  (3, '33333333333', 1), (4, '44444444444', 1);
)";

const QString kBase = QStringLiteral("emporium_%1").arg(getpid());

class IntegracaoPdvTeste : public ::testing::Test {
protected:
    static inline std::optional<teste::AcessoMariaDB> servidor;
    static inline QString motivo;

    static void SetUpTestSuite() {
        servidor = teste::garantirServidorMariaDB(&motivo);
        if (!servidor)
            return;
        QString erro = teste::criarBaseEmporium(kBase);
        if (erro.isEmpty())
            erro = teste::executarMariaDB(QStringLiteral("use `%1`;").arg(kBase) + QString::fromUtf8(kVendas));
        if (!erro.isEmpty()) {
            motivo = QStringLiteral("base de teste do PDV não criada: ") + erro;
            servidor.reset();
        }
    }
    static void TearDownTestSuite() {
        if (servidor)
            teste::executarMariaDB(QStringLiteral("drop database if exists `%1`;").arg(kBase));
    }

    teste::BancoTeste banco;
    db::Conexao c{db::Modo::Explicito};
    db::Conexao e{db::Modo::AutoCommit};
    std::unique_ptr<fiscal::BancoPdv> pdv;

    void SetUp() override {
        if (!servidor)
            GTEST_SKIP() << motivo.toStdString();
        c.abrir(banco.parametros());
        e.abrir(banco.parametros());
        for (const char* s : {
                 "update c000004 set NOTAFISCAL = '41', CONHECIMENTO = 1, OPTANTE_SIMPLES = 'S', CIDADE = 'NITEROI', "
                 "UF = 'RJ', COD_MUNICIPIO_IBGE = '3303302', IBGE = '03302' where CODIGO = '000001'",
                 // a product the import finds: its prices, stock and taxes become the outside ones
                 "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, PRECOCUSTO, PRECOVENDA, ESTOQUE, "
                 "ALIQUOTA, CST, TIPO) values ('123', '111', 'VELHO', 'CX', 1, 1, 2, 3, 7, '060', 'OUTRO')",
                 // the client the outside customer_id would name zero-filled: never taken
                 "insert into c000007 (CODIGO, NOME, CPF) values ('000005', 'CLIENTE DA CASA', '99999999999')",
             })
            db::Consulta(c, QString::fromUtf8(s)).executar();
        c.confirmar();
        pdv = std::make_unique<fiscal::BancoPdv>(acesso());
    }

    fiscal::AcessoPdv acesso() const {
        fiscal::AcessoPdv a;
        a.banco = kBase;
        a.servidor = servidor->servidor;
        a.porta = servidor->porta;
        a.usuario = servidor->usuario;
        a.senha = servidor->senha;
        return a;
    }

    static PedidoVendaPdv pedido(const char* cupom, const char* documento, QDate dia = QDate(2026, 3, 10),
                                 const char* pdv = "3") {
        return {QString::fromLatin1(cupom), dia, QString::fromLatin1(pdv), QString::fromLatin1(documento)};
    }

    fiscal::NotaVendaPdv importar(const PedidoVendaPdv& p) {
        return fiscal::importarVendaPdv(c, e, *pdv, p, QStringLiteral("VENDA"), QDateTime({2026, 3, 12}, {9, 30}));
    }

    QString linhas(const QString& sql) { return teste::linhasConsulta(c, sql); }

    // What the posting may write, in one text.
    QString estado() {
        return linhas(QStringLiteral(
            "select (select NOTAFISCAL from c000004 where CODIGO = '000001'), (select count(*) from c000061), "
            "(select count(*) from c000062), (select count(*) from c000007), (select count(*) from c000025), "
            "(select PRODUTO || PRECOVENDA from c000025 where CODIGO = '123'), (select count(*) from c000032) "
            "from rdb$database"));
    }
};

TEST_F(IntegracaoPdvTeste, CupomViraNotaAguardandoValidacao) {
    const fiscal::NotaVendaPdv n = importar(pedido("12", "12345678909"));
    EXPECT_EQ(n.numero, QStringLiteral("000041"));
    EXPECT_NE(n.codigo, QStringLiteral("12"));  // drawn like every invoice's
    EXPECT_NE(n.codcliente, QStringLiteral("000005"));
    EXPECT_EQ(linhas(QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001'")), QStringLiteral("42"));
    EXPECT_EQ(linhas(QStringLiteral(
                  "select NUMERO, CFOP, cast(DATA as date), CODCLIENTE = '%1', VALOR_PRODUTOS, TOTAL_NOTA, DESCONTO, "
                  "BASE_CALCULO, VALOR_ICMS, ITENS, SITUACAO, NFE_SITUACAO, MODELO_NF, SERIE_NF, OPERACAO, "
                  "BAIXA_ESTOQUE, CUSTO_VENDA, SIT, MOVIMENTO, CODFILIAL, CODVENDEDOR, NATUREZA, INTEGRACAO, "
                  "TIPO_FINALIDADE, INDUSTRIALIZACAO, PERDA, cast(DATA_SAIDA as date), HORA, REFERENCIA_PDV, "
                  "BASE_SUB, VALOR_TOTAL_IPI, PESO_BRUTO, PIS from c000061 where CODIGO = '%2'")
                         .arg(n.codcliente, n.codigo)),
              QStringLiteral("000041|5102|2026-03-10|true|100|95|10|95|9|2|1|3|55|1|V|S|V|N|S|000001|S/VEND|VENDA|0|0|"
                             "N|N|2026-03-12|09:30|12|2026-03-10|3|0|0|0|0"));
    // a Simples Nacional store: the two lines of a sale without ICMS credit
    EXPECT_EQ(linhas(QStringLiteral("select INF1, INF2, coalesce(INF3, '') from c000061")),
              QStringLiteral("DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL|NÃO GERA DIREITO A CRÉDITO "
                             "FISCAL DE ICMS, DE ISS E DE IPI|"));
    // the voided line left out; ICMS only where the line carries a rate; no stock movement
    EXPECT_EQ(linhas(QStringLiteral("select ITEM, CODPRODUTO, QTDE, UNITARIO, SUBTOTAL, DESCONTO, TOTAL, ICMS, "
                                    "VALOR_ICMS, BASE_CALCULO, CFOP, CST, CSOSN, CLASSIFICACAO_FISCAL, CODLANCAMENTO, "
                                    "IPI, PIS_VALOR from c000062 where CODNOTA = '%1' order by ITEM")
                         .arg(n.codigo)),
              QStringLiteral("1|123|2|25|50|0|50|18|9|50|5102|000|102|22021000|XXXXXX|0|0;"
                             "3|456|1.5|30|45|0|45|0|0|45|5102|000|102|19053100|XXXXXX|0|0"));
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from c000032")), QStringLiteral("0"));
    // the product found is overwritten with the outside values (its barcode kept), the other created
    EXPECT_EQ(linhas(QStringLiteral(
                  "select CODIGO, CODBARRA, PRODUTO, UNIDADE, PRECOCUSTO, PRECOVENDA, ESTOQUE, ESTOQUEMINIMO, CST, NCM, "
                  "CLASSIFICACAO_FISCAL, ALIQUOTA, IPI, TIPO, SITUACAO, PISCOFINS, INCIDENCIA_PISCOFINS, IAT, IPPT, "
                  "SITUACAO_TRIBUTARIA, FLAG_SIS, CSOSN, IND_CFOP_VENDA_DENTRO, DATA_CADASTRO is not null "
                  "from c000025 where CODIGO in ('123', '456') order by CODIGO")),
              QStringLiteral("123|111|CERVEJA LATA|UN|25|25|50|5|000|22021000|22021000|18|0|00 - Mercadoria para Revenda|"
                             "0|N|NENHUMA|T|T|T|S|102|5102|false;"
                             "456|7890000000017|BISCOITO|UN|30|30|7.5|1|000|19053100|19053100|0|0|"
                             "00 - Mercadoria para Revenda|0|N|NENHUMA|T|T|T|S|102|5102|true"));
    // the customer's client, its city found by name whatever the case
    EXPECT_EQ(linhas(QStringLiteral("select CPF, NOME, APELIDO, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, CIDADE, UF, CEP, "
                                    "TELEFONE1, TELEFONE2, TELEFONE3, COD_MUNICIPIO_IBGE, IBGE from c000007 "
                                    "where CODIGO = '%1'")
                         .arg(n.codcliente)),
              QStringLiteral("12345678909|JOANA DAS NEVES|JOANA DAS NEVES|RUA DAS GAIVOTAS|100|CASA 2|CENTRO|"
                             "RIO DAS OSTRAS|RJ|28890000|2299990000|2298880000|2277770000|3304524|04524"));

    // Coupon 123 is not coupon 12 (once refused as beginning with it); the
    // same customer's client is updated, not made again.
    const int clientes = linhas(QStringLiteral("select count(*) from c000007")).toInt();
    const fiscal::NotaVendaPdv outra = importar(pedido("123", "12345678909"));
    EXPECT_EQ(outra.numero, QStringLiteral("000042"));
    EXPECT_EQ(outra.codcliente, n.codcliente);
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from c000007")).toInt(), clientes);
}

// A sale whose lines are all voided, bought by someone the outside system
// does not know: an invoice of no items for the consumer "000001", never the
// client the sale's customer_id would name, and no client made or changed.
TEST_F(IntegracaoPdvTeste, SemClienteNemItens) {
    const QString clientes = linhas(QStringLiteral("select CODIGO, NOME, CPF from c000007 order by CODIGO"));
    const fiscal::NotaVendaPdv n = importar(pedido("7", "11111111111"));
    EXPECT_EQ(n.codcliente, QStringLiteral("000001"));
    EXPECT_EQ(linhas(QStringLiteral("select CODCLIENTE, ITENS, VALOR_PRODUTOS, TOTAL_NOTA, BASE_CALCULO from c000061")),
              QStringLiteral("000001|0|0|0|0"));
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from c000062")), QStringLiteral("0"));
    EXPECT_EQ(linhas(QStringLiteral("select CODIGO, NOME, CPF from c000007 order by CODIGO")), clientes);
}

// The client registered with the customer's CNPJ written with its
// punctuation is the one updated, its document kept as written; a city no
// registration holds gives the store's own municipality. Document type 9 is
// no document.
TEST_F(IntegracaoPdvTeste, ClienteCadastradoPeloDocumentoECidadeDaLoja) {
    db::Consulta(c, QStringLiteral("insert into c000007 (CODIGO, NOME, CPF, CIDADE) values ('000900', 'NOME ANTIGO', "
                                   "'11.222.333/0001-81', 'CAMPOS')"))
        .executar();
    c.confirmar();
    const int clientes = linhas(QStringLiteral("select count(*) from c000007")).toInt();
    const fiscal::NotaVendaPdv n = importar(pedido("123", "11222333000181"));
    EXPECT_EQ(n.codcliente, QStringLiteral("000900"));
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from c000007")).toInt(), clientes);
    EXPECT_EQ(linhas(QStringLiteral("select NOME, CPF, CIDADE, UF, COD_MUNICIPIO_IBGE, IBGE from c000007 "
                                    "where CODIGO = '000900'")),
              QStringLiteral("PEDRO DE LONGE|11.222.333/0001-81|NITEROI|RJ|3303302|03302"));
    EXPECT_EQ(importar(pedido("12", "55555555555")).codcliente, QStringLiteral("000001"));
}

// The registered city of the address's name, case and accents aside: that
// very name before the longer names containing it ("SÃO PAULO DE OLIVENÇA"
// comes first by code), and among equal names the one of the address's state.
TEST_F(IntegracaoPdvTeste, CidadePeloNome) {
    const struct {
        const char *cupom, *documento, *cidade;
    } casos[] = {
        {"123", "33333333333", "SÃO PAULO|SP|3550308|50308"},
        {"7", "44444444444", "BOM JESUS|RS|4302303|02303"},
    };
    for (const auto& k : casos) {
        const fiscal::NotaVendaPdv n = importar(pedido(k.cupom, k.documento));
        EXPECT_EQ(linhas(QStringLiteral("select CIDADE, UF, COD_MUNICIPIO_IBGE, IBGE from c000007 where CODIGO = '%1'")
                             .arg(n.codcliente)),
                  QString::fromUtf8(k.cidade));
    }
}

// The refusals in the window's order, each with its exact text and nothing written.
TEST_F(IntegracaoPdvTeste, RecusasNaoGravamNada) {
    importar(pedido("12", "12345678909"));
    const QString antes = estado();
    struct Caso {
        PedidoVendaPdv pedido;
        const char* texto;
    } casos[] = {
        {pedido("", "12345678909"), "Favor preencher todos os campos."},
        {pedido("12", "12345678909", QDate(2026, 3, 10), ""), "Favor preencher todos os campos."},
        {pedido("12", ""), "Favor preencher todos os campos."},
        {pedido("1a", "12345678909"), "Favor preencher todos os campos."},
        {pedido("12", "12345678909"), "Nota 12 já cadastrada."},
        {pedido("0012", "12345678909", QDate(2026, 3, 10), "03"), "Nota 0012 já cadastrada."},
        {pedido("99", "12345678909"), "Nota Fiscal não encontrada."},
        {pedido("12", "12345678909", QDate(2026, 3, 9)), "Nota Fiscal não encontrada."},
        {pedido("12", "12345678909", QDate(2026, 3, 10), "9"), "Nota Fiscal não encontrada."},
        // the same ticket of another store, and of the next day at midnight, are other sales
        {pedido("12", "12345678909", QDate(2026, 3, 11)), nullptr},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.pedido.cupom.toStdString() + " " + k.pedido.data.toString().toStdString());
        if (!k.texto) {
            EXPECT_EQ(importar(k.pedido).numero, QStringLiteral("000042"));
            continue;
        }
        try {
            importar(k.pedido);
            ADD_FAILURE() << "importou";
        } catch (const fiscal::RecusaVendaPdv& r) {
            EXPECT_EQ(r.texto(), QString::fromUtf8(k.texto));
        }
        EXPECT_EQ(estado(), antes);
    }
}

// A failure at each write of the posting leaves nothing: no client, product,
// header or item, the store's counter as it was; the outside database is
// never written. With the fault gone the same import goes through whole.
TEST_F(IntegracaoPdvTeste, FalhaEmCadaGravacaoNaoDeixaNada) {
    db::Consulta(c, QStringLiteral("create exception FALHA_TESTE 'falha injetada'")).executar();
    c.confirmar();
    const QString antes = estado();
    const QString fora = teste::somaBaseEmporium(kBase);
    ASSERT_FALSE(fora.startsWith(QStringLiteral("erro"))) << fora.toStdString();
    const char* alvos[][2] = {{"c000007", "insert"}, {"c000025", "update"}, {"c000025", "insert"},
                              {"c000004", "update"}, {"c000061", "insert"}, {"c000061", "update"},
                              {"c000062", "insert"}};
    for (const auto& [tabela, evento] : alvos) {
        SCOPED_TRACE(std::string(tabela) + " " + evento);
        db::Consulta(c, QStringLiteral("create trigger T_FALHA for %1 before %2 as begin exception FALHA_TESTE; end")
                            .arg(QLatin1String(tabela), QLatin1String(evento)))
            .executar();
        c.confirmar();
        EXPECT_THROW(importar(pedido("12", "12345678909")), db::Erro);
        db::Consulta(c, QStringLiteral("drop trigger T_FALHA")).executar();
        c.confirmar();
        EXPECT_EQ(estado(), antes);
    }
    EXPECT_EQ(teste::somaBaseEmporium(kBase), fora);
    EXPECT_EQ(importar(pedido("12", "12345678909")).numero, QStringLiteral("000041"));
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from c000062")), QStringLiteral("2"));
}

// An outside server that does not answer, or refuses the login: the client
// library's own reason, never the password.
TEST_F(IntegracaoPdvTeste, ConexaoRecusadaDizOMotivo) {
    fiscal::AcessoPdv errada = acesso();
    errada.senha = QStringLiteral("senha-errada-7731");
    fiscal::AcessoPdv fechada = acesso();
    fechada.porta = 1;
    for (const fiscal::AcessoPdv& a : {errada, fechada}) {
        try {
            fiscal::BancoPdv b(a);
            ADD_FAILURE() << "conectou";
        } catch (const fiscal::ErroBancoPdv& x) {
            EXPECT_FALSE(x.texto().isEmpty());
            EXPECT_FALSE(x.texto().contains(a.senha));
        }
    }
}

}  // namespace
