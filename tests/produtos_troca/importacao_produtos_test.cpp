/*
 * Runs importarArquivos on fixed-position text files written into a temporary folder and compares
 * the resulting tables, files, options and messages with what is expected. Importacao prepares the
 * database, the folders and the helpers; Quantidades builds on it for the comma-separated count
 * file, which follows other rules on failure. A last test sends filled tables through the export
 * and the import and compares both databases. In the single-file tests, old rows are seeded first,
 * then the files are written, then the import runs, and the tables are read last.
 */
#include "produtos_troca/importacao_produtos.h"

#include "posicoes_troca.h"

#include "core/formatos.h"
#include "platform/caminhos.h"
#include "produtos/manutencao_estoque.h"
#include "support/banco_teste.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace produtos_troca;
using Campos = QMap<QString, QByteArray>;

// Gives a test its own database and two temporary folders: pasta takes the files to import, and
// programa stands in as the application folder, so that logs written below it vanish with the
// test.
class Importacao : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    QTemporaryDir pasta, programa;
    QString programaAntes;
    QStringList avisos;
    Acompanhamento a;

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        conexao.abrir(banco.parametros());
        // The application folder is kept outside the fixture, so the old value is read before it
        // is replaced and TearDown puts it back; otherwise later tests would point to a deleted
        // folder.
        programaAntes = platform::sDiretorioAplicacao();
        platform::definirDiretorioAplicacao(programa.path());
        a.aviso = [this](const QString& t) { avisos << t; };
    }
    void TearDown() override { platform::definirDiretorioAplicacao(programaAntes); }
    // Opens a fresh AutoCommit connection for each statement, so seeded rows are committed before
    // the import looks for them on conexao.
    void sql(const QString& t) {
        db::Conexao c{db::Modo::AutoCommit};
        c.abrir(banco.parametros());
        db::Consulta(c, t).executar();
    }
    // Columns come back joined by "|" and rows by ";". A null and an empty text both show as
    // nothing between the bars, so these comparisons can't tell them apart.
    QString linhas(const QString& consulta) { return teste::linhasConsulta(conexao, consulta); }
    QString arquivo(const char* nome) const { return pasta.filePath(QString::fromLatin1(nome)); }
    void gravar(const char* nome, const std::vector<QByteArray>& ls) {
        QFile f(arquivo(nome));
        // ASSERT needs a function returning void, and on failure it leaves only this helper; the
        // calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QByteArray& l : ls)
            f.write(l + "\r\n");
    }
    // Places the values by the column positions known for that file name, so a test names just the
    // fields it cares about and montarLinha fills the rest.
    static QByteArray linha(const char* arquivo, const Campos& c) {
        return teste_troca::montarLinha(teste_troca::posicoes(arquivo), c);
    }
    // Takes the options by value: the folder set here and the ticks the import clears don't reach
    // the caller's copy, so tests read the outcome from the opcoes of the result.
    ResultadoImportacao importar(OpcoesImportacao o) {
        o.pasta = pasta.path();
        return importarArquivos(conexao, o, a);
    }
    static OpcoesImportacao so(bool OpcoesImportacao::*opcao) {
        OpcoesImportacao o;
        // codigoBarras is switched off before the wanted option is set, because default options
        // also run the quantity import, which contar relies on.
        o.codigoBarras = false;
        o.*opcao = true;
        return o;
    }
};

