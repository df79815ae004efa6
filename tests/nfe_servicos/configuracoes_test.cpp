/*
 * Checks the settings tree of the component: its defaults, the writers that correct or ignore bad
 * values, the copy between components, and the round trip through an INI file. Writers do more
 * than store: they keep linked settings in step and pass certificate, proxy and connection values
 * on to the component's SSL layer. Reading an INI and Assign must have the same effect, so several
 * tests look at SSL after them. Passwords and codes are held or saved in protected form, which
 * depends on a key file that the fixture places in a temporary folder.
 */
#include "core/segredo.h"
#include "nfe/ini.h"
#include "nfe_servicos/componente.h"
#include "platform/caminhos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace nfe;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// Application folder and key file are both redirected before a component exists, so default paths
// and protected values stay within the test's own folder.
class Configuracoes : public ::testing::Test {
protected:
    QTemporaryDir dir;
    void SetUp() override {
        platform::definirDiretorioAplicacao(dir.path());
        core::definirArquivoChaveInstalacao(dir.filePath(u("chave")));
    }
};

TEST_F(Configuracoes, ValoresIniciais) {
    TDUVoNFe nfe;
    const auto& c = nfe.Configuracoes();
    // State and state code are two views of one setting, and the tests read them as a pair: SP
    // goes with 35.
    EXPECT_EQ(c.WebServices.UF(), u("SP"));
    EXPECT_EQ(c.WebServices.UFCodigo, 35);
    EXPECT_EQ(c.WebServices.Ambiente, taHomologacao);
    EXPECT_EQ(c.WebServices.AmbienteCodigo(), 2);
    EXPECT_EQ(c.WebServices.Tentativas(), 5);
    EXPECT_EQ(c.WebServices.IntervaloTentativas(), 1000u);
    EXPECT_EQ(c.WebServices.TimeOut(), 5000);
    EXPECT_EQ(c.WebServices.QuebradeLinha, u("|"));
    EXPECT_EQ(c.WebServices.ResourceName, u("DUVoNFeServicos"));
    EXPECT_EQ(c.SessaoIni, u("NFe"));
    EXPECT_EQ(c.Geral.ModeloDFCodigo(), 55);
    EXPECT_EQ(c.Geral.VersaoDF, ve400);
    EXPECT_EQ(c.Geral.FormaEmissaoCodigo(), 1);
    // Nothing was configured, so the getter supplies this default text.
    EXPECT_EQ(c.Geral.FormatoAlerta(), u("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."));
    EXPECT_EQ(c.Geral.SSLLib(), libNone);
    EXPECT_TRUE(c.Certificados.VerificarValidade);

    // Settings can live without a component; Owner() is then null and there is no SSL layer to
    // pass values to.
    TConfiguracoesNFe solta;
    EXPECT_EQ(solta.Owner(), nullptr);
    TDUVoComponent outro;
    try {
        // A component of another kind is refused in the constructor, so a wrongly owned settings
        // object cannot come into being.
        TConfiguracoesNFe errada(&outro);
        FAIL();
    } catch (const EDUVoDFeException& e) {
        EXPECT_EQ(e.mensagem(), u("Owner de TConfiguracoes deve ser do tipo TDUVoDFe"));
    }
}

