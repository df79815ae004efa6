/*
 * Edits one outgoing invoice, held in nota_ while the window is open. Each box may have a rule in
 * aoEnter_ or aoSair_, and eventFilter runs it on Enter or when the focus leaves; a rule checks
 * the entry, looks up its data and may move the focus itself. Commands that work on the whole
 * invoice call lerCampos first and redraw from nota_ afterwards, so text typed elsewhere is not
 * lost. Nothing typed is written until Gravar has checked the header and been through the payment
 * screen. ocupado_ stops rules from running inside one another and the window from closing during
 * the save.
 */
#include "fiscal/ui/notafiscal.h"

#include "cadastros/cliente.h"
#include "cadastros/transportador.h"
#include "cadastros/ui/cliente.h"
#include "cadastros/ui/loc_transportador.h"
#include "cadastros/ui/xloc_servico.h"
#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/indisponivel.h"
#include "core/ui/teclado.h"
#include "fiscal/ui/notafiscal_impressao.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "core/ui/loc_filial.h"
#include "db/conexao.h"
#include "db/erro.h"
#include "fiscal/consultas_nota.h"
#include "fiscal/gravacao_nota.h"
#include "fiscal/item_nota.h"
#include "fiscal/leitura_nota.h"
#include "fiscal/ui/duplicata_nota_impressao.h"
#include "fiscal/ui/notafiscal_importacupom.h"
#include "fiscal/ui/notafiscal_item.h"
#include "fiscal/ui/notafiscal_pagamento.h"
#include "cadastros/ui/xloc_fiscal.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace fiscal {

using core::Moeda;

namespace {

// The focused box's colour (the Delphi value 10550008).
const QString kFoco = QStringLiteral("background-color: rgb(248, 250, 160)");
const QString kMascaraValor = QStringLiteral(",0.00;(,0.00)");
const QString kMascaraGrade = QStringLiteral("###,###,##0.000");
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");
const QString kTravada = QStringLiteral(
    "Esta nota fiscal já tem chave de acesso: o número, a série, a empresa e a data de emissão não podem ser "
    "alterados, pois a NF-e é refeita com a mesma chave.");

// The position in the list is the value kept in tipoFinalidade, one below the number in the label:
// "1 - NF-e normal" is 0 and "4 - Devolução/Retorno" is 3. Reordering the labels would change the
// meaning of stored invoices.
const QStringList kFinalidades = {QStringLiteral("1 - NF-e normal"), QStringLiteral("2 - NF-e complementar"),
                                  QStringLiteral("3 - NF-e de ajuste"), QStringLiteral("4 - Devolução/Retorno")};
// The positions 0 to 5 equal the code in the label, but code 9 sits at position 6.
// mostrarCabecalho and lerCampos translate that one case in both directions.
const QStringList kPresencas = {
    QStringLiteral("0 = Não se aplica (por exemplo, para a Nota Fiscal complementar ou de ajuste)."),
    QStringLiteral("1 = Operação presencial."),
    QStringLiteral("2 = Operação não presencial, pela Internet."),
    QStringLiteral("3 = Operação não presencial, Teleatendimento."),
    QStringLiteral("4 = NFC-e em operação com entrega em domicílio."),
    QStringLiteral("5 = Operação presencial, fora do estabelecimento."),
    QStringLiteral("9 = Operação não presencial, outros.")};

QString texto(Moeda v, const QString& mascara = QStringLiteral("###,###,##0.00")) {
    return core::textoMascara(v, mascara);
}
QString textoData(const QDate& d) { return d.isValid() ? d.toString(kFormatoData) : QString(); }
QDate dataDe(const QString& t) { return QDate::fromString(t.trimmed(), kFormatoData); }
// The input mask leaves its slashes in the text, so an untouched date box is not an empty string.
// Looking for digits tells the two apart: "  /  /    " is empty, "1 /  /    " is not.
bool dataVazia(const QString& t) {
    for (const QChar c : t)
        if (c.isDigit())
            return false;
    return true;
}

// A read-only box also refuses the focus, so Tab and Enter pass over the figures the program works
// out.
QLineEdit* caixa(const char* nome, bool leitura = false) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(leitura);
    if (leitura)
        e->setFocusPolicy(Qt::NoFocus);
    return e;
}

QLineEdit* caixaValor(const char* nome, bool leitura = false) {
    QLineEdit* e = caixa(nome, leitura);
    core::campoNumerico(e);
    e->setMaximumWidth(110);
    return e;
}

QLineEdit* caixaData(const char* nome) {
    QLineEdit* e = caixa(nome);
    // Two digits, two digits, four digits, with blanks for what is not typed yet. The mask does
    // not check the calendar; sairData does that.
    e->setInputMask(QStringLiteral("00/00/0000; "));
    e->setMaximumWidth(90);
    return e;
}

// Access is refused, with a message, both when the check says no and when no check is installed.
bool liberado(const QString& operacao) {
    const core::FuncaoAutentica& autentica = core::autenticaInstalada();
    if (autentica && autentica(operacao, 4))
        return true;
    core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
    return false;
}

// The program's own error types carry their text as a QString and are asked first; what() is the
// fallback for the rest and is read in the local 8-bit encoding.
QString textoErro(const std::exception& e) {
    if (const auto* x = dynamic_cast<const core::Erro*>(&e))
        return x->texto();
    if (const auto* x = dynamic_cast<const db::Erro*>(&e))
        return x->texto();
    return QString::fromLocal8Bit(e.what());
}

}  // namespace

Tfrmnotafiscal::Tfrmnotafiscal(NotaSaida nota, int modo, QWidget* pai)
    : QDialog(pai), vopcao_nfs(modo), nota_(std::move(nota)), novo_(modo == kNotaNova) {
    setObjectName(QStringLiteral("frmnotafiscal"));
    setWindowTitle(QStringLiteral("Nota Fiscal de Saída"));
    // A stored invoice that has an access key may still be edited, but not the fields kTravada
    // names. A new invoice is not locked, whatever its key holds.
    travada_ = !novo_ && !nota_.chave.trimmed().isEmpty();
    // The number first offered is remembered apart from nota_.numero, so that Gravar can tell an
    // accepted proposal from a number the user typed.
    if (novo_)
        proposto_ = nota_.numero;
    // The order matters: ligar connects the widgets and searches the children that montar creates.
    montar();
    ligar();
    resize(1360, 720);
}

