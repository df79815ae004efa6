/*
 * Runs the sales reports dialog: it collects a report choice, a period and filters, reads the rows
 * and either previews a document or writes a spreadsheet. Both buttons take the same path:
 * pedido() turns the fields into a request, preparar() checks it, asks what the report still needs
 * and reads the datasets, and the button's own method then renders them and logs the run. The
 * chosen index of cbrelatorio drives the rest, from the filters on view to the questions asked.
 * The lookups and the preview are function members with defaults set in the constructor, so a
 * caller can replace them before use.
 */
#include "vendas_admin/ui/lista_venda2.h"

#include "cadastros/ui/xloc_cliente.h"
#include "cadastros/ui/xloc_fornecedor.h"
#include "cadastros/ui/xloc_funcionario.h"
#include "caixa/fluxo_caixa.h"
#include "caixa/ui/apoio_telas.h"
#include "core/dialogos.h"
#include "core/inicializacao.h"
#include "core/logs.h"
#include "core/texto.h"
#include "core/modulo.h"
#include "core/multiloja.h"
#include "core/ui/campos.h"
#include "core/ui/multiloja_selecao.h"
#include "cadastros/ui/xloc_fiscal.h"
#include "platform/ui/visualizador.h"
#include "produtos/ui/localizar_produtos.h"
#include "produtos/ui/xloc_produto.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vendas_admin {

namespace {

// The combo is made without a parent; it gets one when the form that holds it joins the dialog's
// layout. The object name lets code outside the class find the field.
QComboBox* lista(const QStringList& itens, const char* nome) {
    auto* c = new QComboBox;
    c->setObjectName(QString::fromLatin1(nome));
    c->addItems(itens);
    c->setMinimumWidth(340);
    return c;
}

QComboBox* listaEscolha(const char* nome) { return lista({QStringLiteral("TODOS"), QStringLiteral("SELECIONAR")}, nome); }

// The stores checked in the store selection, each by its database; none when
// the selection was closed without confirming.
std::optional<std::vector<db::Parametros>> lojasDoPrograma(QWidget* pai) {
    // Outside multi-store mode no window opens, and the empty result sends preparar() to the
    // dialog's own connection.
    core::EstadoMultiloja& estado = core::estadoMultiloja();
    if (!estado.multiloja)
        return std::nullopt;
    core::Tfrmmultiloja_selecao selecao(pai);
    selecao.AddQuery(core::RegistroReplicado{}, core::tdtler, QString(), QString());
    // The selection lives in shared program state, so what an earlier run left there must go
    // before the window opens; otherwise old stores could count as chosen now.
    estado.multiloja_cnpjs_sel.clear();
    if (selecao.exec() != QDialog::Accepted || estado.multiloja_cnpjs_sel.isEmpty())
        return std::nullopt;
    core::Tfrmmodulo& m = core::frmmodulo();
    // The same configured host, or an empty text when none is set, serves every store; what
    // differs between entries is the database name worked out from the store's CNPJ.
    const QString host = m.config.host.value_or(QString());
    std::vector<db::Parametros> lojas;
    for (const QString& cnpj : estado.multiloja_cnpjs_sel)
        lojas.push_back(core::parametrosBanco(host, core::nomeBancoNoServidor(host, core::arquivoBancoLoja(cnpj)), m.config));
    return lojas;
}

// One bit per filter field, so a report's set of fields fits in an int: kVendasRecebimento gives
// fCliente | fVendedor, which is 1 + 2 = 3. A new filter needs an unused bit and an entry in the
// table of mostrarFiltros().
enum Filtro {
    fCliente = 1 << 0, fVendedor = 1 << 1, fProduto = 1 << 2, fGrupo = 1 << 3, fFornecedor = 1 << 4,
    fMarca = 1 << 5, fCst = 1 << 6, fCaixa = 1 << 7, fForma = 1 << 8, fSituacao = 1 << 9,
    fSerial = 1 << 10, fBaixados = 1 << 11,
};

// The fields each report shows: those whose conditions it applies. The
// conditional items and the reports after the per-day one have no rule.
std::optional<int> filtrosDoRelatorio(int relatorio) {
    // Zero and no value differ: 0, as for kResumoRecebimento, hides the whole set of filters,
    // while no value makes mostrarFiltros() leave the fields as the previous report had them.
    switch (relatorio) {
    case kSintetica:
        return fCliente | fVendedor | fCaixa | fForma | fSituacao;
    case kAnalitica:
        return fCliente | fVendedor | fProduto | fSituacao;
    case kVendasProdutos:
        return fCliente | fVendedor | fProduto | fGrupo | fFornecedor | fMarca | fCst | fSituacao | fSerial | fBaixados;
    case kResumoProdutos:
        return fCliente | fVendedor | fProduto | fSituacao | fBaixados;
    case kResumoVendedor:
        return fCliente | fVendedor | fCaixa | fForma;
    case kVendasComissao:
        return fCliente | fVendedor | fProduto | fGrupo | fForma | fSerial;
    case kVendasRecebimento:
        return fCliente | fVendedor;
    case kResumoRecebimento:
        return 0;
    case kCurvaABC:
        return fCliente | fVendedor | fProduto | fMarca;
    case kComissao:
    case kMetas:
        return fVendedor;
    case kProdutosPorDia:
        return fCliente | fVendedor | fProduto | fGrupo | fFornecedor | fMarca | fSituacao | fSerial;
    default:
        return std::nullopt;
    }
}

}  // namespace

