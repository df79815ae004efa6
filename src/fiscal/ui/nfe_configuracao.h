// The NF-e settings panel of the output-invoice list (its "Configurações" tab): shows the settings of the INI
// file named after the program, writes them back and configures the list's own NF-e component from them.
#pragma once

#include "fiscal/nfe_configuracao.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace fiscal {

class PainelConfiguracaoNFe : public QWidget {
    Q_OBJECT
public:
    // `DUVoNFe1` is the list's own component (ComponentesNFe); `arquivo` the INI file, the program's by default.
    explicit PainelConfiguracaoNFe(nfe::TDUVoNFe& DUVoNFe1, const QString& arquivo = {}, QWidget* pai = nullptr);

    // Reads the file into the fields and configures the component; a key that cannot be used is shown by name
    // and the component is left as it was. False then.
    bool AplicarConfiguracaoNFe();
    // Writes the fields into the file; a failure is shown. False then.
    bool GravarConfiguracaoNFe();
    // "Salvar Configurações": the supervisor's release of "Configurações" at level 4, the save, then the reading.
    void bsalvarClick();

    // The fields as they stand (the outside point-of-sale import reads the integration's from here).
    ConfiguracaoNFe valores() const;
    void mostrar(const ConfiguracaoNFe& c);

    QLineEdit *edtCaminho, *edtSenha, *edtNumSerie;
    QPushButton *sbtnCaminhoCert, *sbtnGetCert;
    QButtonGroup *rgTipoDanfe, *rgFormaEmissao;
    QLineEdit* edtLogoMarca;
    QPushButton* sbtnLogoMarca;
    QCheckBox* ckSalvar;
    QLineEdit* edtPathLogs;
    QPushButton* sbtnPathSalvar;
    QComboBox* cbUF;
    QButtonGroup* rgTipoAmb;
    QCheckBox* ckVisualizar;
    QCheckBox* ckHabIntegracao;
    QGroupBox *rgTipoIntegracao, *gbIntegracao;
    QButtonGroup* rgTipoIntegracaoBotoes;
    QLineEdit *edtDbName, *edtHostName, *edtPort, *edtUserName, *edtPassword;
    QLineEdit *edtProxyHost, *edtProxyPorta, *edtProxyUser, *edtProxySenha;
    QLineEdit *edtSmtpHost, *edtSmtpPort, *edtSmtpUser, *edtSmtpPass, *edtEmailAssunto, *edtEmailPadrao;
    QCheckBox* cbEmailSSL;
    QPlainTextEdit* mmEmailMsg;
    QPushButton* bsalvar;

signals:
    // "Habilita Integração" as it stands: the list shows its "Integração" button by it.
    void integracaoHabilitada(bool habilitada);

private:
    nfe::TDUVoNFe& DUVoNFe1_;
    QString arquivo_;

    void mostrarIntegracao(bool habilitada);
    void escolherCaminho();
    void escolherCertificado();
    void escolherLogo();
    void escolherPasta();
};

}  // namespace fiscal
