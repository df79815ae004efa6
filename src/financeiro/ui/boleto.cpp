/*
 * Shows a bank slip as a form, fills it from the issuer and payer lists and prints it by one of
 * two routes. The constructor builds the boxes and calls FormShow to load the lists; leaving a
 * combo box turns its text into the index cedente_ or the copy sacado_. Printing reads the fields
 * as they stand, and the issuer's TIPO chooses between imprimirComponente and imprimirPreImpresso.
 * eventFilter drives the form between those points, with tints, lookups, amount formatting and the
 * Enter key all hanging on focus and key events.
 */
#include "financeiro/ui/boleto.h"

#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/ui/campos.h"
#include "core/ui/formulario.h"
#include "core/ui/teclado.h"
#include "db/erro.h"
#include "financeiro/boleto_preimpresso.h"
#include "financeiro/cobranca.h"
#include "platform/impressora_bruta.h"
#include "platform/mascara.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace financeiro {

namespace {

const QColor kFoco(0xF8, 0xFA, 0xA0);
// The due date and the document value keep this tint: the slip's main boxes.
const QColor kPrincipal(0xF7, 0xE4, 0xDD);
const QString kMascara = QStringLiteral("###,###,##0.00");

// Text that gives no amount becomes a default Moeda, so callers get a value in every case and no
// sign that the typing was not understood.
core::Moeda lido(const QLineEdit* e) { return core::Moeda::deDigitado(e->text().trimmed()).value_or(core::Moeda()); }
QString dinheiro(core::Moeda v) { return platform::formatarMascara(v.toDouble(), kMascara); }
// For boxes that should stay blank on paper when there is nothing to state; a zero amount gives an
// empty string instead of a formatted zero.
QString dinheiroOuVazio(const QLineEdit* e) {
    const core::Moeda v = lido(e);
    return v.zero() ? QString() : dinheiro(v);
}
// The state reported by lerCampoData decides whether the box counts as empty. In any other state
// the text goes out as typed, without being checked here.
QString dataComoDigitada(const QLineEdit* e) {
    return core::lerCampoData(e).estado == core::DataDigitada::Vazia ? QString() : e->text().trimmed();
}

// The pointer form of dynamic_cast gives null on a mismatch, so each known type is tried in turn
// and its own QString text is used. Anything else falls back on what(), read as UTF-8.
QString textoErro(const std::exception& e) {
    if (const auto* c = dynamic_cast<const core::Erro*>(&e))
        return c->texto();
    if (const auto* p = dynamic_cast<const platform::ErroImpressora*>(&e))
        return p->texto();
    if (const auto* d = dynamic_cast<const db::Erro*>(&e))
        return d->texto();
    return QString::fromUtf8(e.what());
}

}  // namespace

// An editable combo box whose drop-down is a table with one column per title. The model belongs to
// the combo box and setView hands over the table, so neither needs deleting elsewhere.
QComboBox* escolhaEmTabela(const QStringList& titulos) {
    auto* c = new QComboBox;
    c->setEditable(true);
    // Without this, pressing Enter on typed text could add that text to the list as a new row.
    c->setInsertPolicy(QComboBox::NoInsert);
    auto* modelo = new QStandardItemModel(0, int(titulos.size()), c);
    modelo->setHorizontalHeaderLabels(titulos);
    c->setModel(modelo);
    auto* vista = new QTableView;
    vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    vista->verticalHeader()->hide();
    vista->horizontalHeader()->setStretchLastSection(true);
    vista->setMinimumWidth(620);
    c->setView(vista);
    return c;
}

