/*
 * Shows stock write-off documents one at a time and edits a copy held in memory. codigos_ holds
 * the document codes, mover reads the one at posicao_ into baixa_, and mostrar paints the fields
 * and the grid from it. Grid edits go into baixa_ at once and the grid is redrawn from it, while
 * the date and the notes reach it only through lerCampos, which aoGravar runs before gravarBaixa.
 * Cancelling reads the document again over baixa_. carregando_ marks filling done by the code, so
 * that the change signals it raises are not taken for typing.
 */
#include "produtos/ui/baixa_estoque.h"

#include "cadastros/ui/loc_funci.h"
#include "cadastros/ui/xloc_cliente.h"
#include "cadastros/ui/xloc_empresa.h"
#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/ui/campos.h"
#include "core/ui/direitos_controles.h"
#include "core/ui/teclado.h"
#include "platform/mascara.h"
#include "platform/ui/visualizador.h"
#include "produtos/ui/baixa_localizar.h"
#include "produtos/ui/cor_tamanho.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace produtos {

namespace {

QString mascara(bool quantidade) {
    // The masks come from the program's module object; an empty one falls back to two decimals
    // with thousands grouping, so quantities and values are formatted even without a setting.
    const QString m = quantidade ? core::frmmodulo().vmascara_qtde : core::frmmodulo().vmascara_valor;
    return m.isEmpty() ? QStringLiteral("###,###,##0.00") : m;
}
QString qtde(double v) { return platform::formatarMascara(v, mascara(true)); }
QString valor(const core::Moeda& v) { return platform::formatarMascara(v.toDouble(), mascara(false)); }

QPushButton* botao(const QString& texto, const char* nome) {
    auto* b = new QPushButton(texto);
    b->setObjectName(QString::fromLatin1(nome));
    // In a dialog an auto-default button is pressed by Enter, which here belongs to the fields and
    // the grid.
    b->setAutoDefault(false);
    return b;
}

// Turns the empty code left by a lookup closed without a choice into nullopt, so callers need a
// single test for "nothing picked".
std::optional<QString> slot(const QString& v) { return v.isEmpty() ? std::nullopt : std::optional<QString>(v); }

}  // namespace

