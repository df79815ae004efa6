/*
 * Checks how TDUVoNFe turns a document model, state, environment, service and version into a
 * web-service address by reading an INI-style table. Some tests write a small table into a
 * temporary application directory and then construct a TDUVoNFe, which makes redirects, version
 * choice and error texts predictable. Others leave that directory without a table, or with an
 * empty one, and examine the built-in table, also comparing it with the CSV address lists in the
 * source tree. Lookups by layout take state, environment, model and emission form from the
 * configuration, so those settings must be in place before each call. Lookups by name receive
 * model, state and environment as arguments.
 */
#include "core/segredo.h"
#include "nfe_servicos/componente.h"
#include "platform/caminhos.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nfe;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// Evaluated during static initialisation, so OMBRISA_FONTES must be in the environment before the
// process starts.
const QString kSchemas = QDir(qEnvironmentVariable("OMBRISA_FONTES")).filePath(u("schemas"));

class TabelaServicos : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so each gets its own directory,
    // removed with the fixture. A table written by one test is therefore not found by the next.
    QTemporaryDir dir;
    // Runs before the test body, so both paths already point into the temporary directory when a
    // test constructs its TDUVoNFe.
    void SetUp() override {
        platform::definirDiretorioAplicacao(dir.path());
        core::definirArquivoChaveInstalacao(dir.filePath(u("chave")));
    }
    // A table file beside the program, as a user would drop it there.
    void arquivoTabela(const QByteArray& texto) {
        QFile f(dir.filePath(u("DUVoNFeServicos.ini")));
        // A fatal assertion needs a function returning void, and it leaves only this helper, not
        // the calling test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The QFile destructor closes and flushes the file on return, so the whole text is on disk
        // before the test goes on.
        f.write(texto);
    }
    // Returns an empty string when nothing is thrown, so a missing error shows up as a text
    // mismatch in the caller. Exceptions of other types pass through to GoogleTest.
    static QString erroDe(const std::function<void()>& f) {
        try {
            f();
        } catch (const EDUVoDFeException& e) {
            return e.mensagem();
        }
        return {};
    }
};

// Section names are model_place_environment, with P for taProducao and H for taHomologacao; Usar
// names the section to continue in. The sections cover one case each or a few: a plain redirect
// (AC), a key in lower case and an http address (SVRS), a section with both a redirect and its own
// key (MA), two sections that point at each other (A and B), and QR-code keys with and without a
// version suffix.
const QByteArray kFixture = "[NFe_AC_P]\r\nUsar=NFe_SVRS_P\r\n"
                            "[NFe_SVRS_P]\r\nNfeAutorizacao_4.00=https://svrs.exemplo/aut4\r\n"
                            "nferetautorizacao_4.00=https://svrs.exemplo/ret4\r\n"
                            "NfeStatusServico_4.00=http://svrs.exemplo/sta4\r\n"
                            "[NFe_MA_H]\r\nUsar=NFe_SVAN_H\r\nNfeConsultaCadastro_2.0=https://ma.exemplo/cad\r\n"
                            "[NFe_SVAN_H]\r\nNfeConsultaCadastro_4.00=https://svan.exemplo/cad4\r\n"
                            "[NFe_SVC-AN_P]\r\nNfeAutorizacao_4.00=https://svcan.exemplo/aut4\r\n"
                            "[NFe_A_P]\r\nUsar=NFe_B_P\r\n[NFe_B_P]\r\nUsar=NFe_A_P\r\n"
                            "[NFCe_SP_P]\r\nURL-QRCode=https://sp.exemplo/qr\r\n"
                            "URL-QRCode_1.00=https://sp.exemplo/qr1\r\n"
                            "[NFCe_PI_P]\r\nURL-QRCode=https://pi.exemplo/qr\r\nURL-QRCode_2.00=https://pi.exemplo/qr2\r\n"
                            "[NFCe_AL_P]\r\nURL-QRCode=https://al.exemplo/qr\r\n";

