/*
 * Runs the purchase order screen: browsing, editing, searching, changing status, printing and
 * mailing. The order on display lives in pedido_, and posicao_ is its index in codigos_; mover
 * reads an order by position and mostrar copies it to the widgets. While editing, item changes go
 * into pedido_ in memory, and lerCampos brings in the header fields before the save or the item
 * dialog needs them. After a save, a cancel or a deletion the list is reloaded and the order read
 * again, so the screen returns to what the database holds.
 */
#include "produtos/ui/produto_pedido.h"

#include "cadastros/ui/loc_fornecedor.h"
#include "core/codigos.h"
#include "core/datas.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/ui/campos.h"
#include "core/ui/direitos_controles.h"
#include "platform/caminhos.h"
#include "platform/mascara.h"
#include "platform/ui/visualizador.h"
#include "produtos/ui/cor_tamanho.h"
#include "produtos/ui/produto_pedido_item.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace produtos {

namespace {

// Takes the quantity or the value mask from the module settings and falls back to two decimals
// when that setting is empty.
QString mascara(bool quantidade) {
    const QString m = quantidade ? core::frmmodulo().vmascara_qtde : core::frmmodulo().vmascara_valor;
    return m.isEmpty() ? QStringLiteral("###,###,##0.00") : m;
}
QString qtde(double v) { return platform::formatarMascara(v, mascara(true)); }
QString valor(const core::Moeda& v) { return platform::formatarMascara(v.toDouble(), mascara(false)); }
// An invalid date, which is how an order without a date is held, becomes an empty text.
QString textoData(const QDateTime& d) { return d.isValid() ? d.date().toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// Auto-default is turned off because in a QDialog the Enter key would otherwise click such a
// button while the user is typing in a field.
QPushButton* botao(const QString& texto, const char* nome) {
    auto* b = new QPushButton(texto);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    return b;
}

// "F6 | Localizar": the search by number, date or supplier.
class LocalizarPedido : public QDialog {
public:
    LocalizarPedido(Tfrmproduto_pedido* tela) : QDialog(tela), tela_(tela) {
        setWindowTitle(QStringLiteral("Localizar"));
        resize(720, 420);
        auto* l = new QVBoxLayout(this);
        auto* topo = new QHBoxLayout;
        opcao = new QComboBox;
        opcao->addItems({QStringLiteral("Número"), QStringLiteral("Data"), QStringLiteral("Fornecedor")});
        texto = new QLineEdit;
        auto* blocalizar = botao(QStringLiteral("Localizar"), "blocalizar_pedido");
        auto* bfechar = botao(QStringLiteral("Fechar Localização"), "bfechar_localizacao");
        topo->addWidget(new QLabel(QStringLiteral("Localizar por:")));
        topo->addWidget(opcao);
        topo->addWidget(texto, 1);
        topo->addWidget(blocalizar);
        l->addLayout(topo);
        l->addWidget(new QLabel(QStringLiteral("Relação de Registros")));
        grade = new QTableWidget(0, 5);
        grade->setHorizontalHeaderLabels({QStringLiteral("CÓDIGO"), QStringLiteral("NÚMERO"), QStringLiteral("DATA"),
                                          QStringLiteral("FORNECEDOR"), QStringLiteral("VALOR TOTAL")});
        grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grade->setSelectionBehavior(QAbstractItemView::SelectRows);
        grade->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
        grade->verticalHeader()->hide();
        l->addWidget(grade, 1);
        l->addWidget(bfechar, 0, Qt::AlignRight);
        connect(blocalizar, &QPushButton::clicked, this, &LocalizarPedido::localizar);
        connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
        // activated reports only choices made by the user. Index 2, the supplier, opens the picker
        // and leaves "code-name" in the search text; if the picker is left without a choice the
        // text stays as it was.
        connect(opcao, &QComboBox::activated, this, [this](int i) {
            if (i == 2)
                if (const auto f = tela_->escolherFornecedor())
                    texto->setText(*f + QLatin1Char('-') +
                                   nomeFornecedor(core::frmmodulo().Conexao, *f).value_or(QString()));
            texto->setFocus();
        });
        connect(grade, &QTableWidget::cellDoubleClicked, this, [this] { escolher(); });
        // Both widgets share eventFilter so that Enter can mean "search" in the text and "choose"
        // in the grid.
        texto->installEventFilter(this);
        grade->installEventFilter(this);
    }
    // Code of the chosen order, read by the opener after exec; it stays empty unless escolher
    // accepted a row.
    QString escolhido;

private:
    void localizar() {
        try {
            // The combo index is cast straight to BuscaPedido, so the order of the combo's entries
            // must follow the enum's values. When the search throws, the previous results stay in
            // the grid.
            linhas_ = tela_->buscar(static_cast<BuscaPedido>(opcao->currentIndex()), texto->text());
        } catch (const core::Erro& e) {
            core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
            return;
        }
        // Grid row i shows linhas_ element i, and escolher relies on that; sorting the grid on its
        // own would make it return the wrong order.
        grade->setRowCount(int(linhas_.size()));
        for (int i = 0; i < linhas_.size(); ++i) {
            const LinhaBuscaPedido& r = linhas_.at(i);
            const QStringList v = {r.CODIGO, r.NUMERO, textoData(r.DATA), r.fornecedor, valor(r.TOTAL_NOTA)};
            for (int c = 0; c < 5; ++c)
                grade->setItem(i, c, new QTableWidgetItem(v.at(c)));
        }
        // With results, focus moves to the first row so that a second Enter chooses it. Without
        // results it stays put, ready for another search.
        if (!linhas_.isEmpty()) {
            grade->setCurrentCell(0, 0);
            grade->setFocus();
        }
    }
    void escolher() {
        const int i = grade->currentRow();
        // currentRow is -1 while no row is current, for instance before the first search.
        if (i < 0 || i >= linhas_.size())
            return;
        escolhido = linhas_.at(i).CODIGO;
        accept();
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                o == grade ? escolher() : localizar();
                // Swallows the key, so QDialog does not also handle Enter.
                return true;
            }
        }
        return QDialog::eventFilter(o, e);
    }