// Creates the widgets and their layout without any data; showEvent fills them. Object names match
// the member names except where noted in the code, as for the numbered rows built in loops.
void Tfrmnotafiscal::montar() {
    auto* raiz = new QVBoxLayout(this);
    raiz->setSpacing(4);
    auto rotulo = [](const QString& t) { return new QLabel(t); };

    // header
    auto* cab = new QGridLayout;
    efilial = caixa("efilial");
    efilial->setMaximumWidth(70);
    lfilial = new QLabel;
    lfilial->setObjectName(QStringLiteral("lfilial"));
    lfilial->setMinimumWidth(300);
    COMBOMOVIMENTO = new QComboBox;
    COMBOMOVIMENTO->setObjectName(QStringLiteral("COMBOMOVIMENTO"));
    // mostrarCabecalho picks these by position, 0 for "S" and 1 for "E", while lerCampos stores
    // the text itself.
    COMBOMOVIMENTO->addItems({QStringLiteral("S"), QStringLiteral("E")});
    ecfop = caixa("ecfop");
    ecfop->setMaximumWidth(90);
    lnatureza = new QLabel;
    lnatureza->setObjectName(QStringLiteral("lnatureza"));
    ecliente = caixa("ecliente");
    ecliente->setMaximumWidth(90);
    lcliente = new QLabel;
    lcliente->setObjectName(QStringLiteral("lcliente"));
    lcliente->setMinimumWidth(300);
    edata_cadastro = caixaData("edata_cadastro");
    EDATA_SAIDA = caixaData("EDATA_SAIDA");
    ehora = caixa("ehora", true);
    ehora->setMaximumWidth(50);
    Edit3 = caixa("Edit3", true);
    Edit4 = caixa("Edit4", true);
    Edit3->setMaximumWidth(34);
    Edit4->setMaximumWidth(34);
    rtipo = new QComboBox;
    rtipo->setObjectName(QStringLiteral("rtipo"));
    rtipo->setToolTip(QStringLiteral("Tipo de Operação"));
    // The position is what the code tests: 1 is the term sale, which opens the billing page, and
    // lerCampos stores 0, 1 and 2 as "V", "P" and "B".
    rtipo->addItems({QStringLiteral("Vista"), QStringLiteral("Prazo"), QStringLiteral("Bonificação")});
    rintegracao = caixa("rintegracao");
    rintegracao->setToolTip(QStringLiteral("Integração Com a Contabilidade"));
    // Nine digits at most keep the number within an int: 999999999 is below 2147483647, so toInt
    // in lerCampos cannot overflow.
    rintegracao->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), rintegracao));
    rintegracao->setMaximumWidth(60);
    cb_Finalidade = new QComboBox;
    cb_Finalidade->setObjectName(QStringLiteral("cb_Finalidade"));
    cb_Finalidade->addItems(kFinalidades);
    cb_presenca = new QComboBox;
    cb_presenca->setObjectName(QStringLiteral("cb_presenca"));
    cb_presenca->addItems(kPresencas);
    cb_presenca->setMaximumWidth(300);

    int l = 0;
    cab->addWidget(rotulo(QStringLiteral("Empresa:")), l, 0);
    auto* hFilial = new QHBoxLayout;
    hFilial->addWidget(efilial);
    hFilial->addWidget(lfilial);
    hFilial->addWidget(Edit3);
    hFilial->addStretch(1);
    cab->addLayout(hFilial, l, 1);
    cab->addWidget(rotulo(QStringLiteral("Tipo:")), l, 2);
    cab->addWidget(COMBOMOVIMENTO, l, 3);
    cab->addWidget(rotulo(QStringLiteral("Emissão:")), l, 4);
    cab->addWidget(edata_cadastro, l, 5);
    cab->addWidget(rotulo(QStringLiteral("Saída:")), l, 6);
    auto* hSaida = new QHBoxLayout;
    hSaida->addWidget(EDATA_SAIDA);
    hSaida->addWidget(ehora);
    hSaida->addStretch(1);
    cab->addLayout(hSaida, l, 7);
    ++l;
    cab->addWidget(rotulo(QStringLiteral("Cliente:")), l, 0);
    auto* hCliente = new QHBoxLayout;
    hCliente->addWidget(ecliente);
    hCliente->addWidget(lcliente);
    hCliente->addWidget(Edit4);
    hCliente->addStretch(1);
    cab->addLayout(hCliente, l, 1);
    cab->addWidget(rotulo(QStringLiteral("Tipo:")), l, 2);
    cab->addWidget(rtipo, l, 3);
    cab->addWidget(rotulo(QStringLiteral("Integ:")), l, 4);
    cab->addWidget(rintegracao, l, 5);
    cab->addWidget(rotulo(QStringLiteral("Finalidade da NFe")), l, 6);
    cab->addWidget(cb_Finalidade, l, 7);
    ++l;
    cab->addWidget(rotulo(QStringLiteral("CFOP:")), l, 0);
    auto* hCfop = new QHBoxLayout;
    hCfop->addWidget(ecfop);
    hCfop->addWidget(lnatureza, 1);
    cab->addLayout(hCfop, l, 1);
    cab->addWidget(rotulo(QStringLiteral("Presença da NF-e")), l, 6);
    cab->addWidget(cb_presenca, l, 7);
    cab->setColumnStretch(1, 1);
    raiz->addLayout(cab);

    // client data, number, model, series, options, state
    auto* linha2 = new QHBoxLayout;
    auto* gCliente = new QGroupBox;
    auto* fc = new QFormLayout(gCliente);
    fc->setContentsMargins(6, 2, 6, 2);
    lcpf = new QLabel;
    lrg = new QLabel;
    lendereco = new QLabel;
    lcpf->setObjectName(QStringLiteral("lcpf"));
    lrg->setObjectName(QStringLiteral("lrg"));
    lendereco->setObjectName(QStringLiteral("lendereco"));
    fc->addRow(QStringLiteral("CPF/CNPJ:"), lcpf);
    fc->addRow(QStringLiteral("RG/IE:"), lrg);
    fc->addRow(QStringLiteral("Endereço:"), lendereco);
    linha2->addWidget(gCliente, 2);
    auto grupo = [&](const QString& titulo, std::initializer_list<QWidget*> ws) {
        auto* g = new QGroupBox(titulo);
        auto* h = new QHBoxLayout(g);
        h->setContentsMargins(6, 2, 6, 2);
        for (QWidget* w : ws)
            h->addWidget(w);
        linha2->addWidget(g);
        return g;
    };
    ENUMERO = caixa("ENUMERO");
    ENUMERO->setMaximumWidth(80);
    // Six digits at most, the same width sairNumero brings the number to.
    ENUMERO->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), ENUMERO));
    grupo(QStringLiteral("Número"), {ENUMERO});
    ecodmodelo = caixa("ecodmodelo");
    ecodmodelo->setMaximumWidth(40);
    ecodmodelo->setMaxLength(2);
    eespecie = caixa("eespecie", true);
    eespecie->setMaximumWidth(60);
    grupo(QStringLiteral("Modelo/Espécie"), {ecodmodelo, eespecie});
    eserie = caixa("eserie");
    eserie->setMaximumWidth(50);
    eserie->setMaxLength(3);
    grupo(QStringLiteral("Série"), {eserie});
    check_estoque = new QCheckBox(QStringLiteral("Baixar Produto do Estoque"));
    check_desconto = new QCheckBox(QStringLiteral("Desconto Por Item"));
    check_custovenda = new QCheckBox(QStringLiteral("Preço de Custo"));
    check_estoque->setObjectName(QStringLiteral("check_estoque"));
    check_desconto->setObjectName(QStringLiteral("check_desconto"));
    check_custovenda->setObjectName(QStringLiteral("check_custovenda"));
    auto* gOpcoes = new QGroupBox(QStringLiteral("Opções"));
    auto* vo = new QVBoxLayout(gOpcoes);
    vo->setContentsMargins(6, 2, 6, 2);
    vo->addWidget(check_estoque);
    vo->addWidget(check_desconto);
    vo->addWidget(check_custovenda);
    linha2->addWidget(gOpcoes);
    lsit = new QLabel;
    lsit->setObjectName(QStringLiteral("lsit"));
    QFont negrito = lsit->font();
    negrito.setBold(true);
    lsit->setFont(negrito);
    grupo(QStringLiteral("Situação"), {lsit});
    raiz->addLayout(linha2);

    // pages
    tab_principal = new QTabWidget;
    // Other code refers to the pages by position, so the order in which they are added must hold:
    // 0 items, 1 billing, 2 carrier, 3 complementary information, 4 services, 5 referenced
    // invoices.
    tab_principal->setObjectName(QStringLiteral("tab_principal"));
    raiz->addWidget(tab_principal, 1);

    auto* pItens = new QWidget;
    auto* vi = new QVBoxLayout(pItens);
    grid1 = new QTableWidget(0, 13);
    grid1->setObjectName(QStringLiteral("grid1"));
    grid1->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Código"), QStringLiteral("Produto"),
                                      QStringLiteral("CST"), QStringLiteral("CFOP"), QStringLiteral("Qtde."),
                                      QStringLiteral("Peso"), QStringLiteral("Unitário"), QStringLiteral("Sub-Total"),
                                      QStringLiteral("Desc."), QStringLiteral("Total"), QStringLiteral("ICMS"),
                                      QStringLiteral("IPI")});
    grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid1->verticalHeader()->hide();
    grid1->verticalHeader()->setDefaultSectionSize(20);
    // One width for each of the 13 columns; the column count, the header labels, this list and the
    // texts in mostrarItens have to change together.
    const int larguras[] = {40, 70, 330, 45, 50, 80, 70, 90, 95, 80, 95, 60, 60};
    for (int c = 0; c < 13; ++c)
        grid1->setColumnWidth(c, larguras[c]);
    vi->addWidget(grid1, 1);
    lcodigo_item = new QLabel;
    lcodigo_item->setObjectName(QStringLiteral("lcodigo_item"));
    vi->addWidget(lcodigo_item);
    tab_principal->addTab(pItens, QStringLiteral("Itens da Nota"));

    auto* pFat = new QWidget;
    auto* vf = new QGridLayout(pFat);
    combocondpgto = new QComboBox;
    combocondpgto->setObjectName(QStringLiteral("combocondpgto"));
    // Being editable, the combo holds a line edit of its own that receives the keys. eventFilter
    // translates that inner box back to the combo to find its rules.
    combocondpgto->setEditable(true);
    combocondpgto->setMinimumWidth(260);
    rqtde = new QSpinBox;
    rqtde->setObjectName(QStringLiteral("rqtde"));
    // The lowest count is 1, which is why the places that show the number of instalments raise an
    // empty list to 1.
    rqtde->setRange(1, 999);
    check_prestacao = new QCheckBox(QStringLiteral("Lançar prestações no contas a receber"));
    check_gerar = new QCheckBox(QStringLiteral("Gerar duplicata mercantil"));
    check_avista = new QCheckBox(QStringLiteral("À Vista"));
    check_prestacao->setObjectName(QStringLiteral("check_prestacao"));
    check_gerar->setObjectName(QStringLiteral("check_gerar"));
    check_avista->setObjectName(QStringLiteral("check_avista"));
    vf->addWidget(rotulo(QStringLiteral("Condições de Pagamento:")), 0, 0);
    vf->addWidget(combocondpgto, 0, 1);
    vf->addWidget(rotulo(QStringLiteral("Quantidade de Parcelas:")), 1, 0);
    vf->addWidget(rqtde, 1, 1, Qt::AlignLeft);
    vf->addWidget(check_prestacao, 2, 0, 1, 2);
    vf->addWidget(check_gerar, 3, 0, 1, 2);
    vf->addWidget(check_avista, 4, 0, 1, 2);
    grid_duplicatas = new QTableWidget(0, 5);
    grid_duplicatas->setObjectName(QStringLiteral("grid_duplicatas"));
    grid_duplicatas->setHorizontalHeaderLabels({QStringLiteral("Nº"), QStringLiteral("Vencimento"),
                                                QStringLiteral("Tipo"), QStringLiteral("Documento"),
                                                QStringLiteral("Valor-R$")});
    grid_duplicatas->verticalHeader()->hide();
    grid_duplicatas->horizontalHeader()->setStretchLastSection(true);
    vf->addWidget(grid_duplicatas, 0, 2, 6, 1);
    rsomatorio = caixaValor("rsomatorio", true);
    rdiferenca = caixaValor("rdiferenca", true);
    auto* hs = new QHBoxLayout;
    hs->addStretch();
    hs->addWidget(rotulo(QStringLiteral("SOMATÓRIO:")));
    hs->addWidget(rsomatorio);
    hs->addWidget(rotulo(QStringLiteral("DIFERENÇA:")));
    hs->addWidget(rdiferenca);
    vf->addLayout(hs, 6, 2);
    vf->setColumnStretch(2, 1);
    vf->setRowStretch(5, 1);
    tab_principal->addTab(pFat, QStringLiteral("Faturamento"));

    auto* pTransp = new QWidget;
    auto* vt = new QGridLayout(pTransp);
    ETRANSPORTADOR = caixa("ETRANSPORTADOR");
    ETRANSPORTADOR->setMaximumWidth(80);
    btransportador = new QPushButton(QStringLiteral("..."));
    btransportador->setObjectName(QStringLiteral("btransportador"));
    btransportador->setMaximumWidth(32);
    etransportador_nome = caixa("etransportador_nome", true);
    etransportador_uf = caixa("etransportador_uf", true);
    etransportador_uf->setMaximumWidth(34);
    efrete_conta = caixa("efrete_conta");
    efrete_conta->setMaxLength(1);
    efrete_conta->setMaximumWidth(30);
    // The pattern also accepts an empty box, which lerCampos stores as 9, "Sem frete" in the label
    // beside it.
    efrete_conta->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0129]?")), efrete_conta));
    eplaca = caixa("eplaca");
    eplaca->setMaxLength(10);
    eplaca_uf = caixa("eplaca_uf");
    eplaca_uf->setMaxLength(2);
    eplaca_uf->setMaximumWidth(40);
    evol_qtde = caixaValor("evol_qtde");
    evol_especie = caixa("evol_especie");
    evol_marca = caixa("evol_marca");
    evol_numero = caixa("evol_numero");
    for (QLineEdit* e : {evol_especie, evol_marca, evol_numero})
        e->setMaxLength(20);
    epeso_bruto = caixaValor("epeso_bruto");
    epeso_liquido = caixaValor("epeso_liquido");
    auto* ht = new QHBoxLayout;
    ht->addWidget(ETRANSPORTADOR);
    ht->addWidget(btransportador);
    ht->addWidget(etransportador_nome, 1);
    ht->addWidget(etransportador_uf);
    vt->addWidget(rotulo(QStringLiteral("TRANSPORTADOR:")), 0, 0);
    vt->addLayout(ht, 0, 1, 1, 3);
    vt->addWidget(rotulo(QStringLiteral("FRETE POR CONTA:")), 1, 0);
    auto* hfc = new QHBoxLayout;
    hfc->addWidget(efrete_conta);
    hfc->addWidget(rotulo(QStringLiteral("0 - Emitente   1 - Destinatário   2 - Terceiros   9 - Sem frete")), 1);
    vt->addLayout(hfc, 1, 1, 1, 3);
    vt->addWidget(rotulo(QStringLiteral("PLACA/UF:")), 2, 0);
    auto* hp = new QHBoxLayout;
    hp->addWidget(eplaca);
    hp->addWidget(eplaca_uf);
    hp->addStretch();
    vt->addLayout(hp, 2, 1);
    int lt = 3;
    // The six pairs take the rows 3 to 8. lt ends at 9, and that empty row receives the stretch so
    // the boxes stay together at the top.
    for (const auto& [t, w] : std::initializer_list<std::pair<QString, QLineEdit*>>{
             {QStringLiteral("QUANTIDADE:"), evol_qtde},
             {QStringLiteral("ESPÉCIE:"), evol_especie},
             {QStringLiteral("MARCA:"), evol_marca},
             {QStringLiteral("NÚMERO:"), evol_numero},
             {QStringLiteral("PESO BRUTO:"), epeso_bruto},
             {QStringLiteral("PESO LÍQUIDO:"), epeso_liquido}}) {
        vt->addWidget(rotulo(t), lt, 0);
        vt->addWidget(w, lt, 1);
        ++lt;
    }
    vt->setRowStretch(lt, 1);
    vt->setColumnStretch(3, 1);
    tab_principal->addTab(pTransp, QStringLiteral("Transportador/Volumes Transportados"));

    auto* pInf = new QWidget;
    auto* vinf = new QVBoxLayout(pInf);
    vinf->addWidget(rotulo(QStringLiteral("Observações no corpo da Nota")));
    for (size_t k = 0; k < 3; ++k) {
        // Gives the names eobs1 to eobs3. The temporary byte array lives until the call has
        // returned, and caixa makes its own QString from it.
        eobs[k] = caixa(QStringLiteral("eobs%1").arg(k + 1).toLatin1().constData());
        eobs[k]->setMaxLength(80);
        vinf->addWidget(eobs[k]);
    }
    vinf->addWidget(rotulo(QStringLiteral("Informações Complementares")));
    dbmmoINF5 = new QPlainTextEdit;
    dbmmoINF5->setObjectName(QStringLiteral("dbmmoINF5"));
    vinf->addWidget(dbmmoINF5, 1);
    tab_principal->addTab(pInf, QStringLiteral("Informações Complementares"));

    auto* pServ = new QWidget;
    auto* vs = new QGridLayout(pServ);
    const QStringList titulosServ = {QStringLiteral("Código"), QStringLiteral("Serviço"), QStringLiteral("Complemento"),
                                     QStringLiteral("Quantidade"), QStringLiteral("Unitário"), QStringLiteral("Total")};
    for (int c = 0; c < titulosServ.size(); ++c)
        vs->addWidget(rotulo(titulosServ[c]), 0, c);
    for (size_t k = 0; k < 6; ++k) {
        // Builds numbered names such as "eos_cod1". It returns the byte array itself, so
        // constData() stays valid until the end of the statement that uses it.
        const auto nome = [k](const char* base) { return QStringLiteral("%1%2").arg(QLatin1String(base)).arg(k + 1).toLatin1(); };
        eos_cod[k] = caixa(nome("eos_cod").constData());
        eos_cod[k]->setMaximumWidth(80);
        eos_serv[k] = caixa(nome("eos_serv").constData(), true);
        eos_comp[k] = caixa(nome("eos_comp").constData());
        eos_comp[k]->setMaxLength(60);
        eos_qtde[k] = caixaValor(nome("eos_qtde").constData());
        eos_unit[k] = caixaValor(nome("eos_unit").constData());
        eos_total[k] = caixaValor(nome("eos_total").constData(), true);
        // Row 0 holds the titles, so line k of the services sits in row k + 1. The six lines fill
        // the rows 1 to 6, and the totals below start at row 7.
        const int r = static_cast<int>(k) + 1;
        vs->addWidget(eos_cod[k], r, 0);
        vs->addWidget(eos_serv[k], r, 1);
        vs->addWidget(eos_comp[k], r, 2);
        vs->addWidget(eos_qtde[k], r, 3);
        vs->addWidget(eos_unit[k], r, 4);
        vs->addWidget(eos_total[k], r, 5);
    }
    ros_total = caixaValor("ros_total", true);
    ros_iss = caixaValor("ros_iss");
    ros_total_iss = caixaValor("ros_total_iss", true);
    vs->addWidget(rotulo(QStringLiteral("Total dos Serviços:")), 7, 4);
    vs->addWidget(ros_total, 7, 5);
    vs->addWidget(rotulo(QStringLiteral("Alíquota de ISS:")), 8, 4);
    vs->addWidget(ros_iss, 8, 5);
    vs->addWidget(rotulo(QStringLiteral("Valor do ISS:")), 9, 4);
    vs->addWidget(ros_total_iss, 9, 5);
    vs->setColumnStretch(1, 2);
    vs->setColumnStretch(2, 2);
    vs->setRowStretch(10, 1);
    tab_principal->addTab(pServ, QStringLiteral("Serviços"));

    auto* pRef = new QWidget;
    auto* vr = new QVBoxLayout(pRef);
    grid_ref = new QTableWidget(0, 2);
    grid_ref->setObjectName(QStringLiteral("grid_ref"));
    grid_ref->setHorizontalHeaderLabels({QStringLiteral("NUMERO"), QStringLiteral("CHAVE")});
    grid_ref->verticalHeader()->hide();
    grid_ref->setColumnWidth(0, 100);
    grid_ref->horizontalHeader()->setStretchLastSection(true);
    vr->addWidget(grid_ref, 1);
    auto* hr = new QHBoxLayout;
    bref_incluir = new QPushButton(QStringLiteral("Incluir"));
    bref_excluir = new QPushButton(QStringLiteral("Excluir"));
    bref_incluir->setObjectName(QStringLiteral("bref_incluir"));
    bref_excluir->setObjectName(QStringLiteral("bref_excluir"));
    hr->addWidget(bref_incluir);
    hr->addWidget(bref_excluir);
    hr->addStretch();
    vr->addLayout(hr);
    tab_principal->addTab(pRef, QStringLiteral("NF Complementar"));

    // totals
    auto* tot = new QGridLayout;
    tot->setHorizontalSpacing(6);
    rprodutos = caixaValor("rprodutos", true);
    rdesconto = caixaValor("rdesconto");
    rtotal_nota = caixaValor("rtotal_nota", true);
    rbase = caixaValor("rbase", true);
    ricms = caixaValor("ricms", true);
    rbase_sub = caixaValor("rbase_sub", true);
    ricms_sub = caixaValor("ricms_sub", true);
    rfrete = caixaValor("rfrete");
    rseguro = caixaValor("rseguro");
    routras = caixaValor("routras");
    ripi = caixaValor("ripi", true);
    ripi_dev = caixaValor("ripi_dev", true);
    rpis = caixaValor("rpis", true);
    rcofins = caixaValor("rcofins", true);
    ritens = caixaValor("ritens", true);
    ritens->setMaximumWidth(50);
    const std::pair<QString, QLineEdit*> totais[] = {
        {QStringLiteral("Base C. ICMS"), rbase},   {QStringLiteral("Valor ICMS"), ricms},
        {QStringLiteral("Base C. Subst."), rbase_sub}, {QStringLiteral("Valor Subst."), ricms_sub},
        {QStringLiteral("Frete"), rfrete},         {QStringLiteral("Seguro"), rseguro},
        {QStringLiteral("Outras Desp."), routras}, {QStringLiteral("Valor IPI"), ripi},
        {QStringLiteral("Devolução IPI"), ripi_dev}, {QStringLiteral("PIS:"), rpis},
        {QStringLiteral("COFINS:"), rcofins},      {QStringLiteral("Qtde. Itens"), ritens},
        {QStringLiteral("Total dos Produtos:"), rprodutos}, {QStringLiteral("Desconto:"), rdesconto},
        {QStringLiteral("Total da Nota:"), rtotal_nota}};
    int c = 0;
    for (const auto& [t, w] : totais) {
        // Eight figures to a band, each band being a row of labels over a row of boxes. The tenth
        // entry, c = 9, gets its label in row 2 and its box in row 3, both in column 1.
        tot->addWidget(rotulo(t), (c / 8) * 2, c % 8);
        tot->addWidget(w, (c / 8) * 2 + 1, c % 8);
        ++c;
    }
    QFont grande = rtotal_nota->font();
    grande.setBold(true);
    rtotal_nota->setFont(grande);
    raiz->addLayout(tot);

    auto* botoes = new QHBoxLayout;
    auto botao = [&](QPushButton*& b, const char* nome, const QString& t) {
        b = new QPushButton(t);
        b->setObjectName(QString::fromLatin1(nome));
        // A mouse click does not take the focus, so the box being typed in is not left and its
        // leave rule does not run. The commands read the boxes themselves through lerCampos.
        b->setFocusPolicy(Qt::TabFocus);
        botoes->addWidget(b);
    };
    botao(bincluir_item, "bincluir_item", QStringLiteral("F5 | Incluir Item"));
    botao(balterar_item, "balterar_item", QStringLiteral("F7 | Alterar Item"));
    botao(bexcluir_item, "bexcluir_item", QStringLiteral("F4 | Excluir Item"));
    botao(bimportar_cupom, "bimportar_cupom", QStringLiteral("F8 | &Importar Cupom Fiscal"));
    botoes->addStretch();
    botao(bgravar, "bgravar", QStringLiteral("F2 | Gravar"));
    botao(bcancelar, "bcancelar", QStringLiteral("ESC | Cancelar"));
    // Shown later by eventFilter, when something is typed in the exit date, and hidden again when
    // the invoice is saved or dropped.
    bimportar_cupom->setVisible(false);
    raiz->addLayout(botoes);
}

