// Tfrmmemorando, "MEMORANDO DE EXPORTAÇÃO | Nota Fiscal": includes or alters
// one export memorandum; the export invoice's items and the sender's invoices
// are shown in two grids, and "Gravar" writes it all in one posting.
#pragma once

#include "fiscal/memorando.h"

#include <QDialog>

#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace fiscal {

class Tfrmmemorando : public QDialog {
    Q_OBJECT
public:
    // vopcao 1 includes, 2 alters `atual`; `lista` is the list as loaded,
    // where an including screen looks for a memorandum of the same invoice.
    Tfrmmemorando(int vopcao, const std::vector<Memorando>& lista, const std::optional<Memorando>& atual,
                  QWidget* pai = nullptr);

    QLineEdit *ememorando, *edata, *esituacao;
    QLineEdit *enotafiscal_saida, *emodelo, *eserie, *edata_nota;
    QLineEdit *codfornecedor, *efornecedor, *enotafiscal_entrada;
    QLineEdit *edespacho, *edespacho_data, *eregistro, *eregistro_data, *eembarque, *eembarque_data;
    QComboBox *cestado, *cpais;
    QLineEdit *codtransportador, *etransportador;
    QComboBox* cpais_transportador;
    QLineEdit *econhecimento, *econhecimento_data, *econhecimento_modelo, *econhecimento_serie;
    QPushButton *blocfornecedor, *bloctransportador;
    QTableWidget *gprodutos, *gdocumentos;
    QTabWidget* paginas;
    QPushButton *bgravar, *bcancelar, *bsair;

    // The checks run when a field is left (public for the tests, which leave
    // fields by calling them).
    void sairNotaSaida();
    void sairRemetente();
    void sairNotaEntrada();
    void sairTransportador();
    void escolherRemetente();
    void escolherTransportador();
    // "Gravar": true when written (the screen then closes).
    bool bgravarClick();
    const QString& codigoGravado() const { return gravado_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    void preencher(const Memorando& m);
    void mostrarProdutos(const QString& codigoNota);
    void adicionarDocumento(const NotaRemetente& n);
    void lerTransportador(const QString& codigo);
    std::optional<QDate> data(QLineEdit* campo, const QString& nome);

    int vopcao_;
    std::vector<Memorando> lista_;
    std::optional<Memorando> atual_;
    std::vector<NotaRemetente> documentos_;
    QString gravado_;
    bool verificando_ = false;
};

}  // namespace fiscal