    Tfrmproduto_pedido* tela_;
    QComboBox* opcao;
    QLineEdit* texto;
    QTableWidget* grade;
    QList<LinhaBuscaPedido> linhas_;
};

}  // namespace

// Builds the header, the two tabs and the extra buttons, connects them, and then loads the list
// and shows an order. The list has to be loaded before mover, which indexes it, and the widgets
// must exist before mostrar fills them.
Tfrmproduto_pedido::Tfrmproduto_pedido(QWidget* pai)
    : core::TelaCadastro(QStringLiteral("000037"), pai), c_(conexoesDoPrograma()) {
    setObjectName(QStringLiteral("frmproduto_pedido"));
    setWindowTitle(QStringLiteral("PRODUTO | Pedido ao Fornecedor"));
    resize(980, 600);

    auto* cabecalho = new QWidget;
    cabecalho->setObjectName(QStringLiteral("pcabecalho"));
    auto* g = new QGridLayout(cabecalho);
    ecodigo = new QLineEdit;
    ecodigo->setReadOnly(true);
    enumero = new QLineEdit;
    enumero->setMaxLength(6);
    edata = new QLineEdit;
    efornecedor = new QLineEdit;
    efornecedor->setMaxLength(6);
    bloc = botao(QStringLiteral("..."), "bloc");
    lfornecedor = new QLabel;
    eprevisao = new QLineEdit;
    econdpgto = new QLineEdit;
    econdpgto->setMaxLength(50);
    lstatus = new QLabel(QStringLiteral("---"));
    lstatus->setObjectName(QStringLiteral("lstatus"));
    QFont f = lstatus->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.6);
    lstatus->setFont(f);
    core::campoData(edata);
    core::campoData(eprevisao);
    ecodigo->setObjectName(QStringLiteral("ecodigo"));
    enumero->setObjectName(QStringLiteral("enumero"));
    edata->setObjectName(QStringLiteral("edata"));
    efornecedor->setObjectName(QStringLiteral("efornecedor"));
    eprevisao->setObjectName(QStringLiteral("eprevisao"));
    econdpgto->setObjectName(QStringLiteral("econdpgto"));
    g->addWidget(new QLabel(QStringLiteral("Código:")), 0, 0);
    g->addWidget(ecodigo, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Número:")), 0, 2);
    g->addWidget(enumero, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Data:")), 0, 4);
    g->addWidget(edata, 0, 5);
    g->addWidget(new QLabel(QStringLiteral("Previsão de Entrega:")), 0, 6);
    g->addWidget(eprevisao, 0, 7);
    g->addWidget(lstatus, 0, 8, 2, 1, Qt::AlignCenter);
    auto* linhaFornecedor = new QHBoxLayout;
    linhaFornecedor->addWidget(efornecedor);
    linhaFornecedor->addWidget(bloc);
    linhaFornecedor->addWidget(lfornecedor, 1);
    g->addWidget(new QLabel(QStringLiteral("Fornecedor:")), 1, 0);
    g->addLayout(linhaFornecedor, 1, 1, 1, 5);
    g->addWidget(new QLabel(QStringLiteral("Condição de Pgto.:")), 1, 6);
    g->addWidget(econdpgto, 1, 7);
    g->setColumnStretch(8, 1);
    corpo->addWidget(cabecalho);

    paginas = new QTabWidget;
    auto* pitens = new QWidget;
    auto* li = new QVBoxLayout(pitens);
    gitens = new QTableWidget(0, 8);
    gitens->setObjectName(QStringLiteral("gitens"));
    gitens->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Cód.Barras"), QStringLiteral("Produto"),
                                       QStringLiteral("Quantidade"), QStringLiteral("Unitário"), QStringLiteral("Total"),
                                       QStringLiteral("Recebido"), QStringLiteral("Falta")});
    gitens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gitens->setSelectionBehavior(QAbstractItemView::SelectRows);
    gitens->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    gitens->verticalHeader()->hide();
    li->addWidget(gitens, 1);
    auto* rodape = new QHBoxLayout;
    etotal = new QLineEdit;
    eitens = new QLineEdit;
    etotal->setReadOnly(true);
    eitens->setReadOnly(true);
    btotalizar = botao(QStringLiteral("F11 | Totalizar (Recebido / Faltas)"), "BitBtn10");
    rodape->addWidget(btotalizar);
    rodape->addStretch();
    rodape->addWidget(new QLabel(QStringLiteral("Itens:")));
    rodape->addWidget(eitens);
    rodape->addWidget(new QLabel(QStringLiteral("Total:")));
    rodape->addWidget(etotal);
    li->addLayout(rodape);
    ptotalizacao = new QGroupBox(QStringLiteral("Totalização do Pedido"));
    auto* gt = new QGridLayout(ptotalizacao);
    ltotal_pedido = new QLabel;
    ltotal_recebido = new QLabel;
    ltotal_falta = new QLabel;
    gt->addWidget(new QLabel(QStringLiteral("Pedido:")), 0, 0);
    gt->addWidget(ltotal_pedido, 0, 1);
    gt->addWidget(new QLabel(QStringLiteral("Recebido:")), 0, 2);
    gt->addWidget(ltotal_recebido, 0, 3);
    gt->addWidget(new QLabel(QStringLiteral("Falta:")), 0, 4);
    gt->addWidget(ltotal_falta, 0, 5);
    auto* bfechar_total = botao(QStringLiteral("Fechar"), "bfechar_totalizacao");
    gt->addWidget(bfechar_total, 0, 6);
    // Only hides the panel; totalizar computes the figures again the next time it is opened.
    connect(bfechar_total, &QPushButton::clicked, ptotalizacao, &QWidget::hide);
    ptotalizacao->hide();
    li->addWidget(ptotalizacao);
    paginas->addTab(pitens, QStringLiteral("Itens do Pedido"));
    auto* pobs = new QWidget;
    auto* lo = new QVBoxLayout(pobs);
    for (int i = 0; i < 4; ++i) {
        eobs[size_t(i)] = new QLineEdit;
        eobs[size_t(i)]->setMaxLength(80);
        eobs[size_t(i)]->setObjectName(QStringLiteral("eobs%1").arg(i + 1));
        lo->addWidget(eobs[size_t(i)]);
    }
    lo->addStretch();
    paginas->addTab(pobs, QStringLiteral("Observações/Complemento"));
    corpo->addWidget(paginas, 1);

    bimprimir = botao(QStringLiteral("F7 | Imprimir"), "bitbtn5");
    bemail = botao(QStringLiteral("Enviar E-mail"), "bemail");
    bcancelar_pedido = botao(QStringLiteral("F4 | Cancelar"), "BitBtn6");
    bfechar_pedido = botao(QStringLiteral("F10 | Fechar"), "BitBtn9");
    bprimeiro = botao(QStringLiteral("<<"), "bprimeiro");
    banterior = botao(QStringLiteral("<"), "banterior");
    bproximo = botao(QStringLiteral(">"), "bproximo");
    bultimo = botao(QStringLiteral(">>"), "bultimo");
    // Insertion starts at index 4 of the inherited button bar and moves on by one each time, so
    // the buttons stand in the order of this list. A change in the number of buttons the base
    // class puts first needs a new start value.
    int pos = 4;
    for (QPushButton* b : {bimprimir, bemail, bcancelar_pedido, bfechar_pedido, bprimeiro, banterior, bproximo, bultimo})
        barraBotoes->insertWidget(pos++, b);
    bfechar->setText(QStringLiteral("Esc | Sair"));
    // The base class must give pgravar a QHBoxLayout; with another layout type the cast yields
    // null and the insertions below have nothing to work on.
    auto* lg = qobject_cast<QHBoxLayout*>(pgravar->layout());
    bincluir_item = botao(QStringLiteral("F5 | Incluir Item"), "bincluir_item");
    balterar_item = botao(QStringLiteral("F7 | Alterar Item"), "balterar_item");
    bexcluir_item = botao(QStringLiteral("Del | Excluir Item"), "bexcluir_item");
    bfinalizar_itens = botao(QStringLiteral("F11 | Finalizar Itens"), "bfinalizar_itens");
    pos = 2;
    for (QPushButton* b : {bincluir_item, balterar_item, bexcluir_item, bfinalizar_itens})
        lg->insertWidget(pos++, b);

    // Outside editing the click is ignored. A picked code goes through sairFornecedor, so it gets
    // the same lookup and duplicate check as a typed one.
    connect(bloc, &QPushButton::clicked, this, [this] {
        if (!editando())
            return;
        if (const auto f = escolherFornecedor()) {
            efornecedor->setText(*f);
            sairFornecedor();
        }
    });
    connect(bimprimir, &QPushButton::clicked, this, &Tfrmproduto_pedido::imprimir);
    connect(bemail, &QPushButton::clicked, this, &Tfrmproduto_pedido::enviarEmail);
    connect(bcancelar_pedido, &QPushButton::clicked, this, &Tfrmproduto_pedido::cancelarPedido);
    connect(bfechar_pedido, &QPushButton::clicked, this, &Tfrmproduto_pedido::fecharPedido);
    connect(btotalizar, &QPushButton::clicked, this, &Tfrmproduto_pedido::totalizar);
    connect(bincluir_item, &QPushButton::clicked, this, &Tfrmproduto_pedido::incluirItem);
    connect(balterar_item, &QPushButton::clicked, this, &Tfrmproduto_pedido::alterarItem);
    connect(bexcluir_item, &QPushButton::clicked, this, &Tfrmproduto_pedido::excluirItem);
    // Finishing the items saves nothing; it only puts the focus on the save button.
    connect(bfinalizar_itens, &QPushButton::clicked, this, [this] { bgravar->setFocus(); });
    connect(bprimeiro, &QPushButton::clicked, this, [this] { mover(0); });
    // No bounds check is needed here because mover clamps the position.
    connect(banterior, &QPushButton::clicked, this, [this] { mover(posicao_ - 1); });
    connect(bproximo, &QPushButton::clicked, this, [this] { mover(posicao_ + 1); });
    connect(bultimo, &QPushButton::clicked, this, [this] { mover(int(codigos_.size()) - 1); });
    connect(gitens, &QTableWidget::cellDoubleClicked, this, [this] {
        if (editando())
            alterarItem();
    });

    // The picker, the item dialog and the report viewer are called through members, so they can be
    // replaced without touching the methods that use them. This one returns nullopt when the
    // dialog closes without a choice.
    escolherFornecedor = [this]() -> std::optional<QString> {
        cadastros::TfrmLoc_fornecedor d(this);
        d.exec();
        const auto r = d.escolhido();
        return r ? std::optional<QString>(r->value(QStringLiteral("CODIGO")).toString()) : std::nullopt;
    };
    // The order is passed by non-const reference, so the item dialog can change pedido_ directly.
    // The result of exec is not examined; callers redraw the grid in either case.
    editarItem = [this](PedidoCompra& p, const ItemPedido& item, bool novo) {
        Tfrmproduto_pedido_item d(c_, p, item, novo, this);
        d.exec();
    };
    mostrarRelatorio = [this](const platform::Documento& doc) { platform::visualizarRelatorio(this, doc, windowTitle()); };
    arquivoComIni = platform::mapearCaminho(QStringLiteral("ini\\com.ini"));

    definirExclusao(QStringLiteral("Excluir Pedido"), 4);
    prepararCampos(cabecalho);
    prepararCampos(pobs);
    recarregarLista();
    mover(int(codigos_.size()) - 1);  // the newest order first
    aplicarEstado(core::EstadoCadastro::Navegando);
    core::aplicarDireitosControles(this, QStringLiteral("Form.Pedido de Compra"));
}

