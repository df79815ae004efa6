/*
 * Lets the user pick a receipt model and sends the receipt of a payment either to the roll printer
 * as raw output or to the report output as an A4 document. The constructor takes over the receipt
 * data and fills the model list; imprimir then uses the chosen list position to decide which
 * builder gets that data. A print error it catches leaves the dialog open with the same data, so
 * another model can be tried, while every other path closes it as accepted.
 */
#include "financeiro/ui/recebimento_recibo.h"

#include "core/dialogos.h"
#include "platform/impressora_bruta.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace financeiro {

namespace {

void naoImplementada() {
    core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Função não Implementada!"));
}

}  // namespace

Tfrmcontasreceber_recibo::Tfrmcontasreceber_recibo(DadosRecibo dados, QWidget* pai)
    : QDialog(pai), d_(std::move(dados)) {
    setObjectName(QStringLiteral("frmcontasreceber_recibo"));
    setWindowTitle(QStringLiteral("Aviso de Impressão"));
    combo_modelo = new QComboBox(this);
    combo_modelo->setObjectName(QStringLiteral("combo_modelo"));
    combo_modelo->addItems({QStringLiteral("01 - Recibo - ECF"), QStringLiteral("02 - Bobina"),
                            QStringLiteral("03 - Papel A4 - Laser / Tinta")});
    // The preset is a list index, not the number in the label: 1 selects "02 - Bobina". A value
    // outside 0 to 2, such as 3 or -1, falls back to the first model.
    combo_modelo->setCurrentIndex(d_.modeloPadrao >= 0 && d_.modeloPadrao < 3 ? d_.modeloPadrao : 0);
    evias = new QSpinBox(this);
    evias->setObjectName(QStringLiteral("evias"));
    evias->setRange(0, 100);
    evias->setValue(1);
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Modelo:"), combo_modelo);
    f->addRow(QStringLiteral("Vias:"), evias);
    bgravar = new QPushButton(QStringLiteral("Imprimir"), this);
    bgravar->setObjectName(QStringLiteral("bgravar"));
    bcancelar = new QPushButton(QStringLiteral("ESC | Fechar"), this);
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    auto* bl = new QHBoxLayout;
    bl->addStretch();
    bl->addWidget(bgravar);
    bl->addWidget(bcancelar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(f);
    l->addLayout(bl);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmcontasreceber_recibo::imprimir);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    combo_modelo->installEventFilter(this);
    evias->installEventFilter(this);
    resize(360, 130);
    combo_modelo->setFocus();
}

// Enter on the model or copies field only moves the focus to the print button. Consuming the key
// keeps it from QDialog, which would otherwise click its default button.
bool Tfrmcontasreceber_recibo::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            bgravar->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

// The case numbers follow the order in which the constructor fills combo_modelo, so both must
// change together. Leaving the switch by break reaches accept(), while return keeps the dialog
// open.
void Tfrmcontasreceber_recibo::imprimir() {
    switch (combo_modelo->currentIndex()) {
    case 1:
        evias->setValue(1);
        try {
            // A valid date from the caller is kept; today only fills a gap, and then stays in d_
            // for later attempts.
            d_.bobina.hoje = d_.bobina.hoje.isValid() ? d_.bobina.hoje : QDate::currentDate();
            platform::imprimirBruto(d_.porta, montarReciboBobina(d_.bobina));
        } catch (const platform::ErroImpressora& e) {
            // the port could not be opened: the user may pick another model
            core::dialogos().erro(QStringLiteral("Erro"), e.texto());
            return;
        }
        break;
    case 2: {
        if (d_.bobina.convenio) {
            naoImplementada();
            break;
        }
        try {
            // The throw lands in the core::Erro handler below, so a null connection is reported
            // like a failed report and is never dereferenced.
            if (!d_.Conexao || !d_.ConexaoLocal)
                throw core::Erro(QStringLiteral("Banco de relatórios indisponível."));
            d_.a4.hoje = d_.a4.hoje.isValid() ? d_.a4.hoje : QDate::currentDate();
            const platform::Documento doc = montarReciboA4(*d_.Conexao, *d_.ConexaoLocal, d_.a4);
            if (platform::saida()) {
                platform::OpcoesSaida o;
                o.titulo = QStringLiteral("Recibo de Pagamento");
                platform::saida()(doc, o);
            }
        } catch (const platform::ErroRelatorio& e) {
            core::dialogos().erro(QStringLiteral("Erro"), e.texto());
            return;
        } catch (const core::Erro& e) {
            core::dialogos().erro(QStringLiteral("Erro"), e.texto());
            return;
        } catch (const std::exception& e) {
            core::dialogos().erro(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
            return;
        }
        break;
    }
    default:
        naoImplementada();
        break;
    }
    accept();
}

}  // namespace financeiro
