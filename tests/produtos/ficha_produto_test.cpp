/*
 * Tests the product record's functions against a test database, with no window involved: movement
 * kinds and their texts, tax situation, movement listings, code lookups, stock totals and the
 * simplified save. The fixture opens three connections to the one database and seeds rows through
 * the explicit one, committing after each statement so that the others can see them. What a save
 * left behind is read back over a connection opened just for that query, so work still uncommitted
 * cannot pass for saved. The first two tests need no database and run without the fixture.
 */
#include "core/erro.h"
#include "produtos/ficha_produto.h"
#include "produtos/ficha_ramo.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

namespace {

// The test database is declared before the connections, so C++ destroys it after them: the
// connections go first, then the database they were using. Keep that order when adding members.
class Ficha : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    db::Conexao conn{db::Modo::Espera};

    void SetUp() override {
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        conn.abrir(banco.parametros());
    }
    // The save needs all three connections, in the order explicit, auto-commit, waiting, and SetUp
    // has opened them before a test body can call this.
    produtos::ConexoesProduto c() { return {conexao, econexao2, conn, 7}; }
    // The temporary query is gone by the end of its statement, before the commit. Committing each
    // time also means that no open transaction of the fixture holds a seeded row when a save on
    // another connection wants it.
    void executar(const QString& sql) {
        db::Consulta(conexao, sql).executar();
        conexao.confirmar();
    }
    // Gives one text per row, its fields joined by a bar, as in "000009|000123|7890001". The rows
    // come in whatever order the query yields, so a test that expects several needs its own ORDER
    // BY.
    QStringList comprometido(const QString& sql) {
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
    // Writes one stock movement with a unit price of 2, so 10 pieces total 20. MOVIMENTO_ESTOQUE
    // gets a minus sign for kinds 2 and 17 alone: any other exit kind, such as 4, would be seeded
    // as if it added stock, and needs adding to that condition first.
    void movimento(const char* codigo, const char* produto, int tipo, const char* data, double qtde,
                   const char* cliente = "", const char* fornecedor = "") {
        db::Consulta q(conexao, QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, DATA, QTDE, "
                                               "MOVIMENTO_ESTOQUE, UNITARIO, TOTAL, CODCLIENTE, CODFORNECEDOR) values "
                                               "(:C, :P, :M, :D, :Q, :S, 2, :T, :CL, :F)"));
        q.param(QStringLiteral("C"), QString::fromLatin1(codigo))
            .param(QStringLiteral("P"), QString::fromLatin1(produto))
            .param(QStringLiteral("M"), tipo)
            .param(QStringLiteral("D"), QDateTime::fromString(QString::fromLatin1(data), Qt::ISODate))
            .param(QStringLiteral("Q"), qtde)
            .param(QStringLiteral("S"), tipo == 2 || tipo == 17 ? -qtde : qtde)
            .param(QStringLiteral("T"), qtde * 2)
            .param(QStringLiteral("CL"), QString::fromLatin1(cliente))
            .param(QStringLiteral("F"), QString::fromLatin1(fornecedor));
        q.executar();
        conexao.confirmar();
    }
};

