/*
 * Builds the purchase note dialog and moves values between its fields and the Compra object c_,
 * which does the checks, totals and posting. campos_ maps a column name to its line edit, and the
 * key and focus handling branch on that same name. The mostrar methods write c_ to the screen, and
 * lerCampos reads the typed note back before an operation that depends on it. eventFilter sends
 * Enter to enterCampo, which looks codes up and moves the focus, and sends leaving a field to
 * sairCampo, which pads, checks and recomputes. A refused operation arrives as a Recusa, whose
 * field name leads the focus back.
 */
#include "compras/ui/compra.h"

#include "compras/ui/compra_item.h"

#include "cadastros/ui/xloc_empresa.h"
#include "cadastros/ui/xloc_fornecedor.h"
#include "caixa/plano_contas.h"
#include "caixa/ui/localizar_conta.h"
#include "core/dialogos.h"
#include <memory>
#include "cadastros/ui/xloc_fiscal.h"
#include "core/codigos.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/ui/campos.h"
#include "core/ui/teclado.h"
#include "db/erro.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTableWidget>
#include <QVBoxLayout>

namespace compras {

namespace {

// The zeros in the mask are forced digits, so an empty amount shows as 0,00 and not as a blank.
const QString kMascara = QStringLiteral("###,###,##0.00");

// The conference values: caption, column, field of the note.
struct CampoValor {
    // Read with fromUtf8 when the caption is built; the column name below is plain ASCII and goes
    // through fromLatin1.
    const char* rotulo;
    // Key of the field in campos_. enterCampo and sairCampo compare against these names as
    // literals, so a renamed column must be changed there too.
    const char* coluna;
    // A pointer to member: n.*(v.membro) reads or writes this amount on a given note, which lets
    // one table serve both mostrarNota and lerCampos.
    Moeda NotaEntrada::*membro;
};
// One row here drives the creation, numeric input, display and reading of a field, and the order
// sets its place on the conference grid. VALOR_MERCADORIAS belongs to the transport page, so the
// grid loop skips it.
const CampoValor kConferencia[] = {
    {"Base C. ICMS", "CONF_BASEICMS", &NotaEntrada::conf_baseicms},
    {"Valor ICMS", "CONF_VALORICMS", &NotaEntrada::conf_valoricms},
    {"Base C. Subst.", "CONF_BASESUB", &NotaEntrada::conf_basesub},
    {"Valor Subst.", "CONF_VALORSUB", &NotaEntrada::conf_valorsub},
    {"Frete", "CONF_FRETE", &NotaEntrada::conf_frete},
    {"Seguro", "CONF_SEGURO", &NotaEntrada::conf_seguro},
    {"Outras Desp.", "CONF_OUTRAS", &NotaEntrada::conf_outras},
    {"Valor IPI", "CONF_IPI", &NotaEntrada::conf_ipi},
    {"ICMS Retido", "CONF_ICMSRETIDO", &NotaEntrada::conf_icmsretido},
    {"Desconto", "CONF_DESCONTO", &NotaEntrada::conf_desconto},
    {"Valor dos Produtos", "CONF_TOTALPRODUTOS", &NotaEntrada::conf_totalprodutos},
    {"Total da Nota:", "CONF_TOTALNOTA", &NotaEntrada::conf_totalnota},
    {"Valor Total das Mercadorias:", "VALOR_MERCADORIAS", &NotaEntrada::valor_mercadorias},
};
// Row l of this list is also field row ESPECIAL_l_c and element l of the note's especiais.
// Reordering the captions would put them beside the wrong amounts, and the loops over them stop at
// 6.
const char* const kEspeciais[] = {"991 Frete", "992 Seguro", "993 PIS/COFINS", "997 Complemento de Nota Fiscal",
                                  "998 Serviços não tributados pelo ICMS", "999 Outras Despesas Acessórias"};
// mostrarPainel pairs these captions with its amounts by position, and the text itself is the key
// of the label in painel. Both lists must change together.
const char* const kPainel[] = {"Total da Nota", "Base C. ICMS", "Frete",  "Seguro",          "Outras Desp.", "Valor IPI",
                               "Valor ICMS",    "Base C. Subst.", "Valor Subst.", "Produtos", "Itens Especiais", "Desconto"};

QString dinheiro(Moeda v) { return core::textoMascara(v, kMascara); }

// Pads a typed code to n digits but leaves a blank one blank, so that passing through an empty
// field does not make a code of zeros. enterCampo calls zerarcodigo directly, because there 000000
// is the sign that nothing was typed.
QString preenchido(const QString& t, int n) {
    const QString s = t.trimmed();
    return s.isEmpty() ? s : core::zerarcodigo(s, n);
}

// The cell is made read-only because the grids mirror data held elsewhere, and typing in them
// would change nothing but the screen. The table takes ownership of the item at setItem.
QTableWidgetItem* celula(const QString& t) {
    auto* i = new QTableWidgetItem(t);
    i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    return i;
}

}  // namespace

// Registers the field under its column and makes the dialog its event filter; without that,
// neither Enter nor leaving the field would reach enterCampo and sairCampo. The field gets its
// parent from the layout it is added to. A second call with the same column would replace the
// entry in campos_ and leave the first field on screen, unread.
QLineEdit* Tfrmcompra::novoCampo(const QString& coluna, int largura) {
    auto* e = new QLineEdit;
    e->setObjectName(QStringLiteral("e") + coluna.toLower());
    // With no positive width the field keeps Qt's own limit of 32767 characters.
    if (largura > 0)
        e->setMaxLength(largura);
    e->installEventFilter(this);
    campos_.insert(coluna, e);
    return e;
}

// Builds the widgets and their connections; the note's values come later, in showEvent, apart from
// the code in the title. A field must be created before a line that takes it from campos_ by name,
// since operator[] on a missing name inserts a null pointer.
Tfrmcompra::Tfrmcompra(Compra& compra, QWidget* pai) : QDialog(pai), c_(compra) {
    setObjectName(QStringLiteral("frmcompra"));
    setWindowTitle(QStringLiteral("NOTAS FISCAIS | Entrada       Código: ") + c_.nota.codigo);
    auto* raiz = new QVBoxLayout(this);

    // header band
    auto* cab = new QGridLayout;
    int linha = 0;
    // Uses two grid columns, the caption at col and the widget at col + 1. A call at column 0
    // therefore leaves column 2 as the next free one, where the company's name goes.
    auto rotulo = [&](const QString& t, QWidget* w, int l, int col) {
        cab->addWidget(new QLabel(t), l, col);
        cab->addWidget(w, l, col + 1);
    };
    rotulo(QStringLiteral("Empresa:"), novoCampo(QStringLiteral("CODEMPRESA"), 6), linha, 0);
    lempresa = new QLabel;
    cab->addWidget(lempresa, linha, 2, 1, 2);
    rotulo(QStringLiteral("Modelo:"), novoCampo(QStringLiteral("MODELO"), 2), linha, 4);
    lespecie = new QLabel;
    cab->addWidget(lespecie, linha, 6);
    rotulo(QStringLiteral("Série:"), novoCampo(QStringLiteral("SERIE"), 3), linha, 7);
    ++linha;
    ctipo = new QComboBox;
    ctipo->setObjectName(QStringLiteral("ctipo"));
    // The texts are also the values of the note: mostrarNota searches n.tipo among them and
    // lerCampos stores the current one. Rewording an entry changes what is written and stops older
    // notes from matching.
    ctipo->addItems({QStringLiteral("COMPRA P/ REVENDA"), QStringLiteral("COMPRA P/ CONSUMO"),
                     QStringLiteral("COMPRA P/ INDUSTRIALIZAÇÃO"), kTransporte, QStringLiteral("GARANTIA")});
    rotulo(QStringLiteral("Tipo:"), ctipo, linha, 0);
    rotulo(QStringLiteral("Número"), novoCampo(QStringLiteral("NUMERO"), 10), linha, 2);
    // The field carries no validator; eventFilter drops the printable keys that are not digits.
    campos_[QStringLiteral("NUMERO")]->setValidator(nullptr);
    rotulo(QStringLiteral("Emitente:"), novoCampo(QStringLiteral("CODFORNECEDOR"), 6), linha, 4);
    lfornecedor = new QLabel;
    cab->addWidget(lfornecedor, linha, 6, 1, 3);
    ++linha;
    rotulo(QStringLiteral("Emissão:"), novoCampo(QStringLiteral("DATA_EMISSAO")), linha, 0);
    rotulo(QStringLiteral("Entrada:"), novoCampo(QStringLiteral("DATA_LANCAMENTO")), linha, 2);
    rotulo(QStringLiteral("CFOP:"), novoCampo(QStringLiteral("CFOP"), 5), linha, 4);
    core::campoData(campos_[QStringLiteral("DATA_EMISSAO")]);
    core::campoData(campos_[QStringLiteral("DATA_LANCAMENTO")]);
    core::campoMaiusculas(campos_[QStringLiteral("SERIE")]);
    raiz->addLayout(cab);

    // conference values
    auto* conf = new QGroupBox(QStringLiteral("Valores da Nota Fiscal"));
    auto* gc = new QGridLayout(conf);
    int k = 0;
    for (const CampoValor& v : kConferencia) {
        // Its field is created on the transport page. Creating it here as well would leave two
        // fields for one column, with campos_ knowing just the later one.
        if (QLatin1String(v.coluna) == QLatin1String("VALOR_MERCADORIAS"))
            continue;
        // Six amounts a band, each caption above its field: k = 7 puts the caption at row 2 and
        // the field at row 3, both in column 1. The twelve amounts fill rows 0 to 3, so the check
        // boxes below start at row 4.
        gc->addWidget(new QLabel(QString::fromUtf8(v.rotulo)), (k / 6) * 2, k % 6);
        gc->addWidget(novoCampo(QString::fromLatin1(v.coluna)), (k / 6) * 2 + 1, k % 6);
        ++k;
    }
    cdesconto_incidente = new QCheckBox(QStringLiteral("Desconto na Nota"));
    cdesconto_incidente->setObjectName(QStringLiteral("cdesconto_incidente"));
    cbaseicms_produtos = new QCheckBox(QStringLiteral("= Produtos + Frete + Outras"));
    cbaseicms_produtos->setObjectName(QStringLiteral("cbaseicms_produtos"));
    coperacao = new QComboBox;
    coperacao->setObjectName(QStringLiteral("coperacao"));
    // Positions 0, 1 and 2 stand for V, P and B in the note. mostrarNota and lerCampos convert by
    // position, so a change of order here has to be made in both.
    coperacao->addItems({QStringLiteral("Vista"), QStringLiteral("Prazo"), QStringLiteral("Bonificação")});
    gc->addWidget(cdesconto_incidente, 4, 0, 1, 2);
    gc->addWidget(cbaseicms_produtos, 4, 2, 1, 2);
    gc->addWidget(new QLabel(QStringLiteral("Tipo:")), 4, 4);
    gc->addWidget(coperacao, 4, 5);
    gc->addWidget(new QLabel(QStringLiteral("Integração:")), 5, 4);
    gc->addWidget(novoCampo(QStringLiteral("INTEGRACAO")), 5, 5);
    raiz->addWidget(conf);

    // Other methods turn to these pages by number: 0 for the items, 1 for the special items and 5
    // for the transport document. Inserting or moving a tab means changing those calls.
    paginas = new QTabWidget;
    paginas->setObjectName(QStringLiteral("paginas"));
    // 0: items
    auto* pItens = new QWidget;
    auto* li = new QVBoxLayout(pItens);
    gradeItens = new QTableWidget(0, 8);
    gradeItens->setObjectName(QStringLiteral("gradeItens"));
    // The headings follow the order of the values array in mostrarItens, which fills the cells by
    // index.
    gradeItens->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Código"), QStringLiteral("Produto"),
                                           QStringLiteral("Qtde"), QStringLiteral("Unitário"), QStringLiteral("Total"),
                                           QStringLiteral("CST"), QStringLiteral("CFOP")});
    gradeItens->horizontalHeader()->setStretchLastSection(true);
    gradeItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    li->addWidget(gradeItens);
    auto* bi = new QHBoxLayout;
    bincluir = new QPushButton(QStringLiteral("Incluir"));
    balterar = new QPushButton(QStringLiteral("Alterar"));
    bexcluir = new QPushButton(QStringLiteral("Excluir"));
    bincluir->setObjectName(QStringLiteral("bincluir"));
    balterar->setObjectName(QStringLiteral("balterar"));
    bexcluir->setObjectName(QStringLiteral("bexcluir"));
    ltotal_liquido = new QLabel;
    ltotal_liquido->setObjectName(QStringLiteral("ltotal_liquido"));
    bi->addWidget(bincluir);
    bi->addWidget(balterar);
    bi->addWidget(bexcluir);
    bi->addStretch();
    bi->addWidget(new QLabel(QStringLiteral("Total dos Produtos Líquido:")));
    bi->addWidget(ltotal_liquido);
    li->addLayout(bi);
    auto* faixa = new QHBoxLayout;
    // Adds a caption and an empty value label to the strip and returns the label, which
    // mostrarItemAtual fills for the selected row.
    const auto rotuloItem = [&](const QString& titulo, const char* nome) {
        auto* l = new QLabel;
        l->setObjectName(QLatin1String(nome));
        faixa->addWidget(new QLabel(titulo));
        faixa->addWidget(l);
        return l;
    };
    lipi_aliquota = rotuloItem(QStringLiteral("IPI:"), "lipi_aliquota");
    lipi_valor = rotuloItem(QStringLiteral("Valor do IPI:"), "lipi_valor");
    lsub_base = rotuloItem(QStringLiteral("Base Subst.:"), "lsub_base");
    lsub_valor = rotuloItem(QStringLiteral("Valor Subst.:"), "lsub_valor");
    loutras_item = rotuloItem(QStringLiteral("Outras Desp.:"), "loutras_item");
    faixa->addStretch();
    li->addLayout(faixa);
    paginas->addTab(pItens, QStringLiteral("Itens da Nota"));

    // 1: special items
    auto* pEsp = new QWidget;
    auto* ge = new QGridLayout(pEsp);
    const QStringList cabEsp = {QStringLiteral("Valor-R$"), QStringLiteral("Base de Cálculo"),
                                QStringLiteral("Alíquota ICMS"), QStringLiteral("Valor ICMS")};
    for (int c = 0; c < 4; ++c)
        ge->addWidget(new QLabel(cabEsp[c]), 0, c + 1);
    // In ESPECIAL_l_c, l is the item and c the figure: 0 value, 1 base, 2 rate, 3 ICMS. Row 0 and
    // column 0 of the grid hold the captions, hence the + 1: ESPECIAL_2_3 sits at row 3, column 4.
    for (int l = 0; l < 6; ++l) {
        ge->addWidget(new QLabel(QString::fromUtf8(kEspeciais[l])), l + 1, 0);
        for (int c = 0; c < 4; ++c)
            ge->addWidget(novoCampo(QStringLiteral("ESPECIAL_%1_%2").arg(l).arg(c)), l + 1, c + 1);
    }
    litem_especial_valor = new QLabel;
    litem_especial_valor->setObjectName(QStringLiteral("litem_especial_valor"));
    litem_especial_total = new QLabel;
    litem_especial_total->setObjectName(QStringLiteral("litem_especial_total"));
    ge->addWidget(new QLabel(QStringLiteral("Total dos Itens Especiais:")), 7, 0);
    ge->addWidget(litem_especial_valor, 7, 1);
    ge->addWidget(new QLabel(QStringLiteral("Valor Incidente:")), 7, 3);
    ge->addWidget(litem_especial_total, 7, 4);
    ge->addWidget(new QLabel(QStringLiteral("Este itens são utilizados quando DESTACADOS na nota fiscal e sofrem "
                                            "incidência do ICMS.")),
                  8, 0, 1, 5);
    paginas->addTab(pEsp, QStringLiteral("Itens Especiais com ICMS"));

    // 2: carrier, three fields a row so the page stays low
    auto* pTr = new QWidget;
    auto* ft = new QGridLayout(pTr);
    ctransp_nome = new QComboBox;
    ctransp_nome->setObjectName(QStringLiteral("ctransp_nome"));
    // Editable because the name is typed here; the handler on editingFinished then looks the
    // carrier up by that text.
    ctransp_nome->setEditable(true);
    ctransp_frete = new QComboBox;
    ctransp_frete->setObjectName(QStringLiteral("ctransp_frete"));
    // The blank first entry serves a note that does not say who pays. The note keeps the whole
    // text and not the position.
    ctransp_frete->addItems({QString(), QStringLiteral("1 - EMITENTE"), QStringLiteral("2 - DESTINATÁRIO")});
    ft->addWidget(new QLabel(QStringLiteral("Nome/Razão Social:")), 0, 0);
    ft->addWidget(ctransp_nome, 0, 1, 1, 3);
    ft->addWidget(new QLabel(QStringLiteral("Frete por conta:")), 0, 4);
    ft->addWidget(ctransp_frete, 0, 5);
    // Two entries share the caption UF: TRANSP_PLACAUF goes with the plate and TRANSP_UF with the
    // city.
    const std::pair<const char*, const char*> transp[] = {
        {"Placa:", "TRANSP_PLACA"},     {"UF:", "TRANSP_PLACAUF"},       {"CNPJ/CPF:", "TRANSP_CNPJ"},
        {"IE/RG:", "TRANSP_IE"},        {"Endereço:", "TRANSP_ENDERECO"}, {"Cidade:", "TRANSP_CIDADE"},
        {"UF:", "TRANSP_UF"},           {"Quantidade:", "TRANSP_QTDE"},   {"Espécie:", "TRANSP_ESPECIE"},
        {"Marca:", "TRANSP_MARCA"},     {"Número:", "TRANSP_NUMERO"},     {"Peso Bruto:", "TRANSP_PESOBRUTO"},
        {"Peso Líquido:", "TRANSP_PESOLIQUIDO"}};
    int n = 0;
    for (const auto& [r, col] : transp) {
        // Three caption and field pairs a row, below the name: n = 4 gives row 2, columns 2 and 3.
        // The thirteenth pair, n = 12, falls in row 5.
        ft->addWidget(new QLabel(QString::fromUtf8(r)), 1 + n / 3, (n % 3) * 2);
        ft->addWidget(novoCampo(QString::fromLatin1(col)), 1 + n / 3, (n % 3) * 2 + 1);
        ++n;
    }
    // Rows 0 to 5 are in use, so an empty row takes the spare height and the fields stay together
    // at the top.
    ft->setRowStretch(7, 1);
    paginas->addTab(pTr, QStringLiteral("Transportador"));

    // 3: remarks
    auto* pObs = new QWidget;
    auto* fo = new QVBoxLayout(pObs);
    for (const char* o : {"OBS1", "OBS2", "OBS3", "OBS4"})
        fo->addWidget(novoCampo(QString::fromLatin1(o), 60));
    fo->addStretch();
    paginas->addTab(pObs, QStringLiteral("Observações"));

    // 4: billing
    auto* pFat = new QWidget;
    auto* lf = new QVBoxLayout(pFat);
    auto* banda = new QHBoxLayout;
    banda->addWidget(new QLabel(QStringLiteral("Conta:")));
    // The note's remark columns from OBS5 on do not hold free remarks: obs5 is the account, obs6
    // the history, obs7 the sequence in the footer and obs8 the instalment count of the spin box.
    banda->addWidget(novoCampo(QStringLiteral("OBS5"), 6));
    banda->addWidget(new QLabel(QStringLiteral("Histórico:")));
    banda->addWidget(novoCampo(QStringLiteral("OBS6"), 60));
    banda->addWidget(new QLabel(QStringLiteral("Qtde.Prestações:")));
    eprestacoes = new QSpinBox;
    eprestacoes->setObjectName(QStringLiteral("eprestacoes"));
    // QSpinBox clamps what it is given: a stored count of 120 would show as 100, and lerCampos
    // would then write 100.
    eprestacoes->setRange(0, 100);
    banda->addWidget(eprestacoes);
    bgerar = new QPushButton(QStringLiteral("Gerar..."));
    bgerar->setObjectName(QStringLiteral("bgerar"));
    banda->addWidget(bgerar);
    lf->addLayout(banda);
    gradePagar = new QTableWidget(0, 6);
    gradePagar->setObjectName(QStringLiteral("gradePagar"));
    gradePagar->setHorizontalHeaderLabels({QStringLiteral("Vencimento"), QStringLiteral("Documento"),
                                           QStringLiteral("Espécie"), QStringLiteral("Histórico"),
                                           QStringLiteral("Valor-R$"), QStringLiteral("Valor Pago")});
    gradePagar->horizontalHeader()->setStretchLastSection(true);
    gradePagar->setSelectionBehavior(QAbstractItemView::SelectRows);
    lf->addWidget(gradePagar);
    bexcluir_documento = new QPushButton(QStringLiteral("Excluir Documento"));
    bexcluir_documento->setObjectName(QStringLiteral("bexcluir_documento"));
    lf->addWidget(bexcluir_documento, 0, Qt::AlignLeft);
    paginas->addTab(pFat, QStringLiteral("Faturamento"));

    // 5: transport document
    auto* pCt = new QWidget;
    auto* fc = new QFormLayout(pCt);
    fc->addRow(QStringLiteral("Remetente:"), novoCampo(QStringLiteral("CODREMETENTE"), 6));
    fc->addRow(QStringLiteral("Número da Nota Fiscal:"), novoCampo(QStringLiteral("NOTA_FISCAL"), 6));
    // This is the last row of kConferencia to get its field, so a loop over the whole table, like
    // the numeric setup below, has to come after this page is built.
    fc->addRow(QStringLiteral("Valor Total das Mercadorias:"), novoCampo(QStringLiteral("VALOR_MERCADORIAS")));
    paginas->addTab(pCt, QStringLiteral("Conhecimento de Transporte"));
    raiz->addWidget(paginas, 1);
    // the note's amounts take typed figures in place of the "0,00" they show
    for (const CampoValor& v : kConferencia)
        core::campoNumerico(campos_[QString::fromLatin1(v.coluna)]);
    for (int l = 0; l < 6; ++l)
        for (int c = 0; c < 4; ++c)
            core::campoNumerico(campos_[QStringLiteral("ESPECIAL_%1_%2").arg(l).arg(c)]);

    // footer: the totals panel
    auto* rod = new QGridLayout;
    k = 0;
    for (const char* p : kPainel) {
        auto* l = new QLabel;
        l->setObjectName(QStringLiteral("painel_%1").arg(k));
        // The caption is the key, so two totals cannot share one text.
        painel.insert(QString::fromUtf8(p), l);
        rod->addWidget(new QLabel(QString::fromUtf8(p)), 0, k);
        rod->addWidget(l, 1, k);
        ++k;
    }
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(new QLabel(QStringLiteral("Sequência")));
    botoes->addWidget(novoCampo(QStringLiteral("OBS7"), 6));
    botoes->addStretch();
    bgravar = new QPushButton(QStringLiteral("Gravar"));
    bgravar->setObjectName(QStringLiteral("bgravar"));
    // The caption is chosen once, here, while the click reads the mode again. vopcao_nfe must be
    // set before the screen is built for the two to agree.
    bcancelar = new QPushButton(c_.vopcao_nfe == 1 ? QStringLiteral("Cancelar") : QStringLiteral("Retornar"));
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    botoes->addWidget(bgravar);
    botoes->addWidget(bcancelar);
    raiz->addLayout(rod);
    raiz->addLayout(botoes);

    connect(bincluir, &QPushButton::clicked, this, [this] { abrirItem(true); });
    connect(balterar, &QPushButton::clicked, this, &Tfrmcompra::alterarItem);
    // Also fires when the current cell moves sideways within a row; the labels are then simply
    // filled with the same item again.
    connect(gradeItens, &QTableWidget::currentCellChanged, this, [this] { mostrarItemAtual(); });
    connect(bexcluir, &QPushButton::clicked, this, &Tfrmcompra::ExcluirItem);
    connect(bgerar, &QPushButton::clicked, this, &Tfrmcompra::Gerar);
    connect(bexcluir_documento, &QPushButton::clicked, this, &Tfrmcompra::ExcluirDocumento);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmcompra::Gravar);
    connect(bcancelar, &QPushButton::clicked, this, [this] {
        if (c_.vopcao_nfe == 1)
            Cancelar();
        else
            Gravar();
    });
    // Changes made by code fire this as well, so mostrarNota can turn the page when the note's
    // type differs from the one selected.
    connect(ctipo, &QComboBox::currentTextChanged, this,
            [this](const QString& t) { paginas->setCurrentIndex(t == kTransporte ? 5 : 0); });
    connect(ctransp_nome->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (const auto t = lerTransportador(core::frmmodulo().Conexao, ctransp_nome->currentText())) {
            // The typed fields go into the note first, because mostrarNota rewrites the whole
            // screen afterwards and would put back the older values. A name with no carrier behind
            // it never gets this far and leaves the screen alone.
            lerCampos();
            copiarTransportador(*t, c_.nota);
            mostrarNota();
        }
    });
    // In these calls the first function opens the lookup and says whether something was chosen,
    // and the second runs after a choice. The chosen code travels in vretorno1 of frmmodulo. The
    // name starting with b is what abrirLocalizar looks for.
    fiscal::ligarLocalizar(campos_[QStringLiteral("CFOP")], "bcfop",
                           [](QWidget* p) { return fiscal::localizarCfop(p, fiscal::DirecaoCfop::Entrada); },
                           [this] { campos_[QStringLiteral("CONF_BASEICMS")]->setFocus(); });
    fiscal::ligarLocalizar(campos_[QStringLiteral("MODELO")], "bmodelo", [](QWidget* p) {
        if (!fiscal::localizarModelo(p))
            return false;
        // the lookup's Sintegra code is the note's model
        core::frmmodulo().vretorno1 = core::frmmodulo().vretorno4;
        return true;
    }, [this] { modeloEscolhido(); });
    fiscal::ligarLocalizar(campos_[QStringLiteral("CODEMPRESA")], "bempresa", [](QWidget* p) {
        cadastros::Tfrmxloc_empresa d(p);
        d.exec();
        // The result of exec is not used; an empty vretorno1 tells that nothing was chosen.
        return !core::frmmodulo().vretorno1.isEmpty();
    }, [this] {
        const auto emp = lerEmpresa(core::frmmodulo().Conexao, campos_[QStringLiteral("CODEMPRESA")]->text());
        mostrarEmpresa(lempresa, emp);
        campos_[QStringLiteral("NUMERO")]->setFocus();
    });
    auto localizarFornecedor = [](QWidget* p) {
        cadastros::Tfrmxloc_fornecedor d(p);
        d.exec();
        return !core::frmmodulo().vretorno1.isEmpty();
    };
    fiscal::ligarLocalizar(campos_[QStringLiteral("CODFORNECEDOR")], "bfornecedor", localizarFornecedor, [this] {
        const auto f = lerFornecedor(core::frmmodulo().Conexao, campos_[QStringLiteral("CODFORNECEDOR")]->text());
        mostrarFornecedor(lfornecedor, f);
        // A supplier with an incomplete record stays shown in the label, but the focus does not
        // move on to the date. enterCampo applies the same test to a typed code.
        if (f && !f->completo()) {
            core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Atenção! Dados de Fornecedor Inconsistente..."));
            return;
        }
        campos_[QStringLiteral("DATA_EMISSAO")]->setFocus();
    });
    // The sender's code is searched among the suppliers, so the same lookup serves; no name label
    // follows it.
    fiscal::ligarLocalizar(campos_[QStringLiteral("CODREMETENTE")], "bfornecedor", localizarFornecedor,
                           [this] { campos_[QStringLiteral("VALOR_MERCADORIAS")]->setFocus(); });
    fiscal::ligarLocalizar(campos_[QStringLiteral("OBS5")], "bconta", [](QWidget* p) {
        // This lookup hands its choice back as a return value, so the code is copied to vretorno1,
        // where the other lookups leave theirs.
        const auto conta = caixa::Tfrmloc_conta(p);
        if (conta)
            core::frmmodulo().vretorno1 = conta->codigo;
        return conta.has_value();
    }, [this] { campos_[QStringLiteral("OBS6")]->setFocus(); });
    resize(1300, 680);
}

