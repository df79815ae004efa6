#include "produtos/ui/inventario.h"

#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "db/erro.h"
#include "platform/mascara.h"
#include "platform/ui/visualizador.h"
#include "produtos/ui/telas_comuns.h"
#include "produtos/ui/xloc_produto.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace produtos {

namespace {

const QString kValor = QStringLiteral("###,###,##0.00");
const QString kQtde = QStringLiteral("###,###,##0.000");

enum Coluna { cCodigo, cTipo, cProduto, cUnidade, cCst, cAliquota, cEstoque, cCusto, cTotal };

QString textoErro(const std::exception& e) {
    if (const auto* c = dynamic_cast<const core::Erro*>(&e))
        return c->texto();
    if (const auto* d = dynamic_cast<const db::Erro*>(&e))
        return d->texto();
    return QString::fromUtf8(e.what());
}

QDoubleSpinBox* campoNumero(int casas) {
    auto* s = new QDoubleSpinBox;
    s->setDecimals(casas);
    s->setRange(-999999999.0, 999999999.0);
    s->setGroupSeparatorShown(true);
    s->setButtonSymbols(QAbstractSpinBox::NoButtons);
    s->setAlignment(Qt::AlignRight);
    return s;
}

bool ehEnter(QEvent* e) {
    if (e->type() != QEvent::KeyPress)
        return false;
    const int k = static_cast<QKeyEvent*>(e)->key();
    return k == Qt::Key_Return || k == Qt::Key_Enter;
}

}  // namespace

// ---- inclusion sheet ----

Tfrminventario_ficha::Tfrminventario_ficha(db::Conexao& conexao, const PeriodoInventario& periodo, QWidget* pai)
    : QDialog(pai), conexao_(conexao), periodo_(periodo) {
    setObjectName(QStringLiteral("frminventario_ficha"));
    setWindowTitle(QStringLiteral("PRODUTOS | INVENTÁRIO - Ficha de Inclusão"));
    auto* v = new QVBoxLayout(this);
    auto* cab = new QHBoxLayout;
    lmovimento = new QLabel(QStringLiteral("Movimento: %1/%2").arg(periodo.mes, 2, 10, QLatin1Char('0')).arg(periodo.ano));
    ldata = new QLabel(QStringLiteral("Data: ") + periodo.data.toString(QStringLiteral("dd/MM/yyyy")));
    lposterior = new QLabel(QStringLiteral("Posterior: ") + periodo.posterior.toString(QStringLiteral("dd/MM/yyyy")));
    lposterior->setVisible(periodo.posterior.isValid());
    for (QLabel* l : {lmovimento, ldata, lposterior})
        cab->addWidget(l);
    v->addLayout(cab);
    auto* f = new QFormLayout;
    auto* linhaProduto = new QHBoxLayout;
    eproduto = new QLineEdit;
    eproduto->setObjectName(QStringLiteral("eproduto"));
    eproduto->setMaxLength(13);
    blocalizar = new QPushButton(QStringLiteral("..."));
    enome = new QLineEdit;
    enome->setReadOnly(true);
    enome->setMinimumWidth(320);
    linhaProduto->addWidget(eproduto);
    linhaProduto->addWidget(blocalizar);
    linhaProduto->addWidget(enome, 1);
    f->addRow(QStringLiteral("Produto:"), linhaProduto);
    eestoque = campoNumero(3);
    ecusto = campoNumero(3);
    ltotal = new QLabel(platform::formatarMascara(0, kValor));
    ltotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f->addRow(QStringLiteral("Estoque:"), eestoque);
    f->addRow(QStringLiteral("Custo:"), ecusto);
    f->addRow(QStringLiteral("Total:"), ltotal);
    v->addLayout(f);
    auto* botoes = new QHBoxLayout;
    bgravar = new QPushButton(QStringLiteral("F2 | Gravar"));
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"));
    bgravar->setShortcut(Qt::Key_F2);
    botoes->addStretch();
    botoes->addWidget(bgravar);
    botoes->addWidget(bcancelar);
    v->addLayout(botoes);
    for (QWidget* w : {static_cast<QWidget*>(eproduto), static_cast<QWidget*>(eestoque), static_cast<QWidget*>(ecusto)})
        w->installEventFilter(this);
    connect(bgravar, &QPushButton::clicked, this, &Tfrminventario_ficha::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(eestoque, &QDoubleSpinBox::editingFinished, this, &Tfrminventario_ficha::totalizar);
    connect(ecusto, &QDoubleSpinBox::editingFinished, this, &Tfrminventario_ficha::totalizar);
    escolherProduto = [](QWidget* pai) {
        return codigoDaPesquisa<Tfrmxloc_produto>(pai, [](Tfrmxloc_produto& l) { l.permitirEdicao(false); });
    };
    connect(blocalizar, &QPushButton::clicked, this, [this] {
        if (const auto c = escolherProduto(this)) {
            eproduto->setText(*c);
            buscarProduto();
        }
    });
}

void Tfrminventario_ficha::mostrar(const ProdutoInventario& p) {
    eproduto->setText(p.codigo);
    enome->setText(p.produto);
    ecusto->setValue(p.custo.toDouble());
    eestoque->setValue(p.estoque);
    totalizar();
    eestoque->setFocus();
}

void Tfrminventario_ficha::totalizar() {
    ltotal->setText(core::textoMascara(
        totalItemInventario(eestoque->value(), core::Moeda::deDouble(ecusto->value())), kValor));
}

void Tfrminventario_ficha::buscarProduto() {
    const QString texto = eproduto->text().trimmed();
    const QString codigo = codigoInventario(texto);
    if (codigo == QStringLiteral("000000")) {
        if (const auto c = escolherProduto(this)) {
            eproduto->setText(*c);
            buscarProduto();
        }
        return;
    }
    std::optional<ProdutoInventario> p;
    try {
        p = produtoParaInventario(conexao_, texto.size() <= 6 ? codigo : texto);
        if (!p && texto.size() < 6)
            p = produtoParaInventario(conexao_, texto);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return;
    }
    if (!p) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Produto não encontrado!"));
        return;
    }
    mostrar(*p);
}

