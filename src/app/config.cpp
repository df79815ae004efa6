// The settings screen.
#include "app/config.h"
#include "app/frmtransf_dados.h"
#include "core/ui/estilo.h"

#include <QScrollArea>

#include "core/configuracao_local.h"
#include "nfe/ui/certificados.h"
#include "nfe_servicos/modulo_nfe.h"

#include "caixa/ui/localizar_conta.h"

#include "cadastros/ui/xloc_cidade.h"
#include "cadastros/ui/xloc_cliente.h"
#include "db/erro.h"
#include "financeiro/plano.h"
#include "financeiro/renumerar_receber.h"
#include "produtos/catalogo.h"
#include "produtos/manutencao_estoque.h"
#include "core/relatorios.h"
#include "financeiro/ui/config_cobranca.h"

#include "core/cadastro.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "fiscal/importa_tabelas.h"
#include "cadastros/ui/xloc_fiscal.h"
#include "core/modulo.h"
#include "core/segredo.h"
#include "core/ui/campos.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

namespace core {

namespace {

// An edit being entered is painted light yellow (10550008 = red 248, green 250, blue 160).
const QColor kCorFoco(248, 250, 160);


// The group box takes ownership of the layout, and the widgets already placed in it become the
// box's children.
QGroupBox* caixaGrupo(const QString& titulo, QLayout* conteudo) {
    auto* g = new QGroupBox(titulo);
    g->setLayout(conteudo);
    return g;
}

// Stacks the given widgets at the top of a new page; the closing stretch takes the spare height,
// so the groups are not pulled apart on a tall window. The widgets arrive without a parent and get
// one here.
QWidget* coluna(std::initializer_list<QWidget*> filhos) {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    for (QWidget* f : filhos)
        l->addWidget(f);
    l->addStretch();
    return w;
}

// Runs a whole-table tool on a connection of its own: its commit must not
// take along what the screen itself holds for "Gravar" or "Cancelar".
// Shows the failure and returns false.
bool ferramenta(const std::function<void(db::Conexao&)>& executar) {
    try {
        // Explicit mode keeps the tool's work in one transaction: if executar throws before its
        // commit, nothing is confirmed here. The connection uses the main one's parameters and
        // ends with this block, before the caller reports success.
        db::Conexao propria{db::Modo::Explicito};
        propria.abrir(frmmodulo().Conexao.parametros());
        executar(propria);
        return true;
    } catch (const std::exception& e) {
        dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return false;
    }
}

bool pergunteAviso(const QString& titulo, const QString& texto) {
    return dialogos().pergunta(titulo, texto, false, IconePergunta::Aviso);
}

// A search dialog: true when a row was chosen (its slots are then set).
template <typename Dialogo>
bool localizar(QWidget* pai) {
    Tfrmmodulo& m = frmmodulo();
    // The dialog answers through slots shared by the whole program. Without this clearing, a
    // choice left by an earlier search would look like a new one when the user just closes the
    // dialog.
    m.vretorno1.clear();
    Dialogo d(pai);
    d.exec();
    // the dialog follows the application's focus changes until it is gone:
    // no focus may be left inside it to move while it is being destroyed
    if (QWidget* f = QApplication::focusWidget(); f && d.isAncestorOf(f))
        f->clearFocus();
    return !m.vretorno1.isEmpty();
}

}  // namespace

// Picks the text to show for an exception: the program's own error types carry a text of their
// own, tried first, and for the rest what() is read as UTF-8.
QString textoErro(const std::exception& e) {
    if (const auto* c = dynamic_cast<const Erro*>(&e))
        return c->texto();
    if (const auto* d = dynamic_cast<const db::Erro*>(&e))
        return d->texto();
    return QString::fromUtf8(e.what());
}

// Builds the screen in a fixed order. The stored values are read first because a page needs one of
// them, then the pages create and register their controls, then the values are shown, and last the
// event filter goes onto the edits that now exist. The company's data and the FTP file travel by
// paths of their own, outside campos_ and grupos_.
Tfrmconfig::Tfrmconfig(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmconfig"));
    setWindowTitle(QStringLiteral("CONFIGURAÇÕES | Painel"));
    resize(900, 640);
    Tfrmmodulo& m = frmmodulo();
    // Has to come before the pages: criarFaturamento reads RAMO_ATIVIDADE from here to choose its
    // list of sale forms.
    carregados_ = lerValoresConfig(m.Conexao);

    auto* l = new QVBoxLayout(this);
    paginas = new QTabWidget;
    paginas->setObjectName(QStringLiteral("paginas"));
    l->addWidget(paginas);
    // each page scrolls on a short desktop; "Gravar", "Aplicar" and "Cancelar" stay below
    const auto pagina = [](QWidget* w) { return areaRolavel(w); };
    paginas->addTab(pagina(criarGeral()), QStringLiteral("Geral"));
    paginas->addTab(pagina(criarFaturamento()), QStringLiteral("Faturamento"));
    paginas->addTab(pagina(criarFinanceiro()), QStringLiteral("Financeiro"));
    paginas->addTab(pagina(criarNotaFiscal()), QStringLiteral("Nota Fiscal"));
    paginas->addTab(pagina(criarEmitente()), QStringLiteral("Emitente"));
    paginas->addTab(pagina(criarEquipamentos()), QStringLiteral("Equipamentos"));
    paginas->addTab(pagina(criarPlanoContas()), QStringLiteral("Plano de Contas"));
    paginas->addTab(pagina(criarEstoque()), QStringLiteral("Estoque"));
    paginas->addTab(pagina(criarCorLogo()), QStringLiteral("Cor/Logo"));
    paginas->addTab(pagina(criarFtp()), QStringLiteral("FTP"));
    paginas->addTab(pagina(criarImposto()), QStringLiteral("Imposto"));
    paginas->addTab(pagina(criarImportarExportar()), QStringLiteral("Importar/Exportar"));

    auto* rodape = new QHBoxLayout;
    bgravar = new QPushButton(QStringLiteral("F3 | Gravar"));
    bgravar->setObjectName(QStringLiteral("bgravar"));
    baplicar = new QPushButton(QStringLiteral("F4 | Aplicar"));
    baplicar->setObjectName(QStringLiteral("baplicar"));
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"));
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    for (QPushButton* b : {bgravar, baplicar, bcancelar}) {
        // In a dialog, Enter would otherwise press an auto-default button; here Enter moves from
        // field to field.
        b->setAutoDefault(false);
        rodape->addWidget(b);
    }
    rodape->addStretch();
    l->addLayout(rodape);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmconfig::gravar);
    connect(baplicar, &QPushButton::clicked, this, &Tfrmconfig::aplicar);
    connect(bcancelar, &QPushButton::clicked, this, &Tfrmconfig::cancelar);
    // the pop-up menu's entries and their keys
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // Adds one entry to the context menu. Because the action belongs to the dialog, its key works
    // with the menu closed too. Esc needs no entry, since the dialog turns it into reject().
    auto entrada = [this](const QString& texto, int tecla, std::function<void()> f) {
        auto* a = new QAction(texto, this);
        a->setShortcut(QKeySequence(tecla));
        connect(a, &QAction::triggered, this, [f = std::move(f)] { f(); });
        addAction(a);
    };
    entrada(QStringLiteral("Gravar"), Qt::Key_F3, [this] { gravar(); });
    entrada(QStringLiteral("Aplicar"), Qt::Key_F4, [this] { aplicar(); });

    // showing: the lists at their stored positions, the option buttons, the
    // "Geral" tab, the FTP file and the emitting company
    mostrarValores(carregados_);
    // The values are taken back from the controls, so later comparisons are between like and like.
    // A rate stored as 0.0333 is shown with three decimals as 0.033; with 0.033 as the loaded
    // value it does not count as changed, and the stored figure stays untouched.
    carregados_ = valoresDaTela();
    paginas->setCurrentIndex(0);
    mostrarFtp(lerConfigFtp(arquivoConfigFtp()));
    emitenteAtual_ = lerEmitente(m.Conexao);
    mostrarEmitente();
    // Runs after every page is built, because the search finds just the edits that exist by now.
    // The filter gives them the focus colour, the Enter key and the searches on leaving an empty
    // field.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->installEventFilter(this);
}

// Gives null when the column has no control or its control is not a list.
QComboBox* Tfrmconfig::lista(const QString& coluna) const { return qobject_cast<QComboBox*>(campos_.value(coluna)); }

// Creates the edit for a settings column and registers it in campos_, which is what makes
// mostrarValores fill it and valoresDaTela save it. The column name doubles as the object name. A
// largura of zero or less leaves the width free.
QLineEdit* Tfrmconfig::texto(const char* coluna, int largura) {
    auto* e = new QLineEdit;
    const QString nome = QString::fromLatin1(coluna);
    e->setObjectName(nome);
    // Text columns cannot be typed longer than the database column. For a column that is unknown
    // or not text, no limit is set.
    if (const CampoConfig* c = campoConfig(nome); c && c->tipo == TipoConfig::Texto)
        e->setMaxLength(c->tamanho);
    if (largura > 0)
        e->setMaximumWidth(largura);
    campos_.insert(nome, e);
    return e;
}

// A check box for a column holding 1 or 0. Only a stored 1 shows as checked; null and other
// numbers show as unchecked.
QCheckBox* Tfrmconfig::marca(const char* coluna, const QString& legenda) {
    auto* c = new QCheckBox(legenda);
    c->setObjectName(QString::fromLatin1(coluna));
    campos_.insert(QString::fromLatin1(coluna), c);
    return c;
}

