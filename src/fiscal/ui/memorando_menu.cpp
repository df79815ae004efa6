/*
 * Lets the user list export memoranda by period and optional number, read the documents of the
 * selected one beside the grid, and include, alter, delete or print from there. BfiltrarClick
 * stores the checked filter in de_, ate_ and numero_, and mostrarLista queries with those stored
 * values, so a reload after a change repeats the last filter whatever the fields now show. The
 * grid has one row per element of lista_ in the same order; atual() relies on this to turn the
 * current row into a record, and the actions start from that record. Nothing is queried until the
 * filter has run once.
 */
#include "fiscal/ui/memorando_menu.h"

#include "core/codigos.h"
#include "core/datas.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "core/ui/campos.h"
#include "fiscal/memorando_impressao.h"
#include "fiscal/ui/memorando.h"
#include "fiscal/ui/memorando_impressao.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace fiscal {

namespace {

// The connection belongs to the shared module, not to this dialog, which is why the read paths
// below call desfazer before giving control back to the user.
db::Conexao& conexao() { return core::frmmodulo().Conexao; }

// Tries the two error types that carry a QString of their own first; any other exception falls
// back to what(), read as UTF-8. The casts give null on a mismatch, so the order only matters for
// an object that is both types.
void mostrarErro(const std::exception& e) {
    const auto* erro = dynamic_cast<const core::Erro*>(&e);
    const auto* banco = dynamic_cast<const db::Erro*>(&e);
    core::dialogos().erro(QStringLiteral("Erro"), erro    ? erro->texto()
                                                  : banco ? banco->texto()
                                                          : QString::fromUtf8(e.what()));
}

QString dataTexto(const QDate& d) { return core::textoDataCampo(d); }

}  // namespace

Tfrmmemorando_menu::Tfrmmemorando_menu(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmmemorando_menu"));
    setWindowTitle(QStringLiteral("MEMORANDO DE EXPORTAÇÃO | Relação"));

    edata1 = new QLineEdit;
    edata1->setObjectName(QStringLiteral("edata1"));
    edata2 = new QLineEdit;
    edata2->setObjectName(QStringLiteral("edata2"));
    core::campoData(edata1);
    core::campoData(edata2);
    edata1->setFixedWidth(100);
    edata2->setFixedWidth(100);
    ememorando = new QLineEdit;
    ememorando->setObjectName(QStringLiteral("ememorando"));
    ememorando->setMaxLength(6);
    ememorando->setFixedWidth(80);
    bfiltrar = new QPushButton(QStringLiteral("Filtrar"));
    bfiltrar->setObjectName(QStringLiteral("bfiltrar"));
    auto* filtro = new QHBoxLayout;
    filtro->addWidget(new QLabel(QStringLiteral("Período:")));
    filtro->addWidget(edata1);
    filtro->addWidget(new QLabel(QStringLiteral("a")));
    filtro->addWidget(edata2);
    filtro->addSpacing(16);
    filtro->addWidget(new QLabel(QStringLiteral("F6 | Memorando:")));
    filtro->addWidget(ememorando);
    filtro->addWidget(bfiltrar);
    filtro->addStretch();

    grid = new QTableWidget(0, 5);
    grid->setObjectName(QStringLiteral("grid"));
    // The column order here must match the order of the textos array in mostrarLista.
    grid->setHorizontalHeaderLabels({QStringLiteral("MEMORANDO"), QStringLiteral("DATA"), QStringLiteral("NOTA FISCAL"),
                                     QStringLiteral("MODELO"), QStringLiteral("SERIE")});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    informacoes = new QLabel;
    informacoes->setObjectName(QStringLiteral("informacoes"));
    informacoes->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    informacoes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    informacoes->setWordWrap(true);
    auto* painel = new QGroupBox(QStringLiteral("INFORMAÇÕES"));
    painel->setMinimumWidth(380);
    (new QVBoxLayout(painel))->addWidget(informacoes);
    auto* centro = new QHBoxLayout;
    centro->addWidget(grid, 1);
    centro->addWidget(painel);

    bincluir = new QPushButton(QStringLiteral("F2 | Incluir"));
    balterar = new QPushButton(QStringLiteral("F3 | Alterar"));
    bexcluir = new QPushButton(QStringLiteral("DEL | Excluir"));
    bimprimir = new QPushButton(QStringLiteral("F7 | Imprimir"));
    bfechar = new QPushButton(QStringLiteral("ESC | Sair"));
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {bincluir, balterar, bexcluir, bimprimir}) {
        // Without this, QDialog could make one of these buttons the default, and Return typed in a
        // field would press it.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    botoes->addStretch();
    bfechar->setAutoDefault(false);
    botoes->addWidget(bfechar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(filtro);
    l->addLayout(centro, 1);
    l->addLayout(botoes);

    // Registers a window-wide key as a QAction owned by the dialog, so it works whichever child
    // has the focus. Escape needs no entry here because QDialog already rejects on it, as bfechar
    // does.
    auto atalho = [this](const QKeySequence& k, auto f) {
        auto* a = new QAction(this);
        a->setShortcut(k);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, f);
        addAction(a);
    };
    atalho(Qt::Key_F2, [this] { bincluirClick(); });
    atalho(Qt::Key_F3, [this] { balterarClick(); });
    atalho(Qt::Key_Delete, [this] { bexcluirClick(); });
    atalho(Qt::Key_F7, [this] { bimprimirClick(); });
    atalho(Qt::Key_F6, [this] { ememorando->setFocus(); });
    connect(bincluir, &QPushButton::clicked, this, &Tfrmmemorando_menu::bincluirClick);
    connect(balterar, &QPushButton::clicked, this, &Tfrmmemorando_menu::balterarClick);
    connect(bexcluir, &QPushButton::clicked, this, &Tfrmmemorando_menu::bexcluirClick);
    connect(bimprimir, &QPushButton::clicked, this, &Tfrmmemorando_menu::bimprimirClick);
    connect(bfiltrar, &QPushButton::clicked, this, &Tfrmmemorando_menu::BfiltrarClick);
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    // The emptiness test keeps a blank number blank, since blank means the filter is not
    // restricted by number.
    connect(ememorando, &QLineEdit::editingFinished, this, [this] {
        if (!ememorando->text().trimmed().isEmpty())
            ememorando->setText(core::zerarcodigo(ememorando->text().trimmed(), 6));
    });
    // leaving the second date runs the filter, as its button does
    connect(edata2, &QLineEdit::returnPressed, this, &Tfrmmemorando_menu::BfiltrarClick);
    connect(ememorando, &QLineEdit::returnPressed, this, &Tfrmmemorando_menu::BfiltrarClick);
    // Moving through the rows refreshes the panel by itself; mostrarLista still calls
    // mostrarInformacoes for the cases where the current cell does not change.
    connect(grid, &QTableWidget::currentCellChanged, this, [this] { mostrarInformacoes(); });

    // Proposes the current month: on 15 February 2024 the period runs from the 1st to the 29th.
    // Only the fields are filled; de_ stays invalid until BfiltrarClick.
    const QDate hoje = QDate::currentDate();
    core::mostrarData(edata1, QDate(hoje.year(), hoje.month(), 1));
    core::mostrarData(edata2, core::UltimoDiaMes(QDateTime(hoje, QTime())).date());
    resize(1100, 600);
}

