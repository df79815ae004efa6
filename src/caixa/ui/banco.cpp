// The bank registry screen, its lookups and its report screen.
#include "caixa/ui/banco.h"

#include "caixa/movimento_caixa.h"
#include "caixa/ui/apoio_telas.h"
#include "core/cadastro.h"
#include "core/dialogos.h"
#include "core/localizar.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "core/ui/direitos_controles.h"
#include "core/ui/localizar.h"
#include "core/ui/teclado.h"
#include "db/erro.h"
#include "platform/ui/visualizador.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace caixa {

namespace {

QSpinBox* dias() {
    auto* s = new QSpinBox;
    // QSpinBox holds typing and setValue to this range alike, so a value of 120 would show as 100.
    s->setRange(0, 100);
    s->setMaximumWidth(70);
    return s;
}

// Two decimals with a comma, so 2.5 shows as "2,50"; lerPercentual reads the text back when the
// record is saved.
QString percentual(double v) { return QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')); }

double lerPercentual(const QLineEdit* e) {
    // Text that is no number becomes 0, the same as an empty box, without a message.
    const auto v = valorDoCampo(e);
    return v ? v->toDouble() : 0;
}

// Keys missing from the row give an empty text or 0, since QVariantMap returns an invalid variant
// for them. The logo, the finance flag and the reimbursement mode and term are not read here, so a
// Banco from a lookup is not a full record to save.
Banco bancoDe(const QVariantMap& l) {
    Banco b;
    b.numero = l.value(QStringLiteral("NUMERO")).toString();
    b.banco = l.value(QStringLiteral("BANCO")).toString();
    b.rec_debito = l.value(QStringLiteral("REC_DEBITO")).toInt();
    b.rec_credito = l.value(QStringLiteral("REC_CREDITO")).toInt();
    b.comissao_debito = l.value(QStringLiteral("COMISSAO_DEBITO")).toDouble();
    b.comissao_credito = l.value(QStringLiteral("COMISSAO_CREDITO")).toDouble();
    b.cartao_credito = l.value(QStringLiteral("CARTAO_CREDITO")).toInt();
    return b;
}

// Serves both the bank and the card lookup; the flag picks the search definition, the title and
// the object name. A result needs both a chosen row and a filled vretorno1, otherwise the caller
// gets nullopt.
std::optional<Banco> buscar(bool cartao, QWidget* pai) {
    const core::DefinicaoBusca def = definicaoBuscaBancos(cartao);
    core::DialogoLocalizar janela(def, cartao ? QStringLiteral("CARTÃO | Localizar") : QStringLiteral("BANCOS | Localizar"),
                                  pai);
    janela.setObjectName(cartao ? QStringLiteral("frmxloc_cartao") : QStringLiteral("frmxloc_banco"));
    janela.exec();
    if (!janela.escolhido() || core::frmmodulo().vretorno1.isEmpty())
        return std::nullopt;
    return bancoDe(*janela.escolhido());
}

}  // namespace

Tfrmbanco::Tfrmbanco(QWidget* pai) : TelaCadastro(QString(), pai) {
    setObjectName(QStringLiteral("frmbanco"));
    setWindowTitle(QStringLiteral("BANCOS / INSTITUIÇÕES FINANCEIRAS | Ficha de Cadastro"));
    corpo->addWidget(new QLabel(QStringLiteral("<b>BANCOS / INSTITUIÇÕES FINANCEIRAS | Ficha de Cadastro</b>")));
    auto* topo = new QHBoxLayout;
    auto* f = new QFormLayout;
    enumero = new QLineEdit;
    enumero->setMaxLength(3);
    enumero->setMaximumWidth(60);
    enome = new QLineEdit;
    enome->setMaxLength(50);
    f->addRow(QStringLiteral("Número:"), enumero);
    f->addRow(QStringLiteral("Nome:"), enome);
    auto* cls = new QGroupBox(QStringLiteral("Classificações"));
    auto* cl = new QVBoxLayout(cls);
    cfinanceira = new QCheckBox(QStringLiteral("Financeira"));
    ccartao = new QCheckBox(QStringLiteral("Administradora de Cartões de Crédito"));
    cl->addWidget(cfinanceira);
    cl->addWidget(ccartao);
    f->addRow(cls);
    topo->addLayout(f, 1);
    auto* logo = new QVBoxLayout;
    llogo = new QLabel;
    llogo->setFixedSize(120, 80);
    llogo->setFrameShape(QFrame::Box);
    llogo->setAlignment(Qt::AlignCenter);
    logo->addWidget(llogo);
    auto* bl = new QHBoxLayout;
    bcarregar = botaoTela(QStringLiteral("Carregar"), bl);
    blimpar = botaoTela(QStringLiteral("Limpar"), bl);
    logo->addLayout(bl);
    logo->addStretch();
    topo->addLayout(logo);
    corpo->addLayout(topo);

    gressarcimento = new QGroupBox(QStringLiteral("Ressarcimento de Vendas"));
    auto* rl = new QHBoxLayout(gressarcimento);
    rdatabase = new QRadioButton(QStringLiteral("por Data Base"));
    rprazo = new QRadioButton(QStringLiteral("por prazo (dias)"));
    eprazo = dias();
    rl->addWidget(rdatabase);
    rl->addWidget(rprazo);
    rl->addWidget(eprazo);
    rl->addStretch();
    corpo->addWidget(gressarcimento);

    gcomissoes = new QGroupBox(QStringLiteral("Comissões e prazos (Adm.Cartão)"));
    auto* g = new QFormLayout(gcomissoes);
    // Makes one commission row and hands its two widgets back through the references, so the debit
    // and credit members are set as the rows are added below.
    auto linha = [&](QLineEdit*& comissao, QSpinBox*& rec) {
        auto* h = new QHBoxLayout;
        comissao = new QLineEdit;
        comissao->setMaximumWidth(80);
        core::campoNumerico(comissao);
        rec = dias();
        h->addWidget(comissao);
        h->addWidget(new QLabel(QStringLiteral("%   Ressarcimento:")));
        h->addWidget(rec);
        h->addWidget(new QLabel(QStringLiteral("Dias")));
        h->addStretch();
        return h;
    };
    g->addRow(QStringLiteral("Venda no Cartão de Débito -->"), linha(ecomissao_debito, erec_debito));
    g->addRow(QStringLiteral("Venda no Cartão de Crédito -->"), linha(ecomissao_credito, erec_credito));
    corpo->addWidget(gcomissoes);
    corpo->addStretch();

    bprimeiro = new QPushButton(QStringLiteral("|<"));
    banterior = new QPushButton(QStringLiteral("<"));
    bproximo = new QPushButton(QStringLiteral(">"));
    bultimo = new QPushButton(QStringLiteral(">|"));
    // Each insertion moves the position on by one, which keeps the four buttons in reading order
    // from index 4 of the base bar.
    int pos = 4;
    for (QPushButton* b : {bprimeiro, banterior, bproximo, bultimo}) {
        b->setAutoDefault(false);
        b->setMaximumWidth(40);
        barraBotoes->insertWidget(pos++, b);
    }
    // The targets may fall outside the list, such as -1 before the first row; ir() brings them
    // back into range.
    connect(bprimeiro, &QPushButton::clicked, this, [this] { ir(0); });
    connect(banterior, &QPushButton::clicked, this, [this] { ir(atual_ - 1); });
    connect(bproximo, &QPushButton::clicked, this, [this] { ir(atual_ + 1); });
    connect(bultimo, &QPushButton::clicked, this, [this] { ir(static_cast<int>(bancos_.size()) - 1); });
    connect(cfinanceira, &QCheckBox::toggled, this, &Tfrmbanco::classificacoesMudaram);
    connect(ccartao, &QCheckBox::toggled, this, &Tfrmbanco::classificacoesMudaram);
    connect(bcarregar, &QPushButton::clicked, this, [this] {
        const auto arquivo =
            core::dialogos().escolherArquivo(QStringLiteral("Logo"), QStringLiteral("Bitmaps (*.bmp)"), false);
        // Giving up the file choice leaves the present logo as it was.
        if (!arquivo)
            return;
        QFile a(*arquivo);
        if (!a.open(QIODevice::ReadOnly)) {
            core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Não foi possível ler o arquivo!"));
            return;
        }
        // The file's bytes are what gets saved; the scaled pixmap is only for the 120 by 80 label.
        logo_ = a.readAll();
        QPixmap p;
        p.loadFromData(logo_);
        llogo->setPixmap(p.scaled(llogo->size(), Qt::KeepAspectRatio));
    });
    connect(blimpar, &QPushButton::clicked, this, [this] {
        logo_.clear();
        llogo->clear();
    });
    bfechar->setText(QStringLiteral("ESC | Sair"));
    definirExclusao(QStringLiteral("Excluir banco"), 4);
    prepararCampos(this);
    // Rewrites the number through numeroBanco once the user leaves the box, and only while
    // editing, so passing through the field when browsing changes nothing.
    connect(enumero, &QLineEdit::editingFinished, this, [this] {
        if (editando() && !enumero->text().trimmed().isEmpty())
            enumero->setText(numeroBanco(enumero->text()));
    });
    resize(620, 460);
    // A failed read is shown and the window still opens, with no current record.
    try {
        recarregar();
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoDaFalha(e));
    }
    // Called here because a virtual call made by the base constructor would not reach this class's
    // override, and the widgets it enables exist only now.
    aplicarEstado(core::EstadoCadastro::Navegando);
    core::aplicarDireitosControles(this, QStringLiteral("Form.Banco"));
}