// Works only on a combo box from escolhaEmTabela, because the cast relies on its
// QStandardItemModel. Each inner list is one row and must follow the order of the titles.
void preencherEscolha(QComboBox* c, const QList<QStringList>& linhas) {
    auto* modelo = static_cast<QStandardItemModel*>(c->model());
    // Removing the rows keeps the column titles, which clear() would drop as well.
    modelo->removeRows(0, modelo->rowCount());
    for (const QStringList& l : linhas) {
        QList<QStandardItem*> itens;
        for (const QString& t : l)
            itens << new QStandardItem(t);
        modelo->appendRow(itens);
    }
    // A combo box that was empty selects its first row when rows arrive. Resetting the index and
    // the text makes the form start with nothing chosen.
    c->setCurrentIndex(-1);
    c->setEditText(QString());
}

QList<QVariantMap> cedentesPorDescricao(db::Conexao& conexao) {
    QList<QVariantMap> r = listarConfigCobranca(conexao);
    // The stable sort keeps issuers with the same description in the order they were listed, so
    // which of them comes first does not vary between calls.
    std::stable_sort(r.begin(), r.end(), [](const QVariantMap& a, const QVariantMap& b) {
        return a.value(QStringLiteral("DESCRICAO")).toString() < b.value(QStringLiteral("DESCRICAO")).toString();
    });
    return r;
}

// The columns follow the titles given to COMBOCONTA. The description has to stay first, since the
// combo box shows column 0 as its text and cedenteNomeado searches by description.
QList<QStringList> linhasCedentes(const QList<QVariantMap>& cedentes) {
    QList<QStringList> linhas;
    for (const QVariantMap& c : cedentes)
        linhas << QStringList{c.value(QStringLiteral("DESCRICAO")).toString(), c.value(QStringLiteral("BANCO")).toString(),
                              c.value(QStringLiteral("AGENCIA")).toString(), c.value(QStringLiteral("CODCONTA")).toString()};
    return linhas;
}

