// The notes addressed to the company: the distribution sync, the manifestation, the download and the import.
#pragma once

#include "compras/manifestacao.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QWidget;

namespace compras {

class TfrmManifestacao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmManifestacao(QWidget* pai = nullptr);
    ~TfrmManifestacao() override;

    QDateEdit *EdtDataIni, *EdtDataFin;
    QPushButton* BtnOk;
    QTableWidget* grade;
    QWidget* pnlBotoes;
    QPushButton *bsincronizar, *benviar, *bdownload, *bimportar, *bsair;
    QComboBox* opMani;
    QStatusBar* status;

    void carregar();
    // Runs on the main thread at the next pass of the event loop; the button returns at once.
    void sincronizar();
    void enviarManifestacao();
    void downloadXml();
    void importar();

    // The row under the cursor, if any.
    const NotaManifestacao* atual() const;

private:
    void avisar(const QString& mensagem);
    std::vector<NotaManifestacao> notas_;
};

// The screen the sync reports to while it is open.
extern TfrmManifestacao* frmManifestacao;

}  // namespace compras
