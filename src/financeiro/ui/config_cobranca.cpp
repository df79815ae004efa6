/*
 * Edits the bank slip settings, held as one QVariantMap per record in linhas_, with atual_ as the
 * index of the record on screen. While the constructor builds the inputs, it registers most of
 * them under their column name in textos, numeros or listas; mostrar() and linhaDaTela() walk
 * these maps to fill the screen and to read it back, so a registered field needs no further code
 * there. ir() moves among the records and recarregar() reads them again, and neither changes the
 * screen during an entry. The TIPO buttons decide through rotaMudou() which tabs are visible.
 */
#include "financeiro/ui/config_cobranca.h"

#include "cadastros/ui/loc_contacorrente.h"
#include "caixa/ui/apoio_telas.h"
#include "core/cadastro.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "financeiro/cobranca.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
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

namespace financeiro {

namespace {

// The entry's text itself is what linhaDaTela() returns for TIPO_BOLETO and what mostrar() looks
// up, so respelling a name would leave saved records unmatched. The first entry is also the one
// shown when nothing matches.
const char* const kTiposBoleto[] = {
    "Padrao", "PadraoHTML", "PadraoReciboPersonalizadoHTML", "Invertido", "CarnetReciboLateralDireita",
    "CarnetReciboLateralEsquerda", "PadraoReciboPersonalizado", "InvertidoReciboPersonalizado",
    "CarnetReciboLateralDireitaPersonalizado", "CarnetReciboLateralEsquerdaPersonalizado", "PadraoEnderecadoVerso",
    "InvertidoEnderecadoVerso", "PadraoEnderecadoVersoReciboPersonalizado",
    "InvertidoEnderecadoVersoReciboPersonalizado", "PadraoVersoPersonalizado", "InvertidoVersoPersonalizado",
    "PadraoVersoPersonalizadoReciboPersonalizado", "InvertidoVersoPersonalizadoReciboPersonalizado",
    "CarnetReciboTopo", "CarnetReciboTopoPersonalizado"};

const char* const kRemessas[] = {"CBR641",      "CBR643",      "CNAB400", "DebitoCC", "DebitoCC400", "DebitoSIACC",
                                 "FEBRABAN240", "Interchange"};

// One line of the positions page. The suffix completes two column names: DATADOC gives LIN_DATADOC
// and COL_DATADOC.
struct Posicao {
    const char* rotulo;
    const char* sufixo;
};
// Sixteen entries, laid out in this order in two blocks of eight. Label and column can differ:
// SACADO is kept under LIN_CEDENTE and COL_CEDENTE, so go by the suffix and not by the label.
const Posicao kPosicoes[] = {
    {"VENCIMENTO", "VENCIMENTO"},  {"DATA DOCTO.", "DATADOC"},   {"NUMERO DOCTO.", "NUMERO"},
    {"ESPÉC. DOCTO.", "ESPDOC"},   {"ACEITE", "ACEITE"},         {"ESPÉCIE", "ESP"},
    {"QUANTIDADE", "QTDE"},        {"VALOR:", "VALOR"},          {"VALOR DOCTO.", "VALORDOC"},
    {"DESCONTO", "DESCONTO"},      {"OUTRAS DEDU.", "OUTRAS"},   {"MORA/MULTA", "MORA"},
    {"OUTROS ACRÉ.", "OUTROS"},    {"VALOR COBR.", "COBRADO"},   {"SACADO", "CEDENTE"},
    {"ENDER. SACADO", "CEDENTEENDER"}};

// Decodes UTF-8 despite its name; read as Latin-1, labels such as "ESPÉC. DOCTO." would come out
// garbled.
QString l1(const char* s) { return QString::fromUtf8(s); }

}  // namespace

Tfrmconfig_cobranca::Tfrmconfig_cobranca(QWidget* pai) : TelaCadastro(QStringLiteral("000064"), pai) {
    setObjectName(QStringLiteral("frmconfig_cobranca"));
    setWindowTitle(QStringLiteral("CONFIGURAÇÕES | Boleto Bancário"));
    formulario_ = new QWidget;
    auto* raiz = new QVBoxLayout(formulario_);
    raiz->setContentsMargins(0, 0, 0, 0);
    corpo->addWidget(formulario_, 1);

    // Makes an input limited to tamanho characters and registers it under its column, which is
    // what brings it into mostrar() and linhaDaTela(). The name has to be the key that the
    // database row uses.
    auto texto = [this](const QString& coluna, int tamanho) {
        auto* e = new QLineEdit;
        e->setMaxLength(tamanho);
        if (!coluna.isEmpty()) textos.insert(coluna, e);
        return e;
    };
    // For boxes that only display. They stay out of textos, so mostrar() and mostrarConta() fill
    // them by name, and without a focus policy Tab passes them by.
    auto somenteLeitura = [](QLineEdit* e) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };

