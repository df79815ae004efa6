/*
 * Checks the export of database tables to fixed-width text files and the functions that read such
 * fields back. The plain tests cover the layouts, the text written for each kind of value and the
 * parsing of that text. The fixture tests fill the tables, run exportarTabelas or exportarPeriodo
 * into a temporary folder, and then examine the files by column position. The export reports
 * through the callbacks in an Acompanhamento, which the fixture points at two lists, so the tests
 * can check messages as well as bytes.
 */
#include "produtos_troca/exportacao_produtos.h"
#include "produtos_troca/layouts_troca.h"

#include "posicoes_troca.h"

#include "core/erro.h"
#include "core/formatos.h"
#include "support/banco_teste.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace produtos_troca;
using teste_troca::lerCampos;
using teste_troca::linhasArquivo;
using teste_troca::posicoes;

class Exportacao : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    QTemporaryDir pasta;
    // Both lists only grow during a test. One that runs a second export has to clear them first if
    // it compares a whole list.
    QStringList avisos, status;
    Acompanhamento a;

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        conexao.abrir(banco.parametros());
        // The callbacks capture the fixture itself, so they stay valid for the whole test. The
        // item and cancelado callbacks stay unset here, and the export has to run without them.
        a.aviso = [this](const QString& t) { avisos << t; };
        a.status = [this](const QString& t) { status << t; };
    }
    // Each call commits through its own short-lived connection, so the rows are visible to
    // conexao, which is explicit.
    void sql(const QString& t) {
        db::Conexao c{db::Modo::AutoCommit};
        c.abrir(banco.parametros());
        db::Consulta(c, t).executar();
    }
    void preencher() {
        db::Conexao c{db::Modo::AutoCommit};
        c.abrir(banco.parametros());
        teste_troca::preencherTabelas(c);
    }
    QString arquivo(const char* nome) const { return pasta.filePath(QString::fromLatin1(nome)); }
    std::vector<QByteArray> linhas(const char* nome) { return linhasArquivo(arquivo(nome)); }
    // Opening for writing truncates, so this plants an older file with known bytes. Tests use it
    // to see whether an export replaced that file or left it alone.
    void escrever(const char* nome, const QByteArray& bytes) {
        QFile f(arquivo(nome));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    // A missing file reads as empty here, so tests that expect an empty file check that it exists
    // as well.
    QByteArray conteudo(const char* nome) {
        QFile f(arquivo(nome));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // Ticks every table named here. A default TabelasExportacao already has products ticked, which
    // the tests that set only other flags rely on.
    static TabelasExportacao todas() {
        TabelasExportacao t;
        t.produtos = t.clientes = t.seriais = t.grade = t.grupos = t.subgrupos = t.codigoBarras = t.marcas =
            t.fornecedores = true;
        return t;
    }
};

TEST(LayoutsTroca, PosicoesFechamNoComprimentoDeCadaArquivo) {
    // Each field must begin right after the one before it and the last must end at the record
    // length, so a gap, an overlap or a wrong width in the position tables shows up here before
    // the file tests depend on them.
    for (const auto& p : teste_troca::todasPosicoes()) {
        EXPECT_EQ(p.campos.back().ate, p.comprimento) << p.nome;
        for (size_t i = 1; i < p.campos.size(); ++i)
            EXPECT_EQ(p.campos[i].de, p.campos[i - 1].ate + 1) << p.nome << " " << p.campos[i].coluna;
    }
}

TEST(LayoutsTroca, TextosDosValores) {
    // This is a plain TEST without the fixture's SetUp, so it has to adopt the formats itself.
    core::adotarFormatosBrasileiros();
    struct Caso {
        QVariant valor;
        TipoColuna tipo;
        const char* texto;
    };
    // Reals use a decimal comma and at most 15 significant digits, so a third stops after fifteen
    // 3s. Very small and very large values switch to an exponent without a plus sign or padding:
    // 0.00001 gives 1E-5. Nulls give an empty text, dates lose their time, and text keeps its
    // outer blanks.
    const Caso casos[] = {
        {12.5, TipoColuna::Real, "12,5"},
        {1.0 / 3.0, TipoColuna::Real, "0,333333333333333"},
        {3.0, TipoColuna::Real, "3"},
        {0.00001, TipoColuna::Real, "1E-5"},
        {-3.0, TipoColuna::Real, "-3"},
        {1.5e15, TipoColuna::Real, "1,5E15"},
        {qlonglong(7), TipoColuna::Inteiro, "7"},
        {QDateTime(QDate(2024, 3, 1), QTime(10, 30)), TipoColuna::Data, "01/03/2024"},
        {QVariant(), TipoColuna::Real, ""},
        {QVariant(), TipoColuna::Data, ""},
        {QStringLiteral(" A "), TipoColuna::Texto, " A "},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(textoValor(c.valor, c.tipo), QString::fromUtf8(c.texto)) << c.texto;
}

// What the import takes back from the texts the export writes, and what it refuses.
TEST(LayoutsTroca, LeituraDosCampos) {
    const CampoTroca real{"X", 18, 'E', '0', TipoColuna::Real};
    const CampoTroca inteiro{"X", 18, 'E', '0', TipoColuna::Inteiro};
    const CampoTroca data{"X", 10, 'E', '0', TipoColuna::Data};
    struct Caso {
        const CampoTroca* campo;
        const char* texto;
        QVariant valor;
    };
    // The zeros that fill a number stand before its sign, so sixteen zeros and -3 must read as -3.
    // A field of zeros only is the number 0 for a real but no value for a date, and 30/12/1899
    // also counts as no date. An empty text is null for both.
    const Caso aceitos[] = {
        {&real, "00000000000000012,5", 12.5},
        {&real, "0000000000000000-3", -3.0},
        {&real, "-3", -3.0},
        {&real, "000000000000001E-5", 0.00001},
        {&real, "0000000000001,5E15", 1.5e15},
        {&real, "000000000000000000", 0.0},
        {&real, "", QVariant()},
        {&inteiro, "000000000000000002", qlonglong(2)},
        {&inteiro, "0000000000000000-1", qlonglong(-1)},
        {&data, "15/03/2019", QDateTime(QDate(2019, 3, 15), QTime(0, 0))},
        {&data, "0000000000", QVariant()},
        {&data, "30/12/1899", QVariant()},
        {&data, "", QVariant()},
    };
    for (const Caso& c : aceitos) {
        const QVariant v = valorCampo(QString::fromLatin1(c.texto), *c.campo);
        // Nullness is compared first, and the value only when one is expected, so a null result
        // can never pass as 0.
        EXPECT_EQ(v.isNull(), c.valor.isNull()) << c.texto;
        if (!c.valor.isNull()) {
            EXPECT_EQ(v, c.valor) << c.texto;
        }
    }
    // The comma is the only decimal mark, so 12.5 is refused, as is a comma with no digit after
    // it. A minus counts only ahead of the digits, integers take no fraction, and dates must be
    // real days written as day/month/year. The empty third member only fills the struct.
    const Caso recusados[] = {
        {&real, "12.5", {}}, {&real, "1-2", {}}, {&real, "-", {}}, {&real, "A", {}}, {&real, "1,", {}},
        {&inteiro, "A", {}}, {&inteiro, "1,5", {}}, {&data, "31/02/2024", {}}, {&data, "2024-01-01", {}},
    };
    for (const Caso& c : recusados)
        EXPECT_THROW(valorCampo(QString::fromLatin1(c.texto), *c.campo), ErroCampoTroca) << c.texto;
    // the accent bytes come back as their letters, other bytes as Windows-1252
    EXPECT_EQ(lerLinhaArquivo(QByteArray("A\x80UCAR \x82 \xA0 \x87 \xC7")), QStringLiteral("AÇUCAR é á ç Ç"));
}

// Every file: its record length and CR LF on every line, and fields read back
// by the reader's own positions.
TEST_F(Exportacao, CadaArquivoComSeuComprimentoECamposNasPosicoes) {
    preencher();
    ASSERT_EQ(exportarTabelas(conexao, todas(), pasta.path(), a), FimExecucao::Concluida);
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'|').toStdString();
    EXPECT_EQ(status.back(), QStringLiteral("Operação Concluida com Sucesso!"));
    // Lines expected per file. Nine ticked tables give eleven files, because clients also write
    // cp_mensagem.txt and subgroups also write cp_gradesgrupo.txt. The lookup with at() throws for
    // an unlisted name, so a layout added to todasPosicoes needs an entry here too.
    const std::map<std::string, size_t> quantas = {
        {"cp_produto.txt", 2}, {"cp_cliente.txt", 2}, {"cp_mensagem.txt", 1}, {"cp_serial.txt", 1},
        {"cp_prodgrade.txt", 1}, {"cp_grupo.txt", 1}, {"cp_subgrupo.txt", 1}, {"cp_gradesgrupo.txt", 2},
        {"cp_codbarra.txt", 1}, {"cp_marca.txt", 1}, {"cp_fornecedor.txt", 1}};
    for (const auto& p : teste_troca::todasPosicoes()) {
        bool crlf = false;
        const auto ls = linhasArquivo(arquivo(p.nome), &crlf);
        EXPECT_TRUE(crlf) << p.nome;
        EXPECT_EQ(ls.size(), quantas.at(p.nome)) << p.nome;
        for (const QByteArray& l : ls)
            EXPECT_EQ(l.size(), p.comprimento) << p.nome;
    }
    struct Campo {
        const char* arquivo;
        size_t linha;
        const char* coluna;
        QByteArray esperado;
    };
    // Expected raw bytes, with lines counted from zero. Numbers are filled with zeros on the left
    // up to 18, so 12,5 follows fourteen zeros and -3 keeps its sign after sixteen. Most texts are
    // filled with blanks on the right, but TELEFONE1 of the brands and CONTATO1 of the suppliers
    // on the left. A missing date is ten zeros in products but ten blanks in DATAVENDA of the
    // serials.
    const Campo campos[] = {
        {"cp_produto.txt", 0, "CODIGO", "000001"},
        {"cp_produto.txt", 0, "PRODUTO", QByteArray("A\x80UCAR CRISTAL feij\x86o").leftJustified(60, ' ')},
        {"cp_produto.txt", 0, "PRECOCUSTO", QByteArray("3,25").rightJustified(18, '0')},
        {"cp_produto.txt", 0, "PRECOVENDA", QByteArray("12,5").rightJustified(18, '0')},
        {"cp_produto.txt", 0, "ESTOQUE", QByteArray("-3").rightJustified(18, '0')},
        {"cp_produto.txt", 0, "DATA_CADASTRO", "15/01/2024"},
        {"cp_produto.txt", 0, "DATA_ULTIMAVENDA", "01/03/2024"},
        {"cp_produto.txt", 0, "DATA_ULTIMACOMPRA_ANTERIOR", "0000000000"},
        {"cp_produto.txt", 0, "COMISSAO", QByteArray("1E-5").rightJustified(18, '0')},
        {"cp_produto.txt", 0, "PESO", QByteArray("0,25").rightJustified(18, '0')},
        {"cp_produto.txt", 0, "USA_BALANCA", "1"},
        {"cp_produto.txt", 0, "USA_SERIAL", "0"},
        {"cp_produto.txt", 0, "SITUACAO", "0"},
        {"cp_produto.txt", 0, "CST", "060"},
        {"cp_produto.txt", 0, "CODALIQUOTA", "T01"},
        {"cp_produto.txt", 0, "FIM_PROMOCAO", "30/04/2024"},
        {"cp_produto.txt", 1, "PRODUTO", QByteArray("CAF\x90 500G").leftJustified(60, ' ')},
        {"cp_produto.txt", 1, "PRECOCUSTO", "000000000000000000"},
        {"cp_produto.txt", 1, "DATA_ULTIMACOMPRA", "0000000000"},
        {"cp_cliente.txt", 0, "NOME", QByteArray("JOS\x90 DA SILVA").leftJustified(80, ' ')},
        {"cp_cliente.txt", 0, "MORADIA", "1         "},
        {"cp_cliente.txt", 0, "TIPO", QByteArray("2").rightJustified(18, '0')},
        {"cp_cliente.txt", 0, "RENDA", QByteArray("2500,5").rightJustified(18, '0')},
        {"cp_cliente.txt", 0, "NASCIMENTO", "15/03/1980"},
        {"cp_cliente.txt", 0, "DATA_ULTIMACOMPRA", "02/03/2024"},
        {"cp_cliente.txt", 1, "CIDADE", QByteArray("SUMAR\x90").leftJustified(40, ' ')},
        {"cp_mensagem.txt", 0, "CODIGO", "000001"},
        {"cp_mensagem.txt", 0, "OBS4", QByteArray(80, ' ')},
        {"cp_mensagem.txt", 0, "OBS5", QByteArray("PAGA EM DIA").leftJustified(80, ' ')},
        {"cp_serial.txt", 0, "DATAVENDA", "          "},
        {"cp_serial.txt", 0, "DATACOMPRA", "01/02/2024"},
        {"cp_serial.txt", 0, "PRECOVENDA", QByteArray("150,75").rightJustified(18, '0')},
        {"cp_serial.txt", 0, "SITUACAO", "1"},
        {"cp_prodgrade.txt", 0, "NUMERACAO", "42    "},
        {"cp_prodgrade.txt", 0, "ESTOQUE", QByteArray("5").rightJustified(18, '0')},
        {"cp_grupo.txt", 0, "ALTERA_PRECO_ABCFARMA", "S"},
        {"cp_subgrupo.txt", 0, "ALTERA_PRECO_ABCFARMA", "N"},
        {"cp_gradesgrupo.txt", 1, "ORDEM", "00012"},
        {"cp_codbarra.txt", 0, "CODBARRA", "7890000000001"},
        {"cp_marca.txt", 0, "TELEFONE1", "          1935000000"},
        {"cp_marca.txt", 0, "DATA", "01/06/2019"},
        {"cp_fornecedor.txt", 0, "CONTATO1", QByteArray("CARLOS").rightJustified(40, ' ')},
        {"cp_fornecedor.txt", 0, "TIPO", "1"},
        {"cp_fornecedor.txt", 0, "ASSISTENCIA_TECNICA", "1"},
        {"cp_fornecedor.txt", 0, "COMPLEMENTO", QByteArray("GALPAO 3").leftJustified(40, ' ')},
    };
    for (const Campo& c : campos) {
        const auto ls = linhas(c.arquivo);
        // Stops the test before the indexing below could run past the end of a file with too few
        // lines.
        ASSERT_GT(ls.size(), c.linha) << c.arquivo;
        EXPECT_EQ(lerCampos(posicoes(c.arquivo), ls[c.linha]).value(QString::fromLatin1(c.coluna)), c.esperado)
            << c.arquivo << " " << c.coluna;
    }
}

// Values longer than their field keep their first characters; products and
// clients without a name get no line.
TEST_F(Exportacao, CortaAoCampoEPulaSemNome) {
    // Sixty letters followed by ten digits: the field is 60 wide, so any digit in the result would
    // show a cut in the wrong place.
    const QString nome70 = QString(60, u'N') + QStringLiteral("0123456789");
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, NOTAFISCAL) values ('000007', '%1', '1234567')").arg(nome70));
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO) values ('000008', null)"));
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO) values ('000009', '')"));
    TabelasExportacao t;
    ASSERT_EQ(exportarTabelas(conexao, t, pasta.path(), a), FimExecucao::Concluida);
    const auto ls = linhas("cp_produto.txt");
    ASSERT_EQ(ls.size(), 1u);
    const auto campos = lerCampos(posicoes("cp_produto.txt"), ls[0]);
    EXPECT_EQ(campos.value(QStringLiteral("PRODUTO")), QByteArray(60, 'N'));
    // The same cut applies to a code: 1234567 in a field of six loses its last digit without an
    // error.
    EXPECT_EQ(campos.value(QStringLiteral("NOTAFISCAL")), QByteArray("123456"));
    // No price was inserted, and the field is still filled to its full width with zeros, so the
    // record length holds.
    EXPECT_EQ(campos.value(QStringLiteral("PRECOVENDA")), QByteArray(18, '0'));

    // only nameless products: an empty file
    sql(QStringLiteral("delete from c000025 where CODIGO = '000007'"));
    ASSERT_EQ(exportarTabelas(conexao, t, pasta.path(), a), FimExecucao::Concluida);
    // The table still has rows, all of them skipped, so the file is created and left empty. A
    // table with no rows at all writes no file, as the next test shows.
    EXPECT_TRUE(QFileInfo::exists(arquivo("cp_produto.txt")));
    EXPECT_EQ(conteudo("cp_produto.txt"), QByteArray());
}

