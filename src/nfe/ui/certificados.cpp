// The certificate choice and the token PIN prompt.
#include "nfe/ui/certificados.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QTableWidget>
#include <QVBoxLayout>

namespace nfe::ui {

// Two modal prompts, a certificate table and a password input, return plain values: a row index or
// -1, a text or an empty one. ligarDialogos stores them as callbacks in the TDFeSSL object, which
// is how that layer reaches the user. Rows are filled in list order and never sorted, so the
// table's current row serves directly as the index into the caller's list; turning sorting on
// would break that.
int escolherCertificado(QWidget* pai, const std::vector<InfoCertificado>& certificados) {
    QDialog d(pai);
    d.setObjectName(QStringLiteral("frmSelecionarCertificado"));
    d.setWindowTitle(QStringLiteral("Selecione o Certificado Digital"));
    auto* tabela = new QTableWidget(static_cast<int>(certificados.size()), 5, &d);
    tabela->setObjectName(QStringLiteral("gridCertificados"));
    tabela->setHorizontalHeaderLabels({QStringLiteral("Titular"), QStringLiteral("CNPJ/CPF"), QStringLiteral("Validade"),
                                       QStringLiteral("Número de Série"), QStringLiteral("Origem")});
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->verticalHeader()->hide();
    // Read once so that the rows are all judged against the same instant. The comparison is
    // between instants; only the text shown is converted to local time.
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < tabela->rowCount(); ++i) {
        const InfoCertificado& c = certificados[static_cast<size_t>(i)];
        const QString validade = c.Validade.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")) +
                                 (c.Validade < agora ? QStringLiteral(" (vencido)") : QString());
        const QStringList valores = {c.Titular, c.CNPJ, validade, c.NumeroSerie, c.Origem};
        for (int k = 0; k < valores.size(); ++k)
            tabela->setItem(i, k, new QTableWidgetItem(valores[k]));
    }
    tabela->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int k = 1; k < 5; ++k)
        tabela->horizontalHeader()->setSectionResizeMode(k, QHeaderView::ResizeToContents);
    // Preselecting the first row lets Ok answer 0 straight away. With an empty list no row is
    // current, so even Ok returns -1, the same as a cancel.
    if (tabela->rowCount() > 0)
        tabela->selectRow(0);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    QObject::connect(botoes, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    // The click has already made its row current, so accepting here returns the row under the
    // mouse.
    QObject::connect(tabela, &QTableWidget::cellDoubleClicked, &d, &QDialog::accept);
    auto* l = new QVBoxLayout(&d);
    l->addWidget(tabela);
    l->addWidget(botoes);
    d.resize(960, 320);
    if (d.exec() != QDialog::Accepted)
        return -1;
    return tabela->currentRow();
}

QString pedirPin(QWidget* pai, const QString& token) {
    bool ok = false;
    const QString pin = QInputDialog::getText(pai, QStringLiteral("Certificado Digital A3"),
                                              QStringLiteral("PIN do token ") + token + u':', QLineEdit::Password, {},
                                              &ok);
    // Ok with nothing typed also gives an empty text, so callers cannot tell it from a cancel.
    return ok ? pin : QString();
}

void ligarDialogos(TDFeSSL& ssl, QWidget* pai) {
    // The callbacks may outlive the window. QPointer turns null when the widget is destroyed, and
    // the dialogs then open without a parent instead of using a dangling pointer.
    QPointer<QWidget> dono(pai);
    ssl.OnSelecionarCertificado = [dono](const std::vector<InfoCertificado>& lista) {
        return escolherCertificado(dono, lista);
    };
    ssl.OnPedirPIN = [dono](const QString& token) { return pedirPin(dono, token); };
}

}  // namespace nfe::ui
