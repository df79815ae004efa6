// "ETIQUETAS DE PRODUTOS | Impressão": the queue grid and its panels.
#include "produtos_troca/ui/etiquetador.h"

#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "db/erro.h"
#include "platform/impressora_bruta.h"
#include "db/modelo_tabela.h"
#include "produtos/localizar_produto.h"
#include "produtos/ui/xloc_produto.h"
#include "produtos_troca/ui/etiqueta_grade.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace produtos_troca {

namespace {

enum Coluna { cCodigo, cQtde, cProduto, cValor, cCodBarra, cTamanho, cTexto, cGrade, cUnidade };
const QString kMascara = QStringLiteral("###,###,##0.00");

// The printer message of any failure a route can end in.
template <typename F>
bool comMensagem(F&& f) {
    try {
        f();
        return true;
    } catch (const core::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
    } catch (const platform::ErroImpressora& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
    } catch (const platform::ErroRelatorio& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
    }
    return false;
}

// The name cell drops down the products whose name begins with what is typed;
// choosing one (arrows and Enter, or a click) leaves its name in the cell.
class NomeProdutoDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* editor = new QLineEdit(pai);
        editor->setObjectName(QStringLiteral("COMBOPRODUTO"));
        auto* produtos = new db::ModeloTabela(editor);
        auto* lista = new QCompleter(produtos, editor);
        lista->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        lista->setCompletionColumn(1);
        editor->setCompleter(lista);
        connect(editor, &QLineEdit::textEdited, editor, [editor, produtos, lista](const QString& texto) {
            produtos::pesquisarProdutosPorNome(core::frmmodulo().Conexao, core::Referencia::Inicio, texto, *produtos);
            if (produtos->rowCount() > 0)
                lista->complete();
            else
                lista->popup()->hide();
        });
        auto* self = const_cast<NomeProdutoDelegate*>(this);
        connect(lista, qOverload<const QString&>(&QCompleter::activated), editor,
                [self, e = QPointer<QLineEdit>(editor)](const QString& nome) {
                    if (!e)
                        return;
                    e->setText(nome);
                    emit self->commitData(e);
                    emit self->closeEditor(e, QAbstractItemDelegate::NoHint);
                },
                Qt::QueuedConnection);
        return editor;
    }
};

bool linhaVazia(const LinhaEtiqueta& l) { return l.CODPRODUTO.isEmpty() && l.PRODUTO.isEmpty(); }

}  // namespace