// An existing product takes only the update's columns; unit, group, stock and
// minimum stay, and eighteen zeros of promotion set the price 0 and keep the dates.
TEST_F(Importacao, ProdutoExistenteMudaSoAsColunasDaAtualizacao) {
    // Every column checked later starts with a value unlike the file's, or with none, so that a
    // kept column and a replaced one can be told apart.
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE, CODGRUPO, ESTOQUE, ESTOQUEMINIMO, PRECOVENDA, "
                       "LOCALICAZAO, DATA_REMARCACAO_CUSTO, PRECO_PROMOCAO, DATA_PROMOCAO, FIM_PROMOCAO, CST) values "
                       "('000001', 'ARROZ', 'UN', '000005', 7, 2, 5, 'A1', '2020-01-01', 4, '2024-01-01', "
                       "'2024-01-31', '000')"));
    gravar("cp_produto.txt", {linha("cp_produto.txt", {{"CODIGO", "000001"},
                                                        {"PRODUTO", "ARROZ NOVO"},
                                                        {"UNIDADE", "KG"},
                                                        {"CODGRUPO", "000009"},
                                                        {"ESTOQUE", "25"},
                                                        {"ESTOQUEMINIMO", "9"},
                                                        {"PRECOVENDA", "12,5"},
                                                        {"PRECOCUSTO", "-3"},
                                                        {"LOCALICAZAO", "B2"},
                                                        {"CST", "060"},
                                                        {"SITUACAO", "1"}})});
    const ResultadoImportacao r = importar(so(&OpcoesImportacao::produtos));
    EXPECT_EQ(r.fim, FimExecucao::Concluida);
    EXPECT_TRUE(r.falhas.empty());
    EXPECT_EQ(r.mensagemFinal(), QStringLiteral("Operação Concluida com Sucesso!"));
    // Price "12,5" arrives as 12.5 and the cost of -3 is accepted. UN, 000005, 7, 2 and A1 are the
    // seeded values although the file brings others. The repricing date of 2020 is emptied, and
    // the promotion price falls from 4 to 0 while its two dates stay.
    EXPECT_EQ(linhas(QStringLiteral("select PRODUTO, PRECOVENDA, PRECOCUSTO, CST, SITUACAO, UNIDADE, CODGRUPO, "
                                    "ESTOQUE, ESTOQUEMINIMO, LOCALICAZAO, DATA_REMARCACAO_CUSTO, PRECO_PROMOCAO, "
                                    "cast(DATA_PROMOCAO as date), cast(FIM_PROMOCAO as date) from c000025")),
              QStringLiteral("ARROZ NOVO|12.5|-3|060|1|UN|000005|7|2|A1||0|2024-01-01|2024-01-31"));
    // A file read without failures is deleted, and its tick is cleared so that a second run does
    // not ask for it again.
    EXPECT_FALSE(QFileInfo::exists(arquivo("cp_produto.txt")));
    EXPECT_FALSE(r.opcoes.produtos);
}

// A new product: every column of the line but the stock (0) and the minimum
// (none); no movement. Dates of "0000000000" are none.
TEST_F(Importacao, ProdutoNovo) {
    // The first line fills columns of several kinds, a date, decimals, a flag and an exponent; the
    // second has just code and name and shows what blank fields become.
    gravar("cp_produto.txt",
           {linha("cp_produto.txt", {{"CODIGO", "000002"}, {"PRODUTO", "FEIJAO"}, {"UNIDADE", "KG"},
                                     {"ESTOQUE", "25"}, {"ESTOQUEMINIMO", "9"}, {"DATA_CADASTRO", "15/03/2019"},
                                     {"PRECO_PROMOCAO", "10,5"}, {"FIM_PROMOCAO", "31/03/2019"},
                                     {"USA_BALANCA", "1"}, {"COMISSAO", "1E-5"}}),
            linha("cp_produto.txt", {{"CODIGO", "000003"}, {"PRODUTO", "SAL"}})});
    const ResultadoImportacao r = importar(so(&OpcoesImportacao::produtos));
    EXPECT_TRUE(r.falhas.empty());
    // The 25 in stock becomes 0 and the minimum of 9 is dropped. "15/03/2019" is stored as
    // 2019-03-15, and "1E-5" is read as a number. For SAL the blank promotion price stays empty,
    // unlike the 0 an existing product gets, while the flag and the commission become 0.
    EXPECT_EQ(linhas(QStringLiteral("select CODIGO, PRODUTO, UNIDADE, ESTOQUE, ESTOQUEMINIMO, cast(DATA_CADASTRO as "
                                    "date), PRECO_PROMOCAO, DATA_PROMOCAO, cast(FIM_PROMOCAO as date), USA_BALANCA, "
                                    "COMISSAO from c000025 order by CODIGO")),
              QStringLiteral("000002|FEIJAO|KG|0||2019-03-15|10.5||2019-03-31|1|1e-05;"
                             "000003|SAL||0||||||0|0"));
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from c000032")), QStringLiteral("0"));
}