// Loads the screen on the first showing. aberto_ stops a later show event, such as the one after
// restoring a minimised window, from writing the note over what was typed. prepararTela comes
// before the mostrar calls because they read what it leaves in c_.
void Tfrmcompra::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (aberto_)
        return;
    aberto_ = true;
    c_.prepararTela();
    if (c_.vopcao_nfe == 2 && c_.nota.transporte())
        paginas->setCurrentIndex(5);
    mostrarNota();
    mostrarItens();
    mostrarPainel();
    mostrarDuplicatas();
    // a note without items gets them back from its movements, and the screen closes
    if (c_.itens.isEmpty() && c_.vopcao_nfe == 2) {
        try {
            // True closes the screen as Accepted, the same result a posting gives the caller. On
            // false or on an error the screen stays open and the focus goes to its first field.
            if (c_.reconstruir()) {
                fechar(QDialog::Accepted);
                return;
            }
        } catch (const std::exception& ex) {
            core::dialogos().erro(QStringLiteral("Erro"), QString::fromUtf8(ex.what()));
        }
    }
    (c_.vopcao_nfe == 1 ? campos_[QStringLiteral("CODEMPRESA")] : campos_[QStringLiteral("CODFORNECEDOR")])->setFocus();
}

// Writes the whole note over the fields, typed text included, so a caller with pending input reads
// it with lerCampos first. Setting text by code does not pass through enterCampo or sairCampo, so
// no field check runs from here.
void Tfrmcompra::mostrarNota() {
    const NotaEntrada& n = c_.nota;
    // The columns of this list have their counterpart in lerCampos. A column added just here would
    // lose what is typed in it, and one added just there would overwrite the note with an unfilled
    // field.
    const std::pair<const char*, QString> textos[] = {
        {"CODEMPRESA", n.codempresa}, {"MODELO", n.modelo},       {"SERIE", n.serie},
        {"NUMERO", n.numero},         {"CODFORNECEDOR", n.codfornecedor}, {"CFOP", n.cfop},
        {"TRANSP_PLACA", n.transp_placa}, {"TRANSP_PLACAUF", n.transp_placauf}, {"TRANSP_CNPJ", n.transp_cnpj},
        {"TRANSP_IE", n.transp_ie}, {"TRANSP_ENDERECO", n.transp_endereco}, {"TRANSP_CIDADE", n.transp_cidade},
        {"TRANSP_UF", n.transp_uf}, {"TRANSP_ESPECIE", n.transp_especie}, {"TRANSP_MARCA", n.transp_marca},
        {"TRANSP_NUMERO", n.transp_numero}, {"OBS1", n.obs1}, {"OBS2", n.obs2}, {"OBS3", n.obs3}, {"OBS4", n.obs4},
        {"OBS5", n.obs5}, {"OBS6", n.obs6}, {"OBS7", n.obs7}, {"CODREMETENTE", n.codremetente},
        {"NOTA_FISCAL", n.nota_fiscal}, {"INTEGRACAO", QString::number(n.integracao)},
        {"TRANSP_QTDE", QString::number(n.transp_qtde)}, {"TRANSP_PESOBRUTO", QString::number(n.transp_pesobruto)},
        {"TRANSP_PESOLIQUIDO", QString::number(n.transp_pesoliquido)}};
    for (const auto& [c, v] : textos)
        campos_[QString::fromLatin1(c)]->setText(v);
    core::mostrarData(campos_[QStringLiteral("DATA_EMISSAO")], n.data_emissao);
    core::mostrarData(campos_[QStringLiteral("DATA_LANCAMENTO")], n.data_lancamento);
    for (const CampoValor& v : kConferencia)
        campos_[QString::fromLatin1(v.coluna)]->setText(dinheiro(n.*(v.membro)));
    for (int l = 0; l < 6; ++l) {
        const ItemEspecial& e = n.especiais[size_t(l)];
        campos_[QStringLiteral("ESPECIAL_%1_0").arg(l)]->setText(dinheiro(e.valor));
        campos_[QStringLiteral("ESPECIAL_%1_1").arg(l)]->setText(dinheiro(e.base));
        campos_[QStringLiteral("ESPECIAL_%1_2").arg(l)]->setText(dinheiro(Moeda::deDouble(e.aliquota)));
        campos_[QStringLiteral("ESPECIAL_%1_3").arg(l)]->setText(dinheiro(e.icms));
    }
    litem_especial_valor->setText(dinheiro(n.item_especial_valor));
    litem_especial_total->setText(dinheiro(n.item_especial_total));
    // findText gives -1 for a type that is not in the list, and setting that index would leave the
    // box blank, so the first entry is taken.
    const int t = ctipo->findText(n.tipo);
    ctipo->setCurrentIndex(t < 0 ? 0 : t);
    // P gives 1, B gives 2, and any other value, a blank one included, shows as Vista.
    coperacao->setCurrentIndex(n.operacao == QLatin1String("P") ? 1 : n.operacao == QLatin1String("B") ? 2 : 0);
    cdesconto_incidente->setChecked(n.desconto_incidente == 1);
    cbaseicms_produtos->setChecked(n.baseicms_produtos == 1);
    ctransp_nome->setCurrentText(n.transp_nome);
    ctransp_frete->setCurrentText(n.transp_frete);
    // obs8 is text; when it is blank or not a whole number, toInt gives 0.
    eprestacoes->setValue(n.obs8.trimmed().toInt());
    db::Conexao& con = core::frmmodulo().Conexao;
    // The names are looked up again from the codes at each showing. The same calls store the two
    // states that the CFOP check reads, so they must follow a change of either code.
    mostrarEmpresa(lempresa, lerEmpresa(con, n.codempresa));
    mostrarFornecedor(lfornecedor, lerFornecedor(con, n.codfornecedor));
    lespecie->setText(n.especie);
}

