/*
 * Drives the invoice list's cancel and delete actions from the window down to the database. The
 * fixture fills a scratch database, saves one invoice through the real saving code and replaces
 * the access release and the sale's cancellation with hooks that record their calls. abrir then
 * shows the list and starts a local SEFAZ server, so server answers can be queued only after it.
 * Since the dialogs are modal, a test arms their answers before the click, and afterwards compares
 * the database trace, the messages and the requests sent.
 */
#include "core/acesso.h"
#include "core/formatos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "core/segredo.h"
#include "fiscal/comandos_nota.h"
#include "fiscal/costuras_nota.h"
#include "fiscal/gravacao_nota.h"
#include "fiscal/ui/notafiscal_cancelar.h"
#include "fiscal/ui/notafiscal_menu.h"
#include "fiscal/ui/nfe_status.h"
#include "nfe/chave.h"
#include "nfe/configuracoes.h"
#include "nfe_servicos/componente.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"
#include "support/servidor_sefaz.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

using core::Moeda;
using fiscal::Tfrmnotafiscal_menu;

QString u(const char* s) { return QString::fromUtf8(s); }

// These SOAP actions select which queued answer the server gives. The request paths, written to
// servicos.ini in apontarParaSefaz, are separate and are what corpos filters by.
const QString kAcaoInut = u("http://www.portalfiscal.inf.br/nfe/wsdl/NFeInutilizacao4/nfeInutilizacaoNF");
const QString kAcaoConsulta = u("http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4/nfeConsultaNF");

// Built on first use and kept for the whole process, so the server and the component's client
// certificate and CA come from the same set in every test.
const teste::CertificadosSefaz& certificados() {
    static teste::CertificadosSefaz c;
    return c;
}

// Only the status and its text vary. The number, year and CNPJ in the answer are fixed, so tests
// check what was sent in the request body and not here.
QString retInut(int cStat, const QString& xMotivo) {
    return teste::respostaSefaz(
        u("NFeInutilizacao4"),
        u("<retInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infInut Id=\"ID135260000000001\">"
          "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo><cUF>35</cUF>"
          "<ano>26</ano><CNPJ>12345678000195</CNPJ><mod>55</mod><serie>1</serie><nNFIni>41</nNFIni>"
          "<nNFFin>41</nNFFin><dhRecbto>2026-12-16T10:00:00-03:00</dhRecbto><nProt>135260000000001</nProt></infInut>"
          "</retInutNFe>")
            .arg(cStat)
            .arg(xMotivo));
}

// The parse result is dereferenced unchecked, so only pass literals that are valid amounts.
Moeda m(const char* t) { return *Moeda::deTexto(QString::fromLatin1(t)); }

// The subtotal is rounded to two places before it becomes the total: 2 x 50 gives 100.00. The
// stock links, codGrade or serial, are left for the caller to set.
fiscal::ItemNota item(const char* produto, double qtde, const char* unitario) {
    fiscal::ItemNota i;
    i.codProduto = QString::fromLatin1(produto);
    i.qtde = qtde;
    i.unitario = m(unitario);
    i.subtotal = (i.unitario * qtde).arredondar(2);
    i.total = i.subtotal;
    i.unidade = QStringLiteral("UN");
    i.cfop = QStringLiteral("5102");
    i.cst = QStringLiteral("000");
    return i;
}