// A line that fails is passed over, counted and logged with its file, number
// and reason; its file stays; the lines around it and other files go in.
TEST_F(Importacao, LinhaComFalhaEContadaEOArquivoFica) {
    // The four lines are one good, one with a letter in the numeric SITUACAO, one with a blank
    // code and one good, so the import has to carry on after a failure and after a skipped line.
    gravar("cp_produto.txt", {linha("cp_produto.txt", {{"CODIGO", "000001"}, {"PRODUTO", "UM"}}),
                              linha("cp_produto.txt", {{"CODIGO", "000002"}, {"PRODUTO", "DOIS"}, {"SITUACAO", "A"}}),
                              linha("cp_produto.txt", {{"CODIGO", "      "}, {"PRODUTO", "SEM CODIGO"}}),
                              linha("cp_produto.txt", {{"CODIGO", "000004"}, {"PRODUTO", "QUATRO"}})});
    gravar("cp_grupo.txt", {linha("cp_grupo.txt", {{"CODIGO", "000001"}, {"GRUPO", "BEBIDAS"}})});
    OpcoesImportacao o = so(&OpcoesImportacao::produtos);
    o.grupos = true;
    const ResultadoImportacao r = importar(o);
    EXPECT_EQ(linhas(QStringLiteral("select CODIGO from c000025 order by CODIGO")), QStringLiteral("000001;000004"));
    // Just the second line is a failure: the line with the blank code is left out without being
    // counted.
    ASSERT_EQ(r.falhas.size(), 1u);
    EXPECT_EQ(r.falhas[0].arquivo, QStringLiteral("cp_produto.txt"));
    // Line numbers start at 1, so the second line of the file is reported as 2.
    EXPECT_EQ(r.falhas[0].linha, 2);
    EXPECT_TRUE(r.falhas[0].motivo.contains(QStringLiteral("SITUACAO"))) << r.falhas[0].motivo.toStdString();
    // Two products and one group make 3; the total runs over all files of the import.
    EXPECT_EQ(r.linhasGravadas, 3);
    // The product file stays because one of its lines failed, though two others were written. The
    // group file had no failure and goes.
    EXPECT_TRUE(QFileInfo::exists(arquivo("cp_produto.txt")));
    EXPECT_FALSE(QFileInfo::exists(arquivo("cp_grupo.txt")));
    EXPECT_NE(r.mensagemFinal(), QStringLiteral("Operação Concluida com Sucesso!"));
    EXPECT_TRUE(r.mensagemFinal().contains(QStringLiteral("3 linha(s) gravada(s), 1 linha(s) com erro")))
        << r.mensagemFinal().toStdString();
    QFile log(r.logFalhas);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // An entry has the form file, line, reason, separated by semicolons, and the reason begins
    // with the column at fault.
    EXPECT_TRUE(log.readAll().startsWith("cp_produto.txt; linha 2; SITUACAO"));
}

