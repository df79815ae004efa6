// Tfrmcfop ("CFOP | Ficha de Cadastro"): the CFOP record, browsed in code order.
#pragma once

#include "cadastros/tabelas_fiscais.h"
#include "core/ui/cadastro.h"

#include <QHash>
#include <QStringList>

class QLineEdit;
class QPushButton;

namespace fiscal {

class Tfrmcfop : public core::TelaCadastro {
    Q_OBJECT
public:
    explicit Tfrmcfop(QWidget* pai = nullptr);

    // The field of a c000030 column ("CFOP", "NATUREZA", "TIPO", "OBS1"...).
    QLineEdit* campo(const QString& coluna) const { return campos_.value(coluna); }
    QWidget* pficha;
    QPushButton *bprimeiro, *banterior, *bproximo, *bultimo;

    void irPara(const QString& cfop);
    QString cfopAtual() const { return codigos_.value(posicao_); }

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
    Cfop lerCampos() const;

    ConexoesFiscais c_;
    QHash<QString, QLineEdit*> campos_;
    QStringList codigos_;
    int posicao_ = -1;
    Cfop lida_;  // the row as read, to refuse a save over another's change
};

}  // namespace fiscal