// The list over a database holding one invoice saved as the invoice screen saves it (a grid item of 2 and a
// serial item, paid in cash), and the list's component pointed at the test authority.
class CancelamentoNota : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;
    QTemporaryDir pasta;
    QString diretorioAnterior;
    // What the access hook answers. A test sets it to false to have the release denied.
    bool liberar = true;
    // pedidos records each release request as operation/level, such as Cancelar NF/4, and
    // vendasCanceladas the sale codes passed to the cancellation hook.
    QStringList pedidos, vendasCanceladas;
    // Null until abrir runs, and replaced each time it does, which also drops earlier requests and
    // queued answers.
    std::unique_ptr<teste::ServidorSefaz> servidor;
    // codigo is the header's key in c000061, used in the queries. numero is the number given on
    // saving, used to find the row in the list.
    QString codigo, numero;

    void SetUp() override {
        // Stands in for the access prompt, so no password window opens. The lambda captures this,
        // so TearDown has to remove it before the fixture goes away.
        core::definirAutentica([this](const QString& operacao, int nivel) {
            pedidos << QStringLiteral("%1/%2").arg(operacao).arg(nivel);
            return liberar;
        });
        fiscal::definirCancelamentoVenda([this](const QString& venda) {
            vendasCanceladas << venda;
            return true;
        });
        core::adotarFormatosBrasileiros();
        diretorioAnterior = platform::sDiretorioAplicacao();
        // Points the application directory and the key file at a temporary folder, so a run
        // neither reads nor changes an installation's files.
        platform::definirDiretorioAplicacao(pasta.path());
        core::definirArquivoChaveInstalacao(pasta.filePath(QStringLiteral("ombrisa.chave")));
        auto mod = std::make_unique<core::Tfrmmodulo>();
        // The module's three connections open the same test database. They are separate sessions,
        // so data written through one has to be committed before another can see it.
        mod->Conexao.abrir(banco.parametros());
        mod->econexao2.abrir(banco.parametros());
        mod->conn.abrir(banco.parametros());
        // Must come before semear, which reaches the connections through core::frmmodulo().
        core::definirModulo(std::move(mod));
        semear();
    }
    void TearDown() override {
        // the status window the component's queued changes show must not take the next test's activation
        QCoreApplication::sendPostedEvents();
        delete fiscal::janelaStatusNFe();
        // The hooks hold a pointer to this fixture and are cleared while it still exists. The
        // module is released next, closing its connections while the test database, a member, is
        // still alive.
        fiscal::definirCancelamentoVenda({});
        core::definirAutentica({});
        core::definirModulo(nullptr);
        core::definirArquivoChaveInstalacao(QString());
        platform::definirDiretorioAplicacao(diretorioAnterior);
    }

    // Inserts the store, customer, products, a grid row with 10 in stock and one serial, then
    // saves the invoice as the screen would. Saving takes 2 from the grid and marks the serial,
    // which is the starting point the tests compare against.
    void semear() {
        db::Conexao& c = core::frmmodulo().Conexao;
        for (const char* s : {
                 "update c000004 set NOTAFISCAL = '41', CNPJ = '12.345.678/0001-95', CONHECIMENTO = 1, "
                 "OPTANTE_SIMPLES = 'N', SUBSTITUTO_TRIBUTARIO = 'N' where CODIGO = '000001'",
                 "insert into c000007 (CODIGO, NOME, SITUACAO) values ('000005', 'MARIA COMPRADORA', 1)",
                 "insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, USA_GRADE) values ('000200', "
                 "'CAMISA', 'UN', 0, 50, 1)",
                 "insert into c000025 (CODIGO, PRODUTO, UNIDADE, SITUACAO, PRECOVENDA, USA_SERIAL) values ('000300', "
                 "'CELULAR', 'UN', 0, 900, 1)",
                 "insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values ('000001', '000200', 'P', 10)",
                 "insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO, ESTOQUE) values ('000001', '000300', "
                 "'SN-001', 1, 1)",
             })
            db::Consulta(c, QString::fromUtf8(s)).executar();
        // The rows are committed here because iniciarNotaSaida also receives econexao2, another
        // connection.
        c.confirmar();
        fiscal::NotaSaida n =
            fiscal::iniciarNotaSaida(c, core::frmmodulo().econexao2, QStringLiteral("000001"), QDate::currentDate());
        n.codcliente = QStringLiteral("000005");
        n.codvendedor = QStringLiteral("000001");
        n.cfop = QStringLiteral("5102");
        n.natureza = QStringLiteral("venda");
        n.modelo = QStringLiteral("55");
        n.serie = QStringLiteral("1");
        n.operacao = QStringLiteral("P");
        n.gerarReceber = true;
        n.itens.push_back(item("000200", 2, "50"));
        n.itens.back().codGrade = QStringLiteral("000001");
        n.itens.push_back(item("000300", 1, "900"));
        n.itens.back().serial = QStringLiteral("SN-001");
        n.totalNota = m("1000");
        fiscal::GravacaoNota g;
        g.numeroMostrado = 41;
        fiscal::PagamentoGravado p;
        // 2 x 50 + 900 = 1000. The total, the cash and the stored sum agree, so the invoice is
        // fully paid and no receivable is created.
        p.valores.total = m("1000");
        p.valores.dinheiro = m("1000");
        p.somaGravada = m("1000");
        g.pagamento = p;
        // The number comes from the save's result and is not assumed to be the 41 shown, so later
        // checks hold if another one is assigned.
        numero = fiscal::gravarNotaSaida(c, core::frmmodulo().econexao2, n, g).numero;
        codigo = n.codigo;
    }

    QString linhas(const QString& sql) { return teste::linhasConsulta(core::frmmodulo().Conexao, sql); }
    // header states, grid stock, serial, movements, receivables
    QString rastro() {
        // Five values in one line, to compare before and after. "1/-/3/- 8 2 2 0" reads: header
        // state 1 with no SITUACAO_A, NFE_SITUACAO 3, no reason; 8 in grid stock; serial in state
        // 2; two item rows; no receivables. The coalesce calls are needed because a null would
        // turn the whole concatenation into null.
        return QStringList{
            linhas(QStringLiteral("select SITUACAO || '/' || coalesce(SITUACAO_A, '-') || '/' || NFE_SITUACAO || '/' "
                                  "|| coalesce(MOTIVO, '-') from c000061 where CODIGO = '%1'").arg(codigo)),
            linhas(QStringLiteral("select cast(ESTOQUE as integer) from c000021 where CODIGO = '000001'")),
            linhas(QStringLiteral("select SITUACAO from c000022 where CODIGO = '000001'")),
            linhas(QStringLiteral("select count(*) from c000062 where CODNOTA = '%1'").arg(codigo)),
            linhas(QStringLiteral("select count(*) from c000049 where CODVENDA = 'NF%1'").arg(codigo))}
            .join(QLatin1Char(' '));
    }
    // Changes the state behind the screen's back and commits it. A list already open shows it only
    // after Filtrar.
    void estado(int nfe) {
        db::Conexao& c = core::frmmodulo().Conexao;
        db::Consulta(c, QStringLiteral("update c000061 set NFE_SITUACAO = %1 where CODIGO = '%2'").arg(nfe).arg(codigo))
            .executar();
        c.confirmar();
    }

    // With usaNfe "0" the cancellation does not go on to disable the number, so the test needs no
    // server answer for that step.
    std::unique_ptr<Tfrmnotafiscal_menu> abrir(const char* usaNfe = "1") {
        core::frmmodulo().config.vusa_nfe = QString::fromLatin1(usaNfe);
        auto t = std::make_unique<Tfrmnotafiscal_menu>(nullptr, pasta.filePath(QStringLiteral("ombrisa.ini")));
        t->show();
        QApplication::setActiveWindow(t.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(t.get()));
        apontarParaSefaz(t->componentes.DUVoNFe1);
        // Drops whatever was logged while opening, so mensagens returns only what the test itself
        // causes.
        dialogos->chamadas.clear();
        // The actions work on the current row, so the saved invoice is selected by its number in
        // column 1.
        for (int r = 0; r < t->grid->rowCount(); ++r)
            if (t->grid->item(r, 1)->text() == numero)
                t->grid->setCurrentCell(r, 1);
        return t;
    }
    // Writes a services file holding just the two addresses these tests use, under the section for
    // SP. That has to agree with setUF and the environment set below, or the component would not
    // find the local server.
    void apontarParaSefaz(nfe::TDUVoNFe& nfe) {
        servidor = std::make_unique<teste::ServidorSefaz>(certificados());
        QFile f(pasta.filePath(u("servicos.ini")));
        f.open(QIODevice::WriteOnly);
        f.write((u("[NFe_SP_H]\r\nNfeInutilizacao_4.00=") + servidor->url(u("/ws/inut")) +
                 u("\r\nNfeConsultaProtocolo_4.00=") + servidor->url(u("/ws/consulta")) + u("\r\n"))
                    .toUtf8());
        f.close();
        auto& c = nfe.Configuracoes();
        c.Arquivos.IniServicos = f.fileName();
        // The schemas come from the source tree, so OMBRISA_FONTES must be set in the environment
        // that runs the tests.
        c.Arquivos.PathSchemas = QDir(qEnvironmentVariable("OMBRISA_FONTES")).filePath(u("schemas"));
        c.Arquivos.PathSalvarConfig = pasta.filePath(u("salvar"));
        c.Arquivos.PathInu = pasta.filePath(u("nfe"));
        c.Arquivos.PathNFe = pasta.filePath(u("nfe"));
        c.WebServices.setUF(u("SP"));
        c.WebServices.Ambiente = nfe::taHomologacao;
        c.WebServices.setTimeOut(30000);  // only a hung test waits this long
        c.Geral.Salvar = false;
        c.Certificados.setArquivoPFX(certificados().pfxCliente());
        c.Certificados.setSenha(teste::kSenhaPfxSefaz);
        // The local server's certificate is issued by the test CA, so the component has to be
        // given that CA to accept the connection.
        nfe.SSL.ArquivoCAs = certificados().caPem();
    }
    // The confirmation's button, pressed when the dialog shows (whatever runs before it, a query included).
    void responderConfirmacao(bool confirmar) {
        // Call it before the click that opens the dialog: the click blocks in the dialog's own
        // event loop, and only a timer can act inside it.
        confirmacao_.clear();
        // Removes the handler of an earlier call. When a refusal kept the dialog from showing, the
        // timer is still running with the old answer, which would otherwise compete with the new
        // one.
        vigia_.disconnect();
        vigia_.setInterval(10);
        QObject::connect(&vigia_, &QTimer::timeout, [this, confirmar] {
            // Another modal window, or none, is ignored and the timer tries again 10 ms later.
            auto* d = qobject_cast<fiscal::Tfrmnotafiscal_cancelar*>(QApplication::activeModalWidget());
            if (!d)
                return;
            // Stopped before the click, because the click can open further dialogs whose loops
            // would let the timer fire again.
            vigia_.stop();
            // Title and focused button are noted while the dialog is still up; after the click the
            // focus is gone.
            confirmacao_ = d->windowTitle() + QLatin1Char('|') + (d->focusWidget() ? d->focusWidget()->objectName() : QString());
            (confirmar ? d->bconfirmar : d->bretornar)->click();
        });
        vigia_.start();
    }
    QString confirmacaoMostrada() const { return confirmacao_; }
    // Reading empties the log, so each call gives only the dialogs since the last one. Prompts for
    // text, such as the reason, are listed too, not just messages.
    QStringList mensagens() {
        QStringList r;
        for (const teste::ChamadaDialogo& c : dialogos->chamadas)
            r << c.tipo + QLatin1Char(' ') + c.titulo + QStringLiteral(": ") + c.texto;
        dialogos->chamadas.clear();
        return r;
    }
    // Bodies sent to one path, in the order the server lists them. They are not cleared, so later
    // calls include earlier requests.
    QStringList corpos(const QString& caminho) {
        QStringList r;
        for (const teste::RequisicaoSefaz& q : servidor->requisicoes())
            if (QString::fromLatin1(q.caminho) == caminho)
                r << QString::fromUtf8(q.corpo);
        return r;
    }

