/*
 * Asks for the invoice number, its amount and an order number in a modal dialog, then sends one
 * page duplicate per instalment to the report output. duplicatasEmPagina runs the dialog, reads
 * the fields back through its accessors once it has closed, and joins them with the issuer, the
 * client and the plan rows. The database work ends in confirmar before the output starts, or in
 * desfazer when an exception arrives.
 */
#include "prevenda/ui/duplicata_impressao.h"

#include "core/configuracoes.h"
#include "core/dialogos.h"
#include "core/indisponivel.h"
#include "core/numeros.h"
#include "core/ui/teclado.h"
#include "financeiro/duplicata_receber.h"
#include "platform/relatorio.h"
#include "prevenda/prevenda.h"
#include "vendas/ui/apoio_telas_venda.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace prevenda {

using core::Moeda;

TfrmDuplicata_Impressao::TfrmDuplicata_Impressao(const QString& numero, Moeda valor, QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmduplicata_impressao"));
    setWindowTitle(QStringLiteral("Duplicata - Impressão"));
    // no way out but OK: the window's close button keeps the values too
    enumero = new QLineEdit(numero, this);
    evalor = new QLineEdit(core::textoMascara(valor, QStringLiteral("###,###,##0.00")), this);
    core::campoNumerico(evalor);
    eordem = new QLineEdit(this);
    core::campoNumerico(eordem);
    // a whole number under the mask ###,###,##0
    eordem->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]{0,11}")), eordem));
    bok = new QPushButton(QStringLiteral("OK"), this);
    // Keeps the dialog from treating OK as its automatic default button, so Enter in a field is
    // left to eventFilter.
    bok->setAutoDefault(false);
    auto* fatura = new QGroupBox(QStringLiteral("Fatura"), this);
    auto* gf = new QGridLayout(fatura);
    gf->addWidget(new QLabel(QStringLiteral("Número:")), 0, 0);
    gf->addWidget(enumero, 0, 1);
    gf->addWidget(new QLabel(QStringLiteral("Valor:")), 1, 0);
    gf->addWidget(evalor, 1, 1);
    auto* duplicata = new QGroupBox(QStringLiteral("Duplicata"), this);
    auto* gd = new QGridLayout(duplicata);
    gd->addWidget(new QLabel(QStringLiteral("Nº de Ordem:")), 0, 0);
    gd->addWidget(eordem, 0, 1);
    auto* l = new QVBoxLayout(this);
    l->addWidget(fatura);
    l->addWidget(duplicata);
    l->addWidget(bok, 0, Qt::AlignRight);
    connect(bok, &QPushButton::clicked, this, &QDialog::accept);
    for (QLineEdit* e : {enumero, evalor, eordem})
        e->installEventFilter(this);
    enumero->setFocus();
}

// Makes Enter walk the fields as Tab does, with the order number leading straight to OK. Returning
// true consumes the key, so neither the field nor the dialog acts on it as well.
bool TfrmDuplicata_Impressao::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (alvo == eordem)
                bok->setFocus();
            else
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

QString TfrmDuplicata_Impressao::numero() const { return enumero->text().trimmed(); }

// An amount that deDigitado cannot read comes back as an empty string, not as zero.
QString TfrmDuplicata_Impressao::valor() const {
    const std::optional<Moeda> v = Moeda::deDigitado(evalor->text().trimmed());
    return v ? core::textoMascara(*v, QStringLiteral("###,###,##0.00")) : QString();
}

// The dots must go before the conversion, since toLongLong rejects them: "1.234" gives 1234, which
// numeroDuplicata pads to 001234. An empty field gives 0. The validator's 11 characters fit a
// qint64 even when all are digits.
qint64 TfrmDuplicata_Impressao::ordem() const {
    QString t = eordem->text();
    t.remove(QLatin1Char('.'));
    return t.trimmed().toLongLong();
}

void duplicatasEmPagina(QWidget* pai, db::Conexao& conexao, const std::vector<financeiro::LinhaPlano>& plano,
                        const QString& numero, Moeda total, const QString& codcliente, const QDate& dataCaixa) {
    TfrmDuplicata_Impressao dialogo(numero, total, pai);
    // The result of exec is not tested, so Esc or the close button goes on to print just as OK
    // does.
    dialogo.exec();
    try {
        // A missing issuer or client does not stop the printing: a default-constructed record
        // takes its place.
        const core::Emitente emitente = core::lerEmitente(conexao).value_or(core::Emitente());
        const financeiro::SacadoDuplicata sacado =
            financeiro::lerSacadoDuplicata(conexao, codcliente).value_or(financeiro::SacadoDuplicata());
        // The typed number and amount go only into the invoice reference; the plan rows are passed
        // on as they came.
        const platform::Documento doc = financeiro::documentoDuplicatas(
            conexao, folhasDuplicata(emitente, sacado, plano, dataCaixa, dialogo.ordem(),
                                     {dialogo.numero(), dialogo.valor(), QString()}));
        conexao.confirmar();
        // The output can be unset, so it is tested before the call; by then the document is
        // already built, and data errors have surfaced first.
        if (!platform::saida()) {
            core::funcaoIndisponivel();
            return;
        }
        platform::OpcoesSaida o;
        o.titulo = dialogo.windowTitle();
        platform::saida()(doc, o);
    } catch (const platform::ErroRelatorio& e) {
        conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    } catch (const std::exception& e) {
        conexao.desfazer();
        vendas::apoio::mostrarErro(e);
    }
}

}  // namespace prevenda
