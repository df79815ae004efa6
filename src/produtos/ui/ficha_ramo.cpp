/*
 * Provides the product form shared by the screens of the different lines of business. The builder
 * methods register each field by column name in campos_, and that registry drives mostrar(), which
 * paints a product, and lerCampos(), which reads it back. concluirMontagem() has to follow the
 * builders, since it looks fields up and loads the first product. mover() reads a product into
 * atual_, the working copy, and lido_, the row as read; aoGravar() merges fields and pages into
 * one product, checks it, writes it and loads it again. The visible page is refreshed on moves and
 * tab changes.
 */
#include "produtos/ui/ficha_ramo.h"

#include "cadastros/ui/loc_fornecedor.h"
#include "core/codigos.h"
#include "core/configuracoes.h"
#include "core/datas.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "core/numeros.h"
#include "core/texto.h"
#include "core/ui/campos.h"
#include "core/ui/teclado.h"
#include "db/erro.h"
#include "platform/mascara.h"
#include "produtos/ficha_produto.h"
#include "produtos/ficha_ramo.h"
#include "produtos/ui/cor_tamanho.h"
#include "produtos/ui/lista_movimentos.h"
#include "produtos/ui/localizar_produtos.h"
#include "produtos/ui/pagina_produto.h"
#include "produtos/ui/planilha_preco.h"
#include "produtos/ui/produto.h"
#include "produtos/ui/produto_movimentar.h"
#include "produtos/ui/produto_total.h"
#include "produtos/ui/webcam.h"
#include "produtos/ui/xloc_produto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace produtos {

namespace {

const QString kQtde = QStringLiteral("###,###,##0.000");

// The module's own mask wins; the built-in one serves when there is no module or its mask is
// empty.
QString mascaraValor() {
    const QString m = core::temModulo() ? core::frmmodulo().vmascara_valor : QString();
    return m.isEmpty() ? QStringLiteral("###,###,##0.00") : m;
}

QString mascaraQtde() {
    const QString m = core::temModulo() ? core::frmmodulo().vmascara_qtde : QString();
    return m.isEmpty() ? kQtde : m;
}

// A column not named here counts as a brand, and lookupCodigo() falls back in the same way. A new
// kind of code needs its own case in both, and an entry in the table of nomeDoCodigo().
CampoCodigo campoCodigo(const QString& coluna) {
    if (coluna == QLatin1String("CODGRUPO"))
        return CampoCodigo::Grupo;
    if (coluna == QLatin1String("CODSUBGRUPO"))
        return CampoCodigo::Subgrupo;
    if (coluna == QLatin1String("CODFORNECEDOR"))
        return CampoCodigo::Fornecedor;
    return CampoCodigo::Marca;
}

// Gives an empty name for a blank code, an unknown column, a code not on file or a database error,
// so a missing caption does not stop the form from being painted.
QString nomeDoCodigo(db::Conexao& conexao, const QString& coluna, const QString& codigo) {
    if (codigo.trimmed().isEmpty())
        return {};
    static const QHash<QString, QPair<QString, QString>> tabelas{
        {QStringLiteral("CODGRUPO"), {QStringLiteral("c000017"), QStringLiteral("GRUPO")}},
        {QStringLiteral("CODSUBGRUPO"), {QStringLiteral("c000018"), QStringLiteral("SUBGRUPO")}},
        {QStringLiteral("CODFORNECEDOR"), {QStringLiteral("c000009"), QStringLiteral("NOME")}},
        {QStringLiteral("CODMARCA"), {QStringLiteral("c000019"), QStringLiteral("NOME")}},
    };
    const auto t = tabelas.value(coluna);
    if (t.first.isEmpty())
        return {};
    try {
        // Table and column names cannot be bound as parameters, so they are put into the text from
        // the fixed table above, while the code itself is bound as :C.
        db::Consulta q(conexao, QStringLiteral("select %1 from %2 where CODIGO = :C").arg(t.second, t.first));
        q.param(QStringLiteral("C"), codigo);
        return q.proxima() ? q.texto(t.second) : QString();
    } catch (const db::Erro&) {
        return {};
    }
}

}  // namespace

