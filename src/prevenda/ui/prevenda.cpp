/*
 * Lists the open pre-sales, with the items of the current one on a second tab, and starts the
 * checkout, deletion, client change and print from there. reler replaces lista_ from the database
 * and mostrarLista then redraws the grid and header, so the two run as a pair and in that order;
 * grid row r stands for lista_[r]. A timer repeats the pair, and those four commands hold it back
 * through PausaTimer. Code that goes on after reler needs its own copy of the pre-sale, because
 * the pointer corrente gave is no longer valid.
 */
#include "prevenda/ui/prevenda.h"

#include "cadastros/ui/xloc_cliente.h"
#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "prevenda/ui/prevenda_fechamento.h"
#include "prevenda/ui/prevenda_impressao.h"
#include "vendas/inicio.h"
#include "vendas/ui/apoio_telas_venda.h"
#include "vendas/ui/grade_lista.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace prevenda {

using core::Moeda;
using vendas::apoio::liberar;
using vendas::apoio::mostrarErro;
using vendas::apoio::textoQtde;
using vendas::apoio::textoValor;

namespace {

// The refresh stops while the desk works on a pre-sale and starts again however that ends.
class PausaTimer {
public:
    // Tying stop and start to the object's life covers each early return and exception in the
    // commands. The start begins a whole new interval, so the next refresh comes 8 seconds after
    // the command ends.
    explicit PausaTimer(QTimer* t) : t_(t) { t_->stop(); }
    ~PausaTimer() { t_->start(); }
    PausaTimer(const PausaTimer&) = delete;
    PausaTimer& operator=(const PausaTimer&) = delete;

private:
    QTimer* t_;
};

// MM is the month and mm the minute; hh counts to 23 because the mask has no AM/PM mark. 5 March
// 2024 at 14:07:09 gives 05/03/2024 14:07:09.
QString dataHora(const QDateTime& d) { return d.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")); }

}  // namespace

// Reads nothing from the database and leaves the timer stopped; the first showEvent does both once
// the terminal number has been checked.
TfrmPrevenda::TfrmPrevenda(const QString& codcaixa, const QString& nomeCaixa, QWidget* pai)
    : QDialog(pai), codcaixa_(codcaixa) {
    setObjectName(QStringLiteral("frmprevenda"));
    setWindowTitle(QStringLiteral("ATENDIMENTO | Vendas/Orçamentos em Aberto (Pré-Venda)"));
    LCODCAIXA = new QLabel(codcaixa, this);
    LCAIXA = new QLabel(nomeCaixa, this);
    lnumero = new QLabel(this);
    ldata = new QLabel(this);
    lforma = new QLabel(this);
    lretirado = new QLabel(this);
    ltotal = new QLabel(this);
    QFont negrito = lforma->font();
    negrito.setBold(true);
    for (QLabel* l : {LCODCAIXA, LCAIXA, lnumero, ldata, lforma, lretirado, ltotal})
        l->setFont(negrito);

    auto* cabecalho = new QGridLayout;
    cabecalho->addWidget(new QLabel(QStringLiteral("Caixa:"), this), 0, 0);
    cabecalho->addWidget(LCODCAIXA, 0, 1);
    cabecalho->addWidget(LCAIXA, 0, 2);
    cabecalho->addWidget(new QLabel(QStringLiteral("Número:"), this), 0, 3);
    cabecalho->addWidget(lnumero, 0, 4);
    cabecalho->addWidget(new QLabel(QStringLiteral("Data:"), this), 0, 5);
    cabecalho->addWidget(ldata, 0, 6);
    cabecalho->addWidget(new QLabel(QStringLiteral("Forma:"), this), 1, 0);
    cabecalho->addWidget(lforma, 1, 1, 1, 2);
    cabecalho->addWidget(new QLabel(QStringLiteral("Retirado por:"), this), 1, 3);
    cabecalho->addWidget(lretirado, 1, 4, 1, 3);
    cabecalho->setColumnStretch(7, 1);

    grade = orcamentos::gradeLista({QStringLiteral("Número"), QStringLiteral("Data"), QStringLiteral("Cliente"),
                       QStringLiteral("Total"), QStringLiteral("Vendedor")},
                      this);
    grade->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    gradeItens = orcamentos::gradeLista({QStringLiteral("Data"), QStringLiteral("Código"), QStringLiteral("Produto"),
                            QStringLiteral("Un."), QStringLiteral("CST"), QStringLiteral("Serial"),
                            QStringLiteral("Qtde."), QStringLiteral("Unitário"), QStringLiteral("Total"),
                            QStringLiteral("Alíquota")},
                           this);
    gradeItens->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);