// Clients: all columns but the code on update; a new one only with a name;
// the notes replace all six and skip clients not registered.
TEST_F(Importacao, ClientesENotas) {
    // OBS1 and OBS6 are filled beforehand because the notes file brings just OBS5: both must end
    // up empty, which shows that the six notes are replaced together.
    sql(QStringLiteral("insert into c000007 (CODIGO, NOME, CIDADE, DATA_ULTIMACOMPRA, OBS1, OBS6) values "
                       "('000001', 'VELHO', 'X', '2020-01-01', 'A', 'F')"));
    sql(QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000007', 'SERA APAGADO')"));
    // The four cases are a registered client, a new one without a name, a new one with a name and
    // a registered one without a name. The missing name keeps out the second but not the last.
    gravar("cp_cliente.txt",
           {linha("cp_cliente.txt", {{"CODIGO", "000001"}, {"NOME", "NOVO"}, {"TIPO", "2"}, {"MORADIA", "1"},
                                     {"RENDA", "2500,5"}, {"NASCIMENTO", ""}}),
            linha("cp_cliente.txt", {{"CODIGO", "000005"}}),
            linha("cp_cliente.txt", {{"CODIGO", "000006"}, {"NOME", "ANA"}, {"DATA_CADASTRO", "02/01/2021"}}),
            linha("cp_cliente.txt", {{"CODIGO", "000007"}})});
    gravar("cp_mensagem.txt", {linha("cp_mensagem.txt", {{"CODIGO", "000001"}, {"OBS5", "PAGA EM DIA"}}),
                               linha("cp_mensagem.txt", {{"CODIGO", "000099"}, {"OBS1", "NINGUEM"}})});
    // The single option clientes covers both files, and the notes come after the clients they
    // belong to.
    const ResultadoImportacao r = importar(so(&OpcoesImportacao::clientes));
    // Neither the nameless new client 000005 nor the note for the unknown client 000099 counts as
    // a failure.
    EXPECT_TRUE(r.falhas.empty());
    // NASCIMENTO keeps its ten zeros as text, while DATA_ULTIMACOMPRA loses its old date. City and
    // old notes of 000001 are emptied, as the file has nothing for them. ANA shows the defaults of
    // a new client: TIPO, SITUACAO and RENDA are 0, but MORADIA stays empty.
    EXPECT_EQ(linhas(QStringLiteral("select CODIGO, NOME, CIDADE, TIPO, MORADIA, SITUACAO, RENDA, NASCIMENTO, "
                                    "DATA_ULTIMACOMPRA, cast(DATA_CADASTRO as date), OBS1, OBS5, OBS6 from c000007 "
                                    "order by CODIGO")),
              QStringLiteral("000001|NOVO||2|1|0|2500.5|0000000000||||PAGA EM DIA|;"
                             "000006|ANA||0||0|0|0000000000||2021-01-02|||;"
                             "000007|||0||0|0|0000000000|||||"))
        << "the empty-named new client comes in not; a registered one loses its name";
    EXPECT_FALSE(QFileInfo::exists(arquivo("cp_cliente.txt")));
    EXPECT_FALSE(QFileInfo::exists(arquivo("cp_mensagem.txt")));
    EXPECT_FALSE(r.opcoes.clientes);
}

// A missing file is told with its own text and the run goes on; the client
// notes file is never asked for.
TEST_F(Importacao, ArquivoAusente) {
    gravar("cp_grupo.txt", {linha("cp_grupo.txt", {{"CODIGO", "000001"}, {"GRUPO", "BEBIDAS"}})});
    OpcoesImportacao o = so(&OpcoesImportacao::produtos);
    o.clientes = o.grupos = true;
    // arquivosAusentes is called directly here and needs the folder; importar would set it by
    // itself.
    o.pasta = pasta.path();
    // Three options are ticked and the group file exists, which leaves the product and client
    // files. The missing notes file is not counted.
    EXPECT_EQ(arquivosAusentes(o).size(), 2);
    const ResultadoImportacao r = importar(o);
    // The notices come in the order in which the files are handled and are compared letter for
    // letter.
    EXPECT_EQ(avisos,
              (QStringList{QStringLiteral("Arquivo \"cp_produto.txt\" para atualização de produtos não foi encontrado! "
                                          "Favor verificar!"),
                           QStringLiteral("Arquivo \"cp_cliente.txt\" para atualização de clientes não foi encontrato! "
                                          "Favor verificar!")}));
    EXPECT_EQ(r.fim, FimExecucao::Concluida);
    // A missing file clears its tick just as an imported one does, and the run still ends as
    // Concluida.
    EXPECT_FALSE(r.opcoes.produtos || r.opcoes.clientes || r.opcoes.grupos);
    EXPECT_EQ(linhas(QStringLiteral("select GRUPO from c000017")), QStringLiteral("BEBIDAS"));
}

// A cancel writes nothing (the lines before it included) and keeps every file and tick.
TEST_F(Importacao, CancelarNaoGravaNada) {
    gravar("cp_grupo.txt", {linha("cp_grupo.txt", {{"CODIGO", "000001"}, {"GRUPO", "BEBIDAS"}})});
    gravar("cp_marca.txt", {linha("cp_marca.txt", {{"CODIGO", "000001"}, {"NOME", "M1"}}),
                            linha("cp_marca.txt", {{"CODIGO", "000002"}, {"NOME", "M2"}})});
    int vistos = 0;
    // The two callbacks work as a pair: the import reports its position, and cancelado answers yes
    // while the last one reported is 1. Both hold vistos by reference, so they may be called only
    // while this test body runs.
    a.posicao = [&](int p) { vistos = p; };
    a.cancelado = [&] { return vistos == 1; };
    OpcoesImportacao o = so(&OpcoesImportacao::grupos);
    o.marcas = true;
    const ResultadoImportacao r = importar(o);
    EXPECT_EQ(r.fim, FimExecucao::Interrompida);
    // Groups and brands are both empty, so the import must hold its work in one transaction across
    // files and undo it as a whole.
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from c000017")), QStringLiteral("0"));
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from c000019")), QStringLiteral("0"));
    // Deleting files has to wait until the data is committed; otherwise a cancel would lose the
    // rows along with their source.
    EXPECT_TRUE(QFileInfo::exists(arquivo("cp_grupo.txt")));
    EXPECT_TRUE(QFileInfo::exists(arquivo("cp_marca.txt")));
    EXPECT_TRUE(r.opcoes.grupos && r.opcoes.marcas);
}

// The accent bytes the export writes come back as their letters.
TEST_F(Importacao, AcentosVoltamComoLetras) {
    // Byte 80 must come back as Ç, 90 as É, 87 as ç, 82 as é and A0 as á. The escape after the
    // first A ends at the U, which is no hex digit.
    gravar("cp_grupo.txt", {linha("cp_grupo.txt", {{"CODIGO", "000001"}, {"GRUPO", "A\x80UCAR E CAF\x90 \x87\x82\xA0"}})});
    importar(so(&OpcoesImportacao::grupos));
    EXPECT_EQ(linhas(QStringLiteral("select GRUPO from c000017")), QStringLiteral("AÇUCAR E CAFÉ çéá"));
}

// The related registrations: dates of spaces or zeros are none, a grid line
// replaces the stock, the subgroup pair runs both files and clears its tick
// at the end; "Código de Barras" is not cleared.
TEST_F(Importacao, CadastrosRelacionados) {
    // Grid, subgroup and supplier get an old row under code 000001, so the import has to update
    // these; serial, brand and subgroup grid start empty and get inserts.
    sql(QStringLiteral("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values ('000001', '000001', 'P', 9)"));
    sql(QStringLiteral("insert into c000018 (CODIGO, SUBGRUPO, ALTERA_PRECO_ABCFARMA) values ('000001', 'VELHO', 'N')"));
    sql(QStringLiteral("insert into c000009 (CODIGO, NOME, DATA) values ('000001', 'VELHO', '2020-01-01')"));
    gravar("cp_serial.txt", {linha("cp_serial.txt", {{"CODIGO", "000001"}, {"SERIAL", "SN1"}, {"ESTOQUE", "1"},
                                                      {"DATACOMPRA", "0000000000"}, {"SITUACAO", "1"}})});
    // The grid had 9 and the line says 4: the result must be 4, not 13, since a grid stock is
    // replaced and not added to.
    gravar("cp_prodgrade.txt", {linha("cp_prodgrade.txt", {{"CODIGO", "000001"}, {"CODPRODUTO", "000001"},
                                                            {"NUMERACAO", "P"}, {"ESTOQUE", "4"}})});
    gravar("cp_gradesgrupo.txt", {linha("cp_gradesgrupo.txt", {{"CODIGO", "000001"}, {"CODSUBGRUPO", "000001"},
                                                                {"NUMERACAO", "GG"}, {"ORDEM", "12"}})});
    gravar("cp_subgrupo.txt", {linha("cp_subgrupo.txt", {{"CODIGO", "000001"}, {"SUBGRUPO", "NOVO"},
                                                          {"ALTERA_PRECO_ABCFARMA", "S"}})});
    gravar("cp_marca.txt", {linha("cp_marca.txt", {{"CODIGO", "000001"}, {"NOME", "MARCA"}})});
    gravar("cp_fornecedor.txt", {linha("cp_fornecedor.txt", {{"CODIGO", "000001"}, {"NOME", "NOVO"}, {"TIPO", "1"}}),
                                 linha("cp_fornecedor.txt", {{"CODIGO", "000002"}, {"NOME", "OUTRO"}})});
    OpcoesImportacao o;
    o.codigoBarras = false;
    o.seriais = o.grades = o.subgrupos = o.marcas = o.fornecedores = true;
    const ResultadoImportacao r = importar(o);
    EXPECT_TRUE(r.falhas.empty());
    // DATAVENDA is not given and DATACOMPRA is ten zeros, and both end up without a date.
    EXPECT_EQ(linhas(QStringLiteral("select SERIAL, DATAVENDA, DATACOMPRA, SITUACAO from c000022")),
              QStringLiteral("SN1|||1"));
    EXPECT_EQ(linhas(QStringLiteral("select ESTOQUE from c000021")), QStringLiteral("4"));
    EXPECT_EQ(linhas(QStringLiteral("select NUMERACAO, ORDEM from c000020")), QStringLiteral("GG|12"));
    EXPECT_EQ(linhas(QStringLiteral("select SUBGRUPO, ALTERA_PRECO_ABCFARMA from c000018")), QStringLiteral("NOVO|S"));
    EXPECT_EQ(linhas(QStringLiteral("select NOME, DATA from c000019")), QStringLiteral("MARCA|"));
    // Supplier 000001 loses its date of 2020 because the line brings none, and the new supplier
    // gets TIPO 0 from a blank field.
    EXPECT_EQ(linhas(QStringLiteral("select NOME, DATA, TIPO from c000009 order by CODIGO")),
              QStringLiteral("NOVO||1;OUTRO||0"));
    // An empty folder shows that all six files were read and removed, including both files of the
    // subgroup pair.
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(r.opcoes.subgrupos || r.opcoes.seriais || r.opcoes.fornecedores);
}

// Adds two products to the base fixture: 000001 has a balance row with an empty stock, 000002 has
// no balance row at all.
class Quantidades : public Importacao {
protected:
    QString arquivoQtde;
    void SetUp() override {
        // The base SetUp must run first, as it creates the connection settings and application
        // folder the rest uses.
        Importacao::SetUp();
        sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, ESTOQUE) values ('000001', 'ARROZ 5KG', 3)"));
        sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO) values ('000002', 'FEIJAO')"));
        // The product itself keeps ESTOQUE 3 while the balance is null. That separates the two
        // sources: a sum starting at 3 would end 3 higher than one starting at 0.
        sql(QStringLiteral("update c000100 set ESTOQUE_ATUAL = null where CODPRODUTO = '000001'"));
        sql(QStringLiteral("delete from c000100 where CODPRODUTO = '000002'"));
        arquivoQtde = pasta.filePath(QStringLiteral("contagem.txt"));
    }
    // Writes the text byte for byte, so tests choose the line ends themselves, and closes the file
    // so that the content is on disk before the import reads it. The options stay at their
    // defaults apart from the path.
    ResultadoImportacao contar(const QByteArray& texto) {
        QFile f(arquivoQtde);
        f.open(QIODevice::WriteOnly);
        f.write(texto);
        f.close();
        OpcoesImportacao o;
        o.arquivoQuantidades = arquivoQtde;
        return importar(o);
    }
    // The log lies in Logs below the application folder, and its name is ERROBARRAS followed by
    // the name of the count file.
    QString log() const { return QDir(programa.path()).filePath(QStringLiteral("Logs/ERROBARRAScontagem.txt")); }
};