Tfrmbaixa_estoque::Tfrmbaixa_estoque(QWidget* pai)
    : core::TelaCadastro(QStringLiteral("000096"), pai), c_(conexoesDoPrograma()) {
    setObjectName(QStringLiteral("frmbaixa_estoque"));
    setWindowTitle(QStringLiteral("PRODUTOS | Baixa no Estoque"));
    resize(980, 600);
    auto* cabecalho = new QWidget;
    cabecalho->setObjectName(QStringLiteral("pcabecalho"));
    auto* g = new QGridLayout(cabecalho);
    DBEdit1 = new QLineEdit;
    DBEdit1->setEnabled(false);
    DBDateEdit1 = new QLineEdit;
    core::campoData(DBDateEdit1);
    ecliente = new QLineEdit;
    ecliente->setMaxLength(6);
    dbedtfilial = new QLineEdit;
    dbedtfilial->setMaxLength(6);
    evendedor = new QLineEdit;
    evendedor->setMaxLength(6);
    bloccliente = botao(QStringLiteral("..."), "bloccliente");
    blocvendedor = botao(QStringLiteral("..."), "blocvendedor");
    lcliente_rotulo = new QLabel(QStringLiteral("Cliente:"));
    lcliente = new QLabel;
    dbedtempresa = new QLabel;
    lvendedor = new QLabel;
    wwdbComboBox1 = new QComboBox;
    wwdbComboBox1->addItems(tiposBaixa());
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit1, DBDateEdit1, ecliente, dbedtfilial, evendedor, wwdbComboBox1})
        w->setObjectName(w == DBEdit1 ? QStringLiteral("DBEdit1") : w == DBDateEdit1 ? QStringLiteral("DBDateEdit1")
                                   : w == ecliente ? QStringLiteral("ecliente") : w == dbedtfilial ? QStringLiteral("dbedtfilial")
                                   : w == evendedor ? QStringLiteral("evendedor") : QStringLiteral("wwdbComboBox1"));
    g->addWidget(new QLabel(QStringLiteral("Código:")), 0, 0);
    g->addWidget(DBEdit1, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Data:")), 0, 2);
    g->addWidget(DBDateEdit1, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Tipo:")), 0, 4);
    g->addWidget(wwdbComboBox1, 0, 5);
    auto* linhaCliente = new QHBoxLayout;
    linhaCliente->addWidget(ecliente);
    linhaCliente->addWidget(dbedtfilial);
    linhaCliente->addWidget(bloccliente);
    linhaCliente->addWidget(lcliente, 1);
    linhaCliente->addWidget(dbedtempresa, 1);
    g->addWidget(lcliente_rotulo, 1, 0);
    g->addLayout(linhaCliente, 1, 1, 1, 5);
    auto* linhaVendedor = new QHBoxLayout;
    linhaVendedor->addWidget(evendedor);
    linhaVendedor->addWidget(blocvendedor);
    linhaVendedor->addWidget(lvendedor, 1);
    g->addWidget(new QLabel(QStringLiteral("Vendedor:")), 2, 0);
    g->addLayout(linhaVendedor, 2, 1, 1, 5);
    g->setColumnStretch(6, 1);
    corpo->addWidget(cabecalho);

    grade = new QTableWidget(0, 8);
    grade->setObjectName(QStringLiteral("grade"));
    grade->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Un."),
                                      QStringLiteral("Quantidade"), QStringLiteral("Unitário"), QStringLiteral("Desconto"),
                                      QStringLiteral("Acréscimo"), QStringLiteral("Total")});
    grade->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grade->verticalHeader()->hide();
    corpo->addWidget(grade, 1);
    auto* prodape = new QWidget;
    auto* rodape = new QGridLayout(prodape);
    rodape->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        eobs[size_t(i)] = new QLineEdit;
        eobs[size_t(i)]->setMaxLength(80);
        eobs[size_t(i)]->setObjectName(QStringLiteral("eobs%1").arg(i + 1));
        rodape->addWidget(eobs[size_t(i)], i, 0);
    }
    etotal = new QLineEdit;
    etotal->setReadOnly(true);
    core::campoNumerico(etotal);
    rodape->addWidget(new QLabel(QStringLiteral("Total:")), 0, 1);
    rodape->addWidget(etotal, 0, 2);
    rodape->setColumnStretch(0, 3);
    rodape->setColumnStretch(2, 1);
    corpo->addWidget(prodape);

    bimprimir = botao(QStringLiteral("F7 | Imprimir"), "bitbtn7");
    bprimeiro = botao(QStringLiteral("<<"), "bprimeiro");
    banterior = botao(QStringLiteral("<"), "banterior");
    bproximo = botao(QStringLiteral(">"), "bproximo");
    bultimo = botao(QStringLiteral(">>"), "bultimo");
    // pos advances with each insert, so the five buttons stand at 4 to 8 in the order of the list.
    // The index counts entries of the base screen's bar, so a change there moves them.
    int pos = 4;
    for (QPushButton* b : {bimprimir, bprimeiro, banterior, bproximo, bultimo})
        barraBotoes->insertWidget(pos++, b);
    bfechar->setText(QStringLiteral("ESC | Sair"));
    // Precondition: pgravar is laid out by a QHBoxLayout. For another layout type the cast gives
    // null, and both inserts below go through this pointer.
    auto* lg = qobject_cast<QHBoxLayout*>(pgravar->layout());
    bfinalizar_edicao = botao(QStringLiteral("F5 | Finalizar Edição"), "bfinalizar_edicao");
    bexcluir_produto = botao(QStringLiteral("Del | Excluir Produto"), "bitbtn2");
    lg->insertWidget(2, bfinalizar_edicao);
    lg->insertWidget(3, bexcluir_produto);

    escolherCliente = [this] {
        // vretorno1 is shared by the lookup dialogs, which leave their answer in it. Without
        // clearing it first, closing this one without a choice would return the code picked in an
        // earlier lookup.
        core::frmmodulo().vretorno1.clear();
        cadastros::Tfrmxloc_cliente d(this);
        d.exec();
        return slot(core::frmmodulo().vretorno1);
    };
    escolherFilial = [this] {
        core::frmmodulo().vretorno1.clear();
        cadastros::Tfrmxloc_empresa d(this);
        d.exec();
        return slot(core::frmmodulo().vretorno1);
    };
    escolherVendedor = [this]() -> std::optional<QString> {
        cadastros::Tfrmloc_funci d(this);
        d.exec();
        // This lookup answers with the chosen row itself, not through vretorno1, so there is
        // nothing to clear beforehand; no row means no choice.
        const auto r = d.escolhido();
        return r ? slot(r->value(QStringLiteral("CODIGO")).toString()) : std::nullopt;
    };
    mostrarRelatorio = [this](const platform::Documento& doc) { platform::visualizarRelatorio(this, doc, windowTitle()); };

    connect(bloccliente, &QPushButton::clicked, this, [this] {
        if (!editando())
            return;
        // The combo counts from 0 and TIPO from 1, hence the + 1 here and wherever the index is
        // compared with a type.
        const bool filial = wwdbComboBox1->currentIndex() + 1 == kTransferenciaFilial;
        if (const auto cod = filial ? escolherFilial() : escolherCliente()) {
            (filial ? dbedtfilial : ecliente)->setText(*cod);
            // The picked code takes the same path as a typed one: sairCliente looks up its name,
            // updates baixa_ and moves the focus on.
            sairCliente();
        }
    });
    connect(blocvendedor, &QPushButton::clicked, this, [this] {
        if (!editando())
            return;
        if (const auto cod = escolherVendedor()) {
            evendedor->setText(*cod);
            sairVendedor();
        }
    });
    connect(wwdbComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        // mostrar also sets this combo. Without the carregando_ test, showing a document during an
        // edit would write the clamped index back into its TIPO.
        if (!carregando_ && editando()) {
            baixa_.TIPO = wwdbComboBox1->currentIndex() + 1;
            mostrarTipo();
        }
    });
    connect(grade, &QTableWidget::cellChanged, this, &Tfrmbaixa_estoque::celulaAlterada);
    connect(bimprimir, &QPushButton::clicked, this, &Tfrmbaixa_estoque::imprimir);
    connect(bfinalizar_edicao, &QPushButton::clicked, this, [this] { eobs[0]->setFocus(); });
    connect(bexcluir_produto, &QPushButton::clicked, this, &Tfrmbaixa_estoque::excluirProduto);
    connect(bprimeiro, &QPushButton::clicked, this, [this] { mover(0); });
    connect(banterior, &QPushButton::clicked, this, [this] { mover(posicao_ - 1); });
    connect(bproximo, &QPushButton::clicked, this, [this] { mover(posicao_ + 1); });
    connect(bultimo, &QPushButton::clicked, this, [this] { mover(int(codigos_.size()) - 1); });

    definirExclusao(QStringLiteral("Excluir Baixa Estoque"), 4);
    prepararCampos(cabecalho);
    prepararCampos(prodape);
    // The order matters: mover picks from codigos_, so the list must be loaded first, and
    // aplicarEstado then redraws the grid from the document mover has read.
    recarregarLista();
    mover(0);
    aplicarEstado(core::EstadoCadastro::Navegando);
    // Applied last, when the controls it is to act on have been created and named and the initial
    // state has been set.
    core::aplicarDireitosControles(this, QStringLiteral("Form.Baixa Estoque"));
}

