/*
 * Drives the invoice list window through its own buttons and windows, with a test database behind
 * it and a test server answering for the tax authority. Each scenario scripts the server's answers
 * and the dialog replies first, then clicks, then checks the dialogs shown, the requests sent and
 * the rows stored. The shared fixture records dialogs and release requests, and its helpers empty
 * the dialog log on reading, so the order of checks matters. A modal window blocks the click that
 * opens it, so its steps must be queued on a timer before that click.
 */
#include "core/modulo.h"
#include "core/relatorios.h"
#include "core/segredo.h"
#include "fiscal/costuras_nota.h"
#include "fiscal/eventos_nfe.h"
#include "fiscal/ui/correcao.h"
#include "fiscal/ui/inutiliza_numeracao.h"
#include "fiscal/ui/nfe_resposta.h"
#include "fiscal/ui/notafiscal_menu.h"
#include "platform/caminhos.h"
#include "platform/relatorio.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteiro.h"

#include "support/eventos_nfe_teste.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

using fiscal::Tfrmnotafiscal_menu;

QString u(const char* t) { return QString::fromUtf8(t); }

// An accepted invoice of today in the list, the list's component pointed at the test authority.
class EventosLista : public ::testing::Test {
protected:
    teste::BancoTeste banco;
    teste::RoteiroInstalado dialogos;
    QTemporaryDir pasta;
    // Scripted answers must be queued before the click that sends; the requests received stay
    // readable, which lets a test prove that nothing was sent.
    teste::ServidorSefaz servidor{teste::certificadosEventos()};
    QString diretorioAnterior;
    // What the release hook answers; a test sets it to false to play a user without permission.
    bool liberar = true;
    // Each release asked for, as operation and level, for example "Cancelar NF/4". It grows over
    // the whole test, so its length shows which clicks got as far as the release.
    QStringList pedidos;
    QString codigo;
    // A copy read once in SetUp. It keeps the invoice's number, key and XML as first accepted and
    // does not follow later changes in the database.
    fiscal::NotaDoComando nota;
    std::unique_ptr<Tfrmnotafiscal_menu> lista;

    void SetUp() override {
        // The hook captures the fixture, so TearDown has to replace it before the fixture is
        // destroyed.
        core::definirAutentica([this](const QString& operacao, int nivel) {
            pedidos << QStringLiteral("%1/%2").arg(operacao).arg(nivel);
            return liberar;
        });
        diretorioAnterior = platform::sDiretorioAplicacao();
        // An empty temporary folder plays the program's folder, so the event template is absent
        // until a test copies it there.
        platform::definirDiretorioAplicacao(pasta.path());
        core::definirArquivoChaveInstalacao(pasta.filePath(u("ombrisa.chave")));
        // The module is filled while still local and then handed over; from there on it is reached
        // through core::frmmodulo().
        auto m = std::make_unique<core::Tfrmmodulo>();
        m->Conexao.abrir(banco.parametros());
        m->econexao2.abrir(banco.parametros());
        m->conn.abrir(banco.parametros());
        m->config.vusa_nfe = u("1");
        core::definirModulo(std::move(m));
        core::Tfrmmodulo& md = core::frmmodulo();
        teste::prepararLojaNFe(md.Conexao);

        lista = std::make_unique<Tfrmnotafiscal_menu>(nullptr, pasta.filePath(u("ombrisa.ini")));
        lista->show();
        // The component belongs to the list, so the list has to exist before the server can be set
        // on it, and the server has to be set before an invoice is accepted through it.
        nfe::TDUVoNFe& componente = lista->componentes.DUVoNFe1;
        teste::apontarParaSefaz(componente, servidor, pasta.path());
        codigo = teste::notaAceita(md.Conexao, md.econexao2, componente, QDate::currentDate());
        nota = *fiscal::lerNotaDoComando(md.Conexao, codigo);
        md.Conexao.desfazer();
        lista->Filtrar();
        // A fatal failure here keeps the test body from running, which is why the tests may use
        // notaAtual() without checking it again.
        ASSERT_NE(lista->notaAtual(), nullptr);
        ASSERT_EQ(lista->notaAtual()->codigo, codigo);
    }
    void TearDown() override {
        // The window goes first, while the module, the hooks and the folder it was built with are
        // still in place.
        lista.reset();
        platform::definirSaida({});
        nfe::ObterTimeZoneConf().setModoDeteccao(nfe::tzSistema);
        core::definirAutentica({});
        core::definirModulo(nullptr);
        core::definirArquivoChaveInstalacao(QString());
        platform::definirDiretorioAplicacao(diretorioAnterior);
    }

