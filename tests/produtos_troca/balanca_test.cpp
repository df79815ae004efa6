/*
 * Pins down, byte by byte, the files that carry products to shop scales: fixed-width text for
 * Filizola and Toledo, a dBASE table for Urano. The first tests build single lines in memory from
 * a ProdutoBalanca and an OpcoesBalanca, with no database. The later ones fill a test database,
 * run exportarBalanca into a temporary folder and read the files back. A value too wide for its
 * field makes the line functions throw ProdutoRecusado, while the export lists such a product in
 * recusados and still writes the others.
 */
#include "produtos_troca/balanca.h"

#include "core/erro.h"
#include "core/formatos.h"
#include "platform/dbf.h"
#include "support/banco_teste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace produtos_troca;
using core::Moeda;

// A fixed "today", so that the promotion cases and the date in the dBASE header don't depend on
// the clock.
const QDate kHoje(2026, 3, 10);

// The base product that the tests alter. Its 26-character name overflows Filizola's 22 places but
// fits Toledo's 50, and its three-digit CODBARRA shows the padding with zeros. It has no
// promotion, recipe or nutrition data until a test adds them.
ProdutoBalanca picanha() {
    ProdutoBalanca p;
    p.CODIGO = QStringLiteral("000001");
    p.CODBARRA = QStringLiteral("123");
    p.PRODUTO = QStringLiteral("PICANHA BOVINA ESPECIAL KG");
    p.UNIDADE = QStringLiteral("KG");
    p.VALIDADE = QStringLiteral("5");
    p.PRECOVENDA = Moeda::deDouble(12.50);
    return p;
}

// Leaves modelo unset, since the line functions are called directly; exportar fills it in.
OpcoesBalanca opcoes(bool diferenciar = false, bool mgv5 = false) {
    OpcoesBalanca o;
    o.diferenciarUnidade = diferenciar;
    o.mgv5 = mgv5;
    o.hoje = kHoje;
    return o;
}

QByteArray repetir(char c, int n) { return QByteArray(n, c); }

TEST(LinhasBalanca, FilizolaEToledoPosicaoPorPosicao) {
    ProdutoBalanca p = picanha();
    // Six places of code, the sale letter, 22 of name, seven of price in cents and three of
    // validity: 39 bytes, with the price at offset 29.
    EXPECT_EQ(linhaCadtxt(p, opcoes()), QByteArray("000123PPICANHA BOVINA ESPECIA0001250005"));
    EXPECT_EQ(linhaSetortxt(p), QByteArray("GERAL       0001230000000"));
    // MGV6 and later: the recipe in 174; MGV5: in 250
    const QByteArray nome50 = QByteArray("PICANHA BOVINA ESPECIAL KG") + repetir(' ', 24);
    // Two fixed pairs "01" and "00", the sale digit at offset 4, the code at 5, the price at 11,
    // the validity at 17 and the name at 20. The recipe thus starts at 70, and the line has 70 +
    // 174 = 244 bytes, or 70 + 250 = 320 for MGV5.
    EXPECT_EQ(linhaToledo(p, opcoes()), QByteArray("01000000123001250005") + nome50 + repetir(' ', 174));
    EXPECT_EQ(linhaToledo(p, opcoes(false, true)).size(), 320);

    p.CODRECEITA = QStringLiteral("7");
    // Longer than any of the three recipe fields, so each line has to cut it at its own width:
    // 200, 174 or 250.
    p.receita = QString(300, u'r');
    const QByteArray rec = linhaRecAss(p);
    EXPECT_EQ(rec, QByteArray("GERAL       000123000007") + repetir('r', 200) + "@");
    EXPECT_EQ(linhaToledo(p, opcoes()).mid(70), repetir('r', 174));
    EXPECT_EQ(linhaToledo(p, opcoes(false, true)).mid(70), repetir('r', 250));

    // accents stay as stored, one Windows-1252 byte each
    p.PRODUTO = QStringLiteral("AÇÚCAR");
    // The literal is split because a hex escape takes every hex digit that follows, and the C and
    // A of "CAR" are hex digits. Six bytes of name and 16 spaces fill the 22 places.
    EXPECT_EQ(linhaCadtxt(p, opcoes()).mid(7, 22), QByteArray("A\xC7\xDA" "CAR") + repetir(' ', 16));
}