TEST_F(TabelaServicos, BuscaPorSessaoVersaoERedirecionamento) {
    arquivoTabela(kFixture);
    TDUVoNFe nfe;
    nfe.Configuracoes().Arquivos.PathSchemas = kSchemas;
    nfe.Configuracoes().WebServices.Ambiente = taProducao;
    // Each row gives the settings and the expected address and version. For MA in taHomologacao,
    // NFe_MA_H holds its own NfeConsultaCadastro_2.0 besides Usar=NFe_SVAN_H; the section's own
    // key wins, so the result is ma.exemplo with 2.00 and not the 4.00 address of NFe_SVAN_H. With
    // teSVCAN the emission form picks the NFe_SVC-AN_P section, and the AC redirect to SVRS plays
    // no part.
    struct Caso {
        const char* nome;
        const char* uf;
        TpcnTipoEmissao forma;
        TpcnTipoAmbiente amb;
        TLayOut layout;
        const char* url;
        double versao;
    } casos[] = {
        {"AC pelo SVRS", "AC", teNormal, taProducao, LayNfeAutorizacao, "https://svrs.exemplo/aut4", 4.00},
        {"chave em minusculas", "AC", teNormal, taProducao, LayNfeRetAutorizacao, "https://svrs.exemplo/ret4", 4.00},
        {"MA com chave propria 2.0", "MA", teNormal, taHomologacao, LayNfeCadastro, "https://ma.exemplo/cad", 2.00},
        {"SVC-AN qualquer estado", "AC", teSVCAN, taProducao, LayNfeAutorizacao, "https://svcan.exemplo/aut4", 4.00},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        nfe.Configuracoes().WebServices.setUF(u(c.uf));
        nfe.Configuracoes().WebServices.Ambiente = c.amb;
        nfe.Configuracoes().Geral.FormaEmissao = c.forma;
        // Starts at a value no row expects, so the comparison below proves that the lookup filled
        // it in.
        double versao = 0;
        QString url, servico, acao;
        nfe.LerServicoDeParams(c.layout, versao, url, servico, acao);
        EXPECT_EQ(url, u(c.url));
        EXPECT_DOUBLE_EQ(versao, c.versao);
    }
    // The last row leaves teSVCAN set, and kFixture has no NFe_SVC-AN_H section, so normal
    // emission must come back before asking for MA in taHomologacao.
    nfe.Configuracoes().Geral.FormaEmissao = teNormal;
    nfe.Configuracoes().WebServices.setUF(u("MA"));
    nfe.Configuracoes().WebServices.Ambiente = taHomologacao;
    // Versions are texts with a point whatever the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // German writes a decimal comma, so a conversion that followed the default locale would give
    // "2,00" here.
    EXPECT_EQ(nfe.LerVersaoDeParams(LayNfeCadastro), u("2.00"));
    nfe.Configuracoes().WebServices.setUF(u("AC"));
    nfe.Configuracoes().WebServices.Ambiente = taProducao;
    EXPECT_EQ(nfe.LerVersaoDeParams(LayNfeAutorizacao), u("4.00"));
    // The default locale belongs to the whole process; without this, later tests would format
    // numbers the German way. A failed EXPECT does not end the test, so this line is still reached
    // after one.
    QLocale::setDefault(QLocale::c());
}