// Connects the widgets, fills the two rule tables, installs the event filter and loads the payment
// conditions. Rules are keyed by widget pointer, so a box without an entry just moves the focus
// on.
void Tfrmnotafiscal::ligar() {
    core::Tfrmmodulo& m = core::frmmodulo();
    connect(bgravar, &QPushButton::clicked, this, &Tfrmnotafiscal::Gravar);
    connect(bcancelar, &QPushButton::clicked, this, &Tfrmnotafiscal::reject);
    connect(bincluir_item, &QPushButton::clicked, this, &Tfrmnotafiscal::incluirItem);
    connect(balterar_item, &QPushButton::clicked, this, &Tfrmnotafiscal::alterarItem);
    connect(bexcluir_item, &QPushButton::clicked, this, &Tfrmnotafiscal::excluirItem);
    connect(bimportar_cupom, &QPushButton::clicked, this, &Tfrmnotafiscal::importarCupom);
    connect(btransportador, &QPushButton::clicked, this, &Tfrmnotafiscal::escolherTransportador);
    connect(grid1, &QTableWidget::currentCellChanged, this, [this](int r) {
        // The row is -1 when the grid has no current cell, so it is checked before it indexes the
        // items.
        lcodigo_item->setText(r >= 0 && r < static_cast<int>(nota_.itens.size())
                                  ? nota_.itens[static_cast<size_t>(r)].codigo
                                  : QString());
    });
    // Choosing the term sale unticks "À Vista" and the other two types tick it; the user may still
    // change it afterwards. mostrarCabecalho relies on setting the box after the type for this
    // reason.
    connect(rtipo, &QComboBox::currentIndexChanged, this, [this](int i) { check_avista->setChecked(i != 1); });
    // the billing page serves the term sales only
    connect(tab_principal, &QTabWidget::currentChanged, this, [this](int i) {
        // For another type of sale the window jumps back to the items. That second change arrives
        // here with i = 0 and does nothing, so the two calls do not chase each other. On entry the
        // grid is rebuilt from nota_.
        if (i == 1 && rtipo->currentIndex() != 1)
            tab_principal->setCurrentIndex(0);
        else if (i == 1)
            mostrarDuplicatas();
    });
    connect(bref_incluir, &QPushButton::clicked, this, [this] {
        const int r = grid_ref->rowCount();
        grid_ref->insertRow(r);
        // Both cells get an item at once: editItem needs one to open its editor.
        grid_ref->setItem(r, 0, new QTableWidgetItem);
        grid_ref->setItem(r, 1, new QTableWidgetItem);
        grid_ref->setCurrentCell(r, 0);
        grid_ref->editItem(grid_ref->item(r, 0));
    });
    connect(bref_excluir, &QPushButton::clicked, this, [this] {
        if (grid_ref->currentRow() >= 0)
            grid_ref->removeRow(grid_ref->currentRow());
    });

    // the CFOP's lookup button (and F6) opens the lookup of the invoice's direction
    QAction* bcfop = ecfop->addAction(ecfop->style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                      QLineEdit::TrailingPosition);
    bcfop->setObjectName(QStringLiteral("bcfop"));
    connect(bcfop, &QAction::triggered, this, &Tfrmnotafiscal::escolherCfop);
    // The shortcut acts only while its own box has the focus. With a wider context the F6 keys of
    // the CFOP, the customer and the carrier would clash.
    connect(new QShortcut(QKeySequence(Qt::Key_F6), ecfop, nullptr, nullptr, Qt::WidgetShortcut),
            &QShortcut::activated, this, &Tfrmnotafiscal::escolherCfop);
    QAction* bcliente = ecliente->addAction(ecliente->style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                            QLineEdit::TrailingPosition);
    bcliente->setObjectName(QStringLiteral("bcliente"));
    connect(bcliente, &QAction::triggered, this, &Tfrmnotafiscal::escolherCliente);
    connect(new QShortcut(QKeySequence(Qt::Key_F6), ecliente, nullptr, nullptr, Qt::WidgetShortcut),
            &QShortcut::activated, this, &Tfrmnotafiscal::escolherCliente);
    connect(new QShortcut(QKeySequence(Qt::Key_F6), ETRANSPORTADOR, nullptr, nullptr, Qt::WidgetShortcut),
            &QShortcut::activated, this, &Tfrmnotafiscal::escolherTransportador);

    // A rule returns true when Enter may move on to the next box, and false when it failed or has
    // already put the focus where it belongs. On Enter the aoEnter_ rule is preferred and aoSair_
    // is the fallback; when the focus is lost only aoSair_ counts.
    aoSair_[efilial] = [this] { return sairFilial(); };
    aoEnter_[ecliente] = [this] { return enterCliente(); };
    aoSair_[ecliente] = [this] { return sairCliente(); };
    aoSair_[ecfop] = [this] { return sairCfop(); };
    aoSair_[ENUMERO] = [this] { return sairNumero(); };
    aoEnter_[ecodmodelo] = [this] { return enterModelo(); };
    aoSair_[ecodmodelo] = [this] { return sairModelo(); };
    aoSair_[eserie] = [this] { return sairSerie(); };
    aoSair_[edata_cadastro] = [this] { return sairData(edata_cadastro); };
    aoSair_[EDATA_SAIDA] = [this] { return sairData(EDATA_SAIDA); };
    aoSair_[ETRANSPORTADOR] = [this] { return sairTransportador(); };
    // These four feed the invoice total, so leaving one of them recalculates and redraws the
    // totals.
    for (QLineEdit* e : {rfrete, rseguro, routras, rdesconto})
        aoSair_[e] = [this] { return sairTotais(); };
    for (size_t k = 0; k < 6; ++k) {
        // k is captured by value, since the lambda runs long after the loop has ended.
        aoEnter_[eos_cod[k]] = [this, k] { return enterServico(static_cast<int>(k)); };
        aoSair_[eos_qtde[k]] = [this] { return sairServicos(); };
        aoSair_[eos_unit[k]] = [this] { return sairServicos(); };
    }
    aoSair_[ros_iss] = [this] { return sairServicos(); };
    aoSair_[combocondpgto] = [this] { return sairCondicao(); };
    aoSair_[rqtde] = [this] { return sairParcelas(); };

    for (QWidget* w : findChildren<QWidget*>()) {
        // The inner line edit of a spin box is passed over; rqtde itself gets the filter, and its
        // rule is stored under that pointer.
        if (qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
            continue;
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w) ||
            qobject_cast<QSpinBox*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTableWidget*>(w))
            w->installEventFilter(this);
    }
    // The loop above may already have covered both. Installing the same filter again moves it to
    // the front and does not add it a second time, so a rule still runs once per event.
    combocondpgto->installEventFilter(this);
    if (combocondpgto->lineEdit())
        combocondpgto->lineEdit()->installEventFilter(this);

    try {
        db::Consulta q(m.Conexao, QStringLiteral("select CONDPGTO from c000015 order by CONDPGTO"));
        while (q.proxima())
            combocondpgto->addItem(q.texto(QStringLiteral("CONDPGTO")));
        m.Conexao.desfazer();
    } catch (const db::Erro& e) {
        // Without the list the screen still opens, as a condition can be typed by hand.
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
}