private:
    QTimer vigia_;
    QString confirmacao_;
};

// From the list, F4: the release, the confirmation, the reason; the stock back, the items kept, the sale made with
// the number cancelled, then the number disabled at the authority and its answer shown.
TEST_F(CancelamentoNota, CancelaDevolveEstoqueCancelaVendaEInutiliza) {
    db::Conexao& c = core::frmmodulo().Conexao;
    // This sale is tied to the invoice by NUMERO_CUPOM_FISCAL. The link through CODNFSAIDA is
    // covered by VendaNaoCanceladaLimpaOSinal.
    db::Consulta(c, QStringLiteral("insert into c000048 (CODIGO, DATA, NUMERO_CUPOM_FISCAL, SITUACAO) values "
                                   "('V00001', current_date, '%1', 1)").arg(numero))
        .executar();
    c.confirmar();
    EXPECT_EQ(rastro(), QStringLiteral("1/-/3/- 8 2 2 0"));
    auto t = abrir();
    // Queued after abrir, which creates the server.
    servidor->responder(kAcaoInut, {retInut(102, u("Inutilizacao de numero homologado"))});
    dialogos->textos.push_back(QStringLiteral("CLIENTE DESISTIU"));
    responderConfirmacao(true);
    // Returns only when the whole cancellation is over, since its dialogs run nested inside the
    // key press.
    QTest::keyClick(t.get(), Qt::Key_F4);
    // The focus starts on the button that goes back, so a stray Enter does not cancel the invoice.
    EXPECT_EQ(confirmacaoMostrada(), QStringLiteral("NOTA FISCAL | Cancelamento |bretornar"));
    EXPECT_EQ(pedidos, QStringList{"Cancelar NF/4"});
    // The grid is back from 8 to 10 and the serial from 2 to 1, while the two item rows remain.
    // The header carries state 2, C, NFE_SITUACAO 8 and the typed reason.
    EXPECT_EQ(rastro(), QStringLiteral("2/C/8/CLIENTE DESISTIU 10 1 2 0"));
    EXPECT_EQ(vendasCanceladas, QStringList{"V00001"});
    EXPECT_TRUE(core::frmmodulo().cancelou_venda_nf);
    const QStringList m = mensagens();
    ASSERT_EQ(m.size(), 2) << m.join(u("\n")).toStdString();
    EXPECT_EQ(m[0], u("texto Cancelar NF: Informe o motivo do Cancelamento:"));
    EXPECT_EQ(m[1], u("Mensagem Inutilização de numeração: Código: 102\nMotivo: Inutilizacao de numero homologado\n"
                      "Protocolo: 135260000000001"));
    const QStringList inut = corpos(u("/ws/inut"));
    ASSERT_EQ(inut.size(), 1);
    // The year is sent as two digits, zero-padded. First and last number are both the invoice's, a
    // range of one.
    for (const QString& parte : {u("<ano>%1</ano>").arg(QDate::currentDate().year() % 100, 2, 10, QLatin1Char('0')),
                                 u("<CNPJ>12345678000195</CNPJ>"), u("<mod>55</mod>"), u("<serie>1</serie>"),
                                 u("<nNFIni>%1</nNFIni>").arg(numero.toInt()), u("<nNFFin>%1</nNFFin>").arg(numero.toInt()),
                                 u("<xJust>Inutilizacao por conta de cancelamento</xJust>")})
        EXPECT_TRUE(inut[0].contains(parte)) << parte.toStdString();
    // the list shows it cancelled
    ASSERT_NE(t->notaAtual(), nullptr);
    EXPECT_EQ(t->notaAtual()->situacao, 2);
    EXPECT_EQ(t->notaAtual()->nfeSituacao, 8);
    // cancelled at the authority meanwhile: F4 says nothing and asks nothing
    pedidos.clear();
    // With NFE_SITUACAO at 8 the key press stops before the release, so neither a request nor a
    // message is recorded.
    QTest::keyClick(t.get(), Qt::Key_F4);
    EXPECT_TRUE(pedidos.isEmpty());
    EXPECT_TRUE(mensagens().isEmpty());
}

