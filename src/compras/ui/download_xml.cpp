/*
 * Downloads the XML of an NF-e by its access key and saves it to a file for the caller. Half a
 * second after the dialog shows, carregar creates the download object, fills the fields from the
 * configuration and asks for a captcha. baixar then picks the call with or without a certificate,
 * and on success records the key and the path and closes the dialog as accepted. The handlers
 * share dll_, which is null until carregar has run, so baixar and buscarCertificado load it
 * themselves when the user is quicker than the timer.
 */
#include "compras/ui/download_xml.h"

#include "compras/manifestacao.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/segredo.h"
#include "nfe_servicos/modulo_nfe.h"
#include "platform/caminhos.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace compras {

namespace {

// The one line of status shown while a step runs; gone when the step ends, also by an error.
class JanelaStatus {
public:
    // Shows the window and lets it paint at once, because the step that follows does not return to
    // the event loop by itself. User input is held back during that pass, so no click can start a
    // second step from here. The label is deleted with the window, so only its pointer is kept.
    JanelaStatus(QWidget* pai, const QString& texto) : janela_(pai, Qt::Tool | Qt::FramelessWindowHint) {
        janela_.setObjectName(QStringLiteral("janelaStatus"));
        auto* l = new QVBoxLayout(&janela_);
        rotulo_ = new QLabel(texto);
        l->addWidget(rotulo_);
        janela_.setStyleSheet(QStringLiteral("background: rgb(255, 255, 225); border: 1px solid gray"));
        janela_.show();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // A repaint would otherwise wait until the step returns to the event loop, so the new text is
    // painted here.
    void texto(const QString& t) {
        rotulo_->setText(t);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    QWidget janela_;
    QLabel* rotulo_;
};

QLineEdit* campo(const char* nome) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(nome));
    return e;
}

}  // namespace

