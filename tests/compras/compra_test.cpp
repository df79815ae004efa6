/*
 * Exercises the life of a purchase note against a real test database: header, items, checking,
 * posting, instalments, listing, cancelling and deleting, and then the item screen's full save.
 * Most tests fill a Compra through the fixture, save items, let conferir choose the kind of
 * posting and pass that to postar. Compra works on an explicit transaction plus an auto-commit
 * connection, while the checks read through a connection of their own and so see committed rows
 * alone. Questions to the user go to a scripted dialog whose answers are queued before the call.
 * Stock is held in several tables, and the tests follow each of them through saving, altering and
 * undoing.
 */
#include "compras/calculo_item.h"
#include "compras/compra.h"
#include "compras/item_compra.h"
#include "compras/preco_compra.h"

#include "core/codigos.h"
#include "core/formatos.h"
#include "core/instalacao.h"
#include "db/erro.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "vendas/itens_venda.h"

#include <gtest/gtest.h>

namespace {

using compras::Compra;
using compras::GravacaoItem;
using compras::ItemEntrada;
using compras::Recusa;
using core::Moeda;

Moeda reais(double v) { return Moeda::deDouble(v); }

// The entry date of the notes. preencher() sets an earlier emission date, which lets a test tell
// which of the two was written.
const QDate kHoje{2026, 3, 10};

// A new installation's database (the set-up's seed rows on top of the
// tables): a first purchase finds its model, entry CFOP and CST there.
TEST(InstalacaoNova, CompraEncontraModeloCfopECstSemeados) {
    teste::BancoTeste banco;
    db::Conexao c{db::Modo::Explicito};
    c.abrir(banco.parametros());
    // The test database already has its tables, so the principal folder is taken off the list
    // along with relatorio before the remaining ones are applied.
    QStringList seeds = core::pastasBancoPrincipal();
    seeds.removeAll(QStringLiteral("principal"));
    seeds.removeAll(QStringLiteral("relatorio"));
    core::aplicarEsquema(c, seeds);

    for (const char* m : {"01", "1A", "02", "55", "65"})
        EXPECT_TRUE(compras::lerModelo(c, QLatin1String(m))) << m;
    EXPECT_EQ(compras::lerModelo(c, QStringLiteral("55"))->sigla, QStringLiteral("NFE"));
    EXPECT_TRUE(compras::cfopDeEntrada(c, QStringLiteral("1102")));
    EXPECT_TRUE(compras::cfopDeEntrada(c, QStringLiteral("2102")));
    EXPECT_FALSE(compras::cfopDeEntrada(c, QStringLiteral("5102")));
    // The first digit is the origin and the other two are the taxation code, so 260 is origin 2
    // with code 60.
    EXPECT_EQ(compras::descricaoCst(c, QStringLiteral("000")), QStringLiteral("Tributada integralmente (origem 0)"));
    EXPECT_EQ(compras::descricaoCst(c, QStringLiteral("260")),
              QStringLiteral("ICMS cobrado anteriormente por substituição tributária (origem 2)"));

    // every CFOP is an entry (1, 2, 3) or an exit (5, 6, 7) by its first digit, and named
    db::Consulta q(c, QStringLiteral("select count(*) from c000030 where NATUREZA is null or TIPO <> "
                                     "case when CFOP starting with '1' or CFOP starting with '2' or "
                                     "CFOP starting with '3' then 1 else 2 end"));
    // The query counts the rows that break either rule, so 0 is the good result. An empty table
    // would also give 0; the total further down rules that out.
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.valor(0).toInt(), 0);
    db::Consulta cst(c, QStringLiteral("select count(*) from c000083"));
    ASSERT_TRUE(cst.proxima());
    EXPECT_EQ(cst.valor(0).toInt(), 9 * 11);  // origins 0 to 8 by the eleven taxation codes

    // the whole CFOP table, not only the common codes: each group, with its official description; the group
    // headings and the codes a group has only within the state are not there
    db::Consulta total(c, QStringLiteral("select count(*) from c000030"));
    ASSERT_TRUE(total.proxima());
    EXPECT_EQ(total.valor(0).toInt(), 584);
    const struct {
        const char* cfop;
        const char* natureza;  // null: not a code
    } codigos[] = {
        {"1253", "Compra de energia elétrica por estabelecimento comercial"},
        {"1360", "Aquisição de serviço de transporte por contribuinte substituto em relação ao serviço de transporte"},
        {"1452", "Retorno de insumo não utilizado na produção"},
        {"1604", "Lançamento do crédito relativo à compra de bem para o ativo imobilizado"},
        {"2664", "Retorno de combustível ou lubrificante remetido para armazenagem"},
        {"3930", "Lançamento efetuado a título de entrada de bem sob amparo de regime especial aduaneiro de admissão "
                 "temporária"},
        {"5307", "Prestação de serviço de comunicação a não contribuinte"},
        {"5405", "Venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime "
                 "de substituição tributária, na condição de contribuinte substituído"},
        {"5929", "Lançamento efetuado em decorrência de emissão de documento fiscal relativo a operação ou prestação "
                 "também registrada em equipamento Emissor de Cupom Fiscal - ECF"},
        {"6107", "Venda de produção do estabelecimento, destinada a não contribuinte"},
        {"6404", "Venda de mercadoria sujeita ao regime de substituição tributária, cujo imposto já tenha sido retido "
                 "anteriormente"},
        {"7358", "Prestação de serviço de transporte"},
        {"5100", nullptr},
        {"6405", nullptr},
        {"2926", nullptr},
    };
    for (const auto& k : codigos) {
        // Looked up one by one because the total alone would not notice a code swapped for another
        // or given the wrong description.
        db::Consulta q(c, QStringLiteral("select NATUREZA from c000030 where CFOP = :C"));
        q.param(QStringLiteral("C"), QString::fromLatin1(k.cfop));
        // Codes without a description must have no row at all, so there is nothing further to
        // compare.
        if (!k.natureza) {
            EXPECT_FALSE(q.proxima()) << k.cfop;
            continue;
        }
        ASSERT_TRUE(q.proxima()) << k.cfop;
        EXPECT_EQ(q.texto(QStringLiteral("NATUREZA")), QString::fromUtf8(k.natureza)) << k.cfop;
    }
}

// Shared ground for the purchase tests: one store in SP, a supplier in the same state and one in
// MG, a document model, an entry and an exit CFOP, and two products. Product 000002 is kept in
// sizes.
class Compras : public ::testing::Test {
protected:
    // Declared before the connections, so it is destroyed after them.
    teste::BancoTeste banco;
    // Compra gets both connections. What it writes on this one appears to others after a commit,
    // whereas each statement on econexao2 is committed on its own.
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    teste::RoteiroInstalado roteiro;

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        // The store's state decides which CFOPs agree with a supplier: 1102 is for a purchase
        // within the state, and supplier 000001 is in SP too.
        sql("update c000004 set UF = 'SP' where CODIGO = '000001'");
        sql("insert into c000009 (CODIGO, NOME, CNPJ, UF, IE) values ('000001', 'ATACADO D''OESTE', "
            "'11.222.333/0001-81', 'SP', '123')");
        sql("insert into c000009 (CODIGO, NOME, CNPJ, UF, IE) values ('000002', 'FABRICA MG', '1', 'MG', '9')");
        sql("insert into c000082 (CODIGO, MODELO, SIGLA, SINTEGRA) values ('000001', 'NOTA FISCAL ELETRONICA', "
            "'NFE', '55')");
        sql("insert into c000030 (CFOP, NATUREZA, TIPO) values ('1102', 'COMPRA PARA COMERCIALIZACAO', 1)");
        // An exit code, there so that a test can see it refused as a purchase CFOP.
        sql("insert into c000030 (CFOP, NATUREZA, TIPO) values ('5102', 'VENDA', 2)");
        for (const char* p : {"000001", "000002"})
            sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE) values ('%1', 'PRODUTO %1', 'UN')")
                    .arg(QLatin1String(p)));
        // product 000002 is sold in sizes
        sql("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values ('000101', '000002', 'P', 10)");
        sql("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values ('000102', '000002', 'M', 10)");
    }

    // Goes through the auto-commit connection, so the change is on record when the call returns,
    // whatever transaction `conexao` has open. It can therefore also stand in for a change made by
    // someone else.
    void sql(const QString& texto) { db::Consulta(econexao2, texto).executar(); }
    void sql(const char* texto) { sql(QString::fromUtf8(texto)); }
    // what another workstation sees: only committed rows
    QVariant valor(const QString& texto) {
        // A new connection for each call starts its own transaction, so it reads the latest
        // committed state and nothing that `conexao` still has pending. With no row the result is
        // a null QVariant, which converts to 0: a check for 0 also passes when the row does not
        // exist.
        db::Conexao outra{db::Modo::Explicito};
        outra.abrir(banco.parametros());
        db::Consulta q(outra, texto);
        return q.proxima() ? q.valor(0) : QVariant();
    }
    QVariant valor(const char* texto) { return valor(QString::fromUtf8(texto)); }
    qint64 contar(const char* texto) { return valor(texto).toLongLong(); }
    qint64 contar(const QString& texto) { return valor(texto).toLongLong(); }

    // A new note with its header typed: number, supplier, model, dates, CFOP and
    // the conference values of the products.
    void preencher(Compra& c, const QString& numero = QStringLiteral("000123"), double produtos = 240) {
        // The note is recorded in the database at this point, in state 1, before any of the header
        // below is typed.
        c.incluir(kHoje);
        c.prepararTela();
        c.nota.numero = numero;
        c.nota.codfornecedor = QStringLiteral("000001");
        c.nota.modelo = QStringLiteral("55");
        c.nota.especie = QStringLiteral("NFE");
        // The typed series has a suffix; the posting test expects it to be stored as 1.
        c.nota.serie = QStringLiteral("1-A");
        c.nota.cfop = QStringLiteral("1102");
        // The last day of a month, which makes the due dates of the instalments meet the shorter
        // months.
        c.nota.data_emissao = QDate(2026, 1, 31);
        c.nota.conf_totalprodutos = reais(produtos);
        // novoItem refuses a note whose total is zero, so the total has to be worked out here
        // before any item is added.
        c.totalConferencia();
    }
    // An item through the logic, as the item screen saves it.
    ItemEntrada item(Compra& c, const QString& produto, double qtde, double fracao, double total,
                     const QString& lote = {}) {
        // novoItem hands out the item's codes and number, so the figures are filled into its
        // result and not into an empty struct.
        ItemEntrada i = c.novoItem();
        i.codproduto = produto;
        i.qtde = qtde;
        // The number of stock units in one purchase unit: 2 boxes with a fraction of 12 are posted
        // as 24 units.
        i.fracao = fracao;
        i.un_compra = QStringLiteral("CX");
        i.un_fracao = fracao > 1 ? QStringLiteral("UN") : QString();
        // The price is per purchase unit. For 2 boxes at 240 it is 120 a box, which the posting
        // turns into 10 a unit.
        i.unitario = reais(total / qtde);
        i.subtotal = i.total = reais(total);
        i.cst = QStringLiteral("000");
        i.icms_aliquota = 18;
        i.lote_fabricacao = lote;
        c.gravarItem(i);
        // Brings the note's totals up to date with the new item, since the checking compares them
        // with the conference values.
        c.totalizar();
        // Returned for its codes, which the tests use to find the rows written for the item.
        return i;
    }
    // the grid and batch records the item screens write for an item
    void gradeDoItem(const Compra& c, const ItemEntrada& i, double p, double m) {
        // Grid rows are tied to a note by supplier code plus note code, and to the item by its
        // launch code. The deletion has to find them by the same keys, so both must be written
        // just like this.
        const QString nota = c.nota.codfornecedor + c.nota.codigo;
        int k = 0;
        // `p` goes to size 000101 and `m` to 000102. A quantity of 0 still writes a row.
        for (auto [grade, q] : {std::pair{"000101", p}, std::pair{"000102", m}}) {
            sql(QStringLiteral("insert into c000033 (CODIGO, CODPRODUTO, CODNOTA, CODITEM, CODGRADE, QTDE) values "
                               "('%1', '%2', '%3', '%4', '%5', %6)")
                    .arg(core::codifica(econexao2, QStringLiteral("000033")), i.codproduto, nota, i.codlancamento,
                         QLatin1String(grade))
                    .arg(q));
            // The size's stock is raised along with the row, as a real save does. Undoing the item
            // must therefore take the same quantity off again.
            sql(QStringLiteral("update c000021 set ESTOQUE = ESTOQUE + %1 where CODIGO = '%2'").arg(q).arg(
                QLatin1String(grade)));
            ++k;
        }
    }
};