void Tfrminventario_ficha::gravar() {
    totalizar();
    try {
        incluido_ = incluirNoInventario(conexao_, periodo_, eproduto->text(), eestoque->value(),
                                        core::Moeda::deDouble(ecusto->value()));
    } catch (const ErroInventario& e) {
        core::dialogos().erro(e.titulo, e.texto());
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return;
    }
    accept();
}

bool Tfrminventario_ficha::eventFilter(QObject* o, QEvent* e) {
    if (ehEnter(e)) {
        if (o == eproduto)
            buscarProduto();
        else if (o == eestoque) {
            totalizar();
            ecusto->setFocus();
        } else if (o == ecusto) {
            totalizar();
            bgravar->setFocus();
        }
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// ---- book data ----

Tfrmdados_inventario::Tfrmdados_inventario(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmdados_inventario"));
    setWindowTitle(QStringLiteral("Livro de Registro de Inventário"));
    auto* f = new QFormLayout(this);
    auto campo = [&](const QString& rotulo, const char* nome) {
        auto* e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaxLength(99);
        e->installEventFilter(this);
        f->addRow(rotulo, e);
        return e;
    };
    enumero = campo(QStringLiteral("Número:"), "enumero");
    econtador = campo(QStringLiteral("Contador:"), "econtador");
    ecrc = campo(QStringLiteral("CRC:"), "ecrc");
    ejunta_registro = campo(QStringLiteral("Reg.Junta:"), "ejunta_registro");
    edata_registro = campo(QStringLiteral("em:"), "edata_registro");
    ejunta = campo(QStringLiteral("Junta Comercial:"), "ejunta");
    edata_inventario = campo(QStringLiteral("Data do Inventário:"), "edata_inventario");
    econtador->setMinimumWidth(320);
    auto* botoes = new QHBoxLayout;
    bimprimir = new QPushButton(QStringLiteral("Imprimir"));
    bimprimir->setShortcut(Qt::Key_F10);
    bfechar = new QPushButton(QStringLiteral("ESC | Fechar"));
    botoes->addStretch();
    botoes->addWidget(bimprimir);
    botoes->addWidget(bfechar);
    f->addRow(botoes);
    connect(enumero, &QLineEdit::editingFinished, this, [this] { enumero->setText(numeroLivro(enumero->text())); });
    connect(bimprimir, &QPushButton::clicked, this, [this] {
        enumero->setText(numeroLivro(enumero->text()));
        try {
            gravarDadosLivro(caminhoDadosLivro(), dados());
        } catch (const core::Erro& e) {
            core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
            return;
        }
        accept();
    });
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    const DadosLivro d = lerDadosLivro(caminhoDadosLivro());
    enumero->setText(d.numero);
    econtador->setText(d.contador);
    ecrc->setText(d.crc);
    ejunta_registro->setText(d.registroJunta);
    edata_registro->setText(d.dataRegistro);
    ejunta->setText(d.junta);
    edata_inventario->setText(d.dataInventario);
}

DadosLivro Tfrmdados_inventario::dados() const {
    return {enumero->text(), econtador->text(), ecrc->text(), ejunta_registro->text(), edata_registro->text(),
            ejunta->text(), edata_inventario->text()};
}

bool Tfrmdados_inventario::eventFilter(QObject* o, QEvent* e) {
    if (ehEnter(e)) {
        if (o == edata_inventario)
            bimprimir->setFocus();
        else
            focusNextChild();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// ---- the screen ----

TfrmInventario::TfrmInventario(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmInventario"));
    setWindowTitle(QStringLiteral("PRODUTOS | Inventário"));
    const QDate hoje = QDate::currentDate();
    auto* v = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout;
    auto mes = [] {
        auto* s = new QSpinBox;
        s->setRange(1, 12);
        return s;
    };
    auto ano = [] {
        auto* s = new QSpinBox;
        s->setRange(2000, 2100);
        return s;
    };
    rmes = mes();
    rano = ano();
    rmes->setValue(hoje.month());
    rano->setValue(hoje.year());
    bfiltrar = new QPushButton(QStringLiteral("Filtrar"));
    topo->addWidget(new QLabel(QStringLiteral("Movimento (Mês/Ano):")));
    topo->addWidget(rmes);
    topo->addWidget(rano);
    topo->addWidget(bfiltrar);
    topo->addStretch();
    v->addLayout(topo);

    pgerar = new QGroupBox(QStringLiteral("Novo Inventário"));
    auto* g = new QHBoxLayout(pgerar);
    rgmes = mes();
    rgano = ano();
    rgmes->setValue(hoje.month());
    rgano->setValue(hoje.year());
    cestoque = new QComboBox;
    cestoque->addItems({QStringLiteral("Com Estoque"), QStringLiteral("Todos")});
    edata = new QDateEdit;
    eposterior = new QDateEdit;
    for (QDateEdit* d : {edata, eposterior}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    // "31/" + the month: in a month without a 31st, its last day
    edata->setDate(QDate(hoje.year(), hoje.month(), 1).addMonths(1).addDays(-1));
    eposterior->setDate(edata->date().addDays(1));
    bgerar = new QPushButton(QStringLiteral("Gerar..."));
    g->addWidget(new QLabel(QStringLiteral("Mês/Ano:")));
    g->addWidget(rgmes);
    g->addWidget(rgano);
    g->addWidget(new QLabel(QStringLiteral("Estoque:")));
    g->addWidget(cestoque);
    g->addWidget(new QLabel(QStringLiteral("Data:")));
    g->addWidget(edata);
    g->addWidget(new QLabel(QStringLiteral("Transportar uma cópia para:")));
    g->addWidget(eposterior);
    g->addWidget(bgerar);
    progresso = new QProgressBar;
    progresso->setRange(0, 1);
    progresso->setValue(0);
    progresso->setTextVisible(false);
    lprogresso = new QLabel;
    v->addWidget(pgerar);
    auto* linhaProgresso = new QHBoxLayout;
    linhaProgresso->addWidget(lprogresso, 1);
    linhaProgresso->addWidget(progresso, 1);
    v->addLayout(linhaProgresso);
    pgerar->setVisible(false);

    grid = new QTableWidget(0, 9);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Classificação"), QStringLiteral("Produto"),
                                     QStringLiteral("Un."), QStringLiteral("CST"), QStringLiteral("Alíquota"),
                                     QStringLiteral("Estoque"), QStringLiteral("Custo"), QStringLiteral("Total")});
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setSectionResizeMode(cProduto, QHeaderView::Stretch);
    grid->setColumnWidth(cTipo, 190);
    grid->verticalHeader()->setVisible(false);
    grid->setSortingEnabled(true);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed);
    v->addWidget(grid, 1);

    auto* rodape = new QHBoxLayout;
    lquantidade = new QLabel;
    ltotal = new QLabel;
    rodape->addWidget(new QLabel(QStringLiteral("Quantidade de Registros:")));
    rodape->addWidget(lquantidade);
    rodape->addStretch();
    rodape->addWidget(new QLabel(QStringLiteral("Total do Estoque - R$:")));
    rodape->addWidget(ltotal);
    v->addLayout(rodape);

    auto* menus = new QHBoxLayout;
    auto* mprod = new QGroupBox(QStringLiteral("Menu de Produtos"));
    auto* mp = new QHBoxLayout(mprod);
    bincluir = new QPushButton(QStringLiteral("Incluir"));
    bexcluir = new QPushButton(QStringLiteral("Excluir"));
    cbusca = new QComboBox;
    cbusca->addItems({QStringLiteral("CODIGO"), QStringLiteral("PRODUTO"), QStringLiteral("CÓD.BARRAS")});
    elocalizar = new QLineEdit;
    ebarras = new QLineEdit;
    ebarras->setPlaceholderText(QStringLiteral("Código de barras"));
    ebarras->setMaxLength(13);
    mp->addWidget(bincluir);
    mp->addWidget(bexcluir);
    mp->addWidget(cbusca);
    mp->addWidget(new QLabel(QStringLiteral("Localizar:")));
    mp->addWidget(elocalizar);
    mp->addWidget(ebarras);
    auto* minv = new QGroupBox(QStringLiteral("Menu do Inventário"));
    auto* mi = new QGridLayout(minv);
    bimprimir = new QPushButton(QStringLiteral("Imprimir"));
    bzerar = new QPushButton(QStringLiteral("Zerar todo Estoque"));
    bexcluir_inventario = new QPushButton(QStringLiteral("Excluir Inventário"));
    beditar = new QPushButton(QStringLiteral("Editar Inventário"));
    btruncar = new QPushButton(QStringLiteral("Truncar"));
    bsair = new QPushButton(QStringLiteral("ESC | Sair"));
    mi->addWidget(bimprimir, 0, 0);
    mi->addWidget(bzerar, 0, 1);
    mi->addWidget(bexcluir_inventario, 0, 2);
    mi->addWidget(beditar, 1, 0);
    mi->addWidget(btruncar, 1, 1);
    mi->addWidget(bsair, 1, 2);
    menus->addWidget(mprod, 3);
    menus->addWidget(minv, 2);
    v->addLayout(menus);
    bincluir->setEnabled(false);
    bexcluir->setEnabled(false);

    // the business line picks the search mode
    switch (core::frmmodulo().vramo_atividade) {
    case 1:
    case 3:
    case 4:
        cbusca->setCurrentIndex(1);
        ebarras->setVisible(false);
        break;
    case 2:
        cbusca->setCurrentIndex(2);
        elocalizar->setVisible(false);
        break;
    default:
        cbusca->setCurrentIndex(-1);
    }
    connect(cbusca, &QComboBox::currentIndexChanged, this, [this](int i) {
        elocalizar->setVisible(i != 2);
        ebarras->setVisible(i == 2 || i < 0);
    });
    connect(elocalizar, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int coluna = cbusca->currentIndex() == 0 ? cCodigo : cProduto;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, coluna)->text().startsWith(t, Qt::CaseInsensitive)) {
                grid->setCurrentCell(r, coluna);
                return;
            }
    });
    connect(ebarras, &QLineEdit::returnPressed, this, &TfrmInventario::localizarBarras);
    for (QWidget* w : {static_cast<QWidget*>(rmes), static_cast<QWidget*>(rano), static_cast<QWidget*>(rgmes),
                       static_cast<QWidget*>(rgano), static_cast<QWidget*>(cestoque), static_cast<QWidget*>(edata),
                       static_cast<QWidget*>(eposterior)})
        w->installEventFilter(this);
    connect(edata, &QDateEdit::editingFinished, this, [this] { eposterior->setDate(edata->date().addDays(1)); });
    connect(bfiltrar, &QPushButton::clicked, this, &TfrmInventario::filtrar);
    connect(bgerar, &QPushButton::clicked, this, &TfrmInventario::gerar);
    connect(bincluir, &QPushButton::clicked, this, &TfrmInventario::incluir);
    connect(bexcluir, &QPushButton::clicked, this, &TfrmInventario::excluir);
    connect(bzerar, &QPushButton::clicked, this, &TfrmInventario::zerar);
    connect(bexcluir_inventario, &QPushButton::clicked, this, &TfrmInventario::excluirTudo);
    connect(btruncar, &QPushButton::clicked, this, &TfrmInventario::truncar);
    connect(bimprimir, &QPushButton::clicked, this, &TfrmInventario::imprimir);
    connect(beditar, &QPushButton::clicked, this, [] { core::editarRelatorio(QStringLiteral("rel\\f000126.fr3")); });
    connect(bsair, &QPushButton::clicked, this, &TfrmInventario::reject);
    connect(grid, &QTableWidget::cellChanged, this, &TfrmInventario::celulaMudou);
    mostrar = [this](const platform::Documento& doc) { platform::visualizarRelatorio(this, doc, windowTitle()); };
    abrirFicha = [](Tfrminventario_ficha& f) { return f.exec(); };
    abrirDados = [](Tfrmdados_inventario& d) { return d.exec(); };
    resize(1100, 640);
    mostrarTotais();
}

