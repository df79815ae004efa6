// The client registration screen.
#include "cadastros/ui/cliente.h"

#include "cadastros/erro.h"
#include "cadastros/ui/abrir_cadastro.h"
#include "cadastros/ui/cliente_inicio.h"
#include "cadastros/ui/funcionario.h"
#include "cadastros/ui/loc_funci.h"
#include "cadastros/ui/loc_regiao.h"
#include "cadastros/ui/regiao.h"
#include "cadastros/ui/xloc_cidade.h"
#include "cadastros/ui/xloc_cliente.h"
#include "cadastros/ui/xloc_cnae.h"
#include "cadastros/ui/xloc_convenio.h"
#include "core/ui/teclado.h"
#include "core/cadastro.h"
#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/formatos.h"
#include "moeda/moeda.h"
#include "core/documentos.h"
#include "core/erro.h"
#include "cadastros/ui/lista_relatorio.h"
#include "core/indisponivel.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "core/texto.h"
#include "core/ui/campos.h"
#include "core/ui/direitos_controles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTimer>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <algorithm>
#include <QVBoxLayout>

namespace cadastros {

namespace {

// travarCredito swaps these two titles as the credit group opens and locks.
const QString kTituloCredito = QStringLiteral("Informações Cadastrais");
// locked, the group's title leaves room for the unlock button
const QString kTituloCreditoTravado = QStringLiteral("          Informações Cadastrais");

// The order is fixed by the stored value: SITUACAO is the index here plus 1, so CADASTRO BLOQUEADO
// at index 2 is saved as 3. kCoresSituacao is read with the same index, so an entry moved or
// inserted here must be moved there too, and it would change the meaning of the rows already
// saved.
const QStringList kSituacoes = {QStringLiteral("CADASTRO APROVADO"), QStringLiteral("CADASTRO EM OBSERVAÇÃO"),
                                QStringLiteral("CADASTRO BLOQUEADO"), QStringLiteral("INATIVO"),
                                QStringLiteral("SPC")};
// approved, in observation, blocked, inactive, SPC
const QColor kCoresSituacao[] = {QColor(0xC6, 0xFF, 0xC6), QColor(0xA6, 0xCA, 0xF0), QColor(0xFF, 0xAA, 0xAA),
                                 QColor(0xCD, 0x9B, 0xFF), QColor(0xFF, 0xD2, 0xD2)};


// The pattern ends in *, so an empty field is acceptable too. The validator is owned by the object
// passed in, which edit() makes the field itself.
QValidator* somenteDigitos(QObject* pai) {
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), pai);
}

// The validator comes as a function and not as an object because it needs the new field as its
// parent; this way each field owns its validator and both are destroyed together. The field has no
// parent until a layout takes it in.
QLineEdit* edit(int largura, QValidator* (*validador)(QObject*) = nullptr) {
    auto* e = new QLineEdit;
    e->setMaxLength(largura);
    if (validador)
        e->setValidator(validador(e));
    return e;
}

// Used for values the program fills in, such as the code and the names beside the codes. Without
// focus the Tab order passes over them, so they cause no entry or exit of a field.
QLineEdit* somenteLeitura() {
    auto* e = new QLineEdit;
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// Without autoDefault the Enter key in a dialog does not press this button. Without focus a click
// leaves the cursor in the field being edited, so opening a lookup does not by itself count as
// leaving that field.
QPushButton* botaoBusca() {
    auto* b = new QPushButton(QStringLiteral("..."));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMaximumWidth(30);
    return b;
}

// Puts the widgets side by side in the order given. The layout has no parent yet; the grid or form
// that receives it takes ownership and gives the widgets their parent.
QHBoxLayout* linha(std::initializer_list<QWidget*> ws) {
    auto* l = new QHBoxLayout;
    for (QWidget* w : ws)
        l->addWidget(w);
    return l;
}

// Only text marked Invalida is refused. A field that is neither Valida nor Invalida passes here,
// and lerData then turns it into a null date.
bool dataValida(const QLineEdit* e) { return core::lerCampoData(e).estado != core::DataDigitada::Invalida; }

// Only the date part is shown; the time of the column is dropped.
QString textoData(const QDateTime& d) { return core::textoDataCampo(d.date()); }

// A valid date is returned at midnight and everything else as a null QDateTime. Bad text and no
// date therefore look the same to the caller, which is why aoGravar runs dataValida over the date
// fields before lerCampos uses this.
QDateTime lerData(const QLineEdit* e) {
    const core::DataDigitada d = core::lerCampoData(e);
    return d.estado == core::DataDigitada::Valida ? QDateTime(d.data, QTime(0, 0)) : QDateTime();
}

// The limit has its own mask; the income follows the settings' value mask.
const QString kMascaraLimite = QStringLiteral("###,###,##0.00");

// With no mask in the settings the income falls back to the limit's mask, so the field still shows
// two decimals.
QString mascaraValor() {
    const QString m = core::frmmodulo().vmascara_valor;
    return m.isEmpty() ? kMascaraLimite : m;
}

// A refusal of the client rules carries its own title.
void mostrarErro(const core::Erro& e) {
    // The dynamic type decides the title: an ErroCadastro brings its own, and any other core::Erro
    // is shown under a general one. The reference must not be sliced on the way here, so callers
    // catch by const reference.
    if (const auto* c = dynamic_cast<const ErroCadastro*>(&e))
        core::dialogos().erro(c->titulo(), c->texto());
    else
        core::dialogos().erro(QStringLiteral("Atenção"), e.texto());
}

// Gathers the module's three connections in the form that gravarCliente and excluirCliente take.
// It is built again at each call, so the screen keeps no copy between operations.
ConexoesCliente conexoes() {
    core::Tfrmmodulo& m = core::frmmodulo();
    return ConexoesCliente{m.Conexao, m.econexao2, m.conn};
}

// A text that is not in the list gives -1 from findText, which leaves the combo with nothing
// selected instead of keeping the choice of the client shown before.
void selecionar(QComboBox* c, const QString& texto) {
    c->setCurrentIndex(c->findText(texto));
}

// The relationship column offers the fixed list.
class DelegadoParentesco : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Qt destroys the editor through its parent, the table's viewport. The combo is not editable,
    // so a relationship can only be picked from the list. The casts in the two methods below rely
    // on this method creating nothing but a QComboBox.
    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* c = new QComboBox(pai);
        c->addItems(listaParentesco());
        return c;
    }
    // Starts the combo on the cell's present text; an empty cell, or a text outside the list,
    // opens with no choice made.
    void setEditorData(QWidget* editor, const QModelIndex& i) const override {
        selecionar(static_cast<QComboBox*>(editor), i.data().toString());
    }
    // Writing to the model fires the table's itemChanged, so picking a relationship goes straight
    // on to postarAutorizado and saves the row.
    void setModelData(QWidget* editor, QAbstractItemModel* m, const QModelIndex& i) const override {
        m->setData(i, static_cast<QComboBox*>(editor)->currentText());
    }
};

}  // namespace