// The order matters here: fields first, then the form joins the dialog, then the lookups are wired
// and the visibility is set. The environment holds references to connections, which must outlive
// the dialog.
Tfrmlista_venda2::Tfrmlista_venda2(AmbienteRelatorioVenda ambiente, QWidget* pai) : QDialog(pai), a_(ambiente) {
    setObjectName(QStringLiteral("frmlista_venda2"));
    setWindowTitle(QStringLiteral("VENDAS | Relatórios"));
    mostrar = [this](const platform::Documento& doc) { platform::visualizarRelatorio(this, doc, windowTitle()); };
    escolherCliente = [](QWidget* p) { return core::escolhaDaPesquisa<cadastros::Tfrmxloc_cliente>(p); };
    escolherVendedor = [](QWidget* p) { return core::escolhaDaPesquisa<cadastros::Tfrmxloc_Funcionario>(p); };
    escolherProduto = [](QWidget* p) { return core::escolhaDaPesquisa<produtos::Tfrmxloc_produto>(p); };
    escolherGrupo = [](QWidget* p) { return core::escolhaDaPesquisa<produtos::Tfrmxloc_grupo>(p); };
    // The subgroup lookup takes the group's code as a second argument, unlike the other lookups,
    // and is narrowed to that group.
    escolherSubgrupo = [](QWidget* p, const QString& grupo) {
        return core::escolhaDaPesquisa<produtos::Tfrmxloc_subgrupo>(
            p, [grupo](produtos::Tfrmxloc_subgrupo& d) { d.restringirAoGrupo(grupo); });
    };
    escolherFornecedor = [](QWidget* p) { return core::escolhaDaPesquisa<cadastros::Tfrmxloc_fornecedor>(p); };
    escolherMarca = [](QWidget* p) { return core::escolhaDaPesquisa<produtos::Tfrmxloc_marca>(p); };
    escolherCst = [](QWidget* p) { return core::escolhaDaPesquisa<fiscal::Tfrmxloc_cst>(p); };
    escolherLojas = lojasDoPrograma;

    auto* raiz = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form_ = form;
    cbrelatorio = lista(relatoriosVenda(), "cbrelatorio");
    form->addRow(QStringLiteral("Relatório: "), cbrelatorio);
    form->addRow(new QLabel(QStringLiteral("Período:")));
    // both ends start on the general desk's business day
    QDate dia;
    // A failed read of the desk's date must not keep the dialog from opening, so today's date
    // stands in and no message appears.
    try {
        dia = caixa::dataCaixaGeral(a_.Conexao);
    } catch (const std::exception&) {
        dia = QDate::currentDate();
    }
    // The two date fields are created by this call; nothing may use edatai or edataf before it.
    caixa::camposPeriodo(form, dia, edatai, edataf);
    edatai->setObjectName(QStringLiteral("edatai"));
    edataf->setObjectName(QStringLiteral("edataf"));
    cbcliente = listaEscolha("cbcliente");
    cbvendedor = listaEscolha("cbvendedor");
    cbproduto = listaEscolha("cbproduto");
    cbgrupo = listaEscolha("cbgrupo");
    cbsubgrupo = listaEscolha("cbsubgrupo");
    cbfornecedor = listaEscolha("cbfornecedor");
    cbmarca = listaEscolha("cbmarca");
    cbcst = listaEscolha("cbcst");
    ecaixa = new QSpinBox;
    ecaixa->setObjectName(QStringLiteral("ecaixa"));
    ecaixa->setRange(0, 999999);
    cbforma = lista(formasPagamentoVenda(), "cbforma");
    cbsituacao = lista(situacoesVenda(), "cbsituacao");
    // On a list that cannot be edited, setCurrentText selects a matching entry and does nothing
    // when there is none, so this text must stay equal to one of situacoesVenda().
    cbsituacao->setCurrentText(QStringLiteral("ATIVAS"));
    form->addRow(QStringLiteral("Cliente:"), cbcliente);
    form->addRow(QStringLiteral("Vendedor:"), cbvendedor);
    form->addRow(QStringLiteral("Produto:"), cbproduto);
    form->addRow(QStringLiteral("Grupo:"), cbgrupo);
    lsubgrupo = new QLabel(QStringLiteral("Subgrupo:"));
    form->addRow(lsubgrupo, cbsubgrupo);
    form->addRow(QStringLiteral("Fornecedor:"), cbfornecedor);
    form->addRow(QStringLiteral("Marca:"), cbmarca);
    form->addRow(QStringLiteral("CST"), cbcst);
    form->addRow(QStringLiteral("Caixa:"), ecaixa);
    form->addRow(QStringLiteral("Forma Pgto:"), cbforma);
    form->addRow(QStringLiteral("Situação:"), cbsituacao);
    cserial = new QCheckBox(QStringLiteral("Produtos Com Serial"));
    cserial->setObjectName(QStringLiteral("cserial"));
    cbaixados = new QCheckBox(QStringLiteral("Produtos Baixados e Não Baixados"));
    cbaixados->setObjectName(QStringLiteral("cbaixados"));
    // The check boxes take whole rows and have no label of their own, which is why
    // mostrarFiltros() tests the label it gets from the form.
    form->addRow(cserial);
    form->addRow(cbaixados);
    lsubgrupo->hide();
    cbsubgrupo->hide();
    // From here on the dialog owns the fields of the form. Showing one of them before this would
    // open it as a window of its own.
    raiz->addLayout(form);
    raiz->addStretch();
    caixa::rodapeVisualizar(raiz, bvisualizar, bfechar);
    bexcel = new QPushButton(QStringLiteral("Visualizar em Excel"));
    bexcel->setObjectName(QStringLiteral("bexcel"));
    // The footer was the last thing added to raiz, so it is fetched as the last item to put the
    // spreadsheet button just before bfechar. Anything added to raiz in between would break this
    // lookup.
    if (auto* rodape = qobject_cast<QBoxLayout*>(raiz->itemAt(raiz->count() - 1)->layout()))
        rodape->insertWidget(rodape->indexOf(bfechar), bexcel);

    // a lookup set by a test after construction is the one used
    const auto ligar = [this](QComboBox* c, Escolha Tfrmlista_venda2::*escolha) {
        core::filtroSelecionar(c, [this, escolha] { return (this->*escolha) ? (this->*escolha)(this) : std::nullopt; });
    };
    // Pointers to members are passed, not the functions themselves, so the member is read at the
    // moment of the choice. An empty function counts as a lookup that chose nothing.
    ligar(cbcliente, &Tfrmlista_venda2::escolherCliente);
    ligar(cbvendedor, &Tfrmlista_venda2::escolherVendedor);
    ligar(cbproduto, &Tfrmlista_venda2::escolherProduto);
    ligar(cbfornecedor, &Tfrmlista_venda2::escolherFornecedor);
    ligar(cbmarca, &Tfrmlista_venda2::escolherMarca);
    ligar(cbcst, &Tfrmlista_venda2::escolherCst);
    // the subgroup field is there while a group chosen through the lookup is
    core::filtroSelecionar(cbgrupo, [this] {
        // Closing the group lookup without a choice also clears the flag, so the subgroup row goes
        // away again. The flag must be set before mostrarSubgrupo() reads it.
        const std::optional<QString> g = escolherGrupo ? escolherGrupo(this) : std::nullopt;
        subgrupoEscolhido_ = g.has_value();
        mostrarSubgrupo();
        return g;
    });
    core::filtroSelecionar(cbsubgrupo, [this] {
        // The group entry is the code followed by the name, and its first six characters are
        // passed as the code: "000012 BEBIDAS" gives "000012".
        return escolherSubgrupo ? escolherSubgrupo(this, cbgrupo->currentText().left(6)) : std::nullopt;
    });
    edatai->installEventFilter(this);
    edataf->installEventFilter(this);
    // Called by hand because the first report is already selected and no index change will
    // announce it.
    mostrarFiltros(cbrelatorio->currentIndex());
    connect(cbrelatorio, &QComboBox::currentIndexChanged, this, [this](int r) { mostrarFiltros(r); });
    connect(bvisualizar, &QPushButton::clicked, this, [this] { visualizar(); });
    connect(bexcel, &QPushButton::clicked, this, [this] { visualizarExcel(); });
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    auto* fechar = new QAction(QStringLiteral("Fechar"), this);
    connect(fechar, &QAction::triggered, this, &QDialog::reject);
    addAction(fechar);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    resize(600, sizeHint().height());
}