// A refused disablement follows the commit: the invoice stays cancelled and the reason is shown.
TEST_F(CancelamentoNota, InutilizacaoRecusadaDeixaANotaCancelada) {
    auto t = abrir();
    servidor->responder(kAcaoInut, {retInut(241, u("Rejeicao: Um numero da faixa ja foi utilizado"))});
    responderConfirmacao(true);
    t->bcancelar->click();
    // Same trace as a successful disablement: the refusal does not undo the stock or the header.
    // No reason was queued here, so nothing follows the last slash.
    EXPECT_EQ(rastro(), QStringLiteral("2/C/8/ 10 1 2 0"));
    const QStringList m = mensagens();
    ASSERT_EQ(m.size(), 2) << m.join(u("\n")).toStdString();
    // Only the start and the end of the message are compared, leaving the text between them free.
    EXPECT_TRUE(m[1].startsWith(u("Mensagem Inutilização de numeração: A nota fiscal foi cancelada, mas o número não "
                                  "foi inutilizado na SEFAZ:\n")))
        << m[1].toStdString();
    EXPECT_TRUE(m[1].endsWith(u("\nRejeicao: Um numero da faixa ja foi utilizado"))) << m[1].toStdString();
    // no sale carries the number: none cancelled
    EXPECT_TRUE(vendasCanceladas.isEmpty());
}

