#include "nfe_servicos/componente.h"
#include "nfe_servicos/mensagens_status.h"
#include "nfe_servicos/modulo_nfe.h"
#include "nfe_servicos/webservices.h"
#include "nfe/certificado.h"
#include "support/servidor_ftp.h"
#include "support/servidor_sefaz.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace nfe;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

const teste::CertificadosSefaz& certificados() {
    static teste::CertificadosSefaz c;
    return c;
}

// A component as the system configures it, pointed at the test authority through a services table of its own.
struct Ambiente {
    QTemporaryDir dir;
    teste::ServidorSefaz servidor;
    TDUVoNFe nfe;
    std::vector<TStatusDUVoNFe> estados;

    explicit Ambiente(bool servidorDeOutraAc = false, const QString& acao = u("SoapAction=ACOES"),
                      const QString& pfx = certificados().pfxCliente())
        : servidor(certificados(), servidorDeOutraAc) {
        QFile t(dir.filePath(u("servicos.ini")));
        t.open(QIODevice::WriteOnly);
        t.write((u("[NFe_SP_H]\r\nNfeStatusServico_4.00=") + servidor.url(u("/ws/status")) +
                 u("\r\nNfeStatusServico_3.10=") + servidor.url(u("/ws/status3")) + u("\r\n") + acao +
                 u("\r\n[ACOES]\r\nNfeStatusServico_4.00=*\r\n"))
                    .toUtf8());
        t.close();
        auto& c = nfe.Configuracoes();
        c.Arquivos.IniServicos = t.fileName();
        c.Arquivos.PathSchemas = QDir(qEnvironmentVariable("OMBRISA_FONTES")).filePath(u("schemas"));
        c.Arquivos.PathSalvarConfig = dir.filePath(u("salvar"));
        c.WebServices.setUF(u("SP"));
        c.WebServices.Ambiente = taHomologacao;
        c.WebServices.setTimeOut(30000);  // only a hung test waits this long
        c.Geral.Salvar = false;
        c.Certificados.setArquivoPFX(pfx);
        c.Certificados.setSenha(teste::kSenhaPfxSefaz);
        nfe.SSL.ArquivoCAs = certificados().caPem();
        nfe.OnStatusChange = [this] { estados.push_back(nfe.Status()); };
    }
};

QString erroDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const Erro& e) {
        return e.mensagem();
    }
    return u("(nenhum erro)");
}

TEST(StatusServico, EnvelopeExatoEResultadoDoServidorDeTeste) {
    Ambiente a;
    a.servidor.responder(u(""), {teste::respostaStatusSefaz(107, u("Serviço em Operação"), {}, 3)});
    a.nfe.Configuracoes().WebServices.AjustaAguardaConsultaRet = true;
    TWebServices ws(&a.nfe);
    auto& st = ws.StatusServico();
    ASSERT_TRUE(st.Executar());

    const auto reqs = a.servidor.requisicoes();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].caminho, "/ws/status");
    EXPECT_EQ(QString::fromUtf8(reqs[0].corpo),
              u("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope "
                "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body><nfeDadosMsg "
                "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\"><consStatServ "
                "xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF>"
                "<xServ>STATUS</xServ></consStatServ></nfeDadosMsg></soap12:Body></soap12:Envelope>"));
    // The table's "*" sends no action at all.
    EXPECT_EQ(reqs[0].tipo, "application/soap+xml; charset=utf-8");
    EXPECT_EQ(st.cStat, 107);
    EXPECT_EQ(st.cUF, 35);
    EXPECT_EQ(st.dhRecbto, DataHora(2026, 12, 16, 10, 0, 0));
    EXPECT_EQ(st.Msg, u("Serviço em Operação\r\n"));
    EXPECT_EQ(a.nfe.Configuracoes().WebServices.AguardarConsultaRet, 3000u);
    EXPECT_EQ(a.estados, (std::vector<TStatusDUVoNFe>{stNFeStatusServico, stIdle}));
}

