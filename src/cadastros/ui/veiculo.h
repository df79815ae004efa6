// Tfrmveiculo "VEÍCULOS | Ficha de Cadastro" (the business's own vehicles) and
// Tfrmcliente_veiculo "Clientes - Cadastro de Veículos" (clients' vehicles).
#pragma once

#include "cadastros/veiculos.h"
#include "core/ui/cadastro.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cadastros {

// Browse over a list of codes with the four move buttons.
class TelaVeiculoBase : public core::TelaCadastro {
    Q_OBJECT
public:
    QPushButton *bprimeiro, *banterior, *bproximo, *bultimo;
    QLineEdit *eCODIGO, *ePLACA, *eANO, *eOBS1, *eOBS2, *eOBS3;
    QComboBox *cCOMBUSTIVEL, *cUF;

    // Shows the vehicle of that code, when it is in the list.
    void posicionar(const QString& CODIGO);

protected:
    explicit TelaVeiculoBase(QWidget* pai);
    void montarBotoes();
    void mover(int indice);
    void recarregar(const QString& CODIGO = {});
    // recarregar calls this and mostrar, and both are pure virtual, so it can run from the derived
    // constructors but not from the base one.
    virtual QStringList lerCodigos() = 0;
    virtual void mostrar(const QString& CODIGO) = 0;
    void travar(bool travado);
    QString codigoAtual() const;

    // Filled by recarregar from lerCodigos, whose order is the order of browsing.
    QStringList codigos_;
    // Position in codigos_, or -1 when the list is empty; mover keeps it in range.
    int indice_ = -1;
    // Filled by the derived constructor. travar enables and disables these widgets together, and
    // one left out keeps its own state.
    QList<QWidget*> editaveis_;
};

// Adds the description and the city to the shared fields; saving and deleting also pass the
// operator, which the clients' form does not.
class Tfrmveiculo : public TelaVeiculoBase {
    Q_OBJECT
public:
    explicit Tfrmveiculo(QWidget* pai = nullptr);
    QLineEdit *eNOME, *eCIDADE;

protected:
    bool aoIncluir() override;
    bool aoAlterar() override;
    bool aoGravar() override;
    void aoCancelar() override;
    void aoExcluir() override;
    void aoLocalizar() override;
    void aoRecarregar() override;
    void aplicarEstado(core::EstadoCadastro estado) override;
    void aoSairCampo(QWidget* campo) override;
    QStringList lerCodigos() override;
    void mostrar(const QString& CODIGO) override;

private:
    // The row last shown, with the drawn code during an inclusion; an alteration is saved against
    // it.
    Veiculo lido_;
};

// Ties a vehicle to a client, whose code is typed or looked up; lcliente shows the name found for
// it.
class Tfrmcliente_veiculo : public TelaVeiculoBase {
    Q_OBJECT
public:
    explicit Tfrmcliente_veiculo(QWidget* pai = nullptr);
    QLineEdit *eCODCLIENTE, *eVEICULO, *eCOR, *eRENAVAM, *eCHASSI;
    QLabel* lcliente;
    QPushButton* bcliente;

protected:
    bool aoIncluir() override;
    bool aoAlterar() override;
    bool aoGravar() override;
    void aoCancelar() override;
    void aoExcluir() override;
    void aoLocalizar() override;
    void aoRecarregar() override;
    void aplicarEstado(core::EstadoCadastro estado) override;
    void aoSairCampo(QWidget* campo) override;
    QStringList lerCodigos() override;
    void mostrar(const QString& CODIGO) override;

private:
    void procurarCliente();
    void mostrarCliente();
    ClienteVeiculo lido_;
};

}  // namespace cadastros