TEST_F(TabelaServicos, ErrosDaBusca) {
    arquivoTabela(kFixture);
    TDUVoNFe nfe;
    nfe.Configuracoes().Arquivos.PathSchemas = kSchemas;
    double v = 4.0;
    QString url;
    struct Caso {
        const char* nome;
        std::function<void()> busca;
        const char* erro;
    } casos[] = {
        {"circular", [&] { nfe.LerServicoDeParams(u("NFe"), u("A"), taProducao, u("NfeStatusServico"), v, url); },
         "Redirecionamento circular detectado: Sessão \"NFe_A_P\" no arquivo \"DUVoNFeServicos\""},
        {"sem sessao", [&] { nfe.LerServicoDeParams(u("NFe"), u("XX"), taProducao, u("NfeStatusServico"), v, url); },
         "Sessão \"NFe_XX_P\", não encontrada no arquivo \"DUVoNFeServicos\""},
        {"sem endereco",
         [&] { nfe.LerServicoDeParams(u("NFe"), u("AC"), taProducao, u("NfeInutilizacao"), v, url); },
         "URL para o serviço \"NfeInutilizacao\" não encontrada na sessão \"NFe_SVRS_P\" no arquivo \"DUVoNFeServicos\""},
        {"sem modelo", [&] { nfe.LerServicoDeParams({}, u("AC"), taProducao, u("NfeStatusServico"), v, url); },
         "ModeloDFe não pode ser vazio"},
        {"sem UF", [&] { nfe.LerServicoDeParams(u("NFe"), {}, taProducao, u("NfeStatusServico"), v, url); },
         "UF não pode ser vazia"},
        // Certificate traffic never leaves TLS, whatever a table file says.
        {"sem https", [&] { nfe.LerServicoDeParams(u("NFe"), u("AC"), taProducao, u("NfeStatusServico"), v, url); },
         "Endereço recusado: a chave \"NfeStatusServico_4.00\" da sessão \"NFe_SVRS_P\" no arquivo "
         "\"DUVoNFeServicos\" não começa com https://"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The lambdas capture v by reference and run only inside erroDe, so resetting it here
        // makes every row ask for version 4.0 whatever an earlier call did to it.
        v = 4.0;
        EXPECT_EQ(erroDe(c.busca), u(c.erro));
    }
    nfe.Configuracoes().Arquivos.PathSchemas = dir.filePath(u("vazia"));
    // The folder must exist and be empty, so that the error is about missing schemas and not a
    // missing folder.
    QDir(dir.path()).mkpath(u("vazia"));
    // NfeAutorizacao for AC has a valid https address in kFixture, which leaves the schema folder
    // as the only cause of failure. The message shows the folder with a trailing slash, although
    // the path was set without one.
    EXPECT_EQ(erroDe([&] { nfe.LerServicoDeParams(u("NFe"), u("AC"), taProducao, u("NfeAutorizacao"), v, url); }),
              u("Nenhum arquivo de Schema encontrado na pasta: \r\n") + dir.filePath(u("vazia/")));
}

TEST_F(TabelaServicos, EnderecosDoQRCodePorVersao) {
    arquivoTabela(kFixture);
    TDUVoNFe nfe;
    // The rows fix the fallback rule: take the versioned key that does not exceed the requested
    // version, otherwise the plain key. SP has only a 1.00 key, so 2 falls back to it, while 0
    // gives the plain address. PI has only a 2.00 key, so 1 does not move up to it and gets the
    // plain address. AL has no versioned key at all.
    struct Caso {
        const char* uf;
        double versao;
        const char* url;
    } casos[] = {
        {"SP", 0, "https://sp.exemplo/qr"},  {"SP", 1, "https://sp.exemplo/qr1"}, {"SP", 2, "https://sp.exemplo/qr1"},
        {"PI", 2, "https://pi.exemplo/qr2"}, {"PI", 1, "https://pi.exemplo/qr"},  {"AL", 2, "https://al.exemplo/qr"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.uf) + " " + std::to_string(c.versao));
        EXPECT_EQ(nfe.LerURLDeParams(u("NFCe"), u(c.uf), taProducao, u("URL-QRCode"), c.versao), u(c.url));
    }
}

TEST_F(TabelaServicos, ArquivoVazioUsaATabelaEmbutida) {
    arquivoTabela("");
    TDUVoNFe nfe;
    // The file on disk has no sections, so finding this one proves that the built-in table was
    // loaded in its place.
    EXPECT_TRUE(nfe.TabelaServicos().SectionExists(u("NFe_SVRS_P")));
    // Params keeps the comment lines of the table too, so its first entry is the heading and not a
    // section.
    EXPECT_EQ(nfe.Configuracoes().WebServices.Params.first(), u(";;;;;;;;;;;;;; ENDERECOS DA NFe ;;;;;;;;;;;;;;;;"));
}