TEST(StatusServico, AcaoDaTabelaNoTipoDeConteudoECabecalhoDoLayout310) {
    Ambiente a(false, {});
    a.servidor.responder(u("http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF"),
                         {teste::respostaStatusSefaz(107, u("Serviço em Operação"))});
    TWebServices ws(&a.nfe);
    ASSERT_TRUE(ws.StatusServico().Executar());
    EXPECT_EQ(a.servidor.requisicoes().at(0).tipo,
              "application/soap+xml; charset=utf-8; "
              "action=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF\"");

    a.nfe.Configuracoes().Geral.VersaoDF = ve310;
    a.servidor.responder(u("http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico2"),
                         {teste::respostaStatusSefaz(107, u("Serviço em Operação"))});
    ASSERT_TRUE(ws.StatusServico().Executar());
    const QString corpo = QString::fromUtf8(a.servidor.requisicoes().at(1).corpo);
    EXPECT_TRUE(corpo.contains(u("<soap12:Header><nfeCabecMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                                 "NfeStatusServico2\"><cUF>35</cUF><versaoDados>3.10</versaoDados></nfeCabecMsg>"
                                 "</soap12:Header><soap12:Body>")))
        << corpo.toStdString();
    // The header element is restored after the run.
    EXPECT_EQ(ws.StatusServico().HeaderElement, u("nfeCabecMsg"));
}