TEST_F(Configuracoes, EscritoresCorrigemOuIgnoram) {
    // Bad input is not reported by these writers. An unknown state keeps the old one, 0 or -3
    // attempts become 5, and an interval of 400 becomes 1000 while 1500 stays. The token id is six
    // digits: 12 is padded to 000012, letters give 000000, and 1234567 is cut to 123456. An alert
    // format without %MSG% falls back to the default, since the message itself would be lost.
    struct Caso {
        const char* nome;
        std::function<void(TConfiguracoesNFe&)> escrever;
        std::function<QString(const TConfiguracoesNFe&)> ler;
        QString esperado;
    } casos[] = {
        {"UF minuscula", [](auto& c) { c.WebServices.setUF(u("sp")); },
         [](auto& c) { return c.WebServices.UF() + QString::number(c.WebServices.UFCodigo); }, u("SP35")},
        {"UF inventada", [](auto& c) { c.WebServices.setUF(u("XX")); },
         [](auto& c) { return c.WebServices.UF() + QString::number(c.WebServices.UFCodigo); }, u("SP35")},
        {"UF RJ", [](auto& c) { c.WebServices.setUF(u("RJ")); },
         [](auto& c) { return c.WebServices.UF() + QString::number(c.WebServices.UFCodigo); }, u("RJ33")},
        {"Tentativas 0", [](auto& c) { c.WebServices.setTentativas(0); },
         [](auto& c) { return QString::number(c.WebServices.Tentativas()); }, u("5")},
        {"Tentativas -3", [](auto& c) { c.WebServices.setTentativas(-3); },
         [](auto& c) { return QString::number(c.WebServices.Tentativas()); }, u("5")},
        {"Intervalo 400", [](auto& c) { c.WebServices.setIntervaloTentativas(400); },
         [](auto& c) { return QString::number(c.WebServices.IntervaloTentativas()); }, u("1000")},
        {"Intervalo 1500", [](auto& c) { c.WebServices.setIntervaloTentativas(1500); },
         [](auto& c) { return QString::number(c.WebServices.IntervaloTentativas()); }, u("1500")},
        {"IdCSC 12", [](auto& c) { c.Geral.setIdCSC(u("12")); }, [](auto& c) { return c.Geral.IdCSC(); },
         u("000012")},
        {"IdCSC letras", [](auto& c) { c.Geral.setIdCSC(u("ab")); }, [](auto& c) { return c.Geral.IdCSC(); },
         u("000000")},
        {"IdCSC longo", [](auto& c) { c.Geral.setIdCSC(u("1234567")); }, [](auto& c) { return c.Geral.IdCSC(); },
         u("123456")},
        {"CSC aparado", [](auto& c) { c.Geral.setCSC(u("  ABC123  ")); }, [](auto& c) { return c.Geral.CSC(); },
         u("ABC123")},
        {"NumeroSerie", [](auto& c) { c.Certificados.setNumeroSerie(u(" ab 12 ")); },
         [](auto& c) { return c.Certificados.NumeroSerie(); }, u("AB12")},
        {"dia liga mes", [](auto& c) { c.Arquivos.setSepararPorDia(true); },
         [](auto& c) { return QString::number(c.Arquivos.SepararPorMes); }, u("1")},
        {"sem mes sem dia",
         [](auto& c) {
             c.Arquivos.setSepararPorDia(true);
             // Day folders need the month level. Turning the day on also turned the month on, so
             // turning the month off has to take the day with it.
             c.Arquivos.setSepararPorMes(false);
         },
         [](auto& c) { return QString::number(c.Arquivos.SepararPorDia); }, u("0")},
        {"alerta sem marca", [](auto& c) { c.Geral.setFormatoAlerta(u("abc")); },
         [](auto& c) { return c.Geral.FormatoAlerta(); }, u("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.")},
        {"alerta so MSG", [](auto& c) { c.Geral.setFormatoAlerta(u("%MSG%")); },
         [](auto& c) { return c.Geral.FormatoAlerta(); }, u("%MSG%")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Fresh and without an owner, so a case starts from the defaults and the writers are shown
        // to work with no component behind them.
        TConfiguracoesNFe c;
        caso.escrever(c);
        EXPECT_EQ(caso.ler(c), caso.esperado);
    }
}

TEST_F(Configuracoes, PacotesDeBibliotecasEOrdinais) {
    TDUVoNFe nfe;
    auto& g = nfe.Configuracoes().Geral;
    // A package is a shorthand for three separate libraries; choosing it sets all three and hands
    // them to the SSL layer.
    g.setSSLLib(libCapicomDelphiSoap);
    EXPECT_EQ(g.SSLCryptLib(), cryCapicom);
    EXPECT_EQ(g.SSLHttpLib(), httpIndy);
    EXPECT_EQ(g.SSLXmlSignLib(), xsMsXmlCapicom);
    EXPECT_EQ(nfe.SSL.SSLHttpLib, httpIndy);
    // It works backwards too: after one library changes, the package is worked out again from the
    // three. WinINet with the two Capicom choices is libCapicom, while WinHttp matches no package
    // and gives libCustom.
    g.setSSLHttpLib(httpWinINet);
    EXPECT_EQ(g.SSLLib(), libCapicom);
    g.setSSLHttpLib(httpWinHttp);
    EXPECT_EQ(g.SSLLib(), libCustom);
    // The INI file stores these ordinals.
    EXPECT_EQ(int(libCustom), 5);
    EXPECT_EQ(int(httpIndy), 4);
    EXPECT_EQ(int(xsLibXml2), 4);
    EXPECT_EQ(int(cryWinCrypt), 3);
}

TEST_F(Configuracoes, CamadaDoCertificadoRecebeAsMudancas) {
    TDUVoNFe nfe;
    auto& c = nfe.Configuracoes();
    c.Certificados.setSenha(u("segredo1"));
    EXPECT_EQ(c.Certificados.Senha(), u("segredo1"));
    // The settings getter returns plain text, but the SSL layer holds the protected form, and its
    // users must call desproteger.
    EXPECT_TRUE(core::estaProtegido(nfe.SSL.Senha));
    EXPECT_EQ(core::desproteger(nfe.SSL.Senha), u("segredo1"));
    const QString guardada = nfe.SSL.Senha;
    c.Certificados.setSenha(u("segredo1"));
    // Setting the same password again leaves the stored protected text as it was, character for
    // character.
    EXPECT_EQ(nfe.SSL.Senha, guardada);

    // No extra step applies these: the writers pass the values on at once, the proxy password in
    // protected form.
    c.WebServices.setProxyHost(u("proxy.local"));
    c.WebServices.setProxyPass(u("px"));
    c.WebServices.setTimeOut(9000);
    c.WebServices.setSSLType(LT_TLSv1_2);
    c.Certificados.setArquivoPFX(u("/tmp/a.pfx"));
    EXPECT_EQ(nfe.SSL.ProxyHost, u("proxy.local"));
    EXPECT_EQ(core::desproteger(nfe.SSL.ProxyPass), u("px"));
    EXPECT_EQ(nfe.SSL.TimeOut, 9000);
    EXPECT_EQ(nfe.SSL.SSLType, LT_TLSv1_2);
    EXPECT_EQ(nfe.SSL.ArquivoPFX, u("/tmp/a.pfx"));
}

TEST_F(Configuracoes, PadroesDePastaECopia) {
    TDUVoNFe nfe;
    auto& a = nfe.Configuracoes().Arquivos;
    EXPECT_EQ(a.PathSalvar(), dir.filePath(u("Docs/")));
    EXPECT_EQ(a.GetPathSchemas(), dir.filePath(u("Schemas/")));
    // The services file is named after ResourceName, with .ini added, in the application folder.
    EXPECT_EQ(a.GetIniServicos(nfe.Configuracoes().WebServices.ResourceName), dir.filePath(u("DUVoNFeServicos.ini")));

    a.OrdenacaoPath = {opData, opCNPJ};
    a.DownloadDFe.SepararPorNome = true;
    a.DownloadDFe.PathDownload = u("/d");
    // Goes through the writer on purpose: it switches the month on as well, and the copy must show
    // both flags.
    a.setSepararPorDia(true);
    nfe.Configuracoes().WebServices.Params = QStringList{u("[NFe_SP_P]")};
    // Manual mode makes -04:00 a given value instead of one detected from the machine.
    nfe.Configuracoes().WebServices.TimeZoneConf.setModoDeteccao(tzManual);
    nfe.Configuracoes().WebServices.TimeZoneConf.setTimeZoneStr(u("-04:00"));
    nfe.Configuracoes().Certificados.setSenha(u("abc"));

    TDUVoNFe outro;
    // Lists and nested groups have to be copied too; the fields set above cover the folder order,
    // the download group, the parameter lines and the time zone.
    outro.Configuracoes().Assign(nfe.Configuracoes());
    const auto& b = outro.Configuracoes();
    EXPECT_EQ(b.Arquivos.OrdenacaoPath, (std::vector<TTagOrdenacaoPath>{opData, opCNPJ}));
    EXPECT_TRUE(b.Arquivos.DownloadDFe.SepararPorNome);
    EXPECT_EQ(b.Arquivos.DownloadDFe.PathDownload, u("/d"));
    EXPECT_TRUE(b.Arquivos.SepararPorMes && b.Arquivos.SepararPorDia);
    EXPECT_EQ(b.WebServices.Params, QStringList{u("[NFe_SP_P]")});
    EXPECT_EQ(b.WebServices.TimeZoneConf.TimeZoneStr(), u("-04:00"));
    // Copied through the writers: the other component's certificate layer has the password too.
    EXPECT_EQ(core::desproteger(outro.SSL.Senha), u("abc"));
}

TEST_F(Configuracoes, ArquivoDeParametros) {
    TDUVoNFe nfe;
    const QString nome = dir.filePath(u("nao-existe.ini"));
    try {
        // A missing file is an error that names the path, so a mistyped name does not pass as an
        // empty list.
        nfe.Configuracoes().LerParams(nome);
        FAIL();
    } catch (const EDUVoDFeException& e) {
        EXPECT_EQ(e.mensagem(), u("Arquivo de Parâmetro não encontrado: ") + nome);
    }
    QFile f(dir.filePath(u("p.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[NFe_SP_P]\r\nUsar=NFe_SVRS_P\r\n");
    f.close();
    nfe.Configuracoes().LerParams(f.fileName());
    // Params holds the raw lines of the file, section headers included, so the first entry is the
    // header with its brackets.
    EXPECT_EQ(nfe.Configuracoes().WebServices.Params.first(), u("[NFe_SP_P]"));
}

TEST_F(Configuracoes, PastasDeEventosInutilizacaoEDownload) {
    TDUVoNFe nfe;
    auto& a = nfe.Configuracoes().Arquivos;
    const QString base = dir.filePath(u("nfe"));
    // One base for the three kinds shows that the literal levels alone keep them apart: NFe,
    // Evento/Cancelamento and Inu.
    a.PathNFe = a.PathEvento = a.PathInu = base;
    a.SepararPorMes = a.AdicionarLiteral = true;
    const DataHora novembro(2019, 11, 5);
    EXPECT_EQ(a.GetPathNFe(novembro, {}, 55), base + u("/201911/NFe"));
    // The same object now answers NFCe: the set of levels is kept after the first call, but the
    // literal follows the model number.
    EXPECT_EQ(a.GetPathNFe(novembro, {}, 65), base + u("/201911/NFCe"));
    EXPECT_EQ(a.GetPathEvento(teCancelamento, {}, novembro), base + u("/201911/Evento/Cancelamento"));
    // No date is passed for this folder, so the month level is the current one and the expected
    // text is built from today's date.
    EXPECT_EQ(a.GetPathInu({}), base + QDate::currentDate().toString(u("/yyyyMM")) + u("/Inu"));
    EXPECT_TRUE(QDir(base + u("/201911/Evento/Cancelamento")).exists());
    // The levels taken on the first call stay when the flags change afterwards.
    a.SepararPorCNPJ = true;
    EXPECT_EQ(a.GetPathNFe(novembro, u("11222333000181"), 55), base + u("/201911/NFe"));

    // The literal level is not added to a folder that already ends with it.
    TArquivosConfNFe literal;
    literal.PathNFe = base + u("/NFe");
    literal.AdicionarLiteral = true;
    EXPECT_EQ(literal.GetPathNFe(novembro, {}, 55), base + u("/NFe"));

    a.DownloadDFe.PathDownload = dir.filePath(u("down"));
    a.DownloadDFe.SepararPorNome = true;
    // Blank and full stop are dropped from the name, giving ACMELtda, and it comes before the
    // month. An empty CNPJ adds no level, although SepararPorCNPJ is on by now.
    EXPECT_EQ(a.GetPathDownload(u("ACME Ltda."), {}, novembro), dir.filePath(u("down/ACMELtda/201911/Down")));

    // A folder that cannot be made is named; the note's file is never written elsewhere.
    QFile bloqueio(dir.filePath(u("arquivo")));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    a.PathNFe = dir.filePath(u("arquivo/sub"));
    try {
        a.GetPathNFe(novembro, {}, 55);
        FAIL();
    } catch (const Erro& e) {
        // Just the start is compared, because month and literal levels may follow the configured
        // folder in the message.
        EXPECT_TRUE(e.mensagem().startsWith(u("Não foi possível criar a pasta ") + dir.filePath(u("arquivo/sub"))));
    }
}

TEST_F(Configuracoes, IniGravadoELidoDeVolta) {
    // The values written here differ from the defaults where it counts, so a key that is lost on
    // the way shows up as a default after reading.
    TDUVoNFe nfe;
    auto& c = nfe.Configuracoes();
    c.Geral.setSSLLib(libCapicomDelphiSoap);
    c.Geral.FormaEmissao = teSVCAN;
    c.Geral.Salvar = false;
    c.Geral.setIdCSC(u("2"));
    c.Geral.setCSC(u("CODIGO-SECRETO"));
    c.Geral.ModeloDF = moNFCe;
    c.Geral.VersaoQRCode = veqr200;
    c.Geral.ForcarGerarTagRejeicao938 = fgtSempre;
    c.WebServices.setUF(u("MG"));
    c.WebServices.Ambiente = taProducao;
    c.WebServices.setProxyPass(u("senha-do-proxy"));
    c.WebServices.AguardarConsultaRet = 30000;
    c.Certificados.setSenha(u("senha-do-certificado"));
    c.Certificados.setNumeroSerie(u("ab12"));
    c.Arquivos.PathNFe = u("/nfe");
    c.Arquivos.SepararPorMes = true;
    c.Arquivos.SalvarEvento = true;
    c.RespTec.IdCSRT = 1;
    c.RespTec.DefinirCSRT(u("CSRT-SECRETO"));

    ArquivoIni ini;
    c.GravarIni(ini);
    const QString texto = ini.Texto();
    // The whole list is compared, order included: a new, renamed or moved key in [DFe] changes the
    // file format and must be updated here.
    EXPECT_EQ(ini.ReadSection(u("DFe")),
              (QStringList{u("SSLCryptLib"), u("SSLHttpLib"), u("SSLXmlSignLib"), u("UF"), u("TimeZone.Modo"),
                           u("TimeZone.Str"), u("ArquivoPFX"), u("DadosPFX"), u("Senha"), u("NumeroSerie"),
                           u("VerificarValidade")}));
    EXPECT_EQ(ini.ReadSection(u("Proxy")), (QStringList{u("Servidor"), u("Porta"), u("Usuario"), u("Senha")}));
    const QStringList nfeChaves = ini.ReadSection(u("NFe"));
    // Several setting groups share the [NFe] section, so their save flags need distinct keys:
    // SalvarGer, SalvarWS and SalvarArq.
    for (const char* k : {"FormaEmissao", "SalvarGer", "TagNT2018005", "SalvarWS", "SalvarArq", "Ambiente",
                          "Download.PathDownload", "Download.SepararPorNome", "SalvarEvento", "IdCSRT", "CSRT"})
        EXPECT_TRUE(nfeChaves.contains(u(k))) << k;
    EXPECT_LT(nfeChaves.indexOf(u("TagNT2018005")), nfeChaves.indexOf(u("Ambiente")));
    EXPECT_LT(nfeChaves.indexOf(u("QuebradeLinha")), nfeChaves.indexOf(u("PathSalvar")));
    // Stored as the position in the enum, 5 for teSVCAN, not as the emission code 6.
    EXPECT_EQ(ini.ReadString(u("NFe"), u("FormaEmissao"), {}), u("5"));
    EXPECT_EQ(ini.ReadString(u("NFe"), u("SalvarGer"), {}), u("0"));
    EXPECT_TRUE(texto.contains(u("\r\n")));
    // No secret is readable in the file (the system's case: no scramble key).
    for (const char* segredo : {"CODIGO-SECRETO", "senha-do-proxy", "senha-do-certificado", "CSRT-SECRETO"})
        EXPECT_FALSE(texto.contains(u(segredo))) << segredo;

    TDUVoNFe lido;
    // Parsing the text again, instead of passing the object on, also covers quoting and line ends.
    // The reader is a second component, so nothing can survive from the first.
    lido.Configuracoes().LerIni(ArquivoIni(texto));
    const auto& l = lido.Configuracoes();
    // [DFe] stores the three libraries and no package, yet the package comes back, because it
    // follows from them.
    EXPECT_EQ(l.Geral.SSLLib(), libCapicomDelphiSoap);
    EXPECT_EQ(l.Geral.FormaEmissao, teSVCAN);
    EXPECT_FALSE(l.Geral.Salvar);
    EXPECT_EQ(l.Geral.IdCSC(), u("000002"));
    EXPECT_EQ(l.Geral.CSC(), u("CODIGO-SECRETO"));
    EXPECT_EQ(l.Geral.ModeloDF, moNFCe);
    EXPECT_EQ(l.Geral.VersaoQRCode, veqr200);
    EXPECT_EQ(l.Geral.ForcarGerarTagRejeicao938, fgtSempre);
    EXPECT_EQ(l.WebServices.UF(), u("MG"));
    EXPECT_EQ(l.WebServices.Ambiente, taProducao);
    EXPECT_EQ(l.WebServices.ProxyPass(), u("senha-do-proxy"));
    EXPECT_EQ(l.WebServices.AguardarConsultaRet, 30000u);
    EXPECT_EQ(l.Certificados.Senha(), u("senha-do-certificado"));
    EXPECT_EQ(l.Certificados.NumeroSerie(), u("AB12"));
    // Reading must reach the SSL layer as well; a password held in the settings alone would not
    // serve the certificate.
    EXPECT_EQ(core::desproteger(lido.SSL.Senha), u("senha-do-certificado"));
    EXPECT_EQ(l.Arquivos.PathNFe, u("/nfe"));
    EXPECT_TRUE(l.Arquivos.SepararPorMes && l.Arquivos.SalvarEvento);
    EXPECT_EQ(l.RespTec.IdCSRT, 1);
    EXPECT_EQ(l.RespTec.CSRTClaro(), u("CSRT-SECRETO"));
}

TEST_F(Configuracoes, IniCorrigeValoresInvalidosESecaoVazia) {
    TDUVoNFe nfe;
    // ZZ, 0 and 10 are corrected as they would be by the writers, leaving SP, 5 and 1000.
    nfe.Configuracoes().LerIni(ArquivoIni(u("[dfe]\r\nuf=ZZ\r\n[nfe]\r\ntentativas=0\r\nintervalotentativas=10\r\n")));
    EXPECT_EQ(nfe.Configuracoes().WebServices.UF(), u("SP"));
    EXPECT_EQ(nfe.Configuracoes().WebServices.Tentativas(), 5);
    EXPECT_EQ(nfe.Configuracoes().WebServices.IntervaloTentativas(), 1000u);

    // A damaged protected value leaves every setting as it was.
    nfe.Configuracoes().WebServices.setUF(u("PR"));
    try {
        // The valid UF stands before the damaged password. It must not take effect either, so a
        // failed read is all or nothing.
        nfe.Configuracoes().LerIni(ArquivoIni(u("[DFe]\r\nUF=RJ\r\nSenha=ENC1:estragado\r\n")));
        FAIL();
    } catch (const EDUVoDFeException&) {
    }
    EXPECT_EQ(nfe.Configuracoes().WebServices.UF(), u("PR"));

    // With no section name there is nowhere to put the [NFe] keys: that section is left out, and
    // the other two are still written.
    nfe.Configuracoes().SessaoIni.clear();
    ArquivoIni ini;
    nfe.Configuracoes().GravarIni(ini);
    EXPECT_EQ(ini.Sections(), (QStringList{u("DFe"), u("Proxy")}));
}

TEST_F(Configuracoes, SegredoComChaveDoHospedeiro) {
    // Base64 of the byte-wise XOR with the key; a byte equal to its key byte stays as it is.
    EXPECT_EQ(XorTexto("abc", "ab"), QByteArray("ab\x02"));
    EXPECT_EQ(XorTexto(XorTexto("segredo", "K3y"), "K3y"), QByteArray("segredo"));
    // An empty key leaves the text unchanged.
    EXPECT_EQ(XorTexto("abc", {}), QByteArray("abc"));

    TDUVoNFe nfe;
    auto& c = nfe.Configuracoes();
    // With this key set, the file carries the XOR form instead of the installation's protected
    // form, so a host program that knows the key can read it.
    c.ChaveCryptINI = "K3y";
    c.Geral.setCSC(u("ABC"));
    c.Certificados.setSenha(u("1234"));
    ArquivoIni ini;
    c.GravarIni(ini);
    // 'A'^'K' = 0x0A, 'B'^'3' = 0x71, 'C'^'y' = 0x3A
    EXPECT_EQ(ini.ReadString(u("NFe"), u("CSC"), {}), u("CnE6"));
    // Four characters against a three-byte key: the last wraps round to K, 0x34 ^ 0x4B = 0x7F.
    EXPECT_EQ(ini.ReadString(u("DFe"), u("Senha"), {}),
              QString::fromLatin1(QByteArray("\x7a\x01\x4a\x7f").toBase64()));

    TDUVoNFe lido;
    // The key is not taken from the file, so the reader has to be given the same one before
    // LerIni.
    lido.Configuracoes().ChaveCryptINI = "K3y";
    lido.Configuracoes().LerIni(ini);
    EXPECT_EQ(lido.Configuracoes().Geral.CSC(), u("ABC"));
    EXPECT_EQ(lido.Configuracoes().Certificados.Senha(), u("1234"));
}

}  // namespace

namespace {

TEST_F(Configuracoes, ValoresDoSistema) {
    // Stands in for drive C, and must be set before the system's settings are applied, since their
    // paths are resolved under it.
    platform::definirRaizC(dir.filePath(u("C")));
    // The folder has to exist beforehand for the lookup by name to find it.
    QDir(dir.path()).mkpath(u("C/Ombrisa/Server/schemas"));
    TDUVoNFe nfe;
    ConfigurarComoNoSistema(nfe.Configuracoes());
    const auto& c = nfe.Configuracoes();
    EXPECT_EQ(c.Geral.SSLLib(), libCapicomDelphiSoap);
    EXPECT_TRUE(c.Geral.ValidarDigest);
    EXPECT_EQ(c.Geral.VersaoQRCode, veqr200);
    EXPECT_EQ(c.Arquivos.PathNFe, dir.filePath(u("C/Ombrisa/Server/nfe/NFe")));
    // An existing folder is found whatever the case of its name.
    EXPECT_TRUE(c.Arquivos.PathSchemas.startsWith(dir.filePath(u("C/Ombrisa/Server/schemas"))));
    EXPECT_TRUE(c.Arquivos.SepararPorMes && c.Arquivos.AdicionarLiteral && c.Arquivos.EmissaoPathNFe);
    EXPECT_EQ(c.WebServices.AguardarConsultaRet, 30000u);
    EXPECT_EQ(c.WebServices.UF(), u("SP"));
}

}  // namespace