TEST_F(TabelaServicos, TabelaEmbutidaSessoesEOrdem) {
    QFile f(u(":/servicos/DUVoNFeServicos"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // A line feed without a carriage return before it would raise the first count but not the
    // second.
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
    // Plain char may be signed, in which case a byte of 128 or more would be negative and pass the
    // comparison; hence the cast. ASSERT stops at the first bad byte instead of reporting each
    // one.
    for (char c : bytes)
        ASSERT_LT(static_cast<unsigned char>(c), 128) << "7-bit text";
    // Splitting at the line feed leaves the carriage return on each line, which is why the
    // expected headings end in \r.
    const QList<QByteArray> linhas = bytes.split('\n');
    EXPECT_EQ(linhas.first(), QByteArray(";;;;;;;;;;;;;; ENDERECOS DA NFe ;;;;;;;;;;;;;;;;\r"));
    EXPECT_TRUE(linhas.contains(";;;;;;;;;;;;;; ENDERECOS DA NFCe ;;;;;;;;;;;;;;;;\r"));

    // The order counts, because the section lists are compared element by element. It is not
    // strictly alphabetical: AP comes before AM, and RS before RR.
    const QStringList estados = u("AC AL AP AM BA CE DF ES GO MA MG MS MT PA PB PE PI PR RJ RN RO RS RR SC SE SP TO")
                                    .split(u' ');
    QStringList esperadas;
    for (const char* modelo : {"NFe", "NFCe"}) {
        for (const QString& uf : estados)
            for (const char* amb : {"P", "H"})
                esperadas << u(modelo) + u'_' + uf + u'_' + u(amb);
        // The contingency authorisers and AN have sections only for NFe. The comparison goes
        // through QString because comparing two const char* would compare pointers.
        const QStringList lugares = u(modelo) == u("NFe") ? u("SVAN SVRS SVC-AN SVC-RS AN").split(u' ')
                                                          : u("SVAN SVRS").split(u' ');
        for (const QString& l : lugares)
            for (const char* amb : {"P", "H"})
                esperadas << u(modelo) + u'_' + l + u'_' + u(amb);
    }
    esperadas << u("WSDL_V4") << u("SOAP_V4") << u("WSDL_V4_SP") << u("SOAP_V4_SP");
    const ArquivoIni tabela(QString::fromLatin1(bytes));
    EXPECT_EQ(tabela.Sections(), esperadas);
    // NFe gives (27 + 5) * 2 = 64 names, NFCe gives (27 + 2) * 2 = 58, and the four WSDL and SOAP
    // sections bring the total to 126.
    EXPECT_EQ(esperadas.size(), 126);
    EXPECT_EQ(tabela.ReadString(u("SOAP_V4"), u("NFeAutorizacao_4.00"), {}),
              u("http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4/nfeAutorizacaoLote"));
    EXPECT_EQ(tabela.ReadString(u("SOAP_V4_SP"), u("RecepcaoEvento_4.00"), {}),
              u("http://www.portalfiscal.inf.br/nfe/wsdl/RecepcaoEvento4/nfeRecepcaoEventoNF"));

    // Every address of a service is a TLS address.
    for (const QString& s : tabela.Sections()) {
        if (s.startsWith(u("WSDL")) || s.startsWith(u("SOAP")))
            continue;
        // Service keys carry a version after an underscore, as in NfeAutorizacao_4.00. Keys
        // without one are passed over, since a key such as Usar holds a section name.
        for (const QString& k : tabela.ReadSection(s))
            if (k.contains(u'_')) {
                EXPECT_TRUE(tabela.ReadString(s, k, {}).startsWith(u("https://"))) << s.toStdString();
            }
    }
}

TEST_F(TabelaServicos, TabelaEmbutidaAutorizadorDosEstados) {
    // State, NF-e authoriser, NFC-e authoriser, contingency authoriser ("" = the state's own sections).
    struct Caso {
        const char* uf;
        const char* nfe;
        const char* nfce;
        const char* svc;
    } casos[] = {
        {"AC", "SVRS", "SVRS", "SVC-AN"}, {"AL", "SVRS", "SVRS", "SVC-AN"}, {"AP", "SVRS", "SVRS", "SVC-AN"},
        {"AM", "", "", "SVC-RS"},         {"BA", "", "SVRS", "SVC-RS"},     {"CE", "SVRS", "SVRS", "SVC-AN"},
        {"DF", "SVRS", "SVRS", "SVC-AN"}, {"ES", "SVRS", "SVRS", "SVC-AN"}, {"GO", "", "", "SVC-RS"},
        {"MA", "SVAN", "SVRS", "SVC-RS"}, {"MG", "", "", "SVC-AN"},         {"MS", "", "", "SVC-RS"},
        {"MT", "", "", "SVC-RS"},         {"PA", "SVRS", "SVRS", "SVC-AN"}, {"PB", "SVRS", "SVRS", "SVC-AN"},
        {"PE", "", "SVRS", "SVC-RS"},     {"PI", "SVRS", "SVRS", "SVC-AN"}, {"PR", "", "", "SVC-RS"},
        {"RJ", "SVRS", "SVRS", "SVC-AN"}, {"RN", "SVRS", "SVRS", "SVC-AN"}, {"RO", "SVRS", "SVRS", "SVC-AN"},
        {"RS", "", "", "SVC-AN"},         {"RR", "SVRS", "SVRS", "SVC-AN"}, {"SC", "SVRS", "SVRS", "SVC-AN"},
        {"SE", "SVRS", "SVRS", "SVC-AN"}, {"SP", "", "", "SVC-AN"},         {"TO", "SVRS", "SVRS", "SVC-AN"},
    };
    // No table file is written in this test, so the built-in table is the one examined.
    TDUVoNFe nfe;
    // A reference into nfe, which stays valid while the loop changes the configured state.
    const ArquivoIni& t = nfe.TabelaServicos();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.uf);
        for (const char* amb : {"_P", "_H"}) {
            const QString sufixo = u(c.uf) + u(amb);
            // A redirect must keep both model and environment: for AC in production NFe_AC_P names
            // NFe_SVRS_P. An empty name in the row means that Usar must be absent, and ReadString
            // then returns the empty default.
            EXPECT_EQ(t.ReadString(u("NFe_") + sufixo, u("Usar"), {}), *c.nfe ? u("NFe_") + u(c.nfe) + u(amb) : QString());
            EXPECT_EQ(t.ReadString(u("NFCe_") + sufixo, u("Usar"), {}),
                      *c.nfce ? u("NFCe_") + u(c.nfce) + u(amb) : QString());
        }
        // AutorizadorContingencia takes no argument and answers for the configured state, so the
        // state has to be set first.
        nfe.Configuracoes().WebServices.setUF(u(c.uf));
        EXPECT_EQ(nfe.AutorizadorContingencia(), u(c.svc));
    }
    nfe.Configuracoes().Arquivos.PathSchemas = kSchemas;
    // MG has no redirect for NFe, so this address comes from the state's own section.
    EXPECT_EQ(nfe.LerURLDeParams(u("NFe"), u("MG"), taProducao, u("NfeAutorizacao"), 4.0),
              u("https://nfe.fazenda.mg.gov.br/nfe2/services/NFeAutorizacao4"));
    // A service no authoriser offers still gives the missing-address error.
    try {
        // NFCe_SC_P redirects to NFCe_SVRS_P, so the error names the section where the search
        // ended.
        nfe.LerURLDeParams(u("NFCe"), u("SC"), taProducao, u("NfeConsultaCadastro"), 4.0);
        ADD_FAILURE();
    } catch (const EDUVoDFeException& e) {
        EXPECT_EQ(e.mensagem(), u("URL para o serviço \"NfeConsultaCadastro\" não encontrada na sessão \"NFCe_SVRS_P\" "
                                  "no arquivo \"DUVoNFeServicos\""));
    }
}

