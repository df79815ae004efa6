/*
 * Exercises turning a fiscal printer's coupon into an outgoing invoice, from listing the printers
 * to saving the result. The fixture seeds a fresh database with a store, a customer, two products
 * and coupon lines, and tela() supplies the invoice draft. importarCupomFiscal combines that draft
 * with the coupon rows and returns an unsaved invoice plus the coupon's number and printer serial.
 * Those two must be copied into GravacaoNota before gravarNotaSaida, because the save is what
 * links the coupon to the invoice. Connection c works in explicit transactions, so the helpers end
 * them by committing seeds or rolling back after reads.
 */
#include "core/formatos.h"
#include "fiscal/gravacao_nota.h"
#include "fiscal/importa_cupom.h"
#include "db/conexao.h"
#include "db/erro.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

namespace {

using core::Moeda;
using fiscal::RecusaCupom;

// The two serials share coupon number 000077 in the seed data, so a lookup by number alone would
// mix their lines.
const QString kEcf = QStringLiteral("BE0123456789");
const QString kOutraEcf = QStringLiteral("BE9999999999");

class ImportaCupom : public ::testing::Test {
protected:
    // Declared before the connections and therefore destroyed after them, so the database object
    // outlives both.
    teste::BancoTeste banco;
    db::Conexao c{db::Modo::Explicito};
    db::Conexao e{db::Modo::AutoCommit};