FichaProdutoRamo::FichaProdutoRamo(const QString& nomeObjeto, const QString& titulo, QWidget* pai)
    : core::TelaCadastro(QStringLiteral("000025"), pai), c_(conexoesDoPrograma()) {
    setObjectName(nomeObjeto);
    setWindowTitle(titulo);
    resize(1100, 700);

    paginas = new QTabWidget(this);
    paginas->setObjectName(QStringLiteral("paginas"));
    paginasEstoque = new QTabWidget;
    paginasEstoque->setObjectName(QStringLiteral("paginasEstoque"));

    pposicao = new QWidget;
    auto* lp = new QHBoxLayout(pposicao);
    gradePosicao = new QGridLayout;
    lp->addLayout(gradePosicao, 3);
    auto* figuras = new QGroupBox(QStringLiteral("Posição do Estoque"));
    auto* gf = new QGridLayout(figuras);
    const auto figura = [&](int linha, const QString& rotulo, const char* nome) {
        gf->addWidget(new QLabel(rotulo), linha, 0);
        auto* l = new QLabel(QStringLiteral("0"));
        l->setObjectName(QString::fromLatin1(nome));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::StyledPanel);
        gf->addWidget(l, linha, 1);
        return l;
    };
    lestoque_inicial = figura(0, QStringLiteral("Estoque Inicial:"), "lestoque_inicial");
    lentradas = figura(1, QStringLiteral("Entradas:"), "lentradas");
    lsaidas = figura(2, QStringLiteral("Saídas:"), "lsaidas");
    lestoque_atual = figura(3, QStringLiteral("Estoque Atual:"), "lestoque_atual");
    auto* compra = new QGroupBox(QStringLiteral("Última Compra"));
    auto* gc = new QGridLayout(compra);
    gc->addWidget(new QLabel(QStringLiteral("Data:")), 0, 0);
    gc->addWidget(lultima_entrada = new QLabel(QStringLiteral("---")), 0, 1);
    gc->addWidget(new QLabel(QStringLiteral("Nota Fiscal:")), 1, 0);
    gc->addWidget(lnota = new QLabel(QStringLiteral("---")), 1, 1);
    // a new product's opening stock is typed over the last purchase
    auto* inicial = new QWidget;
    auto* li = new QHBoxLayout(inicial);
    li->setContentsMargins(0, 0, 0, 0);
    li->addWidget(new QLabel(QStringLiteral("Estoque Inicial:")));
    eestoque_inicial = new QLineEdit;
    eestoque_inicial->setObjectName(QStringLiteral("eestoque_inicial"));
    core::campoNumerico(eestoque_inicial);
    li->addWidget(eestoque_inicial);
    gc->addWidget(inicial, 2, 0, 1, 2);
    inicial->setVisible(false);
    // The panel is kept as a property of its field so that aplicarEstado() can find it again and
    // show it during an inclusion; until then it stays hidden.
    eestoque_inicial->setProperty("painel", QVariant::fromValue(static_cast<QObject*>(inicial)));
    auto* venda = new QGroupBox(QStringLiteral("Última Venda"));
    auto* gv = new QHBoxLayout(venda);
    gv->addWidget(lultima_saida = new QLabel(QStringLiteral("---")));
    auto* coluna = new QVBoxLayout;
    coluna->addWidget(figuras);
    coluna->addWidget(compra);
    coluna->addWidget(venda);
    coluna->addStretch();
    lp->addLayout(coluna, 1);
    paginasEstoque->addTab(pposicao, QStringLiteral("Posição do Estoque / Informações"));
    lentradas_lista = new ListaMovimentosProduto(c_.Conexao, false);
    lsaidas_lista = new ListaMovimentosProduto(c_.Conexao, true);
    paginasEstoque->addTab(lentradas_lista, QStringLiteral("Entradas"));
    paginasEstoque->addTab(lsaidas_lista, QStringLiteral("Saídas"));
    paginas->addTab(paginasEstoque, QStringLiteral(" Estoque"));
    planilha = new PaginaPlanilhaPreco;
    planilha->setObjectName(QStringLiteral("planilha"));
    adicionarPagina(QStringLiteral("Cálculo Preço"), planilha);

    brelatorios = new QPushButton(QStringLiteral("F7 | Relatórios"));
    btabelas = new QPushButton(QStringLiteral(" Tabelas"));
    btabelas->setObjectName(QStringLiteral("btabelas"));
    menuTabelas = new QMenu(this);
    btabelas->setMenu(menuTabelas);
    bprimeiro = new QPushButton(QStringLiteral("|<"));
    banterior = new QPushButton(QStringLiteral("<"));
    bproximo = new QPushButton(QStringLiteral(">"));
    bultimo = new QPushButton(QStringLiteral(">|"));
    int i = 3;
    for (QPushButton* b : {bprimeiro, banterior, bproximo, bultimo, brelatorios, btabelas})
        barraBotoes->insertWidget(i++, b);
    connect(bprimeiro, &QPushButton::clicked, this, [this] { mover(0); });
    connect(banterior, &QPushButton::clicked, this, [this] { mover(posicao_ - 1); });
    connect(bproximo, &QPushButton::clicked, this, [this] { mover(posicao_ + 1); });
    connect(bultimo, &QPushButton::clicked, this, [this] { mover(static_cast<int>(codigos_.size()) - 1); });
    connect(brelatorios, &QPushButton::clicked, this, [] { abrirTela(QStringLiteral("Tfrmlista_produto2")); });
    // Pages are refreshed when they come to the front, on the outer tabs as well as the inner
    // ones, so moving through the products queries for the visible page alone.
    connect(paginas, &QTabWidget::currentChanged, this, [this] { atualizarPaginas(); });
    connect(paginasEstoque, &QTabWidget::currentChanged, this, [this] { atualizarPaginas(); });

    definirExclusao(QStringLiteral("Excluir PRODUTO"), 4);
}

// This and the next two give null when the form lacks the column or holds it in another kind of
// widget. A caller has to test the result unless the column is sure to be there.
QLineEdit* FichaProdutoRamo::edit(const QString& coluna) const { return qobject_cast<QLineEdit*>(campo(coluna)); }
QComboBox* FichaProdutoRamo::lista(const QString& coluna) const { return qobject_cast<QComboBox*>(campo(coluna)); }
QCheckBox* FichaProdutoRamo::marca(const QString& coluna) const { return qobject_cast<QCheckBox*>(campo(coluna)); }

// Entering the field in campos_ is what makes mostrar() and lerCampos() handle it. The column name
// is the key, so a column can have one widget, and it also gives the object name: PRODUTO becomes
// eproduto. A largura of 0 sets no length limit.
QLineEdit* FichaProdutoRamo::novoEdit(QGridLayout* g, int linha, int coluna, const QString& rotulo,
                                      const char* nomeColuna, Tipo tipo, int largura) {
    const QString nome = QString::fromLatin1(nomeColuna);
    auto* r = new QLabel(rotulo);
    rotulos.insert(nome, r);
    g->addWidget(r, linha, coluna);
    auto* e = new QLineEdit;
    e->setObjectName(QStringLiteral("e") + nome.toLower());
    if (largura > 0)
        e->setMaxLength(largura);
    if (tipo == Tipo::Numero || tipo == Tipo::Inteiro)
        core::campoNumerico(e);
    else if (tipo == Tipo::Data)
        core::campoData(e);  // digits only: a name typed on never lands in a date
    g->addWidget(e, linha, coluna + 1);
    // textEdited fires when the user types and not on setText(), so painting a product does not
    // put the form into editing. The lists and check boxes use activated and clicked for the same
    // reason.
    connect(e, &QLineEdit::textEdited, this, &FichaProdutoRamo::editarPorCampo);
    campos_.insert(nome, {e, tipo});
    ordem_ << nome;
    return e;
}

QComboBox* FichaProdutoRamo::novaLista(QGridLayout* g, int linha, int coluna, const QString& rotulo,
                                       const char* nomeColuna, const QStringList& itens, Tipo tipo) {
    const QString nome = QString::fromLatin1(nomeColuna);
    auto* r = new QLabel(rotulo);
    // The number of fields registered so far is part of the key, so these labels cannot be found
    // by column name alone: a list for UNIDADE built after two other fields is filed as UNIDADE2.
    rotulos.insert(nome + QString::number(ordem_.size()), r);
    g->addWidget(r, linha, coluna);
    auto* c = new QComboBox;
    c->setObjectName(QStringLiteral("c") + nome.toLower());
    c->addItems(itens);
    // ListaLivre is the type that accepts text outside the list; a plain Lista is limited to its
    // items.
    c->setEditable(tipo == Tipo::ListaLivre);
    g->addWidget(c, linha, coluna + 1);
    connect(c, &QComboBox::activated, this, &FichaProdutoRamo::editarPorCampo);
    campos_.insert(nome, {c, tipo});
    ordem_ << nome;
    return c;
}