// Shows the fields the report filters by and hides the others with their labels. Hiding does not
// reset a field: its value stays and comes back into view with the next report that uses it.
void Tfrmlista_venda2::mostrarFiltros(int relatorio) {
    const std::optional<int> filtros = filtrosDoRelatorio(relatorio);
    if (!filtros)
        return;
    const std::pair<QWidget*, Filtro> campos[] = {
        {cbcliente, fCliente}, {cbvendedor, fVendedor}, {cbproduto, fProduto}, {cbgrupo, fGrupo},
        {cbfornecedor, fFornecedor}, {cbmarca, fMarca}, {cbcst, fCst}, {ecaixa, fCaixa},
        {cbforma, fForma}, {cbsituacao, fSituacao}, {cserial, fSerial}, {cbaixados, fBaixados},
    };
    for (const auto& [campo, filtro] : campos) {
        const bool visivel = (*filtros & filtro) != 0;
        campo->setVisible(visivel);
        if (QWidget* rotulo = form_->labelForField(campo))
            rotulo->setVisible(visivel);
    }
    // Must follow the loop, since the subgroup row depends on whether the group field has just
    // been hidden.
    mostrarSubgrupo();
}

void Tfrmlista_venda2::mostrarSubgrupo() {
    // isHidden() is used because isVisible() is false for any field while the dialog itself is not
    // on screen, as during construction. isHidden() tells whether the field was hidden on its own
    // account.
    const bool visivel = subgrupoEscolhido_ && !cbgrupo->isHidden();
    lsubgrupo->setVisible(visivel);
    cbsubgrupo->setVisible(visivel);
}

