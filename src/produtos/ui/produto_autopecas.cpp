/*
 * Builds the auto-parts product screen on top of FichaProdutoRamo and overrides its steps for
 * including, saving, deleting and finding a product. The constructor creates boxes tied to column
 * names, adds the serial, photo, notes and vehicle parts, then fills the menu and calls
 * concluirMontagem. The overrides add a check of the grid against the stock before an alteration
 * is saved, a record of each deletion and a search for a duplicate barcode while a product is
 * being included. They share the base class's connections, current row and editing state.
 */
#include "produtos/ui/produto_autopecas.h"

#include "cadastros/ui/xloc_fiscal.h"

#include "core/configuracoes.h"
#include "core/datas.h"
#include "core/dialogos.h"
#include "core/texto.h"
#include "core/acesso.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "db/erro.h"
#include "produtos/ficha_ramo.h"
#include "produtos/ui/baixa_estoque.h"
#include "produtos/ui/grupo.h"
#include "produtos/ui/marca.h"
#include "produtos/ui/planilha_preco.h"
#include "produtos/ui/produto_serial.h"
#include "produtos/ui/xloc_autopecas.h"
#include "produtos/ui/xloc_produto.h"
#include "produtos/ui/produto_atualizapreco.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace produtos {

namespace {

const char* const kGradeMaiorPergunta =
    "A somatório do Estoque da Grade está MAIOR que o Estoque atual do Produto! Deseja corrigir?";

}  // namespace