TEST(StatusServico, RespostasDaAutoridade) {
    const QString semPrefixo = teste::respostaStatusSefaz(108, u("Serviço Paralisado Momentaneamente"), {}, 1,
                                                          u("Manutenção"));
    QString comPrefixo = teste::respostaStatusSefaz(107, u("Serviço em Operação"));
    comPrefixo.replace(u("<nfeResultMsg "), u("<ns2:nfeResultMsg xmlns:ns2=\"x\" "))
        .replace(u("</nfeResultMsg>"), u("</ns2:nfeResultMsg>"))
        .replace(u("xmlns=\"http://www.portalfiscal.inf.br/nfe\""), u("XMLNS=\"HTTP://WWW.PORTALFISCAL.INF.BR/NFE\""));
    struct Caso {
        const char* nome;
        QString resposta;
        bool resultado;
        int cStat;
        QString msg;
    } casos[] = {
        {"paralisado, com observacao", semPrefixo, false, 108, u("Serviço Paralisado Momentaneamente\r\nManutenção")},
        {"prefixo e namespace em maiusculas", comPrefixo, true, 107, u("Serviço em Operação\r\n")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Ambiente a;
        a.nfe.Configuracoes().WebServices.AguardarConsultaRet = 700;
        a.servidor.responder(u(""), {c.resposta});
        TWebServices ws(&a.nfe);
        EXPECT_EQ(ws.StatusServico().Executar(), c.resultado);
        EXPECT_EQ(ws.StatusServico().cStat, c.cStat);
        EXPECT_EQ(ws.StatusServico().Msg, c.msg);
        EXPECT_FALSE(ws.StatusServico().RetWS.contains(u("portalfiscal"), Qt::CaseInsensitive));
        // Without the switch the receipt wait stays as it was.
        EXPECT_EQ(a.nfe.Configuracoes().WebServices.AguardarConsultaRet, 700u);
    }
}

TEST(StatusServico, RespostaSemElementoDeResultado) {
    Ambiente a;
    const QString bruto = u("<soap:Envelope><soap:Body><outro>1</outro></soap:Body></soap:Envelope>");
    a.servidor.responder(u(""), {bruto});
    TWebServices ws(&a.nfe);
    EXPECT_EQ(erroDe([&] { ws.StatusServico().Executar(); }),
              u("WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.\r\n"
                "Erro ao obter resposta do webservice.\r\n") +
                  bruto);
    EXPECT_EQ(a.estados, (std::vector<TStatusDUVoNFe>{stNFeStatusServico, stIdle}));
}

TEST(StatusServico, GravaOsQuatroArquivosSomenteComAsDuasOpcoes) {
    for (bool salvar : {true, false}) {
        SCOPED_TRACE(salvar);
        Ambiente a;
        a.servidor.responder(u(""), {teste::respostaStatusSefaz(107, u("Serviço em Operação"))});
        a.nfe.Configuracoes().Geral.Salvar = salvar;
        a.nfe.Configuracoes().WebServices.Salvar = salvar;
        TWebServices ws(&a.nfe);
        ws.StatusServico().Agora = [] { return QDateTime(QDate(2026, 12, 16), QTime(9, 30, 5)); };
        ASSERT_TRUE(ws.StatusServico().Executar());
        QStringList arquivos = QDir(a.dir.filePath(u("salvar"))).entryList(QDir::Files, QDir::Name);
        if (salvar)
            EXPECT_EQ(arquivos, (QStringList{u("20261216093005-ped-sta-soap.xml"), u("20261216093005-ped-sta.xml"),
                                             u("20261216093005-sta-soap.xml"), u("20261216093005-sta.xml")}));
        else
            EXPECT_TRUE(arquivos.isEmpty());
    }
}

TEST(StatusServico, CertificadoVencidoNaoChegaAoServidor) {
    Ambiente a(false, u("SoapAction=ACOES"), certificados().pfxVencido());
    a.servidor.responder(u(""), {teste::respostaStatusSefaz(107, u("Serviço em Operação"))});
    TWebServices ws(&a.nfe);
    const QString vencimento =
        a.nfe.SSL.CertDataVenc().toLocalTime().toString(u("dd/MM/yyyy"));
    const QString erro = erroDe([&] { ws.StatusServico().Executar(); });
    EXPECT_EQ(erro, u("Data de Validade do Certificado já expirou: ") + vencimento);
    EXPECT_EQ(a.servidor.conexoes(), 0);
}

// A URL the table cannot give (the component's own lookup names the missing section before this).
class StatusSemUrl : public TNFeStatusServico {
public:
    using TNFeStatusServico::TNFeStatusServico;
    QString servico, acao;

protected:
    void DefinirURL() override {
        URL = url;
        Servico = servico;
        SoapAction = acao;
    }

public:
    QString url;
};

TEST(StatusServico, EnderecoNamespaceOuAcaoAusentesAntesDeEnviar) {
    Ambiente a;
    struct Caso {
        QString url, servico, acao, erro;
    } casos[] = {
        {{}, {}, {}, u("URL não definida para: TNFeStatusServico")},
    };
    for (const auto& c : casos) {
        StatusSemUrl st(&a.nfe);
        st.url = c.url;
        EXPECT_EQ(erroDe([&] { st.Executar(); }), c.erro);
    }
    // The base fills namespace and action when the table gives none; a service that does not is refused.
    class SemAcao : public TNFeStatusServico {
    public:
        using TNFeStatusServico::TNFeStatusServico;

    protected:
        void DefinirServicoEAction() override {
            Servico = u("urn:x");
            SoapAction.clear();
        }
    } semAcao(&a.nfe);
    EXPECT_EQ(erroDe([&] { semAcao.Executar(); }), u("SoapAction não definido para: TNFeStatusServico"));
    class SemServico : public TNFeStatusServico {
    public:
        using TNFeStatusServico::TNFeStatusServico;

    protected:
        void DefinirServicoEAction() override { Servico.clear(); }
    } semServico(&a.nfe);
    EXPECT_EQ(erroDe([&] { semServico.Executar(); }), u("Servico não definido para: TNFeStatusServico"));
    EXPECT_EQ(a.servidor.conexoes(), 0);
}

TEST(StatusServico, CorrecaoDoHorarioDosServidoresSvrs) {
    const QString svrs = u("https://nfe.svrs.rs.gov.br/ws/NfeStatusServico/NfeStatusServico4.asmx");
    const QString outro = u("https://nfe.fazenda.sp.gov.br/ws/nfestatusservico4.asmx");
    const DataHora agora(2026, 7, 10, 10, 0, 0);
    struct Caso {
        const char* nome;
        QString url;
        DataHora resposta, esperado;
        int cUF;
    } casos[] = {
        {"svrs, 61 minutos adiante", svrs, DataHora(2026, 7, 10, 11, 1, 0), DataHora(2026, 7, 10, 10, 1, 0), 43},
        {"outro servidor", outro, DataHora(2026, 7, 10, 11, 1, 0), DataHora(2026, 7, 10, 11, 1, 0), 43},
        {"svrs, 50 minutos", svrs, DataHora(2026, 7, 10, 10, 50, 0), DataHora(2026, 7, 10, 10, 50, 0), 43},
        // Before 2019 RS had summer time in January: the answer is left as it came.
        {"svrs, horario de verao de 2018", svrs, DataHora(2018, 1, 10, 11, 1, 0), DataHora(2018, 1, 10, 11, 1, 0), 43},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const DataHora ref = c.resposta.data().year() == 2018 ? DataHora(2018, 1, 10, 10, 0, 0) : agora;
        EXPECT_EQ(TNFeStatusServico::AjustarHorarioSVRS(c.url, c.resposta, ref, c.cUF), c.esperado);
    }
}

TEST(Transporte, FalhasTrazemOTextoDoTransporteSemRecurso) {
    struct Caso {
        const char* nome;
        bool servidorDeOutraAc;
        QString pfx;
        teste::ServidorSefaz::Modo modo;
        bool podeTerChegado;
        const char* trecho;
        // Only the cases about the wait itself let it run out; the others get time enough for
        // the handshake of a loaded machine, where it alone can pass two seconds.
        int limiteMs = 30000;
        int atrasoMs = 0;
    } casos[] = {
        {"servidor nao confiavel", true, certificados().pfxCliente(), teste::ServidorSefaz::Modo::Responder, false,
         "certificate"},
        {"cliente de outra AC", false, certificados().pfxOutraAc(), teste::ServidorSefaz::Modo::Responder, false, ""},
        {"servidor que nao responde", false, certificados().pfxCliente(), teste::ServidorSefaz::Modo::NuncaResponder,
         true, "imed out", 4000},
        {"fecha apos ler", false, certificados().pfxCliente(), teste::ServidorSefaz::Modo::FecharAposLer, true, ""},
        // The peer goes while the body is still being written: a failed write, never the end of the process.
        {"fecha no meio da requisicao", false, certificados().pfxCliente(),
         teste::ServidorSefaz::Modo::FecharNoCabecalho, true, ""},
        // The server writes its answer and its close after the client gave up: writes to a closed peer.
        {"responde depois da desistencia", false, certificados().pfxCliente(), teste::ServidorSefaz::Modo::Responder,
         true, "imed out", 4000, 6500},
    };
    // Large enough that the peer has closed long before the last of it is written.
    const QString grande = u("<x>") + QString(4 * 1024 * 1024, u'a') + u("</x>");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Ambiente a(c.servidorDeOutraAc, u("SoapAction=ACOES"), c.pfx);
        a.servidor.responder(u(""), {teste::respostaStatusSefaz(107, u("Serviço em Operação"))});
        a.servidor.definirModo(c.modo, c.atrasoMs);
        // the silent server must still see the request before a short wait runs out
        a.nfe.Configuracoes().WebServices.setTimeOut(c.limiteMs);
        a.nfe.SSL.UsarCertificadoCliente = true;
        try {
            a.nfe.SSL.Enviar(c.modo == teste::ServidorSefaz::Modo::FecharNoCabecalho ? grande : u("<x/>"),
                             a.servidor.url(), {});
            ADD_FAILURE() << "enviou";
        } catch (const EDFeTransporte& e) {
            // A refused client learns of it only after the handshake, once the request is on its way.
            if (c.pfx == certificados().pfxCliente()) {
                EXPECT_EQ(e.PodeTerChegado, c.podeTerChegado) << e.mensagem().toStdString();
            }
            EXPECT_TRUE(e.mensagem().contains(u(c.trecho))) << e.mensagem().toStdString();
            EXPECT_TRUE(e.mensagem().startsWith(u("Falha na comunicação com 127.0.0.1: ")));
        }
        if (c.servidorDeOutraAc || c.pfx != certificados().pfxCliente()) {
            EXPECT_TRUE(a.servidor.requisicoes().empty());
        }
        if (c.pfx != certificados().pfxCliente()) {
            // The server counts the refusal just after it sent its alert.
            for (int i = 0; i < 100 && a.servidor.handshakesRecusados() == 0; ++i)
                QThread::msleep(10);
            EXPECT_EQ(a.servidor.handshakesRecusados(), 1);
        }
    }
}