TfrmDownloadXMLNFe::TfrmDownloadXMLNFe(QWidget* pai, const QString& chave) : QDialog(pai) {
    setObjectName(QStringLiteral("frmDownloadXMLNFe"));
    setWindowTitle(QStringLiteral("Download XML NFe"));
    setWindowFlag(Qt::Tool);
    QDir().mkpath(QDir(platform::sDiretorioAplicacao()).filePath(QStringLiteral("XMLs")));
    auto* raiz = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Download XML NFe"));
    titulo->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 13pt"));
    raiz->addWidget(titulo);

    auto* corpo = new QGridLayout;
    EditChave = campo("EditChave");
    EditChave->setText(chave);
    corpo->addWidget(new QLabel(QStringLiteral("Chave da Nota Fiscal")), 0, 0, 1, 2);
    corpo->addWidget(EditChave, 1, 0, 1, 2);
    ImageCaptcha = new QLabel;
    ImageCaptcha->setObjectName(QStringLiteral("ImageCaptcha"));
    ImageCaptcha->setFixedSize(200, 90);
    ImageCaptcha->setFrameShape(QFrame::Box);
    corpo->addWidget(ImageCaptcha, 2, 0, 3, 1);
    EditCaptcha = campo("EditCaptcha");
    // setText moves the cursor to the end, so the position is saved and put back; otherwise
    // correcting a letter in the middle would throw the cursor to the end. setText does not emit
    // textEdited, so the handler does not call itself.
    connect(EditCaptcha, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int p = EditCaptcha->cursorPosition();
        EditCaptcha->setText(t.toUpper());
        EditCaptcha->setCursorPosition(p);
    });
    connect(EditCaptcha, &QLineEdit::returnPressed, this, &TfrmDownloadXMLNFe::baixar);
    corpo->addWidget(new QLabel(QStringLiteral("Digite o Captcha")), 2, 1);
    corpo->addWidget(EditCaptcha, 3, 1);
    auto* botoes = new QHBoxLayout;
    BtnAtualizarCaptcha = new QPushButton(QStringLiteral("Atualizar Captcha"));
    BtnAtualizarCaptcha->setObjectName(QStringLiteral("BtnAtualizarCaptcha"));
    BtnBaixar = new QPushButton(QStringLiteral("Baixar XML NFe"));
    BtnBaixar->setObjectName(QStringLiteral("BtnBaixar"));
    for (QPushButton* b : {BtnAtualizarCaptcha, BtnBaixar}) {
        // In a QDialog an auto-default button is pressed by Enter in a line edit. Enter in the
        // captcha field already runs baixar through returnPressed, so the buttons must not react
        // to it too.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    corpo->addLayout(botoes, 4, 1);
    raiz->addLayout(corpo);
    connect(BtnAtualizarCaptcha, &QPushButton::clicked, this, &TfrmDownloadXMLNFe::atualizarCaptcha);
    connect(BtnBaixar, &QPushButton::clicked, this, &TfrmDownloadXMLNFe::baixar);

    // The download goes through the company's certificate: its group is in view (no portal, no captcha).
    auto* cert = new QGroupBox(QStringLiteral(" Certificado Digital "));
    auto* lc = new QGridLayout(cert);
    EditCertSerialNumber = campo("EditCertSerialNumber");
    BtnBuscarCertificado = new QPushButton(QStringLiteral("Buscar Certificado"));
    BtnBuscarCertificado->setObjectName(QStringLiteral("BtnBuscarCertificado"));
    BtnBuscarCertificado->setAutoDefault(false);
    connect(BtnBuscarCertificado, &QPushButton::clicked, this, &TfrmDownloadXMLNFe::buscarCertificado);
    lc->addWidget(new QLabel(QStringLiteral("Serial Number Certificado Digital")), 0, 0);
    lc->addWidget(EditCertSerialNumber, 0, 1);
    lc->addWidget(BtnBuscarCertificado, 0, 2);
    lc->addWidget(new QLabel(QStringLiteral("Use o Certificado Digital do Emitente ou Destinatário da Nota Fiscal "
                                            "Desejada")),
                  1, 0, 1, 3);
    raiz->addWidget(cert);

    // The proxy and the folder hold what Config.ini gives; they are not shown.
    auto* proxy = new QGroupBox(QStringLiteral(" Proxy "));
    proxy->setObjectName(QStringLiteral("grupoProxy"));
    auto* lp = new QGridLayout(proxy);
    EditHost = campo("EditHost");
    EditPort = campo("EditPort");
    EditUser = campo("EditUser");
    EditPass = campo("EditPass");
    EditPass->setEchoMode(QLineEdit::Password);
    CheckUsarProxy = new QCheckBox(QStringLiteral("Usar Proxy"));
    CheckHttps = new QCheckBox(QStringLiteral("Usar Site da NFe em HTTPs"));
    CheckHttps->hide();
    lp->addWidget(new QLabel(QStringLiteral("Host:")), 0, 0);
    lp->addWidget(EditHost, 0, 1);
    lp->addWidget(new QLabel(QStringLiteral("Port:")), 0, 2);
    lp->addWidget(EditPort, 0, 3);
    lp->addWidget(new QLabel(QStringLiteral("User:")), 1, 0);
    lp->addWidget(EditUser, 1, 1);
    lp->addWidget(new QLabel(QStringLiteral("Pass:")), 1, 2);
    lp->addWidget(EditPass, 1, 3);
    lp->addWidget(CheckUsarProxy, 2, 0, 1, 2);
    lp->addWidget(CheckHttps, 2, 2, 1, 2);
    proxy->hide();
    raiz->addWidget(proxy);
    EditPasta = campo("EditPasta");
    EditPasta->hide();
    raiz->addWidget(EditPasta);
    resize(679, 230);
}

TfrmDownloadXMLNFe::~TfrmDownloadXMLNFe() = default;

// Showing the dialog again before the load has run queues another call, which carregar turns away.
// The timer is tied to this, so it is dropped if the dialog is destroyed first.
void TfrmDownloadXMLNFe::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // the screen paints before the settings are read
    if (!carregado_)
        QTimer::singleShot(500, this, [this] { carregar(); });
}

