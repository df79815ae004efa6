/*
 * Exercises the product registration code against a real test database: groups with their
 * subgroups and sizes, brands, colours, sizes, barcodes, product saves and deletes, stock counts,
 * and the searches over these rows. A shared fixture opens three connections to one database and
 * offers small helpers that seed rows. Tests that write then check through another connection, so
 * an expectation holds only once the code under test has committed. The search tests instead read
 * the table model that the search fills, and often pull its further blocks before comparing.
 */
#include "core/busca_parte.h"
#include "core/cadastro.h"
#include "core/codigos.h"
#include "core/erro.h"
#include "produtos/ficha_ramo.h"
#include "produtos/grupos.h"
#include "produtos/marcas.h"
#include "produtos/movimento_estoque.h"
#include "produtos/produto.h"
#include "produtos/produto_venda.h"
#include "support/banco_teste.h"
#include "support/leituras.h"

#include <gtest/gtest.h>

namespace {

// Tests run on one BancoTeste member and three connections that differ in commit mode. Declaration
// order matters: members are destroyed in reverse, so the connections go before the database they
// point at.
class Cadastro : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    db::Conexao conn{db::Modo::Espera};

    // GoogleTest runs this before each test body on a fresh fixture object, so rows a test needs
    // are seeded in that test and none are created here.
    void SetUp() override {
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        conn.abrir(banco.parametros());
    }
    // Packs the three connections in the order the product functions expect them. The explicit one
    // comes first, and it is the one where tests leave work pending to see whether a function
    // commits it.
    produtos::ConexoesProduto c() { return {conexao, econexao2, conn, 7}; }

    // What another connection sees: only committed rows.
    QStringList comprometido(const QString& sql) {
        // A connection opened per call begins its reading after whatever was committed before the
        // call, so no old view of the data carries over from an earlier check. Each row becomes
        // one string with its columns joined by a bar: NUMERACAO P with ORDEM 1 reads "P|1".
        db::Conexao outra(db::Modo::Explicito);
        outra.abrir(banco.parametros());
        db::Consulta q(outra, sql);
        QStringList r;
        while (q.proxima()) {
            QStringList campos;
            for (int i = 0; i < q.colunas(); ++i)
                campos << q.valor(i).toString();
            r << campos.join(QLatin1Char('|'));
        }
        return r;
    }
    // Takes the first row's text as a number. value(0) on an empty list gives an empty string and
    // toInt turns that into 0, so a query that returns no row looks the same as a count of zero.
    int contar(const QString& sql) { return comprometido(sql).value(0).toInt(); }
    // Commits everything pending on conexao, not just this statement. A test that wants
    // uncommitted work to stay pending must run db::Consulta directly, as the promotion and stock
    // count tests do.
    void executar(const QString& sql) {
        db::Consulta(conexao, sql).executar();
        conexao.confirmar();
    }
    // Saves the subgroup first because its code is blank until gravarSubgrupo fills it in, and the
    // sizes need that code as their parent. Sizes are created in list order, which the renumbering
    // test relies on. Nothing is committed here: callers either call confirmar on conexao or go on
    // to a save or delete that commits.
    QString subgrupoCom(const QString& grupo, const QString& nome, const QStringList& tamanhos) {
        produtos::Subgrupo s;
        s.subgrupo = nome;
        produtos::gravarSubgrupo(conexao, econexao2, s, grupo, core::linhaNova);
        for (const QString& t : tamanhos) {
            produtos::NumeracaoSubgrupo n;
            n.numeracao = t;
            produtos::gravarNumeracao(conexao, econexao2, n, s.codigo, core::linhaNova);
        }
        return s.codigo;
    }
    // Inserts straight into the table, so none of gravarProduto's checks or defaults apply. The
    // row gets price 10, stock 0 and SITUACAO 0, the value the searches count as active. A c000100
    // balance row exists afterwards without being asked for, which is why tests that need a
    // product without one delete it explicitly.
    void produto(const QString& codigo, const QString& nome, const QString& barra = {}) {
        db::Consulta q(conexao, QStringLiteral("insert into c000025 (CODIGO, PRODUTO, CODBARRA, PRECOVENDA, ESTOQUE, "
                                               "SITUACAO) values (:C, :N, :B, 10, 0, 0)"));
        q.param(QStringLiteral("C"), codigo).param(QStringLiteral("N"), nome).param(QStringLiteral("B"), barra);
        q.executar();
        conexao.confirmar();
    }
    // Records an entry: a quantity of 7 later shows up as ENTRADAS 7 in the balance row. The date
    // is the present moment, so tests should not depend on it.
    void movimento(const QString& codproduto, double qtde) {
        produtos::Movimento m;
        m.codproduto = codproduto;
        m.movimento = 1;
        m.qtde = qtde;
        m.data = QDateTime::currentDateTime();
        produtos::gravarMovimento(conexao, econexao2, m);
        conexao.confirmar();
    }
};

