// Tfrmmarca: brands, manufacturers and (in a pharmacy) laboratories.
#pragma once

#include "core/ui/cadastro.h"
#include "produtos/marcas.h"

#include <QHash>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace produtos {

class Tfrmmarca : public core::TelaCadastro {
    Q_OBJECT
public:
    explicit Tfrmmarca(QWidget* pai = nullptr);

    // The field of a c000019 column ("NOME", "CNPJ"...); UF is the combo.
    QLineEdit* campo(const QString& coluna) const { return campos_.value(coluna); }
    QComboBox* cbuf;
    QWidget* pficha;
    QPushButton *bprimeiro, *banterior, *bproximo, *bultimo;

    void irPara(const QString& codigo);
    QString codigoAtual() const { return codigos_.value(posicao_); }

protected:
    bool aoIncluir() override;
    bool aoAlterar() override;
    bool aoGravar() override;
    void aoCancelar() override;
    void aoExcluir() override;
    void aoLocalizar() override;
    void aplicarEstado(core::EstadoCadastro estado) override;
    void aoSairCampo(QWidget* campo) override;

private:
    void recarregarLista();
    void mostrar();
    void mover(int posicao);
    Marca lerCampos() const;

    ConexoesProduto c_;
    QHash<QString, QLineEdit*> campos_;
    QStringList codigos_;
    int posicao_ = -1;
    Marca lida_;  // the row as read, to refuse a save over another's change
};

}  // namespace produtos