// The kind lists offer the texts the screens always had, with the kinds of
// the one kind table (12 reverses a raw-material write-off: an entry).
TEST(TabelasDaFicha, ListasEDescricoes) {
    // The texts are compared whole and in order. Kinds below 10 are written with spaces round the
    // hyphen and the two-digit ones without, and both forms have to be read back into a number, as
    // the two checks on 17 and 7 show.
    EXPECT_EQ(produtos::opcoesMovimentos(false),
              (QStringList{"** TODAS AS ENTRADAS **", "0 - IMPLANTAÇÃO DE SALDO", "1 - COMPRA", "7 - DEVOL.DE VENDA",
                           "8 - RETORNO SERIAL", "10-ACERTO ESTOQUE", "12-ESTORNA MATÉRIA-PRIMA",
                           "13-ENTRADA PRODUTO ACABADO", "16-ENTRADA DA RENTABILIDADE"}));
    EXPECT_EQ(produtos::opcoesMovimentos(true),
              (QStringList{"** TODAS AS SAÍDAS **", "2 - VENDA", "3 - DEVOL.DE COMPRA", "4 - SAÍDA",
                           "5 - BAIXA DE SERIAL", "6 - EXCLUSÃO SERIAL", "9 - VENDA EM O.S", "11-BAIXA MATÉRIA-PRIMA",
                           "14-ESTORNA PRODUTO ACABADO", "15-BAIXA PARA RENTABILIDADE", "17-INSTALAÇÃO",
                           "18-GARANTIA DE SERVIÇO", "19-SAIDA PARA OFICINA", "20-DOAÇÃO",
                           "99-SAIDA SEM BAIXAR ESTOQUE"}));
    EXPECT_EQ(produtos::movimentoDaOpcao(QStringLiteral("17-INSTALAÇÃO")), 17);
    EXPECT_EQ(produtos::movimentoDaOpcao(QStringLiteral("7 - DEVOL.DE VENDA")), 7);
    // The first line of each list carries no number and gives nullopt, which the listing takes as
    // no filter by kind.
    EXPECT_EQ(produtos::movimentoDaOpcao(QStringLiteral("** TODAS AS SAÍDAS **")), std::nullopt);

    // A description depends on the side as well as the kind: 99 reads differently among exits and
    // entries. Kinds 22 and 24 are in neither list above and are still accepted here; 24 as an
    // exit and 21 as an entry give an empty text, not an error.
    const struct {
        int tipo;
        bool saida;
        const char* descricao;
    } casos[] = {
        {17, true, "INSTALAÇÃO/TRANSFÊNCIA"}, {99, true, "SEM BAIXA DE ESTOQUE"}, {99, false, "SAÍDA SEM BAIXAR ESTOQUE"},
        {22, false, "DEVOLUCAO P/ FORNECEDOR"}, {24, true, ""},  {2, true, "VENDA"}, {21, false, ""},
    };
    for (const auto& k : casos)
        EXPECT_EQ(produtos::descricaoMovimentoFicha(k.tipo, k.saida), QString::fromUtf8(k.descricao)) << k.tipo;
}

// An empty CST gives T, the same as "000", so a product without the code still gets a tax
// situation.
TEST(TabelasDaFicha, SituacaoTributariaDoCst) {
    const struct {
        const char* cst;
        const char* situacao;
    } casos[] = {{"060", "F"}, {"010", "F"}, {"070", "F"}, {"040", "I"}, {"030", "I"}, {"041", "N"}, {"050", "N"},
                 {"051", "N"}, {"090", "N"}, {"102", "T"}, {"000", "T"}, {"", "T"}};
    for (const auto& k : casos)
        EXPECT_EQ(produtos::situacaoTributaria(QString::fromLatin1(k.cst)), QString::fromLatin1(k.situacao)) << k.cst;
}

