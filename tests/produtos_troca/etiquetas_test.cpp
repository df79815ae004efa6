/*
 * Exercises the label printing functions against a test database: turning a typed code, barcode or
 * name into a label line, listing repriced, promotional and invoiced products, coding the cost
 * price, and storing and printing the queue. Test rows go in through an auto-committing
 * connection, so the two explicit ones, opened on the same database, can read them. The queue
 * tests follow one path: entradaPorCodigo fills a line, gravarFila stores it, lerFila reads it
 * back, and imprimirEtiquetas sends it to a port that is a plain file in a temporary folder.
 */
#include "produtos_troca/impressao_etiquetas.h"

#include "core/erro.h"
#include "core/formatos.h"
#include "platform/caminhos.h"
#include "platform/impressora_bruta.h"
#include "support/banco_teste.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace produtos_troca;
using core::Moeda;

Moeda reais(double v) { return Moeda::deDouble(v); }

class Etiquetas : public ::testing::Test {
protected:
    // Declared before the connections, so C++ destroys it after them and the database outlives its
    // users.
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    // Holds the queue tables CL00005 and CL00007. It opens on the same parameters as conexao, so
    // here those tables sit beside the product tables.
    db::Conexao ConexaoLocal{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    QTemporaryDir pasta;

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        conexao.abrir(banco.parametros());
        ConexaoLocal.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        platform::definirDiretorioAplicacao(pasta.path());
        sql("insert into c000009 (CODIGO, NOME) values ('000001', 'FORNECEDOR UM')");
        sql("insert into c000019 (CODIGO, NOME) values ('000001', 'MARCA BOA')");
        produto("000012", "CANETA AZUL", 2.5, "7890000000017");
        produto("000034", "caderno", 0, "12");  // its barcode is another product's code
        // The last argument sets USA_GRADE. 000056 gets one size row below and 000078 gets none,
        // which gives the tests both a filled and an empty size grid.
        produto("000056", "TENIS X", 150, "7890000000024", 1);
        produto("000078", "MEIA SEM GRADE", 9.9, "", 1);
        sql("update c000025 set PRECOVENDA1 = 2.4, PRECOVENDA5 = 2, LOCALICAZAO = 'A1', PRECOCUSTO = 12.5, "
            "CODMARCA = '000001', DATA_ULTIMACOMPRA = '2026-02-03' where CODIGO = '000012'");
        sql("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, CODBARRA, DIFERENCA) values "
            "('000001', '000056', '42', '7891111111110', 99.90)");
    }

    void sql(const QString& t) { db::Consulta(econexao2, t).executar(); }
    void sql(const char* t) { sql(QString::fromUtf8(t)); }
    // The two-text arg call fills %1 and %2 in one pass, and each later call fills the lowest
    // marker left. A plain %3 is written with a dot whatever the default locale, so 2.5 stays
    // valid SQL after the Brazilian formats are adopted.
    void produto(const char* cod, const char* nome, double preco, const char* barra, int grade = 0) {
        sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, PRECOVENDA, CODBARRA, USA_GRADE, UNIDADE, "
                           "CODFORNECEDOR) values ('%1', '%2', %3, '%4', %5, 'UN', '000001')")
                .arg(QLatin1String(cod), QLatin1String(nome))
                .arg(preco)
                .arg(QLatin1String(barra))
                .arg(grade));
    }
    // A file that cannot be opened gives an empty array, the same as an empty file, so a test that
    // cares about the difference must check that the file exists.
    QByteArray ler(const QString& arquivo) {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Another workstation's view: only committed rows.
    qint64 contar(const char* tabela) {
        // Opened anew for each count, so no transaction begun earlier can affect what is seen. A
        // count that matches therefore also shows that the tested function committed.
        db::Conexao outra{db::Modo::Explicito};
        outra.abrir(banco.parametros());
        db::Consulta q(outra, QStringLiteral("select count(*) from ") + QLatin1String(tabela));
        q.proxima();
        return q.valor(0).toLongLong();
    }
};