// A list whose column stores the chosen position, not the text. The order of itens is therefore
// part of the stored data: putting a new entry in the middle would shift the meaning of values
// already saved. New entries belong at the end.
QComboBox* Tfrmconfig::posicoes(const char* coluna, const QStringList& itens) {
    auto* c = new QComboBox;
    c->setObjectName(QString::fromLatin1(coluna));
    c->addItems(itens);
    campos_.insert(QString::fromLatin1(coluna), c);
    // This mark is what tells the load and save code to use the index; without it the list would
    // be handled by its text.
    colunasPosicao_ << QString::fromLatin1(coluna);
    return c;
}

// A list whose column stores the text itself, so its entries may be reordered freely, but renaming
// one separates it from values already saved.
QComboBox* Tfrmconfig::escolha(const char* coluna, const QStringList& itens) {
    auto* c = new QComboBox;
    c->setObjectName(QString::fromLatin1(coluna));
    c->addItems(itens);
    campos_.insert(QString::fromLatin1(coluna), c);
    return c;
}

// Radio buttons for one column; the number beside each caption is the button's id and the value
// stored. An id of -1 must not be used, because it is what checkedId() gives when nothing is
// selected. Groups are kept in grupos_, apart from campos_, as a button group is not a widget.
QButtonGroup* Tfrmconfig::opcoes(const char* coluna, QWidget* dono, const QList<QPair<QString, int>>& itens) {
    auto* g = new QButtonGroup(this);
    g->setObjectName(QString::fromLatin1(coluna));
    auto* l = new QVBoxLayout(dono);
    for (const auto& [legenda, valor] : itens) {
        auto* r = new QRadioButton(legenda);
        g->addButton(r, valor);
        l->addWidget(r);
    }
    grupos_.insert(QString::fromLatin1(coluna), g);
    return g;
}

QWidget* Tfrmconfig::criarGeral() {
    auto* casas = new QFormLayout;
    auto* qtde = new QSpinBox;
    qtde->setObjectName(QStringLiteral("CASAS_DECIMAIS_QTDE"));
    // Keeps the number of decimals between 0 and 7; a stored value outside is shown at the nearest
    // limit, and is not written back unless the user changes it.
    qtde->setRange(0, 7);
    auto* valor = new QSpinBox;
    valor->setObjectName(QStringLiteral("CASAS_DECIMAIS_VALOR"));
    valor->setRange(0, 7);
    campos_.insert(QStringLiteral("CASAS_DECIMAIS_QTDE"), qtde);
    campos_.insert(QStringLiteral("CASAS_DECIMAIS_VALOR"), valor);
    casas->addRow(QStringLiteral("para a Quantidade:"), qtde);
    casas->addRow(QStringLiteral("para o Valor:"), valor);

    auto* ramo = new QGroupBox(QStringLiteral("Atividade Diferenciada"));
    // The ids start at 1 here, whereas the label groups below start at 0, so they must not be
    // renumbered to match each other.
    opcoes("RAMO_ATIVIDADE", ramo,
           {{QStringLiteral("Padrão"), 1}, {QStringLiteral("Supermercado"), 2}, {QStringLiteral("Auto Peças"), 3},
            {QStringLiteral("Farmácia"), 4}, {QStringLiteral("Metalúrciga"), 5}});

    auto* produtos = new QVBoxLayout;
    produtos->addWidget(escolha("CADASTRO_PRODUTO", {QStringLiteral("NORMAL"), QStringLiteral("LIGHT"),
                                                     QStringLiteral("PECAS"), QStringLiteral("FARMA")}));
    produtos->addWidget(marca("VERIFICA_NOME_PRODUTO", QStringLiteral("Permitir Nome Repetido")));
    produtos->addWidget(marca("VERIFICA_COD_BARRA", QStringLiteral("Permitir Código de Barras repedito")));
    produtos->addWidget(marca("USA_RENTABILIDADE", QStringLiteral("Usa Rentabilidade")));

    auto* etiquetas = new QHBoxLayout;
    const QString legenda07 = QStringLiteral("Etiqueta de Confecção | 07");
    auto* e0 = new QGroupBox(legenda07);
    opcoes("ETIQUETA_07", e0, {{QStringLiteral("Nenhum"), 0}, {QStringLiteral("Código"), 1}, {QStringLiteral("Localização"), 2}});
    auto* e1 = new QGroupBox(legenda07);
    opcoes("ETIQUETA_07_1", e1, {{QStringLiteral("Código do Produto"), 0}, {QStringLiteral("Código de Barras"), 1}});
    auto* e2 = new QGroupBox(legenda07);
    opcoes("ETIQUETA_07_2", e2, {{QStringLiteral("5,0 cm x 7,5 cm"), 0}, {QStringLiteral("4,0 cm x 5,5 cm"), 1}});
    for (QGroupBox* g : {e0, e1, e2})
        etiquetas->addWidget(g);

    auto* inventario = new QVBoxLayout;
    inventario->addWidget(marca("INVENTARIO_AUTOMATICO", QStringLiteral("Gerar Automaticamente")));
    auto* clientes = new QVBoxLayout;
    clientes->addWidget(marca("CLIENTE_PEDE_CPF", QStringLiteral("Solicitar CPF no início do Cadastro")));

    auto* botoes = new QHBoxLayout;
    auto* cobranca = new QPushButton(QStringLiteral("Boletos de Cobrança"));
    connect(cobranca, &QPushButton::clicked, this, [this] {
        financeiro::Tfrmconfig_cobranca tela(this);
        tela.exec();
    });
    auto* transferencia = new QPushButton(QStringLiteral("Transferência de Dados"));
    transferencia->setObjectName(QStringLiteral("btransferencia"));
    // Two steps guard this entry: the warning must be confirmed before the transfer window is even
    // created.
    connect(transferencia, &QPushButton::clicked, this, [this] {
        if (dialogos().pergunta(QStringLiteral("Atenção"),
                                QStringLiteral("Esta operação limpa o Banco de Dados e Transfere dados de outros sistemas! "
                                               "Deseja continuar?"),
                                false, IconePergunta::Aviso))
            Tfrmtransf_dados(this).exec();
    });
    botoes->addWidget(cobranca);
    botoes->addWidget(transferencia);
    auto* wbotoes = new QWidget;
    wbotoes->setLayout(botoes);

    auto* etq = new QWidget;
    etq->setLayout(etiquetas);
    return coluna({caixaGrupo(QStringLiteral("Quantidade de Casas Decimais"), casas), ramo,
                   caixaGrupo(QStringLiteral("Cadastro de Produtos"), produtos), etq,
                   caixaGrupo(QStringLiteral("Inventário"), inventario), caixaGrupo(QStringLiteral("Clientes"), clientes),
                   wbotoes});
}

// Builds the sales page: printing forms and copies, text printer, options, discount limits and
// delivery control. The small lambdas here create a control, name it after its column and register
// it in campos_, so that a new setting needs no further code for loading or saving.
QWidget* Tfrmconfig::criarFaturamento() {
    auto* impressao = new QGridLayout;
    auto vias = [this](const char* c) {
        auto* s = new QSpinBox;
        s->setObjectName(QString::fromLatin1(c));
        s->setRange(0, 99);
        campos_.insert(QString::fromLatin1(c), s);
        return s;
    };
    impressao->addWidget(new QLabel(QStringLiteral("Venda:")), 0, 0);
    // The list of sale forms depends on the line of business as it was loaded. Choosing another
    // one on the first page does not rebuild this list while the screen is open.
    impressao->addWidget(posicoes("VENDA_TIPONOTA", listaVendaTipoNota(carregados_.value(QStringLiteral("RAMO_ATIVIDADE")).toInt())), 0, 1);
    impressao->addWidget(new QLabel(QStringLiteral("Vias:")), 0, 2);
    impressao->addWidget(vias("VENDA_QTDE_VIAS_NOTA"), 0, 3);
    impressao->addWidget(new QLabel(QStringLiteral("O.S.")), 1, 0);
    impressao->addWidget(posicoes("OS_TIPONOTA", listaOsTipoNota()), 1, 1);
    impressao->addWidget(new QLabel(QStringLiteral("Vias:")), 1, 2);
    impressao->addWidget(vias("OS_QTDE_VIAS_NOTA"), 1, 3);
    impressao->addWidget(new QLabel(QStringLiteral("Orçamento:")), 2, 0);
    impressao->addWidget(posicoes("ORCAMENTO_TIPONOTA", listaOrcamentoTipoNota()), 2, 1);
    impressao->addWidget(new QLabel(QStringLiteral("Vias:")), 2, 2);
    impressao->addWidget(vias("ORCAMENTO_QTDE_VIAS_NOTA"), 2, 3);

    auto* matricial = new QFormLayout;
    QLineEdit* porta = texto("VENDA_PORTA_IMPRESSORA");
    // the group's name says dot-matrix, but the roll receipts go here as well
    porta->setToolTip(QStringLiteral("Porta ou arquivo que recebe as impressões em texto da venda, "
                                     "da bobina e da matricial (por exemplo /dev/usb/lp0)"));
    porta->setPlaceholderText(QStringLiteral("/dev/usb/lp0"));
    matricial->addRow(QStringLiteral("Caminho"), porta);
    auto* avanco = new QSpinBox;
    avanco->setObjectName(QStringLiteral("BOBINA_SUBIRPAPEL"));
    avanco->setRange(0, 99);
    campos_.insert(QStringLiteral("BOBINA_SUBIRPAPEL"), avanco);
    matricial->addRow(QStringLiteral("Avanço Papel"), avanco);

    auto* op = new QVBoxLayout;
    // Pairs of column and caption; adding a pair is enough to get a check box that loads and
    // saves. The captions contain accents, hence the conversion from UTF-8, while the column names
    // are plain ASCII.
    for (const auto& [c, t] : std::initializer_list<std::pair<const char*, const char*>>{
             {"ESTOQUE_NEGATIVO", "Vender Sem Estoque"},
             {"VENDA_CADASTRO_CHEQUE", "Cadastrar Cheque"},
             {"VENDA_CADASTRO_CARTAO", "Cadastrar Cartão"},
             {"VENDA_FECHAMENTO_CAIXA", "Fechar venda no Caixa"},
             {"IMPRIME_DUPLICATA", "Imprime Duplicatas"},
             {"VENDA_LIMITE_CLIENTE", "Verificar Limite e Cadastro na Venda"},
             {"ALTERAR_UNITARIO", "Não permitir alterar o preço unitário"},
             {"BAIXAR_ESTOQUE_NOTA_SAIDA", "Baixar Estoque na Nota Fiscal de Saída"},
             {"IND_MOSTRA_COMPOSICAO", "Mostra Composição Produto Industria"},
             {"IMPRIMI_ORCAMENTO_AUTO", "Imprimir Venda Simples Automaticamente"},
             {"FIXA_FORMA_PGTO_CLIENTE", "Fixa Forma de Pagamento para Cliente"},
             {"USA_CAIXA_PADRAO_USUARIO", "Usar caixa padrão do usuário autenticado"}})
        op->addWidget(marca(c, QString::fromUtf8(t)));

    // Two decimals are asked for by both callers. A stored 12.345 is therefore shown rounded, yet
    // it survives a save as long as the user leaves the box alone.
    auto percentual = [this](const char* c, const QString& sufixo, int decimais) {
        auto* s = new QDoubleSpinBox;
        s->setObjectName(QString::fromLatin1(c));
        s->setRange(-999999999.0, 999999999.0);
        s->setDecimals(decimais);
        s->setSuffix(sufixo);
        campos_.insert(QString::fromLatin1(c), s);
        return s;
    };
    auto* desconto = new QFormLayout;
    desconto->addRow(QStringLiteral("Por Produto:"), percentual("DESCONTO_PRODUTO", QStringLiteral("%"), 2));
    desconto->addRow(QStringLiteral("Total da Nota:"), percentual("DESCONTO_TOTALNOTA", QStringLiteral("%"), 2));

    auto* duplicata = new QVBoxLayout;
    duplicata->addWidget(escolha("TIPO_DUPLICATA", {QString(), QStringLiteral("MATRICIAL"), QStringLiteral("LASER")}));

    auto* entrega = new QFormLayout;
    entrega->addRow(marca("CONTROLA_ENTREGA", QStringLiteral("Utiliza controle de Entrega")));
    entrega->addRow(QStringLiteral("Modelo:"), posicoes("ENTREGA_IMPRESSAO", listaEntregaImpressao()));
    entrega->addRow(QStringLiteral("Vias:"), vias("ENTREGA_VIAS"));

    return coluna({caixaGrupo(QStringLiteral("Impressão"), impressao),
                   caixaGrupo(QStringLiteral("Impressora Matricial"), matricial), caixaGrupo(QStringLiteral("Opções"), op),
                   caixaGrupo(QStringLiteral("Desconto Máximo Permitido"), desconto),
                   caixaGrupo(QStringLiteral("Tipo Duplicata"), duplicata),
                   caixaGrupo(QStringLiteral("Controle de Entrega"), entrega)});
}