bool TfrmInventario::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn && o == rano)
        pgerar->setVisible(true);
    if (ehEnter(e)) {
        if (o == rano)
            bfiltrar->setFocus();
        else if (o == eposterior)
            bgerar->setFocus();
        else if (o == edata) {
            eposterior->setDate(edata->date().addDays(1));
            eposterior->setFocus();
        } else
            focusNextChild();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TfrmInventario::reject() {
    // every write of this screen was committed by its own posting
    QDialog::reject();
}

void TfrmInventario::preencher() {
    preenchendo_ = true;
    grid->setSortingEnabled(false);
    grid->setRowCount(static_cast<int>(itens_.size()));
    for (int r = 0; r < int(itens_.size()); ++r) {
        const ItemInventario& i = itens_[size_t(r)];
        const QString textos[] = {i.codproduto, i.tipo, i.produto, i.unidade, i.cst,
                                  platform::formatarMascara(i.aliquota, QStringLiteral("##0.00")),
                                  platform::formatarMascara(i.estoque, kQtde), core::textoMascara(i.custo, kQtde),
                                  core::textoMascara(i.total, kValor)};
        for (int c = 0; c < 9; ++c) {
            auto* it = new QTableWidgetItem(textos[c]);
            it->setData(Qt::UserRole, r);
            if (c != cEstoque && c != cCusto)
                it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            if (c >= cAliquota)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(r, c, it);
        }
    }
    grid->setSortingEnabled(true);
    preenchendo_ = false;
}

void TfrmInventario::mostrarTotais() {
    lquantidade->setText(QString::number(totais_.quantidade));
    ltotal->setText(core::textoMascara(totais_.total, kValor));
}

int TfrmInventario::linhaAtual() const {
    const int r = grid->currentRow();
    if (r < 0 || !grid->item(r, 0))
        return -1;
    return grid->item(r, 0)->data(Qt::UserRole).toInt();
}

void TfrmInventario::filtrar() {
    ano_ = rano->value();
    mes_ = rmes->value();
    try {
        itens_ = listarInventario(core::frmmodulo().Conexao, ano_, mes_);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), textoErro(e));
        return;
    }
    totais_ = totalizarInventario(itens_);
    preencher();
    mostrarTotais();
    const bool tem = !itens_.empty();
    bincluir->setEnabled(tem);
    bexcluir->setEnabled(tem);
    if (!tem && core::dialogos().pergunta(QStringLiteral("Aviso"),
                                          QStringLiteral("Inventário não cadastrado! Deseja criá-lo?"), true,
                                          core::IconePergunta::Aviso)) {
        pgerar->setVisible(true);
        rgmes->setValue(mes_);
        rgano->setValue(ano_);
        rgmes->setFocus();
    }
}