// The sale's cancellation comes after the commit: refused or failing, it clears the flag and the invoice stays
// cancelled.
TEST_F(CancelamentoNota, VendaNaoCanceladaLimpaOSinal) {
    db::Conexao& c = core::frmmodulo().Conexao;
    // Links the sale by CODNFSAIDA instead of the coupon number.
    db::Consulta(c, QStringLiteral("insert into c000048 (CODIGO, DATA, CODNFSAIDA, SITUACAO) values "
                                   "('V00002', current_date, '%1', 1)").arg(numero))
        .executar();
    c.confirmar();
    // Each case swaps the sale's cancellation hook: one returns false and stays silent, the other
    // throws, and its text must reach the user as an error.
    const struct {
        const char* nome;
        std::function<bool(const QString&)> cancelar;
        QStringList mensagens;
    } casos[] = {
        {"recusada", [](const QString&) { return false; }, {}},
        {"falha", [](const QString&) -> bool { throw core::Erro(u("Caixa da venda já fechado.")); },
         {u("erro Erro: Caixa da venda já fechado.")}},
    };
    // Without the NF-e step no SEFAZ message mixes with those being compared.
    auto t = abrir("0");
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nome);
        // Makes the invoice cancellable again for each round. Only the header is reset, not the
        // stock, which is why the check at the end looks at just the start of the trace.
        db::Consulta(c, QStringLiteral("update c000061 set SITUACAO = 1, SITUACAO_A = null, NFE_SITUACAO = 3 "
                                       "where CODIGO = '%1'").arg(codigo))
            .executar();
        c.confirmar();
        t->Filtrar();
        fiscal::definirCancelamentoVenda(k.cancelar);
        // Set to true beforehand, so a false afterwards proves it was cleared and not merely never
        // set.
        core::frmmodulo().cancelou_venda_nf = true;
        responderConfirmacao(true);
        t->bcancelar->click();
        QStringList m = mensagens();
        // Takes out the reason prompt, which comes first in the log, leaving only what the sale's
        // cancellation reported.
        m.removeFirst();  // the reason
        EXPECT_EQ(m, k.mensagens);
        EXPECT_FALSE(core::frmmodulo().cancelou_venda_nf);
        EXPECT_TRUE(rastro().startsWith(u("2/C/8/ "))) << rastro().toStdString();
    }
}