TEST(Transporte, PeloProxyComCertificadoDoClienteETipoSoap) {
    Ambiente a;
    a.servidor.responder(u("urn:acao"), {u("<ok/>")});
    teste::ProxyHttp proxy;
    a.nfe.Configuracoes().WebServices.setProxyHost(u("127.0.0.1"));
    a.nfe.Configuracoes().WebServices.setProxyPort(QString::number(proxy.porta()));
    a.nfe.SSL.UsarCertificadoCliente = true;
    EXPECT_EQ(a.nfe.SSL.Enviar(u("<x/>"), a.servidor.url(), u("urn:acao")), u("<ok/>"));
    EXPECT_EQ(proxy.tuneis(), QStringList{u("127.0.0.1:%1").arg(a.servidor.porta())});
    EXPECT_EQ(a.servidor.requisicoes().at(0).tipo, "application/soap+xml; charset=utf-8; action=\"urn:acao\"");
}

TEST(Transporte, SequenciaDeRespostasDoServidorDeTeste) {
    Ambiente a;
    a.servidor.responder(u("urn:recibo"), {u("<c>105</c>"), u("<c>105</c>"), u("<c>104</c>")});
    a.nfe.SSL.UsarCertificadoCliente = true;
    // Whatever the settings ask, the exchange is TLS 1.2 or later.
    a.nfe.Configuracoes().WebServices.setSSLType(LT_SSLv3);
    QStringList recebidas;
    for (int i = 0; i < 4; ++i)
        recebidas << a.nfe.SSL.Enviar(u("<p/>"), a.servidor.url(), u("urn:recibo"));
    EXPECT_EQ(recebidas, (QStringList{u("<c>105</c>"), u("<c>105</c>"), u("<c>104</c>"), u("<c>104</c>")}));
    EXPECT_EQ(a.servidor.requisicoes().size(), 4u);
}