// Quantities add to the product's balance row (an empty stock counting as
// 0) through stock movements of the import's kind; a quantity of more than
// four digits, a line without a comma and a name differing only in case go to
// the error log; a product without a balance row is told once per line.
// Nothing else moves.
TEST_F(Quantidades, SomamAoSaldoERecusamOQueNaoServe) {
    // In order: a plain quantity, the same with spaces around both parts, a negative one, one with
    // five digits, a name in lower case, a line without a comma, and a product without a balance
    // row twice.
    const ResultadoImportacao r = contar("ARROZ 5KG,12\r\n ARROZ 5KG , 12\r\nARROZ 5KG,-5\r\nARROZ 5KG,12345\r\n"
                                         "arroz 5kg,3\r\nSEM VIRGULA\r\nFEIJAO,2\r\nFEIJAO,1\r\n");
    // The null counts as 0, so 0 + 12 + 12 - 5 = 19. One value also means that no row was created
    // for FEIJAO.
    EXPECT_EQ(linhas(QStringLiteral("select ESTOQUE_ATUAL from c000100")), QStringLiteral("19"));
    // The positive quantities go to ENTRADAS, 12 + 12 = 24, and the -5 goes to SAIDAS as 5. The
    // initial stock of 3 is left as it was.
    EXPECT_EQ(linhas(QStringLiteral("select ENTRADAS, SAIDAS, ESTOQUE_INICIAL from c000100")),
              QStringLiteral("24|5|3"));
    EXPECT_EQ(linhas(QStringLiteral("select ESTOQUE from c000025 where CODIGO = '000001'")), QStringLiteral("3"));
    // Three movements of kind 21, one per accepted line. The -5 keeps its sign in both quantity
    // columns, and the FEIJAO lines leave no movement.
    EXPECT_EQ(linhas(QStringLiteral("select CODPRODUTO, MOVIMENTO, QTDE, MOVIMENTO_ESTOQUE from c000032 "
                                    "order by CODIGO")),
              QStringLiteral("000001|21|12|12;000001|21|12|12;000001|21|-5|-5"));
    const QString semSaldo = QStringLiteral("Produto : FEIJAO\rnao possui referênica na tabela C000100");
    EXPECT_EQ(r.semSaldo, (QStringList{semSaldo, semSaldo}));
    QFile f(log());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the Logs folder is made when missing";
    // The log holds one byte per accented letter, while this literal may hold more, hence the two
    // replacements. An unknown product is logged by its bare name; the other two reasons carry the
    // line number.
    EXPECT_EQ(f.readAll(), QByteArray("Linha 4: quantidade inválida: ARROZ 5KG,12345\r\narroz 5kg\r\n"
                                      "Linha 6: sem vírgula: SEM VIRGULA\r\n").replace("á", "\xE1").replace("í", "\xED"));
    EXPECT_EQ(r.falhas.size(), 3u);
    // Unlike the table files, the count file is deleted even when lines failed. Reading it again
    // would add the accepted quantities a second time.
    EXPECT_FALSE(QFileInfo::exists(arquivoQtde));
    EXPECT_TRUE(r.opcoes.codigoBarras);
}