TEST(LinhasBalanca, NutricaoEmDecimosEVaziosComoZeros) {
    ProdutoBalanca p = picanha();
    NutricaoBalanca n;
    n.PORCAO = QStringLiteral("100 g");
    n.VALOR_CALORICO = 250;
    n.VALOR_CALORICO_VD = QStringLiteral("12");
    n.GORDURASTOTAIS = 3.5;
    // 12.25 is exact in binary, a true tie: it becomes 12.3 and is written as 00123, where
    // rounding to even would give 00122.
    n.CALCIO = 12.25;  // "###0.0" rounds half away
    n.SODIO_VD = 3;
    p.nutricao = n;
    const QByteArray l = linhaNutri(p);
    // Six places of code and 35 of portion, then ten pairs of a five-digit amount and a four-digit
    // daily value: 6 + 35 + 10 * 9 = 131. The calories are written whole (250 as 00250), while the
    // fat is in tenths (3.5 as 00035).
    EXPECT_EQ(l, QByteArray("000123") + "100 g" + repetir(' ', 30) +
                     "00250" "0012" "00000" "0000" "00000" "0000" "00035" "0000" "00000" "0000"
                     "00000" "0000" "00000" "0000" "00123" "0000" "00000" "0000" "00000" "0003");
    EXPECT_EQ(l.size(), 131);
    // a portion too long is cut, never pushing the figures out of place
    n.PORCAO = QString(40, u'x');
    p.nutricao = n;
    EXPECT_EQ(linhaNutri(p).size(), 131);
}

TEST(LinhasBalanca, PrecoEmVigorEFormaDeVenda) {
    struct Caso {
        const char* nome;
        QDate inicio, fim;
        double promocao;
        const char* preco7;
    };
    // The promotion price holds from its first day to its last, both included, and only when it
    // isn't zero. Without dates the normal price of 12.50 stands.
    const QList<Caso> casos = {
        {"termina hoje", kHoje.addDays(-3), kHoje, 9.99, "0000999"},
        {"começa hoje", kHoje, kHoje.addDays(2), 9.99, "0000999"},
        {"terminou ontem", kHoje.addDays(-3), kHoje.addDays(-1), 9.99, "0001250"},
        {"começa amanhã", kHoje.addDays(1), kHoje.addDays(5), 9.99, "0001250"},
        {"sem datas", QDate(), QDate(), 9.99, "0001250"},
        {"preço zero", kHoje.addDays(-1), kHoje.addDays(1), 0, "0001250"},
    };
    for (const Caso& c : casos) {
        ProdutoBalanca p = picanha();
        p.DATA_PROMOCAO = c.inicio;
        p.FIM_PROMOCAO = c.fim;
        p.PRECO_PROMOCAO = Moeda::deDouble(c.promocao);
        EXPECT_EQ(linhaCadtxt(p, opcoes()).mid(29, 7), QByteArray(c.preco7)) << c.nome;
    }
    ProdutoBalanca p = picanha();
    p.PRECOVENDA = Moeda::deDouble(1234.56);
    EXPECT_EQ(linhaCadtxt(p, opcoes()).mid(29, 7), QByteArray("0123456"));
    EXPECT_EQ(linhaToledo(p, opcoes()).mid(11, 6), QByteArray("123456"));

    struct Venda {
        const char* unidade;
        bool diferenciar;
        char filizola, toledo;
    };
    // Sale by unit needs both the option and one of the spellings "UN", "un" or "Un"; "uN" falls
    // back to sale by weight, like KG.
    for (const Venda& v : {Venda{"UN", true, 'U', '1'}, Venda{"un", true, 'U', '1'}, Venda{"Un", true, 'U', '1'},
                           Venda{"uN", true, 'P', '0'}, Venda{"UN", false, 'P', '0'}, Venda{"KG", true, 'P', '0'}}) {
        p.UNIDADE = QString::fromLatin1(v.unidade);
        EXPECT_EQ(linhaCadtxt(p, opcoes(v.diferenciar))[6], v.filizola) << v.unidade << v.diferenciar;
        EXPECT_EQ(linhaToledo(p, opcoes(v.diferenciar))[4], v.toledo) << v.unidade << v.diferenciar;
    }
}

