/*
 * Lets the user pick a fiscal coupon by number and printer and turns it into a new invoice held in
 * memory. The first showing fills the printer list; importar then normalises the number, calls
 * importarCupomFiscal with the invoice data in tela_ and keeps the result in importado_ before
 * accepting. A refusal or an error leaves the dialog open for another attempt, with importado_
 * still empty. The caller should therefore test importado() before using it.
 */
#include "fiscal/ui/notafiscal_importacupom.h"

#include "core/dialogos.h"
#include "core/modulo.h"
#include "db/erro.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace fiscal {

namespace {
// The focused box's colour (the Delphi value 10550008).
const QString kFoco = QStringLiteral("background-color: rgb(248, 250, 160)");
}  // namespace

Tfrmnotafiscal_importacupom::Tfrmnotafiscal_importacupom(NotaSaida tela, QWidget* pai)
    : QDialog(pai), tela_(std::move(tela)) {
    setObjectName(QStringLiteral("frmnotafiscal_importacupom"));
    setWindowTitle(QStringLiteral("NOTAS FISCAIS | Importa Cupom Fiscal"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    ecupom = new QLineEdit;
    ecupom->setObjectName(QStringLiteral("ecupom"));
    // The limit also cuts text set by code, while the validator checks only what is typed. Its
    // pattern accepts an empty text, so the box can be cleared.
    ecupom->setMaxLength(6);
    ecupom->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), ecupom));
    f->addRow(QStringLiteral("Cupom :"), ecupom);
    combo_ecf = new QComboBox;
    combo_ecf->setObjectName(QStringLiteral("combo_ecf"));
    combo_ecf->setMinimumWidth(260);
    f->addRow(QStringLiteral("ECF :"), combo_ecf);
    l->addLayout(f);
    barra = new QProgressBar;
    barra->setObjectName(QStringLiteral("barra"));
    barra->setValue(0);
    l->addWidget(barra);
    memo = new QPlainTextEdit;
    memo->setObjectName(QStringLiteral("memo"));
    memo->setReadOnly(true);
    memo->setFocusPolicy(Qt::NoFocus);
    l->addWidget(memo, 1);
    auto* b = new QHBoxLayout;
    b->addStretch();
    bimportar = new QPushButton(QStringLiteral("F3 | Importar"));
    bimportar->setObjectName(QStringLiteral("bimportar"));
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"));
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    b->addWidget(bimportar);
    b->addWidget(bcancelar);
    l->addLayout(b);
    connect(bimportar, &QPushButton::clicked, this, &Tfrmnotafiscal_importacupom::importar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    // The boxes are filtered because Enter would otherwise reach QDialog and press its default
    // button.
    ecupom->installEventFilter(this);
    combo_ecf->installEventFilter(this);
    resize(460, 340);
}

void Tfrmnotafiscal_importacupom::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Qt sends a show event each time the window reappears, and without this guard the printers
    // would be added again.
    if (mostrada_)
        return;
    mostrada_ = true;
    try {
        core::Tfrmmodulo& m = core::frmmodulo();
        combo_ecf->addItems(impressorasFiscaisCupom(m.Conexao));
        m.Conexao.desfazer();
    } catch (const db::Erro& x) {
        // The dialog still opens when the printers cannot be read, with an empty list.
        core::dialogos().erro(QStringLiteral("Erro"), x.texto());
    }
    if (combo_ecf->count() > 0)
        combo_ecf->setCurrentIndex(0);
    ecupom->setFocus();
}

void Tfrmnotafiscal_importacupom::importar() {
    if (ecupom->text().trimmed().isEmpty())
        return;
    // Normalised here as well as on leaving the box, because F3 can start the import while the
    // cursor is still in it.
    ecupom->setText(numeroCupom(ecupom->text()));
    memo->setPlainText(QStringLiteral("Aguarde, Verificando a Exitência da Nota Fiscal!"));
    barra->setValue(0);
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        CupomImportado r =
            importarCupomFiscal(m.Conexao, m.econexao2, tela_, ecupom->text(), serieDaImpressora(combo_ecf->currentText()));
        m.Conexao.desfazer();
        // The import is complete by now, so the bar only follows the listing of its lines. With
        // three lines it goes 1, 2, 3 and then back to 0.
        barra->setMaximum(static_cast<int>(r.linhas.size()));
        for (const QString& linha : r.linhas) {
            memo->appendPlainText(linha);
            barra->setValue(barra->value() + 1);
        }
        barra->setValue(0);
        // Moved only after the loop has read its lines, and before accept, so the caller finds it
        // when exec returns.
        importado_ = std::move(r);
        accept();
    } catch (const RecusaCupom& x) {
        m.Conexao.desfazer();
        core::dialogos().aviso(QStringLiteral("Atenção!"), x.texto());
        // A refused number is cleared so another can be typed. The errors handled below keep it,
        // so the same coupon can be tried again.
        ecupom->clear();
        if (x.motivo() == RecusaCupom::Motivo::JaFaturado)
            memo->clear();
        ecupom->setFocus();
    } catch (const core::Erro& x) {
        m.Conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Erro"), x.texto());
    } catch (const db::Erro& x) {
        m.Conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Erro"), x.texto());
    }
}

bool Tfrmnotafiscal_importacupom::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::FocusIn && alvo == ecupom)
        ecupom->setStyleSheet(kFoco);
    else if (e->type() == QEvent::FocusOut && alvo == ecupom) {
        // An empty style sheet gives the box its normal look back.
        ecupom->setStyleSheet(QString());
        if (!ecupom->text().trimmed().isEmpty())
            ecupom->setText(numeroCupom(ecupom->text()));
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // In the number box Enter jumps straight to the import button, passing over the printer;
        // in the printer box it moves to the next control. Returning true keeps the key from going
        // any further.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (alvo == ecupom) {
                if (!ecupom->text().trimmed().isEmpty())
                    ecupom->setText(numeroCupom(ecupom->text()));
                bimportar->setFocus();
            }
            else
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

void Tfrmnotafiscal_importacupom::keyPressEvent(QKeyEvent* e) {
    // Keys the focused control does not use come up to the dialog, so F3 works from the boxes and
    // the buttons alike. The rest, Escape included, keeps QDialog's handling.
    if (e->key() == Qt::Key_F3) {
        importar();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace fiscal