// Points into bancos_, so the pointer is good only until the list is read again. Null stands for
// no current record.
const Banco* Tfrmbanco::atual() const {
    return atual_ >= 0 && atual_ < bancos_.size() ? &bancos_[atual_] : nullptr;
}

// Reads the list again and shows the given number, or the first row when the number is empty or
// gone. The index is reset first so that a failed search can be told from a successful one. While
// editing, ir() does nothing, which is why the save and cancel hooks queue this call.
void Tfrmbanco::recarregar(const QString& numero) {
    bancos_ = listarBancos(core::frmmodulo().Conexao);
    atual_ = -1;
    if (!numero.isEmpty())
        irPara(numero);
    if (atual_ < 0)
        ir(0);
}

// Looks in the loaded list, not in the database; an unknown number leaves the current record in
// place.
void Tfrmbanco::irPara(const QString& numero) {
    for (int i = 0; i < bancos_.size(); ++i)
        if (bancos_[i].numero == numero) {
            ir(i);
            return;
        }
}

// Moves to a row and draws it. Refused while editing, so that typed data is not overwritten. With
// three banks, ir(3) is clamped to 2 and ir(-1) to 0; an empty list clears the fields and sets the
// index to -1.
void Tfrmbanco::ir(int linha) {
    if (editando())
        return;
    if (bancos_.isEmpty()) {
        atual_ = -1;
        mostrar(Banco{});
        return;
    }
    atual_ = std::clamp(linha, 0, static_cast<int>(bancos_.size()) - 1);
    mostrar(bancos_[atual_]);
}