// Checks both dates before touching the stored filter, so a refused period leaves the previous
// filter and list in place.
void Tfrmmemorando_menu::BfiltrarClick() {
    const core::DataDigitada d1 = core::lerCampoData(edata1), d2 = core::lerCampoData(edata2);
    if (d1.estado != core::DataDigitada::Valida || d2.estado != core::DataDigitada::Valida) {
        // The focus goes to the first date that is not valid: edata1 when both are wrong, edata2
        // when only the second is.
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Informe um período válido!"));
        (d1.estado != core::DataDigitada::Valida ? edata1 : edata2)->setFocus();
        return;
    }
    // Done here as well as on editingFinished, so the result does not depend on which of the two
    // handlers runs first.
    if (!ememorando->text().trimmed().isEmpty())
        ememorando->setText(core::zerarcodigo(ememorando->text().trimmed(), 6));
    de_ = d1.data;
    ate_ = d2.data;
    // Taken before the field is cleared below: the number stays in force for later reloads
    // although the field looks empty.
    numero_ = ememorando->text().trimmed();
    mostrarLista();
    ememorando->clear();
    grid->setFocus();
}

// Reloads lista_ and rebuilds the grid, selecting the record whose CODIGO equals manter, or the
// first row when none matches. If the query throws, the assignment does not happen, and lista_ and
// the grid both keep their earlier rows.
void Tfrmmemorando_menu::mostrarLista(const QString& manter) {
    try {
        // An invalid de_ means no filter has run yet, and the list is then empty without a query.
        lista_ = de_.isValid() ? listarMemorandos(conexao(), de_, ate_, numero_) : std::vector<Memorando>{};
        conexao().desfazer();
    } catch (const std::exception& e) {
        conexao().desfazer();
        mostrarErro(e);
        return;
    }
    grid->setRowCount(0);
    // Minus one marks an empty list, for which no cell is selected further down.
    int atual = lista_.empty() ? -1 : 0;
    for (size_t i = 0; i < lista_.size(); ++i) {
        const Memorando& m = lista_[i];
        const int r = int(i);
        grid->insertRow(r);
        const QString textos[] = {m.MEMORANDO, dataTexto(m.NOTAFISCAL_DATA), m.NOTAFISCAL, m.NOTAFISCAL_MODELO,
                                  m.NOTAFISCAL_SERIE};
        for (int c = 0; c < 5; ++c)
            grid->setItem(r, c, new QTableWidgetItem(textos[c]));
        if (m.CODIGO == manter)
            atual = r;
    }
    if (atual >= 0)
        grid->setCurrentCell(atual, 0);
    // Needed for an empty list, where no cell becomes current and the panel would otherwise not be
    // refreshed.
    mostrarInformacoes();
}