// Builds the finance page. Besides its settings it holds a repair button, which works on the
// database at once and does not wait for the screen to be saved.
QWidget* Tfrmconfig::criarFinanceiro() {
    auto* alertas = new QVBoxLayout;
    alertas->addWidget(marca("AVISO_CONTAS_PAGAR", QStringLiteral("Contas a Pagar Vencidas")));
    alertas->addWidget(marca("AVISO_CHEQUE", QStringLiteral("Cheques de Clientes Vencidos")));

    // Three decimals, and a range wide enough that it hardly limits; negative figures are accepted
    // by the box.
    auto real = [this](const char* c, const QString& sufixo) {
        auto* s = new QDoubleSpinBox;
        s->setObjectName(QString::fromLatin1(c));
        s->setRange(-999999999.0, 999999999.0);
        s->setDecimals(3);
        s->setSuffix(sufixo);
        campos_.insert(QString::fromLatin1(c), s);
        return s;
    };
    auto dias = [this](const char* c) {
        auto* s = new QSpinBox;
        s->setObjectName(QString::fromLatin1(c));
        s->setRange(-99999, 99999);
        s->setSuffix(QStringLiteral(" dias"));
        campos_.insert(QString::fromLatin1(c), s);
        return s;
    };
    auto* receber = new QFormLayout;
    receber->addRow(QStringLiteral("Taxa de Juros:"), real("CONTASRECEBER_TAXAJUROS", QStringLiteral("% ao dia")));
    receber->addRow(QStringLiteral("Multa Atrazo:"), real("CONTASRECEBER_MULTA", QStringLiteral("%")));
    receber->addRow(QStringLiteral("Carência:"), dias("CONTASRECEBER_CARENCIA"));
    receber->addRow(marca("CONTASRECEBER_DESCONTO_PERMITIR", QStringLiteral("Permitir Desconto")));
    receber->addRow(QStringLiteral("Desconto Máximo:"), real("CONTASRECEBER_DESCONTO_PERCENT", QString()));
    receber->addRow(QStringLiteral("Prestação Vencida:"), dias("CONTASRECEBER_BLOQUEIO"));
    auto* corrigir = new QPushButton(QStringLiteral("Corrigir contas a receber"));
    // The renumbering runs on a connection of its own through ferramenta, so cancelling the screen
    // later does not undo it. The closing message appears only when it went through.
    connect(corrigir, &QPushButton::clicked, this, [] {
        if (ferramenta([](db::Conexao& c) { financeiro::renumerarReceber(c); }))
            dialogos().informacao(QStringLiteral("Aviso"), QStringLiteral("Pronto!"));
    });
    corrigir->setObjectName(QStringLiteral("bcorrigirReceber"));
    receber->addRow(corrigir);

    // the slip's form is one of the payment forms; a stored name no longer
    // among them is kept as it is
    auto* boleto = new QVBoxLayout;
    QStringList formas;
    // If the payment forms cannot be read, the error is shown and the page still opens with an
    // empty list. The stored form is not lost: mostrarValores adds a text it does not find in the
    // list.
    try {
        formas = financeiro::formasPagamento(frmmodulo().Conexao);
    } catch (const db::Erro& e) {
        dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    boleto->addWidget(escolha("BOLETO_FORMAPGTO", formas));
    auto* extrato = new QVBoxLayout;
    extrato->addWidget(posicoes("EXTRATO_TIPONOTA", listaExtratoTipoNota()));
    auto* pdv = new QFormLayout;
    pdv->addRow(QStringLiteral("Desc. à Vista:"), real("DESCONTO_AVISTA", QString()));
    auto* recibo = new QVBoxLayout;
    recibo->addWidget(posicoes("RECIBO_TIPONOTA", listaReciboTipoNota()));

    return coluna({caixaGrupo(QStringLiteral("Alertas ao Entrar no Sistema"), alertas),
                   caixaGrupo(QStringLiteral("Contas a Receber"), receber),
                   caixaGrupo(QStringLiteral("Boleto - Forma de Pgto."), boleto),
                   caixaGrupo(QStringLiteral("Extrato - Impressão"), extrato), caixaGrupo(QStringLiteral("Módulo PDV"), pdv),
                   caixaGrupo(QStringLiteral("Recibo - Impressão"), recibo)});
}

// Builds the invoice page as a second set of tabs. The lookup rows pair a code with a read-only
// description; both are registered columns, so the description is saved along with its code.
QWidget* Tfrmconfig::criarNotaFiscal() {
    auto* sub = new QTabWidget;
    auto inteiro = [this](const char* c) {
        auto* s = new QSpinBox;
        s->setObjectName(QString::fromLatin1(c));
        s->setRange(0, 9999);
        campos_.insert(QString::fromLatin1(c), s);
        return s;
    };
    auto* nf = new QFormLayout;
    nf->addRow(QStringLiteral("Itens por Página:"), inteiro("NF_ITENS_PAGINA"));
    nf->addRow(QStringLiteral("Linha do Transporte:"), inteiro("NF_LINHA_TRANSPORTE"));
    nf->addRow(QStringLiteral("Qtde. de Linhas para outra próxima página:"), inteiro("NF_SALTO_PAGINA"));
    nf->addRow(QStringLiteral("Linha do Subtotal:"), inteiro("NF_LINHA_SUBTOTAL"));
    nf->addRow(QStringLiteral("Impressora:"), texto("NF_IMPRESSORA"));
    nf->addRow(marca("NF_GERAR_RECEBER", QStringLiteral("Lançar prestações no contas a receber")));
    nf->addRow(marca("NF_GERAR_DUPLICATA", QStringLiteral("Gerar duplicata mercantil")));
    bpadrao = new QPushButton(QStringLiteral("Padrão"));
    bpadrao->setObjectName(QStringLiteral("bpadrao"));
    // Puts the standard layout figures into the boxes on screen only; they reach the database with
    // the next save, and cancelling drops them.
    connect(bpadrao, &QPushButton::clicked, this, [this] {
        ValoresConfig v;
        aplicarPadraoNotaFiscal(v);
        // The cast is unchecked: each key that aplicarPadraoNotaFiscal sets must have an integer
        // box registered on this screen. A new default without such a box would end in a null or
        // wrong pointer here.
        for (auto it = v.cbegin(); it != v.cend(); ++it)
            static_cast<QSpinBox*>(campos_.value(it.key()))->setValue(it.value().toInt());
    });
    nf->addRow(bpadrao);
    auto* ecf = new QFormLayout;
    ecf->addRow(QStringLiteral("Número de Controle"), texto("NR_CONTROLE_ECF"));

    auto* cfop = new QGridLayout;
    // One row of the grid: label, code, search button and description. The button's handler keeps
    // the two column names as bare pointers, so callers must pass string literals, which live as
    // long as the program does.
    auto linhaCfop = [this](QGridLayout* g, int linha, const QString& rotulo, const char* codigo, const char* descricao) {
        g->addWidget(new QLabel(rotulo), linha, 0);
        g->addWidget(texto(codigo, 80), linha, 1);
        auto* b = new QPushButton(QStringLiteral("..."));
        b->setObjectName(QStringLiteral("bloc_") + QString::fromLatin1(codigo));
        connect(b, &QPushButton::clicked, this, [this, codigo, descricao] { escolherCfop(codigo, descricao); });
        g->addWidget(b, linha, 2);
        QLineEdit* d = texto(descricao);
        d->setReadOnly(true);
        g->addWidget(d, linha, 3);
    };
    linhaCfop(cfop, 0, QStringLiteral("CFOP Venda Dentro Estado:"), "IND_CFOP_VENDA_DENTRO", "CFOP_VENDA_DENTRO_DESC");
    linhaCfop(cfop, 1, QStringLiteral("CFOP Venda Fora Estado:"), "IND_CFOP_VENDA_FORA", "CFOP_VENDA_FORA_DESC");
    linhaCfop(cfop, 2, QStringLiteral("CFOP Devolução Dentro Estado:"), "IND_CFOP_DEVOLUCAO_DENTRO",
              "CFOP_DEVOLUCAO_DENTRO_DESC");
    linhaCfop(cfop, 3, QStringLiteral("CFOP Devolução Fora Estado:"), "IND_CFOP_DEVOLUCAO_FORA", "CFOP_DEVOLUCAO_FORA_DESC");
    linhaCfop(cfop, 4, QStringLiteral("CFOP Serviço Dentro Estado:"), "IND_CFOP_SERVICO_DENTRO", "CFOP_SERVICO_DENTRO_DESC");
    linhaCfop(cfop, 5, QStringLiteral("CFOP Serviço Fora Estado:"), "IND_CFOP_SERVICO_FORA", "CFOP_SERVICO_FORA_DESC");
    sub->addTab(coluna({caixaGrupo(QStringLiteral("Nota Fiscal"), nf), caixaGrupo(QStringLiteral("Mapa Resumo - ECF"), ecf),
                        caixaGrupo(QStringLiteral("Configuração CFOP"), cfop)}),
                QStringLiteral("Nota Fiscal"));

    // Group for one kind of industrial note, with a client row and a CFOP row. As in linhaCfop,
    // the names must be literals, because the handlers hold the pointers long after this function
    // has returned.
    auto grupoInd = [&](const QString& titulo, const char* cli, const char* cliDesc, const char* cf, const char* cfDesc) {
        auto* g = new QGridLayout;
        g->addWidget(new QLabel(QStringLiteral("Cliente:")), 0, 0);
        g->addWidget(texto(cli, 80), 0, 1);
        auto* b = new QPushButton(QStringLiteral("..."));
        b->setObjectName(QStringLiteral("bloc_") + QString::fromLatin1(cli));
        connect(b, &QPushButton::clicked, this, [this, cli, cliDesc] { escolherCliente(cli, cliDesc); });
        g->addWidget(b, 0, 2);
        QLineEdit* n = texto(cliDesc);
        n->setReadOnly(true);
        g->addWidget(n, 0, 3);
        g->addWidget(new QLabel(QStringLiteral("CFOP:")), 1, 0);
        g->addWidget(texto(cf, 80), 1, 1);
        auto* bc = new QPushButton(QStringLiteral("..."));
        bc->setObjectName(QStringLiteral("bloc_") + QString::fromLatin1(cf));
        connect(bc, &QPushButton::clicked, this, [this, cf, cfDesc] { escolherCfop(cf, cfDesc); });
        g->addWidget(bc, 1, 2);
        QLineEdit* d = texto(cfDesc);
        d->setReadOnly(true);
        g->addWidget(d, 1, 3);
        return caixaGrupo(titulo, g);
    };
    sub->addTab(coluna({grupoInd(QStringLiteral("Nota de Entrada"), "IND_CLIE_ENTRADA", "IND_CLIE_ENTRADA_DESC",
                                 "IND_CFOP_ENTRADA", "IND_CFOP_ENTRADA_DESC"),
                        grupoInd(QStringLiteral("Nota de Saída"), "IND_CLIE_SAIDA", "IND_CLIE_SAIDA_DESC", "IND_CFOP_SAIDA",
                                 "IND_CFOP_SAIDA_DESC"),
                        grupoInd(QStringLiteral("Perda"), "IND_CLIE_PERDA", "IND_CLIE_PERDA_DESC", "IND_CFOP_PERDA",
                                 "IND_CFOP_PERDA_DESC")}),
                QStringLiteral("Industrialização"));

    auto* tipo = new QGroupBox(QStringLiteral("Tipo de Nota Fiscal"));
    opcoes("NF_TIPO", tipo,
           {{QStringLiteral("NFFC (Nota Fiscal de Formulário Contínuo)."), 1},
            {QStringLiteral("NFM (Nota Fiscal Manual)."), 2},
            {QStringLiteral("NFS (Nota Fiscal Simples - s/emissão de NF)."), 3}});
    auto* natureza = new QFormLayout;
    natureza->addRow(QStringLiteral("Natureza Venda:"), texto("TEXTO_PADRAO_VENDA"));
    natureza->addRow(QStringLiteral("Natureza Devolução:"), texto("TEXTO_PADRAO_DEVOLUCAO"));
    natureza->addRow(QStringLiteral("Natureza Garantia:"), texto("TEXTO_PADRAO_GARANTIA"));
    auto* certificado = new QHBoxLayout;
    // Read-only, so the serial number can only come from the certificate selection behind the
    // button beside it.
    QLineEdit* serie = texto("NFE_CERTIFICADO");
    serie->setReadOnly(true);
    certificado->addWidget(new QLabel(QStringLiteral("Número de Série:")));
    certificado->addWidget(serie, 1);
    bcertificado = new QPushButton(QStringLiteral("..."));
    bcertificado->setObjectName(QStringLiteral("bcertificado"));
    bcertificado->setToolTip(QStringLiteral("Selecionar o certificado digital"));
    connect(bcertificado, &QPushButton::clicked, this, [this] { escolherCertificado(); });
    certificado->addWidget(bcertificado);
    sub->addTab(coluna({tipo, caixaGrupo(QStringLiteral("Texto Padrao para Natureza da Operção da NFe"), natureza),
                        caixaGrupo(QStringLiteral("Certificado Digital da NF-e"), certificado)}),
                QStringLiteral("Config.Extras NF"));
    return sub;
}

// Builds the company page. Its fields are kept in emitente instead of campos_, because they belong
// to another table and have their own cycle of editing, posting and cancelling. The panel starts
// disabled and alterarEmitente opens it.
QWidget* Tfrmconfig::criarEmitente() {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    auto* botoes = new QHBoxLayout;
    balterarEmitente = new QPushButton(QStringLiteral("Alterar"));
    balterarEmitente->setObjectName(QStringLiteral("balterarEmitente"));
    bcancelarEmitente = new QPushButton(QStringLiteral("Cancelar"));
    bcancelarEmitente->setObjectName(QStringLiteral("bcancelarEmitente"));
    bcancelarEmitente->setEnabled(false);
    bincluirLogo = new QPushButton(QStringLiteral("Incluir"));
    bexcluirLogo = new QPushButton(QStringLiteral("Excluir"));
    for (QPushButton* b : {balterarEmitente, bcancelarEmitente, bincluirLogo, bexcluirLogo}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    botoes->addStretch();
    l->addLayout(botoes);
    connect(balterarEmitente, &QPushButton::clicked, this, &Tfrmconfig::alterarEmitente);
    connect(bcancelarEmitente, &QPushButton::clicked, this, &Tfrmconfig::cancelarEmitente);
    // Loads a bitmap into the copy in memory and nothing more. emitenteDaTela starts from that
    // copy, so the picture goes along when the company is next posted; cancelarEmitente reads the
    // record again and drops it. Without a loaded company there is nowhere to put it, and the
    // choice is ignored.
    connect(bincluirLogo, &QPushButton::clicked, this, [this] {
        const auto arquivo = dialogos().escolherArquivo(QStringLiteral("Logo"), QStringLiteral("Bitmaps (*.bmp)"), false);
        if (!arquivo || !emitenteAtual_)
            return;
        QFile f(*arquivo);
        if (!f.open(QIODevice::ReadOnly)) {
            dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Não foi possível ler o arquivo %1.").arg(*arquivo));
            return;
        }
        emitenteAtual_->logo = f.readAll();
    });
    // Removes the picture from the copy in memory; resetting leaves no picture at all, as opposed
    // to an empty one.
    connect(bexcluirLogo, &QPushButton::clicked, this, [this] {
        if (emitenteAtual_)
            emitenteAtual_->logo.reset();
    });

    painelEmitente = new QWidget;
    painelEmitente->setObjectName(QStringLiteral("painelEmitente"));
    auto* f = new QFormLayout(painelEmitente);
    // Adds one labelled edit and files it under its column name, which mostrarEmitente and
    // emitenteDaTela use to find it. A maximo of zero means no length limit.
    auto campoEmitente = [&](const QString& rotulo, const char* coluna, bool maiusculas, int maximo = 0) {
        auto* e = new QLineEdit;
        e->setObjectName(QStringLiteral("emitente_") + QString::fromLatin1(coluna));
        if (maximo > 0)
            e->setMaxLength(maximo);
        if (maiusculas)
            campoMaiusculas(e);
        emitente.insert(QString::fromLatin1(coluna), e);
        f->addRow(rotulo, e);
        return e;
    };
    // The code identifies the company and is shown for information; emitenteDaTela does not read
    // it back.
    campoEmitente(QStringLiteral("Código:"), "CODIGO", false)->setReadOnly(true);
    campoEmitente(QStringLiteral("Razão Social:"), "NOME", true, 80);
    campoEmitente(QStringLiteral("N.Fantasia:"), "FANTASIA", true, 80);
    campoEmitente(QStringLiteral("Endereço:"), "ENDERECO", true, 80);
    campoEmitente(QStringLiteral("Bairro:"), "BAIRRO", true, 30);
    QLineEdit* cidade = campoEmitente(QStringLiteral("Cidade:"), "CIDADE", true, 40);
    bcidade = new QPushButton(QStringLiteral("..."));
    bcidade->setToolTip(QStringLiteral("Pesquisa o Municipio,IBGE"));
    connect(bcidade, &QPushButton::clicked, this, &Tfrmconfig::escolherCidade);
    f->addRow(QString(), bcidade);
    emitenteUf = new QComboBox;
    emitenteUf->setObjectName(QStringLiteral("emitente_UF"));
    emitenteUf->addItems(ufsEmitente());
    f->addRow(QStringLiteral("UF:"), emitenteUf);
    campoEmitente(QStringLiteral("CEP:"), "CEP", true, 10);
    campoEmitente(QStringLiteral("CNPJ:"), "CNPJ", true, 18);
    campoEmitente(QStringLiteral("IE:"), "IE", true, 20);
    campoEmitente(QStringLiteral("Email:"), "EMAIL", true, 80);
    campoEmitente(QStringLiteral("Home-Page:"), "HOMEPAGE", true, 80);
    campoEmitente(QStringLiteral("Responsável:"), "RESPONSAVEL", true, 50);
    campoEmitente(QStringLiteral("Celular:"), "CELULAR", true, 20);
    campoEmitente(QStringLiteral("Fone:"), "TELEFONE", true, 13);
    campoEmitente(QStringLiteral("Cód.Municipio:"), "COD_MUNICIPIO_IBGE", false, 10);
    campoEmitente(QStringLiteral("IBGE:"), "IBGE", true, 10);
    campoEmitente(QStringLiteral("IM:"), "INSC_MUNICIPAL", false, 20);
    campoEmitente(QStringLiteral("Email Financeiro:"), "EMAIL_FINANCEIRO", true, 200);
    // The constructor installs the same filter again on all edits. Qt keeps one entry per filter
    // object, so the events still arrive once.
    cidade->installEventFilter(this);
    painelEmitente->setEnabled(false);
    l->addWidget(painelEmitente);
    l->addStretch();
    return w;
}

// Builds the equipment page. These lists store their text, so the words themselves, including
// (NENHUM), are what lands in the database.
QWidget* Tfrmconfig::criarEquipamentos() {
    const QStringList balancas = {QStringLiteral("(NENHUM)"), QStringLiteral("FILIZOLA"), QStringLiteral("TOLEDO"),
                                  QStringLiteral("URANO")};
    // Gives (NENHUM) followed by COM1 to COM9; a stored port with another name is still kept, as
    // mostrarValores adds it to the list.
    QStringList portas{QStringLiteral("(NENHUM)")};
    for (int i = 1; i <= 9; ++i)
        portas << QStringLiteral("COM%1").arg(i);
    auto* retaguarda = new QFormLayout;
    retaguarda->addRow(escolha("BALANCA_MODELO", balancas));
    retaguarda->addRow(QStringLiteral("Pasta de exportação (c:\\xxx\\xxx\\):"), texto("BALANCA_CAMINHO"));
    retaguarda->addRow(QStringLiteral("Programa da Balança - Caminho"), texto("BALANCA_PROGRAMA"));
    auto* checkout = new QFormLayout;
    checkout->addRow(QStringLiteral("Modelo:"), escolha("BALANCAPDV_MODELO", balancas));
    checkout->addRow(QStringLiteral("Porta:"), escolha("BALANCAPDV_PORTA", portas));
    auto* cheque = new QFormLayout;
    cheque->addRow(QStringLiteral("Modelo:"), escolha("IMPRESSORACHEQUE_MODELO", {QStringLiteral("(NENHUM)"), QStringLiteral("BEMATECH")}));
    cheque->addRow(QStringLiteral("Porta:"), escolha("IMPRESSORACHEQUE_PORTA", portas));
    auto* barras = new QFormLayout;
    barras->addRow(QStringLiteral("Modelo:"), escolha("IMPRESSORABARRAS_MODELO", {QStringLiteral("(NENHUM)"),
                                                                                 QStringLiteral("ARGOX"), QStringLiteral("ZEBRA")}));
    return coluna({caixaGrupo(QStringLiteral("Balança Retaguarda (Açougue/Horti-fruti...)"), retaguarda),
                   caixaGrupo(QStringLiteral("Balança Check-Out"), checkout),
                   caixaGrupo(QStringLiteral("Impressora de Cheque"), cheque),
                   caixaGrupo(QStringLiteral("Impressora de Código de Barras"), barras)});
}

// Builds the chart-of-accounts page, one read-only account code per kind of movement. The three
// parts of each line, edit, button and handler, come from the same lambda.
QWidget* Tfrmconfig::criarPlanoContas() {
    auto* sub = new QTabWidget;
    auto conta = [this](const QString& titulo, const char* coluna) {
        auto* g = new QHBoxLayout;
        QLineEdit* e = texto(coluna, 120);
        // set only by the chart-of-accounts lookup
        e->setReadOnly(true);
        g->addWidget(e);
        auto* b = new QPushButton(QStringLiteral("..."));
        b->setObjectName(QStringLiteral("bloc_") + QString::fromLatin1(coluna));
        // The edit itself is captured, so the chosen code goes straight to it; closing the search
        // without a choice leaves the former account in place.
        connect(b, &QPushButton::clicked, this, [this, e] {
            if (const auto c = caixa::Tfrmxloc_CONTA({}, this))
                e->setText(c->codigo);
        });
        g->addWidget(b);
        g->addStretch();
        return caixaGrupo(titulo, g);
    };
    sub->addTab(coluna({conta(QStringLiteral("VENDA À VISTA"), "PLANO_VENDA_AV"),
                        conta(QStringLiteral("DUPLICATAS"), "PLANO_DUPLICATA_NFE"),
                        conta(QStringLiteral("VENDAS À PRAZO"), "PLANO_VENDA_AP")}),
                QStringLiteral("Vendas"));
    sub->addTab(coluna({conta(QStringLiteral("O.S. À VISTA"), "PLANO_OS_AV"), conta(QStringLiteral("O.S. À PRAZO"), "PLANO_OS_AP")}),
                QStringLiteral("Ordem de Serviço"));
    sub->addTab(coluna({conta(QStringLiteral("ENTRADAS DIVERSAS"), "PLANO_OUTRAS_ENTRADAS"),
                        conta(QStringLiteral("RECEBIMENTO DE CREDIÁRIO"), "PLANO_RECEBTO_CREDIARIO")}),
                QStringLiteral("Entradas"));
    sub->addTab(coluna({conta(QStringLiteral("SAÍDAS DIVERSAS"), "PLANO_OUTRAS_SAIDAS")}), QStringLiteral("Saídas"));
    return sub;
}

// Builds the two stock tools. Both work on a separate connection and confirm their own work, so
// the screen's cancel button has no hold on them.
QWidget* Tfrmconfig::criarEstoque() {
    auto* zerar = new QPushButton(QStringLiteral("Zerar Estoque..."));
    auto* corrigir = new QPushButton(QStringLiteral("Corrigir CODPRODUTO"));
    zerar->setObjectName(QStringLiteral("bzerarEstoque"));
    corrigir->setObjectName(QStringLiteral("bcorrigirCodproduto"));
    connect(zerar, &QPushButton::clicked, this, [] {
        // Access is refused when no authentication function is installed, as well as when it
        // answers no. The check comes before the question, so somebody without the right is not
        // asked to confirm.
        const FuncaoAutentica& autentica = autenticaInstalada();
        if (!autentica || !autentica(QStringLiteral("Zerar estoque"), 4)) {
            dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
            return;
        }
        if (!pergunteAviso(QStringLiteral("Aviso"), QStringLiteral("Tem certeza que deseja zerar o estoque?")))
            return;
        if (ferramenta([](db::Conexao& c) {
                // A second connection in AutoCommit mode is handed over next to the tool's own, so
                // what is done through it does not wait for the commit of the tool's transaction.
                // It takes its parameters from c and closes when the work ends.
                db::Conexao codigos{db::Modo::AutoCommit};
                codigos.abrir(c.parametros());
                produtos::zerarEstoque(c, codigos, QDate::currentDate());
            }))
            dialogos().informacao(QStringLiteral("Aviso"), QStringLiteral("Processamento concluído!"));
    });
    connect(corrigir, &QPushButton::clicked, this, [] {
        if (pergunteAviso(QStringLiteral("Aviso"),
                          QStringLiteral("Os códigos de produto com menos de 6 dígitos serão completados com zeros "
                                         "no cadastro e no saldo de estoque. As vendas, compras e movimentos já "
                                         "gravados continuam com o código antigo. Deseja continuar?")))
            ferramenta([](db::Conexao& c) { produtos::corrigirCodigosProduto(c); });
    });
    return coluna({zerar, corrigir});
}

QWidget* Tfrmconfig::criarCorLogo() {
    QCheckBox* mensagem = marca("VISUALIZA_MENSAGEM", QStringLiteral("Visualiza Mensagem p/ o Cliente"));
    auto* figura = new QHBoxLayout;
    auto* incluir = new QPushButton(QStringLiteral("| Incluir"));
    // Forwards the press to the button on the company page. That button must already exist, so
    // criarEmitente has to run before this page is built; swapping the two tabs in the constructor
    // would connect to an uninitialised or null pointer.
    connect(incluir, &QPushButton::clicked, bincluirLogo, &QPushButton::click);
    auto* excluir = new QPushButton(QStringLiteral("| Excluir"));
    excluir->setObjectName(QStringLiteral("bexcluirLogoComercio"));
    QLineEdit* logo = texto("LOGO_COMERCIO");
    logo->setReadOnly(true);
    // Emptying the edit alone would store an empty text. The mark set with it makes valoresDaTela
    // give null for the column instead.
    connect(excluir, &QPushButton::clicked, this, [logo] {
        logo->clear();
        logo->setProperty("nulo", true);
    });
    figura->addWidget(incluir);
    figura->addWidget(excluir);
    figura->addWidget(logo);
    return coluna({mensagem, caixaGrupo(QStringLiteral("Logo"), figura)});
}

// Builds the FTP page. Its controls are members and are not registered in campos_, because their
// values live in a file: mostrarFtp fills them and ftpDaTela reads them when aplicar writes that
// file.
QWidget* Tfrmconfig::criarFtp() {
    auto linha = [](const char* nome) {
        auto* e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    eftp = linha("eftp");
    eporta = linha("eporta");
    eusuario = linha("eusuario");
    esenha = linha("esenha");
    esenha->setEchoMode(QLineEdit::Password);
    cpassivo = new QComboBox;
    cpassivo->setObjectName(QStringLiteral("cpassivo"));
    cpassivo->addItems({QString(), QStringLiteral("S"), QStringLiteral("N")});
    esalvarS = linha("esalvarS");
    esalvarF = linha("esalvarF");
    auto* conexao = new QFormLayout;
    conexao->addRow(QStringLiteral("FTP:"), eftp);
    conexao->addRow(QStringLiteral("Porta:"), eporta);
    conexao->addRow(QStringLiteral("Usuário:"), eusuario);
    conexao->addRow(QStringLiteral("Senha:"), esenha);
    conexao->addRow(QStringLiteral("Passivo :"), cpassivo);
    conexao->addRow(QStringLiteral("Atualização :"), esalvarS);
    conexao->addRow(QStringLiteral("Farmacia :"), esalvarF);

    eproxyHost = linha("eproxyHost");
    eproxyPorta = linha("eproxyPorta");
    eproxyUsuario = linha("eproxyUsuario");
    eproxySenha = linha("eproxySenha");
    eproxySenha->setEchoMode(QLineEdit::Password);
    cproxyTipo = new QComboBox;
    cproxyTipo->setObjectName(QStringLiteral("cproxyTipo"));
    cproxyTipo->addItems(tiposProxyFtp());
    // The last field of the page is watched by the event filter, since leaving it applies the
    // settings.
    cproxyTipo->installEventFilter(this);
    auto* proxy = new QFormLayout;
    proxy->addRow(QStringLiteral("Host:"), eproxyHost);
    proxy->addRow(QStringLiteral("Port:"), eproxyPorta);
    proxy->addRow(QStringLiteral("UserName:"), eproxyUsuario);
    proxy->addRow(QStringLiteral("Password:"), eproxySenha);
    proxy->addRow(QStringLiteral("ProxyType:"), cproxyTipo);
    auto* nota = new QLabel(QStringLiteral("O endereço e a porta do servidor proxy estão nas configurações de rede "
                                           "(conexões / proxy) do navegador de internet."));
    nota->setWordWrap(true);
    return coluna({caixaGrupo(QStringLiteral("Conexão"), conexao),
                   caixaGrupo(QStringLiteral("Configuração do Servidor Proxy"), proxy), nota});
}

// Builds the three table imports. They share one handler and differ in the function called and in
// the kind of message shown.
QWidget* Tfrmconfig::criarImposto() {
    auto* ncm = new QPushButton(QStringLiteral("Importar NCM"));
    auto* cest = new QPushButton(QStringLiteral("Importar CEST"));
    auto* cfop = new QPushButton(QStringLiteral("Importar CFOP"));
    ncm->setObjectName(QStringLiteral("bimportarNcm"));
    cest->setObjectName(QStringLiteral("bimportarCest"));
    cfop->setObjectName(QStringLiteral("bimportarCfop"));
    using Importacao = int (*)(db::Conexao&, const QString&);
    // the CFOP import answers in a plain message box, the other two in the
    // program's own dialog
    const auto ligar = [this](QPushButton* b, Importacao importar, bool caixaSimples) {
        // Asks for a file, imports it on a connection of its own and reports the outcome. It does
        // not go through ferramenta because the error text and its dialog differ here. The
        // function pointer and the flag are captured by value, as ligar's parameters are gone when
        // the button is pressed.
        connect(b, &QPushButton::clicked, this, [importar, caixaSimples] {
            const QString programa = QStringLiteral("Ombrisa");
            const auto nome = dialogos().escolherArquivo(QStringLiteral("Selecione o Arquivo"), QString(), false);
            if (!nome)
                return;
            try {
                db::Conexao propria{db::Modo::Explicito};
                propria.abrir(frmmodulo().Conexao.parametros());
                importar(propria, *nome);
            } catch (const std::exception& e) {
                const QString texto = QStringLiteral("Erro: ") + textoErro(e);
                if (caixaSimples)
                    dialogos().erro(programa, texto);
                else
                    dialogos().ExibirDialogo(texto, programa, 1);
                return;
            }
            if (caixaSimples)
                dialogos().informacao(programa, QStringLiteral("Processo concluído com sucesso!"));
            else
                dialogos().ExibirDialogo(QStringLiteral("Processo concluído com sucesso!"), programa, 2);
        });
    };
    ligar(ncm, &fiscal::importarNcm, false);
    ligar(cest, &fiscal::importarCest, false);
    ligar(cfop, &fiscal::importarCfop, true);
    return coluna({ncm, cest, cfop});
}

// Builds the product catalogue's export and import. Both run through ferramenta, apart from what
// the screen has pending.
QWidget* Tfrmconfig::criarImportarExportar() {
    auto* g = new QHBoxLayout;
    auto* importar = new QPushButton(QStringLiteral("Importar Cadastro"));
    auto* exportar = new QPushButton(QStringLiteral("Exportar Cadastro"));
    importar->setObjectName(QStringLiteral("bimportarCadastro"));
    exportar->setObjectName(QStringLiteral("bexportarCadastro"));
    const QString programa = QStringLiteral("Ombrisa");
    connect(exportar, &QPushButton::clicked, this, [programa] {
        const auto nome = dialogos().escolherArquivo(QStringLiteral("Exportar Cadastro"), QString(), true);
        if (!nome)
            return;
        // The extension is appended to the chosen name, so "lista" becomes "lista.ombri". The
        // dialog reports success only if no exception was raised.
        if (ferramenta([&](db::Conexao& c) { produtos::exportarCatalogo(c, *nome + QStringLiteral(".ombri")); }))
            dialogos().ExibirDialogo(QStringLiteral("Processo concluído."), programa, 2);
    });
    connect(importar, &QPushButton::clicked, this, [programa] {
        const auto nome = dialogos().escolherArquivo(QStringLiteral("Selecione o Arquivo"), QString(), false);
        if (!nome)
            return;
        if (!QFile::exists(*nome)) {
            dialogos().ExibirDialogo(QStringLiteral("Arquivo não encontrada."), programa, 1);
            return;
        }
        produtos::ResultadoCatalogo r;
        // Errors come in two kinds: an exception stops the import and is shown by ferramenta,
        // while faulty entries are counted in r and reported in the closing message.
        if (ferramenta([&](db::Conexao& c) { r = produtos::importarCatalogo(c, *nome); }))
            dialogos().ExibirDialogo(QStringLiteral("Processo concluído. Com %1 Erros.").arg(r.erros), programa, 2);
    });
    for (QPushButton* b : {importar, exportar})
        g->addWidget(b);
    return coluna({caixaGrupo(QStringLiteral("Cadastro de Produtos"), g)});
}

// Spreads a set of values over the registered controls, each treated according to its type. A
// column missing from v counts as null, so its control is cleared. valoresDaTela is the
// counterpart, and a new kind of control has to be added to both.
void Tfrmconfig::mostrarValores(const ValoresConfig& v) {
    for (auto it = campos_.cbegin(); it != campos_.cend(); ++it) {
        const QVariant valor = v.value(it.key());
        QWidget* w = it.value();
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setText(valor.toString());
            // An edit cannot show the difference between null and an empty text, so the fact is
            // remembered on the control for valoresDaTela.
            e->setProperty("nulo", !valor.isValid());
        } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
            c->setChecked(valor.toInt() == 1);
        } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
            s->setValue(valor.toInt());
        } else if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) {
            d->setValue(valor.toDouble());
        } else if (auto* l = qobject_cast<QComboBox*>(w)) {
            if (colunasPosicao_.contains(it.key())) {
                // the stored position; one outside the list selects nothing
                const int p = valor.isValid() ? valor.toInt() : -1;
                l->setCurrentIndex(p >= 0 && p < l->count() ? p : -1);
            } else {
                // A null value looks for an empty text: it selects the blank entry where the list
                // has one, as TIPO_DUPLICATA does, and otherwise ends with no selection.
                int i = l->findText(valor.toString());
                if (i < 0 && !valor.toString().isEmpty()) {
                    // a value outside the list is kept as it is
                    l->addItem(valor.toString());
                    i = l->count() - 1;
                }
                l->setCurrentIndex(i);
            }
        }
    }
    for (auto it = grupos_.cbegin(); it != grupos_.cend(); ++it) {
        QButtonGroup* g = it.value();
        const QVariant valor = v.value(it.key());
        // A number without a button gives null as well, so an unknown stored value is treated like
        // a missing one.
        QAbstractButton* b = valor.isValid() ? g->button(valor.toInt()) : nullptr;
        if (b) {
            b->setChecked(true);
        } else {
            // An exclusive group does not let its checked button be unchecked, so the rule is
            // lifted while the buttons are cleared and then set again.
            g->setExclusive(false);
            for (QAbstractButton* x : g->buttons())
                x->setChecked(false);
            g->setExclusive(true);
        }
    }
}