// Sizes keep the order in which they were created; a deleted size leaves a
// gap that the next save closes.
TEST_F(Cadastro, GravarGrupoRenumeraTamanhosPelaOrdemDeCriacao) {
    // The code is drawn before the group row exists, because subgroups and sizes are saved under
    // it while the group is still being edited. gravarGrupo then commits the whole edit.
    produtos::Grupo g{core::codifica(econexao2, QStringLiteral("000017")), QStringLiteral("CALCADOS")};
    const QString sub = subgrupoCom(g.codigo, QStringLiteral("tenis"), {QStringLiteral("P"), QStringLiteral("M"),
                                                                       QStringLiteral("G")});
    produtos::gravarGrupo(c(), g, true, sub, core::linhaNova);
    EXPECT_EQ(comprometido(QStringLiteral("select NUMERACAO, ORDEM from c000020 order by ORDEM")),
              (QStringList{QStringLiteral("P|1"), QStringLiteral("M|2"), QStringLiteral("G|3")}));
    EXPECT_EQ(comprometido(QStringLiteral("select GRUPO from c000017")), QStringList{QStringLiteral("CALCADOS")});
    EXPECT_EQ(contar(QStringLiteral("select count(*) from UCLog where UCMsg = 'Incluiu Grupo - CALCADOS' and "
                                    "UCNivel = 1")),
              1);

    // The helper returns only the subgroup's code, so the size's own code is looked up by name.
    // Removing M leaves P at 1 and G at 3; the next save of the group brings G down to 2.
    produtos::excluirNumeracao(c(), comprometido(QStringLiteral("select CODIGO from c000020 where NUMERACAO = 'M'")).at(0));
    // Keeps the group as last saved, to be passed as the row that was read. It must be a copy,
    // since g itself is changed further down.
    const produtos::Grupo lido = g;
    produtos::gravarGrupo(c(), g, false, sub, &lido);
    EXPECT_EQ(comprometido(QStringLiteral("select NUMERACAO, ORDEM from c000020 order by ORDEM")),
              (QStringList{QStringLiteral("P|1"), QStringLiteral("G|2")}));

    // A name made only of spaces counts as blank. FAIL covers the case where no exception comes,
    // and the committed name is read again afterwards to show that the refused save left the row
    // alone.
    g.grupo = QStringLiteral("  ");
    try {
        produtos::gravarGrupo(c(), g, false, sub, &lido);
        FAIL();
    } catch (const core::Erro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Favor informar um nome válido para este grupo!"));
    }
    EXPECT_EQ(comprometido(QStringLiteral("select GRUPO from c000017")), QStringList{QStringLiteral("CALCADOS")});
}

// Two subgroups with four sizes each hang from the group being deleted, and a second group with
// one subgroup and one size must survive. The checks read committed rows with no confirmar after
// excluirGrupo, so the delete has to commit by itself.
TEST_F(Cadastro, ExcluirGrupoLevaSubgruposETamanhosNumSoCommit) {
    executar(QStringLiteral("insert into c000017 (CODIGO, GRUPO) values ('000001', 'ROUPAS')"));
    executar(QStringLiteral("insert into c000017 (CODIGO, GRUPO) values ('000002', 'OUTRO')"));
    const QStringList quatro = {QStringLiteral("P"), QStringLiteral("M"), QStringLiteral("G"), QStringLiteral("GG")};
    subgrupoCom(QStringLiteral("000001"), QStringLiteral("CAMISAS"), quatro);
    subgrupoCom(QStringLiteral("000001"), QStringLiteral("CALCAS"), quatro);
    subgrupoCom(QStringLiteral("000002"), QStringLiteral("FICA"), {QStringLiteral("U")});
    conexao.confirmar();

    produtos::excluirGrupo(c(), QStringLiteral("000001"));
    EXPECT_EQ(comprometido(QStringLiteral("select CODIGO from c000017")), QStringList{QStringLiteral("000002")});
    EXPECT_EQ(comprometido(QStringLiteral("select SUBGRUPO from c000018")), QStringList{QStringLiteral("FICA")});
    EXPECT_EQ(comprometido(QStringLiteral("select NUMERACAO from c000020")), QStringList{QStringLiteral("U")});
    EXPECT_EQ(contar(QStringLiteral("select count(*) from UCLog where UCMsg = 'Excluiu Grupo/SubGrupo - ROUPAS' and "
                                    "UCNivel = 3")),
              1);
}

// A cancelled new group gives its code back and leaves nothing behind for the
// next group that draws the same code, even when a subgroup delete committed
// part of the edit.
TEST_F(Cadastro, GrupoNovoCanceladoDevolveCodigoESemSobras) {
    // No row is ever written to c000017 here; only the drawn code ties the subgroups and sizes
    // together.
    const QString codigo = core::codifica(econexao2, QStringLiteral("000017"));
    const QString sub = subgrupoCom(codigo, QStringLiteral("A"), {QStringLiteral("1"), QStringLiteral("2")});
    const QString outro = subgrupoCom(codigo, QStringLiteral("B"), {});
    produtos::excluirSubgrupo(c(), outro);  // commits the edit's other rows
    ASSERT_EQ(contar(QStringLiteral("select count(*) from c000020")), 2);

    // A rollback would not be enough at this point, since subgroup A and its two sizes are already
    // committed. The discard has to delete them by the group's code, and drawing again must give
    // that same code.
    produtos::descartarGrupoNovo(c(), codigo);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000018")), 0);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000020")), 0);
    EXPECT_EQ(core::codifica(econexao2, QStringLiteral("000017")), codigo);
    (void)sub;
}