void TfrmInventario::gerar() {
    const core::GeracaoInventario g{rgano->value(), rgmes->value(), cestoque->currentIndex() == 0, edata->date(),
                                    eposterior->date()};
    progresso->setRange(0, 0);
    try {
        core::gerarInventario(core::frmmodulo().Conexao, g, [this](const QString& texto) {
            lprogresso->setText(texto.trimmed());
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const std::exception& e) {
        progresso->setRange(0, 1);
        lprogresso->clear();
        core::dialogos().erro(QStringLiteral("Erro!"), textoErro(e));
        return;
    }
    progresso->setRange(0, 1);
    lprogresso->clear();
    core::dialogos().informacao(QStringLiteral("Aviso"), QStringLiteral("Processamento concluído!"));
    pgerar->setVisible(false);
    rmes->setValue(g.mes);
    rano->setValue(g.ano);
    filtrar();
}

void TfrmInventario::incluir() {
    int r = linhaAtual();
    if (r < 0 && !itens_.empty())
        r = 0;
    if (r < 0)
        return;
    const ItemInventario& base = itens_[size_t(r)];
    const PeriodoInventario periodo{base.ano, base.mes, base.data, base.posterior};
    // a new sheet for the same period after each one saved, until the user cancels
    for (;;) {
        Tfrminventario_ficha ficha(core::frmmodulo().Conexao, periodo, this);
        if (abrirFicha(ficha) != QDialog::Accepted || !ficha.incluido())
            break;
        itens_.push_back(*ficha.incluido());
        totais_.quantidade += 1;
        totais_.total += ficha.incluido()->total;
        preencher();
        mostrarTotais();
    }
}

void TfrmInventario::excluir() {
    const int r = linhaAtual();
    if (r < 0)
        return;
    if (!core::dialogos().pergunta(QStringLiteral("Aviso"), QStringLiteral("Confirma a exclusão deste produto?")))
        return;
    const ItemInventario i = itens_[size_t(r)];
    try {
        excluirDoInventario(core::frmmodulo().Conexao, i.ano, i.mes, i.codproduto);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), textoErro(e));
        return;
    }
    itens_.erase(itens_.begin() + r);
    totais_.quantidade -= 1;
    totais_.total -= i.total;
    preencher();
    mostrarTotais();
}