// Only the codes are kept; mover reads a document when it is shown. Follow each call with mover,
// because posicao_ may lie past the end of the new list.
void Tfrmbaixa_estoque::recarregarLista() { codigos_ = codigosBaixas(c_.Conexao); }

void Tfrmbaixa_estoque::irPara(const QString& codigo) {
    recarregarLista();
    // indexOf gives -1 for a code that is not in the list, which the max turns into 0, the first
    // document.
    mover(std::max(0, int(codigos_.indexOf(codigo))));
}

void Tfrmbaixa_estoque::mover(int posicao) {
    // Out-of-range positions are pulled back, so the navigation buttons need no checks: with 5
    // codes, mover(5) stays at 4 and mover(-1) at 0. Only an empty list gives -1.
    posicao_ = codigos_.isEmpty() ? -1 : std::clamp(posicao, 0, int(codigos_.size()) - 1);
    // With no position, or when lerBaixa finds nothing for the code, baixa_ becomes a blank
    // document. Its empty CODIGO is what aoAlterar, aoExcluir and imprimir test for.
    baixa_ = (posicao_ >= 0 ? lerBaixa(c_.Conexao, codigos_.at(posicao_)) : std::nullopt).value_or(BaixaEstoque{});
    mostrar();
}

void Tfrmbaixa_estoque::mostrar() {
    carregando_ = true;
    DBEdit1->setText(baixa_.CODIGO);
    DBDateEdit1->setText(baixa_.DATA.isValid() ? baixa_.DATA.date().toString(QStringLiteral("dd/MM/yyyy")) : QString());
    ecliente->setText(baixa_.CODCLIENTE);
    lcliente->setText(baixa_.cliente);
    dbedtfilial->setText(baixa_.CODFILIAL);
    dbedtempresa->setText(baixa_.filial);
    evendedor->setText(baixa_.CODVENDEDOR);
    lvendedor->setText(baixa_.vendedor);
    // A TIPO outside 1 to 5 is shown as the nearest end: 0 becomes index 0 and 7 becomes index 4.
    // baixa_ itself keeps its value.
    wwdbComboBox1->setCurrentIndex(std::clamp(baixa_.TIPO, 1, 5) - 1);
    for (int i = 0; i < 4; ++i)
        eobs[size_t(i)]->setText(baixa_.OBS[size_t(i)]);
    // Cleared before mostrarItens, which raises and clears the same flag. It is a plain bool, not
    // a counter, so calling mostrarItens earlier would drop the guard while fields were still
    // being filled.
    carregando_ = false;
    // Needed explicitly, because the combo's own handler, which also calls it, does nothing while
    // carregando_ is set.
    mostrarTipo();
    mostrarItens();
}