// Leaves posicao_ alone, so it may no longer fit the new list; callers follow up with mover, which
// brings it back into range.
void Tfrmproduto_pedido::recarregarLista() { codigos_ = codigosPedidos(c_.Conexao); }

// Reloads first, so that an order saved a moment ago is found. A code missing from the list gives
// indexOf -1, which is raised to 0 and shows the first order.
void Tfrmproduto_pedido::irPara(const QString& codigo) {
    recarregarLista();
    mover(std::max(0, int(codigos_.indexOf(codigo))));
}

// Clamps the request to the list and uses -1 for an empty one. With 5 orders, "next" at position 4
// asks for 5 and stays at 4; "previous" at 0 asks for -1 and stays at 0.
void Tfrmproduto_pedido::mover(int posicao) {
    posicao_ = codigos_.isEmpty() ? -1 : std::clamp(posicao, 0, int(codigos_.size()) - 1);
    std::optional<PedidoCompra> p = posicao_ >= 0 ? lerPedido(c_.Conexao, codigos_.at(posicao_)) : std::nullopt;
    // With an empty list, or when the order can no longer be read, a blank order is shown; its
    // empty CODIGO is what the other methods test to see that there is nothing to act on.
    pedido_ = p.value_or(PedidoCompra{});
    if (!p)
        pedido_.SITUACAO = 0;
    mostrar();
}

