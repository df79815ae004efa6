/*
 * Turns a supplier's NF-e XML into a purchase note that the user checks, completes and saves.
 * importar and importarOnline both end in lerArquivo, which reads and checks the file, builds the
 * import item by item and puts it in imp_; mostrarNota then fills the screen from it. Edits in the
 * grid and the payment page go into imp_ first and are redrawn from there, and gravar checks and
 * writes that same object. An empty imp_ means no note is loaded, and rodando_ is true while a
 * file is being read, when events are still processed.
 */
#include "compras/ui/importa_nfe.h"

#include "compras/ui/download_xml.h"

#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "core/ui/campos.h"
#include "core/ui/teclado.h"
#include "core/usuarios.h"
#include "db/erro.h"
#include "nfe_servicos/modulo_nfe.h"
#include "platform/relatorio.h"
#include "produtos/ui/xloc_produto.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace compras {

namespace {

// The order is the grid's column order: the header labels and the text array in mostrarItem follow
// it position by position, and the right alignment relies on the numeric columns running from
// cQtde to the end. cColunas comes last, so it is the number of columns, 14; a new column goes
// before it and into both lists.
enum Coluna { cX, cCodbarra, cItem, cCodigo, cNome, cUn, cQtde, cSubtotal, cTotal, cUnitario, cFracao, cCusto, cMargem,
              cPreco, cColunas };

// The configured mask wins and the default applies only when it is empty. imprimir uses the same
// rule with the same defaults, so the screen and the printed list format amounts alike.
QString mascara(const QString& m, const char* padrao) { return m.isEmpty() ? QString::fromLatin1(padrao) : m; }
QString valor(Moeda v) { return core::textoMascara(v, mascara(core::frmmodulo().vmascara_valor, "###,###,##0.00")); }
QString quantidade(double v) {
    return core::textoMascara(Moeda::deDouble(v), mascara(core::frmmodulo().vmascara_qtde, "###,###,##0.000"));
}
QString decimal(double v, const char* m) { return core::textoMascara(Moeda::deDouble(v), QString::fromLatin1(m)); }

// A number as typed in a cell: "1.234,5" or "1234.5".
std::optional<double> numeroDigitado(const QString& t) {
    // The Moeda reading is tried first, and the plain reading with a decimal point only when that
    // one refuses. Text that neither accepts gives nullopt, which the callers in this screen turn
    // into 0.
    if (auto m = Moeda::deDigitado(t.trimmed()))
        return m->toDouble();
    bool ok = false;
    const double v = QLocale::c().toDouble(t.trimmed(), &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// Read-only is the default because the header is filled from the XML. The account, the history and
// the three totals that the user types pass false and stay in the Tab order.
QLineEdit* campo(const char* nome, bool leitura = true) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(leitura);
    // the document's own values are read, not typed: Tab goes between what the user works on
    if (leitura)
        e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

// Reads the CNPJ of company 000001, the code the screen also shows as the destination. Without
// that row the result is an empty string, and the destination check in lerArquivo receives it as
// it is.
QString cnpjEmpresa(db::Conexao& c) {
    db::Consulta q(c, QStringLiteral("select first 1 CNPJ from c000004 where CODIGO = '000001'"));
    return q.proxima() ? q.texto(QStringLiteral("CNPJ")) : QString();
}

}  // namespace

// A small modal box that only collects the number: the caller reads eMargem after exec returns
// Accepted and applies it itself. The box starts at 0, so Enter pressed straight away applies a
// margin of 0.
TFMargemLucro::TFMargemLucro(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("FMargemLucro"));
    setWindowTitle(QStringLiteral("Margem de Lucro"));
    auto* l = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Margem Lucro"));
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14pt"));
    eMargem = new QDoubleSpinBox;
    eMargem->setObjectName(QStringLiteral("eMargem"));
    // Whole numbers from -99 to 100000; with no decimals set below, a margin such as 12.5 cannot
    // be entered.
    eMargem->setRange(-99, 100000);
    eMargem->setDecimals(0);
    eMargem->setStyleSheet(QStringLiteral("font-size: 20pt"));
    l->addWidget(titulo);
    l->addWidget(eMargem);
    l->addWidget(new QLabel(QStringLiteral("Enter aplica a margem; Esc volta sem alterar.")));
    eMargem->setFocus();
}

void TFMargemLucro::keyPressEvent(QKeyEvent* e) {
    // Enter in the box (which passes it on) applies the margin
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Turns the text still being typed into the box's value before the dialog closes, so the
        // caller reads the number that is on the screen. Esc is not handled here and reaches
        // QDialog, which rejects.
        eMargem->interpretText();
        accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Builds the whole screen in code. A non-empty arquivo is only kept here; the reading starts from
// showEvent, so constructing the dialog touches neither the file nor the database.
Tfrmimporta_nfe::Tfrmimporta_nfe(QWidget* pai, const QString& arquivo) : QDialog(pai), arquivo_(arquivo) {
    setObjectName(QStringLiteral("frmimporta_nfe"));
    setWindowTitle(QStringLiteral(" Importação de Nota Fiscal Eletrônica"));
    // the field being typed in stands out, as in the other entry screens of the program
    setStyleSheet(QStringLiteral("QLineEdit:focus { background-color: rgb(248, 250, 160); }"));
    auto* raiz = new QVBoxLayout(this);

    auto* cab = new QGridLayout;
    eid = campo("eid");
    enatureza = campo("enatureza");
    enota = campo("enota");
    eserie = campo("eserie");
    emodelo = campo("emodelo");
    enota_uf = campo("enota_uf");
    edata_emissao = campo("edata_emissao");
    edata_saida = campo("edata_saida");
    ecod_municipio = campo("ecod_municipio");
    edv = campo("edv");
    eemitente = campo("eemitente");
    ecnpj_emitente = campo("ecnpj_emitente");
    euf_emitente = campo("euf_emitente");
    emunicipio_emitente = campo("emunicipio_emitente");
    edestinatario = campo("edestinatario");
    ecnpj_destinatario = campo("ecnpj_destinatario");
    euf_destinatario = campo("euf_destinatario");
    emunicipio_destinatario = campo("emunicipio_destinatario");
    etipo_nota = campo("etipo_nota");
    etipo_venda = campo("etipo_venda");
    ecod_fornecedor = campo("ecod_fornecedor");
    ecod_destinatario = campo("ecod_destinatario");
    ecfop = campo("ecfop");
    eitems = campo("eitems");
    int col = 0;
    // Places a label and its field side by side and moves col past both. In row 1 the key has
    // width 5: its label is in column 0, the field in 1 to 5, and col becomes 6, where the next
    // label goes. col is shared by the calls, so it must be set back to 0 before each new row.
    const auto par = [&](int linha, const QString& rotulo, QWidget* w, int largura = 1) {
        cab->addWidget(new QLabel(rotulo), linha, col);
        cab->addWidget(w, linha, col + 1, 1, largura);
        col += 1 + largura;
    };
    par(0, QStringLiteral("NÚMERO DA NOTA"), enota);
    par(0, QStringLiteral("SÉRIE"), eserie);
    par(0, QStringLiteral("MODELO"), emodelo);
    par(0, QStringLiteral("UF"), enota_uf);
    par(0, QStringLiteral("EMISSÃO"), edata_emissao);
    par(0, QStringLiteral("SAÍDA"), edata_saida);
    par(0, QStringLiteral("CÓD.MUNICÍPIO"), ecod_municipio);
    par(0, QStringLiteral("DV"), edv);
    col = 0;
    par(1, QStringLiteral("CHAVE DE ACESSO"), eid, 5);
    par(1, QStringLiteral("NATUREZA"), enatureza, 3);
    par(1, QStringLiteral("TIPO"), etipo_nota);
    par(1, QStringLiteral("VENDA"), etipo_venda);
    col = 0;
    par(2, QStringLiteral("EMITENTE"), eemitente, 5);
    par(2, QStringLiteral("CNPJ"), ecnpj_emitente, 3);
    par(2, QStringLiteral("UF"), euf_emitente);
    par(2, QStringLiteral("MUN"), emunicipio_emitente);
    col = 0;
    par(3, QStringLiteral("DESTINATÁRIO"), edestinatario, 5);
    par(3, QStringLiteral("CNPJ"), ecnpj_destinatario, 3);
    par(3, QStringLiteral("UF"), euf_destinatario);
    par(3, QStringLiteral("MUN"), emunicipio_destinatario);
    col = 0;
    par(4, QStringLiteral("FORNECEDOR"), ecod_fornecedor);
    par(4, QStringLiteral("EMPRESA"), ecod_destinatario);
    par(4, QStringLiteral("CFOP"), ecfop);
    par(4, QStringLiteral("ITEMS"), eitems);
    raiz->addLayout(cab);

    auto* tot = new QGridLayout;
    // e is a reference to the member pointer, so creating the field in the loop below sets the
    // member itself. With a plain pointer the members would stay unset and mostrarNota would use
    // them.
    struct Total {
        QLineEdit*& e;
        const char* nome;
        const char* rotulo;
        bool digitado;
    };
    const Total totais[] = {
        {ebase_calculo, "ebase_calculo", "B. C. ICMS", false},
        {evalor_icms, "evalor_icms", "Valor ICMS", false},
        {ebase_substituicao, "ebase_substituicao", "B.C. Subst.", false},
        {evalor_substituicao, "evalor_substituicao", "Substituição", false},
        {evalor_produtos, "evalor_produtos", "Valor Produtos", false},
        {efrete, "efrete", "Frete", false},
        {eseguro, "eseguro", "Seguro", false},
        {eoutras_despesas, "eoutras_despesas", "Outras", false},
        {evalor_ipi, "evalor_ipi", "IPI", false},
        {edesconto, "edesconto", "Desconto", false},
        {evalor_isento, "evalor_isento", "Isento", false},
        {evalor_pis, "evalor_pis", "PIS", false},
        {evalor_cofins, "evalor_cofins", "COFINS", false},
        {ecredito_icms, "ecredito_icms", "C.de ICMS", true},
        {eicms_retido, "eicms_retido", "ICMS Retiddo", true},
        {evalor_itemespecial, "evalor_itemespecial", "Total Item Especial", true},
        {evalor_nota, "evalor_nota", "Valor da Nota", false},
    };
    int k = 0;
    for (const Total& t : totais) {
        t.e = campo(t.nome, !t.digitado);
        core::campoNumerico(t.e);
        // Nine totals to a band, each band taking a row of labels and a row of fields. For k = 10,
        // k / 9 is 1 and k % 9 is 1, so the label goes to row 2 and the field to row 3, both in
        // column 1.
        tot->addWidget(new QLabel(QString::fromUtf8(t.rotulo)), (k / 9) * 2, k % 9);
        tot->addWidget(t.e, (k / 9) * 2 + 1, k % 9);
        ++k;
    }
    raiz->addLayout(tot);

    auto* linhaImporta = new QHBoxLayout;
    bimporta = new QPushButton(QStringLiteral("Importar do PC"));
    bimporta->setObjectName(QStringLiteral("bimporta"));
    progresso = new QProgressBar;
    progresso->setObjectName(QStringLiteral("progresso"));
    status = new QLabel(QStringLiteral("..."));
    status->setObjectName(QStringLiteral("status"));
    linhaImporta->addWidget(bimporta);
    bimporta_online = new QPushButton(QStringLiteral("Importar XML On-Line"));
    bimporta_online->setObjectName(QStringLiteral("bimporta_online"));
    bimporta_online->setAutoDefault(false);
    connect(bimporta_online, &QPushButton::clicked, this, &Tfrmimporta_nfe::importarOnline);
    linhaImporta->addWidget(bimporta_online);
    linhaImporta->addWidget(progresso, 1);
    linhaImporta->addWidget(status, 2);
    raiz->addLayout(linhaImporta);

    paginas = new QTabWidget;
    paginas->setObjectName(QStringLiteral("paginas"));
    grade = new QTableWidget(0, cColunas);
    grade->setObjectName(QStringLiteral("wwDBGrid2"));
    grade->setHorizontalHeaderLabels({QStringLiteral("X"), QStringLiteral("CODBARRA"), QStringLiteral("ITEM"),
                                      QStringLiteral("CÓDIGO"), QStringLiteral("NOME"), QStringLiteral("UN"),
                                      QStringLiteral("QTDE"), QStringLiteral("SUBTOTAL"), QStringLiteral("TOTAL"),
                                      QStringLiteral("UNITÁRIO"), QStringLiteral("FR"), QStringLiteral("CUSTO"),
                                      QStringLiteral("MARGEM"), QStringLiteral("PREÇO")});
    grade->horizontalHeader()->setSectionResizeMode(cNome, QHeaderView::Stretch);
    // Typing on a cell opens its editor at once. Which columns accept it is not decided here but
    // by the item flags set in mostrarItem.
    grade->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    // The dialog sees the grid's key presses before the grid does; eventFilter needs that to take
    // over Delete and Enter.
    grade->installEventFilter(this);
    paginas->addTab(grade, QStringLiteral("Itens da Nota"));

    auto* transp = new QWidget;
    auto* ft = new QFormLayout(transp);
    transp_nome = campo("TRANSP_NOME");
    transp_frete = campo("TRANSP_FRETE");
    transp_placa = campo("TRANSP_PLACA");
    transp_cnpj = campo("TRANSP_CNPJ");
    transp_ie = campo("TRANSP_IE");
    transp_endereco = campo("TRANSP_ENDERECO");
    transp_cidade = campo("TRANSP_CIDADE");
    transp_uf = campo("TRANSP_UF");
    transp_qtde = campo("TRANSP_QTDE");
    transp_especie = campo("TRANSP_ESPECIE");
    transp_marca = campo("TRANSP_MARCA");
    transp_peso = campo("TRANSP_PESO");
    ft->addRow(QStringLiteral("Nome:"), transp_nome);
    ft->addRow(QStringLiteral("Frete por conta:"), transp_frete);
    ft->addRow(QStringLiteral("Placa / UF:"), transp_placa);
    ft->addRow(QStringLiteral("CNPJ:"), transp_cnpj);
    ft->addRow(QStringLiteral("IE:"), transp_ie);
    ft->addRow(QStringLiteral("Endereço:"), transp_endereco);
    ft->addRow(QStringLiteral("Cidade:"), transp_cidade);
    ft->addRow(QStringLiteral("UF:"), transp_uf);
    ft->addRow(QStringLiteral("Quantidade:"), transp_qtde);
    ft->addRow(QStringLiteral("Espécie:"), transp_especie);
    ft->addRow(QStringLiteral("Marca:"), transp_marca);
    ft->addRow(QStringLiteral("Peso bruto / líquido:"), transp_peso);
    paginas->addTab(transp, QStringLiteral("Transportador"));

    auto* fat = new QWidget;
    auto* lf = new QVBoxLayout(fat);
    auto* lc = new QHBoxLayout;
    econta = campo("econta", false);
    // gerar and gravar both cut the account to six characters, so the field takes no more than
    // that.
    econta->setMaxLength(6);
    ehistorico = campo("ehistorico", false);
    ecount = new QSpinBox;
    ecount->setObjectName(QStringLiteral("ecount"));
    ecount->setRange(0, 100);
    bgerar = new QPushButton(QStringLiteral("Gerar..."));
    bgerar->setObjectName(QStringLiteral("bgerar"));
    bexcluir_documento = new QPushButton(QStringLiteral("Excluir Documento"));
    bexcluir_documento->setObjectName(QStringLiteral("AdvGlowButton2"));
    lc->addWidget(new QLabel(QStringLiteral("Conta:")));
    lc->addWidget(econta);
    lc->addWidget(new QLabel(QStringLiteral("Histórico:")));
    lc->addWidget(ehistorico, 1);
    lc->addWidget(new QLabel(QStringLiteral("Qtde.Prestações")));
    lc->addWidget(ecount);
    lc->addWidget(bgerar);
    lc->addWidget(bexcluir_documento);
    lf->addLayout(lc);
    gradePagar = new QTableWidget(0, 4);
    gradePagar->setObjectName(QStringLiteral("gradePagar"));
    gradePagar->setHorizontalHeaderLabels({QStringLiteral("DOCUMENTO"), QStringLiteral("VENCIMENTO"),
                                           QStringLiteral("VALOR"), QStringLiteral("ESPÉCIE")});
    // The list only mirrors imp_->duplicatas, one row for each entry in the same order.
    // excluirDocumento uses the row number as the index, so sorting or editing the rows here would
    // break that link.
    gradePagar->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gradePagar->horizontalHeader()->setStretchLastSection(true);
    lf->addWidget(gradePagar);
    // This page has index 2, and gravar selects it by that number when the account is refused. A
    // page inserted before it means changing the number there too.
    paginas->addTab(fat, QStringLiteral("Faturamento"));
    paginas->addTab(new QWidget, QStringLiteral("Observações"));
    memoLog = new QPlainTextEdit;
    memoLog->setObjectName(QStringLiteral("memoLog"));
    memoLog->setReadOnly(true);
    paginas->addTab(memoLog, QStringLiteral("Log de Produtos"));
    raiz->addWidget(paginas, 1);

    auto* botoes = new QHBoxLayout;
    const auto botao = [&](QPushButton*& b, const char* nome, const QString& texto) {
        b = new QPushButton(texto);
        b->setObjectName(QString::fromLatin1(nome));
        // Otherwise Enter in one of the dialog's line edits could press a button, such as save or
        // cancel.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    };
    botao(bgravar, "bgravar", QStringLiteral("F2 | Gravar"));
    botao(bcancelar, "bcancelar", QStringLiteral("Cancelar"));
    botao(bexcluir, "bexcluir", QStringLiteral("Del | Excluir"));
    botao(bimprime, "bimprime", QStringLiteral("F7 | Imprime"));
    botao(bprodutos, "bprodutos", QStringLiteral("F3 | Produtos"));
    botao(bmargem, "bmargem", QStringLiteral("Margem Lucro"));
    botoes->addStretch();
    botao(bsair, "bsair", QStringLiteral("ESC | Sair"));
    raiz->addLayout(botoes);
    // Saving is off until there is something to save: a key pressed on the grid with a note
    // loaded, a cell edit or an applied margin turns it on, and limpar turns it off again.
    bgravar->setEnabled(false);
    bimporta->setAutoDefault(false);

    connect(bimporta, &QPushButton::clicked, this, &Tfrmimporta_nfe::importar);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmimporta_nfe::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &Tfrmimporta_nfe::cancelar);
    connect(bexcluir, &QPushButton::clicked, this, &Tfrmimporta_nfe::excluirItem);
    connect(bimprime, &QPushButton::clicked, this, &Tfrmimporta_nfe::imprimir);
    connect(bprodutos, &QPushButton::clicked, this, &Tfrmimporta_nfe::produtos);
    connect(bmargem, &QPushButton::clicked, this, &Tfrmimporta_nfe::aplicarMargemLucro);
    connect(bgerar, &QPushButton::clicked, this, &Tfrmimporta_nfe::gerar);
    connect(bexcluir_documento, &QPushButton::clicked, this, &Tfrmimporta_nfe::excluirDocumento);
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    // cellChanged also fires when the program fills the cells, so itemEditado ignores it while
    // mostrando_ is true.
    connect(grade, &QTableWidget::cellChanged, this, &Tfrmimporta_nfe::itemEditado);
    // These two columns are not editable, so a double click on them opens no editor and is free to
    // open the product search.
    connect(grade, &QTableWidget::cellDoubleClicked, this, [this](int, int coluna) {
        if (coluna == cCodigo || coluna == cX)
            escolherProduto();
    });
    // the typed totals go with the header the save writes
    for (QLineEdit* e : {ecredito_icms, eicms_retido, evalor_itemespecial})
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            if (!imp_)
                return;
            // Text that cannot be read as a number is stored as zero. The field is then rewritten
            // from the stored amount, so it shows what is kept in the header and not what was
            // typed.
            const Moeda v = Moeda::deDouble(numeroDigitado(e->text()).value_or(0));
            NotaEntrada& c = imp_->cabecalho;
            (e == ecredito_icms ? c.credito_icms : e == eicms_retido ? c.conf_icmsretido : c.item_especial_total) = v;
            e->setText(valor(v));
        });
    ecod_destinatario->setText(QStringLiteral("000001"));
    bimporta->setFocus();
}

