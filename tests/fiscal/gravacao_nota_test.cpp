#include "fiscal/comandos_nota.h"
#include "fiscal/consultas_nota.h"
#include "fiscal/costuras_nota.h"
#include "fiscal/gravacao_nota.h"
#include "core/erro.h"
#include "db/conexao.h"
#include "db/erro.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "support/servidor_firebird.h"

#include <functional>
#include <gtest/gtest.h>
#include <QDir>

#include <atomic>
#include <thread>

namespace {

using core::Moeda;
using fiscal::GravacaoNota;
using fiscal::NotaSaida;

Moeda m(const char* t) { return *Moeda::deTexto(QString::fromLatin1(t)); }

// Client, carrier, model 55, a plain product, a grid product with two sizes
// and a serial product with one serial in stock; the store's counter at 41.
void prepararBanco(db::Conexao& c) {
    for (const char* s : {
             "update c000004 set NOTAFISCAL = '41', OPTANTE_SIMPLES = 'N', SUBSTITUTO_TRIBUTARIO = 'N' "
             "where CODIGO = '000001'",
             "insert into c000007 (CODIGO, NOME, CODREGIAO, SITUACAO) values ('000005', 'MARIA COMPRADORA', "
             "'000003', 1)",
             "insert into c000082 (CODIGO, MODELO, SIGLA, SINTEGRA) values ('000001', 'NOTA FISCAL ELETRONICA', "
             "'NFE', '55')",
             "insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA) values ('000123', 'ARROZ', 'UN', 0, "
             "10)",
             "insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, USA_GRADE) values ('000200', "
             "'CAMISA', 'UN', 0, 50, 1)",
             "insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, USA_SERIAL) values ('000300', "
             "'CELULAR', 'UN', 0, 900, 1)",
             "insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values ('000001', '000200', 'P', 10)",
             "insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO, ESTOQUE) values ('000001', '000300', "
             "'SN-001', 1, 1)",
         })
        try {
            db::Consulta(c, QString::fromUtf8(s)).executar();
        } catch (const db::Erro& x) {
            ADD_FAILURE() << x.detalhe().toStdString();
        }
    c.confirmar();
}

fiscal::ItemNota item(const char* produto, double qtde, const char* unitario) {
    fiscal::ItemNota i;
    i.codProduto = QString::fromLatin1(produto);
    i.qtde = qtde;
    i.unitario = m(unitario);
    i.subtotal = (i.unitario * qtde).arredondar(2);
    i.total = i.subtotal;
    i.unidade = QStringLiteral("UN");
    i.cfop = QStringLiteral("5102");
    i.cst = QStringLiteral("000");
    return i;
}

// A new invoice of the three products (20 + 2 × 50 + 900 = 1020) in three
// duplicates, sold part on credit (720) and part in cash (300).
NotaSaida notaExemplo(db::Conexao& c, db::Conexao& e) {
    NotaSaida n = fiscal::iniciarNotaSaida(c, e, QStringLiteral("000001"), QDate(2026, 3, 10));
    n.codcliente = QStringLiteral("000005");
    n.codvendedor = QStringLiteral("000001");
    n.cfop = QStringLiteral("5102");
    n.natureza = QStringLiteral("venda");
    n.modelo = QStringLiteral("55");
    n.serie = QStringLiteral("1");
    n.operacao = QStringLiteral("P");
    n.gerarReceber = true;
    n.itens.push_back(item("000123", 2, "10"));
    n.itens.push_back(item("000200", 2, "50"));
    n.itens.back().codGrade = QStringLiteral("000001");
    n.itens.push_back(item("000300", 1, "900"));
    n.itens.back().serial = QStringLiteral("SN-001");
    n.totalNota = m("1020");
    fiscal::duplicatasIguais(n, 3);
    return n;
}

GravacaoNota gravacaoExemplo() {
    GravacaoNota g;
    g.numeroMostrado = 41;
    fiscal::PagamentoGravado p;
    p.valores.total = m("1020");
    p.valores.dinheiro = m("300");
    p.valores.crediario = m("720");
    p.somaGravada = m("1020");
    g.pagamento = p;
    return g;
}

class GravacaoNotaTeste : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao c{db::Modo::Explicito};
    db::Conexao e{db::Modo::AutoCommit};

    void SetUp() override {
        c.abrir(banco.parametros());
        e.abrir(banco.parametros());
        prepararBanco(c);
    }
    QString linhas(const QString& sql) { return teste::linhasConsulta(c, sql); }
    int contar(const QString& sql) { return linhas(QStringLiteral("select count(*) from ") + sql).toInt(); }