    // Returns the dialogs since the last call as "title: text" and empties the log. A second call
    // in a row gives an empty list, so a result needed twice must be kept in a variable.
    QStringList mensagens() {
        QStringList r;
        for (const teste::ChamadaDialogo& c : dialogos->chamadas) r << c.titulo + u(": ") + c.texto;
        dialogos->chamadas.clear();
        return r;
    }
    // Reads over a connection of its own, so the rows seen are the committed ones, not those
    // pending on the list's connection. Columns come back joined by a bar, as in "1|6".
    QString linhas(const QString& sql) {
        db::Conexao outra;
        outra.abrir(banco.parametros());
        return teste::linhasConsulta(outra, sql);
    }
    // Types the letter's text into the next correction window and presses "&OK" (or leaves it by Esc).
    void corrigirCom(const QString& texto) {
        // Only queues the steps: they run inside the modal window's event loop, once the following
        // click has opened it. The text is captured by value because this method has returned by
        // then.
        QTimer::singleShot(0, [texto] {
            auto* j = qobject_cast<fiscal::TfrmCorrecao*>(QApplication::activeModalWidget());
            ASSERT_NE(j, nullptr);
            EXPECT_EQ(j->focusWidget(), j->memo);
            // Only a null string means leaving the window; an empty but non-null one would be
            // typed and confirmed.
            if (texto.isNull()) {
                j->reject();
                return;
            }
            j->memo->setPlainText(texto);
            j->bok->click();
        });
    }
};