    auto* topo = new QFormLayout;
    ecodigo = somenteLeitura(new QLineEdit);
    ecodigo->setMaximumWidth(80);
    edescricao = texto(QStringLiteral("DESCRICAO"), 40);
    topo->addRow(QStringLiteral("Código:"), ecodigo);
    topo->addRow(QStringLiteral("Cedente:"), edescricao);
    raiz->addLayout(topo);

    auto* gconta = new QGroupBox(QStringLiteral("Dados da Conta"));
    auto* fc = new QGridLayout(gconta);
    ecodconta = texto(QStringLiteral("CODCONTA"), 15);
    ecodconta->setMaximumWidth(160);
    ecodcontadig = texto(QStringLiteral("CODCONTADIG"), 20);
    ecodcontadig->setMaximumWidth(50);
    bconta = new QPushButton(QStringLiteral("..."));
    bconta->setAutoDefault(false);
    bconta->setMaximumWidth(30);
    ecodigo_banco = somenteLeitura(new QLineEdit);
    ecodigo_banco->setMaximumWidth(50);
    ebanco = somenteLeitura(new QLineEdit);
    eagencia = somenteLeitura(new QLineEdit);
    eagencia->setMaximumWidth(160);
    eagenciadig = texto(QStringLiteral("AGENCIADIG"), 20);
    eagenciadig->setMaximumWidth(50);
    etitular = somenteLeitura(new QLineEdit);
    ecodigo_cedente = texto(QStringLiteral("CODIGO_CEDENTE"), 20);
    ecnpj = texto(QStringLiteral("CNPJ"), 25);
    econvenio = texto(QStringLiteral("CONVENIO"), 20);
    int r = 0;
    fc->addWidget(new QLabel(QStringLiteral("Número:")), r, 0);
    fc->addWidget(ecodconta, r, 1);
    fc->addWidget(ecodcontadig, r, 2);
    fc->addWidget(bconta, r, 3);
    fc->addWidget(new QLabel(QStringLiteral("Banco:")), r, 4);
    fc->addWidget(ecodigo_banco, r, 5);
    fc->addWidget(ebanco, r, 6);
    ++r;
    fc->addWidget(new QLabel(QStringLiteral("Agência:")), r, 0);
    fc->addWidget(eagencia, r, 1);
    fc->addWidget(eagenciadig, r, 2);
    fc->addWidget(new QLabel(QStringLiteral("Titular:")), r, 4);
    fc->addWidget(etitular, r, 5, 1, 2);
    ++r;
    fc->addWidget(new QLabel(QStringLiteral("Cód. Cedente:")), r, 0);
    fc->addWidget(ecodigo_cedente, r, 1, 1, 3);
    fc->setColumnStretch(6, 1);
    fc->addWidget(new QLabel(QStringLiteral("CNPJ Cedente:")), r, 4);
    fc->addWidget(ecnpj, r, 5, 1, 2);
    ++r;
    fc->addWidget(new QLabel(QStringLiteral("Convênio:")), r, 0);
    fc->addWidget(econvenio, r, 1, 1, 3);
    auto* tipo = new QHBoxLayout;
    rnormal = new QRadioButton(QStringLiteral("Normal"));
    rpreimpresso = new QRadioButton(QStringLiteral("Formulário Pré-impresso"));
    rlayout = new QRadioButton(QStringLiteral("Layout Bancário"));
    tipo->addWidget(new QLabel(QStringLiteral("TIPO:")));
    for (QRadioButton* b : {rnormal, rpreimpresso, rlayout}) tipo->addWidget(b);
    tipo->addStretch();
    fc->addLayout(tipo, ++r, 0, 1, 7);
    raiz->addWidget(gconta);

