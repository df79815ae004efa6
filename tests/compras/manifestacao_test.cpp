/*
 * Exercises the handling of incoming invoices end to end: the sync that lists them, the events
 * sent about them, the download of their XML and the settings behind these. The calls go through
 * the real component to a test server, with a test database and a temporary folder behind them.
 * The usual path is to queue answers on the server, call the compras function, then check the
 * request bodies, the returned result, the notices and the rows that a second connection can see.
 * SetUp also changes process-wide settings, which TearDown must put back before another test runs.
 */
#include "compras/download_xml.h"
#include "compras/manifestacao.h"
#include "core/modulo.h"
#include "core/segredo.h"
#include "nfe/chave.h"
#include "nfe/erro.h"
#include "nfe/fuso_horario.h"
#include "nfe_servicos/componente.h"
#include "nfe_servicos/modulo_nfe.h"
#include "core/configuracao_local.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/distribuicao_teste.h"
#include "support/servidor_sefaz.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using compras::NotaManifestacao;
using compras::TipoManifestacao;

// The literals hold accented Portuguese as UTF-8 bytes, so they are decoded explicitly before
// being compared with texts from the component or the database.
QString u(const char* s) { return QString::fromUtf8(s); }

// Used twice and must be the same in both places: SetUp writes it into the services INI, and the
// tests queue distribution answers on the server under it.
const QString kAcaoDist = u("http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe/nfeDistDFeInteresse");
const QString kCnpj = teste::kCnpjCertificadoSefaz;

const teste::CertificadosSefaz& certificados() {
    // Built on first use and then shared by the whole process. The server and the component's
    // client side must take their certificates from this one set, or the TLS handshake between
    // them fails.
    static teste::CertificadosSefaz c;
    return c;
}

// Only the number and the month vary, so the same arguments give the same key and a different
// number gives a different one. The year and month sit after the state code: chave(1) starts with
// 352610 and chave(1, 11) with 352611.
QString chave(int numero, int mes = 10) {
    return nfe::GerarChaveAcesso(35, nfe::DataHora(2026, mes, 10), u("11222333000181"), 1, numero, 1, 87654321, 55);
}

// Pads to 15 digits, so nsu(4) is 000000000000004. The cursor is compared as text in the request
// XML and in ULTNSU, so the zeros matter.
QString nsu(int n) { return QStringLiteral("%1").arg(n, 15, 10, QLatin1Char('0')); }

// ult is the cursor this answer reaches and max the last one the service has. A sync goes on while
// ult is behind max: 4 of 6 leads to another query, 6 of 6 ends the run. Only two reason texts are
// known here, so a refusal such as 656 is built with respostaDistribuicaoSefaz directly.
QString dist(int cStat, const QString& docs, int ult, int max) {
    return teste::respostaDistribuicaoSefaz(cStat, cStat == 137 ? u("Nenhum documento localizado")
                                                               : u("Documento(s) localizado(s)"),
                                            docs, nsu(ult), nsu(max));
}

// Protocol number and registration date are present whatever cStat is, so a rejected record
// differs from a registered one in its status and reason, not in its shape. The three texts go in
// through a single arg call, which keeps a percent sign inside xMotivo from being taken as a
// placeholder.
QString registro(int cStat, const QString& xMotivo, const QString& ch, const QString& tipo) {
    return u("<tpAmb>2</tpAmb><verAplic>AN_1.0</verAplic><cOrgao>91</cOrgao><cStat>%1</cStat><xMotivo>%2</xMotivo>"
             "<chNFe>%3</chNFe><tpEvento>%4</tpEvento><nSeqEvento>1</nSeqEvento>"
             "<dhRegEvento>2026-12-16T10:31:00-03:00</dhRegEvento><nProt>891260000000001</nProt>")
        .arg(cStat)
        .arg(xMotivo, ch, tipo);
}

// A database, the data module over it and a component pointed at the test national environment.
class Manifestacao : public testing::Test {
protected:
    // Declared first so that it is destroyed last: modulo, whose connection is opened on this
    // database, goes away before it.
    teste::BancoTeste banco;
    QTemporaryDir pasta;
    teste::ServidorSefaz servidor{certificados()};
    core::Tfrmmodulo modulo;
    // The fixture's own component, separate from the one the data module carries. SetUp configures
    // only this one; ConfiguracaoDoComponenteDoModulo works on the module's.
    nfe::TDUVoNFe nfe;
    // The application folder as it was before SetUp, kept for TearDown.
    QString programa;
    // Notices of the latest sync in order, each with the flag it came with. The flag is false on
    // the progress notices checked here and true on the one that ends or refuses a run.
    std::vector<std::pair<QString, bool>> avisos;