void Tfrmnotafiscal::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A window gets further show events, for instance when it is restored after being minimized.
    // Loading again would overwrite what was typed meanwhile.
    if (mostrada_)
        return;
    mostrada_ = true;
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        if (!novo_) {
            // No state found counts as not cancelled. A cancelled invoice becomes read-only here,
            // whatever mode the window was opened in.
            const auto sit = situacaoNota(m.Conexao, nota_.codigo);
            // a cancelled invoice is only looked at: saving it would make it active again
            const bool cancelada = sit && *sit != 1;
            // print mode shows the invoice as it is stored
            somenteLeitura_ = cancelada || vopcao_nfs == kNotaImpressao;
            lsit->setText(cancelada ? QStringLiteral("CANCELADA") : QStringLiteral("ATIVA"));
        } else {
            lsit->setText(QStringLiteral("ATIVA"));
        }
        lsit->setStyleSheet(lsit->text() == QLatin1String("CANCELADA") ? QStringLiteral("color: red")
                                                                        : QStringLiteral("color: blue"));
        // The branch, customer, CFOP, model and carrier descriptions are read one by one. A code
        // that is not found leaves its label empty and does not stop the others.
        if (const auto loja = lerLojaTela(m.Conexao, nota_.codfilial)) {
            Edit3->setText(loja->uf);
            lfilial->setText(loja->nome);
        }
        if (!nota_.codcliente.isEmpty())
            mostrarCliente(nota_.codcliente);
        if (!nota_.cfop.isEmpty())
            if (const auto c = lerCfopNota(m.Conexao, nota_.cfop, nota_.movimento))
                lnatureza->setText(c->natureza);
        if (const auto esp = especieDoModelo(m.Conexao, nota_.modelo))
            eespecie->setText(*esp);
        else if (novo_ && m.config.vusa_nfe == QLatin1String("1"))
            eespecie->setText(QStringLiteral("NFE"));
        if (!nota_.codtransportador.isEmpty())
            if (const auto t = cadastros::lerTransportador(m.Conexao, nota_.codtransportador)) {
                etransportador_nome->setText(t->NOME);
                etransportador_uf->setText(t->UF);
            }
        m.Conexao.desfazer();
    } catch (const db::Erro& x) {
        core::dialogos().erro(QStringLiteral("Erro"), x.texto());
    }
    // Outside the try block on purpose: when a description cannot be read, the invoice itself is
    // still shown, as it is already in memory.
    mostrarNota();
    tab_principal->setCurrentIndex(0);
    // the stock box cannot change once the invoice moved stock
    check_estoque->setEnabled(novo_);
    if (somenteLeitura_) {
        for (QPushButton* b : {bgravar, bincluir_item, balterar_item, bexcluir_item, bref_incluir, bref_excluir})
            b->setEnabled(false);
    }
    // The boxes stay focusable, so a key typed there reaches eventFilter, which explains the lock
    // with kTravada.
    if (travada_)
        for (QLineEdit* e : {efilial, ENUMERO, eserie, edata_cadastro})
            e->setReadOnly(true);
    efilial->setFocus();
    // Delayed to the next turn of the event loop, so that this show event has ended before the
    // printing begins.
    if (vopcao_nfs == kNotaImpressao)
        QTimer::singleShot(0, this, [this] { imprimirNotaFiscal(this, nota_.codigo); });
}

// Redraws everything from nota_; text in the boxes that was not read with lerCampos is lost. The
// items are numbered first, because the grid shows the numbers.
void Tfrmnotafiscal::mostrarNota() {
    numerarItensNota(nota_);
    mostrarCabecalho();
    mostrarItens(0);
    mostrarDuplicatas();
    mostrarServicos();
    mostrarReferenciadas();
    mostrarTotais();
}

// Keeps the text exactly as it was shown. valorDigitado compares with it to find out whether the
// user touched the box, so figures that will be read back have to be shown through here.
void Tfrmnotafiscal::mostrarValor(QLineEdit* campo, Moeda v) {
    campo->setText(texto(v, kMascaraValor));
    mostrado_[campo] = campo->text();
}

// A typed figure is taken only when the user changed what the box showed: the
// header keeps four decimals, the box shows cents.
Moeda Tfrmnotafiscal::valorDigitado(QLineEdit* campo, Moeda atual) const {
    // With 10.1234 stored, the box shows two decimals; left alone, the value stays 10.1234, while
    // reading the box back would turn it into 10.12. A box that was changed to something
    // unreadable, or emptied, counts as zero.
    if (mostrado_.value(campo) == campo->text())
        return atual;
    return Moeda::deDouble(core::numeroDigitado(campo->text().trimmed()).value_or(0));
}

// The counterpart of lerCampos: each translation between a position and a stored code made here is
// undone there, so the two must be changed together.
void Tfrmnotafiscal::mostrarCabecalho() {
    const NotaSaida& n = nota_;
    efilial->setText(n.codfilial);
    // Any other stored text than "E" is shown as "S".
    COMBOMOVIMENTO->setCurrentIndex(n.movimento == QLatin1String("E") ? 1 : 0);
    ecfop->setText(n.cfop);
    ecliente->setText(n.codcliente);
    edata_cadastro->setText(textoData(n.data));
    EDATA_SAIDA->setText(textoData(n.dataSaida));
    ehora->setText(n.hora);
    ENUMERO->setText(n.numero);
    ecodmodelo->setText(n.modelo);
    eserie->setText(n.serie);
    check_estoque->setChecked(n.baixarEstoque);
    check_desconto->setChecked(n.descontoPorItem);
    check_custovenda->setChecked(n.custoVenda == QLatin1String("C"));
    // "P" is position 1 and "B" position 2; "V" and any unknown code fall to 0.
    rtipo->setCurrentIndex(n.operacao == QLatin1String("P") ? 1 : n.operacao == QLatin1String("B") ? 2 : 0);
    // Set after rtipo, whose change handler writes to this same box; the other way round a stored
    // choice would be overwritten. An invoice without a stored choice follows its type: ticked
    // unless it is "P".
    check_avista->setChecked(n.fatTipo ? *n.fatTipo == 1 : n.operacao != QLatin1String("P"));
    rintegracao->setText(n.integracao ? QString::number(n.integracao) : QString());
    // A stored value outside the list is drawn to its nearest end, so -1 selects the first entry
    // and 7 the last.
    cb_Finalidade->setCurrentIndex(std::clamp(n.tipoFinalidade, 0, 3));
    // 9 is the seventh entry, position 6. Other values are held between 0 and 5, so a stored 7
    // shows entry 5.
    cb_presenca->setCurrentIndex(n.indpres == 9 ? 6 : std::clamp(n.indpres, 0, 5));
    combocondpgto->setCurrentText(n.fatFormaPgto);
    rqtde->setValue(std::max(1, static_cast<int>(n.duplicatas.size())));
    check_prestacao->setChecked(n.gerarReceber);
    check_gerar->setChecked(n.gerarDuplicata);
    ETRANSPORTADOR->setText(n.codtransportador);
    efrete_conta->setText(QString::number(n.freteConta));
    eplaca->setText(n.placa);
    eplaca_uf->setText(n.placaUf);
    // Zero is shown as an empty box, and an empty box is read back as zero.
    evol_qtde->setText(n.volQtde ? QString::number(n.volQtde) : QString());
    evol_especie->setText(n.volEspecie);
    evol_marca->setText(n.volMarca);
    evol_numero->setText(n.volNumero);
    for (size_t k = 0; k < 3; ++k)
        eobs[k]->setText(n.obs[k]);
    // The box edits the fifth text alone; the first four come from the chosen CFOP and have no box
    // here.
    dbmmoINF5->setPlainText(n.inf[4]);
}

// Every redraw also renews the remembered texts, so a figure typed and already taken over no
// longer counts as changed.
void Tfrmnotafiscal::mostrarTotais() {
    const NotaSaida& n = nota_;
    mostrarValor(rprodutos, n.valorProdutos);
    mostrarValor(rdesconto, n.desconto);
    mostrarValor(rtotal_nota, n.totalNota);
    mostrarValor(rbase, n.baseCalculo);
    mostrarValor(ricms, n.valorIcms);
    mostrarValor(rbase_sub, n.baseSub);
    mostrarValor(ricms_sub, n.icmsSub);
    mostrarValor(rfrete, n.frete);
    mostrarValor(rseguro, n.seguro);
    mostrarValor(routras, n.outrasDespesas);
    mostrarValor(ripi, n.valorTotalIpi);
    mostrarValor(ripi_dev, n.valorTotalIpiDev);
    mostrarValor(rpis, n.pis);
    mostrarValor(rcofins, n.cofins);
    ritens->setText(QString::number(n.itens.size()));
    epeso_bruto->setText(QString::number(n.pesoBruto, 'f', 3));
    epeso_liquido->setText(QString::number(n.pesoLiquido, 'f', 3));
    // The weights are plain numbers shown with three decimals, so they do not go through
    // mostrarValor. Their texts are remembered by hand to let lerCampos keep further decimals that
    // were not touched.
    mostrado_[epeso_bruto] = epeso_bruto->text();
    mostrado_[epeso_liquido] = epeso_liquido->text();
}