// Builds the widgets first, then connects them, and only at the end applies the browsing state,
// because aplicarEstado touches widgets of several pages. The client list is not read here but in
// showEvent, so until the first show atual_ stays without a client unless posicionar is called
// earlier.
Tfrmcliente::Tfrmcliente(QWidget* pai) : TelaCadastro(QStringLiteral("000007"), pai) {
    setObjectName(QStringLiteral("frmcliente"));
    setWindowTitle(QStringLiteral("CLIENTES | Ficha de Cadastro"));
    resize(980, 680);

    // header
    ecodigo = somenteLeitura();
    // Several widgets get object names because they are looked up by text: aplicarEstado finds its
    // panels with findChild, so renaming a panel here without changing that list would leave it
    // out of the enabling and disabling.
    ecodigo->setObjectName(QStringLiteral("ecodigo"));
    cbpessoa = new QComboBox;
    // The index is the type minus 1: FISICA at 0 is TIPO 1 and JURIDICA at 1 is TIPO 2. mostrar,
    // lerCampos and conferirDocumento all count on this order.
    cbpessoa->addItems({QStringLiteral("FISICA"), QStringLiteral("JURIDICA")});
    enome = edit(80);
    enome->setObjectName(QStringLiteral("enome"));
    core::campoMaiusculas(enome);
    core::larguraPara(ecodigo, QStringLiteral("000000"));
    auto* cabecalho = new QWidget;
    cabecalho->setObjectName(QStringLiteral("pcabecalho"));
    auto* lc = new QHBoxLayout(cabecalho);
    lc->addWidget(new QLabel(QStringLiteral("Código:")));
    lc->addWidget(ecodigo);
    lc->addWidget(new QLabel(QStringLiteral("Pessoa:")));
    lc->addWidget(cbpessoa);
    lc->addWidget(new QLabel(QStringLiteral("Nome:")));
    lc->addWidget(enome, 1);
    corpo->addWidget(cabecalho);

    auto* meio = new QHBoxLayout;
    auto* barraEsquerda = new QVBoxLayout;
    meio->addLayout(barraEsquerda);
    pcprincipal = new QTabWidget;
    meio->addWidget(pcprincipal, 1);
    corpo->addLayout(meio, 1);

    // page 0
    auto* pagina0 = new QWidget;
    auto* l0 = new QVBoxLayout(pagina0);
    auto* pprincipal = new QWidget;
    pprincipal->setObjectName(QStringLiteral("pprincipal"));
    auto* g = new QGridLayout(pprincipal);
    lapelido = new QLabel(QStringLiteral("Apelido:"));
    eapelido = edit(50);
    eendereco = edit(80);
    enumero = edit(5);
    ebairro = edit(30);
    ecomplemento = edit(80);
    ecidade = new QLineEdit;
    // The city can only come from the lookup, which fills the UF and the two IBGE codes along with
    // it. It can still take focus, unlike the somenteLeitura fields, so that leaving it empty
    // opens the lookup in aoSairCampo.
    ecidade->setReadOnly(true);
    bcidade = botaoBusca();
    euf = edit(2);
    core::campoMaiusculas(euf);
    core::larguraPara(euf, QStringLiteral("WW"));
    ecep = edit(9);
    core::larguraPara(ecep, QStringLiteral("99999-999"));
    ecep->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]*")), ecep));
    ecodregiao = edit(6, somenteDigitos);
    core::larguraPara(ecodregiao, QStringLiteral("000000"));
    bregiao = botaoBusca();
    eregiao = somenteLeitura();
    ltelefone1 = new QLabel(QStringLiteral("Residencial"));
    ltelefone2 = new QLabel(QStringLiteral("Comercial:"));
    etelefone1 = edit(14);
    etelefone2 = edit(14);
    ecelular = edit(14);
    for (QLineEdit* e : {etelefone1, etelefone2, ecelular})
        core::larguraPara(e, QStringLiteral("(99)99999-9999"));
    eemail = edit(50);
    eemail2 = edit(50);
    int r = 0;
    g->addWidget(lapelido, r, 0);
    g->addWidget(eapelido, r, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Endereço:")), ++r, 0);
    g->addWidget(eendereco, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Nº:")), r, 2);
    g->addWidget(enumero, r, 3);
    g->addWidget(new QLabel(QStringLiteral("Bairro:")), ++r, 0);
    g->addWidget(ebairro, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Complemento:")), r, 2);
    g->addWidget(ecomplemento, r, 3);
    g->addWidget(new QLabel(QStringLiteral("Cidade:")), ++r, 0);
    g->addLayout(linha({ecidade, bcidade}), r, 1);
    g->addWidget(new QLabel(QStringLiteral("UF:")), r, 2);
    g->addLayout(linha({euf, new QLabel(QStringLiteral("CEP:")), ecep}), r, 3);
    g->addWidget(new QLabel(QStringLiteral("Região:")), ++r, 0);
    g->addLayout(linha({ecodregiao, bregiao, eregiao}), r, 1, 1, 3);
    g->addWidget(ltelefone1, ++r, 0);
    g->addWidget(etelefone1, r, 1);
    g->addWidget(ltelefone2, r, 2);
    g->addWidget(etelefone2, r, 3);
    g->addWidget(new QLabel(QStringLiteral("Celular:")), ++r, 0);
    g->addWidget(ecelular, r, 1);
    g->addWidget(new QLabel(QStringLiteral("E-mail:")), r, 2);
    g->addLayout(linha({eemail, eemail2}), r, 3);

    auto* gdoc = new QGroupBox(QStringLiteral("Documentação"));
    auto* ld = new QGridLayout(gdoc);
    lrg = new QLabel(QStringLiteral("RG:"));
    lcpf = new QLabel(QStringLiteral("CPF"));
    lnascimento = new QLabel(QStringLiteral("Nascimento:"));
    erg = edit(25);
    // 18 characters hold a full CNPJ with its punctuation, 99.999.999/9999-99; a CPF,
    // 999.999.999-99, needs 14. The validator below lets through capital letters besides digits
    // and punctuation, and the real check is left to conferirDocumento.
    ecpf = edit(18);
    ecpf->setObjectName(QStringLiteral("ecpf"));
    ecpf->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Z./-]*")), ecpf));
    core::larguraPara(ecpf, QStringLiteral("99.999.999/9999-99"));
    enascimento = edit(10);
    erg_emissao = edit(10);
    core::campoData(enascimento);
    core::campoData(erg_emissao);
    cbrg_orgao = new QComboBox;
    // The blank first entry matches an empty column, so a client without this value selects it and
    // the operator can go back to it. The state, marital status and sex combos do the same.
    cbrg_orgao->addItem(QString());
    cbrg_orgao->addItems(listaRgOrgao());
    cbrg_estado = new QComboBox;
    cbrg_estado->addItem(QString());
    cbrg_estado->addItems(listaRgEstado());
    // The issuer, state and issue date sit in a panel of their own so that aplicarPessoa can hide
    // them in one step for a legal person.
    prg = new QWidget;
    auto* lrgw = new QHBoxLayout(prg);
    lrgw->setContentsMargins(0, 0, 0, 0);
    lrgw->addWidget(new QLabel(QStringLiteral("Órgão:")));
    lrgw->addWidget(cbrg_orgao);
    lrgw->addWidget(new QLabel(QStringLiteral("UF:")));
    lrgw->addWidget(cbrg_estado);
    lrgw->addWidget(new QLabel(QStringLiteral("Emissão:")));
    lrgw->addWidget(erg_emissao);
    ld->addWidget(lrg, 0, 0);
    ld->addWidget(erg, 0, 1);
    ld->addWidget(prg, 0, 2, 1, 2);
    ld->addWidget(lcpf, 1, 0);
    ld->addWidget(ecpf, 1, 1);
    ld->addWidget(lnascimento, 1, 2);
    ld->addWidget(enascimento, 1, 3);

    auto* gprof = new QGroupBox(QStringLiteral("Informações Profissionais"));
    auto* lp = new QGridLayout(gprof);
    lprofissao = new QLabel(QStringLiteral("Profissão:"));
    lempresa = new QLabel(QStringLiteral("Empresa:"));
    eprofissao = edit(30);
    eempresa = edit(40);
    erenda = edit(15);
    core::campoNumerico(erenda);
    core::larguraPara(erenda, QStringLiteral("999.999.999,99"));
    lp->addWidget(lprofissao, 0, 0);
    lp->addWidget(eprofissao, 0, 1);
    lp->addWidget(lempresa, 0, 2);
    lp->addWidget(eempresa, 0, 3);
    lp->addWidget(new QLabel(QStringLiteral("Renda:")), 0, 4);
    lp->addWidget(erenda, 0, 5);

    // Starts with the locked title because the screen opens in the browsing state, where the group
    // is disabled.
    gbcredito = new QGroupBox(kTituloCreditoTravado);
    gbcredito->setObjectName(QStringLiteral("gbcredito"));
    auto* lcr = new QGridLayout(gbcredito);
    elimite = edit(15);
    core::campoNumerico(elimite);
    core::larguraPara(elimite, QStringLiteral("999.999.999,99"));
    eultimacompra = somenteLeitura();
    core::larguraPara(eultimacompra, QStringLiteral("00/00/0000"));
    cbsituacao = new QComboBox;
    cbsituacao->setObjectName(QStringLiteral("cbsituacao"));
    cbsituacao->addItems(kSituacoes);
    lcr->addWidget(new QLabel(QStringLiteral("Limite:")), 0, 0);
    lcr->addWidget(elimite, 0, 1);
    lcr->addWidget(new QLabel(QStringLiteral("Última Compra:")), 0, 2);
    lcr->addWidget(eultimacompra, 0, 3);
    lcr->addWidget(new QLabel(QStringLiteral("Situação:")), 1, 0);
    lcr->addWidget(cbsituacao, 1, 1, 1, 3);
    // The button is placed below the group and not inside it: a disabled group box disables its
    // children too, and then the button that unlocks it could not be clicked.
    bliberar = new QPushButton(QStringLiteral("Liberar para edição"));
    bliberar->setObjectName(QStringLiteral("bliberar"));
    bliberar->setAutoDefault(false);
    bliberar->setFocusPolicy(Qt::NoFocus);

    edata_cadastro = edit(10);
    core::campoData(edata_cadastro);
    ecodusuario = somenteLeitura();
    eusuario = somenteLeitura();
    auto* pcadastro = new QWidget;
    pcadastro->setObjectName(QStringLiteral("pcadastro"));
    auto* lcad = new QHBoxLayout(pcadastro);
    lcad->addWidget(new QLabel(QStringLiteral("Data Cadastro:")));
    lcad->addWidget(edata_cadastro);
    lcad->addWidget(new QLabel(QStringLiteral("Usuário:")));
    lcad->addWidget(ecodusuario);
    lcad->addWidget(eusuario, 1);

    auto* lcredito = new QVBoxLayout;
    lcredito->addWidget(gbcredito);
    lcredito->addWidget(bliberar);
    auto* pdocumentos = new QWidget;
    pdocumentos->setObjectName(QStringLiteral("pdocumentos"));
    auto* lpd = new QVBoxLayout(pdocumentos);
    lpd->setContentsMargins(0, 0, 0, 0);
    lpd->addWidget(gdoc);
    lpd->addWidget(gprof);
    lpd->addWidget(pcadastro);
    auto* lmeio0 = new QHBoxLayout;
    lmeio0->addWidget(pdocumentos, 1);
    lmeio0->addLayout(lcredito);
    l0->addWidget(pprincipal);
    l0->addLayout(lmeio0);

    // lower pages of page 0
    pcinferior = new QTabWidget;
    auto* ppessoais = new QWidget;
    ppessoais->setObjectName(QStringLiteral("ppessoais"));
    auto* lpe = new QGridLayout(ppessoais);
    efiliacao = edit(80);
    cbestadocivil = new QComboBox;
    cbestadocivil->addItem(QString());
    cbestadocivil->addItems(listaEstadoCivil());
    econjuge = edit(60);
    eref1 = edit(50);
    eref2 = edit(50);
    cbsexo = new QComboBox;
    cbsexo->addItems({QString(), QStringLiteral("M"), QStringLiteral("F")});
    cmoradia = new QCheckBox(QStringLiteral("Casa Própria"));
    gbconvenio = new QGroupBox(QStringLiteral("Convênio"));
    ecodconvenio = edit(6, somenteDigitos);
    bconvenio = botaoBusca();
    econvenio = somenteLeitura();
    auto* lconv = new QHBoxLayout(gbconvenio);
    lconv->addWidget(ecodconvenio);
    lconv->addWidget(bconvenio);
    lconv->addWidget(econvenio, 1);
    lpe->addWidget(new QLabel(QStringLiteral("Filiação:")), 0, 0);
    lpe->addWidget(efiliacao, 0, 1, 1, 3);
    lpe->addWidget(new QLabel(QStringLiteral("Estado Civil:")), 1, 0);
    lpe->addWidget(cbestadocivil, 1, 1);
    lpe->addWidget(new QLabel(QStringLiteral("Cônjuge:")), 1, 2);
    lpe->addWidget(econjuge, 1, 3);
    lpe->addWidget(new QLabel(QStringLiteral("Ref. 1:")), 2, 0);
    lpe->addWidget(eref1, 2, 1);
    lpe->addWidget(new QLabel(QStringLiteral("Ref. 2:")), 2, 2);
    lpe->addWidget(eref2, 2, 3);
    lpe->addWidget(new QLabel(QStringLiteral("Sexo:")), 3, 0);
    lpe->addLayout(linha({cbsexo, cmoradia}), 3, 1);
    lpe->addWidget(gbconvenio, 3, 2, 1, 2);
    pcinferior->addTab(ppessoais, QStringLiteral("  Informações Pessoais"));

    auto* pmunicipais = new QWidget;
    pmunicipais->setObjectName(QStringLiteral("pmunicipais"));
    auto* lmu = new QFormLayout(pmunicipais);
    eibge = edit(5, somenteDigitos);
    ecod_municipio_ibge = edit(10, somenteDigitos);
    ecnae = edit(10);
    bcnae = botaoBusca();
    lmu->addRow(QStringLiteral("IBGE:"), eibge);
    lmu->addRow(QStringLiteral("Cód. Município IBGE:"), ecod_municipio_ibge);
    lmu->addRow(QStringLiteral("CNAE:"), linha({ecnae, bcnae}));
    pcinferior->addTab(pmunicipais, QStringLiteral("Informações Municipais"));

    auto* preferencias = new QWidget;
    preferencias->setObjectName(QStringLiteral("preferencias"));
    auto* lre = new QVBoxLayout(preferencias);
    // The loop variable is a reference to the pointer, so each new field is stored in the eobs
    // member itself. The position in the array decides the column: eobs[0] is OBS1 and eobs[3] is
    // OBS4.
    for (QLineEdit*& e : eobs) {
        e = edit(80);
        lre->addWidget(e);
    }
    pcinferior->addTab(preferencias, QStringLiteral("Referências"));

    auto* presponsaveis = new QTabWidget;
    // The ten labels, the ten lengths and the pointer tables in mostrar and lerCampos share one
    // order. Position 9 is the CEP, which is also what the mask set up further below relies on;
    // changing the order in one place would store values under the wrong column.
    static const char* const rotulosResp[10] = {"Nome:",     "CPF:",   "RG:",    "Profissão:", "Estado Civil:",
                                                "Endereço:", "Bairro:", "Cidade:", "UF:",        "CEP:"};
    static const int largurasResp[10] = {80, 25, 25, 50, 30, 80, 40, 40, 2, 15};
    for (int p = 0; p < 2; ++p) {
        auto* w = new QWidget;
        auto* f = new QFormLayout(w);
        for (int i = 0; i < 10; ++i) {
            eresp[p][i] = edit(largurasResp[i]);
            // The labels hold accents in UTF-8, so they are converted with fromUtf8; reading them
            // as Latin-1 would break words such as Profissão.
            f->addRow(QString::fromUtf8(rotulosResp[i]), eresp[p][i]);
        }
        presponsaveis->addTab(w, QString::number(p + 1));
    }
    pcinferior->addTab(presponsaveis, QStringLiteral("Responsáveis"));
    l0->addWidget(pcinferior);
    // The index of each main page is its place in this sequence of addTab calls. carregarPagina,
    // teclaPropria and the left bar use the bare numbers, so a page added before others means
    // changing all three.
    pcprincipal->addTab(pagina0, QStringLiteral("    F10 | Informações Cadastrais   "));

    // page 1
    phistorico = criarPaginaFinanceiraCliente();
    pcprincipal->addTab(phistorico, QStringLiteral("   F11 | Mov. Financeiro"));

    // page 2
    auto* pagina2 = new QWidget;
    pagina2->setObjectName(QStringLiteral("pautorizados"));
    auto* l2 = new QVBoxLayout(pagina2);
    auto* gaut = new QGroupBox(QStringLiteral("|Pessoas autorizadas à comprar na ficha deste cliente |"));
    auto* la = new QVBoxLayout(gaut);
    gautorizados = new QTableWidget(0, 3);
    gautorizados->setHorizontalHeaderLabels({QStringLiteral("NOME"), QStringLiteral("PARENTESCO"),
                                             QStringLiteral("TELEFONE")});
    gautorizados->horizontalHeader()->setStretchLastSection(true);
    // Only column 1 gets the list of relationships; name and telephone keep the usual text editor.
    // The table is the delegate's parent because the table does not take ownership of a delegate
    // set for a column.
    gautorizados->setItemDelegateForColumn(1, new DelegadoParentesco(gautorizados));
    bexcluir_autorizados = new QPushButton(QStringLiteral("Excluir Autorizados"));
    bexcluir_autorizados->setAutoDefault(false);
    la->addWidget(gautorizados);
    la->addWidget(bexcluir_autorizados, 0, Qt::AlignLeft);
    l2->addWidget(gaut);
    pcprincipal->addTab(pagina2, QStringLiteral("F9 | Adicionais"));

    // page 3
    pcompra = new QWidget;
    pcompra->setObjectName(QStringLiteral("pcompra"));
    auto* l3 = new QFormLayout(pcompra);
    ecodvendedor = edit(6, somenteDigitos);
    bvendedor = botaoBusca();
    evendedor = somenteLeitura();
    // The list stays empty until showEvent reads the payment conditions; mostrar can only select a
    // client's condition after that.
    cbcondpgto = new QComboBox;
    eprevisao = edit(10);
    core::campoData(eprevisao);
    l3->addRow(QStringLiteral("Vendedor:"), linha({ecodvendedor, bvendedor, evendedor}));
    l3->addRow(QStringLiteral("Condição de Pgto Padrão:"), cbcondpgto);
    l3->addRow(QStringLiteral("Previsão de Pagamento:"), eprevisao);
    pcprincipal->addTab(pcompra, QStringLiteral("Informações para Compra"));

    // page 4
    auto* pagina4 = new QWidget;
    auto* l4 = new QVBoxLayout(pagina4);
    auto* gper = new QGroupBox(QStringLiteral("Serviços Realizados Periodicamente"));
    auto* lper = new QVBoxLayout(gper);
    gperiodicos = new QTableWidget(0, 9);
    gperiodicos->setHorizontalHeaderLabels({QStringLiteral("ST"), QStringLiteral("CÓD"), QStringLiteral("SERVIÇO"),
                                            QStringLiteral("MARCA"), QStringLiteral("MODELO"), QStringLiteral("SÉRIE"),
                                            QStringLiteral("ÚLTIMA"), QStringLiteral("PROXIMA"),
                                            QStringLiteral("TÉCNICO")});
    // The grid is a view of the services; nothing typed in it would be saved, so editing is
    // switched off.
    gperiodicos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* bperiodicos = new QPushButton(QStringLiteral("Imprimir Serv. Periódicos"));
    bperiodicos->setAutoDefault(false);
    connect(bperiodicos, &QPushButton::clicked, this, [this] { Tfrmlista_servicos_periodicos(this).exec(); });
    lper->addWidget(gperiodicos);
    lper->addWidget(bperiodicos, 0, Qt::AlignLeft);
    l4->addWidget(gper);
    pcprincipal->addTab(pagina4, QStringLiteral("F4 | Serv. Períodicos"));

    // page 5
    ehistorico = new QPlainTextEdit;
    pcprincipal->addTab(ehistorico, QStringLiteral(" F5 | Histórico"));

    // page 6
    auto* pagina6 = new QWidget;
    auto* l6 = new QVBoxLayout(pagina6);
    lfoto = new QLabel;
    lfoto->setMinimumSize(240, 240);
    lfoto->setAlignment(Qt::AlignCenter);
    bcarregar_foto = new QPushButton(QStringLiteral("Carregar Foto"));
    bremover_foto = new QPushButton(QStringLiteral("Remover Foto"));
    for (QPushButton* b : {bcarregar_foto, bremover_foto})
        b->setAutoDefault(false);
    l6->addWidget(lfoto, 1);
    l6->addLayout(linha({bcarregar_foto, bremover_foto}));
    pcprincipal->addTab(pagina6, QStringLiteral("Foto"));

    // the left bar: pages, and page 0 with one of its lower pages
    static const char* const rotulos[] = {"1 - Informações Cadastrais", "2 - Mov. Financeiro", "3 - Adicionais",
                                          "4 - Infor. de Compra",       "5 - Serviços Periódicos", "6 - Histórico",
                                          "7 - Foto",                   "8 - Infor. Pessoais",  "9 - Infor. Municipais",
                                          "10 - Referências",           "11 - Responsáveis"};
    // The first seven buttons are main pages and the last four are lower pages of page 0. Button
    // 8, with i = 7, goes to page 0 and lower page 0; button 11, with i = 10, goes to page 0 and
    // lower page 3.
    for (int i = 0; i < 11; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(rotulos[i]));
        b->setFlat(true);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        // i is captured by value, since the loop variable is gone by the time a button is clicked.
        connect(b, &QPushButton::clicked, this, [this, i] {
            if (i < 7) {
                pcprincipal->setCurrentIndex(i);
            } else {
                pcprincipal->setCurrentIndex(0);
                pcinferior->setCurrentIndex(i - 7);
            }
        });
        barraEsquerda->addWidget(b);
    }
    barraEsquerda->addStretch();

    // button bar: menu, navigation and reports beside the common buttons
    bmenu = new QPushButton(QStringLiteral("Menu"));
    auto* menu = new QMenu(bmenu);
    auto* atalhos = menu->addMenu(QStringLiteral("Atalhos"));
    connect(atalhos->addAction(QStringLiteral("Regiões")), &QAction::triggered, this, [this] {
        Tfrmregiao(this).exec();
        sairCodigo(nullptr);  // the region's name may have changed
    });
    connect(atalhos->addAction(QStringLiteral("Vendedor")), &QAction::triggered, this,
            [this] { Tfrmfuncionario(this).exec(); });
    connect(atalhos->addAction(QStringLiteral("Convênio")), &QAction::triggered, this, [this] {
        abrirCadastroConvenio(this, operadorAtual().idUC);
    });
    bmenu->setMenu(menu);
    bprimeiro = new QPushButton(QStringLiteral("|<"));
    banterior = new QPushButton(QStringLiteral("<"));
    bproximo = new QPushButton(QStringLiteral(">"));
    bultimo = new QPushButton(QStringLiteral(">|"));
    brelatorios = new QPushButton(QStringLiteral("F7 | Relatórios"));
    barraBotoes->insertWidget(0, bmenu);
    for (QPushButton* b : {bprimeiro, banterior, bproximo, bultimo}) {
        b->setAutoDefault(false);
        // Inserting at count() - 2 keeps the last two items of the bar at the end. The count grows
        // with each insertion, so the four buttons come out in the order written: with 8 items the
        // first goes to index 6, the next to 7, and so on.
        barraBotoes->insertWidget(barraBotoes->count() - 2, b);
    }
    brelatorios->setAutoDefault(false);
    bmenu->setAutoDefault(false);
    barraBotoes->insertWidget(barraBotoes->count() - 2, brelatorios);
    // The four buttons pass the index they want without checking it; irPara brings it into the
    // range of the list.
    connect(bprimeiro, &QPushButton::clicked, this, [this] { irPara(0); });
    connect(banterior, &QPushButton::clicked, this, [this] { irPara(atual_ - 1); });
    connect(bproximo, &QPushButton::clicked, this, [this] { irPara(atual_ + 1); });
    connect(bultimo, &QPushButton::clicked, this, [this] { irPara(int(codigos_.size()) - 1); });
    connect(brelatorios, &QPushButton::clicked, this, [this] { Tfrmlista_cliente2(this).exec(); });

    // behaviour
    connect(cbpessoa, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!carregando_)
            aplicarPessoa(i == 1);
    });
    // No carregando_ test is needed here: repainting the combo depends only on its own index and
    // writes nothing.
    connect(cbsituacao, &QComboBox::currentIndexChanged, this, [this] { mostrarSituacao(); });
    // Opens the credit group in an alteration after a supervisor agrees. The release lasts until
    // aplicarEstado runs again, which locks the group for anything but a new client.
    connect(bliberar, &QPushButton::clicked, this, [this] {
        if (!liberarSupervisor(QStringLiteral("Alterar Cadastro"), 4))
            return;
        travarCredito(false);
        cbsituacao->setFocus();
    });
    // Moving to a page is what loads it, so the clicks on the left bar and the function keys need
    // only change the index.
    connect(pcprincipal, &QTabWidget::currentChanged, this, [this] { carregarPagina(); });
    connect(bcidade, &QPushButton::clicked, this, [this] { escolherCidade(); });
    connect(bcnae, &QPushButton::clicked, this, [this] { escolherCnae(); });
    // The chosen code is set by the program, so the names are refreshed through
    // sairCodigo(nullptr), which opens no message and no second lookup.
    connect(bregiao, &QPushButton::clicked, this, [this] {
        if (const auto c = localizarRegiao(this))
            ecodregiao->setText(*c), sairCodigo(nullptr);
    });
    connect(bvendedor, &QPushButton::clicked, this, [this] {
        if (const auto c = localizarVendedor(this))
            ecodvendedor->setText(*c), sairCodigo(nullptr);
    });
    connect(bconvenio, &QPushButton::clicked, this, [this] {
        if (const auto c = localizarConvenio(this); c && !c->isEmpty())
            ecodconvenio->setText(*c), sairCodigo(nullptr);
    });
    // The grid has no save button: each cell the operator changes posts its row. The carregando_
    // test keeps the filling of the grid, which fires the same signal, from writing the rows back.
    connect(gautorizados, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!carregando_)
            postarAutorizado(item->row());
    });
    connect(bexcluir_autorizados, &QPushButton::clicked, this, [this] { apagarAutorizado(); });
    connect(bcarregar_foto, &QPushButton::clicked, this, [this] {
        const auto arquivo = core::dialogos().escolherArquivo(
            QStringLiteral("Foto"), QStringLiteral("Imagens (*.bmp *.jpg *.jpeg *.png)"), false,
            core::frmmodulo().config.vpasta_img_cliente);
        // Either no file was chosen or there is no client in the list to receive the photo.
        if (!arquivo || atual_ < 0)
            return;
        // Choosing a photo while browsing starts an alteration, so the new path waits for a normal
        // save and can still be cancelled.
        if (!editando())
            alterar();
        // The record keeps the absolute path and not the image itself. No field shows this path;
        // it reaches the save because lerCampos starts from registro_.
        registro_.FOTO = QFileInfo(*arquivo).absoluteFilePath();
        carregarFoto();
    });
    connect(bremover_foto, &QPushButton::clicked, this, [this] {
        if (atual_ < 0)
            return;
        if (!editando())
            alterar();
        // Clears the path in the record only; the picture file stays on the disk, and the row
        // changes when the operator saves.
        registro_.FOTO.clear();
        carregarFoto();
    });

    // Index 9 of each responsible person is the CEP, so all three CEP fields share one mask. The
    // two telephones use eight digits after the area code and the mobile uses nine.
    for (QLineEdit* e : {ecep, eresp[0][9], eresp[1][9]})
        mascaraAoSair(e, QStringLiteral("99999-999"), QLatin1Char('-'));
    for (QLineEdit* e : {etelefone1, etelefone2})
        mascaraAoSair(e, QStringLiteral("(99)9999-9999"), QLatin1Char('-'));
    mascaraAoSair(ecelular, QStringLiteral("(99)99999-9999"), QLatin1Char('-'));
    prepararCampos(this);

    core::aplicarDireitosControles(this, QStringLiteral("Form.Clientes"));
    // Called last because it reaches panels, the credit group and the navigation buttons, which
    // must all exist. Inside a constructor a virtual call stops at the class being built, so this
    // call is what runs Tfrmcliente's own version at the start.
    aplicarEstado(core::EstadoCadastro::Navegando);
}

