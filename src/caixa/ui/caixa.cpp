// The cash book screen and the screens it opens.
#include "caixa/ui/caixa.h"

#include "caixa/ui/localizar_conta.h"
#include "core/acesso.h"
#include "core/codigos.h"
#include "core/dialogos.h"
#include "caixa/ui/relatorios_caixa.h"
#include "core/indisponivel.h"
#include "core/logs.h"
#include "core/ui/teclado.h"
#include "core/usuarios.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "core/ui/direitos_controles.h"
#include "db/modelo_tabela.h"
#include "platform/mascara.h"

#include <QAction>
#include <QColor>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace caixa {

using core::Moeda;

namespace {

// Text made with this mask is also put into the editable amount boxes, so it has to stay a format
// that Moeda::deDigitado accepts when valorDigitado() reads the box back.
const QString kMascara = QStringLiteral("###,###,##0.00");

QString dinheiro(Moeda v) { return platform::formatarMascara(v.toDouble(), kMascara); }

// Called after the recorded work has succeeded. A std::exception raised while logging is
// swallowed, so a caller can log inside its own try block without a log failure being shown as a
// failure of the work.
void registrar(const QString& texto, int nivel) {
    // the user log never stops the work it records
    try {
        const core::SessaoAcesso* s = core::sessaoAtual();
        // temModulo() is tested before frmmodulo() is used, and the user pointer before its id is
        // read. With no module, no session or no user the entry is skipped without a message.
        if (core::temModulo() && s && s->usuario())
            core::logUC(core::frmmodulo().conn, s->usuario()->id, texto, nivel);
    } catch (const std::exception&) {
    }
}

// Asks the installed authenticator whether the operation may go on at this level. With none
// installed the answer is false, so the guarded operation is refused and not let through.
bool liberar(const QString& operacao, int nivel) {
    const auto& f = core::autenticaInstalada();
    return f && f(operacao, nivel);
}

// An amount typed in a box: empty is 0, anything that is no number is refused.
std::optional<Moeda> valorDigitado(QLineEdit* e) {
    const QString t = e->text().trimmed();
    // A blank box and a typed 0 give the same result, so a caller that needs a real amount has to
    // test for zero itself, as Tfrmcaixa_ficha::confirmar() does. An empty optional means the text
    // could not be read as a number.
    if (t.isEmpty())
        return Moeda();
    return Moeda::deDigitado(t);
}

QPushButton* botao(const QString& texto, QBoxLayout* l) {
    auto* b = new QPushButton(texto);
    // A push button inside a QDialog is auto-default, so Enter typed in a field would press one.
    // Switching that off leaves Enter to the returnPressed links that move the focus from field to
    // field.
    b->setAutoDefault(false);
    l->addWidget(b);
    return b;
}

// Returned without a parent: the layout the caller adds it to gives it one, and with that its
// owner.
QLineEdit* caixaValor() {
    auto* e = new QLineEdit;
    core::campoNumerico(e);
    return e;
}

}  // namespace

// The list with the kind's name and exits in red.
class ModeloLancamentos : public db::ModeloTabela {
public:
    using db::ModeloTabela::ModeloTabela;
    // The order matters beyond this list. The titles in headerData() follow it, data() treats
    // index 3 and up as money, and the Tfrmcaixa constructor stretches column 2 and widens column
    // 1. A column added or moved here needs all of those adjusted.
    static inline const QStringList kColunas = {QStringLiteral("CODOPERADOR"), QStringLiteral("MOVIMENTO"),
                                                QStringLiteral("HISTORICO"),   QStringLiteral("VALOR"),
                                                QStringLiteral("ENTRADA"),     QStringLiteral("SAIDA")};
    // The width comes from kColunas and not from the query, so fields such as CODIGO, CODCONTA and
    // NOMECONTA can be read with valor() without appearing in the grid.
    int columnCount(const QModelIndex& = {}) const override { return static_cast<int>(kColunas.size()); }
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override {
        static const QStringList titulos = {QStringLiteral("Caixa"),      QStringLiteral("Movimento"),
                                            QStringLiteral("Histórico"),  QStringLiteral("Valor - R$"),
                                            QStringLiteral("Entrada"),    QStringLiteral("Saida")};
        // Only the horizontal captions are replaced. Other roles, vertical headers and sections
        // outside the list go to the base model.
        if (o == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < titulos.size())
            return titulos[secao];
        return db::ModeloTabela::headerData(secao, o, papel);
    }
    QVariant data(const QModelIndex& i, int papel) const override {
        // The column test comes before kColunas is indexed below, which would otherwise read past
        // its end.
        if (!i.isValid() || i.column() >= kColunas.size())
            return {};
        const QString coluna = kColunas[i.column()];
        // The colour depends on the row's SAIDA whatever the column, so an exit is red across the
        // whole line. A null SAIDA converts to 0 and the empty QVariant then leaves the view's
        // normal text colour.
        if (papel == Qt::ForegroundRole)
            return valor(i.row(), QStringLiteral("SAIDA")).toDouble() > 0 ? QVariant(QColor(Qt::red)) : QVariant();
        if (papel == Qt::TextAlignmentRole && i.column() >= 3)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (papel != Qt::DisplayRole)
            return {};
        const QVariant v = valor(i.row(), coluna);
        // MOVIMENTO holds a number and is shown by its name. A null stays blank, where toInt()
        // would turn it into kind 0.
        if (coluna == QLatin1String("MOVIMENTO"))
            return v.isNull() ? QString() : nomeMovimento(v.toInt());
        // A null amount shows as blank and not as 0.00. Other amounts pass through Moeda and
        // dinheiro(), so the grid and the totals below it share one format.
        if (i.column() >= 3)
            return v.isNull() ? QString() : dinheiro(Moeda::deDouble(v.toDouble()));
        return v;
    }
};

