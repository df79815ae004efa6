/*
 * Holds two small dialogs around a sale's invoice. The first turns a stored sale into an invoice
 * and reports the outcome, whether by button, context menu or F12. The second asks for an invoice
 * number and leaves it both in the dialog and in the shared sale context, from where other screens
 * can read it.
 */
#include "vendas/ui/venda_nota_fiscal.h"

#include "caixa/movimento_caixa.h"
#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "vendas/contexto.h"
#include "vendas/itens_venda.h"
#include "vendas/nota_venda.h"

#include <QAction>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vendas {

Tfrmvenda_impressao::Tfrmvenda_impressao(const QString& codigoVenda, QWidget* pai)
    : QDialog(pai), codigoVenda_(codigoVenda) {
    setObjectName(QStringLiteral("frmvenda_impressao"));
    setWindowTitle(QStringLiteral("Impressão Fiscal"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Modo de Faturamento"), this));
    bnota = new QPushButton(QStringLiteral("F12 | Nota Fiscal"), this);
    bnota->setObjectName(QStringLiteral("bnota"));
    bnota->setMinimumHeight(48);
    l->addWidget(bnota);
    connect(bnota, &QPushButton::clicked, this, &Tfrmvenda_impressao::TPNota_FiscalClick);
    // the popup entry "NFe"; F12 itself is taken in keyPressEvent
    auto* nfe = new QAction(QStringLiteral("NFe\tF12"), this);
    // The tab in the text only shows F12 beside the menu entry and registers no shortcut, so one
    // key press cannot start the conversion twice.
    connect(nfe, &QAction::triggered, this, &Tfrmvenda_impressao::TPNota_FiscalClick);
    addAction(nfe);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void Tfrmvenda_impressao::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F12) {
        TPNota_FiscalClick();
        return;
    }
    // Other keys go on to QDialog, which closes the window on Escape.
    QDialog::keyPressEvent(e);
}

// accept only hides the dialog and ends its loop; the object lives until this method returns, so
// codigoVenda_ can still be read.
void Tfrmvenda_impressao::TPNota_FiscalClick() {
    core::Tfrmmodulo& m = core::frmmodulo();
    // the window closes first: the outcome is told over the sales manager
    accept();
    try {
        const NotaDaVenda nota =
            converterVendaEmNota(m.Conexao, m.econexao2, codigoVenda_, QDateTime::currentDateTime());
        QString titulo = QStringLiteral("Nota Fiscal");
        // The desk's description is just the message title. By now the invoice exists, so a
        // database error here is dropped and "Nota Fiscal" stays as title. An empty desk code
        // falls back to kCaixaGeral.
        try {
            const QString caixa = contextoVenda().cabecalho.lcaixa_codigo;
            if (const auto c = caixa::lerCaixa(m.Conexao, caixa.isEmpty() ? caixa::kCaixaGeral : caixa))
                titulo = c->descricao;
        } catch (const db::Erro&) {
        }
        core::dialogos().Mensagem(titulo, QStringLiteral("Nota fiscal ") + nota.numero +
                                              QStringLiteral(" gerada com sucesso"),
                                  {core::TMyButtons::mbOkmm}, core::TMyIconeMensagemMemo::icInformacaomm);
    } catch (const RecusaVenda& e) {
        core::dialogos().aviso(e.titulo(), e.texto());
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoFalhaNota(e));
    }
}

// Returns once the conversion has ended and its message is closed. The caller gets no result.
void gerarNotaFiscalVenda(QWidget* pai, const QString& codigoVenda) {
    Tfrmvenda_impressao tela(codigoVenda, pai);
    tela.exec();
}

Tfrmvenda_nf::Tfrmvenda_nf(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmvenda_nf"));
    setWindowTitle(QStringLiteral("PEDIDO DE VENDA | Emitir NF"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Número da Nota Fiscal:"), this));
    enf = new QLineEdit(QStringLiteral("000000"), this);
    enf->setObjectName(QStringLiteral("enf"));
    l->addWidget(enf);
    enf->installEventFilter(this);
}

bool Tfrmvenda_nf::eventFilter(QObject* alvo, QEvent* e) {
    if (alvo == enf && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // Only Enter normalises the number to six places; closing in another way keeps the
            // text as typed.
            enf->setText(core::zerarcodigo(enf->text(), 6));
            porEnter_ = true;
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

// accept, Escape and the close button all pass through done, so the number is stored however the
// dialog ends.
void Tfrmvenda_nf::done(int r) {
    vnumero_nf = enf->text();
    contextoVenda().vnumero_nf = vnumero_nf;
    QDialog::done(r);
}

QString pedirNumeroNotaFiscal(QWidget* pai, const QString& proposto) {
    Tfrmvenda_nf tela(pai);
    tela.enf->setText(proposto);
    // The proposal is selected so that typing replaces it. Closed unedited without Enter, the
    // dialog returns it as it came.
    tela.enf->selectAll();
    tela.exec();
    return tela.vnumero_nf;
}

}  // namespace vendas