void TfrmDownloadXMLNFe::carregar() {
    if (carregado_)
        return;
    // Set before the work, because the status window below processes events and the pending timer
    // may fire inside it; a second entry then stops at the test above.
    carregado_ = true;
    core::Tfrmmodulo& m = core::frmmodulo();
    JanelaStatus status(this, QStringLiteral("Carregando DLL..."));
    if (!configurarComponenteManifestacao(m))
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Erro ao buscar os parâmetros"));
    // Created also after the failure message above, since the lines below and the button handlers
    // use dll_ without a further test.
    dll_ = std::make_unique<TDownloadXMLNFeDLL>(nfe::DUVoNFe1(m), cnpjEmpresaManifestacao(m.Conexao));
    ConfigDownloadXml c;
    try {
        c = lerConfigDownloadXml(arquivoConfigDownloadXml());
    } catch (const core::ErroSegredo& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        // The screen still needs a configuration after the message, so one is read again with an
        // empty argument in place of the file.
        c = lerConfigDownloadXml({});
    }
    EditHost->setText(c.proxyHost);
    EditPort->setText(c.proxyPort);
    EditUser->setText(c.proxyUser);
    EditPass->setText(c.proxyPass);
    CheckUsarProxy->setChecked(c.proxyAtivado);
    // The proxy goes to dll_ only here, from the configuration; the hidden proxy fields are filled
    // but not read back.
    if (c.proxyAtivado)
        dll_->Proxy(c.proxyHost, portaProxy(c.proxyPort), c.proxyUser, c.proxyPass);
    EditCertSerialNumber->setText(c.certificadoSerial);
    EditPasta->setText(c.pasta);
    status.texto(QStringLiteral("Carregando"));
    atualizarCaptcha();
}

void TfrmDownloadXMLNFe::atualizarCaptcha() {
    if (!dll_)
        return;
    JanelaStatus status(this, QStringLiteral("Carregando"));
    const QString imagem = QStringLiteral("Captcha.jpg");
    if (dll_->Captcha(imagem)) {
        QPixmap p;
        // the downloads need no captcha: without an image the frame stays empty
        if (p.load(imagem))
            ImageCaptcha->setPixmap(p);
        else
            ImageCaptcha->clear();
        EditCaptcha->clear();
        EditCaptcha->setFocus();
    } else {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Erro quando foi baixar o captcha.") + dll_->Msg());
    }
}

void TfrmDownloadXMLNFe::baixar() {
    if (!dll_)
        carregar();
    JanelaStatus status(this, QStringLiteral("Baixando XML..."));
    const QString destino = arquivoXmlBaixado(EditPasta->text(), EditChave->text());
    // A blank serial number, also one made of spaces, selects the download without a certificate.
    const QString certificado = EditCertSerialNumber->text().trimmed();
    bool ok;
    if (!certificado.isEmpty()) {
        dll_->SetCertificadoDigital(certificado);
        ok = dll_->BaixarXMLNFeComCert(EditChave->text(), EditCaptcha->text(), destino);
    } else {
        ok = dll_->BaixarXMLNFeSemCert(EditChave->text(), EditCaptcha->text(), destino);
    }
    // The captcha is emptied after each attempt, so a failed one leaves the dialog open with the
    // key kept and a new captcha to type.
    EditCaptcha->clear();
    if (ok) {
        // The key is kept exactly as typed, spaces included. These three are set before accept, so
        // the caller can read them once exec returns.
        chaveXML_ = EditChave->text();
        arquivo_ = destino;
        baixou_ = true;
        accept();
        return;
    }
    core::dialogos().informacao(QStringLiteral("Ombrisa"), dll_->Msg());
}

void TfrmDownloadXMLNFe::buscarCertificado() {
    if (!dll_)
        carregar();
    // An empty answer also replaces the field, and a later download then goes without a
    // certificate; only a non-blank serial number is handed to dll_.
    EditCertSerialNumber->setText(dll_->GetCertificadoDigital());
    if (!EditCertSerialNumber->text().trimmed().isEmpty())
        dll_->SetCertificadoDigital(EditCertSerialNumber->text().trimmed());
}

}  // namespace compras
