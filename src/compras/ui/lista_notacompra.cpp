#include "compras/ui/lista_notacompra.h"

#include "caixa/ui/apoio_telas.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "platform/ui/visualizador.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace compras {

namespace {

QDateEdit* campoData(const QDate& d, const char* nome) {
    auto* e = new QDateEdit(d);
    e->setObjectName(QString::fromLatin1(nome));
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return e;
}

}  // namespace

Tfrmlista_notacompra::Tfrmlista_notacompra(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmlista_notacompra"));
    setWindowTitle(QStringLiteral("NOTA DE ENTRADA | Relatórios"));
    // a fixed window whose only way out is its own button or Esc
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    mostrar = [this](const platform::Documento& doc) { platform::visualizarRelatorio(this, doc, windowTitle()); };

    auto* raiz = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    cbrelatorio = new QComboBox;
    cbrelatorio->setObjectName(QStringLiteral("cbrelatorio"));
    cbrelatorio->addItems(relatoriosCompra());
    cbordem = new QComboBox;
    cbordem->setObjectName(QStringLiteral("cbordem"));
    cbordem->addItems(ordensRelatorioCompra());
    const auto [inicio, fim] = periodoInicialRelatorioCompra(QDate::currentDate());
    edatai = campoData(inicio, "edatai");
    edataf = campoData(fim, "edataf");
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(edatai);
    periodo->addWidget(new QLabel(QStringLiteral("a ")));
    periodo->addWidget(edataf);
    periodo->addStretch();
    ecfop = new QLineEdit;
    ecfop->setObjectName(QStringLiteral("ecfop"));
    ecfop->setMaxLength(10);
    ecfop->setMaximumWidth(90);
    form->addRow(QStringLiteral("Relatório: "), cbrelatorio);
    form->addRow(QStringLiteral("Ordem:"), cbordem);
    form->addRow(QStringLiteral("Período:"), periodo);
    form->addRow(QStringLiteral("CFOP:"), ecfop);
    raiz->addLayout(form);
    raiz->addStretch();
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    bvisualizar = caixa::botaoTela(QStringLiteral("Visualizar"), botoes, "bvisualizar");
    beditar = caixa::botaoTela(QStringLiteral("Editar"), botoes, "beditar");
    bfechar = caixa::botaoTela(QStringLiteral("ESC | Fechar"), botoes, "bfechar");
    raiz->addLayout(botoes);

    auto* fechar = new QAction(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("Fechar1"));
    addAction(fechar);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    for (QWidget* w : {static_cast<QWidget*>(cbrelatorio), static_cast<QWidget*>(cbordem),
                       static_cast<QWidget*>(edatai), static_cast<QWidget*>(edataf), static_cast<QWidget*>(ecfop)})
        w->installEventFilter(this);
    connect(bvisualizar, &QPushButton::clicked, this, [this] { visualizar(); });
    connect(beditar, &QPushButton::clicked, this, [this] { editar(); });
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(fechar, &QAction::triggered, this, &QDialog::reject);
    setFixedSize(531, 219);
}

void Tfrmlista_notacompra::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // centred on the main window, the top of the chain of owners
    QWidget* principal = parentWidget();
    while (principal && principal->parentWidget())
        principal = principal->parentWidget();
    if (principal) {
        QRect r = frameGeometry();
        r.moveCenter(principal->window()->frameGeometry().center());
        move(r.topLeft());
    }
}

// Enter in the two lists and the two dates moves to the next field, and from
// the CFOP to "Visualizar".
bool Tfrmlista_notacompra::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (o == cbrelatorio)
                cbordem->setFocus();
            else if (o == cbordem)
                edatai->setFocus();
            else if (o == edatai)
                edataf->setFocus();
            else if (o == edataf)
                ecfop->setFocus();
            else if (o == ecfop)
                bvisualizar->setFocus();
            else
                return QDialog::eventFilter(o, e);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

PedidoRelatorioCompra Tfrmlista_notacompra::pedido() const {
    PedidoRelatorioCompra p;
    p.relatorio = cbrelatorio->currentIndex();
    p.ordem = cbordem->currentIndex();
    p.inicio = edatai->date();
    p.fim = edataf->date();
    p.cfop = ecfop->text();
    return p;
}

void Tfrmlista_notacompra::visualizar() {
    const PedidoRelatorioCompra p = pedido();
    core::Tfrmmodulo& m = core::frmmodulo();
    platform::Documento doc;
    try {
        doc = gerarRelatorioCompra(m.Conexao, m.econexao2, m.ConexaoLocal, p);
    } catch (const platform::ErroRelatorio& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), caixa::textoDaFalha(e));
        return;
    }
    if (mostrar)
        mostrar(doc);
}

void Tfrmlista_notacompra::editar() { core::editarRelatorio(modeloRelatorioCompra(cbrelatorio->currentIndex())); }

}  // namespace compras