// Follows one brand through its save, the duplicate name lookup and the CNPJ check. The title
// depends on the number passed, 4 and 1 giving different headings, and the state list starts with
// SP, MG and RJ instead of running alphabetically.
TEST_F(Cadastro, MarcaTituloNomeRepetidoCnpjECep) {
    EXPECT_EQ(produtos::tituloMarca(4), QStringLiteral("LABORATÓRIOS | Ficha de Cadastro"));
    EXPECT_EQ(produtos::tituloMarca(1), QStringLiteral("MARCA/FABRICANTE | Ficha de Cadastro"));
    EXPECT_EQ(produtos::listaUFMarca().mid(0, 3), (QStringList{"SP", "MG", "RJ"}));
    EXPECT_EQ(produtos::listaUFMarca().size(), 28);

    // The values are typed in the "wrong" form on purpose, to show what the save normalises: the
    // name goes to upper case, the e-mail to lower case, and the bare digits get their masks,
    // 01310100 becoming 01310-100. The code is left blank and comes out as 000001.
    produtos::Marca m;
    m.NOME = QStringLiteral("Acme Ferramentas");
    m.ENDERECO = QStringLiteral("RUA A, 1");
    m.CNPJ = QStringLiteral("11222333000181");
    m.CEP = QStringLiteral("01310100");
    m.EMAIL = QStringLiteral("VENDAS@ACME.COM.BR");
    produtos::gravarMarca(c(), m, true, core::linhaNova);
    const produtos::Marca lida = m;
    EXPECT_EQ(comprometido(QStringLiteral("select CODIGO, NOME, CNPJ, CEP, EMAIL from c000019")),
              QStringList{QStringLiteral("000001|ACME FERRAMENTAS|11.222.333/0001-81|01310-100|vendas@acme.com.br")});

    // The comparison ignores case. Passing a code as third argument leaves that brand out, so a
    // brand being edited is not reported as a duplicate of itself.
    const auto dup = produtos::marcaMesmoNome(conexao, QStringLiteral("acme ferramentas"));
    ASSERT_TRUE(dup);
    EXPECT_EQ(produtos::perguntaMarcaDuplicada(*dup),
              QStringLiteral("Existe uma marca/fabricante cadastrado com este nome!\n000001 - ACME FERRAMENTAS\n"
                             "Endereço: RUA A, 1!\nDeseja prosseguir?"));
    EXPECT_FALSE(produtos::marcaMesmoNome(conexao, QStringLiteral("acme ferramentas"), QStringLiteral("000001")));

    // A CNPJ that already has its mask passes through unchanged, so saving a brand again does not
    // mask it twice.
    EXPECT_EQ(produtos::cnpjMarca(QStringLiteral("11.222.333/0001-81")), QStringLiteral("11.222.333/0001-81"));
    // The last two digits of a CNPJ are computed from the first twelve. For 112223330001 the
    // weighted sum is 102, remainder 3 by 11, giving 8; the second sum is 120, remainder 10,
    // giving 1. So 81 is right and 82 is refused, while 123 fails for its length.
    for (const QString& ruim : {QStringLiteral("11222333000182"), QStringLiteral("123")}) {
        m.CNPJ = ruim;
        try {
            produtos::gravarMarca(c(), m, false, &lida);
            ADD_FAILURE() << ruim.toStdString();
        } catch (const core::Erro& e) {
            EXPECT_EQ(e.texto(), QStringLiteral("CNPJ Inválido!"));
        }
    }
    EXPECT_EQ(comprometido(QStringLiteral("select CNPJ from c000019")), QStringList{QStringLiteral("11.222.333/0001-81")});
}

// Upper case applies to the colour's code and to the size, while the colour's name keeps its
// typing: Azul Royal stays as it is and az01 becomes AZ01. Both saves must commit at once, since
// no confirmar follows them.
TEST_F(Cadastro, CorETamanhoEmMaiusculasGravadosNaHora) {
    produtos::Cor cor{{}, QStringLiteral("Azul Royal"), QStringLiteral("az01")};
    produtos::gravarCor(c(), cor, core::linhaNova);
    produtos::Tamanho t{{}, QStringLiteral("gg")};
    produtos::gravarTamanho(c(), t, core::linhaNova);
    EXPECT_EQ(comprometido(QStringLiteral("select CODIGO, NOME, COR from c000129")),
              QStringList{QStringLiteral("000001|Azul Royal|AZ01")});
    EXPECT_EQ(comprometido(QStringLiteral("select CODIGO, TAMANHO from c000128")), QStringList{QStringLiteral("000001|GG")});

    produtos::excluirCor(c(), cor);
    // Takes just the code, which was blank when t was built and was filled in by gravarTamanho.
    // The colour is passed whole, and its name and code both appear in the log message checked
    // below.
    produtos::excluirTamanho(c(), t.CODIGO);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000129")) + contar(QStringLiteral("select count(*) from c000128")), 0);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from UCLog where UCMsg = 'Excluiu Cor - Azul Royal / AZ01' and "
                                    "UCNivel = 3")),
              1);
}

// A generated barcode is 978, then the product code as a nine-digit number starting with 1, then
// the EAN-13 check digit. For 978100000001 the digits weighted 1 and 3 in turn add up to 44, so
// the check digit is 6.
TEST_F(Cadastro, CodigoDeBarrasGeradoEConferido) {
    EXPECT_EQ(produtos::codigoBarrasGerado(conexao, QStringLiteral("000001")), QStringLiteral("9781000000016"));
    // Another product now holds the first choice, so the generator moves to prefix 999. The
    // weighted sum of 999100000001 is 51, which gives check digit 9. The code "1" yields the same
    // digits as "000001" would, and "A1" throws because it is not a number.
    produto(QStringLiteral("000009"), QStringLiteral("OUTRO"), QStringLiteral("9781000000016"));
    EXPECT_EQ(produtos::codigoBarrasGerado(conexao, QStringLiteral("1")), QStringLiteral("9991000000019"));
    EXPECT_THROW(produtos::codigoBarrasGerado(conexao, QStringLiteral("A1")), core::Erro);

    using produtos::ConferenciaBarra;
    // Hyphens are skipped before the digits are checked, so the hyphenated forms get the same
    // answers as the plain ones. Twelve digits are reported as SemConferencia, a separate result
    // from Invalida.
    const struct {
        const char* barra;
        ConferenciaBarra esperado;
    } casos[] = {
        {"9781000000016", ConferenciaBarra::Valida},
        {"9781000000017", ConferenciaBarra::Invalida},
        {"978100000001", ConferenciaBarra::SemConferencia},
        {"978-100000001-6", ConferenciaBarra::Valida},
        {"978-100000001-7", ConferenciaBarra::Invalida},
    };
    for (const auto& k : casos)
        EXPECT_EQ(produtos::conferirCodigoBarras(QString::fromLatin1(k.barra)), k.esperado) << k.barra;

    EXPECT_EQ(produtos::produtoComCodigoBarras(conexao, QStringLiteral("9781000000016")), QStringLiteral("000009"));
    // With the owner's own code passed in, the lookup skips that product, so a product keeps its
    // barcode on a later save without being reported against itself.
    EXPECT_FALSE(produtos::produtoComCodigoBarras(conexao, QStringLiteral("9781000000016"), QStringLiteral("000009")));
}