// Qt sends this event at every show, including after the window is hidden, so mostrado_ keeps the
// loading to the first one. The payment conditions are read before the client, as mostrar can only
// select a condition that is already in the combo.
void Tfrmcliente::showEvent(QShowEvent* e) {
    TelaCadastro::showEvent(e);
    if (mostrado_)
        return;
    mostrado_ = true;
    try {
        // The blank entry lets a client have no default condition. If the read fails, the message
        // is shown and the screen goes on with what the combo has.
        cbcondpgto->clear();
        cbcondpgto->addItem(QString());
        cbcondpgto->addItems(condicoesPagamento(core::frmmodulo().Conexao));
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    // codigoAtual() is passed so that a client chosen with posicionar before the window was shown
    // remains the current one; without one it is empty and the first client is shown.
    recarregar(codigoAtual());
    // a caller that wants the screen on one client leaves its code in vsql_localizar
    core::Tfrmmodulo& m = core::frmmodulo();
    // The request is used once: vposicionar is cleared whether or not the code was found, so the
    // next opening of the screen does not jump to the same client.
    if (m.vposicionar) {
        posicionar(m.vsql_localizar);
        m.vposicionar = false;
    }
}

// The code at the list position, or an empty text when there is none. For a client still being
// included this is not the code on the screen, which is only in ecodigo until the save reloads the
// list.
QString Tfrmcliente::codigoAtual() const {
    return atual_ >= 0 && atual_ < codigos_.size() ? codigos_.at(atual_) : QString();
}

// Moves to the client with exactly this code and tells whether it was found. An unknown code
// leaves the screen where it was. The list is read first when it is empty, so this also works
// before the window has been shown.
bool Tfrmcliente::posicionar(const QString& codigo) {
    if (codigos_.isEmpty())
        recarregar();
    const int i = int(codigos_.indexOf(codigo));
    if (i < 0)
        return false;
    irPara(i);
    return true;
}

// Reads the codes again and shows the client given in manter if it is still there, otherwise the
// first. A failed read empties the list, so irPara then shows a blank record and the navigation
// buttons are switched off.
void Tfrmcliente::recarregar(const QString& manter) {
    try {
        codigos_ = codigosClientes(core::frmmodulo().Conexao);
    } catch (const db::Erro& e) {
        codigos_.clear();
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    const int i = int(codigos_.indexOf(manter));
    // The old index belongs to the old list and is dropped before the new one is chosen.
    atual_ = -1;
    irPara(i >= 0 ? i : 0);
}

// The one way to change the current client. The index may lie outside the list: with 25 codes, 25
// becomes 24 and -1 becomes 0. An empty list gives atual_ = -1 and a blank record. The buttons and
// the open page follow at the end, since both depend on atual_.
void Tfrmcliente::irPara(int indice) {
    if (codigos_.isEmpty()) {
        atual_ = -1;
        mostrar(Cliente{});
    } else {
        atual_ = std::clamp(indice, 0, int(codigos_.size()) - 1);
        try {
            // The code list may be older than the table. A client removed in the meantime comes
            // back without a value and is shown as a blank record.
            mostrar(lerCliente(core::frmmodulo().Conexao, codigos_.at(atual_)).value_or(Cliente{}));
        } catch (const db::Erro& e) {
            core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        }
    }
    atualizarNavegacao();
    carregarPagina();
}

// Moving is possible only while browsing, since irPara overwrites the fields. With 3 clients,
// position 0 enables only next and last, position 1 enables all four and position 2 only first and
// previous.
void Tfrmcliente::atualizarNavegacao() {
    const bool ed = editando();
    const int n = int(codigos_.size());
    bprimeiro->setEnabled(!ed && n > 0 && atual_ > 0);
    banterior->setEnabled(!ed && n > 0 && atual_ > 0);
    bproximo->setEnabled(!ed && n > 0 && atual_ < n - 1);
    bultimo->setEnabled(!ed && n > 0 && atual_ < n - 1);
}

// Loads just the page in view, so moving through clients does not run the queries of the hidden
// pages. irPara calls it for the new client and currentChanged for the new page; the two together
// keep the visible page in step. Pages not listed here were already filled by mostrar.
void Tfrmcliente::carregarPagina() {
    if (pcprincipal->currentIndex() == 2)
        carregarAutorizados();
    else if (pcprincipal->currentIndex() == 4)
        carregarPeriodicos();
    else if (pcprincipal->currentIndex() == 1)
        phistorico->carregar(codigoAtual());
    else if (pcprincipal->currentIndex() == 0)
        mostrarSituacao();
}

// The same fields serve both kinds of person, only their labels change: a legal person's IE is
// kept in RG, its CNPJ in CPF and its foundation date in NASCIMENTO. Fields that fit only a
// natural person are disabled, but their contents are not cleared, so lerCampos still reads them.
void Tfrmcliente::aplicarPessoa(bool juridica) {
    lapelido->setText(juridica ? QStringLiteral("Fantasia:") : QStringLiteral("Apelido:"));
    ltelefone1->setText(juridica ? QStringLiteral("Telefone 01:") : QStringLiteral("Residencial"));
    ltelefone2->setText(juridica ? QStringLiteral("Telefone 02:") : QStringLiteral("Comercial:"));
    lrg->setText(juridica ? QStringLiteral("IE:") : QStringLiteral("RG:"));
    lcpf->setText(juridica ? QStringLiteral("CNPJ:") : QStringLiteral("CPF"));
    prg->setVisible(!juridica);
    lnascimento->setText(juridica ? QStringLiteral("Fundação:") : QStringLiteral("Nascimento:"));
    for (QWidget* w : std::initializer_list<QWidget*>{efiliacao, cbestadocivil, econjuge, eprevisao, gbconvenio,
                                                      erenda, cbsexo})
        w->setEnabled(!juridica);
    lprofissao->setText(juridica ? QStringLiteral("Ramo:") : QStringLiteral("Profissão:"));
    lempresa->setText(juridica ? QStringLiteral("Titular:") : QStringLiteral("Empresa:"));
}

// Paints the combo in the colour of its situation. With index -1, a client without a known
// situation, the screen's own base colour is put back, so the colour of the previous client does
// not remain.
void Tfrmcliente::mostrarSituacao() {
    const int i = cbsituacao->currentIndex();
    QPalette p = cbsituacao->palette();
    const QColor cor = i >= 0 && i < 5 ? kCoresSituacao[i] : palette().color(QPalette::Base);
    // Which role paints the combo depends on the platform's style, so all three get the colour.
    for (QPalette::ColorRole papel : {QPalette::Base, QPalette::Button, QPalette::Window})
        p.setColor(papel, cor);
    // The backgrounds are light, so the text is fixed in black and stays readable under a dark
    // theme.
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::black);
    cbsituacao->setPalette(p);
    cbsituacao->setAutoFillBackground(true);
}

// Locks or opens the credit group. The button shows only when the group is locked in an
// alteration. It asks estado() and not the argument of aplicarEstado, so the base must already
// hold the new state when it calls aplicarEstado.
void Tfrmcliente::travarCredito(bool travado) {
    gbcredito->setEnabled(!travado);
    gbcredito->setTitle(travado ? kTituloCreditoTravado : kTituloCredito);
    bliberar->setVisible(travado && estado() == core::EstadoCadastro::Editando);
}

// Browsing closes the panels, while including and altering open them. The tab widgets themselves
// are not in the list, so the operator can still change pages while browsing. A name that
// findChild does not find is passed over without a message.
void Tfrmcliente::aplicarEstado(core::EstadoCadastro estado) {
    const bool ed = estado != core::EstadoCadastro::Navegando;
    for (const char* nome : {"pcabecalho", "pprincipal", "pdocumentos", "ppessoais", "pmunicipais", "preferencias",
                             "pautorizados"})
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(nome)))
            w->setEnabled(ed);
    // the purchase information opens only for an alteration
    pcompra->setEnabled(estado == core::EstadoCadastro::Editando);
    // a new client opens the credit group; an alteration waits for the supervisor
    travarCredito(estado != core::EstadoCadastro::Incluindo);
    atualizarNavegacao();
    // Both ways of editing start at the person type, the first input of the header.
    if (ed)
        cbpessoa->setFocus();
}