    paginas = new QTabWidget;
    // Boleto
    auto* pboleto = new QWidget;
    auto* fb = new QFormLayout(pboleto);
    auto* logo = new QHBoxLayout;
    logo->addWidget(texto(QStringLiteral("ARQUIVO_LOGOMARCA"), 100));
    blogo = new QPushButton(QStringLiteral("..."));
    blogo->setAutoDefault(false);
    blogo->setMaximumWidth(30);
    logo->addWidget(blogo);
    fb->addRow(QStringLiteral("Logotipo da Empresa:"), logo);
    auto* cbtipo = new QComboBox;
    for (const char* t : kTiposBoleto) cbtipo->addItem(QLatin1String(t));
    listas.insert(QStringLiteral("TIPO_BOLETO"), cbtipo);
    fb->addRow(QStringLiteral("Tipo de Boleto:"), cbtipo);
    fb->addRow(QStringLiteral("Início do Nosso Número:"), texto(QStringLiteral("NOSSONUMERO_INICIO"), 10));
    fb->addRow(QStringLiteral("Fim do Nosso Número:"), texto(QStringLiteral("NOSSONUMERO_FIM"), 10));
    fb->addRow(QStringLiteral("Próximo Nosso Número:"), texto(QStringLiteral("NOSSONUMERO_PROXIMO"), 10));
    fb->addRow(QStringLiteral("Margem Superior do Boleto:"), texto(QStringLiteral("MARGEM_SUPERIOR"), 10));
    fb->addRow(QStringLiteral("Var. Carteira/Modalidade:"), texto(QStringLiteral("VARIACAO_MODALIDADE"), 10));
    paginas->addTab(pboleto, QStringLiteral("Boleto"));

    // Remessa/Retorno
    auto* premessa = new QWidget;
    auto* fr = new QFormLayout(premessa);
    // Makes a path box with its browse button and hands the button back through the reference. The
    // click handler copies e because it runs after the constructor's locals are gone. A cancelled
    // choice returns an empty path and leaves the text alone.
    auto pasta = [&](const QString& coluna, QPushButton*& botao) {
        auto* h = new QHBoxLayout;
        QLineEdit* e = texto(coluna, 100);
        h->addWidget(e);
        botao = new QPushButton(QStringLiteral("..."));
        botao->setAutoDefault(false);
        botao->setMaximumWidth(30);
        h->addWidget(botao);
        connect(botao, &QPushButton::clicked, this, [this, e] {
            const QString d = QFileDialog::getExistingDirectory(this, QStringLiteral("Pasta"), e->text());
            if (!d.isEmpty()) e->setText(d);
        });
        return h;
    };
    // Fills a list with the layout names, for the return list with a blank appended, so "CNAB400"
    // becomes "CNAB400 ". The shown text is what gets saved, and findText() matches it exactly, so
    // trimming the blank would lose the match with stored rows.
    auto layouts = [&](const QString& coluna, bool retorno) {
        auto* c = new QComboBox;
        for (const char* t : kRemessas) {
            QString nome = QLatin1String(t);
            // the return list has always named the first seven with a trailing blank
            if (retorno && nome != QLatin1String("Interchange")) nome += QLatin1Char(' ');
            c->addItem(nome);
        }
        listas.insert(coluna, c);
        return c;
    };
    cremessa = new QCheckBox(QStringLiteral("Utiliza Remessa"));
    fr->addRow(cremessa);
    fr->addRow(QStringLiteral("Local arquivo Remessa:"), pasta(QStringLiteral("REMESSA_LOCAL"), bremessa_local));
    auto* seq = new QSpinBox;
    seq->setRange(0, 999999999);
    numeros.insert(QStringLiteral("REMESSA_SEQUENCIA"), seq);
    fr->addRow(QStringLiteral("Sequência:"), seq);
    fr->addRow(QStringLiteral("Layout:"), layouts(QStringLiteral("REMESSA_LAYOUT"), false));
    cretorno = new QCheckBox(QStringLiteral("Utiliza Retorno"));
    fr->addRow(cretorno);
    fr->addRow(QStringLiteral("Local arquivo Retorno:"), pasta(QStringLiteral("RETORNO_LOCAL"), bretorno_local));
    fr->addRow(QStringLiteral("Layout:"), layouts(QStringLiteral("RETORNO_LAYOUT"), true));
    // Ties a check box to one row of the form, counted from 0 in the order added: row 1 is the
    // remittance folder and row 5 the return folder. A row inserted above them shifts these
    // numbers.
    auto visivelPor = [fr](QCheckBox* c, int linha) {
        connect(c, &QCheckBox::toggled, c, [fr, linha](bool v) { fr->setRowVisible(linha, v); });
    };
    visivelPor(cremessa, 1);
    visivelPor(cretorno, 5);
    paginas->addTab(premessa, QStringLiteral("Remessa/Retorno"));

