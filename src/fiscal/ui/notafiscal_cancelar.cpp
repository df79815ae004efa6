/*
 * Cancels an output invoice in the local books and, where the settings ask for it, has its number
 * disabled at the tax authority. cancelarNotaDaLista drives the sequence: it rereads the invoice,
 * filters out the states that cannot be cancelled here, asks for release, confirmation and reason,
 * and posts through cancelarNotaSaida before touching the sale or the number. What follows the
 * posting reports its own failures, because the invoice is already cancelled by then. The flag
 * cancelou_venda_nf on the shared module carries the outcome back to cancelarNotaDaVenda. Reads on
 * the shared connection are closed with desfazer before a dialog or web service makes the user
 * wait.
 */
#include "fiscal/ui/notafiscal_cancelar.h"

#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "core/ui/aplicacao.h"
#include "db/erro.h"
#include "fiscal/comandos_nota.h"
#include "fiscal/costuras_nota.h"
#include "fiscal/ui/notafiscal_menu.h"
#include "nfe_servicos/webservices.h"
#include "nfe_servicos/webservices_inutilizacao.h"
#include "nfe_servicos/webservices_recepcao.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace fiscal {

Tfrmnotafiscal_cancelar::Tfrmnotafiscal_cancelar(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmnotafiscal_cancelar"));
    setWindowTitle(QStringLiteral("NOTA FISCAL | Cancelamento "));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(18, 16, 18, 12);
    l->setSpacing(10);
    auto* corpo = new QHBoxLayout;
    corpo->setSpacing(16);
    auto* icone = new QLabel;
    icone->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    icone->setAlignment(Qt::AlignTop);
    corpo->addWidget(icone);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(6);
    auto* pergunta = new QLabel(QStringLiteral("Confirma o cancelamento desta Nota Fiscal?"));
    QFont f = pergunta->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    pergunta->setFont(f);
    auto* atencao = new QLabel(QStringLiteral("Atenção!"));
    atencao->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    textos->addWidget(pergunta);
    textos->addWidget(atencao);
    textos->addWidget(new QLabel(QStringLiteral("Este procedimento é irreversível!")));
    textos->addStretch();
    corpo->addLayout(textos, 1);
    l->addLayout(corpo);
    l->addSpacing(6);
    auto* botoes = new QHBoxLayout;
    bconfirmar = new QPushButton(QStringLiteral("Confirmar"));
    bconfirmar->setObjectName(QStringLiteral("bconfirmar"));
    bretornar = new QPushButton(QStringLiteral("ESC | Retornar"));
    bretornar->setObjectName(QStringLiteral("bretornar"));
    // With autoDefault off here and Retornar as default, Enter falls on Retornar even when
    // Confirmar has the focus. Confirming an irreversible act takes a click or the space bar.
    bconfirmar->setAutoDefault(false);
    bretornar->setDefault(true);
    botoes->addStretch();
    botoes->addWidget(bconfirmar);
    botoes->addWidget(bretornar);
    l->addLayout(botoes);
    // The caller reads the flag after exec, not the dialog's result, so Retornar, Escape and the
    // window's close button all leave it false.
    connect(bconfirmar, &QPushButton::clicked, this, [this] {
        vconfirma_cancelamento = true;
        accept();
    });
    connect(bretornar, &QPushButton::clicked, this, &QDialog::reject);
    for (QPushButton* b : {bconfirmar, bretornar})
        b->setMinimumSize(120, 30);
    setMinimumWidth(460);
    bretornar->setFocus();
}