// An item whose quantity no column keeps (saved by an older version, an
// import) stops the posting by name before any movement is written; the
// item save refuses it in the first place.
TEST_F(Compras, QuantidadeForaDoLimiteRecusadaAntesDeMovimentar) {
    Compra c(conexao, econexao2);
    preencher(c);
    const ItemEntrada i = item(c, QStringLiteral("000001"), 2, 12, 240);
    // Changes the stored row behind the back of Compra, which still holds 2 in memory. The refusal
    // thus shows that the posting checks the quantity on record.
    sql(QStringLiteral("update c000088 set QTDE = 1e300 where CODIGO = '%1'").arg(i.codigo));
    const QString texto = QStringLiteral("A quantidade do produto 000001 está fora do limite aceito!");
    try {
        c.postar(Compra::Postagem::Normal);
        ADD_FAILURE() << "posted";
    } catch (const compras::Recusa& r) {
        EXPECT_EQ(r.texto(), texto);
    }
    // The check comes before the first movement, so no movement is left behind for the other
    // workstations to see.
    EXPECT_EQ(contar("select count(*) from c000032"), 0);
    // The same item with the same limit, now through the save: it gets the same text as the
    // posting.
    ItemEntrada grande = i;
    grande.qtde = 1e300;
    try {
        c.gravarItem(grande);
        ADD_FAILURE() << "saved";
    } catch (const compras::Recusa& r) {
        EXPECT_EQ(r.texto(), texto);
    }
}

TEST_F(Compras, PostagemDeNotaNovaGravaUmMovimentoPorItemEmUnidadesDeEstoque) {
    Compra c(conexao, econexao2);
    preencher(c);
    // 2 boxes of 12 for 240: the movement must show 24 units at 10 each. The batch name is 15
    // characters long and is stored as its first 10, LOTE-MUITO.
    const ItemEntrada i = item(c, QStringLiteral("000001"), 2, 12, 240, QStringLiteral("LOTE-MUITO-LONG"));
    // The item adds up to the 240 typed as the conference value, so the checking asks nothing and
    // chooses the normal posting.
    ASSERT_EQ(c.conferir(*roteiro, kHoje), Compra::Postagem::Normal);
    c.postar(Compra::Postagem::Normal);
    EXPECT_TRUE(roteiro->chamadas.empty());

    // Read through another connection, so the row has to be committed for the test to find it.
    db::Conexao outra;
    outra.abrir(banco.parametros());
    db::Consulta m(outra, QStringLiteral("select CODIGO, CODNOTA, QTDE, UNITARIO, TOTAL, UNIDADE, MOVIMENTO, "
                                         "MOVIMENTO_ESTOQUE, CODVENDEDOR, DATA, CODFORNECEDOR, CODCLIENTE, "
                                         "NUMERONOTA, CUPOM_MODELO, CFOP, ALIQUOTA, LOTE_FABRICACAO from c000032"));
    ASSERT_TRUE(m.proxima());
    // The movement takes the item's launch code as its own code. A later posting of the same note
    // can find its row by it.
    EXPECT_EQ(m.texto(QStringLiteral("CODIGO")), i.codlancamento);
    // The suffix NE belongs to the key: a posted purchase movement is searched by the note's code
    // followed by it.
    EXPECT_EQ(m.texto(QStringLiteral("CODNOTA")), c.nota.codigo + QStringLiteral("NE"));
    EXPECT_EQ(m.real(QStringLiteral("QTDE")), 24);
    EXPECT_EQ(m.moeda(QStringLiteral("UNITARIO")), reais(10));
    EXPECT_EQ(m.moeda(QStringLiteral("TOTAL")), reais(240));
    EXPECT_EQ(m.texto(QStringLiteral("UNIDADE")), QStringLiteral("UN"));
    EXPECT_EQ(m.inteiro(QStringLiteral("MOVIMENTO")), 1);
    EXPECT_EQ(m.real(QStringLiteral("MOVIMENTO_ESTOQUE")), 24);
    EXPECT_EQ(m.texto(QStringLiteral("CODVENDEDOR")), QStringLiteral("S/VEND"));
    EXPECT_EQ(m.data(QStringLiteral("DATA")), kHoje);  // the entry date
    EXPECT_EQ(m.texto(QStringLiteral("CODFORNECEDOR")), QStringLiteral("000001"));
    EXPECT_TRUE(m.texto(QStringLiteral("CODCLIENTE")).isEmpty());  // a customer's column
    EXPECT_EQ(m.texto(QStringLiteral("NUMERONOTA")), QStringLiteral("000123"));
    EXPECT_EQ(m.texto(QStringLiteral("CUPOM_MODELO")), QStringLiteral("55"));
    EXPECT_EQ(m.texto(QStringLiteral("CFOP")), QStringLiteral("1102"));
    EXPECT_EQ(m.texto(QStringLiteral("LOTE_FABRICACAO")), QStringLiteral("LOTE-MUITO"));
    // One item gives one movement, so a second row would be a duplicate.
    EXPECT_FALSE(m.proxima());

    // The stock is counted in units too: 24, and not the 2 boxes bought.
    EXPECT_EQ(valor("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000001'").toDouble(), 24);
    const auto n = *compras::lerNota(outra, c.nota.codigo);
    EXPECT_EQ(n.situacao, compras::Lancada);
    EXPECT_EQ(n.serie, QStringLiteral("1"));
    EXPECT_EQ(n.total_nota, reais(240));
    EXPECT_EQ(n.conf_totalnota, reais(240));
    EXPECT_EQ(n.total_produtos, reais(240));
    EXPECT_EQ(n.icms_isento, reais(240));  // no ICMS and no substitution
    EXPECT_EQ(n.itens, 1);
    EXPECT_EQ(n.obs8, QStringLiteral("000"));
}

// An altered note posted twice changes its movements; two items of one product keep two rows.
TEST_F(Compras, NotaAlteradaPostadaDuasVezesAtualizaOsMesmosMovimentos) {
    Compra c(conexao, econexao2);
    preencher(c, QStringLiteral("000123"), 300);
    item(c, QStringLiteral("000001"), 1, 1, 100);
    item(c, QStringLiteral("000001"), 2, 1, 200);
    c.postar(c.conferir(*roteiro, kHoje));
    ASSERT_EQ(contar("select count(*) from c000032"), 2);

    // The note is opened and posted again twice, with its second item at 150 and then at 160. Each
    // round starts from a new Compra, as if the screen had been closed in between.
    for (double total : {150.0, 160.0}) {
        Compra a(conexao, econexao2);
        a.abrir(c.nota.codigo);
        // A posted note opens for alteration, option 2. An interrupted one opens with option 1.
        ASSERT_EQ(a.vopcao_nfe, 2);
        a.prepararTela();
        ItemEntrada segundo = a.itens[1];
        segundo.subtotal = segundo.total = reais(total);
        // Marks the save as a change of an existing item, so that no third item appears.
        a.vopcao_item = 2;
        a.gravarItem(segundo);
        a.totalizar();
        // The conference value follows the new total. Otherwise the checking would find a
        // difference of 50 and ask about it.
        a.nota.conf_totalprodutos = a.nota.total_produtos;
        a.postar(a.conferir(*roteiro, kHoje));
    }
    EXPECT_EQ(contar("select count(*) from c000032"), 2);
    // 100 from the untouched item plus 160 from the last round. Had the movements been added
    // again, the sum would be higher.
    EXPECT_EQ(valor("select sum(TOTAL) from c000032").toDouble(), 260);
    // The stock stays at 1 + 2 = 3 after three postings: each one replaces what the previous one
    // moved.
    EXPECT_EQ(valor("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000001'").toDouble(), 3);
    // the altered note's columns: the supplier where a new note puts it, the CST, the emission date
    EXPECT_EQ(valor("select count(*) from c000032 where CODFORNECEDOR = '000001' and coalesce(CODCLIENTE, '') = '' "
                    "and CST = '000' and cast(DATA as date) = '2026-01-31'")
                  .toInt(),
              2);
}

TEST_F(Compras, DiferencasAlemDeUmDecimoPerguntamComOValor) {
    const struct {
        double produtosConferencia, ipiConferencia;
        const char* pergunta;  // nullptr: none
    } casos[] = {
        {239.90, 0, nullptr},
        {240.10, 0, nullptr},
        {239.89, 0, "Diferença: R$0,11"},
        {240.11, 0, "Diferença: R$-0,11"},
        {240, 0.2, "Houve inconsistência no valor total do IPI!\rDiferença: R$-0,20\rDeseja prosseguir com a finalização?"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.produtosConferencia);
        Compra c(conexao, econexao2);
        preencher(c, QStringLiteral("%1").arg(roteiro->chamadas.size() + 500, 6, 10, QLatin1Char('0')));
        item(c, QStringLiteral("000001"), 1, 1, 240);
        // Changed after the item was saved, so the item's figures do not depend on the case.
        c.nota.conf_totalprodutos = reais(k.produtosConferencia);
        c.nota.conf_ipi = reais(k.ipiConferencia);
        roteiro->chamadas.clear();
        // No answer is queued, and the scripted dialog then counts as No. A question therefore
        // shows up as Parar.
        EXPECT_EQ(c.conferir(*roteiro, kHoje), k.pergunta ? Compra::Postagem::Parar : Compra::Postagem::Normal);
        if (!k.pergunta) {
            EXPECT_TRUE(roteiro->chamadas.empty());
        } else {
            ASSERT_EQ(roteiro->chamadas.size(), 1u);
            // The cases give either the end of the message or the whole of it; the full text for
            // the products is checked once after the loop.
            EXPECT_TRUE(roteiro->chamadas[0].texto.endsWith(QString::fromUtf8(k.pergunta)))
                << roteiro->chamadas[0].texto.toStdString();
            // The default button is No, so pressing Enter without reading does not post a note
            // that does not add up.
            EXPECT_FALSE(roteiro->chamadas[0].padraoSim);
        }
    }
    Compra c(conexao, econexao2);
    preencher(c, QStringLiteral("000900"));
    item(c, QStringLiteral("000001"), 1, 1, 240);
    c.nota.conf_totalprodutos = reais(100);
    roteiro->chamadas.clear();
    c.conferir(*roteiro, kHoje);
    EXPECT_EQ(roteiro->chamadas[0].texto,
              QStringLiteral("Foi alterado alguma Informação na Nota Fiscal de Entrada\rou há Inconsistência no valor "
                             "total dos Produtos.\rPor isso, esta nota precisa ser gravada para sua finalização!\r"
                             "Deseja prosseguir com a finalização?\rDiferença: R$140,00"));
}