QCheckBox* FichaProdutoRamo::novaMarca(QWidget* pai, const QString& rotulo, const char* nomeColuna, Tipo tipo) {
    const QString nome = QString::fromLatin1(nomeColuna);
    auto* c = new QCheckBox(rotulo, pai);
    c->setObjectName(QStringLiteral("c") + nome.toLower());
    connect(c, &QCheckBox::clicked, this, &FichaProdutoRamo::editarPorCampo);
    campos_.insert(nome, {c, tipo});
    ordem_ << nome;
    return c;
}

// Builds a code field with its picker button and the label for the name, in columns 0 to 3 of the
// row. `proximo` is the column that takes the focus once the code is settled.
QLineEdit* FichaProdutoRamo::novoCodigo(QGridLayout* g, int linha, const QString& rotulo, const char* nomeColuna,
                                        const char* proximo) {
    const QString nome = QString::fromLatin1(nomeColuna);
    QLineEdit* e = novoEdit(g, linha, 0, rotulo, nomeColuna, Tipo::Texto, 6);
    e->setMaximumWidth(80);
    auto* b = new QPushButton(QStringLiteral("..."));
    b->setObjectName(QStringLiteral("b") + nome.toLower());
    b->setMaximumWidth(28);
    g->addWidget(b, linha, 2);
    auto* l = new QLabel;
    l->setObjectName(QStringLiteral("l") + nome.toLower());
    l->setMinimumWidth(180);
    g->addWidget(l, linha, 3);
    nomesCodigos.insert(nome, l);
    // An entry in proximos_ is also what makes eventFilter() treat Enter in this field as the
    // confirmation of a code.
    proximos_.insert(nome, QString::fromLatin1(proximo));
    connect(b, &QPushButton::clicked, this, [this, nome] {
        // With no product loaded and no inclusion under way there is no record that could take the
        // code.
        if (codigoAtual().isEmpty() && estado() != core::EstadoCadastro::Incluindo)
            return;
        if (!editando())
            alterar();
        // alterar() may be refused, so the state is asked again before the picker opens.
        if (editando())
            lookupCodigo(nome);
    });
    return e;
}

// The page reaches the form through two callbacks. garantirEdicao starts editing if needed and
// tells whether it worked; produtoAtual gives the product including what is typed at that moment.
void FichaProdutoRamo::adicionarPagina(const QString& titulo, PaginaProduto* pagina) {
    pagina->garantirEdicao = [this] {
        // a product without a code is never put into editing
        if (!editando() && !codigoAtual().isEmpty())
            alterar();
        return editando();
    };
    pagina->produtoAtual = [this] {
        Produto p = atual_;
        // lerCampos() returns the fields complete or throws, so the page gets the working product
        // with the typed values merged in, or, when a field cannot be read, without any of them.
        try {
            const Produto digitado = lerCampos();
            for (auto it = digitado.cbegin(); it != digitado.cend(); ++it)
                p.insert(it.key(), it.value());
        } catch (const core::Erro&) {
        }
        return p;
    };
    // aoGravar(), aplicarEstado() and descartarPaginas() go through this list. Its order is the
    // order in which pages write their columns, so a later page wins where two set the same one.
    paginasProprias_ << pagina;
    paginas->addTab(pagina, titulo);
}

void FichaProdutoRamo::adicionarFoto() {
    auto* foto = new QWidget;
    auto* l = new QVBoxLayout(foto);
    lfoto = new QLabel;
    lfoto->setObjectName(QStringLiteral("lfoto"));
    lfoto->setFixedSize(260, 260);
    lfoto->setFrameShape(QFrame::StyledPanel);
    lfoto->setAlignment(Qt::AlignCenter);
    l->addWidget(lfoto);
    l->addWidget(new QLabel(QStringLiteral("Sem Imagem")));
    binserir_foto = new QPushButton(QStringLiteral("Inserir atravé de um arquivo"));
    bwebcam = new QPushButton(QStringLiteral("Capturar por uma Web Cam"));
    bexcluir_foto = new QPushButton(QStringLiteral("Excluir"));
    for (QPushButton* b : {binserir_foto, bwebcam, bexcluir_foto})
        l->addWidget(b, 0, Qt::AlignLeft);
    l->addStretch();
    connect(binserir_foto, &QPushButton::clicked, this, [this] {
        if (auto arquivo = core::dialogos().escolherArquivo(QStringLiteral("Foto do Produto"), QStringLiteral("Imagens (*.png *.jpg *.jpeg *.bmp)"), false))
            inserirFoto(*arquivo);
    });
    connect(bwebcam, &QPushButton::clicked, this, [this] { Tfrmwebcam(this).exec(); });
    connect(bexcluir_foto, &QPushButton::clicked, this, &FichaProdutoRamo::excluirFoto);
    paginas->addTab(foto, QStringLiteral("Foto"));
}

void FichaProdutoRamo::adicionarObservacoes() {
    eobservacoes = new QPlainTextEdit;
    eobservacoes->setObjectName(QStringLiteral("eobservacoes"));
    paginas->addTab(eobservacoes, QStringLiteral("Observações"));
    connect(eobservacoes, &QPlainTextEdit::textChanged, this, [this] {
        // mostrar() fills the box with setPlainText(), which emits textChanged as well. The focus
        // test tells the user's typing from such a repaint.
        if (!eobservacoes->hasFocus() || editando() || codigoAtual().isEmpty())
            return;
        alterar();
    });
}