TEST(LinhasBalanca, ValorQueNaoCabeRecusaOProduto) {
    // Tells whether building the line throws ProdutoRecusado. An exception of another type isn't
    // caught here and fails the test.
    auto recusa = [](auto linha) {
        try {
            linha();
        } catch (const ProdutoRecusado&) {
            return true;
        }
        return false;
    };
    ProdutoBalanca caro = picanha();
    caro.PRECOVENDA = Moeda::deDouble(100000.00);  // 8 digits in cents
    EXPECT_TRUE(recusa([&] { linhaCadtxt(caro, opcoes()); }));
    // 9999999 cents fill Filizola's seven places exactly, but are one digit too many for Toledo's
    // six.
    caro.PRECOVENDA = Moeda::deDouble(99999.99);
    EXPECT_FALSE(recusa([&] { linhaCadtxt(caro, opcoes()); }));
    EXPECT_TRUE(recusa([&] { linhaToledo(caro, opcoes()); }));  // six digits only
    ProdutoBalanca validade = picanha();
    // Four digits, where both layouts keep three for the validity.
    validade.VALIDADE = QStringLiteral("1000");
    EXPECT_TRUE(recusa([&] { linhaCadtxt(validade, opcoes()); }));
    EXPECT_TRUE(recusa([&] { linhaToledo(validade, opcoes()); }));
    ProdutoBalanca ean = picanha();
    ean.CODBARRA = QStringLiteral("7891234567895");
    // For Filizola a long code is a matter of filtering, not of refusal: entraFilizola answers
    // false. Toledo has no such filter here and refuses the 13 digits.
    EXPECT_FALSE(entraFilizola(ean));
    EXPECT_TRUE(recusa([&] { linhaToledo(ean, opcoes()); }));
    ProdutoBalanca seis = picanha();
    seis.CODBARRA = QStringLiteral("123456");
    // Six digits stay out of Filizola although its code field is six wide; Toledo takes them.
    EXPECT_FALSE(entraFilizola(seis));
    EXPECT_EQ(linhaToledo(seis, opcoes()).mid(5, 6), QByteArray("123456"));
}

// Sets up five products, each of which takes a different route through the export. 000001 fits all
// three models, 000002 has a code too long for Filizola, 000003 has no code, 000004 has a price
// too large for the text files and 000005 is inactive. Hence 1 product exported for Filizola, 3
// for Toledo and 4 for Urano.
class ExportacaoBalanca : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    QTemporaryDir raiz;
    QString pasta;

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        conexao.abrir(banco.parametros());
        pasta = raiz.filePath(QStringLiteral("balanca/dados"));  // made by the export
        sql("insert into c000024 (CODIGO, RECEITA) values ('000007', 'Manter refrigerado')");
        produto("000001", "123", "PICANHA BOVINA ESPECIAL KG", "KG", 12.5, "000007");
        produto("000002", "123456", "ALCATRA", "UN", 30, "");       // too long for Filizola
        produto("000003", "", "SEM CODIGO", "KG", 5, "");
        produto("000004", "45", "PAO DE QUEIJO", "UN", 1234567.89, "");  // no price field holds it
        produto("000005", "9", "INATIVO", "KG", 1, "", 1);
        sql("insert into c000028 (CODIGO, CODPRODUTO, PORCAO, GORDURASTOTAIS) values ('000001', '000001', "
            "'100 g', 3.5)");
        conexao.confirmar();
    }
    void sql(const QString& t) { db::Consulta(conexao, t).executar(); }
    // The first arg call fills %1 to %4 in one pass, and the later ones take the lowest marker
    // left, so their order matters. Qt writes the price with a decimal point here, as SQL needs,
    // whatever the default locale, because %5 has no L flag.
    void produto(const char* cod, const char* barra, const char* nome, const char* un, double preco,
                 const char* receita, int situacao = 0) {
        sql(QStringLiteral("insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, VALIDADE, PRECOVENDA, "
                           "CODRECEITA, SITUACAO, USA_BALANCA) values ('%1', '%2', '%3', '%4', '5', %5, '%6', %7, 1)")
                .arg(QLatin1String(cod), QLatin1String(barra), QLatin1String(nome), QLatin1String(un))
                .arg(preco, 0, 'f', 2)
                .arg(QLatin1String(receita))
                .arg(situacao));
    }
    // The marker for a file that can't be opened keeps a missing file apart from an empty one.
    QByteArray ler(const QString& nome) {
        QFile f(QDir(pasta).filePath(nome));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
    }
    // Unlike opcoes, tells units from weight by default, which is why ALCATRA gets the digit 1 in
    // the Toledo file.
    ResultadoBalanca exportar(ModeloBalanca m, bool diferenciar = true) {
        OpcoesBalanca o = opcoes(diferenciar);
        o.modelo = m;
        return exportarBalanca(conexao, pasta, o);
    }
};