// One product's kinds within the period, both days whole; names of supplier
// and client; the total of the quantities.
TEST_F(Ficha, EntradasESaidasDoPeriodo) {
    executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, ESTOQUE) values ('000001', 'A', 0)"));
    executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, ESTOQUE) values ('000002', 'B', 0)"));
    executar(QStringLiteral("insert into c000009 (CODIGO, NOME) values ('000005', 'DISTRIBUIDORA')"));
    executar(QStringLiteral("insert into c000007 (CODIGO, NOME, APELIDO) values ('000007', 'JOSE DA SILVA', 'ZE')"));
    // Movement 1 falls on the first instant of the period and movement 3 at 23:30 of its last day.
    // A search that stopped at midnight of the 31st would lose movement 3.
    movimento("1", "000001", 1, "2026-03-01T00:00:00", 10, "", "000005");
    movimento("2", "000001", 2, "2026-03-10T10:00:00", 2, "000007");
    movimento("3", "000001", 17, "2026-03-31T23:30:00", 1, "000007");
    movimento("4", "000001", 2, "2026-04-01T00:00:00", 5);   // after the period
    movimento("5", "000002", 2, "2026-03-05T00:00:00", 3);   // another product
    movimento("6", "000001", 12, "2026-03-15T00:00:00", 4);  // reverse of a raw-material write-off
    const QDate de(2026, 3, 1), ate(2026, 3, 31);

    // Movements 1 and 6 are the entries, 10 + 4 = 14. Kind 12 counts here although its name speaks
    // of raw material, because reversing a write-off puts stock back.
    const produtos::ListaMovimentos entradas = produtos::listarMovimentos(conexao, {"000001", de, ate, false, {}});
    ASSERT_EQ(entradas.linhas.size(), 2);
    EXPECT_EQ(entradas.linhas.at(0).fornecedor, QStringLiteral("DISTRIBUIDORA"));
    EXPECT_EQ(entradas.linhas.at(1).movimento, 12);
    EXPECT_DOUBLE_EQ(entradas.totalQtde, 14);

    // The total adds QTDE, 2 + 1 = 3, and not the signed stock column, which holds -2 and -1 for
    // the same rows.
    const produtos::ListaMovimentos saidas = produtos::listarMovimentos(conexao, {"000001", de, ate, true, {}});
    ASSERT_EQ(saidas.linhas.size(), 2);
    EXPECT_EQ(saidas.linhas.at(0).cliente, QStringLiteral("JOSE DA SILVA"));
    EXPECT_DOUBLE_EQ(saidas.totalQtde, 3);

    // The kind comes from the text on the screen's list, turned into 17. That leaves movement 3
    // alone, whose total is 1 piece at 2.
    const produtos::ListaMovimentos instalacao =
        produtos::listarMovimentos(conexao, {"000001", de, ate, true, produtos::movimentoDaOpcao(QStringLiteral("17-INSTALAÇÃO"))});
    ASSERT_EQ(instalacao.linhas.size(), 1);
    EXPECT_EQ(instalacao.linhas.at(0).descricao, QStringLiteral("INSTALAÇÃO/TRANSFÊNCIA"));
    EXPECT_EQ(instalacao.linhas.at(0).total, core::Moeda::deDouble(2));
}

// Typed codes are padded and looked for in their table (the CSOSN codes come
// with every new database); a subgroup counts only within the product's group.
TEST_F(Ficha, CodigosConferidosNaTabela) {
    executar(QStringLiteral("insert into c000017 (CODIGO, GRUPO) values ('000012', 'FERRAGENS')"));
    executar(QStringLiteral("insert into c000018 (CODIGO, SUBGRUPO, CODGRUPO) values ('000003', 'PARAFUSOS', '000012')"));
    executar(QStringLiteral("insert into NCM (NCM, DESCRICAO, CEST) values ('73181500', 'PARAFUSOS', '1000100')"));
    using produtos::CampoCodigo;
    EXPECT_TRUE(produtos::codigoCadastrado(conexao, CampoCodigo::Grupo, QStringLiteral("000012")));
    // The lookup compares the code as it is given: "12" is not found although "000012" exists.
    // Whoever calls it has to pad the typed code first.
    EXPECT_FALSE(produtos::codigoCadastrado(conexao, CampoCodigo::Grupo, QStringLiteral("12")));
    EXPECT_TRUE(produtos::codigoCadastrado(conexao, CampoCodigo::Subgrupo, QStringLiteral("000003"), QStringLiteral("000012")));
    EXPECT_FALSE(produtos::codigoCadastrado(conexao, CampoCodigo::Subgrupo, QStringLiteral("000003"), QStringLiteral("000013")));
    EXPECT_TRUE(produtos::codigoCadastrado(conexao, CampoCodigo::Ncm, QStringLiteral("73181500")));
    EXPECT_EQ(produtos::cestDoNcm(conexao, QStringLiteral("73181500")), QStringLiteral("1000100"));
    EXPECT_TRUE(produtos::codigoCadastrado(conexao, CampoCodigo::Csosn, QStringLiteral("102")));
    // Relies on a new database having no brand 000001.
    EXPECT_FALSE(produtos::codigoCadastrado(conexao, CampoCodigo::Marca, QStringLiteral("000001")));
    // CSOSN codes have three digits where the groups above have six, so the padding must take its
    // width from the kind of field.
    EXPECT_EQ(produtos::larguraCodigo(CampoCodigo::Csosn), 3);
    EXPECT_EQ(produtos::mensagemCodigoAusente(CampoCodigo::Grupo), QStringLiteral("Grupo não cadastrado!"));
    executar(QStringLiteral("insert into c000030 (CFOP, NATUREZA, TIPO) values ('5102', 'VENDA DE MERCADORIA', 2)"));
    EXPECT_EQ(produtos::naturezaCfop(conexao, QStringLiteral("5102")), QStringLiteral("VENDA DE MERCADORIA"));
    // An unknown CFOP gives nullopt, which keeps it apart from a CFOP whose description is empty.
    EXPECT_EQ(produtos::naturezaCfop(conexao, QStringLiteral("5101")), std::nullopt);
}