// The function keys change pages only while browsing; in an edit the method returns false and
// leaves the key to the base screen. True means the key was used. The numbers are the main page
// indexes, so F4 goes to page 4 and F9 to page 2.
bool Tfrmcliente::teclaPropria(QKeyEvent* e) {
    if (editando())
        return false;
    int pagina = -1;
    switch (e->key()) {
    case Qt::Key_F10:
        pagina = 0;
        break;
    case Qt::Key_F11:
        pagina = 1;
        break;
    case Qt::Key_F9:
        pagina = 2;
        break;
    case Qt::Key_F4:
        pagina = 4;
        break;
    case Qt::Key_F5:
        pagina = 5;
        break;
    case Qt::Key_F7:
        brelatorios->click();
        return true;
    default:
        return false;
    }
    pcprincipal->setCurrentIndex(pagina);
    return true;
}

// Prepares a new client and returns false to give up the inclusion. The three vinicio_ members are
// reset first, so nothing from an earlier inclusion is left over. When the settings ask for the
// document, the start dialog supplies them; otherwise a natural person without a document is
// assumed and accepted.
bool Tfrmcliente::aoIncluir() {
    pcprincipal->setCurrentIndex(0);
    pcinferior->setCurrentIndex(0);
    vinicio_aceito = false;
    vinicio_pessoa = QStringLiteral("FÍSICA");
    vinicio_documento.clear();
    if (configuracaoCliente(core::frmmodulo().Conexao).pedeCpf) {
        Tfrmcliente_inicio inicio(this);
        inicio.exec();
        vinicio_aceito = inicio.vinicio_aceito;
        vinicio_pessoa = inicio.vinicio_pessoa;
        vinicio_documento = inicio.vinicio_documento;
        // The document may belong to a client already registered. The screen then moves to that
        // client, and the inclusion goes on only if the dialog was also accepted.
        if (!inicio.codigoExistente.isEmpty())
            posicionar(inicio.codigoExistente);
    } else {
        vinicio_aceito = true;
    }
    if (!vinicio_aceito)
        return false;
    // The new record comes with its code already assigned, so authorised persons can be stored
    // under it before the client itself is saved.
    Cliente c = novoCliente(core::frmmodulo().econexao2, operadorAtual(), vinicio_documento);
    definirCodigoNovo(c.CODIGO);
    // The comparison includes the accent, FÍSICA, unlike the FISICA shown in the combo. Any other
    // text makes the client a legal person, TIPO 2.
    c.TIPO = vinicio_pessoa == QStringLiteral("FÍSICA") ? 1 : 2;
    // Showing the new record also puts it in lido_, so nothing of the client seen before is left
    // as the base for comparison.
    mostrar(c);
    // a new legal person may take a CNAE; a natural person has no lookup for it
    ecnae->setEnabled(c.TIPO == 2);
    bcnae->setEnabled(c.TIPO == 2);
    return true;
}