TEST_F(Etiquetas, EntradaPorCodigoOuCodigoDeBarras) {
    struct Caso {
        QString digitado, codigo, produto;
        double valor;
    };
    // A typed text is tried as a barcode first, then padded to six digits as a code: 34 becomes
    // 000034. An unknown 99 still leaves 000099 in the line, with no name and a zero value.
    const QList<Caso> casos = {
        {QStringLiteral("12"), QStringLiteral("000034"), QStringLiteral("caderno"), 0},  // the barcode wins
        {QStringLiteral("7890000000017"), QStringLiteral("000012"), QStringLiteral("CANETA AZUL"), 2.5},
        {QStringLiteral("34"), QStringLiteral("000034"), QStringLiteral("caderno"), 0},
        {QStringLiteral("000000"), QStringLiteral("000000"), QString(), 0},
        {QStringLiteral("99"), QStringLiteral("000099"), QString(), 0},
    };
    for (const Caso& c : casos) {
        LinhaEtiqueta l;
        const auto p = entradaPorCodigo(conexao, c.digitado, l);
        EXPECT_EQ(l.CODPRODUTO, c.codigo) << c.digitado.toStdString();
        EXPECT_EQ(l.PRODUTO, c.produto) << c.digitado.toStdString();
        EXPECT_EQ(l.VALOR, reais(c.valor)) << c.digitado.toStdString();
        // The text is 3 even for an unknown product or one with a zero price, unlike the search by
        // name in the next test.
        EXPECT_EQ(l.TEXTO, QStringLiteral("3"));
        // The quantity is filled only when a product was found, so an empty QTDE marks a line
        // without a product.
        EXPECT_EQ(l.QTDE.has_value(), p.has_value());
    }
    LinhaEtiqueta l;
    entradaPorCodigo(conexao, QStringLiteral("7890000000017"), l);
    EXPECT_EQ(l.QTDE, 1);
    EXPECT_EQ(l.CODBARRA, QStringLiteral("7890000000017"));
    // The array counts from zero while the columns count from one: index 0 holds PRECOVENDA1 (2.4)
    // and index 4 holds PRECOVENDA5 (2).
    EXPECT_EQ(l.PRECOVENDA[0], reais(2.4));
    EXPECT_EQ(l.PRECOVENDA[4], reais(2));
}

TEST_F(Etiquetas, EntradaPorNomeDiferenciaMaiusculasETextoSoComPreco) {
    LinhaEtiqueta l;
    EXPECT_FALSE(entradaPorNome(conexao, QStringLiteral("caneta"), l));
    // A failed search must leave the line exactly as it was, here still equal to a default one.
    EXPECT_EQ(l, LinhaEtiqueta{});
    ASSERT_TRUE(entradaPorNome(conexao, QStringLiteral("CAN"), l));
    EXPECT_EQ(l.CODPRODUTO, QStringLiteral("000012"));
    EXPECT_EQ(l.TEXTO, QStringLiteral("3"));
    LinhaEtiqueta z;
    ASSERT_TRUE(entradaPorNome(conexao, QStringLiteral("cad"), z));
    EXPECT_EQ(z.CODPRODUTO, QStringLiteral("000034"));
    // The product caderno has price 0, so its text stays empty, while CANETA AZUL at 2.5 got 3
    // above.
    EXPECT_TRUE(z.TEXTO.isEmpty());
}