// Client and branch share one row of the form: all four widgets exist, and the type decides which
// pair is visible. It reads the combo, not baixa_.TIPO.
void Tfrmbaixa_estoque::mostrarTipo() {
    const bool filial = wwdbComboBox1->currentIndex() + 1 == kTransferenciaFilial;
    lcliente_rotulo->setText(filial ? QStringLiteral("Filial") : QStringLiteral("Cliente"));
    ecliente->setVisible(!filial);
    lcliente->setVisible(!filial);
    dbedtfilial->setVisible(filial);
    dbedtempresa->setVisible(filial);
}

void Tfrmbaixa_estoque::mostrarItens() {
    // setItem raises cellChanged, so without this flag each cell drawn during an edit would come
    // back to celulaAlterada as if typed.
    carregando_ = true;
    const int n = int(baixa_.itens.size());
    // while editing, a blank row at the end takes the next item
    grade->setRowCount(n + (editando() ? 1 : 0));
    for (int i = 0; i < grade->rowCount(); ++i) {
        const ItemBaixa it = i < n ? baixa_.itens.at(i) : ItemBaixa{};
        const bool vazio = i >= n;
        const QStringList v = {it.CODPRODUTO,
                               it.PRODUTO,
                               it.UNIDADE,
                               vazio ? QString() : qtde(it.QTDE),
                               vazio ? QString() : valor(it.UNITARIO),
                               vazio ? QString() : valor(it.DESCONTO),
                               vazio ? QString() : valor(it.ACRESCIMO),
                               vazio ? QString() : valor(it.TOTAL)};
        for (int c = 0; c < 8; ++c) {
            auto* cel = new QTableWidgetItem(v.at(c));
            if (c >= 3)
                cel->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The unit comes with the product and is never typed. The blank row accepts only code
            // or name, since an item must exist before it can have a quantity or price.
            if (!editando() || c == 2 || (vazio && c > 1))
                cel->setFlags(cel->flags() & ~Qt::ItemIsEditable);
            grade->setItem(i, c, cel);
        }
    }
    etotal->setText(valor(baixa_.TOTAL));
    carregando_ = false;
}