// Finishes the form and has to be called after the last field and page are added, because the
// steps below look registered fields up by column and mover() paints them.
void FichaProdutoRamo::concluirMontagem() {
    corpo->addWidget(paginas, 1);
    prepararCampos(this);
    // Enter follows the product as it is typed rather than the header's rows:
    // the name after the reference, then the unit; the classification and
    // the registration date come after them
    ordemPropria({ereferencia, campo(QStringLiteral("PRODUTO")), campo(QStringLiteral("UNIDADE"))});
    for (const QString& nome : {QStringLiteral("PRECOCUSTO"), QStringLiteral("PRECOVENDA")})
        if (QLineEdit* e = edit(nome))
            e->setObjectName(QStringLiteral("e") + nome.toLower());
    const QDate hoje = QDate::currentDate();
    for (ListaMovimentosProduto* l : {lentradas_lista, lsaidas_lista}) {
        // Both movement lists start on the whole current month: opened on 15 February of a common
        // year, they run from the 1st to the 28th.
        l->ede->setDate(QDate(hoje.year(), hoje.month(), 1));
        l->eate->setDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    }
    paginas->setCurrentIndex(0);
    paginasEstoque->setCurrentIndex(0);
    // Only the caption changes here; the field keeps the column CODMARCA and its lookup. A
    // database error leaves the caption as it was built.
    try {
        if (core::configInteiro(c_.Conexao, QStringLiteral("RAMO_ATIVIDADE")) == 2)
            if (QLabel* r = rotulos.value(QStringLiteral("CODMARCA")))
                r->setText(QStringLiteral("CÓD.REMARCAÇÃO"));
    } catch (const db::Erro&) {
    }
    core::Tfrmmodulo& m = core::frmmodulo();
    // In mode 1 the form is opened for a single product. The list holds just that code, so there
    // is nowhere to navigate to, and editing starts by itself.
    if (m.vproduto_modo == 1) {
        codigos_ = {m.vproduto_codigo};
        mover(0);
        // Queued, so that editing starts from the event loop, after the method that builds the
        // form has returned.
        QMetaObject::invokeMethod(this, [this] { abrirModoUm(); }, Qt::QueuedConnection);
    } else {
        recarregarLista();
        mover(0);
        bincluir->setFocus();
    }
}

void FichaProdutoRamo::enterAliquota() { bgravar->setFocus(); }

void FichaProdutoRamo::editarPorCampo() {
    // as Alterar, without its message: a product without a code is not edited
    if (!editando() && !codigoAtual().isEmpty())
        alterar();
}

void FichaProdutoRamo::abrirModoUm() {
    if (!editando())
        alterar();
}

// Ends the single-product mode; in the ordinary mode it does nothing, so aoGravar() and
// aoCancelar() can call it without asking.
void FichaProdutoRamo::fecharModoUm(bool gravou) {
    core::Tfrmmodulo& m = core::frmmodulo();
    if (m.vproduto_modo != 1)
        return;
    // Cleared before closing so that the next opening of the form does not inherit the mode.
    m.vproduto_modo = 0;
    // The dialog's result tells the opener whether the product was saved. Closing is queued
    // because aoGravar() or aoCancelar() is still running at this point.
    if (gravou)
        QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

void FichaProdutoRamo::recarregarLista() {
    codigos_ = codigosProdutosPorNome(c_.Conexao);
}

void FichaProdutoRamo::irPara(const QString& codigo) {
    // In mode 1 the list must keep its single code; a reload would open the whole catalogue to
    // navigation. A code that is not in the list leads to the first product.
    if (core::frmmodulo().vproduto_modo != 1)
        recarregarLista();
    mover(std::max(0, static_cast<int>(codigos_.indexOf(codigo))));
}

void FichaProdutoRamo::mover(int posicao) {
    // Out-of-range positions are accepted: with 10 products, 12 becomes 9 and -1 becomes 0. An
    // empty list gives -1 and an empty product, which turns the later steps into a blank form.
    posicao_ = codigos_.isEmpty() ? -1 : std::clamp(posicao, 0, static_cast<int>(codigos_.size()) - 1);
    atual_ = posicao_ >= 0 ? lerProduto(c_.Conexao, codigos_.at(posicao_)) : Produto{};
    // atual_ may change during the edit, for instance with a new photo, while lido_ keeps the row
    // as read and goes to gravarProduto() in that form.
    lido_ = atual_;
    mostrar(atual_);
    atualizarPaginas();
    // The buttons are set here because the position has changed; aplicarEstado() repeats the same
    // limits because there it is the state that changes.
    for (QPushButton* b : {bprimeiro, banterior})
        b->setEnabled(!editando() && posicao_ > 0);
    for (QPushButton* b : {bproximo, bultimo})
        b->setEnabled(!editando() && posicao_ >= 0 && posicao_ < codigos_.size() - 1);
}

// Paints the whole form from a product, including columns the product lacks, which come out blank
// or unchecked. That way nothing of the previous product stays on the screen.
void FichaProdutoRamo::mostrar(const Produto& p) {
    mostrados_.clear();
    for (auto it = campos_.cbegin(); it != campos_.cend(); ++it) {
        const QVariant v = p.value(it.key());
        // The casts below rely on the builders having paired the type with the right widget class.
        // A new Tipo needs a case both here and in lerCampos().
        switch (it->tipo) {
        case Tipo::Texto:
        case Tipo::Maiusculo:
            static_cast<QLineEdit*>(it->w)->setText(v.toString());
            break;
        case Tipo::Numero: {
            const QString t = v.isNull() || !v.isValid() ? QString() : platform::formatarMascara(v.toDouble(), mascaraValor());
            static_cast<QLineEdit*>(it->w)->setText(t);
            // The exact text shown is remembered so that lerCampos() can recognise an untouched
            // figure. With the built-in mask a stored 12.3456 is shown with two decimals, and
            // reading that text back would lose the rest.
            mostrados_.insert(it.key(), t);
            break;
        }
        case Tipo::Inteiro:
            static_cast<QLineEdit*>(it->w)->setText(v.isNull() || !v.isValid() ? QString() : QString::number(v.toLongLong()));
            break;
        case Tipo::Data: {
            const QDate d = v.toDateTime().date();
            static_cast<QLineEdit*>(it->w)->setText(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString());
            break;
        }
        case Tipo::Lista: {
            auto* c = static_cast<QComboBox*>(it->w);
            // A value that is not among the items gives -1, which leaves the box without a
            // selection.
            c->setCurrentIndex(c->findText(v.toString()));
            break;
        }
        case Tipo::ListaLivre:
            static_cast<QComboBox*>(it->w)->setCurrentText(v.toString());
            break;
        case Tipo::SimNao:
            // Anything but the exact text SIM, a null included, shows as unchecked; lerCampos()
            // writes back SIM or NAO.
            static_cast<QCheckBox*>(it->w)->setChecked(v.toString() == QLatin1String("SIM"));
            break;
        case Tipo::Marcado:
            static_cast<QCheckBox*>(it->w)->setChecked(v.toInt() == 1);
            break;
        }
    }
    for (auto it = nomesCodigos.cbegin(); it != nomesCodigos.cend(); ++it)
        it.value()->setText(nomeDoCodigo(c_.Conexao, it.key(), p.value(it.key()).toString()));
    // The reference is painted from CODBARRA apart from the loop, and aoGravar() reads it back
    // separately as well.
    ereferencia->setText(p.value(QStringLiteral("CODBARRA")).toString());
    if (eobservacoes)
        eobservacoes->setPlainText(p.value(QStringLiteral("APLICACAO")).toString());
    eestoque_inicial->setText(platform::formatarMascara(p.value(QStringLiteral("ESTOQUE")).toDouble(), mascaraQtde()));
    mostrarFoto();
    // Comes last, so that what it sets prevails over the fields painted above.
    aoMostrar(p);
}

void FichaProdutoRamo::mostrarFoto() {
    // The photo page is optional, so there may be no label to paint.
    if (!lfoto)
        return;
    QPixmap foto;
    // When the data holds no image the pixmap stays null, and setting it clears the picture of the
    // previous product.
    foto.loadFromData(imagemDaFoto(atual_.value(QStringLiteral("FOTO"))));
    lfoto->setPixmap(foto);
}

void FichaProdutoRamo::inserirFoto(const QString& arquivo) {
    const QByteArray png = fotoDeArquivo(arquivo);
    // An empty result means that the file could not be read as an image; the check stands before
    // alterar(), so a wrong file does not start an edit.
    if (png.isEmpty()) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("O arquivo escolhido não é uma imagem."));
        return;
    }
    if (!editando() && !codigoAtual().isEmpty())
        alterar();
    // Still not editing means that there is no product or that the change was refused, and then
    // the photo must stay as it is.
    if (!editando())
        return;
    // The photo has no entry in campos_ and lives in atual_, from which aoGravar() starts the row
    // to write. Cancelling loads the product again and so drops it.
    atual_.insert(QStringLiteral("FOTO"), png);
    mostrarFoto();
}