TEST_F(Etiquetas, TamanhoEscolhidoDaNomeBarrasEPreco) {
    LinhaEtiqueta l;
    const auto p = entradaPorCodigo(conexao, QStringLiteral("56"), l);
    ASSERT_TRUE(p);
    const auto grade = gradeDoProduto(conexao, *p);
    ASSERT_EQ(grade.size(), 1);
    // Choosing a size appends it to the name and replaces the barcode and the price. DIFERENCA is
    // taken as the whole price, not added: the product's 150 becomes 99.90.
    aplicarTamanho(l, grade[0]);
    EXPECT_EQ(l.PRODUTO, QStringLiteral("TENIS X 42"));
    EXPECT_EQ(l.TAMANHO, QStringLiteral("42"));
    EXPECT_EQ(l.CODBARRA, QStringLiteral("7891111111110"));
    EXPECT_EQ(l.VALOR, reais(99.90));
    LinhaEtiqueta m;
    // A product that uses sizes but has no size rows gives an empty list, not an error. The
    // dereference relies on 000078 existing from SetUp.
    EXPECT_TRUE(gradeDoProduto(conexao, *entradaPorCodigo(conexao, QStringLiteral("78"), m)).isEmpty());
}

TEST_F(Etiquetas, RemarcadosEPromocaoComPrecoDeVenda) {
    // One case on each side of the rule for 1 to 10 March: 000012 counts although its time is
    // 17:30 on the last day, 000034 falls one day late, and 000056 is in the period but its new
    // price is 0.
    sql("update c000025 set PRECOVENDA_NOVO = 3, DATA_REMARCACAO_VENDA = '2026-03-10 17:30' where CODIGO = '000012'");
    sql("update c000025 set PRECOVENDA_NOVO = 3, DATA_REMARCACAO_VENDA = '2026-03-11' where CODIGO = '000034'");
    sql("update c000025 set PRECOVENDA_NOVO = 0, DATA_REMARCACAO_VENDA = '2026-03-05' where CODIGO = '000056'");
    sql("update c000025 set DATA_PROMOCAO = '2026-03-01', FIM_PROMOCAO = '2026-03-10' where CODIGO = '000056'");
    // This promotion overlaps the period but starts on 28 February, before it, so it is left out.
    // Overlapping alone is not enough.
    sql("update c000025 set DATA_PROMOCAO = '2026-02-28', FIM_PROMOCAO = '2026-03-05' where CODIGO = '000078'");
    const auto r = produtosRemarcados(conexao, QDate(2026, 3, 1), QDate(2026, 3, 10));
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].CODPRODUTO, QStringLiteral("000012"));
    EXPECT_EQ(r[0].QTDE, 1);
    // The label shows the current sale price of 2.5, not the 3 waiting in PRECOVENDA_NOVO.
    EXPECT_EQ(r[0].VALOR, reais(2.5));
    EXPECT_EQ(r[0].TEXTO, QStringLiteral("3"));
    EXPECT_EQ(r[0].unidade, QStringLiteral("UN"));
    const auto p = produtosPromocao(conexao, QDate(2026, 3, 1), QDate(2026, 3, 10));
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p[0].CODPRODUTO, QStringLiteral("000056"));
    EXPECT_EQ(p[0].VALOR, reais(150));
}

