/*
 * Exercises the building of electronic invoices against a real test database: invoices are stored,
 * turned into signed XML, then read back by XPath and checked by xmlsec1. The usual path is nova()
 * for a draft, item() for its lines, gravar() to store it and montar() to build the file, while
 * preenchida() stops at the filled structure when no file is wanted. Stored rows drive the result,
 * so tests alter rows between saving and building, and rebuild the same invoice. Changes made on
 * the explicit-transaction connection are visible to a build before they are committed, which lets
 * a case be rolled back afterwards. Expected amounts are exact to the cent, because shares,
 * residues and rounding are the main subject.
 */
#include "fiscal/gravacao_nota.h"
#include "fiscal/nfe_impostos.h"
#include "fiscal/nfe_montagem.h"
#include "db/conexao.h"
#include "db/erro.h"
#include "nfe/chave.h"
#include "nfe/modelo.h"
#include "nfe/notas.h"
#include "nfe_servicos/componente.h"
#include "support/banco_teste.h"
#include "support/servidor_sefaz.h"

#include <gtest/gtest.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

namespace {

using core::Moeda;
using fiscal::ItemNota;
using fiscal::NotaSaida;

// UTF-8 here matters for the accented messages and additional texts; the Latin-1 conversions
// elsewhere are used only on plain ASCII literals.
QString u(const char* t) { return QString::fromUtf8(t); }
// The parse result is dereferenced unchecked, so pass only text that deTexto accepts, with a dot
// as the decimal mark.
Moeda m(const char* t) { return *Moeda::deTexto(QString::fromLatin1(t)); }

// One fixed build time keeps the 202603 folder, the due dates and the emission time repeatable.
// Tests that need another moment pass their own, usually as an offset from this one.
const QDateTime kAgora(QDate(2026, 3, 10), QTime(10, 30, 0));

// Created on first use and then shared by the whole process. SetUp signs with its PFX and
// verificarAssinatura trusts its CA file, so both must come from this same object or the signature
// check would fail on trust.
const teste::CertificadosSefaz& certificados() {
    static teste::CertificadosSefaz c;
    return c;
}

// The store (CRT 3, São Paulo, the test certificate's CNPJ), a consumer in the
// same state and one in Rio, a carrier, model 55 and the products the
// fixtures sell; the rate tables hold the NCM 84713012 and the state RJ.
void prepararBanco(db::Conexao& c) {
    // The later expectations depend on these rows. Product 000001 has a 13-digit barcode that is
    // written as cEAN, while 000002 has 12 digits and is expected as "SEM GTIN". The carrier's
    // texts have surrounding spaces and its documents have punctuation so that the clean-up is
    // tested too.
    for (const char* s : {
             "update c000004 set NOTAFISCAL = '100', OPTANTE_SIMPLES = 'N', SUBSTITUTO_TRIBUTARIO = 'N', "
             "FILIAL = 'LOJA TESTE LTDA', CNPJ = '12.345.678/0001-95', IE = '110042490114', CRT = '3', "
             "ENDERECO = 'RUA DAS FLORES', NUMERO = '5', BAIRRO = 'CENTRO', CIDADE = 'SAO PAULO', UF = 'SP', "
             "CEP = '01001-000', COD_MUNICIPIO_IBGE = '3550308', TELEFONE = '(11) 3333-4444', "
             "CONTRIBUINTE_IPI = 'N' where CODIGO = '000001'",
             "insert into c000007 (CODIGO, NOME, TIPO, SITUACAO, CPF, CEP, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, "
             "COD_MUNICIPIO_IBGE, TELEFONE1, EMAIL, CODREGIAO) values ('000005', 'MARIA COMPRADORA', 1, 1, "
             "'123.456.789-09', '01310-100', 'AV PAULISTA', '1000', 'BELA VISTA', 'SAO PAULO', 'SP', '3550308', "
             "'(11) 99999-0000', 'maria@exemplo.com.br', '000001')",
             "insert into c000007 (CODIGO, NOME, TIPO, SITUACAO, CPF, CEP, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, "
             "COD_MUNICIPIO_IBGE, CODREGIAO) values ('000006', 'JOAO DO RIO', 1, 1, '111.444.777-35', "
             "'20000-000', 'AV BRASIL', '10', 'CENTRO', 'RIO DE JANEIRO', 'RJ', '3304557', '000001')",
             "insert into c000010 (CODIGO, NOME, CPF, RG, ENDERECO, NUMERO, CIDADE, UF) values ('000001', "
             "' TRANSPORTES RAPIDOS ', '11.444.777/0001-61', '110.042.490.114', ' RUA B ', ' 7 ', ' SAO PAULO ', 'SP')",
             "insert into c000082 (CODIGO, MODELO, SIGLA, SINTEGRA) values ('000001', 'NOTA FISCAL ELETRONICA', "
             "'NFE', '55')",
             "insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO, CODBARRA, CLASSIFICACAO_FISCAL, CEST) "
             "values ('000001', 'NOTEBOOK', 'UN', 0, '7891000315507', '8471.30.12', '2104400')",
             "insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO, CODBARRA, CLASSIFICACAO_FISCAL) values "
             "('000002', 'MOUSE', 'UN', 0, '789100031550', '84716053')",
             "insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO, CLASSIFICACAO_FISCAL, TIPO, COMB_COD_ANP, "
             "COMB_DESC_ANP) values ('000003', 'GASOLINA COMUM', 'LT', 0, '27101259', '09 - COMBUSTIVEL', "
             "'320102001', 'GASOLINA C COMUM')",
             "insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO, CLASSIFICACAO_FISCAL, CODRECEITA, "
             "VEIC_ESPECIE, VEIC_TIPO, VEIC_COD_MARCA, VEIC_ANO_FABRICACAO, VEIC_ANO_MODELO, VEIC_COR, "
             "VEIC_TIPO_COMBUSTIVEL, VEIC_SERIE, VEIC_RENAVAM, VEIC_CHASSI, VEIC_NUMERO_MOTOR) values ('000004', "
             "'GOL 1.0', 'UN', 0, '87032100', 'SIM', 'PASSAGEIRO', 'AUTOMOVEL', 'VW', 2025, 2026, 'PRATA', "
             "'FLEX', 'ABC1D23', '12345678901', '9BWZZZ377VT004251', 'PARTICULAR')",
             "insert into IBPT_ALIQUOTAS (NCM, EX, TABELA, DESCRICAO, ALIQNAC, ALIQIMP, ALIQESTADUAL, "
             "ALIQMUNICIPAL) values ('84713012', '', 0, 'NOTEBOOK', 13.45, 15.45, 18, 0)",
             "insert into ICM_PARTILHA (UF, ALIQ, ALIQST, ALIQIMPORTADO, FCP) values ('RJ', 12, 20, 4, 2)",
         })
        try {
            // Each statement has its own try, so a bad one is reported with the database's detail
            // and the rest still run. ADD_FAILURE does not stop the test, so look at the first
            // failure reported, as later ones may only follow from it.
            db::Consulta(c, QString::fromUtf8(s)).executar();
        } catch (const db::Erro& x) {
            ADD_FAILURE() << x.detalhe().toStdString();
        }
    // The commit makes the rows visible to the fixture's second connection and keeps them when a
    // test later calls desfazer().
    c.confirmar();
}

// Builds a line whose derived values agree with each other: 2 × 25.50 gives a subtotal of 51.00,
// and 100 at 18 % gives ICMS of 18.00. The CST holds the origin digit first, so "010" is origin 0
// with CST 10. Simples Nacional cases pass an empty CST and set csosn themselves.
ItemNota item(const char* produto, double qtde, const char* unitario, const char* cst = "000", double aliquota = 18) {
    ItemNota i;
    i.codProduto = QString::fromLatin1(produto);
    i.qtde = qtde;
    i.unitario = m(unitario);
    i.subtotal = (i.unitario * qtde).arredondar(2);
    i.total = i.subtotal;
    i.unidade = u("UN");
    i.cfop = u("5102");
    i.cst = QString::fromLatin1(cst);
    i.aliquotaIcms = aliquota;
    // The base starts as the full item value. Tests that lower it later do not refresh valorIcms:
    // the "020" item of 200 at 12 % keeps 24.00 with a base of 120. That is why conferirTotais
    // checks the file's vICMS against the file's own vBC.
    i.baseCalculo = i.total;
    i.valorIcms = (i.total * aliquota / 100.0).arredondar(2);
    i.classificacao = u("84713012");
    // -1 means no IPI group for an ordinary item, whereas 0 is a real choice, expected as CST 50.
    // Leaving the field at 0 would therefore not mean "none".
    i.ipiCst = -1;
    return i;
}

// Every tag's text at the XPath (prefix n: for the NF-e namespace), in order.
QStringList xpath(const QString& arquivo, const QString& expr) {
    // An unreadable file gives one marker text instead of an empty list, so a check that expects
    // no nodes cannot pass just because the file failed to load.
    QStringList r;
    xmlDocPtr doc = xmlReadFile(arquivo.toLocal8Bit().constData(), nullptr, XML_PARSE_NONET);
    if (!doc)
        return {u("(não lido)")};
    xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
    // XPath 1.0 has no default namespace, so an unprefixed name such as "ide" would match nothing
    // in an NF-e. This registration is what makes the n: prefix in the expressions work.
    xmlXPathRegisterNs(ctx, BAD_CAST "n", BAD_CAST "http://www.portalfiscal.inf.br/nfe");
    xmlXPathObjectPtr obj = xmlXPathEvalExpression(BAD_CAST expr.toUtf8().constData(), ctx);
    if (obj && obj->nodesetval)
        for (int i = 0; i < obj->nodesetval->nodeNr; ++i) {
            // xmlNodeGetContent returns a new buffer owned by the caller, hence the copy into a
            // QString before xmlFree. It also works on attribute nodes, which is how @Id is read.
            xmlChar* t = xmlNodeGetContent(obj->nodesetval->nodeTab[i]);
            r << QString::fromUtf8(reinterpret_cast<const char*>(t));
            xmlFree(t);
        }
    xmlXPathFreeObject(obj);
    xmlXPathFreeContext(ctx);
    xmlFreeDoc(doc);
    return r;
}

// Joining with a bar makes the number of matches part of the comparison: no match gives an empty
// string, and two matches give "a|b", so an EXPECT_EQ with a single value also proves that the tag
// occurs once.
QString um(const QString& arquivo, const QString& expr) { return xpath(arquivo, expr).join(u'|'); }

// An empty list sums to zero, so a tag that was left out compares equal to one written as 0.00.
// conferirTotais relies on this for groups that only some notes have, such as ICMSUFDest.
Moeda soma(const QStringList& valores) {
    Moeda s;
    for (const QString& v : valores)
        s += *Moeda::deTexto(v);
    return s;
}

// Each test gets its own database, output folder and component. The database is declared before
// the connections, and members are destroyed in reverse order, so both connections close before it
// goes away.
class MontagemNFeTeste : public ::testing::Test {
public:
    teste::BancoTeste banco;
    // Explicit mode: changes on this connection stay open until confirmar() or desfazer(). Builds
    // read through it too, so they see rows a test has changed but not committed.
    db::Conexao c{db::Modo::Explicito};
    db::Conexao e{db::Modo::AutoCommit};
    QTemporaryDir dir;
    nfe::TDUVoNFe componente;