// The order matters: the top box comes first because the vehicle page later looks up its
// CODRECEITA box, and montarMenu and concluirMontagem come last, when the boxes and pages exist.
Tfrmproduto_auto::Tfrmproduto_auto(QWidget* pai)
    : FichaProdutoRamo(QStringLiteral("frmproduto_auto"), QStringLiteral(" PRODUTOS AUTO | Ficha de Cadastro"), pai) {
    auto* topo = new QGroupBox;
    auto* g = new QGridLayout(topo);
    QLineEdit* codigo = novoEdit(g, 0, 0, QStringLiteral("Código:"), "CODIGO", Tipo::Texto, 6);
    codigo->setReadOnly(true);
    codigo->setMaximumWidth(80);
    g->addWidget(new QLabel(QStringLiteral("Referência:")), 0, 2);
    // Made by hand and not with novoEdit, so no column name is given for it here. sairReferencia
    // reads it as the barcode of the new product.
    ereferencia = new QLineEdit;
    ereferencia->setObjectName(QStringLiteral("combocodbarra"));
    ereferencia->setMaxLength(13);
    // textEdited reports only the user's typing, so the setText inside does not call this again.
    // setText also sends the cursor to the end; without the saved position, a letter typed in the
    // middle of the text would throw the cursor out of place.
    connect(ereferencia, &QLineEdit::textEdited, ereferencia, [this](const QString& t) {
        const int p = ereferencia->cursorPosition();
        ereferencia->setText(t.toUpper());
        ereferencia->setCursorPosition(p);
    });
    g->addWidget(ereferencia, 0, 3);
    novaLista(g, 0, 4, QStringLiteral("Classificação:"), "TIPO",
              {QStringLiteral("VENDA"), QStringLiteral("CONSUMO"), QStringLiteral("MATÉRIA-PRIMA"),
               QStringLiteral("IMOBILIZADO"), QString()},
              Tipo::ListaLivre)
        ->setMinimumWidth(230);
    novoEdit(g, 0, 6, QStringLiteral("Data:"), "DATA_CADASTRO", Tipo::Data)->setMaximumWidth(100);
    g->addWidget(novaMarca(topo, QStringLiteral("Inativo"), "SITUACAO", Tipo::Marcado), 0, 8);
    // The vehicle flag is kept in the column CODRECEITA. The box on the vehicle page shows the
    // same flag and is tied to this one.
    g->addWidget(novaMarca(topo, QStringLiteral("Veículo"), "CODRECEITA", Tipo::SimNao), 0, 9);
    QLineEdit* nome = novoEdit(g, 1, 0, QStringLiteral("Produto:"), "PRODUTO", Tipo::Maiusculo, 100);
    // Adding the box again gives it a span of five columns. Qt moves a widget that is already in
    // the layout, so it does not appear twice; the three boxes below do the same.
    g->addWidget(nome, 1, 1, 1, 5);
    novoEdit(g, 1, 6, QStringLiteral("Unidade:"), "UNIDADE", Tipo::Maiusculo, 2)->setMaximumWidth(50);
    g->addWidget(novoEdit(g, 2, 0, QStringLiteral("Aplicação:"), "AUTO_APLICACAO", Tipo::Maiusculo, 60), 2, 1, 1, 5);
    g->addWidget(novoEdit(g, 3, 0, QStringLiteral("Complemento:"), "AUTO_COMPLEMENTO", Tipo::Maiusculo, 60), 3, 1, 1, 5);
    g->addWidget(novoEdit(g, 4, 0, QStringLiteral("Localização:"), "LOCALICAZAO", Tipo::Maiusculo, 50), 4, 1, 1, 5);
    corpo->addWidget(topo);

    // the product fields on the first stock page
    auto* codigos = new QGridLayout;
    codigos->setColumnStretch(3, 1);
    // The last argument names the column that comes next, which makes a chain: CODGRUPO,
    // CODSUBGRUPO, CODFORNECEDOR, CODMARCA and then PRECOCUSTO in the price box. Inserting or
    // moving a code means changing its neighbour's argument too.
    novoCodigo(codigos, 0, QStringLiteral("Grupo:"), "CODGRUPO", "CODSUBGRUPO");
    novoCodigo(codigos, 1, QStringLiteral("Subgrupo:"), "CODSUBGRUPO", "CODFORNECEDOR");
    novoCodigo(codigos, 2, QStringLiteral("Fornecedor:"), "CODFORNECEDOR", "CODMARCA");
    novoCodigo(codigos, 3, QStringLiteral("Marca:"), "CODMARCA", "PRECOCUSTO");
    gradePosicao->addLayout(codigos, 0, 0, 1, 6);
    auto* precos = new QGroupBox(QStringLiteral("Preços"));
    auto* gp = new QGridLayout(precos);
    novoEdit(gp, 0, 0, QStringLiteral("Custo:"), "PRECOCUSTO", Tipo::Numero);
    novoEdit(gp, 0, 2, QStringLiteral("Anterior:"), "PRECOCUSTO_ANTERIOR", Tipo::Numero);
    novoEdit(gp, 0, 4, QStringLiteral("Remarcação:"), "DATA_REMARCACAO_CUSTO", Tipo::Data);
    novoEdit(gp, 1, 0, QStringLiteral("Venda:"), "PRECOVENDA", Tipo::Numero);
    novoEdit(gp, 1, 2, QStringLiteral("Anterior:"), "PRECOVENDA_ANTERIOR", Tipo::Numero);
    novoEdit(gp, 1, 4, QStringLiteral("Remarcação:"), "DATA_REMARCACAO_VENDA", Tipo::Data);
    auto* bcalcular = new QPushButton(QStringLiteral("F7"));
    bcalcular->setToolTip(QStringLiteral("Calcular preço de custo/venda"));
    gp->addWidget(bcalcular, 0, 6, 2, 1);
    // The click only turns to the planilha page; no price is changed by it.
    connect(bcalcular, &QPushButton::clicked, this, [this] { paginas->setCurrentWidget(planilha); });
    gradePosicao->addWidget(precos, 1, 0, 1, 6);
    auto* outros = new QGridLayout;
    novoEdit(outros, 0, 0, QStringLiteral("Estoque mínimo:"), "ESTOQUEMINIMO", Tipo::Numero);
    novoEdit(outros, 0, 2, QStringLiteral("CF/NCM:"), "CLASSIFICACAO_FISCAL", Tipo::Texto, 20);
    novoEdit(outros, 0, 4, QStringLiteral("Comissão:"), "COMISSAO", Tipo::Numero);
    novoEdit(outros, 1, 0, QStringLiteral("Fração:"), "QTDE_EMBALAGEM", Tipo::Numero);
    novoEdit(outros, 1, 2, QStringLiteral("IPI:"), "IPI", Tipo::Numero);
    novoEdit(outros, 1, 4, QStringLiteral("Cód. do Fornecedor:"), "REFERENCIA_FORNECEDOR", Tipo::Maiusculo, 30);
    // The lookup gets its parent widget when it is called. That parameter hides the constructor's
    // own pai inside the lambda.
    fiscal::ligarLocalizar(novoEdit(outros, 2, 0, QStringLiteral("CST:"), "CST", Tipo::Texto, 10), "bcst",
                           [](QWidget* pai) { return fiscal::localizarCst(pai); });
    novoEdit(outros, 2, 2, QStringLiteral("ICMS:"), "ALIQUOTA", Tipo::Numero);
    gradePosicao->addLayout(outros, 2, 0, 1, 6);
    // Row 3 is empty and takes the spare height, so the three groups above stay together at the
    // top.
    gradePosicao->setRowStretch(3, 1);

    seriais = new PaginaSerial;
    seriais->setObjectName(QStringLiteral("seriais"));
    adicionarPagina(QStringLiteral("Seriais"), seriais);
    adicionarFoto();
    adicionarObservacoes();

    pveiculo = new QWidget;
    pveiculo->setObjectName(QStringLiteral("pveiculo"));
    auto* gv = new QGridLayout(pveiculo);
    // the vehicle page's own box on the same column as the one at the top
    auto* veiculo = new QCheckBox(QStringLiteral("Veículo"), pveiculo);
    veiculo->setObjectName(QStringLiteral("cveiculo"));
    QCheckBox* cima = marca(QStringLiteral("CODRECEITA"));
    // The two connections do not loop, because toggled is emitted only on a change. Checking this
    // box checks the top one, whose signal then finds this one already checked and stops there.
    connect(veiculo, &QCheckBox::toggled, cima, &QCheckBox::setChecked);
    connect(cima, &QCheckBox::toggled, veiculo, &QCheckBox::setChecked);
    gv->addWidget(veiculo, 0, 0);
    // The empty first entry lets a product that is no vehicle have no value here; the other lists
    // of this page start the same way.
    novaLista(gv, 1, 0, QStringLiteral("Espécie:"), "VEIC_ESPECIE",
              {QString(), QStringLiteral("CARGA"), QStringLiteral("CORRIDA"), QStringLiteral("ESPECIAL"),
               QStringLiteral("MISTO"), QStringLiteral("PASSAGEIRO"), QStringLiteral("TRACAO")});
    novaLista(gv, 2, 0, QStringLiteral("Tipo de Veículo:"), "VEIC_TIPO",
              {QString(), QStringLiteral("AUTOMOVEL"), QStringLiteral("CAMINHAO"), QStringLiteral("CAMINHONETA"),
               QStringLiteral("CARGA/CAM"), QStringLiteral("CICLOMOTO"), QStringLiteral("ESP/ONIBUS"),
               QStringLiteral("MICROONIBUS"), QStringLiteral("MISTO/CAM"), QStringLiteral("MOTOCICLO"),
               QStringLiteral("MOTONETA"), QStringLiteral("ONIBUS"), QStringLiteral("REBOQUE"), QStringLiteral("TRICICLO"),
               QStringLiteral("C.TRATOR")});
    novoEdit(gv, 3, 0, QStringLiteral("Marca/Modelo:"), "VEIC_COD_MARCA", Tipo::Texto, 15);
    novoEdit(gv, 4, 0, QStringLiteral("Ano Fabricação:"), "VEIC_ANO_FABRICACAO", Tipo::Inteiro);
    novoEdit(gv, 5, 0, QStringLiteral("Ano Modelo:"), "VEIC_ANO_MODELO", Tipo::Inteiro);
    novoEdit(gv, 6, 0, QStringLiteral("Cor:"), "VEIC_COR", Tipo::Texto, 30);
    novaLista(gv, 7, 0, QStringLiteral("Combustível:"), "VEIC_TIPO_COMBUSTIVEL",
              {QString(), QStringLiteral("ALCOOL"), QStringLiteral("ALCOOL/GNC"), QStringLiteral("DIESEL"),
               QStringLiteral("DIESEL/GNC"), QStringLiteral("ELFONT EX"), QStringLiteral("ELFONT IN"),
               QStringLiteral("GAS METANO"), QStringLiteral("GASOGENIO"), QStringLiteral("GASOL/GNC"),
               QStringLiteral("GASOLINA"), QStringLiteral("ALCOOL/GASOLINA"), QStringLiteral("ALCOOL/GASOL/GNC")});
    // Caption and column differ on this page: the plate is stored in VEIC_SERIE and the category,
    // three rows down, in VEIC_NUMERO_MOTOR. Reports and queries must go by the column.
    novoEdit(gv, 8, 0, QStringLiteral("Placa:"), "VEIC_SERIE", Tipo::Texto, 50);
    novoEdit(gv, 9, 0, QStringLiteral("RENAVAM:"), "VEIC_RENAVAM", Tipo::Texto, 50);
    novoEdit(gv, 10, 0, QStringLiteral("Chassi:"), "VEIC_CHASSI", Tipo::Texto, 50);
    novoEdit(gv, 11, 0, QStringLiteral("Categoria:"), "VEIC_NUMERO_MOTOR", Tipo::Texto, 50);
    gv->setColumnStretch(2, 1);
    gv->setRowStretch(12, 1);
    paginas->addTab(pveiculo, QStringLiteral("Informações Complementares do Veículo"));

    montarMenu();
    concluirMontagem();
}

