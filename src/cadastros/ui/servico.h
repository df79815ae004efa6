// Tfrmservico, "SERVIÇOS | Ficha de Cadastro": the services catalogue
// browsed, created, altered and deleted.
#pragma once

#include "cadastros/servicos.h"
#include "core/ui/cadastro.h"

class QLineEdit;
class QPushButton;

namespace cadastros {

class Tfrmservico : public core::TelaCadastro {
    Q_OBJECT
public:
    explicit Tfrmservico(QWidget* pai = nullptr);

    // Shows the service with this code; false when there is none.
    bool posicionar(const QString& codigo);
    QString codigoAtual() const;

    QLineEdit *ecodigo, *eservico, *ecodgrupo, *egrupo, *evalor, *ecomissao;
    QPushButton *bgrupo, *bprimeiro, *banterior, *bproximo, *bultimo, *brelatorios, *bgrupos;

protected:
    bool aoIncluir() override;
    bool aoAlterar() override;
    bool aoGravar() override;
    void aoCancelar() override;
    void aoRecarregar() override;
    void aoExcluir() override;
    void aoLocalizar() override;
    void aplicarEstado(core::EstadoCadastro estado) override;
    void aoSairCampo(QWidget* campo) override;
    bool teclaPropria(QKeyEvent* e) override;

private:
    void recarregar();
    void irPara(int i);
    void mostrar(const Servico& s);
    Servico lerCampos() const;
    void escolherGrupo();
    void abrirGrupos();

    QList<Servico> servicos_;
    int atual_ = -1;
};

}  // namespace cadastros