    void SetUp() override {
        c.abrir(banco.parametros());
        e.abrir(banco.parametros());
        prepararBanco(c);
        auto& cf = componente.Configuracoes();
        // OMBRISA_FONTES must point at the source tree, because the schemas are looked up in its
        // "schemas" folder.
        cf.Arquivos.PathSchemas = QDir(qEnvironmentVariable("OMBRISA_FONTES")).filePath(u("schemas"));
        // Kept apart from the "nfe" folder, so anything written here is not counted by arquivos().
        cf.Arquivos.PathSalvarConfig = dir.filePath(u("salvar"));
        cf.Arquivos.PathNFe = dir.filePath(u("nfe"));
        // Sorting by month gives the 202603 that the first test looks for in the path built at
        // kAgora.
        cf.Arquivos.setSepararPorMes(true);
        cf.WebServices.setUF(u("SP"));
        cf.WebServices.Ambiente = nfe::taProducao;
        cf.Geral.Salvar = false;
        cf.Certificados.setArquivoPFX(certificados().pfxCliente());
        cf.Certificados.setSenha(teste::kSenhaPfxSefaz);
    }

    // Runs and commits, so the change outlives a later desfazer() and can be seen by the other
    // connection. Cases that must be undone use db::Consulta directly instead.
    void sql(const QString& s) {
        db::Consulta(c, s).executar();
        c.confirmar();
    }

    // Starts an invoice in store 000001 with the header filled and no items. The default customer
    // is in São Paulo, the store's own state; pass "000006" for the one in Rio, and then change
    // the CFOP on the header and on the items.
    NotaSaida nova(const char* cliente = "000005") {
        NotaSaida n = fiscal::iniciarNotaSaida(c, e, u("000001"), kAgora.date());
        n.codcliente = QString::fromLatin1(cliente);
        n.codvendedor = u("000001");
        n.cfop = u("5102");
        n.natureza = u("VENDA");
        n.modelo = u("55");
        n.serie = u("1");
        n.dataSaida = kAgora.date();
        return n;
    }

    // Saved as the invoice screen saves it; the payment in cash unless told.
    QString gravar(NotaSaida n, std::function<void(fiscal::PagamentoNota&)> pagar = {}) {
        // The totals are closed on a copy, only to learn what the payment must add up to; the
        // invoice goes to gravarNotaSaida as the test wrote it. With a total of 866.48, the
        // default payment is 866.48 in cash.
        NotaSaida totais = n;
        // The regime is read from the store row at save time, so a case that changes CRT must do
        // it before calling gravar(). Only the value 1 turns on the Simples flag of fecharTotais;
        // regime 2 is closed like regime 3.
        db::Consulta crt(c, u("select CRT from c000004 where CODIGO = '000001'"));
        fiscal::fecharTotais(totais, false, crt.proxima() && crt.texto(u("CRT")).trimmed() == u("1"));
        fiscal::GravacaoNota g;
        g.numeroMostrado = n.numero.toLongLong();
        fiscal::PagamentoGravado p;
        // Set before the callback runs, because a callback may use it: the instalment sale assigns
        // p.total to crediario.
        p.valores.total = totais.totalNota;
        if (pagar)
            pagar(p.valores);
        else
            p.valores.dinheiro = totais.totalNota;
        // Summed after the callback has filled the breakdown. A zero sum marks the invoice as
        // having no payment, which is how the "sem pagamento" case is reached.
        p.somaGravada = p.valores.soma();
        if (p.somaGravada.ehZero())
            p.desfecho = fiscal::DesfechoPagamento::SemPagamento;
        g.pagamento = p;
        fiscal::gravarNotaSaida(c, e, n, g);
        return n.codigo;
    }