// Fills menuTabelas in the order of the calls. Some entries open a screen by its class name
// through abrirTela, the others run a modal dialog with this screen as parent.
void Tfrmproduto_auto::montarMenu() {
    const auto entrada = [this](const QString& texto, std::function<void()> f) {
        // Each action keeps its own copy of the function. With this as context, Qt drops the
        // connection when the screen is destroyed, so the captured pointer is not used after that.
        connect(menuTabelas->addAction(texto), &QAction::triggered, this, std::move(f));
    };
    entrada(QStringLiteral("Inventário"), [] { abrirTela(QStringLiteral("TfrmInventario")); });
    entrada(QStringLiteral("Movimentar Estoque"), [this] { movimentarEstoque(); });
    entrada(QStringLiteral("Baixa no Estoque"), [this] {
        Tfrmbaixa_estoque(this).exec();
        // Done however the dialog was closed, as its result is not looked at.
        atualizarPaginas();
    });
    entrada(QStringLiteral("Serviços"), [] { abrirTela(QStringLiteral("Tfrmservico")); });
    entrada(QStringLiteral("Grupo / Subgrupo"), [this] { Tfrmgrupo(this).exec(); });
    entrada(QStringLiteral("Fornecedor"), [] { abrirTela(QStringLiteral("Tfrmfornecedor")); });
    entrada(QStringLiteral("Marca / Fabricante"), [this] { Tfrmmarca(this).exec(); });
    entrada(QStringLiteral("Natureza de Operação - CFOP"), [] { abrirTela(QStringLiteral("Tfrmcfop")); });
    entrada(QStringLiteral("Exportar para arquivo"), [] { abrirTela(QStringLiteral("Tfrmproduto_exportar")); });
    entrada(QStringLiteral("Importar de Arquivo"), [this] {
        // The supervisor is asked only when no record is being edited, since the && stops at the
        // first false. In either refusal this entry opens nothing.
        if (!editando() && liberarSupervisor(QStringLiteral("Atualizar Produtos"), 4))
            abrirTela(QStringLiteral("Tfrmproduto_importar"));
    });
    entrada(QStringLiteral("Totalizar estoque"), [this] { totalizarEstoque(); });
    // The dialog keeps a reference to the connection, which is enough because exec returns before
    // the temporary is destroyed.
    entrada(QStringLiteral("Atualização de Preços"), [this] { Tfrmproduto_atualizapreco(c_.Conexao, this).exec(); });
}

