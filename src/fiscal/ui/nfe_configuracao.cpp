// The NF-e settings panel of the output-invoice list.
#include "fiscal/ui/nfe_configuracao.h"

#include "core/configuracao_local.h"
#include "core/dialogos.h"
#include "core/relatorios.h"
#include "core/segredo.h"
#include "core/ui/campos.h"
#include "nfe/erro.h"
#include "nfe/ui/certificados.h"
#include "nfe_servicos/modulo_nfe.h"
#include "platform/caminhos.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace fiscal {

namespace {

// Leaves the button without a parent; the layout it is later added to hands it to the panel.
// Auto-default is off so that Return in a field does not open a chooser.
QPushButton* botaoEscolha(const QString& nome, const QString& dica) {
    auto* b = new QPushButton(QStringLiteral("..."));
    b->setObjectName(nome);
    b->setToolTip(dica);
    b->setAutoDefault(false);
    b->setFixedWidth(32);
    return b;
}

// The field takes all the spare width. The margins are zeroed so that the pair lines up with the
// single fields of the same form.
QHBoxLayout* comBotao(QLineEdit* campo, QPushButton* botao) {
    auto* h = new QHBoxLayout;
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(campo, 1);
    h->addWidget(botao);
    return h;
}

// Masks only the display: text() still returns what was typed, which is what valores() stores.
QLineEdit* senha() {
    auto* e = new QLineEdit;
    e->setEchoMode(QLineEdit::Password);
    return e;
}

// A radio group of the given captions, one button per row or all on one row.
QGroupBox* radios(const QString& titulo, const QStringList& opcoes, QButtonGroup*& grupo, QWidget* dono,
                  bool emLinha = false) {
    auto* g = new QGroupBox(titulo);
    QBoxLayout* l = emLinha ? static_cast<QBoxLayout*>(new QHBoxLayout(g)) : new QVBoxLayout(g);
    // The group is handed back through the reference and owned by dono, while the buttons belong
    // to the box g.
    grupo = new QButtonGroup(dono);
    for (int i = 0; i < opcoes.size(); ++i) {
        auto* r = new QRadioButton(opcoes.at(i));
        // The id of a button is its position in opcoes, and that number is what the configuration
        // holds. In the emission group Normal is 0 and FSDA is 4, so reordering the captions would
        // change the meaning of saved files.
        grupo->addButton(r, i);
        l->addWidget(r);
    }
    l->addStretch(1);
    return g;
}

// An index without a button is ignored and the previous choice stays: 7 in the five-option
// emission group changes nothing.
void marcar(QButtonGroup* grupo, int i) {
    if (QAbstractButton* b = grupo->button(i))
        b->setChecked(true);
}

// checkedId() is -1 when nothing is checked; the maximum turns that into 0, the first option, so a
// negative choice is not saved.
int marcado(const QButtonGroup* grupo) { return std::max(0, grupo->checkedId()); }

// The three known types bring their own text, each through its own accessor; anything else is read
// from what() in the local 8-bit encoding. The first matching cast wins.
void mostrarErro(const std::exception& e) {
    QString texto;
    if (const auto* c = dynamic_cast<const core::ErroConfiguracao*>(&e))
        texto = c->texto();
    else if (const auto* n = dynamic_cast<const nfe::Erro*>(&e))
        texto = n->mensagem();
    else if (const auto* s = dynamic_cast<const core::ErroSegredo*>(&e))
        texto = s->texto();
    else
        texto = QString::fromLocal8Bit(e.what());
    core::dialogos().erro(QStringLiteral("Erro"), texto);
}

}  // namespace