    // Instruções
    auto* pinst = new QWidget;
    auto* fi = new QVBoxLayout(pinst);
    for (int i = 1; i <= 3; ++i) fi->addWidget(texto(QStringLiteral("INSTRUCOES_%1").arg(i), 80));
    fi->addStretch();
    paginas->addTab(pinst, QStringLiteral("Instruções"));

    // Demonstrativo
    auto* pdem = new QWidget;
    auto* fd = new QHBoxLayout(pdem);
    auto* linhas = new QVBoxLayout;
    for (int i = 1; i <= 8; ++i) linhas->addWidget(texto(QStringLiteral("DEMONSTRATIVO_%1").arg(i), 80));
    fd->addLayout(linhas, 1);
    auto* gtipo = new QGroupBox(QStringLiteral("Tipo"));
    auto* gt = new QVBoxLayout(gtipo);
    rresumo = new QRadioButton(QStringLiteral("Resumo Venda"));
    rinstrucoes = new QRadioButton(QStringLiteral("Igual Instruções"));
    rpersonalizado = new QRadioButton(QStringLiteral("Personalizado"));
    for (QRadioButton* b : {rresumo, rinstrucoes, rpersonalizado}) gt->addWidget(b);
    gt->addStretch();
    fd->addWidget(gtipo);
    paginas->addTab(pdem, QStringLiteral("Demonstrativo"));

    // Configuração das Posições
    auto* ppos = new QWidget;
    auto* gp = new QGridLayout(ppos);
    auto numero = [this](const QString& coluna) {
        auto* s = new QSpinBox;
        s->setRange(0, 999);
        s->setMaximumWidth(70);
        numeros.insert(coluna, s);
        return s;
    };
    for (int c = 0; c < 2; ++c) {
        gp->addWidget(new QLabel(QStringLiteral("LINHA")), 0, c * 3 + 1);
        gp->addWidget(new QLabel(QStringLiteral("COLUNA")), 0, c * 3 + 2);
    }
    int i = 0;
    for (const Posicao& p : kPosicoes) {
        // Rows 1 to 8 lie below the headings, and the second block starts three columns to the
        // right. For i = 9 (DESCONTO) linha is 1 + 1 = 2 and base is 3, so the label goes to
        // column 3 and the boxes to columns 4 and 5.
        const int linha = 1 + i % 8, base = (i / 8) * 3;
        gp->addWidget(new QLabel(l1(p.rotulo)), linha, base);
        gp->addWidget(numero(QStringLiteral("LIN_") + QLatin1String(p.sufixo)), linha, base + 1);
        gp->addWidget(numero(QStringLiteral("COL_") + QLatin1String(p.sufixo)), linha, base + 2);
        ++i;
    }
    auto* ginst = new QGroupBox(QStringLiteral("INSTRUÇÕES"));
    auto* gi = new QFormLayout(ginst);
    gi->addRow(QStringLiteral("COL:"), numero(QStringLiteral("COL_INSTRUCOES")));
    for (int k = 1; k <= 3; ++k) gi->addRow(QStringLiteral("LIN.%1").arg(k), numero(QStringLiteral("LIN_INST%1").arg(k)));
    gp->addWidget(ginst, 0, 6, 6, 1);
    auto* gentre = new QFormLayout;
    gentre->addRow(QStringLiteral("ENTRE-LINHAS"), numero(QStringLiteral("ENTRE_LINHAS")));
    gentre->addRow(QStringLiteral("ACERTO:"), numero(QStringLiteral("ACERTO_ENTRE_LINHAS")));
    gp->addLayout(gentre, 6, 6, 3, 1);
    gp->setColumnStretch(7, 1);
    gp->setRowStretch(9, 1);
    paginas->addTab(ppos, QStringLiteral("Configuração das Posições"));
    raiz->addWidget(paginas, 1);