// Copies the screen into the note. On an unreadable amount it tells the user, puts the focus on
// that field and returns false. The amounts come first, so a refusal leaves the note's text fields
// as they were, though the amounts ahead of the bad one are already written.
bool Tfrmcompra::lerCampos() {
    NotaEntrada& n = c_.nota;
    // a typed amount that is no number is refused, never read as 0
    for (const CampoValor& v : kConferencia) {
        QLineEdit* e = campos_[QString::fromLatin1(v.coluna)];
        const QString t = e->text().trimmed();
        // An empty field counts as zero, while the optional comes back empty for text that is no
        // number. Keeping the two apart is what lets a typing slip be refused.
        const std::optional<Moeda> m = t.isEmpty() ? std::optional<Moeda>(Moeda()) : Moeda::deDigitado(t);
        if (!m) {
            core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Valor inválido: ") + t);
            core::mostrarCampo(e);
            return false;
        }
        n.*(v.membro) = *m;
    }
    for (int l = 0; l < 6; ++l) {
        ItemEspecial& es = n.especiais[size_t(l)];
        // The slots follow the columns of the special items grid. The third is null because the
        // rate is a double and not a Moeda, so it takes the branch that sets aliquota.
        Moeda* alvos[] = {&es.valor, &es.base, nullptr, &es.icms};
        for (int c = 0; c < 4; ++c) {
            QLineEdit* e = campos_[QStringLiteral("ESPECIAL_%1_%2").arg(l).arg(c)];
            const QString t = e->text().trimmed();
            const std::optional<Moeda> m = t.isEmpty() ? std::optional<Moeda>(Moeda()) : Moeda::deDigitado(t);
            if (!m) {
                core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Valor inválido: ") + t);
                // The page has to come to the front first, or the focus would go to a field that
                // is out of sight.
                paginas->setCurrentIndex(1);
                e->setFocus();
                return false;
            }
            if (alvos[c])
                *alvos[c] = *m;
            else
                es.aliquota = m->toDouble();
        }
    }
    auto texto = [this](const char* c) { return campos_[QString::fromLatin1(c)]->text().trimmed(); };
    n.codempresa = texto("CODEMPRESA");
    n.modelo = texto("MODELO");
    n.serie = texto("SERIE");
    n.numero = texto("NUMERO");
    n.codfornecedor = texto("CODFORNECEDOR");
    n.cfop = texto("CFOP");
    n.data_emissao = core::lerCampoData(campos_[QStringLiteral("DATA_EMISSAO")]).data;
    n.data_lancamento = core::lerCampoData(campos_[QStringLiteral("DATA_LANCAMENTO")]).data;
    n.tipo = ctipo->currentText();
    // value() returns an empty string for an index outside the list, so a box with no selection,
    // index -1, does not read out of bounds.
    n.operacao = QStringList{QStringLiteral("V"), QStringLiteral("P"), QStringLiteral("B")}.value(coperacao->currentIndex());
    n.desconto_incidente = cdesconto_incidente->isChecked() ? 1 : 0;
    n.baseicms_produtos = cbaseicms_produtos->isChecked() ? 1 : 0;
    n.integracao = texto("INTEGRACAO").toInt();
    // The combo box sets no length limit, so the name is cut to 60 characters here, after being
    // put in capitals. The note can therefore differ from the typed text until mostrarNota runs.
    n.transp_nome = ctransp_nome->currentText().toUpper().left(60);
    n.transp_frete = ctransp_frete->currentText();
    n.transp_placa = texto("TRANSP_PLACA");
    n.transp_placauf = texto("TRANSP_PLACAUF");
    n.transp_cnpj = texto("TRANSP_CNPJ");
    n.transp_ie = texto("TRANSP_IE");
    n.transp_endereco = texto("TRANSP_ENDERECO");
    n.transp_cidade = texto("TRANSP_CIDADE");
    n.transp_uf = texto("TRANSP_UF");
    n.transp_especie = texto("TRANSP_ESPECIE");
    n.transp_marca = texto("TRANSP_MARCA");
    n.transp_numero = texto("TRANSP_NUMERO");
    // A blank or unreadable quantity or weight becomes 0; the refusal above covers the amounts.
    n.transp_qtde = core::numeroDigitado(texto("TRANSP_QTDE")).value_or(0);
    n.transp_pesobruto = core::numeroDigitado(texto("TRANSP_PESOBRUTO")).value_or(0);
    n.transp_pesoliquido = core::numeroDigitado(texto("TRANSP_PESOLIQUIDO")).value_or(0);
    n.obs1 = texto("OBS1");
    n.obs2 = texto("OBS2");
    n.obs3 = texto("OBS3");
    n.obs4 = texto("OBS4");
    n.obs5 = texto("OBS5");
    n.obs6 = texto("OBS6");
    n.obs7 = texto("OBS7");
    n.obs8 = QString::number(eprestacoes->value());
    n.codremetente = texto("CODREMETENTE");
    n.nota_fiscal = texto("NOTA_FISCAL");
    return true;
}