// The address lists the built-in table is made from (scripts/gerar-servicos-nfe), read as the
// lists' own header names their columns; quoted fields may hold commas.
QList<QHash<QString, QString>> lerLista(const char* nome) {
    QFile f(QDir(qEnvironmentVariable("OMBRISA_FONTES")).filePath(u("src/nfe_servicos/enderecos/") + u(nome)));
    // An unreadable file gives an empty list; the row counts asserted by the caller turn that into
    // a failure for the state and NFC-e lists.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString texto = QString::fromUtf8(f.readAll());
    // Starts with one empty row so that last() is valid from the first character on.
    QList<QStringList> linhas{QStringList()};
    QString campo;
    bool aspas = false;
    // One pass over the text, with aspas telling whether the position is inside quotes. A field
    // ends at a comma or line feed outside quotes, and a carriage return there is dropped, so both
    // line-ending styles work. A row's last field is stored only at the line feed, so the final
    // row needs one too.
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        // Inside quotes, commas and line breaks are ordinary text, and a doubled quote stands for
        // one: "a,""b""" is read as a,"b".
        if (aspas) {
            if (c == u'"' && i + 1 < texto.size() && texto[i + 1] == u'"')
                campo += texto[++i];
            else if (c == u'"')
                aspas = false;
            else
                campo += c;
        } else if (c == u'"') {
            aspas = true;
        } else if (c == u',') {
            linhas.last() << campo;
            campo.clear();
        } else if (c == u'\n') {
            linhas.last() << campo;
            campo.clear();
            linhas.append(QStringList());
        } else if (c != u'\r') {
            campo += c;
        }
    }
    QList<QHash<QString, QString>> r;
    for (qsizetype n = 1; n < linhas.size(); ++n) {
        // Rows whose field count differs from the header's are dropped. This includes the empty
        // row that the final line feed opens.
        if (linhas[n].size() != linhas[0].size())
            continue;
        QHash<QString, QString> h;
        for (qsizetype k = 0; k < linhas[0].size(); ++k)
            h.insert(linhas[0][k], linhas[n][k]);
        r << h;
    }
    return r;
}