// One product map is carried through the whole test: refused saves first, then the insert, then
// updates. Later steps depend on what the earlier ones committed, so their order must be kept.
TEST_F(Cadastro, ProdutoNovoGravadoComPadroesERegras) {
    produtos::Produto p = produtos::padroesProdutoNovo(QDate(2024, 3, 15), false);
    EXPECT_EQ(p.value("CSOSN").toString(), QStringLiteral("102"));
    EXPECT_EQ(produtos::padroesProdutoNovo(QDate(2024, 3, 15), true).value("CSOSN").toString(), QStringLiteral("101"));
    p["CODIGO"] = QStringLiteral("12");
    p["PRODUTO"] = QStringLiteral("PARAFUSO");

    // each check by its turn: price, name, CFOP; a negative price passes
    const struct {
        const char* coluna;
        QVariant valor;
        const char* mensagem;
    } passos[] = {
        {"PRECOVENDA", 0.0, "Favor Informar O Preço de Venda!"},
        {"PRECOVENDA", -1.5, "Favor Informar O Nome do Produto!"},
    };
    produtos::OpcoesGravacao novo;
    novo.novo = true;
    // The name is blank for both price steps. A price of 0 stops at the price check; -1.5 gets
    // past it and stops at the name, which shows that the price is checked before the name.
    p["PRODUTO"] = QString();
    for (const auto& k : passos) {
        p[QString::fromLatin1(k.coluna)] = k.valor;
        try {
            produtos::gravarProduto(c(), p, novo);
            ADD_FAILURE() << k.mensagem;
        } catch (const produtos::ErroProduto& e) {
            EXPECT_EQ(e.texto(), QString::fromUtf8(k.mensagem));
        }
    }
    p["PRODUTO"] = QStringLiteral("PARAFUSO");
    try {
        produtos::gravarProduto(c(), p, novo);
        FAIL();
    } catch (const produtos::ErroProduto& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Favor preencher CFOP para venda dentro do estado!"));
        // ErroProduto also carries the column at fault, besides the message text.
        EXPECT_EQ(e.coluna, QStringLiteral("IND_CFOP_VENDA_DENTRO"));
    }
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000025")), 0);

    p["IND_CFOP_VENDA_DENTRO"] = QStringLiteral("5102");
    p["PRECOVENDA"] = 4.9;
    // Without ESTOQUE in the map, the row must still be written with stock 0.
    p.remove("ESTOQUE");
    produtos::OpcoesGravacao o;
    o.novo = true;
    o.supermercado = true;
    // The date is fixed so that the expected dates are too: the inventory date comes out as the
    // last day of the previous year, 2023-12-31, and the re-marking date as the day itself.
    o.hoje = QDate(2024, 3, 15);
    produtos::gravarProduto(c(), p, o);
    EXPECT_EQ(comprometido(QStringLiteral(
                  "select CODIGO, UNIDADE, ESTOQUE, CST, ALIQUOTA, SITUACAO, USA_BALANCA, INVERTE_PRECO_QTD, TIPO, "
                  "FLAG_SIS, INCIDENCIA_PISCOFINS, PISCOFINS, cast(DATA_INVENTARIO as date), "
                  "cast(DATA_REMARCACAO_VENDA as date), PRECOVENDA_NOVO from c000025")),
              QStringList{QStringLiteral("000012|UN|0|000|17|0|2|2|00 - Mercadoria para Revenda|S|NENHUMA|N|2023-12-31|"
                                         "2024-03-15|4.9")});
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000032")), 0);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from UCLog where UCMsg = 'Incluiu Produto - PARAFUSO' and "
                                    "UCNivel = 1")),
              1);

    // unchanged price: the re-marking date stays
    const produtos::Produto lido = produtos::lerProduto(conexao, QStringLiteral("000012"));
    // Clearing the options also drops novo, so the save becomes an update of the row just read.
    // The initial price of 490 cents equals the 4.9 still in the map, so no price change is seen.
    // With the re-marking date taken out of the map and today set to 2024-04-01, a wrongly renewed
    // date would show.
    o = {};
    o.lido = &lido;
    o.precoInicial = core::Moeda::deCentavos(490);
    o.hoje = QDate(2024, 4, 1);
    p["PRODUTO"] = QStringLiteral("PARAFUSO 3/8");
    p.remove("DATA_REMARCACAO_VENDA");
    produtos::gravarProduto(c(), p, o);
    EXPECT_EQ(comprometido(QStringLiteral("select PRODUTO, cast(DATA_REMARCACAO_VENDA as date) from c000025")),
              QStringList{QStringLiteral("PARAFUSO 3/8|2024-03-15")});

    // a page's held writes go in the product's commit; one that fails takes the product's back too
    const produtos::Produto relido = produtos::lerProduto(conexao, QStringLiteral("000012"));
    o = {};
    o.lido = &relido;
    o.precoInicial = core::Moeda::deCentavos(490);
    // Each function in junto receives the connection and the product's code as saved, and runs
    // before the commit. It must write through the connection it is given, or its rows would fall
    // outside the product's transaction.
    o.junto << [](db::Conexao& cx, const QString& codigo) {
        db::Consulta(cx, QStringLiteral("insert into c000055 (CODIGO, CODPRODUTO, CODBARRA) values ('000900', :P, '1')"))
            .param(QStringLiteral("P"), codigo)
            .executar();
    };
    p["PRODUTO"] = QStringLiteral("PARAFUSO 1/2");
    // The order matters: the insert runs first and then this one throws, so the empty c000055
    // checked below means the insert was undone, not that it never ran.
    o.junto << [](db::Conexao&, const QString&) { throw core::Erro(QStringLiteral("falhou")); };
    EXPECT_THROW(produtos::gravarProduto(c(), p, o), core::Erro);
    EXPECT_EQ(comprometido(QStringLiteral("select PRODUTO from c000025")), QStringList{QStringLiteral("PARAFUSO 3/8")});
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000055")), 0);
    // Only the throwing function is dropped. The options can be used again, relido included,
    // because the failed save left the stored row as it was read.
    o.junto.removeLast();
    produtos::gravarProduto(c(), p, o);
    EXPECT_EQ(comprometido(QStringLiteral("select p.PRODUTO, b.CODPRODUTO from c000025 p join c000055 b on "
                                          "b.CODPRODUTO = p.CODIGO")),
              QStringList{QStringLiteral("PARAFUSO 1/2|000012")});
    p["PRODUTO"] = QStringLiteral("PARAFUSO 3/8");
    // Left in the list, the insert would run again with the same fixed CODIGO 000900. The product
    // is also read again, since the save above changed the stored name, and o.lido must point to
    // an object that outlives the call.
    o.junto.clear();
    const produtos::Produto ultimo = produtos::lerProduto(conexao, QStringLiteral("000012"));
    o.lido = &ultimo;
    produtos::gravarProduto(c(), p, o);

    const auto dup = produtos::produtoMesmoNome(conexao, QStringLiteral("parafuso 3/8"));
    ASSERT_TRUE(dup);
    // The lines of this question are separated by carriage returns, unlike the line feeds in the
    // brand question, and the price is shown with a decimal comma and two places.
    EXPECT_EQ(produtos::perguntaProdutoDuplicado(*dup),
              QStringLiteral("Existe um produto cadastrado com este nome!\r000012 - PARAFUSO 3/8\r"
                             "Preço de Venda: 4,90!\rDeseja prosseguir?"));
}

