/*
 * Lets the user choose a registration report with its filters and order, then shows it or opens
 * its model for editing. One base dialog builds the boxes that the given ListaCadastro needs; the
 * subclasses supply that value, a title and a filter label. Choosing "SELECIONAR" runs a lookup
 * and puts its result in the box. pedido() reads the boxes into a request, which visualizar()
 * turns into a document and hands to mostrar. Boxes a list does not use stay null and must be
 * tested before use.
 */
#include "cadastros/ui/lista_relatorio.h"

#include "cadastros/cliente.h"
#include "cadastros/ui/loc_funci.h"
#include "cadastros/ui/loc_regiao.h"
#include "cadastros/ui/xloc_cliente.h"
#include "cadastros/ui/xloc_fornecedor.h"
#include "cadastros/ui/xloc_funcionario.h"
#include "cadastros/ui/xloc_gruposervico.h"
#include "cadastros/ui/xloc_transportador.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "core/ui/campos.h"
#include "core/ui/direitos_controles.h"
#include "db/erro.h"
#include "platform/ui/visualizador.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace cadastros {

namespace {

// Must stay first in the filter boxes, because aoSelecionar() goes back to index 0 when a lookup
// yields nothing.
const QString kTodos = QStringLiteral("TODOS");
// Recognised by its text, which tells it from the entries that lookups append after it.
const QString kSelecionar = QStringLiteral("SELECIONAR");

QComboBox* caixaFiltro() {
    auto* c = new QComboBox;
    c->addItems({kTodos, kSelecionar});
    c->setMinimumWidth(320);
    return c;
}

// A search dialog: code and name from the result slots, none when closed
// without a choice.
template <class Dialogo>
std::optional<QString> buscar(QWidget* pai) {
    return core::escolhaDaPesquisa<Dialogo>(pai);
}

}  // namespace