    // What one saved invoice leaves, in one text: a second save must leave the same.
    QString estado(const QString& codigo) {
        const QString nf = QStringLiteral("'") + codigo + QStringLiteral("NF'");
        return linhas(QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001'")) + QLatin1Char('#') +
               linhas(QStringLiteral("select NUMERO, ITENS, VALOR_PRODUTOS, TOTAL_NOTA, NFE_SITUACAO, BAIXA_ESTOQUE, "
                                     "FATURAMENTO_NUMERO1, FATURAMENTO_VALOR1, FATURAMENTO_NUMERO3, "
                                     "FATURAMENTO_VALOR3, FATURAMENTO_NUMERO4, NATUREZA from c000061")) +
               QLatin1Char('#') +
               linhas(QStringLiteral("select CODIGO, CODVENDA, CODCAIXA, CODREGIAO, VALOR_ORIGINAL, VALOR_ATUAL, "
                                     "coalesce(VALOR_PAGO, -1), SITUACAO, DOCUMENTO, TIPO from c000049 order by "
                                     "CODIGO")) +
               QLatin1Char('#') +
               linhas(QStringLiteral("select CODPRODUTO, QTDE, MOVIMENTO, MOVIMENTO_ESTOQUE, NUMERONOTA, CUPOM_MODELO "
                                     "from c000032 where CODNOTA = %1 order by CODPRODUTO")
                          .arg(nf)) +
               QLatin1Char('#') +
               linhas(QStringLiteral("select CODPRODUTO, ESTOQUE_ATUAL from c000100 order by CODPRODUTO")) +
               QLatin1Char('#') + linhas(QStringLiteral("select ESTOQUE from c000021")) + QLatin1Char('#') +
               linhas(QStringLiteral("select SITUACAO, CLIENTE, CODVENDA, PRECOVENDA from c000022")) +
               QLatin1Char('#') + linhas(QStringLiteral("select count(*) from c000062")) + QLatin1Char('#') +
               linhas(QStringLiteral("select NUMERO, DOCUMENTO, VALOR from c000117 order by NUMERO")) +
               QLatin1Char('#') + linhas(QStringLiteral("select FORMA_DINHEIRO, FORMA_CREDIARIO, TOTAL from c000061_1"));
    }
};

// A new invoice writes every row once, in cents; saving it again (as after a
// payment step gone through twice) rewrites the same rows: one movement per
// item, one receivable per duplicate, one "/00", one breakdown, stock once.
TEST_F(GravacaoNotaTeste, NovaGravadaUmaVezMesmoGravandoDeNovo) {
    NotaSaida n = notaExemplo(c, e);
    ASSERT_FALSE(n.codigo.isEmpty());
    EXPECT_EQ(n.numero, QStringLiteral("000041"));
    GravacaoNota g = gravacaoExemplo();
    const auto r = fiscal::gravarNotaSaida(c, e, n, g);
    EXPECT_EQ(r.numero, QStringLiteral("000041"));
    EXPECT_FALSE(r.numeroDiferente);
    EXPECT_FALSE(r.receberMantido);
    const QString primeiro = estado(n.codigo);
    const QString esperado =
        QStringLiteral("42#000041|3|1020|1020|3|S|000041/1|340|000041/3|340||venda#") +
        QStringLiteral("000041/01|NF%1|000099|000000|340|340|0|1|000041/1|DUPLICATA;"
                       "000041/02|NF%1|000099|000000|340|340|0|1|000041/2|DUPLICATA;"
                       "000041/03|NF%1|000099|000000|340|340|0|1|000041/3|DUPLICATA;"
                       "NF%1/00|NF%1||000003|300|0|300|2|ENTRADA|NFE#")
            .arg(n.codigo) +
        QStringLiteral("000123|2|2|-2|000041|55;000200|2|2|-2|000041|55;000300|1|2|-1|000041|55#"
                       "000123|-2;000200|-2;000300|-1#8#2|MARIA COMPRADORA|%1|900#3#"
                       "01|000041/1|340;02|000041/2|340;03|000041/3|340#300|720|1020")
            .arg(n.codigo);
    EXPECT_EQ(primeiro, esperado);

    // saved again as the screen would after a payment step gone through twice,
    // still flagged new: the stored header makes it an edit
    fiscal::gravarNotaSaida(c, e, n, g);
    EXPECT_EQ(estado(n.codigo), primeiro);
    g.nova = false;

    // An item taken out gives back its grid stock and movement; the serial
    // goes back to stock when its item goes.
    n.itens.erase(n.itens.begin() + 1, n.itens.end());
    n.totalNota = m("20");
    n.duplicatas.clear();
    g.pagamento->valores = {};
    g.pagamento->valores.total = m("20");
    g.pagamento->valores.dinheiro = m("20");
    g.pagamento->somaGravada = m("20");
    fiscal::gravarNotaSaida(c, e, n, g);
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from c000032")), QStringLiteral("1"));
    EXPECT_EQ(linhas(QStringLiteral("select ESTOQUE from c000021")), QStringLiteral("10"));
    EXPECT_EQ(linhas(QStringLiteral("select SITUACAO, coalesce(CLIENTE, '-'), coalesce(CODVENDA, '-') from c000022")),
              QStringLiteral("1|-|-"));
    EXPECT_EQ(linhas(QStringLiteral("select CODPRODUTO, ESTOQUE_ATUAL from c000100 order by CODPRODUTO")),
              QStringLiteral("000123|-2;000200|0;000300|0"));
    // no down payment any more: its "/00" is gone with the old receivables
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from c000049")), QStringLiteral("0"));
    EXPECT_EQ(linhas(QStringLiteral("select ITENS, TOTAL_NOTA from c000061")), QStringLiteral("1|20"));
}

// Altered and saved again, the invoice paid by cheque holds one set of
// cheques and deliveries: the ones the payment step gave now. A sale of the
// same code (another counter) keeps its own.
TEST_F(GravacaoNotaTeste, GravarDeNovoSubstituiChequesEEntregas) {
    NotaSaida n = notaExemplo(c, e);
    for (const QString& sql :
         {QStringLiteral("insert into c000048 (CODIGO, CODCLIENTE) values ('%1', '000009')"),
          QStringLiteral("insert into c000040 (CODIGO, CODVENDA, CODCLIENTE, SITUACAO, VALOR) values ('CHV001', '%1', "
                         "'000009', 1, 50)"),
          QStringLiteral("insert into c000115 (CODVENDA, CODPRODUTO, CODCLIENTE, QTDE_ENTREGUE) values ('%1', "
                         "'000123', '000009', 1)")})
        db::Consulta(c, sql.arg(n.codigo)).executar();
    c.confirmar();
    GravacaoNota g = gravacaoExemplo();
    caixa::Cheque ch;
    ch.codigo = QStringLiteral("CH0001");
    ch.codcliente = n.codcliente;
    ch.codvenda = n.codigo;
    ch.emissao = ch.vencimento = QDate(2026, 3, 10);
    ch.valor = m("100");
    g.cheques << ch;
    g.entregas.push_back({QStringLiteral("000123"), 2, 1, {}});
    fiscal::gravarNotaSaida(c, e, n, g);
    // "F3 | Alterar", then "F2 | Gravar": the cheque entry draws a new code
    g.nova = false;
    g.cheques[0].codigo = QStringLiteral("CH0002");
    g.cheques[0].valor = m("120");
    g.entregas[0].qtdeEntregue = 2;
    fiscal::gravarNotaSaida(c, e, n, g);
    EXPECT_EQ(linhas(QStringLiteral("select CODIGO, CODCLIENTE, VALOR from c000040 order by CODIGO")),
              QStringLiteral("CH0002|000005|120;CHV001|000009|50"));
    EXPECT_EQ(linhas(QStringLiteral("select CODCLIENTE, QTDE_ENTREGUE from c000115 order by CODCLIENTE")),
              QStringLiteral("000005|2;000009|1"));
}

// The invoice's down payment never meets a sale's: sale and invoice codes
// come from counters that both start at 1. Saving it leaves the sale's "/00"
// alone and replaces the invoice's own stored the old way; a paid receivable
// check and the delete see only the invoice's rows.
TEST_F(GravacaoNotaTeste, EntradaDaNotaNaoEncontraADaVenda) {
    NotaSaida n = notaExemplo(c, e);
    const QString venda = QStringLiteral("insert into c000049 (CODIGO, CODVENDA, CODCAIXA, NUMERO_CUPOM, DOCUMENTO, "
                                         "VALOR_ORIGINAL, VALOR_PAGO, SITUACAO) values ('%1/00', '%1', '000099', "
                                         "'123', 'ENTRADA', 80, 80, 2)")
                              .arg(n.codigo);
    db::Consulta(c, venda).executar();
    c.confirmar();
    GravacaoNota g = gravacaoExemplo();
    fiscal::gravarNotaSaida(c, e, n, g);
    const QString daVenda = QStringLiteral("select CODIGO, CODVENDA, VALOR_ORIGINAL from c000049 where CODVENDA = '%1'")
                                .arg(n.codigo);
    EXPECT_EQ(linhas(daVenda), QStringLiteral("%1/00|%1|80").arg(n.codigo));
    const QString entradas = QStringLiteral("select CODIGO, CODVENDA, VALOR_ORIGINAL from c000049 where DOCUMENTO = "
                                            "'ENTRADA' order by CODIGO");
    EXPECT_EQ(linhas(entradas), QStringLiteral("%1/00|%1|80;NF%1/00|NF%1|300").arg(n.codigo));

    // the invoice's own down payment as an earlier version stored it, beside
    // the sale's (which then had taken another code): replaced by the new one
    db::Consulta(c, QStringLiteral("delete from c000049 where CODVENDA = '%1' or CODIGO = 'NF%1/00'").arg(n.codigo))
        .executar();
    db::Consulta(c, QStringLiteral("insert into c000049 (CODIGO, CODVENDA, NUMERO_CUPOM, DOCUMENTO, VALOR_ORIGINAL, "
                                   "VALOR_PAGO, SITUACAO) values ('%1/00', '%1', '%1', 'ENTRADA', 300, 300, 2)")
                        .arg(n.codigo))
        .executar();
    c.confirmar();
    g.nova = false;
    fiscal::gravarNotaSaida(c, e, n, g);
    EXPECT_EQ(linhas(entradas), QStringLiteral("NF%1/00|NF%1|300").arg(n.codigo));
    // born paid, it is no paid instalment: the invoice can still be deleted,
    // and takes its down payment with it, never the sale's
    db::Consulta(c, venda).executar();
    c.confirmar();
    EXPECT_FALSE(fiscal::temPrestacaoPaga(c, n.codigo));
    fiscal::excluirNotaSaida(c, n.codigo);
    EXPECT_EQ(linhas(QStringLiteral("select CODIGO from c000049")), QStringLiteral("%1/00").arg(n.codigo));
}

// "Baixar Produto do Estoque" changed on an existing invoice: the grid follows the box as the product's balance
// does, both ways, and the header records the box; a new invoice saved unticked takes no grid stock.
TEST_F(GravacaoNotaTeste, GradeAcompanhaBaixarEstoque) {
    NotaSaida n = notaExemplo(c, e);
    GravacaoNota g = gravacaoExemplo();
    g.pagamento.reset();
    const auto estado = [&] {
        return linhas(QStringLiteral("select (select ESTOQUE from c000021), (select ESTOQUE_ATUAL from c000100 where "
                                     "CODPRODUTO = '000200'), (select BAIXA_ESTOQUE from c000061) from rdb$database"));
    };
    fiscal::gravarNotaSaida(c, e, n, g);
    EXPECT_EQ(estado(), QStringLiteral("8|-2|S"));
    g.nova = false;
    const struct {
        bool baixar;
        const char* depois;
    } passos[] = {{false, "10|0|N"}, {false, "10|0|N"}, {true, "8|-2|S"}, {true, "8|-2|S"}};
    for (const auto& p : passos) {
        n.baixarEstoque = p.baixar;
        fiscal::gravarNotaSaida(c, e, n, g);
        EXPECT_EQ(estado(), QString::fromLatin1(p.depois)) << p.baixar;
    }
    // a new invoice unticked, whatever the setting: nothing taken, and the header says so
    db::Consulta(c, QStringLiteral("update c000001 set BAIXAR_ESTOQUE_NOTA_SAIDA = 1")).executar();
    c.confirmar();
    NotaSaida outra = notaExemplo(c, e);
    outra.itens.resize(2);
    outra.itens.erase(outra.itens.begin());
    outra.totalNota = m("100");
    fiscal::duplicatasIguais(outra, 1);
    outra.baixarEstoque = false;
    GravacaoNota go = gravacaoExemplo();
    go.pagamento.reset();
    go.numeroMostrado = 42;
    fiscal::gravarNotaSaida(c, e, outra, go);
    EXPECT_EQ(linhas(QStringLiteral("select ESTOQUE from c000021")), QStringLiteral("8"));
    EXPECT_EQ(linhas(QStringLiteral("select BAIXA_ESTOQUE from c000061 where CODIGO = '%1'").arg(outra.codigo)),
              QStringLiteral("N"));
}

// Five duplicates: five receivables, the first four in the header and the
// fifth's columns untouched; a paid receivable keeps them all and the save
// goes on. An item naming an existing movement takes it over; "XXXXXX" has none.
TEST_F(GravacaoNotaTeste, ReceberFaturamentoEMovimentosDaVenda) {
    NotaSaida n = notaExemplo(c, e);
    n.itens.resize(2);
    n.itens[0].codLancamento = QStringLiteral("VENDA1");
    n.itens[1].codLancamento = QStringLiteral("XXXXXX");
    n.itens[1].codGrade.clear();
    n.totalNota = m("120");
    fiscal::duplicatasIguais(n, 5);
    db::Consulta(c, QStringLiteral("insert into c000032 (CODIGO, CODNOTA, CODPRODUTO, QTDE, MOVIMENTO, "
                                   "MOVIMENTO_ESTOQUE, SERIAL, CUPOM_NUMERO) values ('VENDA1', '000777', '000123', 2, "
                                   "2, -2, 'S1', '123')"))
        .executar();
    c.confirmar();
    GravacaoNota g = gravacaoExemplo();
    g.pagamento.reset();
    fiscal::gravarNotaSaida(c, e, n, g);
    EXPECT_EQ(linhas(QStringLiteral("select CODIGO, CODNOTA, NUMERONOTA, SERIAL, CUPOM_NUMERO, MOVIMENTO_ESTOQUE from "
                                    "c000032")),
              QStringLiteral("VENDA1|%1NF|000041|S1|123|-2").arg(n.codigo));
    EXPECT_EQ(linhas(QStringLiteral("select CODPRODUTO, ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000123'")),
              QStringLiteral("000123|-2"));
    EXPECT_EQ(linhas(QStringLiteral("select CODIGO, VALOR_ORIGINAL from c000049 order by CODIGO")),
              QStringLiteral("000041/01|24;000041/02|24;000041/03|24;000041/04|24;000041/05|24"));
    db::Consulta(c, QStringLiteral("update c000061 set FATURAMENTO_VALOR5 = 7")).executar();
    db::Consulta(c, QStringLiteral("update c000049 set VALOR_PAGO = 10 where CODIGO = '000041/02'")).executar();
    c.confirmar();
    g.nova = false;
    fiscal::duplicatasIguais(n, 2);
    const auto r = fiscal::gravarNotaSaida(c, e, n, g);
    EXPECT_TRUE(r.receberMantido);
    EXPECT_EQ(contar(QStringLiteral("c000049")), 5);
    EXPECT_EQ(linhas(QStringLiteral("select FATURAMENTO_VALOR1, FATURAMENTO_VALOR2, coalesce(FATURAMENTO_VALOR3, 0), "
                                    "FATURAMENTO_VALOR5 from c000061")),
              QStringLiteral("60|60|0|7"));
}

// Movements of one invoice by three routes: the sale's own (stored, rewritten),
// a code the caller brought that names no stored row (inserted with it) and a
// code the save draws (inserted); saved again, each stays one row and the
// stock is taken once.
TEST_F(GravacaoNotaTeste, MovimentosRegravadosOuInseridosUmaVezCada) {
    NotaSaida n = notaExemplo(c, e);
    n.itens[0].codLancamento = QStringLiteral("VENDA1");
    n.itens[1].codLancamento = QStringLiteral("TRAZIDO");
    n.itens[1].codigo = QStringLiteral("ITEMTRAZ");
    db::Consulta(c, QStringLiteral("insert into c000032 (CODIGO, CODNOTA, CODPRODUTO, QTDE, MOVIMENTO, "
                                   "MOVIMENTO_ESTOQUE, CUPOM_NUMERO) values ('VENDA1', '000777', '000123', 2, 2, -2, "
                                   "'123')"))
        .executar();
    c.confirmar();
    GravacaoNota g = gravacaoExemplo();
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        fiscal::gravarNotaSaida(c, e, n, g);
        g.nova = false;
        const QString drawn = n.itens[2].codLancamento;
        EXPECT_NE(drawn, QStringLiteral("VENDA1"));
        EXPECT_EQ(linhas(QStringLiteral("select CODIGO, CODPRODUTO, CUPOM_NUMERO, MOVIMENTO_ESTOQUE from c000032 "
                                        "where CODNOTA = '%1NF' order by CODPRODUTO")
                             .arg(n.codigo)),
                  QStringLiteral("VENDA1|000123|123|-2;TRAZIDO|000200||-2;%1|000300||-1").arg(drawn));
        EXPECT_EQ(contar(QStringLiteral("c000032")), 3);
        EXPECT_EQ(linhas(QStringLiteral("select CODIGO, CODPRODUTO from c000062 order by CODPRODUTO")),
                  QStringLiteral("%1|000123;ITEMTRAZ|000200;%2|000300").arg(n.itens[0].codigo, n.itens[2].codigo));
        EXPECT_EQ(linhas(QStringLiteral("select CODPRODUTO, ESTOQUE_ATUAL from c000100 order by CODPRODUTO")),
                  QStringLiteral("000123|-2;000200|-2;000300|-1"));
    }
}