// One movement does not block the delete, two do. Product 000001 has one and goes, along with its
// c000055 barcode row and with a log entry; product 000002 has two and keeps everything.
TEST_F(Cadastro, ExcluirProdutoSoComMenosDeDoisMovimentos) {
    for (const QString& cod : {QStringLiteral("000001"), QStringLiteral("000002")}) {
        produto(cod, QStringLiteral("P") + cod);
        // A single arg call replaces each %1 in the text, so for 000001 the barcode becomes
        // 7000001.
        executar(QStringLiteral("insert into c000055 (CODIGO, CODPRODUTO, CODBARRA) values ('%1', '%1', '7%1')").arg(cod));
    }
    movimento(QStringLiteral("000001"), 5);
    movimento(QStringLiteral("000002"), 5);
    movimento(QStringLiteral("000002"), 1);

    produtos::excluirProduto(c(), QStringLiteral("000001"));
    try {
        produtos::excluirProduto(c(), QStringLiteral("000002"));
        FAIL();
    } catch (const core::Erro& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Este produto possue movimentações entradas/saídas! Impossível excluí-lo!"));
    }
    EXPECT_EQ(comprometido(QStringLiteral("select CODIGO from c000025")), QStringList{QStringLiteral("000002")});
    EXPECT_EQ(comprometido(QStringLiteral("select CODPRODUTO from c000055")), QStringList{QStringLiteral("000002")});
    EXPECT_EQ(contar(QStringLiteral("select count(*) from UCLog where UCMsg = 'Excluiu Produto - P000001' and "
                                    "UCNivel = 3")),
              1);
}

TEST_F(Cadastro, GradeComparadaAoEstoqueAtual) {
    produto(QStringLiteral("000001"), QStringLiteral("CAMISA"));
    movimento(QStringLiteral("000001"), 10);
    // Replaces the product's two grid rows and compares their total with the stock of 10 left by
    // the movement: 4 + 4 = 8 is Menor, 4 + 6 = 10 is Igual, 4.1 + 6 = 10.1 is Maior. The numbers
    // can go into the SQL text because arg writes a double with a decimal point whatever the
    // locale.
    const auto grade = [&](double a, double b) {
        executar(QStringLiteral("delete from c000021"));
        executar(QStringLiteral("insert into c000021 (CODIGO, CODPRODUTO, ESTOQUE) values ('1', '000001', %1)").arg(a));
        executar(QStringLiteral("insert into c000021 (CODIGO, CODPRODUTO, ESTOQUE) values ('2', '000001', %1)").arg(b));
        return produtos::compararGrade(conexao, QStringLiteral("000001"));
    };
    EXPECT_EQ(grade(4, 4), produtos::ComparacaoGrade::Menor);
    EXPECT_EQ(grade(4, 6), produtos::ComparacaoGrade::Igual);
    EXPECT_EQ(grade(4.1, 6), produtos::ComparacaoGrade::Maior);
}