// Current stock times cost and times sale price, over the products with a
// balance row; each product's figure to four decimals.
TEST_F(Ficha, TotalizarEstoque) {
    // A and B together give a cost of 3 × 0,1 + 2,5 × 4 = 10,3 and a sale value of 3 × 1,5 + 2,5 ×
    // 10 = 29,5.
    executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, ESTOQUE, PRECOCUSTO, PRECOVENDA) values "
                            "('000001', 'A', 3, 0.1, 1.5)"));
    executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, ESTOQUE, PRECOCUSTO, PRECOVENDA) values "
                            "('000002', 'B', 2.5, 4, 10)"));
    executar(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, ESTOQUE, PRECOCUSTO, PRECOVENDA) values "
                            "('000003', 'C', 1, 7, 9)"));
    // Inserting a product also creates its balance row, so the row has to be removed to get a
    // product without one. If C still counted, the totals would be 17,3 and 38,5.
    executar(QStringLiteral("delete from c000100 where CODPRODUTO = '000003'"));
    const produtos::TotaisEstoque t = produtos::totalizarEstoque(conexao);
    EXPECT_EQ(t.custo, core::Moeda::deDouble(10.3));
    EXPECT_EQ(t.venda, core::Moeda::deDouble(29.5));
}

// The simplified save: checks in order, the code as barcode, ESTOQUE only
// when adding, extra barcodes in the same posting, and a failure that
// leaves nothing written.
TEST_F(Ficha, GravacaoSimplificada) {
    // Price, name and PIS/COFINS all start out missing, so each check below can be seen to fire
    // before the next one. The barcode is left empty for the save to fill.
    produtos::Produto p{{"CODIGO", "000123"}, {"PRODUTO", ""}, {"PRECOVENDA", 0.0}, {"PISCOFINS", ""},
                        {"CODBARRA", ""},      {"ESTOQUE", 5.0}, {"TIPO", produtos::tipoGravado(2)}};
    // Tries to save a copy, so that p holds just what the test put there, and gives the column the
    // refusal names, or an empty text if the save went through.
    const auto erro = [&] {
        try {
            produtos::Produto copia = p;
            produtos::GravacaoSimplificada o;
            o.novo = true;
            produtos::gravarProdutoSimplificado(c(), copia, o);
        } catch (const produtos::ErroProduto& e) {
            return e.coluna;
        }
        return QString();
    };
    EXPECT_EQ(erro(), QStringLiteral("PRECOVENDA"));
    p[QStringLiteral("PRECOVENDA")] = -1.0;  // a negative price is a price
    EXPECT_EQ(erro(), QStringLiteral("PRODUTO"));
    p[QStringLiteral("PRODUTO")] = QStringLiteral("ARRUELA");
    EXPECT_EQ(erro(), QStringLiteral("PISCOFINS"));
    p[QStringLiteral("PISCOFINS")] = QStringLiteral("N");

    produtos::GravacaoSimplificada novo;
    novo.novo = true;
    novo.hoje = QDate(2026, 5, 4);
    // The extra barcode names no product: the save gives it the code of the product being written,
    // 000123.
    novo.extras = QList<produtos::CodigoBarrasExtra>{{"000009", "7890001"}};
    produtos::gravarProdutoSimplificado(c(), p, novo);
    // The empty barcode became 123, the code without its zeros. The single row also shows that the
    // three refused attempts wrote nothing.
    EXPECT_EQ(comprometido(QStringLiteral("select CODBARRA, ESTOQUE, TIPO, USA_GRADE, USA_SERIAL, "
                                          "cast(ULTIMA_ALTERACAO as date) from c000025")),
              QStringList{"123|5|Materia-Prima|0|0|2026-05-04"});
    EXPECT_EQ(comprometido(QStringLiteral("select CODIGO, CODPRODUTO, CODBARRA from c000055")),
              QStringList{"000009|000123|7890001"});
    // The type is stored as text and chosen by position, so the text written for position 2 has to
    // lead back to position 2.
    EXPECT_EQ(produtos::indiceTipoSimplificado(QStringLiteral("Materia-Prima")), 2);

    // an alteration leaves ESTOQUE and, without the panel, the extra barcodes
    p[QStringLiteral("ESTOQUE")] = 99.0;
    p[QStringLiteral("CODBARRA")] = QStringLiteral("VARIOS");
    // The row as it was read goes along with the alteration, by address, so it must outlive the
    // save. The stock of 99 is ignored and stays 5, while the barcode, no longer empty, is written
    // as typed.
    const produtos::Produto lido = produtos::lerProduto(conexao, QStringLiteral("000123"));
    produtos::GravacaoSimplificada alteracao;
    alteracao.lido = &lido;
    produtos::gravarProdutoSimplificado(c(), p, alteracao);
    EXPECT_EQ(comprometido(QStringLiteral("select ESTOQUE, CODBARRA from c000025")), QStringList{"5|VARIOS"});
    EXPECT_EQ(comprometido(QStringLiteral("select count(*) from c000055")), QStringList{"1"});
    EXPECT_TRUE(produtos::codigoBarrasExtraExiste(conexao, QStringLiteral("7890001")));
    // The last argument names an extra barcode row to leave out. 7890001 belongs to 000009, so it
    // is no duplicate while that same row is being edited.
    EXPECT_FALSE(produtos::codigoBarrasExtraExiste(conexao, QStringLiteral("7890001"), QStringLiteral("000009")));

    // the product went away on another workstation: the barcodes the panel
    // left are not written either
    const produtos::Produto relido = produtos::lerProduto(conexao, QStringLiteral("000123"));
    // Deleting the product leaves its row in c000055, so a count of 1 is the right starting point
    // for the check at the end.
    executar(QStringLiteral("delete from c000025"));
    produtos::GravacaoSimplificada semBarras;
    semBarras.lido = &relido;
    // An empty list differs from a list left unset: it is a panel that was opened and has no
    // barcodes in it. The row still there after the exception shows that this part of the posting
    // was not kept either.
    semBarras.extras = QList<produtos::CodigoBarrasExtra>{};
    EXPECT_THROW(produtos::gravarProdutoSimplificado(c(), p, semBarras), core::Erro);
    EXPECT_EQ(comprometido(QStringLiteral("select count(*) from c000055")), QStringList{"1"});
}

}  // namespace