// Rebuilds the grid and selects the row asked for. The grid's signals are held back meanwhile, or
// the handler of the current cell would run on a half-filled grid; the code label is therefore set
// by hand at the end.
void Tfrmnotafiscal::mostrarItens(int atual) {
    grid1->blockSignals(true);
    grid1->setRowCount(0);
    grid1->setRowCount(static_cast<int>(nota_.itens.size()));
    int r = 0;
    for (const ItemNota& i : nota_.itens) {
        const QString textos[] = {QString::number(i.item), i.codProduto, i.produto, i.cst, i.cfop,
                                  texto(Moeda::deDouble(i.qtde), kMascaraGrade),
                                  texto(Moeda::deDouble(i.pesoBruto), kMascaraGrade), texto(i.unitario, kMascaraGrade),
                                  texto(i.subtotal, kMascaraGrade), texto(i.desconto, kMascaraGrade),
                                  texto(i.total, kMascaraGrade), texto(Moeda::deDouble(i.aliquotaIcms), kMascaraGrade),
                                  texto(Moeda::deDouble(i.aliquotaIpi), kMascaraGrade)};
        for (int c = 0; c < 13; ++c) {
            auto* it = new QTableWidgetItem(textos[c]);
            // From the sixth column on the cells are figures and are aligned to the right.
            if (c >= 5)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid1->setItem(r, c, it);
        }
        ++r;
    }
    grid1->blockSignals(false);
    if (!nota_.itens.empty()) {
        // Keeps the selection valid after a removal: with three items and the last one deleted,
        // the call asks for row 2 and gets row 1, the new last one.
        const int linha = std::clamp(atual, 0, grid1->rowCount() - 1);
        grid1->setCurrentCell(linha, 0);
        lcodigo_item->setText(nota_.itens[static_cast<size_t>(linha)].codigo);
    } else {
        lcodigo_item->clear();
    }
}

void Tfrmnotafiscal::mostrarDuplicatas() {
    grid_duplicatas->setRowCount(static_cast<int>(nota_.duplicatas.size()));
    int r = 0;
    for (const Duplicata& d : nota_.duplicatas) {
        const QString textos[] = {d.numero, textoData(d.vencimento), d.tipo, d.documento, texto(d.valor)};
        for (int c = 0; c < 5; ++c) {
            auto* it = new QTableWidgetItem(textos[c]);
            // The type cannot be typed over, in step with lerDuplicatas, which does not read this
            // column back.
            if (c == 2)
                it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            if (c == 4)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid_duplicatas->setItem(r, c, it);
        }
        ++r;
    }
    Moeda soma;
    for (const Duplicata& d : nota_.duplicatas)
        soma += d.valor;
    rsomatorio->setText(texto(soma));
    // As long as the instalments add up to nothing, the difference is shown as zero and not worked
    // out.
    rdiferenca->setText(texto(soma.ehZero() ? Moeda() : diferencaFaturamento(nota_)));
}

void Tfrmnotafiscal::mostrarServicos() {
    for (size_t k = 0; k < 6; ++k) {
        const LinhaServico& s = nota_.servicos[k];
        eos_cod[k]->setText(s.codigo);
        eos_serv[k]->setText(s.servico);
        eos_comp[k]->setText(s.complemento);
        // A quantity of zero leaves the box empty, so unused lines look blank. The text is
        // remembered below like the money figures.
        eos_qtde[k]->setText(s.qtde ? QString::number(s.qtde) : QString());
        mostrarValor(eos_unit[k], s.unitario);
        mostrarValor(eos_total[k], s.total);
        mostrado_[eos_qtde[k]] = eos_qtde[k]->text();
    }
    mostrarValor(ros_total, nota_.servicosTotal);
    // The rate is shown with a percent sign, which lerCampos removes before reading the number.
    ros_iss->setText(core::textoMascara(Moeda::deDouble(nota_.aliquotaIss), QStringLiteral("###,###,##0.00%")));
    mostrado_[ros_iss] = ros_iss->text();
    mostrarValor(ros_total_iss, nota_.servicosIss);
}

void Tfrmnotafiscal::mostrarReferenciadas() {
    grid_ref->setRowCount(static_cast<int>(nota_.referenciadas.size()));
    int r = 0;
    for (const NotaReferenciada& x : nota_.referenciadas) {
        grid_ref->setItem(r, 0, new QTableWidgetItem(x.numero));
        grid_ref->setItem(r, 1, new QTableWidgetItem(x.chave));
        ++r;
    }
}

// An unknown code clears the customer's labels. Edit4 matters beyond the display: sairCfop tests
// its state against the branch's, and sairCliente and alterarItem treat it as missing data when
// empty.
void Tfrmnotafiscal::mostrarCliente(const QString& codigo) {
    const auto c = cadastros::lerCliente(core::frmmodulo().Conexao, codigo);
    lcliente->setText(c ? c->NOME : QString());
    lcpf->setText(c ? c->CPF : QString());
    lrg->setText(c ? c->RG : QString());
    lendereco->setText(c ? c->ENDERECO : QString());
    Edit4->setText(c ? c->UF.trimmed() : QString());
}

void Tfrmnotafiscal::lerDuplicatas() {
    std::vector<Duplicata> lidas;
    for (int r = 0; r < grid_duplicatas->rowCount(); ++r) {
        const auto cel = [&](int c) { return grid_duplicatas->item(r, c) ? grid_duplicatas->item(r, c)->text().trimmed() : QString(); };
        // Starts from the instalment already held at this row, so whatever the grid does not show
        // or does not let the user edit is kept. Rows and instalments are matched by position; a
        // row beyond the list starts blank.
        Duplicata d = r < static_cast<int>(nota_.duplicatas.size()) ? nota_.duplicatas[static_cast<size_t>(r)] : Duplicata{};
        d.numero = cel(0);
        d.vencimento = dataDe(cel(1));
        d.documento = cel(3);
        // Compared with the text the amount had on screen, so that an untouched cell keeps its
        // decimals beyond the cents.
        if (cel(4) != texto(d.valor))
            d.valor = Moeda::deDouble(core::numeroDigitado(cel(4)).value_or(0));
        lidas.push_back(d);
    }
    nota_.duplicatas = std::move(lidas);
}

void Tfrmnotafiscal::lerReferenciadas() {
    std::vector<NotaReferenciada> lidas;
    for (int r = 0; r < grid_ref->rowCount(); ++r) {
        const auto cel = [&](int c) { return grid_ref->item(r, c) ? grid_ref->item(r, c)->text().trimmed() : QString(); };
        // A row added with "Incluir" and left blank is dropped here.
        if (cel(0).isEmpty() && cel(1).isEmpty())
            continue;
        NotaReferenciada x;
        // Rows can be removed in the middle, so the code is found again by number and key and not
        // by position. A row whose number or key was changed matches none and goes on without a
        // code, like a new one.
        for (const NotaReferenciada& antes : nota_.referenciadas)
            if (antes.numero == cel(0) && antes.chave == cel(1))
                x.codigo = antes.codigo;
        x.numero = cel(0);
        x.chave = cel(1);
        lidas.push_back(x);
    }
    nota_.referenciadas = std::move(lidas);
}

// Takes the boxes over into nota_ without checking them; conferirCabecalhoNota does that at the
// save. Rules and commands that redraw large parts of the screen call it first, because the redraw
// would otherwise wipe out what was typed but not yet taken.
void Tfrmnotafiscal::lerCampos() {
    NotaSaida& n = nota_;
    n.codfilial = efilial->text().trimmed();
    n.movimento = COMBOMOVIMENTO->currentText();
    n.cfop = ecfop->text().trimmed();
    n.codcliente = ecliente->text().trimmed();
    n.data = dataDe(edata_cadastro->text());
    n.dataSaida = dataDe(EDATA_SAIDA->text());
    n.hora = ehora->text();
    n.numero = ENUMERO->text().trimmed();
    n.modelo = ecodmodelo->text().trimmed();
    n.serie = eserie->text().trimmed().toUpper();
    n.baixarEstoque = check_estoque->isChecked();
    n.descontoPorItem = check_desconto->isChecked();
    n.custoVenda = check_custovenda->isChecked() ? QStringLiteral("C") : QStringLiteral("V");
    // Position 1 gives "P", 2 gives "B" and 0 gives "V", the reverse of mostrarCabecalho.
    n.operacao = rtipo->currentIndex() == 1 ? QStringLiteral("P") : rtipo->currentIndex() == 2 ? QStringLiteral("B")
                                                                                                 : QStringLiteral("V");
    n.fatTipo = check_avista->isChecked() ? 1 : 0;
    n.integracao = rintegracao->text().toInt();
    n.tipoFinalidade = cb_Finalidade->currentIndex();
    // Position 6 is stored as 9; the others are stored as they are.
    n.indpres = cb_presenca->currentIndex() == 6 ? 9 : cb_presenca->currentIndex();
    n.frete = valorDigitado(rfrete, n.frete);
    n.seguro = valorDigitado(rseguro, n.seguro);
    n.outrasDespesas = valorDigitado(routras, n.outrasDespesas);
    n.desconto = valorDigitado(rdesconto, n.desconto);
    n.fatFormaPgto = combocondpgto->currentText().trimmed();
    n.gerarReceber = check_prestacao->isChecked();
    n.gerarDuplicata = check_gerar->isChecked();
    n.codtransportador = ETRANSPORTADOR->text().trimmed();
    // An empty box means 9 and not 0, because toInt would turn it into 0, which is "Emitente".
    n.freteConta = efrete_conta->text().isEmpty() ? 9 : efrete_conta->text().toInt();
    n.placa = eplaca->text().trimmed().toUpper();
    n.placaUf = eplaca_uf->text().trimmed().toUpper();
    n.volQtde = core::numeroDigitado(evol_qtde->text().trimmed()).value_or(0);
    n.volEspecie = evol_especie->text();
    n.volMarca = evol_marca->text();
    n.volNumero = evol_numero->text();
    if (mostrado_.value(epeso_bruto) != epeso_bruto->text())
        n.pesoBruto = core::numeroDigitado(epeso_bruto->text().trimmed()).value_or(0);
    if (mostrado_.value(epeso_liquido) != epeso_liquido->text())
        n.pesoLiquido = core::numeroDigitado(epeso_liquido->text().trimmed()).value_or(0);
    for (size_t k = 0; k < 3; ++k)
        n.obs[k] = eobs[k]->text();
    // The text box has no length limit of its own, so the text is cut to its first 512 characters
    // here.
    n.inf[4] = dbmmoINF5->toPlainText().left(512);
    // Code, description and total of a service are not read: the code and description are set
    // through enterServico, and the total is worked out by the program.
    for (size_t k = 0; k < 6; ++k) {
        LinhaServico& s = n.servicos[k];
        s.complemento = eos_comp[k]->text();
        if (mostrado_.value(eos_qtde[k]) != eos_qtde[k]->text())
            s.qtde = core::numeroDigitado(eos_qtde[k]->text().trimmed()).value_or(0);
        s.unitario = valorDigitado(eos_unit[k], s.unitario);
    }
    if (mostrado_.value(ros_iss) != ros_iss->text())
        n.aliquotaIss = core::numeroDigitado(ros_iss->text().remove(QLatin1Char('%')).trimmed()).value_or(0);
    lerDuplicatas();
    lerReferenciadas();
}

