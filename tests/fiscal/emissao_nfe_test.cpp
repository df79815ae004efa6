/*
 * Sends and queries electronic invoices against a local server playing the tax authority, and
 * checks the stored row, the messages, the bytes sent and the printed output. The fixture opens
 * two connections to one test database, c with explicit transactions and e with autocommit, and
 * joins the component, the DANFE and the server. The first test walks through a table of cases,
 * each a series of prepared answers with the state expected after every step. The second has a
 * note refused while it is built, which must leave both row and server untouched.
 */
#include "fiscal/emissao_nfe.h"
#include "fiscal/comandos_nota.h"
#include "db/conexao.h"
#include "nfe_servicos/componente.h"
#include "nfe_servicos/danfe_fr.h"
#include "nfe_servicos/webservices.h"
#include "platform/relatorio.h"
#include "support/banco_teste.h"
#include "support/servidor_sefaz.h"
#include "support/nfe_emissao_teste.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace teste_nfe;

// Passed as the current time to validation and sending, so the results don't depend on the day the
// tests run.
const QDateTime kAgora(QDate(2026, 3, 10), QTime(10, 30, 0));

// Members are destroyed in reverse order of declaration: the connections go before the database
// they use, and danfe before the component it points to. Keep that order when adding members.
class EmissaoNFe : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    db::Conexao c{db::Modo::Explicito};
    db::Conexao e{db::Modo::AutoCommit};
    QTemporaryDir dir;
    teste::ServidorSefaz servidor{certificados()};
    nfe::TDUVoNFe componente;
    nfe::TDUVoNFeDANFEFR danfe;
    int impressos = 0;

    void SetUp() override {
        c.abrir(banco.parametros());
        e.abrir(banco.parametros());
        prepararBanco(c);
        nfe::ConfigurarDANFEFRComoNoSistema(danfe);
        danfe.SetDUVoNFe(&componente);
        apontar(componente, danfe, servidor, dir.path());
        // Output is counted instead of printed. The handler captures this fixture, so TearDown has
        // to remove it before the object goes away.
        platform::definirSaida([this](const platform::Documento&, const platform::OpcoesSaida&) { ++impressos; });
    }
    void TearDown() override {
        platform::definirSaida({});
        nfe::ObterTimeZoneConf().setModoDeteccao(nfe::tzSistema);
    }

    // NUMERO|CHAVE|NFE_SITUACAO of the invoice as stored.
    QString linha(const QString& codigo) {
        db::Consulta q(c, u("select NUMERO, CHAVE, NFE_SITUACAO, NFE_XML from c000061 where CODIGO = :C"));
        q.param(u("C"), codigo);
        q.proxima();
        const QString r = q.texto(u("NUMERO")) + u'|' + q.texto(u("CHAVE")) + u'|' +
                          QString::number(q.inteiro(u("NFE_SITUACAO")));
        q.fechar();
        // Ends the transaction the read ran in, and undoes anything uncommitted on c. Since the
        // test also calls this in the middle of a send, a state seen there and still present later
        // must have been committed.
        c.desfazer();
        return r;
    }
    // Returns the notes sent for authorisation, cut from the opening NFe tag up to its closing
    // tag, so differences in the envelope around them don't count. The server keeps earlier
    // requests too; callers skip those by position.
    QStringList lotes() {
        QStringList r;
        for (const auto& q : servidor.requisicoes())
            if (q.caminho == "/ws/autorizacao") {
                const QString corpo = QString::fromUtf8(q.corpo);
                r << corpo.mid(corpo.indexOf(u("<NFe")), corpo.indexOf(u("</NFe>")) - corpo.indexOf(u("<NFe")));
            }
        return r;
    }
};

struct Nota {
    QString codigo, arquivo, chave;
};