    bprimeiro = new QPushButton(QStringLiteral("|<"));
    banterior = new QPushButton(QStringLiteral("<"));
    bproximo = new QPushButton(QStringLiteral(">"));
    bultimo = new QPushButton(QStringLiteral(">|"));
    const char* dicas[] = {"Primeiro registro", "Registro anterior", "Proximo registro", "Ultimo registro"};
    int pos = 4, d = 0;
    for (QPushButton* b : {bprimeiro, banterior, bproximo, bultimo}) {
        b->setAutoDefault(false);
        b->setMaximumWidth(40);
        b->setToolTip(QLatin1String(dicas[d++]));
        barraBotoes->insertWidget(pos++, b);
    }
    // ir() limits the index, so a step past either end stays on the first or last record, and an
    // empty list is no special case here.
    connect(bprimeiro, &QPushButton::clicked, this, [this] { ir(0); });
    connect(banterior, &QPushButton::clicked, this, [this] { ir(atual_ - 1); });
    connect(bproximo, &QPushButton::clicked, this, [this] { ir(atual_ + 1); });
    connect(bultimo, &QPushButton::clicked, this, [this] { ir(static_cast<int>(linhas_.size()) - 1); });
    for (QRadioButton* b : {rnormal, rpreimpresso, rlayout}) connect(b, &QRadioButton::toggled, this, [this] { rotaMudou(); });
    connect(bconta, &QPushButton::clicked, this, &Tfrmconfig_cobranca::escolherConta);
    connect(blogo, &QPushButton::clicked, this, [this] {
        const auto arquivo = core::dialogos().escolherArquivo(
            QStringLiteral("Logotipo da Empresa"), QStringLiteral("Imagens (*.bmp *.jpg *.jpeg *.png *.gif)"), false,
            QStringLiteral("img"));
        if (arquivo) textos.value(QStringLiteral("ARQUIVO_LOGOMARCA"))->setText(*arquivo);
    });

    bfechar->setText(QStringLiteral("ESC | Sair"));
    bexcluir->setText(QStringLiteral("Del | Excluir"));
    prepararCampos(this);
    resize(900, 640);
    // A failed read is reported here instead of leaving the constructor as an exception, so the
    // window still opens, though without records.
    try {
        recarregar();
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), caixa::textoDaFalha(e));
    }
    aplicarEstado(core::EstadoCadastro::Navegando);
}

// Null when there is no current record. The pointer goes into linhas_, so it must not be kept
// across recarregar(), which replaces the list.
const QVariantMap* Tfrmconfig_cobranca::atual() const {
    return atual_ >= 0 && atual_ < linhas_.size() ? &linhas_[atual_] : nullptr;
}

// Reads the records again and shows the one with this code, or the first when the code is empty or
// not found. During an entry ir() returns at once and the screen stays as it was, which is why
// saving and cancelling queue this call.
void Tfrmconfig_cobranca::recarregar(const QString& codigo) {
    linhas_ = listarConfigCobranca(core::frmmodulo().Conexao);
    atual_ = -1;
    for (int i = 0; i < linhas_.size(); ++i)
        if (!codigo.isEmpty() && linhas_[i].value(QStringLiteral("CODIGO")).toString() == codigo) atual_ = i;
    ir(atual_ < 0 ? 0 : atual_);
}

// Shows the record at this index, limited to the list: with 3 records, -1 gives 0 and 3 gives 2.
// The empty list is dealt with first because std::clamp() needs an upper bound that is not below
// the lower one.
void Tfrmconfig_cobranca::ir(int linha) {
    if (editando()) return;
    if (linhas_.isEmpty()) {
        atual_ = -1;
        mostrar({});
        return;
    }
    atual_ = std::clamp(linha, 0, static_cast<int>(linhas_.size()) - 1);
    mostrar(linhas_[atual_]);
}