// Brings the page holding the widget to the front first, since a widget on a hidden page would not
// visibly take the focus.
void Tfrmnotafiscal::focar(QWidget* w) {
    if (tab_principal->isAncestorOf(w))
        for (int i = 0; i < tab_principal->count(); ++i)
            if (tab_principal->widget(i)->isAncestorOf(w))
                tab_principal->setCurrentIndex(i);
    w->setFocus();
}

// --- header rules ---

bool Tfrmnotafiscal::sairFilial() {
    // On a locked invoice the branch was not changed, so there is nothing to look up and the focus
    // may go on.
    if (!editando() || travada_)
        return true;
    const QString digitado = efilial->text().trimmed();
    if (digitado.isEmpty()) {
        escolherFilial();
        return false;
    }
    // The code is brought to six places before the lookup, so a short entry finds its record too.
    const QString codigo = core::zerarcodigo(digitado, 6);
    std::optional<LojaTela> loja;
    try {
        loja = lerLojaTela(core::frmmodulo().Conexao, codigo);
        core::frmmodulo().Conexao.desfazer();
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return false;
    }
    if (!loja) {
        core::dialogos().informacao(QString(), QStringLiteral("Registro não encontrado!!"));
        escolherFilial();
        return false;
    }
    efilial->setText(loja->codigo);
    nota_.codfilial = loja->codigo;
    lfilial->setText(loja->nome);
    Edit3->setText(loja->uf);
    // Each branch has its own next number. The box and proposto_ change together; if only the box
    // did, Gravar would take the new proposal for a number typed by hand.
    if (novo_) {
        ENUMERO->setText(loja->proximo);
        proposto_ = loja->proximo;
    }
    return true;
}

void Tfrmnotafiscal::escolherFilial() {
    core::Tfrmloc_filial d(core::frmmodulo().Conexao, this);
    d.exec();
    const QString codigo = d.escolhido();
    if (codigo.isEmpty())
        return;
    efilial->setText(codigo);
    // sairFilial loads the chosen branch as if it had been typed. It runs as busy, so focus
    // changes caused by its messages do not start leave rules in between.
    ocupado_ = true;
    sairFilial();
    ocupado_ = false;
    ecliente->setFocus();
}

bool Tfrmnotafiscal::enterCliente() {
    if (!editando())
        return true;
    // An empty box comes out as six zeros, the same as a zero typed, and both open the lookup.
    const QString codigo = core::zerarcodigo(ecliente->text().trimmed(), 6);
    if (codigo == QLatin1String("000000")) {
        escolherCliente();
        return false;
    }
    std::optional<cadastros::Cliente> c;
    try {
        c = cadastros::lerCliente(core::frmmodulo().Conexao, codigo);
        core::frmmodulo().Conexao.desfazer();
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return false;
    }
    if (!c) {
        core::dialogos().aviso(QStringLiteral("Aviso"), QStringLiteral("Cliente não cadastrado!"));
        ecliente->clear();
        ecliente->setFocus();
        return false;
    }
    // From here on nota_ holds the customer, which is how sairCliente knows that this code has
    // already been looked up.
    ecliente->setText(codigo);
    nota_.codcliente = codigo;
    mostrarCliente(codigo);
    if (!c->CPF.trimmed().isEmpty() && !c->UF.trimmed().isEmpty() && !c->RG.trimmed().isEmpty())
        return true;
    // The state is required, because the CFOP test and the item editing build on it. A missing
    // CPF/CNPJ or RG/IE alone leads to a question, and the user may go on.
    if (c->UF.trimmed().isEmpty()) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Não Informado o Estado do Cliente, Verifique!"));
        ecliente->setFocus();
        return false;
    }
    return core::dialogos().pergunta(QStringLiteral("Aviso"),
                                     QStringLiteral("Dados de Cliente Inconsistente, Deseja Continuar?"), true,
                                     core::IconePergunta::Aviso);
}

// A customer that is already loaded passes without another lookup, so the question about
// incomplete data is not asked again each time the box is left.
bool Tfrmnotafiscal::sairCliente() {
    if (!editando())
        return true;
    const QString digitado = ecliente->text().trimmed();
    if (digitado.isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Favor Informar o Cliente!"));
        ecliente->setFocus();
        return false;
    }
    // a code typed and left without Enter is read as Enter reads it
    if (core::zerarcodigo(digitado, 6) != nota_.codcliente || Edit4->text().isEmpty())
        return enterCliente();
    return true;
}

void Tfrmnotafiscal::escolherCliente() {
    if (!editando())
        return;
    // The chosen customer is taken as the lookup gave it; the completeness questions of
    // enterCliente are not asked on this path.
    const auto codigo = cadastros::localizarCliente(this);
    if (!codigo)
        return;
    ecliente->setText(*codigo);
    nota_.codcliente = *codigo;
    mostrarCliente(*codigo);
    COMBOMOVIMENTO->setFocus();
}

bool Tfrmnotafiscal::sairCfop() {
    // the state test runs in every state, before anything else
    if (const auto r = conferirCfopEstado(Edit3->text(), Edit4->text(), ecfop->text())) {
        core::dialogos().informacao(QString(), *r);
        ecfop->setFocus();
        return false;
    }
    if (!editando())
        return true;
    if (ecfop->text().trimmed().isEmpty()) {
        escolherCfop();
        return false;
    }
    std::optional<CfopNota> c;
    try {
        c = lerCfopNota(core::frmmodulo().Conexao, ecfop->text(), COMBOMOVIMENTO->currentText());
        core::frmmodulo().Conexao.desfazer();
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return false;
    }
    if (!c) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("CFOP não encontrado!"));
        ecfop->setFocus();
        return false;
    }
    // The CFOP brings four note texts, which replace the first four of the invoice. The fifth, the
    // one the user types, is not touched.
    for (size_t k = 0; k < 4; ++k)
        nota_.inf[k] = c->obs[k];
    // The boxes take the code as stored, which may be written differently from what was typed.
    nota_.cfop = c->cfop;
    ecfop->setText(c->cfop);
    lnatureza->setText(c->natureza);
    // On Enter the box still has the focus, so it is moved on here. If the user clicked elsewhere,
    // the focus stays there. False is returned in both cases, so the caller does not move it a
    // second time.
    if (ecfop->hasFocus())
        ENUMERO->setFocus();
    return false;
}

void Tfrmnotafiscal::escolherCfop() {
    if (!editando())
        return;
    const bool saida = COMBOMOVIMENTO->currentText() == QLatin1String("S");
    // The lookup hands its result over through vretorno1 of the shared module. Closing it without
    // a choice and choosing an empty code are treated alike.
    if (!localizarCfop(this, saida ? DirecaoCfop::Saida : DirecaoCfop::Entrada) ||
        core::frmmodulo().vretorno1.trimmed().isEmpty()) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("CFOP Não Informado!"));
        return;
    }
    try {
        const auto c = lerCfopNota(core::frmmodulo().Conexao, core::frmmodulo().vretorno1, COMBOMOVIMENTO->currentText());
        core::frmmodulo().Conexao.desfazer();
        if (!c)
            return;
        // Same effect as typing the code in sairCfop, except that the state test waits until the
        // CFOP box is left.
        for (size_t k = 0; k < 4; ++k)
            nota_.inf[k] = c->obs[k];
        nota_.cfop = c->cfop;
        ecfop->setText(c->cfop);
        lnatureza->setText(c->natureza);
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
}

bool Tfrmnotafiscal::sairNumero() {
    if (travada_)
        return true;
    // The number is brought to six places and shown that way; an empty box becomes six zeros and
    // is refused just below.
    const QString numero = core::zerarcodigo(ENUMERO->text().trimmed(), 6);
    ENUMERO->setText(numero);
    if (numero == QLatin1String("000000")) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Favor informar um número válido!"));
        ENUMERO->setFocus();
        return false;
    }
    // Only a new invoice whose number differs from the one already held is searched for, so
    // passing through the box does not query the database each time.
    if (!novo_ || numero == nota_.numero)
        return true;
    bool usado = false;
    try {
        usado = numeroNotaUsado(core::frmmodulo().Conexao, numero, nota_.codigo);
        core::frmmodulo().Conexao.desfazer();
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return false;
    }
    // Stored before the question, so that a number accepted once is not asked about again when the
    // box is left another time.
    nota_.numero = numero;
    if (usado && !core::dialogos().pergunta(QStringLiteral("Atenção"),
                                            QStringLiteral("Existe uma nota fiscal já emitida com este número! Deseja "
                                                           "prosseguir?"),
                                            false, core::IconePergunta::Aviso)) {
        // Refusing the duplicate number gives up the whole invoice, not just the entry.
        // eventFilter notices that the window is gone and leaves the focus alone.
        reject();
        return false;
    }
    return true;
}

bool Tfrmnotafiscal::enterModelo() {
    if (!editando())
        return true;
    const QString modelo = core::zerarcodigo(ecodmodelo->text().trimmed(), 2);
    ecodmodelo->setText(modelo);
    // An empty or zero model opens the lookup; a model of two zeros is not accepted.
    if (modelo == QLatin1String("00")) {
        escolherModelo();
        return false;
    }
    std::optional<QString> especie;
    try {
        especie = especieDoModelo(core::frmmodulo().Conexao, modelo);
        core::frmmodulo().Conexao.desfazer();
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return false;
    }
    if (!especie) {
        core::dialogos().aviso(QStringLiteral("Aviso"), QStringLiteral("Modelo não cadastrado!"));
        ecodmodelo->selectAll();
        escolherModelo();
        return false;
    }
    // nota_ takes the model once its kind is known, and sairModelo compares against it to skip a
    // second lookup.
    nota_.modelo = modelo;
    eespecie->setText(*especie);
    return true;
}

// Runs when the box is left without Enter. An empty box opens the lookup, a changed code goes
// through enterModelo, and a code that is already loaded passes.
bool Tfrmnotafiscal::sairModelo() {
    if (!editando())
        return true;
    if (ecodmodelo->text().trimmed().isEmpty()) {
        escolherModelo();
        return false;
    }
    if (core::zerarcodigo(ecodmodelo->text().trimmed(), 2) != nota_.modelo || eespecie->text().isEmpty())
        return enterModelo();
    return true;
}

void Tfrmnotafiscal::escolherModelo() {
    if (!localizarModelo(this))
        return;
    const core::Tfrmmodulo& m = core::frmmodulo();
    // The lookup leaves its answer in the shared module: the model's code in vretorno4 and its
    // kind in vretorno3. They are read at once, before another lookup can use the same fields.
    nota_.modelo = m.vretorno4.trimmed();
    ecodmodelo->setText(nota_.modelo);
    eespecie->setText(m.vretorno3);
    eserie->setFocus();
}

bool Tfrmnotafiscal::sairSerie() {
    if (travada_)
        return true;
    // The text is checked as typed and turned to capitals afterwards, so serieInvalida may see
    // small letters.
    if (serieInvalida(eserie->text())) {
        core::dialogos().informacao(QString(), QStringLiteral("Série Inválida, Verifique..."));
        eserie->setFocus();
        return false;
    }
    eserie->setText(eserie->text().toUpper());
    return true;
}

bool Tfrmnotafiscal::sairData(QLineEdit* campo) {
    // An empty date passes here, so the user can move about freely; this rule stops dates that do
    // not exist, such as 31/02. What the save requires is checked in Gravar.
    if (dataVazia(campo->text()) || dataDe(campo->text()).isValid())
        return true;
    core::dialogos().informacao(QString(), QStringLiteral("Data Inválida"));
    campo->setFocus();
    return false;
}