TEST_F(Etiquetas, NotaDeEntradaImportaItensComQuantidadeArredondadaAoPar) {
    sql("insert into c000087 (CODIGO, NUMERO, CODFORNECEDOR, DATA_LANCAMENTO) values ('000001', '000123', "
        "'000001', current_date)");
    sql("insert into c000087 (CODIGO, NUMERO, CODFORNECEDOR, DATA_LANCAMENTO) values ('000002', '000124', "
        "'000001', current_date)");
    sql("insert into c000025 (CODIGO, PRODUTO, PRECOVENDA) values ('000090', 'SEM FORNECEDOR', 1)");
    int n = 0;
    for (auto [cod, qtde] : {std::pair{"000012", 12.0}, {"000034", 2.5}, {"000056", 3.5}, {"000090", 1.0}})
        sql(QStringLiteral("insert into c000088 (CODIGO, NOTAFISCAL, CODPRODUTO, QTDE) values ('%1', '000123', "
                           "'%2', %3)")
                .arg(++n)
                .arg(QLatin1String(cod))
                .arg(qtde));
    // The notes are dated with the database's current_date, so the period is the current month.
    // Adding a month to its first day and taking one day off gives its last day, whatever the
    // month's length.
    const QDate hoje = QDate::currentDate();
    const QDate inicio(hoje.year(), hoje.month(), 1);
    const QDate fim = inicio.addMonths(1).addDays(-1);
    EXPECT_EQ(notasEntrada(conexao, inicio, fim, QStringLiteral("123")).size(), 1);
    // An empty number does not filter, so both notes come back.
    EXPECT_EQ(notasEntrada(conexao, inicio, fim, QString()).size(), 2);
    EXPECT_EQ(notasEntrada(conexao, inicio.addMonths(-1), inicio.addDays(-1), QString()).size(), 0);
    const auto itens = itensNotaEntrada(conexao, QStringLiteral("000123"), 1, 2);
    // Four items were inserted, but 000090, whose product has no supplier, is not among those
    // returned.
    ASSERT_EQ(itens.size(), 3);
    EXPECT_EQ(itens[0].QTDE, 12);
    // Halves round to the even neighbour, so 2.5 gives 2 labels and 3.5 gives 4. Ordinary rounding
    // up would give 3 for the first.
    EXPECT_EQ(itens[1].QTDE, 2);
    EXPECT_EQ(itens[2].QTDE, 4);
    EXPECT_EQ(itens[0].TEXTO, QStringLiteral("3"));
    // With 2 as the third argument each item gets one label, whatever quantity was invoiced.
    for (const auto& i : itensNotaEntrada(conexao, QStringLiteral("000123"), 2, 2))
        EXPECT_EQ(i.QTDE, 1);
    EXPECT_TRUE(itensNotaEntrada(conexao, QStringLiteral("000124"), 1, 0).isEmpty());
}

TEST_F(Etiquetas, CodigoDeCustoPelaTabelaDeLetras) {
    // Each digit picks the letter at its own position, counting from 0: in 12,50 the 1 gives B, 2
    // gives C, 5 gives F and 0 gives A. The comma stays, and thousands get no separator.
    EXPECT_EQ(codigoRestrito(reais(12.5), QStringLiteral("ABCDEFGHIJ")), QStringLiteral("BC,FA"));
    EXPECT_EQ(codigoRestrito(reais(1234.56), QStringLiteral("ABCDEFGHIJ")), QStringLiteral("BCDE,FG"));
    EXPECT_EQ(tabelaCodigoCusto(conexao), QStringLiteral("ABCDEFGHIJ"));
    sql("update c000001 set ETIQUETA_CODIGO_CUSTO = 'pernambuco'");
    // The stored table is put in capitals. It is accepted because its ten letters all differ, so
    // each digit keeps a letter of its own.
    EXPECT_EQ(tabelaCodigoCusto(conexao), QStringLiteral("PERNAMBUCO"));
    sql("update c000001 set ETIQUETA_CODIGO_CUSTO = 'AAAAAAAAAA'");  // two digits would print alike
    EXPECT_EQ(tabelaCodigoCusto(conexao), QStringLiteral("ABCDEFGHIJ"));
}

TEST_F(Etiquetas, FilaGravadaNaBaseDeRelatorioComConfirmacao) {
    LinhaEtiqueta a;
    entradaPorCodigo(conexao, QStringLiteral("7890000000017"), a);
    LinhaEtiqueta b;
    b.CODPRODUTO = QStringLiteral("000099");
    gravarFila(ConexaoLocal, {a, b});
    EXPECT_EQ(contar("CL00005"), 2);
    const auto fila = lerFila(ConexaoLocal);
    ASSERT_EQ(fila.size(), 2);
    // The unit is not kept in the queue table, so it is cleared before the whole lines are
    // compared.
    a.unidade.clear();
    EXPECT_EQ(fila[0], a);
    EXPECT_FALSE(fila[1].QTDE);
    // Each save replaces the whole queue, so saving an empty list empties the table.
    gravarFila(ConexaoLocal, {});
    EXPECT_EQ(contar("CL00005"), 0);
    garantirTabelasEtiquetas(ConexaoLocal);  // present already: nothing happens
}