// Builds the whole panel and leaves it showing default values. Neither the file nor the component
// is touched here: that happens in AplicarConfiguracaoNFe. An empty arquivo selects the program's
// own ini file, and loading and saving both use the path chosen here.
PainelConfiguracaoNFe::PainelConfiguracaoNFe(nfe::TDUVoNFe& DUVoNFe1, const QString& arquivo, QWidget* pai)
    : QWidget(pai), DUVoNFe1_(DUVoNFe1), arquivo_(arquivo.isEmpty() ? core::arquivoIniPrograma() : arquivo) {
    setObjectName(QStringLiteral("PainelConfiguracaoNFe"));
    // the colour 10550008 of the focused field
    setStyleSheet(QStringLiteral("QLineEdit:focus, QComboBox:focus, QPlainTextEdit:focus { background: rgb(248, 251, "
                                 "160); }"));

    // Certificado
    auto* gbCertificado = new QGroupBox(QStringLiteral("Certificado"));
    auto* fc = new QFormLayout(gbCertificado);
    fc->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    edtCaminho = new QLineEdit;
    sbtnCaminhoCert = botaoEscolha(QStringLiteral("sbtnCaminhoCert"), QStringLiteral("Selecione o Certificado"));
    fc->addRow(QStringLiteral("Caminho"), comBotao(edtCaminho, sbtnCaminhoCert));
    edtSenha = senha();
    fc->addRow(QStringLiteral("Senha"), edtSenha);
    edtNumSerie = new QLineEdit;
    sbtnGetCert = botaoEscolha(QStringLiteral("sbtnGetCert"), QStringLiteral("Selecionar certificado"));
    fc->addRow(QStringLiteral("Número de Série"), comBotao(edtNumSerie, sbtnGetCert));

    // Geral
    auto* gbGeral = new QGroupBox(QStringLiteral("Geral"));
    auto* lg = new QGridLayout(gbGeral);
    lg->addWidget(radios(QStringLiteral("DANFE"), {QStringLiteral("Retrato"), QStringLiteral("Paisagem")},
                         rgTipoDanfe, this),
                  0, 0);
    lg->addWidget(radios(QStringLiteral("Forma de Emissão"),
                         {QStringLiteral("Normal"), QStringLiteral("Contingência"), QStringLiteral("SCAN"),
                          QStringLiteral("DPEC"), QStringLiteral("FSDA")},
                         rgFormaEmissao, this),
                  0, 1);
    auto* fg = new QFormLayout;
    fg->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    edtLogoMarca = new QLineEdit;
    sbtnLogoMarca = botaoEscolha(QStringLiteral("sbtnLogoMarca"), QStringLiteral("Selecione o Logo"));
    fg->addRow(QStringLiteral("Logo Marca"), comBotao(edtLogoMarca, sbtnLogoMarca));
    ckSalvar = new QCheckBox(QStringLiteral("Salvar Arquivos de Envio e Resposta"));
    fg->addRow(ckSalvar);
    edtPathLogs = new QLineEdit;
    sbtnPathSalvar = botaoEscolha(QStringLiteral("sbtnPathSalvar"), QStringLiteral("Pasta dos arquivos"));
    fg->addRow(QStringLiteral("Pasta"), comBotao(edtPathLogs, sbtnPathSalvar));
    // Spans both columns, under the two radio groups.
    lg->addLayout(fg, 1, 0, 1, 2);

    // WebService
    auto* gbWebService = new QGroupBox(QStringLiteral("WebService"));
    auto* lw = new QVBoxLayout(gbWebService);
    lw->addWidget(new QLabel(QStringLiteral("Selecione UF de Destino:")));
    cbUF = new QComboBox;
    // mostrar() looks a state up in this same list and uses its position as the combo index, so
    // the items must stay in the list's order.
    cbUF->addItems(kUfsNFe);
    cbUF->setMaximumWidth(80);
    lw->addWidget(cbUF);
    lw->addWidget(radios(QStringLiteral("Selecione o Ambiente de Destino"),
                         {QStringLiteral("Produção"), QStringLiteral("Homologação")}, rgTipoAmb, this, true));
    ckVisualizar = new QCheckBox(QStringLiteral("Visualizar Mensagem"));
    lw->addWidget(ckVisualizar);

    // Proxy
    auto* gbProxy = new QGroupBox(QStringLiteral("Proxy"));
    auto* lp = new QGridLayout(gbProxy);
    edtProxyHost = new QLineEdit;
    edtProxyPorta = new QLineEdit;
    edtProxyPorta->setMaximumWidth(70);
    edtProxyUser = new QLineEdit;
    edtProxySenha = senha();
    lp->addWidget(new QLabel(QStringLiteral("Host")), 0, 0);
    lp->addWidget(edtProxyHost, 0, 1);
    lp->addWidget(new QLabel(QStringLiteral("Porta")), 0, 2);
    lp->addWidget(edtProxyPorta, 0, 3);
    lp->addWidget(new QLabel(QStringLiteral("Usuário")), 1, 0);
    lp->addWidget(edtProxyUser, 1, 1);
    lp->addWidget(new QLabel(QStringLiteral("Senha")), 1, 2);
    lp->addWidget(edtProxySenha, 1, 3);

    // Integração
    auto* gbHab = new QGroupBox(QStringLiteral("Integração"));
    auto* li = new QVBoxLayout(gbHab);
    ckHabIntegracao = new QCheckBox(QStringLiteral("Habilita Integração"));
    li->addWidget(ckHabIntegracao);
    // The box itself is kept as a member, besides its button group, because mostrarIntegracao
    // hides and shows it as a whole.
    rgTipoIntegracao = radios(QStringLiteral("Tipo de Integração"), {QStringLiteral("NF-e Emporium")},
                              rgTipoIntegracaoBotoes, this, true);
    li->addWidget(rgTipoIntegracao);
    gbIntegracao = new QGroupBox(QStringLiteral("Banco de Dados"));
    auto* fi = new QFormLayout(gbIntegracao);
    fi->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    edtDbName = new QLineEdit;
    edtHostName = new QLineEdit;
    edtPort = new QLineEdit;
    edtUserName = new QLineEdit;
    edtPassword = senha();
    fi->addRow(QStringLiteral("Nome do Banco"), edtDbName);
    fi->addRow(QStringLiteral("Endereço do Servidor"), edtHostName);
    fi->addRow(QStringLiteral("Porta Servidor"), edtPort);
    fi->addRow(QStringLiteral("Nome de Usuário"), edtUserName);
    fi->addRow(QStringLiteral("Senha"), edtPassword);
    li->addWidget(gbIntegracao);
    li->addStretch(1);

    // Email
    auto* gbEmail = new QGroupBox(QStringLiteral("Email"));
    auto* fe = new QFormLayout(gbEmail);
    fe->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    edtSmtpHost = new QLineEdit;
    edtSmtpPort = new QLineEdit;
    edtSmtpUser = new QLineEdit;
    edtSmtpPass = senha();
    edtEmailAssunto = new QLineEdit;
    cbEmailSSL = new QCheckBox(QStringLiteral("SMTP exige conexão segura"));
    edtEmailPadrao = new QLineEdit;
    mmEmailMsg = new QPlainTextEdit;
    // Tab moves on to the next field instead of putting a tab character into the message.
    mmEmailMsg->setTabChangesFocus(true);
    fe->addRow(QStringLiteral("Servidor SMTP"), edtSmtpHost);
    fe->addRow(QStringLiteral("Porta"), edtSmtpPort);
    fe->addRow(QStringLiteral("Usuário"), edtSmtpUser);
    fe->addRow(QStringLiteral("Senha"), edtSmtpPass);
    fe->addRow(QStringLiteral("Assunto do email enviado"), edtEmailAssunto);
    fe->addRow(cbEmailSSL);
    fe->addRow(QStringLiteral("Email Para Remetente NFe"), edtEmailPadrao);
    fe->addRow(new QLabel(QStringLiteral("Mensagem do Email")));
    fe->addRow(mmEmailMsg);

    bsalvar = new QPushButton(QStringLiteral("Salvar Configurações"));
    bsalvar->setObjectName(QStringLiteral("bsalvar"));
    bsalvar->setAutoDefault(false);

    auto* colunas = new QHBoxLayout;
    auto* c1 = new QVBoxLayout;
    c1->addWidget(gbCertificado);
    c1->addWidget(gbGeral);
    c1->addStretch(1);
    auto* c2 = new QVBoxLayout;
    c2->addWidget(gbWebService);
    c2->addWidget(gbProxy);
    c2->addWidget(gbHab, 1);
    auto* c3 = new QVBoxLayout;
    c3->addWidget(gbEmail, 1);
    colunas->addLayout(c1, 4);
    colunas->addLayout(c2, 3);
    colunas->addLayout(c3, 3);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(colunas, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch(1);
    rodape->addWidget(bsalvar);
    tudo->addLayout(rodape);
    // Called once the layouts have given the widgets their parent and place.
    core::tabulacaoEmOrdemDeLeitura(this);

    connect(sbtnCaminhoCert, &QPushButton::clicked, this, &PainelConfiguracaoNFe::escolherCaminho);
    connect(sbtnGetCert, &QPushButton::clicked, this, &PainelConfiguracaoNFe::escolherCertificado);
    connect(sbtnLogoMarca, &QPushButton::clicked, this, &PainelConfiguracaoNFe::escolherLogo);
    connect(sbtnPathSalvar, &QPushButton::clicked, this, &PainelConfiguracaoNFe::escolherPasta);
    // Connected before mostrar() runs below, so the first state of the box already passes through
    // mostrarIntegracao.
    connect(ckHabIntegracao, &QCheckBox::toggled, this, &PainelConfiguracaoNFe::mostrarIntegracao);
    connect(bsalvar, &QPushButton::clicked, this, &PainelConfiguracaoNFe::bsalvarClick);

    // Done here because mostrar() sets this group only when the integration is on.
    marcar(rgTipoIntegracaoBotoes, 0);  // the only kind
    // The signal integracaoHabilitada is emitted during this call, before outside code can have
    // connected to the new panel; a listener has to read the initial state itself.
    mostrar(ConfiguracaoNFe{});
}

// Hides the type and database boxes while the integration is off, without clearing their fields,
// and passes the state on through the signal. It runs both from the check box and directly from
// mostrar().
void PainelConfiguracaoNFe::mostrarIntegracao(bool habilitada) {
    rgTipoIntegracao->setVisible(habilitada);
    gbIntegracao->setVisible(habilitada);
    emit integracaoHabilitada(habilitada);
}

// Copies a configuration into the widgets, the reverse of valores(); a setting added to one must
// be added to the other, or saving would replace it with its default.
void PainelConfiguracaoNFe::mostrar(const ConfiguracaoNFe& c) {
    edtCaminho->setText(c.caminho);
    edtSenha->setText(c.senha);
    edtNumSerie->setText(c.numSerie);
    marcar(rgTipoDanfe, c.danfe);
    marcar(rgFormaEmissao, c.formaEmissao);
    edtLogoMarca->setText(c.logoMarca);
    ckSalvar->setChecked(c.salvar);
    edtPathLogs->setText(c.pathSalvar);
    // A state missing from the list gives -1, which leaves the combo without a selection;
    // valores() then returns an empty uf.
    cbUF->setCurrentIndex(kUfsNFe.indexOf(c.uf));
    marcar(rgTipoAmb, c.ambiente);
    ckVisualizar->setChecked(c.visualizar);
    // The database's fields keep what they show while the integration is off, as the file keeps it.
    if (c.habIntegracao) {
        marcar(rgTipoIntegracaoBotoes, c.tipoIntegracao);
        edtDbName->setText(c.dbname);
        edtHostName->setText(c.hostname);
        edtPort->setText(c.port);
        edtUserName->setText(c.username);
        edtPassword->setText(c.password);
    }
    ckHabIntegracao->setChecked(c.habIntegracao);
    // setChecked() emits toggled only when the state changes, so this direct call covers the case
    // where it does not. When it does change, integracaoHabilitada goes out twice with the same
    // value, and listeners must tolerate that.
    mostrarIntegracao(c.habIntegracao);
    edtProxyHost->setText(c.proxyHost);
    edtProxyPorta->setText(c.proxyPorta);
    edtProxyUser->setText(c.proxyUser);
    edtProxySenha->setText(c.proxyPass);
    edtSmtpHost->setText(c.emailHost);
    edtSmtpPort->setText(c.emailPort);
    edtSmtpUser->setText(c.emailUser);
    edtSmtpPass->setText(c.emailPass);
    edtEmailAssunto->setText(c.emailAssunto);
    cbEmailSSL->setChecked(c.emailSSL);
    edtEmailPadrao->setText(c.emailPadraoNFe);
    mmEmailMsg->setPlainText(c.emailMensagem);
}

// Reads the widgets as they stand, without checking them. The database fields are included even
// while hidden, so switching the integration off does not blank them. Members without a widget,
// such as justificativaContingencia, keep their defaults here and are dealt with in
// GravarConfiguracaoNFe.
ConfiguracaoNFe PainelConfiguracaoNFe::valores() const {
    ConfiguracaoNFe c;
    c.caminho = edtCaminho->text();
    c.senha = edtSenha->text();
    c.numSerie = edtNumSerie->text();
    c.danfe = marcado(rgTipoDanfe);
    c.formaEmissao = marcado(rgFormaEmissao);
    c.logoMarca = edtLogoMarca->text();
    c.salvar = ckSalvar->isChecked();
    c.pathSalvar = edtPathLogs->text();
    c.uf = cbUF->currentText();
    c.ambiente = marcado(rgTipoAmb);
    c.visualizar = ckVisualizar->isChecked();
    c.habIntegracao = ckHabIntegracao->isChecked();
    c.tipoIntegracao = marcado(rgTipoIntegracaoBotoes);
    c.dbname = edtDbName->text();
    c.hostname = edtHostName->text();
    c.port = edtPort->text();
    c.username = edtUserName->text();
    c.password = edtPassword->text();
    c.proxyHost = edtProxyHost->text();
    c.proxyPorta = edtProxyPorta->text();
    c.proxyUser = edtProxyUser->text();
    c.proxyPass = edtProxySenha->text();
    c.emailHost = edtSmtpHost->text();
    c.emailPort = edtSmtpPort->text();
    c.emailUser = edtSmtpUser->text();
    c.emailPass = edtSmtpPass->text();
    c.emailAssunto = edtEmailAssunto->text();
    c.emailSSL = cbEmailSSL->isChecked();
    c.emailPadraoNFe = edtEmailPadrao->text();
    c.emailMensagem = mmEmailMsg->toPlainText();
    return c;
}

// Loads the file into the panel first and into the component second. Edits not yet saved are
// replaced by the file's contents. A false result means the component refused the settings and the
// user has been told, while the panel still shows what was read.
bool PainelConfiguracaoNFe::AplicarConfiguracaoNFe() {
    const LeituraConfiguracaoNFe lida = lerConfiguracaoNFe(arquivo_);
    // What could be read is shown even when something could not: the user puts the rest right and saves.
    mostrar(lida.valores);
    try {
        configurarComponenteNFe(DUVoNFe1_, lida);
    } catch (const std::exception& e) {
        mostrarErro(e);
        return false;
    }
    // Read back from the component after it has been configured, so the field shows the serial
    // number the component holds rather than the one in the file.
    edtNumSerie->setText(DUVoNFe1_.Configuracoes().Certificados.NumeroSerie());
    return true;
}

// Takes the screen's values, obtains a justification when one is needed, has the change checked
// and only then writes. Each false return comes before the write has succeeded. The component is
// not touched; bsalvarClick applies the file afterwards.
bool PainelConfiguracaoNFe::GravarConfiguracaoNFe() {
    try {
        ConfiguracaoNFe c = valores();
        // The state on disk is the reference for deciding what changes with this save, not what
        // the panel showed when it was loaded.
        const ConfiguracaoNFe anterior = lerConfiguracaoNFe(arquivo_).valores;
        std::optional<QString> justificativa;
        // a contingency form is entered with its justification, and the moment it is entered
        if (c.formaEmissao != 0) {
            // Any choice other than Normal, whose id is 0, asks for the text each time it is
            // saved, with the stored justification offered as the starting value.
            justificativa = core::dialogos().pedirTexto(
                QStringLiteral("Contingência"),
                QStringLiteral("Justificativa de entrada em contingência (%1 a %2 caracteres):")
                    .arg(kMinimoJustificativaContingencia)
                    .arg(kMaximoJustificativaContingencia),
                anterior.justificativaContingencia);
            // Cancelling the prompt abandons the save without a message and leaves the file as it
            // was. This differs from an empty text, which goes on to the check below.
            if (!justificativa)
                return false;
        }
        // Called for the normal form too, with an empty justification. A returned text is the
        // reason for refusal and is shown as it is; an empty optional lets the save continue.
        if (const auto recusa =
                entrarEmContingencia(c, anterior, justificativa.value_or(QString()), QDateTime::currentDateTime())) {
            core::dialogos().erro(QStringLiteral("Atenção"), *recusa);
            return false;
        }
        // The namespace is required: inside the class the plain name finds the member function of
        // the same name, which hides the free one.
        fiscal::GravarConfiguracaoNFe(c, arquivo_);
        return true;
    } catch (const std::exception& e) {
        mostrarErro(e);
        return false;
    }
}

void PainelConfiguracaoNFe::bsalvarClick() {
    // The certificate, the environment and the state decide what reaches the tax authority in the company's
    // name: the same release as the settings screen.
    const core::FuncaoAutentica& autentica = core::autenticaInstalada();
    // An authorisation function that was never installed counts as a refusal, so the settings
    // cannot be saved without one.
    if (!autentica || !autentica(QStringLiteral("Configurações"), 4)) {
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    // Applied only after a successful save. Since AplicarConfiguracaoNFe rereads the file, the
    // component receives exactly what was stored; after a cancelled or refused save it goes on
    // with its previous settings.
    if (GravarConfiguracaoNFe())
        AplicarConfiguracaoNFe();
}

// Fills the field only; nothing is loaded or stored until the settings are saved. Cancelling
// leaves the current path.
void PainelConfiguracaoNFe::escolherCaminho() {
    if (const auto f = core::dialogos().escolherArquivo(
            QStringLiteral("Selecione o Certificado"),
            QStringLiteral("Arquivos PFX (*.pfx);;Todos os Arquivos (*.*)"), false, platform::sDiretorioAplicacao()))
        edtCaminho->setText(*f);
}

void PainelConfiguracaoNFe::escolherCertificado() {
    try {
        // A signing layer of its own, where the component's would find them (the store folder, the tokens):
        // the component changes only when the settings are saved. The certificates listed are those the
        // password typed opens.
        nfe::TDFeSSL ssl;
        // The certificate sources, the password and the dialogs must be set before
        // SelecionarCertificado, which works with all three.
        nfe::ConfigurarCertificadosDoSistema(ssl);
        ssl.DefinirSenha(edtSenha->text());
        nfe::ui::ligarDialogos(ssl, this);
        const QString serie = ssl.SelecionarCertificado();
        // An empty serial number means nothing was chosen, and the field keeps its value.
        if (!serie.isEmpty())
            edtNumSerie->setText(serie);
    } catch (const std::exception& e) {
        mostrarErro(e);
    }
}

// As with the certificate path, only the text changes, and a cancelled choice keeps the old logo.
void PainelConfiguracaoNFe::escolherLogo() {
    if (const auto f = core::dialogos().escolherArquivo(
            QStringLiteral("Selecione o Logo"), QStringLiteral("Arquivos BMP (*.bmp);;Todos os Arquivos (*.*)"), false,
            platform::sDiretorioAplicacao()))
        edtLogoMarca->setText(*f);
}

void PainelConfiguracaoNFe::escolherPasta() {
    const QString atual = edtPathLogs->text().trimmed();
    // The mapped path serves only as the folder the dialog opens in; the text in the field is not
    // rewritten. With a blank field the dialog starts in the application's folder.
    const QString inicio = atual.isEmpty() ? platform::sDiretorioAplicacao() : platform::mapearCaminho(atual);
    const QString pasta = QFileDialog::getExistingDirectory(this, QStringLiteral("Pasta"), inicio);
    // The dialog returns an empty string when cancelled. Qt gives paths with forward slashes, so
    // on Windows C:/NFe/logs is stored as C:\NFe\logs.
    if (!pasta.isEmpty())
        edtPathLogs->setText(QDir::toNativeSeparators(pasta));
}

}  // namespace fiscal
