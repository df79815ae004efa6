/*
 * Previews the freight reports, filtered by period, vehicle and driver. The constructor fills the
 * report list and the starting period and binds the lookups; pedido() turns the fields into a
 * request, and visualizar() passes it to mostrarRelatorioVenda with a generator and a log text
 * chosen by report. The vehicle lookup has its own function here, because its entry carries a
 * third part, the plate.
 */
#include "vendas/ui/lista_frete.h"

#include "cadastros/ui/xloc_transportador.h"
#include "cadastros/ui/xloc_veiculo.h"
#include "caixa/ui/apoio_telas.h"
#include "core/modulo.h"
#include "core/ui/campos.h"
#include "platform/ui/visualizador.h"
#include "vendas/ui/apoio_relatorios_venda.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace vendas {

namespace {

// The vehicle as the list shows it: code, name, " - " and plate.
std::optional<QString> escolhaVeiculo(QWidget* pai) {
    // The lookup answers through these shared fields. They are cleared first so that a cancelled
    // search is seen as an empty vretorno1 and not as an earlier choice.
    core::Tfrmmodulo& m = core::frmmodulo();
    m.vretorno1.clear();
    m.vretorno2.clear();
    m.vretorno3.clear();
    cadastros::Tfrmxloc_veiculo d(pai);
    d.exec();
    if (m.vretorno1.isEmpty())
        return std::nullopt;
    // With "7", "VAN" and "ABC1234" the entry reads "7 VAN - ABC1234".
    return m.vretorno1 + QLatin1Char(' ') + m.vretorno2 + QStringLiteral(" - ") + m.vretorno3;
}

}  // namespace

// The environment holds references to connections, which must stay alive as long as the dialog
// does.
Tfrmlista_frete::Tfrmlista_frete(AmbienteRelatorioVendas ambiente, QWidget* pai) : QDialog(pai), a_(ambiente) {
    setObjectName(QStringLiteral("frmlista_frete"));
    setWindowTitle(QStringLiteral("FRETE | Relatórios"));
    mostrar = [this](const platform::Documento& doc) { platform::visualizarRelatorio(this, doc, windowTitle()); };
    escolherVeiculo = escolhaVeiculo;
    escolherMotorista = [](QWidget* p) { return core::escolhaDaPesquisa<cadastros::Tfrmxloc_transportador>(p); };

    auto* raiz = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // pedido() sends the index of this list, so the order given by relatoriosFrete() decides which
    // report is made.
    cbrelatorio = listaFiltroRelatorio(relatoriosFrete(), "cbrelatorio");
    cbveiculo = listaFiltroRelatorio({QStringLiteral("TODOS"), QStringLiteral("SELECIONAR")}, "cbveiculo");
    cbmotorista = listaFiltroRelatorio({QStringLiteral("TODOS"), QStringLiteral("SELECIONAR")}, "cbmotorista");
    form->addRow(QStringLiteral("Relatório: "), cbrelatorio);
    // The first and last day offered are worked out from today's date by periodoInicialFrete.
    const auto [inicio, fim] = periodoInicialFrete(QDate::currentDate());
    linhaPeriodoRelatorio(form, inicio, fim, edatai, edataf);
    form->addRow(QStringLiteral("Veículo:"), cbveiculo);
    form->addRow(QStringLiteral("Motorista:"), cbmotorista);
    raiz->addLayout(form);
    raiz->addStretch();
    // Sets both button pointers, so it has to come before the connections below.
    caixa::rodapeVisualizar(raiz, bvisualizar, bfechar);
    menuFecharRelatorio(this);

    // a lookup set by a test after construction is the one used
    core::filtroSelecionar(cbveiculo, [this] { return escolherVeiculo ? escolherVeiculo(this) : std::nullopt; });
    // The member is looked up at each use, and an empty one counts as no choice instead of
    // throwing.
    core::filtroSelecionar(cbmotorista, [this] { return escolherMotorista ? escolherMotorista(this) : std::nullopt; });
    // The vehicle and driver lists are left out, so Enter in them keeps its usual handling.
    for (QWidget* w : {static_cast<QWidget*>(cbrelatorio), static_cast<QWidget*>(edatai),
                       static_cast<QWidget*>(edataf)})
        w->installEventFilter(this);
    connect(bvisualizar, &QPushButton::clicked, this, [this] { visualizar(); });
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, sizeHint().height());
}

// Enter in the report choice or a date moves to the next field.
bool Tfrmlista_frete::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // The end date leads to the vehicle list, where the chain stops; an object outside it
            // gives nullptr and the event goes on to QDialog.
            QWidget* proximo = o == cbrelatorio ? static_cast<QWidget*>(edatai)
                               : o == edatai    ? static_cast<QWidget*>(edataf)
                               : o == edataf    ? static_cast<QWidget*>(cbveiculo)
                                                : nullptr;
            if (proximo) {
                proximo->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

PedidoFrete Tfrmlista_frete::pedido() const {
    PedidoFrete p;
    p.relatorio = cbrelatorio->currentIndex();
    p.veiculo = cbveiculo->currentText();
    p.motorista = cbmotorista->currentText();
    p.inicio = edatai->date();
    p.fim = edataf->date();
    return p;
}

// One request serves both the log text and the report, so the two agree on the report chosen. The
// generator captures p by reference and must therefore run before this method returns.
void Tfrmlista_frete::visualizar() {
    const PedidoFrete p = pedido();
    mostrarRelatorioVenda(mostrar, a_.conn, a_.idUC, logRelatorioFrete(p.relatorio),
                          [&] { return gerarRelatorioFrete(a_.Conexao, a_.ConexaoLocal, p); });
}

}  // namespace vendas