// Every answer the authority may give to a transmission and to the queries after a lost answer: the stored
// state follows each, the number, key and cNF never change, and a note sent again goes as the bytes first sent.
TEST_F(EmissaoNFe, EstadosDeCadaRespostaDoServidor) {
    enum Acao { Enviar, Consultar };
    struct Passo {
        Acao acao;
        // the answers, given the note's file and key
        std::function<void(teste::ServidorSefaz&, const Nota&)> respostas;
        // Expected both in the result and in the stored row: 4 refused or unknown to the
        // authority, 5 sent with the answer still missing, 6 authorised, 7 denied.
        int situacao;
        const char* mensagem;  // the beginning of the failure's text; "" when authorised or queried
    };
    // Authorisation takes two answers: the lot is received under a receipt (103), then the
    // receipt's query returns the processed lot (104) with the note's own protocol (100).
    const auto autoriza = [](teste::ServidorSefaz& s, const Nota& n) {
        s.responder(kAcaoLote, {teste::respostaLoteSefaz(103, u("Lote recebido com sucesso"), kRecibo)});
        s.responder(kAcaoRecibo, {teste::respostaReciboSefaz(104, u("Lote processado"), kRecibo,
                                                             protocolo(n.arquivo, n.chave, 100, u("Autorizado o uso da NF-e")))});
    };
    const auto perde = [](teste::ServidorSefaz& s, const Nota&) { s.responder(kAcaoLote, {teste::kRespostaPerdida}); };
    // Returns a function that prepares the answer later, once the note's file and key are known.
    // It copies its arguments because it outlives this call; motivo stays a pointer, so pass
    // string literals.
    const auto consulta = [](int cStat, const char* motivo, bool comProtocolo) {
        return [=](teste::ServidorSefaz& s, const Nota& n) {
            s.responder(kAcaoConsulta,
                        {teste::respostaSituacaoSefaz(cStat, u(motivo), n.chave,
                                                      comProtocolo ? protocolo(n.arquivo, n.chave, cStat, u(motivo)) : QString())});
        };
    };
    // The lot goes through normally (103, 104) while the note inside gets cStat, so a refusal here
    // comes from the note's protocol and not from the lot.
    const auto protocoloDoLote = [](int cStat, const char* motivo) {
        return [=](teste::ServidorSefaz& s, const Nota& n) {
            s.responder(kAcaoLote, {teste::respostaLoteSefaz(103, u("Lote recebido com sucesso"), kRecibo)});
            s.responder(kAcaoRecibo, {teste::respostaReciboSefaz(104, u("Lote processado"), kRecibo,
                                                                 protocolo(n.arquivo, n.chave, cStat, u(motivo), {}))});
        };
    };
    const char* perdida = "A resposta da SEFAZ ao lote 0 se perdeu";
    struct Caso {
        const char* nome;
        std::vector<Passo> passos;
    };
    // The resend case shows the longest path: the lost answer leaves 5, the query's 217 says the
    // authority doesn't have the note and moves it to 4, and the second send brings it to 6.
    const Caso casos[] = {
        {"autorizada", {{Enviar, autoriza, 6, ""}}},
        {"lote recusado",
         {{Enviar,
           [](teste::ServidorSefaz& s, const Nota&) {
               s.responder(kAcaoLote, {teste::respostaLoteSefaz(225, u("Rejeição: Falha no Schema XML do lote"))});
           },
           4, "Rejeição: Falha no Schema XML do lote"}}},
        {"perdida, depois 100", {{Enviar, perde, 5, perdida}, {Consultar, consulta(100, "Autorizado o uso da NF-e", true), 6, ""}}},
        {"perdida, 217, e enviada de novo",
         {{Enviar, perde, 5, perdida},
          {Consultar, consulta(217, "Rejeição: NF-e não consta na base de dados da SEFAZ", false), 4, ""},
          {Enviar,
           [&](teste::ServidorSefaz& s, const Nota& n) {
               // The 217 is prepared again so that a query made during the resend gets the same
               // reply as before.
               consulta(217, "Rejeição: NF-e não consta na base de dados da SEFAZ", false)(s, n);
               autoriza(s, n);
           },
           6, ""}}},
        {"duplicidade com outra chave",
         {{Enviar, protocoloDoLote(539, "Rejeição: Duplicidade de NF-e, com diferença na Chave de Acesso"), 4,
           "Nota(s) não confirmadas:"}}},
        {"denegada", {{Enviar, protocoloDoLote(302, "Uso Denegado: Irregularidade fiscal do destinatário"), 7,
                       "Nota(s) não confirmadas:\r\n"}}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const int lotesAntes = lotes().size();
        Nota n;
        n.codigo = gravarNota(c, e, kAgora.date());
        // validated first, so the answers can carry its key and digest; a rebuild keeps both
        n.arquivo = fiscal::validarNFe(c, e, componente, n.codigo, kAgora);
        // The file's name begins with the 44 characters of the access key.
        n.chave = QFileInfo(n.arquivo).fileName().left(44);
        const QString numero = linha(n.codigo).section(u'|', 0, 0);
        QStringList perguntas;
        int impressosAntes = impressos;
        for (const Passo& p : caso.passos) {
            p.respostas(servidor, n);
            QString mensagem;
            if (p.acao == Enviar) {
                // the row as another workstation sees it each time the authority is about to be reached
                QStringList vistas;
                QString arquivoVisto;
                // enviarNFe hands over its work through this function, which looks at the row just
                // before running it. The state is read through c and the file's path through e.
                const fiscal::ExecutorNFe executar = [&](const std::function<void()>& trabalho) {
                    vistas << linha(n.codigo);
                    db::Consulta q(e, u("select NFE_XML from c000061 where CODIGO = :C"));
                    q.param(u("C"), n.codigo);
                    q.proxima();
                    arquivoVisto = q.texto(u("NFE_XML"));
                    trabalho();
                };
                const auto d = fiscal::enviarNFe(c, e, componente, n.codigo, executar,
                                                 [&](const QString& q) { perguntas << q; return true; }, kAgora);
                ASSERT_TRUE(d);
                ASSERT_FALSE(vistas.isEmpty());
                // State 5 is stored before the authority is reached. If the answer never arrives,
                // the row already says that the outcome is unknown and holds the key to query
                // with.
                EXPECT_EQ(vistas.back(), numero + u'|' + n.chave + u("|5"));
                EXPECT_EQ(arquivoVisto, n.arquivo);
                QFile assinado(arquivoVisto);
                ASSERT_TRUE(assinado.open(QIODevice::ReadOnly));
                EXPECT_TRUE(assinado.readAll().contains("</Signature></NFe>"));
                EXPECT_EQ(d->situacao, p.situacao);
                EXPECT_EQ(d->autorizada, p.situacao == 6);
                mensagem = d->mensagem;
                // the box names what happened, with the authority's code
                if (!d->autorizada) {
                    const QString caixa = fiscal::mensagemDesfechoNFe(*d);
                    const QString oque = p.situacao == 7   ? u("NF-e denegada (302): ")
                                         : p.situacao == 5 ? u("Resposta perdida: ")
                                                           : u("NF-e rejeitada (%1): ").arg(d->cStat);
                    EXPECT_TRUE(caixa.startsWith(u("Erro ao criar/imprimir NFe!\rMensagem: ") + oque + d->mensagem))
                        << caixa.toStdString();
                    // A refusal must carry a code above 0; after a lost answer there may be none,
                    // so 0 passes as well.
                    EXPECT_GT(d->cStat, p.situacao == 5 ? -1 : 0);
                }
            } else {
                const auto r = fiscal::consultarNFe(e, componente, n.codigo, n.arquivo, fiscal::executarNoLugar());
                EXPECT_EQ(r.situacao, p.situacao);
            }
            // An empty expectation needs its own branch, because every text starts with the empty
            // string.
            if (*p.mensagem)
                EXPECT_TRUE(mensagem.startsWith(u(p.mensagem))) << mensagem.toStdString();
            else
                EXPECT_TRUE(mensagem.isEmpty()) << mensagem.toStdString();
            EXPECT_EQ(linha(n.codigo), numero + u'|' + n.chave + u'|' + QString::number(p.situacao));
        }
        // the note went with its one key, and a note sent again went as the bytes first sent
        const QStringList enviados = lotes().mid(lotesAntes);
        ASSERT_FALSE(enviados.isEmpty());
        for (const QString& l : enviados) {
            EXPECT_TRUE(l.contains(u("Id=\"NFe") + n.chave + u("\"")));
            // The compared text includes the signature, so a note rebuilt or signed anew with any
            // difference would fail here.
            EXPECT_EQ(l, enviados.first());
        }
        const bool aceita = caso.passos.back().situacao == 6;
        const auto pendentes = componente.WebServices().NotasPendentes();
        // Each case in the table ends in 4, 6 or 7, so nothing may be left pending, even where an
        // answer was lost along the way.
        ASSERT_EQ(pendentes.size(), caso.passos.back().situacao == 5 ? 1 : 0);
        for (const auto& p : pendentes) {
            EXPECT_EQ(p.chave, n.chave);
            // The cNF is the eight digits from offset 35 of the key, just before the final check
            // digit. Comparing as numbers ignores leading zeros.
            EXPECT_EQ(p.cNF, n.chave.mid(35, 8).toInt());
            EXPECT_TRUE(p.dhEmi.startsWith(u("2026-03-10T10:30:00"))) << p.dhEmi.toStdString();
        }
        // A case that ends with a query is left out, as printing is checked only for a send.
        if (caso.passos.back().acao == Enviar) {
            // only an authorised note is printed and written as PDF
            EXPECT_EQ(impressos - impressosAntes, aceita ? 1 : 0);
            EXPECT_EQ(QFileInfo::exists(dir.filePath(u("pdf/") + n.chave + u("-nfe.pdf"))), aceita);
        }
        // Limits what may be asked without requiring a question; the loop also passes when none
        // was put.
        for (const QString& q : perguntas)
            EXPECT_EQ(q, u("Esta nota já foi validada! Deseja prosseguir?"));
    }
}

}  // namespace

namespace {

// A note the build refuses is neither stored as validated nor sent, and the refusal names the field.
TEST_F(EmissaoNFe, NotaRecusadaNaMontagemNaoEGravadaNemEnviada) {
    const QString codigo = gravarNota(c, e, kAgora.date());
    // The letter inside the CPF is what the build must reject. The change is committed so that
    // both connections see it.
    db::Consulta(c, u("update c000007 set CPF = '123.45A.789-09' where CODIGO = '000005'")).executar();
    c.confirmar();
    const QString antes = linha(codigo);
    QString erro;
    try {
        fiscal::enviarNFe(c, e, componente, codigo, fiscal::executarNoLugar(), [](const QString&) { return true; },
                          kAgora);
    } catch (const std::exception& x) {
        // If nothing is thrown, erro stays empty and the check for CPF below fails, so a send that
        // wrongly succeeds is noticed.
        erro = fiscal::textoDaFalha(x);
    }
    EXPECT_TRUE(erro.contains(u("CPF"))) << erro.toStdString();
    EXPECT_EQ(linha(codigo), antes);
    // The server is new for each test, so an empty list means no request of any kind was made.
    EXPECT_TRUE(servidor.requisicoes().empty());
}

}  // namespace