// An empty table is told and the next ticked one is exported; clients
// without notes leave an older notes file alone; an empty grid table gives
// an empty grid file.
TEST_F(Exportacao, TabelasVaziasENotas) {
    sql(QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000001', 'ANA')"));
    sql(QStringLiteral("insert into c000018 (CODIGO, SUBGRUPO) values ('000001', 'X')"));
    escrever("cp_mensagem.txt", "antigo");
    TabelasExportacao t;
    // Products stay ticked by default, so this run meets an empty product table first, then goes
    // on to clients, subgroups and serials.
    t.clientes = t.subgrupos = t.seriais = true;
    ASSERT_EQ(exportarTabelas(conexao, t, pasta.path(), a), FimExecucao::Concluida);
    // An empty table gives a message but does not stop the run or change its result. Products use
    // the general wording and serials name themselves.
    EXPECT_EQ(avisos, (QStringList{QStringLiteral("Não foi encontrado nenhum registro!"),
                                   QStringLiteral("Não foi encontrado nenhum registro de Seriais!")}));
    EXPECT_FALSE(QFileInfo::exists(arquivo("cp_produto.txt")));
    EXPECT_FALSE(QFileInfo::exists(arquivo("cp_serial.txt")));
    EXPECT_EQ(linhas("cp_cliente.txt").size(), 1u);
    // The client has no notes, so the notes file is not even opened and the old bytes remain.
    EXPECT_EQ(conteudo("cp_mensagem.txt"), QByteArray("antigo"));
    EXPECT_EQ(linhas("cp_subgrupo.txt").size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(arquivo("cp_gradesgrupo.txt")));
    EXPECT_EQ(conteudo("cp_gradesgrupo.txt"), QByteArray());
    EXPECT_TRUE(status.contains(QStringLiteral("Subgrupos/grades Exportados com Sucesso!")));
}

// The products and clients the queue names for the period, once each, as they are now.
TEST_F(Exportacao, ProdutosEClientesDoPeriodo) {
    preencher();
    // Queues one change record. Judging by the files checked below, type 1 is read as a product
    // and type 4 as a client.
    const auto fila = [&](int tipo, const char* codigo, const char* data) {
        sql(QStringLiteral("insert into c000058 (TIPOREGISTRO, CODREGISTRO, MOVIMENTO, DATA) values (%1, '%2', 2, '%3')")
                .arg(tipo)
                .arg(QString::fromLatin1(codigo), QString::fromLatin1(data)));
    };
    // Five records for one product must still give a single line in the file.
    for (int i = 0; i < 5; ++i)
        fila(1, "000001", "2024-03-05 08:00");
    fila(1, "000002", "2024-03-10 23:30");  // late on the final day: in
    fila(1, "000077", "2024-03-06 09:00");  // deleted since
    fila(1, "000002", "2024-02-29 23:59");  // before the period
    // Midnight at the start of the first day is inside the period, so both end days count in full.
    fila(4, "000002", "2024-03-01 00:00");
    ASSERT_EQ(exportarPeriodo(conexao, QDate(2024, 3, 1), QDate(2024, 3, 10), pasta.path(), a), FimExecucao::Concluida);
    const auto ps = linhas("cp_produto.txt");
    // The queue names three products in the period, but 000077 is no longer in the product table
    // and gives no line, which leaves two.
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_EQ(ps[0].left(6), QByteArray("000001"));
    EXPECT_EQ(ps[1].left(6), QByteArray("000002"));
    const auto cs = linhas("cp_cliente.txt");
    ASSERT_EQ(cs.size(), 1u);
    EXPECT_EQ(cs[0].left(6), QByteArray("000002"));
    EXPECT_FALSE(QFileInfo::exists(arquivo("cp_mensagem.txt")));
    EXPECT_EQ(status.back(), QStringLiteral("Operação Concluida com Sucesso!"));

    // nothing queued: both messages, and the older files stay
    escrever("cp_produto.txt", "antigo");
    // The earlier messages are dropped so that the whole list can be compared below. An empty
    // period still ends as completed, not as a failure.
    avisos.clear();
    ASSERT_EQ(exportarPeriodo(conexao, QDate(2023, 3, 1), QDate(2023, 3, 10), pasta.path(), a), FimExecucao::Concluida);
    EXPECT_EQ(avisos, (QStringList{QStringLiteral("Não foi encontrado nenhum registro de Produtos!"),
                                   QStringLiteral("Não foi encontrado nenhum registro de Clientes!")}));
    EXPECT_EQ(conteudo("cp_produto.txt"), QByteArray("antigo"));
}

// A cancel leaves no partial file: the table in hand keeps its older file,
// the tables finished before keep their new ones, and no later table runs.
TEST_F(Exportacao, CancelarNaoDeixaArquivoPelaMetade) {
    preencher();
    escrever("cp_cliente.txt", "antigo");
    int clientes = 0;
    // Counts the clients announced, recognised by the start of their names, so the cancel comes at
    // a known point: after the first client and before the second.
    a.item = [&](const QString& t) {
        if (t.startsWith(QStringLiteral("JOS")) || t.startsWith(QStringLiteral("ANA")))
            ++clientes;
    };
    // Answers yes only while the count is exactly 1, which is when the client file is under way
    // and the product file is already complete.
    a.cancelado = [&] { return clientes == 1; };
    TabelasExportacao t = todas();
    EXPECT_EQ(exportarTabelas(conexao, t, pasta.path(), a), FimExecucao::Interrompida);
    EXPECT_EQ(linhas("cp_produto.txt").size(), 2u);
    EXPECT_EQ(conteudo("cp_cliente.txt"), QByteArray("antigo"));
    // Compares the full folder listing, so a leftover partial or temporary file would fail the
    // test as much as an extra table would. entryList sorts by name, which fixes the order.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), (QStringList{QStringLiteral("cp_cliente.txt"),
                                                                      QStringLiteral("cp_produto.txt")}));

    // a folder that cannot be written: a clear message and no file
    a.cancelado = {};
    const QString nenhuma = pasta.filePath(QStringLiteral("nao_existe"));
    // Caught by hand because the text of the error matters: it must open with the general sentence
    // and also name the file. FAIL covers the case where nothing is thrown.
    try {
        exportarTabelas(conexao, TabelasExportacao{}, nenhuma, a);
        FAIL() << "no error";
    } catch (const core::Erro& e) {
        EXPECT_TRUE(e.texto().startsWith(QStringLiteral("Não foi possível gravar o arquivo "))) << e.texto().toStdString();
        EXPECT_TRUE(e.texto().contains(QStringLiteral("cp_produto.txt")));
    }
    // The export must not create the missing folder on its own.
    EXPECT_FALSE(QFileInfo::exists(nenhuma));
}

}  // namespace