// Another workstation took the number shown meanwhile: the invoice takes the
// counter's, the user is to be told, and the duplicates' documents follow it.
TEST_F(GravacaoNotaTeste, NumeroTomadoPorOutraEstacao) {
    NotaSaida n = notaExemplo(c, e);
    db::Consulta(c, QStringLiteral("update c000004 set NOTAFISCAL = '45' where CODIGO = '000001'")).executar();
    c.confirmar();
    const auto r = fiscal::gravarNotaSaida(c, e, n, gravacaoExemplo());
    EXPECT_EQ(r.numero, QStringLiteral("000045"));
    EXPECT_TRUE(r.numeroDiferente);
    EXPECT_EQ(linhas(QStringLiteral("select DOCUMENTO from c000117 order by NUMERO")),
              QStringLiteral("000045/1;000045/2;000045/3"));
    EXPECT_EQ(linhas(QStringLiteral("select min(CODIGO) from c000049 where CODVENDA starting with 'NF'")),
              QStringLiteral("000045/01"));
}

// The rules that read the database: credit (open receivables only),
// agreement, the condition's duplicates and a service line, with their refusals.
TEST_F(GravacaoNotaTeste, ConsultasDoCadastro) {
    for (const char* sql : {
             "update c000007 set SITUACAO = 2, LIMITE = 500, OBS1 = 'ATRASA' where CODIGO = '000005'",
             "insert into c000007 (CODIGO, NOME, CODCONVENIO) values ('000006', 'JOSE', '000009')",
             "insert into c000007 (CODIGO, NOME, CODCONVENIO) values ('000007', 'ANA', '000001')",
             "insert into c000071 (CODIGO, NOME) values ('000001', 'SINDICATO')",
             "insert into c000049 (CODIGO, CODCLIENTE, VALOR_ATUAL, SITUACAO) values ('A/01', '000005', 120, 1)",
             "insert into c000049 (CODIGO, CODCLIENTE, VALOR_ATUAL, SITUACAO) values ('A/02', '000005', 30.5, 1)",
             "insert into c000049 (CODIGO, CODCLIENTE, VALOR_ATUAL, SITUACAO) values ('A/03', '000005', 99, 2)",
             "insert into c000015 (CODIGO, CONDPGTO) values ('000001', '30/60')",
             "insert into c000015 (CODIGO, CONDPGTO) values ('000002', 'SEM PLANO')",
             "insert into c000016 (CODIGO, CODCONDPGTO, DIAS, PERCENTUAL) values ('000001', '000001', 30, 40)",
             "insert into c000016 (CODIGO, CODCONDPGTO, DIAS, PERCENTUAL) values ('000002', '000001', 60, 60)",
             "insert into c000011 (CODIGO, SERVICO, VALOR) values ('000001', 'INSTALACAO', 80)",
         })
        db::Consulta(c, QString::fromLatin1(sql)).executar();
    c.confirmar();
    const fiscal::ClienteCredito cr = fiscal::lerCreditoCliente(c, QStringLiteral("000005"));
    EXPECT_EQ(cr.situacao, 2);
    EXPECT_EQ(cr.limite, m("500"));
    EXPECT_EQ(cr.emAberto, Moeda::de(150.5));
    EXPECT_EQ(cr.observacoes[0], QStringLiteral("ATRASA"));

    EXPECT_EQ(fiscal::conferirConvenioCliente(c, QStringLiteral("000005")),
              QStringLiteral("Este cliente não pertence a nenhum convênio!"));
    EXPECT_EQ(fiscal::conferirConvenioCliente(c, QStringLiteral("000006")), QStringLiteral("Convênio não encontrado!"));
    EXPECT_EQ(fiscal::conferirConvenioCliente(c, QStringLiteral("000007")), std::nullopt);

    NotaSaida n;
    n.numero = QStringLiteral("000123");
    n.data = QDate(2025, 1, 10);
    n.totalNota = m("100");
    fiscal::duplicatasIguais(n, 3);
    EXPECT_EQ(fiscal::duplicatasDaCondicao(c, n, QStringLiteral("NADA")),
              QStringLiteral("Condição de Pagamento não encontrada!"));
    EXPECT_EQ(fiscal::duplicatasDaCondicao(c, n, QStringLiteral("sem plano")),
              QStringLiteral("Esta Condição de Pagamento não possue parcelas! Seu cadastro não foi feito corretamente!"));
    EXPECT_EQ(n.duplicatas.size(), 3u);
    EXPECT_EQ(fiscal::duplicatasDaCondicao(c, n, QStringLiteral("30/60")), std::nullopt);
    ASSERT_EQ(n.duplicatas.size(), 2u);
    EXPECT_EQ(n.duplicatas[1].documento, QStringLiteral("000123/2"));
    EXPECT_EQ(n.duplicatas[1].valor, m("60"));
    EXPECT_EQ(n.fatFormaPgto, QStringLiteral("30/60"));

    n.totalNota = m("100");
    EXPECT_EQ(fiscal::servicoDaLinha(c, n, 0, QStringLiteral("2")), QStringLiteral("Serviço não encontrado!"));
    EXPECT_TRUE(n.servicos[0].codigo.isEmpty());
    EXPECT_EQ(fiscal::servicoDaLinha(c, n, 0, QStringLiteral("1")), std::nullopt);
    EXPECT_EQ(n.servicos[0].codigo, QStringLiteral("000001"));
    EXPECT_EQ(n.servicos[0].servico, QStringLiteral("INSTALACAO"));
    EXPECT_EQ(n.servicosTotal, m("80"));
}