bool Tfrmnotafiscal::sairTransportador() {
    if (!editando())
        return true;
    const QString codigo = core::zerarcodigo(ETRANSPORTADOR->text().trimmed(), 6);
    // Without a code the carrier is cleared and the focus goes to the lookup button, so the
    // carrier can be left blank.
    if (codigo == QLatin1String("000000")) {
        ETRANSPORTADOR->clear();
        etransportador_nome->clear();
        etransportador_uf->clear();
        btransportador->setFocus();
        return false;
    }
    std::optional<cadastros::Transportador> t;
    try {
        t = cadastros::lerTransportador(core::frmmodulo().Conexao, codigo);
        core::frmmodulo().Conexao.desfazer();
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return false;
    }
    if (!t) {
        core::dialogos().informacao(QString(), QStringLiteral("Registro não encontrado!!"));
        escolherTransportador();
        return false;
    }
    ETRANSPORTADOR->setText(t->CODIGO);
    etransportador_nome->setText(t->NOME);
    etransportador_uf->setText(t->UF);
    // The plate and its state are replaced by those of the carrier, even if others had been typed.
    // They can be changed again afterwards, as this rule runs for the carrier's box alone.
    eplaca->setText(t->PLACA);
    eplaca_uf->setText(t->UFPLACA);
    efrete_conta->setFocus();
    // The focus was just set, so false keeps the caller from moving it one box further.
    return false;
}

void Tfrmnotafiscal::escolherTransportador() {
    if (!editando())
        return;
    cadastros::Tfrmloc_transportador d(this);
    d.exec();
    const auto linha = d.escolhido();
    if (!linha)
        return;
    // The lookup gives only a row of its list; the full record is read by its code, since the
    // plate is needed too.
    const QString codigo = linha->value(QStringLiteral("CODIGO")).toString();
    try {
        const auto t = cadastros::lerTransportador(core::frmmodulo().Conexao, codigo);
        core::frmmodulo().Conexao.desfazer();
        if (!t)
            return;
        ETRANSPORTADOR->setText(t->CODIGO);
        etransportador_nome->setText(t->NOME);
        etransportador_uf->setText(t->UF);
        eplaca->setText(t->PLACA);
        eplaca_uf->setText(t->UFPLACA);
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
}

// Takes over the four typed figures, recalculates the total and redraws. The redraw formats what
// was typed and remembers it as shown, so leaving the box again unchanged keeps the stored values.
bool Tfrmnotafiscal::sairTotais() {
    if (!editando())
        return true;
    nota_.frete = valorDigitado(rfrete, nota_.frete);
    nota_.seguro = valorDigitado(rseguro, nota_.seguro);
    nota_.outrasDespesas = valorDigitado(routras, nota_.outrasDespesas);
    nota_.desconto = valorDigitado(rdesconto, nota_.desconto);
    nota_.totalNota = totalDigitado(nota_);
    mostrarTotais();
    return true;
}

bool Tfrmnotafiscal::enterServico(int linha) {
    if (!editando())
        return true;
    const size_t k = static_cast<size_t>(linha);
    // The six service lines are redrawn together at the end, so what was typed in the others has
    // to be in nota_ first.
    lerCampos();
    QString digitado = eos_cod[k]->text().trimmed();
    if (digitado.isEmpty()) {
        cadastros::Tfrmxloc_servico d(this);
        d.exec();
        if (!d.escolhido())
            return false;
        // A service picked from the lookup goes the same way as a typed one, through
        // servicoDaLinha.
        digitado = d.escolhido()->value(QStringLiteral("CODIGO")).toString();
    }
    try {
        // A returned text is a refusal: it is shown and the focus goes back to the code, with the
        // lines on screen left as they were.
        const auto r = servicoDaLinha(core::frmmodulo().Conexao, nota_, linha, digitado);
        core::frmmodulo().Conexao.desfazer();
        if (r) {
            core::dialogos().pergunta(QStringLiteral("Erro"), *r);
            eos_cod[k]->setFocus();
            return false;
        }
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return false;
    }
    mostrarServicos();
    mostrarTotais();
    return true;
}

bool Tfrmnotafiscal::sairServicos() {
    if (!editando())
        return true;
    lerCampos();
    // The quantity, the unit price and the rate share this rule, as each of them changes the
    // totals of the services.
    recalcularServicos(nota_);
    mostrarServicos();
    mostrarTotais();
    return true;
}

bool Tfrmnotafiscal::sairCondicao() {
    if (!editando())
        return true;
    const QString nome = combocondpgto->currentText().trimmed();
    if (nome.isEmpty()) {
        // The rule also runs when the focus leaves because another page was opened. The focus is
        // then not pulled back to a page that is no longer in front; the same test guards the
        // other moves here.
        if (tab_principal->currentIndex() == 1)
            rqtde->setFocus();
        return false;
    }
    // The same condition with instalments already there is not worked out again, so due dates and
    // amounts edited in the grid survive passing through the box.
    if (nome == nota_.fatFormaPgto && !nota_.duplicatas.empty())
        return true;
    lerCampos();
    try {
        const auto r = duplicatasDaCondicao(core::frmmodulo().Conexao, nota_, nome);
        core::frmmodulo().Conexao.desfazer();
        if (r) {
            // The kind of dialog depends on how the message begins: "Esta Condição" gives a
            // warning, anything else an error. Rewording that message in duplicatasDaCondicao
            // changes the dialog too.
            const bool semPlano = r->startsWith(QStringLiteral("Esta Condição"));
            if (semPlano)
                core::dialogos().aviso(QStringLiteral("Atenção"), *r);
            else
                core::dialogos().erro(QStringLiteral("Aviso"), *r);
            if (tab_principal->currentIndex() == 1)
                combocondpgto->setFocus();
            return false;
        }
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return false;
    }
    // The count follows the instalments just made. With its signals held back, the spin box does
    // not announce a value the user did not enter.
    rqtde->blockSignals(true);
    rqtde->setValue(std::max(1, static_cast<int>(nota_.duplicatas.size())));
    rqtde->blockSignals(false);
    mostrarDuplicatas();
    if (tab_principal->currentIndex() == 1)
        grid_duplicatas->setFocus();
    return false;
}

bool Tfrmnotafiscal::sairParcelas() {
    if (!editando())
        return true;
    // Read first so that duplicatasIguais divides the invoice with the figures now on screen.
    // Unlike sairCondicao there is no test for an unchanged entry: leaving the box builds the
    // instalments again.
    lerCampos();
    duplicatasIguais(nota_, rqtde->value());
    mostrarDuplicatas();
    if (tab_principal->currentIndex() == 1)
        grid_duplicatas->setFocus();
    return false;
}

// --- items ---

void Tfrmnotafiscal::incluirItem() {
    if (!editando())
        return;
    // The item window works directly on nota_ and gets it with the header as typed. The position
    // -1 stands for a new item.
    lerCampos();
    if (editarItemNota(this, nota_, -1))
        mostrarTotais();
    // The list is redrawn even if the window was cancelled, and the last item is selected. An
    // empty invoice gives -1, which mostrarItens copes with.
    mostrarItens(static_cast<int>(nota_.itens.size()) - 1);
    grid1->setFocus();
}

void Tfrmnotafiscal::alterarItem() {
    if (!editando())
        return;
    // Without the customer's state the item is not opened; the user is sent back to the customer.
    if (Edit4->text().trimmed().isEmpty()) {
        core::dialogos().informacao(QString(), QStringLiteral("Informação do Estado do Cliente Inválido..."));
        ecliente->setFocus();
        return;
    }
    const int r = grid1->currentRow();
    // The row is -1 when nothing is selected, so both ends are checked before it is used as a
    // position.
    if (r < 0 || r >= static_cast<int>(nota_.itens.size()))
        return;
    lerCampos();
    if (editarItemNota(this, nota_, r))
        mostrarTotais();
    mostrarItens(r);
    grid1->setFocus();
}

void Tfrmnotafiscal::excluirItem() {
    if (!editando())
        return;
    const int r = grid1->currentRow();
    if (r < 0 || r >= static_cast<int>(nota_.itens.size()))
        return;
    // Removing an item needs the release, which is asked for after the row has been checked, so
    // nobody is asked for nothing.
    if (!liberado(QStringLiteral("Excluir produto NF")))
        return;
    lerCampos();
    removerItemNota(nota_, r);
    // The same row number now means the item that followed the removed one; mostrarItens corrects
    // it when the last item went.
    mostrarItens(r);
    mostrarTotais();
    grid1->setFocus();
}

void Tfrmnotafiscal::importarCupom() {
    if (!editando())
        return;
    // A code of six zeros counts as not informed, the same as a blank box.
    const auto vazio = [](const QString& t) { return t.trimmed().isEmpty() || t.trimmed() == QLatin1String("000000"); };
    if (vazio(efilial->text())) {
        core::dialogos().aviso(QStringLiteral("Atenção!"), QStringLiteral("Empresa Não Informada!"));
        efilial->setFocus();
        return;
    }
    if (vazio(ecliente->text())) {
        core::dialogos().aviso(QStringLiteral("Atenção!"), QStringLiteral("Cliente Não Informado!"));
        ecliente->setFocus();
        return;
    }
    // The import window receives nota_ and therefore needs the branch, the customer and the rest
    // of the header as typed.
    lerCampos();
    Tfrmnotafiscal_importacupom t(nota_, this);
    t.exec();
    if (!t.importado())
        return;
    // the coupon makes a new invoice of its own code: whatever this one held is dropped, as nothing was written
    nota_ = t.importado()->nota;
    // Kept until Gravar, which passes both on so that the save knows which coupon the invoice
    // comes from.
    cupom_ = t.importado()->cupom;
    ecfSerie_ = t.importado()->ecfSerie;
    novo_ = true;
    mostrarNota();
    grid1->setFocus();
}

// --- save and cancel ---

void Tfrmnotafiscal::Gravar() {
    // Saves in a fixed order: read the boxes, check the header, settle the payment, write, then
    // report and print. Up to the write each step can return to the screen with nothing stored.
    // ocupado_ keeps F2 from starting a second save during the first.
    if (!editando() || ocupado_)
        return;
    lerCampos();
    // The refusal names the field at fault, and focar opens its page, so the user lands on the box
    // to correct.
    if (const auto r = conferirCabecalhoNota(nota_)) {
        core::dialogos().erro(QStringLiteral("Erro"), r->texto());
        switch (r->campo()) {
        case CampoNota::Cliente: focar(ecliente); break;
        case CampoNota::Cfop: focar(ecfop); break;
        case CampoNota::Numero: focar(ENUMERO); break;
        case CampoNota::Modelo: focar(ecodmodelo); break;
        case CampoNota::Data: focar(edata_cadastro); break;
        case CampoNota::Filial: focar(efilial); break;
        }
        return;
    }
    core::Tfrmmodulo& m = core::frmmodulo();
    GravacaoNota g;
    g.nova = novo_;
    g.cupomNumero = cupom_;
    g.ecfSerie = ecfSerie_;
    // With 000123 offered and kept, only numeroMostrado = 123 is passed. If 000200 was typed
    // instead, numeroDigitado also carries "000200", which marks the number as the user's own
    // choice.
    if (novo_) {
        g.numeroMostrado = proposto_.toLongLong();
        if (nota_.numero != proposto_)
            g.numeroDigitado = nota_.numero;
    }
    if (nota_.itens.empty()) {
        // An invoice without items skips the payment screen, but only after the user confirms; a
        // no returns to the grid with nothing written.
        if (!core::dialogos().pergunta(QStringLiteral("Atenção"),
                                       QStringLiteral("Não há nenhum Produto lançado para esta Nota ou a Nota é de "
                                                      "Correção! Continua?"))) {
            focar(grid1);
            bimportar_cupom->setVisible(false);
            return;
        }
    } else {
        // the payment splits the total the save will store
        NotaSaida fechada = nota_;
        // The totals are closed on the copy, with the settings of the branch. nota_ keeps its
        // figures, so giving up the payment leaves the invoice on screen unchanged.
        try {
            const LojaNota loja = lerLojaNota(m.Conexao, nota_.codfilial);
            m.Conexao.desfazer();
            fecharTotais(fechada, loja.substituto, loja.crt == 1);
        } catch (const db::Erro& e) {
            core::dialogos().erro(QStringLiteral("Erro"), e.texto());
            return;
        }
        Tfrmnotafiscal_pagamento p(fechada, nota_.codcliente, this);
        p.exec();
        // Leaving the payment screen without finishing it cancels the save and returns to the
        // editing.
        if (!p.bFinalizado)
            return;
        g.pagamento = p.confirmado();
        g.cheques = p.cheques();
        g.entregas = p.entregas();
    }
    NotaGravada r;
    // While this is set, closeEvent refuses to close, Gravar does not start again and the focus
    // rules rest. Both failure paths below clear it, otherwise the window could no longer be
    // closed from its title bar.
    ocupado_ = true;
    try {
        r = gravarNotaSaida(m.Conexao, m.econexao2, nota_, g);
    } catch (const RecusaNota& x) {
        ocupado_ = false;
        core::dialogos().erro(QStringLiteral("Erro"), x.texto());
        return;
    } catch (const std::exception& e) {
        // After a failed save the window stays open with the invoice as typed, so the user can try
        // again.
        ocupado_ = false;
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return;
    }
    ocupado_ = false;
    // Set as soon as the invoice is stored and before the messages and the printing: the openers
    // return it to tell their caller that something was saved.
    gravou_ = true;
    if (r.numeroDiferente)
        core::dialogos().informacao(
            QStringLiteral("Atenção"),
            QStringLiteral("O número proposto foi usado por outro terminal. A nota fiscal recebeu o número %1.")
                .arg(r.numero));
    if (r.receberMantido)
        core::dialogos().aviso(QStringLiteral("Aviso"), QString::fromUtf8(kReceberPago));
    tab_principal->setCurrentIndex(0);
    // a workstation without NF-e prints the pre-printed form; an invoice saved without items always
    if (nota_.itens.empty() || m.config.vusa_nfe != QLatin1String("1"))
        imprimirNotaFiscal(this, nota_.codigo);
    // Printed only when the option is ticked and there are instalments to print.
    if (nota_.gerarDuplicata && !nota_.duplicatas.empty())
        imprimirDuplicatasNota(m.Conexao, nota_, nota_.codcliente);
    bimportar_cupom->setVisible(false);
    // The base class closes the window; by now the invoice is stored and the printing has been
    // called.
    QDialog::accept();
}

void Tfrmnotafiscal::reject() {
    // nothing was written while the invoice was typed: dropping it gives everything back
    bimportar_cupom->setVisible(false);
    QDialog::reject();
}

void Tfrmnotafiscal::closeEvent(QCloseEvent* e) {
    // Closing is refused while a save or a rule is running, as both go on using the window
    // afterwards.
    if (ocupado_) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// Handles the keys that the focused box did not use. The commands check for themselves whether
// editing is allowed, so their keys need no test here.
void Tfrmnotafiscal::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    // Follows the button, so F2 does nothing on an invoice that is only looked at.
    case Qt::Key_F2: bgravar->isEnabled() ? Gravar() : void(); return;
    case Qt::Key_F5: incluirItem(); return;
    case Qt::Key_F7: alterarItem(); return;
    case Qt::Key_F4:
        // Alt+F4 also arrives as F4; without this test closing the window would delete an item.
        if (e->modifiers() & Qt::AltModifier)
            reject();
        else
            excluirItem();
        return;
    case Qt::Key_F8: importarCupom(); return;
    case Qt::Key_Escape: reject(); return;
    case Qt::Key_Return:
    // Swallowed, because QDialog would otherwise press its default button and Enter could set off
    // a command.
    case Qt::Key_Enter: return;
    default: break;
    }
    QDialog::keyPressEvent(e);
}