// "CCE" from the list: the letter's window, the registration stored and announced; a refusal announced with
// its code; then "Imprimir CCe" prints the last letter, and a missing template is named.
TEST_F(EventosLista, CartaDeCorrecaoEImpressao) {
    // left by Esc: nothing is sent
    corrigirCom(QString());
    // The click returns only after the queued step has closed the window, so the checks below see
    // the finished result.
    lista->bcce->click();
    EXPECT_TRUE(servidor.requisicoes().empty());
    EXPECT_TRUE(mensagens().isEmpty());
    // a short text is refused in the window, which keeps what was typed
    QTimer::singleShot(0, [this] {
        auto* j = qobject_cast<fiscal::TfrmCorrecao*>(QApplication::activeModalWidget());
        ASSERT_NE(j, nullptr);
        j->memo->setPlainText(u("Peso errado"));
        j->bok->click();
        // Read here, with the window still open, to tie the message to this press of the button
        // and not to the closing.
        EXPECT_EQ(mensagens(), QStringList{u("Atenção: A correção deve ter no mínimo 15 caracteres.")});
        EXPECT_TRUE(j->isVisible());
        EXPECT_EQ(j->memo->toPlainText(), u("Peso errado"));
        // Without this the window would stay open and the click that opened it would not return.
        j->reject();
    });
    lista->bcce->click();
    EXPECT_TRUE(servidor.requisicoes().empty());

    // Two answers are queued and used in order: the first letter gets 135 and is registered, the
    // second gets 573. Both carry 128 for the batch, so it is the status of the event inside that
    // must decide the outcome.
    servidor.responder(u(""), {teste::respostaEventoSefaz(
                                   128, u("Lote de evento processado"),
                                   {teste::registroEvento(135, u("Evento registrado"), nota.chave, "110110", 1)}),
                               teste::respostaEventoSefaz(
                                   128, u("Lote de evento processado"),
                                   {teste::registroEvento(573, u("Rejeição: Duplicidade"), nota.chave, "110110", 2)})});
    corrigirCom(u("Peso líquido correto: 12,5 kg"));
    lista->bcce->click();
    EXPECT_EQ(mensagens(), QStringList{u("Sucesso : Carta de Correção Homologada")});
    // The stored text is the one without accents, "liquido" for the typed "líquido", while the
    // comma in "12,5" stays.
    EXPECT_EQ(linhas(u("select NUMCCE, DESCRICAO from NFE_CCE")), u("1|Peso liquido correto: 12,5 kg"));

    // the authority's refusal: code and reason, nothing stored
    corrigirCom(u("Peso bruto correto: 13,0 kg"));
    lista->bcce->click();
    const QStringList m = mensagens();
    ASSERT_FALSE(m.isEmpty());
    // Only the start is compared, up to the label of the reason; the wording after it is left
    // open.
    EXPECT_TRUE(
        m.front().startsWith(u("Erro : Ocorreu o seguinte erro ao enviar a carta de correção:\nCódigo: 573\n"
                               "Motivo: ")))
        << m.front().toStdString();
    // Still the one row of the first letter, although the refused batch was itself processed.
    EXPECT_EQ(linhas(u("select count(*) from NFE_CCE")), u("1"));

    // the print: the event template beside the program is missing first
    std::vector<platform::Documento> impressos;
    // Captures the printed documents in place of a real output. The callback refers to a local
    // vector, so it must not be called after this test; TearDown removes it.
    platform::definirSaida([&](const platform::Documento& d, const platform::OpcoesSaida&) { impressos.push_back(d); });
    lista->bimprimir_cce->click();
    const QStringList erro = mensagens();
    ASSERT_EQ(erro.size(), 1);
    EXPECT_TRUE(erro[0].startsWith(u("Erro: Erro ao criar/imprimir CCe!\r\nMensagem: "))) << erro[0].toStdString();
    EXPECT_TRUE(impressos.empty());
    // QFile::copy does not create folders, so the target folder has to exist first.
    QDir().mkpath(pasta.filePath(u("nfe/danfe")));
    // OMBRISA_FONTES must name the source tree. If it is unset the path is taken from the current
    // folder, and a template not found there stops the test here.
    ASSERT_TRUE(QFile::copy(QDir(qEnvironmentVariable("OMBRISA_FONTES")).filePath(u("rel/danfe/EVENTOS.xml")),
                            pasta.filePath(u("nfe/danfe/EVENTOS.xml"))));
    lista->bimprimir_cce->click();
    EXPECT_TRUE(mensagens().isEmpty());
    ASSERT_EQ(impressos.size(), 1u);
    QString texto;
    // Joins the text pieces of all pages with a space, so the sentence is found even when the
    // layout breaks it between words.
    for (const auto& pagina : impressos[0].paginas)
        for (const auto& op : pagina) texto += op.texto + u' ';
    EXPECT_TRUE(texto.contains(u("Peso liquido correto: 12,5 kg"))) << texto.toStdString();
}