// Reads the controls back into one value per column, in the form mostrarValores shows them. It
// serves twice: as the baseline kept in carregados_ and as the current state compared with it, so
// both sides have the same types.
ValoresConfig Tfrmconfig::valoresDaTela() const {
    ValoresConfig v;
    for (auto it = campos_.cbegin(); it != campos_.cend(); ++it) {
        QWidget* w = it.value();
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // An empty edit goes back as null if it was loaded from null, or was marked so by the
            // logo's delete button. A field that held text and was emptied by the user gives an
            // empty text. For example, null stays null even when something was typed and erased
            // again.
            v.insert(it.key(), e->text().isEmpty() && e->property("nulo").toBool() ? QVariant() : QVariant(e->text()));
        } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
            v.insert(it.key(), c->isChecked() ? 1 : 0);
        } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
            v.insert(it.key(), s->value());
        } else if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) {
            v.insert(it.key(), d->value());
        } else if (auto* l = qobject_cast<QComboBox*>(w)) {
            if (colunasPosicao_.contains(it.key()))
                v.insert(it.key(), l->currentIndex());  // no selection stores -1
            else
                v.insert(it.key(), l->currentIndex() < 0 ? QVariant() : QVariant(l->currentText()));
        }
    }
    // an option group with nothing checked leaves its column unchanged
    for (auto it = grupos_.cbegin(); it != grupos_.cend(); ++it)
        if (it.value()->checkedId() != -1)
            v.insert(it.key(), it.value()->checkedId());
    return v;
}

