// TfrmNotaFiscalServico, "Nota Carioca - NFSE": the municipal service-invoice
// portal. Its login page opens in the system's browser when the screen shows.
#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>

class QLabel;
class QPushButton;

namespace compras {

class TfrmNotaFiscalServico : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNotaFiscalServico(QWidget* pai = nullptr);

    QLabel *ltitulo, *lendereco;
    QPushButton *bmaximizar, *bsair;
    // Opens an address in the system's browser; tests replace it.
    std::function<bool(const QUrl&)> abrirEndereco;
    // The login address, from the program's INI; invalid when its host is no host name.
    QUrl endereco;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void abrirPortal();
    bool aberto_ = false;
};

}  // namespace compras