TEST_F(Compras, ConferenciaRecusaComAMensagemECampo) {
    Compra outra(conexao, econexao2);
    preencher(outra, QStringLiteral("000777"));
    // Posted without any item, so that number 000777 is taken for this supplier and model while no
    // movement is written. The count of 0 at the end relies on that.
    outra.postar(Compra::Postagem::Zerada);

    // Each case spoils one field and names the text, the field to return to and the title. A
    // company or number made of zeros counts as not filled in.
    const struct {
        std::function<void(compras::NotaEntrada&)> mudar;
        const char* texto;
        const char* campo;
        const char* titulo;
    } casos[] = {
        {[](auto& n) { n.modelo.clear(); }, "Favor informar um modelo de documento válido!", "MODELO", "Atenção"},
        {[](auto& n) { n.data_emissao = {}; }, "Data de Emissão Não pode ser em branco, Verifique...", "DATA_EMISSAO",
         "Atenção"},
        {[](auto& n) { n.data_lancamento = {}; }, "Data de Entrada Não pode ser em branco, Verifique...",
         "DATA_LANCAMENTO", "Atenção"},
        {[](auto& n) { n.numero = QStringLiteral("000777"); },
         "Já existe uma NOTA FISCAL cadastrada com este MODELO e o mesmo NÚMERO para este FORNECEDOR!", "NUMERO",
         "Atenção"},
        {[](auto& n) { n.codempresa = QStringLiteral("000000"); }, "Favor informar a empresa!", "CODEMPRESA", "Erro"},
        {[](auto& n) { n.codfornecedor.clear(); }, "Favor informar o fornecedor!", "CODFORNECEDOR", "Erro"},
        {[](auto& n) { n.numero = QStringLiteral("000000"); }, "Favor informar o número da nota!", "NUMERO", "Erro"},
    };
    Compra c(conexao, econexao2);
    preencher(c);
    // Copied before the first case, so each case starts from a complete header and the refusal can
    // come from its one change alone.
    const compras::NotaEntrada original = c.nota;
    for (const auto& k : casos) {
        SCOPED_TRACE(k.texto);
        c.nota = original;
        k.mudar(c.nota);
        try {
            c.conferir(*roteiro, kHoje);
            ADD_FAILURE() << "aceito";
        } catch (const Recusa& r) {
            EXPECT_EQ(r.texto(), QString::fromUtf8(k.texto));
            EXPECT_EQ(r.campo(), QLatin1String(k.campo));
            EXPECT_EQ(r.titulo(), QString::fromUtf8(k.titulo));
        }
    }
    // the same number under another model is another document
    c.nota = original;
    c.nota.numero = QStringLiteral("000777");
    c.nota.modelo = QStringLiteral("01");
    roteiro->respostas.push_back(false);
    EXPECT_EQ(c.conferir(*roteiro, kHoje), Compra::Postagem::Parar);  // only the zero-value question
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Valor da Nota/Produtos zerado! Deseja prosseguir?"));
    EXPECT_EQ(contar("select count(*) from c000032"), 0);
}

// Answered Yes, a note with no value still moves the stock of its items.
TEST_F(Compras, NotaZeradaConfirmadaAindaGravaOsMovimentos) {
    Compra c(conexao, econexao2);
    preencher(c);
    // 5 units with no value. The zero-value question is asked because the items add up to 0,
    // although the conference value is 240.
    ItemEntrada i = item(c, QStringLiteral("000001"), 5, 1, 0);
    roteiro->respostas.push_back(true);
    const auto p = c.conferir(*roteiro, kHoje);
    // Yes to that question gives its own kind of posting, and postar has to be told which one it
    // is.
    ASSERT_EQ(p, Compra::Postagem::Zerada);
    c.postar(p);
    // The quantity enters the stock in full, and the note ends in state 2 like one posted
    // normally.
    EXPECT_EQ(valor("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000001'").toDouble(), 5);
    EXPECT_EQ(valor(QStringLiteral("select SITUACAO from c000087 where CODIGO = '%1'").arg(c.nota.codigo)).toInt(), 2);
}

TEST_F(Compras, TransporteEIsencaoGuardamOsTotaisDoPainel) {
    Compra c(conexao, econexao2);
    preencher(c);
    // A transport document has no items, so the figures stored are those of the conference panel:
    // freight 90 plus IPI 5 gives the total of 95.
    c.nota.tipo = compras::kTransporte;
    c.nota.modelo = QStringLiteral("08");
    c.nota.conf_totalprodutos = {};
    c.nota.conf_frete = reais(90);
    c.nota.conf_ipi = reais(5);
    c.totalConferencia();
    // With no items and no products value this would be the zero-value case, but for a transport
    // note no question is expected.
    c.postar(c.conferir(*roteiro, kHoje));
    EXPECT_TRUE(roteiro->chamadas.empty());
    const auto n = *compras::lerNota(conexao, c.nota.codigo);
    EXPECT_EQ(n.total_nota, reais(95));
    EXPECT_EQ(n.base_icms, Moeda());
    EXPECT_EQ(n.icms_isento, Moeda());
    // The whole freight goes to the other column, without the IPI of 5, while the base and the
    // exempt column stay at zero.
    EXPECT_EQ(n.icms_outras, reais(90));
}

TEST_F(Compras, TotalDeConferenciaEItensEspeciais) {
    Compra c(conexao, econexao2);
    // Without a retained amount the sum is 1000 + 30 + 50 + 10 + 5 + 20 = 1115, and the discount
    // of 15 comes off when it applies to the note, giving 1100. A retained amount takes the place
    // of the substitution value instead of adding to it: with 12 for 30 the totals are 1097 and
    // 1082.
    c.nota.conf_totalprodutos = reais(1000);
    c.nota.conf_valorsub = reais(30);
    c.nota.conf_frete = reais(50);
    c.nota.conf_seguro = reais(10);
    c.nota.conf_outras = reais(5);
    c.nota.conf_ipi = reais(20);
    c.nota.conf_desconto = reais(15);
    const struct {
        int descontoNaNota;
        double retido, total;
    } casos[] = {{1, 0, 1100}, {0, 0, 1115}, {1, 12, 1082}, {0, 12, 1097}};
    for (const auto& k : casos) {
        c.nota.desconto_incidente = k.descontoNaNota;
        c.nota.conf_icmsretido = reais(k.retido);
        c.totalConferencia();
        EXPECT_EQ(c.nota.conf_totalnota, reais(k.total)) << k.descontoNaNota << " " << k.retido;
    }
    c.nota.conf_valoricms = reais(48);
    // The last case left 12 retained, and 12 of 48 in ICMS is 25 %.
    c.percentualRetido();
    EXPECT_DOUBLE_EQ(c.nota.conf_icmsredito_perc, 25);

    // A special item with a value of 100 and a rate of 12 gets a base of 100 and ICMS of 12.
    c.nota.especiais[0] = {reais(100), {}, 12, {}};
    c.nota.especiais[5] = {{}, reais(50), 10, reais(3)};  // value 0: what was typed stays
    c.nota.total_produtos = reais(1000);
    c.nota.desconto = reais(15);
    c.calcularEspeciais();
    EXPECT_EQ(c.nota.especiais[0].base, reais(100));
    EXPECT_EQ(c.nota.especiais[0].icms, reais(12));
    EXPECT_EQ(c.nota.especiais[5].base, reais(50));
    EXPECT_EQ(c.nota.especiais[5].icms, reais(3));
    EXPECT_EQ(c.nota.item_especial_valor, reais(100));
    // 12 computed plus 3 typed. The typed 3 is kept although 10 % of 50 would be 5.
    EXPECT_EQ(c.nota.item_especial_total, reais(15));
    EXPECT_EQ(c.nota.total_nota, reais(1015));  // no discount here
    EXPECT_EQ(c.painel.especiais, reais(15));
}

TEST_F(Compras, ChecagensDoCabecalho) {
    // A series made of zeros is refused, also with blanks around it, while an empty one is
    // accepted.
    for (const char* s : {"0", "00", "000", " 0 "})
        EXPECT_FALSE(compras::serieValida(QString::fromLatin1(s))) << s;
    for (const char* s : {"1", "A", ""})
        EXPECT_TRUE(compras::serieValida(QString::fromLatin1(s))) << s;
    // Turns a refusal into its text and acceptance into an empty one, so each pair of states can
    // be checked in one line.
    const auto recusa = [](const char* cfop, const char* a, const char* b) {
        try {
            compras::conferirCfopEstados(QLatin1String(cfop), QLatin1String(a), QLatin1String(b));
        } catch (const Recusa& r) {
            return r.texto();
        }
        return QString();
    };
    // Codes starting with 1 need both states equal, and those starting with 2 need them different.
    // Both wrong pairs and both right ones are tried.
    EXPECT_EQ(recusa("2102", "SP", "SP"), QStringLiteral("CFOP Invalido para essa Operação com Empresa de Dentro do Estado!"));
    EXPECT_FALSE(recusa("1102", "SP", "MG").isEmpty());
    EXPECT_TRUE(recusa("1102", "SP", "SP").isEmpty());
    EXPECT_TRUE(recusa("2102", "SP", "MG").isEmpty());
    // 5102 exists in the table as well, so it is turned down for being an exit code and not for
    // being unknown.
    EXPECT_TRUE(compras::cfopDeEntrada(conexao, QStringLiteral("1102")));
    EXPECT_FALSE(compras::cfopDeEntrada(conexao, QStringLiteral("5102")));
    // The quote is taken as part of the code searched for, so no row matches.
    EXPECT_FALSE(compras::cfopDeEntrada(conexao, QStringLiteral("1102' or '1'='1")));
    EXPECT_FALSE(compras::lerFornecedor(conexao, QStringLiteral("000002"))->completo() &&
                 compras::lerFornecedor(conexao, QStringLiteral("000002"))->cnpj.isEmpty());
    EXPECT_TRUE(compras::modeloDeTransporte(QStringLiteral("07")));
    EXPECT_FALSE(compras::modeloDeTransporte(QStringLiteral("55")));

    // The address is longer than 40 characters, the length the note keeps.
    sql("insert into c000010 (CODIGO, NOME, PLACA, UFPLACA, CPF, RG, ENDERECO, CIDADE, UF) values ('000001', "
        "'TRANSPORTES LTDA', 'ABC1234', 'SP', '12.345.678/0001-90', '99', 'RUA DE UM ENDERECO BEM MAIS LONGO QUE "
        "QUARENTA LETRAS', 'SAO PAULO', 'SP')");
    compras::NotaEntrada n;
    // Found by name although the case differs. The carrier's CPF and RG columns feed the note's
    // CNPJ and IE fields.
    compras::copiarTransportador(*compras::lerTransportador(conexao, QStringLiteral("transportes ltda")), n);
    EXPECT_EQ(n.transp_placa, QStringLiteral("ABC1234"));
    EXPECT_EQ(n.transp_cnpj, QStringLiteral("12.345.678/0001-90"));
    EXPECT_EQ(n.transp_ie, QStringLiteral("99"));
    EXPECT_EQ(n.transp_endereco.size(), 40);
    EXPECT_EQ(n.transp_uf, QStringLiteral("SP"));

    // a new note: the first store, today's entry, its code as the sequence, recorded at once
    Compra c(conexao, econexao2);
    c.incluir(kHoje);
    EXPECT_EQ(c.nota.codempresa, QStringLiteral("000001"));
    EXPECT_EQ(c.nota.data_lancamento, kHoje);
    EXPECT_EQ(c.nota.obs7, c.nota.codigo);
    EXPECT_EQ(c.nota.tipo, QStringLiteral("COMPRA P/ REVENDA"));
    EXPECT_EQ(c.nota.baseicms_produtos, 1);
    EXPECT_EQ(valor(QStringLiteral("select SITUACAO from c000087 where CODIGO = '%1'").arg(c.nota.codigo)).toInt(),
              compras::EmDigitacao);
    // an altered transport document opens as one
    sql(QStringLiteral("update c000087 set MODELO = '08', SITUACAO = 2 where CODIGO = '%1'").arg(c.nota.codigo));
    // A second Compra reads the row back, so being a transport note has to follow from the stored
    // model 08, as nothing is typed here.
    Compra t(conexao, econexao2);
    t.abrir(c.nota.codigo);
    t.prepararTela();
    EXPECT_TRUE(t.nota.transporte());
    // the include refusals
    try {
        c.novoItem();
        ADD_FAILURE();
    } catch (const Recusa& r) {
        EXPECT_EQ(r.texto(), QStringLiteral("Favor informar o Valor da Nota Fiscal!"));
    }
    // With a value present, the refusal moves on to the number, which shows the order of the two
    // checks.
    c.nota.conf_totalnota = reais(1);
    c.nota.numero = QStringLiteral("000000");
    try {
        c.novoItem();
        ADD_FAILURE();
    } catch (const Recusa& r) {
        EXPECT_EQ(r.texto(), QStringLiteral("Favor informar um número válido para Nota Fiscal!"));
    }
}