void FichaProdutoRamo::excluirFoto() {
    if (!editando() && !codigoAtual().isEmpty())
        alterar();
    if (!editando())
        return;
    // The column stays in the product with an empty value instead of being taken out, so the row
    // to write still names it.
    atual_.insert(QStringLiteral("FOTO"), QByteArray());
    mostrarFoto();
}

void FichaProdutoRamo::mostrarEstoque() {
    std::optional<PosicaoEstoque> p;
    try {
        p = posicaoEstoque(c_.Conexao, codigoAtual());
    } catch (const db::Erro&) {
        return;  // the page keeps what it showed
    }
    // A product without a position shows zeros and blank dates, whereas a database error has
    // already returned above and left the old figures.
    const PosicaoEstoque e = p.value_or(PosicaoEstoque{});
    lestoque_inicial->setText(platform::formatarMascara(e.estoqueInicial, mascaraQtde()));
    lentradas->setText(platform::formatarMascara(e.entradas, mascaraQtde()));
    lsaidas->setText(platform::formatarMascara(e.saidas, mascaraQtde()));
    lestoque_atual->setText(platform::formatarMascara(e.estoqueAtual, mascaraQtde()));
    const auto data = [](const QDateTime& d) {
        return d.isValid() ? d.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
    };
    lultima_entrada->setText(data(e.ultimaEntrada));
    lnota->setText(e.notaFiscal);
    lultima_saida->setText(data(e.ultimaSaida));
}

// Refreshes the page in front and no other, always for the product now loaded. The handlers of
// both tab widgets and mover() come here, so a page added later needs no refresh of its own.
void FichaProdutoRamo::atualizarPaginas() {
    // what the refresh of a page meets (a database error) leaves the page as
    // it was
    try {
        QWidget* w = paginas->currentWidget();
        if (w == paginasEstoque) {
            switch (paginasEstoque->currentIndex()) {
            case 0:
                mostrarEstoque();
                break;
            case 1:
                // The product has to be set before filtrar(), which otherwise would list the
                // movements of the one set earlier.
                lentradas_lista->definirProduto(codigoAtual());
                lentradas_lista->filtrar();
                break;
            case 2:
                lsaidas_lista->definirProduto(codigoAtual());
                lsaidas_lista->filtrar();
                break;
            default:
                break;
            }
        } else if (auto* p = qobject_cast<PaginaProduto*>(w)) {
            p->carregar(atual_);
        } else {
            // Pages that are not a PaginaProduto arrive here, the photo and the notes among them.
            carregarPaginaPropria(w);
        }
    } catch (const std::exception&) {
    }
}

// Reads the widgets into a new product and leaves atual_ alone. The first field that cannot be
// read takes the focus and ends the method with core::Erro, so a caller never receives a half-read
// product.
Produto FichaProdutoRamo::lerCampos() const {
    Produto p;
    for (auto it = campos_.cbegin(); it != campos_.cend(); ++it) {
        const QString& coluna = it.key();
        switch (it->tipo) {
        case Tipo::Texto:
            p.insert(coluna, static_cast<QLineEdit*>(it->w)->text().trimmed());
            break;
        case Tipo::Maiusculo:
            p.insert(coluna, core::maiusculas(static_cast<QLineEdit*>(it->w)->text().trimmed()));
            break;
        case Tipo::Numero:
        case Tipo::Inteiro: {
            auto* e = static_cast<QLineEdit*>(it->w);
            const QString texto = e->text().trimmed();
            // an untouched figure keeps its stored value, not the rounded display
            if (mostrados_.contains(coluna) && mostrados_.value(coluna) == e->text() && atual_.contains(coluna)) {
                p.insert(coluna, atual_.value(coluna));
                break;
            }
            if (texto.isEmpty()) {
                // A blank figure becomes a null and not a zero, and mostrar() shows that null as
                // blank again.
                p.insert(coluna, QVariant());
                break;
            }
            const std::optional<double> n = core::numeroDigitado(texto);
            // A whole-number column refuses a fraction: 2.5 differs from its floor 2 and is
            // rejected, while 3 equals its floor and passes.
            if (!n || (it->tipo == Tipo::Inteiro && *n != std::floor(*n))) {
                e->setFocus();
                throw core::Erro(QStringLiteral("Valor inválido: %1").arg(texto));
            }
            p.insert(coluna, it->tipo == Tipo::Inteiro ? QVariant(static_cast<qint64>(*n)) : QVariant(*n));
            break;
        }
        case Tipo::Data: {
            auto* e = static_cast<QLineEdit*>(it->w);
            const core::DataDigitada d = core::lerDataDigitada(e->text().trimmed());
            if (d.estado == core::DataDigitada::Invalida) {
                e->setFocus();
                throw core::Erro(QStringLiteral("Data Inválida"));
            }
            // A blank date is accepted and becomes a null; a valid one is stored at midnight.
            p.insert(coluna, d.estado == core::DataDigitada::Valida ? QVariant(QDateTime(d.data, QTime(0, 0))) : QVariant());
            break;
        }
        case Tipo::Lista:
        case Tipo::ListaLivre:
            p.insert(coluna, static_cast<QComboBox*>(it->w)->currentText());
            break;
        case Tipo::SimNao:
            p.insert(coluna, static_cast<QCheckBox*>(it->w)->isChecked() ? QStringLiteral("SIM") : QStringLiteral("NAO"));
            break;
        case Tipo::Marcado:
            p.insert(coluna, static_cast<QCheckBox*>(it->w)->isChecked() ? 1 : 0);
            break;
        }
    }
    if (eobservacoes)
        p.insert(QStringLiteral("APLICACAO"), eobservacoes->toPlainText());
    return p;
}

