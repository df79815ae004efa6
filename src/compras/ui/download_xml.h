// The download of a supplier's NF-e XML by its key, for the import's "Importar XML On-Line".
#pragma once

#include "compras/download_xml.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace compras {

class TfrmDownloadXMLNFe : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDownloadXMLNFe(QWidget* pai = nullptr, const QString& chave = {});
    ~TfrmDownloadXMLNFe() override;

    QLineEdit *EditChave, *EditCaptcha, *EditCertSerialNumber;
    QLineEdit *EditHost, *EditPort, *EditUser, *EditPass, *EditPasta;
    QCheckBox *CheckUsarProxy, *CheckHttps;
    QLabel* ImageCaptcha;
    QPushButton *BtnAtualizarCaptcha, *BtnBaixar, *BtnBuscarCertificado;

    // Reads Config.ini, applies the proxy and fetches a captcha; once, shortly after the screen shows.
    void carregar();
    void atualizarCaptcha();
    void baixar();
    void buscarCertificado();

    // After a download: the key as typed and the file written.
    bool baixou() const { return baixou_; }
    QString chaveXML() const { return chaveXML_; }
    QString arquivoBaixado() const { return arquivo_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<TDownloadXMLNFeDLL> dll_;
    bool carregado_ = false;
    bool baixou_ = false;
    QString chaveXML_;
    QString arquivo_;
};

}  // namespace compras