// Fills the boxes without touching the list or the index. Ticking the two classification boxes
// fires their toggled signals, so classificacoesMudaram can run in the middle of this.
void Tfrmbanco::mostrar(const Banco& b) {
    enumero->setText(b.numero);
    enome->setText(b.banco);
    cfinanceira->setChecked(b.financeira == 1);
    ccartao->setChecked(b.cartao_credito == 1);
    rdatabase->setChecked(b.ressarcimento == 1);
    rprazo->setChecked(b.ressarcimento == 2);
    eprazo->setValue(b.prazo);
    ecomissao_debito->setText(percentual(b.comissao_debito));
    erec_debito->setValue(b.rec_debito);
    ecomissao_credito->setText(percentual(b.comissao_credito));
    erec_credito->setValue(b.rec_credito);
    logo_ = b.logo;
    QPixmap p;
    // Bytes that do not decode as an image leave the label blank but stay in logo_, so saving the
    // record writes them back unchanged.
    if (!logo_.isEmpty() && p.loadFromData(logo_))
        llogo->setPixmap(p.scaled(llogo->size(), Qt::KeepAspectRatio));
    else
        llogo->clear();
}

// Runs on either tick box and on each state change. Disabling a group box disables the widgets
// inside it, so the fields need no handling of their own; their values stay and are still read by
// aoGravar.
void Tfrmbanco::classificacoesMudaram() {
    // with neither box the reimbursement and commission fields are skipped
    const bool usa = editando() && (cfinanceira->isChecked() || ccartao->isChecked());
    gressarcimento->setEnabled(usa);
    gcomissoes->setEnabled(usa);
}