bool FichaProdutoRamo::aoIncluir() {
    const QDate hoje = QDate::currentDate();
    // The code and the registration date are inserted after the defaults, so they prevail over any
    // value padroes() gives for those columns.
    Produto p = padroes(hoje);
    p.insert(QStringLiteral("CODIGO"), sortearCodigo());
    p.insert(QStringLiteral("DATA_CADASTRO"), QDateTime(hoje, QTime(0, 0)));
    atual_ = p;
    // A product being created has no earlier sale price, so the value left from the last edit is
    // cleared.
    precoInicial_ = {};
    mostrar(p);
    // Whatever reference the defaults brought is wiped. If it is still blank when the field is
    // left, aoSairCampo() fills it from the code.
    ereferencia->clear();
    paginas->setCurrentIndex(0);
    paginasEstoque->setCurrentIndex(0);
    return true;
}

bool FichaProdutoRamo::aoAlterar() {
    if (codigoAtual().isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Nenhum registro foi selecionado!"));
        return false;
    }
    // Keeps the sale price as it stood when the edit began; aoGravar() passes it on beside the new
    // one.
    precoInicial_ = core::Moeda::deDouble(atual_.value(QStringLiteral("PRECOVENDA")).toDouble());
    return true;
}

bool FichaProdutoRamo::aoGravar() {
    const bool novo = estado() == core::EstadoCadastro::Incluindo;
    // The product is built in layers and the later ones win: this starting row, the typed fields,
    // the reference, the opening stock of a new product and then the columns of the pages.
    Produto p = linhaParaGravar(atual_, novo);
    Produto digitado;
    try {
        digitado = lerCampos();
    } catch (const core::Erro& e) {
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        return false;
    }
    for (auto it = digitado.cbegin(); it != digitado.cend(); ++it)
        p.insert(it.key(), it.value());
    p.insert(QStringLiteral("CODBARRA"), core::maiusculas(ereferencia->text().trimmed()));
    // The opening stock counts for a new product alone; a change leaves ESTOQUE as the layers
    // before gave it. Where no number can be read, 0 is stored.
    if (novo) {
        const std::optional<double> estoque = core::numeroDigitado(eestoque_inicial->text().trimmed());
        p.insert(QStringLiteral("ESTOQUE"), estoque.value_or(0));
    }
    OpcoesGravacao o;
    o.novo = novo;
    o.lido = &lido_;
    o.precoInicial = precoInicial_;
    o.exigeCfop = false;
    try {
        for (const PaginaProduto* pg : std::as_const(paginasProprias_)) {
            pg->lerColunas(p);
            // The pages hand their pending work over in o.junto, so gravarProduto() receives it in
            // the same call as the product.
            pg->pendentes(o.junto);
        }
        conferirProduto(p, false);
    } catch (const ErroProduto& e) {
        // ErroProduto names the column at fault, so the cursor can go to its field. If the form
        // does not have that column, the message appears on its own.
        if (QWidget* w = campo(e.coluna))
            w->setFocus();
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        return false;
    } catch (const core::Erro& e) {
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        return false;
    }
    // This last hook runs on a product that has passed the checks, and a false from it ends the
    // save before anything is written.
    if (!antesDeGravar(p, novo))
        return false;
    try {
        gravarProduto(c_, p, o);
    } catch (const ErroProduto& e) {
        if (QWidget* w = campo(e.coluna))
            w->setFocus();
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        return false;
    }
    // The pages' pending changes have been handed over, so they are dropped before irPara() loads
    // the product, and with it the visible page, again.
    descartarPaginas();
    irPara(p.value(QStringLiteral("CODIGO")).toString());
    paginas->setCurrentIndex(0);
    paginasEstoque->setCurrentIndex(0);
    mostrarEstoque();
    bincluir->setFocus();
    fecharModoUm(true);
    return true;
}

void FichaProdutoRamo::descartarPaginas() {
    for (PaginaProduto* p : std::as_const(paginasProprias_))
        p->descartar();
}

void FichaProdutoRamo::aoCancelar() {
    // The pages drop their changes before mover() loads the product again. An inclusion does not
    // move posicao_, so cancelling it brings back the product shown before.
    descartarPaginas();
    mover(posicao_);
    paginas->setCurrentIndex(0);
    paginasEstoque->setCurrentIndex(0);
    bincluir->setFocus();
    fecharModoUm(false);
}

void FichaProdutoRamo::aoExcluir() {
    const QString codigo = codigoAtual();
    if (codigo.isEmpty())
        return;
    const QString nome = atual_.value(QStringLiteral("PRODUTO")).toString();
    try {
        excluirProduto(c_, codigo);
    } catch (const core::Erro& e) {
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        return;
    }
    depoisDeExcluir(codigo, nome);
    // The index is kept over the reload, so the product after the deleted one comes up; if the
    // last one went, mover() steps back to the new last.
    const int p = posicao_;
    recarregarLista();
    mover(p);
}