ValoresConfig Tfrmconfig::alterados() const {
    // Only what the user changed is written, so that a value the controls
    // cannot show exactly (more decimals, a number out of a box's range) is
    // not rewritten by a save; the lists and option groups are always copied.
    const ValoresConfig agora = valoresDaTela();
    ValoresConfig r;
    // A plain field takes part if it differs from the baseline. Changing only the penalty from 2
    // to 3 writes that column plus the lists by position and the option groups, while a check box
    // left alone is not sent.
    for (auto it = agora.cbegin(); it != agora.cend(); ++it)
        if (colunasPosicao_.contains(it.key()) || grupos_.contains(it.key()) || carregados_.value(it.key()) != it.value())
            r.insert(it.key(), it.value());
    return r;
}

// Shows the FTP settings. Unlike the database values they have no baseline: what the controls hold
// is what aplicar writes.
void Tfrmconfig::mostrarFtp(const ConfigFtp& c) {
    eftp->setText(c.ftp);
    eporta->setText(c.port);
    eusuario->setText(c.usuario);
    esenha->setText(c.senha);
    // A value that is neither S nor N falls back to the blank entry, since -1 is raised to 0.
    cpassivo->setCurrentIndex(std::max(0, cpassivo->findText(c.passivo)));
    esalvarS->setText(c.salvarS);
    esalvarF->setText(c.salvarF);
    eproxyHost->setText(c.proxyHost);
    eproxyPorta->setText(c.proxyPort);
    eproxyUsuario->setText(c.proxyUserName);
    eproxySenha->setText(c.proxyPassword);
    int i = cproxyTipo->findText(c.proxyTipo);
    // A proxy type unknown to the list is added to it and selected, so applying the screen writes
    // it back unchanged.
    if (i < 0) {
        cproxyTipo->addItem(c.proxyTipo);
        i = cproxyTipo->count() - 1;
    }
    cproxyTipo->setCurrentIndex(i);
    if (c.senhaIlegivel)
        dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Uma senha gravada em FTPConfig.ini não pôde ser lida "
                                                                    "nesta instalação. Digite-a de novo e aplique."));
}