// The stock rebuild recomputes the balances from the movements: what the
// quantity file added is among them and stays.
TEST_F(Quantidades, ReconstrucaoDoEstoqueMantemOQueFoiImportado) {
    // Sets the balance to the product's own 3 in place of the null from SetUp, so that 3 + 12 - 5
    // = 10 can hold before and after the rebuild; from null the import would give 7.
    sql(QStringLiteral("update c000100 set ESTOQUE_ATUAL = 3 where CODPRODUTO = '000001'"));
    contar("ARROZ 5KG,12\r\nARROZ 5KG,-5\r\n");
    const QString arroz = QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000001'");
    EXPECT_EQ(linhas(arroz), QStringLiteral("10"));
    produtos::reconstruirEstoque(conexao);
    // An import that changed the balance but wrote no movements would lose its 7 here.
    EXPECT_EQ(linhas(arroz), QStringLiteral("10"));
}

// The counterpart without failures: the empty balance plus 2 gives 2, the final message is the
// plain success text, and no log file is made.
TEST_F(Quantidades, TudoCertoNaoDeixaLog) {
    const ResultadoImportacao r = contar("ARROZ 5KG,2\r\n");
    EXPECT_EQ(linhas(QStringLiteral("select ESTOQUE_ATUAL from c000100")), QStringLiteral("2"));
    EXPECT_EQ(r.mensagemFinal(), QStringLiteral("Operação Concluida com Sucesso!"));
    EXPECT_FALSE(QFileInfo::exists(log()));
    EXPECT_FALSE(QFileInfo::exists(arquivoQtde));
}