// Returns a position in cedentes, or -1. Case is ignored and the stored description is trimmed,
// but texto must already be trimmed by the caller. Among equal descriptions the first one wins.
int cedenteNomeado(const QList<QVariantMap>& cedentes, const QString& texto) {
    for (int i = 0; i < cedentes.size(); ++i)
        if (cedentes[i].value(QStringLiteral("DESCRICAO")).toString().trimmed().compare(texto, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {

QLabel* fixo(const QString& texto, bool negrito = false) {
    auto* l = new QLabel(texto);
    QFont f = l->font();
    f.setBold(negrito);
    l->setFont(f);
    return l;
}

}  // namespace

// Creates the fields first, then places them in the grid, because caixa needs the finished widget
// to pair it with its frame. The first tint and FormShow come last, when every widget they touch
// exists.
Tfrmboleto::Tfrmboleto(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmboleto"));
    setWindowTitle(QStringLiteral("BOLETO BANCÁRIO | Impressão"));
    // CustomizeWindowHint switches off the default window hints, so the title bar comes without
    // its usual buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    // Each edit made here gets the dialog as event filter; a field created without it would miss
    // the focus tint, the Enter key and the formatting on exit.
    auto edit = [this](const char* nome, bool direita = false) {
        auto* e = new QLineEdit;
        e->setObjectName(QLatin1String(nome));
        if (direita)
            core::campoNumerico(e);
        e->installEventFilter(this);
        return e;
    };
    COMBOCONTA = escolhaEmTabela({QStringLiteral("CEDENTE"), QStringLiteral("BANCO"), QStringLiteral("AGÊNCIA"),
                          QStringLiteral("CONTA")});
    COMBOCONTA->setObjectName(QStringLiteral("COMBOCONTA"));
    COMBOCLIENTE = escolhaEmTabela({QStringLiteral("NOME"), QStringLiteral("CÓDIGO"), QStringLiteral("CPF/CNPJ"),
                            QStringLiteral("ENDEREÇO")});
    COMBOCLIENTE->setObjectName(QStringLiteral("COMBOCLIENTE"));
    // An editable combo box types through an inner line edit, which receives its own focus and key
    // events. Both are watched, and eventFilter maps the inner one back to its combo box.
    for (QComboBox* c : {COMBOCONTA, COMBOCLIENTE}) {
        c->installEventFilter(this);
        c->lineEdit()->installEventFilter(this);
    }
    LBANCO = fixo(QString(), true);
    LNBANCO = fixo(QString(), true);
    LAGENCIA = fixo(QString());
    EVENCIMENTO = edit("EVENCIMENTO", true);
    core::campoData(EVENCIMENTO);
    EDATA_DOC = edit("EDATA_DOC");
    core::campoData(EDATA_DOC);
    ENUMERO_DOC = edit("ENUMERO_DOC");
    EESPECIE_DOC = edit("EESPECIE_DOC");
    EACEITE = edit("EACEITE");
    EESPECIE = edit("EESPECIE");
    EQTDE = edit("EQTDE");
    EVALOR = edit("EVALOR");
    RVALOR_DOC = edit("RVALOR_DOC", true);
    RDESCONTO = edit("RDESCONTO", true);
    ROUTRAS = edit("ROUTRAS", true);
    RMORA = edit("RMORA", true);
    ROUTROS = edit("ROUTROS", true);
    RVALOR_COBRADO = edit("RVALOR_COBRADO", true);
    Edit7 = edit("Edit7");
    Edit8 = edit("Edit8");
    Edit9 = edit("Edit9");
    Edit10 = edit("Edit10");
    Edit11 = edit("Edit11");
    Edit12 = edit("Edit12");
    EDIT13 = edit("EDIT13");

    // The face of a bank slip: the compensation slip's boxes in their usual places.
    auto* face = new QGridLayout;
    face->setSpacing(0);
    auto* banco = new QWidget;
    auto* lb = new QHBoxLayout(banco);
    lb->setContentsMargins(4, 2, 4, 2);
    lb->addWidget(LBANCO);
    lb->addWidget(fixo(QStringLiteral("|")));
    lb->addWidget(LNBANCO);
    lb->addStretch();
    face->addWidget(caixa(QStringLiteral("BANCO"), banco), 0, 0, 1, 2);
    face->addWidget(caixa(QString(), fixo(QStringLiteral("00000.00000 00000.000000 00000.000000 0 000"), true)), 0, 2,
                    1, 5);
    face->addWidget(caixa(QStringLiteral("LOCAL DE PAGAMENTO"),
                          fixo(QStringLiteral("QUALQUER AGÊNCIA BANCÁRIA ATÉ O VENCIMENTO"))), 1, 0, 1, 6);
    face->addWidget(caixa(QStringLiteral("VENCIMENTO"), EVENCIMENTO), 1, 6);
    face->addWidget(caixa(QStringLiteral("CEDENTE"), COMBOCONTA), 2, 0, 1, 6);
    face->addWidget(caixa(QStringLiteral("AGÊNCIA / CÓDIGO CEDENTE"), LAGENCIA), 2, 6);
    face->addWidget(caixa(QStringLiteral("DATA DO DOCUMENTO"), EDATA_DOC), 3, 0);
    face->addWidget(caixa(QStringLiteral("NÚMERO DO DOCUMENTO"), ENUMERO_DOC), 3, 1, 1, 2);
    face->addWidget(caixa(QStringLiteral("ESP.DOCUM."), EESPECIE_DOC), 3, 3);
    face->addWidget(caixa(QStringLiteral("ACEITE"), EACEITE), 3, 4);
    face->addWidget(caixa(QStringLiteral("DATA PROCESSAMENTO"), fixo(QStringLiteral("00/00/0000"))), 3, 5);
    face->addWidget(caixa(QStringLiteral("NOSSO NÚMERO"), fixo(QStringLiteral("00000000000000000000"))), 3, 6);
    face->addWidget(caixa(QStringLiteral("USO DO BANCO"), fixo(QString())), 4, 0);
    face->addWidget(caixa(QStringLiteral("CARTEIRA"), fixo(QStringLiteral("000"))), 4, 1);
    face->addWidget(caixa(QStringLiteral("ESPÉCIE"), EESPECIE), 4, 2);
    auto* quantidade = new QWidget;
    auto* lq = new QHBoxLayout(quantidade);
    lq->setContentsMargins(0, 0, 0, 0);
    lq->addWidget(EQTDE);
    lq->addWidget(fixo(QStringLiteral(" X ")));
    face->addWidget(caixa(QStringLiteral("QUANTIDADE"), quantidade), 4, 3, 1, 2);
    face->addWidget(caixa(QStringLiteral("VALOR"), EVALOR), 4, 5);
    face->addWidget(caixa(QStringLiteral("(=) VALOR DO DOCUMENTO"), RVALOR_DOC), 4, 6);

    auto* instrucoes = new QWidget;
    auto* li = new QVBoxLayout(instrucoes);
    li->setContentsMargins(0, 0, 0, 0);
    li->setSpacing(1);
    for (QLineEdit* e : {Edit7, Edit8, Edit9, Edit10, Edit11, Edit12})
        li->addWidget(e);
    // The six lines sit in a plain QWidget, for which caixa records no pairing. The frame is kept
    // in a member so that pintar can tint the whole block; the payer block below does the same.
    quadroInstrucoes_ = caixa(QStringLiteral("INSTRUÇÕES (Texto de responsabilidade do cedente)"), instrucoes);
    face->addWidget(quadroInstrucoes_, 5, 0, 5, 6);
    face->addWidget(caixa(QStringLiteral("(-) DESCONTO / ABATIMENTO"), RDESCONTO), 5, 6);
    face->addWidget(caixa(QStringLiteral("(-) OUTRAS DEDUÇÕES"), ROUTRAS), 6, 6);
    face->addWidget(caixa(QStringLiteral("(+) MORA / MULTA"), RMORA), 7, 6);
    face->addWidget(caixa(QStringLiteral("(+) OUTROS ACRÉSCIMOS"), ROUTROS), 8, 6);
    face->addWidget(caixa(QStringLiteral("(=) VALOR COBRADO"), RVALOR_COBRADO), 9, 6);

    auto* sacado = new QWidget;
    auto* ls = new QVBoxLayout(sacado);
    ls->setContentsMargins(0, 0, 0, 0);
    ls->setSpacing(1);
    ls->addWidget(COMBOCLIENTE);
    ls->addWidget(EDIT13);
    quadroSacado_ = caixa(QStringLiteral("SACADO"), sacado);
    face->addWidget(quadroSacado_, 10, 0, 1, 7);
    // Six columns share the width equally and the seventh, with the due date and the amounts, gets
    // twice as much as each of them.
    for (int c = 0; c < 6; ++c)
        face->setColumnStretch(c, 1);
    face->setColumnStretch(6, 2);

    bimprimir = new QPushButton(QStringLiteral("F2 | Imprimir"));
    bimprimir->setObjectName(QStringLiteral("bimprimir"));
    blimpar = new QPushButton(QStringLiteral("F4 | Limpar Dados"));
    blimpar->setObjectName(QStringLiteral("blimpar"));
    bfechar = new QPushButton(QStringLiteral("ESC | Sair"));
    bfechar->setObjectName(QStringLiteral("bfechar"));
    // The two routes as the screen has always carried them, out of the user's reach.
    cobrebem = new QPushButton(QStringLiteral("cobrebem"));
    cobrebem->setObjectName(QStringLiteral("cobrebem"));
    preimpresso = new QPushButton(QStringLiteral("Pre-Impresso"));
    preimpresso->setObjectName(QStringLiteral("Pre-Impresso"));
    // Inside a QDialog push buttons are auto-default and can react to Enter. Here Enter moves from
    // field to field, so that is turned off.
    for (QPushButton* b : {bimprimir, blimpar, bfechar, cobrebem, preimpresso})
        b->setAutoDefault(false);
    cobrebem->hide();
    preimpresso->hide();

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(cobrebem);
    botoes->addWidget(preimpresso);
    botoes->addStretch();
    botoes->addWidget(bimprimir);
    botoes->addWidget(blimpar);
    botoes->addWidget(bfechar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(face);
    l->addLayout(botoes);
    resize(1000, 560);

    connect(bimprimir, &QPushButton::clicked, this, &Tfrmboleto::bimprimirClick);
    connect(blimpar, &QPushButton::clicked, this, &Tfrmboleto::blimparClick);
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    // These two handlers call their route directly and pass over the TIPO test of bimprimirClick;
    // the choice of issuer is the same.
    connect(cobrebem, &QPushButton::clicked, this, [this] {
        if (const QVariantMap* c = cedenteDaImpressao())
            imprimirComponente(*c);
    });
    connect(preimpresso, &QPushButton::clicked, this, [this] {
        if (const QVariantMap* c = cedenteDaImpressao())
            imprimirPreImpresso(*c);
    });

    // Gives the two main boxes their tint from the start, not just after they first lose the
    // focus.
    for (QLineEdit* e : {EVENCIMENTO, RVALOR_DOC})
        pintar(e, false);
    FormShow();
}

// Wraps a field in a frame with a small caption above it; an empty caption adds no label. The
// frame is returned for the caller to place in the grid.
QFrame* Tfrmboleto::caixa(const QString& rotulo, QWidget* campo) {
    auto* q = new QFrame;
    q->setFrameShape(QFrame::Box);
    // A frame does not paint its own background by default, so without this the Window colour set
    // by pintar would not show.
    q->setAutoFillBackground(true);
    auto* l = new QVBoxLayout(q);
    l->setContentsMargins(3, 1, 3, 2);
    l->setSpacing(0);
    if (!rotulo.isEmpty()) {
        auto* r = new QLabel(rotulo);
        QFont f = r->font();
        // The caption takes 80% of the normal size, so a 10-point font gives 8 points.
        f.setPointSizeF(f.pointSizeF() * 0.8);
        r->setFont(f);
        l->addWidget(r);
    }
    l->addWidget(campo);
    l->addStretch(1);
    // Only a line edit or combo box passed in directly is paired with its frame. A field inside a
    // container, such as EQTDE, is tinted alone unless pintar names its group.
    if (qobject_cast<QLineEdit*>(campo) || qobject_cast<QComboBox*>(campo))
        pintura_[campo] << q;
    return q;
}

// Colours a field and whatever belongs with it. By default that is the field and the frame
// recorded by caixa; the instruction lines and the payer fields replace it with their whole group,
// so focus on one member lights up all of them.
void Tfrmboleto::pintar(QWidget* campo, bool foco) {
    QList<QWidget*> alvos{campo};
    alvos += pintura_.value(campo);
    const QList<QLineEdit*> linhas{Edit7, Edit8, Edit9, Edit10, Edit11, Edit12};
    // The cast serves only to compare pointers; campo may be a combo box and is not used as a line
    // edit here.
    if (linhas.contains(static_cast<QLineEdit*>(campo))) {
        alvos = {quadroInstrucoes_};
        for (QLineEdit* e : linhas)
            alvos << e;
    } else if (campo == COMBOCLIENTE || campo == EDIT13) {
        alvos = {quadroSacado_, COMBOCLIENTE, EDIT13};
    }
    const bool principal = campo == EVENCIMENTO || campo == RVALOR_DOC;
    for (QWidget* w : alvos) {
        QPalette p = w->palette();
        const QPalette padrao = palette();
        // The resting colour comes from the dialog's palette, because the widget's own was
        // overwritten by the last tint. Frames go back to the Window colour and fields to Base,
        // while the two main boxes return to kPrincipal.
        const QColor cor = foco ? kFoco : principal ? kPrincipal : padrao.color(qobject_cast<QFrame*>(w) ? QPalette::Window
                                                                                                    : QPalette::Base);
        // Frames paint with Window and edits with Base. Setting both lets one loop serve either
        // kind.
        p.setColor(QPalette::Base, cor);
        p.setColor(QPalette::Window, cor);
        w->setPalette(p);
        // The inner line edit is given the palette explicitly, so that the typing area matches its
        // combo box.
        if (auto* c = qobject_cast<QComboBox*>(w))
            c->lineEdit()->setPalette(p);
    }
}

// A failed read is reported and the form still opens. Since the two lists are read in turn,
// issuers that were read remain available when the payers fail.
void Tfrmboleto::FormShow() {
    try {
        db::Conexao& conexao = core::frmmodulo().Conexao;
        cedentes_ = cedentesPorDescricao(conexao);
        sacados_ = listarSacados(conexao);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
    }
    preencherEscolha(COMBOCONTA, linhasCedentes(cedentes_));
    QList<QStringList> linhas;
    // Columns in the order of COMBOCLIENTE's titles, with the name first because COMBOCLIENTEExit
    // searches by name.
    for (const SacadoCobranca& s : sacados_)
        linhas << QStringList{s.nome, s.codigo, s.cpf, s.endereco};
    preencherEscolha(COMBOCLIENTE, linhas);
}

// Resolves the issuer from the text instead of the current index, so a typed name works as well as
// a picked row. Empty text returns without a message, which lets the user pass through the box.
void Tfrmboleto::COMBOCONTAExit() {
    const QString texto = COMBOCONTA->currentText().trimmed();
    if (texto.isEmpty())
        return;
    if (const int i = cedenteNomeado(cedentes_, texto); i >= 0) {
        const QVariantMap& c = cedentes_[i];
        // An index into cedentes_, read later by cedenteDaImpressao; it stays meaningful only
        // while that list keeps its order.
        cedente_ = i;
        LBANCO->setText(c.value(QStringLiteral("BANCO")).toString());
        LNBANCO->setText(c.value(QStringLiteral("CODIGO_BANCO")).toString());
        LAGENCIA->setText(c.value(QStringLiteral("AGENCIA")).toString() + u'/' +
                          c.value(QStringLiteral("CODIGO_CEDENTE")).toString());
        // The issuer supplies the first three instruction lines and replaces what was there.
        // Edit10, Edit11 and Edit12 are left alone for text typed by the user.
        Edit7->setText(c.value(QStringLiteral("INSTRUCOES_1")).toString());
        Edit8->setText(c.value(QStringLiteral("INSTRUCOES_2")).toString());
        Edit9->setText(c.value(QStringLiteral("INSTRUCOES_3")).toString());
        return;
    }
    core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Cedente/Conta não localizado!"));
    // Puts the user back in the box to correct the name.
    COMBOCONTA->setFocus();
}

// Finds the payer by name, ignoring case and outer spaces, and takes the first match when names
// repeat.
void Tfrmboleto::COMBOCLIENTEExit() {
    const QString texto = COMBOCLIENTE->currentText().trimmed();
    if (texto.isEmpty())
        return;
    for (const SacadoCobranca& s : sacados_) {
        if (s.nome.trimmed().compare(texto, Qt::CaseInsensitive) != 0)
            continue;
        // The two routes draw on different things: imprimirComponente reads this copy, while
        // imprimirPreImpresso prints the texts set below in the combo box and EDIT13.
        sacado_ = s;
        COMBOCLIENTE->setEditText(s.nome + QStringLiteral("       CPF/CNPJ: ") + s.cpf);
        EDIT13->setText(s.endereco + QStringLiteral(", ") + s.bairro + QStringLiteral(" - ") + s.cidade + u'/' + s.uf +
                        QStringLiteral("   CEP: ") + s.cep);
        return;
    }
    core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Cliente/Sacado não localizado!"));
    COMBOCLIENTE->setFocus();
}

// The pointer leads into cedentes_, so it must not be kept across a reload of the list. Null means
// that there is no issuer at all and that the user has already been told; callers just stop.
const QVariantMap* Tfrmboleto::cedenteDaImpressao() const {
    // Without a choice the first issuer in name order prints, as the list stands on it.
    if (cedente_ >= 0 && cedente_ < cedentes_.size())
        return &cedentes_[cedente_];
    if (!cedentes_.isEmpty())
        return &cedentes_.first();
    core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Cedente/Conta não localizado!"));
    return nullptr;
}

void Tfrmboleto::bimprimirClick() {
    const QVariantMap* c = cedenteDaImpressao();
    if (!c)
        return;
    // Only TIPO 1 takes the component route. An empty or non-numeric value converts to 0 and goes
    // to the pre-printed form like every other number.
    if (c->value(QStringLiteral("TIPO")).toString().trimmed().toInt() == 1)
        imprimirComponente(*c);
    else
        imprimirPreImpresso(*c);
}

// Hands the slip to boletoAvulso as data: the document value goes as Moeda, not as formatted text.
// Failures end in a message and the form keeps its contents.
void Tfrmboleto::imprimirComponente(const QVariantMap& cedente) {
    DocumentoCobranca d;
    d.NumeroDocumento = ENUMERO_DOC->text();
    d.DataDocumento = dataComoDigitada(EDATA_DOC);
    d.DataVencimento = dataComoDigitada(EVENCIMENTO);
    d.ValorDocumento = lido(RVALOR_DOC);
    // The list follows the order of the lines on screen, with blank lines included, so it always
    // has six entries.
    QStringList seis;
    for (QLineEdit* e : {Edit7, Edit8, Edit9, Edit10, Edit11, Edit12})
        seis << e->text();
    try {
        // Without a chosen payer an empty SacadoCobranca is passed; text merely typed in the payer
        // box does not reach this route.
        boletoAvulso(core::frmmodulo().Conexao, cedente.value(QStringLiteral("CODIGO")).toString(),
                     sacado_.value_or(SacadoCobranca{}), d, seis, opcoes);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
    }
}

// Gathers every box as text for printing at the positions of a pre-printed form. EVALOR and EQTDE
// go out exactly as typed, unlike the amounts on the right of the slip.
void Tfrmboleto::imprimirPreImpresso(const QVariantMap& cedente) {
    CamposPreImpresso f;
    f[VENCIMENTO] = dataComoDigitada(EVENCIMENTO);
    f[DATADOC] = dataComoDigitada(EDATA_DOC);
    f[NUMERO] = ENUMERO_DOC->text();
    f[ESPDOC] = EESPECIE_DOC->text();
    f[ACEITE] = EACEITE->text();
    f[ESP] = EESPECIE->text();
    f[QTDE] = EQTDE->text();
    f[VALOR] = EVALOR->text();
    // The document value is printed even when it is zero, whereas the deductions, the additions
    // and the amount charged leave their boxes blank.
    f[VALORDOC] = dinheiro(lido(RVALOR_DOC));
    f[DESCONTO] = dinheiroOuVazio(RDESCONTO);
    f[OUTRAS] = dinheiroOuVazio(ROUTRAS);
    f[MORA] = dinheiroOuVazio(RMORA);
    f[OUTROS] = dinheiroOuVazio(ROUTROS);
    f[COBRADO] = dinheiroOuVazio(RVALOR_COBRADO);
    f[SACADO] = COMBOCLIENTE->currentText();
    f[SACADO_ENDER] = EDIT13->text();
    const QList<QLineEdit*> linhas{Edit7, Edit8, Edit9, Edit10, Edit11, Edit12};
    // Relies on the six instruction positions being consecutive from INST1; another entry placed
    // between them would shift the lines.
    for (int i = 0; i < 6; ++i)
        f[INST1 + i] = linhas[i]->text();
    try {
        // Read again for each print, by the issuer's code, so the current layout settings apply.
        // It sits inside the try so that a failed read shows a message, as a printer error does.
        const ConfigPreImpresso cfg =
            lerConfigPreImpresso(core::frmmodulo().Conexao, cedente.value(QStringLiteral("CODIGO")).toString());
        ImpressaoPreImpressa job(cfg, ImpressaoPreImpressa::Origem::Emissao);
        job.boleto(f);
        job.imprimir(core::frmmodulo().vporta_impressora);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
    }
}

// Returns the form to its opening state. The chosen payer and issuer live in members and the bank
// data in labels, so they are reset one by one beside limpaedit; with cedente_ at -1 printing
// falls back on the first issuer again.
void Tfrmboleto::blimparClick() {
    core::limpaedit(this);
    sacado_.reset();
    cedente_ = -1;
    LBANCO->clear();
    LNBANCO->clear();
    LAGENCIA->clear();
}

// Receives the events of the fields before they do. Focus events are acted on and still passed
// along, since the widgets need them for their own cursor and selection; only Enter is consumed.
bool Tfrmboleto::eventFilter(QObject* alvo, QEvent* e) {
    QWidget* campo = qobject_cast<QWidget*>(alvo);
    // Events from an inner line edit are credited to its combo box, so tinting and the lookup see
    // one field. alvo keeps the real sender, which the exit test below depends on.
    if (auto* le = qobject_cast<QLineEdit*>(alvo); le && (le == COMBOCONTA->lineEdit() || le == COMBOCLIENTE->lineEdit()))
        campo = le == COMBOCONTA->lineEdit() ? static_cast<QWidget*>(COMBOCONTA) : COMBOCLIENTE;
    if (e->type() == QEvent::FocusIn) {
        // Today's date is offered only on entering an empty box, so a date already typed is not
        // replaced.
        if (alvo == EDATA_DOC && core::lerCampoData(EDATA_DOC).estado == core::DataDigitada::Vazia)
            core::mostrarData(EDATA_DOC, QDate::currentDate());
        pintar(campo, true);
    } else if (e->type() == QEvent::FocusOut) {
        // A combo box that still has the focus has not been left either, as when the focus merely
        // moves between it and its inner line edit.
        auto* fe = static_cast<QFocusEvent*>(e);
        // The drop-down taking the focus is not leaving the box.
        if (fe->reason() != Qt::PopupFocusReason && !(qobject_cast<QComboBox*>(campo) && campo->hasFocus())) {
            pintar(campo, false);
            // The combo box and its inner line edit are both watched, so the lookup answers to the
            // inner one alone; otherwise one exit could search, and complain, twice. For the six
            // amount boxes leaving means rewriting the text in the mask, while an empty box stays
            // empty.
            if (campo == COMBOCONTA && alvo == COMBOCONTA->lineEdit())
                COMBOCONTAExit();
            else if (campo == COMBOCLIENTE && alvo == COMBOCLIENTE->lineEdit())
                COMBOCLIENTEExit();
            else if (auto* m = qobject_cast<QLineEdit*>(alvo);
                     m && (m == RVALOR_DOC || m == RDESCONTO || m == ROUTRAS || m == RMORA || m == ROUTROS ||
                           m == RVALOR_COBRADO) && !m->text().trimmed().isEmpty())
                m->setText(dinheiro(lido(m)));
        }
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Key_Return is the main key and Key_Enter the one on the keypad. Returning true stops the
        // event here, so neither the field nor the dialog reacts to it.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // EDIT13 is the last field of the slip, so Enter there goes straight to the print
            // button instead of the next widget in tab order.
            if (alvo == EDIT13)
                bimprimir->setFocus();
            else
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

// Gets the keys that the focused widget did not take and runs the same actions as the three
// visible buttons.
void Tfrmboleto::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F2:
        bimprimirClick();
        return;
    case Qt::Key_F4:
        blimparClick();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

}  // namespace financeiro
