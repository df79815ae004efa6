// Tfrmgrupo, "GRUPO / SUBGRUPO | Ficha de Cadastro": the group on top, its
// subgroups on the left and the current subgroup's sizes on the right.
#pragma once

#include "core/ui/cadastro.h"
#include "produtos/grupos.h"

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

namespace produtos {

class Tfrmgrupo : public core::TelaCadastro {
    Q_OBJECT
public:
    explicit Tfrmgrupo(QWidget* pai = nullptr);

    QLineEdit* DBEdit1;  // code
    QLineEdit* DBEdit2;  // name
    QTableWidget* wwDBGrid2;  // subgroups
    QTableWidget* wwDBGrid1;  // sizes of the current subgroup
    QPushButton *bgrade, *bsubgrupo, *bexcluir_subgrupo, *bexcluir_grade;
    QPushButton *bprimeiro, *banterior, *bproximo, *bultimo;
    QWidget* pficha;
    // The editing keys as a menu (right click on the form): F3, F4, F7, F8.
    QMenu* menuTeclas;
    QAction *aeditar_grade, *avoltar_subgrupo, *aexcluir_subgrupo, *aexcluir_grade;

    void irPara(const QString& codigo);
    QString codigoAtual() const;
    QString subgrupoAtual() const;
    // Posts the subgroup / size row being typed, if changed.
    void postarSubgrupo();
    void postarNumeracao();
    void excluirSubgrupoAtual();
    void excluirNumeracaoAtual();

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
    void recarregarLista();
    void mover(int posicao);
    void carregarSubgrupos();
    void carregarNumeracao();
    void postarLinha(QTableWidget* grade, int linha);

    ConexoesProduto c_;
    QStringList codigos_;
    int posicao_ = -1;
    Grupo lido_;  // the group as read, to refuse a save over another's change
    bool carregando_ = false;
};

}  // namespace produtos