// Builds the tabs, the buttons and the menu, links them, and loads the data last. mostrar() writes
// to nearly every widget created here, so it can't be called earlier.
Tfrmcaixa::Tfrmcaixa(db::Conexao& conexao, db::Conexao& econexao2, const QString& codigoCaixa, QWidget* pai)
    : QDialog(pai), conexao_(conexao), econexao2_(econexao2), codigo_(codigoCaixa) {
    setObjectName(QStringLiteral("frmcaixa"));
    setWindowTitle(QStringLiteral("Livro Caixa"));
    resize(1000, 640);
    auto* l = new QVBoxLayout(this);
    auto* cab = new QHBoxLayout;
    // Adds a caption and an empty bold label to the heading and returns the bold one, which
    // mostrar() fills later.
    auto rotulo = [&](const QString& t) {
        cab->addWidget(new QLabel(t));
        auto* v = new QLabel;
        QFont f = v->font();
        f.setBold(true);
        v->setFont(f);
        cab->addWidget(v);
        cab->addSpacing(16);
        return v;
    };
    ldata = rotulo(QStringLiteral("Data:"));
    loperador = rotulo(QStringLiteral("Operador:"));
    lsituacao = rotulo(QStringLiteral("Situação:"));
    lgeral = rotulo(QStringLiteral("Caixa Geral:"));
    cab->addStretch();
    l->addLayout(cab);

    paginas = new QTabWidget;
    auto* lista = new QWidget;
    auto* ll = new QVBoxLayout(lista);
    modelo_ = new ModeloLancamentos(this);
    grade = new QTableView;
    grade->setModel(modelo_);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Setting the mode of a single section needs that section to exist, so this has to stay after
    // setModel().
    grade->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    grade->verticalHeader()->hide();
    grade->setColumnWidth(1, 190);
    ll->addWidget(grade);
    auto* rod = new QHBoxLayout;
    rod->addWidget(new QLabel(QStringLiteral("Conta:")));
    lconta = new QLabel;
    rod->addWidget(lconta, 1);
    rod->addWidget(new QLabel(QStringLiteral("Total:")));
    ltotal = new QLabel;
    ltotal->setMinimumWidth(220);
    rod->addWidget(ltotal);
    rod->addSpacing(16);
    rod->addWidget(new QLabel(QStringLiteral("Saldo do Caixa:")));
    lsaldo = new QLabel;
    lsaldo->setMinimumWidth(110);
    rod->addWidget(lsaldo);
    ll->addLayout(rod);
    paginas->addTab(lista, QStringLiteral("Relação de Lançamentos"));
    resumo = new QLabel;
    resumo->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    resumo->setTextFormat(Qt::RichText);
    paginas->addTab(resumo, QStringLiteral("Resumo do Caixa"));
    demonstrativo = new QPlainTextEdit;
    demonstrativo->setReadOnly(true);
    demonstrativo->setFont(QFont(QStringLiteral("Monospace")));
    paginas->addTab(demonstrativo, QStringLiteral("Demonstrativo financeiro"));
    l->addWidget(paginas, 1);

    auto* bl = new QHBoxLayout;
    bincluir = botao(QStringLiteral("F2 | Incluir"), bl);
    balterar = botao(QStringLiteral("F3 | Alterar"), bl);
    bexcluir = botao(QStringLiteral("Del | Excluir"), bl);
    brelatorio = botao(QStringLiteral("F7 | Relatórios"), bl);
    bmenu = botao(QStringLiteral("Menu"), bl);
    bl->addStretch();
    bfechar = botao(QStringLiteral("ESC | Sair"), bl);
    l->addLayout(bl);
    for (auto [b, nome] : {std::pair{bincluir, "bincluir"}, std::pair{balterar, "balterar"},
                           std::pair{bexcluir, "bexcluir"}, std::pair{brelatorio, "brelatorio"}})
        b->setObjectName(QLatin1String(nome));
    auto* menu = new QMenu(this);
    mfechamento = menu->addAction(QStringLiteral("Fechamento de Caixa"), this, &Tfrmcaixa::fechamento);
    mabertura = menu->addAction(QStringLiteral("Abertura de Novo Caixa"), this, &Tfrmcaixa::abertura);
    mreabertura = menu->addAction(QStringLiteral("Reabertura de Caixa"), this, &Tfrmcaixa::reabertura);
    mfechamento->setObjectName(QStringLiteral("MFECHAMENTO_CAIXA"));
    mabertura->setObjectName(QStringLiteral("AberturadeNovoCaixa1"));
    mreabertura->setObjectName(QStringLiteral("ReaberturadeCaixa1"));
    bmenu->setMenu(menu);
    connect(bincluir, &QPushButton::clicked, this, &Tfrmcaixa::incluir);
    connect(balterar, &QPushButton::clicked, this, &Tfrmcaixa::alterar);
    connect(bexcluir, &QPushButton::clicked, this, &Tfrmcaixa::excluir);
    connect(brelatorio, &QPushButton::clicked, this, [this] {
        const core::SessaoAcesso* s = core::sessaoAtual();
        const QString usuario = s && s->usuario() ? s->usuario()->codigo : QString();
        // The right is looked up at each click, so a change takes effect without reopening the
        // screen. Only the answer NAO blocks the reports; with nobody logged in an empty user code
        // is passed on and acesso() decides.
        if (core::acesso(conexao_, usuario, QStringLiteral("06.04")) == QLatin1String("NAO")) {
            core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Acesso não permitido!"));
            return;
        }
        Tfrmlista_caixa2(this).exec();
    });
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    // Going to the summary or the statement reloads everything, so their figures are read from the
    // database at that moment. Going back to the list, tab 0, reloads nothing.
    connect(paginas, &QTabWidget::currentChanged, this, [this](int i) {
        if (i > 0)
            mostrar();
    });
    // This selection model was created by setModel(). Giving the grid another model would replace
    // it and leave this link on the old one, so the account label would stop following the current
    // row.
    connect(grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
        lconta->setText(i.isValid() ? modelo_->valor(i.row(), QStringLiteral("CODCONTA")).toString() +
                                          QStringLiteral("  ") +
                                          modelo_->valor(i.row(), QStringLiteral("NOMECONTA")).toString()
                                    : QString());
    });
    mostrar();
}

