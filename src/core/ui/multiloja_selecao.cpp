// The store selection screen of multi-store mode.
#include "core/ui/multiloja_selecao.h"

#include "core/dialogos.h"
#include "core/modulo.h"
#include "db/erro.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace core {

// The widgets are created without a parent; the layout installed on the dialog gives them one, so
// they are deleted with it.
Tfrmmultiloja_selecao::Tfrmmultiloja_selecao(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmmultiloja_selecao"));
    setWindowTitle(QStringLiteral("Multi Loja - Seleção"));
    auto* l = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Selecione as Lojas"));
    QFont f = titulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    titulo->setFont(f);
    l->addWidget(titulo);
    todas = new QCheckBox(QStringLiteral("Todas"));
    l->addWidget(todas);
    lojas = new QListWidget;
    l->addWidget(lojas, 1);
    auto* botoes = new QHBoxLayout;
    bgravar = new QPushButton(QStringLiteral("F2 | Gravar"));
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"));
    botoes->addStretch();
    botoes->addWidget(bgravar);
    botoes->addWidget(bcancelar);
    l->addLayout(botoes);
    // Works in one direction: toggling Todas overwrites every row's tick, but ticking rows by hand
    // does not change Todas.
    connect(todas, &QCheckBox::toggled, this, [this](bool marcado) {
        for (int i = 0; i < lojas->count(); ++i)
            lojas->item(i)->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
    });
    connect(bgravar, &QPushButton::clicked, this, &Tfrmmultiloja_selecao::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(380, 340);
}

void Tfrmmultiloja_selecao::AddQuery(const RegistroReplicado& Q, Ttipoop operacao, const QString& aux1,
                                     const QString& aux2) {
    fila_ << TOperacao{Q, operacao, aux1, aux2};
}

// Rebuilds the list on each show, so earlier ticks are dropped and only the current store starts
// ticked. With three stores and MultilojaIndexAtual at 1, just the second row is ticked. Rows keep
// the order of rgmultiloja, and gravar depends on this.
void Tfrmmultiloja_selecao::showEvent(QShowEvent* e) {
    const EstadoMultiloja& estado = estadoMultiloja();
    lojas->clear();
    for (int i = 0; i < estado.rgmultiloja.size(); ++i) {
        auto* item = new QListWidgetItem(estado.rgmultiloja[i], lojas);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(i == estado.MultilojaIndexAtual ? Qt::Checked : Qt::Unchecked);
    }
    QDialog::showEvent(e);
}

void Tfrmmultiloja_selecao::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F2) {
        gravar();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Reduces the list to one flag per row, matched to the stores by position: ticking the first and
// third of three gives true, false, true. The whole queue goes to replicar in one call.
void Tfrmmultiloja_selecao::gravar() {
    QList<bool> marcadas;
    for (int i = 0; i < lojas->count(); ++i)
        marcadas << (lojas->item(i)->checkState() == Qt::Checked);
    const ResultadoReplicacao r = replicar(frmmodulo(), estadoMultiloja(), fila_, marcadas);
    // The summary appears only if some store was processed. The screen then closes even when
    // replicar reports an error, and that error is shown after closing; a result carrying both
    // shows both messages.
    if (r.lojasProcessadas > 0)
        dialogos().informacao(QStringLiteral("Informação"), mensagemReplicacao(r));
    accept();
    if (r.erro)
        dialogos().erro(QStringLiteral("Erro"), *r.erro);
}

// The row is read before the screen opens, so a read failure shows its message and no store can be
// chosen. An insert queues empty key arguments, while the other operations carry CODIGO and its
// value to find the row in each store.
void replicarProduto(QWidget* pai, db::Conexao& conexao, Ttipoop operacao, const QString& codigo) {
    RegistroReplicado r;
    try {
        r = lerRegistroReplicado(conexao, QStringLiteral("c000025"), QStringLiteral("CODIGO"), codigo);
    } catch (const db::Erro& e) {
        dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    Tfrmmultiloja_selecao tela(pai);
    if (operacao == tdtinserir)
        tela.AddQuery(r, operacao, QString(), QString());
    else
        tela.AddQuery(r, operacao, QStringLiteral("CODIGO"), codigo);
    tela.exec();
}

}  // namespace core