// Referenced invoices belong to the invoice by its code: each row gets a
// drawn key, saving again rewrites the same rows, and a number or key too long
// for its column is refused by name before anything is written.
TEST_F(GravacaoNotaTeste, NotasReferenciadas) {
    NotaSaida n = notaExemplo(c, e);
    n.itens.resize(1);
    n.totalNota = m("20");
    n.duplicatas.clear();
    n.referenciadas.push_back({{}, QStringLiteral("000010"), QStringLiteral("3526031122233300018155001000000010")});
    n.referenciadas.push_back({{}, QStringLiteral("000011"), QString()});
    GravacaoNota g = gravacaoExemplo();
    g.pagamento.reset();
    fiscal::gravarNotaSaida(c, e, n, g);
    g.nova = false;
    n.referenciadas.pop_back();
    fiscal::gravarNotaSaida(c, e, n, g);
    const auto lidas = fiscal::lerReferenciadas(c, n.codigo);
    ASSERT_EQ(lidas.size(), 1u);
    EXPECT_FALSE(lidas[0].codigo.isEmpty());
    EXPECT_EQ(lidas[0].codigo, n.referenciadas[0].codigo);
    EXPECT_EQ(lidas[0].numero, QStringLiteral("000010"));
    EXPECT_TRUE(fiscal::lerReferenciadas(c, QStringLiteral("OUTRA")).empty());
    EXPECT_EQ(linhas(QStringLiteral("select NUMNOTA from NFE_COMPLEMENTAR")), QStringLiteral("000041"));

    n.referenciadas.push_back({{}, QStringLiteral("1234567"), QString()});
    try {
        fiscal::gravarNotaSaida(c, e, n, g);
        ADD_FAILURE();
    } catch (const core::Erro& x) {
        EXPECT_EQ(x.texto(), QStringLiteral("O número da nota referenciada \"1234567\" tem mais de 6 caracteres."));
    }
    EXPECT_EQ(contar(QStringLiteral("NFE_COMPLEMENTAR")), 1);
}