// Starts from a fresh ConfigFtp and copies the controls one by one. A field added to the file must
// be added here and in mostrarFtp, or applying would write its default value.
ConfigFtp Tfrmconfig::ftpDaTela() const {
    ConfigFtp c;
    c.ftp = eftp->text();
    c.port = eporta->text();
    c.usuario = eusuario->text();
    c.senha = esenha->text();
    c.passivo = cpassivo->currentText();
    c.salvarS = esalvarS->text();
    c.salvarF = esalvarF->text();
    c.proxyHost = eproxyHost->text();
    c.proxyPort = eproxyPorta->text();
    c.proxyUserName = eproxyUsuario->text();
    c.proxyPassword = eproxySenha->text();
    c.proxyTipo = cproxyTipo->currentText();
    return c;
}

// Copies emitenteAtual_ to the company page. With no company on record the fields are blank and
// the edit button is disabled, so alterarEmitente has a record to work on.
void Tfrmconfig::mostrarEmitente() {
    const Emitente e = emitenteAtual_.value_or(Emitente{});
    const QHash<QString, QString> valores = {
        {QStringLiteral("CODIGO"), e.codigo}, {QStringLiteral("NOME"), e.nome}, {QStringLiteral("FANTASIA"), e.fantasia},
        {QStringLiteral("ENDERECO"), e.endereco}, {QStringLiteral("BAIRRO"), e.bairro}, {QStringLiteral("CIDADE"), e.cidade},
        {QStringLiteral("CEP"), e.cep}, {QStringLiteral("CNPJ"), e.cnpj}, {QStringLiteral("IE"), e.ie},
        {QStringLiteral("EMAIL"), e.email}, {QStringLiteral("HOMEPAGE"), e.homepage},
        {QStringLiteral("RESPONSAVEL"), e.responsavel}, {QStringLiteral("CELULAR"), e.celular},
        {QStringLiteral("TELEFONE"), e.telefone}, {QStringLiteral("COD_MUNICIPIO_IBGE"), e.codMunicipioIbge},
        {QStringLiteral("IBGE"), e.ibge}, {QStringLiteral("INSC_MUNICIPAL"), e.inscMunicipal},
        {QStringLiteral("EMAIL_FINANCEIRO"), e.emailFinanceiro}};
    // The loop goes over the controls, so an edit whose column is missing from valores is shown
    // empty. A new field needs its entry in valores and its line in emitenteDaTela.
    for (auto it = emitente.cbegin(); it != emitente.cend(); ++it)
        it.value()->setText(valores.value(it.key()));
    // A state that is not in the list leaves nothing selected, and emitenteDaTela then reads an
    // empty text.
    emitenteUf->setCurrentIndex(emitenteUf->findText(e.uf));
    balterarEmitente->setEnabled(emitenteAtual_.has_value());
}