bool Tfrmbanco::aoIncluir() {
    // Only the boxes are blanked. The index still marks the record shown before, and aoCancelar
    // uses it to go back there.
    mostrar(Banco{});
    enumero->setFocus();
    return true;
}

bool Tfrmbanco::aoAlterar() {
    if (!atual() || enumero->text().isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Nenhum registro foi selecionado!"));
        return false;
    }
    enumero->setFocus();
    return true;
}

// Gathers the boxes into a Banco, saves it and records the change. A Recusa is shown as a warning
// and returns false with the focus on the number; other exceptions go on to the caller.
bool Tfrmbanco::aoGravar() {
    Banco b;
    b.numero = enumero->text();
    b.banco = enome->text();
    b.logo = logo_;
    b.financeira = cfinanceira->isChecked() ? 1 : 0;
    b.cartao_credito = ccartao->isChecked() ? 1 : 0;
    // The saved code is 1 for the base date, 2 for the term in days and 0 when neither is marked,
    // matching the tests in mostrar.
    b.ressarcimento = rdatabase->isChecked() ? 1 : rprazo->isChecked() ? 2 : 0;
    b.prazo = eprazo->value();
    b.comissao_debito = lerPercentual(ecomissao_debito);
    b.rec_debito = erec_debito->value();
    b.comissao_credito = lerPercentual(ecomissao_credito);
    b.rec_credito = erec_credito->value();
    const bool novo = estado() == core::EstadoCadastro::Incluindo;
    QString numero;
    try {
        // The number box can be edited, so a change passes the stored number apart from the typed
        // one. atual() points into bancos_ and must be used before the list is read again below.
        // The returned number is the one searched for afterwards.
        numero = gravarBanco(core::frmmodulo().Conexao, b, novo, novo ? QString() : atual()->numero,
                             novo ? core::linhaNova : atual());
    } catch (const Recusa& r) {
        core::dialogos().aviso(QStringLiteral("Atenção"), r.texto());
        enumero->setFocus();
        return false;
    }
    // Logged after the write has succeeded, so a refused save leaves no line. The levels used here
    // are 1 for a new bank, 2 for a change and 3 for an exclusion.
    registrarUsuario((novo ? QStringLiteral("Incluiu Banco - ") : QStringLiteral("Alterou Banco - ")) + b.banco,
                     novo ? 1 : 2);
    bancos_ = listarBancos(core::frmmodulo().Conexao);
    for (int i = 0; i < bancos_.size(); ++i)
        if (bancos_[i].numero == numero)
            atual_ = i;
    // ir() refuses to move during editing, so the redraw waits for the event loop. The number is
    // captured by value because this function has ended by then.
    QMetaObject::invokeMethod(this, [this, numero] { recarregar(numero); }, Qt::QueuedConnection);
    return true;
}

void Tfrmbanco::aoCancelar() {
    // Copied before the queued call runs, since reloading replaces the list atual() points into.
    // With no current record the empty number leads to the first row.
    const QString numero = atual() ? atual()->numero : QString();
    QMetaObject::invokeMethod(this, [this, numero] { recarregar(numero); }, Qt::QueuedConnection);
}

void Tfrmbanco::aoExcluir() {
    const Banco* b = atual();
    if (!b)
        return;
    const QString nome = b->banco;
    // If this throws, neither the log line nor the reload happens. After a successful exclusion
    // the reload shows the first remaining bank.
    excluirBanco(core::frmmodulo().Conexao, b->numero);
    registrarUsuario(QStringLiteral("Excluiu Banco - ") + nome, 3);
    recarregar();
}

void Tfrmbanco::aoLocalizar() {
    Tfrmxloc_banco(this);
    const QString numero = core::frmmodulo().vretorno1;
    if (!numero.isEmpty())
        irPara(numero);
}