// An alteration needs a client in the list. The CNAE is opened for both kinds of person here,
// which also undoes the block that aoIncluir may have left on it.
bool Tfrmcliente::aoAlterar() {
    if (atual_ < 0) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Nenhum registro foi selecionado!"));
        return false;
    }
    mostrarSituacao();
    ecnae->setEnabled(true);
    bcnae->setEnabled(true);
    return true;
}

// Checks first, writes after: dates, then values, then gravarCliente. Each refusal puts the cursor
// in the field at fault and returns false with the typed text still on the screen. After a save
// the list is read again, because a new client's code is not in it yet.
bool Tfrmcliente::aoGravar() {
    // a date typed but never left is checked here, before anything is written
    for (QLineEdit* d : {enascimento, edata_cadastro, erg_emissao, eprevisao}) {
        if (!dataValida(d)) {
            core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Data Inválida"));
            d->setFocus();
            return false;
        }
    }
    // a value that does not read under the program's formats is refused, never saved as 0
    for (auto [campo, nome] : {std::pair{erenda, "Renda"}, std::pair{elimite, "Limite"}}) {
        // Blank text passes, as lerCampos takes it as 0; only text that is there but does not read
        // as a value is refused.
        if (!campo->text().trimmed().isEmpty() && !core::Moeda::deDigitado(campo->text())) {
            core::dialogos().aviso(QStringLiteral("Atenção"),
                                   QStringLiteral("Valor inválido no campo %1: %2").arg(QLatin1String(nome), campo->text()));
            campo->setFocus();
            return false;
        }
    }
    // From here on the record c is used and not the fields, so what is written and the code used
    // to reposition come from a single reading.
    Cliente c = lerCampos();
    // lido_ goes to the save as the record first read, so that a change made by someone else in
    // the meantime can be noticed. That case is raised as RegistroAlterado and passed on to the
    // caller, while the other refusals are shown here.
    const bool novo = estado() == core::EstadoCadastro::Incluindo;
    try {
        // the contact goes with a client created through Incluir
        gravarCliente(conexoes(), c, novo, novo && vinicio_aceito, operadorAtual(), &lido_);
    } catch (const core::RegistroAlterado&) {
        throw;
    } catch (const core::Erro& e) {
        mostrarErro(e);
        // Only an ErroCadastro says which column was refused. For UF and NOME the cursor goes to
        // the field; for others just the message is shown.
        const auto* r = dynamic_cast<const ErroCadastro*>(&e);
        if (r && r->campo() == QStringLiteral("UF"))
            euf->setFocus();
        else if (r && r->campo() == QStringLiteral("NOME"))
            enome->setFocus();
        return false;
    }
    pcprincipal->setCurrentIndex(0);
    pcinferior->setCurrentIndex(0);
    // Reading the row back also renews registro_ and lido_, so the next alteration compares
    // against what is now stored.
    recarregar(c.CODIGO);
    return true;
}