TEST_F(Cadastro, PromocaoRelampagoVencidaApagadaOuInativada) {
    produto(QStringLiteral("000001"), QStringLiteral("ORIGINAL"), QStringLiteral("789"));
    // The copy exists only in memory: 000007 is absent from the committed products listed at the
    // end. It keeps the name but takes the new code, and its barcode is generated from that code
    // instead of copying 789.
    const produtos::Produto copia = produtos::copiaPromocaoRelampago(conexao, QStringLiteral("000001"), QStringLiteral("000007"));
    EXPECT_EQ(copia.value("PRODUTO").toString(), QStringLiteral("ORIGINAL"));
    EXPECT_EQ(copia.value("CODIGO").toString(), QStringLiteral("000007"));
    EXPECT_EQ(copia.value("CODBARRA").toString(), QStringLiteral("9781000000078"));

    for (const QString& cod : {QStringLiteral("000002"), QStringLiteral("000003"), QStringLiteral("000004")})
        produto(cod, QStringLiteral("PROMO"));
    // With the cutoff at 11:00, the promotions dated 10:00 have ended and the one dated 12:00 has
    // not. Product 000001 has no promotion date and must be left alone.
    executar(QStringLiteral("update c000025 set DATA_PROMO_RELAMPAGO = '2024-03-01 10:00' where CODIGO in "
                            "('000002', '000003')"));
    executar(QStringLiteral("update c000025 set DATA_PROMO_RELAMPAGO = '2024-03-01 12:00' where CODIGO = '000004'"));
    // The two movements give 000003 a history, so it is made inactive where 000002, with none, is
    // deleted.
    movimento(QStringLiteral("000003"), 1);
    movimento(QStringLiteral("000003"), 1);

    // pending work on the main connection is neither committed nor lost
    db::Consulta(conexao, QStringLiteral("update c000025 set PRODUTO = 'PENDENTE' where CODIGO = '000001'")).executar();
    // The result counts deleted and inactivated products together, hence 2. It runs while conexao
    // holds an open change, so its own work has to be committed apart from that transaction: the
    // other connection must see 000002 gone but 000001 still as ORIGINAL.
    EXPECT_EQ(produtos::limparPromocoesRelampago(conexao, QDateTime(QDate(2024, 3, 1), QTime(11, 0))), 2);
    EXPECT_EQ(comprometido(QStringLiteral("select CODIGO, PRODUTO, SITUACAO from c000025 order by CODIGO")),
              (QStringList{QStringLiteral("000001|ORIGINAL|0"), QStringLiteral("000003|PROMO|1"),
                           QStringLiteral("000004|PROMO|0")}));
    conexao.desfazer();
}

// Covers three starting points for a count: a product with movements, an inactive one, and one
// whose balance row is gone.
TEST_F(Cadastro, ContagemGravaEstoqueESaldoNumaTransacaoPropria) {
    for (const QString& cod : {QStringLiteral("000001"), QStringLiteral("000002"), QStringLiteral("000003")})
        produto(cod, QStringLiteral("P"));
    executar(QStringLiteral("update c000025 set SITUACAO = 1 where CODIGO = '000002'"));
    movimento(QStringLiteral("000001"), 7);
    executar(QStringLiteral("delete from c000100 where CODPRODUTO = '000003'"));

    db::Consulta(conexao, QStringLiteral("insert into c000017 (CODIGO, GRUPO) values ('1', 'PENDENTE')")).executar();
    // The count replaces the current balance and leaves the movement totals alone: 000001 keeps
    // ENTRADAS 7 and ends with 3 in stock. For 000003 the missing balance row is created with 2.5.
    // The group inserted just above stays uncommitted, which the count of c000017 confirms.
    produtos::gravarContagem(conexao, {{QStringLiteral("000001"), 3}, {QStringLiteral("000002"), 0},
                                       {QStringLiteral("000003"), 2.5}});
    EXPECT_EQ(comprometido(QStringLiteral("select p.CODIGO, p.PRODUTO, p.ESTOQUE, s.ESTOQUE_INICIAL, s.ENTRADAS, "
                                          "s.SAIDAS, s.ESTOQUE_ATUAL from c000025 p join c000100 s on s.CODPRODUTO = "
                                          "p.CODIGO order by p.CODIGO")),
              (QStringList{QStringLiteral("000001|P|3|0|7|0|3"), QStringLiteral("000002|P|0|0|0|0|0"),
                           QStringLiteral("000003|P|2.5|0|0|0|2.5")}));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000017")), 0);
    conexao.desfazer();
    // NaN is refused with an error instead of being written as a stock quantity.
    EXPECT_THROW(produtos::gravarContagem(conexao, {{QStringLiteral("000001"), std::nan("")}}), core::Erro);
}

}  // namespace

#include "db/modelo_tabela.h"
#include "produtos/localizar.h"

namespace {

// A restriction to one group holds for the first list and for every search.
TEST_F(Cadastro, BuscaDeSubgrupoRestritaAoGrupo) {
    // All three names match the searches used below, and CAMISETAS belongs to the other group. Its
    // absence from a result can therefore only come from the group filter, not from the text.
    subgrupoCom(QStringLiteral("000001"), QStringLiteral("CAMISAS"), {});
    subgrupoCom(QStringLiteral("000001"), QStringLiteral("CALCAS"), {});
    subgrupoCom(QStringLiteral("000002"), QStringLiteral("CAMISETAS"), {});
    conexao.confirmar();
    core::DefinicaoBusca def = produtos::buscaSubgrupo();
    db::ModeloTabela modelo;
    // The model loads its rows in blocks and rowCount covers only those loaded, so the rest is
    // fetched before the names are collected. The order is kept, because the lists are expected in
    // name order.
    const auto nomes = [&] {
        while (modelo.canFetchMore({}))
            modelo.fetchMore({});
        QStringList r;
        for (int i = 0; i < modelo.rowCount(); ++i)
            r << modelo.valor(i, QStringLiteral("SUBGRUPO")).toString();
        return r;
    };
    // While valorFiltro is not set, the list covers every group.
    core::abrirListaInicial(conexao, def, modelo);
    EXPECT_EQ(nomes(), (QStringList{"CALCAS", "CAMISAS", "CAMISETAS"}));

    def.valorFiltro = QStringLiteral("000001");
    core::abrirListaInicial(conexao, def, modelo);
    EXPECT_EQ(nomes(), (QStringList{"CALCAS", "CAMISAS"}));
    core::pesquisar(conexao, def, QStringLiteral("SUBGRUPO"), core::Referencia::Inicio, QStringLiteral("cam"), modelo);
    EXPECT_EQ(nomes(), QStringList{"CAMISAS"});
    core::pesquisar(conexao, def, QStringLiteral("SUBGRUPO"), core::Referencia::Parte, QStringLiteral("s"), modelo);
    EXPECT_EQ(nomes(), (QStringList{"CALCAS", "CAMISAS"}));
    // An empty search text brings back the whole list of the group, not an empty one and not that
    // of all groups.
    core::pesquisar(conexao, def, QStringLiteral("SUBGRUPO"), core::Referencia::Inicio, {}, modelo);
    EXPECT_EQ(nomes(), (QStringList{"CALCAS", "CAMISAS"}));
}

}  // namespace