void Tfrmproduto_pedido::mostrar() {
    ecodigo->setText(pedido_.CODIGO);
    enumero->setText(pedido_.NUMERO);
    edata->setText(textoData(pedido_.DATA));
    efornecedor->setText(pedido_.CODFORNECEDOR);
    lfornecedor->setText(pedido_.fornecedor);
    eprevisao->setText(textoData(pedido_.PREVISAO));
    econdpgto->setText(pedido_.CONDPGTO);
    for (int i = 0; i < 4; ++i)
        eobs[size_t(i)]->setText(pedido_.OBS[size_t(i)]);
    lstatus->setText(nomeSituacaoPedido(pedido_.SITUACAO));
    // A status other than these three is shown in black.
    const char* cor = pedido_.SITUACAO == PedidoAberto     ? "teal"
                      : pedido_.SITUACAO == PedidoRecebido ? "blue"
                      : pedido_.SITUACAO == PedidoCancelado ? "red"
                                                            : "black";
    lstatus->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(cor)));
    // The totals panel still holds the figures of the order shown before, so it is closed until
    // totalizar runs again.
    ptotalizacao->hide();
    mostrarItens();
}

void Tfrmproduto_pedido::mostrarItens() {
    // Taken before the rows are rebuilt, so that the same item can be made current again even if
    // its row number has changed.
    const QString atual = itemAtual();
    gitens->setRowCount(int(pedido_.itens.size()));
    for (int i = 0; i < pedido_.itens.size(); ++i) {
        const ItemPedido& it = pedido_.itens.at(i);
        const QStringList v = {it.CODPRODUTO, it.CODBARRA,        it.PRODUTO,        qtde(it.QTDE),
                               valor(it.UNITARIO), valor(it.TOTAL), qtde(it.RECEBIDO), valor(core::Moeda::deDouble(it.falta()))};
        for (int c = 0; c < 8; ++c) {
            auto* cel = new QTableWidgetItem(v.at(c));
            // Columns from 3 on hold quantities and amounts and are aligned to the right.
            if (c >= 3)
                cel->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The first column shows the product's code, so the item's own code travels separately
            // in the cell data; itemAtual reads it back from column 0.
            cel->setData(Qt::UserRole, it.CODIGO);
            gitens->setItem(i, c, cel);
        }
        if (it.CODIGO == atual)
            gitens->setCurrentCell(i, 0);
    }
    etotal->setText(valor(pedido_.TOTAL_NOTA));
    eitens->setText(QString::number(pedido_.ITENS));
}