Tfrmetiquetador::Tfrmetiquetador(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("ETIQUETAS DE PRODUTOS | Impressão"));
    resize(900, 560);
    // the lists take a pale yellow while they have the focus
    setStyleSheet(QStringLiteral("QComboBox:focus, QDoubleSpinBox:focus, QDateEdit:focus "
                                 "{ background-color: rgb(248, 250, 160); }"));

    wwDBGrid1 = new QTableWidget(0, 9, this);
    wwDBGrid1->setToolTip(QStringLiteral("F2: localizar produto | Del: excluir a linha"));
    wwDBGrid1->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Qtde"), QStringLiteral("Produto"),
                                          QStringLiteral("Valor"), QStringLiteral("Cód. Barras"),
                                          QStringLiteral("Tamanho"), QStringLiteral("Texto"), QStringLiteral("Grade"),
                                          QStringLiteral("Unidade")});
    const int larguras[] = {70, 50, 260, 80, 110, 70, 80, 80, 60};
    for (int i = 0; i < 9; ++i)
        wwDBGrid1->setColumnWidth(i, larguras[i]);
    wwDBGrid1->verticalHeader()->hide();
    wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    wwDBGrid1->installEventFilter(this);
    wwDBGrid1->setItemDelegateForColumn(cProduto, new NomeProdutoDelegate(wwDBGrid1));
    connect(wwDBGrid1, &QTableWidget::cellChanged, this, [this](int l, int c) { celulaAlterada(l, c); });

    auto* bgerar = new QPushButton(QStringLiteral("Gerar..."), this);
    auto* bexcluir = new QPushButton(QStringLiteral("Excluir"), this);
    auto* BitBtn3 = new QPushButton(QStringLiteral("Remarcados"), this);
    auto* btnPromocao = new QPushButton(QStringLiteral("Promoção"), this);
    auto* BitBtn2 = new QPushButton(QStringLiteral("Importar NF Entrada"), this);
    auto* bfechar = new QPushButton(QStringLiteral("Fechar"), this);
    for (QPushButton* b : {bgerar, bexcluir, BitBtn3, btnPromocao, BitBtn2, bfechar})
        b->setAutoDefault(false);
    connect(bgerar, &QPushButton::clicked, this, [this] {
        pimprimir->show();
        ComboBox1->setFocus();
    });
    connect(bexcluir, &QPushButton::clicked, this, [this] { bexcluirClick(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(btnPromocao, &QPushButton::clicked, this, [this] { btnPromocaoClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);

    // print panel
    pimprimir = new QGroupBox(QStringLiteral("Formato da Etiqueta"), this);
    ComboBox1 = new QComboBox(pimprimir);
    ComboBox1->addItems(legendasLayouts());
    combo_impressora = new QComboBox(pimprimir);
    combo_impressora->addItems({QStringLiteral("ARGOX - OS 214"), QStringLiteral("ZEBRA"),
                                QStringLiteral("TINTA/MATRICIAL/LASER")});
    auto* config = new QGroupBox(QStringLiteral("Configurações Impressora"), pimprimir);
    cbModelo = new QComboBox(config);
    cbModelo->addItems({QStringLiteral("etqNenhuma"), QStringLiteral("etqPpla"), QStringLiteral("etqPPlb"),
                        QStringLiteral("etqZPLII"), QStringLiteral("etqEpl2")});
    cbModelo->setCurrentIndex(4);
    cbPorta = new QComboBox(config);
    cbPorta->setEditable(true);
    cbPorta->addItems({QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("COM1"), QStringLiteral("COM2"),
                       QStringLiteral("COM3"), QStringLiteral("\\\\localhost\\ZEBRA"),
                       QStringLiteral("\\\\127.0.0.1\\ARGOX"), QStringLiteral("Digite a porta")});
    cbDPI = new QComboBox(config);
    cbDPI->addItems({QStringLiteral("dpi203"), QStringLiteral("dpi300"), QStringLiteral("dpi600")});
    eAvanco = new QLineEdit(QStringLiteral("600"), config);
    eAvanco->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), eAvanco));
    auto* gc = new QGridLayout(config);
    gc->addWidget(new QLabel(QStringLiteral("Modelo:"), config), 0, 0);
    gc->addWidget(cbModelo, 0, 1);
    gc->addWidget(new QLabel(QStringLiteral("Porta:"), config), 1, 0);
    gc->addWidget(cbPorta, 1, 1);
    gc->addWidget(new QLabel(QStringLiteral("DPI Impressora"), config), 2, 0);
    gc->addWidget(cbDPI, 2, 1);
    gc->addWidget(new QLabel(QStringLiteral("Avanço Etq:"), config), 3, 0);
    gc->addWidget(eAvanco, 3, 1);
    bImprimir = new QPushButton(QStringLiteral("Imprimir"), pimprimir);
    bEditar = new QPushButton(QStringLiteral("Editar"), pimprimir);
    auto* bcancelar = new QPushButton(QStringLiteral("Cancelar"), pimprimir);
    auto* gp = new QGridLayout(pimprimir);
    gp->addWidget(new QLabel(QStringLiteral("Tipo:"), pimprimir), 0, 0);
    gp->addWidget(ComboBox1, 0, 1, 1, 3);
    gp->addWidget(new QLabel(QStringLiteral("Impressora: "), pimprimir), 1, 0);
    gp->addWidget(combo_impressora, 1, 1, 1, 3);
    gp->addWidget(config, 2, 0, 1, 4);
    gp->addWidget(bImprimir, 3, 1);
    gp->addWidget(bEditar, 3, 2);
    gp->addWidget(bcancelar, 3, 3);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(cbModelo, &QComboBox::currentIndexChanged, this, [this] { cbModeloChange(); });
    connect(bImprimir, &QPushButton::clicked, this, [this] { BitBtn8Click(); });
    connect(bEditar, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(bcancelar, &QPushButton::clicked, pimprimir, &QWidget::hide);
    pimprimir->hide();

    // period panel
    pperiodo = new QGroupBox(QStringLiteral("Período"), this);
    edata_inicial = new QDateEdit(pperiodo);
    edata_final = new QDateEdit(pperiodo);
    for (QDateEdit* d : {edata_inicial, edata_final}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    bok = new QPushButton(QStringLiteral("Ok"), pperiodo);
    auto* gd = new QGridLayout(pperiodo);
    gd->addWidget(new QLabel(QStringLiteral("Data Inicial"), pperiodo), 0, 0);
    gd->addWidget(edata_inicial, 0, 1);
    gd->addWidget(new QLabel(QStringLiteral("Data Final"), pperiodo), 1, 0);
    gd->addWidget(edata_final, 1, 1);
    gd->addWidget(bok, 2, 1);
    connect(bok, &QPushButton::clicked, this, [this] { bokClick(); });
    pperiodo->hide();

    // rate panel of layout 7
    pdesconto = new QGroupBox(QStringLiteral("Taxa de Juros"), this);
    edesconto = new QDoubleSpinBox(pdesconto);
    edesconto->setDecimals(2);
    edesconto->setRange(0, 99.99);  // 100 % would leave no cash price
    edesconto->setSuffix(QStringLiteral(" %"));
    auto* bdesconto = new QPushButton(QStringLiteral("Ok"), pdesconto);
    auto* gt = new QHBoxLayout(pdesconto);
    gt->addWidget(edesconto);
    gt->addWidget(bdesconto);
    auto fecharTaxa = [this] {
        if (!pdesconto->isVisible())
            return;
        pdesconto->hide();
        bImprimir->setFocus();
    };
    connect(bdesconto, &QPushButton::clicked, this, fecharTaxa);
    connect(edesconto, &QDoubleSpinBox::editingFinished, this, fecharTaxa);
    pdesconto->hide();

    for (QWidget* w : {static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(combo_impressora),
                       static_cast<QWidget*>(edesconto), static_cast<QWidget*>(edata_inicial),
                       static_cast<QWidget*>(edata_final)})
        w->installEventFilter(this);

    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {bgerar, bexcluir, BitBtn3, btnPromocao, BitBtn2})
        botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(bfechar);
    auto* paineis = new QHBoxLayout;
    paineis->addWidget(pimprimir);
    paineis->addWidget(pperiodo, 0, Qt::AlignTop);
    paineis->addWidget(pdesconto, 0, Qt::AlignTop);
    paineis->addStretch();
    auto* l = new QVBoxLayout(this);
    l->addWidget(wwDBGrid1, 1);
    l->addLayout(paineis);
    l->addLayout(botoes);
    cbModeloChange();
}

bool Tfrmetiquetador::FormShow() {
    ComboBox1->blockSignals(true);
    ComboBox1->setCurrentIndex(1);
    ComboBox1->blockSignals(false);
    combo_impressora->setCurrentIndex(-1);
    auto& m = core::frmmodulo();
    const bool ok = comMensagem([&] {
        try {
            garantirTabelasEtiquetas(m.ConexaoLocal);
            gravarFila(m.ConexaoLocal, {});
        } catch (const db::Erro& e) {
            throw core::Erro(QStringLiteral("Não foi possível abrir a fila de etiquetas na base de relatórios.\n") +
                             e.texto());
        }
    });
    if (!ok)
        return false;
    fila_.clear();
    mostrarFila();
    cbPorta->addItem(m.vporta_impressora);
    cbPorta->setCurrentIndex(cbPorta->count() - 1);
    wwDBGrid1->setFocus();
    wwDBGrid1->setCurrentCell(0, cCodigo);
    return true;
}

void Tfrmetiquetador::mostrarFila() {
    preenchendo_ = true;
    wwDBGrid1->setRowCount(int(fila_.size()) + 1);  // the last row takes a new entry
    for (int i = 0; i <= fila_.size(); ++i) {
        const LinhaEtiqueta l = i < fila_.size() ? fila_[i] : LinhaEtiqueta{};
        const bool nova = i == fila_.size();
        const QStringList v = {l.CODPRODUTO,
                               l.QTDE ? QString::number(*l.QTDE) : QString(),
                               l.PRODUTO,
                               nova ? QString() : core::textoMascara(l.VALOR, kMascara),
                               l.CODBARRA,
                               l.TAMANHO,
                               l.TEXTO,
                               l.GRADE,
                               l.unidade};
        for (int c = 0; c < v.size(); ++c) {
            auto* item = new QTableWidgetItem(v[c]);
            if (c == cQtde || c == cValor)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            wwDBGrid1->setItem(i, c, item);
        }
    }
    preenchendo_ = false;
}

void Tfrmetiquetador::gravar() {
    QList<LinhaEtiqueta> guardar;
    for (const LinhaEtiqueta& l : fila_)
        if (!linhaVazia(l))
            guardar << l;
    comMensagem([&] { gravarFila(core::frmmodulo().ConexaoLocal, guardar); });
}

void Tfrmetiquetador::celulaAlterada(int linha, int coluna) {
    if (preenchendo_ || linha < 0)
        return;
    const QString t = wwDBGrid1->item(linha, coluna)->text().trimmed();
    if (linha >= fila_.size()) {
        if (t.isEmpty())
            return;
        fila_.append(LinhaEtiqueta{});
        linha = int(fila_.size()) - 1;
    }
    LinhaEtiqueta& l = fila_[linha];
    switch (coluna) {
    case cCodigo: COMBOCODIGOExit(linha, t); return;
    case cProduto:
        if (t.isEmpty())
            l.PRODUTO.clear();
        else {
            l.PRODUTO = t;
            COMBOPRODUTOExit(linha, t);
            return;
        }
        break;
    case cQtde:
        if (t.isEmpty())
            l.QTDE.reset();
        else if (const auto n = core::numeroDigitado(t); n && *n == std::floor(*n) && std::abs(*n) < 1e9)
            l.QTDE = int(*n);
        else
            core::dialogos().aviso(QStringLiteral("Atenção!"), QStringLiteral("Quantidade inválida: ") + t);
        break;
    case cValor:
        if (const auto v = core::Moeda::deDigitado(t.isEmpty() ? QStringLiteral("0") : t))
            l.VALOR = *v;
        else
            core::dialogos().aviso(QStringLiteral("Atenção!"), QStringLiteral("Valor inválido: ") + t);
        break;
    case cCodBarra: l.CODBARRA = t.left(13); break;
    case cTamanho: l.TAMANHO = t.left(10); break;
    case cTexto: l.TEXTO = t.left(25); break;
    case cGrade: l.GRADE = t.left(25); break;
    case cUnidade: l.unidade = t; break;
    default: break;
    }
    gravar();
    mostrarFila();
}

void Tfrmetiquetador::escolherTamanho(LinhaEtiqueta& linha, const std::optional<ProdutoEtiqueta>& produto) {
    if (!produto)
        return;
    const auto grade = gradeDoProduto(core::frmmodulo().Conexao, *produto);
    if (grade.isEmpty())
        return;
    Tfrmetiqueta_grade escolha(grade, this);
    escolha.exec();
    if (const auto t = escolha.escolhido())
        aplicarTamanho(linha, *t);
}

void Tfrmetiquetador::COMBOCODIGOExit(int linha, const QString& digitado) {
    while (linha >= fila_.size())
        fila_.append(LinhaEtiqueta{});
    comMensagem([&] {
        LinhaEtiqueta& l = fila_[linha];
        escolherTamanho(l, entradaPorCodigo(core::frmmodulo().Conexao, digitado, l));
    });
    gravar();
    mostrarFila();
}

void Tfrmetiquetador::COMBOPRODUTOExit(int linha, const QString& digitado) {
    while (linha >= fila_.size())
        fila_.append(LinhaEtiqueta{});
    comMensagem([&] {
        LinhaEtiqueta& l = fila_[linha];
        escolherTamanho(l, entradaPorNome(core::frmmodulo().Conexao, digitado, l));
    });
    gravar();
    mostrarFila();
}

void Tfrmetiquetador::bexcluirClick() {
    const int r = wwDBGrid1->currentRow();
    if (r < 0 || r >= fila_.size())
        return;
    fila_.removeAt(r);
    // the queue lives in the report database: its connection commits, never the main one
    gravar();
    mostrarFila();
    wwDBGrid1->setCurrentCell(std::min(r, int(fila_.size())), cCodigo);
}

void Tfrmetiquetador::BitBtn3Click() {
    pperiodo->move(88, 161);
    edata_inicial->setDate(QDate::currentDate());
    edata_final->setDate(QDate::currentDate());
    pperiodo->show();
    bok->setFocus();
}

void Tfrmetiquetador::btnPromocaoClick() {
    promocao_ = true;
    BitBtn3Click();
}

void Tfrmetiquetador::substituirFila(const QList<LinhaEtiqueta>& nova) {
    fila_ = nova;
    gravar();
    mostrarFila();
    wwDBGrid1->setFocus();
}

void Tfrmetiquetador::bokClick() {
    pperiodo->hide();
    QList<LinhaEtiqueta> nova;
    comMensagem([&] {
        db::Conexao& c = core::frmmodulo().Conexao;
        nova = promocao_ ? produtosPromocao(c, edata_inicial->date(), edata_final->date())
                         : produtosRemarcados(c, edata_inicial->date(), edata_final->date());
    });
    promocao_ = false;
    substituirFila(nova);
}

void Tfrmetiquetador::BitBtn2Click() {
    Tfrmxloc_produto_entrada picker(this);
    picker.exec();
    const QString numero = picker.escolhido();
    if (numero.isEmpty())
        return;
    QList<LinhaEtiqueta> nova;
    auto& m = core::frmmodulo();
    comMensagem([&] { nova = itensNotaEntrada(m.Conexao, numero, m.vramo_atividade, m.config.vimp_qnt); });
    substituirFila(nova);
    if (nova.isEmpty())
        core::dialogos().aviso(QStringLiteral("Atenção!"),
                               QStringLiteral("Item(s) da Nota Fiscal Não Encontrado, Verifique!"));
}

void Tfrmetiquetador::ComboBox1Change() {
    const int p = ComboBox1->currentIndex();
    if (p == 6) {
        pdesconto->move(174, 291);
        comMensagem([&] { opcoes07_ = lerDadosEtiqueta(core::frmmodulo().Conexao); });
        edesconto->setValue(opcoes07_.taxa07 * 100);
        pdesconto->show();
    } else {
        pdesconto->hide();
    }
    if (p == 0 || p == 1 || p == 4) {
        combo_impressora->setCurrentIndex(0);
        bEditar->hide();
    } else if (p == 2 || p == 3) {
        combo_impressora->setCurrentIndex(2);
        bEditar->show();
    }
}

void Tfrmetiquetador::cbModeloChange() {
    eAvanco->setEnabled(cbModelo->currentIndex() == int(ModeloEtiqueta::etqPpla));
}

void Tfrmetiquetador::BitBtn8Click() {
    auto& m = core::frmmodulo();
    PedidoEtiquetas p;
    p.layout = numeroLayout(ComboBox1->currentIndex());
    // The port of the panel: the opening puts the sale printer port there and
    // selects it, so the labels go to another printer only when the user picks
    // or types one; it stays chosen for every print while the screen is open.
    const QString porta = cbPorta->currentText().trimmed();
    const bool naPorta = ehLayoutBruto(p.layout) || p.layout == 18;  // the others go through the report engine
    if (naPorta && (porta.isEmpty() || porta == QLatin1String("Digite a porta"))) {
        core::dialogos().aviso(QStringLiteral("Atenção!"),
                               QStringLiteral("Informe a porta da impressora de etiquetas em \"Porta:\"."));
        cbPorta->setFocus();
        return;
    }
    p.porta = porta;
    p.linguagem.modelo = ModeloEtiqueta(std::max(0, cbModelo->currentIndex()));
    p.linguagem.dpi = DpiEtiqueta(std::max(0, cbDPI->currentIndex()));
    p.linguagem.porta = porta;
    p.linguagem.avanco = eAvanco->text();
    comMensagem([&] {
        p.dados = lerDadosEtiqueta(m.Conexao);
        if (!m.vemp_fantasia.isEmpty())
            p.dados.fantasia = m.vemp_fantasia;
        // layout 7 prints with the options read when it was chosen and the rate as typed
        p.dados.etiqueta07 = opcoes07_.etiqueta07;
        p.dados.etiqueta07_1 = opcoes07_.etiqueta07_1;
        p.dados.etiqueta07_2 = opcoes07_.etiqueta07_2;
        p.dados.taxa07 = edesconto->value() / 100.0;
        imprimirEtiquetas(m.Conexao, m.ConexaoLocal, p);
    });
    pimprimir->hide();
}

void Tfrmetiquetador::BitBtn1Click() {
    if (ComboBox1->currentIndex() != 2)
        return;
    core::editarRelatorio(modeloDoLayout(3));
}

bool Tfrmetiquetador::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
        if (o == wwDBGrid1 && k == Qt::Key_F2) {
            // the product lookup fills the current row as a typed code would
            const int r = std::max(0, wwDBGrid1->currentRow());
            produtos::Tfrmxloc_produto lookup(this);
            lookup.permitirEdicao(false);
            lookup.exec();
            const QString codigo = core::frmmodulo().vretorno1;
            if (!codigo.isEmpty())
                COMBOCODIGOExit(r, codigo);
            return true;
        }
        if (o == wwDBGrid1 && k == Qt::Key_Delete) {
            bexcluirClick();
            return true;
        }
        if (o == wwDBGrid1 && enter) {
            // Enter moves to the next cell, then to the next row
            const int r = wwDBGrid1->currentRow(), c = wwDBGrid1->currentColumn();
            if (c + 1 < wwDBGrid1->columnCount())
                wwDBGrid1->setCurrentCell(r, c + 1);
            else if (r + 1 < wwDBGrid1->rowCount())
                wwDBGrid1->setCurrentCell(r + 1, 0);
            return true;
        }
        if (enter && o == edata_final) {
            bok->setFocus();
            return true;
        }
        if (enter && o != wwDBGrid1) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void Tfrmetiquetador::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return;  // no default button: Enter belongs to the grid and the panels
    QDialog::keyPressEvent(e);
}

}  // namespace produtos_troca