#include "produtos/localizar_produto.h"

namespace {

// Four products cover the cases: two active ones with a balance, one inactive, and one active
// without a balance row. The grid row gives 000002 a second barcode, 5550001, by which it must
// also be found.
TEST_F(Cadastro, BuscaDeProdutosComSaldoSituacaoEGrade) {
    produto(QStringLiteral("000001"), QStringLiteral("PARAFUSO SEXTAVADO"), QStringLiteral("7891"));
    produto(QStringLiteral("000002"), QStringLiteral("PORCA SEXTAVADA"), QStringLiteral("7892"));
    produto(QStringLiteral("000003"), QStringLiteral("ARRUELA"), QStringLiteral("7893"));
    produto(QStringLiteral("000004"), QStringLiteral("PARAFUSO SEM SALDO"));
    executar(QStringLiteral("update c000025 set SITUACAO = 1 where CODIGO = '000003'"));
    executar(QStringLiteral("delete from c000100 where CODPRODUTO = '000004'"));
    executar(QStringLiteral("insert into c000021 (CODIGO, CODPRODUTO, CODBARRA, ESTOQUE) values ('1', '000002', "
                            "'5550001', 0)"));

    using produtos::ModoProduto;
    using produtos::SituacaoProduto;
    using R = core::Referencia;
    // A non-empty text that matches nothing falls back to the full list for the chosen situation:
    // SEXTAVAD starts no name and 100% is in none, so both give the two active products with a
    // balance. An empty text gives no rows. The asterisk asks for the full list directly.
    const struct {
        ModoProduto modo;
        R ref;
        const char* texto;
        SituacaoProduto situacao;
        QStringList codigos;
    } casos[] = {
        {ModoProduto::Nome, R::Inicio, "paraf", SituacaoProduto::Ativos, {"000001"}},  // no balance row: never
        {ModoProduto::Nome, R::Parte, "SEXTAVAD", SituacaoProduto::Ativos, {"000001", "000002"}},
        {ModoProduto::Nome, R::Inicio, "SEXTAVAD", SituacaoProduto::Ativos, {"000001", "000002"}},  // no match: all
        {ModoProduto::Nome, R::Inicio, "*", SituacaoProduto::Todos, {"000001", "000002", "000003"}},
        {ModoProduto::Nome, R::Inicio, "*", SituacaoProduto::Inativos, {"000003"}},
        {ModoProduto::CodBarras, R::Inicio, "7892", SituacaoProduto::Ativos, {"000002"}},
        {ModoProduto::CodBarras, R::Inicio, "555", SituacaoProduto::Ativos, {"000002"}},  // a grid item's barcode
        {ModoProduto::Codigo, R::Parte, "3", SituacaoProduto::Todos, {"000003"}},
        {ModoProduto::Nome, R::Parte, "", SituacaoProduto::Todos, {}},
        {ModoProduto::Nome, R::Parte, "100%", SituacaoProduto::Ativos, {"000001", "000002"}},
    };
    db::ModeloTabela modelo;
    for (const auto& k : casos) {
        produtos::pesquisarProdutos(conexao, k.modo, k.ref, QString::fromLatin1(k.texto), k.situacao, modelo);
        while (modelo.canFetchMore({}))
            modelo.fetchMore({});
        QStringList codigos;
        for (int i = 0; i < modelo.rowCount(); ++i)
            codigos << modelo.valor(i, QStringLiteral("CODIGO")).toString();
        // Sorted so that the comparison is about which products were found, not the order in which
        // the search lists them.
        codigos.sort();
        EXPECT_EQ(codigos, k.codigos) << k.texto;
    }
}

}  // namespace