// Instalments in cents with the remainder on the last; a second generation on a
// new note replaces the first; a note without value keeps what it had.
TEST_F(Compras, DuplicatasDaNota) {
    Compra c(conexao, econexao2);
    preencher(c, QStringLiteral("000123"), 100);
    c.nota.obs5 = QStringLiteral("000020");
    c.nota.obs6 = QStringLiteral("COMPRA D'OESTE");
    // The amount to be split is the panel's total of the note.
    c.painel.total_nota = reais(100);
    c.gerarDuplicatas(2);
    // Three rows remain, not five: the earlier set is removed before the new one is written.
    c.gerarDuplicatas(3);
    const auto d = c.duplicatas();
    ASSERT_EQ(d.size(), 3);
    // 100 / 3 is 33.33 in cents, and three of them make 99.99. The last instalment takes the cent
    // left over, so the sum is exactly the note's value.
    const double valores[] = {33.33, 33.33, 33.34};
    // Each date is counted from the emission on 31 January and cut to the month's last day.
    // Counting from the previous instalment would give 28 March after 28 February, and not 31
    // March.
    const QDate vencimentos[] = {QDate(2026, 2, 28), QDate(2026, 3, 31), QDate(2026, 4, 30)};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(d[k].valor, reais(valores[k]));
        EXPECT_EQ(d[k].liquido, reais(valores[k]));
        EXPECT_EQ(d[k].data_vencimento, vencimentos[k]);
        EXPECT_EQ(d[k].documento, QStringLiteral("000123/%1").arg(k + 1));
        EXPECT_EQ(d[k].especie, QStringLiteral("DUPLICATA"));
        EXPECT_EQ(d[k].situacao, 1);
        // The account and the history come from the note's OBS5 and OBS6. The quote in the history
        // must survive the writing.
        EXPECT_EQ(d[k].codconta, QStringLiteral("000020"));
        EXPECT_EQ(d[k].historico, QStringLiteral("COMPRA D'OESTE"));
    }
    EXPECT_EQ(contar("select count(*) from c000046"), 3);  // committed

    // Both totals are emptied, so the note has no value to split.
    c.painel.total_nota = {};
    c.nota.conf_totalnota = {};
    try {
        c.gerarDuplicatas(2);
        ADD_FAILURE();
    } catch (const Recusa& r) {
        EXPECT_EQ(r.texto(), QStringLiteral("Esta nota fiscal não possue valor!"));
        EXPECT_EQ(r.titulo(), QStringLiteral("Erro"));
    }
    // The refusal comes before the old set is removed, so the three instalments are still there.
    EXPECT_EQ(c.duplicatas().size(), 3);

    // Marks the first one as paid on the other connection. The copy in `d` still says open.
    sql(QStringLiteral("update c000046 set SITUACAO = 2 where CODIGO = '%1'").arg(d[0].codigo));
    const auto recusa = [&](auto f) {
        try {
            f();
        } catch (const Recusa& r) {
            return r.texto();
        }
        return QString();
    };
    EXPECT_EQ(recusa([&] { c.excluirDuplicata(d[0].codigo, *roteiro); }),
              QStringLiteral("Este documento já foi pago! Impossível prosseguir com a exclusao!"));
    // Passes the copy read earlier, whose state is still 1, so the refusal must come from the
    // stored row.
    EXPECT_EQ(recusa([&] { c.alterarDuplicata(d[0]); }),
              QStringLiteral("Este documento já foi pago! Impossível prosseguir com a edição!"));
    roteiro->respostas.push_back(false);
    // A No keeps the instalment and returns false. The same call with a Yes removes it, leaving
    // two of three.
    EXPECT_FALSE(c.excluirDuplicata(d[1].codigo, *roteiro));
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Confirma e exclusão deste documento?"));
    roteiro->respostas.push_back(true);
    EXPECT_TRUE(c.excluirDuplicata(d[1].codigo, *roteiro));
    EXPECT_EQ(contar("select count(*) from c000046"), 2);
}

// A note whose entry stopped half-way (a crash) is listed in state 1 and can be
// finished or deleted with every reversal; cancelling a new note leaves nothing.
TEST_F(Compras, NotaInterrompidaFicaVisivelEPodeSerExcluidaOuTerminada) {
    QString codigo;
    {
        // The inner block ends this Compra without posting or cancelling it, so what is left is
        // what was committed along the way.
        Compra c(conexao, econexao2);
        preencher(c);
        codigo = c.nota.codigo;
        const ItemEntrada i = item(c, QStringLiteral("000002"), 5, 1, 50);
        gradeDoItem(c, i, 3, 2);
        c.gerarDuplicatas(1);
        // the program stops here: nothing of the screen survives
    }
    // Rolls back whatever the connection still had open, as the database would do after a lost
    // client.
    conexao.desfazer();
    compras::FiltroNotas f{{}, {}, QDate(2026, 3, 1), QDate(2026, 3, 31)};
    const auto lista = compras::listarNotas(conexao, f);
    // The list includes a note still in entry, so the user can find it and decide what to do with
    // it.
    ASSERT_EQ(lista.size(), 1);
    EXPECT_EQ(lista[0].situacao, compras::EmDigitacao);
    // The stock of the size was raised when the grid was saved, from 10 to 13, even though the
    // note was never posted.
    EXPECT_EQ(valor("select ESTOQUE from c000021 where CODIGO = '000101'").toDouble(), 13);

    {
        Compra r(conexao, econexao2);
        r.abrir(codigo);
        // State 1 makes the note open as one being included. Its single item is read back and the
        // next one gets number 2.
        EXPECT_EQ(r.vopcao_nfe, 1);  // finished as a new note
        r.prepararTela();
        EXPECT_EQ(r.itens.size(), 1);
        EXPECT_EQ(r.vnumero_item, 2);
    }
    compras::excluirNota(conexao, codigo);
    // The grid rows hold what was added, so the deletion can bring both sizes back to 10, and the
    // rows go too.
    EXPECT_EQ(valor("select ESTOQUE from c000021 where CODIGO = '000101'").toDouble(), 10);
    EXPECT_EQ(valor("select ESTOQUE from c000021 where CODIGO = '000102'").toDouble(), 10);
    EXPECT_EQ(contar("select count(*) from c000033"), 0);
    EXPECT_EQ(contar("select count(*) from c000088"), 0);
    EXPECT_EQ(contar("select count(*) from c000046"), 0);
    EXPECT_EQ(contar("select count(*) from c000087"), 0);

    // cancel of a new note with two grid items
    Compra c(conexao, econexao2);
    preencher(c);
    // The two items add 3 + 2 and 1 + 0 to the sizes. Cancelling has to reverse both, which
    // returns the sum of the two sizes to 20.
    gradeDoItem(c, item(c, QStringLiteral("000002"), 5, 1, 50), 3, 2);
    gradeDoItem(c, item(c, QStringLiteral("000002"), 1, 1, 10), 1, 0);
    c.gerarDuplicatas(2);
    c.cancelar();
    EXPECT_EQ(valor("select sum(ESTOQUE) from c000021").toDouble(), 20);
    EXPECT_EQ(contar("select count(*) from c000033"), 0);
    EXPECT_EQ(contar("select count(*) from c000088"), 0);
    EXPECT_EQ(contar("select count(*) from c000046"), 0);
    EXPECT_EQ(contar("select count(*) from c000087"), 0);
}