    Edit1 = new QLineEdit(this);
    Edit1->setMaxLength(6);
    auto* paginaLista = new QWidget(this);
    auto* ll = new QVBoxLayout(paginaLista);
    auto* busca = new QHBoxLayout;
    busca->addWidget(new QLabel(QStringLiteral("Localizar Número:"), paginaLista));
    busca->addWidget(Edit1);
    busca->addStretch();
    ll->addLayout(busca);
    ll->addWidget(grade);
    auto* paginaItens = new QWidget(this);
    auto* li = new QVBoxLayout(paginaItens);
    li->addWidget(gradeItens);
    auto* total = new QHBoxLayout;
    total->addStretch();
    total->addWidget(new QLabel(QStringLiteral("Total da Venda:"), paginaItens));
    total->addWidget(ltotal);
    li->addLayout(total);
    PageView2 = new QTabWidget(this);
    PageView2->addTab(paginaLista, QStringLiteral("F1 | Relação de Atendimentos"));
    PageView2->addTab(paginaItens, QStringLiteral("F3 | Produtos"));

    BitBtn1 = new QPushButton(QStringLiteral("F2 | Fechamento"), this);
    bvisualizar = new QPushButton(QStringLiteral("F3 | Visualizar"), this);
    btroca_cliente = new QPushButton(QStringLiteral("F4 | Trocar Cliente"), this);
    bimprimir = new QPushButton(QStringLiteral("F7 | Imprimir"), this);
    bimprimir->setEnabled(false);
    BitBtn2 = new QPushButton(QStringLiteral("Del | Excluir"), this);
    bsair = new QPushButton(QStringLiteral("ESC | Sair"), this);
    auto* botoes = new QHBoxLayout;
    // A QDialog clicks an auto-default button on Enter. With that off, Enter in Edit1 only
    // searches and Enter on the grid is left to eventFilter.
    for (QPushButton* b : {BitBtn1, bvisualizar, btroca_cliente, bimprimir, BitBtn2, bsair}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    // Index 5 is the place just before the sixth button, bsair, so the stretch parts it from the
    // other five. Adding or moving a button shifts this number.
    botoes->insertStretch(5);

    auto* l = new QVBoxLayout(this);
    l->addLayout(cabecalho);
    l->addWidget(PageView2, 1);
    l->addLayout(botoes);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmPrevenda::BitBtn1Click);
    connect(bvisualizar, &QPushButton::clicked, this, &TfrmPrevenda::mostrarItens);
    connect(btroca_cliente, &QPushButton::clicked, this, &TfrmPrevenda::btroca_clienteClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmPrevenda::BitBtn2Click);
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    connect(grade, &QTableWidget::cellDoubleClicked, this, [this] { BitBtn1Click(); });
    connect(grade, &QTableWidget::currentCellChanged, this, [this] { mostrarCabecalho(); });
    // Page 1 holds the items. They are read as the page opens, whether by a click on its tab or by
    // mostrarItens.
    connect(PageView2, &QTabWidget::currentChanged, this, [this](int p) {
        if (p == 1 && !carregarItens())
            core::dialogos().aviso(QStringLiteral("Atenção!"), QStringLiteral("Não Há Informação Para Visualizar!"));
    });
    connect(Edit1, &QLineEdit::returnPressed, this, &TfrmPrevenda::Edit1KeyPress);
    grade->installEventFilter(this);