TEST_F(Etiquetas, BaseDeRelatorioAntigaGanhaAsTabelasDaFila) {
    ConexaoLocal.executar(QStringLiteral("drop table CL00005"));
    ConexaoLocal.executar(QStringLiteral("drop table CL00007"));
    // The connection is explicit, so the drops have to be confirmed before the tables are gone for
    // other connections.
    ConexaoLocal.confirmar();
    garantirTabelasEtiquetas(ConexaoLocal);
    LinhaEtiqueta a;
    a.CODPRODUTO = QStringLiteral("000001");
    gravarFila(ConexaoLocal, {a});
    EXPECT_EQ(contar("CL00005"), 1);
    gravarRotulos(ConexaoLocal, {Rotulo{}});
    EXPECT_EQ(contar("CL00007"), 1);
}

TEST_F(Etiquetas, ImpressaoNaPortaMontaTudoAntesDeEnviar) {
    LinhaEtiqueta a;
    entradaPorCodigo(conexao, QStringLiteral("7890000000017"), a);
    a.QTDE = 4;
    gravarFila(ConexaoLocal, {a});
    PedidoEtiquetas p;
    p.layout = 2;
    p.porta = pasta.filePath(QStringLiteral("porta.prn"));
    p.dados = lerDadosEtiqueta(conexao);
    imprimirEtiquetas(conexao, ConexaoLocal, p);
    const auto fila = lerFila(ConexaoLocal);
    const auto der = lerDerivados(conexao, fila);
    EXPECT_EQ(der.value(QStringLiteral("000012")).marca, QStringLiteral("MARCA BOA"));
    EXPECT_EQ(der.value(QStringLiteral("000012")).ultima_compra, QDate(2026, 2, 3));
    // The expected bytes are rebuilt from the stored queue with the same functions, in order:
    // derived data, expanded labels, stream. This checks that printing joins those steps and sends
    // their result unchanged, not what the bytes themselves should be.
    EXPECT_EQ(ler(p.porta), streamEtiquetas(2, fila, der, expandirRotulos(2, fila, der, p.dados), p.dados));
    // Labels are stored one row each, so a quantity of 4 gives four rows, while the queue keeps
    // its single line after printing.
    EXPECT_EQ(contar("CL00007"), 4);
    EXPECT_EQ(contar("CL00005"), 1);

    // an instalment count that is no number prints the clothing label without its instalments
    a.TEXTO = QStringLiteral("x");
    gravarFila(ConexaoLocal, {a});
    p.layout = 6;
    p.porta = pasta.filePath(QStringLiteral("roupa.prn"));
    imprimirEtiquetas(conexao, ConexaoLocal, p);
    EXPECT_TRUE(ler(p.porta).contains("\r\n311100002580084\r\n"));

    // a port that cannot be opened gives its error
    p.layout = 2;
    p.porta = pasta.filePath(QStringLiteral("nao/existe/porta.prn"));
    EXPECT_THROW(imprimirEtiquetas(conexao, ConexaoLocal, p), platform::ErroImpressora);

    // layout 18 with an empty advance sends nothing
    p.layout = 18;
    // Layout 18 takes its port from linguagem and not from p.porta, so the check for a missing
    // file looks at this path.
    p.linguagem.porta = pasta.filePath(QStringLiteral("gondola.prn"));
    p.linguagem.avanco.clear();
    EXPECT_THROW(imprimirEtiquetas(conexao, ConexaoLocal, p), core::Erro);
    EXPECT_FALSE(QFile::exists(p.linguagem.porta));
}

}  // namespace