// The delete reaches only its own note's rows: two notes with items under the
// same supplier reference, serials, batches and a yield breakdown.
TEST_F(Compras, ExclusaoDaNotaDesfazTudoQueElaGravouEMaisNada) {
    // Builds a note as an import leaves it: recorded but not posted here, with the grid and the
    // movement written directly.
    auto importada = [&](const QString& numero, double qtde) {
        Compra c(conexao, econexao2);
        preencher(c, numero);
        ItemEntrada i = c.novoItem();
        // Both imported notes use the same launch code for their item. A deletion that looked for
        // this code without the note would reach the other note's rows.
        i.codlancamento = QStringLiteral("REF-99");  // the supplier's own code
        i.codproduto = QStringLiteral("000002");
        i.qtde = qtde;
        i.subtotal = i.total = reais(10 * qtde);
        c.gravarItem(i);
        compras::atualizarNota(conexao, c.nota);  // the import writes the header whole
        conexao.confirmar();
        gradeDoItem(c, i, qtde, 0);
        // The movement has a code of its own and holds the supplier's code in SERIAL, unlike a
        // posted one, whose code is the launch code.
        sql(QStringLiteral("insert into c000032 (CODIGO, CODNOTA, SERIAL, CODPRODUTO, QTDE, MOVIMENTO, "
                           "MOVIMENTO_ESTOQUE) values ('%1', '%2NE', 'REF-99', '000002', %3, 1, %3)")
                .arg(core::codifica(econexao2, QStringLiteral("000032")), c.nota.codigo)
                .arg(qtde));
        return c.nota.codigo;
    };
    // The notes add 4 and 1 to size 000101, which goes from 10 to 15.
    const QString a = importada(QStringLiteral("000001"), 4);
    const QString b = importada(QStringLiteral("000002"), 1);

    Compra c(conexao, econexao2);
    preencher(c, QStringLiteral("000003"), 30);
    // The third note is posted normally with a batch, and the rows below give it serials, a yield
    // breakdown and instalments, so the deletion has every kind of row to deal with.
    const ItemEntrada i = item(c, QStringLiteral("000001"), 3, 1, 30, QStringLiteral("L1"));
    c.postar(c.conferir(*roteiro, kHoje));
    sql("insert into c000131 (CODIGO, CODPRODUTO, LOTE, ESTOQUE) values ('000001', '000001', 'L1', 5)");
    // Two serials of the same item: S1 is in stock, state 1, and S2 has been sold, state 2.
    sql(QStringLiteral("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO, CODNOTA, CODITEM) values "
                       "('000001', '000001', 'S1', 1, '%1', '%2')")
            .arg(c.nota.codigo, i.codigo));
    sql(QStringLiteral("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO, CODNOTA, CODITEM) values "
                       "('000002', '000001', 'S2', 2, '%1', '%2')")
            .arg(c.nota.codigo, i.codigo));
    // The yield batch has an exit, movement 15, and an entry, movement 16, both under the note's
    // code without the NE suffix.
    sql("insert into c000093 (LOTE, SITUACAO, CODPRODUTO, QUANTIDADE) values ('0000000001', 2, '000001', 3)");
    for (auto [mov, prod] : {std::pair{15, "000001"}, std::pair{16, "000002"}})
        sql(QStringLiteral("insert into c000032 (CODIGO, CODNOTA, CODPRODUTO, QTDE, MOVIMENTO, MOVIMENTO_ESTOQUE, "
                           "LOTE_FABRICACAO) values ('%1', '%2', '%3', 3, %4, %5, '0000000001')")
                .arg(core::codifica(econexao2, QStringLiteral("000032")), c.nota.codigo, QLatin1String(prod))
                .arg(mov)
                .arg(mov == 15 ? -3 : 3));
    // An instalment already paid, which the deletion must leave alone.
    sql(QStringLiteral("insert into c000046 (CODIGO, CODNOTA, SITUACAO, VALOR) values ('000901', '%1', 2, 10)")
            .arg(c.nota.codigo));

    // a serial already sold refuses the whole delete
    try {
        compras::excluirNota(conexao, c.nota.codigo);
        ADD_FAILURE();
    } catch (const Recusa& r) {
        EXPECT_EQ(r.texto(), QStringLiteral("Este serial não está no estoque! Impossível fazer exclusão pela nota de "
                                            "entrada!"));
    }
    // All five movements are still there: two imported, one posted and two of the yield batch. The
    // sold serial stopped the deletion before it removed any of them.
    EXPECT_EQ(contar("select count(*) from c000032"), 5);
    sql("update c000022 set SITUACAO = 1 where CODIGO = '000002'");
    compras::excluirNota(conexao, c.nota.codigo);
    EXPECT_EQ(contar("select count(*) from c000022"), 0);
    // The batch held 5 and the note had brought 3, so 2 remain.
    EXPECT_EQ(valor("select ESTOQUE from c000131").toDouble(), 2);
    EXPECT_EQ(contar("select count(*) from c000093"), 0);
    EXPECT_EQ(contar("select count(*) from c000046"), 1);  // the paid one stays
    EXPECT_EQ(contar("select count(*) from c000032"), 2);  // the imported notes' own

    compras::excluirNota(conexao, a);
    // The other imported note keeps its movement, its item and its grid row, though all share the
    // supplier's code with the one deleted.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from c000032 where CODNOTA = '%1NE'").arg(b)).toInt(), 1);
    EXPECT_EQ(valor(QStringLiteral("select sum(QTDE) from c000033")).toDouble(), 1);
    // 15 less the 4 of the deleted note leaves 11.
    EXPECT_EQ(valor("select ESTOQUE from c000021 where CODIGO = '000101'").toDouble(), 11);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from c000088 where CODNOTA = '%1'").arg(b)).toInt(), 1);
}

TEST_F(Compras, ExclusaoDeItemDesfazEleERenumeraOsOutros) {
    Compra c(conexao, econexao2);
    preencher(c);
    item(c, QStringLiteral("000001"), 1, 1, 10);
    // The middle item is the one deleted, so the last one has to move up from 003 to 002 to close
    // the gap.
    const ItemEntrada segundo = item(c, QStringLiteral("000002"), 5, 1, 50);
    gradeDoItem(c, segundo, 3, 2);
    item(c, QStringLiteral("000001"), 1, 1, 20);
    c.excluirItem(segundo.codigo);
    ASSERT_EQ(c.itens.size(), 2);
    EXPECT_EQ(c.itens[0].item, QStringLiteral("001"));
    EXPECT_EQ(c.itens[1].item, QStringLiteral("002"));
    // The totals are recomputed by the deletion itself: 10 + 20 remain of 80.
    EXPECT_EQ(c.nota.total_produtos, reais(30));
    EXPECT_EQ(c.nota.itens, 2);
    // The 3 and 2 the item had added to the sizes are taken off again.
    EXPECT_EQ(valor("select sum(ESTOQUE) from c000021").toDouble(), 20);
}

// The posting is all or nothing: a failure at its last write leaves no movement
// and the header as it was; another workstation's lock is reported and the
// note stays whole.
TEST_F(Compras, FalhaNaPostagemNaoDeixaNada) {
    Compra c(conexao, econexao2);
    preencher(c);
    item(c, QStringLiteral("000001"), 2, 1, 240);
    sql("create exception FALHA_TESTE 'falha'");
    // the failure is switched by a row, so no prepared statement outlives a dropped trigger
    sql("insert into c000081 (SERIE_EMPRESA) values ('ERR')");
    // The trigger makes any update of the purchase items fail as long as the row in c000081
    // exists.
    sql("create trigger C000088_FALHA for c000088 before update as begin if (exists(select 1 from c000081 where "
        "SERIE_EMPRESA = 'ERR')) then exception FALHA_TESTE; end");
    EXPECT_THROW(c.postar(c.conferir(*roteiro, kHoje)), db::Erro);
    EXPECT_FALSE(conexao.emTransacao() && contar("select count(*) from c000032") > 0);
    // Movements written before the failure were in the same transaction and went with it.
    EXPECT_EQ(contar("select count(*) from c000032"), 0);
    // The header stays in entry, so the note can be posted again once the cause is gone.
    EXPECT_EQ(valor(QStringLiteral("select SITUACAO from c000087 where CODIGO = '%1'").arg(c.nota.codigo)).toInt(), 1);
    EXPECT_EQ(valor("select coalesce(sum(ESTOQUE_ATUAL), 0) from c000100").toDouble(), 0);
    // Switches the failure off without touching the trigger.
    sql("delete from c000081 where SERIE_EMPRESA = 'ERR'");

    db::Conexao outra{db::Modo::Explicito};
    outra.abrir(banco.parametros());
    // This update is left uncommitted, so the other connection holds the header's row.
    db::Consulta(outra, QStringLiteral("update c000087 set OBS1 = 'OUTRO TERMINAL' where CODIGO = '%1'")
                            .arg(c.nota.codigo))
        .executar();
    try {
        c.postar(Compra::Postagem::Normal);
        ADD_FAILURE();
    } catch (const db::Erro& e) {
        // The conflict can be told from other database errors, which lets a caller report that the
        // note is in use elsewhere.
        EXPECT_TRUE(e.ehConflitoDeBloqueio());
    }
    outra.desfazer();
    EXPECT_EQ(contar("select count(*) from c000032"), 0);
    EXPECT_EQ(contar("select count(*) from c000088"), 1);
    // With the row free, the same Compra posts. The two failed attempts left nothing in it that
    // would write the movement twice.
    c.postar(Compra::Postagem::Normal);
    EXPECT_EQ(contar("select count(*) from c000032"), 1);
}

TEST_F(Compras, NotaSemItensRecuperaOsItensDosMovimentos) {
    // A posted note with no rows among the purchase items, which leaves the movements as the
    // source for its items.
    sql("insert into c000087 (CODIGO, NUMERO, CODFORNECEDOR, MODELO, DATA_EMISSAO, DATA_LANCAMENTO, SITUACAO) values "
        "('000050', '000321', '000001', '55', '2026-02-01', '2026-02-02', 2)");
    sql("insert into c000032 (CODIGO, CODNOTA, NUMERONOTA, CODCLIENTE, CUPOM_MODELO, DATA, CODPRODUTO, QTDE, UNITARIO, "
        "TOTAL, DESCONTO, ALIQUOTA, UNIDADE, CST, MOVIMENTO) values ('777001', '000050NE', '000321', '000001', '55', "
        "'2026-02-01', '000001', 2, 5, 10, 1, 18, 'UN', null, 1)");
    // Same number and model but another supplier and note code: this movement belongs to another
    // document and must not be picked up.
    sql("insert into c000032 (CODIGO, CODNOTA, NUMERONOTA, CODCLIENTE, CUPOM_MODELO, DATA, CODPRODUTO, QTDE, MOVIMENTO) "
        "values ('777002', 'OUTRA', '000321', '000002', '55', '2026-02-01', '000002', 1, 1)");
    Compra c(conexao, econexao2);
    c.abrir(QStringLiteral("000050"));
    c.prepararTela();
    ASSERT_TRUE(c.reconstruir());
    ASSERT_EQ(c.itens.size(), 1);
    EXPECT_EQ(c.itens[0].item, QStringLiteral("001"));
    EXPECT_EQ(c.itens[0].codproduto, QStringLiteral("000001"));
    // The movement's total less its discount: 10 - 1 = 9.
    EXPECT_EQ(c.itens[0].subtotal, reais(9));
    // The movement has no CST, and the rebuilt item gets 000.
    EXPECT_EQ(c.itens[0].cst, QStringLiteral("000"));
    EXPECT_EQ(c.itens[0].un_compra, QStringLiteral("UN"));
    // The rebuilt item uses one code for both fields, as the items saved by the item screen do.
    EXPECT_EQ(c.itens[0].codigo, c.itens[0].codlancamento);
    EXPECT_EQ(contar("select count(*) from c000088"), 1);
    Compra nova(conexao, econexao2);
    nova.incluir(kHoje);
    // For a new note without movements there is nothing to rebuild, and false says so.
    EXPECT_FALSE(nova.reconstruir());
}