// Rebuilds the grid so that row r is c_.itens[r]. abrirItem and ExcluirItem take the item's code
// through that match, so the grid must be shown again after the list changes and must not be
// sorted on its own.
void Tfrmcompra::mostrarItens() {
    gradeItens->setRowCount(0);
    for (const ItemEntrada& i : c_.itens) {
        const int r = gradeItens->rowCount();
        gradeItens->insertRow(r);
        const QString valores[] = {i.item, i.codproduto, i.produto, QString::number(i.qtde), dinheiro(i.unitario),
                                   dinheiro(i.total), i.cst, i.cfop};
        for (int c = 0; c < 8; ++c)
            gradeItens->setItem(r, c, celula(valores[c]));
    }
    ltotal_liquido->setText(dinheiro(c_.totalLiquido));
    mostrarItemAtual();
}

void Tfrmcompra::mostrarItemAtual() {
    const int r = gradeItens->currentRow();
    // currentRow is -1 when nothing is selected, and the selection signal can also fire while the
    // grid is being refilled. Both cases blank the labels instead of reading past the list.
    const bool tem = r >= 0 && r < c_.itens.size();
    const ItemEntrada i = tem ? c_.itens[r] : ItemEntrada{};
    lipi_aliquota->setText(tem ? core::textoMascara(Moeda::deDouble(i.ipi_aliquota), kMascara) + u'%' : QString());
    lipi_valor->setText(tem ? dinheiro(i.ipi_valor) : QString());
    lsub_base->setText(tem ? dinheiro(i.sub_base) : QString());
    lsub_valor->setText(tem ? dinheiro(i.sub_valor) : QString());
    loutras_item->setText(tem ? dinheiro(i.outras) : QString());
}

