/*
 * Asks how a down payment is received and turns the answer into a payment type. Each of the three
 * choices can be made by its button or its function key, and both routes end in escolher, which
 * records the value and closes the dialog.
 */
#include "financeiro/ui/formas.h"

#include "financeiro/plano.h"

#include <QAction>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace financeiro {

TfrmFormas::TfrmFormas(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmFormas"));
    setWindowTitle(QStringLiteral("Tipo Entrada"));
    auto* painel = new QGroupBox(QStringLiteral("Formas de Pagamento"), this);
    auto* botoes = new QVBoxLayout(painel);
    bdinheiro = new QPushButton(QStringLiteral("F1 - À Vista / Dinheiro"), painel);
    bcheque = new QPushButton(QStringLiteral("F2 - Cheque à Vista"), painel);
    bdebito = new QPushButton(QStringLiteral("F3 - Cartão de Débito"), painel);
    const struct {
        QPushButton* botao;
        const char* menu;
        Qt::Key tecla;
        const char* valor;
    } formas[] = {{bdinheiro, "Dinheiro", Qt::Key_F1, "1"},
                  {bcheque, "Cheque a Vista", Qt::Key_F2, "2"},
                  {bdebito, "Cartão Débito", Qt::Key_F3, "3"}};
    // Each table entry makes a button and an action that share one value, so a new choice needs
    // only a new entry.
    for (const auto& f : formas) {
        f.botao->setMinimumHeight(36);
        botoes->addWidget(f.botao);
        const QString valor = QString::fromLatin1(f.valor);
        connect(f.botao, &QPushButton::clicked, this, [this, valor] { escolher(valor); });
        auto* acao = new QAction(QString::fromUtf8(f.menu), this);
        acao->setShortcut(QKeySequence(f.tecla));
        acao->setShortcutContext(Qt::WindowShortcut);
        connect(acao, &QAction::triggered, this, [this, valor] { escolher(valor); });
        // The shortcut works only once the action belongs to the widget; with the window context
        // it then fires whichever button has the focus.
        addAction(acao);
    }
    auto* l = new QVBoxLayout(this);
    l->addWidget(painel);
    setMinimumWidth(260);
}

void TfrmFormas::escolher(const QString& valor) {
    escolha = valor;
    accept();
}

QString escolherTipoEntrada(QWidget* pai) {
    TfrmFormas formas(pai);
    // The result of exec is ignored: a cancelled dialog still yields a type, and the caller cannot
    // tell it from a choice of cash.
    formas.exec();
    return tipoDaEntrada(formas.escolha);
}

}  // namespace financeiro