// Fills the whole screen from one row. Keys missing from l read as empty text or 0, so the partial
// map that aoIncluir() passes also clears what was shown before.
void Tfrmconfig_cobranca::mostrar(const QVariantMap& l) {
    ecodigo->setText(l.value(QStringLiteral("CODIGO")).toString());
    for (auto it = textos.cbegin(); it != textos.cend(); ++it) it.value()->setText(l.value(it.key()).toString());
    for (auto it = numeros.cbegin(); it != numeros.cend(); ++it) it.value()->setValue(l.value(it.key()).toInt());
    for (auto it = listas.cbegin(); it != listas.cend(); ++it) {
        // An absent or unknown name gives -1, and the list then goes to its first entry.
        const int i = it.value()->findText(l.value(it.key()).toString());
        it.value()->setCurrentIndex(std::max(i, 0));
    }
    mostrarConta(l);
    cremessa->setChecked(l.value(QStringLiteral("REMESSA_UTILIZA")).toInt() == 1);
    cretorno->setChecked(l.value(QStringLiteral("RETORNO_UTILIZA")).toInt() == 1);
    // setChecked() signals only a change, so a box that keeps its state would not update its
    // folder row. Sending the signal by hand settles the row's visibility either way.
    emit cremessa->toggled(cremessa->isChecked());
    emit cretorno->toggled(cretorno->isChecked());
    const int dem = l.value(QStringLiteral("DEMONSTRATIVO_TIPO")).toInt();
    // An exclusive group does not let its checked button be cleared, so exclusivity is lifted
    // while the three are set. With dem at 0 none is left checked, instead of the previous
    // record's choice remaining.
    for (QRadioButton* b : {rresumo, rinstrucoes, rpersonalizado}) b->setAutoExclusive(false);
    rresumo->setChecked(dem == 1);
    rinstrucoes->setChecked(dem == 2);
    rpersonalizado->setChecked(dem == 3);
    for (QRadioButton* b : {rresumo, rinstrucoes, rpersonalizado}) b->setAutoExclusive(true);
    const QString tipo = l.value(QStringLiteral("TIPO")).toString().trimmed();
    for (QRadioButton* b : {rnormal, rpreimpresso, rlayout}) b->setAutoExclusive(false);
    rnormal->setChecked(tipo == QLatin1String("1"));
    rpreimpresso->setChecked(tipo == QLatin1String("2"));
    rlayout->setChecked(tipo == QLatin1String("3"));
    for (QRadioButton* b : {rnormal, rpreimpresso, rlayout}) b->setAutoExclusive(true);
    // Needed although the buttons call it when toggled: if none of them changed there was no
    // signal, and the tabs still have to match the record.
    rotaMudou();
}

// Fills the boxes that describe the bank account. It accepts a settings row as well as the result
// of contaDoCedente(), since the same four keys are read from both.
void Tfrmconfig_cobranca::mostrarConta(const QVariantMap& conta) {
    ecodigo_banco->setText(conta.value(QStringLiteral("CODIGO_BANCO")).toString());
    ebanco->setText(conta.value(QStringLiteral("BANCO")).toString());
    eagencia->setText(conta.value(QStringLiteral("AGENCIA")).toString());
    etitular->setText(conta.value(QStringLiteral("TITULAR")).toString());
}

void Tfrmconfig_cobranca::rotaMudou() {
    // the pre-printed form has only its positions and instructions
    const bool pre = rpreimpresso->isChecked();
    // The indexes follow the addTab() order: 0 Boleto, 1 Remessa/Retorno, 2 Instruções, 3
    // Demonstrativo, 4 Configuração das Posições. Tab 2 is not touched because it is shown in both
    // cases.
    paginas->setTabVisible(0, !pre);
    paginas->setTabVisible(1, !pre);
    paginas->setTabVisible(3, !pre);
    paginas->setTabVisible(4, pre);
    // mostrar() ends here too, so moving to another record also returns to the first page that
    // fits its type.
    paginas->setCurrentIndex(pre ? 4 : 0);
}