void TfrmInventario::celulaMudou(int linha, int coluna) {
    if (preenchendo_ || (coluna != cEstoque && coluna != cCusto))
        return;
    const int r = grid->item(linha, 0)->data(Qt::UserRole).toInt();
    ItemInventario i = itens_[size_t(r)];
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    bool ok = false;
    const double valor = br.toDouble(grid->item(linha, coluna)->text(), &ok);
    if (ok) {
        try {
            if (coluna == cEstoque)
                i.estoque = valor;
            else
                i.custo = core::Moeda::deDouble(valor);
            i.total = totalItemInventario(i.estoque, i.custo);
            alterarItemInventario(core::frmmodulo().Conexao, i);
            totais_.total += i.total - itens_[size_t(r)].total;
            itens_[size_t(r)] = i;
        } catch (const std::exception& e) {
            core::dialogos().erro(QStringLiteral("Erro!"), textoErro(e));
        }
    } else {
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Valor inválido!"));
    }
    preencher();
    mostrarTotais();
}

bool TfrmInventario::liberado(const QString& operacao) {
    const core::FuncaoAutentica& autentica = core::autenticaInstalada();
    if (!autentica || !autentica(operacao, 4)) {
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return false;
    }
    return true;
}

void TfrmInventario::zerar() {
    if (!liberado(QStringLiteral("Zerar Inventário")))
        return;
    if (!core::dialogos().pergunta(QStringLiteral("Atenção"), QStringLiteral("Confirma o zeramento do inventario?"),
                                   true, core::IconePergunta::Aviso)
        || itens_.empty())
        return;
    const int r = std::max(linhaAtual(), 0);
    try {
        zerarInventario(core::frmmodulo().Conexao, itens_[size_t(r)].ano, itens_[size_t(r)].mes);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), textoErro(e));
        return;
    }
    filtrar();
}