// A quantity or figure past what the columns keep is refused by name before
// a code is drawn or a row written: the stock would take -1e300.
TEST_F(GravacaoNotaTeste, ForaDoLimiteRecusadoAntesDeGravar) {
    const struct {
        const char* nome;
        std::function<void(NotaSaida&)> mudar;
        const char* texto;
    } casos[] = {
        {"quantidade", [](NotaSaida& n) { n.itens[0].qtde = 1e300; },
         "A quantidade do produto 000123 está fora do limite aceito!"},
        {"total do item", [](NotaSaida& n) { n.itens[0].total = core::Moeda::deDecimilesimos(9100000000000000000); },
         "O valor de total do produto 000123 está fora do limite aceito!"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        NotaSaida n = notaExemplo(c, e);
        caso.mudar(n);
        GravacaoNota g = gravacaoExemplo();
        try {
            fiscal::gravarNotaSaida(c, e, n, g);
            ADD_FAILURE();
        } catch (const core::Erro& x) {
            EXPECT_EQ(x.texto(), QString::fromUtf8(caso.texto));
        }
        EXPECT_EQ(contar(QStringLiteral("c000061")), 0);
        EXPECT_EQ(contar(QStringLiteral("c000032")), 0);
    }
}

// The delivery control's list from the items, and both seams answering "not
// available" until the main window installs them.
TEST(CosturasNota, EntregaECancelamentoDeVenda) {
    NotaSaida n;
    n.itens.push_back(item("000200", 2, "50"));
    n.itens.back().grade = QStringLiteral("P");
    n.itens.back().produto = QStringLiteral("CAMISA");
    n.itens.push_back(item("000123", 0, "10"));
    n.itens.push_back(item("000300", 1, "900"));
    const auto lista = fiscal::linhasEntrega(n);
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(lista[0].unidade, QStringLiteral("P"));
    EXPECT_EQ(lista[0].qtdeEntregue, 2);
    EXPECT_EQ(lista[0].qtdeSaldo, 0);
    EXPECT_EQ(lista[1].codigo, QStringLiteral("000300"));
    EXPECT_EQ(lista[1].unidade, QStringLiteral("UN"));
    EXPECT_EQ(lista[1].item, 3);

    teste::RoteiroInstalado roteiro;
    EXPECT_TRUE(fiscal::controlarEntrega(n).empty());
    EXPECT_FALSE(fiscal::cancelarVenda(QStringLiteral("000010")));
    ASSERT_EQ(roteiro->chamadas.size(), 2u);
    EXPECT_EQ(roteiro->chamadas[1].texto, QStringLiteral("Função não disponível nesta versão."));

    QString cancelada;
    fiscal::definirCancelamentoVenda([&](const QString& v) { return cancelada = v, true; });
    fiscal::definirControleEntrega([](const fiscal::NotaSaida&, const std::vector<fiscal::LinhaEntrega>& l) {
        return std::vector<produtos::Entrega>{{l[0].codigo, l[0].qtdeVendida, 1, {}}};
    });
    EXPECT_TRUE(fiscal::cancelarVenda(QStringLiteral("000010")));
    EXPECT_EQ(cancelada, QStringLiteral("000010"));
    const auto entregas = fiscal::controlarEntrega(n);
    ASSERT_EQ(entregas.size(), 1u);
    EXPECT_EQ(entregas[0].qtdeEntregue, 1);
    fiscal::definirCancelamentoVenda({});
    fiscal::definirControleEntrega({});
    EXPECT_EQ(roteiro->chamadas.size(), 2u);
}

TEST(GravacaoNotaCabecalho, PrimeiroCampoQueFalta) {
    NotaSaida completa;
    completa.codcliente = QStringLiteral("000005");
    completa.cfop = QStringLiteral("5102");
    completa.numero = QStringLiteral("000041");
    completa.modelo = QStringLiteral("55");
    completa.data = QDate(2026, 3, 10);
    struct Caso {
        std::function<void(NotaSaida&)> mudar;
        const char* texto;
    };
    const std::vector<Caso> casos = {
        {[](NotaSaida& n) { n.codcliente.clear(), n.cfop.clear(); }, "Favor informar o cliente!"},
        {[](NotaSaida& n) { n.codcliente = QStringLiteral("000000"); }, "Favor informar o cliente!"},
        {[](NotaSaida& n) { n.cfop.clear(), n.numero.clear(); }, "Favor informar o CFOP!"},
        {[](NotaSaida& n) { n.numero = QStringLiteral("000000"); }, "Favor informar o numero!"},
        {[](NotaSaida& n) { n.modelo.clear(), n.data = {}; }, "Favor informar o modelo!"},
        {[](NotaSaida& n) { n.data = {}; }, "Favor informar a data de Emissão!"},
        {[](NotaSaida& n) { n.codfilial = QStringLiteral("000000"); }, "Favor informar a filial!"},
    };
    EXPECT_FALSE(fiscal::conferirCabecalhoNota(completa));
    for (const Caso& k : casos) {
        NotaSaida n = completa;
        k.mudar(n);
        const auto r = fiscal::conferirCabecalhoNota(n);
        ASSERT_TRUE(r) << k.texto;
        EXPECT_EQ(r->texto(), QString::fromUtf8(k.texto));
    }
}

// A failure at each write in turn, and a typed number already used, leave
// nothing: no header, item, movement, receivable, duplicate, breakdown,
// cheque or delivery, the counter, grid stock and serial as they were, and
// the invoice in memory with the number it had.
TEST_F(GravacaoNotaTeste, FalhaEmCadaGravacaoNaoDeixaNada) {
    db::Consulta(c, QStringLiteral("create exception FALHA_TESTE 'falha injetada'")).executar();
    c.confirmar();
    const char* alvos[][2] = {{"c000004", "update"}, {"c000061", "insert"}, {"c000049", "insert"},
                              {"c000021", "update"}, {"c000022", "update"}, {"c000062", "insert"},
                              {"c000032", "insert"}, {"c000117", "insert"}, {"c000061_1", "insert"},
                              {"c000040", "insert"}, {"c000115", "insert"}, {"NFE_COMPLEMENTAR", "insert"}};
    const QString vazio = QStringLiteral("41|10|1|0|0|0|0|0|0|0|0|0|0");
    const auto situacao = [&] {
        return linhas(QStringLiteral(
            "select (select NOTAFISCAL from c000004 where CODIGO = '000001'), (select ESTOQUE from c000021), "
            "(select SITUACAO from c000022), (select count(*) from c000061), (select count(*) from c000062), "
            "(select count(*) from c000032), (select count(*) from c000049), (select count(*) from c000117), "
            "(select count(*) from c000061_1), (select count(*) from c000040), (select count(*) from c000115), "
            "(select count(*) from c000100 where ESTOQUE_ATUAL <> 0), (select count(*) from NFE_COMPLEMENTAR) "
            "from rdb$database"));
    };
    NotaSaida n = notaExemplo(c, e);
    GravacaoNota g = gravacaoExemplo();
    caixa::Cheque ch;
    ch.codigo = QStringLiteral("CH0001");
    ch.codcliente = n.codcliente;
    ch.codvenda = n.codigo;
    ch.emissao = ch.vencimento = QDate(2026, 3, 10);
    ch.valor = m("100");
    g.cheques << ch;
    g.entregas.push_back({QStringLiteral("000123"), 2, 2, {}});
    n.referenciadas.push_back({{}, QStringLiteral("000010"), QStringLiteral("35260311222333000181550010000000101000000109")});
    for (const auto& [tabela, evento] : alvos) {
        SCOPED_TRACE(tabela);
        db::Consulta(c, QStringLiteral("create trigger T_FALHA for %1 before %2 as begin exception FALHA_TESTE; end")
                            .arg(QLatin1String(tabela), QLatin1String(evento)))
            .executar();
        c.confirmar();
        const NotaSaida antes = n;
        EXPECT_THROW(fiscal::gravarNotaSaida(c, e, n, g), std::exception);
        db::Consulta(c, QStringLiteral("drop trigger T_FALHA")).executar();
        c.confirmar();
        EXPECT_EQ(situacao(), vazio);
        EXPECT_EQ(n.numero, antes.numero);
        EXPECT_EQ(n.totalNota, antes.totalNota);
    }
    g.numeroDigitado = QStringLiteral("000007");
    db::Consulta(c, QStringLiteral("insert into c000061 (CODIGO, NUMERO, MODELO_NF, SERIE_NF) values ('OUTRA', "
                                   "'000007', '55', '1')"))
        .executar();
    c.confirmar();
    try {
        fiscal::gravarNotaSaida(c, e, n, g);
        ADD_FAILURE();
    } catch (const core::Erro& x) {
        EXPECT_EQ(x.texto(), QStringLiteral("A nota fiscal 000007 já foi emitida! Informe outro número."));
    }
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from c000061")), QStringLiteral("1"));
    EXPECT_EQ(contar(QStringLiteral("c000062")), 0);
    // and with every fault gone it saves whole
    g.numeroDigitado.reset();
    fiscal::gravarNotaSaida(c, e, n, g);
    EXPECT_EQ(contar(QStringLiteral("c000062")), 3);
    EXPECT_EQ(contar(QStringLiteral("c000040")), 1);
    EXPECT_EQ(contar(QStringLiteral("c000115")), 1);
    EXPECT_EQ(contar(QStringLiteral("NFE_COMPLEMENTAR")), 1);
}

// Two workstations through the server, each saving a new invoice of the same
// store at once: two numbers. Both selling one serial: one saves, the other is
// told which serial and writes nothing.
TEST(GravacaoNotaServidor, DuasEstacoes) {
    if (!teste::garantirServidorFirebird())
        GTEST_SKIP() << "no Firebird server here";
    teste::BancoTeste banco(QDir::tempPath());
    db::Parametros p = banco.parametros();
    p.host = QStringLiteral("127.0.0.1");
    p.senha = teste::senhaServidor();
    {
        db::Conexao c{db::Modo::Explicito};
        c.abrir(p);
        prepararBanco(c);
    }
    auto rodar = [&](bool comSerial) {
        QString resultado[2];
        std::atomic<int> prontos{0};
        auto estacao = [&](int v) {
            db::Conexao c{db::Modo::Explicito};
            db::Conexao e{db::Modo::AutoCommit};
            c.abrir(p);
            e.abrir(p);
            NotaSaida n = notaExemplo(c, e);
            if (!comSerial)
                n.itens.pop_back();
            n.itens[1].codGrade.clear();
            GravacaoNota g = gravacaoExemplo();
            g.pagamento.reset();
            ++prontos;
            while (prontos < 2) {
            }
            try {
                resultado[v] = fiscal::gravarNotaSaida(c, e, n, g).numero;
            } catch (const core::Erro& x) {
                resultado[v] = x.texto();
            }
        };
        std::thread a(estacao, 0), b(estacao, 1);
        a.join();
        b.join();
        QStringList r{resultado[0], resultado[1]};
        r.sort();
        return r;
    };
    EXPECT_EQ(rodar(false), (QStringList{QStringLiteral("000041"), QStringLiteral("000042")}));
    EXPECT_EQ(rodar(true), (QStringList{QStringLiteral("000043"),
                                        QStringLiteral("O número de série SN-001 não está mais disponível em estoque! "
                                                       "Nada foi gravado.")}));
    db::Conexao c{db::Modo::Explicito};
    c.abrir(p);
    EXPECT_EQ(teste::linhasConsulta(c, QStringLiteral("select count(*) from c000061")), QStringLiteral("3"));
    EXPECT_EQ(teste::linhasConsulta(c, QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001'")),
              QStringLiteral("44"));
}

}  // namespace
