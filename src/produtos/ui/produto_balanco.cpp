/*
 * Walks through the products one at a time to take a stock count, then hands the counts over
 * together. The constructor reads the products into itens_, mostrar shows the one at posicao_, and
 * guardarEMover keeps the typed quantity in contagem_ by product code before it moves. Nothing is
 * written until concluir passes the kept counts to gravarContagem.
 */
#include "produtos/ui/produto_balanco.h"

#include "core/dialogos.h"
#include "core/erro.h"
#include "core/numeros.h"
#include "core/ui/teclado.h"
#include "db/erro.h"
#include "platform/mascara.h"
#include "produtos/produto.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace produtos {

namespace {
QString quantidade(double q) { return platform::formatarMascara(q, QStringLiteral("##,###,##0.000")); }
}  // namespace

// Two rows carry the caption "Estoque Atual:": the label shows the stored stock and the box below
// it takes the counted one.
Tfrmproduto_balanco::Tfrmproduto_balanco(db::Conexao& conexao, QWidget* pai) : QDialog(pai), conexao_(conexao) {
    setObjectName(QStringLiteral("frmproduto_balanco"));
    setWindowTitle(QStringLiteral("PRODUTO | Balancear Estoque"));
    auto* l = new QFormLayout(this);
    lnome = new QLabel;
    lcodigo = new QLabel;
    lcodbarra = new QLabel;
    lestoque_atual = new QLabel;
    lestoque_minimo = new QLabel;
    edtestq = new QLineEdit;
    edtestq->setObjectName(QStringLiteral("edtestq"));
    core::campoNumerico(edtestq);
    l->addRow(QStringLiteral("Nome:"), lnome);
    l->addRow(QStringLiteral("Cód:"), lcodigo);
    l->addRow(QStringLiteral("Cód. de Barras:"), lcodbarra);
    l->addRow(QStringLiteral("Estoque Atual:"), lestoque_atual);
    l->addRow(QStringLiteral("Estoque Mínimo:"), lestoque_minimo);
    l->addRow(QStringLiteral("Estoque Atual:"), edtestq);
    bvoltar = new QPushButton(QStringLiteral("ESC | Voltar"));
    bconcluir = new QPushButton(QStringLiteral("Concluir"));
    auto* b = new QHBoxLayout;
    b->addWidget(bvoltar);
    b->addWidget(bconcluir);
    l->addRow(b);
    // Goes back one product, keeping the typed quantity; it does not close the dialog.
    connect(bvoltar, &QPushButton::clicked, this, [this] { guardarEMover(-1); });
    connect(bconcluir, &QPushButton::clicked, this, &Tfrmproduto_balanco::concluir);
    edtestq->installEventFilter(this);

    // every product, active or not, in code order
    db::Consulta q(conexao_, QStringLiteral("select p.CODIGO, p.PRODUTO, p.CODBARRA, p.ESTOQUEMINIMO, s.ESTOQUE_ATUAL "
                                            "from c000025 p left join c000100 s on s.CODPRODUTO = p.CODIGO "
                                            "order by p.CODIGO"));
    // The left join keeps products that have no row in c000100. The stock is read once, so changes
    // made elsewhere while the dialog is open do not show.
    while (q.proxima())
        itens_.append({q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("PRODUTO")),
                       q.texto(QStringLiteral("CODBARRA")), q.real(QStringLiteral("ESTOQUEMINIMO")),
                       q.real(QStringLiteral("ESTOQUE_ATUAL"))});
    mostrar();
}

void Tfrmproduto_balanco::mostrar() {
    if (itens_.isEmpty()) {
        edtestq->setEnabled(false);
        return;
    }
    const Item& i = itens_.at(posicao_);
    lnome->setText(i.produto);
    lcodigo->setText(i.codigo);
    lcodbarra->setText(i.codbarra);
    // A count already kept wins over the stored stock. With 10 stored and 8 counted, coming back
    // shows 10 in the label and 8 in the box.
    const double atual = contagem_.value(i.codigo, i.atual);
    lestoque_atual->setText(quantidade(i.atual));
    lestoque_minimo->setText(quantidade(i.minimo));
    edtestq->setText(quantidade(atual));
    edtestq->setFocus();
    edtestq->selectAll();
}

// Keeps the quantity even when it was not changed, so passing a product with Enter counts it as
// shown. Unreadable text keeps the position and returns false. The box is filled by quantidade, so
// numeroDigitado must be able to read that format back.
bool Tfrmproduto_balanco::guardarEMover(int passo) {
    if (itens_.isEmpty())
        return false;
    const std::optional<double> q = core::numeroDigitado(edtestq->text());
    if (!q) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Quantidade inválida!"));
        edtestq->setFocus();
        edtestq->selectAll();
        return false;
    }
    contagem_.insert(itens_.at(posicao_).codigo, *q);
    // The position stops at both ends: with three products, +1 from position 2 gives 3, which is
    // held at 2.
    posicao_ = std::clamp(posicao_ + passo, 0, static_cast<int>(itens_.size()) - 1);
    mostrar();
    return true;
}

void Tfrmproduto_balanco::concluir() {
    QList<QPair<QString, double>> contagem;
    // Going through itens_ sends the counts in code order and leaves out products that were never
    // passed.
    for (const Item& i : itens_)
        if (contagem_.contains(i.codigo))
            contagem.append({i.codigo, contagem_.value(i.codigo)});
    try {
        // On an error the dialog stays open with the counts kept, so the user can try again.
        gravarContagem(conexao_, contagem);
    } catch (const core::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), QString::fromUtf8(e.what()));
        return;
    }
    accept();
}

bool Tfrmproduto_balanco::eventFilter(QObject* o, QEvent* e) {
    if (o == edtestq && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            guardarEMover(+1);
            return true;
        }
        // Caught here because QDialog would close on Escape and the counts would be lost.
        if (k == Qt::Key_Escape) {
            guardarEMover(-1);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace produtos