// The one place that brings the screen in line with the database: desk record, day totals, list,
// state, control rights, summary and statement, in that order. The operations that change entries
// or the desk's state call it afterwards, and no widget is patched on its own.
void Tfrmcaixa::mostrar() {
    // The desk is read first because its date selects the totals, the list and the statement
    // below. If it can't be read, atual keeps the values it had.
    if (auto c = lerCaixa(conexao_, codigo_))
        atual = *c;
    totais = totaisDoDia(conexao_, codigo_, atual.data);
    // The list is loaded in portions, so it may not hold all the entries of the day at this point.
    // That is why the totals come from totaisDoDia() and are not added up from the rows, and why
    // selecionar() may have to fetch more.
    modelo_->carregarAosPoucos(consultaDoDia(conexao_, codigo_, atual.data));
    ldata->setText(atual.data.toString(QStringLiteral("dd/MM/yyyy")));
    // A desk without an operator name is shown by its description.
    loperador->setText(atual.codigo + QStringLiteral(" - ") + (atual.operador.isEmpty() ? atual.descricao : atual.operador));
    ltotal->setText(dinheiro(totais.entradas) + QStringLiteral("   ") + dinheiro(totais.saidas));
    lsaldo->setText(dinheiro(totais.saldo()));
    auto pinta = [](QLabel* l, bool aberto) {
        l->setText(aberto ? QStringLiteral("ABERTO") : QStringLiteral("FECHADO"));
        l->setStyleSheet(aberto ? QStringLiteral("color: blue") : QStringLiteral("color: red"));
    };
    // The general desk counts as open for every situacao below 2, an ordinary desk only when it
    // equals Aberto. For the general desk both labels say the same thing, since its own state is
    // the general state.
    if (atual.geral()) {
        const bool aberto = atual.situacao < 2;
        pinta(lsituacao, aberto);
        pinta(lgeral, aberto);
        estadoAberto(aberto);
    } else {
        const bool aberto = atual.situacao == Aberto;
        pinta(lsituacao, aberto);
        pinta(lgeral, true);
        estadoAberto(aberto);
    }
    // the user's control rights hold over the desk state
    core::aplicarDireitosControles(this, QStringLiteral("Form.Livro Caixa"));
    preencherResumo();
    demonstrativo->setPlainText(demonstrativoFinanceiro(conexao_, codigo_, atual.data).join(u'\n'));
}

// Sets the buttons and menu items outright from the desk state. mostrar() has to call it before
// applying the user's control rights; run afterwards, it would enable again what the rights had
// switched off.
void Tfrmcaixa::estadoAberto(bool aberto) {
    bincluir->setEnabled(aberto);
    balterar->setEnabled(aberto);
    bexcluir->setEnabled(aberto);
    mfechamento->setEnabled(aberto);
    // An open desk can be neither opened nor reopened. In state SemCaixa it can only be opened. In
    // the remaining states it can be reopened, and the general desk can also be opened anew: a
    // closed general desk offers both items, a closed ordinary desk only the reopening.
    if (aberto) {
        mabertura->setEnabled(false);
        mreabertura->setEnabled(false);
    } else if (atual.situacao == SemCaixa) {
        mabertura->setEnabled(true);
        mreabertura->setEnabled(false);
    } else {
        mreabertura->setEnabled(true);
        mabertura->setEnabled(atual.geral());
    }
}

// Builds the summary as an HTML table from the totals that mostrar() has just stored, with no
// query of its own. Each box lists movement kinds by number.
void Tfrmcaixa::preencherResumo() {
    const Totais& t = totais;
    auto linha = [](const QString& r, Moeda v) {
        // The form of arg() that takes both texts replaces the two markers in one pass, so a
        // percent sign and digit inside a caption would not be taken for a marker.
        return QStringLiteral("<tr><td>%1</td><td align=right>%2</td></tr>").arg(r, dinheiro(v));
    };
    auto caixaHtml = [](const QString& titulo, const QString& linhas) {
        return QStringLiteral("<td valign=top><b>%1</b><table cellspacing=4>%2</table></td>").arg(titulo, linhas);
    };
    // These sets must match the rows of their boxes below. A kind added as a row but not here
    // would be shown and yet be missing from the box's total and from the day's result of the
    // general desk.
    const Moeda vendas = t.soma({3, 5, 6, 4, 7, 8, 40, 42});
    const Moeda os = t.soma({18, 19, 20, 21, 22, 23});
    const Moeda pagamentos = t.soma({25, 26, 27});
    QString h = QStringLiteral("<table cellspacing=12><tr>");
    h += caixaHtml(QStringLiteral("Vendas"), linha(QStringLiteral("Dinheiro:"), t.movimento(3)) +
                                                 linha(QStringLiteral("Cheque à Vista:"), t.movimento(5)) +
                                                 linha(QStringLiteral("Cheque à Prazo:"), t.movimento(6)) +
                                                 linha(QStringLiteral("Crediário:"), t.movimento(4)) +
                                                 linha(QStringLiteral("Cartão Crédito:"), t.movimento(7)) +
                                                 linha(QStringLiteral("Cartão Débito:"), t.movimento(8)) +
                                                 linha(QStringLiteral("Convênio:"), t.movimento(40)) +
                                                 linha(QStringLiteral("Financeira:"), t.movimento(42)) +
                                                 linha(QStringLiteral("Total:"), vendas));
    h += caixaHtml(QStringLiteral("Ordem de Serviço"), linha(QStringLiteral("Dinheiro:"), t.movimento(18)) +
                                                           linha(QStringLiteral("Crediário:"), t.movimento(19)) +
                                                           linha(QStringLiteral("Cheque à Vista:"), t.movimento(20)) +
                                                           linha(QStringLiteral("Cheque à Prazo:"), t.movimento(21)) +
                                                           linha(QStringLiteral("Cartão Crédito:"), t.movimento(22)) +
                                                           linha(QStringLiteral("Cartão Débito:"), t.movimento(23)) +
                                                           linha(QStringLiteral("Total:"), os));
    h += caixaHtml(QStringLiteral("Outros"), linha(QStringLiteral("Entradas:"), t.movimento(1)) +
                                                 linha(QStringLiteral("Saídas:"), t.movimento(2)));
    h += QStringLiteral("</tr><tr>");
    // Interest (13) and discounts (14) are listed but stay out of the total, which adds 9, 10, 11,
    // 12 and 15. With 100.00 in kind 9 and 5.00 in kind 13, the total is 100.00.
    h += caixaHtml(QStringLiteral("Recebimentos"), linha(QStringLiteral("Dinheiro:"), t.movimento(9)) +
                                                       linha(QStringLiteral("Cheque à Vista:"), t.movimento(10)) +
                                                       linha(QStringLiteral("Cheque à Prazo:"), t.movimento(11)) +
                                                       linha(QStringLiteral("Cartão:"), t.movimento(12)) +
                                                       linha(QStringLiteral("Juros:"), t.movimento(13)) +
                                                       linha(QStringLiteral("Descontos:"), t.movimento(14)) +
                                                       linha(QStringLiteral("Boleto/Depósito:"), t.movimento(15)) +
                                                       linha(QStringLiteral("Total:"), t.soma({9, 10, 11, 12, 15})));
    h += caixaHtml(QStringLiteral("Pagamentos"), linha(QStringLiteral("Com Caixa:"), t.movimento(25)) +
                                                     linha(QStringLiteral("Com Banco:"), t.movimento(26)) +
                                                     linha(QStringLiteral("Cheque Terceiros:"), t.movimento(27)) +
                                                     linha(QStringLiteral("Total:"), pagamentos));
    if (atual.geral()) {
        // exit totals are negative sums: the day's result adds them
        const Moeda entradas = vendas + os + t.movimento(1);
        // With sales of 100, service orders of 50 and other entries of 10, entradas is 160. With
        // payments of -30 and other exits of -20, saidas is -50, and the balance is 160 + (-50) =
        // 110. Subtracting here would count the exits as income.
        const Moeda saidas = pagamentos + t.movimento(2);
        h += caixaHtml(QStringLiteral("Resumo Diário"), linha(QStringLiteral("Entradas:"), entradas) +
                                                            linha(QStringLiteral("Saídas:"), saidas) +
                                                            linha(QStringLiteral("Saldo:"), entradas + saidas));
    }
    h += QStringLiteral("</tr></table>");
    resumo->setText(h);
}