// Takes one typed cell into baixa_: it copies the row's item, changes the copy according to the
// column, and posts it. If an Erro is thrown on the way, it is shown and the redraw from baixa_
// replaces the rejected text.
void Tfrmbaixa_estoque::celulaAlterada(int linha, int coluna) {
    if (carregando_ || !editando() || linha < 0)
        return;
    const QString texto = grade->item(linha, coluna)->text().trimmed();
    // A row past the items is the blank one. With 3 items, rows 0 to 2 edit and row 3 adds, which
    // postarItemBaixa is told by an index of -1.
    const bool novo = linha >= baixa_.itens.size();
    ItemBaixa item = novo ? ItemBaixa{} : baixa_.itens.at(linha);
    // Kept before the item changes, because postarItemBaixa is given the row's previous total
    // along with the new item; a new row had none, hence a default Moeda.
    const core::Moeda anterior = novo ? core::Moeda() : item.TOTAL;
    try {
        switch (coluna) {
        case 0: {
            if (texto.isEmpty())
                return;
            const std::optional<ItemBaixa> achado = itemBaixaPorCodigo(c_.Conexao, texto);
            if (!achado) {
                core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Produto não cadastrado!"));
                // setText raises cellChanged again; the flag keeps this slot from being entered a
                // second time from within itself.
                carregando_ = true;
                grade->item(linha, coluna)->setText(QString());
                carregando_ = false;
                return;
            }
            // The whole item is replaced, not just its code: on an existing row the quantity and
            // prices become those of the item looked up. Column 1 does the same by name.
            item = *achado;
            break;
        }
        case 1:
            if (texto.isEmpty())
                return;
            item = itemBaixaPorNome(c_.Conexao, texto);
            break;
        case 3:
            // Text that cannot be read as a number keeps the old value: "abc" over a quantity of 2
            // leaves 2, and the redraw shows it again.
            item.QTDE = core::numeroDigitado(texto).value_or(item.QTDE);
            calcularItemBaixa(item);
            break;
        case 4:
        case 5:
        case 6: {
            // A reference to the field behind the column, so one parse and one recalculation serve
            // price, discount and surcharge.
            core::Moeda& m = coluna == 4 ? item.UNITARIO : coluna == 5 ? item.DESCONTO : item.ACRESCIMO;
            m = core::Moeda::deDigitado(texto).value_or(m);
            calcularItemBaixa(item);
            break;
        }
        case 7:
            // A typed total is posted as it stands: calcularItemBaixa is not run, so quantity,
            // price, discount and surcharge are left alone.
            item.TOTAL = core::Moeda::deDigitado(texto).value_or(item.TOTAL);
            break;
        default: return;
        }
        postarItemBaixa(baixa_, novo ? -1 : linha, item, anterior);
    } catch (const core::Erro& e) {
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
    }
    // redrawn after the signal has returned: the cell's editor may still be closing
    QMetaObject::invokeMethod(this, [this, linha, coluna] {
        mostrarItens();
        // Moves to the next column as if filling a line: after the quantity (3) comes the price
        // (4), while column 7 stays put. It must follow the redraw, which creates the row a new
        // item needs.
        grade->setCurrentCell(linha, std::min(coluna + 1, 7));
    }, Qt::QueuedConnection);
}

void Tfrmbaixa_estoque::excluirProduto() {
    const int l = grade->currentRow();
    // The upper bound leaves out the blank row, which is drawn in the grid but has no entry in
    // baixa_.itens.
    if (!editando() || l < 0 || l >= baixa_.itens.size())
        return;
    if (!core::dialogos().pergunta(QStringLiteral("Atenção"), QStringLiteral("Tem certeza que deseja excluir este item?")))
        return;
    try {
        excluirItemBaixa(baixa_, l);
    } catch (const core::Erro& e) {
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
    }
    // Removal changes only baixa_. The redraw can be immediate here, since no cell signal is being
    // handled, and it also refreshes the total.
    mostrarItens();
}

void Tfrmbaixa_estoque::lerCampos() {
    const core::DataDigitada d = core::lerCampoData(DBDateEdit1);
    // A blank or unreadable date becomes a null QDateTime, replacing whatever date the document
    // had; a good one is stored at midnight.
    baixa_.DATA = d.estado == core::DataDigitada::Valida ? QDateTime(d.data, QTime(0, 0)) : QDateTime();
    baixa_.TIPO = wwdbComboBox1->currentIndex() + 1;
    if (baixa_.TIPO == kTransferenciaFilial) {
        baixa_.CODFILIAL = dbedtfilial->text().trimmed();
        baixa_.CODCLIENTE = baixa_.CODFILIAL;  // the transfer's "client" is the destination store
    } else {
        baixa_.CODCLIENTE = ecliente->text().trimmed();
    }
    baixa_.CODVENDEDOR = evendedor->text().trimmed();
    for (int i = 0; i < 4; ++i)
        baixa_.OBS[size_t(i)] = eobs[size_t(i)]->text();
}