// Enter in "Início:" moves to "Fim:", in "Fim:" to "Visualizar".
bool Tfrmlista_venda2::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress && (o == edatai || o == edataf)) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            (o == edatai ? static_cast<QWidget*>(edataf) : static_cast<QWidget*>(bvisualizar))->setFocus();
            // Taking the key here keeps Enter from going on to the dialog, where it could press a
            // default button.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Copies the screen as it stands, hidden filters included. The report number is the position in
// the list, so the order of relatoriosVenda() must match the constants it is compared with.
PedidoRelatorioVenda Tfrmlista_venda2::pedido() const {
    PedidoRelatorioVenda p;
    p.relatorio = cbrelatorio->currentIndex();
    p.inicio = edatai->date();
    p.fim = edataf->date();
    p.cliente = cbcliente->currentText();
    p.vendedor = cbvendedor->currentText();
    p.produto = cbproduto->currentText();
    p.grupo = cbgrupo->currentText();
    p.subgrupo = cbsubgrupo->currentText();
    p.fornecedor = cbfornecedor->currentText();
    p.marca = cbmarca->currentText();
    p.cst = cbcst->currentText();
    p.caixa = ecaixa->value();
    p.formaPagamento = cbforma->currentText();
    p.situacao = cbsituacao->currentText();
    p.comSerial = cserial->isChecked();
    p.baixadosENao = cbaixados->isChecked();
    return p;
}