// The counterpart of mostrar(), giving the row to be saved. CODIGO_BANCO, BANCO, AGENCIA and
// TITULAR are left out, as their boxes only display the chosen account.
QVariantMap Tfrmconfig_cobranca::linhaDaTela() const {
    QVariantMap l;
    l.insert(QStringLiteral("CODIGO"), ecodigo->text());
    for (auto it = textos.cbegin(); it != textos.cend(); ++it) l.insert(it.key(), it.value()->text());
    for (auto it = numeros.cbegin(); it != numeros.cend(); ++it) l.insert(it.key(), it.value()->value());
    for (auto it = listas.cbegin(); it != listas.cend(); ++it) l.insert(it.key(), it.value()->currentText());
    l.insert(QStringLiteral("REMESSA_UTILIZA"), cremessa->isChecked() ? 1 : 0);
    l.insert(QStringLiteral("RETORNO_UTILIZA"), cretorno->isChecked() ? 1 : 0);
    // With no option checked the value is null, which mostrar() reads as 0 and shows as no choice
    // again.
    l.insert(QStringLiteral("DEMONSTRATIVO_TIPO"), rresumo->isChecked()       ? 1
                                                   : rinstrucoes->isChecked() ? 2
                                                   : rpersonalizado->isChecked() ? 3
                                                                                 : QVariant());
    // Unlike the value above, TIPO has no empty state: with no button checked it becomes "3".
    l.insert(QStringLiteral("TIPO"), rnormal->isChecked()        ? QStringLiteral("1")
                                     : rpreimpresso->isChecked() ? QStringLiteral("2")
                                                                 : QStringLiteral("3"));
    return l;
}

// Puts the text returned by cnpjCedente() back into the box and, when it is not valid, keeps the
// user there. The warning and setFocus() move the focus and can bring a second call while the
// first is still running; conferindoCnpj_ ends that one at once, so the message does not repeat.
void Tfrmconfig_cobranca::cnpjSaiu() {
    if (!editando() || conferindoCnpj_) return;
    const CnpjCedente r = cnpjCedente(ecnpj->text());
    ecnpj->setText(r.texto);
    if (!r.valido) {
        conferindoCnpj_ = true;
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("CNPJ Inválido!"));
        ecnpj->setFocus();
        conferindoCnpj_ = false;
    }
}

// Looks up the typed account. A blank box leads to the browse button, an unknown account to the
// message and then the picker, and a known one fills the bank boxes. ecodcontadig stays as typed
// on this path, while escolherConta() sets it.
void Tfrmconfig_cobranca::contaDigitada() {
    if (!editando()) return;
    if (ecodconta->text().trimmed().isEmpty()) {
        bconta->setFocus();
        return;
    }
    const QVariantMap conta = contaDoCedente(core::frmmodulo().Conexao, ecodconta->text());
    if (conta.isEmpty()) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
        escolherConta();
        return;
    }
    mostrarConta(conta);
    ecodigo_cedente->setFocus();
}

// Takes just the CONTA value from the picker and reads the account through contaDoCedente(), so
// typing and picking fill the bank boxes from the same source. Closing the picker without a choice
// changes nothing.
void Tfrmconfig_cobranca::escolherConta() {
    if (!editando()) return;
    cadastros::Tfrmloc_contacorrente janela(this);
    janela.exec();
    const auto escolhido = janela.escolhido();
    if (!escolhido) return;
    const QVariantMap conta =
        contaDoCedente(core::frmmodulo().Conexao, escolhido->value(QStringLiteral("CONTA")).toString());
    if (conta.isEmpty()) return;
    ecodconta->setText(conta.value(QStringLiteral("CONTA")).toString());
    ecodcontadig->setText(conta.value(QStringLiteral("CONTADIG")).toString());
    mostrarConta(conta);
    ecodigo_cedente->setFocus();
}

// Clears the screen by showing a row that has only a newly drawn code and TIPO 3, "Layout
// Bancário". atual_ is not touched, so a cancelled entry can go back to the record shown before.
bool Tfrmconfig_cobranca::aoIncluir() {
    const QString codigo = sortearCodigo();
    mostrar({{QStringLiteral("CODIGO"), codigo}, {QStringLiteral("TIPO"), QStringLiteral("3")}});
    edescricao->setFocus();
    return true;
}