    void SetUp() override {
        // Set before any value is formatted, as the expected line texts carry a decimal comma,
        // such as 100,00.
        core::adotarFormatosBrasileiros();
        c.abrir(banco.parametros());
        e.abrir(banco.parametros());
        // Printer 002 goes in before 001 on purpose: the list test expects 001 first, which
        // insertion order would not give. The PIS and COFINS rates set on the store are the ones
        // the item checks work with, and only product 000123 is marked to bear them.
        executar({
            "update c000004 set NOTAFISCAL = '41', PIS = 1.65, COFINS = 7.6, OPTANTE_SIMPLES = 'N', "
            "SUBSTITUTO_TRIBUTARIO = 'N', CRT = '3' where CODIGO = '000001'",
            "insert into c000007 (CODIGO, NOME, SITUACAO) values ('000005', 'MARIA COMPRADORA', 1)",
            "insert into c000081 (SERIE_EMPRESA, SERIE_EQUIPAMENTO) values ('002', 'BE9999999999')",
            "insert into c000081 (SERIE_EMPRESA, SERIE_EQUIPAMENTO) values ('001', 'BE0123456789')",
            "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, SITUACAO, CST, ALIQUOTA, PISCOFINS, PESO, "
            "PESO_LIQUIDO) values ('000123', '7891000100103', 'ARROZ', 'UN', 0, '000', 18, 'S', 1.2, 1)",
            "insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO, CST, ALIQUOTA, PISCOFINS) values ('000124', "
            "'FEIJAO', 'KG', 0, '040', 0, 'N')",
        });
        // Coupon 000077 of the first printer: items 9 and 10 taxed at 18 % (100 each, 10 of discount on the
        // last), item 2 untaxed; the same number on the other printer is another coupon.
        linhaCupom("000077", kEcf, "9", "000123", 100, 0, 18);
        linhaCupom("000077", kEcf, "10", "000123", 100, 10, 18);
        linhaCupom("000077", kEcf, "2", "000124", 30, 0, 0);
        linhaCupom("000077", kOutraEcf, "1", "000124", 5, 0, 0);
    }
    // Runs seed statements one by one and commits at the end, which makes them visible to the
    // second connection too. A statement the database refuses is reported with its detail as a
    // test failure, and the remaining ones still run and are committed.
    void executar(std::initializer_list<const char*> sqls) {
        for (const char* s : sqls)
            try {
                db::Consulta(c, QString::fromUtf8(s)).executar();
            } catch (const db::Erro& x) {
                ADD_FAILURE() << x.detalhe().toStdString();
            }
        c.confirmar();
    }
    // Gives each coupon line its own CODIGO: CF1 to CF4 after SetUp. It restarts for each test,
    // because the framework builds a new fixture object each time. Rows inserted by hand need
    // codes outside this run, such as CF90.
    int contador = 0;
    // Writes one committed coupon movement, model 2D, with a fixed quantity of 2 and half the
    // total as unit price: a total of 100 gives 2 at 50. The discount is stored beside the total
    // and not taken off it. The fixed seller 000003 is the one the imported invoice is expected to
    // carry.
    void linhaCupom(const char* cupom, const QString& ecf, const char* item, const char* produto, double total,
                    double desconto, double aliquota) {
        db::Consulta(c, QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO, CUPOM_NUMERO, ECF_SERIE, CUPOM_MODELO, "
                                       "CUPOM_ITEM, QTDE, UNITARIO, TOTAL, DESCONTO, ALIQUOTA, IPI, VALOR_IPI, "
                                       "CODVENDEDOR, MOVIMENTO) values (:C, :P, :N, :E, '2D', :I, 2, :U, :T, :D, :A, 0, "
                                       "0, '000003', 2)"))
            .param(QStringLiteral("C"), QStringLiteral("CF%1").arg(++contador))
            .param(QStringLiteral("P"), QString::fromLatin1(produto))
            .param(QStringLiteral("N"), QString::fromLatin1(cupom))
            .param(QStringLiteral("E"), ecf)
            .param(QStringLiteral("I"), QString::fromLatin1(item))
            .param(QStringLiteral("U"), total / 2)
            .param(QStringLiteral("T"), total)
            .param(QStringLiteral("D"), desconto)
            .param(QStringLiteral("A"), aliquota)
            .executar();
        c.confirmar();
    }
    // Returns the result as one text, with columns parted by | and rows by ;. The rollback ends
    // the read's transaction, so it also discards anything still uncommitted on c; call it only
    // after work that must stay has been confirmed.
    QString linhas(const QString& sql) {
        const QString r = teste::linhasConsulta(c, sql);
        c.desfazer();
        return r;
    }
    // The counter row for c000061, the invoice header table. Comparing it before and after a call
    // shows whether an invoice code was drawn.
    QString sequencia() { return linhas(QStringLiteral("select SEQUENCIA from c000000 where CODIGO = '000061'")); }
    // Builds the draft a user would have on screen: store 000001 plus customer, CFOP, model and
    // series. What iniciarNotaSaida did on c is rolled back, so the returned values live on only
    // in memory.
    fiscal::NotaSaida tela() {
        fiscal::NotaSaida n = fiscal::iniciarNotaSaida(c, e, QStringLiteral("000001"), QDate(2026, 3, 10));
        c.desfazer();
        n.codcliente = QStringLiteral("000005");
        n.cfop = QStringLiteral("5102");
        n.modelo = QStringLiteral("55");
        n.serie = QStringLiteral("1");
        return n;
    }
};

// The list entries are labels made of company series and printer serial, and serieDaImpressora
// takes the serial back out of such a label. numeroCupom pads with zeros to six digits, the form
// in which coupon numbers are stored.
TEST_F(ImportaCupom, ImpressorasPelaSerieDaEmpresa) {
    const QStringList lista = fiscal::impressorasFiscaisCupom(c);
    EXPECT_EQ(lista, (QStringList{"001 - BE0123456789", "002 - BE9999999999"}));
    EXPECT_EQ(fiscal::serieDaImpressora(lista.front()), kEcf);
    EXPECT_EQ(fiscal::numeroCupom(QStringLiteral("77")), QStringLiteral("000077"));
}