// Gives the code of the current item, or an empty string when no row is current, which excluirItem
// treats as nothing selected.
QString Tfrmproduto_pedido::itemAtual() const {
    const int l = gitens->currentRow();
    return l >= 0 && gitens->item(l, 0) ? gitens->item(l, 0)->data(Qt::UserRole).toString() : QString();
}

// Copies the header fields and the notes into pedido_; the items are already there. A date that is
// not valid becomes an empty QDateTime, so this step itself never refuses the input.
void Tfrmproduto_pedido::lerCampos() {
    pedido_.NUMERO = numeroPedido(enumero->text());
    const core::DataDigitada d = core::lerCampoData(edata);
    pedido_.DATA = d.estado == core::DataDigitada::Valida ? QDateTime(d.data, QTime(0, 0)) : QDateTime();
    const core::DataDigitada p = core::lerCampoData(eprevisao);
    pedido_.PREVISAO = p.estado == core::DataDigitada::Valida ? QDateTime(p.data, QTime(0, 0)) : QDateTime();
    pedido_.CODFORNECEDOR = efornecedor->text().trimmed();
    pedido_.CONDPGTO = econdpgto->text();
    for (int i = 0; i < 4; ++i)
        pedido_.OBS[size_t(i)] = eobs[size_t(i)]->text();
}