    QString montar(const QString& codigo, const QDateTime& agora = kAgora) {
        return fiscal::MontarNFe(c, componente, codigo, agora);
    }

    // What a failed build says; "" when it built.
    QString recusa(const QString& codigo) {
        try {
            montar(codigo);
        } catch (const core::Erro& x) {
            return x.texto();
        } catch (const nfe::Erro& x) {
            return x.mensagem();
        }
        return {};
    }

    // Searches subfolders as well, since files are stored by month. An empty list therefore proves
    // that a refused build left nothing anywhere below the output folder.
    QStringList arquivos() {
        QStringList r;
        for (QDirIterator it(dir.filePath(u("nfe")), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            r << it.next();
        return r;
    }

    // The note as the builder fills it, without signing or saving.
    nfe::TNFe preenchida(const QString& codigo, const QDateTime& agora = kAgora) {
        nfe::TNFe n;
        fiscal::preencherNFe(fiscal::lerFontesNFe(c, codigo), n, agora);
        return n;
    }
};

// xmlsec1 checks the signature apart from our own code.
void verificarAssinatura(const QString& arquivo) {
    QProcess xmlsec;
    // The document has no DTD, so xmlsec1 must be told that Id on infNFe is an identifier;
    // otherwise the signature's reference to that element cannot be resolved.
    xmlsec.start(u("xmlsec1"), {u("--verify"), u("--trusted-pem"), certificados().caPem(), u("--id-attr:Id"),
                                u("http://www.portalfiscal.inf.br/nfe:infNFe"), arquivo});
    // False on a timeout of 60 seconds and also when xmlsec1 cannot be started, so the program
    // must be installed where the tests run. ASSERT leaves only this helper; the calling test goes
    // on.
    ASSERT_TRUE(xmlsec.waitForFinished(60000));
    EXPECT_EQ(xmlsec.exitCode(), 0) << xmlsec.readAllStandardError().toStdString();
}

// Every ICMSTot field the items carry is the sum of the items' fields as
// written, and vNF follows the authority's formula.
void conferirTotais(const QString& a) {
    const QString t = u("//n:total/n:ICMSTot/n:");
    // Each pair names a total and the item path that must add up to it. The star under ICMS stands
    // for the group element, whose name changes with the tax situation, so a single path covers
    // all the items.
    const std::pair<const char*, const char*> pares[] = {
        {"vBC", "//n:det/n:imposto/n:ICMS/*/n:vBC"},        {"vICMS", "//n:det/n:imposto/n:ICMS/*/n:vICMS"},
        {"vBCST", "//n:det/n:imposto/n:ICMS/*/n:vBCST"},    {"vST", "//n:det/n:imposto/n:ICMS/*/n:vICMSST"},
        {"vProd", "//n:det/n:prod/n:vProd"},                {"vFrete", "//n:det/n:prod/n:vFrete"},
        {"vSeg", "//n:det/n:prod/n:vSeg"},                  {"vDesc", "//n:det/n:prod/n:vDesc"},
        {"vOutro", "//n:det/n:prod/n:vOutro"},              {"vIPI", "//n:det/n:imposto/n:IPI/n:IPITrib/n:vIPI"},
        {"vIPIDevol", "//n:det/n:impostoDevol/n:IPI/n:vIPIDevol"},
        {"vFCPUFDest", "//n:det/n:imposto/n:ICMSUFDest/n:vFCPUFDest"},
        {"vICMSUFDest", "//n:det/n:imposto/n:ICMSUFDest/n:vICMSUFDest"},
        {"vICMSUFRemet", "//n:det/n:imposto/n:ICMSUFDest/n:vICMSUFRemet"}};
    for (const auto& [total, itens] : pares)
        EXPECT_EQ(soma(xpath(a, t + u(total))), soma(xpath(a, u(itens)))) << total;
    // The share for the destination state and its FCP are not part of vNF: the sale to Rio has
    // 96.00 and 22.00 of them and its products still total 1100.00. ICMS is absent as well, being
    // already inside the prices.
    const auto v = [&](const char* campo) { return soma(xpath(a, t + u(campo))); };
    EXPECT_EQ(v("vNF"), v("vProd") - v("vDesc") + v("vST") + v("vFrete") + v("vSeg") + v("vOutro") + v("vII") +
                            v("vIPI") + v("vIPIDevol"));
    // vICMS = vBC × pICMS / 100 on every item, to the cent.
    const QStringList bases = xpath(a, u("//n:det/n:imposto/n:ICMS/*[n:pICMS]/n:vBC"));
    const QStringList aliquotas = xpath(a, u("//n:det/n:imposto/n:ICMS/*[n:pICMS]/n:pICMS"));
    const QStringList valores = xpath(a, u("//n:det/n:imposto/n:ICMS/*[n:pICMS]/n:vICMS"));
    ASSERT_EQ(bases.size(), valores.size());
    for (int i = 0; i < bases.size(); ++i)
        EXPECT_EQ(fiscal::percentualAbnt(*Moeda::deTexto(bases[i]), aliquotas[i].toDouble()),
                  *Moeda::deTexto(valores[i]));
}

}  // namespace

// A normal-regime sale with the six CSTs, freight, insurance, other expenses,
// a carrier and eight duplicates: the file lies in the month's folder under
// its key, passes the business rules and the schema, and its signature holds.
TEST_F(MontagemNFeTeste, RegimeNormalComDespesasAssinadaEValidada) {
    NotaSaida n = nova();
    n.itens.push_back(item("000001", 2, "100"));
    n.itens.push_back(item("000002", 1, "50", "010"));
    // Tax substitution is added to the invoice total, so this 3.60 and the 24.00 of the last item
    // count: 813.33 of products, 27.60 of ST and 25.55 of expenses make the expected 866.48.
    n.itens.back().baseSub = m("70"), n.itens.back().icmsSub = m("3.60"), n.itens.back().margemAgregada = 40;
    n.itens.push_back(item("000001", 1, "200", "020", 12));
    n.itens.back().baseCalculo = m("120");
    n.itens.push_back(item("000002", 3, "10", "040", 0));
    n.itens.push_back(item("000002", 1, "33.33", "060", 0));
    n.itens.push_back(item("000001", 1, "300", "070", 12));
    n.itens.back().baseCalculo = m("200"), n.itens.back().baseSub = m("400"), n.itens.back().icmsSub = m("24");
    n.frete = m("10"), n.seguro = m("5.55"), n.outrasDespesas = m("10");
    // freteConta 0 keeps the carrier's address in the file; with 9, as in
    // InscricoesETransportador, the address and the vehicle are left blank.
    n.codtransportador = u("000001"), n.freteConta = 0, n.placa = u("ABC1234"), n.placaUf = u("SP");
    n.volQtde = 2, n.volEspecie = u("CAIXA"), n.pesoBruto = 12.3456, n.pesoLiquido = 10;
    n.operacao = u("P");
    for (int k = 1; k <= 8; ++k) {
        fiscal::Duplicata d;
        // Stored with two digits, "01" to "08", while the file is expected to have three, "001" to
        // "008".
        d.numero = QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'));
        d.vencimento = kAgora.date().addMonths(k);
        d.documento = n.numero + u'/' + QString::number(k);
        // Seven instalments of 100 and one of 166.48 add up to the invoice total of 866.48; a
        // change to any item or expense above has to be carried into this last value.
        d.valor = k < 8 ? m("100") : m("166.48");
        n.duplicatas.push_back(d);
    }
    const QString codigo = gravar(n, [](fiscal::PagamentoNota& p) { p.crediario = p.total; });
    const QString a = montar(codigo);

    // The Id is "NFe" followed by the 44-digit key, so mid(3) leaves the key. Its eight digits
    // from index 35 are the numeric code, compared with cNF below.
    const QString chave = um(a, u("//n:infNFe/@Id")).mid(3);
    EXPECT_EQ(QFileInfo(a).fileName(), chave + u("-nfe.xml"));
    EXPECT_TRUE(QFileInfo(a).absolutePath().startsWith(QFileInfo(dir.filePath(u("nfe"))).absoluteFilePath()));
    EXPECT_TRUE(a.contains(u("202603"))) << a.toStdString();
    EXPECT_EQ(arquivos(), QStringList{a});
    verificarAssinatura(a);
    conferirTotais(a);

    EXPECT_EQ(um(a, u("//n:ICMSTot/n:vNF")), u("866.48"));
    EXPECT_EQ(um(a, u("//n:emit/n:IE")), u("110042490114"));
    EXPECT_EQ(um(a, u("//n:emit/n:CRT")), u("3"));
    EXPECT_EQ(um(a, u("//n:ide/n:cNF")), chave.mid(35, 8));
    // Freight and insurance by the item's value, other expenses evenly; each residue on the last item.
    EXPECT_EQ(xpath(a, u("//n:det/n:prod/n:vFrete")),
              (QStringList{u("2.46"), u("0.61"), u("2.46"), u("0.37"), u("0.41"), u("3.69")}));
    EXPECT_EQ(xpath(a, u("//n:det/n:prod/n:vOutro")),
              (QStringList{u("1.67"), u("1.67"), u("1.67"), u("1.67"), u("1.67"), u("1.65")}));
    // CST 20 and 70 carry the reduction their own base shows: 120 of 200 is 40 %, 200 of 300 is 33.3333 %.
    EXPECT_EQ(xpath(a, u("//n:det/n:imposto/n:ICMS/*/n:pRedBC")), (QStringList{u("40.0000"), u("33.3333")}));
    // The stored reduction is applied to the base with the expenses added. Item 3 is 200 + 2.46 +
    // 1.36 + 1.67 = 205.49, and 60 % of that is 123.29. Item 6 is 307.40 with its residues, and
    // two thirds of that is 204.93.
    EXPECT_EQ(xpath(a, u("//n:det/n:imposto/n:ICMS/*[n:pRedBC]/n:vBC")), (QStringList{u("123.29"), u("204.93")}));
    EXPECT_EQ(um(a, u("//n:det[1]/n:imposto/n:ICMS/*/n:vBC")), u("205.49"));
    EXPECT_EQ(xpath(a, u("//n:det/n:imposto/n:ICMS/*/n:CST")),
              (QStringList{u("00"), u("10"), u("20"), u("40"), u("60"), u("70")}));
    EXPECT_EQ(xpath(a, u("//n:det[4]/n:imposto/n:ICMS/*/n:vBC")), QStringList{});
    EXPECT_EQ(um(a, u("//n:det[1]/n:prod/n:cEAN")), u("7891000315507"));
    EXPECT_EQ(um(a, u("//n:det[2]/n:prod/n:cEAN")), u("SEM GTIN"));
    EXPECT_EQ(um(a, u("//n:det[1]/n:prod/n:NCM")), u("84713012"));
    EXPECT_EQ(um(a, u("//n:det[1]/n:prod/n:CEST")), u("2104400"));
    // Approximate taxes where the NCM has a row: 13.45 % of 200.
    EXPECT_EQ(um(a, u("//n:det[1]/n:imposto/n:vTotTrib")), u("26.90"));
    EXPECT_EQ(xpath(a, u("//n:cobr/n:dup/n:nDup")),
              (QStringList{u("001"), u("002"), u("003"), u("004"), u("005"), u("006"), u("007"), u("008")}));
    EXPECT_EQ(um(a, u("//n:cobr/n:dup[8]/n:vDup")), u("166.48"));
    EXPECT_EQ(um(a, u("//n:cobr/n:dup[3]/n:dVenc")), u("2026-06-10"));
    EXPECT_EQ(um(a, u("//n:pag/n:detPag/n:tPag")), u("05"));
    EXPECT_EQ(um(a, u("//n:transp/n:transporta/n:xEnder")), u("RUA B, 7"));
    EXPECT_EQ(um(a, u("//n:transp/n:vol/n:pesoB")), u("12.346"));
    EXPECT_EQ(um(a, u("//n:infAdic/n:infCpl")).left(5), u(";;;;;"));
}

namespace {

// One invoice scenario. preparar and pagar may be empty: the first is then skipped and the second
// means cash. nota and conferir are called unconditionally, so each case must supply them.
struct CasoNota {
    const char* nome;
    std::function<void(MontagemNFeTeste&)> preparar;  // settings and store rows for the case
    std::function<NotaSaida(MontagemNFeTeste&)> nota;
    std::function<void(fiscal::PagamentoNota&)> pagar;
    std::function<void(const QString& arquivo)> conferir;
};

const QString kChaveReferenciada = QStringLiteral("35190311222333000181550010000001231876543212");

}  // namespace

// The fixture set: each note passes the business rules and, signed, the schema;
// xmlsec1 accepts its signature; its totals are the items' sums.
TEST_F(MontagemNFeTeste, ConjuntoDeNotasPassaRegrasEsquemaEAssinatura) {
    // The change is committed, so it would leak into the next case if the loop did not set CRT
    // back to 3 first.
    const auto simples = [](MontagemNFeTeste& t) { t.sql(u("update c000004 set CRT = '1' where CODIGO = '000001'")); };
    const std::vector<CasoNota> casos = {
        {"Simples Nacional 101, 102, 500 e 900", simples,
         [](MontagemNFeTeste& t) {
             NotaSaida n = t.nova();
             for (const char* csosn : {"101", "102", "500", "900"}) {
                 n.itens.push_back(item("000002", 2, "25.50", "", 2.5));
                 n.itens.back().csosn = QString::fromLatin1(csosn);
             }
             // back() is still the CSOSN 900 item added last, and index 2 is the 500 one. 18 % of
             // 40.80 is 7.344, expected as 7.34, while the 101 item keeps its 2.5 as the credit
             // rate pCredSN.
             n.itens.back().baseCalculo = m("40.80"), n.itens.back().aliquotaIcms = 18;
             n.itens[2].baseSub = m("60"), n.itens[2].icmsSub = m("10.80");
             return n;
         },
         {},
         [](const QString& a) {
             EXPECT_EQ(um(a, u("//n:emit/n:CRT")), u("1"));
             EXPECT_EQ(xpath(a, u("//n:det/n:imposto/n:ICMS/*/n:CSOSN")),
                       (QStringList{u("101"), u("102"), u("500"), u("900")}));
             EXPECT_EQ(um(a, u("//n:det[1]/n:imposto/n:ICMS/*/n:pCredSN")), u("2.5000"));
             // 40.80 of 51.00 is a 20 % reduction.
             EXPECT_EQ(um(a, u("//n:det[4]/n:imposto/n:ICMS/*/n:pRedBC")), u("20.0000"));
             EXPECT_EQ(um(a, u("//n:det[4]/n:imposto/n:ICMS/*/n:vBC")), u("40.80"));
             EXPECT_EQ(um(a, u("//n:det[4]/n:imposto/n:ICMS/*/n:vICMS")), u("7.34"));
             // The 500 item's ST was retained earlier: never charged again.
             EXPECT_EQ(um(a, u("//n:ICMSTot/n:vNF")), u("204.00"));
         }},
        {"ST retida (CST 60) ao lado de ST cobrada (CST 10), para revenda",
         [](MontagemNFeTeste& t) {
             // a contributor buying to resell: the file carries the retained values
             t.sql(u("insert into c000007 (CODIGO, NOME, TIPO, SITUACAO, CPF, RG, CEP, ENDERECO, NUMERO, BAIRRO, "
                     "CIDADE, UF, COD_MUNICIPIO_IBGE, CODREGIAO) values ('000007', 'MERCADO REVENDA LTDA', 2, 1, "
                     "'11.444.777/0001-61', '110042490114', '01001-000', 'RUA A', '1', 'CENTRO', 'SAO PAULO', "
                     "'SP', '3550308', '000001')"));
         },
         [](MontagemNFeTeste& t) {
             NotaSaida n = t.nova("000007");
             n.itens.push_back(item("000002", 1, "50", "010"));
             n.itens.back().baseSub = m("70"), n.itens.back().icmsSub = m("3.60"), n.itens.back().margemAgregada = 40;
             n.itens.push_back(item("000001", 2, "100", "060", 0));
             // 50.40 was retained on an earlier sale, so it appears only in the Ret fields. The
             // invoice charges 50 + 200 + 3.60 = 253.60, and the ST totals hold the first item's
             // values alone.
             n.itens.back().baseSub = m("280"), n.itens.back().icmsSub = m("50.40");
             return n;
         },
         {},
         [](const QString& a) {
             EXPECT_EQ(xpath(a, u("//n:det/n:imposto/n:ICMS/*/n:CST")), (QStringList{u("10"), u("60")}));
             EXPECT_EQ(um(a, u("//n:det[2]/n:imposto/n:ICMS/*/n:vBCSTRet")), u("280.00"));
             EXPECT_EQ(um(a, u("//n:det[2]/n:imposto/n:ICMS/*/n:vICMSSTRet")), u("50.40"));
             EXPECT_EQ(um(a, u("//n:ICMSTot/n:vBCST")), u("70.00"));
             EXPECT_EQ(um(a, u("//n:ICMSTot/n:vST")), u("3.60"));
             EXPECT_EQ(um(a, u("//n:ICMSTot/n:vNF")), u("253.60"));
         }},
        {"regime 2: CST sem os valores de ST",
         [](MontagemNFeTeste& t) { t.sql(u("update c000004 set CRT = '2' where CODIGO = '000001'")); },
         [](MontagemNFeTeste& t) {
             NotaSaida n = t.nova();
             n.itens.push_back(item("000002", 1, "50", "010"));
             n.itens.back().baseSub = m("70");
             return n;
         },
         {},
         [](const QString& a) {
             EXPECT_EQ(um(a, u("//n:emit/n:CRT")), u("2"));
             EXPECT_EQ(um(a, u("//n:det/n:imposto/n:ICMS/*/n:CST")), u("10"));
             EXPECT_EQ(soma(xpath(a, u("//n:det/n:imposto/n:ICMS/*/n:vBCST"))), Moeda());
             EXPECT_EQ(um(a, u("//n:det/n:imposto/n:ICMS/*/n:vICMS")), u("9.00"));
         }},
        {"desconto da nota espalhado pelos itens", {},
         [](MontagemNFeTeste& t) {
             NotaSaida n = t.nova();
             n.itens.push_back(item("000001", 1, "100"));
             n.itens.push_back(item("000002", 1, "100"));
             n.itens.push_back(item("000002", 1, "100"));
             // 10.00 over three equal items is 3.33 each, which leaves 0.01; the last item takes
             // it and gets 3.34, so the sum is exactly 10.00.
             n.desconto = m("10");
             return n;
         },
         {},
         [](const QString& a) {
             EXPECT_EQ(xpath(a, u("//n:det/n:prod/n:vDesc")), (QStringList{u("3.33"), u("3.33"), u("3.34")}));
             EXPECT_EQ(um(a, u("//n:ICMSTot/n:vDesc")), u("10.00"));
             EXPECT_EQ(um(a, u("//n:ICMSTot/n:vNF")), u("290.00"));
         }},
        {"DIFAL de uma loja de SP a um consumidor do RJ", {},
         [](MontagemNFeTeste& t) {
             NotaSaida n = t.nova("000006");
             n.cfop = u("6108");
             n.itens.push_back(item("000001", 1, "1000", "000", 12));
             n.itens.push_back(item("000002", 1, "100", "000", 4));
             // Origin 1 goes with the 4 % interstate rate, the value ICM_PARTILHA has in
             // ALIQIMPORTADO, so this item owes 20 − 4 = 16 % where the first owes 20 − 12 = 8 %.
             n.itens.back().origem = 1;
             for (ItemNota& i : n.itens)
                 i.cfop = u("6108");
             return n;
         },
         {},
         [](const QString& a) {
             EXPECT_EQ(um(a, u("//n:ide/n:idDest")), u("2"));
             EXPECT_EQ(xpath(a, u("//n:det/n:imposto/n:ICMSUFDest/n:pICMSInter")),
                       (QStringList{u("12.00"), u("4.00")}));
             // (20 − 12) % of 1000 and (20 − 4) % of 100, all to the destination; FCP 2 %.
             EXPECT_EQ(xpath(a, u("//n:det/n:imposto/n:ICMSUFDest/n:vICMSUFDest")),
                       (QStringList{u("80.00"), u("16.00")}));
             EXPECT_EQ(xpath(a, u("//n:det/n:imposto/n:ICMSUFDest/n:vICMSUFRemet")),
                       (QStringList{u("0.00"), u("0.00")}));
             EXPECT_EQ(um(a, u("//n:ICMSTot/n:vICMSUFDest")), u("96.00"));
             // 2 % of both items, 20.00 + 2.00, from the FCP column of the RJ row.
             EXPECT_EQ(um(a, u("//n:ICMSTot/n:vFCPUFDest")), u("22.00"));
             EXPECT_EQ(soma(xpath(a, u("//n:ICMSTot/n:vICMSUFRemet"))), Moeda());
             EXPECT_EQ(um(a, u("//n:infAdic/n:infCpl")),
                       u(";;;;;;** EC 87/2015 DIFAL valor GNRE UF destinatario 100,00% R$ 96,00, valor GNRE UF "
                         "remetente 0,00% R$ 0,00, valor FCP R$ 22,00 **"));
         }},
        {"devolução com pDevol", simples,
         [](MontagemNFeTeste& t) {
             NotaSaida n = t.nova();
             n.cfop = u("5202");
             n.natureza = u("DEVOLUCAO");
             // The stored purpose 3 is expected as finNFe 4, so the two numberings differ and must
             // not be compared directly.
             n.tipoFinalidade = 3;
             n.itens.push_back(item("000002", 2, "30", "", 0));
             n.itens.back().csosn = u("900");
             n.itens.back().cfop = u("5202");
             // A quantity of 2 against ipiDevQtd 4 is expected as pDevol 50.00. The returned IPI
             // of 1.50 is added to the 60.00 of products, giving a vNF of 61.50.
             n.itens.back().ipiDevQtd = 4;
             n.itens.back().ipiDevolvido = m("1.50");
             n.referenciadas.push_back({{}, u("000050"), kChaveReferenciada});
             return n;
         },
         {},
         [](const QString& a) {
             EXPECT_EQ(um(a, u("//n:ide/n:finNFe")), u("4"));
             EXPECT_EQ(um(a, u("//n:ide/n:NFref/n:refNFe")), kChaveReferenciada);
             EXPECT_EQ(um(a, u("//n:det/n:impostoDevol/n:pDevol")), u("50.00"));
             EXPECT_EQ(um(a, u("//n:ICMSTot/n:vIPIDevol")), u("1.50"));
             EXPECT_EQ(um(a, u("//n:ICMSTot/n:vNF")), u("61.50"));
             // A return goes without payment whatever its breakdown holds.
             EXPECT_EQ(um(a, u("//n:pag/n:detPag/n:tPag")), u("90"));
         }},
        {"IPI tributado, não tributado e sem grupo", {},
         [](MontagemNFeTeste& t) {
             NotaSaida n = t.nova();
             // The stored codes are positions, not the CST itself: 0 is expected as 50, 3 as 53
             // and 6 as 99, while -1 gives no group. The amounts fit 10 % and 5 % of 50, and 200 +
             // 5.00 + 2.50 gives 207.50.
             const std::pair<int, const char*> ipis[] = {{0, "5.00"}, {3, "0"}, {6, "2.50"}, {-1, "0"}};
             for (const auto& [cst, valor] : ipis) {
                 n.itens.push_back(item("000001", 1, "50"));
                 n.itens.back().ipiCst = cst;
                 n.itens.back().aliquotaIpi = cst == 0 ? 10 : cst == 6 ? 5 : 0;
                 n.itens.back().valorIpi = m(valor);
             }
             n.itens[0].ipiCenq = u("101");
             return n;
         },
         {},
         [](const QString& a) {
             EXPECT_EQ(xpath(a, u("//n:det/n:imposto/n:IPI/*/n:CST")), (QStringList{u("50"), u("53"), u("99")}));
             EXPECT_EQ(xpath(a, u("//n:det/n:imposto/n:IPI/n:cEnq")), (QStringList{u("101"), u("999"), u("999")}));
             EXPECT_EQ(xpath(a, u("//n:det[4]/n:imposto/n:IPI")), QStringList{});
             EXPECT_EQ(um(a, u("//n:ICMSTot/n:vIPI")), u("7.50"));
             EXPECT_EQ(um(a, u("//n:ICMSTot/n:vNF")), u("207.50"));
         }},
        {"nota de veículo",
         [](MontagemNFeTeste& t) { t.sql(u("update c000001 set CADASTRO_PRODUTO = 'PECAS'")); },
         [](MontagemNFeTeste& t) {
             NotaSaida n = t.nova();
             n.itens.push_back(item("000004", 1, "75000", "000", 12));
             n.itens.back().classificacao = u("8703.21.00");
             return n;
         },
         {},
         [](const QString& a) {
             EXPECT_EQ(um(a, u("//n:det/n:prod/n:xProd")), u("PAS/AUTOMOVEL"));
             EXPECT_EQ(um(a, u("//n:det/n:prod/n:NCM")), u("87032100"));
             // The text is built from the product row, where VEIC_SERIE is printed as Placa and
             // VEIC_NUMERO_MOTOR as Categoria.
             EXPECT_EQ(um(a, u("//n:det/n:infAdProd")),
                       u("VW/GOL 1.0;Ano: 2025 Mod: 2026;Cor: PRATA;Combustivel: FLEX;Placa: ABC1D23;Renavam: "
                         "12345678901;Chassi: 9BWZZZ377VT004251;Categoria: PARTICULAR"));
             // An IPI group is expected although item() left ipiCst at -1; an ordinary item with
             // -1 has none, as the IPI case checks.
             EXPECT_EQ(um(a, u("//n:det/n:imposto/n:IPI/n:cEnq")), u("999"));
         }},
        {"item de combustível", {},
         [](MontagemNFeTeste& t) {
             NotaSaida n = t.nova();
             n.itens.push_back(item("000003", 40, "5.899", "060", 0));
             n.itens.back().cfop = u("5656");
             n.itens.back().classificacao = u("27101259");
             return n;
         },
         {},
         [](const QString& a) {
             EXPECT_EQ(um(a, u("//n:det/n:prod/n:comb/n:cProdANP")), u("320102001"));
             EXPECT_EQ(um(a, u("//n:det/n:prod/n:comb/n:descANP")), u("GASOLINA C COMUM"));
             EXPECT_EQ(um(a, u("//n:det/n:prod/n:comb/n:UFCons")), u("SP"));
             // LT is the unit of the product row; the item itself was created with UN.
             EXPECT_EQ(um(a, u("//n:det/n:prod/n:uCom")), u("LT"));
         }},
        {"todas as formas de pagamento", {},
         [](MontagemNFeTeste& t) {
             NotaSaida n = t.nova();
             n.itens.push_back(item("000001", 1, "800"));
             return n;
         },
         [](fiscal::PagamentoNota& p) {
             // Eight forms of 100 match the 800 of the item. convenio and outros share code 99, so
             // that code is expected twice, and only the two card forms carry a card group.
             p.dinheiro = p.chequeVista = p.cartaoCredito = p.cartaoDebito = p.crediario = p.convenio = p.outros =
                 p.boleto = m("100");
         },
         [](const QString& a) {
             EXPECT_EQ(xpath(a, u("//n:pag/n:detPag/n:tPag")),
                       (QStringList{u("01"), u("02"), u("03"), u("04"), u("05"), u("99"), u("99"), u("15")}));
             EXPECT_EQ(xpath(a, u("//n:pag/n:detPag/n:card/n:tpIntegra")), (QStringList{u("2"), u("2")}));
         }},
        {"sem pagamento", {},
         [](MontagemNFeTeste& t) {
             NotaSaida n = t.nova();
             n.itens.push_back(item("000002", 1, "10"));
             return n;
         },
         [](fiscal::PagamentoNota&) {},
         [](const QString& a) {
             // The callback of this case is a function that does nothing, not an empty one. An
             // empty one would make gravar() pay in cash; this one leaves the breakdown at zero,
             // which gives code 90 with a value of 0.00.
             EXPECT_EQ(um(a, u("//n:pag/n:detPag/n:tPag")), u("90"));
             EXPECT_EQ(um(a, u("//n:pag/n:detPag/n:vPag")), u("0.00"));
         }},
    };
    for (const CasoNota& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The cases share one database, so the regime and the product setting altered by earlier
        // ones go back to the defaults before each case prepares its own.
        sql(u("update c000004 set CRT = '3' where CODIGO = '000001'"));
        sql(u("update c000001 set CADASTRO_PRODUTO = null"));
        if (caso.preparar)
            caso.preparar(*this);
        // Arguments matter in this order: preparar has already run, so nota and gravar see the
        // customer, regime and settings that the case needs.
        const QString codigo = gravar(caso.nota(*this), caso.pagar);
        QString arquivo;
        try {
            arquivo = montar(codigo);
        } catch (const core::Erro& x) {
            ADD_FAILURE() << x.texto().toStdString();
            // Without a file there is nothing to check, so the loop moves on and the remaining
            // cases are still tested.
            continue;
        } catch (const nfe::Erro& x) {
            ADD_FAILURE() << x.mensagem().toStdString();
            continue;
        }
        verificarAssinatura(arquivo);
        conferirTotais(arquivo);
        caso.conferir(arquivo);
    }
}

namespace {

// Replaces the random source of the numeric code with a fixed sequence for the life of the object,
// so a test can tell how many codes were drawn. After the last value, that value repeats; the list
// must not be empty.
struct FonteFixa {
    explicit FonteFixa(QList<quint32> valores) {
        nfe::DefinirFonteCodigoDFe(
            [valores, i = 0](quint32) mutable { return valores.at(std::min<int>(i++, valores.size() - 1)); });
    }
    // The source is set through a free function and would otherwise stay in place for later tests;
    // the destructor also runs when an ASSERT leaves the test early.
    ~FonteFixa() { nfe::DefinirFonteCodigoDFe({}); }
};

}  // namespace

// cNF comes from the system's cryptographic source, never from the invoice
// number (number 100 would give the same code to anyone); once "Enviar" stored
// the key, a rebuild keeps the code and the emission time, so the key stays,
// even when the stored file is gone.
TEST_F(MontagemNFeTeste, CodigoSorteadoEChaveMantidaNaReconstrucao) {
    NotaSaida n = nova();
    n.itens.push_back(item("000001", 1, "100"));
    const QString codigo = gravar(n);
    FonteFixa fonte({24681357, 11223344, 55667788});

    const QString a1 = montar(codigo);
    const QString chave = um(a1, u("//n:infNFe/@Id")).mid(3);
    EXPECT_EQ(um(a1, u("//n:ide/n:cNF")), u("24681357"));
    const QString emissao = um(a1, u("//n:ide/n:dhEmi"));

    // Stands in for what sending stores: the key and the path of the file. The three-value form of
    // arg() replaces all the markers in one pass, so a percent sign inside the path is not taken
    // for a marker.
    sql(QStringLiteral("update c000061 set CHAVE = '%1', NFE_XML = '%2' where CODIGO = '%3'").arg(chave, a1, codigo));
    const QString a2 = montar(codigo, kAgora.addSecs(3600));
    EXPECT_EQ(a2, a1);
    EXPECT_EQ(um(a2, u("//n:infNFe/@Id")).mid(3), chave);
    EXPECT_EQ(um(a2, u("//n:ide/n:dhEmi")), emissao);
    // The exit time follows the new build time, one hour later, while the emission time stays.
    // This shows that the file was really rewritten and not just returned as it was.
    EXPECT_NE(um(a2, u("//n:ide/n:dhSaiEnt")), emissao);

    // With the file removed, the key in CHAVE is all that is left to take the code from, and the
    // rebuilt file must still have the same one.
    ASSERT_TRUE(QFile::remove(a1));
    const QString a3 = montar(codigo, kAgora.addSecs(7200));
    EXPECT_EQ(um(a3, u("//n:infNFe/@Id")).mid(3), chave);

    sql(QStringLiteral("update c000061 set CHAVE = null, NFE_XML = null where CODIGO = '%1'").arg(codigo));
    // The second value of the sequence appears only now. Had either rebuild drawn a code, even
    // without using it, this would be 55667788.
    EXPECT_EQ(um(montar(codigo), u("//n:ide/n:cNF")), u("11223344"));
}

// Bad stored values stop the build with a message naming the field and the
// value; a note the rules or the schema refuse after signing leaves no file
// either.
TEST_F(MontagemNFeTeste, EntradaRuimRecusadaSemDeixarArquivo) {
    NotaSaida n = nova();
    n.itens.push_back(item("000001", 1, "100"));
    n.itens.push_back(item("000002", 1, "100"));
    n.frete = m("10");
    const QString codigo = gravar(n);
    const QString nota = QStringLiteral(" where CODIGO = '%1'").arg(codigo);
    const QString loja = u(" where CODIGO = '000001'");
    // Each case has one change and a fragment the message must contain. The valid invoice totals
    // 100 + 100 + 10 of freight = 210.00. With TOTAL_NOTA at 260 the computed 210.00 differs; with
    // TOTAL_NOTA at 0 the freight is not spread, so the items give 200.00.
    const struct {
        QString alteracao, esperado;
    } casos[] = {
        {u("update c000061 set NUMERO = '12A'") + nota, u("O número da nota (NUMERO) \"12A\" não é um número inteiro.")},
        {u("update c000061 set SERIE_NF = 'X'") + nota, u("A série da nota (SERIE_NF) \"X\" não é um número inteiro.")},
        {u("update c000004 set CEP = ''") + loja, u("O CEP da loja (CEP) \"\" não é um número inteiro.")},
        {u("update c000004 set COD_MUNICIPIO_IBGE = '35503O8'") + loja,
         u("O código de município da loja (COD_MUNICIPIO_IBGE) \"35503O8\" não é um número inteiro.")},
        {u("update c000007 set CEP = 'SEM CEP' where CODIGO = '000005'"),
         u("O CEP do cliente (CEP) \"SEM CEP\" não é um número inteiro.")},
        {u("update c000007 set COD_MUNICIPIO_IBGE = 'SP' where CODIGO = '000005'"),
         u("O código de município do cliente (COD_MUNICIPIO_IBGE) \"SP\" não é um número inteiro.")},
        {u("update c000004 set CNPJ = '12.ABC.345/01DE-35'") + loja,
         u("O CNPJ da loja (CNPJ) \"12.ABC.345/01DE-35\" tem letras, e o leiaute da NF-e só aceita CNPJ numérico.")},
        {u("update c000004 set CRT = '5'") + loja,
         u("O regime tributário da loja (CRT) \"5\" é desconhecido: use 1, 2 ou 3.")},
        {QStringLiteral("update c000062 set CODPRODUTO = '999999' where ITEM = 2 and CODNOTA = '%1'").arg(codigo),
         u("O item 2 da nota tem o produto \"999999\", que não está cadastrado.")},
        {QStringLiteral("update c000062 set CST = '0XY' where ITEM = 1 and CODNOTA = '%1'").arg(codigo),
         u("O item 1 tem o CST \"0XY\": depois da origem não há um número.")},
        // Services ride in the invoice's total, never in the note.
        {u("update c000061 set TOTAL_NOTA = 260") + nota,
         u("O valor da NF-e pelos itens (vNF R$ 210,00) difere do total gravado na nota (TOTAL_NOTA R$ 260,00); a "
           "NF-e não leva os serviços da nota.")},
        // A zero total spreads nothing, and the freight then misses from the note.
        {u("update c000061 set TOTAL_NOTA = 0") + nota,
         u("O valor da NF-e pelos itens (vNF R$ 200,00) difere do total gravado na nota (TOTAL_NOTA R$ 0,00); a "
           "NF-e não leva os serviços da nota.")},
        // Refused after signing: by the schema (the field named), by the business rules.
        {u("update c000061 set NATUREZA = ''") + nota, u("natOp")},
        {u("update c000007 set CPF = '111.111.111-12' where CODIGO = '000005'"), u("237-Rejeição")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.alteracao.toStdString());
        // Deliberately not committed: the build on the same connection sees the change, and
        // desfazer() then restores the row for the next case. Using sql() here would leave the bad
        // value behind.
        db::Consulta(c, caso.alteracao).executar();
        const QString texto = recusa(codigo);
        c.desfazer();
        EXPECT_TRUE(texto.contains(caso.esperado)) << texto.toStdString();
        EXPECT_EQ(arquivos(), QStringList{});
    }
    // The same invoice builds once the changes are rolled back. This proves that each refusal came
    // from its own change and not from the fixture.
    EXPECT_EQ(recusa(codigo), QString());
    EXPECT_EQ(arquivos().size(), 1);
}

// Freight by the item's value (a share of TOTAL_NOTA, which already holds the
// freight, would leave part of it out), other expenses evenly, residues on the
// last item, in cents.
TEST_F(MontagemNFeTeste, DespesasEspalhadasEmCentavos) {
    NotaSaida n = nova();
    n.itens.push_back(item("000001", 1, "100"));
    n.itens.push_back(item("000002", 1, "300"));
    // By item value, 100 of 400 takes 2.50 and 300 of 400 takes 7.50. Dividing by the total of 410
    // would give 2.44 and 7.32 and lose 0.24.
    n.frete = m("10");
    nfe::TNFe a = preenchida(gravar(n));
    EXPECT_EQ(a.Det[0].Prod.vFrete, m("2.50"));
    EXPECT_EQ(a.Det[1].Prod.vFrete, m("7.50"));
    EXPECT_EQ(a.Total.ICMSTot.vNF, m("410"));

    NotaSaida o = nova();
    for (int k = 0; k < 3; ++k)
        o.itens.push_back(item("000002", 1, "10"));
    o.outrasDespesas = m("10");
    o.seguro = m("1");
    nfe::TNFe b = preenchida(gravar(o));
    EXPECT_EQ(b.Det[0].Prod.vOutro, m("3.33"));
    EXPECT_EQ(b.Det[1].Prod.vOutro, m("3.33"));
    EXPECT_EQ(b.Det[2].Prod.vOutro, m("3.34"));
    EXPECT_EQ(b.Det[0].Prod.vSeg + b.Det[1].Prod.vSeg + b.Det[2].Prod.vSeg, m("1"));
    // 1.00 over three equal items is 0.33, 0.33 and 0.34: the residue goes to the last item here
    // as it does for the other expenses.
    EXPECT_EQ(b.Det[2].Prod.vSeg, m("0.34"));
}

// The destination's share by the year of the build (not the invoice's date);
// an "SP" store writes the origin's amount as 0 while the additional text
// shows the sum computed.
TEST_F(MontagemNFeTeste, PartilhaPorAnoComRemetenteZeradoEmSP) {
    NotaSaida n = nova("000006");
    n.cfop = u("6108");
    n.itens.push_back(item("000001", 1, "1000", "000", 12));
    const QString codigo = gravar(n);
    // The whole difference is 20 − 12 = 8 % of 1000, or 80.00. In 2017 the destination gets 60 %
    // of it, 48.00, and the text shows the other 32.00 for the origin. FCP stays at 20.00 in all
    // three years because it is not shared.
    const struct {
        int ano;
        const char* parte;
        const char* destino;
        const char* texto;
    } casos[] = {
        {2017, "60", "48", "destinatário 60,00% R$ 48,00, valor GNRE UF remetente 40,00% R$ 32,00, valor FCP R$ 20,00"},
        {2018, "80", "64", "destinatário 80,00% R$ 64,00, valor GNRE UF remetente 20,00% R$ 16,00, valor FCP R$ 20,00"},
        {2026, "100", "80", "destinatário 100,00% R$ 80,00, valor GNRE UF remetente 0,00% R$ 0,00, valor FCP R$ 20,00"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.ano);
        // Only the build time changes; the invoice keeps its 2026 date. A share chosen by the
        // invoice's date would give 100 % in each case.
        const nfe::TNFe a = preenchida(codigo, QDateTime(QDate(caso.ano, 6, 1), QTime(9, 0)));
        const auto& d = a.Det[0].Imposto.ICMSUFDest;
        EXPECT_EQ(d.pICMSInterPart, m(caso.parte));
        EXPECT_EQ(d.vICMSUFDest, m(caso.destino));
        EXPECT_EQ(d.vICMSUFRemet, Moeda());
        EXPECT_EQ(a.Total.ICMSTot.vICMSUFRemet, Moeda());
        // The accents are still present here, as in "destinatário"; in the written file the same
        // text is expected without them.
        EXPECT_TRUE(a.InfAdic.infCpl.contains(u(caso.texto))) << a.InfAdic.infCpl.toStdString();
    }
}

// The parties' registrations and the carrier as the layout wants them.
TEST_F(MontagemNFeTeste, InscricoesETransportador) {
    NotaSaida n = nova();
    n.itens.push_back(item("000001", 1, "100"));
    n.codtransportador = u("000001");
    n.freteConta = 9;
    n.placa = u("ABC1234");
    n.placaUf = u("SP");
    const QString codigo = gravar(n);
    // The customer's RG column is used as the state registration. For type 2, "ISENTO" is exempt,
    // empty is a non-contributor, and digits make a contributor who is not a final consumer. For
    // type 1 the same column is an identity number and must not reach the IE field.
    const struct {
        const char* ieLoja;
        int tipo;
        const char* rg;
        QString ieEmitente;
        nfe::TpcnindIEDest indicador;
        QString ieDestino;
        nfe::TpcnConsumidorFinal consumidor;
    } casos[] = {
        {"ISENTO", 2, "ISENTO", u("ISENTO"), nfe::inIsento, {}, nfe::cfConsumidorFinal},
        {"110.042.490", 2, "", u("110042490"), nfe::inNaoContribuinte, {}, nfe::cfConsumidorFinal},
        {"110042490114", 2, "110.042.490.114", u("110042490114"), nfe::inContribuinte, u("110042490114"),
         nfe::cfNao},
        {"110042490114", 1, "12.345.678-9", u("110042490114"), nfe::inNaoContribuinte, {}, nfe::cfConsumidorFinal},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.rg);
        db::Consulta(c, u("update c000004 set IE = :I where CODIGO = '000001'"))
            .param(u("I"), QString::fromLatin1(caso.ieLoja))
            .executar();
        db::Consulta(c, u("update c000007 set TIPO = :T, RG = :R where CODIGO = '000005'"))
            .param(u("T"), caso.tipo)
            .param(u("R"), QString::fromLatin1(caso.rg))
            .executar();
        const nfe::TNFe a = preenchida(codigo);
        // The updates above were left uncommitted, so this restores the store and the customer
        // before the next row and before the carrier checks after the loop.
        c.desfazer();
        EXPECT_EQ(a.Emit.IE, caso.ieEmitente);
        EXPECT_EQ(a.Dest.indIEDest, caso.indicador);
        EXPECT_EQ(a.Dest.IE, caso.ieDestino);
        EXPECT_EQ(a.Ide.indFinal, caso.consumidor);
    }
    const nfe::TNFe a = preenchida(codigo);
    // freteConta 9 means no freight: the carrier's name and documents stay, trimmed and without
    // punctuation, but the address and the vehicle are expected blank although the invoice has a
    // plate and state.
    EXPECT_EQ(a.Transp.modFrete, nfe::mfSemFrete);
    EXPECT_EQ(a.Transp.Transporta.xNome, u("TRANSPORTES RAPIDOS"));
    EXPECT_EQ(a.Transp.Transporta.CNPJCPF, u("11444777000161"));
    EXPECT_EQ(a.Transp.Transporta.IE, u("110042490114"));
    EXPECT_EQ(a.Transp.Transporta.xEnder, QString());
    EXPECT_EQ(a.Transp.veicTransp.placa, QString());
    EXPECT_EQ(a.Transp.veicTransp.UF, QString());
    // The invoice was saved under regime 3, so the store's regime and the item's CSOSN are both
    // changed afterwards, without a commit. A Simples sale with CSOSN 102 then adds no text of its
    // own after the five leading separators.
    db::Consulta(c, u("update c000004 set CRT = '1' where CODIGO = '000001'")).executar();
    db::Consulta(c, u("update c000062 set CSOSN = '102' where CODNOTA = :N")).param(u("N"), codigo).executar();
    EXPECT_EQ(preenchida(codigo).InfAdic.infCpl, u(";;;;;"));
}