// Returns null when no row is current or the row lies outside lista_, which can happen while the
// grid is being rebuilt. The pointer aims into lista_ and is good only until mostrarLista replaces
// it.
const Memorando* Tfrmmemorando_menu::atual() const {
    const int r = grid->currentRow();
    return r >= 0 && r < int(lista_.size()) ? &lista_[size_t(r)] : nullptr;
}

void Tfrmmemorando_menu::mostrarInformacoes() {
    const Memorando* m = atual();
    if (!m) {
        informacoes->clear();
        return;
    }
    auto doc = [](const QString& rotulo, const QString& numero, const QDate& d) {
        // The three-argument arg() substitutes in one pass, so a percent sign inside a document
        // number is not taken for a placeholder.
        return QStringLiteral("%1: %2   Data: %3").arg(rotulo, numero, dataTexto(d));
    };
    informacoes->setText(QStringList{
        doc(QStringLiteral("DESPACHO DE EXPORTAÇÃO"), m->DESPACHO, m->DESPACHO_DATA),
        doc(QStringLiteral("REGISTRO DE EXPORTAÇÃO"), m->REGISTRO, m->REGISTRO_DATA),
        doc(QStringLiteral("CONHECIMENTO DE EMBARQUE"), m->CONHECIMENTO_EMBARQUE, m->CONHECIMENTO_EMBARQUE_DATA),
        QStringLiteral("ESTADO PRODUTOR/FABRICANTE: ") + m->ESTADO_FABRICANTE,
        QStringLiteral("PAÍS DE DESTINO: ") + m->PAIS_DESTINO,
        QStringLiteral("NOTA FISCAL: %1   MODELO: %2   SÉRIE: %3   DATA: %4")
            .arg(m->NOTAFISCAL, m->NOTAFISCAL_MODELO, m->NOTAFISCAL_SERIE, dataTexto(m->NOTAFISCAL_DATA)),
        QStringLiteral("MEMORANDO: ") + m->MEMORANDO,
        QString(),
        QStringLiteral("TRANSPORTADOR: ") + m->TRANSPORTADOR_NOME,
        QStringLiteral("ENDEREÇO: ") + m->TRANSPORTADOR_ENDERECO,
        QStringLiteral("BAIRRO: ") + m->TRANSPORTADOR_BAIRRO,
        QStringLiteral("CIDADE: %1   UF: %2").arg(m->TRANSPORTADOR_CIDADE, m->TRANSPORTADOR_UF),
        QStringLiteral("PAÍS: ") + m->TRANSPORTADOR_PAIS,
        QStringLiteral("CNPJ/CPF: ") + m->TRANSPORTADOR_CNPJCPF,
        QStringLiteral("IE/RG: ") + m->TRANSPORTADOR_INSCRG}
                             .join(QLatin1Char('\n')));
}

// Opens the entry dialog with opcao 1 to include or 2 to alter. Altering without a selected row
// does nothing; including leaves m empty.
void Tfrmmemorando_menu::abrirEntrada(int opcao) {
    vopcao = opcao;
    std::optional<Memorando> m;
    if (opcao == 2) {
        const Memorando* a = atual();
        if (!a)
            return;
        // A copy, so the record being edited does not depend on the life of lista_.
        m = *a;
    }
    // Only an accepted dialog reloads the list, passing the saved code so that its row is selected
    // again, provided the stored filter still covers it.
    Tfrmmemorando tela(vopcao, lista_, m, this);
    if (tela.exec() == QDialog::Accepted)
        mostrarLista(tela.codigoGravado());
}

void Tfrmmemorando_menu::bincluirClick() { abrirEntrada(1); }

void Tfrmmemorando_menu::balterarClick() { abrirEntrada(2); }

// Three gates in order: a selected row, the user's confirmation, then the authorisation function.
// With no function installed the deletion is refused, without a message.
void Tfrmmemorando_menu::bexcluirClick() {
    const Memorando* m = atual();
    if (!m)
        return;
    if (!core::dialogos().pergunta(QStringLiteral("Excluir"), QStringLiteral("Confirma a exclusão desta memorando?"),
                                   false, core::IconePergunta::Aviso))
        return;
    const core::FuncaoAutentica& autentica = core::autenticaInstalada();
    if (!autentica || !autentica(QStringLiteral("Exluir NF"), 4))
        return;
    try {
        excluirMemorando(conexao(), *m);
    } catch (const std::exception& e) {
        mostrarErro(e);
        return;
    }
    // Reached only after a successful deletion; m points into the old list and must not be used
    // past this call.
    mostrarLista();
}

void Tfrmmemorando_menu::bimprimirClick() {
    const Memorando* m = atual();
    if (!m)
        return;
    // An optional lets the data be prepared inside the try and used after it, so the print dialog
    // opens once the database work has been undone and outside this catch.
    std::optional<ImpressaoMemorando> impressao;
    try {
        impressao = prepararImpressaoMemorando(conexao(), *m, lerConfigNotaPapel(conexao()));
        conexao().desfazer();
    } catch (const std::exception& e) {
        conexao().desfazer();
        mostrarErro(e);
        return;
    }
    Tfrmmemorando_impressao(std::move(*impressao), this).exec();
}

}  // namespace fiscal