void Tfrmbanco::aplicarEstado(core::EstadoCadastro estado) {
    const bool ed = estado != core::EstadoCadastro::Navegando;
    for (QWidget* w : std::initializer_list<QWidget*>{enumero, enome, cfinanceira, ccartao, bcarregar, blimpar})
        w->setEnabled(ed);
    for (QPushButton* b : {bprimeiro, banterior, bproximo, bultimo})
        b->setEnabled(!ed);
    classificacoesMudaram();
}

// F7 opens the report only when browsing; during editing false is returned and the key is left to
// the base handling.
bool Tfrmbanco::teclaPropria(QKeyEvent* e) {
    if (e->key() == Qt::Key_F7 && !editando()) {
        Tfrmlista_banco2(this).exec();
        return true;
    }
    return false;
}

std::optional<Banco> Tfrmxloc_banco(QWidget* pai) { return buscar(false, pai); }

std::optional<Banco> Tfrmxloc_cartao(QWidget* pai) { return buscar(true, pai); }

// The definition names only NUMERO and BANCO as columns, so callers should count on those two
// alone in the result; Tfrmxloc_cartao is the lookup for the days and commissions.
std::optional<Banco> Tfrmloc_banco(QWidget* pai) {
    core::DefinicaoLista def;
    def.lista = {QStringLiteral("c000013"),
                 {{QStringLiteral("NUMERO"), QStringLiteral("NUMERO"), {}}, {QStringLiteral("BANCO"), QStringLiteral("BANCO"), {}}}};
    def.chave = QStringLiteral("BANCO");
    def.ordem = QStringLiteral("NUMERO");
    core::ListaLocalizar janela(def, QStringLiteral("Localizar Banco"), pai, {true, true, false});
    janela.setObjectName(QStringLiteral("frmloc_banco"));
    janela.exec();
    const auto linha = janela.escolhido();
    if (!linha)
        return std::nullopt;
    return bancoDe(*linha);
}

Tfrmlista_banco2::Tfrmlista_banco2(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmlista_banco2"));
    setWindowTitle(QStringLiteral("BANCOS | Relatórios"));
    // Set as a replaceable function, so the same visualizar() can deliver its document somewhere
    // other than the preview.
    mostrar = [this](const platform::Documento& doc) { platform::visualizarRelatorio(this, doc, windowTitle()); };
    auto* raiz = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    cbrelatorio = new QComboBox;
    cbrelatorio->addItem(QStringLiteral("RELAÇÃO"));
    cbrelatorio->setMinimumWidth(320);
    cbordem = new QComboBox;
    cbordem->addItems({QStringLiteral("BANCO"), QStringLiteral("NUMERO")});
    form->addRow(QStringLiteral("Relatório:"), cbrelatorio);
    form->addRow(QStringLiteral("Ordem:"), cbordem);
    raiz->addLayout(form);
    raiz->addStretch();
    auto* botoes = new QHBoxLayout;
    bvisualizar = botaoTela(QStringLiteral("Visualizar"), botoes);
    beditar = botaoTela(QStringLiteral("Editar"), botoes);
    bfechar = botaoTela(QStringLiteral("ESC | Fechar"), botoes);
    beditar->hide();
    raiz->addLayout(botoes);
    connect(bvisualizar, &QPushButton::clicked, this, [this] { visualizar(); });
    connect(beditar, &QPushButton::clicked, this, [] { core::editarRelatorio(QStringLiteral("rel\\f000015.fr3")); });
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    resize(480, sizeHint().height());
}

// Builds the document before logging or showing it, so a report that fails leaves no "Abriu" line.
// Template errors and database errors are shown here; other exceptions pass to the caller.
void Tfrmlista_banco2::visualizar() {
    if (cbrelatorio->currentText() != QStringLiteral("RELAÇÃO"))
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    platform::Documento doc;
    try {
        doc = gerarRelatorioBancos(m.Conexao, m.ConexaoLocal, cbordem->currentText());
    } catch (const platform::ErroRelatorio& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    }
    registrarUsuario(QStringLiteral("Abriu Relatorio BANCOS"), 0);
    if (mostrar)
        mostrar(doc);
}

}  // namespace caixa