void Tfrmimporta_nfe::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // a file the caller preset is imported once, when the screen first shows
    if (!arquivo_.isEmpty() && !imp_ && !rodando_) {
        // Queued, so that showing the dialog finishes first: the import then runs from the event
        // loop, with the window in place behind its questions and progress.
        QMetaObject::invokeMethod(this, [this] { importar(); }, Qt::QueuedConnection);
    }
}

// Gets the keys that the focused widget has not used up. F2 has to test the button, because a key
// does not pass through its disabled state; without a loaded note imprimir returns by itself.
// Other keys go on to QDialog, where Esc closes the dialog.
void Tfrmimporta_nfe::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F2:
        if (bgravar->isEnabled())
            gravar();
        return;
    case Qt::Key_F3:
        produtos();
        return;
    case Qt::Key_F7:
        imprimir();
        return;
    default:
        break;
    }
    QDialog::keyPressEvent(e);
}

// Returning true ends the key press here, so the grid never sees Delete or Enter. Everything else
// goes on to the grid, which moves the cell or opens the editor as usual.
bool Tfrmimporta_nfe::eventFilter(QObject* o, QEvent* e) {
    if (o == grade && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Delete) {
            excluirItem();
            return true;
        }
        // Any key on the grid except Delete allows saving, provided a note is loaded; a note
        // accepted as it came can thus be saved without changing a value.
        bgravar->setEnabled(imp_.has_value());
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            // the Enter that closes a cell's editor moves once the grid has committed it
            auto descer = [this] {
                // Stops at the last row: with 3 rows, row 1 goes to 2 and row 2 stays at 2. In an
                // empty grid the smaller value is -1, which selects no cell.
                grade->setCurrentCell(std::min(grade->currentRow() + 1, grade->rowCount() - 1), grade->currentColumn());
            };
            if (core::editandoCelula(grade))
                core::depoisDaEdicao(this, descer);
            else
                descer();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void Tfrmimporta_nfe::importar() {
    // A key on the screen means that a note is already loaded, and it has to be saved or cancelled
    // before another is read. The test of rodando_ is needed because the import processes events,
    // so this button can be clicked again while it runs.
    if (!eid->text().isEmpty() || rodando_)
        return;
    core::Dialogos& d = core::dialogos();
    if (arquivo_.isEmpty()) {
        const auto escolhido = d.escolherArquivo(QStringLiteral("Selecione a NFE"), QStringLiteral("*.XML"), false,
                                                 QStringLiteral("Docs/xml_entradas"));
        if (!escolhido)
            return;
        // a file chosen once is read again by later imports in this opening
        arquivo_ = *escolhido;
    }
    lerArquivo(arquivo_, OrigemArquivo::Computador);
}

void Tfrmimporta_nfe::importarOnline() {
    if (!eid->text().isEmpty() || rodando_)
        return;
    // Runs modally and is asked for its result afterwards. baixou stays false when the user closes
    // it without a download. The downloaded path does not go into arquivo_, so a later import from
    // the PC does not pick it up.
    TfrmDownloadXMLNFe download(this);
    download.exec();
    if (!download.baixou() || download.chaveXML().trimmed().isEmpty())
        return;
    importaXML(download.arquivoBaixado());
}

// Reads a file by its path and marks it as downloaded, which importarNota receives as the origin.
// The file is tested first, so an absent one gets its own message and the screen stays as it was.
void Tfrmimporta_nfe::importaXML(const QString& arquivo) {
    if (!QFileInfo::exists(arquivo)) {
        core::dialogos().Mensagem(QStringLiteral("Ombrisa"), QStringLiteral("O arquivo XML para importação esta ausente."),
                                  {core::TMyButtons::mbOkmm}, core::TMyIconeMensagemMemo::icErromm);
        return;
    }
    lerArquivo(arquivo, OrigemArquivo::Baixado);
}

// Runs the import from file to screen. The cheap checks come first: the file is read, its
// destination and authorisation are confirmed, a note already posted is refused, and only then is
// the tax authority asked and the import built. Each way out sets rodando_ back to false, since
// importar and importarOnline do nothing while it is true.
void Tfrmimporta_nfe::lerArquivo(const QString& arquivo, OrigemArquivo origem) {
    core::Dialogos& d = core::dialogos();
    paginas->setCurrentIndex(0);
    core::Tfrmmodulo& m = core::frmmodulo();
    rodando_ = true;
    try {
        const NotaImportada nota = lerNotaFornecedor(arquivo);
        // False means the import was not confirmed. The screen is cleared and the method ends
        // without a further message of its own.
        if (!confirmarDestinoEAutorizacao(d, nota, cnpjEmpresa(m.Conexao),
                                          nfe::DUVoNFe1(m).Configuracoes().WebServices.Ambiente)) {
            rodando_ = false;
            limpar();
            return;
        }
        // a note already posted is refused before the authority is asked about it
        recusarNotaJaImportada(m.Conexao, nota, fornecedorDaNota(m.Conexao, nota).value_or(QString()));
        // The label says what the wait is for and goes back to the dots when the answer arrives,
        // whether or not the import goes on.
        status->setText(QStringLiteral("Consultando a situação da nota na SEFAZ..."));
        const bool seguir = conferirSituacaoNaSefaz(d, m.econexao2, nfe::DUVoNFe1(m), nota);
        status->setText(QStringLiteral("..."));
        if (!seguir) {
            rodando_ = false;
            limpar();
            return;
        }
        progresso->setRange(0, nota.nfe.Det.Count());
        progresso->setValue(0);
        // The callback runs as the items are imported and returns rodando_. A click on cancel,
        // handled inside processEvents below, sets it to false, and that is how the stop reaches
        // importarNota.
        Importacao imp = importarNota(m.Conexao, m.econexao2, nota, QDate::currentDate(), origem,
                                      [this](int feitos, int, const nfe::TProd& p) {
                                          progresso->setValue(feitos);
                                          status->setText(QStringLiteral("[ %1 ] %2 | %3")
                                                              .arg(core::zerarcodigo(QString::number(feitos), 3),
                                                                   p.cEAN, p.xProd));
                                          // Keeps the bar and the label moving and lets the cancel
                                          // click through. It lets other clicks in as well, which
                                          // is why the handlers test rodando_ or imp_ before they
                                          // act.
                                          QApplication::processEvents();
                                          return rodando_;
                                      });
        // The import is built in a local object and moved here only when it is complete. Until
        // then imp_ is empty, so the handlers that run in between find no half-built note to edit
        // or save.
        imp_ = std::move(imp);
        rodando_ = false;
        progresso->setValue(0);
        status->setText(QStringLiteral("..."));
        mostrarNota();
    } catch (const Recusa& r) {
        // The state is cleaned before the message is shown, so nothing that runs while the message
        // is open finds a note or an import in progress. The two handlers below keep the same
        // order.
        rodando_ = false;
        imp_.reset();
        limpar();
        // The title carried by the refusal chooses the kind of box: "Erro" gives an error,
        // anything else a warning.
        if (r.titulo() == QLatin1String("Erro"))
            d.erro(r.titulo(), r.texto());
        else
            d.aviso(r.titulo(), r.texto());
    } catch (const core::Erro& e) {
        rodando_ = false;
        imp_.reset();
        limpar();
        d.erro(QStringLiteral("Erro"), e.texto());
    } catch (const db::Erro& e) {
        rodando_ = false;
        imp_.reset();
        limpar();
        d.erro(QStringLiteral("Erro"), e.texto());
    }
}

// Copies imp_ to the screen; it must hold a note, because it is used without a test. The header
// fields and most figures come from the XML, while supplier, CFOP, the typed totals, account and
// history come from what the import worked out.
void Tfrmimporta_nfe::mostrarNota() {
    const Importacao& imp = *imp_;
    const NotaImportada& n = imp.nota;
    eid->setText(n.chave);
    enatureza->setText(n.natureza);
    enota->setText(n.numero);
    eserie->setText(n.serie);
    emodelo->setText(n.modelo);
    enota_uf->setText(n.uf);
    edata_emissao->setText(n.dataEmissao);
    edata_saida->setText(n.dataSaida);
    ecod_municipio->setText(n.codMunicipio);
    edv->setText(n.dv);
    eemitente->setText(n.emitente);
    ecnpj_emitente->setText(n.cnpjEmitente);
    euf_emitente->setText(n.ufEmitente);
    emunicipio_emitente->setText(n.municipioEmitente);
    edestinatario->setText(n.destinatario);
    ecnpj_destinatario->setText(n.cnpjDestinatario);
    euf_destinatario->setText(n.ufDestinatario);
    emunicipio_destinatario->setText(n.municipioDestinatario);
    etipo_nota->setText(n.tipoNota);
    etipo_venda->setText(n.tipoVenda);
    ecod_fornecedor->setText(imp.codfornecedor);
    ecod_destinatario->setText(QStringLiteral("000001"));
    ecfop->setText(imp.cabecalho.cfop);
    eitems->setText(QString::number(imp.itens.size()));

    const NotaEntrada& c = imp.cabecalho;
    const auto& t = n.nfe.Total.ICMSTot;
    const std::pair<QLineEdit*, Moeda> totais[] = {
        {ebase_calculo, t.vBC},   {evalor_icms, t.vICMS},     {ebase_substituicao, t.vBCST},
        {evalor_substituicao, t.vST}, {evalor_produtos, t.vProd}, {efrete, t.vFrete},
        {eseguro, t.vSeg},        {eoutras_despesas, t.vOutro}, {evalor_ipi, t.vIPI},
        {edesconto, t.vDesc},     {evalor_isento, t.vII},     {evalor_pis, t.vPIS},
        {evalor_cofins, t.vCOFINS}, {ecredito_icms, c.credito_icms}, {eicms_retido, c.conf_icmsretido},
        {evalor_itemespecial, c.item_especial_total}, {evalor_nota, t.vNF},
    };
    for (const auto& [e, v] : totais)
        e->setText(valor(v));

    const auto& tr = n.nfe.Transp;
    transp_nome->setText(tr.Transporta.xNome.toUpper());
    transp_frete->setText(tr.modFrete != 0 ? QStringLiteral("2 - DESTINATÁRIO") : QStringLiteral("1 - EMITENTE"));
    transp_placa->setText(tr.veicTransp.placa + QStringLiteral(" ") + tr.veicTransp.UF);
    transp_cnpj->setText(tr.Transporta.CNPJCPF);
    transp_ie->setText(tr.Transporta.IE);
    transp_endereco->setText(tr.Transporta.xEnder);
    transp_cidade->setText(tr.Transporta.xMun);
    transp_uf->setText(tr.Transporta.UF);
    if (tr.Vol.Count() > 0) {
        // An NF-e may carry several volume groups; only the first is shown.
        const auto& v = tr.Vol.Items(0);
        transp_qtde->setText(QString::number(v.qVol));
        transp_especie->setText(v.esp);
        transp_marca->setText(v.marca);
        transp_peso->setText(valor(v.pesoB) + QStringLiteral(" / ") + valor(v.pesoL));
    }
    memoLog->setPlainText(imp.log.join(QLatin1Char('\n')));
    econta->setText(c.obs5);
    ehistorico->setText(c.obs6);
    // The header keeps the number of instalments as text, and gerar writes it there. Text that is
    // not a number gives 0.
    ecount->setValue(c.obs8.toInt());

    // Filling the cells emits cellChanged for each one. Without the flag every cell would come
    // back through itemEditado as if the user had typed it, recalculating the items and enabling
    // the save.
    mostrando_ = true;
    grade->setRowCount(imp.itens.size());
    for (int i = 0; i < imp.itens.size(); ++i)
        mostrarItem(i);
    mostrando_ = false;
    grade->resizeColumnsToContents();
    grade->horizontalHeader()->setSectionResizeMode(cNome, QHeaderView::Stretch);
    // Starts on the price of the first item, so the user can type prices and go down with Enter,
    // which keeps the column.
    if (grade->rowCount() > 0)
        grade->setCurrentCell(0, cPreco);
    grade->setFocus();
    mostrarDuplicatas();
}

// Rebuilds one row from its item, so the row in the grid and the index in imp_->itens must be the
// same. setItem deletes the cell object it replaces, so no pointer to a cell of this row may be
// kept across the call.
void Tfrmimporta_nfe::mostrarItem(int linha) {
    const ItemEntrada& i = imp_->itens[linha];
    // The earlier value is restored at the end instead of plain false. When mostrarNota calls this
    // in its loop the flag is already true and has to stay so until the last row is filled.
    const bool antes = mostrando_;
    mostrando_ = true;
    const QString textos[cColunas] = {
        i.codbarra.isEmpty() ? QString() : QStringLiteral("✔"),
        i.codbarra,
        i.item,
        i.codproduto,
        i.produto,
        i.un_compra,
        quantidade(i.qtde),
        valor(i.subtotal),
        valor(i.total),
        valor(i.unitario),
        decimal(i.fracao, "##0.###"),
        decimal(i.precocusto.toDouble(), "#,##0.00"),
        decimal(i.pmargem, "##0.00"),
        decimal(i.precovenda.toDouble(), "#,##0.00"),
    };
    for (int c = 0; c < cColunas; ++c) {
        auto* it = new QTableWidgetItem(textos[c]);
        // These five columns are the ones itemEditado handles. A column allowed here but missing
        // there would take the typing and then show the old value again, since the row is redrawn
        // from the item.
        const bool editavel = c == cCodbarra || c == cNome || c == cFracao || c == cMargem || c == cPreco;
        if (!editavel)
            it->setFlags(it->flags() & ~Qt::ItemIsEditable);
        if (c >= cQtde)
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grade->setItem(linha, c, it);
    }
    mostrando_ = antes;
}

// Takes a typed cell into the item and draws the row again from it. The item is the master: the
// cell's text is read once and then replaced by what was stored.
void Tfrmimporta_nfe::itemEditado(int linha, int coluna) {
    if (mostrando_ || !imp_ || linha < 0 || linha >= imp_->itens.size())
        return;
    ItemEntrada& i = imp_->itens[linha];
    const QString texto = grade->item(linha, coluna)->text();
    const std::optional<double> n = numeroDigitado(texto);
    switch (coluna) {
    case cCodbarra:
        // Cut to 13 characters after trimming: "12345678901234" is stored as "1234567890123", and
        // the redraw shows the shortened code.
        i.codbarra = texto.trimmed().left(13);
        break;
    case cNome:
        i.produto = texto.trimmed().left(100);
        break;
    case cFracao:
        // The new value is stored before editarFracao is called, because that function receives
        // only the item. Margin and price below keep the same order. Input that is not a number
        // counts as 0 in all three.
        i.fracao = n.value_or(0);
        editarFracao(i);
        break;
    case cMargem:
        i.pmargem = n.value_or(0);
        editarMargem(i);
        break;
    case cPreco:
        i.precovenda = Moeda::deDouble(n.value_or(0));
        editarPreco(i);
        break;
    default:
        break;
    }
    bgravar->setEnabled(true);
    // The whole row is redrawn, not just the edited cell, so that figures changed along with it,
    // shortened text and rejected numbers show as they are stored.
    mostrarItem(linha);
}

// Empties the list and builds it again from imp_, so after each change the row number is once more
// the index in duplicatas. With no note loaded it stays empty.
void Tfrmimporta_nfe::mostrarDuplicatas() {
    gradePagar->setRowCount(0);
    if (!imp_)
        return;
    for (const caixa::Prestacao& p : imp_->duplicatas) {
        const int r = gradePagar->rowCount();
        gradePagar->insertRow(r);
        gradePagar->setItem(r, 0, new QTableWidgetItem(p.documento));
        gradePagar->setItem(r, 1, new QTableWidgetItem(p.vencimento.toString(QStringLiteral("dd/MM/yyyy"))));
        auto* v = new QTableWidgetItem(valor(p.valor));
        v->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        gradePagar->setItem(r, 2, v);
        gradePagar->setItem(r, 3, new QTableWidgetItem(p.especie));
    }
}

// Clears the screen only; dropping imp_ is left to the caller. Emptying eid matters beyond the
// display, because importar and importarOnline refuse to run while it holds a key.
void Tfrmimporta_nfe::limpar() {
    for (QLineEdit* e : {eid, enatureza, enota, eserie, emodelo, enota_uf, edata_emissao, edata_saida, ecod_municipio,
                         edv, eemitente, ecnpj_emitente, euf_emitente, emunicipio_emitente, edestinatario,
                         ecnpj_destinatario, euf_destinatario, emunicipio_destinatario, ecfop, etipo_nota,
                         etipo_venda, ecod_fornecedor, ecod_destinatario})
        e->clear();
    progresso->setValue(0);
    status->setText(QStringLiteral("..."));
    grade->setRowCount(0);
    gradePagar->setRowCount(0);
    bgravar->setEnabled(false);
}

void Tfrmimporta_nfe::cancelar() {
    core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Importação Cancalada pelo usuário!"));
    // A click that arrives during an import comes through processEvents, while lerArquivo is still
    // on the call stack. imp_ is not set at that point, so there is nothing to drop here, only the
    // flag to lower.
    if (rodando_) {
        // the import loop stops after the current item and clears the screen itself
        rodando_ = false;
        return;
    }
    // nothing was written: dropping what is on screen is the whole cancel
    imp_.reset();
    limpar();
}

void Tfrmimporta_nfe::excluirItem() {
    const int linha = grade->currentRow();
    if (!imp_ || linha < 0 || linha >= imp_->itens.size())
        return;
    const ItemEntrada& i = imp_->itens[linha];
    if (!core::dialogos().pergunta(QStringLiteral("Atenção"),
                                   QStringLiteral("Deseja excluir o item %1 - %2 da importação?").arg(i.item, i.produto),
                                   false))
        return;
    // The item leaves the list and the grid at the same index, which keeps both in step: after the
    // second of three is removed, row 1 is the former third item in both. The reference i above
    // refers to the removed element and must not be used from here on.
    imp_->itens.removeAt(linha);
    grade->removeRow(linha);
    eitems->setText(QString::number(imp_->itens.size()));
}

void Tfrmimporta_nfe::aplicarMargemLucro() {
    if (!imp_)
        return;
    TFMargemLucro d(this);
    if (d.exec() != QDialog::Accepted)
        return;
    // The margin goes to the whole item list, so every row is redrawn afterwards, and the note may
    // then be saved without a key pressed on the grid.
    aplicarMargem(imp_->itens, d.eMargem->value());
    for (int i = 0; i < imp_->itens.size(); ++i)
        mostrarItem(i);
    bgravar->setEnabled(true);
}

// Moves account, history and number of instalments into the header before the instalments are
// generated, because gerarDuplicatasImportacao receives the import and the count, not the fields
// of the screen.
void Tfrmimporta_nfe::gerar() {
    if (!imp_)
        return;
    const QString conta = econta->text().trimmed();
    // A blank account stays blank and does not go through zerarcodigo. Any other is kept to six
    // characters, and the field is rewritten with the stored form.
    imp_->cabecalho.obs5 = conta.isEmpty() ? QString() : core::zerarcodigo(conta, 6).left(6);
    econta->setText(imp_->cabecalho.obs5);
    imp_->cabecalho.obs6 = ehistorico->text();
    imp_->cabecalho.obs8 = QString::number(ecount->value());
    try {
        gerarDuplicatasImportacao(*imp_, ecount->value());
    } catch (const Recusa& r) {
        core::dialogos().erro(r.titulo(), r.texto());
    }
    // Also runs after a refusal, so the list shows what imp_ holds whichever way the generation
    // ended.
    mostrarDuplicatas();
}

// Removes an instalment from the import in memory; the row must exist and the user must be
// authorised.
void Tfrmimporta_nfe::excluirDocumento() {
    const int r = gradePagar->currentRow();
    if (!imp_ || r < 0 || r >= imp_->duplicatas.size())
        return;
    // With no authentication function installed the removal is refused, just as when the function
    // answers no.
    const core::FuncaoAutentica& autentica = core::autenticaInstalada();
    if (!autentica || !autentica(QStringLiteral("Excluir Contas a Pagar"), 4)) {
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    imp_->duplicatas.removeAt(r);
    mostrarDuplicatas();
}

void Tfrmimporta_nfe::escolherProduto() {
    const int linha = grade->currentRow();
    if (!imp_ || linha < 0 || linha >= imp_->itens.size())
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    // The search returns its choice through this field shared by the program. It is emptied first,
    // or a code left from an earlier search would be taken as the choice when the user closes the
    // window without picking one.
    m.vretorno1.clear();
    produtos::Tfrmxloc_produto d(this);
    d.exec();
    if (m.vretorno1.isEmpty())
        return;
    ItemEntrada& i = imp_->itens[linha];
    // Only the code comes back from the search, so name and barcode are read from the product
    // table. A code that is not found leaves the item as it was.
    db::Consulta q(m.Conexao, QStringLiteral("select CODIGO, PRODUTO, CODBARRA from c000025 where CODIGO = :C"));
    q.param(QStringLiteral("C"), m.vretorno1);
    if (!q.proxima())
        return;
    i.codproduto = q.texto(QStringLiteral("CODIGO"));
    i.produto = q.texto(QStringLiteral("PRODUTO")).left(100);
    i.codbarra = q.texto(QStringLiteral("CODBARRA"));
    // Drawn under the mostrando_ flag, so the new code, name and barcode are not taken for typing.
    mostrarItem(linha);
}

void Tfrmimporta_nfe::produtos() {
    core::Tfrmmodulo& m = core::frmmodulo();
    if (core::acesso(m.Conexao, m.cod_usuario, QStringLiteral("02.01")) == QLatin1String("NAO")) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    // The mode is a field shared by the program, so it is set only around the call and goes back
    // to 0 afterwards; otherwise the next opening of the product screen from elsewhere would find
    // it still at 2.
    m.vproduto_modo = 2;
    produtos::abrirTelaProduto(this);
    m.vproduto_modo = 0;
    m.vproduto_cadastrado = 1;
}

// Prints the note as it stands in imp_, with the user's edits, and does not need it to be saved.
// Errors from the report, the core or the database end in a message and leave the import
// untouched.
void Tfrmimporta_nfe::imprimir() {
    if (!imp_)
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    const Importacao& imp = *imp_;
    const auto& t = imp.nota.nfe.Total.ICMSTot;
    core::LinhaRelatorio l;
    const QString linhas[] = {imp.nota.emitente,    imp.nota.cnpjEmitente, imp.nota.numero,  imp.nota.modelo,
                              imp.nota.serie,       imp.nota.dataEmissao,  imp.nota.dataSaida};
    // The values are linked to the report line by position alone: 7 texts here and 15 amounts
    // below. Adding one means changing its loop limit too, and inserting one in the middle shifts
    // those after it; the credit, for instance, is at 13 and the note's total at 14.
    for (int i = 0; i < 7; ++i)
        l.LINHA[size_t(i)] = linhas[i];
    const Moeda valores[] = {t.vBC,   t.vICMS, t.vBCST, t.vST,    t.vProd,   t.vFrete, t.vSeg, t.vOutro,
                             t.vIPI,  t.vDesc, t.vII,   t.vPIS,   t.vCOFINS, imp.cabecalho.credito_icms, t.vNF};
    for (int i = 0; i < 15; ++i)
        l.VALOR[size_t(i)] = valores[i];
    try {
        platform::Dados dados;
        dados.definir(core::datasetRelatorio(l));
        dados.definir(core::datasetEmitente(m.Conexao));
        platform::Dataset itens;
        itens.nome = QStringLiteral("fsitens");
        // The names declared here are the ones the loop below writes to, so a renamed field has to
        // change in both places.
        itens.definir({{QStringLiteral("ITEM"), platform::TipoCampo::Texto, 3},
                       {QStringLiteral("CODBARRA"), platform::TipoCampo::Texto, 14},
                       {QStringLiteral("CODPRODUTO"), platform::TipoCampo::Texto, 13},
                       {QStringLiteral("PRODUTO"), platform::TipoCampo::Texto, 100},
                       {QStringLiteral("UN_COMPRA"), platform::TipoCampo::Texto, 5},
                       {QStringLiteral("QTDE"), platform::TipoCampo::Numero, 0},
                       {QStringLiteral("TOTAL"), platform::TipoCampo::Numero, 0},
                       {QStringLiteral("FRACAO"), platform::TipoCampo::Numero, 0},
                       {QStringLiteral("PRECOCUSTO"), platform::TipoCampo::Numero, 0},
                       {QStringLiteral("PMARGEM"), platform::TipoCampo::Numero, 0},
                       {QStringLiteral("PRECOVENDA"), platform::TipoCampo::Numero, 0}});
        for (const ItemEntrada& i : imp.itens) {
            const int r = itens.novaLinha();
            itens.gravar(r, QStringLiteral("ITEM"), i.item);
            itens.gravar(r, QStringLiteral("CODBARRA"), i.codbarra);
            itens.gravar(r, QStringLiteral("CODPRODUTO"), i.codproduto);
            itens.gravar(r, QStringLiteral("PRODUTO"), i.produto);
            itens.gravar(r, QStringLiteral("UN_COMPRA"), i.un_compra);
            itens.gravar(r, QStringLiteral("QTDE"), i.qtde);
            itens.gravar(r, QStringLiteral("TOTAL"), i.total.toDouble());
            itens.gravar(r, QStringLiteral("FRACAO"), i.fracao);
            itens.gravar(r, QStringLiteral("PRECOCUSTO"), i.precocusto.toDouble());
            itens.gravar(r, QStringLiteral("PMARGEM"), i.pmargem);
            itens.gravar(r, QStringLiteral("PRECOVENDA"), i.precovenda.toDouble());
        }
        // The dataset is moved into dados, so itens must be complete by now and is not to be used
        // afterwards.
        dados.definir(std::move(itens));
        core::definirMascaras(dados, mascara(m.vmascara_valor, "###,###,##0.00"),
                              mascara(m.vmascara_qtde, "###,###,##0.000"));
        const platform::Modelo modelo =
            platform::abrirModelo(QStringLiteral("rel\\F000197.fr3"), platform::SemModelo::Erro);
        // The report is assembled only when an output function is installed; without one nothing
        // is printed and no message appears.
        if (const platform::FuncaoSaida& saida = platform::saida())
            saida(platform::montar(modelo, dados), platform::OpcoesSaida{});
    } catch (const platform::ErroRelatorio& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    } catch (const core::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
}

// Saves in two stages. conferirImportacao may refuse, which sends the user back to the field
// concerned; gravarImportacao then writes the note. imp_ is dropped only after the write has
// succeeded, so a failure leaves the note on the screen to be corrected or tried again.
void Tfrmimporta_nfe::gravar() {
    if (!imp_)
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    core::Dialogos& d = core::dialogos();
    // Account and history are taken from the fields again, since the user may have changed them
    // after gerar or never have used it.
    imp_->cabecalho.obs5 = econta->text().trimmed().left(6);
    imp_->cabecalho.obs6 = ehistorico->text();
    try {
        conferirImportacao(m.Conexao, d, *imp_);
    } catch (const Recusa& r) {
        // The check receives the import and the field is refreshed from it, so the user sees the
        // account as it now stands in the header.
        econta->setText(imp_->cabecalho.obs5);
        // A refusal without text is not announced: the focus goes to the CFOP field and the save
        // ends quietly.
        if (r.texto().isEmpty()) {
            ecfop->setFocus();
            return;
        }
        QApplication::beep();
        d.aviso(r.titulo(), r.texto());
        if (r.campo() == QLatin1String("OBS5")) {
            // The account is on the payment page, which has to be in front before the field can
            // take the focus.
            paginas->setCurrentIndex(2);
            econta->setFocus();
        }
        return;
    }
    try {
        gravarImportacao(m.Conexao, m.econexao2, *imp_, QDate::currentDate());
    } catch (const core::Erro& e) {
        d.erro(QStringLiteral("Erro"), e.texto());
        return;
    } catch (const db::Erro& e) {
        d.erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    imp_.reset();
    limpar();
    QApplication::beep();
    d.aviso(QStringLiteral("Atenção"), QStringLiteral("Importação Concluida Com Sucesso!"));
    // The dialog ends as accepted only after a successful save; leaving with Esc or the exit
    // button rejects it, so the caller can tell the two apart from the result of exec.
    accept();
}

}  // namespace compras