// Shared by the preview and the spreadsheet. It completes `p` with the answers to the questions
// before reading, because the queries take them from there; the caller must go on with the same
// `p` when rendering.
bool Tfrmlista_venda2::preparar(PedidoRelatorioVenda& p, std::vector<platform::Dataset>& datasets) {
    if (!p.inicio.isValid() || !p.fim.isValid()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Data inválida!"));
        return false;
    }
    if (p.relatorio == kResumoProdutos)
        p.agruparPorPreco =
            core::dialogos().pergunta(QStringLiteral("Agrupar..."), QStringLiteral("Deseja agrupar os produtos por preço vendido?"));
    if (p.relatorio == kConciliacaoCartao)
        p.apenasPendentes = core::dialogos().ExibirDialogo(
            QStringLiteral("Deseja visualizar apenas os que ainda estão pendentes?"), QStringLiteral("Varlento"), 0);
    try {
        // No stores, whether the report is not a multi-store one, the mode is off or the choice
        // was not confirmed, means the report runs on the current connection; it does not stop the
        // run.
        const std::optional<std::vector<db::Parametros>> lojas =
            relatorioMultiloja(p.relatorio) && escolherLojas ? escolherLojas(this) : std::nullopt;
        datasets = lojas ? datasetsDasLojas(*lojas, p) : datasetsRelatorioVenda(a_.Conexao, a_.ConexaoLocal, p);
    } catch (const platform::ErroRelatorio& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return false;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), caixa::textoDaFalha(e));
        return false;
    }
    // This notice does not stop the run: the report still goes on with the rows read.
    if (const std::optional<QString> aviso = avisoSemComissao(p, datasets))
        core::dialogos().aviso(QStringLiteral("Atenção"), *aviso);
    return true;
}

// Called last by both buttons, so a run that was stopped or failed leaves no entry in the log.
void Tfrmlista_venda2::registrar(int relatorio) {
    try {
        core::logUC(a_.conn, a_.idUC, logRelatorioVenda(relatorio), 0);
    } catch (const std::exception&) {
        // the report was made; a log that cannot be written does not undo it
    }
}

void Tfrmlista_venda2::visualizar() {
    PedidoRelatorioVenda p = pedido();
    std::vector<platform::Dataset> datasets;
    if (!preparar(p, datasets))
        return;
    platform::Documento doc;
    try {
        // The rows read by preparar() are reused here; the connections are passed along for
        // whatever else the document needs.
        doc = montarRelatorioVenda(a_.Conexao, a_.ConexaoLocal, p, datasets);
    } catch (const platform::ErroRelatorio& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), caixa::textoDaFalha(e));
        return;
    }
    if (mostrar)
        mostrar(doc);
    registrar(p.relatorio);
}

void Tfrmlista_venda2::visualizarExcel() {
    PedidoRelatorioVenda p = pedido();
    std::vector<platform::Dataset> datasets;
    if (!preparar(p, datasets))
        return;
    // The file is asked for after the rows are read, so a run that fails never gets this far;
    // giving up here drops the rows and logs nothing.
    const std::optional<QString> arquivo = core::dialogos().escolherArquivo(
        QStringLiteral("Salvar planilha"), QStringLiteral("Planilha do Excel (*.xlsx)"), true,
        core::RemoveAcentos(relatoriosVenda()[p.relatorio]).replace(QLatin1Char('/'), QLatin1Char('-')) +
            QStringLiteral(".xlsx"));
    if (!arquivo)
        return;
    QString destino = *arquivo;
    // A typed name may lack the extension: "vendas" becomes "vendas.xlsx", while "VENDAS.XLSX" is
    // kept because the test ignores case.
    if (!destino.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        destino += QStringLiteral(".xlsx");
    try {
        exportarRelatorioVenda(a_.ConexaoLocal, p, datasets, destino);
    } catch (const platform::ErroRelatorio& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), caixa::textoDaFalha(e));
        return;
    }
    registrar(p.relatorio);
}

}  // namespace vendas_admin