Produto Tfrmproduto_auto::padroes(const QDate& hoje) const { return padroesProdutoAuto(hoje); }

// The classification is set after the base class has run, so nothing done there can overwrite it.
// When the base class refuses, the box is left alone.
bool Tfrmproduto_auto::aoIncluir() {
    if (!FichaProdutoRamo::aoIncluir())
        return false;
    // the box shows the resale classification, which is what is saved unless
    // an entry of the list is picked
    lista(QStringLiteral("TIPO"))->setCurrentText(QString::fromUtf8(kTipoRevenda));
    return true;
}

// Returns true to let the save go on. Only the alteration of a product with a grid is checked: a
// new one passes at once, and so does a grid that equals the stock. Otherwise the user is asked,
// and "No" saves the record in spite of the difference.
bool Tfrmproduto_auto::antesDeGravar(const Produto& p, bool novo) {
    // The row being saved may lack USA_GRADE, and then the row on screen decides. With the column
    // absent from p and 1 in atual_ the grid is checked; with 0 in p it is not, whatever atual_
    // holds.
    if (novo || p.value(QStringLiteral("USA_GRADE"), atual_.value(QStringLiteral("USA_GRADE"))).toInt() != 1)
        return true;
    const char* pergunta = nullptr;
    // Only the code is passed on, not the values in p. Igual leaves the method here, so pergunta
    // is set by the time the question is asked.
    switch (compararGrade(c_.Conexao, p.value(QStringLiteral("CODIGO")).toString())) {
    case ComparacaoGrade::Menor:
        pergunta = kGradeMenor;
        break;
    case ComparacaoGrade::Maior:
        pergunta = kGradeMaiorPergunta;
        break;
    case ComparacaoGrade::Igual:
        return true;
    }
    // Yes: the user goes to correct the grid, the record stays in editing
    return !core::dialogos().pergunta(QStringLiteral("Atenção!"), QString::fromUtf8(pergunta), true,
                                      core::IconePergunta::Aviso);
}