// "Inutilizar Numeração": two windows at once, each with its own fields; not confirmed, refused fields and a
// refused release keep the window and send nothing; done, the range goes and the window closes.
TEST_F(EventosLista, InutilizacaoDeFaixaEmJanelasProprias) {
    // These windows are not modal, so each click returns at once and no timer is needed; the
    // second click opens another window instead of raising the first.
    lista->binutilizar->click();
    lista->binutilizar->click();
    const auto janelas = lista->findChildren<fiscal::Tfrminutiliza_numeracao*>();
    ASSERT_EQ(janelas.size(), 2);
    for (auto* j : janelas) {
        EXPECT_TRUE(j->isVisible());
        EXPECT_FALSE(j->isModal());
        EXPECT_EQ(j->eano->text(), QString::number(QDate::currentDate().year()));
        EXPECT_EQ(j->eserie->text(), u("1"));
        EXPECT_EQ(j->emodelo->text(), u("55"));
    }
    fiscal::Tfrminutiliza_numeracao* j = janelas[0];
    // A value set only in the other window, checked again at the end to show that the two share no
    // fields.
    janelas[1]->enumero_inicial->setText(u("999"));
    j->enumero_inicial->setText(u("150"));
    // The last character is the letter O, not a zero, so the text is no integer.
    j->enumero_final->setText(u("15O"));
    j->ejustificativa->setText(u("Numeracao pulada por falha no sistema"));

    // With no reply scripted the confirmation counts as refused, which gives two dialogs: the
    // question and the notice of cancellation.
    j->binutilizar->click();  // not confirmed
    EXPECT_EQ(mensagens(), (QStringList{u("Varlento: Confirmar inutilização? ATENÇÃO: APÓS ISSO, ESSA FAIXA DE "
                                          "NÚMEROS NÃO PODERÁ MAIS SER UTILIZADA."),
                                        u("Varlento: Operação Cancelada.")}));
    // The reply is scripted anew for each attempt, as each click asks for the confirmation again.
    dialogos->respostas = {true};
    j->binutilizar->click();
    // Position 0 is the confirmation and position 1 the outcome. value() gives an empty string
    // when the second dialog is missing, so the check fails without reading out of range.
    EXPECT_EQ(mensagens().value(1), u("Atenção: Numero Final inválido: \"15O\" não é um número inteiro."));
    j->enumero_final->setText(u("152"));
    liberar = false;
    dialogos->respostas = {true};
    j->binutilizar->click();
    EXPECT_EQ(mensagens().value(1), u("Erro!: Acesso não permitido!"));
    EXPECT_TRUE(servidor.requisicoes().empty());
    EXPECT_TRUE(j->isVisible());

    liberar = true;
    servidor.responder(teste::kAcaoInutilizacao, {teste::respostaInutilizacao(102, u("Inutilizacao homologada"), 150)});
    dialogos->respostas = {true};
    // Becomes null when the window is destroyed, whereas the plain pointer would be left dangling.
    QPointer<fiscal::Tfrminutiliza_numeracao> fechada(j);
    j->binutilizar->click();
    EXPECT_EQ(mensagens().value(1), u("Varlento: Numeração Inutilizada."));
    // Four clicks but two requests: the unconfirmed click and the one with "15O" stopped before
    // the release, the refused one and the successful one reached it.
    EXPECT_EQ(pedidos, (QStringList{u("Cancelar NF/4"), u("Cancelar NF/4")}));
    ASSERT_EQ(servidor.requisicoes().size(), 1u);
    const QString pedido = QString::fromUtf8(servidor.requisicoes()[0].corpo);
    EXPECT_TRUE(pedido.contains(u("<nNFIni>150</nNFIni><nNFFin>152</nNFFin>"))) << pedido.toStdString();
    EXPECT_TRUE(pedido.contains(u("<CNPJ>12345678000195</CNPJ>")));
    QTest::qWait(0);
    // Deferred deletions take effect only when their events are delivered, so they are delivered
    // here before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fechada.isNull());
    // the other window kept its own fields
    ASSERT_EQ(lista->findChildren<fiscal::Tfrminutiliza_numeracao*>().size(), 1);
    // Still valid to use, because only the first window was destroyed.
    EXPECT_EQ(janelas[1]->enumero_inicial->text(), u("999"));
    janelas[1]->bfechar->click();
}