    // the screen's pop-up menu: its keys work anywhere on the screen
    auto acao = [this](const QString& texto, const QKeySequence& tecla, std::function<void()> f) {
        auto* a = new QAction(texto, this);
        a->setShortcut(tecla);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, std::move(f));
        addAction(a);
    };
    acao(QStringLiteral("Relação de Atendimentos"), Qt::Key_F1, [this] { PageView2->setCurrentIndex(0); });
    acao(QStringLiteral("Fechamento"), Qt::Key_F2, [this] { BitBtn1Click(); });
    acao(QStringLiteral("Produtos"), Qt::Key_F3, [this] { mostrarItens(); });
    acao(QStringLiteral("Trocar Cliente"), Qt::Key_F4, [this] { btroca_clienteClick(); });
    acao(QStringLiteral("Imprimir"), Qt::Key_F10, [this] { bimprimirClick(); });
    acao(QStringLiteral("Excluir"), Qt::Key_Delete, [this] { BitBtn2Click(); });
    setContextMenuPolicy(Qt::ActionsContextMenu);

    Timer1 = new QTimer(this);
    Timer1->setInterval(8000);
    connect(Timer1, &QTimer::timeout, this, &TfrmPrevenda::Timer1Timer);

    // Kept in a replaceable function, so a caller can put another closing in its place. exec
    // returns only when the dialog closes, and the re-read in BitBtn1Click relies on that wait.
    abrirFechamento = [this](const EntradaFechamento& e) {
        if (e.loja)
            Tfrmprevenda_fechamento_loja(e, this).exec();
        else
            Tfrmprevenda_fechamento(e, this).exec();
    };
    resize(1000, 600);
}

// Qt sends a show event each time the dialog is shown again, so mostrado_ lets the first load run
// once. A blank terminal number ends the screen before a list is read or the timer started.
void TfrmPrevenda::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (mostrado_)
        return;
    mostrado_ = true;
    if (core::frmmodulo().vterminal.trimmed().isEmpty()) {
        core::dialogos().erro(QStringLiteral("Erro"),
                              QStringLiteral("Não foi configurado o número do terminal! Esta venda será finalizada!"));
        // The dialog is still being shown here, before exec has a loop to leave. The zero timer
        // puts the reject off until events run again.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    reler();
    mostrarLista(0);
    grade->setFocus();
    Timer1->start();
}