void TfrmInventario::excluirTudo() {
    if (!liberado(QStringLiteral("Excluir Inventário")))
        return;
    if (!core::dialogos().pergunta(QStringLiteral("Atenção"), QStringLiteral("Confirma a exclusão deste inventario?"),
                                   true, core::IconePergunta::Aviso)
        || itens_.empty())
        return;
    const int r = std::max(linhaAtual(), 0);
    try {
        excluirInventario(core::frmmodulo().Conexao, itens_[size_t(r)].ano, itens_[size_t(r)].mes);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), textoErro(e));
        return;
    }
    itens_.clear();
    totais_ = {};
    preencher();
    mostrarTotais();
}

void TfrmInventario::truncar() {
    if (!core::dialogos().pergunta(QStringLiteral("Atenção"),
                                   QStringLiteral("Esta função edita todos os registros do inventário\n"
                                                  "truncando o preço para 2 (duas) casas decimais!\n"
                                                  "Faça uma cópia de segurança antes de prosseguir!\n"
                                                  "Deseja continuar?"),
                                   true, core::IconePergunta::Aviso))
        return;
    try {
        truncarInventario(core::frmmodulo().Conexao, ano_, mes_);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), textoErro(e));
        return;
    }
    filtrar();
    core::dialogos().informacao(QStringLiteral("Aviso"), QStringLiteral("Processamento concluído!"));
}

void TfrmInventario::imprimir() {
    if (itens_.empty()) {
        core::dialogos().aviso(QStringLiteral("Aviso"), QStringLiteral("Inventário não cadastrado!"));
        return;
    }
    Tfrmdados_inventario dados(this);
    if (abrirDados(dados) != QDialog::Accepted)
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    platform::Documento doc;
    try {
        doc = montarLivroInventario(m.Conexao, m.ConexaoLocal, itens_.front().ano, itens_.front().mes, dados.dados(),
                                    m.vemp_cidade);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), textoErro(e));
        return;
    }
    if (mostrar)
        mostrar(doc);
}

void TfrmInventario::localizarBarras() {
    std::optional<QString> codigo;
    try {
        codigo = codigoPorBarras(core::frmmodulo().Conexao, ebarras->text().trimmed());
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Aviso"), textoErro(e));
        return;
    }
    if (!codigo) {
        core::dialogos().erro(QStringLiteral("Aviso"), QStringLiteral("Produto não encontrado!"));
        return;
    }
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, cCodigo)->text().compare(*codigo, Qt::CaseInsensitive) == 0) {
            grid->setCurrentCell(r, cCodigo);
            return;
        }
}

}  // namespace produtos