// The code comes from a field the grid does not show. With no current row it is empty; alterar()
// and excluir() pass it to lerLancamento() and stop when no entry comes back.
QString Tfrmcaixa::codigoSelecionado() const {
    const QModelIndex i = grade->currentIndex();
    return i.isValid() ? modelo_->valor(i.row(), QStringLiteral("CODIGO")).toString() : QString();
}

// Finds the row by the entry's code and selects it, loading further portions of the list on the
// way. With 50 rows loaded and the entry in row 73, the loop reaches r = 50, fetches until that
// row exists, and goes on. If the code is not in the day's list, the loop ends at the last row and
// the selection is left alone.
void Tfrmcaixa::selecionar(const QString& codigo) {
    for (int r = 0;; ++r) {
        // Fetching until row r exists, and not just once, means a fetch that brings no rows is not
        // mistaken for the end of the list while more can still be fetched.
        while (r >= modelo_->rowCount() && modelo_->canFetchMore())
            modelo_->fetchMore();
        if (r >= modelo_->rowCount())
            return;
        if (modelo_->valor(r, QStringLiteral("CODIGO")).toString() == codigo) {
            grade->selectRow(r);
            return;
        }
    }
}

void Tfrmcaixa::incluir() {
    // F2 calls this method directly, past the button. The button's enabled state is therefore the
    // test for both the desk state and the user's rights; alterar(), excluir() and the menu
    // operations use their own control in the same way.
    if (!bincluir->isEnabled())
        return;
    // codigo is left unset, which is how the form and the saving code tell a new entry from a
    // changed one. The date is the desk's and not today's, so the entry belongs to the day that is
    // open.
    Lancamento novo;
    novo.codcaixa = novo.codoperador = atual.codigo;
    novo.data = atual.data;
    Tfrmcaixa_ficha ficha(conexao_, econexao2_, atual, novo, this);
    if (ficha.exec() == QDialog::Accepted) {
        // The list has to be reloaded first, as the new entry is not in the old one. selecionar()
        // then finds it by the code the form kept after saving.
        mostrar();
        selecionar(ficha.codigoGravado);
    }
}

void Tfrmcaixa::alterar() {
    if (!balterar->isEnabled())
        return;
    // The entry is read again from the database and not taken from the grid, so one that has gone
    // since the list was loaded ends here, and the form starts from current values.
    const auto l = lerLancamento(conexao_, codigoSelecionado());
    if (!l)
        return;
    // Kinds 1 and 2 are the entries and exits made by hand on this screen. The rest, such as 3 for
    // a cash sale, are refused here and in excluir().
    if (l->movimento != 1 && l->movimento != 2) {
        core::dialogos().aviso(QStringLiteral("Aviso"), QStringLiteral("Este lançamento não pode ser alterado!"));
        return;
    }
    Tfrmcaixa_ficha ficha(conexao_, econexao2_, atual, *l, this);
    if (ficha.exec() == QDialog::Accepted) {
        mostrar();
        selecionar(l->codigo);
    }
}