// Each way out before the posting leaves the invoice as it was.
TEST_F(CancelamentoNota, RecusasNaoMudamNada) {
    auto t = abrir("0");
    // nfe and situacao are written to the header, liberar is the release's answer, confirmar picks
    // the dialog's button and a pago above 0 adds an instalment with that amount paid. The last
    // two lists are the expected messages and release requests. State 6 stops before the release
    // and says nothing, while an invoice already cancelled is reported only after the release was
    // granted.
    struct Caso {
        const char* nome;
        int nfe, situacao;
        bool liberar, confirmar;
        double pago;
        QStringList mensagens, pedidos;
    } casos[] = {
        {"liberacao negada", 3, 1, false, true, 0, {u("erro Erro!: Acesso não permitido!")}, {u("Cancelar NF/4")}},
        {"ja cancelada", 7, 2, true, true, 0, {u("erro Atenção: Esta nota fiscal já está CANCELADA!")},
         {u("Cancelar NF/4")}},
        {"aceita", 6, 1, true, true, 0, {}, {}},
        {"retornar", 4, 1, true, false, 0, {}, {u("Cancelar NF/4")}},
        {"prestacao paga", 3, 1, true, true, 10,
         {u("erro Aviso: Esta nota fiscal possue prestações que já foram feito pagamentos! Favor verificar!")},
         {u("Cancelar NF/4")}},
    };
    db::Conexao& c = core::frmmodulo().Conexao;
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        db::Consulta(c, QStringLiteral("update c000061 set NFE_SITUACAO = %1, SITUACAO = %2 where CODIGO = '%3'")
                            .arg(k.nfe)
                            .arg(k.situacao)
                            .arg(codigo))
            .executar();
        // Clears the instalment of an earlier case, so a paid one cannot cause the refusal in the
        // next.
        db::Consulta(c, QStringLiteral("delete from c000049 where CODVENDA = 'NF%1'").arg(codigo)).executar();
        if (k.pago > 0)
            db::Consulta(c, QStringLiteral("insert into c000049 (CODIGO, CODVENDA, CODCLIENTE, VALOR_ORIGINAL, VALOR_PAGO) "
                                           "values ('R00001', 'NF%1', '000005', 100, %2)").arg(codigo).arg(k.pago))
                .executar();
        c.confirmar();
        // Taken after the case's own setup, so the comparison shows only what the click changed.
        const QString antes = rastro();
        t->Filtrar();
        liberar = k.liberar;
        pedidos.clear();
        // Some cases never reach the dialog and leave the timer armed; the next call disarms it.
        responderConfirmacao(k.confirmar);
        t->bcancelar->click();
        EXPECT_EQ(mensagens(), k.mensagens);
        EXPECT_EQ(pedidos, k.pedidos);
        EXPECT_EQ(rastro(), antes);
        // Compares the header with the values the case wrote, as a check that does not depend on
        // the trace taken before.
        EXPECT_EQ(linhas(QStringLiteral("select NFE_SITUACAO || '/' || SITUACAO || '/' || coalesce(MOTIVO, '-') from "
                                        "c000061 where CODIGO = '%1'").arg(codigo)),
                  QStringLiteral("%1/%2/-").arg(k.nfe).arg(k.situacao));
    }
    EXPECT_TRUE(vendasCanceladas.isEmpty());
}