void Tfrmcliente::aoCancelar() {
    // Persons typed for a new client are stored at once under its code; the
    // code goes back to the counter, so they would pass to the next client.
    if (estado() == core::EstadoCadastro::Incluindo) {
        db::Conexao& c = core::frmmodulo().Conexao;
        for (const Autorizado& a : lerAutorizados(c, ecodigo->text()))
            excluirAutorizado(c, a.ID);
    }
    // Showing the current client again discards whatever was typed. After a cancelled inclusion
    // this is the client that was on the screen before it, since aoIncluir does not change atual_
    // for the new record.
    pcprincipal->setCurrentIndex(0);
    irPara(atual_);
}

// Keeps the same client by its code and not by its position, as the list may have gained or lost
// rows. If that client is gone, the first one is shown.
void Tfrmcliente::aoRecarregar() {
    pcprincipal->setCurrentIndex(0);
    recarregar(codigoAtual());
}

// On success the screen stays at the same position, which now holds the next client. Deleting the
// last of 10, index 9, leaves 9 codes and irPara brings the index down to 8. A refused deletion
// leaves the list and the screen untouched.
void Tfrmcliente::aoExcluir() {
    if (atual_ < 0)
        return;
    const int antes = atual_;
    try {
        excluirCliente(conexoes(), codigos_.at(atual_), operadorAtual(), core::autenticaInstalada());
    } catch (const core::Erro& e) {
        mostrarErro(e);
        return;
    }
    recarregar();
    irPara(antes);
}

// The shared search text is cleared before the lookup opens, so it does not start from one left by
// another screen. Closing without a choice changes nothing.
void Tfrmcliente::aoLocalizar() {
    core::frmmodulo().vsql_localizar.clear();
    if (const auto codigo = localizarCliente(this); codigo && !codigo->isEmpty()) {
        posicionar(*codigo);
        mostrarSituacao();
    }
}

void Tfrmcliente::aoEntrarCampo(QWidget* campo) {
    if (estado() == core::EstadoCadastro::Incluindo
        && (campo == edata_cadastro || campo == erg_emissao || campo == eprevisao))
        edata_cadastro->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
}

// The checks made when the cursor leaves a field. They warn and send the cursor back, but do not
// replace the checks in aoGravar, since a save can be asked for while the cursor is still in the
// field.
void Tfrmcliente::aoSairCampo(QWidget* campo) {
    if (campo == cbsituacao) {
        mostrarSituacao();
    } else if (campo == enome) {
        conferirNome();
    } else if (campo == ecpf || campo == eibge || campo == ecod_municipio_ibge) {
        conferirDocumento();
    } else if (campo == euf || campo == cbrg_orgao || campo == cbrg_estado) {
        // The UF is put in capitals before the check, so sp becomes SP and is not refused for its
        // case.
        euf->setText(core::maiusculas(euf->text()));
        if (!core::ChecaEstado(euf->text())) {
            core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Unidade de Federação Inválida..."));
            euf->setFocus();
        }
    } else if (campo == enascimento || campo == edata_cadastro || campo == erg_emissao || campo == eprevisao) {
        auto* d = static_cast<QLineEdit*>(campo);
        if (!dataValida(d)) {
            core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Data Inválida"));
            d->setFocus();
        } else if (const auto lida = core::lerCampoData(d); lida.estado == core::DataDigitada::Valida) {
            core::mostrarData(d, lida.data);  // eight digits typed without slashes read as the date
        }
    } else if (campo == ecidade) {
        // The city field is read-only, so when it is empty the only way to fill it is the lookup,
        // which opens by itself.
        if (ecidade->text().isEmpty())
            escolherCidade();
    } else if (campo == ecnae) {
        if (ecnae->text().isEmpty())
            escolherCnae();
    } else if (campo == ecodregiao || campo == ecodvendedor || campo == ecodconvenio) {
        sairCodigo(static_cast<QLineEdit*>(campo));
    }
}