// Every state, in both environments, reaches the address its authoriser publishes for each service a
// note needs: a shop anywhere can authorise, query, disable and send events, in normal emission and in
// its contingency authoriser; and an NFC-e prints its state's QR-code and consultation addresses.
TEST_F(TabelaServicos, TabelaEmbutidaAtendeOs27Estados) {
    const auto estados = lerLista("autorizadores-uf.csv");
    const auto servicos = lerLista("servicos-nfe.csv");
    const auto nfce = lerLista("nfce-urls.csv");
    // These counts guard the loops below, which would otherwise pass over a short or unread list
    // without noticing. The 54 are 27 states in two environments.
    ASSERT_EQ(estados.size(), 27);
    ASSERT_EQ(nfce.size(), 54);
    QHash<QString, QString> publicado;  // "ambiente|modelo|autorizador|servico" -> address
    for (const auto& l : servicos)
        publicado.insert(l[u("ambiente")] + u'|' + l[u("modelo")] + u'|' + l[u("autorizador")] + u'|' + l[u("servico")],
                         l[u("url")]);
    // Pairs each layout with the service name used in the lists; the two can differ, as with
    // LayNfeConsulta and NfeConsultaProtocolo.
    const struct {
        TLayOut layout;
        const char* servico;
    } necessarios[] = {
        {LayNfeAutorizacao, "NfeAutorizacao"},    {LayNfeRetAutorizacao, "NfeRetAutorizacao"},
        {LayNfeConsulta, "NfeConsultaProtocolo"}, {LayNfeStatusServico, "NfeStatusServico"},
        {LayNfeInutilizacao, "NfeInutilizacao"},  {LayNFeEvento, "RecepcaoEvento"},
    };

    TDUVoNFe nfe;
    auto& c = nfe.Configuracoes();
    c.Arquivos.PathSchemas = kSchemas;
    // Counts the lookups that gave an address. The total checked after the loops is 972, so a
    // combination skipped along the way still makes the test fail.
    int resolvidos = 0;
    for (const auto& e : estados) {
        const QString uf = e[u("uf")];
        c.WebServices.setUF(uf);
        // If the state were not taken over, the lookups below would run for another one, so the
        // test stops here.
        ASSERT_EQ(c.WebServices.UF(), uf);
        for (const TpcnTipoAmbiente amb : {taProducao, taHomologacao}) {
            c.WebServices.Ambiente = amb;
            const QString codAmb = amb == taProducao ? u("1") : u("2");
            // The three routes are NF-e in normal emission, NF-e through the state's contingency
            // authoriser, and NFC-e in normal emission. Any contingency value other than SVC-AN
            // selects teSVCRS.
            const struct {
                TpcnModeloDF modelo;
                TpcnTipoEmissao forma;
                QString autorizador;
            } rotas[] = {
                {moNFe, teNormal, e[u("autorizador_55")]},
                {moNFe, e[u("contingencia_svc")] == u("SVC-AN") ? teSVCAN : teSVCRS, e[u("contingencia_svc")]},
                {moNFCe, teNormal, e[u("autorizador_65")]},
            };
            for (const auto& r : rotas) {
                // The lookup by layout has no parameter for model or emission form, so both must
                // be set before the services are tried.
                c.Geral.ModeloDF = r.modelo;
                c.Geral.FormaEmissao = r.forma;
                const QString modelo = r.modelo == moNFe ? u("55") : u("65");
                for (const auto& s : necessarios) {
                    // The key has the same four parts as publicado: production, model 55,
                    // authoriser SVRS and authorisation give "1|55|SVRS|NfeAutorizacao". A key
                    // that is not in the lists gives an empty string.
                    const QString esperado =
                        publicado.value(codAmb + u'|' + modelo + u'|' + r.autorizador + u'|' + u(s.servico));
                    // Only NFC-e may be skipped. For an NF-e an empty expectation goes on to the
                    // https check, where an empty address fails.
                    if (esperado.isEmpty() && r.modelo == moNFCe)
                        continue;  // an NFC-e service the lists lack for this authoriser
                    SCOPED_TRACE((uf + u' ' + codAmb + u' ' + modelo + u' ' + r.autorizador + u' ' + u(s.servico))
                                     .toStdString());
                    // Declared anew for each service, so after a throw url is not left with the
                    // previous address, which could otherwise be counted as resolved.
                    double versao = 0;
                    QString url, servico, acao;
                    EXPECT_NO_THROW(nfe.LerServicoDeParams(s.layout, versao, url, servico, acao));
                    EXPECT_EQ(url, esperado);
                    EXPECT_TRUE(url.startsWith(u("https://")));
                    resolvidos += url.isEmpty() ? 0 : 1;
                }
            }
        }
    }
    // 27 states, 2 environments, 6 services, 3 routes: every one found.
    EXPECT_EQ(resolvidos, 27 * 2 * 6 * 3);

    for (const auto& l : nfce) {
        const TpcnTipoAmbiente amb = l[u("ambiente")] == u("1") ? taProducao : taHomologacao;
        SCOPED_TRACE((l[u("uf")] + u' ' + l[u("ambiente")]).toStdString());
        // The lists publish one address per state and environment, so each requested version has
        // to end at that same address.
        for (const double versaoQR : {0.0, 1.0, 2.0}) {
            EXPECT_EQ(nfe.LerURLDeParams(u("NFCe"), l[u("uf")], amb, u("URL-QRCode"), versaoQR), l[u("url_qrcode")]);
            EXPECT_EQ(nfe.LerURLDeParams(u("NFCe"), l[u("uf")], amb, u("URL-ConsultaNFCe"), versaoQR),
                      l[u("url_consulta")]);
        }
    }
    // The national environment's distribution and events.
    c.Geral.ModeloDF = moNFe;
    // The loop above finishes on NFC-e, so model and emission form are set back to an ordinary
    // NF-e.
    c.Geral.FormaEmissao = teNormal;
    for (const TpcnTipoAmbiente amb : {taProducao, taHomologacao})
        for (const char* servico : {"RecepcaoEvento", "NFeDistribuicaoDFe"}) {
            const QString esperado = publicado.value((amb == taProducao ? u("1") : u("2")) + u("|55|AN|") + u(servico));
            // Without this check, a service absent from the lists would be compared with an empty
            // string instead of a published address.
            ASSERT_FALSE(esperado.isEmpty());
            EXPECT_EQ(nfe.LerURLDeParams(u("NFe"), u("AN"), amb, u(servico), 4.0), esperado);
        }
}

}  // namespace