namespace {

// Asks for the operation at level 4. With no authentication function installed the answer is a
// refusal, and the message is shown here, so callers only have to stop.
bool liberado(const QString& operacao) {
    const core::FuncaoAutentica& autentica = core::autenticaInstalada();
    if (autentica && autentica(operacao, 4))
        return true;
    core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
    return false;
}

// Parar means the user has already been told why, so the caller only refreshes the list and
// leaves.
enum class Consulta { Seguir, Parar };

// A note sent and not answered may have been authorised: cancelling it here and disabling its number would leave
// the authority with an issued note the books call cancelled.
Consulta consultarEnviada(Tfrmnotafiscal_menu& lista, const NotaDoComando& n) {
    const QString chave = chaveDaNota(n);
    // Without a key the authority cannot be asked, and an unknown outcome counts as possibly
    // authorised, so the cancellation stops.
    if (chave.isEmpty()) {
        core::dialogos().erro(QStringLiteral("Atenção"),
                              QStringLiteral("A nota fiscal foi enviada e não tem chave de acesso para consultar a "
                                             "SEFAZ. O cancelamento não foi feito."));
        return Consulta::Parar;
    }
    nfe::TDUVoNFe& componente = lista.componentes.DUVoNFe1;
    // A failed query proves nothing about the note, so it stops the command just as an authorised
    // one does.
    try {
        componente.Consultar(chave);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"),
                              QStringLiteral("Não foi possível consultar a nota fiscal na SEFAZ:\n%1\nO cancelamento "
                                             "não foi feito.")
                                  .arg(core::textoDoErro(e)));
        return Consulta::Parar;
    }
    if (!nfe::NotaAutorizada(componente.WebServices().Consulta().cStat))
        return Consulta::Seguir;
    // The stored state is corrected before the warning. The next local attempt on this invoice
    // then finds Aceita and returns at once, without querying again.
    marcarNotaAceita(core::frmmodulo().Conexao, n.codigo);
    core::dialogos().aviso(QStringLiteral("Atenção"),
                           QStringLiteral("Esta nota fiscal foi autorizada pela SEFAZ e não pode ser cancelada "
                                          "localmente. Cancele-a na SEFAZ pelo botão \"Cancelar\"."));
    return Consulta::Parar;
}

}  // namespace

// This can only clear cancelou_venda_nf, so the caller sets it to true beforehand. When no sale
// carries the number the flag stays as it was.
void cancelarVendaDaNota(const QString& numero) {
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        const auto venda = vendaDaNota(m.Conexao, numero);
        // The sale found is held in a local value, so the read can be closed before cancelarVenda
        // starts its own work.
        m.Conexao.desfazer();
        if (venda && !cancelarVenda(*venda))
            m.cancelou_venda_nf = false;
    } catch (const std::exception& e) {
        m.Conexao.desfazer();
        m.cancelou_venda_nf = false;
        core::dialogos().erro(QStringLiteral("Erro"), core::textoDoErro(e));
    }
}

namespace {

// The cancelled invoice's number disabled at the authority. It follows the commit: a refusal or a failure leaves
// the invoice cancelled and says so.
void inutilizarNumero(Tfrmnotafiscal_menu& lista, const NotaDoComando& n) {
    // The returned bool is dropped because the message window has already given the user the
    // answer.
    inutilizarNumeroDaNota(lista, n, QStringLiteral("A nota fiscal foi cancelada, mas o número não foi inutilizado na "
                                                    "SEFAZ:\n"));
}

}  // namespace

// Both outcomes end in the same message window: an exception gets `falha` as prefix and the error
// icon, while an answer from the authority, whatever its code, is shown with the information icon.
bool inutilizarNumeroDaNota(Tfrmnotafiscal_menu& lista, const NotaDoComando& n, const QString& falha) {
    core::Tfrmmodulo& m = core::frmmodulo();
    QString texto;
    bool feita = false;
    core::TMyIconeMensagemMemo tipo = core::TMyIconeMensagemMemo::icInformacaomm;
    try {
        const InutilizacaoDaNota i = inutilizacaoDaNota(m.Conexao, n);
        m.Conexao.desfazer();
        nfe::TWebServices& ws = lista.componentes.DUVoNFe1.WebServices();
        // The request takes a range, so the invoice's number is given as both first and last: for
        // invoice 120 the range is 120 to 120.
        ws.Inutiliza(i.cnpj, QString::fromLatin1(kJustificativaInutilizacao), i.ano, i.modelo, i.serie, i.numero,
                     i.numero);
        const nfe::TNFeInutilizacao& r = ws.Inutilizacao();
        // InutilizadaSemComprovante has no receipt fields to show, so its Msg replaces them, and
        // it counts as done like code 102. Reason and protocol go in through one arg call, so a
        // percent sign inside the reason is not taken for a placeholder.
        texto = r.InutilizadaSemComprovante
                    ? r.Msg
                    : QStringLiteral("Código: %1\nMotivo: %2\nProtocolo: %3").arg(r.cStat).arg(r.xMotivo, r.Protocolo);
        feita = r.cStat == 102 || r.InutilizadaSemComprovante;
    } catch (const std::exception& e) {
        m.Conexao.desfazer();
        tipo = core::TMyIconeMensagemMemo::icErromm;
        texto = falha + core::textoDoErro(e);
    }
    core::dialogos().Mensagem(QStringLiteral("Inutilização de numeração"), texto, {core::TMyButtons::mbOkmm}, tipo);
    return feita;
}