void Tfrmcaixa::excluir() {
    if (!bexcluir->isEnabled())
        return;
    const auto l = lerLancamento(conexao_, codigoSelecionado());
    if (!l)
        return;
    if (l->movimento != 1 && l->movimento != 2) {
        core::dialogos().aviso(QStringLiteral("Aviso"), QStringLiteral("Este lançamento não pode ser excluído!"));
        return;
    }
    // The permission is asked for after the kind has been checked, so nobody has to authorise a
    // deletion that would be refused anyway.
    if (!liberar(QStringLiteral("Excluir Lancto.caixa"), 4)) {
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    try {
        excluirLancamentoManual(conexao_, l->codigo);
        // Reached only when the deletion did not throw, so the log holds no deletion that failed.
        registrar(QStringLiteral("Excluiu Movimento Caixa - ") + l->historico, 3);
    } catch (const core::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
    }
    // Runs after a failure too, so the list shows what is really in the database.
    mostrar();
}

// Closes the desk in one of two ways. The general desk goes through its own screen, which takes
// the withdrawal and shows the other desks; an ordinary desk needs only a confirmation.
void Tfrmcaixa::fechamento() {
    if (!mfechamento->isEnabled())
        return;
    if (atual.geral()) {
        Tfrmcaixa_fechamento tela(conexao_, econexao2_, totais, atual.data, this);
        tela.exec();
        // Reloads whatever the screen's result, because individual desks can be closed in it even
        // when the general closing is then cancelled.
        mostrar();
        return;
    }
    if (!core::dialogos().pergunta(QStringLiteral("Caixa"), QStringLiteral("Confirma a fechamento deste caixa?")))
        return;
    try {
        fecharCaixaIndividual(conexao_, atual.codigo);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
        return;
    }
    // Done before the question about printing, so the desk already shows its new state while the
    // question is open.
    mostrar();
    if (core::dialogos().pergunta(QStringLiteral("Aviso"), QStringLiteral("Deseja imprimir a folha de caixa?")))
        Tfrmlista_caixa2(this).exec();
}

// The general desk is opened with a date and a previous balance, an ordinary desk with a supply
// amount. The result of either dialog is not looked at: the reload below shows the state the desk
// ended in.
void Tfrmcaixa::abertura() {
    if (!mabertura->isEnabled())
        return;
    if (atual.geral()) {
        Tfrmcaixa_abertura tela(conexao_, econexao2_, this);
        tela.exec();
    } else {
        Tfrmcaixa_abertura_individual tela(conexao_, econexao2_, atual, this);
        tela.exec();
    }
    mostrar();
}

void Tfrmcaixa::reabertura() {
    if (!mreabertura->isEnabled())
        return;
    if (!liberar(QStringLiteral("Reabrir caixa"), 4))
        return;
    try {
        if (atual.geral()) {
            // The menu item is enabled for any state that is neither open nor SemCaixa, which is
            // wider than Fechado, so the exact state is checked here before anything is changed.
            if (atual.situacao != Fechado) {
                core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Caixa não está fechado!"));
                return;
            }
            reabrirCaixa(conexao_, atual.codigo);
            mostrar();
            core::dialogos().informacao(QStringLiteral("Aviso"), QStringLiteral("Caixa REABERTO com Sucesso!"));
            // The general desk has been reloaded and reported by now, so this path leaves early.
            // An ordinary desk, and a failure on either path, go on to the reload at the end.
            return;
        }
        if (!core::dialogos().pergunta(QStringLiteral("Caixa"), QStringLiteral("Confirma a reabertura deste caixa?")))
            return;
        reabrirCaixa(conexao_, atual.codigo);
    } catch (const core::Erro& e) {
        core::dialogos().erro(QStringLiteral("Atenção"), e.texto());
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
    }
    mostrar();
}

// The keys call the operations directly, which is why those test the enabled state themselves. Esc
// is not listed because QDialog::keyPressEvent() already turns it into reject().
void Tfrmcaixa::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F2: incluir(); return;
    case Qt::Key_F3: alterar(); return;
    case Qt::Key_Delete: excluir(); return;
    case Qt::Key_F7:
        if (brelatorio->isEnabled())
            brelatorio->click();
        return;
    default: QDialog::keyPressEvent(e);
    }
}

// One form serves both new and existing entries: an empty codigo in the entry received means a new
// one. The fields are filled before the links are made, and nothing is written until confirmar().
Tfrmcaixa_ficha::Tfrmcaixa_ficha(db::Conexao& conexao, db::Conexao& econexao2, const Caixa& caixa,
                                 const Lancamento& lancamento, QWidget* pai)
    : QDialog(pai), conexao_(conexao), econexao2_(econexao2), lancamento_(lancamento) {
    setObjectName(QStringLiteral("frmcaixa_ficha"));
    setWindowTitle(QStringLiteral("CAIXA | Ficha de Lançamento"));
    auto* f = new QFormLayout(this);
    auto* cab = new QLabel(QStringLiteral("Código: %1    Caixa: %2    Data: %3")
                               .arg(lancamento.codigo.isEmpty() ? QStringLiteral("(novo)") : lancamento.codigo,
                                    caixa.codigo, caixa.data.toString(QStringLiteral("dd/MM/yyyy"))));
    f->addRow(cab);
    auto* tipo = new QHBoxLayout;
    rentrada = new QRadioButton(QStringLiteral("Entrada"));
    rsaida = new QRadioButton(QStringLiteral("Saída"));
    tipo->addWidget(rentrada);
    tipo->addWidget(rsaida);
    f->addRow(QStringLiteral("Tipo:"), tipo);
    auto* conta = new QHBoxLayout;
    econta = new QLineEdit(lancamento.codconta);
    // Six characters is also the width sairConta() brings the code to.
    econta->setMaxLength(6);
    econta->setMaximumWidth(80);
    bconta = new QPushButton(QStringLiteral("..."));
    bconta->setAutoDefault(false);
    lconta = new QLabel;
    conta->addWidget(econta);
    conta->addWidget(bconta);
    conta->addWidget(lconta, 1);
    f->addRow(QStringLiteral("Conta:"), conta);
    ehistorico = new QLineEdit(lancamento.historico);
    ehistorico->setMaxLength(60);
    f->addRow(QStringLiteral("Histórico:"), ehistorico);
    evalor = caixaValor();
    f->addRow(QStringLiteral("Valor-R$:"), evalor);
    auto* bl = new QHBoxLayout;
    bgravar = botao(QStringLiteral("F2 | Confirmar"), bl);
    bcancelar = botao(QStringLiteral("ESC | Cancelar"), bl);
    f->addRow(bl);
    // an exit is shown by its amount: the stored VALOR is negative
    const bool saida = lancamento.movimento == 2;
    (saida ? rsaida : rentrada)->setChecked(true);
    // A new entry leaves the amount blank, which confirmar() reads as 0 and refuses, so the user
    // has to type one.
    if (!lancamento.codigo.isEmpty())
        evalor->setText(dinheiro(saida ? lancamento.saida : lancamento.entrada));
    if (!lancamento.codconta.isEmpty())
        if (auto c = lerConta(conexao_, lancamento.codconta))
            lconta->setText(c->conta);
    rentrada->setFocus();
    // editingFinished comes both on Enter and when the box loses the focus, so the code is
    // completed and looked up whichever way the user leaves it.
    connect(econta, &QLineEdit::editingFinished, this, &Tfrmcaixa_ficha::sairConta);
    connect(econta, &QLineEdit::returnPressed, ehistorico, qOverload<>(&QWidget::setFocus));
    connect(ehistorico, &QLineEdit::returnPressed, evalor, qOverload<>(&QWidget::setFocus));
    connect(evalor, &QLineEdit::returnPressed, bgravar, qOverload<>(&QWidget::setFocus));
    // The picker returns the whole account, so code and name are set together without a lookup;
    // setText() does not emit editingFinished. The focus moves on to the text field even if
    // nothing was chosen.
    connect(bconta, &QPushButton::clicked, this, [this] {
        if (auto c = Tfrmloc_conta(this)) {
            econta->setText(c->codigo);
            lconta->setText(c->conta);
        }
        ehistorico->setFocus();
    });
    connect(bgravar, &QPushButton::clicked, this, &Tfrmcaixa_ficha::confirmar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    // A window shortcut reaches confirmar() whichever field has the focus, where a key handler
    // would depend on the field passing the key on. The other entry dialogs below do the same.
    auto* f2 = new QAction(this);
    f2->setShortcut(Qt::Key_F2);
    connect(f2, &QAction::triggered, this, &Tfrmcaixa_ficha::confirmar);
    addAction(f2);
}

// A field that loses the focus while the window is destroyed must not call
// back into the part already gone.
Tfrmcaixa_ficha::~Tfrmcaixa_ficha() { econta->blockSignals(true); }

// Turns what was typed into a full code and shows the account's name. An empty box is accepted and
// only clears the name; a code that is found moves the focus to the text field; one that is not
// found opens the picker.
void Tfrmcaixa_ficha::sairConta() {
    if (econta->text().trimmed().isEmpty()) {
        lconta->clear();
        return;
    }
    const QString codigo = core::zerarcodigo(econta->text().trimmed(), 6);
    // Written back to the box because confirmar() saves the box's text as it stands.
    econta->setText(codigo);
    // An all-zero code is not looked up and gives no error message. The focus goes to the picker
    // button instead.
    if (codigo == QStringLiteral("000000")) {
        bconta->setFocus();
        return;
    }
    if (auto c = lerConta(conexao_, codigo)) {
        lconta->setText(c->conta);
        ehistorico->setFocus();
        return;
    }
    core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
    bconta->click();
}

// Checks the amount, saves, logs and closes the form. A refusal or a failure returns before
// accept(), so the form stays open with what was typed.
void Tfrmcaixa_ficha::confirmar() {
    const auto valor = valorDigitado(evalor);
    if (!valor || valor->ehZero()) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Valor informar um valor válido!"));
        evalor->setFocus();
        return;
    }
    LancamentoManual m;
    m.codigo = lancamento_.codigo;
    // The desk comes from codoperador; for a new entry incluir() has set it to the same code as
    // codcaixa.
    m.codcaixa = lancamento_.codoperador;
    // The direction travels in this flag and the amount goes as typed, so the user never enters a
    // minus sign for an exit.
    m.saida = rsaida->isChecked();
    m.codconta = econta->text();
    m.historico = ehistorico->text();
    m.valor = *valor;
    try {
        // Kept in a member so that incluir() can still read it after the form has closed and
        // select the row.
        codigoGravado = gravarLancamentoManual(conexao_, econexao2_, m);
    } catch (const core::Erro& e) {
        core::dialogos().erro(QStringLiteral("Atenção"), e.texto());
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
        return;
    }
    registrar((m.saida ? QStringLiteral("Incluiu ou Alterou Movimento Saida Caixa - ")
                       : QStringLiteral("Incluiu ou Alterou Movimento Entrada Caixa - ")) +
                  m.historico,
              2);
    accept();
}