    void SetUp() override {
        // Must be read before the next line replaces it. Being the first step, it also holds a
        // valid value if a later assertion stops SetUp, since TearDown still runs then.
        programa = platform::sDiretorioAplicacao();
        // From here on, files the program keeps in its own folder, such as logMANAGER.txt and
        // Config.ini, land in the temporary folder and vanish with it.
        platform::definirDiretorioAplicacao(pasta.path());
        core::definirArquivoChaveInstalacao(pasta.filePath(u("ombrisa.chave")));
        nfe::ObterTimeZoneConf().setModoDeteccao(nfe::tzPCN);
        modulo.Conexao.abrir(banco.parametros());
        QFile t(pasta.filePath(u("servicos.ini")));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        // Sends both services to the test server under different paths, so that a test can tell
        // from the path which one was called. SoapAction names the section that holds the action
        // of each service.
        t.write((u("[NFe_AN_H]\r\nNFeDistribuicaoDFe_1.00=") + servidor.url(u("/ws/dist")) +
                 u("\r\nRecepcaoEvento_4.00=") + servidor.url(u("/ws/evento")) +
                 u("\r\nSoapAction=ACOES\r\n[ACOES]\r\nRecepcaoEvento_4.00=*\r\nNFeDistribuicaoDFe_1.00=") + kAcaoDist +
                 u("\r\n"))
                    .toUtf8());
        // Closing flushes the buffered text to disk; the component is given the file's name just
        // below and reads it by that name.
        t.close();
        auto& c = nfe.Configuracoes();
        c.Arquivos.IniServicos = t.fileName();
        // The schemas come from the source tree, so the test environment has to set this variable.
        // Unset, it reads as empty and the path becomes relative to the working directory.
        c.Arquivos.PathSchemas = QDir(qEnvironmentVariable("OMBRISA_FONTES")).filePath(u("schemas"));
        // DownloadDoXmlCompleto spells out paths under this folder, both directly in it and under
        // 202610/Down. A change to the folder or to the switches below has to be matched there.
        c.Arquivos.PathSalvarConfig = pasta.filePath(u("nfe"));
        c.Arquivos.PathEvento = pasta.filePath(u("eventos"));
        c.Arquivos.setSepararPorMes(true);
        c.Arquivos.AdicionarLiteral = true;
        c.Arquivos.Salvar = true;
        c.Arquivos.EmissaoPathNFe = true;
        c.WebServices.setUF(u("SP"));
        // Test environment, in agreement with the tpAmb 2 that registro writes into its answers.
        c.WebServices.Ambiente = nfe::taHomologacao;
        c.WebServices.setTimeOut(30000);  // only a hung test waits this long
        c.Geral.Salvar = false;
        // The client certificate and the CA below belong to the set the server was started with:
        // the first identifies the client, the second lets it accept the server.
        c.Certificados.setArquivoPFX(certificados().pfxCliente());
        c.Certificados.setSenha(teste::kSenhaPfxSefaz);
        nfe.SSL.ArquivoCAs = certificados().caPem();
    }
    // These three settings belong to the process, not to the fixture, so they would carry over
    // into the next test. The time zone goes back to a fixed mode, tzSistema, rather than to a
    // saved value. The temporary folder still exists at this point, because members are destroyed
    // after TearDown.
    void TearDown() override {
        nfe::ObterTimeZoneConf().setModoDeteccao(nfe::tzSistema);
        core::definirArquivoChaveInstalacao(QString());
        platform::definirDiretorioAplicacao(programa);
    }

    // The clock is passed in, so tests can step over the one-hour hold without waiting. Clearing
    // avisos first means that indexes, front and back refer to this run alone.
    compras::ResultadoSincronizacao sincronizar(const QDateTime& agora = QDateTime(QDate(2026, 12, 16), QTime(9, 0))) {
        avisos.clear();
        return compras::ExecutarSincronizacao(modulo, nfe, kCnpj,
                                              [this](const QString& m, bool ativos) { avisos.emplace_back(m, ativos); },
                                              agora);
    }
    // What another workstation sees: only what was committed.
    QString comprometido(const QString& sql) {
        db::Conexao outra;
        outra.abrir(banco.parametros());
        // The result is one string, with columns parted by a bar and rows by a semicolon. A query
        // returning several rows therefore needs an order by to be comparable.
        return teste::linhasConsulta(outra, sql);
    }
    QString corpo(std::size_t i) { return QString::fromUtf8(servidor.requisicoes().at(i).corpo); }
    // Puts a listed note in the given state and returns it as the screens would hand it on, with
    // only COD, CHAVE_NOTA and SIT_CONF filled in. The key must not be in the table yet, because
    // the row is found again by it.
    NotaManifestacao nota(const QString& ch, const QString& situacao) {
        db::Consulta q(modulo.Conexao, u("insert into NOTAS_MANIFESTACAO (CHAVE_NOTA, DATA_ENTRADA, SIT_CONF) values "
                                         "(:C, '2026-10-10', :S)"));
        q.param(u("C"), ch);
        q.param(u("S"), situacao);
        q.executar();
        db::Consulta cod(modulo.Conexao, u("select COD from NOTAS_MANIFESTACAO where CHAVE_NOTA = :C"));
        cod.param(u("C"), ch);
        // An ASSERT cannot be used here: it returns without a value, which does not compile in a
        // function that returns one.
        EXPECT_TRUE(cod.proxima());
        NotaManifestacao n;
        n.COD = static_cast<int>(cod.inteiro(u("COD")));
        // Without the commit, the second connection used by comprometido would not see the row.
        modulo.Conexao.confirmar();
        n.CHAVE_NOTA = ch;
        n.SIT_CONF = situacao;
        return n;
    }
};