Emitente Tfrmconfig::emitenteDaTela() const {
    // Starting from the loaded record keeps what the page has no edit for or does not read back,
    // such as the code and the logo.
    Emitente e = emitenteAtual_.value_or(Emitente{});
    auto t = [this](const char* c) { return emitente.value(QString::fromLatin1(c))->text(); };
    e.nome = t("NOME");
    e.fantasia = t("FANTASIA");
    e.endereco = t("ENDERECO");
    e.bairro = t("BAIRRO");
    e.cidade = t("CIDADE");
    e.uf = emitenteUf->currentText();
    e.cep = t("CEP");
    e.cnpj = t("CNPJ");
    e.ie = t("IE");
    e.email = t("EMAIL");
    e.homepage = t("HOMEPAGE");
    e.responsavel = t("RESPONSAVEL");
    e.celular = t("CELULAR");
    e.telefone = t("TELEFONE");
    e.codMunicipioIbge = t("COD_MUNICIPIO_IBGE");
    e.ibge = t("IBGE");
    e.inscMunicipal = t("INSC_MUNICIPAL");
    e.emailFinanceiro = t("EMAIL_FINANCEIRO");
    return e;
}

// One button does two jobs. The first press opens the panel and turns the caption into "Gravar";
// the second posts the record and closes the panel again. editandoEmitente_ tells the two states
// apart and also allows the city search on leaving an empty field.
void Tfrmconfig::alterarEmitente() {
    if (!emitenteAtual_)
        return;
    if (!editandoEmitente_) {
        editandoEmitente_ = true;
        painelEmitente->setEnabled(true);
        balterarEmitente->setText(QStringLiteral("Gravar"));
        bcancelarEmitente->setEnabled(true);
        emitente.value(QStringLiteral("NOME"))->setFocus();
        return;
    }
    // posted into the main connection's transaction: the screen's
    // "Gravar" or "Aplicar" commits it, its "Cancelar" discards it
    Tfrmmodulo& m = frmmodulo();
    try {
        const Emitente e = emitenteDaTela();
        // The copy read earlier goes along with the new one as the state before the edit. If the
        // record was altered elsewhere meanwhile, the exception handled below brings the current
        // data back.
        gravarEmitente(m.Conexao, e, *emitenteAtual_);
        // The posted record becomes the starting point of the next edit, and the module's own
        // copies are refreshed so the rest of the program sees it.
        emitenteAtual_ = e;
        m.carregarEmitente();
    } catch (const RegistroAlterado& ex) {
        // the other workstation's data stays; the tab shows it again
        dialogos().aviso(QStringLiteral("Atenção"), ex.texto());
        cancelarEmitente();
        return;
    } catch (const std::exception& ex) {
        dialogos().erro(QStringLiteral("Erro"), textoErro(ex));
        // After an ordinary failure the panel stays open with what was typed, so the user can
        // correct it and press the button again.
        return;
    }
    editandoEmitente_ = false;
    painelEmitente->setEnabled(false);
    balterarEmitente->setText(QStringLiteral("Alterar"));
    bcancelarEmitente->setEnabled(false);
}

