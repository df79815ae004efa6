/*
 * Lets the user choose filters for a service order report, generates it and shows it on screen.
 * The constructor fills the filter lists, starts both dates on the same day and wires the lookups
 * and buttons. Pressing bvisualizar runs visualizar(), which takes the filters from pedido(), has
 * gerarRelatorioOS build the document, hands it to mostrar and then writes a log entry. The
 * display and the four lookups are replaceable functions, so the dialog can be driven without
 * opening other windows.
 */
#include "os/ui/lista_os.h"

#include "cadastros/ui/loc_setor.h"
#include "cadastros/ui/loc_veiculo.h"
#include "cadastros/ui/xloc_cliente.h"
#include "cadastros/ui/xloc_funcionario.h"
#include "caixa/fluxo_caixa.h"
#include "caixa/ui/apoio_telas.h"
#include "core/dialogos.h"
#include "core/logs.h"
#include "core/ui/campos.h"
#include "platform/ui/visualizador.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace os {

namespace {

// The list is created without a parent; it gets one, and with it an owner, when the form holding
// it is added to the dialog's main layout.
QComboBox* lista(const QStringList& itens, const char* nome) {
    auto* c = new QComboBox;
    c->setObjectName(QString::fromLatin1(nome));
    c->addItems(itens);
    c->setMinimumWidth(340);
    return c;
}

// Entry 0 is the starting choice and "SELECIONAR" is entry 1. pedido() passes on whatever text is
// current.
QComboBox* listaEscolha(const QString& primeiro, const char* nome) {
    return lista({primeiro, QStringLiteral("SELECIONAR")}, nome);
}

}  // namespace

Tfrmlista_os::Tfrmlista_os(AmbienteRelatorioOS ambiente, QWidget* pai) : QDialog(pai), a_(ambiente) {
    setObjectName(QStringLiteral("frmlista_os"));
    setWindowTitle(QStringLiteral("O.S. | Relatórios"));
    // The title is read when a report is shown, so a later change of window title reaches the
    // viewer too.
    mostrar = [this](const platform::Documento& doc) { platform::visualizarRelatorio(this, doc, windowTitle()); };
    escolherCliente = [](QWidget* p) { return core::escolhaDaPesquisa<cadastros::Tfrmxloc_cliente>(p); };
    escolherTecnico = [](QWidget* p) { return core::escolhaDaPesquisa<cadastros::Tfrmxloc_Funcionario>(p); };
    escolherVeiculo = [](QWidget* p) {
        return core::escolhaDaLista<cadastros::Tfrmloc_veiculo>(p, QStringLiteral("NOME"));
    };
    escolherSetor = [](QWidget* p) { return core::escolhaDaLista<cadastros::Tfrmloc_setor>(p, QStringLiteral("SETOR")); };

    auto* raiz = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // The order of these entries matters: pedido() sends the position in the list, not the text,
    // and the log entry is picked by the same number.
    cbrelatorio = lista(relatoriosOS(), "cbrelatorio");
    cbcliente = listaEscolha(QStringLiteral("TODOS"), "cbcliente");
    cbtecnico = listaEscolha(QStringLiteral("TODOS"), "cbtecnico");
    cbtipo = lista(tiposRelatorioOS(), "cbtipo");
    cbsituacao = lista(situacoesRelatorioOS(), "cbsituacao");
    cbsetor = listaEscolha(QStringLiteral("TODOS"), "cbsetor");
    cbperiodo = lista(periodosRelatorioOS(), "cbperiodo");
    cbveiculo = listaEscolha(QStringLiteral("TODOS"), "cbveiculo");
    cbatendimento = lista(atendimentosRelatorioOS(), "cbatendimento");
    form->addRow(QStringLiteral("Relatório: "), cbrelatorio);
    form->addRow(QStringLiteral("Cliente:"), cbcliente);
    form->addRow(QStringLiteral("Técnico:"), cbtecnico);
    form->addRow(QStringLiteral("Tipo:"), cbtipo);
    form->addRow(QStringLiteral("Situação:"), cbsituacao);
    form->addRow(QStringLiteral("Setor:"), cbsetor);
    form->addRow(QStringLiteral("Período:"), cbperiodo);
    // both ends start on the general desk's business day
    QDate dia;
    // A failure to read the business day must not keep the dialog from opening, so the computer's
    // date takes its place.
    try {
        dia = caixa::dataCaixaGeral(a_.Conexao);
    } catch (const std::exception&) {
        dia = QDate::currentDate();
    }
    // This call must stay ahead of the lines that use edatai and edataf, and its place among the
    // addRow calls puts the dates between "Período:" and "Veículo:".
    caixa::camposPeriodo(form, dia, edatai, edataf);
    edatai->setObjectName(QStringLiteral("edatai"));
    edataf->setObjectName(QStringLiteral("edataf"));
    form->addRow(QStringLiteral("Veículo:"), cbveiculo);
    form->addRow(QStringLiteral("Atendimento:"), cbatendimento);
    raiz->addLayout(form);
    raiz->addStretch();
    caixa::rodapeVisualizar(raiz, bvisualizar, bfechar);

    // a lookup set by a test after construction is the one used
    core::filtroSelecionar(cbcliente, [this] { return escolherCliente ? escolherCliente(this) : std::nullopt; });
    // The test for an empty function matters because calling an empty std::function throws; here
    // it counts as nothing chosen.
    core::filtroSelecionar(cbtecnico, [this] { return escolherTecnico ? escolherTecnico(this) : std::nullopt; });
    core::filtroSelecionar(cbveiculo, [this] { return escolherVeiculo ? escolherVeiculo(this) : std::nullopt; });
    core::filtroSelecionar(cbsetor, [this] { return escolherSetor ? escolherSetor(this) : std::nullopt; });
    edatai->installEventFilter(this);
    edataf->installEventFilter(this);
    connect(bvisualizar, &QPushButton::clicked, this, [this] { visualizar(); });
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    // The height is taken last, once all the rows and the footer are in the layout.
    resize(560, sizeHint().height());
}

