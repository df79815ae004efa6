/*
 * Collects a year, model, series, number range and justification, and asks the tax authority to
 * disable that range. Showing the window fills in the current year. Inutilizar then runs in a
 * fixed order: confirmation, reading the fields, supervisor's release, the store's CNPJ and the
 * request itself. The request goes through a component the window only borrows. A finished request
 * closes and destroys the window, while a refusal or handled error leaves it open.
 */
#include "fiscal/ui/inutiliza_numeracao.h"

#include "core/dialogos.h"
#include "core/modulo.h"
#include "db/erro.h"
#include "fiscal/eventos_nfe.h"
#include "fiscal/ui/arrasto_titulo.h"
#include "nfe/erro.h"
#include "nfe_servicos/componente.h"
#include "nfe_servicos/webservices.h"
#include "nfe_servicos/webservices_inutilizacao.h"
#include "produtos/ui/telas_comuns.h"

#include <QDate>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace fiscal {

// `componente_` is a reference to an object owned elsewhere. As the window is not modal and can
// outlast the call that opened it, the component must live until the window is gone.
Tfrminutiliza_numeracao::Tfrminutiliza_numeracao(nfe::TDUVoNFe& componente, QWidget* pai)
    : QDialog(pai, Qt::Window | Qt::FramelessWindowHint), componente_(componente) {
    setObjectName(QStringLiteral("frminutiliza_numeracao"));
    setWindowTitle(QStringLiteral("Inutilização de Numeração"));
    setModal(false);
    // The window destroys itself on closing, so it must be created with `new`, and callers must
    // not use their pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 8);

    ptitulo = new QWidget;
    ptitulo->setObjectName(QStringLiteral("ptitulo"));
    ptitulo->setAutoFillBackground(true);
    ptitulo->setStyleSheet(
        QStringLiteral("#ptitulo { background:#1F3C66; } QLabel { color:white; font-weight:bold; }"));
    auto* lt = new QHBoxLayout(ptitulo);
    lt->setContentsMargins(8, 4, 4, 4);
    lt->addWidget(new QLabel(QStringLiteral("Inutilização de Numeração")), 1);
    bfechar = new QToolButton;
    bfechar->setObjectName(QStringLiteral("bfechar"));
    bfechar->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    bfechar->setAutoRaise(true);
    // Keeps the close button out of the Tab order, and clicking it does not take the focus from a
    // field.
    bfechar->setFocusPolicy(Qt::NoFocus);
    lt->addWidget(bfechar);
    new ArrastoTitulo(this, ptitulo);
    ptitulo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    l->addWidget(ptitulo);

    auto* campos = new QFormLayout;
    campos->setContentsMargins(12, 8, 12, 0);
    // Takes the member pointer by reference and sets it, so each member is valid only after its
    // call. The order of the calls is the order of the rows on screen.
    auto campo = [&](QLineEdit*& e, const char* nome, const QString& rotulo, const QString& valor) {
        e = new QLineEdit(valor);
        e->setObjectName(QString::fromLatin1(nome));
        campos->addRow(rotulo, e);
    };
    // Starts empty because showEvent writes the year.
    campo(eano, "eano", QStringLiteral("Ano"), QString());
    campo(eserie, "eserie", QStringLiteral("Serie"), QStringLiteral("1"));
    campo(emodelo, "emodelo", QStringLiteral("Modelo"), QStringLiteral("55"));
    campo(enumero_inicial, "enumero_inicial", QStringLiteral("Numero Inicial"), QString());
    campo(enumero_final, "enumero_final", QStringLiteral("Numero Final"), QString());
    campo(ejustificativa, "ejustificativa", QStringLiteral("Justificativa"), QString());
    // The field itself enforces the limit: longer typed or pasted text is cut at 255 characters.
    ejustificativa->setMaxLength(255);
    l->addLayout(campos);
    binutilizar = new QPushButton(QStringLiteral("Inutilizar"));
    binutilizar->setObjectName(QStringLiteral("binutilizar"));
    auto* lb = new QHBoxLayout;
    lb->setContentsMargins(12, 0, 12, 0);
    lb->addStretch();
    lb->addWidget(binutilizar);
    l->addLayout(lb);
    l->addStretch();

    connect(bfechar, &QToolButton::clicked, this, &QWidget::close);
    connect(binutilizar, &QPushButton::clicked, this, &Tfrminutiliza_numeracao::Inutilizar);
    resize(420, sizeHint().height());
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

// Runs on each show, so a year typed before the window was hidden is replaced by the current one
// when it is shown again.
void Tfrminutiliza_numeracao::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    eano->setText(QString::number(QDate::currentDate().year()));
    eano->setFocus();
}

void Tfrminutiliza_numeracao::Inutilizar() {
    auto& d = core::dialogos();
    // Asked before anything is read or checked; declining ends here with the fields untouched.
    if (!d.ExibirDialogo(QString::fromUtf8("Confirmar inutilização? ATENÇÃO: APÓS ISSO, ESSA FAIXA DE NÚMEROS NÃO "
                                           "PODERÁ MAIS SER UTILIZADA."),
                         QStringLiteral("Varlento"), 0)) {
        d.ExibirDialogo(QString::fromUtf8("Operação Cancelada."), QStringLiteral("Varlento"), 2);
        return;
    }
    try {
        PedidoInutilizacao p;
        // The numeric fields are converted inside the try, ahead of the supervisor's release: a
        // RecusaEvento raised by one becomes a warning, and nobody is asked to authorise a request
        // that could not be built.
        p.ano = campoInutilizacao(QStringLiteral("Ano"), eano->text());
        p.modelo = campoInutilizacao(QStringLiteral("Modelo"), emodelo->text());
        p.serie = campoInutilizacao(QStringLiteral("Serie"), eserie->text());
        p.inicial = campoInutilizacao(QStringLiteral("Numero Inicial"), enumero_inicial->text());
        p.final = campoInutilizacao(QStringLiteral("Numero Final"), enumero_final->text());
        p.justificativa = ejustificativa->text();
        // an irreversible act at the tax authority: the supervisor's release, as the local cancellation asks
        if (!produtos::operacaoLiberada(QStringLiteral("Cancelar NF")))
            return;
        db::Conexao& c = core::frmmodulo().Conexao;
        // No store code is given, so the CNPJ does not depend on any particular invoice.
        p.cnpj = lojaDaNota(c, QString()).cnpj;
        // Only a read was done, so undoing loses nothing. It ends the transaction before the web
        // request, which may take long.
        c.desfazer();
        const QString resposta = inutilizarNumeracao(componente_, p);
        // Read only after the request, which the flag describes. When it is set, the returned text
        // is shown as a warning in place of the success message, and the window closes just the
        // same.
        if (componente_.WebServices().Inutilizacao().InutilizadaSemComprovante) {
            d.aviso(QStringLiteral("Atenção"), resposta);
            close();
            return;
        }
    } catch (const RecusaEvento& r) {
        // This handler and the two below return without closing, so the user can correct the
        // fields and try again.
        d.aviso(QStringLiteral("Atenção"), r.texto());
        return;
    } catch (const nfe::Erro& e) {
        d.erro(QStringLiteral("Erro"), e.mensagem());
        return;
    } catch (const db::Erro& e) {
        d.erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    d.ExibirDialogo(QString::fromUtf8("Numeração Inutilizada."), QStringLiteral("Varlento"), 2);
    // Closing also schedules the window's destruction, so nothing should use its members after
    // this.
    close();
}

}  // namespace fiscal