// Runs on leaving the client or branch field and after the lookup button. It normalises the code
// to 6 places, fetches the name, opens the lookup when the code is unknown, and then updates both
// the labels and baixa_.
void Tfrmbaixa_estoque::sairCliente() {
    const bool filial = wwdbComboBox1->currentIndex() + 1 == kTransferenciaFilial;
    QLineEdit* campo = filial ? dbedtfilial : ecliente;
    const QString cod = core::zerarcodigo(campo->text().trimmed(), 6);
    campo->setText(cod);
    // An all-zero code counts as none given, so the focus goes to the lookup button and no search
    // is made.
    if (cod == QLatin1String("000000")) {
        bloccliente->setFocus();
        return;
    }
    std::optional<QString> nome = filial ? nomeFilial(c_.Conexao, cod) : nomeCliente(c_.Conexao, cod);
    if (!nome) {
        const auto escolhido = filial ? escolherFilial() : escolherCliente();
        if (!escolhido) {
            campo->clear();
            return;
        }
        campo->setText(*escolhido);
        // The lookup returns only a code, so the name is fetched again; should that find nothing,
        // the label is left empty.
        nome = filial ? nomeFilial(c_.Conexao, *escolhido) : nomeCliente(c_.Conexao, *escolhido);
    }
    (filial ? dbedtempresa : lcliente)->setText(nome.value_or(QString()));
    if (filial) {
        baixa_.CODFILIAL = campo->text();
        baixa_.filial = nome.value_or(QString());
    } else {
        baixa_.cliente = nome.value_or(QString());
    }
    // Set for both kinds, because a transfer also carries the branch code in CODCLIENTE, as in
    // lerCampos.
    baixa_.CODCLIENTE = campo->text();
    evendedor->setFocus();
}

// Follows the same steps as sairCliente, for the seller: normalise, look up, offer the list when
// unknown, then store.
void Tfrmbaixa_estoque::sairVendedor() {
    const QString cod = core::zerarcodigo(evendedor->text().trimmed(), 6);
    evendedor->setText(cod);
    if (cod == QLatin1String("000000")) {
        blocvendedor->setFocus();
        return;
    }
    std::optional<QString> nome = nomeVendedor(c_.Conexao, cod);
    if (!nome) {
        const auto escolhido = escolherVendedor();
        if (!escolhido) {
            evendedor->clear();
            return;
        }
        evendedor->setText(*escolhido);
        nome = nomeVendedor(c_.Conexao, *escolhido);
    }
    lvendedor->setText(nome.value_or(QString()));
    baixa_.CODVENDEDOR = evendedor->text();
    grade->setFocus();
    // During an edit the last row is the blank one, so the cursor lands where the next item's code
    // is typed.
    grade->setCurrentCell(grade->rowCount() - 1, 0);
}

bool Tfrmbaixa_estoque::aoIncluir() {
    baixa_ = novaBaixa(c_.econexao2);
    // Queued, so the focus is set only after this handler has returned to the base screen and the
    // event loop runs again.
    QMetaObject::invokeMethod(this, [this] { DBDateEdit1->setFocus(); }, Qt::QueuedConnection);
    mostrar();
    return true;
}

bool Tfrmbaixa_estoque::aoAlterar() {
    if (baixa_.CODIGO.isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Nenhum registro foi selecionado!"));
        return false;
    }
    // A finalised document is closed to editing; refusing here keeps the base screen from starting
    // the edit.
    if (baixa_.FINALIZADO == 2) {
        core::dialogos().aviso(QStringLiteral("Atenção"), kBaixaFinalizada);
        return false;
    }
    DBDateEdit1->setFocus();
    return true;
}

bool Tfrmbaixa_estoque::aoGravar() {
    // Must come before gravarBaixa: the date and the notes are not copied into baixa_ anywhere
    // else.
    lerCampos();
    // The answer does not decide whether to save, only whether this save also finalises the
    // document.
    const bool finalizar = core::dialogos().pergunta(QStringLiteral("Atenção"), QStringLiteral("Deseja Finalizar a Operação?"));
    try {
        gravarBaixa(c_, baixa_, estado() == core::EstadoCadastro::Incluindo, finalizar);
    } catch (const core::Erro& e) {
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        // Returning false reports that nothing was completed; baixa_ still holds the typed
        // document, so the user can correct it and save again.
        return false;
    }
    const QString codigo = baixa_.CODIGO;
    // Printing comes after the save because it reads the document by its code. imprimirDocumento
    // catches report, program and database errors itself, so a failed print still reaches irPara
    // and returns true.
    if (core::dialogos().pergunta(QStringLiteral("Aviso"), QStringLiteral("Deseja imprimir esta Baixa?")))
        imprimirDocumento(codigo);
    irPara(codigo);
    return true;
}