// The new order exists only in pedido_. posicao_ is not changed, so aoCancelar can return to the
// order that was on screen before.
bool Tfrmproduto_pedido::aoIncluir() {
    pedido_ = novoPedido(c_.econexao2, QDateTime(QDate::currentDate(), QTime(0, 0)));
    mostrar();
    enumero->setFocus();
    return true;
}

bool Tfrmproduto_pedido::aoAlterar() {
    if (pedido_.CODIGO.isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Nenhum registro foi selecionado!"));
        return false;
    }
    enumero->setFocus();
    return true;
}

bool Tfrmproduto_pedido::aoGravar() {
    // Must come first: some fields, such as the notes, reach pedido_ only here.
    lerCampos();
    try {
        gravarPedido(c_, pedido_, estado() == core::EstadoCadastro::Incluindo);
    } catch (const core::Erro& e) {
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        // After a refusal pedido_ and the fields keep what was typed, and the user is taken to the
        // items tab to correct it.
        paginas->setCurrentIndex(0);
        gitens->setFocus();
        return false;
    }
    // Looks the order up by code, since a newly included one is not yet in codigos_ and has no
    // position.
    irPara(pedido_.CODIGO);
    paginas->setCurrentIndex(0);
    return true;
}

// Reading the order again discards the edits made in memory, including items added, changed or
// removed.
void Tfrmproduto_pedido::aoCancelar() {
    recarregarLista();
    mover(posicao_);
}

void Tfrmproduto_pedido::aoExcluir() {
    if (pedido_.CODIGO.isEmpty())
        return;
    excluirPedido(c_, pedido_.CODIGO);
    recarregarLista();
    // The same index now points to the order after the deleted one. If the last of 5 was deleted,
    // position 4 is clamped to 3; if none is left, the screen goes blank.
    mover(posicao_);
}

void Tfrmproduto_pedido::aoLocalizar() {
    LocalizarPedido d(this);
    // The second test keeps irPara from being called with an empty code, which would jump to the
    // first order.
    if (d.exec() == QDialog::Accepted && !d.escolhido.isEmpty())
        irPara(d.escolhido);
}

// Lets the search dialog query through this screen's connection without knowing it.
QList<LinhaBuscaPedido> Tfrmproduto_pedido::buscar(BuscaPedido por, const QString& texto) {
    return localizarPedidos(c_.Conexao, por, texto);
}

// Navigation is blocked while editing because mover would replace pedido_ and lose the unsaved
// changes. The notes become read-only instead of disabled, so their text can still be selected and
// copied.
void Tfrmproduto_pedido::aplicarEstado(core::EstadoCadastro estado) {
    const bool ed = estado != core::EstadoCadastro::Navegando;
    for (QWidget* w : std::initializer_list<QWidget*>{enumero, edata, efornecedor, bloc, eprevisao, econdpgto, lstatus})
        w->setEnabled(ed);
    for (QLineEdit* e : eobs)
        e->setReadOnly(!ed);
    for (QPushButton* b : {bprimeiro, banterior, bproximo, bultimo})
        b->setEnabled(!ed);
}

void Tfrmproduto_pedido::aoEntrarCampo(QWidget* campo) {
    // the date of a new order is today's, whatever was typed before
    if ((campo == edata || campo == eprevisao) && estado() == core::EstadoCadastro::Incluindo)
        edata->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
}

void Tfrmproduto_pedido::aoSairCampo(QWidget* campo) {
    if (campo == enumero) {
        sairNumero();
    } else if (campo == efornecedor) {
        sairFornecedor();
    } else if (campo == edata || campo == eprevisao) {
        // Only the state Invalida is rejected here; focus then goes back to the field so that the
        // user can correct it.
        if (core::lerCampoData(static_cast<QLineEdit*>(campo)).estado == core::DataDigitada::Invalida) {
            core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Data Inválida"));
            campo->setFocus();
        }
    } else if (campo == econdpgto) {
        // The payment terms end the header, so the focus continues in the item grid.
        gitens->setFocus();
    }
}

