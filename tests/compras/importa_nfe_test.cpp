/*
 * Checks the import of a supplier's NF-e, from the XML bytes to the decision whether it may become
 * a purchase. The cases cut or edit one signed XML note and read it with lerNotaFornecedor; the
 * NotaImportada that comes back feeds the later steps, which are signature and protocol, status at
 * the SEFAZ, questions to the user, and matching of supplier and products. A refusal arrives as a
 * thrown Recusa whose text is compared, while a doubt the user may settle goes through a scripted
 * dialog and ends in true or false. The database fixtures seed their own tables, and the SEFAZ one
 * also answers from a local server. OMBRISA_FONTES must name the source tree, where the note is
 * kept.
 */
#include "compras/importa_nfe.h"
#include "compras/manifestacao.h"
#include "compras/nota_entrada.h"
#include "core/formatos.h"
#include "core/segredo.h"
#include "nfe/conversao_impostos.h"
#include "nfe/fuso_horario.h"
#include "nfe_servicos/componente.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "support/servidor_sefaz.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace compras;
using core::Moeda;

Moeda m(const char* texto) { return Moeda::deDouble(QByteArray(texto).toDouble()); }

// EXPECT rather than ASSERT because a gtest ASSERT can't be used in a function that returns a
// value. If the file does not open, the failure is recorded and the cases go on with empty bytes,
// so look at this failure first.
QByteArray fixture() {
    QFile f(qEnvironmentVariable("OMBRISA_FONTES") + QStringLiteral("/tests/compras/xml/nota_fornecedor.xml"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Turns a refusal into its text so that a table of cases can compare it. The text returned for a
// file that was accepted lacks the usual prefix of a refusal, so an unexpected success fails the
// caller's prefix check.
QString recusa(const QByteArray& conteudo) {
    try {
        lerNotaFornecedor(conteudo);
    } catch (const Recusa& r) {
        return r.texto();
    }
    return QStringLiteral("(lido sem recusa)");
}

// The fixture's note without the processing wrapper and its protocol.
QByteArray semProtocolo(const QByteArray& x) {
    const qsizetype ini = x.indexOf("<NFe ");
    // The 6 is the length of "</NFe>", so the cut keeps the closing tag.
    const qsizetype fim = x.indexOf("</NFe>") + 6;
    // The fixture's own declaration lies before the slice, so a new one is put in front.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + x.mid(ini, fim - ini);
}

// The input must have a declaration: without "?>" indexOf gives -1 and the first byte would be
// dropped.
QByteArray semDeclaracao(const QByteArray& x) { return x.mid(x.indexOf("?>") + 2); }

// The same text declared and encoded as ISO-8859-1, as some issuers' programs save it.
QByteArray emLatin1(const QByteArray& x) {
    // The bytes and the declaration have to change together. If the fixture did not spell
    // encoding="UTF-8" exactly so, the result would be Latin-1 bytes declared as UTF-8.
    QByteArray l = QString::fromUtf8(x).toLatin1();
    l.replace("encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\"");
    return l;
}

// Writes the fixture's character references as real letters, for example &#227; as ã. A reference
// is plain ASCII and has the same bytes in either encoding, so emLatin1 is given this result to
// have accented bytes that really differ.
QByteArray comAcentosLiterais(const QByteArray& x) {
    QString t = QString::fromUtf8(x);
    // The replacement is done on a QString, where each accented letter is one character; toUtf8
    // then writes it as two bytes.
    t.replace(QStringLiteral("&#227;"), QStringLiteral("ã")).replace(QStringLiteral("&#231;"), QStringLiteral("ç"));
    t.replace(QStringLiteral("&#250;"), QStringLiteral("ú")).replace(QStringLiteral("&#225;"), QStringLiteral("á"));
    t.replace(QStringLiteral("&#237;"), QStringLiteral("í"));
    return t.toUtf8();
}

// The same note in layout 3.10: the payment indicator in ide, no payment group.
QByteArray layout310(const QByteArray& x) {
    QByteArray t = x;
    t.replace("versao=\"4.00\"", "versao=\"3.10\"");
    // With the pag group taken out below, this is the one place left to say that payment is by
    // instalments. It must still lead to tipoVenda "P", as the group does in layout 4.00.
    t.replace("</natOp>", "</natOp><indPag>1</indPag>");
    // The length runs from "<pag>" to the end of "</pag>", whose 6 characters are added. Both
    // positions are taken after the insertion above, so they agree with each other.
    t.remove(t.indexOf("<pag>"), t.indexOf("</pag>") + 6 - t.indexOf("<pag>"));
    return t;
}

// Every form is held to the same expectations, and only temProtocolo may differ. A new form of
// file needs just a row in the table, provided it carries the fixture's data.
TEST(ImportaNfe, ArquivoDoFornecedorLidoSemPerdaEmCadaFormaComQueChega) {
    const QByteArray base = fixture();
    QByteArray crlf = base;
    // Only the line ends change. The texts compared below must not pick up a carriage return.
    crlf.replace("\n", "\r\n");
    const struct {
        const char* caso;
        QByteArray conteudo;
        bool protocolo;
    } casos[] = {
        {"nfeProc", base, true},
        {"layout 3.10", layout310(base), true},
        {"NFe sem protocolo", semProtocolo(base), false},
        {"sem declaração", semDeclaracao(base), true},
        {"UTF-8 com BOM", "\xEF\xBB\xBF" + base, true},
        {"ISO-8859-1 declarado", emLatin1(comAcentosLiterais(base)), true},
        {"acentos literais em UTF-8", comAcentosLiterais(base), true},
        {"CR LF", crlf, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const NotaImportada n = lerNotaFornecedor(c.conteudo);
        // Reading can succeed and still leave warnings; here none is accepted, and the message
        // prints them.
        EXPECT_TRUE(n.avisos.isEmpty()) << n.avisos.join(u'\n').toStdString();
        EXPECT_EQ(n.temProtocolo, c.protocolo);
        // The 44 digits of the key agree with the header fields below: 35 (state), 2612 (year and
        // month), the issuer's CNPJ, 55 (model), 001 (series), 000000123 (number), 1, 12345678,
        // and the check digit 1.
        EXPECT_EQ(n.chave, QStringLiteral("35261212345678000195550010000001231123456781"));
        EXPECT_EQ(n.natureza, QStringLiteral("VENDA DE MERCADORIA P/ REVENDA"));
        // The XML has nNF 123; the number is filled with zeros to six digits, the form in which
        // the purchases table is searched for a note already imported.
        EXPECT_EQ(n.numero, QStringLiteral("000123"));
        EXPECT_EQ(n.serie, QStringLiteral("1"));
        EXPECT_EQ(n.modelo, QStringLiteral("55"));
        // This is the numeric code of the state, the one that opens the key; ufEmitente below has
        // the letters.
        EXPECT_EQ(n.uf, QStringLiteral("35"));
        EXPECT_EQ(n.codMunicipio, QStringLiteral("3550308"));
        EXPECT_EQ(n.dv, QStringLiteral("1"));
        EXPECT_EQ(n.dataEmissao, QStringLiteral("10/12/2026"));
        EXPECT_EQ(n.dataSaida, QStringLiteral("10/12/2026"));  // no exit date: the emission's
        EXPECT_EQ(n.emitente, QStringLiteral("Distribuidora São Jorge & Filhos Ltda"));
        // The XML has bare digits, 12345678000195; the header carries the punctuated form, which
        // is also how the supplier table stores it.
        EXPECT_EQ(n.cnpjEmitente, QStringLiteral("12.345.678/0001-95"));
        EXPECT_EQ(n.ufEmitente, QStringLiteral("SP"));
        EXPECT_EQ(n.municipioEmitente, QStringLiteral("3550308"));
        EXPECT_EQ(n.destinatario, QStringLiteral("Mercado Ombrisa"));
        EXPECT_EQ(n.cnpjDestinatario, QStringLiteral("11.222.333/0001-81"));
        EXPECT_EQ(n.municipioDestinatario, QStringLiteral("3509502"));
        EXPECT_EQ(n.tipoNota, QStringLiteral("S"));
        EXPECT_EQ(n.tipoVenda, QStringLiteral("P"));
        const auto& e = n.nfe.Emit;
        EXPECT_EQ(e.xFant, QStringLiteral("São Jorge"));
        EXPECT_EQ(e.IE, QStringLiteral("111222333444"));
        EXPECT_EQ(e.EnderEmit.xMun, QStringLiteral("São Paulo"));
        // CEP is a number here, so the leading zero of 01001000 is not kept.
        EXPECT_EQ(e.EnderEmit.CEP, 1001000);
        EXPECT_EQ(e.EnderEmit.fone, QStringLiteral("1133334444"));

        // ASSERT, because Items(1) is read below and must exist. It leaves the whole test, so the
        // remaining forms are not tried after such a failure.
        ASSERT_EQ(n.nfe.Det.Count(), 2);
        const auto& p1 = n.nfe.Det.Items(0).Prod;
        EXPECT_EQ(p1.nItem, 1);
        EXPECT_EQ(p1.cProd, QStringLiteral("A-77"));
        EXPECT_EQ(p1.cEAN, QStringLiteral("SEM GTIN"));
        EXPECT_EQ(p1.xProd, QStringLiteral("Açúcar cristal 5 kg"));
        EXPECT_EQ(p1.uTrib, QStringLiteral("FD"));
        EXPECT_EQ(p1.qCom, m("10"));
        EXPECT_EQ(p1.vProd, m("1200"));
        EXPECT_EQ(p1.vFrete, m("12"));
        // The first item has a CSOSN and the second a CST, so both ways of coding the ICMS
        // situation are read from one note.
        EXPECT_EQ(nfe::CSOSNIcmsToStr(n.nfe.Det.Items(0).Imposto.ICMS.CSOSN), QStringLiteral("102"));
        const auto& d2 = n.nfe.Det.Items(1);
        EXPECT_EQ(d2.Prod.cEAN, QStringLiteral("7891000100103"));
        EXPECT_EQ(d2.Prod.CFOP, QStringLiteral("5405"));
        EXPECT_EQ(d2.Prod.qCom, m("2"));
        EXPECT_DOUBLE_EQ(d2.Prod.vUnCom, 45.5);
        EXPECT_EQ(d2.Prod.vDesc, m("1"));
        EXPECT_EQ(nfe::CSTIcmsToStr(d2.Imposto.ICMS.CST), QStringLiteral("10"));
        // The three amounts hang together at 18%: 91 gives 16.38; 127.40 gives 22.93, and less the
        // 16.38 already charged leaves 6.55.
        EXPECT_EQ(d2.Imposto.ICMS.vICMS, m("16.38"));
        EXPECT_EQ(d2.Imposto.ICMS.vBCST, m("127.40"));
        EXPECT_EQ(d2.Imposto.ICMS.vICMSST, m("6.55"));

        const auto& t = n.nfe.Total.ICMSTot;
        EXPECT_EQ(t.vBC, m("91"));
        EXPECT_EQ(t.vST, m("6.55"));
        EXPECT_EQ(t.vProd, m("1291"));
        EXPECT_EQ(t.vFrete, m("12"));
        EXPECT_EQ(t.vDesc, m("1"));
        // The total can be traced from the amounts above: 1291 of products, plus 12 of freight,
        // plus 6.55 of ST, less 1 of discount, is 1308.55.
        EXPECT_EQ(t.vNF, m("1308.55"));

        const auto& tr = n.nfe.Transp;
        EXPECT_EQ(tr.Transporta.xNome, QStringLiteral("Transportes Rápido"));
        EXPECT_EQ(tr.Transporta.xMun, QStringLiteral("Jundiaí"));
        EXPECT_EQ(tr.veicTransp.placa, QStringLiteral("ABC1D23"));
        ASSERT_EQ(tr.Vol.Count(), 2);
        EXPECT_EQ(tr.Vol.Items(0).qVol, 10);
        EXPECT_EQ(tr.Vol.Items(0).esp, QStringLiteral("FARDO"));
        EXPECT_EQ(tr.Vol.Items(1).pesoB, m("4.4"));

        ASSERT_EQ(n.nfe.Cobr.Dup.Count(), 2);
        EXPECT_EQ(n.nfe.Cobr.Dup.Items(0).nDup, QStringLiteral("001"));
        EXPECT_EQ(n.nfe.Cobr.Dup.Items(0).vDup, m("654.27"));
        EXPECT_EQ(n.nfe.Cobr.Dup.Items(1).dVenc.data(), QDate(2027, 2, 8));
        // The two instalments differ by a cent because 1308.55 does not halve evenly: 654.27 +
        // 654.28.
        EXPECT_EQ(n.nfe.Cobr.Dup.Items(1).vDup, m("654.28"));
    }
}

// Changes one element at a time and looks at the header field that depends on it.
TEST(ImportaNfe, CabecalhoSegueAsRegrasDeExibicao) {
    const QByteArray base = fixture();
    // Works on a copy, so the calls don't affect each other. A text that is not in the fixture is
    // replaced nowhere and the plain note is read, so "de" must match the file exactly.
    const auto com = [&](const char* de, const char* para) {
        QByteArray x = base;
        x.replace(de, para);
        return lerNotaFornecedor(x);
    };
    // The exit date is a day after the emission, so the result shows which of the two was used.
    EXPECT_EQ(com("<tpNF>1</tpNF>", "<tpNF>1</tpNF><dhSaiEnt>2026-12-11T08:00:00-03:00</dhSaiEnt>").dataSaida,
              QStringLiteral("11/12/2026"));
    const NotaImportada semEmissao = com("<dhEmi>2026-12-10T09:30:00-03:00</dhEmi>", "");
    // A missing date becomes an empty date mask, not an empty string. The exit date falls back on
    // the emission's and so is blank as well.
    EXPECT_EQ(semEmissao.dataEmissao, QStringLiteral("  /  /    "));
    EXPECT_EQ(semEmissao.dataSaida, QStringLiteral("  /  /    "));
    // Six digits is the least width, not the greatest: a longer number is kept whole.
    EXPECT_EQ(com("<nNF>123</nNF>", "<nNF>1234567</nNF>").numero, QStringLiteral("1234567"));
    // tpNF 0 gives "E" and 1 gives "S"; in the same way, the next check expects "V" for indPag 0,
    // where 1 gives "P".
    EXPECT_EQ(com("<tpNF>1</tpNF>", "<tpNF>0</tpNF>").tipoNota, QStringLiteral("E"));
    EXPECT_EQ(com("<indPag>1</indPag>", "<indPag>0</indPag>").tipoVenda, QStringLiteral("V"));
}

TEST(ImportaNfe, SoAPrimeiraNotaDoArquivo) {
    const QByteArray primeira = fixture();
    // An XML declaration is valid only at the very start of a document, so the second note goes
    // without one.
    QByteArray segunda = semDeclaracao(primeira);
    // The different number is what tells which of the two notes was read.
    segunda.replace("<nNF>123</nNF>", "<nNF>999</nNF>");
    EXPECT_EQ(lerNotaFornecedor(primeira + segunda).numero, QStringLiteral("000123"));
    // What follows the first note is not read at all, even when it is broken.
    EXPECT_EQ(lerNotaFornecedor(primeira + segunda.left(segunda.size() / 2)).numero, QStringLiteral("000123"));
}

// The user must learn what the file is, not just that it failed, so each row expects its own piece
// of text after the common prefix. The HTML page has a DOCTYPE too, yet must be reported as a page
// and not as a DTD. The row with entities must be refused for declaring them, before the nested
// &b; matters.
TEST(ImportaNfe, ArquivoQueNaoEhNotaDoFornecedorRecusadoDizendoOQueHa) {
    const QByteArray base = fixture();
    const struct {
        const char* caso;
        QByteArray conteudo;
        const char* trecho;
    } casos[] = {
        {"vazio", "", "O arquivo está vazio."},
        {"só brancos", " \r\n\t", "O arquivo está vazio."},
        {"cortado", base.left(base.size() / 2), "O arquivo está incompleto"},
        {"só a declaração", "<?xml version=\"1.0\"?>", "O arquivo está incompleto"},
        {"evento",
         "<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><evento versao=\"1.00\"/>"
         "</procEventoNFe>",
         "contém um evento de NF-e."},
        {"resumo", "<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><chNFe>1</chNFe></resNFe>",
         "contém um resumo da distribuição de documentos."},
        {"CT-e", "<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><CTe/></cteProc>",
         "contém um CT-e."},
        {"página HTML", "<!DOCTYPE html>\n<html><head><title>Erro</title></head><body><br></body></html>",
         "contém uma página HTML."},
        {"outro XML", "<pedido><numero>1</numero></pedido>", "contém o elemento <pedido>."},
        {"entidades declaradas",
         "<!DOCTYPE NFe [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]><NFe>&b;</NFe>",
         "declara um DTD"},
        {"texto qualquer", "isto não é XML", "Linha 1:"},
        {"NFe sem infNFe", "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><outro/></NFe>", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString texto = recusa(c.conteudo);
        EXPECT_TRUE(texto.startsWith(QStringLiteral("XML inválido! Verifique. "))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.trecho))) << texto.toStdString();
    }
}

// A QString argument is taken as a path, where a QByteArray is taken as the content itself; this
// is the path overload.
TEST(ImportaNfe, ArquivoQueNaoAbreRecusadoComONome) {
    QTemporaryDir pasta;
    // The name lies in a new temporary folder and the file is never created, so opening it must
    // fail.
    const QString caminho = pasta.filePath(QStringLiteral("nao_existe.xml"));
    try {
        lerNotaFornecedor(caminho);
        // FAIL records a failure and returns; it throws no Recusa, so the handler below can't
        // swallow it.
        FAIL() << "lido sem recusa";
    } catch (const Recusa& r) {
        EXPECT_TRUE(r.texto().startsWith(QStringLiteral("XML inválido! Verifique. ")));
        EXPECT_TRUE(r.texto().contains(caminho));
    }
}

// The EAN-13 check digit by the GS1 rule, worked out apart from the program's routine.
QString comDigitoEan13(const QString& doze) {
    // For 978100000046 the weights 1 and 3 alternate from the left: 9 + 21 + 8 + 3 + 4 + 18 = 63,
    // so the digit is 10 - 3 = 7. The last % 10 turns the 10 of a sum that ends in 0 into the
    // digit 0.
    int soma = 0;
    for (int i = 0; i < 12; ++i)
        soma += doze.at(i).digitValue() * (i % 2 ? 3 : 1);
    return doze + QString::number((10 - soma % 10) % 10);
}

// A database with two suppliers, three products and the suppliers' own references to them. The
// rows are chosen for the edge cases: a product with no barcode and a package of 0, a barcode that
// is not a GTIN, a reference to product 000777, which does not exist, and a reference that belongs
// to the other supplier.
class CasamentoProdutos : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    // Declared after banco, so it is destroyed before it. In Explicito mode, what is written stays
    // in an open transaction until confirmar.
    db::Conexao conexao{db::Modo::Explicito};

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        conexao.abrir(banco.parametros());
        for (const char* s : {
                 "insert into c000009 (CODIGO, NOME, CNPJ) values ('000001', 'DISTRIBUIDORA', '12.345.678/0001-95')",
                 "insert into c000009 (CODIGO, NOME, CNPJ) values ('000002', 'OUTRO', '11.222.333/0001-81')",
                 "insert into c000025 (CODIGO, PRODUTO, CODBARRA, PRECOVENDA, QTDE_EMBALAGEM) values "
                 "('000001', 'ARROZ 5 KG', '7891000100103', 9.9, 12)",
                 "insert into c000025 (CODIGO, PRODUTO, CODBARRA, PRECOVENDA, QTDE_EMBALAGEM) values "
                 "('000002', 'FEIJAO 1 KG', null, 5, 0)",
                 "insert into c000025 (CODIGO, PRODUTO, CODBARRA, PRECOVENDA, QTDE_EMBALAGEM) values "
                 "('000003', 'SAL 1 KG', 'X-9', 2.5, 6)",
                 "insert into FORNECEDOR_CODIGO (CODFORNECEDOR, CODPRODUTO, CODIGO, PRECO) values "
                 "('000001', '000002', 'REF-2', 0)",
                 "insert into FORNECEDOR_CODIGO (CODFORNECEDOR, CODPRODUTO, CODIGO, PRECO) values "
                 "('000001', '000777', 'REF-SUMIU', 0)",
                 "insert into FORNECEDOR_CODIGO (CODFORNECEDOR, CODPRODUTO, CODIGO, PRECO) values "
                 "('000002', '000001', 'A-77', 0)",
             })
            db::Consulta(conexao, QString::fromUtf8(s)).executar();
        // Closes the transaction of the inserts, so each test starts from committed rows.
        conexao.confirmar();
    }
};

// The order of the searches matters: the supplier's reference wins over the GTIN. In the first row
// REF-2 leads to 000002 although the item's GTIN belongs to product 000001. With no product found,
// the item keeps its own name, a price of 0 and a fraction of 1.
TEST_F(CasamentoProdutos, ProdutoPelaReferenciaPeloGtinOuPeloCodigoDoFornecedor) {
    // Longer than a supplier's code is expected to be: the search must end in "not found", not in
    // a database error.
    const QString longo(61, u'7');
    const struct {
        const char* caso;
        // What goes into casarProduto; the two lines below are what must come out.
        QString cProd, cEAN, codigoItem;
        QString codigo, nome, codbarra;
        // fracao is the product's package quantity, 12 for the rice; a quantity of 0, as the beans
        // have, gives 1.
        double preco, fracao;
    } casos[] = {
        {"pela referência, produto sem barras: o GTIN do item", u"REF-2"_qs, u"7891000100103"_qs, u"000040"_qs,
         u"000002"_qs, u"FEIJAO 1 KG"_qs, u"7891000100103"_qs, 5, 1},
        {"pelo GTIN", u"B-12"_qs, u"7891000100103"_qs, u"000041"_qs, u"000001"_qs, u"ARROZ 5 KG"_qs,
         u"7891000100103"_qs, 9.9, 12},
        // the product just matched lends nothing to the next item
        {"GTIN de nenhum produto", u"B-13"_qs, u"7891000100110"_qs, u"000042"_qs, {}, u"Item do fornecedor"_qs,
         u"7891000100110"_qs, 0, 1},
        {"referência de produto apagado", u"REF-SUMIU"_qs, u"SEM GTIN"_qs, u"000043"_qs, u"000777"_qs,
         u"Item do fornecedor"_qs, {}, 0, 1},
        {"código do fornecedor como barras", u"X-9"_qs, u"SEM GTIN"_qs, u"000044"_qs, u"000003"_qs, u"SAL 1 KG"_qs,
         u"X-9"_qs, 2.5, 6},
        {"código do fornecedor que é GTIN, sem cEAN", u"7891000100103"_qs, {}, u"000045"_qs, u"000001"_qs,
         u"ARROZ 5 KG"_qs, u"7891000100103"_qs, 9.9, 12},
        // the other supplier's reference A-77 does not count for this one
        {"nada encontrado: barras feitas", u"A-77"_qs, u"SEM GTIN"_qs, u"000046"_qs, {}, u"Item do fornecedor"_qs,
         comDigitoEan13(u"978100000046"_qs), 0, 1},
        {"textos mais largos que as colunas", longo, u"78910001001030"_qs, u"000047"_qs, {},
         u"Item do fornecedor"_qs, u"78910001001030"_qs, 0, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        nfe::TProd p;
        p.cProd = c.cProd;
        p.cEAN = c.cEAN;
        p.xProd = QStringLiteral("Item do fornecedor");
        // The supplier is 000001 in every row, which is why the reference A-77 of supplier 000002
        // must not be found.
        const ProdutoCasado r = casarProduto(conexao, QStringLiteral("000001"), p, c.codigoItem);
        EXPECT_EQ(r.codigo, c.codigo);
        EXPECT_EQ(r.nome, c.nome);
        EXPECT_EQ(r.codbarra, c.codbarra);
        EXPECT_EQ(r.precoVenda, Moeda::deDouble(c.preco));
        EXPECT_DOUBLE_EQ(r.fracao, c.fracao);
    }
}

// A note counts as imported if its number is there for the same supplier, or if its key is there
// under whatever number and supplier.
TEST_F(CasamentoProdutos, FornecedorPeloCnpjENotaJaImportadaPeloNumeroOuPelaChave) {
    const NotaImportada nota = lerNotaFornecedor(fixture());
    EXPECT_EQ(fornecedorDaNota(conexao, nota), QStringLiteral("000001"));
    QByteArray outroEmitente = fixture();
    // This edit spoils the signature, but reading does not check it; that is left to
    // conferirAutorizacao.
    outroEmitente.replace("<CNPJ>12345678000195</CNPJ>", "<CNPJ>34028316000103</CNPJ>");
    EXPECT_EQ(fornecedorDaNota(conexao, lerNotaFornecedor(outroEmitente)), std::nullopt);

    // Turns the refusal into true or false for the table, and checks its text on the way, so a
    // refusal for some other reason does not pass as "already imported".
    const auto importada = [&] {
        try {
            recusarNotaJaImportada(conexao, nota, QStringLiteral("000001"));
        } catch (const Recusa& r) {
            EXPECT_EQ(r.texto(), QStringLiteral("Nota Fiscal Já Importada! Verifique!"));
            return true;
        }
        return false;
    };
    const struct {
        const char* caso;
        const char* linha;
        bool recusa;
    } casos[] = {
        {"mesmo número de outro fornecedor", "('000010', '000123', '000002', '')", false},
        {"outro número do fornecedor", "('000011', '000124', '000001', null)", false},
        {"mesma chave com outro número", "('000012', '000999', '000003', '35261212345678000195550010000001231123456781')",
         true},
        {"mesmo número do fornecedor", "('000013', '000123', '000001', null)", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case must see its own row alone; a matching row left from an earlier one would
        // decide the result.
        db::Consulta(conexao, QStringLiteral("delete from c000087")).executar();
        db::Consulta(conexao, QStringLiteral("insert into c000087 (CODIGO, NUMERO, CODFORNECEDOR, CHAVE) values ") +
                                  QString::fromUtf8(c.linha))
            .executar();
        EXPECT_EQ(importada(), c.recusa);
    }
}

// Each doubt has its own question, and the import goes on only if all those asked get a Yes. The
// company's CNPJ is given with and without punctuation, and both must match the recipient.
TEST(ImportaNfe, PerguntaAntesDeImportarNotaDeOutroDestinoOuSemProtocolo) {
    const NotaImportada autorizada = lerNotaFornecedor(fixture());
    const NotaImportada naoAutorizada = lerNotaFornecedor(semProtocolo(fixture()));
    const struct {
        const char* caso;
        const NotaImportada& nota;
        QString empresa;
        // The scripted answers, in the order in which the questions come.
        std::deque<bool> respostas;
        int perguntas;
        bool segue;
    } casos[] = {
        {"a empresa, autorizada", autorizada, u"11.222.333/0001-81"_qs, {}, 0, true},
        {"outro destino, Não", autorizada, u"34028316000103"_qs, {false}, 1, false},
        {"outro destino, Sim", autorizada, u"34028316000103"_qs, {true}, 1, true},
        {"sem protocolo, Não", naoAutorizada, u"11222333000181"_qs, {false}, 1, false},
        {"outro destino e sem protocolo, Sim e Sim", naoAutorizada, u"34028316000103"_qs, {true, true}, 2, true},
        {"outro destino e sem protocolo, Sim e Não", naoAutorizada, u"34028316000103"_qs, {true, false}, 2, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        teste::DialogosRoteiro d;
        d.respostas = c.respostas;
        EXPECT_EQ(confirmarDestinoEAutorizacao(d, c.nota, c.empresa), c.segue);
        // The number of questions matters as much as the result: a question too many would trouble
        // the user, and one too few would let a doubtful note through.
        ASSERT_EQ(static_cast<int>(d.chamadas.size()), c.perguntas);
        for (const auto& p : d.chamadas)
            EXPECT_FALSE(p.padraoSim);  // going on needs a deliberate Yes
    }
}

// Changes a copy, and fails if the text is not there; otherwise a case that expects acceptance
// could pass on an unchanged note. Every occurrence is replaced, so the text must be long enough
// to mean one place.
QByteArray trocar(QByteArray x, const QByteArray& de, const QByteArray& para) {
    EXPECT_TRUE(x.contains(de)) << de.toStdString();
    return x.replace(de, para);
}

QByteArray semAssinatura(QByteArray x) {
    // Searched without the closing bracket because the element has attributes. The first match is
    // the outer element, which comes before SignatureValue; the end tag is searched whole, so it
    // can't stop at </SignatureValue>. Its length is the 12 added below.
    const qsizetype ini = x.indexOf("<Signature");
    const qsizetype fim = x.indexOf("</Signature>") + 12;
    EXPECT_GT(ini, 0);
    return x.remove(ini, fim - ini);
}

// The fixture is signed and its protocol carries the signature's digest: each change below is one a file can
// arrive with, and the refusal names it before anything is read into a purchase.
TEST(ImportaNfe, SoNotaAutorizadaEAssinadaComoFoiAutorizada) {
    const QByteArray base = fixture();
    // The digest in the protocol, without its tags; each 8 is the length of "<digVal>".
    const QByteArray digVal = base.mid(base.indexOf("<digVal>") + 8, base.indexOf("</digVal>") - base.indexOf("<digVal>") - 8);
    const QByteArray chave = "35261212345678000195550010000001231123456781";
    // Anchored on infProt so that only the protocol's environment changes. The note has a tpAmb of
    // its own inside the signed part, and touching that would bring the signature refusal instead.
    const QByteArray protHomologacao = trocar(base, "<infProt><tpAmb>1</tpAmb>", "<infProt><tpAmb>2</tpAmb>");
    const struct {
        const char* caso;
        QByteArray conteudo;
        // The company's environment: a protocol from homologation is refused in a company that
        // works in production and accepted in one that is itself in homologation.
        nfe::TpcnTipoAmbiente empresa;
        const char* recusa;  // a part of the refusal; none: accepted
    } casos[] = {
        {"autorizada", base, nfe::taProducao, nullptr},
        {"autorizada fora de prazo (150)", trocar(base, "<cStat>100</cStat>", "<cStat>150</cStat>"), nfe::taProducao,
         nullptr},
        {"sem protocolo: a pergunta decide", semProtocolo(base), nfe::taProducao, nullptr},
        {"sem protocolo nem assinatura", semAssinatura(semProtocolo(base)), nfe::taProducao, nullptr},
        {"quantidade alterada", trocar(base, "<qCom>10.0000</qCom>", "<qCom>11.0000</qCom>"), nfe::taProducao,
         "assinatura digital não confere"},
        {"total alterado", trocar(base, "<vNF>1308.55</vNF>", "<vNF>1208.55</vNF>"), nfe::taProducao,
         "assinatura digital não confere"},
        {"alterada e sem protocolo", semProtocolo(trocar(base, "<vNF>1308.55</vNF>", "<vNF>1208.55</vNF>")),
         nfe::taProducao, "assinatura digital não confere"},
        {"assinatura removida", semAssinatura(base), nfe::taProducao, "assinatura digital do emitente não está"},
        {"protocolo de outra chave", trocar(base, "<chNFe>" + chave, "<chNFe>35261212345678000195550010000001241123456789"),
         nfe::taProducao, "chave 35261212345678000195550010000001241123456789"},
        {"denegada", trocar(base, "<cStat>100</cStat>", "<cStat>302</cStat>"), nfe::taProducao, "situação 302"},
        {"rejeitada", trocar(base, "<cStat>100</cStat>", "<cStat>539</cStat>"), nfe::taProducao, "situação 539"},
        {"cancelada", trocar(base, "<cStat>100</cStat>", "<cStat>101</cStat>"), nfe::taProducao, "situação 101"},
        {"protocolo de outro conteúdo", trocar(base, "<digVal>" + digVal, "<digVal>AAAAAAAAAAAAAAAAAAAAAAAAAAA="),
         nfe::taProducao, "digVal"},
        {"homologação", protHomologacao, nfe::taProducao, "homologação (SEM VALOR FISCAL)"},
        {"homologação numa empresa em homologação", protHomologacao, nfe::taHomologacao, nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Kept outside the try: an altered note must still be read without complaint, and the
        // refusal has to come from conferirAutorizacao.
        const NotaImportada n = lerNotaFornecedor(c.conteudo);
        try {
            conferirAutorizacao(n, c.empresa);
            // Reached only if nothing was thrown, so a case that expects a refusal fails here.
            EXPECT_EQ(c.recusa, nullptr);
        } catch (const Recusa& r) {
            // ASSERT, since the pointer is used as text two lines below.
            ASSERT_NE(c.recusa, nullptr) << r.texto().toStdString();
            EXPECT_TRUE(r.texto().startsWith(QStringLiteral("Esta nota não pode ser importada: ")));
            EXPECT_TRUE(r.texto().contains(QString::fromUtf8(c.recusa))) << r.texto().toStdString();
        }
    }
    // the refusal comes before any question
    teste::DialogosRoteiro d;
    // The company is not the recipient, so there would be a question to ask; the missing signature
    // must stop the import before it.
    EXPECT_THROW(confirmarDestinoEAutorizacao(d, lerNotaFornecedor(semAssinatura(base)), u"34028316000103"_qs), Recusa);
    EXPECT_TRUE(d.chamadas.empty());
}

// The key of a note with a protocol is asked at the authority when it is imported; the component stands for the
// data module's, set to homologation while the supplier's note was issued in production.
class SituacaoNaSefazTeste : public testing::Test {
protected:
    teste::BancoTeste banco;
    // With AutoCommit each statement is committed by itself, which situacaoListada needs in order
    // to see it from a second connection.
    db::Conexao econexao2{db::Modo::AutoCommit};
    QTemporaryDir pasta;
    teste::CertificadosSefaz certificados;
    // Built from certificados, which must therefore be declared above it.
    teste::ServidorSefaz servidor{certificados};
    nfe::TDUVoNFe componente;
    QString programa;

    // Must be the fixture's key, because it is compared with the key in the query sent and used
    // for the listed row.
    static inline const QString kChave = u"35261212345678000195550010000001231123456781"_qs;
    static inline const QString kAcao =
        u"http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4/nfeConsultaNF"_qs;

    void SetUp() override {
        // Saved before it is changed: the application directory belongs to the whole process, and
        // TearDown puts it back for the tests that follow.
        programa = platform::sDiretorioAplicacao();
        platform::definirDiretorioAplicacao(pasta.path());
        core::definirArquivoChaveInstalacao(pasta.filePath(u"ombrisa.chave"_qs));
        nfe::ObterTimeZoneConf().setModoDeteccao(nfe::tzPCN);
        econexao2.abrir(banco.parametros());
        QFile t(pasta.filePath(u"servicos.ini"_qs));
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        // Production is the one environment given an address here, while the component is set to
        // homologation below. The query reaches the local server when it is made in the note's own
        // environment.
        t.write((u"[NFe_SP_P]\r\nNfeConsultaProtocolo_4.00="_qs + servidor.url(u"/ws/consulta"_qs) + u"\r\n"_qs)
                    .toUtf8());
        // Closed before the component gets the path, so that the whole text is on disk when it is
        // read.
        t.close();
        auto& c = componente.Configuracoes();
        c.Arquivos.IniServicos = t.fileName();
        c.Arquivos.PathSchemas = QDir(qEnvironmentVariable("OMBRISA_FONTES")).filePath(u"schemas"_qs);
        c.Arquivos.PathSalvarConfig = pasta.filePath(u"nfe"_qs);
        c.Arquivos.Salvar = false;
        c.Geral.Salvar = false;
        c.WebServices.setUF(u"SP"_qs);
        c.WebServices.Ambiente = nfe::taHomologacao;
        c.WebServices.setTimeOut(30000);  // only a hung test waits this long
        c.Certificados.setArquivoPFX(certificados.pfxCliente());
        c.Certificados.setSenha(teste::kSenhaPfxSefaz);
        componente.SSL.ArquivoCAs = certificados.caPem();
    }
    // The time zone mode, the key file and the application directory outlive the test object.
    // Without this, later tests would go on using paths inside a temporary folder that is already
    // gone.
    void TearDown() override {
        nfe::ObterTimeZoneConf().setModoDeteccao(nfe::tzSistema);
        core::definirArquivoChaveInstalacao(QString());
        platform::definirDiretorioAplicacao(programa);
    }
    // Puts the fixture's note on the list of notes with the given status; the other column has the
    // same value in all tests.
    void listar(const QString& situacao) {
        db::Consulta q(econexao2,
                       u"insert into NOTAS_MANIFESTACAO (CHAVE_NOTA, SIT_NF, SIT_CONF) values (:K, :S, '4')"_qs);
        q.param(u"K"_qs, kChave).param(u"S"_qs, situacao);
        q.executar();
    }
    // what another workstation sees
    QString situacaoListada() {
        db::Conexao outra;
        outra.abrir(banco.parametros());
        db::Consulta q(outra, u"select SIT_NF from NOTAS_MANIFESTACAO"_qs);
        return q.proxima() ? q.texto(u"SIT_NF"_qs) : u"(nenhuma)"_qs;
    }
};

// The default digVal stands for the content the authority accepted and has to agree with the
// fixture's. Passing another one simulates a note authorised with different content.
QString protocoloDaNota(int cStat, const QString& xMotivo, const QString& digVal = u"DOVN8r1PvfCwFqpZejbyHtcskJY="_qs) {
    return teste::protocoloSefaz(u"35261212345678000195550010000001231123456781"_qs, cStat, xMotivo,
                                 u"135260000000123"_qs, digVal);
}

// A cancellation registered as an event, the note's own answer still 100.
QString cancelamentoPorEvento() {
    // Registered (135) as event 110111 for this key, against the same protocol number that
    // protocoloDaNota uses. It is added after the protocol of an answer whose status is 100, so
    // the cancellation can be found in the event alone.
    const QString ch = u"35261212345678000195550010000001231123456781"_qs;
    return u"<procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID110111"_qs + ch +
           u"01\"><cOrgao>35</cOrgao><tpAmb>1</tpAmb><CNPJ>12345678000195</CNPJ><chNFe>"_qs + ch +
           u"</chNFe><dhEvento>2026-12-16T10:30:00-03:00</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1"
           "</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento>"
           "<nProt>135260000000123</nProt><xJust>Venda desfeita pelo cliente</xJust></detEvento></infEvento></evento>"
           "<retEvento versao=\"1.00\"><infEvento><tpAmb>1</tpAmb><verAplic>SP_EVENTOS</verAplic><cOrgao>35</cOrgao>"
           "<cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>"_qs + ch +
           u"</chNFe><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>2026-12-16T10:31:00-03:00"
           "</dhRegEvento><nProt>135260000000901</nProt></infEvento></retEvento></procEventoNFe>"_qs;
}

// There are three outcomes: the authority confirms the note and the import goes on in silence; it
// reports a cancellation, a denial or other content, and a Recusa is thrown; or it can't confirm,
// and the user decides. The listed status is checked as well, since a cancellation or denial
// learned here must be saved.
TEST_F(SituacaoNaSefazTeste, CanceladaOuDenegadaNaSefazRecusadaEIndisponivelPergunta) {
    const NotaImportada nota = lerNotaFornecedor(fixture());
    const QString autorizado = u"Autorizado o uso da NF-e"_qs;
    const QString protocolo = protocoloDaNota(100, autorizado);
    // A note the authority does not know is handled like a failed connection, with a question, and
    // not as a refusal.
    const QString naoConsta =
        teste::respostaSituacaoSefaz(217, u"Rejeição: NF-e não consta na base de dados da SEFAZ"_qs, kChave);
    const struct {
        const char* caso;
        QString resposta;  // the authority's answer; empty: the connection drops
        std::deque<bool> respostas;
        const char* recusa;   // a part of the refusal; none: not refused
        int perguntas;
        bool segue;
        const char* listada;  // SIT_NF of the listed row afterwards
    } casos[] = {
        {"autorizada", teste::respostaSituacaoSefaz(100, autorizado, kChave, protocolo), {}, nullptr, 0, true, "0"},
        {"cancelada", teste::respostaSituacaoSefaz(101, u"Cancelamento de NF-e homologado"_qs, kChave, protocolo), {},
         "cancelada pelo emitente (consulta à SEFAZ: 101 - Cancelamento de NF-e homologado)", 0, false, "2"},
        {"cancelada por evento",
         teste::respostaSituacaoSefaz(100, autorizado, kChave, protocolo + cancelamentoPorEvento()), {},
         "cancelada pelo emitente", 0, false, "2"},
        {"denegada",
         teste::respostaSituacaoSefaz(302, u"Uso Denegado: Irregularidade fiscal do destinatário"_qs, kChave,
                                      protocoloDaNota(302, u"Uso Denegado"_qs)),
         {}, "uso denegado (consulta à SEFAZ: 302 - ", 0, false, "1"},
        {"autorizada com outro conteúdo",
         teste::respostaSituacaoSefaz(100, autorizado, kChave,
                                      protocoloDaNota(100, autorizado, u"AAAAAAAAAAAAAAAAAAAAAAAAAAA="_qs)),
         {}, "não é o conteúdo que a SEFAZ autorizou", 0, false, "0"},
        {"não consta, Não", naoConsta, {false}, nullptr, 1, false, "0"},
        {"não consta, Sim", naoConsta, {true}, nullptr, 1, true, "0"},
        {"fora do ar, Sim", QString(), {true}, nullptr, 1, true, "0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        econexao2.executar(u"delete from NOTAS_MANIFESTACAO"_qs);
        // Every case starts from a row listed as authorised, so a "2" or "1" at the end was
        // written by the query.
        listar(kNotaAutorizada);
        // The server keeps its requests from one case to the next, so the new ones are counted
        // from here.
        const auto pedidos = servidor.requisicoes().size();
        // In this mode the server reads the request and then drops the connection, so the query is
        // still recorded and the count below holds for this case too.
        servidor.definirModo(c.resposta.isEmpty() ? teste::ServidorSefaz::Modo::FecharAposLer
                                                  : teste::ServidorSefaz::Modo::Responder);
        // The "-" only fills the place of an answer in the case where the connection is dropped.
        servidor.responder(kAcao, {c.resposta.isEmpty() ? u"-"_qs : c.resposta});
        teste::DialogosRoteiro d;
        d.respostas = c.respostas;
        try {
            // A No returns false and throws nothing; Recusa is kept for what the authority itself
            // rules out.
            EXPECT_EQ(conferirSituacaoNaSefaz(d, econexao2, componente, nota), c.segue);
            EXPECT_EQ(c.recusa, nullptr);
        } catch (const Recusa& r) {
            ASSERT_NE(c.recusa, nullptr) << r.texto().toStdString();
            EXPECT_TRUE(r.texto().contains(QString::fromUtf8(c.recusa))) << r.texto().toStdString();
            EXPECT_TRUE(r.texto().endsWith(u"e não pode ser importada."_qs)) << r.texto().toStdString();
        }
        ASSERT_EQ(static_cast<int>(d.chamadas.size()), c.perguntas);
        for (const auto& p : d.chamadas) {
            EXPECT_FALSE(p.padraoSim);  // going on needs a deliberate Yes
            EXPECT_TRUE(p.texto.startsWith(u"Não foi possível confirmar na SEFAZ a situação desta nota ("_qs))
                << p.texto.toStdString();
            // When there was an answer, the question must quote its code and reason. A dropped
            // connection has none to quote, so only the opening of the question is checked.
            if (!c.resposta.isEmpty()) {
                EXPECT_TRUE(p.texto.contains(u"217 - Rejeição: NF-e não consta"_qs)) << p.texto.toStdString();
            }
        }
        // one query, of this key, in the environment the note was issued in
        const auto todos = servidor.requisicoes();
        // Exactly one more: a dropped connection must not lead to a second attempt.
        ASSERT_EQ(todos.size(), pedidos + 1);
        const QString corpo = QString::fromUtf8(todos.back().corpo);
        EXPECT_TRUE(corpo.contains(u"<chNFe>"_qs + kChave + u"</chNFe>"_qs)) << corpo.toStdString();
        EXPECT_TRUE(corpo.contains(u"<tpAmb>1</tpAmb>"_qs)) << corpo.toStdString();
        // The query goes out with tpAmb 1, yet the component is back in homologation afterwards.
        // This is checked in every case, so the switch must be undone after a refusal or a lost
        // connection as well.
        EXPECT_EQ(componente.Configuracoes().WebServices.Ambiente, nfe::taHomologacao);
        // With other content the row stays "0": the authority still has the note as authorised,
        // and it is this file that does not match it.
        EXPECT_EQ(situacaoListada(), QString::fromUtf8(c.listada));
    }
}

// Nothing to ask: a note without protocol (its own question decides), or one the list already shows cancelled.
TEST_F(SituacaoNaSefazTeste, SemProtocoloOuJaCanceladaNaListaNaoConsulta) {
    teste::DialogosRoteiro d;
    // True here only means that this step has no objection; confirmarDestinoEAutorizacao asks
    // about the missing protocol.
    EXPECT_TRUE(conferirSituacaoNaSefaz(d, econexao2, componente, lerNotaFornecedor(semProtocolo(fixture()))));
    listar(kNotaCancelada);
    // The list alone is enough to refuse. The note has a valid protocol, so without the listed row
    // it would be queried.
    EXPECT_THROW(conferirSituacaoNaSefaz(d, econexao2, componente, lerNotaFornecedor(fixture())), Recusa);
    EXPECT_TRUE(d.chamadas.empty());
    // Covers both calls above: neither may reach the server.
    EXPECT_TRUE(servidor.requisicoes().empty());
}

}  // namespace
