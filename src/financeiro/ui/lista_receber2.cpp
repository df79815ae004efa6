/*
 * Collects the filters for the receivables reports, turns them into one request and passes the
 * finished document to a preview. The constructor fills the combos, partly from the database, and
 * the chosen report decides which filters stay visible. pedido() reads the widgets afresh on each
 * call, so visualizar() works from what is on screen. codigosCedente_ runs parallel to cbcedente:
 * an entry added to one needs its partner in the other, because the combo index is used to look up
 * the code.
 */
#include "financeiro/ui/lista_receber2.h"

#include "cadastros/ui/xloc_cliente.h"
#include "cadastros/ui/xloc_funcionario.h"
#include "caixa/fluxo_caixa.h"
#include "caixa/ui/cadastros_caixa.h"
#include "core/acesso.h"
#include "core/dialogos.h"
#include "core/indisponivel.h"
#include "core/logs.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "core/texto.h"
#include "core/ui/campos.h"
#include "financeiro/contas_receber.h"
#include "financeiro/plano.h"
#include "financeiro/ui/falhas.h"
#include "platform/ui/visualizador.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace financeiro {

namespace {

QDateEdit* campoData(const QDate& d) {
    auto* e = new QDateEdit(d);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return e;
}

QComboBox* combo(const QStringList& itens) {
    auto* c = new QComboBox;
    c->addItems(itens);
    c->setMinimumWidth(360);
    return c;
}

QPushButton* botao(const QString& texto, const char* nome, QBoxLayout* l) {
    auto* b = new QPushButton(texto);
    b->setObjectName(QLatin1String(nome));
    // QDialog makes its buttons auto-default, so without this Enter in a field could press one of
    // them instead of moving on.
    b->setAutoDefault(false);
    l->addWidget(b);
    return b;
}

}  // namespace

Tfrmlista_receber2::Tfrmlista_receber2(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmlista_receber2"));
    setWindowTitle(QStringLiteral("CONTAS A RECEBER | Relatórios"));
    // The preview and the three lookups are plain function members, so a caller can replace them
    // after construction; both uses test for an emptied one first.
    mostrar = [this](const platform::Documento& doc) { platform::visualizarRelatorio(this, doc, windowTitle()); };
    escolherCliente = [](QWidget* p) { return core::escolhaDaPesquisa<cadastros::Tfrmxloc_cliente>(p); };
    escolherVendedor = [](QWidget* p) { return core::escolhaDaPesquisa<cadastros::Tfrmxloc_Funcionario>(p); };
    escolherCaixa = [](QWidget* p) -> std::optional<QString> {
        const auto c = caixa::Tfrmloc_caixa(core::frmmodulo().Conexao, p);
        if (!c)
            return std::nullopt;
        // Joined in the "code name" form that the other lookups also deliver: code 001 and
        // operator ANA give "001 ANA".
        return c->codigo + QStringLiteral(" ") + c->operador;
    };

    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    const QStringList todos{QStringLiteral("TODOS"), QStringLiteral("SELECIONAR")};
    cbrelatorio = combo(relatoriosReceber());
    f->addRow(QStringLiteral("Relatório: "), cbrelatorio);
    cbcliente = combo(todos);
    f->addRow(QStringLiteral("Cliente:"), cbcliente);
    cbvendedor = combo(todos);
    f->addRow(QStringLiteral("Vendedor:"), cbvendedor);
    cbcaixa = combo(todos);
    f->addRow(QStringLiteral("Caixa:"), cbcaixa);
    cbsituacao = combo({QStringLiteral("A RECEBER"), QStringLiteral("RECEBIDAS"), QStringLiteral("TODAS")});
    f->addRow(QStringLiteral("Situação:"), cbsituacao);
    cbforma = combo({QStringLiteral("TODAS")});
    f->addRow(QStringLiteral("Forma Recebto:"), cbforma);
    cbcedente = combo({});
    f->addRow(QStringLiteral("Cedente:"), cbcedente);
    // The order matters: pedido() casts the index straight to PeriodoReceber, so a new entry here
    // has to match the position in that enum.
    cbperiodo = combo({QStringLiteral("DATA DE VENCIMENTO"), QStringLiteral("DATA DA COMPRA"),
                       QStringLiteral("DATA DO RECEBIMENTO")});
    f->addRow(QStringLiteral("Período:"), cbperiodo);
    auto* datas = new QHBoxLayout;
    // The clock date stands in when the cash desk date cannot be read; the dialog then opens
    // without a message.
    QDate hoje = QDate::currentDate();
    try {
        hoje = caixa::dataCaixaGeral(core::frmmodulo().Conexao);
    } catch (const std::exception&) {
    }
    edatai = campoData(hoje);
    edataf = campoData(hoje);
    datas->addWidget(new QLabel(QStringLiteral("Início:")));
    datas->addWidget(edatai);
    datas->addWidget(new QLabel(QStringLiteral("Fim:")));
    datas->addWidget(edataf);
    datas->addStretch();
    f->addRow(datas);
    l->addLayout(f);
    auto* bl = new QHBoxLayout;
    bl->addStretch();
    bvisualizar = botao(QStringLiteral("Visualizar"), "bvisualizar", bl);
    beditar = botao(QStringLiteral("Editar"), "beditar", bl);
    bfechar = botao(QStringLiteral("ESC | Fechar"), "bfechar", bl);
    l->addLayout(bl);

    // These depend on the report chosen and are hidden together. The list must be filled before
    // mostrarFiltros() first runs at the end of the constructor.
    filtrosParcela_ = {cbvendedor, cbcaixa, cbsituacao, cbforma, cbcedente};
    // The loads share one try, so a failure skips those after it: the combos keep what they
    // already received and cfg_ keeps its initial state.
    try {
        db::Conexao& c = core::frmmodulo().Conexao;
        for (const QString& forma : formasPagamento(c))
            if (!forma.trimmed().isEmpty())
                cbforma->addItem(forma);
        // The blank pair at index 0 stands for no cedente filter.
        cbcedente->addItem(QString());
        codigosCedente_ << QString();
        for (const Cedente& x : listarCedentes(c)) {
            cbcedente->addItem(x.DESCRICAO);
            codigosCedente_ << x.CODIGO;
        }
        cfg_ = lerConfiguracaoJuros(c);
    } catch (const std::exception& e) {
        mostrarFalha(e);
    }

    core::filtroSelecionar(cbcliente, [this] { return escolherCliente ? escolherCliente(this) : std::nullopt; });
    core::filtroSelecionar(cbvendedor, [this] { return escolherVendedor ? escolherVendedor(this) : std::nullopt; });
    core::filtroSelecionar(cbcaixa, [this] { return escolherCaixa ? escolherCaixa(this) : std::nullopt; });
    connect(cbrelatorio, &QComboBox::currentIndexChanged, this, [this] { mostrarFiltros(); });
    connect(bvisualizar, &QPushButton::clicked, this, &Tfrmlista_receber2::visualizar);
    connect(beditar, &QPushButton::clicked, this, &Tfrmlista_receber2::editar);
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    edatai->installEventFilter(this);
    edataf->installEventFilter(this);
    // The combo was filled before its signal was connected, so the first report's filters have to
    // be set by hand.
    mostrarFiltros();
}

