// Tfrmtransportador, "TRANSPORTADOR | Ficha de Cadastro": carriers browsed,
// created, altered and deleted.
#pragma once

#include "cadastros/transportador.h"
#include "cadastros/ui/ficha.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;

namespace cadastros {

// Ficha reaches this screen through the protected overrides, while lido_ and the private helpers
// stay inside the class.
class Tfrmtransportador : public Ficha {
    Q_OBJECT
public:
    explicit Tfrmtransportador(QWidget* pai = nullptr);

    QLineEdit *ecodigo, *etipo, *enome, *ecpf, *erg, *eendereco, *enumero, *ebairro, *ecidade, *ecep;
    QLineEdit *etelefone, *ecelular, *eplaca, *eantt, *edata, *eibge, *ecod_municipio_ibge;
    QLineEdit* eobs[3];
    QComboBox *cbuf, *cbufplaca;
    QLabel *lrg, *lcpf;
    // bfuncoes starts as null; the other widget pointers declared here hold no value until they
    // are assigned, so code that runs before that must not read them.
    QPushButton *bcidade, *bfuncoes = nullptr;
    QAction *aExportarSelecionado, *aExportarTodos;

protected:
    QStringList listarCodigos() override;
    void mostrarCodigo(const QString& codigo) override;
    bool aoIncluir() override;
    bool aoGravar() override;
    void aoExcluir() override;
    void aoLocalizar() override;
    void aplicarEstado(core::EstadoCadastro estado) override;
    void aoEntrarCampo(QWidget* campo) override;
    void aoSairCampo(QWidget* campo) override;

private:
    void mostrar(const Transportador& t);
    // Returns a separate record by value and is const, so reading the fields cannot replace lido_.
    Transportador lerCampos() const;
    bool conferirTipo();
    bool conferirDocumento();
    void escolherCidade();

    Transportador lido_;
};

}  // namespace cadastros