// Lines from the highest item down keeping their numbers, the item values of
// each line and the header totals of all of them.
TEST_F(ImportaCupom, ItensDoMaiorParaOMenorComTotais) {
    const fiscal::NotaSaida t = tela();
    const fiscal::CupomImportado r = fiscal::importarCupomFiscal(c, e, t, QStringLiteral("77"), kEcf);
    const fiscal::NotaSaida& n = r.nota;
    EXPECT_FALSE(n.codigo.isEmpty());
    // The import gives the invoice a code of its own, while number and customer still come from
    // the draft.
    EXPECT_NE(n.codigo, t.codigo);
    EXPECT_EQ(r.cupom, QStringLiteral("000077"));
    EXPECT_EQ(r.ecfSerie, kEcf);
    // The texts show line totals before discount: item 10 reads 100,00 although 10 was taken off
    // it.
    EXPECT_EQ(r.linhas, (QStringList{"000123 - 100,00", "000123 - 100,00", "000124 - 30,00"}));
    EXPECT_EQ(n.numero, t.numero);
    EXPECT_EQ(n.codcliente, QStringLiteral("000005"));
    EXPECT_EQ(n.codvendedor, QStringLiteral("000003"));
    // Stock stays untouched by this invoice; the save test finds the same choice stored as N in
    // BAIXA_ESTOQUE.
    EXPECT_FALSE(n.baixarEstoque);
    EXPECT_EQ(n.inf[0], QStringLiteral("REF. AO CUPOM NÚMERO 000077"));
    // Fatal on mismatch, because the checks below index items 0 and 2 directly.
    ASSERT_EQ(n.itens.size(), 3u);
    std::vector<int> numeros;
    for (const auto& i : n.itens)
        numeros.push_back(i.item);
    // Items must be ordered as numbers. Ordered as text from the highest down, they would come out
    // as 9, 2, 10.
    EXPECT_EQ(numeros, (std::vector<int>{10, 9, 2}));
    const fiscal::ItemNota& a = n.itens[0];
    EXPECT_EQ(a.produto, QStringLiteral("ARROZ"));
    EXPECT_EQ(a.cst, QStringLiteral("000"));
    EXPECT_EQ(a.cfop, QStringLiteral("5102"));
    EXPECT_EQ(a.total, Moeda::deDouble(100));
    EXPECT_EQ(a.baseCalculo, Moeda::deDouble(100));
    EXPECT_EQ(a.valorIcms, Moeda::deDouble(18));
    // The coupon line's discount of 10 is not kept on the item; it appears in the header only. The
    // item's own base therefore stays at the full 100.
    EXPECT_EQ(a.desconto, Moeda());
    // The product's unit weight as registered, not multiplied by the quantity of 2.
    EXPECT_DOUBLE_EQ(a.pesoBruto, 1.2);
    // PISCOFINS "S": the store's rates on the line total
    EXPECT_DOUBLE_EQ(a.pisAliquota, 1.65);
    EXPECT_EQ(a.pisValor, Moeda::deDouble(1.65));
    EXPECT_EQ(a.cofinsValor, Moeda::deDouble(7.6));
    // Item 2 is the product with rate 0 and PISCOFINS N, so both its ICMS and its PIS must be
    // zero.
    const fiscal::ItemNota& f = n.itens[2];
    EXPECT_EQ(f.valorIcms, Moeda());
    EXPECT_EQ(f.baseCalculo, Moeda());
    EXPECT_EQ(f.pisValor, Moeda());
    EXPECT_EQ(f.unidade, QStringLiteral("KG"));
    // Counts lines, not units: three lines of quantity 2 give 3, not 6.
    EXPECT_EQ(n.itensQtde, 3);
    // 100 + 100 + 30 = 230 of products, and less the discount of 10 the invoice comes to 220.
    EXPECT_EQ(n.valorProdutos, Moeda::deDouble(230));
    EXPECT_EQ(n.desconto, Moeda::deDouble(10));
    EXPECT_EQ(n.totalNota, Moeda::deDouble(220));
    // ICMS over the taxed lines' totals less their discounts: 100 + 90 at 18 %
    EXPECT_EQ(n.baseCalculo, Moeda::deDouble(190));
    EXPECT_EQ(n.valorIcms, Moeda::deDouble(34.2));
}