TEST(Transporte, RecusaEnderecoQueNaoSejaHttps) {
    TDFeSSL ssl;
    for (const char* url : {"http://127.0.0.1:1/ws", "ftp://127.0.0.1/ws", "127.0.0.1/ws", ""}) {
        SCOPED_TRACE(url);
        try {
            ssl.Enviar(u("<x/>"), u(url), {});
            ADD_FAILURE();
        } catch (const EDFeTransporte& e) {
            EXPECT_FALSE(e.PodeTerChegado);
            EXPECT_TRUE(e.mensagem().startsWith(u("Endereço do serviço inválido (somente https://)")));
        }
    }
}

TEST(MensagensStatus, RespostaDoServidorDeTesteValeNoSchema) {
    TDFeSSL ssl;
    const QString ret = TNFeWebService::ExtrairRetorno(teste::respostaStatusSefaz(108, u("Paralisado"), {}, 2, u("Obs")),
                                                       {u("nfeResultMsg")});
    QString erro;
    EXPECT_TRUE(ssl.Validar(ret, QDir(qEnvironmentVariable("OMBRISA_FONTES")).filePath(u("schemas/retConsStatServ_v4.00.xsd")), erro))
        << erro.toStdString();
}

}  // namespace

namespace {

TEST(MensagensStatus, FalhaDeSchemaNomeiaOElementoEARegra) {
    TDFeSSL ssl;
    const QString xsd = QDir(qEnvironmentVariable("OMBRISA_FONTES")).filePath(u("schemas/consStatServ_v4.00.xsd"));
    TConsStatServ pedido(u("4.00"), u("xmlns=\"http://www.portalfiscal.inf.br/nfe\""), {}, true);
    pedido.cUF = 35;
    pedido.GerarXML();
    const QString bom = pedido.Gerador.ArquivoFormatoXML;
    QString erro;
    ASSERT_TRUE(ssl.Validar(bom, xsd, erro)) << erro.toStdString();
    struct Caso {
        const char* nome;
        QString xml;
        QString esperado;
    } casos[] = {
        {"codigo de UF inexistente", QString(bom).replace(u("<cUF>35</cUF>"), u("<cUF>99</cUF>")),
         u("Linha 1: Elemento /consStatServ/cUF (Código do UF (Unidade da Federação)): o valor \"99\" não é um "
           "dos permitidos: '11', ")},
        {"elemento fora de ordem",
         QString(bom).replace(u("<cUF>35</cUF><xServ>STATUS</xServ>"), u("<xServ>STATUS</xServ><cUF>35</cUF>")),
         u("Linha 1: Elemento /consStatServ/xServ (Descrição do serviço): elemento fora de ordem ou não previsto; "
           "esperado: cUF")},
        {"atributo obrigatorio ausente", QString(bom).replace(u(" versao=\"4.00\""), u("")),
         u("Linha 1: Elemento /consStatServ: falta o atributo obrigatório versao")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_FALSE(ssl.Validar(c.xml, xsd, erro, &pedido.Gerador.DescricaoDosCampos));
        EXPECT_TRUE(erro.startsWith(c.esperado)) << erro.toStdString();
    }
}

}  // namespace

namespace {

TEST(ModuloNFe, UmComponenteComOsValoresDoSistema) {
    core::Tfrmmodulo modulo;
    TDUVoNFe& nfe = DUVoNFe1(modulo);
    EXPECT_EQ(&nfe, &DUVoNFe1(modulo));
    EXPECT_EQ(nfe.Configuracoes().WebServices.AguardarConsultaRet, 30000u);
    EXPECT_TRUE(nfe.Configuracoes().WebServices.AjustaAguardaConsultaRet);
}

}  // namespace