// Records who deleted which product. A database error is shown and goes no further, so the caller
// carries on as if the record had been written.
void Tfrmproduto_auto::depoisDeExcluir(const QString& codigo, const QString& nome) {
    const core::SessaoAcesso* s = core::sessaoAtual();
    try {
        // Uses econexao2, not the Conexao of the other methods. Without a session or a user the
        // record gets an empty user code.
        registrarExclusaoProduto(c_.econexao2, s && s->usuario() ? s->usuario()->codigo : QString(), codigo, nome);
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
}

// Looks for another product with the typed barcode, only while a product is being included.
void Tfrmproduto_auto::sairReferencia() {
    if (estado() != core::EstadoCadastro::Incluindo)
        return;
    // The value "1" skips the search; any other value lets it run.
    if (core::configTexto(c_.Conexao, QStringLiteral("VERIFICA_COD_BARRA")) == QLatin1String("1"))
        return;
    if (const auto outro = produtoComCodigoBarras(c_.Conexao, ereferencia->text().trimmed(), codigoNovo())) {
        if (core::dialogos().pergunta(QStringLiteral("Atenção"),
                                      QStringLiteral("Existe um produto cadastrado com este código de barras! "
                                                     "Deseja visualiza-lo?"),
                                      true, core::IconePergunta::Aviso)) {
            // The inclusion is given up before moving to the product found, so the half-filled
            // record is lost on "Yes". The code in outro is a local copy and outlives the
            // cancelling.
            cancelar();
            irPara(*outro);
        } else {
            // On "No" the inclusion goes on with the typed text still there and the cursor back in
            // the box.
            ereferencia->setFocus();
        }
    }
}

// The dialog is a named object because the choice is read from it after exec. An empty code means
// none was chosen, and the record on screen stays.
void Tfrmproduto_auto::aoLocalizar() {
    Tfrmloc_produto_auto loc(this);
    loc.exec();
    const QString codigo = loc.codigoEscolhido();
    if (!codigo.isEmpty())
        irPara(codigo);
}

// F4 opens the services only outside editing. While a record is being edited it goes to the base
// class like the other keys; true means the key was dealt with.
bool Tfrmproduto_auto::teclaPropria(QKeyEvent* e) {
    if (!editando() && e->key() == Qt::Key_F4) {
        abrirTela(QStringLiteral("Tfrmservico"));
        return true;
    }
    return FichaProdutoRamo::teclaPropria(e);
}

}  // namespace produtos
