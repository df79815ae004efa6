// Tfrmfuncionario, "FUNCIONÁRIOS | Ficha de Cadastro": employees and their
// point-of-sale logins, passwords and password cards.
#pragma once

#include "cadastros/funcionario.h"
#include "cadastros/ui/ficha.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace cadastros {

class Tfrmfuncionario : public Ficha {
    Q_OBJECT
public:
    explicit Tfrmfuncionario(QWidget* pai = nullptr);

    QLineEdit *ecodigo, *esituacao, *enome, *eadmissao, *edemissao, *enascimento;
    QComboBox *cbfuncao, *cbuf;
    QCheckBox *cvendedor, *ctecnico, *ccaixa;
    QLineEdit *eendereco, *enumero, *ebairro, *ecidade, *ecep, *etelefone, *ecelular, *eemail;
    QLineEdit *ecpf, *erg, *ectps, *esalario, *ecomissao;
    QLineEdit* eobs[3];
    QLabel *ldemissao, *lsenha;
    QLineEdit *elogin, *esenha;
    QPushButton *bcidade, *bgerar_senha, *bimprimir_senha, *bimprimir_codigo, *bver_senha;

    // The password generated or typed in this edit; empty once it ends.
    const QString& senhaNova() const { return senhaNova_; }

protected:
    QStringList listarCodigos() override;
    void mostrarCodigo(const QString& codigo) override;
    bool aoIncluir() override;
    bool aoGravar() override;
    void aoCancelar() override;
    void aoExcluir() override;
    void aoLocalizar() override;
    void aplicarEstado(core::EstadoCadastro estado) override;
    void aoEntrarCampo(QWidget* campo) override;
    void aoSairCampo(QWidget* campo) override;

private:
    void mostrar(const Funcionario& f);
    Funcionario lerCampos() const;
    void mostrarSenha();
    void mostrarSalario(bool editando);
    void gerarSenhaNova();
    void imprimirSenha();
    void imprimirCodigo();

    Funcionario lido_;
    QString senha_;      // the stored (scrambled) password of the row in the card
    QString senhaNova_;  // digits of this edit only
};

}  // namespace cadastros
