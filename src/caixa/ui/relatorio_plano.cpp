/*
 * Lets the user pick the order of the chart of accounts report and see it laid out. The
 * constructor builds the form and sets a default for mostrar; visualizar then generates the
 * document over the module's two connections and hands it to mostrar. A report or database error
 * is shown as a message and ends the run before mostrar is reached.
 */
#include "caixa/ui/relatorio_plano.h"

#include "caixa/relatorio_plano.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "db/erro.h"
#include "platform/ui/visualizador.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace caixa {

Tfrmlista_planocontas2::Tfrmlista_planocontas2(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmlista_planocontas2"));
    setWindowTitle(QStringLiteral("PLANO DE CONTAS | Relatórios"));
    mostrar = [this](const platform::Documento& doc) { platform::visualizarRelatorio(this, doc, windowTitle()); };
    auto* raiz = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    cbrelatorio = new QComboBox;
    cbrelatorio->addItem(QStringLiteral("RELAÇÃO"));
    cbrelatorio->setMinimumWidth(320);
    cbordem = new QComboBox;
    cbordem->addItems({QStringLiteral("CLASSIFICACAO"), QStringLiteral("CONTA")});
    form->addRow(QStringLiteral("Relatório:"), cbrelatorio);
    form->addRow(QStringLiteral("Ordem:"), cbordem);
    raiz->addLayout(form);
    auto* botoes = new QHBoxLayout;
    bvisualizar = new QPushButton(QStringLiteral("Visualizar"));
    beditar = new QPushButton(QStringLiteral("Editar"));
    bfechar = new QPushButton(QStringLiteral("ESC | Fechar"));
    // Buttons in a QDialog are auto-default unless told otherwise, so Enter pressed in a combo
    // could click one of them.
    for (QPushButton* b : {bvisualizar, beditar, bfechar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    beditar->hide();
    raiz->addStretch();
    raiz->addLayout(botoes);
    connect(bvisualizar, &QPushButton::clicked, this, [this] { visualizar(); });
    connect(beditar, &QPushButton::clicked, this, [this] { editar(); });
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    resize(480, sizeHint().height());
}

void Tfrmlista_planocontas2::visualizar() {
    // The entry's text selects the report, so it must match the one added in the constructor
    // letter for letter. Another entry would need its own branch here, or the button would
    // silently do nothing.
    if (cbrelatorio->currentText() != QStringLiteral("RELAÇÃO"))
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    platform::Documento doc;
    try {
        // The text of the chosen order entry is itself the argument, so rewording an entry changes
        // what the generator receives.
        doc = gerarRelatorioPlano(m.Conexao, m.ConexaoLocal, cbordem->currentText());
    } catch (const platform::ErroRelatorio& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    }
    // mostrar is public and may be replaced or emptied; calling an empty std::function would
    // throw.
    if (mostrar)
        mostrar(doc);
}

void Tfrmlista_planocontas2::editar() { core::editarRelatorio(QStringLiteral("rel\\f000035.fr3")); }

}  // namespace caixa