// COD follows the order of insertion, so the expected text lists the notes in the order in which
// they first arrived.
const char* const kLinhas = "select CHAVE_NOTA, DATA_ENTRADA, EMITENTE, CNPJ_EMI, IE_EMI, VALOR_NF, TIPO_NF, SIT_NF, "
                            "SIT_CONF from NOTAS_MANIFESTACAO order by COD";

// Summaries and full notes become rows once per key; events and documents the component skipped make none; the
// run stops when the cursor reaches the last NSU the service has, and every answer is committed with its cursor.
TEST_F(Manifestacao, SincronizaAteOUltimoNSUGravandoCadaResposta) {
    const QString k1 = chave(1, 11), k2 = chave(2), k3 = chave(3, 11);
    // Answers are handed out in the order queued. The first stops at 4 of 6, so a second query
    // must follow from 4; the second reaches 6 of 6 and ends the run. NSU 3 has a schema name that
    // is not recognised: its note, chave(9), must not be listed, yet the cursor moves past it.
    servidor.responder(
        kAcaoDist,
        {dist(138,
              teste::docZip(nsu(1), u("resNFe_v1.01.xsd"), teste::resNFe(k1)) +
                  teste::docZip(nsu(2), u("resEvento_v1.01.xsd"), teste::resEvento(k1)) +
                  teste::docZip(nsu(3), u("resFoo_v1.00.xsd"), teste::resNFe(chave(9))) +
                  teste::docZip(nsu(4), u("procNFe_v4.00.xsd"), teste::procNFe(k2)),
              4, 6),
         dist(138,
              teste::docZip(nsu(5), u("procNFe_v4.00.xsd"), teste::procNFe(k1)) +
                  teste::docZip(nsu(6), u("resNFe_v1.01.xsd"), teste::resNFe(k3, u("Açougue Boi & Cia"))),
              6, 6)});

    const auto r = sincronizar();
    EXPECT_TRUE(r.executada);
    EXPECT_FALSE(r.erro);
    EXPECT_EQ(r.consultas, 2);
    // Counts note documents, not rows: NSU 1, 4, 5 and 6 make four, while the table ends with
    // three rows.
    EXPECT_EQ(r.notas, 4);  // k1 twice
    ASSERT_EQ(servidor.requisicoes().size(), 2u);
    // With nothing synchronised before, the first query starts from zero; the next one carries the
    // ultNSU of the previous answer.
    EXPECT_TRUE(corpo(0).contains(u("<distNSU><ultNSU>000000000000000</ultNSU></distNSU>"))) << corpo(0).toStdString();
    EXPECT_TRUE(corpo(0).contains(u("<CNPJ>") + kCnpj + u("</CNPJ>")));
    EXPECT_TRUE(corpo(1).contains(u("<ultNSU>000000000000004</ultNSU>")));

    // The first k1 document makes the row and the later full note neither adds another nor changes
    // it: the state 2 taken from the summary stays. The row for k2, known only from its full note,
    // has state 0.
    EXPECT_EQ(comprometido(u(kLinhas)),
              k1 + u("|2026-11-10|Distribuidora São João Ltda|11222333000181|111222333444|150.25|S|2|0;") + k2 +
                  u("|2026-10-05|Ótica Ação & Cia|11222333000181|111222333444|99.9|S|0|0;") + k3 +
                  u("|2026-11-10|Açougue Boi & Cia|11222333000181|111222333444|150.25|S|2|0"));
    // The cursor is visible to another connection, so it was committed along with the rows and not
    // left in an open transaction.
    EXPECT_EQ(comprometido(u("select ULTNSU from C000001")), nsu(6));
    EXPECT_FALSE(modulo.EMSincronizacaoMani);

    ASSERT_FALSE(avisos.empty());
    EXPECT_EQ(avisos.front(), std::make_pair(u("Sincronizando... "), false));
    // Of the four documents in the first answer, only NSU 1 and NSU 4 count as notes found; the
    // event and the skipped document do not.
    EXPECT_EQ(avisos[1], std::make_pair(u("Sincronizando... 2 Notas Encontradas   1 Consultas realizadas"), false));
    EXPECT_EQ(avisos.back(),
              std::make_pair(u("Sincronização Finalizada! (2) Consultas Realizadas e ( 4 ) Notas Encontradas"), true));
    // the skipped document is in the program's log
    QFile log(pasta.filePath(u("logMANAGER.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(u("Sincronização de notas: ")));
}

// A note listed as authorised and cancelled afterwards: the later cancellation (its summary, the registered event,
// or a new summary of the note) marks the row, and a later authorised document does not undo it.
TEST_F(Manifestacao, CancelamentoQueChegaDepoisMarcaANotaListada) {
    const QString k1 = chave(1), k2 = chave(2), k3 = chave(3), k4 = chave(4);
    // The helper's summary carries cSitNFe 3, which is stored as state 2. Changing it to 1 lists
    // k4 as authorised first, so that the unmodified summary at NSU 7 is what cancels it. The
    // searched text must match what the helper writes, as replace does nothing when it finds no
    // match.
    QString autorizada = teste::resNFe(k4);
    autorizada.replace(u("<cSitNFe>3</cSitNFe>"), u("<cSitNFe>1</cSitNFe>"));
    // Each of k1, k2 and k4 is cancelled by a different kind of document in the second answer,
    // while k3 gets none and serves as the control. NSU 8 then repeats the authorised k1 after its
    // cancellation.
    servidor.responder(
        kAcaoDist,
        {dist(138,
              teste::docZip(nsu(1), u("procNFe_v4.00.xsd"), teste::procNFe(k1)) +
                  teste::docZip(nsu(2), u("procNFe_v4.00.xsd"), teste::procNFe(k2)) +
                  teste::docZip(nsu(3), u("procNFe_v4.00.xsd"), teste::procNFe(k3)) +
                  teste::docZip(nsu(4), u("resNFe_v1.01.xsd"), autorizada),
              4, 8),
         dist(138,
              teste::docZip(nsu(5), u("resEvento_v1.01.xsd"), teste::resEvento(k1)) +
                  teste::docZip(nsu(6), u("procEventoNFe_v1.00.xsd"), teste::procEvento(k2)) +
                  teste::docZip(nsu(7), u("resNFe_v1.01.xsd"), teste::resNFe(k4)) +
                  teste::docZip(nsu(8), u("procNFe_v4.00.xsd"), teste::procNFe(k1)),
              8, 8)});
    sincronizar();
    // One digit per note, k1 to k4: only k3 stays at 0. The inner select fixes the order before
    // list joins the values.
    EXPECT_EQ(comprometido(u("select list(SIT_NF, '') from (select SIT_NF from NOTAS_MANIFESTACAO order by COD)")),
              u("2202"));
}

// Nothing new: one query, then none for an hour (the national service blocks a company that insists); a run
// meanwhile or while another runs sends nothing.
TEST_F(Manifestacao, Sem137NaoConsultaDeNovoNaMesmaHora) {
    servidor.responder(kAcaoDist, {dist(137, {}, 7, 7)});
    // Starting the cursor at 7 shows that the query continues from the stored value and not from
    // zero.
    db::Consulta(modulo.Conexao, u("update C000001 set ULTNSU = '000000000000007'")).executar();
    modulo.Conexao.confirmar();
    const QDateTime nove(QDate(2026, 12, 16), QTime(9, 0));

    auto r = sincronizar(nove);
    EXPECT_EQ(r.consultas, 1);
    ASSERT_EQ(servidor.requisicoes().size(), 1u);
    EXPECT_TRUE(corpo(0).contains(u("<ultNSU>000000000000007</ultNSU>")));
    EXPECT_EQ(avisos[1], std::make_pair(u("Nenhum Documento Localizado para o Destinatário... "), false));
    EXPECT_EQ(avisos.back().first, u("Sincronização Finalizada! (1) Consultas Realizadas e ( 0 ) Notas Encontradas"));

    // At 9:59 the hold from the 9:00 run is still on. The refusal is a single notice that names
    // 10:00, the time when a new query is allowed.
    r = sincronizar(nove.addSecs(59 * 60));
    EXPECT_FALSE(r.executada);
    EXPECT_EQ(servidor.requisicoes().size(), 1u);
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_TRUE(avisos[0].first.contains(u("10:00"))) << avisos[0].first.toStdString();
    EXPECT_TRUE(avisos[0].second);

    // Stands for a run already in progress. The time given is 11:00, past the hold, so the flag
    // alone can stop this call, and it does so without any notice.
    modulo.EMSincronizacaoMani = true;
    r = sincronizar(nove.addSecs(2 * 3600));
    EXPECT_FALSE(r.executada);
    EXPECT_TRUE(avisos.empty());
    EXPECT_EQ(servidor.requisicoes().size(), 1u);
    modulo.EMSincronizacaoMani = false;

    // At 10:01 the hold is over. The refused calls at 9:59 and 11:00 did not extend it, or this
    // run would be refused as well.
    r = sincronizar(nove.addSecs(61 * 60));
    EXPECT_TRUE(r.executada);
    EXPECT_EQ(servidor.requisicoes().size(), 2u);
}

// A refusal midway (656) keeps what the earlier answers brought, committed with their cursor, shows the reason,
// and holds the next run for an hour.
TEST_F(Manifestacao, ErroNoMeioGuardaAsRespostasAnteriores) {
    servidor.responder(kAcaoDist,
                       {dist(138, teste::docZip(nsu(1), u("resNFe_v1.01.xsd"), teste::resNFe(chave(1))), 1, 9),
                        dist(138, teste::docZip(nsu(2), u("resNFe_v1.01.xsd"), teste::resNFe(chave(2))), 2, 9),
                        teste::respostaDistribuicaoSefaz(656, u("Rejeição: Consumo Indevido"), {}, nsu(2), nsu(9))});
    const QDateTime nove(QDate(2026, 12, 16), QTime(9, 0));
    auto r = sincronizar(nove);
    EXPECT_TRUE(r.erro);
    // Three requests went out, but the refused one is not counted as a query made.
    EXPECT_EQ(r.consultas, 2);
    EXPECT_EQ(avisos.back(), std::make_pair(u("Erro na Sincronização... Rejeição: Consumo Indevido"), true));
    EXPECT_EQ(comprometido(u("select count(*) from NOTAS_MANIFESTACAO")), u("2"));
    // The cursor stays at the last answer that was processed, so the next run takes up from there.
    EXPECT_EQ(comprometido(u("select ULTNSU from C000001")), nsu(2));
    EXPECT_FALSE(modulo.EMSincronizacaoMani);
    // At 9:30 the hold set by the refusal applies, so the server still shows three requests
    // afterwards.
    EXPECT_FALSE(sincronizar(nove.addSecs(1800)).executada);
    EXPECT_EQ(servidor.requisicoes().size(), 3u);

    // a transport failure ends the run the same way, with the transport's own text
    compras::sincronizaManifestacao(modulo).ultimaEspera = {};
    // The server reads the request and closes without answering. The client cannot know whether it
    // was processed, hence the wording checked below.
    servidor.definirModo(teste::ServidorSefaz::Modo::FecharAposLer);
    r = sincronizar(nove.addSecs(7200));
    EXPECT_TRUE(r.erro);
    EXPECT_TRUE(avisos.back().first.startsWith(u("Erro na Sincronização... "))) << avisos.back().first.toStdString();
    EXPECT_TRUE(avisos.back().first.contains(u("pode ter chegado"))) << avisos.back().first.toStdString();
    EXPECT_EQ(comprometido(u("select ULTNSU from C000001")), nsu(2));
}

// The four events: code, national body, the company as author; a registration commits the row's new state, any
// other result leaves it; a batch refused outright reaches the caller.
TEST_F(Manifestacao, EventosDeManifestacao) {
    // codigo is the tpEvento expected in the request, situacao the SIT_CONF expected after
    // registration, and confirma the expected value of irrevogavel.
    struct Caso {
        TipoManifestacao tipo;
        const char* codigo;
        const char* situacao;
        bool confirma;
    } casos[] = {{TipoManifestacao::Ciencia, "210210", "4", false},
                 {TipoManifestacao::Confirmacao, "210200", "1", false},
                 {TipoManifestacao::NaoRealizada, "210240", "3", true},
                 {TipoManifestacao::Desconhecimento, "210220", "2", true}};
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        const QString ch = chave(++n);
        const NotaManifestacao nt = nota(ch, u("0"));
        EXPECT_EQ(compras::dadosManifestacao(c.tipo).irrevogavel, c.confirma);
        EXPECT_EQ(compras::dadosManifestacao(c.tipo).justificada, c.tipo == TipoManifestacao::NaoRealizada);
        // There are two levels of status: 128 says the batch was processed, 135 inside it says
        // this event was registered. Only the inner one decides whether the row changes.
        servidor.responder(u(""), {teste::respostaEventoSefaz(128, u("Lote processado"),
                                                              {registro(135, u("Evento registrado"), ch,
                                                                        QString::fromLatin1(c.codigo))})});
        // The server keeps the requests of earlier turns of the loop, so the count before sending
        // is the index of the request about to be made.
        const std::size_t antes = servidor.requisicoes().size();
        // The justification is passed for every type, so the check on xJust below proves that it
        // is sent only with NaoRealizada.
        const auto r = compras::enviarManifestacao(modulo.Conexao, nfe, nt, kCnpj, c.tipo,
                                                   QDateTime(QDate(2026, 12, 16), QTime(10, 30)),
                                                   u("Mercadoria devolvida na portaria"));
        EXPECT_TRUE(r.registrado);
        EXPECT_EQ(r.status, u("Evento associado a nota com sucesso..."));
        const QString env = corpo(antes);
        EXPECT_TRUE(env.contains(u("<cOrgao>91</cOrgao>"))) << env.toStdString();
        EXPECT_TRUE(env.contains(u("<CNPJ>") + kCnpj + u("</CNPJ><chNFe>") + ch)) << env.toStdString();
        EXPECT_TRUE(env.contains(u("<tpEvento>") + QString::fromLatin1(c.codigo) + u("</tpEvento>")));
        EXPECT_EQ(servidor.requisicoes().at(antes).caminho, "/ws/evento");
        EXPECT_EQ(env.contains(u("<xJust>Mercadoria devolvida na portaria</xJust>")),
                  c.tipo == TipoManifestacao::NaoRealizada);
        EXPECT_EQ(comprometido(u("select SIT_CONF from NOTAS_MANIFESTACAO where COD = %1").arg(nt.COD)),
                  QString::fromLatin1(c.situacao));
    }

    const NotaManifestacao nt = nota(chave(7), u("4"));
    // The batch is processed but the event inside it is rejected. That comes back as a status text
    // with registrado false, not as an exception.
    servidor.responder(u(""), {teste::respostaEventoSefaz(
                                  128, u("Lote processado"),
                                  {registro(650, u("Rejeição: Evento para NF-e cancelada"), chave(7), u("210200"))})});
    auto r = compras::enviarManifestacao(modulo.Conexao, nfe, nt, kCnpj, TipoManifestacao::Confirmacao,
                                         QDateTime(QDate(2026, 12, 16), QTime(10, 30)));
    EXPECT_FALSE(r.registrado);
    EXPECT_EQ(r.status, u("ERRO : 650 - Rejeição: Evento para NF-e cancelada"));

    // Here the batch itself is refused and holds no event record, so the failure is thrown instead
    // of returned.
    servidor.responder(u(""), {teste::respostaEventoSefaz(215, u("Rejeição: Falha no schema XML"))});
    EXPECT_THROW(compras::enviarManifestacao(modulo.Conexao, nfe, nt, kCnpj, TipoManifestacao::Confirmacao,
                                             QDateTime(QDate(2026, 12, 16), QTime(10, 30))),
                 nfe::Erro);

    // an answer lost on the way: the user is told the event may have reached the authority
    servidor.definirModo(teste::ServidorSefaz::Modo::FecharAposLer);
    QString erro;
    // Caught by hand because the message text matters. If nothing is thrown, erro stays empty and
    // the check below fails.
    try {
        compras::enviarManifestacao(modulo.Conexao, nfe, nt, kCnpj, TipoManifestacao::Confirmacao,
                                    QDateTime(QDate(2026, 12, 16), QTime(10, 30)));
    } catch (const nfe::Erro& e) {
        erro = e.mensagem();
    }
    EXPECT_TRUE(erro.contains(u("pode ter chegado"))) << erro.toStdString();
    // The rejection, the refused batch and the lost answer all left the committed state at 4.
    EXPECT_EQ(comprometido(u("select SIT_CONF from NOTAS_MANIFESTACAO where COD = %1").arg(nt.COD)), u("4"));
}

// "Download XML": only after awareness or confirmation, once per key; the full note is written where the import
// looks for it, the component's switches come back, and an answer with the summary alone says the note is not
// available yet.
TEST_F(Manifestacao, DownloadDoXmlCompleto) {
    const QString ch = chave(4);
    auto& c = nfe.Configuracoes();
    // Both switches are turned on so that a download which changes them and does not restore them
    // is noticed. They are checked after a download without the full note and again after a
    // successful one.
    c.WebServices.Visualizar = true;
    c.Geral.Salvar = true;

    for (const char* situacao : {"0", "2", "3"}) {
        // The digit gives each state its own key: state 2 uses chave(10 + 2), that is chave(12).
        // No answers are queued, since none of these calls may reach the server.
        const auto r = compras::baixarXmlManifestacao(nfe, nota(chave(10 + situacao[0] - '0'), u(situacao)), kCnpj);
        EXPECT_EQ(r.status, u("Você precisa primeiro Manifestar ciência de operação!"));
    }
    EXPECT_TRUE(servidor.requisicoes().empty());

    const NotaManifestacao nt = nota(ch, u("4"));
    // One answer for each of the next three downloads: only the summary, no document, then the
    // summary together with the full note. The queries are by key, so the cursor values play no
    // part and stay at 0.
    servidor.responder(kAcaoDist, {dist(138, teste::docZip(nsu(1), u("resNFe_v1.01.xsd"), teste::resNFe(ch)), 0, 0),
                                   dist(137, {}, 0, 0),
                                   dist(138,
                                        teste::docZip(nsu(1), u("resNFe_v1.01.xsd"), teste::resNFe(ch)) +
                                            teste::docZip(nsu(2), u("procNFe_v4.00.xsd"), teste::procNFe(ch)),
                                        0, 0)});
    QStringList vistos;
    auto r = compras::baixarXmlManifestacao(nfe, nt, kCnpj, [&](const QString& s) { vistos << s; });
    EXPECT_EQ(r.situacao, compras::ResultadoDownload::Situacao::Indisponivel);
    EXPECT_TRUE(r.status.contains(u("ainda não está disponível"))) << r.status.toStdString();
    EXPECT_EQ(vistos, QStringList{u("Download Iniciado...")});
    EXPECT_TRUE(corpo(0).contains(u("<consChNFe><chNFe>") + ch + u("</chNFe></consChNFe>")));
    EXPECT_TRUE(c.WebServices.Visualizar);
    EXPECT_TRUE(c.Geral.Salvar);

    r = compras::baixarXmlManifestacao(nfe, nt, kCnpj);
    EXPECT_EQ(r.situacao, compras::ResultadoDownload::Situacao::SemDocumento);
    EXPECT_EQ(r.status, u("Nenhum documento localizado"));

    // A successful download leaves two copies: this one directly in the configured folder, which
    // the result reports, and another in the month folder.
    const QString destino = pasta.filePath(u("nfe/") + ch + u("-nfe.xml"));
    const QString mes = pasta.filePath(u("nfe/202610/Down/") + ch + u("-nfe.xml"));
    r = compras::baixarXmlManifestacao(nfe, nt, kCnpj);
    EXPECT_EQ(r.situacao, compras::ResultadoDownload::Situacao::Baixado);
    EXPECT_EQ(r.arquivo, destino);
    QFile f(destino);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(u("<nfeProc")));
    // Closed explicitly because the file is removed further down while f is still in scope, and
    // Windows refuses to delete an open file.
    f.close();
    EXPECT_TRUE(c.WebServices.Visualizar);
    EXPECT_TRUE(c.Geral.Salvar);
    // the distribution kept its own copy in the month folder, which the import takes first
    EXPECT_EQ(compras::arquivoImportacaoManifestacao(nfe, ch), mes);

    // the file is there: nothing is asked
    r = compras::baixarXmlManifestacao(nfe, nt, kCnpj);
    EXPECT_EQ(r.situacao, compras::ResultadoDownload::Situacao::Nada);
    EXPECT_EQ(servidor.requisicoes().size(), 3u);

    // With the month copy gone, the import falls back to the copy in the root folder.
    ASSERT_TRUE(QFile::remove(mes));
    EXPECT_EQ(compras::arquivoImportacaoManifestacao(nfe, ch), destino);
    // With both gone, the month path is returned although no file is there, so a caller cannot
    // take the returned path as proof that the file exists.
    ASSERT_TRUE(QFile::remove(destino));
    EXPECT_EQ(compras::arquivoImportacaoManifestacao(nfe, ch), mes);
}

// The download layer of the import's "Importar XML On-Line" and its settings file.
TEST_F(Manifestacao, CamadaDeDownloadPorChave) {
    const QString ch = chave(5);
    // The key as a person might type it, with a dot after 4 digits and a space after 14. The file
    // name and the query must both use the bare digits.
    const QString digitada = ch.left(4) + u(".") + ch.mid(4, 10) + u(" ") + ch.mid(14);
    const QString arquivo = compras::arquivoXmlBaixado(pasta.filePath(u("xml")), digitada);
    EXPECT_EQ(arquivo, pasta.filePath(u("xml/") + ch + u(".xml")));

    compras::TDownloadXMLNFeDLL dll(nfe, kCnpj);
    // Reports success without writing an image, so callers that expect this step can carry on.
    EXPECT_TRUE(dll.Captcha(u("Captcha.jpg")));
    EXPECT_FALSE(QFile::exists(u("Captcha.jpg")));
    // A download without a certificate is refused with a message and sends nothing.
    EXPECT_FALSE(dll.BaixarXMLNFeSemCert(digitada, {}, arquivo));
    EXPECT_TRUE(dll.Msg().contains(u("certificado digital"))) << dll.Msg().toStdString();
    EXPECT_TRUE(servidor.requisicoes().empty());

    // The first answer brings only the summary, so that call fails and writes no file; the second
    // brings the full note, which is saved under the requested name.
    servidor.responder(kAcaoDist, {dist(138, teste::docZip(nsu(1), u("resNFe_v1.01.xsd"), teste::resNFe(ch)), 0, 0),
                                   dist(138, teste::docZip(nsu(2), u("procNFe_v4.00.xsd"), teste::procNFe(ch)), 0, 0)});
    EXPECT_FALSE(dll.BaixarXMLNFeComCert(digitada, {}, arquivo));
    EXPECT_EQ(dll.Msg(), u("Você precisa primeiro Manifestar ciência de operação!"));
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_TRUE(dll.BaixarXMLNFeComCert(digitada, {}, arquivo));
    EXPECT_TRUE(QFile::exists(arquivo));
    EXPECT_TRUE(corpo(1).contains(u("<chNFe>") + ch + u("</chNFe>")));

    // a proxy given to the layer carries its queries only
    dll.Proxy(u("127.0.0.1"), 1, u("usuario"), u("segredo"));
    // Nothing is expected to listen on local port 1, so the query fails. The server's count
    // staying at 2 shows that it was not sent directly instead, and the file left by the earlier
    // download does not stop the layer from asking.
    EXPECT_FALSE(dll.BaixarXMLNFeComCert(ch, {}, arquivo));
    EXPECT_TRUE(dll.Msg().contains(u("Falha na comunicação"))) << dll.Msg().toStdString();
    EXPECT_EQ(servidor.requisicoes().size(), 2u);
    // The component is shared with other callers, so the layer's proxy and its password must not
    // remain in its settings.
    EXPECT_TRUE(nfe.Configuracoes().WebServices.ProxyHost().isEmpty());
    EXPECT_TRUE(nfe.Configuracoes().WebServices.ProxyPass().isEmpty());

    // esperado is filled by position, in the order host, port, user, password, active, serial,
    // folder. porta is the number portaProxy must give for the port text.
    struct Caso {
        const char* nome;
        QByteArray ini;  // empty: no file
        compras::ConfigDownloadXml esperado;
        int porta;
    };
    // The folder expected when Pasta is missing or holds only spaces.
    const QString padrao = pasta.filePath(u("nfe/xml_entradas"));
    // Protected at run time, under the installation key file that SetUp chose, and expected back
    // in clear after reading.
    const QByteArray protegida = core::proteger(u("s3nh@")).toUtf8();
    // The port is kept as typed and only turned into a number by portaProxy: abc stays abc in the
    // settings and becomes 0 as a port. A password stored unprotected is read as it stands.
    const Caso casos[] = {
        {"sem arquivo", {}, {{}, {}, {}, {}, false, {}, padrao}, 0},
        {"porta que não é número", "[Proxy]\r\nHost=proxy.local\r\nPort=abc\r\nAtivado=1\r\n[Pasta]\r\nPasta=  \r\n",
         {u("proxy.local"), u("abc"), {}, {}, true, {}, padrao}, 0},
        {"tudo, com a senha protegida",
         "[Proxy]\r\nHost=p\r\nPort=3128\r\nUser=ana\r\nPass=" + protegida +
             "\r\nAtivado=0\r\n[Certificado]\r\nSerial=  \r\n[Pasta]\r\nPasta=" + pasta.filePath(u("xmls")).toUtf8() +
             "\r\n",
         {u("p"), u("3128"), u("ana"), u("s3nh@"), false, {}, pasta.filePath(u("xmls"))}, 3128},
        {"senha antiga em claro", "[Proxy]\r\nPass=antiga\r\n", {{}, {}, {}, u("antiga"), false, {}, padrao}, 0},
    };
    const QString ini = pasta.filePath(u("Config.ini"));
    EXPECT_EQ(compras::arquivoConfigDownloadXml(), ini);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts without the file of the previous one; the case with an empty ini relies
        // on there being none.
        QFile::remove(ini);
        if (!c.ini.isEmpty()) {
            // The inner scope matters: f is closed and flushed at its end, before the settings are
            // read by path.
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.ini);
        }
        const auto lido = compras::lerConfigDownloadXml(ini);
        EXPECT_EQ(lido.proxyHost, c.esperado.proxyHost);
        EXPECT_EQ(lido.proxyPort, c.esperado.proxyPort);
        EXPECT_EQ(lido.proxyUser, c.esperado.proxyUser);
        EXPECT_EQ(lido.proxyPass, c.esperado.proxyPass);
        EXPECT_EQ(lido.proxyAtivado, c.esperado.proxyAtivado);
        EXPECT_EQ(lido.certificadoSerial, c.esperado.certificadoSerial);
        EXPECT_EQ(lido.pasta, c.esperado.pasta);
        EXPECT_EQ(compras::portaProxy(lido.proxyPort), c.porta);
    }
}

}  // namespace