// An item is altered only when the supplier's state is known. The state tested is the one last
// stored on the label by mostrarFornecedor, not a new query.
void Tfrmcompra::alterarItem() {
    if (ufDe(lfornecedor).isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Informação do Estado do Fornecedor Inválido..."));
        campos_[QStringLiteral("CODFORNECEDOR")]->setFocus();
        return;
    }
    abrirItem(false);
}

void Tfrmcompra::mostrarPainel() {
    const Painel& p = c_.painel;
    // Same order as kPainel: index 9 is p.produtos under the caption Produtos.
    const Moeda valores[] = {p.total_nota, p.base_icms, p.frete,     p.seguro,   p.outras,    p.ipi,
                             p.valor_icms, p.base_sub,  p.valor_sub, p.produtos, p.especiais, p.desconto};
    int k = 0;
    // The part of the mask after the semicolon is for negative amounts, which show in parentheses.
    for (const char* t : kPainel)
        painel[QString::fromUtf8(t)]->setText(core::textoMascara(valores[k++], QStringLiteral(",0.00;(,0.00)")));
}

// Lists the payables of the note and then opens or locks the billing fields. Both reads share one
// try block, so if the list fails the fields keep the state they had.
void Tfrmcompra::mostrarDuplicatas() {
    gradePagar->setRowCount(0);
    try {
        for (const caixa::ContaPagar& d : c_.duplicatas()) {
            const int r = gradePagar->rowCount();
            gradePagar->insertRow(r);
            const QString valores[] = {d.data_vencimento.toString(QStringLiteral("dd/MM/yyyy")), d.documento, d.especie,
                                       d.historico, dinheiro(d.valor), dinheiro(d.valorpago)};
            for (int c = 0; c < 6; ++c)
                gradePagar->setItem(r, c, celula(valores[c]));
            // The document's code has no column of its own; it rides on the first cell, where
            // ExcluirDocumento picks it up.
            gradePagar->item(r, 0)->setData(Qt::UserRole, d.codigo);
        }
        // Gerar and ExcluirDocumento both end in this method, so the lock is worked out again
        // after documents are made or removed.
        const bool livre = c_.faturamentoLiberado();
        for (const char* c : {"OBS5", "OBS6"})
            campos_[QString::fromLatin1(c)]->setEnabled(livre);
        eprestacoes->setEnabled(livre);
        bgerar->setEnabled(livre);
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
}

// A refusal without text shows no message and just moves the focus. value() gives null for a field
// name that is not in campos_, where operator[] would add an entry for it.
void Tfrmcompra::mostrarRecusa(const Recusa& r) {
    if (!r.texto().isEmpty())
        core::dialogos().erro(r.titulo(), r.texto());
    if (QLineEdit* e = campos_.value(r.campo()))
        core::mostrarCampo(e);
}

// Closes through QDialog::done, because reject is overridden below to run Cancelar or Gravar and
// would start the operation again.
void Tfrmcompra::fechar(int resultado) {
    // Set before the focus is cleared: clearFocus sends a FocusOut, which would otherwise run the
    // leave check, with its messages, on a closing screen.
    fechando_ = true;
    // isAncestorOf keeps this from taking the focus away from a widget of another window.
    if (QWidget* f = QApplication::focusWidget(); f && isAncestorOf(f))
        f->clearFocus();
    QDialog::done(resultado);
}

// Reads, checks, shows and posts, in that order. An exception from the checks or the posting skips
// fechar, so the screen stays open with the typed note and the user can correct it and save again.
void Tfrmcompra::Gravar() {
    if (!lerCampos())
        return;
    try {
        const Compra::Postagem p = c_.conferir(core::dialogos(), QDate::currentDate());
        // Runs before the test for Parar, so the screen shows the note as the checks left it even
        // when the posting does not go ahead.
        mostrarNota();
        if (p == Compra::Postagem::Parar)
            return;
        c_.postar(p);
        fechar(QDialog::Accepted);
    } catch (const Recusa& r) {
        mostrarRecusa(r);
    } catch (const db::Erro& e) {
        // A lock conflict gets its own text, since it is answered by waiting and saving again and
        // not by changing the note.
        core::dialogos().erro(QStringLiteral("Erro"), e.ehConflitoDeBloqueio()
                                                          ? QStringLiteral("Esta nota está sendo utilizada em outro terminal! Aguarde...")
                                                          : e.texto());
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
    }
}

// Closes as Rejected once the cancelling has gone through; if it throws, the message is shown and
// the screen stays open.
void Tfrmcompra::Cancelar() {
    try {
        c_.cancelar();
        fechar(QDialog::Rejected);
    } catch (const Recusa& r) {
        mostrarRecusa(r);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
    }
}

// Does not call QDialog::reject: the closing is left to fechar, inside the two methods. When a
// check fails the dialog is still visible afterwards, and Qt then ignores the window's close as
// well.
void Tfrmcompra::reject() {
    // Esc and the window's close run the cancel button: a new note is removed
    // with all it recorded, an altered one goes through the posting
    if (c_.vopcao_nfe == 1)
        Cancelar();
    else
        Gravar();
}

// Stores the typed header first, because the item screen works on the same c_. For an inclusion
// the item code stays empty. A refusal returns before the reload, leaving the list and the totals
// as they were shown.
void Tfrmcompra::abrirItem(bool incluindo) {
    if (!lerCampos())
        return;
    QString codigo;
    if (!incluindo) {
        // With no selected row there is nothing to alter, so the method ends without a message.
        const int linha = gradeItens->currentRow();
        if (linha < 0 || linha >= c_.itens.size())
            return;
        codigo = c_.itens[linha].codigo;
    }
    try {
        // the note's checks before the screen opens (its value and number)
        if (incluindo)
            c_.vopcao_item = 1;
        std::unique_ptr<Tfrmcompra_item> tela;
        // Built inside the try, so that a refusal raised by its constructor also reaches
        // mostrarRecusa. The unique_ptr frees the screen before the items are reloaded.
        tela = std::make_unique<Tfrmcompra_item>(c_, incluindo, codigo, this);
        tela->exec();
    } catch (const Recusa& r) {
        mostrarRecusa(r);
        return;
    }
    // closing the item screen recomputes the note from its items
    c_.recarregarItens();
    // Comes after the reload and before the two displays, which show the list and the totals now
    // held in c_.
    c_.totalizarItens();
    mostrarItens();
    mostrarPainel();
}

// Deletes the selected item by its code after a confirmation. Unlike abrirItem it does not reload
// or total here, so the grid and the panel show c_ as excluirItem left it.
void Tfrmcompra::ExcluirItem() {
    const int r = gradeItens->currentRow();
    if (r < 0 || r >= c_.itens.size())
        return;
    if (!core::dialogos().pergunta(QStringLiteral("Atenção"), QStringLiteral("Confirma a exclusão do item?"), true,
                                   core::IconePergunta::Aviso))
        return;
    try {
        c_.excluirItem(c_.itens[r].codigo);
    } catch (const Recusa& e) {
        mostrarRecusa(e);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
    }
    // Reached after a failure too, so the screen matches c_ whatever the attempt did.
    mostrarItens();
    mostrarPainel();
}

// Reads the screen first, so that the account and history just typed are in the note when the
// documents are made.
void Tfrmcompra::Gerar() {
    if (!lerCampos())
        return;
    try {
        c_.gerarDuplicatas(eprestacoes->value());
    } catch (const Recusa& r) {
        mostrarRecusa(r);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
    }
    // Runs after a failure as well, so the grid lists the documents c_ reports and not the ones
    // asked for.
    mostrarDuplicatas();
}

void Tfrmcompra::ExcluirDocumento() {
    const int r = gradePagar->currentRow();
    if (r < 0)
        return;
    try {
        // mostrarDuplicatas fills column 0 of the rows it inserts, so the item is there for a
        // valid row, and its user data holds the code.
        c_.excluirDuplicata(gradePagar->item(r, 0)->data(Qt::UserRole).toString(), core::dialogos());
    } catch (const Recusa& e) {
        mostrarRecusa(e);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
    }
    mostrarDuplicatas();
}

// Opens a field's lookup from code, as a click on its icon would. A field without one is left
// alone.
void Tfrmcompra::abrirLocalizar(const QString& coluna) {
    QLineEdit* e = campos_.value(coluna);
    if (!e)
        return;
    // The lookup is known by an object name starting with b, as in bcfop; other actions the field
    // may carry are passed over, and the first match ends the search.
    for (QAction* a : e->actions())
        if (a->objectName().startsWith(QLatin1Char('b'))) {
            a->trigger();
            return;
        }
}

// The field is also the context object of the timer, so if it is destroyed before the event loop
// runs, the call is dropped and the pointer is not used.
void Tfrmcompra::voltarAo(QLineEdit* e) {
    // the focus is already on its way to the next field when a leave check fails
    QTimer::singleShot(0, e, [e] {
        core::mostrarCampo(e);
        e->selectAll();
    });
}

// The state is kept as a property apart from the shown text, so the layout of the label can change
// freely. A label that was not filled yet gives an empty string.
QString Tfrmcompra::ufDe(const QLabel* rotulo) { return rotulo->property("uf").toString(); }

// the state shown is the one the CFOP is compared with
void Tfrmcompra::mostrarFornecedor(QLabel* rotulo, const std::optional<Fornecedor>& f) {
    // With no supplier found, the text and the property are both emptied, so the state of the
    // previous code does not linger in the CFOP check.
    rotulo->setText(f ? f->nome + QStringLiteral("  ") + f->uf : QString());
    rotulo->setProperty("uf", f ? f->uf.trimmed() : QString());
}

void Tfrmcompra::mostrarEmpresa(QLabel* rotulo, const std::optional<Empresa>& e) {
    rotulo->setText(e ? e->nome + QStringLiteral("  ") + e->uf : QString());
    rotulo->setProperty("uf", e ? e->uf.trimmed() : QString());
}

// Common end of a typed and of a looked-up model. A model that is not found keeps the note's
// former species, and the page and the focus move all the same.
void Tfrmcompra::modeloEscolhido() {
    db::Conexao& con = core::frmmodulo().Conexao;
    QLineEdit* e = campos_[QStringLiteral("MODELO")];
    if (const auto m = lerModelo(con, e->text())) {
        c_.nota.especie = m->sigla;
        lespecie->setText(m->sigla);
    }
    paginas->setCurrentIndex(0);
    if (modeloDeTransporte(e->text())) {
        ctipo->setCurrentText(kTransporte);
        // Set explicitly, because ctipo signals just when its text changes: with the transport
        // type already selected, the line above turns no page.
        paginas->setCurrentIndex(5);
    }
    campos_[QStringLiteral("SERIE")]->setFocus();
}

// Handles Enter by column. A branch that returns has kept the focus or sent it somewhere itself;
// one that runs to its end goes on to the next field in tab order. Moving the focus also fires
// FocusOut, so sairCampo then runs for the same field.
void Tfrmcompra::enterCampo(const QString& coluna) {
    db::Conexao& con = core::frmmodulo().Conexao;
    QLineEdit* e = campos_.value(coluna);
    if (!e)
        return;
    try {
        if (coluna == QLatin1String("CODEMPRESA")) {
            // 12 becomes 000012, while a blank or a typed 0 becomes 000000, which opens the lookup
            // instead of being searched.
            e->setText(core::zerarcodigo(e->text().trimmed(), 6));
            if (e->text() == QLatin1String("000000")) {
                abrirLocalizar(coluna);
                return;
            }
            const auto emp = lerEmpresa(con, e->text());
            // Comes before the test below, so an unknown code also wipes the former company's name
            // and state.
            mostrarEmpresa(lempresa, emp);
            if (!emp) {
                core::dialogos().aviso(QStringLiteral("Aviso"), QStringLiteral("Empresa não cadastrada!"));
                return;
            }
        } else if (coluna == QLatin1String("MODELO")) {
            e->setText(core::zerarcodigo(e->text().trimmed(), 2));
            const bool zerado = e->text() == QLatin1String("00");
            // The test for 00 comes first and spares the query. An unknown model gets a warning,
            // and then both cases end in the lookup.
            if (zerado || !lerModelo(con, e->text())) {
                if (!zerado) {
                    core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Modelo não cadastrado!"));
                    e->selectAll();
                }
                abrirLocalizar(coluna);
                return;
            }
            modeloEscolhido();
            return;
        } else if (coluna == QLatin1String("CODFORNECEDOR") || coluna == QLatin1String("CODREMETENTE")) {
            // The sender shares the padding and the search with the supplier, but not the label
            // and the completeness check.
            const bool remetente = coluna == QLatin1String("CODREMETENTE");
            e->setText(core::zerarcodigo(e->text().trimmed(), 6));
            if (e->text() == QLatin1String("000000")) {
                abrirLocalizar(coluna);
                return;
            }
            const auto f = lerFornecedor(con, e->text());
            if (!f) {
                core::dialogos().aviso(QStringLiteral("Aviso"), remetente ? QStringLiteral("Fornecedor/Remetente não cadastrado!")
                                                                          : QStringLiteral("Fornecedor não cadastrado!"));
                // An unknown code is wiped here, while the company branch leaves it in the field
                // to be corrected.
                e->clear();
                return;
            }
            if (!remetente) {
                mostrarFornecedor(lfornecedor, f);
                if (!f->completo()) {
                    core::dialogos().erro(QStringLiteral("Atenção"),
                                          QStringLiteral("Atenção! Dados de Fornecedor Inconsistente..."));
                    return;
                }
            }
        } else if (coluna == QLatin1String("CFOP")) {
            if (e->text().trimmed().isEmpty()) {
                abrirLocalizar(coluna);
                return;
            }
            // Covers just whether the CFOP exists as an entry code. The comparison with the two
            // states comes in sairCampo, once the focus moves on.
            if (!cfopDeEntrada(con, e->text())) {
                core::dialogos().aviso(QStringLiteral("Aviso"), QStringLiteral("CFOP não cadastrado ou não é de entrada!"));
                return;
            }
        } else if (coluna == QLatin1String("OBS5")) {
            e->setText(core::zerarcodigo(e->text().trimmed(), 6));
            // Unlike the company and supplier codes, an account of zeros opens no lookup; the
            // focus stays in the field.
            if (e->text() == QLatin1String("000000"))
                return;
            if (!caixa::lerConta(con, e->text())) {
                core::dialogos().aviso(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
                if (const auto conta = caixa::Tfrmloc_conta(this))
                    e->setText(conta->codigo);
            }
            campos_[QStringLiteral("OBS6")]->setFocus();
            return;
        } else if (coluna == QLatin1String("CONF_TOTALNOTA")) {
            // The total ends the conference values, so Enter goes where the typing continues: the
            // number of the carried note for a transport document, the button for a new item
            // otherwise.
            const bool transporte = ctipo->currentText() == kTransporte;
            paginas->setCurrentIndex(transporte ? 5 : 0);
            if (transporte)
                campos_[QStringLiteral("NOTA_FISCAL")]->setFocus();
            else
                bincluir->setFocus();
            return;
        } else if (coluna == QLatin1String("ESPECIAL_5_3") || coluna == QLatin1String("TRANSP_PESOLIQUIDO")) {
            // These are the last fields of their pages: ESPECIAL_5_3 is the ICMS of the sixth
            // special item.
            bgravar->setFocus();
            return;
        }
        focusNextChild();
    } catch (const Recusa& r) {
        mostrarRecusa(r);
    } catch (const db::Erro& x) {
        core::dialogos().erro(QStringLiteral("Erro"), x.texto());
    }
}

// Works in three steps: pads the codes, runs the column's own check, then recomputes totals for
// the amount fields. A failed check cannot hold the focus, so it calls voltarAo to bring it back.
void Tfrmcompra::sairCampo(const QString& coluna) {
    db::Conexao& con = core::frmmodulo().Conexao;
    QLineEdit* e = campos_.value(coluna);
    if (!e)
        return;
    try {
        // Padding comes first because the checks below use the padded text: a typed 0 has to
        // become 000000 to be refused as a number.
        if (coluna == QLatin1String("NUMERO") || coluna == QLatin1String("OBS7") || coluna == QLatin1String("CODEMPRESA") ||
            coluna == QLatin1String("CODFORNECEDOR") || coluna == QLatin1String("CODREMETENTE") ||
            coluna == QLatin1String("NOTA_FISCAL") || coluna == QLatin1String("OBS5"))
            e->setText(preenchido(e->text(), 6));
        if (coluna == QLatin1String("MODELO")) {
            // The zero timer lets the focus change finish before the lookup opens its own window.
            if (e->text().trimmed().isEmpty())
                QTimer::singleShot(0, this, [this] { abrirLocalizar(QStringLiteral("MODELO")); });
        } else if (coluna == QLatin1String("SERIE")) {
            if (!serieValida(e->text())) {
                core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Série Inválida, Verifique..."));
                voltarAo(e);
            }
        } else if (coluna == QLatin1String("NUMERO")) {
            // A blank number passes, since preenchido leaves it blank; what is refused is a typed
            // zero.
            if (e->text() == QLatin1String("000000")) {
                core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Favor informar um número válido!"));
                voltarAo(e);
            }
        } else if (coluna == QLatin1String("CODEMPRESA")) {
            const auto emp = lerEmpresa(con, e->text());
            mostrarEmpresa(lempresa, emp);
        } else if (coluna == QLatin1String("CODFORNECEDOR")) {
            mostrarFornecedor(lfornecedor, lerFornecedor(con, e->text()));
            // The search for a duplicate is made just for a new note, mode 1.
            if (c_.vopcao_nfe != 1)
                return;
            // A scratch note takes the values from the fields, because c_.nota holds what the last
            // lerCampos read and the number or model may have been typed since.
            NotaEntrada n;
            n.codigo = c_.nota.codigo;
            n.numero = campos_[QStringLiteral("NUMERO")]->text().trimmed();
            n.codfornecedor = e->text().trimmed();
            n.modelo = campos_[QStringLiteral("MODELO")]->text().trimmed();
            if (!n.numero.isEmpty() && !n.codfornecedor.isEmpty() && notaDuplicada(con, n)) {
                core::dialogos().erro(QStringLiteral("Atenção"),
                                      QStringLiteral("Já existe uma nota fiscal cadastrada com este número para este "
                                                     "fornecedor!"));
                // The focus goes to the number and not to the supplier field just left, as the
                // message is about the number.
                voltarAo(campos_[QStringLiteral("NUMERO")]);
            }
        } else if (coluna.startsWith(QLatin1String("DATA_"))) {
            const bool emissao = coluna == QLatin1String("DATA_EMISSAO");
            if (!dataNoAno(core::dialogos(), core::lerCampoData(e).data, QDate::currentDate(), emissao))
                voltarAo(e);
        } else if (coluna == QLatin1String("CFOP")) {
            try {
                // Compares with the states stored on the two labels. The refusal is caught right
                // here, and not by the outer handler, so that the user returns to the CFOP
                // whatever field the refusal names.
                conferirCfopEstados(e->text(), ufDe(lempresa), ufDe(lfornecedor));
            } catch (const Recusa& r) {
                core::dialogos().erro(r.titulo(), r.texto());
                voltarAo(e);
            }
        } else if (coluna == QLatin1String("NOTA_FISCAL") && !e->text().isEmpty()) {
            // A carried note that is found fills in the sender and the value of the goods over
            // what was there; when none is found, both stay as typed.
            if (const auto t = notaTransportada(con, e->text(), c_.nota.codigo)) {
                campos_[QStringLiteral("CODREMETENTE")]->setText(t->codfornecedor);
                campos_[QStringLiteral("VALOR_MERCADORIAS")]->setText(dinheiro(t->total_produtos));
            }
        }
        // the conference total follows every value typed
        const QString col = coluna;
        // The excluded columns do not start a recalculation: the ICMS base and value, the
        // substitution base, and the total itself, which would otherwise replace the figure just
        // typed in it.
        if ((col.startsWith(QLatin1String("CONF_")) && col != QLatin1String("CONF_BASEICMS") &&
             col != QLatin1String("CONF_VALORICMS") && col != QLatin1String("CONF_BASESUB") &&
             col != QLatin1String("CONF_TOTALNOTA")) ||
            col == QLatin1String("VALOR_MERCADORIAS")) {
            if (!lerCampos())
                return;
            // Asked when the products total is left at zero. Answering no ends here, before the
            // conference total is touched.
            if (col == QLatin1String("CONF_TOTALPRODUTOS") && c_.nota.conf_totalprodutos.ehZero() &&
                !core::dialogos().pergunta(QStringLiteral("Aviso"),
                                           QStringLiteral("Valor dos produtos não Informado! Continua?"), false)) {
                voltarAo(e);
                return;
            }
            // Comes ahead of the total, which therefore sees whatever this changes in the note.
            if (col == QLatin1String("CONF_ICMSRETIDO"))
                c_.percentualRetido();
            c_.totalConferencia(col == QLatin1String("CONF_TOTALPRODUTOS"));
            // Writes back the one field instead of calling mostrarNota, so the others keep the
            // text as typed.
            campos_[QStringLiteral("CONF_TOTALNOTA")]->setText(dinheiro(c_.nota.conf_totalnota));
        } else if (col.startsWith(QLatin1String("ESPECIAL_"))) {
            if (!lerCampos())
                return;
            // This can change several figures of the note, so the whole note is shown again;
            // lerCampos has just read the screen, so no typed text is lost.
            c_.calcularEspeciais();
            mostrarNota();
            mostrarPainel();
        }
    } catch (const Recusa& r) {
        mostrarRecusa(r);
    } catch (const db::Erro& x) {
        core::dialogos().erro(QStringLiteral("Erro"), x.texto());
    }
}

// Sees the events of the registered fields before they do; returning true swallows the event.
bool Tfrmcompra::eventFilter(QObject* alvo, QEvent* e) {
    if (auto* campo = qobject_cast<QLineEdit*>(alvo)) {
        // A reverse search by value through campos_; a line edit that is not registered gives an
        // empty name, which matches no column.
        const QString coluna = campos_.key(campo);
        if (e->type() == QEvent::KeyPress) {
            const int tecla = static_cast<QKeyEvent*>(e)->key();
            if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
                enterCampo(coluna);
                // Swallowed, because the dialog would otherwise take Enter as a press of its
                // default button.
                return true;
            }
            // the number takes digits only
            if (coluna == QLatin1String("NUMERO")) {
                const QString t = static_cast<QKeyEvent*>(e)->text();
                // Keys such as Backspace and the arrows carry no printable text and pass; a letter
                // is dropped.
                if (!t.isEmpty() && t[0].isPrint() && !t[0].isDigit())
                    return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            // a message box or a popup taking the focus is no leaving, nor is the
            // screen closing
            const Qt::FocusReason motivo = static_cast<QFocusEvent*>(e)->reason();
            if (!fechando_ && !saindo_ && motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
                // A message box or a focus move inside sairCampo can send another FocusOut, which
                // without this flag would start a second check within the first.
                saindo_ = true;
                sairCampo(coluna);
                saindo_ = false;
            }
        } else if (e->type() == QEvent::FocusIn) {
            // An empty date takes today's on entering, so Enter is enough to accept it; a date
            // already typed, even in part, is left as it is.
            if (coluna.startsWith(QLatin1String("DATA_")) && core::lerCampoData(campo).estado == core::DataDigitada::Vazia)
                core::mostrarData(campo, QDate::currentDate());
        }
    }
    // Focus events go on to the field after being handled; QLineEdit needs them to start and stop
    // its cursor.
    return QDialog::eventFilter(alvo, e);
}

}  // namespace compras