Tfrmcaixa_abertura::Tfrmcaixa_abertura(db::Conexao& conexao, db::Conexao& econexao2, QWidget* pai)
    : QDialog(pai), conexao_(conexao), econexao2_(econexao2) {
    setObjectName(QStringLiteral("frmcaixa_abertura"));
    setWindowTitle(QStringLiteral("CAIXA | Abertura do Caixa Geral"));
    auto* f = new QFormLayout(this);
    edata = new QDateEdit(QDate::currentDate());
    edata->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edata->setCalendarPopup(true);
    f->addRow(QStringLiteral("Data Caixa:"), edata);
    rsaldo = caixaValor();
    f->addRow(QStringLiteral("Saldo Anterior:"), rsaldo);
    auto* bl = new QHBoxLayout;
    bgravar = botao(QStringLiteral("F2 | Confirmar"), bl);
    bcancelar = botao(QStringLiteral("ESC | Cancelar"), bl);
    f->addRow(bl);
    // The balance of the general desk is offered as the opening balance. It is kept apart from the
    // box so that confirmar() can tell whether the user changed it.
    if (auto g = lerCaixa(conexao_, kCaixaGeral))
        proposto_ = g->saldo;
    rsaldo->setText(dinheiro(proposto_));
    connect(rsaldo, &QLineEdit::returnPressed, bgravar, qOverload<>(&QWidget::setFocus));
    connect(bgravar, &QPushButton::clicked, this, &Tfrmcaixa_abertura::confirmar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto* f2 = new QAction(this);
    f2->setShortcut(Qt::Key_F2);
    connect(f2, &QAction::triggered, this, &Tfrmcaixa_abertura::confirmar);
    addAction(f2);
}

// Opens the general desk for the chosen date. The dialog closes only on success; after a refusal
// or a failure it stays open and the user can correct the date or the balance and try again.
void Tfrmcaixa_abertura::confirmar() {
    const auto digitado = valorDigitado(rsaldo);
    if (!digitado) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Valor inválido: ") + rsaldo->text());
        rsaldo->setFocus();
        return;
    }
    const QDate data = edata->date();
    try {
        // One opening per date. Throwing here sends the duplicate through the same handler as a
        // refusal by abrirCaixaGeral(), which shows the text and returns to the date.
        if (existeAbertura(conexao_, data))
            throw Recusa(QStringLiteral("Já existe um caixa com esta data! Favor verificar"));
        // Both amounts are handed on, as the difference can't be worked out from the typed one
        // alone. With 150.00 proposed and 120.00 typed, the warning appears and the opening
        // receives 150.00 and 120.00. A cleared box counts as 0 and is compared in the same way.
        if (*digitado != proposto_)
            core::dialogos().aviso(QStringLiteral("Atenção"),
                                   QStringLiteral("O saldo anterior foi modificado! Será feito um lançamento para "
                                                  "justificar a diferença."));
        abrirCaixaGeral(conexao_, econexao2_, data, proposto_, *digitado);
    } catch (const Recusa& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        edata->setFocus();
        return;
    } catch (const std::exception&) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Esta função não pode ser processada "
                                                                     "corretamente, a execução da mesma foi cancelada!"));
        return;
    }
    core::dialogos().informacao(QStringLiteral("Aviso"), QStringLiteral("Caixa aberto com sucesso!"));
    accept();
}