TEST_F(ExportacaoBalanca, FilizolaEscreveOsQuatroArquivosERecusaOQueNaoCabe) {
    const ResultadoBalanca r = exportar(ModeloBalanca::Filizola);
    EXPECT_EQ(ler(QStringLiteral("cadtxt.txt")), QByteArray("000123PPICANHA BOVINA ESPECIA0001250005\r\n"));
    EXPECT_EQ(ler(QStringLiteral("setortxt.txt")), QByteArray("GERAL       0001230000000\r\n"));
    EXPECT_EQ(ler(QStringLiteral("rec_ass.txt")),
              QByteArray("GERAL       000123000007Manter refrigerado") + repetir(' ', 182) + "@\r\n");
    const QByteArray nutri = ler(QStringLiteral("nutri.txt"));
    // The 131 bytes of the line plus CR LF.
    EXPECT_EQ(nutri.size(), 133);
    // Offset 68 is the fourth amount: 41 bytes of code and portion, then three pairs of nine.
    EXPECT_EQ(nutri.mid(68, 5), QByteArray("00035"));
    EXPECT_EQ(r.exportados, 1);
    // Only 000004 is listed as refused. The products with a long or empty code are left out
    // without an entry.
    ASSERT_EQ(r.recusados.size(), 1);
    EXPECT_TRUE(r.recusados[0].startsWith(QStringLiteral("000004 - PAO DE QUEIJO: Preço"))) << r.recusados[0].toStdString();
    EXPECT_TRUE(r.log.contains(QStringLiteral("PICANHA BOVINA ESPECIAL KG")));
}

TEST_F(ExportacaoBalanca, ToledoEscreveTodosOsQueCabem) {
    const ResultadoBalanca r = exportar(ModeloBalanca::Toledo);
    const QList<QByteArray> linhas = ler(QStringLiteral("TXITENS.TXT")).split('\n');
    ASSERT_EQ(linhas.size(), 4);  // three lines and the empty rest after the last CR LF
    EXPECT_EQ(linhas[0].left(20), QByteArray("01000000123001250005"));
    EXPECT_EQ(linhas[0].mid(70, 18), QByteArray("Manter refrigerado"));
    // 244 bytes and the CR, which stays because the split is on LF alone.
    EXPECT_EQ(linhas[0].size(), 245);
    EXPECT_EQ(linhas[1].left(20), QByteArray("01001123456003000005"));
    // The empty code of 000003 becomes six zeros here instead of keeping the product out.
    EXPECT_EQ(linhas[2].left(20), QByteArray("01000000000000500005"));
    EXPECT_EQ(r.exportados, 3);
    EXPECT_EQ(r.recusados.size(), 1);
}

