// "CONFIGURAÇÕES | Boleto Bancário": the issuer configurations of bank slips
// (c000064), their account, numbering, remittance options, instructions and
// the positions of the pre-printed form.
#pragma once

#include "core/ui/cadastro.h"

#include <QHash>
#include <QList>
#include <QVariantMap>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace financeiro {

class Tfrmconfig_cobranca : public core::TelaCadastro {
    Q_OBJECT
public:
    explicit Tfrmconfig_cobranca(QWidget* pai = nullptr);

    QLineEdit *ecodigo, *edescricao, *ecodconta, *ecodcontadig, *ecodigo_banco, *ebanco, *eagencia, *eagenciadig,
        *etitular, *ecodigo_cedente, *ecnpj, *econvenio;
    QPushButton *bconta, *blogo, *bremessa_local, *bretorno_local;
    QRadioButton *rnormal, *rpreimpresso, *rlayout;
    QRadioButton *rresumo, *rinstrucoes, *rpersonalizado;
    QCheckBox *cremessa, *cretorno;
    QTabWidget* paginas;
    QPushButton *bprimeiro, *banterior, *bproximo, *bultimo;

    // Text, number and list fields by their c000064 column.
    QHash<QString, QLineEdit*> textos;
    QHash<QString, QSpinBox*> numeros;
    QHash<QString, QComboBox*> listas;

    void ir(int linha);
    const QVariantMap* atual() const;
    // The issuer CNPJ box was left (also run by the tests).
    void cnpjSaiu();
    // Enter in the account number box or its digit.
    void contaDigitada();
    void escolherConta();

protected:
    bool aoIncluir() override;
    bool aoAlterar() override;
    bool aoGravar() override;
    void aoCancelar() override;
    void aoExcluir() override;
    void aoLocalizar() override;
    void aplicarEstado(core::EstadoCadastro estado) override;
    void aoSairCampo(QWidget* campo) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void recarregar(const QString& codigo = {});
    void mostrar(const QVariantMap& l);
    void mostrarConta(const QVariantMap& conta);
    void rotaMudou();
    QVariantMap linhaDaTela() const;
    QWidget* formulario_;
    QList<QVariantMap> linhas_;
    int atual_ = -1;
    bool conferindoCnpj_ = false;
};

}  // namespace financeiro
