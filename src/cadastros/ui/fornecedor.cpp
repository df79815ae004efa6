// The supplier registration screen.
#include "cadastros/ui/fornecedor.h"

#include "cadastros/sugestao_compra.h"
#include "cadastros/ui/cliente.h"
#include "cadastros/ui/fornecedor_compras.h"
#include "cadastros/ui/lista_relatorio.h"
#include "cadastros/ui/xloc_fornecedor.h"
#include "core/cadastro.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "core/ui/direitos_controles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cadastros {

namespace {

// Bundles the module's three connections for the calls that save or delete a supplier; the queries
// behind the pages use Conexao alone.
ConexoesCadastro conexoes() {
    core::Tfrmmodulo& m = core::frmmodulo();
    return ConexoesCadastro{m.Conexao, m.econexao2, m.conn};
}

// Two decimals in the default locale, so 1234.5 reads "1.234,50" in Brazilian format. The
// conversion to double is for display; totals are added up as core::Moeda.
QString valor(const core::Moeda& m) { return QLocale().toString(m.toDouble(), 'f', 2); }
QString quantidade(double q) { return QLocale().toString(q, 'f', 3); }

// Starts with no rows, and the loaders set the row count. Cells cannot be edited and a click
// selects the whole row.
QTableWidget* grade(const QStringList& titulos) {
    auto* g = new QTableWidget(0, int(titulos.size()));
    g->setHorizontalHeaderLabels(titulos);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return g;
}

// The row must already exist, so callers set the row count first. The table owns the item and
// deletes the one it replaces, which makes refilling a grid possible without clearing it.
void celula(QTableWidget* g, int linha, int coluna, const QString& texto, bool direita = false) {
    auto* i = new QTableWidgetItem(texto);
    if (direita)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->setItem(linha, coluna, i);
}

QString textoDia(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

}  // namespace

// Builds four pages whose positions are used as numbers elsewhere: 0 the card, 1 the movement, 2
// the purchase suggestion, 3 the product references. carregarPagina(), teclaPropria() and
// aplicarEstado() depend on that order, so a page inserted between them means changing those
// methods too.
Tfrmfornecedor::Tfrmfornecedor(QWidget* pai) : Ficha(QStringLiteral("000009"), pai) {
    setObjectName(QStringLiteral("frmfornecedor"));
    setWindowTitle(QStringLiteral("FORNECEDORES | Ficha de Cadastro"));
    resize(1000, 660);

    paginas = new QTabWidget;
    paginas->setTabPosition(QTabWidget::West);
    corpo->addWidget(paginas, 1);

    // the card
    auto* ficha = new QWidget;
    ficha->setObjectName(QStringLiteral("pficha"));
    auto* g = new QGridLayout(ficha);
    ecodigo = somenteLeitura();
    cbtipo = new QComboBox;
    // Being editable, the combo can hold a text outside the list; lerCampos() turns such a text
    // into type 0, which aoGravar() refuses.
    cbtipo->setEditable(true);
    cbtipo->addItems(listaTipoFornecedor());
    cbtipo->setObjectName(QStringLiteral("cbtipo"));
    enome = edit(100);
    enome->setObjectName(QStringLiteral("enome"));
    lfantasia = new QLabel(QStringLiteral("FANTASIA:"));
    efantasia = edit(100);
    lcnpj = new QLabel(QStringLiteral("CNPJ:"));
    ecnpj = edit(25);
    ecnpj->setObjectName(QStringLiteral("ecnpj"));
    // Only capitals, digits and the separators are accepted, so a lower-case letter cannot be
    // typed here.
    ecnpj->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Z./-]*")), ecnpj));
    lie = new QLabel(QStringLiteral("INSC.EST.:"));
    eie = edit(25);
    eim = edit(25);
    eie->setObjectName(QStringLiteral("eie"));
    // letters are refused in both registrations while typing
    for (QLineEdit* e : {eie, eim})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^A-Za-zÀ-ÿ]*")), e));
    ecnae = edit(10, true);
    bcnae = botaoBusca();
    eendereco = edit(80);
    enumero = edit(10);
    ecomplemento = edit(40);
    ebairro = edit(30);
    ecidade = somenteLeitura();
    // somenteLeitura() takes the focus away; it is given back here because leaving the empty field
    // is what opens the city lookup in aoSairCampo().
    ecidade->setFocusPolicy(Qt::StrongFocus);
    bcidade = botaoBusca();
    cbuf = lista(listaUF(), true);
    cbuf->setObjectName(QStringLiteral("cbuf"));
    ecep = edit(9);
    ecep->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]*")), ecep));
    ecod_municipio_ibge = edit(10, true);
    eibge = edit(5, true);
    etelefone1 = edit(20);
    etelefone2 = edit(20);
    efax = edit(20);
    econtato1 = edit(40);
    econtato2 = edit(40);
    ecelular1 = edit(20);
    ecelular2 = edit(20);
    eemail = edit(80);
    eemail2 = edit(80);
    ehomepage = edit(80);
    ebanco = edit(30);
    eagencia = edit(15);
    econta = edit(20);
    edata = edit(10);
    // The mask supplies the two slashes, so the user types only the eight digits.
    edata->setInputMask(QStringLiteral("99/99/9999;_"));
    // The loop variable is a reference to the pointer, because it fills the array's own elements.
    for (QLineEdit*& e : eobs)
        e = edit(80);
    cassistencia = new QCheckBox(QStringLiteral("Assistência Técnica"));

    auto linha = [](std::initializer_list<QWidget*> ws) {
        auto* l = new QHBoxLayout;
        for (QWidget* w : ws)
            l->addWidget(w);
        return l;
    };
    // r is the current grid row. The first cell of each later row uses ++r and the other cells
    // reuse r, so a new row needs exactly one increment, on its first cell.
    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("Código:")), r, 0);
    g->addLayout(linha({ecodigo, new QLabel(QStringLiteral("Tipo:")), cbtipo, cassistencia}), r, 1);
    g->addWidget(new QLabel(QStringLiteral("Cadastro:")), r, 2);
    g->addWidget(edata, r, 3);
    g->addWidget(new QLabel(QStringLiteral("Nome:")), ++r, 0);
    g->addWidget(enome, r, 1, 1, 3);
    g->addWidget(lfantasia, ++r, 0);
    g->addWidget(efantasia, r, 1, 1, 3);
    g->addWidget(lcnpj, ++r, 0);
    g->addWidget(ecnpj, r, 1);
    g->addWidget(lie, r, 2);
    g->addWidget(eie, r, 3);
    g->addWidget(new QLabel(QStringLiteral("Insc.Mun.:")), ++r, 0);
    g->addWidget(eim, r, 1);
    g->addWidget(new QLabel(QStringLiteral("CNAE:")), r, 2);
    g->addLayout(linha({ecnae, bcnae}), r, 3);
    g->addWidget(new QLabel(QStringLiteral("Endereço:")), ++r, 0);
    g->addWidget(eendereco, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Nº:")), r, 2);
    g->addWidget(enumero, r, 3);
    g->addWidget(new QLabel(QStringLiteral("Complemento:")), ++r, 0);
    g->addWidget(ecomplemento, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Bairro:")), r, 2);
    g->addWidget(ebairro, r, 3);
    g->addWidget(new QLabel(QStringLiteral("Cidade:")), ++r, 0);
    g->addLayout(linha({ecidade, bcidade}), r, 1);
    g->addWidget(new QLabel(QStringLiteral("UF:")), r, 2);
    g->addLayout(linha({cbuf, new QLabel(QStringLiteral("CEP:")), ecep}), r, 3);
    g->addWidget(new QLabel(QStringLiteral("Cód. Município:")), ++r, 0);
    g->addWidget(ecod_municipio_ibge, r, 1);
    g->addWidget(new QLabel(QStringLiteral("IBGE:")), r, 2);
    g->addWidget(eibge, r, 3);
    g->addWidget(new QLabel(QStringLiteral("Telefone 1:")), ++r, 0);
    g->addWidget(etelefone1, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Telefone 2:")), r, 2);
    g->addLayout(linha({etelefone2, new QLabel(QStringLiteral("Fax:")), efax}), r, 3);
    g->addWidget(new QLabel(QStringLiteral("Contato 1:")), ++r, 0);
    g->addWidget(econtato1, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Celular 1:")), r, 2);
    g->addWidget(ecelular1, r, 3);
    g->addWidget(new QLabel(QStringLiteral("Contato 2:")), ++r, 0);
    g->addWidget(econtato2, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Celular 2:")), r, 2);
    g->addWidget(ecelular2, r, 3);
    g->addWidget(new QLabel(QStringLiteral("E-mail:")), ++r, 0);
    g->addWidget(eemail, r, 1);
    g->addWidget(new QLabel(QStringLiteral("E-mail 2:")), r, 2);
    g->addWidget(eemail2, r, 3);
    g->addWidget(new QLabel(QStringLiteral("Home Page:")), ++r, 0);
    g->addWidget(ehomepage, r, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Banco:")), ++r, 0);
    g->addWidget(ebanco, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Agência:")), r, 2);
    g->addLayout(linha({eagencia, new QLabel(QStringLiteral("Conta:")), econta}), r, 3);
    // Only the first of the note lines is labelled; the others get an empty label, so their edits
    // stay in the same column.
    for (QLineEdit* e : eobs) {
        g->addWidget(new QLabel(e == eobs[0] ? QStringLiteral("Obs.:") : QString()), ++r, 0);
        g->addWidget(e, r, 1, 1, 3);
    }
    g->setColumnStretch(1, 3);
    g->setColumnStretch(3, 2);
    // The empty row after the last one takes the spare height, which keeps the fields packed at
    // the top.
    g->setRowStretch(r + 1, 1);
    paginas->addTab(ficha, QStringLiteral("Ficha de Cadastro"));
    // Registering the card lets Ficha::aplicarEstado() enable it for editing and disable it for
    // browsing. The other pages are not registered; this class locks their tabs instead.
    paineisEdicao_ << ficha;

    // movement history
    auto* movimento = new QWidget;
    auto* lm = new QVBoxLayout(movimento);
    ltotal = new QLabel;
    ltotal->setObjectName(QStringLiteral("ltotal"));
    lm->addWidget(ltotal);
    auto* lsup = new QHBoxLayout;
    gnotas = grade({QStringLiteral("NÚMERO"), QStringLiteral("DATA"), QStringLiteral("VALOR-R$")});
    gnotas->setObjectName(QStringLiteral("gnotas"));
    lsup->addWidget(gnotas, 1);
    auto* lprod = new QVBoxLayout;
    lprodutos = new QLabel(QStringLiteral("PRODUTOS COMPRADOS [TODAS AS NOTAS]"));
    gitens = grade({QStringLiteral("CÓDIGO"), QStringLiteral("PRODUTO"), QStringLiteral("UN"), QStringLiteral("QTDE"),
                    QStringLiteral("PREÇO"), QStringLiteral("TOTAL")});
    lprod->addWidget(lprodutos);
    lprod->addWidget(gitens);
    lsup->addLayout(lprod, 2);
    lm->addLayout(lsup, 1);
    auto* parcelas = new QTabWidget;
    auto* papagar = new QWidget;
    auto* la = new QVBoxLayout(papagar);
    gapagar = grade({QStringLiteral("?"), QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("CODCONTA"),
                     QStringLiteral("VALOR"), QStringLiteral("DOCUMENTO"), QStringLiteral("HISTORICO")});
    ltotal_apagar = new QLabel(QStringLiteral("TOTAL:"));
    la->addWidget(gapagar);
    la->addWidget(ltotal_apagar);
    parcelas->addTab(papagar, QStringLiteral("A PAGAR"));
    auto* ppagas = new QWidget;
    auto* lpg = new QVBoxLayout(ppagas);
    gpagas = grade({QStringLiteral("VENCTO."), QStringLiteral("DT.PGTO"), QStringLiteral("DOCTO."),
                    QStringLiteral("HISTORICO"), QStringLiteral("NOTAFISCAL"), QStringLiteral("VLR.PAGO")});
    ltotal_pagas = new QLabel(QStringLiteral("TOTAL:"));
    lpg->addWidget(gpagas);
    lpg->addWidget(ltotal_pagas);
    parcelas->addTab(ppagas, QStringLiteral("PAGAS"));
    lm->addWidget(parcelas, 1);
    lm->addWidget(new QLabel(QStringLiteral("Movimento de Mensal de compras (Últimos 12 Meses)")));
    // Twelve untitled columns, one for each month; carregarMovimento() writes the headings.
    gmensal = grade(QStringList(12, QString()));
    gmensal->setObjectName(QStringLiteral("gmensal"));
    gmensal->setRowCount(1);
    gmensal->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for the header, one row and 4 pixels more, since the table has a single row and its
    // horizontal scroll bar is off.
    gmensal->setFixedHeight(gmensal->horizontalHeader()->sizeHint().height() + gmensal->verticalHeader()->defaultSectionSize() + 4);
    // Replaces the fit-to-contents mode set by grade(), so the twelve months share the full width.
    gmensal->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    lm->addWidget(gmensal);
    paginas->addTab(movimento, QStringLiteral("Movimento"));

    // purchase suggestion
    auto* sugestao = new QWidget;
    auto* ls = new QVBoxLayout(sugestao);
    auto* lf = new QHBoxLayout;
    dinicio = new QDateEdit;
    dfim = new QDateEdit;
    for (QDateEdit* d : {dinicio, dfim}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    // The period ends today: the user can change only the start, and filtrarSugestao() sets the
    // end again on each run, so a screen left open overnight uses the new day.
    dfim->setEnabled(false);
    ldias = new QLabel;
    bfiltrar = new QPushButton(QStringLiteral("Filtrar"));
    bfiltrar->setAutoDefault(false);
    lf->addWidget(new QLabel(QStringLiteral("Período:")));
    lf->addWidget(dinicio);
    lf->addWidget(new QLabel(QStringLiteral("a")));
    lf->addWidget(dfim);
    lf->addWidget(ldias);
    lf->addWidget(bfiltrar);
    lf->addStretch();
    ls->addLayout(lf);
    gsugestao = grade({QStringLiteral("Código"), QStringLiteral("Cód.Barra"), QStringLiteral("Produto"),
                       QStringLiteral("UN"), QStringLiteral("Estoque"), QStringLiteral("Vendas"),
                       QStringLiteral("Sugestão")});
    gsugestao->setObjectName(QStringLiteral("gsugestao"));
    ls->addWidget(gsugestao);
    paginas->addTab(sugestao, QStringLiteral("Sugestões de Compra"));

    // product codes
    auto* referencias = new QWidget;
    auto* lr = new QVBoxLayout(referencias);
    greferencias = grade({QStringLiteral("Referência"), QStringLiteral("Código"), QStringLiteral("Produto"),
                          QStringLiteral("PMC")});
    lr->addWidget(greferencias);
    paginas->addTab(referencias, QStringLiteral("Grande de Produtos"));

    bcompras = new QPushButton(QStringLiteral("F8 | Compras"));
    bcompras->setObjectName(QStringLiteral("bcompras"));
    bcompras->setAutoDefault(false);
    bcompras->setFocusPolicy(Qt::NoFocus);
    // Placed relative to brelatorios, so it stays next to that button whatever else the bar holds.
    barraBotoes->insertWidget(barraBotoes->indexOf(brelatorios) + 1, bcompras);

    // The page's data is read when its tab is opened, and read again on each return to it.
    connect(paginas, &QTabWidget::currentChanged, this, [this] { carregarPagina(); });
    connect(gnotas, &QTableWidget::cellDoubleClicked, this, [this](int l, int) { carregarNota(l); });
    connect(bfiltrar, &QPushButton::clicked, this, &Tfrmfornecedor::filtrarSugestao);
    // Only the start date updates the day count; code that changes the end date has to write the
    // label itself, as filtrarSugestao() does.
    connect(dinicio, &QDateEdit::dateChanged, this,
            [this] { ldias->setText(QStringLiteral("%1 dias").arg(dinicio->date().daysTo(dfim->date()))); });
    connect(bcidade, &QPushButton::clicked, this, [this] {
        if (editando())
            escolherCidade();
    });
    connect(bcnae, &QPushButton::clicked, this, [this] {
        if (!editando())
            return;
        // The shared search text is emptied before the lookup opens. Closing the lookup without a
        // choice returns nothing and leaves the CNAE as it was.
        core::frmmodulo().vsql_localizar.clear();
        if (const auto c = localizarCnae(this))
            ecnae->setText(*c);
    });
    connect(brelatorios, &QPushButton::clicked, this, [this] { Tfrmlista_fornecedor2(this).exec(); });
    connect(bcompras, &QPushButton::clicked, this, [this] {
        // An empty code means that no supplier is on the card, so there are no purchases to open.
        if (!ecodigo->text().isEmpty())
            Tfrmfornecedor_compras(ecodigo->text(), enome->text(), this).exec();
    });

    mascaraAoSair(ecep, QStringLiteral("99999-999"), QLatin1Char('-'));
    prepararCampos(this);

    const QDate hoje = QDate::currentDate();
    // The end date goes first: setting the start date runs the handler above, which subtracts the
    // two, so the label begins as "90 dias".
    dfim->setDate(hoje);
    dinicio->setDate(hoje.addDays(-90));
    core::aplicarDireitosControles(this, QStringLiteral("Form.Fornecedores"));
    // The list of codes is still empty at this point, so the move buttons start disabled; the
    // first show loads the list and sets them again.
    aplicarEstado(core::EstadoCadastro::Navegando);
}

QStringList Tfrmfornecedor::listarCodigos() { return codigosFornecedores(core::frmmodulo().Conexao); }

// An empty code, or one for which lerFornecedor finds nothing, shows a blank supplier. A db::Erro
// from the read goes up to Ficha::irPara(), which reports it.
void Tfrmfornecedor::mostrarCodigo(const QString& codigo) {
    mostrar(codigo.isEmpty() ? Fornecedor{} : lerFornecedor(core::frmmodulo().Conexao, codigo).value_or(Fornecedor{}));
    // a list of another supplier is never left behind
    gsugestao->setRowCount(0);
    // If the movement or reference page is open, its lists still belong to the previous supplier
    // until they are read again here. This must follow mostrar(), because the loaders take the
    // code from ecodigo.
    carregarPagina();
}

// Fills the card and keeps the whole record in lido_, which lerCampos() later uses as its base and
// aoGravar() passes along as the record that was read.
void Tfrmfornecedor::mostrar(const Fornecedor& f) {
    lido_ = f;
    ecodigo->setText(f.CODIGO);
    // Types 1 to 4 map to list positions 0 to 3, so type 3 selects position 2. A value outside
    // that range selects position 1, the second type.
    cbtipo->setCurrentIndex(f.TIPO >= 1 && f.TIPO <= 4 ? f.TIPO - 1 : 1);
    enome->setText(f.NOME);
    efantasia->setText(f.FANTASIA);
    ecnpj->setText(f.CNPJ);
    eie->setText(f.IE);
    eim->setText(f.IM);
    ecnae->setText(f.CNAE);
    eendereco->setText(f.ENDERECO);
    enumero->setText(f.NUMERO);
    ecomplemento->setText(f.COMPLEMENTO);
    ebairro->setText(f.BAIRRO);
    ecidade->setText(f.CIDADE);
    // The combo is editable, so a state that is not in the list is still shown as stored.
    cbuf->setCurrentText(f.UF);
    ecep->setText(f.CEP);
    ecod_municipio_ibge->setText(f.COD_MUNICIPIO_IBGE);
    eibge->setText(f.IBGE);
    etelefone1->setText(f.TELEFONE1);
    etelefone2->setText(f.TELEFONE2);
    efax->setText(f.FAX);
    econtato1->setText(f.CONTATO1);
    econtato2->setText(f.CONTATO2);
    ecelular1->setText(f.CELULAR1);
    ecelular2->setText(f.CELULAR2);
    eemail->setText(f.EMAIL);
    eemail2->setText(f.EMAIL2);
    ehomepage->setText(f.HOMEPAGE);
    ebanco->setText(f.BANCO);
    eagencia->setText(f.AGENCIA);
    econta->setText(f.CONTA);
    edata->setText(textoData(f.DATA));
    eobs[0]->setText(f.OBS1);
    eobs[1]->setText(f.OBS2);
    eobs[2]->setText(f.OBS3);
    cassistencia->setChecked(f.ASSISTENCIA_TECNICA == 1);
    // The labels follow the stored type number here; aoIncluir() and aoSairCampo() take them from
    // the text in the combo.
    const RotulosFornecedor r = rotulosFornecedorGravado(f.TIPO);
    lfantasia->setText(r.fantasia);
    lie->setText(r.ie);
    lcnpj->setText(r.documento);
}

// Starts from lido_ rather than from a blank record, so columns that have no control on the card
// keep the values they were read with.
Fornecedor Tfrmfornecedor::lerCampos() const {
    Fornecedor f = lido_;
    f.CODIGO = ecodigo->text();
    // The reverse of the mapping in mostrar(): the third entry is at position 2 and gives 3. A
    // text that is not in the list gives -1 + 1 = 0, which marks an invalid type.
    f.TIPO = int(listaTipoFornecedor().indexOf(cbtipo->currentText())) + 1;
    f.NOME = enome->text();
    f.FANTASIA = efantasia->text();
    f.CNPJ = ecnpj->text();
    f.IE = eie->text();
    f.IM = eim->text();
    f.CNAE = ecnae->text();
    f.ENDERECO = eendereco->text();
    f.NUMERO = enumero->text();
    f.COMPLEMENTO = ecomplemento->text();
    f.BAIRRO = ebairro->text();
    f.CIDADE = ecidade->text();
    f.UF = cbuf->currentText().toUpper();
    f.CEP = ecep->text();
    f.COD_MUNICIPIO_IBGE = ecod_municipio_ibge->text();
    f.IBGE = eibge->text();
    f.TELEFONE1 = etelefone1->text();
    f.TELEFONE2 = etelefone2->text();
    f.FAX = efax->text();
    f.CONTATO1 = econtato1->text();
    f.CONTATO2 = econtato2->text();
    f.CELULAR1 = ecelular1->text();
    f.CELULAR2 = ecelular2->text();
    f.EMAIL = eemail->text();
    f.EMAIL2 = eemail2->text();
    f.HOMEPAGE = ehomepage->text();
    f.BANCO = ebanco->text();
    f.AGENCIA = eagencia->text();
    f.CONTA = econta->text();
    // A blank date becomes a null QDateTime; aoGravar() has already turned away a date that is
    // neither blank nor valid.
    f.DATA = lerData(edata->text());
    f.OBS1 = eobs[0]->text();
    f.OBS2 = eobs[1]->text();
    f.OBS3 = eobs[2]->text();
    f.ASSISTENCIA_TECNICA = cassistencia->isChecked() ? 1 : 0;
    return f;
}

void Tfrmfornecedor::aplicarEstado(core::EstadoCadastro estado) {
    // The base goes first because it enables the card, and a disabled widget does not take the
    // focus that cbtipo is given below.
    Ficha::aplicarEstado(estado);
    const bool ed = estado != core::EstadoCadastro::Navegando;
    bcompras->setEnabled(!ed);
    // Starts at 1 so that the card's own tab stays open. With the other tabs locked during
    // editing, the user cannot leave the card and trigger the loaders.
    for (int i = 1; i < paginas->count(); ++i)
        paginas->setTabEnabled(i, !ed);
    if (ed) {
        paginas->setCurrentIndex(0);
        cbtipo->setFocus();
    }
}

// No key is handled during an edit. While browsing, F10, F11 and F12 open pages 0, 1 and 2, F8
// opens the purchases, and the remaining keys go to Ficha, which adds F7.
bool Tfrmfornecedor::teclaPropria(QKeyEvent* e) {
    if (editando())
        return false;
    switch (e->key()) {
    case Qt::Key_F8:
        bcompras->click();
        return true;
    case Qt::Key_F10:
        paginas->setCurrentIndex(0);
        return true;
    case Qt::Key_F11:
        paginas->setCurrentIndex(1);
        return true;
    case Qt::Key_F12:
        paginas->setCurrentIndex(2);
        return true;
    default:
        return Ficha::teclaPropria(e);
    }
}

// The card is already filled by mostrar(), and the suggestion page waits for its filter button, so
// only pages 1 and 3 load here. The loaders do not catch db::Erro themselves; it is reported at
// this point.
void Tfrmfornecedor::carregarPagina() {
    try {
        if (paginas->currentIndex() == 1)
            carregarMovimento();
        else if (paginas->currentIndex() == 3)
            carregarReferencias();
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
}

// Reads the purchase notes and the monthly totals of the supplier on the card. The item and
// instalment grids are only emptied; they are filled by carregarNota() when a note is
// double-clicked.
void Tfrmfornecedor::carregarMovimento() {
    const MovimentoFornecedor m = movimentoFornecedor(core::frmmodulo().Conexao, ecodigo->text());
    ltotal->setText(QStringLiteral("Total de Compras: ") + valor(m.total));
    gnotas->setRowCount(int(m.notas.size()));
    for (int i = 0; i < m.notas.size(); ++i) {
        const NotaCompra& n = m.notas.at(i);
        celula(gnotas, i, 0, n.NUMERO);
        // The cell shows the note's NUMERO, while the queries in carregarNota() need its CODIGO,
        // so the code travels with the cell as user data.
        gnotas->item(i, 0)->setData(Qt::UserRole, n.CODIGO);
        celula(gnotas, i, 1, textoDia(n.DATA_LANCAMENTO.date()));
        celula(gnotas, i, 2, valor(n.TOTAL_NOTA), true);
    }
    gmensal->setHorizontalHeaderLabels(m.meses);
    // A month with a zero total is left blank instead of showing "0,00".
    for (int i = 0; i < m.mensal.size(); ++i)
        celula(gmensal, 0, i, m.mensal.at(i) == core::Moeda() ? QString() : valor(m.mensal.at(i)), true);
    // The heading goes back to its general text together with the grids, so nothing on the page
    // still refers to a note of the supplier shown before.
    lprodutos->setText(QStringLiteral("PRODUTOS COMPRADOS [TODAS AS NOTAS]"));
    gitens->setRowCount(0);
    gapagar->setRowCount(0);
    gpagas->setRowCount(0);
    ltotal_apagar->setText(QStringLiteral("TOTAL:"));
    ltotal_pagas->setText(QStringLiteral("TOTAL:"));
}

// Fills the three detail grids for one note in turn: its items, its open instalments and its paid
// ones. They share one try block, so an error in a later query leaves the grids filled before it
// as they are.
void Tfrmfornecedor::carregarNota(int linha) {
    const QTableWidgetItem* item = gnotas->item(linha, 0);
    if (!item)
        return;
    const QString codnota = item->data(Qt::UserRole).toString();
    try {
        db::Conexao& c = core::frmmodulo().Conexao;
        const QList<ItemCompra> itens = itensNotaCompra(c, codnota);
        lprodutos->setText(QStringLiteral("PRODUTOS COMPRADOS [NOTA FISCAL: ") + item->text() + QStringLiteral("]"));
        gitens->setRowCount(int(itens.size()));
        for (int i = 0; i < itens.size(); ++i) {
            const ItemCompra& it = itens.at(i);
            celula(gitens, i, 0, it.CODPRODUTO);
            celula(gitens, i, 1, it.PRODUTO);
            celula(gitens, i, 2, it.UN_COMPRA);
            celula(gitens, i, 3, quantidade(it.QTDE), true);
            celula(gitens, i, 4, valor(it.UNITARIO), true);
            celula(gitens, i, 5, valor(it.TOTAL), true);
        }
        // The last argument selects the instalments: 1 brings those for the payable grid, 2
        // further down those for the paid grid.
        const QList<ParcelaPagar> abertas = parcelasNotaCompra(c, codnota, ecodigo->text(), 1);
        core::Moeda total;
        gapagar->setRowCount(int(abertas.size()));
        for (int i = 0; i < abertas.size(); ++i) {
            const ParcelaPagar& p = abertas.at(i);
            // situacao2 is used directly as the index, so it must lie between 0 and 4: 1 reads "A
            // VENCER", 3 "VENCIDA" and 4 "VENCE HOJE", while 0 and 2 leave the cell blank.
            static const char* const estados[] = {"", "A VENCER", "", "VENCIDA", "VENCE HOJE"};
            celula(gapagar, i, 0, QString::fromUtf8(estados[p.situacao2]));
            celula(gapagar, i, 1, textoDia(p.DATA_VENCIMENTO));
            celula(gapagar, i, 2, p.CODCONTA);
            celula(gapagar, i, 3, valor(p.VALOR), true);
            celula(gapagar, i, 4, p.DOCUMENTO);
            celula(gapagar, i, 5, p.HISTORICO);
            total += p.VALOR;
        }
        ltotal_apagar->setText(QStringLiteral("TOTAL: ") + valor(total));
        const QList<ParcelaPagar> pagas = parcelasNotaCompra(c, codnota, ecodigo->text(), 2);
        core::Moeda pago;
        gpagas->setRowCount(int(pagas.size()));
        for (int i = 0; i < pagas.size(); ++i) {
            const ParcelaPagar& p = pagas.at(i);
            celula(gpagas, i, 0, textoDia(p.DATA_VENCIMENTO));
            celula(gpagas, i, 1, textoDia(p.DATA_PAGAMENTO));
            celula(gpagas, i, 2, p.DOCUMENTO);
            celula(gpagas, i, 3, p.HISTORICO);
            celula(gpagas, i, 4, p.NOTAFISCAL);
            celula(gpagas, i, 5, valor(p.VALORPAGO), true);
            // The paid total adds VALORPAGO, the amount paid, where the open total adds VALOR.
            pago += p.VALORPAGO;
        }
        ltotal_pagas->setText(QStringLiteral("TOTAL: ") + valor(pago));
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
}

// Runs the suggestion for the supplier on the card, from the chosen start date up to today.
// mostrarCodigo() empties this grid on a change of supplier, so the user has to filter again.
void Tfrmfornecedor::filtrarSugestao() {
    dfim->setDate(QDate::currentDate());
    // Changing the end date does not run the start date's handler, so the day count is written
    // here.
    ldias->setText(QStringLiteral("%1 dias").arg(dinicio->date().daysTo(dfim->date())));
    try {
        const QList<produtos::SugestaoCompra> l =
            produtos::sugestaoCompra(core::frmmodulo().Conexao, ecodigo->text(), dinicio->date(), dfim->date());
        gsugestao->setRowCount(int(l.size()));
        for (int i = 0; i < l.size(); ++i) {
            const produtos::SugestaoCompra& s = l.at(i);
            celula(gsugestao, i, 0, s.CODIGO);
            celula(gsugestao, i, 1, s.CODBARRA);
            celula(gsugestao, i, 2, s.PRODUTO);
            celula(gsugestao, i, 3, s.UNIDADE);
            celula(gsugestao, i, 4, quantidade(s.estoque), true);
            celula(gsugestao, i, 5, quantidade(s.vendas), true);
            celula(gsugestao, i, 6, quantidade(s.sugestao), true);
            // Products with something to buy are shown in red. item() returns null for a cell that
            // was never set, so this has to come after the cells of all seven columns are in
            // place.
            if (s.sugestao > 0)
                for (int c = 0; c < gsugestao->columnCount(); ++c)
                    gsugestao->item(i, c)->setForeground(Qt::red);
        }
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
}

// Lists the supplier's own product codes beside the matching products. Errors are left to
// carregarPagina(), its caller.
void Tfrmfornecedor::carregarReferencias() {
    const QList<ReferenciaFornecedor> l = referenciasFornecedor(core::frmmodulo().Conexao, ecodigo->text());
    greferencias->setRowCount(int(l.size()));
    for (int i = 0; i < l.size(); ++i) {
        celula(greferencias, i, 0, l.at(i).CODIGO);
        celula(greferencias, i, 1, l.at(i).CODPRODUTO);
        celula(greferencias, i, 2, l.at(i).PRODUTO);
        // A zero PMC is shown as an empty cell.
        celula(greferencias, i, 3, !l.at(i).PMC.ehZero() ? QLocale().toString(l.at(i).PMC.toDouble(), 'f', 2) : QString(), true);
    }
}

// Takes a prepared record from novoFornecedor, hands its code to the base and shows it on the
// card.
bool Tfrmfornecedor::aoIncluir() {
    Fornecedor f = novoFornecedor(core::frmmodulo().econexao2);
    definirCodigoNovo(f.CODIGO);
    mostrar(f);
    // mostrar() has just put the new record in lido_. Emptying it makes lerCampos() build the
    // insert from a blank record plus what the controls hold, the code and the type among them.
    lido_ = Fornecedor{};
    // Sets the labels again from the type text now in the combo, the same way as when the user
    // changes the type.
    const RotulosFornecedor r = rotulosTipoFornecedor(cbtipo->currentText());
    lfantasia->setText(r.fantasia);
    lie->setText(r.ie);
    lcnpj->setText(r.documento);
    return true;
}

// Returns false, with the card left open, when the date, the type or the save itself is refused.
// The date is checked first because lerData() would turn an invalid one into a null date without a
// message.
bool Tfrmfornecedor::aoGravar() {
    if (!conferirData(edata))
        return false;
    Fornecedor f = lerCampos();
    if (f.TIPO < 1) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Favor escolher uma opção válida!"));
        cbtipo->setFocus();
        return false;
    }
    const bool novo = estado() == core::EstadoCadastro::Incluindo;
    try {
        // A change also hands over lido_, the record as it was read; an insert has no earlier row
        // and passes core::linhaNova instead.
        gravarFornecedor(conexoes(), f, novo, operadorAtual(), novo ? core::linhaNova : &lido_);
    } catch (const core::RegistroAlterado&) {
        // Goes up to the caller instead of being shown by the next handler as an ordinary refusal.
        throw;
    } catch (const core::Erro& e) {
        const QString campo = mostrarErro(e);
        // Only a refusal of the name or of the state moves the focus; for other columns the
        // message alone is shown.
        if (campo == QLatin1String("NOME"))
            enome->setFocus();
        else if (campo == QLatin1String("UF"))
            cbuf->setFocus();
        return false;
    }
    paginas->setCurrentIndex(0);
    // The list is read again and the saved record found by its code, because a new supplier is not
    // yet in codigos_ and a changed one may stand elsewhere in the order.
    recarregar(f.CODIGO);
    return true;
}

void Tfrmfornecedor::aoCancelar() {
    paginas->setCurrentIndex(0);
    Ficha::aoCancelar();
}

void Tfrmfornecedor::aoExcluir() {
    if (atual_ < 0)
        return;
    // recarregar() without a code goes to the first record, so the old position is kept to return
    // to it. Deleting index 4 of 5 leaves 4 codes, and irPara(4) is clamped to 3, the new last
    // record.
    const int antes = atual_;
    try {
        excluirFornecedor(conexoes(), codigos_.at(atual_), operadorAtual(), core::autenticaInstalada());
    } catch (const core::Erro& e) {
        mostrarErro(e);
        return;
    }
    recarregar();
    irPara(antes);
}

// The lookup serves only to pick a supplier here, with both of its register buttons off;
// localizarCom() then shows the one chosen.
void Tfrmfornecedor::aoLocalizar() {
    localizarCom<Tfrmxloc_fornecedor>([](Tfrmxloc_fornecedor& d) {
        d.bcadastrar->setEnabled(false);
        d.bcadastrar2->setEnabled(false);
    });
}

// The rule for the document depends on the type now in the combo, passed as its list position plus
// one. The search that follows gets the document as documentoFornecedor returned it.
bool Tfrmfornecedor::conferirDocumento() {
    return conferirDocumentoUnico(
        ecnpj, QStringLiteral("fornecedor"),
        [this](const QString& d) {
            return documentoFornecedor(int(listaTipoFornecedor().indexOf(cbtipo->currentText())) + 1, d);
        },
        [](const QString& d) -> std::optional<QString> {
            if (const auto f = fornecedorPorDocumento(core::frmmodulo().Conexao, d))
                return f->CODIGO;
            return std::nullopt;
        });
}

// Warns about another supplier with the same name. The code on the card is passed along so that a
// supplier being changed can be told apart from the others. Answering no cancels the whole edit;
// answering yes keeps the card as it is.
void Tfrmfornecedor::conferirNome() {
    const QString nome = enome->text().trimmed();
    if (nome.isEmpty())
        return;
    std::optional<Fornecedor> outro;
    try {
        outro = fornecedorComMesmoNome(core::frmmodulo().Conexao, nome, ecodigo->text());
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    if (outro
        && !core::dialogos().pergunta(QStringLiteral("Atenção"), perguntaNomeFornecedor(*outro), false,
                                      core::IconePergunta::Aviso))
        cancelar();
}

// The city name, its two codes and the state are set together from one choice, so they agree with
// each other. Without a choice the four fields stay as they were, and the focus returns to the
// city in both cases.
void Tfrmfornecedor::escolherCidade() {
    if (const auto c = escolherCidadeFicha(this)) {
        ecod_municipio_ibge->setText(c->cod_municipio_ibge);
        eibge->setText(c->ibge);
        ecidade->setText(c->cidade);
        cbuf->setCurrentText(c->uf);
    }
    ecidade->setFocus();
}

// Runs the check that belongs to the field just left. Phone fields are laid out first, and the
// chain below then handles the fields with a rule of their own; a field named in neither place
// does nothing.
void Tfrmfornecedor::aoSairCampo(QWidget* campo) {
    for (QLineEdit* e : {etelefone1, etelefone2, efax, ecelular1, ecelular2})
        if (campo == e)
            formatarTelefone(e);
    if (campo == cbtipo) {
        try {
            // The labels change only if the type is accepted: a refused text throws before the
            // first setText, and the focus goes back to the combo.
            const RotulosFornecedor r = rotulosTipoFornecedor(cbtipo->currentText());
            lfantasia->setText(r.fantasia);
            lie->setText(r.ie);
            lcnpj->setText(r.documento);
        } catch (const core::Erro& e) {
            mostrarErro(e);
            cbtipo->setFocus();
        }
    } else if (campo == ecnpj) {
        conferirDocumento();
    } else if (campo == enome) {
        conferirNome();
    } else if (campo == eie || campo == eim) {
        // Leaving either registration field writes "ISENTO" into a blank state registration; the
        // municipal one is not filled.
        if (eie->text().trimmed().isEmpty())
            eie->setText(QStringLiteral("ISENTO"));
    } else if (campo == cbuf) {
        // Put in capitals before the check, so "sp" is tested and kept as "SP".
        cbuf->setCurrentText(cbuf->currentText().toUpper());
        if (!core::ChecaEstado(cbuf->currentText())) {
            core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Unidade de Federação Inválida..."));
            cbuf->setFocus();
        }
    } else if (campo == ecidade) {
        // Only an empty city opens the lookup; a filled one can be passed with Tab, and bcidade is
        // there to change it.
        if (ecidade->text().isEmpty())
            escolherCidade();
    } else if (campo == edata) {
        conferirData(edata);
    }
}

}  // namespace cadastros