TEST_F(ExportacaoBalanca, UranoGravaUmDbaseIIIQueSeLeDeVolta) {
    const ResultadoBalanca r = exportar(ModeloBalanca::Urano);
    // 1234567.89 takes exactly ten characters, point included.
    EXPECT_EQ(r.exportados, 4);  // ten places hold the price no text field could
    const QString arquivo = QDir(pasta).filePath(QStringLiteral("PRODUTOS.dbf"));
    const platform::TabelaDbf t(arquivo);
    ASSERT_EQ(t.registros(), 4);
    EXPECT_EQ(t.valor(0, QStringLiteral("codigo")).toString(), QStringLiteral("123"));
    EXPECT_EQ(t.valor(0, QStringLiteral("nome")).toString(), QStringLiteral("PICANHA BOVINA ESPECIAL KG"));
    EXPECT_DOUBLE_EQ(t.valor(0, QStringLiteral("preco")).toDouble(), 12.5);
    EXPECT_EQ(t.valor(0, QStringLiteral("validade1")).toString(), QStringLiteral("5"));
    EXPECT_EQ(t.valor(2, QStringLiteral("tipo")).toString(), QStringLiteral("0"));
    EXPECT_EQ(t.valor(2, QStringLiteral("validade2")).toString(), QStringLiteral("D"));
    EXPECT_EQ(t.valor(2, QStringLiteral("receita")).toString(), QStringLiteral("0"));
    // A null QString equals an empty one, so this checks only that the field reads back without
    // text.
    EXPECT_EQ(t.valor(2, QStringLiteral("codigo")).toString(), QString());

    // the header as the dBASE III format lays it out
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    // A record is one deletion flag and the seven field widths, 85 bytes. The header is a 32-byte
    // block, 32 bytes for each field and a terminator, 257 bytes.
    const int campos = 7, registro = 1 + 13 + 50 + 10 + 3 + 1 + 1 + 6, cabecalho = 32 + 32 * campos + 1;
    EXPECT_EQ(static_cast<uchar>(b[0]), 0x03);
    EXPECT_EQ(b.mid(1, 3), QByteArray("\x7E\x03\x0A", 3));  // 2026 - 1900, March, 10
    // The record count, low byte first. The explicit length is needed because the literal holds
    // zero bytes, where the text would otherwise end.
    EXPECT_EQ(b.mid(4, 4), QByteArray("\x04\x00\x00\x00", 4));
    EXPECT_EQ(static_cast<uchar>(b[8]) + 256 * static_cast<uchar>(b[9]), cabecalho);
    EXPECT_EQ(static_cast<uchar>(b[10]) + 256 * static_cast<uchar>(b[11]), registro);
    // The third field descriptor, after the main block and two others: name at 0, type at 11,
    // width at 16, decimals at 17.
    EXPECT_EQ(b.mid(32 + 64, 11), QByteArray("PRECO\0\0\0\0\0\0", 11));
    EXPECT_EQ(b[32 + 64 + 11], 'N');
    EXPECT_EQ(static_cast<int>(b[32 + 64 + 16]), 10);
    EXPECT_EQ(static_cast<int>(b[32 + 64 + 17]), 2);
    EXPECT_EQ(static_cast<uchar>(b[cabecalho - 1]), 0x0D);
    // 257 + 4 * 85 + 1 = 598 bytes, the last being the end-of-file mark.
    EXPECT_EQ(b.size(), cabecalho + 4 * registro + 1);
    EXPECT_EQ(static_cast<uchar>(b[b.size() - 1]), 0x1A);
    // The space in front is the flag of a record that isn't deleted. Text is aligned left and
    // numbers right, as the price below shows.
    EXPECT_EQ(b.mid(cabecalho, 1 + 13), QByteArray(" 123          "));
    EXPECT_EQ(b.mid(cabecalho + 1 + 13 + 50, 10), QByteArray("     12.50"));

    // a second run replaces the rows and keeps the table's own structure
    sql("update c000025 set USA_BALANCA = 0 where CODIGO <> '000001'");
    conexao.confirmar();
    exportar(ModeloBalanca::Urano);
    EXPECT_EQ(platform::TabelaDbf(arquivo).registros(), 1);
}

TEST_F(ExportacaoBalanca, PastaQueNaoSeCriaNadaSubstitui) {
    QFile bloqueio(raiz.filePath(QStringLiteral("arquivo")));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    pasta = raiz.filePath(QStringLiteral("arquivo/balanca"));  // a file stands where the folder should be
    // The path runs through a regular file, so the folder can't be created and the export throws
    // instead of returning a result.
    EXPECT_THROW(exportar(ModeloBalanca::Filizola), core::Erro);

    // with nothing for the scale the files are still made, empty, replacing the old ones
    pasta = raiz.filePath(QStringLiteral("balanca/dados"));
    // This first run leaves files with content, so the empty ones found later prove that they were
    // replaced.
    exportar(ModeloBalanca::Filizola);
    sql("update c000025 set USA_BALANCA = 0");
    conexao.confirmar();
    exportar(ModeloBalanca::Filizola);
    for (const char* nome : {"cadtxt.txt", "setortxt.txt", "rec_ass.txt", "nutri.txt"})
        EXPECT_EQ(ler(QString::fromLatin1(nome)), QByteArray()) << nome;
}

}  // namespace