void Tfrmlista_receber2::mostrarFiltros() {
    const bool todos = !relatorioDeRecebimentos(cbrelatorio->currentIndex());
    // This relies on the form being the first item added to the dialog's vertical layout; putting
    // anything above it would make the cast wrong.
    auto* f = static_cast<QFormLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(0)->layout());
    for (QWidget* w : filtrosParcela_) {
        w->setVisible(todos);
        // The caption is a widget of its own and would stay on screen if only the field were
        // hidden.
        if (QWidget* rotulo = f->labelForField(w))
            rotulo->setVisible(todos);
    }
}

// Visibility is not consulted: a hidden filter still puts its current text into the request.
PedidoRelatorioReceber Tfrmlista_receber2::pedido() const {
    PedidoRelatorioReceber p;
    p.relatorio = cbrelatorio->currentIndex();
    p.cliente = cbcliente->currentText();
    p.vendedor = cbvendedor->currentText();
    p.caixa = cbcaixa->currentText();
    p.situacao = cbsituacao->currentText();
    p.forma = cbforma->currentText();
    const int c = cbcedente->currentIndex();
    p.cedente = cbcedente->currentText().trimmed();
    // The index is -1 when the combo is empty; the range check turns that into an empty code.
    p.codigoCedente = c >= 0 && c < codigosCedente_.size() ? codigosCedente_[c] : QString();
    // A name without a code is dropped, so the request holds either both or neither.
    if (p.codigoCedente.isEmpty())
        p.cedente.clear();
    p.periodo = PeriodoReceber(cbperiodo->currentIndex());
    p.inicio = edatai->date();
    p.fim = edataf->date();
    // This is the workstation's date, whereas the period fields start from the cash desk date when
    // it can be read.
    p.hoje = QDate::currentDate();
    return p;
}

void Tfrmlista_receber2::visualizar() {
    const PedidoRelatorioReceber p = pedido();
    platform::Documento doc;
    try {
        auto& m = core::frmmodulo();
        doc = gerarRelatorioReceber(m.Conexao, m.ConexaoLocal, p, cfg_);
    } catch (const platform::ErroRelatorio& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    } catch (const std::exception& e) {
        mostrarFalha(e);
        return;
    }
    // The log entry is written only for a signed-in user, and its failure is swallowed so that the
    // report already generated is still shown.
    try {
        const core::SessaoAcesso* s = core::sessaoAtual();
        if (s && s->usuario())
            core::logUC(core::frmmodulo().conn, s->usuario()->id,
                        QStringLiteral("Abriu Relatorio Contas a Receber - ") +
                            core::RemoveAcentos(cbrelatorio->currentText()),
                        0);
    } catch (const std::exception&) {
    }
    if (mostrar)
        mostrar(doc);
}

void Tfrmlista_receber2::editar() {
    // The case is chosen by position, so reordering relatoriosReceber() would move it to another
    // report.
    if (cbrelatorio->currentIndex() != 3) {
        core::editarRelatorio(modeloRelatorioReceber(cbrelatorio->currentIndex()));
        return;
    }
    // the address variant asks the same release and then opens nothing
    const auto& autentica = core::autenticaInstalada();
    if (!autentica)
        core::funcaoIndisponivel();
    else if (!autentica(QStringLiteral("Editar Relatórios"), 4))
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
}

bool Tfrmlista_receber2::eventFilter(QObject* o, QEvent* e) {
    // Enter walks from the start date to the end date and then to the preview button. Returning
    // true consumes the key, so neither the date field nor the dialog acts on it.
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (o == edatai) {
                edataf->setFocus();
                return true;
            }
            if (o == edataf) {
                bvisualizar->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace financeiro