// Ends the edit and shows what the database holds, read through the main connection, so a change
// posted earlier but not yet committed is included. If the reading fails, the error is shown and
// the copy in memory is displayed instead.
void Tfrmconfig::cancelarEmitente() {
    editandoEmitente_ = false;
    try {
        emitenteAtual_ = lerEmitente(frmmodulo().Conexao);
    } catch (const std::exception& ex) {
        dialogos().erro(QStringLiteral("Erro"), textoErro(ex));
    }
    mostrarEmitente();
    painelEmitente->setEnabled(false);
    balterarEmitente->setText(QStringLiteral("Alterar"));
    bcancelarEmitente->setEnabled(false);
}

// Fills the city, its two codes and the state from the city search. The shared search text is
// emptied first, so the dialog does not start from what another screen left there. Closing it
// without a choice changes nothing.
void Tfrmconfig::escolherCidade() {
    Tfrmmodulo& m = frmmodulo();
    m.vsql_localizar.clear();
    if (!localizar<cadastros::Tfrmxloc_cidade>(this))
        return;
    // The slots are set by the dialog and are overwritten by the next search, so they are copied
    // at once.
    emitente.value(QStringLiteral("COD_MUNICIPIO_IBGE"))->setText(m.vretorno6);
    emitente.value(QStringLiteral("IBGE"))->setText(m.vretorno5);
    emitente.value(QStringLiteral("CIDADE"))->setText(m.vretorno2);
    emitenteUf->setCurrentIndex(emitenteUf->findText(m.vretorno3));
    emitente.value(QStringLiteral("CIDADE"))->setFocus();
}

// Puts the chosen CFOP and its description into the two columns named by the caller. Both must be
// registered as edits, since the casts are not checked.
void Tfrmconfig::escolherCfop(const char* codigo, const char* natureza) {
    if (!fiscal::localizarCfop(this, fiscal::DirecaoCfop::Todas))
        return;
    static_cast<QLineEdit*>(campos_.value(QString::fromLatin1(codigo)))->setText(frmmodulo().vretorno1);
    static_cast<QLineEdit*>(campos_.value(QString::fromLatin1(natureza)))->setText(frmmodulo().vretorno2);
}

// The client counterpart of escolherCfop: the same two slots, filled by the client search. It is
// reached from the search button and from eventFilter when an empty code field is left.
void Tfrmconfig::escolherCliente(const char* codigo, const char* nome) {
    if (!localizar<cadastros::Tfrmxloc_cliente>(this))
        return;
    static_cast<QLineEdit*>(campos_.value(QString::fromLatin1(codigo)))->setText(frmmodulo().vretorno1);
    static_cast<QLineEdit*>(campos_.value(QString::fromLatin1(nome)))->setText(frmmodulo().vretorno2);
}

// The save shared by gravar and aplicar. It writes the changed settings and commits the main
// connection, which also confirms a company record posted before by alterarEmitente. On failure it
// reports the error, leaves the screen open and keeps the old baseline, so the same changes are
// tried again next time.
bool Tfrmconfig::gravarLinha() {
    Tfrmmodulo& m = frmmodulo();
    try {
        gravarValoresConfig(m.Conexao, alterados());
        m.Conexao.confirmar();
        // The local database is confirmed after the main one, and only where this installation has
        // it open.
        if (m.ConexaoLocal.aberta())
            m.ConexaoLocal.confirmar();
    } catch (const std::exception& e) {
        dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return false;
    }
    // What was just saved is the new baseline; otherwise a second "Aplicar" would send the same
    // fields once more.
    carregados_ = valoresDaTela();
    return true;
}

// Saves the settings and closes the screen. A failed save keeps it open. The FTP page is not part
// of this path; aplicar is what writes its file.
bool Tfrmconfig::gravar() {
    if (!gravarLinha())
        return false;
    // The printer port is copied to the module by hand, so the next printout uses it without a
    // restart. The text is read as a Qt property because campos_ holds plain widgets.
    frmmodulo().vporta_impressora = campos_.value(QStringLiteral("VENDA_PORTA_IMPRESSORA"))->property("text").toString();
    fechando_ = true;
    accept();
    return true;
}

// Saves without closing, then makes the running program take up the new settings and writes the
// FTP file. The second step comes after the commit: if it fails, false is returned and the error
// shown, but the database keeps what was saved.
bool Tfrmconfig::aplicar() {
    if (!gravarLinha())
        return false;
    try {
        frmmodulo().aplicarConfiguracoes();
        gravarConfigFtp(arquivoConfigFtp(), ftpDaTela());
    } catch (const std::exception& e) {
        dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return false;
    }
    return true;
}

// Discards what the screen has pending on the main connection, such as a company record posted but
// not committed. Values already committed by "Aplicar" are not touched. The screen closes even
// when the rollback reports an error.
void Tfrmconfig::cancelar() {
    Tfrmmodulo& m = frmmodulo();
    try {
        m.Conexao.desfazer();
        // the emitting company's copies follow what the database keeps
        m.carregarEmitente();
    } catch (const std::exception& e) {
        dialogos().erro(QStringLiteral("Erro"), textoErro(e));
    }
    // Set before closing, and QDialog's version is called directly: going through the override
    // below would lead back here.
    fechando_ = true;
    QDialog::reject();
}

void Tfrmconfig::reject() {
    // Esc and the close button are "Cancelar"
    if (!fechando_)
        cancelar();
}

// Watches the edits and the proxy list. Edits get the Enter key, the focus colour and, for some
// empty fields, a search on leaving; the proxy list applies the settings. Apart from Enter, events
// go on to their normal handling.
bool Tfrmconfig::eventFilter(QObject* o, QEvent* e) {
    if (o == cproxyTipo && e->type() == QEvent::FocusOut) {
        // Only a move by Tab, Shift+Tab or mouse counts as leaving. Losing the focus to the list's
        // own popup or to another window must not apply the settings.
        const auto motivo = static_cast<QFocusEvent*>(e)->reason();
        if (motivo == Qt::TabFocusReason || motivo == Qt::BacktabFocusReason || motivo == Qt::MouseFocusReason) {
            aplicar();
            bgravar->setFocus();
        }
        return false;
    }
    if (auto* l = qobject_cast<QLineEdit*>(o)) {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                // Enter acts like Tab. Returning true stops the event here, so the dialog does not
                // also treat it as its default key.
                focusNextChild();
                return true;
            }
        } else if (e->type() == QEvent::FocusIn && !l->isReadOnly()) {
            // The colour is laid over a copy of the edit's own palette. Read-only edits are left
            // out because nothing can be typed into them.
            QPalette p = l->palette();
            p.setColor(QPalette::Base, kCorFoco);
            l->setPalette(p);
        } else if (e->type() == QEvent::FocusOut) {
            // An empty palette removes the override, so the edit inherits its colours again
            // instead of being fixed to a remembered one.
            l->setPalette(QPalette());
            const auto motivo = static_cast<QFocusEvent*>(e)->reason();
            const bool saiu = motivo == Qt::TabFocusReason || motivo == Qt::BacktabFocusReason
                              || motivo == Qt::MouseFocusReason;
            // Leaving the city empty opens the city search, but only during an edit of the
            // company; at other times the field just shows data.
            if (saiu && l->text().isEmpty() && l == emitente.value(QStringLiteral("CIDADE")) && editandoEmitente_)
                escolherCidade();
            // The same help for the three client codes of the industrial notes. Each pair names
            // the code and the description that escolherCliente fills; a field with text in it is
            // left without a search.
            for (const auto& [codigo, nome] : {std::pair{"IND_CLIE_ENTRADA", "IND_CLIE_ENTRADA_DESC"},
                                               std::pair{"IND_CLIE_SAIDA", "IND_CLIE_SAIDA_DESC"},
                                               std::pair{"IND_CLIE_PERDA", "IND_CLIE_PERDA_DESC"}})
                if (saiu && l->text().isEmpty() && l == campos_.value(QString::fromLatin1(codigo)))
                    escolherCliente(codigo, nome);
        }
    }
    return QDialog::eventFilter(o, e);
}

// Defined here instead of in the class because the includes above make the type behind DUVoNFe1_
// complete, which its destruction requires.
Tfrmconfig::~Tfrmconfig() = default;

// Lets the user choose the digital certificate and puts its serial number in the read-only field;
// it is stored with the next save like other settings.
void Tfrmconfig::escolherCertificado() {
    try {
        // The NF-e object is created at the first use and kept for later ones, so opening the
        // screen does not pay for it. The certificate source, the password from the program's ini
        // file and the dialogs are set up before the selection starts.
        if (!DUVoNFe1_) {
            DUVoNFe1_ = std::make_unique<nfe::TDUVoNFe>();
            nfe::ConfigurarCertificadosDoSistema(DUVoNFe1_->SSL);
            DUVoNFe1_->SSL.DefinirSenha(lerConfigExe(arquivoIniPrograma()).certificadoSenha);
            nfe::ui::ligarDialogos(DUVoNFe1_->SSL, this);
        }
        // An empty serial number means nothing was chosen, and the number already in the field
        // stays.
        const QString serie = DUVoNFe1_->SSL.SelecionarCertificado();
        if (!serie.isEmpty())
            static_cast<QLineEdit*>(campo(QStringLiteral("NFE_CERTIFICADO")))->setText(serie);
    } catch (const std::exception& e) {
        // The NF-e library has an error type of its own, which textoErro does not know, so its
        // message is taken here; other exceptions are read in the local encoding.
        const auto* nfeErro = dynamic_cast<const nfe::Erro*>(&e);
        dialogos().erro(QStringLiteral("Erro"), nfeErro ? nfeErro->mensagem() : QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace core