// "Inutilizar Nota Fiscal Eletronica": the release first, then the justification; the invoice's own number,
// series and year go, the answer is shown and the invoice's states stay.
TEST_F(EventosLista, InutilizacaoDaNotaAtual) {
    liberar = false;
    lista->aInutilizarNota->trigger();
    // The refusal is the only dialog, which proves that the release is asked for before the
    // justification box opens.
    EXPECT_EQ(mensagens(), QStringList{u("Erro!: Acesso não permitido!")});
    liberar = true;
    lista->aInutilizarNota->trigger();  // the justification box cancelled
    EXPECT_EQ(mensagens(), QStringList{u("WebServices Inutilização : Justificativa")});
    // Five characters, below the minimum of 15; the box is the first dialog and the error the
    // second.
    dialogos->textos = {u("curta")};
    lista->aInutilizarNota->trigger();
    EXPECT_EQ(mensagens().value(1), u("Erro: A justificativa deve ter no mínimo 15 caracteres."));
    EXPECT_TRUE(servidor.requisicoes().empty());

    // Taken as an integer, so that the comparison with the request does not depend on how the
    // column pads the number.
    const int numero = nota.numero.toInt();
    servidor.responder(teste::kAcaoInutilizacao,
                       {teste::respostaInutilizacao(102, u("Inutilizacao homologada"), numero)});
    dialogos->textos = {u("Numero pulado por falha no sistema")};
    lista->aInutilizarNota->trigger();
    const QStringList m = mensagens();
    ASSERT_EQ(m.size(), 2);
    EXPECT_TRUE(m[1].startsWith(u("Respostas: "))) << m[1].toStdString();
    EXPECT_TRUE(m[1].contains(u("<cStat>102</cStat>")));
    EXPECT_TRUE(lista->pn_nfe_log->MemoResp->toPlainText().contains(u("<cStat>102</cStat>")));
    ASSERT_EQ(servidor.requisicoes().size(), 1u);
    const QString pedido = QString::fromUtf8(servidor.requisicoes()[0].corpo);
    // The request carries the year by its last two digits: 2031 would give 31.
    EXPECT_TRUE(pedido.contains(u("<ano>%1</ano>").arg(QDate::currentDate().year() % 100)));
    // One argument fills both places, since a single invoice is a range whose first and last
    // numbers are equal.
    EXPECT_TRUE(pedido.contains(u("<serie>1</serie><nNFIni>%1</nNFIni><nNFFin>%1</nNFFin>").arg(numero)));
    EXPECT_EQ(linhas(u("select SITUACAO, NFE_SITUACAO from c000061 where CODIGO = '%1'").arg(codigo)), u("1|6"));
}

// "Cancelar": the release before anything, the two boxes (a cancelled one stops, a batch that is no number is
// named); registered, the answer and its reason are shown, the invoice is cancelled and its sale too.
TEST_F(EventosLista, CancelamentoNaAutoridadeCancelaNotaEVenda) {
    QStringList vendas;
    // Stands in for the cancellation of the sale and records the codes it is given. It refers to a
    // local list, so it is cleared at the end of the test.
    fiscal::definirCancelamentoVenda([&](const QString& codvenda) {
        vendas << codvenda;
        return true;
    });
    core::Tfrmmodulo& m = core::frmmodulo();
    // The sale is tied to the invoice only by NUMERO_CUPOM_FISCAL holding the invoice's number.
    db::Consulta(m.Conexao, u("insert into c000048 (CODIGO, NUMERO_CUPOM_FISCAL, DATA, SITUACAO) values "
                              "('V00001', '%1', current_date, 1)")
                                .arg(nota.numero))
        .executar();
    // Committed, so that the sale is also visible to other connections.
    m.Conexao.confirmar();
    // Clicking a disabled button does nothing, so without this check the steps below could fail
    // for a misleading reason.
    ASSERT_TRUE(lista->bcancelar_nfe->isEnabled());

    liberar = false;
    lista->bcancelar_nfe->click();
    EXPECT_EQ(mensagens(), QStringList{u("Erro!: Acesso não permitido!")});
    liberar = true;
    lista->bcancelar_nfe->click();  // the batch box cancelled
    EXPECT_EQ(mensagens(), QStringList{u("WebServices Eventos: Cancelamento: Identificador de controle do Lote de "
                                         "envio do Evento")});
    // A nullopt entry plays a cancelled box. Two dialogs result, the batch box and the
    // justification box, with no error after them.
    dialogos->textos = {u("1"), std::nullopt};  // the justification box cancelled
    lista->bcancelar_nfe->click();
    EXPECT_EQ(mensagens().size(), 2);
    // The batch number is checked as soon as its box closes: the error is the second dialog, so
    // the justification was never asked for.
    dialogos->textos = {u("um")};
    lista->bcancelar_nfe->click();
    EXPECT_EQ(mensagens().value(1), u("Erro: Lote inválido: \"um\" não é um número inteiro."));
    EXPECT_TRUE(servidor.requisicoes().empty());
    // One release for each of the four clicks so far: refused, batch box cancelled, justification
    // box cancelled, and batch "um".
    EXPECT_EQ(pedidos, QStringList(4, u("Cancelar NF/4")));

    teste::responderCancelamento(servidor, nota.nfeXml, 135, u("Evento registrado e vinculado a NF-e"));
    dialogos->textos = {u("3"), u("Pedido digitado em duplicidade")};
    lista->bcancelar_nfe->click();
    const QStringList msg = mensagens();
    // what happened, not the authority's raw answer, which goes to the answer panel only
    ASSERT_EQ(msg.size(), 3);
    EXPECT_EQ(msg[2], u("Varlento: Evento registrado e vinculado a NF-e"));
    // The justification typed by the user is what ends up in MOTIVO, not the authority's reason.
    EXPECT_EQ(
        linhas(u("select SITUACAO, SITUACAO_A, NFE_SITUACAO, MOTIVO from c000061 where CODIGO = '%1'").arg(codigo)),
        u("2|C|8|Pedido digitado em duplicidade"));
    EXPECT_TRUE(m.cancelou_venda_nf);
    EXPECT_EQ(vendas, QStringList{u("V00001")});
    // the list shows the new state: no second cancellation, no letter
    EXPECT_EQ(lista->notaAtual()->nfeSituacao, 8);
    EXPECT_FALSE(lista->bcancelar_nfe->isEnabled());
    EXPECT_FALSE(lista->bcce->isEnabled());
    fiscal::definirCancelamentoVenda({});
}