namespace {

// The screens configure the data module's component from the program's INI file, except while a sync uses it; a
// file that cannot be applied is reported and changes nothing.
TEST_F(Manifestacao, ConfiguracaoDoComponenteDoModulo) {
    auto& c = nfe::DUVoNFe1(modulo).Configuracoes();
    // Opening for writing truncates, so each call replaces the whole file, and the file is closed
    // when the lambda returns. A failed ASSERT leaves only the lambda, not the test.
    auto gravar = [](const QByteArray& texto) {
        QFile f(core::arquivoIniPrograma());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    };
    gravar("[WebService]\r\nUF=PE\r\n");
    modulo.EMSincronizacaoMani = true;
    // Skipping the file because a sync is using the component counts as success, so the caller has
    // nothing to report.
    EXPECT_TRUE(compras::configurarComponenteManifestacao(modulo));
    // SP is what the module's own component starts with here; the SP set in SetUp belongs to the
    // fixture's component.
    EXPECT_EQ(c.WebServices.UF(), u("SP"));
    modulo.EMSincronizacaoMani = false;
    // The same file as before, applied now that the flag is down.
    EXPECT_TRUE(compras::configurarComponenteManifestacao(modulo));
    EXPECT_EQ(c.WebServices.UF(), u("PE"));
    gravar("[WebService]\r\nUF=XX\r\n");
    EXPECT_FALSE(compras::configurarComponenteManifestacao(modulo));
    // XX is not a state, so the call fails and the value applied earlier remains.
    EXPECT_EQ(c.WebServices.UF(), u("PE"));
}

}  // namespace