bool TfrmPrevenda::eventFilter(QObject* alvo, QEvent* e) {
    // a character typed on the list opens the items; moving along the list does not
    if (alvo == grade && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            BitBtn1Click();
            return true;
        }
        // Arrow keys carry no text, so they go on to the grid. A plain "a" has text and no
        // modifier and opens the items; with Shift or Ctrl held the test fails and the grid gets
        // the key.
        if (!k->text().trimmed().isEmpty() && k->modifiers() == Qt::NoModifier) {
            mostrarItens();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

int TfrmPrevenda::atual() const { return grade->currentRow(); }

// Points into lista_, so the result holds only until the next reler. It is null when no row is
// current (-1) or the row lies past the end of the list, and callers must test for that.
const Prevenda* TfrmPrevenda::corrente() const {
    const int r = atual();
    return r >= 0 && r < int(lista_.size()) ? &lista_[std::size_t(r)] : nullptr;
}

// Changes lista_ only; the grid keeps its old rows until mostrarLista runs. If listarPrevendas
// throws, the assignment does not happen, so the former list stays and the caller carries on with
// it after the message.
void TfrmPrevenda::reler() {
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        lista_ = listarPrevendas(m.Conexao);
        m.Conexao.confirmar();
    } catch (const std::exception& e) {
        m.Conexao.desfazer();
        mostrarErro(e);
    }
}

void TfrmPrevenda::mostrarLista(int posicao) {
    // Filling the grid and setting its cell could emit currentCellChanged before the rows are
    // complete. The signal is held back, and mostrarCabecalho then runs once at the end.
    QSignalBlocker b(grade);
    grade->setRowCount(int(lista_.size()));
    for (int r = 0; r < int(lista_.size()); ++r) {
        const Prevenda& p = lista_[std::size_t(r)];
        orcamentos::celulaLista(grade, r, 0, p.CODIGO);
        orcamentos::celulaLista(grade, r, 1, dataHora(p.DATA));
        orcamentos::celulaLista(grade, r, 2, p.cliente);
        orcamentos::celulaLista(grade, r, 3, core::textoMascara(p.TOTAL, QStringLiteral("###,###,##0.00")), true);
        orcamentos::celulaLista(grade, r, 4, p.vendedor);
    }
    // On an empty list even position 0 fails this test; no row is current and the header goes
    // blank.
    if (posicao >= 0 && posicao < int(lista_.size()))
        grade->setCurrentCell(posicao, 0);
    b.unblock();
    mostrarCabecalho();
}

// The refresh keeps the pre-sale the cashier stands on, by its code.
void TfrmPrevenda::Timer1Timer() {
    // This screen can itself be the active modal window, hence the second test. Under another
    // dialog the tick is skipped and the next one tries again.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this)
        return;
    const Prevenda* p = corrente();
    // Code and row are taken before reler makes p invalid. With no current row currentRow is -1,
    // which max turns into 0 below.
    const QString codigo = p ? p->CODIGO : QString();
    const int antes = atual();
    reler();
    mostrarLista(posicaoAposReler(lista_, codigo, std::max(antes, 0)));
}

void TfrmPrevenda::mostrarCabecalho() {
    const Prevenda* p = corrente();
    lnumero->setText(p ? p->CODIGO : QString());
    ldata->setText(p ? dataHora(p->DATA) : QString());
    lforma->setText(p ? formaDaPrevenda(*p) : QString());
    lretirado->setText(p ? p->RETIRADO : QString());
    ltotal->setText(p ? core::textoMascara(p->TOTAL, QStringLiteral("###,###,##0.00")) : QString());
}

// Loads the current pre-sale's items into itens_ and the grid. False covers three cases: no
// current pre-sale, a failed read (its error already shown) and a pre-sale without items. Both are
// emptied first, so a false does not leave another pre-sale's items behind. BitBtn1Click also
// calls it, to get the items for the closing.
bool TfrmPrevenda::carregarItens() {
    itens_.clear();
    gradeItens->setRowCount(0);
    const Prevenda* p = corrente();
    if (!p)
        return false;
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        itens_ = lerItens(m.Conexao, p->CODIGO, p->DATA);
        m.Conexao.confirmar();
    } catch (const std::exception& e) {
        m.Conexao.desfazer();
        mostrarErro(e);
        return false;
    }
    const QString mascara = QStringLiteral("###,###,##0.00");
    gradeItens->setRowCount(int(itens_.size()));
    for (int r = 0; r < int(itens_.size()); ++r) {
        const ItemPrevenda& i = itens_[std::size_t(r)];
        orcamentos::celulaLista(gradeItens, r, 0, i.DATA.date().toString(QStringLiteral("dd/MM/yyyy")));
        orcamentos::celulaLista(gradeItens, r, 1, i.CODPRODUTO);
        orcamentos::celulaLista(gradeItens, r, 2, i.PRODUTO);
        orcamentos::celulaLista(gradeItens, r, 3, i.UNIDADE);
        orcamentos::celulaLista(gradeItens, r, 4, i.CST);
        orcamentos::celulaLista(gradeItens, r, 5, i.SERIAL);
        orcamentos::celulaLista(gradeItens, r, 6, core::textoMascara(Moeda::deDouble(i.QTDE), mascara), true);
        orcamentos::celulaLista(gradeItens, r, 7, core::textoMascara(i.UNITARIO, mascara), true);
        orcamentos::celulaLista(gradeItens, r, 8, core::textoMascara(i.TOTAL, mascara), true);
        orcamentos::celulaLista(gradeItens, r, 9, core::textoMascara(Moeda::deDouble(i.ALIQUOTA), mascara), true);
    }
    mostrarCabecalho();
    return !itens_.empty();
}