Tfrmcaixa_abertura_individual::Tfrmcaixa_abertura_individual(db::Conexao& conexao, db::Conexao& econexao2,
                                                             const Caixa& caixa, QWidget* pai)
    : QDialog(pai), conexao_(conexao), econexao2_(econexao2), caixa_(caixa) {
    setObjectName(QStringLiteral("frmcaixa_abertura_individual"));
    setWindowTitle(QStringLiteral("CAIXA | Abertura Individual"));
    auto* f = new QFormLayout(this);
    edata = new QDateEdit(QDate::currentDate());
    edata->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // The date is for display: it can't be edited, and confirmar() passes on only the desk's code
    // and the supply.
    edata->setEnabled(false);
    f->addRow(QStringLiteral("Data Caixa:"), edata);
    rsaldo = caixaValor();
    rsaldo->setText(dinheiro(Moeda()));
    f->addRow(QStringLiteral("Suprimento:"), rsaldo);
    auto* bl = new QHBoxLayout;
    bgravar = botao(QStringLiteral("F2 | Confirmar"), bl);
    bcancelar = botao(QStringLiteral("ESC | Cancelar"), bl);
    f->addRow(bl);
    connect(rsaldo, &QLineEdit::returnPressed, bgravar, qOverload<>(&QWidget::setFocus));
    connect(bgravar, &QPushButton::clicked, this, &Tfrmcaixa_abertura_individual::confirmar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto* f2 = new QAction(this);
    f2->setShortcut(Qt::Key_F2);
    connect(f2, &QAction::triggered, this, &Tfrmcaixa_abertura_individual::confirmar);
    addAction(f2);
}

void Tfrmcaixa_abertura_individual::confirmar() {
    // A blank supply counts as 0 and the opening goes ahead. Only text that is no number stops
    // here, with the dialog left open.
    const auto suprimento = valorDigitado(rsaldo);
    if (!suprimento) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Valor inválido: ") + rsaldo->text());
        rsaldo->setFocus();
        return;
    }
    try {
        abrirCaixaIndividual(conexao_, econexao2_, caixa_.codigo, *suprimento);
    } catch (const std::exception&) {
        core::dialogos().erro(QStringLiteral("Erro"),
                              QStringLiteral("Houve falha nesta função! Este processo foi cancelado!"));
    }
    accept();
}

// Joins two tasks: closing the individual desks in the grid, and closing the general desk with an
// optional withdrawal. The summary shows the totals handed over by the caller and does not compute
// them again.
Tfrmcaixa_fechamento::Tfrmcaixa_fechamento(db::Conexao& conexao, db::Conexao& econexao2, const Totais& totais,
                                           const QDate& data, QWidget* pai)
    : QDialog(pai), conexao_(conexao), econexao2_(econexao2), totais_(totais) {
    setObjectName(QStringLiteral("frmcaixa_fechamento"));
    setWindowTitle(QStringLiteral("CAIXA GERAL | Fechamento"));
    resize(620, 480);
    auto* l = new QVBoxLayout(this);
    ldata = new QLabel(QStringLiteral("Data do Caixa: ") + data.toString(QStringLiteral("dd/MM/yyyy")));
    l->addWidget(ldata);
    l->addWidget(new QLabel(QStringLiteral("Situação dos Caixas")));
    grade = new QTableWidget(0, 3);
    grade->setHorizontalHeaderLabels({QStringLiteral("Caixa"), QStringLiteral("Operador"), QStringLiteral("Situação")});
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grade->verticalHeader()->hide();
    l->addWidget(grade, 1);
    bindividual = new QPushButton(QStringLiteral("Fechar Caixa Individual"));
    bindividual->setAutoDefault(false);
    l->addWidget(bindividual, 0, Qt::AlignLeft);
    auto* f = new QFormLayout;
    f->addRow(new QLabel(QStringLiteral("<b>Resumo do Movimento</b>")));
    RENTRADA = caixaValor();
    RSAIDA = caixaValor();
    RSUBSALDO = caixaValor();
    rsangria = caixaValor();
    RSALDO = caixaValor();
    for (QLineEdit* e : {RENTRADA, RSAIDA, RSUBSALDO})
        e->setReadOnly(true);
    RSALDO->setEnabled(false);
    f->addRow(QStringLiteral("Entradas:"), RENTRADA);
    f->addRow(QStringLiteral("Saídas:"), RSAIDA);
    f->addRow(QStringLiteral("Saldo:"), RSUBSALDO);
    f->addRow(QStringLiteral("Retirada (Sangria):"), rsangria);
    f->addRow(QStringLiteral("Saldo Atual:"), RSALDO);
    l->addLayout(f);
    auto* bl = new QHBoxLayout;
    bgravar = botao(QStringLiteral("F2 | Confirmar"), bl);
    bcancelar = botao(QStringLiteral("ESC | Cancelar"), bl);
    l->addLayout(bl);
    RENTRADA->setText(dinheiro(totais.entradas));
    RSAIDA->setText(dinheiro(totais.saidas));
    RSUBSALDO->setText(dinheiro(totais.saldo()));
    rsangria->setText(dinheiro(Moeda()));
    // With the withdrawal at 0.00 the final balance starts equal to the balance. recalcular()
    // changes it from here on.
    RSALDO->setText(dinheiro(totais.saldo()));
    connect(rsangria, &QLineEdit::editingFinished, this, &Tfrmcaixa_fechamento::recalcular);
    connect(rsangria, &QLineEdit::returnPressed, bgravar, qOverload<>(&QWidget::setFocus));
    connect(bindividual, &QPushButton::clicked, this, &Tfrmcaixa_fechamento::fecharIndividual);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmcaixa_fechamento::confirmar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto* f2 = new QAction(this);
    f2->setShortcut(Qt::Key_F2);
    connect(f2, &QAction::triggered, this, &Tfrmcaixa_fechamento::confirmar);
    addAction(f2);
    recarregar();
    rsangria->setFocus();
}

// If rsangria lost the focus while the window is being destroyed, its editingFinished would call
// recalcular(), which writes to RSALDO when this object's own part is already gone.
Tfrmcaixa_fechamento::~Tfrmcaixa_fechamento() { rsangria->blockSignals(true); }