namespace {

TEST_F(TabelaServicos, NamespaceEAcaoDaSessaoNomeada) {
    // WSDL and SoapAction name the sections that hold the namespace and the action, each under the
    // same service and version key as the address. The names are free, so the lookup has to follow
    // them. NfeConsultaCadastro has an address but no entry in either section.
    arquivoTabela("[NFe_SP_P]\r\nWSDL=WSDL_V4_SP\r\nSoapAction=SOAP_V4_SP\r\n"
                  "NfeStatusServico_4.00=https://sp.exemplo/sta4\r\nNfeConsultaCadastro_2.00=https://sp.exemplo/cad\r\n"
                  "[WSDL_V4_SP]\r\nNfeStatusServico_4.00=http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico4\r\n"
                  "[SOAP_V4_SP]\r\nNfeStatusServico_4.00=http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico4/"
                  "nfeStatusServicoNF\r\n");
    // No state is set in this test, so it also relies on SP being the default.
    TDUVoNFe nfe;
    nfe.Configuracoes().Arquivos.PathSchemas = kSchemas;
    nfe.Configuracoes().WebServices.Ambiente = taProducao;
    double versao = 0;
    QString url, servico, acao;
    nfe.LerServicoDeParams(LayNfeStatusServico, versao, url, servico, acao);
    EXPECT_EQ(servico, u("http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico4"));
    EXPECT_EQ(acao, u("http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico4/nfeStatusServicoNF"));
    EXPECT_DOUBLE_EQ(versao, 4.0);
    // A section without namespace keys for the service leaves them empty and the version untouched.
    nfe.LerServicoDeParams(LayNfeCadastro, versao, url, servico, acao);
    EXPECT_EQ(url, u("https://sp.exemplo/cad"));
    // Both strings still held the status service's values before this second call, so finding them
    // empty proves that the lookup clears them.
    EXPECT_TRUE(servico.isEmpty() && acao.isEmpty());
    // The variable came in as 4.0 from the first lookup and must now match the 2.00 key, the only
    // one this service has.
    EXPECT_DOUBLE_EQ(versao, 2.0);
}

}  // namespace