void FichaProdutoRamo::totalizarEstoque() {
    // The namespace is written out because inside the class the method of the same name hides the
    // free function.
    const TotaisEstoque t = produtos::totalizarEstoque(c_.Conexao);
    Tfrmproduto_total(t.custo, t.venda, this).exec();
}

void FichaProdutoRamo::movimentarEstoque() {
    // Not offered during an edit, since the dialog works on the stored product and the form may
    // hold unsaved values.
    if (codigoAtual().isEmpty() || editando())
        return;
    // a refused release says nothing here
    const core::FuncaoAutentica& autentica = core::autenticaInstalada();
    // With no authentication function installed the movement is refused, just as when the user is
    // turned down.
    if (!autentica || !autentica(QStringLiteral("Movimentar Estoque"), 4))
        return;
    Tfrmproduto_movimentar t(c_.Conexao, c_.econexao2, this);
    const std::optional<PosicaoEstoque> e = posicaoEstoque(c_.Conexao, codigoAtual());
    t.preencher(codigoAtual(), atual_.value(QStringLiteral("PRODUTO")).toString(),
                atual_.value(QStringLiteral("UNIDADE")).toString(), e ? e->estoqueAtual : 0.0,
                core::Moeda::deDouble(atual_.value(QStringLiteral("PRECOVENDA")).toDouble()));
    t.exec();
    // The figures are read again whichever way the dialog was closed, as it may have moved stock.
    atualizarPaginas();
}

void FichaProdutoRamo::lookupCodigo(const QString& coluna) {
    QLineEdit* e = edit(coluna);
    std::optional<QVariantMap> linha;
    if (coluna == QLatin1String("CODGRUPO")) {
        Tfrmloc_grupo l(this);
        l.exec();
        linha = l.escolhido();
    } else if (coluna == QLatin1String("CODSUBGRUPO")) {
        QLineEdit* grupo = edit(QStringLiteral("CODGRUPO"));
        // When subgrupoNoGrupo() holds and the form has a group field, the picker is limited to
        // the group typed there; otherwise it offers the subgroups without that limit.
        auto l = grupo && subgrupoNoGrupo() ? std::make_unique<Tfrmloc_subgrupo>(grupo->text().trimmed(), this)
                                            : std::make_unique<Tfrmloc_subgrupo>(this);
        l->exec();
        linha = l->escolhido();
    } else if (coluna == QLatin1String("CODFORNECEDOR")) {
        cadastros::TfrmLoc_fornecedor l(this);
        l.exec();
        linha = l.escolhido();
    } else {
        Tfrmloc_marca l(this);
        l.exec();
        linha = l.escolhido();
    }
    // Without a choice the code in the field stays as it was, and the label is then refreshed from
    // that code.
    if (linha)
        e->setText(linha->value(QStringLiteral("CODIGO")).toString());
    if (QLabel* n = nomesCodigos.value(coluna))
        n->setText(nomeDoCodigo(c_.Conexao, coluna, e->text().trimmed()));
    // Runs with or without a choice, so closing the picker also moves on to the next field.
    aposCodigo(coluna, proximos_.value(coluna));
}

void FichaProdutoRamo::aposCodigo(const QString& coluna, const QString& proximo) {
    (void)coluna;
    if (QWidget* w = campo(proximo)) {
        // The next field may lie on a tab that is not in front, where the focus would go unseen,
        // so the stock position page is brought up first. If `proximo` names no field of the form,
        // the focus stays put.
        if (pposicao->isAncestorOf(w)) {
            paginas->setCurrentIndex(0);
            paginasEstoque->setCurrentIndex(0);
        }
        w->setFocus();
    }
}

// Settles a typed code on Enter: it is normalised, checked against its table, given its name, and
// the focus moves on. A code not on file keeps the cursor in the field.
void FichaProdutoRamo::enterCodigo(const QString& coluna) {
    QLineEdit* e = edit(coluna);
    const CampoCodigo k = campoCodigo(coluna);
    // The field is rewritten with the six-place form of the code. All zeros stands for no code and
    // opens the picker instead of being looked up.
    const QString codigo = core::zerarcodigo(e->text().trimmed(), 6);
    e->setText(codigo);
    if (codigo == QStringLiteral("000000")) {
        lookupCodigo(coluna);
        return;
    }
    QLineEdit* grupo = edit(QStringLiteral("CODGRUPO"));
    // Where subgroups belong to groups, the typed group goes along so that a subgroup can be
    // checked within it; otherwise the group is left empty.
    const QString codgrupo = grupo && subgrupoNoGrupo() ? grupo->text().trimmed() : QString();
    if (!codigoCadastrado(c_.Conexao, k, codigo, codgrupo)) {
        core::dialogos().erro(QStringLiteral("Atenção"), mensagemCodigoAusente(k));
        e->setFocus();
        return;
    }
    if (QLabel* n = nomesCodigos.value(coluna))
        n->setText(nomeDoCodigo(c_.Conexao, coluna, codigo));
    aposCodigo(coluna, proximos_.value(coluna));
}

void FichaProdutoRamo::sairNome() {
    QLineEdit* e = edit(QStringLiteral("PRODUTO"));
    // The search for a product of the same name runs during an inclusion, with a name typed,
    // unless VERIFICA_NOME_PRODUTO is "1", which switches it off.
    if (estado() == core::EstadoCadastro::Incluindo && !e->text().trimmed().isEmpty()
        && core::configTexto(c_.Conexao, QStringLiteral("VERIFICA_NOME_PRODUTO")) != QLatin1String("1")) {
        if (const auto outro = produtoMesmoNome(c_.Conexao, core::maiusculas(e->text().trimmed()), codigoNovo());
            outro && !core::dialogos().pergunta(QStringLiteral("Atenção"), perguntaProdutoDuplicado(*outro), false,
                                                core::IconePergunta::Aviso)) {
            // The user chose not to go on with the duplicate. The inclusion is cancelled first,
            // because that returns to the earlier position, and then irPara() brings up the
            // product already on file.
            cancelar();
            irPara(outro->codigo);
            return;
        }
    }
    if (editando()) {
        QString t = e->text();
        // Takes off leading spaces alone, so the name on screen starts at its first letter;
        // trailing ones are trimmed by lerCampos().
        while (t.startsWith(QLatin1Char(' ')))
            t.remove(0, 1);
        e->setText(t);
    }
}