TelaListaRelatorio::TelaListaRelatorio(ListaCadastro lista, const QString& titulo, const QString& rotuloFiltro,
                                       QWidget* pai)
    : QDialog(pai), lista_(lista) {
    setWindowTitle(titulo);
    mostrar = [this](const platform::Documento& doc) { platform::visualizarRelatorio(this, doc, windowTitle()); };
    auto* raiz = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    cbrelatorio = new QComboBox;
    // The order matters: pedido() sends the box's index as the report kind, and editar() uses it
    // to index this same list.
    for (const TipoRelatorio& t : tiposRelatorio(lista))
        cbrelatorio->addItem(t.nome);
    form->addRow(QStringLiteral("Relatório: "), cbrelatorio);
    cbfiltro = caixaFiltro();
    lfiltro_ = new QLabel(rotuloFiltro);
    form->addRow(lfiltro_, cbfiltro);
    // These five boxes are created together, so a test of cbvendedor elsewhere answers for all of
    // them.
    if (lista == ListaCadastro::Clientes) {
        cbvendedor = caixaFiltro();
        cbregiao = caixaFiltro();
        cbsituacao = new QComboBox;
        cbsituacao->addItems(situacoesRelatorio());
        cbdia = new QComboBox;
        cbdia->addItem(kTodos);
        // Days are padded to two digits, so 7 is listed and sent as "07".
        for (int d = 1; d <= 31; ++d)
            cbdia->addItem(QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0')));
        cbmes = new QComboBox;
        cbmes->addItems(mesesRelatorio());
        // month() counts from 1 and the box from 0: in March, 3 - 1 selects index 2.
        cbmes->setCurrentIndex(QDate::currentDate().month() - 1);
        form->addRow(QStringLiteral("Vendedor:"), cbvendedor);
        form->addRow(QStringLiteral("Região:"), cbregiao);
        form->addRow(QStringLiteral("Situação:"), cbsituacao);
        ldia_ = new QLabel(QStringLiteral("Dia:"));
        lmes_ = new QLabel(QStringLiteral("Mês:"));
        form->addRow(ldia_, cbdia);
        form->addRow(lmes_, cbmes);
    }
    if (lista != ListaCadastro::ServicosPeriodicos) {
        cbordem = new QComboBox;
        cbordem->addItems({lista == ListaCadastro::Servicos ? QStringLiteral("SERVICO") : QStringLiteral("NOME"),
                           QStringLiteral("CODIGO")});
        form->addRow(QStringLiteral("Ordem:"), cbordem);
    }
    raiz->addLayout(form);
    auto* botoes = new QHBoxLayout;
    bvisualizar = new QPushButton(QStringLiteral("Visualizar"));
    beditar = new QPushButton(QStringLiteral("Editar"));
    bfechar = new QPushButton(QStringLiteral("ESC | Fechar"));
    for (QPushButton* b : {bvisualizar, beditar, bfechar}) {
        // Buttons in a QDialog are auto-default, so Enter in a box would click one of them; this
        // turns that off.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addStretch();
    raiz->addLayout(botoes);

    connect(bvisualizar, &QPushButton::clicked, this, [this] { visualizar(); });
    connect(beditar, &QPushButton::clicked, this, [this] { editar(); });
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the box is filled, since adding the first entry changes the index and would
    // call mudouTipo() on a half-built dialog. The call at the end of the constructor sets the
    // first state.
    connect(cbrelatorio, &QComboBox::currentIndexChanged, this, [this] { mudouTipo(); });
    // activated fires on the user's choice only, so the setCurrentIndex() calls in aoSelecionar()
    // start no second lookup. escolherFiltro is read when the lambda runs, so it may be assigned
    // after this line or replaced by a caller.
    connect(cbfiltro, &QComboBox::activated, this, [this] { aoSelecionar(cbfiltro, escolherFiltro); });
    if (cbvendedor) {
        escolherVendedor = [](QWidget* p) { return core::escolhaDaLista<Tfrmloc_funci>(p, QStringLiteral("NOME")); };
        escolherRegiao = [](QWidget* p) { return core::escolhaDaLista<Tfrmloc_regiao>(p, QStringLiteral("REGIAO")); };
        connect(cbvendedor, &QComboBox::activated, this, [this] { aoSelecionar(cbvendedor, escolherVendedor); });
        connect(cbregiao, &QComboBox::activated, this, [this] { aoSelecionar(cbregiao, escolherRegiao); });
    }
    // Periodic services are filtered by client and services by group; the other lists are filtered
    // by their own kind of record.
    switch (lista) {
    case ListaCadastro::Clientes:
    case ListaCadastro::ServicosPeriodicos: escolherFiltro = &buscar<Tfrmxloc_cliente>; break;
    case ListaCadastro::Funcionarios: escolherFiltro = &buscar<Tfrmxloc_Funcionario>; break;
    case ListaCadastro::Fornecedores: escolherFiltro = &buscar<Tfrmxloc_fornecedor>; break;
    case ListaCadastro::Transportadores: escolherFiltro = &buscar<Tfrmxloc_transportador>; break;
    case ListaCadastro::Servicos: escolherFiltro = &buscar<Tfrmxloc_gruposervico>; break;
    }
    if (lista == ListaCadastro::ServicosPeriodicos)
        cbfiltro->installEventFilter(this);
    // Hides the day and month rows of the client screen before sizeHint() is taken for the height.
    mudouTipo();
    resize(480, sizeHint().height());
}

bool TelaListaRelatorio::eventFilter(QObject* o, QEvent* e) {
    // the periodic services' client box: Enter goes straight to "Visualizar"
    if (o == cbfiltro && e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        // Key_Return is the main keyboard's key and Key_Enter the keypad's; both count.
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            bvisualizar->setFocus();
            // Returning true ends the key here, so neither the box nor the dialog acts on it as
            // well.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Runs after each choice in a filter box and returns at once unless "SELECIONAR" was picked. An
// entry from an earlier lookup can thus be chosen again without a new search.
void TelaListaRelatorio::aoSelecionar(QComboBox* caixa, const Escolha& escolha) {
    if (caixa->currentText() != kSelecionar)
        return;
    // An unset lookup is treated like one closed without a choice.
    const std::optional<QString> entrada = escolha ? escolha(this) : std::nullopt;
    if (!entrada) {
        caixa->setCurrentIndex(0);
        return;
    }
    // The first pick lands at index 2, after the two fixed entries. Repeated picks are appended
    // without a check for duplicates.
    caixa->addItem(*entrada);
    caixa->setCurrentIndex(caixa->count() - 1);
    if (lista_ == ListaCadastro::ServicosPeriodicos)
        bvisualizar->setFocus();
}

// Only the client screen changes with the report kind. The test is by position: index 4 keeps the
// client box, while 5 and above show day and month, so the order of the client kinds in
// tiposRelatorio() matters here.
void TelaListaRelatorio::mudouTipo() {
    if (lista_ != ListaCadastro::Clientes)
        return;
    // the birthday kinds swap the client box for the day and month
    const bool aniversario = cbrelatorio->currentIndex() >= 5;
    lfiltro_->setVisible(!aniversario);
    cbfiltro->setVisible(!aniversario);
    for (QWidget* w : {static_cast<QWidget*>(ldia_), static_cast<QWidget*>(cbdia), static_cast<QWidget*>(lmes_),
                       static_cast<QWidget*>(cbmes)})
        w->setVisible(aniversario);
}

// Takes the boxes as they stand, hidden ones included: a client request carries day and month
// whatever the kind, and the client filter even for birthdays. Kind and situation travel as
// indexes, the rest as text.
PedidoRelatorio TelaListaRelatorio::pedido() const {
    PedidoRelatorio p;
    p.lista = lista_;
    p.tipo = cbrelatorio->currentIndex();
    p.filtro = cbfiltro->currentText();
    if (cbvendedor) {
        p.vendedor = cbvendedor->currentText();
        p.regiao = cbregiao->currentText();
        p.situacao = cbsituacao->currentIndex();
        p.dia = cbdia->currentText();
        p.mes = cbmes->currentText();
    }
    if (cbordem)
        p.ordem = cbordem->currentText();
    return p;
}

// Either kind of error ends in a message and an early return, so mostrar receives only a document
// whose generation finished.
void TelaListaRelatorio::visualizar() {
    core::Tfrmmodulo& m = core::frmmodulo();
    platform::Documento doc;
    try {
        doc = gerarRelatorioCadastro(m.Conexao, m.ConexaoLocal, m.conn, operadorAtual().idUC, pedido());
    } catch (const platform::ErroRelatorio& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    }
    // With mostrar emptied, the report is still generated but goes nowhere.
    if (mostrar)
        mostrar(doc);
}

void TelaListaRelatorio::editar() {
    const auto& tipos = tiposRelatorio(lista_);
    const int i = cbrelatorio->currentIndex();
    // The index is -1 when the box has no entries; nothing is opened then.
    if (i >= 0 && size_t(i) < tipos.size())
        core::editarRelatorio(tipos[size_t(i)].modelo);
}

Tfrmlista_cliente2::Tfrmlista_cliente2(QWidget* pai)
    : TelaListaRelatorio(ListaCadastro::Clientes, QStringLiteral("CLIENTE | Relatórios"), QStringLiteral("Cliente:"),
                         pai) {
    setObjectName(QStringLiteral("frmlista_cliente2"));
}

Tfrmlista_funcionario2::Tfrmlista_funcionario2(QWidget* pai)
    : TelaListaRelatorio(ListaCadastro::Funcionarios, QStringLiteral("FUNCIONÁRIOS | Relatórios"),
                         QStringLiteral("Funcionário:"), pai) {
    setObjectName(QStringLiteral("frmlista_funcionario2"));
}

Tfrmlista_fornecedor2::Tfrmlista_fornecedor2(QWidget* pai)
    : TelaListaRelatorio(ListaCadastro::Fornecedores, QStringLiteral("FORNECEDOR | Relatórios"),
                         QStringLiteral("Fornecedor:"), pai) {
    setObjectName(QStringLiteral("frmlista_fornecedor2"));
}

Tfrmlista_transportador2::Tfrmlista_transportador2(QWidget* pai)
    : TelaListaRelatorio(ListaCadastro::Transportadores, QStringLiteral("TRANSPORTADORES | Relatórios"),
                         QStringLiteral("Transportador:"), pai) {
    setObjectName(QStringLiteral("frmlista_transportador2"));
}

Tfrmlista_servicos2::Tfrmlista_servicos2(QWidget* pai)
    : TelaListaRelatorio(ListaCadastro::Servicos, QStringLiteral("SERVIÇOS | Relatórios"), QStringLiteral("Grupo:"),
                         pai) {
    setObjectName(QStringLiteral("frmlista_servicos2"));
}

// The one list without an order box. Here a finished lookup, or Enter in the client box, moves the
// focus to "Visualizar".
Tfrmlista_servicos_periodicos::Tfrmlista_servicos_periodicos(QWidget* pai)
    : TelaListaRelatorio(ListaCadastro::ServicosPeriodicos,
                         QStringLiteral("CLIENTES - SERVIÇOS PERIÓDICOS | Relatórios"), QStringLiteral("Cliente:"),
                         pai) {
    setObjectName(QStringLiteral("frmlista_servicos_periodicos"));
}

}  // namespace cadastros