TEST_F(Compras, ListaFiltraOrdenaETotaliza) {
    auto nota = [&](const char* codigo, const char* numero, const char* fornecedor, const char* lancamento, double total) {
        sql(QStringLiteral("insert into c000087 (CODIGO, NUMERO, CODFORNECEDOR, DATA_LANCAMENTO, TOTAL_NOTA, SITUACAO, "
                           "CODEMPRESA) values ('%1', '%2', '%3', '%4', %5, 2, '000001')")
                .arg(QLatin1String(codigo), QLatin1String(numero), QLatin1String(fornecedor), QLatin1String(lancamento))
                .arg(total));
    };
    // One note at 10:00 on the first day and one at 23:00 on the last. Both must be listed, so the
    // end date covers its whole day.
    nota("000001", "000123", "000001", "2026-03-01 10:00", 10.10);
    nota("000002", "000124", "000002", "2026-03-31 23:00", 20.20);
    // Outside the period but with the number of the first note, for the search by number.
    nota("000003", "000123", "000002", "2025-11-05", 5);
    compras::FiltroNotas f{{}, {}, QDate(2026, 3, 1), QDate(2026, 3, 31)};
    auto l = compras::listarNotas(conexao, f);
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].fornecedor, QStringLiteral("ATACADO D'OESTE"));
    EXPECT_EQ(l[0].empresa, QStringLiteral("EMPRESA"));
    const auto r = compras::totalizarLista(l);
    EXPECT_EQ(r.quantidade, 2);
    // 10.10 + 20.20, summed as Moeda.
    EXPECT_EQ(r.total, reais(30.30));

    f.codfornecedor = QStringLiteral("000002");
    EXPECT_EQ(compras::listarNotas(conexao, f).size(), 1);
    // The text is compared as a whole with the supplier's code, so no note matches.
    f.codfornecedor = QStringLiteral("0' or '1'='1");
    EXPECT_EQ(compras::listarNotas(conexao, f).size(), 0);
    f.codfornecedor.clear();
    f.numero = QStringLiteral("000123");  // any month, any supplier
    EXPECT_EQ(compras::listarNotas(conexao, f).size(), 2);
    // ordering keeps the number inside the date range
    auto o = compras::ordenarNotas(conexao, f, QStringLiteral("total_nota"));
    ASSERT_TRUE(o);
    ASSERT_EQ(o->size(), 1);
    EXPECT_EQ((*o)[0].codigo, QStringLiteral("000001"));
    f.numero.clear();
    // The order follows the supplier's name, so ATACADO comes before FABRICA.
    o = compras::ordenarNotas(conexao, f, QStringLiteral("FORNECEDOR"));
    ASSERT_TRUE(o);
    EXPECT_EQ((*o)[0].codfornecedor, QStringLiteral("000001"));
    // An order the function does not know gives no list at all. That holds even for the company,
    // which the list does return, and keeps free text out of the statement.
    EXPECT_FALSE(compras::ordenarNotas(conexao, f, QStringLiteral("EMPRESA")));
    EXPECT_FALSE(compras::ordenarNotas(conexao, f, QStringLiteral("CODIGO; delete from c000087")));

    // the list's delete asks and needs a supervisor
    int pedidos = 0;
    roteiro->respostas.push_back(false);
    // After a No the supervisor must not be asked: the counter stays at 0.
    EXPECT_FALSE(compras::excluirNotaConfirmada(conexao, QStringLiteral("000001"), *roteiro,
                                                [&](const QString&, int) { return ++pedidos, true; }));
    EXPECT_EQ(pedidos, 0);
    EXPECT_EQ(roteiro->chamadas.back().texto, QStringLiteral("Confirma a exclusão desta nota fiscal?"));
    EXPECT_EQ(roteiro->chamadas.back().titulo, QStringLiteral("Excluir"));
    EXPECT_FALSE(roteiro->chamadas.back().padraoSim);
    QString operacao;
    int nivel = 0;
    roteiro->respostas.push_back(true);
    // The confirmation is given but the supervisor refuses. The callback receives the operation's
    // name and the level required, 4, and the note stays.
    EXPECT_FALSE(compras::excluirNotaConfirmada(conexao, QStringLiteral("000001"), *roteiro, [&](const QString& op, int n) {
        operacao = op;
        nivel = n;
        return false;
    }));
    EXPECT_EQ(operacao, QStringLiteral("Exluir NF"));
    EXPECT_EQ(nivel, 4);
    EXPECT_EQ(contar("select count(*) from c000087"), 3);
    roteiro->respostas.push_back(true);
    // Both agree, so one of the three notes goes.
    EXPECT_TRUE(compras::excluirNotaConfirmada(conexao, QStringLiteral("000001"), *roteiro,
                                               [](const QString&, int) { return true; }));
    EXPECT_EQ(contar("select count(*) from c000087"), 2);
}

}  // namespace

// --- the item screen's save ---

class ItensDeCompra : public Compras {
protected:
    // Built together with the fixture, before SetUp opens the connections it refers to. This works
    // as long as its constructor does not read the database.
    Compra c{conexao, econexao2};

    void SetUp() override {
        Compras::SetUp();
        // Product 000001 comes in boxes of 12 and starts with a cost of 1.5, the figure a rolled
        // back save must leave in place.
        sql("update c000025 set QTDE_EMBALAGEM = 12, CODBARRA = '7891000100103', CLASSIFICACAO_FISCAL = '1111', "
            "PRECOCUSTO = 1.5, CST = '000' where CODIGO = '000001'");
        sql("update c000025 set USA_GRADE = 1 where CODIGO = '000002'");
        sql("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values ('000103', '000002', 'G', 10)");
        // Runs after the base SetUp because it needs the supplier, the model and open connections.
        preencher(c, QStringLiteral("000123"), 1000);
    }
    // A new item of the loop with its product, quantity and price typed.
    GravacaoItem novo(const QString& produto, double qtde, double unitario, const QString& lote = {}) {
        GravacaoItem g;
        g.item = c.proximoItem();
        // Comes before the typed values because it writes a quantity and a tax code of its own,
        // which would otherwise replace them.
        compras::preencherComProduto(g.item, *compras::lerProdutoCompra(conexao, produto), true);
        g.item.qtde = qtde;
        g.item.unitario = reais(unitario);
        g.item.cst = QStringLiteral("000");
        g.item.lote_fabricacao = lote;
        // Works out the subtotal and total from the quantity and price, so the item is saved as if
        // the fields had been left on the screen.
        compras::sairQuantidade(c.nota, g.item);
        return g;
    }
    double real(const QString& texto) { return valor(texto).toDouble(); }
    double real(const char* texto) { return valor(texto).toDouble(); }
};

TEST_F(ItensDeCompra, ProdutoPorCodigoDeBarrasCodigoOuReferencia) {
    EXPECT_EQ(compras::buscarProduto(conexao, QStringLiteral("7891000100103")).produto->codigo,
              QStringLiteral("000001"));
    // A short code is filled up with zeros on the left: 2 finds 000002.
    EXPECT_EQ(compras::buscarProduto(conexao, QStringLiteral("2")).produto->codigo, QStringLiteral("000002"));
    EXPECT_FALSE(compras::buscarProduto(conexao, QString()).produto);  // the lookup opens
    // An unknown number and a text with a quote both end in the same refusal and not in a database
    // error.
    for (const char* texto : {"99", "X'1"}) {
        try {
            compras::buscarProduto(conexao, QString::fromLatin1(texto));
            ADD_FAILURE() << texto;
        } catch (const Recusa& e) {
            EXPECT_EQ(e.texto(), QStringLiteral("Produto não cadastrado!"));
            EXPECT_EQ(e.titulo(), QStringLiteral("Aviso"));
        }
    }
    try {
        compras::produtoDaReferencia(conexao, c.nota.codfornecedor, QStringLiteral("REF-9"));
        ADD_FAILURE();
    } catch (const Recusa& e) {
        EXPECT_EQ(e.texto(), QStringLiteral("Referência não Encontrado Para esse Produto!"));
    }

    // a box of 12: the fraction and the purchase unit; the first product fills the rest
    ItemEntrada i;
    compras::preencherComProduto(i, *compras::lerProdutoCompra(conexao, QStringLiteral("000001")), true);
    // The fraction comes from the product's packing quantity. Product 000002 has none and gets 1,
    // so one unit bought is one unit in stock.
    EXPECT_EQ(i.fracao, 12);
    EXPECT_EQ(i.un_compra, QStringLiteral("UN"));
    ItemEntrada j;
    compras::preencherComProduto(j, *compras::lerProdutoCompra(conexao, QStringLiteral("000002")), true);
    EXPECT_EQ(j.fracao, 1);
    EXPECT_EQ(j.qtde, 1);
}

// Item row, product, batch, credits and the supplier's reference in one
// commit; a second save of the item moves the batch by the change only, and
// the next item carries the rates and substitution values.
TEST_F(ItensDeCompra, GravacaoDoItemEscreveTudoNumaPostagem) {
    // Rates kept on the product's price sheet. The credits are computed with these, as the sums
    // below show.
    sql("insert into c000026 (CODIGO, CODPRODUTO, ICMS_ENTRADA_P, PIS_ENTRADA_P, COFINS_ENTRADA_P) values "
        "('000900', '000001', 12, 1.65, 7.6)");
    // An existing batch with a fraction, to which a later item adds.
    sql("insert into c000131 (CODIGO, CODPRODUTO, LOTE, ESTOQUE) values ('000500', '000002', 'L1', 2.5)");
    GravacaoItem g = novo(QStringLiteral("000001"), 2, 24, QStringLiteral("A1"));
    g.item.icms_aliquota = 18;
    g.item.icms_reducao = 7;
    g.item.ipi_aliquota = 5;
    g.item.sub_margem = 30;
    g.item.sub_base = reais(60);
    g.alterarCusto = true;
    g.referenciaFornecedor = QStringLiteral("REF-1");
    // Asked before saving, since the save below records the reference and it would no longer be
    // new.
    ASSERT_TRUE(compras::referenciaNova(conexao, c.nota.codfornecedor, g.referenciaFornecedor));
    g.gravarReferencia = true;
    c.gravarItem(g);
    EXPECT_FALSE(conexao.emTransacao() && contar("select count(*) from c000088") == 0);

    const QString onde = QStringLiteral(" from c000088 where CODIGO = '%1'").arg(g.item.codigo);
    EXPECT_EQ(valor(QStringLiteral("select CODLANCAMENTO") + onde).toString(), g.item.codigo);
    EXPECT_EQ(valor(QStringLiteral("select ITEM") + onde).toString(), QStringLiteral("001"));
    EXPECT_EQ(real(QStringLiteral("select TOTAL") + onde), 48);
    // The credits are taken of the total of 48 at the sheet's rates: 12 % is 5.76, 1.65 % is 0.792
    // and 7.6 % is 3.648. The item's own 18 % is not used here.
    EXPECT_EQ(real(QStringLiteral("select CREDITO_ICMS") + onde), 5.76);
    EXPECT_EQ(real(QStringLiteral("select PIS") + onde), 0.792);
    EXPECT_EQ(real(QStringLiteral("select COFINS") + onde), 3.648);
    // 24 a box of 12 gives a unit cost of 2, written because the cost update was chosen.
    EXPECT_EQ(real("select PRECOCUSTO from c000025 where CODIGO = '000001'"), 2);
    EXPECT_EQ(valor("select NOTAFISCAL from c000025 where CODIGO = '000001'").toString(), QStringLiteral("000123"));
    EXPECT_EQ(valor("select CODFORNECEDOR from c000025 where CODIGO = '000001'").toString(), QStringLiteral("000001"));
    EXPECT_EQ(valor("select cast(DATA_ULTIMACOMPRA as date) from c000025 where CODIGO = '000001'").toDate(), kHoje);
    // The batch is counted in purchase units: 2 boxes, not 24 units.
    EXPECT_EQ(real("select ESTOQUE from c000131 where CODPRODUTO = '000001' and LOTE = 'A1'"), 2);
    EXPECT_EQ(real("select PRECO from FORNECEDOR_CODIGO where CODIGO = 'REF-1' and CODFORNECEDOR = '000001'"), 24);
    EXPECT_EQ(compras::produtoDaReferencia(conexao, c.nota.codfornecedor, QStringLiteral("REF-1")).codigo,
              QStringLiteral("000001"));

    // altered: 3 boxes now; the batch holds 3, not 5
    g.incluindo = false;
    g.item.qtde = 3;
    compras::sairQuantidade(c.nota, g.item);
    c.gravarItem(g);
    EXPECT_EQ(real("select ESTOQUE from c000131 where CODPRODUTO = '000001' and LOTE = 'A1'"), 3);
    EXPECT_EQ(contar("select count(*) from c000131 where CODPRODUTO = '000001'"), 1);
    EXPECT_EQ(contar("select count(*) from c000088"), 1);

    // a fractional batch keeps its fraction; an empty batch is a batch
    GravacaoItem f = novo(QStringLiteral("000002"), 1.25, 10, QStringLiteral("L1"));
    c.gravarItem(f);
    // 2.5 already there plus 1.25.
    EXPECT_EQ(real("select ESTOQUE from c000131 where CODPRODUTO = '000002' and LOTE = 'L1'"), 3.75);
    // No batch given: the quantity goes to a batch row with an empty name.
    GravacaoItem sem = novo(QStringLiteral("000002"), 2, 10);
    c.gravarItem(sem);
    EXPECT_EQ(real("select ESTOQUE from c000131 where CODPRODUTO = '000002' and coalesce(LOTE, '') = ''"), 2);

    const ItemEntrada proximo = c.proximoItem();
    // Three items are saved, so the next is 004. It keeps the rates, margin and substitution base
    // typed for the first one, passed on from item to item, while its ICMS amount starts at zero.
    EXPECT_EQ(proximo.item, QStringLiteral("004"));
    EXPECT_EQ(proximo.icms_aliquota, 18);
    EXPECT_EQ(proximo.icms_reducao, 7);
    EXPECT_EQ(proximo.ipi_aliquota, 5);
    EXPECT_EQ(proximo.sub_margem, 30);
    EXPECT_EQ(proximo.sub_base, reais(60));
    EXPECT_EQ(proximo.icms_valor, Moeda());

    // closing the item screen: the note's sums from its items
    c.itens[0].frete = reais(10);
    c.itens[1].frete = reais(20);
    c.totalizarItens();
    EXPECT_EQ(c.painel.frete, reais(30));
    // 3 boxes at 24, 1.25 at 10 and 2 at 10.
    EXPECT_EQ(c.painel.produtos, reais(72 + 12.5 + 20));
}