bool FichaProdutoRamo::conferirAliquotaAoSair(QWidget* w) const {
    return w == campo(QStringLiteral("ALIQUOTA")) || w == campo(QStringLiteral("IPI"));
}

void FichaProdutoRamo::aoEntrarCampo(QWidget* w) {
    QLineEdit* data = edit(QStringLiteral("DATA_CADASTRO"));
    // A registration date found blank on entering the field during an inclusion is filled with
    // today; one already typed is left alone.
    if (w == data && estado() == core::EstadoCadastro::Incluindo
        && core::lerCampoData(data).estado == core::DataDigitada::Vazia)
        data->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
}

void FichaProdutoRamo::aoSairCampo(QWidget* w) {
    // Moving through the fields while browsing must raise no messages and change no text.
    if (!editando())
        return;
    if (w == ereferencia) {
        if (ereferencia->text().trimmed().isEmpty()) {
            // the code read as a number, without its leading zeros
            bool ok = false;
            // A code of 000123 gives the reference 123. A code that is not a plain number fails
            // the conversion and leaves the reference blank.
            const qlonglong n = atual_.value(QStringLiteral("CODIGO")).toString().toLongLong(&ok);
            if (ok)
                ereferencia->setText(QString::number(n));
        }
        // Called after the fill above, so it works on the reference as it will be saved.
        sairReferencia();
        return;
    }
    if (w == campo(QStringLiteral("PRODUTO"))) {
        sairNome();
        return;
    }
    if (w == campo(QStringLiteral("UNIDADE")) && edit(QStringLiteral("UNIDADE"))->text().trimmed().isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Favor Informar a Unidade do Produto..."));
        w->setFocus();
        return;
    }
    if (conferirAliquotaAoSair(w)) {
        QLineEdit* a = edit(QStringLiteral("ALIQUOTA"));
        const QString texto = a->text().trimmed();
        // A blank rate is taken as 0 and tested like a typed one. A refused rate is replaced by
        // zero and the cursor goes back to it.
        const std::optional<double> n = texto.isEmpty() ? std::optional<double>(0.0) : core::numeroDigitado(texto);
        if (!n || !aliquotaPermitida(*n)) {
            core::dialogos().aviso(QStringLiteral("Atenção"), QString::fromUtf8(kAliquotaForaDaFaixa));
            a->setText(platform::formatarMascara(0.0, QStringLiteral("#0.00")));
            a->setFocus();
        }
        return;
    }
    // Covers the date fields through the registry, so a new one needs no code here. lerCampos()
    // refuses the same dates on save; this check tells the user earlier.
    for (auto it = campos_.cbegin(); it != campos_.cend(); ++it)
        if (it->w == w && it->tipo == Tipo::Data
            && core::lerDataDigitada(static_cast<QLineEdit*>(w)->text().trimmed()).estado == core::DataDigitada::Invalida) {
            core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Data Inválida"));
            w->setFocus();
            return;
        }
}

void FichaProdutoRamo::aplicarEstado(core::EstadoCadastro estado) {
    const bool ed = estado != core::EstadoCadastro::Navegando;
    // During an edit these are off, because moving to another product would replace the working
    // copy with everything typed so far.
    for (QPushButton* b : {bprimeiro, banterior, bproximo, bultimo, brelatorios, btabelas})
        b->setEnabled(!ed);
    // The loop above has enabled all the buttons; here the ones with nowhere to go are turned off
    // again. On the first of several products that means the two that lead back.
    if (!ed) {
        bprimeiro->setEnabled(posicao_ > 0);
        banterior->setEnabled(posicao_ > 0);
        bproximo->setEnabled(posicao_ >= 0 && posicao_ < codigos_.size() - 1);
        bultimo->setEnabled(posicao_ >= 0 && posicao_ < codigos_.size() - 1);
    }
    for (PaginaProduto* p : std::as_const(paginasProprias_))
        p->editar(ed);
    // The opening stock shows during an inclusion only, in step with aoGravar(), which reads the
    // field in that state alone.
    if (auto* painel = qobject_cast<QWidget*>(eestoque_inicial->property("painel").value<QObject*>()))
        painel->setVisible(estado == core::EstadoCadastro::Incluindo);
    if (ed) {
        ereferencia->setFocus();
        // a figure read-only while browsing stays so; the fields take input
        for (auto it = campos_.cbegin(); it != campos_.cend(); ++it)
            it->w->setEnabled(true);
    }
}

bool FichaProdutoRamo::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress && editando()) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // Enter in a code field belongs to enterCodigo(), which chooses the next focus itself.
            // Returning true keeps the key from the base class, whose own handling would follow.
            for (auto it = proximos_.cbegin(); it != proximos_.cend(); ++it)
                if (campo(it.key()) == o) {
                    enterCodigo(it.key());
                    return true;
                }
            if (o == campo(QStringLiteral("ALIQUOTA"))) {
                enterAliquota();
                return true;
            }
            // the name comes first: the fields that describe it wait for it
            QLineEdit* nome = edit(QStringLiteral("PRODUTO"));
            // A form need not have every column in this list: campo() then matches nothing, and
            // the key goes on to the base class.
            for (const char* c : {"PRODUTO", "AUTO_APLICACAO", "AUTO_COMPLEMENTO", "LOCALICAZAO", "FARMACIA_APRESENTACAO"})
                if (o == campo(QString::fromLatin1(c)) && nome && nome->text().trimmed().isEmpty()) {
                    core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Favor Informar o Nome do Produto..."));
                    nome->setFocus();
                    return true;
                }
        }
    }
    return core::TelaCadastro::eventFilter(o, e);
}

bool FichaProdutoRamo::teclaPropria(QKeyEvent* e) {
    if (editando()) {
        if (e->key() == Qt::Key_F5) {
            // Bringing the page to the front loads it through currentChanged, so criar() starts on
            // a page that already shows this product.
            paginas->setCurrentWidget(planilha);
            planilha->criar();
            return true;
        }
        // F7 is reported as handled so that it goes no further during an edit; other keys are left
        // to the base class.
        return e->key() == Qt::Key_F7;  // "Cálculo de Preço": nothing
    }
    switch (e->key()) {
    case Qt::Key_F7:
        // Goes through the button, so the key does what a click does, and nothing while the button
        // is disabled.
        brelatorios->click();
        return true;
    case Qt::Key_F8:
        btabelas->showMenu();
        return true;
    default:
        return false;
    }
}

}  // namespace produtos