void Tfrmcaixa_fechamento::recarregar() {
    const auto caixas = listarCaixas(conexao_, true);
    grade->setRowCount(static_cast<int>(caixas.size()));
    for (int r = 0; r < caixas.size(); ++r) {
        const Caixa& c = caixas[r];
        // The order follows the header labels, and fecharIndividual() reads the code from column 0
        // and the operator from column 1.
        const QString textos[] = {c.codigo, c.operador, situacaoCaixa(c.situacao)};
        for (int col = 0; col < 3; ++col) {
            auto* item = new QTableWidgetItem(textos[col]);
            // The colour is set on each cell, so it covers the whole row: red for closed, amber
            // for SemCaixa, and the default background for the other states.
            if (c.situacao == Fechado)
                item->setBackground(QColor(Qt::red));
            else if (c.situacao == SemCaixa)
                item->setBackground(QColor(250, 202, 90));
            // The table takes ownership of the item and deletes the one that was in that cell, so
            // repeated reloads don't pile up items.
            grade->setItem(r, col, item);
        }
    }
}

// Final balance = balance - withdrawal: 500.00 with 120.00 withdrawn shows 380.00. Text that is no
// number counts as 0 for this display, while confirmar() refuses it.
void Tfrmcaixa_fechamento::recalcular() {
    const auto r = valorDigitado(rsangria);
    RSALDO->setText(dinheiro(totais_.saldo() - r.value_or(Moeda())));
}

void Tfrmcaixa_fechamento::fecharIndividual() {
    const int r = grade->currentRow();
    // currentRow() is -1 while no row has been chosen.
    if (r < 0 || !grade->item(r, 0))
        return;
    const QString codigo = grade->item(r, 0)->text();
    const QString operador = grade->item(r, 1)->text();
    if (!core::dialogos().pergunta(QStringLiteral("Caixa"), QStringLiteral("Confirma a fechamento deste caixa?")))
        return;
    try {
        fecharCaixaIndividual(conexao_, codigo);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
        return;
    }
    // Logged only after the closing went through, since the failure path above has returned. The
    // grid is then reloaded to show the desk in its new state.
    registrar(QStringLiteral("Fechou Caixa Individual - Operador: ") + operador + QStringLiteral(" Caixa: ") + codigo,
              2);
    recarregar();
    if (core::dialogos().pergunta(QStringLiteral("Aviso"), QStringLiteral("Deseja imprimir a folha de caixa?")))
        Tfrmlista_caixa2(this).exec();
}

// Closes the general desk with the typed withdrawal, where a blank counts as none. A refusal
// leaves the dialog open so that its cause can be dealt with, for instance in the grid above; any
// other failure closes it with reject().
void Tfrmcaixa_fechamento::confirmar() {
    const auto retirada = valorDigitado(rsangria);
    if (!retirada) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Valor inválido: ") + rsangria->text());
        rsangria->setFocus();
        return;
    }
    // F2 gets here without the withdrawal box losing the focus, so editingFinished may not have
    // come yet and the displayed balance could still be the earlier one.
    recalcular();
    try {
        fecharCaixaGeral(conexao_, econexao2_, *retirada);
    } catch (const Recusa& e) {
        core::dialogos().aviso(QStringLiteral("Aviso"), e.texto());
        return;
    } catch (const std::exception&) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Houve falha no fechamento do caixa... Este "
                                                                     "processamento foi cancelado!"));
        reject();
        return;
    }
    core::dialogos().informacao(QStringLiteral("Aviso"), QStringLiteral("Caixa Fechado com Sucesso!"));
    registrar(QStringLiteral("Fechou Caixa Geral"), 2);
    if (core::dialogos().pergunta(QStringLiteral("Aviso"), QStringLiteral("Deseja imprimir a folha de caixa?")))
        Tfrmlista_caixa2(this).exec();
    accept();
}

// One dialog for two operations: sangria picks the titles and labels here and the saving function
// in gravar().
TelaSuprimentoSangria::TelaSuprimentoSangria(db::Conexao& conexao, db::Conexao& econexao2, const Caixa& caixa,
                                             bool sangria, QWidget* pai)
    : QDialog(pai), conexao_(conexao), econexao2_(econexao2), codigo_(caixa.codigo), sangria_(sangria) {
    setObjectName(sangria ? QStringLiteral("frmsangriacaixa") : QStringLiteral("frmsuprimentocaixa"));
    setWindowTitle(sangria ? QStringLiteral("Sangria (Retirada)") : QStringLiteral("Suprimento de Caixa"));
    auto* f = new QFormLayout(this);
    // the caller's text: the desk's code on the supply, its date on the withdrawal
    ecaixa = new QLineEdit(sangria ? caixa.data.toString(QStringLiteral("dd/MM/yyyy")) : caixa.codigo);
    ecaixa->setReadOnly(true);
    f->addRow(QStringLiteral("Caixa:"), ecaixa);
    evalor = caixaValor();
    f->addRow(sangria ? QStringLiteral("Valor da Retirada:") : QStringLiteral("Suprimento:"), evalor);
    auto* bl = new QHBoxLayout;
    bgravar = botao(QStringLiteral("F2 | Gravar"), bl);
    bcancelar = botao(QStringLiteral("ESC | Cancelar"), bl);
    f->addRow(bl);
    connect(evalor, &QLineEdit::returnPressed, bgravar, qOverload<>(&QWidget::setFocus));
    connect(bgravar, &QPushButton::clicked, this, &TelaSuprimentoSangria::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto* f2 = new QAction(this);
    f2->setShortcut(Qt::Key_F2);
    connect(f2, &QAction::triggered, this, &TelaSuprimentoSangria::gravar);
    addAction(f2);
    evalor->setFocus();
}

// accept() is reached only when the amount was recorded. A refusal or a failure shows its message
// and ends the dialog with reject(), so the caller can rely on the result.
void TelaSuprimentoSangria::gravar() {
    const auto valor = valorDigitado(evalor);
    try {
        // The optional is tested before it is read. A blank box gives 0, so blank, zero, negative
        // and unreadable amounts all end in the same refusal, sent through the handler that also
        // shows refusals from the saving functions.
        if (!valor || *valor <= Moeda())
            throw Recusa(QStringLiteral("Favor informar o valor!"));
        if (sangria_)
            gravarSangria(conexao_, econexao2_, codigo_, *valor);
        else
            gravarSuprimento(conexao_, econexao2_, codigo_, *valor);
    } catch (const Recusa& e) {
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        reject();
        return;
    } catch (const std::exception&) {
        core::dialogos().erro(QStringLiteral("Erro"),
                              QStringLiteral("Houve falha nesta função! Este processo foi cancelado!"));
        reject();
        return;
    }
    accept();
}

}  // namespace caixa