// With the item page already open setCurrentIndex would emit no currentChanged, so the items are
// read right here. Otherwise the page change starts the read through the constructor's handler,
// and a second read here would repeat it.
void TfrmPrevenda::mostrarItens() {
    if (PageView2->currentIndex() == 1) {
        if (!carregarItens())
            core::dialogos().aviso(QStringLiteral("Atenção!"), QStringLiteral("Não Há Informação Para Visualizar!"));
        return;
    }
    PageView2->setCurrentIndex(1);
}

// Goes to the first row, in list order, whose code begins with what zerarcodigo returns. It
// searches the loaded list, not the database, and without a match the page, row and focus stay as
// they are.
void TfrmPrevenda::Edit1KeyPress() {
    const QString numero = core::zerarcodigo(Edit1->text().trimmed(), 6);
    for (int r = 0; r < int(lista_.size()); ++r)
        if (lista_[std::size_t(r)].CODIGO.startsWith(numero)) {
            PageView2->setCurrentIndex(0);
            grade->setCurrentCell(r, 0);
            grade->setFocus();
            return;
        }
}

// Collects in e what the closing needs. Items, stock and credit are checked in that order, and a
// failure at one returns before the next; the closing opens after the transactions of these reads
// have ended.
void TfrmPrevenda::BitBtn1Click() {
    PausaTimer pausa(Timer1);
    const Prevenda* p = corrente();
    if (!p || !carregarItens()) {
        core::dialogos().aviso(QStringLiteral("Atenção!"), QStringLiteral("Não Há Informação Para Fechamento!"));
        return;
    }
    core::Tfrmmodulo& m = core::frmmodulo();
    EntradaFechamento e;
    // Copied, because p is invalid after the reler below while e.prevenda.CODIGO is still needed
    // to find the row.
    e.prevenda = *p;
    e.itens = itens_;
    e.codcaixa = codcaixa_;
    e.terminal = m.vterminal;
    try {
        // An empty result means the items may go on; otherwise it holds the message. The
        // transaction ends before the dialog opens, so it is not held while the message waits.
        if (const std::optional<QString> falta = faltaDeEstoque(m.Conexao, itens_)) {
            m.Conexao.confirmar();
            core::dialogos().erro(QStringLiteral("Estoque"), *falta);
            return;
        }
        e.dataCaixa = vendas::dataCaixa(m.Conexao, codcaixa_);
        const bool limiteCliente = vendas::lerConfigFechamento(m.Conexao).limiteCliente;
        // A client code without a record gives an empty Contraparte instead of stopping the
        // checkout. The code is then set from the pre-sale, so the credit check still knows which
        // client is meant.
        vendas::Contraparte cliente =
            vendas::lerCliente(m.Conexao, e.prevenda.CODCLIENTE).value_or(vendas::Contraparte());
        cliente.codigo = e.prevenda.CODCLIENTE;
        const vendas::ResultadoCredito credito =
            verificarCreditoPrevenda(m.Conexao, cliente, limiteCliente, core::dialogos(), liberar);
        m.Conexao.confirmar();
        if (!credito.liberado) {
            BitBtn1->setFocus();
            return;
        }
        e.cliente.situacao = cliente.situacao;
        for (int k = 0; k < 4; ++k)
            e.cliente.obs[k] = cliente.obs[k];
        e.cliente.limite = cliente.limite;
        e.cliente.disponivel = credito.disponivel;
    } catch (const std::exception& ex) {
        m.Conexao.desfazer();
        mostrarErro(ex);
        return;
    }
    e.loja = m.config.vpdv_loj == QLatin1String("1");
    // Stays true without the store setting, so notasLoja ends false. With it, "N" also gives false
    // and another value gives true.
    bool semImpressao = true;
    if (e.loja) {
        try {
            semImpressao = ecfDaLoja(m.Conexao) == QLatin1String("N");
            m.Conexao.confirmar();
        } catch (const std::exception& ex) {
            m.Conexao.desfazer();
            mostrarErro(ex);
            return;
        }
    }
    e.notasLoja = !semImpressao;
    // Calling an empty std::function would throw. In that case no closing opens, but the list is
    // still read again.
    if (abrirFechamento)
        abrirFechamento(e);
    // Makes the next print read the client again, even when it is the same one.
    clienteOrcamento.reset();
    reler();
    mostrarLista(posicaoAposReler(lista_, e.prevenda.CODIGO, std::max(atual(), 0)));
    PageView2->setCurrentIndex(0);
    grade->setFocus();
}

