/*
 * Runs GerarRemessa against real files in temporary folders and checks when folders are made, how
 * the bytes are laid out and what is left on disk after a refusal. The tests start from the boleto
 * that apoio.h builds, add titles with tituloPadrao, set the folder and sometimes the name, and
 * read the result back through ler. The content stays raw bytes, so widths and line breaks are
 * checked as they stand in the file. Refusals arrive as Erro, whose text is compared too.
 */
#include "apoio.h"
#include "boleto/erro.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace boleto;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look
// alike here; the callers' checks on content or size fail for both.
QByteArray ler(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(RemessaBoleto, ListaVaziaNaoCriaPasta) {
    QTemporaryDir dir;
    auto b = teste::boletoBradesco();
    b->DirArqRemessa = dir.path() + QStringLiteral("/a/b");
    try {
        b->GerarRemessa(1);
        FAIL();
    } catch (const Erro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Lista de Boletos está vazia"));
    }
    // Checks the outer folder, not /a/b: the refusal has to come before any level of the path is
    // created.
    EXPECT_FALSE(QDir(dir.path() + QStringLiteral("/a")).exists());
}

TEST(RemessaBoleto, CriaPastasEGravaLinhasComCrLf) {
    QTemporaryDir dir;
    auto b = teste::boletoBradesco();
    teste::tituloPadrao(*b);
    b->DirArqRemessa = dir.path() + QStringLiteral("/um/dois/tres");
    const QString nome = b->GerarRemessa(1);
    EXPECT_EQ(nome, dir.path() + QStringLiteral("/um/dois/tres/cb050301.rem"));
    const QByteArray bytes = ler(nome);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    const QList<QByteArray> linhas = bytes.split('\n');
    ASSERT_EQ(linhas.size(), 4);  // header, detail, trailer and the empty rest after the last line break
    for (int i = 0; i < 3; ++i) {
        // Splitting at \n leaves the \r on each piece, hence 400 columns + 1 = 401.
        EXPECT_EQ(linhas[i].size(), 401) << i;
        EXPECT_TRUE(linhas[i].endsWith('\r'));
    }
    EXPECT_EQ(linhas[1].mid(234, 13), QByteArray("JOSE DA SILVA"));  // the banks read no accents

    // The same object generates twice: the second file gets a name of its own and the payer's name
    // comes out the same again.
    const QString segundo = b->GerarRemessa(2);
    EXPECT_EQ(segundo, dir.path() + QStringLiteral("/um/dois/tres/cb050302.rem"));  // the first file stays
    EXPECT_EQ(ler(segundo).split('\n')[1].mid(234, 13), QByteArray("JOSE DA SILVA"));
    EXPECT_FALSE(ler(nome).isEmpty());
}

TEST(RemessaBoleto, ErroNoSegundoTituloNaoDeixaArquivoNemEstragaOAnterior) {
    QTemporaryDir dir;
    auto b = teste::boletoBradesco();
    teste::tituloPadrao(*b);
    // The bad title comes second on purpose: a writer that saved straight into the final file
    // would already have replaced the old content with the first title.
    auto& segundo = teste::tituloPadrao(*b);
    segundo.Sacado.Pessoa = pJuridica;
    segundo.Sacado.CNPJCPF = QStringLiteral("12.ABC.345/01DE-35");
    b->DirArqRemessa = dir.path();
    b->NomeArqRemessa = QStringLiteral("REMESSA.REM");
    QFile antigo(dir.path() + QStringLiteral("/REMESSA.REM"));
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("anterior");
    antigo.close();
    for (auto layout : {c400, c240}) {
        b->LayoutRemessa = layout;
        try {
            b->GerarRemessa(1);
            FAIL();
        } catch (const Erro& e) {
            EXPECT_TRUE(e.texto().contains(QStringLiteral("\"CNPJ/CPF do sacado\""))) << e.texto().toStdString();
            EXPECT_TRUE(e.texto().contains(QStringLiteral("12.ABC.345/01DE-35")));
        }
        EXPECT_EQ(ler(dir.path() + QStringLiteral("/REMESSA.REM")), QByteArray("anterior"));
        // Hidden files are counted as well, so a temporary file left behind by the refusal would
        // make this 2.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // The issuer's alphanumeric CNPJ cannot go into the numeric CNAB 240 header field either.
    segundo.Sacado.CNPJCPF = QStringLiteral("12345678000195");
    // The layout is still c240 from the last turn of the loop, and the payer's number has just
    // been replaced, so the issuer's is the one left to refuse.
    b->Cedente.setCNPJCPF(QStringLiteral("12ABC34501DE35"));
    try {
        b->GerarRemessa(1);
        FAIL();
    } catch (const Erro& e) {
        EXPECT_TRUE(e.texto().contains(QStringLiteral("\"CNPJ/CPF do cedente\""))) << e.texto().toStdString();
    }

    // A name the caller gives replaces the file of that name.
    b->Cedente.setCNPJCPF(QStringLiteral("12345678000195"));
    EXPECT_EQ(b->GerarRemessa(1), dir.path() + QStringLiteral("/REMESSA.REM"));
    // Two titles of three segments, plus two header and two trailer records, make 10 records; each
    // takes 240 columns and CR LF, so 2420 bytes.
    EXPECT_EQ(ler(dir.path() + QStringLiteral("/REMESSA.REM")).size(), 10 * 242);
}

TEST(RemessaBoleto, PastaQueNaoPodeSerCriada) {
    QTemporaryDir dir;
    // A plain file stands where a folder would be needed, so /ocupado/sub cannot be created. The
    // message must quote the whole folder asked for.
    QFile arquivo(dir.path() + QStringLiteral("/ocupado"));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    auto b = teste::boletoBradesco();
    teste::tituloPadrao(*b);
    b->DirArqRemessa = dir.path() + QStringLiteral("/ocupado/sub");
    try {
        b->GerarRemessa(1);
        FAIL();
    } catch (const Erro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Diretório inválido:\r\n") + b->DirArqRemessa);
    }
}

// A file past a megabyte goes to disk in slices while it is built: no record may be lost, doubled or cut at
// a slice's edge, and Santander's trailer, which reads the sequence of the record before it, must still find it.
TEST(RemessaBoleto, ArquivoDeVariosMegabytesSaiInteiroENumerado) {
    struct Caso {
        TDUVoTipoCobranca banco;
        TDUVoLayoutRemessa layout;
        // Detail records written for one title: one in these CNAB 400 cases, three segments in the
        // CNAB 240 one.
        int linhasPorTitulo;
    };
    for (const Caso& c : {Caso{cobBradesco, c400, 1}, Caso{cobSantander, c400, 1}, Caso{cobBradesco, c240, 3}}) {
        QTemporaryDir dir;
        auto b = teste::boletoBradesco();
        b->Banco.setTipoCobranca(c.banco);
        b->LayoutRemessa = c.layout;
        b->Cedente.CodigoTransmissao = QStringLiteral("12345");
        b->DirArqRemessa = dir.path();
        b->NomeArqRemessa = QStringLiteral("GRANDE.REM");
        // Enough titles to pass 1,048,576 bytes even in the smaller layout: 3002 records of 402
        // bytes are 1,206,804. With 2,600 titles the file would stay below it and the slicing
        // would go untested.
        const int titulos = 3000;
        for (int i = 0; i < titulos; ++i) {
            auto& t = teste::tituloPadrao(*b);
            t.setCarteira(QLatin1String(c.banco == cobSantander ? "101" : "9"));
            t.setNossoNumero(QString::number(i + 1));
        }
        const QByteArray bytes = ler(b->GerarRemessa(1));
        const int largura = c.layout == c240 ? 240 : 400;
        QList<QByteArray> linhas = bytes.split('\n');
        ASSERT_TRUE(linhas.takeLast().isEmpty());
        // Counts the records at each end: CNAB 240 has a file and a batch header, and as many
        // trailers, while CNAB 400 has one of each.
        const int cabecalhos = c.layout == c240 ? 2 : 1;
        ASSERT_EQ(linhas.size(), cabecalhos + titulos * c.linhasPorTitulo + cabecalhos) << c.banco;
        ASSERT_GT(bytes.size(), 1 << 20);  // past the first slice
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            ASSERT_EQ(linhas[i].size(), largura + 1) << c.banco << " linha " << i;
            ASSERT_TRUE(linhas[i].endsWith('\r'));
            if (c.layout == c400) {
                // Columns 395 to 400 number each record of the file from 1, header and trailer
                // included.
                ASSERT_EQ(linhas[i].mid(394, 6).toInt(), i + 1) << c.banco << " linha " << i;
            } else if (i >= 2 && i < linhas.size() - 2) {
                ASSERT_EQ(linhas[i].mid(8, 5).toInt(), i - 1) << "linha " << i;
            }
        }
    }
}