// The centre of the keyboard handling. A focus gain colours the box and fills in dates; Enter runs
// the box's rule and then picks the next box; a focus loss runs the leave rule. Events are passed
// on except for keys handled here completely.
bool Tfrmnotafiscal::eventFilter(QObject* alvo, QEvent* e) {
    auto* w = qobject_cast<QWidget*>(alvo);
    // The keys of the editable combo come from its inner line edit, while its rule is stored under
    // the combo itself.
    QObject* dono = alvo == combocondpgto->lineEdit() ? combocondpgto : alvo;
    // Handled before the busy test, so the colour stays right when a rule moves the focus itself.
    if (e->type() == QEvent::FocusIn && w) {
        if (qobject_cast<QLineEdit*>(w) && !static_cast<QLineEdit*>(w)->isReadOnly() && w->parent() != combocondpgto)
            w->setStyleSheet(kFoco);
        // Today's date is offered on entry, on a new invoice and in an empty box; a date already
        // there is kept.
        if (novo_ && alvo == edata_cadastro && dataVazia(edata_cadastro->text()))
            edata_cadastro->setText(textoData(QDate::currentDate()));
        if (alvo == EDATA_SAIDA) {
            if (novo_ && dataVazia(EDATA_SAIDA->text()))
                EDATA_SAIDA->setText(textoData(QDate::currentDate()));
            // Unlike the date, the time is renewed on each entry into the exit date, for stored
            // invoices too.
            ehora->setText(QTime::currentTime().toString(QStringLiteral("hh:mm")));
        }
        return QDialog::eventFilter(alvo, e);
    }
    if (e->type() == QEvent::FocusOut && w && qobject_cast<QLineEdit*>(w) && w->parent() != combocondpgto)
        w->setStyleSheet(QString());
    // A rule is already running: events caused by its messages and focus changes must not start
    // another one.
    if (ocupado_)
        return QDialog::eventFilter(alvo, e);
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Stops keys that carry text. Arrow keys carry none and pass, and Tab, Enter and Escape
        // are let through so that the user can still leave the box.
        if (travada_ && (alvo == efilial || alvo == ENUMERO || alvo == eserie || alvo == edata_cadastro) &&
            !k->text().isEmpty() && !enter && k->key() != Qt::Key_Tab && k->key() != Qt::Key_Escape) {
            core::dialogos().aviso(QStringLiteral("Atenção"), kTravada);
            return true;
        }
        // Anything typed in the exit date, Enter included, brings up the coupon import button.
        if (alvo == EDATA_SAIDA && !k->text().isEmpty())
            bimportar_cupom->setVisible(true);
        if (!enter)
            return QDialog::eventFilter(alvo, e);
        // Enter in the items grid ends the data entry and leads to the save button.
        if (alvo == grid1 || alvo == ros_total || alvo == ros_total_iss) {
            bgravar->setFocus();
            return true;
        }
        // The large text box needs Enter for new lines, and the tables use it in their own way.
        if (alvo == dbmmoINF5 || qobject_cast<QTableWidget*>(w))
            return QDialog::eventFilter(alvo, e);
        // busy until the focus has moved on, so leaving the box does not run its rule twice
        ocupado_ = true;
        bool seguir = true;
        // The Enter rule goes first; a box that has only a leave rule runs that one. A box with
        // neither goes straight on.
        if (auto it = aoEnter_.find(dono); it != aoEnter_.end())
            seguir = it->second();
        else if (auto s = aoSair_.find(dono); s != aoSair_.end())
            seguir = s->second();
        // Either the rule has dealt with the focus, or it closed the window, as a refused
        // duplicate number does. In both cases the focus must not be moved any more.
        if (!seguir || !isVisible()) {
            ocupado_ = false;
            return true;
        }
        if (alvo == check_estoque)
            check_desconto->setFocus();
        else if (alvo == check_desconto || alvo == check_custovenda)
            bincluir_item->setFocus();
        else if (alvo == ros_iss)
            bgravar->setFocus();
        else if (alvo == rdesconto) {
            tab_principal->setCurrentIndex(1);
            // The page handler may have jumped back to the items for a sale that is not on term,
            // so the page is checked before a box on it gets the focus. A condition already filled
            // in leads straight to the instalments.
            if (tab_principal->currentIndex() == 1) {
                if (combocondpgto->currentText().trimmed().isEmpty())
                    combocondpgto->setFocus();
                else
                    grid_duplicatas->setFocus();
            }
        } else if (alvo == epeso_liquido) {
            // Page 3 is the complementary information, which follows the weights in the order of
            // entry; the services are reached by hand.
            tab_principal->setCurrentIndex(3);
            eobs[0]->setFocus();
        } else
            focusNextChild();
        ocupado_ = false;
        return true;
    }
    if (e->type() == QEvent::FocusOut) {
        // A window of this screen (a message, a lookup) taking the focus is no leaving.
        const auto razao = static_cast<QFocusEvent*>(e)->reason();
        // Also left alone when the window is hidden or inactive, so switching to another program
        // in the middle of an entry does not bring up a message.
        if (razao == Qt::ActiveWindowFocusReason || razao == Qt::PopupFocusReason || !isVisible() || !isActiveWindow())
            return QDialog::eventFilter(alvo, e);
        if (auto s = aoSair_.find(dono); s != aoSair_.end()) {
            // The result is ignored because the focus has already gone; a rule that is not
            // satisfied calls it back itself. Busy meanwhile, so that this return does not start
            // the rule of the box in between.
            ocupado_ = true;
            s->second();
            ocupado_ = false;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

// --- openers ---

namespace {

// Runs the window to its end and reports whether the invoice was stored, so the caller knows if
// its list has to be read again.
bool mostrarNota(QWidget* pai, NotaSaida nota, int modo) {
    Tfrmnotafiscal t(std::move(nota), modo, pai);
    t.exec();
    return t.gravou();
}

}  // namespace

bool incluirNotaFiscal(QWidget* pai) {
    core::Tfrmmodulo& m = core::frmmodulo();
    NotaSaida n;
    try {
        // The new invoice is prepared completely before the window opens; if that fails there is a
        // message and no empty window.
        n = novaNotaTela(m.Conexao, m.econexao2, QDate::currentDate(), m.natoperacao);
        m.Conexao.desfazer();
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return false;
    }
    return mostrarNota(pai, std::move(n), kNotaNova);
}

bool abrirNotaFiscal(QWidget* pai, const QString& codigo, int modo) {
    core::Tfrmmodulo& m = core::frmmodulo();
    std::optional<NotaSaida> n;
    try {
        n = lerNotaSaida(m.Conexao, codigo);
        m.Conexao.desfazer();
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return false;
    }
    // The list may still show an invoice that is no longer in the database, so a missing one gets
    // a message of its own, apart from read errors.
    if (!n) {
        core::dialogos().erro(QStringLiteral("Atenção"),
                              QStringLiteral("Nota fiscal não encontrada! Outra estação pode tê-la excluído."));
        return false;
    }
    return mostrarNota(pai, std::move(*n), modo);
}

bool abrirNotaFiscalPorNumero(QWidget* pai, const QString& numero) {
    std::optional<QString> codigo;
    try {
        // The user knows the number, but the window opens by the internal code, so the one is
        // turned into the other first.
        codigo = codigoNotaPorNumero(core::frmmodulo().Conexao, numero);
        core::frmmodulo().Conexao.desfazer();
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return false;
    }
    if (!codigo) {
        core::dialogos().erro(QStringLiteral("Atenção"),
                              QStringLiteral("Nota fiscal %1 não encontrada!").arg(core::zerarcodigo(numero.trimmed(), 6)));
        return false;
    }
    // Read again by its code and opened for alteration, so the rules for cancelled and locked
    // invoices apply here as well.
    return abrirNotaFiscal(pai, *codigo, kNotaAlterada);
}

}  // namespace fiscal