void cancelarNotaDaLista(Tfrmnotafiscal_menu& lista) {
    // The row only supplies the code. The decisions below use the invoice as stored now, since the
    // list may be out of date.
    const NotaSaidaListada* atual = lista.notaAtual();
    if (!atual)
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    const bool paraVenda = lista.Tag == 100;
    try {
        const auto n = lerNotaDoComando(m.Conexao, atual->codigo);
        m.Conexao.desfazer();
        if (!n) {
            lista.Filtrar();
            return;
        }
        // cancelled at the authority while its reversal here was held back: this finishes it
        const bool estornoPendente = n->nfeSituacao == CanceladaNFe && n->situacao == 1;
        // accepted: cancelled at the authority; cancelled there already: nothing to do
        if (n->nfeSituacao == Aceita || (n->nfeSituacao == CanceladaNFe && !estornoPendente))
            return;
        // denied: the authority keeps it so, and refuses disabling its number
        if (n->nfeSituacao == Rejeitada && n->situacao == 1) {
            core::dialogos().erro(QStringLiteral("Atenção"), QString::fromUtf8(kNotaDenegada));
            return;
        }
        // Asked after the silent exits, so a supervisor is not called for an invoice on which
        // nothing can be done.
        if (!liberado(QStringLiteral("Cancelar NF"))) {
            lista.Filtrar();
            return;
        }
        if (n->situacao != 1) {
            core::dialogos().erro(QStringLiteral("Atenção"), QString::fromUtf8(kNotaJaCancelada));
            lista.Filtrar();
            return;
        }
        // The authority is queried only for a note in state Enviada. The list is refreshed on
        // Parar because the query may have changed the stored state.
        if (n->nfeSituacao == Enviada && consultarEnviada(lista, *n) == Consulta::Parar) {
            lista.Filtrar();
            return;
        }
        Tfrmnotafiscal_cancelar confirmacao(&lista);
        confirmacao.exec();
        if (!confirmacao.vconfirma_cancelamento)
            return;
        // Checked before the reason is asked, so the user does not type one for an invoice that
        // will be refused.
        const bool paga = temPrestacaoPaga(m.Conexao, n->codigo);
        m.Conexao.desfazer();
        if (paga) {
            core::dialogos().erro(QStringLiteral("Aviso"), QString::fromUtf8(kPrestacaoPaga));
            return;
        }
        // A pending reversal reuses the reason already stored. Dismissing the prompt does not
        // return here: it becomes an empty text that is handed to cancelarNotaSaida.
        const QString motivo = estornoPendente
                                   ? n->motivo
                                   : core::dialogos()
                                         .pedirTexto(QStringLiteral("Cancelar NF"),
                                                     QStringLiteral("Informe o motivo do Cancelamento:"), QString(),
                                                     false)
                                         .value_or(QString());
        // read again inside: another workstation may have cancelled, deleted or paid it meanwhile
        cancelarNotaSaida(m.Conexao, n->codigo, motivo,
                          estornoPendente ? OrigemCancelamento::Autoridade : OrigemCancelamento::Local);
        // Reached only when the posting raised nothing. It must come before cancelarVendaDaNota,
        // which may clear it again.
        m.cancelou_venda_nf = true;
        if (!paraVenda)
            cancelarVendaDaNota(n->numero);
        // the number of a note the authority cancelled was used: nothing to disable
        if (!estornoPendente && m.config.vusa_nfe == QLatin1String("1") &&
            (n->modelo.isEmpty() || n->modelo == QLatin1String("55")))
            inutilizarNumero(lista, *n);
    } catch (const RecusaComandoNota& r) {
        // A refusal brings its own title. These handlers return before the accept at the end, so a
        // list opened for a sale stays open after a failure.
        core::dialogos().erro(r.titulo(), r.texto());
        lista.Filtrar();
        return;
    } catch (const core::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        lista.Filtrar();
        return;
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        lista.Filtrar();
        return;
    }
    lista.Filtrar();
    if (paraVenda)
        lista.accept();
}

bool cancelarNotaDaVenda(QWidget* pai, const QString& numero) {
    core::Tfrmmodulo& m = core::frmmodulo();
    // Both fields are set before the list is built. Clearing the flag keeps a true left by an
    // earlier cancellation from being returned as this one's result.
    m.NUMERO_CUPOM_FISCAL = numero;
    m.cancelou_venda_nf = false;
    Tfrmnotafiscal_menu lista(pai);
    lista.Tag = 100;
    lista.exec();
    // The flag decides, not the result of exec, so closing the list without cancelling returns
    // false.
    return m.cancelou_venda_nf;
}

}  // namespace fiscal