TEST_F(ItensDeCompra, RecusaOuFalhaNaoDeixaNadaDoItem) {
    GravacaoItem g = novo(QStringLiteral("000001"), 2, 24, QStringLiteral("A1"));
    g.item.cfop.clear();
    try {
        c.gravarItem(g);
        ADD_FAILURE();
    } catch (const Recusa& e) {
        EXPECT_EQ(e.texto(), compras::kCamposEmVermelho);
    }
    // Names the fields behind the refusal, so the screen can mark them.
    EXPECT_EQ(compras::camposObrigatoriosVazios(g.item), QStringList{QStringLiteral("CFOP")});

    // a failure in the price step: reported, and nothing of the item stays
    sql("insert into c000026 (CODIGO, CODPRODUTO) values ('000901', '000002')");
    g.item.cfop = QStringLiteral("1102");
    compras::PrecoCompra p;
    p.novo = true;
    // The code is already used by the row inserted above, which makes the insert of the price
    // sheet break the key.
    p.calculo.codigo = QStringLiteral("000901");  // taken: the insert fails
    g.preco = p;
    g.gravarReferencia = true;
    g.referenciaFornecedor = QStringLiteral("REF-2");
    g.alterarCusto = true;
    EXPECT_THROW(c.gravarItem(g), db::Erro);
    EXPECT_FALSE(conexao.emTransacao() && contar("select count(*) from c000088") > 0);
    // The item row, the batch, the reference and the new cost all belong to one transaction, so
    // the failure of one undoes the others. The product is back at its cost of 1.5.
    EXPECT_EQ(contar("select count(*) from c000088"), 0);
    EXPECT_EQ(contar("select count(*) from c000131"), 0);
    EXPECT_EQ(contar("select count(*) from FORNECEDOR_CODIGO"), 0);
    EXPECT_EQ(real("select PRECOCUSTO from c000025 where CODIGO = '000001'"), 1.5);
}

// The grid held in memory while a sale on another desk takes a size: both
// changes stand, the grid stock moves by the typed quantities and later by
// their change only, and reopening shows the stored rows.
TEST_F(ItensDeCompra, GradeGuardadaNaGravacaoSemSegurarOEstoque) {
    GravacaoItem g = novo(QStringLiteral("000002"), 2, 10);
    // 2 boxes of 12 make 24 units, and the sizes must add up to that number and not to 2.
    g.item.fracao = 12;
    // Gives one line for each size of the product, also for an item that has no grid rows yet.
    QList<compras::LinhaGradeCompra> grade = compras::lerGradeCompra(conexao, g.item.codproduto, g.item.codlancamento);
    ASSERT_EQ(grade.size(), 3);
    EXPECT_EQ(grade[2].numeracao, QStringLiteral("G"));
    EXPECT_EQ(compras::quantidadeEstoque(g.item), 24);
    grade[0].qtde = 10;
    grade[1].qtde = 10;
    grade[2].qtde = 3;
    // 10 + 10 + 3 = 23, one short. With 4 in the last size it adds up.
    EXPECT_FALSE(compras::gradeConfere(grade, 24));
    grade[2].qtde = 4;
    EXPECT_TRUE(compras::gradeConfere(grade, 24));
    EXPECT_TRUE(compras::gradeConfere({{}, {}}, 24));  // all at 0: no grid used

    // the sale on the other desk, committed while the grid is open
    db::Conexao caixa{db::Modo::Explicito};
    caixa.abrir(banco.parametros());
    vendas::ContextoVenda ctx;
    ctx.cabecalho.lvenda_codigo = QStringLiteral("000077");
    ctx.cabecalho.data = kHoje;
    vendas::NovoItem venda;
    venda.tipo = vendas::NovoItem::Tipo::Grade;
    venda.codigoEscolhido = QStringLiteral("000101");
    venda.item.CODPRODUTO = QStringLiteral("000002");
    venda.item.PRODUTO = QStringLiteral("PRODUTO 000002");
    venda.item.QTDE = 1;
    venda.item.UNITARIO = venda.item.TOTAL = reais(5);
    // The sale goes through the sales module's own insert and takes one piece of size 000101 while
    // the typed grid exists in memory only.
    vendas::inserirItem(caixa, QStringLiteral("001"), venda, ctx);

    g.grade = grade;
    c.gravarItem(g);
    // 10 in stock, less 1 sold, plus 10 bought. Writing back a stock figure read when the grid was
    // opened would give 20 and lose the sale.
    EXPECT_EQ(real("select ESTOQUE from c000021 where CODIGO = '000101'"), 19);
    EXPECT_EQ(real("select ESTOQUE from c000021 where CODIGO = '000102'"), 20);
    EXPECT_EQ(real("select ESTOQUE from c000021 where CODIGO = '000103'"), 14);
    EXPECT_EQ(valor("select first 1 CODNOTA from c000033").toString(), c.nota.codfornecedor + c.nota.codigo);

    QList<compras::LinhaGradeCompra> aberta = compras::lerGradeCompra(conexao, g.item.codproduto, g.item.codlancamento);
    // Now the lines come with the quantities stored, and these are what the next save compares
    // with.
    ASSERT_EQ(aberta.size(), 3);
    EXPECT_EQ(aberta[0].qtde, 10);
    aberta[0].qtde = 8;
    aberta[2].qtde = 6;
    g.grade = aberta;
    g.incluindo = false;
    c.gravarItem(g);
    // The size went from 10 to 8, so 2 come off 19. The last size went from 4 to 6, which takes 14
    // to 16.
    EXPECT_EQ(real("select ESTOQUE from c000021 where CODIGO = '000101'"), 17);
    EXPECT_EQ(real("select ESTOQUE from c000021 where CODIGO = '000103'"), 16);
    // The three rows were updated; none was added.
    EXPECT_EQ(contar("select count(*) from c000033"), 3);
}

TEST_F(ItensDeCompra, SeriaisDoItem) {
    sql("update c000025 set USA_SERIAL = 1 where CODIGO = '000002'");
    sql("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, ESTOQUE, SITUACAO) values ('000700', '000002', 'SN-9', 1, "
        "1)");
    GravacaoItem g = novo(QStringLiteral("000002"), 3, 100);
    // Two serials for a quantity of 3 do not match, whereas an empty list does: the serials may be
    // left out altogether.
    QList<compras::SerialCompra> seriais{{{}, QStringLiteral("SN-1"), 0, 1}, {{}, QStringLiteral("SN-2"), 1, 1}};
    EXPECT_FALSE(compras::seriaisConferem(seriais, 3));
    EXPECT_TRUE(compras::seriaisConferem({}, 3));
    // The third one makes the count right, but this serial is already in stock for the product.
    seriais.append({{}, QStringLiteral("SN-9"), 1, 1});
    EXPECT_TRUE(compras::seriaisConferem(seriais, 3));

    // a serial the product already has in stock refuses the whole save
    g.seriais = seriais;
    try {
        c.gravarItem(g);
        ADD_FAILURE();
    } catch (const Recusa& e) {
        EXPECT_EQ(e.texto(), compras::textoSerialRepetido(QStringLiteral("SN-9")));
    }
    // The refusal comes with two valid serials in the list, and neither they nor the item are left
    // in the database.
    EXPECT_EQ(contar("select count(*) from c000022"), 1);
    EXPECT_EQ(contar("select count(*) from c000088"), 0);

    (*g.seriais)[2].serial = QStringLiteral("SN-3");
    c.gravarItem(g);
    const QString onde = QStringLiteral(" from c000022 where CODITEM = '%1'").arg(g.item.codigo);
    EXPECT_EQ(contar(QStringLiteral("select count(*)") + onde), 3);
    // Each serial carries what a later search needs: the item's unit price as cost, the note's
    // number and code, and the supplier.
    EXPECT_EQ(contar(QStringLiteral("select count(*)") + onde +
                     QStringLiteral(" and ESTOQUE = 1 and SITUACAO = 1 and PRECOCUSTO = 100 and NUMERONOTA = '000123' "
                                    "and CODFORNECEDOR = '000001' and CODNOTA = '%1'")
                         .arg(c.nota.codigo)),
              3);
    // Remembered to show that the second save changes these rows and does not delete and insert
    // them.
    const QStringList codigos = [&] {
        QStringList l;
        for (const compras::SerialCompra& s : compras::lerSeriaisCompra(conexao, g.item.codigo))
            l << s.codigo;
        return l;
    }();

    // saved again: the same rows, no code drawn anew; a sold one is left alone
    sql(QStringLiteral("update c000022 set SITUACAO = 2 where CODIGO = '%1'").arg(codigos[0]));
    // Read after the first serial was marked as sold, so the list handed to the save contains a
    // sold one.
    QList<compras::SerialCompra> lidos = compras::lerSeriaisCompra(conexao, g.item.codigo);
    lidos[1].serial = QStringLiteral("SN-22");
    g.seriais = lidos;
    g.incluindo = false;
    c.gravarItem(g);
    QStringList depois;
    for (const compras::SerialCompra& s : compras::lerSeriaisCompra(conexao, g.item.codigo))
        depois << s.codigo;
    // Same codes in the same order: the renamed serial kept its row.
    EXPECT_EQ(depois, codigos);
    EXPECT_EQ(valor(QStringLiteral("select SERIAL from c000022 where CODIGO = '%1'").arg(codigos[1])).toString(),
              QStringLiteral("SN-22"));
    // Still 2. Had the save written the state of a new serial, the sold one would be back in
    // stock.
    EXPECT_EQ(real(QStringLiteral("select SITUACAO from c000022 where CODIGO = '%1'").arg(codigos[0])), 2);
}