bool Tfrmconfig_cobranca::aoAlterar() {
    if (ecodigo->text().isEmpty()) {
        core::dialogos().informacao(QStringLiteral("Atenção!"), QStringLiteral("Nenhum registro foi selecionado!"));
        return false;
    }
    edescricao->setFocus();
    return true;
}

bool Tfrmconfig_cobranca::aoGravar() {
    const bool novo = estado() == core::EstadoCadastro::Incluindo;
    const QString codigo = ecodigo->text();
    // The row as read goes along only if its code is the one being saved; otherwise
    // core::linhaNova takes its place.
    const QVariantMap* lida = novo || !atual() || atual()->value(QStringLiteral("CODIGO")).toString() != codigo
                                  ? core::linhaNova
                                  : atual();
    gravarConfigCobranca(core::frmmodulo().Conexao, linhaDaTela(), novo, lida);
    // Runs after the save, so a save that throws leaves no entry here. The number is 1 for an
    // inclusion and 2 for an alteration; aoExcluir() uses 3.
    caixa::registrarUsuario((novo ? QStringLiteral("Incluiu Config. Cobrança - ")
                                  : QStringLiteral("Alterou Config. Cobrança - ")) + edescricao->text(),
                            novo ? 1 : 2);
    // Queued so that it runs after this method has returned, because ir() would refuse to show the
    // row during the entry. codigo is captured by value since the local no longer exists by then.
    QMetaObject::invokeMethod(this, [this, codigo] { recarregar(codigo); }, Qt::QueuedConnection);
    return true;
}

// atual_ still points to the record shown before the entry, so its code is the place to return to;
// with no such record the code is empty and the first row is taken.
void Tfrmconfig_cobranca::aoCancelar() {
    const QString codigo = atual() ? atual()->value(QStringLiteral("CODIGO")).toString() : QString();
    QMetaObject::invokeMethod(this, [this, codigo] { recarregar(codigo); }, Qt::QueuedConnection);
}

// The order matters: the log text needs the deleted record's description, which edescricao holds
// only until recarregar() shows another row. Afterwards the first remaining record is on screen.
void Tfrmconfig_cobranca::aoExcluir() {
    if (!atual()) return;
    if (!core::dialogos().pergunta(QStringLiteral("Atenção"), QStringLiteral("Confirma a exclusão deste registro?"),
                                   false, core::IconePergunta::Aviso))
        return;
    excluirConfigCobranca(core::frmmodulo().Conexao, atual()->value(QStringLiteral("CODIGO")).toString());
    caixa::registrarUsuario(QStringLiteral("Excluiu Config. Cobrança - ") + edescricao->text(), 3);
    recarregar();
}

void Tfrmconfig_cobranca::aoLocalizar() {}

void Tfrmconfig_cobranca::aoSairCampo(QWidget* campo) {
    if (campo == ecnpj) cnpjSaiu();
}

bool Tfrmconfig_cobranca::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress && editando()) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // Enter in the account boxes looks the account up
            if (o == ecodconta || o == ecodcontadig) {
                contaDigitada();
                return true;
            }
            // These are the last inputs of the Boleto, Instruções and Demonstrativo pages, so
            // Enter there goes on to bgravar and not to a field on another tab.
            if (o == textos.value(QStringLiteral("VARIACAO_MODALIDADE")) ||
                o == textos.value(QStringLiteral("INSTRUCOES_3")) || o == textos.value(QStringLiteral("DEMONSTRATIVO_8"))) {
                bgravar->setFocus();
                return true;
            }
        }
    }
    return TelaCadastro::eventFilter(o, e);
}

// Locks or frees the inputs one by one, and the four navigation buttons the opposite way, so the
// record cannot change during an entry. The search covers formulario_ alone, so the loop does not
// reach the buttons in barraBotoes.
void Tfrmconfig_cobranca::aplicarEstado(core::EstadoCadastro estado) {
    const bool edita = estado != core::EstadoCadastro::Navegando;
    // the pages stay open to browse; only the inputs are locked
    for (QWidget* w : formulario_->findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) || qobject_cast<QPushButton*>(w))
            w->setEnabled(edita);
    for (QPushButton* b : {bprimeiro, banterior, bproximo, bultimo}) b->setEnabled(!edita);
    blocalizar->hide();
}

}  // namespace financeiro