// The list is read again after a failed deletion too, so the grid shows what the database holds
// and not what the deletion was meant to leave.
void TfrmPrevenda::BitBtn2Click() {
    PausaTimer pausa(Timer1);
    const Prevenda* p = corrente();
    if (!p)
        return;
    const Prevenda alvo = *p;
    if (!liberar(QStringLiteral("Excluir PRE-VENDA"), 4)) {
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        excluirPrevenda(m.Conexao, alvo.CODIGO, alvo.DATA);
    } catch (const std::exception& e) {
        mostrarErro(e);
    }
    reler();
    mostrarLista(posicaoAposReler(lista_, alvo.CODIGO, std::max(atual(), 0)));
}

void TfrmPrevenda::btroca_clienteClick() {
    PausaTimer pausa(Timer1);
    const Prevenda* p = corrente();
    if (!p)
        return;
    const Prevenda alvo = *p;
    if (!core::dialogos().pergunta(QStringLiteral("Pré-Venda"),
                                   QStringLiteral("CLIENTE ATUAL : ") + alvo.cliente +
                                       QStringLiteral("\n      Deseja Realmente Fazer a Troca Desse Cliente?"),
                                   true, core::IconePergunta::Interrogacao))
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    // The choice comes back through this shared field. Clearing it first keeps a code left from
    // earlier from passing for a choice when the search is closed without one.
    m.vretorno1.clear();
    cadastros::Tfrmxloc_cliente(this).exec();
    const QString escolhido = m.vretorno1;
    if (!escolhido.isEmpty()) {
        try {
            trocarCliente(m.Conexao, alvo.CODIGO, alvo.DATA, escolhido);
        } catch (const std::exception& e) {
            mostrarErro(e);
        }
        reler();
        mostrarLista(posicaoAposReler(lista_, alvo.CODIGO, std::max(atual(), 0)));
    }
    grade->setFocus();
}

// Keeps using clienteOrcamento while its CODIGO matches the current pre-sale's client. After a
// print for client 15, another pre-sale of client 15 reads nothing, while one of client 20 causes
// a new read.
void TfrmPrevenda::bimprimirClick() {
    PausaTimer pausa(Timer1);
    const Prevenda* p = corrente();
    // a record typed for one client never prints on another client's pre-sale
    if (p && (!clienteOrcamento || clienteOrcamento->CODIGO != p->CODCLIENTE)) {
        core::Tfrmmodulo& m = core::frmmodulo();
        try {
            clienteOrcamento = lerClienteOrcamento(m.Conexao, p->CODCLIENTE);
            m.Conexao.confirmar();
        } catch (const std::exception& ex) {
            m.Conexao.desfazer();
            mostrarErro(ex);
            return;
        }
    }
    // Two cases meet here: no current pre-sale, and a read that found no client record. A read
    // that failed has already returned above.
    if (!p || !clienteOrcamento) {
        core::dialogos().aviso(QStringLiteral("Atenção!"), QStringLiteral("Não Há Informação Para Imprimir!"));
        return;
    }
    const Prevenda alvo = *p;
    Tfrmdados_cliente(*clienteOrcamento, alvo, this).exec();
    grade->setFocus();
}

}  // namespace prevenda