// Each refusal comes before anything is drawn; a coupon of the same number
// on another printer is another coupon.
TEST_F(ImportaCupom, Recusas) {
    // NF1 is a model 55 movement holding coupon 78 of the first printer, which makes that coupon
    // invoiced. NF2 holds number 77 under a third printer and must not block the seeded coupon 77.
    // CF90 is a coupon line whose product is not registered.
    executar({"insert into c000032 (CODIGO, CODPRODUTO, CUPOM_NUMERO, ECF_SERIE, CUPOM_MODELO) values ('NF1', "
              "'000124', '000078', 'BE0123456789', '55')",
              "insert into c000032 (CODIGO, CODPRODUTO, CUPOM_NUMERO, ECF_SERIE, CUPOM_MODELO) values ('NF2', "
              "'000124', '000077', 'BE5555555555', '55')",
              "insert into c000032 (CODIGO, CODPRODUTO, CUPOM_NUMERO, ECF_SERIE, CUPOM_MODELO, CUPOM_ITEM, TOTAL) "
              "values ('CF90', '000999', '000079', 'BE0123456789', '2D', '1', 5)"});
    // Coupon 78 appears twice: on the first printer it is already invoiced, on the other it does
    // not exist. Coupon 80 has no rows at all.
    const struct {
        const char* cupom;
        QString ecf;
        RecusaCupom::Motivo motivo;
        QString texto;
    } casos[] = {
        {"78", kEcf, RecusaCupom::Motivo::JaFaturado, QStringLiteral("Já Foi Emitido Uma Nota Fiscal Para Esse Cupom!")},
        {"80", kEcf, RecusaCupom::Motivo::NaoEncontrado, QStringLiteral("Cupom Não Encontrado!")},
        {"78", kOutraEcf, RecusaCupom::Motivo::NaoEncontrado, QStringLiteral("Cupom Não Encontrado!")},
        {"79", kEcf, RecusaCupom::Motivo::ProdutoInexistente,
         QStringLiteral("O produto 000999 da linha 1 do cupom não está mais cadastrado! Nada foi importado.")},
    };
    const fiscal::NotaSaida t = tela();
    // Read after tela(), so that whatever preparing the draft did to the counter is not blamed on
    // the refused imports.
    const QString antes = sequencia();
    for (const auto& k : casos) {
        SCOPED_TRACE(k.cupom);
        try {
            fiscal::importarCupomFiscal(c, e, t, QString::fromLatin1(k.cupom), k.ecf);
            // Reached only when no refusal was thrown. It records a failure without throwing, so
            // the remaining cases still run.
            ADD_FAILURE() << "imported";
        } catch (const RecusaCupom& x) {
            EXPECT_EQ(x.motivo(), k.motivo);
            EXPECT_EQ(x.texto(), k.texto);
        }
    }
    EXPECT_EQ(sequencia(), antes);
    // invoiced on another printer: this printer's coupon 77 is still free
    EXPECT_EQ(fiscal::importarCupomFiscal(c, e, t, QStringLiteral("77"), kEcf).nota.itens.size(), 3u);
    // Importing alone does not mark a coupon as invoiced; the other printer's coupon 77 brings its
    // single line.
    EXPECT_EQ(fiscal::importarCupomFiscal(c, e, t, QStringLiteral("77"), kOutraEcf).nota.itens.size(), 1u);
}