// 100 kg split 60/35 with a 5 % loss: entries of 60 and 35, the whole's exit
// of 100, the batch after the highest one.
TEST_F(ItensDeCompra, RentabilidadeGravadaComOItem) {
    sql("update c000025 set USA_RENTABILIDADE = 1, UNIDADE = 'KG', QTDE_EMBALAGEM = 0 where CODIGO = '000002'");
    for (const char* p : {"000005", "000006"})
        sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, UNIDADE) values ('%1', 'PARTE %1', 'KG')")
                .arg(QLatin1String(p)));
    sql("insert into c000078 (CODIGO, RENTABILIDADE, CODPRODUTO, PRODUTO, RENDIMENTO) values ('000001', '000002', "
        "'000005', 'A PARTE 5', 60)");
    sql("insert into c000078 (CODIGO, RENTABILIDADE, CODPRODUTO, PRODUTO, RENDIMENTO) values ('000002', '000002', "
        "'000006', 'B PARTE 6', 35)");
    // The loss is a line of the breakdown with product 000000. It has a share of 5 % but stands
    // for no product.
    sql("insert into c000078 (CODIGO, RENTABILIDADE, CODPRODUTO, PRODUTO, RENDIMENTO) values ('000003', '000002', "
        "'000000', 'P E R D A', 5)");
    // The higher number is inserted first, so the next batch must come from the highest one, 41,
    // and not from the last row or the number of rows.
    sql("insert into c000093 (LOTE, SITUACAO, CODPRODUTO) values ('0000000041', 2, '000009')");
    sql("insert into c000093 (LOTE, SITUACAO, CODPRODUTO) values ('0000000007', 2, '000009')");

    GravacaoItem g = novo(QStringLiteral("000002"), 100, 2);
    QList<compras::ParteRentabilidade> partes = compras::abrirRentabilidade(conexao, g.item);
    ASSERT_EQ(partes.size(), 3);
    // 60 % of 100 kg is 60 kg, and the same share of the 200 paid is 120.
    EXPECT_EQ(partes[0].quantidade, 60);
    EXPECT_EQ(partes[0].valor, reais(120));
    EXPECT_EQ(partes[1].quantidade, 35);
    // The loss counts towards the whole: 60 + 35 + 5 = 100.
    EXPECT_EQ(compras::diferencaRateio(partes, 100), 0);
    // Typing a quantity works the share back from the whole, so 50 of 100 is 50 %. The 10 kg taken
    // away show as a difference until they are restored.
    compras::alterarQuantidadeParte(partes[0], 50, 100);
    EXPECT_EQ(partes[0].rendimento, 50);
    EXPECT_EQ(compras::diferencaRateio(partes, 100), 10);
    compras::alterarQuantidadeParte(partes[0], 60, 100);
    // With no batch on record the numbering starts at 1, padded to ten digits.
    EXPECT_EQ(compras::proximoLoteRentabilidade({}), QStringLiteral("0000000001"));

    g.rentabilidade = partes;
    c.gravarItem(g);
    // The save writes the batch number it drew back into the object it was given.
    EXPECT_EQ(g.loteRentabilidade, QStringLiteral("0000000042"));
    EXPECT_EQ(real("select SITUACAO from c000093 where LOTE = '0000000042'"), 2);
    EXPECT_EQ(real("select QUANTIDADE from c000093 where LOTE = '0000000042'"), 100);
    EXPECT_EQ(real("select VALOR from c000093 where LOTE = '0000000042'"), 200);
    EXPECT_EQ(real("select MOVIMENTO_ESTOQUE from c000032 where CODPRODUTO = '000005' and MOVIMENTO = 16"), 60);
    EXPECT_EQ(real("select MOVIMENTO_ESTOQUE from c000032 where CODPRODUTO = '000006' and MOVIMENTO = 16"), 35);
    EXPECT_EQ(real("select MOVIMENTO_ESTOQUE from c000032 where CODPRODUTO = '000002' and MOVIMENTO = 15"), -100);
    // Two entries and one exit. The loss gives no movement, so the 5 kg show up solely as the gap
    // between 100 out and 95 in.
    EXPECT_EQ(contar("select count(*) from c000032"), 3);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from c000032 where CODNOTA = '%1' and LOTE_FABRICACAO = "
                                    "'0000000042' and CODVENDEDOR = 'S/VEND'")
                         .arg(c.nota.codigo)),
              3);
    // The quantity lost is kept on its own breakdown line.
    EXPECT_EQ(real("select QUANTIDADE from c000078 where CODIGO = '000003'"), 5);

    // the note's delete takes the batch and its movements back
    compras::excluirNota(conexao, c.nota.codigo);
    EXPECT_EQ(contar("select count(*) from c000032"), 0);
    EXPECT_EQ(contar("select count(*) from c000093 where LOTE = '0000000042'"), 0);
}

// The worksheet's "Atualizar Grade e Produto" gives the product the computed
// cost; the group re-pricing gives every product of the brand the unit value
// as cost and a copy of the build-up.
TEST_F(ItensDeCompra, PlanilhaDePrecoGravadaComOItem) {
    sql("update c000025 set CODMARCA = '000007', PISCOFINS = 'S' where CODIGO in ('000001', '000002')");
    // A product of another brand, which the group re-pricing must not reach.
    sql("insert into c000025 (CODIGO, PRODUTO, UNIDADE, CODMARCA) values ('000003', 'OUTRA MARCA', 'UN', '000008')");
    sql("update c000004 set PIS = 1, COFINS = 3, OPTANTE_SIMPLES = 'N' where CODIGO = '000001'");
    const QDateTime agora(kHoje, QTime(10, 30));

    GravacaoItem g = novo(QStringLiteral("000001"), 1, 1200);  // one box of 12: 100 a unit
    g.item.frete = reais(120);
    g.item.icms_aliquota = 12;
    const compras::ProdutoCompra produto = *compras::lerProdutoCompra(conexao, QStringLiteral("000001"));
    // The product has no price sheet yet, so the read returns none and a new one is built.
    compras::PrecoCompra p = compras::montarPrecoCompra(
        compras::lerPrecoCompra(conexao, produto.codigo), g.item, produto,
        compras::lerLojaCompra(conexao, QStringLiteral("000001")), agora);
    ASSERT_TRUE(p.novo);
    // A new sheet starts with the item's freight of 120 for the box. Here it is typed per unit,
    // 120 / 12 = 10.
    p.calculo.frete = reais(10);
    p.calculo.icmsSaidaP = 18;
    p.calculo.comissaoP = 2;
    p.calculo.lucroP = 30;
    p.pisEntradaP = p.cofinsEntradaP = 0;
    EXPECT_EQ(p.calculo.pisP, 1);  // the store's, for a product with PIS and COFINS
    // Cleared so that the sale-side costs are 18 % + 2 % and the price comes to a round figure.
    p.calculo.pisP = p.calculo.cofinsP = 0;
    compras::sairCampoPrecoCompra(p, compras::CampoPrecoCompra::IcmsEntradaP);
    // 100 + 10 - 12 = 98 of cost, divided by 1 - 0.50.
    ASSERT_EQ(p.calculo.precoVenda, reais(196));
    // True stands for updating the product as well as the sheet: the product then takes the
    // computed cost of 98.
    compras::confirmarPrecoCompra(p, true, agora);
    g.preco = p;
    c.gravarItem(g);
    EXPECT_EQ(real("select PRECOVENDA from c000025 where CODIGO = '000001'"), 196);
    EXPECT_EQ(real("select PRECOCUSTO from c000025 where CODIGO = '000001'"), 98);
    EXPECT_EQ(valor("select DATA_REMARCACAO_VENDA from c000025 where CODIGO = '000001'").toDateTime(), agora);
    EXPECT_EQ(real("select CUSTO_COMPRA from c000026 where CODPRODUTO = '000001'"), 98);
    EXPECT_EQ(real("select NOVO_PRECO_VENDA from c000026 where CODPRODUTO = '000001'"), 196);
    EXPECT_EQ(real("select FRETE_IPI_OUTRAS from c000026 where CODPRODUTO = '000001'"), 10);
    EXPECT_EQ(real("select CREDITO_ICMS from c000088"), 144);  // 12 % of 1200
    // No group was chosen, so the other product of the brand keeps its price.
    EXPECT_EQ(real("select PRECOVENDA from c000025 where CODIGO = '000002'"), 0);

    // "Atualizar apenas a Grade" with the group answered Yes: the brand's products
    GravacaoItem h = novo(QStringLiteral("000001"), 1, 1200);
    // The sheet saved above is read back, so this one is altered and not included.
    compras::PrecoCompra q = *compras::lerPrecoCompra(conexao, QStringLiteral("000001"));
    EXPECT_FALSE(q.novo);
    q.pisEntradaP = 1;
    compras::sairCampoPrecoCompra(q, compras::CampoPrecoCompra::PisEntradaP);
    // False updates the sheet alone. The price still reaches the products below, through the
    // group.
    compras::confirmarPrecoCompra(q, false, agora);
    // Both products carry brand 000007, which is what the group stands for here.
    q.grupoRemarcacao = compras::grupoParaRemarcar(2, QStringLiteral("NORMAL"), produto.codmarca);
    h.preco = q;
    c.gravarItem(h);
    // Product 000001 is part of its own group, so its cost changes from 98 to the plain unit value
    // of 100 too.
    for (const char* codigo : {"000001", "000002"}) {
        EXPECT_EQ(valor(QStringLiteral("select PRECOVENDA from c000025 where CODIGO = '%1'").arg(QLatin1String(codigo)))
                      .toDouble(),
                  q.calculo.precoVenda.toDouble())
            << codigo;
        EXPECT_EQ(valor(QStringLiteral("select PRECOCUSTO from c000025 where CODIGO = '%1'").arg(QLatin1String(codigo)))
                      .toDouble(),
                  100)
            << codigo;
    }
    EXPECT_EQ(contar("select count(*) from c000026 where CODPRODUTO = '000002'"), 1);
    EXPECT_EQ(real("select PIS_ENTRADA_P from c000026 where CODPRODUTO = '000001'"), 1);
    // The copy for the other product exists, but without the entry PIS rate, which stays on the
    // sheet that was edited.
    EXPECT_EQ(contar("select count(*) from c000026 where CODPRODUTO = '000002' and PIS_ENTRADA_P is null"), 1);
    EXPECT_EQ(real("select PRECOVENDA from c000025 where CODIGO = '000003'"), 0);
}