// An invoice that no sale carries cancels none; opened for a sale's cancellation, the list closes and leaves the
// sale to the sales manager.
TEST_F(EventosLista, CancelamentoSemVendaOuParaAVenda) {
    QStringList vendas;
    fiscal::definirCancelamentoVenda([&](const QString& codvenda) {
        vendas << codvenda;
        return true;
    });
    core::Tfrmmodulo& m = core::frmmodulo();
    teste::responderCancelamento(servidor, nota.nfeXml, 135, u("Evento registrado e vinculado a NF-e"));
    dialogos->textos = {u("1"), u("Pedido digitado em duplicidade")};
    lista->bcancelar_nfe->click();
    // The flag is set although no sale was found, so it tells that the invoice was cancelled, not
    // that a sale was.
    EXPECT_TRUE(m.cancelou_venda_nf);
    EXPECT_TRUE(vendas.isEmpty());
    EXPECT_TRUE(lista->isVisible());

    const QString outra = teste::notaAceita(m.Conexao, m.econexao2, lista->componentes.DUVoNFe1, QDate::currentDate());
    const auto n = fiscal::lerNotaDoComando(m.Conexao, outra);
    // This sale does match the second invoice, so the hook staying silent further down comes from
    // the way the list was opened and not from a missing sale.
    db::Consulta(m.Conexao, u("insert into c000048 (CODIGO, NUMERO_CUPOM_FISCAL, DATA, SITUACAO) values "
                              "('V00002', '%1', current_date, 1)")
                                .arg(n->numero))
        .executar();
    m.Conexao.confirmar();
    lista->Filtrar();
    // The list is searched by the number in column 1, because the accepted invoice's row position
    // is not fixed.
    for (int r = 0; r < lista->grid->rowCount(); ++r)
        if (lista->grid->item(r, 1)->text() == n->numero)
            lista->grid->setCurrentCell(r, 1);
    ASSERT_EQ(lista->notaAtual()->codigo, outra);
    // Marks the list as opened for a sale's cancellation; the earlier cancellation ran without it
    // and left the window open.
    lista->Tag = 100;
    // The first cancellation left the flag set, so it is lowered to show that the second one
    // raises it.
    m.cancelou_venda_nf = false;
    teste::responderCancelamento(servidor, n->nfeXml, 135, u("Evento registrado e vinculado a NF-e"));
    dialogos->textos = {u("1"), u("Venda cancelada pelo gerente")};
    lista->bcancelar_nfe->click();
    EXPECT_TRUE(m.cancelou_venda_nf);
    EXPECT_TRUE(vendas.isEmpty());
    EXPECT_FALSE(lista->isVisible());
    // The caller that opened the list learns from this result that the cancellation went through.
    EXPECT_EQ(lista->result(), QDialog::Accepted);
    EXPECT_EQ(linhas(u("select NFE_SITUACAO, MOTIVO from c000061 where CODIGO = '%1'").arg(outra)),
              u("8|Venda cancelada pelo gerente"));
    fiscal::definirCancelamentoVenda({});
}

}  // namespace