// Sent and not answered: the key is queried first. Authorised, the invoice takes state 6 and nothing else moves;
// unknown to the authority, it is cancelled here; the query failing cancels nothing.
TEST_F(CancelamentoNota, EnviadaConsultaAChaveAntes) {
    // The key carries the invoice's real number and the CNPJ of the test certificate, so it is
    // well formed for the query.
    const QString chave = nfe::GerarChaveAcesso(35, nfe::DataHora(2026, 12, 1), teste::kCnpjCertificadoSefaz, 1,
                                                numero.toInt(), 1, 0);
    db::Conexao& c = core::frmmodulo().Conexao;
    // The test creates no XML file at this path. The key is part of the file name, and the request
    // checked below must contain it.
    db::Consulta(c, QStringLiteral("update c000061 set NFE_SITUACAO = 5, NFE_XML = 'C:\\NFE\\%1-nfe.xml' where "
                                   "CODIGO = '%2'").arg(chave, codigo))
        .executar();
    c.confirmar();
    const QString antes = rastro();
    auto t = abrir("0");
    // no answer at all
    servidor->definirModo(teste::ServidorSefaz::Modo::FecharAposLer);
    // The server reads the request and closes without answering. No confirmation is armed, because
    // the flow must end before that dialog.
    t->bcancelar->click();
    QStringList m = mensagens();
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].startsWith(u("erro Erro: Não foi possível consultar a nota fiscal na SEFAZ:\n"))) << m[0].toStdString();
    EXPECT_TRUE(m[0].endsWith(u("\nO cancelamento não foi feito."))) << m[0].toStdString();
    EXPECT_EQ(rastro(), antes);
    // authorised
    servidor->definirModo(teste::ServidorSefaz::Modo::Responder);
    servidor->responder(kAcaoConsulta, {teste::respostaSituacaoSefaz(100, u("Autorizado o uso da NF-e"), chave)});
    t->bcancelar->click();
    EXPECT_EQ(mensagens(), QStringList{u("aviso Atenção: Esta nota fiscal foi autorizada pela SEFAZ e não pode ser "
                                         "cancelada localmente. Cancele-a na SEFAZ pelo botão \"Cancelar\".")});
    // The only difference allowed is NFE_SITUACAO going from 5 to 6.
    EXPECT_EQ(rastro(), QString(antes).replace(u("1/-/5/-"), u("1/-/6/-")));
    // Two requests: the one left unanswered and the one answered as authorised.
    EXPECT_EQ(corpos(u("/ws/consulta")).size(), 2);
    EXPECT_TRUE(corpos(u("/ws/consulta")).last().contains(chave));
    // unknown to the authority: cancelled here
    estado(5);
    t->Filtrar();
    servidor->responder(kAcaoConsulta, {teste::respostaSituacaoSefaz(217, u("Rejeicao: NF-e nao consta na base de "
                                                                            "dados da SEFAZ"), chave)});
    // Armed only now, as this is the first of the three attempts that gets as far as the
    // confirmation.
    responderConfirmacao(true);
    t->bcancelar->click();
    EXPECT_EQ(rastro(), QStringLiteral("2/C/8/ 10 1 2 0"));
}

