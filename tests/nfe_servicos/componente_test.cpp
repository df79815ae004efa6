/*
 * Exercises a component that works on fiscal notes end to end through its public calls: where it
 * stores files, how it classifies status codes and schemas, what it writes to disk, and the keys
 * and QR-Code links it builds. Settings are written on Configuracoes() first and a call on the
 * component or its folder settings then shows their effect, so the order of setup and call matters
 * throughout. Files go to temporary folders, and the application folder is a process-wide setting
 * that tests redirect there. Expected strings are spelled out in full, which makes a change in
 * digit order, padding or rounding show up as a mismatch.
 */
#include "nfe_servicos/componente.h"
#include "nfe/notas.h"
#include "core/segredo.h"
#include "platform/caminhos.h"
#include "support/impressao_qt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nfe;

namespace {

// Decodes the literals as UTF-8, so accented text compares correctly whatever the locale.
QString u(const char* s) { return QString::fromUtf8(s); }

TEST(Componente, PastasDasNotasPelasOpcoesDeSeparacao) {
    QTemporaryDir dir;
    const QString base = dir.filePath(u("nfe"));
    const DataHora novembro(2019, 11, 5);
    // The cases write the flags directly. Asking for year and day alone still puts month 11
    // between them, giving 2019/11/05, while month alone gives the single level 201911.
    struct Caso {
        const char* nome;
        std::function<void(TArquivosConfNFe&)> ajustar;
        QString esperado;
    } casos[] = {
        {"como o sistema vem", [](auto& a) { a.SepararPorMes = a.AdicionarLiteral = true; }, base + u("/201911/NFe")},
        {"sem separacao", [](auto&) {}, base},
        {"ano, mes e dia", [](auto& a) { a.SepararPorAno = a.SepararPorDia = true; }, base + u("/2019/11/05")},
        {"cnpj e modelo", [](auto& a) { a.SepararPorCNPJ = a.SepararPorModelo = true; },
         base + u("/11222333000181/NFe")},
        {"ordem explicita",
         [](auto& a) {
             a.SepararPorMes = a.SepararPorCNPJ = true;
             // The explicit list decides the nesting: the date level 201911 comes first and the
             // CNPJ sits below it.
             a.OrdenacaoPath = {opData, opCNPJ};
         },
         base + u("/201911/11222333000181")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new object per case is needed because the levels picked on the first GetPathNFe call
        // stay with the object; a shared one would carry the first case's layout into the others.
        TArquivosConfNFe a;
        a.PathNFe = base;
        c.ajustar(a);
        // The CNPJ goes in with punctuation and comes out as the bare digits 11222333000181, so no
        // stray slash can split the folder name. Model 55 gives the literal NFe.
        EXPECT_EQ(a.GetPathNFe(novembro, u("11.222.333/0001-81"), 55), c.esperado);
        // Asking for the path also creates the folder.
        EXPECT_TRUE(QDir(c.esperado).exists());
    }
    TArquivosConfNFe nfce;
    nfce.PathNFe = base;
    nfce.SepararPorModelo = true;
    // With model number 0 the model argument decides the folder, here NFCe.
    EXPECT_EQ(nfce.GetPathNFe(novembro, {}, 0, moNFCe), base + u("/NFCe"));

    platform::definirDiretorioAplicacao(dir.path());
    TArquivosConfNFe vazio;
    // With no save folder configured, the getter falls back to Docs under the application folder
    // and returns it with a trailing slash; the field checked next holds the same folder without
    // the slash.
    EXPECT_EQ(vazio.PathSalvar(), dir.filePath(u("Docs/")));
    EXPECT_EQ(vazio.PathSalvarConfig, dir.filePath(u("Docs")));
}

TEST(Componente, CodigosDeSituacaoLeiauteESchemas) {
    // The confirmed group is wider than 100 and 150: 110 and 301 to 303 belong to it too, and all
    // six also count as processed.
    for (int c : {100, 110, 150, 301, 302, 303})
        EXPECT_TRUE(TDUVoNFe::CstatConfirmada(c) && TDUVoNFe::CstatProcessado(c)) << c;
    for (int c : {101, 135, 151, 155})
        EXPECT_TRUE(TDUVoNFe::CstatCancelada(c) && !TDUVoNFe::CstatConfirmada(c)) << c;
    EXPECT_FALSE(TDUVoNFe::CstatConfirmada(204));
    // The answer depends on layout, model and state code together. Layout 3.00 says no for state
    // 35; under 3.10 state 13 says yes for NFe but no for NFCe, and under 4.00 it says yes for
    // NFCe as well.
    EXPECT_FALSE(TDUVoNFe::EhAutorizacao(ve300, moNFe, 35));
    EXPECT_TRUE(TDUVoNFe::EhAutorizacao(ve310, moNFe, 13));
    EXPECT_FALSE(TDUVoNFe::EhAutorizacao(ve310, moNFCe, 13));
    EXPECT_TRUE(TDUVoNFe::EhAutorizacao(ve400, moNFCe, 13));

    TDUVoNFe c;
    // The schema folder comes from the source tree named by the OMBRISA_FONTES environment
    // variable, so the test run must define it.
    c.Configuracoes().Arquivos.PathSchemas = QDir(qEnvironmentVariable("OMBRISA_FONTES")).filePath(u("schemas"));
    EXPECT_EQ(c.GerarNomeArqSchema(LayNfeAutorizacao, 4.0),
              QDir(c.Configuracoes().Arquivos.PathSchemas).filePath(u("nfe_v4.00.xsd")));
    // Version 0 selects no schema, and the answer is an empty name rather than an exception.
    EXPECT_TRUE(c.GerarNomeArqSchema(LayNfeAutorizacao, 0).isEmpty());
    EXPECT_EQ(c.Configuracoes().Geral.FormatoAlerta(), u("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."));
    c.Configuracoes().Geral.FormatoAlertaConfig = u("%TAG%: %MSG%");
    EXPECT_EQ(c.Configuracoes().Geral.FormatoAlerta(), u("%TAG%: %MSG%"));
    c.Configuracoes().Geral.FormaEmissao = teSVCAN;
    // The code is the number used for the emission form, not the position in the enum: teSVCAN
    // gives 6 here but is stored as 5 in the INI file.
    EXPECT_EQ(c.Configuracoes().Geral.FormaEmissaoCodigo(), 6);
}

TEST(Componente, AssinaturaDeFora) {
    QTemporaryDir dir;
    TDUVoNFe c;
    // Keeps the signing attempt from saving files.
    c.Configuracoes().Arquivos.Salvar = false;
    auto& n = c.NotasFiscais().Add();
    n.NFe().Emit.CNPJCPF = u("11222333000181");
    n.NFe().Ide.cUF = 35;
    n.NFe().Ide.nNF = 1;
    n.NFe().Ide.dEmi = DataHora(2019, 3, 15);
    // A handler that signs with no certificate of the issuer's: refused all the same.
    c.OnAntesDeAssinar = [](const QString& xml, const QString&, const QString&) {
        return QString(xml).replace(u("</NFe>"), u("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"
                                                   "<DigestValue>AA==</DigestValue></Signature></NFe>"));
    };
    try {
        n.Assinar();
        // FAIL() records the failure and returns from the test, so reaching this line means the
        // unsigned-for issuer was accepted.
        FAIL();
    } catch (const EDUVoDFeException& e) {
        EXPECT_EQ(e.mensagem(),
                  u("O Certificado Digital não identifica o CNPJ nem o CPF do titular; assinatura recusada"));
    }
}

}  // namespace

namespace {

// Gives each test its own temporary folder and makes it the application folder, so default paths
// and the services INI resolve inside it.
class Nucleo : public ::testing::Test {
protected:
    QTemporaryDir dir;
    void SetUp() override { platform::definirDiretorioAplicacao(dir.path()); }
    QByteArray ler(const QString& nome) {
        QFile f(nome);
        // The marker tells a missing file apart from an empty one in a failed comparison.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
    }
};

TEST_F(Nucleo, GravarArquivos) {
    TDUVoNFe c;
    // The folder does not exist yet; Gravar has to create both levels.
    const QString d = dir.filePath(u("sub/pasta"));
    const QByteArray declaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // The file is UTF-8 in every case. A UTF-8 declaration is kept exactly, quotes included; a
    // missing one is added, and ISO-8859-1 is replaced because it would contradict the bytes
    // written. The <-> marks are dropped.
    struct Caso {
        const char* nome;
        QString conteudo;
        QByteArray esperado;
    } casos[] = {
        {"sem declaracao", u("<a>ação</a>"), declaracao + QByteArray("<a>a\xc3\xa7\xc3\xa3o</a>")},
        {"declara utf-8", u("<?xml version='1.0' encoding='utf-8'?><a/>"),
         QByteArray("<?xml version='1.0' encoding='utf-8'?><a/>")},
        {"outra codificacao", u("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>"), declaracao + "<a/>"},
        {"marcas retiradas", u("<a><-><->x</a>"), declaracao + "<a>x</a>"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString arquivo = d + u("/") + u(caso.nome) + u(".xml");
        EXPECT_TRUE(c.Gravar(arquivo, caso.conteudo));
        EXPECT_EQ(ler(arquivo), caso.esperado);
    }
    // Empty content leaves an existing file as it was.
    EXPECT_TRUE(c.Gravar(d + u("/sem declaracao.xml"), {}));
    EXPECT_EQ(ler(d + u("/sem declaracao.xml")), casos[0].esperado);
    // A bare name goes to the save folder.
    c.Configuracoes().Arquivos.PathSalvarConfig = dir.filePath(u("salvar"));
    EXPECT_TRUE(c.Gravar(u("solto.xml"), u("<b/>")));
    EXPECT_EQ(ler(dir.filePath(u("salvar/solto.xml"))), declaracao + "<b/>");
    try {
        // An empty name is an error even with content to write, unlike empty content, which
        // returns true without touching the file.
        c.Gravar(u(""), u("<b/>"));
        FAIL();
    } catch (const EDUVoDFeException& e) {
        EXPECT_EQ(e.mensagem(), u("Erro ao salvar.\r\nNome de arquivo não informado"));
    }
}

TEST_F(Nucleo, StatusAvisaSoNaMudanca) {
    TDUVoNFe c;
    int avisos = 0;
    c.OnStatusChange = [&] { ++avisos; };
    c.SetStatus(stNFeStatusServico);
    c.SetStatus(stNFeStatusServico);
    c.SetStatus(stIdle);
    // Three calls give two notices: entering the service status, nothing for the repeat, then
    // going back to idle.
    EXPECT_EQ(avisos, 2);
    EXPECT_EQ(c.Status(), stIdle);
}

TEST_F(Nucleo, SchemasPorConteudoENomesDeEvento) {
    // The samples are unclosed fragments, so recognition cannot depend on well-formed XML. For
    // events the tpEvento number decides, with blanks around it ignored, and unknown content falls
    // back to schNfe.
    struct Caso {
        const char* xml;
        TSchemaNFe schema;
    } casos[] = {
        {"<NFe><infNFe Id=\"x\">", schNfe},
        {"<cancNFe><infCanc>", schcancNFe},
        {"<inutNFe><infInut>", schInutNFe},
        {"<evento><infEvento><tpEvento> 110111 </tpEvento>", schEnvEventoCancNFe},
        {"<evento><infEvento><tpEvento>210240</tpEvento>", schEnvConfRecebto},
        {"<evento><infEvento><tpEvento>110140</tpEvento>", schEnvEPEC},
        {"<evento><infEvento><tpEvento>110110</tpEvento>", schEnvCCe},
        {"<qualquer/>", schNfe},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TDUVoNFe::IdentificaSchema(u(c.xml)), c.schema) << c.xml;

    TDUVoNFe c;
    // The folder need not exist: the name is put together from the folder, the event number and
    // the version with two decimals, so 1 becomes v1.00.
    c.Configuracoes().Arquivos.PathSchemas = u("/schemas");
    EXPECT_EQ(c.GerarNomeArqSchemaEvento(schEnvEPEC, 0), QString());
    EXPECT_EQ(c.GerarNomeArqSchemaEvento(schEnvEPEC, 1), u("/schemas/e110140NFe_v1.00.xsd"));
    EXPECT_EQ(c.GerarNomeArqSchemaEvento(schcancNFe, 1), u("/schemas/e110111_v1.00.xsd"));
}

// Recipient and issuer are in different states (city codes starting with 35 and 31), so the key
// reveals which one was used. Amounts are in ten-thousandths: 100000 is 10.00.
TNFe notaDeContingencia() {
    TNFe n;
    n.Ide.tpNF = tnSaida;
    n.Ide.tpEmis = teContingencia;
    n.Ide.dEmi = DataHora(2019, 11, 5, 10, 20, 30);
    n.Dest.CNPJCPF = u("11222333000181");
    n.Dest.EnderDest.cMun = 3550308;
    n.Dest.EnderDest.UF = u("SP");
    n.Emit.EnderEmit.cMun = 3106200;
    n.Total.ICMSTot.vNF = Moeda::deDecimilesimos(12345650);  // 1234,565: half a cent, rounded to even
    n.Total.ICMSTot.vICMS = Moeda::deDecimilesimos(100000);
    return n;
}

TEST_F(Nucleo, ChaveDeContingencia) {
    TNFe n = notaDeContingencia();
    // The 36 digits read 35, 2, 11222333000181, 00000000123456, 1, 2, 05, 9: recipient state,
    // emission type, recipient CNPJ, total in cents, two tax flags, day and check digit. The check
    // digit is modulo 11 with weights 2 to 9 from the right: the sum is 321, the remainder 2, and
    // 11 - 2 = 9.
    EXPECT_EQ(TDUVoNFe::GerarChaveContingencia(n), u("352112223330001810000000012345612059"));
    n.Ide.tpNF = tnEntrada;
    // For an incoming note the state comes from the issuer's city, 31.
    EXPECT_TRUE(TDUVoNFe::GerarChaveContingencia(n).startsWith(u("312")));
    n.Total.ICMSTot.vNF = Moeda::deDecimilesimos(12345750);
    // 1234.575 rounds to the even cent 1234.58, whereas 1234.565 above went down to 1234.56.
    EXPECT_EQ(TDUVoNFe::GerarChaveContingencia(n).mid(17, 14), u("00000000123458"));
    n = notaDeContingencia();
    n.Ide.tpEmis = teNormal;
    n.Dest.EnderDest.UF = u("EX");
    // A recipient abroad gives state 99 and a zeroed CNPJ, although the field is still filled in;
    // normal emission puts 0 in the type digit.
    EXPECT_EQ(TDUVoNFe::GerarChaveContingencia(n), u("990000000000000000000000012345612058"));
}

TEST_F(Nucleo, EnderecosDoQRCode) {
    // The name and place must match the default services file in the application folder, since the
    // component reads its addresses from there.
    QFile tabela(dir.filePath(u("DUVoNFeServicos.ini")));
    ASSERT_TRUE(tabela.open(QIODevice::WriteOnly));
    tabela.write("[NFCe_SP_H]\r\nURL-QRCode=https://sp.exemplo/qr?a=1\r\nURL-QRCode_2.00=https://sp.exemplo/qrcode\r\n"
                 "URL-ConsultaNFCe_1.00=sp.exemplo/consulta\r\n"
                 "[NFCe_MG_H]\r\nURL-QRCode_2.00=https://mg.exemplo/qr2\r\n");
    tabela.close();
    core::definirArquivoChaveInstalacao(dir.filePath(u("chave")));
    TDUVoNFe c;
    // Manual mode fixes the offset at -03:00; it becomes part of dhEmi in the version 1 link and
    // so of its hash.
    c.Configuracoes().WebServices.TimeZoneConf.setModoDeteccao(tzManual);
    c.Configuracoes().WebServices.TimeZoneConf.setTimeZoneStr(u("-03:00"));
    const DataHora dhEmi(2019, 11, 5, 10, 20, 30);
    const Moeda vNF = Moeda::deDecimilesimos(12345650);
    const Moeda vICMS = Moeda::deDecimilesimos(100000);

    // An empty CSC is refused: no code of ours can stand in for the taxpayer's.
    try {
        c.GetURLQRCode(35, taHomologacao, u("35191111222333000181650010000000011000000010"), {}, dhEmi, vNF, vICMS,
                       u("AbC+/="), 4.0);
        FAIL();
    } catch (const EDUVoNFeException& e) {
        EXPECT_EQ(e.mensagem(), u("CSC da NFC-e não informado: configure o Código de Segurança do Contribuinte "
                                  "antes de gerar o QR-Code"));
    }
    c.Configuracoes().Geral.setCSC(u("CSCTESTE"));
    c.Configuracoes().Geral.setIdCSC(u("1"));
    // Hashes worked out apart from this code (SHA-1 of the parameters, token and CSC). Layout 4.00 gets version 2
    // whatever the settings say (version 1 is refused by the authorities): online, then offline (tpEmis 9).
    for (const TpcnVersaoQrCode configurada : {veqr000, veqr100, veqr200}) {
        c.Configuracoes().Geral.VersaoQRCode = configurada;
        EXPECT_EQ(c.GetURLQRCode(31, taHomologacao, u("31191111222333000181650010000000011000000010"), {}, dhEmi,
                                 vNF, vICMS, u("AbC+/="), 4.0),
                  u("https://mg.exemplo/qr2?p=31191111222333000181650010000000011000000010|2|2|1|"
                    "F6694131DBB1E7DC845FF1C6B48165550ED374E8"))
            << configurada;
        EXPECT_EQ(TDUVoNFe::AjustarVersaoQRCode(configurada, ve400), veqr200);
        EXPECT_EQ(TDUVoNFe::AjustarVersaoQRCode(configurada, ve310), veqr000);
    }
    // The 35th digit of the access key is 9, which selects the offline form. It adds the day 05,
    // the total and the digest in upper-case hex, where AbC+/= becomes 4162432B2F3D. The half cent
    // goes up here, to 1234.57, unlike in the contingency key.
    EXPECT_EQ(c.GetURLQRCode(31, taHomologacao, u("31191111222333000181650010000000019000000010"), {}, dhEmi, vNF,
                             vICMS, u("AbC+/="), 4.0),
              u("https://mg.exemplo/qr2?p=31191111222333000181650010000000019000000010|2|2|05|1234.57|4162432B2F3D|1|"
                "B9DB58B9AA21F22D60F7778FA492F06B4977955C"));
    c.Configuracoes().Geral.VersaoQRCode = veqr000;
    EXPECT_TRUE(c.GetURLQRCode(35, taHomologacao, u("35191111222333000181650010000000011000000010"), {}, dhEmi, vNF,
                               vICMS, u("AbC+/="), 4.0)
                    .startsWith(u("https://sp.exemplo/qrcode?p=35191111222333000181650010000000011000000010|2|2|1|")));
    // Version 1 is left to the layouts before 4.00.
    EXPECT_EQ(c.GetURLQRCode(35, taHomologacao, u("35191111222333000181650010000000011000000010"),
                             u(" 11222333000181 "), dhEmi, vNF, vICMS, u("AbC+/="), 3.1),
              u("https://sp.exemplo/qr?a=1&chNFe=35191111222333000181650010000000011000000010&nVersao=100&tpAmb=2"
                "&cDest=11222333000181&dhEmi=323031392d31312d30355431303a32303a33302d30333a3030&vNF=1234.57"
                "&vICMS=10.00&digVal=4162432b2f3d&cIdToken=000001&cHashQRCode=1B76B909EA7B8999DC9CA6172489833119B70EDB"));
    EXPECT_EQ(c.GetURLConsultaNFCe(35, taHomologacao, 4.0), u("sp.exemplo/consulta"));
}

}  // namespace

namespace {

TEST(ComponenteModelo, PastaDaNotaPeloModeloDoComponente) {
    QTemporaryDir dir;
    TDUVoNFe c;
    auto& a = c.Configuracoes().Arquivos;
    a.PathNFe = dir.filePath(u("nfe"));
    a.SepararPorModelo = true;
    c.Configuracoes().Geral.ModeloDF = moNFCe;
    // Model number 0 falls back to the component's ModeloDF, while an explicit 55 wins over it.
    // Both calls use one object: the levels stay fixed, but the model name is worked out per call.
    EXPECT_EQ(a.GetPathNFe(DataHora(2019, 11, 5), {}, 0), dir.filePath(u("nfe/NFCe")));
    EXPECT_EQ(a.GetPathNFe(DataHora(2019, 11, 5), {}, 55), dir.filePath(u("nfe/NFe")));
    EXPECT_EQ(TDUVoNFe::VersaoDoArquivoSchema(u("/s/consCad_v2.00.xsd")), u("2.00"));
}

}  // namespace