void Tfrmbaixa_estoque::aoCancelar() {
    recarregarLista();
    // Reading the same position again overwrites baixa_, and that is what discards the edit. After
    // cancelling an inclusion it returns to the document shown before it.
    mover(posicao_);
}

void Tfrmbaixa_estoque::aoExcluir() {
    if (baixa_.CODIGO.isEmpty())
        return;
    excluirBaixa(c_, baixa_.CODIGO);
    recarregarLista();
    // The same position now holds the following document. Deleting the last of 5 (position 4)
    // leaves 4 codes, and mover falls back to 3.
    mover(posicao_);
}

void Tfrmbaixa_estoque::aoLocalizar() {
    Tfrmbaixa_localizar d(this);
    d.exec();
    // An empty code means the search was closed without a choice, and the current document stays.
    if (!d.codigo().isEmpty())
        irPara(d.codigo());
}

void Tfrmbaixa_estoque::aplicarEstado(core::EstadoCadastro estado) {
    const bool ed = estado != core::EstadoCadastro::Navegando;
    for (QWidget* w : std::initializer_list<QWidget*>{DBDateEdit1, ecliente, dbedtfilial, bloccliente, evendedor,
                                                      blocvendedor, wwdbComboBox1})
        w->setEnabled(ed);
    for (QLineEdit* e : eobs)
        e->setReadOnly(!ed);
    for (QPushButton* b : {bprimeiro, banterior, bproximo, bultimo})
        b->setEnabled(!ed);
    // The blank row and the cells' editable flags depend on editando(), so a change of state
    // requires rebuilding the grid.
    mostrarItens();
}

void Tfrmbaixa_estoque::aoEntrarCampo(QWidget* campo) {
    // Offers today's date only for an empty field; a date already typed, even an unreadable one,
    // is left for the user.
    if (campo == DBDateEdit1 && core::lerCampoData(DBDateEdit1).estado == core::DataDigitada::Vazia)
        DBDateEdit1->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
}

void Tfrmbaixa_estoque::aoSairCampo(QWidget* campo) {
    if (campo == ecliente || campo == dbedtfilial)
        sairCliente();
    else if (campo == evendedor)
        sairVendedor();
}

void Tfrmbaixa_estoque::imprimir() {
    // The report is built from the database, not from baixa_, so during an edit it would miss the
    // unsaved changes.
    if (editando() || baixa_.CODIGO.isEmpty())
        return;
    imprimirDocumento(baixa_.CODIGO);
}

void Tfrmbaixa_estoque::imprimirDocumento(const QString& codigo) {
    try {
        core::Tfrmmodulo& m = core::frmmodulo();
        ImpressaoBaixa imp = prepararImpressaoBaixa(c_.Conexao, m.ConexaoLocal, codigo, m.vmascara_valor, m.vmascara_qtde);
        // Builds the report from the prepared model and data. SemModelo::Erro asks for a failure
        // when the model is absent, and the handlers below turn errors into a message.
        mostrarRelatorio(platform::montar(platform::abrirModelo(imp.modelo, platform::SemModelo::Erro), imp.dados));
    } catch (const platform::ErroRelatorio& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    } catch (const core::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
}

bool Tfrmbaixa_estoque::teclaPropria(QKeyEvent* e) {
    if (editando()) {
        if (e->key() == Qt::Key_F5) {
            eobs[0]->setFocus();
            return true;
        }
        // Only with the focus on the grid itself: while a cell is being edited the focus is in its
        // editor, where Del must erase text and not the item.
        if (e->key() == Qt::Key_Delete && (focusWidget() == grade)) {
            excluirProduto();
            return true;
        }
        return false;
    }
    if (e->key() == Qt::Key_F7) {
        imprimir();
        return true;
    }
    return false;
}

}  // namespace produtos