// Enter in "Início:" moves to "Fim:", in "Fim:" to "Visualizar".
bool Tfrmlista_os::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress && (o == edatai || o == edataf)) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            (o == edatai ? static_cast<QWidget*>(edataf) : static_cast<QWidget*>(bvisualizar))->setFocus();
            // Enter stops here; passed on, it could reach QDialog, which clicks its default button
            // on that key.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

PedidoRelatorioOS Tfrmlista_os::pedido() const {
    PedidoRelatorioOS p;
    p.relatorio = cbrelatorio->currentIndex();
    p.cliente = cbcliente->currentText();
    p.tecnico = cbtecnico->currentText();
    p.veiculo = cbveiculo->currentText();
    p.setor = cbsetor->currentText();
    p.tipo = cbtipo->currentText();
    p.situacao = cbsituacao->currentText();
    p.atendimento = cbatendimento->currentText();
    // Entry 1 gives true; entry 0, or no selection (-1), gives false.
    p.fechamento = cbperiodo->currentIndex() == 1;
    p.inicio = edatai->date();
    p.fim = edataf->date();
    return p;
}

// The filters are read once, so the report that is logged is the one that was generated, even if
// the lists change meanwhile.
void Tfrmlista_os::visualizar() {
    const PedidoRelatorioOS p = pedido();
    platform::Documento doc;
    try {
        doc = gerarRelatorioOS(a_.Conexao, a_.ConexaoLocal, p);
    } catch (const platform::ErroRelatorio& e) {
        // Both failure paths return before the display and the log, so a report that could not be
        // generated leaves no entry.
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), caixa::textoDaFalha(e));
        return;
    }
    // With mostrar empty nothing is displayed, but the log entry is still written.
    if (mostrar)
        mostrar(doc);
    try {
        core::logUC(a_.conn, a_.idUC, logRelatorioOS(p.relatorio), 0);
    } catch (const std::exception&) {
        // the report was shown; a log that cannot be written does not undo it
    }
}

}  // namespace os