// Warns about another client of the same name. The screen's own code goes into the query so that a
// client being altered is not reported as its own duplicate. If the operator does not accept the
// repeated name, the whole inclusion or alteration is cancelled, not just the name.
void Tfrmcliente::conferirNome() {
    const QString nome = enome->text().trimmed();
    if (nome.isEmpty())
        return;
    std::optional<Cliente> outro;
    try {
        outro = clienteComMesmoNome(core::frmmodulo().Conexao, nome, ecodigo->text());
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    if (!outro)
        return;
    if (!core::dialogos().pergunta(QStringLiteral("Atenção"), perguntaNomeDuplicado(*outro), false,
                                   core::IconePergunta::Aviso))
        cancelar();
}

// An empty document is accepted. Otherwise documentoCliente gets the person type, 1 or 2, and
// returns the text to show, or throws when it refuses it; in that case the typed text remains and
// the cursor goes back to it.
bool Tfrmcliente::conferirDocumento() {
    const QString t = ecpf->text();
    if (t.trimmed().isEmpty())
        return true;
    try {
        ecpf->setText(documentoCliente(cbpessoa->currentIndex() + 1, t));
        return true;
    } catch (const core::Erro& e) {
        mostrarErro(e);
        ecpf->setFocus();
        return false;
    }
}

// Brings the name beside a code up to date for region, seller and agreement. With a field given,
// only that one is treated and the operator may be warned and offered the lookup. With nullptr all
// three are refreshed quietly, which suits codes set by the program.
void Tfrmcliente::sairCodigo(QLineEdit* codigo) {
    struct Alvo {
        QLineEdit *codigo, *nome;
        CodigoCliente tipo;
        std::optional<QString> (*lookup)(QWidget*);
    };
    // One row for each code: its field, the field of the name, the kind of code for the query and
    // the lookup to open. Another code of this sort needs only a new row here and its case in
    // aoSairCampo.
    const Alvo alvos[] = {{ecodregiao, eregiao, CodigoCliente::Regiao, &localizarRegiao},
                          {ecodvendedor, evendedor, CodigoCliente::Vendedor, &localizarVendedor},
                          {ecodconvenio, econvenio, CodigoCliente::Convenio, &localizarConvenio}};
    for (const Alvo& a : alvos) {
        if (codigo && a.codigo != codigo)
            continue;
        // The try is inside the loop, so a failure with one code still lets the next ones be
        // refreshed.
        try {
            if (a.codigo->text().trimmed().isEmpty()) {
                // A blank code is allowed and opens no lookup; only the old name is removed.
                a.nome->clear();
                continue;
            }
            a.codigo->setText(core::zerarcodigo(a.codigo->text().trimmed(), 6));
            std::optional<QString> nome;
            // 000000 is not queried and gives no warning that the record is missing, but when the
            // operator typed it the lookup still opens below.
            if (a.codigo->text() != QStringLiteral("000000")) {
                nome = nomePorCodigo(core::frmmodulo().Conexao, a.tipo, a.codigo->text());
                if (!nome && codigo)
                    core::dialogos().aviso(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
            }
            if (!nome && codigo) {
                if (const auto escolhido = a.lookup(this); escolhido && !escolhido->isEmpty()) {
                    a.codigo->setText(*escolhido);
                    nome = nomePorCodigo(core::frmmodulo().Conexao, a.tipo, *escolhido);
                }
            }
            // With no name found, the name field is emptied, so it never goes on showing the name
            // of the previous code.
            a.nome->setText(nome.value_or(QString()));
        } catch (const db::Erro& e) {
            core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        }
    }
}

// The city, UF and both IBGE codes are replaced as a set, so they cannot describe two different
// cities. The cursor then goes to the CEP, the next field to type.
void Tfrmcliente::escolherCidade() {
    core::frmmodulo().vsql_localizar.clear();
    const auto c = localizarCidade(this);
    // closed without a choice, the four columns are emptied
    ecidade->setText(c ? c->cidade : QString());
    euf->setText(c ? c->uf : QString());
    eibge->setText(c ? c->ibge : QString());
    ecod_municipio_ibge->setText(c ? c->cod_municipio_ibge : QString());
    ecep->setFocus();
}

// As with the city, closing the lookup without a choice empties the field.
void Tfrmcliente::escolherCnae() {
    core::frmmodulo().vsql_localizar.clear();
    ecnae->setText(localizarCnae(this).value_or(QString()));
}

// Fills the grid from the code on the screen and not from codigoAtual(), so it also works for a
// new client that is not in the list yet. The rows are kept in autorizadosLidos_ as read, for
// postarAutorizado to compare with. carregando_ covers the whole filling, because setItem fires
// itemChanged.
void Tfrmcliente::carregarAutorizados() {
    carregando_ = true;
    gautorizados->setRowCount(0);
    autorizadosLidos_.clear();
    const QString codigo = ecodigo->text();
    if (!codigo.isEmpty()) {
        try {
            const QList<Autorizado> lista = lerAutorizados(core::frmmodulo().Conexao, codigo);
            autorizadosLidos_ = lista;
            // One row more than the persons read, to type a new one in: with 2 persons the grid
            // has 3 rows. The extra row has no items, so it carries no ID.
            gautorizados->setRowCount(int(lista.size()) + 1);
            for (int i = 0; i < lista.size(); ++i) {
                auto* nome = new QTableWidgetItem(lista[i].NOME);
                // The ID travels hidden in the name cell, and it is what tells a stored person
                // from a new one when the row is posted or deleted.
                nome->setData(Qt::UserRole, lista[i].ID);
                gautorizados->setItem(i, 0, nome);
                gautorizados->setItem(i, 1, new QTableWidgetItem(lista[i].PARENTESCO));
                gautorizados->setItem(i, 2, new QTableWidgetItem(lista[i].TELEFONE));
            }
        } catch (const db::Erro& e) {
            core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        }
    }
    if (gautorizados->rowCount() == 0 && !codigo.isEmpty())
        gautorizados->setRowCount(1);  // the row a new person is typed in
    carregando_ = false;
}

// Clears the grid before anything else, so a client without a code, or a failed read, does not
// show the services of the client before.
void Tfrmcliente::carregarPeriodicos() {
    gperiodicos->setRowCount(0);
    const QString codigo = codigoAtual();
    if (codigo.isEmpty())
        return;
    try {
        const QList<ServicoPeriodico> lista = servicosPeriodicos(core::frmmodulo().Conexao, codigo);
        gperiodicos->setRowCount(int(lista.size()));
        for (int i = 0; i < lista.size(); ++i) {
            const ServicoPeriodico& s = lista[i];
            const QString data = QStringLiteral("dd/MM/yyyy");
            // The order must follow the nine header labels set in the constructor.
            const QString colunas[9] = {s.status, s.codigoServico, s.servico, s.marca, s.modelo, s.serie,
                                        s.ultima.toString(data), s.proxima.toString(data), s.tecnico};
            for (int c = 0; c < 9; ++c)
                gperiodicos->setItem(i, c, new QTableWidgetItem(colunas[c]));
        }
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
}

// Saves one row of the grid as soon as a cell changes. Nothing is written while the name is blank,
// so a telephone typed first on a new row waits in the grid and goes along when the name is filled
// in.
void Tfrmcliente::postarAutorizado(int linha) {
    const QString codigo = ecodigo->text();
    auto texto = [this, linha](int coluna) {
        const QTableWidgetItem* i = gautorizados->item(linha, coluna);
        return i ? i->text() : QString();
    };
    if (codigo.isEmpty() || texto(0).trimmed().isEmpty())
        return;
    Autorizado a;
    const QTableWidgetItem* nome = gautorizados->item(linha, 0);
    // The name cell exists here, as its text was found not empty above. On a new row it has no ID
    // stored, and 0 marks the person as new.
    a.ID = nome->data(Qt::UserRole).isValid() ? nome->data(Qt::UserRole).toInt() : 0;
    a.CODCLIENTE = codigo;
    a.NOME = texto(0);
    a.PARENTESCO = texto(1);
    a.TELEFONE = texto(2);
    // A new person has no earlier row to compare with and keeps linhaNova. For a stored one the
    // pointer leads into autorizadosLidos_, so that list must not be reloaded before the save has
    // returned.
    const Autorizado* lido = core::linhaNova;
    for (const Autorizado& l : std::as_const(autorizadosLidos_))
        if (a.ID != 0 && l.ID == a.ID)
            lido = &l;
    try {
        cadastros::gravarAutorizado(core::frmmodulo().Conexao, codigo, a, lido);
    } catch (const core::RegistroAlterado& e) {
        // another workstation's change stays; the grid shows it again below
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
    } catch (const core::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    } catch (const db::Erro& e) {
        core::frmmodulo().Conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    // The reload gives a new person its ID and a fresh empty row, and after a failure it puts back
    // what is stored. It waits for the event loop because this runs inside itemChanged, and
    // rebuilding the grid at once would destroy the item the table is still working on. With this
    // as the context, it is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] { carregarAutorizados(); });
}

// The current row may be absent or be the empty one for typing; neither has an ID, so there is
// nothing to delete and no question is asked. The deletion takes effect at once and does not wait
// for the client to be saved.
void Tfrmcliente::apagarAutorizado() {
    const QTableWidgetItem* nome = gautorizados->item(gautorizados->currentRow(), 0);
    if (!nome || !nome->data(Qt::UserRole).isValid()
        || !core::dialogos().pergunta(QStringLiteral("Atenção"),
                                      QStringLiteral("Tem certeza que deseja excluir este registro?"), true,
                                      core::IconePergunta::Aviso))
        return;
    try {
        cadastros::excluirAutorizado(core::frmmodulo().Conexao, nome->data(Qt::UserRole).toInt());
    } catch (const db::Erro& e) {
        core::frmmodulo().Conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    carregarAutorizados();
}

// Shows the picture whose path is in registro_. An empty path and a file that does not load both
// leave the label blank, so the previous client's photo does not remain. The picture is fitted to
// the label without distortion: 600 by 300 in a label of 240 by 240 becomes 240 by 120.
void Tfrmcliente::carregarFoto() {
    if (registro_.FOTO.isEmpty()) {
        lfoto->clear();
        return;
    }
    const QPixmap foto(registro_.FOTO);
    if (foto.isNull())
        lfoto->clear();
    else
        lfoto->setPixmap(foto.scaled(lfoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

namespace {

// Turns the empty text that stands for no choice into nullopt, so callers can test the result
// directly.
std::optional<QString> slot(const QString& valor) {
    return valor.isEmpty() ? std::nullopt : std::optional<QString>(valor);
}

// Runs the list as a modal dialog and takes the CODIGO of the chosen row. No row and a row with an
// empty code give the same result, nullopt.
std::optional<QString> codigoEscolhido(core::ListaLocalizar& lista) {
    lista.exec();
    const auto linha = lista.escolhido();
    return linha ? slot(linha->value(QStringLiteral("CODIGO")).toString()) : std::nullopt;
}

}  // namespace

std::optional<QString> localizarCliente(QWidget* pai) {
    Tfrmxloc_cliente d(pai);
    // the lookup opened from the client screen registers nothing itself
    d.bcadastrar->setEnabled(false);
    d.exec();
    return slot(core::frmmodulo().vretorno1);
}

// The dialog answers through the module's shared vretorno fields, so they are copied right after
// exec(), before another lookup can overwrite them. An empty vretorno1 counts as no choice, and
// escolherCidade then empties its fields.
std::optional<CidadeEscolhida> localizarCidade(QWidget* pai) {
    Tfrmxloc_cidade d(pai);
    d.exec();
    const core::Tfrmmodulo& m = core::frmmodulo();
    if (m.vretorno1.isEmpty())
        return std::nullopt;
    return CidadeEscolhida{m.vretorno2, m.vretorno3, m.vretorno5, m.vretorno6};
}

// The result is taken from vretorno2, not vretorno1 as in the client and agreement lookups.
std::optional<QString> localizarCnae(QWidget* pai) {
    Tfrmxloc_cnae d(pai);
    d.exec();
    return slot(core::frmmodulo().vretorno2);
}

std::optional<QString> localizarRegiao(QWidget* pai) {
    Tfrmloc_regiao d(pai);
    return codigoEscolhido(d);
}

std::optional<QString> localizarVendedor(QWidget* pai) {
    Tfrmloc_funci d(pai);
    return codigoEscolhido(d);
}

std::optional<QString> localizarConvenio(QWidget* pai) {
    // vretorno1 is shared between lookups. It is cleared first so that a value left by an earlier
    // one is not taken for a choice when this dialog closes without any.
    core::frmmodulo().vretorno1.clear();
    Tfrmxloc_convenio d(pai);
    d.exec();
    return slot(core::frmmodulo().vretorno1);
}


// Puts a record on the screen, whether read, new or blank. registro_ is the working copy, which
// the photo buttons change, while lido_ stays as received for the comparison at the save.
// lerCampos is the reverse of this method, so a column added to one is normally needed in the
// other.
void Tfrmcliente::mostrar(const Cliente& c) {
    carregando_ = true;
    registro_ = c;
    lido_ = c;
    ecodigo->setText(c.CODIGO);
    enome->setText(c.NOME);
    cbpessoa->setCurrentIndex(c.TIPO == 2 ? 1 : 0);
    eapelido->setText(c.APELIDO);
    eendereco->setText(c.ENDERECO);
    enumero->setText(c.NUMERO);
    ebairro->setText(c.BAIRRO);
    ecomplemento->setText(c.COMPLEMENTO);
    ecidade->setText(c.CIDADE);
    euf->setText(c.UF);
    ecep->setText(c.CEP);
    ecodregiao->setText(c.CODREGIAO);
    etelefone1->setText(c.TELEFONE1);
    etelefone2->setText(c.TELEFONE2);
    ecelular->setText(c.CELULAR);
    eemail->setText(c.EMAIL);
    eemail2->setText(c.EMAIL2);
    erg->setText(c.RG);
    selecionar(cbrg_orgao, c.RG_ORGAO);
    selecionar(cbrg_estado, c.RG_ESTADO);
    erg_emissao->setText(textoData(c.RG_EMISSAO));
    ecpf->setText(c.CPF);
    // The column is text and has a marker value for no date; it is shown as a blank field, and
    // lerCampos writes the marker back when there is no valid date.
    enascimento->setText(c.NASCIMENTO == kNascimentoVazio ? QString() : c.NASCIMENTO.trimmed());
    eprofissao->setText(c.PROFISSAO);
    eempresa->setText(c.EMPRESA);
    erenda->setText(core::textoMascara(c.RENDA, mascaraValor()));
    elimite->setText(core::textoMascara(c.LIMITE, kMascaraLimite));
    eultimacompra->setText(textoData(c.DATA_ULTIMACOMPRA));
    // Stored values 1 to 5 become indexes 0 to 4, so 3 selects CADASTRO BLOQUEADO. Anything
    // outside that range selects nothing.
    cbsituacao->setCurrentIndex(c.SITUACAO >= 1 && c.SITUACAO <= 5 ? c.SITUACAO - 1 : -1);
    edata_cadastro->setText(textoData(c.DATA_CADASTRO));
    ecodusuario->setText(c.CODUSUARIO);
    efiliacao->setText(c.FILIACAO);
    selecionar(cbestadocivil, c.ESTADOCIVIL);
    econjuge->setText(c.CONJUGE);
    eref1->setText(c.REF1);
    eref2->setText(c.REF2);
    selecionar(cbsexo, c.SEXO);
    cmoradia->setChecked(c.MORADIA == 1);
    ecodconvenio->setText(c.CODCONVENIO);
    eibge->setText(c.IBGE);
    ecod_municipio_ibge->setText(c.COD_MUNICIPIO_IBGE);
    ecnae->setText(c.CNAE);
    const QString* obs[4] = {&c.OBS1, &c.OBS2, &c.OBS3, &c.OBS4};
    for (int i = 0; i < 4; ++i)
        eobs[i]->setText(*obs[i]);
    // The inner order is that of the labels in the constructor, from the name at 0 to the CEP at
    // 9, and the same table is repeated in lerCampos for the way back.
    const QString* resp[2][10] = {{&c.RESP1_NOME, &c.RESP1_CPF, &c.RESP1_RG, &c.RESP1_PROFISSAO,
                                   &c.RESP1_ESTADO_CIVIL, &c.RESP1_ENDERECO, &c.RESP1_BAIRRO, &c.RESP1_CIDADE,
                                   &c.RESP1_UF, &c.RESP1_CEP},
                                  {&c.RESP2_NOME, &c.RESP2_CPF, &c.RESP2_RG, &c.RESP2_PROFISSAO,
                                   &c.RESP2_ESTADO_CIVIL, &c.RESP2_ENDERECO, &c.RESP2_BAIRRO, &c.RESP2_CIDADE,
                                   &c.RESP2_UF, &c.RESP2_CEP}};
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < 10; ++i)
            eresp[p][i]->setText(*resp[p][i]);
    ecodvendedor->setText(c.CODVENDEDOR);
    selecionar(cbcondpgto, c.CONDPGTO);
    eprevisao->setText(textoData(c.PREVISAO));
    ehistorico->setPlainText(c.HISTORICO);
    carregando_ = false;
    // The names are not part of the client's row and are read apart. The object starts out empty,
    // so after a failed read the four name fields are cleared rather than left with the previous
    // client's names.
    NomesCliente nomes;
    try {
        nomes = nomesCliente(core::frmmodulo().Conexao, c);
    } catch (const db::Erro&) {
        // names are shown as a help; a failure to read them leaves them empty
    }
    eregiao->setText(nomes.regiao);
    evendedor->setText(nomes.vendedor);
    econvenio->setText(nomes.convenio);
    eusuario->setText(nomes.usuario);
    // Called here because the combo's handler was held back by carregando_, and because no signal
    // comes at all when two clients in a row are of the same type.
    aplicarPessoa(c.TIPO == 2);
    mostrarSituacao();
    carregarFoto();
}

// Builds the record to save from the fields, without checking them; aoGravar has done that before.
// Names and UF are put in capitals and e-mails in small letters, whatever was typed.
Cliente Tfrmcliente::lerCampos() const {
    // Starting from registro_ keeps the columns that are not read back from the screen, such as
    // the photo path, the last purchase and the user. Starting from an empty Cliente would blank
    // them at every save.
    Cliente c = registro_;
    c.CODIGO = ecodigo->text();
    c.NOME = core::maiusculas(enome->text());
    c.TIPO = cbpessoa->currentIndex() + 1;
    c.APELIDO = eapelido->text();
    c.ENDERECO = eendereco->text();
    c.NUMERO = enumero->text();
    c.BAIRRO = ebairro->text();
    c.COMPLEMENTO = ecomplemento->text();
    c.CIDADE = ecidade->text();
    c.UF = core::maiusculas(euf->text());
    c.CEP = ecep->text();
    c.CODREGIAO = ecodregiao->text();
    c.TELEFONE1 = etelefone1->text();
    c.TELEFONE2 = etelefone2->text();
    c.CELULAR = ecelular->text();
    c.EMAIL = eemail->text().toLower();
    c.EMAIL2 = eemail2->text().toLower();
    c.RG = erg->text();
    c.RG_ORGAO = cbrg_orgao->currentText();
    c.RG_ESTADO = cbrg_estado->currentText();
    c.RG_EMISSAO = lerData(erg_emissao);
    c.CPF = ecpf->text();
    // Written as text in the program's date form, so eight digits typed without slashes are stored
    // like any other date.
    const core::DataDigitada nascimento = core::lerCampoData(enascimento);
    c.NASCIMENTO = nascimento.estado == core::DataDigitada::Valida ? core::textoDataCampo(nascimento.data)
                                                                   : kNascimentoVazio;
    c.PROFISSAO = eprofissao->text();
    c.EMPRESA = eempresa->text();
    // aoGravar refused text that is no value; an empty field is 0
    c.RENDA = core::Moeda::deDigitado(erenda->text()).value_or(core::Moeda());
    c.LIMITE = core::Moeda::deDigitado(elimite->text()).value_or(core::Moeda());
    // The reverse of mostrar: index 2 is saved as 3, and no selection, -1, as 0.
    c.SITUACAO = cbsituacao->currentIndex() + 1;
    c.DATA_CADASTRO = lerData(edata_cadastro);
    c.FILIACAO = efiliacao->text();
    c.ESTADOCIVIL = cbestadocivil->currentText();
    c.CONJUGE = econjuge->text();
    c.REF1 = eref1->text();
    c.REF2 = eref2->text();
    c.SEXO = cbsexo->currentText();
    c.MORADIA = cmoradia->isChecked() ? 1 : 0;
    c.CODCONVENIO = ecodconvenio->text();
    c.IBGE = eibge->text();
    c.COD_MUNICIPIO_IBGE = ecod_municipio_ibge->text();
    c.CNAE = ecnae->text();
    QString* obs[4] = {&c.OBS1, &c.OBS2, &c.OBS3, &c.OBS4};
    for (int i = 0; i < 4; ++i)
        *obs[i] = eobs[i]->text();
    // Pointers into c, so the loop below fills the twenty columns in the same order in which
    // mostrar showed them.
    QString* resp[2][10] = {{&c.RESP1_NOME, &c.RESP1_CPF, &c.RESP1_RG, &c.RESP1_PROFISSAO, &c.RESP1_ESTADO_CIVIL,
                             &c.RESP1_ENDERECO, &c.RESP1_BAIRRO, &c.RESP1_CIDADE, &c.RESP1_UF, &c.RESP1_CEP},
                            {&c.RESP2_NOME, &c.RESP2_CPF, &c.RESP2_RG, &c.RESP2_PROFISSAO, &c.RESP2_ESTADO_CIVIL,
                             &c.RESP2_ENDERECO, &c.RESP2_BAIRRO, &c.RESP2_CIDADE, &c.RESP2_UF, &c.RESP2_CEP}};
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < 10; ++i)
            *resp[p][i] = eresp[p][i]->text();
    c.CODVENDEDOR = ecodvendedor->text();
    c.CONDPGTO = cbcondpgto->currentText();
    c.PREVISAO = lerData(eprevisao);
    c.HISTORICO = ehistorico->toPlainText();
    return c;
}

}  // namespace cadastros