namespace {

// The first block of a search reads the rows it shows, along the name's
// order, and no more: a match stored after thousands of others, but first
// by name, costs no walk over those others to learn that something matched.
// (Without the kept pieces, as on a database not yet brought up to date, the
// text is compared row by row.)
TEST_F(Cadastro, BuscaDeProdutoPorParteLeSoOPrimeiroBloco) {
    // Must run before the search, so that it takes the path that compares the text row by row. The
    // 3000 ZINCO rows are stored first and do not match; the 120 ARRUELA LISA rows come after them
    // but lead by name, and are more than one block of 100.
    core::DescartarBuscaParte(conexao);
    conexao.executar(QStringLiteral("execute block as declare i integer = 0; begin while (i < 3000) do begin "
                                    "insert into c000025 (CODIGO, PRODUTO, PRECOVENDA, ESTOQUE, SITUACAO) values "
                                    "(lpad(:i + 1, 6, '0'), 'ZINCO ' || :i, 10, 0, 0); i = i + 1; end end"));
    conexao.executar(QStringLiteral("execute block as declare i integer = 0; begin while (i < 120) do begin "
                                    "insert into c000025 (CODIGO, PRODUTO, PRECOVENDA, ESTOQUE, SITUACAO) values "
                                    "(lpad(:i + 5001, 6, '0'), 'ARRUELA LISA ' || :i, 10, 0, 0); i = i + 1; end end"));
    conexao.confirmar();
    db::ModeloTabela modelo;
    // The counter covers the connection's earlier reads too, so only the difference around the
    // search is used. Any other query on conexao between the two readings would be counted as part
    // of it.
    const qint64 antes = teste::linhasLidas(conexao);
    produtos::pesquisarProdutos(conexao, produtos::ModoProduto::Nome, core::Referencia::Parte,
                                QStringLiteral("LISA"), produtos::SituacaoProduto::Ativos, modelo);
    const qint64 lidas = teste::linhasLidas(conexao) - antes;
    // No fetchMore is called here, so this is the first block alone. Showing 100 products takes
    // about 200 reads, a product and its balance for each, which leaves room under the limit of
    // 500, while a walk over the 3000 other rows would go far past it.
    ASSERT_EQ(modelo.rowCount(), 100);
    EXPECT_EQ(modelo.valor(0, QStringLiteral("PRODUTO")).toString(), QStringLiteral("ARRUELA LISA 0"));
    // a product row and its balance row for each shown, and the next
    EXPECT_LT(lidas, 500);
}

// The simplified screen's name search: every product, with or without a
// balance row, the text a parameter whatever it holds.
TEST_F(Cadastro, ListaDeProdutosPorNomeSemAcentoEmOrdem) {
    // The names mix case and accents on purpose. Product 000003 loses its balance row and must
    // still be found, unlike in pesquisarProdutos.
    produto(QStringLiteral("000001"), QStringLiteral("PÃO DE QUEIJO"));
    produto(QStringLiteral("000002"), QStringLiteral("pao francês"));
    produto(QStringLiteral("000003"), QStringLiteral("QUEIJO MINAS"));
    produto(QStringLiteral("000004"), QStringLiteral("COPO D'AGUA"));
    produto(QStringLiteral("000005"), QStringLiteral("ABACAXI"));
    executar(QStringLiteral("delete from c000100 where CODPRODUTO = '000003'"));

    using R = core::Referencia;
    // Here a text without a match leaves the list empty, with no fall back to all products, so the
    // quote and percent cases show that such characters are compared literally. A text of spaces
    // alone finds nothing. PÃO DE QUEIJO comes before pao francês because the order ignores case
    // and accents.
    const struct {
        R ref;
        const char* texto;
        QStringList codigos;  // in the list's order
    } casos[] = {
        {R::Inicio, "pao", {"000001", "000002"}},
        {R::Inicio, "PÃO F", {"000002"}},
        {R::Inicio, "QUEIJO", {"000003"}},
        {R::Parte, "queijo", {"000001", "000003"}},
        {R::Parte, "d'ag", {"000004"}},
        {R::Parte, "' or 1=1 --", {}},
        {R::Parte, "%", {}},
        {R::Inicio, "  ", {}},
    };
    db::ModeloTabela modelo;
    for (const auto& k : casos) {
        // The texts hold accents, so they are decoded as UTF-8. The codes found are not sorted
        // afterwards, because the order is part of what is checked.
        produtos::pesquisarProdutosPorNome(conexao, k.ref, QString::fromUtf8(k.texto), modelo);
        while (modelo.canFetchMore({}))
            modelo.fetchMore({});
        QStringList codigos;
        for (int i = 0; i < modelo.rowCount(); ++i)
            codigos << modelo.valor(i, QStringLiteral("CODIGO")).toString();
        EXPECT_EQ(codigos, k.codigos) << k.texto;
    }
    produtos::pesquisarProdutosPorNome(conexao, R::Inicio, QStringLiteral("abac"), modelo);
    ASSERT_EQ(modelo.rowCount(), 1);
    EXPECT_EQ(modelo.valor(0, QStringLiteral("PRECOVENDA")).toDouble(), 10.0);
}

// Every product lookup finds a name typed without its accents (as the
// client and city lookups always did): by name, from the start or any part,
// in the sale's item search and in the parts lookup.
TEST_F(Cadastro, BuscasDeProdutoIgnoramAcentos) {
    produto(QStringLiteral("000001"), QStringLiteral("FEIJÃO CARIOCA 1KG"));
    produto(QStringLiteral("000002"), QStringLiteral("ARROZ AGULHINHA"));
    produto(QStringLiteral("000003"), QStringLiteral("ÉGUA DE MADEIRA"));

    using R = core::Referencia;
    // Accents may be missing on either side: feijao finds FEIJÃO, and feijão finds it as well.
    // Exactly one code is expected each time, so the fall back to all products, which would list
    // three, cannot pass for a match.
    const struct {
        R ref;
        const char* texto;
        QStringList codigos;
    } casos[] = {
        {R::Inicio, "feijao", {"000001"}},
        {R::Parte, "JAO CARIOCA", {"000001"}},
        {R::Parte, "feijão", {"000001"}},
        {R::Inicio, "EGUA", {"000003"}},
        {R::Parte, "agulhinha", {"000002"}},
    };
    db::ModeloTabela modelo;
    for (const auto& k : casos) {
        produtos::pesquisarProdutos(conexao, produtos::ModoProduto::Nome, k.ref, QString::fromUtf8(k.texto),
                                    produtos::SituacaoProduto::Ativos, modelo);
        QStringList codigos;
        for (int i = 0; i < modelo.rowCount(); ++i)
            codigos << modelo.valor(i, QStringLiteral("CODIGO")).toString();
        EXPECT_EQ(codigos, k.codigos) << k.texto;
    }

    // the sale's item field holds upper case
    for (const char* t : {"FEIJAO", "ÉGUA", "EGUA DE"}) {
        const produtos::BuscaProduto b = produtos::buscarProduto(conexao, QString::fromUtf8(t), true);
        // Asserted, not just expected, because the next line reads through b.produto, which needs
        // a product to have been found.
        ASSERT_EQ(b.resultado, produtos::BuscaProduto::Resultado::Produto) << t;
        EXPECT_NE(b.produto->codigo, QStringLiteral("000002")) << t;
    }

    produtos::FiltroAuto f;
    f.produto = QStringLiteral("FEIJAO");
    const QList<produtos::LinhaAuto> parte = produtos::pesquisarAuto(conexao, f);
    ASSERT_EQ(parte.size(), 1);
    EXPECT_EQ(parte.front().codigo, QStringLiteral("000001"));
    // The same filter is used again with inicio set, so the name must now begin with the text:
    // egua has to match ÉGUA DE MADEIRA at its first letter, accent and case aside.
    f.produto = QStringLiteral("egua");
    f.inicio = true;
    EXPECT_EQ(produtos::pesquisarAuto(conexao, f).size(), 1);
}

}  // namespace