void Tfrmproduto_pedido::sairNumero() {
    enumero->setText(numeroPedido(enumero->text()));
    pedido_.NUMERO = enumero->text();
    // A duplicate is a matter of number and supplier together. While the supplier is still blank
    // the check is left to sairFornecedor.
    if (!efornecedor->text().trimmed().isEmpty())
        conferirDuplicado();
}

void Tfrmproduto_pedido::sairFornecedor() {
    const QString cod = core::zerarcodigo(efornecedor->text().trimmed(), 6);
    efornecedor->setText(cod);
    // A code of zeros counts as no supplier: the focus goes to the picker button, and neither the
    // lookup nor the duplicate check runs.
    if (cod == QLatin1String("000000")) {
        bloc->setFocus();
        return;
    }
    std::optional<QString> nome = nomeFornecedor(c_.Conexao, cod);
    if (!nome) {
        core::dialogos().aviso(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
        // An unknown code leads to the picker. Closing it without a choice clears the code and the
        // name, and pedido_ is not updated here.
        const auto f = escolherFornecedor();
        if (!f) {
            efornecedor->clear();
            lfornecedor->clear();
            return;
        }
        efornecedor->setText(*f);
        nome = nomeFornecedor(c_.Conexao, *f);
    }
    pedido_.CODFORNECEDOR = efornecedor->text();
    pedido_.fornecedor = nome.value_or(QString());
    lfornecedor->setText(pedido_.fornecedor);
    // On false the inclusion has already been cancelled and another order may be on screen, so the
    // focus must not move on to the next field.
    if (conferirDuplicado())
        econdpgto->setFocus();
}

// Returns true when the entry may go on. It checks only new orders; on a duplicate it cancels the
// inclusion whatever the answer, and the answer only decides whether the existing order is shown.
bool Tfrmproduto_pedido::conferirDuplicado() {
    if (estado() != core::EstadoCadastro::Incluindo)
        return true;
    const auto outro = pedidoMesmoNumero(c_.Conexao, efornecedor->text().trimmed(), numeroPedido(enumero->text()),
                                         pedido_.CODIGO);
    if (!outro)
        return true;
    const bool ver = core::dialogos().pergunta(
        QStringLiteral("Atenção"),
        QStringLiteral("Já existe um número de pedido deste mesmo fornecedor lançado no sistema! Deseja visualiza-la?"),
        true, core::IconePergunta::Aviso);
    if (!ver)
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Este pedido será cancelada!"));
    const QString codigo = *outro;
    cancelar();
    // irPara replaces pedido_ with the existing order, so it has to wait until the inclusion has
    // been cancelled.
    if (ver)
        irPara(codigo);
    return false;
}

void Tfrmproduto_pedido::incluirItem() {
    if (!editando())
        return;
    // The item dialog receives the whole order, so the header must first be brought up to date
    // with the fields.
    lerCampos();
    try {
        // The item's code comes from the database, so a db::Erro can arise before the dialog
        // opens; the grid is redrawn in that case too.
        editarItem(pedido_, novoItemPedido(c_.econexao2), true);
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    mostrarItens();
}

void Tfrmproduto_pedido::alterarItem() {
    if (!editando())
        return;
    const QString cod = itemAtual();
    // The item is found by its own code, not by row number or product code. With no current row
    // the code is empty, and the search normally ends without a match.
    const auto it = std::find_if(pedido_.itens.cbegin(), pedido_.itens.cend(),
                                 [&](const ItemPedido& i) { return i.CODIGO == cod; });
    if (it == pedido_.itens.cend())
        return;
    lerCampos();
    editarItem(pedido_, *it, false);
    mostrarItens();
}

// Removes the item from pedido_ only, after the supervisor's release. The stored order changes at
// the save, so cancelling the edit brings the item back.
void Tfrmproduto_pedido::excluirItem() {
    const QString cod = itemAtual();
    if (!editando() || cod.isEmpty())
        return;
    if (!liberarSupervisor(QStringLiteral("Excluir Item do Pedido"), 4))
        return;
    excluirItemPedido(pedido_, cod);
    mostrarItens();
}

// Common path for cancelling and closing an order. The steps run in a fixed order: supervisor
// release, refusal by the rules, question to the user, write. The caller has already worked out
// the change from the current status.
void Tfrmproduto_pedido::mudarSituacao(const MudancaSituacao& m, const QString& operacao) {
    if (editando() || pedido_.CODIGO.isEmpty())
        return;
    if (!liberarSupervisor(operacao, 4))
        return;
    // A refusal ends here, before m.nova is dereferenced; a change that carries no refusal must
    // therefore hold a new status.
    if (!m.recusa.isEmpty()) {
        core::dialogos().erro(QStringLiteral("Erro!"), m.recusa);
        return;
    }
    if (!m.pergunta.isEmpty() &&
        !core::dialogos().pergunta(QStringLiteral("Atenção!"), m.pergunta, true, core::IconePergunta::Aviso))
        return;
    try {
        gravarSituacaoPedido(c_.Conexao, pedido_.CODIGO, *m.nova);
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    // Reads the order again after a failed write as well, so the status and its colour come from
    // the database and not from the attempted change.
    mover(posicao_);
}

void Tfrmproduto_pedido::cancelarPedido() {
    // The namespace is spelled out because inside the class the plain name finds this member,
    // which takes no argument, and hides the free function that applies the rule.
    mudarSituacao(produtos::cancelarPedido(pedido_.SITUACAO), QStringLiteral("Cancelar Pedido"));
}

void Tfrmproduto_pedido::fecharPedido() {
    mudarSituacao(produtos::fecharPedido(pedido_.SITUACAO), QStringLiteral("Fechar Pedido"));
}

void Tfrmproduto_pedido::totalizar() {
    if (pedido_.CODIGO.isEmpty())
        return;
    const TotaisPedido t = totalizarPedido(pedido_);
    // The totals use this fixed mask, whatever masks are set in the module.
    const QString m = QStringLiteral("###,###,##0.00");
    ltotal_pedido->setText(platform::formatarMascara(t.pedido, m));
    ltotal_recebido->setText(platform::formatarMascara(t.recebido, m));
    ltotal_falta->setText(platform::formatarMascara(t.falta, m));
    // The panel sits on the items tab, so that tab is brought to the front before it is shown.
    paginas->setCurrentIndex(0);
    ptotalizacao->show();
}

void Tfrmproduto_pedido::imprimir() {
    // The report reads the order from the database by its code, so it would miss changes still
    // held in memory; printing therefore waits until editing is over.
    if (editando() || pedido_.CODIGO.isEmpty())
        return;
    try {
        core::Tfrmmodulo& m = core::frmmodulo();
        const platform::Modelo modelo = platform::abrirModelo(QStringLiteral("rel\\f000132.fr3"), platform::SemModelo::Erro);
        mostrarRelatorio(platform::montar(
            modelo, dadosPedido(c_.Conexao, m.ConexaoLocal, pedido_.CODIGO, m.vmascara_valor, m.vmascara_qtde)));
    } catch (const platform::ErroRelatorio& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
}

void Tfrmproduto_pedido::enviarEmail() {
    // As with printing, the message is built from the stored order, so it is not sent while there
    // may be unsaved changes.
    if (editando() || pedido_.CODIGO.isEmpty())
        return;
    try {
        core::Tfrmmodulo& m = core::frmmodulo();
        enviarPedidoEmail(c_.Conexao, m.ConexaoLocal, pedido_.CODIGO, arquivoComIni, platform::sDiretorioAplicacao(),
                          m.vmascara_valor, m.vmascara_qtde);
    } catch (const core::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    } catch (const platform::ErroRelatorio& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
}

// Returns true for keys handled here. F7 and F11 depend on the state: while editing they change an
// item and go to the save button, otherwise they print and show the totals.
bool Tfrmproduto_pedido::teclaPropria(QKeyEvent* e) {
    const int k = e->key();
    if (editando()) {
        switch (k) {
        case Qt::Key_F5: incluirItem(); return true;
        case Qt::Key_F7: alterarItem(); return true;
        case Qt::Key_Delete:
            // Delete removes an item only when the grid has the focus; in a text field it must go
            // on deleting characters.
            if (focusWidget() == gitens) {
                excluirItem();
                return true;
            }
            return false;
        case Qt::Key_F11: bgravar->setFocus(); return true;
        default: return false;
        }
    }
    // Shift+E sends the mail only outside editing, since the editing branch above has already
    // returned; a capital E can thus be typed into the fields.
    if (k == Qt::Key_E && e->modifiers() & Qt::ShiftModifier) {
        enviarEmail();
        return true;
    }
    switch (k) {
    case Qt::Key_F4: cancelarPedido(); return true;
    case Qt::Key_F10: fecharPedido(); return true;
    case Qt::Key_F11: totalizar(); return true;
    case Qt::Key_F7: imprimir(); return true;
    default: return false;
    }
}

}  // namespace produtos