// A note sent and not answered may be authorised: the delete refuses it before asking for the release.
TEST_F(CancelamentoNota, EnviadaNaoSeExclui) {
    // Set before abrir, so the list loads the invoice already in state 5.
    estado(5);
    const QString antes = rastro();
    auto t = abrir("0");
    t->bexcluir->click();
    EXPECT_EQ(mensagens(), QStringList{u("erro Atenção: ") + QString::fromUtf8(fiscal::kNotaEnviadaSemRetorno)});
    EXPECT_TRUE(pedidos.isEmpty());
    EXPECT_EQ(rastro(), antes);
}

// For the sales manager: the list opens on the invoice; cancelled there, it closes and says so, and the sale is
// left to the caller.
TEST_F(CancelamentoNota, AbertaPelaVendaDevolveSeCancelou) {
    db::Conexao& c = core::frmmodulo().Conexao;
    db::Consulta(c, QStringLiteral("insert into c000048 (CODIGO, DATA, NUMERO_CUPOM_FISCAL, SITUACAO) values "
                                   "('V00001', current_date, '%1', 1)").arg(numero))
        .executar();
    c.confirmar();
    // abrir is not used here because cancelarNotaDaVenda creates its own list; the NF-e setting is
    // therefore made by hand.
    core::frmmodulo().config.vusa_nfe = QStringLiteral("0");
    QString numeroAtual;
    bool fechou = false;
    // Runs once the list's modal loop starts, since cancelarNotaDaVenda does not return until the
    // list closes. An ASSERT in here leaves only the lambda.
    QTimer::singleShot(0, [&] {
        auto* lista = qobject_cast<Tfrmnotafiscal_menu*>(QApplication::activeModalWidget());
        ASSERT_NE(lista, nullptr);
        numeroAtual = lista->notaAtual() ? lista->notaAtual()->numero : QString();
        QObject::connect(lista, &QDialog::finished, [&] { fechou = true; });
        responderConfirmacao(true);
        lista->bcancelar->click();
        // Closes the list if it stayed open, so a failure shows in EXPECT_TRUE(fechou) instead of
        // hanging the run.
        if (!fechou)
            lista->reject();
    });
    EXPECT_TRUE(fiscal::cancelarNotaDaVenda(nullptr, numero));
    EXPECT_EQ(numeroAtual, numero);
    EXPECT_TRUE(fechou);
    // Sale V00001 carries this number, yet the hook was not called, because the caller handles the
    // sale itself.
    EXPECT_TRUE(vendasCanceladas.isEmpty());
    EXPECT_EQ(rastro(), QStringLiteral("2/C/8/ 10 1 2 0"));
    // closed without cancelling
    estado(3);
    QTimer::singleShot(0, [] { qobject_cast<QDialog*>(QApplication::activeModalWidget())->reject(); });
    // The invoice still has SITUACAO 2 from the first part, but the result is false: it tells
    // whether this opening cancelled it, not whether it is cancelled.
    EXPECT_FALSE(fiscal::cancelarNotaDaVenda(nullptr, numero));
}

}  // namespace