// The save gives the coupon and its printer to this invoice's movements only,
// moves no stock, and the coupon then counts as invoiced.
TEST_F(ImportaCupom, GravadaMarcaOCupomSoNestaNota) {
    // a serial the coupon's sale sold stays as that sale left it
    executar({"insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO, ESTOQUE, CODVENDA) values ('000001', "
              "'000124', 'SN-9', 2, 0, 'VENDA1')",
              "update c000032 set SERIAL = 'SN-9' where CUPOM_ITEM = '2' and CUPOM_NUMERO = '000077'"});
    fiscal::CupomImportado r = fiscal::importarCupomFiscal(c, e, tela(), QStringLiteral("77"), kEcf);
    fiscal::GravacaoNota g;
    g.numeroMostrado = 41;
    g.cupomNumero = r.cupom;
    g.ecfSerie = r.ecfSerie;
    const QString estoque = linhas(QStringLiteral("select ESTOQUE_ATUAL from c000100 order by CODPRODUTO"));
    fiscal::gravarNotaSaida(c, e, r.nota, g);
    // Taken after the save, so the queries below look for the code under which the invoice was
    // really stored.
    const QString codigo = r.nota.codigo;
    EXPECT_EQ(linhas(QStringLiteral("select NUMERO, ITENS, BAIXA_ESTOQUE, INF1, CODVENDEDOR from c000061 where "
                                    "CODIGO = '%1'")
                         .arg(codigo)),
              QStringLiteral("000041|3|N|REF. AO CUPOM NÚMERO 000077|000003"));
    // SUBTOTAL keeps the value before discount, hence 100 for item 10 as well.
    EXPECT_EQ(linhas(QStringLiteral("select ITEM, CODPRODUTO, SUBTOTAL, VALOR_ICMS from c000062 where CODNOTA = '%1' "
                                    "order by ITEM")
                         .arg(codigo)),
              QStringLiteral("2|000124|30|0;9|000123|100|18;10|000123|100|18"));
    // the save spreads the coupon's discount over the items as it spreads any header discount
    EXPECT_EQ(linhas(QStringLiteral("select sum(i.TOTAL), min(n.TOTAL_NOTA), min(n.DESCONTO) from c000062 i join "
                                    "c000061 n on n.CODIGO = i.CODNOTA where i.CODNOTA = '%1'")
                         .arg(codigo)),
              QStringLiteral("220|220|10"));
    // The invoice's movements are found by its code followed by NF. They carry the coupon's number
    // and printer but model 55, which sets them apart from the 2D rows of the original sale.
    EXPECT_EQ(linhas(QStringLiteral("select count(*), min(CUPOM_NUMERO), min(ECF_SERIE), min(CUPOM_MODELO), "
                                    "max(MOVIMENTO) from c000032 where CODNOTA = '%1NF'")
                         .arg(codigo)),
              QStringLiteral("3|000077|BE0123456789|55|99"));
    EXPECT_EQ(linhas(QStringLiteral("select ESTOQUE_ATUAL from c000100 order by CODPRODUTO")), estoque);
    EXPECT_EQ(linhas(QStringLiteral("select SITUACAO, CODVENDA from c000022")), QStringLiteral("2|VENDA1"));
    // The serial number still travels from the coupon line to the invoice item, though its own
    // record is left alone.
    EXPECT_EQ(linhas(QStringLiteral("select SERIAL from c000062 where CODNOTA = '%1' and ITEM = 2").arg(codigo)),
              QStringLiteral("SN-9"));
    EXPECT_TRUE(fiscal::cupomFaturado(c, QStringLiteral("000077"), kEcf));
    EXPECT_FALSE(fiscal::cupomFaturado(c, QStringLiteral("000077"), kOutraEcf));
    // Ends the transaction used by the two lookups before the second import starts.
    c.desfazer();
    try {
        fiscal::importarCupomFiscal(c, e, tela(), QStringLiteral("77"), kEcf);
        ADD_FAILURE() << "imported twice";
    } catch (const RecusaCupom& x) {
        EXPECT_EQ(x.motivo(), RecusaCupom::Motivo::JaFaturado);
    }

    // the next invoice saved carries no coupon
    fiscal::NotaSaida outra = tela();
    fiscal::ItemNota i;
    i.codProduto = QStringLiteral("000124");
    i.qtde = 1;
    i.unitario = i.subtotal = i.total = Moeda::deDouble(15);
    i.cfop = QStringLiteral("5102");
    outra.itens.push_back(i);
    fiscal::GravacaoNota g2;
    g2.numeroMostrado = 42;
    fiscal::gravarNotaSaida(c, e, outra, g2);
    // coalesce makes null and empty text look alike, so either passes; the lone separator stands
    // for one movement row with both columns blank.
    EXPECT_EQ(linhas(QStringLiteral("select coalesce(CUPOM_NUMERO, ''), coalesce(ECF_SERIE, '') from c000032 where "
                                    "CODNOTA = '%1NF'")
                         .arg(outra.codigo)),
              QStringLiteral("|"));
}

}  // namespace