// Every table exported and imported into an empty database gives back the
// same rows for the columns the import writes.
TEST(TrocaIdaEVolta, TodasAsTabelas) {
    core::adotarFormatosBrasileiros();
    // Databases and folder are declared before the connections, so the connections are destroyed
    // first when the test ends.
    teste::BancoTeste origem, destino;
    QTemporaryDir pasta;
    db::Conexao co{db::Modo::Explicito}, cd{db::Modo::Explicito};
    co.abrir(origem.parametros());
    cd.abrir(destino.parametros());
    {
        // The filling is committed over its own connection in a block that ends before the export
        // reads the tables through co.
        db::Conexao c{db::Modo::AutoCommit};
        c.abrir(origem.parametros());
        teste_troca::preencherTabelas(c);
    }
    TabelasExportacao t;
    // Products are not ticked here although their rows are compared below, so the test leans on
    // the default for them.
    t.clientes = t.seriais = t.grade = t.grupos = t.subgrupos = t.marcas = t.fornecedores = true;
    ASSERT_EQ(exportarTabelas(co, t, pasta.path(), {}), FimExecucao::Concluida);
    OpcoesImportacao o;
    o.produtos = o.clientes = o.seriais = o.grades = o.grupos = o.subgrupos = o.marcas = o.fornecedores = true;
    o.codigoBarras = false;
    o.pasta = pasta.path();
    const ResultadoImportacao r = importarArquivos(cd, o, {});
    // The streamed text is evaluated only when the assertion fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(r.falhas.empty()) << r.falhas.front().motivo.toStdString();
    for (const auto& p : teste_troca::todasPosicoes()) {
        const QString nome = QString::fromLatin1(p.nome);
        if (nome == QLatin1String("cp_codbarra.txt"))
            continue;  // the import reads no barcode file
        QStringList cols;
        // ESTOQUE is left out for the product file alone, since a new product starts at 0; serials
        // and grids keep theirs. ESTOQUEMINIMO is left out wherever it occurs.
        for (const auto& c : p.campos)
            if (qstrcmp(c.coluna, "ESTOQUE") != 0 || nome != QLatin1String("cp_produto.txt"))
                if (qstrcmp(c.coluna, "ESTOQUEMINIMO") != 0)
                    cols << QString::fromLatin1(c.coluna);
        // Clients and their notes share c000007, each compared on its own columns. An unlisted
        // name falls through to c000009, so a new file needs a branch here or it is compared with
        // the suppliers.
        const QString tabela = QString::fromLatin1(nome == QLatin1String("cp_produto.txt")      ? "c000025"
                                                   : nome == QLatin1String("cp_cliente.txt")     ? "c000007"
                                                   : nome == QLatin1String("cp_mensagem.txt")    ? "c000007"
                                                   : nome == QLatin1String("cp_serial.txt")      ? "c000022"
                                                   : nome == QLatin1String("cp_prodgrade.txt")   ? "c000021"
                                                   : nome == QLatin1String("cp_grupo.txt")       ? "c000017"
                                                   : nome == QLatin1String("cp_subgrupo.txt")    ? "c000018"
                                                   : nome == QLatin1String("cp_gradesgrupo.txt") ? "c000020"
                                                   : nome == QLatin1String("cp_marca.txt")       ? "c000019"
                                                                                                 : "c000009");
        const QString consulta = QStringLiteral("select ") + cols.join(u',') + QStringLiteral(" from ") + tabela +
                                 QStringLiteral(" order by CODIGO");
        const QString esperado = teste::linhasConsulta(co, consulta);
        // Two empty tables would match, so the source has to have rows for the comparison to mean
        // something.
        EXPECT_FALSE(esperado.isEmpty()) << p.nome;
        EXPECT_EQ(teste::linhasConsulta(cd, consulta), esperado) << p.nome;
    }
    // Checks the two product columns the loop left out: both products arrive with stock 0 and
    // without a minimum.
    EXPECT_EQ(teste::linhasConsulta(cd, QStringLiteral("select CODIGO, ESTOQUE, ESTOQUEMINIMO from c000025 order by CODIGO")),
              QStringLiteral("000001|0|;000002|0|"));
}

}  // namespace
